// The design TIN the machine library's benchmarks share: about a million triangles, a 708 x 708
// grid of points 2.83 m apart over a 2 km square of rolling ground (north and east 0..2000), each
// point nudged so that no four lie on one circle. z = 100 + 0.01 east + 1.5 sin(north / 40).
#pragma once

#include "tessam/GeoTIN.h"

#include <cmath>
#include <vector>

namespace rigvanebench {

// A new TIN of its own each call (the caller owns it).
inline CGeoTIN* MakeMillionTriangleTIN()
{
  constexpr int kSide = 708;
  const double spacing = 2000.0 / (kSide - 1);
  std::vector<geo_nee> points;
  points.reserve(kSide * kSide);
  for (int i = 0; i < kSide; ++i)
    for (int j = 0; j < kSide; ++j) {
      const double n = i * spacing + 0.37 * std::sin(j * 1.7);
      const double e = j * spacing + 0.41 * std::cos(i * 2.3);
      points.push_back(geo_nee{n, e, 100.0 + 0.01 * e + 1.5 * std::sin(n / 40.0)});
    }
  auto* tin = new CGeoTIN;
  tin->AddPoints(static_cast<std::uint32_t>(points.size()), points.data(), nullptr, GEOTIN_PT_ACTIVE);
  geotin_Error error = geotin_NoError;
  tin->Triangulate(CGeoTIN::kConvexHull, 0, 0, &error);
  return tin;
}

} // namespace rigvanebench
