// Runs a dual scraper machine, and a one-bowl tow scraper, in a plan window on a private X server
// (Xvfb) with the SDL2 display back end, north up at 20 pixels a metre: the tractor's eight
// tyres, drawbar and cab and the bowls' cutting edges lie on the pixels their places ahead of
// and right of the front bowl's middle edge (and the rear bowl's) give, in their brushes, with
// the black ground around them; the tow scraper with one bowl shows one cutting edge, and in a
// section window without a site localisation its blade section alone.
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

struct Grid {
  double north = 0.0, east = 0.0;
};

Grid ParseGrid(const std::string& text)
{
  Grid g;
  std::sscanf(text.c_str(), "%lf,%lf", &g.north, &g.east);
  return g;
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
  const auto measure = [&] {
    left = right = -1;
    for (int column = section.left; column < section.right; ++column)
      if ((screen.At(column, cy - up / 2) & 0xFFFFFF) == kBody) {
        if (left < 0)
          left = column;
        right = column;
      }
    return left >= 0;
  };
  const bool shown = testsupport::WaitFor(
      [&] {
        screen = xgrab::GrabNamedWindow(x.Display(), "Velmora");
        return screen.width >= section.right && measure();
      },
      30s, 20ms);
  ASSERT_TRUE(shown) << "the blade section never showed on the X server";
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
  // No mast or antenna above it without the localisation.
  for (const int above : {6, 20, 40})
    EXPECT_EQ(screen.At(middle, top - above) & 0xFFFFFF, kBlack) << above;
  demo.Release();
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
}

} // namespace
