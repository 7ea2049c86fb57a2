// The site database's queries on a site-sized position history: 10,080,000 logged samples (50
// machines, seven working days of eight hours at one sample a second, in the order a site logs
// them) in a PostgreSQL cluster that the bench keeps between runs.
//
// First it prints the plan of every result procedure for one machine-day, as the server plans
// the call with its values and as a prepared call plans it for any values, and fails (exit 1)
// when a plan reads the position table whole (a sequential scan, or an index scan that nothing
// narrows) or hides the procedure's scans (a procedure not inlined). Then it runs each
// query of the table of runners below on one machine-day's rows against a plain SELECT of the
// same rows through the same data layer, in interleaved rounds, and prints the query's time over
// the SELECT's: the ratio of the medians and the ratio of the minima. The position query reads
// machine 17's day; the simulation replay, which takes only a period, reads as many rows from
// every machine (576 s of the site); the haul query reads the day's loads of machine 17, the
// site's one haul truck.
//
//   nimbrel_bench [--folder DIR] [--rounds N]
//
// DIR (default <temporary folder>/velmora-sitedb-bench) holds the cluster. It is built when it
// holds no complete site database of this layout (one to two minutes and 3.6 GB) and used as it
// stands on later runs.
#include "nimbrel/Records.h"
#include "nimbrel/TarvelloHaulQuery.h"
#include "nimbrel/TarvelloQuery.h"
#include "nimbrel/TarvelloServer.h"
#include "nimbrel/TarvelloServerImpl.h"
#include "nimbrel/TarvelloSimulationQuery.h"
#include "nimbrel/TarvelloSimulationQueryImpl.h"
#include "pemrin/XMLMachineFile.h"
#include "rigvane/machine/DefaultMachine.h"
#include "rigvane/machine/PointOfInterestName.h"
#include "rigvane/machine/VirtualMachine.h"
#include "tessam/GeoPoint.h"
#include "testsupport/PostgresCluster.h"
#include "testsupport/sitedb/PositionHistory.h"
#include "testsupport/sitedb/SiteDatabase.h"
#include "vesk/data/VeskMachinePosition.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::PostgresCluster;
namespace sitedb = testsupport::sitedb;

// ---- the site ----

constexpr const char* kDatabase = "sitebench";
// What the marker table of a complete database says; a database with another text (or none) is
// built again.
constexpr const char* kLayout = "position history 1: 50 machines, 7 days of 8 h from 2024-05-06 06:00, 1 Hz";
constexpr int kMachines = 50;
constexpr int kSite = 3;
constexpr int kVersion = 35;

// The machine-day every query reads: machine 17 on 2024-05-09 (its shift 06:00-14:00).
constexpr std::uint32_t kMachine = 17;
constexpr std::int64_t kDayStart = 1715212800; // 2024-05-09 00:00:00 UTC
constexpr std::int64_t kDayEnd = kDayStart + 86400;
constexpr const char* kDayStartText = "2024-05-09 00:00:00";
constexpr const char* kDayEndText = "2024-05-10 00:00:00";
// The replay's period: 50 machines for 576 s, the rows of one machine-day.
constexpr std::int64_t kReplayStart = kDayStart + 9 * 3600;
constexpr std::int64_t kReplayEnd = kReplayStart + 576;
constexpr const char* kReplayStartText = "2024-05-09 09:00:00";
constexpr const char* kReplayEndText = "2024-05-09 09:09:36";

std::string Quoted(const std::string& text)
{
  return "'" + text + "'";
}

// SQL run on the bench's database; on failure psql's output is printed and false returned.
bool Sql(const PostgresCluster& cluster, const std::string& sql, std::string* output = nullptr)
{
  std::string out;
  if (cluster.Sql(kDatabase, sql, &out)) {
    if (output)
      *output = out;
    return true;
  }
  std::cerr << "SQL failed:\n" << sql.substr(0, 2000) << "\n" << out << "\n";
  return false;
}

