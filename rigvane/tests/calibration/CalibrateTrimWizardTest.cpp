// The blade trim sheet on the headless display over an implement that sends to a recording
// controller: the first pass taking its target from the implement, the control tick holding the
// blade at the target (converted when all three sensors are valid), the knobs trimming it by
// their step and within a quarter turn, the matching pass mirroring it, the result page's offset
// applied only on Finish, and the worker that wakes the page on new sensor data or its time-out
// and is stopped and joined when the page is left.
#include "rigvane/calibration/CalibrateTrimWizard.h"
#include "dovrel/implement/KnobEmuButtonDlg.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "dovrel/tests/support/implement/RecordingController.h"
#include "rigvane/calibration/BladeCalibrateIds.h"
#include "rigvane/tests/calibration/BladeCalibrationTestSupport.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>

namespace bladecaltest::trim {
namespace {

namespace ids = bladecal_ids;

constexpr double kTol = 1e-12;
constexpr double kTrimUnset = 2e-308;
constexpr double kQuarterTurn = 0.7853981633974483;

// The base implement whose own rotation and perpendicular slope the test sets.
class TrimImplement : public implementtest::PlainImplement {
public:
  using PlainImplement::PlainImplement;
  bool GetRotation(double& value) override
  {
    value = rotation;
    return rotationValid;
  }
  bool GetPerpSlope(double& slope) override
  {
    if (!perp)
      return false;
    slope = *perp;
    return true;
  }
  double rotation = 0.0;
  bool rotationValid = true;
  std::optional<double> perp;
};

class CalibrateTrimWizardTest : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    // Ticks come from the test unless a test shortens the worker's wait.
    CCalibrateTrimWizard::SetTickTimeout(600000);
    CQuantityUnits::Instance()->SetGrade(grade_Percent);
    implement.SetControlInterface(&controller);
    implement.SetCrossSlopeSensor(&cross);
  }
  void TearDown() override
  {
    run.reset();
    implement.SetCrossSlopeSensor(nullptr);
    implement.SetControlInterface(nullptr);
    CCalibrateTrimWizard::SetTickTimeout(500);
    DialogsFixture::TearDown();
  }
  void Build()
  {
    run = std::make_unique<SheetRun<CCalibrateTrimWizard>>(&implement, &mainfall);
    first = &run->Add<CCalibrateTrimForwardDlg>();
    matching = &run->Add<CCalibrateTrimReverseDlg>();
    result = &run->Add<CCalibrateTrimCompletedDlg>();
    run->Open();
  }
  static void Tick(CWnd& page) { ::SendMessageW(page.m_hWnd, ids::kTrimTickMessage, 0, 0); }
  static void Knob(CWnd& page, int knob, int count)
  {
    ::SendMessageW(page.m_hWnd, knob == 0 ? ids::kKnob0Message : ids::kKnob1Message,
                   reinterpret_cast<WPARAM>(&count), 0);
  }
  std::vector<double> CrossSends() const
  {
    std::vector<double> values;
    for (const implementtest::Send& s : controller.Sends(implementtest::Send::CrossSlope))
      values.push_back(s.value);
    return values;
  }
  // Through the first pass with its target at `target`.
  void ToMatchingPass(double target)
  {
    implement.perp = target;
    Tick(*first);
    run->Next();
    ASSERT_EQ(run->Active(), 1);
  }

  std::unique_ptr<CXMLMachineFile> file = implementtest::EmptyMachineFile();
  TrimImplement implement{L"Blade", *file};
  implementtest::RecordingController controller;
  OffsetSlopeSensor cross{SLOPE_AXIS_CROSS};
  OffsetSlopeSensor mainfall{SLOPE_AXIS_MAIN};
  std::unique_ptr<SheetRun<CCalibrateTrimWizard>> run;
  CCalibrateTrimForwardDlg* first = nullptr;
  CCalibrateTrimReverseDlg* matching = nullptr;
  CCalibrateTrimCompletedDlg* result = nullptr;
};

