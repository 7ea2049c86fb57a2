/*
 * Runs the ADO-style connection, command and recordset classes against a real PostgreSQL server,
 * with a database for each fixture test. A test usually opens a connection, opens a recordset on
 * it directly or through a command, and steps through the rows while checking values, state and
 * rows held. A second connection, the watcher, reads the server's activity view to see what the
 * first one is running. Fetch block, recordset limits and cancel retry period are process-wide
 * settings, so small guard objects set and restore them. Two tests need no server and check only
 * how connection strings are rewritten and quoted.
 */
#include "platform/db/Ado.h"

#include "testsupport/ChildProcess.h"
#include "testsupport/PostgresCluster.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cwchar>
#include <cwctype>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

testsupport::PostgresCluster& Cluster()
{
  return testsupport::PostgresEnvironment::Cluster();
}

// Each byte becomes one wide character with no decoding, so this suits ASCII text such as the
// test's paths and names.
std::wstring Wide(const std::string& s)
{
  return std::wstring(s.begin(), s.end());
}

// Lossy on purpose: a character outside ASCII becomes a question mark, which is enough for trace
// and failure messages.
std::string Narrow(const std::wstring& text)
{
  std::string out;
  for (wchar_t ch : text)
    out += ch < 0x80 ? static_cast<char>(ch) : '?';
  return out;
}

// The fetch block of connections opened while it lives.
class FetchBlock {
public:
  // The old value is read before the new one is set, so nested guards unwind in the right order.
  // Create the guard before opening the connection it is meant for.
  explicit FetchBlock(std::size_t rows) : m_before(platform::db::FetchBlockRows())
  {
    platform::db::SetFetchBlockRows(rows);
  }
  ~FetchBlock() { platform::db::SetFetchBlockRows(m_before); }
  FetchBlock(const FetchBlock&) = delete;
  FetchBlock& operator=(const FetchBlock&) = delete;

private:
  std::size_t m_before;
};

// A database of the test's own and an OLE DB connection string for it (peer login).
class AdoTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // A fatal failure here keeps the test body from running without a server or a database.
    ASSERT_TRUE(Cluster().Running());
    m_database = testsupport::PostgresCluster::DatabaseNameForTest();
    ASSERT_TRUE(Cluster().CreateDatabase(m_database));
  }
  std::wstring ConnectionString() const
  {
    // The server is given as the cluster's folder, which PostgreSQL clients take as the directory
    // of its local socket. Trusted_Connection=yes makes the login depend on the operating system
    // user, so no name or password is needed.
    return L"Provider='SQLOLEDB';Server=" + Wide(Cluster().Folder().string()) +
           L";Trusted_Connection=yes;Database=" + Wide(m_database) + L";";
  }
  // A failed open is recorded but does not stop the test: the caller still gets the connection
  // object, only closed.
  _ConnectionPtr Open()
  {
    _ConnectionPtr c;
    EXPECT_EQ(c.CreateInstance(L"ADODB.Connection"), S_OK);
    try {
      c->Open(ConnectionString().c_str(), L"", L"", adConnectUnspecified);
    } catch (const _com_error& e) {
      const std::wstring text(e.Description());
      ADD_FAILURE() << "open failed: " << std::string(text.begin(), text.end());
    }
    return c;
  }
  // The statements of the other sessions of the test's database, read through a connection of
  // its own: the ones running now, or the last one of each session.
public:
  // Static and public because StartSleeping, a free function, calls Running, which depends on
  // this. The watcher must not be the connection under observation, since its own session is
  // filtered out by pid.
  static std::vector<std::wstring> Statements(const _ConnectionPtr& watcher, bool runningOnly)
  {
    _RecordsetPtr rs(L"ADODB.Recordset");
    rs->PutCursorLocation(adUseClient);
    // Limiting the view to the current database keeps sessions of other databases on the same
    // server out of the list. Without the state filter, an idle session shows the last statement
    // it ran.
    const std::wstring sql = std::wstring(L"SELECT query AS \"Q\" FROM pg_stat_activity WHERE datname = "
                                          L"current_database() AND pid <> pg_backend_pid()") +
                             (runningOnly ? L" AND state = 'active'" : L"");
    rs->Open(sql.c_str(), _variant_t(watcher.GetInterfacePtr()), adOpenStatic, adLockBatchOptimistic,
             adCmdText);
    std::vector<std::wstring> out;
    for (; !rs->GetadoEOF(); rs->MoveNext())
      out.emplace_back(static_cast<_bstr_t>(rs->GetFields()->GetItem(0L)->GetValue()));
    return out;
  }
  static bool Running(const _ConnectionPtr& watcher, const std::wstring& part)
  {
    // A plain substring search, so the part passed in has to be distinctive enough to match only
    // the statement meant.
    for (const auto& q : Statements(watcher, true))
      if (q.find(part) != std::wstring::npos)
        return true;
    return false;
  }
protected:
  void Sql(const std::string& sql)
  {
    std::string out;
    // ASSERT leaves only this helper: after a failed statement the test is marked as failed, but
    // its body goes on.
    ASSERT_TRUE(Cluster().Sql(m_database, sql, &out)) << out;
  }
  std::string m_database;
};

TEST_F(AdoTest, OpensThroughTheMappedProviderAndReportsTheServer)
{
  _ConnectionPtr c = Open();
  EXPECT_EQ(c->GetState(), adStateOpen);
  EXPECT_EQ(std::wstring(c->GetDbmsName()), L"PostgreSQL");
  EXPECT_EQ(c->Close(), S_OK);
  EXPECT_EQ(c->GetState(), adStateClosed);
  // Closing is not repeatable: a connection that is already closed reports an error.
  EXPECT_THROW(c->Close(), _com_error);
}

TEST_F(AdoTest, AProviderWithoutADriverIsNotFound)
{
  _ConnectionPtr c;
  ASSERT_EQ(c.CreateInstance(L"ADODB.Connection"), S_OK);
  // One connection object serves all three attempts, which works because a refused provider leaves
  // it closed and ready for another Open.
  for (const wchar_t* provider : {L"SQLNCLI10", L"SQLNCLI", L"Nonesuch"}) {
    const std::wstring cs = std::wstring(L"Provider=") + provider + L";Server=" +
                            Wide(Cluster().Folder().string()) + L";Trusted_Connection=yes;";
    try {
      c->Open(cs.c_str(), L"", L"", adConnectUnspecified);
      ADD_FAILURE() << "opened with " << std::string(provider, provider + wcslen(provider));
    } catch (const _com_error& e) {
      EXPECT_EQ(e.Error(), adErrProviderNotFound);
    }
    EXPECT_EQ(c->GetState(), adStateClosed);
  }
}

