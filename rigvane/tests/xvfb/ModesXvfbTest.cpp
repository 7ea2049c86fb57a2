// Runs the 2D/3D control mode dialog on a private X server (Xvfb) with the SDL2 display back end
// and presses its buttons with real clicks through the X server: from 13018 left 3D elevation
// leads to 13007, left 2D elevation to 13013, right 3D slope to 13020, left 2D elevation again
// to 13021 and Swap back to 13020; OK hands 13020 to the owner.
#include "pemrin/tests/xvfb/XvfbSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

TEST(ModesOnX, ClickedModeButtonsMoveTheCombination)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, MODESDEMO_PROGRAM, "modesdemo", {"60000"});
  ASSERT_TRUE(demo.Started());
  const auto report = WaitForReport(demo.out, "ok", 30s);
  ASSERT_EQ(report.count("swap"), 1u) << ReadAll(demo.out);
  ASSERT_TRUE(WaitForValue(demo.out, "combination", "13018", 30s)) << ReadAll(demo.out);
  const XServer::Origin origin = ShownOrigin(x, ParseBox(report.at("ok")), 30s);
  const struct {
    const char* button;
    const char* combination;
  } presses[] = {{"left3d", "13007"},
                 {"left2d", "13013"},
                 {"right3dslope", "13020"},
                 {"left2d", "13021"},
                 {"swap", "13020"}};
  for (const auto& press : presses) {
    SCOPED_TRACE(press.button);
    ASSERT_TRUE(ClickReported(x, origin, report, press.button));
    ASSERT_TRUE(WaitForValue(demo.out, "combination", press.combination, 30s)) << ReadAll(demo.out);
  }
  ASSERT_TRUE(ClickReported(x, origin, report, "ok"));
  ASSERT_TRUE(WaitForValue(demo.out, "end", "1", 30s)) << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
  x.Stop();
}

} // namespace