TEST_F(CalibrateTrimWizardTest, FirstPassStartsWithoutATargetAndTakesTheImplementsOnTheFirstTick)
{
  Build();
  EXPECT_EQ(run->Title(), L"Blade trim first pass");
  EXPECT_EQ(TextOf(*first, ids::kInstruction), L"Adjust slope and make a smooth finish pass in automatic...");
  EXPECT_EQ(run->sheet->m_forwardTarget, kTrimUnset);
  EXPECT_TRUE(run->Enabled(ID_WIZNEXT));
  EXPECT_FALSE(run->Enabled(ID_WIZBACK));
  EXPECT_TRUE(first->WorkerRunning());
  ASSERT_NE(first->Knob(0), nullptr);
  ASSERT_NE(first->Knob(1), nullptr);

  // Knob messages are ignored while there is no target.
  Knob(*first, 0, 3);
  Knob(*first, 0, 9);
  EXPECT_EQ(run->sheet->m_forwardTarget, kTrimUnset);

  implement.perp = 0.02;
  Tick(*first);
  EXPECT_DOUBLE_EQ(run->sheet->m_forwardTarget, 0.02);
  EXPECT_EQ(TextOf(*first, ids::kTrimTarget), L"2.0%");
  // Later ticks hold the target: the implement is no longer asked.
  implement.perp = 0.05;
  Tick(*first);
  EXPECT_DOUBLE_EQ(run->sheet->m_forwardTarget, 0.02);
}

TEST_F(CalibrateTrimWizardTest, WithoutThePerpendicularSlopeTheTargetComesFromTheSensorsWhenAllAreValid)
{
  cross.Read(0.03);
  mainfall.Read(0.01);
  implement.rotation = 0.2;
  Build();
  Tick(*first);
  EXPECT_NEAR(run->sheet->m_forwardTarget, CImplement::True2PerpSlope(0.03, 0.01, 0.2), kTol);
}

TEST_F(CalibrateTrimWizardTest, WithAnInvalidSensorAndNoPerpendicularSlopeThereIsNoTargetAndNothingIsSent)
{
  cross.Read(0.03);
  mainfall.Read(0.01, false);
  Build();
  Tick(*first);
  EXPECT_EQ(run->sheet->m_forwardTarget, kTrimUnset);
  EXPECT_TRUE(CrossSends().empty());
}

// The tick's command: the target converted to the true slope when all three sensors are valid,
// the target itself otherwise; the elevation error always 0.
struct TickCase {
  bool crossValid, mainValid, rotationValid;
  bool converted;
};

class CalibrateTrimTickTest : public CalibrateTrimWizardTest,
                              public ::testing::WithParamInterface<TickCase> {};

