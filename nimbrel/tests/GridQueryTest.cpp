// The grid query against a site database of the test's own: where the large grid lies, which
// cells two positions write and how the grid is cut to them, which samples are skipped, what a
// run without rows, a cancel in the sweep and a worker waiting in the database leave, the result
// handed over once, and Execute, Cancel and destruction racing the worker.
#include "nimbrel/HalvexGrid.h"
#include "nimbrel/TarvelloGridQuery.h"
#include "nimbrel/TarvelloGridQueryImpl.h"
#include "nimbrel/TarvelloQuery.h"
#include "nimbrel/TarvelloQueryCallback.h"
#include "nimbrel/TarvelloQueryImpl.h"
#include "nimbrel/tests/QueryChecks.h"
#include "nimbrel/tests/ScriptedMachine.h"
#include "nimbrel/tests/SiteDbTest.h"
#include "tessam/GeoZGrid.h"
#include "testsupport/KeptLog.h"
#include "testsupport/WaitFor.h"
#include "testsupport/sitedb/PositionHistory.h"


#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace nimbreltest {
// Helpers of their own: the query tests are built as one unit.
namespace gridquerytest {

using namespace Nimbrel;
using testsupport::sitedb::AddPosition;
using testsupport::sitedb::PositionRow;

// What the worker told: every call, in order ("progress 10", "complete 1").
class CallLog : public iTarvelloQueryCallback {
public:
  void OnProgress(std::int32_t percent) override { Add("progress " + std::to_string(percent)); }
  void OnComplete(std::int32_t success) override { Add("complete " + std::to_string(success)); }
  std::vector<std::string> Calls() const
  {
    std::lock_guard lock(m_lock);
    return m_calls;
  }

private:
  void Add(std::string call)
  {
    std::lock_guard lock(m_lock);
    m_calls.push_back(std::move(call));
  }
  mutable std::mutex m_lock;
  std::vector<std::string> m_calls;
};

const std::vector<std::string> kNoCalls;
const std::vector<std::string> kSucceeded = {"complete 1"};
const std::vector<std::string> kFailed = {"complete 0"};

// The size a side the large grid has: the full 16-bit count.
constexpr int FullSide()
{
  return cTarvelloGridQueryImpl::kGridCells;
}

// A sample of client 7 at (x, y, z) (the scripted machine's primary point lies 0.5 m east of it),
// `seconds` after 08:00:00.
PositionRow At(double x, double y, double z, int seconds = 0, int client = 7)
{
  PositionRow r = SampleRow(1000 * seconds, client);
  r.x = x;
  r.y = y;
  r.z = z;
  r.heading = 0.7;
  return r;
}

struct Machine {
  std::vector<PointOfInterestName> points;
  const wchar_t* primary;
};
// Offers no point: its primary point, 0.5 m east of the sample, is the sample's only position.
const Machine kPlain{{}, L""};

class GridQueryTest : public SiteDbTest {
protected:
  void SetUp() override
  {
    SiteDbTest::SetUp();
    ASSERT_TRUE(testsupport::sitedb::DefinePositionHistory(*db));
    OpenSiteDatabase();
    server.SelectSite(3);
    server.Impl()->databaseVersion = 28;
  }
  void TearDown() override
  {
    Timeouts().cancelWait = std::chrono::milliseconds(50);
    SiteDbTest::TearDown();
  }

  // The position query, its clients' machines scripted.
  cTarvelloQuery& Positions(const Machine& machine = kPlain)
  {
    positions = std::make_unique<cTarvelloQuery>(
        server, std::vector<std::uint32_t>{12}, std::vector<cPointOfInterest>{}, 0, 0,
        std::vector<std::uint32_t>{}, std::vector<std::uint32_t>{}, std::vector<std::uint32_t>{},
        std::vector<std::uint32_t>{}, 0, 0, 0, 0, nullptr);
    positions->Impl()->SetMachineLookup([this, machine](std::uint32_t, std::int64_t) {
      if (lookup)
        lookup();
      return NewScriptedMachine(machine.points, machine.primary);
    });
    return *positions;
  }
  std::unique_ptr<cTarvelloGridQuery> Grid(double easting = 1000, double northing = 2000,
                                           double orientation = 0, double interval = 1.0,
                                           const Machine& machine = kPlain)
  {
    return std::make_unique<cTarvelloGridQuery>(Positions(machine), easting, northing, orientation, interval,
                                                &calls);
  }
  // Runs the query to its end and takes the grid.
  static std::unique_ptr<HalvexGrid> RunToEnd(cTarvelloGridQuery& query)
  {
    EXPECT_EQ(query.Execute(), 0);
    return std::unique_ptr<HalvexGrid>(query.GetGridResult());
  }
  void AddRows(const std::vector<PositionRow>& rows)
  {
    for (const PositionRow& r : rows)
      ASSERT_TRUE(AddPosition(*db, r));
  }

