// The tow scraper in the views, on a raster device context: the tractor, its wheels and the
// cutting edges at their mapped pixels in plan, also when the front is drawn from the rear bowl;
// the profile circles; the section's height and what it leaves out without a localisation.
#include "rigvane/tests/graders/TowScraperTestSupport.h"

#include "morvath/Geo7PTrans.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "zentha/DrawingHelpers.h"

#include <gtest/gtest.h>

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

} // namespace towscraperdrawingtest
