#include "project/tests/PlanWndTestSupport.h"

#include <vector>

using planwndtest::TestPlanWnd;

namespace {

class PlanWndRaster : public planwndtest::HeadlessFixture, public ::testing::WithParamInterface<int> {
protected:
  void SetUp() override
  {
    HeadlessFixture::SetUp();
    ASSERT_TRUE(wnd.MakeBuffer(120, 80, GetParam()));
    wnd.Clear();
    wnd.SetLineColor(RGB(255, 255, 255));
    wnd.SetPolyColor(RGB(255, 255, 255));
  }
  // The pixels of row y from x0 to x1 that are set, as 1-based positions from x0.
  std::vector<int> SetAlongRow(int y, int x0, int x1)
  {
    std::vector<int> set;
    for (int x = x0; x <= x1; ++x)
      if (wnd.Pixel(x, y))
        set.push_back(x - x0 + 1);
    return set;
  }
  TestPlanWnd wnd;
};

} // namespace

TEST_P(PlanWndRaster, DeviceValuesFollowTheDepth)
{
  wnd.SetLineColor(RGB(255, 130, 66));
  if (GetParam() == 16)
    EXPECT_EQ(wnd.m_LinePixel, unsigned((255 >> 3) << 11 | (130 >> 2) << 5 | (66 >> 3)));
  else
    EXPECT_EQ(wnd.m_LinePixel, unsigned(255 << 16 | 130 << 8 | 66));
  wnd.drawpixel(7, 9);
  EXPECT_EQ(wnd.Pixel(7, 9), wnd.m_LinePixel);
  // The buffer has one column and one row beyond the window: its right and bottom edge.
  wnd.drawpixel(120, 80);
  EXPECT_EQ(wnd.Pixel(120, 80), wnd.m_LinePixel);
  wnd.drawpixel(121, 10);
  wnd.drawpixel(-1, 10);
  wnd.drawpixel(10, 81);
  EXPECT_EQ(wnd.CountSet(), 2);
}

TEST_P(PlanWndRaster, OnePixelLinesSetBothEndsAndDashThreeOnTwoOff)
{
  // Dashed: the start pixel, then set, set, skip, skip.
  wnd.drawline(10, 5, 19, 5, 1, 0);
  EXPECT_EQ(SetAlongRow(5, 10, 19), (std::vector<int>{1, 2, 3, 6, 7, 10}));
  // The same drawn backwards, and vertically.
  wnd.drawline(19, 7, 10, 7, 1, 0);
  EXPECT_EQ(SetAlongRow(7, 10, 19), (std::vector<int>{1, 4, 5, 8, 9, 10}));
  wnd.Clear();
  wnd.drawline(30, 10, 30, 19, 1, 0);
  std::vector<int> column;
  for (int y = 10; y <= 19; ++y)
    if (wnd.Pixel(30, y))
      column.push_back(y - 9);
  EXPECT_EQ(column, (std::vector<int>{1, 2, 3, 6, 7, 10}));
  // Solid: every pixel, both ends included; a steep line one pixel per row.
  wnd.Clear();
  wnd.drawline(10, 5, 19, 5, 1, 1);
  EXPECT_EQ(SetAlongRow(5, 10, 19).size(), 10u);
  wnd.Clear();
  wnd.drawline(40, 10, 44, 30, 1, 1);
  EXPECT_EQ(wnd.CountSet(), 21);
  EXPECT_TRUE(wnd.Pixel(40, 10));
  EXPECT_TRUE(wnd.Pixel(44, 30));
  // A zero-length segment sets its pixel.
  wnd.Clear();
  wnd.drawline(50, 50, 50, 50, 1, 0);
  EXPECT_EQ(wnd.CountSet(), 1);
}

TEST_P(PlanWndRaster, LinesWithAnEndOutsideTheBufferDrawNothing)
{
  wnd.drawline(10, 5, 20, 81, 1, 1);
  wnd.drawline(10, -1, 20, 5, 1, 1);
  wnd.drawline(10, 5, 20, 90, 3, 1);
  // Unclipped columns beyond the buffer would write outside it.
  wnd.drawline(-5, 5, 20, 5, 1, 1);
  wnd.drawline(10, 5, 500, 6, 1, 1);
  EXPECT_EQ(wnd.CountSet(), 0);
}

TEST_P(PlanWndRaster, WideDashedLinesHaveGapsAndSquareEnds)
{
  wnd.drawline(20, 40, 100, 40, 3, 0);
  // Square ends reach half the width beyond both end points.
  EXPECT_TRUE(wnd.Pixel(19, 40));
  EXPECT_TRUE(wnd.Pixel(20, 39));
  EXPECT_TRUE(wnd.Pixel(20, 41));
  EXPECT_FALSE(wnd.Pixel(20, 43));
  int gaps = 0;
  for (int x = 20; x <= 100; ++x)
    gaps += wnd.Pixel(x, 40) == 0;
  EXPECT_GT(gaps, 5);
  // A solid wide line has none.
  wnd.Clear();
  wnd.drawline(20, 40, 100, 40, 3, 1);
  for (int x = 20; x <= 100; ++x)
    ASSERT_TRUE(wnd.Pixel(x, 40)) << x;
}

