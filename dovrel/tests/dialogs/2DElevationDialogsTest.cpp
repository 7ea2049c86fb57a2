// The 2D elevation adjust and thickness calibration dialogs on a headless screen, with real
// clicks, keys and knob messages, over a sensor on the test 2D controller: the set-point dialled
// by the millimetre and stopped at the mast's upper limit, the gains' limit, Cancel taking the
// gains and the set-point back, Match, and a calibration from a reading and a typed thickness.
#include "DialogsTestSupport.h"
#include "dovrel/dialogs/2DElevationAdjustDlg.h"
#include "dovrel/elevation2d/LaserReceiver.h"
#include "dovrel/tests/support/elevation2d/MastSimulator.h"
#include "dovrel/tests/support/elevation2d/TestElevationInterface.h"
#include "pemrin/BitmapButton.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace dialogtest;

namespace {

// A sensor that keeps its own side's gains and records the pauses of thickness control and the
// calibrations it is given.
class TestElevationSensor : public C2DElevationSensor {
public:
  TestElevationSensor() : C2DElevationSensor(L"Left sonic", SMP_IMPLEMENT_LEFT) {}
  CSensorButton* GetButton(CWnd*, UINT) override { return nullptr; }
  CSensorButton* LockButton() override { return nullptr; }
  void DeleteButton() override {}
  CString Identifier() const override { return L"Test"; }
  void BuildXML(CXMLMachineFile&) override {}
  UINT StringID() const override { return 0; }
  bool SetElevationLowerValveGain(WORD gain) override
  {
    // The gain is kept for reading back and added to the history, then accepted with true. The
    // history keeps repeated values too, so a test can tell that a gain was sent again.
    return lower = gain, lowerSent.push_back(gain), true;
  }
  WORD ElevationLowerValveGain() override { return lower; }
  bool SetElevationRaiseValveGain(WORD gain) override
  {
    return raise = gain, raiseSent.push_back(gain), true;
  }
  WORD ElevationRaiseValveGain() override { return raise; }
  void InhibitThicknessUpdate(bool inhibit) override
  {
    // Noted first, then passed to the base class, so its real behaviour stays in play while the
    // test checks the exact order of pauses and resumes.
    inhibits.push_back(inhibit);
    C2DElevationSensor::InhibitThicknessUpdate(inhibit);
  }
  void CalcThicknessCalibrationParameters(double reading, double thickness) override
  {
    // Kept as {reading, thickness}. The call to the base class is what lets a test see
    // IsThicknessCalibrated become true.
    calibrations.push_back({reading, thickness});
    C2DElevationSensor::CalcThicknessCalibrationParameters(reading, thickness);
  }
  // These four answers come from plain members, so a test sets the mast's state directly instead
  // of driving a simulated one there.
  bool MastMovable() override { return mastMovable; }
  bool PositionIsValid() override { return positionValid; }
  bool ElevationAtMax() override { return atMax; }
  bool ElevationAtMin() override { return atMin; }

