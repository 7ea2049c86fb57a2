// Runs snow groomers in the machine views on a private X server (Xvfb) with the SDL2 display back
// end and reads their pixels, at 20 pixels a metre, from where the program reports the machines:
//   - section of the blade-primary groomer, centred on the blade's middle: the blade as a grey
//     block as wide as the blade and as high as its height, with a scoop wing either side;
//   - section of the body-primary groomer, centred on the body plough's middle: the plough as a
//     grey block without wings, the cab block in the body colour on it;
//   - plan of the first, north up, centred on its antenna: the outlines at their own size (the
//     reference machine), the body, cab and tracks where the outlines put them, the blade ahead,
//     and the white winch cable from the body centre to the anchor, not beyond it;
//   - profile along the first, centred on its antenna: the upper body and the track;
//   - profile of a third whose antenna stands on the ground line: its side outlines flattened to
//     that line, nothing of the body above or below it.
// And a groomer driven on its simulator over a plane design TIN: where the passes put it (the
// antenna at the simulator's start on the design, the snow height at the blade the design less
// the blade's point), plan and profile, centred on fixed points, show body, tracks, tiller, boom
// and blade at the pixels the reported pose gives, and the section the blade with its wings;
// without sensors, no window shows the warning pen.
#include "pemrin/tests/xvfb/XvfbSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace groomer_views_xvfb_test {

using namespace std::chrono_literals;
using namespace xvfbtest;

constexpr uint32_t kBlue = 0x0000FF;     // the body brush
constexpr uint32_t kCyan = 0x00FFFF;     // the propulsion brush
constexpr uint32_t kBlack = 0x000000;    // the views' background
constexpr uint32_t kWhite = 0xFFFFFF;    // the winch cable
constexpr uint32_t kSection = 0x505050;  // the section's plough
constexpr uint32_t kDarkGrey = 0x3C3C3C; // the profile's blade, boom and tiller
constexpr uint32_t kWarning = 0xFF2000;  // the pen of a machine with an offline sensor
constexpr double kScale = 20.0;

struct Grid {
  double north = 0.0, east = 0.0, elevation = 0.0;
};

// "n,e,z" points separated by ';', then plain numbers: `points` points, the rest into `numbers`.
bool Parse(const std::string& text, int points, Grid* grid, int count, double* numbers)
{
  std::size_t at = 0;
  for (int i = 0; i < points + count; ++i) {
    const std::string item = text.substr(at, text.find(';', at) - at);
    at = text.find(';', at);
    at = at == std::string::npos ? text.size() : at + 1;
    if (i < points) {
      if (std::sscanf(item.c_str(), "%lf,%lf,%lf", &grid[i].north, &grid[i].east, &grid[i].elevation) != 3)
        return false;
    } else if (std::sscanf(item.c_str(), "%lf", &numbers[i - points]) != 1) {
      return false;
    }
  }
  return true;
}

int Round(double value)
{
  return static_cast<int>(std::lround(value));
}

// The pixels of colour `rgb` inside `box` of the screen.
int CountOf(const xgrab::Picture& screen, const Box& box, uint32_t rgb)
{
  int count = 0;
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x)
      count += (screen.At(x, y) & 0xFFFFFF) == rgb;
  return count;
}

using PlanPixel = std::function<uint32_t(double n, double e)>;
using SidePixel = std::function<uint32_t(double across, double up)>;

// The plan outlines of the reference machine, north up, `n` and `e` from its antenna: the body,
// cab, tracks, tiller and the blade `bladeAhead` metres ahead of the antenna (its edge).
void ExpectPlanOutlines(const PlanPixel& planPixel, double bladeAhead)
{
  const struct {
    const char* what;
    double n, e;
    uint32_t colour;
  } points[] = {
      {"the body between cab and engine cover", 0.0, 0.0, kBlue},
      {"the engine cover", -1.6, 0.0, kCyan},
      {"the cab", 1.0, 0.0, kCyan},
      {"the right track", 0.0, 1.3, kCyan},
      {"the left track", 0.0, -1.3, kCyan},
      {"the rear tiller", -4.3, 0.0, kBlue},
      {"beside the tracks", 0.5, 2.3, kBlack},
      {"behind the tiller", -5.3, 0.0, kBlack},
      // The blade's outline lies 0.088 to 0.288 m behind its edge at its middle (wings 8 % of its width).
      {"the blade", bladeAhead - 0.19, 0.0, kCyan},
      {"between blade and body", bladeAhead - 0.8, 0.0, kBlack},
  };
  for (const auto& p : points)
    EXPECT_EQ(planPixel(p.n, p.e), p.colour) << p.what;
}

