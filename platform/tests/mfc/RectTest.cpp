/*
 * Checks the rectangle, point and size classes against worked coordinates, with the right and
 * bottom edges lying outside a rectangle. The set operations run over a table in which a row holds
 * two operands and three expected results, and the operator forms have to agree with the methods.
 * The geometry test changes one rectangle step by step, so its expected values depend on the lines
 * before them.
 */
#include "platform/mfc/Rect.h"

#include <gtest/gtest.h>

namespace {

struct RectCase {
  const char* name;
  CRect a;
  CRect b;
  CRect intersect;
  CRect unite;
  // What is left is a smaller rectangle only if b spans a's whole height or width; otherwise a
  // stays unchanged. b {6, -1, 12, 11} spans the height 0 to 10 and leaves {0, 0, 6, 10}.
  CRect subtract;
};

TEST(CRect, SetOperationsFollowTheExclusiveEdgeRule)
{
  const RectCase cases[] = {
      {"overlap", {0, 0, 10, 10}, {5, 5, 15, 15}, {5, 5, 10, 10}, {0, 0, 15, 15}, {0, 0, 10, 10}},
      {"touching edges share nothing",
       {0, 0, 10, 10},
       {10, 0, 20, 10},
       {0, 0, 0, 0},
       {0, 0, 20, 10},
       {0, 0, 10, 10}},
      {"b covers the right part",
       {0, 0, 10, 10},
       {6, -1, 12, 11},
       {6, 0, 10, 10},
       {0, -1, 12, 11},
       {0, 0, 6, 10}},
      {"b covers the top part",
       {0, 0, 10, 10},
       {-2, -2, 12, 4},
       {0, 0, 10, 4},
       {-2, -2, 12, 10},
       {0, 4, 10, 10}},
      {"b inside a leaves a whole",
       {0, 0, 10, 10},
       {2, 2, 4, 4},
       {2, 2, 4, 4},
       {0, 0, 10, 10},
       {0, 0, 10, 10}},
      {"empty operand ignored in union",
       {0, 0, 0, 5},
       {1, 1, 3, 3},
       {0, 0, 0, 0},
       {1, 1, 3, 3},
       {0, 0, 0, 0}},
      {"b covers a", {2, 2, 4, 4}, {0, 0, 10, 10}, {2, 2, 4, 4}, {0, 0, 10, 10}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CRect r;
    r.IntersectRect(&c.a, &c.b);
    EXPECT_EQ(r, c.intersect);
    r.UnionRect(&c.a, &c.b);
    EXPECT_EQ(r, c.unite);
    r.SubtractRect(&c.a, &c.b);
    EXPECT_EQ(r, c.subtract);
    EXPECT_EQ(c.a & c.b, c.intersect);
    EXPECT_EQ(c.a | c.b, c.unite);
  }
}

TEST(CRect, GeometryAndOffsets)
{
  CRect r(10, 20, 110, 70);
  EXPECT_EQ(r.Width(), 100);
  EXPECT_EQ(r.Height(), 50);
  EXPECT_EQ(r.Size(), CSize(100, 50));
  EXPECT_EQ(r.CenterPoint(), CPoint(60, 45));
  EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
  EXPECT_FALSE(r.PtInRect(CPoint(110, 20))) << "right edge is outside";
  EXPECT_FALSE(r.PtInRect(CPoint(10, 70))) << "bottom edge is outside";

  // TopLeft gives a reference into r, so only the left and top edges move and the size grows to
  // 110 by 70.
  r.TopLeft() = CPoint(0, 0);
  EXPECT_EQ(r, CRect(0, 0, 110, 70));
  r.OffsetRect(5, -5);
  EXPECT_EQ(r, CRect(5, -5, 115, 65));
  r.InflateRect(1, 2);
  EXPECT_EQ(r, CRect(4, -7, 116, 67));
  // Four arguments move the edges separately: left 4 + 1, top -7 + 2, right 116 - 3, bottom 67 -
  // 4.
  r.DeflateRect(1, 2, 3, 4);
  EXPECT_EQ(r, CRect(5, -5, 113, 63));
  r.MoveToXY(0, 0);
  EXPECT_EQ(r, CRect(0, 0, 108, 68));

  CRect flipped(10, 10, 0, 0);
  EXPECT_TRUE(flipped.IsRectEmpty());
  flipped.NormalizeRect();
  EXPECT_EQ(flipped, CRect(0, 0, 10, 10));
  EXPECT_EQ(CRect(0, 0, 10, 10) + CPoint(1, 2), CRect(1, 2, 11, 12));
  EXPECT_EQ(CRect(0, 0, 10, 10) - CSize(1, 2), CRect(-1, -2, 9, 8));
  // 1 * 3 / 2 is 1.5 and becomes 2; 3 * 3 / 2 is 4.5 and becomes 5.
  EXPECT_EQ(CRect(1, 1, 3, 3).MulDiv(3, 2), CRect(2, 2, 5, 5)) << "halves round away from zero";
}

TEST(CPoint, ArithmeticWithSizes)
{
  CPoint p(3, 4);
  EXPECT_EQ(p + CSize(1, 1), CPoint(4, 5));
  EXPECT_EQ(p - CPoint(1, 1), CSize(2, 3));
  EXPECT_EQ(-p, CPoint(-3, -4));
  p += CSize(10, 20);
  EXPECT_EQ(p, CPoint(13, 24));
  p -= CPoint(3, 4);
  EXPECT_EQ(p, CPoint(10, 20));
  // Mouse coordinates are signed 16-bit halves.
  EXPECT_EQ(CPoint(static_cast<LPARAM>(MAKELONG(static_cast<WORD>(-5), 7))), CPoint(-5, 7));
  EXPECT_EQ(CSize(5, 6) + CSize(1, 1), CSize(6, 7));
  EXPECT_EQ(-CSize(5, 6), CSize(-5, -6));
}

} // namespace
