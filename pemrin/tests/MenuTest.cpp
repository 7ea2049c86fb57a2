// The control set's owner-drawn menu: the texts it keeps, how it measures and paints items, locked
// items for operators and supervisors, and a real pop-up tracked through an owner window.
#include "pemrin/Menu.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "pemrin/tests/data/PemrinTestIds.h"
#include "platform/gui/Input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Most of these tests run the menu code without opening a menu. An item is appended, its data
// value is read back, and hand-built measure and draw structures carry that value into MeasureItem
// and DrawItem, whose painting lands on a memory canvas and is judged by counting pixels. The last
// test opens the pop-up for real, with injected keys and an owner window that receives the
// drawing. Item locks and the supervisor switches live in one shared CQuantityUnits instance, so a
// test that locks an item unlocks it again before it ends.
constexpr UINT kSelectAll = 33770;
constexpr UINT kOther = 33771;

// A 24-bit memory canvas painted white.
class Canvas {
public:
  Canvas(int w, int h) : m_w(w), m_h(h)
  {
    HDC screen = ::GetDC(nullptr);
    m_dc = ::CreateCompatibleDC(screen);
    // Made from the screen DC on purpose: a fresh memory DC holds a one-pixel monochrome bitmap,
    // and a bitmap compatible with that would have no colours.
    m_bitmap = ::CreateCompatibleBitmap(screen, w, h);
    ::ReleaseDC(nullptr, screen);
    m_old = ::SelectObject(m_dc, m_bitmap);
    RECT all{0, 0, w, h};
    ::FillRect(m_dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  }
  // The bitmap must leave the DC before it can be deleted, so the one the DC started with is
  // selected back first.
  ~Canvas()
  {
    ::SelectObject(m_dc, m_old);
    ::DeleteObject(m_bitmap);
    ::DeleteDC(m_dc);
  }
  // A copy would delete the same DC and bitmap a second time.
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  HDC dc() const { return m_dc; }
  COLORREF At(int x, int y) const { return ::GetPixel(m_dc, x, y); }
  // The right and bottom edges are left out, as in GDI rectangles, so a rectangle of 100 by 20
  // gives at most 2000.
  int Count(const RECT& r, COLORREF c) const
  {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        n += At(x, y) == c;
    return n;
  }
  // Counts pixels whose three channels add up to less than 200, so smoothed letter edges count
  // once they are dark enough: (60, 60, 60) gives 180 and counts, (70, 70, 70) gives 210 and does
  // not. A point outside the bitmap reads as CLR_INVALID, which adds up to 765 and is not dark.
  int Dark(const RECT& r) const
  {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const COLORREF c = At(x, y);
        n += GetRValue(c) + GetGValue(c) + GetBValue(c) < 200;
      }
    return n;
  }

private:
  int m_w, m_h;
  HDC m_dc;
  HBITMAP m_bitmap;
  HGDIOBJ m_old;
};

class MenuTest : public dlgtest::DialogFixture {
protected:
  static CQuantityUnits& Units() { return *CQuantityUnits::Instance(); }

  // Looks the item up by command id, not by position. When the lookup fails the test is marked
  // failed and the zeroed fields come back, so dwItemData is then 0.
  static MENUITEMINFOW Info(CMenu& menu, UINT id)
  {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_DATA | MIIM_STATE | MIIM_ID;
    EXPECT_TRUE(menu.GetMenuItemInfo(id, &info, FALSE));
    return info;
  }
  // Takes the part of WM_MEASUREITEM: width and height go in as 0, and whatever MeasureItem writes
  // is returned.
  static MEASUREITEMSTRUCT Measure(VU21Menu& menu, UINT id)
  {
    MEASUREITEMSTRUCT mis{ODT_MENU, 0, id, 0, 0, Info(menu, id).dwItemData};
    menu.MeasureItem(&mis);
    return mis;
  }
  // For a menu item the window field of the structure carries the menu handle, hence the cast.
  static void Draw(VU21Menu& menu, UINT id, HDC dc, RECT r, UINT state = 0)
  {
    DRAWITEMSTRUCT dis{ODT_MENU, 0, id, ODA_DRAWENTIRE, state, reinterpret_cast<HWND>(menu.m_hMenu),
                       dc, r, Info(menu, id).dwItemData};
    menu.DrawItem(&dis);
  }

  dlgtest::KeptUnits m_kept;
};

