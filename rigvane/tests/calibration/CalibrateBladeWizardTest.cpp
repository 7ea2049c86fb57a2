// The blade slope, mainfall and rotation sheet on the headless display, driven through its own
// buttons: the readings each position takes, the offsets the completed page works out, shows and
// applies only on Finish or Next, the rows of missing sensors, the rotation zero, and the grader
// pages' live display and Zero.
#include "rigvane/calibration/CalibrateBladeWizard.h"
#include "rigvane/calibration/BladeCalibrateIds.h"
#include "rigvane/tests/calibration/BladeCalibrationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bladecaltest::blade {
namespace {

namespace ids = bladecal_ids;

// Room for the rounding of worked-out offsets such as 0.002 - (0.03 - 0.01) / 2. Readings that the
// sheet merely stores are compared with EXPECT_DOUBLE_EQ instead.
constexpr double kTol = 1e-12;
// What a live slope field holds when there is nothing to show: the grader test finds it together
// with an empty text. Compare it exactly, since a check within kTol would accept 0 as well.
constexpr double kBladeUnset = 2e-308;

class CalibrateBladeWizardTest : public dialogtest::DialogsFixture {
protected:
  // The order matters: the sheet goes first, while the fixture's sensors it was given still exist
  // and before the base fixture takes down the display. The live period is a static setting, so
  // the long one set by BuildGrader would otherwise carry over into later tests.
  void TearDown() override
  {
    run.reset();
    CCalibrateBladeWizard::SetLivePeriod(100);
    DialogsFixture::TearDown();
  }
  // Forward, reverse, rotation and completed pages over the sensors given.
  void Build(CSlopeSensor* blade, CSlopeSensor* mainfall, CRotationSensor* rotationSensor,
             bool completedLast = true)
  {
    // The parameters hide the fixture's sensors of the same names here, so the sheet gets exactly
    // what the caller passed, and a nullptr stands for a sensor the machine lacks.
    run = std::make_unique<SheetRun<CCalibrateBladeWizard>>(blade, mainfall, rotationSensor);
    forward = &run->Add<CCalibrateBladeForwardDlg>(0u, 0);
    reverse = &run->Add<CCalibrateBladeReverseDlg>(0u, 1);
    rotation = &run->Add<CCalibrateRotationDlg>(0u, 2);
    completed = &run->Add<CCalibrateBladeCompletedDlg>(0u, 3);
    // A further page behind the completed one makes it offer Next instead of Finish.
    if (!completedLast)
      after = &run->Add<CCalibrateBladeForwardDlg>(0u, 4);
    run->Open();
  }
  // Both positions read through Next.
  void ReadPositions(double bladeForward, double bladeReverse, double mainForward = 0.0,
                     double mainReverse = 0.0)
  {
    // Readings go to the fixture's own sensors, so a test that builds the sheet over other sensors
    // has to feed them itself. Each reading must be set before its Next, because leaving the page
    // is what stores it. The helper ends on the rotation page, and one more Next reaches the
    // completed page.
    blade.Read(bladeForward);
    mainfall.Read(mainForward);
    run->Next();
    blade.Read(bladeReverse);
    mainfall.Read(mainReverse);
    run->Next();
  }

