// A query object's run against a site database of the test's own: the hooks in their order for
// every selected machine, the pages' filters reaching the query, the area filter, a cancel from
// another thread (also during a slow database call), an end asked for by a hook, a failing
// query, and an object destroyed while its run goes.
#include "nimbrel/TarvelloQuery.h"
#include "nimbrel/TarvelloQueryImpl.h"
#include "nimbrel/tests/QueryChecks.h"
#include "nimbrel/tests/ScriptedMachine.h"
#include "nimqext/HostErrors.h"
#include "nimqext/MXML.h"
#include "nimqext/QueryObject.h"
#include "nimqext/tests/SiteCluster.h"
#include "platform/db/Ado.h"
#include "testsupport/KeptLog.h"
#include "testsupport/sitedb/PositionHistory.h"
#include "testsupport/sitedb/SiteDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

::testing::Environment* const g_cluster =
    ::testing::AddGlobalTestEnvironment(new testsupport::PostgresEnvironment);

using namespace nimq_ext;
using testsupport::sitedb::AddPosition;
using testsupport::sitedb::Call;
using testsupport::sitedb::PositionRow;

constexpr std::int64_t kMay1 = 1714550400; // 2024-05-01 08:00:00 UTC
// A bound for a wait on the run, which ends as soon as the run does; only a broken run meets it.
constexpr std::chrono::milliseconds kRunBound{60000};

std::wstring Wide(const std::string& s)
{
  return std::wstring(s.begin(), s.end());
}

// A flag one thread raises and another waits for.
class Signal {
public:
  void Raise()
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_raised = true;
    m_changed.notify_all();
  }
  bool Wait(std::chrono::milliseconds bound = kRunBound)
  {
    std::unique_lock<std::mutex> hold(m_lock);
    return m_changed.wait_for(hold, bound, [this] { return m_raised; });
  }

private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_raised = false;
};

// A query object that writes down every hook call, and lets a test act inside a hook.
class RecordingQuery : public QueryObject {
public:
  ~RecordingQuery() override { EndRun(); }

  void OnExecute_Init() override
  {
    Note("init");
    QueryObject::OnExecute_Init();
  }
  void OnExecute_PreServerExecute(int machine) override
  {
    Note("pre-server " + std::to_string(machine));
    if (onPreServer)
      onPreServer(machine);
    QueryObject::OnExecute_PreServerExecute(machine);
  }
  void OnExecute_PreProcessResults(int machine) override
  {
    Note("pre-results " + std::to_string(machine));
    QueryObject::OnExecute_PreProcessResults(machine);
  }
  void OnExecute_ProcessResult(int machine, const std::vector<Nimbrel::cPointOfInterest>& points,
                               const Nimbrel::cQueryResult& result) override
  {
    Note("result " + std::to_string(machine) + " " + std::to_string(result.time - kMay1 * 1000) + " of " +
         std::to_string(result.machineId));
    EXPECT_EQ(points.size(), result.pointsOfInterest.size());
    if (onResult)
      onResult(machine, result);
    QueryObject::OnExecute_ProcessResult(machine, points, result);
  }
  void OnExecute_PostProcessResults(int machine) override
  {
    Note("post " + std::to_string(machine));
    QueryObject::OnExecute_PostProcessResults(machine);
  }
  void OnExecute_Done() override
  {
    Note("done state " + std::to_string(m_runState.load()) + " code " + std::to_string(m_errorCode.load()));
    QueryObject::OnExecute_Done();
  }

  std::vector<std::string> Events() const
  {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_events;
  }

  std::function<void(int)> onPreServer;
  std::function<void(int, const Nimbrel::cQueryResult&)> onResult;

private:
  void Note(const std::string& event)
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_events.push_back(event);
  }
  mutable std::mutex m_lock;
  std::vector<std::string> m_events;
};

