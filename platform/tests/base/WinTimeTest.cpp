/*
 * Checks the Windows time functions, the tick helpers, CTime and CTimeSpan, mostly against fixed
 * expected values. St builds inputs and expected results, and ExpectFields compares them. Tests
 * that depend on local time first create a ZoneScope, which changes the process-wide TZ variable
 * and puts the previous state back when it goes out of scope. Whatever reads the zone must
 * therefore run while that object is alive.
 */
#include "platform/base/WinTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

SYSTEMTIME St(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(y);
  st.wMonth = static_cast<WORD>(mo);
  st.wDay = static_cast<WORD>(d);
  st.wHour = static_cast<WORD>(h);
  st.wMinute = static_cast<WORD>(mi);
  st.wSecond = static_cast<WORD>(s);
  st.wMilliseconds = static_cast<WORD>(ms);
  return st;
}

// The weekday is left out, because expected values come from St, which keeps wDayOfWeek at zero
// whatever the date.
void ExpectFields(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
  EXPECT_EQ(a.wYear, b.wYear);
  EXPECT_EQ(a.wMonth, b.wMonth);
  EXPECT_EQ(a.wDay, b.wDay);
  EXPECT_EQ(a.wHour, b.wHour);
  EXPECT_EQ(a.wMinute, b.wMinute);
  EXPECT_EQ(a.wSecond, b.wSecond);
  EXPECT_EQ(a.wMilliseconds, b.wMilliseconds);
}

