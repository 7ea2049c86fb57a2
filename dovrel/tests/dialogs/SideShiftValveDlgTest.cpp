// The side-shift valve dialog on a headless screen against the recording valve controller and a
// position sensor the test moves: the deadband in metres sent as millimetres, the calibration
// locations with and without the swapped numbering, the valve control mode calls of the control
// box, the cross-track value against its calibrated line, and Cancel taking back what changed.
#include "dovrel/dialogs/SideShiftValveDlg.h"
#include "ValveDialogsTestSupport.h"
#include "dovrel/tests/support/implement/FixedPositionSensor.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

using namespace valvedlgtest;
using Strings = std::vector<std::string>;

namespace {

// Fixture that drives the dialog through its buttons, knob and timer message, then checks the
// calls and values left in the controller. The sensor is declared before the dialog that points to
// it, so it outlives the dialog.
class SideShiftValveDlgTest : public ValveDialogsFixture {
protected:
  void SetUp() override
  {
    ValveDialogsFixture::SetUp();
    // Typed deadbands are read in this unit. It lives in a singleton, so it is set for each test
    // instead of being taken over from whatever ran earlier.
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    sensor.SetPosition(CGeoPoint(1000.0, 2000.0, 10.0));
  }
  CSideShiftValveDlg& Make()
  {
    // The controller fills two roles, the second being the steering interface, without which the
    // dialog cancels itself. Calling Make again destroys the previous dialog.
    dlg_.emplace(&controller, &controller, &sensor);
    dlg_->SetTickSource(Clock());
    return *dlg_;
  }
  void TearDown() override
  {
    if (dlg_)
      Close(*dlg_);
    dlg_.reset();
    ValveDialogsFixture::TearDown();
  }
  // Delivers the timer message by hand, so the cross-track value is updated exactly when a test
  // asks and not by elapsed time.
  void Tick(CSideShiftValveDlg& dlg)
  {
    ::SendMessageW(dlg.m_hWnd, WM_TIMER, CSideShiftValveDlg::kTimer, 0);
    dlgtest::Pump();
  }
  // The calibration with the blade moved 1 m to the east between the two positions.
  void CalibrateEastward(CSideShiftValveDlg& dlg)
  {
    answer = IDOK;
    // The hook runs in place of the message box, between the dialog's two position readings, so
    // moving the sensor here supplies the second one. It stays installed afterwards: a later box
    // would again put the blade at 2001 unless the test sets another hook.
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT type) {
      boxes.push_back(dialogtest::ShownBox{text ? text : L"", type});
      sensor.SetPosition(CGeoPoint(1000.0, 2001.0, 10.0));
      return answer;
    });
    Press(dlg, CSideShiftValveDlg::kCalibrate);
  }
  // Joins the calls of three kinds, in order, each cut to its first letter and its arguments:
  // EnableValveControlMode(0,1) becomes E(0,1). Start and stop both give S and differ only in the
  // argument. A recorded call must contain a parenthesis, or substr throws.
  std::string Enables() const
  {
    std::string out;
    for (const std::string& call : controller.Calls())
      if (call.rfind("EnableValveControlMode", 0) == 0 || call.rfind("StopCalibration", 0) == 0 ||
          call.rfind("StartCalibrationSideShift", 0) == 0)
        out += (out.empty() ? "" : " ") + call.substr(0, 1) + call.substr(call.find('('));
    return out;
  }

  implementtest::FixedPositionSensor sensor;
  std::optional<CSideShiftValveDlg> dlg_;
};

} // namespace

TEST_F(SideShiftValveDlgTest, OpensWithTheControllersValuesAndNoCallWithoutTheControlBoxOption)
{
  CSideShiftValveDlg& dlg = Make();
  // Compared exactly: this is the value held before any tick, and again after a tick in gain mode
  // without a calibration.
  EXPECT_EQ(dlg.CalibrationXTrackError(), 2e-308);
  Open(dlg);
  EXPECT_EQ(Text(dlg.m_hWnd), L"Side Shift Valve");
  EXPECT_EQ(Text(Item(dlg, CSideShiftValveDlg::kLeftGain)), L"70");
  EXPECT_EQ(Text(Item(dlg, CSideShiftValveDlg::kRightOffset)), L"60");
  EXPECT_TRUE(::IsWindowVisible(Item(dlg, CSideShiftValveDlg::kDeadband)));
  EXPECT_EQ(dlg.AutoText(), CString(L"Enable"));
  EXPECT_EQ(dlg.AutoFace(), RGB(255, 0, 0));
  EXPECT_TRUE(Enables().empty());
}