  OffsetSlopeSensor blade{SLOPE_AXIS_CROSS};
  OffsetSlopeSensor mainfall{SLOPE_AXIS_MAIN};
  PushedRotationSensor rotationSensor;
  // Declared after the sensors, whose addresses the sheet is given.
  std::unique_ptr<SheetRun<CCalibrateBladeWizard>> run;
  // These pages belong to the run and stay null until Build adds them; they must not be used once
  // run is reset. The last one, after, is set only when Build is told that the completed page is
  // not the last.
  CCalibrateBladeForwardDlg* forward = nullptr;
  CCalibrateBladeReverseDlg* reverse = nullptr;
  CCalibrateRotationDlg* rotation = nullptr;
  CCalibrateBladeCompletedDlg* completed = nullptr;
  CCalibrateBladeForwardDlg* after = nullptr;
};

// Steps forward, back and forward again to show that a reading is stored by Next alone, and that
// repeating a position replaces its earlier reading.
TEST_F(CalibrateBladeWizardTest, PositionPagesShowTheirTextsAndButtonsAndReadOnlyOnNext)
{
  Build(&blade, &mainfall, &rotationSensor);
  EXPECT_EQ(run->Title(), L"First blade position");
  EXPECT_EQ(TextOf(*forward, ids::kInstruction),
            L"Rest blade on flat surface and mark ground position at each edge. Press 'Next' to continue...");
  EXPECT_TRUE(run->Enabled(ID_WIZNEXT));
  EXPECT_FALSE(run->Enabled(ID_WIZBACK));

  blade.Read(0.03);
  mainfall.Read(0.004);
  run->Next();
  ASSERT_EQ(run->Active(), 1);
  EXPECT_EQ(run->Title(), L"Second blade position");
  EXPECT_EQ(TextOf(*reverse, ids::kInstruction),
            L"Move machine around 180\u00B0 so that blade is repositioned on "
            L"same ground marks then press 'Next' to continue...");
  EXPECT_TRUE(run->Enabled(ID_WIZBACK));
  // Only the forward pair is filled at this point; the reverse slope still holds its initial 0,
  // although the sensor already reads 0.03.
  EXPECT_DOUBLE_EQ(run->sheet->m_forwardSlope, 0.03);
  EXPECT_DOUBLE_EQ(run->sheet->m_forwardMainfall, 0.004);
  EXPECT_DOUBLE_EQ(run->sheet->m_reverseSlope, 0.0);

  // Back reads nothing; the forward page read again on its next Next.
  blade.Read(0.05);
  // The blade now reads 0.05, so a Back that took a reading would leave 0.05 in the reverse slope
  // checked below.
  run->Back();
  EXPECT_EQ(run->Active(), 0);
  EXPECT_DOUBLE_EQ(run->sheet->m_reverseSlope, 0.0);
  run->Next();
  // The second pass overwrites the 0.03 of the first one.
  EXPECT_DOUBLE_EQ(run->sheet->m_forwardSlope, 0.05);

  blade.Read(-0.01);
  mainfall.Read(-0.002);
  run->Next();
  ASSERT_EQ(run->Active(), 2);
  EXPECT_EQ(run->Title(), L"Blade Rotation");
  EXPECT_DOUBLE_EQ(run->sheet->m_reverseSlope, -0.01);
  EXPECT_DOUBLE_EQ(run->sheet->m_reverseMainfall, -0.002);
  // Nothing has reached a sensor.
  EXPECT_TRUE(blade.offsets.empty());
  // Readings are gathered in the sheet alone, so up to the completed page the user can still leave
  // with the sensors untouched.
  EXPECT_TRUE(mainfall.offsets.empty());
  EXPECT_TRUE(rotationSensor.offsets.empty());
}

// Back depends on where the page stands in the sheet, not on its type: here the same forward page
// comes second, behind a rotation page.
TEST_F(CalibrateBladeWizardTest, ForwardPageAfterTheFirstOffersBack)
{
  // With no rotation sensor the rotation page still opens and lets Next through.
  run = std::make_unique<SheetRun<CCalibrateBladeWizard>>(&blade, nullptr, nullptr);
  run->Add<CCalibrateRotationDlg>(0u, 0);
  run->Add<CCalibrateBladeForwardDlg>(0u, 1);
  run->Open();
  EXPECT_FALSE(run->Enabled(ID_WIZBACK));
  run->Next();
  ASSERT_EQ(run->Active(), 1);
  EXPECT_TRUE(run->Enabled(ID_WIZBACK));
  run->Back();
  EXPECT_EQ(run->Active(), 0);
}

// The two readings and the current offset give the new offset and the adjustment shown; Finish
// applies it.
struct TwoWayCase {
  // With equal offsets on both sensors, newOffset = offset - (forward + reverse) / 2, and
  // adjustment = newOffset - offset. Turning the machine round flips the sign of the true ground
  // slope, so the mean of the two readings is the sensor's own error.
  double forward, reverse, offset;
  double newOffset, adjustment;
};

class CalibrateBladeTwoWayTest : public CalibrateBladeWizardTest,
                                 public ::testing::WithParamInterface<TwoWayCase> {};

// Runs both slope sensors through the same case at once, and checks the values on the page before
// Finish as well as those written by it.
TEST_P(CalibrateBladeTwoWayTest, CompletedPageShowsAndFinishAppliesTheOffset)
{
  const TwoWayCase c = GetParam();
  // Assigned straight to the field, so the offsets list, which records what the sheet writes,
  // stays empty.
  blade.offset = c.offset;
  mainfall.offset = c.offset;
  Build(&blade, &mainfall, &rotationSensor);
  // The mainfall sensor gets the two readings in swapped order. Their mean is the same, so both
  // sensors must arrive at the same offset.
  ReadPositions(c.forward, c.reverse, c.reverse, c.forward);
  run->Next();
  ASSERT_EQ(run->Active(), 3);
  EXPECT_EQ(run->Title(), L"Blade calibration complete");
  EXPECT_NEAR(completed->m_newSlopeOffset, c.newOffset, kTol);
  EXPECT_NEAR(completed->m_slopeAdjustment.m_value, c.adjustment, kTol);
  EXPECT_NEAR(completed->m_newMainfallOffset, c.newOffset, kTol);
  EXPECT_NEAR(completed->m_mainfallAdjustment.m_value, c.adjustment, kTol);
  // Showing the result must not write it yet.
  EXPECT_TRUE(blade.offsets.empty());

  run->Finish();
  // Exactly one write is expected, also in the cases where the adjustment is 0.
  ASSERT_EQ(blade.offsets.size(), 1u);
  EXPECT_NEAR(blade.offsets[0], c.newOffset, kTol);
  ASSERT_EQ(mainfall.offsets.size(), 1u);
  EXPECT_NEAR(mainfall.offsets[0], c.newOffset, kTol);
}

// First case: the mean of 0.030 and -0.010 is 0.010, so the offset goes from 0.002 to -0.008 and
// the adjustment is -0.010. In the second the readings cancel out, a real slope with no sensor
// error, and in the third both are 0, so the present offset of 0.004 is kept.
INSTANTIATE_TEST_SUITE_P(Readings, CalibrateBladeTwoWayTest,
                         ::testing::Values(TwoWayCase{0.030, -0.010, 0.002, -0.008, -0.010},
                                           TwoWayCase{0.015, -0.015, 0.0, 0.0, 0.0},
                                           TwoWayCase{0.0, 0.0, 0.004, 0.004, 0.0}));

// Cancels from the completed page, the last moment at which nothing has been written although new
// offsets are already worked out.
TEST_F(CalibrateBladeWizardTest, CancelLeavesEveryOffsetAsItWas)
{
  Build(&blade, &mainfall, &rotationSensor);
  ReadPositions(0.03, -0.01);
  run->Next();
  ASSERT_EQ(run->Active(), 3);
  run->Press(IDCANCEL);
  EXPECT_TRUE(blade.offsets.empty());
  EXPECT_TRUE(mainfall.offsets.empty());
  EXPECT_TRUE(rotationSensor.offsets.empty());
}

TEST_F(CalibrateBladeWizardTest, TypedAdjustmentsAreNotApplied)
{
  blade.offset = 0.002;
  Build(&blade, nullptr, nullptr);
  ReadPositions(0.03, -0.01);
  run->Next();
  ASSERT_EQ(run->Active(), 3);
  ::SetWindowTextW(::GetDlgItem(completed->m_hWnd, static_cast<int>(ids::kBladeSlope)), L"5.0");
  run->Finish();
  ASSERT_EQ(blade.offsets.size(), 1u);
  EXPECT_NEAR(blade.offsets[0], -0.008, kTol);
}

// Which rows the completed page shows follows the sensors the sheet has; a missing sensor is
// skipped by the apply.
struct RowsCase {
  // True where the sheet is given that sensor, false where it gets a nullptr.
  bool blade, mainfall, rotation;
};

class CalibrateBladeRowsTest : public CalibrateBladeWizardTest,
                               public ::testing::WithParamInterface<RowsCase> {};

TEST_P(CalibrateBladeRowsTest, MissingSensorsHideTheirRows)
{
  const RowsCase c = GetParam();
  Build(c.blade ? &blade : nullptr, c.mainfall ? &mainfall : nullptr, c.rotation ? &rotationSensor : nullptr);
  // Both sensors have a mean of 0.005, so those present have a real change to apply.
  ReadPositions(0.02, -0.01, 0.01, 0.0);
  run->Next();
  ASSERT_EQ(run->Active(), 3);
  EXPECT_EQ(Shown(*completed, ids::kBladeSlopeLabel), c.blade);
  EXPECT_EQ(Shown(*completed, ids::kBladeSlope), c.blade);
  EXPECT_EQ(Shown(*completed, ids::kMainfallLabel), c.mainfall);
  EXPECT_EQ(Shown(*completed, ids::kMainfall), c.mainfall);
  EXPECT_EQ(Shown(*completed, ids::kRotationLabel), c.rotation);
  EXPECT_EQ(Shown(*completed, ids::kRotation), c.rotation);
  run->Finish();
  // The fixture's sensors exist in every case, so a count of 0 shows that one the sheet was not
  // given is left alone.
  EXPECT_EQ(blade.offsets.size(), c.blade ? 1u : 0u);
  EXPECT_EQ(mainfall.offsets.size(), c.mainfall ? 1u : 0u);
  EXPECT_EQ(rotationSensor.offsets.size(), c.rotation ? 1u : 0u);
}

// Each sensor is missing at least once. The last case has none at all, and the sheet must still
// run through to Finish.
INSTANTIATE_TEST_SUITE_P(Sensors, CalibrateBladeRowsTest,
                         ::testing::Values(RowsCase{true, false, true}, RowsCase{true, true, false},
                                           RowsCase{false, true, true}, RowsCase{false, false, false}));

TEST_F(CalibrateBladeWizardTest, RotationPageTakesTheCurrentOffsetLessTheReadingAndFinishAppliesIt)
{
  rotationSensor.SetRotationSensorOffset(0.01);
  // Setting the starting offset was recorded too; dropping it leaves only what the sheet writes.
  rotationSensor.offsets.clear();
  rotationSensor.NewRotation(0.05); // reads 0.04 with the offset
  Build(&blade, &mainfall, &rotationSensor);
  ReadPositions(0.0, 0.0);
  EXPECT_TRUE(run->Enabled(ID_WIZNEXT));
  run->Next();
  ASSERT_EQ(run->Active(), 3);
  EXPECT_NEAR(run->sheet->m_rotationOffset, 0.01 - 0.04, kTol);
  EXPECT_NEAR(completed->m_rotationAdjustment.m_value, -0.04, kTol);
  run->Finish();
  ASSERT_EQ(rotationSensor.offsets.size(), 1u);
  EXPECT_NEAR(rotationSensor.offsets[0], -0.03, kTol);
}

// Stops at the completed page with a sensor whose offset was never set; the test below covers
// Finish and an existing offset.
TEST_F(CalibrateBladeWizardTest, InvalidRotationKeepsTheOffsetUnreadAndShowsNoAdjustment)
{
  rotationSensor.SetRotationValid(false);
  rotationSensor.NewRotation(0.05);
  Build(&blade, &mainfall, &rotationSensor);
  ReadPositions(0.0, 0.0);
  run->Next();
  EXPECT_DOUBLE_EQ(run->sheet->m_rotationOffset, 0.0);
  EXPECT_DOUBLE_EQ(completed->m_rotationAdjustment.m_value, 0.0);
}

// A rotation the page could not read (not valid, or the sensor's control box not connected)
// takes no new offset: the completed page shows no adjustment and Finish leaves the sensor's
// offset as it was, rather than writing the sheet's empty 0 over it.
struct UnreadRotationCase {
  // Either flag being false is enough to make the rotation unreadable.
  bool valid;
  bool connected;
};

class CalibrateBladeUnreadRotationTest : public CalibrateBladeWizardTest,
                                         public ::testing::WithParamInterface<UnreadRotationCase> {};

// Starts from an offset of 0.01 so that a stray write shows: taking the sheet's 0 for a result
// would display an adjustment of -0.01 and write 0 to the sensor.
TEST_P(CalibrateBladeUnreadRotationTest, FinishKeepsTheSensorsOffset)
{
  const UnreadRotationCase c = GetParam();
  rotationSensor.SetRotationSensorOffset(0.01);
  rotationSensor.offsets.clear();
  rotationSensor.NewRotation(0.05);
  rotationSensor.SetRotationValid(c.valid);
  // Simulator mode is how the test gives the sensor a connected control box or takes it away.
  rotationSensor.SetSimulatorMode(c.connected);
  Build(&blade, &mainfall, &rotationSensor);
  ReadPositions(0.0, 0.0);
  run->Next();
  ASSERT_EQ(run->Active(), 3);
  EXPECT_DOUBLE_EQ(completed->m_rotationAdjustment.m_value, 0.0);
  run->Finish();
  EXPECT_TRUE(rotationSensor.offsets.empty());
  double offset = 0.0;
  // Reads the offset back from the sensor as well, so that the check does not rest on the record
  // of writes alone.
  rotationSensor.GetRotationSensorOffset(offset);
  EXPECT_DOUBLE_EQ(offset, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Readings, CalibrateBladeUnreadRotationTest,
                         ::testing::Values(UnreadRotationCase{false, true}, UnreadRotationCase{true, false}));

// A slope sensor that gives no reading while `fails` is set, as one whose control box is not
// connected.
class UnreadableSlopeSensor : public OffsetSlopeSensor {
public:
  using OffsetSlopeSensor::OffsetSlopeSensor;
  // While failing, the base is not called and slope is left untouched, so a caller has only the
  // false result to go by.
  bool GetSlope(double& slope) override { return !fails && OffsetSlopeSensor::GetSlope(slope); }
  bool fails = false;
};

// A slope sensor that could not be read at one of the two positions has no two-way offset: the
// completed page shows no adjustment for it and Finish leaves its offset as it was, rather than
// working one out of the reading it has and the sheet's empty 0 (0.007 or -0.013 here). The other
// sensor, read at both, is calibrated as ever.
struct UnreadSlopeCase {
  // Becomes the last part of the test's name, so it may hold only letters and digits and must
  // differ between cases.
  const char* name;
  bool bladeFails; // else the mainfall sensor
  bool atForward;  // else at the reverse position
};

class CalibrateBladeUnreadSlopeTest : public CalibrateBladeWizardTest,
                                      public ::testing::WithParamInterface<UnreadSlopeCase> {};

// The fixture's own slope sensors cannot be made to fail, so the test builds the sheet over two
// local ones and feeds them itself instead of through ReadPositions.
TEST_P(CalibrateBladeUnreadSlopeTest, FinishKeepsTheOffsetOfTheSensorNotRead)
{
  const UnreadSlopeCase c = GetParam();
  UnreadableSlopeSensor unreadBlade{SLOPE_AXIS_CROSS}, unreadMainfall{SLOPE_AXIS_MAIN};
  // One sensor fails and the other serves as the control, which has to be calibrated normally in
  // the same run.
  UnreadableSlopeSensor& failing = c.bladeFails ? unreadBlade : unreadMainfall;
  UnreadableSlopeSensor& read = c.bladeFails ? unreadMainfall : unreadBlade;
  unreadBlade.offset = unreadMainfall.offset = 0.002;
  Build(&unreadBlade, &unreadMainfall, nullptr);
  for (const bool forwardPosition : {true, false}) {
    // True at exactly one position. With atForward set it is true in the first pass and false in
    // the second; otherwise the other way round.
    failing.fails = forwardPosition == c.atForward;
    unreadBlade.Read(forwardPosition ? 0.03 : -0.01);
    unreadMainfall.Read(forwardPosition ? 0.03 : -0.01);
    run->Next();
  }
  // The two presses in the loop took the positions; this one leaves the rotation page, which is
  // there even without a rotation sensor.
  run->Next();
  ASSERT_EQ(run->Active(), 3);
  const double shown =
      c.bladeFails ? completed->m_slopeAdjustment.m_value : completed->m_mainfallAdjustment.m_value;
  EXPECT_DOUBLE_EQ(shown, 0.0);
  run->Finish();
  // No write at all is expected, not merely a write of the old value.
  EXPECT_TRUE(failing.offsets.empty());
  EXPECT_DOUBLE_EQ(failing.GetOffset(false), 0.002);
  ASSERT_EQ(read.offsets.size(), 1u);
  // The mean of 0.03 and -0.01 taken from 0.002, the same as in a run where nothing fails.
  EXPECT_NEAR(read.offsets[0], -0.008, kTol);
}

INSTANTIATE_TEST_SUITE_P(Readings, CalibrateBladeUnreadSlopeTest,
                         ::testing::Values(UnreadSlopeCase{"BladeAtForward", true, true},
                                           UnreadSlopeCase{"BladeAtReverse", true, false},
                                           UnreadSlopeCase{"MainfallAtForward", false, true},
                                           UnreadSlopeCase{"MainfallAtReverse", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The page applies when it is left forwards, so in the middle of a sheet Next does what Finish
// does at its end.
TEST_F(CalibrateBladeWizardTest, CompletedPageBeforeTheLastOffersNextAndAppliesOnIt)
{
  blade.offset = 0.002;
  Build(&blade, nullptr, nullptr, false);
  ReadPositions(0.03, -0.01);
  run->Next();
  ASSERT_EQ(run->Active(), 3);
  EXPECT_EQ(TextOf(*completed, ids::kInstruction), L"Press 'Next' to apply new calibration...");
  EXPECT_TRUE(run->Enabled(ID_WIZNEXT));
  EXPECT_TRUE(run->Enabled(ID_WIZBACK));
  run->Next();
  EXPECT_EQ(run->Active(), 4);
  ASSERT_EQ(blade.offsets.size(), 1u);
  EXPECT_NEAR(blade.offsets[0], -0.008, kTol);
}

// Going back from the completed page must not count as accepting the result, even though the page
// has already worked it out.
TEST_F(CalibrateBladeWizardTest, CompletedLastPageOffersFinishAndBackWithoutApplying)
{
  Build(&blade, nullptr, nullptr);
  ReadPositions(0.03, -0.01);
  run->Next();
  EXPECT_EQ(TextOf(*completed, ids::kInstruction), L"Press 'Finish' to apply new calibration...");
  EXPECT_TRUE(run->Enabled(ID_WIZFINISH));
  run->Back();
  EXPECT_EQ(run->Active(), 2);
  EXPECT_TRUE(blade.offsets.empty());
}

// ---- The grader pages ----

class CalibrateBladeGraderTest : public CalibrateBladeWizardTest {
protected:
  // Must be called after the test has set the first readings it wants seen. The pages take their
  // sensors directly, in addition to those the sheet has.
  void BuildGrader()
  {
    // The live display is driven by the test's own timer messages.
    CCalibrateBladeWizard::SetLivePeriod(600000);
    run = std::make_unique<SheetRun<CCalibrateBladeWizard>>(&blade, &mainfall, nullptr);
    initial = &run->Add<CCalibrateBladeInitialIMUDlg>(&blade, &mainfall, 0);
    final = &run->Add<CCalibrateBladeFinalIMUDlg>(&mainfall, 1);
    run->Open();
  }
  // SendMessage returns once the page has handled the tick, and Pump then lets any queued messages
  // through, so fields and texts can be checked straight afterwards.
  static void Tick(CWnd& page)
  {
    ::SendMessageW(page.m_hWnd, WM_TIMER, ids::kLiveTimer, 0);
    dlgtest::Pump();
  }
  CCalibrateBladeInitialIMUDlg* initial = nullptr;
  // A legal name, since final is a keyword only in certain places of a declaration.
  CCalibrateBladeFinalIMUDlg* final = nullptr;
};

// The two slopes are judged separately: an invalid mainfall empties its own field while the blade
// slope goes on updating.
TEST_F(CalibrateBladeGraderTest, InitialPageShowsBothSlopesLiveAndNothingWhenInvalid)
{
  blade.Read(0.012);
  mainfall.Read(-0.02);
  BuildGrader();
  EXPECT_EQ(run->Title(), L"Adjust Slope Sensor");
  EXPECT_EQ(TextOf(*initial, ids::kBladeSlopeLabel), L"Blade Slope");
  EXPECT_EQ(TextOf(*initial, ids::kLiveMainfallLabel), L"Blade Mainfall Slope");
  EXPECT_NE(TextOf(*initial, ids::kInstruction).find(L"Power Cycle system if sensor was adjusted"),
            std::wstring::npos);
  EXPECT_FALSE(run->Enabled(ID_WIZBACK));
  Tick(*initial);
  EXPECT_DOUBLE_EQ(initial->m_slope.m_value, 0.012);
  EXPECT_DOUBLE_EQ(initial->m_mainfall.m_value, -0.02);
  // The field holds a ratio and the box shows it in percent, so 0.012 reads 1.2%.
  EXPECT_EQ(TextOf(*initial, ids::kBladeSlope), L"1.2%");

  // The second argument marks the reading as not valid; its 0.03 must not appear.
  mainfall.Read(0.03, false);
  blade.Read(0.001);
  Tick(*initial);
  EXPECT_DOUBLE_EQ(initial->m_slope.m_value, 0.001);
  EXPECT_EQ(initial->m_mainfall.m_value, kBladeUnset);
  EXPECT_EQ(TextOf(*initial, ids::kLiveMainfall), L"");
}

// The initial page stores the forward readings as the forward position page does, in addition to
// its live display.
TEST_F(CalibrateBladeGraderTest, InitialPageNextReadsTheForwardSlopes)
{
  blade.Read(0.012);
  mainfall.Read(-0.02);
  BuildGrader();
  run->Next();
  ASSERT_EQ(run->Active(), 1);
  EXPECT_DOUBLE_EQ(run->sheet->m_forwardSlope, 0.012);
  EXPECT_DOUBLE_EQ(run->sheet->m_forwardMainfall, -0.02);
  EXPECT_EQ(run->Title(), L"Calibrate Grader Ebrisk Sensor");
  EXPECT_TRUE(run->Enabled(ID_WIZFINISH));
}

// Unlike the offsets of the other pages, the zero is written by the button itself, without waiting
// for Finish.
TEST_F(CalibrateBladeGraderTest, ZeroMakesTheCurrentMainfallTheZeroAtOnceOnlyWhenValid)
{
  mainfall.offset = 0.001;
  mainfall.Read(0.025, false);
  BuildGrader();
  run->Next();
  ASSERT_EQ(run->Active(), 1);
  // The reading is still invalid, so this click must change nothing.
  dlgtest::Click(final->m_pZeroButton->m_hWnd, 4, 4);
  dlgtest::Pump();
  EXPECT_TRUE(mainfall.offsets.empty());

  mainfall.Read(0.025);
  // Brings the page up to the reading that has just become valid before the button is pressed
  // again.
  Tick(*final);
  EXPECT_DOUBLE_EQ(final->m_mainfall.m_value, 0.025);
  dlgtest::Click(final->m_pZeroButton->m_hWnd, 4, 4);
  dlgtest::Pump();
  ASSERT_EQ(mainfall.offsets.size(), 1u);
  // The current offset less the reading: 0.001 - 0.025 = -0.024.
  EXPECT_NEAR(mainfall.offsets[0], 0.001 - 0.025, kTol);

  // Cancelling afterwards keeps the zero already taken.
  run->Press(IDCANCEL);
  EXPECT_EQ(mainfall.offsets.size(), 1u);
}

} // namespace
} // namespace bladecaltest::blade
