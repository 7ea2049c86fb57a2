// The tests' site database itself: its procedures are stable SQL functions of the names the
// library calls, a logged one records each call, an unlogged one is inlined into its caller's
// plan, and texts of any kind reach the tables unchanged.
#include "nimbrel/tests/SiteDbTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimbreltest {
namespace {

using testsupport::sitedb::Call;
using testsupport::sitedb::Logging;
using testsupport::sitedb::ProcedureSql;

using SiteDatabaseTest = SiteDbTest;

// A failing script marks the test failed, yet its output is still returned, because a fatal
// assertion cannot stand in a function that returns a value.
std::string SqlOutput(const testsupport::sitedb::SiteDatabase& db, const std::string& sql)
{
  std::string out;
  EXPECT_TRUE(Cluster().Sql(db.Name(), sql, &out)) << out;
  return out;
}

TEST_F(SiteDatabaseTest, EveryProcedureIsAStableSqlFunction)
{
  // COPY TO STDOUT gives bare rows without headings, so each function becomes one line such as
  // uspSiteSelectAll:s:sql, where s is PostgreSQL's mark for a stable function. A procedure added
  // to the site database needs its line here, in name order.
  const std::string listed = SqlOutput(
      *db, "COPY (SELECT concat_ws(':', p.proname, p.provolatile, l.lanname) FROM pg_proc p "
           "JOIN pg_namespace n ON n.oid = p.pronamespace JOIN pg_language l ON l.oid = "
           "p.prolang WHERE n.nspname = 'slo' AND p.proname LIKE 'usp%' ORDER BY p.proname) TO STDOUT;");
  EXPECT_EQ(listed, "uspActivitySelectSinceVersion:s:sql\n"
                    "uspClientGetMachineObject:s:sql\n"
                    "uspDelaySelectSinceVersion:s:sql\n"
                    "uspGetDatabaseVersion:s:sql\n"
                    "uspMachineGetMachineObject:s:sql\n"
                    "uspMachineSelectPeriod:s:sql\n"
                    "uspMachineSelectPeriod2:s:sql\n"
                    "uspMaterialSelectSinceVersion:s:sql\n"
                    "uspOperatorSelectSinceVersion:s:sql\n"
                    "uspSiteSelectAll:s:sql\n");
}

TEST_F(SiteDatabaseTest, ALoggedProcedureRecordsItsCallAndAnUnloggedOneIsInlined)
{
  ASSERT_TRUE(db->Sql("CREATE TABLE slo.\"Sample\"(\"Client_Id\" integer, \"At\" timestamp);"));
  ASSERT_TRUE(db->Define(
      ProcedureSql("uspSampleLogged", {{"integer"}, {"timestamp"}}, "\"Client_Id\" integer",
                   "SELECT \"Client_Id\" FROM slo.\"Sample\" WHERE \"Client_Id\" = $1 AND \"At\" < $2")));
  ASSERT_TRUE(db->Define(ProcedureSql("uspSamplePlain", {{"integer"}}, "\"Client_Id\" integer",
                                      "SELECT \"Client_Id\" FROM slo.\"Sample\" WHERE \"Client_Id\" = $1",
                                      Logging::Unlogged)));
  SqlOutput(*db, "SELECT * FROM slo.\"uspSampleLogged\"(7, NULL); SELECT * FROM slo.\"uspSamplePlain\"(8);");
  // Arguments are recorded as text joined by a bar, a null one as NULL. The single entry also
  // shows that the call with 8 left no record.
  EXPECT_EQ(db->Calls(), (std::vector<Call>{{"uspSampleLogged", "7|NULL"}}));
  const std::string plan = SqlOutput(*db, "EXPLAIN SELECT * FROM slo.\"uspSamplePlain\"(8);");
  // An inlined function shows in the plan as a scan of the table it reads; one run as a unit shows
  // as a Function Scan.
  EXPECT_NE(plan.find("Seq Scan on \"Sample\""), std::string::npos) << plan;
  EXPECT_EQ(plan.find("Function Scan"), std::string::npos) << plan;
  // Defining a procedure again replaces it, whatever it returned before.
  ASSERT_TRUE(
      db->Define(ProcedureSql("uspSamplePlain", {{"integer"}}, "\"Other\" text", "SELECT 'x'::text")));
  // PostgreSQL refuses to replace a function in place when its result columns change, here from
  // integer to text, so Define has to remove the old one first.
  EXPECT_NE(SqlOutput(*db, "COPY (SELECT * FROM slo.\"uspSamplePlain\"(1)) TO STDOUT;").find('x'),
            std::string::npos);
}

TEST_F(SiteDatabaseTest, TextsWithQuotesBackslashesAndNonAsciiReachTheTablesUnchanged)
{
  const std::string name = "Pit 'A' \\ north \"quoted\" \xC3\xA5 \xE5\xB7\xA5";
  ASSERT_TRUE(db->AddSite(1, name));
  // The csv format doubles inner quotes and leaves the backslash alone; the default text format
  // would double the backslash.
  EXPECT_EQ(SqlOutput(*db, "COPY (SELECT \"Name\" FROM slo.\"Site\") TO STDOUT (FORMAT csv);"),
            "\"Pit 'A' \\ north \"\"quoted\"\" \xC3\xA5 \xE5\xB7\xA5\"\n");
  // The length is given because the first byte is zero, where a plain C string would end and leave
  // nothing to store.
  const std::string bytes("\x00\x01\xFF'\\x", 6);
  ASSERT_TRUE(db->AddMachineObject(0, 1, 1, "2000-01-01 00:00:00", bytes));
  EXPECT_EQ(SqlOutput(*db, "COPY (SELECT encode(\"Object\", 'hex') FROM slo.\"MachineObject\") TO STDOUT;"),
            "0001ff275c78\n");
}

} // namespace
} // namespace nimbreltest
