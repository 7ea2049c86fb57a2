// Runs the soft wand dialog on a private X server (Xvfb) with the SDL2 display back end, with
// real clicks and keys through the X server: the rear straight stored 2.5 m behind the point
// shows 2.5, 3 typed over it and OK; the program reports the rear straight its owner reads as
// 3 m behind the point, the other values as they were.
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "rigvane/tests/xvfb/TypeInto.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

TEST(SoftWandOnX, ATypedRearStraightReachesTheOwnerNegative)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, SOFTWANDDEMO_PROGRAM, "softwanddemo", {"60000"});
  ASSERT_TRUE(demo.Started());
  auto report = WaitForReport(demo.out, "rear", 30s);
  ASSERT_EQ(report.count("ok"), 1u) << ReadAll(demo.out);
  const auto shown = WaitForReport(demo.out, "rear.text", 30s);
  ASSERT_EQ(shown.count("rear.text"), 1u) << ReadAll(demo.out);
  EXPECT_EQ(shown.at("rear.text").rfind("2.5", 0), 0u) << "shown: " << shown.at("rear.text");
  const XServer::Origin origin = ShownOrigin(x, ParseBox(report.at("ok")), 30s);
  const std::string window = ProgramWindow(x);
  const std::string clear = "End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace "
                            "BackSpace BackSpace BackSpace BackSpace BackSpace ";
  const std::string failed = TypeInto(x, origin, window, report, demo.out, "rear", clear + "3", "3");
  ASSERT_TRUE(failed.empty()) << failed;
  ASSERT_TRUE(ClickReported(x, origin, report, "ok"));
  ASSERT_TRUE(WaitForValue(demo.out, "values", "1.500|20.000|-3.000|-30.000", 30s)) << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
  x.Stop();
}

} // namespace
