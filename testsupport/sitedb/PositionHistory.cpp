/*
 * Builds one position table, a family of procedures that answer from it with differing column
 * sets, and the INSERT for a single row. Every result set starts from the same shared column
 * lists, and flags append the optional groups to both the declaration and the SELECT, so the two
 * stay in step. DefinePositionHistory creates the table that AddPosition then fills.
 */
#include "testsupport/sitedb/PositionHistory.h"

#include <cmath>
#include <sstream>

namespace testsupport::sitedb {

namespace {

const char* const kTable = R"sql(
CREATE TABLE slo."PosnHist"("Seq" serial PRIMARY KEY, "Machine_Id" integer, "PosnHist_Dt" timestamp,
  "PointOfInterest_Id" integer, "VeskFlags" integer, "LogFlags" integer, "X" double precision,
  "Y" double precision, "Z" double precision, "Direction" boolean, "Roll" double precision,
  "Pitch" double precision, "Yaw" double precision, "Heading" double precision, "Angle1" double precision,
  "Angle2" double precision, "Angle3" double precision, "Angle4" double precision, "Angle5" double precision,
  "PosnHistDtMs" integer, "Client_Id" integer, "HostObjectGuid" uuid, "Activity_Id" integer,
  "Delay_Id" integer, "Operator_Id" integer, "Material_Id" integer, "VersionStamp" bytea);
)sql";

// Pairs with kCommonSelect: both name the same 21 columns in the same order, so a column added to
// one has to be added to the other at the same place.
const char* const kCommonColumns =
    R"("Machine_Id" integer, "PosnHist_Dt" timestamp, "PointOfInterest_Id" integer, "VeskFlags" integer, )"
    R"("LogFlags" integer, "X" double precision, "Y" double precision, "Z" double precision, )"
    R"("Direction" boolean, "Roll" double precision, "Pitch" double precision, "Yaw" double precision, )"
    R"("Heading" double precision, "Angle1" double precision, "Angle2" double precision, )"
    R"("Angle3" double precision, "Angle4" double precision, "Angle5" double precision, )"
    R"("PosnHistDtMs" integer, "Client_Id" integer, "HostObjectGuid" uuid)";
const char* const kCommonSelect =
    R"("Machine_Id", "PosnHist_Dt", "PointOfInterest_Id", "VeskFlags", "LogFlags", "X", "Y", "Z", )"
    R"("Direction", "Roll", "Pitch", "Yaw", "Heading", "Angle1", "Angle2", "Angle3", "Angle4", "Angle5", )"
    R"("PosnHistDtMs", "Client_Id", "HostObjectGuid")";

// The query uses none of the procedure's parameters: whatever a caller passes, every row comes
// back in insertion order. Each flag extends `columns` and `select` together, in the fixed order
// version stamp, catalogue ids, material. With catalogue and material set and no stamp, that makes
// 21 + 3 + 1 = 25 columns.
std::string Results(const std::string& name, const std::vector<Parameter>& parameters, bool catalogue,
                    bool material, bool versionStamp = false)
{
  std::string columns = kCommonColumns, select = kCommonSelect;
  if (versionStamp) {
    columns += R"(, "VersionStamp" bytea)";
    select += R"(, "VersionStamp")";
  }
  if (catalogue) {
    columns += R"(, "Activity_Id" integer, "Delay_Id" integer, "Operator_Id" integer)";
    select += R"(, "Activity_Id", "Delay_Id", "Operator_Id")";
  }
  if (material) {
    columns += R"(, "Material_Id" integer)";
    select += R"(, "Material_Id")";
  }
  return ProcedureSql(name, parameters, columns,
                      "SELECT " + select + R"( FROM slo."PosnHist" ORDER BY "Seq")");
}

std::string Number(const std::optional<int>& value)
{
  return value ? std::to_string(*value) : "NULL";
}

// A value that is no number goes as the server's own literal for it, as a damaged log row holds it.
std::string Real(double value)
{
  // Streamed as plain text, a NaN or an infinity would come out as a bare word, which SQL does not
  // read as a number; hence the quoted literal with a cast.
  if (std::isnan(value))
    return "'NaN'::double precision";
  if (std::isinf(value))
    return value > 0 ? "'Infinity'::double precision" : "'-Infinity'::double precision";
  std::ostringstream out;
  // The default of 6 digits would round a coordinate such as 1234567.25 to 1.23457e+06; 17 keep
  // the double exact.
  out.precision(17);
  out << value;
  return out.str();
}

} // namespace

