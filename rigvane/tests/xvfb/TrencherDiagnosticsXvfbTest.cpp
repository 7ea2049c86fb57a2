// Runs the trencher's diagnostics tab on a private X server (Xvfb) with the SDL2 display back
// end: the attitude fields blank, the bearing and arm points shown and refreshed by the tab's own
// timer when the trencher moves, and two real clicks on the box switching the trencher's
// cross-track-only steering off and on at once; the box's text is on the saved screen.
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

TEST(TrencherDiagnosticsOnX, TheTabShowsTheArmPointsAndItsBoxSwitchesCrossTrackOnlySteering)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, TRENCHERDIAGNOSTICSDEMO_PROGRAM, "trencherdiagnosticsdemo", {"60000"});
  ASSERT_TRUE(demo.Started());
  const auto report = WaitForReport(demo.out, "boxleft", 30s);
  ASSERT_EQ(report.count("box"), 1u) << ReadAll(demo.out);
  const XServer::Origin origin = ShownOrigin(x, ParseBox(Value(report, "box")), 30s);
  ASSERT_TRUE(WaitForValue(demo.out, "cross", "1", 30s)) << ReadAll(demo.out);
  const auto shown = WaitForReport(demo.out, "contactelevation", 30s);
  ASSERT_EQ(shown.count("pivotnorthing"), 1u) << ReadAll(demo.out);
  // The demo moves the trencher 10 m north once the tab shows its first values; the tab's timer
  // shows the move before the clicks end the demo.
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        const auto now = WaitForReport(demo.out, "pivotnorthing", 0ms);
        return std::strtod(Value(now, "pivotnorthing").c_str(), nullptr) > 1005.0;
      },
      30s))
      << ReadAll(demo.out);

  // Two clicks apart from each other (one spot clicked twice quickly is a double click).
  ASSERT_TRUE(ClickReported(x, origin, report, "box"));
  ASSERT_TRUE(WaitForValue(demo.out, "cross", "0", 30s)) << ReadAll(demo.out);
  ASSERT_TRUE(ClickReported(x, origin, report, "boxleft"));
  ASSERT_TRUE(WaitForValue(demo.out, "cross", "1", 30s)) << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
  x.Stop();

  const auto end = WaitForReport(demo.out, "end", 1s);
  EXPECT_EQ(Value(end, "end"), "0") << ReadAll(demo.out);
  EXPECT_EQ(Value(end, "pitch"), "") << "the attitude fields stay blank";
  EXPECT_EQ(Value(end, "roll"), "");
  EXPECT_NE(Value(end, "bearing"), "");
  // The record moved the trencher 10 m north after the tab came up: the timer showed it.
  EXPECT_NEAR(std::strtod(Value(end, "pivotnorthing").c_str(), nullptr), 1010.0, 5.0) << ReadAll(demo.out);
  const xgrab::Picture screen = LoadPng(demo.shot);
  EXPECT_GT(DarkPixels(screen, ParseBox(Value(report, "box"))), 20) << "the box's text on the screen";
}

} // namespace
