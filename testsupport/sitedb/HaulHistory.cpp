/*
 * Builds the SQL that gives a test's site database a haul table with a procedure answering from
 * it, and the INSERT that adds one row. DefineHaulHistory has to run before AddHaul, whose
 * statement names the table it creates. Optional values pass through small helpers that write an
 * empty one as NULL.
 */
#include "testsupport/sitedb/HaulHistory.h"

#include <sstream>

namespace testsupport::sitedb {

namespace {

// "Seq" numbers the rows as they are inserted; the procedure sorts by it, since SQL promises no
// order otherwise.
const char* const kTable = R"sql(
CREATE TABLE slo."Haul"("Seq" serial PRIMARY KEY, "Machine_Id" integer, "Client_Id" integer,
  "LoadOn_Dt" timestamp, "LoadOff_Dt" timestamp, "X" double precision, "Y" double precision,
  "Z" double precision, "Material_Id" integer, "PosnHist_Dt" timestamp, "PosnHistDtMs" integer,
  "VeskFlags" integer, "LogFlags" integer, "Operator_Id" integer);
)sql";

std::string Number(const std::optional<int>& value)
{
  return value ? std::to_string(*value) : "NULL";
}

std::string Real(const std::optional<double>& value)
{
  if (!value)
    return "NULL";
  std::ostringstream out;
  // 17 significant digits bring any finite double back exactly: 0.1 goes as 0.10000000000000001.
  out.precision(17);
  out << *value;
  return out.str();
}

std::string Time(const std::optional<std::string>& text)
{
  return text ? Literal(*text) + "::timestamp" : "NULL";
}

} // namespace

bool DefineHaulHistory(const SiteDatabase& db)
{
  // The declared result columns and the SELECT list must keep the same order.
  return db.Sql(
      kTable +
      ProcedureSql("uspNimqGetMachineHaulQueryResults", {{"smallint"}, {"timestamp"}, {"timestamp"}},
                   R"("Machine_Id" integer, "Client_Id" integer, "LoadOn_Dt" timestamp, )"
                   R"("LoadOff_Dt" timestamp, "X" double precision, "Y" double precision, )"
                   R"("Z" double precision, "Material_Id" integer, "PosnHist_Dt" timestamp, )"
                   R"("PosnHistDtMs" integer, "VeskFlags" integer, "LogFlags" integer, "Operator_Id" integer)",
                   R"(SELECT "Machine_Id", "Client_Id", "LoadOn_Dt", "LoadOff_Dt", "X", "Y", "Z", )"
                   R"("Material_Id", "PosnHist_Dt", "PosnHistDtMs", "VeskFlags", "LogFlags", "Operator_Id" )"
                   R"(FROM slo."Haul" ORDER BY "Seq")"));
}

bool AddHaul(const SiteDatabase& db, const HaulRow& r)
{
  // loadOn is written twice, as "LoadOn_Dt" and as "PosnHist_Dt"; the closing zeros fill
  // "PosnHistDtMs" to "Operator_Id".
  return db.Sql(R"(INSERT INTO slo."Haul"("Machine_Id", "Client_Id", "LoadOn_Dt", "LoadOff_Dt", "X", "Y", "Z", )"
                R"("Material_Id", "PosnHist_Dt", "PosnHistDtMs", "VeskFlags", "LogFlags", "Operator_Id") )"
                R"(VALUES ()" +
                Number(r.machineId) + ", " + Number(r.clientId) + ", " + Time(r.loadOn) + ", " +
                Time(r.loadOff) + ", " + Real(r.x) + ", " + Real(r.y) + ", " + Real(r.z) + ", " +
                Number(r.materialId) + ", " + Time(r.loadOn) + ", 0, 0, 0, 0);");
}

} // namespace testsupport::sitedb
