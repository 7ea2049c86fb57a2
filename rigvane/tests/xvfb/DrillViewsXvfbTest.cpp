// The drill rig in the plan window, the profile window and the bullseye view button on a private
// X server (Xvfb) with the SDL2 display back end: the boom in the body's colour, the feeder from
// the top of its frame to the collar and the rod from the collar to the tip in the outline colour
// lie on the pixels their points (as the program reports them in grid) give through each
// window's centre and 20 pixels a metre, and so do the circles about the hole's collar (plan) and
// about its collar and bottom, joined in green (profile); the bullseye fills the collar offset's disc in red (not
// on target) and rings the bottom offset, each at the face's centre plus the offset at 20 pixels
// a metre, north up.
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

constexpr uint32_t kBlue = 0x0000FF;  // the body brush (the boom)
constexpr uint32_t kWhite = 0xFFFFFF; // the outline on black (feeder and rod)
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0xFF0000;   // the collar offset's disc, off target
constexpr uint32_t kGreen = 0x00FF00; // the line between the hole's circles
constexpr double kScale = 20.0;

// A screen pixel.
struct Px {
  int x = 0, y = 0;
};

struct Grid {
  double north = 0.0, east = 0.0, elevation = 0.0;
};

// A window's pixel mapping: `across` and `up` of a grid point to a column and a row about the
// window's centre, which shows `centre`.
struct View {
  Box box;
  double (*across)(const Grid&);
  double (*up)(const Grid&);
  Grid centre;
  Px Pixel(const Grid& g) const
  {
    return Px{box.left + static_cast<int>(std::lround(200.0 + kScale * (across(g) - across(centre)))),
                 box.top + static_cast<int>(std::lround(150.0 - kScale * (up(g) - up(centre))))};
  }
};

double East(const Grid& g) { return g.east; }
double North(const Grid& g) { return g.north; }
double Up(const Grid& g) { return g.elevation; }

Grid Between(const Grid& a, const Grid& b, double f)
{
  return Grid{a.north + f * (b.north - a.north), a.east + f * (b.east - a.east),
              a.elevation + f * (b.elevation - a.elevation)};
}

uint32_t At(const xgrab::Picture& screen, Px p) { return screen.At(p.x, p.y) & 0xFFFFFF; }

// Of the pixels on the segment's part from `from` to `to` of the way, how many show `colour` in
// a 3 x 3 square about them; and how many there are.
std::pair<int, int> Along(const xgrab::Picture& screen, const View& view, const Grid& a, const Grid& b,
                          uint32_t colour, double from, double to)
{
  int hits = 0, steps = 0;
  for (double f = from; f <= to + 1e-9; f += 0.05, ++steps) {
    const Px p = view.Pixel(Between(a, b, f));
    bool hit = false;
    for (int dx = -1; dx <= 1 && !hit; ++dx)
      for (int dy = -1; dy <= 1 && !hit; ++dy)
        hit = (screen.At(p.x + dx, p.y + dy) & 0xFFFFFF) == colour;
    hits += hit ? 1 : 0;
  }
  return {hits, steps};
}

