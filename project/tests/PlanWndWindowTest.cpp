// The plan window in the window manager, headless: creation, the render thread and painting,
// real mouse input in the cursor modes and the notifications its owner receives.
#include "project/tests/PlanWndTestSupport.h"

#include "platform/gui/Input.h"
#include "platform/mfc/Afx.h"

#include <atomic>
#include <thread>
#include <vector>

using planwndtest::TestPlanWnd;
using platform::gui::InjectMouse;
using platform::gui::MouseEvent;

namespace {

// Records the plan window notifications it receives.
class COwnerWnd : public CWnd {
public:
  struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<Seen> seen;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
  {
    if (message >= WM_PLANWND_LBUTTONDOWN && message <= WM_PLANWND_LBUTTONUP) {
      seen.push_back({message, wParam, lParam});
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// A plan window whose renders signal an event once they are done.
class SignallingPlanWnd : public planwndtest::SignallingWnd<TestPlanWnd> {
public:
  using CPlanWndB::m_hNotifyWnd;
};

void Pump()
{
  planwndtest::PumpMessages();
}

class PlanWndWindow : public planwndtest::HeadlessFixture {
protected:
  void SetUp() override
  {
    HeadlessFixture::SetUp();
    platform::gui::ResetInputState();
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), L"owner", WS_POPUP | WS_VISIBLE,
                               CRect(0, 0, 400, 300), nullptr, 0));
    ASSERT_TRUE(
        plan.Create(nullptr, L"plan", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 320, 240), &owner, 1));
    plan.SetContext(nullptr, &owner, 1);
    Pump();
  }
  void TearDown() override
  {
    if (plan.m_hWnd)
      plan.DestroyWindow();
    owner.DestroyWindow();
    Pump();
    platform::gui::ResetInputState();
  }
  // A view of 1 pixel per metre with the world origin at the window centre; waits for the render.
  void ShowOrigin()
  {
    plan.SetView(0, 0, 0, 1, 0);
    ASSERT_EQ(::WaitForSingleObject(plan.rendered, 10000), WAIT_OBJECT_0);
    // The render thread invalidates once it has left the render; a paint waits for the render
    // lock, so invalidating here copies the finished frame whichever comes first.
    ::InvalidateRect(plan.m_hWnd, nullptr, FALSE);
    Pump();
  }
  void Mouse(int x, int y, MouseEvent event)
  {
    POINT p{x, y};
    ::ClientToScreen(plan.m_hWnd, &p);
    InjectMouse(p.x, p.y, event);
    Pump();
  }
  COLORREF ScreenAt(int x, int y) { return planwndtest::ScreenPixel(plan.m_hWnd, x, y); }
  int Count(UINT message) const
  {
    int n = 0;
    for (const auto& s : owner.seen)
      n += s.message == message;
    return n;
  }
  COwnerWnd owner;
  SignallingPlanWnd plan;
};

} // namespace

TEST_F(PlanWndWindow, CreationMakesTheBorderlessWindowNeedleAndNorthArrow)
{
  EXPECT_FALSE(::GetWindowLongW(plan.m_hWnd, GWL_STYLE) & WS_BORDER);
  EXPECT_EQ(plan.Width(), 320);
  EXPECT_EQ(plan.Height(), 240);
  ASSERT_NE(plan.m_pDIBRows, nullptr);
  EXPECT_EQ(plan.m_BitsPerPixel, 32);
  const POINT needle[7] = {{0, -65}, {32, -35}, {17, -35}, {17, 62}, {-17, 62}, {-17, -35}, {-30, -35}};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(plan.m_CompassNeedle[i].x, needle[i].x) << i;
    EXPECT_EQ(plan.m_CompassNeedle[i].y, needle[i].y) << i;
  }
  // Display scale 1: a = 18, the shaft ends at sqrt(18 * 18 - 36) = 16.
  const POINT arrow[7] = {{0, -18}, {10, -8}, {6, -8}, {6, 16}, {-6, 16}, {-6, -8}, {-10, -8}};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(plan.m_NorthArrow[i].x, arrow[i].x) << i;
    EXPECT_EQ(plan.m_NorthArrow[i].y, arrow[i].y) << i;
  }
}