bool Complete(const PostgresCluster& cluster)
{
  std::string out;
  return cluster.Sql(kDatabase, R"(COPY (SELECT "Layout" FROM slo."BenchLayout") TO STDOUT;)", &out) &&
         out == std::string(kLayout) + "\n";
}

// A machine file holding one machine of that name, as a site stores it.
std::string MachineFile(const std::wstring& name)
{
  CXMLMachineFile file;
  file.NewDocument();
  XMLMachine header;
  header.Name = name.c_str();
  file.CreateHeader(header);
  return std::string(file.WriteToStringUtf8(false).GetString());
}

// The samples in the order a site logs them (second by second, every machine in each second):
// machine m is client m, with one stored object (GUID ...m) for the whole week; it drives
// back and forth on its own strip, reversing for one minute in six, through four activities
// and three materials. One day per statement (the seconds t of that day follow), each well within the time
// the fixture gives one SQL command.
const char* const kLoadDay = R"sql(
INSERT INTO slo."PosnHist"("Machine_Id", "PosnHist_Dt", "PointOfInterest_Id", "VeskFlags", "LogFlags",
  "X", "Y", "Z", "Direction", "Roll", "Pitch", "Yaw", "Heading", "Angle1", "Angle2", "Angle3", "Angle4",
  "Angle5", "PosnHistDtMs", "Client_Id", "HostObjectGuid", "Activity_Id", "Delay_Id", "Operator_Id",
  "Material_Id")
SELECT m, timestamp '2024-05-06 06:00:00' + (t / 28800) * interval '1 day' + (t % 28800) * interval '1 second',
  0, 1, 0, 1000 + 40 * m + 15 * sin(t / 600.0), 5000 + 300 * sin(t / 1800.0), 100 + 0.4 * sin(t / 90.0),
  t % 360 >= 300, 0.01 * sin(t / 30.0), 0.02 * cos(t / 45.0), 0, (t % 3600) * 0.1, 0.1 * sin(t / 20.0),
  0.05 * cos(t / 25.0), 0, 0, 0, (t * 7 + m) % 1000, m,
  ('00000000-0000-0000-0000-' || lpad(m::text, 12, '0'))::uuid, 1 + (t / 3600) % 4, 0, 100 + m,
  1 + (t / 1800) % 3
FROM generate_series()sql";
constexpr int kDays = 7;

// Each its own statement, for the same reason.
const char* const kIndexes[] = {
    R"(SET maintenance_work_mem = '1GB'; CREATE INDEX "PosnHist_Machine_Dt" ON slo."PosnHist"("Machine_Id", "PosnHist_Dt");)",
    R"(SET maintenance_work_mem = '1GB'; CREATE INDEX "PosnHist_Dt" ON slo."PosnHist"("PosnHist_Dt");)",
    R"(VACUUM ANALYZE slo."PosnHist";)",
};

double SecondsSince(Clock::time_point start)
{
  return std::chrono::duration<double>(Clock::now() - start).count();
}

bool Build(const PostgresCluster& cluster)
{
  std::cout << "building the site database in " << cluster.Folder() << " (one to two minutes)\n"
            << std::flush;
  if (!cluster.Sql("postgres", std::string("DROP DATABASE IF EXISTS ") + kDatabase + ";"))
    return false;
  const sitedb::SiteDatabase db(cluster, kDatabase);
  if (!db.Ready() || !sitedb::DefinePositionHistory(db) || !db.AddVersion(kVersion, "35.0") ||
      !db.AddSite(kSite, "Bench site"))
    return false;
  std::string objects;
  for (int m = 1; m <= kMachines; ++m)
    objects += "INSERT INTO slo.\"MachineObject\"(\"Site_Id\", \"Machine_Id\", \"Client_Id\", \"ValidFrom\", "
               "\"Object\") VALUES (" +
               std::to_string(kSite) + ", " + std::to_string(m) + ", " + std::to_string(m) +
               ", '2024-01-01 00:00:00', " +
               sitedb::BytesLiteral(MachineFile(L"Dozer " + std::to_wstring(m))) + ");\n";
  if (!db.Sql(objects))
    return false;
  auto start = Clock::now();
  for (int day = 0; day < kDays; ++day) {
    const int first = day * 28800;
    if (!db.Sql(kLoadDay + std::to_string(first) + ", " + std::to_string(first + 28799) +
                ") t CROSS JOIN LATERAL generate_series(1, 50) m;"))
      return false;
  }
  std::cout << "  rows loaded in " << std::fixed << std::setprecision(0) << SecondsSince(start) << " s\n";
  start = Clock::now();
  for (const char* step : kIndexes)
    if (!db.Sql(step))
      return false;
  std::cout << "  indexed and analysed in " << SecondsSince(start) << " s\n";
  return db.Sql(
      std::string(
          R"(CREATE TABLE slo."BenchLayout"("Layout" text); INSERT INTO slo."BenchLayout" VALUES ()") +
      sitedb::Literal(std::string(kLayout)) + ");");
}

