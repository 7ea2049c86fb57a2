// Runs wheel loaders in the machine views on a private X server (Xvfb) with the SDL2 display
// back end and reads their pixels, at 20 pixels a metre, from where the program reports them:
//   - a loader with `PivotHeight` 0: wheels of radius 0.6 m, in plan from the boom pivot 2R
//     ahead and the rear ones 0.8 of the body length (no "Rear Right" point) behind, in profile
//     the front tyre's centre 0.2 R behind the pivot standing on the ground; its section shows the
//     cutting edge as wide as the bucket and a third of that high;
//   - a loader in the simulator with every hub sensor offline: nothing red in plan or profile;
//   - a loader with a fixed bucket whose tilt sensor is offline: the bucket red in plan, nothing
//     red in profile;
//   - a loader whose bucket stands at a right angle, its bucket inclinometer offline: no red in
//     plan (seen from above the bucket has no depth);
//   - a loader whose boom inclinometer goes offline while the program runs: its profile turns the
//     boom red from the pivot to the tip the kinematics computed, the bucket staying in its colour.
#include "pemrin/tests/xvfb/XvfbSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

namespace wheelloader_views_xvfb_test {

using namespace std::chrono_literals;
using namespace xvfbtest;

constexpr uint32_t kBlue = 0x0000FF;  // the body brush
constexpr uint32_t kCyan = 0x00FFFF;  // the propulsion brush
constexpr uint32_t kBlack = 0x000000; // the views' background
constexpr uint32_t kRed = 0xFF0000;   // a part whose sensor is offline
constexpr double kScale = 20.0;
// The loaders' body: 5.0 m long, 2.5 m wide; a bucket 1.0 m long, 3.0 m wide on a 2.0 m boom.
constexpr double kBodyLength = 5.0, kBodyWidth = 2.5, kBoomLength = 2.0, kBucketLength = 1.0;

int Round(double value)
{
  return static_cast<int>(std::lround(value));
}

bool Numbers(const std::string& text, int count, double* out)
{
  std::size_t at = 0;
  for (int i = 0; i < count; ++i) {
    if (at >= text.size() || std::sscanf(text.c_str() + at, "%lf", &out[i]) != 1)
      return false;
    at = text.find(',', at);
    at = at == std::string::npos ? text.size() : at + 1;
  }
  return true;
}

// The pixels of `colour` inside `box`, and the box they span (in metres from the box's centre,
// ahead/up positive; empty when none).
struct Found {
  int count = 0;
  double minAcross = 1e9, maxAcross = -1e9, minUp = 1e9, maxUp = -1e9;
};
Found Find(const xgrab::Picture& screen, const Box& box, uint32_t colour)
{
  Found found;
  for (int y = box.top; y < box.bottom && y < screen.height; ++y)
    for (int x = box.left; x < box.right && x < screen.width; ++x) {
      if ((screen.At(x, y) & 0xFFFFFF) != colour)
        continue;
      ++found.count;
      const double across = (x - box.left - box.Width() / 2) / kScale;
      const double up = (box.top + box.Height() / 2 - y) / kScale;
      found.minAcross = std::min(found.minAcross, across);
      found.maxAcross = std::max(found.maxAcross, across);
      found.minUp = std::min(found.minUp, up);
      found.maxUp = std::max(found.maxUp, up);
    }
  return found;
}

TEST(WheelLoaderViewsOnX, WheelsOfflineSensorsAndTheCuttingEdgeShowWhereTheLoadersPutThem)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, WHEELLOADERVIEWSDEMO_PROGRAM, "wheelloaderviewsdemo", {"60000"});
  ASSERT_TRUE(demo.Started());
  const auto report = WaitForReport(demo.out, "shot", 30s);
  ASSERT_EQ(report.count("shot"), 1u) << ReadAll(demo.out);

  double radius = 0.0, pivot[2] = {}, edge[3] = {};
  ASSERT_TRUE(Numbers(report.at("radius"), 1, &radius));
  ASSERT_TRUE(Numbers(report.at("pivot"), 2, pivot));
  ASSERT_TRUE(Numbers(report.at("edge"), 3, edge));
  EXPECT_DOUBLE_EQ(radius, 0.6) << "PivotHeight 0 gives wheels of 0.6 m";
  const double r = radius, n0 = pivot[0], z0 = pivot[1];
  const Box plan = ParseBox(report.at("wheelsplan")), profile = ParseBox(report.at("wheelsprofile"));
  const Box section = ParseBox(report.at("wheelssection"));
  const Box simPlan = ParseBox(report.at("simplan")), simProfile = ParseBox(report.at("simprofile"));
  const Box tiltPlan = ParseBox(report.at("tiltplan")), tiltProfile = ParseBox(report.at("tiltprofile"));
  const Box armProfile = ParseBox(report.at("armprofile"));
  const Box uprightPlan = ParseBox(report.at("uprightplan"));
  double armPivot[2] = {}, armTip[2] = {}, armEdge[2] = {};
  ASSERT_TRUE(Numbers(report.at("armpivot"), 2, armPivot));
  ASSERT_TRUE(Numbers(report.at("armtip"), 2, armTip));
  ASSERT_TRUE(Numbers(report.at("armedge"), 2, armEdge));
  for (const Box& box : {plan, profile, section, simPlan, simProfile, tiltPlan, tiltProfile, armProfile, uprightPlan}) {
    ASSERT_EQ(box.Width(), 380);
    ASSERT_EQ(box.Height(), 240);
  }

  xgrab::Picture screen;
  // Plan, north up, centred on the antenna: `n` ahead of it, `e` right of it.
  auto planPixel = [&](const Box& box, double n, double e) {
    return screen.At(box.left + box.Width() / 2 + Round(kScale * e), box.top + box.Height() / 2 - Round(kScale * n)) &
           0xFFFFFF;
  };
  // Profile along the loader, ahead to the right, centred on the antenna; section looking north,
  // centred on the cutting edge's middle: both `across` right, `up` up.
  auto sidePixel = [&](const Box& box, double across, double up) {
    return screen.At(box.left + box.Width() / 2 + Round(kScale * across),
                     box.top + box.Height() / 2 - Round(kScale * up)) &
           0xFFFFFF;
  };
  // The front tyre: 0.2 R behind the pivot, standing on the ground H (0) below the pivot.
  const double tyreN = n0 - 0.2 * r, tyreZ = z0 + r;
  // The wheels' middle across, inside the body's outline (0.8 of its width).
  const double wheelE = -kBodyWidth / 2 + 0.3 * r;
  // Each window paints on its own: the screen is read once all nine show their loader.
  const bool shown = testsupport::WaitFor(
      [&] {
        screen = xgrab::GrabNamedWindow(x.Display(), "Velmora");
        if (screen.width < section.right || screen.height < tiltProfile.bottom)
          return false;
        for (const Box& box : {plan, simPlan, tiltPlan, uprightPlan})
          if (planPixel(box, 0.0, 0.0) != kBlue)
            return false;
        if (sidePixel(profile, tyreN, tyreZ) != kBlue)
          return false;
        for (const Box& box : {simProfile, tiltProfile, armProfile})
          if (Find(screen, box, kBlue).count < 500)
            return false;
        return sidePixel(section, 0.6, 0.5) == kBlue;
      },
      30s, 20ms);
  ASSERT_TRUE(shown) << "the loaders never showed in all nine windows on the X server";

  {
    SCOPED_TRACE("plan of the wheels");
    const struct {
      const char* what;
      double n, e;
      uint32_t colour;
    } points[] = {
        {"front wheel by its front end", n0 + 2 * r - 0.1, wheelE, kCyan},
        {"front wheel by the pivot", n0 + 0.1, wheelE, kCyan},
        {"ahead of the front wheel", n0 + 2 * r + 0.15, wheelE, kBlack},
        {"right front wheel", n0 + r, -wheelE, kCyan},
        {"rear wheel", n0 - 0.8 * kBodyLength + r, wheelE, kCyan},
        {"behind the rear wheel", n0 - 0.8 * kBodyLength - 0.15, wheelE, kBlack},
        {"beside the wheels", n0 + r, -kBodyWidth / 2 - 0.2, kBlack},
    };
    for (const auto& p : points)
      EXPECT_EQ(planPixel(plan, p.n, p.e), p.colour) << p.what;
    EXPECT_EQ(Find(screen, plan, kRed).count, 0) << "no hub sensors, nothing red";
  }
  {
    SCOPED_TRACE("profile of the wheels");
    const struct {
      const char* what;
      double n, z;
      uint32_t colour;
    } points[] = {
        {"front hub", tyreN, tyreZ, kBlue},
        {"front tyre above the hub", tyreN, tyreZ + 0.45, kCyan},
        {"front tyre below the hub", tyreN, tyreZ - 0.45, kCyan},
        {"below the rear tyre (the boom reaches below the front one)", tyreN - 0.8 * kBodyLength, z0 - 0.15, kBlack},
        {"rear hub", tyreN - 0.8 * kBodyLength, tyreZ, kBlue},
        {"rear tyre", tyreN - 0.8 * kBodyLength, tyreZ - 0.45, kCyan},
        {"between the tyres on the ground", tyreN - 0.4 * kBodyLength, z0 + 0.05, kBlack},
    };
    for (const auto& p : points)
      EXPECT_EQ(sidePixel(profile, p.n, p.z), p.colour) << p.what;
    EXPECT_EQ(Find(screen, profile, kRed).count, 0);
  }
  {
    SCOPED_TRACE("section of the wheels");
    // The cutting edge a third of its width (3.0 m) high from the edge up.
    const double half = (edge[1] - edge[0]) / 2.0, height = (edge[1] - edge[0]) / 3.0;
    EXPECT_NEAR(half, 1.5, 1e-3);
    // (The control's red marker stands on the edge's middle.)
    for (double across : {-half + 0.2, -0.6, 0.6, half - 0.2})
      EXPECT_EQ(sidePixel(section, across, height / 2.0), kBlue) << across;
    for (double side : {-1.0, 1.0})
      EXPECT_EQ(sidePixel(section, side * (half + 0.2), height / 2.0), kBlack) << "beside " << side;
    EXPECT_EQ(sidePixel(section, 0.6, height + 0.2), kBlack) << "above";
    EXPECT_EQ(sidePixel(section, 0.6, -0.2), kBlack) << "below";
  }
  {
    SCOPED_TRACE("the simulator");
    for (const Box& box : {simPlan, simProfile}) {
      EXPECT_EQ(Find(screen, box, kRed).count, 0) << "red in the simulator";
      EXPECT_GT(Find(screen, box, kBlue).count, 500) << "the loader in its body colour";
    }
  }
  {
    SCOPED_TRACE("a fixed bucket's offline tilt sensor");
    const Found red = Find(screen, tiltPlan, kRed);
    ASSERT_GT(red.count, 0) << "the plan's bucket is not red";
    // The bucket from its cutting edge, a bucket length ahead of the boom tip, back 0.9 of its
    // length, as wide as it is.
    const double edgeN = n0 + kBoomLength + kBucketLength;
    EXPECT_NEAR(red.maxUp, edgeN, 0.15);
    EXPECT_NEAR(red.minUp, edgeN - 0.9 * kBucketLength, 0.15);
    EXPECT_NEAR(red.minAcross, -1.5, 0.15);
    EXPECT_NEAR(red.maxAcross, 1.5, 0.15);
    EXPECT_EQ(Find(screen, tiltProfile, kRed).count, 0) << "the profile's fixed bucket is red";
    EXPECT_GT(Find(screen, tiltProfile, kBlue).count, 500);
  }
  {
    SCOPED_TRACE("a bucket at a right angle");
    EXPECT_EQ(Find(screen, uprightPlan, kRed).count, 0) << "the upright bucket has depth from above";
    EXPECT_GT(Find(screen, uprightPlan, kBlue).count, 500);
  }
  {
    SCOPED_TRACE("the boom inclinometer going offline");
    ASSERT_EQ(Find(screen, armProfile, kRed).count, 0) << "red while the boom sensor is online";
    ASSERT_TRUE(std::ofstream(demo.shot.string() + ".offline").put('\n').good());
    ASSERT_TRUE(WaitForValue(demo.out, "offline", "1", 30s)) << ReadAll(demo.out);
    Found red;
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
          screen = xgrab::GrabNamedWindow(x.Display(), "Velmora");
          if (screen.width < armProfile.right || screen.height < armProfile.bottom)
            return false;
          red = Find(screen, armProfile, kRed);
          return red.count > 0;
        },
        30s, 20ms))
        << "the boom never turned red";
    // From behind the pivot to just past the tip, no thicker than the outline (a tenth of the
    // 2.0 m boom either side), short of the cutting edge.
    const double slack = 0.1, thick = 0.4;
    EXPECT_LE(red.minAcross, std::min(armPivot[0], armTip[0]) + slack);
    EXPECT_GE(red.maxAcross, std::max(armPivot[0], armTip[0]) - slack);
    EXPECT_LE(red.minUp, std::min(armPivot[1], armTip[1]) + slack);
    EXPECT_GE(red.maxUp, std::max(armPivot[1], armTip[1]) - slack);
    EXPECT_GE(red.minAcross, std::min(armPivot[0], armTip[0]) - thick);
    EXPECT_LE(red.maxAcross, std::max(armPivot[0], armTip[0]) + thick);
    EXPECT_LT(red.maxAcross, armEdge[0] - 0.5) << "the bucket turned red with the boom";
    EXPECT_GT(Find(screen, armProfile, kBlue).count, 200) << "the body and bucket keep their colour";
  }
  demo.Release();
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
}

} // namespace wheelloader_views_xvfb_test
