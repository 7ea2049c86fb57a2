// The 3D benches' terrain: a gently rolling TIN over a grid of 1 m squares, two triangles a
// square (708 x 708 squares: 1,002,528 triangles), its points given east, north, elevation.
#pragma once

#include "tessam/GeoTIN.h"

#include <cmath>
#include <vector>

namespace velmora_bench {

inline CGeoTIN* MakeRollingTin(unsigned cells)
{
  const unsigned side = cells + 1;
  std::vector<double> coordinates;
  coordinates.reserve(std::size_t{3} * side * side);
  for (unsigned j = 0; j < side; ++j)
    for (unsigned i = 0; i < side; ++i)
      coordinates.insert(coordinates.end(), {480000.0 + i, 6200000.0 + j,
                                             100.0 + 5.0 * std::sin(i * 0.01) * std::cos(j * 0.013)});
  std::vector<int> triangles;
  triangles.reserve(std::size_t{6} * cells * cells);
  for (unsigned j = 0; j < cells; ++j)
    for (unsigned i = 0; i < cells; ++i) {
      const int a = static_cast<int>(j * side + i), b = a + 1, c = a + static_cast<int>(side), d = c + 1;
      triangles.insert(triangles.end(), {a, c, b, b, c, d});
    }
  auto* tin = new CGeoTIN();
  geotin_Error error = geotin_NoError;
  tin->SetBasicTINData(coordinates.data(), side * side, triangles.data(), 2 * cells * cells, &error);
  return tin;
}

} // namespace velmora_bench
