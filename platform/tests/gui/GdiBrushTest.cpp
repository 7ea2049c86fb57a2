/*
 * Draws with GDI brushes, regions, themed edges, blits and geometric pens on small 32-bit canvases
 * and checks single pixels afterwards. Each test builds its own canvases, so no drawing state
 * passes between tests, but within a test the device context keeps its settings from one step to
 * the next. Pixels written through bits are 0xRRGGBB, row by row from the top, while At gives a
 * COLORREF. A pen or brush that a test creates and selects is replaced by a stock object before it
 * is deleted, because GDI does not delete a selected object.
 */
#include "GdiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using gditest::Canvas32;

namespace {
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kWhite = RGB(255, 255, 255);
} // namespace

TEST(GdiBrush, PatternBrushesTileFromTheBrushOrigin)
{
  // A 2 x 2 checker in a colour bitmap.
  Canvas32 pattern(2, 2);
  pattern.bits[0] = 0xFF0000;
  pattern.bits[3] = 0xFF0000;
  HBRUSH brush = CreatePatternBrush(pattern.bitmap);
  ASSERT_NE(nullptr, brush);
  Canvas32 c(6, 2);
  RECT r{0, 0, 6, 2};
  FillRect(c.dc, &r, brush);
  EXPECT_EQ(RGB(255, 0, 0), c.At(0, 0));
  EXPECT_EQ(kWhite, c.At(1, 0));
  EXPECT_EQ(RGB(255, 0, 0), c.At(4, 0));
  // With the origin at x = 1, pixel x shows pattern column (x - 1) mod 2, so the red of row 0
  // moves from the even columns to the odd ones.
  SetBrushOrgEx(c.dc, 1, 0, nullptr);
  FillRect(c.dc, &r, brush);
  EXPECT_EQ(kWhite, c.At(0, 0));
  EXPECT_EQ(RGB(255, 0, 0), c.At(1, 0));
  DeleteObject(brush);

  // A monochrome pattern takes the text colour for black and the background for white.
  const BYTE rows[4] = {0x40, 0, 0x80, 0}; // 2 x 2, word-aligned rows: ".#" then "#."
  HBITMAP mono = CreateBitmap(2, 2, 1, 1, rows);
  HBRUSH monoBrush = CreatePatternBrush(mono);
  // The origin of 1 set above would otherwise swap the columns expected below.
  SetBrushOrgEx(c.dc, 0, 0, nullptr);
  SetTextColor(c.dc, RGB(0, 0, 255));
  SetBkColor(c.dc, RGB(0, 255, 0));
  FillRect(c.dc, &r, monoBrush);
  // 0x40 starts with the bits 01, so (0, 0) takes the blue text colour and (1, 0) the green
  // background; 0x80 reverses this in row 1.
  EXPECT_EQ(RGB(0, 0, 255), c.At(0, 0));
  EXPECT_EQ(RGB(0, 255, 0), c.At(1, 0));
  EXPECT_EQ(RGB(0, 255, 0), c.At(0, 1));
  DeleteObject(monoBrush);
  DeleteObject(mono);
}

TEST(GdiBrush, HatchGapsFollowTheBackgroundMode)
{
  Canvas32 c(8, 8, RGB(1, 1, 1));
  HBRUSH hatch = CreateHatchBrush(HS_VERTICAL, kBlack);
  SelectObject(c.dc, hatch);
  // Without a pen only the brush paints, and the rectangle loses its last column and row, so 9
  // covers exactly the 8 x 8 canvas.
  SelectObject(c.dc, GetStockObject(NULL_PEN));
  SetBkMode(c.dc, TRANSPARENT);
  Rectangle(c.dc, 0, 0, 9, 9);
  int black = 0, untouched = 0;
  for (int x = 0; x < 8; ++x) {
    black += c.At(x, 3) == kBlack;
    untouched += c.At(x, 3) == RGB(1, 1, 1);
  }
  // A hatch repeats every 8 pixels, so a row of 8 crosses one vertical line, whichever column it
  // falls in.
  EXPECT_EQ(1, black);
  EXPECT_EQ(7, untouched);
  SetBkMode(c.dc, OPAQUE);
  SetBkColor(c.dc, RGB(9, 9, 9));
  Rectangle(c.dc, 0, 0, 9, 9);
  EXPECT_EQ(0, [&] {
    int n = 0;
    for (int x = 0; x < 8; ++x)
      n += c.At(x, 3) == RGB(1, 1, 1);
    return n;
  }());
  SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(hatch);
}