// The section of a blade looking north, `across` east of its middle and `up` above its edge: a
// grey block `half` either side, `height` high, with scoop wings `scoop` wide.
void ExpectBladeSection(const SidePixel& sectionPixel, double half, double height, double scoop)
{
  for (double east : {-half + 0.3, 0.0, half - 0.3})
    EXPECT_EQ(sectionPixel(east, height / 2.0), kSection) << east;
  for (double side : {-1.0, 1.0})
    EXPECT_EQ(sectionPixel(side * (half + scoop / 2.0), height / 2.0), kSection) << "wing " << side;
  for (double side : {-1.0, 1.0})
    EXPECT_EQ(sectionPixel(side * (half + scoop + 0.3), height / 2.0), kBlack) << "beyond " << side;
  EXPECT_EQ(sectionPixel(0.0, height + 0.5), kBlack) << "above the blade";
  EXPECT_EQ(sectionPixel(0.0, -0.5), kBlack) << "below its edge";
}

// The side view along a groomer heading north, `n` ahead of the antenna and `up` above it: the
// upper body and the track at their own size, nothing under the ground or over the roof; the
// blade standing up from its edge `ahead` metres ahead and `edge` metres below the antenna.
void ExpectProfile(const SidePixel& profilePixel, double ahead, double edge, double height)
{
  EXPECT_EQ(profilePixel(-0.8, -0.9), kBlue) << "upper body";
  EXPECT_EQ(profilePixel(-0.8, -2.4), kCyan) << "track";
  EXPECT_EQ(profilePixel(-0.8, -3.4), kBlack) << "under the ground";
  EXPECT_EQ(profilePixel(-0.8, 0.6), kBlack) << "over the roof";
  int bladePixels = 0;
  for (double dn = -0.3; dn <= 0.3; dn += 0.05)
    for (double up = 0.1; up <= height - 0.1; up += 0.05)
      bladePixels += profilePixel(ahead + dn, edge + up) == kDarkGrey;
  EXPECT_GT(bladePixels, 10) << "the blade ahead of the body";
}