TEST_P(PlanWndRaster, ConvexPolygonsFillHalfOpenRows)
{
  POINT square[4] = {{10, 10}, {30, 10}, {30, 20}, {10, 20}};
  EXPECT_EQ(wnd.FillConvexPolygon(square, 4, 0, 0), 1);
  EXPECT_TRUE(wnd.Pixel(10, 10));
  EXPECT_TRUE(wnd.Pixel(29, 19));
  EXPECT_FALSE(wnd.Pixel(30, 15)); // right end exclusive
  EXPECT_FALSE(wnd.Pixel(15, 20)); // bottom row exclusive
  EXPECT_EQ(wnd.CountSet(), 20 * 10);
  // Collinear points on one row, and fewer than three points, draw nothing.
  wnd.Clear();
  POINT flat[3] = {{5, 5}, {20, 5}, {40, 5}};
  wnd.poly(3, flat);
  wnd.poly(2, square);
  EXPECT_EQ(wnd.CountSet(), 0);
  // A polygon reaching beyond the buffer is cut to it.
  POINT big[3] = {{-50, -20}, {300, 40}, {-10, 300}};
  wnd.poly(3, big);
  EXPECT_TRUE(wnd.Pixel(0, 0));
  EXPECT_TRUE(wnd.Pixel(0, 80));
}

TEST_P(PlanWndRaster, SpansRunFromTheRoundedLeftToBeforeTheRoundedRight)
{
  float a = 4.6f, b = 9.4f; // 5 .. 8
  wnd.span(3, &b, &a);
  EXPECT_EQ(SetAlongRow(3, 0, 120), (std::vector<int>{6, 7, 8, 9}));
  float c = 4.6f, d = 5.4f; // equal ends
  wnd.span(4, &c, &d);
  float e = -10, f = 2.2f;
  wnd.span(5, &e, &f);
  EXPECT_EQ(SetAlongRow(4, 0, 120).size(), 0u);
  EXPECT_EQ(SetAlongRow(5, 0, 120), (std::vector<int>{1, 2}));
  float g = 100, h = 1000;
  wnd.span(6, &g, &h);
  EXPECT_EQ(SetAlongRow(6, 0, 120).size(), 21u); // 100 .. 120
  wnd.span(-1, &a, &b);
  wnd.span(81, &a, &b);
}

TEST_P(PlanWndRaster, SelectionSymbolIsASevenPixelSquareOutline)
{
  wnd.DrawSelectionSymbol(50, 40);
  EXPECT_EQ(wnd.CountSet(), 24);
  EXPECT_TRUE(wnd.Pixel(47, 37));
  EXPECT_TRUE(wnd.Pixel(53, 43));
  EXPECT_FALSE(wnd.Pixel(50, 40));
  // The line pixel is put back.
  EXPECT_EQ(wnd.m_LinePixel, wnd.DevicePixel(RGB(255, 255, 255)));
}

INSTANTIATE_TEST_SUITE_P(Depths, PlanWndRaster, ::testing::Values(16, 32));

// Polygons and cut/fill triangles reach every row and column of a back buffer larger than
// 1600 rows and 4096 columns.
using PlanWndLargeBuffer = planwndtest::HeadlessFixture;

TEST_F(PlanWndLargeBuffer, PolygonsAndTrianglesReachItsLastRowAndColumn)
{
  TestPlanWnd wnd;
  ASSERT_TRUE(wnd.MakeBuffer(4200, 1800, 32));
  wnd.SetPolyColor(RGB(0, 255, 0));
  POINT tall[4] = {{10, 1700}, {20, 1700}, {20, 1790}, {10, 1790}};
  wnd.poly(4, tall);
  EXPECT_EQ(wnd.Pixel(15, 1750), wnd.m_FillPixel);
  static const unsigned char table[2][3] = {{255, 0, 0}, {0, 0, 255}};
  wnd.m_Shader.SetGenericColourTable(table, 2, 0);
  wnd.m_Shader.ConfigureMapping(-1, 1, 1, 0);
  ASSERT_TRUE(wnd.m_Shader.HasDeviceTable());
  wnd.m_Shader.DrawTriangle({4100, 1700, 0}, {4199, 1700, 0}, {4199, 1799, 0});
  EXPECT_NE(wnd.Pixel(4190, 1750), 0u);
}