  std::unique_ptr<cTarvelloQuery> positions;
  std::function<void()> lookup; // called on the worker for every new client's machine
  CallLog calls;
};

// The three cells a client with two positions 3 m apart along the middle of column 32768 leaves:
// the first position's cell and the two after it, all at the second position's elevation (the
// plane of a level machine through it); the second position's cell stays held.
void ExpectThreeWrittenCells(HalvexGrid& grid, double originEasting, double originNorthing, float elevation)
{
  EXPECT_EQ(grid.DimensionX(), 1);
  EXPECT_EQ(grid.DimensionY(), 3);
  EXPECT_DOUBLE_EQ(grid.OriginX(), originEasting);
  EXPECT_DOUBLE_EQ(grid.OriginY(), originNorthing);
  EXPECT_EQ(grid.Grid()->DataCount(), 3u);
  for (unsigned short row = 0; row < 3; ++row) {
    float z = 0, change = 0;
    unsigned flags = 9, passes = 0;
    ASSERT_TRUE(grid.GetCellData(0, row, &z, &flags, &passes, nullptr, &change)) << row;
    EXPECT_EQ(z, elevation) << row;
    EXPECT_EQ(passes, 1u) << row;
    EXPECT_EQ(change, FLT_MAX) << "written for the first time";
    EXPECT_EQ(flags, 0u);
  }
}

TEST_F(GridQueryTest, TheLargeGridLiesCellsBackAlongBothAxesFromTheReferencePoint)
{
  const int side = FullSide();
  const struct {
    double orientation, interval;
    double dx, dy;
  } cases[] = {
      {0.0, 0.5, -16384.0, -16384.0},
      {1e-9, 0.5, -16384.0, -16384.0}, // counts as no turn: sine 0, cosine 1
      {-1e-9, 2.0, -65536.0, -65536.0},
      {M_PI / 6, 1.0, -32768.0 * (std::cos(M_PI / 6) + std::sin(M_PI / 6)),
       -32768.0 * (std::cos(M_PI / 6) - std::sin(M_PI / 6))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orientation);
    // No rows: the run ends after the position query without a callback, and the grid made
    // before it is handed over as it was made.
    auto query = Grid(651000.0, 7123000.0, c.orientation, c.interval);
    std::unique_ptr<HalvexGrid> grid = RunToEnd(*query);
    ASSERT_NE(grid, nullptr);
    EXPECT_DOUBLE_EQ(grid->OriginX(), 651000.0 + c.dx);
    EXPECT_DOUBLE_EQ(grid->OriginY(), 7123000.0 + c.dy);
    EXPECT_EQ(grid->Orientation(), c.orientation);
    EXPECT_EQ(grid->Interval(), c.interval);
    EXPECT_EQ(grid->Grid()->DimensionX(), side);
    EXPECT_EQ(grid->Grid()->DimensionY(), side);
    EXPECT_EQ(grid->Grid()->DataCount(), 0u);
    EXPECT_EQ(query->Impl()->LastExitCode(), 0);
    EXPECT_EQ(query->GetGridResult(), nullptr) << "handed over once";
  }
  EXPECT_EQ(calls.Calls(), kNoCalls);
}

TEST_F(GridQueryTest, TwoPositionsLeaveAOneByThreeGridAtTheFirstCellsCorner)
{
  AddRows({At(1000.0, 2000.5, 5.0, 0), At(1000.0, 2003.5, 6.0, 1)});
  auto query = Grid(1000.0, 2000.0);
  std::unique_ptr<HalvexGrid> grid = RunToEnd(*query);
  ASSERT_NE(grid, nullptr);
  // The primary point is 0.5 m east of the sample: the middle of column 32768, whose cells
  // start 1000 m east; rows 32768 ... 32770 start 2000 m north.
  ExpectThreeWrittenCells(*grid, 1000.0, 2000.0, 6.0f);
  EXPECT_EQ(grid->Orientation(), 0.0);
  EXPECT_EQ(grid->Interval(), 1.0);
  EXPECT_EQ(calls.Calls(), kSucceeded);
  EXPECT_EQ(query->Impl()->LastExitCode(), 1);
  EXPECT_EQ(query->GetGridResult(), nullptr) << "handed over once";
}

TEST_F(GridQueryTest, ImplementEdgesAreNotSweptOnlyTheReferencePoint)
{
  // Points 10, 20 and 30 m east of the sample: the edges, then the primary point.
  const Machine edged{{{L"Blade", L"Implement Left"}, {L"Blade", L"Implement Right"}, {L"", L"Cab"}}, L"Cab"};
  AddRows({At(970.5, 2000.5, 5.0, 0), At(970.5, 2003.5, 6.0, 1)});
  auto query = Grid(1000.0, 2000.0, 0.0, 1.0, edged);
  std::unique_ptr<HalvexGrid> grid = RunToEnd(*query);
  ASSERT_NE(grid, nullptr);
  ExpectThreeWrittenCells(*grid, 1000.0, 2000.0, 6.0f);
  EXPECT_EQ(calls.Calls(), kSucceeded);
}

TEST_F(GridQueryTest, NonFinitePositionsAndAnglesAreSkipped)
{
  const struct {
    const char* column;
    const char* value;
  } cases[] = {{"X", "'NaN'"},    {"Y", "'Infinity'"},     {"Z", "'-Infinity'"},
               {"Roll", "'NaN'"}, {"Pitch", "'Infinity'"}, {"Heading", "'NaN'"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    ASSERT_TRUE(db->Sql("DELETE FROM slo.\"PosnHist\";"));
    // Between the two positions, one that would be swept were it not skipped.
    AddRows({At(1000.0, 2000.5, 5.0, 0), At(1000.0, 2002.5, 9.0, 1), At(1000.0, 2003.5, 6.0, 2)});
    ASSERT_TRUE(db->Sql(std::string("UPDATE slo.\"PosnHist\" SET \"") + c.column + "\" = " + c.value +
                        " WHERE \"PosnHistDtMs\" = 1000;"));
    auto query = Grid(1000.0, 2000.0);
    std::unique_ptr<HalvexGrid> grid = RunToEnd(*query);
    ASSERT_NE(grid, nullptr);
    ExpectThreeWrittenCells(*grid, 1000.0, 2000.0, 6.0f);
  }
}

TEST_F(GridQueryTest, ARunWhoseSamplesAreAllSkippedCompletesWithTheFullEmptyGrid)
{
  const Machine noPrimary{{{L"Blade", L"Left"}}, L"Cab"}; // primary index -1
  const struct {
    const char* what;
    Machine machine;
    std::vector<PositionRow> rows;
  } cases[] = {
      {"no primary point", noPrimary, {At(1000.0, 2000.5, 5.0, 0), At(1000.0, 2003.5, 6.0, 1)}},
      {"elevation zero", kPlain, {At(1000.0, 2000.5, 0.0, 0), At(1000.0, 2003.5, 0.0, 1)}},
      {"northing zero", kPlain, {At(1000.0, 0.0, 5.0, 0), At(1000.0, 1e-9, 6.0, 1)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(db->Sql("DELETE FROM slo.\"PosnHist\";"));
    AddRows(c.rows);
    CallLog log;
    cTarvelloGridQuery query(Positions(c.machine), 1000.0, 2000.0, 0.0, 1.0, &log);
    ASSERT_EQ(query.Execute(), 0);
    std::unique_ptr<HalvexGrid> grid(query.GetGridResult());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->Grid()->DimensionX(), FullSide());
    EXPECT_EQ(grid->Grid()->DimensionY(), FullSide());
    EXPECT_EQ(grid->Grid()->DataCount(), 0u);
    EXPECT_EQ(grid->OriginX(), 1000.0 - 32768.0);
    EXPECT_EQ(log.Calls(), kSucceeded);
  }
}

TEST_F(GridQueryTest, CancelDuringTheSweepCompletesWithoutAGrid)
{
  AddRows({At(1000.0, 2000.5, 5.0, 0), At(1000.0, 2003.5, 6.0, 1), At(1000.0, 2005.5, 6.0, 2)});
  auto query = Grid();
  // The first sample's machine is made on the worker, inside the sweep: it waits there until
  // the run has been asked to stop.
  std::atomic<bool> sweeping{false};
  cTarvelloGridQueryImpl* impl = query->Impl();
  lookup = [&] {
    sweeping = true;
    EXPECT_TRUE(testsupport::WaitFor([&] { return impl->CancelRequested(); }, std::chrono::seconds(20)));
  };
  ASSERT_EQ(query->Execute(), 0);
  ASSERT_TRUE(testsupport::WaitFor([&] { return sweeping.load(); }, std::chrono::seconds(20)));
  EXPECT_EQ(query->Cancel(), 0);
  // Cancel returned once the worker had ended.
  EXPECT_EQ(calls.Calls(), kFailed);
  EXPECT_EQ(impl->LastExitCode(), 1);
  EXPECT_EQ(query->GetGridResult(), nullptr);
  lookup = nullptr;

  // The next Execute runs afresh.
  std::unique_ptr<HalvexGrid> grid = RunToEnd(*query);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->DimensionY(), 5);
  EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"complete 0", "complete 1"}));
}

