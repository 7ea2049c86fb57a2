/*
 * Turns text fields into numbers and numbers into text, with unit conversion on the way, and also
 * cuts lines into values, checks names, splits paths and fills 8-bit buffers. A styled read runs
 * text through StringToDouble and then a unit converter, giving metres or decimal degrees; a
 * styled write converts first and ends in DoubleToString. Packed forms, such as
 * degrees.minutes-seconds and feet.inches-eighths, hold digits in decimal places, so they have
 * their own pairs of converters with carry steps. Wide text becomes ANSI bytes through ToAnsi,
 * except in CString2ASCII. What outlives a call is constant: the locale handle, the character sets
 * and the digit table.
 */
#include "orbisk/ieObjects/IEUtils.h"

#include "platform/base/CodePage.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <locale.h>
#include <string>
#include <vector>

namespace IEUtils {
namespace {

// The "C" numeric rules for reading numbers, whatever locale the process has set.
locale_t ClassicLocale()
{
  // Created once, on first use, and kept for the life of the process, so callers must not free it.
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

// Scaled forms kept as the model computes them: value × 1 000 000 × factor ÷ 1 000 000.
double Scaled(double value, double factor) { return value * 1000000.0 * factor / 1000000.0; }

// The US survey foot is 1200/3937 m and the international foot exactly 0.3048 m. They differ by
// about 2 parts per million, roughly 2 m in 1000 km, so the two pairs must not be mixed.
constexpr double kUsFootToMeter = 0.3048006096012192;
constexpr double kUsMeterToFoot = 3.2808333333333333;
constexpr double kIntFootToMeter = 0.3048;
constexpr double kIntMeterToFoot = 3.280839895013123;

// wcschr also finds the terminator of the set, so without the test for 0 a null character would
// count as a member.
bool Contains(const wchar_t* set, wchar_t c) { return c != 0 && std::wcschr(set, c) != nullptr; }

// This set contains all of kCodeNameRefused, so a valid point name is also a valid code name. The
// reverse does not hold: a code name may contain blanks.
const wchar_t kPointNameRefused[] = L"! ,?%*@#$^&'\"\\/|~;[]{}()<>`\t\r\n+=";
const wchar_t kCodeNameRefused[] = L",|{}\t\r\n";
const wchar_t kFileNameRefused[] = L"?*'\"\\/|<>`";

void TrimAndStrip(Text& value)
{
  // Trim works on the ends; the two Remove calls also take out line-break characters inside the
  // value.
  value.Trim();
  value.Remove(L'\r');
  value.Remove(L'\n');
}

// A finite value as a C `int`, halves away from zero; beyond the range of `int` the nearest
// bound, and NaN gives 0, so hostile numbers cannot make the conversion undefined.
int ClampToInt(double value)
{
  // NaN fails both range tests below and would reach the cast, which is undefined for it.
  if (std::isnan(value))
    return 0;
  if (value >= 2147483647.0)
    return INT_MAX;
  if (value <= -2147483648.0)
    return INT_MIN;
  // The cast itself drops the fraction. The rounding is done by TRUNC before it calls here.
  return static_cast<int>(value);
}

} // namespace

// ---- numbers ----

bool StringToDouble(const Text& text, double& value, bool)
{
  const wchar_t* begin = text.GetString();
  wchar_t* end = nullptr;
  // The conversion sets errno only on failure, so a value left over from an earlier call would
  // look like an error.
  errno = 0;
  value = wcstod_l(begin, &end, ClassicLocale());
  if (errno == ERANGE || errno == EINVAL) {
    value = 0.0;
    return false;
  }
  // Reading stops at the first character that does not fit, so "12.5m" gives 12.5 and true. With
  // no number at the start, end stays at begin and the result is false with value 0.
  return end != begin;
}

// For callers that need no error report: empty, unreadable and out-of-range text all give 0.0.
double StringToDouble(const Text& text, bool unused)
{
  if (text.IsEmpty())
    return 0.0;
  double value = 0.0;
  StringToDouble(text, value, unused);
  return value;
}

// Leading digits are enough ("12abc" gives 12) and text without them gives 0. wcstoll stops at the
// bounds of long long, so the two range tests also hold for longer digit strings.
int StringToInt(const Text& text)
{
  if (text.IsEmpty())
    return 0;
  // The C library's conversion, with the range of `int` kept instead of undefined overflow.
  long long value = wcstoll(text.GetString(), nullptr, 10);
  if (value > INT_MAX)
    return INT_MAX;
  if (value < INT_MIN)
    return INT_MIN;
  return static_cast<int>(value);
}

Text IntToString(int value)
{
  Text out;
  out.Format(L"%d", value);
  return out;
}

Text DoubleToString(double value, int digits)
{
  Text out;
  if (digits == 1)
    out.Format(L"%3.1lf", value);
  else
    out.Format(L"%.*lf", digits, value);
  return out;
}

// Writes the number with the mantissa below 1: 1234.5 is printed as 1.2345...E+03, the point moves
// one place left and the exponent rises by one, giving 0.12345000000000000E+04. For a negative
// value the minus takes the place of the leading 0, so the width stays at 23 characters with a
// two-digit exponent.
bool DoubleToString_WithExp(double value, Text& out)
{
  if (value == 0.0) {
    out = L"0.00000000000000000E+00";
    return true;
  }
  Text printed;
  printed.Format(L"%23.17E", std::fabs(value));
  // Infinity and NaN print without an E and leave here with false and out untouched.
  const int e = printed.Find(L'E');
  if (e < 0)
    return false;
  Text mantissa = printed.Left(e);
  mantissa.Trim();
  int exponent = 0;
  if (std::swscanf(printed.Mid(e + 1).GetString(), L"%d", &exponent) != 1)
    return false;
  const int point = mantissa.Find(L'.');
  if (point < 1)
    return false;
  mantissa.Delete(point);
  mantissa.Insert(point - 1, L'.');
  int shown = exponent + 1;
  wchar_t sign = L'+';
  if (exponent < 0) {
    // The exponent is raised by one here too: 0.05 is 5E-02 and shows E-01, while 0.5 is 5E-01 and
    // shows 00, which takes a plus sign.
    shown = -exponent - 1;
    sign = shown == 0 ? L'+' : L'-';
  }
  out.Format(L"%c%18.18sE%c%02d", value < 0 ? L'-' : L'0', mantissa.GetString(), sign, shown);
  return true;
}

// A check of characters, not of arrangement: digits, commas and points may stand anywhere, a sign
// only in first place, and an exponent is refused.
bool IsValidDecimalNumber(const Text& text)
{
  const int n = text.GetLength();
  if (n < 1 || n > 40)
    return false;
  for (int i = 0; i < n; ++i) {
    const wchar_t c = text[i];
    const bool ok = (c >= L'0' && c <= L'9') || c == L',' || c == L'.' || (i == 0 && (c == L'+' || c == L'-'));
    if (!ok)
      return false;
  }
  return true;
}

// Digits only, so a signed number such as "-5" is refused. Up to 40 digits pass, more than an
// `int` holds; StringToInt then gives the bound.
bool IsValidInteger(const Text& text)
{
  const int n = text.GetLength();
  if (n < 1 || n > 40)
    return false;
  for (int i = 0; i < n; ++i)
    if (text[i] < L'0' || text[i] > L'9')
      return false;
  return true;
}

int TRUNC(double value)
{
  const double magnitude = std::fabs(value);
  const double fraction = magnitude - std::floor(magnitude);
  const int whole = ClampToInt(fraction >= 0.5 ? magnitude + 1.0 : magnitude);
  // A negative value whose magnitude reached the upper bound becomes INT_MIN, the nearest bound on
  // its own side.
  return value < 0 ? (whole == INT_MAX ? INT_MIN : -whole) : whole;
}

// The same rounding as TRUNC, but the result stays a double and is not limited to the range of
// `int`.
double dNearInt(double value)
{
  const double near = std::floor(std::fabs(value) + 0.5);
  return value < 0 ? -near : near;
}

// The result stays scaled, and n is a multiplier, not a number of digits: 1.26 with n = 1 gives
// 13, and n = 2 scales by 20.
double CutValue(double value, int n) { return static_cast<double>(TRUNC(value * 10.0 * n)); }

// The remainder of a negative odd number is -1, so a comparison with 1 would miss it.
bool IsOdd(int n) { return n % 2 != 0; }

// Both bounds belong to the range; NaN is outside it.
bool IsInBorders(double value, double low, double high) { return low <= value && value <= high; }

double getElevationOnLine(double x1, double z1, double x2, double z2, double x)
{
  // Equal x values would divide by zero, so the first height is used. Otherwise x may lie outside
  // the two points and the line is extended: from (0, 10) to (10, 20), x = 4 gives 14 and x = 12
  // gives 22.
  if (x2 == x1)
    return z1;
  return z1 + (x - x1) * (z2 - z1) / (x2 - x1);
}

// The remainder keeps the shift below 32, where it is defined, so bit numbers repeat: 1 and 33
// both give 2.
DWORD ConvertToFlag(DWORD n) { return static_cast<DWORD>(1u << (n % 32u)); }

// ---- angles ----

namespace {
// fmod keeps the sign of its argument, so a negative remainder is moved up by one turn: -90 gives
// 270.
double PositiveRemainder(double degrees)
{
  double v = std::fmod(degrees, 360.0);
  if (v < 0)
    v += 360.0;
  return v;
}
} // namespace

// With positive false the sign survives: -450 gives -90, and 270 when positive is true.
double ModDeg360(double degrees, bool positive)
{
  double v = std::fmod(degrees, 360.0);
  if (v < 0 && positive)
    v += 360.0;
  return v;
}

// The radian, grad and mil conversions first bring the angle into one positive turn, so -90
// degrees becomes 270 degrees before scaling and no negative angle comes out.
double Deg2Rad(double degrees) { return Scaled(PositiveRemainder(degrees), 0.017453292519943295); }

double Deg2Grad(double degrees) { return PositiveRemainder(degrees) * 1000000.0 / 0.9 / 1000000.0; }

// The factor is 6400/360, so a full turn has 6400 mils and 90 degrees gives 1600. AngleToDecDeg
// uses the inverse, 0.05625.
double Deg2Mil(double degrees) { return Scaled(PositiveRemainder(degrees), 17.77777777777778); }

// Packs minutes into the first two decimals and seconds into the next two: 12.51 degrees is 12°
// 30' 36" and gives 12.3036. digits is the number of decimals the caller will print; it sets the
// rounding below but does not round the result.
double Deg2DDDMMSS(double degrees, int digits)
{
  const double a = std::fabs(std::fmod(degrees, 360.0));
  double d = std::floor(a);
  const double m = (a - d) * 60.0;
  double minutes = std::floor(m);
  double seconds = (m - minutes) * 60.0;
  // The tolerance is half a unit of the last printed place, in seconds: 0.5 for 4 digits, 0.000005
  // for 9. Without this carry, 59.7 seconds printed with 4 digits would show as 60.
  if (std::fabs(seconds - 60.0) < 5.0 / std::pow(10.0, digits - 3)) {
    seconds = 0.0;
    minutes += 1.0;
  }
  // A carry can bring the minutes to 60 and then the degrees to 360; both wrap, so the seconds
  // must be settled first, then minutes, then degrees.
  if (minutes > 59.0) {
    minutes = std::fmod(minutes, 60.0);
    d += 1.0;
  }
  if (d > 359.0)
    d -= 360.0;
  const double packed = d + minutes / 100.0 + seconds / 10000.0;
  return degrees < 0 ? -packed : packed;
}

// The reverse of Deg2DDDMMSS: 12.3036 splits into 12, 30 and 36 and gives 12 + 30/60 + 36/3600 =
// 12.51. The sign is set aside and put back at the end, so it applies to the minutes and seconds
// as well.
double DDDMMSS2Deg(double packed)
{
  const double a = std::fmod(std::fabs(packed), 360.0);
  double d = std::floor(a);
  const double c = (a - d) * 100.0;
  double minutes = std::floor(c);
  double seconds = 0.0;
  // Binary fractions can leave a whole minute slightly short, such as 29.99999999 for 30. Taking
  // the floor alone would then read 29 minutes and nearly 100 seconds.
  if (minutes + 1.0 - c < 1e-7)
    minutes += 1.0;
  else
    seconds = (c - minutes) * 100.0;
  // The same guard for the seconds; 0.00036 seconds is 1e-7 of a degree.
  if (std::fabs(seconds - 60.0) < 0.00036) {
    seconds = 0.0;
    minutes += 1.0;
  }
  if (minutes > 59.0) {
    minutes = std::fmod(minutes, 60.0);
    d += 1.0;
  }
  const double degrees = (d > 359.0 ? d - 360.0 : d) + minutes / 60.0 + seconds / 3600.0;
  return packed < 0 ? -degrees : degrees;
}

// Radians, grads and mils are scaled without wrapping, so more than a full turn stays so. The
// packed form is reduced to one turn by DDDMMSS2Deg.
double AngleToDecDeg(double value, EANGLE_UNITS unit)
{
  switch (unit) {
  case ANGLE_RADIANS:
    return Scaled(value, 57.29577951308232);
  case ANGLE_GRADS:
    return Scaled(value, 0.9);
  case ANGLE_MILS:
    return Scaled(value, 0.05625);
  case ANGLE_DDDMMSS:
    return DDDMMSS2Deg(value);
  default:
    return value;
  }
}

// digits is used twice, for the carry in Deg2DDDMMSS and for the printing, and the two must agree.
// Plain degrees are printed as given, without wrapping.
Text AngleByStyleToString(EANGLE_UNITS unit, double degrees, int digits)
{
  double value = degrees;
  switch (unit) {
  case ANGLE_RADIANS:
    value = Deg2Rad(degrees);
    break;
  case ANGLE_GRADS:
    value = Deg2Grad(degrees);
    break;
  case ANGLE_MILS:
    value = Deg2Mil(degrees);
    break;
  case ANGLE_DDDMMSS:
    value = Deg2DDDMMSS(degrees, digits);
    break;
  default:
    break;
  }
  return DoubleToString(value, digits);
}

double StringByStyleToAngle(EANGLE_UNITS unit, const Text& text)
{
  return AngleToDecDeg(StringToDouble(text), unit);
}

// ---- distances ----

double ToMetersFactor(double value, EDIST_UNITS unit)
{
  // The feet-and-inches units hold digits rather than a quantity, so no single factor can convert
  // them and they go through FFFII2Meter.
  switch (unit) {
  case DIST_US_FEET:
    return Scaled(value, kUsFootToMeter);
  case DIST_INT_FEET:
    return Scaled(value, kIntFootToMeter);
  case DIST_US_FEET_INCHES:
    return FFFII2Meter(value, true);
  case DIST_INT_FEET_INCHES:
    return FFFII2Meter(value, false);
  case DIST_MILES:
    return value * 1609.344;
  default:
    return value;
  }
}

double FromMetersFactor(double value, EDIST_UNITS unit)
{
  switch (unit) {
  case DIST_US_FEET:
    return Scaled(value, kUsMeterToFoot);
  case DIST_INT_FEET:
    // Divides by the foot where Meter2FFFII multiplies by the rounded reciprocal; the last bits of
    // the two can differ.
    return value * 1000000.0 / kIntFootToMeter / 1000000.0;
  case DIST_US_FEET_INCHES:
    return Meter2FFFII(value, true);
  case DIST_INT_FEET_INCHES:
    return Meter2FFFII(value, false);
  case DIST_MILES:
    return value * 0.0006213711922373339;
  default:
    return value;
  }
}

// Reads feet before the point, two digits of inches and one of eighths. 5.064 is 5 ft 6 4/8 in,
// that is 5 + 6.5/12 = 5.541667 ft, or 1.6891 m with the international foot.
double FFFII2Meter(double feetInchesEighths, bool usSurveyFoot)
{
  const double sign = feetInchesEighths < 0 ? -1.0 : 1.0;
  const double magnitude = std::fabs(feetInchesEighths);
  double feet = magnitude;
  // Thousandths hold the digits exactly while they fit a 64-bit integer; larger (or not
  // finite) values have no inch digits to read.
  if (magnitude < 1e15) {
    // Rounding to whole thousandths before splitting keeps a value stored slightly low from losing
    // one eighth.
    const long long thousandths = std::llround(magnitude * 1000.0);
    double wholeFeet = static_cast<double>(thousandths / 1000);
    int inches = static_cast<int>((thousandths % 1000) / 10);
    int eighths = static_cast<int>(thousandths % 10);
    // Digits beyond the normal range are carried, eighths first because they can raise the inches:
    // 5.069 reads as 5 ft 7 1/8 in, and 5.150 as 6 ft 3 in.
    if (eighths >= 8) {
      inches += 1;
      eighths -= 8;
    }
    if (inches >= 12) {
      wholeFeet += inches / 12;
      inches %= 12;
    }
    feet = wholeFeet + (inches + eighths * 0.125) / 12.0;
  }
  return Scaled(sign * feet, usSurveyFoot ? kUsFootToMeter : kIntFootToMeter);
}

// The reverse of FFFII2Meter, rounded to the nearest eighth of an inch: 1.6891 m is 5.541667 ft,
// leaving 6.5 in, so the result is 5 + 0.06 + 0.004 = 5.064.
double Meter2FFFII(double meters, bool usSurveyFoot)
{
  const double f = meters * 1000000.0 * (usSurveyFoot ? kUsMeterToFoot : kIntMeterToFoot) / 1000000.0;
  const double sign = f < 0 ? -1.0 : 1.0;
  const double m = std::fabs(f);
  double feet = std::trunc(m);
  const double e = (m - feet) * 12.0;
  // An infinite length makes e NaN, which must not reach a cast to `int`; the inches and eighths
  // are then 0.
  int inches = static_cast<int>(std::trunc(std::isfinite(e) ? e : 0.0));
  int eighths = static_cast<int>(std::floor((std::isfinite(e) ? e - inches : 0.0) * 8.0 + 0.5));
  // Rounding can give 8 eighths, and that can give 12 inches. 5 ft 11.97 in becomes 5 ft 12 in and
  // then 6 ft, so this carry must come before the one for feet.
  if (eighths / 8 > 0) {
    inches += eighths / 8;
    eighths %= 8;
  }
  if (inches / 12 > 0) {
    feet += inches / 12;
    inches %= 12;
  }
  return sign * (feet + inches / 100.0 + eighths / 1000.0);
}

double StringByStyleToDist(EDIST_UNITS unit, const Text& text)
{
  return ToMetersFactor(StringToDouble(text), unit);
}

// ok separates a real 0 from unreadable or out-of-range text, which also returns 0.0.
double StringByStyleToDist(EDIST_UNITS unit, const Text& text, bool& ok)
{
  double value = 0.0;
  ok = StringToDouble(text, value);
  return ok ? ToMetersFactor(value, unit) : 0.0;
}

Text DistByStyleToString(EDIST_UNITS unit, double meters, int digits)
{
  return DoubleToString(FromMetersFactor(meters, unit), digits);
}

// ---- coordinates ----

Text CoordsByStyleToString(ECOORDS_STYLE style, double value, int digits)
{
  // Indexed by the style value, so the table must follow the order of ECOORDS_STYLE, and the range
  // test must stay ahead of its use.
  static const int kDefaultDigits[] = {12, 12, 9, 9, 4, 3};
  if (style < 0 || style > 5)
    return Text();
  if (digits == -1)
    digits = kDefaultDigits[style];
  switch (style) {
  case COORDS_DECIMAL:
    return DoubleToString(value, digits);
  case COORDS_DDDMMSS_PACKED:
    return DoubleToString(Deg2DDDMMSS(value, digits), digits);
  case COORDS_DDDMMSS_S:
  case COORDS_DDD_MM_SS: {
    // With 9 digits, 12.51 degrees prints as 12.303600000. The point is taken out and put back
    // four places later, giving 123036.00000.
    Text out = DoubleToString(Deg2DDDMMSS(value, digits), digits);
    int point = out.Find(L'.');
    if (point < 0)
      point = out.GetLength();
    else
      out.Delete(point);
    // The seconds carry the decimals: the point moves past two digits of minutes and two of
    // seconds (padding with zeros when the digits asked for fewer).
    while (out.GetLength() < point + 4)
      out += L'0';
    out.Insert(point + 4, L'.');
    // The right-hand blank goes in first so that the position of the left one stays valid:
    // 123036.00000 becomes 1230 36.00000 and then 12 30 36.00000.
    if (style == COORDS_DDD_MM_SS) {
      out.Insert(point + 2, L' ');
      out.Insert(point, L' ');
    }
    return out;
  }
  case COORDS_DDDMMSS_WHOLE: {
    // Fixed at 4 decimals, two for minutes and two for seconds, so the digits argument has no
    // effect here. 12.3036 becomes 123036.
    Text out = DoubleToString(Deg2DDDMMSS(value, 4), 4);
    out.Remove(L'.');
    return out;
  }
  default:
    return DoubleToString(std::fabs(value) < 0.0001 ? 0.0 : value, digits);
  }
}

double StringByStyleToCoords(ECOORDS_STYLE style, const Text& text, bool& ok)
{
  double v = 0.0;
  ok = StringToDouble(text, v);
  // Rebuilds the packed form: "12 30 36.5S" loses its blanks, letter and point to become 1230365,
  // gets a point after the degrees to become 12.30365, and comes out as -12.510139. The result of
  // the first parse is replaced, as it saw the degrees only.
  if (style == COORDS_DDD_MM_SS) {
    Text copy = text;
    // Must be read before the blanks are removed: it is the count of degree characters and marks
    // where the new point goes.
    const int blank = copy.Find(L' ');
    copy.Remove(L' ');
    // Only a capital S or W makes the value negative. A trailing N or E stays in the text and
    // merely ends the number.
    bool negative = copy.Remove(L'S') > 0;
    if (!negative)
      negative = copy.Remove(L'W') > 0;
    const int point = copy.Find(L'.');
    if (point >= 0)
      copy.Delete(point);
    if (blank >= 0 && blank <= copy.GetLength())
      copy.Insert(blank, L'.');
    ok = StringToDouble(copy, v);
    if (!ok)
      return 0.0;
    const double degrees = DDDMMSS2Deg(v);
    return negative ? -degrees : degrees;
  }
  if (!ok)
    return 0.0;
  switch (style) {
  case COORDS_DDDMMSS_PACKED:
    return DDDMMSS2Deg(v);
  case COORDS_DDDMMSS_S:
  case COORDS_DDDMMSS_WHOLE:
    // Moving the point four places turns DDDMMSS.s into the packed form: 123036.5 becomes
    // 12.30365.
    return DDDMMSS2Deg(v / 10000.0);
  default:
    return v;
  }
}

// ---- weather ----

double FromCelsius(double value, ETEMPERATURE_UNITS unit)
{
  return unit == TEMPERATURE_FAHRENHEIT ? value * 1.8 + 32.0 : value;
}

double FromHPA(double value, EPRESSURE_UNITS unit)
{
  if (unit == PRESSURE_MMHG)
    return value / 1.33322387415;
  if (unit == PRESSURE_INHG)
    return value * 0.02953;
  // A hectopascal and a millibar are the same pressure, so both pass unchanged.
  return value;
}

// ---- plane geometry ----

double DTT(const double* a, const double* b) { return std::hypot(b[0] - a[0], b[1] - a[1]); }

// The direction from a to b in radians, from -π to π, measured from the first axis towards the
// second.
double CTT(const double* a, const double* b) { return std::atan2(b[1] - a[1], b[0] - a[0]); }

bool ArcBy3Points(const double* p1, const double* p2, const double* p3, double* c, double& radius,
                  double& startDirection, double& endDirection)
{
  if (!p1 || !p2 || !p3 || !c)
    return false;
  const double d = 2.0 * ((p2[0] - p1[0]) * (p3[1] - p2[1]) - (p2[1] - p1[1]) * (p3[0] - p2[0]));
  // d is 0 when the points lie on one line or neighbours coincide. Leaving here avoids the
  // division and leaves the outputs untouched.
  if (d == 0.0)
    return false;
  const double a = 2.0 * (p2[0] * p2[0] + p2[1] * p2[1] - p1[0] * p2[0] - p1[1] * p2[1]);
  const double b = p3[0] * p3[0] + p3[1] * p3[1] - p2[0] * p2[0] - p2[1] * p2[1];
  c[0] = ((p3[1] - p2[1]) * a - (p2[1] - p1[1]) * b) / d;
  c[1] = ((p2[0] - p1[0]) * b - (p3[0] - p2[0]) * a) / d;
  // A third value is written, so c needs room for three doubles, although the input points need
  // two.
  c[2] = 0.0;
  radius = DTT(p2, c);
  startDirection = std::atan2(c[1] - p2[1], c[0] - p2[0]);
  endDirection = std::atan2(c[1] - p3[1], c[0] - p3[0]);
  return true;
}

// ---- text and value lists ----

void RemoveBorderQuotes(Text& text)
{
  if (text.IsEmpty() || text[0] != L'"')
    return;
  text.Delete(0);
  // The closing quote goes only if it is the next quote found and also the last character: "ab" in
  // quotes loses both, while a text with a further quote inside loses just the first.
  const int quote = text.Find(L'"');
  if (quote >= 0 && quote == text.GetLength() - 1)
    text.Delete(quote);
}

void RemoveUnnecessaryDelimiters(Text& text, wchar_t delimiter)
{
  std::wstring out;
  out.reserve(static_cast<std::size_t>(text.GetLength()));
  for (int i = 0; i < text.GetLength(); ++i) {
    const wchar_t c = text[i];
    if (c == delimiter && !out.empty() && out.back() == delimiter)
      continue;
    out.push_back(c);
  }
  // Runs are already reduced to one delimiter, so removing a single one at each end is enough:
  // ",,a,,b," becomes "a,b".
  if (!out.empty() && out.front() == delimiter)
    out.erase(0, 1);
  if (!out.empty() && out.back() == delimiter)
    out.pop_back();
  text = Text(out.c_str(), static_cast<int>(out.size()));
}

Text GetStringOfSpaces(int count) { return count > 0 ? Text(L' ', count) : Text(); }

// Values are joined without quoting, so one that contains a comma cannot be told apart when the
// text is split again.
Text StringArrayToString(const TextList& values)
{
  Text out;
  for (int i = 0; i < values.GetSize(); ++i) {
    if (i > 0)
      out += L",";
    out += values[i];
  }
  return out;
}

bool IsStringInStringArray(const TextList& values, const Text& text)
{
  // Case matters. The pointer given to Compare carries no length, so the lengths are compared as
  // well.
  for (const Text& value : values)
    if (value.Compare(text.GetString()) == 0 && value.GetLength() == text.GetLength())
      return true;
  return false;
}

// Appends to values without clearing it. On a refused character it returns false, and the values
// before it stay in the list.
bool ParseValues(const Text& line, TextList& values, wchar_t delimiter, Text refused, bool skipEmpty)
{
  const int n = line.GetLength();
  int start = 0;
  // start may equal n, so an empty line gives one empty value and "a," gives "a" and an empty one,
  // unless skipEmpty drops them.
  while (start <= n) {
    int end = line.Find(delimiter, start);
    const bool last = end < 0;
    if (last)
      end = n;
    Text value = line.Mid(start, end - start);
    // Trimming comes before the refused test, so line ends do not make a value fail.
    TrimAndStrip(value);
    if (!refused.IsEmpty()) {
      for (int i = 0; i < value.GetLength(); ++i)
        if (refused.Find(value[i]) >= 0)
          return false;
    }
    if (!(skipEmpty && value.IsEmpty()))
      values.Add(value);
    if (last)
      break;
    start = end + 1;
  }
  return true;
}

void ParseValuesInQuotes(const Text& line, TextList& values, wchar_t delimiter, bool allowLeadingDelimiter)
{
  Text work = line;
  work.Trim();
  const int n = line.GetLength(); // as the lines are read: the length before trimming
  const int length = work.GetLength();
  // Quotes before each position, so counting them is not quadratic on long lines.
  std::vector<int> quotesBefore(static_cast<std::size_t>(length) + 1, 0);
  for (int i = 0; i < length; ++i)
    quotesBefore[static_cast<std::size_t>(i) + 1] = quotesBefore[static_cast<std::size_t>(i)] + (work[i] == L'"');
  // The position can lie past the trimmed text, because d takes the untrimmed length n when no
  // delimiter is left; it is clamped to stay inside the table.
  auto quotesUpTo = [&](int position) {
    return quotesBefore[static_cast<std::size_t>(std::min(std::max(position, 0), length))];
  };
  auto append = [&](int from, int to) {
    Text value = work.Mid(std::min(from, length), std::max(0, std::min(to, length) - std::min(from, length)));
    TrimAndStrip(value);
    values.Add(value);
  };
  int s = 0;
  int quotedStart = -1;
  for (;;) {
    int d = s <= length ? work.Find(delimiter, s) : -1;
    if (d < 0)
      d = n;
    // With a blank as delimiter, a run of blanks counts as one, so aligned columns give no empty
    // values between them.
    if (delimiter == L' ')
      while (d + 1 < length && work[d + 1] == L' ')
        ++d;
    // An odd number of quotes before a delimiter means it stands inside quotes and does not end
    // the value. In a,"b,c",d the comma after b is passed over, and the second value is "b,c" with
    // its quotes kept; RemoveBorderQuotes can take them off.
    if (quotesUpTo(d) % 2 != 0) {
      if (quotedStart < 0)
        quotedStart = s;
      if (d >= length)
        return; // an unfinished quoted value at the end of the line is dropped
      s = d + 1;
      continue;
    }
    const int from = quotedStart >= 0 ? quotedStart : s;
    quotedStart = -1;
    // When a leading delimiter is not allowed, a line that starts with one is kept whole as a
    // single value.
    if (d == 0 && !allowLeadingDelimiter) {
      append(from, length);
      return;
    }
    append(from, d);
    if (d >= length)
      return;
    s = d + 1;
  }
}

namespace {
// Takes the first values up to the limit and ignores the rest of the line. Empty values are kept,
// a shorter line gives fewer, and the result is true in either case, so callers must check the
// count.
bool ParseAtMost(const Text& line, TextList& values, int most)
{
  int start = 0;
  for (int taken = 0; taken < most && start <= line.GetLength(); ++taken) {
    int end = line.Find(L',', start);
    if (end < 0)
      end = line.GetLength();
    Text value = line.Mid(start, end - start);
    TrimAndStrip(value);
    values.Add(value);
    start = end + 1;
  }
  return true;
}
} // namespace

// The last two arguments are ignored: the delimiter is the comma and no character is refused.
bool ParseValuesForAPAFormat(const Text& line, TextList& values, char, Text) { return ParseAtMost(line, values, 5); }

bool ParseValuesForSIMAFormat(const Text& line, TextList& values, char, Text) { return ParseAtMost(line, values, 6); }

Text GetReportString(wchar_t fill, int width, bool rightAligned, const Text& text)
{
  if (width <= 0)
    return Text();
  // Text that fills the column is cut one short, so at least one fill character separates it from
  // its neighbour: "ABCDE" in width 5 becomes "ABCD" and one fill.
  Text column = text.GetLength() >= width ? text.Left(width - 1) : text;
  const int pad = width - column.GetLength();
  return rightAligned ? Text(fill, pad) + column : column + Text(fill, pad);
}

// ---- names ----

bool IsAdmisiblePointNameCharacter(wchar_t c) { return !Contains(kPointNameRefused, c); }

bool IsAdmisibleCodeNameCharacter(wchar_t c) { return !Contains(kCodeNameRefused, c); }

namespace {
bool NoneOf(const Text& name, const wchar_t* refused)
{
  for (int i = 0; i < name.GetLength(); ++i)
    if (Contains(refused, name[i]))
      return false;
  return true;
}
} // namespace

bool IsValidName(const Text& name)
{
  return name.GetLength() >= 1 && name.GetLength() <= 50 && NoneOf(name, kPointNameRefused);
}

bool IsValidCodeName(const Text& name)
{
  return name.GetLength() >= 1 && name.GetLength() <= 50 && NoneOf(name, kCodeNameRefused);
}

// The character rule of code names without the length rule, so an empty or long name passes.
bool CheckName(const Text& name) { return NoneOf(name, kCodeNameRefused); }

// Both slashes are refused, so this takes a bare name, not a path. An empty name passes.
bool IsValidFileName(const Text& name) { return NoneOf(name, kFileNameRefused); }

// ---- file names ----

int GetFileExtStart(const Text& path)
{
  // The index is that of the point itself, or the length when there is none, so Left() with it
  // works in both cases.
  const int point = path.ReverseFind(L'.');
  return point < 0 ? path.GetLength() : point;
}

Text ExtractPathNameWithoutExtFromPathName(const Text& path) { return path.Left(GetFileExtStart(path)); }

Text ExtractFileNameWithoutExtFromPathName(const Text& path)
{
  // ReverseFind gives -1 without a separator, and adding 1 then starts at the beginning. Cutting
  // off the folders first keeps a point in a folder name from being taken for the extension.
  const int separator = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
  Text name = path.Mid(separator + 1);
  const int point = name.ReverseFind(L'.');
  return point < 0 ? name : name.Left(point);
}

Text CreateNameFromFile(const Text& path)
{
  // Only the backslash separates here, unlike in ExtractFileNameWithoutExtFromPathName: "a/b.txt"
  // gives "a/b".
  Text name = path.Mid(path.ReverseFind(L'\\') + 1);
  const int point = name.ReverseFind(L'.');
  return point < 0 ? name : name.Left(point);
}

Text GetNameFromFileName(const Text& path) { return CreateNameFromFile(path); }

// Recognises the entries for the current and the parent folder; null gives 0.
int IsDots(const wchar_t* name)
{
  return name && (std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0) ? 1 : 0;
}

Text CreateFileName(const Text& base, const Text& name, bool baseIsFolder)
{
  if (baseIsFolder) {
    Text out = base;
    // An empty base gets no backslash, which would turn a relative name into one at the root.
    if (!out.IsEmpty() && out[out.GetLength() - 1] != L'\\')
      out += L"\\";
    return out + name;
  }
  // Here base is a file, and name replaces its last part: C:\d\old.txt with new.txt gives
  // C:\d\new.txt.
  return base.Left(base.ReverseFind(L'\\') + 1) + name;
}

// ---- 8-bit text ----

namespace {
std::string ToAnsi(const wchar_t* text, int length)
{
  // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered here.
  if (!text || length == 0)
    return std::string();
  // The first call only measures. Because the length is passed explicitly, no terminator is
  // counted or written; callers add their own.
  const int bytes = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0)
    return std::string();
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, length, out.data(), bytes, nullptr, nullptr);
  return out;
}

void CopyTerminated(const char* source, std::size_t length, char* target, std::size_t targetSize)
{
  if (!target || targetSize == 0)
    return;
  const std::size_t count = std::min(length, targetSize - 1);
  if (count)
    std::memcpy(target, source, count);
  target[count] = '\0';
}

void CopyWide(const wchar_t* source, wchar_t* target, std::size_t targetSize)
{
  if (!target || targetSize == 0)
    return;
  // A null source is treated as empty text, so the target still gets its terminator.
  const std::size_t length = source ? std::wcslen(source) : 0;
  const std::size_t count = std::min(length, targetSize - 1);
  if (count)
    std::wmemcpy(target, source, count);
  target[count] = L'\0';
}
} // namespace

