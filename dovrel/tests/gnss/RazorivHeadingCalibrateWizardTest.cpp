// The Razoriv heading calibration wizard on a headless screen, assembled as its pages expect (the
// blade choice, then one page for each step 0 to 8) over a receiver that talks to the receiver
// simulator on a pseudo-terminal, and driven by clicks on its buttons and keys in its edits: the
// commands of an angling and of a fixed blade, the checks of the blade offsets, the poll for the
// round result (a 0 waits, the expected round goes on, any other fails the round, none in time
// ends the procedure), failed commands and their retry, and the cancel question.
#include "dovrel/razoriv/RazorivHeadingCalibrateWizard.h"
#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "pemrin/BitmapButton.h"
#include "platform/base/Module.h"
#include "platform/gui/CommCtrl.h"
#include "platform/gui/PropSheet.h"
#include "testsupport/ModalScript.h"
#include "testsupport/PtyLine.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace razoriv_heading_calibrate_test {

using namespace std::chrono_literals;
using Page = CRazorivHeadingCalibrateDlg;
using Choice = CRazorivHeadingCalibrateBladeChoiceDlg;

// Serves two ends: it scripts the simulator's answer to the poll, and CountOf counts the commands
// that contain it, so the same text tells how often the page has asked.
constexpr const char* kRoundQuery = "print,/par/mc/dozer/blade/head/clb/roundnext";
// One text for a refused mode, start, stop or finish command. A round that runs but gives a wrong
// result has its own messages.
constexpr const wchar_t* kCommandFailed =
    L"The Heading Calibration has failed due to an unknown error.\r\nPress Next to try again.";
constexpr const wchar_t* kWaiting = L"Calibration calculation in progress, please wait";
constexpr const wchar_t* kRoundInstruction =
    L"Press Start Round, complete dozer rotation clockwise in its present position and press Stop Round";
// Title of the blade choice and of the last step, and of a fixed blade's pages in between, where
// an angling blade's pages name the round.
constexpr const wchar_t* kBladeTitle = L"Orvan² Blade Heading Calibration";
constexpr const wchar_t* kCancelQuestion = L"Are you sure you want to Exit back to Orvan?";
// The box type is compared as a whole. MB_OK is 0, so a match also means that the box has an OK
// button alone.
constexpr UINT kStopIcon = MB_ICONSTOP;
constexpr UINT kYesNoQuestion = MB_ICONQUESTION | MB_YESNO;

