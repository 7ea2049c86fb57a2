// The simulation query against a site database of the test's own: what Execute sends (read back
// from the database's call log once the query has let its set go), how rows become samples with
// the implement edges or the primary point of the client's machine and their version stamps,
// which rows are skipped, what a failure or a cancel leaves, and the facade's release.
#include "nimbrel/TarvelloSimulationQuery.h"
#include "nimbrel/TarvelloSimulationQueryImpl.h"
#include "nimbrel/tests/QueryChecks.h"
#include "nimbrel/tests/ScriptedMachine.h"
#include "nimbrel/tests/SiteDbTest.h"
#include "platform/db/Ado.h"
#include "testsupport/sitedb/PositionHistory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace nimbreltest::simulation {
namespace {

using namespace Nimbrel;
using testsupport::sitedb::AddPosition;
using testsupport::sitedb::Call;
using testsupport::sitedb::PositionRow;

// The length is given because the text starts with zero bytes; read big-endian, the last two give
// 1 * 256 + 2 = 258.
const std::string kStamp258("\0\0\0\0\0\0\x01\x02", 8);

// The default offer of the scripted machines: both edges, which a query prefers, and a primary
// point that is then left out.
std::vector<PointOfInterestName> Edges()
{
  return {{L"Blade", L"Implement Left"}, {L"Blade", L"Implement Right"}, {L"", L"Primary"}};
}

// Gives each test an open site database with the position history defined, and queries whose
// machine lookups and machine destructions are recorded in the fixture.
class SimulationQueryTest : public SiteDbTest {
protected:
  void SetUp() override
  {
    SiteDbTest::SetUp();
    ASSERT_TRUE(testsupport::sitedb::DefinePositionHistory(*db));
    OpenSiteDatabase();
    // 65539 is 65536 + 3, and the low 16 bits are what goes out as the procedure's smallint.
    server.SelectSite(65539); // sent as 3
    Version(17);
  }
  // Sets the number directly in the server; a query that already exists follows it at its next
  // Execute.
  void Version(std::uint32_t v) { server.Impl()->databaseVersion = v; }

  // The query's machines: scripted ones offering `points`.
  std::unique_ptr<cTarvelloSimulationQuery> Scripted(std::vector<PointOfInterestName> points = Edges(),
                                                     std::int64_t start = 0, std::int64_t end = 0)
  {
    auto query = std::make_unique<cTarvelloSimulationQuery>(server, start, end);
    // The lookup keeps its own copy of the points, since the parameter ends with this call, but
    // refers to the fixture by pointer, so a query must not outlive the test.
    query->Impl()->SetMachineLookup([this, points](std::uint32_t client, std::int64_t seconds) {
      asked.emplace_back(client, seconds);
      return NewScriptedMachine(points, L"Primary", &destroyed);
    });
    return query;
  }
  static std::vector<std::int64_t> Drain(cTarvelloSimulationQuery& query) { return DrainTimes(query); }
  static PositionRow Row(int milliseconds, int client = 7, const char* guid = kGuid1)
  {
    PositionRow r = SampleRow(milliseconds, client, guid);
    // A row without a readable stamp fails the query, so ordinary rows need a valid one.
    r.versionStamp = kStamp258;
    return r;
  }

