// Time: calendar records, file times, time zones, tick counts, sleeping, and the
// framework's CTime/CTimeSpan.
//
// FILETIME counts 100-ns intervals since 1601-01-01 UTC. Local time comes from the C
// library's zone (TZ or /etc/localtime, tzdata rules). Tick counts come from the boot-time
// clock (it keeps counting across suspend, as the Windows tick count does).
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinError.h"
#include "platform/base/WinTypes.h"

#include <cstdint>
#include <ctime>
#include <string>

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek; // 0 = Sunday
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
using LPSYSTEMTIME = SYSTEMTIME*;
using PSYSTEMTIME = SYSTEMTIME*;

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
using LPFILETIME = FILETIME*;
using PFILETIME = FILETIME*;

// A zone's rules: UTC = local + Bias (minutes). A transition date with wYear 0 is a yearly
// rule: month, day of week, week of the month (1..4, 5 = last) and local time of day.
struct TIME_ZONE_INFORMATION {
  LONG Bias;
  WCHAR StandardName[32];
  SYSTEMTIME StandardDate;
  LONG StandardBias;
  WCHAR DaylightName[32];
  SYSTEMTIME DaylightDate;
  LONG DaylightBias;
};
using LPTIME_ZONE_INFORMATION = TIME_ZONE_INFORMATION*;
using PTIME_ZONE_INFORMATION = TIME_ZONE_INFORMATION*;

#define TIME_ZONE_ID_UNKNOWN 0u
#define TIME_ZONE_ID_STANDARD 1u
#define TIME_ZONE_ID_DAYLIGHT 2u
#define TIME_ZONE_ID_INVALID 0xFFFFFFFFu

void GetSystemTime(LPSYSTEMTIME st);
void GetLocalTime(LPSYSTEMTIME st);
void GetSystemTimeAsFileTime(LPFILETIME ft);
// Sets the computer's clock (UTC; local time for SetLocalTime). Needs the privilege to set
// the clock: FALSE with ERROR_PRIVILEGE_NOT_HELD without it, ERROR_INVALID_PARAMETER for an
// invalid date.
BOOL SetSystemTime(const SYSTEMTIME* st);
BOOL SetLocalTime(const SYSTEMTIME* st);

// FALSE with ERROR_INVALID_PARAMETER for fields out of range (year 1601..30827, real day of
// the month, hour < 24 ...); wDayOfWeek is ignored.
BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft);
// FALSE with ERROR_INVALID_PARAMETER for values from 2^63 on; fills wDayOfWeek.
BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st);
// Shift by the zone's offset in effect now (not the one at the given time), as on Windows.
BOOL FileTimeToLocalFileTime(const FILETIME* ft, LPFILETIME local);
BOOL LocalFileTimeToFileTime(const FILETIME* local, LPFILETIME ft);
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);

// The system zone's rules for the current year. Names are the zone's abbreviations.
DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION tzi);
// With a null zone the system zone is used with its full history of rules; an explicit zone
// is applied with its yearly rules.
BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* tz, const SYSTEMTIME* utc,
                                     LPSYSTEMTIME local);
BOOL TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* tz, const SYSTEMTIME* local,
                                     LPSYSTEMTIME utc);

// Milliseconds since boot; the 32-bit form wraps after 49.7 days, so elapsed times are
// computed as `GetTickCount() - start` in DWORD arithmetic.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
DWORD timeGetTime();
// The counter runs at 10 MHz.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// Sleep(0) gives up the rest of the time slice; INFINITE sleeps for good.
void Sleep(DWORD milliseconds);
// No asynchronous procedure calls are queued in this system, so an alertable sleep only
// sleeps; returns 0.
DWORD SleepEx(DWORD milliseconds, BOOL alertable);

namespace platform {
// The 32-bit tick count for a 64-bit millisecond count (the low 32 bits).
constexpr DWORD TickCountFromMilliseconds(ULONGLONG ms)
{
  return static_cast<DWORD>(ms);
}
// Milliseconds from `start` to `now` on the 32-bit tick count, correct across one wrap.
constexpr DWORD ElapsedTicks(DWORD start, DWORD now)
{
  return now - start;
}

// 100-ns FILETIME ticks <-> seconds of the Unix epoch.
constexpr ULONGLONG kFileTimeUnixEpoch = 116444736000000000ULL;
inline ULONGLONG FileTimeToU64(const FILETIME& ft)
{
  return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}
inline FILETIME U64ToFileTime(ULONGLONG v)
{
  return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
}
} // namespace platform

class CTimeSpan {
public:
  CTimeSpan() noexcept = default;
  CTimeSpan(std::int64_t seconds) noexcept : m_span(seconds) {}
  CTimeSpan(LONG days, int hours, int minutes, int seconds) noexcept
      : m_span(((static_cast<std::int64_t>(days) * 24 + hours) * 60 + minutes) * 60 + seconds)
  {
  }

