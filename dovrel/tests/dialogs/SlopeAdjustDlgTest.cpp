// The slope adjust dialog and its two bases on a headless screen, with real clicks, keys and
// knob messages: dialling a slope up to its limit, the valve gain's limit, the locked slope that
// needs a value, Cancel taking every change back, the update thread that shows new readings and
// ends with the dialog.
#include "dovrel/dialogs/SlopeAdjustDlg.h"
#include "DialogsTestSupport.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "pemrin/BitmapButton.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace dialogtest;

namespace {

using namespace std::chrono_literals;
// Upper limit for the one wait here that depends on the update thread.
constexpr auto kPatience = 10s;

// Slopes are held as angles in radians and shown as 100 times their tangent, so 0.02 rad reads
// 2.00% and 100.00% is a quarter of pi. The dialog works on the plain pointers it is given, and
// the tests watch the sensors' recorded calls and values from outside. A test that needs other
// sensor values sets them before Make, since the dialog starts from what it finds.
class SlopeAdjust : public DialogsFixture {
protected:
  // Emplacing destroys a dialog built by an earlier call, so a reference from that call must not
  // be used any more.
  CSlopeAdjustDlg& Make(bool survey = false)
  {
    dlg_.emplace(&cross, &main, &blade, &rotation, &implement, survey, nullptr, 0);
    // With no pause each gain step reaches the valves at once, so a test can read the sensor's
    // gain right after the knob. A test about the pause sets its own afterwards.
    dlg_->SetGainPause(0);
    return *dlg_;
  }
  void TearDown() override
  {
    // Also reached when a test stops at a failed assertion with its window still open. The dialog
    // goes before the base fixture is taken down.
    if (dlg_)
      Close(*dlg_);
    dlg_.reset();
    DialogsFixture::TearDown();
  }
  void PressButton(UINT id)
  {
    VU21BitmapButton* button = dlg_->Button(id);
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_NE(button, nullptr) << id;
    ClickWindow(button);
  }
  // Clicks into an edit (after another, so that it takes the focus anew) and types.
  void TypeInto(UINT id, const wchar_t* text)
  {
    // The cross edit serves as the other edit when the fixed edit itself is the target; otherwise
    // both clicks would land on one edit and the focus would not move.
    ClickWindow(Item(*dlg_, CSlopeAdjustDlg::kFixedEdit == id ? CSlopeAdjustDlg::kCrossEdit
                                                              : CSlopeAdjustDlg::kFixedEdit));
    ClickWindow(Item(*dlg_, id));
    Type(text);
  }

  // Members are built in this order and destroyed in reverse: the implement needs the file in its
  // constructor, and the dialog, last here, is gone before the sensors and the implement it points
  // to.
  std::unique_ptr<CXMLMachineFile> file = implementtest::EmptyMachineFile();
  implementtest::PlainImplement implement{L"Blade", *file};
  TestSlopeSensor cross{SLOPE_AXIS_CROSS};
  TestSlopeSensor main{SLOPE_AXIS_MAIN, 0.02};
  TestSlopeSensor blade{SLOPE_AXIS_MAIN};
  CNoRotationSensor rotation;
  std::optional<CSlopeAdjustDlg> dlg_;
};

} // namespace

TEST_F(SlopeAdjust, OpensWithTheLiveSlopesAndEveryEditReadOnly)
{
  CSlopeAdjustDlg& dlg = Make();
  Open(dlg);
  EXPECT_EQ(Text(dlg.m_hWnd), L"Adjust Slope");
  EXPECT_EQ(dlg.KnobMode(), CSlopeAdjustDlg::KNOB_NONE);
  EXPECT_EQ(Text(Item(dlg, CSlopeAdjustDlg::kMainEdit)), L"2.00%");
  EXPECT_EQ(Text(Item(dlg, CSlopeAdjustDlg::kCrossEdit)), L"0.00%");
  for (UINT id : {CSlopeAdjustDlg::kCrossEdit, CSlopeAdjustDlg::kMainEdit, CSlopeAdjustDlg::kBladeEdit,
                  CSlopeAdjustDlg::kFixedEdit})
    EXPECT_TRUE(ReadOnly(Item(dlg, id))) << id;
  // No valve gain anywhere: its row is hidden; no status dialog: no info buttons; the
  // implement does not rotate: no rotation row.
  EXPECT_FALSE(::IsWindowVisible(Item(dlg, CSlopeAdjustDlg::kGainEdit)));
  EXPECT_FALSE(Visible(dlg.Button(CSlopeAdjustDlg::kGainSet)));
  EXPECT_FALSE(Visible(dlg.Button(CSlopeAdjustDlg::kInfo)));
  EXPECT_FALSE(Visible(dlg.Button(CSlopeAdjustDlg::kAuxInfo)));
  EXPECT_FALSE(::IsWindowVisible(Item(dlg, CSlopeAdjustDlg::kRotationEdit)));
  EXPECT_TRUE(Visible(dlg.Button(CSlopeAdjustDlg::kCrossSet)));
  EXPECT_TRUE(dlg.UpdateThreadRunning());
}

