/*
 * Converts, copies, compares and frees VARIANT values, and builds the wrappers _variant_t and
 * CComVariant on those functions. A conversion takes two steps: Reduce turns the source into a
 * Value of one of seven kinds, and Build forms the target type from that, so source and target
 * types need no code for each pair. The date helpers count days from 1899-12-30 and serve both the
 * text conversions and the SYSTEMTIME pair. Strings, interface references and arrays belong to the
 * variant that holds them until VariantClear or a move. _variant_t throws when a conversion or
 * copy fails, while CComVariant returns the HRESULT or drops it.
 */
#include "platform/com/Variant.h"

#include "platform/com/OleDate.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

namespace {

using Int128 = __int128;
using platform::com::EqualsNoCase;

// A source value reduced to one of a few kinds, from which every target type is formed.
struct Value {
  // The kind tells which field counts: `integer` for Integer and Error, `real` for Real, `text`
  // for Text and `object` for Object.
  enum Kind { Empty, Null, Integer, Real, Text, Object, Error } kind = Empty;
  Int128 integer = 0;
  double real = 0.0;
  // Goes with Real, and makes ToText write a calendar date instead of a number.
  bool isDate = false;
  // Goes with Integer 0 or -1, and lets ToText write a word when VARIANT_ALPHABOOL is asked for.
  bool isBool = false;
  // A copy, so that it outlives the source string when a variant is converted in place.
  std::wstring text;
  // Build has to take its own reference before VariantChangeType clears the destination, which may
  // be the source.
  IUnknown* object = nullptr; // not owned
};

std::wstring Trim(std::wstring_view s)
{
  std::size_t a = 0, b = s.size();
  while (a < b && std::iswspace(static_cast<wint_t>(s[a])))
    ++a;
  while (b > a && std::iswspace(static_cast<wint_t>(s[b - 1])))
    --b;
  return std::wstring(s.substr(a, b - a));
}

// ---- dates: days since 1899-12-30, the fraction being the time of day ----

long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
  // The year is counted from March, which makes a leap day the last day of its year; January and
  // February go to the year before.
  y -= m <= 2;
  // An era is 400 years, always 146097 days. The shift by 399 makes the division round down for
  // negative years, so that yoe stays within 0 to 399.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // With March as month 0, (153 * month + 2) / 5 gives the days before it: 0, 31, 61, 92 and so
  // on. Adding -3 to the unsigned month wraps around and still comes out right.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the number of days from 0000-03-01 to 1970-01-01, so that 1970-01-01 is day 0.
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same eras and the same years starting in March.
void CivilFromDays(long long z, long long* y, unsigned* m, unsigned* d)
{
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365. The last term keeps day 146096, the leap day
  // that ends the era, in year 399.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // The month counted from March: day 30 gives 152 / 153 = 0, still March, and day 31 gives 157 /
  // 153 = 1, April.
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = static_cast<long long>(yoe) + era * 400 + (*m <= 2);
}

// This is -25569. Subtracting it turns a day count from 1970 into an OLE date's whole part, and
// adding it goes back.
const long long kEpochDays = DaysFromCivil(1899, 12, 30);

constexpr double kMinOleDate = -657434.0;         // 0100-01-01
// Anything later would round up to midnight and so to the year 10000.
constexpr double kMaxOleDate = 2958465.999994213; // 9999-12-31 23:59:59.5

// Whether `date` is a day of the calendar's years 100 to 9999 (false for no number).
bool InDateRange(double date)
{
  // The lower limit lies a day below the first date because a negative date's fraction counts
  // forward: -657434.75 is 0100-01-01 18:00. A NaN fails both comparisons.
  return date > kMinOleDate - 1.0 && date <= kMaxOleDate;
}

// The month must be 1 to 12, as it indexes the table unchecked. By the century rule February has
// 28 days in 1900 and 29 in 2000.
unsigned DaysInMonth(long long year, unsigned month)
{
  static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

// Writes the date alone when the time rounds to midnight, otherwise with the time in whole
// seconds. ToText checks InDateRange first, which also keeps the conversion to whole days within
// bounds.
std::wstring FormatDate(DATE date)
{
  // Negative dates count days backwards but their fraction forwards (-1.25 is 1899-12-29 06:00).
  double dayPart = std::trunc(date);
  double frac = std::fabs(date - dayPart);
  long long seconds = std::llround(frac * 86400.0);
  long long days = static_cast<long long>(dayPart);
  // 1.999999 has 86399.9 seconds, which round to 86400, so it is written as 1900-01-01 without a
  // time.
  if (seconds >= 86400) {
    // Midnight of the next day, which is one day later before day 0 as well.
    seconds -= 86400;
    days += 1;
  }
  long long y;
  unsigned m, d;
  CivilFromDays(days + kEpochDays, &y, &m, &d);
  wchar_t buf[64];
  if (seconds == 0)
    std::swprintf(buf, 64, L"%04lld-%02u-%02u", y, m, d);
  else
    std::swprintf(buf, 64, L"%04lld-%02u-%02u %02lld:%02lld:%02lld", y, m, d, seconds / 3600,
                  seconds / 60 % 60, seconds % 60);
  return buf;
}

std::optional<DATE> ParseDate(const std::wstring& text)
{
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  wchar_t sep = 0;
  // Where the date, the hour, the minutes and the seconds end: the text must end with the last
  // field read, so that "10:20:30 PM" or a date followed by other words is no date.
  int end[4] = {-1, -1, -1, -1};
  int n = std::swscanf(text.c_str(), L"%d-%d-%d%n%lc%d%n:%d%n:%d%n", &y, &mo, &d, &end[0], &sep, &h, &end[1],
                       &mi, &end[2], &s, &end[3]);
  // The %n fields are not counted: 3 is a date alone, 4 a separator with no hour after it, and 5,
  // 6 or 7 end with the hour, minutes or seconds. That is why n - 4 picks end[1] to end[3].
  if (n == 4 || (n >= 3 && end[n == 3 ? 0 : n - 4] != static_cast<int>(text.size())))
    return std::nullopt;
  // The month is tested before DaysInMonth uses it. The year has no limit here; Build holds the
  // finished date to InDateRange.
  if (n < 3 || mo < 1 || mo > 12 || d < 1 ||
      d > static_cast<int>(DaysInMonth(y, static_cast<unsigned>(mo))) || h < 0 || h > 23 || mi < 0 ||
      mi > 59 || s < 0 || s > 59)
    return std::nullopt;
  if (n > 3 && sep != L' ' && sep != L'T')
    return std::nullopt;
  long long days = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) - kEpochDays;
  double frac = (h * 3600 + mi * 60 + s) / 86400.0;
  // The time moves a negative date further from zero: 1899-12-29 18:00 is -1 - 0.75 = -1.75.
  return days >= 0 ? static_cast<double>(days) + frac : static_cast<double>(days) - frac;
}

// ---- numbers from text ----

bool ParseInteger(const std::string& s, Int128* out)
{
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-'))
    negative = s[i++] == '-';
  if (i == s.size())
    return false;
  Int128 v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9')
      return false;
    v = v * 10 + (s[i] - '0');
    // 2^100 lies far above every 64-bit target and leaves room for one more multiplication by 10,
    // so v cannot overflow. Longer digit strings go on to ParseReal in NumberFromText.
    if (v > (static_cast<Int128>(1) << 100))
      return false;
  }
  *out = negative ? -v : v;
  return true;
}