TEST_F(GridQueryTest, AReadThatFailsPartWayLeavesNoGridAndTheNextWholeReadLeavesOne)
{
  // The set is read in blocks of two; its third row fails, after two samples that would sweep
  // three cells.
  const struct {
    const char* what;
    int failingRow;  // of the procedure
    bool unreadable; // the third row's roll is missing
  } cases[] = {{"the second block fails to arrive", 3, false}, {"the third row cannot be read", 0, true}};
  ReopenSiteDatabaseInBlocksOf(2);
  server.SelectSite(3);
  server.Impl()->databaseVersion = 28;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(db->Sql("TRUNCATE slo.\"PosnHist\" RESTART IDENTITY;"));
    ASSERT_TRUE(db->Define(ResultsFailingAtRow(c.failingRow)));
    // The third row is changed before the fourth is added, so the rows stay in their order.
    AddRows({At(1000.0, 2000.5, 5.0, 0), At(1000.0, 2003.5, 6.0, 1), At(1000.0, 2006.5, 7.0, 2)});
    if (c.unreadable) {
      ASSERT_TRUE(db->Sql("UPDATE slo.\"PosnHist\" SET \"Roll\" = NULL WHERE \"Seq\" = 3;"));
    }
    AddRows({At(1000.0, 2009.5, 8.0, 3)});
    CallLog log;
    cTarvelloGridQuery query(Positions(), 1000.0, 2000.0, 0.0, 1.0, &log);
    ASSERT_EQ(query.Execute(), 0);
    EXPECT_EQ(std::unique_ptr<HalvexGrid>(query.GetGridResult()), nullptr)
        << "the cells of the samples before the failure are no grid of the history";
    EXPECT_EQ(log.Calls(), kFailed);
    EXPECT_EQ(query.Impl()->LastExitCode(), 0);

    // Without the failing row the next run reads to the end and leaves its grid.
    ASSERT_TRUE(db->Sql("DELETE FROM slo.\"PosnHist\" WHERE \"Seq\" = 3;"));
    ASSERT_EQ(query.Execute(), 0);
    std::unique_ptr<HalvexGrid> grid(query.GetGridResult());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->DimensionY(), 9) << "swept from the first sample up to the last one's cell";
    EXPECT_EQ(log.Calls(), (std::vector<std::string>{"complete 0", "complete 1"}));
    EXPECT_EQ(query.Impl()->LastExitCode(), 1);
  }
}

