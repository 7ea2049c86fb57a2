// Runs the mastless calibration sheet's frame pages on a private X server (Xvfb) with the SDL2
// display back end, with real clicks and keys through the X server: "Set" on, 2.0 % typed over
// the frame sensor's 1.5 %, ten clicks on the knob emulator's up button, "Set" off, Next, Finish;
// the program reports the frame slope offset the sheet holds at each step.
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "rigvane/tests/xvfb/TypeInto.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

TEST(MastlessCalibrationOnX, TheTypedSlopeAndTheKnobSetTheFrameSlopeOffset)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, MASTLESSCALIBRATIONDEMO_PROGRAM, "mastlesscalibrationdemo", {"60000"});
  ASSERT_TRUE(demo.Started());
  auto report = WaitForReport(demo.out, "value", 30s);
  ASSERT_EQ(report.count("set"), 1u) << ReadAll(demo.out);
  const XServer::Origin origin = ShownOrigin(x, ParseBox(report.at("next")), 30s);
  const std::string window = ProgramWindow(x);
  auto click = [&](const std::string& key) { return ClickReported(x, origin, report, key); };
  // The live reading shows the sensor's slope; no offset yet.
  ASSERT_TRUE(WaitForValue(demo.out, "offset", "-", 30s)) << ReadAll(demo.out);

  ASSERT_TRUE(click("set"));
  ASSERT_TRUE(WaitForValue(demo.out, "editing", "1", 30s)) << ReadAll(demo.out);
  const std::string clear = "End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace ";
  const std::string failed = TypeInto(x, origin, window, report, demo.out, "value", clear + "2 period 0", "2.0");
  ASSERT_TRUE(failed.empty()) << failed;
  // atan 0.02 - atan 0.015.
  ASSERT_TRUE(WaitForValue(demo.out, "offset", "0.0050", 30s)) << ReadAll(demo.out);

  report = WaitForReport(demo.out, "up", 30s);
  ASSERT_EQ(report.count("up"), 1u) << ReadAll(demo.out);
  // The page takes the first count it hears from the knob (which tells it on a timer of its own)
  // as the base its steps are counted from: clicks before that are part of the base.
  ASSERT_TRUE(WaitForValue(demo.out, "heard", "0", 30s)) << ReadAll(demo.out);
  for (int i = 0; i < 10; ++i)
    ASSERT_TRUE(click("up"));
  // Ten thousandths more: atan 0.02 + atan 0.01 - atan 0.015.
  ASSERT_TRUE(WaitForValue(demo.out, "offset", "0.0150", 30s)) << ReadAll(demo.out);

  ASSERT_TRUE(click("set"));
  ASSERT_TRUE(WaitForValue(demo.out, "editing", "0", 30s)) << ReadAll(demo.out);
  ASSERT_TRUE(click("next"));
  ASSERT_TRUE(WaitForValue(demo.out, "active", "1", 30s)) << ReadAll(demo.out);
  ASSERT_TRUE(click("finish"));
  ASSERT_TRUE(WaitForValue(demo.out, "end", "12325", 30s)) << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
  x.Stop();
}

// Cancel asks first: "Back" keeps the sheet where it was, "Cancel" ends it.
TEST(MastlessCalibrationOnX, CancelAsksAndBackKeepsTheSheet)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, MASTLESSCALIBRATIONDEMO_PROGRAM, "mastlesscalibrationdemo", {"60000"});
  ASSERT_TRUE(demo.Started());
  auto report = WaitForReport(demo.out, "value", 30s);
  ASSERT_EQ(report.count("cancel"), 1u) << ReadAll(demo.out);
  const XServer::Origin origin = ShownOrigin(x, ParseBox(report.at("next")), 30s);
  auto click = [&](const std::string& key) { return ClickReported(x, origin, report, key); };
  const std::string question = "Automatic Calibration|Cancel?";

  ASSERT_TRUE(click("next"));
  ASSERT_TRUE(WaitForValue(demo.out, "active", "1", 30s)) << ReadAll(demo.out);
  ASSERT_TRUE(click("cancel"));
  ASSERT_TRUE(WaitForValue(demo.out, "box", question, 30s)) << ReadAll(demo.out);
  report = WaitForReport(demo.out, "box", 30s);
  ASSERT_TRUE(click("box.cancel"));
  ASSERT_TRUE(WaitForValue(demo.out, "box", "", 30s)) << ReadAll(demo.out);
  // Still on the second page, the sheet up.
  ASSERT_TRUE(WaitForValue(demo.out, "active", "1", 5s)) << ReadAll(demo.out);

  ASSERT_TRUE(click("cancel"));
  ASSERT_TRUE(WaitForValue(demo.out, "box", question, 30s)) << ReadAll(demo.out);
  report = WaitForReport(demo.out, "box", 30s);
  ASSERT_TRUE(click("box.ok"));
  ASSERT_TRUE(WaitForValue(demo.out, "end", "2", 30s)) << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 1) << ReadAll(demo.out);
  x.Stop();
}

} // namespace
