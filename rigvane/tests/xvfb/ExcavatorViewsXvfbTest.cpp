// Runs the excavator in a section and a profile window on a private X server (Xvfb) with the SDL2
// display back end. Section: the bucket hanging from its pivot shows as a 1.0 m wide, 1.2 m high
// block above the middle of its cutting edge, which the view centres, at the view's 20 pixels a
// metre, with the red arrow of the elevation control point on the edge. Profile: boom, stick and
// bucket lie on the pixels their pivots and the edge (as the program reports them in grid) give.
// Plan: a second excavator's boom, stick and bucket, seen from above with north up, lie on the
// pixels its pivots and edge (in grid) give through the plan's centre and 20 pixels a metre.
#include "pemrin/tests/xvfb/XvfbSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

constexpr uint32_t kBlue = 0x0000FF; // the body brush (faces of the bucket)
constexpr uint32_t kCyan = 0x00FFFF; // the propulsion brush (its opening)
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0xFF0000;

bool BucketColour(uint32_t pixel)
{
  pixel &= 0xFFFFFF;
  return pixel == kBlue || pixel == kCyan;
}

struct Grid {
  double north = 0.0, east = 0.0, elevation = 0.0;
};

Grid ParseGrid(const std::string& text)
{
  Grid g;
  std::sscanf(text.c_str(), "%lf,%lf,%lf", &g.north, &g.east, &g.elevation);
  return g;
}

