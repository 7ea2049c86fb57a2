// The blade IMU alignment sheet on the headless display against the emulated control box on
// loopback: the box put into and out of its alignment mode, the poll for its finished status on
// the page's timers (driven by the test), the result page's no-movement warning, and the saved
// offset sent back on a confirmed cancel, a refused one being reported.
#include "rigvane/calibration/CalibrateMG2IMUAlignWizard.h"
#include "dovrel/kordel/KordelPackets.h"
#include "dovrel/tests/support/kordel/KordelRig.h"
#include "pemrin/BitmapButton.h"
#include "rigvane/calibration/BladeCalibrateIds.h"
#include "rigvane/tests/calibration/BladeCalibrationTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>

namespace bladecaltest::imualign {
namespace {

namespace ids = bladecal_ids;

constexpr DWORD kAlignMode = 0x4200000;
constexpr DWORD kNormalMode = 0x200000;

std::uint8_t WireId(int command)
{
  return kordel::CommandFor(command)->id;
}

double DoubleOf(const std::vector<std::uint8_t>& data)
{
  return kordel::F64(data.data());
}

class CalibrateMG2IMUAlignWizardTest : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    // The page's timers are driven by the test's own timer messages.
    CCalibrateMG2IMUAlignWizard::SetPollTiming(600000, 600000);
    // Each box is answered from the script, in order; an empty script answers Cancel.
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT type) {
      boxes.push_back(dialogtest::ShownBox{text ? text : L"", type});
      if (script.empty())
        return IDCANCEL;
      const int a = script.front();
      script.pop_front();
      return a;
    });
    ASSERT_TRUE(rig.Open());
    rig.box().ClearCommands();
  }
  void TearDown() override
  {
    run.reset();
    CCalibrateMG2IMUAlignWizard::SetPollTiming(200, 4000);
    DialogsFixture::TearDown();
  }
  void Build()
  {
    run = std::make_unique<SheetRun<CCalibrateMG2IMUAlignWizard>>(&rig.driver, &slope, &mainfall, &rotation);
    instructions = &run->Add<CCalibrateMG2IMUAlignInstructionsDlg>();
    measuring = &run->Add<CCalibrateMG2IMUAlignInstructions2Dlg>();
    result = &run->Add<CCalibrateMG2IMUAlignCompletedDlg>();
    run->Open();
  }
  // The box reports its IMU status word and angle offset; the driver has them when this returns.
  void Report(std::uint16_t status, double offset)
  {
    std::vector<std::uint8_t> d;
    kordel::PutU16(d, status);
    kordel::PutF64(d, 0.0);
    kordel::PutF64(d, 0.0);
    kordel::PutF64(d, 0.0);
    kordel::PutU16(d, 0);
    kordel::PutU16(d, 0);
    kordel::PutF64(d, offset);
    ASSERT_TRUE(rig.link->Push(kordel::Frame(kordel::PACKET_IMUData, d)));
    ASSERT_TRUE(kordeltest::Await([&] {
      kordel_SensorData s;
      rig.driver.GetSensorData(s);
      return s.imuStatus == status && s.imuValue4 == offset;
    }));
  }
  void Timer(UINT_PTR id)
  {
    ::SendMessageW(measuring->m_hWnd, WM_TIMER, id, 0);
    dlgtest::Pump();
  }
  // The valve control modes the box was sent, in order.
  std::vector<DWORD> Modes() const
  {
    std::vector<DWORD> modes;
    for (const kordeltest::Received& r : rig.link->Box().Commands())
      if (r.id == WireId(KORDEL_SetValveControlMode) && r.data.size() >= 4)
        modes.push_back(kordel::U32(r.data.data()));
    return modes;
  }
  std::vector<double> OffsetsSent() const
  {
    std::vector<double> offsets;
    for (const kordeltest::Received& r : rig.link->Box().Commands())
      if (r.id == WireId(KORDEL_SetIMUAlignmentOffset) && r.data.size() >= 8)
        offsets.push_back(DoubleOf(r.data));
    return offsets;
  }
  bool SheetOpen() const
  {
    return run->sheet->m_hWnd && ::SendMessageW(run->sheet->m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0) != 0;
  }
  // From the instructions through Next on the measuring page, the box having `saved` before.
  void Measure(double saved)
  {
    Report(0, saved);
    Build();
    run->Next();
    ASSERT_EQ(run->Active(), 1);
    run->Next();
    ASSERT_EQ(run->Active(), 1);
    ASSERT_TRUE(measuring->m_bMeasuring);
  }

  kordeltest::Rig rig;
  OffsetSlopeSensor slope{SLOPE_AXIS_CROSS, 0.02};
  OffsetSlopeSensor mainfall{SLOPE_AXIS_MAIN, -0.01};
  PushedRotationSensor rotation;
  std::deque<int> script;
  std::unique_ptr<SheetRun<CCalibrateMG2IMUAlignWizard>> run;
  CCalibrateMG2IMUAlignInstructionsDlg* instructions = nullptr;
  CCalibrateMG2IMUAlignInstructions2Dlg* measuring = nullptr;
  CCalibrateMG2IMUAlignCompletedDlg* result = nullptr;
};

