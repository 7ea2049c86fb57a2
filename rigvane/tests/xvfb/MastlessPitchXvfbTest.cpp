// Runs the mastless dozer's pitch compensation sheet on a private X server (Xvfb) with the SDL2
// display back end, with real clicks and keys through the X server: the down arrow on the empty
// first distance, then the three distances typed and Next on each; the completed page decides
// that no compensation is needed and offers Finish alone, without its answers; Finish ends the
// sheet with the three distances.
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "rigvane/tests/xvfb/TypeInto.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

TEST(MastlessPitchOnX, ThreeAgreeingDistancesLeaveOnlyFinish)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, MASTLESSPITCHDEMO_PROGRAM, "mastlesspitchdemo", {"60000"});
  ASSERT_TRUE(demo.Started());
  auto report = WaitForReport(demo.out, "back", 30s);
  ASSERT_EQ(report.count("next"), 1u) << ReadAll(demo.out);
  const XServer::Origin origin = ShownOrigin(x, ParseBox(report.at("next")), 30s);
  const std::string window = ProgramWindow(x);
  auto click = [&](const std::string& key) { return ClickReported(x, origin, report, key); };
  const std::string clear = "End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace ";

  report = WaitForReport(demo.out, "down0", 30s);
  ASSERT_EQ(report.count("down0"), 1u) << ReadAll(demo.out);
  // Down on the empty distance counts from 0.
  ASSERT_TRUE(click("down0"));
  ASSERT_TRUE(WaitForValue(demo.out, "distance0.text", "-0.010m", 30s)) << ReadAll(demo.out);

  const char* typed[3] = {"0 period 5 1 2", "0 period 5 1 9", "0 period 5 2 1"};
  const char* shown[3] = {"0.512", "0.519", "0.521"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const std::string page = std::to_string(i);
    ASSERT_TRUE(WaitForValue(demo.out, "active", page, 30s)) << ReadAll(demo.out);
    report = WaitForReport(demo.out, "distance" + page, 30s);
    ASSERT_EQ(report.count("distance" + page), 1u) << ReadAll(demo.out);
    const std::string failed = TypeInto(x, origin, window, report, demo.out, "distance" + page, clear + typed[i], shown[i]);
    ASSERT_TRUE(failed.empty()) << failed;
    ASSERT_TRUE(click("next"));
  }
  ASSERT_TRUE(WaitForValue(demo.out, "active", "3", 30s)) << ReadAll(demo.out);
  // Not needed, Finish alone (4), no answers.
  ASSERT_TRUE(WaitForValue(demo.out, "decision", "0|4|0", 30s)) << ReadAll(demo.out);
  ASSERT_TRUE(click("finish"));
  ASSERT_TRUE(WaitForValue(demo.out, "distances", "0.512|0.519|0.521", 30s)) << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
  x.Stop();
}

} // namespace
