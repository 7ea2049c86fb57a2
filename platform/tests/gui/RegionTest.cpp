/*
 * Checks the rectangle helpers, regions, pens, brushes and stock objects of the GDI layer by
 * calling them directly and comparing the results with values worked out by hand. Regions are
 * probed point by point, by bounding box, or as the list of rectangles that Rects extracts from
 * their data. Edges follow one rule throughout: left and top belong to a shape, right and bottom
 * do not. The tests share no state, and each creates the objects it needs, so their order does not
 * matter.
 */
#include "platform/gui/Gdi.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Returns the region's rectangles in stored order. The first GetRegionData call, without a buffer,
// yields the size needed; the second fills the buffer, where nCount rectangles follow the header.
std::vector<RECT> Rects(HRGN region)
{
  DWORD size = GetRegionData(region, 0, nullptr);
  std::vector<char> buffer(size);
  auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
  EXPECT_EQ(size, GetRegionData(region, size, data));
  const RECT* first = reinterpret_cast<const RECT*>(data->Buffer);
  return std::vector<RECT>(first, first + data->rdh.nCount);
}

bool Same(const RECT& a, const RECT& b)
{
  return EqualRect(&a, &b);
}

} // namespace

TEST(RectHelpers, FollowTheExclusiveEdgeRule)
{
  RECT r{10, 20, 30, 40};
  EXPECT_TRUE(PtInRect(&r, POINT{10, 20}));
  EXPECT_FALSE(PtInRect(&r, POINT{30, 25}));
  EXPECT_FALSE(PtInRect(&r, POINT{15, 40}));
  // Zero width is enough to be empty, even with a height of 5.
  RECT empty{5, 5, 5, 10};
  EXPECT_TRUE(IsRectEmpty(&empty));

  RECT out;
  RECT other{25, 35, 50, 60};
  EXPECT_TRUE(IntersectRect(&out, &r, &other));
  EXPECT_TRUE(Same(out, RECT{25, 35, 30, 40}));
  RECT apart{30, 0, 40, 10};
  EXPECT_FALSE(IntersectRect(&out, &r, &apart));
  // A failed intersection must also clear the output, which still held the previous result.
  EXPECT_TRUE(IsRectEmpty(&out));
  EXPECT_TRUE(UnionRect(&out, &r, &other));
  EXPECT_TRUE(Same(out, RECT{10, 20, 50, 60}));
  // An empty rectangle adds nothing to a union. Were its corner counted, the result would start at
  // 5,5 instead of 10,20.
  EXPECT_TRUE(UnionRect(&out, &empty, &r));
  EXPECT_TRUE(Same(out, r));
}

TEST(RectHelpers, SubtractRectOnlyCutsWholeSides)
{
  struct Case {
    RECT cut;
    RECT expected;
  };
  const RECT a{0, 0, 10, 10};
  const Case cases[] = {
      {{0, 0, 10, 4}, {0, 4, 10, 10}},  // top band
      {{0, 6, 10, 12}, {0, 0, 10, 6}},  // bottom band
      {{-2, 0, 3, 10}, {3, 0, 10, 10}}, // left band
      {{8, -1, 12, 11}, {0, 0, 8, 10}}, // right band
      {{2, 2, 5, 5}, {0, 0, 10, 10}},   // a hole leaves the rectangle whole
  };
  for (const Case& c : cases) {
    RECT out;
    SubtractRect(&out, &a, &c.cut);
    EXPECT_TRUE(Same(out, c.expected)) << c.cut.left << "," << c.cut.top;
  }
  RECT out;
  RECT all{-1, -1, 11, 11};
  // The cut covers the whole rectangle, so nothing is left and the call reports FALSE.
  EXPECT_FALSE(SubtractRect(&out, &a, &all));
}

