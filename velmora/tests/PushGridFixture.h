// Grids for the dozer production's tests.
#pragma once

#include "tessam/GeoZGrid.h"

#include <gtest/gtest.h>

namespace pushgridtest {

// `x` x `y` cells of `w` metres at elevation z, turned by `orientation` about the origin.
inline CGeoZGrid FlatGrid(int x, int y, double w, float z, double orientation = 0.0, double east = 0.0,
                          double north = 0.0)
{
  CGeoZGrid grid;
  EXPECT_TRUE(grid.SetGrid(east, north, orientation, w, x, y));
  for (int i = 0; i < x; ++i)
    for (int j = 0; j < y; ++j)
      grid.SetValue(i, j, &z, nullptr, nullptr, nullptr, nullptr);
  grid.SetName(CString(L"Pad"));
  return grid;
}

} // namespace pushgridtest
