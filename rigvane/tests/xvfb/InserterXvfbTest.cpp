// Runs the bar inserter dialog on a private X server (Xvfb) with the SDL2 display back end, with
// real clicks and keys through the X server: 1 m typed as the dowel bar's offset moves the slider
// of the 4 m span to position 25; OK gives the offset back and leaves the tie bar's as it was.
// The origin is found once the OK button is painted (the edit's centre may show the background).
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "rigvane/tests/xvfb/TypeInto.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

TEST(InserterOnX, AnOffsetTypedMovesTheSliderAndOkGivesItBack)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, INSERTERDEMO_PROGRAM, "inserterdemo", {"60000"});
  ASSERT_TRUE(demo.Started());
  const auto report = WaitForReport(demo.out, "ok", 30s);
  ASSERT_EQ(report.count("offset"), 1u) << ReadAll(demo.out);
  const XServer::Origin origin = ShownOrigin(x, ParseBox(report.at("ok")), 30s);
  const std::string window = ProgramWindow(x);

  const std::string clear = "End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace ";
  const std::string failed = TypeInto(x, origin, window, report, demo.out, "offset", clear + "1", "1");
  ASSERT_TRUE(failed.empty()) << failed;
  ASSERT_TRUE(WaitForValue(demo.out, "slider", "25", 30s)) << ReadAll(demo.out);
  ASSERT_TRUE(ClickReported(x, origin, report, "ok"));
  ASSERT_TRUE(WaitForValue(demo.out, "end", "1", 30s)) << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
  x.Stop();

  const auto end = WaitForReport(demo.out, "end", 1s);
  EXPECT_NEAR(std::stod(end.at("dowel")), 1.0, 1e-9);
  EXPECT_NEAR(std::stod(end.at("tie")), 0.5, 1e-9);
}

} // namespace
