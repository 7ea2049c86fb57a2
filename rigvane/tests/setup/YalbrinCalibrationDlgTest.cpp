// The 3D blade sensor calibration dialog on the headless screen over a receiver that talks to the
// receiver simulator on a pseudo-terminal, driven by clicks on its buttons, with its timer driven
// by the test and its clock set by the test: the status line's texts, the step buttons of the
// three variants, Next round the steps, the position and RTK gating of the action buttons,
// clearing one step or all of them on the receiver, step 4's model rule and step 1's geometry
// wizard with the receiver's calibration clean-up.
#include "rigvane/setup/YalbrinCalibrationDlg.h"
#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "dovrel/tests/laser/SorvikTxDialogsTestSupport.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "platform/gui/PropSheet.h"
#include "rigvane/setup/YalbrinBladeWearPages.h"
#include "testsupport/ModalScript.h"
#include "testsupport/PtyLine.h"
#include "testsupport/WaitFor.h"
#include "testsupport/ZoneGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace yalbrin_calibration_test {

using Dlg = CYalbrinCalibrationDlg;

constexpr double kUnset = 2e-308;
constexpr double kPi = 3.14159265358979323846;
// 2026-03-04 05:06:07 UTC.
constexpr std::int64_t kMarch = 1772600767;
constexpr const wchar_t* kClearQuestion =
    L"Warning: You are about to clear sensor calibration data except body and blade crossfall and mainfall "
    L"values.\r\nDo you wish to continue?";
constexpr UINT kYesNoQuestion = MB_YESNO | MB_ICONQUESTION;
// The receiver's position flags: a position, and a fixed (RTK) solution.
constexpr WORD kPosition = 0x02 | 0x08;
constexpr WORD kFixed = kPosition | 0x10;

// The receiver of the tests: its fix is the test's (the simulator's own stream sets none here).
class CalibrationReceiver : public gnsstest::TestGPS {
public:
  using TestGPS::TestGPS;
  // The read thread calls the override below: it stops before this class is taken down.
  ~CalibrationReceiver() override { CloseComms(); }
  using CGPS::StoreDozerStatus;
  WORD PosFix() override { return fix.load(); }
  std::atomic<WORD> fix{0};
};

