// The two valve offsets dialogs on a headless screen against a recording valve controller:
// typed and dialled offsets limited to 0 to 999 and sent, the calibration runs the "Set" buttons
// start and stop, and Cancel taking back only what changed and never writing the "no value"
// marker.
#include "dovrel/dialogs/SlopeValveOffsetsDlg.h"
#include "dovrel/dialogs/ValveAdvancedDlg.h"
#include "dovrel/dialogs/ValveOffsetsDlg.h"
#include "ValveDialogsTestSupport.h"

#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

using namespace valvedlgtest;
using Strings = std::vector<std::string>;

namespace {

// Tests two dialogs that write offsets to the controller while the operator is still editing, so
// OK and Cancel have to settle values already sent. A Set button starts a calibration run and
// makes its row the one the knob and keyboard act on; the same button again stops the run. The
// general dialog sends every knob step at once, while the slope dialog paces them by the fixture's
// clock. An offset of 0xFFFF means "no value": it shows as an empty edit and must not be written
// back.
class ValveOffsetsDlgTest : public ValveDialogsFixture {
protected:
  // labels selects the elevation and slope wording, and first and second choose which valves get
  // rows. The controller is attached before Open, since the offsets are already on screen when
  // Open returns.
  CValveOffsetsDlg& Make(bool labels = false, bool first = true, bool second = true)
  {
    dlg_.emplace(labels, false, first, second, nullptr, 0);
    dlg_->SetValveInterface(&controller);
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
  std::optional<CValveOffsetsDlg> dlg_;
};

} // namespace

TEST_F(ValveOffsetsDlgTest, OpensWithTheControllersOffsetsAndTheLabelsAsked)
{
  // Array index 1 is the second valve, so this leaves its lower offset without a value while the
  // other three keep 100, 200 and 300.
  controller.lowerOffset[1] = 0xFFFF;
  CValveOffsetsDlg& dlg = Make(true);
  Open(dlg);
  EXPECT_EQ(Text(dlg.m_hWnd), L"Valve Offsets");
  EXPECT_EQ(Text(Item(dlg, CValveOffsetsDlg::kRaiseFirst)), L"100");
  EXPECT_EQ(Text(Item(dlg, CValveOffsetsDlg::kLowerFirst)), L"300");
  EXPECT_EQ(Text(Item(dlg, CValveOffsetsDlg::kRaiseSecond)), L"200");
  EXPECT_EQ(Text(Item(dlg, CValveOffsetsDlg::kLowerSecond)), L"");
  EXPECT_EQ(Text(Item(dlg, CValveOffsetsDlg::kRaiseFirstLabel)), L"Raise elevation");
  EXPECT_EQ(Text(Item(dlg, CValveOffsetsDlg::kLowerSecondLabel)), L"Lower slope");
  // The edits stay read-only until a Set button makes their row active; one present and one
  // missing offset stand for the four.
  for (UINT edit : {CValveOffsetsDlg::kRaiseFirst, CValveOffsetsDlg::kLowerSecond})
    EXPECT_TRUE(ReadOnly(Item(dlg, edit)));
  // No boost on this controller and no averaging: no extra button.
  EXPECT_FALSE(Visible(dlg.Button(CValveOffsetsDlg::kExtra)));
  // Opening may read the controller but must not start a run or change an offset.
  EXPECT_TRUE(Writes().empty());
}

TEST_F(ValveOffsetsDlgTest, OnlyTheValvesAskedForAreShown)
{
  // Edits, labels and the made Set buttons are separate windows, so each kind is checked for the
  // hidden valve.
  CValveOffsetsDlg& dlg = Make(false, true, false);
  Open(dlg);
  EXPECT_TRUE(::IsWindowVisible(Item(dlg, CValveOffsetsDlg::kRaiseFirst)));
  EXPECT_TRUE(Visible(dlg.Button(CValveOffsetsDlg::kLowerFirstSet)));
  EXPECT_FALSE(::IsWindowVisible(Item(dlg, CValveOffsetsDlg::kRaiseSecond)));
  EXPECT_FALSE(::IsWindowVisible(Item(dlg, CValveOffsetsDlg::kLowerSecondLabel)));
  EXPECT_FALSE(Visible(dlg.Button(CValveOffsetsDlg::kRaiseSecondSet)));
}

TEST_F(ValveOffsetsDlgTest, ATypedOffsetPast999IsSentAs999)
{
  CValveOffsetsDlg& dlg = Make();
  Open(dlg);
  Press(dlg, CValveOffsetsDlg::kRaiseFirstSet);
  // The limit applies to the value sent as well as to the text: 1200 becomes 999 in the call, in
  // the edit and in the controller.
  TypeInto(dlg, CValveOffsetsDlg::kRaiseFirst, CValveOffsetsDlg::kLowerFirst, L"1200");
  EXPECT_EQ(Last("SetRaiseElevationValveOffset"), "SetRaiseElevationValveOffset(0,999)");
  EXPECT_EQ(Text(Item(dlg, CValveOffsetsDlg::kRaiseFirst)), L"999");
  EXPECT_EQ(controller.raiseOffset[0], 999);
}

TEST_F(ValveOffsetsDlgTest, TheKnobSendsEveryStepAndStopsAtZero)
{
  controller.lowerOffset[1] = 3;
  CValveOffsetsDlg& dlg = Make();
  Open(dlg);
  Press(dlg, CValveOffsetsDlg::kLowerSecondSet);
  EXPECT_EQ(dlg.ActiveMode(), CValveOffsetsDlg::LOWER_SECOND);
  EXPECT_EQ(Last("StartCalibrationLower"), "StartCalibrationLower(1)");
  EXPECT_FALSE(ReadOnly(Item(dlg, CValveOffsetsDlg::kLowerSecond)));
  // The first count sets the starting point and sends nothing. Count 8 is 2 lower, so 3 - 2 = 1 is
  // sent; count 3 is 5 lower, so 1 - 5 = -4 is held at 0.
  Knob(dlg, 10);
  Knob(dlg, 8);  // -2 at once
  Knob(dlg, 3);  // -5: stops at 0
  // The clock did not move between the steps, yet both were sent: this dialog does not pace the
  // knob.
  EXPECT_EQ(CallsOf("SetLowerElevationValveOffset"),
            (Strings{"SetLowerElevationValveOffset(1,1)", "SetLowerElevationValveOffset(1,0)"}));
  EXPECT_EQ(Text(Item(dlg, CValveOffsetsDlg::kLowerSecond)), L"0");
}

TEST_F(ValveOffsetsDlgTest, AnotherSetStartsItsRunWithoutStoppingTheFirstAndTheSameSetStops)
{
  CValveOffsetsDlg& dlg = Make();
  Open(dlg);
  Press(dlg, CValveOffsetsDlg::kRaiseFirstSet);
  EXPECT_TRUE(dlg.Highlighted(CValveOffsetsDlg::kRaiseFirstSet));
  Press(dlg, CValveOffsetsDlg::kLowerFirstSet);
  // No StopCalibration stands between the two starts; switching rows goes straight to the next
  // run.
  EXPECT_EQ(Writes(), (Strings{"StartCalibrationRaise(0)", "StartCalibrationLower(0)"}));
  EXPECT_FALSE(dlg.Highlighted(CValveOffsetsDlg::kRaiseFirstSet));
  EXPECT_TRUE(dlg.Highlighted(CValveOffsetsDlg::kLowerFirstSet));
  // Editing moves with the run: the row that was left is locked again and the new one opens.
  EXPECT_TRUE(ReadOnly(Item(dlg, CValveOffsetsDlg::kRaiseFirst)));
  EXPECT_FALSE(ReadOnly(Item(dlg, CValveOffsetsDlg::kLowerFirst)));
  // The button of the active row works as a toggle, so this press ends the run and locks the edit.
  Press(dlg, CValveOffsetsDlg::kLowerFirstSet);
  EXPECT_EQ(Writes().back(), "StopCalibration()");
  EXPECT_EQ(dlg.ActiveMode(), CValveOffsetsDlg::MODE_NONE);
  EXPECT_TRUE(ReadOnly(Item(dlg, CValveOffsetsDlg::kLowerFirst)));
}

TEST_F(ValveOffsetsDlgTest, CancelAnsweredNoRestoresOnlyTheChangedOffsetAndNeverTheMissingOne)
{
  controller.lowerOffset[1] = 0xFFFF;
  CValveOffsetsDlg& dlg = Make();
  Open(dlg);
  Press(dlg, CValveOffsetsDlg::kRaiseSecondSet);
  Knob(dlg, 0);
  Knob(dlg, 7);
  // 200 + 7 = 207 is already in the controller before Cancel, which is why answering No has to
  // write 200 back.
  ASSERT_EQ(controller.raiseOffset[1], 207);
  controller.Clear();
  answer = IDNO;
  Press(dlg, CValveOffsetsDlg::kCancel);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Save changes ?");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  // Three offsets are left out: two were not changed and one has no value. The run is stopped
  // after the restore.
  EXPECT_EQ(Writes(), (Strings{"SetRaiseElevationValveOffset(1,200)", "StopCalibration()"}));
  // 65535 is 0xFFFF in decimal. The search goes through every recorded call, so the marker may not
  // turn up in any argument.
  for (const std::string& call : controller.Calls())
    EXPECT_EQ(call.find("65535"), std::string::npos) << call;
}

TEST_F(ValveOffsetsDlgTest, CancelWithoutAChangeAsksNothingAndStillStopsTheRun)
{
  CValveOffsetsDlg& dlg = Make();
  Open(dlg);
  Press(dlg, CValveOffsetsDlg::kCancel);
  EXPECT_TRUE(boxes.empty());
  // No Set button was pressed here; the stop is sent on leaving whether or not a run was started.
  EXPECT_EQ(Writes(), (Strings{"StopCalibration()"}));
}

TEST_F(ValveOffsetsDlgTest, OkWritesThePresentOffsetsBackAndEndsTheRun)
{
  controller.raiseOffset[1] = 0xFFFF;
  CValveOffsetsDlg& dlg = Make();
  Open(dlg);
  Press(dlg, CValveOffsetsDlg::kLowerFirstSet);
  controller.Clear();
  Press(dlg, CValveOffsetsDlg::kOk);
  // OK writes each present offset even when unchanged and asks nothing. The second raise offset is
  // missing and is skipped, and the stop comes last.
  EXPECT_EQ(Writes(), (Strings{"SetRaiseElevationValveOffset(0,100)", "SetLowerElevationValveOffset(0,300)",
                               "SetLowerElevationValveOffset(1,400)", "StopCalibration()"}));
}

TEST_F(ValveOffsetsDlgTest, TheBoostButtonShowsForABoostControllerEndsTheKnobModeAndOpensTheBoostDialog)
{
  // Set before the dialog is built and opened, because the extra button's visibility is checked
  // right after Open.
  controller.showBoost = true;
  CValveOffsetsDlg& dlg = Make();
  Open(dlg);
  ASSERT_TRUE(Visible(dlg.Button(CValveOffsetsDlg::kExtra)));
  EXPECT_EQ(Text(dlg.Button(CValveOffsetsDlg::kExtra)->m_hWnd), L"Boost Settings...");
  Press(dlg, CValveOffsetsDlg::kRaiseFirstSet);
  std::wstring title;
  int modeWhileOpen = -1;
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  // The mode is taken inside the script, as this is the moment when the inner dialog is up. The
  // closing command is posted, so the step can return before the dialog ends.
  script.Run({[&] {
    title = Text(::GetActiveWindow());
    modeWhileOpen = dlg.ActiveMode();
    ::PostMessageW(::GetActiveWindow(), WM_COMMAND, MAKEWPARAM(CValveOffsetsDlg::kCancel, BN_CLICKED), 0);
  }});
  Press(dlg, CValveOffsetsDlg::kExtra);
  EXPECT_TRUE(script.Done());
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(title, L"Valve Boost");
  // The row must be released before the boost dialog appears, or the knob would still belong to
  // the offset behind it.
  EXPECT_EQ(modeWhileOpen, CValveOffsetsDlg::MODE_NONE);
  EXPECT_EQ(Writes().back(), "StopCalibration()");
}

// ----- The slope valve offsets dialog -----

namespace {

// Fixture for the slope dialog, which has one raise and one lower row. As the calls below show,
// the raise row works on index 0 of the controller's offsets and the lower row on index 1.
class SlopeValveOffsetsDlgTest : public ValveDialogsFixture {
protected:
  CSlopeValveOffsetsDlg& Make()
  {
    dlg_.emplace();
    dlg_->SetValveInterface(&controller);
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
  std::optional<CSlopeValveOffsetsDlg> dlg_;
};

} // namespace

TEST_F(SlopeValveOffsetsDlgTest, TypedOffsetsAreLimitedTo0To999)
{
  CSlopeValveOffsetsDlg& dlg = Make();
  Open(dlg);
  EXPECT_EQ(Text(Item(dlg, CSlopeValveOffsetsDlg::kRaiseLabel)), L"Raise slope");
  // 400 is lowerOffset[1], not the 300 held at index 0.
  EXPECT_EQ(Text(Item(dlg, CSlopeValveOffsetsDlg::kLowerEdit)), L"400");
  Press(dlg, CSlopeValveOffsetsDlg::kRaiseSet);
  EXPECT_EQ(Last("StartCalibrationRaise"), "StartCalibrationRaise(0)");
  TypeInto(dlg, CSlopeValveOffsetsDlg::kRaiseEdit, CSlopeValveOffsetsDlg::kLowerEdit, L"1200");
  EXPECT_EQ(Last("SetRaiseElevationValveOffset"), "SetRaiseElevationValveOffset(0,999)");
  Press(dlg, CSlopeValveOffsetsDlg::kLowerSet);
  // The lower end is limited too: -5 is sent as 0.
  TypeInto(dlg, CSlopeValveOffsetsDlg::kLowerEdit, CSlopeValveOffsetsDlg::kRaiseEdit, L"-5");
  EXPECT_EQ(Last("SetLowerElevationValveOffset"), "SetLowerElevationValveOffset(1,0)");
}

TEST_F(SlopeValveOffsetsDlgTest, KnobStepsCloseTogetherSendLaterAndLeavingTheRowSendsTheShownValue)
{
  CSlopeValveOffsetsDlg& dlg = Make();
  Open(dlg);
  Press(dlg, CSlopeValveOffsetsDlg::kRaiseSet);
  Knob(dlg, 0);
  Knob(dlg, 1); // 101: sent, the first step
  // The clock moves by hand. 100 ms is inside the 500 ms limit, so the 102 is shown but held back.
  now += 100;
  Knob(dlg, 2); // 102: within 500 ms, waits
  EXPECT_EQ(CallsOf("SetRaiseElevationValveOffset"), (Strings{"SetRaiseElevationValveOffset(0,101)"}));
  EXPECT_EQ(Text(Item(dlg, CSlopeValveOffsetsDlg::kRaiseEdit)), L"102");
  // Pressing the active Set button again leaves the row. The held-back 102 is sent first and the
  // run is stopped after it, so the controller ends with the value on screen.
  Press(dlg, CSlopeValveOffsetsDlg::kRaiseSet);
  EXPECT_EQ(CallsOf("SetRaiseElevationValveOffset"),
            (Strings{"SetRaiseElevationValveOffset(0,101)", "SetRaiseElevationValveOffset(0,102)"}));
  EXPECT_EQ(Writes().back(), "StopCalibration()");
}

TEST_F(SlopeValveOffsetsDlgTest, NotConnectedBothEditsStayEmptyAndTheKnobDoesNothing)
{
  // The state has to change before Open, as that is when the edits are filled.
  controller.SetState(COMMS_DISCONNECTED);
  CSlopeValveOffsetsDlg& dlg = Make();
  Open(dlg);
  EXPECT_EQ(Text(Item(dlg, CSlopeValveOffsetsDlg::kRaiseEdit)), L"");
  EXPECT_EQ(Text(Item(dlg, CSlopeValveOffsetsDlg::kLowerEdit)), L"");
  controller.raiseOffset[0] = 0xFFFF;
  Press(dlg, CSlopeValveOffsetsDlg::kRaiseSet);
  // With no offset shown there is no value to add the 5 steps to, so nothing is sent. Cancel then
  // finds no change and asks no question.
  Knob(dlg, 0);
  Knob(dlg, 5);
  EXPECT_TRUE(CallsOf("SetRaiseElevationValveOffset").empty());
  Press(dlg, CSlopeValveOffsetsDlg::kCancel);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SlopeValveOffsetsDlgTest, CancelAnsweredNoRestoresTheEntryValues)
{
  CSlopeValveOffsetsDlg& dlg = Make();
  Open(dlg);
  Press(dlg, CSlopeValveOffsetsDlg::kLowerSet);
  Knob(dlg, 0);
  Knob(dlg, 9);
  // 400 + 9 = 409 went out at once as the first step, so the entry value has to be written back on
  // No.
  ASSERT_EQ(controller.lowerOffset[1], 409);
  answer = IDNO;
  Press(dlg, CSlopeValveOffsetsDlg::kCancel);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(controller.lowerOffset[1], 400);
  EXPECT_EQ(controller.raiseOffset[0], 100);
}

TEST_F(ValveOffsetsDlgTest, TheOnScreenKnobsUpButtonDialsTheActiveOffset)
{
  CValveOffsetsDlg& dlg = Make();
  Open(dlg);
  Press(dlg, CValveOffsetsDlg::kRaiseFirstSet);
  CKnobEmuButtonDlg* knob = dlg.Knob();
  ASSERT_NE(knob, nullptr);
  EXPECT_TRUE(::IsWindowVisible(knob->m_hWnd));
  // This first tick plays the part of Knob(dlg, 0) in the other tests: it gives the dialog a count
  // to measure from, so the clicks that follow count as steps.
  knob->Tick(); // the knob announces the count it starts from
  dlgtest::Pump();
  for (int i = 0; i < 2; ++i)
    ClickWindow(::GetDlgItem(knob->m_hWnd, CKnobEmuButtonDlg::kUp));
  // Clicks are gathered until the next tick. The two arrive together as one step of 2, taking 100
  // to 102.
  knob->Tick();
  dlgtest::Pump();
  EXPECT_EQ(Text(Item(dlg, CValveOffsetsDlg::kRaiseFirst)), L"102");
  EXPECT_EQ(Last("SetRaiseElevationValveOffset"), "SetRaiseElevationValveOffset(0,102)");
  Press(dlg, CValveOffsetsDlg::kRaiseFirstSet);
  // The on-screen knob is shown for as long as a row is active.
  EXPECT_FALSE(::IsWindowVisible(knob->m_hWnd));
}

TEST_F(ValveOffsetsDlgTest, ATouchOnTheCaptionOpensTheAdvancedDialogAndReadsTheOffsetsAgain)
{
  CValveAdvancedDlg advanced(&controller, 0);
  CValveOffsetsDlg& dlg = Make();
  dlg.SetAdvancedDialog(&advanced);
  Open(dlg);
  Press(dlg, CValveOffsetsDlg::kRaiseFirstSet);
  std::wstring title;
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run({[&] {
    title = Text(::GetActiveWindow());
    // Stands for a change made elsewhere; showing it proves that the offsets are read anew after
    // the inner dialog closes and not kept from Open.
    controller.raiseOffset[0] = 321; // changed while the advanced dialog was open
    ::PostMessageW(::GetActiveWindow(), WM_COMMAND, MAKEWPARAM(CValveAdvancedDlg::kCancel, BN_CLICKED), 0);
  }});
  // An ASSERT, because the next line clicks the button through this pointer.
  ASSERT_NE(dlg.TitleButton(), nullptr);
  ClickWindow(dlg.TitleButton());
  EXPECT_TRUE(script.Done());
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(title, L"Advanced Valve Settings");
  // Opening the advanced dialog ended the active row, and returning does not start it again.
  EXPECT_EQ(dlg.ActiveMode(), CValveOffsetsDlg::MODE_NONE);
  EXPECT_EQ(Text(Item(dlg, CValveOffsetsDlg::kRaiseFirst)), L"321");
}