TEST_P(CalibrateTrimTickTest, TickHoldsTheBladeAtTheTarget)
{
  const TickCase c = GetParam();
  cross.Read(0.015, c.crossValid);
  mainfall.Read(0.04, c.mainValid);
  implement.rotation = 0.3;
  implement.rotationValid = c.rotationValid;
  implement.perp = 0.02;
  Build();
  Tick(*first);
  Tick(*first);
  const std::vector<double> sends = CrossSends();
  ASSERT_FALSE(sends.empty());
  const double expected = c.converted ? CImplement::Perp2TrueSlope(0.02, 0.04, 0.3) : 0.02;
  for (double sent : sends)
    EXPECT_NEAR(sent, expected, 1e-9);
  const auto elevations = controller.Sends(implementtest::Send::Elevation);
  ASSERT_FALSE(elevations.empty());
  EXPECT_DOUBLE_EQ(elevations.back().value, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Validity, CalibrateTrimTickTest,
                         ::testing::Values(TickCase{true, true, true, true},
                                           TickCase{false, true, true, false},
                                           TickCase{true, false, true, false},
                                           TickCase{true, true, false, false}));

// A knob turn from one count to the next moves the target by the pass's step, down for knob 0,
// up for knob 1, within a quarter turn either way.
struct KnobCase {
  const char* name;
  bool matchingPass;
  double start;
  int knob, from, to;
  double expected;
};

class CalibrateTrimKnobTest : public CalibrateTrimWizardTest,
                              public ::testing::WithParamInterface<KnobCase> {};

TEST_P(CalibrateTrimKnobTest, KnobMovesTheTarget)
{
  const KnobCase c = GetParam();
  Build();
  CWnd* page = first;
  double* target = &run->sheet->m_forwardTarget;
  if (c.matchingPass) {
    ToMatchingPass(-c.start);
    page = matching;
    target = &run->sheet->m_reverseTarget;
  } else {
    implement.perp = c.start;
    Tick(*first);
  }
  ASSERT_NEAR(*target, c.start, kTol);
  // The first message after activation only records the count.
  Knob(*page, c.knob, c.from);
  EXPECT_NEAR(*target, c.start, kTol);
  Knob(*page, c.knob, c.to);
  EXPECT_NEAR(*target, c.expected, kTol);
  // The same count again changes nothing.
  Knob(*page, c.knob, c.to);
  EXPECT_NEAR(*target, c.expected, kTol);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, CalibrateTrimKnobTest,
    ::testing::Values(KnobCase{"FirstKnob0Lowers", false, 0.02, 0, 5, 7, 0.02 - std::atan(0.002)},
                      KnobCase{"FirstKnob1Raises", false, 0.02, 1, 5, 7, 0.02 + std::atan(0.002)},
                      KnobCase{"FirstKnob0DownRaises", false, 0.02, 0, 7, 5, 0.02 + std::atan(0.002)},
                      KnobCase{"MatchingKnob0Lowers", true, -0.02, 0, 5, 7, -0.02 - std::atan(0.0005)},
                      KnobCase{"MatchingKnob1Raises", true, -0.02, 1, 5, 7, -0.02 + std::atan(0.0005)},
                      KnobCase{"RaisedPastAQuarterTurn", false, 0.78, 1, 0, 10, kQuarterTurn},
                      KnobCase{"LoweredPastAQuarterTurn", false, -0.78, 0, 0, 10, -kQuarterTurn}),
    [](const ::testing::TestParamInfo<KnobCase>& info) { return std::string(info.param.name); });

TEST_F(CalibrateTrimWizardTest, FirstPassEditShowsTheTrimmedTarget)
{
  Build();
  implement.perp = 0.02;
  Tick(*first);
  Knob(*first, 1, 0);
  Knob(*first, 1, 5);
  EXPECT_DOUBLE_EQ(first->m_target.m_value, run->sheet->m_forwardTarget);
  EXPECT_EQ(TextOf(*first, ids::kTrimTarget), L"2.5%");
}

TEST_F(CalibrateTrimWizardTest, TypedTargetBecomesTheTarget)
{
  Build();
  implement.perp = 0.02;
  Tick(*first);
  HWND edit = ::GetDlgItem(first->m_hWnd, static_cast<int>(ids::kTrimTarget));
  ::SetFocus(edit);
  dlgtest::Pump();
  ::SetWindowTextW(edit, L"3.5");
  dlgtest::Pump();
  // The edit holds slope angles: 3.5 % is the angle whose tangent is 0.035.
  EXPECT_NEAR(run->sheet->m_forwardTarget, std::atan(0.035), 1e-9);
  // Next keeps what was typed.
  run->Next();
  EXPECT_NEAR(run->sheet->m_forwardTarget, std::atan(0.035), 1e-9);
  EXPECT_NEAR(run->sheet->m_reverseTarget, -std::atan(0.035), 1e-9);
}

TEST_F(CalibrateTrimWizardTest, NextWithoutSlopeSensorOrTargetShowsTheMessageAndStays)
{
  cross.Read(0.0, false);
  Build();
  run->Next();
  EXPECT_EQ(run->Active(), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"No slope sensor connected !");
  EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));

  // A valid sensor alone lets the page go on.
  cross.Read(0.0, true);
  run->Next();
  EXPECT_EQ(run->Active(), 1);
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(CalibrateTrimWizardTest, LeavingAPassPageStopsItsWorkerAndRemovesItsKnobs)
{
  Build();
  implement.perp = 0.02;
  Tick(*first);
  run->Next();
  ASSERT_EQ(run->Active(), 1);
  EXPECT_FALSE(first->WorkerRunning());
  EXPECT_EQ(first->Knob(0), nullptr);
  EXPECT_EQ(first->Knob(1), nullptr);
  EXPECT_TRUE(matching->WorkerRunning());
  EXPECT_EQ(run->Title(), L"Blade trim matching pass");
  EXPECT_TRUE(run->Enabled(ID_WIZBACK));
  run->Back();
  EXPECT_EQ(run->Active(), 0);
  EXPECT_FALSE(matching->WorkerRunning());
  EXPECT_TRUE(first->WorkerRunning());
}

