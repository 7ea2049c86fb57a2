/*
 * Makes site databases for tests and turns added rows, procedure definitions and log reads into
 * SQL text run through the cluster. The constructor copies a database from a template that
 * SchemaTemplate builds once per cluster folder in this program, and Ready() tells whether that
 * worked. The Add functions fill the tables, the procedures built by ProcedureSql answer from
 * them, and Calls() reads back what the logged ones recorded. A failed statement is reported as a
 * non-fatal test failure with a false or empty result, so the test runs on unless it checks.
 */
#include "testsupport/sitedb/SiteDatabase.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>

namespace testsupport::sitedb {

namespace {

// The word NULL goes out unquoted, so the column receives a database NULL and not a text.
std::string Number(std::optional<int> value)
{
  return value ? std::to_string(*value) : "NULL";
}

// The tables, the log and the logging helper. The helper is a volatile function of its own: a
// stable function may not write, but it may call one that does.
const char* const kTables = R"sql(
CREATE SCHEMA slo;
CREATE TABLE slo."CallLog"("Seq" bigserial PRIMARY KEY, "Procedure" text NOT NULL, "Arguments" text NOT NULL);
CREATE FUNCTION slo."logCall"(procedure text, arguments text) RETURNS void LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  INSERT INTO slo."CallLog"("Procedure", "Arguments") VALUES (procedure, arguments);
END $$;
CREATE TABLE slo."DatabaseVersion"("Seq" serial PRIMARY KEY, "VersionSeqno" integer, "VersionString" text);
CREATE TABLE slo."Site"("Seq" serial PRIMARY KEY, "Site_Id" integer, "Name" text);
CREATE TABLE slo."Machine"("Seq" serial PRIMARY KEY, "Site_Id" smallint, "Machine_Id" integer, "Name" text,
                           "Type" text);
CREATE TABLE slo."MachineObject"("Seq" serial PRIMARY KEY, "Site_Id" smallint, "Machine_Id" integer,
                                 "Client_Id" integer, "ValidFrom" timestamp, "Object" bytea);
)sql";

// The kind names both the table and its id column: Delay gives slo."Delay" with "Delay_Id".
// Procedures() and AddCatalogueRow build the same names, so a change here has to be made there
// too.
std::string CatalogueTable(const std::string& kind)
{
  return "CREATE TABLE slo.\"" + kind + "\"(\"Seq\" serial PRIMARY KEY, \"Site_Id\" smallint, \"" + kind +
         "_Id\" integer, \"Name\" text, \"Version\" bigint);\n";
}

// Puts the text of the schema's own procedures together. RETURNS TABLE takes the result columns by
// position, so each select list must keep the order and types of its column list.
std::string Procedures()
{
  std::string sql;
  sql += ProcedureSql("uspGetDatabaseVersion", {}, R"("VersionSeqno" integer, "VersionString" text)",
                      R"(SELECT "VersionSeqno", "VersionString" FROM slo."DatabaseVersion" ORDER BY "Seq")");
  sql += ProcedureSql("uspSiteSelectAll", {}, R"("Site_Id" integer, "Name" text)",
                      R"(SELECT "Site_Id", "Name" FROM slo."Site" ORDER BY "Seq")");
  // Both variants of the machine list answer the same rows: the machines of the site (the
  // period is logged; which machines were active in it is not what the library decides).
  for (const char* name : {"uspMachineSelectPeriod", "uspMachineSelectPeriod2"})
    sql += ProcedureSql(
        name, {{"smallint"}, {"timestamp"}, {"timestamp"}},
        R"("Machine_Id" integer, "Name" text, "Type" text)",
        R"(SELECT "Machine_Id", "Name", "Type" FROM slo."Machine" WHERE "Site_Id" = $1 ORDER BY "Seq")");
  // The comparison is strict: a row of version 1 is answered for a call since version 0 but not
  // for one since version 1. A row whose version is NULL is left out as well, because the
  // comparison is then not true.
  for (Catalogue kind : {Catalogue::Material, Catalogue::Operator, Catalogue::Delay, Catalogue::Activity}) {
    const std::string k = CatalogueName(kind);
    sql += ProcedureSql("usp" + k + "SelectSinceVersion", {{"smallint"}, {"bigint"}},
                        "\"" + k + "_Id\" integer, \"Name\" text",
                        "SELECT \"" + k + "_Id\", \"Name\" FROM slo.\"" + k +
                            "\" WHERE \"Site_Id\" = $1 AND \"Version\" > $2 ORDER BY \"Seq\"");
  }
  // The objects in force at the time: the latest one that began by then first.
  for (const auto& [name, key] : {std::pair{"uspMachineGetMachineObject", "Machine_Id"},
                                  std::pair{"uspClientGetMachineObject", "Client_Id"}})
    sql += ProcedureSql(
        name, {{"smallint"}, {"integer"}, {"timestamp"}}, R"("MachineObject_Id" integer, "Object" bytea)",
        std::string(R"(SELECT "Seq", "Object" FROM slo."MachineObject" WHERE "Site_Id" = $1 AND ")") + key +
            R"(" = $2 AND "ValidFrom" <= $3 ORDER BY "ValidFrom" DESC, "Seq")");
  return sql;
}

} // namespace