// The rows show the rules. The provider name is matched without regard to case, and a missing
// database becomes postgres. Trusted_Connection=yes drops UID and PWD even when they are given. A
// value with special characters is put in braces, with a closing brace inside it doubled, so a
// semicolon in a password cannot start a new attribute. UID and PWD come after the fixed
// attributes.
TEST(AdoRewrite, ConnectionStringsBecomeBracedOdbcAttributes)
{
  struct Case {
    const wchar_t* oledb;
    const wchar_t* odbc;
  };
  const Case cases[] = {
      {L"Provider='SQLOLEDB';DataTypeCompatibility=80;Server=/tmp/"
       L"x;Trusted_Connection=yes;UID=u;PWD=p;APP=A;WSID=W;",
       L"Driver={PostgreSQL "
       L"Unicode};Servername=/tmp/"
       L"x;Database=postgres;CommLog=0;Debug=0;UseDeclareFetch=1;Fetch=250;TextAsLongVarchar=1;BoolsAsChar="
       L"0;"},
      {L"Provider=sqloledb;Server=db1;UID=me;PWD=\"x;Database=master\";Database=site;",
       L"Driver={PostgreSQL "
       L"Unicode};Servername=db1;Database=site;CommLog=0;Debug=0;UseDeclareFetch=1;Fetch=250;"
       L"TextAsLongVarchar=1;BoolsAsChar=0;UID=me;PWD={x;Database=master};"},
      {L"Provider=SQLOLEDB;Server=h;UID='a\"b';PWD=\" lead and }brace \";",
       L"Driver={PostgreSQL "
       L"Unicode};Servername=h;Database=postgres;CommLog=0;Debug=0;UseDeclareFetch=1;Fetch=250;"
       L"TextAsLongVarchar=1;BoolsAsChar=0;UID={a\"b};PWD={ lead "
       L"and }}brace };"},
      {L"Provider=SQLOLEDB;Server=h;UID=u;PWD=\"say \"\"hi\"\"\";",
       L"Driver={PostgreSQL "
       L"Unicode};Servername=h;Database=postgres;CommLog=0;Debug=0;UseDeclareFetch=1;Fetch=250;"
       L"TextAsLongVarchar=1;BoolsAsChar=0;UID=u;PWD={say "
       L"\"hi\"};"},
  };
  // The expected strings contain Fetch=250, which comes from this setting.
  const FetchBlock block(250);
  for (const Case& c : cases) {
    std::wstring odbc;
    ASSERT_EQ(platform::db::RewriteConnectionString(c.oledb, odbc), S_OK);
    EXPECT_EQ(odbc, c.odbc);
  }
  std::wstring odbc;
  // The rewrite itself refuses the provider, before any driver is involved.
  EXPECT_EQ(platform::db::RewriteConnectionString(L"Provider=SQLNCLI10;Server=h;", odbc),
            adErrProviderNotFound);
}

TEST_F(AdoTest, StoredProcedureTakesTypedParametersInOrderAndReturnsEveryRow)
{
  // PostgreSQL folds unquoted names to lower case, so the function and its columns are quoted to
  // keep their capitals. The series repeats the arguments in three rows, numbered by N.
  Sql("CREATE SCHEMA slo;"
      "CREATE FUNCTION slo.\"uspEcho\"(s smallint, i integer, b bigint, d timestamp, t text)"
      " RETURNS TABLE(\"Small\" smallint, \"Int\" integer, \"Big\" bigint, \"When\" timestamp, \"Text\" "
      "text, \"N\" int)"
      " LANGUAGE sql STABLE AS $$ SELECT s, i, b, d, t, g FROM generate_series(1, 3) g $$;");
  _ConnectionPtr c = Open();
  _CommandPtr command;
  ASSERT_EQ(command.CreateInstance(L"ADODB.Command"), S_OK);
  command->PutCommandType(adCmdStoredProc);
  command->PutCommandText(L"slo.uspEcho");
  ParametersPtr parameters = command->GetParameters();
  // The function takes five arguments and six parameters are appended: the return value takes the
  // first place but is not passed as an argument.
  parameters->Append(command->CreateParameter(L"", adInteger, adParamReturnValue, 4, _variant_t(0)));
  parameters->Append(command->CreateParameter(L"S", adSmallInt, adParamInput, 2, _variant_t(short(-7))));
  parameters->Append(command->CreateParameter(L"I", adInteger, adParamInput, 4, _variant_t(123456)));
  parameters->Append(command->CreateParameter(L"B", adBigInt, adParamInput, 8, _variant_t(1LL << 40)));
  // Day 25569 is 1970-01-01, so the value is noon of that day. The half day has to survive
  // although the parameter type names only a date.
  parameters->Append(command->CreateParameter(L"D", adDBDate, adParamInput, 8, _variant_t(25569.5, VT_DATE)));
  // The last character lies outside the 16-bit range, so a conversion that cuts or splits it would
  // show when the text is compared below.
  parameters->Append(
      command->CreateParameter(L"T", adVarWChar, adParamInput, 64, _variant_t(L"Gr\u00fcn \U0001F600")));
  command->PutRefActiveConnection(c);
  command->PutCommandTimeout(5);
  _RecordsetPtr rs;
  ASSERT_EQ(rs.CreateInstance(L"ADODB.Recordset"), S_OK);
  rs->PutCursorLocation(adUseClient);
  // The command already carries the connection, so the connection argument is left as missing.
  rs->Open(_variant_t(command), vtMissing, adOpenStatic, adLockBatchOptimistic, adCmdStoredProc);
  ASSERT_EQ(rs->GetState(), adStateOpen);
  ASSERT_EQ(rs->GetRecordCount(), 3);
  FieldsPtr fields = rs->GetFields();
  EXPECT_EQ(fields->GetCount(), 6);
  // The column is called Small; asking for it in lower case checks that names are found without
  // regard to case.
  FieldPtr small = fields->GetItem(L"small"), when = fields->GetItem(L"When"),
           text = fields->GetItem(L"Text");
  // An integer variant selects by position, counted from zero, so 5 is the sixth column.
  FieldPtr n = fields->GetItem(_variant_t(5));
  EXPECT_EQ(std::wstring(n->GetName()), L"N");
  rs->MoveFirst();
  int rows = 0;
  while (!rs->GetadoEOF()) {
    ++rows;
    // The field object was fetched once before the loop and follows the current row, so it gives
    // 1, 2 and 3 in turn.
    EXPECT_EQ(static_cast<int>(n->GetValue()), rows);
    EXPECT_EQ(static_cast<int>(small->GetValue()), -7);
    EXPECT_EQ(static_cast<long long>(fields->GetItem(L"Big")->GetValue()), 1LL << 40);
    EXPECT_EQ(static_cast<int>(fields->GetItem(L"Int")->GetValue()), 123456);
    const _variant_t d = when->GetValue();
    EXPECT_EQ(d.vt, VT_DATE);
    EXPECT_DOUBLE_EQ(d.date, 25569.5);
    EXPECT_EQ(std::wstring(static_cast<_bstr_t>(text->GetValue())), L"Gr\u00fcn \U0001F600");
    rs->MoveNext();
  }
  EXPECT_EQ(rows, 3);
  // The loop has left the recordset at its end, where another step and a field read are both
  // errors.
  EXPECT_THROW(rs->MoveNext(), _com_error);
  EXPECT_THROW(n->GetValue(), _com_error);
  EXPECT_THROW(fields->GetItem(L"Nonesuch"), _com_error);
  rs->Close();
  EXPECT_EQ(rs->GetState(), adStateClosed);
}

