// Runs a rotary mixer in the machine profile and plan windows on a private X server (Xvfb) with the
// SDL2 display back end, moves its boom with real key presses and reads the pixels, at 50 pixels
// a metre, from where the program reports the pivot, the drum centre and the boom angle:
//   - the boom rests where the drum reaches the ground (the first 0.05 degree step down at which
//     the drum axle's height over the ground is within 5 mm), the drum centre the boom's length
//     from the pivot along it;
//   - the hosts hand the mixer the key's virtual-key code: the boom's raise and lower codes are
//     F2 and F3, each 5 degrees, and the letter Q leaves the boom;
//   - the profile draws the boom and its drum end at the angle, nothing where it was; the plan
//     shows the boom frame ahead of the pivot between the front wheels.
#include "pemrin/tests/xvfb/XvfbSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

namespace rotary_mixer_views_xvfb_test {

using namespace std::chrono_literals;
using namespace xvfbtest;

constexpr uint32_t kBlue = 0x0000FF;  // the body brush
constexpr uint32_t kCyan = 0x00FFFF;  // the propulsion brush
constexpr uint32_t kBlack = 0x000000; // the views' background
constexpr double kScale = 50.0;
constexpr double kBoomLength = 2.0, kPivotHeight = 1.0;
constexpr double kDegree = M_PI / 180.0;

struct Grid {
  double north = 0.0, east = 0.0, elevation = 0.0;
};

bool ParsePoint(const std::string& text, Grid& p)
{
  return std::sscanf(text.c_str(), "%lf,%lf,%lf", &p.north, &p.east, &p.elevation) == 3;
}

// "pivot;drum;degrees".
struct Boom {
  Grid pivot, drum;
  double degrees = 0.0;
};
bool ParseBoom(const std::string& text, Boom& b)
{
  const auto first = text.find(';'), second = text.find(';', first + 1);
  return first != std::string::npos && second != std::string::npos && ParsePoint(text.substr(0, first), b.pivot) &&
         ParsePoint(text.substr(first + 1, second - first - 1), b.drum) &&
         std::sscanf(text.c_str() + second + 1, "%lf", &b.degrees) == 1;
}

// The resting angle: from 0 down in steps of 0.05 degrees, the first at which the drum axle is
// within 5 mm of the ground.
double RestingDegrees()
{
  for (int step = 0;; ++step) {
    const double degrees = -0.05 * step;
    if (degrees <= -90.0)
      return 0.0;
    if (std::fabs(kBoomLength * std::sin(degrees * kDegree) + kPivotHeight) < 0.005)
      return degrees;
  }
}

int Round(double value)
{
  return static_cast<int>(std::lround(value));
}

TEST(RotaryMixerViewsOnX, TheBoomKeysMoveTheBoomAndTheDrawnDrumAsTheAngleSays)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, ROTARYMIXERVIEWSDEMO_PROGRAM, "rotarymixerviewsdemo", {"60000"});
  ASSERT_TRUE(demo.Started());
  auto report = WaitForReport(demo.out, "shot", 30s);
  ASSERT_EQ(report.count("shot"), 1u) << ReadAll(demo.out);
  const Box profile = ParseBox(report.at("profile")), plan = ParseBox(report.at("plan"));
  for (const Box& box : {profile, plan}) {
    ASSERT_EQ(box.Width(), 400);
    ASSERT_EQ(box.Height(), 300);
  }

  // The pivot 0.8 m ahead of, 0.4 m left of and 1.5 m below the antenna at (1000, 2000, 30); the
  // drum centre the boom's length from it along the boom, the mixer looking north.
  const auto expectBoom = [&](double degrees) {
    Boom boom;
    report = testsupport::ReadReport(demo.out);
    ASSERT_TRUE(ParseBoom(report.at("boom"), boom)) << report.at("boom");
    EXPECT_NEAR(boom.degrees, degrees, 1e-6);
    EXPECT_NEAR(boom.pivot.north, 1000.8, 1e-6);
    EXPECT_NEAR(boom.pivot.east, 1999.6, 1e-6);
    EXPECT_NEAR(boom.pivot.elevation, 28.5, 1e-6);
    const double a = degrees * kDegree;
    EXPECT_NEAR(boom.drum.north, boom.pivot.north + kBoomLength * std::cos(a), 1e-4);
    EXPECT_NEAR(boom.drum.east, boom.pivot.east, 1e-4);
    EXPECT_NEAR(boom.drum.elevation, boom.pivot.elevation + kBoomLength * std::sin(a), 1e-4);
  };
  const double resting = RestingDegrees();
  ASSERT_NEAR(resting, -29.85, 1e-9);
  {
    SCOPED_TRACE("resting");
    expectBoom(resting);
  }

  xgrab::Picture screen;
  // The profile along the mixer, ahead to the right, centred on the pivot.
  auto profileAt = [&](double ahead, double up) {
    return screen.At(profile.left + 200 + Round(kScale * ahead), profile.top + 150 - Round(kScale * up)) & 0xFFFFFF;
  };
  // A point `along` the boom from the pivot and `up` off its line, at the boom's angle.
  auto boomAt = [&](double degrees, double along, double up) {
    const double a = degrees * kDegree;
    return profileAt(along * std::cos(a) - up * std::sin(a), along * std::sin(a) + up * std::cos(a));
  };
  // Inside the boom's outline half way along and at the drum's end.
  auto boomShown = [&](double degrees) {
    return boomAt(degrees, 0.7 * kBoomLength, 0.04 * kBoomLength) == kBlue &&
           boomAt(degrees, 0.95 * kBoomLength, 0.005 * kBoomLength) == kBlue;
  };
  // The drum's end is where a step of the boom moves the drawing most (8 pixels for 5 degrees).
  auto boomGone = [&](double degrees) { return boomAt(degrees, 0.95 * kBoomLength, 0.005 * kBoomLength) == kBlack; };
  // The plan, north up, centred on the antenna; `ahead` and `right` from the pivot.
  auto planAt = [&](double ahead, double right) {
    return screen.At(plan.left + 200 + Round(kScale * (right - 0.4)), plan.top + 150 - Round(kScale * (ahead + 0.8))) &
           0xFFFFFF;
  };
  const bool shown = testsupport::WaitFor(
      [&] {
        screen = xgrab::GrabNamedWindow(x.Display(), "Velmora");
        return screen.width >= plan.right && boomShown(resting) && planAt(0.5, 0.0) == kBlue;
      },
      30s, 20ms);
  ASSERT_TRUE(shown) << "the mixer never showed its boom at rest in both windows on the X server";
  {
    SCOPED_TRACE("plan");
    // Body width 2.5 (half 1.25, s 0.25), wheel radius 0.5 (t 0.3).
    EXPECT_EQ(planAt(0.5, 0.0), kBlue) << "the boom frame ahead of the pivot";
    EXPECT_EQ(planAt(1.5, 1.25 - 0.125), kBlue) << "the boom frame's right arm";
    EXPECT_EQ(planAt(1.5, 0.0), kBlack) << "between the arms";
    EXPECT_EQ(planAt(0.5, 1.25 + 0.45), kCyan) << "the front right wheel";
    EXPECT_EQ(planAt(0.5, -1.25 - 0.45), kCyan) << "the front left wheel";
    EXPECT_EQ(planAt(2.1, 0.0), kBlack) << "ahead of the boom";
  }
  {
    SCOPED_TRACE("profile at rest");
    // Nothing where the boom would be 15 degrees higher; the front hub 0.2 r behind the pivot,
    // r above the ground.
    EXPECT_TRUE(boomGone(resting + 15.0));
    EXPECT_EQ(profileAt(-0.1, -kPivotHeight + 0.5), kBlue) << "the front hub";
  }

  const std::string window = ProgramWindow(x);
  ASSERT_FALSE(window.empty());
  struct Press {
    const char* key;
    double degrees; // the boom's angle after it
  };
  const Press presses[] = {
      {"F2", resting + 5.0}, {"F2", resting + 10.0}, {"F2", resting + 15.0}, {"F3", resting + 10.0},
      {"q", resting + 10.0}, // the letter's code is not the boom's
  };
  int keyed = 0;
  double before = resting;
  for (const Press& press : presses) {
    SCOPED_TRACE(press.key);
    ASSERT_TRUE(x.KeysInto(window, press.key));
    ASSERT_TRUE(WaitForValue(demo.out, "keyed", std::to_string(++keyed), 30s)) << ReadAll(demo.out);
    expectBoom(press.degrees);
    const bool moved = testsupport::WaitFor(
        [&] {
          screen = xgrab::GrabNamedWindow(x.Display(), "Velmora");
          return boomShown(press.degrees) && (press.degrees == before || boomGone(before));
        },
        30s, 20ms);
    EXPECT_TRUE(moved) << "the profile never drew the boom at " << press.degrees << " degrees";
    before = press.degrees;
  }
  demo.Release();
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
}

} // namespace rotary_mixer_views_xvfb_test
