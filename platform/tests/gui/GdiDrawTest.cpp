/*
 * Pins down the pixel rules of GDI drawing: which edges shapes include, how raster operations
 * combine colours, how blits scale, mask and convert, and how clipping and saved state behave.
 * Each test draws on its own canvas and compares pixels, a text picture or a snapshot of the bits;
 * in a picture, # marks the colour asked for. The raster operation tests compute expected values
 * from the same bit formulas, and the wide line test checks every pixel against a distance
 * calculation and a second pen. Created pens and brushes are deselected before deletion, by
 * selecting another object or by restoring the device context.
 */
#include "GdiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

using gditest::Canvas32;

namespace {
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kWhite = RGB(255, 255, 255);
} // namespace

TEST(GdiDraw, RectangleCoversLeftTopButNotRightBottom)
{
  Canvas32 c(12, 10);
  SelectObject(c.dc, GetStockObject(BLACK_PEN));
  SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
  // The right and bottom edges are exclusive, so this covers columns 2 to 7 and rows 3 to 6,
  // outline included.
  Rectangle(c.dc, 2, 3, 8, 7);
  EXPECT_EQ("............\n"
            "............\n"
            "............\n"
            "..######....\n"
            "..######....\n"
            "..######....\n"
            "..######....\n"
            "............\n"
            "............\n"
            "............\n",
            c.Picture(kBlack));
}

TEST(GdiDraw, RectangleOutlineIsOnePixelAndNullPenShrinksTheFill)
{
  Canvas32 c(10, 8);
  SelectObject(c.dc, GetStockObject(BLACK_PEN));
  SelectObject(c.dc, GetStockObject(NULL_BRUSH));
  Rectangle(c.dc, 1, 1, 6, 5);
  EXPECT_EQ("..........\n"
            ".#####....\n"
            ".#...#....\n"
            ".#...#....\n"
            ".#####....\n"
            "..........\n"
            "..........\n"
            "..........\n",
            c.Picture(kBlack));
  c.Fill(kWhite);
  SelectObject(c.dc, GetStockObject(NULL_PEN));
  SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
  // The same rectangle that gave a 5 x 4 outline gives a 4 x 3 fill, because without a pen one
  // more column and row are left out.
  Rectangle(c.dc, 1, 1, 6, 5);
  EXPECT_EQ("..........\n"
            ".####.....\n"
            ".####.....\n"
            ".####.....\n"
            "..........\n"
            "..........\n"
            "..........\n"
            "..........\n",
            c.Picture(kBlack));
}

TEST(GdiDraw, LineToLeavesOutItsLastPixelAndIsAliased)
{
  // A line with pixels it must paint and pixels it must leave white. The end point is left out
  // whatever the direction, so a line from a point to itself paints nothing.
  struct Case {
    POINT from, to;
    std::vector<POINT> on;
    std::vector<POINT> off;
  };
  const Case cases[] = {
      {{1, 1}, {6, 1}, {{1, 1}, {5, 1}}, {{6, 1}, {0, 1}}},
      {{6, 2}, {1, 2}, {{6, 2}, {2, 2}}, {{1, 2}}},
      {{2, 0}, {2, 5}, {{2, 0}, {2, 4}}, {{2, 5}}},
      {{0, 0}, {7, 7}, {{0, 0}, {3, 3}, {6, 6}}, {{7, 7}, {1, 0}}},
      {{3, 3}, {3, 3}, {}, {{3, 3}}},
  };
  for (const Case& k : cases) {
    Canvas32 c(10, 10);
    MoveToEx(c.dc, k.from.x, k.from.y, nullptr);
    LineTo(c.dc, k.to.x, k.to.y);
    for (POINT p : k.on)
      EXPECT_EQ(kBlack, c.At(p.x, p.y)) << p.x << "," << p.y << "\n" << c.Picture(kBlack);
    for (POINT p : k.off)
      EXPECT_EQ(kWhite, c.At(p.x, p.y)) << p.x << "," << p.y << "\n" << c.Picture(kBlack);
    for (int i = 0; i < c.width * c.height; ++i)
      ASSERT_TRUE(c.bits[i] == 0 || c.bits[i] == 0xFFFFFF) << "grey pixel: lines are aliased";
    // The current position moves to the end point although its pixel was not drawn, so a following
    // LineTo would start there and fill it in.
    POINT cur;
    GetCurrentPositionEx(c.dc, &cur);
    EXPECT_EQ(k.to.x, cur.x);
  }
}