TEST(SnowGroomerViewsOnX, BladeBodyCabWingsAndCableLieWhereTheMachinesPutThem)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, SNOWGROOMERVIEWSDEMO_PROGRAM, "snowgroomerviewsdemo", {"60000"});
  ASSERT_TRUE(demo.Started());
  const auto report = WaitForReport(demo.out, "shot", 30s);
  ASSERT_EQ(report.count("shot"), 1u) << ReadAll(demo.out);

  Grid antenna, blade[2], bodyCentre, anchor, body[2];
  double bladeSizes[3] = {}; // height, scoop width, scoop height
  double bodySizes[2] = {};  // plough height, body height
  ASSERT_TRUE(Parse(report.at("antenna"), 1, &antenna, 0, nullptr));
  ASSERT_TRUE(Parse(report.at("blade"), 2, blade, 3, bladeSizes));
  ASSERT_TRUE(Parse(report.at("bodycentre"), 1, &bodyCentre, 0, nullptr));
  ASSERT_TRUE(Parse(report.at("anchor"), 1, &anchor, 0, nullptr));
  ASSERT_TRUE(Parse(report.at("body"), 2, body, 2, bodySizes));
  const Box section = ParseBox(report.at("section")), bodySection = ParseBox(report.at("bodysection"));
  const Box plan = ParseBox(report.at("plan")), profile = ParseBox(report.at("profile"));
  const Box flat = ParseBox(report.at("flatprofile"));
  for (const Box& box : {section, bodySection, plan, profile, flat}) {
    ASSERT_EQ(box.Width(), 400);
    ASSERT_EQ(box.Height(), 300);
  }
  // The blade as wide as the reference machine, level across.
  ASSERT_NEAR(blade[1].east - blade[0].east, 3.6, 1e-3);
  ASSERT_NEAR(blade[0].elevation, blade[1].elevation, 1e-3);
  ASSERT_GT(bladeSizes[1], 0.2) << "scoop wings wide enough to see";

  xgrab::Picture screen;
  // A section looks north centred on a point: column 200 + 20 (east - centre), row 150 - 20 (up).
  auto sectionPixel = [&](const Box& box, double east, double up) {
    return screen.At(box.left + 200 + Round(kScale * east), box.top + 150 - Round(kScale * up)) & 0xFFFFFF;
  };
  // The plan, north up, centred on the antenna; `n` and `e` from the antenna (the body frame, the
  // groomer looking north).
  auto planPixel = [&](double n, double e) {
    return screen.At(plan.left + 200 + Round(kScale * e), plan.top + 150 - Round(kScale * n)) & 0xFFFFFF;
  };
  // The profile along the groomer, ahead to the right, centred on the antenna.
  auto profilePixel = [&](double n, double up) {
    return screen.At(profile.left + 200 + Round(kScale * n), profile.top + 150 - Round(kScale * up)) &
           0xFFFFFF;
  };
  const double bladeHalf = (blade[1].east - blade[0].east) / 2.0, t = bladeSizes[0], scoop = bladeSizes[1];
  const double bodyHalf = (body[1].east - body[0].east) / 2.0, bodyT = bodySizes[0],
               bodyHeight = bodySizes[1];
  const double cableNorth = bodyCentre.north - antenna.north;
  // Each window paints on its own: the screen is read once all four show their machine.
  const bool shown = testsupport::WaitFor(
      [&] {
        screen = xgrab::GrabNamedWindow(x.Display(), "Velmora");
        return screen.width >= std::max({section.right, bodySection.right, plan.right, profile.right, flat.right}) &&
               sectionPixel(section, 0.0, t / 2.0) == kSection &&
               sectionPixel(bodySection, 0.0, bodyT / 2.0) == kSection && planPixel(0.0, 0.0) == kBlue &&
               profilePixel(-0.8, -0.9) == kBlue;
      },
      30s, 20ms);
  ASSERT_TRUE(shown) << "the groomers never showed in all four windows on the X server";
  for (const Box& box : {section, bodySection, plan, profile, flat})
    EXPECT_EQ(CountOf(screen, box, kWarning), 0) << "no sensors: nothing drawn with the warning pen";

  {
    SCOPED_TRACE("section of the blade");
    ExpectBladeSection([&](double east, double up) { return sectionPixel(section, east, up); }, bladeHalf, t,
                       scoop);
  }
  {
    SCOPED_TRACE("section of the body");
    for (double east : {-bodyHalf + 0.3, 0.0, bodyHalf - 0.3})
      EXPECT_EQ(sectionPixel(bodySection, east, bodyT / 2.0), kSection) << east;
    EXPECT_EQ(sectionPixel(bodySection, 0.0, (bodyT + bodyHeight) / 2.0), kBlue) << "the cab block";
    // The cab block stands 0.3 of the body's width in from either side.
    for (double side : {-1.0, 1.0})
      EXPECT_EQ(sectionPixel(bodySection, side * (bodyHalf - 0.3), (bodyT + bodyHeight) / 2.0), kBlack)
          << side;
    for (double side : {-1.0, 1.0})
      EXPECT_EQ(sectionPixel(bodySection, side * (bodyHalf + 0.35), bodyT / 2.0), kBlack)
          << "no wings " << side;
    EXPECT_EQ(sectionPixel(bodySection, 0.0, bodyHeight + 0.5), kBlack) << "above the cab";
  }
  {
    SCOPED_TRACE("plan");
    ExpectPlanOutlines(planPixel, blade[0].north - antenna.north);
    EXPECT_EQ(planPixel(cableNorth, 4.0), kWhite) << "the cable";
    EXPECT_EQ(planPixel(cableNorth, anchor.east - antenna.east + 1.0), kBlack) << "beyond the anchor";
  }
  {
    SCOPED_TRACE("profile");
    // The outlines' side views at their own size: the upper body 0.8 m behind the antenna 0.9 m
    // below it, the track 2.4 m below it, the ground 2.9 m below it.
    ExpectProfile(profilePixel, blade[0].north - antenna.north, blade[0].elevation - antenna.elevation, t);
  }
  {
    SCOPED_TRACE("profile of the groomer with its antenna on the ground line");
    // Behind the antenna (body, track and tiller only; the design lies 10 m below, outside the
    // window) everything drawn lies on the antenna's row.
    const Box behind{flat.left + 200 - Round(kScale * 5.5), flat.top + 20, flat.left + 200 - Round(kScale * 0.3),
                     flat.bottom - 20};
    int onLine = 0, offLine = 0;
    for (int y = behind.top; y < behind.bottom; ++y)
      for (int x = behind.left; x < behind.right; ++x)
        if ((screen.At(x, y) & 0xFFFFFF) != kBlack)
          ++(std::abs(y - (flat.top + 150)) <= 1 ? onLine : offLine);
    EXPECT_GT(onLine, 0) << "the flattened outlines on the antenna's row";
    EXPECT_EQ(offLine, 0) << "nothing of the body above or below the ground line";
  }
  demo.Release();
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
}