class YalbrinCalibrationDlgTest : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
    com.emplace(9, line.SlavePath());
    sim = std::make_unique<gnsstest::ReceiverSimulator>(line, gnsstest::ReceiverSimulator::Options{});
    file = gnsstest::MachineFileWith(gnsstest::SerialRecord(9, {115200}));
    gps = std::make_unique<CalibrationReceiver>(L"Body", *file, nullptr);
    gps->SetWaits(gnsstest::FastWaits());
    gps->OpenComms(true);
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return gps->CommsConnected() && !gps->Connecting(); },
                                            gnsstest::kPatience));
  }
  void TearDown() override
  {
    DialogsFixture::TearDown();
    CloseDialog();
    gps.reset();
    sim.reset();
    com.reset();
  }

  // The dialog of a variant over the receiver (or none), shown modeless, its clock at `now`.
  Dlg& Open(bool bladeType2 = false, bool threeIMU = false, const CString& model = L"", bool withReceiver = true)
  {
    CloseDialog();
    dlg = std::make_unique<Dlg>(withReceiver ? gps.get() : nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                bladeType2, threeIMU, &machineFlag, model);
    dlg->m_now = [this] { return now; };
    // The test drives the poll itself.
    dlg->m_timerPeriod = 0x7FFFFFFF;
    for (int i = 0; i < Dlg::kTimes; ++i) {
      dlg->m_calibrationTimes[i] = calibrated[i];
      dlg->m_clearedTimes[i] = cleared[i];
    }
    EXPECT_TRUE(dlg->Create());
    dlg->ShowWindow(SW_SHOW);
    dlgtest::Pump();
    return *dlg;
  }
  void CloseDialog()
  {
    if (dlg && dlg->m_hWnd)
      dlg->DestroyWindow();
    dlgtest::Pump();
    dlg.reset();
  }
  void Tick()
  {
    ::SendMessageW(dlg->m_hWnd, WM_TIMER, Dlg::kTimer, 0);
    dlgtest::Pump();
  }
  void Press(VU21BitmapButton* button)
  {
    ASSERT_NE(button, nullptr);
    ClickWindow(button);
    dlgtest::Pump();
  }
  // Presses step button `index` (0 to 4).
  void StepButton(int index) { Press(dlg->m_stepButtons[index]); }
  std::wstring Status() const { return Text(Item(*dlg, Dlg::kStatusLine)); }
  std::wstring Note() const { return Text(Item(*dlg, Dlg::kNoteLine)); }
  bool NoteShown() const { return ::IsWindowVisible(Item(*dlg, Dlg::kNoteLine)) != FALSE; }
  static bool Enabled(VU21BitmapButton* b) { return b && b->IsBitmapButtonEnabled(); }
  static bool Shown(VU21BitmapButton* b) { return b && ::IsWindowVisible(b->m_hWnd); }
  // Commands are counted from the last mark.
  void Mark() { mark = sim->Commands().size(); }
  size_t Count(const std::string& text) const
  {
    const std::vector<std::string> commands = sim->Commands();
    size_t n = 0;
    for (size_t i = mark; i < commands.size(); ++i)
      n += commands[i].find(text) != std::string::npos ? 1 : 0;
    return n;
  }
  // Whether the simulator heard a command line containing `text` (waiting a little for it).
  bool Heard(const std::string& text) const
  {
    return testsupport::WaitForQuickly([&] { return Count(text) > 0; }, std::chrono::seconds(5));
  }

  testsupport::ZoneGuard zone{"UTC0"};
  testsupport::PtyLine line;
  std::optional<testsupport::ScopedComName> com;
  std::unique_ptr<gnsstest::ReceiverSimulator> sim;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CalibrationReceiver> gps;
  std::unique_ptr<Dlg> dlg;
  bool machineFlag = false;
  size_t mark = 0;
  std::int64_t now = kMarch;
  std::int64_t calibrated[Dlg::kTimes] = {};
  std::int64_t cleared[Dlg::kTimes] = {};
};

TEST(YalbrinCalibrationStatus, TheStatusLineNamesTheCalibrationAndALaterClearing)
{
  testsupport::ZoneGuard zone("UTC0");
  struct Case {
    std::int64_t calibrated, cleared;
    const wchar_t* text;
  };
  const Case cases[] = {
      {0, 0, L"Last Calibration:\r\nNever"},
      {0, kMarch, L"Last Calibration:\r\nNever"},
      {1, 0, L"Last Calibration:\r\nIn Orvan 12.1 or earlier"},
      {1, kMarch, L"Last Calibration:\r\nIn Orvan 12.1 or earlier"},
      {kMarch, 0, L"Last Calibration:\r\n2026-03-04 05:06:07"},
      {kMarch, kMarch - 60, L"Last Calibration:\r\n2026-03-04 05:06:07"},
      {kMarch, kMarch, L"Last Calibration:\r\n2026-03-04 05:06:07"},
      {kMarch, kMarch + 3600, L"Last Calibration:\r\n2026-03-04 05:06:07\r\nCleared:\r\n2026-03-04 06:06:07"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.calibrated << " / " << c.cleared);
    EXPECT_EQ(std::wstring(Dlg::StatusText(c.calibrated, c.cleared).GetString()), c.text);
  }
  // The times are shown in local time.
  testsupport::ZoneGuard east("XST-2");
  EXPECT_EQ(std::wstring(Dlg::StatusText(kMarch, 0).GetString()), L"Last Calibration:\r\n2026-03-04 07:06:07");
}

