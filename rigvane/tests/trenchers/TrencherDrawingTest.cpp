// The trencher drawn into plan, profile and section canvases: its parts at the pixels their
// outlines map to, the boom never wider than half the body, and the body or boom red when its
// attitude cannot be trusted.
#include "rigvane/trenchers/Trencher.h"

#include "dovrel/implement/ImplementComponent.h"
#include "dovrel/implement/OrientationSensor.h"
#include "dovrel/implement/TrencherAttachment.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/tests/propulsion/SteeringRoads.h"
#include "dovrel/tests/support/implement/RecordingSteering.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "rigvane/tests/trenchers/TrencherTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <numbers>

using namespace trenchertest;
using implementtest::RecordingSteering;

namespace {

constexpr COLORREF kBackground = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// A body-mounted trencher at the grid origin heading north, its body and boom sources held and
// online unless a test takes them offline.
struct Drawn {
  explicit Drawn(double implementWidth = 0.6) : built(BuildDriven(Shape(implementWidth)))
  {
    built.trencher->Drive(&sensor);
    body = new SimulatedOrientation;
    boom = new SimulatedOrientation;
    EXPECT_TRUE(built.trencher->Chain()->SetBodyOrientationSensor(body));
    EXPECT_TRUE(built.trencher->Chain()->SetBoomOrientationSensor(boom));
    body->EnterSimulationMode(true);
    boom->EnterSimulationMode(true);
    boom->SetSimulatedMainSlope(0.4);
    built.trencher->SetHeading(0.0);
    CGeoPoint antenna(0.0, 0.0, 0.0);
    built.trencher->CalcMainCrossSlope(antenna);
  }
  static Layout Shape(double implementWidth)
  {
    Layout layout = Mount(L"Body", L"Body");
    layout.sensorInput = L"None";
    layout.trackLength = 3.0;
    layout.trackWidth = 0.5;
    layout.pivotHeight = 1.2;
    layout.implementWidth = implementWidth;
    return layout;
  }
  CTrencher& T() { return *built.trencher; }
  COLORREF BodyColour() { return T().GetBodyColor(); }
  COLORREF PropulsionColour() { return T().GetPropulsionColor(); }

  DrivenSensor sensor;
  Built built;
  SimulatedOrientation* body = nullptr;
  SimulatedOrientation* boom = nullptr;
};

// 20 pixels a metre about the grid origin at the canvas centre.
drawtest::PlanView Plan()
{
  drawtest::PlanView view;
  view.scale = 20.0;
  view.x0 = 200;
  view.y0 = 200;
  return view;
}

CGeo7PTrans SideView()
{
  const geo_nee origin{0.0, 0.0, 0.0};
  CGeo7PTrans view(origin, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
  view.Set(origin, 0.0, 0.0, 0.0, 200.0, 200.0, 200.0, 20.0, 0.0, 0.0);
  return view;
}

// A section view across the machine heading north: east to the right, the elevation turned into
// the window's y, 20 pixels a metre.
CGeo7PTrans SectionView()
{
  const geo_nee origin{0.0, 0.0, 0.0};
  CGeo7PTrans view(origin, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
  view.Set(origin, std::numbers::pi / 2, 0.0, 0.0, 200.0, 200.0, 200.0, 20.0, 0.0, 0.0);
  return view;
}

} // namespace

TEST(TrencherDrawing, ThePlanShowsTheBodyAndTracksWhereTheirOutlinesMap)
{
  Drawn d;
  ASSERT_NE(d.BodyColour(), d.PropulsionColour());
  drawtest::Canvas canvas(400, 400, kBackground);
  drawtest::PlanView view = Plan();
  d.T().DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);
  EXPECT_EQ(canvas.Count(kRed), 0);

  // The body's fill lies within its outline's box, its interior wholly the body's.
  const drawtest::Box body = drawtest::MappedBox(view, d.T().OutlinePoints(CTrencher::kBodyPlan), &d.T().Body());
  const drawtest::Box filled = canvas.BoxOf(d.BodyColour());
  ASSERT_FALSE(filled.Empty());
  EXPECT_GE(filled.left, body.left);
  EXPECT_LE(filled.right, body.right);
  EXPECT_GE(filled.top, body.top);
  EXPECT_LE(filled.bottom, body.bottom);
  // The tracks, drawn first, show outside the body (which covers their inner halves) in the
  // tracks' colour.
  const drawtest::Box left = drawtest::MappedBox(view, d.T().OutlinePoints(CTrencher::kLeftTrackPlan), &d.T().Body());
  const drawtest::Box right = drawtest::MappedBox(view, d.T().OutlinePoints(CTrencher::kRightTrackPlan), &d.T().Body());
  EXPECT_LT(left.left, body.left);
  EXPECT_GT(right.right, body.right);
  EXPECT_TRUE(canvas.Is(left.left + 2, (left.top + left.bottom) / 2, d.PropulsionColour()));
  EXPECT_TRUE(canvas.Is(right.right - 2, (right.top + right.bottom) / 2, d.PropulsionColour()));
  // Nothing of the tracks' colour lies beyond their outlines or the boom's reach behind.
  const drawtest::Box tracks = canvas.BoxOf(d.PropulsionColour());
  EXPECT_GE(tracks.left, left.left);
  EXPECT_LE(tracks.right, right.right);
  // The outline's pixels out of the tracks' reach are the body's.
  const int bodyMiddleX = (body.left + body.right) / 2, bodyMiddleY = (body.top + body.bottom) / 2;
  EXPECT_TRUE(canvas.Is(bodyMiddleX, bodyMiddleY, d.BodyColour()) ||
              canvas.Is(bodyMiddleX, bodyMiddleY, d.PropulsionColour()));
}

TEST(TrencherDrawing, ABoomWiderThanHalfTheBodyIsDrawnHalfTheBodyWide)
{
  for (double width : {0.6, 2.4}) {
    SCOPED_TRACE(width);
    Drawn d(width);
    // The boom alone is red once its source is offline; the attachment keeps its colour.
    d.boom->SetOnline(false);
    ASSERT_TRUE(d.T().BoomOrientationInvalid());
    drawtest::Canvas canvas(400, 400, kBackground);
    drawtest::PlanView view = Plan();
    d.T().DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);
    const drawtest::Box red = canvas.BoxOf(kRed);
    ASSERT_FALSE(red.Empty());
    const double drawn = std::min(width, d.T().BodyWidth() / 2.0);
    // Heading north the boom's width runs east, across the window.
    EXPECT_NEAR(red.right - red.left + 1, drawn * view.scale, 2.0);
  }
}