// Runs a test with a fixed zone given as a POSIX TZ rule (no zone database needed).
class ZoneScope {
public:
  explicit ZoneScope(const char* tz)
  {
    // The old value is copied into a std::string before setenv, since the pointer from getenv may
    // stop being valid once the environment changes.
    const char* old = std::getenv("TZ");
    m_had = old != nullptr;
    if (old)
      m_old = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ZoneScope()
  {
    // A variable that was not set before is removed again instead of being left behind empty.
    // Without the second tzset the C library could keep using the test's zone.
    if (m_had)
      setenv("TZ", m_old.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

private:
  bool m_had = false;
  std::string m_old;
};

// POSIX writes offsets with the sign reversed, so CET-1 is one hour ahead of UTC. M3.5.0 is the
// last Sunday in March, at the default 02:00, and M10.5.0/3 the last Sunday in October at 03:00
// daylight time.
constexpr const char* kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";

struct FileTimeCase {
  SYSTEMTIME st;
  ULONGLONG ticks;
  WORD dayOfWeek;
};

TEST(FileTime, ConvertsBothWaysAtCalendarBoundaries)
{
  // Ticks are 100-nanosecond units from 1 January 1601. For the 1970 row, 134774 days * 86400 *
  // 10000000 gives 116444736000000000. Weekdays count from Sunday as 0, so that Thursday is 4.
  const FileTimeCase cases[] = {
      {St(1601, 1, 1), 0ULL, 1},
      {St(1900, 3, 1), 94405824000000000ULL, 4},
      {St(1970, 1, 1), 116444736000000000ULL, 4},
      {St(2000, 2, 29, 12, 34, 56, 789), 125963012967890000ULL, 2},
      {St(2024, 12, 31, 23, 59, 59, 999), 133801631999990000ULL, 2},
      {St(2038, 1, 19, 3, 14, 8), 137919572480000000ULL, 2},
      {St(9999, 12, 31, 23, 59, 59, 999), 2650467743999990000ULL, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ticks);
    FILETIME ft{};
    SYSTEMTIME in = c.st;
    in.wDayOfWeek = 6; // ignored on input
    ASSERT_TRUE(SystemTimeToFileTime(&in, &ft));
    EXPECT_EQ(platform::FileTimeToU64(ft), c.ticks);
    SYSTEMTIME back{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    ExpectFields(back, c.st);
    EXPECT_EQ(back.wDayOfWeek, c.dayOfWeek);
  }
}

TEST(FileTime, LargestValueIsTheLastRepresentableInstant)
{
  // A millisecond is 10000 ticks, and this value lies 5807 ticks past .477, which the conversion
  // drops. One tick more sets the top bit and is refused.
  FILETIME ft = platform::U64ToFileTime(0x7FFFFFFFFFFFFFFFULL);
  SYSTEMTIME st{};
  ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
  ExpectFields(st, St(30828, 9, 14, 2, 48, 5, 477));
  EXPECT_EQ(st.wDayOfWeek, 4);

  ft = platform::U64ToFileTime(0x8000000000000000ULL);
  // Clearing the error first proves that the code checked below was set by this call and not left
  // by an earlier one.
  SetLastError(0);
  EXPECT_FALSE(FileTimeToSystemTime(&ft, &st));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(FileTime, InvalidCalendarFieldsAreRefused)
{
  // 1900 and 2100 are divisible by 100 but not by 400, so they have no 29 February, while 2000
  // does. 1600 lies before the first tick. 1 January 30828 is refused here, although the opposite
  // conversion reaches September of that year.
  const SYSTEMTIME bad[] = {
      St(2023, 2, 29),
      St(1900, 2, 29),
      St(2100, 2, 29),
      St(1600, 12, 31),
      St(30828, 1, 1),
      St(2021, 13, 1),
      St(2021, 0, 1),
      St(2021, 4, 31),
      St(2021, 1, 0),
      St(2021, 1, 1, 24),
      St(2021, 1, 1, 0, 60),
      St(2021, 1, 1, 0, 0, 60),
      St(2021, 1, 1, 0, 0, 0, 1000),
  };
  for (const auto& st : bad) {
    SCOPED_TRACE(testing::Message() << st.wYear << "-" << st.wMonth << "-" << st.wDay << " " << st.wHour
                                    << ":" << st.wMinute << ":" << st.wSecond << "." << st.wMilliseconds);
    FILETIME ft{123, 456};
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&st, &ft));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  const SYSTEMTIME good[] = {St(2024, 2, 29), St(2000, 2, 29), St(30827, 12, 31, 23, 59, 59, 999)};
  for (const auto& st : good) {
    FILETIME ft{};
    EXPECT_TRUE(SystemTimeToFileTime(&st, &ft)) << st.wYear;
  }
}

TEST(FileTime, CompareOrdersByFullValue)
{
  // The low half comes first in FILETIME, so a is 0x1FFFFFFFF and b is 0x200000000. Comparing low
  // halves alone would give the opposite order.
  const FILETIME a{0xFFFFFFFF, 1};
  const FILETIME b{0, 2};
  EXPECT_EQ(CompareFileTime(&a, &b), -1);
  EXPECT_EQ(CompareFileTime(&b, &a), 1);
  EXPECT_EQ(CompareFileTime(&a, &a), 0);
}

TEST(FileTime, SystemClockAgreesWithFileTimeClock)
{
  SYSTEMTIME st{};
  FILETIME ft{};
  // The order matters: SYSTEMTIME is read first and holds whole milliseconds only, so the later
  // FILETIME reading should not be smaller. The unsigned difference is cast to signed so that a
  // negative result would show as one.
  GetSystemTime(&st);
  GetSystemTimeAsFileTime(&ft);
  FILETIME fromSt{};
  ASSERT_TRUE(SystemTimeToFileTime(&st, &fromSt));
  const auto diff = static_cast<long long>(platform::FileTimeToU64(ft) - platform::FileTimeToU64(fromSt));
  EXPECT_GE(diff, 0);
  EXPECT_LT(diff, 10000000LL); // within a second
}

TEST(FileTime, LocalFileTimeShiftsByTheCurrentOffset)
{
  ZoneScope zone("XYZ-3");
  const FILETIME utc = platform::U64ToFileTime(116444736000000000ULL);
  FILETIME local{};
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
  EXPECT_EQ(platform::FileTimeToU64(local) - platform::FileTimeToU64(utc), 3ULL * 3600 * 10000000);
  FILETIME back{};
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
  EXPECT_EQ(platform::FileTimeToU64(back), platform::FileTimeToU64(utc));
}

struct ZoneCase {
  SYSTEMTIME utc;
  SYSTEMTIME local;
};

TEST(TimeZone, SystemZoneConvertsWithDaylightSavingOfThatDate)
{
  ZoneScope zone(kBerlin);
  // In March one second takes the local clock from 01:59:59 to 03:00:00. In October it goes from
  // 02:59:59 back to 02:00:00, so two UTC hours share one local hour. The last row carries into a
  // new year.
  const ZoneCase cases[] = {
      {St(2021, 1, 15, 12, 0, 0, 250), St(2021, 1, 15, 13, 0, 0, 250)},
      {St(2021, 7, 1, 12, 0), St(2021, 7, 1, 14, 0)},
      {St(2021, 3, 28, 0, 59, 59), St(2021, 3, 28, 1, 59, 59)},
      {St(2021, 3, 28, 1, 0, 0), St(2021, 3, 28, 3, 0, 0)},
      {St(2021, 10, 31, 0, 59, 59), St(2021, 10, 31, 2, 59, 59)},
      {St(2021, 10, 31, 1, 0, 0), St(2021, 10, 31, 2, 0, 0)},
      {St(2020, 12, 31, 23, 30), St(2021, 1, 1, 0, 30)},
  };
  TIME_ZONE_INFORMATION tzi{};
  GetTimeZoneInformation(&tzi);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.utc.wMonth << "-" << c.utc.wDay << " " << c.utc.wHour << ":"
                                    << c.utc.wMinute);
    SYSTEMTIME local{};
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &c.utc, &local));
    ExpectFields(local, c.local);
    // The zone's yearly rules give the same result.
    SYSTEMTIME byRules{};
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(&tzi, &c.utc, &byRules));
    ExpectFields(byRules, c.local);
  }
}