TEST(GdiDraw, XorPenDrawnTwiceRestoresThePicture)
{
  Canvas32 c(40, 30, RGB(30, 100, 200));
  // Varied pixel values make sure that restoring the picture means restoring each pixel, not just
  // one flat colour.
  for (int x = 0; x < 40; x += 3) // a background with some structure
    for (int y = 0; y < 30; ++y)
      c.bits[y * 40 + x] = 0x123456 + x * y;
  std::vector<std::uint32_t> before(c.bits, c.bits + 40 * 30);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 128, 7));
  SelectObject(c.dc, pen);
  SelectObject(c.dc, GetStockObject(NULL_BRUSH));
  SetROP2(c.dc, R2_XORPEN);
  // A pixel touched n times in one pass is touched 2n times in both, and an even number of XORs
  // with the same pen cancels. This holds where the shapes cross as well.
  for (int pass = 0; pass < 2; ++pass) {
    const POINT pts[] = {{0, 0}, {39, 10}, {5, 29}, {20, 3}};
    Polyline(c.dc, pts, 4);
    Rectangle(c.dc, 3, 3, 30, 20);
    Ellipse(c.dc, 10, 5, 35, 28);
    // Without this check the test would also pass if nothing were drawn.
    if (pass == 0) {
      EXPECT_NE(before, std::vector<std::uint32_t>(c.bits, c.bits + 40 * 30));
    }
  }
  EXPECT_EQ(before, std::vector<std::uint32_t>(c.bits, c.bits + 40 * 30));
  SelectObject(c.dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

TEST(GdiDraw, BinaryRasterOperationsCombinePenAndDestination)
{
  // In the red channel 0xF0 and 0xCC pair up all four combinations of a pen bit and a destination
  // bit, so that byte alone shows an operation's full truth table. R2_MASKPENNOT, for example,
  // gives 0xF0 & 0x33 = 0x30.
  const COLORREF pen = RGB(0xF0, 0x0F, 0x55);
  const COLORREF dst = RGB(0xCC, 0x33, 0xAA);
  // Inverting a 24-bit value sets the unused top byte, which must be cleared before comparing with
  // the canvas bits.
  auto rgb = [](std::uint32_t v) { return v & 0xFFFFFF; };
  const std::uint32_t p = Canvas32::Pixel(pen), d = Canvas32::Pixel(dst);
  struct Case {
    int rop;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {R2_BLACK, 0},
      {R2_WHITE, 0xFFFFFF},
      {R2_COPYPEN, p},
      {R2_NOTCOPYPEN, rgb(~p)},
      {R2_NOP, d},
      {R2_NOT, rgb(~d)},
      {R2_XORPEN, p ^ d},
      {R2_NOTXORPEN, rgb(~(p ^ d))},
      {R2_MASKPEN, p & d},
      {R2_MERGEPEN, p | d},
      {R2_MASKPENNOT, p & ~d & 0xFFFFFF},
      {R2_MERGENOTPEN, rgb(~p | d)},
  };
  for (const Case& k : cases) {
    Canvas32 c(4, 4, dst);
    HPEN hp = CreatePen(PS_SOLID, 1, pen);
    HGDIOBJ old = SelectObject(c.dc, hp);
    SetROP2(c.dc, k.rop);
    MoveToEx(c.dc, 0, 1, nullptr);
    LineTo(c.dc, 4, 1);
    // Index 4 + 2 is pixel (2, 1) on the line; index 0 is off the line and must keep the
    // destination colour.
    EXPECT_EQ(k.expected, c.bits[4 + 2]) << "rop2 " << k.rop;
    EXPECT_EQ(d, c.bits[0]) << "rop2 " << k.rop;
    SelectObject(c.dc, old);
    DeleteObject(hp);
  }
}

TEST(GdiBlit, TernaryRasterOperationsFollowTheirTruthTables)
{
  // The bytes 0xF0, 0xCC and 0xAA run through all eight combinations of source, destination and
  // pattern bits, so each result byte is the whole truth table. SRCERASE gives 0xF0 & 0x33 = 0x30,
  // and PATPAINT gives 0xAA | 0x0F | 0xCC = 0xEF. Using greys makes the order of the colour
  // channels irrelevant.
  const std::uint32_t s = 0xF0F0F0, d = 0xCCCCCC, p = 0xAAAAAA;
  struct Case {
    DWORD rop;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {SRCCOPY, s},
      {SRCAND, s & d},
      {SRCPAINT, s | d},
      {SRCINVERT, s ^ d},
      {SRCERASE, s & ~d & 0xFFFFFF},
      {NOTSRCCOPY, ~s & 0xFFFFFF},
      {NOTSRCERASE, ~(s | d) & 0xFFFFFF},
      {MERGECOPY, p & s},
      {MERGEPAINT, (~s | d) & 0xFFFFFF},
      {PATCOPY, p},
      {PATINVERT, p ^ d},
      {PATPAINT, (p | ~s | d) & 0xFFFFFF},
      {DSTINVERT, ~d & 0xFFFFFF},
      {BLACKNESS, 0},
      {WHITENESS, 0xFFFFFF},
  };
  for (const Case& k : cases) {
    Canvas32 src(3, 3, RGB(0xF0, 0xF0, 0xF0));
    Canvas32 dst(3, 3, RGB(0xCC, 0xCC, 0xCC));
    HBRUSH brush = CreateSolidBrush(RGB(0xAA, 0xAA, 0xAA));
    HGDIOBJ old = SelectObject(dst.dc, brush);
    ASSERT_TRUE(BitBlt(dst.dc, 1, 1, 1, 1, src.dc, 0, 0, k.rop));
    // The 1 x 1 blit lands on (1, 1), index 1 * 3 + 1 = 4; pixel 0 shows that nothing spilled
    // outside it.
    EXPECT_EQ(k.expected, dst.bits[4]) << std::hex << "rop " << k.rop;
    EXPECT_EQ(d, dst.bits[0]) << std::hex << "rop " << k.rop;
    SelectObject(dst.dc, old);
    DeleteObject(brush);
  }
}

TEST(GdiBlit, StretchBltScalesAndMirrors)
{
  Canvas32 src(2, 1);
  src.bits[0] = 0xFF0000;
  src.bits[1] = 0x0000FF;
  Canvas32 dst(4, 2);
  ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 4, 2, src.dc, 0, 0, 2, 1, SRCCOPY));
  EXPECT_EQ(RGB(255, 0, 0), dst.At(1, 1));
  EXPECT_EQ(RGB(0, 0, 255), dst.At(2, 0));
  // A negative width runs leftwards from x = 3, so source column 0 lands on the right. Only row 0
  // is overwritten.
  ASSERT_TRUE(StretchBlt(dst.dc, 3, 0, -4, 1, src.dc, 0, 0, 2, 1, SRCCOPY));
  EXPECT_EQ(RGB(0, 0, 255), dst.At(0, 0));
  EXPECT_EQ(RGB(255, 0, 0), dst.At(3, 0));
}

