// Runs a motor grader in the machine views on a private X server (Xvfb) with the SDL2 display
// back end and reads their pixels, at 30 pixels a metre, from where the program reports the
// grader's blade and frame:
//   - plan, north up, centred on the blade's middle edge: the front frame, the cab, the rear body
//     and the six wheels at their fixed places about the middle edge, the blade along its edges;
//   - profile along the grader: the cab and the front frame over the middle edge, the wheels
//     with their hubs about the machine frame's origin;
//   - section looking north: the blade between its edges, an eighth of its width high;
//   - F11 pressed six times turns the drawn blade in the plan by 30 degrees, as the grader's
//     reported edges say.
#include "pemrin/tests/xvfb/XvfbSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

namespace grader_views_xvfb_test {

using namespace std::chrono_literals;
using namespace xvfbtest;

constexpr uint32_t kBlue = 0x0000FF;  // the body brush
constexpr uint32_t kCyan = 0x00FFFF;  // the propulsion brush
constexpr uint32_t kBlack = 0x000000; // the views' background
constexpr double kScale = 30.0;
constexpr double kBladeWidth = 3.658;

struct Grid {
  double north = 0.0, east = 0.0, elevation = 0.0;
};

bool ParsePoint(const std::string& text, Grid& p)
{
  return std::sscanf(text.c_str(), "%lf,%lf,%lf", &p.north, &p.east, &p.elevation) == 3;
}

// "left;right;degrees".
bool ParseBlade(const std::string& text, Grid& left, Grid& right, double& degrees)
{
  const auto first = text.find(';'), second = text.find(';', first + 1);
  return first != std::string::npos && second != std::string::npos && ParsePoint(text.substr(0, first), left) &&
         ParsePoint(text.substr(first + 1, second - first - 1), right) &&
         std::sscanf(text.c_str() + second + 1, "%lf", &degrees) == 1;
}

int Round(double value)
{
  return static_cast<int>(std::lround(value));
}

TEST(MotorGraderViewsOnX, BladeFrameCabAndWheelsLieWhereTheGraderPutsThemAndF11TurnsTheBlade)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, MOTORGRADERVIEWSDEMO_PROGRAM, "motorgraderviewsdemo", {"60000"});
  ASSERT_TRUE(demo.Started());
  auto report = WaitForReport(demo.out, "shot", 30s);
  ASSERT_EQ(report.count("shot"), 1u) << ReadAll(demo.out);

  Grid middle, origin, left, right;
  double degrees = -1.0;
  ASSERT_TRUE(ParsePoint(report.at("middle"), middle));
  ASSERT_TRUE(ParsePoint(report.at("origin"), origin));
  ASSERT_TRUE(ParseBlade(report.at("blade"), left, right, degrees));
  ASSERT_NEAR(degrees, 0.0, 1e-9);
  ASSERT_NEAR(right.east - left.east, kBladeWidth, 1e-3) << "a square blade across the grader";
  const Box plan = ParseBox(report.at("plan")), profile = ParseBox(report.at("profile"));
  const Box section = ParseBox(report.at("section"));
  for (const Box& box : {plan, profile, section}) {
    ASSERT_EQ(box.Width(), 400);
    ASSERT_EQ(box.Height(), 300);
  }

  xgrab::Picture screen;
  // The plan, north up, centred on the middle edge; `n` and `e` from it (the grader looks north).
  auto planAt = [&](double n, double e) {
    return screen.At(plan.left + 200 + Round(kScale * e), plan.top + 150 - Round(kScale * n)) & 0xFFFFFF;
  };
  // A point of the grid in the plan.
  auto planGrid = [&](double north, double east) { return planAt(north - middle.north, east - middle.east); };
  // The profile along the grader, ahead to the right, centred on the middle edge.
  auto profileAt = [&](double n, double up) {
    return screen.At(profile.left + 200 + Round(kScale * n), profile.top + 150 - Round(kScale * up)) & 0xFFFFFF;
  };
  // The section looking north, centred on the middle edge.
  auto sectionAt = [&](double e, double up) {
    return screen.At(section.left + 200 + Round(kScale * e), section.top + 150 - Round(kScale * up)) & 0xFFFFFF;
  };
  // A point a fraction of the way along the blade, half its 0.07 m strip behind the edge (behind
  // along the blade's own heading, square to its edge).
  auto bladeAt = [&](const Grid& l, const Grid& r, double t) {
    const double heading = std::atan2(r.east - l.east, r.north - l.north) - M_PI / 2.0;
    return planGrid(l.north + t * (r.north - l.north) - 0.035 * std::cos(heading),
                    l.east + t * (r.east - l.east) - 0.035 * std::sin(heading));
  };
  // Each window paints on its own: the screen is read once all three show the grader.
  const bool shown = testsupport::WaitFor(
      [&] {
        screen = xgrab::GrabNamedWindow(x.Display(), "Velmora");
        return screen.width >= std::max({plan.right, profile.right, section.right}) && planAt(2.0, 0.0) == kBlue &&
               profileAt(-1.9, 2.0) == kBlue && sectionAt(0.5, 0.2) == kBlue;
      },
      30s, 20ms);
  ASSERT_TRUE(shown) << "the grader never showed in all three windows on the X server";

  {
    SCOPED_TRACE("plan");
    const struct {
      const char* what;
      double n, e;
      uint32_t colour;
    } points[] = {
        {"the front frame", 2.0, 0.0, kBlue},
        {"beside the front frame", 2.0, 0.4, kBlack},
        {"the right front wheel", 2.5, 1.025, kCyan},
        {"the left front wheel", 2.5, -1.025, kCyan},
        {"between frame and front wheel", 2.5, 0.55, kBlack},
        {"the right middle wheel", -2.5, 1.025, kCyan},
        {"the left rear wheel", -4.0, -1.025, kCyan},
        {"the cab", -1.9, 0.6, kBlue},
        {"the rear body", -3.5, 0.0, kBlue},
        {"behind the grader", -4.9, 0.0, kBlack},
        {"beyond the rear wheels", -4.0, 1.6, kBlack},
    };
    for (const auto& p : points)
      EXPECT_EQ(planAt(p.n, p.e), p.colour) << p.what;
    for (double t : {0.1, 0.9})
      EXPECT_NE(bladeAt(left, right, t), kBlack) << "the blade at " << t;
    EXPECT_EQ(planGrid(left.north + 0.5, left.east + 0.2), kBlack) << "ahead of the blade's left end";
  }
  {
    SCOPED_TRACE("profile");
    EXPECT_EQ(profileAt(-1.9, 2.0), kBlue) << "the cab";
    EXPECT_EQ(profileAt(-1.9, 3.3), kBlack) << "over the cab";
    EXPECT_EQ(profileAt(0.5, 1.85), kBlue) << "the front frame";
    EXPECT_EQ(profileAt(0.5, 2.2), kBlack) << "over the front frame";
    // The wheels about the machine frame's origin: hub in the body colour, tyre round it.
    for (double ahead : {2.5, -2.5, -4.0}) {
      const double n = origin.north + ahead - middle.north, up = origin.elevation + 0.7 - middle.elevation;
      EXPECT_EQ(profileAt(n, up), kBlue) << "hub at " << ahead;
      EXPECT_EQ(profileAt(n, up + 0.5), kCyan) << "tyre at " << ahead;
      EXPECT_EQ(profileAt(n, up + 0.85), kBlack) << "over the tyre at " << ahead;
    }
  }
  {
    SCOPED_TRACE("section");
    const double half = kBladeWidth / 2.0, top = kBladeWidth / 8.0;
    for (double e : {-half + 0.3, 0.5, half - 0.3})
      EXPECT_EQ(sectionAt(e, top / 2.0), kBlue) << e;
    EXPECT_EQ(sectionAt(half + 0.3, top / 2.0), kBlack) << "beyond the right edge";
    EXPECT_EQ(sectionAt(0.5, top + 0.3), kBlack) << "over the blade";
    EXPECT_EQ(sectionAt(0.5, -0.3), kBlack) << "under its edge";
  }

  // Six presses of F11 through the X server: the grader turns its blade 5 degrees each.
  const std::string window = ProgramWindow(x);
  ASSERT_FALSE(window.empty());
  for (int press = 1; press <= 6; ++press) {
    ASSERT_TRUE(x.KeysInto(window, "F11"));
    ASSERT_TRUE(WaitForValue(demo.out, "keyed", std::to_string(press), 30s)) << ReadAll(demo.out);
  }
  report = testsupport::ReadReport(demo.out);
  Grid turnedLeft, turnedRight;
  ASSERT_TRUE(ParseBlade(report.at("blade"), turnedLeft, turnedRight, degrees));
  EXPECT_NEAR(degrees, 30.0, 1e-6);
  const double across = std::atan2(turnedRight.east - turnedLeft.east, turnedRight.north - turnedLeft.north);
  EXPECT_NEAR(std::fabs(std::remainder(across - M_PI / 2.0, 2.0 * M_PI)), M_PI / 6.0, 1e-4)
      << "the blade's edges 30 degrees off square";
  const bool turned = testsupport::WaitFor(
      [&] {
        screen = xgrab::GrabNamedWindow(x.Display(), "Velmora");
        // The screen shows the last press once both ends of the turned blade are drawn.
        return bladeAt(turnedLeft, turnedRight, 0.1) != kBlack && bladeAt(turnedLeft, turnedRight, 0.9) != kBlack &&
               bladeAt(left, right, 0.1) == kBlack;
      },
      30s, 20ms);
  EXPECT_TRUE(turned) << "the plan never drew the turned blade";
  {
    SCOPED_TRACE("turned");
    for (double t : {0.1, 0.9})
      EXPECT_NE(bladeAt(turnedLeft, turnedRight, t), kBlack) << "the turned blade at " << t;
    EXPECT_EQ(bladeAt(left, right, 0.1), kBlack) << "nothing left where the blade's left end was";
  }
  demo.Release();
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
}

} // namespace grader_views_xvfb_test
