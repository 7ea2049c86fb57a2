#include "nimqext_plugins/jorvex/StatusRow.h"

#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/common/QueryDuration.h"
#include "nimqext_plugins/jorvex/resources/JorvexResources.h"
#include "platform/base/DateFormat.h"
#include "platform/base/WinTime.h"

#include <cstdio>

namespace mst_rpt {

namespace {

// Widens an ASCII text the report formatted.
CString Widen(const char* text)
{
  CString wide;
  for (const char* p = text; *p; ++p)
    wide += static_cast<wchar_t>(static_cast<unsigned char>(*p));
  return wide;
}

// The buffers the user's date and time formats are written into.
constexpr int kDateChars = 128;
constexpr int kTimeChars = 32;

constexpr std::int64_t kMs1601To1970 = 11644473600000;
constexpr std::int64_t kLastFileTimeMs = 0x7FFFFFFFFFFFFFFF / 10000;

} // namespace

CString FormatPercentage(std::uint64_t part, std::uint64_t total)
{
  const double share = total == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(total) * 100.0;
  char text[64];
  std::snprintf(text, sizeof text, "%.2f%%", share);
  return Widen(text);
}

CalendarTexts FormatRecordTime(std::int64_t milliseconds, bool utc)
{
  CalendarTexts texts;
  // Whole seconds (rounded down, also before 1970), as 100-nanosecond steps since 1601 (the
  // calendar records' count); a time before 1601 or past the count's range has no calendar record.
  const std::int64_t ms = (milliseconds / 1000 - (milliseconds % 1000 < 0 ? 1 : 0)) * 1000;
  if (ms < -kMs1601To1970 || ms > kLastFileTimeMs - kMs1601To1970)
    return texts;
  const FILETIME steps = platform::U64ToFileTime(static_cast<ULONGLONG>(ms + kMs1601To1970) * 10000);
  SYSTEMTIME record{};
  if (!FileTimeToSystemTime(&steps, &record))
    return texts;
  if (!utc) {
    const SYSTEMTIME universal = record;
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &universal, &record))
      return texts;
  }
  wchar_t date[kDateChars] = {};
  wchar_t time[kTimeChars] = {};
  if (GetDateFormatW(LOCALE_USER_DEFAULT, 0, &record, nullptr, date, kDateChars) <= 0 ||
      GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &record, nullptr, time, kTimeChars) <= 0)
    return texts;
  texts.date = date;
  texts.time = time;
  return texts;
}

std::vector<CString> StatusHeadings()
{
  std::vector<CString> names;
  for (UINT id = IDS_HEADING_MACHINE_NAME; id <= IDS_HEADING_AUTOMATIC; ++id)
    names.push_back(LoadPluginString(id));
  return names;
}

std::vector<CString> StatusRow(const CString& machineName, const MachineTotals& totals, bool utc)
{
  // A time of 0 is no record (a machine without a valid one): its date and time stay empty.
  const auto timeOf = [utc](std::int64_t ms) {
    return ms != 0 ? FormatRecordTime(ms, utc) : CalendarTexts{};
  };
  const CalendarTexts start = timeOf(totals.firstTime);
  const CalendarTexts stop = timeOf(totals.lastTime);
  return {machineName,
          start.date,
          start.time,
          stop.date,
          stop.time,
          DurationText(totals.totalTime),
          FormatPercentage(totals.idleTime, totals.totalTime),
          FormatPercentage(totals.conditionTime[kConditionRtkFixed], totals.totalTime),
          FormatPercentage(totals.conditionTime[kConditionPrecisionEnhanced], totals.totalTime),
          FormatPercentage(totals.conditionTime[kConditionAutomatic], totals.totalTime)};
}

} // namespace mst_rpt