// Gives each test its own line, simulator and connected receiver, but no wizard. A test opens that
// itself, so it can first change units, script failures or pass no receiver.
class RazorivHeadingCalibrateWizardTest : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    // The units object is shared by the whole process and one test switches it to feet, so metres
    // are set anew here. The typed 1.25 is sent as 1.250 only under this setting.
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    // The number 9 must match the one in the serial record below, which is how the receiver comes
    // to open the simulator's line.
    com.emplace(9, line.SlavePath());
    sim = std::make_unique<gnsstest::ReceiverSimulator>(line, gnsstest::ReceiverSimulator::Options{});
    file = gnsstest::MachineFileWith(gnsstest::SerialRecord(9, {115200}));
    gps = std::make_unique<gnsstest::TestGPS>(L"Body", *file, nullptr);
    gps->SetWaits(gnsstest::FastWaits());
    gps->OpenComms(true);
    // A failed assertion in SetUp skips the test body but still runs TearDown, so the clean-up has
    // to cope with a wizard that was never made.
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return gps->CommsConnected() && !gps->Connecting(); },
                                            gnsstest::kPatience));
  }
  void TearDown() override
  {
    DialogsFixture::TearDown();
    // The pages hold the bare receiver pointer they were built with, so they go before the
    // receiver does. The receiver in turn goes while the simulator and the port name still exist.
    CloseWizard();
    gps.reset();
    sim.reset();
    com.reset();
  }

  // The sheet with the blade choice at position 0 and step s at position s + 1, shown.
  void OpenWizard(CGPS* receiver)
  {
    // Lets a test that loops over cases open a fresh wizard each time. Without the clearing, new
    // pages would be appended behind the old ones and Step() would return the old ones.
    CloseWizard();
    wizard = std::make_unique<CRazorivHeadingCalibrateWizard>();
    choice = std::make_unique<Choice>(receiver, 0);
    wizard->AddPage(choice.get());
    // The limit is included: steps 0 to 8 make nine pages, ten with the blade choice. The sheet
    // position is therefore the step plus one, so step 3 is active when Active() is 4.
    for (unsigned step = 0; step <= Page::kLastStep; ++step) {
      steps.push_back(std::make_unique<Page>(receiver, step, static_cast<int>(step) + 1));
      // Asks for the shortest timer period, so that a poll needing several ticks does not hold up
      // the run.
      steps.back()->SetPollPeriod(1);
      wizard->AddPage(steps.back().get());
    }
    // Creates the sheet modeless, so control returns here and the test itself has to pump the
    // messages and timers.
    ASSERT_TRUE(wizard->Create());
    wizard->ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }
  void CloseWizard()
  {
    // There may be no wizard yet, or one whose window is already gone, as after a modal run.
    if (wizard && wizard->m_hWnd)
      wizard->DestroyWindow();
    // Pending messages are delivered while the page objects still exist. The sheet goes next and
    // its pages last, because AddPage was given bare pointers to them.
    dlgtest::Pump();
    wizard.reset();
    choice.reset();
    steps.clear();
  }

  HWND SheetButton(int id) const { return ::GetDlgItem(wizard->m_hWnd, id); }
  void PressSheet(int id) { ClickWindow(SheetButton(id)); }
  // False for a button that is missing, hidden or disabled, so a negative check does not tell
  // which. Visibility takes in the parent windows too, which is why OpenWizard shows the sheet.
  bool Usable(int id) const
  {
    HWND button = SheetButton(id);
    return button && ::IsWindowVisible(button) && ::IsWindowEnabled(button);
  }
  int Active() const { return wizard->GetActiveIndex(); }
  // Takes the step number, not the sheet position: Step(3) is the page at position 4.
  Page& Step(unsigned step) { return *steps[step]; }
  // Works for the blade choice as well as for the steps, since both carry their text under the
  // same control id.
  static std::wstring PageText(CWnd& page)
  {
    // GetWindowTextW cuts off what does not fit, so the buffer must stay longer than the longest
    // message compared here.
    wchar_t text[512] = {};
    ::GetWindowTextW(Item(page, Page::kText), text, 512);
    return text;
  }
  std::wstring Title() const
  {
    CString title;
    wizard->GetWindowText(title);
    return title.GetString();
  }
  // Less than 0 while the wizard runs, then 1 for Finish and 0 for Cancel.
  LRESULT Result() const { return ::SendMessageW(wizard->m_hWnd, PSM_GETRESULT, 0, 0); }
  // Asks the bitmap button for its own state. A button that does not exist counts as disabled.
  static bool Enabled(VU21BitmapButton* button) { return button && button->IsBitmapButtonEnabled(); }
  static int ProgressOf(Page& page)
  {
    return static_cast<int>(::SendMessageW(Item(page, Page::kProgress), PBM_GETPOS, 0, 0));
  }
  // Handles the wizard's messages and timers until the condition holds.
  static bool PumpUntil(const std::function<bool()>& condition)
  {
    // The page's timer messages are handled on this thread, so the poll advances only while
    // messages are pumped. Once this returns, tick count, progress and text stand still and can be
    // compared with each other.
    return testsupport::WaitFor(
        [&] {
          dlgtest::Pump();
          return condition();
        },
        gnsstest::kPatience, 1ms);
  }
  void TypeOffset(UINT id, UINT other, const wchar_t* text)
  {
    // Clicking the other edit first makes the click on the wanted one a real change of focus, even
    // if it had the focus already.
    ClickWindow(Item(Step(1), other));
    ClickWindow(Item(Step(1), id));
    Type(text);
  }
  // Chooses the blade and goes on to the first round (step 3 at position 4).
  void ToFirstRound(UINT bladeButton)
  {
    ClickWindow(Item(*choice, bladeButton));
    PressSheet(ID_WIZNEXT); // step 0
    // A fixed blade goes from step 0 straight to step 2, so it needs two presses of Next where an
    // angling blade needs three. The offsets 1 and 2 pass the checks because both are above zero
    // and the left is the smaller.
    if (bladeButton == Choice::kAnglingBladeButton) {
      TypeOffset(Page::kLeftOffset, Page::kRightOffset, L"1");
      TypeOffset(Page::kRightOffset, Page::kLeftOffset, L"2");
      PressSheet(ID_WIZNEXT); // step 1
    }
    PressSheet(ID_WIZNEXT); // step 2
  }
  // Starts and stops the round of `step` with the receiver reporting `answer` as the round state.
  void StartAndStopRound(unsigned step, const std::string& answer)
  {
    // The answer is in place before the stop, because the stop starts the poll. The result is not
    // awaited here; the caller pumps until the page reacts.
    sim->SetQueryAnswer(kRoundQuery, answer);
    ClickWindow(Step(step).StartRoundButton());
    ClickWindow(Step(step).StopRoundButton());
  }

  // Members are destroyed in reverse order, so the line outlives what is built on it. TearDown
  // still releases the others by hand, because the sheet has to go before its pages.
  testsupport::PtyLine line;
  std::optional<testsupport::ScopedComName> com;
  std::unique_ptr<gnsstest::ReceiverSimulator> sim;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<gnsstest::TestGPS> gps;
  std::unique_ptr<CRazorivHeadingCalibrateWizard> wizard;
  std::unique_ptr<Choice> choice;
  // Indexed by step number. The pages are held by pointer so that their addresses, already given
  // to the sheet, stay the same while the vector grows.
  std::vector<std::unique_ptr<Page>> steps;
};

// Needs no fixture, since the pages are constructed but never shown. CreateObject uses the default
// constructor and leaves ownership to the caller, hence the unique_ptr.
TEST(RazorivHeadingCalibratePages, DynamicCreationMakesEachPageOnItsTemplate)
{
  std::unique_ptr<CObject> madeChoice(RUNTIME_CLASS(CRazorivHeadingCalibrateBladeChoiceDlg)->CreateObject());
  std::unique_ptr<CObject> madeStep(RUNTIME_CLASS(CRazorivHeadingCalibrateDlg)->CreateObject());
  auto* bladeChoice = dynamic_cast<Choice*>(madeChoice.get());
  auto* step = dynamic_cast<Page*>(madeStep.get());
  ASSERT_NE(bladeChoice, nullptr);
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(bladeChoice->m_psp.pszTemplate, MAKEINTRESOURCE(Choice::IDD));
  EXPECT_EQ(step->m_psp.pszTemplate, MAKEINTRESOURCE(Page::IDD));
  // A page made this way has no receiver, step or position passed to it, so these are the default
  // constructor's values.
  EXPECT_EQ(step->Step(), 0u);
  EXPECT_EQ(step->Position(), 0);
  EXPECT_EQ(step->TickLimit(), Page::kInitialTickLimit);
  // IsKindOf follows the runtime class chain, so this also checks the base class named in the
  // page's runtime class declaration.
  EXPECT_TRUE(step->IsKindOf(RUNTIME_CLASS(CWizardPage)));
}

