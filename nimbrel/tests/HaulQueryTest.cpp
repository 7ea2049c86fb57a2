// The haul query against a site database of the test's own: which schema versions are asked and
// what they answer, the procedure's parameters (read back from the call log once the query has
// let its set go), how consecutive rows of one load fold into one load, what an unreadable row
// leaves, cancel on the query's own thread and from another, and the facade's release.
#include "nimbrel/TarvelloHaulQuery.h"
#include "nimbrel/TarvelloHaulQueryImpl.h"
#include "nimbrel/TarvelloQueryCallback.h"
#include "nimbrel/tests/QueryChecks.h"
#include "nimbrel/tests/SiteDbTest.h"
#include "platform/db/Ado.h"
#include "testsupport/sitedb/HaulHistory.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace nimbreltest::haul {
namespace {

using namespace Nimbrel;
using testsupport::sitedb::AddHaul;
using testsupport::sitedb::Call;
using testsupport::sitedb::HaulRow;


// Counts what the query calls on it (nothing is expected).
class CountingCallback : public iTarvelloQueryCallback {
public:
  // The base receives the address of calls before calls itself is initialized, because a base is
  // constructed ahead of the members. The count is set to 0 after that.
  CountingCallback() : iTarvelloQueryCallback(&calls) {}
  void OnProgress(std::int32_t) override { ++calls; }
  void OnComplete(std::int32_t) override { ++calls; }
  int calls = 0;
};

class HaulQueryTest : public SiteDbTest {
protected:
  // A failed ASSERT in here makes googletest skip the test body. The site and the version are set
  // after the database is opened, and the test with blocks of two rows sets both again after its
  // reopening.
  void SetUp() override
  {
    SiteDbTest::SetUp();
    ASSERT_TRUE(testsupport::sitedb::DefineHaulHistory(*db));
    OpenSiteDatabase();
    // 65539 is 65536 + 3, so the 16 bits of the procedure's smallint parameter keep the 3.
    server.SelectSite(65539); // sent as 3
    Version(27);
  }
  // Writes the version straight into the server object, so a test can pose as another schema
  // version while the database stays as it is.
  void Version(std::uint32_t v) { server.Impl()->databaseVersion = v; }
  // The query is handed the address of the fixture's callback, a member that outlives the queries
  // made in a test body. Start and end are Unix seconds.
  std::unique_ptr<cTarvelloHaulQuery> Query(std::int64_t start = 0, std::int64_t end = 0)
  {
    return std::make_unique<cTarvelloHaulQuery>(server, start, end, &callback);
  }
  // The same r goes into each call, so a delivered load has to replace the positions of the one
  // before. If it appended, the second load of the folding test would read 1, 2, 3, 4 and not 4.
  static std::vector<cHaulQueryResult> Drain(cTarvelloHaulQuery& query)
  {
    std::vector<cHaulQueryResult> loads;
    for (cHaulQueryResult r; query.GetQueryResult(r);)
      loads.push_back(r);
    return loads;
  }
  // The three coordinates differ by one, so swapped axes show up: x = 3 gives northing 4 and
  // elevation 5. Rows with the same client and the default load-off belong to one load when they
  // follow each other.
  static HaulRow Row(int client, double x, const char* loadOff = "2024-05-01 08:10:00")
  {
    HaulRow r;
    r.clientId = client;
    r.x = x;
    r.y = x + 1;
    r.z = x + 2;
    r.loadOff = loadOff;
    return r;
  }

