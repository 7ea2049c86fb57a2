// Runs a dual scraper machine, and a one-bowl tow scraper, in a plan window on a private X server
// (Xvfb) with the SDL2 display back end, north up at 20 pixels a metre: the tractor's eight
// tyres, drawbar and cab and the bowls' cutting edges lie on the pixels their places ahead of
// and right of the front bowl's middle edge (and the rear bowl's) give, in their brushes, with
// the black ground around them; the tow scraper with one bowl shows one cutting edge, and in a
// section window without a site localisation its blade section alone, on a calibrated site the
// antenna's mast, the antenna and the elevation control mark over it as well. In the profile
// window the tow scraper's one bowl stands as its outline with its wheel and hub over the design;
// the scraper machine, which has no side drawing, leaves the design alone there.
#include "pemrin/tests/xvfb/XvfbSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

constexpr uint32_t kTyre = 0x323232; // RGB(50, 50, 50)
constexpr uint32_t kBody = 0xF0AF00; // RGB(240, 175, 0)
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kDesign = 0x00DF00; // the profile's design line
constexpr uint32_t kRed = 0xFF0000;    // the elevation control mark

struct Point3 {
  double north = 0.0, east = 0.0, elevation = 0.0;
};

Point3 ParsePoint(const std::string& text)
{
  Point3 p;
  std::sscanf(text.c_str(), "%lf,%lf,%lf", &p.north, &p.east, &p.elevation);
  return p;
}

// The profile window (400 x 300, 20 pixels a metre, looking along north) centred on `centre`:
// a grid place `north` and `elevation` as its screen pixel.
struct ProfilePixels {
  Box box;
  Point3 centre;
  xgrab::Picture* screen;
  uint32_t operator()(double north, double elevation) const
  {
    const int column = box.left + 200 + static_cast<int>(std::lround(20.0 * (north - centre.north)));
    const int row = box.top + 150 - static_cast<int>(std::lround(20.0 * (elevation - centre.elevation)));
    return screen->At(column, row) & 0xFFFFFF;
  }
  // Whether the design line (3 pixels wide) crosses the column of `north` at `elevation`.
  bool DesignAt(double north, double elevation) const
  {
    for (const double dz : {-0.05, 0.0, 0.05})
      if ((*this)(north, elevation + dz) == kDesign)
        return true;
    return false;
  }
  // How many pixels of the window have `colour`.
  int Count(uint32_t colour) const
  {
    int n = 0;
    for (int row = box.top; row < box.bottom; ++row)
      for (int column = box.left; column < box.right; ++column)
        n += (screen->At(column, row) & 0xFFFFFF) == colour;
    return n;
  }
};

struct Grid {
  double north = 0.0, east = 0.0;
};

Grid ParseGrid(const std::string& text)
{
  Grid g;
  std::sscanf(text.c_str(), "%lf,%lf", &g.north, &g.east);
  return g;
}

// The columns of the blade section's fill on `row` of the section window, once the X server
// shows it (grabbing the screen into `screen`); false when it never did.
bool AwaitBladeColumns(XServer& x, const Box& section, int row, xgrab::Picture& screen, int& left, int& right)
{
  const auto measure = [&] {
    left = right = -1;
    for (int column = section.left; column < section.right; ++column)
      if ((screen.At(column, row) & 0xFFFFFF) == kBody) {
        if (left < 0)
          left = column;
        right = column;
      }
    return left >= 0;
  };
  return testsupport::WaitFor(
      [&] {
        screen = xgrab::GrabNamedWindow(x.Display(), "Velmora");
        return screen.width >= section.right && measure();
      },
      30s, 20ms);
}

