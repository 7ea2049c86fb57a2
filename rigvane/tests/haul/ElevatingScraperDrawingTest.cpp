// The elevating scraper in the views, on a raster device context: its wheels and its body (front
// frame, bowl and towing beam) at their mapped pixels in plan, following the bowl's frame; the
// profile circles at the bowl's middle edge; the profile's body and wheels; the section a third
// of the bowl's width high.
#include "rigvane/tests/haul/ElevatingScraperTestSupport.h"

#include "dovrel/implements/Scraper.h"
#include "morvath/Geo7PTrans.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "zentha/DrawingHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace elevating_scraper_drawing_test {

using namespace elevatingscrapertest;

// A background whose complement (the outline pen) is neither the body nor the propulsion colour.
constexpr COLORREF kBackground = RGB(20, 40, 60);
constexpr double kWidth = 3.0;

CGeoPoint Moved(CGeoPoint p, double ahead, double right, double up = 0.0)
{
  return CGeoPoint(p.Northing() + ahead, p.Easting() + right, p.Elevation() + up);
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

struct Drawn {
  Drawn()
  {
    file = ScraperFile({});
    scraper = MakeScraper(*file);
    scraper->Bowl()->SetWidth(kWidth);
    scraper->CreateDrawingPolys();
    scraper->Bowl()->MidEdge(m, false);
  }
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CElevatingScraper> scraper;
  CGeoPoint m;
};

TEST(ElevatingScraperDrawing, ThePlanShowsTheWheelsAndTheBodyInTheBowlsFrame)
{
  const struct {
    const char* what;
    double heading;
  } cases[] = {{"north", 0.0}, {"turned", std::numbers::pi / 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Drawn d;
    CGeo7PTrans& frame = d.scraper->Bowl()->Trans();
    frame.Set(geo_nee{0.0, 0.0, 0.0}, 0.0, 0.0, c.heading, 2000.0, 1000.0, 100.0, 1.0, 0.0, 0.0);
    drawtest::Canvas canvas(800, 1000, kBackground);
    drawtest::PlanView view = drawtest::PlanViewAt(1000.0, 2000.0, 50.0, 400, 500);
    d.scraper->DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);

    const double w = kWidth / 2.0;
    std::vector<CGeoPoint> wheels;
    for (double a : {-4.5, -2.7, 1.0, 2.8})
      for (double r : {-w - 0.2, -w + 0.5, w - 0.5, w + 0.2})
        wheels.push_back(Moved(d.m, a, r));
    CGeo7PTrans copy = frame;
    ExpectNear(canvas.BoxOf(d.scraper->GetPropulsionColor()), drawtest::MappedBox(view, wheels, &copy));
    // The body: the bowl behind the middle edge to the front frame's nose, edge to edge (the
    // corners of its outline).
    std::vector<CGeoPoint> body = {Moved(d.m, -3.6, -w), Moved(d.m, -3.6, w),      Moved(d.m, 4.3, -w),
                                   Moved(d.m, 4.8, 0.0), Moved(d.m, 4.8, w - 0.3), Moved(d.m, 4.0, w)};
    ExpectNear(canvas.BoxOf(d.scraper->GetBodyColor()), drawtest::MappedBox(view, body, &copy));
  }
}

TEST(ElevatingScraperDrawing, TheProfileCirclesSitAtTheBowlsMiddleEdge)
{
  Drawn d;
  const struct {
    int index;
    double ahead, radius;
  } cases[] = {{0, 1.9, 0.9}, {1, -3.6, 0.9}, {2, 1.9, 0.3}, {3, -3.6, 0.3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    const std::vector<CGeoPoint> circle = d.scraper->ProfileCircle(c.index);
    ASSERT_FALSE(circle.empty());
    for (CGeoPoint p : circle) {
      EXPECT_NEAR(std::hypot(p.Northing() - d.m.Northing() - c.ahead, p.Elevation() - d.m.Elevation() - 0.9),
                  c.radius, 1e-9);
      EXPECT_DOUBLE_EQ(p.Easting(), d.m.Easting());
    }
  }
  EXPECT_TRUE(d.scraper->ProfileCircle(4).empty());
}

TEST(ElevatingScraperDrawing, TheProfileShowsTheBodyUpToTheCabAndTheWheelsBelow)
{
  Drawn d;
  d.scraper->Bowl()->Trans() = CGeo7PTrans(2000.0, 1000.0, 100.0);
  // A side view, 20 pixels a metre: the profile's window x runs with the elevation, y with the
  // northing.
  CGeo7PTrans side;
  side.Set(geo_nee{980.0, 1990.0, 95.0}, 0.0, 0.0, 0.0, -1990.0, -980.0, -95.0, 20.0, 0.0, 0.0);
  drawtest::Canvas canvas(800, 800, kBackground);
  d.scraper->DrawProfileToDC(canvas.Dc(), kBackground, side);
  const drawtest::Box body = canvas.BoxOf(d.scraper->GetBodyColor());
  const drawtest::Box wheels = canvas.BoxOf(d.scraper->GetPropulsionColor());
  ASSERT_FALSE(body.Empty());
  ASSERT_FALSE(wheels.Empty());
  // From the bowl's back (3.6 behind) to the front frame's nose (4.8 ahead): 8.4 m; from the
  // middle edge up to the cab's roof: 3.15 m; the wheels reach from 4.5 behind to 2.8 ahead.
  EXPECT_NEAR(body.bottom - body.top, 8.4 * 20, 4);
  EXPECT_NEAR(body.right - body.left, 3.15 * 20, 4);
  EXPECT_NEAR(wheels.bottom - wheels.top, 7.3 * 20, 4);
  EXPECT_NEAR(wheels.right - wheels.left, 1.8 * 20, 4);
  // The wheels stand on the middle edge's level, the body reaches up from it.
  EXPECT_NEAR(wheels.left, body.left, 2);
}

TEST(ElevatingScraperDrawing, TheSectionIsAThirdOfTheBowlsWidthHigh)
{
  for (double width : {3.0, 6.0}) {
    SCOPED_TRACE(width);
    Drawn d;
    d.scraper->Bowl()->SetWidth(width);
    d.scraper->Bowl()->Trans() = CGeo7PTrans(2000.0, 1000.0, 100.0);
    // A section seen from behind: window x from the easting, y from the elevation, 50 a metre.
    CGeo7PTrans section;
    section.Set(geo_nee{1000.0, 1995.0, 98.0}, std::numbers::pi / 2, 0.0, 0.0, -1995.0, -1000.0, -98.0, 50.0,
                0.0, 0.0);
    drawtest::Canvas canvas(800, 800, kBackground);
    d.scraper->DrawSectionToDC(canvas.Dc(), kBackground, section);
    const drawtest::Box body = canvas.BoxOf(d.scraper->GetBodyColor());
    ASSERT_FALSE(body.Empty());
    CGeoPoint left, right;
    ASSERT_TRUE(d.scraper->Bowl()->LeftEdge(left, true, false));
    ASSERT_TRUE(d.scraper->Bowl()->RightEdge(right, true, false));
    EXPECT_NEAR(body.right - body.left, (right.Easting() - left.Easting()) * 50, 3) << "edge to edge";
    EXPECT_GE(body.bottom - body.top, static_cast<int>(width / 3 * 50) - 3);
  }
}

} // namespace elevating_scraper_drawing_test