TEST_F(AdoTest, NullParametersAndNullColumnsStayNull)
{
  Sql("CREATE FUNCTION public.\"uspNulls\"(d timestamp, i integer)"
      " RETURNS TABLE(\"D\" timestamp, \"I\" integer, \"T\" text) LANGUAGE sql STABLE AS $$ SELECT d, i, "
      "NULL::text $$;");
  _ConnectionPtr c = Open();
  _CommandPtr command(L"ADODB.Command");
  command->PutCommandType(adCmdStoredProc);
  command->PutCommandText(L"public.uspNulls");
  // An empty variant is passed here and a VT_NULL one for the second parameter; both have to reach
  // the server as NULL.
  command->GetParameters()->Append(command->CreateParameter(L"D", adDBDate, adParamInput, 8, _variant_t()));
  _variant_t null;
  null.ChangeType(VT_NULL);
  command->GetParameters()->Append(command->CreateParameter(L"I", adInteger, adParamInput, 4, null));
  command->PutRefActiveConnection(c);
  _RecordsetPtr rs(L"ADODB.Recordset");
  rs->PutCursorLocation(adUseClient);
  rs->Open(_variant_t(command), vtMissing, adOpenStatic, adLockBatchOptimistic, adCmdStoredProc);
  ASSERT_EQ(rs->GetRecordCount(), 1);
  for (const wchar_t* column : {L"D", L"I", L"T"}) {
    const _variant_t v = rs->GetFields()->GetItem(column)->GetValue();
    EXPECT_EQ(v.vt, VT_NULL);
    // A null column does not quietly turn into zero: converting it to a number throws.
    EXPECT_THROW(static_cast<int>(v), _com_error);
  }
}

TEST_F(AdoTest, EachColumnArrivesAsTheTypeAndVariantOfItsKind)
{
  const struct {
    const wchar_t* expression;
    DataTypeEnum type;
    VARTYPE vt;
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the bigint row fails if the
    // value passes through one. Day 25570 is 1970-01-02, and 06:00 adds a quarter of a day.
    _variant_t value;
  } cases[] = {
      {L"7::smallint", adSmallInt, VT_I2, _variant_t(short(7))},
      {L"-8::integer", adInteger, VT_I4, _variant_t(-8)},
      {L"9007199254740993::bigint", adBigInt, VT_I8, _variant_t(9007199254740993LL)},
      {L"0.1::float8", adDouble, VT_R8, _variant_t(0.1)},
      {L"true", adBoolean, VT_BOOL, _variant_t(true)},
      {L"false", adBoolean, VT_BOOL, _variant_t(false)},
      {L"'1970-01-02 06:00:00'::timestamp", adDBTimeStamp, VT_DATE, _variant_t(25570.25, VT_DATE)},
      {L"'1970-01-02'::date", adDBDate, VT_DATE, _variant_t(25570.0, VT_DATE)},
      // A time of day is that time on day 0, whatever the date it is read on.
      {L"'06:00:00'::time", adDBTimeStamp, VT_DATE, _variant_t(0.25, VT_DATE)},
      {L"'18:00:00'::time", adDBTimeStamp, VT_DATE, _variant_t(0.75, VT_DATE)},
      {L"'x'::text", adLongVarWChar, VT_BSTR, _variant_t(L"x")},
  };
  _ConnectionPtr c = Open();
  for (const auto& k : cases) {
    SCOPED_TRACE(Narrow(k.expression));
    _RecordsetPtr rs(L"ADODB.Recordset");
    rs->PutCursorLocation(adUseClient);
    rs->Open((std::wstring(L"SELECT ") + k.expression + L" AS \"V\"").c_str(), _variant_t(c), adOpenStatic,
             adLockReadOnly, adCmdText);
    FieldPtr field = rs->GetFields()->GetItem(0L);
    EXPECT_EQ(field->GetType(), k.type);
    const _variant_t v = field->GetValue();
    EXPECT_EQ(v.vt, k.vt);
    // The type is compared separately above, so a wrong type and a wrong value show as different
    // failures.
    EXPECT_TRUE(v == k.value);
  }
}

TEST_F(AdoTest, FailuresCarryTheSqlstateAndTheConnectionGoesOn)
{
  _ConnectionPtr c = Open();
  _RecordsetPtr rs(L"ADODB.Recordset");
  rs->PutCursorLocation(adUseClient);
  try {
    rs->Open(L"SELECT * FROM no_such_table", _variant_t(c), adOpenStatic, adLockBatchOptimistic, adCmdText);
    ADD_FAILURE() << "opened";
  } catch (const _com_error& e) {
    EXPECT_EQ(e.Error(), DB_E_ERRORSINCOMMAND);
    // 42P01 is PostgreSQL's code for an undefined table.
    EXPECT_NE(std::wstring(e.Description()).find(L"SQLSTATE 42P01"), std::wstring::npos);
  }
  // The recordset whose open failed is opened again on the same connection, so the failure must
  // leave both usable.
  rs->Open(L"SELECT 41 + 1 AS \"V\"", _variant_t(c), adOpenStatic, adLockBatchOptimistic, adCmdText);
  EXPECT_EQ(static_cast<int>(rs->GetFields()->GetItem(L"V")->GetValue()), 42);
}

TEST_F(AdoTest, PasswordsReachNoErrorTextAndQuotedOnesStayOneValue)
{
  // Roles belong to the whole server rather than to one database, so the name is built from the
  // test's own database name to avoid clashes.
  const std::string role = "r_" + m_database;
  // The password holds what would add an attribute if it were not braced.
  Sql("CREATE ROLE \"" + role + "\" LOGIN PASSWORD 'x;Database=master';");
  const std::wstring base = L"Provider=SQLOLEDB;Server=" + Wide(Cluster().Folder().string()) + L";UID=" +
                            Wide(role) + L";Database=" + Wide(m_database) + L";";
  _ConnectionPtr c(L"ADODB.Connection");
  c->Open((base + L"PWD=\"x;Database=master\";").c_str(), L"", L"", adConnectUnspecified);
  EXPECT_EQ(c->GetState(), adStateOpen);
  // The word occurs only inside the password, so finding it would mean that part of the password
  // is shown.
  EXPECT_EQ(std::wstring(c->GetConnectionString()).find(L"master"), std::wstring::npos);
  c->Close();
  const std::wstring wrong = L"Wr0ng-S3cret";
  try {
    c->Open((base + L"PWD=" + wrong + L";").c_str(), L"", L"", adConnectUnspecified);
    ADD_FAILURE() << "opened with a wrong password";
  } catch (const _com_error& e) {
    const std::wstring text(e.Description());
    // The server's reason must still be reported; an empty message would pass the password check
    // without being of use.
    EXPECT_NE(text.find(L"SQLSTATE"), std::wstring::npos) << std::string(text.begin(), text.end());
    EXPECT_EQ(text.find(wrong), std::wstring::npos);
  }
}

TEST_F(AdoTest, TheConnectionStringShowsNoPartOfAPasswordWithDoubledQuotes)
{
  // A password holding both kinds of quote is written in double quotes with its own doubled,
  // as QuoteConnectionValue writes it; a single-quoted value may double its quote as well. The
  // peer login sends no password, so the connection opens whatever it is.
  const std::wstring cases[] = {
      platform::db::QuoteConnectionValue(L"it's \"x;Sec\"ret-Tail"),
      platform::db::QuoteConnectionValue(L"\"'\";;Secret-Tail\"\""),
      L"'don''t;Sec''ret-Tail'",
  };
  for (const std::wstring& written : cases) {
    SCOPED_TRACE(Narrow(written));
    _ConnectionPtr c(L"ADODB.Connection");
    c->Open((L"Provider=SQLOLEDB;Server=" + Wide(Cluster().Folder().string()) +
             L";Trusted_Connection=yes;PWD=" + written + L";Database=" + Wide(m_database) + L";")
                .c_str(),
            L"", L"", adConnectUnspecified);
    ASSERT_EQ(c->GetState(), adStateOpen);
    const std::wstring shown(c->GetConnectionString());
    // All three passwords end in this text, and in each it follows a semicolon and, in two of
    // them, a further quote. Code that ended the value at the first semicolon or at a doubled
    // quote would leave the tail visible.
    EXPECT_EQ(shown.find(L"ret-Tail"), std::wstring::npos) << Narrow(shown);
    EXPECT_EQ(shown.find(L"PWD"), std::wstring::npos) << Narrow(shown);
    // The attribute after the password must still be shown, so removing the password may not
    // swallow the rest of the string.
    EXPECT_NE(shown.find(L"Database=" + Wide(m_database) + L";"), std::wstring::npos) << Narrow(shown);
    c->Close();
  }
}

