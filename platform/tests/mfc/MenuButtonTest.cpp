// The menu button on the headless screen: a real click opens its menu below it (or beside it)
// and a click on an item reports that item to the parent as BN_CLICKED with the choice in
// m_nMenuResult; keys choose too; a cancelled menu reports nothing and leaves 0. A feature-pack
// tool bar that does not route through the frame takes its buttons' state from its owner.
#include "FrameTestSupport.h"

#include "platform/mfc/MenuButton.h"

#include <gtest/gtest.h>

namespace {

using frametest::AppFixture;
using frametest::Pump;

// A plain window that records the commands its children send.
class CRecordingParent : public CWnd {
public:
  struct Command {
    UINT id, code;
    int result;
  };
  std::vector<Command> commands;
  CMFCMenuButton* button = nullptr;

protected:
  BOOL OnCommand(WPARAM wParam, LPARAM) override
  {
    commands.push_back({LOWORD(wParam), HIWORD(wParam), button ? button->m_nMenuResult : -1});
    return TRUE;
  }
};

class MenuButtonTest : public AppFixture {
protected:
  void SetUp() override
  {
    AppFixture::SetUp();
    platform::gui::ResetInputState();
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE, CRect(20, 20, 420, 320), main,
                                0));
    ASSERT_TRUE(button.Create(L"Attach", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(40, 40, 120, 70), &parent, 579));
    parent.button = &button;
    menu = ::CreatePopupMenu();
    ::AppendMenuW(menu, MF_STRING, 33119, L"Select File...");
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING, 33120, L"first.qj3");
    ::AppendMenuW(menu, MF_STRING, 33121, L"second.qj3");
    button.m_hMenu = menu;
    Pump();
  }
  void TearDown() override
  {
    button.DestroyWindow();
    parent.DestroyWindow();
    ::DestroyMenu(menu);
    Pump();
    platform::gui::ResetInputState();
    AppFixture::TearDown();
  }
  CRect ButtonRect()
  {
    CRect r;
    button.GetWindowRect(&r);
    return r;
  }

  CRecordingParent parent;
  CMFCMenuButton button;
  HMENU menu = nullptr;
};

TEST_F(MenuButtonTest, AClickOpensTheMenuBelowAndAClickedItemIsReportedAsAClick)
{
  const CRect r = ButtonRect();
  EXPECT_EQ(button.MenuOrigin(r), CPoint(r.left, r.bottom));
  ASSERT_EQ(::WindowFromPoint(r.CenterPoint()), button.m_hWnd);
  // The pop-up opens under the button; its first row is about 10 pixels below its top.
  platform::gui::InjectClick(r.CenterPoint().x, r.CenterPoint().y);
  platform::gui::InjectClick(r.left + 30, r.bottom + 10);
  Pump();
  ASSERT_EQ(parent.commands.size(), 1u);
  EXPECT_EQ(parent.commands[0].id, 579u);
  EXPECT_EQ(parent.commands[0].code, static_cast<UINT>(BN_CLICKED));
  // The choice is there when the parent hears of it.
  EXPECT_EQ(parent.commands[0].result, 33119);
  EXPECT_EQ(button.m_nMenuResult, 33119);
  EXPECT_FALSE(platform::gui::IsMenuActive());
  // The menu stays the caller's.
  EXPECT_TRUE(::IsMenu(menu));
}

TEST_F(MenuButtonTest, KeysInTheOpenMenuChooseAndACancelReportsNothing)
{
  const struct {
    std::vector<int> keys;
    int chosen;
  } cases[] = {{{VK_DOWN, VK_DOWN, VK_RETURN}, 33120}, // the separator is skipped
               {{VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, 33121},
               {{VK_ESCAPE}, 0}};
  for (const auto& c : cases) {
    parent.commands.clear();
    button.m_nMenuResult = -1;
    const CRect r = ButtonRect();
    platform::gui::InjectClick(r.CenterPoint().x, r.CenterPoint().y);
    for (int vk : c.keys)
      platform::gui::InjectKeyPress(vk);
    Pump();
    EXPECT_EQ(button.m_nMenuResult, c.chosen);
    if (c.chosen == 0) {
      EXPECT_TRUE(parent.commands.empty());
    } else {
      ASSERT_EQ(parent.commands.size(), 1u);
      EXPECT_EQ(parent.commands[0].result, c.chosen);
    }
  }
}

TEST_F(MenuButtonTest, TheSpaceKeyOnTheFocusedButtonOpensTheMenuAndARightArrowMenuOpensBeside)
{
  button.m_bRightArrow = TRUE;
  const CRect r = ButtonRect();
  EXPECT_EQ(button.MenuOrigin(r), CPoint(r.right, r.top));
  button.SetFocus();
  platform::gui::InjectKeyPress(VK_SPACE);
  platform::gui::InjectClick(r.right + 30, r.top + 10);
  Pump();
  ASSERT_EQ(parent.commands.size(), 1u);
  EXPECT_EQ(parent.commands[0].result, 33119);
}

TEST_F(MenuButtonTest, ADisabledButtonOpensNoMenuAndAButtonWithoutMenuReportsNothing)
{
  button.EnableWindow(FALSE);
  const CRect r = ButtonRect();
  platform::gui::InjectClick(r.CenterPoint().x, r.CenterPoint().y);
  Pump();
  EXPECT_FALSE(platform::gui::IsMenuActive());
  EXPECT_TRUE(parent.commands.empty());

  button.EnableWindow(TRUE);
  button.m_hMenu = nullptr;
  button.m_nMenuResult = 5;
  button.OnShowMenu();
  EXPECT_EQ(button.m_nMenuResult, 0);
  EXPECT_TRUE(parent.commands.empty());
}

// The owner of a tool bar that keeps its commands away from the frame.
class CBarOwner : public CWnd {
public:
  bool sendEnabled = false;

protected:
  void OnSend() {}
  void OnClear() {}
  void OnUpdateSend(CCmdUI* ui) { ui->Enable(sendEnabled); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBarOwner, CWnd)
ON_COMMAND(33110, &CBarOwner::OnSend)
ON_COMMAND(33112, &CBarOwner::OnClear)
ON_UPDATE_COMMAND_UI(33110, &CBarOwner::OnUpdateSend)
END_MESSAGE_MAP()

TEST_F(MenuButtonTest, AToolBarNotRoutedThroughTheFrameTakesItsStateFromItsOwner)
{
  CBarOwner owner;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 100), main, 0x4002));
  CMFCToolBar bar;
  ASSERT_TRUE(bar.CreateEx(&owner, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP));
  const UINT ids[] = {33110, 33111, ID_SEPARATOR, 33112};
  ASSERT_TRUE(bar.SetButtons(ids, 4));
  bar.SetOwner(&owner);
  bar.SetRouteCommandsViaFrame(FALSE);
  bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  // 33110 by its update handler, 33111 has no handler at the owner, 33112 a command handler.
  EXPECT_TRUE(bar.GetButtonStyle(0) & TBBS_DISABLED);
  EXPECT_TRUE(bar.GetButtonStyle(1) & TBBS_DISABLED);
  EXPECT_FALSE(bar.GetButtonStyle(3) & TBBS_DISABLED);
  owner.sendEnabled = true;
  bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_FALSE(bar.GetButtonStyle(0) & TBBS_DISABLED);
  bar.DestroyWindow();
  owner.DestroyWindow();
}

} // namespace