Text MakeAfxString(const char* text) { return Text(text); }

void ts_wchar2tchar(const wchar_t* source, wchar_t* target, std::size_t targetSize)
{
  CopyWide(source, target, targetSize);
}

void ts_tchar2wchar(const wchar_t* source, wchar_t* target, std::size_t targetSize)
{
  CopyWide(source, target, targetSize);
}

void ts_tchar2char(const wchar_t* source, char* target, std::size_t targetSize)
{
  const std::string ansi = source ? ToAnsi(source, static_cast<int>(std::wcslen(source))) : std::string();
  CopyTerminated(ansi.data(), ansi.size(), target, targetSize);
}

// count limits the characters taken and targetSize the bytes written; in a double-byte code page 3
// characters can need 6 bytes.
void String2char(const Text& text, char* target, int count, std::size_t targetSize)
{
  const int take = std::max(0, std::min(count, text.GetLength()));
  const std::string ansi = ToAnsi(text.GetString(), take);
  CopyTerminated(ansi.data(), ansi.size(), target, targetSize);
}

void CString2ASCII(const Text& text, char* target, int count, std::size_t targetSize)
{
  // Must come before the subtraction below, where a size of 0 would wrap round to a huge limit.
  if (!target || targetSize == 0)
    return;
  const std::size_t take =
      std::min(static_cast<std::size_t>(std::max(0, std::min(count, text.GetLength()))), targetSize - 1);
  // Keeps the low 8 bits of each character without using the code page, so one character gives one
  // byte and those above 255 change.
  for (std::size_t i = 0; i < take; ++i)
    target[i] = static_cast<char>(text[static_cast<int>(i)] & 0xFF);
  target[take] = '\0';
}