// Site 3 with machines 12 ("Dozer 12", client 7) and 14 ("Grader 14", client 8), each with a
// stored machine object, and their logged positions: 12 at +100 ms and +1000 ms, 14 at +500 ms
// and +2000 ms (the database answers every row to every query; the run keeps each machine's).
class QueryRun : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(testsupport::PostgresEnvironment::Cluster().Running());
    db = std::make_unique<testsupport::sitedb::SiteDatabase>(testsupport::PostgresEnvironment::Cluster());
    ASSERT_TRUE(db->Ready());
    ASSERT_TRUE(testsupport::sitedb::DefinePositionHistory(*db));
    ASSERT_TRUE(db->AddVersion(28, "v28"));
    ASSERT_TRUE(db->AddSite(3, "North"));
    ASSERT_TRUE(db->AddMachine(3, 12, "Dozer 12", "Dozer"));
    ASSERT_TRUE(db->AddMachine(3, 14, "Grader 14", "Grader"));
    const std::filesystem::path machineFile = std::filesystem::path(VELMORA_TEST_DATA) / "PlainMachine.xml";
    ASSERT_TRUE(db->AddMachineObjectFromFile(3, 12, 7, "2024-01-01 00:00:00", machineFile));
    ASSERT_TRUE(db->AddMachineObjectFromFile(3, 14, 8, "2024-01-01 00:00:00", machineFile));
    AddPositions();
  }
  // The four logged positions, in their order; the third row's roll is missing when `unreadable`.
  void AddPositions(bool unreadable = false)
  {
    for (const PositionRow& row :
         {Row(12, 7, 100, 10, 20), Row(14, 8, 500, 30, 40), Row(12, 7, 1000, 50, 60)})
      ASSERT_TRUE(AddPosition(*db, row));
    if (unreadable) {
      // Changed before the fourth is added, so the rows stay in their order.
      ASSERT_TRUE(db->Sql("UPDATE slo.\"PosnHist\" SET \"Roll\" = NULL WHERE \"Seq\" = 3;"));
    }
    ASSERT_TRUE(AddPosition(*db, Row(14, 8, 2000, 70, 80)));
  }

  static PositionRow Row(int machine, int client, int milliseconds, double x, double y, int veskFlags = 0)
  {
    PositionRow r;
    r.machineId = machine;
    r.clientId = client;
    r.milliseconds = milliseconds;
    r.x = x;
    r.y = y;
    r.veskFlags = veskFlags;
    return r;
  }

  // Connects the object to the test's site and selects both machines for the morning.
  void Prepare(QueryObject& q)
  {
    q.m_serverAddress = Wide(testsupport::PostgresEnvironment::Cluster().Folder().string());
    q.m_authType = 0;
    q.m_databaseName = Wide(db->Name());
    q.m_siteId = 3;
    ASSERT_TRUE(q.ConnectToServer()) << q.m_errorCode.load();
    ASSERT_TRUE(q.ConnectToDatabase()) << q.m_errorCode.load();
    ASSERT_TRUE(q.ConnectToSite()) << q.m_errorCode.load();
    ASSERT_TRUE(q.Configure()) << q.m_errorCode.load();
    q.SelectMachines({12, 14});
    ASSERT_EQ(q.m_machineNames, (std::vector<std::wstring>{L"Dozer 12", L"Grader 14"}));
    q.m_startTime = kMay1 - 3600;
    q.m_endTime = kMay1 + 3600;
  }

  std::unique_ptr<testsupport::sitedb::SiteDatabase> db;
};

bool HasCall(const std::vector<Call>& calls, const Call& wanted)
{
  return std::find(calls.begin(), calls.end(), wanted) != calls.end();
}

TEST_F(QueryRun, HooksRunInOrderForEveryMachineWithItsResultsInTimeOrder)
{
  RecordingQuery q;
  Prepare(q);
  ASSERT_TRUE(db->ClearCalls());
  ASSERT_TRUE(q.Execute()) << q.m_errorCode.load();
  ASSERT_TRUE(q.WaitForRun(kRunBound));
  EXPECT_EQ(q.Events(), (std::vector<std::string>{"init", "pre-server 0", "pre-results 0",
                                                  "result 0 100 of 12", "result 0 1000 of 12", "post 0",
                                                  "pre-server 1", "pre-results 1", "result 1 500 of 14",
                                                  "result 1 2000 of 14", "post 1", "done state 1 code 0"}));
  EXPECT_EQ(q.m_runState.load(), kRunIdle);
  EXPECT_EQ(q.m_errorCode.load(), kHostErrNone);
  EXPECT_EQ(q.ResultsDelivered(), 4u);
  EXPECT_FALSE(q.IsRunning());
  EXPECT_GE(q.m_elapsedTime, 0.0f);
  // Each machine was asked on its own.
  const std::vector<Call> calls = db->Calls();
  EXPECT_TRUE(HasCall(calls, {"uspNimqFilterInsert", "4|12"}));
  EXPECT_TRUE(HasCall(calls, {"uspNimqFilterInsert", "4|14"}));

  // The same object runs again, from the start.
  ASSERT_TRUE(q.Execute());
  ASSERT_TRUE(q.WaitForRun(kRunBound));
  EXPECT_EQ(q.Events().size(), 24u);
  EXPECT_EQ(q.ResultsDelivered(), 4u);
}

