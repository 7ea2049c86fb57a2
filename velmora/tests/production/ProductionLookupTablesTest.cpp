// The production report's lookups against a PostgreSQL server of this program's own, reached
// through the data-access objects with the connection string a query builds: the activity,
// delay and operator tables, a login with a password that needs quoting, and the failures that
// keep what was read and still build every machine's timeline.
#include "velmora/production/ProductionReport.h"

#include "platform/base/Path.h"
#include "platform/sheet/Workbook.h"
#include "testsupport/PostgresCluster.h"
#include "testsupport/TempFolder.h"
#include "velmora/AppSettings.h"
#include "velmora/dialogs/MineInfo.h"
#include "velmora/dialogs/QueryAction.h"
#include "velmora/production/DozerData.h"
#include "zentha/EpochTime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace productionlookuptest {

::testing::Environment* const g_cluster =
    ::testing::AddGlobalTestEnvironment(new testsupport::PostgresEnvironment);

// GoogleTest sets up a registered global environment before the first test runs, so call this from
// fixtures and test bodies, not from static initialisers.
testsupport::PostgresCluster& Cluster()
{
  return testsupport::PostgresEnvironment::Cluster();
}

// UTF-8 text (names, SQL, and paths under a temporary folder of any name) as wide text.
std::wstring Wide(const std::string& s)
{
  return platform::PathFromUtf8(s);
}

// The table names are unquoted, so PostgreSQL folds them to lower case: dbo.tActivities is stored
// as dbo.tactivities, and only a query that leaves the name unquoted or writes it in lower case
// finds it.
const char* const kSchema = "CREATE SCHEMA dbo;"
                            "CREATE TABLE dbo.tActivities (id integer PRIMARY KEY, description text);"
                            "CREATE TABLE dbo.tDelays (id integer PRIMARY KEY, description text);"
                            "CREATE TABLE dbo.tOperators (id integer PRIMARY KEY, description text);";

// No id occurs in two tables, so a row that lands in the wrong dictionary shows up in the
// comparisons. The tables of kSchema must exist first.
const char* const kRows =
    "INSERT INTO dbo.tActivities VALUES (1, 'Pushing'), (2, 'Ripping'), (30, 'Tramming');"
    "INSERT INTO dbo.tDelays VALUES (4, 'Refuel'), (5, 'Shift change');"
    "INSERT INTO dbo.tOperators VALUES (7, 'Crew A one'), (8, 'Crew B two');";