  CountingCallback callback;
};

// Reduces a load to the x values of its rows in delivery order. The tests give their rows distinct
// x values, so the list tells exactly which rows were folded together.
std::vector<double> Eastings(const cHaulQueryResult& load)
{
  std::vector<double> e;
  for (const cCoordinate& c : load.positions)
    e.push_back(c.easting);
  return e;
}

TEST_F(HaulQueryTest, OldDatabasesHaveNoHaulsAndVersionTwentySixDeliversNone)
{
  ASSERT_TRUE(AddHaul(*db, Row(7, 1)));
  // One row is stored, so S_FALSE here never means an empty table. Version 26 is asked and still
  // delivers nothing, and 27 is the first to deliver. The largest value checks that the version
  // compares as unsigned: as a signed number it would be -1 and fall below 26.
  const struct {
    std::uint32_t version;
    long executed;
    bool called;
    std::size_t loads;
  } cases[] = {
      {0, S_FALSE, false, 0}, {25, S_FALSE, false, 0}, {26, S_FALSE, true, 0},
      {27, S_OK, true, 1},    {28, S_OK, true, 1},     {0xFFFFFFFFu, S_OK, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    Version(c.version);
    auto query = Query();
    // Cleared per case, so the count further down covers this Execute alone.
    ASSERT_TRUE(db->ClearCalls());
    EXPECT_EQ(query->Execute(), c.executed);
    // Drained before CallsAfter, which takes the query and reads the log once its set is released.
    EXPECT_EQ(Drain(*query).size(), c.loads);
    EXPECT_EQ(CallsAfter(query).size(), c.called ? 1u : 0u);
  }
  // Below version 26 not even a closed connection is looked at.
  server.Impl()->connections[0]->Close();
  Version(25);
  EXPECT_EQ(Query()->Execute(), S_FALSE);
  // With the connection open, 26 answered S_FALSE; now it gets as far as the closed connection and
  // fails. The failure is reported by the return code and leaves no trace.
  Version(26);
  EXPECT_EQ(Query()->Execute(), E_UNEXPECTED);
  EXPECT_TRUE(traces.empty());
}

TEST_F(HaulQueryTest, TheStartIsAlwaysADateAndAnOpenEndIsNull)
{
  // The two zeros are treated differently: a start of 0 is sent as the date 1970-01-01, an end of
  // 0 as NULL. The expected text joins site, start and end with bars, so kMay1 + 3600 as the end
  // reads 09:00:00.
  const struct {
    std::int64_t start, end;
    const char* arguments;
  } cases[] = {
      {0, 0, "3|1970-01-01 00:00:00|NULL"},
      {kMay1, 0, "3|2024-05-01 08:00:00|NULL"},
      {0, kMay1 + 3600, "3|1970-01-01 00:00:00|2024-05-01 09:00:00"},
      {kMay1, kMay1 + 60, "3|2024-05-01 08:00:00|2024-05-01 08:01:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    auto query = Query(c.start, c.end);
    ASSERT_TRUE(db->ClearCalls());
    // No haul is stored in this test, so even version 27 answers S_FALSE, yet the call is made and
    // logged.
    EXPECT_EQ(query->Execute(), S_FALSE);
    EXPECT_EQ(CallsAfter(query), (std::vector<Call>{{"uspNimqGetMachineHaulQueryResults", c.arguments}}));
  }
}

TEST_F(HaulQueryTest, ConsecutiveRowsOfOneLoadFoldIntoOneLoad)
{
  HaulRow first = Row(7, 1);
  first.machineId = 12;
  // Six rows make four loads. The client changes at x = 4, the load-off at x = 5, and x = 6 has
  // the client and times of the first load again but no longer follows it. Any change in client or
  // load times therefore starts a new load.
  for (const HaulRow& r : {first, Row(7, 2), Row(7, 3), Row(9, 4), Row(9, 5, "2024-05-01 08:20:00"), Row(7, 6)})
    ASSERT_TRUE(AddHaul(*db, r));
  auto query = Query();
  ASSERT_EQ(query->Execute(), S_OK);
  const std::vector<cHaulQueryResult> loads = Drain(*query);
  ASSERT_EQ(loads.size(), 4u);
  EXPECT_EQ(loads[0].clientId, 7u);
  EXPECT_EQ(loads[0].machineId, 12u);
  EXPECT_EQ(Eastings(loads[0]), (std::vector<double>{1, 2, 3}));
  // The third row has x = 3, so Row gave it y = 4 and z = 5.
  EXPECT_EQ(loads[0].positions[2].northing, 4);
  EXPECT_EQ(loads[0].positions[2].elevation, 5);
  // Loads carry their times in milliseconds while kMay1 counts seconds. The load-off of 08:10 lies
  // 600 seconds after the load-on of 08:00.
  EXPECT_EQ(loads[0].loadOnTime, kMay1 * 1000);
  EXPECT_EQ(loads[0].loadOffTime, (kMay1 + 600) * 1000);
  EXPECT_EQ(loads[1].clientId, 9u);
  EXPECT_EQ(Eastings(loads[1]), (std::vector<double>{4}));
  EXPECT_EQ(Eastings(loads[2]), (std::vector<double>{5})) << "the same load-on, another load-off";
  EXPECT_EQ(loads[2].loadOffTime, (kMay1 + 1200) * 1000);
  EXPECT_EQ(Eastings(loads[3]), (std::vector<double>{6})) << "only rows that follow each other fold";
  cHaulQueryResult untouched;
  // 55 is a marker: a call that returns false must leave the caller's result as it was.
  untouched.clientId = 55;
  EXPECT_FALSE(query->GetQueryResult(untouched));
  EXPECT_EQ(untouched.clientId, 55u);
  EXPECT_EQ(callback.calls, 0) << "the query keeps its callback and calls nothing on it";
}

TEST_F(HaulQueryTest, ALoadsMaterialIsItsLastOneAndAMissingMachineIsZero)
{
  // A NULL material does not clear one already found: NULL, 12, NULL gives 12, while 12 then 14
  // gives 14. With no material at all the result is 0. The machine comes from the first row, and a
  // NULL there gives 0.
  const struct {
    const char* label;
    std::vector<std::optional<int>> materials;
    std::optional<int> firstMachine;
    std::uint32_t material, machine;
  } cases[] = {
      {"NULL, 12, NULL", {std::nullopt, 12, std::nullopt}, 4, 12, 4},
      {"all NULL", {std::nullopt, std::nullopt}, 4, 0, 4},
      {"12 then 14", {12, 14}, 4, 14, 4},
      {"a NULL machine on the first row", {12}, std::nullopt, 12, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Without this the rows of the previous case, with the same client and times, would fold into
    // this case's load.
    ASSERT_TRUE(db->Sql("DELETE FROM slo.\"Haul\";"));
    for (std::size_t i = 0; i < c.materials.size(); ++i) {
      HaulRow r = Row(7, static_cast<double>(i));
      r.materialId = c.materials[i];
      // The first row's machine 4 and the later 5 still end up in one load, so a change of machine
      // does not split it.
      r.machineId = i == 0 ? c.firstMachine : std::optional<int>(5); // later rows' machines are not read
      ASSERT_TRUE(AddHaul(*db, r));
    }
    auto query = Query();
    ASSERT_EQ(query->Execute(), S_OK);
    const std::vector<cHaulQueryResult> loads = Drain(*query);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].materialId, c.material);
    EXPECT_EQ(loads[0].machineId, c.machine);
    // A row without a material still adds its position.
    EXPECT_EQ(loads[0].positions.size(), c.materials.size());
  }
}

TEST_F(HaulQueryTest, ARowThatCannotBeReadEndsTheLoadBeforeItAndFailsEveryCallAfter)
{
  HaulRow noX = Row(7, 2);
  noX.x = std::nullopt;
  HaulRow noClient = Row(7, 2);
  noClient.clientId = std::nullopt;
  const struct {
    const char* label;
    HaulRow bad;
  } cases[] = {{"a NULL position", noX}, {"a NULL client", noClient}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(db->Sql("DELETE FROM slo.\"Haul\";"));
    // The third row has the client and times of the first. If the bad row were merely skipped, the
    // load would come out as 1, 3 and not as 1 alone.
    for (const HaulRow& r : {Row(7, 1), c.bad, Row(7, 3)})
      ASSERT_TRUE(AddHaul(*db, r));
    auto query = Query();
    ASSERT_EQ(query->Execute(), S_OK);
    cHaulQueryResult load;
    // The end of a load shows only when the next row is read, so the query meets the bad row while
    // gathering this load. It must deliver what it has and fail on the following call.
    ASSERT_TRUE(query->GetQueryResult(load)) << "the row read before it is not lost";
    EXPECT_EQ(Eastings(load), (std::vector<double>{1}));
    cHaulQueryResult untouched;
    untouched.clientId = 55;
    EXPECT_FALSE(query->GetQueryResult(untouched));
    EXPECT_FALSE(query->GetQueryResult(untouched)) << "the failing row stays current";
    EXPECT_EQ(untouched.clientId, 55u);
    ASSERT_EQ(query->Execute(), S_OK) << "the next Execute starts again";
    ASSERT_TRUE(query->GetQueryResult(load));
    EXPECT_EQ(Eastings(load), (std::vector<double>{1}));
  }
  // A set without a column that is only looked up.
  ASSERT_TRUE(db->Define(testsupport::sitedb::ProcedureSql(
      "uspNimqGetMachineHaulQueryResults", {{"smallint"}, {"timestamp"}, {"timestamp"}},
      R"("Machine_Id" integer, "Client_Id" integer, "LoadOn_Dt" timestamp, "LoadOff_Dt" timestamp, )"
      R"("X" double precision, "Y" double precision, "Z" double precision, "Material_Id" integer)",
      R"(SELECT "Machine_Id", "Client_Id", "LoadOn_Dt", "LoadOff_Dt", "X", "Y", "Z", "Material_Id" FROM slo."Haul")")));
  auto query = Query();
  ASSERT_EQ(query->Execute(), S_OK);
  cHaulQueryResult untouched;
  // The table still holds the last case's rows, whose first one is readable, so it is the missing
  // columns that fail this call. Execute does not notice them; the first read does.
  EXPECT_FALSE(query->GetQueryResult(untouched));
  EXPECT_TRUE(untouched.positions.empty());
  EXPECT_TRUE(traces.empty());
}

TEST_F(HaulQueryTest, ANextBlockThatFailsToArriveEndsTheLoadWithTheRowsAlreadyRead)
{
  // Blocks of two rows; the third row divides by zero when the second block is fetched (the
  // procedure's one select is read row by row through the server's cursor).
  ASSERT_TRUE(db->Define(testsupport::sitedb::ProcedureSql(
      "uspNimqGetMachineHaulQueryResults", {{"smallint"}, {"timestamp"}, {"timestamp"}},
      R"("Machine_Id" integer, "Client_Id" integer, "LoadOn_Dt" timestamp, "LoadOff_Dt" timestamp, )"
      R"("X" double precision, "Y" double precision, "Z" double precision, "Material_Id" integer, )"
      R"("PosnHist_Dt" timestamp, "PosnHistDtMs" integer, "VeskFlags" integer, "LogFlags" integer, )"
      R"("Operator_Id" integer)",
      R"(SELECT "Machine_Id", "Client_Id", "LoadOn_Dt", "LoadOff_Dt", "X" / (3 - "Seq") * (3 - "Seq"), "Y", )"
      R"("Z", "Material_Id", "PosnHist_Dt", "PosnHistDtMs", "VeskFlags", "LogFlags", "Operator_Id" FROM slo."Haul")",
      testsupport::sitedb::Logging::Unlogged)));
  // Seq numbers the rows from 1: row 1 gives 1 / 2 * 2 = 1, row 2 gives 2 / 1 * 1 = 2, and row 3
  // divides by 0. All four share client and times, so nothing but the error can end the load after
  // two rows.
  for (const HaulRow& r : {Row(7, 1), Row(7, 2), Row(7, 3), Row(7, 4)})
    ASSERT_TRUE(AddHaul(*db, r));
  ReopenSiteDatabaseInBlocksOf(2);
  server.SelectSite(65539);
  Version(27);
  auto query = Query();
  // The first block arrives whole, so Execute succeeds and the error comes up later, while the
  // load is being gathered.
  ASSERT_EQ(query->Execute(), S_OK);
  cHaulQueryResult load;
  ASSERT_TRUE(query->GetQueryResult(load)) << "the rows of the first block are not lost";
  EXPECT_EQ(Eastings(load), (std::vector<double>{1, 2}));
  cHaulQueryResult untouched;
  untouched.clientId = 55;
  EXPECT_FALSE(query->GetQueryResult(untouched)) << "the failed block ended the set";
  EXPECT_EQ(untouched.clientId, 55u);
}

TEST_F(HaulQueryTest, AFailedCallEndsExecuteWithItsCodeAndWithoutAConnectionNothingIsSent)
{
  cTarvelloServer never;
  // With a version below 26 Execute would answer S_FALSE before looking at the connection; 27
  // takes it to the missing one.
  never.Impl()->databaseVersion = 27;
  cTarvelloHaulQuery unopened(never, 0, 0, nullptr);
  EXPECT_EQ(unopened.Execute(), E_UNEXPECTED);
  cHaulQueryResult r;
  EXPECT_FALSE(unopened.GetQueryResult(r));
  EXPECT_EQ(unopened.Impl()->Callback(), nullptr);
  ASSERT_TRUE(db->Drop("uspNimqGetMachineHaulQueryResults"));
  auto query = Query();
  EXPECT_EQ(query->Impl()->Callback(), &callback);
  // The exact code comes from the database layer, so the test asks only that it is a failure.
  const long missing = query->Execute();
  EXPECT_TRUE(FAILED(missing)) << std::hex << missing;
  EXPECT_FALSE(query->GetQueryResult(r));
  EXPECT_TRUE(traces.empty());
  std::vector<cSite> sites;
  EXPECT_EQ(server.GetSites(sites), 0) << "the connection serves the next call";
}

TEST_F(HaulQueryTest, CancelOnTheQuerysThreadReleasesTheSetAtOnce)
{
  for (const HaulRow& r : {Row(7, 1), Row(9, 2)})
    ASSERT_TRUE(AddHaul(*db, r));
  auto query = Query();
  ASSERT_EQ(query->Execute(), S_OK);
  cHaulQueryResult r;
  ASSERT_TRUE(query->GetQueryResult(r));
  // The first load could end only because client 9's row had been seen, so Cancel has to drop that
  // row as well as the open set.
  EXPECT_EQ(query->Cancel(), 0);
  EXPECT_FALSE(query->GetQueryResult(r));
  EXPECT_EQ(query->Execute(), S_OK) << "the next Execute delivers again";
  EXPECT_EQ(Drain(*query).size(), 2u);
  // From another thread while no call runs: the same.
  ASSERT_EQ(query->Execute(), S_OK);
  // The join comes before the next read, so Cancel never overlaps another call on the query.
  std::thread([&] { EXPECT_EQ(query->Cancel(), 0); }).join();
  EXPECT_FALSE(query->GetQueryResult(r));
}

TEST_F(HaulQueryTest, CancelFromAnotherThreadEndsAWaitingExecute)
{
  ASSERT_TRUE(db->Define(testsupport::sitedb::ProcedureSql("uspNimqGetMachineHaulQueryResults",
                                                           {{"smallint"}, {"timestamp"}, {"timestamp"}},
                                                           "\"Machine_Id\" integer", "SELECT 1 FROM pg_sleep(30)")));
  auto query = Query();
  // The procedure would sleep for 30 seconds and then return a row, so E_ABORT shows that the
  // cancel ended the wait and not the procedure.
  EXPECT_EQ(ExecuteWhileCancelled(server, *query), E_ABORT);
  cHaulQueryResult r;
  EXPECT_FALSE(query->GetQueryResult(r));
}

TEST_F(HaulQueryTest, AFacadeDestroyedWithAnOpenSetReleasesIt)
{
  // Different clients make these two rows two loads, so the set still has a load to give after the
  // first is read.
  for (const HaulRow& r : {Row(7, 1), Row(9, 2)})
    ASSERT_TRUE(AddHaul(*db, r));
  ExpectDestroyingWithAnOpenSetReleasesIt<cHaulQueryResult>([this] { return Query(); }, 1, 2,
                                                            [this] { EXPECT_EQ(callback.calls, 0); });
}

} // namespace
} // namespace nimbreltest::haul
