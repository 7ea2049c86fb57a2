// Runs the hand-over dialog on a private X server (Xvfb) with the SDL2 display back end and
// clicks it through the X server: B's activate button makes B take over gradually (its button
// turns to "Trans..."), and OK ends the dialog reporting the pair handed over and the change.
#include "pemrin/tests/xvfb/XvfbSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

TEST(HandoverOnX, AClickedActivateButtonHandsThePairOverAndOkReportsIt)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, HANDOVERDEMO_PROGRAM, "handoverdemo", {"60000"});
  ASSERT_TRUE(demo.Started());
  const auto report = WaitForReport(demo.out, "ok", 30s);
  ASSERT_EQ(report.count("activateb"), 1u) << ReadAll(demo.out);
  ASSERT_TRUE(WaitForValue(demo.out, "inuse", "A", 30s)) << ReadAll(demo.out);
  ASSERT_TRUE(WaitForValue(demo.out, "buttonb", "Activate", 30s)) << ReadAll(demo.out);
  const XServer::Origin origin = ShownOrigin(x, ParseBox(report.at("activateb")), 30s);

  ASSERT_TRUE(ClickReported(x, origin, report, "activateb"));
  ASSERT_TRUE(WaitForValue(demo.out, "inuse", "B", 30s)) << ReadAll(demo.out);
  ASSERT_TRUE(WaitForValue(demo.out, "buttonb", "Trans...", 30s)) << ReadAll(demo.out);

  ASSERT_TRUE(ClickReported(x, origin, report, "ok"));
  ASSERT_TRUE(WaitForValue(demo.out, "end", "1", 30s)) << ReadAll(demo.out);
  EXPECT_TRUE(WaitForValue(demo.out, "handed", "1", 1s)) << ReadAll(demo.out);
  EXPECT_TRUE(WaitForValue(demo.out, "changed", "1", 1s)) << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
}

} // namespace
