// The as-built grid of the grid tests: 10 x 10 cells of 2 m from (0, 0), north up, so that it
// covers east and north 0 .. 20, every cell with data.
#pragma once

#include "tessam/GeoZGrid.h"

#include <gtest/gtest.h>

namespace planwndtest {

inline void FillTestGrid(CGeoZGrid& grid)
{
  ASSERT_TRUE(grid.SetGrid(0, 0, 0, 2, 10, 10));
  const float z = 1.0f;
  for (int c = 0; c < 10; ++c)
    for (int r = 0; r < 10; ++r)
      ASSERT_TRUE(grid.SetValue(c, r, &z, nullptr, nullptr, nullptr, nullptr));
}

} // namespace planwndtest
