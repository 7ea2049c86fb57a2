// Runs the blade measurement dialog on a private X server (Xvfb) with the SDL2 display back end,
// with real clicks and keys through the X server: a measured 0.35 m typed over the 0.400 m the
// edit shows, then OK; the program reports the distance the implement then holds.
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "rigvane/tests/xvfb/TypeInto.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

TEST(BladeMeasurementOnX, TypedMeasurementReachesTheImplementOnOk)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, BLADEMEASUREMENTDEMO_PROGRAM, "blademeasurementdemo", {"60000"});
  ASSERT_TRUE(demo.Started());
  auto report = WaitForReport(demo.out, "ok", 30s);
  ASSERT_EQ(report.count("edit"), 1u) << ReadAll(demo.out);
  const XServer::Origin origin = ShownOrigin(x, ParseBox(report.at("ok")), 30s);
  const std::string window = ProgramWindow(x);
  const std::string clear = "End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace ";
  const std::string failed = TypeInto(x, origin, window, report, demo.out, "edit", clear + "0 period 3 5", "0.35");
  ASSERT_TRUE(failed.empty()) << failed;
  ASSERT_TRUE(ClickReported(x, origin, report, "ok"));
  ASSERT_TRUE(WaitForValue(demo.out, "stored", "0.350", 30s)) << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
  x.Stop();
}

} // namespace
