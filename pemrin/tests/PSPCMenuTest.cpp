// The finger-sized pop-up menu: its layout, where it opens, touch selection with real presses
// and releases, sub-menus and who deletes them.
#include "pemrin/PSPCMenu.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "platform/gui/Input.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Works the touch menu with mouse events injected at points taken from the items' own rectangles,
// then checks which commands reached the notify window and how many menu objects were deleted.
// Menus are made on the heap and filled before they are shown. A shown menu deletes itself when
// its window goes, a sub-menu is deleted by its parent, and a menu that was never shown nor added
// to another has to be deleted by the test. DestroyMenu empties a menu and frees its sub-menus but
// leaves the menu object itself alive.
constexpr UINT kFirst = 501;
constexpr UINT kSecond = 502;
constexpr UINT kThird = 503;

// Counts deletions, and may act once its window is up.
class CCountedMenu : public VU21PSPCMenu {
public:
  explicit CCountedMenu(CWnd* parent, int* deleted) : VU21PSPCMenu(parent), m_deleted(deleted) {}
  // The count lives outside the object, since a deleted menu cannot be asked; it must outlive each
  // menu that points to it.
  ~CCountedMenu() override { ++*m_deleted; }
  std::function<void(CCountedMenu&)> onShown;

protected:
  BOOL OnInitDialog() override
  {
    // The base runs first, so the hook finds the window and its items ready to be measured.
    VU21PSPCMenu::OnInitDialog();
    if (onShown)
      onShown(*this);
    return TRUE;
  }

private:
  int* m_deleted;
};

// The window the menus report to: it records the commands it receives.
class CNotifyWnd : public CWnd {
public:
  std::vector<UINT> commands;

protected:
  BOOL OnCommand(WPARAM wParam, LPARAM) override
  {
    commands.push_back(LOWORD(wParam));
    // TRUE marks the command as handled, so it is not routed any further.
    return TRUE;
  }
};