  // The two gains start out different, so an exchange of lower and raise would show in the edits.
  WORD lower = 120, raise = 130;
  bool mastMovable = false;
  // False by default: a test that needs Match to take a reading has to set it first.
  bool positionValid = false;
  bool atMax = false, atMin = false;
  std::vector<WORD> lowerSent, raiseSent;
  std::vector<bool> inhibits;
  std::vector<std::pair<double, double>> calibrations;
};

// Adjust and Calibrate are aliases of this one fixture and differ only as suite names. GoogleTest
// builds a new fixture for each test, so the sensor's histories and the controller's calls start
// afresh.
class ElevationDialogs : public DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    // The units belong to a shared instance and outlast a test; the feet test leaves them changed,
    // so metres are set anew each time.
    CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
    controller.Attach(&sensor);
    sensor.SetControlInterface(&controller);
    // The stored offset 0.2 and the reading 0.12 are the figures the tests expect back, for
    // instance 0.2 after a refused change and -0.12 after Match.
    sensor.SetElevationOffset(0.2, true);
    sensor.NewElevation(0.12);
  }
  template <class Dlg> void Press(Dlg& dlg, UINT id)
  {
    VU21BitmapButton* button = dlg.Button(id);
    // ASSERT leaves only this helper, not the test that called it: the failure is noted and the
    // test carries on with its next line.
    ASSERT_NE(button, nullptr) << id;
    ClickWindow(button);
  }
  // Clicks into an edit (after another one, so that it takes the focus anew) and types.
  void TypeInto(CWnd& dlg, UINT id, const wchar_t* text)
  {
    // Any other edit will do for the first click, so the live edit is used unless it is the target
    // itself, in which case the value edit takes its place.
    ClickWindow(Item(dlg, id == C2DSensorAdjustDlgBase::kLiveEdit ? C2DSensorAdjustDlgBase::kValueEdit
                                                                  : C2DSensorAdjustDlgBase::kLiveEdit));
    ClickWindow(Item(dlg, id));
    Type(text);
  }
  size_t CallsOf(elevation2dtest::Call::Kind kind)
  {
    // Kept in one local object so that begin and end belong to the same container.
    const auto calls = controller.Calls();
    return static_cast<size_t>(
        std::count_if(calls.begin(), calls.end(), [kind](const auto& c) { return c.kind == kind; }));
  }

  // Declared before the sensor and so destroyed after it; the sensor has been given this object's
  // address.
  elevation2dtest::TestElevationInterface controller;
  TestElevationSensor sensor;
};

using Adjust = ElevationDialogs;
using Calibrate = ElevationDialogs;

} // namespace

TEST_F(Adjust, OpeningPausesThicknessControlAndOkResumesIt)
{
  C2DElevationAdjustDlg dlg(&sensor, nullptr, nullptr, 0);
  Open(dlg);
  EXPECT_EQ(Text(dlg.m_hWnd), L"Adjust elevation");
  EXPECT_EQ(Text(Item(dlg, C2DElevationAdjustDlg::kLeftLabel)), L"Elevation");
  EXPECT_FALSE(::IsWindowVisible(Item(dlg, C2DElevationAdjustDlg::kRightLabel)));
  EXPECT_FALSE(::IsWindowVisible(Item(dlg, C2DElevationAdjustDlg::kSecondEdit)));
  // Opening alone pauses thickness control, exactly once; OK must add the matching false.
  EXPECT_EQ(sensor.inhibits, std::vector<bool>{true});
  EXPECT_EQ(dlg.KnobMode(), C2DSensorAdjustDlgBase::MODE_VALUE);
  EXPECT_TRUE(dlg.Highlighted(C2DSensorAdjustDlgBase::kValueSet));
  // The dialog opens with the set-point row selected, so the gain edits only display until their
  // own Set button is pressed.
  EXPECT_TRUE(ReadOnly(Item(dlg, C2DSensorAdjustDlgBase::kLowerGainEdit)));
  EXPECT_EQ(Text(Item(dlg, C2DSensorAdjustDlgBase::kLowerGainEdit)), L"120");
  EXPECT_EQ(Text(Item(dlg, C2DSensorAdjustDlgBase::kRaiseGainEdit)), L"130");
  // The live reading follows the sensor on the dialog's timer.
  sensor.NewElevation(0.135);
  ::SendMessageW(dlg.m_hWnd, WM_TIMER, C2DSensorAdjustDlgBase::kLiveTimer, 0);
  // The timer message is sent directly, so the reading is checked without waiting for a real
  // timer.
  EXPECT_EQ(Text(Item(dlg, C2DSensorAdjustDlgBase::kLiveEdit)), L"0.135m");
  ClickWindow(dlg.OkButton());
  EXPECT_EQ(sensor.inhibits, (std::vector<bool>{true, false}));
  EXPECT_EQ(CallsOf(elevation2dtest::Call::SetLaserElevation), 0u) << "the base sensor is no laser";
  EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd));
  Close(dlg);
}

