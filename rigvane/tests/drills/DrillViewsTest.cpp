// The drill through the machine views' own drawing: the plan window's machine pass shows the two
// markers (the machine origin and the boom pivot's plan point below the main antenna) a boom
// pivot's distance apart, and the profile window on its drawing thread shows the tracks at the
// size of their closed form.
#include "rigvane/tests/drills/DrillTestSupport.h"

#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "rigvane/tests/support/PlanWindowTestSupport.h"
#include "rigvane/tests/support/ViewTestSupport.h"
#include "rigvane/views/ProfileWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace drill_views_test {
namespace {

constexpr COLORREF kBackground = RGB(20, 40, 200);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr double kSlack = 3.0;

using viewtest::TestPlanWnd;

class DrillWindows : public viewtest::HostedViewTest {
protected:
  void SetUp() override
  {
    viewtest::HostedViewTest::SetUp();
    // Boom 4 m, no secondary boom (O = 4, track step w = 0.2); the antenna baseline 2 m (B = 2.2);
    // the boom pivot 1 m behind the main antenna.
    XMLDrill r;
    r.BoomLength = 4.0;
    r.BoomPivotHeightAboveTracks = 2.0;
    r.MainOffsetAhead = 1.0;
    r.MainOffsetAbove = 0.5;
    r.AuxOffsetAhead = 1.0;
    r.AuxOffsetAbove = 0.5;
    r.AuxOffsetRight = 2.0;
    rig = drilltest::DrillFromRecord(r);
    rig->SetBodyColor(RGB(200, 160, 40));
    rig->UpdateArmAngles(0.3, 0.0, 0.5, 0.0);
    rig->UpdatePosition(at, 0.0, 0.0, 0.0, 0.0);
  }
  void TearDown() override
  {
    // The windows' drawing threads stop before the machine they draw goes.
    EndViews();
    viewtest::HostedViewTest::TearDown();
  }
  template <class Window> bool Draw(Window* window, double scale)
  {
    const unsigned long frames = window->DrawingThread().FrameCount();
    clock.now += 150;
    CGeoPoint point = at;
    window->SetView(rig.get(), point, 0.0, 0.0, scale, 0);
    return window->DrawingThread().WaitForFrames(frames + 1, viewtest::kBound);
  }

  CGeoPoint at{1000.0, 2000.0, 30.0};
  std::unique_ptr<drilltest::OpenDrill> rig;
};

TEST_F(DrillWindows, ThePlanWindowShowsTheMarkersABoomPivotApart)
{
  TestPlanWnd window;
  // 40 pixels a metre, the machine at the centre.
  ASSERT_TRUE(window.ShowAt(400, 400, 2000.0, 1000.0, 40.0, kBackground));
  window.SetMachine(rig.get());
  window.DrawMachines();
  // Two diamonds of half-diagonal 0.1 m, 1 m apart along the machine (north up the window).
  const drawtest::Box markers = window.BoxOf(kGreen);
  ASSERT_FALSE(markers.Empty());
  EXPECT_NEAR(markers.bottom - markers.top, 1.2 * 40.0, kSlack);
  EXPECT_NEAR(markers.right - markers.left, 0.2 * 40.0, kSlack);
  EXPECT_FALSE(window.BoxOf(rig->GetBodyColor()).Empty());
  window.SetMachine(nullptr);
}

TEST_F(DrillWindows, TheProfileWindowDrawsTheTracksAtTheirSize)
{
  auto* window = new CProfileWnd(clock.Source());
  ASSERT_TRUE(Host(window, 600, 400));
  ASSERT_TRUE(Draw(window, 40.0));
  const CRect tracks =
      viewtest::BoundsOf(window->BackBuffers(), rig->GetPropulsionColor(),
                         CRect(0, 0, window->BackBuffers().Width(), window->BackBuffers().Height()));
  ASSERT_FALSE(tracks.IsRectEmpty());
  // B + 2w along the machine, 2.5w high, inside a 3-pixel pen.
  EXPECT_NEAR(tracks.Width(), (2.2 + 0.4) * 40.0 - 3.0, 2 * kSlack);
  EXPECT_NEAR(tracks.Height(), 0.5 * 40.0 - 3.0, 2 * kSlack);
  EXPECT_GT(viewtest::Count(window->BackBuffers(), RGB(50, 50, 50)), 0) << "the tracks' dark grey pen";
}

} // namespace
} // namespace drill_views_test
