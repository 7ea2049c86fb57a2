// Reading typed quantities back into internal units.
#include "pemrin/QuantityUnits.h"
#include "pemrin/QuantityUnitsText.h"
#include "platform/base/CodePage.h"
#include "zentha/Conversions.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cwctype>

using quantity_text::DmsNumberToRadians;
using quantity_text::LeadingNumber;

namespace {

constexpr double kDegree = 0.017453292519943295;
constexpr double kTwoPi = 6.283185307179586;

bool IsEmpty(const wchar_t* text)
{
  return text == nullptr || text[0] == L'\0';
}

const wchar_t* SkipSpace(const wchar_t* p)
{
  while (std::iswspace(static_cast<wint_t>(*p)))
    ++p;
  return p;
}

// A decimal integer as scanf's "%d" reads it (leading white space, optional sign, digits);
// false when no digit follows. Values beyond the int range are held at its ends.
bool ReadInt(const wchar_t*& p, int& out)
{
  const wchar_t* q = SkipSpace(p);
  const bool negative = *q == L'-';
  if (*q == L'-' || *q == L'+')
    ++q;
  if (*q < L'0' || *q > L'9')
    return false;
  long long v = 0;
  for (; *q >= L'0' && *q <= L'9'; ++q)
    v = std::min<long long>(v * 10 + (*q - L'0'), static_cast<long long>(INT_MAX) + 1);
  v = negative ? -v : v;
  out = static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
  p = q;
  return true;
}

bool ReadChar(const wchar_t*& p, wchar_t c)
{
  if (*p != c)
    return false;
  ++p;
  return true;
}

// Reads "inches.numer/denom" after the point that follows the feet; missing parts stay 0.
void ReadInchesAndFraction(const wchar_t*& p, int& inches, int& numer, int& denom)
{
  if (!ReadInt(p, inches) || !ReadChar(p, L'.') || !ReadInt(p, numer) || !ReadChar(p, L'/'))
    return;
  ReadInt(p, denom);
}

// The leading number of a typed text, or GEO_UNSET when the C library reads it as NaN or infinite
// ("nan", "inf", a number beyond a double): no such distance or angle exists.
double FiniteNumber(const wchar_t* text)
{
  const double v = LeadingNumber(text);
  return std::isfinite(v) ? v : GEO_UNSET;
}

double IntoOneTurn(double r)
{
  return _normalisedbearing(r);
}

} // namespace

double CQuantityUnits::ParseFeetAndInches(const wchar_t* text) const
{
  if (IsEmpty(text))
    return GEO_UNSET;
  int feet = 0, inches = 0, numer = 0, denom = 0;
  const wchar_t* p = text;
  if (ReadInt(p, feet)) {
    if (ReadChar(p, L'.'))
      ReadInchesAndFraction(p, inches, numer, denom);
  } else {
    p = text;
    if (!ReadChar(p, L'.') || !ReadInt(p, inches))
      return GEO_UNSET;
    if (ReadChar(p, L'.') && ReadInt(p, numer) && ReadChar(p, L'/'))
      ReadInt(p, denom);
  }
  double metres = 0;
  _ftintom(feet, inches, numer, denom, &metres);
  if (*SkipSpace(text) == L'-' && metres > 0)
    metres = -metres;
  return metres;
}

double CQuantityUnits::ParseDistance(const wchar_t* text) const
{
  if (IsEmpty(text))
    return GEO_UNSET;
  if (m_horizontalDistance == hdist_FeetInches)
    return ParseFeetAndInches(text);
  if (m_horizontalDistance < hdist_Meters || m_horizontalDistance > hdist_FeetInches)
    return GEO_UNSET;
  return HDistanceToMetres(FiniteNumber(text));
}

double CQuantityUnits::ParseVDistance(const wchar_t* text) const
{
  if (IsEmpty(text))
    return GEO_UNSET;
  if (m_verticalDistance == vdist_FeetInches)
    return ParseFeetAndInches(text);
  if (m_verticalDistance < vdist_Meters || m_verticalDistance > vdist_FeetInches)
    return GEO_UNSET;
  return VDistanceToMetres(FiniteNumber(text));
}

double CQuantityUnits::ParseLength(const wchar_t* text) const
{
  if (IsEmpty(text))
    return GEO_UNSET;
  if (m_length == length_FeetInches)
    return ParseFeetAndInches(text);
  if (m_length < length_Meters || m_length > length_FeetInches)
    return GEO_UNSET;
  return LengthToMetres(FiniteNumber(text));
}

namespace {

// Room for an edit text of a distance; the unit system writes at most 65 characters.
constexpr int kEditChars = 65;
constexpr double kOverflow = 1e10;

// value, written by format into an edit text and read back by parse; the value itself where the
// text holds no number.
template <class Format, class Parse> double AsEdited(double value, Format format, Parse parse)
{
  if (value == GEO_UNSET || !(std::fabs(value) <= kOverflow))
    return value;
  wchar_t text[kEditChars] = {};
  format(text);
  const double read = parse(text);
  return read != GEO_UNSET ? read : value;
}

} // namespace

