// The activities and delays report's events: for each of the four kinds a record carries
// (operator, activity, delay, material) the id last seen and, per id, the latest period in which
// it held, with the name the site's list gives it. A record at which any kind's id changes is an
// event, written as one line; after the last record the summary lists every id's period.
#pragma once

#include "nimqext_plugins/common/PluginNamespace.h"
#include "platform/base/String.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace Nimbrel {
struct cQueryResult;
}

namespace nimq_ext {
class QueryObject;
}

namespace NIMQ_PLUGIN_NS {

// The kinds in the order the records are stepped through.
enum class ActivityKind : std::size_t { Operator = 0, Activity = 1, Delay = 2, Material = 3 };
inline constexpr std::size_t kActivityKinds = 4;
inline constexpr std::array<ActivityKind, kActivityKinds> kAllActivityKinds = {
    ActivityKind::Operator, ActivityKind::Activity, ActivityKind::Delay, ActivityKind::Material};

// The latest period of one id: its start and its length up to the last record seen (ms).
struct ActivityEntry {
  std::int64_t start = 0;
  std::int64_t duration = 0;
  CString name;
};
// Entries by id, in ascending id order.
using ActivityMap = std::map<int, ActivityEntry>;

// The name of an id of a kind (the site's lists); empty when the lists hold no such row.
using ActivityNameLookup = std::function<CString(ActivityKind, int)>;

// The name of the first row of the kind's list in `lists` (the host's catalogues) with that id;
// empty when none has it.
CString LookupEntryName(const nimq_ext::QueryObject& lists, ActivityKind kind, int id);

// A record's ids of the four kinds, in kind order (an unsigned id beyond an int's range reads as
// the negative int of its bits, so all ones is -1, the "none seen" id).
std::array<int, kActivityKinds> ActivityIdsOf(const Nimbrel::cQueryResult& result);

class ActivityLog {
public:
  // One record at `timeMs` with the ids of the four kinds: an id met for the first time gets an
  // entry named by `lookup`, starting at this record; the id seen last of its kind has its
  // duration run up to this record; an id that differs from the last one of its kind starts a
  // new period (replacing any earlier period of that id). True when any kind's id changed.
  bool Step(std::int64_t timeMs, const std::array<int, kActivityKinds>& ids,
            const ActivityNameLookup& lookup);

  const ActivityMap& Entries(ActivityKind kind) const { return m_maps[Index(kind)]; }
  // The id last seen of the kind (-1 before the first record).
  int LastId(ActivityKind kind) const { return m_lastIds[Index(kind)]; }
  // The name of the last seen id of the kind (empty before the first record).
  const CString& CurrentName(ActivityKind kind) const { return m_currentNames[Index(kind)]; }

  // Back to no records seen.
  void Clear();

private:
  static std::size_t Index(ActivityKind kind) { return static_cast<std::size_t>(kind); }

  std::array<ActivityMap, kActivityKinds> m_maps;
  std::array<int, kActivityKinds> m_lastIds = {-1, -1, -1, -1};
  std::array<CString, kActivityKinds> m_currentNames;
};

// A duration as the summary and the results page show it: "< 1s" under one second, else
// "<m>m, <s>s" below an hour and "<h>h, <m>m, <s>s" from one hour on (texts of the plug-in's
// string table). The whole seconds count as 32 bits; a negative duration reads as none.
CString FormatActivityDuration(std::int64_t milliseconds);

// The headings of the event lines: Date, Time, Delay, Activity, Operator, Material.
std::vector<CString> EventHeadings();

// The date and time of an event: the user's short date (at most 127 characters) and time of day
// (at most 31) of the record's time, the UTC calendar time when `utc` is set and the local one
// otherwise. Both are empty when the time cannot be converted to a calendar time.
struct EventTime {
  CString date;
  CString time;
};
EventTime FormatEventTime(std::int64_t timeMs, bool utc);

// The event line of the log's current state at `timeMs`: date, time, then the current names of
// delay, activity, operator and material.
std::vector<CString> EventRecord(const ActivityLog& log, std::int64_t timeMs, bool utc);

// The summary's lines: three empty lines, "Summary", then per entry of the delay, activity,
// operator and material maps (each in ascending id order) its kind's label, its name and its
// duration.
std::vector<std::vector<CString>> SummaryRecords(const ActivityLog& log);

} // namespace NIMQ_PLUGIN_NS
