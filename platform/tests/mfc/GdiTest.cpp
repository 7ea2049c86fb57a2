/*
 * Checks the GDI wrapper classes by drawing into memory bitmaps and reading single pixels back,
 * and by following handles through their wrappers. Two kinds of wrapper matter throughout: an
 * object that owns its handle and deletes it, and a temporary one from FromHandle or SelectObject
 * that DeleteTempMap releases without touching the handle. Tests that call DeleteTempMap must not
 * use a temporary wrapper after it. Objects selected into a DC are swapped out again before they
 * are deleted.
 */
#include "platform/mfc/Afx.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

// A 20 x 20 32-bit memory DC, white.
class MemoryCanvas : public ::testing::Test {
protected:
  void SetUp() override
  {
    CClientDC screen(nullptr);
    ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 20, 20));
    // The previous bitmap comes back as a temporary object, which idle processing in a test
    // may delete: keep its handle instead.
    old = static_cast<HBITMAP>(dc.SelectObject(&bitmap)->GetSafeHandle());
    dc.FillSolidRect(0, 0, 20, 20, RGB(255, 255, 255));
  }
  // Members are destroyed in reverse order, the bitmap before the DC, and a bitmap still selected
  // into a DC cannot be deleted. The raw call needs only the saved handle.
  void TearDown() override { ::SelectObject(dc.GetSafeHdc(), old); }

  CDC dc;
  CBitmap bitmap;
  HBITMAP old = nullptr;
};

TEST_F(MemoryCanvas, FillSolidRectAndDraw3dRectPaintExactPixels)
{
  // Right and bottom are exclusive: this covers x 2 to 5 and y 2 to 4, so (5, 4) is the last
  // painted pixel and (6, 4) stays white.
  dc.FillSolidRect(CRect(2, 2, 6, 5), RGB(10, 20, 30));
  EXPECT_EQ(dc.GetPixel(2, 2), RGB(10, 20, 30));
  EXPECT_EQ(dc.GetPixel(5, 4), RGB(10, 20, 30));
  EXPECT_EQ(dc.GetPixel(6, 4), RGB(255, 255, 255)) << "right edge excluded";
  EXPECT_EQ(dc.GetBkColor(), RGB(10, 20, 30)) << "the fill colour stays the background colour";

  const COLORREF light = RGB(250, 250, 0), dark = RGB(0, 0, 90);
  // The rectangle covers x 8 to 17 and y 8 to 15. The dark edges own the shared corners (17, 8)
  // and (8, 15), so the light ones end at (16, 8) and (8, 14).
  dc.Draw3dRect(CRect(8, 8, 18, 16), light, dark);
  const struct {
    int x, y;
    COLORREF expected;
  } pixels[] = {
      {8, 8, light},
      {16, 8, light},
      {8, 14, light}, // top and left edges
      {17, 8, dark},
      {17, 15, dark},
      {8, 15, dark},                // right and bottom edges
      {12, 12, RGB(255, 255, 255)}, // inside untouched
      {18, 12, RGB(255, 255, 255)}, // outside untouched
  };
  for (const auto& p : pixels) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    EXPECT_EQ(dc.GetPixel(p.x, p.y), p.expected);
  }
}

TEST_F(MemoryCanvas, SelectedObjectsComeBackAsWrappers)
{
  CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
  CBrush brush(RGB(0, 255, 0));
  // The DC's first pen has no owning object here, so it arrives in a temporary wrapper, which
  // stays usable until DeleteTempMap below.
  CPen* oldPen = dc.SelectObject(&pen);
  ASSERT_NE(oldPen, nullptr);
  EXPECT_EQ(dc.SelectObject(oldPen), &pen) << "an owned handle comes back as its owner";
  CBrush* oldBrush = dc.SelectObject(&brush);
  dc.SelectObject(&pen);
  dc.Rectangle(1, 1, 10, 10);
  EXPECT_EQ(dc.GetPixel(1, 1), RGB(255, 0, 0));
  EXPECT_EQ(dc.GetPixel(5, 5), RGB(0, 255, 0));
  // Both originals go back in before the brush is deleted further down.
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
  // Read now, because oldPen itself is gone after the next call.
  HGDIOBJ stock = oldPen->m_hObject;
  CGdiObject::DeleteTempMap();
  EXPECT_NE(::GetObjectType(stock), 0u) << "releasing wrappers leaves their handles";

  LOGBRUSH lb{};
  EXPECT_EQ(brush.GetLogBrush(&lb), static_cast<int>(sizeof(LOGBRUSH)));
  EXPECT_EQ(lb.lbColor, RGB(0, 255, 0));
  // DeleteObject clears the member, so the value is kept to ask GDI about it afterwards.
  HGDIOBJ handle = brush.m_hObject;
  EXPECT_TRUE(brush.DeleteObject());
  EXPECT_EQ(brush.m_hObject, nullptr);
  EXPECT_EQ(::GetObjectType(handle), 0u) << "the owner deletes its handle";
}