TEST(GdiBlit, BitBltWithinOneBitmapMovesOverlappingAreasIntact)
{
  Canvas32 c(8, 1);
  for (int i = 0; i < 8; ++i)
    c.bits[i] = static_cast<std::uint32_t>(i);
  // Source and destination overlap by four pixels. Copying in place from left to right would read
  // pixels already overwritten and give 0 1 0 1 0 1 0 1 instead of the shifted row.
  BitBlt(c.dc, 2, 0, 6, 1, c.dc, 0, 0, SRCCOPY);
  const std::uint32_t expected[] = {0, 1, 0, 1, 2, 3, 4, 5};
  EXPECT_EQ(0, std::memcmp(expected, c.bits, sizeof(expected)));
}

TEST(GdiBlit, TransparentBltLeavesKeyColouredPixelsOut)
{
  const COLORREF key = RGB(128, 128, 0);
  Canvas32 src(3, 1, key);
  src.bits[1] = 0x00FF00;
  Canvas32 dst(3, 1, RGB(9, 9, 9));
  ASSERT_TRUE(TransparentBlt(dst.dc, 0, 0, 3, 1, src.dc, 0, 0, 3, 1, key));
  EXPECT_EQ(RGB(9, 9, 9), dst.At(0, 0));
  EXPECT_EQ(RGB(0, 255, 0), dst.At(1, 0));
  EXPECT_EQ(RGB(9, 9, 9), dst.At(2, 0));
}

TEST(GdiBlit, AlphaBlendMixesByConstantAndPremultipliedAlpha)
{
  Canvas32 src(2, 1, RGB(0, 0, 0));
  Canvas32 dst(2, 1, RGB(255, 255, 255));
  // The constant alpha applies to the whole source: black at 128 of 255 over white leaves 255 *
  // 127 / 255 = 127.
  BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
  ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 2, 1, half));
  EXPECT_NEAR(127, GetRValue(dst.At(0, 0)), 1);

  // Per-pixel alpha: a transparent and an opaque premultiplied pixel.
  dst.Fill(RGB(255, 255, 255));
  src.bits[0] = 0x00FF0000; // alpha 0: leaves the destination
  src.bits[1] = 0xFF00FF00; // alpha 255: replaces it
  // A constant alpha of 255 has no effect of its own, so only the alpha in each source pixel
  // decides the mix.
  BLENDFUNCTION perPixel{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 2, 1, perPixel));
  // The OR sets red to 255 on the result, so only green and blue are really compared here.
  EXPECT_EQ(RGB(255, 255, 255), dst.At(0, 0) | RGB(255, 0, 0)) << "premultiplied red over white";
  EXPECT_EQ(RGB(0, 255, 0), dst.At(1, 0));
  // Columns 1 and 2 are requested from a source that is 2 wide, and the call must fail rather than
  // blend part of it.
  EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, 2, 1, src.dc, 1, 0, 2, 1, half)) << "source beyond its bitmap";
}