TEST(TimeZone, LocalToUtcInvertsTheConversion)
{
  ZoneScope zone(kBerlin);
  TIME_ZONE_INFORMATION tzi{};
  GetTimeZoneInformation(&tzi);
  // The inputs avoid the hour skipped in March and the one repeated in October, which have no
  // single UTC answer. 03:30 on 28 March is already daylight time, so two hours come off, giving
  // 01:30.
  const SYSTEMTIME locals[] = {St(2021, 1, 15, 13, 0, 0, 5), St(2021, 7, 1, 14, 0), St(2021, 3, 28, 3, 30)};
  const SYSTEMTIME utcs[] = {St(2021, 1, 15, 12, 0, 0, 5), St(2021, 7, 1, 12, 0), St(2021, 3, 28, 1, 30)};
  for (std::size_t i = 0; i < std::size(locals); ++i) {
    SYSTEMTIME utc{};
    ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &locals[i], &utc));
    ExpectFields(utc, utcs[i]);
    ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(&tzi, &locals[i], &utc));
    ExpectFields(utc, utcs[i]);
  }
  SYSTEMTIME out{};
  const SYSTEMTIME bad = St(2021, 2, 30);
  EXPECT_FALSE(SystemTimeToTzSpecificLocalTime(nullptr, &bad, &out));
  EXPECT_FALSE(TzSpecificLocalTimeToSystemTime(nullptr, &bad, &out));
}

struct RuleCase {
  const char* tz;
  // Minutes to add to local time to reach UTC. In summer daylightBias is added as well: -60 + -60
  // = -120 for Berlin.
  LONG bias;
  LONG daylightBias;
  WORD dstMonth, dstWeek, dstHour;
  WORD stdMonth, stdWeek, stdHour;
  const wchar_t* standardName;
  const wchar_t* daylightName;
};

