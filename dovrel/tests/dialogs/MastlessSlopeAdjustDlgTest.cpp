// The mastless blade's slope page on a headless screen: the gain controls hidden without a gain
// source, a locked slope without a value refused at OK, the knob's gain sent only after a pause,
// the fixed slope's knob limits, and Cancel answered No putting the gain back.
#include "dovrel/dialogs/MastlessSlopeAdjustDlg.h"
#include "DialogsTestSupport.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace dialogtest;

namespace {

class MastlessSlope : public DialogsFixture {
protected:
  using Dlg = CMastlessSlopeAdjustDlg;
  CMastlessSlopeAdjustDlg& Make()
  {
    blade.SetWidth(3.0);
    dlg_.emplace(&cross, &main, nullptr, nullptr, nullptr, &blade, 0.0, 0.0, 0.0, 0.0, nullptr, 0);
    dlg_->SetTickSource([this] { return now; });
    return *dlg_;
  }
  void TearDown() override
  {
    if (dlg_)
      Close(*dlg_);
    dlg_.reset();
    DialogsFixture::TearDown();
  }

  std::unique_ptr<CXMLMachineFile> file = implementtest::EmptyMachineFile();
  implementtest::PlainImplement blade{L"Blade", *file};
  TestSlopeSensor cross{SLOPE_AXIS_CROSS, 0.02};
  TestSlopeSensor main{SLOPE_AXIS_MAIN, 0.0};
  DWORD now = 100000;
  std::optional<CMastlessSlopeAdjustDlg> dlg_;
};

} // namespace

TEST_F(MastlessSlope, WithoutAGainSourceTheGainControlsAreHiddenAndOkFindsNothingChanged)
{
  cross.hasGain = false;
  CMastlessSlopeAdjustDlg& dlg = Make();
  Open(dlg);
  EXPECT_EQ(Text(dlg.m_hWnd), L"Adjust Slope");
  EXPECT_FALSE(::IsWindowVisible(Item(dlg, Dlg::kGain)));
  EXPECT_FALSE(::IsWindowVisible(Item(dlg, Dlg::kGainLabel)));
  EXPECT_FALSE(Visible(dlg.Button(Dlg::kGainSet)));
  EXPECT_TRUE(Visible(dlg.Button(Dlg::kFixedSet)));
  EXPECT_NEAR(dlg.ShownFixed(), 0.0, 1e-12); // a level cutting edge
  dlg.Tick();
  EXPECT_NEAR(dlg.ShownCross(), 0.02, 1e-12);
  ClickWindow(dlg.OkButton());
  EXPECT_FALSE(dlg.Changed()); // no gain at opening and none now
  EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd));
  double locked = 0.0;
  EXPECT_FALSE(cross.LockedSlope(locked, false));
}

TEST_F(MastlessSlope, ALockedSlopeWithoutAValueIsRefusedAndALockedOneIsSet)
{
  CMastlessSlopeAdjustDlg& dlg = Make();
  Open(dlg);
  ClickWindow(Item(dlg, Dlg::kLocked));
  ClickWindow(dlg.Button(Dlg::kFixedSet));
  EXPECT_EQ(dlg.ActiveMode(), Dlg::MODE_FIXED);
  EXPECT_FALSE(ReadOnly(Item(dlg, Dlg::kFixed)));
  ::SetWindowTextW(Item(dlg, Dlg::kFixed), L"");
  dlgtest::Pump();
  ClickWindow(dlg.OkButton());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Null value not allowed");
  EXPECT_TRUE(::IsWindowVisible(dlg.m_hWnd));

  // Typed, then knob-driven to its limit.
  ClickWindow(Item(dlg, Dlg::kFixed));
  Type(L"2");
  EXPECT_NEAR(dlg.ShownFixed(), std::atan(0.02), 1e-9); // 2 % as an angle
  Knob(dlg, 0);
  Knob(dlg, 1000);
  EXPECT_NEAR(dlg.ShownFixed(), kPi / 4, 1e-9); // +1000 counts, held at 45 degrees
  ClickWindow(dlg.OkButton());
  EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd));
  double locked = 0.0;
  ASSERT_TRUE(cross.LockedSlope(locked, false));
  EXPECT_NEAR(locked, kPi / 4, 1e-9);
  EXPECT_TRUE(dlg.Changed());
}