bool ParseReal(const std::string& s, double* out)
{
  const char* first = s.c_str();
  const char* last = first + s.size();
  // from_chars reads a '-' but no '+': the '+' is passed over unless a '-' follows it, so that
  // "+-2" stays no number.
  if (last - first > 1 && *first == '+' && first[1] != '-')
    ++first;
  auto [ptr, ec] = std::from_chars(first, last, *out, std::chars_format::general);
  // The whole text must have been read, so "12abc" is no number, and one too large for a double
  // fails through ec.
  return ec == std::errc() && ptr == last;
}

// ---- reduction of a source variant ----

HRESULT Integer(Int128 value, Value* out)
{
  out->kind = Value::Integer;
  out->integer = value;
  return S_OK;
}

HRESULT Real(double value, Value* out)
{
  out->kind = Value::Real;
  out->real = value;
  return S_OK;
}

HRESULT Reduce(const VARIANT& v, Value* out)
{
  // Only the plain types are listed. One with VT_BYREF set matches no case and ends as
  // DISP_E_BADVARTYPE.
  switch (v.vt) {
  case VT_EMPTY:
    out->kind = Value::Empty;
    return S_OK;
  case VT_NULL:
    out->kind = Value::Null;
    return S_OK;
  case VT_I1:
    return Integer(v.cVal, out);
  case VT_UI1:
    return Integer(v.bVal, out);
  case VT_I2:
    return Integer(v.iVal, out);
  case VT_UI2:
    return Integer(v.uiVal, out);
  case VT_I4:
    return Integer(v.lVal, out);
  case VT_UI4:
    return Integer(v.ulVal, out);
  case VT_INT:
    return Integer(v.intVal, out);
  case VT_UINT:
    return Integer(v.uintVal, out);
  case VT_I8:
    return Integer(v.llVal, out);
  case VT_UI8:
    return Integer(v.ullVal, out);
  case VT_ERROR:
    out->kind = Value::Error;
    out->integer = v.scode;
    return S_OK;
  case VT_BOOL:
    out->kind = Value::Integer;
    // True counts as -1, the numeric value of VARIANT_TRUE, so it converts to a signed integer as
    // -1 and not as 1.
    out->integer = v.boolVal ? -1 : 0;
    out->isBool = true;
    return S_OK;
  case VT_R4:
    return Real(v.fltVal, out);
  case VT_R8:
    return Real(v.dblVal, out);
  case VT_DATE:
    out->isDate = true;
    return Real(v.date, out);
  case VT_CY:
    // Currency is held in ten-thousandths: an int64 of 12345 is 1.2345.
    return Real(static_cast<double>(v.cyVal.int64) / 10000.0, out);
  case VT_BSTR:
    out->kind = Value::Text;
    out->text = std::wstring(platform::com::BstrView(v.bstrVal));
    return S_OK;
  case VT_UNKNOWN:
  case VT_DISPATCH:
    out->kind = Value::Object;
    // IDispatch derives from IUnknown, so the one field serves both types; Build asks the object
    // for the interface wanted.
    out->object = v.punkVal;
    return S_OK;
  default:
    return DISP_E_BADVARTYPE;
  }
}

