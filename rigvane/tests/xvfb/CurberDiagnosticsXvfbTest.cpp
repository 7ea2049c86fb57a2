// Runs the curber's diagnostics tab on a private X server (Xvfb) with the SDL2 display back end:
// without a steering road the next element distance shows 0, the front stationing set after the
// tab came up is shown by the tab's own timer, a real click on the disabled cross-track-only box
// changes nothing, and two real clicks on the elevation-0-when-velocity-0 box switch the curber's
// option off and on at once; the box's text is on the saved screen.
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

TEST(CurberDiagnosticsOnX, TheTabShowsTheCurberAndItsBoxWritesTheOptionAtOnce)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, CURBERDIAGNOSTICSDEMO_PROGRAM, "curberdiagnosticsdemo", {"60000"});
  ASSERT_TRUE(demo.Started());
  const auto report = WaitForReport(demo.out, "boxleft", 30s);
  ASSERT_EQ(report.count("box"), 1u) << ReadAll(demo.out);
  EXPECT_EQ(Value(report, "crossenabled"), "0") << "the cross-track box takes no input";
  const XServer::Origin origin = ShownOrigin(x, ParseBox(Value(report, "box")), 30s);
  ASSERT_TRUE(WaitForValue(demo.out, "elev", "1", 30s)) << ReadAll(demo.out);
  ASSERT_TRUE(WaitForValue(demo.out, "cross", "1", 30s)) << ReadAll(demo.out);
  // The demo sets the front stationing once the tab is up; the tab's timer shows it.
  ASSERT_TRUE(WaitForValue(demo.out, "frontstation", "1+20.500m", 30s)) << ReadAll(demo.out);

  // The disabled box first: the clicks after it are handled after it, so when they have switched
  // the option the cross-track steering must still be on.
  ASSERT_TRUE(ClickReported(x, origin, report, "crossbox"));
  // Two clicks apart from each other (one spot clicked twice quickly is a double click).
  ASSERT_TRUE(ClickReported(x, origin, report, "box"));
  ASSERT_TRUE(WaitForValue(demo.out, "elev", "0", 30s)) << ReadAll(demo.out);
  ASSERT_TRUE(ClickReported(x, origin, report, "boxleft"));
  ASSERT_TRUE(WaitForValue(demo.out, "elev", "1", 30s)) << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
  x.Stop();

  const auto end = WaitForReport(demo.out, "end", 1s);
  EXPECT_EQ(Value(end, "end"), "0") << ReadAll(demo.out);
  EXPECT_EQ(Value(end, "cross"), "1") << "a click on the disabled box changed the steering";
  EXPECT_EQ(std::strtod(Value(end, "nextdistance").c_str(), nullptr), 0.0) << ReadAll(demo.out);
  EXPECT_NE(Value(end, "nextdistance"), "") << "no road shows 0, not a blank";
  EXPECT_EQ(Value(end, "frontstation"), "1+20.500m") << ReadAll(demo.out);
  const xgrab::Picture screen = LoadPng(demo.shot);
  EXPECT_GT(DarkPixels(screen, ParseBox(Value(report, "box"))), 20) << "the box's text on the screen";
}

} // namespace