TEST_F(MenuTest, OwnerDrawnItemKeepsItsOwnCopyOfATemporaryText)
{
  VU21Menu menu(nullptr);
  ASSERT_TRUE(menu.CreatePopupMenu());
  const wchar_t* passed = nullptr;
  {
    CString temporary(L"Select All");
    passed = temporary.GetString();
    ASSERT_TRUE(menu.AppendMenuW(MF_OWNERDRAW, kSelectAll, temporary, 0));
    // The text is changed and its CString then destroyed, so an item that had merely kept the
    // pointer could not be relied on to read Select All below.
    temporary = L"overwritten";
  }
  const MENUITEMINFOW info = Info(menu, kSelectAll);
  EXPECT_TRUE(info.fType & MFT_OWNERDRAW);
  ASSERT_NE(info.dwItemData, 0u);
  EXPECT_NE(reinterpret_cast<const wchar_t*>(info.dwItemData), passed);
  EXPECT_STREQ(reinterpret_cast<const wchar_t*>(info.dwItemData), L"Select All");

  // The copy is what the item shows.
  Canvas canvas(200, 40);
  Draw(menu, kSelectAll, canvas.dc(), RECT{0, 0, 200, 30});
  EXPECT_GT(canvas.Dark(RECT{0, 0, 200, 30}), 20);
  // A checked or grey item keeps its state through the switch to owner-draw.
  ASSERT_TRUE(menu.AppendMenuW(MF_OWNERDRAW | MF_CHECKED | MF_GRAYED, kOther, CString(L"Ctrl + Select"), 0));
  const MENUITEMINFOW checked = Info(menu, kOther);
  EXPECT_TRUE(checked.fState & MFS_CHECKED);
  EXPECT_TRUE(checked.fState & MFS_GRAYED);
  EXPECT_TRUE(checked.fType & MFT_OWNERDRAW);
  EXPECT_TRUE(menu.DestroyMenu());
  EXPECT_EQ(menu.m_hMenu, nullptr);
}

TEST_F(MenuTest, ASeparatorAskedWithoutOwnerDrawIsOwnerDrawnAndPaintsNothing)
{
  VU21Menu menu(nullptr);
  ASSERT_TRUE(menu.CreatePopupMenu());
  ASSERT_TRUE(menu.AppendMenuW(MF_SEPARATOR, 0, nullptr, 0));
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE | MIIM_DATA;
  // Asked by position (TRUE), because the separator was appended with id 0.
  ASSERT_TRUE(menu.GetMenuItemInfo(0, &info, TRUE));
  EXPECT_TRUE(info.fType & MFT_OWNERDRAW);
  EXPECT_EQ(info.dwItemData, 0u);
  Canvas canvas(100, 20);
  // Selected is the state in which an ordinary item fills its whole background, so it is the
  // hardest one for a separator that must paint nothing.
  DRAWITEMSTRUCT dis{ODT_MENU, 0, 0, ODA_DRAWENTIRE, ODS_SELECTED, nullptr, canvas.dc(), RECT{0, 0, 100, 20}, 0};
  menu.DrawItem(&dis);
  // 2000 is 100 times 20: the whole canvas is still white.
  EXPECT_EQ(canvas.Count(RECT{0, 0, 100, 20}, RGB(255, 255, 255)), 2000);
  menu.DestroyMenu();
}

TEST_F(MenuTest, ItemSizeFollowsTheTextExtentAndTheFontSizeInTenthsOfAPoint)
{
  // CreatePointFont counts in tenths of a point, so 120 is 12 points.
  CFont font;
  font.CreatePointFont(120, L"Arial");
  VU21Menu menu(&font);
  ASSERT_TRUE(menu.CreatePopupMenu());
  ASSERT_TRUE(menu.AppendMenuW(MF_OWNERDRAW, kSelectAll, L"Deselect All", 0));
  const MEASUREITEMSTRUCT mis = Measure(menu, kSelectAll);
  HDC screen = ::GetDC(nullptr);
  // The extent depends on the selected font, so the reference text is measured with the very font
  // the menu reports.
  HGDIOBJ old = ::SelectObject(screen, menu.GetFont()->GetSafeHandle());
  SIZE extent{};
  ::GetTextExtentPoint32W(screen, L"Deselect All", 12, &extent);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::SelectObject(screen, old);
  ::ReleaseDC(nullptr, screen);
  // A text 100 wide and 18 high gives an item of 18 + 100 + 13 = 131 by 18 + 6 = 24.
  EXPECT_EQ(static_cast<int>(mis.itemWidth), extent.cy + extent.cx + 13);
  EXPECT_EQ(static_cast<int>(mis.itemHeight), extent.cy + 6);
  LOGFONTW lf{};
  menu.GetFont()->GetLogFont(&lf);
  // lfHeight is negative for a character height. At 96 dpi 12 points are -16, and -16 * -72 / 96 =
  // 12, times ten is 120. The division comes before the factor of ten, so fractions of a point are
  // lost: -15 gives 11 and then 110, not 112.
  EXPECT_EQ(menu.FontSize(), (lf.lfHeight * -72 / dpi) * 10);
  EXPECT_GT(menu.FontSize(), 0);
  menu.DestroyMenu();
}

