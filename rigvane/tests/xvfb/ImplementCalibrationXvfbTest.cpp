// Runs the implement calibration sheet on a private X server (Xvfb) with the SDL2 display back
// end, typed and clicked through the X server: the left edge's coordinates typed into its page,
// Next to the left result, Next to the right result, Finish; the sheet the program reports holds
// the width between the typed edge and the right one and the sensors' offsets from their edges.
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "rigvane/tests/xvfb/TypeInto.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <tuple>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

double Number(const std::map<std::string, std::string>& report, const std::string& key)
{
  return report.count(key) ? std::stod(report.at(key)) : std::nan("");
}

TEST(ImplementCalibrationOnX, TypedEdgeGivesTheWidthAndOffsetsOnFinish)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  testsupport::TempFolder temp("rigvane-implcal-x", testsupport::TempFolder::OnFailure::Keep);
  ASSERT_TRUE(temp.Made());
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, IMPLEMENTCALIBRATIONDEMO_PROGRAM, "implementcalibrationdemo",
            {"60000", (temp.Path() / "unused").string()});
  ASSERT_TRUE(demo.Started());
  const auto edge = WaitForReport(demo.out, "cancel", 30s);
  ASSERT_EQ(edge.count("north"), 1u) << ReadAll(demo.out);
  const XServer::Origin origin = ShownOrigin(x, ParseBox(edge.at("next")), 30s);
  const std::string window = ProgramWindow(x);

  for (const auto& [key, keys, text] :
       {std::tuple<std::string, std::string, std::string>{"north", "1 0 0", "100"},
        {"east", "1 9 9 period 5", "199.5"},
        {"elevation", "1 0", "10"}}) {
    const std::string failed = TypeInto(x, origin, window, edge, demo.out, key, "ctrl+a " + keys, text);
    ASSERT_TRUE(failed.empty()) << failed;
  }
  ASSERT_TRUE(ClickReported(x, origin, edge, "next"));
  ASSERT_TRUE(WaitForValue(demo.out, "page", "1", 30s)) << ReadAll(demo.out);
  const auto left = WaitForReport(demo.out, "cancel", 30s);
  ASSERT_TRUE(ClickReported(x, origin, left, "next"));
  ASSERT_TRUE(WaitForValue(demo.out, "page", "2", 30s)) << ReadAll(demo.out);
  const auto right = WaitForReport(demo.out, "cancel", 30s);
  ASSERT_TRUE(ClickReported(x, origin, right, "finish"));
  ASSERT_TRUE(WaitForValue(demo.out, "end", "12325", 30s)) << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
  x.Stop();

  const auto result = WaitForReport(demo.out, "end", 1s);
  EXPECT_NEAR(Number(result, "width"), 6.0, 1e-6);
  EXPECT_NEAR(Number(result, "left.above"), 2.0, 1e-6);
  EXPECT_NEAR(Number(result, "left.ahead"), 0.0, 1e-6);
  EXPECT_NEAR(Number(result, "left.right"), 0.5, 1e-6);
  EXPECT_NEAR(Number(result, "right.right"), 0.5, 1e-6);
}

} // namespace
