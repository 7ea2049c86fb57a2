// The execute status page over a real run against a site database of the test's own: progress
// while the run goes, the wizard going on to the results when it ends, Abort and Cancel while a
// hook holds the run (a test latch that Abort opens), and the page's timer on a period of 1 ms.
#include "nimqext/tests/PagesSiteSupport.h"
#include "nimqext/tests/PagesTestSupport.h"
#include "nimqext/tests/SiteCluster.h"

#include "nimqext/HostErrors.h"
#include "testsupport/PostgresCluster.h"
#include "testsupport/sitedb/PositionHistory.h"
#include "testsupport/sitedb/SiteDatabase.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <semaphore>

namespace {

using namespace nimq_ext;
using pagestest::Click;
using pagestest::PumpUntil;
using pagestest::Text;

constexpr std::int64_t kMay1 = 1714550400; // 2024-05-01 08:00:00 UTC
// A bound for waits on the run thread, which end as soon as it acts; only a broken run meets it.
constexpr std::chrono::seconds kBound{60};

// A query object whose result hook, while `hold` is set, says it is there and waits until the
// test, or an Abort, lets it go.
class LatchedRun : public QueryObject {
public:
  ~LatchedRun() override
  {
    released.release();
    EndRun();
  }
  void OnExecute_ProcessResult(int machine, const std::vector<Nimbrel::cPointOfInterest>& points,
                               const Nimbrel::cQueryResult& result) override
  {
    if (hold) {
      inHook.release();
      EXPECT_TRUE(released.try_acquire_for(kBound));
    }
    QueryObject::OnExecute_ProcessResult(machine, points, result);
  }
  void OnExecute_Done() override
  {
    ++doneCalls;
    QueryObject::OnExecute_Done();
  }
  // As a report's Execute does, a run starts only from the idle state.
  bool Execute() override
  {
    if (m_runState.load() != kRunIdle) {
      m_errorCode = kHostErrRunGoing;
      return false;
    }
    return QueryObject::Execute();
  }
  bool Abort() override
  {
    const bool ended = QueryObject::Abort();
    released.release();
    return ended;
  }

  std::atomic<bool> hold{true};
  std::atomic<int> doneCalls{0};
  std::binary_semaphore inHook{0};
  std::counting_semaphore<8> released{0};
};

class ExecutePage : public pagestest::PagesTest {
protected:
  void SetUp() override
  {
    PagesTest::SetUp();
    db = pagestest::MakeRunSite({5, "East", 21, "Roller 21", 9}, {200, 900, 1700});
    ASSERT_TRUE(db);
    auto run = std::make_unique<LatchedRun>();
    latched = run.get();
    query.object = std::move(run);
    QueryObject& o = *latched;
    const std::string folder = testsupport::PostgresEnvironment::Cluster().Folder().string();
    o.m_serverAddress.assign(folder.begin(), folder.end());
    o.m_databaseName.assign(db->Name().begin(), db->Name().end());
    o.m_siteId = 5;
    ASSERT_TRUE(o.ConnectToServer() && o.ConnectToDatabase() && o.ConnectToSite() && o.Configure())
        << o.m_errorCode.load();
    o.SelectMachines({21});
    o.m_startTime = kMay1 - 3600;
    o.m_endTime = kMay1 + 3600;
  }
  // The wizard with a page before the status page and a results page after it, the timer fast.
  pagestest::HostedWizard& OpenRun()
  {
    status = &Make<CWPExecuteStatusDlg>();
    status->m_pollPeriodMs = 1;
    return Open({&Make<CWPMaterialSelectDlg>(), status, &Make<CWPMaterialSelectDlg>()});
  }