TEST(TimeZone, InformationDescribesTheYearlyRules)
{
  const RuleCase cases[] = {
      {kBerlin, -60, -60, 3, 5, 2, 10, 5, 3, L"CET", L"CEST"},
      {"EST5EDT,M3.2.0,M11.1.0", 300, -60, 3, 2, 2, 11, 1, 2, L"EST", L"EDT"},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", -600, -60, 10, 1, 2, 4, 1, 3, L"AEST", L"AEDT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tz);
    ZoneScope zone(c.tz);
    TIME_ZONE_INFORMATION tzi{};
    const DWORD id = GetTimeZoneInformation(&tzi);
    // Which of the two comes back depends on the date of the test run.
    EXPECT_TRUE(id == TIME_ZONE_ID_STANDARD || id == TIME_ZONE_ID_DAYLIGHT);
    EXPECT_EQ(tzi.Bias, c.bias);
    EXPECT_EQ(tzi.StandardBias, 0);
    EXPECT_EQ(tzi.DaylightBias, c.daylightBias);
    // Year 0 marks a rule that repeats yearly; wDay then holds the week of the month, with 5 for
    // the last, and wDayOfWeek the weekday, here Sunday.
    EXPECT_EQ(tzi.DaylightDate.wYear, 0);
    EXPECT_EQ(tzi.DaylightDate.wMonth, c.dstMonth);
    EXPECT_EQ(tzi.DaylightDate.wDayOfWeek, 0);
    EXPECT_EQ(tzi.DaylightDate.wDay, c.dstWeek);
    EXPECT_EQ(tzi.DaylightDate.wHour, c.dstHour);
    EXPECT_EQ(tzi.StandardDate.wMonth, c.stdMonth);
    EXPECT_EQ(tzi.StandardDate.wDay, c.stdWeek);
    EXPECT_EQ(tzi.StandardDate.wHour, c.stdHour);
    EXPECT_EQ(std::wstring(tzi.StandardName), c.standardName);
    EXPECT_EQ(std::wstring(tzi.DaylightName), c.daylightName);
  }
}

TEST(TimeZone, ZoneWithoutDaylightSavingHasNoRules)
{
  ZoneScope zone("ABC-5");
  TIME_ZONE_INFORMATION tzi{};
  // A transition month of 0 means the clocks do not change. Five hours ahead gives a bias of -300,
  // and 22:00 UTC becomes 03:00 on the next day.
  EXPECT_EQ(GetTimeZoneInformation(&tzi), TIME_ZONE_ID_UNKNOWN);
  EXPECT_EQ(tzi.Bias, -300);
  EXPECT_EQ(tzi.DaylightDate.wMonth, 0);
  EXPECT_EQ(tzi.StandardDate.wMonth, 0);
  const SYSTEMTIME utc = St(2021, 7, 1, 22, 0);
  SYSTEMTIME local{};
  ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(&tzi, &utc, &local));
  ExpectFields(local, St(2021, 7, 2, 3, 0));
}

TEST(Ticks, ThirtyTwoBitCountWrapsAndElapsedSurvivesTheWrap)
{
  EXPECT_EQ(platform::TickCountFromMilliseconds(0x100000005ULL), 5u);
  EXPECT_EQ(platform::TickCountFromMilliseconds(0xFFFFFFFFULL), 0xFFFFFFFFu);
  // Unsigned subtraction wraps too, so 0x10 - 0xFFFFFFF0 is 0x20: 16 ticks up to the wrap and 16
  // after it.
  EXPECT_EQ(platform::ElapsedTicks(0xFFFFFFF0u, 0x10u), 0x20u);
  EXPECT_EQ(platform::ElapsedTicks(100u, 250u), 150u);
  const ULONGLONG wide = GetTickCount64();
  const DWORD narrow = GetTickCount();
  EXPECT_LT(platform::ElapsedTicks(platform::TickCountFromMilliseconds(wide), narrow), 1000u);
}

