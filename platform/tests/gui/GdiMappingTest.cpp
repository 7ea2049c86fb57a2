/*
 * Checks how logical coordinates become pixels on a DC, and what a DC reports about itself. The
 * mapping tests set a mode, extents and origins on the DC of a small Canvas32, convert points both
 * ways or draw, and compare the results with worked-out pixels. Another test puts a DC on a cairo
 * surface with an origin and a clip, and reads the surface memory directly. Expected values assume
 * 96 pixels per inch.
 */
#include "GdiTestSupport.h"

#include "platform/gui/DcInternal.h"

#include <gtest/gtest.h>

using gditest::Canvas32;

TEST(GdiMapping, FixedModesConvertLogicalUnitsToPixels)
{
  // One inch in the unit of the mode must give 96 pixels: 254 tenths of a millimetre, 100
  // hundredths of an inch or 1440 twips.
  struct Case {
    int mode;
    POINT logical;
    POINT device;
  };
  // 96 pixels per inch; y grows upwards in every mode but MM_TEXT.
  const Case cases[] = {
      {MM_TEXT, {10, 20}, {10, 20}},
      {MM_LOMETRIC, {254, -254}, {96, 96}},
      {MM_HIMETRIC, {2540, -5080}, {96, 192}},
      {MM_LOENGLISH, {100, 50}, {96, -48}},
      {MM_HIENGLISH, {-1000, -1000}, {-96, 96}},
      {MM_TWIPS, {1440, -720}, {96, 48}},
  };
  Canvas32 c(4, 4);
  for (const Case& k : cases) {
    SetMapMode(c.dc, k.mode);
    POINT p = k.logical;
    ASSERT_TRUE(LPtoDP(c.dc, &p, 1));
    EXPECT_EQ(k.device.x, p.x) << "mode " << k.mode;
    EXPECT_EQ(k.device.y, p.y) << "mode " << k.mode;
    // p already holds the device point, so this converts the result of LPtoDP back.
    ASSERT_TRUE(DPtoLP(c.dc, &p, 1));
    // The tolerance covers rounding to whole pixels: one pixel is 1440 / 96 = 15 twips.
    EXPECT_NEAR(k.logical.x, p.x, 15) << "mode " << k.mode;
    EXPECT_NEAR(k.logical.y, p.y, 15) << "mode " << k.mode;
  }
}

TEST(GdiMapping, ScalableModesUseExtentsAndOrigins)
{
  struct Case {
    int mode;
    SIZE windowExt;
    SIZE viewportExt;
    POINT windowOrg;
    POINT viewportOrg;
    POINT logical;
    POINT device;
  };
  // Device = (logical - window origin) * viewport extent / window extent + viewport origin. In the
  // second row x is (60 - 50) * 200 / 100 + 300 = 320 and y is (50 - 40) * -50 / 100 + 200 = 195.
  const Case cases[] = {
      // Anisotropic: each axis on its own; a negative extent flips the axis.
      {MM_ANISOTROPIC, {100, 100}, {200, -50}, {0, 0}, {0, 0}, {10, 10}, {20, -5}},
      {MM_ANISOTROPIC, {100, 100}, {200, -50}, {50, 40}, {300, 200}, {60, 50}, {320, 195}},
      // Isotropic: the larger axis scale shrinks to the smaller one, keeping the signs.
      {MM_ISOTROPIC, {100, 100}, {400, -200}, {0, 0}, {0, 0}, {10, 10}, {20, -20}},
      {MM_ISOTROPIC, {1000, 1000}, {500, 500}, {0, 0}, {10, 10}, {100, 100}, {60, 60}},
  };
  for (const Case& k : cases) {
    Canvas32 c(4, 4);
    // The mode comes first, because the fixed modes ignore extents. The window extent precedes the
    // viewport extent, which isotropic mode adjusts to the window's shape.
    SetMapMode(c.dc, k.mode);
    SetWindowExtEx(c.dc, k.windowExt.cx, k.windowExt.cy, nullptr);
    SetViewportExtEx(c.dc, k.viewportExt.cx, k.viewportExt.cy, nullptr);
    SetWindowOrgEx(c.dc, k.windowOrg.x, k.windowOrg.y, nullptr);
    SetViewportOrgEx(c.dc, k.viewportOrg.x, k.viewportOrg.y, nullptr);
    POINT p = k.logical;
    LPtoDP(c.dc, &p, 1);
    EXPECT_EQ(k.device.x, p.x) << k.mode << " " << k.logical.x;
    EXPECT_EQ(k.device.y, p.y) << k.mode << " " << k.logical.y;
    DPtoLP(c.dc, &p, 1);
    EXPECT_EQ(k.logical.x, p.x);
    EXPECT_EQ(k.logical.y, p.y);
  }
}

