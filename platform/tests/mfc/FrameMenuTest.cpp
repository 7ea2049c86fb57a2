/*
 * Exercises menus at three levels: editing menu items and handles, tracking pop-ups by keys, and
 * opening the main frame's menu bar with keys or clicks. The first tests need no window, while the
 * later ones run on the application fixture. Input for a tracked pop-up is injected before
 * TrackPopupMenu, because that call keeps control until the menu closes. A menu class that records
 * its measure and draw requests serves the owner-drawn cases, and the bar tests look at the list
 * of commands received.
 */
#include "FrameTestSupport.h"

using namespace frametest;

namespace {

TEST(FrameMenu, ItemsKeepTheirStateAndText)
{
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, 10, L"&Open\tCtrl+O");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, 12, L"E&xit");
  // Inserting by command puts the new item in front of the item with id 12, that is, between the
  // separator and Exit.
  menu.InsertMenu(12, MF_BYCOMMAND | MF_STRING, 11, L"&Save");
  ASSERT_EQ(menu.GetMenuItemCount(), 4u);
  const UINT ids[] = {10, 0, 11, 12};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(menu.GetMenuItemID(i), ids[i]) << i;
  CString text;
  menu.GetMenuString(2, text, MF_BYPOSITION);
  EXPECT_EQ(std::wstring(text), L"&Save");
  // CheckMenuItem returns the state before the call: the first call reports unchecked, the second
  // reports the check mark set by the first.
  EXPECT_EQ(menu.CheckMenuItem(11, MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(menu.CheckMenuItem(11, MF_UNCHECKED), MF_CHECKED);
  menu.EnableMenuItem(12, MF_GRAYED);
  EXPECT_EQ(menu.GetMenuState(12, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  // All bits set is the answer for an id that is not in the menu, so a caller must test for it
  // before masking out single flags.
  EXPECT_EQ(menu.GetMenuState(99, MF_BYCOMMAND), static_cast<UINT>(-1));
  EXPECT_EQ(menu.CheckMenuItem(99, MF_CHECKED), static_cast<UINT>(-1));
  // ModifyMenu may change the id as well: the item stays at position 0 but is found under 13 from
  // here on.
  menu.ModifyMenu(10, MF_BYCOMMAND | MF_STRING, 13, L"&Reopen");
  EXPECT_EQ(menu.GetMenuItemID(0), 13u);
  // The range is given by id, not by position: 13 is now the first item of the menu, ahead of 11
  // and 12.
  EXPECT_TRUE(menu.CheckMenuRadioItem(11, 13, 12, MF_BYCOMMAND));
  EXPECT_TRUE(menu.GetMenuState(12, MF_BYCOMMAND) & MF_CHECKED);
}

TEST(FrameMenu, DeleteDestroysAPopupButRemoveKeepsIt)
{
  HMENU bar = ::CreateMenu();
  HMENU first = ::CreatePopupMenu(), second = ::CreatePopupMenu();
  ::AppendMenuW(first, MF_STRING, 20, L"Deep item");
  ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(first), L"&First");
  ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(second), L"&Second");
  // Commands are found in pop-ups too.
  EXPECT_EQ(::GetMenuState(bar, 20, MF_BYCOMMAND) & MF_CHECKED, 0u);
  // An item that opens a pop-up has no command id, so the same value as for an unknown item comes
  // back.
  EXPECT_EQ(::GetMenuItemID(bar, 0), static_cast<UINT>(-1));
  EXPECT_EQ(::GetSubMenu(bar, 1), second);
  // RemoveMenu only detaches the pop-up. The handle stays valid and belongs to the caller again,
  // which is why the test destroys it at the end.
  EXPECT_TRUE(::RemoveMenu(bar, 1, MF_BYPOSITION));
  EXPECT_TRUE(::IsMenu(second));
  // Only the first pop-up is left, at position 0. DeleteMenu destroys it together with its item,
  // so its handle is no longer a menu.
  EXPECT_TRUE(::DeleteMenu(bar, 0, MF_BYPOSITION));
  EXPECT_FALSE(::IsMenu(first));
  EXPECT_EQ(::GetMenuItemCount(bar), 0);
  EXPECT_TRUE(::DestroyMenu(bar));
  // The handle is already gone, so a second destroy reports failure.
  EXPECT_FALSE(::DestroyMenu(bar));
  ::DestroyMenu(second);
}

class FrameMenuTracking : public AppFixture {};

TEST_F(FrameMenuTracking, PopupMenuReturnsTheItemChosenWithKeys)
{
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 30, L"&One");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING | MF_GRAYED, 31, L"&Two");
  menu.AppendMenu(MF_STRING, 32, L"T&hree");
  // Nothing is selected when the menu opens. The first Down goes to One, the second passes the
  // separator and stops on the grey Two, and the third reaches Three, so 32 is returned.
  const struct {
    std::vector<int> keys;
    UINT chosen;
  } cases[] = {{{VK_DOWN, VK_RETURN}, 30},
               {{VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, 32}, // the separator is skipped
               {{'H'}, 32},
               {{'T'}, 0}, // a grey item's mnemonic does nothing; Esc then closes
               {{VK_ESCAPE}, 0}};
  for (const auto& c : cases) {
    main->SetForegroundWindow();
    main->SetFocus();
    for (int vk : c.keys)
      platform::gui::InjectKeyPress(vk);
    // The grey mnemonic leaves the menu open, and without an Escape TrackPopupMenu would not
    // return. The row that already ends in Escape gets no second one, which would be left over for
    // later.
    if (c.chosen == 0 && c.keys.back() != VK_ESCAPE)
      platform::gui::InjectKeyPress(VK_ESCAPE);
    // TPM_RETURNCMD makes the call return the chosen id instead of sending a command; 0 means the
    // menu was closed without a choice.
    const UINT chosen = static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, 100, 100, main));
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_FALSE(platform::gui::IsMenuActive());
  }
}