// Gives each test an empty database of its own, a two-hour query on it and two dozers. The tables
// are left to the tests, because some need them missing, altered or unreachable.
class ProductionLookupTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(Cluster().Running());
    database = testsupport::PostgresCluster::DatabaseNameForTest();
    ASSERT_TRUE(Cluster().CreateDatabase(database));
    // The host is the cluster's folder: libpq takes an absolute path as the directory of a
    // Unix-domain socket, not as a network name.
    query.m_dbServer = Wide(Cluster().Folder().string()).c_str();
    query.m_windowsAuthentication = true;
    query.m_dbDatabase = Wide(database).c_str();
    // SYSTEMTIME runs year, month, weekday, day, hour, so this is 12 March 2026, 06:00; the 0 is
    // the weekday.
    query.m_startTime = SYSTEMTIME{2026, 3, 0, 12, 6, 0, 0, 0};
    query.m_timeLength = 2;
    query.UpdateEndTime();
    mine.m_timeInterval = 300;
    for (int i = 0; i < 2; ++i) {
      DozerDimensions d;
      settings.AddDozer(d);
      // The description is set after AddDozer, so UpdateDozer has to store it: CDozerData is
      // handed only the number and the settings, and the tests look timelines up by this
      // description.
      d.description = i ? L"D11 north" : L"D10 south";
      settings.UpdateDozer(d);
      auto dozer = std::make_unique<CDozerData>(d.number);
      EXPECT_TRUE(dozer->LoadDimensions(0.1, settings));
      dozers.push_back(std::move(dozer));
    }
  }

  // The pointers are borrowed from the fixture and stay valid as long as its dozers do.
  std::vector<CDozerData*> Dozers() const
  {
    std::vector<CDozerData*> out;
    for (const auto& d : dozers)
      out.push_back(d.get());
    return out;
  }
  std::int64_t Start() const { return static_cast<std::int64_t>(_systime2javatime(&query.m_startTime)); }
  // Three rounds a minute apart, at 06:01, 06:02 and 06:03, with both dozers in each round. Rows
  // are therefore in time order with the machines interleaved: index 0 is the first dozer at
  // 06:01, index 1 the second dozer at 06:01, index 2 the first dozer at 06:02.
  std::vector<tDozerData> Positions() const
  {
    std::vector<tDozerData> out;
    for (int k = 0; k < 3; ++k)
      for (const auto& d : dozers) {
        tDozerData r;
        r.machineId = d->Dimensions().number;
        r.time = Start() + 60'000 * (k + 1);
        r.activityId = 1;
        r.operatorId = 7;
        out.push_back(r);
      }
    return out;
  }
  // ASSERT_TRUE returns from this helper only, so after a failed statement the test is marked
  // failed but its body carries on.
  void Sql(const std::string& sql) { ASSERT_TRUE(Cluster().Sql(database, sql)); }
  // Checks times and the unaccounted flag but no looked-up names, so the same expectations hold
  // whether the lookups worked or failed.
  void ExpectTimelines(const ProductionReport& report)
  {
    ASSERT_EQ(report.MachineIntervals.size(), 2u);
    for (const auto& d : dozers) {
      const auto it = report.MachineIntervals.find(d->Dimensions().description);
      ASSERT_NE(it, report.MachineIntervals.end());
      const ActivityIntervalList& list = *it->second;
      ASSERT_EQ(list.size(), 2u);
      EXPECT_FALSE(list[0].unaccounted);
      EXPECT_EQ(list[0].start, Start());
      // Each position accounts for the time leading up to it. The one at 06:01 covers the minute
      // from 06:00, and three alike positions merge into a single interval from 06:00 to 06:03.
      EXPECT_EQ(list[0].end, Start() + 180'000);
      EXPECT_TRUE(list[1].unaccounted);
      // The rest of the query's two hours, 06:03 to 08:00, has no positions and becomes one
      // unaccounted interval.
      EXPECT_EQ(list[1].end, Start() + 2 * 3'600'000);
    }
  }

  std::string database;
  CQueryAction query;
  CMineInfo mine;
  CAppSettings settings;
  std::vector<std::unique_ptr<CDozerData>> dozers;
};

TEST_F(ProductionLookupTest, TablesFillTheirDictionariesAndTheTimelineFollows)
{
  Sql(kSchema);
  Sql(kRows);
  ProductionReport report;
  report.LoadDatabaseActivities(Dozers(), Positions(), query, mine);
  EXPECT_EQ(report.ActivityNames, (ProductionNameMap{{1, L"Pushing"}, {2, L"Ripping"}, {30, L"Tramming"}}));
  EXPECT_EQ(report.DelayNames, (ProductionNameMap{{4, L"Refuel"}, {5, L"Shift change"}}));
  EXPECT_EQ(report.OperatorNames, (ProductionNameMap{{7, L"Crew A one"}, {8, L"Crew B two"}}));
  // Machine names come from the dozers passed in; the schema has no table for them.
  EXPECT_EQ(report.MachineNames, (ProductionNameMap{{dozers[0]->Dimensions().number, L"D10 south"},
                                                    {dozers[1]->Dimensions().number, L"D11 north"}}));
  ExpectTimelines(report);
}

