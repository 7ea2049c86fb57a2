// The advanced valve settings dialog on a headless screen against the recording controller: the
// combos shown per valve type, the one record sent to both outputs after the operator confirms
// it, the drive frequencies offered, and the joystick nulls limited to 35 to 65.
#include "dovrel/dialogs/ValveAdvancedDlg.h"
#include "dovrel/dialogs/ValveAdvancedMoreDlg.h"
#include "ValveDialogsTestSupport.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

using namespace valvedlgtest;
using Strings = std::vector<std::string>;

namespace {

// Runs the dialog against a controller that records each call as text, so tests compare both what
// the screen shows and what was sent. Make wires in the controller and the fixture's clock, Choose
// and the inherited Press, Knob and TypeInto act as the operator, and CallsOf, Last and Writes
// read the calls back. Message boxes are recorded in boxes and answered with answer, which must be
// set before the press that asks. Time stands still unless a test moves now.
class ValveAdvancedDlgTest : public ValveDialogsFixture {
protected:
  // The tick source is replaced before the dialog opens, so knob pacing depends on now and not on
  // how fast the test runs.
  CValveAdvancedDlg& Make()
  {
    dlg_.emplace(&controller, 0);
    dlg_->SetTickSource(Clock());
    return *dlg_;
  }
  // Window first, then the dialog object, then the base fixture. Tests that closed the dialog
  // themselves pass through Close a second time here.
  void TearDown() override
  {
    if (dlg_)
      Close(*dlg_);
    dlg_.reset();
    ValveDialogsFixture::TearDown();
  }
  // Chooses the combo item whose data is `data`, as the operator's choice ends.
  void Choose(CValveAdvancedDlg& dlg, UINT id, DWORD data)
  {
    HWND box = Item(dlg, id);
    const int count = static_cast<int>(::SendMessageW(box, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
      if (static_cast<DWORD>(::SendMessageW(box, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == data)
        ::SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    ::SendMessageW(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), reinterpret_cast<LPARAM>(box));
    dlgtest::Pump();
  }
  bool Shown(CValveAdvancedDlg& dlg, UINT id) { return ::IsWindowVisible(Item(dlg, id)) != 0; }
  std::optional<CValveAdvancedDlg> dlg_;
};

} // namespace

TEST_F(ValveAdvancedDlgTest, OpensWithTheFirstOutputsSettingsSelected)
{
  // The level 17 is shown as the number itself, while the other codes come out as texts such as
  // "244 Hz" or "Sink".
  controller.valveSettings = ValveSettings{4, 0, 9, 17, 3, 15, 2};
  CValveAdvancedDlg& dlg = Make();
  Open(dlg);
  EXPECT_EQ(Text(dlg.m_hWnd), L"Advanced Valve Settings");
  // Comparing the whole list also proves that opening reads the settings once, for output 0, and
  // does not ask for output 1.
  EXPECT_EQ(CallsOf("GetValveSettings"), (Strings{"GetValveSettings(0,1)"}));
  EXPECT_EQ(Text(Item(dlg, CValveAdvancedDlg::kValveType)), L"Proportional PWM");
  EXPECT_EQ(Text(Item(dlg, CValveAdvancedDlg::kFrequency)), L"244 Hz");
  EXPECT_EQ(Text(Item(dlg, CValveAdvancedDlg::kLevel)), L"17");
  EXPECT_EQ(Text(Item(dlg, CValveAdvancedDlg::kDither)), L"22.5 Hz");
  EXPECT_EQ(Text(Item(dlg, CValveAdvancedDlg::kCurrent)), L"4.80 A");
  EXPECT_EQ(Text(Item(dlg, CValveAdvancedDlg::kPercentage)), L"6.0%");
  EXPECT_EQ(Text(Item(dlg, CValveAdvancedDlg::kOutput)), L"Sink");
}

TEST_F(ValveAdvancedDlgTest, TheDriveFrequencyComboNeverOffersCode8)
{
  CValveAdvancedDlg& dlg = Make();
  Open(dlg);
  VU21ComboBox& box = dlg.ComboBox(CValveAdvancedDlg::FREQUENCY);
  ASSERT_EQ(box.GetCount(), 15);
  // Streaming i names the offending position if the check fails.
  for (int i = 0; i < box.GetCount(); ++i)
    EXPECT_NE(box.GetItemData(i), 8u) << i;
  EXPECT_EQ(dlg.ComboBox(CValveAdvancedDlg::VALVE_TYPE).GetCount(), 17);
}

TEST_F(ValveAdvancedDlgTest, TheCombosShownFollowTheChosenValveType)
{
  using V = CValveAdvancedDlg;
  struct Case {
    DWORD type;
    bool output, frequency, level, dither, current, percentage, nulls;
  };
  // One row per valve type, with flags in the order of the struct. Type 4 shows every combo but no
  // nulls, type 5 shows the nulls alone, and type 17 shows nothing.
  const Case cases[] = {
      {0, true, true, false, false, true, true, false},   {1, true, false, true, true, true, true, false},
      {11, true, false, true, true, true, true, false},   {3, false, false, true, true, true, false, false},
      {4, true, true, true, true, true, true, false},     {5, false, false, false, false, false, false, true},
      {17, false, false, false, false, false, false, false},
  };
  CValveAdvancedDlg& dlg = Make();
  Open(dlg);
  // The same dialog goes through all rows, so each choice must also hide what the one before had
  // shown: going from type 4 to 5 hides the combos, and going on to 17 hides the nulls again.
  for (const Case& c : cases) {
    Choose(dlg, V::kValveType, c.type);
    EXPECT_EQ(Shown(dlg, V::kOutput), c.output) << c.type;
    EXPECT_EQ(Shown(dlg, V::kOutputLabel), c.output) << c.type;
    EXPECT_EQ(Shown(dlg, V::kFrequency), c.frequency) << c.type;
    EXPECT_EQ(Shown(dlg, V::kLevel), c.level) << c.type;
    EXPECT_EQ(Shown(dlg, V::kDither), c.dither) << c.type;
    EXPECT_EQ(Shown(dlg, V::kCurrent), c.current) << c.type;
    EXPECT_EQ(Shown(dlg, V::kPercentage), c.percentage) << c.type;
    // The elevation edit and the tilt button stand for the two null rows, which appear and
    // disappear together.
    EXPECT_EQ(Shown(dlg, V::kElevNull), c.nulls) << c.type;
    EXPECT_EQ(Visible(dlg.Button(V::kTiltNullSet)), c.nulls) << c.type;
  }
}

TEST_F(ValveAdvancedDlgTest, OkWithoutAChangeSendsNothingAndAfterAChangeAsksAndSendsOneRecordToBoth)
{
  CValveAdvancedDlg& dlg = Make();
  Open(dlg);
  Press(dlg, CValveAdvancedDlg::kOk);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(CallsOf("SetValveSettings").empty());
  Close(dlg);
  CValveAdvancedDlg& again = Make();
  Open(again);
  // The type goes first, as level is a combo that type 3 shows.
  Choose(again, CValveAdvancedDlg::kValveType, 3);
  Choose(again, CValveAdvancedDlg::kLevel, 9);
  // Refusing the question sends nothing and leaves the dialog usable, so the next OK asks again
  // with the same choices.
  answer = IDCANCEL;
  Press(again, CValveAdvancedDlg::kOk);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Valve settings have been changed. Press OK to confirm these changes.");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OKCANCEL | MB_ICONEXCLAMATION));
  EXPECT_TRUE(CallsOf("SetValveSettings").empty());
  answer = IDOK;
  Press(again, CValveAdvancedDlg::kOk);
  // Both records carry type 3 and level 9 and differ only in the leading output number. Fields
  // left alone go out with their present values, here 0.
  EXPECT_EQ(CallsOf("SetValveSettings"),
            (Strings{"SetValveSettings(0,3,0,0,9,0,0,0)", "SetValveSettings(1,3,0,0,9,0,0,0)"}));
}

TEST_F(ValveAdvancedDlgTest, JoystickNullsStayWithin35To65)
{
  controller.valveSettings.valveType = 5;
  CValveAdvancedDlg& dlg = Make();
  Open(dlg);
  EXPECT_EQ(Text(Item(dlg, CValveAdvancedDlg::kElevNull)), L"50");
  Press(dlg, CValveAdvancedDlg::kElevNullSet);
  EXPECT_EQ(Last("StartCalibration"), "StartCalibration()");
  // Knob takes an absolute count, so the first one merely sets the starting point. The next, 40,
  // would make 50 + 40 = 90 and is held at 65, both on screen and in the call.
  Knob(dlg, 0);
  Knob(dlg, 40);
  EXPECT_EQ(Text(Item(dlg, CValveAdvancedDlg::kElevNull)), L"65");
  EXPECT_EQ(Last("SetJoystickElevNull"), "SetJoystickElevNull(65)");
  Press(dlg, CValveAdvancedDlg::kTiltNullSet);
  // The elevation edit is clicked first so that the tilt edit gains the focus anew. The typed 20
  // lies below the range and is sent as 35.
  TypeInto(dlg, CValveAdvancedDlg::kTiltNull, CValveAdvancedDlg::kElevNull, L"20");
  EXPECT_EQ(Last("SetJoystickTiltNull"), "SetJoystickTiltNull(35)");
  // Pressing the Set button of the active row again ends that row, and valve control is switched
  // off as the last write.
  Press(dlg, CValveAdvancedDlg::kTiltNullSet);
  EXPECT_EQ(Writes().back(), "DisableValveControl()");
}

TEST_F(ValveAdvancedDlgTest, AKnobNullDialledTooSoonIsSentWhenTheNullIsLeft)
{
  controller.valveSettings.valveType = 5;
  CValveAdvancedDlg& dlg = Make();
  Open(dlg);
  Press(dlg, CValveAdvancedDlg::kTiltNullSet);
  Knob(dlg, 0);
  Knob(dlg, 1); // 46, sent
  now += 100;
  Knob(dlg, 2); // 47, too soon
  EXPECT_EQ(CallsOf("SetJoystickTiltNull"), (Strings{"SetJoystickTiltNull(46)"}));
  // Leaving the row flushes the value held back by the pacing. Without this the screen would show
  // 47 while the controller kept 46.
  Press(dlg, CValveAdvancedDlg::kTiltNullSet);
  EXPECT_EQ(CallsOf("SetJoystickTiltNull"), (Strings{"SetJoystickTiltNull(46)", "SetJoystickTiltNull(47)"}));
}

TEST_F(ValveAdvancedDlgTest, MoreOpensTheAdvancedSettingsAndReadsAgainAfterAReset)
{
  CValveAdvancedMoreDlg more(&controller, false, false);
  CValveAdvancedDlg& dlg = Make();
  dlg.SetMoreDialog(&more);
  Open(dlg);
  answer = IDOK;
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  // The script posts the reset and no closing command, so the confirmed reset itself must end the
  // inner dialog for the press below to return.
  script.Run({[&] {
    ::PostMessageW(::GetActiveWindow(), WM_COMMAND, MAKEWPARAM(CValveAdvancedMoreDlg::kResetEE, BN_CLICKED), 0);
  }});
  // Drops the calls made while opening, so the single GetValveSettings found at the end is the
  // read after the reset.
  controller.Clear();
  Press(dlg, CValveAdvancedDlg::kMore);
  EXPECT_TRUE(script.Done());
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(CallsOf("ResetEEPROM").size(), 1u);
  EXPECT_EQ(CallsOf("GetValveSettings"), (Strings{"GetValveSettings(0,1)"}));
}