// A menu drawing its own items: it records what it was asked.
class COwnerMenu : public CMenu {
public:
  // Records the item data, which identifies the item asked about, and returns a fixed size for it.
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override
  {
    measured.push_back(mis->itemData);
    mis->itemWidth = 120;
    mis->itemHeight = 30;
  }
  // Painting may happen more than once for an item, so this list can be longer than the list of
  // measured items.
  void DrawItem(LPDRAWITEMSTRUCT dis) override
  {
    drawn.push_back(dis->itemData);
    ::FillRect(dis->hDC, &dis->rcItem, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  }
  std::vector<ULONG_PTR> measured, drawn;
};

TEST_F(FrameMenuTracking, OwnerDrawnItemsAreMeasuredAndDrawnByTheirMenu)
{
  COwnerMenu menu;
  menu.CreatePopupMenu();
  // For an owner-drawn item the last argument is not text but a value kept as the item's data,
  // hence the casts; 7 and 8 come back in the measure and draw requests.
  menu.AppendMenu(MF_OWNERDRAW, 40, reinterpret_cast<LPCTSTR>(static_cast<ULONG_PTR>(7)));
  menu.AppendMenu(MF_OWNERDRAW, 41, reinterpret_cast<LPCTSTR>(static_cast<ULONG_PTR>(8)));
  main->SetFocus();
  platform::gui::InjectKeyPress(VK_DOWN);
  platform::gui::InjectKeyPress(VK_DOWN);
  platform::gui::InjectKeyPress(VK_RETURN);
  EXPECT_EQ(static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, 100, 100, main)), 41u);
  // Each item is measured once and in menu order, whereas for drawing only the first request is
  // checked.
  EXPECT_EQ(menu.measured, (std::vector<ULONG_PTR>{7, 8}));
  ASSERT_FALSE(menu.drawn.empty());
  EXPECT_EQ(menu.drawn.front(), 7u);
}

