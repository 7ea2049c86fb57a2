// The user's date and time formats under the environment's locale: the C locale's own (also for
// a locale that is not installed), the size protocol of the calls and the records they refuse.
#include "platform/base/DateFormat.h"

#include <gtest/gtest.h>

#include <locale.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

// Sets LC_ALL for one test and puts back what was there.
class LocaleEnvironment {
public:
  explicit LocaleEnvironment(const char* locale)
  {
    // setenv may invalidate the pointer getenv returned, so the old value is copied into a string
    // before LC_ALL is overwritten.
    if (const char* before = std::getenv("LC_ALL"))
      m_before = before;
    ::setenv("LC_ALL", locale, 1);
  }
  ~LocaleEnvironment()
  {
    // The optional tells an unset variable from one set to an empty text, so each comes back as it
    // was.
    if (m_before)
      ::setenv("LC_ALL", m_before->c_str(), 1);
    else
      ::unsetenv("LC_ALL");
  }
  // A copy would restore LC_ALL a second time, possibly in the middle of another test.
  LocaleEnvironment(const LocaleEnvironment&) = delete;
  LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

private:
  std::optional<std::string> m_before;
};

// A locale `name` for one test: the machine's when installed, else compiled from its locale
// sources (`source` in `charmap`) into a folder of the test's own that LOCPATH names until the
// object goes. Usable() is false when it can be had neither way.
class CompiledLocale {
public:
  CompiledLocale(const std::string& source, const std::string& charmap, const std::string& name)
      : m_name(name)
  {
    // An installed locale is used as it is: nothing is compiled, LOCPATH stays untouched and the
    // destructor has nothing to undo.
    m_usable = Installed();
    if (m_usable || !std::filesystem::exists("/usr/share/i18n/locales/" + source))
      return;
    // mkdtemp writes the folder's real name over the six X characters in place, which is why it
    // gets the string's own buffer.
    std::string folder = (std::filesystem::temp_directory_path() / "dateformat-locale-XXXXXX").string();
    if (!::mkdtemp(folder.data()))
      return;
    // Recorded as soon as the folder exists, so the destructor removes it even when the locale
    // cannot be compiled.
    m_folder = folder;
    // The compiled locale goes into a subfolder with the locale's exact name, because the C
    // library looks for LOCPATH/name. The name passed in must therefore be the one the test later
    // puts into LC_ALL.
    const std::string command =
        "localedef -i " + source + " -f " + charmap + " '" + folder + "/" + name + "' >/dev/null 2>&1";
    // Only a failure to start the command ends here. The exit status of localedef is not judged;
    // whether the result loads is decided by Installed() below.
    if (std::system(command.c_str()) == -1)
      return;
    if (const char* before = std::getenv("LOCPATH"))
      m_locPathBefore = before;
    ::setenv("LOCPATH", folder.c_str(), 1);
    // Asked again now that LOCPATH names the new folder; before that line the same question would
    // still get the first answer.
    m_usable = Installed();
  }
  ~CompiledLocale()
  {
    // An empty folder name means the constructor returned before it touched LOCPATH.
    if (m_folder.empty())
      return;
    if (m_locPathBefore)
      ::setenv("LOCPATH", m_locPathBefore->c_str(), 1);
    else
      ::unsetenv("LOCPATH");
    // The overload with an error code reports a failed removal without throwing, as an exception
    // leaving a destructor would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }
  CompiledLocale(const CompiledLocale&) = delete;
  CompiledLocale& operator=(const CompiledLocale&) = delete;
  bool Usable() const { return m_usable; }

private:
  bool Installed() const
  {
    // Loading the locale into an object of its own tests for it without changing the locale the
    // process runs under. The full mask requires each category to load, not just the one for
    // times.
    const locale_t locale = ::newlocale(LC_ALL_MASK, m_name.c_str(), static_cast<locale_t>(nullptr));
    if (locale)
      ::freelocale(locale);
    return locale != static_cast<locale_t>(nullptr);
  }

  std::string m_name;
  std::string m_folder;
  std::optional<std::string> m_locPathBefore;
  bool m_usable = false;
};

// Builds a record without checking its ranges, so the refusal test can make month 13 or hour 24
// with it. The weekday stays 0 whatever the date; the texts expected here contain no weekday.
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

// A call that returns 0 becomes the text "(failed)", so a refusal shows up as a readable mismatch
// instead of an empty string.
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
  // The second name is not expected to be installed anywhere; it must give the same texts as "C".
  for (const char* locale : {"C", "xx_NOWHERE.UTF-8"}) {
    SCOPED_TRACE(locale);
    LocaleEnvironment environment(locale);
    // A day above 12 and an hour above 12 make a swapped day and month, or a 12-hour clock,
    // visible in the text.
    const SYSTEMTIME evening = At(2026, 12, 31, 23, 5, 9);
    EXPECT_EQ(Date(evening), L"12/31/26");
    EXPECT_EQ(Date(evening, LOCALE_USER_DEFAULT), L"12/31/26") << "every locale id is the user's";
    EXPECT_EQ(Date(At(2027, 1, 2, 0, 0, 0)), L"01/02/27");
    EXPECT_EQ(Time(evening), L"23:05:09");
    EXPECT_EQ(Time(At(2026, 6, 1, 7, 0, 0), TIME_NOSECONDS), L"07:00");
  }
}

