// The machine rows of the machine selection page and their rules without a window: which site
// machines a filter lists, the cell texts, and the order of a sort column.
#pragma once

#include "platform/mfc/Afx.h"

#include <cstdint>
#include <vector>

class CSiteMachineClient;

namespace site_selection {

enum Filter { ActiveSince = 0, ConnectedNow = 1, All = 2 };

// A machine client of the site as the site client knows it.
struct MachineSource {
  std::uint32_t clientId = 0;
  CString name, subType;
  std::uint32_t address = 0;
  bool hasPosition = false; // a position of its own
  std::int64_t time = 0;    // of that position, milliseconds since 1970 UTC
  CString activity, operatorName;
};

struct MachineRow {
  std::uint32_t clientId = 0;
  CString name, type, operatorName, activity, surface;
  std::int64_t lastOn = 0; // milliseconds since 1970 UTC; 0 without a position
};

// Under the site client's list lock: its machine clients (type 1) for which it keeps a virtual
// machine, with their positions and the names of the position's activity and operator.
std::vector<MachineSource> CollectMachines(CSiteMachineClient& site);

// The rows the filter lists; `sinceMs` is the picker's time (UTC milliseconds, never before 1970).
std::vector<MachineRow> FilterMachines(const std::vector<MachineSource>& machines, int filter, std::int64_t sinceMs);

// The picker's local date and time as milliseconds since 1970 UTC; 0 for a time before 1970 or
// one that does not convert.
std::int64_t PickerTimeMs(const SYSTEMTIME& local);

// The cell text of a column (0 name, 1 type, 2 last on, 3 activity, 4 operator, 5 surface).
// Last on is the local time like "Mon, Mar 01, 14:05", empty without a position.
CString CellText(const MachineRow& row, int column);
// The sort value of a 1-based column: the cell text, and for Last on the time as a decimal number.
CString SortValue(const MachineRow& row, int column);
// The order of two sort values of a 1-based column: Last on as 64-bit numbers, the others as
// text without regard to case.
int CompareSortValues(int column, const CString* a, const CString* b);

} // namespace site_selection