TEST(YalbrinCalibrationHeading, TheHeadingOffsetFollowsTheMachineModel)
{
  struct Case {
    const wchar_t* model;
    double offset;
  };
  const Case cases[] = {
      {L"650K 115\"", kPi / 2}, {L"700K 144\"", kPi / 2}, {L"850L 146\"", kPi},
      {L"850L 172\"", kPi},     {L"750K 120\"", 0.0},     {L"", 0.0},
      {L"650K 115", 0.0}, // without its inch sign
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(Dlg::HeadingOffsetForModel(c.model), c.offset) << CStringA(c.model).GetString();
}

// Each variant's step buttons: captions (trailing blanks kept), the steps they select, and the
// current step's light face.
TEST_F(YalbrinCalibrationDlgTest, EachVariantHasItsStepButtons)
{
  struct Case {
    bool bladeType2, threeIMU;
    std::vector<std::wstring> captions; // empty: no button
    std::vector<int> steps;
  };
  const Case cases[] = {
      {true, true, {L"Ebrisk+ Sensors", L"Blade Heading ", L"Body Heading  ", L"", L""}, {1, 2, 5, 0, 0}},
      {false,
       true,
       {L"Ebrisk+ Sensors", L"Blade Heading ", L"Blade Rotation", L"Body Heading  ", L""},
       {1, 2, 3, 5, 0}},
      {false,
       false,
       {L"Ebrisk+ Sensors", L"Blade Heading ", L"Blade Rotation", L"Pitch Compens", L"Body Heading  "},
       {1, 2, 3, 4, 5}},
  };
  gps->fix.store(kFixed);
  sorviktxtest::ScopedSite site;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type 2 " << c.bladeType2 << " three IMUs " << c.threeIMU);
    Dlg& d = Open(c.bladeType2, c.threeIMU);
    EXPECT_EQ(d.m_nCurrentStep, 1);
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      if (c.captions[i].empty()) {
        EXPECT_EQ(d.m_stepButtons[i], nullptr);
        continue;
      }
      ASSERT_NE(d.m_stepButtons[i], nullptr);
      EXPECT_EQ(std::wstring(d.m_stepCaptions[i].GetString()), c.captions[i]);
      StepButton(i);
      EXPECT_EQ(d.m_nCurrentStep, c.steps[i]);
      for (int j = 0; j < 5; ++j)
        if (d.m_stepButtons[j]) {
          EXPECT_EQ(d.m_stepButtons[j]->FaceColor(), j == i ? Dlg::kCurrentStepFace : Dlg::kStepFace) << j;
        }
    }
  }
  EXPECT_EQ(Text(dlg->CancelButton()->m_hWnd).empty(), false);
}

TEST_F(YalbrinCalibrationDlgTest, NextGoesRoundTheStepsAlsoThroughThoseWithoutAButton)
{
  sorviktxtest::ScopedSite site;
  gps->fix.store(kFixed);
  for (bool bladeType2 : {false, true}) {
    SCOPED_TRACE(bladeType2);
    Dlg& d = Open(bladeType2);
    std::vector<int> steps{d.m_nCurrentStep};
    for (int i = 0; i < 5; ++i) {
      ASSERT_TRUE(Enabled(d.m_pNext)) << "at step " << d.m_nCurrentStep;
      Press(d.m_pNext);
      steps.push_back(d.m_nCurrentStep);
    }
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5, 1}));
  }
}

TEST_F(YalbrinCalibrationDlgTest, EachStepShowsItsNoteAndItsTimes)
{
  calibrated[0] = 1;
  calibrated[1] = kMarch - 86400;
  cleared[1] = kMarch - 3600;
  calibrated[4] = kMarch - 7200;
  calibrated[Dlg::kFrame] = kMarch - 60;
  struct Case {
    bool threeIMU;
    int button;
    const wchar_t* note; // null: hidden
    const wchar_t* status;
  };
  const Case cases[] = {
      {false, 0, nullptr, L"Last Calibration:\r\nIn Orvan 12.1 or earlier"},
      {false, 1, L"RTK and Blade Heading must be initialized before calibration.",
       L"Last Calibration:\r\n2026-03-03 05:06:07\r\nCleared:\r\n2026-03-04 04:06:07"},
      {false, 2, L"RTK must be initialized before calibration.", L"Last Calibration:\r\nNever"},
      {false, 3, L"RTK and Blade Heading must be initialized before calibration.", L"Last Calibration:\r\nNever"},
      {false, 4, L"RTK and Blade Heading must be initialized before calibration.",
       L"Last Calibration:\r\n2026-03-04 03:06:07"},
      // With three IMUs step 5 (the fourth button) shows the frame's times.
      {true, 3, L"RTK and Blade Heading must be initialized before calibration.",
       L"Last Calibration:\r\n2026-03-04 05:05:07"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "button " << c.button << " three IMUs " << c.threeIMU);
    Open(false, c.threeIMU);
    StepButton(c.button);
    EXPECT_EQ(NoteShown(), c.note != nullptr);
    if (c.note) {
      EXPECT_EQ(Note(), c.note);
    }
    EXPECT_EQ(Status(), c.status);
    EXPECT_TRUE(Shown(dlg->m_pNext));
  }
}

