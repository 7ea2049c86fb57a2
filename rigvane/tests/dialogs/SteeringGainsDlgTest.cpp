// The steering gains dialog on the headless screen: gains shown × 100, the Set buttons choosing
// the gain the knob dials, knob steps and typed values clamped to 0..999 and sent to the steering
// controller (knob steps at most once a second on the test's clock), and Cancel's question.
#include "rigvane/dialogs/SteeringGainsDlg.h"

#include "dovrel/implement/KnobEmuButtonDlg.h"
#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/support/implement/RecordingSteering.h"
#include "pemrin/BitmapButton.h"
#include "testsupport/NoNumbers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace steeringgainstest {

// A steering controller that keeps its six gains and every gain written to it.
class GainSteering : public implementtest::RecordingSteering {
public:
  bool CanDoSteerinGain() override { return true; }
  bool AllowSteeringGainSet() override { return allowSet; }
  // The index used here, 0 to 5, is also the row number in the dialog's edits, labels and Set
  // buttons, so a test can compare rows and written gains by one number.
  double SteeringGainFront() override { return gains[0]; }
  double SteeringGainRear() override { return gains[1]; }
  double CrossTrackGainFront() override { return gains[2]; }
  double CrossTrackGainRear() override { return gains[3]; }
  double CrossTrackRadiusGainFront() override { return gains[4]; }
  double CrossTrackRadiusGainRear() override { return gains[5]; }
  void SetSteeringGainFront(double g) override { Write(0, g); }
  void SetSteeringGainRear(double g) override { Write(1, g); }
  void SetCrossTrackGainFront(double g) override { Write(2, g); }
  void SetCrossTrackGainRear(double g) override { Write(3, g); }
  void SetCrossTrackRadiusGainFront(double g) override { Write(4, g); }
  void SetCrossTrackRadiusGainRear(double g) override { Write(5, g); }

  // The opening values cover a fraction finer than a hundredth (1.234), both ends of the range
  // (9.99 and 0.0) and 0.29, which has no exact double.
  std::array<double, 6> gains{1.234, 0.5, 0.29, 2.0, 9.99, 0.0};
  struct Written {
    int index;
    double gain;
  };
  // Gains in the order they were sent, which lets a test count the sends as well as see the last
  // value.
  std::vector<Written> written;
  bool allowSet = false;

private:
  // Updates the gain as well as the log, so a later read through the getters returns what was
  // written.
  void Write(int index, double gain)
  {
    gains[index] = gain;
    written.push_back({index, gain});
  }
};

class SteeringGainsTest : public dialogtest::DialogsFixture {
protected:
  // Runs also for a test that has closed the dialog itself, as dlg is still set then. The dialog
  // is freed before the base fixture goes down.
  void TearDown() override
  {
    if (dlg)
      Close(*dlg);
    dlg.reset();
    DialogsFixture::TearDown();
  }
  // A null control stands for the fixture's own controller, so a dialog without any controller
  // cannot be made here. Calling it again frees the dialog before, which the looping tests close
  // first.
  CSteeringGainsDlg& Make(bool crossTrackOnly = false, CSteeringControlInterface* control = nullptr)
  {
    dlg = std::make_unique<CSteeringGainsDlg>(control ? control : &steering, crossTrackOnly);
    // Set before the dialog opens, so no step is ever timed by the real clock.
    dlg->m_clock = [this] { return now; };
    Open(*dlg);
    return *dlg;
  }
  void PressSet(int index) { ClickWindow(dlg->SetButton(index)); }
  std::wstring Shown(int index) { return Text(Item(*dlg, CSteeringGainsDlg::kEdits[index])); }
  bool ShownRow(int index) { return ::IsWindowVisible(Item(*dlg, CSteeringGainsDlg::kEdits[index])) != FALSE; }

  // Declared before dlg and therefore destroyed after it: the dialog keeps working on this
  // controller through a plain pointer.
  GainSteering steering;
  // Time stands still unless a test adds to it, which makes the pause between sends exact.
  std::uint64_t now = 50'000;
  std::unique_ptr<CSteeringGainsDlg> dlg;
};