TEST(Region, CombineModesGiveTheRightPixelsAndKinds)
{
  struct Case {
    int mode;
    int kind;
    std::vector<POINT> inside;
    std::vector<POINT> outside;
  };
  // The squares cover 0 to 10 and 5 to 15 on both axes and overlap from 5 to 10. The overlap alone
  // is one rectangle, hence SIMPLEREGION; union, difference and exclusive-or need several.
  // RGN_COPY takes the first square and ignores the second.
  const Case cases[] = {
      {RGN_AND, SIMPLEREGION, {{5, 5}, {9, 9}}, {{4, 5}, {10, 10}, {0, 0}}},
      {RGN_OR, COMPLEXREGION, {{0, 0}, {14, 14}, {9, 9}}, {{14, 0}, {15, 15}}},
      {RGN_XOR, COMPLEXREGION, {{0, 0}, {14, 14}}, {{5, 5}, {9, 9}}},
      {RGN_DIFF, COMPLEXREGION, {{0, 0}, {4, 9}, {9, 4}}, {{5, 5}, {9, 9}, {14, 14}}},
      {RGN_COPY, SIMPLEREGION, {{0, 0}, {9, 9}}, {{10, 10}}},
  };
  for (const Case& c : cases) {
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    // CombineRgn writes into an existing region, so an empty one is created to receive the result.
    HRGN d = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(c.kind, CombineRgn(d, a, b, c.mode)) << c.mode;
    for (POINT p : c.inside)
      EXPECT_TRUE(PtInRegion(d, p.x, p.y)) << c.mode << ": " << p.x << "," << p.y;
    for (POINT p : c.outside)
      EXPECT_FALSE(PtInRegion(d, p.x, p.y)) << c.mode << ": " << p.x << "," << p.y;
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(d);
  }
}

TEST(Region, CombineIntoOneOfItsSourcesAndEmptyResults)
{
  HRGN a = CreateRectRgn(0, 0, 10, 10);
  HRGN b = CreateRectRgn(20, 20, 30, 30);
  // The destination is also a source, so the inputs must be read before the result overwrites
  // them.
  EXPECT_EQ(NULLREGION, CombineRgn(a, a, b, RGN_AND));
  RECT box;
  EXPECT_EQ(NULLREGION, GetRgnBox(a, &box));
  EXPECT_TRUE(IsRectEmpty(&box));
  // Every mode but RGN_COPY needs a second source, and 99 is no mode at all; both calls must
  // report ERROR.
  EXPECT_EQ(ERROR, CombineRgn(a, a, nullptr, RGN_OR));
  EXPECT_EQ(ERROR, CombineRgn(a, a, b, 99));
  DeleteObject(a);
  DeleteObject(b);
}

TEST(Region, RegionDataListsBandedRectanglesAndRoundTrips)
{
  HRGN a = CreateRectRgn(0, 0, 10, 10);
  HRGN b = CreateRectRgn(5, 5, 15, 15);
  CombineRgn(a, a, b, RGN_OR);
  std::vector<RECT> rects = Rects(a);
  ASSERT_EQ(3u, rects.size());
  // The union is split wherever its horizontal extent changes. Rows 0 to 5 hold only the first
  // square, rows 5 to 10 both, merged into 0 to 15, and rows 10 to 15 only the second.
  EXPECT_TRUE(Same(rects[0], RECT{0, 0, 10, 5}));
  EXPECT_TRUE(Same(rects[1], RECT{0, 5, 15, 10}));
  EXPECT_TRUE(Same(rects[2], RECT{5, 10, 15, 15}));

  DWORD size = GetRegionData(a, 0, nullptr);
  std::vector<char> buffer(size);
  GetRegionData(a, size, reinterpret_cast<RGNDATA*>(buffer.data()));
  HRGN copy = ExtCreateRegion(nullptr, size, reinterpret_cast<RGNDATA*>(buffer.data()));
  ASSERT_NE(nullptr, copy);
  EXPECT_TRUE(EqualRgn(a, copy));
  // A count that runs past the buffer is refused.
  reinterpret_cast<RGNDATA*>(buffer.data())->rdh.nCount = 1000;
  EXPECT_EQ(nullptr, ExtCreateRegion(nullptr, size, reinterpret_cast<RGNDATA*>(buffer.data())));
  DeleteObject(a);
  DeleteObject(b);
  DeleteObject(copy);
}