// Always carries "VersionStamp" and never "Material_Id"; `catalogue` decides whether the three id
// columns follow the stamp.
std::string SimulationResultsSql(bool catalogue)
{
  return Results("uspNimqGetSimulationQueryResults",
                 {{"smallint"}, {"timestamp"}, {"timestamp"}, {"bigint"}}, catalogue, false, true);
}

bool DefinePositionHistory(const SiteDatabase& db)
{
  const Parameter smallint{"smallint"}, integer{"integer"}, timestamp{"timestamp"}, text{"text"};
  // Seven parameters shared by the later machine queries; `surfaced` is the same list with a text
  // added at the end.
  const std::vector<Parameter> flagged = {smallint, timestamp, timestamp, integer, integer, integer, integer};
  std::vector<Parameter> surfaced = flagged;
  surfaced.push_back(text);
  // The table goes first, as the procedures after it select from it.
  std::string sql = kTable;
  // Both filter procedures answer no rows and store nothing, so calling them leaves later results
  // unchanged.
  sql += ProcedureSql("uspNimqFilterDelete", {smallint}, R"("Done" integer)", "SELECT 1 WHERE false");
  sql +=
      ProcedureSql("uspNimqFilterInsert", {smallint, integer}, R"("Done" integer)", "SELECT 1 WHERE false");
  sql += Results("uspNimqGetMachineQueryResults2", {smallint, integer, timestamp, timestamp}, false, false);
  sql += Results("uspNimqGetMachineQueryResults3", flagged, true, false);
  sql += Results("uspNimqGetMachineQueryResults4", flagged, true, true);
  sql += Results("uspNimqGetMachineQueryResults5", flagged, true, true);
  // The same name a second time is an overload, not a replacement: PostgreSQL tells functions
  // apart by their argument types, here seven against eight.
  sql += Results("uspNimqGetMachineQueryResults5", surfaced, true, true);
  sql += SimulationResultsSql(true);
  return db.Sql(sql);
}

bool AddPosition(const SiteDatabase& db, const PositionRow& r)
{
  // The values are joined by position, so their order has to follow the column list of the INSERT
  // below. `reverse` fills "Direction".
  std::string values = Number(r.machineId) + ", " + (r.time ? Literal(*r.time) + "::timestamp" : "NULL") +
                       ", " + Number(r.pointOfInterestId) + ", " + std::to_string(r.veskFlags) + ", " +
                       std::to_string(r.logFlags) + ", " + Real(r.x) + ", " + Real(r.y) + ", " + Real(r.z) +
                       ", " + (r.reverse ? "true" : "false") + ", " + Real(r.roll) + ", " + Real(r.pitch) +
                       ", " + Real(r.yaw) + ", " + Real(r.heading);
  // The INSERT names "Angle1" to "Angle5", so exactly five values have to come from here.
  for (double angle : r.angles)
    values += ", " + Real(angle);
  values += ", " + std::to_string(r.milliseconds) + ", " + Number(r.clientId) + ", " +
            (r.hostObjectGuid ? Literal(*r.hostObjectGuid) + "::uuid" : "NULL") + ", " +
            Number(r.activityId) + ", " + Number(r.delayId) + ", " + Number(r.operatorId) + ", " +
            Number(r.materialId) + ", " + (r.versionStamp ? BytesLiteral(*r.versionStamp) : std::string("NULL"));
  return db.Sql(
      R"(INSERT INTO slo."PosnHist"("Machine_Id", "PosnHist_Dt", "PointOfInterest_Id", "VeskFlags", )"
      R"("LogFlags", "X", "Y", "Z", "Direction", "Roll", "Pitch", "Yaw", "Heading", "Angle1", "Angle2", )"
      R"("Angle3", "Angle4", "Angle5", "PosnHistDtMs", "Client_Id", "HostObjectGuid", "Activity_Id", )"
      R"("Delay_Id", "Operator_Id", "Material_Id", "VersionStamp") VALUES ()" +
      values + ");");
}

// Goes with PositionSelectList: called with the same two flags, they give matching declarations
// and names. Neither offers "VersionStamp".
std::string PositionColumns(bool catalogue, bool material)
{
  return std::string(kCommonColumns) +
         (catalogue ? R"(, "Activity_Id" integer, "Delay_Id" integer, "Operator_Id" integer)" : "") +
         (material ? R"(, "Material_Id" integer)" : "");
}

std::string PositionSelectList(bool catalogue, bool material)
{
  return std::string(kCommonSelect) + (catalogue ? R"(, "Activity_Id", "Delay_Id", "Operator_Id")" : "") +
         (material ? R"(, "Material_Id")" : "");
}

} // namespace testsupport::sitedb
