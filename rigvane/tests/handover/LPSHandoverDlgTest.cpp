// The hand-over dialog on instrument pairs, on the headless screen with real clicks and the
// numeric keypad: one pair hides the second and takes over gradually, the instrument in use has
// its button disabled, a press during a transition cancels it, an instrument without a position
// empties the difference, Cancel after a take-over still reports it, and a rate that is no number
// becomes 0. The poll timer is driven by hand (its period set far out), once by a short period.
#include "rigvane/handover/LPSHandoverDlg.h"
#include "rigvane/tests/handover/HandoverTestSupport.h"

#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

namespace lpshandoverdlgtest {
namespace {

using namespace handovertest;
using handover::kDefaultColour;

// One hour in milliseconds, so the display is refreshed by the WM_TIMER that Tick sends and not by
// the clock in the middle of a check.
constexpr UINT kFarOff = 3600000;

// Holds up to two instrument pairs, A with B and C with D, in which the second of each starts on
// standby. The dialog gets raw pointers to the stations, the status windows and the machine, so
// all of them have to outlive it.
class HandoverDlg : public HandoverFixture {
protected:
  void SetUp() override
  {
    HandoverFixture::SetUp();
    // The positions and channels are chosen for the checks: A minus B is -0.3 north, -0.4 east and
    // -0.1 up, three different values that would show up a mixed-up field, and channels 3 and 7
    // can be told apart in the title.
    a = Station(L"A", {100.0, 200.0, 10.0}, 3);
    b = Station(L"B", {100.3, 200.4, 10.1}, 7);
    b->SetStandby(true);
    machine = Machine();
  }
  void TearDown() override
  {
    // Tests that run the dialog modally, or open one per case, have already reset it, so it can be
    // null here. An open one is closed and destroyed before the base fixture is torn down.
    if (dlg)
      Close(*dlg);
    dlg.reset();
    HandoverFixture::TearDown();
  }
  CLPSHandoverDlg& OnePair()
  {
    dlg = std::make_unique<CLPSHandoverDlg>(machine.get(), a.get(), &statusA, b.get(), &statusB, nullptr, 0);
    // Set before the dialog opens, so that its timer has the long period from the start.
    dlg->SetPollPeriod(kFarOff);
    Open(*dlg);
    return *dlg;
  }
  CLPSHandoverDlg& TwoPairs()
  {
    c = Station(L"C", {50.0, 60.0, 5.0}, 4);
    d = Station(L"D", {50.0, 61.0, 5.0}, 9);
    d->SetStandby(true);
    // The instruments in use come first, A then C, followed by the standby ones, B then D. The
    // pairs are still A with B and C with D, as the channel numbers in the titles show.
    dlg = std::make_unique<CLPSHandoverDlg>(machine.get(), a.get(), &statusA, c.get(), &statusC, b.get(),
                                            &statusB, d.get(), &statusD, nullptr, 0);
    dlg->SetPollPeriod(kFarOff);
    Open(*dlg);
    return *dlg;
  }
  std::wstring ButtonText(UINT id) { return TextOf(dlg->Button(id)); }
  // A button the dialog did not make counts as disabled here, and Face gives 0 for it, so neither
  // helper dereferences null.
  bool ButtonEnabled(UINT id) { return dlg->Button(id) && dlg->Button(id)->IsWindowEnabled(); }
  COLORREF Face(UINT id) { return dlg->Button(id) ? dlg->Button(id)->FaceColor() : 0; }