// ---- the database side of the queries ----

// The filters a query uploads live in a table keyed by the server process of the connection
// that sent them, so two connections never see each other's lists.
const char* const kFilters = R"sql(
CREATE TABLE IF NOT EXISTS slo."NimqFilter"("Session" integer, "FilterType" smallint, "Data" integer);
CREATE INDEX IF NOT EXISTS "NimqFilter_Session" ON slo."NimqFilter"("Session", "FilterType");
CREATE OR REPLACE FUNCTION slo."filterDelete"(kind smallint) RETURNS integer LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  DELETE FROM slo."NimqFilter" WHERE "Session" = pg_backend_pid() AND "FilterType" = kind;
  RETURN 1;
END $$;
CREATE OR REPLACE FUNCTION slo."filterInsert"(kind smallint, id integer) RETURNS integer LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  INSERT INTO slo."NimqFilter" VALUES (pg_backend_pid(), kind, id);
  RETURN 1;
END $$;
)sql";

// The rows of a machine-period: the machines of filter type 4 (or of $2 for the oldest variant),
// an open end where a limit is NULL, the flag masks applied as the query applies them.
std::string PositionResults(const std::string& name, bool oldest, bool catalogue, bool material,
                            bool surfaced)
{
  const sitedb::Parameter smallint{"smallint"}, integer{"integer"}, timestamp{"timestamp"}, text{"text"};
  std::vector<sitedb::Parameter> parameters = {smallint};
  if (oldest)
    parameters.push_back(integer);
  parameters.insert(parameters.end(), {timestamp, timestamp});
  const int dates = oldest ? 3 : 2;
  const std::string from = "$" + std::to_string(dates), to = "$" + std::to_string(dates + 1);
  std::string where =
      oldest
          ? std::string(R"("Machine_Id" = $2)")
          : std::string(
                R"("Machine_Id" IN (SELECT "Data" FROM slo."NimqFilter" WHERE "Session" = pg_backend_pid() AND "FilterType" = 4))");
  where += R"( AND "PosnHist_Dt" >= coalesce()" + from + R"(, '-infinity') AND "PosnHist_Dt" < coalesce()" +
           to + R"(, 'infinity'))";
  if (!oldest) {
    parameters.insert(parameters.end(), {integer, integer, integer, integer});
    where += R"( AND ($4 = 0 OR "VeskFlags" & $4 = $5) AND ($6 = 0 OR "LogFlags" & $6 = $7))";
  }
  if (surfaced)
    parameters.push_back(text);
  return sitedb::ProcedureSql(name, parameters, sitedb::PositionColumns(catalogue, material),
                              "SELECT " + sitedb::PositionSelectList(catalogue, material) +
                                  R"( FROM slo."PosnHist" WHERE )" + where +
                                  R"( ORDER BY "Machine_Id", "PosnHist_Dt")",
                              sitedb::Logging::Unlogged);
}