TEST_F(CalibrateTrimWizardTest, MatchingPassMirrorsTheFirstTargetAndNeverTakesOneFromTheImplement)
{
  Build();
  ToMatchingPass(0.02);
  EXPECT_DOUBLE_EQ(run->sheet->m_reverseTarget, -0.02);
  EXPECT_EQ(TextOf(*matching, ids::kTrimTargetText), L"-2.0%");
  controller.Clear();
  implement.perp = 0.07;
  Tick(*matching);
  EXPECT_DOUBLE_EQ(run->sheet->m_reverseTarget, -0.02);
  const std::vector<double> sends = CrossSends();
  ASSERT_FALSE(sends.empty());
  for (double sent : sends)
    EXPECT_NEAR(sent, -0.02, 1e-9);
}

// The matching pass trimmed with the knobs keeps its target when the user looks at the result
// and comes Back, or goes Back to the first pass and returns without changing it; a first pass
// target changed meanwhile is mirrored anew.
TEST_F(CalibrateTrimWizardTest, MatchingPassKeepsItsTrimOverBackAndNextUntilTheFirstTargetChanges)
{
  Build();
  ToMatchingPass(0.02);
  Knob(*matching, 1, 5);
  Knob(*matching, 1, 13); // raised by atan(8 / 4000)
  const double trimmed = -0.02 + std::atan(0.002);
  ASSERT_NEAR(run->sheet->m_reverseTarget, trimmed, kTol);

  run->Next();
  ASSERT_EQ(run->Active(), 2);
  const double offset = result->m_newOffset;
  EXPECT_NEAR(offset, -0.5 * (trimmed + 0.02), kTol);
  run->Back();
  ASSERT_EQ(run->Active(), 1);
  EXPECT_NEAR(run->sheet->m_reverseTarget, trimmed, kTol) << "back from the result";
  run->Back();
  ASSERT_EQ(run->Active(), 0);
  run->Next();
  ASSERT_EQ(run->Active(), 1);
  EXPECT_NEAR(run->sheet->m_reverseTarget, trimmed, kTol) << "the first pass left as it was";
  run->Next();
  ASSERT_EQ(run->Active(), 2);
  EXPECT_NEAR(result->m_newOffset, offset, kTol);
  run->Finish();
  ASSERT_EQ(cross.offsets.size(), 1u);
  EXPECT_NEAR(cross.offsets[0], offset, kTol);

  // A first pass trimmed after Back starts the matching pass from its mirror again.
  Build();
  ToMatchingPass(0.02);
  Knob(*matching, 1, 5);
  Knob(*matching, 1, 13);
  run->Back();
  ASSERT_EQ(run->Active(), 0);
  Knob(*first, 1, 5);
  Knob(*first, 1, 7); // raised by atan(2 / 1000)
  const double forward = 0.02 + std::atan(0.002);
  ASSERT_NEAR(run->sheet->m_forwardTarget, forward, kTol);
  run->Next();
  ASSERT_EQ(run->Active(), 1);
  EXPECT_NEAR(run->sheet->m_reverseTarget, -forward, kTol);
}