TEST_F(RazorivHeadingCalibrateWizardTest, AnAnglingBladeRunsThreeRoundsAndFinishesWithTheReceiversRecords)
{
  OpenWizard(gps.get());
  EXPECT_EQ(Active(), 0);
  EXPECT_EQ(PageText(*choice),
            L"Please select your blade type (below). Fixed blades are always perpendicular to the dozer body.");
  EXPECT_EQ(Title(), kBladeTitle);
  EXPECT_FALSE(Usable(ID_WIZNEXT)) << "only the blade buttons lead on";

  // The blade button does the work of Next: it sends the type, 1 for angling and 2 for fixed, and
  // turns to step 0.
  ClickWindow(Item(*choice, Choice::kAnglingBladeButton));
  EXPECT_EQ(sim->CountOf("set,/par/mc/dozer/blade/type,1"), 1u);
  EXPECT_EQ(gps->BladeType(), 1);
  ASSERT_EQ(Active(), 1);
  EXPECT_EQ(PageText(Step(0)),
            L"Position dozer on a flat, horizontal, solid surface, with blade slightly above ground and press Next");
  EXPECT_TRUE(Usable(ID_WIZNEXT));
  // The steps share one dialog template, so the offset edits exist on this page too and have to be
  // hidden outside step 1.
  EXPECT_FALSE(Visible(CWnd::FromHandle(Item(Step(0), Page::kLeftOffset))));

  PressSheet(ID_WIZNEXT);
  EXPECT_EQ(sim->CountOf("set,/par/mc/dozer/blade/head/clb/mode,on"), 1u);
  ASSERT_EQ(Active(), 2) << "an angling blade takes its offsets";
  EXPECT_EQ(PageText(Step(1)), L"Rotate blade to the leftmost position, enter distances and press Next");
  EXPECT_TRUE(::IsWindowVisible(Item(Step(1), Page::kLeftOffset)));
  EXPECT_TRUE(::IsWindowVisible(Item(Step(1), Page::kRightOffset)));

  TypeOffset(Page::kLeftOffset, Page::kRightOffset, L"1.25");
  TypeOffset(Page::kRightOffset, Page::kLeftOffset, L"2.5");
  PressSheet(ID_WIZNEXT);
  EXPECT_TRUE(boxes.empty());
  const std::vector<std::string> heard = sim->Commands();
  std::vector<std::string> offsets;
  // Keeps the two offset commands and cuts off whatever precedes "set,", so that the comparison
  // covers their order, path and three decimals.
  for (const std::string& c : heard)
    if (c.find("b2td") != std::string::npos)
      offsets.push_back(c.substr(c.find("set,")));
  EXPECT_EQ(offsets, (std::vector<std::string>{"set,/par/mc/dozer/blade/head/clb/b2td/max,2.500",
                                               "set,/par/mc/dozer/blade/head/clb/b2td/min,1.250"}))
      << "the right offset goes first";
  ASSERT_EQ(Active(), 3);
  EXPECT_EQ(PageText(Step(2)), L"Rotate blade to leftmost position and press Next");
  EXPECT_EQ(Title(), L"Orvan² Heading Calibration Round 1");

  PressSheet(ID_WIZNEXT);
  ASSERT_EQ(Active(), 4);
  EXPECT_EQ(PageText(Step(3)), kRoundInstruction);
  EXPECT_TRUE(Enabled(Step(3).StartRoundButton()));
  EXPECT_FALSE(Enabled(Step(3).StopRoundButton()));

  // Each round: start it, stop it, and the receiver's next expected round moves the wizard on.
  struct Round {
    // Rounds are run on the odd steps 3, 5 and 7, so the number is (step - 1) / 2: step 5 is round
    // 2. The even steps between them ask for the blade to be turned.
    unsigned step;
    const char* number;
    // The round the receiver expects next, which the page takes as success. After round 3 it wraps
    // to 1.
    const char* answer;
    int next;
    const wchar_t* title;
  };
  const Round rounds[] = {{3, "1", "2", 5, L"Orvan² Heading Calibration Round 2"},
                          {5, "2", "3", 7, L"Orvan² Heading Calibration Round 3"},
                          {7, "3", "1", 9, kBladeTitle}};
  for (const Round& r : rounds) {
    SCOPED_TRACE(r.step);
    ASSERT_EQ(Active(), static_cast<int>(r.step) + 1);
    // The simulator keeps counting over the whole test, so the stop is checked against the count
    // before this round. The start command carries the round's number and can be checked for
    // exactly one.
    const size_t stops = sim->CountOf("clb/roundnum,0");
    sim->SetQueryAnswer(kRoundQuery, r.answer);
    ClickWindow(Step(r.step).StartRoundButton());
    EXPECT_EQ(sim->CountOf(std::string("clb/roundnum,") + r.number), 1u);
    EXPECT_FALSE(Enabled(Step(r.step).StartRoundButton()));
    EXPECT_TRUE(Enabled(Step(r.step).StopRoundButton()));
    EXPECT_FALSE(Usable(ID_WIZNEXT));
    ClickWindow(Step(r.step).StopRoundButton());
    EXPECT_EQ(sim->CountOf("clb/roundnum,0"), stops + 1);
    ASSERT_TRUE(PumpUntil([&] { return Active() == r.next; }));
    EXPECT_FALSE(Step(r.step).Polling());
    EXPECT_EQ(Title(), r.title);
    // Position 9 is the last step, with Finish in place of Next and no blade to turn, so the loop
    // presses nothing there.
    if (r.next < 9) {
      EXPECT_EQ(PageText(Step(r.step + 1)),
                r.step == 3 ? L"Rotate blade to mid position and press Next"
                            : L"Rotate blade to rightmost position and press Next");
      PressSheet(ID_WIZNEXT);
    }
  }
  EXPECT_EQ(PageText(Step(8)),
            L"Calibration procedure has been completed successfully. Press Finish to save results and exit");
  EXPECT_TRUE(Usable(ID_WIZFINISH));
  // The answers are set before Finish, ahead of the reading of the three records compared below.
  for (int index = 1; index <= 3; ++index)
    sim->SetQueryAnswer("print,/par/mc/dozer/blade/head/clb/" + std::to_string(index) + "/data",
                        "rec" + std::to_string(index));
  PressSheet(ID_WIZFINISH);
  EXPECT_EQ(Result(), 1);
  EXPECT_EQ(sim->CountOf("set,/par/mc/dozer/blade/head/clb/mode,off"), 1u);
  EXPECT_EQ(gps->RazorivHeadingCalibration(), (std::vector<CString>{L"rec1", L"rec2", L"rec3"}));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(RazorivHeadingCalibrateWizardTest, AFixedBladeSkipsTheOffsetsAndGoesFromItsRoundToTheLastStep)
{
  OpenWizard(gps.get());
  ClickWindow(Item(*choice, Choice::kFixedBladeButton));
  EXPECT_EQ(sim->CountOf("set,/par/mc/dozer/blade/type,2"), 1u);
  ASSERT_EQ(Active(), 1);
  PressSheet(ID_WIZNEXT);
  ASSERT_EQ(Active(), 3) << "step 0 skips the offsets step";
  EXPECT_EQ(Title(), kBladeTitle) << "a fixed blade's pages all carry the blade title";
  PressSheet(ID_WIZNEXT);
  ASSERT_EQ(Active(), 4);
  EXPECT_EQ(Title(), kBladeTitle);
  // The same answer 2 that takes an angling blade to position 5 takes a fixed blade to position 9,
  // so the blade type decides the next page.
  StartAndStopRound(3, "2");
  ASSERT_TRUE(PumpUntil([&] { return Active() == 9; })) << "round 1 goes straight to step 8";
  EXPECT_TRUE(Usable(ID_WIZFINISH));
  EXPECT_EQ(sim->CountOf("b2td"), 0u);
  EXPECT_EQ(sim->CountOf("clb/roundnum,2"), 0u);
}

TEST_F(RazorivHeadingCalibrateWizardTest, OffsetsAreCheckedInOrderBeforeAnyIsSent)
{
  // An empty string means that nothing is typed and the edit stays as the page opened it.
  struct Case {
    const wchar_t* left;
    const wchar_t* right;
    const wchar_t* message; // nullptr: accepted
  };
  // The rows follow the order of the checks: missing, zero, then left against right. Two zeros
  // therefore get the zero message, and equal offsets are refused like a larger left one. The
  // accepted pair must stay last: once sent, it would break the zero count of b2td commands, and
  // the step shows offsets the receiver holds, so an untouched edit would no longer be blank.
  const Case cases[] = {
      {L"", L"1.2", L"Null value not allowed"},
      {L"1.2", L"", L"Null value not allowed"},
      {L"0", L"0", L"0 Blade Offset not allowed."},
      {L"0", L"1.2", L"0 Blade Offset not allowed."},
      {L"1.2", L"1.2", L"The Left blade offset must not be greater than the Right blade offset."},
      {L"1.5", L"1.2", L"The Left blade offset must not be greater than the Right blade offset."},
      {L"1.2", L"1.3", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "left '" << CStringA(c.left).GetString() << "' right '"
                                    << CStringA(c.right).GetString() << "'");
    boxes.clear();
    // A new wizard for each case, so that nothing typed in the one before is left in the edits.
    OpenWizard(gps.get());
    ClickWindow(Item(*choice, Choice::kAnglingBladeButton));
    PressSheet(ID_WIZNEXT);
    ASSERT_EQ(Active(), 2);
    if (*c.left)
      TypeOffset(Page::kLeftOffset, Page::kRightOffset, c.left);
    if (*c.right)
      TypeOffset(Page::kRightOffset, Page::kLeftOffset, c.right);
    PressSheet(ID_WIZNEXT);
    if (c.message) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, c.message);
      EXPECT_EQ(boxes[0].type, kStopIcon);
      EXPECT_EQ(Active(), 2) << "a refused offset stays";
      EXPECT_EQ(sim->CountOf("b2td"), 0u);
    } else {
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(Active(), 3);
      EXPECT_EQ(sim->CountOf("b2td/max,1.300"), 1u);
      EXPECT_EQ(sim->CountOf("b2td/min,1.200"), 1u);
    }
  }
}