// Doubles quotes and backslashes, since an E'' literal treats the backslash as an escape: it's
// becomes E'it''s'. An empty text gives E'', which is not NULL.
std::string Literal(const std::optional<std::string>& text)
{
  if (!text)
    return "NULL";
  std::string out = "E'";
  for (char c : *text) {
    if (c == '\'' || c == '\\')
      out += c;
    out += c;
  }
  return out + "'";
}

// Two lower-case hex digits per byte: the bytes 4F 0A give '\x4f0a'::bytea. No bytes give
// '\x'::bytea, a value of length zero and not NULL.
std::string BytesLiteral(const std::string& bytes)
{
  static const char* const digits = "0123456789abcdef";
  std::string out = "'\\x";
  // The unsigned type matters: with a signed char, a byte of 0x80 or more would be negative and
  // index outside the digits.
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out + "'::bytea";
}

// The first three texts after the name go into the SQL as they are, so quoting inside them is up
// to the caller.
std::string ProcedureSql(const std::string& name, const std::vector<Parameter>& parameters,
                         const std::string& columns, const std::string& select, Logging logging)
{
  std::string list, arguments;
  // For smallint and bigint this gives the list "smallint, bigint" and the arguments "$1::text,
  // $2::text".
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    list += (i ? ", " : "") + parameters[i].type;
    arguments += (i ? ", $" : "$") + std::to_string(i + 1) + "::text";
  }
  // The third argument of array_to_string keeps NULLs visible: a call with 7 and NULL is logged as
  // 7|NULL, where without it the NULL would vanish and the log would read 7.
  const std::string logged =
      parameters.empty() ? "''" : "array_to_string(ARRAY[" + arguments + "]::text[], '|', 'NULL')";
  // The function is dropped first because PostgreSQL cannot replace one whose result columns
  // differ. The drop names the parameter types, so an overload with other parameters stays.
  return "DROP FUNCTION IF EXISTS slo.\"" + name + "\"(" + list + ");\nCREATE FUNCTION slo.\"" + name +
         "\"(" + list + ") RETURNS TABLE(" + columns + ") LANGUAGE sql STABLE AS $body$\n" +
         (logging == Logging::Logged ? "  SELECT slo.\"logCall\"(" + Literal(name) + ", " + logged + ");\n"
                                     : "") +
         "  " + select + ";\n$body$;\n";
}

// GoogleTest finds this overload by its name and prints a call as name(arguments) when a
// comparison fails.
void PrintTo(const Call& call, std::ostream* out)
{
  *out << call.procedure << "(" << call.arguments << ")";
}

// The names become parts of table, column and procedure names, so their spelling is part of the
// schema.
const char* CatalogueName(Catalogue kind)
{
  switch (kind) {
  case Catalogue::Material:
    return "Material";
  case Catalogue::Operator:
    return "Operator";
  case Catalogue::Delay:
    return "Delay";
  case Catalogue::Activity:
    return "Activity";
  }
  return "";
}

namespace {

// The order counts: kTables creates the schema itself, and PostgreSQL by default checks the body
// of an SQL function on creation, so the tables and the logging helper must exist before the
// procedures.
std::string Schema()
{
  std::string schema = kTables;
  for (Catalogue kind : {Catalogue::Material, Catalogue::Operator, Catalogue::Delay, Catalogue::Activity})
    schema += CatalogueTable(CatalogueName(kind));
  return schema + Procedures();
}

// The database every site database of a cluster is copied from: made, with the schema, by the
// first site database of this program on the cluster (a kept cluster's one from an earlier run
// is made again, since the schema may have changed since). Copying it is much faster than
// building the schema in every test's database. Empty when it cannot be made.
std::string SchemaTemplate(const PostgresCluster& cluster)
{
  static std::mutex lock;
  static std::set<std::string> made; // the clusters' folders
  const std::string name = "velmora_sitedb_template";
  // Held for the whole build, so a second thread waits for a finished template instead of dropping
  // one in the making.
  std::lock_guard guard(lock);
  const std::string folder = cluster.Folder().string();
  if (made.count(folder))
    return name;
  std::string out;
  // Once built it takes no connections: it is no site a server lists, and no session stays on
  // it to stop a copy.
  if (!cluster.Sql("postgres", "DROP DATABASE IF EXISTS " + name + ";", &out) || !cluster.CreateDatabase(name) ||
      !cluster.Sql(name, Schema(), &out) ||
      !cluster.Sql("postgres", "ALTER DATABASE " + name + " WITH ALLOW_CONNECTIONS false;", &out)) {
    ADD_FAILURE() << "cannot make the site database template:\n" << out;
    return {};
  }
  // Noted only after every step has worked, so after a failure the next site database tries again
  // from the start.
  made.insert(folder);
  return name;
}

} // namespace

