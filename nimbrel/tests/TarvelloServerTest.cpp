/*
 * Checks how the server object opens, reuses and closes its two connections against a PostgreSQL
 * cluster, and also covers the date conversion and the throwing result type. Most server tests log
 * in with OpenServer, choose a database with OpenDatabase, and then look through Impl() at the
 * connections and the version that was read. The fixture swaps in its own trace sink, so failed
 * connection attempts and failed version reads can be counted. Backend process ids tell a
 * connection that was kept from one that was opened anew. The time limits are shared settings, so
 * the test that changes them puts them back.
 */
#include "nimbrel/TarvelloServer.h"
#include "nimbrel/OleDate.h"
#include "nimbrel/TarvelloServerImpl.h"
#include "nimbrel/ThrowHR.h"
#include "nimbrel/TraceComError.h"

#include "nimbrel/tests/SiteDbTest.h"
#include "testsupport/PostgresCluster.h"
#include "testsupport/ZoneGuard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Nimbrel;

// The program's one cluster is registered by SiteDbTest.h.
using nimbreltest::Cluster;
using nimbreltest::Narrow;
using nimbreltest::Wide;

// One call of the trace hook, without its text argument, which these tests do not look at.
struct Trace {
  std::wstring where;
  HRESULT hr;
  std::wstring description;
};

// Every test collects the trace hook's calls and has databases of its own.
class TarvelloServerTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(Cluster().Running());
    // The sink writes into this fixture's vector, so TearDown has to put the previous sink back
    // before the fixture goes away.
    m_previous = SetTraceSink(
        [this](const std::wstring& where, HRESULT hr, const std::wstring&, const std::wstring& description) {
          m_traces.push_back({where, hr, description});
        });
  }
  void TearDown() override { SetTraceSink(m_previous); }

  std::wstring Folder() const { return Wide(Cluster().Folder().string()); }

  // A database (its name's case as given) with the version procedure answering `versionRows`
  // (a SELECT of "VersionSeqno", "VersionString"), or without it when that is empty.
  std::string MakeDatabase(const std::string& name, const std::string& versionRows)
  {
    // Non-fatal checks are used because the function returns a value; a failure here is reported
    // and the test carries on.
    EXPECT_TRUE(Cluster().CreateDatabase(name));
    std::string sql = "CREATE SCHEMA slo;";
    // The rows are pasted unescaped into a $$ body, so they must not contain $$ themselves.
    if (!versionRows.empty())
      sql += "CREATE FUNCTION slo.\"uspGetDatabaseVersion\"() RETURNS TABLE(\"VersionSeqno\" integer, "
             "\"VersionString\" text) LANGUAGE sql STABLE AS $$ " +
             versionRows + " $$;";
    std::string out;
    EXPECT_TRUE(Cluster().Sql(name, sql, &out)) << out;
    return name;
  }

  // Returns the id of the PostgreSQL process that serves the connection. Each session has a
  // process of its own, so an equal id means the same session and a different one means a
  // reconnect.
  static int BackendPid(const _ConnectionPtr& c)
  {
    _RecordsetPtr rs(L"ADODB.Recordset");
    rs->PutCursorLocation(adUseClient);
    rs->Open(L"SELECT pg_backend_pid() AS \"P\"", _variant_t(c), adOpenStatic, adLockBatchOptimistic,
             adCmdText);
    return static_cast<int>(rs->GetFields()->GetItem(L"P")->GetValue());
  }

  int Traced(const wchar_t* where) const
  {
    int n = 0;
    for (const Trace& t : m_traces)
      n += t.where == where;
    return n;
  }

  std::vector<Trace> m_traces;
  TraceSink m_previous;
};