// Reads text as a number for a numeric or boolean target.
HRESULT NumberFromText(const Value& in, VARTYPE vt, Value* out)
{
  std::wstring t = Trim(in.text);
  // These words count for a boolean target alone; for a numeric one "true" is a type mismatch.
  if (vt == VT_BOOL && (EqualsNoCase(t, L"true") || EqualsNoCase(t, L"#true#")))
    return Integer(-1, out);
  if (vt == VT_BOOL && (EqualsNoCase(t, L"false") || EqualsNoCase(t, L"#false#")))
    return Integer(0, out);
  // Text that is no date is not refused yet: "2.5" goes on to be read as a number of days.
  if (vt == VT_DATE) {
    if (auto d = ParseDate(t))
      return Real(*d, out);
  }
  std::string narrow;
  for (wchar_t c : t) {
    // The parsers below take narrow text, and a cast without this test could turn another
    // character into a digit.
    if (c > 0x7F)
      return DISP_E_TYPEMISMATCH;
    narrow.push_back(static_cast<char>(c));
  }
  // Whole numbers are tried first because a double would change large ones: 9007199254740993 has
  // no exact double.
  if (ParseInteger(narrow, &out->integer)) {
    out->kind = Value::Integer;
    return S_OK;
  }
  // from_chars also reads "inf" and "nan". The search for a digit refuses these words, and
  // isfinite refuses what still comes out as no finite number.
  if (narrow.find_first_of("0123456789") != std::string::npos && ParseReal(narrow, &out->real) &&
      std::isfinite(out->real)) {
    out->kind = Value::Real;
    return S_OK;
  }
  return DISP_E_TYPEMISMATCH;
}

// Forms a whole number from lo to hi. Empty counts as 0, while text must have been through
// NumberFromText; `out` is written on success only.
HRESULT ToInteger(const Value& in, Int128 lo, Int128 hi, Int128* out)
{
  Int128 v;
  if (in.kind == Value::Empty) {
    v = 0;
  } else if (in.kind == Value::Integer) {
    v = in.integer;
  } else if (in.kind == Value::Real) {
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    double r = std::nearbyint(in.real); // round half to even
    // Written so that a NaN fails as well. The limits enclose both 64-bit ranges and keep the cast
    // to Int128 defined; lo and hi then decide exactly.
    if (!(r >= -1.8e19 && r <= 1.9e19))
      return DISP_E_OVERFLOW;
    v = static_cast<Int128>(r);
  } else {
    return DISP_E_TYPEMISMATCH;
  }
  if (v < lo || v > hi)
    return DISP_E_OVERFLOW;
  *out = v;
  return S_OK;
}

HRESULT ToReal(const Value& in, double* out)
{
  if (in.kind == Value::Empty)
    *out = 0.0;
  else if (in.kind == Value::Integer)
    *out = static_cast<double>(in.integer);
  else if (in.kind == Value::Real)
    *out = in.real;
  else
    return DISP_E_TYPEMISMATCH;
  return S_OK;
}

std::wstring FormatReal(double v, int digits)
{
  wchar_t buf[64];
  // %G drops trailing zeros and changes to an exponent for very large or small values: with 15
  // digits 0.5 stays 0.5 and 1e20 becomes 1E+20.
  std::swprintf(buf, 64, L"%.*G", digits, v);
  return buf;
}

HRESULT ToText(const Value& in, USHORT flags, std::wstring* out)
{
  switch (in.kind) {
  case Value::Empty:
    out->clear();
    return S_OK;
  case Value::Text:
    *out = in.text;
    return S_OK;
  case Value::Integer:
    if (in.isBool && (flags & VARIANT_ALPHABOOL)) {
      *out = in.integer ? L"True" : L"False";
    } else {
      bool neg = in.integer < 0;
      // Int128 has room for the negated lowest 64-bit value, which a LONGLONG could not hold.
      Int128 m = neg ? -in.integer : in.integer;
      std::wstring digits;
      // The digits are made from the last to the first, and the loop runs at least once so that 0
      // gives "0".
      do {
        digits.insert(digits.begin(), static_cast<wchar_t>(L'0' + static_cast<int>(m % 10)));
        m /= 10;
      } while (m > 0);
      *out = neg ? L"-" + digits : digits;
    }
    return S_OK;
  case Value::Real:
    // A date beyond the calendar has no text (nor a day to count from).
    if (in.isDate && !InDateRange(in.real))
      return E_INVALIDARG;
    *out = in.isDate ? FormatDate(in.real) : FormatReal(in.real, 15);
    return S_OK;
  default:
    return DISP_E_TYPEMISMATCH;
  }
}

// Takes the range from the field's own type, so that one function serves signed and unsigned
// fields of each width. A value outside it gives DISP_E_OVERFLOW and leaves the field alone.
template <class T> HRESULT SetInteger(const Value& in, T* field)
{
  Int128 v;
  HRESULT hr = ToInteger(in, static_cast<Int128>(std::numeric_limits<T>::min()),
                         static_cast<Int128>(std::numeric_limits<T>::max()), &v);
  if (SUCCEEDED(hr))
    *field = static_cast<T>(v);
  return hr;
}