// A locale writes its date and time in its own character set (EUC-JP, ISO-8859-7 ...): the texts
// are the same characters whatever set the user's locale keeps them in.
TEST(DateFormat, ALocaleOfAnyCharacterSetWritesItsOwnCharacters)
{
  struct Case {
    const char* source;
    const char* charmap;
    const char* name;
    const wchar_t* date;
    const wchar_t* time;
  };
  // The two Japanese rows differ in character set but expect identical wide texts, so bytes passed
  // on without conversion would fail one of them. The Greek row has a 12-hour clock: 23:05:09
  // becomes 11:05:09 followed by the locale's afternoon mark.
  const Case cases[] = {
      {"ja_JP", "UTF-8", "ja_JP.UTF-8", L"2026\u5E7412\u670831\u65E5", L"23\u664205\u520609\u79D2"},
      {"ja_JP", "EUC-JP", "ja_JP.EUC-JP", L"2026\u5E7412\u670831\u65E5", L"23\u664205\u520609\u79D2"},
      {"el_GR", "ISO-8859-7", "el_GR.ISO-8859-7", L"31/12/2026", L"11:05:09 \u03BC\u03BC"},
  };
  const SYSTEMTIME evening = At(2026, 12, 31, 23, 5, 9);
  int checked = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // LOCPATH has to be in place before the locale is used, so this object comes first.
    // Destruction runs in reverse: LC_ALL is restored before the compiled locale is deleted.
    const CompiledLocale locale(c.source, c.charmap, c.name);
    if (!locale.Usable())
      continue;
    LocaleEnvironment environment(c.name);
    EXPECT_EQ(Date(evening), c.date);
    EXPECT_EQ(Time(evening), c.time);
    ++checked;
  }
  // One usable locale is enough for the test to count; it is skipped only when no row could be
  // checked.
  if (checked == 0)
    GTEST_SKIP() << "none of the locales is installed or can be compiled here";
}

TEST(DateFormat, SizesAreAskedForAndAShortBufferIsRefused)
{
  LocaleEnvironment environment("C");
  const SYSTEMTIME t = At(2026, 12, 31, 23, 5, 9);
  EXPECT_EQ(GetDateFormatW(LOCALE_NEUTRAL, 0, &t, nullptr, nullptr, 0), 9); // "12/31/26" and the null
  // Room for the 8 characters of "12/31/26" but not for the terminator, the closest size that must
  // still fail.
  wchar_t shortBuffer[8] = {};
  // Cleared first, so the error read below can only come from the call under test.
  SetLastError(0);
  EXPECT_EQ(GetDateFormatW(LOCALE_NEUTRAL, 0, &t, nullptr, shortBuffer, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  wchar_t exact[9] = {};
  EXPECT_EQ(GetDateFormatW(LOCALE_NEUTRAL, 0, &t, nullptr, exact, 9), 9);
  EXPECT_STREQ(exact, L"12/31/26");
  // A null record stands for the current time. Just the size is checked, which is the same at any
  // moment: 8 characters and the null.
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
  // The first three rows spoil one field of the record each; the last two keep a valid record and
  // ask for a format that is refused.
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
  // Index 2 is the "hour 24" row, so the time call is refused for a bad time. Reordering the table
  // would change what this line tests.
  EXPECT_EQ(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &cases[2].time, nullptr, text, 64), 0);
}

} // namespace