TEST(GdiRegionPaint, FillFrameInvertAndPaint)
{
  Canvas32 c(12, 12);
  HRGN region = CreateRectRgn(2, 2, 10, 10);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // The frame lies inside the region, 2 pixels thick on the vertical sides and 1 on the horizontal
  // ones: columns 2 and 3 turn red but not 4, row 2 but not row 3.
  ASSERT_TRUE(FrameRgn(c.dc, region, red, 2, 1));
  EXPECT_EQ(RGB(255, 0, 0), c.At(2, 5));
  EXPECT_EQ(RGB(255, 0, 0), c.At(3, 5));
  EXPECT_EQ(kWhite, c.At(4, 5));
  EXPECT_EQ(RGB(255, 0, 0), c.At(5, 2));
  EXPECT_EQ(kWhite, c.At(5, 3));
  EXPECT_EQ(kWhite, c.At(10, 5));
  ASSERT_TRUE(InvertRgn(c.dc, region));
  EXPECT_EQ(RGB(0, 255, 255), c.At(2, 5));
  EXPECT_EQ(kBlack, c.At(5, 5));
  ASSERT_TRUE(FillRgn(c.dc, region, red));
  EXPECT_EQ(RGB(255, 0, 0), c.At(9, 9));
  SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
  ASSERT_TRUE(PaintRgn(c.dc, region));
  EXPECT_EQ(kBlack, c.At(9, 9));
  EXPECT_EQ(kWhite, c.At(10, 10));
  DeleteObject(red);
  DeleteObject(region);
}

TEST(GdiDraw, DrawEdgeUsesTheThemeColours)
{
  Canvas32 c(10, 10);
  RECT r{0, 0, 10, 10};
  // BF_ADJUST writes the rectangle left inside the two-pixel edge back to r, so 0 becomes 2 and 10
  // becomes 8.
  ASSERT_TRUE(DrawEdge(c.dc, &r, EDGE_SUNKEN, BF_RECT | BF_MIDDLE | BF_ADJUST));
  EXPECT_EQ(GetSysColor(COLOR_3DSHADOW), c.At(0, 5));
  EXPECT_EQ(GetSysColor(COLOR_3DHILIGHT), c.At(9, 5));
  EXPECT_EQ(GetSysColor(COLOR_3DDKSHADOW), c.At(1, 5));
  EXPECT_EQ(GetSysColor(COLOR_3DLIGHT), c.At(8, 5));
  EXPECT_EQ(GetSysColor(COLOR_3DFACE), c.At(5, 5));
  EXPECT_EQ(2, r.left);
  EXPECT_EQ(8, r.bottom);
}

TEST(GdiDraw, FrameControlDrawsScrollArrowsPushedAndInactive)
{
  struct Case {
    UINT state;
    COLORREF topLeft; // the outer edge: highlight raised, shadow pushed
    COLORREF glyph;
  } const cases[] = {
      {DFCS_SCROLLDOWN, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNTEXT)},
      {DFCS_SCROLLDOWN | DFCS_PUSHED, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_BTNTEXT)},
      {DFCS_SCROLLDOWN | DFCS_INACTIVE, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_GRAYTEXT)},
      {DFCS_SCROLLCOMBOBOX, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNTEXT)},
  };
  for (const Case& k : cases) {
    Canvas32 c(17, 17);
    RECT r{0, 0, 17, 17};
    ASSERT_TRUE(DrawFrameControl(c.dc, &r, DFC_SCROLL, k.state)) << k.state;
    EXPECT_EQ(k.topLeft, c.At(0, 8)) << k.state;
    EXPECT_EQ(GetSysColor(COLOR_3DFACE), c.At(3, 3)) << k.state;
    // The glyph's rows: a down arrow's first row is its widest, its last its narrowest.
    std::vector<int> rows(17, 0);
    int glyph = 0;
    // The scan leaves out two pixels on each side, where the edge lies, since an edge colour may
    // equal the glyph colour.
    for (int y = 2; y < 15; ++y)
      for (int x = 2; x < 15; ++x)
        if (c.At(x, y) == k.glyph)
          ++rows[y], ++glyph;
    // If no glyph pixel was found, the searches stop at rows 16 and 0, both empty, and comparing 0
    // with 0 fails the test.
    int first = 0, last = 16;
    while (first < 16 && rows[first] == 0)
      ++first;
    while (last > 0 && rows[last] == 0)
      --last;
    const int above = rows[first], below = rows[last];
    EXPECT_GT(above, below) << "a down arrow is widest at its top " << k.state;
  }
  Canvas32 c(17, 17);
  RECT r{0, 0, 17, 17};
  EXPECT_FALSE(DrawFrameControl(c.dc, &r, DFC_BUTTON, 0)) << "only scroll arrows are drawn";
  EXPECT_FALSE(DrawFrameControl(c.dc, &r, DFC_SCROLL, 0x0004));
  EXPECT_EQ(kWhite, c.At(8, 8)) << "nothing drawn";
}

