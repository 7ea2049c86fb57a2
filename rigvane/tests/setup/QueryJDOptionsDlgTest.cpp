// The two tractor-options query dialogs against real peers: the Kordel dialog against the box
// emulator on loopback UDP, the Pindlow dialog against the fake component runtime (REST over
// HTTP, records over UDP) through a deployment manager and the options reader. The time limit
// runs on a test clock that the test moves; the progress bar's ticks are sent by the test.
#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/mc/JdOptions.h"
#include "dovrel/tests/laser/SorvikTxDialogsTestSupport.h"
#include "dovrel/tests/mc/RuntimeFixture.h"
#include "dovrel/tests/support/kordel/KordelRig.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "rigvane/setup/KordelQueryJDOptionsDlg.h"
#include "rigvane/tests/setup/GnssPagesTestSupport.h"
#include "rigvane/setup/PindlowQueryJDOptionsDlg.h"
#include "runtime_client/Component.h"
#include "runtime_client/tests/support/FakeRuntime.h"
#include "testsupport/ModalScript.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Runs both query dialogs against live peers and checks the result code, the types left behind,
// the number of calls the peer saw and the state of the worker. A test prepares the peer first,
// then builds the dialog, hands it its timing before opening it, and runs it either modally
// through RunModal or modeless through Open and AwaitEnd. Query time is a TestClock that Second
// moves, while kPatience and the 1500 ms checks are real time. The worker asks by itself, so tests
// wait for a call count at the peer before they act.
constexpr auto kPatience = 20s;
const char* const kOptionsCall = "components/jd_options/call/GetMachineOptions";

