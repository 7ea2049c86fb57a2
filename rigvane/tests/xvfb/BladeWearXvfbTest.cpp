// Runs the dozer's blade-wear wizard on a private X server (Xvfb) with the SDL2 display back end,
// with real clicks and keys through the X server: Next from the bolts page, a wear typed into the
// left entry over its 0.210 m, Next, the right wear typed into its empty entry, Finish; the
// program reports both values its owner reads.
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "rigvane/tests/xvfb/TypeInto.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

TEST(BladeWearOnX, TypedWearValuesReachTheOwnerOnFinish)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, BLADEWEARDEMO_PROGRAM, "bladeweardemo", {"60000"});
  ASSERT_TRUE(demo.Started());
  auto report = WaitForReport(demo.out, "back", 30s);
  ASSERT_EQ(report.count("next"), 1u) << ReadAll(demo.out);
  const XServer::Origin origin = ShownOrigin(x, ParseBox(report.at("next")), 30s);
  const std::string window = ProgramWindow(x);
  auto click = [&](const std::string& key) { return ClickReported(x, origin, report, key); };
  const std::string clear = "End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace ";

  ASSERT_TRUE(click("next"));
  ASSERT_TRUE(WaitForValue(demo.out, "active", "1", 30s)) << ReadAll(demo.out);
  report = WaitForReport(demo.out, "left", 30s);
  ASSERT_EQ(report.count("left"), 1u) << ReadAll(demo.out);
  std::string failed = TypeInto(x, origin, window, report, demo.out, "left", clear + "0 period 1 9", "0.19");
  ASSERT_TRUE(failed.empty()) << failed;
  ASSERT_TRUE(click("next"));
  ASSERT_TRUE(WaitForValue(demo.out, "active", "2", 30s)) << ReadAll(demo.out);
  report = WaitForReport(demo.out, "right", 30s);
  ASSERT_EQ(report.count("right"), 1u) << ReadAll(demo.out);
  failed = TypeInto(x, origin, window, report, demo.out, "right", clear + "0 period 1 7", "0.17");
  ASSERT_TRUE(failed.empty()) << failed;
  ASSERT_TRUE(click("finish"));
  ASSERT_TRUE(WaitForValue(demo.out, "values", "0.190|0.170", 30s)) << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
  x.Stop();
}

} // namespace