TEST_F(RazorivHeadingCalibrateWizardTest, OffsetsTypedInFeetReachTheReceiverInMetres)
{
  // Set before the wizard opens, replacing the metres chosen in SetUp. One international foot is
  // 0.3048 m, so 5 becomes 1.524 and 2.5 becomes 0.762.
  CQuantityUnits::Instance()->SetHorizontalDistance(hdist_IntFeet);
  OpenWizard(gps.get());
  ClickWindow(Item(*choice, Choice::kAnglingBladeButton));
  PressSheet(ID_WIZNEXT);
  TypeOffset(Page::kLeftOffset, Page::kRightOffset, L"2.5");
  TypeOffset(Page::kRightOffset, Page::kLeftOffset, L"5");
  PressSheet(ID_WIZNEXT);
  EXPECT_EQ(Active(), 3);
  EXPECT_EQ(sim->CountOf("b2td/max,1.524"), 1u);
  EXPECT_EQ(sim->CountOf("b2td/min,0.762"), 1u);
}

TEST_F(RazorivHeadingCalibrateWizardTest, TheOffsetsStepShowsTheReceiversOffsetsAndSendsThemUnchanged)
{
  // Sends the pair once before the wizard exists. The counts of 2 at the end are this send plus
  // the one made by Next, and equal text shows that display and reading back lost no digits.
  ASSERT_TRUE(gps->SetRazorivHeadingCalibrationOffsets(0.75, 2.25));
  OpenWizard(gps.get());
  ClickWindow(Item(*choice, Choice::kAnglingBladeButton));
  PressSheet(ID_WIZNEXT);
  ASSERT_EQ(Active(), 2);
  // Checks only that something is shown, leaving the number format open.
  EXPECT_FALSE(Text(Item(Step(1), Page::kLeftOffset)).empty());
  EXPECT_FALSE(Text(Item(Step(1), Page::kRightOffset)).empty());
  PressSheet(ID_WIZNEXT);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Active(), 3);
  EXPECT_EQ(sim->CountOf("b2td/max,2.250"), 2u);
  EXPECT_EQ(sim->CountOf("b2td/min,0.750"), 2u);
}

