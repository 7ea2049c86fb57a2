// The mastless slope and blade rotation pages in a running calibration sheet on the headless
// screen, over a receiver that talks to the receiver simulator on a pseudo-terminal: the slope
// page's live reading, its "Set" editing with the sensor's calibration, the entered slope handed
// to the sensor (the other way round on the cross axis), the knob clicked on screen, the
// square-blade confirmation; the blade rotation sheet's captures on leaving each step and the
// offsets the receiver computed written back.
#include "rigvane/tests/dozers/MastlessSensorPagesTestSupport.h"

#include "dovrel/slope/APSSlopeSensor.h"
#include "dovrel/tests/laser/SorvikTxDialogsTestSupport.h"
#include "dovrel/tests/vendrak/HubInclinometerRig.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/ControlFonts.h"
#include "rigvane/dozers/MastlessCalibrationKinds.h"
#include "rigvane/dozers/MastlessRotationPages.h"
#include "rigvane/dozers/MastlessSlopePages.h"
#include "rigvane/setup/YalbrinBladeWearPages.h"
#include "rigvane/setup/YalbrinCalibrationDlg.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mastless_slope_pages_test {

using mastlesssensorpagestest::kUnset;
using Slope = CMastlessSlopeCalibrationDlg;
using Rotation = CMastlessSlopeOffsetCalibrationDlg;

constexpr const char* kCrossCalibrationOn = "set,/par/mc/dozer/slope/offs/mode,on";
constexpr const char* kCrossCalibrationOff = "set,/par/mc/dozer/slope/offs/mode,off";
constexpr const char* kSquareCapture = "set,/par/mc/dozer/blade_angle_zero,on";
constexpr const wchar_t* kSquareQuestion = L"Attention: Ensure that the blade is square to the machine";

class MastlessSlopePagesTest : public mastlesssensorpagestest::MastlessSheetFixture {
protected:
  // A sheet of slope pages, one per sensor, the last one last.
  Slope& OpenSlopePages(std::vector<CSlopeSensor*> slopeSensors, const CString& text = L"Measure the slope.")
  {
    std::vector<std::unique_ptr<CPropertyPage>> pages;
    for (size_t i = 0; i < slopeSensors.size(); ++i)
      pages.push_back(std::make_unique<Slope>(slopeSensors[i], L"Slope page", text, L"second", L"Measured slope", 0,
                                              static_cast<int>(i), i + 1 == slopeSensors.size()));
    OpenMastlessSheet(1, std::move(pages));
    return PageAt<Slope>(0);
  }
  std::wstring Shown(Slope& page) const { return Text(Item(page, Slope::kValue)); }
  bool Red(CMastlessCalibrationPage& page) const
  {
    return page.SetButton() && page.SetButton()->FaceColor() == CMastlessCalibrationPage::kEditingFace;
  }
};