double CQuantityUnits::HDistanceAsEdited(double value, int decimals) const
{
  return AsEdited(
      value, [&](wchar_t* text) { FormatHDistanceForEdit(value, decimals, text, kEditChars); },
      [&](const wchar_t* text) { return ParseDistance(text); });
}

double CQuantityUnits::VDistanceAsEdited(double value, int decimals) const
{
  return AsEdited(
      value, [&](wchar_t* text) { FormatVDistanceForEdit(value, decimals, text, kEditChars); },
      [&](const wchar_t* text) { return ParseVDistance(text); });
}

double CQuantityUnits::LengthAsEdited(double value, int decimals) const
{
  return AsEdited(
      value, [&](wchar_t* text) { FormatLengthForEdit(value, decimals, text, kEditChars); },
      [&](const wchar_t* text) { return ParseLength(text); });
}

double CQuantityUnits::ParseFloatQuantity(const wchar_t* text, units_Type type) const
{
  if (type == type_HorizontalDistance)
    return ParseDistance(text);
  if (type == type_VerticalDistance)
    return ParseVDistance(text);
  return GEO_UNSET;
}

double CQuantityUnits::ParseBearing(const wchar_t* text) const
{
  if (IsEmpty(text))
    return GEO_UNSET;
  const double v = LeadingNumber(text);
  if (!std::isfinite(v))
    return GEO_UNSET;
  if (m_bearings == bearings_Gons || m_bearings == bearings_Degrees)
    return BearingToRadians(v);
  if (m_bearings != bearings_DMS && m_bearings != bearings_Quadrant)
    return GEO_UNSET;
  const bool negative = v < 0;
  double a = std::fabs(v);
  double r = 0;
  if (m_bearings == bearings_DMS) {
    r = DmsNumberToRadians(a);
  } else {
    // Whole steps of 400 taken off until below 500, at once so that a huge number ends too.
    if (a >= 500)
      a = 100 + std::fmod(a - 100, 400);
    const int hundreds = static_cast<int>(std::trunc(a) / 100);
    const double q = DmsNumberToRadians(a - hundreds * 100);
    switch (hundreds) {
    case 1:
      r = q;
      break;
    case 2:
      r = 180 * kDegree - q;
      break;
    case 3:
      r = 180 * kDegree + q;
      break;
    case 4:
      r = 360 * kDegree - q;
      break;
    default:
      r = DmsNumberToRadians(a);
      break;
    }
  }
  return IntoOneTurn(negative ? -r : r);
}

double CQuantityUnits::ParseGrade(const wchar_t* text) const
{
  if (IsEmpty(text))
    return GEO_UNSET;
  const double g = LeadingNumber(text);
  // An infinite grade is a vertical or flat slope; NaN is none.
  if (std::isnan(g))
    return GEO_UNSET;
  // A typed minus belongs to the slope even on a run of zero: "-0" is the downhill vertical.
  const bool downhill = std::signbit(g);
  if (m_grade == grade_RiseRun) {
    if (std::fabs(g) <= 1e-7)
      return GradeToRadians(downhill ? -1e7 : 1e7);
    return GradeToRadians(1 / g);
  }
  if (m_grade == grade_RunRise && g == 0 && downhill)
    return -GradeToRadians(0.0);
  return GradeToRadians(g);
}

// Reads what FormatLatitudeForEdit writes: DD.MMSSsssss in degrees, minutes and seconds, else the
// number in the angle unit. A value beyond the limit is refused (GEO_UNSET); minutes or seconds
// of 60 and more that carry a D.MMSS value past the limit are held at the limit.
double CQuantityUnits::ParseGeographic(const wchar_t* text, double limitDegrees) const
{
  if (IsEmpty(text))
    return GEO_UNSET;
  const double v = LeadingNumber(text);
  const double limit = limitDegrees * kDegree;
  if (m_angles == angles_Gons || m_angles == angles_Degrees) {
    // The limit typed in gons or degrees may convert a rounding step past it.
    const double r = AngleToRadians(v);
    if (!(std::fabs(r) <= limit + 1e-12))
      return GEO_UNSET;
    return std::clamp(r, -limit, limit);
  }
  if (m_angles != angles_DMS || !(std::fabs(v) <= limitDegrees))
    return GEO_UNSET;
  const bool negative = v < 0;
  const double r = std::min(DmsNumberToRadians(std::fabs(v)), limit);
  return negative ? -r : r;
}

double CQuantityUnits::ParseLatitude(const wchar_t* text) const
{
  return ParseGeographic(text, 90.0);
}

double CQuantityUnits::ParseLongitude(const wchar_t* text) const
{
  return ParseGeographic(text, 180.0);
}