// Calibrate, Next and Clear follow the receiver at each poll: steps 2, 4 and 5 need an RTK
// position and a dozer status other than 9 and 12, step 3 the RTK position whatever the dozer
// status, step 1 nothing.
TEST_F(YalbrinCalibrationDlgTest, ActionButtonsFollowTheReceiversPositionAtEachPoll)
{
  sorviktxtest::ScopedSite site;
  struct Receiver {
    WORD fix;
    int dozerStatus;
    const char* name;
  };
  const Receiver receivers[] = {
      {0, 0, "no position"},
      {kPosition, 0, "position without RTK"},
      {kFixed, 9, "RTK, dozer status 9"},
      {kFixed, 12, "RTK, dozer status 12"},
      {kFixed, 0, "RTK"},
  };
  Dlg& d = Open();
  for (const Receiver& r : receivers) {
    gps->fix.store(r.fix);
    gps->StoreDozerStatus(r.dozerStatus);
    // The receiver is asked for a fixed solution in both cases.
    const bool valid = r.fix == kFixed;
    const bool rtk = r.fix == kFixed && r.dozerStatus != 9 && r.dozerStatus != 12;
    for (int step = 1; step <= 5; ++step) {
      SCOPED_TRACE(testing::Message() << r.name << ", step " << step);
      d.SelectStep(step);
      Tick();
      const bool expected = step == 1 ? true : step == 3 ? valid : rtk;
      EXPECT_EQ(Enabled(d.m_pCalibrate), expected);
      EXPECT_EQ(Enabled(d.m_pNext), expected);
      if (step != 1) {
        EXPECT_EQ(Enabled(d.m_pClear), expected);
      }
      EXPECT_EQ(Shown(d.m_pClear), step != 1 && step != 4);
      // Step buttons stay usable.
      for (VU21BitmapButton* b : d.m_stepButtons)
        EXPECT_TRUE(Enabled(b));
    }
  }
  // The poll alone brings a receiver's RTK position to the buttons.
  gps->fix.store(0);
  d.SelectStep(2);
  Tick();
  EXPECT_FALSE(Enabled(d.m_pCalibrate));
  gps->fix.store(kFixed);
  Tick();
  EXPECT_TRUE(Enabled(d.m_pCalibrate));
}

TEST_F(YalbrinCalibrationDlgTest, ClearAllClearsStepsTwoToFiveOnTheReceiverAndSparesStepOneAndTheFrame)
{
  sorviktxtest::ScopedSite site;
  gps->fix.store(kFixed);
  for (int i = 0; i < Dlg::kTimes; ++i) {
    calibrated[i] = kMarch - 86400;
    cleared[i] = kMarch - 2 * 86400;
  }
  // Answered No: nothing is cleared.
  answer = IDNO;
  Dlg& d = Open(false, false, L"650K 128\"");
  Press(d.m_pClearAll);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kClearQuestion);
  EXPECT_EQ(boxes[0].type, kYesNoQuestion);
  EXPECT_EQ(Count("yaw/offs/val"), 0u);
  for (int i = 0; i < Dlg::kTimes; ++i)
    EXPECT_EQ(d.m_clearedTimes[i], cleared[i]);

  answer = IDYES;
  StepButton(1); // step 2 is current
  Press(d.m_pClearAll);
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(Heard("set,/par/mc/dozer/yaw/offs/val,0.000"));
  EXPECT_TRUE(Heard("set,/par/mc/dozer/body/yaw/offs/val,1.571")) << "the model's heading offset";
  EXPECT_TRUE(Heard("set,/par/mc/dozer/frame/yaw/offs/val,0.000"));
  EXPECT_TRUE(Heard("blade_angle_correction,{0.00000000,0.00000000,0.00000000,0.00000000,0.00000000,0.00000000"));
  EXPECT_EQ(d.m_clearedTimes[0], cleared[0]);
  EXPECT_EQ(d.m_clearedTimes[Dlg::kFrame], cleared[Dlg::kFrame]);
  for (int i = 1; i <= 4; ++i)
    EXPECT_EQ(d.m_clearedTimes[i], kMarch) << i;
  EXPECT_EQ(Status(), L"Last Calibration:\r\n2026-03-03 05:06:07\r\nCleared:\r\n2026-03-04 05:06:07");
}