  // Adds up over all queries of a test; loops that compare it per case clear it first.
  std::vector<std::pair<std::uint32_t, std::int64_t>> asked;
  // Raised by the destructor of each scripted machine, which shows when a query lets its machines
  // go.
  int destroyed = 0;
};

TEST_F(SimulationQueryTest, EveryVersionCallsTheOneProcedureWithTheSiteThePeriodAndNoFilters)
{
  // A start of 0 is sent as the epoch, while an end of 0 is sent as NULL. kMay1 stands for
  // 08:00:00, so adding 3600 gives 09:00:00. The versions run from 0 to the largest unsigned value
  // and must not change the call.
  const struct {
    std::uint32_t version;
    std::int64_t start, end;
    const char* arguments;
  } cases[] = {
      {0, 0, 0, "3|1970-01-01 00:00:00|NULL|0"},
      {5, kMay1, 0, "3|2024-05-01 08:00:00|NULL|0"},
      {16, 0, kMay1 + 3600, "3|1970-01-01 00:00:00|2024-05-01 09:00:00|0"},
      {17, kMay1, kMay1 + 3600, "3|2024-05-01 08:00:00|2024-05-01 09:00:00|0"},
      {0xFFFFFFFFu, kMay1, kMay1, "3|2024-05-01 08:00:00|2024-05-01 08:00:00|0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    Version(c.version);
    auto query = Scripted({}, c.start, c.end);
    // Cleared just before Execute, so the log compared below holds only what Execute sends.
    ASSERT_TRUE(db->ClearCalls());
    EXPECT_EQ(query->Execute(), S_FALSE) << "no rows";
    EXPECT_EQ(CallsAfter(query), (std::vector<Call>{{"uspNimqGetSimulationQueryResults", c.arguments}}));
  }
  // Execute with a period keeps it for the next run.
  auto query = Scripted();
  ASSERT_TRUE(db->ClearCalls());
  EXPECT_EQ(query->Execute(kMay1, kMay1 + 60), S_FALSE);
  // Without arguments the stored period is used again, here 08:00:00 to 08:01:00, so both logged
  // calls must be equal.
  EXPECT_EQ(query->Execute(), S_FALSE);
  const std::vector<Call> calls = CallsAfter(query);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], calls[1]);
  EXPECT_EQ(calls[1].arguments, "3|2024-05-01 08:00:00|2024-05-01 08:01:00|0");
  EXPECT_TRUE(traces.empty());
}

TEST_F(SimulationQueryTest, RowsBecomeSamplesWithTheImplementEdgesAndTheVersionStamp)
{
  ThreeSamples rows;
  rows.measured.versionStamp = kStamp258;
  // Eight 0xFF bytes are -1 in two's complement. The next stamp has only its top bit set, the
  // lowest 64-bit number, and its ninth byte 05 must not count.
  rows.reversed.versionStamp = std::string(8, '\xFF');
  rows.other.versionStamp = std::string("\x80\0\0\0\0\0\0\0\x05", 9);
  for (const PositionRow& r : {rows.measured, rows.reversed, rows.other})
    ASSERT_TRUE(AddPosition(*db, r));
  const struct {
    std::uint32_t version;
    std::uint32_t activity, delay, op;
  } cases[] = {{0, 0, 0, 0}, {16, 0, 0, 0}, {17, 21, 22, 23}, {35, 21, 22, 23}};
  // Activity, delay and operator are read from version 17 on; below it they stay 0 although the
  // same rows are stored.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    Version(c.version);
    // The fixture lives through all cases, and lookups left from the previous one would spoil the
    // comparison.
    asked.clear();
    auto query = Scripted();
    ASSERT_EQ(query->Execute(), S_OK);
    cQueryResult a, b, d;
    ASSERT_TRUE(query->GetQueryResult(a));
    ASSERT_TRUE(query->GetQueryResult(b));
    ASSERT_TRUE(query->GetQueryResult(d));
    ExpectThreeSamples(a, b, d);
    EXPECT_EQ(std::vector<std::uint32_t>({a.activityId, a.delayId, a.operatorId}),
              std::vector<std::uint32_t>({c.activity, c.delay, c.op}));
    EXPECT_EQ(a.materialId, 0u) << "the simulation has no material";
    EXPECT_EQ(a.versionStamp, 258);
    EXPECT_EQ(b.versionStamp, -1) << "eight 0xFF bytes";
    EXPECT_EQ(d.versionStamp, static_cast<std::int64_t>(0x8000000000000000ull))
        << "the first eight bytes, big-endian";
    // One machine per client and object, asked for at the row's time, fed every row.
    EXPECT_EQ(asked, (std::vector<std::pair<std::uint32_t, std::int64_t>>{{7, kMay1}, {9, kMay1 + 1}}));
    // The sample only borrows its machine, which the query destroys at the end of the set, so this
    // look has to come before the call that returns false. Two of the three rows went through this
    // one machine.
    const auto& fed = nimbreltest::Scripted(*a.machine).fed;
    ASSERT_EQ(fed.size(), 2u);
    EXPECT_EQ(fed[0].timeStamp, static_cast<std::uint64_t>(a.time));
    EXPECT_EQ(fed[0].materialId, 0u);
    EXPECT_EQ(fed[0].activityId, c.activity);
    // The two edges, each where the machine computed it from its own row.
    ASSERT_EQ(a.coordinates.size(), 2u);
    ASSERT_EQ(a.pointsOfInterest.size(), 2u);
    // The machine's primary point is offered but not chosen once both edges are there, so no index
    // can refer to it.
    EXPECT_EQ(a.primaryIndex, -1);
    EXPECT_EQ(a.pointsOfInterest[0].group, L"Blade");
    EXPECT_EQ(a.pointsOfInterest[0].name, L"Implement Left");
    EXPECT_EQ(a.pointsOfInterest[1].name, L"Implement Right");
    EXPECT_EQ(a.coordinates[0].easting, 110);
    EXPECT_EQ(a.coordinates[1].easting, 120);
    // Here the machine starts from b's own easting, 110 + 10 = 120, while a stayed at 100 + 10 =
    // 110. Positions are therefore taken for each row after it is fed and before the next one.
    EXPECT_EQ(b.coordinates[0].easting, 120);
    cQueryResult untouched;
    // A value no row has: if it is still there after the call, a false result left the caller's
    // record alone.
    untouched.clientId = 55;
    EXPECT_FALSE(query->GetQueryResult(untouched));
    EXPECT_EQ(untouched.clientId, 55u);
    EXPECT_EQ(destroyed, 2) << "the end of the set releases the machines";
    destroyed = 0;
  }
}