TEST(SnowGroomerViewsOnX, OnItsSimulatorOverAPlaneTheGroomerShowsWhereThePassesPutIt)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, SNOWGROOMERSIMDEMO_PROGRAM, "snowgroomersimdemo", {"60000"});
  ASSERT_TRUE(demo.Started());
  const auto report = WaitForReport(demo.out, "shot", 30s);
  ASSERT_EQ(report.count("shot"), 1u) << ReadAll(demo.out);

  Grid antenna, blade[3], boom[2]; // blade: left edge, right edge, middle; boom: pivot, tip
  double bladeSizes[2] = {};       // height, scoop width
  double snow[2] = {};             // shown, the design less the blade's point as the program has it
  ASSERT_TRUE(Parse(report.at("antenna"), 1, &antenna, 0, nullptr));
  ASSERT_TRUE(Parse(report.at("blade"), 3, blade, 2, bladeSizes));
  ASSERT_TRUE(Parse(report.at("boom"), 2, boom, 0, nullptr));
  ASSERT_TRUE(Parse(report.at("snow"), 0, nullptr, 2, snow));
  const Box plan = ParseBox(report.at("plan")), profile = ParseBox(report.at("profile"));
  const Box section = ParseBox(report.at("section"));
  for (const Box& box : {plan, profile, section}) {
    ASSERT_EQ(box.Width(), 400);
    ASSERT_EQ(box.Height(), 300);
  }
  // The simulator holds the antenna at its start, on the design: 28 at north 1000, rising 0.02 a
  // metre northwards; the snow height at the blade is the design there less the blade's point.
  EXPECT_NEAR(antenna.north, 1000.0, 1e-3);
  EXPECT_NEAR(antenna.east, 2000.0, 1e-3);
  EXPECT_NEAR(antenna.elevation, 28.0, 1e-3);
  EXPECT_NEAR(snow[0], 28.0 + 0.02 * (blade[2].north - 1000.0) - blade[2].elevation, 1e-4);
  EXPECT_NEAR(blade[1].east - blade[0].east, 3.6, 1e-3);
  ASSERT_GT(blade[2].north - antenna.north, 2.0) << "the blade ahead of the antenna";
  ASSERT_GT(boom[1].north - boom[0].north, 0.5) << "the boom reaches forward";

  xgrab::Picture screen;
  // The plan, north up, centred on the simulator's start; `n` and `e` from the antenna.
  auto planPixel = [&](double n, double e) {
    return screen.At(plan.left + 200 + Round(kScale * (antenna.east - 2000.0 + e)),
                     plan.top + 150 - Round(kScale * (antenna.north - 1000.0 + n))) &
           0xFFFFFF;
  };
  // The profile along north, centred on (1000, 2000, 30); `n` ahead of the antenna, `up` above it.
  auto profilePixel = [&](double n, double up) {
    return screen.At(profile.left + 200 + Round(kScale * (antenna.north - 1000.0 + n)),
                     profile.top + 150 - Round(kScale * (antenna.elevation - 30.0 + up))) &
           0xFFFFFF;
  };
  // The section looking north centred on the blade's middle.
  auto sectionPixel = [&](double east, double up) {
    return screen.At(section.left + 200 + Round(kScale * east), section.top + 150 - Round(kScale * up)) & 0xFFFFFF;
  };
  const double bladeHalf = (blade[1].east - blade[0].east) / 2.0, t = bladeSizes[0];
  const bool shown = testsupport::WaitFor(
      [&] {
        screen = xgrab::GrabNamedWindow(x.Display(), "Velmora");
        return screen.width >= std::max({plan.right, profile.right, section.right}) &&
               sectionPixel(0.0, t / 2.0) == kSection && planPixel(0.0, 0.0) == kBlue &&
               profilePixel(-0.8, -0.9) == kBlue;
      },
      30s, 20ms);
  ASSERT_TRUE(shown) << "the groomer never showed in all three windows on the X server";
  for (const Box& box : {plan, profile, section})
    EXPECT_EQ(CountOf(screen, box, kWarning), 0) << "no sensors: nothing drawn with the warning pen";

  {
    SCOPED_TRACE("plan");
    ExpectPlanOutlines(planPixel, blade[0].north - antenna.north);
  }
  {
    SCOPED_TRACE("profile");
    ExpectProfile(profilePixel, blade[0].north - antenna.north, blade[0].elevation - antenna.elevation, t);
    // The boom from its pivot to its tip: dark grey along its length (within a pixel).
    for (double along : {0.25, 0.5, 0.75}) {
      const double n = boom[0].north + along * (boom[1].north - boom[0].north) - antenna.north;
      const double up = boom[0].elevation + along * (boom[1].elevation - boom[0].elevation) - antenna.elevation;
      int dark = 0;
      for (int d = -1; d <= 1; ++d)
        dark += profilePixel(n, up + d / kScale) == kDarkGrey;
      EXPECT_GT(dark, 0) << "the boom at " << along;
    }
  }
  {
    SCOPED_TRACE("section of the blade");
    ExpectBladeSection(sectionPixel, bladeHalf, t, bladeSizes[1]);
  }
  demo.Release();
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
}

} // namespace groomer_views_xvfb_test