// Takes control before form, the reverse of the result columns in the test below:
// Answer("success", 4, 3) must come back as machine type 3 and control type 4.
std::string Answer(const char* status, int control, int form)
{
  return std::string(R"({"jdStatus": ")") + status + R"(", "jdControl": )" + std::to_string(control) +
         R"(, "jdForm": {"id": )" + std::to_string(form) + R"(}, "jdModel": 7})";
}

// Timing for a test: the limit on `clock`, short pauses, a progress timer that never fires by
// itself (the test sends its ticks).
JDOptionsQueryTiming TestTiming(const CSensorClock* clock)
{
  JDOptionsQueryTiming t;
  // Only the address is handed over, so the clock has to outlive the dialog; the fixtures hold it
  // as a member for that reason.
  t.clock = clock;
  t.answerPause = 1;
  t.progressPeriod = 1000000;
  return t;
}

class QueryDialogFixture : public dlgtest::DialogFixture {
protected:
  // Modeless counterpart of RunModal: it returns with the dialog still running, so the test must
  // pump, await the end and call Close itself. It is a template so that Create is looked up in the
  // concrete dialog class.
  template <class Dlg> void Open(Dlg& dlg)
  {
    ASSERT_TRUE(dlg.Create());
    dlg.ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }
  // Pumps the queue until the dialog has ended.
  static bool AwaitEnd(CQueryJDOptionsDlg& dlg)
  {
    // The condition pumps as well as checks, because the dialog lives on this thread and its
    // messages are handled only while the test pumps. Zero can stand for "still running" since
    // IDOK is 1 and IDCANCEL is 2.
    return testsupport::WaitFor(
        [&] {
          dlgtest::Pump();
          return dlg.EndResult() != 0;
        },
        kPatience, 1ms);
  }
  static std::wstring Status(CQueryJDOptionsDlg& dlg)
  {
    CString text;
    dlg.GetDlgItemText(CQueryJDOptionsDlg::kStatusText, text);
    return text.GetString();
  }
  // One second of the query: the progress timer's tick, and the clock moved on.
  static void Second(CQueryJDOptionsDlg& dlg, UINT timerId, kordeltest::TestClock& clock)
  {
    // The clock moves before the tick, so whatever the tick's handler reads is already the new
    // second. SendMessage returns after the handler has run, so the bar's position can be checked
    // straight away.
    clock.Advance(1000);
    ::SendMessageW(dlg.m_hWnd, WM_TIMER, timerId, 0);
  }
  static void Close(CQueryJDOptionsDlg& dlg)
  {
    // An ended dialog may have lost its window already, hence the check. The pump afterwards
    // clears messages that would otherwise reach the next dialog.
    if (dlg.m_hWnd)
      dlg.DestroyWindow();
    dlgtest::Pump();
  }
  // Runs the dialog modally (its own answer ends it; the script cancels it if it never comes).
  static int RunModal(CQueryJDOptionsDlg& dlg)
  {
    testsupport::ModalScript script(2000, testsupport::ModalScript::Start::Dialog);
    script.Run({[] {}});
    const auto result = static_cast<int>(dlg.DoModal());
    // A dialog cancelled by the script would also return IDCANCEL, which several tests expect, so
    // giving up has to be checked separately from the result.
    EXPECT_FALSE(script.GaveUp()) << "the dialog did not end by itself";
    return result;
  }
};

// ---- The Kordel box ----

class KordelQueryTest : public QueryDialogFixture {
protected:
  // The wait bounds each options call of the driver: 2000 leaves room for an answer, while 5 makes
  // an unanswered call fail quickly.
  void Start(DWORD optionsWait)
  {
    rig = std::make_unique<kordeltest::Rig>(kordeltest::LinkKind::Udp, optionsWait);
    ASSERT_TRUE(rig->Open());
    // Anything sent while opening the link is dropped here, so that later counts hold just what
    // the dialog caused.
    rig->box().ClearCommands();
  }
  // Counts what arrived at the box, so a call the box was told to ignore is counted too.
  std::size_t Asked() const { return rig->box().Count(0x65); }

  kordeltest::TestClock clock;
  std::unique_ptr<kordeltest::Rig> rig;
};

// The status alone picks the result: 1 gives IDOK, 2 and 7 give IDCANCEL, and in all three rows
// the types come from the answer. The control value 0x1234 has two different bytes, so swapped
// bytes would show up as 0x3412.
TEST_F(KordelQueryTest, AnswersEndTheDialogAndLeaveTheirTypes)
{
  struct Case {
    const char* name;
    std::uint8_t status, machine;
    std::uint16_t control;
    int result;
  } const cases[] = {
      {"success", 1, 3, 4, IDOK},
      {"failure keeps the answer's types", 2, 2, 6, IDCANCEL},
      {"another status is a failure", 7, 9, 0x1234, IDCANCEL},
  };
  Start(2000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one rig, so the count has to restart for the check of exactly one call to
    // hold.
    rig->box().ClearCommands();
    rig->box().SetMachineOptions(c.status, c.machine, c.control);
    CKordelQueryJDOptionsDlg dlg(&rig->driver);
    dlg.SetTiming(TestTiming(&clock));
    EXPECT_EQ(RunModal(dlg), c.result);
    EXPECT_EQ(Asked(), 1u) << "answered within one poll";
    EXPECT_EQ(dlg.MachineType(), c.machine);
    EXPECT_EQ(dlg.ControlType(), c.control);
    EXPECT_FALSE(dlg.HasWorker());
  }
}

// Start is not called, so there is no rig at all. 15 and 0xFFFF are what the dialog reports as
// long as no answer has set its types.
TEST_F(KordelQueryTest, NoSourceEndsWithCancelAndTheUnreportedTypes)
{
  CKordelQueryJDOptionsDlg dlg(nullptr);
  dlg.SetTiming(TestTiming(&clock));
  EXPECT_EQ(RunModal(dlg), IDCANCEL);
  EXPECT_EQ(dlg.MachineType(), 15);
  EXPECT_EQ(dlg.ControlType(), 0xFFFF);
}

TEST_F(KordelQueryTest, ASilentBoxRunsTheBarToSixtyAndEndsAtTheLimit)
{
  Start(5); // the driver's wait for an answer: each call fails after 5 ms
  rig->box().Ignore(0x65);
  CKordelQueryJDOptionsDlg dlg(&rig->driver);
  dlg.SetTiming(TestTiming(&clock));
  Open(dlg);
  EXPECT_EQ(Status(dlg), L"Requesting Machine Options...");
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dlg.m_hWnd, CQueryJDOptionsDlg::kSecondText)));
  int low = -1, high = -1;
  dlg.Progress().GetRange(low, high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 60);
  ASSERT_TRUE(rig->box().AwaitCount(0x65, 1)) << "the worker asks at once";
  // Seconds 1 to 59 bring the clock to 59000 ms, one tick short of the limit.
  for (int s = 1; s < 60; ++s)
    Second(dlg, CKordelQueryJDOptionsDlg::kTimerId, clock);
  const std::size_t at59 = Asked();
  // Two more calls are needed as proof: one could have been on its way before the clock reached 59
  // s, but the second can only follow a failed call.
  ASSERT_TRUE(rig->box().AwaitCount(0x65, at59 + 2)) << "a failed call is asked again";
  dlgtest::Pump();
  EXPECT_EQ(dlg.EndResult(), 0) << "still open at 59 s";
  EXPECT_EQ(dlg.Progress().GetPos(), 59);
  Screenshot("KordelQueryAt59Seconds"); // kept when VELMORA_SAVE_SCREENSHOTS names a folder
  // The sixtieth second takes the clock to 60000 ms, where the query gives up.
  Second(dlg, CKordelQueryJDOptionsDlg::kTimerId, clock);
  ASSERT_TRUE(AwaitEnd(dlg));
  EXPECT_EQ(dlg.EndResult(), IDCANCEL);
  EXPECT_EQ(dlg.Progress().GetPos(), 60);
  // The window may outlive the end of the query, so a late tick is still possible and must not
  // move the bar past its range.
  if (dlg.m_hWnd) {
    ::SendMessageW(dlg.m_hWnd, WM_TIMER, CKordelQueryJDOptionsDlg::kTimerId, 0);
    EXPECT_EQ(dlg.Progress().GetPos(), 60) << "the bar stops at its end";
  }
  EXPECT_EQ(dlg.MachineType(), 15);
  EXPECT_EQ(dlg.ControlType(), 0xFFFF);
  Close(dlg);
}