// Forms a variant of type vt in `out`, which is overwritten without being cleared, so it must own
// nothing. On success the caller owns what it holds; on a returned failure it is empty. Null
// converts to VT_NULL alone, an error code to VT_ERROR alone and an object to the two interface
// types.
HRESULT Build(const Value& in, USHORT flags, VARTYPE vt, VARIANT* out)
{
  VariantInit(out);
  if (in.kind == Value::Null)
    return vt == VT_NULL ? (out->vt = VT_NULL, S_OK) : DISP_E_TYPEMISMATCH;
  if (in.kind == Value::Error)
    return vt == VT_ERROR ? (out->vt = VT_ERROR, out->scode = static_cast<SCODE>(in.integer), S_OK)
                          : DISP_E_TYPEMISMATCH;
  if (in.kind == Value::Object) {
    if (vt != VT_UNKNOWN && vt != VT_DISPATCH)
      return DISP_E_TYPEMISMATCH;
    if (!in.object) {
      out->vt = vt;
      out->punkVal = nullptr;
      return S_OK;
    }
    void* p = nullptr;
    // The reference that QueryInterface gives passes to `out`, so no AddRef follows.
    HRESULT hr = in.object->QueryInterface(vt == VT_DISPATCH ? __uuidof(IDispatch) : __uuidof(IUnknown), &p);
    if (FAILED(hr))
      return DISP_E_TYPEMISMATCH;
    out->vt = vt;
    out->punkVal = static_cast<IUnknown*>(p);
    return S_OK;
  }
  // Text is replaced by its number in this copy; the VT_BSTR case goes on reading `in`.
  Value number = in;
  if (in.kind == Value::Text && vt != VT_BSTR) {
    HRESULT hr = NumberFromText(in, vt, &number);
    if (FAILED(hr))
      return hr;
  }
  HRESULT hr = S_OK;
  switch (vt) {
  case VT_EMPTY:
    return S_OK;
  case VT_NULL:
    out->vt = VT_NULL;
    return S_OK;
  case VT_I1:
    hr = SetInteger(number, &out->cVal);
    break;
  case VT_UI1:
    hr = SetInteger(number, &out->bVal);
    break;
  case VT_I2:
    hr = SetInteger(number, &out->iVal);
    break;
  case VT_UI2:
    hr = SetInteger(number, &out->uiVal);
    break;
  case VT_I4:
    hr = SetInteger(number, &out->lVal);
    break;
  case VT_UI4:
    hr = SetInteger(number, &out->ulVal);
    break;
  case VT_INT:
    hr = SetInteger(number, &out->intVal);
    break;
  case VT_UINT:
    hr = SetInteger(number, &out->uintVal);
    break;
  case VT_I8:
    hr = SetInteger(number, &out->llVal);
    break;
  case VT_UI8:
    hr = SetInteger(number, &out->ullVal);
    break;
  case VT_R8:
    hr = ToReal(number, &out->dblVal);
    break;
  case VT_DATE:
    // A plain number counts as days, so 1 becomes 1899-12-31.
    hr = ToReal(number, &out->date);
    if (SUCCEEDED(hr) && !InDateRange(out->date))
      hr = DISP_E_OVERFLOW;
    break;
  case VT_R4: {
    double d = 0.0;
    hr = ToReal(number, &d);
    if (SUCCEEDED(hr) && std::fabs(d) > std::numeric_limits<float>::max())
      hr = DISP_E_OVERFLOW;
    out->fltVal = static_cast<float>(d);
    break;
  }
  case VT_CY: {
    if (number.kind == Value::Integer) {
      // A whole number is scaled exactly: through a double, one beyond 2^53 / 10000 would lose its
      // last digits without an error.
      constexpr Int128 kMaxUnits = std::numeric_limits<LONGLONG>::max() / 10000;
      // The limit is 922337203685477, the largest whole amount whose product with 10000 still
      // fits.
      if (number.integer > kMaxUnits || number.integer < -kMaxUnits)
        hr = DISP_E_OVERFLOW;
      else
        out->cyVal.int64 = static_cast<LONGLONG>(number.integer * 10000);
      break;
    }
    double d = 0.0;
    hr = ToReal(number, &d);
    // Written so that a number that is no number does not fit either.
    if (SUCCEEDED(hr) && !(std::fabs(d) <= 9.2e14))
      hr = DISP_E_OVERFLOW;
    out->cyVal.int64 = std::llround(d * 10000.0);
    break;
  }
  case VT_BOOL: {
    // An Empty value has its `real` still at 0.0 and so comes out false.
    if (number.kind == Value::Empty || number.kind == Value::Integer || number.kind == Value::Real)
      out->boolVal = (number.kind == Value::Integer ? number.integer != 0 : number.real != 0.0)
                         ? VARIANT_TRUE
                         : VARIANT_FALSE;
    else
      hr = DISP_E_TYPEMISMATCH;
    break;
  }
  case VT_BSTR: {
    std::wstring text;
    hr = ToText(in, flags, &text);
    if (SUCCEEDED(hr))
      out->bstrVal = platform::com::AllocBstr(text);
    break;
  }
  default:
    return DISP_E_BADVARTYPE;
  }
  // Covers the failures of the switch, where a field may have been written already.
  if (FAILED(hr)) {
    VariantInit(out);
    return hr;
  }
  out->vt = vt;
  return S_OK;
}

} // namespace

// ---- calendar records of dates ----

BOOL VariantTimeToSystemTime(DATE date, LPSYSTEMTIME st)
{
  // `st` is written only after the last check, so FALSE leaves it as it was.
  if (!st || !std::isfinite(date) || date <= kMinOleDate - 1.0 || date > kMaxOleDate)
    return FALSE;
  // Whole days and the seconds of the day (in absolute value before day 0), rounded to the
  // nearest second.
  double whole = std::trunc(date);
  long long seconds = std::llround(std::fabs(date - whole) * 86400.0);
  // A time that rounds up to midnight is the start of the next day, on either side of day 0: day
  // -1 (1899-12-29) is followed by day 0, not by day -2.
  if (seconds >= 86400) {
    seconds -= 86400;
    whole += 1.0;
  }
  if (whole < kMinOleDate)
    return FALSE;
  const long long days = static_cast<long long>(whole) + kEpochDays;
  long long y;
  unsigned m, d;
  CivilFromDays(days, &y, &m, &d);
  // Rounding up may have carried the last day past 9999-12-31.
  if (y < 100 || y > 9999)
    return FALSE;
  st->wYear = static_cast<WORD>(y);
  st->wMonth = static_cast<WORD>(m);
  st->wDay = static_cast<WORD>(d);
  // The remainder is negative before 1970, so 7 is added first; Sunday is 0. For 1899-12-30, day
  // -25569 leaves -5, and (-5 + 7 + 4) % 7 is 6, a Saturday.
  st->wDayOfWeek = static_cast<WORD>(((days % 7) + 7 + 4) % 7); // 1970-01-01 was a Thursday
  st->wHour = static_cast<WORD>(seconds / 3600);
  st->wMinute = static_cast<WORD>(seconds / 60 % 60);
  st->wSecond = static_cast<WORD>(seconds % 60);
  st->wMilliseconds = 0;
  return TRUE;
}

