// The machine position query against a site database of the test's own: what Execute sends at
// each schema version (read back from the database's call log), how rows become samples with
// the positions of the machine's points, which rows are skipped, what a failure or a cancel
// leaves, and the facade's forwarding and release.
#include "nimbrel/TarvelloQuery.h"
#include "nimbrel/TarvelloQueryImpl.h"
#include "nimbrel/tests/QueryChecks.h"
#include "nimbrel/tests/ScriptedMachine.h"
#include "nimbrel/tests/SiteDbTest.h"
#include "platform/db/Ado.h"
#include "testsupport/sitedb/PositionHistory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace nimbreltest {
namespace {

using namespace Nimbrel;
using testsupport::sitedb::AddPosition;
using testsupport::sitedb::Call;
using testsupport::sitedb::PositionRow;


// One query's constructor arguments. The defaults stand for machine 12, no requested points, no
// time limits, empty filter lists and zero masks, so a test sets just what it is about. There is
// no ids4: the machine ids themselves are sent as filter list 4 from schema version 11 on.
struct Args {
  std::vector<std::uint32_t> machines{12};
  std::vector<cPointOfInterest> points;
  std::int64_t start = 0, end = 0;
  std::vector<std::uint32_t> ids1, ids2, ids3, ids5;
  std::uint32_t appMask = 0, appMatch = 0, posMask = 0, posMatch = 0;
  const wchar_t* surface = nullptr;
};

// Each test runs real queries against the test's database and watches two sides of them: the
// procedure calls the database logged, and the machines the query asked for and released, kept in
// `asked` and `destroyed`. GoogleTest builds a new fixture for each test, so both start empty, but
// a test that loops over cases must reset them itself where a case counts from zero.
class PositionQueryTest : public SiteDbTest {
protected:
  void SetUp() override
  {
    // The base set-up comes first because the next line already uses `db`. The site and the
    // version are set after the opening, and a test that reopens the database sets both again.
    SiteDbTest::SetUp();
    ASSERT_TRUE(testsupport::sitedb::DefinePositionHistory(*db));
    OpenSiteDatabase();
    // 65539 is 0x10003, and its low 16 bits are 3. The result procedures take the site as a
    // smallint, so 3 is the first argument in the expected calls.
    server.SelectSite(65539); // sent as 3
    Version(28);
  }
  // Overwrites the version the server object holds and leaves the database as it is. A query
  // consults it when it executes, not when it is built: the failed-call test changes it under an
  // existing query, and the next Execute sends four filter lists instead of five.
  void Version(std::uint32_t v) { server.Impl()->databaseVersion = v; }

  std::unique_ptr<cTarvelloQuery> Query(const Args& a = {})
  {
    return std::make_unique<cTarvelloQuery>(server, a.machines, a.points, a.start, a.end, a.ids1, a.ids2,
                                            a.ids3, a.ids5, a.appMask, a.appMatch, a.posMask, a.posMatch,
                                            a.surface);
  }
  // The query's machines: scripted ones with a blade point and the cab (the primary point).
  std::unique_ptr<cTarvelloQuery> Scripted(const Args& a = {})
  {
    auto query = Query(a);
    // The lookup stands in for the server's own and notes who was asked for and when. It captures
    // the fixture and hands out the address of `destroyed`, so a query made here must be gone
    // before the fixture is.
    query->Impl()->SetMachineLookup([this](std::uint32_t client, std::int64_t seconds) {
      asked.emplace_back(client, seconds);
      return NewScriptedMachine({{L"Blade", L"Left"}, {L"", L"Cab"}}, L"Cab", &destroyed);
    });
    return query;
  }
  // Reads to the end of the set, which also releases the query's machines. Times come back as
  // milliseconds past 08:00:00, so a row made by Row(3) shows up as 3.
  static std::vector<std::int64_t> Drain(cTarvelloQuery& query) { return DrainTimes(query); }
  static PositionRow Row(int milliseconds, int client = 7, const char* guid = kGuid1)
  {
    return SampleRow(milliseconds, client, guid);
  }