TEST_F(KordelQueryTest, NoAnswerYetIsAskedAgainAfterThePause)
{
  Start(2000);
  // Status 0 is neither success nor failure: the dialog stays open and the types 3 and 4 sent
  // along with it must be ignored.
  rig->box().SetMachineOptions(0, 3, 4);
  CKordelQueryJDOptionsDlg dlg(&rig->driver);
  dlg.SetTiming(TestTiming(&clock));
  Open(dlg);
  // The third call shows that two such answers were received and followed by a pause.
  ASSERT_TRUE(rig->box().AwaitCount(0x65, 3));
  dlgtest::Pump();
  EXPECT_EQ(dlg.EndResult(), 0);
  EXPECT_EQ(dlg.MachineType(), 15) << "a status of none yet leaves the types";
  // The answer changes while the worker keeps asking, so one of its next calls picks up 1, 2 and 6
  // and ends the dialog.
  rig->box().SetMachineOptions(1, 2, 6);
  ASSERT_TRUE(AwaitEnd(dlg));
  EXPECT_EQ(dlg.EndResult(), IDOK);
  EXPECT_EQ(dlg.MachineType(), 2);
  EXPECT_EQ(dlg.ControlType(), 6);
  Close(dlg);
}

TEST_F(KordelQueryTest, CancelDuringTheBoxWaitEndsWithinTheWait)
{
  Start(500); // the box's own wait
  rig->box().Ignore(0x65);
  CKordelQueryJDOptionsDlg dlg(&rig->driver);
  dlg.SetTiming(TestTiming(&clock));
  Open(dlg);
  // The click must fall inside a blocked call; pressed any earlier, it would not test the wait.
  // The test clock stands still here, so the time limit cannot be what ends the dialog.
  ASSERT_TRUE(rig->box().AwaitCount(0x65, 1)) << "the driver is waiting for the box";
  ASSERT_NE(dlg.CancelBitmapButton(), nullptr);
  const auto pressed = Clock::now();
  sorviktxtest::ClickCentre(dlg.CancelBitmapButton()->m_hWnd);
  ASSERT_TRUE(AwaitEnd(dlg));
  const auto took = Clock::now() - pressed;
  EXPECT_EQ(dlg.EndResult(), IDCANCEL);
  EXPECT_LT(took, 1500ms) << "one wait of the box (500 ms) and the call around it";
  // TestTiming leaves the join limit at its default, and the worker has to come back within it.
  EXPECT_EQ(dlg.LateWorkers(), 0);
  EXPECT_FALSE(dlg.HasWorker());
  // Read before Close, because the text comes from the window's own control.
  EXPECT_EQ(Status(dlg), L"Cancelling...");
  Close(dlg);
}