// The replay's rows of a period ($from, $to as SQL expressions): every machine's samples with a
// version stamp (the row's sequence number as 8 big-endian bytes), in time order.
std::string ReplaySelect(const std::string& from, const std::string& to)
{
  return "SELECT " + sitedb::PositionSelectList(false, false) +
         R"(, int8send("Seq"::bigint), "Activity_Id", "Delay_Id", "Operator_Id" FROM slo."PosnHist" WHERE "PosnHist_Dt" >= )" +
         from + R"( AND "PosnHist_Dt" < )" + to + R"( ORDER BY "PosnHist_Dt", "Client_Id")";
}

// The positions of the loads taken on in a period, one row each, load by load. Each load's
// positions are a subquery of its own (OFFSET 0 keeps it one): the server cannot tell how short
// a load is, and a plain join is planned as a merge over the machine's whole history.
std::string HaulSelect(const std::string& from, const std::string& to)
{
  return R"(SELECT l."Machine_Id", l."Client_Id", l."LoadOn_Dt", l."LoadOff_Dt", p."X", p."Y", p."Z", )"
         R"(l."Material_Id", p."PosnHist_Dt", p."PosnHistDtMs", p."VeskFlags", p."LogFlags", p."Operator_Id" )"
         R"(FROM slo."Load" l CROSS JOIN LATERAL (SELECT "X", "Y", "Z", "PosnHist_Dt", "PosnHistDtMs", )"
         R"("VeskFlags", "LogFlags", "Operator_Id" FROM slo."PosnHist" WHERE "Machine_Id" = l."Machine_Id" )"
         R"(AND "PosnHist_Dt" >= l."LoadOn_Dt" AND "PosnHist_Dt" < l."LoadOff_Dt" OFFSET 0) p )"
         R"(WHERE l."LoadOn_Dt" >= )" +
         from + R"( AND l."LoadOn_Dt" < )" + to +
         R"( ORDER BY l."Client_Id", l."LoadOn_Dt", p."PosnHist_Dt")";
}

// The haul truck's loads, small enough to be made again with the procedures on every run: one
// every ten minutes of each shift, six minutes loaded, through three materials.
const char* const kLoads = R"sql(
DROP TABLE IF EXISTS slo."Load";
CREATE TABLE slo."Load"("Machine_Id" integer, "Client_Id" integer, "LoadOn_Dt" timestamp, "LoadOff_Dt" timestamp,
  "Material_Id" integer);
INSERT INTO slo."Load"
SELECT 17, 17, on_dt, on_dt + interval '6 minutes', 1 + c % 3
FROM generate_series(0, 6) d, generate_series(0, 47) c,
  LATERAL (SELECT timestamp '2024-05-06 06:00:00' + d * interval '1 day' + c * interval '10 minutes' AS on_dt) t;
CREATE INDEX "Load_On" ON slo."Load"("LoadOn_Dt");
ANALYZE slo."Load";
)sql";

bool DefineProcedures(const PostgresCluster& cluster)
{
  const sitedb::Parameter smallint{"smallint"}, integer{"integer"};
  std::string sql = kFilters;
  sql += sitedb::ProcedureSql("uspNimqFilterDelete", {smallint}, R"("Done" integer)",
                              R"(SELECT slo."filterDelete"($1))", sitedb::Logging::Unlogged);
  sql += sitedb::ProcedureSql("uspNimqFilterInsert", {smallint, integer}, R"("Done" integer)",
                              R"(SELECT slo."filterInsert"($1, $2))", sitedb::Logging::Unlogged);
  sql += PositionResults("uspNimqGetMachineQueryResults2", true, false, false, false);
  sql += PositionResults("uspNimqGetMachineQueryResults3", false, true, false, false);
  sql += PositionResults("uspNimqGetMachineQueryResults4", false, true, true, false);
  sql += PositionResults("uspNimqGetMachineQueryResults5", false, true, true, false);
  sql += PositionResults("uspNimqGetMachineQueryResults5", false, true, true, true);
  sql += sitedb::ProcedureSql(
      "uspNimqGetSimulationQueryResults", {smallint, {"timestamp"}, {"timestamp"}, {"bigint"}},
      sitedb::PositionColumns(false, false) +
          R"(, "VersionStamp" bytea, "Activity_Id" integer, "Delay_Id" integer, "Operator_Id" integer)",
      ReplaySelect("$2", "coalesce($3, 'infinity')"), sitedb::Logging::Unlogged);
  sql += kLoads;
  sql += sitedb::ProcedureSql(
      "uspNimqGetMachineHaulQueryResults", {smallint, {"timestamp"}, {"timestamp"}},
      R"("Machine_Id" integer, "Client_Id" integer, "LoadOn_Dt" timestamp, "LoadOff_Dt" timestamp, )"
      R"("X" double precision, "Y" double precision, "Z" double precision, "Material_Id" integer, )"
      R"("PosnHist_Dt" timestamp, "PosnHistDtMs" integer, "VeskFlags" integer, "LogFlags" integer, )"
      R"("Operator_Id" integer)",
      HaulSelect("$2", "coalesce($3, 'infinity')"), sitedb::Logging::Unlogged);
  return Sql(cluster, sql);
}