TEST_F(CalibrateMG2IMUAlignWizardTest, InstructionsThenMeasuringPutTheBoxIntoAndOutOfItsAlignmentMode)
{
  Report(0, 0.0123);
  Build();
  EXPECT_EQ(run->Title(), L"Align IMU Sensor");
  EXPECT_EQ(TextOf(*instructions, ids::kAlignText), L"1. Move the blade to a position so it has the freedom "
                                                    L"to pitch\r\n2. Press Next to Start Calibrating");
  EXPECT_TRUE(Modes().empty());
  run->Next();
  ASSERT_EQ(run->Active(), 1);
  EXPECT_EQ(TextOf(*measuring, ids::kAlignMeasuringText),
            L"1. Pitch the blade fully forward\r\n2. Pitch the blade fully backward\r\n3. Press Next");
  EXPECT_EQ(Modes(), (std::vector<DWORD>{kAlignMode}));
  EXPECT_DOUBLE_EQ(run->sheet->m_savedAlignmentOffset, 0.0123);
  run->Next();
  EXPECT_EQ(run->Active(), 1);
  EXPECT_TRUE(measuring->m_bMeasuring);
  EXPECT_EQ(Modes(), (std::vector<DWORD>{kAlignMode, kNormalMode}));
  EXPECT_TRUE(OffsetsSent().empty());
}

// The builder's sheet button is enabled while the box is in its alignment mode, disabled while
// the page waits for the result, and enabled again when the wait times out.
TEST_F(CalibrateMG2IMUAlignWizardTest, SheetButtonFollowsTheMeasurement)
{
  Report(0, 0.0123);
  Build();
  CRect rect(0, 0, 40, 20);
  VU21BitmapButton button(run->sheet.get(), rect);
  button.EnableWindow(FALSE);
  run->sheet->m_pSheetButton = &button;
  run->Next();
  EXPECT_TRUE(::IsWindowEnabled(button.m_hWnd));
  run->Next();
  EXPECT_FALSE(::IsWindowEnabled(button.m_hWnd));
  Timer(ids::kAlignTimeoutTimer);
  EXPECT_TRUE(::IsWindowEnabled(button.m_hWnd));
  run->sheet->m_pSheetButton = nullptr;
}

// The poll finishes on a status word from 512 to 767 only; the time-out ends the wait.
struct StatusCase {
  std::uint16_t status;
  bool finishes;
};

class CalibrateMG2IMUAlignStatusTest : public CalibrateMG2IMUAlignWizardTest,
                                       public ::testing::WithParamInterface<StatusCase> {};

TEST_P(CalibrateMG2IMUAlignStatusTest, PollFinishesOnlyWithinTheFinishedRange)
{
  const StatusCase c = GetParam();
  Measure(0.0123);
  Report(c.status, 0.02);
  Timer(ids::kAlignPollTimer);
  if (c.finishes) {
    EXPECT_EQ(run->Active(), 2);
    EXPECT_FALSE(measuring->m_bMeasuring);
    EXPECT_EQ(run->Title(), L"Calibration Result");
    return;
  }
  EXPECT_EQ(run->Active(), 1);
  EXPECT_TRUE(measuring->m_bMeasuring);
  Timer(ids::kAlignPollTimer);
  EXPECT_EQ(run->Active(), 1);
  // The time-out stops the wait; Next starts it again.
  Timer(ids::kAlignTimeoutTimer);
  EXPECT_FALSE(measuring->m_bMeasuring);
  EXPECT_EQ(run->Active(), 1);
  run->Next();
  EXPECT_TRUE(measuring->m_bMeasuring);
  Report(600, 0.02);
  Timer(ids::kAlignPollTimer);
  EXPECT_EQ(run->Active(), 2);
}