TEST_F(AdoTest, TheDriversOwnLogNeverHoldsTheLogin)
{
  // The system's driver settings may turn the driver's communication log on (a file of this
  // process in /tmp); whatever it writes must not hold the password or the connection string.
  const std::string role = "l_" + m_database;
  Sql("CREATE ROLE \"" + role + "\" LOGIN PASSWORD 'Log-S3cret';");
  {
    // The connection is closed and released inside its own block, before the logs are read.
    _ConnectionPtr c(L"ADODB.Connection");
    c->Open((L"Provider=SQLOLEDB;Server=" + Wide(Cluster().Folder().string()) + L";UID=" + Wide(role) +
             L";PWD=Log-S3cret;Database=" + Wide(m_database) + L";")
                .c_str(),
            L"", L"", adConnectUnspecified);
    c->Close();
  }
  for (const auto& log : testsupport::DriverLogsOfThisProcess()) {
    const std::string name = log.filename().string();
    const std::string text = testsupport::ReadAll(log);
    EXPECT_EQ(text.find("Log-S3cret"), std::string::npos) << name;
    EXPECT_EQ(text.find("PWD"), std::string::npos) << name;
  }
}

TEST_F(AdoTest, ATextLongerThanTheLimitFailsTheOpenCleanly)
{
  _ConnectionPtr c = Open();
  // The first limit is the bytes a recordset may hold in total, the second the bytes of a single
  // value. The text of 5000 characters is past the second.
  platform::db::SetRecordsetLimits(std::size_t(1) << 30, 1000);
  _RecordsetPtr rs(L"ADODB.Recordset");
  rs->PutCursorLocation(adUseClient);
  EXPECT_THROW(rs->Open(L"SELECT repeat('x', 5000) AS \"T\"", _variant_t(c), adOpenStatic,
                        adLockBatchOptimistic, adCmdText),
               _com_error);
  EXPECT_EQ(rs->GetState(), adStateClosed);
  // Puts the defaults back. The checks above are non-fatal, so this line is reached even when one
  // of them fails; otherwise later tests would run with the small limit.
  platform::db::SetRecordsetLimits(std::size_t(1) << 30, std::size_t(64) << 20);
  rs->Open(L"SELECT repeat('x', 5000) AS \"T\"", _variant_t(c), adOpenStatic, adLockBatchOptimistic,
           adCmdText);
  EXPECT_EQ(std::wstring(static_cast<_bstr_t>(rs->GetFields()->GetItem(0)->GetValue())).size(), 5000u);
}

// --- server cursors ---------------------------------------------------------------------------

std::wstring Text(const _variant_t& v)
{
  return std::wstring(static_cast<_bstr_t>(v));
}

TEST_F(AdoTest, AForwardOnlyServerCursorHoldsOneBlockAndReadsEveryRowInOrder)
{
  const FetchBlock block(500);
  _ConnectionPtr c = Open();
  _ConnectionPtr watcher = Open();
  _RecordsetPtr rs(L"ADODB.Recordset");
  rs->PutCursorLocation(adUseServer);
  rs->Open(L"SELECT g AS \"N\", 'row ' || g AS \"T\" FROM generate_series(1, 200000) g", _variant_t(c),
           adOpenForwardOnly, adLockReadOnly, adCmdText);
  ASSERT_EQ(rs->GetState(), adStateOpen);
  // The rows are not all read when the set is opened, so the count is unknown and reported as -1.
  EXPECT_EQ(rs->GetRecordCount(), -1);
  FieldPtr n = rs->GetFields()->GetItem(L"N"), t = rs->GetFields()->GetItem(L"T");
  rs->MoveFirst(); // still on the first row: allowed
  long expected = 0;
  std::size_t mostHeld = 0;
  bool sawCursorFetch = false;
  for (; !rs->GetadoEOF(); rs->MoveNext()) {
    ++expected;
    // Checked on every row: at least the current row is held, and never more than one block,
    // although the set is 400 blocks long.
    const std::size_t held = platform::db::RowsHeld(rs);
    ASSERT_GE(held, 1u);
    ASSERT_LE(held, 500u) << "at row " << expected;
    mostHeld = std::max(mostHeld, held);
    ASSERT_EQ(static_cast<long>(n->GetValue()), expected);
    ASSERT_EQ(Text(t->GetValue()), L"row " + std::to_wstring(expected));
    // Row 1000 is the last of the second block, so by now the server has been asked for rows
    // beyond the first. One sample is enough, and it spares a query per row.
    if (expected == 1000) {
      // The server reads the rows out of a cursor, a block per request (the driver's statement
      // stays the last one of its session while the rows are read).
      for (std::wstring query : Statements(watcher, false)) {
        // Lower-cased in the loop's own copy, so the search works however the driver writes the
        // keyword.
        for (wchar_t& ch : query)
          ch = static_cast<wchar_t>(std::towlower(ch));
        sawCursorFetch = sawCursorFetch || query.find(L"fetch") != std::wstring::npos;
      }
    }
  }
  EXPECT_EQ(expected, 200000);
  // Together with the upper bound above this shows that full blocks are fetched, not just smaller
  // ones.
  EXPECT_EQ(mostHeld, 500u);
  EXPECT_TRUE(sawCursorFetch);
  // Past its first block it cannot go back.
  try {
    rs->MoveFirst();
    ADD_FAILURE() << "moved back";
  } catch (const _com_error& e) {
    EXPECT_EQ(e.Error(), adErrFeatureNotAvailable);
  }
  rs->Close();
  // Closing releases the rows of the last block as well.
  EXPECT_EQ(platform::db::RowsHeld(rs), 0u);
}

TEST_F(AdoTest, AClientOrStaticCursorReadsEveryRowForAnExactCount)
{
  const FetchBlock block(100);
  _ConnectionPtr c = Open();
  struct Case {
    CursorLocationEnum location;
    CursorTypeEnum type;
  };
  // Either a client location or a static type is enough to have the whole set read at open: all
  // 5000 rows are held although the block is 100.
  for (const Case& k : {Case{adUseClient, adOpenStatic}, Case{adUseClient, adOpenForwardOnly},
                        Case{adUseServer, adOpenStatic}}) {
    _RecordsetPtr rs(L"ADODB.Recordset");
    rs->PutCursorLocation(k.location);
    rs->Open(L"SELECT g AS \"N\" FROM generate_series(1, 5000) g", _variant_t(c), k.type, adLockReadOnly,
             adCmdText);
    EXPECT_EQ(rs->GetRecordCount(), 5000);
    EXPECT_EQ(platform::db::RowsHeld(rs), 5000u);
    long last = 0;
    for (; !rs->GetadoEOF(); rs->MoveNext())
      last = static_cast<long>(rs->GetFields()->GetItem(0L)->GetValue());
    EXPECT_EQ(last, 5000);
    // Going back after the end works here because every row is still held, unlike with the
    // forward-only server cursor.
    rs->MoveFirst();
    EXPECT_EQ(static_cast<long>(rs->GetFields()->GetItem(0L)->GetValue()), 1);
  }
}

