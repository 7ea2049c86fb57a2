/*
 * Checks and converts the text of XML values: white space, integers kept as decimal digits, and
 * date-times. Parsing expects text whose white space the caller has already handled, and raises
 * CLtInvalidValueException for text it can't accept. A parsed date-time and one built from a
 * SYSTEMTIME both pass the range test in SetFields. The day of the week and the comparison rest on
 * the day count from DaysFromCivil.
 */
#include "platform/xmlbind/Values.h"

#include "platform/xmlbind/Exception.h"

#include <cstdio>

namespace xmlbind {

std::wstring CWhitespaceUtils::Preserve(std::wstring_view text)
{
  std::wstring out;
  out.reserve(text.size());
  for (wchar_t c : text)
    if (c != L'\r')
      out.push_back(c);
  return out;
}

std::wstring CWhitespaceUtils::Collapse(std::wstring_view text)
{
  std::wstring out;
  out.reserve(text.size());
  // A pending space is written only when another character follows and something is already out,
  // so leading and trailing blanks vanish without a trim: " a\t\n b " gives "a b".
  bool space = false;
  for (wchar_t c : text) {
    if (c == L'\r')
      continue;
    if (c == L' ' || c == L'\t' || c == L'\n') {
      space = true;
      continue;
    }
    if (space && !out.empty())
      out.push_back(L' ');
    space = false;
    out.push_back(c);
  }
  return out;
}

std::wstring CWhitespaceUtils::Apply(WhitespaceRule rule, std::wstring_view text)
{
  switch (rule) {
  case WhitespaceRule::Collapse:
    return Collapse(text);
  case WhitespaceRule::Replace: {
    std::wstring out;
    for (wchar_t c : text)
      if (c != L'\r')
        out.push_back(c == L'\t' || c == L'\n' ? L' ' : c);
    return out;
  }
  case WhitespaceRule::Preserve:
    break;
  }
  return Preserve(text);
}

// ---- CBigInteger ----

CBigInteger::CBigInteger(int value) : CBigInteger(static_cast<std::int64_t>(value)) {}

CBigInteger::CBigInteger(std::int64_t value)
{
  m_negative = value < 0;
  // Negated as unsigned, because the smallest 64-bit value has no positive signed counterpart; its
  // magnitude 9223372036854775808 fits here.
  std::uint64_t magnitude = m_negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  m_digits = std::to_string(magnitude);
}

CBigInteger CBigInteger::Parse(std::wstring_view text)
{
  std::size_t at = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == L'+' || text[0] == L'-')) {
    negative = text[0] == L'-';
    at = 1;
  }
  if (at == text.size())
    throw CLtInvalidValueException(FormatString(L"The value '%s' is not an integer", std::wstring(text).c_str()));
  std::string digits;
  for (; at < text.size(); ++at) {
    const wchar_t c = text[at];
    if (c < L'0' || c > L'9')
      throw CLtInvalidValueException(FormatString(L"The value '%s' is not an integer", std::wstring(text).c_str()));
    // Leading zeros are skipped because ToInt compares lengths and operator== compares the digits:
    // "007" must become "7".
    if (digits.empty() && c == L'0')
      continue;
    digits.push_back(static_cast<char>(c));
  }
  CBigInteger v;
  v.m_digits = digits.empty() ? "0" : digits;
  // "-0" leaves no digits and becomes plain zero, so it equals 0 and prints without a sign.
  v.m_negative = negative && !digits.empty();
  return v;
}

std::wstring CBigInteger::ToString() const
{
  std::wstring out = m_negative ? L"-" : L"";
  out.append(m_digits.begin(), m_digits.end());
  return out;
}

int CBigInteger::ToInt() const
{
  // 2147483648 is the magnitude of the smallest int.
  const std::string limit = m_negative ? "2147483648" : "2147483647";
  // Without leading zeros, a longer number is larger and equal lengths compare as text in numeric
  // order. The test also keeps the magnitude small enough for stoll.
  if (m_digits.size() > limit.size() || (m_digits.size() == limit.size() && m_digits > limit))
    throw CLtInvalidValueException(FormatString(L"The integer %s does not fit 32 bits", ToString().c_str()));
  const std::int64_t magnitude = std::stoll(m_digits);
  return static_cast<int>(m_negative ? -magnitude : magnitude);
}

// ---- CDateTime ----

namespace {

bool Leap(int y)
{
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m)
{
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && Leap(y) ? 29 : days[m - 1];
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
  // The year is counted from March, so January and February belong to the year before and a leap
  // day comes last. For 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and doe 135080; 584388 +
  // 135080 - 719468 is 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

[[noreturn]] void BadDateTime(std::wstring_view text)
{
  throw CLtInvalidValueException(FormatString(L"The value '%s' is not a valid dateTime", std::wstring(text).c_str()));
}

} // namespace

CDateTime::CDateTime(const SYSTEMTIME& st, bool utc)
{
  SetFields(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds * 1000000);
  m_zone = utc ? Zone::Utc : Zone::None;
}

void CDateTime::Assign(const CDateTime& other)
{
  const Kind kind = m_kind;
  *this = other;
  m_kind = kind;
}

void CDateTime::SetFields(int year, int month, int day, int hour, int minute, int second, int nanos)
{
  // The month is tested before DaysInMonth uses it as a table index, and nothing is stored until
  // all fields pass, so a failed call leaves the value as it was.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
      hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || nanos < 0 ||
      nanos > 999999999)
    throw CLtInvalidValueException(L"The date-time fields are out of range");
  m_year = year;
  m_month = month;
  m_day = day;
  m_hour = hour;
  m_minute = minute;
  m_second = second;
  m_nanos = nanos;
}