TEST_F(GridQueryTest, DestroyingAQueryWhoseWorkerWaitsInTheDatabaseEndsPromptly)
{
  // A result procedure that would take half a minute.
  ASSERT_TRUE(db->Define(testsupport::sitedb::ProcedureSql(
      "uspNimqGetMachineQueryResults4",
      {{"smallint"}, {"timestamp"}, {"timestamp"}, {"integer"}, {"integer"}, {"integer"}, {"integer"}},
      "\"Machine_Id\" integer", "SELECT 1 FROM pg_sleep(30)")));
  auto query = Grid();
  ASSERT_EQ(query->Execute(), 0);
  const std::string sleeping =
      "SELECT CASE WHEN count(*) > 0 THEN 'sleeping' ELSE 'awake' END FROM pg_stat_activity "
      "WHERE wait_event = 'PgSleep' AND datname = '" +
      db->Name() + "';";
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        std::string out;
        return Cluster().Sql(db->Name(), sleeping, &out) && out.find("sleeping") != std::string::npos;
      },
      std::chrono::seconds(20)));
  const auto started = std::chrono::steady_clock::now();
  query.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_EQ(calls.Calls(), kNoCalls) << "the position query was cancelled: no callback";
  std::vector<cSite> sites;
  EXPECT_EQ(server.GetSites(sites), 0) << "the connection serves the next call";
}

// A callback that takes the grid on the worker, where the run is over but for returning.
class TakingCallback : public iTarvelloQueryCallback {
public:
  void OnProgress(std::int32_t) override { ++progress; }
  void OnComplete(std::int32_t success) override
  {
    completed = success;
    grid.reset(query->GetGridResult());
    restarted = query->Execute();
    cancelled = query->Cancel();
  }
  cTarvelloGridQuery* query = nullptr;
  std::unique_ptr<HalvexGrid> grid;
  int progress = 0, completed = -1;
  long restarted = 0, cancelled = -1;
};