TEST(GdiMapping, ExtentsAreIgnoredOutsideScalableModesAndOriginsOffset)
{
  Canvas32 c(20, 20);
  // The DC is still in MM_TEXT: the call succeeds, but the extent stays 1.
  EXPECT_TRUE(SetWindowExtEx(c.dc, 5, 5, nullptr));
  SIZE ext;
  GetWindowExtEx(c.dc, &ext);
  EXPECT_EQ(1, ext.cx);
  POINT previous;
  SetViewportOrgEx(c.dc, 5, 6, nullptr);
  OffsetViewportOrgEx(c.dc, 1, 1, &previous);
  EXPECT_EQ(5, previous.x);
  // Drawing follows the origin: logical (0, 0) lands on pixel (6, 7).
  SetPixel(c.dc, 0, 0, RGB(255, 0, 0));
  EXPECT_EQ(RGB(255, 0, 0), c.At(6, 7));
  EXPECT_EQ(RGB(255, 0, 0), GetPixel(c.dc, 0, 0));
}

TEST(GdiMapping, DrawingInMetricModesScalesShapes)
{
  Canvas32 c(100, 100);
  SetMapMode(c.dc, MM_LOMETRIC);
  SetViewportOrgEx(c.dc, 0, 99, nullptr); // the origin at the bottom-left corner
  RECT r{0, 254, 254, 0};                 // one inch square, y upwards
  // 254 units are 96 pixels, so the square covers columns 0 to 95 and rows 3 to 98; the right and
  // bottom edges are left out.
  FillRect(c.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(RGB(0, 0, 0), c.At(0, 4));
  EXPECT_EQ(RGB(0, 0, 0), c.At(95, 98));
  EXPECT_EQ(RGB(255, 255, 255), c.At(96, 50));
  EXPECT_EQ(RGB(255, 255, 255), c.At(50, 2));
}

TEST(GdiSurfaceDc, DrawsAtItsOriginInsideItsClip)
{
  // A new cairo image surface is zeroed, so untouched pixels read 0 below.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 30);
  HRGN clip = CreateRectRgn(10, 10, 30, 20); // surface pixels
  HDC dc = platform::gui::CreateSurfaceDC(surface, POINT{10, 5}, clip, nullptr);
  // Deleted before any drawing: the DC has to go on clipping without the caller's region.
  DeleteObject(clip);
  ASSERT_NE(nullptr, dc);
  EXPECT_EQ(surface, platform::gui::SurfaceOfDC(dc));
  RECT all{0, 0, 100, 100};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  RECT box;
  GetClipBox(dc, &box);
  // The clip's corner (10, 10) less the origin (10, 5) gives (0, 5).
  EXPECT_EQ(0, box.left); // device coordinates start at the origin
  EXPECT_EQ(5, box.top);
  EXPECT_EQ(20, box.right);
  // Cairo may hold back drawing until a flush, so this must come before the memory is read.
  cairo_surface_flush(surface);
  auto* pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
  // The stride is in bytes; dividing by 4 lets it index 32-bit pixels.
  int stride = cairo_image_surface_get_stride(surface) / 4;
  EXPECT_EQ(0xFF808080u, pixels[10 * stride + 10]);
  EXPECT_EQ(0xFF808080u, pixels[19 * stride + 29]);
  EXPECT_EQ(0u, pixels[9 * stride + 10]);
  EXPECT_EQ(0u, pixels[10 * stride + 30]);
  // Pixel reads are in device coordinates of the DC.
  EXPECT_EQ(RGB(128, 128, 128), GetPixel(dc, 0, 5));
  // The DC draws on the surface, so it goes first; the surface remains the test's to destroy.
  platform::gui::DestroySurfaceDC(dc);
  cairo_surface_destroy(surface);
}

TEST(GdiDeviceCaps, DescribeADisplayAndAPrinter)
{
  HDC screen = CreateDC(L"DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, screen);
  EXPECT_EQ(96, GetDeviceCaps(screen, LOGPIXELSX));
  EXPECT_EQ(32, GetDeviceCaps(screen, BITSPIXEL));
  EXPECT_GT(GetDeviceCaps(screen, HORZRES), 0);
  EXPECT_TRUE(GetDeviceCaps(screen, RASTERCAPS) & RC_STRETCHBLT);
  EXPECT_EQ(DT_RASDISPLAY, GetDeviceCaps(screen, TECHNOLOGY));
  DeleteDC(screen);
  EXPECT_EQ(nullptr, CreateDC(L"WINSPOOL", nullptr, nullptr, nullptr));
}
