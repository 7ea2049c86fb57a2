// Runs the wheel loader's diagnostics tab on a private X server (Xvfb) with the SDL2 display back
// end: the six sensor pitch and roll fields stay blank while the loader's inclinometers read
// non-zero values; the bearing and the three arm points (in the body frame) are shown, and after
// the loader turns and its boom moves they are refreshed by the tab's own timer only (a timer
// message of another id leaves them).
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

std::string Value(const std::map<std::string, std::string>& report, const std::string& key)
{
  const auto found = report.find(key);
  return found == report.end() ? std::string("<none>") : found->second;
}

TEST(WheelLoaderDiagnosticsOnX, TheSensorFieldsStayBlankAndOnlyTheTabsTimerShowsTheMove)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, WHEELLOADERDIAGNOSTICSDEMO_PROGRAM, "wheelloaderdiagnosticsdemo", {"60000"});
  ASSERT_TRUE(demo.Started());
  const auto moved = WaitForReport(demo.out, "moved", 30s);
  ASSERT_EQ(Value(moved, "moved"), "1") << ReadAll(demo.out);
  EXPECT_NE(Value(moved, "before"), ";") << "the tab showed no bearing";
  EXPECT_EQ(Value(moved, "after58"), Value(moved, "before")) << "another timer's message refreshed the tab";
  const std::string before = Value(moved, "before");
  const std::string bearingBefore = before.substr(0, before.find(';'));
  // The boom pivot 1.5 m ahead of the antenna; the tip 2.5 m along the boom, 0.4 rad up.
  EXPECT_NEAR(std::strtod(Value(moved, "pivotnorthing").c_str(), nullptr), 1.5, 1e-3) << ReadAll(demo.out);
  const double tipBefore = std::strtod(Value(moved, "tipnorthing").c_str(), nullptr);
  EXPECT_NEAR(tipBefore, 1.5 + 2.5 * std::cos(0.4 - 0.05), 0.01) << "the boom against the pitched body";

  // The tab's own timer shows the turn and the boom 0.2 rad down.
  const auto shot = WaitForReport(demo.out, "shot", 30s);
  ASSERT_EQ(shot.count("shot"), 1u) << ReadAll(demo.out);
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        const auto now = WaitForReport(demo.out, "tipnorthing", 0ms);
        return std::abs(std::strtod(Value(now, "tipnorthing").c_str(), nullptr) -
                        (1.5 + 2.5 * std::cos(-0.2 - 0.05))) < 0.01;
      },
      30s))
      << ReadAll(demo.out);
  EXPECT_NE(Value(WaitForReport(demo.out, "bearing", 0ms), "bearing"), bearingBefore) << "the turn not shown";
  demo.Release();
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);

  // Every report of the six sensor fields, from the first on, was blank.
  std::istringstream lines(ReadAll(demo.out));
  int attitudeReports = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("attitude", 0) != 0)
      continue;
    ++attitudeReports;
    EXPECT_EQ(line.substr(line.find('=') + 1), "") << line;
  }
  EXPECT_EQ(attitudeReports, 6) << "each of the six fields reported once, blank, and never changed";
}

} // namespace
