// Runs snow groomers in the machine views on a private X server (Xvfb) with the SDL2 display back
// end and reads their pixels, at 20 pixels a metre, from where the program reports the machines:
//   - section of the blade-primary groomer, centred on the blade's middle: the blade as a grey
//     block as wide as the blade and as high as its height, with a scoop wing either side;
//   - section of the body-primary groomer, centred on the body plough's middle: the plough as a
//     grey block without wings, the cab block in the body colour on it;
//   - plan of the first, north up, centred on its antenna: the outlines at their own size (the
//     reference machine), the body, cab and tracks where the outlines put them, the blade ahead,
//     and the white winch cable from the body centre to the anchor, not beyond it;
//   - profile along the first, centred on its antenna: the upper body and the track.
#include "pemrin/tests/xvfb/XvfbSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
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
  for (const Box& box : {section, bodySection, plan, profile}) {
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
        return screen.width >= std::max({section.right, bodySection.right, plan.right, profile.right}) &&
               sectionPixel(section, 0.0, t / 2.0) == kSection &&
               sectionPixel(bodySection, 0.0, bodyT / 2.0) == kSection && planPixel(0.0, 0.0) == kBlue &&
               profilePixel(-0.8, -0.9) == kBlue;
      },
      30s, 20ms);
  ASSERT_TRUE(shown) << "the groomers never showed in all four windows on the X server";

  {
    SCOPED_TRACE("section of the blade");
    for (double east : {-bladeHalf + 0.3, 0.0, bladeHalf - 0.3})
      EXPECT_EQ(sectionPixel(section, east, t / 2.0), kSection) << east;
    for (double side : {-1.0, 1.0})
      EXPECT_EQ(sectionPixel(section, side * (bladeHalf + scoop / 2.0), t / 2.0), kSection)
          << "wing " << side;
    for (double side : {-1.0, 1.0})
      EXPECT_EQ(sectionPixel(section, side * (bladeHalf + scoop + 0.3), t / 2.0), kBlack)
          << "beyond " << side;
    EXPECT_EQ(sectionPixel(section, 0.0, t + 0.5), kBlack) << "above the blade";
    EXPECT_EQ(sectionPixel(section, 0.0, -0.5), kBlack) << "below its edge";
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
        {"the cable", cableNorth, 4.0, kWhite},
        {"beyond the anchor", cableNorth, anchor.east - antenna.east + 1.0, kBlack},
        // The blade's outline lies 0.088 to 0.288 m behind its edge at its middle (wings 8 % of its width).
        {"the blade", blade[0].north - antenna.north - 0.19, 0.0, kCyan},
        {"between blade and body", blade[0].north - antenna.north - 0.8, 0.0, kBlack},
    };
    for (const auto& p : points)
      EXPECT_EQ(planPixel(p.n, p.e), p.colour) << p.what;
  }
  {
    SCOPED_TRACE("profile");
    // The outlines' side views at their own size: the upper body 0.8 m behind the antenna 0.9 m
    // below it, the track 2.4 m below it, the ground 2.9 m below it.
    EXPECT_EQ(profilePixel(-0.8, -0.9), kBlue) << "upper body";
    EXPECT_EQ(profilePixel(-0.8, -2.4), kCyan) << "track";
    EXPECT_EQ(profilePixel(-0.8, -3.4), kBlack) << "under the ground";
    EXPECT_EQ(profilePixel(-0.8, 0.6), kBlack) << "over the roof";
    // The blade stands up from its edge ahead.
    int bladePixels = 0;
    const double ahead = blade[0].north - antenna.north, edge = blade[0].elevation - antenna.elevation;
    for (double dn = -0.3; dn <= 0.3; dn += 0.05)
      for (double up = 0.1; up <= t - 0.1; up += 0.05)
        bladePixels += profilePixel(ahead + dn, edge + up) == kDarkGrey;
    EXPECT_GT(bladePixels, 10) << "the blade ahead of the body";
  }
  demo.Release();
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
}

} // namespace groomer_views_xvfb_test