TEST_F(MastlessSlopePagesTest, TheInstructionTextIsSmallerBeyondThreeHundredCharacters)
{
  struct Case {
    int length;
    int points;
  };
  for (const Case c : {Case{300, 17}, Case{301, 12}, Case{20, 17}}) {
    SCOPED_TRACE(c.length);
    const CString text(L'x', c.length);
    Slope& page = OpenSlopePages({BladeSensor(SLOPE_AXIS_MAIN)}, text);
    EXPECT_EQ(page.TextPoints(), c.points);
    EXPECT_EQ(Instruction(page), std::wstring(c.length, L'x'));
    // The control shows the text in the font of that size.
    auto* font = reinterpret_cast<HFONT>(::SendMessageW(Item(page, CMastlessCalibrationPage::kInstruction),
                                                        WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTW shown{};
    ASSERT_NE(::GetObjectW(font, sizeof shown, &shown), 0);
    CFont expected;
    ASSERT_TRUE(expected.CreatePointFont(c.points * 10, _V21DialogFont()));
    LOGFONTW wanted{};
    expected.GetLogFont(&wanted);
    EXPECT_EQ(shown.lfHeight, wanted.lfHeight);
  }
}

// While "Set" is off the value follows the sensor, empty while it cannot report; the edit is
// read-only and typing into it hands the sensor nothing.
TEST_F(MastlessSlopePagesTest, WhileSetIsOffTheValueFollowsTheSensor)
{
  CRazorivSlopeSensor* sensor = BladeSensor(SLOPE_AXIS_CROSS, std::atan(0.02));
  Slope& page = OpenSlopePages({sensor});
  EXPECT_EQ(Title(), L"Slope page");
  EXPECT_EQ(Text(Item(page, Slope::kLabel)), L"Measured slope");
  EXPECT_EQ(Offered(), static_cast<DWORD>(PSWIZB_FINISH));
  EXPECT_TRUE(page.LiveRunning());
  EXPECT_TRUE(ReadOnly(Item(page, Slope::kValue)));
  TickLive(page);
  EXPECT_EQ(Shown(page), L"2.0%");
  sensor->SetRazorivReady(false);
  TickLive(page);
  EXPECT_EQ(Shown(page), L"");
  EXPECT_EQ(page.m_value.m_value, kUnset);
  sensor->SetRazorivReady(true);
  sensor->NewSlope(std::atan(-0.015));
  TickLive(page);
  EXPECT_EQ(Shown(page), L"-1.5%");

  Mark();
  TypeInto(page, Slope::kValue, L"3");
  EXPECT_EQ(Count("/blade/angle,"), 0u);
  EXPECT_FALSE(page.Editing());
}

// With "Set" on, the sensor calibrates from the entered slope; a sensor on the cross axis is
// handed it the other way round.
TEST_F(MastlessSlopePagesTest, AnEnteredSlopeGoesToTheSensorTheOtherWayRoundOnTheCrossAxis)
{
  struct Case {
    SlopeSensorAxis axis;
    const char* calibrationOn;
    const char* handed;
    const char* calibrationOff;
  };
  const Case cases[] = {
      {SLOPE_AXIS_CROSS, kCrossCalibrationOn, "set,/par/mc/dozer/slope/blade/angle,-0.010", kCrossCalibrationOff},
      {SLOPE_AXIS_MAIN, "set,/par/mc/dozer/pitch/offs/mode,on", "set,/par/mc/dozer/pitch/blade/angle,0.010",
       "set,/par/mc/dozer/pitch/offs/mode,off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handed);
    Slope& page = OpenSlopePages({BladeSensor(c.axis)});
    TickLive(page);
    Mark();
    ClickSet(page);
    EXPECT_TRUE(page.Editing());
    EXPECT_TRUE(Red(page));
    EXPECT_FALSE(ReadOnly(Item(page, Slope::kValue)));
    EXPECT_EQ(Count(c.calibrationOn), 1u);
    TypeInto(page, Slope::kValue, L"1");
    EXPECT_GE(Count(c.handed), 1u);
    EXPECT_NEAR(page.m_value.m_value, std::atan(0.01), 1e-12);

    ClickSet(page);
    EXPECT_FALSE(page.Editing());
    EXPECT_FALSE(Red(page));
    EXPECT_TRUE(ReadOnly(Item(page, Slope::kValue)));
    EXPECT_EQ(Count(c.calibrationOff), 1u);
  }
}

// The on-screen knob steps the value by one in a thousand a click while "Set" is on, and each
// step reaches the sensor; a repeated count, or counts while "Set" is off, change nothing.
TEST_F(MastlessSlopePagesTest, KnobClicksStepTheSlopeOnlyWhileSetIsOn)
{
  Slope& page = OpenSlopePages({BladeSensor(SLOPE_AXIS_MAIN)});
  TickLive(page);
  ClickSet(page);
  ASSERT_TRUE(page.Editing());
  ASSERT_NE(page.Knob(), nullptr);
  EXPECT_TRUE(Visible(page.Knob()));
  Mark();
  // The knob's first announcement only tells the page where it stands.
  TurnKnob(page, 0);
  EXPECT_EQ(page.m_value.m_value, 0.0);
  TurnKnob(page, 10);
  EXPECT_EQ(page.m_value.m_value, std::atan(0.01));
  EXPECT_EQ(Shown(page), L"1.0%");
  EXPECT_EQ(Count("set,/par/mc/dozer/pitch/blade/angle,0.010"), 1u);
  // The same count again.
  Knob(page, page.Knob()->Count());
  EXPECT_EQ(page.m_value.m_value, std::atan(0.01));
  EXPECT_EQ(Count("/blade/angle,"), 1u);

  ClickSet(page);
  EXPECT_FALSE(Visible(page.Knob()));
  EXPECT_EQ(page.KnobCount(), CMastlessCalibrationPage::kNoKnobCount);
  const double shown = page.m_value.m_value;
  Mark();
  Knob(page, 100);
  Knob(page, 140);
  EXPECT_EQ(page.m_value.m_value, shown);
  EXPECT_EQ(Count("/blade/angle,"), 0u);
}

// The first page of the slope sheet asks that the blade is square before editing starts, and
// then tells the receiver to capture the square blade; Cancel, or no receiver, keeps "Set" off.
TEST_F(MastlessSlopePagesTest, TheSquareBladeQuestionComesBeforeEditing)
{
  struct Case {
    bool receiver;
    int answer;
    bool asked, editing;
  };
  const Case cases[] = {{true, IDCANCEL, true, false}, {true, IDOK, true, true}, {false, IDOK, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.receiver << " " << c.answer);
    Slope& page = OpenSlopePages({BladeSensor(SLOPE_AXIS_CROSS)});
    page.m_bSquareBladeConfirmation = true;
    page.m_pGPS = c.receiver ? gps.get() : nullptr;
    boxes.clear();
    answer = c.answer;
    Mark();
    const size_t captured = sim->BladeCaptures().size();
    ClickSet(page);
    ASSERT_EQ(boxes.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(boxes[0].text, kSquareQuestion);
      EXPECT_EQ(boxes[0].type & 0xFu, static_cast<UINT>(MB_OKCANCEL));
    }
    EXPECT_EQ(page.Editing(), c.editing);
    EXPECT_EQ(Red(page), c.editing);
    EXPECT_EQ(Count(kSquareCapture), c.editing ? 1u : 0u);
    EXPECT_EQ(sim->BladeCaptures().size(), captured + (c.editing ? 1u : 0u));
    EXPECT_EQ(Count(kCrossCalibrationOn), c.editing ? 1u : 0u);
  }
}

// Leaving the page ends the sensor's calibration though "Set" stays on: back on the page the
// value is not refreshed until "Set" is switched off.
TEST_F(MastlessSlopePagesTest, LeavingWhileEditingEndsTheCalibrationAndKeepsSetOn)
{
  CRazorivSlopeSensor* cross = BladeSensor(SLOPE_AXIS_CROSS, std::atan(0.02));
  OpenSlopePages({cross, BladeSensor(SLOPE_AXIS_MAIN)});
  Slope& first = PageAt<Slope>(0);
  EXPECT_EQ(Offered(), static_cast<DWORD>(PSWIZB_NEXT));
  TickLive(first);
  ClickSet(first);
  ASSERT_TRUE(first.Editing());
  Mark();
  Press(ID_WIZNEXT);
  EXPECT_EQ(Active(), 1);
  EXPECT_EQ(Offered(), static_cast<DWORD>(PSWIZB_BACK | PSWIZB_FINISH));
  EXPECT_EQ(Count(kCrossCalibrationOff), 1u);
  EXPECT_FALSE(first.LiveRunning());
  EXPECT_FALSE(Visible(first.Knob()));

  Press(ID_WIZBACK);
  EXPECT_EQ(Active(), 0);
  EXPECT_TRUE(first.Editing());
  cross->NewSlope(std::atan(0.05));
  TickLive(first);
  EXPECT_EQ(Shown(first), L"2.0%");
  ClickSet(first);
  TickLive(first);
  EXPECT_EQ(Shown(first), L"5.0%");
  // Back on the first page stays there.
  ASSERT_FALSE(Usable(ID_WIZBACK));
  EXPECT_EQ(first.OnWizardBack(), -1);
  EXPECT_EQ(Active(), 0);
}

// The calibration dialog's sensor step runs the slope sheet through the dozer's sheet runner:
// the cross-slope page (with the square-blade question and the receiver), the blade-geometry
// pages, the mainfall page last. On Finish the geometry comes back, the receiver's slope and
// pitch calibrations are ended and the step is calibrated.
TEST_F(MastlessSlopePagesTest, TheSensorStepRunsTheSlopeSheetWithTheBladeGeometryToTheEnd)
{
  CRazorivSlopeSensor* cross = BladeSensor(SLOPE_AXIS_CROSS);
  CRazorivSlopeSensor* mainfall = BladeSensor(SLOPE_AXIS_MAIN);
  CYalbrinCalibrationDlg& d = OpenCalibrationDialog(cross, mainfall);
  d.m_dLeftSlant = 0.3;
  d.m_dLeftAbove = 0.1;
  d.m_dLeftHorizontal = 0.2828;

  answer = IDOK;
  std::vector<std::wstring> titles;
  auto title = [&] {
    wchar_t text[128] = {};
    ::GetWindowTextW(RunningSheet()->m_hWnd, text, 128);
    titles.push_back(text);
  };
  bool crossPageAsRunning = false, squareAsked = false;
  Mark();
  RunStep(1, {[&] {
                ASSERT_NE(RunningSheet(), nullptr);
                title();
                auto* page = dynamic_cast<Slope*>(RunningSheet()->GetActivePage());
                ASSERT_NE(page, nullptr);
                crossPageAsRunning = page->Sensor() == cross && page->m_bSquareBladeConfirmation && page->m_pGPS == gps.get();
                ClickWindow(page->SetButton());
                dlgtest::Pump();
                squareAsked = boxes.size() == 1 && boxes[0].text == kSquareQuestion;
                TypeInto(*page, Slope::kValue, L"2");
                PressRunning(ID_WIZNEXT)();
              },
              [&] {
                ASSERT_NE(dynamic_cast<CYalbrinWarningDlg*>(RunningSheet()->GetActivePage()), nullptr);
                title();
                PressRunning(ID_WIZNEXT)();
              },
              [&] {
                ASSERT_NE(dynamic_cast<CYalbrinBladeWearSetupDlg*>(RunningSheet()->GetActivePage()), nullptr);
                PressRunning(ID_WIZNEXT)();
              },
              [&] {
                auto* page = dynamic_cast<Slope*>(RunningSheet()->GetActivePage());
                ASSERT_NE(page, nullptr);
                EXPECT_EQ(page->Sensor(), mainfall);
                title();
                PressRunning(ID_WIZFINISH)();
              }});
  EXPECT_TRUE(crossPageAsRunning);
  EXPECT_TRUE(squareAsked);
  EXPECT_EQ(titles, (std::vector<std::wstring>{L"Calibrate Ebrisk+ Sensors Cross Slope", L"Blade Geometry",
                                              L"Calibrate Ebrisk+ Sensors Mainfall"}));
  EXPECT_EQ(sim->BladeCaptures(), (std::vector<std::string>{"zero"}));
  EXPECT_GE(Count("set,/par/mc/dozer/slope/blade/angle,-0.020"), 1u);
  // Leaving the cross-slope page ended its calibration; the dialog ends both afterwards.
  EXPECT_EQ(Count(kCrossCalibrationOff), 2u);
  EXPECT_EQ(Count("set,/par/mc/dozer/pitch/offs/mode,off"), 2u);
  EXPECT_DOUBLE_EQ(d.m_dRightSlant, 0.3);
  EXPECT_DOUBLE_EQ(d.m_dRightAbove, 0.1);
  EXPECT_EQ(d.m_calibrationTimes[0], kNow);
}

// Blade slopes of an inclinometer on the sensor hub: the page's live reading follows the hub's
// attitude frames, the pitch on the main axis and the roll turned round on the cross axis.
class MastlessSlopePagesOnTheHub : public MastlessSlopePagesTest {
protected:
  void SetUp() override
  {
    MastlessSlopePagesTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(rig.Start({"acs80"}));
  }
  void TearDown() override
  {
    // The pages go before the sensors they read.
    CloseSheet();
    for (auto& slope : slopes)
      slope->ClearInclinometer();
    slopes.clear();
    rig.factory.reset();
    MastlessSlopePagesTest::TearDown();
  }
  CAPSSlopeSensor* HubSlope(SlopeSensorAxis axis)
  {
    slopes.push_back(std::make_unique<CAPSSlopeSensor>(nullptr, L"Blade", axis));
    slopes.back()->ChangeInclinometer(rig.sensor);
    return slopes.back().get();
  }
  // One attitude frame, and the wait until the slope took it.
  void Attitude(CAPSSlopeSensor& slope, float pitch, float roll, double expected)
  {
    ASSERT_NO_FATAL_FAILURE(rig.Attitude(pitch, roll));
    ASSERT_TRUE(testsupport::WaitForQuickly(
        [&] {
          double value = 0.0;
          return slope.GetSlope(value) && value == expected;
        },
        gnsstest::kPatience));
  }

  vendraktest::HubInclinometerRig rig;
  std::vector<std::unique_ptr<CAPSSlopeSensor>> slopes;
};

TEST_F(MastlessSlopePagesOnTheHub, TheLiveReadingFollowsTheHubsAttitude)
{
  struct Case {
    SlopeSensorAxis axis;
    float pitch, roll;
    const wchar_t* shown;
  };
  const Case cases[] = {
      {SLOPE_AXIS_MAIN, static_cast<float>(std::atan(0.03)), 0.5f, L"3.0%"},
      {SLOPE_AXIS_CROSS, 0.5f, static_cast<float>(std::atan(0.045)), L"-4.5%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    CAPSSlopeSensor* slope = HubSlope(c.axis);
    const double expected = c.axis == SLOPE_AXIS_MAIN ? static_cast<double>(c.pitch) : -static_cast<double>(c.roll);
    ASSERT_NO_FATAL_FAILURE(Attitude(*slope, c.pitch, c.roll, expected));
    Slope& page = OpenSlopePages({slope});
    TickLive(page);
    EXPECT_EQ(Shown(page), c.shown);
    EXPECT_EQ(page.m_value.m_value, expected);
  }
}

class MastlessRotationPagesTest : public mastlesssensorpagestest::MastlessSheetFixture {
protected:
  // The blade rotation sheet as the calibration dialog builds it.
  void OpenRotationSheet(bool bladeType2 = false)
  {
    CYalbrinCalibrationDlg dialog(gps.get(), nullptr, nullptr, nullptr, BladeSensor(SLOPE_AXIS_CROSS),
                                  BladeSensor(SLOPE_AXIS_MAIN), bladeType2, false, &flag, L"");
    auto made = std::make_unique<CMastlessCalibrationWizard>(3, 0.0);
    ASSERT_TRUE(AddRotationKindPages(*made, dialog));
    ASSERT_EQ(made->PageTotal(), 3);
    Show(std::move(made));
  }
  bool flag = false;
};

// Next on each step captures the blade there (the square step after the question), Back
// captures nothing, Next again captures the clockwise blade anew, and Finish on the last step
// captures the counter-clockwise blade and writes back the offsets the receiver computed.
TEST_F(MastlessRotationPagesTest, EachStepCapturesOnLeavingAndFinishWritesBackTheComputedOffsets)
{
  const std::array<double, 9> computed = {0.011, -0.022, 0.033, -0.044, 0.5, 0.25, 0.0, 1.0, -2.0};
  sim->SetBladeRotationResult(computed);
  OpenRotationSheet();
  EXPECT_EQ(Title(), L"Blade Alignment Square");
  EXPECT_EQ(Offered(), static_cast<DWORD>(PSWIZB_NEXT));
  EXPECT_EQ(Instruction(PageAt<Rotation>(0)), Str(14546));
  EXPECT_EQ(PageAt<Rotation>(0).TextPoints(), 17);

  answer = IDCANCEL;
  Press(ID_WIZNEXT);
  EXPECT_EQ(Active(), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kSquareQuestion);
  EXPECT_TRUE(sim->BladeCaptures().empty());

  answer = IDOK;
  Press(ID_WIZNEXT);
  EXPECT_EQ(Active(), 1);
  EXPECT_EQ(Title(), L"Blade Alignment CW Rotated");
  EXPECT_EQ(Offered(), static_cast<DWORD>(PSWIZB_BACK | PSWIZB_NEXT));
  Press(ID_WIZNEXT);
  EXPECT_EQ(Active(), 2);
  EXPECT_EQ(Title(), L"Blade Alignment CCW Rotated");
  EXPECT_EQ(Offered(), static_cast<DWORD>(PSWIZB_BACK | PSWIZB_FINISH));
  Press(ID_WIZBACK);
  EXPECT_EQ(Active(), 1);
  EXPECT_EQ(sim->BladeCaptures(), (std::vector<std::string>{"zero", "cw"}));
  Press(ID_WIZNEXT);
  EXPECT_EQ(sim->BladeCaptures(), (std::vector<std::string>{"zero", "cw", "cw"}));
  // Only the square step asks.
  EXPECT_EQ(boxes.size(), 2u);

  Press(ID_WIZFINISH);
  EXPECT_EQ(Result(), 1);
  EXPECT_EQ(sim->BladeCaptures(), (std::vector<std::string>{"zero", "cw", "cw", "ccw"}));
  EXPECT_EQ(sim->BladeCalibrations(), 1);
  const std::array<double, 9> held = sim->BladeOffsets();
  for (size_t i = 0; i < computed.size(); ++i)
    EXPECT_NEAR(held[i], computed[i], 1e-8) << i;
}

TEST_F(MastlessRotationPagesTest, TheSecondTextsFollowTheBladeType)
{
  struct Case {
    bool bladeType2;
    std::array<UINT, 3> second;
  };
  for (const Case& c : {Case{true, {14313, 14315, 14317}}, Case{false, {14546, 14315, 14317}}}) {
    SCOPED_TRACE(c.bladeType2);
    OpenRotationSheet(c.bladeType2);
    for (int step = 0; step < 3; ++step) {
      Rotation& page = PageAt<Rotation>(step);
      EXPECT_EQ(page.Step(), step);
      EXPECT_EQ(page.IsLast(), step == 2);
      EXPECT_EQ(std::wstring(page.SecondText().GetString()), Str(c.second[static_cast<size_t>(step)]));
    }
  }
}

// A capture the receiver refuses, or no receiver, reports false; a refused counter-clockwise
// capture fetches and writes back nothing.
TEST_F(MastlessRotationPagesTest, ARefusedOrImpossibleCaptureReportsFalse)
{
  struct Case {
    int step;
    bool receiver;
    const char* refused; // nullptr: nothing refused
    bool captured;
    bool offsetsSent;
  };
  const Case cases[] = {
      {0, true, nullptr, true, false},
      {1, true, nullptr, true, false},
      {2, true, nullptr, true, true},
      {2, true, "blade_angle_max_ccw", false, false},
      {1, true, "blade_angle_max_cw", false, false},
      {2, false, nullptr, false, false},
      {3, true, nullptr, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.step << " " << c.receiver << " " << (c.refused ? c.refused : "-"));
    sim->ClearFailures();
    if (c.refused)
      sim->FailText(c.refused);
    Rotation page(c.step, c.receiver ? gps.get() : nullptr, nullptr, nullptr, L"t", L"x", L"y", 0, c.step, c.step == 2);
    Mark();
    EXPECT_EQ(page.CaptureBladePosition(), c.captured);
    EXPECT_EQ(Count("print,/par/mc/dozer/blade_angle_correction"), c.offsetsSent ? 1u : 0u);
    EXPECT_EQ(Count("set,/par/mc/dozer/blade_angle_correction,{"), c.offsetsSent ? 1u : 0u);
  }
  sim->ClearFailures();
}

// The calibration dialog's blade rotation step runs the three steps through the dozer's sheet
// runner to the end: each capture reaches the receiver, the computed offsets are written back
// and the step is calibrated.
TEST_F(MastlessRotationPagesTest, TheCalibrationDialogRunsTheBladeRotationToTheEnd)
{
  const std::array<double, 9> computed = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9};
  sim->SetBladeRotationResult(computed);
  // A fixed position on a calibrated site lets the step run.
  gps->fix = 0x02 | 0x08 | 0x10;
  sorviktxtest::ScopedSite site;
  CYalbrinCalibrationDlg& d = OpenCalibrationDialog(BladeSensor(SLOPE_AXIS_CROSS), BladeSensor(SLOPE_AXIS_MAIN));
  answer = IDOK;
  RunStep(3, {PressRunning(ID_WIZNEXT), PressRunning(ID_WIZNEXT), PressRunning(ID_WIZFINISH)});
  EXPECT_EQ(sim->BladeCaptures(), (std::vector<std::string>{"zero", "cw", "ccw"}));
  const std::array<double, 9> held = sim->BladeOffsets();
  for (size_t i = 0; i < computed.size(); ++i)
    EXPECT_NEAR(held[i], computed[i], 1e-8) << i;
  EXPECT_EQ(d.m_calibrationTimes[2], kNow);
}

} // namespace mastless_slope_pages_test
