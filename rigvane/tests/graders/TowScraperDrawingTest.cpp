// The tow scraper in the views, on a raster device context: the tractor, its wheels and the
// cutting edges at their mapped pixels in plan, also when the front is drawn from the rear bowl;
// the profile circles; the section's height and what it leaves out without a localisation, and
// with one its mast, antennas and the elevation control mark at their mapped pixels.
#include "rigvane/tests/graders/TowScraperTestSupport.h"

#include "morvath/Geo7PTrans.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "zentha/DrawingHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace towscraperdrawingtest {

using towscrapertest::Rig;

// A background whose complement (the outline pen) is neither the body nor the propulsion colour.
constexpr COLORREF kBackground = RGB(20, 40, 60);

CGeoPoint Moved(CGeoPoint p, double ahead, double right)
{
  return CGeoPoint(p.Northing() + ahead, p.Easting() + right, p.Elevation());
}

// The window box of the tractor's eight wheels relative to `b` in `frame`.
drawtest::Box WheelsBox(drawtest::PlanView& view, const CGeoPoint& b, CGeo7PTrans frame)
{
  std::vector<CGeoPoint> corners;
  for (double a : {3.4, 6.0})
    for (double r : {-0.95, -1.39, 0.55, 0.99}) {
      corners.push_back(Moved(b, a, r));
      corners.push_back(Moved(b, a - 1.6, r + 0.4));
    }
  return drawtest::MappedBox(view, corners, &frame);
}

void ExpectNear(const drawtest::Box& drawn, const drawtest::Box& expected)
{
  ASSERT_FALSE(drawn.Empty());
  // The outline pen takes the border pixels.
  EXPECT_NEAR(drawn.left, expected.left, 2);
  EXPECT_NEAR(drawn.right, expected.right, 2);
  EXPECT_NEAR(drawn.top, expected.top, 2);
  EXPECT_NEAR(drawn.bottom, expected.bottom, 2);
}

// A plan view of 50 pixels a metre, north up, (1000, 2000) at (300, 500).
drawtest::PlanView PlanAt()
{
  return drawtest::PlanViewAt(1000.0, 2000.0, 50.0, 300, 500);
}

TEST(TowScraperDrawing, ThePlanShowsTheTractorOnTheFrontBowlAndOneEdgePerBowl)
{
  for (const bool twoBowls : {false, true}) {
    SCOPED_TRACE(twoBowls ? "two bowls" : "one bowl");
    Rig rig(twoBowls);
    rig.frontBowl->Trans() = CGeo7PTrans(2000.0, 1000.0, 100.0);
    if (twoBowls)
      rig.rearBowl->Trans() = CGeo7PTrans(2000.0, 992.0, 100.0);
    drawtest::Canvas canvas(600, 1000, kBackground);
    drawtest::PlanView view = PlanAt();
    rig.machine->DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);

    CGeoPoint b;
    rig.frontBowl->MidEdge(b, false);
    ExpectNear(canvas.BoxOf(rig.machine->GetPropulsionColor()), WheelsBox(view, b, rig.frontBowl->Trans()));

    // The body colour: drawbar and tractor ahead, the cutting edges behind.
    const auto edgeBox = [&](towscrapertest::RecordingScraper& bowl) {
      CGeoPoint left, right;
      bowl.LeftEdge(left, false, false);
      bowl.RightEdge(right, false, false);
      return drawtest::MappedBox(view, {left, right, Moved(left, -0.3, 0.0)}, &bowl.Trans());
    };
    drawtest::Box expected =
        drawtest::MappedBox(view, {Moved(b, 5.8, -0.75), Moved(b, 2.0, 0.75)}, &rig.frontBowl->Trans());
    expected = drawtest::Joined(expected, edgeBox(*rig.frontBowl));
    if (twoBowls)
      expected = drawtest::Joined(expected, edgeBox(*rig.rearBowl));
    ExpectNear(canvas.BoxOf(rig.machine->GetBodyColor()), expected);
  }
}