TEST(TrencherDrawing, AnUntrustworthyBodyIsRedInEveryView)
{
  struct Counts {
    int plan, profile, section;
  };
  auto draw = [](bool bodyOnline) {
    Drawn d;
    d.body->SetOnline(bodyOnline);
    EXPECT_EQ(d.T().BodyOrientationInvalid(), !bodyOnline);
    drawtest::Canvas plan(400, 400, kBackground), profile(400, 400, kBackground), section(400, 400, kBackground);
    drawtest::PlanView view = Plan();
    d.T().DrawPlanToDC(plan.Dc(), kBackground, &drawtest::PlanView::Map, &view);
    CGeo7PTrans side = SideView();
    d.T().DrawProfileToDC(profile.Dc(), kBackground, side);
    CGeo7PTrans across = SectionView();
    d.T().DrawSectionToDC(section.Dc(), kBackground, across);
    EXPECT_GT(400 * 400 - profile.Count(kBackground), 100);
    EXPECT_GT(400 * 400 - section.Count(kBackground), 100);
    return Counts{plan.Count(kRed), profile.Count(kRed), section.Count(kRed)};
  };
  const Counts trusted = draw(true);
  const Counts untrusted = draw(false);
  EXPECT_EQ(trusted.plan, 0);
  EXPECT_EQ(trusted.profile, 0);
  // The section's elevation marker is red either way; the body adds to it.
  EXPECT_GT(trusted.section, 0);
  EXPECT_GT(untrusted.plan, 100);
  EXPECT_GT(untrusted.profile, 100);
  EXPECT_GT(untrusted.section, trusted.section + 100);
}

TEST(TrencherDrawing, TheViewsDrawWhileTheEventThreadPosesAndSteers)
{
  const auto road = steeringtest::StraightRoad();
  Drawn d;
  d.T().Tracks()->SetSteeringSurface(road.get(), false);
  RecordingSteering steering;
  d.T().Tracks()->SetControlInterface(&steering);
  constexpr int kPasses = 200;
  std::atomic<int> passes{0};
  std::thread events([&] {
    for (int i = 0; i < kPasses; ++i) {
      CGeoPoint antenna = steeringtest::OnLead(20.0 + i * 0.2, 0.1 + i * 0.001);
      d.T().CalcMainCrossSlope(antenna);
      d.T().CalcSteering(antenna);
      passes.fetch_add(1);
    }
  });
  drawtest::Canvas canvas(400, 400, kBackground);
  CGeo7PTrans side = SideView();
  int drawn = 0;
  // The views keep drawing until the event thread is through, and at least a few times.
  while (passes.load() < kPasses || drawn < 5) {
    drawtest::PlanView view = Plan();
    view.north0 = steeringtest::kN0;
    view.east0 = steeringtest::kE0;
    d.T().DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);
    d.T().DrawProfileToDC(canvas.Dc(), kBackground, side);
    const CString text = d.T().BodyCrossTrackText();
    EXPECT_TRUE(text.IsEmpty() || text.Left(2) == L"< " || text.Left(2) == L"> ");
    ++drawn;
  }
  events.join();
  // Each pass steered: the radii, two errors and the send.
  EXPECT_EQ(steering.Calls().size(), 4u * kPasses);
  EXPECT_EQ(d.T().BodyCrossTrackText(), CTrencher::CrossTrackText(d.T().BodyCrossTrack()));
  d.T().Tracks()->SetControlInterface(nullptr);
}