// Only relabels the zone; the clock fields aren't shifted. The offset goes to 0 because Compare
// subtracts it whatever the zone.
void CDateTime::SetUTC(bool utc)
{
  m_zone = utc ? Zone::Utc : Zone::None;
  m_offsetMinutes = 0;
}

CDateTime CDateTime::Parse(std::wstring_view t)
{
  std::size_t p = 0;
  auto number = [&](std::size_t count) {
    int v = 0;
    for (std::size_t k = 0; k < count; ++k, ++p) {
      if (p >= t.size() || t[p] < L'0' || t[p] > L'9')
        BadDateTime(t);
      v = v * 10 + (t[p] - L'0');
    }
    return v;
  };
  auto expect = [&](wchar_t c) {
    if (p >= t.size() || t[p] != c)
      BadDateTime(t);
    ++p;
  };
  CDateTime v;
  const int year = number(4);
  expect(L'-');
  const int month = number(2);
  expect(L'-');
  const int day = number(2);
  expect(L'T');
  const int hour = number(2);
  expect(L':');
  const int minute = number(2);
  expect(L':');
  const int second = number(2);
  int nanos = 0;
  if (p < t.size() && t[p] == L'.') {
    ++p;
    int digits = 0;
    while (p < t.size() && t[p] >= L'0' && t[p] <= L'9') {
      if (digits == 9)
        BadDateTime(t);
      nanos = nanos * 10 + (t[p] - L'0');
      ++digits;
      ++p;
    }
    if (digits == 0)
      BadDateTime(t);
    // Scales to nanoseconds: ".25" is 25 after two digits and 250000000 after seven more zeros.
    for (; digits < 9; ++digits)
      nanos *= 10;
  }
  if (p < t.size() && t[p] == L'Z') {
    v.m_zone = Zone::Utc;
    ++p;
  } else if (p < t.size() && (t[p] == L'+' || t[p] == L'-')) {
    const int sign = t[p] == L'-' ? -1 : 1;
    ++p;
    const int hh = number(2);
    expect(L':');
    const int mm = number(2);
    if (hh > 14 || mm > 59 || (hh == 14 && mm != 0))
      BadDateTime(t);
    v.m_zone = Zone::Offset;
    // The sign covers hours and minutes together: "-05:30" gives -330.
    v.m_offsetMinutes = sign * (hh * 60 + mm);
  }
  if (p != t.size())
    BadDateTime(t);
  // The message from SetFields doesn't hold the value, so its failure is raised again with the
  // whole text.
  try {
    v.SetFields(year, month, day, hour, minute, second, nanos);
  } catch (const CLtInvalidValueException&) {
    BadDateTime(t);
  }
  return v;
}

std::wstring CDateTime::ToString() const
{
  wchar_t buffer[64];
  std::swprintf(buffer, 64, L"%04d-%02d-%02dT%02d:%02d:%02d", m_year, m_month, m_day, m_hour, m_minute, m_second);
  std::wstring out = buffer;
  if (m_nanos != 0) {
    // The shortest of 3, 6 or 9 digits that loses nothing: 250000000 prints .250, 1500 prints
    // .000001500.
    if (m_nanos % 1000000 == 0)
      std::swprintf(buffer, 64, L".%03d", m_nanos / 1000000);
    else if (m_nanos % 1000 == 0)
      std::swprintf(buffer, 64, L".%06d", m_nanos / 1000);
    else
      std::swprintf(buffer, 64, L".%09d", m_nanos);
    out += buffer;
  }
  if (m_zone == Zone::Utc) {
    out += L'Z';
  } else if (m_zone == Zone::Offset) {
    // Split from the absolute value, with the sign taken from the whole offset, so that -30 prints
    // as -00:30.
    const int m = m_offsetMinutes < 0 ? -m_offsetMinutes : m_offsetMinutes;
    std::swprintf(buffer, 64, L"%c%02d:%02d", m_offsetMinutes < 0 ? L'-' : L'+', m / 60, m % 60);
    out += buffer;
  }
  return out;
}

SYSTEMTIME CDateTime::ToSystemTime() const
{
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(m_year);
  st.wMonth = static_cast<WORD>(m_month);
  st.wDay = static_cast<WORD>(m_day);
  st.wHour = static_cast<WORD>(m_hour);
  st.wMinute = static_cast<WORD>(m_minute);
  st.wSecond = static_cast<WORD>(m_second);
  // Digits below a millisecond are cut off, and the zone isn't carried over.
  st.wMilliseconds = static_cast<WORD>(m_nanos / 1000000);
  const std::int64_t days = DaysFromCivil(m_year, static_cast<unsigned>(m_month), static_cast<unsigned>(m_day));
  // The added 7 keeps the result from going negative before 1970: 1969-12-31 is day -1, giving 3,
  // a Wednesday.
  st.wDayOfWeek = static_cast<WORD>(((days % 7) + 7 + 4) % 7); // 1970-01-01 was a Thursday
  return st;
}

int CDateTime::Compare(const CDateTime& o) const
{
  // Subtracting the offset brings both sides to UTC, so 12:00+02:00 equals 10:00Z. Neither zone
  // nor kind is compared, so equal values may still print differently.
  auto seconds = [](const CDateTime& d) {
    return DaysFromCivil(d.m_year, static_cast<unsigned>(d.m_month), static_cast<unsigned>(d.m_day)) * 86400 +
           d.m_hour * 3600 + d.m_minute * 60 + d.m_second - static_cast<std::int64_t>(d.m_offsetMinutes) * 60;
  };
  const std::int64_t a = seconds(*this), b = seconds(o);
  if (a != b)
    return a < b ? -1 : 1;
  if (m_nanos != o.m_nanos)
    return m_nanos < o.m_nanos ? -1 : 1;
  return 0;
}

} // namespace xmlbind