TEST_F(AdoTest, TextColumnsArriveAsLongTextReadWhole)
{
  // Five rows in blocks of two take three fetches, so the long texts are read in later blocks as
  // well as in the first.
  const FetchBlock block(2);
  Sql("CREATE TABLE notes(id int, body text, tag varchar(8));"
      "INSERT INTO notes SELECT g, repeat('ab', 50000) || g, 't' || g FROM generate_series(1, 5) g;");
  _ConnectionPtr c = Open();
  _RecordsetPtr rs(L"ADODB.Recordset");
  rs->PutCursorLocation(adUseServer);
  rs->Open(L"SELECT body AS \"Body\", tag AS \"Tag\" FROM notes ORDER BY id", _variant_t(c), adOpenForwardOnly,
           adLockReadOnly, adCmdText);
  FieldPtr body = rs->GetFields()->GetItem(L"Body");
  EXPECT_EQ(body->GetType(), adLongVarWChar);
  int row = 0;
  for (; !rs->GetadoEOF(); rs->MoveNext()) {
    ++row;
    const std::wstring text = Text(body->GetValue());
    // 50,000 repeats of two letters and one digit for the row make 100,001 characters.
    ASSERT_EQ(text.size(), 100001u);
    // The last three characters end with the row's own digit, so a text that was cut or left over
    // from another row shows.
    EXPECT_EQ(text.substr(99998), L"ab" + std::to_wstring(row));
    EXPECT_EQ(Text(rs->GetFields()->GetItem(L"Tag")->GetValue()), L"t" + std::to_wstring(row));
  }
  EXPECT_EQ(row, 5);
}

// --- binary columns -------------------------------------------------------------------------

// The bytes a byte-array variant holds; "<vt N>" for any other value.
std::string BytesOf(const _variant_t& v)
{
  if (v.vt != (VT_ARRAY | VT_UI1))
    return "<vt " + std::to_string(v.vt) + ">";
  // If a bound cannot be read it stays -1, and a lower bound of -1 ends up in the error text
  // below.
  LONG lower = -1, upper = -1;
  SafeArrayGetLBound(v.parray, 1, &lower);
  SafeArrayGetUBound(v.parray, 1, &upper);
  void* data = nullptr;
  // The bound is tested first, so the data is locked only when the length can be computed as upper
  // + 1. An array with no elements has an upper bound of -1 and gives length 0.
  if (lower != 0 || FAILED(SafeArrayAccessData(v.parray, &data)))
    return "<bounds " + std::to_string(lower) + ">";
  std::string out(static_cast<const char*>(data), static_cast<std::size_t>(upper + 1));
  // The array belongs to the variant, which cannot destroy it while it is locked, so each access
  // must be paired with this call.
  SafeArrayUnaccessData(v.parray);
  return out;
}

// Every byte value in turn, `length` bytes long.
std::string Pattern(std::size_t length, unsigned seed)
{
  std::string out(length, '\0');
  // 7 has no common factor with 256, so all 256 values appear before the sequence repeats; the
  // seed sets the start, for example 3, 10, 17 for seed 3. The SQL that fills the objects table
  // uses the same formula, and the two must stay in step.
  for (std::size_t i = 0; i < length; ++i)
    out[i] = static_cast<char>((i * 7 + seed) & 0xFF);
  return out;
}

// The recordset limits while it lives (the defaults after).
class ValueLimit {
public:
  ValueLimit(std::size_t maxBytes, std::size_t maxValueBytes)
  {
    platform::db::SetRecordsetLimits(maxBytes, maxValueBytes);
  }
  // Sets fixed defaults, not the values found at construction, so guards of this type must not be
  // nested.
  ~ValueLimit() { platform::db::SetRecordsetLimits(std::size_t(1) << 30, std::size_t(64) << 20); }
  ValueLimit(const ValueLimit&) = delete;
  ValueLimit& operator=(const ValueLimit&) = delete;
};

// A stored object table as the machine-object procedures read it: an id and a byte string, with
// a NULL, an empty one, one with every byte value (zero among them) and one of many read pieces.
class AdoBinaryTest : public AdoTest {
protected:
  void SetUp() override
  {
    // The base creates the database that the statements below run in.
    AdoTest::SetUp();
    // Each body is built from single bytes computed as in Pattern: row 3 equals Pattern(512, 3)
    // and row 4 Pattern(300000, 4). The ORDER BY inside the aggregate is needed, since without it
    // the bytes could be joined in any order.
    Sql("CREATE TABLE objects(id int, body bytea);"
        "INSERT INTO objects VALUES (1, NULL), (2, ''::bytea),"
        " (3, (SELECT string_agg(set_byte('\\x00'::bytea, 0, (g * 7 + 3) % 256), ''::bytea ORDER BY g)"
        "      FROM generate_series(0, 511) g)),"
        " (4, (SELECT string_agg(set_byte('\\x00'::bytea, 0, (g * 7 + 4) % 256), ''::bytea ORDER BY g)"
        "      FROM generate_series(0, 299999) g));"
        "CREATE FUNCTION public.\"uspObjects\"(first integer)"
        " RETURNS TABLE(\"Id\" integer, \"Object\" bytea) LANGUAGE sql STABLE AS"
        " $$ SELECT id, body FROM objects WHERE id >= first ORDER BY id $$;");
  }
  _RecordsetPtr OpenObjects(const _ConnectionPtr& c, CursorLocationEnum location, CursorTypeEnum type,
                            int first = 1)
  {
    _CommandPtr command(L"ADODB.Command");
    command->PutCommandType(adCmdStoredProc);
    command->PutCommandText(L"public.uspObjects");
    command->GetParameters()->Append(
        command->CreateParameter(L"", adInteger, adParamReturnValue, 4, _variant_t(0)));
    // The function returns the rows with this id and above, so passing 3 skips the null and the
    // empty value.
    command->GetParameters()->Append(
        command->CreateParameter(L"", adInteger, adParamInput, 4, _variant_t(first)));
    command->PutRefActiveConnection(c);
    _RecordsetPtr rs(L"ADODB.Recordset");
    rs->PutCursorLocation(location);
    rs->Open(_variant_t(command), vtMissing, type, adLockReadOnly, adCmdStoredProc);
    return rs;
  }
};

