// Shaped windows and the icon list box on the headless screen: overlay shapes from bitmaps and
// their offsets, a transparent dialog cut down to its drawing, and icons before list items,
// checked by window regions and the composed screen's pixels.
#include "pemrin/IconListBox.h"
#include "pemrin/OverlayWindow.h"
#include "pemrin/TransparentDialog.h"
#include "pemrin/tests/DialogTestSupport.h"

#include <memory>

namespace {

constexpr COLORREF kKey = 0x008080;
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A bitmap of `size` in `background` with a `fill` rectangle.
void MakeBitmap(CBitmap& bitmap, CSize size, COLORREF background, CRect filled, COLORREF fill)
{
  CClientDC screen(nullptr);
  bitmap.CreateCompatibleBitmap(&screen, size.cx, size.cy);
  CDC dc;
  dc.CreateCompatibleDC(&screen);
  CBitmap* old = dc.SelectObject(&bitmap);
  dc.FillSolidRect(0, 0, size.cx, size.cy, background);
  dc.FillSolidRect(&filled, fill);
  dc.SelectObject(old);
}

CRect WindowRegionBox(HWND hwnd)
{
  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  CRect box(0, 0, 0, 0);
  if (::GetWindowRgn(hwnd, region) != ERROR)
    ::GetRgnBox(region, &box);
  ::DeleteObject(region);
  return box;
}

bool InWindowRegion(HWND hwnd, int x, int y)
{
  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  const bool inside = ::GetWindowRgn(hwnd, region) != ERROR && ::PtInRegion(region, x, y);
  ::DeleteObject(region);
  return inside;
}

using ShapedWindows = dlgtest::DialogFixture;

TEST_F(ShapedWindows, OverlayTakesItsShapeFromTheBitmap)
{
  COverlayWindow overlay;
  EXPECT_TRUE(overlay.Create(nullptr));
  EXPECT_FALSE(overlay.Create(nullptr)) << "the window exists already";
  EXPECT_EQ(overlay.GetExStyle() & WS_EX_TOOLWINDOW, static_cast<DWORD>(WS_EX_TOOLWINDOW));

  CBitmap picture;
  MakeBitmap(picture, CSize(40, 30), kKey, CRect(10, 5, 30, 25), kRed);
  CRect at(100, 120, 0, 0);
  overlay.Move(at, picture, kKey, false);
  CRect window;
  overlay.GetWindowRect(&window);
  EXPECT_EQ(window, CRect(100, 120, 140, 150));
  EXPECT_EQ(WindowRegionBox(overlay.m_hWnd), CRect(10, 5, 30, 25));
  overlay.Draw(picture, 0, 0);
  dlgtest::Pump();
  EXPECT_EQ(dlgtest::ScreenPixel(115, 130), kRed);
  EXPECT_NE(dlgtest::ScreenPixel(102, 122), kKey) << "the key colour is cut out";

  // The same offset twice moves the shape once.
  overlay.OffsetRegion(10, 0);
  overlay.OffsetRegion(10, 0);
  EXPECT_EQ(WindowRegionBox(overlay.m_hWnd), CRect(20, 5, 40, 25));
  overlay.OffsetRegion(0, 0);
  EXPECT_EQ(WindowRegionBox(overlay.m_hWnd), CRect(10, 5, 30, 25));

  // Keeping the shape keeps the size and region too.
  CRect elsewhere(200, 220, 0, 0);
  CBitmap small;
  MakeBitmap(small, CSize(10, 10), kRed, CRect(0, 0, 0, 0), kRed);
  overlay.Move(elsewhere, small, kKey, true);
  overlay.GetWindowRect(&window);
  EXPECT_EQ(window, CRect(200, 220, 240, 250));
  EXPECT_EQ(WindowRegionBox(overlay.m_hWnd), CRect(10, 5, 30, 25));

  // A region given by the caller: the window takes a copy, the caller's stays usable.
  CRgn given;
  given.CreateRectRgn(2, 3, 12, 13);
  CRect area(50, 60, 90, 100);
  overlay.Move(area, given);
  EXPECT_EQ(WindowRegionBox(overlay.m_hWnd), CRect(2, 3, 12, 13));
  CRect box;
  EXPECT_NE(given.GetRgnBox(&box), ERROR);
  EXPECT_EQ(box, CRect(2, 3, 12, 13));
  CRect shape;
  overlay.Shape().GetRgnBox(&shape);
  EXPECT_EQ(shape, CRect(10, 5, 30, 25)) << "the current shape is not changed";
  // Update: a new window region, the shape stays.
  overlay.Update(small, kKey);
  EXPECT_EQ(WindowRegionBox(overlay.m_hWnd), CRect(0, 0, 10, 10));
  overlay.OffsetRegion(5, 5);
  EXPECT_EQ(WindowRegionBox(overlay.m_hWnd), CRect(15, 10, 35, 30));
}

TEST_F(ShapedWindows, OverlayWithoutWindowDoesNothing)
{
  COverlayWindow overlay;
  CBitmap picture;
  MakeBitmap(picture, CSize(4, 4), kRed, CRect(0, 0, 0, 0), kRed);
  CRect at(1, 1, 2, 2);
  overlay.Move(at, picture, kKey, false);
  overlay.OffsetRegion(3, 3);
  overlay.Update(picture, kKey);
  overlay.Draw(picture, 0, 0);
  EXPECT_FALSE(overlay.m_hWnd);
  CRect shape;
  overlay.Shape().GetRgnBox(&shape);
  EXPECT_TRUE(shape.IsRectEmpty());
}

// A dialog drawn white with a black rectangle.
class CWhiteDialog : public CTransparentDialog {
public:
  CWhiteDialog(COLORREF transparent) : CTransparentDialog(IDD_NOFONT, nullptr, 7, transparent) {}
  static constexpr RECT kMark{20, 20, 60, 40};

protected:
  afx_msg void OnPaint()
  {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, kWhite);
    dc.FillSolidRect(&kMark, kBlack);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CWhiteDialog, CTransparentDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

TEST_F(ShapedWindows, WhiteOnWhiteKeepsOnlyTheFrameAndTheOtherPixels)
{
  CWhiteDialog dialog(kWhite);
  ASSERT_TRUE(dialog.Create(IDD_NOFONT, nullptr));
  dialog.ShowWindow(SW_SHOW);
  dlgtest::Pump();
  // The next erase cuts out what the last paint drew white.
  dialog.Invalidate(TRUE);
  dialog.UpdateWindow();
  dlgtest::Pump();
  CRect window;
  dialog.GetWindowRect(&window);
  CPoint client(0, 0);
  dialog.ClientToScreen(&client);
  const CPoint origin(client.x - window.left, client.y - window.top);
  EXPECT_TRUE(InWindowRegion(dialog.m_hWnd, 1, 1)) << "the frame stays";
  EXPECT_TRUE(InWindowRegion(dialog.m_hWnd, origin.x + 30, origin.y + 30)) << "the black mark stays";
  EXPECT_FALSE(InWindowRegion(dialog.m_hWnd, origin.x + 5, origin.y + 5)) << "white is cut out";
  EXPECT_EQ(dlgtest::ClientPixel(dialog.m_hWnd, 30, 30), kBlack);
  EXPECT_NE(dlgtest::ClientPixel(dialog.m_hWnd, 5, 5), kWhite) << "what lies below shows through";
  dialog.DestroyWindow();

  // Without a colour the dialog erases as any dialog and keeps its rectangle.
  CWhiteDialog plain(CTransparentDialog::kNone);
  ASSERT_TRUE(plain.Create(IDD_NOFONT, nullptr));
  plain.ShowWindow(SW_SHOW);
  plain.Invalidate(TRUE);
  plain.UpdateWindow();
  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(::GetWindowRgn(plain.m_hWnd, region), ERROR);
  ::DeleteObject(region);
  plain.DestroyWindow();

  EXPECT_EQ(CTransparentDialog().TransparentColor(), CTransparentDialog::kDefaultTransparentColor);
}

TEST_F(ShapedWindows, IconListShowsItsItemsImages)
{
  dlgtest::CSampleDlg* host = Open(IDD_SAMPLE);
  CIconListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY,
                          CRect(10, 10, 250, 150), host, 4321));
  CImageList images;
  ASSERT_TRUE(images.Create(20, 18, ILC_COLOR32, 3, 0));
  for (COLORREF c : {kRed, RGB(0, 200, 0), RGB(0, 0, 255)}) {
    CBitmap image;
    MakeBitmap(image, CSize(20, 18), c, CRect(0, 0, 0, 0), c);
    images.Add(&image, static_cast<CBitmap*>(nullptr));
  }
  list.SetImageList(&images);
  EXPECT_EQ(list.ItemHeight(), 18);
  EXPECT_EQ(list.IconWidth(), 20);
  EXPECT_EQ(list.GetItemHeight(0), 18);
  EXPECT_EQ(list.AddString(L"Blade"), 0);
  EXPECT_EQ(list.AddString(L"Mast", 1), 1);
  list.CListBox::AddString(L"Added elsewhere");
  list.UpdateWindow();
  dlgtest::Pump();
  EXPECT_EQ(dlgtest::ClientPixel(list.m_hWnd, 8, 9), ::GetSysColor(COLOR_WINDOW)) << "no icon";
  EXPECT_EQ(dlgtest::ClientPixel(list.m_hWnd, 8, 18 + 9), RGB(0, 200, 0));
  EXPECT_EQ(dlgtest::ClientPixel(list.m_hWnd, 8, 36 + 9), ::GetSysColor(COLOR_WINDOW));

  list.SetItemImage(0, 2);
  EXPECT_EQ(dlgtest::ClientPixel(list.m_hWnd, 8, 9), RGB(0, 0, 255));
  list.SetItemImage(2, 0); // not added through this class: nothing
  list.SetItemImage(9, 0);

  // A real click selects: the text area fills with the highlight, the icon stays.
  dlgtest::Click(list.m_hWnd, 150, 18 + 9);
  EXPECT_EQ(list.GetCurSel(), 1);
  EXPECT_EQ(dlgtest::ClientPixel(list.m_hWnd, 200, 18 + 3), ::GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(dlgtest::ClientPixel(list.m_hWnd, 8, 18 + 9), RGB(0, 200, 0));
  list.DestroyWindow();
}

} // namespace
