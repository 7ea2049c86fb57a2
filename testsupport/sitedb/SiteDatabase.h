// A site database for the tests of the site-database library: a fresh database of the test
// program's cluster holding the "slo" schema the library calls. One database serves every
// schema variant: the version table says which one it is, and every procedure of every variant
// is there.
//
// The procedures are `LANGUAGE sql STABLE` functions whose names and columns are quoted and
// case-exact, as the library's calls name them. Each one first records its call (the procedure
// and its arguments as text, "NULL" for a database NULL) in slo."CallLog", then returns its rows
// from the tables below; tests read the log with Calls().
//
// Tables (all columns nullable, rows returned in the order they were added):
//   "DatabaseVersion"   ("VersionSeqno", "VersionString")
//   "Site"              ("Site_Id", "Name")
//   "Machine"           ("Site_Id", "Machine_Id", "Name", "Type")
//   "Material", "Operator", "Delay", "Activity"
//                       ("Site_Id", "<Kind>_Id", "Name", "Version")
//   "MachineObject"     ("Site_Id", "Machine_Id", "Client_Id", "ValidFrom", "Object" bytea)
//
// Tests of further queries add their procedures with Define(), built by ProcedureSql() so that
// they log their calls the same way (or, for a plan a test measures, unlogged), and their own
// tables with Sql().
#pragma once

#include "testsupport/PostgresCluster.h"

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace testsupport::sitedb {

// A text as an SQL literal (E'...' with quotes and backslashes escaped); NULL for none.
std::string Literal(const std::optional<std::string>& text);
// Bytes as a bytea literal ('\x..'::bytea).
std::string BytesLiteral(const std::string& bytes);

// One parameter of a procedure: its SQL type ("smallint", "integer", "bigint", "timestamp").
struct Parameter {
  std::string type;
};

enum class Logging { Logged, Unlogged };
// (Re)creates slo."<name>"(<parameters>) RETURNS TABLE(<columns>) LANGUAGE sql STABLE whose
// last statement is `select` (which may use $1, $2, ...). A logged procedure first records its
// call. An unlogged one is that SELECT alone, which the server inlines into the calling query
// (EXPLAIN then shows the procedure's own scans): for procedures whose plan a test measures.
std::string ProcedureSql(const std::string& name, const std::vector<Parameter>& parameters,
                         const std::string& columns, const std::string& select,
                         Logging logging = Logging::Logged);

// What the log holds of one call: the procedure's name and its arguments joined by '|'.
struct Call {
  std::string procedure;
  std::string arguments;
  bool operator==(const Call&) const = default;
};
void PrintTo(const Call& call, std::ostream* out);

enum class Catalogue { Material, Operator, Delay, Activity };
// "Material", "Operator", "Delay", "Activity".
const char* CatalogueName(Catalogue kind);

class SiteDatabase {
public:
  // Creates the database (a fresh name for the running test unless one is given) and writes the
  // schema; a failure fails the test and leaves Ready() false.
  explicit SiteDatabase(const PostgresCluster& cluster, std::string name = {});

  bool Ready() const { return m_ready; }
  const std::string& Name() const { return m_name; }
  const PostgresCluster& Cluster() const { return m_cluster; }

  // Runs SQL on the database; a failure fails the test (with psql's output) and returns false.
  bool Sql(const std::string& sql) const;
  // Adds (or replaces) a procedure made by ProcedureSql.
  bool Define(const std::string& procedureSql) const { return Sql(procedureSql); }
  // Removes a procedure (every overload of the name).
  bool Drop(const std::string& procedure) const;

  // ---- rows ----
  bool AddVersion(std::optional<int> seqno, const std::string& text) const;
  bool AddSite(std::optional<int> id, const std::optional<std::string>& name) const;
  bool AddMachine(int site, std::optional<int> id, const std::optional<std::string>& name,
                  const std::optional<std::string>& type) const;
  bool AddCatalogueRow(Catalogue kind, int site, std::optional<int> id,
                       const std::optional<std::string>& name, long long version = 1) const;
  // A stored machine object: the bytes as they are (none: a database NULL). `validFrom` is a
  // timestamp text ("2024-05-01 08:00:00"); the lookups return the objects in force at the asked
  // time, the latest first.
  bool AddMachineObject(int site, int machineId, int clientId, const std::string& validFrom,
                        const std::optional<std::string>& bytes) const;
  // The same with the bytes of a file the test wrote (a machine file).
  bool AddMachineObjectFromFile(int site, int machineId, int clientId, const std::string& validFrom,
                                const std::filesystem::path& file) const;

  // ---- the call log ----
  std::vector<Call> Calls() const;
  bool ClearCalls() const;

private:
  const PostgresCluster& m_cluster;
  std::string m_name;
  bool m_ready = false;
};

} // namespace testsupport::sitedb