  // The client and the row's time in whole seconds, one entry for each lookup, in the order they
  // were made.
  std::vector<std::pair<std::uint32_t, std::int64_t>> asked;
  int destroyed = 0;
};

// The filter calls expected for the arguments of the version test. Each list is deleted before it
// is filled, so a list without ids, such as list 2 here, still sends its delete. Ids travel as
// signed 32-bit integers: machine 4000000000 becomes 4000000000 - 4294967296 = -294967296. Below
// version 11 there is no machine list, and the first machine id goes as an argument of the result
// procedure.
std::vector<Call> FilterCalls(std::uint32_t version)
{
  std::vector<Call> calls = {{"uspNimqFilterDelete", "1"},   {"uspNimqFilterInsert", "1|7"},
                             {"uspNimqFilterDelete", "2"},   {"uspNimqFilterDelete", "3"},
                             {"uspNimqFilterInsert", "3|8"}, {"uspNimqFilterInsert", "3|9"}};
  if (version >= 11)
    calls.insert(calls.end(), {{"uspNimqFilterDelete", "4"},
                               {"uspNimqFilterInsert", "4|12"},
                               {"uspNimqFilterInsert", "4|-294967296"}});
  if (version >= 28)
    calls.insert(calls.end(), {{"uspNimqFilterDelete", "5"}, {"uspNimqFilterInsert", "5|4"}});
  return calls;
}

TEST_F(PositionQueryTest, EachSchemaVersionGetsItsFiltersProcedureAndParameters)
{
  // Site, start, end, then a mask and its match for each of the two flag words. The unset end time
  // goes as NULL. A match is cut down by its mask first: 0x35 under 0x0F gives 5, and 0xFFFFFFFF
  // under 0x80000000 gives the high bit alone, which reads as -2147483648 when signed.
  const char* const flagged = "3|2024-05-01 08:00:00|NULL|15|5|-2147483648|-2147483648";
  // The versions sit on both sides of each change: 10 and 11, 27 and 28, 34 and 35. The largest
  // unsigned value must get the newest procedure; compared as a signed number it would be -1 and
  // count as older than version 6.
  const struct {
    std::uint32_t version;
    const char* procedure;
    std::string arguments;
  } cases[] = {
      {6, "uspNimqGetMachineQueryResults2", "3|12|2024-05-01 08:00:00|NULL"},
      {10, "uspNimqGetMachineQueryResults2", "3|12|2024-05-01 08:00:00|NULL"},
      {11, "uspNimqGetMachineQueryResults3", flagged},
      {16, "uspNimqGetMachineQueryResults3", flagged},
      {17, "uspNimqGetMachineQueryResults3", flagged},
      {25, "uspNimqGetMachineQueryResults3", flagged},
      {27, "uspNimqGetMachineQueryResults3", flagged},
      {28, "uspNimqGetMachineQueryResults4", flagged},
      {34, "uspNimqGetMachineQueryResults4", flagged},
      {35, "uspNimqGetMachineQueryResults5", std::string(flagged) + "|Top soil"},
      {0xFFFFFFFFu, "uspNimqGetMachineQueryResults5", std::string(flagged) + "|Top soil"},
  };
  Args a;
  a.machines = {12, 4000000000u};
  a.ids1 = {7};
  a.ids3 = {8, 9};
  a.ids5 = {4};
  a.start = kMay1;
  a.appMask = 0x0F;
  a.appMatch = 0x35; // kept masked: 5
  a.posMask = 0x80000000u;
  a.posMatch = 0xFFFFFFFFu;
  a.surface = L"Top soil";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    Version(c.version);
    auto query = Query(a);
    // Cleared inside the loop, so the calls of one version cannot be taken for those of the next.
    ASSERT_TRUE(db->ClearCalls());
    EXPECT_EQ(query->Execute(), S_FALSE) << "no rows";
    std::vector<Call> expected = FilterCalls(c.version);
    expected.push_back({c.procedure, c.arguments});
    EXPECT_EQ(CallsAfter(query), expected);
  }
  EXPECT_TRUE(traces.empty());
}