BOOL SystemTimeToVariantTime(const SYSTEMTIME* st, DATE* date)
{
  if (!st || !date)
    return FALSE;
  // The month is checked before the day because DaysInMonth needs one from 1 to 12. A leap second,
  // 60, is refused.
  if (st->wYear < 100 || st->wYear > 9999 || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 ||
      st->wDay > DaysInMonth(st->wYear, st->wMonth) || st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59)
    return FALSE;
  const double days = static_cast<double>(DaysFromCivil(st->wYear, st->wMonth, st->wDay) - kEpochDays);
  const double fraction = (st->wHour * 3600.0 + st->wMinute * 60.0 + st->wSecond) / 86400.0;
  *date = days >= 0 ? days + fraction : days - fraction;
  return TRUE;
}


// Overwrites the variant and frees nothing, so it is for raw storage or for contents that have
// moved elsewhere. The whole 8-byte value is zeroed, which leaves pointer fields null.
void VariantInit(VARIANT* v)
{
  v->vt = VT_EMPTY;
  v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
  v->llVal = 0;
}

// Frees what the variant owns and leaves it empty. A locked array is the one failure besides null:
// the variant then keeps the array and its type.
HRESULT VariantClear(VARIANT* v)
{
  if (!v)
    return E_INVALIDARG;
  if ((v->vt & VT_ARRAY) && !(v->vt & VT_BYREF)) {
    if (const HRESULT hr = SafeArrayDestroy(v->parray); FAILED(hr))
      return hr;
    VariantInit(v);
    return S_OK;
  }
  // A type with VT_BYREF matches no case here, so what it points to is left to its owner.
  switch (v->vt) {
  case VT_BSTR:
    SysFreeString(v->bstrVal);
    break;
  case VT_UNKNOWN:
  case VT_DISPATCH:
    if (v->punkVal)
      v->punkVal->Release();
    break;
  default:
    break;
  }
  VariantInit(v);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src)
{
  if (!dest || !src)
    return E_INVALIDARG;
  if (dest == src)
    return S_OK;
  // The copy is completed before `dest` is touched, so a failed string or array copy leaves `dest`
  // as it was. VT_BYREF types stay pointers to the same storage.
  VARIANT copy = *src;
  if ((src->vt & VT_ARRAY) && !(src->vt & VT_BYREF)) {
    if (const HRESULT hr = SafeArrayCopy(src->parray, &copy.parray); FAILED(hr))
      return hr;
  } else if (src->vt == VT_BSTR && src->bstrVal) {
    // Copying by length keeps null characters inside the string.
    copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
    if (!copy.bstrVal)
      return E_OUTOFMEMORY;
  } else if ((src->vt == VT_UNKNOWN || src->vt == VT_DISPATCH) && src->punkVal) {
    // Taken before `dest` is cleared, as `dest` may hold the last other reference to the same
    // object.
    src->punkVal->AddRef();
  }
  VariantClear(dest);
  *dest = copy;
  return S_OK;
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt)
{
  if (!dest || !src)
    return E_INVALIDARG;
  // A variant that has the type already is copied as it stands, so `flags` have no effect and
  // types that Reduce refuses still pass.
  if (src->vt == vt)
    return dest == src ? S_OK : VariantCopy(dest, src);
  // An array converts to nothing else, and nothing converts to an array.
  if ((src->vt | vt) & VT_ARRAY)
    return DISP_E_TYPEMISMATCH;
  Value value;
  HRESULT hr = Reduce(*src, &value);
  if (FAILED(hr))
    return hr;
  // Built aside, so that `dest` keeps its value when the conversion fails, also when it is
  // converted in place.
  VARIANT result;
  try {
    hr = Build(value, flags, vt, &result);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (FAILED(hr))
    return hr;
  VariantClear(dest); // may free src's storage when they are the same variant; value holds copies
  *dest = result;
  return S_OK;
}

HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* src, LCID, USHORT flags, VARTYPE vt)
{
  // The locale is dropped, so numbers and dates have the same text in each one.
  return VariantChangeType(dest, src, flags, vt);
}

// ---- _variant_t ----

namespace {

// Makes `v` hold `value` in the union member `field`, typed `type`.
template <class T, class U> void Hold(VARIANT& v, VARTYPE type, T VARIANT::*field, U value)
{
  // The old contents are not freed, so `v` must own nothing, as in a constructor.
  VariantInit(&v);
  v.vt = type;
  v.*field = value;
}

// Makes `v` hold an interface pointer, with a reference of its own when `addRef`.
template <class I> void HoldObject(VARIANT& v, VARTYPE type, I* VARIANT::*field, I* object, bool addRef)
{
  Hold(v, type, field, object);
  // Without `addRef` the variant takes over the caller's reference and releases it later.
  if (object && addRef)
    object->AddRef();
}

// A new reference to the interface the variant converts to; throws `_com_error` when it does not.
template <class I> I* ExtractObject(const _variant_t& v, VARTYPE type, I* VARIANT::*field)
{
  _variant_t tmp;
  _com_util_check(VariantChangeType(&tmp, &v, 0, type));
  I* p = tmp.*field;
  // `tmp` releases its own reference on return, so the caller needs one more, which it must
  // release itself.
  if (p)
    p->AddRef();
  return p;
}

// Reads `field`, converting first when the type differs. It is for plain values only: `tmp` is
// never cleared, so a string or an object would leak. Those go through the _bstr_t operator and
// ExtractObject.
template <class T> T Extract(const VARIANT& v, VARTYPE vt, T VARIANT::*field)
{
  if (v.vt == vt)
    return v.*field;
  VARIANT tmp;
  VariantInit(&tmp);
  HRESULT hr = VariantChangeType(&tmp, &v, 0, vt);
  if (FAILED(hr))
    _com_issue_error(hr);
  return tmp.*field;
}

} // namespace

