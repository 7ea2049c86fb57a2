// The user's date and time formats under the environment's locale: the C locale's own (also for
// a locale that is not installed), the size protocol of the calls and the records they refuse.
#include "platform/base/DateFormat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets LC_ALL for one test and puts back what was there.
class LocaleEnvironment {
public:
  explicit LocaleEnvironment(const char* locale)
  {
    if (const char* before = std::getenv("LC_ALL"))
      m_before = before;
    ::setenv("LC_ALL", locale, 1);
  }
  ~LocaleEnvironment()
  {
    if (m_before)
      ::setenv("LC_ALL", m_before->c_str(), 1);
    else
      ::unsetenv("LC_ALL");
  }
  LocaleEnvironment(const LocaleEnvironment&) = delete;
  LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

private:
  std::optional<std::string> m_before;
};

SYSTEMTIME At(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second)
{
  SYSTEMTIME t{};
  t.wYear = year;
  t.wMonth = month;
  t.wDay = day;
  t.wHour = hour;
  t.wMinute = minute;
  t.wSecond = second;
  return t;
}

std::wstring Date(const SYSTEMTIME& t, LCID locale = LOCALE_NEUTRAL)
{
  wchar_t text[128] = {};
  return GetDateFormatW(locale, 0, &t, nullptr, text, 128) > 0 ? text : L"(failed)";
}

std::wstring Time(const SYSTEMTIME& t, DWORD flags = 0)
{
  wchar_t text[32] = {};
  return GetTimeFormatW(LOCALE_USER_DEFAULT, flags, &t, nullptr, text, 32) > 0 ? text : L"(failed)";
}

TEST(DateFormat, TheCLocaleWritesItsShortDateAndTimeOfDay)
{
  for (const char* locale : {"C", "xx_NOWHERE.UTF-8"}) {
    SCOPED_TRACE(locale);
    LocaleEnvironment environment(locale);
    const SYSTEMTIME evening = At(2026, 12, 31, 23, 5, 9);
    EXPECT_EQ(Date(evening), L"12/31/26");
    EXPECT_EQ(Date(evening, LOCALE_USER_DEFAULT), L"12/31/26") << "every locale id is the user's";
    EXPECT_EQ(Date(At(2027, 1, 2, 0, 0, 0)), L"01/02/27");
    EXPECT_EQ(Time(evening), L"23:05:09");
    EXPECT_EQ(Time(At(2026, 6, 1, 7, 0, 0), TIME_NOSECONDS), L"07:00");
  }
}

TEST(DateFormat, SizesAreAskedForAndAShortBufferIsRefused)
{
  LocaleEnvironment environment("C");
  const SYSTEMTIME t = At(2026, 12, 31, 23, 5, 9);
  EXPECT_EQ(GetDateFormatW(LOCALE_NEUTRAL, 0, &t, nullptr, nullptr, 0), 9); // "12/31/26" and the null
  wchar_t shortBuffer[8] = {};
  SetLastError(0);
  EXPECT_EQ(GetDateFormatW(LOCALE_NEUTRAL, 0, &t, nullptr, shortBuffer, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  wchar_t exact[9] = {};
  EXPECT_EQ(GetDateFormatW(LOCALE_NEUTRAL, 0, &t, nullptr, exact, 9), 9);
  EXPECT_STREQ(exact, L"12/31/26");
  EXPECT_EQ(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, nullptr, 0), 9) << "now, as HH:MM:SS";
}

TEST(DateFormat, InvalidRecordsPicturesAndTheLongDateAreRefused)
{
  LocaleEnvironment environment("C");
  wchar_t text[64] = {};
  const SYSTEMTIME good = At(2026, 12, 31, 23, 5, 9);
  struct Case {
    const char* what;
    SYSTEMTIME time;
    DWORD flags;
    LPCWSTR picture;
  };
  const Case cases[] = {
      {"month 13", At(2026, 13, 1, 0, 0, 0), 0, nullptr},
      {"day 0", At(2026, 1, 0, 0, 0, 0), 0, nullptr},
      {"hour 24", At(2026, 1, 1, 24, 0, 0), 0, nullptr},
      {"a picture", good, 0, L"dd/MM/yyyy"},
      {"the long date", good, DATE_LONGDATE, nullptr},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(GetDateFormatW(LOCALE_NEUTRAL, c.flags, &c.time, c.picture, text, 64), 0) << c.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.what;
  }
  EXPECT_EQ(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &cases[2].time, nullptr, text, 64), 0);
}

} // namespace