TEST_F(RazorivHeadingCalibrateWizardTest, ARoundResultOfZeroKeepsThePollAndTheProgressRunning)
{
  OpenWizard(gps.get());
  ToFirstRound(Choice::kFixedBladeButton);
  ASSERT_EQ(Active(), 4);
  StartAndStopRound(3, "0");
  Page& round = Step(3);
  EXPECT_TRUE(round.Polling());
  EXPECT_EQ(PageText(round), kWaiting);
  EXPECT_TRUE(::IsWindowVisible(Item(round, Page::kProgress)));
  EXPECT_FALSE(Enabled(round.StartRoundButton()));
  EXPECT_FALSE(Enabled(round.StopRoundButton()));
  EXPECT_EQ(round.TickLimit(), Page::kRoundTickLimit);
  // Three queries prove that the poll repeats after a 0 rather than asking once.
  ASSERT_TRUE(PumpUntil([&] { return sim->CountOf(kRoundQuery) >= 3; }));
  EXPECT_EQ(Active(), 4) << "a 0 keeps waiting";
  EXPECT_TRUE(round.Polling());
  EXPECT_GE(round.Ticks(), 3u);
  // The bar moves one position for each tick, so it can be compared with the tick count directly.
  EXPECT_EQ(ProgressOf(round), static_cast<int>(round.Ticks()));
  EXPECT_EQ(PageText(round), kWaiting);
  // The running poll picks up the new answer by itself; no button is pressed again.
  sim->SetQueryAnswer(kRoundQuery, "2");
  ASSERT_TRUE(PumpUntil([&] { return Active() == 9; }));
  EXPECT_FALSE(round.Polling());
}

// Any other round state fails the round with the blade type's message; Next then starts the
// round again on the same page.
class RazorivHeadingCalibrateFailedRound : public RazorivHeadingCalibrateWizardTest,
                                           public ::testing::WithParamInterface<UINT> {};

TEST_P(RazorivHeadingCalibrateFailedRound, ShowsTheBladesMessageAndNextStartsTheRoundAgain)
{
  OpenWizard(gps.get());
  ToFirstRound(GetParam());
  ASSERT_EQ(Active(), 4);
  // After round 1 the expected answer is 2 and 0 means wait, so 3 counts as a failure.
  StartAndStopRound(3, "3");
  Page& round = Step(3);
  ASSERT_TRUE(PumpUntil([&] { return !round.Polling(); }));
  EXPECT_EQ(Active(), 4);
  EXPECT_EQ(PageText(round), GetParam() == Choice::kAnglingBladeButton
                                 ? L"Current calibration round has failed.\r\nPress Next to start this "
                                   L"calibration round again."
                                 : L"The Heading Calibration has failed.\r\nPress Next to start this "
                                   L"calibration round again.");
  EXPECT_FALSE(::IsWindowVisible(Item(round, Page::kProgress)));
  EXPECT_TRUE(round.Retrying());
  EXPECT_TRUE(Usable(ID_WIZNEXT));

  // The failed round has already sent a stop, and Next on a round page can send another. An
  // unchanged count shows that this Next merely resets the page.
  const size_t stops = sim->CountOf("clb/roundnum,0");
  PressSheet(ID_WIZNEXT);
  EXPECT_EQ(Active(), 4) << "the retry returns to this page";
  EXPECT_FALSE(round.Retrying());
  EXPECT_EQ(PageText(round), kRoundInstruction);
  EXPECT_EQ(sim->CountOf("clb/roundnum,0"), stops) << "the retry sends nothing";
  EXPECT_TRUE(Enabled(round.StartRoundButton())) << "the round can be started again";
  EXPECT_FALSE(Enabled(round.StopRoundButton()));
  StartAndStopRound(3, "2");
  // One start for the failed try and one for the repeat.
  EXPECT_EQ(sim->CountOf("clb/roundnum,1"), 2u);
  ASSERT_TRUE(PumpUntil([&] { return Active() != 4; }));
  EXPECT_EQ(Active(), GetParam() == Choice::kAnglingBladeButton ? 5 : 9);
}

// The parameter is the button's control id. It is both what gets clicked and what selects the
// expected message and next page.
INSTANTIATE_TEST_SUITE_P(BladeTypes, RazorivHeadingCalibrateFailedRound,
                         ::testing::Values(Choice::kAnglingBladeButton, Choice::kFixedBladeButton));

