// The docking pane floating in a mini frame: floated at a rectangle it leaves the frame's layout
// and fills its mini frame, follows the mini frame's size, shows and hides with it (its close box
// hides the pane), docks back at a side, and goes with the frame.
#include "FrameTestSupport.h"

#include "platform/mfc/DockPane.h"

#include <gtest/gtest.h>

namespace {

using frametest::AppFixture;

// Counts the sizes its client area was given.
class SizedPane : public CDockablePane {
public:
  CSize last{0, 0};
  int sizes = 0;

protected:
  afx_msg void OnSize(UINT nType, int cx, int cy)
  {
    CDockablePane::OnSize(nType, cx, cy);
    last = CSize(cx, cy);
    ++sizes;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SizedPane, CDockablePane)
ON_WM_SIZE()
END_MESSAGE_MAP()

void Pump()
{
  MSG m;
  while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&m);
    ::DispatchMessageW(&m);
  }
}

class DockPaneTest : public AppFixture {
protected:
  void SetUp() override
  {
    AppFixture::SetUp();
    ASSERT_TRUE(pane.Create(L"Clients", main, CRect(0, 0, 200, 120), TRUE, 33106,
                            WS_CHILD | WS_VISIBLE | CBRS_BOTTOM));
    pane.EnableDocking(CBRS_ALIGN_BOTTOM);
    main->RecalcLayout();
  }
  void TearDown() override
  {
    if (pane.m_hWnd)
      pane.DestroyWindow();
    Pump();
    AppFixture::TearDown();
  }
  CRect ClientArea()
  {
    CRect area;
    ::GetWindowRect(main->m_hWndMDIClient, &area);
    main->ScreenToClient(&area);
    return area;
  }

  SizedPane pane;
};

TEST_F(DockPaneTest, AFloatedPaneLeavesTheLayoutAndFillsItsMiniFrame)
{
  CRect client;
  main->GetClientRect(&client);
  ASSERT_TRUE(pane.IsDocked());
  EXPECT_LT(ClientArea().bottom, client.bottom); // the docked pane takes the bottom
  EXPECT_EQ(pane.GetEnabledAlignment(), static_cast<DWORD>(CBRS_ALIGN_BOTTOM));

  const CRect at(140, 90, 140 + 420, 90 + 260);
  ASSERT_TRUE(pane.FloatPane(at));
  ASSERT_TRUE(pane.IsFloating());
  CPaneFrameWnd* mini = pane.GetParentMiniFrame();
  ASSERT_NE(mini, nullptr);
  CRect window;
  mini->GetWindowRect(&window);
  EXPECT_EQ(window, at);
  EXPECT_EQ(::GetParent(pane.m_hWnd), mini->m_hWnd);
  EXPECT_EQ(::GetWindow(mini->m_hWnd, GW_OWNER), main->m_hWnd);
  EXPECT_TRUE(mini->IsWindowVisible());
  CRect inner, paneRect;
  mini->GetClientRect(&inner);
  pane.GetClientRect(&paneRect);
  EXPECT_EQ(paneRect.Size(), inner.Size());
  EXPECT_EQ(ClientArea().bottom, client.bottom); // the frame's area is whole again

  // Resizing the mini frame resizes the pane; floating again moves the same mini frame.
  mini->MoveWindow(100, 50, 500, 300);
  mini->GetClientRect(&inner);
  EXPECT_EQ(pane.last, inner.Size());
  ASSERT_TRUE(pane.FloatPane(CRect(10, 20, 310, 220)));
  EXPECT_EQ(pane.GetParentMiniFrame(), mini);
  mini->GetWindowRect(&window);
  EXPECT_EQ(window, CRect(10, 20, 310, 220));
}

TEST_F(DockPaneTest, AFloatingPaneShowsAndHidesWithItsMiniFrameAndItsCloseBoxHidesIt)
{
  ASSERT_TRUE(pane.FloatPane(CRect(50, 50, 350, 250), DM_UNKNOWN, false));
  CPaneFrameWnd* mini = pane.GetParentMiniFrame();
  ASSERT_NE(mini, nullptr);
  EXPECT_FALSE(pane.IsVisible()); // floated hidden
  pane.ShowPane(TRUE, FALSE, FALSE);
  EXPECT_TRUE(pane.IsVisible());
  EXPECT_TRUE(mini->IsWindowVisible());
  mini->SendMessage(WM_CLOSE);
  EXPECT_TRUE(::IsWindow(mini->m_hWnd));
  EXPECT_FALSE(pane.IsVisible());
  EXPECT_FALSE(mini->IsWindowVisible());
  pane.ShowPane(TRUE, FALSE, TRUE);
  EXPECT_TRUE(pane.IsVisible());
}

TEST_F(DockPaneTest, AFloatingPaneDocksBackAtASide)
{
  CRect client;
  main->GetClientRect(&client);
  ASSERT_TRUE(pane.FloatPane(CRect(50, 50, 350, 250)));
  HWND mini = pane.GetParentMiniFrame()->m_hWnd;
  ASSERT_TRUE(pane.DockToFrameWindow(CBRS_ALIGN_BOTTOM));
  EXPECT_TRUE(pane.IsDocked());
  EXPECT_EQ(pane.GetParentMiniFrame(), nullptr);
  EXPECT_FALSE(::IsWindow(mini));
  EXPECT_EQ(::GetParent(pane.m_hWnd), main->m_hWnd);
  EXPECT_TRUE(pane.IsVisible());
  CRect paneRect;
  pane.GetWindowRect(&paneRect);
  main->ScreenToClient(&paneRect);
  EXPECT_LE(paneRect.bottom, client.bottom);
  EXPECT_EQ(ClientArea().bottom, paneRect.top);
}

TEST_F(DockPaneTest, AFloatingPaneGoesWithItsMiniFrameOrTakesItAlong)
{
  ASSERT_TRUE(pane.FloatPane(CRect(50, 50, 350, 250)));
  HWND mini = pane.GetParentMiniFrame()->m_hWnd;
  pane.DestroyWindow(); // the pane on its own: its mini frame follows
  EXPECT_EQ(pane.GetParentMiniFrame(), nullptr);
  Pump();
  EXPECT_FALSE(::IsWindow(mini));

  SizedPane second;
  ASSERT_TRUE(second.Create(L"Second", main, CRect(0, 0, 100, 100), TRUE, 33107, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM));
  ASSERT_TRUE(second.FloatPane(CRect(60, 60, 260, 200)));
  HWND secondMini = second.GetParentMiniFrame()->m_hWnd;
  ::DestroyWindow(secondMini); // the mini frame first: the pane goes inside it
  EXPECT_FALSE(::IsWindow(second.m_hWnd));
  EXPECT_EQ(second.GetParentMiniFrame(), nullptr);
}

} // namespace