TEST(ExcavatorViewsOnX, SectionShowsTheBucketAboveItsEdgeAndProfileTheArm)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, EXCAVATORVIEWSDEMO_PROGRAM, "excavatorviewsdemo", {"60000"});
  ASSERT_TRUE(demo.Started());
  const auto report = WaitForReport(demo.out, "shot", 30s);
  ASSERT_EQ(report.count("shot"), 1u) << ReadAll(demo.out);
  const Box section = ParseBox(report.at("section"));
  ASSERT_EQ(section.Width(), 400);
  ASSERT_EQ(section.Height(), 300);

  // The edge's middle is the window's centre (200, 150); the bucket rises f = 1.2 m (24 px) above
  // it and spans W = 1.0 m (20 px) across.
  const int cx = section.left + 200, cy = section.top + 150;
  xgrab::Picture screen;
  // Profile, centred on the edge, looking along the machine (north) at 20 px/m: column
  // 200 + 20 (north - edge), row 150 - 20 (elevation - edge).
  const Box profile = ParseBox(report.at("profile"));
  ASSERT_EQ(profile.Width(), 400);
  const Grid edge = ParseGrid(report.at("edge"));
  Grid pivot[3];
  ASSERT_EQ(std::sscanf(report.at("pivots").c_str(), "%lf,%lf,%lf;%lf,%lf,%lf;%lf,%lf,%lf", &pivot[0].north,
                        &pivot[0].east, &pivot[0].elevation, &pivot[1].north, &pivot[1].east, &pivot[1].elevation,
                        &pivot[2].north, &pivot[2].east, &pivot[2].elevation),
            9);
  auto pixel = [&](double along, double up) {
    const int column = profile.left + static_cast<int>(std::lround(200.0 + 20.0 * (along - edge.north)));
    const int row = profile.top + static_cast<int>(std::lround(150.0 - 20.0 * (up - edge.elevation)));
    return screen.At(column, row) & 0xFFFFFF;
  };
  // Half-way along a segment, `lift` metres above its line.
  auto along = [&](const Grid& a, const Grid& b, double lift) {
    const double dn = b.north - a.north, dz = b.elevation - a.elevation, length = std::hypot(dn, dz);
    return pixel((a.north + b.north) / 2.0 - lift * dz / length, (a.elevation + b.elevation) / 2.0 + lift * dn / length);
  };
  // Plan, centred on the plan excavator's stick pivot, north up at 20 px/m: column
  // 200 + 20 (east - centre), row 150 - 20 (north - centre).
  ASSERT_EQ(report.count("planbox"), 1u) << ReadAll(demo.out);
  const Box plan = ParseBox(report.at("planbox"));
  ASSERT_EQ(plan.Width(), 400);
  ASSERT_EQ(plan.Height(), 300);
  Grid arm[4]; // boom pivot, stick pivot, bucket pivot, edge middle
  ASSERT_EQ(std::sscanf(report.at("plan").c_str(), "%lf,%lf,%lf;%lf,%lf,%lf;%lf,%lf,%lf;%lf,%lf,%lf", &arm[0].north,
                        &arm[0].east, &arm[0].elevation, &arm[1].north, &arm[1].east, &arm[1].elevation, &arm[2].north,
                        &arm[2].east, &arm[2].elevation, &arm[3].north, &arm[3].east, &arm[3].elevation),
            12);
  // The arm reaches north from the machine: each part is seen end to end in plan.
  ASSERT_LT(arm[0].north, arm[1].north);
  ASSERT_LT(arm[1].north, arm[2].north);
  ASSERT_LT(arm[2].north, arm[3].north);
  auto planPixel = [&](double north, double east) {
    const int column = plan.left + static_cast<int>(std::lround(200.0 + 20.0 * (east - arm[1].east)));
    const int row = plan.top + static_cast<int>(std::lround(150.0 - 20.0 * (north - arm[1].north)));
    return screen.At(column, row) & 0xFFFFFF;
  };
  auto between = [&](const Grid& a, const Grid& b, double across) {
    return planPixel((a.north + b.north) / 2.0, (a.east + b.east) / 2.0 + across);
  };
  // Each window paints on its own: the screen is read once all three show the arm.
  const bool shown = testsupport::WaitFor(
      [&] {
        screen = xgrab::GrabNamedWindow(x.Display(), "Velmora");
        return screen.width >= std::max({section.right, profile.right, plan.right}) &&
               BucketColour(screen.At(cx + 8, cy - 12)) && along(pivot[0], pivot[1], 0.5) == kBlue &&
               between(arm[0], arm[1], 0.0) == kBlue;
      },
      30s, 20ms);
  ASSERT_TRUE(shown) << "the arm never showed in all three windows on the X server";
  for (int dx : {-8, 8})
    for (int up : {3, 12, 20})
      EXPECT_TRUE(BucketColour(screen.At(cx + dx, cy - up))) << dx << "," << up;
  // The elevation control point's red arrow points down at the middle of the edge.
  EXPECT_EQ(screen.At(cx, cy - 8) & 0xFFFFFF, kRed);
  EXPECT_TRUE(BucketColour(screen.At(cx, cy - 20)));
  // Nothing of it beyond its sides, below its edge or above its pivot.
  for (int dx : {-16, 16})
    EXPECT_EQ(screen.At(cx + dx, cy - 12) & 0xFFFFFF, kBlack) << dx;
  EXPECT_FALSE(BucketColour(screen.At(cx, cy + 6)));
  EXPECT_FALSE(BucketColour(screen.At(cx, cy - 30)));

  EXPECT_EQ(along(pivot[0], pivot[1], 0.5), kBlue) << "boom";
  EXPECT_EQ(along(pivot[1], pivot[2], 0.0), kBlue) << "stick";
  EXPECT_EQ(along(pivot[0], pivot[1], 2.0), kBlack) << "above the boom";
  int bucket = 0;
  for (int dx = -8; dx <= 8; ++dx)
    for (int dz = -8; dz <= 8; ++dz)
      bucket += pixel((pivot[2].north + edge.north) / 2.0 + dx / 20.0, (pivot[2].elevation + edge.elevation) / 2.0 + dz / 20.0) ==
                kBlue;
  EXPECT_GT(bucket, 20) << "bucket";
  EXPECT_EQ(pixel(edge.north + 1.5, edge.elevation), kBlack) << "beyond the bucket";

  const struct {
    const char* part;
    int from, to;
    double halfWidth; // metres either side of its centre line that are surely inside it
  } parts[] = {{"boom", 0, 1, 0.25}, {"stick", 1, 2, 0.15}, {"bucket", 2, 3, 0.35}};
  for (const auto& part : parts) {
    SCOPED_TRACE(part.part);
    for (double across : {-part.halfWidth, 0.0, part.halfWidth})
      EXPECT_EQ(between(arm[part.from], arm[part.to], across), kBlue) << across;
    // Clear ground 1.5 m to either side (the body ends 1.5 m ahead of the boom's root, short of
    // the boom's middle).
    for (double across : {-1.5, 1.5})
      EXPECT_EQ(between(arm[part.from], arm[part.to], across), kBlack) << across;
  }
  EXPECT_EQ(planPixel(arm[3].north + 1.0, arm[3].east), kBlack) << "beyond the bucket's edge";
  demo.Release();
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
}

} // namespace
