// Runs the blade slope calibration sheet on a private X server (Xvfb), clicked through the X
// server: Next on the first position, Next on the second (the blade now reading the other way),
// Finish on the completed page; the sensor is given the offset that makes the two readings equal
// and opposite, once, and only on Finish.
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "rigvane/tests/xvfb/TypeInto.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

double Number(const std::map<std::string, std::string>& report, const std::string& key)
{
  return report.count(key) ? std::stod(report.at(key)) : std::nan("");
}

TEST(BladeCalibrationOnX, ClickedThroughBothPositionsFinishAppliesTheTwoWayOffset)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  testsupport::TempFolder temp("rigvane-bladecal-x", testsupport::TempFolder::OnFailure::Keep);
  ASSERT_TRUE(temp.Made());
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, BLADECALIBRATIONDEMO_PROGRAM, "bladecalibrationdemo",
            {"60000", (temp.Path() / "unused").string()});
  ASSERT_TRUE(demo.Started());
  const auto first = WaitForReport(demo.out, "cancel", 30s);
  ASSERT_EQ(first.count("next"), 1u) << ReadAll(demo.out);
  const XServer::Origin origin = ShownOrigin(x, ParseBox(first.at("next")), 30s);

  ASSERT_TRUE(ClickReported(x, origin, first, "next"));
  ASSERT_TRUE(WaitForValue(demo.out, "page", "1", 30s)) << ReadAll(demo.out);
  const auto second = WaitForReport(demo.out, "cancel", 30s);
  ASSERT_TRUE(ClickReported(x, origin, second, "next"));
  ASSERT_TRUE(WaitForValue(demo.out, "page", "2", 30s)) << ReadAll(demo.out);
  const auto completed = WaitForReport(demo.out, "cancel", 30s);
  EXPECT_NEAR(Number(completed, "adjustment"), -0.010, 1e-6);
  ASSERT_TRUE(ClickReported(x, origin, completed, "finish"));
  ASSERT_TRUE(WaitForValue(demo.out, "end", "12325", 30s)) << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
  x.Stop();

  const auto result = WaitForReport(demo.out, "end", 1s);
  EXPECT_EQ(result.count("offsets") ? result.at("offsets") : "", "1");
  EXPECT_NEAR(Number(result, "offset"), -0.008, 1e-6);
}

} // namespace