TEST_F(RazorivHeadingCalibrateWizardTest, ARoundNotDoneInTimeLeavesOnlyCancelWithoutAQuestion)
{
  OpenWizard(gps.get());
  ToFirstRound(Choice::kFixedBladeButton);
  // The round's ticks are the test's own: its timer is set far beyond the test's length (the
  // window system's timers tick every 10 ms at the quickest) and the test delivers every tick.
  Page& round = Step(3);
  // Has to come before the round is stopped, since the stop is what starts the timer.
  round.SetPollPeriod(USER_TIMER_MAXIMUM);
  StartAndStopRound(3, "0");
  ASSERT_TRUE(round.Polling());
  // SendMessageW calls the window procedure directly, so each pass is exactly one tick. The loop
  // ends at the limit even if the page never gives up, and the assertion after it then fails.
  for (unsigned tick = 0; tick < Page::kRoundTickLimit && !round.CancelsWithoutAsking(); ++tick)
    ::SendMessageW(round.GetSafeHwnd(), WM_TIMER, Page::kTimer, 0);
  ASSERT_TRUE(round.CancelsWithoutAsking());
  EXPECT_EQ(round.Ticks(), Page::kRoundTickLimit);
  EXPECT_FALSE(round.Polling());
  // Each earlier tick asks once. The tick that reaches the limit ends the procedure before it
  // would ask.
  EXPECT_EQ(sim->CountOf(kRoundQuery), Page::kRoundTickLimit - 1) << "the last tick asks nothing";
  EXPECT_EQ(PageText(round), L"Unexpected error occurred. Calibration procedure will be terminated");
  EXPECT_FALSE(::IsWindowVisible(Item(round, Page::kProgress)));
  EXPECT_FALSE(Usable(ID_WIZNEXT));
  EXPECT_FALSE(Usable(ID_WIZFINISH));
  PressSheet(IDCANCEL);
  EXPECT_TRUE(boxes.empty()) << "no question after the time-out";
  EXPECT_EQ(Result(), 0);
}

TEST_F(RazorivHeadingCalibrateWizardTest, AFailedStopRoundShowsTheFailureAndStartsNoWait)
{
  OpenWizard(gps.get());
  ToFirstRound(Choice::kFixedBladeButton);
  // Set once the round page is reached, so that the steps leading to it are not affected.
  sim->FailText("clb/roundnum,0");
  // The answer 2 would carry the wizard to the last step if a poll did start, so staying at
  // position 4 with no query sent shows that none did.
  StartAndStopRound(3, "2");
  Page& round = Step(3);
  dlgtest::Pump();
  EXPECT_FALSE(round.Polling());
  EXPECT_EQ(PageText(round), kCommandFailed);
  EXPECT_TRUE(Enabled(round.StartRoundButton()));
  EXPECT_FALSE(Enabled(round.StopRoundButton()));
  EXPECT_FALSE(::IsWindowVisible(Item(round, Page::kProgress)));
  EXPECT_EQ(sim->CountOf(kRoundQuery), 0u);
  EXPECT_EQ(Active(), 4);
}

TEST_F(RazorivHeadingCalibrateWizardTest, AFailedStartRoundKeepsTheStartButton)
{
  OpenWizard(gps.get());
  ToFirstRound(Choice::kFixedBladeButton);
  sim->FailText("clb/roundnum,1");
  ClickWindow(Step(3).StartRoundButton());
  EXPECT_EQ(PageText(Step(3)), kCommandFailed);
  EXPECT_TRUE(Enabled(Step(3).StartRoundButton()));
  EXPECT_FALSE(Enabled(Step(3).StopRoundButton()));
  sim->ClearFailures();
  // A failed start needs no Next in between: the button stays enabled and sends the command again.
  ClickWindow(Step(3).StartRoundButton());
  EXPECT_TRUE(Enabled(Step(3).StopRoundButton()));
}

// A receiver command that fails shows the failure and Next, and the next Next returns to the
// page, which then sends the command again.
TEST_F(RazorivHeadingCalibrateWizardTest, AFailedCommandIsTriedAgainAfterNextReturnsToItsPage)
{
  struct Case {
    const char* failing;
    int page;       // where the failure shows
    int afterRetry; // where the second try leads
  };
  const Case cases[] = {
      {"clb/mode,on", 1, 3},    // step 0 of a fixed blade
      {"clb/roundnum,0", 4, 4}, // Next on a round step: stays, with no buttons
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    sim->ClearFailures();
    OpenWizard(gps.get());
    ClickWindow(Item(*choice, Choice::kFixedBladeButton));
    // For a fixed blade, two presses of Next lead from position 1 over 3 to 4, the round page.
    if (c.page == 4) {
      PressSheet(ID_WIZNEXT);
      PressSheet(ID_WIZNEXT);
    }
    ASSERT_EQ(Active(), c.page);
    Page& page = Step(static_cast<unsigned>(c.page) - 1);
    const size_t before = sim->CountOf(c.failing);
    sim->FailText(c.failing);
    PressSheet(ID_WIZNEXT);
    // Only a rise is required, as a failing command may be sent more than once. The successful try
    // further down must send exactly one.
    EXPECT_GT(sim->CountOf(c.failing), before);
    EXPECT_EQ(PageText(page), kCommandFailed);
    EXPECT_TRUE(page.Retrying());
    EXPECT_TRUE(Usable(ID_WIZNEXT));
    EXPECT_EQ(Active(), c.page);
    sim->ClearFailures();
    const size_t failed = sim->CountOf(c.failing);
    // The first Next after a failure only clears the retry state; the second one sends the
    // command.
    PressSheet(ID_WIZNEXT);
    EXPECT_EQ(sim->CountOf(c.failing), failed) << "the retry itself sends nothing";
    EXPECT_FALSE(page.Retrying());
    PressSheet(ID_WIZNEXT);
    EXPECT_EQ(sim->CountOf(c.failing), failed + 1);
    EXPECT_EQ(Active(), c.afterRetry);
  }
  // The round step's own Next, once it succeeds, removes the wizard's buttons.
  EXPECT_FALSE(Usable(ID_WIZNEXT));
  // Next on the round page leaves it with the same tick limit as Stop Round does.
  EXPECT_EQ(Step(3).TickLimit(), Page::kRoundTickLimit);
}