  std::unique_ptr<TestStation> a, b, c, d;
  TestStatusWindow statusA, statusB, statusC, statusD;
  std::unique_ptr<SwapCountingMachine> machine;
  // Declared last and so destroyed first, while the machine, windows and stations it points to
  // still exist.
  std::unique_ptr<CLPSHandoverDlg> dlg;
};

TEST_F(HandoverDlg, OnePairHidesTheSecondPairAndTakesOverGradually)
{
  CLPSHandoverDlg& h = OnePair();
  EXPECT_EQ(TextOf(h.m_hWnd, CLPSHandoverDlg::kFirstTitle), L"LPS (Channel 3 and 7)");
  // Shown is also false for a control that does not exist. With one pair, the gradual check box of
  // the first pair is hidden as well, not just the controls of the second.
  for (UINT id :
       {CLPSHandoverDlg::kSecondTitle, CLPSHandoverDlg::kSecondDifferenceTitle,
        CLPSHandoverDlg::kSecondNorthingLabel, CLPSHandoverDlg::kSecondNorthing,
        CLPSHandoverDlg::kSecondElevation, CLPSHandoverDlg::kFirstGradual, CLPSHandoverDlg::kSecondGradual})
    EXPECT_FALSE(Shown(h.m_hWnd, id)) << id;
  EXPECT_TRUE(Shown(h.m_hWnd, CLPSHandoverDlg::kFirstTitle));
  // Unlike the hidden template controls above, these buttons are not made at all, so Button gives
  // null for them.
  for (UINT id : {CLPSHandoverDlg::kActivateC, CLPSHandoverDlg::kInfoC, CLPSHandoverDlg::kResetSecond})
    EXPECT_EQ(h.Button(id), nullptr) << id;
  EXPECT_EQ(TextOf(h.m_hWnd, CLPSHandoverDlg::kFirstNorthingLabel), L"Northing :");
  EXPECT_EQ(TextOf(h.m_hWnd, CLPSHandoverDlg::kFirstElevationLabel), L"Elevation :");
  EXPECT_EQ(ButtonText(CLPSHandoverDlg::kResetFirst), L"Reset");
  EXPECT_EQ(ButtonText(CLPSHandoverDlg::kRate), L"Transition Rate");
  EXPECT_EQ(TextOf(h.TitleButton()), L"LPS Handover");
  EXPECT_EQ(h.PollPeriod(), kFarOff);

  Click(h.Button(CLPSHandoverDlg::kActivateB));
  EXPECT_TRUE(b->isTransitioning()) << "the hidden check box stays ticked: gradual";
  EXPECT_FALSE(handover::IsStandby(b.get()));
  EXPECT_TRUE(handover::IsStandby(a.get()));
  EXPECT_EQ(machine->swaps, 1);
  EXPECT_TRUE(h.FirstPairHandedOver());
  EXPECT_FALSE(h.SecondPairHandedOver());
}

TEST_F(HandoverDlg, TheButtonsFollowStandbyTransitionAndUse)
{
  CLPSHandoverDlg& h = OnePair();
  // Searching changes only the station; the button shows it after the next poll, hence the Tick.
  b->Search();
  Tick(h);
  struct Shows {
    UINT id;
    const wchar_t* text;
    COLORREF face;
    bool enabled;
  };
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  for (const Shows& s : {Shows{CLPSHandoverDlg::kActivateA, L"Active", handover::kRed, false},
                         Shows{CLPSHandoverDlg::kActivateB, L"Activate", face, true},
                         Shows{CLPSHandoverDlg::kInfoA, L"Tracking", handover::kGreen, true},
                         Shows{CLPSHandoverDlg::kInfoB, L"Searching", handover::kRed, true}}) {
    EXPECT_EQ(ButtonText(s.id), s.text) << s.id;
    EXPECT_EQ(Face(s.id), s.face) << s.id;
    EXPECT_EQ(ButtonEnabled(s.id), s.enabled) << s.id;
  }
  b->LoseTracking();
  Tick(h);
  EXPECT_EQ(ButtonText(CLPSHandoverDlg::kInfoB), L"Not Tracking");

  // The disabled button of the instrument in use takes no click.
  Click(h.Button(CLPSHandoverDlg::kActivateA));
  // Checks the machine, the transition and the standby state, since a click that got through could
  // have changed one without the others.
  EXPECT_EQ(machine->swaps, 0);
  EXPECT_FALSE(a->isTransitioning());
  EXPECT_FALSE(handover::IsStandby(a.get()));

  Click(h.Button(CLPSHandoverDlg::kActivateB));
  // There is no Tick after the click, so the press itself has to refresh the buttons. A is on
  // standby by now, and its button is enabled again even while B is still in transition.
  EXPECT_EQ(ButtonText(CLPSHandoverDlg::kActivateB), L"Trans...");
  EXPECT_EQ(Face(CLPSHandoverDlg::kActivateB), handover::kGreen);
  EXPECT_TRUE(ButtonEnabled(CLPSHandoverDlg::kActivateB));
  EXPECT_EQ(ButtonText(CLPSHandoverDlg::kActivateA), L"Activate");
  EXPECT_TRUE(ButtonEnabled(CLPSHandoverDlg::kActivateA));
}

TEST_F(HandoverDlg, PressingTheButtonOfAnInstrumentInTransitionCancelsIt)
{
  CLPSHandoverDlg& h = OnePair();
  Click(h.Button(CLPSHandoverDlg::kActivateB));
  ASSERT_TRUE(b->isTransitioning());
  // The same button has a second meaning during a transition: it ends the gradual change but
  // leaves the hand-over in place, so B does not go back to standby.
  Click(h.Button(CLPSHandoverDlg::kActivateB));
  EXPECT_FALSE(b->isTransitioning());
  EXPECT_FALSE(handover::IsStandby(b.get())) << "B stays the one in use";
  EXPECT_TRUE(handover::IsStandby(a.get()));
  EXPECT_EQ(ButtonText(CLPSHandoverDlg::kActivateB), L"Active");
  EXPECT_FALSE(ButtonEnabled(CLPSHandoverDlg::kActivateB));
}

TEST_F(HandoverDlg, TheDifferenceIsInUseMinusStandbyOrTheTransitionAndEmptyWithoutAPosition)
{
  CLPSHandoverDlg& h = OnePair();
  Tick(h);
  EXPECT_EQ(TextOf(h.m_hWnd, CLPSHandoverDlg::kFirstDifferenceTitle), L"Sensor Difference");
  wchar_t expected[3][64] = {};
  // A is in use, so the difference is A minus B: 100.0 - 100.3 = -0.3, 200.0 - 200.4 = -0.4 and
  // 10.0 - 10.1 = -0.1. The expected texts come from the same formatter, so the test does not fix
  // how sign and unit are written.
  CQuantityUnits::Instance()->FormatVDistance(-0.3, 3, expected[0], 64);
  CQuantityUnits::Instance()->FormatVDistance(-0.4, 3, expected[1], 64);
  CQuantityUnits::Instance()->FormatVDistance(-0.1, 3, expected[2], 64);
  EXPECT_EQ(TextOf(h.m_hWnd, CLPSHandoverDlg::kFirstNorthing), expected[0]);
  EXPECT_EQ(TextOf(h.m_hWnd, CLPSHandoverDlg::kFirstEasting), expected[1]);
  EXPECT_EQ(TextOf(h.m_hWnd, CLPSHandoverDlg::kFirstElevation), expected[2]);
  // Guards the comparisons above, which would also pass if the formatter and the dialog both gave
  // empty texts.
  EXPECT_NE(std::wstring(expected[0]).find(L"0.300"), std::wstring::npos) << expected[0];

  // Immediate take-over by B: B in use, so B minus A.
  h.GradualCheck(false).SetCheck(BST_UNCHECKED);
  // The box was set directly because it is hidden with one pair and cannot be clicked.
  Click(h.Button(CLPSHandoverDlg::kActivateB));
  ASSERT_FALSE(b->isTransitioning());
  Tick(h);
  // B is now in use, so the sign turns: 100.3 - 100.0 = 0.3.
  CQuantityUnits::Instance()->FormatVDistance(0.3, 3, expected[0], 64);
  EXPECT_EQ(TextOf(h.m_hWnd, CLPSHandoverDlg::kFirstNorthing), expected[0]);

  // Gradual back to A: A's running transition is shown.
  h.GradualCheck(false).SetCheck(BST_CHECKED);
  Click(h.Button(CLPSHandoverDlg::kActivateA));
  ASSERT_TRUE(a->isTransitioning());
  Tick(h);
  EXPECT_EQ(TextOf(h.m_hWnd, CLPSHandoverDlg::kFirstDifferenceTitle), L"Transition amount");
  wchar_t last[64] = {};
  // The expected amount is read from the station after the Tick, so the test does not depend on
  // how far the transition has run.
  CQuantityUnits::Instance()->FormatVDistance(a->LastTransition().north, 3, last, 64);
  EXPECT_EQ(TextOf(h.m_hWnd, CLPSHandoverDlg::kFirstNorthing), last);

  // B is only the standby instrument here, yet its missing position empties the title and all
  // three values, even during A's transition.
  b->LosePosition();
  Tick(h);
  for (UINT id : {CLPSHandoverDlg::kFirstDifferenceTitle, CLPSHandoverDlg::kFirstNorthing,
                  CLPSHandoverDlg::kFirstEasting, CLPSHandoverDlg::kFirstElevation})
    EXPECT_EQ(TextOf(h.m_hWnd, id), L"") << id;
}

TEST_F(HandoverDlg, CancelAfterATakeOverStillReportsThePairAndTheChange)
{
  // Built by hand and not with OnePair, because DoModal creates the window itself.
  dlg = std::make_unique<CLPSHandoverDlg>(machine.get(), a.get(), &statusA, b.get(), &statusB, nullptr, 0);
  dlg->SetPollPeriod(kFarOff);
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  // The steps have to be handed over before DoModal, which does not return until the dialog has
  // closed.
  script.Run({[&] { Click(dlg->Button(CLPSHandoverDlg::kActivateB)); },
              [&] { ::PostMessageW(dlg->m_hWnd, WM_COMMAND, CLPSHandoverDlg::kCancel, 0); }});
  EXPECT_EQ(dlg->DoModal(), IDCANCEL);
  EXPECT_FALSE(script.GaveUp());
  // The result is IDCANCEL, yet both flags are set: a caller has to read them whatever DoModal
  // returns.
  EXPECT_TRUE(dlg->FirstPairHandedOver());
  EXPECT_TRUE(dlg->m_changed);
  EXPECT_TRUE(handover::IsStandby(a.get())) << "Cancel does not undo the take-over";
  // The window is already gone, so the dialog is dropped here to keep TearDown from closing it
  // again.
  dlg.reset();
}

TEST_F(HandoverDlg, OkWithoutATakeOverReportsNoChange)
{
  dlg = std::make_unique<CLPSHandoverDlg>(machine.get(), a.get(), &statusA, b.get(), &statusB, nullptr, 0);
  dlg->SetPollPeriod(kFarOff);
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run({[&] { Press(dlg->m_hWnd, CLPSHandoverDlg::kOk); }});
  EXPECT_EQ(dlg->DoModal(), IDOK);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_FALSE(dlg->FirstPairHandedOver());
  EXPECT_FALSE(dlg->m_changed);
  dlg.reset();
}

TEST_F(HandoverDlg, TheTypedRateIsReadInTheUsersUnitAndNoNumberGivesZero)
{
  struct Case {
    units_HorizontalDistance unit;
    const wchar_t* typed;
    double metres;
  };
  // A text the C library reads as not a number or infinite holds no number either.
  for (const Case& k :
       {Case{hdist_Meters, L"3.5", 3.5}, Case{hdist_Meters, L"abc", 0.0}, Case{hdist_Meters, L"", 0.0},
        Case{hdist_IntFeet, L"10", 3.048}, Case{hdist_Meters, L"nan", 0.0}, Case{hdist_Meters, L"inf", 0.0},
        Case{hdist_Meters, L"-infinity", 0.0}, Case{hdist_Meters, L"1e400", 0.0}}) {
    CQuantityUnits::Instance()->SetHorizontalDistance(k.unit);
    CLPSHandoverDlg& h = OnePair();
    std::wstring shown;
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    // The click on the rate button returns only after the keypad has closed, so the answer is
    // scripted beforehand. The step notes the text the keypad opened with before overwriting it.
    script.Run({[&] {
      wchar_t text[64] = {};
      ::GetDlgItemTextW(::GetActiveWindow(), IDC_KEYPAD_EDIT, text, 64);
      shown = text;
      KeypadAnswers(k.typed);
    }});
    Click(h.Button(CLPSHandoverDlg::kRate));
    EXPECT_FALSE(script.GaveUp());
    EXPECT_NEAR(h.m_transitionRate, k.metres, 1e-9) << k.typed;
    // The keypad opens with the starting rate of 2 m in the user's unit, which would be about
    // 6.562 in feet, so 2.000 is expected for metres only.
    if (k.unit == hdist_Meters) {
      EXPECT_NE(shown.find(L"2.000"), std::wstring::npos) << shown;
    }
    // Each case needs a new dialog that starts at the default rate, and the open one has to go
    // before OnePair replaces it.
    Close(h);
    dlg.reset();
  }
}

TEST_F(HandoverDlg, AKeypadLeftWithoutOkKeepsTheRate)
{
  CLPSHandoverDlg& h = OnePair();
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run({[] { dlgtest::Key(VK_ESCAPE); }});
  Click(h.Button(CLPSHandoverDlg::kRate));
  EXPECT_FALSE(script.GaveUp());
  EXPECT_DOUBLE_EQ(h.m_transitionRate, 2.0);
}

TEST_F(HandoverDlg, TwoPairsTitleTheirChannelsAndHandOverApart)
{
  CLPSHandoverDlg& h = TwoPairs();
  EXPECT_EQ(TextOf(h.m_hWnd, CLPSHandoverDlg::kFirstTitle), L"Left LPS (Channel 3 and 7)");
  EXPECT_EQ(TextOf(h.m_hWnd, CLPSHandoverDlg::kSecondTitle), L"Right LPS (Channel 4 and 9)");
  EXPECT_TRUE(Shown(h.m_hWnd, CLPSHandoverDlg::kSecondGradual));
  EXPECT_EQ(h.GradualCheck(true).GetCheck(), BST_CHECKED);

  // The second pair immediate: D takes over from C at once.
  Click(&h.GradualCheck(true));
  // If the click had not cleared the box, D would take over gradually and the checks below would
  // test the wrong case.
  ASSERT_EQ(h.GradualCheck(true).GetCheck(), BST_UNCHECKED);
  Click(h.Button(CLPSHandoverDlg::kActivateD));
  EXPECT_FALSE(d->isTransitioning());
  EXPECT_TRUE(handover::IsStandby(c.get()));
  EXPECT_TRUE(h.SecondPairHandedOver());
  EXPECT_FALSE(h.FirstPairHandedOver());
  Tick(h);
  EXPECT_EQ(TextOf(h.Button(CLPSHandoverDlg::kActivateD)), L"Active");
  EXPECT_EQ(TextOf(h.Button(CLPSHandoverDlg::kActivateC)), L"Activate");
  EXPECT_EQ(TextOf(h.m_hWnd, CLPSHandoverDlg::kSecondDifferenceTitle), L"Sensor Difference");

  // And back: C takes over; the pair is as it was.
  Click(h.Button(CLPSHandoverDlg::kActivateC));
  // The flag tells whether the pair differs from how it started, not whether a button was pressed:
  // handing over and back clears it, while the machine has still swapped twice.
  EXPECT_FALSE(h.SecondPairHandedOver());
  EXPECT_EQ(machine->swaps, 2);
}

TEST_F(HandoverDlg, ResetReconnectsThePairsSecondInstrumentAndInfoRunsItsStatusWindow)
{
  CLPSHandoverDlg& h = TwoPairs();
  Click(h.Button(CLPSHandoverDlg::kResetFirst));
  // The close is done by the time the click returns, but the open may come later, so it is waited
  // for. A, the instrument in use, must stay connected.
  EXPECT_EQ(b->closes.load(), 1);
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return b->opens.load() == 1; }, std::chrono::seconds(20)));
  EXPECT_TRUE(b->lastOpenFlag.load());
  EXPECT_EQ(a->closes.load(), 0);
  Click(h.Button(CLPSHandoverDlg::kResetSecond));
  EXPECT_EQ(d->closes.load(), 1);
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return d->opens.load() == 1; }, std::chrono::seconds(20)));

  Click(h.Button(CLPSHandoverDlg::kInfoB));
  EXPECT_EQ(statusB.runs, 1);
  EXPECT_FALSE(h.m_changed) << "the window reported nothing changed";
  statusD.reportChange = true;
  Click(h.Button(CLPSHandoverDlg::kInfoD));
  EXPECT_EQ(statusD.runs, 1);
  // A change reported by a status window is enough to set this; no take-over is needed.
  EXPECT_TRUE(h.m_changed);
  EXPECT_EQ(statusA.runs + statusC.runs, 0);
}

TEST_F(HandoverDlg, ThePollTimerRunsAtItsPeriod)
{
  dlg = std::make_unique<CLPSHandoverDlg>(machine.get(), a.get(), &statusA, b.get(), &statusB, nullptr, 0);
  // The default has to be read before the next line replaces it.
  EXPECT_EQ(dlg->PollPeriod(), handover::kPollPeriodMs);
  dlg->SetPollPeriod(1);
  Open(*dlg);
  // Nothing sends WM_TIMER by hand here; pumping inside the condition lets the dialog's own timer
  // messages through.
  EXPECT_TRUE(testsupport::WaitFor(
      [&] {
        dlgtest::Pump();
        return ButtonText(CLPSHandoverDlg::kInfoA) == L"Tracking";
      },
      std::chrono::seconds(20)));
}

} // namespace
} // namespace lpshandoverdlgtest