TEST_F(TarvelloServerTest, OpenServerFallsBackToTheThirdProviderWithATrustedLogin)
{
  cTarvelloServer server;
  // A name and password are passed although the login is integrated; the check for UID= below
  // shows that the name stays out of the connection string.
  ASSERT_EQ(server.OpenServer(Folder().c_str(), TV_AuthIntegrated, L"someone", L"secret"), 0);
  cTarvelloServerImpl& impl = *server.Impl();
  // The two missing providers are traced for each connection.
  EXPECT_EQ(Traced(L"cTarvelloServerImpl::OpenConnection"), 4);
  for (const _ConnectionPtr& c : impl.connections) {
    ASSERT_TRUE(cTarvelloServerImpl::IsOpen(c));
    const std::wstring cs(c->GetConnectionString());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(cs.rfind(L"Provider='SQLOLEDB';DataTypeCompatibility=80;", 0), 0u) << Narrow(cs);
    EXPECT_NE(cs.find(L"Trusted_Connection=yes;"), std::wstring::npos);
    EXPECT_NE(cs.find(L"APP=Nimbrel;"), std::wstring::npos);
    EXPECT_EQ(cs.find(L"UID="), std::wstring::npos);
    // No database has been chosen yet, so the string must not name one.
    EXPECT_EQ(cs.find(L"Database="), std::wstring::npos);
    EXPECT_EQ(c->GetCommandTimeout(), 5);
  }
  EXPECT_NE(BackendPid(impl.connections[0]), BackendPid(impl.connections[1]));
  EXPECT_EQ(impl.databaseVersion, 0u);
}

TEST_F(TarvelloServerTest, OpenDatabaseReconnectsOnlyForAnotherNameCaseSensitively)
{
  const std::string base = testsupport::PostgresCluster::DatabaseNameForTest();
  // The two names differ only in the case of their first letter, and their versions differ so that
  // the test can tell which database was read.
  const std::string upper = MakeDatabase("Site_" + base, "VALUES (3, 'three'), (7, 'seven')");
  const std::string lower = MakeDatabase("site_" + base, "VALUES (9, 'nine')");
  cTarvelloServer server;
  ASSERT_EQ(server.OpenServer(Folder().c_str(), TV_AuthIntegrated, L"", L""), 0);
  cTarvelloServerImpl& impl = *server.Impl();
  const int before = BackendPid(impl.connections[0]);

  ASSERT_EQ(server.OpenDatabase(Wide(upper).c_str()), 0);
  // The first OpenDatabase replaces the session that OpenServer made, as a PostgreSQL session
  // cannot move to another database.
  const int opened = BackendPid(impl.connections[0]);
  EXPECT_NE(opened, before);
  EXPECT_EQ(impl.databaseVersion, 7u) << "the last row's version counts";
  EXPECT_NE(std::wstring(impl.connections[1]->GetConnectionString()).find(L"Database=" + Wide(upper) + L";"),
            std::wstring::npos);

  ASSERT_EQ(server.OpenDatabase(Wide(upper).c_str()), 0);
  EXPECT_EQ(BackendPid(impl.connections[0]), opened) << "the same name does not reconnect";

  // If names were compared without regard to case, this call would count as already open and the
  // version would stay 7 instead of becoming 9.
  ASSERT_EQ(server.OpenDatabase(Wide(lower).c_str()), 0);
  EXPECT_NE(BackendPid(impl.connections[0]), opened);
  EXPECT_EQ(impl.databaseVersion, 9u);
}

TEST_F(TarvelloServerTest, ARetriedOpenOfAMissingDatabaseFailsAgain)
{
  cTarvelloServer server;
  ASSERT_EQ(server.OpenServer(Folder().c_str(), TV_AuthIntegrated, L"", L""), 0);
  const std::wstring missing = Wide(testsupport::PostgresCluster::DatabaseNameForTest());
  EXPECT_EQ(server.OpenDatabase(missing.c_str()), E_FAIL);
  // The same name is not reconnected after a success, so a failed open must not leave its name
  // behind as the current one; otherwise this second call would return 0 with nothing open.
  EXPECT_EQ(server.OpenDatabase(missing.c_str()), E_FAIL) << "no success without a connection";
  // Once the database exists the same name opens it.
  ASSERT_TRUE(Cluster().CreateDatabase(Narrow(missing)));
  EXPECT_EQ(server.OpenDatabase(missing.c_str()), 0);
  EXPECT_TRUE(cTarvelloServerImpl::IsOpen(server.Impl()->connections[1]));
}