// ---- plans ----

// One call of a result procedure for the machine-day: the procedure, its argument types and
// the arguments, and what the session sends before it (the filters).
struct PlannedCall {
  std::string procedure;
  std::vector<std::string> types;
  std::vector<std::string> arguments;
  std::string setUp;
};

const std::string kMachineFilter =
    R"(DO $$ BEGIN PERFORM slo."filterDelete"(4::smallint); PERFORM slo."filterInsert"(4::smallint, )" +
    std::to_string(kMachine) + "); END $$;\n";

std::vector<PlannedCall> PositionCalls()
{
  const std::vector<std::string> flagged = {"smallint", "timestamp", "timestamp", "integer",
                                            "integer",  "integer",   "integer"};
  const std::vector<std::string> flags = {
      std::to_string(kSite), Quoted(kDayStartText), Quoted(kDayEndText), "0", "0", "0", "0"};
  std::vector<std::string> surfacedTypes = flagged, surfaced = flags;
  surfacedTypes.push_back("text");
  surfaced.push_back("'Top soil'");
  return {
      {"uspNimqGetMachineQueryResults2",
       {"smallint", "integer", "timestamp", "timestamp"},
       {std::to_string(kSite), std::to_string(kMachine), Quoted(kDayStartText), Quoted(kDayEndText)},
       ""},
      {"uspNimqGetMachineQueryResults3", flagged, flags, kMachineFilter},
      {"uspNimqGetMachineQueryResults4", flagged, flags, kMachineFilter},
      {"uspNimqGetMachineQueryResults5", flagged, flags, kMachineFilter},
      {"uspNimqGetMachineQueryResults5", surfacedTypes, surfaced, kMachineFilter},
  };
}

std::string Indented(const std::string& text)
{
  std::string out = "    ";
  for (char c : text) {
    out += c;
    if (c == '\n')
      out += "    ";
  }
  while (!out.empty() && out.back() == ' ')
    out.pop_back();
  return out;
}

// Whether a scan of the position table in the plans is estimated at half its rows or more: an
// index scan without a condition that narrows it reads the table whole as surely as a
// sequential one.
bool ReadsTheWholeTable(const std::string& plans)
{
  constexpr long long kTableRows = 7LL * 28800 * kMachines;
  for (std::size_t at = 0; (at = plans.find(" on \"PosnHist\"", at)) != std::string::npos; ++at) {
    const std::size_t end = plans.find('\n', at);
    const std::size_t rows = plans.find("rows=", at);
    if (rows != std::string::npos && rows < end && std::atoll(plans.c_str() + rows + 5) * 2 >= kTableRows)
      return true;
  }
  return false;
}