TEST(GdiBlit, GradientFillStartsAtTheFirstColourAndRunsToTheSecond)
{
  for (ULONG mode : {static_cast<ULONG>(GRADIENT_FILL_RECT_H), static_cast<ULONG>(GRADIENT_FILL_RECT_V)}) {
    Canvas32 c(64, 64);
    // Vertex colours are 16 bits per channel, so 0xFF00 stands for 255. The second vertex at 64
    // lies just past the last pixel, so pixel 63 is only nearly blue: 255 * 63 / 64 is about 251,
    // with red at about 4.
    TRIVERTEX v[2] = {{0, 0, 0xFF00, 0x0000, 0x0000, 0}, {64, 64, 0x0000, 0x0000, 0xFF00, 0}};
    GRADIENT_RECT r{0, 1};
    ASSERT_TRUE(GradientFill(c.dc, v, 2, &r, 1, mode));
    EXPECT_EQ(RGB(255, 0, 0), c.At(0, 0));
    COLORREF last = mode == GRADIENT_FILL_RECT_H ? c.At(63, 10) : c.At(10, 63);
    EXPECT_LE(GetRValue(last), 5);
    EXPECT_GE(GetBValue(last), 250);
    // Halfway along, blue is about 128. The sample sits on the far edge of the other axis to show
    // that the gradient is constant across it.
    COLORREF mid = mode == GRADIENT_FILL_RECT_H ? c.At(32, 63) : c.At(63, 32);
    EXPECT_NEAR(128, GetBValue(mid), 3);
  }
  Canvas32 t(20, 20);
  TRIVERTEX tri[3] = {{0, 0, 0xFF00, 0, 0, 0}, {20, 0, 0xFF00, 0, 0, 0}, {0, 20, 0xFF00, 0, 0, 0}};
  GRADIENT_TRIANGLE g{0, 1, 2};
  ASSERT_TRUE(GradientFill(t.dc, tri, 3, &g, 1, GRADIENT_FILL_TRIANGLE));
  EXPECT_EQ(RGB(255, 0, 0), t.At(2, 2));
  // The long side runs where x + y = 20, so (18, 18) is outside the triangle.
  EXPECT_EQ(kWhite, t.At(18, 18));
  // Index 7 does not exist among the three vertices, so the call must refuse it.
  GRADIENT_TRIANGLE bad{0, 1, 7};
  EXPECT_FALSE(GradientFill(t.dc, tri, 3, &bad, 1, GRADIENT_FILL_TRIANGLE));
}