TEST_F(Adjust, ThreeKnobClicksMoveTheOffsetThreeMillimetresUnlessTheMastIsAtItsUpperLimit)
{
  C2DElevationAdjustDlg dlg(&sensor, nullptr, nullptr, 0);
  Open(dlg);
  EXPECT_DOUBLE_EQ(dlg.KnobStep(), 0.001);
  // The knob reports a position, not a movement. The first message only gives the reference, so 10
  // then 13 makes three clicks of 0.001 m.
  Knob(dlg, 10);
  Knob(dlg, 13);
  // The displayed offset counts from zero although the stored one started at 0.2.
  EXPECT_NEAR(sensor.DisplayElevationOffset(), 0.003, 1e-12);
  EXPECT_EQ(Text(Item(dlg, C2DSensorAdjustDlgBase::kValueEdit)), L"0.003m");
  EXPECT_TRUE(dlg.Changed());
  sensor.atMax = true;
  // From 13 to 16 is upward and is refused, but the reference still moves to 16.
  Knob(dlg, 16);
  EXPECT_NEAR(sensor.DisplayElevationOffset(), 0.003, 1e-12) << "upward dialling is blocked";
  // Two clicks down from 16: 0.003 - 0.002 = 0.001. Had the reference stayed at 13, position 14
  // would have counted as one click up.
  Knob(dlg, 14);
  EXPECT_NEAR(sensor.DisplayElevationOffset(), 0.001, 1e-12) << "downward is not";
  Close(dlg);
}

TEST_F(Adjust, FeetDialAHundredthOfAFootAClick)
{
  CQuantityUnits::Instance()->SetVerticalDistance(vdist_IntFeet);
  C2DElevationAdjustDlg dlg(&sensor, nullptr, nullptr, 0);
  Open(dlg);
  // The step is held in metres whatever unit is displayed: 0.01 ft * 0.3048 = 0.003048 m.
  EXPECT_NEAR(dlg.KnobStep(), 0.003048, 1e-9);
  Close(dlg);
}

TEST_F(Adjust, GainsStayWithinZeroTo350)
{
  C2DElevationAdjustDlg dlg(&sensor, nullptr, nullptr, 0);
  Open(dlg);
  // A Set button moves the knob, the highlight and the right to type to its own row; the set-point
  // row becomes read-only in turn.
  Press(dlg, C2DSensorAdjustDlgBase::kLowerGainSet);
  EXPECT_EQ(dlg.KnobMode(), C2DSensorAdjustDlgBase::MODE_LOWER_GAIN);
  EXPECT_FALSE(dlg.Highlighted(C2DSensorAdjustDlgBase::kValueSet));
  EXPECT_FALSE(ReadOnly(Item(dlg, C2DSensorAdjustDlgBase::kLowerGainEdit)));
  EXPECT_TRUE(ReadOnly(Item(dlg, C2DSensorAdjustDlgBase::kValueEdit)));
  Knob(dlg, 0);
  // 120 + 300 = 420, limited to 350.
  Knob(dlg, 300);
  EXPECT_EQ(sensor.lower, 350);
  EXPECT_EQ(Text(Item(dlg, C2DSensorAdjustDlgBase::kLowerGainEdit)), L"350");
  // Four hundred clicks down from position 300 would give 350 - 400 = -50, limited to 0.
  Knob(dlg, -100);
  EXPECT_EQ(sensor.lower, 0);
  // The raise gain has to be selected before typing, since its edit is read-only until then.
  Press(dlg, C2DSensorAdjustDlgBase::kRaiseGainSet);
  TypeInto(dlg, C2DSensorAdjustDlgBase::kRaiseGainEdit, L"400");
  EXPECT_EQ(sensor.raise, 350);
  // The edit is rewritten with the limited value, so the operator sees what the sensor was given
  // and not the 400 typed.
  EXPECT_EQ(Text(Item(dlg, C2DSensorAdjustDlgBase::kRaiseGainEdit)), L"350");
  Close(dlg);
}

// A gain entered whole (from the keypad or pasted) past the 32-bit range is limited as any other.
TEST_F(Adjust, AGainEnteredBeyondTheIntegerRangeIsLimitedTo0Or350)
{
  C2DElevationAdjustDlg dlg(&sensor, nullptr, nullptr, 0);
  Open(dlg);
  Press(dlg, C2DSensorAdjustDlgBase::kLowerGainSet);
  // Until a gain has been sent the lambda returns 0xFFFF, which lies outside 0 to 350, so a
  // missing send cannot pass for a limited value.
  EnterGainsPastTheIntRange(dlg, C2DSensorAdjustDlgBase::kLowerGainEdit,
                            [this] { return sensor.lowerSent.empty() ? 0xFFFFu : sensor.lowerSent.back(); });
  Close(dlg);
}