TEST(TowScraperDrawing, WithoutAValidFrontPositionTheTractorHangsOnTheRearBowlMovedAheadByTheSeparation)
{
  Rig rig;
  rig.frontBowl->Trans() = CGeo7PTrans(2000.0, 1000.0, 100.0);
  rig.rearBowl->Trans() = CGeo7PTrans(2001.0, 990.0, 100.0);
  rig.front->valid = false;
  drawtest::Canvas canvas(600, 800, kBackground);
  drawtest::PlanView view = PlanAt();
  rig.machine->DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);
  CGeoPoint b;
  rig.rearBowl->MidEdge(b, false);
  b = Moved(b, rig.machine->ScraperSeparation(), 0.0);
  ExpectNear(canvas.BoxOf(rig.machine->GetPropulsionColor()), WheelsBox(view, b, rig.rearBowl->Trans()));

  // The profile draws the front outline there too: the same picture as a front bowl placed there.
  CGeo7PTrans side;
  side.Set(geo_nee{980.0, 1990.0, 95.0}, 0.0, 0.0, 0.0, -1990.0, -980.0, -95.0, 20.0, 0.0, 0.0);
  drawtest::Canvas fromRear(800, 800, kBackground);
  rig.machine->DrawProfileToDC(fromRear.Dc(), kBackground, side);
  rig.front->valid = true;
  rig.frontBowl->Trans() = CGeo7PTrans(2001.0, 995.0, 100.0);
  drawtest::Canvas placed(800, 800, kBackground);
  rig.machine->DrawProfileToDC(placed.Dc(), kBackground, side);
  EXPECT_GT(placed.Count(rig.machine->GetBodyColor()), 0);
  EXPECT_TRUE(fromRear.SameAs(placed));
}

TEST(TowScraperDrawing, TheProfileCirclesSitBehindAndAboveEachBowlsWheelPointAtHalfItsWidth)
{
  Rig rig;
  rig.frontBowl->SetWidth(3.0);
  rig.rearBowl->SetWidth(4.0);
  rig.machine->CreateDrawingPolys();
  struct Case {
    bool rear;
    bool hub;
    double radius;
    double east;
    double height;
  };
  const double frontHeight = -rig.frontBowl->SensorOffsetAbove() + 0.7;
  const double rearHeight = -rig.rearBowl->SensorOffsetAbove() + 0.7;
  const Case cases[] = {{false, false, 0.7, 1.5, frontHeight},
                        {false, true, 0.3, 1.5, frontHeight},
                        {true, false, 0.7, 2.0, rearHeight},
                        {true, true, 0.3, 2.0, rearHeight}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rear << c.hub);
    const std::vector<CGeoPoint> circle = rig.machine->DrawingCircle(c.rear, c.hub);
    ASSERT_EQ(circle.size(), 12u);
    for (const CGeoPoint& p : circle) {
      CGeoPoint q = p;
      EXPECT_NEAR(std::hypot(q.Northing() + 3.0, q.Elevation() - c.height), c.radius, 1e-9);
      EXPECT_DOUBLE_EQ(q.Easting(), c.east);
    }
  }
  // One bowl: the rear circles take the front bowl's width.
  Rig one(false);
  one.frontBowl->SetWidth(3.0);
  one.machine->CreateDrawingPolys();
  for (const CGeoPoint& p : one.machine->DrawingCircle(true, false)) {
    CGeoPoint q = p;
    EXPECT_DOUBLE_EQ(q.Easting(), 1.5);
    EXPECT_NEAR(std::hypot(q.Northing() + 3.0, q.Elevation() - 0.7), 0.7, 1e-9);
  }
}

