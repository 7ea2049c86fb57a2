/*
 * Turns a calendar record into the locale's short date or time of day. Both public functions go
 * through Format, which checks the record, opens the locale for that one call, takes the locale's
 * own pattern, lets strftime_l fill a byte buffer and decodes those bytes to wide characters. The
 * caller's buffer is written only once the whole text is known to fit.
 */
#include "platform/base/DateFormat.h"

#include "platform/base/CodePage.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <cwchar>
#include <ctime>
#include <string>

namespace {

// The environment's time locale, made once a call; the C locale when it names none installed.
class TimeLocale {
public:
  TimeLocale() : m_locale(newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "", static_cast<locale_t>(0)))
  {
    if (!m_locale)
      m_locale = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
  }
  ~TimeLocale()
  {
    if (m_locale)
      freelocale(m_locale);
  }
  TimeLocale(const TimeLocale&) = delete;
  TimeLocale& operator=(const TimeLocale&) = delete;
  locale_t Get() const { return m_locale; }

private:
  locale_t m_locale;
};

bool CalendarOf(const SYSTEMTIME* time, std::tm& calendar)
{
  SYSTEMTIME now{};
  if (!time) {
    GetLocalTime(&now);
    time = &now;
  }
  // Checked before the record reaches strftime_l, which would index the locale's month names with
  // tm_mon.
  if (time->wMonth < 1 || time->wMonth > 12 || time->wDay < 1 || time->wDay > 31 || time->wHour > 23 ||
      time->wMinute > 59 || time->wSecond > 59)
    return false;
  calendar = std::tm{};
  // std::tm counts years from 1900 and months from 0: March 2024 becomes tm_year 124, tm_mon 2.
  calendar.tm_year = time->wYear - 1900;
  calendar.tm_mon = time->wMonth - 1;
  calendar.tm_mday = time->wDay;
  calendar.tm_hour = time->wHour;
  calendar.tm_min = time->wMinute;
  calendar.tm_sec = time->wSecond;
  calendar.tm_wday = time->wDayOfWeek % 7;
  calendar.tm_isdst = -1;
  return true;
}

// The locale's format `item` with the seconds taken out when asked ("%H:%M:%S" -> "%H:%M").
std::string PatternOf(nl_item item, bool noSeconds, locale_t locale)
{
  std::string pattern = nl_langinfo_l(item, locale);
  // The composites %r and %T hide their seconds, so they are spelled out first; "%I:%M:%S %p" can
  // then become "%I:%M %p".
  if (pattern == "%r")
    pattern = nl_langinfo_l(T_FMT_AMPM, locale);
  if (pattern == "%T")
    pattern = "%H:%M:%S";
  if (noSeconds)
    for (const char* seconds : {":%S", ".%S"})
      if (const auto at = pattern.find(seconds); at != std::string::npos)
        pattern.erase(at, std::strlen(seconds));
  return pattern;
}

// `text` as the locale writes it, in the character set of its LC_CTYPE (EUC-JP, ISO-8859-7 ...),
// as wide characters; read as UTF-8 when that set does not decode it.
CString Decoded(const char* text, std::size_t length, locale_t locale)
{
  // Decoding never yields more wide characters than there are bytes, so length + 1 also holds the
  // terminator.
  std::wstring wide(length + 1, L'\0');
  std::mbstate_t state{};
  const char* from = text;
  // mbsrtowcs takes no locale argument. uselocale switches the calling thread alone, and the
  // earlier locale is put back before either return.
  const locale_t before = uselocale(locale);
  const std::size_t decoded = std::mbsrtowcs(wide.data(), &from, wide.size(), &state);
  uselocale(before);
  if (decoded == static_cast<std::size_t>(-1))
    return platform::FromUtf8(std::string_view(text, length));
  wide.resize(decoded);
  return CString(wide.c_str());
}

int Format(nl_item item, bool noSeconds, const SYSTEMTIME* time, LPCWSTR format, LPWSTR out, int size)
{
  std::tm calendar{};
  if (format || size < 0 || (size > 0 && !out) || !CalendarOf(time, calendar)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const TimeLocale locale;
  if (!locale.Get()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  char text[256];
  const std::size_t length = strftime_l(text, sizeof text, PatternOf(item, noSeconds, locale.Get()).c_str(),
                                        &calendar, locale.Get());
  // strftime_l returns 0 and leaves the buffer unspecified when the text does not fit; this makes
  // it an empty string then.
  text[length] = '\0';
  const CString wide = Decoded(text, length, locale.Get());
  // Counts the terminator: "03/05/24" needs 9, so size 0 returns 9 and size 8 fails.
  const int needed = wide.GetLength() + 1;
  if (size == 0)
    return needed;
  if (size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::wmemcpy(out, wide.GetString(), static_cast<std::size_t>(needed));
  return needed;
}

} // namespace

int GetDateFormatW(LCID, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR out, int size)
{
  if (flags & DATE_LONGDATE) { // the locales give no long date of their own
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Format(D_FMT, false, time, format, out, size);
}

int GetTimeFormatW(LCID, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR out, int size)
{
  return Format(T_FMT, (flags & TIME_NOSECONDS) != 0, time, format, out, size);
}
