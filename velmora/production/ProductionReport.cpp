#include "velmora/production/ProductionReport.h"

#include "pemrin/QuantityUnits.h"
#include "platform/com/Unknown.h"
#include "velmora/dialogs/MineInfo.h"
#include "velmora/dialogs/QueryAction.h"
#include "velmora/production/DozerData.h"
#include "velmora/production/DozerPushGrid.h"
#include "zentha/EpochTime.h"

#include <cmath>

ProductionReport::ProductionReport(CQuantityUnits* units) : m_units(units ? units : CQuantityUnits::Instance()) {}

ProductionReport::~ProductionReport()
{
  Release();
  MachineIntervals.clear();
  MachineNames.clear();
  DelayNames.clear();
  ActivityNames.clear();
  OperatorNames.clear();
}

void ProductionReport::Release()
{
  for (IDispatch** p : {&m_worksheets, &m_workbook, &m_workbooks, &m_application}) {
    if (*p)
      (*p)->Release();
    *p = nullptr;
  }
}

void ProductionReport::LoadDatabaseActivities(const std::vector<CDozerData*>& dozers,
                                              const std::vector<tDozerData>& positions, const CQueryAction& query,
                                              const CMineInfo& mine)
{
  ProductionLookupTables tables;
  // A failed lookup keeps what it read: the sheets fall back to "Activity %d" and "Delay %d".
  ReadProductionLookupTables(BuildProductionConnectionString(query), tables);
  LoadActivities(dozers, positions, query, mine, std::move(tables));
}

void ProductionReport::LoadActivities(const std::vector<CDozerData*>& dozers, const std::vector<tDozerData>& positions,
                                      const CQueryAction& query, const CMineInfo& mine, ProductionLookupTables tables)
{
  for (const CDozerData* dozer : dozers)
    if (dozer)
      MachineNames[dozer->Dimensions().number] = dozer->Dimensions().description;
  for (auto& [id, text] : tables.activities)
    ActivityNames[id] = text;
  for (auto& [id, text] : tables.delays)
    DelayNames[id] = text;
  for (auto& [id, text] : tables.operators)
    OperatorNames[id] = text;
  const auto start = static_cast<std::int64_t>(_systime2javatime(&query.m_startTime));
  const auto end = static_cast<std::int64_t>(_systime2javatime(&query.m_endTime));
  BuildActivityTimeline(MachineNames, positions, start, end, mine.m_timeInterval, MachineIntervals);
}

CString ProductionReport::VolumeUnitText(int volumeUnit)
{
  switch (volumeUnit) {
  case 0:
    return L"bcm";
  case 1:
    return L"bcy";
  default:
    return L"b??";
  }
}

CString ProductionReport::DistanceUnitText(int distanceUnit)
{
  switch (distanceUnit) {
  case 0:
    return L"metres";
  case 1:
    return L"US feet";
  case 2:
    return L"feet";
  default:
    return L"???";
  }
}

int ProductionReport::PeriodCount(int intervalMinutes, int lengthHours)
{
  if (intervalMinutes < 1)
    return 0;
  return (60 * lengthHours + intervalMinutes - 1) / intervalMinutes;
}

double ProductionReport::RoundValue(double value) { return std::trunc(value + 0.5); }

// The workbook side needs the late-bound automation calls of the COM layer.
bool ProductionReport::Open(const CString&, const CString&) { return false; }
bool ProductionReport::PrepareSheets(const std::vector<CDozerPushGrid*>&, const std::vector<CDozerData*>&)
{
  return false;
}
bool ProductionReport::WriteGridSheets(const std::vector<CDozerPushGrid*>&, const CQueryAction&) { return false; }
bool ProductionReport::WriteDozerSheets(const std::vector<CDozerPushGrid*>&, const std::vector<CDozerData*>&,
                                        const CQueryAction&)
{
  return false;
}
bool ProductionReport::CreateActivitySheets() { return false; }
bool ProductionReport::WriteActivitySheets(const CQueryAction&, const CMineInfo&) { return false; }
bool ProductionReport::DeleteActivitiesSheet() { return false; }
bool ProductionReport::WriteSheetHeader(const CQueryAction&, IDispatch*, int) { return false; }
bool ProductionReport::WritePeriodRows(IDispatch*, const std::vector<tCalcData>&, int, bool) { return false; }
