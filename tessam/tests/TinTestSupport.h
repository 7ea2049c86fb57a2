// Small TIN fixtures shared by the TIN tests.
#pragma once

#include "tessam/GeoTIN.h"

#include <cmath>
#include <random>
#include <vector>

namespace tintest {

inline std::vector<geo_nee> RandomPoints(int count, unsigned seed, double size = 1000.0)
{
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0.0, size);
  std::vector<geo_nee> pts(static_cast<std::size_t>(count));
  for (geo_nee& p : pts)
    p = geo_nee{u(rng), u(rng), u(rng) * 0.05};
  return pts;
}

// Triangulates points over their convex hull; true on success.
inline bool Triangulated(CGeoTIN& tin, const std::vector<geo_nee>& points)
{
  return tin.AddPoints(static_cast<std::uint32_t>(points.size()), points.data(), nullptr, GEOTIN_PT_ACTIVE) ==
             1 &&
         tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, nullptr) == 1;
}

// A square of side 10 with its corners, triangulated into two triangles.
inline void Square(CGeoTIN& tin)
{
  const geo_nee pts[4] = {{0, 0, 0}, {0, 10, 1}, {10, 10, 2}, {10, 0, 1}};
  tin.AddPoints(4, pts, nullptr, GEOTIN_PT_ACTIVE);
  geotin_Error error = geotin_NoError;
  tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, &error);
}

// Outer square 0..30 with a square hole 10..20 given by its boundary and a seed.
inline bool SquareWithHole(CGeoTIN& tin)
{
  const geo_nee outer[4] = {{0, 0, 0}, {0, 30, 0}, {30, 30, 0}, {30, 0, 0}};
  const geo_nee inner[4] = {{10, 10, 1}, {10, 20, 1}, {20, 20, 1}, {20, 10, 1}};
  tin.AddPoints(4, outer, nullptr, GEOTIN_PT_ACTIVE);
  tin.AddPoints(4, inner, nullptr, GEOTIN_PT_ACTIVE);
  const std::uint32_t loop[4] = {4, 5, 6, 7};
  tin.CreateHole(4, loop);
  geotin_Error error = geotin_NoError;
  return tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, &error) == 1;
}

// Circumcircle test: true when d lies strictly inside the circle through a, b, c (relative margin).
inline bool InCircle(const geo_nee& a, const geo_nee& b, const geo_nee& c, const geo_nee& d)
{
  const double ax = a.east - d.east, ay = a.north - d.north;
  const double bx = b.east - d.east, by = b.north - d.north;
  const double cx = c.east - d.east, cy = c.north - d.north;
  const double det = (ax * ax + ay * ay) * (bx * cy - cx * by) - (bx * bx + by * by) * (ax * cy - cx * ay) +
                     (cx * cx + cy * cy) * (ax * by - bx * ay);
  const double orient = (b.east - a.east) * (c.north - a.north) - (b.north - a.north) * (c.east - a.east);
  const double scale = (ax * ax + ay * ay + bx * bx + by * by + cx * cx + cy * cy);
  const double signedDet = orient > 0 ? det : -det;
  return signedDet > 1e-9 * scale * scale;
}

} // namespace tintest