INSTANTIATE_TEST_SUITE_P(Words, CalibrateMG2IMUAlignStatusTest,
                         ::testing::Values(StatusCase{0, false}, StatusCase{511, false},
                                           StatusCase{512, true}, StatusCase{767, true},
                                           StatusCase{768, false}));

TEST_F(CalibrateMG2IMUAlignWizardTest, ResultPageShowsTheReadingsAndTheNewOffsetReadOnly)
{
  rotation.NewRotation(0.1);
  Measure(0.0123);
  Report(512, 0.0345);
  Timer(ids::kAlignPollTimer);
  ASSERT_EQ(run->Active(), 2);
  EXPECT_TRUE(boxes.empty());
  EXPECT_DOUBLE_EQ(result->m_slope.m_value, 0.02);
  EXPECT_DOUBLE_EQ(result->m_mainfall.m_value, -0.01);
  EXPECT_DOUBLE_EQ(result->m_rotation.m_value, 0.1);
  EXPECT_DOUBLE_EQ(result->m_offset.m_value, 0.0345);
  EXPECT_EQ(TextOf(*result, ids::kAlignOffset), L"1.98\u00B0");
  for (UINT id : {ids::kBladeSlope, ids::kRotation, ids::kMainfall, ids::kAlignOffset})
    EXPECT_TRUE(ReadOnly(Item(*result, id))) << id;
  EXPECT_TRUE(run->Enabled(ID_WIZFINISH));

  // Finish keeps the box's offset.
  run->Finish();
  EXPECT_FALSE(SheetOpen());
  EXPECT_TRUE(OffsetsSent().empty());
}

// Next pressed again while the page waits for the box keeps the page waiting: the result page
// comes once, when the box reports, and shows the offset it computed rather than the old one.
TEST_F(CalibrateMG2IMUAlignWizardTest, NextAgainWhileWaitingKeepsWaitingForTheBox)
{
  Measure(0.0123);
  run->Next();
  EXPECT_EQ(run->Active(), 1);
  EXPECT_TRUE(measuring->m_bMeasuring);
  EXPECT_TRUE(boxes.empty());
  Report(512, 0.0345);
  Timer(ids::kAlignPollTimer);
  ASSERT_EQ(run->Active(), 2);
  EXPECT_FALSE(measuring->m_bMeasuring);
  EXPECT_DOUBLE_EQ(result->m_offset.m_value, 0.0345);
  EXPECT_TRUE(boxes.empty());
  // The box was taken out of its alignment mode once.
  EXPECT_EQ(Modes(), (std::vector<DWORD>{kAlignMode, kNormalMode}));
}

// An offset below 0.00001 in magnitude means the blade did not move.
struct MovementCase {
  double offset;
  bool warns;
};

class CalibrateMG2IMUAlignMovementTest : public CalibrateMG2IMUAlignWizardTest,
                                         public ::testing::WithParamInterface<MovementCase> {};

TEST_P(CalibrateMG2IMUAlignMovementTest, SmallOffsetWarnsAndRetryKeepsThePage)
{
  const MovementCase c = GetParam();
  Measure(0.0123);
  Report(512, c.offset);
  script = {IDRETRY};
  Timer(ids::kAlignPollTimer);
  ASSERT_EQ(run->Active(), 2);
  if (c.warns) {
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"No movement detected. Please press Cancel then re-start calibration");
    EXPECT_EQ(boxes[0].type & MB_TYPEMASK, static_cast<UINT>(MB_RETRYCANCEL));
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
  } else {
    EXPECT_TRUE(boxes.empty());
  }
  dlgtest::Pump();
  EXPECT_TRUE(SheetOpen());
  EXPECT_DOUBLE_EQ(result->m_offset.m_value, c.offset);
  EXPECT_TRUE(OffsetsSent().empty());
}