TEST_F(TarvelloServerTest, ARetriedOpenAfterTheMachineObjectConnectionFailedFailsAgain)
{
  // The database takes one session of an ordinary login: the query connection opens on it and the
  // machine-object connection is refused.
  const std::string name =
      MakeDatabase(testsupport::PostgresCluster::DatabaseNameForTest(), "VALUES (35, 'v')");
  // An ordinary role is needed because PostgreSQL does not hold superusers to a connection limit.
  const std::string role = "one_" + name;
  ASSERT_TRUE(Cluster().Sql("postgres", "CREATE ROLE \"" + role + "\" LOGIN PASSWORD 'pw';"));
  // Without this grant the role could not reach the version procedure in the slo schema, and the
  // version check at the end would not see 35.
  ASSERT_TRUE(Cluster().Sql(name, "GRANT USAGE ON SCHEMA slo TO \"" + role + "\";"));
  ASSERT_TRUE(Cluster().Sql("postgres", "ALTER DATABASE \"" + name + "\" CONNECTION LIMIT 1;"));
  cTarvelloServer server;
  ASSERT_EQ(server.OpenServer(Folder().c_str(), TV_AuthSqlLogin, Wide(role).c_str(), L"pw"), 0);
  cTarvelloServerImpl& impl = *server.Impl();
  EXPECT_EQ(server.OpenDatabase(Wide(name).c_str()), E_FAIL);
  ASSERT_TRUE(cTarvelloServerImpl::IsOpen(impl.connections[0]));
  ASSERT_FALSE(cTarvelloServerImpl::IsOpen(impl.connections[1]));
  // The limit is still 1 and connection 0 is already on this database, so a test of connection 0
  // alone would wrongly take the database as open.
  EXPECT_NE(server.OpenDatabase(Wide(name).c_str()), 0) << "no success without the machine-object connection";
  // Once the database takes both sessions the same name opens it whole.
  ASSERT_TRUE(Cluster().Sql("postgres", "ALTER DATABASE \"" + name + "\" CONNECTION LIMIT -1;"));
  // A limit of -1 means none, so both sessions now fit.
  EXPECT_EQ(server.OpenDatabase(Wide(name).c_str()), 0);
  EXPECT_TRUE(cTarvelloServerImpl::IsOpen(impl.connections[0]));
  EXPECT_TRUE(cTarvelloServerImpl::IsOpen(impl.connections[1]));
  EXPECT_EQ(impl.databaseVersion, 35u);
}

TEST_F(TarvelloServerTest, AFailedOpenServerReturnsEFailAndLeavesTheMachineObjectConnection)
{
  cTarvelloServer server;
  ASSERT_EQ(server.OpenServer(Folder().c_str(), TV_AuthIntegrated, L"", L""), 0);
  cTarvelloServerImpl& impl = *server.Impl();
  // Remembered so that the end of the test can tell an untouched session from one that was closed
  // and opened again.
  const int machinePid = BackendPid(impl.connections[1]);
  m_traces.clear();
  // A folder that does not exist holds no server socket, so every provider fails to connect.
  const std::wstring nowhere = Folder() + L"/no-server-here";
  EXPECT_EQ(server.OpenServer(nowhere.c_str(), TV_AuthIntegrated, L"", L""), E_FAIL);
  // Three attempts rather than six show that the failure on connection 0 ends the call before
  // connection 1 is tried.
  EXPECT_EQ(Traced(L"cTarvelloServerImpl::OpenConnection"), 3)
      << "every provider tried once, on connection 0";
  EXPECT_EQ(impl.connections[0]->GetState(), adStateClosed);
  ASSERT_TRUE(cTarvelloServerImpl::IsOpen(impl.connections[1]));
  EXPECT_EQ(BackendPid(impl.connections[1]), machinePid);
}