// The checks of one program's screen; `twoBowls`: the rear bowl's edge is there too.
void ExpectTractorAndBowls(const char* program, const char* stem, bool twoBowls)
{
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, program, stem, {"60000"});
  ASSERT_TRUE(demo.Started());
  const auto report = WaitForReport(demo.out, "shot", 30s);
  ASSERT_EQ(report.count("shot"), 1u) << ReadAll(demo.out);
  const Box plan = ParseBox(report.at("planbox"));
  ASSERT_EQ(plan.Width(), 500);
  ASSERT_EQ(plan.Height(), 400);
  const Grid front = ParseGrid(report.at("front")), rear = ParseGrid(report.at("rear"));
  const Grid centre = ParseGrid(report.at("centre"));
  xgrab::Picture screen;
  // A place `ahead` north and `right` east of a bowl's middle edge (both bowls head north).
  auto pixel = [&](const Grid& bowl, double ahead, double right) {
    const int column =
        plan.left + static_cast<int>(std::lround(250.0 + 20.0 * (bowl.east + right - centre.east)));
    const int row = plan.top + static_cast<int>(std::lround(200.0 - 20.0 * (bowl.north + ahead - centre.north)));
    return screen.At(column, row) & 0xFFFFFF;
  };
  const bool shown = testsupport::WaitFor(
      [&] {
        screen = xgrab::GrabNamedWindow(x.Display(), "Velmora");
        return screen.width >= plan.right && pixel(front, 3.3, 0.0) == kBody;
      },
      30s, 20ms);
  ASSERT_TRUE(shown) << "the tractor never showed on the X server";

  // The tyres: 1.6 m back and 0.4 m right from their corners at 3.4 and 6.0 m ahead, at 0.95 and
  // 1.39 m left and 0.55 and 0.99 m right; each looked at in its middle.
  for (const double corner : {3.4, 6.0})
    for (const double right : {-0.95, -1.39, 0.55, 0.99}) {
      SCOPED_TRACE(testing::Message() << corner << " " << right);
      // Where the cab covers the inner tyres' inner halves, their outer quarter still shows.
      const double across = right < 0.0 ? right + 0.1 : right + 0.3;
      EXPECT_EQ(pixel(front, corner - 0.8, across), kTyre);
    }
  // The drawbar (2.0 to 5.8 m ahead, 0.4 m either side) and the cab (2.5 to 4.15 m, 0.75 m).
  EXPECT_EQ(pixel(front, 5.3, 0.0), kBody) << "drawbar";
  EXPECT_EQ(pixel(front, 2.25, 0.0), kBody) << "drawbar behind the cab";
  EXPECT_EQ(pixel(front, 3.3, 0.5), kBody) << "cab";
  EXPECT_EQ(pixel(front, 3.3, -0.5), kBody) << "cab";
  EXPECT_EQ(pixel(front, 4.3, 0.7), kBlack) << "beside the drawbar, between the axles";
  EXPECT_EQ(pixel(front, 7.0, 0.0), kBlack) << "ahead of the tractor";
  // Both cutting edges: 0.3 m deep behind each bowl's middle edge, both in use.
  EXPECT_EQ(pixel(front, -0.15, 0.0), kBody) << "front bowl";
  if (twoBowls)
    EXPECT_EQ(pixel(rear, -0.15, 0.0), kBody) << "rear bowl";
  else
    EXPECT_EQ(pixel(front, -8.15, 0.0), kBlack) << "no second bowl";
  EXPECT_EQ(pixel(front, -1.0, 0.0), kBlack) << "behind the front bowl's edge";
  EXPECT_EQ(pixel(rear, -1.0, 0.0), kBlack) << "behind the rear bowl's edge";
  demo.Release();
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
}

TEST(ScraperPlanOnX, TyresTractorAndBothBowlsLieWhereTheirPlacesOnTheMachineGive)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  ExpectTractorAndBowls(SCRAPERPLANDEMO_PROGRAM, "scraperplandemo", true);
}

TEST(ScraperPlanOnX, ATowScraperWithOneBowlShowsTheTractorAndOneCuttingEdge)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  ExpectTractorAndBowls(TOWSCRAPERPLANDEMO_PROGRAM, "towscraperplandemo", false);
}

