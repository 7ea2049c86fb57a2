// Values of the XML data-binding runtime: white-space rules, arbitrary-precision integers and
// XML Schema date-times.
#pragma once

#include "platform/base/WinTime.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace xmlbind {

enum class WhitespaceRule { Preserve, Replace, Collapse };

struct CWhitespaceUtils {
  // Carriage returns removed, everything else kept.
  static std::wstring Preserve(std::wstring_view text);
  // Carriage returns removed, runs of tabs, line feeds and spaces made one space, leading and
  // trailing space removed.
  static std::wstring Collapse(std::wstring_view text);
  static std::wstring Apply(WhitespaceRule rule, std::wstring_view text);
};

// A signed integer of any size, held as its decimal digits.
class CBigInteger {
public:
  CBigInteger() = default;
  CBigInteger(int value);
  CBigInteger(std::int64_t value);

  // Parses an optional sign and at least one decimal digit (the caller collapses white space);
  // CLtInvalidValueException otherwise.
  static CBigInteger Parse(std::wstring_view text);
  std::wstring ToString() const;
  // The value as a 32-bit integer; CLtInvalidValueException when it does not fit (never wraps).
  int ToInt() const;
  operator int() const { return ToInt(); }

  bool operator==(const CBigInteger& other) const = default;
  bool IsNegative() const { return m_negative; }

private:
  bool m_negative = false;
  std::string m_digits = "0"; // no leading zeros
};

// An XML Schema date-time: calendar fields, a fraction of the second and an optional zone.
class CDateTime {
public:
  enum class Kind { DateTime };
  enum class Zone { None, Utc, Offset };

  CDateTime() = default;
  explicit CDateTime(Kind kind) : m_kind(kind) {}
  explicit CDateTime(const SYSTEMTIME& st, bool utc = false);

  Kind GetKind() const { return m_kind; }
  // Takes the value of `other` but keeps this value's kind.
  void Assign(const CDateTime& other);

  // YYYY-MM-DDThh:mm:ss[.f{1,9}][Z|(+|-)hh:mm], calendar-checked (month 1-12, the month's days,
  // hour 0-23, minutes and seconds 0-59); CLtInvalidValueException otherwise.
  static CDateTime Parse(std::wstring_view text);
  // The same form: a fraction of 3, 6 or 9 digits only when one is set, "Z" for UTC.
  std::wstring ToString() const;

  SYSTEMTIME ToSystemTime() const;
  void SetUTC(bool utc);
  bool IsUTC() const { return m_zone == Zone::Utc; }
  Zone GetZone() const { return m_zone; }
  int GetOffsetMinutes() const { return m_offsetMinutes; }

  int Year() const { return m_year; }
  int Month() const { return m_month; }
  int Day() const { return m_day; }
  int Hour() const { return m_hour; }
  int Minute() const { return m_minute; }
  int Second() const { return m_second; }
  int Nanoseconds() const { return m_nanos; }
  void SetFields(int year, int month, int day, int hour, int minute, int second, int nanos = 0);

  // Comparison of the instants (a value without zone is taken as UTC).
  bool operator==(const CDateTime& o) const { return Compare(o) == 0; }
  bool operator<(const CDateTime& o) const { return Compare(o) < 0; }
  bool operator>(const CDateTime& o) const { return Compare(o) > 0; }
  int Compare(const CDateTime& o) const;

private:
  Kind m_kind = Kind::DateTime;
  int m_year = 1, m_month = 1, m_day = 1, m_hour = 0, m_minute = 0, m_second = 0, m_nanos = 0;
  Zone m_zone = Zone::None;
  int m_offsetMinutes = 0;
};

} // namespace xmlbind
