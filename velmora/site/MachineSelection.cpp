/*
 * Copies the site's machines out of the shared client lists, then filters, formats and orders the
 * copies. CollectMachines is the one step that touches the site client and holds its lock;
 * FilterMachines turns its result into rows, and the remaining functions work on those rows or on
 * plain values. Cell columns count from 0 and sort columns from 1, so the two must not be mixed.
 */
#include "velmora/site/MachineSelection.h"

#include "rigvane/site/SiteMachineClient.h"
#include "vesk/data/SiteClients.h"
#include "vesk/data/SiteLists.h"
#include "zentha/EpochTime.h"

#include <cwchar>

namespace site_selection {
namespace {

constexpr int kLastOnColumn = 3; // 1-based

// A missing list or an unknown id gives an empty name.
CString NameIn(qelv_vesk::CVeskCollection* list, std::uint32_t id)
{
  qelv_vesk::CVeskCollectionElement* element = list ? list->Find(id) : nullptr;
  return element ? CString(element->GetName().c_str()) : CString();
}

} // namespace

std::vector<MachineSource> CollectMachines(CSiteMachineClient& site)
{
  std::vector<MachineSource> machines;
  // Held through the whole loop, because the clients and the activity and operator names are all
  // read from the site's lists. The result holds copies and can be used after the lock is gone.
  qelv_vesk::CVeskListsLock lock(&site);
  for (auto& entry : *site.Clients()) {
    auto* client = static_cast<qelv_vesk::CVeskClient*>(entry.second.get());
    if (!client || client->GetClientType() != 1 || !site.GetClientVirtualMachine(client))
      continue;
    MachineSource m;
    m.clientId = client->GetClientId();
    m.name = client->GetName().c_str();
    m.subType = client->GetClientSubType().c_str();
    m.address = static_cast<std::uint32_t>(client->GetClientAddress());
    qelv_vesk::VeskMachinePosition position{};
    // A position counts only if the call returns 0 and the position carries this client's own id;
    // otherwise hasPosition stays false and the time 0.
    if (client->GetPosition(&position) == 0 && position.clientId == m.clientId) {
      m.hasPosition = true;
      m.time = static_cast<std::int64_t>(position.timeStamp);
      m.activity = NameIn(site.Activities(), position.activityId);
      m.operatorName = NameIn(site.Operators(), position.operatorId);
    }
    machines.push_back(m);
  }
  return machines;
}

std::vector<MachineRow> FilterMachines(const std::vector<MachineSource>& machines, int filter, std::int64_t sinceMs)
{
  std::vector<MachineRow> rows;
  for (const MachineSource& m : machines) {
    // A time equal to sinceMs still passes. A machine without a position fails this filter even
    // when sinceMs is 0.
    if (filter == ActiveSince && !(m.hasPosition && m.time >= sinceMs))
      continue;
    // Address 0 is taken as not connected. Any filter value other than these two lists all
    // machines.
    if (filter == ConnectedNow && m.address == 0)
      continue;
    MachineRow row;
    row.clientId = m.clientId;
    row.name = m.name;
    row.type = m.subType;
    if (m.hasPosition) {
      row.lastOn = m.time;
      row.activity = m.activity;
      row.operatorName = m.operatorName;
    }
    rows.push_back(row);
  }
  return rows;
}

std::int64_t PickerTimeMs(const SYSTEMTIME& local)
{
  if (local.wYear < 1970)
    return 0;
  SYSTEMTIME utc{};
  // The null zone means the system's current time zone.
  if (!::TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc))
    return 0;
  return static_cast<std::int64_t>(_systime2javatime(&utc));
}

CString CellText(const MachineRow& row, int column)
{
  switch (column) {
  case 0:
    return row.name;
  case 1:
    return row.type;
  case 2:
    // CTime counts seconds, hence the division: 1500 ms becomes second 1.
    return row.lastOn > 0 ? CTime(row.lastOn / 1000).Format(L"%a, %b %d, %H:%M") : CString();
  case 3:
    return row.activity;
  case 4:
    return row.operatorName;
  case 5:
    return row.surface;
  default:
    return CString();
  }
}

CString SortValue(const MachineRow& row, int column)
{
  if (column == kLastOnColumn) {
    CString value;
    // The cell text begins with the weekday and would sort "Fri" before "Mon", so the raw
    // milliseconds are used.
    value.Format(L"%lld", static_cast<long long>(row.lastOn));
    return value;
  }
  // Sort column 1 is cell column 0.
  return CellText(row, column - 1);
}

int CompareSortValues(int column, const CString* a, const CString* b)
{
  if (column == kLastOnColumn) {
    const long long x = std::wcstoll(a->GetString(), nullptr, 10);
    const long long y = std::wcstoll(b->GetString(), nullptr, 10);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  return a->CompareNoCase(*b);
}

} // namespace site_selection
