// The position history of a site database, for the tests of the position query, the simulation
// query and the queries built on them: the table of logged samples, the filter procedures, the
// four result-procedure variants and the simulation procedure, each logging its call like every
// procedure of the schema.
//
//   "PosnHist" ("Machine_Id", "PosnHist_Dt" timestamp, "PointOfInterest_Id", "VeskFlags",
//               "LogFlags", "X", "Y", "Z", "Direction" boolean, "Roll", "Pitch", "Yaw", "Heading",
//               "Angle1".."Angle5", "PosnHistDtMs", "Client_Id", "HostObjectGuid" uuid,
//               "Activity_Id", "Delay_Id", "Operator_Id", "Material_Id", "VersionStamp" bytea),
//               all nullable.
//
// Every result procedure answers every row in the order it was added, with the columns of its
// variant: uspNimqGetMachineQueryResults2 without the catalogue ids, ...3 with activity, delay
// and operator, ...4 and ...5 with the material too (...5 with and without the design surface).
// uspNimqGetSimulationQueryResults (site, start, end, since-version) answers every row too, with
// the version stamp and the catalogue ids and no material. The filter procedures only log their
// calls.
#pragma once

#include "testsupport/sitedb/SiteDatabase.h"

#include <optional>
#include <string>

namespace testsupport::sitedb {

// The simulation procedure, with or without the catalogue-id columns (a database before version
// 17 need not have them), for Define().
std::string SimulationResultsSql(bool catalogue);

// Adds the table and the procedures to the database.
bool DefinePositionHistory(const SiteDatabase& db);

// What a result procedure of a variant answers: its columns with their types (for ProcedureSql)
// and the same names as a select list over "PosnHist". `catalogue` adds the activity, delay and
// operator ids (...3 and later), `material` the material id (...4 and later).
std::string PositionColumns(bool catalogue, bool material);
std::string PositionSelectList(bool catalogue, bool material);

// One logged sample; the defaults are a plain forward sample of client 1 on machine 1. A real
// value that is no number or infinite is stored as such, as a damaged log row would hold it.
struct PositionRow {
  std::optional<int> machineId = 1;
  std::optional<std::string> time = "2024-05-01 08:00:00";
  int milliseconds = 0;
  std::optional<int> pointOfInterestId = 0;
  int veskFlags = 0;
  int logFlags = 0;
  double x = 0, y = 0, z = 0;
  bool reverse = false;
  double roll = 0, pitch = 0, yaw = 0, heading = 0;
  double angles[5] = {0, 0, 0, 0, 0};
  std::optional<int> clientId = 1;
  std::optional<std::string> hostObjectGuid = "00000000-0000-0000-0000-000000000001";
  std::optional<int> activityId = 0, delayId = 0, operatorId = 0, materialId;
  std::optional<std::string> versionStamp; // bytes as they are
};
bool AddPosition(const SiteDatabase& db, const PositionRow& row);

} // namespace testsupport::sitedb