  std::unique_ptr<testsupport::sitedb::SiteDatabase> db;
  LatchedRun* latched = nullptr;
  CWPExecuteStatusDlg* status = nullptr;
};

// Coming to the page starts the run; its progress shows the machine being read; when it ends
// the wizard goes on by itself to the results page and the run counts as completed.
TEST_F(ExecutePage, RunShowsItsProgressAndGoesOnToTheResultsWhenItEnds)
{
  pagestest::HostedWizard& wizard = OpenRun();
  Click(wizard.Button(ID_WIZNEXT));
  ASSERT_EQ(wizard.GetActiveIndex(), 1);
  ASSERT_TRUE(latched->inHook.try_acquire_for(kBound)) << "the run reached its first result";
  EXPECT_FALSE(wizard.Enabled(ID_WIZBACK));
  EXPECT_FALSE(wizard.Enabled(ID_WIZNEXT));
  EXPECT_FALSE(wizard.Enabled(IDC_NQ_WIZ_SAVE_QUERY));
  std::wstring progress;
  EXPECT_TRUE(PumpUntil([&] {
    progress = Text(status->m_hWnd, IDC_NQ_PROGRESS_TEXT);
    return progress.rfind(L"Machine 1 of 1 (Roller 21)", 0) == 0;
  })) << std::string(progress.begin(), progress.end());
  EXPECT_EQ(wizard.GetActiveIndex(), 1) << "the run is still held";

  latched->hold = false;
  latched->released.release();
  ASSERT_TRUE(PumpUntil([&] { return wizard.GetActiveIndex() == 2; }));
  EXPECT_TRUE(wizard.RunCompleted());
  EXPECT_EQ(latched->ResultsDelivered(), 3u);
  EXPECT_EQ(latched->doneCalls.load(), 1);
  EXPECT_EQ(latched->m_runState.load(), kRunIdle);
  EXPECT_EQ(Text(status->m_hWnd, IDC_NQ_PROGRESS_TEXT), L"Machine 1 of 1 (Roller 21): 3 results read");
  EXPECT_TRUE(wizard.Enabled(IDC_NQ_WIZ_SAVE_QUERY));
}

// Abort while a hook holds the run: the object is asked to stop (which lets the hook go), the
// run ends as the user's cancel with its Done hook, and the wizard goes on to the results page,
// which tells of the cancel.
TEST_F(ExecutePage, AbortStopsTheHeldRunAndTheWizardGoesOn)
{
  pagestest::HostedWizard& wizard = OpenRun();
  Click(wizard.Button(ID_WIZNEXT));
  ASSERT_TRUE(latched->inHook.try_acquire_for(kBound));
  HWND abort = ::GetDlgItem(status->m_hWnd, IDC_NQ_ABORT);
  ASSERT_TRUE(::IsWindowVisible(abort));
  ASSERT_TRUE(::IsWindowEnabled(abort));
  Click(abort);
  EXPECT_FALSE(::IsWindowEnabled(abort));
  ASSERT_TRUE(PumpUntil([&] { return wizard.GetActiveIndex() == 2; }));
  EXPECT_EQ(latched->m_runState.load(), kRunCancelled);
  EXPECT_EQ(latched->doneCalls.load(), 1);
  EXPECT_FALSE(latched->IsRunning());
  EXPECT_FALSE(wizard.RunCompleted());
  EXPECT_EQ(latched->ResultsDelivered(), 1u) << "the held result, then nothing more";

  // Coming back to the page runs the query again from the start, the cancel forgotten.
  latched->hold = false;
  Click(wizard.Button(ID_WIZBACK));
  ASSERT_TRUE(PumpUntil([&] { return wizard.GetActiveIndex() == 2 && !latched->IsRunning(); }));
  EXPECT_TRUE(wizard.RunCompleted());
  EXPECT_EQ(latched->m_runState.load(), kRunIdle);
  EXPECT_EQ(latched->ResultsDelivered(), 3u);
  EXPECT_EQ(latched->doneCalls.load(), 2);
}

// Cancel while the run is held stops it and waits for its end before the wizard closes.
TEST_F(ExecutePage, CancelStopsTheRunBeforeTheWizardCloses)
{
  pagestest::HostedWizard& wizard = OpenRun();
  Click(wizard.Button(ID_WIZNEXT));
  ASSERT_TRUE(latched->inHook.try_acquire_for(kBound));
  Click(wizard.Button(IDCANCEL));
  EXPECT_FALSE(latched->IsRunning());
  EXPECT_EQ(latched->m_runState.load(), kRunCancelled);
  EXPECT_EQ(latched->doneCalls.load(), 1);
  EXPECT_EQ(::SendMessageW(wizard.m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0), 0) << "the wizard has ended";
}

} // namespace