TEST_F(SteeringGainsTest, GainsShowAsHundredthsTruncatedInReadOnlyEdits)
{
  Make();
  EXPECT_EQ(Text(dlg->m_hWnd), L"Steering Gains");
  // 1.234 becomes 123, the rest being cut off. As doubles 0.29 * 100 comes out just under 29, so a
  // bare cut would give 28; the dialog must show 29.
  const std::array<const wchar_t*, 6> expected = {L"123", L"50", L"29", L"200", L"999", L"0"};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Shown(i), expected[i]);
    EXPECT_EQ(dlg->Gain(i), std::stoi(expected[i]));
    EXPECT_TRUE(ReadOnly(Item(*dlg, CSteeringGainsDlg::kEdits[i])));
    EXPECT_TRUE(ShownRow(i));
  }
  EXPECT_EQ(dlg->EditedGain(), CSteeringGainsDlg::kNone);
  ASSERT_NE(dlg->Knob(), nullptr);
  EXPECT_FALSE(Visible(dlg->Knob()));
  EXPECT_TRUE(steering.written.empty()) << "opening sends nothing";
}

// A gain whose hundredths lie past the int range shows no gain, as one that is no number, and the
// knob does not dial it.
TEST_F(SteeringGainsTest, AGainPastTheIntRangeShowsNoGainAndTheKnobLeavesIt)
{
  // 2.2e7 would itself fit an int, but its hundredths, 2.2e9, pass the limit of 2147483647. The
  // range has to be judged after the multiplication, for both signs.
  for (const double reported : {1e30, -1e30, 2.2e7, -2.2e7}) {
    SCOPED_TRACE(reported);
    steering.gains = {1.234, 0.5, reported, 2.0, 9.99, 0.0};
    steering.written.clear();
    Make();
    EXPECT_EQ(Shown(2), L"");
    EXPECT_EQ(dlg->Gain(2), CSteeringGainsDlg::kNoGain);
    PressSet(2);
    // The first knob message only sets the position; the second would be a step of 5, and must
    // send nothing for a gain that is not shown.
    Knob(*dlg, 0);
    Knob(*dlg, 5);
    EXPECT_TRUE(steering.written.empty());
    Close(*dlg);
  }
}

// Of the four pairs of settings only cross track without gain setting hides anything, and then
// just rows 0 and 1. Edit, Set button and label of a row must agree.
TEST_F(SteeringGainsTest, SteeringGainRowsHideOnlyForCrossTrackOnlyWithoutGainSetting)
{
  const struct {
    bool crossTrackOnly, allowSet, steeringRows;
  } cases[] = {{false, false, true}, {true, false, false}, {true, true, true}, {false, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.crossTrackOnly << c.allowSet);
    steering.allowSet = c.allowSet;
    Make(c.crossTrackOnly);
    for (int i = 0; i < 6; ++i) {
      const bool shown = i < 2 ? c.steeringRows : true;
      EXPECT_EQ(ShownRow(i), shown) << i;
      EXPECT_EQ(Visible(dlg->SetButton(i)), shown) << i;
      EXPECT_EQ(::IsWindowVisible(Item(*dlg, CSteeringGainsDlg::kLabels[i])) != FALSE, shown) << i;
    }
    Close(*dlg);
  }
}

// Editing belongs to one row at a time: its edit is writable, its button has the edited colour and
// the knob stands beside it. Pressing another row's Set moves all this over in one press; pressing
// the same one again ends it.
TEST_F(SteeringGainsTest, SetChoosesTheDialledGainAndPressedAgainEndsEditing)
{
  Make();
  PressSet(2);
  EXPECT_EQ(dlg->EditedGain(), 2);
  EXPECT_FALSE(ReadOnly(Item(*dlg, CSteeringGainsDlg::kEdits[2])));
  EXPECT_EQ(dlg->SetButton(2)->FaceColor(), CSteeringGainsDlg::kEditedFace);
  ASSERT_TRUE(Visible(dlg->Knob()));
  CRect edit, knob;
  ::GetWindowRect(Item(*dlg, CSteeringGainsDlg::kEdits[2]), &edit);
  dlg->Knob()->GetWindowRect(&knob);
  // The knob's place is taken from the edit it belongs to, 55 pixels to its left and 27 above, so
  // it moves along with the chosen row.
  EXPECT_EQ(knob.left, edit.left - 55);
  EXPECT_EQ(knob.top, edit.top - 27);

  PressSet(4);
  EXPECT_EQ(dlg->EditedGain(), 4);
  EXPECT_TRUE(ReadOnly(Item(*dlg, CSteeringGainsDlg::kEdits[2])));
  EXPECT_NE(dlg->SetButton(2)->FaceColor(), CSteeringGainsDlg::kEditedFace);

  PressSet(4);
  EXPECT_EQ(dlg->EditedGain(), CSteeringGainsDlg::kNone);
  EXPECT_FALSE(Visible(dlg->Knob()));
  for (int i = 0; i < 6; ++i)
    EXPECT_TRUE(ReadOnly(Item(*dlg, CSteeringGainsDlg::kEdits[i]))) << i;
}

