// The site connections pane: its stored rectangle, made docked at the bottom on a first start or
// floating where it was left, resized and restarted at the same place and size, kept hidden, the
// list filling it; and site notifications racing the pane's close.
#include "velmora/site/VeskConnectionsDlgBar.h"
#include "velmora/tests/site/SiteListFixture.h"

#include <atomic>
#include <thread>

namespace {


// Serves at most `count` messages of the thread's queue.
void PumpSome(int count)
{
  MSG m;
  for (int i = 0; i < count && ::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
    ::TranslateMessage(&m);
    ::DispatchMessageW(&m);
  }
}

TEST(ConnectionsPaneState, StoredRectTakesTheStoredPlaceAndSize)
{
  const struct {
    int top, left, width, height;
    CRect rect;
    bool docked;
  } cases[] = {
      {-1, -1, 0, 0, CRect(0, 0, 200, 200), true},     // first start
      {-1, -1, 900, 150, CRect(0, 0, 900, 150), true}, // docked with a size
      {40, 30, 0, 0, CRect(30, 40, 200, 200), false}, // no size stored: the corner stays at 200, 200
      {40, 30, 500, 0, CRect(30, 40, 530, 200), false},
      {40, 30, 500, 260, CRect(30, 40, 530, 300), false},
      {-1, 30, 0, 0, CRect(30, -1, 200, 200), false}, // only both -1 is docked
  };
  for (const auto& c : cases) {
    VeskConnectionsLayout layout;
    layout.paneTop = c.top;
    layout.paneLeft = c.left;
    layout.paneWidth = c.width;
    layout.paneHeight = c.height;
    VeskConnectionsDlgBar pane(&layout);
    EXPECT_EQ(pane.StoredRect(), c.rect) << c.top << "," << c.left << " " << c.width << "x" << c.height;
    EXPECT_EQ(pane.IsStoredDocked(), c.docked);
  }
}

class ConnectionsPane : public sitetest::SiteListFixture {
protected:
  void TearDown() override
  {
    pane.reset();
    SiteListFixture::TearDown();
  }
  // Makes the pane in the frame as the program does, over the test's site client.
  void Start()
  {
    pane = std::make_unique<VeskConnectionsDlgBar>(&layout);
    pane->List().SetSite(&site);
    ASSERT_TRUE(pane->Create(frame, L"Tarvello3D clients", frame));
    pane->PlaceAsStored();
    frame->RecalcLayout();
  }
  void Restart()
  {
    pane->SaveState();
    pane->DestroyWindow();
    sitetest::Pump();
    pane.reset();
    Start();
  }
  CRect MiniRect()
  {
    CRect r;
    if (CPaneFrameWnd* mini = pane->GetParentMiniFrame())
      mini->GetWindowRect(&r);
    return r;
  }

  std::unique_ptr<VeskConnectionsDlgBar> pane;
};

TEST_F(ConnectionsPane, FirstStartDocksAtTheBottomVisibleFrom200Square)
{
  AddClient({7, L"Dozer 7", 1, L"Bulldozer", "10.0.0.7:5000"});
  EXPECT_EQ(VeskConnectionsDlgBar(&layout).StoredRect(), CRect(0, 0, 200, 200));
  Start();
  EXPECT_TRUE(pane->IsDocked());
  EXPECT_TRUE(pane->IsVisible());
  EXPECT_EQ(pane->GetDlgCtrlID(), 33106);
  EXPECT_EQ(pane->GetEnabledAlignment(), static_cast<DWORD>(CBRS_ALIGN_BOTTOM));
  CRect client, r;
  frame->GetClientRect(&client);
  pane->GetWindowRect(&r);
  frame->ScreenToClient(&r);
  EXPECT_EQ(r.bottom, client.bottom);
  EXPECT_EQ(r.Width(), client.Width());
  EXPECT_EQ(pane->List().GetDlgCtrlID(), 578);
  EXPECT_EQ(pane->List().Rows().size(), 1u);
  // Docked, the pane's size is what it keeps (its top-left stays unstored).
  EXPECT_EQ(pane->StoredRect().TopLeft(), CPoint(0, 0));
  EXPECT_EQ(pane->StoredRect().Height(), r.Height());
}

TEST_F(ConnectionsPane, FloatedResizedAndRestartedItComesBackAtTheSamePlaceAndSize)
{
  Start();
  ASSERT_TRUE(pane->FloatPane(CRect(120, 80, 520, 330)));
  pane->GetParentMiniFrame()->MoveWindow(150, 90, 460, 280);
  Restart();
  EXPECT_TRUE(pane->IsFloating());
  EXPECT_EQ(layout.paneLeft, 150);
  EXPECT_EQ(layout.paneTop, 90);
  EXPECT_EQ(MiniRect(), CRect(150, 90, 150 + 460, 90 + 280));
  // The list fills the pane below its caption.
  CRect paneClient, listRect;
  pane->GetPaneClientRect(&paneClient);
  pane->List().GetWindowRect(&listRect);
  EXPECT_EQ(listRect.Size(), paneClient.Size());

  // Docked again and restarted: docked.
  pane->DockToFrameWindow(CBRS_ALIGN_BOTTOM);
  Restart();
  EXPECT_TRUE(pane->IsDocked());
  EXPECT_TRUE(pane->IsStoredDocked());
}

TEST_F(ConnectionsPane, AHiddenPaneStaysHiddenAfterARestart)
{
  Start();
  pane->ShowPane(FALSE, FALSE, FALSE);
  EXPECT_EQ(layout.paneVisible, 0);
  Restart();
  EXPECT_FALSE(pane->IsVisible());
  ASSERT_TRUE(pane->FloatPane(CRect(10, 10, 300, 200)));
  pane->ShowPane(FALSE, FALSE, FALSE);
  Restart();
  EXPECT_TRUE(pane->IsFloating());
  EXPECT_FALSE(pane->IsVisible());
  pane->ShowPane(TRUE, FALSE, TRUE);
  EXPECT_TRUE(pane->IsVisible());
  EXPECT_EQ(layout.paneVisible, 1);
}

// The site client posts its notifications from its own threads while the pane closes on the UI
// thread: the list's interest and callbacks go with its window, and no posted notification
// reaches a list that is gone.
TEST_F(ConnectionsPane, NotificationsRacingThePanesCloseReachNoListThatIsGone)
{
  AddClient({7, L"Dozer 7", 1, L"Bulldozer", "10.0.0.7:5000"});
  for (int round = 0; round < 5; ++round) {
    Start();
    HWND listWindow = pane->List().m_hWnd;
    std::atomic<int> posted{0};
    std::thread poster([&] {
      for (int i = 0; i < 400; ++i) {
        ::PostMessageW(listWindow, WM_VESK_CLIENT_LIST_UPDATED, 0, 0);
        posted.store(i + 1);
      }
    });
    // The close comes while the posts still arrive.
    while (posted.load() < 50)
      std::this_thread::yield();
    for (int i = 0; i < 10; ++i) {
      frame->NotifyCallbacks(WM_VESK_MACHINE_POSITION_UPDATED, 7);
      PumpSome(20);
    }
    pane->DestroyWindow();
    poster.join();
    sitetest::Pump();
    // After the close nothing of the list is registered: a notification now reaches nobody.
    frame->NotifyCallbacks(WM_VESK_CLIENT_LIST_UPDATED, 0);
    pane.reset();
  }
}

} // namespace