TEST_F(TarvelloServerTest, AnEmptyOrFailingVersionProcedureGivesVersionZero)
{
  struct Case {
    const char* label;
    std::string rows; // empty: no procedure at all
    bool traced;
  };
  // An empty result is a normal answer and leaves no trace, while a missing procedure, a null
  // version and a missing column are errors that do. All four end with version 0.
  const Case cases[] = {
      {"no rows", "SELECT 1, 'x' WHERE false", false},
      {"no procedure", "", true},
      {"null version", "VALUES (NULL::integer, 'null')", true},
      {"column missing", "SELECT 4 AS \"Other\", 'x'", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string rows = c.rows;
    std::string name = testsupport::PostgresCluster::DatabaseNameForTest();
    // MakeDatabase declares the two version columns itself, so a procedure that lacks them has to
    // be created by hand. The label is made a std::string because comparing two char pointers
    // would compare addresses.
    if (std::string(c.label) == "column missing") {
      EXPECT_TRUE(Cluster().CreateDatabase(name));
      EXPECT_TRUE(Cluster().Sql(name,
                                "CREATE SCHEMA slo; CREATE FUNCTION slo.\"uspGetDatabaseVersion\"() RETURNS "
                                "TABLE(\"Other\" integer) LANGUAGE sql STABLE AS $$ SELECT 4 $$;"));
    } else {
      MakeDatabase(name, rows);
    }
    cTarvelloServer server;
    ASSERT_EQ(server.OpenServer(Folder().c_str(), TV_AuthIntegrated, L"", L""), 0);
    server.Impl()->databaseVersion = 99; // a version read before must not survive a failed read
    m_traces.clear();
    // A version that cannot be read does not fail the opening: the call returns 0 and the
    // connection stays usable.
    EXPECT_EQ(server.OpenDatabase(Wide(name).c_str()), 0);
    EXPECT_EQ(server.Impl()->databaseVersion, 0u);
    EXPECT_EQ(Traced(L"cTarvelloServerImpl::LoadDatabaseVersion") > 0, c.traced);
    EXPECT_TRUE(cTarvelloServerImpl::IsOpen(server.Impl()->connections[0]));
  }
}

TEST_F(TarvelloServerTest, CloseDatabaseKeepsConnectionsAndCloseServerMayRepeat)
{
  const std::string name =
      MakeDatabase(testsupport::PostgresCluster::DatabaseNameForTest(), "VALUES (5, 'v')");
  cTarvelloServer server;
  ASSERT_EQ(server.OpenServer(Folder().c_str(), TV_AuthIntegrated, L"", L""), 0);
  ASSERT_EQ(server.OpenDatabase(Wide(name).c_str()), 0);
  EXPECT_EQ(server.CloseDatabase(), 0);
  for (const _ConnectionPtr& c : server.Impl()->connections)
    EXPECT_TRUE(cTarvelloServerImpl::IsOpen(c));
  EXPECT_EQ(server.CloseServer(), 0);
  // The second close finds both connections closed already and must still report success.
  EXPECT_EQ(server.CloseServer(), 0);
  for (const _ConnectionPtr& c : server.Impl()->connections)
    EXPECT_EQ(c->GetState(), adStateClosed);
  EXPECT_EQ(server.Impl()->databaseVersion, 5u) << "closing keeps what was read";
  // The stored login serves a later database.
  const std::string other =
      MakeDatabase(testsupport::PostgresCluster::DatabaseNameForTest(), "VALUES (6, 'v')");
  // No OpenServer comes before this call, although CloseServer closed both connections.
  ASSERT_EQ(server.OpenDatabase(Wide(other).c_str()), 0);
  EXPECT_EQ(server.Impl()->databaseVersion, 6u);
}

TEST_F(TarvelloServerTest, TheTimeLimitsAreSettingsAppliedToBothConnections)
{
  // A copy of the shared settings, written back at the end so that later tests see the usual
  // limits.
  const cTimeouts saved = Timeouts();
  EXPECT_EQ(saved.connectionSeconds, 5u);
  EXPECT_EQ(saved.commandSeconds, 5u);
  EXPECT_EQ(saved.cancelWait, std::chrono::milliseconds(50));
  Timeouts().connectionSeconds = 2;
  Timeouts().commandSeconds = 3;
  {
    cTarvelloServer server;
    // The command limit is already 3 before OpenServer, so it is taken when the server object is
    // made; the settings must be changed before that.
    EXPECT_EQ(server.Impl()->commandTimeout, 3u);
    ASSERT_EQ(server.OpenServer(Folder().c_str(), TV_AuthIntegrated, L"", L""), 0);
    for (const _ConnectionPtr& c : server.Impl()->connections) {
      EXPECT_EQ(c->GetConnectionTimeout(), 2);
      EXPECT_EQ(c->GetCommandTimeout(), 3);
    }
  }
  Timeouts() = saved;
}

// Needs no cluster. The suite name differs from the fixture's because GoogleTest does not allow
// TEST and TEST_F in one suite.
TEST(TarvelloServer, SelectSitePassesTheLowSixteenBitsSigned)
{
  // The site id is kept whole and the parameter takes its low half as a signed number: 65537 is
  // 0x10001 and gives 1, 0x18000 gives 0x8000, which reads as -32768, and 0xFFFFFFFF gives -1.
  const struct {
    std::uint32_t site;
    std::int16_t parameter;
  } cases[] = {{0, 0}, {5, 5}, {65537, 1}, {0x7FFF, 32767}, {0x18000, -32768}, {0xFFFFFFFFu, -1}};
  cTarvelloServer server;
  for (const auto& c : cases) {
    EXPECT_EQ(server.SelectSite(c.site), 0);
    EXPECT_EQ(server.Impl()->siteId, c.site);
    EXPECT_EQ(server.Impl()->SiteParameter(), c.parameter) << c.site;
  }
}

TEST_F(TarvelloServerTest, PasswordsWithSeparatorsQuotesAndBlanksStayOneValueAndReachNoTrace)
{
  const std::string name =
      MakeDatabase(testsupport::PostgresCluster::DatabaseNameForTest(), "VALUES (1, 'v')");
  // Each password holds characters that mean something in a connection string. Pasted in bare, the
  // first would end at the semicolon and add a Database key of its own.
  const char* passwords[] = {"x;Database=master", "it's",           "say \"hi\"",
                             " both' \"ends ",    "semi;'\";mixed", "br}ace{=x"};
  int index = 0;
  for (const char* password : passwords) {
    SCOPED_TRACE(password);
    // Roles belong to the whole cluster, not to one database, so the index and the database name
    // keep them apart.
    const std::string role = "r" + std::to_string(index++) + "_" + name;
    // Doubles each single quote for the SQL literal, so it's becomes it''s; the password given to
    // OpenServer stays as it is.
    std::string escaped;
    for (const char* p = password; *p; ++p)
      escaped += *p == '\'' ? std::string("''") : std::string(1, *p);
    ASSERT_TRUE(Cluster().Sql("postgres", "CREATE ROLE \"" + role + "\" LOGIN PASSWORD '" + escaped + "';"));
    ASSERT_TRUE(Cluster().Sql(name, "GRANT USAGE ON SCHEMA slo TO \"" + role + "\";"));
    cTarvelloServer server;
    ASSERT_EQ(
        server.OpenServer(Folder().c_str(), TV_AuthSqlLogin, Wide(role).c_str(), Wide(password).c_str()), 0);
    ASSERT_EQ(server.OpenDatabase(Wide(name).c_str()), 0);
    EXPECT_EQ(server.Impl()->databaseVersion, 1u);
    // Drops the traces of the successful opening, so that the count below covers the failed login
    // alone.
    m_traces.clear();
    // The wrong password begins with the right one, so a trace that quoted it would be caught by
    // both searches.
    const std::wstring wrong = Wide(std::string(password) + "-wrong");
    EXPECT_EQ(server.OpenServer(Folder().c_str(), TV_AuthSqlLogin, Wide(role).c_str(), wrong.c_str()),
              E_FAIL);
    // The exact count also makes sure the loop below has traces to search; with none, it would
    // pass without checking anything.
    ASSERT_EQ(Traced(L"cTarvelloServerImpl::OpenConnection"), 3);
    for (const Trace& t : m_traces) {
      EXPECT_EQ(t.description.find(wrong), std::wstring::npos) << Narrow(t.description);
      EXPECT_EQ(t.description.find(Wide(password)), std::wstring::npos) << Narrow(t.description);
    }
  }
}

TEST(OleDate, ConvertsSecondsAndDatesAsUtcWhateverTheZone)
{
  // With a local zone five hours behind UTC in January 1970, a conversion through local time would
  // miss the expected values by that much.
  testsupport::ZoneGuard zone("America/New_York");
  // An OLE date counts days from 1899-12-30, and 1970-01-01 is day 25569; 43200 seconds are half a
  // day, hence 25569.5.
  EXPECT_DOUBLE_EQ(cOleDate(std::int64_t(0)).date, 25569.0);
  EXPECT_DOUBLE_EQ(cOleDate(std::int64_t(43200)).date, 25569.5);
  EXPECT_DOUBLE_EQ(cOleDate(std::int64_t(-86400)).date, 25568.0);
  cOleDate half;
  half.date = 25569.5;
  EXPECT_EQ(half.ToTime64(), 43200);
  EXPECT_EQ(cOleDate().ToTime64(), -1) << "the default date is the invalid one";
  cOleDate invalid;
  invalid.date = cOleDate::kInvalid;
  EXPECT_EQ(invalid.ToTime64(), -1);
  // The last tenth of a millisecond of 1899-12-29 is the first second of 1899-12-30.
  cOleDate beforeDayZero;
  // In a negative OLE date the whole part is the day and the fraction still runs forward from
  // midnight. So this is day -1 plus 0.9999999 of a day, about 86399.99 seconds, which rounds up
  // to day 0: -25569 * 86400 = -2209161600.
  beforeDayZero.date = -1.9999999;
  EXPECT_EQ(beforeDayZero.ToTime64(), -2209161600);
  // Round trips through the epoch, a recent time, 1900-01-01 and the last second of 9999; one
  // second later is out of range.
  for (std::int64_t seconds :
       {std::int64_t(0), std::int64_t(1700000000), std::int64_t(-2208988800), std::int64_t(253402300799)})
    EXPECT_EQ(cOleDate(seconds).ToTime64(), seconds);
  // Beyond the last date the conversion fails and the date is invalid.
  EXPECT_DOUBLE_EQ(cOleDate(std::int64_t(253402300800)).date, cOleDate::kInvalid);
  const _variant_t v = cOleDate(std::int64_t(0)).ToVariant();
  EXPECT_EQ(v.vt, VT_DATE);
  EXPECT_DOUBLE_EQ(v.date, 25569.0);
  // Text is parsed as well: 2023-03-15 is day 45000, and 18:00 is three quarters of a day.
  EXPECT_DOUBLE_EQ(cOleDate(_variant_t(L"2023-03-15 18:00:00")).date, 45000.75);
  EXPECT_DOUBLE_EQ(cOleDate(_variant_t(L"not a date")).date, cOleDate::kInvalid);
  EXPECT_DOUBLE_EQ(cOleDate(_variant_t(25569.25, VT_DATE)).date, 25569.25);
}

TEST(ThrowHR, ThrowsACopyForFailuresOnly)
{
  CThrowHR hr;
  EXPECT_EQ(hr.hr, 0);
  // S_FALSE is 1, and an HRESULT counts as a failure only when it is negative, so the value is
  // stored without a throw.
  EXPECT_NO_THROW(hr = S_FALSE);
  EXPECT_EQ(hr.hr, S_FALSE);
  try {
    // The assignment itself throws, so the next line is reached only when it did not.
    hr = E_ABORT;
    ADD_FAILURE() << "no throw";
  } catch (const CThrowHR& thrown) {
    EXPECT_EQ(thrown.hr, E_ABORT);
  }
}

} // namespace