TEST_F(MenuTest, WithoutAFontTheMenuTakesTheSystemMenuFont)
{
  VU21Menu menu(nullptr);
  NONCLIENTMETRICSW metrics{};
  // 500 bytes is the structure without its last member, iPaddedBorderWidth; lfMenuFont lies before
  // that end and is filled in.
  metrics.cbSize = 500;
  ASSERT_TRUE(::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 500, &metrics, 0));
  LOGFONTW lf{};
  menu.GetFont()->GetLogFont(&lf);
  EXPECT_EQ(lf.lfHeight, metrics.lfMenuFont.lfHeight);
  EXPECT_STREQ(lf.lfFaceName, metrics.lfMenuFont.lfFaceName);
  CFont arial;
  arial.CreatePointFont(200, L"Arial");
  // A font set later replaces the one the constructor chose, and GetFont reports the new one.
  menu.SetFont(&arial);
  menu.GetFont()->GetLogFont(&lf);
  EXPECT_STREQ(lf.lfFaceName, L"Arial");
}

// A locked item: hidden from operators, red for a supervisor, drawn as usual in the menu lockdown.
TEST_F(MenuTest, LockedItemIsHiddenFromOperatorsAndRedInSupervisorMode)
{
  CFont big;
  big.CreatePointFont(240, L"Arial");
  VU21Menu menu(&big);
  ASSERT_TRUE(menu.CreatePopupMenu());
  ASSERT_TRUE(menu.AppendMenuW(MF_OWNERDRAW, kSelectAll, L"Select All", 0));
  ASSERT_TRUE(menu.AppendMenuW(MF_OWNERDRAW, kOther, L"Other", 0));
  // The lock belongs to the command id in the shared units object and not to this menu, so it
  // would outlive the menu if it were not taken back at the end.
  Units().LockMenuItem(kSelectAll);
  ASSERT_TRUE(Units().IsMenuItemLocked(kSelectAll));

  const RECT r{0, 0, 200, 44};
  const COLORREF red = RGB(255, 0, 0);
  // hidden means measured as 0 by 0, red means a pure red background, and grey means that the text
  // has more pixels in the grey text colour than in the normal one.
  struct Case {
    bool supervisor, lockdown;
    bool hidden, red, grey;
  };
  // The rows are an operator, a supervisor, and the menu lockdown without supervisor mode.
  const Case cases[] = {
      {false, false, true, false, true},
      {true, false, false, true, false},
      {false, true, false, false, false},
  };
  for (const Case& c : cases) {
    Units().SetSupervisorModeActive(c.supervisor);
    Units().SetSupervisorMenuLockdownActive(c.lockdown);
    const MEASUREITEMSTRUCT mis = Measure(menu, kSelectAll);
    EXPECT_EQ(mis.itemWidth == 0 && mis.itemHeight == 0, c.hidden) << c.supervisor << c.lockdown;
    EXPECT_GT(Measure(menu, kOther).itemHeight, 0u) << "an unlocked item stays";
    Canvas canvas(200, 44);
    // Painting takes its rectangle from the test, so the item is drawn even in the row where it
    // measures as 0 by 0.
    Draw(menu, kSelectAll, canvas.dc(), r);
    // The point (2, 2) is in the corner, left of the text, so it shows the background.
    EXPECT_EQ(canvas.At(2, 2) == red, c.red) << c.supervisor << c.lockdown;
    // The two counts are compared with each other, because the number of pixels a text covers
    // depends on how the font is rendered.
    const int grey = canvas.Count(r, ::GetSysColor(COLOR_GRAYTEXT));
    const int black = canvas.Count(r, ::GetSysColor(COLOR_MENUTEXT));
    EXPECT_EQ(grey > black, c.grey) << "grey " << grey << " black " << black;
  }
  // The last row leaves supervisor mode off and the lockdown on, so only the lockdown has to be
  // switched back.
  Units().SetSupervisorMenuLockdownActive(false);
  Units().UnlockMenuItem(kSelectAll);
  menu.DestroyMenu();
}