TEST_F(QueryRun, ThePagesFiltersReachTheQuery)
{
  // Machine 12's second position has the reversing bit, which the excluded flags refuse.
  ASSERT_TRUE(AddPosition(*db, Row(12, 7, 1500, 0, 0, 0xC000)));
  ASSERT_TRUE(AddPosition(*db, Row(12, 7, 1600, 0, 0, 0x4400)));
  RecordingQuery q;
  Prepare(q);
  q.SelectMachines({12});
  q.m_selectedOperatorIds = {5};
  q.m_selectedActivityIds = {6, 16};
  q.m_selectedDelayIds = {7};
  q.m_selectedMaterialIds = {8};
  q.m_requiredFlags[0] = 0x4000;
  q.m_excludedFlags[0] = 0x8000;
  q.m_requiredFlags[1] = 0x80000;
  q.m_excludedFlags[1] = 0x80001;
  ASSERT_TRUE(db->ClearCalls());
  ASSERT_TRUE(q.Execute());
  ASSERT_TRUE(q.WaitForRun(kRunBound));
  const std::vector<Call> calls = db->Calls();
  for (const Call& wanted :
       std::vector<Call>{{"uspNimqFilterInsert", "1|5"},
                         {"uspNimqFilterInsert", "2|6"},
                         {"uspNimqFilterInsert", "2|16"},
                         {"uspNimqFilterInsert", "3|7"},
                         {"uspNimqFilterInsert", "4|12"},
                         {"uspNimqFilterInsert", "5|8"},
                         // period, then mask and match of each word
                         {"uspNimqGetMachineQueryResults4",
                          "3|2024-05-01 07:00:00|2024-05-01 09:00:00|49152|16384|524289|0"}})
    EXPECT_TRUE(HasCall(calls, wanted)) << wanted.procedure << " " << wanted.arguments;
  EXPECT_FALSE(HasCall(calls, {"uspNimqFilterInsert", "4|14"}));
  // Of machine 12's positions only the one with the required bit and without the excluded one.
  EXPECT_EQ(q.Events(), (std::vector<std::string>{"init", "pre-server 0", "pre-results 0",
                                                  "result 0 1600 of 12", "post 0", "done state 1 code 0"}));
}