TEST_F(FrameMenuTracking, MenuBarOpensWithAltAndMnemonicAndRunsTheCommand)
{
  ASSERT_NE(Open("a.dmo"), nullptr);
  HMENU file = ::GetSubMenu(::GetMenu(main->m_hWnd), 0);
  ::AppendMenuW(file, MF_STRING, ID_VIEW_CMD, L"&View command");
  main->SetForegroundWindow();
  Received().clear();
  // Alt is held down while F is pressed, which opens File, and let go before V, which then acts as
  // a plain mnemonic inside the pop-up.
  platform::gui::InjectKey(VK_MENU, true);
  platform::gui::InjectKeyPress('F');
  platform::gui::InjectKey(VK_MENU, false);
  platform::gui::InjectKeyPress('V');
  Pump();
  Pump();
  EXPECT_EQ(Received(), std::vector<std::string>{"view"});
}

TEST_F(FrameMenuTracking, AltAloneSelectsTheMenuBarForTheArrowKeys)
{
  ASSERT_NE(Open("a.dmo"), nullptr);
  HMENU file = ::GetSubMenu(::GetMenu(main->m_hWnd), 0);
  ::InsertMenuW(file, 0, MF_BYPOSITION | MF_STRING, ID_VIEW_CMD, L"&View command");
  Received().clear();
  platform::gui::InjectKeyPress(VK_MENU); // the bar is selected
  platform::gui::InjectKeyPress(VK_DOWN); // File opens
  platform::gui::InjectKeyPress(VK_DOWN); // its first item
  platform::gui::InjectKeyPress(VK_RETURN);
  Pump();
  Pump();
  EXPECT_EQ(Received(), std::vector<std::string>{"view"});
}

TEST_F(FrameMenuTracking, MenuBarClickOpensThePopupAndAClickChooses)
{
  ASSERT_NE(Open("a.dmo"), nullptr);
  HMENU file = ::GetSubMenu(::GetMenu(main->m_hWnd), 0);
  ::InsertMenuW(file, 0, MF_BYPOSITION | MF_STRING, ID_VIEW_CMD, L"&View command");
  // The rectangle is used for injected clicks as it stands, so it is in screen coordinates; the
  // check below makes sure that the bar has been laid out.
  const RECT item = platform::gui::MenuBarItemRect(main->m_hWnd, 0);
  ASSERT_LT(item.left, item.right);
  Received().clear();
  // The pop-up opens under the item; its first row is about 10 pixels below.
  platform::gui::InjectClick((item.left + item.right) / 2, (item.top + item.bottom) / 2);
  platform::gui::InjectClick(item.left + 30, item.bottom + 10);
  Pump();
  Pump();
  EXPECT_EQ(Received(), std::vector<std::string>{"view"});
}

} // namespace

TEST_F(FrameMenuTracking, OwnerDrawnItemsReachTheirMenuThroughAnyOwnerWindow)
{
  // Not a frame: a plain window (a list control, say) tracks the menu.
  CWnd plain;
  // The window has only a default class with no menu handling of its own, so the requests must
  // reach the menu object without the frame's help.
  ASSERT_TRUE(plain.CreateEx(0, AfxRegisterWndClass(0), L"plain", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 200),
                             nullptr, 0));
  COwnerMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_OWNERDRAW, 40, reinterpret_cast<LPCTSTR>(static_cast<ULONG_PTR>(7)));
  menu.AppendMenu(MF_OWNERDRAW, 41, reinterpret_cast<LPCTSTR>(static_cast<ULONG_PTR>(8)));
  plain.SetFocus();
  // One Down selects the first item, so 40 is returned; both items are still measured, because the
  // size of the pop-up depends on all of them.
  platform::gui::InjectKeyPress(VK_DOWN);
  platform::gui::InjectKeyPress(VK_RETURN);
  EXPECT_EQ(static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, 100, 100, &plain)), 40u);
  EXPECT_EQ(menu.measured, (std::vector<ULONG_PTR>{7, 8}));
  EXPECT_FALSE(menu.drawn.empty());
  plain.DestroyWindow();
}