TEST(DrillViewsOnX, BoomFeederRodAndTargetAtTheirPixels)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, DRILLVIEWSDEMO_PROGRAM, "drillviewsdemo", {"60000"});
  ASSERT_TRUE(demo.Started());
  const auto report = WaitForReport(demo.out, "shot", 30s);
  ASSERT_EQ(report.count("shot"), 1u) << ReadAll(demo.out);
  Grid arm[5]; // boom pivot, head pivot, top of frame, collar, tip
  ASSERT_EQ(std::sscanf(report.at("arm").c_str(),
                        "%lf,%lf,%lf;%lf,%lf,%lf;%lf,%lf,%lf;%lf,%lf,%lf;%lf,%lf,%lf", &arm[0].north, &arm[0].east,
                        &arm[0].elevation, &arm[1].north, &arm[1].east, &arm[1].elevation, &arm[2].north,
                        &arm[2].east, &arm[2].elevation, &arm[3].north, &arm[3].east, &arm[3].elevation,
                        &arm[4].north, &arm[4].east, &arm[4].elevation),
            15);
  const Grid &pivot = arm[0], &end = arm[1], &top = arm[2], &collar = arm[3], &tip = arm[4];
  // The boom reaches north and up from its pivot; the rod leaves the collar.
  ASSERT_GT(end.north - pivot.north, 7.0);
  ASSERT_GT(std::hypot(tip.north - collar.north, tip.elevation - collar.elevation), 1.0);

  // Plan: north up, east across; profile: looking north, north across, elevation up; both
  // centred on the head pivot.
  const View plan{ParseBox(report.at("plan")), &East, &North, end};
  const View profile{ParseBox(report.at("profile")), &North, &Up, end};
  ASSERT_EQ(plan.box.Width(), 400);
  ASSERT_EQ(profile.box.Width(), 400);
  const Box bullseye = ParseBox(report.at("bullseye"));
  ASSERT_EQ(bullseye.Width(), 202);
  // The bullseye's face (inside a one-pixel frame) centres on (100, 50); north up.
  const auto face = [&](double east, double north) {
    return Px{bullseye.left + 1 + 100 + static_cast<int>(std::lround(kScale * east)),
                 bullseye.top + 1 + 50 - static_cast<int>(std::lround(kScale * north))};
  };
  const Px disc = face(1.0, 0.5);
  const Px ring = face(-1.5, -0.5);

  // A point of the boom's vertical plane: `along` the pivot-to-head-pivot line and `above` it, in
  // boom lengths. Seen from the side the boom's outline bends up over its first part; these lie
  // inside it all the same: (0.55, 0.128), (0.7, 0.084), (0.85, 0.04). In plan the boom is a
  // straight bar along that line, forked over its last 15 per cent where the feeder hangs.
  const double length = std::hypot(end.north - pivot.north, end.elevation - pivot.elevation);
  const double rise = std::atan2(end.elevation - pivot.elevation, end.north - pivot.north);
  const auto boom = [&](double along, double above) {
    return Grid{pivot.north + length * (along * std::cos(rise) - above * std::sin(rise)), pivot.east,
                pivot.elevation + length * (along * std::sin(rise) + above * std::cos(rise))};
  };
  const std::vector<Grid> boomInSide = {boom(0.55, 0.128), boom(0.7, 0.084), boom(0.85, 0.04)};
  const std::vector<Grid> boomInPlan = {boom(0.5, 0.0), boom(0.65, 0.0), boom(0.8, 0.0)};

  xgrab::Picture screen;
  const bool shown = testsupport::WaitFor(
      [&] {
        screen = xgrab::GrabNamedWindow(x.Display(), "Velmora");
        return screen.width >= std::max({plan.box.right, profile.box.right, bullseye.right}) &&
               At(screen, plan.Pixel(boomInPlan[1])) == kBlue && At(screen, profile.Pixel(boomInSide[1])) == kBlue &&
               At(screen, disc) == kRed;
      },
      30s, 20ms);
  ASSERT_TRUE(shown) << "the rig never showed in all three windows on the X server";

  for (const View* view : {&plan, &profile}) {
    SCOPED_TRACE(view == &plan ? "plan" : "profile");
    // The boom between its pivot and the head pivot.
    for (const Grid& g : view == &plan ? boomInPlan : boomInSide)
      EXPECT_EQ(At(screen, view->Pixel(g)), kBlue) << g.north << "," << g.elevation;
    // The feeder, 7 pixels wide, top of frame to collar; the rod (the same width, a dotted pen)
    // from the collar to the tip, looked at past the cross the plan draws about the collar (arms
    // of 20 pixels); in plan nothing beyond the tip (in the profile the hole lies there).
    const auto [feeder, feederSteps] = Along(screen, *view, top, collar, kWhite, 0.0, 0.4);
    EXPECT_EQ(feeder, feederSteps) << "the feeder";
    const auto [rod, rodSteps] = Along(screen, *view, collar, tip, kWhite, 0.6, 0.95);
    EXPECT_GE(rod, rodSteps / 2) << "the rod";
    if (view == &plan) {
      const auto [beyond, beyondSteps] = Along(screen, *view, collar, tip, kWhite, 1.15, 1.3);
      EXPECT_EQ(beyond, 0) << "past the tip, of " << beyondSteps;
    }
  }
  // Plan: nothing 3 m east or west of the boom's outer part; profile: nothing above or below it.
  for (double across : {-3.0, 3.0}) {
    Grid beside = boomInPlan[1];
    beside.east += across;
    EXPECT_EQ(At(screen, plan.Pixel(beside)), kBlack) << across;
  }
  EXPECT_EQ(At(screen, profile.Pixel(boom(0.7, 0.25))), kBlack) << "above the boom";
  EXPECT_EQ(At(screen, profile.Pixel(boom(0.7, -0.06))), kBlack) << "below the boom";

  // The hole: in plan a hollow circle (radius 15, 2 pixels) about its collar; in the profile one
  // about its collar and one about its bottom, 3 m (60 pixels) below, joined in green between
  // their rims.
  Grid hole[2];
  ASSERT_EQ(std::sscanf(report.at("target").c_str(), "%lf,%lf,%lf;%lf,%lf,%lf", &hole[0].north, &hole[0].east,
                        &hole[0].elevation, &hole[1].north, &hole[1].east, &hole[1].elevation),
            6);
  const auto ringed = [&](Px centre) {
    SCOPED_TRACE(std::to_string(centre.x) + "," + std::to_string(centre.y));
    EXPECT_NE(At(screen, centre), kWhite) << "hollow";
    for (const int side : {-15, 15}) {
      bool white = false;
      for (int d = -1; d <= 1; ++d)
        white = white || At(screen, Px{centre.x + side + d, centre.y}) == kWhite;
      EXPECT_TRUE(white) << side;
    }
  };
  ringed(plan.Pixel(hole[0]));
  const Px holeTop = profile.Pixel(hole[0]), holeBottom = profile.Pixel(hole[1]);
  ASSERT_EQ(holeBottom.y - holeTop.y, 60);
  ringed(holeTop);
  ringed(holeBottom);
  EXPECT_EQ(At(screen, Px{holeTop.x, (holeTop.y + holeBottom.y) / 2}), kGreen) << "the line between the circles";
  EXPECT_NE(At(screen, Px{holeTop.x, holeTop.y + 5}), kGreen) << "not inside the circles";

  // The bullseye: the disc (radius 18) about the collar offset, the ring (radius 25, 3 pixels)
  // about the bottom offset in one colour all round, its inside left as the face shows it.
  for (int d : {-12, 0, 12}) {
    EXPECT_EQ(At(screen, Px{disc.x + d, disc.y}), kRed) << d;
    EXPECT_EQ(At(screen, Px{disc.x, disc.y + d}), kRed) << d;
  }
  EXPECT_NE(At(screen, Px{disc.x + 22, disc.y}), kRed) << "outside the disc";
  const uint32_t rim = At(screen, Px{ring.x, ring.y - 25});
  EXPECT_EQ(At(screen, Px{ring.x - 25, ring.y}), rim);
  EXPECT_EQ(At(screen, Px{ring.x + 25, ring.y}), rim);
  EXPECT_EQ(At(screen, Px{ring.x, ring.y + 25}), rim);
  EXPECT_NE(At(screen, Px{ring.x, ring.y - 20}), rim) << "inside the ring";
  EXPECT_NE(At(screen, Px{ring.x, ring.y - 30}), rim) << "outside the ring";
  demo.Release();
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
}

} // namespace