TEST_F(Adjust, HiddenGainsLeaveOnlyTheSetpointRow)
{
  C2DElevationAdjustDlg dlg(&sensor, nullptr, nullptr, 0);
  // Set before the window is opened, so the gain rows are already hidden when it first shows.
  dlg.SetHideGains(true);
  Open(dlg);
  for (UINT id : {C2DSensorAdjustDlgBase::kLowerGainEdit, C2DSensorAdjustDlgBase::kRaiseGainEdit,
                  C2DSensorAdjustDlgBase::kLowerGainLabel, C2DSensorAdjustDlgBase::kRaiseGainLabel})
    EXPECT_FALSE(::IsWindowVisible(Item(dlg, id))) << id;
  EXPECT_FALSE(Visible(dlg.Button(C2DSensorAdjustDlgBase::kLowerGainSet)));
  EXPECT_FALSE(Visible(dlg.Button(C2DSensorAdjustDlgBase::kRaiseGainSet)));
  EXPECT_TRUE(Visible(dlg.Button(C2DSensorAdjustDlgBase::kValueSet)));
  Close(dlg);
}

TEST_F(Adjust, CancelAfterOnlyLookingAsksNothing)
{
  C2DElevationAdjustDlg dlg(&sensor, nullptr, nullptr, 0);
  Open(dlg);
  ClickWindow(dlg.CancelButton());
  // With nothing changed there is no question to answer, yet thickness control must still be
  // resumed.
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(sensor.inhibits, (std::vector<bool>{true, false}));
  Close(dlg);
}

TEST_F(Adjust, CancelAnsweredNoRestoresTheLowerGainAndTheSetpoint)
{
  C2DElevationAdjustDlg dlg(&sensor, nullptr, nullptr, 0);
  Open(dlg);
  // Setting up the fixture and opening the dialog may already have sent offsets, so only the
  // increase after this point is judged.
  const size_t offsetsBefore = CallsOf(elevation2dtest::Call::SetOffset);
  Press(dlg, C2DSensorAdjustDlgBase::kLowerGainSet);
  Knob(dlg, 0);
  Knob(dlg, 25);
  EXPECT_EQ(sensor.lower, 145);
  // The reply has to be in place before the click, because the question is put while Cancel is
  // being handled.
  answer = IDNO;
  ClickWindow(dlg.CancelButton());
  // ASSERT, because boxes[0] is read next and must exist.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Save changes ?");
  EXPECT_EQ(sensor.lower, 120);
  EXPECT_EQ(sensor.raise, 130);
  // The set-point is sent back once even though only a gain was changed, and it is the original
  // 0.2.
  EXPECT_EQ(CallsOf(elevation2dtest::Call::SetOffset), offsetsBefore + 1);
  EXPECT_DOUBLE_EQ(sensor.ElevationOffset(false), 0.2);
  EXPECT_FALSE(dlg.Changed());
  EXPECT_EQ(sensor.inhibits.back(), false);
  Close(dlg);
}

TEST_F(Adjust, MatchHoldsThePresentElevationAsTheSetpoint)
{
  sensor.positionValid = true;
  // A displayed offset other than zero, so that its return to 0 after Match can be seen.
  sensor.SetDisplayElevationOffset(0.04);
  C2DElevationAdjustDlg dlg(&sensor, nullptr, nullptr, 0);
  Open(dlg);
  Press(dlg, C2DSensorAdjustDlgBase::kMatch);
  EXPECT_EQ(CallsOf(elevation2dtest::Call::Match), 1u);
  // Match stores the negated reading as the offset, while the set-point shown is the reading
  // itself: 0.12 gives -0.12 and 0.12.
  EXPECT_DOUBLE_EQ(sensor.ElevationOffset(false), -0.12);
  EXPECT_EQ(sensor.DisplayElevationOffset(), 0.0);
  EXPECT_DOUBLE_EQ(dlg.SetpointValue(), 0.12);
  EXPECT_TRUE(dlg.Changed());
  Close(dlg);
}