// One handle can have several temporary wrappers, one for each class asked for. Asking again with
// the same class returns the same object.
TEST(CGdiObject, WrappersOfAHandleAreObjectsOfTheAskedClass)
{
  HBRUSH h = ::CreateSolidBrush(RGB(1, 2, 3));
  CGdiObject* plain = CGdiObject::FromHandle(h);
  CBrush* brush = CBrush::FromHandle(h);
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(typeid(*brush), typeid(CBrush)) << "not the plain wrapper taken for a brush";
  EXPECT_NE(static_cast<CGdiObject*>(brush), plain);
  EXPECT_EQ(CBrush::FromHandle(h), brush);
  EXPECT_EQ(CGdiObject::FromHandle(h), plain);
  LOGBRUSH lb{};
  EXPECT_EQ(brush->GetLogBrush(&lb), static_cast<int>(sizeof(LOGBRUSH)));
  EXPECT_EQ(lb.lbColor, RGB(1, 2, 3));
  CGdiObject::DeleteTempMap();
  // The test made this handle itself and so has to delete it.
  EXPECT_TRUE(::DeleteObject(h)) << "releasing wrappers leaves their handle";
}

TEST(CFont, PointSizeBecomesCharacterHeight)
{
  CFont font;
  ASSERT_TRUE(font.CreatePointFont(120, L"Arial"));
  LOGFONT lf{};
  font.GetLogFont(&lf);
  CClientDC screen(nullptr);
  const int dpi = screen.GetDeviceCaps(LOGPIXELSY);
  // The size is given in tenths of a point, 720 to the inch: at 96 dpi, 96 * 120 / 720 = 16, so
  // lfHeight is -16. The minus sign means character height, not cell height.
  EXPECT_EQ(lf.lfHeight, -(dpi * 120 / 720)) << "12 points";
  EXPECT_STREQ(lf.lfFaceName, L"Arial");
}

} // namespace

namespace {

TEST(ImageList, HoldsAndDrawsItsBitmaps)
{
  CImageList list;
  ASSERT_TRUE(list.Create(4, 4, ILC_COLOR32, 0, 2));
  CClientDC screen(nullptr);
  CDC source;
  ASSERT_TRUE(source.CreateCompatibleDC(&screen));
  CBitmap image;
  ASSERT_TRUE(image.CreateBitmap(8, 4, 1, 32, nullptr)); // two 4 x 4 images side by side
  CBitmap* previous = source.SelectObject(&image);
  source.FillSolidRect(0, 0, 4, 4, RGB(200, 0, 0));
  source.FillSolidRect(4, 0, 4, 4, RGB(0, 0, 200));
  // The bitmap has to leave the DC before the image list can read it.
  source.SelectObject(previous);
  // The width of 8 is cut into two images of 4. Add returns the index of the first, hence 0, while
  // the count rises to 2.
  EXPECT_EQ(list.Add(&image, static_cast<CBitmap*>(nullptr)), 0);
  EXPECT_EQ(list.GetImageCount(), 2);

  CDC target;
  ASSERT_TRUE(target.CreateCompatibleDC(&screen));
  CBitmap canvas;
  ASSERT_TRUE(canvas.CreateBitmap(10, 10, 1, 32, nullptr));
  CBitmap* old = target.SelectObject(&canvas);
  target.FillSolidRect(0, 0, 10, 10, RGB(255, 255, 255));
  // Image 1, the blue one, covers x and y 3 to 6, so (4, 4) is blue and (2, 2) keeps the white
  // ground.
  EXPECT_TRUE(list.Draw(&target, 1, CPoint(3, 3), ILD_NORMAL));
  EXPECT_EQ(target.GetPixel(4, 4), RGB(0, 0, 200));
  EXPECT_EQ(target.GetPixel(2, 2), RGB(255, 255, 255));
  target.SelectObject(old);

  EXPECT_TRUE(list.Remove(0));
  EXPECT_EQ(list.GetImageCount(), 1);
  EXPECT_TRUE(list.DeleteImageList());
  // The first call gave up the handle, so there is nothing left to delete.
  EXPECT_FALSE(list.DeleteImageList());
}

} // namespace