TEST(GdiBlit, WorldTransformRotatesABlit)
{
  // A bitmap with a red left column, copied through a quarter turn about the centre.
  Canvas32 src(9, 9);
  for (int y = 0; y < 9; ++y)
    src.bits[y * 9] = 0xFF0000;
  Canvas32 dst(9, 9);
  ASSERT_TRUE(SetGraphicsMode(dst.dc, GM_ADVANCED));
  XFORM toCentre{1, 0, 0, 1, 4.5f, 4.5f};
  XFORM rotate{0, 1, -1, 0, 0, 0}; // 90 degrees
  XFORM back{1, 0, 0, 1, -4.5f, -4.5f};
  // MWT_RIGHTMULTIPLY appends a step, so a point is moved to the origin, turned and moved back.
  // The centre of source pixel (0, 4) goes from (0.5, 4.5) to (-4, 0), then (0, -4), then (4.5,
  // 0.5), which is pixel (4, 0).
  SetWorldTransform(dst.dc, &back);
  ModifyWorldTransform(dst.dc, &rotate, MWT_RIGHTMULTIPLY);
  ModifyWorldTransform(dst.dc, &toCentre, MWT_RIGHTMULTIPLY);
  ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 9, 9, src.dc, 0, 0, SRCCOPY));
  // The left column turns into the top row.
  EXPECT_EQ(RGB(255, 0, 0), dst.At(4, 0)) << dst.Picture(RGB(255, 0, 0));
  EXPECT_EQ(kWhite, dst.At(0, 4));
  EXPECT_FALSE(SetGraphicsMode(dst.dc, GM_COMPATIBLE)) << "the transform must be reset first";
  ModifyWorldTransform(dst.dc, nullptr, MWT_IDENTITY);
  EXPECT_TRUE(SetGraphicsMode(dst.dc, GM_COMPATIBLE));
}

TEST(GdiBlit, MaskBltChoosesTheOperationPerMaskBit)
{
  Canvas32 src(2, 1, RGB(255, 0, 0));
  Canvas32 dst(2, 1, RGB(0, 0, 255));
  const BYTE row[2] = {0x80, 0}; // first pixel 1 (foreground), second 0 (background)
  HBITMAP mask = CreateBitmap(2, 1, 1, 1, row);
  // MAKEROP4 takes the operation for mask bits of 1 first and the one for 0 second, so pixel 0 is
  // copied from the source and pixel 1 keeps its blue.
  ASSERT_TRUE(MaskBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029u)));
  EXPECT_EQ(RGB(255, 0, 0), dst.At(0, 0));
  EXPECT_EQ(RGB(0, 0, 255), dst.At(1, 0));
  DeleteObject(mask);
}

TEST(GdiBlit, StretchDibitsCopiesABottomUpDib)
{
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  // Pixels are stored as blue, green, red, and each row of 6 bytes is padded to 8, a multiple of
  // four. The bottom row is red, green and the top row blue, black; each pixel becomes a 2 x 2
  // block on the canvas.
  std::uint8_t rows[2][8] = {{0, 0, 255, 0, 255, 0, 0, 0}, {255, 0, 0, 0, 0, 0, 0, 0}}; // bottom row first
  Canvas32 c(4, 4);
  EXPECT_EQ(4, StretchDIBits(c.dc, 0, 0, 4, 4, 0, 0, 2, 2, rows, &info, DIB_RGB_COLORS, SRCCOPY));
  EXPECT_EQ(RGB(0, 0, 255), c.At(0, 0)); // top-left: blue
  EXPECT_EQ(RGB(0, 0, 0), c.At(3, 1));
  EXPECT_EQ(RGB(255, 0, 0), c.At(0, 3));
  EXPECT_EQ(RGB(0, 255, 0), c.At(3, 3));
}

TEST(GdiPens, GeometricEndCapsChangeTheLineLength)
{
  struct Case {
    DWORD cap;
    int left, right; // extent of ink along the row through the line
  };
  // Square and round caps reach half the width, 3.5 pixels, past each end on the centre row, so
  // they share one extent; right is exclusive.
  const Case cases[] = {
      {PS_ENDCAP_FLAT, 10, 30},
      {PS_ENDCAP_SQUARE, 7, 33},
      {PS_ENDCAP_ROUND, 7, 33},
  };
  for (const Case& k : cases) {
    Canvas32 c(40, 20);
    LOGBRUSH lb{BS_SOLID, kBlack, 0};
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | k.cap, 7, &lb, 0, nullptr);
    SelectObject(c.dc, pen);
    MoveToEx(c.dc, 10, 10, nullptr);
    LineTo(c.dc, 29, 10);
    // These start values lose to the first ink found; if there is none they stay 40 and 0 and fail
    // both checks.
    int left = 40, right = 0;
    for (int x = 0; x < 40; ++x)
      if (c.At(x, 10) == kBlack) {
        left = std::min(left, x);
        right = std::max(right, x + 1);
      }
    EXPECT_NEAR(k.left, left, 1) << k.cap;
    EXPECT_NEAR(k.right, right, 1) << k.cap;
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
  }
}