TEST_F(SideShiftValveDlgTest, HideDeadbandBeforeOpeningHidesTheFieldAfterOpeningChangesNothing)
{
  CSideShiftValveDlg& dlg = Make();
  dlg.HideDeadband();
  Open(dlg);
  EXPECT_FALSE(::IsWindowVisible(Item(dlg, CSideShiftValveDlg::kDeadband)));
  Close(dlg);
  dlg_.emplace(&controller, &controller, &sensor);
  Open(*dlg_);
  // The window already exists, so this call must have no effect. The pump lets any pending message
  // run before visibility is checked.
  dlg_->HideDeadband();
  dlgtest::Pump();
  EXPECT_TRUE(::IsWindowVisible(Item(*dlg_, CSideShiftValveDlg::kDeadband)));
}

TEST_F(SideShiftValveDlgTest, ADeadbandOf0Point0125MetresIsSentAs12)
{
  CSideShiftValveDlg& dlg = Make();
  Open(dlg);
  TypeInto(dlg, CSideShiftValveDlg::kDeadband, CSideShiftValveDlg::kLeftGain, L"0.0125");
  // 0.0125 m is 12.5 mm, and the controller gets 12, where rounding halves up would give 13.
  EXPECT_EQ(Last("SetSideShiftDeadband"), "SetSideShiftDeadband(12)");
}

TEST_F(SideShiftValveDlgTest, OffsetButtonsStartTheirLocationsSwappedWithThePlus1Option)
{
  struct Case {
    bool plus1;
    std::string left, right;
  };
  for (const Case& c : {Case{false, "StartCalibrationSideShift(0)", "StartCalibrationSideShift(1)"},
                        Case{true, "StartCalibrationSideShift(1)", "StartCalibrationSideShift(0)"}}) {
    controller.Clear();
    CSideShiftValveDlg& dlg = Make();
    if (c.plus1)
      dlg.SetIsPlus1();
    Open(dlg);
    Press(dlg, CSideShiftValveDlg::kLeftOffsetSet);
    EXPECT_EQ(Last("StartCalibrationSideShift"), c.left) << c.plus1;
    // Pressed while the left offset mode is still on, so this also covers going straight from one
    // location to the other.
    Press(dlg, CSideShiftValveDlg::kRightOffsetSet);
    EXPECT_EQ(Last("StartCalibrationSideShift"), c.right) << c.plus1;
    Close(dlg);
  }
}

TEST_F(SideShiftValveDlgTest, ValveControlModeCallsWithAndWithoutTheControlBoxOption)
{
  // S: StopCalibration, E(on,flag): EnableValveControlMode, S(n): StartCalibrationSideShift.
  struct Case {
    bool kordel;
    std::string expected;
  };
  // S(0) marks the left offset button in both lists: what precedes it comes from opening and the
  // gain mode, what follows from ending the offset mode, the refused calibration and closing. With
  // the option no StopCalibration appears at all.
  for (const Case& c :
       {Case{true, "E(0,1) E(1,1) E(1,1) E(0,0) S(0) E(1,1) E(0,0) E(1,1) E(1,1)"},
        Case{false, "S() S(0) S() S() S()"}}) {
    controller.Clear();
    // Without a position the calibration press below is refused, yet its valve control calls still
    // belong to the expected list.
    sensor.ClearPosition();
    CSideShiftValveDlg& dlg = Make();
    if (c.kordel)
      dlg.SetIsKordel();
    Open(dlg);                                     // opening
    Press(dlg, CSideShiftValveDlg::kLeftGainSet);  // gain mode starts
    Press(dlg, CSideShiftValveDlg::kLeftGainSet);  // gain mode ends
    Press(dlg, CSideShiftValveDlg::kLeftOffsetSet); // offset mode starts
    Press(dlg, CSideShiftValveDlg::kLeftOffsetSet); // offset mode ends
    Press(dlg, CSideShiftValveDlg::kCalibrate);    // calibration refused: no position
    Close(dlg);                                    // destroyed
    // Read only after Close, so that the calls made while the window is destroyed are included.
    EXPECT_EQ(Enables(), c.expected) << c.kordel;
  }
}