INSTANTIATE_TEST_SUITE_P(Offsets, CalibrateMG2IMUAlignMovementTest,
                         ::testing::Values(MovementCase{0.00001, false}, MovementCase{-0.00001, false},
                                           MovementCase{0.000009, true}, MovementCase{-0.000009, true},
                                           MovementCase{0.0, true}));

TEST_F(CalibrateMG2IMUAlignWizardTest, NoMovementCancelRestoresWithoutAskingAndEndsTheSheet)
{
  Measure(0.0123);
  Report(512, 0.0);
  script = {IDCANCEL};
  Timer(ids::kAlignPollTimer);
  dlgtest::Pump();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(OffsetsSent(), (std::vector<double>{0.0123}));
  EXPECT_EQ(Modes().back(), kNormalMode);
  EXPECT_FALSE(SheetOpen());
}

TEST_F(CalibrateMG2IMUAlignWizardTest, CancelOnTheInstructionsClosesWithoutTouchingTheBox)
{
  Build();
  run->Press(IDCANCEL);
  EXPECT_FALSE(SheetOpen());
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(rig.link->Box().Commands().empty());
}

// Cancel while measuring or on the result asks first; OK restores the saved offset and closes,
// Cancel leaves the box as it is and the sheet open.
struct CancelCase {
  bool onResult;
  int answer;
  bool restores;
};

class CalibrateMG2IMUAlignCancelTest : public CalibrateMG2IMUAlignWizardTest,
                                       public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CalibrateMG2IMUAlignCancelTest, CancelAsksBeforeRestoring)
{
  const CancelCase c = GetParam();
  Measure(0.0123);
  if (c.onResult) {
    Report(512, 0.03);
    Timer(ids::kAlignPollTimer);
    ASSERT_EQ(run->Active(), 2);
  }
  const std::size_t modesBefore = Modes().size();
  script = {c.answer};
  run->Press(IDCANCEL);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Confirm cancel of calibration and restore original values ?");
  EXPECT_EQ(boxes[0].type & MB_TYPEMASK, static_cast<UINT>(MB_OKCANCEL));
  EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
  if (c.restores) {
    EXPECT_EQ(OffsetsSent(), (std::vector<double>{0.0123}));
    EXPECT_EQ(Modes().size(), modesBefore + 1);
    EXPECT_EQ(Modes().back(), kNormalMode);
    EXPECT_FALSE(SheetOpen());
  } else {
    EXPECT_TRUE(OffsetsSent().empty());
    EXPECT_EQ(Modes().size(), modesBefore);
    EXPECT_TRUE(SheetOpen());
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, CalibrateMG2IMUAlignCancelTest,
                         ::testing::Values(CancelCase{false, IDOK, true}, CancelCase{false, IDCANCEL, false},
                                           CancelCase{true, IDOK, true}, CancelCase{true, IDCANCEL, false}));

// A box that refuses the saved offset: the user is told and may send it again; Cancel closes
// knowing it was not restored.
TEST_F(CalibrateMG2IMUAlignWizardTest, RefusedRestoreIsReportedAndCanBeRetried)
{
  Measure(0.0123);
  rig.box().Refuse(WireId(KORDEL_SetIMUAlignmentOffset));
  script = {IDOK, IDRETRY, IDCANCEL};
  run->Press(IDCANCEL);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_NE(boxes[1].text.find(L"did not accept the original IMU angle offset"), std::wstring::npos);
  EXPECT_EQ(boxes[1].type & MB_TYPEMASK, static_cast<UINT>(MB_RETRYCANCEL));
  EXPECT_EQ(boxes[2].text, boxes[1].text);
  EXPECT_FALSE(SheetOpen());
  // Sent twice, each time with the driver's own tries: as many as two refused sends make.
  const std::vector<double> sent = OffsetsSent();
  rig.box().ClearCommands();
  EXPECT_FALSE(rig.driver.SetIMUAlignmentOffset(0.0123));
  ASSERT_FALSE(OffsetsSent().empty());
  EXPECT_EQ(sent, std::vector<double>(2 * OffsetsSent().size(), 0.0123));
}

TEST_F(CalibrateMG2IMUAlignWizardTest, AcceptedRestoreShowsNoReport)
{
  Measure(0.0123);
  script = {IDOK};
  run->Press(IDCANCEL);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(SheetOpen());
}

} // namespace
} // namespace bladecaltest::imualign