TEST_F(QueryRun, TheAreaFilterKeepsOnlyResultsInsideTheAreas)
{
  // Machines whose primary point (the one the stored objects name) follows each logged position.
  const auto scripted = [](Nimbrel::cTarvelloQuery& query) {
    query.Impl()->SetMachineLookup([](std::uint32_t, std::int64_t) {
      return nimbreltest::NewScriptedMachine({{L"", L"Primary"}}, L"Primary");
    });
  };
  RecordingQuery all;
  Prepare(all);
  all.SetQuerySetUpForTests(scripted);
  std::vector<Nimbrel::cCoordinate> seen;
  all.onResult = [&seen](int, const Nimbrel::cQueryResult& r) {
    seen.push_back(r.coordinates.at(static_cast<std::size_t>(r.primaryIndex)));
  };
  ASSERT_TRUE(all.Execute());
  ASSERT_TRUE(all.WaitForRun(kRunBound));
  ASSERT_EQ(seen.size(), 4u) << ::testing::PrintToString(all.Events());
  EXPECT_NE(seen[0].northing, seen[3].northing);

  const auto square = [](const Nimbrel::cCoordinate& c) {
    return AreaPolygon{{{c.easting - 1, c.northing - 1, 0},
                        {c.easting + 1, c.northing - 1, 0},
                        {c.easting + 1, c.northing + 1, 0},
                        {c.easting - 1, c.northing + 1, 0}}};
  };
  const struct {
    const char* what;
    bool scriptedMachines;
    std::vector<AreaPolygon> areas;
    std::vector<std::string> results;
  } cases[] = {
      {"around the first and the last",
       true,
       {square(seen[0]), square(seen[3])},
       {"result 0 100 of 12", "result 1 2000 of 14"}},
      {"around none", true, {square(Nimbrel::cCoordinate(-500, -500, 0))}, {}},
      {"no area", true, {}, {}},
      // The stored machines of the test give no position at all: nothing lies in any area.
      {"no positions", false, {square(seen[0]), square(Nimbrel::cCoordinate(0, 0, 0))}, {}},
  };
  for (const auto& c : cases) {
    RecordingQuery q;
    Prepare(q);
    if (c.scriptedMachines)
      q.SetQuerySetUpForTests(scripted);
    q.m_filterByArea = true;
    q.m_areas = c.areas;
    ASSERT_TRUE(q.Execute());
    ASSERT_TRUE(q.WaitForRun(kRunBound));
    std::vector<std::string> results;
    for (const std::string& e : q.Events())
      if (e.rfind("result", 0) == 0)
        results.push_back(e);
    EXPECT_EQ(results, c.results) << c.what;
    EXPECT_EQ(q.Events().size(), 8 + c.results.size()) << c.what << ": every other hook is called";
  }
}

TEST_F(QueryRun, AbortFromAnotherThreadCancelsTheRunAndStillEndsIt)
{
  RecordingQuery q;
  Prepare(q);
  Signal inHook, release;
  q.onResult = [&](int, const Nimbrel::cQueryResult&) {
    inHook.Raise();
    release.Wait();
  };
  ASSERT_TRUE(q.Execute());
  ASSERT_TRUE(inHook.Wait());
  // While the run goes, the object refuses what would disturb it.
  EXPECT_TRUE(q.IsRunning());
  EXPECT_FALSE(q.Execute());
  EXPECT_EQ(q.m_errorCode.load(), kHostErrRunGoing);
  q.m_errorCode = 0;
  EXPECT_FALSE(q.Disconnect());
  q.m_errorCode = 0;
  EXPECT_FALSE(q.WaitForRun(std::chrono::milliseconds(0)));

  EXPECT_TRUE(q.Abort());
  EXPECT_EQ(q.m_runState.load(), kRunCancelled);
  release.Raise();
  ASSERT_TRUE(q.WaitForRun(kRunBound));
  EXPECT_EQ(q.Events(), (std::vector<std::string>{"init", "pre-server 0", "pre-results 0",
                                                  "result 0 100 of 12", "done state 2 code 0"}));
  EXPECT_EQ(q.m_runState.load(), kRunCancelled);
  EXPECT_FALSE(q.IsRunning());
  EXPECT_FALSE(q.Abort()) << "nothing left to end";

  // The cancel is cleared for the next run, which goes from the start.
  q.ClearCancelledState();
  EXPECT_EQ(q.m_runState.load(), kRunIdle);
  q.onResult = nullptr;
  ASSERT_TRUE(q.Execute());
  ASSERT_TRUE(q.WaitForRun(kRunBound));
  EXPECT_EQ(q.m_runState.load(), kRunIdle);
  EXPECT_EQ(q.ResultsDelivered(), 4u);
  EXPECT_TRUE(q.Disconnect());
}

TEST_F(QueryRun, AbortFromAHookEndsTheRunAndKeepsItsCode)
{
  RecordingQuery q;
  Prepare(q);
  bool aborted = false;
  q.onResult = [&](int, const Nimbrel::cQueryResult&) {
    q.m_errorCode = 18; // a plug-in's write failure
    aborted = q.Abort();
  };
  ASSERT_TRUE(q.Execute());
  ASSERT_TRUE(q.WaitForRun(kRunBound));
  EXPECT_TRUE(aborted);
  EXPECT_EQ(q.Events(), (std::vector<std::string>{"init", "pre-server 0", "pre-results 0",
                                                  "result 0 100 of 12", "done state 1 code 18"}));
  EXPECT_EQ(q.m_runState.load(), kRunIdle);
  EXPECT_EQ(q.m_errorCode.load(), 18u);
}