TEST_F(YalbrinCalibrationDlgTest, ClearClearsTheCurrentStepOnly)
{
  sorviktxtest::ScopedSite site;
  gps->fix.store(kFixed);
  answer = IDYES;
  for (int i = 0; i < Dlg::kTimes; ++i)
    calibrated[i] = kMarch - 86400;
  struct Case {
    int button;
    const char* command; // what the receiver hears
  };
  const Case cases[] = {
      {1, "set,/par/mc/dozer/yaw/offs/val,0.000"},
      {2, "blade_angle_correction,{0.00000000,0.00000000,0.00000000,0.00000000,0.00000000,0.00000000"},
      {4, "set,/par/mc/dozer/frame/yaw/offs/val,0.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Mark();
    boxes.clear();
    Dlg& d = Open();
    StepButton(c.button);
    Tick();
    Press(d.m_pClear);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(Heard(c.command));
    for (int i = 0; i < Dlg::kTimes; ++i)
      EXPECT_EQ(d.m_clearedTimes[i], i == d.m_nCurrentStep - 1 ? kMarch : 0) << i;
    EXPECT_NE(Status().find(L"Cleared:\r\n2026-03-04 05:06:07"), std::wstring::npos);
  }
}

TEST_F(YalbrinCalibrationDlgTest, WithThreeIMUsClearingStepFiveShowsTheStepFiveTimes)
{
  sorviktxtest::ScopedSite site;
  gps->fix.store(kFixed);
  answer = IDYES;
  calibrated[4] = kMarch - 86400;
  calibrated[Dlg::kFrame] = kMarch - 60;
  Dlg& d = Open(false, true);
  StepButton(3);
  ASSERT_EQ(d.m_nCurrentStep, 5);
  EXPECT_EQ(Status(), L"Last Calibration:\r\n2026-03-04 05:05:07");
  Press(d.m_pClear);
  EXPECT_EQ(Status(), L"Last Calibration:\r\n2026-03-03 05:06:07\r\nCleared:\r\n2026-03-04 05:06:07");
  EXPECT_EQ(d.m_clearedTimes[4], kMarch);
  EXPECT_EQ(d.m_clearedTimes[Dlg::kFrame], 0);
}

TEST_F(YalbrinCalibrationDlgTest, WithoutAReceiverClearingDoesNothing)
{
  answer = IDYES;
  Dlg& d = Open(false, false, L"", false);
  d.ClearAllCalibrations();
  d.SelectStep(2);
  d.ClearStepCalibration();
  EXPECT_TRUE(boxes.empty());
  for (int i = 0; i < Dlg::kTimes; ++i)
    EXPECT_EQ(d.m_clearedTimes[i], 0);
  // Nor is anything usable past step 1.
  Tick();
  EXPECT_FALSE(Enabled(d.m_pCalibrate));
}

// Step 4's rule on the model text: models that need no pitch compensation (answered Yes reset
// the first four blade offsets), models that need it (Yes marks it without the receiver), and
// every other answer or model leaves everything as it was.
TEST_F(YalbrinCalibrationDlgTest, PitchCompensationFollowsTheModelRule)
{
  sorviktxtest::ScopedSite site;
  gps->fix.store(kFixed);
  struct Case {
    const wchar_t* model;
    int answer;
    const wchar_t* question; // null: none asked
    bool reset, marked;
  };
  const wchar_t* kNotNeeded =
      L"This Gravenor™ machine model does not require Pitch Compensation.\r\nPress YES to accept or NO to override "
      L"recommendation and manually verify.";
  const wchar_t* kNeeded = L"This Gravenor™ machine requires Pitch Compensation.\r\nPress YES to accept or NO to "
                           L"override recommendation and manually verify.";
  const Case cases[] = {
      {L"650K 128\"", IDYES, kNotNeeded, true, true},  {L"850L 146\"", IDYES, kNotNeeded, true, true},
      {L"750", IDNO, kNotNeeded, false, false},       {L"950K", IDYES, kNeeded, false, true},
      {L"700K 132\"", IDNO, kNeeded, false, false},   {L"1050J", IDYES, nullptr, false, false},
      {L"", IDYES, nullptr, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.model).GetString());
    Mark();
    boxes.clear();
    answer = c.answer;
    Dlg& d = Open(false, false, c.model);
    StepButton(3);
    ASSERT_EQ(d.m_nCurrentStep, 4);
    Tick();
    Press(d.m_pCalibrate);
    if (c.question) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, c.question);
      EXPECT_EQ(boxes[0].type, kYesNoQuestion);
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    if (c.reset)
      EXPECT_TRUE(Heard("blade_angle_correction,{0.00000000,0.00000000,0.00000000,0.00000000,"));
    else
      EXPECT_EQ(Count("blade_angle_correction,{"), 0u);
    EXPECT_EQ(d.m_calibrationTimes[3], c.marked ? kMarch : 0);
    EXPECT_EQ(Status(), c.marked ? L"Last Calibration:\r\n2026-03-04 05:06:07" : L"Last Calibration:\r\nNever");
    // The receiver's calibration state is not touched by this step.
    EXPECT_NE(gps->VAVOCalibrationState(), 2);
  }
}