TEST_F(GridQueryTest, TheCallbackTakesTheGridAtOnceButCannotRestartTheRun)
{
  AddRows({At(1000.0, 2000.5, 5.0, 0), At(1000.0, 2003.5, 6.0, 1)});
  TakingCallback taking;
  cTarvelloGridQuery query(Positions(), 1000.0, 2000.0, 0.0, 1.0, &taking);
  taking.query = &query;
  ASSERT_EQ(query.Execute(), 0);
  // The run ended as it was: the callback's Cancel only asked it to stop.
  EXPECT_EQ(query.GetGridResult(), nullptr) << "taken by the callback";
  EXPECT_EQ(taking.completed, 1);
  EXPECT_EQ(taking.progress, 0) << "the grid query reports no progress";
  EXPECT_EQ(taking.restarted, E_UNEXPECTED);
  EXPECT_EQ(taking.cancelled, 0);
  ASSERT_NE(taking.grid, nullptr);
  ExpectThreeWrittenCells(*taking.grid, 1000.0, 2000.0, 6.0f);
  EXPECT_EQ(query.Impl()->LastExitCode(), 1);
}

TEST_F(GridQueryTest, AStopThatOutlastsTheReleaseWaitIsLoggedAndWaitsOnForTheWorker)
{
  AddRows({At(1000.0, 2000.5, 5.0, 0), At(1000.0, 2003.5, 6.0, 1)});
  testsupport::KeptLog kept("Nimbrel.GridQuery");
  Timeouts().cancelWait = std::chrono::milliseconds(5);
  auto query = Grid();
  cTarvelloGridQueryImpl* impl = query->Impl();
  impl->SetReleaseWait(std::chrono::milliseconds(20));
  // The worker is held in the sweep until the stop has been logged.
  std::atomic<bool> sweeping{false};
  lookup = [&] {
    sweeping = true;
    EXPECT_TRUE(testsupport::WaitFor([&] { return !kept.Texts().empty(); }, std::chrono::seconds(20)));
  };
  ASSERT_EQ(query->Execute(), 0);
  ASSERT_TRUE(testsupport::WaitFor([&] { return sweeping.load(); }, std::chrono::seconds(20)));
  EXPECT_EQ(query->Cancel(), 0);
  const std::vector<std::string> texts = kept.Texts();
  ASSERT_EQ(texts.size(), 1u) << "said once";
  EXPECT_EQ(texts[0], "grid query: the worker has not ended 20 ms after it was stopped; still waiting");
  // Cancel came back only once the worker had ended.
  EXPECT_EQ(impl->LastExitCode(), 1);
  EXPECT_EQ(calls.Calls(), kFailed);
  lookup = nullptr;
}

TEST_F(GridQueryTest, ExecuteCancelAndDestructionRacingTheWorker)
{
  std::vector<PositionRow> rows;
  for (int i = 0; i < 40; ++i)
    rows.push_back(At(1000.0 + (i % 5), 2000.5 + i * 0.5, 5.0 + 0.01 * i, i, 7 + i % 3));
  AddRows(rows);
  Timeouts().cancelWait = std::chrono::milliseconds(2);
  const struct {
    const char* what;
    std::function<void(cTarvelloGridQuery&)> after;
  } scripts[] = {
      {"destroyed at once", [](cTarvelloGridQuery&) {}},
      {"cancelled at once", [](cTarvelloGridQuery& q) { EXPECT_EQ(q.Cancel(), 0); }},
      {"executed again", [](cTarvelloGridQuery& q) { EXPECT_EQ(q.Execute(), 0); }},
      {"executed again and cancelled",
       [](cTarvelloGridQuery& q) {
         EXPECT_EQ(q.Execute(), 0);
         EXPECT_EQ(q.Cancel(), 0);
       }},
      {"result taken", [](cTarvelloGridQuery& q) { delete q.GetGridResult(); }},
  };
  for (int round = 0; round < 4; ++round)
    for (const auto& s : scripts) {
      SCOPED_TRACE(s.what);
      CallLog log;
      {
        cTarvelloGridQuery query(Positions(), 1000.0, 2000.0, 0.0, 0.5, &log);
        ASSERT_EQ(query.Execute(), 0);
        s.after(query);
      }
      const std::vector<std::string> told = log.Calls();
      EXPECT_LE(told.size(), 2u);
      for (const std::string& call : told)
        EXPECT_TRUE(call == "complete 0" || call == "complete 1") << call;
    }
  std::vector<cSite> sites;
  EXPECT_EQ(server.GetSites(sites), 0) << "the connection serves the next call";
}

} // namespace gridquerytest
} // namespace nimbreltest