_variant_t::_variant_t(const VARIANT& src)
{
  // VariantCopy clears its destination, which must therefore be a valid variant before the call.
  VariantInit(this);
  _com_util_check(VariantCopy(this, &src));
}

_variant_t::_variant_t(const VARIANT* src)
{
  VariantInit(this);
  if (!src)
    _com_issue_error(E_POINTER);
  _com_util_check(VariantCopy(this, src));
}

_variant_t::_variant_t(const _variant_t& src) : _variant_t(static_cast<const VARIANT&>(src)) {}

_variant_t::_variant_t(_variant_t&& src) noexcept : VARIANT(src)
{
  // The base was copied bit by bit, so the source must give up its contents or both would free
  // them.
  VariantInit(&src);
}

_variant_t::_variant_t(VARIANT& src, bool copy)
{
  VariantInit(this);
  if (copy) {
    _com_util_check(VariantCopy(this, &src));
  } else {
    // Takes the contents over without copying; `src` is only marked empty so that it frees
    // nothing.
    static_cast<VARIANT&>(*this) = src;
    src.vt = VT_EMPTY;
  }
}

_variant_t::_variant_t(short value, VARTYPE vt)
{
  // A non-zero value becomes VARIANT_TRUE, so that 1 and -1 are stored alike.
  if (vt == VT_BOOL) {
    Hold(*this, VT_BOOL, &VARIANT::boolVal, value ? VARIANT_TRUE : VARIANT_FALSE);
  } else {
    Hold(*this, VT_I2, &VARIANT::iVal, value);
    if (vt != VT_I2)
      ChangeType(vt);
  }
}

_variant_t::_variant_t(int value, VARTYPE vt)
{
  Hold(*this, VT_I4, &VARIANT::lVal, value);
  // VT_INT and VT_ERROR share the 32-bit field, so changing the tag is enough. For VT_ERROR it is
  // also necessary, since Build does not turn a number into an error code.
  if (vt == VT_INT) {
    this->vt = VT_INT;
  } else if (vt == VT_ERROR) {
    this->vt = VT_ERROR;
  } else if (vt != VT_I4) {
    ChangeType(vt);
  }
}

_variant_t::_variant_t(long value, VARTYPE vt)
{
  // Goes through the widest signed type, so that a value too large for vt throws DISP_E_OVERFLOW
  // instead of being cut off.
  Hold(*this, VT_I8, &VARIANT::llVal, value);
  ChangeType(vt);
}

_variant_t::_variant_t(long long value)
{
  Hold(*this, VT_I8, &VARIANT::llVal, value);
}

_variant_t::_variant_t(unsigned char value)
{
  Hold(*this, VT_UI1, &VARIANT::bVal, value);
}

_variant_t::_variant_t(char value)
{
  Hold(*this, VT_I1, &VARIANT::cVal, value);
}

_variant_t::_variant_t(unsigned short value)
{
  Hold(*this, VT_UI2, &VARIANT::uiVal, value);
}

_variant_t::_variant_t(unsigned int value, VARTYPE vt)
{
  Hold(*this, VT_UI4, &VARIANT::ulVal, value);
  if (vt == VT_UINT)
    this->vt = VT_UINT;
  else if (vt != VT_UI4)
    ChangeType(vt);
}

_variant_t::_variant_t(unsigned long value)
{
  Hold(*this, VT_UI8, &VARIANT::ullVal, value);
}

_variant_t::_variant_t(unsigned long long value)
{
  Hold(*this, VT_UI8, &VARIANT::ullVal, value);
}

_variant_t::_variant_t(float value)
{
  Hold(*this, VT_R4, &VARIANT::fltVal, value);
}

_variant_t::_variant_t(double value, VARTYPE vt)
{
  Hold(*this, VT_R8, &VARIANT::dblVal, value);
  // A date shares the double, so only the tag changes and no range is checked here; ToText checks
  // it when the date is written.
  if (vt == VT_DATE)
    this->vt = VT_DATE;
  else if (vt != VT_R8)
    ChangeType(vt);
}

_variant_t::_variant_t(bool value)
{
  Hold(*this, VT_BOOL, &VARIANT::boolVal, value ? VARIANT_TRUE : VARIANT_FALSE);
}

_variant_t::_variant_t(const CY& value)
{
  Hold(*this, VT_CY, &VARIANT::cyVal, value);
}

_variant_t::_variant_t(const _bstr_t& value)
{
  Hold(*this, VT_BSTR, &VARIANT::bstrVal, platform::com::AllocBstr(value.view()));
}

_variant_t::_variant_t(const wchar_t* value)
{
  // Null gives an empty string, not an empty or null variant.
  Hold(*this, VT_BSTR, &VARIANT::bstrVal, platform::com::AllocBstr(value ? value : L""));
}

_variant_t::_variant_t(const char* value)
{
  Hold(*this, VT_BSTR, &VARIANT::bstrVal,
       platform::com::AllocBstr(platform::com::WideFromUtf8(value ? value : "")));
}

_variant_t::_variant_t(IUnknown* value, bool addRef)
{
  HoldObject(*this, VT_UNKNOWN, &VARIANT::punkVal, value, addRef);
}

_variant_t::_variant_t(IDispatch* value, bool addRef)
{
  HoldObject(*this, VT_DISPATCH, &VARIANT::pdispVal, value, addRef);
}

_variant_t::~_variant_t()
{
  VariantClear(this);
}

