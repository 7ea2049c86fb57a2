/*
 * Checks matrix inversion, transposition, products, sums, scaling and clearing on small
 * hand-worked matrices. Make fills a matrix and ExpectElements compares one, both taking the
 * values row by row; the operations change the matrix they are called on, so the tests copy it
 * first where the original is needed later.
 */
#include "morvath/GeoMatrix.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

// The running index gives the cell: with three columns, value 4 goes to row 1, column 1.
CGeoMatrix Make(int rows, int cols, std::initializer_list<double> values)
{
  CGeoMatrix m(rows, cols);
  int i = 0;
  for (double v : values) {
    m.Set(i / cols, i % cols, v);
    ++i;
  }
  return m;
}

void ExpectElements(const CGeoMatrix& m, int rows, int cols, std::initializer_list<double> values)
{
  // A fatal assertion leaves only this helper, but it does so before an element is read with the
  // wrong order.
  ASSERT_EQ(m.RowOrder(), rows);
  ASSERT_EQ(m.ColOrder(), cols);
  int i = 0;
  for (double v : values) {
    EXPECT_NEAR(m.Get(i / cols, i % cols), v, 1e-12) << "element " << i;
    ++i;
  }
}

} // namespace

TEST(GeoMatrix, InvertsRegularMatricesIncludingThoseNeedingRowExchange)
{
  struct Case {
    int n;
    std::vector<double> in;
    std::vector<double> out;
  };
  // The second and fourth matrices start with a zero in the top left corner, so elimination cannot
  // begin without exchanging rows.
  const std::vector<Case> cases = {
      {2, {2, 0, 0, 4}, {0.5, 0, 0, 0.25}},
      {2, {0, 1, 1, 0}, {0, 1, 1, 0}},
      {3, {2, -1, 0, -1, 2, -1, 0, -1, 2}, {0.75, 0.5, 0.25, 0.5, 1, 0.5, 0.25, 0.5, 0.75}},
      {3, {0, 0, 1, 0, 3, 0, 2, 0, 0}, {0, 0, 0.5, 0, 1.0 / 3.0, 0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    CGeoMatrix m(c.n, c.n);
    for (int i = 0; i < c.n * c.n; ++i)
      m.Set(i / c.n, i % c.n, c.in[static_cast<size_t>(i)]);
    ASSERT_EQ(m.Invert(), 1);
    for (int i = 0; i < c.n * c.n; ++i)
      EXPECT_NEAR(m.Get(i / c.n, i % c.n), c.out[static_cast<size_t>(i)], 1e-12) << c.n << ":" << i;
  }
}

TEST(GeoMatrix, RefusesSingularAndNonSquareMatricesLeavingThemUnchanged)
{
  // The second row is twice the first, so the determinant is 1 * 4 - 2 * 2 = 0.
  CGeoMatrix singular = Make(2, 2, {1, 2, 2, 4});
  EXPECT_EQ(singular.Invert(), 0);
  ExpectElements(singular, 2, 2, {1, 2, 2, 4});

  CGeoMatrix wide = Make(2, 3, {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(wide.Invert(), 0);
  ExpectElements(wide, 2, 3, {1, 2, 3, 4, 5, 6});

  CGeoMatrix empty;
  EXPECT_EQ(empty.RowOrder(), 0);
  EXPECT_EQ(empty.ColOrder(), 0);
}

TEST(GeoMatrix, TransposeProductSumAndScaling)
{
  CGeoMatrix a = Make(2, 3, {1, 2, 3, 4, 5, 6});
  CGeoMatrix t(a);
  t.Transpose();
  ExpectElements(t, 3, 2, {1, 4, 2, 5, 3, 6});

  CGeoMatrix p(a);
  // The argument stands on the right, which makes this a times its transpose: 1 + 4 + 9 = 14 in
  // the first corner, 4 + 10 + 18 = 32 beside it.
  p *= t; // 2x3 * 3x2
  ExpectElements(p, 2, 2, {14, 32, 32, 77});

  CGeoMatrix s = Make(2, 2, {1, 1, 1, 1});
  s += Make(2, 2, {1, 2, 3, 4});
  ExpectElements(s, 2, 2, {2, 3, 4, 5});
  s *= 0.5;
  ExpectElements(s, 2, 2, {1, 1.5, 2, 2.5});

  // A copy owns its elements.
  CGeoMatrix copy(s);
  copy.Set(0, 0, 99);
  EXPECT_EQ(s.Get(0, 0), 1);
}

TEST(GeoMatrix, SetOrderAndSetZeroClearEveryElement)
{
  CGeoMatrix m = Make(2, 2, {1, 2, 3, 4});
  m.SetZero();
  ExpectElements(m, 2, 2, {0, 0, 0, 0});
  // Refilled with non-zero values, so that the zeros below can only come from SetOrder.
  m = Make(2, 2, {1, 2, 3, 4});
  m.SetOrder(3, 1);
  ExpectElements(m, 3, 1, {0, 0, 0});
}

TEST(GeoMatrix, InverseTimesMatrixIsIdentity)
{
  // Each diagonal element exceeds the sum of the others in its row, which guarantees an inverse.
  CGeoMatrix a = Make(4, 4, {4, 1, 0.5, 2, 1, 5, 1, 0, 0.5, 1, 6, 1, 2, 0, 1, 7});
  CGeoMatrix inv(a);
  ASSERT_EQ(inv.Invert(), 1);
  inv *= a;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(inv.Get(r, c), r == c ? 1.0 : 0.0, 1e-12);
}
