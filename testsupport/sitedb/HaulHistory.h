// The haul history of a site database, for the tests of the haul query: one row per logged
// position of a load, and the haul procedure that answers them, logging its call like every
// procedure of the schema.
//
//   "Haul" ("Machine_Id", "Client_Id", "LoadOn_Dt" timestamp, "LoadOff_Dt" timestamp, "X", "Y",
//           "Z", "Material_Id", "PosnHist_Dt" timestamp, "PosnHistDtMs", "VeskFlags", "LogFlags",
//           "Operator_Id"), all nullable.
//
// uspNimqGetMachineHaulQueryResults (site, start, end) answers every row in the order it was
// added; which loads fall in the period is not what the library decides.
#pragma once

#include "testsupport/sitedb/SiteDatabase.h"

#include <optional>
#include <string>

namespace testsupport::sitedb {

// Adds the table and the procedure to the database.
bool DefineHaulHistory(const SiteDatabase& db);

// One logged position of a load; the defaults are a load of client 1 on machine 1 taken on at
// 08:00 and dropped at 08:10 on 2024-05-01.
struct HaulRow {
  std::optional<int> machineId = 1;
  std::optional<int> clientId = 1;
  std::optional<std::string> loadOn = "2024-05-01 08:00:00";
  std::optional<std::string> loadOff = "2024-05-01 08:10:00";
  std::optional<double> x = 0, y = 0, z = 0;
  std::optional<int> materialId;
};
bool AddHaul(const SiteDatabase& db, const HaulRow& row);

} // namespace testsupport::sitedb