TEST_F(SideShiftValveDlgTest, TheCrossTrackValueFollowsTheCalibratedLine)
{
  CSideShiftValveDlg& dlg = Make();
  Open(dlg);
  Press(dlg, CSideShiftValveDlg::kLeftGainSet);
  Tick(dlg);
  EXPECT_EQ(dlg.CalibrationXTrackError(), 2e-308); // not calibrated, gain mode
  Press(dlg, CSideShiftValveDlg::kLeftOffsetSet);
  Tick(dlg);
  EXPECT_EQ(dlg.CalibrationXTrackError(), 0.0); // offset mode
  CalibrateEastward(dlg);
  // The blade went from (1000, 2000) to (1000, 2001), a move purely along the second coordinate,
  // east, which is a quarter turn from north.
  EXPECT_NEAR(dlg.CalibratedAzimuth(), 3.14159265358979 / 2, 1e-9);
  Tick(dlg);
  EXPECT_EQ(dlg.CalibrationXTrackError(), 0.0); // calibrated, no mode
  Press(dlg, CSideShiftValveDlg::kRightGainSet);
  sensor.SetPosition(CGeoPoint(1000.0, 2000.3, 10.0)); // along the calibrated (leftward) shift
  Tick(dlg);
  // Measured from 2000, where the calibration began, not from 2001, where the blade stood when the
  // mode was switched on: 2000.3 gives -0.3 and 1999.6 gives 0.4. Movement along the calibrated
  // direction counts as negative.
  EXPECT_NEAR(dlg.CalibrationXTrackError(), -0.3, 1e-9);
  sensor.SetPosition(CGeoPoint(1000.0, 1999.6, 10.0)); // the other way
  Tick(dlg);
  EXPECT_NEAR(dlg.CalibrationXTrackError(), 0.4, 1e-9);
  // With the line still calibrated, an invalid position gives 0 instead of keeping the last 0.4.
  sensor.SetValid(false);
  Tick(dlg);
  EXPECT_EQ(dlg.CalibrationXTrackError(), 0.0);
  Close(dlg);
  // The value is kept after the dialog closed.
  EXPECT_EQ(dlg.CalibrationXTrackError(), 0.0);
}

TEST_F(SideShiftValveDlgTest, ACalibrationThatLosesTheSecondPositionMarksTheDirectionNotCalibrated)
{
  CSideShiftValveDlg& dlg = Make();
  Open(dlg);
  // A successful calibration comes first, so the test shows that the failed one discards an
  // azimuth already held.
  CalibrateEastward(dlg);
  platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT type) {
    boxes.push_back(dialogtest::ShownBox{text ? text : L"", type});
    sensor.ClearPosition();
    return IDOK;
  });
  // Drops the box recorded by the first calibration, leaving just the prompt and the error of the
  // second to be counted.
  boxes.clear();
  Press(dlg, CSideShiftValveDlg::kCalibrate);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, L"Please shift the blade to the left a short distance and press OK");
  EXPECT_EQ(boxes[1].text, L"Cannot get Blade Position");
  // 7.0 is more than a full turn, about 6.283 radians, so no azimuth within one turn can equal it.
  EXPECT_EQ(dlg.CalibratedAzimuth(), 7.0);
  Press(dlg, CSideShiftValveDlg::kLeftGainSet);
  Tick(dlg);
  EXPECT_EQ(dlg.CalibrationXTrackError(), 2e-308);
}

TEST_F(SideShiftValveDlgTest, CancelAnsweredNoRestoresTheValuesAndSwitchesAutoBack)
{
  CSideShiftValveDlg& dlg = Make();
  Open(dlg);
  Press(dlg, CSideShiftValveDlg::kAuto);
  EXPECT_TRUE(controller.sideShiftAuto);
  EXPECT_EQ(dlg.AutoText(), CString(L"Disable"));
  EXPECT_EQ(dlg.AutoFace(), RGB(0, 255, 0));
  Press(dlg, CSideShiftValveDlg::kRightGainSet);
  // The first knob message only sets the starting count; the second, 5 counts on, raises the gain
  // from 80 to 85.
  Knob(dlg, 0);
  Knob(dlg, 5);
  ASSERT_EQ(controller.sideShiftGain[1], 85);
  answer = IDNO;
  // Forgets earlier calls, so the deadband call checked below must come from Cancel. It is sent
  // back even though this test never changed it.
  controller.Clear();
  Press(dlg, CSideShiftValveDlg::kCancel);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Save changes ?");
  EXPECT_EQ(controller.sideShiftGain[1], 80);
  EXPECT_EQ(Last("SetSideShiftDeadband"), "SetSideShiftDeadband(20)");
  EXPECT_FALSE(controller.sideShiftAuto);
}

TEST_F(SideShiftValveDlgTest, AControllerThatCannotToggleAutoShowsNoAutoButton)
{
  // Set before the dialog is made and opened, because the button and its label are checked right
  // after opening.
  controller.canToggleSideShiftAuto = false;
  CSideShiftValveDlg& dlg = Make();
  Open(dlg);
  EXPECT_FALSE(Visible(dlg.Button(CSideShiftValveDlg::kAuto)));
  EXPECT_FALSE(::IsWindowVisible(Item(dlg, CSideShiftValveDlg::kAutoLabel)));
}

TEST_F(SideShiftValveDlgTest, WithoutASteeringInterfaceTheDialogCancelsItself)
{
  CSideShiftValveDlg dlg(&controller, nullptr, &sensor);
  testsupport::ModalScript script(50, testsupport::ModalScript::Start::Dialog);
  // The script's only step does nothing, so IDCANCEL has to come from the dialog itself. It is
  // started first because DoModal blocks until the dialog ends.
  script.Run({[] {}});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  script.Stop();
  // The dialog must give up before making a single recorded call to the controller, restoring
  // calls included.
  EXPECT_EQ(controller.Calls(), Strings{});
}