TEST(TowScraperDrawing, TheSectionOfEitherBowlIsAThirdOfTheFrontWidthHighAndBareWithoutALocalisation)
{
  // A section seen from behind: window x = 50 (easting - 1995) + 0, y from the elevation.
  CGeo7PTrans section;
  section.Set(geo_nee{1000.0, 1995.0, 98.0}, std::numbers::pi / 2, 0.0, 0.0, -1995.0, -1000.0, -98.0, 50.0,
              0.0, 0.0);
  struct Case {
    const char* name;
    bool rearSelected;
    bool localisationMissing;
  };
  const Case cases[] = {
      {"front", false, false}, {"rear", true, false}, {"rear, no localisation", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.frontBowl->SetWidth(3.0);
    rig.rearBowl->SetWidth(6.0);
    rig.frontBowl->Trans() = CGeo7PTrans(2000.0, 1000.0, 100.0);
    rig.rearBowl->Trans() = CGeo7PTrans(2000.0, 1000.0, 100.0);
    rig.machine->SelectScraper(c.rearSelected);
    rig.front->localisationMissing = c.localisationMissing;
    drawtest::Canvas canvas(800, 800, kBackground);
    rig.machine->DrawSectionToDC(canvas.Dc(), kBackground, section);
    ASSERT_NE(_complementarycolor(kBackground), rig.machine->GetBodyColor());
    const drawtest::Box body = canvas.BoxOf(rig.machine->GetBodyColor());
    ASSERT_FALSE(body.Empty());
    CImplement* bowl = rig.machine->Implement();
    EXPECT_EQ(bowl, c.rearSelected ? static_cast<CImplement*>(rig.rearBowl) : rig.frontBowl);
    const int pixels = canvas.Count(rig.machine->GetBodyColor());
    const int boxArea = (body.right - body.left + 1) * (body.bottom - body.top + 1);
    // The blade section is 1 m (the front's 3.0 / 3) high, for the rear bowl too.
    EXPECT_NEAR(body.bottom - body.top, 50, 3);
    if (c.localisationMissing) {
      EXPECT_NEAR(pixels, boxArea, 0.05 * boxArea) << "the blade section alone";
    }
  }
}

// Without a localisation the section takes the right edge from the left one: the blade section
// still spans the bowl from its own left edge to its own right edge, as with a localisation.
TEST(TowScraperDrawing, WithoutALocalisationTheSectionStillSpansTheBowlFromEdgeToEdge)
{
  // Seen from behind, 50 pixels a metre: window x = 50 (easting - 1995).
  CGeo7PTrans section;
  section.Set(geo_nee{1000.0, 1995.0, 98.0}, std::numbers::pi / 2, 0.0, 0.0, -1995.0, -1000.0, -98.0, 50.0,
              0.0, 0.0);
  const auto windowX = [&](CGeoPoint p) {
    geo_nee w{p.Northing(), p.Easting(), p.Elevation()};
    CGeo7PTrans view = section;
    view.Transform(w);
    return static_cast<int>(std::lround(w.east));
  };
  for (const bool localisationMissing : {false, true}) {
    SCOPED_TRACE(localisationMissing ? "no localisation" : "localised");
    Rig rig(false);
    // A bowl 3 m wide, its antenna 2 m over its edge.
    rig.frontBowl->SetWidth(3.0);
    rig.frontBowl->ChangeSensorOffset(2.0, 0.0, 0.0);
    rig.frontBowl->Trans() = CGeo7PTrans(2000.0, 1000.0, 100.0);
    rig.front->localisationMissing = localisationMissing;
    CGeoPoint left, right;
    ASSERT_TRUE(rig.frontBowl->LeftEdge(left, true, false));
    ASSERT_TRUE(rig.frontBowl->RightEdge(right, true, false));
    const int leftX = windowX(left), rightX = windowX(right);
    ASSERT_EQ(std::abs(rightX - leftX), 150) << "a bowl 3 m wide";
    drawtest::Canvas canvas(800, 800, kBackground);
    rig.machine->DrawSectionToDC(canvas.Dc(), kBackground, section);
    const drawtest::Box body = canvas.BoxOf(rig.machine->GetBodyColor());
    ASSERT_FALSE(body.Empty());
    // The outline pen takes the border pixels.
    EXPECT_NEAR(body.left, std::min(leftX, rightX), 2);
    EXPECT_NEAR(body.right, std::max(leftX, rightX), 2);
  }
}

TEST(TowScraperDrawing, WithALocalisationTheSectionStandsTheMastsAntennasAndControlMarkOnTheBowl)
{
  constexpr COLORREF kRed = RGB(255, 0, 0);
  struct Case {
    const char* name;
    bool bladeControl;
    double controlOffset; // the elevation control point right of the bowl's middle
  };
  const Case cases[] = {{"control at the middle", true, 0.0},
                        {"control right of the middle", true, 0.8},
                        {"no blade control", false, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(false);
    // A bowl 3 m wide, its antenna 2 m over its right edge (the bowl's own edge) and a second
    // antenna 0.5 m right of that edge and 1.5 m over it.
    rig.frontBowl->SetWidth(3.0);
    rig.frontBowl->ChangeSensorOffset(2.0, 0.0, 0.0);
    XMLOffset3D aux;
    aux.Above = 1.5;
    aux.Right = 0.5;
    rig.frontBowl->SetAuxiliaryOffset(aux);
    rig.frontBowl->EnableBestFitElevationControl(false);
    rig.frontBowl->EnableBladeControl(c.bladeControl);
    rig.frontBowl->SetElevControlOffsetFromMidPoint(c.controlOffset);
    rig.frontBowl->Trans() = CGeo7PTrans(2000.0, 1000.0, 100.0); // the antenna, heading north
    ASSERT_EQ(rig.machine->BladeControlInUse(), c.bladeControl);
    CGeoPoint right, middle;
    ASSERT_TRUE(rig.frontBowl->RightEdge(right, true, false));
    ASSERT_TRUE(rig.frontBowl->MidEdge(middle, true));
    ASSERT_NEAR(right.Easting(), 2000.0, 1e-9);
    ASSERT_NEAR(right.Elevation(), 98.0, 1e-9);
    ASSERT_NEAR(middle.Easting(), 1998.5, 1e-9);
    // The section looking north as the section window sets it: the antenna at (400, 400), 100
    // pixels a metre.
    const geo_nee antenna{1000.0, 2000.0, 100.0};
    CGeo7PTrans section;
    section.Set(antenna, -std::numbers::pi / 2, 0.0, 0.0, 400.0 - antenna.east, 400.0 - antenna.north,
                -antenna.elev, 100.0, 0.0, 0.0);
    drawtest::Canvas canvas(800, 800, kBackground);
    rig.machine->DrawSectionToDC(canvas.Dc(), kBackground, section);
    const COLORREF body = rig.machine->GetBodyColor();
    const COLORREF outline = _complementarycolor(kBackground);
    // The window pixel of a grid place `across` east of the antenna and `above` the edge.
    const auto window = [&](double across, double above) {
      geo_nee p{antenna.north, antenna.east + across, right.Elevation() + above};
      CGeo7PTrans view = section;
      view.Transform(p);
      return POINT{static_cast<LONG>(p.east), static_cast<LONG>(p.north)};
    };
    const auto at = [&](double across, double above) {
      const POINT w = window(across, above);
      return canvas.At(w.x, w.y);
    };
    const auto drawn = [&](double across, double above) {
      const COLORREF colour = at(across, above);
      return colour == body || colour == outline;
    };
    const double h = 1.0; // a third of the front bowl's width
    EXPECT_EQ(at(-1.5, h / 2), body) << "the blade section";
    EXPECT_FALSE(drawn(-1.5, h + 0.1)) << "over the blade section";
    // The mast from the blade section's top up to the antenna, 0.08 m wide; the antenna 0.14 m.
    for (const double above : {h + 0.1, 1.5, 1.9}) {
      EXPECT_EQ(at(0.0, above), body) << "mast at " << above;
      EXPECT_FALSE(drawn(0.1, above)) << "right of the mast at " << above;
      EXPECT_FALSE(drawn(-0.1, above)) << "left of the mast at " << above;
    }
    EXPECT_TRUE(drawn(0.06, 1.99)) << "the antenna wider than the mast";
    EXPECT_TRUE(drawn(-0.06, 1.99)) << "the antenna wider than the mast";
    EXPECT_FALSE(drawn(0.0, 2.1)) << "over the antenna";
    // The second antenna and its mast down to the blade section's height at the edge.
    EXPECT_TRUE(drawn(0.5, 1.49)) << "second antenna";
    EXPECT_TRUE(drawn(0.56, 1.49)) << "second antenna, wider than its mast";
    EXPECT_EQ(at(0.5, 1.2), body) << "second mast";
    EXPECT_FALSE(drawn(0.5, h - 0.1)) << "under the second mast";
    EXPECT_FALSE(drawn(0.3, 1.2)) << "between the first mast and the second";
    // The control mark: a red triangle 16 pixels high standing on the edge at the control point.
    const POINT tip = window(middle.Easting() - antenna.east + c.controlOffset, 0.0);
    EXPECT_EQ(canvas.At(tip.x, tip.y - 8) == kRed, c.bladeControl);
    EXPECT_EQ(canvas.At(tip.x + 4, tip.y - 14) == kRed, c.bladeControl);
    EXPECT_EQ(canvas.At(tip.x - 4, tip.y - 14) == kRed, c.bladeControl);
    EXPECT_NE(canvas.At(tip.x, tip.y - 20), kRed) << "16 pixels high";
    EXPECT_NE(canvas.At(tip.x + 8, tip.y - 8), kRed) << "its sides close in towards the edge";
    EXPECT_EQ(canvas.Count(kRed) > 0, c.bladeControl);
  }
}

} // namespace towscraperdrawingtest
