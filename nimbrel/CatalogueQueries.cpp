// The catalogue queries of the server: databases, sites, machines and the four catalogues of a
// site, each one call over the query connection.
#include "nimbrel/OleDate.h"
#include "nimbrel/ProcedureCall.h"
#include "nimbrel/TarvelloServerImpl.h"
#include "nimbrel/TraceComError.h"

namespace Nimbrel {

namespace {

// The list of a SQL Server: user databases in multi-user access that are online.
const wchar_t* const kServerDatabases = L"SELECT sdb.* FROM sys.databases sdb WHERE sdb.[name] NOT IN "
                                        L"(N'master', N'model', N'msdb', N'tempdb') AND "
                                        L"sdb.user_access = 0 and sdb.[state] = 0 ORDER BY sdb.[name]";
// The same on PostgreSQL: databases one may connect to, no templates, not the maintenance one.
const wchar_t* const kPostgresDatabases =
    L"SELECT datname::text AS \"name\" FROM pg_database WHERE datallowconn AND NOT datistemplate AND "
    L"datname <> 'postgres' ORDER BY datname";

} // namespace

// Only the exact, case-sensitive name "PostgreSQL" selects the pg_database query; any other
// product name gets the SQL Server one. Both queries must return a column called name, since
// GetDatabases asks for that column whichever text is chosen.
std::wstring cTarvelloServerImpl::DatabaseListQuery(const std::wstring& dbmsName)
{
  return dbmsName == L"PostgreSQL" ? kPostgresDatabases : kServerDatabases;
}

// Serves the row types that have id and name members. The name is taken by value and moved in, so
// a caller can hand over a temporary or a moved string without a copy; further members, such as a
// machine's type, are left to the caller.
template <class Row> Row cTarvelloServerImpl::MakeRow(std::uint32_t id, std::wstring name)
{
  Row row;
  row.id = id;
  row.name = std::move(name);
  return row;
}

// Appends to names without clearing it, so a caller that wants just this list passes an empty
// vector. Returns 0 when the query ran and 1 when the connection is not open, the product name
// cannot be read or the query fails.
long cTarvelloServerImpl::GetDatabases(std::vector<std::wstring>& names)
{
  const wchar_t* const trace = L"cTarvelloServerImpl::GetDatabase";
  if (!IsOpen(connections[0]))
    return 1;
  // Declared outside the try block because the call below holds a pointer into this string, which
  // therefore has to live until RunProcedure returns.
  std::wstring text;
  try {
    // Asking the connection for its product name can throw a COM error, which is traced and turned
    // into the return code 1 here, so it does not reach the caller.
    text = DatabaseListQuery(std::wstring(connections[0]->GetDbmsName()));
  } catch (const _com_error& e) {
    TraceComError(trace, e);
    return 1;
  }
  cProcedure call{text.c_str(), adCmdText, false, {}, {_variant_t(L"name")}};
  const bool ran = RunProcedure(connections[0], commandTimeout, trace, call,
                                [&](const std::vector<FieldPtr>& c) { names.push_back(TextOf(c[0])); });
  return ran ? 0 : 1;
}

long cTarvelloServerImpl::GetSites(std::vector<cSite>& sites)
{
  if (!IsOpen(connections[0]))
    return 1;
  cProcedure call{
      L"slo.uspSiteSelectAll", adCmdStoredProc, true, {}, {_variant_t(L"Site_Id"), _variant_t(L"Name")}};
  // The fields arrive in the order of the column list in the call, so c[0] is Site_Id and c[1] is
  // Name. Changing that list means changing these indexes too.
  const bool ran = RunProcedure(connections[0], commandTimeout, L"cTarvelloServerImpl::GetSites", call,
                                [&](const std::vector<FieldPtr>& c) {
                                  const auto id = static_cast<std::uint32_t>(IntegerOf(c[0]));
                                  sites.push_back(MakeRow<cSite>(id, TextOf(c[1])));
                                });
  return ran ? 0 : 1;
}

// Lists the machines of the current site for the period from start to end, appending to machines.
// The return codes are those of GetSites: 0 when the procedure ran, otherwise 1.
long cTarvelloServerImpl::GetMachines(std::vector<cMachine>& machines, std::int64_t start, std::int64_t end)
{
  if (!IsOpen(connections[0]))
    return 1;
  // The database version picks the procedure: version 5 calls uspMachineSelectPeriod, version 6
  // and later uspMachineSelectPeriod2. Both get the same three parameters, and their columns are
  // read by position instead of by name, so both must return id, name and type as their first
  // three columns.
  cProcedure call{databaseVersion < 6 ? L"slo.uspMachineSelectPeriod" : L"slo.uspMachineSelectPeriod2",
                  adCmdStoredProc,
                  true,
                  {{L"@SiteId", adSmallInt, 2, _variant_t(SiteParameter())},
                   {L"", adDBDate, 8, DateOrNull(start)},
                   {L"", adDBDate, 8, DateOrNull(end)}},
                  {_variant_t(0), _variant_t(1), _variant_t(2)}};
  const bool ran = RunProcedure(connections[0], commandTimeout, L"cTarvelloServerImpl::GetMachines", call,
                                [&](const std::vector<FieldPtr>& c) {
                                  const auto id = static_cast<std::uint32_t>(IntegerOf(c[0]));
                                  std::wstring name = TextOf(c[1]);
                                  std::wstring type = TextOf(c[2]);
                                  // A machine lacking a name or a type is left out of the list,
                                  // and the call still returns 0. The test has to come before the
                                  // moves below, which empty both strings.
                                  if (name.empty() || type.empty())
                                    return;
                                  cMachine machine = MakeRow<cMachine>(id, std::move(name));
                                  machine.type = std::move(type);
                                  machines.push_back(std::move(machine));
                                });
  return ran ? 0 : 1;
}

// Shared body of the four site catalogues, which differ in row type, procedure, id column and
// trace name. All of the procedures must accept SiteId and SinceVersion and return a Name column.
template <class Row>
long cTarvelloServerImpl::GetCatalogue(std::vector<Row>& rows, const wchar_t* procedure,
                                       const wchar_t* idColumn, const wchar_t* trace)
{
  // Added before the connection is checked, so the list gains an entry with id 0 even when the
  // method returns 1. A catalogue of three stored rows thus adds four entries, and calling twice
  // with the same vector adds "Unspecified" twice.
  rows.push_back(MakeRow<Row>(0, L"Unspecified"));
  if (!IsOpen(connections[0]))
    return 1;
  // The version passed is always 0. The cast to long long makes the variant hold a 64-bit integer,
  // matching the declared adBigInt type and its size of 8.
  cProcedure call{procedure,
                  adCmdStoredProc,
                  true,
                  {{L"SiteId", adSmallInt, 2, _variant_t(SiteParameter())},
                   {L"SinceVersion", adBigInt, 8, _variant_t(static_cast<long long>(0))}},
                  {_variant_t(idColumn), _variant_t(L"Name")}};
  const bool ran =
      RunProcedure(connections[0], commandTimeout, trace, call, [&](const std::vector<FieldPtr>& c) {
        const auto id = static_cast<std::uint32_t>(IntegerOf(c[0]));
        rows.push_back(MakeRow<Row>(id, TextOf(c[1])));
      });
  return ran ? 0 : 1;
}

// The row type is deduced from the vector, so the call needs no explicit template argument. The id
// column name must fit the procedure, since the ids are read through it.
long cTarvelloServerImpl::GetMaterials(std::vector<cMaterial>& rows, std::int64_t, std::int64_t)
{
  return GetCatalogue(rows, L"slo.uspMaterialSelectSinceVersion", L"Material_Id",
                      L"cTarvelloServerImpl::GetMaterials");
}

long cTarvelloServerImpl::GetOperators(std::vector<cOperator>& rows, std::int64_t, std::int64_t)
{
  return GetCatalogue(rows, L"slo.uspOperatorSelectSinceVersion", L"Operator_Id",
                      L"cTarvelloServerImpl::GetOperators");
}

long cTarvelloServerImpl::GetDelays(std::vector<cDelay>& rows, std::int64_t, std::int64_t)
{
  return GetCatalogue(rows, L"slo.uspDelaySelectSinceVersion", L"Delay_Id",
                      L"cTarvelloServerImpl::GetDelays");
}

long cTarvelloServerImpl::GetActivities(std::vector<cActivity>& rows, std::int64_t, std::int64_t)
{
  return GetCatalogue(rows, L"slo.uspActivitySelectSinceVersion", L"Activity_Id",
                      L"cTarvelloServerImpl::GetActivities");
}

// --- the facade ----------------------------------------------------------------------------

long cTarvelloServer::GetDatabases(std::vector<std::wstring>& names)
{
  // The facade methods below work like this one: they pass their arguments to m_impl unchanged and
  // return its code, so the rules on appending and on 0 or 1 are the implementation's.
  return m_impl->GetDatabases(names);
}
long cTarvelloServer::GetSites(std::vector<cSite>& sites)
{
  return m_impl->GetSites(sites);
}
long cTarvelloServer::GetMachines(std::vector<cMachine>& machines, std::int64_t start, std::int64_t end)
{
  return m_impl->GetMachines(machines, start, end);
}
long cTarvelloServer::GetMaterials(std::vector<cMaterial>& rows, std::int64_t a, std::int64_t b)
{
  return m_impl->GetMaterials(rows, a, b);
}
long cTarvelloServer::GetOperators(std::vector<cOperator>& rows, std::int64_t a, std::int64_t b)
{
  return m_impl->GetOperators(rows, a, b);
}
long cTarvelloServer::GetDelays(std::vector<cDelay>& rows, std::int64_t a, std::int64_t b)
{
  return m_impl->GetDelays(rows, a, b);
}
long cTarvelloServer::GetActivities(std::vector<cActivity>& rows, std::int64_t a, std::int64_t b)
{
  return m_impl->GetActivities(rows, a, b);
}

} // namespace Nimbrel