// Prints the plans of a call (with its values, and generic for any values) and says whether
// they are sound: no sequential scan of the position table, and the procedure inlined so that
// its scans show at all.
bool PlanIsSound(const PostgresCluster& cluster, const PlannedCall& call)
{
  std::string typeList, argumentList, placeholders;
  for (std::size_t i = 0; i < call.types.size(); ++i) {
    typeList += (i ? ", " : "") + call.types[i];
    argumentList += (i ? ", " : "") + call.arguments[i] + "::" + call.types[i];
    placeholders += (i ? ", $" : "$") + std::to_string(i + 1);
  }
  const std::string target = "slo.\"" + call.procedure + "\"";
  std::string plans;
  if (!Sql(cluster,
           call.setUp + "EXPLAIN SELECT * FROM " + target + "(" + argumentList + ");\n" + "PREPARE planned(" +
               typeList + ") AS SELECT * FROM " + target + "(" + placeholders + ");\n" +
               "SET plan_cache_mode = force_generic_plan;\nEXPLAIN EXECUTE planned(" + argumentList + ");\n",
           &plans))
    return false;
  const bool sequential = plans.find("Seq Scan on \"PosnHist\"") != std::string::npos;
  const bool hidden = plans.find("Function Scan on \"" + call.procedure) != std::string::npos;
  const bool whole = ReadsTheWholeTable(plans);
  std::cout << "EXPLAIN SELECT * FROM " << target << "(" << argumentList
            << ") (with these values, then generic):\n"
            << Indented(plans) << "  verdict: "
            << (sequential ? "FAIL, a sequential scan of the position table"
                : hidden   ? "FAIL, the procedure is not inlined (its scans do not show)"
                : whole    ? "FAIL, an index scan through the whole position table"
                           : "index scans only")
            << "\n\n";
  return !sequential && !hidden && !whole;
}

// ---- the queries and their references ----

// A plain SELECT through the data layer as the query reads its result (a forward-only server
// cursor over connection 0): every value of every row read, the rows counted.
std::size_t ReadPlainSelect(Nimbrel::cTarvelloServer& server, const std::string& select)
{
  _CommandPtr command;
  command.CreateInstance(L"ADODB.Command");
  command->PutCommandType(adCmdText);
  command->PutCommandText(_bstr_t(std::wstring(select.begin(), select.end()).c_str()));
  command->PutRefActiveConnection(server.Impl()->connections[0]);
  command->PutCommandTimeout(0);
  _RecordsetPtr rs;
  rs.CreateInstance(L"ADODB.Recordset");
  rs->PutCursorLocation(adUseServer);
  rs->Open(_variant_t(command), vtMissing, adOpenForwardOnly, adLockReadOnly, adCmdText);
  FieldsPtr fields = rs->GetFields();
  std::vector<FieldPtr> columns;
  for (LONG i = 0; i < fields->GetCount(); ++i)
    columns.push_back(fields->GetItem(_variant_t(i)));
  std::size_t rows = 0;
  for (; !rs->GetadoEOF(); rs->MoveNext()) {
    for (const FieldPtr& column : columns) {
      _variant_t value = column->GetValue();
      benchmark::DoNotOptimize(value);
    }
    ++rows;
  }
  rs->Close();
  return rows;
}

struct QueryRunner {
  const char* name;
  // The result procedures whose plans are checked.
  std::vector<PlannedCall> plans;
  // Runs the query over the server; the results it delivered, or 0 when it failed.
  std::function<std::size_t(Nimbrel::cTarvelloServer&)> query;
  // The same rows as a plain SELECT.
  std::string reference;
};

// Executes a query of samples and reads every sample with its first position; the samples
// delivered, or 0 when it failed.
template <class Query> std::size_t DrainSamples(Query& query)
{
  if (query.Execute() != S_OK)
    return 0;
  std::size_t rows = 0;
  double sum = 0;
  for (Nimbrel::cQueryResult result; query.GetQueryResult(result); ++rows)
    sum += result.coordinates.empty() ? 0 : result.coordinates.front().easting;
  benchmark::DoNotOptimize(sum);
  return rows;
}

std::size_t RunPositionQuery(Nimbrel::cTarvelloServer& server)
{
  Nimbrel::cTarvelloQuery query(server, std::vector<std::uint32_t>{kMachine}, {}, kDayStart, kDayEnd, {}, {},
                                {}, {}, 0, 0, 0, 0, nullptr);
  return DrainSamples(query);
}