TEST(ScraperPlanOnX, WithoutALocalisationTheTowScrapersSectionShowsTheBladeSectionAlone)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, TOWSCRAPERPLANDEMO_PROGRAM, "towscraperplandemo", {"60000"});
  ASSERT_TRUE(demo.Started());
  const auto report = WaitForReport(demo.out, "shot", 30s);
  ASSERT_EQ(report.count("sectionbox"), 1u) << ReadAll(demo.out);
  const Box section = ParseBox(report.at("sectionbox"));
  ASSERT_EQ(section.Width(), 400);
  ASSERT_EQ(section.Height(), 300);
  double width = 0.0;
  int missing = -1;
  ASSERT_EQ(std::sscanf(report.at("bowl").c_str(), "%lf,%d", &width, &missing), 2);
  ASSERT_EQ(missing, 1) << "no site localisation was loaded";
  ASSERT_GT(width, 0.5);
  // Looking north at 20 px/m, the blade section stands on the edge's row (the view's middle
  // row): the bowl's width across and a third of it up. Its columns are measured from the screen.
  const int cy = section.top + 150;
  const int across = static_cast<int>(std::lround(20.0 * width)), up = static_cast<int>(std::lround(20.0 * width / 3.0));
  xgrab::Picture screen;
  int left = -1, right = -1;
  ASSERT_TRUE(AwaitBladeColumns(x, section, cy - up / 2, screen, left, right))
      << "the blade section never showed on the X server";
  // The fill lies inside the outline pen's 1-pixel border.
  EXPECT_NEAR(right - left + 1, across - 1, 2) << "the bowl's width across";
  const int middle = (left + right) / 2;
  int top = cy, bottom = cy - up / 2;
  while (top > section.top && (screen.At(middle, top - 1) & 0xFFFFFF) != kBlack)
    --top;
  while (bottom < section.bottom && (screen.At(middle, bottom + 1) & 0xFFFFFF) == kBody)
    ++bottom;
  EXPECT_NEAR(bottom - top + 1, up, 3) << "a third of the front bowl's width up";
  EXPECT_NEAR(bottom, cy, 2) << "standing on the edge";
  // No mast or antenna above it without the localisation: neither over the middle nor over the
  // right edge, where the antenna stands; and no elevation control mark.
  for (const int above : {6, 20, 40}) {
    EXPECT_EQ(screen.At(middle, top - above) & 0xFFFFFF, kBlack) << above;
    for (const int column : {right - 1, right, right + 1})
      EXPECT_EQ(screen.At(column, top - above) & 0xFFFFFF, kBlack) << above << " at the right edge";
  }
  int red = 0;
  for (int row = section.top; row < section.bottom; ++row)
    for (int column = section.left; column < section.right; ++column)
      red += (screen.At(column, row) & 0xFFFFFF) == kRed;
  EXPECT_EQ(red, 0) << "no elevation control mark";
  demo.Release();
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
}