// The cluster is kept by reference and must outlive this object. A failure of the template or of
// the copy leaves m_ready false.
SiteDatabase::SiteDatabase(const PostgresCluster& cluster, std::string name)
    : m_cluster(cluster), m_name(name.empty() ? PostgresCluster::DatabaseNameForTest() : std::move(name))
{
  const std::string schema = SchemaTemplate(m_cluster);
  if (schema.empty())
    return;
  if (!m_cluster.CreateDatabase(m_name, schema)) {
    ADD_FAILURE() << "cannot create the site database " << m_name;
    return;
  }
  m_ready = true;
}

bool SiteDatabase::Sql(const std::string& sql) const
{
  std::string out;
  if (m_cluster.Sql(m_name, sql, &out))
    return true;
  ADD_FAILURE() << "SQL failed on " << m_name << ":\n" << sql << "\n" << out;
  return false;
}

// A regprocedure turns into text with its argument types, so every overload is dropped by its full
// signature. When the name has no function the loop does nothing and the call still succeeds.
bool SiteDatabase::Drop(const std::string& procedure) const
{
  return Sql(
      "DO $$ DECLARE f regprocedure; BEGIN FOR f IN SELECT p.oid FROM pg_proc p JOIN pg_namespace n ON "
      "n.oid = p.pronamespace WHERE n.nspname = 'slo' AND p.proname = " +
      Literal(procedure) + " LOOP EXECUTE 'DROP FUNCTION ' || f; END LOOP; END $$;");
}

bool SiteDatabase::AddVersion(std::optional<int> seqno, const std::string& text) const
{
  return Sql("INSERT INTO slo.\"DatabaseVersion\"(\"VersionSeqno\", \"VersionString\") VALUES (" +
             Number(seqno) + ", " + Literal(text) + ");");
}

bool SiteDatabase::AddSite(std::optional<int> id, const std::optional<std::string>& name) const
{
  return Sql("INSERT INTO slo.\"Site\"(\"Site_Id\", \"Name\") VALUES (" + Number(id) + ", " + Literal(name) +
             ");");
}

// The column is a smallint, so a site outside -32768 to 32767 makes the insert fail.
bool SiteDatabase::AddMachine(int site, std::optional<int> id, const std::optional<std::string>& name,
                              const std::optional<std::string>& type) const
{
  return Sql("INSERT INTO slo.\"Machine\"(\"Site_Id\", \"Machine_Id\", \"Name\", \"Type\") VALUES (" +
             std::to_string(site) + ", " + Number(id) + ", " + Literal(name) + ", " + Literal(type) + ");");
}

bool SiteDatabase::AddCatalogueRow(Catalogue kind, int site, std::optional<int> id,
                                   const std::optional<std::string>& name, long long version) const
{
  const std::string k = CatalogueName(kind);
  return Sql("INSERT INTO slo.\"" + k + "\"(\"Site_Id\", \"" + k + "_Id\", \"Name\", \"Version\") VALUES (" +
             std::to_string(site) + ", " + Number(id) + ", " + Literal(name) + ", " +
             std::to_string(version) + ");");
}

bool SiteDatabase::AddMachineObject(int site, int machineId, int clientId, const std::string& validFrom,
                                    const std::optional<std::string>& bytes) const
{
  return Sql("INSERT INTO slo.\"MachineObject\"(\"Site_Id\", \"Machine_Id\", \"Client_Id\", \"ValidFrom\", "
             "\"Object\") VALUES (" +
             std::to_string(site) + ", " + std::to_string(machineId) + ", " + std::to_string(clientId) +
             ", " + Literal(validFrom) + "::timestamp, " +
             (bytes ? BytesLiteral(*bytes) : std::string("NULL")) + ");");
}

bool SiteDatabase::AddMachineObjectFromFile(int site, int machineId, int clientId,
                                            const std::string& validFrom,
                                            const std::filesystem::path& file) const
{
  // Binary mode keeps the bytes from newline translation. An empty file is stored as a bytea of
  // length zero, not as NULL.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << file;
    return false;
  }
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return AddMachineObject(site, machineId, clientId, validFrom, bytes);
}

// An empty list can mean that nothing was logged or that the read failed; only the second also
// fails the test.
std::vector<Call> SiteDatabase::Calls() const
{
  std::string out;
  std::vector<Call> calls;
  if (!m_cluster.Sql(
          m_name,
          "COPY (SELECT \"Procedure\", \"Arguments\" FROM slo.\"CallLog\" ORDER BY \"Seq\") TO STDOUT;",
          &out)) {
    ADD_FAILURE() << "cannot read the call log of " << m_name << ": " << out;
    return calls;
  }
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    // COPY writes one row per line with a tab between the columns and escapes tabs and line breaks
    // inside the values, so the first tab is the separator. The escapes are not undone: a
    // backslash in an argument comes back doubled.
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos)
      continue;
    calls.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  return calls;
}

// The sequence behind "Seq" is not reset, so later calls still sort in the order they were made.
bool SiteDatabase::ClearCalls() const
{
  return Sql("DELETE FROM slo.\"CallLog\";");
}

} // namespace testsupport::sitedb
