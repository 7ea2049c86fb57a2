// Runs the blade valve calibration's elevation steps on a private X server (Xvfb) with the SDL2
// display back end over a receiver on the receiver simulator, with real clicks and keys through
// the X server: Next starts the upper limit step, which the receiver confirms on the first poll;
// on the result page a third value typed as 9 brings the linked fourth to 4 (ratio 2, truncated);
// Next hands the values to the sheet and Finish ends it; the program reports what its builder
// reads.
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "rigvane/tests/xvfb/TypeInto.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

TEST(ValveCalibrationOnX, ATypedThirdValueMovesTheLinkedFourthAndReachesTheSheet)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, VALVECALIBRATIONDEMO_PROGRAM, "valvecalibrationdemo", {"60000"});
  ASSERT_TRUE(demo.Started());
  auto report = WaitForReport(demo.out, "back", 30s);
  ASSERT_EQ(report.count("next"), 1u) << ReadAll(demo.out);
  const XServer::Origin origin = ShownOrigin(x, ParseBox(report.at("next")), 30s);
  const std::string window = ProgramWindow(x);
  auto click = [&](const std::string& key) { return ClickReported(x, origin, report, key); };

  ASSERT_TRUE(click("next"));
  ASSERT_TRUE(WaitForValue(demo.out, "active", "1", 30s)) << ReadAll(demo.out);
  report = WaitForReport(demo.out, "fourth", 30s);
  ASSERT_EQ(report.count("third"), 1u) << ReadAll(demo.out);
  ASSERT_TRUE(WaitForValue(demo.out, "fourth.text", "5", 30s)) << ReadAll(demo.out);
  const std::string failed = TypeInto(x, origin, window, report, demo.out, "third", "9", "9");
  ASSERT_TRUE(failed.empty()) << failed;
  ASSERT_TRUE(WaitForValue(demo.out, "fourth.text", "4", 30s)) << ReadAll(demo.out);
  ASSERT_TRUE(click("next"));
  ASSERT_TRUE(WaitForValue(demo.out, "active", "2", 30s)) << ReadAll(demo.out);
  ASSERT_TRUE(click("finish"));
  ASSERT_TRUE(WaitForValue(demo.out, "results", "1|2|9|4", 30s)) << ReadAll(demo.out);
  EXPECT_TRUE(WaitForValue(demo.out, "save", "1", 5s)) << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
  x.Stop();
}

} // namespace