TEST(GdiBlit, MonochromeConversionsUseBackgroundAndTextColours)
{
  Canvas32 colour(2, 1);
  colour.bits[0] = 0x00FF00;
  colour.bits[1] = 0x123456;
  HDC monoDc = CreateCompatibleDC(nullptr);
  // A null bits pointer leaves the pixels undefined, which is harmless because the blit below
  // writes both before they are read.
  HBITMAP mono = CreateBitmap(2, 1, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(monoDc, mono);
  // Colour to monochrome: the source's background colour becomes white, all else black.
  SetBkColor(colour.dc, RGB(0, 255, 0));
  BitBlt(monoDc, 0, 0, 2, 1, colour.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(kWhite, GetPixel(monoDc, 0, 0));
  EXPECT_EQ(kBlack, GetPixel(monoDc, 1, 0));
  // Monochrome to colour: white takes the destination's background, black its text colour.
  Canvas32 out(2, 1);
  // Neither colour is black or white, so a conversion that ignored them could not pass.
  SetBkColor(out.dc, RGB(1, 2, 3));
  SetTextColor(out.dc, RGB(4, 5, 6));
  BitBlt(out.dc, 0, 0, 2, 1, monoDc, 0, 0, SRCCOPY);
  EXPECT_EQ(RGB(1, 2, 3), out.At(0, 0));
  EXPECT_EQ(RGB(4, 5, 6), out.At(1, 0));
  // The bitmap has to leave the device context before it can be deleted.
  SelectObject(monoDc, old);
  DeleteObject(mono);
  DeleteDC(monoDc);
}

TEST(GdiDraw, RegionCutFromABitmapListsItsOpaqueRuns)
{
  // Opaque pixels: a 3-wide bar on rows 1-2 and a single pixel on row 3.
  const COLORREF key = RGB(255, 0, 255);
  Canvas32 c(6, 5, key);
  for (int y = 1; y <= 2; ++y)
    for (int x = 1; x <= 3; ++x)
      c.bits[y * 6 + x] = 0x000000;
  c.bits[3 * 6 + 5] = 0x00FF00;
  // CombineRgn needs an existing region as its destination, so the union starts from an empty one.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width;) {
      // The loop header has no increment: each turn either skips one key pixel or consumes a run
      // of at least one opaque pixel, so x moves forward every time.
      if (c.At(x, y) == key) {
        ++x;
        continue;
      }
      int start = x;
      while (x < c.width && c.At(x, y) != key)
        ++x;
      // The run ends at x exclusive, like all region rectangles. CombineRgn keeps no link to it,
      // so it can be deleted at once.
      HRGN run = CreateRectRgn(start, y, x, y + 1);
      CombineRgn(region, region, run, RGN_OR);
      DeleteObject(run);
    }
  // With no buffer the call returns the number of bytes needed; the second call fills a buffer of
  // that size.
  DWORD size = GetRegionData(region, 0, nullptr);
  std::vector<char> buffer(size);
  auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
  GetRegionData(region, size, data);
  // The equal spans on rows 1 and 2 merge into one rectangle, which leaves two in total, ordered
  // from top to bottom. The test stops here on any other count, because the loop below reads two
  // entries.
  ASSERT_EQ(2u, data->rdh.nCount);
  const RECT* rects = reinterpret_cast<const RECT*>(data->Buffer);
  const RECT expected[] = {{1, 1, 4, 3}, {5, 3, 6, 4}};
  for (int i = 0; i < 2; ++i)
    EXPECT_TRUE(EqualRect(&expected[i], &rects[i])) << i;
  DeleteObject(region);
}

TEST(GdiDraw, ClippingLimitsDrawingAndSaveDcRestoresIt)
{
  Canvas32 c(10, 10);
  int saved = SaveDC(c.dc);
  EXPECT_EQ(SIMPLEREGION, IntersectClipRect(c.dc, 2, 2, 5, 5));
  // The hole splits the region into several rectangles but leaves its bounding box at 2 to 5.
  EXPECT_EQ(COMPLEXREGION, ExcludeClipRect(c.dc, 3, 3, 4, 4));
  RECT box;
  EXPECT_EQ(COMPLEXREGION, GetClipBox(c.dc, &box));
  EXPECT_EQ(2, box.left);
  EXPECT_EQ(5, box.right);
  RECT all{0, 0, 10, 10};
  FillRect(c.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(kBlack, c.At(2, 2));
  EXPECT_EQ(kWhite, c.At(3, 3));
  EXPECT_EQ(kWhite, c.At(5, 5));
  EXPECT_EQ(kWhite, c.At(1, 2));
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  // A result of 1 means a clip region is set and was copied into the handle, which must already be
  // a valid region; 0 means there is none.
  EXPECT_EQ(1, GetClipRgn(c.dc, copy));
  DeleteObject(copy);
  EXPECT_EQ(COMPLEXREGION, OffsetClipRgn(c.dc, 4, 0));
  GetClipBox(c.dc, &box);
  EXPECT_EQ(6, box.left);
  EXPECT_EQ(9, box.right);
  // The state was saved before any clipping, so restoring it removes the clip region and the next
  // fill reaches the corner.
  RestoreDC(c.dc, saved);
  HRGN none = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(0, GetClipRgn(c.dc, none));
  DeleteObject(none);
  FillRect(c.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(kBlack, c.At(9, 9));
}

TEST(GdiDraw, SaveAndRestoreBringBackSelectedObjectsAndAttributes)
{
  Canvas32 c(4, 4);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  SetTextColor(c.dc, RGB(1, 1, 1));
  int level = SaveDC(c.dc);
  HGDIOBJ old = SelectObject(c.dc, pen);
  SetTextColor(c.dc, RGB(2, 2, 2));
  SetROP2(c.dc, R2_XORPEN);
  // -1 names the most recent save. Restoring removes it from the stack, which is why restoring to
  // level again must fail below.
  EXPECT_TRUE(RestoreDC(c.dc, -1));
  EXPECT_EQ(old, GetCurrentObject(c.dc, OBJ_PEN));
  EXPECT_EQ(RGB(1, 1, 1), GetTextColor(c.dc));
  EXPECT_EQ(R2_COPYPEN, GetROP2(c.dc));
  EXPECT_FALSE(RestoreDC(c.dc, level));
  // The restore has put the old pen back, so this one is no longer selected.
  DeleteObject(pen);
}

TEST(GdiDraw, FocusRectAndPatInvertUndoThemselves)
{
  Canvas32 c(12, 12, RGB(10, 200, 30));
  std::vector<std::uint32_t> before(c.bits, c.bits + 144);
  RECT r{1, 2, 11, 9};
  DrawFocusRect(c.dc, &r);
  EXPECT_NE(before, std::vector<std::uint32_t>(c.bits, c.bits + 144));
  DrawFocusRect(c.dc, &r);
  EXPECT_EQ(before, std::vector<std::uint32_t>(c.bits, c.bits + 144));
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 255));
  SelectObject(c.dc, hatch);
  // XOR with the same pattern twice cancels whatever the pattern holds, as long as brush, origin
  // and colours do not change between the calls.
  PatBlt(c.dc, 0, 0, 12, 12, PATINVERT);
  PatBlt(c.dc, 0, 0, 12, 12, PATINVERT);
  EXPECT_EQ(before, std::vector<std::uint32_t>(c.bits, c.bits + 144));
  SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(hatch);
}

TEST(GdiDraw, ShapesStayInsideTheirBoundingBox)
{
  // PtInRect leaves out the right and bottom edges, as the shapes do, so the shape's own rectangle
  // can be passed unchanged.
  auto inside = [](const Canvas32& c, RECT box) {
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        if (c.At(x, y) != kWhite && !PtInRect(&box, POINT{x, y}))
          return false;
    return true;
  };
  Canvas32 c(30, 30);
  SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
  Ellipse(c.dc, 5, 6, 25, 20);
  EXPECT_TRUE(inside(c, RECT{5, 6, 25, 20})) << c.Picture(kBlack);
  // The middle row touches both sides of the box, columns 5 and 24, while the box's corner stays
  // white.
  EXPECT_EQ(kBlack, c.At(15, 13));
  EXPECT_EQ(kBlack, c.At(5, 13));
  EXPECT_EQ(kBlack, c.At(24, 13));
  EXPECT_EQ(kWhite, c.At(5, 6));
  // Without a pen the filled ellipse is one pixel smaller on the right and at the bottom.
  c.Fill(kWhite);
  SelectObject(c.dc, GetStockObject(NULL_PEN));
  Ellipse(c.dc, 5, 6, 25, 20);
  EXPECT_TRUE(inside(c, RECT{5, 6, 24, 19})) << c.Picture(kBlack);
  EXPECT_EQ(kBlack, c.At(23, 12));
  SelectObject(c.dc, GetStockObject(BLACK_PEN));
  c.Fill(kWhite);
  RoundRect(c.dc, 2, 2, 28, 20, 8, 8);
  EXPECT_TRUE(inside(c, RECT{2, 2, 28, 20})) << c.Picture(kBlack);
  EXPECT_EQ(kWhite, c.At(2, 2));
  EXPECT_EQ(kBlack, c.At(15, 2));
  c.Fill(kWhite);
  Pie(c.dc, 0, 0, 30, 30, 30, 15, 15, 0); // the upper-right quarter, counter-clockwise
  EXPECT_EQ(kBlack, c.At(20, 10));
  EXPECT_EQ(kWhite, c.At(10, 20));
  EXPECT_EQ(kWhite, c.At(10, 10));
}

TEST(GdiDraw, PolygonFillModeAndOutline)
{
  // The five points join up as a star whose edges circle the centre twice. The default ALTERNATE
  // mode counts an even number of crossings there and leaves it empty, while WINDING fills it.
  const POINT star[] = {{15, 0}, {24, 29}, {0, 10}, {29, 10}, {5, 29}};
  Canvas32 c(30, 30);
  SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
  SelectObject(c.dc, GetStockObject(NULL_PEN));
  Polygon(c.dc, star, 5);
  EXPECT_EQ(kWhite, c.At(15, 15)) << "ALTERNATE leaves the centre empty";
  SetPolyFillMode(c.dc, WINDING);
  Polygon(c.dc, star, 5);
  EXPECT_EQ(kBlack, c.At(15, 15));
}

TEST(GdiDraw, PenStylesAndWidths)
{
  Canvas32 c(60, 20);
  HPEN dash = CreatePen(PS_DASH, 1, kBlack);
  SelectObject(c.dc, dash);
  SetBkMode(c.dc, TRANSPARENT);
  MoveToEx(c.dc, 0, 2, nullptr);
  LineTo(c.dc, 60, 2);
  int on = 0;
  for (int x = 0; x < 60; ++x)
    on += c.At(x, 2) == kBlack;
  // The dashes must cover more than half of the 60 pixels but not all of them.
  EXPECT_GT(on, 30);
  EXPECT_LT(on, 60);
  EXPECT_EQ(kBlack, c.At(0, 2));
  HPEN wide = CreatePen(PS_SOLID, 5, kBlack);
  SelectObject(c.dc, wide);
  MoveToEx(c.dc, 10, 12, nullptr);
  LineTo(c.dc, 50, 12);
  int thickness = 0;
  // Counting starts at row 5 so that the dashed line on row 2 does not add to the thickness.
  for (int y = 5; y < 20; ++y)
    thickness += c.At(30, y) == kBlack;
  EXPECT_EQ(5, thickness);
  SelectObject(c.dc, GetStockObject(BLACK_PEN));
  DeleteObject(dash);
  DeleteObject(wide);
}

TEST(GdiDraw, FillRectAcceptsSystemColourIndexBrushes)
{
  Canvas32 c(4, 4);
  RECT r{0, 0, 2, 2};
  // FillRect accepts a system colour index plus one in place of a brush handle; the one keeps
  // index 0 from looking like a null handle. No brush is created, so there is none to delete.
  FillRect(c.dc, &r, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), c.At(1, 1));
  EXPECT_EQ(kWhite, c.At(2, 2));
}