TEST(GdiPens, GeometricDashStylesKeepTheirGapsWithEveryEndCap)
{
  // A wide geometric pen with a dash style draws its dashes and gaps in multiples of its width;
  // each dash's ink, end caps included, is as long as the pattern says, so square and round caps
  // (which reach half the width past each end) do not close the gaps into a solid line.
  struct Style {
    DWORD style;
    std::vector<int> units; // ink, gap, ... in pen widths
  };
  const Style styles[] = {
      {PS_DASH, {6, 2}},
      {PS_DOT, {1, 1}},
      {PS_DASHDOT, {3, 2, 1, 2}},
      {PS_DASHDOTDOT, {3, 1, 1, 1, 1, 1}},
  };
  for (const Style& k : styles)
    for (DWORD cap : {PS_ENDCAP_ROUND, PS_ENDCAP_SQUARE, PS_ENDCAP_FLAT})
      for (int width : {2, 3, 5}) {
        Canvas32 c(200, 40);
        LOGBRUSH lb{BS_SOLID, kBlack, 0};
        HPEN pen = ExtCreatePen(PS_GEOMETRIC | k.style | cap, static_cast<DWORD>(width), &lb, 0, nullptr);
        ASSERT_NE(nullptr, pen);
        SelectObject(c.dc, pen);
        MoveToEx(c.dc, 10, 20, nullptr);
        LineTo(c.dc, 190, 20);
        SelectObject(c.dc, GetStockObject(BLACK_PEN));
        DeleteObject(pen);
        // Runs of ink and gap along the row through the line, from the first ink on.
        std::vector<int> runs;
        bool ink = true;
        for (int x = 0; x < 200; ++x) {
          const bool here = c.At(x, 20) == kBlack;
          if (runs.empty() && !here)
            continue;
          // The first run is ink, so even indexes are ink and odd ones gaps. The unit lists have
          // even lengths, which keeps that parity when the index wraps: PS_DASH at width 3 expects
          // 18, 6, 18, 6.
          if (runs.empty() || here != ink)
            runs.push_back(0), ink = here;
          ++runs.back();
        }
        // A picture row is 200 characters and a line break, so the excerpt shows rows 17 to 23
        // around the line at row 20.
        const std::string what = "style " + std::to_string(k.style) + " cap " + std::to_string(cap) +
                                 " width " + std::to_string(width) + "\n" + c.Picture(kBlack).substr(201 * 17, 201 * 7);
        // The last dash may be cut by the line's end and is followed by the blank rest of the row.
        ASSERT_GE(runs.size(), 2 * k.units.size() + 2) << what;
        // Writing the bound as i + 2 skips the last two runs without subtracting from an unsigned
        // size.
        for (std::size_t i = 0; i + 2 < runs.size(); ++i)
          EXPECT_NEAR(k.units[i % k.units.size()] * width, runs[i], 1) << "run " << i << ", " << what;
      }
}

TEST(GdiPens, NullPenDrawsNothingAndInsideFrameStaysInside)
{
  Canvas32 c(20, 20);
  SelectObject(c.dc, GetStockObject(NULL_PEN));
  MoveToEx(c.dc, 0, 5, nullptr);
  LineTo(c.dc, 20, 5);
  EXPECT_EQ(kWhite, c.At(5, 5));
  // An inside frame keeps its whole width within the rectangle: columns 2 to 5 on the left and 14
  // to 17 on the right. A pen centred on the edge would also ink columns outside it.
  HPEN frame = CreatePen(PS_INSIDEFRAME, 4, kBlack);
  SelectObject(c.dc, frame);
  SelectObject(c.dc, GetStockObject(NULL_BRUSH));
  Rectangle(c.dc, 2, 2, 18, 18);
  EXPECT_EQ(kBlack, c.At(2, 10));
  EXPECT_EQ(kBlack, c.At(5, 10));
  EXPECT_EQ(kWhite, c.At(6, 10));
  EXPECT_EQ(kWhite, c.At(1, 10));
  EXPECT_EQ(kBlack, c.At(17, 10));
  EXPECT_EQ(kWhite, c.At(18, 10));
  SelectObject(c.dc, GetStockObject(BLACK_PEN));
  DeleteObject(frame);
}