TEST_F(AdoBinaryTest, BinaryColumnsArriveAsByteArraysOfTheirActualSize)
{
  // With one row per block, the server cursor has to fetch each value separately, next to a client
  // cursor that reads them all.
  const FetchBlock block(1);
  _ConnectionPtr c = Open();
  struct Case {
    const char* what;
    CursorLocationEnum location;
    CursorTypeEnum type;
  };
  for (const Case& k : {Case{"client cursor", adUseClient, adOpenStatic},
                        Case{"forward-only server cursor", adUseServer, adOpenForwardOnly}}) {
    SCOPED_TRACE(k.what);
    _RecordsetPtr rs = OpenObjects(c, k.location, k.type);
    FieldPtr id = rs->GetFields()->GetItem(0L), body = rs->GetFields()->GetItem(L"Object");
    EXPECT_TRUE(body->GetType() == adVarBinary || body->GetType() == adLongVarBinary) << body->GetType();
    struct Row {
      VARTYPE vt;
      std::string bytes;
    };
    // The first two rows both have size 0 and differ only in type: NULL stays VT_NULL, while an
    // empty byte string is an array with no elements.
    const Row rows[] = {{VT_NULL, ""},
                        {VT_ARRAY | VT_UI1, ""},
                        {VT_ARRAY | VT_UI1, Pattern(512, 3)},
                        {VT_ARRAY | VT_UI1, Pattern(300000, 4)}};
    std::size_t at = 0;
    for (; !rs->GetadoEOF(); rs->MoveNext(), ++at) {
      // Guards the index into the table should the recordset deliver more rows than expected; the
      // check after the loop catches fewer.
      ASSERT_LT(at, std::size(rows));
      const _variant_t v = body->GetValue();
      EXPECT_EQ(v.vt, rows[at].vt) << "row " << at;
      EXPECT_EQ(body->GetActualSize(), static_cast<LONG_PTR>(rows[at].bytes.size())) << "row " << at;
      if (v.vt != VT_NULL) {
        // Compared inside EXPECT_TRUE so that a mismatch does not print 300,000 bytes.
        EXPECT_TRUE(BytesOf(v) == rows[at].bytes) << "row " << at << ": bytes differ";
      }
      EXPECT_EQ(id->GetActualSize(), 4);
    }
    EXPECT_EQ(at, std::size(rows));
    EXPECT_THROW(body->GetActualSize(), _com_error); // past the end: no current record
  }
}

TEST_F(AdoBinaryTest, ActualSizeIsTheBytesOfEveryKindOfValue)
{
  _ConnectionPtr c = Open();
  _RecordsetPtr rs(L"ADODB.Recordset");
  rs->PutCursorLocation(adUseClient);
  rs->Open(L"SELECT 1::smallint AS a, 1::int AS b, 1::bigint AS c, 1.5::float8 AS d, true AS e,"
           L" now()::timestamp AS f, 'Gr\u00fcn \U0001F600'::text AS g, NULL::text AS h",
           _variant_t(c), adOpenStatic, adLockReadOnly, adCmdText);
  // The text counts in UTF-16 units: five characters and a surrogate pair.
  const LONG_PTR sizes[] = {2, 4, 8, 8, 2, 8, 14, 0};
  FieldsPtr fields = rs->GetFields();
  // Fatal, because the loop uses the field count to index the table of sizes. A boolean counts 2
  // bytes like VARIANT_BOOL, a date 8 like the double it is, and the text's seven units make 14.
  ASSERT_EQ(fields->GetCount(), static_cast<LONG>(std::size(sizes)));
  for (LONG i = 0; i < fields->GetCount(); ++i)
    EXPECT_EQ(fields->GetItem(i)->GetActualSize(), sizes[i]) << "column " << i;
}

TEST_F(AdoBinaryTest, AValuePastTheLimitFailsTheReadAndIsNeverCut)
{
  const FetchBlock block(1);
  _ConnectionPtr c = Open();
  {
    // The 512 bytes of row 3 are within the limit, the 300,000 of row 4 are not.
    const ValueLimit limit(std::size_t(1) << 30, 512);
    _RecordsetPtr client(L"ADODB.Recordset");
    try {
      // A client cursor reads every row during the open, so the long value in row 4 makes the open
      // itself fail.
      client = OpenObjects(c, adUseClient, adOpenStatic);
      ADD_FAILURE() << "opened with a value past the limit";
    } catch (const _com_error& e) {
      EXPECT_EQ(e.Error(), E_OUTOFMEMORY);
      const std::wstring text(e.Description());
      // The message has to name the column and the limit, so that the value at fault can be found.
      EXPECT_NE(text.find(L"column Object"), std::wstring::npos) << Narrow(text);
      EXPECT_NE(text.find(L"512 bytes"), std::wstring::npos) << Narrow(text);
    }
    // A server cursor reads the rows within the limit and fails the step to the long one.
    _RecordsetPtr forward = OpenObjects(c, adUseServer, adOpenForwardOnly, 3);
    EXPECT_EQ(BytesOf(forward->GetFields()->GetItem(1L)->GetValue()), Pattern(512, 3));
    EXPECT_THROW(forward->MoveNext(), _com_error);
    // The failed step leaves no current record; the row before it must not be read as if it were
    // the next one.
    EXPECT_THROW(forward->GetFields()->GetItem(1L)->GetValue(), _com_error);
  }
  {
    // The bytes of binary values count towards what a recordset holds at a time: every row of
    // a client cursor is too much, the long row alone in a server cursor's block is not.
    const ValueLimit limit(300300, std::size_t(1) << 20);
    // The two long bodies come to 300,512 bytes, more than the 300,300 allowed. Row 4 alone, with
    // 300,000, fits. The limit for a single value is set well above both, so only the total can
    // fail.
    EXPECT_THROW(OpenObjects(c, adUseClient, adOpenStatic), _com_error);
    _RecordsetPtr forward = OpenObjects(c, adUseServer, adOpenForwardOnly);
    std::size_t longest = 0;
    for (; !forward->GetadoEOF(); forward->MoveNext())
      longest = std::max(longest, BytesOf(forward->GetFields()->GetItem(1L)->GetValue()).size());
    // Row 1 is NULL and gives only a short marker text from BytesOf, which cannot affect the
    // maximum.
    EXPECT_EQ(longest, 300000u);
  }
  // The connection goes on with the defaults.
  _RecordsetPtr rs = OpenObjects(c, adUseClient, adOpenStatic);
  EXPECT_EQ(rs->GetRecordCount(), 4);
}

TEST_F(AdoTest, ClosingTheConnectionClosesItsOpenServerCursor)
{
  // Ten of the hundred rows are fetched, so the cursor is still open on the server when the
  // connection closes.
  const FetchBlock block(10);
  _ConnectionPtr c = Open();
  _RecordsetPtr rs(L"ADODB.Recordset");
  rs->Open(L"SELECT g AS \"N\" FROM generate_series(1, 100) g", _variant_t(c), adOpenForwardOnly,
           adLockReadOnly, adCmdText);
  ASSERT_EQ(rs->GetState(), adStateOpen);
  c->Close();
  EXPECT_EQ(rs->GetState(), adStateClosed);
  EXPECT_THROW(rs->MoveNext(), _com_error);
  // The connection has already closed the recordset, so closing it once more is an error.
  EXPECT_THROW(rs->Close(), _com_error);
  // The connection opens again and serves a new cursor.
  c->Open(ConnectionString().c_str(), L"", L"", adConnectUnspecified);
  rs->Open(L"SELECT 7 AS \"N\"", _variant_t(c), adOpenForwardOnly, adLockReadOnly, adCmdText);
  EXPECT_EQ(static_cast<long>(rs->GetFields()->GetItem(0L)->GetValue()), 7);
}

