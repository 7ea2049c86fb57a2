// Calibration helpers of the design-file tests: the coordinate-system catalogue of the source
// tree, calibration points and a calibration of three control points.
#pragma once

#include "morvath/ProjectionFactory.h"
#include "morvath/RedUruvoformation.h"
#include "platform/base/String.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <numbers>

namespace project_test {

// Sets up calibration state for tests in two independent steps: UseSourceCatalogue changes the
// projection factory's path, while Calibrate builds points through Point and adds them to the
// caller's object. Neither calls the other, so a test needing both must call both. Latitudes and
// longitudes are passed in degrees and stored in radians through kDeg.
constexpr double kDeg = std::numbers::pi / 180.0;

inline void UseSourceCatalogue()
{
  static const CString folder(std::filesystem::path(MORVATH_COORDSYS_DIR).wstring().c_str());
  auto& factory = jp_Calvoro::GetProjectionFactory();
  // Once the path matches, repeated calls leave the factory untouched.
  if (CString(factory.GetXmlPath()) != folder)
    factory.SetXmlPath(folder.GetString());
}

inline morvath_CalibrationPoint Point(const wchar_t* name, double lat, double lon, double h, double north, double east,
                               double elev, std::uint32_t flags)
{
  morvath_CalibrationPoint p{};
  std::wcsncpy(p.name, name, 32);
  std::wcsncpy(p.description, L"Control point on the site boundary", 64);
  p.wgs84 = geo_llh{lat * kDeg, lon * kDeg, h};
  p.local = geo_nee{north, east, elev};
  // GEO_UNSET marks values not supplied here; the zeros from the initialiser would read as real
  // coordinates.
  p.alternate = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  p.projected = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  p.hResidual = p.vResidual = GEO_UNSET;
  p.flags = flags;
  return p;
}

// Three control points about 52 N 5 E with site grid coordinates, named prefix 1 to 3.
inline void Calibrate(CRedUruvoformation& t, const wchar_t* prefix = L"CP")
{
  const double r = 6378137.0;
  const double lats[3] = {52.0, 52.004, 52.001}, lons[3] = {5.0, 5.001, 5.006};
  for (int i = 0; i < 3; ++i) {
    // Arc length on a sphere plus a small per-point offset, so the fit is not exact: i = 1 gives
    // 10000 + 445.28 + 0.01 = 10445.29.
    const double north = 10000.0 + (lats[i] - 52.0) * kDeg * r + 0.01 * i;
    const double east = 20000.0 + (lons[i] - 5.0) * kDeg * r * std::cos(52.0 * kDeg) - 0.02 * i;
    // Room for a prefix of up to six characters, the digit and the terminator.
    wchar_t name[8];
    std::swprintf(name, 8, L"%ls%d", prefix, i + 1);
    const morvath_CalibrationPoint p = Point(name, lats[i], lons[i], 45.0 + i, north, east, 2.0 + i * 0.5,
                                             CALPT_HORIZONTAL | CALPT_VERTICAL | CALPT_HAS_WGS84 |
                                                 (i == 1 ? CALPT_SELECTED : 0));
    morvath_Error error = morvath_NoMemory;
    // A failure returns from Calibrate only; the calling test carries on.
    ASSERT_EQ(t.AddPoint(&p, &error), 1) << i;
  }
}

} // namespace project_test
