// The drill in the views, on a raster device context: the boom outlines the plan builds against
// their closed form, the feeder, rod and design line at their mapped pixels, the red parts over
// offline sensors, the profile's target circles and the line between them, the design line the
// profile always draws, the bullseye's ring and disc, the view focus points, the avoidance
// outline, the pen and brush given back, and the views drawing while the event thread moves the
// rig.
#include "rigvane/tests/drills/DrillTestSupport.h"

#include "dovrel/implement/DrillHead.h"
#include "morvath/Geo7PTrans.h"
#include "rigvane/tests/support/FakeHubSensors.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "rigvane/views/PlanView.h"
#include "rigvane/views/ProfileGeometry.h"
#include "tessam/GeoNavIterator.h"
#include "tessam/GeoPolyLine.h"
#include "testsupport/WaitFor.h"
#include "zentha/DrawingHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <numbers>
#include <thread>
#include <vector>

namespace drill_drawing_test {

using drilltest::NamedHead;
using drilltest::OpenDrill;
using rigvanetest::FakeTiltSensor;

constexpr COLORREF kBackground = RGB(20, 40, 60);
constexpr COLORREF kBody = RGB(200, 160, 40);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kLightGreen = RGB(153, 255, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr double kPi = std::numbers::pi;
// The rig stands at grid (north 1000, east 2000, elevation 100), facing north.
constexpr double kNorth = 1000.0, kEast = 2000.0, kElevation = 100.0;

COLORREF Outline()
{
  return _complementarycolor(kBackground);
}

// Boom 4 m, secondary boom 2 m, the boom pivot 1 m behind and 0.5 m below the main antenna,
// the auxiliary antenna 2 m to its right; one head, 3 m from its pivot to the top of frame and
// 1 m to the tip.
XMLDrill RigRecord(WORD flags)
{
  XMLDrill r;
  r.BoomLength = 4.0;
  r.SecondaryBoomLength = 2.0;
  r.Flags = flags;
  r.BoomPivotHeightAboveTracks = 2.0;
  r.MainOffsetAhead = 1.0;
  r.MainOffsetAbove = 0.5;
  r.AuxOffsetAhead = 1.0;
  r.AuxOffsetAbove = 0.5;
  r.AuxOffsetRight = 2.0;
  XMLDrillHead head = NamedHead(L"Hammer");
  head.HeadPivotToTopOfFrame = 3.0;
  head.HeadPivotToTip = 1.0;
  r.Heads = {head};
  r.CurrentHead = L"Hammer";
  return r;
}

// A rig placed and posed: the points worked out as the event thread works them out.
std::unique_ptr<OpenDrill> PosedRig(WORD flags, double boom = 0.3, double secondary = -0.2, double head = 0.5)
{
  auto rig = drilltest::DrillFromRecord(RigRecord(flags));
  rig->SetBodyColor(kBody);
  rig->Body() = CGeo7PTrans(geo_nee{0.0, 0.0, 0.0}, 0.0, 0.0, 0.0, kEast, kNorth, kElevation, 1.0, 0.0, 0.0);
  rig->UpdateArmAngles(boom, secondary, head, 0.0);
  rig->ComputePoints();
  return rig;
}

CGeoPoint Grid(double north, double east, double elevation)
{
  return CGeoPoint(north, east, elevation);
}
CGeoPoint Moved(CGeoPoint p, double north, double east, double up = 0.0)
{
  return CGeoPoint(p.Northing() + north, p.Easting() + east, p.Elevation() + up);
}

POINT PlanPixel(drawtest::PlanView& view, const CGeoPoint& p, CGeo7PTrans* frame = nullptr)
{
  POINT w{};
  drawtest::PlanView::Map(&view, p, frame, w);
  return w;
}

// The pixels of a colour in a window box (edges included).
int CountIn(const drawtest::Canvas& canvas, COLORREF colour, int left, int top, int right, int bottom)
{
  int n = 0;
  for (int y = std::max(0, top); y <= std::min(canvas.Height() - 1, bottom); ++y)
    for (int x = std::max(0, left); x <= std::min(canvas.Width() - 1, right); ++x)
      n += canvas.At(x, y) == colour;
  return n;
}

// A profile view of 50 pixels a metre looking north at `centre`, 600 by 600.
CGeo7PTrans ProfileAt(const CGeoPoint& centre, double scale = 50.0)
{
  CGeoPoint c = centre;
  geo_nee position{};
  c.GetGrid(position);
  CGeo7PTrans view;
  ProfileSetViewTransform(view, position, 0.0, scale, 600, 600);
  return view;
}

// A section view of 50 pixels a metre across the north axis at `centre` (window (300, 300)):
// east to the right, up the window.
CGeo7PTrans SectionAt(const CGeoPoint& centre)
{
  CGeoPoint c = centre;
  geo_nee origin{};
  c.GetGrid(origin);
  return CGeo7PTrans(origin, -kPi / 2, 0.0, 0.0, 300.0 - origin.east, 300.0 - origin.north, 0.0, 50.0, 0.0,
                     0.0);
}

POINT ProfilePixel(CGeo7PTrans& view, const CGeoPoint& p)
{
  CGeoPoint q = p;
  geo_nee g{};
  q.GetGrid(g);
  return ProfileWorldToWindow(view, g);
}

} // namespace drill_drawing_test

using namespace drill_drawing_test;

TEST(DrillDrawing, TheBoomPlanOutlinesAgainstTheirClosedForm)
{
  struct Case {
    const char* what;
    WORD flags;
    double boom, secondary, swing;
  };
  const Case cases[] = {
      {"level boom, no secondary boom", 0, 0.0, 0.0, 0.0},
      {"raised boom and secondary boom", CDrillMachine::kSecondaryBoomFlag, 0.3, -0.2, 0.0},
      {"angles past pi wrap once", CDrillMachine::kSecondaryBoomFlag, 3.5, -3.5, 0.0},
      {"an angle of pi stays", CDrillMachine::kSecondaryBoomFlag, kPi, 0.1, 0.0},
      {"swung a quarter turn", CDrillMachine::kSecondaryBoomFlag | CDrillMachine::kSwingFlag, 0.3, -0.2,
       kPi / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XMLDrill record = RigRecord(c.flags);
    record.BoomPivotAheadOfSwingPivot = 0.5;
    record.BoomPivotRightOfSwingPivot = -0.25;
    auto rig = drilltest::DrillFromRecord(record);
    rig->UpdateArmAngles(c.boom, c.secondary, 0.5, 0.0);
    rig->SetSwing(c.swing);
    rig->ComputePoints();
    const auto outlines = rig->BoomPlanOutlines();

    // The pivot before the swing is (-1, 0); L = 4, w = 0.6, t = 0.06.
    const double w = 0.6, t = 0.06, h = 0.3, E = 0.0, N0 = -1.0;
    const double b = 4.0 * std::cos(c.boom);
    const double s = (c.flags & CDrillMachine::kSecondaryBoomFlag) ? 2.0 * std::cos(c.secondary) : 0.0;
    const double N1 = -1.0 + b;
    std::vector<std::pair<double, double>> boom = {
        {N0, E - h - t},         {N0 + b + t, E - h - t}, {N0 + b + t, E - h},     {N0 + b + t - w, E - h},
        {N0 + b + t - w, E + h}, {N0 + b + t, E + h},     {N0 + b + t, E + h + t}, {N0, E + h + t}};
    std::vector<std::pair<double, double>> second;
    if (c.flags & CDrillMachine::kSecondaryBoomFlag)
      second = {{N1, E - h},
                {N1 + t, E - h},
                {N1 + t, E - h - t},
                {N1 + t + s, E - h - t},
                {N1 + t + s, E - h},
                {N1 + t + s - w, E - h},
                {N1 + t + s - w, E + h},
                {N1 + t + s, E + h},
                {N1 + t + s, E + h + t},
                {N1 + t, E + h + t},
                {N1 + t, E + h},
                {N1, E + h}};
    // The swing turns them about the swing pivot, 0.5 behind and 0.25 left of the boom pivot's
    // mirror: (-1.5, 0.25).
    const double swing = (c.flags & CDrillMachine::kSwingFlag) ? c.swing : 0.0;
    CGeoPoint pivot = rig->Point(CDrillMachine::kSwingPivot);
    if (c.flags & CDrillMachine::kSwingFlag) {
      EXPECT_NEAR(pivot.Northing(), -1.5, 1e-12);
      EXPECT_NEAR(pivot.Easting(), 0.25, 1e-12);
    }
    geo_nee origin{};
    pivot.GetGrid(origin);
    CGeo7PTrans turn(origin, 0.0, 0.0, swing, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
    const auto expect = [&](const std::vector<CGeoPoint>& actual,
                            const std::vector<std::pair<double, double>>& local, const char* which) {
      ASSERT_EQ(actual.size(), local.size()) << which;
      for (std::size_t i = 0; i < local.size(); ++i) {
        CGeoPoint e(local[i].first, local[i].second, 0.0);
        e.GridTransform(turn);
        CGeoPoint a = actual[i];
        EXPECT_NEAR(a.Northing(), e.Northing(), 1e-9) << which << " " << i;
        EXPECT_NEAR(a.Easting(), e.Easting(), 1e-9) << which << " " << i;
        EXPECT_NEAR(a.Elevation(), 0.0, 1e-9) << which << " " << i;
      }
    };
    expect(outlines[0], boom, "main boom");
    expect(outlines[1], second, "secondary boom");
    if (c.flags & CDrillMachine::kSwingFlag) {
      // Swung once: the boom's far end lies on the line from the swing pivot to the head pivot.
      CGeoPoint head = rig->Point(CDrillMachine::kHeadPivot);
      CGeoPoint end = outlines[1][3];
      const double toHead = std::atan2(head.Easting() - 0.25, head.Northing() + 1.5);
      const double toEnd = std::atan2(end.Easting() - 0.25, end.Northing() + 1.5);
      EXPECT_NEAR(toEnd, toHead, 0.1);
    }
  }
}

TEST(DrillDrawing, ThePlanDrawsTheFeederTheRodAndTheDesignLineAtTheirPixels)
{
  struct Case {
    const char* what;
    double tipEast;   // the tip east of the collar (m)
    double scale;     // pixels a metre
    bool rod;         // drawn
    bool designValid; // the design line's end has an elevation
  };
  const Case cases[] = {
      {"a rod a metre long", 1.0, 50.0, true, true},
      {"a rod just longer than a centimetre", 0.011, 2000.0, true, false},
      {"tip and collar within a centimetre: no rod", 0.009, 2000.0, false, true},
      {"no design below the feeder: no design line", 1.0, 50.0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto rig = PosedRig(0);
    auto& head = rig->DrawnHead();
    ASSERT_TRUE(head.valid);
    CGeoPoint collar = head.collar;
    head.tip = Moved(collar, 0.0, c.tipEast);
    // The design 40 pixels west of the collar.
    CGeoPoint designEnd = Moved(collar, 0.0, -40.0 / c.scale);
    if (!c.designValid)
      designEnd.SetGridElevation(GEO_UNSET);
    head.surface = CGeoLine(collar, designEnd);

    drawtest::Canvas canvas(600, 600, kBackground);
    drawtest::PlanView view = drawtest::PlanViewAt(collar.Northing(), collar.Easting(), c.scale, 300, 300);
    rig->DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);

    // The feeder, 7 pixels wide, from the top of frame to the collar.
    const POINT top = PlanPixel(view, head.topOfFrame);
    const POINT bottom = PlanPixel(view, collar);
    ASSERT_EQ(bottom.x, 300);
    if (c.scale == 50.0) {
      EXPECT_TRUE(canvas.Is((top.x + bottom.x) / 2, (top.y + bottom.y) / 2, Outline()));
      EXPECT_TRUE(canvas.Is((top.x + bottom.x) / 2 + 3, (top.y + bottom.y) / 2, Outline()));
      EXPECT_FALSE(canvas.Is((top.x + bottom.x) / 2 + 5, (top.y + bottom.y) / 2, Outline()));
    }
    // The rod, dotted, east of the collar; the design line, dotted, west of it.
    const POINT tip = PlanPixel(view, head.tip);
    const int rodPixels = CountIn(canvas, Outline(), bottom.x + 6, bottom.y - 3, tip.x, bottom.y + 3);
    if (c.rod) {
      EXPECT_GT(rodPixels, (tip.x - bottom.x - 6) / 2);
    } else {
      EXPECT_EQ(CountIn(canvas, Outline(), bottom.x + 6, bottom.y - 3, bottom.x + 40, bottom.y + 3), 0);
    }
    const int designPixels =
        CountIn(canvas, Outline(), bottom.x - 30, bottom.y - 1, bottom.x - 6, bottom.y + 1);
    if (c.designValid) {
      EXPECT_GT(designPixels, 5);
    } else {
      EXPECT_EQ(designPixels, 0);
    }
  }
}

TEST(DrillDrawing, APartOverAnOfflineSensorIsRedUnlessTheSimulatorRuns)
{
  enum State { kMissing, kOnline, kOffline };
  struct Case {
    const char* what;
    WORD flags;
    bool simulating;
    State body, boom, secondary;
    bool redBody, redBoom, redSecondary;
  };
  constexpr WORD kSecondary = CDrillMachine::kSecondaryBoomFlag;
  const Case cases[] = {
      {"all online", kSecondary, false, kOnline, kOnline, kOnline, false, false, false},
      {"no sensors at all", kSecondary, false, kMissing, kMissing, kMissing, false, false, false},
      {"body offline", kSecondary, false, kOffline, kOnline, kOnline, true, false, false},
      {"boom offline", kSecondary, false, kOnline, kOffline, kMissing, false, true, false},
      {"secondary boom offline", kSecondary, false, kOnline, kOnline, kOffline, false, false, true},
      {"all offline in the simulator", kSecondary, true, kOffline, kOffline, kOffline, false, false, false},
      {"no secondary boom: its offline sensor draws nothing", 0, false, kOnline, kOnline, kOffline, false,
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeTiltSensor body, boom, secondary;
    const auto link = [](FakeTiltSensor& sensor, State state) -> vendrak::CAttitudeSensor* {
      sensor.Set(0.0f, 0.0f, state == kOnline);
      return state == kMissing ? nullptr : &sensor;
    };
    // A level rig: boom 4 m from (-1, 0), secondary boom 2 m on from (3, 0).
    auto rig = PosedRig(c.flags, 0.0, 0.0, 0.5);
    rig->Link(link(body, c.body), link(boom, c.boom), link(secondary, c.secondary), nullptr, nullptr);
    rig->SetSimulating(c.simulating);

    drawtest::Canvas canvas(800, 800, kBackground);
    drawtest::PlanView view = drawtest::PlanViewAt(kNorth, kEast, 50.0, 400, 500);
    rig->DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);
    rig->Link(nullptr, nullptr, nullptr, nullptr, nullptr);

    // A point of the body beside the boom, of the main boom, of the secondary boom.
    const POINT bodyOnly = PlanPixel(view, Grid(kNorth - 1.2, kEast + 0.8, 0.0));
    const POINT boomMiddle = PlanPixel(view, Grid(kNorth + 1.5, kEast, 0.0));
    const POINT secondMiddle = PlanPixel(view, Grid(kNorth + 3.9, kEast, 0.0));
    EXPECT_TRUE(canvas.Is(bodyOnly.x, bodyOnly.y, c.redBody ? kRed : kBody));
    EXPECT_TRUE(canvas.Is(boomMiddle.x, boomMiddle.y, c.redBoom ? kRed : kBody));
    if (c.flags & kSecondary) {
      EXPECT_TRUE(canvas.Is(secondMiddle.x, secondMiddle.y, c.redSecondary ? kRed : kBody));
    } else {
      EXPECT_TRUE(canvas.Is(secondMiddle.x, secondMiddle.y, kBackground));
    }
    if (!c.redBody && !c.redBoom && !c.redSecondary) {
      EXPECT_EQ(canvas.Count(kRed), 0);
    }
  }
}

TEST(DrillDrawing, TheProfileCirclesTheTargetAndJoinsTheCirclesUnlessTheViewHasNoScale)
{
  for (const double scale : {50.0, 0.0}) {
    SCOPED_TRACE(scale);
    auto rig = PosedRig(0);
    // The hole: from 4 m ahead of the rig down 3 m to its bottom, and a plane to drill to.
    const CGeoPoint designCollar = Grid(kNorth + 4.0, kEast, kElevation - 2.0);
    const CGeoPoint holeBottom = Grid(kNorth + 4.0, kEast, kElevation - 5.0);
    CGeoNavIterator navigation;
    CGeoLine hole(designCollar, holeBottom);
    navigation.SetTargetLine(hole);
    CGeoPlane plane;
    plane.SetFlatPlane(geo_nee{kNorth, kEast, kElevation - 5.0});
    navigation.SetTargetPlane(plane);
    ASSERT_NE(navigation.TargetPlane(), nullptr);
    rig->navigation = &navigation;
    rig->SetDesignCollar(designCollar);

    drawtest::Canvas canvas(600, 600, kBackground);
    CGeo7PTrans view = ProfileAt(Grid(kNorth + 4.0, kEast, kElevation - 3.5), scale);
    rig->DrawProfileToDC(canvas.Dc(), kBackground, view);
    rig->navigation = nullptr;

    const POINT top = ProfilePixel(view, designCollar);
    const POINT bottom = ProfilePixel(view, holeBottom);
    if (scale > 0.0) {
      // 150 pixels apart, each circle of radius 15 hollow, the green line between their rims.
      ASSERT_EQ(std::abs(bottom.y - top.y), 150);
      for (const POINT& centre : {top, bottom}) {
        EXPECT_FALSE(canvas.Is(centre.x, centre.y, Outline()));
        EXPECT_GT(CountIn(canvas, Outline(), centre.x - 17, centre.y - 1, centre.x - 13, centre.y + 1), 0);
        EXPECT_GT(CountIn(canvas, Outline(), centre.x + 13, centre.y - 1, centre.x + 17, centre.y + 1), 0);
      }
      const int lower = std::min(top.y, bottom.y), upper = std::max(top.y, bottom.y);
      EXPECT_TRUE(canvas.Is(top.x, (top.y + bottom.y) / 2, kGreen));
      EXPECT_EQ(CountIn(canvas, kGreen, top.x - 3, lower - 10, top.x + 3, lower + 12), 0);
      EXPECT_EQ(CountIn(canvas, kGreen, top.x - 3, upper - 12, top.x + 3, upper + 10), 0);
    } else {
      // Everything at one pixel: the circles drawn there, no line.
      EXPECT_EQ(top.x, bottom.x);
      EXPECT_EQ(top.y, bottom.y);
      EXPECT_GT(CountIn(canvas, Outline(), top.x - 17, top.y - 1, top.x - 13, top.y + 1), 0);
      EXPECT_EQ(canvas.Count(kGreen), 0);
    }
  }
}

TEST(DrillDrawing, TheProfileAndSectionAlwaysDrawTheDesignLineInWhiteWithACrossAtItsEnd)
{
  auto rig = PosedRig(0);
  auto& head = rig->DrawnHead();
  CGeoPoint collar = head.collar;
  // The design 2 m below the collar.
  head.surface = CGeoLine(collar, Moved(collar, 0.0, 0.0, -2.0));
  CGeoPoint centre = Moved(collar, 0.0, 0.0, -1.0);
  for (const bool section : {false, true}) {
    SCOPED_TRACE(section ? "section" : "profile");
    CGeo7PTrans view = section ? SectionAt(centre) : ProfileAt(centre);
    drawtest::Canvas canvas(600, 600, kBackground);
    if (section)
      rig->DrawSectionToDC(canvas.Dc(), kBackground, view);
    else
      rig->DrawProfileToDC(canvas.Dc(), kBackground, view);
    geo_nee a{}, b{};
    CGeoPoint start = head.surface.StartPt(), end = head.surface.EndPt();
    start.GetGrid(a);
    end.GetGrid(b);
    view.Transform(a);
    view.Transform(b);
    // The view's horizontal axis: the profile's is its elevation, the section's its east.
    const int x = static_cast<int>(section ? a.east : a.elev);
    const int y0 = static_cast<int>(a.north), y1 = static_cast<int>(b.north);
    ASSERT_EQ(std::abs(y1 - y0), 100);
    EXPECT_GT(CountIn(canvas, kWhite, x - 2, std::min(y0, y1) + 30, x + 2, std::max(y0, y1) - 30), 10);
    // The cross: 20 pixels each way at the end.
    EXPECT_TRUE(canvas.Is(x - 19, y1, Outline()));
    EXPECT_TRUE(canvas.Is(x + 19, y1, Outline()));
    // The section draws no outlines: nothing in the body colour.
    if (section) {
      EXPECT_EQ(canvas.Count(kBody), 0);
    } else {
      EXPECT_GT(canvas.Count(kBody), 0);
    }
  }
}

TEST(DrillDrawing, TheBullseyeRingsTheBottomOffsetAndFillsTheCollarOffset)
{
  for (const bool onTarget : {true, false}) {
    SCOPED_TRACE(onTarget);
    auto rig = PosedRig(0);
    // Collar offsets 0.2 east, 0.4 north; bottom offsets 1 west, 0.6 south.
    rig->SetTargetOffsetLines(CGeoLine(Grid(0, 0, 0), Grid(0.4, 0.2, 0)),
                              CGeoLine(Grid(0, 0, 0), Grid(-0.6, -1.0, 0)));
    // 100 pixels a metre about (300, 300): north down the window.
    CGeo7PTrans view(geo_nee{0.0, 0.0, 0.0}, 0.0, 0.0, 0.0, 300.0, 300.0, 0.0, 100.0, 0.0, 0.0);
    drawtest::Canvas canvas(600, 600, kBackground);
    rig->DrawBullseyeToDC(canvas.Dc(), kBackground, view, onTarget);

    geo_nee ring{0.6, -1.0, 0.0}, disc{-0.4, 0.2, 0.0};
    view.Transform(ring);
    view.Transform(disc);
    const POINT r{static_cast<LONG>(ring.east), static_cast<LONG>(ring.north)};
    const POINT d{static_cast<LONG>(disc.east), static_cast<LONG>(disc.north)};
    const COLORREF fill = onTarget ? kLightGreen : kRed;
    EXPECT_TRUE(canvas.Is(d.x, d.y, fill));
    EXPECT_TRUE(canvas.Is(d.x + 16, d.y, fill));
    EXPECT_FALSE(canvas.Is(d.x + 20, d.y, fill));
    EXPECT_TRUE(canvas.Is(r.x, r.y, kBackground)); // a hollow ring
    EXPECT_GT(CountIn(canvas, Outline(), r.x + 23, r.y - 1, r.x + 27, r.y + 1), 0);
    EXPECT_GT(CountIn(canvas, Outline(), r.x - 1, r.y - 27, r.x + 1, r.y - 23), 0);
    EXPECT_EQ(canvas.Count(onTarget ? kRed : kLightGreen), 0);
  }
}

TEST(DrillDrawing, TheViewsFocusAheadOfTheBoomPivotOrOnThePrimaryPoint)
{
  struct Case {
    const char* what;
    double plan, profile;
  };
  constexpr double kUnset = 2e-308;
  const Case cases[] = {
      {"no distances: both on the primary point", kUnset, kUnset},
      {"both ahead of the pivot", 2.5, -1.0},
      {"only the plan's", 3.0, kUnset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XMLDrill record = RigRecord(0);
    record.PlanViewFocusDistFromBoomPivot = c.plan;
    record.ProfileViewFocusDistFromBoomPivot = c.profile;
    auto rig = drilltest::DrillFromRecord(record);
    // Turned a quarter to the east and pitched: the focus goes through the whole body frame.
    rig->Body() =
        CGeo7PTrans(geo_nee{0.0, 0.0, 0.0}, -0.1, 0.0, kPi / 2, kEast, kNorth, kElevation, 1.0, 0.0, 0.0);
    rig->UpdateArmAngles(0.3, 0.0, 0.5, 0.0);
    rig->ComputePoints();
    CGeoPoint plan, profile, primary;
    rig->GetViewPoints(plan, profile, primary);
    CGeoPoint expectedPrimary;
    ASSERT_TRUE(rig->Head()->GetPrimaryPOI(expectedPrimary, true));
    EXPECT_TRUE(primary.Is3DGridEqual(expectedPrimary, 1e-9));
    const auto expected = [&](double distance) {
      if (distance == kUnset)
        return expectedPrimary;
      CGeoPoint ahead(-1.0 + distance, 0.0, -0.5);
      ahead.GridTransform(rig->Body());
      return ahead;
    };
    CGeoPoint planExpected = expected(c.plan), profileExpected = expected(c.profile);
    EXPECT_TRUE(plan.Is3DGridEqual(planExpected, 1e-9));
    EXPECT_TRUE(profile.Is3DGridEqual(profileExpected, 1e-9));
    if (c.plan != kUnset) { // a quarter turn east: ahead is grid east
      EXPECT_GT(plan.Easting(), kEast);
    }
  }
}

TEST(DrillDrawing, TheAvoidanceOutlineFromTheAntennaBaseline)
{
  struct Case {
    const char* what;
    double mainRight, mainAhead, auxRight, auxAhead;
  };
  const Case cases[] = {
      {"zero antenna offsets: no width, no length", 0.0, 0.0, 0.0, 0.0},
      {"main behind, auxiliary to the right", 0.5, -1.0, -1.5, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XMLDrill record = RigRecord(0);
    record.MainOffsetRight = c.mainRight;
    record.MainOffsetAhead = c.mainAhead;
    record.AuxOffsetRight = c.auxRight;
    record.AuxOffsetAhead = c.auxAhead;
    auto rig = drilltest::DrillFromRecord(record);
    rig->Body() =
        CGeo7PTrans(geo_nee{0.0, 0.0, 0.0}, 0.0, 0.0, 0.0, kEast, kNorth, kElevation, 1.0, 0.0, 0.0);
    rig->UpdateArmAngles(0.3, 0.0, 0.5, 0.0);
    rig->ComputePoints();
    CGeoPolyLine polygon;
    polygon.Add(Grid(1, 2, 3)); // reset first
    ASSERT_TRUE(rig->CreateAvoidancePolygon(polygon, 7.0));

    CGeoPoint H = rig->Point(CDrillMachine::kHeadPivot);
    CGeoPoint P = rig->Point(CDrillMachine::kBoomPivot);
    const double W = 1.2 * (std::fabs(c.auxRight) + std::fabs(c.mainRight));
    const double D = std::fabs(c.auxAhead) + std::fabs(c.mainAhead);
    const double G = P.Elevation() - 2.0;
    const double N = P.Northing(), E = P.Easting();
    const std::vector<CGeoPoint> local = {H,
                                          Grid(N + D, H.Easting(), G),
                                          Grid(N + D, E - W / 2, G),
                                          Grid(N - D, E - W / 2, G),
                                          Grid(N - D, E + W / 2, G),
                                          Grid(N + D, E + W / 2, G),
                                          Grid(N + D, E, G),
                                          H};
    ASSERT_EQ(polygon.size(), local.size());
    EXPECT_TRUE(polygon.IsClosed());
    for (std::size_t i = 0; i < local.size(); ++i) {
      CGeoPoint e = Moved(local[i], kNorth, kEast, kElevation);
      EXPECT_TRUE(polygon[i].Is3DGridEqual(e, 1e-9)) << i;
    }
    if (W == 0.0) { // five copies of the pivot's ground point between the head pivot's
      for (std::size_t i = 2; i < 7; ++i)
        EXPECT_TRUE(polygon[i].Is3DGridEqual(polygon[6], 1e-12)) << i;
    }
  }
}

TEST(DrillDrawing, EveryDrawingGivesBackThePenAndBrushItFound)
{
  auto rig = PosedRig(CDrillMachine::kSecondaryBoomFlag);
  CGeoNavIterator navigation;
  CGeoLine hole(Grid(kNorth + 4.0, kEast, kElevation - 2.0), Grid(kNorth + 4.0, kEast, kElevation - 5.0));
  navigation.SetTargetLine(hole);
  CGeoPlane plane;
  plane.SetFlatPlane(geo_nee{kNorth, kEast, kElevation - 5.0});
  navigation.SetTargetPlane(plane);
  rig->navigation = &navigation;
  *rig->RenderFlags() |= 2;
  CGeo7PTrans profile = ProfileAt(Grid(kNorth + 3.0, kEast, kElevation));
  drawtest::PlanView plan = drawtest::PlanViewAt(kNorth, kEast, 50.0, 300, 300);
  const std::vector<std::pair<const char*, std::function<void(CDC*)>>> drawings = {
      {"plan", [&](CDC* dc) { rig->DrawPlanToDC(dc, kBackground, &drawtest::PlanView::Map, &plan); }},
      {"profile", [&](CDC* dc) { rig->DrawProfileToDC(dc, kBackground, profile); }},
      {"section", [&](CDC* dc) { rig->DrawSectionToDC(dc, kBackground, profile); }},
      {"bullseye", [&](CDC* dc) { rig->DrawBullseyeToDC(dc, kBackground, profile, true); }},
  };
  for (const auto& [what, draw] : drawings) {
    SCOPED_TRACE(what);
    drawtest::Canvas canvas(600, 600, kBackground);
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    CBrush brush;
    brush.CreateSolidBrush(RGB(4, 5, 6));
    canvas.Dc()->SelectObject(&pen);
    canvas.Dc()->SelectObject(&brush);
    draw(canvas.Dc());
    EXPECT_EQ(canvas.Dc()->GetCurrentPen()->m_hObject, pen.m_hObject);
    EXPECT_EQ(canvas.Dc()->GetCurrentBrush()->m_hObject, brush.m_hObject);
    EXPECT_GT(canvas.Count(Outline()), 0);
  }
  rig->navigation = nullptr;
}

// A plan view zoomed in to a million pixels a metre with its window's (50, 50) on a grid point.
class ZoomedPlanView : public CPlanView {
public:
  ZoomedPlanView(double north, double east)
  {
    SetView(geo_nee{north + 50.0 / kScale, east - 50.0 / kScale, 0.0}, kScale, 0.0);
  }
  static constexpr double kScale = 1e6;
};

// The rig 3 km north or south of a zoomed-in plan view, straight above or below its middle (its
// points past the int range, which the view cuts to the end of that range): the arms of its
// cross hairs and of the target plane's cross, added to the cut point, must not wrap round into
// the view.
TEST(DrillDrawing, TheMarksOfARigFarOffAZoomedInPlanViewStayOutOfIt)
{
  auto rig = PosedRig(CDrillMachine::kSecondaryBoomFlag);
  CGeoNavIterator navigation;
  const double collarEast = rig->DrawnHead().collar.Easting();
  CGeoLine hole(Grid(kNorth + 4.0, collarEast, kElevation - 2.0),
                Grid(kNorth + 4.0, collarEast, kElevation - 5.0));
  navigation.SetTargetLine(hole);
  CGeoPlane plane;
  plane.SetFlatPlane(geo_nee{kNorth, collarEast, kElevation - 5.0});
  navigation.SetTargetPlane(plane);
  rig->navigation = &navigation;
  *rig->RenderFlags() |= 2;
  CGeoPoint collar = rig->DrawnHead().collar;
  for (double away : {0.0, 3000.0, -3000.0}) {
    SCOPED_TRACE(away);
    ZoomedPlanView view(collar.Northing() - away, collar.Easting());
    drawtest::Canvas canvas(100, 100, kBackground);
    rig->DrawPlanToDC(canvas.Dc(), kBackground, &CPlanView::MachineToWindow, static_cast<CPlanView*>(&view));
    if (away == 0.0)
      EXPECT_GT(canvas.Count(Outline()), 0) << "the rig in view";
    else
      EXPECT_EQ(canvas.Count(kBackground), 100 * 100) << canvas.Picture(Outline());
  }
  rig->navigation = nullptr;
}

// A profile or section view zoomed in to a million pixels a metre on a point 100 m from the rig:
// the rig's lines, crosses and target circles lie past the int range of window pixels and stay
// out of the view, and the design line from the view's middle to a point 3 km off runs from the
// middle toward that point. Cut to ints on their own, the far points wrapped round: the design
// line ran the other way and the crosses' arms crossed the whole view.
TEST(DrillDrawing, AZoomedInProfileOrSectionDrawsOnlyWhatReachesItAndTowardWhereItLies)
{
  const struct {
    const char* what;
    bool section;
    double north, east, up; // from the view's middle to the design line's far end
  } cases[] = {
      {"profile, ahead", false, 3000.0, 0.0, 0.0},
      {"profile, below", false, 0.0, 0.0, -3000.0},
      {"profile, behind and up", false, -3000.0, 0.0, 2000.0},
      {"section, east", true, 0.0, 3000.0, 0.0},
      {"section, west and down", true, 0.0, -3000.0, -1000.0},
      {"section, up", true, 0.0, 0.0, 3000.0},
  };
  constexpr double kZoom = 1e6;
  auto rig = PosedRig(CDrillMachine::kSecondaryBoomFlag);
  *rig->RenderFlags() |= 2;
  CGeoNavIterator navigation;
  CGeoLine hole(Grid(kNorth + 4.0, kEast, kElevation - 2.0), Grid(kNorth + 4.0, kEast, kElevation - 5.0));
  navigation.SetTargetLine(hole);
  CGeoPlane plane;
  plane.SetFlatPlane(geo_nee{kNorth, kEast, kElevation - 5.0});
  navigation.SetTargetPlane(plane);
  rig->navigation = &navigation;
  rig->SetDesignCollar(hole.StartPt());
  const CGeoPoint middle = Grid(kNorth + 100.0, kEast + 100.0, kElevation + 50.0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CGeoPoint far = Moved(middle, c.north, c.east, c.up);
    rig->DrawnHead().surface = CGeoLine(middle, far);
    CGeo7PTrans view;
    if (c.section) {
      geo_nee origin{};
      CGeoPoint(middle).GetGrid(origin);
      view = CGeo7PTrans(origin, -kPi / 2, 0.0, 0.0, 300.0 - origin.east, 300.0 - origin.north, 0.0, kZoom,
                         0.0, 0.0);
    } else {
      view = ProfileAt(middle, kZoom);
    }
    drawtest::Canvas canvas(600, 600, kBackground);
    if (c.section)
      rig->DrawSectionToDC(canvas.Dc(), kBackground, view);
    else
      rig->DrawProfileToDC(canvas.Dc(), kBackground, view);

    // The far end's direction in the window, from doubles.
    geo_nee a{}, b{};
    CGeoPoint(middle).GetGrid(a);
    CGeoPoint(far).GetGrid(b);
    view.Transform(a);
    view.Transform(b);
    const double ax = c.section ? a.east : a.elev, bx = c.section ? b.east : b.elev;
    const double dx = bx - ax, dy = b.north - a.north, length = std::hypot(dx, dy);
    const int x = static_cast<int>(ax), y = static_cast<int>(a.north);
    ASSERT_EQ(x, 300);
    ASSERT_EQ(y, 300);
    int toward = 0, away = 0;
    for (int step = 20; step <= 280; step += 4) {
      const int tx = x + static_cast<int>(std::lround(step * dx / length));
      const int ty = y + static_cast<int>(std::lround(step * dy / length));
      toward += CountIn(canvas, kWhite, tx - 1, ty - 1, tx + 1, ty + 1) > 0;
      away += CountIn(canvas, kWhite, 2 * x - tx - 1, 2 * y - ty - 1, 2 * x - tx + 1, 2 * y - ty + 1) > 0;
    }
    EXPECT_GT(toward, 40) << canvas.Picture(kBackground);
    EXPECT_EQ(away, 0);
    // Nothing else: the rig's parts, crosses and circles (white as the design line) are all far
    // off, so every white pixel lies on the line.
    const double ux = dx / length, uy = dy / length;
    int offLine = 0;
    for (int py = 0; py < canvas.Height(); ++py)
      for (int px = 0; px < canvas.Width(); ++px)
        if (canvas.At(px, py) == Outline()) {
          const double along = (px - x) * ux + (py - y) * uy, across = (px - x) * uy - (py - y) * ux;
          offLine += along < -3.0 || std::fabs(across) > 3.0;
        }
    EXPECT_EQ(offLine, 0);
    EXPECT_EQ(canvas.Count(kGreen), 0);
    EXPECT_EQ(canvas.Count(kBody), 0);
  }
  rig->navigation = nullptr;
}

TEST(DrillDrawing, TheViewsDrawWhileTheEventThreadMovesTheRig)
{
  auto rig = PosedRig(CDrillMachine::kSecondaryBoomFlag | CDrillMachine::kSwingFlag);
  *rig->RenderFlags() |= 2;
  std::atomic<bool> stop{false};
  std::atomic<int> passes{0};
  std::thread events([&] {
    for (int i = 0; i < 200; ++i) {
      rig->UpdateArmAngles(0.01 * i, -0.005 * i, 0.5 + 0.001 * i, 0.0);
      rig->ComputePoints();
      rig->SetTargetOffsetLines(CGeoLine(Grid(0, 0, 0), Grid(0.01 * i, 0, 0)),
                                CGeoLine(Grid(0, 0, 0), Grid(0, 0.01 * i, 0)));
      rig->SetDesignCollar(Grid(kNorth + 4.0, kEast + 0.01 * i, kElevation));
    }
    stop = true;
  });
  const auto view = [&](int kind) {
    drawtest::Canvas canvas(300, 300, kBackground);
    drawtest::PlanView plan = drawtest::PlanViewAt(kNorth, kEast, 20.0, 150, 150);
    CGeo7PTrans profile = ProfileAt(Grid(kNorth + 3.0, kEast, kElevation), 20.0);
    do {
      if (kind == 0)
        rig->DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &plan);
      else if (kind == 1)
        rig->DrawProfileToDC(canvas.Dc(), kBackground, profile);
      else if (kind == 2)
        rig->DrawSectionToDC(canvas.Dc(), kBackground, profile);
      else
        rig->DrawBullseyeToDC(canvas.Dc(), kBackground, profile, false);
      CGeoPoint a, b, c;
      rig->GetViewPoints(a, b, c);
      (void)rig->ProfileDrawingBearing();
      ++passes;
    } while (!stop);
  };
  std::vector<std::thread> views;
  for (int kind = 0; kind < 4; ++kind)
    views.emplace_back(view, kind);
  events.join();
  for (std::thread& t : views)
    t.join();
  EXPECT_GE(passes.load(), 4);
}

TEST(DrillDrawing, TheNavigationDeltasChangeOnlyUnderTheMachineTextLock)
{
  using namespace std::chrono_literals;
  auto rig = PosedRig(0);
  const CGeoLine collar(Grid(0, 0, 0), Grid(0.4, 0.2, 0));
  const CGeoLine bottom(Grid(0, 0, 0), Grid(-0.6, -1.0, 0));
  const auto north = [](CGeoLine line) { return line.GridDeltaNorth(); };
  ASSERT_EQ(north(rig->PrimaryNavTargetDeltas()), GEO_UNSET);
  std::thread writer;
  {
    // A reader holding the text lock: the views' copy changes, the deltas it reads do not.
    std::unique_lock text(rig->TextLock());
    writer = std::thread([&] { rig->SetTargetOffsetLines(collar, bottom); });
    EXPECT_TRUE(testsupport::WaitFor([&] { return north(rig->TargetOffsetLines()[1]) == -0.6; }, 10s));
    EXPECT_DOUBLE_EQ(north(rig->TargetOffsetLines()[0]), 0.4);
    EXPECT_EQ(north(rig->PrimaryNavTargetDeltas()), GEO_UNSET) << "written without the text lock";
    EXPECT_EQ(north(rig->SecondaryNavTargetDeltas()), GEO_UNSET) << "written without the text lock";
  }
  writer.join();
  EXPECT_DOUBLE_EQ(north(rig->PrimaryNavTargetDeltas()), 0.4);
  EXPECT_DOUBLE_EQ(north(rig->SecondaryNavTargetDeltas()), -0.6);
}

TEST(DrillDrawing, TheProfileFacesTheFeederAsTheLastPassPublishedIt)
{
  // Before any pass the machine's bearing.
  const auto fresh = drilltest::DrillFromRecord(RigRecord(CDrillMachine::kSwingFlag));
  EXPECT_EQ(fresh->ProfileDrawingBearing(), fresh->Bearing());
  // The angle between two azimuths, in [0, pi].
  const auto apart = [](double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 2 * 3.14159265358979323846);
    return std::min(d, 2 * 3.14159265358979323846 - d);
  };
  struct Case {
    double swing, head, turned; // the feeder's azimuth from the body's heading
  };
  const Case cases[] = {
      {0.0, 0.5, 0.0}, {0.6, 0.5, 0.6}, {-0.4, 0.5, 0.4}, {0.0, -0.3, 3.14159265358979323846}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.swing);
    SCOPED_TRACE(c.head);
    auto rig = PosedRig(CDrillMachine::kSwingFlag, 0.3, -0.2, c.head);
    rig->SetSwing(c.swing);
    rig->ComputePoints();
    ASSERT_NE(rig->Head(), nullptr);
    EXPECT_NEAR(apart(rig->ProfileDrawingBearing(), rig->Head()->Heading()), 0.0, 1e-12);
    EXPECT_NEAR(apart(rig->ProfileDrawingBearing(), 0.0), c.turned, 1e-9);
  }
}