TEST_F(QueryRun, AbortDuringASlowDatabaseCallEndsTheRun)
{
  // A result procedure that would take half a minute.
  ASSERT_TRUE(db->Define(testsupport::sitedb::ProcedureSql(
      "uspNimqGetMachineQueryResults4",
      {{"smallint"}, {"timestamp"}, {"timestamp"}, {"integer"}, {"integer"}, {"integer"}, {"integer"}},
      "\"Machine_Id\" integer", "SELECT 1 FROM pg_sleep(30)")));
  RecordingQuery q;
  Prepare(q);
  Signal asking;
  q.onPreServer = [&](int) { asking.Raise(); };
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(q.Execute());
  ASSERT_TRUE(asking.Wait());
  EXPECT_TRUE(q.Abort());
  ASSERT_TRUE(q.WaitForRun(kRunBound));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(25))
      << "the call was not cancelled";
  EXPECT_EQ(q.Events(), (std::vector<std::string>{"init", "pre-server 0", "done state 2 code 0"}));
  EXPECT_EQ(q.m_runState.load(), kRunCancelled);
  EXPECT_EQ(q.m_errorCode.load(), kHostErrNone);
}

TEST_F(QueryRun, AFailingQueryEndsTheRunWithTheHostsCode)
{
  ASSERT_TRUE(db->Drop("uspNimqGetMachineQueryResults4"));
  RecordingQuery q;
  Prepare(q);
  ASSERT_TRUE(q.Execute());
  ASSERT_TRUE(q.WaitForRun(kRunBound));
  EXPECT_EQ(q.Events(), (std::vector<std::string>{"init", "pre-server 0", "done state 1 code 108"}));
  EXPECT_EQ(q.m_errorCode.load(), kHostErrQuery);
  EXPECT_EQ(q.m_runState.load(), kRunIdle);
  EXPECT_FALSE(q.TranslateErrorCode(q.m_errorCode).IsEmpty());
}