TEST_F(ProductionLookupTest, TheActivitySheetsNameWhatTheTablesHold)
{
  Sql(kSchema);
  Sql(kRows);
  testsupport::TempFolder folder("production-lookup");
  ASSERT_TRUE(folder.Made());
  // Three steps up from the test data folder: a/b/c/d gives a, and so a/resources.
  const std::filesystem::path resources =
      std::filesystem::path(VELMORA_TEST_DATA).parent_path().parent_path().parent_path() / "resources";
  const std::wstring report = Wide((folder.Path() / "Report.xls").string());
  std::vector<tDozerData> positions = Positions();
  positions[0].activityId = 30; // the first dozer's first minute is spent tramming
  {
    // The inner block destroys the report before the workbook is read back from disk.
    ProductionReport r;
    r.SetProgramFolder(Wide(resources.string() + "/").c_str());
    r.LoadDatabaseActivities(Dozers(), positions, query, mine);
    ASSERT_TRUE(r.Open(report.c_str(), L"Dozer_Template.xls"));
    EXPECT_TRUE(r.CreateActivitySheets());
    EXPECT_TRUE(r.WriteActivitySheets(query, mine));
  }
  platform::sheet::Workbook book;
  std::wstring error;
  ASSERT_TRUE(platform::sheet::ReadWorkbook(report, &book, &error));
  ASSERT_EQ(book.sheets.size(), 4u);
  const platform::sheet::Sheet& first = *book.sheets[2];
  EXPECT_EQ(first.name, L"Dozer D10 south Activities");
  EXPECT_EQ(book.sheets[3]->name, L"Dozer D11 north Activities");
  // Cells are stored sparsely, so an absent cell reads as empty text, just like a blank one.
  const auto text = [&](std::uint32_t row, std::uint32_t column) {
    const auto it = first.cells.find({row, column});
    return it == first.cells.end() ? std::wstring() : it->second.value.text;
  };
  // The changed first position splits the timeline in three: Tramming 06:00 to 06:01, Pushing
  // 06:01 to 06:03, then unaccounted time to 08:00, which has no operator.
  EXPECT_EQ(text(10, 1), L"Tramming");
  EXPECT_EQ(text(10, 3), L"Crew A one");
  EXPECT_EQ(text(11, 1), L"Pushing");
  EXPECT_EQ(text(12, 1), L"Unaccounted time");
  EXPECT_EQ(text(12, 3), L"");
  EXPECT_EQ(text(14, 1), L"TOTAL");
}

TEST_F(ProductionLookupTest, PasswordLoginWithQuotedValuesReachesTheTables)
{
  Sql(kSchema);
  Sql(kRows);
  // Roles belong to the whole cluster, not to one database, so the database name keeps this one
  // distinct.
  const std::string role = "reporter_" + database;
  // The semicolon, the key=value text and both kinds of quote would each upset a connection string
  // that did not quote its values.
  const std::string password = "a;Database=postgres'\"";
  ASSERT_TRUE(
      Cluster().Sql("postgres", "CREATE ROLE \"" + role + "\" LOGIN PASSWORD 'a;Database=postgres''\"';"));
  // SELECT alone is not enough without USAGE on the schema. ON ALL TABLES covers only tables that
  // exist now, so the grant must follow kSchema.
  Sql("GRANT USAGE ON SCHEMA dbo TO \"" + role + "\"; GRANT SELECT ON ALL TABLES IN SCHEMA dbo TO \"" + role +
      "\";");
  query.m_windowsAuthentication = false;
  query.m_dbLogin = Wide(role).c_str();
  query.m_dbPassword = Wide(password).c_str();
  ProductionReport report;
  report.LoadDatabaseActivities(Dozers(), Positions(), query, mine);
  EXPECT_EQ(report.ActivityNames.size(), 3u);
  EXPECT_EQ(report.DelayNames.size(), 2u);
  EXPECT_EQ(report.OperatorNames.size(), 2u);

  // A wrong password reads nothing and still builds the timeline.
  query.m_dbPassword = L"wrong";
  // A fresh report, so that empty dictionaries cannot be confused with those filled by the login
  // above.
  ProductionReport refused;
  refused.LoadDatabaseActivities(Dozers(), Positions(), query, mine);
  EXPECT_TRUE(refused.ActivityNames.empty());
  EXPECT_TRUE(refused.DelayNames.empty());
  EXPECT_TRUE(refused.OperatorNames.empty());
  ExpectTimelines(refused);
}

