/*
 * Converts between SYSTEMTIME records, FILETIME counts and Unix times, and builds the clock, time
 * zone, sleep and CTime calls on POSIX functions. Most conversions pass through signed
 * milliseconds since 1970, with UnixMsFromFields and FieldsFromUnixMs as the two directions. Zone
 * conversions either evaluate the yearly rules in a caller's TIME_ZONE_INFORMATION or, for a null
 * zone, ask the C library about the process's own zone. CTime formatting goes through FormatCTime
 * to FormatTimeT, which expands one code at a time in a fixed "C" locale. The BOOL functions
 * report a rejected argument as FALSE with ERROR_INVALID_PARAMETER, while CTime uses a negative
 * time and hands back null, 0 or empty text.
 */
#include "platform/base/WinTime.h"

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <sched.h>
#include <thread>
#include <time.h>

namespace {

constexpr std::int64_t kMsPerDay = 86400000;
// Days from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kDays1601To1970 = 134774;

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12).
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
  // January and February count as the last months of the previous year, so a leap day falls at the
  // very end of a year and needs no special case below.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted first to get a floor. This keeps
  // yoe in 0..399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Months are numbered from March = 0, and (153 * month + 2) / 5 gives the days before that
  // month: April is 1, and 155 / 5 = 31.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year cycle has 146097 days, and 719468 is the count from 0000-03-01 to 1970-01-01. For
  // 2000-03-01, era is 5 and doe is 0, giving 730485 - 719468 = 11017.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

