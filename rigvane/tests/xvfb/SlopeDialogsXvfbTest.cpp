// Runs the slope element dialog on a private X server (Xvfb) with the SDL2 display back end, with
// real clicks and keys through the X server: a new element (level over 2 m) gets a grade of 10 %
// and then a vertical distance of 1 m typed, which make the horizontal distance 10 m; OK returns
// the element as 10 % over 10 m.
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "rigvane/tests/xvfb/TypeInto.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <sstream>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

TEST(SlopeDialogsOnX, AGradeAndAVerticalDistanceTypedGiveTheElement)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, SLOPEDIALOGSDEMO_PROGRAM, "slopedialogsdemo", {"60000"});
  ASSERT_TRUE(demo.Started());
  const auto report = WaitForReport(demo.out, "ok", 30s);
  ASSERT_EQ(report.count("grade"), 1u) << ReadAll(demo.out);
  const XServer::Origin origin = ShownOrigin(x, ParseBox(report.at("grade")), 30s);
  const std::string window = ProgramWindow(x);

  const std::string clear = "End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace ";
  std::string failed = TypeInto(x, origin, window, report, demo.out, "grade", clear + "1 0", "10");
  ASSERT_TRUE(failed.empty()) << failed;
  failed = TypeInto(x, origin, window, report, demo.out, "vertical", clear + "1", "1");
  ASSERT_TRUE(failed.empty()) << failed;
  ASSERT_TRUE(WaitForValue(demo.out, "horizontal.text", "10.000m", 30s)) << ReadAll(demo.out);
  ASSERT_TRUE(ClickReported(x, origin, report, "ok"));
  ASSERT_TRUE(WaitForValue(demo.out, "end", "1", 30s)) << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
  x.Stop();

  const auto end = WaitForReport(demo.out, "end", 1s);
  std::istringstream element(end.at("element"));
  std::string type, first, second;
  std::getline(element, type, '|');
  std::getline(element, first, '|');
  std::getline(element, second, '|');
  EXPECT_EQ(type, "22");
  EXPECT_NEAR(std::stod(first), std::atan(0.1), 1e-9);
  EXPECT_NEAR(std::stod(second), 10.0, 1e-9);
}

} // namespace