TEST(ScraperPlanOnX, TheTowScrapersProfileShowsOneBowlOutlineWithItsWheelAndHubOverTheDesign)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, TOWSCRAPERPLANDEMO_PROGRAM, "towscraperprofile", {"60000"});
  ASSERT_TRUE(demo.Started());
  const auto report = WaitForReport(demo.out, "shot", 30s);
  ASSERT_EQ(report.count("profilebox"), 1u) << ReadAll(demo.out);
  xgrab::Picture screen;
  ProfilePixels at{ParseBox(report.at("profilebox")), ParsePoint(report.at("frontedge")), &screen};
  ASSERT_EQ(at.box.Width(), 400);
  ASSERT_EQ(at.box.Height(), 300);
  const Point3 edge = at.centre, antenna = ParsePoint(report.at("antenna"));
  const double sensor = std::stod(report.at("sensor"));
  ASSERT_NEAR(antenna.elevation - edge.elevation, sensor, 1e-6) << "the antenna over the edge";
  const bool shown = testsupport::WaitFor(
      [&] {
        screen = xgrab::GrabNamedWindow(x.Display(), "Velmora");
        return screen.width >= at.box.right && screen.height >= at.box.bottom &&
               at(edge.north - 1.0, edge.elevation + 0.3) == kBody &&
               at.DesignAt(edge.north + 5.0, edge.elevation - 5.0);
      },
      30s, 20ms);
  ASSERT_TRUE(shown) << "the bowl's outline and the design never showed on the X server";

  // The outline: from the middle edge 2.0 m back, up 1.2 m from 2.5 m back to 0.5 m ahead.
  EXPECT_EQ(at(edge.north - 1.0, edge.elevation + 0.3), kBody) << "low in the bowl";
  EXPECT_EQ(at(edge.north + 0.2, edge.elevation + 0.9), kBody) << "under the sloping front";
  EXPECT_EQ(at(edge.north + 0.45, edge.elevation + 0.3), kBlack) << "ahead of the sloping front";
  EXPECT_EQ(at(edge.north - 1.0, edge.elevation + 1.5), kBlack) << "over the bowl";
  EXPECT_EQ(at(edge.north - 1.0, edge.elevation - 0.3), kBlack) << "under the edge";
  // The wheel (0.7 m) round its hub (0.3 m), 3.0 m behind the antenna and 0.7 m over the edge.
  const double wheelNorth = antenna.north - 3.0, wheelUp = antenna.elevation - sensor + 0.7;
  EXPECT_EQ(at(wheelNorth, wheelUp), kBody) << "hub";
  EXPECT_EQ(at(wheelNorth - 0.5, wheelUp), kTyre) << "wheel behind the hub";
  EXPECT_EQ(at(wheelNorth, wheelUp + 0.5), kTyre) << "wheel over the hub";
  EXPECT_EQ(at(wheelNorth - 0.9, wheelUp), kBlack) << "behind the wheel";
  // One bowl: nothing of the body colour beyond the outline and the hub.
  int stray = 0;
  for (int row = at.box.top; row < at.box.bottom; ++row)
    for (int column = at.box.left; column < at.box.right; ++column) {
      const double north = edge.north + (column - at.box.left - 200) / 20.0;
      const double up = edge.elevation + (at.box.top + 150 - row) / 20.0;
      const bool inside = north >= wheelNorth - 0.4 && north <= edge.north + 0.6 &&
                          up >= edge.elevation - 0.1 && up <= edge.elevation + 1.3;
      stray += !inside && (screen.At(column, row) & 0xFFFFFF) == kBody;
    }
  EXPECT_EQ(stray, 0) << "a second outline or a stray shape";
  // The design, 5 m under the edge, runs through the whole window.
  for (const double north : {-9.0, 0.0, 9.0})
    EXPECT_TRUE(at.DesignAt(edge.north + north, edge.elevation - 5.0)) << north;
  demo.Release();
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
}

TEST(ScraperPlanOnX, TheScraperMachineHasNoSideDrawingItsProfileShowsTheDesignAlone)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, SCRAPERPLANDEMO_PROGRAM, "scraperprofile", {"60000"});
  ASSERT_TRUE(demo.Started());
  const auto report = WaitForReport(demo.out, "shot", 30s);
  ASSERT_EQ(report.count("profilebox"), 1u) << ReadAll(demo.out);
  xgrab::Picture screen;
  ProfilePixels at{ParseBox(report.at("profilebox")), ParsePoint(report.at("frontedge")), &screen};
  const Point3 edge = at.centre;
  const bool shown = testsupport::WaitFor(
      [&] {
        screen = xgrab::GrabNamedWindow(x.Display(), "Velmora");
        return screen.width >= at.box.right && screen.height >= at.box.bottom &&
               at.DesignAt(edge.north, edge.elevation - 5.0);
      },
      30s, 20ms);
  ASSERT_TRUE(shown) << "the design never showed in the profile on the X server";
  for (const double north : {-9.0, 0.0, 9.0})
    EXPECT_TRUE(at.DesignAt(edge.north + north, edge.elevation - 5.0)) << north;
  EXPECT_EQ(at.Count(kBody), 0) << "no bowl or tractor in the profile";
  EXPECT_EQ(at.Count(kTyre), 0) << "no tyres in the profile";
  EXPECT_EQ(at(edge.north, edge.elevation), kBlack) << "nothing at the bowl's edge";
  demo.Release();
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
}