class PSPCMenuTest : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    DialogFixture::SetUp();
    ASSERT_TRUE(m_notify.CreateEx(0, AfxRegisterWndClass(0), L"notify", WS_POPUP | WS_VISIBLE,
                                  CRect(0, 0, 800, 600), nullptr, 0));
  }
  void TearDown() override
  {
    m_notify.DestroyWindow();
    DialogFixture::TearDown();
  }

  // The menu belongs to the caller until it is shown or added to another menu.
  CCountedMenu* NewMenu() { return new CCountedMenu(&m_notify, &m_deleted); }
  // The separator counts as an item, so the indices are 0 for First, 1 for the separator, 2 for
  // Second item and 3 for the grey Third. The separator is given a check flag and a text on
  // purpose; neither should have any effect.
  static CCountedMenu* ThreeItems(CCountedMenu* m)
  {
    m->AddItem(0, kFirst, L"First");
    m->AddItem(MF_SEPARATOR | MF_CHECKED, 0, L"ignored");
    m->AddItem(0, kSecond, L"Second item");
    m->AddItem(MF_GRAYED, kThird, L"Third");
    return m;
  }
  // The centre of item i in screen pixels.
  static POINT ItemCentre(VU21PSPCMenu& m, int i)
  {
    const RECT& r = m.Item(i).rect;
    return dlgtest::Screen(m.m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // The pump delivers the event at once, and the menu may delete itself while handling it. Work
  // out any later point from the menu before a press or release that can close it.
  static void Press(POINT p, platform::gui::MouseEvent e)
  {
    platform::gui::InjectMouse(p.x, p.y, e);
    dlgtest::Pump();
  }

  CNotifyWnd m_notify;
  int m_deleted = 0;
};

TEST_F(PSPCMenuTest, ItemsStackDownwardsAndShareTheWidestWidth)
{
  CCountedMenu* m = ThreeItems(NewMenu());
  ASSERT_EQ(m->GetItemCount(), 4);
  const RECT first = m->Item(0).rect, separator = m->Item(1).rect, second = m->Item(2).rect;
  EXPECT_EQ(m->Item(1).flags, static_cast<UINT>(MF_SEPARATOR)) << "a separator keeps no other flag";
  EXPECT_EQ(first.left, 5);
  EXPECT_EQ(first.top, 0);
  EXPECT_EQ(separator.top, first.bottom);
  EXPECT_EQ(separator.bottom - separator.top, 15);
  EXPECT_EQ(second.top, separator.bottom);
  EXPECT_GT(m->MenuWidth(), 30);
  // All items end at the same right edge, so a finger can hit a short item across the full width.
  for (int i = 0; i < m->GetItemCount(); ++i)
    EXPECT_EQ(m->Item(i).rect.right, m->MenuWidth()) << i;
  EXPECT_EQ(m->MenuHeight(), m->Item(3).rect.bottom);

  // Items are found by their command id; an id that no item has changes nothing and gives FALSE.
  EXPECT_TRUE(m->EnableItem(kThird, TRUE));
  EXPECT_EQ(m->Item(3).flags & MF_GRAYED, 0u);
  EXPECT_TRUE(m->CheckItem(kFirst, TRUE));
  EXPECT_EQ(m->Item(0).flags & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  EXPECT_FALSE(m->CheckItem(999, TRUE));
  EXPECT_FALSE(m->EnableItem(999, FALSE));
  m->DestroyMenu();
  EXPECT_EQ(m->GetItemCount(), 0);
  EXPECT_EQ(m->MenuHeight(), 0);
  // The menu never had a window that could take it along, and DestroyMenu only emptied it, so the
  // test deletes it.
  delete m;
  EXPECT_EQ(m_deleted, 1);
}

TEST_F(PSPCMenuTest, ShownNearTheTopItOpensAtTheTopOfTheScreen)
{
  CCountedMenu* m = ThreeItems(NewMenu());
  // The window is 6 pixels higher than its items; the height is taken before the menu is shown.
  const int height = m->MenuHeight() + 6;
  // A menu opens upwards from its point. From y = 10 one that is 150 high would start at -140, so
  // it is put at 0 instead.
  m->Show(40, 10, &m_notify);
  ASSERT_TRUE(m->m_hWnd);
  CRect r;
  m->GetWindowRect(&r);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.Height(), height);
  // With the mouse captured the menu also hears of presses outside its window, which is how it
  // knows when to close.
  EXPECT_EQ(::GetCapture(), m->m_hWnd);

  // Lower down its bottom-left corner is the point asked for; at the right edge it moves in.
  CCountedMenu* low = ThreeItems(NewMenu());
  // The menu is more than 30 wide, so from x = 790 it would run past 800; it is moved left until
  // it ends there, while its bottom stays at 300.
  low->Show(790, 300, &m_notify);
  low->GetWindowRect(&r);
  EXPECT_EQ(r.bottom, 300);
  EXPECT_EQ(r.right, 800);
  low->DestroyWindow();
  m->DestroyWindow();
  dlgtest::Pump();
  EXPECT_EQ(m_deleted, 2) << "a menu of its own deletes itself with its window";
}

TEST_F(PSPCMenuTest, PressAndReleaseOnOneItemPostsOneCommand)
{
  using platform::gui::MouseEvent;
  CCountedMenu* m = ThreeItems(NewMenu());
  m->Show(100, 300, &m_notify);
  // Taken before the press, because after the release the menu is gone and must not be touched any
  // more.
  const POINT first = ItemCentre(*m, 0);
  Press(first, MouseEvent::LeftDown);
  EXPECT_EQ(m->HotItem(), 0);
  Press(first, MouseEvent::LeftUp);
  EXPECT_EQ(m_notify.commands, std::vector<UINT>{kFirst});
  EXPECT_EQ(m_deleted, 1);
}

TEST_F(PSPCMenuTest, ReleaseOnAnotherItemOrAGreyOnePostsNothing)
{
  using platform::gui::MouseEvent;
  CCountedMenu* m = ThreeItems(NewMenu());
  m->Show(100, 300, &m_notify);
  Press(ItemCentre(*m, 0), MouseEvent::LeftDown);
  // The release must land on the item that was pressed; item 2 could be chosen, but the press was
  // on item 0.
  Press(ItemCentre(*m, 2), MouseEvent::LeftUp);
  Press(ItemCentre(*m, 3), MouseEvent::LeftDown);
  EXPECT_EQ(m->HotItem(), 0) << "a grey item never becomes hot";
  Press(ItemCentre(*m, 3), MouseEvent::LeftUp);
  EXPECT_TRUE(m_notify.commands.empty());
  EXPECT_TRUE(::IsWindow(m->m_hWnd));
  EXPECT_EQ(m_deleted, 0);
  // Nothing was chosen, so the menu is still open, and closing its window here also deletes it.
  m->DestroyWindow();
}

TEST_F(PSPCMenuTest, APressOutsideClosesWithoutACommand)
{
  using platform::gui::MouseEvent;
  CCountedMenu* m = ThreeItems(NewMenu());
  m->Show(100, 300, &m_notify);
  // The menu's bottom is at y = 300, so a point at y = 500 lies below it.
  Press(POINT{500, 500}, MouseEvent::LeftDown);
  Press(POINT{500, 500}, MouseEvent::LeftUp);
  EXPECT_TRUE(m_notify.commands.empty());
  EXPECT_EQ(m_deleted, 1);
  EXPECT_NE(::GetCapture(), m_notify.m_hWnd);
}

TEST_F(PSPCMenuTest, AChoiceInASubMenuReachesTheWindowAndEveryMenuIsDeletedOnce)
{
  using platform::gui::MouseEvent;
  CCountedMenu* top = NewMenu();
  CCountedMenu* sub = NewMenu();
  CCountedMenu* never = NewMenu(); // a sub-menu that is never shown
  sub->AddItem(0, kSecond, L"Inner");
  top->AddItem(0, kFirst, L"Plain");
  // With MF_POPUP the id argument carries the pointer to the sub-menu, and from here on the parent
  // is the one to delete it, whether it is ever shown or not.
  top->AddItem(MF_POPUP, reinterpret_cast<UINT_PTR>(sub), L"More");
  top->AddItem(MF_POPUP, reinterpret_cast<UINT_PTR>(never), L"Other");
  // Once the sub-menu is up, a finger picks its item.
  sub->onShown = [](CCountedMenu& s) {
    const RECT& r = s.Item(0).rect;
    const POINT p = dlgtest::Screen(s.m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    platform::gui::InjectMouse(p.x, p.y, MouseEvent::LeftUp); // the press that opened it ends
    platform::gui::InjectMouse(p.x, p.y, MouseEvent::LeftDown);
    platform::gui::InjectMouse(p.x, p.y, MouseEvent::LeftUp);
  };
  top->Show(100, 400, &m_notify);
  RECT subWindow{};
  // The new hook holds a copy of the old one, taken before the assignment replaces it. It saves
  // the window's place first and then runs the old hook, whose events lead to the window's end.
  sub->onShown = [inner = sub->onShown, &subWindow](CCountedMenu& s) {
    ::GetWindowRect(s.m_hWnd, &subWindow);
    inner(s);
  };
  const RECT more = top->Item(1).rect;
  // Read while the parent still exists. The sub-menu should start 10 pixels left of the parent's
  // right edge, so that the two overlap.
  const POINT moreScreen = dlgtest::Screen(top->m_hWnd, more.right - 10, more.top);
  // One press is enough: it opens the sub-menu, whose hook supplies the remaining events, and all
  // the menus are gone when it returns.
  Press(ItemCentre(*top, 1), MouseEvent::LeftDown);
  EXPECT_EQ(m_notify.commands, std::vector<UINT>{kSecond});
  EXPECT_EQ(subWindow.left, moreScreen.x);
  EXPECT_EQ(m_deleted, 3);
}

TEST_F(PSPCMenuTest, ASubMenuClosedWithoutAChoiceClosesItsParentQuietly)
{
  using platform::gui::MouseEvent;
  CCountedMenu* top = NewMenu();
  CCountedMenu* sub = NewMenu();
  sub->AddItem(0, kSecond, L"Inner");
  top->AddItem(MF_POPUP, reinterpret_cast<UINT_PTR>(sub), L"More");
  sub->onShown = [](CCountedMenu&) {
    // The release belongs to the press that opened the sub-menu; only the new press after it,
    // outside both menus, closes them.
    platform::gui::InjectMouse(790, 590, MouseEvent::LeftUp);
    platform::gui::InjectMouse(790, 590, MouseEvent::LeftDown);
  };
  top->Show(100, 400, &m_notify);
  Press(ItemCentre(*top, 0), MouseEvent::LeftDown);
  EXPECT_TRUE(m_notify.commands.empty());
  EXPECT_EQ(m_deleted, 2);
}

TEST_F(PSPCMenuTest, EmptyingAMenuDeletesItsSubMenusOnce)
{
  CCountedMenu* top = NewMenu();
  CCountedMenu* sub = NewMenu();
  CCountedMenu* subsub = NewMenu();
  // The check flag stands beside MF_POPUP to make sure the entry is still treated as a sub-menu
  // when it is freed.
  sub->AddItem(MF_POPUP | MF_CHECKED, reinterpret_cast<UINT_PTR>(subsub), L"Deeper");
  top->AddItem(MF_POPUP, reinterpret_cast<UINT_PTR>(sub), L"More");
  top->DestroyMenu();
  // The two are the sub-menu and the one inside it; the top menu is empty but alive.
  EXPECT_EQ(m_deleted, 2);
  top->DestroyMenu();
  EXPECT_EQ(m_deleted, 2) << "nothing is deleted twice";
  delete top;
  EXPECT_EQ(m_deleted, 3);
}

TEST_F(PSPCMenuTest, PaintShowsTheHotItemTheArrowAndTheCheckMark)
{
  using platform::gui::MouseEvent;
  CCountedMenu* top = NewMenu();
  CCountedMenu* sub = NewMenu();
  top->AddItem(MF_CHECKED, kFirst, L"Checked");
  top->AddItem(MF_POPUP, reinterpret_cast<UINT_PTR>(sub), L"More");
  top->AddItem(0, kSecond, L"Hot");
  top->Show(100, 400, &m_notify);
  // Only pressed and not released, so the item stays hot and the menu stays open to be painted.
  Press(ItemCentre(*top, 2), MouseEvent::LeftDown);
  ASSERT_EQ(top->HotItem(), 2);
  ::UpdateWindow(top->m_hWnd);
  // Counts the pixels of one colour in the strip at the item's right end; left is the width of
  // that strip, so 25 looks at x from right - 25 to right - 1.
  auto count = [&](int i, int left, COLORREF c) {
    const RECT& r = top->Item(i).rect;
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.right - left; x < r.right; ++x)
        n += dlgtest::ClientPixel(top->m_hWnd, x, y) == c;
    return n;
  };
  const COLORREF text = ::GetSysColor(COLOR_MENUTEXT);
  EXPECT_GT(count(0, 25, text), 5) << "the check mark";
  EXPECT_GT(count(1, 25, text), 10) << "the sub-menu arrow";
  EXPECT_GT(count(2, 25, ::GetSysColor(COLOR_HIGHLIGHT)), 100) << "the hot item's fill";
  top->DestroyWindow();
  dlgtest::Pump();
  // The sub-menu was never opened and is deleted along with its parent.
  EXPECT_EQ(m_deleted, 2);
}

} // namespace