TEST_F(SlopeAdjust, AThousandKnobCountsDialTheCrossSlopeToOneHundredPercentAndNoFurther)
{
  CSlopeAdjustDlg& dlg = Make();
  Open(dlg);
  PressButton(CSlopeAdjustDlg::kCrossSet);
  EXPECT_EQ(dlg.KnobMode(), CSlopeAdjustDlg::KNOB_CROSS);
  EXPECT_EQ(cross.starts, 1);
  EXPECT_FALSE(ReadOnly(Item(dlg, CSlopeAdjustDlg::kCrossEdit)));
  ASSERT_NE(dlg.Knob(), nullptr);
  EXPECT_TRUE(::IsWindowVisible(dlg.Knob()->m_hWnd));
  Knob(dlg, 40); // the first message only tells the count
  EXPECT_TRUE(cross.measured.empty());
  // 1040 - 40 = 1000 counts of 0.1 % each, from 0 % to exactly 100 %.
  Knob(dlg, 1040);
  EXPECT_EQ(Text(Item(dlg, CSlopeAdjustDlg::kCrossEdit)), L"100.00%");
  ASSERT_FALSE(cross.measured.empty());
  // The cross sensor takes the opposite sign of the shown cross slope.
  EXPECT_NEAR(cross.measured.back(), -kPi / 4, 1e-12);
  Knob(dlg, 1540);
  EXPECT_EQ(Text(Item(dlg, CSlopeAdjustDlg::kCrossEdit)), L"100.00%");
  EXPECT_NEAR(cross.measured.back(), -kPi / 4, 1e-12);
  // The second press ends the mode and the calibration.
  PressButton(CSlopeAdjustDlg::kCrossSet);
  EXPECT_EQ(dlg.KnobMode(), CSlopeAdjustDlg::KNOB_NONE);
  EXPECT_EQ(cross.stops, 1);
  EXPECT_TRUE(ReadOnly(Item(dlg, CSlopeAdjustDlg::kCrossEdit)));
  EXPECT_FALSE(::IsWindowVisible(dlg.Knob()->m_hWnd));
}

TEST_F(SlopeAdjust, AKnobTurnOnAnEmptySlopeDoesNothing)
{
  // An invalid slope leaves the edit empty, so the counts have no value to start from; taking it
  // as 0 would send the sensor a made-up slope of 2.5 %.
  main.SetSlopeValid(false);
  CSlopeAdjustDlg& dlg = Make();
  Open(dlg);
  EXPECT_EQ(Text(Item(dlg, CSlopeAdjustDlg::kMainEdit)), L"");
  PressButton(CSlopeAdjustDlg::kMainSet);
  Knob(dlg, 0);
  Knob(dlg, 25);
  EXPECT_EQ(Text(Item(dlg, CSlopeAdjustDlg::kMainEdit)), L"");
  EXPECT_TRUE(main.measured.empty());
}

TEST_F(SlopeAdjust, ATypedValveGainIsLimitedTo350)
{
  cross.hasGain = true;
  cross.gain = 120;
  CSlopeAdjustDlg& dlg = Make();
  Open(dlg);
  EXPECT_EQ(Text(Item(dlg, CSlopeAdjustDlg::kGainEdit)), L"120");
  PressButton(CSlopeAdjustDlg::kGainSet);
  TypeInto(CSlopeAdjustDlg::kGainEdit, L"500");
  EXPECT_EQ(cross.gain, 350);
  EXPECT_EQ(Text(Item(dlg, CSlopeAdjustDlg::kGainEdit)), L"350");
  EXPECT_TRUE(dlg.Changed());
  // The knob dials from there, within 0..350.
  Knob(dlg, 0);
  Knob(dlg, 10);
  EXPECT_EQ(cross.gain, 350);
  // From 10 to -20 is 30 steps down, 350 - 30 = 320. The 10 steps turned past the limit are not
  // saved up, or this would end at 330.
  Knob(dlg, -20);
  EXPECT_EQ(cross.gain, 320);
}

// A gain entered whole (from the keypad or pasted) past the 32-bit range is limited as any other.
TEST_F(SlopeAdjust, AValveGainEnteredBeyondTheIntegerRangeIsLimitedTo0Or350)
{
  cross.hasGain = true;
  cross.gain = 120;
  CSlopeAdjustDlg& dlg = Make();
  Open(dlg);
  PressButton(CSlopeAdjustDlg::kGainSet);
  EnterGainsPastTheIntRange(dlg, CSlopeAdjustDlg::kGainEdit, [this] { return cross.gain; });
}