TEST_F(Adjust, MatchWithoutAValidPositionChangesNothingOnTheSensor)
{
  C2DElevationAdjustDlg dlg(&sensor, nullptr, nullptr, 0);
  Open(dlg);
  Press(dlg, C2DSensorAdjustDlgBase::kMatch);
  EXPECT_EQ(CallsOf(elevation2dtest::Call::Match), 0u);
  EXPECT_DOUBLE_EQ(sensor.ElevationOffset(false), 0.2);
  // The press alone marks the dialog as changed, although the sensor's offset is still 0.2 and no
  // Match reached the controller.
  EXPECT_TRUE(dlg.Changed());
  Close(dlg);
}

TEST_F(Adjust, MatchOnALaserThatDoesNotSeeTheBeamSearchesAndEndsShowingOffsetZero)
{
  CLaserReceiver laser(L"Laser left", SMP_IMPLEMENT_LEFT);
  dovreltest::MastSimulator mast(SMP_IMPLEMENT_LEFT);
  mast.Mount(&laser);
  laser.SetElevationOffset(0.0, true);
  mast.SetBeam(1.3); // 0.3 m above the receiver's centre: out of its window
  mast.Report();
  // The search is only entered from an invalid position, so the test stops here if the receiver
  // already sees the beam.
  ASSERT_FALSE(laser.PositionIsValid());
  laser.SetDisplayElevationOffset(0.02);
  C2DElevationAdjustDlg dlg(&laser, nullptr, nullptr, 0);
  Open(dlg);
  Press(dlg, C2DSensorAdjustDlgBase::kMatch);
  EXPECT_TRUE(dlg.Searching());
  // The dialog's search timer, with the controller's report of the mast before each expiry.
  int ticks = 0;
  // The count is a bound against a search that never ends; the test then fails below instead of
  // hanging.
  while (dlg.Searching() && ticks < 2000) {
    mast.Report();
    ::SendMessageW(dlg.m_hWnd, WM_TIMER, C2DElevationAdjustDlg::kSearchTimer, 0);
    ++ticks;
  }
  EXPECT_FALSE(dlg.Searching()) << ticks;
  // One more report brings the receiver up to date with the last movement before its position is
  // judged.
  mast.Report();
  EXPECT_TRUE(laser.PositionIsValid());
  // The mast must have carried the receiver up the missing 0.3 m, to within 5 mm of the beam.
  EXPECT_NEAR(mast.ReceiverHeight(), 1.3, 0.005);
  EXPECT_EQ(laser.DisplayElevationOffset(), 0.0);
  EXPECT_EQ(dlg.SetpointValue(), 0.0);
  EXPECT_TRUE(dlg.Changed());
  Close(dlg);
}

TEST_F(Calibrate, SetBeforeMatchDoesNothing)
{
  // The position is valid here, so the missing Match is the only thing that keeps Set from
  // working.
  sensor.positionValid = true;
  C2DThicknessCalibrateDlg dlg(&sensor, nullptr, nullptr, 0);
  Open(dlg);
  EXPECT_EQ(Text(dlg.m_hWnd), L"Sensor Calibration");
  EXPECT_EQ(Text(Item(dlg, C2DThicknessCalibrateDlg::kAveragingLabel)), L"Averaging length (left)");
  EXPECT_FALSE(Visible(dlg.Button(C2DSensorAdjustDlgBase::kZero)));
  EXPECT_EQ(dlg.KnobMode(), C2DSensorAdjustDlgBase::MODE_NONE);
  Press(dlg, C2DSensorAdjustDlgBase::kValueSet);
  EXPECT_EQ(dlg.KnobMode(), C2DSensorAdjustDlgBase::MODE_NONE);
  EXPECT_TRUE(sensor.calibrations.empty());
  // Unlike the adjust dialog, this one does not pause thickness updates on opening; Match does
  // that.
  EXPECT_TRUE(sensor.inhibits.empty());
  Close(dlg);
}