TEST(Region, OffsetBoxAndRectangleTests)
{
  HRGN r = CreateRectRgn(10, 10, 20, 30);
  EXPECT_EQ(SIMPLEREGION, OffsetRgn(r, -10, 5));
  RECT box;
  EXPECT_EQ(SIMPLEREGION, GetRgnBox(r, &box));
  EXPECT_TRUE(Same(box, RECT{0, 15, 10, 35}));
  // This rectangle starts at x = 10, the region's exclusive right edge, so they share no pixel.
  // The next one shares exactly the pixel 9,34.
  RECT touching{10, 15, 20, 20};
  RECT overlapping{9, 34, 20, 40};
  EXPECT_FALSE(RectInRegion(r, &touching));
  EXPECT_TRUE(RectInRegion(r, &overlapping));
  EXPECT_TRUE(SetRectRgn(r, 30, 30, 20, 20)); // corners in any order
  GetRgnBox(r, &box);
  EXPECT_TRUE(Same(box, RECT{20, 20, 30, 30}));
  DeleteObject(r);
}

TEST(Region, PolygonRegionOfARectangleEqualsTheRectangleRegion)
{
  const POINT square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  HRGN polygon = CreatePolygonRgn(square, 4, ALTERNATE);
  HRGN rect = CreateRectRgn(0, 0, 10, 10);
  // The polygon's vertices at 10 must give the same exclusive edges as the rectangle; one extra
  // row or column would make the regions differ.
  EXPECT_TRUE(EqualRgn(polygon, rect));
  DeleteObject(polygon);
  DeleteObject(rect);
}

TEST(Region, FillModeDecidesTheInsideOfSelfOverlappingPolygons)
{
  // A five-pointed star: its centre is inside with WINDING, outside with ALTERNATE.
  const POINT star[] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
  HRGN alternate = CreatePolygonRgn(star, 5, ALTERNATE);
  HRGN winding = CreatePolygonRgn(star, 5, WINDING);
  // The star's outline winds twice round the centre. Two is even, so ALTERNATE leaves the centre
  // out; it is not zero, so WINDING fills it. The tip at 50,10 is enclosed once and is inside.
  EXPECT_FALSE(PtInRegion(alternate, 50, 50));
  EXPECT_TRUE(PtInRegion(winding, 50, 50));
  EXPECT_TRUE(PtInRegion(alternate, 50, 10));
  EXPECT_EQ(nullptr, CreatePolygonRgn(star, 5, 7));
  DeleteObject(alternate);
  DeleteObject(winding);
}

TEST(Region, EllipseAndRoundRectStayInsideTheirBox)
{
  HRGN ellipse = CreateEllipticRgn(0, 0, 20, 10);
  RECT box;
  EXPECT_EQ(COMPLEXREGION, GetRgnBox(ellipse, &box));
  EXPECT_TRUE(Same(box, RECT{0, 0, 20, 10}));
  EXPECT_TRUE(PtInRegion(ellipse, 10, 5));
  EXPECT_FALSE(PtInRegion(ellipse, 0, 0));
  HRGN round = CreateRoundRectRgn(0, 0, 40, 40, 10, 10);
  EXPECT_TRUE(PtInRegion(round, 20, 0));
  EXPECT_FALSE(PtInRegion(round, 0, 0));
  // Column 39 is the last one inside a box whose right edge is 40, and at mid-height the rounding
  // takes nothing away.
  EXPECT_TRUE(PtInRegion(round, 39, 20));
  DeleteObject(ellipse);
  DeleteObject(round);
}

