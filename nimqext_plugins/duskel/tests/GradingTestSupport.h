// Fixtures of the grading report's tests: results of a machine whose implement edge runs along
// easting, a flat reference surface, and a report record wired to both.
#pragma once

#include "nimbrel/Records.h"
#include "nimqext_plugins/duskel/DuskelLumbrakr.h"
#include "nimqext_plugins/duskel/GradingReport.h"
#include "nimqext_plugins/duskel/SparseGrid.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/GeoTIN.h"
#include "zentha/Geodesy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace gradingtest {

inline const wchar_t* const kLeft = L"Implement Left";
inline const wchar_t* const kRight = L"Implement Right";

// A result with the implement's left and right points at the given positions (easting,
// northing, elevation), RTK fixed GNSS (move threshold 0.1 m).
inline Nimbrel::cQueryResult EdgeResult(std::int64_t timeMs, Nimbrel::cCoordinate left,
                                        Nimbrel::cCoordinate right, std::uint32_t veskFlags = 0,
                                        std::uint32_t logFlags = gra_rpt::kGnssPosition | gra_rpt::kRtkFixed)
{
  Nimbrel::cQueryResult r;
  r.time = timeMs;
  r.veskFlags = veskFlags;
  r.logFlags = logFlags;
  r.pointsOfInterest = {{L"Blade", kLeft}, {L"Blade", kRight}};
  r.coordinates = {left, right};
  return r;
}

// A 2 m wide edge across easting e0 ... e0 + 2 at northing n, elevation z.
inline Nimbrel::cQueryResult EdgeAt(std::int64_t timeMs, double n, double z = 100.0,
                                    std::uint32_t veskFlags = 0, double e0 = 10.0)
{
  return EdgeResult(timeMs, {e0, n, z}, {e0 + 2.0, n, z}, veskFlags);
}

// A flat TIN named `name` at elevation z over the square [low, high] in both plan axes, for a
// project to own.
inline CGeoTIN* SquareTin(double low, double high, double z, const wchar_t* name)
{
  auto* tin = new CGeoTIN();
  const geo_nee corners[4] = {{low, low, z}, {low, high, z}, {high, high, z}, {high, low, z}};
  tin->AddPoints(4, corners, nullptr, GEOTIN_PT_ACTIVE);
  geotin_Error error = geotin_NoError;
  tin->Triangulate(CGeoTIN::kConvexHull, 0, 0, &error);
  tin->SetName(CString(name));
  return tin;
}

// The same as a plane.
inline CGeoPlane* SquarePlane(double low, double high, double z, const wchar_t* name)
{
  auto* plane = new CGeoPlane();
  plane->SetFlatPlane(geo_nee{0, 0, z});
  const geo_nee corners[4] = {{low, low, 0}, {low, high, 0}, {high, high, 0}, {high, low, 0}};
  plane->SetPerimeter(CGeoPolyLine(corners, 4, 1));
  plane->SetName(CString(name));
  return plane;
}

// A flat surface at elevation z over the square [-1000, 1000] in both plan axes.
inline std::unique_ptr<CGeoSurface> FlatSurface(double z)
{
  auto* plane = new CGeoPlane;
  plane->SetFlatPlane(geo_nee{0.0, 0.0, z});
  const geo_nee p[4] = {{-1000, -1000, 0}, {1000, -1000, 0}, {1000, 1000, 0}, {-1000, 1000, 0}};
  plane->SetPerimeter(CGeoPolyLine(p, 4, 1));
  return std::make_unique<CGeoSurface>(plane, geosurf_Plane);
}

// The numeric parameters of two records are the same (the surface name is each test's own).
inline void ExpectSameNumbers(const gra_rpt::GradingParameters& actual,
                              const gra_rpt::GradingParameters& expected)
{
  EXPECT_EQ(actual.onGradeTolerance, expected.onGradeTolerance);
  EXPECT_EQ(actual.elevationOffset, expected.elevationOffset);
  EXPECT_EQ(actual.passCounts, expected.passCounts);
  EXPECT_EQ(actual.idleTriggerMs, expected.idleTriggerMs);
  EXPECT_EQ(actual.speedRangeDivide, expected.speedRangeDivide);
  EXPECT_EQ(actual.cellSize, expected.cellSize);
}

// A report over a flat surface at elevation 100 with a grid and an updater bound to it.
struct GradingRig {
  explicit GradingRig(float cellSize = 1.0f, double tolerance = 0.05, double surfaceZ = 100.0)
      : surface(FlatSurface(surfaceZ)), iterator(surface.get(), 0.0, 0xFFFFFFFF, 0.0001, false, false),
        grid(cellSize)
  {
    report.parameters.cellSize = cellSize;
    report.parameters.onGradeTolerance = tolerance;
    report.surface = &iterator;
    updater = std::make_unique<gra_rpt::DuskelLumbrakr>(&report);
    updater->SetGrid(&grid);
  }
  void Feed(const Nimbrel::cQueryResult& result) { gra_rpt::ProcessGradingResult(result, *updater); }
  int Status() const { return updater->LastStatus(); }

  std::unique_ptr<CGeoSurface> surface;
  CGeoSurfaceIterator iterator;
  gra_rpt::guSparseGrid grid;
  gra_rpt::GradingReport report;
  std::unique_ptr<gra_rpt::DuskelLumbrakr> updater;
};

} // namespace gradingtest