_variant_t& _variant_t::operator=(const _variant_t& src)
{
  _com_util_check(VariantCopy(this, &src));
  return *this;
}

_variant_t& _variant_t::operator=(_variant_t&& src) noexcept
{
  // Moving a variant to itself would free its contents and leave it empty.
  if (this != &src) {
    VariantClear(this);
    static_cast<VARIANT&>(*this) = src;
    VariantInit(&src);
  }
  return *this;
}

_variant_t& _variant_t::operator=(const VARIANT& src)
{
  _com_util_check(VariantCopy(this, &src));
  return *this;
}

// This and the plain operators below convert through Extract and throw when the value does not fit
// or has no such form: 70000 as a short gives DISP_E_OVERFLOW.
_variant_t::operator short() const
{
  return Extract(*this, VT_I2, &VARIANT::iVal);
}
_variant_t::operator unsigned short() const
{
  return Extract(*this, VT_UI2, &VARIANT::uiVal);
}
_variant_t::operator int() const
{
  return Extract(*this, VT_I4, &VARIANT::lVal);
}
_variant_t::operator unsigned int() const
{
  return Extract(*this, VT_UI4, &VARIANT::ulVal);
}
_variant_t::operator long() const
{
  return static_cast<long>(Extract(*this, VT_I8, &VARIANT::llVal));
}
_variant_t::operator unsigned long() const
{
  return static_cast<unsigned long>(Extract(*this, VT_UI8, &VARIANT::ullVal));
}
_variant_t::operator long long() const
{
  return Extract(*this, VT_I8, &VARIANT::llVal);
}
_variant_t::operator unsigned long long() const
{
  return Extract(*this, VT_UI8, &VARIANT::ullVal);
}
_variant_t::operator unsigned char() const
{
  return Extract(*this, VT_UI1, &VARIANT::bVal);
}
_variant_t::operator char() const
{
  return Extract(*this, VT_I1, &VARIANT::cVal);
}
_variant_t::operator float() const
{
  return Extract(*this, VT_R4, &VARIANT::fltVal);
}
_variant_t::operator double() const
{
  return Extract(*this, VT_R8, &VARIANT::dblVal);
}
_variant_t::operator bool() const
{
  return Extract(*this, VT_BOOL, &VARIANT::boolVal) != VARIANT_FALSE;
}
_variant_t::operator CY() const
{
  return Extract(*this, VT_CY, &VARIANT::cyVal);
}

_variant_t::operator _bstr_t() const
{
  if (vt == VT_BSTR)
    return _bstr_t(bstrVal, true);
  _variant_t tmp;
  _com_util_check(VariantChangeType(&tmp, this, 0, VT_BSTR));
  // The string is copied because `tmp` frees its own on return.
  return _bstr_t(tmp.bstrVal, true);
}

// The pointer comes with a reference that the caller must release; an object that lacks the
// interface throws, and a null object gives null.
_variant_t::operator IUnknown*() const
{
  return ExtractObject(*this, VT_UNKNOWN, &VARIANT::punkVal);
}

_variant_t::operator IDispatch*() const
{
  return ExtractObject(*this, VT_DISPATCH, &VARIANT::pdispVal);
}

namespace {

// Arrays are equal when their element types, bounds and elements are.
bool ArraysEqual(SAFEARRAY* a, SAFEARRAY* b)
{
  if (!a || !b)
    return a == b;
  VARTYPE ta = VT_EMPTY, tb = VT_EMPTY;
  SafeArrayGetVartype(a, &ta);
  SafeArrayGetVartype(b, &tb);
  const SAFEARRAYBOUND &ba = a->rgsabound[0], &bb = b->rgsabound[0];
  // Elements are compared as bytes, so 0.0 and -0.0 differ inside arrays although two VT_R8
  // variants holding them are equal.
  return ta == tb && ba.cElements == bb.cElements && ba.lLbound == bb.lLbound &&
         std::memcmp(a->pvData, b->pvData, static_cast<std::size_t>(ba.cElements) * a->cbElements) == 0;
}

bool VariantsEqual(const VARIANT& a, const VARIANT& b)
{
  // Nothing is converted for a comparison: 1 as VT_I2 and 1 as VT_I4 are not equal.
  if (a.vt != b.vt)
    return false;
  if ((a.vt & VT_ARRAY) && !(a.vt & VT_BYREF))
    return ArraysEqual(a.parray, b.parray);
  switch (a.vt) {
  case VT_EMPTY:
  case VT_NULL:
    return true;
  case VT_BSTR:
    return platform::com::BstrView(a.bstrVal) == platform::com::BstrView(b.bstrVal);
  case VT_R4:
    return a.fltVal == b.fltVal;
  case VT_R8:
    return a.dblVal == b.dblVal;
  case VT_DATE:
    return a.date == b.date;
  case VT_BOOL:
    // Any two non-zero values are equal, whatever their bits.
    return (a.boolVal != 0) == (b.boolVal != 0);
  case VT_I1:
    return a.cVal == b.cVal;
  case VT_UI1:
    return a.bVal == b.bVal;
  case VT_I2:
    return a.iVal == b.iVal;
  case VT_UI2:
    return a.uiVal == b.uiVal;
  case VT_I4:
  case VT_INT:
  case VT_ERROR:
    return a.lVal == b.lVal;
  case VT_UI4:
  case VT_UINT:
    return a.ulVal == b.ulVal;
  // Compares all 64 bits, which serves the 64-bit integers and currency. Objects are equal when
  // their pointers are the same.
  default:
    return a.llVal == b.llVal;
  }
}

} // namespace

bool _variant_t::operator==(const VARIANT& other) const
{
  return VariantsEqual(*this, other);
}