TEST_F(SlopeAdjust, KnobStepsInsideTheGainPauseAreShownAndTheLastReachesTheValvesWhenDiallingEnds)
{
  cross.hasGain = true;
  cross.gain = 100;
  CSlopeAdjustDlg& dlg = Make();
  dlg.SetGainPause(600000); // every step below comes inside the pause
  Open(dlg);
  PressButton(CSlopeAdjustDlg::kGainSet);
  Knob(dlg, 0);
  // 100 + 5 is 105, and the next message, 7 counts on, makes it 112. Both are only shown, as the
  // sensor's list of received gains stays empty.
  Knob(dlg, 5);
  Knob(dlg, 12);
  EXPECT_EQ(Text(Item(dlg, CSlopeAdjustDlg::kGainEdit)), L"112");
  EXPECT_TRUE(cross.gains.empty());
  // Ending the mode has to hand over the pending gain; otherwise the edit would show 112 while the
  // valves kept 100. Only the last value goes out, the 105 is dropped.
  PressButton(CSlopeAdjustDlg::kGainSet);
  ASSERT_EQ(cross.gains.size(), 1u);
  EXPECT_EQ(cross.gains[0], 112);
}

TEST_F(SlopeAdjust, OkWithTheSlopeLockedButNoFixedSlopeStaysOpen)
{
  cross.SetSlopeValid(false); // nothing to take the fixed slope from
  CSlopeAdjustDlg& dlg = Make();
  Open(dlg);
  EXPECT_EQ(dlg.FixedSlope(), kUnset);
  ClickWindow(Item(dlg, CSlopeAdjustDlg::kLockedCheck));
  ClickWindow(dlg.OkButton());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Null value not allowed");
  EXPECT_EQ(boxes[0].type & 0xF0u, static_cast<UINT>(MB_ICONSTOP));
  EXPECT_TRUE(::IsWindowVisible(dlg.m_hWnd));
  double locked = 0.0;
  EXPECT_FALSE(cross.LockedSlope(locked, true));
  // Cleared again, OK closes and leaves the slope unlocked.
  ClickWindow(Item(dlg, CSlopeAdjustDlg::kLockedCheck));
  ClickWindow(dlg.OkButton());
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd));
  EXPECT_GE(cross.cancels, 1);
}

TEST_F(SlopeAdjust, OkLocksTheCrossSlopeAtTheDialledFixedSlope)
{
  CSlopeAdjustDlg& dlg = Make();
  Open(dlg);
  ClickWindow(Item(dlg, CSlopeAdjustDlg::kLockedCheck));
  PressButton(CSlopeAdjustDlg::kFixedSet);
  Knob(dlg, 0);
  Knob(dlg, 30); // from 0 % to 3 %
  ClickWindow(dlg.OkButton());
  EXPECT_TRUE(boxes.empty());
  double locked = 0.0;
  EXPECT_TRUE(cross.LockedSlope(locked, true));
  // 3 % is kept as the angle atan(0.03), about 0.02999 rad. The sign is that of the shown slope,
  // not turned round as for a calibration.
  EXPECT_NEAR(locked, std::atan(0.03), 1e-12);
  EXPECT_TRUE(dlg.Changed());
}

TEST_F(SlopeAdjust, CancelAfterOnlyLookingAsksNothing)
{
  CSlopeAdjustDlg& dlg = Make();
  Open(dlg);
  ClickWindow(dlg.CancelButton());
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd));
  EXPECT_FALSE(dlg.Changed());
}

TEST_F(SlopeAdjust, CancelAnsweredNoRestoresTheEntryValuesAndClearsTheChangedFlag)
{
  cross.hasGain = true;
  cross.gain = 200;
  main.offset = 0.004;
  implement.SetFixedCrossSlope(0.0);
  CSlopeAdjustDlg& dlg = Make();
  Open(dlg);
  // Read after opening, because this is the fixed slope the dialog itself starts from and has to
  // put back.
  const double entryFixed = dlg.FixedSlope();
  PressButton(CSlopeAdjustDlg::kMainSet);
  Knob(dlg, 0);
  Knob(dlg, 15);
  EXPECT_NE(main.offset, 0.004);
  PressButton(CSlopeAdjustDlg::kGainSet);
  // Changing rows starts a new count: 100 is only the base and 90 then means 10 steps down, 200 to
  // 190. Counted on from 15, the gain would jump up instead.
  Knob(dlg, 100);
  Knob(dlg, 90);
  EXPECT_EQ(cross.gain, 190);
  EXPECT_TRUE(dlg.Changed());
  answer = IDNO;
  ClickWindow(dlg.CancelButton());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Save changes ?");
  EXPECT_EQ(boxes[0].type & 0x0Fu, static_cast<UINT>(MB_YESNO));
  EXPECT_EQ(cross.gain, 200);
  EXPECT_EQ(main.offset, 0.004);
  ASSERT_FALSE(main.initialOffsets.empty());
  EXPECT_EQ(main.initialOffsets.back(), 0.004);
  EXPECT_EQ(implement.GetFixedCrossSlope(false), entryFixed);
  EXPECT_FALSE(dlg.Changed());
  EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd));
}

