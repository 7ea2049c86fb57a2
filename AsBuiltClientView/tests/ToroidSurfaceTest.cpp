/*
 * Checks the address arithmetic of a square surface whose origin moves with the view and wraps at
 * the edges, so that cells keep their place in memory.
 */
#include "AsBuiltClientView/ToroidSurface.h"

#include <gtest/gtest.h>

#include <stdexcept>

using asbuilt_client_view::ToroidSurface;

TEST(ToroidSurface, DerivesItsMasksAndStrideFromEdgeAndCellSize)
{
  struct Case {
    int edge, size, stride, rowShift, xMask, yMask;
  };
  // For 256 cells of 2 bytes the stride is 512 = 2^9, the x mask 255 * 2 = 510 and the y mask 255
  // * 512 = 130560. A single 2-byte cell has a stride of 4 but a shift of 1; its masks are 0, so
  // any position gives offset 0.
  const Case cases[] = {{256, 2, 512, 9, 510, 130560}, {128, 4, 512, 9, 508, 65024}, {1, 2, 4, 1, 0, 0}};
  for (const Case& c : cases) {
    ToroidSurface surface(c.edge, c.size);
    EXPECT_EQ(surface.mask, c.edge - 1);
    EXPECT_EQ(surface.rowStride, c.stride);
    EXPECT_EQ(surface.rowShift, c.rowShift);
    EXPECT_EQ(surface.xByteMask, c.xMask);
    EXPECT_EQ(surface.yByteMask, c.yMask);
    EXPECT_EQ(surface.Offset(0, 0), 0u);
  }
  EXPECT_EQ(ToroidSurface(256, 2).elementShift, 1);
  ToroidSurface single(1, 2);
  single.Move(5, 7);
  EXPECT_EQ(single.Offset(0, 0), 0u);
}

TEST(ToroidSurface, RefusesBadEdgesAndCellSizes)
{
  for (int edge : {0, 3, 100, -4}) {
    try {
      ToroidSurface surface(edge, 2);
      FAIL() << edge;
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "ToroidSurface edge size must be power of 2");
    }
  }
  // 8 is a power of two and still refused.
  for (int size : {1, 3, 8}) {
    try {
      ToroidSurface surface(16, size);
      FAIL() << size;
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "ToroidSurface element size must be 2 or 4");
    }
  }
}

TEST(ToroidSurface, MovingTheOriginWrapsAddressesAndComesBackToIdentity)
{
  ToroidSurface surface(16, 4);
  const std::size_t before = surface.Offset(15, 3);
  surface.Move(1, 2);
  // The view position (x, y) now addresses the cell that was at (x + 1, y + 2).
  EXPECT_EQ(surface.Offset(14, 1), before);
  // x = 15 + 1 wraps to 0 and y = 0 + 2 gives row 2, at 64 bytes per row.
  EXPECT_EQ(surface.Offset(15, 0), std::size_t(2 * 64));
  surface.Move(-1, -2);
  EXPECT_EQ(surface.Offset(15, 3), before);
  surface.Move(15, 0);
  // 15 + 1 reaches the edge of 16, so the origin returns to 0 instead of growing.
  surface.Move(1, 0);
  EXPECT_EQ(surface.originX, 0);
  EXPECT_EQ(surface.Offset(5, 6), std::size_t(6 * 64 + 5 * 4));
  ToroidSurface other(16, 4);
  surface.Move(3, 5);
  other.CopyOrigin(surface);
  EXPECT_EQ(other.Offset(2, 9), surface.Offset(2, 9));
  other.ResetOrigin();
  EXPECT_EQ(other.Offset(2, 9), std::size_t(9 * 64 + 2 * 4));
}