TEST_F(MastlessSlope, AFastKnobSendsTheGainOnlyAfterAPauseOfMoreThanASecond)
{
  cross.hasGain = true;
  cross.gain = 100;
  CMastlessSlopeAdjustDlg& dlg = Make();
  Open(dlg);
  EXPECT_EQ(dlg.ShownGain(), 100);
  ClickWindow(dlg.Button(Dlg::kGainSet));
  ASSERT_EQ(dlg.ActiveMode(), Dlg::MODE_GAIN);
  Knob(dlg, 0); // the first message only takes the count
  const struct {
    DWORD after;
    int count, shown;
  } steps[] = {{10, 3, 103}, {200, 5, 105}, {200, 6, 106}, {1000, 8, 108}, {1001, 9, 109}};
  for (const auto& s : steps) {
    now += s.after;
    Knob(dlg, s.count);
    EXPECT_EQ(dlg.ShownGain(), s.shown);
  }
  // Sent: the first step (the previous one long ago) and the one after a pause over 1000 ms.
  EXPECT_EQ(cross.gains, (std::vector<unsigned short>{103, 109}));
  Knob(dlg, 400);
  EXPECT_EQ(dlg.ShownGain(), Dlg::kMaxGain);
}

TEST_F(MastlessSlope, CancelAnsweredNoSendsTheOpeningGainBack)
{
  cross.hasGain = true;
  cross.gain = 120;
  CMastlessSlopeAdjustDlg& dlg = Make();
  Open(dlg);
  ClickWindow(dlg.Button(Dlg::kGainSet));
  ClickWindow(Item(dlg, Dlg::kGain));
  ::SetWindowTextW(Item(dlg, Dlg::kGain), L"400"); // typed: clamped and sent at once
  dlgtest::Pump();
  EXPECT_EQ(cross.gain, 350);
  answer = IDNO;
  ClickWindow(dlg.CancelButton());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Save changes ?");
  EXPECT_EQ(cross.gain, 120);
  EXPECT_FALSE(dlg.Changed());
  EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd));
}

// A gain entered whole (from the keypad or pasted) past the 32-bit range is limited as any other.
TEST_F(MastlessSlope, AGainEnteredBeyondTheIntegerRangeIsLimitedTo0Or350)
{
  cross.hasGain = true;
  cross.gain = 120;
  CMastlessSlopeAdjustDlg& dlg = Make();
  Open(dlg);
  ClickWindow(dlg.Button(Dlg::kGainSet));
  EnterGainsPastTheIntRange(dlg, Dlg::kGain, [this] { return cross.gain; });
}

TEST_F(MastlessSlope, TheLastGainOfAFastKnobTurnIsSentWhenTheModeEndsOrTheDialogCloses)
{
  struct Case {
    const char* how;
    std::function<void(CMastlessSlopeAdjustDlg&)> end;
  } cases[] = {
      {"Set again", [](CMastlessSlopeAdjustDlg& dlg) { ClickWindow(dlg.Button(Dlg::kGainSet)); }},
      {"OK", [](CMastlessSlopeAdjustDlg& dlg) { ClickWindow(dlg.OkButton()); }},
      {"Cancel, Yes", [this](CMastlessSlopeAdjustDlg& dlg) {
         answer = IDYES;
         ClickWindow(dlg.CancelButton());
       }},
  };
  for (const Case& c : cases) {
    cross.hasGain = true;
    cross.gain = 100;
    cross.gains.clear();
    CMastlessSlopeAdjustDlg& dlg = Make();
    Open(dlg);
    ClickWindow(dlg.Button(Dlg::kGainSet));
    Knob(dlg, 0);
    now += 5000;
    Knob(dlg, 2); // after a pause: sent
    now += 50;
    Knob(dlg, 7); // quick: shown, not sent yet
    EXPECT_EQ(cross.gains, (std::vector<unsigned short>{102})) << c.how;
    c.end(dlg);
    EXPECT_EQ(cross.gains, (std::vector<unsigned short>{102, 107})) << c.how;
    EXPECT_EQ(cross.gain, 107) << c.how;
    Close(dlg);
    dlg_.reset();
  }
}

TEST_F(MastlessSlope, ChangingOnlyTheLockCountsAsAChange)
{
  // OK: the lock alone marks the dialog changed and is applied.
  CMastlessSlopeAdjustDlg& dlg = Make();
  Open(dlg);
  ClickWindow(Item(dlg, Dlg::kLocked));
  ClickWindow(dlg.OkButton());
  EXPECT_TRUE(dlg.Changed());
  double locked = 1.0;
  ASSERT_TRUE(cross.LockedSlope(locked, false));
  EXPECT_NEAR(locked, 0.0, 1e-12);
  Close(dlg);
  dlg_.reset();

  // Cancel: the lock alone makes Cancel ask; No leaves the lock as it was.
  cross.SetLockedSlope(false);
  CMastlessSlopeAdjustDlg& again = Make();
  Open(again);
  ClickWindow(Item(again, Dlg::kLocked));
  answer = IDNO;
  ClickWindow(again.CancelButton());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Save changes ?");
  EXPECT_FALSE(cross.LockedSlope(locked, false));
  EXPECT_FALSE(again.Changed());
}