TEST_F(RazorivHeadingCalibrateWizardTest, AFailedFinishShowsTheFailureAndStays)
{
  OpenWizard(gps.get());
  ToFirstRound(Choice::kFixedBladeButton);
  StartAndStopRound(3, "2");
  ASSERT_TRUE(PumpUntil([&] { return Active() == 9; }));
  sim->FailText("clb/mode,off");
  PressSheet(ID_WIZFINISH);
  EXPECT_LT(Result(), 0) << "the wizard stays";
  EXPECT_EQ(PageText(Step(8)), kCommandFailed);
  sim->ClearFailures();
  // Finish has no retry step in between. Pressing it again on the same page sends the command
  // again and closes the wizard.
  PressSheet(ID_WIZFINISH);
  EXPECT_EQ(Result(), 1);
}

TEST_F(RazorivHeadingCalibrateWizardTest, ARefusedBladeTypeStaysOnTheChoiceWithTheFirmwareMessage)
{
  // The text stops before the type number, so it refuses either blade type.
  sim->FailText("set,/par/mc/dozer/blade/type,");
  OpenWizard(gps.get());
  ClickWindow(Item(*choice, Choice::kAnglingBladeButton));
  EXPECT_GE(sim->CountOf("set,/par/mc/dozer/blade/type,1"), 1u);
  EXPECT_EQ(Active(), 0);
  EXPECT_EQ(PageText(*choice), L"The Heading Calibration has failed because the GPS did not recognize a heading "
                               L"calibration command.\r\nPlease check the GPS firmware version supports heading "
                               L"calibration.");
}

TEST_F(RazorivHeadingCalibrateWizardTest, CancelAsksAndClosesOnlyOnYes)
{
  OpenWizard(gps.get());
  answer = IDNO;
  PressSheet(IDCANCEL);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kCancelQuestion);
  EXPECT_EQ(boxes[0].type, kYesNoQuestion);
  EXPECT_LT(Result(), 0);
  // After No the wizard has to be fully usable, so a page is turned before the question is asked
  // again from another page.
  ClickWindow(Item(*choice, Choice::kFixedBladeButton));
  ASSERT_EQ(Active(), 1);
  PressSheet(IDCANCEL);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, kCancelQuestion);
  EXPECT_LT(Result(), 0);
  answer = IDYES;
  PressSheet(IDCANCEL);
  EXPECT_EQ(boxes.size(), 3u);
  EXPECT_EQ(Result(), 0);
}

TEST_F(RazorivHeadingCalibrateWizardTest, ThePollWaitsWhileTheCancelQuestionIsOpen)
{
  OpenWizard(gps.get());
  ToFirstRound(Choice::kFixedBladeButton);
  // With the answer 2 ready, a single tick that got through during the question would complete the
  // round.
  StartAndStopRound(3, "2");
  Page& round = Step(3);
  unsigned ticksBefore = 0, ticksAfter = 0;
  size_t queriesBefore = 0, queriesAfter = 0;
  // Replaces the fixture's handler, so it has to record the box itself. While the question is open
  // it delivers one timer tick by hand and takes the counts on both sides of it; equal counts mean
  // the page ignored the tick.
  platform::mfc::SetMessageBoxHook([&](HWND, LPCWSTR text, LPCWSTR, UINT type) {
    boxes.push_back(dialogtest::ShownBox{text ? text : L"", type});
    ticksBefore = round.Ticks();
    queriesBefore = sim->CountOf(kRoundQuery);
    ::SendMessageW(round.m_hWnd, WM_TIMER, Page::kTimer, 0);
    ticksAfter = round.Ticks();
    queriesAfter = sim->CountOf(kRoundQuery);
    // No keeps the wizard open, so the poll can be seen to resume.
    return IDNO;
  });
  PressSheet(IDCANCEL);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(ticksAfter, ticksBefore);
  EXPECT_EQ(queriesAfter, queriesBefore);
  ASSERT_TRUE(PumpUntil([&] { return Active() == 9; })) << "the poll goes on after No";
}

// An 8 x 8 bitmap file, its left half black and its right half white.
std::vector<BYTE> HalfBlackBitmap()
{
  constexpr int kSide = 8;
  // Three bytes a pixel: 8 x 8 x 3 = 192. A row takes 24 bytes, already a multiple of 4 as bitmap
  // rows must be; another side length could need padding.
  constexpr std::uint32_t kBits = kSide * kSide * 3;
  std::vector<BYTE> file;
  // Appends the value with its lowest byte first, as the format wants: put(54, 4) gives 36 00 00
  // 00 in hexadecimal.
  auto put = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
      file.push_back(static_cast<BYTE>(value >> (8 * i)));
  };
  put('B' | ('M' << 8), 2);
  // The whole file, 14 + 40 + 192 = 246 bytes. The pixels begin after the two headers, at 54.
  put(14 + 40 + kBits, 4);
  put(0, 4);
  put(14 + 40, 4);
  put(40, 4);
  put(kSide, 4);
  // A positive height stores the rows bottom up, which makes no difference here because the rows
  // are all alike.
  put(kSide, 4);
  put(1, 2);
  put(24, 2);
  put(0, 4);
  put(kBits, 4);
  put(0, 4);
  put(0, 4);
  put(0, 4);
  put(0, 4);
  // Columns 0 to 3 are black and 4 to 7 are white.
  for (int row = 0; row < kSide; ++row)
    for (int column = 0; column < kSide; ++column)
      put(column < kSide / 2 ? 0x000000 : 0xFFFFFF, 3);
  return file;
}