TEST_F(MenuTest, SelectedCheckedAndPicturedItemsPaintTheirParts)
{
  CFont big;
  big.CreatePointFont(240, L"Arial");
  VU21Menu menu(&big);
  ASSERT_TRUE(menu.CreatePopupMenu());
  ASSERT_TRUE(menu.AppendMenuW(MF_OWNERDRAW, kSelectAll, L"Ctrl + Select", IDB_KEYED));
  Measure(menu, kSelectAll);
  const RECT r{0, 0, 260, 44};
  Canvas plain(260, 44);
  Draw(menu, kSelectAll, plain.dc(), r);
  // The picture: a square of the item's height at the left, its key colour left out.
  const RECT square{0, 0, 44, 44};
  EXPECT_GT(plain.Count(square, RGB(0, 0, 255)), 50);
  // The key colour (128, 128, 0) must not reach the canvas, while the blue of the same picture
  // must.
  EXPECT_EQ(plain.Count(square, RGB(128, 128, 0)), 0);

  Canvas selected(260, 44);
  Draw(menu, kSelectAll, selected.dc(), r, ODS_SELECTED | ODS_CHECKED);
  // This is the last pixel of the item, away from picture and text, so it shows the selection's
  // fill.
  EXPECT_EQ(selected.At(259, 43), ::GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_GT(selected.Count(r, ::GetSysColor(COLOR_HIGHLIGHTTEXT)), 10);
  // The check mark sits in the gutter left of the text (which starts at height + 7).
  const RECT gutter{51 - 44 + 5, 0, 51, 44};
  EXPECT_GT(selected.Count(gutter, ::GetSysColor(COLOR_HIGHLIGHTTEXT)), plain.Count(gutter, RGB(0, 0, 0)) + 5);
  EXPECT_TRUE(menu.DestroyMenu());
}

// The owner window of a tracked menu passes measuring and drawing to the menu object.
class CMenuOwner : public CWnd {
public:
  // Item ids in the order they were painted; an id appears again when its item is repainted.
  std::vector<UINT> drawn;

protected:
  afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct)
  {
    drawn.push_back(lpDrawItemStruct->itemID);
    // The base class finds the menu object behind the handle and calls its DrawItem; without this
    // call the items would stay unpainted.
    CWnd::OnDrawItem(nIDCtl, lpDrawItemStruct);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CMenuOwner, CWnd)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

TEST_F(MenuTest, TrackedMenuShowsOnlyTheItemsAnOperatorMaySee)
{
  CMenuOwner owner;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), L"owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 300),
                             nullptr, 0));
  VU21Menu menu(nullptr);
  ASSERT_TRUE(menu.CreatePopupMenu());
  ASSERT_TRUE(menu.AppendMenuW(MF_OWNERDRAW, kSelectAll, L"Select All", 0));
  ASSERT_TRUE(menu.AppendMenuW(MF_OWNERDRAW, kOther, L"Deselect All", 0));
  Units().LockMenuItem(kSelectAll);
  owner.SetFocus();
  // The first item an arrow reaches is the hidden one; Enter takes what is selected.
  platform::gui::InjectKeyPress(VK_DOWN);
  platform::gui::InjectKeyPress(VK_DOWN);
  platform::gui::InjectKeyPress(VK_RETURN);
  // The keys were injected beforehand because this call returns only when the menu has closed.
  // TPM_RETURNCMD makes the result the chosen command id, or 0 when nothing was chosen.
  const UINT chosen = static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, 50, 50, &owner));
  EXPECT_EQ(chosen, kOther);
  // The id alone would not show that painting took this way, so the owner must also have been
  // asked to draw the visible item.
  EXPECT_NE(std::find(owner.drawn.begin(), owner.drawn.end(), kOther), owner.drawn.end());
  Units().UnlockMenuItem(kSelectAll);
  menu.DestroyMenu();
  owner.DestroyWindow();
}

} // namespace
