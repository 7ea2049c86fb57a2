// Runs the excavator's diagnostics tabs on a private X server (Xvfb) with the SDL2 display back
// end, each in a host window over an excavator that drives on its own simulator: what each tab's
// fields show, refreshed by the tab's own timer as the machine drives and as the simulator's F2
// key, pressed through the X server, raises the arm at the boom; a tab whose period is a minute shows
// nothing new meanwhile; the control box's tab over the box's emulator.
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace excavator_diagnostics_xvfb_test {

using namespace std::chrono_literals;
using namespace xvfbtest;

// The boom 0.4 rad up on a level body, then 5 degrees more.
const std::string kBoom = "22°55'05\"";
const std::string kBoomRaised = "27°55'05\"";

std::string Value(const std::map<std::string, std::string>& report, const std::string& key)
{
  const auto found = report.find(key);
  return found == report.end() ? std::string("<none>") : found->second;
}

std::string Field(unsigned id)
{
  return "f" + std::to_string(id);
}

// A demo of one tab on its own X server, up and reporting its fields.
class TabOnX {
public:
  TabOnX(const std::string& tab, const std::string& period, const std::string& lastField)
      : demo(x, EXCAVATORDIAGNOSTICSDEMO_PROGRAM, "excavatordiagnosticsdemo-" + tab, {"60000", tab, period})
  {
    if (!x.Running() || !demo.Started())
      return;
    const auto report = WaitForReport(demo.out, "box", 30s);
    if (report.count("box") == 0)
      return;
    origin = ShownOrigin(x, ParseBox(Value(report, "box")), 30s);
    up = WaitForReport(demo.out, lastField, 30s).count(lastField) == 1;
  }
  ~TabOnX()
  {
    demo.Release();
    demo.Wait(30s);
  }
  std::map<std::string, std::string> Now() const { return testsupport::ReadReport(demo.out); }
  // The simulator's boom key, pressed on the program's window; whether the program took it.
  bool RaiseBoom()
  {
    const std::string window = ProgramWindow(x);
    return !window.empty() && x.KeysInto(window, "F2") && WaitForValue(demo.out, "keyed", "1", 30s);
  }
  bool Shows(const std::string& key, const std::string& text)
  {
    return WaitForValue(demo.out, key, text, 30s);
  }
  // Waits until the simulated receiver has driven `metres` north of where it was at the call.
  bool Drives(double metres)
  {
    const double from = std::strtod(Value(Now(), "north").c_str(), nullptr);
    return testsupport::WaitFor(
        [&] { return std::strtod(Value(Now(), "north").c_str(), nullptr) >= from + metres; }, 30s);
  }

  XServer x;
  Demo demo;
  XServer::Origin origin;
  bool up = false;
};

#define SKIP_WITHOUT_X()                                                                                     \
  if (const std::string missing = MissingTools(true); !missing.empty())                                      \
  GTEST_SKIP() << missing

// The excavator tab's fields: orientation 13640, body 13628/13629, boom 13631/13632 and joint
// 13630, stick-boom 13641, bucket-stick 13634, tilt joint 13644, stick sensor 13642, laser
// offsets 13639/13638.
TEST(ExcavatorDiagnosticsOnX, TheExcavatorTabShowsItsSensorsWithOffsetsAndFollowsTheBoomKey)
{
  SKIP_WITHOUT_X();
  TabOnX tab("excavator", "20", Field(13638));
  ASSERT_TRUE(tab.up) << ReadAll(tab.demo.out);
  const auto shown = tab.Now();
  // The body sensor's combined read fails: its pitch and roll only are blank.
  EXPECT_EQ(Value(shown, Field(13628)), "");
  EXPECT_EQ(Value(shown, Field(13629)), "");
  // The boom sensor (pitch 0.3, roll -0.1) with the record's pitch offset 0.01; roll reversed.
  EXPECT_EQ(Value(shown, Field(13631)), "17°45'42\"");
  EXPECT_EQ(Value(shown, Field(13632)), "5°43'46\"");
  EXPECT_EQ(Value(shown, Field(13642)), "") << "no stick sensor";
  EXPECT_EQ(Value(shown, Field(13640)), "0°00'00\"") << "driving north";
  EXPECT_EQ(Value(shown, Field(13630)), kBoom);
  EXPECT_EQ(Value(shown, Field(13639)), "0.000m");
  ASSERT_TRUE(tab.RaiseBoom()) << ReadAll(tab.demo.out);
  EXPECT_TRUE(tab.Shows(Field(13630), kBoomRaised)) << ReadAll(tab.demo.out);
  EXPECT_EQ(Value(tab.Now(), Field(13631)), "17°45'42\"") << "the sensor's own reading stays";
  // On the screen the demo saves as it ends, the orientation field holds text, the body pitch
  // field (the second) none.
  const Box orientation = ParseBox(Value(tab.Now(), "fieldbox"));
  const Box pitch = ParseBox(Value(tab.Now(), "secondbox"));
  tab.demo.Release();
  ASSERT_EQ(tab.demo.Wait(30s), 0) << ReadAll(tab.demo.out);
  const xgrab::Picture screen = LoadPng(tab.demo.shot);
  EXPECT_GT(DarkPixels(screen, orientation), DarkPixels(screen, pitch) + 20) << "the orientation's text";
}

TEST(ExcavatorDiagnosticsOnX, WithoutSensorsTheExcavatorTabStillShowsOrientationJointsAndLaserOffsets)
{
  SKIP_WITHOUT_X();
  TabOnX tab("bare", "20", Field(13638));
  ASSERT_TRUE(tab.up) << ReadAll(tab.demo.out);
  const auto shown = tab.Now();
  for (unsigned id : {13628u, 13629u, 13631u, 13632u, 13642u})
    EXPECT_EQ(Value(shown, Field(id)), "") << id;
  EXPECT_EQ(Value(shown, Field(13640)), "0°00'00\"");
  EXPECT_EQ(Value(shown, Field(13630)), kBoom);
  EXPECT_EQ(Value(shown, Field(13641)), "-68°45'17\"") << "stick -0.8 against boom 0.4";
  EXPECT_EQ(Value(shown, Field(13634)), "-45°50'11\"") << "bucket -1.6 against stick -0.8";
  EXPECT_EQ(Value(shown, Field(13644)), "0°00'00\"");
  EXPECT_EQ(Value(shown, Field(13639)), "0.000m");
  EXPECT_EQ(Value(shown, Field(13638)), "0.000m");
  ASSERT_TRUE(tab.RaiseBoom()) << ReadAll(tab.demo.out);
  EXPECT_TRUE(tab.Shows(Field(13630), kBoomRaised)) << ReadAll(tab.demo.out);
  // F2 raises the whole arm: the stick keeps its angle to the boom.
  EXPECT_EQ(Value(tab.Now(), Field(13641)), "-68°45'17\"");
}

// The joint tab: the boom pivot in grid (north 13523) follows the drive, the boom angle (13552)
// the key; the machine-frame pivot (north 13522) stays.
TEST(ExcavatorDiagnosticsOnX, TheJointTabFollowsTheDriveAndTheBoomKey)
{
  SKIP_WITHOUT_X();
  TabOnX tab("joint", "20", Field(13553));
  ASSERT_TRUE(tab.up) << ReadAll(tab.demo.out);
  const std::string frameNorth = Value(tab.Now(), Field(13522));
  const double gridNorth = std::strtod(Value(tab.Now(), Field(13523)).c_str(), nullptr);
  ASSERT_TRUE(tab.Drives(3.0)) << ReadAll(tab.demo.out);
  EXPECT_TRUE(testsupport::WaitFor(
      [&] { return std::strtod(Value(tab.Now(), Field(13523)).c_str(), nullptr) > gridNorth + 2.0; }, 30s))
      << ReadAll(tab.demo.out);
  EXPECT_EQ(Value(tab.Now(), Field(13522)), frameNorth);
  EXPECT_EQ(Value(tab.Now(), Field(13552)), kBoom);
  ASSERT_TRUE(tab.RaiseBoom()) << ReadAll(tab.demo.out);
  EXPECT_TRUE(tab.Shows(Field(13552), kBoomRaised)) << ReadAll(tab.demo.out);
}

TEST(ExcavatorDiagnosticsOnX, TheInterfaceTabStaysBlankWhileTheMachineMoves)
{
  SKIP_WITHOUT_X();
  TabOnX tab("interface", "20", "check13279");
  ASSERT_TRUE(tab.up) << ReadAll(tab.demo.out);
  ASSERT_TRUE(tab.RaiseBoom()) << ReadAll(tab.demo.out);
  ASSERT_TRUE(tab.Drives(3.0)) << ReadAll(tab.demo.out);
  const auto shown = tab.Now();
  for (unsigned id : {13699u, 13509u, 13630u, 13537u, 13515u, 13841u})
    EXPECT_EQ(Value(shown, Field(id)), "") << id;
  EXPECT_EQ(Value(shown, "check13279"), "0");
}

// The calibration tab's first refresh is its timer's: at 20 ms the distances come and follow the
// key; at a minute nothing shows while the machine drives and takes the key.
TEST(ExcavatorDiagnosticsOnX, TheCalibrationTabRefreshesOnItsOwnTimer)
{
  SKIP_WITHOUT_X();
  {
    TabOnX tab("calibration", "20", Field(13594));
    ASSERT_TRUE(tab.up) << ReadAll(tab.demo.out);
    ASSERT_TRUE(testsupport::WaitFor([&] { return Value(tab.Now(), Field(13709)) != ""; }, 30s))
        << ReadAll(tab.demo.out);
    const std::string horizontal = Value(tab.Now(), Field(13709));
    ASSERT_TRUE(tab.RaiseBoom()) << ReadAll(tab.demo.out);
    EXPECT_TRUE(testsupport::WaitFor([&] { return Value(tab.Now(), Field(13709)) != horizontal; }, 30s))
        << "the boom raised: the pivot to bucket distance changes " << ReadAll(tab.demo.out);
  }
  {
    TabOnX tab("calibration", "60000", Field(13594));
    ASSERT_TRUE(tab.up) << ReadAll(tab.demo.out);
    EXPECT_EQ(Value(tab.Now(), "period"), "60000");
    ASSERT_TRUE(tab.RaiseBoom()) << ReadAll(tab.demo.out);
    ASSERT_TRUE(tab.Drives(3.0)) << ReadAll(tab.demo.out);
    for (unsigned id : {13709u, 14007u, 13594u})
      EXPECT_EQ(Value(tab.Now(), Field(id)), "") << id;
  }
}

// The machine interface's receiver tab over the excavator's simulated receiver: its table has no
// entry 0, so the entry's thousandths field (the largest int) shows empty; the error state's text.
TEST(ExcavatorDiagnosticsOnX, TheReceiverTabShowsAMissingTableEntryEmpty)
{
  SKIP_WITHOUT_X();
  TabOnX tab("receiver", "20", Field(13512));
  ASSERT_TRUE(tab.up) << ReadAll(tab.demo.out);
  const auto shown = tab.Now();
  EXPECT_EQ(Value(shown, Field(13546)), "0");
  EXPECT_EQ(Value(shown, Field(13549)), "");
  EXPECT_EQ(Value(shown, Field(13976)), "0");
  EXPECT_EQ(Value(shown, Field(13977)), "Normal");
}

// The control box's dozer data tab over the box's emulator: each packet the box sends shows, the
// box sending a new one at each key; a click on the new-model box switches the receiver's model.
TEST(ExcavatorDiagnosticsOnX, TheControlBoxTabShowsWhatTheBoxSendsAndItsBoxSwitchesTheReceiver)
{
  SKIP_WITHOUT_X();
  TabOnX tab("kordel", "20", "newmodel");
  ASSERT_TRUE(tab.up) << ReadAll(tab.demo.out);
  EXPECT_TRUE(tab.Shows(Field(13498), "12.840")) << "the word at 2 of the first packet, in hundredths";
  EXPECT_EQ(Value(tab.Now(), Field(13736)), "0");
  EXPECT_EQ(Value(tab.Now(), "check13229"), "1") << "the kept state handed in";
  EXPECT_EQ(Value(tab.Now(), "newmodel"), "0");
  ASSERT_TRUE(tab.RaiseBoom()) << ReadAll(tab.demo.out);
  ASSERT_TRUE(tab.Shows("sent13736", "10")) << ReadAll(tab.demo.out);
  EXPECT_TRUE(tab.Shows(Field(13736), "10")) << ReadAll(tab.demo.out);
  ASSERT_TRUE(ClickReported(tab.x, tab.origin, tab.Now(), "newmodelbox"));
  EXPECT_TRUE(tab.Shows("newmodel", "1")) << ReadAll(tab.demo.out);
  EXPECT_TRUE(tab.Shows("check13259", "1")) << ReadAll(tab.demo.out);
}

} // namespace excavator_diagnostics_xvfb_test
