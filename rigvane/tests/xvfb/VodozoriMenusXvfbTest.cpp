// Three items of the Vodozori dozer's cab menu on a private X server (Xvfb) with the SDL2 display
// back end, with real clicks and keys through the X server: "Pitch Rod Calibration" with 1.62
// typed and OK clicked leaves the dozer holding 1.620 m; the wear wizard ("Wear Adjustment",
// listed under "Blade calibration") with 0.29 typed on its first page, Next, 0.095 on its second
// and Finish leaves the dozer holding both; "Blade Height Adjustment" shows the blade's 0.020 m
// and with 0.035 typed and OK leaves that in the blade. And "Machine Cal Step A" over the receiver
// simulator as the machine's controller: Next on its first page, 0.065 typed as the grouser
// height and Next (sent until the controller reports it), Next on the positioning and the
// automatic calibration pages (each sends its command and waits for the controller's result), and
// Finish: the controller heard the height as typed, each step's command once in order and then
// the end command, and nothing was put back.
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "rigvane/tests/xvfb/TypeInto.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

TEST(VodozoriMenusOnX, TheDialogsAndTheWizardOfTheMenuEndInTheDozer)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, VODOZORIMENUSDEMO_PROGRAM, "vodozorimenusdemo", {"60000"});
  ASSERT_TRUE(demo.Started());
  auto report = WaitForReport(demo.out, "rod.length", 30s);
  ASSERT_EQ(report.count("rod.ok"), 1u) << ReadAll(demo.out);
  EXPECT_EQ(report["calibration"],
            "Pitch Rod Calibration|Machine Cal Step A|Machine Cal Step B|Wear Adjustment|Blade Height Adjustment");
  const XServer::Origin origin = ShownOrigin(x, ParseBox(report.at("rod.length")), 30s);
  const std::string window = ProgramWindow(x);

  std::string failed = TypeInto(x, origin, window, report, demo.out, "rod.length", "1 period 6 2", "1.62");
  ASSERT_TRUE(failed.empty()) << failed;
  ASSERT_TRUE(ClickReported(x, origin, report, "rod.ok"));
  ASSERT_TRUE(WaitForValue(demo.out, "rod.end", "1", 30s)) << ReadAll(demo.out);
  EXPECT_TRUE(WaitForValue(demo.out, "rod.stored", "1.620", 5s)) << ReadAll(demo.out);

  ASSERT_TRUE(WaitForValue(demo.out, "wear.page", "0", 30s)) << ReadAll(demo.out);
  report = WaitForReport(demo.out, "edge", 30s);
  ASSERT_EQ(report.count("next"), 1u) << ReadAll(demo.out);
  failed = TypeInto(x, origin, window, report, demo.out, "edge", "0 period 2 9", "0.29");
  ASSERT_TRUE(failed.empty()) << failed;
  ASSERT_TRUE(ClickReported(x, origin, report, "next"));
  ASSERT_TRUE(WaitForValue(demo.out, "wear.page", "1", 30s)) << ReadAll(demo.out);
  report = WaitForReport(demo.out, "roller", 30s);
  ASSERT_EQ(report.count("finish"), 1u) << ReadAll(demo.out);
  failed = TypeInto(x, origin, window, report, demo.out, "roller", "0 period 0 9 5", "0.095");
  ASSERT_TRUE(failed.empty()) << failed;
  ASSERT_TRUE(ClickReported(x, origin, report, "finish"));
  ASSERT_TRUE(WaitForValue(demo.out, "wear.end", "12325", 30s)) << ReadAll(demo.out);
  EXPECT_TRUE(WaitForValue(demo.out, "edge.stored", "0.290", 5s)) << ReadAll(demo.out);
  EXPECT_TRUE(WaitForValue(demo.out, "roller.stored", "0.095", 5s)) << ReadAll(demo.out);

  report = WaitForReport(demo.out, "height", 30s);
  ASSERT_EQ(report.count("height.ok"), 1u) << ReadAll(demo.out);
  ASSERT_TRUE(WaitForValue(demo.out, "height.text", "0.0200", 30s)) << ReadAll(demo.out);
  failed = TypeInto(x, origin, window, report, demo.out, "height",
                    "End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace 0 period 0 3 5", "0.035");
  ASSERT_TRUE(failed.empty()) << failed;
  ASSERT_TRUE(ClickReported(x, origin, report, "height.ok"));
  ASSERT_TRUE(WaitForValue(demo.out, "height.end", "1", 30s)) << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
  EXPECT_TRUE(WaitForValue(demo.out, "height.stored", "0.035", 5s)) << ReadAll(demo.out);
}

TEST(VodozoriMenusOnX, CalibrationStepAFromTheMenuRunsOnTheControllerToItsEndCommand)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, VODOZORICALDEMO_PROGRAM, "vodozoricaldemo", {"90000"});
  ASSERT_TRUE(demo.Started());
  ASSERT_TRUE(WaitForValue(demo.out, "page", "0", 60s)) << ReadAll(demo.out);
  auto report = WaitForReport(demo.out, "next", 30s);
  const XServer::Origin origin = ShownOrigin(x, ParseBox(report.at("next")), 30s);
  const std::string window = ProgramWindow(x);

  ASSERT_TRUE(ClickReported(x, origin, report, "next"));
  ASSERT_TRUE(WaitForValue(demo.out, "page", "1", 30s)) << ReadAll(demo.out);
  report = WaitForReport(demo.out, "grouser", 30s);
  const std::string failed = TypeInto(x, origin, window, report, demo.out, "grouser", "0 period 0 6 5", "0.065");
  ASSERT_TRUE(failed.empty()) << failed;
  // The height goes to the controller until it reports it back; then the positioning page and
  // the automatic calibration, each waiting for its command's result.
  for (const char* page : {"2", "3", "4"}) {
    ASSERT_TRUE(ClickReported(x, origin, report, "next")) << page;
    ASSERT_TRUE(WaitForValue(demo.out, "page", page, 30s)) << ReadAll(demo.out);
  }
  report = WaitForReport(demo.out, "finish", 30s);
  ASSERT_TRUE(ClickReported(x, origin, report, "finish"));
  ASSERT_TRUE(WaitForValue(demo.out, "end", "12325", 30s)) << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
  // Each change of the height's edit went to the controller as it was typed (the values on the way
  // to 0.065); the step pages send their page number; nothing was sent back after the end.
  report = WaitForReport(demo.out, "calibrations", 5s);
  const std::string heard = report["calibrations"];
  const std::string tail = "17:65,33:3000,49:4000,0:0";
  ASSERT_GE(heard.size(), tail.size()) << ReadAll(demo.out);
  EXPECT_EQ(heard.substr(heard.size() - tail.size()), tail) << heard;
  std::stringstream typing(heard.substr(0, heard.size() - tail.size()));
  for (std::string pair; std::getline(typing, pair, ',');)
    EXPECT_EQ(pair.rfind("17:", 0), 0u) << heard;
}

} // namespace