// Inverse of DaysFromCivil: takes days since 1970-01-01, negative ones included, and undoes the
// same March-based arithmetic.
constexpr Civil CivilFromDays(std::int64_t z)
{
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Removes the leap days before dividing by 365. The last term matters only on the final day of a
  // cycle: 146096 - 100 + 4 - 1 = 145999, which gives year 399, where 146000 would give 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  // January and February were counted with the previous year, so they get one year added back.
  return Civil{static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

bool IsLeap(unsigned y)
{
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must be 1..12, since it indexes the table directly.
unsigned DaysInMonth(unsigned y, unsigned m)
{
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// The order of the tests matters: the month range is checked before DaysInMonth uses the month as
// an index. wDayOfWeek is not checked, and the conversions to milliseconds ignore it.
bool ValidSystemTime(const SYSTEMTIME& st)
{
  return st.wYear >= 1601 && st.wYear <= 30827 && st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1 &&
         st.wDay <= DaysInMonth(st.wYear, st.wMonth) && st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60 &&
         st.wMilliseconds < 1000;
}

// Milliseconds since 1970-01-01 of a record's fields (no validation).
std::int64_t UnixMsFromFields(const SYSTEMTIME& st)
{
  // The fields are taken as they stand, with no zone applied, so a local record yields "local
  // milliseconds" that the caller must still shift by a bias.
  const std::int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay);
  return ((days * 24 + st.wHour) * 60 + st.wMinute) * 60000 + st.wSecond * 1000 + st.wMilliseconds;
}

SYSTEMTIME FieldsFromUnixMs(std::int64_t ms)
{
  std::int64_t days = ms / kMsPerDay;
  std::int64_t rest = ms % kMsPerDay;
  // Turns the truncated division into a floor for instants before 1970. For ms = -1, days becomes
  // -1 and rest 86399999, which is 1969-12-31 23:59:59.999.
  if (rest < 0) {
    rest += kMsPerDay;
    --days;
  }
  const Civil c = CivilFromDays(days);
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(c.year);
  st.wMonth = static_cast<WORD>(c.month);
  st.wDay = static_cast<WORD>(c.day);
  // 1970-01-01 was a Thursday (4).
  st.wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7);
  st.wHour = static_cast<WORD>(rest / 3600000);
  st.wMinute = static_cast<WORD>(rest / 60000 % 60);
  st.wSecond = static_cast<WORD>(rest / 1000 % 60);
  st.wMilliseconds = static_cast<WORD>(rest % 1000);
  return st;
}

// struct tm counts years from 1900 and months from 0, and has no fraction of a second, so the
// caller supplies the milliseconds.
SYSTEMTIME FieldsFromTm(const struct tm& tm, unsigned ms)
{
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(tm.tm_year + 1900);
  st.wMonth = static_cast<WORD>(tm.tm_mon + 1);
  st.wDay = static_cast<WORD>(tm.tm_mday);
  st.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  st.wHour = static_cast<WORD>(tm.tm_hour);
  st.wMinute = static_cast<WORD>(tm.tm_min);
  st.wSecond = static_cast<WORD>(tm.tm_sec);
  st.wMilliseconds = static_cast<WORD>(ms);
  return st;
}

// Rounds toward negative infinity where plain division rounds toward zero: -1 / 1000 is 0, but
// this gives -1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Offset of local time from UTC, in seconds, at a given instant.
long LocalOffsetAt(time_t t)
{
  struct tm tm {};
  localtime_r(&t, &tm);
  // Seconds east of UTC, with daylight saving included if it is in force at t. Windows biases have
  // the opposite sign and are in minutes.
  return tm.tm_gmtoff;
}

// Returns false so that a caller can set the error and leave in a single return statement; false
// converts to FALSE.
bool SetInvalidParameter()
{
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

std::int64_t ClockNs(clockid_t id)
{
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// ---- explicit zone rules ----

// Local milliseconds since 1970 at which a yearly rule (or absolute date) falls in `year`.
std::int64_t RuleInstantLocal(unsigned year, const SYSTEMTIME& rule)
{
  unsigned day = rule.wDay;
  // Year 0 marks a yearly rule, where wDay is not a date but the occurrence of wDayOfWeek in the
  // month, 1 to 5, with 5 meaning the last one.
  if (rule.wYear == 0) {
    const std::int64_t first = DaysFromCivil(year, rule.wMonth, 1);
    // 1970-01-01 was weekday 4. Adding 11 instead of 4 keeps the sum positive when the remainder
    // is negative, without changing the result modulo 7.
    const unsigned firstDow = static_cast<unsigned>(((first % 7) + 11) % 7);
    // Finds the first matching weekday, then adds whole weeks. For the second Sunday of March
    // 2024, the 1st is a Friday (5), so 1 + (0 + 7 - 5) % 7 + 7 = 10.
    day = 1 + (rule.wDayOfWeek + 7 - firstDow) % 7 + 7 * (rule.wDay - 1);
    // Brings occurrence 5 back into a month that has only four. The last Sunday of October 2024
    // first comes out as 34, then as 27.
    while (day > DaysInMonth(year, rule.wMonth))
      day -= 7;
  }
  SYSTEMTIME at = rule;
  at.wYear = static_cast<WORD>(year);
  at.wDay = static_cast<WORD>(day);
  return UnixMsFromFields(at);
}

// A zero month means the zone has no such rule. Callers test this before InDaylight, because
// RuleInstantLocal needs a month of 1..12.
bool ZoneHasDaylight(const TIME_ZONE_INFORMATION& tz)
{
  return tz.DaylightDate.wMonth != 0 && tz.StandardDate.wMonth != 0;
}

// Whether a UTC instant (ms since 1970) falls in the zone's daylight period of `year`.
bool InDaylight(const TIME_ZONE_INFORMATION& tz, unsigned year, std::int64_t utcMs)
{
  // The start is written in standard time and the end in daylight time, so each uses the bias in
  // force just before its change. With Bias 300 and DaylightBias -60, a 02:00 start is 07:00 UTC
  // and a 02:00 end is 06:00 UTC.
  const std::int64_t start = RuleInstantLocal(year, tz.DaylightDate) + (tz.Bias + tz.StandardBias) * 60000LL;
  const std::int64_t end = RuleInstantLocal(year, tz.StandardDate) + (tz.Bias + tz.DaylightBias) * 60000LL;
  if (start < end)
    return utcMs >= start && utcMs < end;
  // Here daylight time spans the new year, as in the southern hemisphere, so it covers the two
  // ends of the year rather than the middle.
  return utcMs < end || utcMs >= start;
}

// ---- zone rules from the C library ----

struct ZoneState {
  long offset;
  bool dst;
  std::string name;
};

ZoneState ZoneStateAt(time_t t)
{
  struct tm tm {};
  localtime_r(&t, &tm);
  return ZoneState{tm.tm_gmtoff, tm.tm_isdst > 0, tm.tm_zone ? tm.tm_zone : ""};
}

// First second in (lo, hi] whose state differs from the state at lo.
time_t FindTransition(time_t lo, time_t hi)
{
  // Binary search that keeps lo in the starting state and hi in a different one. The caller must
  // pass a hi that already differs, and a range with a single change. A one-day range takes about
  // 17 steps. The name alone does not count as a change.
  const ZoneState s0 = ZoneStateAt(lo);
  while (hi - lo > 1) {
    const time_t mid = lo + (hi - lo) / 2;
    const ZoneState s = ZoneStateAt(mid);
    if (s.offset == s0.offset && s.dst == s0.dst)
      lo = mid;
    else
      hi = mid;
  }
  return hi;
}

// Turns a change instant, already shifted to the local clock in seconds, into the yearly form that
// RuleInstantLocal reads. The weekday computed by FieldsFromUnixMs is kept.
SYSTEMTIME RuleFromLocal(std::int64_t localSeconds)
{
  SYSTEMTIME st = FieldsFromUnixMs(localSeconds * 1000);
  const unsigned dim = DaysInMonth(st.wYear, st.wMonth);
  // A day with no same weekday left in the month becomes 5, "last", even if it is the fourth. In a
  // 31-day month, the 10th gives (10 - 1) / 7 + 1 = 2, while for the 27th 34 > 31 gives 5.
  st.wDay = static_cast<WORD>(st.wDay + 7 > static_cast<int>(dim) ? 5 : (st.wDay - 1) / 7 + 1);
  st.wYear = 0;
  return st;
}

// Stores at most 31 characters plus the terminator. Each byte becomes one WCHAR, and the unsigned
// cast keeps bytes above 127 from being sign-extended.
void CopyName(WCHAR (&dst)[32], const std::string& name)
{
  std::size_t i = 0;
  for (; i < name.size() && i < 31; ++i)
    dst[i] = static_cast<unsigned char>(name[i]);
  dst[i] = 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Clock and records
// ---------------------------------------------------------------------------------------------

void GetSystemTime(LPSYSTEMTIME st)
{
  *st = FieldsFromUnixMs(ClockNs(CLOCK_REALTIME) / 1000000);
}

void GetLocalTime(LPSYSTEMTIME st)
{
  timespec ts{};
  // One clock reading supplies both the seconds and the milliseconds, so the two cannot come from
  // different sides of a second boundary.
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm tm {};
  localtime_r(&ts.tv_sec, &tm);
  *st = FieldsFromTm(tm, static_cast<unsigned>(ts.tv_nsec / 1000000));
}

void GetSystemTimeAsFileTime(LPFILETIME ft)
{
  const std::int64_t ns = ClockNs(CLOCK_REALTIME);
  *ft = platform::U64ToFileTime(platform::kFileTimeUnixEpoch + static_cast<ULONGLONG>(ns / 100));
}

BOOL SetSystemTime(const SYSTEMTIME* st)
{
  if (!st || !ValidSystemTime(*st))
    return SetInvalidParameter();
  const std::int64_t ms = UnixMsFromFields(*st);
  timespec ts{};
  // Valid records reach back to 1601, so ms may be negative, while tv_nsec must stay in
  // 0..999999999. For ms = -1 this gives tv_sec = -1 and tv_nsec = 999000000.
  ts.tv_sec = static_cast<time_t>(FloorDiv(ms, 1000));
  ts.tv_nsec = static_cast<long>((ms - FloorDiv(ms, 1000) * 1000) * 1000000);
  if (clock_settime(CLOCK_REALTIME, &ts) != 0) {
    // Lacking the right to set the clock is reported with its own Windows code; other errno values
    // go through the general mapping.
    SetLastError(errno == EPERM ? ERROR_PRIVILEGE_NOT_HELD : platform::ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL SetLocalTime(const SYSTEMTIME* st)
{
  SYSTEMTIME utc{};
  if (!st || !TzSpecificLocalTimeToSystemTime(nullptr, st, &utc))
    return SetInvalidParameter();
  return SetSystemTime(&utc);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft)
{
  if (!st || !ft || !ValidSystemTime(*st))
    return SetInvalidParameter();
  // Validation has ensured year 1601 or later, so the shifted count is never negative and the
  // unsigned cast below keeps its value. 1601-01-01 00:00 gives 0.
  const std::int64_t ms = UnixMsFromFields(*st) + kDays1601To1970 * kMsPerDay;
  *ft = platform::U64ToFileTime(static_cast<ULONGLONG>(ms) * 10000);
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st)
{
  if (!ft || !st)
    return SetInvalidParameter();
  const ULONGLONG v = platform::FileTimeToU64(*ft);
  // File times with the top bit set are refused.
  if (v >= 0x8000000000000000ULL)
    return SetInvalidParameter();
  // Division drops anything below a millisecond, so a round trip through SYSTEMTIME can lose up to
  // 9999 units of 100 ns.
  const std::int64_t ms = static_cast<std::int64_t>(v / 10000) - kDays1601To1970 * kMsPerDay;
  *st = FieldsFromUnixMs(ms);
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* ft, LPFILETIME local)
{
  if (!ft || !local)
    return SetInvalidParameter();
  // Uses the offset in force now, not the one at the file time's own date, so a summer file time
  // converted in winter gets the winter offset. A negative shift works through the unsigned cast
  // because the addition wraps modulo 2^64.
  const std::int64_t shift = static_cast<std::int64_t>(LocalOffsetAt(time(nullptr))) * 10000000;
  *local = platform::U64ToFileTime(platform::FileTimeToU64(*ft) + static_cast<ULONGLONG>(shift));
  return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, LPFILETIME ft)
{
  if (!ft || !local)
    return SetInvalidParameter();
  // Mirrors FileTimeToLocalFileTime with the current offset, so the pair cancels out only while
  // that offset stays the same between the two calls.
  const std::int64_t shift = static_cast<std::int64_t>(LocalOffsetAt(time(nullptr))) * 10000000;
  *ft = platform::U64ToFileTime(platform::FileTimeToU64(*local) - static_cast<ULONGLONG>(shift));
  return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b)
{
  const ULONGLONG x = platform::FileTimeToU64(*a);
  const ULONGLONG y = platform::FileTimeToU64(*b);
  // Compared rather than subtracted, since a 64-bit difference would not fit in the LONG result.
  return x < y ? -1 : (x > y ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Time zones
// ---------------------------------------------------------------------------------------------

DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION tzi)
{
  if (!tzi) {
    SetInvalidParameter();
    return TIME_ZONE_ID_INVALID;
  }
  *tzi = TIME_ZONE_INFORMATION{};
  // The C library offers no rule to read, so the rules are found by probing the current local year
  // for changes of state.
  const time_t now = time(nullptr);
  const ZoneState current = ZoneStateAt(now);
  struct tm nowTm {};
  localtime_r(&now, &nowTm);
  const time_t yearStart = static_cast<time_t>(DaysFromCivil(nowTm.tm_year + 1900, 1, 1) * 86400);
  const time_t yearEnd = static_cast<time_t>(DaysFromCivil(nowTm.tm_year + 1901, 1, 1) * 86400);

  ZoneState standard = current;
  ZoneState daylight = current;
  // The present state fills one of the two records; the scan has to find the other.
  bool haveStd = !current.dst;
  bool haveDst = current.dst;
  time_t toDst = 0;
  time_t toStd = 0;
  ZoneState prev = ZoneStateAt(yearStart);
  // Checks one day at a time and runs the finer search only on a day whose end differs from its
  // start.
  for (time_t t = yearStart; t < yearEnd; t += 86400) {
    const time_t next = std::min<time_t>(t + 86400, yearEnd);
    const ZoneState s = ZoneStateAt(next);
    if (s.offset != prev.offset || s.dst != prev.dst) {
      const time_t at = FindTransition(t, next);
      const ZoneState after = ZoneStateAt(at);
      // Only a switch of the daylight flag sets a change date. A change of offset alone still
      // refreshes the matching record.
      if (after.dst && !prev.dst)
        toDst = at;
      else if (!after.dst && prev.dst)
        toStd = at;
      (after.dst ? haveDst : haveStd) = true;
      (after.dst ? daylight : standard) = after;
    }
    // If it is daylight time now, the first day outside it supplies the standard record, even
    // before a transition has been seen.
    if (!s.dst && !haveStd) {
      standard = s;
      haveStd = true;
    }
    prev = s;
  }
  if (!haveStd) // daylight all year: treat it as the standard time
    standard = current;
  // A Windows bias is what must be added to local time to get UTC, hence the sign change: an
  // offset of -18000 seconds becomes 300 minutes.
  tzi->Bias = static_cast<LONG>(-standard.offset / 60);
  CopyName(tzi->StandardName, standard.name);
  CopyName(tzi->DaylightName, haveDst ? daylight.name : standard.name);
  // On this path both dates stay zeroed, which ZoneHasDaylight reads as a zone without daylight
  // time.
  if (!haveDst || !haveStd || toDst == 0 || toStd == 0)
    return TIME_ZONE_ID_UNKNOWN;
  // Relative to Bias, which already holds the standard offset: with offsets -14400 and -18000 this
  // is -(3600) / 60 = -60. StandardBias stays 0.
  tzi->DaylightBias = static_cast<LONG>(-(daylight.offset - standard.offset) / 60);
  // Each date is written on the clock in force just before its change, standard here and daylight
  // below, which is how InDaylight reads them back.
  tzi->DaylightDate = RuleFromLocal(static_cast<std::int64_t>(toDst) + standard.offset);
  tzi->StandardDate = RuleFromLocal(static_cast<std::int64_t>(toStd) + daylight.offset);
  return current.dst ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* tz, const SYSTEMTIME* utc,
                                     LPSYSTEMTIME local)
{
  if (!utc || !local || !ValidSystemTime(*utc))
    return SetInvalidParameter();
  const std::int64_t ms = UnixMsFromFields(*utc);
  if (!tz) {
    // Flooring keeps the second correct before 1970, so the record's own milliseconds can be
    // copied over unchanged.
    const time_t t = static_cast<time_t>(FloorDiv(ms, 1000));
    struct tm tm {};
    if (!localtime_r(&t, &tm))
      return SetInvalidParameter();
    *local = FieldsFromTm(tm, utc->wMilliseconds);
    return TRUE;
  }
  std::int64_t biasMin = tz->Bias;
  // StandardBias counts only in a zone that has both change dates; otherwise Bias alone applies.
  if (ZoneHasDaylight(*tz))
    biasMin += InDaylight(*tz, utc->wYear, ms) ? tz->DaylightBias : tz->StandardBias;
  *local = FieldsFromUnixMs(ms - biasMin * 60000);
  return TRUE;
}

BOOL TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* tz, const SYSTEMTIME* local,
                                     LPSYSTEMTIME utc)
{
  if (!utc || !local || !ValidSystemTime(*local))
    return SetInvalidParameter();
  // The local fields are first read as if they were UTC; the branches below then find the shift.
  const std::int64_t ms = UnixMsFromFields(*local);
  if (!tz) {
    struct tm tm {};
    tm.tm_year = local->wYear - 1900;
    tm.tm_mon = local->wMonth - 1;
    tm.tm_mday = local->wDay;
    tm.tm_hour = local->wHour;
    tm.tm_min = local->wMinute;
    tm.tm_sec = local->wSecond;
    // A negative flag leaves it to mktime to decide whether daylight time applies on that date.
    tm.tm_isdst = -1;
    const time_t t = mktime(&tm);
    *utc = FieldsFromUnixMs(static_cast<std::int64_t>(t) * 1000 + local->wMilliseconds);
    return TRUE;
  }
  std::int64_t result = ms + (tz->Bias + tz->StandardBias) * 60000LL;
  if (ZoneHasDaylight(*tz)) {
    const std::int64_t asDaylight = ms + (tz->Bias + tz->DaylightBias) * 60000LL;
    // The daylight reading wins only if the instant it yields really lies in daylight time. With
    // Bias 300, DaylightBias -60 and changes at 02:00, a repeated 01:30 in autumn gives 05:30 UTC,
    // before the 06:00 end, so daylight is chosen. A skipped 02:30 in spring gives 06:30, before
    // the 07:00 start, so standard time is used.
    if (InDaylight(*tz, local->wYear, asDaylight))
      result = asDaylight;
  }
  *utc = FieldsFromUnixMs(result);
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Ticks, counters, sleeping
// ---------------------------------------------------------------------------------------------

ULONGLONG GetTickCount64()
{
  // CLOCK_BOOTTIME also advances while the system is suspended, unlike CLOCK_MONOTONIC on Linux.
  return static_cast<ULONGLONG>(ClockNs(CLOCK_BOOTTIME) / 1000000);
}

DWORD GetTickCount()
{
  // A DWORD spans about 49.7 days of milliseconds, so code that needs longer intervals should use
  // GetTickCount64.
  return platform::TickCountFromMilliseconds(GetTickCount64());
}

DWORD timeGetTime()
{
  return GetTickCount();
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
  if (!count)
    return SetInvalidParameter();
  // Counts units of 100 ns, which must agree with the fixed 10000000 per second in
  // QueryPerformanceFrequency: 1.5 seconds is 15000000 counts.
  count->QuadPart = ClockNs(CLOCK_MONOTONIC) / 100;
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
  if (!frequency)
    return SetInvalidParameter();
  frequency->QuadPart = 10000000;
  return TRUE;
}

void Sleep(DWORD milliseconds)
{
  // Zero gives up the processor without waiting for any set time.
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  // INFINITE never returns. It needs its own branch, as the plain wait below would treat it as a
  // finite number of milliseconds.
  if (milliseconds == INFINITE) {
    for (;;)
      std::this_thread::sleep_for(std::chrono::hours(24));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The second argument is ignored and the result is always 0, so the wait ends only when the time
// is up.
DWORD SleepEx(DWORD milliseconds, BOOL)
{
  Sleep(milliseconds);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// strftime with the Windows C runtime's codes
// ---------------------------------------------------------------------------------------------

namespace {

locale_t CLocale()
{
  // Created once on first use and kept for the life of the process. It keeps day and month names
  // independent of the program's setlocale.
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

std::string StrftimeC(const char* format, const struct tm& tm)
{
  char buf[256];
  // strftime_l returns 0 when the text does not fit, which yields an empty string here. Callers
  // pass a single code or a short fixed format.
  const std::size_t n = strftime_l(buf, sizeof buf, format, &tm, CLocale());
  return std::string(buf, n);
}

bool IsNumericCode(char c)
{
  // strchr also finds the terminating null, so ExpandCode must have rejected '\0' before calling
  // this.
  return std::strchr("CdeHIjmMSUwWyYgGVu", c) != nullptr;
}

std::string StripLeadingZeros(std::string s)
{
  std::size_t i = 0;
  // Stops before the last character so that zero survives: "07" becomes "7" and "00" becomes "0".
  while (i + 1 < s.size() && (s[i] == '0' || s[i] == ' '))
    ++i;
  return s.substr(i);
}

// The text of one code; false for an unknown code.
bool ExpandCode(char code, bool alt, const struct tm& tm, std::string& out)
{
  static constexpr const char* kKnown = "aAbBcCdDeFgGhHIjmMnprRStTuUVwWxXyYzZ%";
  // The null test comes first because strchr would match '\0' as part of the list. This is also
  // what rejects a format ending in a lone '%'.
  if (code == '\0' || !std::strchr(kKnown, code))
    return false;
  if (alt && (code == 'c' || code == 'x')) {
    // Long forms, the day of the month without a leading zero.
    out = StrftimeC("%A, %B ", tm) + std::to_string(tm.tm_mday) + StrftimeC(", %Y", tm);
    if (code == 'c')
      out += StrftimeC(" %H:%M:%S", tm);
  } else if (code == 'c') {
    // Spelled out because the "C" locale's own %c has a different layout, with day and month
    // names.
    out = StrftimeC("%m/%d/%y %H:%M:%S", tm);
  } else {
    out = StrftimeC((std::string("%") + code).c_str(), tm);
    // On codes outside the numeric list, '#' has no effect apart from the long forms above.
    if (alt && IsNumericCode(code))
      out = StripLeadingZeros(out);
  }
  return true;
}

template <class CharT>
bool FormatTimeT(const CharT* format, const struct tm& tm, std::basic_string<CharT>& out)
{
  out.clear();
  for (const CharT* p = format; *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    ++p;
    bool alt = false;
    if (*p == '#') {
      alt = true;
      ++p;
    }
    // The E and O modifiers are skipped, so %Ey gives the same text as %y.
    if (*p == 'E' || *p == 'O')
      ++p;
    std::string text;
    // The range test must precede the narrowing cast: a wide character 0x0141 would otherwise
    // shrink to 0x41 and pass as 'A'. One bad code discards the whole output, and returning here
    // also keeps p from stepping past the terminator.
    if (*p > 0x7F || !ExpandCode(static_cast<char>(*p), alt, tm, text)) {
      out.clear();
      return false;
    }
    for (char c : text)
      out += static_cast<CharT>(static_cast<unsigned char>(c));
  }
  return true;
}

// CTime values the Windows C runtime converts: 1970-01-01 to 3000-12-31 23:59:59 UTC.
constexpr std::int64_t kMaxCTime = 32535215999LL;

} // namespace

namespace platform {
bool FormatTimeWindows(const wchar_t* format, const struct tm& tm, std::wstring& out)
{
  return FormatTimeT(format, tm, out);
}
bool FormatTimeWindows(const char* format, const struct tm& tm, std::string& out)
{
  return FormatTimeT(format, tm, out);
}
} // namespace platform

// ---------------------------------------------------------------------------------------------
// CTime, CTimeSpan
// ---------------------------------------------------------------------------------------------

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int dst) noexcept
{
  if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59 || second < 0 || second > 59) {
    // -1 marks an invalid time; GetLocalTm and GetGmtTm refuse negative values, so the getters
    // then return 0.
    m_time = -1;
    return;
  }
  struct tm tm {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = dst;
  // mktime normalizes days beyond the month's end, so 31 April becomes 1 May. Its failure value,
  // -1, is the same as the invalid marker.
  m_time = static_cast<std::int64_t>(mktime(&tm));
}

// Milliseconds are dropped, as CTime counts whole seconds.
CTime::CTime(const SYSTEMTIME& st, int dst) noexcept
    : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, dst)
{
}

CTime::CTime(const FILETIME& ft, int) noexcept
{
  // Both values are reduced to seconds and made signed before subtracting, so a file time before
  // 1970 comes out negative instead of wrapping.
  const ULONGLONG v = platform::FileTimeToU64(ft);
  m_time = static_cast<std::int64_t>(v / 10000000) -
           static_cast<std::int64_t>(platform::kFileTimeUnixEpoch / 10000000);
}

CTime CTime::GetCurrentTime() noexcept
{
  return CTime(static_cast<std::int64_t>(time(nullptr)));
}

bool CTime::IsValidFILETIME(const FILETIME& ft) noexcept
{
  const ULONGLONG v = platform::FileTimeToU64(ft);
  // The first comparison guards the unsigned subtraction, which would wrap for file times before
  // 1970.
  return v >= platform::kFileTimeUnixEpoch && (v - platform::kFileTimeUnixEpoch) / 10000000 <= kMaxCTime;
}

// Fills the caller's buffer and returns it, or returns null for a null buffer or a time outside
// 0..kMaxCTime. The other local-time accessors rely on this check.
struct tm* CTime::GetLocalTm(struct tm* out) const noexcept
{
  if (!out || m_time < 0 || m_time > kMaxCTime)
    return nullptr;
  const time_t t = static_cast<time_t>(m_time);
  return localtime_r(&t, out);
}

struct tm* CTime::GetGmtTm(struct tm* out) const noexcept
{
  if (!out || m_time < 0 || m_time > kMaxCTime)
    return nullptr;
  const time_t t = static_cast<time_t>(m_time);
  return gmtime_r(&t, out);
}

bool CTime::GetAsSystemTime(SYSTEMTIME& st) const noexcept
{
  struct tm tm {};
  // On failure st is left untouched. On success its milliseconds are 0.
  if (!GetLocalTm(&tm))
    return false;
  st = FieldsFromTm(tm, 0);
  return true;
}

namespace {
// Runs get only on a filled tm and returns 0 otherwise. For year, month, day and weekday 0 cannot
// be a real value, but for hour, minute and second it can.
template <class Get> int LocalField(const CTime& t, Get get)
{
  struct tm tm {};
  return t.GetLocalTm(&tm) ? get(tm) : 0;
}
} // namespace

int CTime::GetYear() const noexcept
{
  return LocalField(*this, [](const tm& t) { return t.tm_year + 1900; });
}
int CTime::GetMonth() const noexcept
{
  return LocalField(*this, [](const tm& t) { return t.tm_mon + 1; });
}
int CTime::GetDay() const noexcept
{
  return LocalField(*this, [](const tm& t) { return t.tm_mday; });
}
int CTime::GetHour() const noexcept
{
  return LocalField(*this, [](const tm& t) { return t.tm_hour; });
}
int CTime::GetMinute() const noexcept
{
  return LocalField(*this, [](const tm& t) { return t.tm_min; });
}
int CTime::GetSecond() const noexcept
{
  return LocalField(*this, [](const tm& t) { return t.tm_sec; });
}
int CTime::GetDayOfWeek() const noexcept
{
  // Shifts to 1 = Sunday through 7 = Saturday, leaving 0 for an invalid time.
  return LocalField(*this, [](const tm& t) { return t.tm_wday + 1; });
}

namespace {
template <class CharT> std::basic_string<CharT> FormatCTime(const CTime& t, const CharT* format, bool gmt)
{
  std::basic_string<CharT> out;
  struct tm tm {};
  if (!format || !(gmt ? t.GetGmtTm(&tm) : t.GetLocalTm(&tm)))
    return out;
  // The result can be ignored because a failed expansion clears out, so a bad format gives an
  // empty string.
  platform::FormatTimeWindows(format, tm, out);
  return out;
}

template <class CharT> std::basic_string<CharT> FormatSpan(const CTimeSpan& s, const CharT* format)
{
  std::basic_string<CharT> out;
  if (!format)
    return out;
  auto append = [&out](const std::string& text) {
    for (char c : text)
      out += static_cast<CharT>(c);
  };
  // Pads to at least two digits: 5 becomes "05". Days are appended without padding.
  auto two = [](LONG v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", static_cast<int>(v));
    return std::string(buf);
  };
  for (const CharT* p = format; *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    ++p;
    // Only D, H, M and S are codes. After '%', any other character is copied as it is, so "%%"
    // gives "%". A '%' at the very end is dropped, and the break keeps the loop from moving past
    // the terminator.
    if (*p == 'D')
      append(std::to_string(s.GetDays()));
    else if (*p == 'H')
      append(two(s.GetHours()));
    else if (*p == 'M')
      append(two(s.GetMinutes()));
    else if (*p == 'S')
      append(two(s.GetSeconds()));
    else if (*p)
      out += *p;
    else
      break;
  }
  return out;
}
} // namespace

CString CTime::Format(LPCWSTR format) const
{
  return CString(FormatCTime(*this, format, false).c_str());
}
CStringA CTime::Format(LPCSTR format) const
{
  return CStringA(FormatCTime(*this, format, false).c_str());
}
CString CTime::FormatGmt(LPCWSTR format) const
{
  return CString(FormatCTime(*this, format, true).c_str());
}
CStringA CTime::FormatGmt(LPCSTR format) const
{
  return CStringA(FormatCTime(*this, format, true).c_str());
}
CString CTimeSpan::Format(LPCWSTR format) const
{
  return CString(FormatSpan(*this, format).c_str());
}
CStringA CTimeSpan::Format(LPCSTR format) const
{
  return CStringA(FormatSpan(*this, format).c_str());
}