TEST_F(PlanWndWindow, TheRenderThreadDrawsAndPaintCopiesTheBackBuffer)
{
  plan.SetMapBkColor(RGB(0, 0, 128));
  ShowOrigin();
  EXPECT_EQ(plan.Pixel(10, 10), plan.DevicePixel(RGB(0, 0, 128)));
  EXPECT_EQ(ScreenAt(10, 10), RGB(0, 0, 128));
  EXPECT_EQ(ScreenAt(319, 239), RGB(0, 0, 128));
  // Resizing makes a new buffer of the new size.
  plan.SetWindowPos(nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(plan.Width(), 200);
  ShowOrigin();
  EXPECT_EQ(ScreenAt(199, 99), RGB(0, 0, 128));
}

// A polygon is digitised by presses; dragging the last vertex back within 4 pixels of the first
// closes it on release, the last vertex becoming an exact copy of the first.
TEST_F(PlanWndWindow, PolygonDigitisingClosesWithinFourPixels)
{
  ShowOrigin();
  plan.SetCursorMode(planwnd_CursorPolygon);
  for (const POINT p : {POINT{50, 50}, POINT{150, 50}, POINT{150, 150}}) {
    Mouse(p.x, p.y, MouseEvent::LeftDown);
    Mouse(p.x, p.y, MouseEvent::LeftUp);
  }
  ASSERT_EQ(plan.m_Polygon.GetSize(), 3);
  Mouse(50, 150, MouseEvent::LeftDown);
  Mouse(60, 60, MouseEvent::Move);
  EXPECT_FALSE(plan.m_PolygonClosing);
  Mouse(53, 47, MouseEvent::Move);
  EXPECT_TRUE(plan.m_PolygonClosing);
  Mouse(53, 47, MouseEvent::LeftUp);
  ASSERT_EQ(plan.m_Polygon.GetSize(), 4);
  EXPECT_TRUE(plan.m_PolygonClosed);
  EXPECT_FALSE(plan.m_PolygonClosing);
  EXPECT_EQ(plan.m_Polygon[3].north, plan.m_Polygon[0].north);
  EXPECT_EQ(plan.m_Polygon[3].east, plan.m_Polygon[0].east);
  // The closed outline is painted over the back buffer, in white on black.
  EXPECT_EQ(ScreenAt(100, 50), RGB(255, 255, 255));
  // The next press empties it and adds no vertex.
  Mouse(200, 200, MouseEvent::LeftDown);
  Mouse(200, 200, MouseEvent::LeftUp);
  EXPECT_EQ(plan.m_Polygon.GetSize(), 0);
  EXPECT_FALSE(plan.m_PolygonClosed);
}

TEST_F(PlanWndWindow, ReleasingFiveOrMorePixelsAwayLeavesThePolygonOpen)
{
  ShowOrigin();
  plan.SetCursorMode(planwnd_CursorPolygon);
  for (const POINT p : {POINT{50, 50}, POINT{150, 50}, POINT{150, 150}, POINT{55, 150}}) {
    Mouse(p.x, p.y, MouseEvent::LeftDown);
    Mouse(p.x, p.y, MouseEvent::LeftUp);
  }
  Mouse(90, 90, MouseEvent::LeftDown);
  Mouse(55, 50, MouseEvent::Move);
  Mouse(55, 50, MouseEvent::LeftUp);
  EXPECT_EQ(plan.m_Polygon.GetSize(), 5);
  EXPECT_FALSE(plan.m_PolygonClosed);
  // Clearing keeps the closed state as it was and empties the vertices.
  plan.ClearSelection();
  EXPECT_EQ(plan.m_Polygon.GetSize(), 0);
}

TEST_F(PlanWndWindow, RubberBandAppearsAfterTheFirstMove)
{
  ShowOrigin();
  plan.SetCursorMode(planwnd_CursorRect1);
  Mouse(100, 100, MouseEvent::LeftDown);
  EXPECT_EQ(plan.m_DragEnd.east, GEO_UNSET);
  EXPECT_DOUBLE_EQ(plan.m_DragStart.east, -60);
  EXPECT_DOUBLE_EQ(plan.m_DragStart.north, 20);
  EXPECT_EQ(ScreenAt(150, 100), RGB(0, 0, 0));
  Mouse(200, 180, MouseEvent::Move);
  EXPECT_DOUBLE_EQ(plan.m_DragEnd.east, 40);
  EXPECT_DOUBLE_EQ(plan.m_DragEnd.north, -60);
  EXPECT_EQ(plan.m_DragEnd.elev, 0);
  EXPECT_EQ(ScreenAt(150, 100), RGB(255, 255, 255));
  EXPECT_EQ(ScreenAt(199, 140), RGB(255, 255, 255)); // GDI rectangles end before right
  Mouse(200, 180, MouseEvent::LeftUp);
}

TEST_F(PlanWndWindow, NotificationsReachTheOwnerWithTheCursor)
{
  ShowOrigin();
  Mouse(30, 40, MouseEvent::LeftDown);
  EXPECT_DOUBLE_EQ(plan.m_PickPoint.east, -130);
  Mouse(35, 45, MouseEvent::Move);
  Mouse(35, 45, MouseEvent::LeftUp);
  Mouse(36, 46, MouseEvent::Move); // no button: no notification
  Mouse(70, 80, MouseEvent::RightDown);
  Mouse(70, 80, MouseEvent::RightUp);
  EXPECT_EQ(Count(WM_PLANWND_LBUTTONDOWN), 1);
  EXPECT_EQ(Count(WM_PLANWND_MOUSEDRAG), 1);
  EXPECT_EQ(Count(WM_PLANWND_LBUTTONUP), 1);
  EXPECT_EQ(Count(WM_PLANWND_RBUTTONDOWN), 1);
  for (const auto& s : owner.seen) {
    EXPECT_EQ(s.wParam, reinterpret_cast<WPARAM>(&plan.CurrentCursorPt()));
    EXPECT_EQ(s.lParam, reinterpret_cast<LPARAM>(&plan.CurrentCursorNEZ()));
  }
  EXPECT_EQ(plan.CurrentCursorPt().x, 70);
  EXPECT_DOUBLE_EQ(plan.CurrentCursorNEZ().north, 40);
}

// Notifications still queued when the window goes point into it: they are taken back, while
// another window's stay queued for the owner.
TEST_F(PlanWndWindow, DestroyingTakesBackItsQueuedNotifications)
{
  SignallingPlanWnd other;
  ASSERT_TRUE(other.Create(nullptr, L"other", WS_CHILD | WS_VISIBLE, CRect(0, 250, 100, 300), &owner, 2));
  other.SetContext(nullptr, &owner, 1);
  plan.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  other.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  plan.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  const WPARAM gone = reinterpret_cast<WPARAM>(&plan.CurrentCursorPt());
  plan.DestroyWindow();
  Pump();
  ASSERT_EQ(owner.seen.size(), 1u);
  EXPECT_NE(owner.seen[0].wParam, gone);
  EXPECT_EQ(owner.seen[0].wParam, reinterpret_cast<WPARAM>(&other.CurrentCursorPt()));
  other.DestroyWindow();
}

// Setters and views from other threads while the render thread draws, and the window destroyed
// with renders still requested.
TEST_F(PlanWndWindow, SettersAndDestructionRaceTheRenderThreadCleanly)
{
  std::vector<CPlanWndRegion> regions(1);
  regions[0].push_back(CGeoPoint(geo_nee{-50, -50, 0}));
  regions[0].push_back(CGeoPoint(geo_nee{50, 50, 0}));
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  threads.emplace_back([&] {
    for (int i = 0; !stop; ++i)
      plan.SetView(i % 7, i % 5, (i % 3) * 0.1, 1 + i % 4, 0);
  });
  threads.emplace_back([&] {
    for (int i = 0; !stop; ++i) {
      plan.SetTargetPoint(geo_nee{double(i), double(i), 0}, i, nullptr);
      plan.SetCurrentPosition(geo_nee{double(i), 0, 0});
      plan.SetRegions(regions);
      plan.SetText(nullptr, i % 100, 0, nullptr, 0, 0);
      plan.RemoveAllText();
    }
  });
  while (plan.renders < 20)
    ASSERT_EQ(::WaitForSingleObject(plan.rendered, 10000), WAIT_OBJECT_0);
  stop = true;
  for (auto& t : threads)
    t.join();
  for (int i = 0; i < 10; ++i)
    plan.Refresh();
  plan.DestroyWindow();
  EXPECT_EQ(plan.m_hWnd, nullptr);
}
