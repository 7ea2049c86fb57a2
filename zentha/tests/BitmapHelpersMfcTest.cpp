// The framework-object forms of the bitmap helpers hand their handles on and take over the
// region they make.
#include "zentha/BitmapHelpersMfc.h"

#include "zentha/tests/DrawingTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using zentha_test::MemoryCanvas;

namespace {

// Pixels of exactly this colour stay out of the region.
constexpr COLORREF kKey = RGB(128, 128, 0);

TEST(BitmapHelpersMfc, RegionIsAttachedToAnEmptyObjectAndReplacedInAFullOne)
{
  MemoryCanvas canvas(4, 3, kKey);
  canvas.Set(1, 1, RGB(255, 0, 0));
  canvas.Set(2, 1, RGB(255, 0, 0));
  // A wrapper that does not own the handle; the canvas keeps the bitmap.
  CBitmap* bitmap = CBitmap::FromHandle(canvas.bitmap());
  CRgn region;
  ASSERT_TRUE(qelv_util::mfc::RegionFromBitmap(region, *bitmap, kKey));
  ASSERT_NE(region.GetSafeHandle(), nullptr);
  CRect box;
  region.GetRgnBox(&box);
  // Right and bottom are exclusive: pixels (1,1) and (2,1) give 1, 1, 3, 2.
  EXPECT_EQ(box, CRect(1, 1, 3, 2));

  const HGDIOBJ same = region.GetSafeHandle();
  canvas.Set(0, 0, RGB(0, 0, 255));
  ASSERT_TRUE(qelv_util::mfc::RegionFromBitmap(region, *bitmap, kKey));
  // The object keeps its handle; only the region's contents are replaced.
  EXPECT_EQ(region.GetSafeHandle(), same);
  region.GetRgnBox(&box);
  EXPECT_EQ(box, CRect(0, 0, 3, 2));
}

TEST(BitmapHelpersMfc, PixelsAndRotationReachTheBitmapBehindTheObject)
{
  MemoryCanvas picture(4, 4, RGB(0, 0, 255));
  picture.Set(0, 0, RGB(255, 0, 0));
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateBitmap(4, 4, 1, 32, nullptr));
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap* old = dc.SelectObject(&bitmap);
  ::BitBlt(dc.GetSafeHdc(), 0, 0, 4, 4, picture.dc(), 0, 0, SRCCOPY);
  // The bitmap leaves the DC first, because GDI requires it to be unselected while its bits are
  // read.
  dc.SelectObject(old);

  BITMAPINFOHEADER header{};
  // The caller owns the returned array, hence the array form of unique_ptr.
  std::unique_ptr<BYTE[]> bits(qelv_util::mfc::GetDIBits(bitmap, header));
  ASSERT_TRUE(bits);
  EXPECT_EQ(header.biWidth, 4);
  EXPECT_EQ(header.biHeight, -4);

  CDC screen;
  ASSERT_TRUE(screen.CreateCompatibleDC(nullptr));
  ASSERT_TRUE(qelv_util::mfc::RotateBitmap(&screen, &bitmap, 180));
  // A refused call must not turn the picture again, or the pixel checks below would fail.
  EXPECT_FALSE(qelv_util::mfc::RotateBitmap(nullptr, &bitmap, 90));
  old = dc.SelectObject(&bitmap);
  // A half turn takes (0,0) to (3,3).
  EXPECT_EQ(dc.GetPixel(3, 3), RGB(255, 0, 0));
  EXPECT_EQ(dc.GetPixel(0, 0), RGB(0, 0, 255));
  dc.SelectObject(old);
}

} // namespace
