/*
 * Turns a stream of records into event lines and a closing summary. For each record, ActivityIdsOf
 * gives the four ids and ActivityLog::Step updates the periods and current names; when Step
 * returns true, EventRecord can format the state it left. EventRecord therefore has to follow the
 * Step of the same record. Headings, event lines and summary share kLineOrder, which keeps the
 * columns aligned, while Step and its id arrays use the enum's order.
 */
#include "nimqext_plugins/fenwar/ActivityLog.h"

#include "nimbrel/Records.h"
#include "nimqext/QueryObject.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/fenwar/resources/FenwarResources.h"
#include "platform/base/DateFormat.h"
#include "platform/base/WinTime.h"

#include <algorithm>

namespace NIMQ_PLUGIN_NS {

namespace {

// The field widths of an event's date and time texts, with their terminating nulls.
constexpr int kDateChars = 128;
constexpr int kTimeChars = 32;
// The system's time counts 100 ns ticks from 1601-01-01; a calendar record ends with year 30827.
constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;
// With this bound the tick count stays just below 2^63, about 9.2231e18 against 9.2234e18, so the
// multiplication by ticks per second cannot overflow.
constexpr std::int64_t kLastCalendarSecond = 910670515199; // 30827-12-31 23:59:59 UTC
constexpr ULONGLONG kTicksPerSecond = 10000000;

// The row's id is cast to int just as ActivityIdsOf casts a record's ids, so ids beyond the int
// range still match. With duplicate ids the first row wins.
template <class Row> CString FirstNameWithId(const std::vector<Row>& rows, int id)
{
  for (const Row& row : rows)
    if (static_cast<int>(row.GetId()) == id)
      return CString(row.GetName());
  return CString();
}

// The kind's label in the headings and the summary.
UINT LabelId(ActivityKind kind)
{
  switch (kind) {
  case ActivityKind::Operator:
    return IDS_LABEL_OPERATOR;
  case ActivityKind::Activity:
    return IDS_LABEL_ACTIVITY;
  case ActivityKind::Delay:
    return IDS_LABEL_DELAY;
  case ActivityKind::Material:
    return IDS_LABEL_MATERIAL;
  }
  // Reached only for a value outside the enum.
  return 0;
}

// The order of the kinds in an event line and in the summary.
constexpr std::array<ActivityKind, kActivityKinds> kLineOrder = {
    ActivityKind::Delay, ActivityKind::Activity, ActivityKind::Operator, ActivityKind::Material};

} // namespace

CString LookupEntryName(const nimq_ext::QueryObject& lists, ActivityKind kind, int id)
{
  switch (kind) {
  case ActivityKind::Operator:
    return FirstNameWithId(lists.m_operators, id);
  case ActivityKind::Activity:
    return FirstNameWithId(lists.m_activities, id);
  case ActivityKind::Delay:
    return FirstNameWithId(lists.m_delays, id);
  case ActivityKind::Material:
    return FirstNameWithId(lists.m_materials, id);
  }
  return CString();
}

std::array<int, kActivityKinds> ActivityIdsOf(const Nimbrel::cQueryResult& result)
{
  // The order has to follow the enum's values, because Step uses each kind's value as the index
  // into this array.
  return {static_cast<int>(result.operatorId), static_cast<int>(result.activityId),
          static_cast<int>(result.delayId), static_cast<int>(result.materialId)};
}

// An example for one kind: id 5 at 1000 ms starts a period and returns true; id 5 at 4000 sets its
// duration to 3000 and returns false; id 7 at 6000 closes id 5 at 5000, starts its own period at
// 6000 and returns true.
bool ActivityLog::Step(std::int64_t timeMs, const std::array<int, kActivityKinds>& ids,
                       const ActivityNameLookup& lookup)
{
  bool changed = false;
  for (ActivityKind kind : kAllActivityKinds) {
    const std::size_t k = Index(kind);
    ActivityMap& map = m_maps[k];
    const int id = ids[k];
    auto found = map.find(id);
    if (found == map.end()) {
      // A first record whose id equals the "none seen" id starts no period in the steps below:
      // its period starts here, as every new id's does.
      ActivityEntry entry;
      entry.start = timeMs;
      // The lookup runs once per new id, and the name is then kept in the entry. An empty function
      // gives an empty name.
      entry.name = lookup ? lookup(kind, id) : CString();
      found = map.emplace(id, std::move(entry)).first;
    }
    ActivityEntry& current = found->second;
    if (id == m_lastIds[k]) {
      current.duration = timeMs - current.start;
    } else {
      // The id being left is closed at this record's time, so this has to come before m_lastIds is
      // overwritten. On the first record there is usually no entry for -1 and nothing to close.
      if (auto previous = map.find(m_lastIds[k]); previous != map.end())
        previous->second.duration = timeMs - previous->second.start;
      m_lastIds[k] = id;
      // An id that comes back starts a new period: its earlier one is replaced, not added to.
      current.start = timeMs;
      current.duration = 0;
      changed = true;
    }
    m_currentNames[k] = current.name;
  }
  // Returned only after all four kinds are stepped, so several changes in one record make one
  // event.
  return changed;
}

void ActivityLog::Clear()
{
  for (ActivityMap& map : m_maps)
    map.clear();
  // The ids have to go back together with the maps. If an old id stayed, a first record with the
  // same id would count as unchanged and report no event.
  m_lastIds = {-1, -1, -1, -1};
  for (CString& name : m_currentNames)
    name.Empty();
}

CString FormatActivityDuration(std::int64_t milliseconds)
{
  // Negative input is raised to 0 first, and parts of a second are cut: 999 ms gives 0 and the
  // under-a-second text, 3661000 ms gives 3661 s, shown as 1 h, 1 m, 1 s.
  const auto s = static_cast<std::uint32_t>(std::max<std::int64_t>(milliseconds, 0) / 1000);
  if (s == 0)
    return LoadPluginString(IDS_DURATION_UNDER_SECOND);
  const unsigned h = s / 3600, m = (s % 3600) / 60, r = s % 60;
  CString text;
  if (h > 0)
    text.Format(LoadPluginString(IDS_DURATION_HOURS).GetString(), h, m, r);
  else
    text.Format(LoadPluginString(IDS_DURATION_MINUTES).GetString(), m, r);
  return text;
}

std::vector<CString> EventHeadings()
{
  std::vector<CString> names = {LoadPluginString(IDS_HEADING_DATE), LoadPluginString(IDS_HEADING_TIME)};
  for (ActivityKind kind : kLineOrder)
    names.push_back(LoadPluginString(LabelId(kind)));
  return names;
}

EventTime FormatEventTime(std::int64_t timeMs, bool utc)
{
  // Whole seconds (rounded down, also before 1970) as the system's time: 100 ns ticks since 1601.
  const std::int64_t seconds = timeMs / 1000 - (timeMs % 1000 < 0 ? 1 : 0);
  // Checked before the cast to unsigned below, where a time before 1601 would wrap to a huge
  // count.
  if (seconds < -kSecondsFrom1601To1970 || seconds > kLastCalendarSecond)
    return {};
  const auto ticks = static_cast<ULONGLONG>(seconds + kSecondsFrom1601To1970) * kTicksPerSecond;
  const FILETIME fileTime = platform::U64ToFileTime(ticks);
  SYSTEMTIME universal{}, record{};
  if (!FileTimeToSystemTime(&fileTime, &universal))
    return {};
  if (utc)
    record = universal;
  else if (!SystemTimeToTzSpecificLocalTime(nullptr, &universal, &record))
    return {};
  wchar_t date[kDateChars] = {};
  wchar_t time[kTimeChars] = {};
  // Both calls return 0 on failure, also when the buffer is too small. If either one fails, both
  // texts are left empty, so no event gets a date without a time.
  if (GetDateFormatW(LOCALE_NEUTRAL, 0, &record, nullptr, date, kDateChars) <= 0 ||
      GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &record, nullptr, time, kTimeChars) <= 0)
    return {};
  return {CString(date), CString(time)};
}

std::vector<CString> EventRecord(const ActivityLog& log, std::int64_t timeMs, bool utc)
{
  EventTime when = FormatEventTime(timeMs, utc);
  std::vector<CString> record = {std::move(when.date), std::move(when.time)};
  for (ActivityKind kind : kLineOrder)
    record.push_back(log.CurrentName(kind));
  return record;
}

std::vector<std::vector<CString>> SummaryRecords(const ActivityLog& log)
{
  // Each blank line is a record with one empty field, not a record without fields.
  std::vector<std::vector<CString>> records(3, std::vector<CString>{CString()});
  records.push_back({LoadPluginString(IDS_SUMMARY)});
  for (ActivityKind kind : kLineOrder) {
    const CString label = LoadPluginString(LabelId(kind));
    // The duration is that of the id's latest period, not a total. Ids that share a name get a
    // line each.
    for (const auto& [id, entry] : log.Entries(kind))
      records.push_back({label, entry.name, FormatActivityDuration(entry.duration)});
  }
  return records;
}

} // namespace NIMQ_PLUGIN_NS
