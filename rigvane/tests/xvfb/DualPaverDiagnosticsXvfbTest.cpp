// Runs the dual paver's diagnostics tabs in a tabbed host on a private X server (Xvfb) with the
// SDL2 display back end: the paver's tab first, then the two averaging tabs, then the receivers';
// real clicks on the tabs bring each averaging tab up with its samples, and a real click on the
// paver tab's box switches the paver's elevation-0-when-velocity-0 flag on; closing the tabs saves
// the machine file once and leaves the paver no tab.
#include "pemrin/tests/xvfb/XvfbSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

std::string Value(const std::map<std::string, std::string>& report, const std::string& key)
{
  const auto found = report.find(key);
  return found == report.end() ? std::string("<none>") : found->second;
}

TEST(DualPaverDiagnosticsOnX, TheTabsComeInOrderShowTheAveragingAndTheBoxSwitchesTheFlag)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, DUALPAVERDIAGNOSTICSDEMO_PROGRAM, "dualpaverdiagnosticsdemo", {"60000"});
  ASSERT_TRUE(demo.Started());
  const auto report = WaitForReport(demo.out, "boxleft", 30s);
  ASSERT_EQ(report.count("box"), 1u) << ReadAll(demo.out);
  // The paver's tab, the left and right averaging tabs, then the machine's (the receivers').
  EXPECT_EQ(Value(report, "name0"), "Test Paver");
  EXPECT_EQ(Value(report, "name1"), "Quolvern(L)");
  EXPECT_EQ(Value(report, "name2"), "Quolvern(R)");
  EXPECT_GT(std::atoi(Value(report, "tabs").c_str()), 3) << ReadAll(demo.out);
  const XServer::Origin origin = ShownOrigin(x, ParseBox(Value(report, "box")), 30s);
  ASSERT_TRUE(WaitForValue(demo.out, "shown", "Test Paver", 30s)) << ReadAll(demo.out);
  ASSERT_TRUE(WaitForValue(demo.out, "elev0", "0", 30s)) << ReadAll(demo.out);

  // Each averaging tab by a click on its tab, then back to the paver's.
  ASSERT_TRUE(ClickReported(x, origin, report, "tab1"));
  ASSERT_TRUE(WaitForValue(demo.out, "shown", "Quolvern(L)", 30s)) << ReadAll(demo.out);
  // Both sides sampled the plane at 101.25 m: the tab's own timer shows it.
  EXPECT_TRUE(WaitForValue(demo.out, "leftsample", "101.250m", 30s)) << ReadAll(demo.out);
  ASSERT_TRUE(ClickReported(x, origin, report, "tab2"));
  ASSERT_TRUE(WaitForValue(demo.out, "shown", "Quolvern(R)", 30s)) << ReadAll(demo.out);
  EXPECT_TRUE(WaitForValue(demo.out, "rightsample", "101.250m", 30s)) << ReadAll(demo.out);
  ASSERT_TRUE(ClickReported(x, origin, report, "tab0"));
  ASSERT_TRUE(WaitForValue(demo.out, "shown", "Test Paver", 30s)) << ReadAll(demo.out);
  ASSERT_TRUE(ClickReported(x, origin, report, "box"));
  ASSERT_TRUE(WaitForValue(demo.out, "elev0", "1", 30s)) << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
  x.Stop();

  const auto end = WaitForReport(demo.out, "end", 1s);
  EXPECT_EQ(Value(end, "end"), "0") << ReadAll(demo.out);
  EXPECT_EQ(Value(end, "saves"), "1") << "closing saves the machine file";
  EXPECT_EQ(Value(end, "pages"), "0");
  const xgrab::Picture screen = LoadPng(demo.shot);
  EXPECT_GT(DarkPixels(screen, ParseBox(Value(report, "tab1"))), 10) << "the averaging tab's caption on the screen";
}

} // namespace
