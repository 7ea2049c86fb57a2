// Runs the surface miner's diagnostics tab on a private X server (Xvfb) with the SDL2 display
// back end: its own 100 ms timer shows the drum's left edge and the three depths of cut with
// their error and mode bytes, and after the machine network has given new depths and the miner
// has moved 10 m north, the new values; the depth's text is on the saved screen.
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "testsupport/WaitFor.h"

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

TEST(SurfaceMinerDiagnosticsOnX, TheTabsTimerShowsTheDrumsEdgeAndTheDepthsOfCutTheNetworkGave)
{
  if (const std::string missing = MissingTools(false); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, SURFACEMINERDIAGNOSTICSDEMO_PROGRAM, "surfaceminerdiagnosticsdemo", {"60000"});
  ASSERT_TRUE(demo.Started());
  const auto report = WaitForReport(demo.out, "fed", 30s);
  ASSERT_EQ(report.count("depthbox"), 1u) << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
  x.Stop();

  // Before the network gave any depth the tab showed 0; the timer then showed what it gave.
  EXPECT_NE(ReadAll(demo.out).find("depthleft=0\n"), std::string::npos) << ReadAll(demo.out);
  const auto end = WaitForReport(demo.out, "end", 1s);
  EXPECT_EQ(Value(end, "end"), "0") << ReadAll(demo.out);
  EXPECT_EQ(Value(end, "depthleft"), "258");
  EXPECT_EQ(Value(end, "errorleft"), "3");
  EXPECT_EQ(Value(end, "modeleft"), "4");
  EXPECT_EQ(Value(end, "depthright"), "772");
  EXPECT_EQ(Value(end, "depthcentre"), "1290");
  EXPECT_NEAR(std::strtod(Value(end, "leftedgenorth").c_str(), nullptr), 1010.0, 5.0) << ReadAll(demo.out);
  const xgrab::Picture screen = LoadPng(demo.shot);
  EXPECT_GT(DarkPixels(screen, ParseBox(Value(report, "depthbox"))), 10) << "the depth's text on the screen";
}

} // namespace
