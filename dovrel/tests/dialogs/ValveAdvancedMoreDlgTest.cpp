// The control box's advanced settings dialog on a headless screen against the recording
// controller: rows limited to their ranges, knob sends paced with the shown value always
// reaching the box, the switch configuration confirmed on OK, Cancel restoring the entry values,
// the permanent memory reset and the LEDs.
#include "dovrel/dialogs/ValveAdvancedMoreDlg.h"
#include "ValveDialogsTestSupport.h"

#include <gtest/gtest.h>

using namespace valvedlgtest;
using Strings = std::vector<std::string>;

namespace {

// Exercises two kinds of setting that reach the controller differently. Number rows are sent while
// the operator edits them, with knob steps paced by the fixture's clock and any held-back value
// sent when the row is left or OK is pressed. The switch configuration waits for OK and a
// confirmed question. Cancel therefore has to write the entry values back, and closing turns the
// LEDs off. Tests check the recorded calls, often in exact order.
class ValveAdvancedMoreDlgTest : public ValveDialogsFixture {
protected:
  // switchRowsOnly hides the number rows, and dual changes the code carried by the first switch
  // item. The fixture's clock is set before Open so that no step is timed by real time.
  CValveAdvancedMoreDlg& Make(bool switchRowsOnly = false, bool dual = false)
  {
    dlg_.emplace(&controller, switchRowsOnly, dual);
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
  // Selects by position, not by code. No notification follows CB_SETCURSEL, so the dialog learns
  // of the choice when OK reads the combo.
  void Choose(CValveAdvancedMoreDlg& dlg, int index)
  {
    ::SendMessageW(Item(dlg, CValveAdvancedMoreDlg::kSwitchCombo), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    dlgtest::Pump();
  }
  std::optional<CValveAdvancedMoreDlg> dlg_;
};

} // namespace

TEST_F(ValveAdvancedMoreDlgTest, OpensWithTheControllersValuesAndSwitchConfiguration)
{
  controller.switchConfiguration = SWITCH_CONFIG_CAN_INPUT;
  // 0xFFFF is the "no value" marker: its row shows an empty text, not 65535.
  controller.mainfallCutOut = 0xFFFF;
  CValveAdvancedMoreDlg& dlg = Make();
  Open(dlg);
  EXPECT_EQ(Text(dlg.m_hWnd), L"Advanced Settings");
  EXPECT_EQ(Text(Item(dlg, CValveAdvancedMoreDlg::kDeadband)), L"5");
  EXPECT_EQ(Text(Item(dlg, CValveAdvancedMoreDlg::kSmartLink)), L"3");
  EXPECT_EQ(Text(Item(dlg, CValveAdvancedMoreDlg::kTimeConstant)), L"40");
  EXPECT_EQ(Text(Item(dlg, CValveAdvancedMoreDlg::kCutOut)), L"");
  EXPECT_EQ(dlg.SwitchCombo().GetCurSelItemData(), static_cast<DWORD>(SWITCH_CONFIG_CAN_INPUT));
  EXPECT_EQ(dlg.SwitchCombo().GetCount(), 7);
  EXPECT_TRUE(ReadOnly(Item(dlg, CValveAdvancedMoreDlg::kDeadband)));
}

TEST_F(ValveAdvancedMoreDlgTest, TheSimpleItemCarriesTwoWhenTheSimpleSwitchIsDual)
{
  controller.switchConfiguration = SWITCH_CONFIG_SIMPLE_DUAL;
  CValveAdvancedMoreDlg& dlg = Make(false, true);
  Open(dlg);
  // The controller's configuration is matched against item data. With dual set, item 0 carries the
  // dual code, so that configuration still selects the first item.
  EXPECT_EQ(dlg.SwitchCombo().GetCurSel(), 0);
  EXPECT_EQ(dlg.SwitchCombo().GetCurSelItemData(), static_cast<DWORD>(SWITCH_CONFIG_SIMPLE_DUAL));
}

TEST_F(ValveAdvancedMoreDlgTest, ADeadbandDialledPast15StaysAt15AndATypedSmartLinkOf12IsSentAs10)
{
  CValveAdvancedMoreDlg& dlg = Make();
  Open(dlg);
  Press(dlg, CValveAdvancedMoreDlg::kDeadbandSet);
  EXPECT_EQ(Last("SetLeftLED"), "SetLeftLED(15728640)");
  Knob(dlg, 0);
  // 5 + 30 = 35 is held at 15, and the held value is what both the edit and the controller get.
  Knob(dlg, 30);
  EXPECT_EQ(Text(Item(dlg, CValveAdvancedMoreDlg::kDeadband)), L"15");
  EXPECT_EQ(Last("SetElevationDeadband"), "SetElevationDeadband(15)");
  Press(dlg, CValveAdvancedMoreDlg::kSmartLinkSet);
  // The time constant edit is clicked first to take the focus away, so the click on the smart link
  // edit enters it afresh.
  TypeInto(dlg, CValveAdvancedMoreDlg::kSmartLink, CValveAdvancedMoreDlg::kTimeConstant, L"12");
  EXPECT_EQ(Last("SetSmartLink"), "SetSmartLink(10)");
  EXPECT_EQ(Text(Item(dlg, CValveAdvancedMoreDlg::kSmartLink)), L"10");
}

TEST_F(ValveAdvancedMoreDlgTest, AValueDialledTooSoonIsSentWhenItsRowIsLeft)
{
  CValveAdvancedMoreDlg& dlg = Make();
  Open(dlg);
  Press(dlg, CValveAdvancedMoreDlg::kTimeConstantSet);
  // Counts are absolute: 0 sets the start, 1 gives 40 + 1 = 41, and the later count 3 adds the
  // difference of 2 to make 43.
  Knob(dlg, 0);
  Knob(dlg, 1); // 41, sent
  now += 200;
  Knob(dlg, 3); // 43, too soon
  now += 200;
  Knob(dlg, 4); // 44, still too soon after the previous step
  // The steps to 43 and 44 were shown but not sent; each came 200 ms after the step before it.
  EXPECT_EQ(CallsOf("SetBladeTimeConstant"), (Strings{"SetBladeTimeConstant(41)"}));
  // Just over the 500 ms limit, so the next step goes out at once, and it carries the whole
  // current value of 45, skipping 43 and 44.
  now += 501;
  Knob(dlg, 5); // 45: more than 500 ms after the previous step
  EXPECT_EQ(Last("SetBladeTimeConstant"), "SetBladeTimeConstant(45)");
  now += 10;
  Knob(dlg, 6); // 46, too soon
  // Moving to another row counts as leaving this one, so the waiting 46 is sent even though only
  // 10 ms have passed.
  Press(dlg, CValveAdvancedMoreDlg::kCutOutSet);
  EXPECT_EQ(Last("SetBladeTimeConstant"), "SetBladeTimeConstant(46)");
}

TEST_F(ValveAdvancedMoreDlgTest, OkSendsTheShownValueAndTheConfirmedSwitchConfiguration)
{
  CValveAdvancedMoreDlg& dlg = Make();
  Open(dlg);
  Press(dlg, CValveAdvancedMoreDlg::kSmartLinkSet);
  Knob(dlg, 0);
  Knob(dlg, 1); // 4, sent
  Knob(dlg, 2); // 5, too soon
  Choose(dlg, 3); // "CAN Input"
  answer = IDCANCEL;
  Press(dlg, CValveAdvancedMoreDlg::kOk);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Advanced settings have been changed. Press OK to confirm these changes.");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OKCANCEL | MB_ICONEXCLAMATION));
  // The waiting 5 goes out on OK even though the question was answered with Cancel: that answer
  // holds back the switch configuration, not the row values.
  EXPECT_EQ(Last("SetSmartLink"), "SetSmartLink(5)");
  // Still open, the knob row lit again, nothing configured.
  EXPECT_TRUE(::IsWindow(dlg.m_hWnd));
  EXPECT_EQ(controller.Calls().back(), "SetLeftLED(15728640)");
  EXPECT_TRUE(CallsOf("SetSwitchConfiguration").empty());
  answer = IDOK;
  Press(dlg, CValveAdvancedMoreDlg::kOk);
  // Item 3 was chosen by position, but its item data 5 is what is sent.
  EXPECT_EQ(CallsOf("SetSwitchConfiguration"), (Strings{"SetSwitchConfiguration(5)"}));
  // The calls are the 4 and the 5 from before; the second OK finds nothing waiting and does not
  // repeat the 5.
  EXPECT_EQ(CallsOf("SetSmartLink").size(), 2u);
  Close(dlg); // as the modal loop ends it
  EXPECT_EQ(Writes().back(), "ClearRightLED()");
}

TEST_F(ValveAdvancedMoreDlgTest, OkWithoutAChangeAsksNothing)
{
  CValveAdvancedMoreDlg& dlg = Make();
  Open(dlg);
  Press(dlg, CValveAdvancedMoreDlg::kOk);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(CallsOf("SetSwitchConfiguration").empty());
}

TEST_F(ValveAdvancedMoreDlgTest, CancelRestoresTheEntryValuesAndLeavesMissingOnesAndTheLEDsGoOff)
{
  // A missing value gives Cancel nothing to restore, so no cut-out call may appear in the list
  // below.
  controller.mainfallCutOut = 0xFFFF;
  CValveAdvancedMoreDlg& dlg = Make();
  Open(dlg);
  Press(dlg, CValveAdvancedMoreDlg::kDeadbandSet);
  Knob(dlg, 0);
  Knob(dlg, 4);
  // 5 + 4 = 9 has already reached the controller, so Cancel needs to undo it there and not just on
  // screen.
  ASSERT_EQ(controller.elevationDeadband, 9);
  controller.Clear();
  Press(dlg, CValveAdvancedMoreDlg::kCancel);
  Close(dlg); // as the modal loop ends it
  // All present rows are written back, including the smart link and time constant that were never
  // touched. The LEDs are cleared after the values.
  EXPECT_EQ(Writes(), (Strings{"SetElevationDeadband(5)", "SetSmartLink(3)", "SetBladeTimeConstant(40)",
                               "ClearLeftLED()", "ClearRightLED()"}));
}

TEST_F(ValveAdvancedMoreDlgTest, ResetEEAnsweredCancelStaysOpenWithTheLEDOff)
{
  CValveAdvancedMoreDlg& dlg = Make();
  Open(dlg);
  Press(dlg, CValveAdvancedMoreDlg::kDeadbandSet);
  answer = IDCANCEL;
  Press(dlg, CValveAdvancedMoreDlg::kResetEE);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Reset permanent memory to factory defaults?");
  // The active row's LED goes off with the press on reset, and refusing the question does not
  // light it again.
  EXPECT_EQ(controller.Calls().back(), "ClearLeftLED()");
  EXPECT_TRUE(::IsWindow(dlg.m_hWnd));
  EXPECT_FALSE(dlg.PermanentMemoryReset());
  answer = IDOK;
  Press(dlg, CValveAdvancedMoreDlg::kResetEE);
  EXPECT_EQ(CallsOf("ResetEEPROM").size(), 1u);
  // The refused question, the accepted question and the closing information box make three.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[2].type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
  EXPECT_TRUE(dlg.PermanentMemoryReset());
}

TEST_F(ValveAdvancedMoreDlgTest, WithSwitchRowsOnlyTheValueRowsAreHiddenAndNotRead)
{
  CValveAdvancedMoreDlg& dlg = Make(true);
  Open(dlg);
  EXPECT_FALSE(::IsWindowVisible(Item(dlg, CValveAdvancedMoreDlg::kDeadband)));
  EXPECT_FALSE(::IsWindowVisible(Item(dlg, CValveAdvancedMoreDlg::kCutOutLabel)));
  EXPECT_FALSE(Visible(dlg.Button(CValveAdvancedMoreDlg::kSmartLinkSet)));
  EXPECT_TRUE(CallsOf("SmartLink").empty());
  // Cancel normally writes the entry values back. Here the rows were not in use, so there is
  // nothing to restore and no setter may be called.
  Press(dlg, CValveAdvancedMoreDlg::kCancel);
  EXPECT_TRUE(CallsOf("SetSmartLink").empty());
}