TEST_F(KordelQueryTest, EscapeCancelsAndEnterDoesNotEndTheQuery)
{
  Start(5);
  rig->box().Ignore(0x65);
  CKordelQueryJDOptionsDlg dlg(&rig->driver);
  dlg.SetTiming(TestTiming(&clock));
  Open(dlg);
  ASSERT_TRUE(rig->box().AwaitCount(0x65, 1));
  ::SetFocus(dlg.m_hWnd);
  // A plain CDialog ends with IDOK on Enter, which here would report success without an answer.
  dlgtest::Key(VK_RETURN);
  EXPECT_EQ(dlg.EndResult(), 0) << "only the box's answer ends the dialog with OK";
  dlgtest::Key(VK_ESCAPE);
  ASSERT_TRUE(AwaitEnd(dlg));
  EXPECT_EQ(dlg.EndResult(), IDCANCEL);
  Close(dlg);
}

// ---- The Pindlow box's runtime ----

class PindlowQueryTest : public QueryDialogFixture {
protected:
  void SetUp() override
  {
    QueryDialogFixture::SetUp();
    // The component has to exist before connecting, since ConnectWithRestLimit waits for its type
    // to appear.
    runtime.AddComponent("jd_options", "jd_options", "", {});
    // A request the runtime leaves unanswered gives up after the manager's REST limit (2 s).
    ConnectWithRestLimit(0);
  }
  // (Re)makes the manager and the options on it, with each REST request bounded by `ms` (the
  // manager's own limit when 0).
  void ConnectWithRestLimit(int ms)
  {
    // The options hold a bare pointer to the manager, so they go first.
    options.reset();
    manager.reset();
    manager = mctest::ConnectedManager(runtime, 20, ms);
    ASSERT_EQ(manager->GetState(), mc::DeploymentManager::Connected);
    // A connected manager may not have the component's details yet, so the type is awaited before
    // the options are built on it.
    ASSERT_TRUE(testsupport::WaitFor([&] { return manager->GetComponent("jd_options")->Type() == "jd_options"; },
                                     kPatience));
    options = std::make_unique<mc::CJdOptions>(manager.get());
  }
  void TearDown() override
  {
    // Reset by hand so that both are gone before the base fixture is torn down; as members they
    // would live on until after it.
    options.reset();
    manager.reset();
    QueryDialogFixture::TearDown();
  }
  std::size_t Asked() const
  {
    std::size_t n = 0;
    // Counts requests as they reach the runtime, whether or not a reply follows.
    for (const auto& request : runtime.RequestsOf("POST"))
      n += request.target.find("GetMachineOptions") != std::string::npos;
    return n;
  }
  bool AwaitAsked(std::size_t n) const
  {
    return testsupport::WaitFor([&] { return Asked() >= n; }, kPatience);
  }

  rctest::FakeRuntime runtime;
  std::unique_ptr<mc::DeploymentManager> manager;
  std::unique_ptr<mc::CJdOptions> options;
  kordeltest::TestClock clock;
};