TEST(GdiDraw, FloodFillStopsAtTheBorderColour)
{
  Canvas32 c(10, 10);
  SelectObject(c.dc, GetStockObject(NULL_BRUSH));
  Rectangle(c.dc, 2, 2, 8, 8);
  SelectObject(c.dc, GetStockObject(GRAY_BRUSH));
  // With FLOODFILLBORDER the colour is the limit of the fill, not the colour to be replaced, so
  // the fill spreads from (4, 4) until it meets the black outline.
  ASSERT_TRUE(ExtFloodFill(c.dc, 4, 4, kBlack, FLOODFILLBORDER));
  EXPECT_EQ(RGB(128, 128, 128), c.At(4, 4));
  EXPECT_EQ(kBlack, c.At(2, 4));
  EXPECT_EQ(kWhite, c.At(1, 1));
}

TEST(GdiDraw, ExtremeCoordinatesAreClippedSafely)
{
  Canvas32 c(8, 8);
  // The distance from lo to hi does not fit in a 32-bit int, so widths and slopes computed in int
  // would overflow in the calls below.
  const int lo = INT32_MIN, hi = INT32_MAX;
  SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
  EXPECT_TRUE(Rectangle(c.dc, lo, lo, hi, hi));
  EXPECT_EQ(kBlack, c.At(7, 7));
  c.Fill(kWhite);
  MoveToEx(c.dc, lo, 3, nullptr);
  LineTo(c.dc, hi, 3);
  EXPECT_EQ(kBlack, c.At(4, 3));
  c.Fill(kWhite);
  MoveToEx(c.dc, -100000000, -100000000, nullptr); // a long diagonal keeps its pixels
  LineTo(c.dc, 100000000, 100000000);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(kBlack, c.At(i, i)) << c.Picture(kBlack);
  EXPECT_EQ(kWhite, c.At(1, 0));
  // From here on the pixels are not checked; the calls only have to return.
  Ellipse(c.dc, lo, lo, hi, hi);
  const POINT far[] = {{lo, lo}, {hi, 0}, {0, hi}};
  Polygon(c.dc, far, 3);
  Canvas32 src(2, 2);
  StretchBlt(c.dc, lo, lo, hi, hi, src.dc, 0, 0, 2, 2, SRCCOPY);
  BitBlt(c.dc, hi - 1, hi - 1, hi, hi, src.dc, lo, lo, SRCCOPY);
  RECT r{lo, lo, hi, hi};
  DrawText(c.dc, L"text", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  TextOut(c.dc, hi - 5, lo + 5, L"edge", 4);
  SUCCEED();
}

namespace {

// Distance from pixel centre (x, y) to a polyline whose points sit on pixel centres.
double DistanceToPolyline(const std::vector<POINT>& points, int x, int y)
{
  // A polyline of a single point has no segments and returns this huge start value.
  double best = 1e300;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const double ax = points[i - 1].x, ay = points[i - 1].y, dx = points[i].x - ax, dy = points[i].y - ay;
    const double lengthSq = dx * dx + dy * dy;
    // Clamping the projection to the segment makes the distance beyond an end run to the end
    // point, which gives round caps and joins. For (0, 0) to (10, 0) and pixel (13, 4), t is cut
    // from 1.3 to 1 and the distance is 5. A segment of zero length uses t = 0 and avoids a
    // division by zero.
    const double t = lengthSq > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / lengthSq, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
  }
  return best;
}

} // namespace