TEST(Ticks, SleepLastsAtLeastTheRequestedTimeAndCountersAdvance)
{
  LARGE_INTEGER freq{}, c0{}, c1{};
  ASSERT_TRUE(QueryPerformanceFrequency(&freq));
  EXPECT_EQ(freq.QuadPart, 10000000);
  const DWORD t0 = GetTickCount();
  // The counter is read before s0 and again after slept is computed, so its interval encloses the
  // measured sleep. At 10000000 counts a second, 50 ms is 500000 counts.
  QueryPerformanceCounter(&c0);
  const auto s0 = std::chrono::steady_clock::now();
  Sleep(50);
  const auto slept = std::chrono::steady_clock::now() - s0;
  QueryPerformanceCounter(&c1);
  EXPECT_GE(slept, std::chrono::milliseconds(50));
  EXPECT_GE(c1.QuadPart - c0.QuadPart, 50 * 10000);
  EXPECT_GE(platform::ElapsedTicks(t0, GetTickCount()), 49u);
  Sleep(0); // yields and returns
  EXPECT_EQ(SleepEx(1, TRUE), 0u);
}

TEST(Clock, SetSystemTimeRefusesInvalidDates)
{
  const SYSTEMTIME bad = St(2021, 2, 29);
  SetLastError(0);
  EXPECT_FALSE(SetSystemTime(&bad));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(SetLocalTime(&bad));
}

// ---------------------------------------------------------------------------------------------
// CTime, CTimeSpan
// ---------------------------------------------------------------------------------------------

TEST(CTime, LocalConstructorAppliesTheZoneAndItsDaylightSaving)
{
  ZoneScope zone(kBerlin);
  EXPECT_EQ(CTime(2021, 7, 1, 12, 0, 0).GetTime(), 1625133600); // 10:00 UTC
  EXPECT_EQ(CTime(2021, 1, 1, 12, 0, 0).GetTime(), 1609498800); // 11:00 UTC
  const CTime t(2021, 3, 5, 14, 30, 7);
  EXPECT_EQ(t.GetYear(), 2021);
  EXPECT_EQ(t.GetMonth(), 3);
  EXPECT_EQ(t.GetDay(), 5);
  EXPECT_EQ(t.GetHour(), 14);
  EXPECT_EQ(t.GetMinute(), 30);
  EXPECT_EQ(t.GetSecond(), 7);
  // CTime counts weekdays from Sunday as 1, SYSTEMTIME from Sunday as 0, so the same Friday is 6
  // here and 5 below.
  EXPECT_EQ(t.GetDayOfWeek(), 6); // Friday
  // Days past the month's end roll over.
  EXPECT_EQ(CTime(2021, 2, 31, 0, 0, 0), CTime(2021, 3, 3, 0, 0, 0));
  SYSTEMTIME st{};
  ASSERT_TRUE(t.GetAsSystemTime(st));
  ExpectFields(st, St(2021, 3, 5, 14, 30, 7));
  EXPECT_EQ(st.wDayOfWeek, 5);
  EXPECT_EQ(CTime(st), t);
}

TEST(CTime, OutOfRangeFieldsGiveTheInvalidTime)
{
  ZoneScope zone(kBerlin);
  // The day is held to a fixed range and not to the length of the month: 32 January is refused,
  // while 31 February rolls over to 3 March.
  const CTime invalid[] = {CTime(1899, 12, 31, 0, 0, 0), CTime(2021, 13, 1, 0, 0, 0),
                           CTime(2021, 1, 32, 0, 0, 0),  CTime(2021, 1, 1, 24, 0, 0),
                           CTime(2021, 1, 1, 0, 60, 0),  CTime(2021, 1, 1, 0, 0, 60)};
  for (const CTime& t : invalid) {
    EXPECT_EQ(t.GetTime(), -1);
    EXPECT_EQ(t.GetYear(), 0);
    EXPECT_TRUE(t.Format(L"%Y").IsEmpty());
  }
}

TEST(CTime, FileTimeGivesTheExactInstant)
{
  ZoneScope zone(kBerlin);
  FILETIME ft{};
  // A file time is in UTC, so the Berlin zone must not shift it: the result is 12:00 UTC, not
  // 11:00.
  const SYSTEMTIME utc = St(2021, 1, 15, 12, 0, 0);
  ASSERT_TRUE(SystemTimeToFileTime(&utc, &ft));
  EXPECT_EQ(CTime(ft).GetTime(), 1610712000);
  EXPECT_TRUE(CTime::IsValidFILETIME(ft));
  // Zero is the start of 1601, which FileTimeToSystemTime accepts but CTime does not.
  EXPECT_FALSE(CTime::IsValidFILETIME(FILETIME{0, 0}));
}