// The result follows the status, not the types: in the last row control 5 and form 1 are not
// passed on, so the dialog ends with IDOK and still reports 15 and 0xFFFF.
TEST_F(PindlowQueryTest, AnswersEndTheDialogWithTheReadersTypes)
{
  struct Case {
    const char* name;
    std::string reply;
    int result, machine, control;
  } const cases[] = {
      {"success", Answer("success", 4, 3), IDOK, 3, 4},
      {"failure", Answer("fail", 6, 2), IDCANCEL, 2, 6},
      {"success with types the reader does not pass on", Answer("success", 5, 1), IDOK, 15, 0xFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the previous row's reply and request would still be there and blur the count.
    runtime.ClearScripts();
    runtime.ClearRequests();
    runtime.Script("POST", kOptionsCall, {200, c.reply});
    CPindlowQueryJDOptionsDlg dlg(options.get());
    dlg.SetTiming(TestTiming(&clock));
    EXPECT_EQ(RunModal(dlg), c.result);
    EXPECT_EQ(Asked(), 1u) << "answered within one poll";
    EXPECT_EQ(dlg.MachineType(), c.machine);
    EXPECT_EQ(dlg.ControlType(), c.control);
  }
}

TEST_F(PindlowQueryTest, NoSourceEndsWithCancel)
{
  CPindlowQueryJDOptionsDlg dlg(nullptr);
  dlg.SetTiming(TestTiming(&clock));
  EXPECT_EQ(RunModal(dlg), IDCANCEL);
  EXPECT_EQ(dlg.MachineType(), 15);
}

TEST_F(PindlowQueryTest, ATractorThatNeverAnswersEndsAtTheLimit)
{
  runtime.Script("POST", kOptionsCall, {200, Answer("pending", 4, 3)});
  CPindlowQueryJDOptionsDlg dlg(options.get());
  dlg.SetTiming(TestTiming(&clock));
  Open(dlg);
  ASSERT_TRUE(AwaitAsked(1));
  for (int s = 1; s < 60; ++s)
    Second(dlg, CPindlowQueryJDOptionsDlg::kTimerId, clock);
  const std::size_t at59 = Asked();
  // The growing count shows that a "pending" reply leads to another request, while the dialog
  // stays open.
  ASSERT_TRUE(AwaitAsked(at59 + 2)) << "no answer yet is asked again after the pause";
  dlgtest::Pump();
  EXPECT_EQ(dlg.EndResult(), 0);
  EXPECT_EQ(dlg.Progress().GetPos(), 59);
  Second(dlg, CPindlowQueryJDOptionsDlg::kTimerId, clock);
  ASSERT_TRUE(AwaitEnd(dlg));
  EXPECT_EQ(dlg.EndResult(), IDCANCEL);
  EXPECT_EQ(dlg.Progress().GetPos(), 60);
  Close(dlg);
}

TEST_F(PindlowQueryTest, CancelDuringThePauseAfterNoAnswerEndsAtOnce)
{
  runtime.Script("POST", kOptionsCall, {200, Answer("pending", 4, 3)});
  CPindlowQueryJDOptionsDlg dlg(options.get());
  JDOptionsQueryTiming timing = TestTiming(&clock);
  // With this pause and a clock that stands still, nothing but the stop request can end the query
  // in time.
  timing.answerPause = 600000; // a pause no test would wait out
  dlg.SetTiming(timing);
  Open(dlg);
  ASSERT_TRUE(AwaitAsked(1));
  const auto pressed = Clock::now();
  sorviktxtest::ClickCentre(dlg.CancelBitmapButton()->m_hWnd);
  ASSERT_TRUE(AwaitEnd(dlg));
  EXPECT_LT(Clock::now() - pressed, 1500ms) << "the stop request ends the pause";
  EXPECT_EQ(dlg.EndResult(), IDCANCEL);
  EXPECT_EQ(dlg.LateWorkers(), 0);
  // Cancelling must not let the worker ask once more on its way out.
  EXPECT_EQ(Asked(), 1u);
  EXPECT_EQ(Status(dlg), L"Cancelling...");
  Close(dlg);
}

TEST_F(PindlowQueryTest, AWorkerInACallPastTheJoinLimitIsLoggedAndStillWaitedFor)
{
  // The unanswered call gives up well after the join limit: the worker is late, then joined.
  ASSERT_NO_FATAL_FAILURE(ConnectWithRestLimit(250));
  runtime.Script("POST", kOptionsCall, {0, "", rctest::HttpReply::Kind::Silence});
  // Built after ConnectWithRestLimit, which replaces the options object; a pointer taken earlier
  // would dangle.
  CPindlowQueryJDOptionsDlg dlg(options.get());
  JDOptionsQueryTiming timing = TestTiming(&clock);
  // The call gives up after 250 ms, far beyond this limit of 10, so the worker is bound to count
  // as late once.
  timing.joinLimit = 10;
  dlg.SetTiming(timing);
  Poco::Logger::get("Rigvane.Setup"); // made before the capture, so that it is captured
  gnsspagetest::LogCapture log;
  Open(dlg);
  ASSERT_TRUE(AwaitAsked(1)) << "the call is in the runtime, which does not answer";
  ::SendMessageW(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(CQueryJDOptionsDlg::kCancel, BN_CLICKED), 0);
  ASSERT_TRUE(AwaitEnd(dlg));
  EXPECT_EQ(dlg.EndResult(), IDCANCEL);
  EXPECT_EQ(dlg.LateWorkers(), 1);
  bool logged = false;
  // Matches part of the text, so other lines in the log and the rest of the wording do not matter.
  for (const std::string& line : log.Lines())
    logged = logged || line.find("did not stop within its limit") != std::string::npos;
  EXPECT_TRUE(logged) << "the late worker is logged";
  EXPECT_FALSE(dlg.HasWorker()) << "joined once its call gave up";
  Close(dlg);
}

} // namespace