TEST_F(AdoTest, ABlockThatFailsToFetchEndsTheSetAndTheConnectionGoesOn)
{
  // Rows 1 and 2 come in the first block; row 3 divides by zero when the second is fetched.
  const FetchBlock block(2);
  _ConnectionPtr c = Open();
  _RecordsetPtr rs(L"ADODB.Recordset");
  rs->Open(L"SELECT 10 / (3 - g) AS \"N\" FROM generate_series(1, 6) g", _variant_t(c), adOpenForwardOnly,
           adLockReadOnly, adCmdText);
  FieldPtr n = rs->GetFields()->GetItem(L"N");
  // 10 / (3 - 1) is 5 and 10 / (3 - 2) is 10; the third row would divide by zero.
  EXPECT_EQ(static_cast<long>(n->GetValue()), 5);
  rs->MoveNext();
  EXPECT_EQ(static_cast<long>(n->GetValue()), 10);
  std::wstring text;
  try {
    rs->MoveNext();
    ADD_FAILURE() << "the failing block was taken for rows";
  } catch (const _com_error& e) {
    text = std::wstring(e.Description());
  }
  // 22012 is the SQLSTATE for division by zero.
  EXPECT_NE(text.find(L"22012"), std::wstring::npos) << std::string(text.begin(), text.end());
  // No row of the failed block, nor the last good one, stands as current; the set has ended.
  EXPECT_TRUE(rs->GetadoEOF());
  EXPECT_THROW(n->GetValue(), _com_error);
  // Another step throws instead of trying the fetch again, and the end-of-set state stays as it
  // is.
  EXPECT_THROW(rs->MoveNext(), _com_error);
  EXPECT_TRUE(rs->GetadoEOF());
  rs->Close();
  rs->Open(L"SELECT 7 AS \"N\"", _variant_t(c), adOpenForwardOnly, adLockReadOnly, adCmdText);
  EXPECT_EQ(static_cast<long>(rs->GetFields()->GetItem(0L)->GetValue()), 7);
}

TEST_F(AdoTest, AConnectionClosedWhileAnotherThreadLetsItsRecordsetsGoUsesNoneOfThemAfterward)
{
  // The closing connection detaches the recordsets it holds while another thread closes and
  // destroys them: each is detached whole or leaves first (run under the address and thread
  // checkers, a recordset used after it was freed shows).
  const FetchBlock block(5);
  // Which thread gets to a recordset first varies from run to run, so the race is repeated to
  // cover different orders.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    _ConnectionPtr c = Open();
    std::vector<_RecordsetPtr> sets;
    for (int i = 0; i < 4; ++i) {
      _RecordsetPtr rs(L"ADODB.Recordset");
      rs->Open(L"SELECT g AS \"N\" FROM generate_series(1, 50) g", _variant_t(c), adOpenForwardOnly,
               adLockReadOnly, adCmdText);
      sets.push_back(rs);
    }
    // Holds the other thread until the main one is about to close, so that the two overlap instead
    // of running one after the other.
    std::atomic<bool> go{false};
    std::thread other([&] {
      while (!go)
        std::this_thread::yield();
      for (_RecordsetPtr& rs : sets) {
        try {
          rs->Close();
        } catch (const _com_error&) {
          // Closed by the connection already.
        }
        // The vector holds the test's last reference to each recordset, so this destroys it,
        // possibly while the connection is still closing.
        rs = nullptr;
      }
    });
    go = true;
    c->Close();
    // The thread uses the vector by reference, so it must have ended before the round's locals are
    // destroyed.
    other.join();
    EXPECT_EQ(c->GetState(), adStateClosed);
  }
}

// --- asynchronous open and cancel ---------------------------------------------------------------

// The cancel retry period of the test: milliseconds, restored after it.
class CancelRetry {
public:
  explicit CancelRetry(std::chrono::milliseconds period) { platform::db::SetCancelRetryPeriod(period); }
  // Returns to a fixed 50 milliseconds, not to the period found at construction.
  ~CancelRetry() { platform::db::SetCancelRetryPeriod(std::chrono::milliseconds(50)); }
  CancelRetry(const CancelRetry&) = delete;
  CancelRetry& operator=(const CancelRetry&) = delete;
};

// Turns a thrown _com_error into its code so that it can be compared like a return value. S_OK
// means nothing was thrown, and the text is then left untouched; other exceptions pass through.
HRESULT ErrorOf(const std::function<void()>& call, std::wstring* text = nullptr)
{
  try {
    call();
  } catch (const _com_error& e) {
    if (text)
      *text = std::wstring(e.Description());
    return e.Error();
  }
  return S_OK;
}

// Shorter than the 30-second sleep used below, so a sleeping statement that disappears within this
// time was cancelled and did not simply finish.
constexpr auto kServerWait = std::chrono::seconds(20);

// A recordset whose asynchronous open sleeps on the server for longer than any test runs, once
// the server is seen running it (none when it is not seen).
_RecordsetPtr StartSleeping(const _ConnectionPtr& c, const _ConnectionPtr& watcher, CursorLocationEnum location,
                            CursorTypeEnum type)
{
  _RecordsetPtr rs(L"ADODB.Recordset");
  rs->PutCursorLocation(location);
  rs->Open(L"SELECT pg_sleep(30) AS \"S\"", _variant_t(c), type, adLockReadOnly, static_cast<LONG>(adCmdText) | adAsyncExecute);
  // Waiting until the server reports the statement as active makes sure that a later cancel hits a
  // running statement, not one still on its way. The watcher has to be a separate connection
  // because the first one is busy.
  if (!testsupport::WaitFor([&] { return AdoTest::Running(watcher, L"pg_sleep(30)"); }, kServerWait))
    return nullptr;
  return rs;
}

TEST_F(AdoTest, AnAsynchronousOpenExecutesUntilItsFirstBlockIsRead)
{
  const FetchBlock block(50);
  _ConnectionPtr c = Open();
  // The advisory lock belongs to this connection's session, so the statement on the other
  // connection has to wait for it.
  _ConnectionPtr holder = Open();
  _ConnectionPtr watcher = Open();
  // The statement waits for a lock the test holds, so it is surely still executing.
  _RecordsetPtr lock(L"ADODB.Recordset");
  lock->Open(L"SELECT pg_advisory_lock(4711) AS \"L\"", _variant_t(holder), adOpenStatic, adLockReadOnly,
             adCmdText);
  _CommandPtr command(L"ADODB.Command");
  command->PutCommandText(L"SELECT pg_advisory_lock(4711) AS \"L\", g AS \"N\" FROM generate_series(1, 120) g");
  command->PutCommandType(adCmdText);
  command->PutRefActiveConnection(c);
  _RecordsetPtr rs(L"ADODB.Recordset");
  rs->PutCursorLocation(adUseServer);
  EXPECT_EQ(rs->Open(_variant_t(command), vtMissing, adOpenForwardOnly, adLockReadOnly, static_cast<LONG>(adCmdText) | adAsyncExecute),
            S_OK);
  ASSERT_TRUE(testsupport::WaitFor([&] { return Running(watcher, L"generate_series(1, 120)"); }, kServerWait));
  EXPECT_EQ(rs->GetState(), adStateExecuting);
  // While the statement runs, reading is refused as still executing, and changing the cursor
  // location is refused as on an open object.
  EXPECT_EQ(ErrorOf([&] { rs->GetadoEOF(); }), adErrStillExecuting);
  EXPECT_EQ(ErrorOf([&] { rs->GetFields(); }), adErrStillExecuting);
  EXPECT_EQ(ErrorOf([&] { rs->PutCursorLocation(adUseClient); }), adErrObjectOpen);
  EXPECT_EQ(platform::db::RowsHeld(rs), 0u);
  // Closes only the recordset; the lock stays with the session until the unlock below, which must
  // therefore use the same connection.
  lock->Close();
  lock->Open(L"SELECT pg_advisory_unlock(4711) AS \"U\"", _variant_t(holder), adOpenStatic, adLockReadOnly,
             adCmdText);
  ASSERT_TRUE(testsupport::WaitFor([&] { return rs->GetState() != adStateExecuting; }, kServerWait));
  ASSERT_EQ(rs->GetState(), adStateOpen);
  // The state leaves executing only when the first block is in, so 50 of the 120 rows are already
  // held.
  EXPECT_EQ(platform::db::RowsHeld(rs), 50u);
  long n = 0;
  // The remaining rows come in blocks of 50 and 20 while stepping, as after a synchronous open.
  for (; !rs->GetadoEOF(); rs->MoveNext())
    EXPECT_EQ(static_cast<long>(rs->GetFields()->GetItem(L"N")->GetValue()), ++n);
  EXPECT_EQ(n, 120);
}