// A machine with the two implement edges the replay asks for, 1.5 m either side of the last
// sample's sensor position. The site's stored machines are default machines without such points,
// so the replay would skip every row of theirs.
class EdgeMachine : public CDefaultMachine {
public:
  explicit EdgeMachine(CXMLMachineFile& file) : CDefaultMachine(L"Bench edges", file) {}
  using CDefaultMachine::GetPOINames;
  void GetPOINames(std::vector<PointOfInterestName>& list) override
  {
    list.push_back({L"Blade", L"Implement Left"});
    list.push_back({L"Blade", L"Implement Right"});
  }
  CGeoPoint CalculatePOIPosition(const CString&, const CString& name) override
  {
    const double side = name == CString(L"Implement Left") ? -1.5 : 1.5;
    return CGeoPoint(m_last.northing, m_last.easting + side, m_last.elevation);
  }
  void UpdateFromVeskMachineData(const qelv_vesk::VeskMachinePosition& record) override { m_last = record; }

private:
  qelv_vesk::VeskMachinePosition m_last{};
};

std::size_t RunSimulationQuery(Nimbrel::cTarvelloServer& server)
{
  Nimbrel::cTarvelloSimulationQuery query(server, kReplayStart, kReplayEnd);
  // Each client's machine is still looked up through the server as the query does (the
  // database call and the machine file's parse stay in the time), then given its edges.
  query.Impl()->SetMachineLookup([&server](std::uint32_t client, std::int64_t seconds) -> CVirtualMachine* {
    const std::unique_ptr<CVirtualMachine> stored(server.Impl()->GetClientVirtualMachine(client, seconds));
    if (!stored)
      return nullptr;
    CXMLMachineFile file;
    file.NewDocument();
    return new CVirtualMachine(new EdgeMachine(file));
  });
  return DrainSamples(query);
}

// The rows of the loads: each load's positions.
std::size_t RunHaulQuery(Nimbrel::cTarvelloServer& server)
{
  Nimbrel::cTarvelloHaulQuery query(server, kDayStart, kDayEnd, nullptr);
  if (query.Execute() != S_OK)
    return 0;
  std::size_t rows = 0;
  for (Nimbrel::cHaulQueryResult load; query.GetQueryResult(load);)
    rows += load.positions.size();
  return rows;
}

std::vector<QueryRunner> Runners()
{
  const std::string day =
      std::string(R"("PosnHist_Dt" >= ')") + kDayStartText + R"(' AND "PosnHist_Dt" < ')" + kDayEndText + "'";
  return {
      {"position", PositionCalls(), RunPositionQuery,
       "SELECT " + sitedb::PositionSelectList(true, true) + R"( FROM slo."PosnHist" WHERE "Machine_Id" = )" +
           std::to_string(kMachine) + " AND " + day + R"( ORDER BY "Machine_Id", "PosnHist_Dt")"},
      {"simulation",
       {{"uspNimqGetSimulationQueryResults",
         {"smallint", "timestamp", "timestamp", "bigint"},
         {std::to_string(kSite), Quoted(kReplayStartText), Quoted(kReplayEndText), "0"},
         ""}},
       RunSimulationQuery,
       ReplaySelect(Quoted(kReplayStartText), Quoted(kReplayEndText))},
      {"haul",
       {{"uspNimqGetMachineHaulQueryResults",
         {"smallint", "timestamp", "timestamp"},
         {std::to_string(kSite), Quoted(kDayStartText), Quoted(kDayEndText)},
         ""}},
       RunHaulQuery,
       HaulSelect(Quoted(kDayStartText), Quoted(kDayEndText))},
  };
}

// ---- timing ----