// The step is added to the shown hundredths and then clamped: 123 + 900 is 1023 and becomes 999,
// 123 - 200 is -77 and becomes 0. Going from 999 by 1 leaves the value as it was, yet one write is
// still expected.
TEST_F(SteeringGainsTest, KnobStepsChangeOnlyTheDialledGainWithinZeroTo999)
{
  const struct {
    int gain;      // the row dialled
    int step;      // knob positions after the first message
    int expected;  // shown
  } cases[] = {{0, 900, 999}, {0, 10, 133}, {0, -200, 0}, {5, 7, 7}, {4, 1, 999}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gain << " by " << c.step);
    steering.gains = {1.234, 0.5, 0.29, 2.0, 9.99, 0.0};
    steering.written.clear();
    Make();
    PressSet(c.gain);
    // Any starting position will do, since only the difference to the next message counts.
    Knob(*dlg, 40);
    EXPECT_TRUE(steering.written.empty()) << "the first message only takes the position";
    Knob(*dlg, 40 + c.step);
    EXPECT_EQ(dlg->Gain(c.gain), c.expected);
    EXPECT_EQ(Shown(c.gain), std::to_wstring(c.expected));
    ASSERT_EQ(steering.written.size(), 1u);
    EXPECT_EQ(steering.written[0].index, c.gain);
    // What is sent is the shown number divided by 100, so after a step of 10 the controller gets
    // 1.33 and not 1.334.
    EXPECT_DOUBLE_EQ(steering.written[0].gain, c.expected / 100.0);
    const std::array<int, 6> opening = {123, 50, 29, 200, 999, 0};
    for (int other = 0; other < 6; ++other) {
      if (other != c.gain) {
        EXPECT_EQ(dlg->Gain(other), opening[other]) << other;
      }
    }
    Close(*dlg);
  }
}

TEST_F(SteeringGainsTest, KnobWithNoGainDialledChangesNothing)
{
  Make();
  // Two messages make a real step of 30; without a row chosen it has no gain to go to.
  Knob(*dlg, 0);
  Knob(*dlg, 30);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(dlg->Gain(i), std::stoi(Shown(i)));
  EXPECT_EQ(dlg->Gain(0), 123);
  EXPECT_TRUE(steering.written.empty());
}

// Row 1 opens at 50. The first step sends 0.51, the next two only raise the display to 53, and the
// fourth sends 0.54 in one go: held back steps are not sent one by one, the latest value stands
// for them.
TEST_F(SteeringGainsTest, KnobStepsWithinASecondReachTheControllerWithALaterStepOrWhenEditingEnds)
{
  Make();
  PressSet(1);
  Knob(*dlg, 0);
  Knob(*dlg, 1); // sent: the first step
  now += 400;
  Knob(*dlg, 2); // within the pause: shown only
  now += 600;
  Knob(*dlg, 3); // 600 ms after the step before: shown only
  ASSERT_EQ(steering.written.size(), 1u);
  EXPECT_DOUBLE_EQ(steering.written[0].gain, 0.51);
  EXPECT_EQ(Shown(1), L"53");
  // Past the pause whether it is counted from the last send or from the last step.
  now += 1001;
  Knob(*dlg, 4);
  ASSERT_EQ(steering.written.size(), 2u);
  EXPECT_DOUBLE_EQ(steering.written[1].gain, 0.54);
  now += 10;
  Knob(*dlg, 5);
  ASSERT_EQ(steering.written.size(), 2u);
  PressSet(1); // ending the edit sends the step still held back
  ASSERT_EQ(steering.written.size(), 3u);
  EXPECT_DOUBLE_EQ(steering.written[2].gain, 0.55);
  EXPECT_DOUBLE_EQ(steering.gains[1], 0.55);
}