// The tables are read in the order activities, delays, operators, and the first failure ends the
// reading. With delays missing, the counts are 3, 0, 0 although the operators table is intact; an
// empty delays table is no failure, so operators still give 2.
TEST_F(ProductionLookupTest, AFailedTableKeepsTheRowsReadBeforeIt)
{
  struct Case {
    const char* name;
    const char* sql;
    std::size_t activities, delays, operators;
  } cases[] = {
      {"operators missing", "DROP TABLE dbo.tOperators;", 3, 2, 0},
      {"delays missing", "DROP TABLE dbo.tDelays;", 3, 0, 0},
      {"empty delays", "DELETE FROM dbo.tDelays;", 3, 0, 2},
      {"activities missing", "DROP TABLE dbo.tActivities;", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one database, so each starts by removing the schema and tables of the case
    // before; IF EXISTS lets the first pass through.
    Sql("DROP SCHEMA IF EXISTS dbo CASCADE;");
    Sql(kSchema);
    Sql(kRows);
    Sql(c.sql);
    ProductionReport report;
    report.LoadDatabaseActivities(Dozers(), Positions(), query, mine);
    EXPECT_EQ(report.ActivityNames.size(), c.activities);
    EXPECT_EQ(report.DelayNames.size(), c.delays);
    EXPECT_EQ(report.OperatorNames.size(), c.operators);
    ExpectTimelines(report);
  }
}

// An id beyond 32 bits names no entry of the report's tables: it fails the lookup like any
// other value that does not convert, and never lands under the id its low 32 bits make.
TEST_F(ProductionLookupTest, AnIdBeyondThirtyTwoBitsNamesNoOtherEntry)
{
  // Only the activities id is bigint: an integer column would reject the wide ids on insert.
  Sql("CREATE SCHEMA dbo;"
      "CREATE TABLE dbo.tActivities (id bigint PRIMARY KEY, description text);"
      "CREATE TABLE dbo.tDelays (id integer PRIMARY KEY, description text);"
      "CREATE TABLE dbo.tOperators (id integer PRIMARY KEY, description text);");
  // 4294967298 is 2 and -4294967295 is 1 in their low 32 bits.
  Sql("INSERT INTO dbo.tActivities VALUES (1, 'Pushing'), (4294967298, 'Ripping'), (-4294967295, "
      "'Tramming');");
  ProductionReport report;
  report.LoadDatabaseActivities(Dozers(), Positions(), query, mine);
  // Without a promised row order, id 1 may or may not be read before a wide id fails the lookup.
  // The loop accepts both an empty dictionary and one holding just Pushing.
  for (const auto& [id, description] : report.ActivityNames)
    EXPECT_TRUE(id == 1 && description == L"Pushing")
        << id << " " << static_cast<const wchar_t*>(description);
  ExpectTimelines(report);
}

TEST_F(ProductionLookupTest, AnUnreachableServerLeavesTheTablesEmpty)
{
  // Nothing creates this subfolder, so there is no socket to connect to and the connection itself
  // fails.
  query.m_dbServer = Wide((Cluster().Folder() / "absent").string()).c_str();
  ProductionReport report;
  report.LoadDatabaseActivities(Dozers(), Positions(), query, mine);
  EXPECT_TRUE(report.ActivityNames.empty());
  EXPECT_TRUE(report.DelayNames.empty());
  EXPECT_TRUE(report.OperatorNames.empty());
  ExpectTimelines(report);
}

} // namespace productionlookuptest