struct FormatCase {
  const wchar_t* format;
  const wchar_t* expected;
};

TEST(CTime, FormatUsesTheRuntimeCodesInTheCLocale)
{
  ZoneScope zone(kBerlin);
  const CTime t(2021, 3, 5, 14, 30, 0);
  // The # flag drops leading zeros or picks the long date form. Day 064 is 31 + 28 + 5, and %U is
  // 09 because week 1 starts on the first Sunday, 3 January. An unknown code or a lone percent
  // sign at the end empties the whole result.
  const FormatCase cases[] = {
      {L"%d %B %Y %H:%M:%S", L"05 March 2021 14:30:00"},
      {L"%#d.%#m.%Y", L"5.3.2021"},
      {L"%a %A %b %B", L"Fri Friday Mar March"},
      {L"%y %j %#j %w %U", L"21 064 64 5 09"},
      {L"%I:%M %p", L"02:30 PM"},
      {L"%#I", L"2"},
      {L"%c", L"03/05/21 14:30:00"},
      {L"%#c", L"Friday, March 5, 2021 14:30:00"},
      {L"%x|%X", L"03/05/21|14:30:00"},
      {L"%#x", L"Friday, March 5, 2021"},
      {L"%Z %z", L"CET +0100"},
      {L"100%% sure", L"100% sure"},
      {L"no codes", L"no codes"},
      {L"%Q", L""},
      {L"trailing %", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format);
    EXPECT_EQ(std::wstring(static_cast<LPCWSTR>(t.Format(c.format))), c.expected);
  }
  EXPECT_EQ(std::string(static_cast<LPCSTR>(t.Format("%#d %b"))), "5 Mar");
  EXPECT_EQ(std::wstring(static_cast<LPCWSTR>(t.FormatGmt(L"%H:%M %d"))), L"13:30 05");
}

TEST(CTime, ArithmeticWithSpans)
{
  const CTime a(1000000);
  const CTimeSpan span(1, 2, 3, 4);
  EXPECT_EQ(span.GetTotalSeconds(), 93784);
  const CTime b = a + span;
  EXPECT_EQ(b - a, span);
  EXPECT_EQ(b - span, a);
  EXPECT_TRUE(a < b);
  EXPECT_TRUE(b >= a);
  EXPECT_TRUE(a != b);
  CTime c = a;
  c += span;
  EXPECT_EQ(c, b);
  c -= span;
  EXPECT_EQ(c, a);
  EXPECT_GT(CTime::GetCurrentTime().GetTime(), 1600000000);
}

TEST(CTimeSpan, PartsTotalsAndFormat)
{
  const CTimeSpan s(3, 4, 5, 6);
  EXPECT_EQ(s.GetDays(), 3);
  EXPECT_EQ(s.GetHours(), 4);
  EXPECT_EQ(s.GetMinutes(), 5);
  EXPECT_EQ(s.GetSeconds(), 6);
  // GetHours gives what is left after whole days, whereas the total counts the days too: 3 * 24 +
  // 4 = 76.
  EXPECT_EQ(s.GetTotalHours(), 76);
  EXPECT_EQ(s.GetTotalMinutes(), 76 * 60 + 5);
  EXPECT_EQ(std::wstring(static_cast<LPCWSTR>(s.Format(L"%D days %H:%M:%S (100%%)"))),
            L"3 days 04:05:06 (100%)");
  EXPECT_EQ(std::string(static_cast<LPCSTR>(CTimeSpan(59).Format("%H:%M:%S"))), "00:00:59");
  EXPECT_EQ(CTimeSpan(10) + CTimeSpan(5), CTimeSpan(15));
  EXPECT_LT(CTimeSpan(10) - CTimeSpan(15), CTimeSpan(0));
}

} // namespace