TEST_F(SlopeAdjust, CancelAnsweredYesKeepsTheChanges)
{
  CSlopeAdjustDlg& dlg = Make();
  Open(dlg);
  PressButton(CSlopeAdjustDlg::kMainSet);
  Knob(dlg, 0);
  Knob(dlg, 15);
  const double dialled = main.offset;
  answer = IDYES;
  ClickWindow(dlg.CancelButton());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(main.offset, dialled);
  EXPECT_TRUE(main.initialOffsets.empty());
  EXPECT_TRUE(dlg.Changed());
}

TEST_F(SlopeAdjust, NewReadingsShowOnTheImplementsEventAndTheThreadEndsWithTheDialog)
{
  CSlopeAdjustDlg& dlg = Make();
  dlg.SetUpdateTimeout(INFINITE); // only the event wakes it
  Open(dlg);
  main.NewSlope(0.05);
  ::SetEvent(implement.ChangeEvent());
  // The refresh has to be handled on this thread, which owns the window, so the condition pumps
  // messages on each try; a plain sleep would leave the edit as it was.
  EXPECT_TRUE(testsupport::WaitFor(
      [&] {
        dlgtest::Pump();
        return Text(Item(dlg, CSlopeAdjustDlg::kMainEdit)) == L"5.00%";
      },
      kPatience));
  // A row being dialled is left alone.
  PressButton(CSlopeAdjustDlg::kMainSet);
  main.NewSlope(0.07);
  ::SetEvent(implement.ChangeEvent());
  ::SendMessageW(dlg.m_hWnd, CSlopeAdjustDlg::kNewDataMessage, 0, 0);
  // SendMessage has handled the refresh before it returns, so the old text is a real result and
  // not just a message that has yet to arrive.
  EXPECT_EQ(Text(Item(dlg, CSlopeAdjustDlg::kMainEdit)), L"5.00%");
  dlg.DestroyWindow();
  // Destroying the window has to end the thread before it returns, as the check follows with no
  // wait.
  EXPECT_FALSE(dlg.UpdateThreadRunning());
}

TEST_F(SlopeAdjust, LeftAndRightMainSensorsRenameTheRowsAndABladeNotInUseHidesItsRow)
{
  {
    CSlopeAdjustDlg& dlg = Make();
    dlg.SetMainAndBladeAreLeftAndRight(true);
    Open(dlg);
    EXPECT_EQ(Text(Item(dlg, CSlopeAdjustDlg::kMainLabel)), L"Left Main Slope");
    EXPECT_EQ(Text(Item(dlg, CSlopeAdjustDlg::kBladeLabel)), L"Right Main Slope");
    Close(dlg);
  }
  // With one of the two not in use there is no left and right pair, so the main row must not be
  // called left although the flag is set.
  blade.inUse = false;
  CSlopeAdjustDlg& dlg = Make();
  dlg.SetMainAndBladeAreLeftAndRight(true);
  Open(dlg);
  EXPECT_NE(Text(Item(dlg, CSlopeAdjustDlg::kMainLabel)), L"Left Main Slope");
  EXPECT_FALSE(::IsWindowVisible(Item(dlg, CSlopeAdjustDlg::kBladeEdit)));
  EXPECT_FALSE(::IsWindowVisible(Item(dlg, CSlopeAdjustDlg::kBladeLabel)));
  EXPECT_FALSE(Visible(dlg.Button(CSlopeAdjustDlg::kBladeSet)));
}

TEST_F(SlopeAdjust, SurveyTakesTheCrossSlopeAsTheImplementsFixedSlope)
{
  // 0.03 rad, taken over as the angle itself and not as 3 %: atan(0.03) would miss the tolerance
  // of 1e-12 below.
  cross.NewSlope(0.03);
  CSlopeAdjustDlg& dlg = Make(true);
  Open(dlg);
  EXPECT_FALSE(::IsWindowVisible(Item(dlg, CSlopeAdjustDlg::kLockedCheck)))
      << "the survey button replaces it";
  ASSERT_TRUE(Visible(dlg.Button(CSlopeAdjustDlg::kSurvey)));
  PressButton(CSlopeAdjustDlg::kSurvey);
  // No rotation: the cross slope as it stands.
  EXPECT_NEAR(implement.GetFixedCrossSlope(false), 0.03, 1e-12);
  EXPECT_NEAR(dlg.FixedSlope(), 0.03, 1e-12);
  EXPECT_TRUE(dlg.Changed());
}