// Typed values skip the pause that holds knob steps back: the clock does not move here, and the
// value is with the controller as soon as the messages are handled.
TEST_F(SteeringGainsTest, TypedGainsAreClampedAndSentAtOnce)
{
  const struct {
    const wchar_t* typed;
    int kept;
  } cases[] = {{L"250", 250}, {L"1500", 999}, {L"0", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    steering.written.clear();
    Make();
    PressSet(3);
    HWND edit = Item(*dlg, CSteeringGainsDlg::kEdits[3]);
    // The click and the selection make the typed digits replace the shown 200.
    ClickWindow(edit);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    Type(c.typed);
    dlgtest::Pump();
    EXPECT_EQ(dlg->Gain(3), c.kept);
    EXPECT_EQ(Shown(3), std::to_wstring(c.kept));
    ASSERT_FALSE(steering.written.empty());
    // Typing may send more than one value on its way, so the last one is compared with the result,
    // and the loop below holds all of them to the upper limit.
    EXPECT_EQ(steering.written.back().index, 3);
    EXPECT_DOUBLE_EQ(steering.written.back().gain, c.kept / 100.0);
    for (const auto& w : steering.written)
      EXPECT_LE(w.gain, 9.99);
    Close(*dlg);
  }
}

// After a step from 123 to 133, Yes keeps 1.33 and No restores 1.234. The full 1.234 comes back,
// not the 1.23 on display, so the gains must be kept as they were read on opening.
TEST_F(SteeringGainsTest, CancelAsksOnlyAfterAChangeAndNoPutsTheOpeningGainsBack)
{
  const struct {
    bool change;
    int answer;
    bool asked;
    double frontAfter;
  } cases[] = {{false, IDNO, false, 1.234}, {true, IDNO, true, 1.234}, {true, IDYES, true, 1.33}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.change << " " << c.answer);
    steering.gains = {1.234, 0.5, 0.29, 2.0, 9.99, 0.0};
    boxes.clear();
    // The reply the message box will give; it has to be in place before Cancel is clicked.
    answer = c.answer;
    Make();
    if (c.change) {
      PressSet(0);
      Knob(*dlg, 0);
      Knob(*dlg, 10);
    }
    ClickWindow(Item(*dlg, CSteeringGainsDlg::kCancel));
    EXPECT_FALSE(::IsWindowVisible(dlg->m_hWnd));
    ASSERT_EQ(boxes.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(boxes[0].text, L"Save Changes ?");
      // The low four bits of the type hold the buttons, the next four the icon, so each is masked
      // out by itself.
      EXPECT_EQ(boxes[0].type & 0x0Fu, static_cast<UINT>(MB_YESNO));
      EXPECT_EQ(boxes[0].type & 0xF0u, static_cast<UINT>(MB_ICONQUESTION));
    }
    EXPECT_DOUBLE_EQ(steering.gains[0], c.frontAfter);
    EXPECT_EQ(steering.gains[1], 0.5);
    Close(*dlg);
  }
}

// A controller that reports a gain as no number: Cancel without a change neither asks nor writes
// the opening gains back, the one that is no number among them.
TEST_F(SteeringGainsTest, CancelWithoutAChangeAsksNothingWhenTheControllerReportsNoNumber)
{
  for (const double reported : testsupport::kNoNumbers<double>) {
    SCOPED_TRACE(reported);
    steering.gains = {1.234, 0.5, reported, 2.0, 9.99, 0.0};
    steering.written.clear();
    boxes.clear();
    // With No as the reply, a question asked by mistake would also lead to gains being written
    // back, and both checks below would fail. A NaN is unequal even to itself, so a plain
    // comparison of opening and current gains would see a change here.
    answer = IDNO;
    Make();
    EXPECT_EQ(Shown(2), L"");
    ClickWindow(Item(*dlg, CSteeringGainsDlg::kCancel));
    EXPECT_FALSE(::IsWindowVisible(dlg->m_hWnd));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(steering.written.empty());
    Close(*dlg);
  }
}

// The gain goes from 29 to 30, which is sent, and 5 ms later to 31, which is held back. OK must
// send it before closing, so the controller ends at 0.31 and no question is asked.
TEST_F(SteeringGainsTest, OkSendsTheStepStillHeldBackAndKeepsTheGains)
{
  Make();
  PressSet(2);
  Knob(*dlg, 0);
  Knob(*dlg, 1);
  now += 5;
  Knob(*dlg, 2);
  ClickWindow(Item(*dlg, CSteeringGainsDlg::kOk));
  EXPECT_TRUE(boxes.empty());
  EXPECT_DOUBLE_EQ(steering.gains[2], 0.31);
}

TEST_F(SteeringGainsTest, WithoutAControllerNothingIsShownOrSent)
{
  // Built by hand because Make would put the fixture's controller in place of the null.
  dlg = std::make_unique<CSteeringGainsDlg>(nullptr, false);
  Open(*dlg);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(dlg->Gain(i), CSteeringGainsDlg::kNoGain);
    EXPECT_EQ(Shown(i), L"");
  }
  // The Set button and the knob still have to take input without a controller; the gain stays at
  // kNoGain, so Cancel finds no change to ask about.
  PressSet(0);
  Knob(*dlg, 0);
  Knob(*dlg, 5);
  EXPECT_EQ(dlg->Gain(0), CSteeringGainsDlg::kNoGain);
  ClickWindow(Item(*dlg, CSteeringGainsDlg::kCancel));
  EXPECT_TRUE(boxes.empty());
}

} // namespace steeringgainstest