TEST(GdiDraw, WideCosmeticLinesCoverThePixelsWithinHalfTheWidth)
{
  // A cosmetic pen wider than a pixel draws round ends and joins: exactly the pixels whose centres
  // lie within half the width of the line (centres closer to the outline than rounding can tell
  // are not checked), once each under XOR, never outside the clip. Against a geometric pen of the
  // same width with round ends and joins drawn through the path stroker (an outline polygon in
  // 1/256 pixel steps that also fills the inside of sharp turns), nearly all pixels agree.
  std::mt19937 random(5);
  // Coordinates run past the 64 x 64 canvas on all sides, so some lines enter or leave it. At
  // least two points give at least one segment.
  std::uniform_int_distribution<int> coordinate(-8, 71), count(2, 8);
  HRGN twoRects = CreateRectRgn(0, 0, 30, 64);
  HRGN right = CreateRectRgn(34, 10, 64, 50);
  CombineRgn(twoRects, twoRects, right, RGN_OR);
  // Blue XORed with the white canvas is yellow. A pixel painted twice would turn white again and
  // count as not covered, which is how double painting shows up.
  const COLORREF blue = RGB(0, 0, 255), yellow = RGB(255, 255, 0);
  int drawn = 0, wrong = 0, unlikeStroker = 0;
  for (int width = 2; width <= 9; ++width) {
    LOGBRUSH brush{BS_SOLID, blue, 0};
    HPEN cosmetic = CreatePen(PS_SOLID, width, blue);
    HPEN stroked =
        ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND, width, &brush, 0, nullptr);
    for (int line = 0; line < 40; ++line) {
      std::vector<POINT> points(static_cast<std::size_t>(count(random)));
      for (POINT& p : points)
        p = POINT{coordinate(random), coordinate(random)};
      for (int rop : {R2_COPYPEN, R2_XORPEN})
        for (bool clipped : {false, true}) {
          Canvas32 a(64, 64), b(64, 64);
          for (Canvas32* c : {&a, &b}) {
            SetROP2(c->dc, rop);
            // A null region removes the clip, so both cases go through the same call.
            SelectClipRgn(c->dc, clipped ? twoRects : nullptr);
            SelectObject(c->dc, c == &a ? cosmetic : stroked);
            Polyline(c->dc, points.data(), static_cast<int>(points.size()));
            SelectObject(c->dc, GetStockObject(BLACK_PEN));
          }
          const COLORREF ink = rop == R2_COPYPEN ? blue : yellow;
          for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
              // Negative inside the outline and positive outside it: at width 3 a pixel 1 away
              // from the line gives -0.5 and one 2 away gives 0.5.
              const double distance = DistanceToPolyline(points, x, y) - width / 2.0;
              const bool visible = !clipped || PtInRegion(twoRects, x, y);
              const bool covered = a.At(x, y) != kWhite;
              drawn += covered;
              unlikeStroker += a.At(x, y) != b.At(x, y);
              // A painted pixel is wrong if its colour is off, it lies outside the outline or it
              // is clipped away; an unpainted one is wrong if it is visible and clearly inside.
              // Only the first five are reported, but all are counted.
              if ((covered && (a.At(x, y) != ink || distance > 1.0 / 256 || !visible)) ||
                  (!covered && visible && distance < -1.0 / 256))
                if (++wrong <= 5)
                  ADD_FAILURE() << "width " << width << " rop " << rop << " pixel " << x << "," << y << " at "
                                << distance << " beyond the outline";
            }
        }
    }
    DeleteObject(cosmetic);
    DeleteObject(stroked);
  }
  DeleteObject(twoRects);
  DeleteObject(right);
  // This keeps the checks below from passing on empty canvases.
  EXPECT_GT(drawn, 20000);
  EXPECT_EQ(wrong, 0);
  // The two pens may differ in fewer than one pixel for every hundred drawn.
  EXPECT_LT(unlikeStroker, drawn / 100);
}