TEST(ScraperPlanOnX, OnACalibratedSiteTheTowScrapersSectionShowsTheMastTheAntennaAndTheControlMark)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, TOWSCRAPERSITEDEMO_PROGRAM, "towscrapersite", {"60000"});
  ASSERT_TRUE(demo.Started());
  const auto report = WaitForReport(demo.out, "shot", 30s);
  ASSERT_EQ(report.count("sectionbox"), 1u) << ReadAll(demo.out);
  const Box section = ParseBox(report.at("sectionbox"));
  double width = 0.0;
  int missing = -1;
  ASSERT_EQ(std::sscanf(report.at("bowl").c_str(), "%lf,%d", &width, &missing), 2);
  ASSERT_EQ(missing, 0) << "the site's localisation is calibrated";
  const Point3 edge = ParsePoint(report.at("frontedge")), antenna = ParsePoint(report.at("antenna"));
  Point3 centre;
  double scale = 0.0;
  ASSERT_EQ(std::sscanf(report.at("sectionview").c_str(), "%lf,%lf,%lf,%lf", &centre.north, &centre.east,
                        &centre.elevation, &scale),
            4);
  ASSERT_EQ(scale, 100.0);
  const double h = width / 3.0;
  // The edge's row, from the section's centre over it; the blade section's columns, measured.
  const int edgeRow =
      section.top + 150 + static_cast<int>(std::lround(scale * (centre.elevation - edge.elevation)));
  const int up = static_cast<int>(std::lround(scale * h));
  xgrab::Picture screen;
  int left = -1, right = -1;
  ASSERT_TRUE(AwaitBladeColumns(x, section, edgeRow - up / 2, screen, left, right))
      << "the blade section never showed on the X server";
  EXPECT_NEAR(right - left + 1, scale * width - 1, 3) << "the bowl's width across";
  EXPECT_NEAR((left + right) / 2.0, section.left + 200 + scale * (edge.east - centre.east), 3)
      << "the section centred on the bowl's middle";
  // The antenna stands over the bowl's right edge, half the width right of the middle.
  ASSERT_NEAR(antenna.east - edge.east, width / 2.0, 1e-6);
  const int middle = (left + right) / 2;
  const int mast = middle + static_cast<int>(std::lround(scale * width / 2.0));
  const auto pixel = [&](double across, double above) {
    return screen.At(mast + static_cast<int>(std::lround(scale * across)),
                     edgeRow - static_cast<int>(std::lround(scale * above))) &
           0xFFFFFF;
  };
  const double sensor = antenna.elevation - edge.elevation;
  ASSERT_GT(sensor, h + 0.5) << "the antenna stands well over the blade section";
  // The mast, 0.08 m wide, from the blade section's top up to the antenna.
  for (const double above : {h + 0.2, (h + sensor) / 2.0, sensor - 0.2}) {
    SCOPED_TRACE(above);
    EXPECT_EQ(pixel(0.0, above), kBody) << "mast";
    EXPECT_EQ(pixel(0.1, above), kBlack) << "right of the mast";
    EXPECT_EQ(pixel(-0.1, above), kBlack) << "left of the mast";
  }
  // The antenna: 0.14 m wide and 0.03 m deep under its point, wider than the mast.
  EXPECT_NE(pixel(0.055, sensor - 0.015), kBlack) << "the antenna beside the mast";
  EXPECT_NE(pixel(-0.055, sensor - 0.015), kBlack) << "the antenna beside the mast";
  EXPECT_EQ(pixel(0.055, sensor - 0.2), kBlack) << "beside the mast under the antenna";
  EXPECT_EQ(pixel(0.0, sensor + 0.1), kBlack) << "over the antenna";
  // The elevation control mark: a red triangle standing on the edge at the bowl's middle (its
  // control point), 16 pixels up.
  const auto mark = [&](int dx, int dy) { return screen.At(middle + dx, edgeRow + dy) & 0xFFFFFF; };
  EXPECT_EQ(mark(0, -8), kRed);
  EXPECT_EQ(mark(0, -14), kRed);
  EXPECT_EQ(mark(-4, -14), kRed);
  EXPECT_EQ(mark(4, -14), kRed);
  EXPECT_NE(mark(0, -20), kRed) << "the mark ends 16 pixels up";
  EXPECT_NE(mark(10, -8), kRed) << "the mark's sides close in";
  demo.Release();
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
}

} // namespace
