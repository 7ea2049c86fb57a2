// Runs the blade wear check on a private X server (Xvfb) with the SDL2 display back end, with
// real clicks and keys through the X server: 102.5 typed as the known elevation, Measure takes
// the point at 102.430 m, shown as 102.410 m without its 0.020 m of wear, with 0.090 m to adjust;
// OK stores that as the implement's wear.
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "rigvane/tests/xvfb/TypeInto.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

TEST(WearCheckOnX, AMeasuredPointAgainstATypedElevationBecomesTheWear)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, WEARCHECKDEMO_PROGRAM, "wearcheckdemo", {"60000"});
  ASSERT_TRUE(demo.Started());
  const auto report = WaitForReport(demo.out, "known", 30s);
  ASSERT_EQ(report.count("measure"), 1u) << ReadAll(demo.out);
  const XServer::Origin origin = ShownOrigin(x, ParseBox(report.at("known")), 30s);
  const std::string window = ProgramWindow(x);

  const std::string failed =
      TypeInto(x, origin, window, report, demo.out, "known", "End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace 1 0 2 period 5", "102.5");
  ASSERT_TRUE(failed.empty()) << failed;
  ASSERT_TRUE(ClickReported(x, origin, report, "measure"));
  ASSERT_TRUE(WaitForValue(demo.out, "current.text", "102.410m", 30s)) << ReadAll(demo.out);
  ASSERT_TRUE(WaitForValue(demo.out, "adjustment.text", "0.090m", 30s)) << ReadAll(demo.out);
  ASSERT_TRUE(ClickReported(x, origin, report, "ok"));
  ASSERT_TRUE(WaitForValue(demo.out, "end", "1", 30s)) << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
  EXPECT_TRUE(WaitForValue(demo.out, "wear", "0.090", 5s)) << ReadAll(demo.out);
}

} // namespace