TEST_F(Calibrate, MatchThenATypedThicknessThenSetCalibratesWithTheReadingOfTheMatch)
{
  sensor.positionValid = true;
  C2DThicknessCalibrateDlg dlg(&sensor, nullptr, nullptr, 0);
  Open(dlg);
  Press(dlg, C2DSensorAdjustDlgBase::kMatch);
  // From here until Set or Cancel the dialog holds the 0.12 read at the press, and thickness
  // updates are paused.
  EXPECT_TRUE(dlg.CalibrationHeld());
  EXPECT_EQ(sensor.inhibits, std::vector<bool>{true});
  sensor.NewElevation(0.5); // the reading of the match counts, not a later one
  TypeInto(dlg, C2DSensorAdjustDlgBase::kValueEdit, L"0.25");
  // Typing into the value edit selects the value row by itself; no press of Set is needed
  // beforehand, as that press is what calibrates.
  EXPECT_EQ(dlg.KnobMode(), C2DSensorAdjustDlgBase::MODE_VALUE);
  EXPECT_TRUE(dlg.Highlighted(C2DSensorAdjustDlgBase::kValueSet));
  Press(dlg, C2DSensorAdjustDlgBase::kValueSet);
  // ASSERT, because the first calibration is read next and must exist.
  ASSERT_EQ(sensor.calibrations.size(), 1u);
  EXPECT_DOUBLE_EQ(sensor.calibrations[0].first, 0.12);
  EXPECT_DOUBLE_EQ(sensor.calibrations[0].second, 0.25);
  EXPECT_TRUE(sensor.IsThicknessCalibrated());
  // Set ends the pause that Match began and returns the dialog to its opening state, so another
  // calibration needs a new Match.
  EXPECT_EQ(sensor.inhibits, (std::vector<bool>{true, false}));
  EXPECT_FALSE(dlg.CalibrationHeld());
  EXPECT_EQ(dlg.KnobMode(), C2DSensorAdjustDlgBase::MODE_NONE);
  EXPECT_TRUE(ReadOnly(Item(dlg, C2DSensorAdjustDlgBase::kValueEdit)));
  Close(dlg);
}

TEST_F(Calibrate, MatchWithoutAValidPositionDoesNothing)
{
  C2DThicknessCalibrateDlg dlg(&sensor, nullptr, nullptr, 0);
  Open(dlg);
  Press(dlg, C2DSensorAdjustDlgBase::kMatch);
  EXPECT_FALSE(dlg.CalibrationHeld());
  EXPECT_TRUE(sensor.inhibits.empty());
  Close(dlg);
}

TEST_F(Calibrate, CancelAfterMatchResumesThicknessUpdatesWithoutCalibrating)
{
  sensor.positionValid = true;
  C2DThicknessCalibrateDlg dlg(&sensor, nullptr, nullptr, 0);
  Open(dlg);
  Press(dlg, C2DSensorAdjustDlgBase::kMatch);
  ClickWindow(dlg.CancelButton());
  EXPECT_TRUE(sensor.calibrations.empty());
  // The pause begun by Match must not outlast the dialog: without the closing false, thickness
  // updates would stay inhibited.
  EXPECT_EQ(sensor.inhibits, (std::vector<bool>{true, false}));
  Close(dlg);
}

TEST_F(Calibrate, OkWritesTheAveragingDistanceBack)
{
  sensor.SetAveragingDistance(8.5);
  C2DThicknessCalibrateDlg dlg(&sensor, nullptr, nullptr, 0);
  Open(dlg);
  EXPECT_EQ(Text(Item(dlg, C2DSensorAdjustDlgBase::kSecondEdit)), L"8.500m");
  TypeInto(dlg, C2DSensorAdjustDlgBase::kSecondEdit, L"0.6");
  ClickWindow(dlg.OkButton());
  // The typed distance reaches the sensor on OK, and the number of averaging points follows from
  // it: 0.6 gives 3.
  EXPECT_DOUBLE_EQ(sensor.AveragingDistance(), 0.6);
  EXPECT_EQ(sensor.NumAveragingPoints(), 3);
  // OK sends the resume even though no Match had paused anything, so a lone false is expected.
  EXPECT_EQ(sensor.inhibits, std::vector<bool>{false});
  Close(dlg);
}