TEST_F(QueryRun, AQueryWhoseResultsFailPartWayEndsTheRunWithTheHostsCode)
{
  // The object's connection reads result sets in blocks of two; the third row fails, after the
  // first of machine 12's two samples.
  const struct {
    const char* what;
    int failingRow;  // of the procedure
    bool unreadable; // the third row's roll is missing
  } cases[] = {{"the second block fails to arrive", 3, false}, {"the third row cannot be read", 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(db->Sql("TRUNCATE slo.\"PosnHist\" RESTART IDENTITY;"));
    AddPositions(c.unreadable);
    ASSERT_TRUE(db->Define(nimbreltest::ResultsFailingAtRow(c.failingRow)));
    RecordingQuery q;
    const std::size_t before = platform::db::FetchBlockRows();
    platform::db::SetFetchBlockRows(2); // read by the connection when it opens
    Prepare(q);
    platform::db::SetFetchBlockRows(before);
    ASSERT_TRUE(q.Execute());
    ASSERT_TRUE(q.WaitForRun(kRunBound));
    EXPECT_EQ(q.Events(), (std::vector<std::string>{"init", "pre-server 0", "pre-results 0",
                                                    "result 0 100 of 12", "done state 1 code 108"}))
        << "neither this machine's results nor the next machine's taken as whole";
    EXPECT_EQ(q.m_errorCode.load(), kHostErrQuery);
    EXPECT_EQ(q.m_runState.load(), kRunIdle);
  }
}

TEST_F(QueryRun, DestroyingTheObjectCancelsAndJoinsItsRun)
{
  auto q = std::make_unique<RecordingQuery>();
  Prepare(*q);
  Signal inHook;
  std::atomic<bool> released{false};
  // The hook waits until the run is cancelled, which only the destruction does.
  RecordingQuery* object = q.get(); // `q` itself is null while its object is deleted
  q->onResult = [&, object](int, const Nimbrel::cQueryResult&) {
    inHook.Raise();
    while (object->m_runState.load() != kRunCancelled)
      std::this_thread::yield();
    released = true;
  };
  ASSERT_TRUE(q->Execute());
  ASSERT_TRUE(inHook.Wait());
  q.reset();
  EXPECT_TRUE(released.load());
}

TEST_F(QueryRun, ExecuteRefusesAnIncompleteSelection)
{
  RecordingQuery q;
  Prepare(q);
  const struct {
    const char* what;
    std::function<void(QueryObject&)> change;
  } cases[] = {
      {"no machine", [](QueryObject& o) { o.SelectMachines({}); }},
      {"no start", [](QueryObject& o) { o.m_startTime = 0; }},
      {"no end", [](QueryObject& o) { o.m_endTime = 0; }},
      {"end before start", [](QueryObject& o) { o.m_endTime = o.m_startTime - 1; }},
  };
  for (const auto& c : cases) {
    RecordingQuery o;
    Prepare(o);
    c.change(o);
    EXPECT_FALSE(o.Execute()) << c.what;
    EXPECT_EQ(o.m_errorCode.load(), kHostErrSelection) << c.what;
    EXPECT_TRUE(o.Events().empty()) << c.what;
  }
  q.Disconnect();
  EXPECT_FALSE(q.Execute());
  EXPECT_EQ(q.m_errorCode.load(), kHostErrNotConnected);
}

TEST_F(QueryRun, ConnectionFailuresSetTheHostsCodes)
{
  RecordingQuery q;
  q.m_serverAddress = Wide(testsupport::PostgresEnvironment::Cluster().Folder().string());
  q.m_databaseName = L"no_such_database";
  ASSERT_TRUE(q.ConnectToServer());
  EXPECT_EQ(q.m_connectionState, kConnectedToServer);
  EXPECT_FALSE(q.ConnectToDatabase());
  EXPECT_EQ(q.m_errorCode.load(), kHostErrDatabase);
  EXPECT_EQ(q.m_connectionState, kConnectedToServer);
  EXPECT_FALSE(q.ConnectToSite());
  EXPECT_EQ(q.m_errorCode.load(), kHostErrConnectOrder);

  testsupport::KeptLog log("NimqExt");
  RecordingQuery nowhere;
  nowhere.m_serverAddress = L"/nonexistent/socket/folder";
  nowhere.m_authType = 1;
  nowhere.m_userName = L"surveyor";
  nowhere.m_password = L"secret-word";
  EXPECT_FALSE(nowhere.ConnectToServer());
  EXPECT_TRUE(log.Has("/nonexistent/socket/folder"));
  EXPECT_TRUE(log.Has("surveyor"));
  EXPECT_FALSE(log.Has("secret-word")) << "the password never reaches a log";
  EXPECT_EQ(nowhere.m_errorCode.load(), kHostErrServer);
  EXPECT_EQ(nowhere.m_connectionState, kNotConnected);
}

TEST_F(QueryRun, ASavedQuerysMachinesAreChosenOnceTheSitesListIsRead)
{
  // Saved with machine 14 selected.
  RecordingQuery saved;
  Prepare(saved);
  saved.SelectMachines({14});
  MXMLDocument doc;
  ASSERT_TRUE(saved.Serialise(doc.AppendElement("Query"), false));

  RecordingQuery q;
  ASSERT_TRUE(q.Serialise(doc.GetRootElement(), true));
  EXPECT_TRUE(q.m_selectedMachines.empty()) << "no list read yet";
  ASSERT_TRUE(q.ConnectToServer());
  ASSERT_TRUE(q.ConnectToDatabase());
  ASSERT_TRUE(q.ConnectToSite());
  ASSERT_TRUE(q.Configure());
  ASSERT_EQ(q.m_selectedMachines.size(), 1u);
  EXPECT_EQ(q.m_selectedMachines[0].GetId(), 14u);
  EXPECT_EQ(q.m_machineNames, std::vector<std::wstring>{L"Grader 14"});
  // Reading the lists again keeps the user's selection.
  q.SelectMachines({12, 14});
  ASSERT_TRUE(q.Configure());
  EXPECT_EQ(q.m_machineNames, (std::vector<std::wstring>{L"Dozer 12", L"Grader 14"}));
  ASSERT_TRUE(q.Execute());
  ASSERT_TRUE(q.WaitForRun(kRunBound));
  EXPECT_EQ(q.ResultsDelivered(), 4u);
}

} // namespace