TEST_F(CalibrateTrimWizardTest, ResultPageGivesTheOffsetFromBothTargetsOnlyOnFinish)
{
  Build();
  ToMatchingPass(0.02);
  run->sheet->m_reverseTarget = -0.016;
  run->Next();
  ASSERT_EQ(run->Active(), 2);
  EXPECT_EQ(run->Title(), L"Blade trim complete !");
  EXPECT_TRUE(run->Enabled(ID_WIZFINISH));
  EXPECT_NEAR(result->m_newOffset, -0.002, kTol);
  EXPECT_NEAR(result->m_adjustment.m_value, -0.002, kTol);
  EXPECT_TRUE(cross.offsets.empty());
  EXPECT_FALSE(matching->WorkerRunning());
  run->Finish();
  ASSERT_EQ(cross.offsets.size(), 1u);
  EXPECT_NEAR(cross.offsets[0], -0.002, kTol);
}

TEST_F(CalibrateTrimWizardTest, ResultPageWithAMissingTargetKeepsTheOffset)
{
  cross.offset = 0.004;
  cross.Read(0.0, true);
  Build();
  run->Next(); // no target: the first pass goes on because the sensor is valid
  run->Next();
  ASSERT_EQ(run->Active(), 2);
  EXPECT_DOUBLE_EQ(result->m_newOffset, 0.004);
  EXPECT_DOUBLE_EQ(result->m_adjustment.m_value, 0.0);
  run->Finish();
  ASSERT_EQ(cross.offsets.size(), 1u);
  EXPECT_DOUBLE_EQ(cross.offsets[0], 0.004);
}

TEST_F(CalibrateTrimWizardTest, CancelLeavesTheOffset)
{
  Build();
  ToMatchingPass(0.02);
  run->Next();
  run->Press(IDCANCEL);
  EXPECT_TRUE(cross.offsets.empty());
}

// ---- The worker ----

// The worker wakes the page when the implement has new sensor data.
TEST_F(CalibrateTrimWizardTest, NewSensorDataWakesThePage)
{
  Build();
  implement.perp = 0.02;
  ::SetEvent(implement.ChangeEvent());
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        dlgtest::Pump();
        return !CrossSends().empty();
      },
      std::chrono::seconds(20)));
  EXPECT_DOUBLE_EQ(run->sheet->m_forwardTarget, 0.02);
}

// Without data the page is woken on the worker's time-out, and no more once it is left.
TEST_F(CalibrateTrimWizardTest, TimeOutWakesThePageUntilItIsLeft)
{
  CCalibrateTrimWizard::SetTickTimeout(1);
  Build();
  implement.perp = 0.02;
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        dlgtest::Pump();
        return CrossSends().size() >= 3;
      },
      std::chrono::seconds(20)));
  run->Next();
  run->Next();
  ASSERT_EQ(run->Active(), 2);
  EXPECT_FALSE(first->WorkerRunning());
  EXPECT_FALSE(matching->WorkerRunning());
  dlgtest::Pump();
  controller.Clear();
  dlgtest::Pump();
  EXPECT_TRUE(CrossSends().empty());
}

// Destroying the sheet while a pass page is active stops and joins its worker.
TEST_F(CalibrateTrimWizardTest, ClosingTheSheetStopsTheWorker)
{
  CCalibrateTrimWizard::SetTickTimeout(1);
  Build();
  ASSERT_TRUE(first->WorkerRunning());
  run->Close();
  EXPECT_FALSE(first->WorkerRunning());
  EXPECT_EQ(first->Knob(0), nullptr);
}

} // namespace
} // namespace bladecaltest::trim