double Median(std::vector<double> values)
{
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Measured {
  std::size_t rows = 0;
  std::size_t referenceRows = 0;
  double medianRatio = 0;
  double minRatio = 0;
};

// Rounds of the query and its reference, back to back, the order alternating from round to
// round so that neither always runs on the other's warm caches; one unmeasured pair first.
Measured Measure(const QueryRunner& runner, Nimbrel::cTarvelloServer& server, int rounds)
{
  Measured m;
  m.rows = runner.query(server);
  m.referenceRows = ReadPlainSelect(server, runner.reference);
  std::vector<double> query, reference;
  const auto time = [](const auto& work) {
    const auto start = Clock::now();
    work();
    return SecondsSince(start);
  };
  for (int round = 0; round < rounds; ++round) {
    const auto timeQuery = [&] { query.push_back(time([&] { runner.query(server); })); };
    const auto timeReference = [&] {
      reference.push_back(time([&] { ReadPlainSelect(server, runner.reference); }));
    };
    if (round % 2) {
      timeQuery();
      timeReference();
    } else {
      timeReference();
      timeQuery();
    }
  }
  m.medianRatio = Median(query) / Median(reference);
  m.minRatio =
      *std::min_element(query.begin(), query.end()) / *std::min_element(reference.begin(), reference.end());
  return m;
}

struct Options {
  std::filesystem::path folder;
  int rounds = 9;
};

bool ParseOptions(int argc, char** argv, Options& options)
{
  std::error_code ec;
  options.folder = std::filesystem::temp_directory_path(ec) / "velmora-sitedb-bench";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--folder" && i + 1 < argc)
      options.folder = argv[++i];
    else if (arg == "--rounds" && i + 1 < argc)
      options.rounds = std::max(1, std::atoi(argv[++i]));
    else {
      std::cerr << "usage: " << argv[0] << " [--folder DIR] [--rounds N]\n";
      return false;
    }
  }
  return true;
}

} // namespace

int main(int argc, char** argv)
{
  Options options;
  if (!ParseOptions(argc, argv, options))
    return 2;
  PostgresCluster cluster;
  std::string error;
  if (!cluster.StartKept(options.folder, error)) {
    std::cerr << "the bench's cluster did not start: " << error << "\n";
    return 2;
  }
  if (!Complete(cluster) && (!Build(cluster) || !Complete(cluster))) {
    std::cerr << "the site database could not be built\n";
    return 2;
  }
  if (!DefineProcedures(cluster))
    return 2;
  std::cout << "site database " << kDatabase << " in " << cluster.Folder() << ": " << kLayout << "\n\n";

  const std::vector<QueryRunner> runners = Runners();
  bool sound = true;
  for (const QueryRunner& runner : runners)
    for (const PlannedCall& call : runner.plans)
      sound = PlanIsSound(cluster, call) && sound;

  Nimbrel::cTarvelloServer server;
  const std::wstring folder = cluster.Folder().wstring();
  if (server.OpenServer(folder.c_str(), Nimbrel::TV_AuthIntegrated, L"", L"") != 0 ||
      server.OpenDatabase(std::wstring(kDatabase, kDatabase + std::strlen(kDatabase)).c_str()) != 0 ||
      server.SelectSite(kSite) != 0) {
    std::cerr << "the site database could not be opened\n";
    return 2;
  }
  std::cout << "one machine-day's rows per query, " << options.rounds
            << " interleaved rounds; time of the query over a plain SELECT of the same rows:\n"
            << "  query        rows  SELECT rows  ratio of medians  ratio of minima\n";
  for (const QueryRunner& runner : runners) {
    const Measured m = Measure(runner, server, options.rounds);
    std::cout << "  " << std::left << std::setw(10) << runner.name << std::right << std::setw(7) << m.rows
              << std::setw(13) << m.referenceRows << std::fixed << std::setprecision(2) << std::setw(18)
              << m.medianRatio << std::setw(17) << m.minRatio << "\n";
    if (m.rows == 0 || m.rows != m.referenceRows) {
      std::cout << "  FAIL: the " << runner.name << " query did not deliver the rows of its SELECT\n";
      sound = false;
    }
  }
  if (!sound)
    std::cout << "\nFAIL: see the verdicts above\n";
  return sound ? 0 : 1;
}
