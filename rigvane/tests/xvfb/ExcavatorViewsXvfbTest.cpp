// Runs the excavator in a section window on a private X server (Xvfb) with the SDL2 display back
// end: the bucket hanging from its pivot shows as a 1.0 m wide, 1.2 m high block above the middle
// of its cutting edge, which the view centres, at the view's 20 pixels a metre, with the red arrow
// of the elevation control point on the edge.
#include "pemrin/tests/xvfb/XvfbSession.h"

#include <gtest/gtest.h>

#include <chrono>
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

TEST(ExcavatorViewsOnX, SectionShowsTheBucketAboveItsEdge)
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
  const bool shown = testsupport::WaitFor(
      [&] {
        screen = xgrab::GrabNamedWindow(x.Display(), "Velmora");
        return screen.width >= section.right && BucketColour(screen.At(cx + 8, cy - 12));
      },
      30s, 20ms);
  ASSERT_TRUE(shown) << "the bucket never showed above its edge on the X server";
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
  demo.Release();
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
}

} // namespace