void _variant_t::Clear()
{
  // Throws for a locked array, which the destructor passes over in silence.
  _com_util_check(VariantClear(this));
}

void _variant_t::ChangeType(VARTYPE type, const _variant_t* src)
{
  _com_util_check(VariantChangeType(this, src ? src : this, 0, type));
}

void _variant_t::Attach(VARIANT& src)
{
  // Cleared before `src` is read, so `src` must be another variant.
  VariantClear(this);
  static_cast<VARIANT&>(*this) = src;
  src.vt = VT_EMPTY;
}

VARIANT _variant_t::Detach()
{
  VARIANT out = *this;
  // Ownership goes out with the returned VARIANT, which the caller must clear.
  VariantInit(this);
  return out;
}

VARIANT& _variant_t::GetVARIANT()
{
  VariantClear(this);
  return *this;
}

VARIANT* _variant_t::GetAddress()
{
  // Cleared first so that a function writing through the pointer overwrites nothing that still
  // needs freeing.
  VariantClear(this);
  return this;
}

void _variant_t::SetString(const char* text)
{
  *this = _variant_t(text);
}

// ---- CComVariant ----

CComVariant::CComVariant(const VARIANT& src)
{
  // A failed copy leaves the new variant empty, and the caller is not told.
  VariantInit(this);
  VariantCopy(this, &src);
}

CComVariant::CComVariant(const CComVariant& src) : CComVariant(static_cast<const VARIANT&>(src)) {}

CComVariant::CComVariant(CComVariant&& src) noexcept : VARIANT(src)
{
  VariantInit(&src);
}

CComVariant::CComVariant(const wchar_t* value)
{
  Hold(*this, VT_BSTR, &VARIANT::bstrVal, SysAllocString(value ? value : L""));
}

CComVariant::CComVariant(const char* value)
{
  Hold(*this, VT_BSTR, &VARIANT::bstrVal,
       platform::com::AllocBstr(platform::com::WideFromUtf8(value ? value : "")));
}

CComVariant::CComVariant(BSTR value)
{
  // The length comes from the BSTR, so null characters inside it are kept.
  Hold(*this, VT_BSTR, &VARIANT::bstrVal, SysAllocStringLen(value, SysStringLen(value)));
}

CComVariant::CComVariant(bool value)
{
  Hold(*this, VT_BOOL, &VARIANT::boolVal, value ? VARIANT_TRUE : VARIANT_FALSE);
}

CComVariant::CComVariant(int value, VARTYPE type)
{
  // A type other than VT_INT and VT_ERROR gives VT_I4 without a conversion, where _variant_t would
  // convert.
  Hold(*this, (type == VT_INT || type == VT_ERROR) ? type : static_cast<VARTYPE>(VT_I4), &VARIANT::lVal,
       value);
}

CComVariant::CComVariant(BYTE value)
{
  Hold(*this, VT_UI1, &VARIANT::bVal, value);
}

CComVariant::CComVariant(short value)
{
  Hold(*this, VT_I2, &VARIANT::iVal, value);
}

CComVariant::CComVariant(LONG64 value)
{
  Hold(*this, VT_I8, &VARIANT::llVal, value);
}

CComVariant::CComVariant(ULONG64 value)
{
  Hold(*this, VT_UI8, &VARIANT::ullVal, value);
}

CComVariant::CComVariant(unsigned int value, VARTYPE type)
{
  Hold(*this, type == VT_UINT ? static_cast<VARTYPE>(VT_UINT) : static_cast<VARTYPE>(VT_UI4), &VARIANT::ulVal,
       value);
}

CComVariant::CComVariant(float value)
{
  Hold(*this, VT_R4, &VARIANT::fltVal, value);
}

CComVariant::CComVariant(double value, VARTYPE type)
{
  Hold(*this, type == VT_DATE ? static_cast<VARTYPE>(VT_DATE) : static_cast<VARTYPE>(VT_R8), &VARIANT::dblVal,
       value);
}

CComVariant::CComVariant(IUnknown* value)
{
  HoldObject(*this, VT_UNKNOWN, &VARIANT::punkVal, value, true);
}

CComVariant::CComVariant(IDispatch* value)
{
  HoldObject(*this, VT_DISPATCH, &VARIANT::pdispVal, value, true);
}

CComVariant::~CComVariant()
{
  VariantClear(this);
}

CComVariant& CComVariant::operator=(const CComVariant& src)
{
  // The result is dropped: when the copy fails, the old value stays.
  VariantCopy(this, &src);
  return *this;
}

CComVariant& CComVariant::operator=(CComVariant&& src) noexcept
{
  if (this != &src) {
    VariantClear(this);
    static_cast<VARIANT&>(*this) = src;
    VariantInit(&src);
  }
  return *this;
}

CComVariant& CComVariant::operator=(const VARIANT& src)
{
  VariantCopy(this, &src);
  return *this;
}

bool CComVariant::operator==(const VARIANT& other) const
{
  return VariantsEqual(*this, other);
}

HRESULT CComVariant::Attach(VARIANT* src)
{
  if (!src)
    return E_INVALIDARG;
  VariantClear(this);
  static_cast<VARIANT&>(*this) = *src;
  src->vt = VT_EMPTY;
  return S_OK;
}

HRESULT CComVariant::Detach(VARIANT* dest)
{
  if (!dest)
    return E_POINTER;
  // `dest` must be an initialised variant, since raw storage would be freed as if it held a value.
  VariantClear(dest);
  *dest = *this;
  VariantInit(this);
  return S_OK;
}

HRESULT CComVariant::ChangeType(VARTYPE type, const VARIANT* src)
{
  // A null `src` converts in place. Failure is returned, not thrown, and leaves the value as it
  // was.
  return VariantChangeType(this, src ? src : this, 0, type);
}