TEST_F(SimulationQueryTest, TheEdgesOrElseThePrimaryPointAreChosenByExactName)
{
  ASSERT_TRUE(AddPosition(*db, Row(1)));
  // Two edges are accepted only as one left and one right; two or three left edges give nothing.
  // The primary point steps in only when there is no edge, and two points of that name are
  // ambiguous. A single chosen point has index 0 even when it is an edge, while a pair of edges
  // has -1.
  const struct {
    const char* label;
    std::vector<PointOfInterestName> offered;
    std::vector<std::wstring> chosen; // empty: the row is skipped
    // Not compared for skipped rows, whose cases leave the loop early.
    std::int32_t primaryIndex;
  } cases[] = {
      {"both edges, the primary not asked", Edges(), {L"Implement Left", L"Implement Right"}, -1},
      {"edges in the machine's order", {{L"B", L"Implement Right"}, {L"B", L"Implement Left"}},
       {L"Implement Right", L"Implement Left"}, -1},
      {"only the primary point", {{L"", L"Cab"}, {L"", L"Primary"}}, {L"Primary"}, 0},
      {"one edge, the primary not asked", {{L"B", L"Implement Left"}, {L"", L"Primary"}}, {L"Implement Left"}, 0},
      {"an edge in lower case is no edge", {{L"B", L"implement left"}}, {}, 0},
      {"three left edges", {{L"A", L"Implement Left"}, {L"B", L"Implement Left"}, {L"C", L"Implement Left"}}, {}, 0},
      {"two left edges are no implement's width", {{L"A", L"Implement Left"}, {L"B", L"Implement Left"}}, {}, 0},
      {"two primary points", {{L"A", L"Primary"}, {L"B", L"Primary"}}, {}, 0},
      {"no point at all", {}, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto query = Scripted(c.offered);
    // Execute reports S_OK as soon as the set has a row; whether the row is skipped shows only
    // when it is read.
    ASSERT_EQ(query->Execute(), S_OK);
    cQueryResult r;
    if (c.chosen.empty()) {
      EXPECT_FALSE(query->GetQueryResult(r));
      continue;
    }
    ASSERT_TRUE(query->GetQueryResult(r));
    std::vector<std::wstring> names;
    for (const cPointOfInterest& p : r.pointsOfInterest)
      names.push_back(p.name);
    EXPECT_EQ(names, c.chosen);
    EXPECT_EQ(r.coordinates.size(), c.chosen.size());
    EXPECT_EQ(r.primaryIndex, c.primaryIndex);
  }
}

TEST_F(SimulationQueryTest, RowsWithoutAnObjectOrAMachineAreSkippedAlsoTheLast)
{
  PositionRow none = Row(2);
  none.hostObjectGuid = std::nullopt;
  PositionRow last = Row(5);
  last.hostObjectGuid = std::nullopt;
  // Rows 1 and 4 of client 7 are to be delivered. Row 2 has no object, row 3 belongs to a client
  // without a machine, and row 5 makes the set end on a skipped row.
  for (const PositionRow& r : {Row(1), none, Row(3, 8), Row(4), last})
    ASSERT_TRUE(AddPosition(*db, r));
  auto query = std::make_unique<cTarvelloSimulationQuery>(server, 0, 0);
  query->Impl()->SetMachineLookup([this](std::uint32_t client, std::int64_t seconds) -> CVirtualMachine* {
    asked.emplace_back(client, seconds);
    return client == 8 ? nullptr : NewScriptedMachine(Edges(), L"Primary", &destroyed);
  });
  ASSERT_EQ(query->Execute(), S_OK);
  EXPECT_EQ(Drain(*query), (std::vector<std::int64_t>{1, 4}));
  // Rows without an object cause no lookup, and row 4 uses the machine built for row 1.
  EXPECT_EQ(asked.size(), 2u) << "client 7 once, client 8 without a machine";
  EXPECT_EQ(destroyed, 1) << "released at the end";
  cQueryResult r;
  EXPECT_FALSE(query->GetQueryResult(r));
}

TEST_F(SimulationQueryTest, TheServersLookupBuildsTheStoredMachineOfTheClient)
{
  // Stored under site 3, the number sent for the selected site, and for client 7 only, so the row
  // of client 8 finds nothing.
  ASSERT_TRUE(db->AddMachineObject(3, 12, 7, "2024-01-01 00:00:00", MachineFileBytes(L"Grader 7")));
  for (const PositionRow& r : {Row(1), Row(2, 8)})
    ASSERT_TRUE(AddPosition(*db, r));
  // No lookup is set here, so the server's own one runs and its calls appear in the log.
  auto query = std::make_unique<cTarvelloSimulationQuery>(server, 0, 0);
  ASSERT_TRUE(db->ClearCalls());
  ASSERT_EQ(query->Execute(), S_OK);
  cQueryResult r;
  ASSERT_TRUE(query->GetQueryResult(r));
  ASSERT_NE(r.machine, nullptr);
  // The name comes from the stored machine file, which shows that the machine was built from it.
  EXPECT_EQ(r.machine->Machine()->Name(), CString(L"Grader 7"));
  EXPECT_FALSE(r.pointsOfInterest.empty());
  EXPECT_EQ(r.coordinates.size(), r.pointsOfInterest.size());
  EXPECT_FALSE(query->GetQueryResult(r)) << "nothing is stored for client 8";
  // The end of the rows released the set, so its own call shows too.
  EXPECT_EQ(db->Calls(), (std::vector<Call>{{"uspNimqGetSimulationQueryResults", "3|1970-01-01 00:00:00|NULL|0"},
                                            {"uspClientGetMachineObject", "3|7|2024-05-01 08:00:00"},
                                            {"uspClientGetMachineObject", "3|8|2024-05-01 08:00:00"}}));
  EXPECT_TRUE(traces.empty());
}

TEST_F(SimulationQueryTest, BelowVersionSeventeenTheIdColumnsNeedNotExist)
{
  ASSERT_TRUE(AddPosition(*db, Row(1)));
  // Replaces the procedure with one whose set lacks the id columns, so the query may not even ask
  // for them below version 17.
  ASSERT_TRUE(db->Define(testsupport::sitedb::SimulationResultsSql(false)));
  Version(16);
  auto query = Scripted();
  ASSERT_EQ(query->Execute(), S_OK);
  cQueryResult r;
  ASSERT_TRUE(query->GetQueryResult(r));
  EXPECT_EQ(r.activityId, 0u);
  // The same query now follows the new version. Execute still succeeds, because the missing
  // columns are noticed only when a row is read.
  Version(17);
  ASSERT_EQ(query->Execute(), S_OK);
  cQueryResult untouched;
  untouched.clientId = 55;
  EXPECT_FALSE(query->GetQueryResult(untouched)) << "version 17 reads the id columns";
  EXPECT_EQ(untouched.clientId, 55u);
}

TEST_F(SimulationQueryTest, AnUnreadableRowFailsEveryCallUntouchedUntilTheNextExecute)
{
  // A stamp needs at least eight bytes, so four bytes and NULL both make a row unreadable rather
  // than skipped.
  PositionRow shortStamp = Row(2);
  shortStamp.versionStamp = std::string("\x01\x02\x03\x04", 4);
  PositionRow noStamp = Row(3);
  noStamp.versionStamp = std::nullopt;
  for (const PositionRow& r : {Row(1), shortStamp, noStamp})
    ASSERT_TRUE(AddPosition(*db, r));
  const struct {
    const char* label;
    int milliseconds;
  } cases[] = {{"a stamp of four bytes", 2}, {"a NULL stamp", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The short stamp would stop the second pass as well; with its row deleted, the NULL stamp
    // follows directly after the good row.
    if (c.milliseconds == 3) {
      ASSERT_TRUE(db->Sql("DELETE FROM slo.\"PosnHist\" WHERE \"PosnHistDtMs\" = 2;")) << "only the NULL is left";
    }
    auto query = Scripted();
    ASSERT_EQ(query->Execute(), S_OK);
    cQueryResult r;
    // The first row reads normally and creates the one machine whose release is counted below.
    ASSERT_TRUE(query->GetQueryResult(r));
    cQueryResult untouched;
    untouched.clientId = 55;
    EXPECT_FALSE(query->GetQueryResult(untouched));
    EXPECT_FALSE(query->GetQueryResult(untouched)) << "the failing row stays current";
    EXPECT_EQ(untouched.clientId, 55u);
    EXPECT_EQ(destroyed, 0) << "an error releases nothing";
    ASSERT_EQ(query->Execute(), S_OK);
    EXPECT_EQ(destroyed, 1) << "Execute releases first";
    // The second run has not read a row and holds no machine, so the end of the query adds nothing
    // to the next case's count.
    destroyed = 0;
  }
  EXPECT_TRUE(traces.empty());
}

TEST_F(SimulationQueryTest, ANextBlockThatFailsToArriveEndsTheSetAfterTheRowsAlreadyRead)
{
  // Blocks of two rows; the third row divides by zero when the second block is fetched (the
  // procedure's one select is read row by row through the server's cursor).
  ASSERT_TRUE(db->Define(testsupport::sitedb::ProcedureSql(
      "uspNimqGetSimulationQueryResults", {{"smallint"}, {"timestamp"}, {"timestamp"}, {"bigint"}},
      testsupport::sitedb::PositionColumns(true, false) + R"(, "VersionStamp" bytea)",
      "SELECT " + testsupport::sitedb::PositionSelectList(true, false) +
          R"(, "VersionStamp" FROM slo."PosnHist" WHERE (3 - "Seq") / (3 - "Seq") = 1)",
      testsupport::sitedb::Logging::Unlogged)));
  // For Seq 1, 2 and 4 the quotient is 2/2, 1/1 and -1/-1, so those rows pass; Seq 3 gives 0/0 and
  // stops the select. Row 4 is therefore never reached.
  for (const PositionRow& r : {Row(1), Row(2), Row(3), Row(4)})
    ASSERT_TRUE(AddPosition(*db, r));
  ReopenSiteDatabaseInBlocksOf(2);
  // Site and version are set again after the reopening, as SetUp does after the first opening.
  server.SelectSite(65539);
  Version(17);
  auto query = Scripted();
  // The first block holds only good rows, so Execute succeeds and the error waits for the second
  // fetch.
  ASSERT_EQ(query->Execute(), S_OK);
  EXPECT_EQ(Drain(*query), (std::vector<std::int64_t>{1, 2}))
      << "the last row of the first block is not lost";
  cQueryResult untouched;
  untouched.clientId = 55;
  // Unlike an unreadable row, which stays current, a failed fetch finishes the set, and further
  // calls return false.
  EXPECT_FALSE(query->GetQueryResult(untouched)) << "the failed block ended the set";
  EXPECT_EQ(untouched.clientId, 55u);
}

TEST_F(SimulationQueryTest, WithoutAConnectionOrTheProcedureExecuteFailsUntraced)
{
  // This server was never opened, so Execute has no connection to use and returns E_UNEXPECTED
  // without reaching a database.
  cTarvelloServer never;
  cTarvelloSimulationQuery unopened(never, 0, 0);
  EXPECT_EQ(unopened.Execute(), E_UNEXPECTED);
  cQueryResult r;
  EXPECT_FALSE(unopened.GetQueryResult(r));
  ASSERT_TRUE(db->Drop("uspNimqGetSimulationQueryResults"));
  auto query = Scripted();
  const long missing = query->Execute();
  EXPECT_TRUE(FAILED(missing)) << std::hex << missing;
  // A missing procedure is reported with a failure code of its own, distinct from the one for a
  // missing connection.
  EXPECT_NE(missing, E_UNEXPECTED);
  EXPECT_FALSE(query->GetQueryResult(r));
  // Closing the connection underneath the server must give the same result as never having opened
  // one.
  server.Impl()->connections[0]->Close();
  EXPECT_EQ(query->Execute(), E_UNEXPECTED);
  EXPECT_TRUE(traces.empty());
}

TEST_F(SimulationQueryTest, CancelEndsDeliveryUntilTheNextExecuteAndCancelBeforeExecuteIsForgotten)
{
  for (const PositionRow& r : {Row(1), Row(2)})
    ASSERT_TRUE(AddPosition(*db, r));
  auto query = Scripted();
  ExpectCancelEndsDeliveryUntilTheNextExecute<cQueryResult>(*query, 2);
  // Both rows belong to one client, so each of the two runs holds a single machine.
  EXPECT_EQ(destroyed, 2) << "the cancel and the end of the rows each released the machine";
}

TEST_F(SimulationQueryTest, CancelFromAnotherThreadEndsAWaitingExecute)
{
  // A procedure that would take half a minute.
  ASSERT_TRUE(db->Define(testsupport::sitedb::ProcedureSql(
      "uspNimqGetSimulationQueryResults", {{"smallint"}, {"timestamp"}, {"timestamp"}, {"bigint"}},
      "\"Machine_Id\" integer", "SELECT 1 FROM pg_sleep(30)")));
  // The sleep keeps Execute waiting inside the database call, so E_ABORT can only come from the
  // cancel and not from a set that was already there.
  auto query = Scripted();
  EXPECT_EQ(ExecuteWhileCancelled(server, *query), E_ABORT);
  cQueryResult r;
  EXPECT_FALSE(query->GetQueryResult(r));
}

TEST_F(SimulationQueryTest, AFacadeDestroyedWithAnOpenSetReleasesItAndItsMachines)
{
  // Clients 7 and 8 get a machine each, and row 3 would use that of client 7 again, hence two
  // destructions.
  for (const PositionRow& r : {Row(1), Row(2, 8), Row(3)})
    ASSERT_TRUE(AddPosition(*db, r));
  // The query is handed over as a factory, so the helper creates and destroys it itself; the last
  // function then checks the machine count.
  ExpectDestroyingWithAnOpenSetReleasesIt<cQueryResult>([this] { return Scripted(); }, 2, 3,
                                                        [this] { EXPECT_EQ(destroyed, 2); });
}

} // namespace
} // namespace nimbreltest::simulation
