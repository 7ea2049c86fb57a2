// The machine status report's row of one machine: its name, the dates and times of its first
// and last valid records, the logged duration and the shares of that time idle, RTK fixed,
// precision-GNSS enhanced and under automatic control. The duration is the frame's DurationText
// of the total milliseconds.
#pragma once

#include "nimqext_plugins/common/PluginNamespace.h"
#include "nimqext_plugins/jorvex/MachineTimeline.h"
#include "platform/base/String.h"

#include <cstdint>
#include <vector>

namespace mst_rpt {

// part / total x 100 as "%.2f%%"; "0.00%" when the total is 0 (a machine with one valid record).
CString FormatPercentage(std::uint64_t part, std::uint64_t total);

// A record time (milliseconds since 1970, UTC; the remainder below a second dropped) as the
// user's short date and time of day: local time, or the UTC calendar time when `utc` is set.
// Both texts are empty when the time cannot be converted.
struct CalendarTexts {
  CString date;
  CString time;
};
CalendarTexts FormatRecordTime(std::int64_t milliseconds, bool utc);

// The heading row's ten names, from the plug-in's string table.
std::vector<CString> StatusHeadings();

// The row of a machine named `machineName` with these totals; the dates and times of a machine
// without a valid record (first and last time 0) are empty.
std::vector<CString> StatusRow(const CString& machineName, const MachineTotals& totals, bool utc);

} // namespace mst_rpt