// With the resource library's illustrations present, a step shows its own, combined into the
// page with AND: black stays black and white lets the page's background through.
TEST_F(RazorivHeadingCalibrateWizardTest, AStepCombinesItsIllustrationIntoThePage)
{
  // Registered before the wizard opens, so that the pictures are there when the pages look for
  // them. Both ids get the same bitmap.
  for (UINT id : {15017u, 15021u})
    platform::RegisterModuleResource(platform::ProgramModule(), RT_BITMAP, MAKEINTRESOURCE(id), HalfBlackBitmap());
  OpenWizard(gps.get());
  ClickWindow(Item(*choice, Choice::kFixedBladeButton));
  PressSheet(ID_WIZNEXT);
  ASSERT_EQ(Active(), 3);
  Page& page = Step(2);
  EXPECT_EQ(page.IllustrationId(), 15017u);
  EXPECT_EQ(Step(0).IllustrationId(), 0u) << "step 0 has no illustration";
  RECT frame{};
  ::GetWindowRect(Item(page, Page::kIllustration), &frame);
  POINT origin{frame.left, frame.top};
  ::ScreenToClient(page.m_hWnd, &origin);
  page.Invalidate();
  dlgtest::Pump();
  // Taken 20 pixels in, clear of the 8-pixel-wide picture, so it is the page's own colour.
  const COLORREF background = dlgtest::ClientPixel(page.m_hWnd, origin.x + 20, origin.y + 2);
  ASSERT_NE(background, RGB(255, 255, 255)) << "a white background could not tell AND from a copy";
  // Column 1 is in the black half, where AND gives 0 over any background. Column 6 is in the white
  // half, where AND leaves the background unchanged.
  EXPECT_EQ(dlgtest::ClientPixel(page.m_hWnd, origin.x + 1, origin.y + 1), RGB(0, 0, 0));
  EXPECT_EQ(dlgtest::ClientPixel(page.m_hWnd, origin.x + 6, origin.y + 1), background);
  PressSheet(ID_WIZNEXT);
  ASSERT_EQ(Active(), 4);
  EXPECT_EQ(Step(3).IllustrationId(), 15021u) << "a fixed blade's first round shows the mid position";
}

TEST_F(RazorivHeadingCalibrateWizardTest, WithoutAReceiverTheChoiceLeadsOnAndNextStays)
{
  OpenWizard(nullptr);
  ClickWindow(Item(*choice, Choice::kAnglingBladeButton));
  ASSERT_EQ(Active(), 1);
  EXPECT_TRUE(Usable(ID_WIZNEXT));
  // With no receiver to send to, Next stays on step 0, but this does not count as a failed command
  // and so sets no retry.
  PressSheet(ID_WIZNEXT);
  EXPECT_EQ(Active(), 1);
  EXPECT_FALSE(Step(0).Retrying());
  EXPECT_EQ(sim->CountOf("dozer/blade"), 0u);
}

// The wizard run modally, as a program would show it: a fixed blade's calibration ends with the
// wizard's Finish result.
TEST_F(RazorivHeadingCalibrateWizardTest, RunModallyAFixedBladeCalibrationEndsWithFinish)
{
  // Built by hand because OpenWizard would create the sheet modeless, while DoModal creates the
  // window itself. The pages also keep their normal poll period here.
  wizard = std::make_unique<CRazorivHeadingCalibrateWizard>();
  choice = std::make_unique<Choice>(gps.get(), 0);
  wizard->AddPage(choice.get());
  for (unsigned step = 0; step <= Page::kLastStep; ++step) {
    steps.push_back(std::make_unique<Page>(gps.get(), step, static_cast<int>(step) + 1));
    wizard->AddPage(steps.back().get());
  }
  sim->SetQueryAnswer(kRoundQuery, "2");
  // Takes the window's centre in screen coordinates, which is what InjectClick is given.
  auto click = [&](HWND window) {
    RECT r{};
    ::GetWindowRect(window, &r);
    platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  // Starts at a value that is no page position, so the check fails if the script never gets that
  // far.
  int beforeFinish = -1;
  testsupport::ModalScript script;
  // DoModal does not return until the wizard closes, so the actions are queued beforehand. Each
  // one looks up its window when it runs, since none of them exist yet at this point.
  script.Run({[&] { click(Item(*choice, Choice::kFixedBladeButton)); }, [&] { click(SheetButton(ID_WIZNEXT)); },
              [&] { click(SheetButton(ID_WIZNEXT)); }, [&] { click(Step(3).StartRoundButton()->m_hWnd); },
              [&] { click(Step(3).StopRoundButton()->m_hWnd); },
              // The poll's timer stands in for the 200 ms one: one tick reads the round state.
              [&] { ::SendMessageW(Step(3).m_hWnd, WM_TIMER, Page::kTimer, 0); },
              [&] { beforeFinish = wizard->GetActiveIndex(); }, [&] { click(SheetButton(ID_WIZFINISH)); }});
  EXPECT_EQ(wizard->DoModal(), ID_WIZFINISH);
  EXPECT_FALSE(script.GaveUp());
  // Read by the script just before Finish, because the sheet's window is gone once DoModal
  // returns.
  EXPECT_EQ(beforeFinish, 9);
  EXPECT_EQ(sim->CountOf("set,/par/mc/dozer/blade/head/clb/mode,off"), 1u);
}

} // namespace razoriv_heading_calibrate_test
