// Runs the long-range Bluetooth hand-over dialog on a private X server (Xvfb) and clicks it
// through the X server: on the "Active" tab the candidate's activate button hands the machine
// over, the dialog's timer logs the hand-over without a side label (one-sided machine), and OK
// ends the dialog reporting the change and the candidate as the new instrument.
#include "pemrin/tests/xvfb/XvfbSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

TEST(LRBtHandoverOnX, AClickedActivateIsLoggedAndOkReportsTheNewInstrument)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, LRBTHANDOVERDEMO_PROGRAM, "lrbthandoverdemo", {"60000"});
  ASSERT_TRUE(demo.Started());
  const auto report = WaitForReport(demo.out, "ok", 30s);
  ASSERT_EQ(report.count("activate"), 1u) << ReadAll(demo.out);
  ASSERT_TRUE(WaitForValue(demo.out, "logged", "0", 30s)) << ReadAll(demo.out);
  const XServer::Origin origin = ShownOrigin(x, ParseBox(report.at("activate")), 30s);

  ASSERT_TRUE(ClickReported(x, origin, report, "activate"));
  ASSERT_TRUE(WaitForValue(demo.out, "logged", "1", 30s)) << ReadAll(demo.out);
  EXPECT_TRUE(WaitForValue(demo.out, "side", "", 1s)) << ReadAll(demo.out);
  EXPECT_TRUE(WaitForValue(demo.out, "to", "TS Far", 1s)) << ReadAll(demo.out);

  ASSERT_TRUE(ClickReported(x, origin, report, "ok"));
  ASSERT_TRUE(WaitForValue(demo.out, "end", "1", 30s)) << ReadAll(demo.out);
  EXPECT_TRUE(WaitForValue(demo.out, "changed", "1", 1s)) << ReadAll(demo.out);
  EXPECT_TRUE(WaitForValue(demo.out, "newfirst", "TS Far", 1s)) << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
}

} // namespace