  LONGLONG GetDays() const noexcept { return m_span / 86400; }
  LONGLONG GetTotalHours() const noexcept { return m_span / 3600; }
  LONG GetHours() const noexcept { return static_cast<LONG>(GetTotalHours() - GetDays() * 24); }
  LONGLONG GetTotalMinutes() const noexcept { return m_span / 60; }
  LONG GetMinutes() const noexcept { return static_cast<LONG>(GetTotalMinutes() - GetTotalHours() * 60); }
  LONGLONG GetTotalSeconds() const noexcept { return m_span; }
  LONG GetSeconds() const noexcept { return static_cast<LONG>(m_span - GetTotalMinutes() * 60); }
  std::int64_t GetTimeSpan() const noexcept { return m_span; }

  CTimeSpan operator+(CTimeSpan o) const noexcept { return CTimeSpan(m_span + o.m_span); }
  CTimeSpan operator-(CTimeSpan o) const noexcept { return CTimeSpan(m_span - o.m_span); }
  CTimeSpan& operator+=(CTimeSpan o) noexcept
  {
    m_span += o.m_span;
    return *this;
  }
  CTimeSpan& operator-=(CTimeSpan o) noexcept
  {
    m_span -= o.m_span;
    return *this;
  }
  auto operator<=>(const CTimeSpan&) const noexcept = default;

  // %D total days, %H hours (00-23), %M minutes (00-59), %S seconds (00-59), %% a percent
  // sign; other characters are copied.
  CString Format(LPCWSTR format) const;
  CStringA Format(LPCSTR format) const;

private:
  std::int64_t m_span = 0;
};

class CTime {
public:
  CTime() noexcept = default;
  CTime(std::int64_t time) noexcept : m_time(time) {}
  // Local time; dst -1 lets the zone decide, 0 standard, 1 daylight. Day numbers past the
  // month's end roll over (31 February is 3 March). Fields out of the framework's ranges
  // (year < 1900, month 1..12, day 1..31, hour < 24, minute < 60, second < 60) give the
  // invalid time -1 instead of raising an exception.
  CTime(int year, int month, int day, int hour, int minute, int second, int dst = -1) noexcept;
  // The record's fields as local time.
  CTime(const SYSTEMTIME& st, int dst = -1) noexcept;
  // The UTC instant of a file time.
  CTime(const FILETIME& ft, int dst = -1) noexcept;

  static CTime GetCurrentTime() noexcept;
  static bool IsValidFILETIME(const FILETIME& ft) noexcept;

  std::int64_t GetTime() const noexcept { return m_time; }
  // The broken-down time; null when the time cannot be represented.
  struct tm* GetLocalTm(struct tm* out) const noexcept;
  struct tm* GetGmtTm(struct tm* out) const noexcept;
  bool GetAsSystemTime(SYSTEMTIME& st) const noexcept;

  int GetYear() const noexcept;
  int GetMonth() const noexcept;
  int GetDay() const noexcept;
  int GetHour() const noexcept;
  int GetMinute() const noexcept;
  int GetSecond() const noexcept;
  int GetDayOfWeek() const noexcept; // 1 = Sunday

  // strftime codes in the "C" locale as the Windows C runtime has them: %c is "%x %X",
  // %x "%m/%d/%y"; a '#' flag drops leading zeros of numbers and gives the long forms of
  // %c and %x ("Tuesday, March 14, 1995"). An unknown code gives an empty result.
  CString Format(LPCWSTR format) const;
  CStringA Format(LPCSTR format) const;
  CString FormatGmt(LPCWSTR format) const;
  CStringA FormatGmt(LPCSTR format) const;

  CTimeSpan operator-(CTime o) const noexcept { return CTimeSpan(m_time - o.m_time); }
  CTime operator-(CTimeSpan s) const noexcept { return CTime(m_time - s.GetTimeSpan()); }
  CTime operator+(CTimeSpan s) const noexcept { return CTime(m_time + s.GetTimeSpan()); }
  CTime& operator+=(CTimeSpan s) noexcept
  {
    m_time += s.GetTimeSpan();
    return *this;
  }
  CTime& operator-=(CTimeSpan s) noexcept
  {
    m_time -= s.GetTimeSpan();
    return *this;
  }
  auto operator<=>(const CTime&) const noexcept = default;

private:
  std::int64_t m_time = 0;
};

namespace platform {
// strftime with the Windows C runtime's codes (see CTime::Format) on a broken-down time
// (its tm_gmtoff and tm_zone feed %z and %Z). False for an unknown code.
bool FormatTimeWindows(const wchar_t* format, const struct tm& tm, std::wstring& out);
bool FormatTimeWindows(const char* format, const struct tm& tm, std::string& out);
} // namespace platform