// Counts bytes without the terminator, so a buffer needs one more.
int GetMBCSLength(const Text& text) { return static_cast<int>(ToAnsi(text.GetString(), text.GetLength()).size()); }

Text StrExtractToFitMBCSBytes(Text& text, int bytes, int& rest)
{
  // Characters are taken while their 8-bit forms fit into the bytes.
  int used = 0;
  int taken = 0;
  while (taken < text.GetLength()) {
    const wchar_t* at = text.GetString() + taken;
    const int width = static_cast<int>(ToAnsi(at, 1).size());
    // Stops before a character that would be split: with 5 bytes and characters of 2, two are
    // taken and rest is 1.
    if (used + width > bytes)
      break;
    used += width;
    ++taken;
  }
  Text part = text.Left(taken);
  // The taken characters leave the caller's text, so repeated calls walk through it. If the first
  // character is wider than bytes, nothing is taken and the text stays as it was, which a calling
  // loop must allow for.
  text.Delete(0, taken);
  rest = bytes - used;
  return part;
}

// The caller owns the result and must release it with DeAllocMBCString, since it comes from new[].
char* AllocateMBCString(const Text& text)
{
  const std::string ansi = ToAnsi(text.GetString(), text.GetLength());
  char* out = new char[ansi.size() + 1];
  std::memcpy(out, ansi.c_str(), ansi.size() + 1);
  return out;
}

void DeAllocMBCString(char* text) { delete[] text; }

} // namespace IEUtils