TEST_F(AdoTest, CancelFromAnotherThreadEndsTheStatementAndTheConnectionGoesOn)
{
  const CancelRetry retry(std::chrono::milliseconds(5));
  _ConnectionPtr c = Open();
  _ConnectionPtr watcher = Open();
  _RecordsetPtr rs = StartSleeping(c, watcher, adUseServer, adOpenForwardOnly);
  ASSERT_TRUE(rs);
  const auto started = std::chrono::steady_clock::now();

  // The caller waits as a query does: while executing and not told to stop, one wait at a time.
  std::mutex m;
  std::condition_variable told;
  bool cancelled = false;
  HRESULT cancelResult = E_FAIL;
  std::thread canceller([&] {
    // The raw form returns its HRESULT instead of throwing; an exception that escaped this thread
    // would end the process.
    cancelResult = rs->raw_Cancel();
    std::lock_guard lock(m);
    cancelled = true;
    told.notify_all();
  });
  {
    std::unique_lock lock(m);
    // The wait releases the mutex, which the canceller needs to set its flag. The timeout matters
    // because a change of the recordset's state does not by itself signal the condition variable.
    while (rs->GetState() == adStateExecuting && !cancelled)
      told.wait_for(lock, std::chrono::milliseconds(5));
    // The state can change before the cancel call has returned, so the flag is awaited as well.
    told.wait(lock, [&] { return cancelled; });
  }
  canceller.join();
  // Read only after the join, which makes the other thread's write visible here.
  EXPECT_EQ(cancelResult, S_OK);
  // Cancel has joined the statement's thread: the recordset is closed at once, not a wait later.
  EXPECT_EQ(rs->GetState(), adStateClosed);
  // Well under the 30 seconds of the sleep, so the statement was cut short.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
  std::wstring text;
  EXPECT_EQ(ErrorOf([&] { rs->GetadoEOF(); }, &text), E_ABORT);
  // 57014 is PostgreSQL's code for a cancelled query; the first use of the recordset afterwards
  // reports it.
  EXPECT_NE(text.find(L"57014"), std::wstring::npos) << std::string(text.begin(), text.end());
  EXPECT_FALSE(Running(watcher, L"pg_sleep(30)"));
  // The same connection serves the next statement.
  rs->Open(L"SELECT 5 AS \"V\"", _variant_t(c), adOpenForwardOnly, adLockReadOnly, adCmdText);
  EXPECT_EQ(static_cast<long>(rs->GetFields()->GetItem(0L)->GetValue()), 5);
}

TEST_F(AdoTest, CloseDestructionOrADisconnectDuringAnAsynchronousOpenCancelsAndJoins)
{
  const CancelRetry retry(std::chrono::milliseconds(5));
  _ConnectionPtr watcher = Open();
  enum class End { Close, Destroy, Disconnect };
  // Each way of ending gets a new connection and a new sleeping statement, so that none relies on
  // the state left by the one before.
  for (End end : {End::Close, End::Destroy, End::Disconnect}) {
    SCOPED_TRACE(static_cast<int>(end));
    _ConnectionPtr c = Open();
    _RecordsetPtr rs = StartSleeping(c, watcher, adUseClient, adOpenStatic);
    ASSERT_TRUE(rs);
    ASSERT_EQ(rs->GetState(), adStateExecuting);
    switch (end) {
    case End::Close:
      EXPECT_EQ(rs->Close(), S_OK);
      EXPECT_EQ(rs->GetState(), adStateClosed);
      break;
    case End::Destroy:
      // Drops the test's reference while the open is still running, so the cancelling and joining
      // has to happen during destruction.
      rs = nullptr;
      break;
    case End::Disconnect:
      c->Close();
      EXPECT_EQ(rs->GetState(), adStateClosed);
      // Opened again because the statement after the switch needs a working connection in every
      // case.
      c->Open(ConnectionString().c_str(), L"", L"", adConnectUnspecified);
      break;
    }
    // The watcher's view can lag behind the cancel for a moment, so the end is waited for and not
    // checked once.
    ASSERT_TRUE(testsupport::WaitFor([&] { return !Running(watcher, L"pg_sleep(30)"); }, kServerWait));
    // A new recordset, because the old one no longer exists in the destroy case.
    _RecordsetPtr next(L"ADODB.Recordset");
    next->Open(L"SELECT 6 AS \"V\"", _variant_t(c), adOpenForwardOnly, adLockReadOnly, adCmdText);
    EXPECT_EQ(static_cast<long>(next->GetFields()->GetItem(0L)->GetValue()), 6);
  }
}

TEST_F(AdoTest, AnAsynchronousOpenThatFailsClosesAndReportsTheFailure)
{
  _ConnectionPtr c = Open();
  _RecordsetPtr rs(L"ADODB.Recordset");
  // The open itself does not throw for a bad statement; the error is kept and reported at the
  // first use after the state has changed.
  rs->Open(L"SELECT * FROM no_such_table", _variant_t(c), adOpenForwardOnly, adLockReadOnly,
           static_cast<LONG>(adCmdText) | adAsyncExecute);
  ASSERT_TRUE(testsupport::WaitFor([&] { return rs->GetState() != adStateExecuting; }, kServerWait));
  EXPECT_EQ(rs->GetState(), adStateClosed);
  std::wstring text;
  EXPECT_EQ(ErrorOf([&] { rs->GetadoEOF(); }, &text), DB_E_ERRORSINCOMMAND);
  EXPECT_NE(text.find(L"42P01"), std::wstring::npos);
  // A statement without rows, run asynchronously, leaves it closed without a failure.
  rs->Open(L"CREATE TEMP TABLE t(x int)", _variant_t(c), adOpenForwardOnly, adLockReadOnly,
           static_cast<LONG>(adCmdText) | adAsyncExecute);
  ASSERT_TRUE(testsupport::WaitFor([&] { return rs->GetState() != adStateExecuting; }, kServerWait));
  // The code is that of a merely closed object, so the failure kept from the earlier open has not
  // carried over to this one.
  EXPECT_EQ(ErrorOf([&] { rs->GetadoEOF(); }), adErrObjectClosed);
}

} // namespace

// Quotes are needed for a semicolon, a quote character, or a blank at either end; a blank inside
// needs none. Double quotes are the usual choice, and single quotes are used when the value holds
// only double ones. With both kinds, double quotes enclose the value and those inside are doubled,
// so both'" is written as "both'""".
TEST(ConnectionString, ValuesAreQuotedOnlyWhenTheyWouldSpill)
{
  const struct {
    const wchar_t* value;
    const wchar_t* written;
  } cases[] = {
      {L"plain", L"plain"},           {L"a;b", L"\"a;b\""},
      {L"it's", L"\"it's\""},         {L"say \"hi\"", L"'say \"hi\"'"},
      {L" lead", L"\" lead\""},       {L"trail ", L"\"trail \""},
      {L"both'\"", L"\"both'\"\"\""}, {L"in side", L"in side"},
      {L"", L""},                     {L"x;PWD=y", L"\"x;PWD=y\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::db::QuoteConnectionValue(c.value), c.written) << std::string(c.value, c.value + std::wcslen(c.value));
}