TEST(GdiObjects, StockObjectsSurviveDeletionAndReportTheirType)
{
  HGDIOBJ white = GetStockObject(WHITE_BRUSH);
  ASSERT_NE(nullptr, white);
  // Deleting a stock object reports success but does nothing, so the handle must still name a
  // brush afterwards.
  EXPECT_TRUE(DeleteObject(white));
  EXPECT_EQ(static_cast<DWORD>(OBJ_BRUSH), GetObjectType(white));
  LOGBRUSH lb{};
  EXPECT_EQ(static_cast<int>(sizeof(LOGBRUSH)), GetObject(white, sizeof(lb), &lb));
  EXPECT_EQ(RGB(255, 255, 255), lb.lbColor);
  EXPECT_EQ(static_cast<DWORD>(OBJ_PEN), GetObjectType(GetStockObject(NULL_PEN)));
  EXPECT_EQ(static_cast<DWORD>(OBJ_FONT), GetObjectType(GetStockObject(DEFAULT_GUI_FONT)));
  EXPECT_EQ(RGB(240, 240, 240), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(RGB(255, 255, 255), GetSysColor(COLOR_WINDOW));
  ASSERT_NE(nullptr, GetSysColorBrush(COLOR_3DSHADOW));
  GetObject(GetSysColorBrush(COLOR_3DSHADOW), sizeof(lb), &lb);
  EXPECT_EQ(GetSysColor(COLOR_3DSHADOW), lb.lbColor);
}

TEST(GdiObjects, DeletingASelectedObjectWaitsForItsRelease)
{
  HDC dc = CreateCompatibleDC(nullptr);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  HGDIOBJ old = SelectObject(dc, pen);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_EQ(static_cast<DWORD>(OBJ_PEN), GetObjectType(pen)); // still alive while selected
  // Selecting the old pen back releases the deleted one, and only then is it destroyed. Its handle
  // then has no type, and a second deletion fails.
  SelectObject(dc, old);
  EXPECT_EQ(0u, GetObjectType(pen));
  EXPECT_FALSE(DeleteObject(pen));
  DeleteDC(dc);
}

TEST(GdiObjects, PenAndBrushDescriptionsComeBack)
{
  HPEN pen = CreatePen(PS_DASH, 1, RGB(10, 20, 30));
  LOGPEN lp{};
  ASSERT_EQ(static_cast<int>(sizeof(LOGPEN)), GetObject(pen, sizeof(lp), &lp));
  EXPECT_EQ(static_cast<UINT>(PS_DASH), lp.lopnStyle);
  EXPECT_EQ(RGB(10, 20, 30), lp.lopnColor);
  LOGBRUSH brush{BS_SOLID, RGB(0, 0, 255), 0};
  HPEN geometric = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 5, &brush, 0, nullptr);
  EXPECT_EQ(static_cast<DWORD>(OBJ_EXTPEN), GetObjectType(geometric));
  // Cosmetic pens must be one unit wide, so a width of 3 is refused, as is the unknown hatch style
  // below.
  EXPECT_EQ(nullptr, ExtCreatePen(PS_COSMETIC | PS_SOLID, 3, &brush, 0, nullptr));
  EXPECT_EQ(nullptr, CreateHatchBrush(42, 0));
  DeleteObject(pen);
  DeleteObject(geometric);
}

TEST(Region, ExtremeCoordinatesNeitherOverflowNorExhaustMemory)
{
  // The width is 4294967295, which does not fit a signed 32-bit integer, so code that subtracts
  // the edges in that type would overflow.
  HRGN wide = CreateRectRgn(INT32_MIN, 0, INT32_MAX, 10);
  ASSERT_NE(nullptr, wide);
  EXPECT_TRUE(PtInRegion(wide, 0, 5));
  EXPECT_TRUE(PtInRegion(wide, 500000000, 5));
  DeleteObject(wide);
  const POINT huge[] = {{-2000000000, 0}, {2000000000, 0}, {0, 2000000000}};
  // Two billion rows are too many to rasterise, so creation must fail with null instead of using
  // up memory.
  EXPECT_EQ(nullptr, CreatePolygonRgn(huge, 3, ALTERNATE));
  // A large but sensible shape is rasterised in bands.
  HRGN big = CreateEllipticRgn(0, 0, 6000, 6000);
  ASSERT_NE(nullptr, big);
  // Row 5999 is the last one of the ellipse and is reached only near its middle column, so this
  // probes the end of the final band.
  EXPECT_TRUE(PtInRegion(big, 3000, 5999));
  EXPECT_FALSE(PtInRegion(big, 10, 10));
  DeleteObject(big);
}