TEST(GdiDraw, WideLinesFromFarBeyondTheCanvasDrawTheirVisiblePart)
{
  Canvas32 c(64, 40);
  HPEN wide = CreatePen(PS_SOLID, 3, kBlack);
  SelectObject(c.dc, wide);
  // Both end points fit in an int, but the length of 4000000000 does not.
  MoveToEx(c.dc, -2000000000, 20, nullptr);
  LineTo(c.dc, 2000000000, 20);
  const POINT steep[2] = {{-1000000000, -2000000000}, {1000000064, 2000000040}};
  Polyline(c.dc, steep, 2);
  for (int x : {0, 31, 63})
    EXPECT_EQ(c.At(x, 18), kWhite) << x;
  for (int x : {0, 31, 63})
    for (int y : {19, 20, 21})
      EXPECT_EQ(c.At(x, y), kBlack) << x << "," << y;
  // Rows 19 to 21 are already black from the horizontal line, so only ink elsewhere shows that the
  // steep line was drawn.
  int steepPixels = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 64; ++x)
      steepPixels += y != 19 && y != 20 && y != 21 && c.At(x, y) == kBlack;
  EXPECT_GT(steepPixels, 0);
  SelectObject(c.dc, GetStockObject(BLACK_PEN));
  DeleteObject(wide);
}