TEST_F(PositionQueryTest, OpenLimitsAreNullsAndTheDesignSurfaceGoesOnlyWhenNamed)
{
  // A null or empty surface drops the last argument altogether instead of sending a NULL, and
  // version 34 ignores a named one. The name arrives as UTF-8 with its quote and semicolon intact.
  // Its expected text is split in two because a hex escape takes in all hex digits that follow,
  // and would swallow the "d" after \xBC.
  const struct {
    std::uint32_t version;
    const wchar_t* surface;
    const char* procedure;
    const char* arguments;
  } cases[] = {
      {35, nullptr, "uspNimqGetMachineQueryResults5", "3|NULL|NULL|0|0|0|0"},
      {35, L"", "uspNimqGetMachineQueryResults5", "3|NULL|NULL|0|0|0|0"},
      {35, L"S\u00fcd; 'x'", "uspNimqGetMachineQueryResults5",
       "3|NULL|NULL|0|0|0|0|S\xC3\xBC"
       "d; 'x'"},
      {34, L"Top soil", "uspNimqGetMachineQueryResults4", "3|NULL|NULL|0|0|0|0"},
      {10, L"Top soil", "uspNimqGetMachineQueryResults2", "3|0|NULL|NULL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    Version(c.version);
    Args a;
    // With no machine, version 10 sends 0 as the machine id, while the later versions just leave
    // list 4 empty after its delete.
    a.machines = {};
    a.appMatch = a.posMatch = 0xFFFFFFFFu; // nothing under a zero mask
    a.surface = c.surface;
    auto query = Query(a);
    ASSERT_TRUE(db->ClearCalls());
    EXPECT_EQ(query->Execute(), S_FALSE);
    const std::vector<Call> calls = CallsAfter(query);
    // Stops the test here if nothing was logged, because back() on an empty vector is undefined.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), (Call{c.procedure, c.arguments}));
    for (const Call& call : calls)
      EXPECT_NE(call.procedure, "uspNimqFilterInsert") << "empty lists send no insert";
  }
}

// The end time given to the first Execute is 08:00:00 plus 3600 seconds, so 09:00:00. The second
// Execute passes none and must still send it, which shows that the value replaces the query's own
// limit.
TEST_F(PositionQueryTest, ExecuteWithAnEndTimeKeepsItForTheNextExecute)
{
  Version(11);
  auto query = Query();
  ASSERT_TRUE(db->ClearCalls());
  EXPECT_EQ(query->Execute(kMay1 + 3600), S_FALSE);
  EXPECT_EQ(query->Execute(), S_FALSE);
  const std::vector<Call> calls = CallsAfter(query);
  // Counted because the comparison inside the loop would pass unnoticed if no result call had been
  // logged.
  int results = 0;
  for (const Call& call : calls)
    if (call.procedure == "uspNimqGetMachineQueryResults3") {
      EXPECT_EQ(call.arguments, "3|NULL|2024-05-01 09:00:00|0|0|0|0");
      ++results;
    }
  EXPECT_EQ(results, 2);
}

TEST_F(PositionQueryTest, WithoutAnOpenConnectionOrBelowVersionSixNothingIsSent)
{
  // With a row stored, a false from GetQueryResult below cannot be put down to an empty table.
  ASSERT_TRUE(AddPosition(*db, Row(1)));
  cTarvelloServer never;
  cTarvelloQuery unopened(never, {12}, {}, 0, 0, {}, {}, {}, {}, 0, 0, 0, 0, nullptr);
  EXPECT_EQ(unopened.Execute(), E_UNEXPECTED);
  cQueryResult r;
  EXPECT_FALSE(unopened.GetQueryResult(r));
  Version(5);
  auto old = Scripted();
  // A version that is too old gives E_FAIL, whereas a connection that was never opened or has been
  // closed gives E_UNEXPECTED.
  EXPECT_EQ(old->Execute(), E_FAIL);
  EXPECT_FALSE(old->GetQueryResult(r));
  Version(28);
  auto query = Scripted();
  server.Impl()->connections[0]->Close();
  EXPECT_EQ(query->Execute(), E_UNEXPECTED);
  EXPECT_FALSE(query->GetQueryResult(r));
  EXPECT_TRUE(db->Calls().empty());
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(traces.empty());
}

TEST_F(PositionQueryTest, AFailedCallEndsExecuteWithItsCodeUntracedAndTheNextExecuteRuns)
{
  ASSERT_TRUE(AddPosition(*db, Row(1)));
  auto query = Scripted();
  // The filter procedures still exist here, so this Execute gets through its lists and fails at
  // the last call.
  ASSERT_TRUE(db->Drop("uspNimqGetMachineQueryResults4"));
  const long missingResults = query->Execute();
  EXPECT_TRUE(FAILED(missingResults)) << std::hex << missingResults;
  cQueryResult r;
  EXPECT_FALSE(query->GetQueryResult(r));
  ASSERT_TRUE(db->Drop("uspNimqFilterInsert"));
  ASSERT_TRUE(db->ClearCalls());
  // Version 11 uses another result procedure, which was not dropped. Its absence from the log
  // therefore shows that the failed insert ended Execute. The default arguments have one id to
  // insert, machine 12 in list 4, so the deletes of all four lists come first.
  Version(11);
  EXPECT_TRUE(FAILED(query->Execute()));
  EXPECT_EQ(db->Calls(), (std::vector<Call>{{"uspNimqFilterDelete", "1"},
                                            {"uspNimqFilterDelete", "2"},
                                            {"uspNimqFilterDelete", "3"},
                                            {"uspNimqFilterDelete", "4"}}))
      << "the insert of machine 12 failed: the result procedure was never called";
  EXPECT_TRUE(traces.empty());
  // The connection serves the next call.
  std::vector<cSite> sites;
  EXPECT_EQ(server.GetSites(sites), 0);
}

TEST_F(PositionQueryTest, RowsBecomeSamplesWithThePositionsOfTheMachinesPoints)
{
  const ThreeSamples rows;
  for (const PositionRow& r : {rows.measured, rows.reversed, rows.other})
    ASSERT_TRUE(AddPosition(*db, r));
  // What each version's result set carries: activity, delay and operator from 11 on, the material
  // from 28 on. An id the version does not deliver is reported as 0, just like a NULL one.
  const struct {
    std::uint32_t version;
    std::uint32_t activity, delay, op, material;
  } cases[] = {
      {10, 0, 0, 0, 0}, {11, 21, 22, 23, 0}, {27, 21, 22, 23, 0}, {28, 21, 22, 23, 24}, {35, 21, 22, 23, 24}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    Version(c.version);
    asked.clear();
    auto query = Scripted();
    ASSERT_EQ(query->Execute(), S_OK);
    cQueryResult a, b, d;
    ASSERT_TRUE(query->GetQueryResult(a));
    ASSERT_TRUE(query->GetQueryResult(b));
    ASSERT_TRUE(query->GetQueryResult(d));
    ExpectThreeSamples(a, b, d);
    EXPECT_EQ(std::vector<std::uint32_t>({a.activityId, a.delayId, a.operatorId, a.materialId}),
              std::vector<std::uint32_t>({c.activity, c.delay, c.op, c.material}));
    EXPECT_EQ(b.materialId, 0u) << "a NULL material";
    EXPECT_EQ(a.versionStamp, 0);
    // One machine per client and object, asked for at the row's time.
    EXPECT_EQ(asked, (std::vector<std::pair<std::uint32_t, std::int64_t>>{{7, kMay1}, {9, kMay1 + 1}}));
    // Every offered point, each where the machine computed it from its own row.
    ASSERT_EQ(a.coordinates.size(), 2u);
    // The sizes are asserted before the elements are indexed, so a short list ends the test
    // instead of reading past its end.
    ASSERT_EQ(a.pointsOfInterest.size(), 2u);
    EXPECT_EQ(a.pointsOfInterest[0].group, L"Blade");
    EXPECT_EQ(a.pointsOfInterest[0].name, L"Left");
    EXPECT_EQ(a.pointsOfInterest[1].group, L"");
    EXPECT_EQ(a.pointsOfInterest[1].name, L"Cab");
    EXPECT_EQ(a.primaryIndex, 1);
    // The scripted machine puts its first point 10 and its second 20 east of the sensor. The first
    // row at 100 gives 110 and 120; the second row at 110 gives 120 for the first point, so each
    // sample keeps positions computed from its own row.
    EXPECT_EQ(a.coordinates[0].easting, 110);
    EXPECT_EQ(a.coordinates[1].easting, 120);
    EXPECT_EQ(b.coordinates[0].easting, 120);
    EXPECT_EQ(a.coordinates[0].elevation, 3.5);
    // The namespace is spelled out because the fixture has a member of the same name, which would
    // be found first. The machine was fed two samples, both of client 7; client 9 has a machine of
    // its own.
    const auto& fed = nimbreltest::Scripted(*a.machine).fed;
    ASSERT_EQ(fed.size(), 2u);
    EXPECT_EQ(fed[0].timeStamp, static_cast<std::uint64_t>(a.time));
    EXPECT_EQ(fed[0].materialId, c.material);
    cQueryResult untouched;
    untouched.clientId = 55;
    // This call meets the end of the set and releases the machines although the samples are still
    // in scope. A sample's machine pointer does not keep the machine alive, so everything read
    // through it has to be read before this line.
    EXPECT_FALSE(query->GetQueryResult(untouched));
    EXPECT_EQ(untouched.clientId, 55u);
    EXPECT_EQ(destroyed, 2) << "the end of the set releases the machines";
    destroyed = 0;
  }
}

TEST_F(PositionQueryTest, RequestedPointsAreTheOnesReturnedAndMissingOnesLeaveNoGap)
{
  ASSERT_TRUE(AddPosition(*db, Row(1)));
  Args a;
  // The samples follow the order of the request, not the order in which the machine offers its
  // points. The machine has no "Right" point, so "Left" moves up to index 1, and the primary index
  // counts within the returned list: the cab comes first, hence 0.
  a.points = {{L"", L"Cab"}, {L"Blade", L"Right"}, {L"Blade", L"Left"}};
  auto query = Scripted(a);
  ASSERT_EQ(query->Execute(), S_OK);
  cQueryResult r;
  ASSERT_TRUE(query->GetQueryResult(r));
  ASSERT_EQ(r.coordinates.size(), 2u);
  EXPECT_EQ(r.pointsOfInterest[0].name, L"Cab");
  EXPECT_EQ(r.pointsOfInterest[1].name, L"Left");
  EXPECT_EQ(r.coordinates[0].easting, 20);
  EXPECT_EQ(r.coordinates[1].easting, 10);
  EXPECT_EQ(r.primaryIndex, 0);
}

TEST_F(PositionQueryTest, FlagMasksSkipRowsBeforeAnyMachineIsBuilt)
{
  // Under mask 0x0F these are 5, 5, 4, 5 and 5, so a match of 5 drops row 2 alone. The high bit of
  // the log flags is set in row 4 alone; asking for it to be clear as well leaves rows 0, 1 and 3.
  const int vesk[] = {0x05, 0x15, 0x04, 0x35, 0x05};
  const int log[] = {0, 0, 0, 0, static_cast<int>(0x80000000u)};
  for (int i = 0; i < 5; ++i) {
    PositionRow r = Row(i);
    r.veskFlags = vesk[i];
    r.logFlags = log[i];
    ASSERT_TRUE(AddPosition(*db, r));
  }
  const struct {
    const char* label;
    std::uint32_t appMask, appMatch, posMask, posMatch;
    std::vector<std::int64_t> delivered;
  } cases[] = {
      {"zero masks skip nothing", 0, 0xFF, 0, 0xFF, {0, 1, 2, 3, 4}},
      {"match 0x35 under mask 0x0F is 5", 0x0F, 0x35, 0, 0, {0, 1, 3, 4}},
      {"the high bit of the log flags", 0, 0, 0x80000000u, 0x80000000u, {4}},
      {"both masks", 0x0F, 0x05, 0x80000000u, 0, {0, 1, 3}},
      {"nothing matches", 0xFF, 0x06, 0, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    asked.clear();
    Args a;
    a.appMask = c.appMask;
    a.appMatch = c.appMatch;
    a.posMask = c.posMask;
    a.posMatch = c.posMatch;
    auto query = Scripted(a);
    // S_OK even in the case where nothing matches: Execute answers for the rows in the set, and
    // the masks are applied later, as the rows are read.
    ASSERT_EQ(query->Execute(), S_OK);
    EXPECT_EQ(Drain(*query), c.delivered);
    EXPECT_EQ(asked.size(), c.delivered.empty() ? 0u : 1u)
        << "one machine for client 7, none for skipped rows";
  }
}

TEST_F(PositionQueryTest, RowsWithoutAnObjectAreSkippedAlsoTheLast)
{
  PositionRow none = Row(2);
  none.hostObjectGuid = std::nullopt;
  // A skipped row at the very end makes the query look for a next row and find none. That must
  // still count as the end of the set and release the machine.
  PositionRow last = Row(4);
  last.hostObjectGuid = std::nullopt;
  for (const PositionRow& r : {Row(1), none, Row(3), last})
    ASSERT_TRUE(AddPosition(*db, r));
  auto query = Scripted();
  ASSERT_EQ(query->Execute(), S_OK);
  EXPECT_EQ(Drain(*query), (std::vector<std::int64_t>{1, 3}));
  EXPECT_EQ(destroyed, 1) << "released at the end";
  cQueryResult r;
  EXPECT_FALSE(query->GetQueryResult(r));
}

TEST_F(PositionQueryTest, AChangedObjectRebuildsTheClientsMachine)
{
  for (const PositionRow& r : {Row(1), Row(2), Row(3, 7, kGuid2), Row(4, 7, kGuid2)})
    ASSERT_TRUE(AddPosition(*db, r));
  auto query = Scripted();
  ASSERT_EQ(query->Execute(), S_OK);
  cQueryResult r[4];
  for (cQueryResult& x : r)
    ASSERT_TRUE(query->GetQueryResult(x));
  // A client has one machine at a time, tied to the object of its rows. Rows 1 and 2 share the
  // first, and row 3 names another object, which replaces it.
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(destroyed, 1) << "the machine of the first object went when the second came";
  // The first two samples are left out of the comparison because their machine is already gone.
  EXPECT_EQ(r[2].machine, r[3].machine);
  EXPECT_EQ(nimbreltest::Scripted(*r[3].machine).fed.size(), 2u);
}

TEST_F(PositionQueryTest, TheServersLookupIsAskedForEveryRowOfAClientWithoutAMachine)
{
  for (const PositionRow& r : {Row(1), Row(2), Row(3, 8)})
    ASSERT_TRUE(AddPosition(*db, r));
  // Built without the scripted lookup, so the server's own is used, which asks the database.
  auto query = Query();
  ASSERT_EQ(query->Execute(), S_OK);
  ASSERT_TRUE(db->ClearCalls());
  cQueryResult r;
  // A single call walks through all three rows, skipping each one whose client has no machine. A
  // lookup that found nothing is not remembered, so client 7 is asked for twice.
  EXPECT_FALSE(query->GetQueryResult(r)) << "nothing is stored for the clients";
  std::vector<Call> lookups;
  for (const Call& call : db->Calls())
    if (call.procedure == "uspClientGetMachineObject")
      lookups.push_back(call);
  EXPECT_EQ(lookups, (std::vector<Call>{{"uspClientGetMachineObject", "3|7|2024-05-01 08:00:00"},
                                            {"uspClientGetMachineObject", "3|7|2024-05-01 08:00:00"},
                                            {"uspClientGetMachineObject", "3|8|2024-05-01 08:00:00"}}));
}

TEST_F(PositionQueryTest, AnUnreadableRowFailsEveryCallUntouchedAndADateThatIsNoneIsMinusOneSecond)
{
  PositionRow broken = Row(2);
  PositionRow undated = Row(3);
  undated.time = std::nullopt;
  for (const PositionRow& r : {Row(1), broken, undated})
    ASSERT_TRUE(AddPosition(*db, r));
  // The roll is a column the query has to read as a number, so a NULL there makes the row
  // unreadable, unlike a NULL material, which simply becomes 0.
  ASSERT_TRUE(db->Sql("UPDATE slo.\"PosnHist\" SET \"Roll\" = NULL WHERE \"PosnHistDtMs\" = 2;"));
  auto query = Scripted();
  ASSERT_EQ(query->Execute(), S_OK);
  cQueryResult r;
  ASSERT_TRUE(query->GetQueryResult(r));
  cQueryResult untouched;
  untouched.clientId = 55;
  EXPECT_FALSE(query->GetQueryResult(untouched));
  EXPECT_FALSE(query->GetQueryResult(untouched)) << "the failing row stays current";
  EXPECT_EQ(untouched.clientId, 55u);
  EXPECT_EQ(destroyed, 0) << "an error releases nothing";
  // With the broken row removed, the next Execute delivers the first row and then the undated one.
  ASSERT_TRUE(db->Sql("DELETE FROM slo.\"PosnHist\" WHERE \"PosnHistDtMs\" = 2;"));
  ASSERT_EQ(query->Execute(), S_OK);
  EXPECT_EQ(destroyed, 1) << "Execute releases first";
  ASSERT_TRUE(query->GetQueryResult(r));
  ASSERT_TRUE(query->GetQueryResult(r));
  // The missing date counts as -1 second, and the row's own milliseconds are still added: -1000 +
  // 3 = -997.
  EXPECT_EQ(r.time, -1000 + 3);
  EXPECT_EQ(asked.back(), (std::pair<std::uint32_t, std::int64_t>{7, kMay1}))
      << "the client's machine of the first row serves";
  // A result set without a column the version reads.
  ASSERT_TRUE(db->Define(testsupport::sitedb::ProcedureSql(
      "uspNimqGetMachineQueryResults4",
      {{"smallint"}, {"timestamp"}, {"timestamp"}, {"integer"}, {"integer"}, {"integer"}, {"integer"}},
      "\"Machine_Id\" integer", "SELECT \"Machine_Id\" FROM slo.\"PosnHist\"")));
  // Execute does not look at the columns. Rows are there, so it gives S_OK, and the missing column
  // first shows when a row is read.
  ASSERT_EQ(query->Execute(), S_OK);
  EXPECT_FALSE(query->GetQueryResult(untouched));
  EXPECT_EQ(untouched.clientId, 55u);
  EXPECT_TRUE(traces.empty());
}

TEST_F(PositionQueryTest, ANextBlockThatFailsToArriveEndsTheSetAfterTheRowsAlreadyRead)
{
  // Blocks of two rows; the third row divides by zero when the second block is fetched (the
  // procedure's one select is read row by row through the server's cursor).
  ASSERT_TRUE(db->Define(ResultsFailingAtRow(3)));
  for (const PositionRow& r : {Row(1), Row(2), Row(3), Row(4)})
    ASSERT_TRUE(AddPosition(*db, r));
  ReopenSiteDatabaseInBlocksOf(2);
  server.SelectSite(65539);
  Version(28);
  auto query = Scripted();
  ASSERT_EQ(query->Execute(), S_OK);
  EXPECT_EQ(Drain(*query), (std::vector<std::int64_t>{1, 2}))
      << "the last row of the first block is not lost";
  cQueryResult untouched;
  untouched.clientId = 55;
  EXPECT_FALSE(query->GetQueryResult(untouched)) << "the failed block ended the set";
  EXPECT_EQ(untouched.clientId, 55u);
}

// GetQueryResult gives false both at the real end and after a failure, so a caller needs
// ReadFailed to tell a complete history from one cut short.
TEST_F(PositionQueryTest, AReadThatFailsPartWayIsToldFromTheEndOfTheHistoryUntilTheNextExecute)
{
  // Blocks of two rows; the third row fails or not.
  const struct {
    const char* what;
    int failingRow;  // of the procedure
    bool unreadable; // the third row's roll is missing
    std::vector<std::int64_t> delivered;
    bool failed;
  } cases[] = {{"every row read", 0, false, {1, 2, 3, 4}, false},
               {"the second block fails to arrive", 3, false, {1, 2}, true},
               {"the third row cannot be read", 0, true, {1, 2}, true}};
  ReopenSiteDatabaseInBlocksOf(2);
  server.SelectSite(65539);
  Version(28);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Restarting the identity makes the sequence begin at 1 again in each case, so that 3 means
    // the third row for the procedure, the update and the delete alike.
    ASSERT_TRUE(db->Sql("TRUNCATE slo.\"PosnHist\" RESTART IDENTITY;"));
    // The procedure keeps rows where (n - Seq) / (n - Seq) is 1. With n = 3 the third row divides
    // 0 by 0 and fails; with n = 0 the quotient is 1 for every row, since Seq starts at 1.
    ASSERT_TRUE(db->Define(ResultsFailingAtRow(c.failingRow)));
    // The third row is changed before the fourth is added, so the rows stay in their order.
    for (const PositionRow& r : {Row(1), Row(2), Row(3)})
      ASSERT_TRUE(AddPosition(*db, r));
    if (c.unreadable) {
      // PostgreSQL stores an updated row as a new version, which an unordered scan may meet after
      // rows that were added later.
      ASSERT_TRUE(db->Sql("UPDATE slo.\"PosnHist\" SET \"Roll\" = NULL WHERE \"Seq\" = 3;"));
    }
    ASSERT_TRUE(AddPosition(*db, Row(4)));
    auto query = Scripted();
    ASSERT_EQ(query->Execute(), S_OK);
    EXPECT_FALSE(query->ReadFailed()) << "nothing read yet";
    EXPECT_EQ(Drain(*query), c.delivered);
    EXPECT_EQ(query->ReadFailed(), c.failed);
    cQueryResult r;
    EXPECT_FALSE(query->GetQueryResult(r));
    EXPECT_EQ(query->ReadFailed(), c.failed) << "still told once the set has let go";

    // Deleting the third row removes the cause of either failure, so the same procedure now runs
    // through and each case delivers 1, 2 and 4.
    ASSERT_TRUE(db->Sql("DELETE FROM slo.\"PosnHist\" WHERE \"Seq\" = 3;"));
    ASSERT_EQ(query->Execute(), S_OK);
    EXPECT_FALSE(query->ReadFailed()) << "Execute clears it";
    EXPECT_EQ(Drain(*query), (std::vector<std::int64_t>{1, 2, 4}));
    EXPECT_FALSE(query->ReadFailed());
  }
}

TEST_F(PositionQueryTest, CancelEndsDeliveryUntilTheNextExecuteAndCancelBeforeExecuteIsForgotten)
{
  for (const PositionRow& r : {Row(1), Row(2)})
    ASSERT_TRUE(AddPosition(*db, r));
  auto query = Scripted();
  ExpectCancelEndsDeliveryUntilTheNextExecute<cQueryResult>(*query, 2);
  EXPECT_EQ(destroyed, 2) << "the cancel and the end of the rows each released the machine";
}

TEST_F(PositionQueryTest, CancelFromAnotherThreadEndsAWaitingExecute)
{
  // A result procedure that would take half a minute.
  ASSERT_TRUE(db->Define(testsupport::sitedb::ProcedureSql(
      "uspNimqGetMachineQueryResults4",
      {{"smallint"}, {"timestamp"}, {"timestamp"}, {"integer"}, {"integer"}, {"integer"}, {"integer"}},
      "\"Machine_Id\" integer", "SELECT 1 FROM pg_sleep(30)")));
  auto query = Scripted();
  // The helper repeats its Cancel because one that arrives before Execute has begun is forgotten.
  // It also expects Execute back within 20 seconds, less than the procedure's 30, so waiting for
  // the procedure to finish would not pass.
  EXPECT_EQ(ExecuteWhileCancelled(server, *query), E_ABORT);
  cQueryResult r;
  EXPECT_FALSE(query->GetQueryResult(r));
}

TEST_F(PositionQueryTest, TheStoredObjectOfTheClientIsTheMachineOfItsSamples)
{
  // Stored for site 3 and client 7 with a date before the samples, so the server's lookup finds it
  // for rows of 1 May.
  ASSERT_TRUE(db->AddMachineObject(3, 12, 7, "2024-01-01 00:00:00", MachineFileBytes(L"Grader 7")));
  for (const PositionRow& r : {Row(1), Row(2)})
    ASSERT_TRUE(AddPosition(*db, r));
  auto query = Query();
  ASSERT_EQ(query->Execute(), S_OK);
  cQueryResult a, b;
  ASSERT_TRUE(query->GetQueryResult(a));
  ASSERT_TRUE(query->GetQueryResult(b));
  ASSERT_NE(a.machine, nullptr);
  EXPECT_EQ(a.machine, b.machine);
  EXPECT_EQ(a.machine->Machine()->Name(), CString(L"Grader 7"));
  // A machine that names no points is still expected to give one coordinate, so the two lists need
  // not be equally long.
  EXPECT_EQ(a.coordinates.size(), a.pointsOfInterest.empty() ? 1u : a.pointsOfInterest.size());
  EXPECT_TRUE(traces.empty());
}

// ---- the facade ----

TEST_F(PositionQueryTest, OneMachineIdIsAListOfItWithTheProjectSurfacesKept)
{
  // At version 11 the machine id goes as an entry of list 4, so both constructors have to fill
  // that list in the same way.
  Version(11);
  Args a;
  a.machines = {12};
  a.ids2 = {3};
  a.start = kMay1;
  auto listed = Query(a);
  EXPECT_TRUE(listed->Impl()->ProjectSurfaces().empty());
  ASSERT_TRUE(db->ClearCalls());
  EXPECT_EQ(listed->Execute(), S_FALSE);
  const std::vector<Call> byList = CallsAfter(listed);
  const std::vector<cProjectSurface> surfaces = {{1, 2}, {3, 4}};
  auto single =
      std::make_unique<cTarvelloQuery>(server, 12, std::vector<cPointOfInterest>{}, kMay1, 0, surfaces,
                                       std::vector<std::uint32_t>{}, std::vector<std::uint32_t>{3},
                                       std::vector<std::uint32_t>{}, std::vector<std::uint32_t>{}, 0, 0, 0, 0,
                                       nullptr);
  // The surfaces are kept on the query but not sent: the calls compared below must equal those of
  // the query built without any.
  ASSERT_EQ(single->Impl()->ProjectSurfaces().size(), 2u);
  EXPECT_EQ(single->Impl()->ProjectSurfaces()[1].surfaceId, 4u);
  ASSERT_TRUE(db->ClearCalls());
  EXPECT_EQ(single->Execute(), S_FALSE);
  EXPECT_EQ(CallsAfter(single), byList);
}

TEST_F(PositionQueryTest, AFacadeDestroyedWithAnOpenSetReleasesItsMachines)
{
  for (const PositionRow& r : {Row(1), Row(2, 8), Row(3)})
    ASSERT_TRUE(AddPosition(*db, r));
  // Two samples are read, of clients 7 and 8, so two machines exist when the query is destroyed
  // and both must go. The third row stays unread, which leaves the set open; the query made next
  // must deliver all three.
  ExpectDestroyingWithAnOpenSetReleasesIt<cQueryResult>([this] { return Scripted(); }, 2, 3,
                                                        [this] { EXPECT_EQ(destroyed, 2); });
}

} // namespace
} // namespace nimbreltest
