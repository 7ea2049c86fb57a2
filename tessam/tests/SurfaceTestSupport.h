// Fixtures for the surface handle, iterator and cut/fill tests: a scratch folder, a private
// registry file, and surfaces built from linear functions.
#pragma once

#include "FileTestSupport.h"

#include "platform/base/Registry.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoTIN.h"
#include "zentha/Geodesy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace surfacetest {

using filetest::Bytes;
namespace fs = std::filesystem;

// A scratch folder and a registry file of the test's own.
class ScratchTest : public filetest::ScratchFolderTest {
protected:
  void SetUp() override
  {
    ScratchFolderTest::SetUp();
    ::setenv("VELMORA_REGISTRY_FILE", (dir_ / "registry.dat").c_str(), 1);
    platform::RegistryReloadForTest();
  }
  void TearDown() override
  {
    ::unsetenv("VELMORA_REGISTRY_FILE");
    platform::RegistryReloadForTest();
    ScratchFolderTest::TearDown();
  }
};

using Linear = std::function<double(double north, double east)>;

// A TIN over the rectangle [n0, n1] x [e0, e1] with its corners and a regular lattice of
// `steps` intervals each way, elevations from f, triangulated over its hull with its outline as
// the region.
inline void RectangleTIN(CGeoTIN& tin, double n0, double e0, double n1, double e1, const Linear& f, int steps = 4)
{
  std::vector<geo_nee> points;
  for (int i = 0; i <= steps; ++i)
    for (int j = 0; j <= steps; ++j) {
      const double n = n0 + (n1 - n0) * i / steps, e = e0 + (e1 - e0) * j / steps;
      points.push_back(geo_nee{n, e, f(n, e)});
    }
  tin.AddPoints(static_cast<std::uint32_t>(points.size()), points.data(), nullptr, GEOTIN_PT_ACTIVE);
  geotin_Error error = geotin_NoError;
  ASSERT_EQ(tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, &error), 1) << error;
  ASSERT_TRUE(tin.IsAUsefulSurface());
}

inline CGeoPolyLine Rectangle(double n0, double e0, double n1, double e1)
{
  const geo_nee p[4] = {{n0, e0, 0}, {n1, e0, 0}, {n1, e1, 0}, {n0, e1, 0}};
  return CGeoPolyLine(p, 4, 1);
}

// ----- Exact integrals of linear functions over polygons ------------------------------------------

struct LinearFn {
  double c0, cn, ce;
  double operator()(double n, double e) const { return c0 + cn * n + ce * e; }
};

struct Box {
  double n0, e0, n1, e1;
};

using Polygon = std::vector<std::pair<double, double>>; // (north, east)

// The part of a polygon where f ≥ 0 (sign +1) or f ≤ 0 (sign −1).
inline Polygon Clip(const Polygon& poly, const LinearFn& f, double sign)
{
  Polygon out;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const auto& a = poly[i];
    const auto& b = poly[(i + 1) % poly.size()];
    const double fa = sign * f(a.first, a.second), fb = sign * f(b.first, b.second);
    if (fa >= 0)
      out.push_back(a);
    if ((fa >= 0) != (fb >= 0)) {
      const double t = fa / (fa - fb);
      out.emplace_back(a.first + t * (b.first - a.first), a.second + t * (b.second - a.second));
    }
  }
  return out;
}

// Area and integral of f over a polygon (area × f at the centroid, exact for a linear f).
inline void Integrate(const Polygon& poly, const LinearFn& f, double& area, double& integral)
{
  double a2 = 0, cn = 0, ce = 0;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const auto& p = poly[i];
    const auto& q = poly[(i + 1) % poly.size()];
    const double cross = p.second * q.first - q.second * p.first;
    a2 += cross;
    cn += (p.first + q.first) * cross;
    ce += (p.second + q.second) * cross;
  }
  area = std::fabs(a2) / 2;
  integral = a2 == 0 ? 0.0 : area * f(cn / (3 * a2), ce / (3 * a2));
}

// Plan area of a TIN's usable triangles.
inline double TriangulatedArea(const CGeoTIN& tin)
{
  double area = 0;
  for (std::uint32_t t = 0; t < tin.NumberOfTriangles(); ++t) {
    const std::uint32_t* v = tin.NthTriangle(t)->point;
    if (v[0] >= tin.NumberOfPoints() || v[1] >= tin.NumberOfPoints() || v[2] >= tin.NumberOfPoints())
      continue;
    area += geo_triangle_area(tin.NthPoint(v[0])->nee, tin.NthPoint(v[1])->nee, tin.NthPoint(v[2])->nee);
  }
  return area;
}

} // namespace surfacetest