// The sensor pages of steps 2, 3 and 5 come with the mastless dozer: until then Calibrate opens
// nothing there and marks nothing calibrated.
TEST_F(YalbrinCalibrationDlgTest, StepsWithoutTheirPagesOpenNothingAndMarkNothing)
{
  sorviktxtest::ScopedSite site;
  gps->fix.store(kFixed);
  Dlg& d = Open(false, true, L"650K 128\"");
  for (int button : {1, 2, 3}) {
    SCOPED_TRACE(button);
    StepButton(button);
    Tick();
    ASSERT_TRUE(Enabled(d.m_pCalibrate));
    Mark();
    const HWND before = ::GetActiveWindow();
    Press(d.m_pCalibrate);
    EXPECT_EQ(::GetActiveWindow(), before);
    EXPECT_TRUE(boxes.empty());
    for (const char* offsets : {"offs/val", "offs/mode", "offs/cancel", "blade_angle_correction"})
      EXPECT_EQ(Count(offsets), 0u) << offsets;
    EXPECT_EQ(Status(), L"Last Calibration:\r\nNever");
  }
  for (std::int64_t t : d.m_calibrationTimes)
    EXPECT_EQ(t, 0);
  EXPECT_NE(gps->VAVOCalibrationState(), 2);
}

// Step 1's wizard: the uneven-wear warning and the geometry, whose values become both blades'
// geometry on Finish; either way the receiver's slope and pitch calibrations are ended and its
// offsets asked again, and only Finish sends the blade and body yaw offsets back.
TEST_F(YalbrinCalibrationDlgTest, StepOneTakesTheBladeGeometryAndEndsTheReceiversCalibrations)
{
  for (bool finish : {true, false}) {
    SCOPED_TRACE(finish ? "Finish" : "Cancel");
    Mark();
    Dlg& d = Open();
    d.m_dLeftSlant = 0.3;
    d.m_dLeftAbove = 0.1;
    d.m_dLeftHorizontal = 0.2828;
    std::wstring warningText, slantText;
    bool finishOffered = false;
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] {
                  auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
                  ASSERT_NE(sheet, nullptr);
                  auto* warning = dynamic_cast<CYalbrinWarningDlg*>(sheet->GetActivePage());
                  ASSERT_NE(warning, nullptr);
                  warningText = Text(Item(*warning, CYalbrinWizardPage::kText));
                  ClickWindow(::GetDlgItem(sheet->m_hWnd, ID_WIZNEXT));
                },
                [&] {
                  auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
                  ASSERT_NE(sheet, nullptr);
                  auto* geometry = dynamic_cast<CYalbrinBladeWearSetupDlg*>(sheet->GetActivePage());
                  ASSERT_NE(geometry, nullptr);
                  slantText = Text(Item(*geometry, CYalbrinBladeWearSetupDlg::kSlant));
                  ClickWindow(Item(*geometry, CYalbrinBladeWearSetupDlg::kSlant));
                  ClickWindow(Item(*geometry, CYalbrinBladeWearSetupDlg::kAbove));
                  Type(L"0.18");
                  HWND finishButton = ::GetDlgItem(sheet->m_hWnd, ID_WIZFINISH);
                  finishOffered = ::IsWindowVisible(finishButton) && ::IsWindowEnabled(finishButton);
                  ClickWindow(::GetDlgItem(sheet->m_hWnd, finish ? ID_WIZFINISH : IDCANCEL));
                }});
    Press(d.m_pCalibrate);
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
          dlgtest::Pump();
          return script.Done();
        },
        gnsstest::kPatience, std::chrono::milliseconds(1)));
    EXPECT_FALSE(script.GaveUp());
    EXPECT_EQ(warningText,
              L"If the cutting edge is unevenly worn, ensure that the bolts are the same distance to the rigid "
              L"surface.");
    EXPECT_EQ(slantText, L"0.300m");
    EXPECT_TRUE(finishOffered);
    if (finish) {
      EXPECT_DOUBLE_EQ(d.m_dLeftAbove, 0.18);
      EXPECT_DOUBLE_EQ(d.m_dRightAbove, 0.18);
      EXPECT_DOUBLE_EQ(d.m_dLeftSlant, 0.3);
      EXPECT_DOUBLE_EQ(d.m_dRightSlant, 0.3);
      EXPECT_NEAR(d.m_dLeftHorizontal, 0.24, 1e-12);
      EXPECT_NEAR(d.m_dRightHorizontal, 0.24, 1e-12);
    } else {
      EXPECT_DOUBLE_EQ(d.m_dLeftAbove, 0.1);
      EXPECT_EQ(d.m_dRightAbove, kUnset);
    }
    // The sensor calibration pages did not run: the step stays uncalibrated.
    EXPECT_EQ(d.m_calibrationTimes[0], 0);
    EXPECT_EQ(Status(), L"Last Calibration:\r\nNever");
    const std::vector<std::string> commands = sim->Commands();
    std::string all;
    for (const std::string& c : commands)
      all += c + "\n";
    EXPECT_GT(commands.size(), 0u);
    SCOPED_TRACE(all);
    for (const char* ending : {"set,/par/mc/dozer/slope/offs/mode,off", "set,/par/mc/dozer/slope/offs/cancel,on",
                               "set,/par/mc/dozer/pitch/offs/mode,off", "set,/par/mc/dozer/pitch/offs/cancel,on"})
      EXPECT_EQ(Count(ending), 1u) << ending;
    EXPECT_EQ(Count("set,/par/mc/dozer/yaw/offs/val") > 0, finish);
    EXPECT_EQ(Count("set,/par/mc/dozer/body/yaw/offs/val") > 0, finish);
  }
}

TEST_F(YalbrinCalibrationDlgTest, ExitEndsTheDialogWithOk)
{
  Dlg& d = Open();
  Press(d.CancelButton());
  EXPECT_FALSE(::IsWindowVisible(d.m_hWnd));
}

} // namespace yalbrin_calibration_test
