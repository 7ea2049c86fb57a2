// Angle, bearing, grade, latitude and longitude texts of the unit system.
#include "pemrin/PemrinStrings.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/QuantityUnitsText.h"
#include "zentha/Conversions.h"

#include <cmath>

using quantity_text::CopyOut;
using quantity_text::Dms;
using quantity_text::Format;
using quantity_text::RoundedSeconds;
using quantity_text::SplitDms;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kDegree = 0.017453292519943295;
// Latitudes and longitudes at or beyond a turn and a tenth are not shown.
constexpr double kGeographicLimit = 6.383185307179586;

// Whole seconds rounded half up, carried into the minutes and degrees; degrees stay below 360.
Dms CarriedSeconds(Dms d)
{
  d.seconds = std::trunc(d.seconds + 0.5);
  if (d.seconds == 60) {
    d.seconds = 0;
    ++d.minutes;
  }
  if (d.minutes == 60) {
    d.minutes = 0;
    ++d.degrees;
    if (d.degrees > 359)
      d.degrees -= 360;
  }
  return d;
}

CString DegreeSign()
{
  return PemrinString(10036);
}

// v gons or degrees (a turn of `turn`) with `decimals` decimals; a v below the turn that rounds to
// the turn is north again and is written as 0, as the degrees-minutes-seconds forms carry it.
CString BelowTurn(double v, double turn, int decimals)
{
  const CString text = Format(L"%.*f", decimals, v);
  if (v < turn && text == Format(L"%.*f", decimals, turn))
    return Format(L"%.*f", decimals, 0.0);
  return text;
}

// A bearing's quadrant: the letters and the angle from the north or south axis. A bearing outside
// one turn (negative, or past a full turn) is taken from its place within the turn: the letters
// and the quadrant digit cannot say more.
struct Quadrant {
  wchar_t first;
  wchar_t last;
  double angle;
  int hundred; // 100 north-east, 200 south-east, 300 south-west, 400 north-west
};

Quadrant QuadrantOf(double b)
{
  Quadrant q{};
  b = _normalisedbearing(b);
  q.first = b <= kHalfPi || b >= 3 * kHalfPi ? L'N' : L'S';
  q.last = b >= 0 && b <= kPi ? L'E' : L'W';
  double t = b;
  if (t > kHalfPi && t <= kPi)
    t = kPi - t;
  else if (t > kPi && t < 3 * kHalfPi)
    t = t - kPi;
  else if (t >= 3 * kHalfPi && t < kTwoPi)
    t = kTwoPi - t;
  q.angle = t;
  if (q.first == L'N')
    q.hundred = q.last == L'E' ? 100 : 400;
  else
    q.hundred = q.last == L'E' ? 200 : 300;
  return q;
}

} // namespace

wchar_t* CQuantityUnits::FormatBearing(double bearing, wchar_t* buffer, int length, int precision) const
{
  if (bearing == GEO_UNSET)
    return CopyOut(CString(), buffer, length);
  const CString deg = DegreeSign();
  switch (m_bearings) {
  case bearings_DMS: {
    const Dms d = CarriedSeconds(SplitDms(bearing));
    const wchar_t* sign = d.positive ? L"" : L"-";
    if (precision >= 3)
      return CopyOut(Format(L"%s%i%s%02i'%02i\"", sign, d.degrees, deg.GetString(), d.minutes,
                            static_cast<int>(d.seconds)),
                     buffer, length);
    if (precision >= 1)
      return CopyOut(Format(L"%s%i%s%02i'", sign, d.degrees, deg.GetString(), d.minutes), buffer, length);
    return CopyOut(Format(L"%s%i%s", sign, d.degrees, deg.GetString()), buffer, length);
  }
  case bearings_Quadrant: {
    const Quadrant q = QuadrantOf(bearing);
    const Dms d = SplitDms(q.angle);
    if (precision >= 3)
      return CopyOut(Format(L"%c%i%s%02i'%02i\"%c", q.first, d.degrees, deg.GetString(), d.minutes,
                            RoundedSeconds(d.seconds), q.last),
                     buffer, length);
    if (precision >= 1)
      return CopyOut(Format(L"%c%i%s%02i'%c", q.first, d.degrees, deg.GetString(), d.minutes, q.last), buffer,
                     length);
    return CopyOut(Format(L"%c%i%s%c", q.first, d.degrees, deg.GetString(), q.last), buffer, length);
  }
  case bearings_Gons:
    return CopyOut(Format(L"%sG", BelowTurn(RadiansToBearing(bearing), 400, precision).GetString()), buffer,
                   length);
  case bearings_Degrees:
    return CopyOut(
        Format(L"%s%s", BelowTurn(RadiansToBearing(bearing), 360, precision).GetString(), deg.GetString()),
        buffer, length);
  default:
    return CopyOut(CString(), buffer, length);
  }
}

wchar_t* CQuantityUnits::FormatHAngle(double angle, wchar_t* buffer, int length) const
{
  if (angle == GEO_UNSET)
    return CopyOut(CString(), buffer, length);
  const CString deg = DegreeSign();
  switch (m_angles) {
  case angles_DMS: {
    const Dms d = CarriedSeconds(SplitDms(angle));
    return CopyOut(Format(L"%s%i%s%02i'%02i\"", angle < 0 ? L"-" : L"", d.degrees, deg.GetString(), d.minutes,
                          static_cast<int>(d.seconds)),
                   buffer, length);
  }
  case angles_Gons:
    return CopyOut(Format(L"%sG", BelowTurn(RadiansToAngle(angle), 400, 4).GetString()), buffer, length);
  case angles_Degrees:
    return CopyOut(Format(L"%s%s", BelowTurn(RadiansToAngle(angle), 360, 4).GetString(), deg.GetString()),
                   buffer, length);
  default:
    return CopyOut(CString(), buffer, length);
  }
}

wchar_t* CQuantityUnits::FormatAngleForEdit(double bearing, wchar_t* buffer, int length) const
{
  if (bearing == GEO_UNSET)
    return CopyOut(CString(), buffer, length);
  switch (m_bearings) {
  case bearings_DMS: {
    const Dms d = SplitDms(bearing);
    return CopyOut(
        Format(L"%s%i.%02i%02i", d.positive ? L"" : L"-", d.degrees, d.minutes, RoundedSeconds(d.seconds)),
        buffer, length);
  }
  case bearings_Quadrant: {
    const Quadrant q = QuadrantOf(bearing);
    const Dms d = SplitDms(q.angle);
    return CopyOut(Format(L"%i.%02i%02i", q.hundred + d.degrees, d.minutes, RoundedSeconds(d.seconds)),
                   buffer, length);
  }
  case bearings_Gons:
  case bearings_Degrees:
    return CopyOut(Format(L"%.4f", RadiansToBearing(bearing)), buffer, length);
  default:
    return CopyOut(CString(), buffer, length);
  }
}

wchar_t* CQuantityUnits::FormatLatitude(double latitude, wchar_t* buffer, int length) const
{
  if (latitude == GEO_UNSET || !(std::fabs(latitude) < kGeographicLimit))
    return CopyOut(L"N/A", buffer, length);
  const CString deg = DegreeSign();
  switch (m_angles) {
  case angles_Gons:
    return CopyOut(Format(L"%.9fG", RadiansToAngle(latitude)), buffer, length);
  case angles_Degrees:
    return CopyOut(Format(L"%.9f%s", RadiansToAngle(latitude), deg.GetString()), buffer, length);
  case angles_DMS: {
    const Dms d = SplitDms(latitude);
    return CopyOut(Format(L"%c%02i%s%02i'%08.5f\"", latitude >= 0 ? L'N' : L'S', d.degrees, deg.GetString(),
                          d.minutes, d.seconds),
                   buffer, length);
  }
  default:
    return CopyOut(CString(), buffer, length);
  }
}

wchar_t* CQuantityUnits::FormatLongitude(double longitude, wchar_t* buffer, int length) const
{
  if (longitude == GEO_UNSET || !(std::fabs(longitude) < kGeographicLimit))
    return CopyOut(L"N/A", buffer, length);
  const CString deg = DegreeSign();
  switch (m_angles) {
  case angles_Gons:
    return CopyOut(Format(L"%.9fG", RadiansToAngle(longitude)), buffer, length);
  case angles_Degrees:
    return CopyOut(Format(L"%.9f%s", RadiansToAngle(longitude), deg.GetString()), buffer, length);
  case angles_DMS: {
    const double l = longitude > kPi ? longitude - kTwoPi : longitude;
    const Dms d = SplitDms(l);
    return CopyOut(Format(L"%c%02i%s%02i'%08.5f\"", l >= 0 ? L'E' : L'W', d.degrees, deg.GetString(),
                          d.minutes, d.seconds),
                   buffer, length);
  }
  default:
    return CopyOut(CString(), buffer, length);
  }
}

CString CQuantityUnits::LatitudeEditText(double angle) const
{
  if (angle == GEO_UNSET)
    return CString();
  switch (m_angles) {
  case angles_DMS: {
    const Dms d = SplitDms(angle);
    const int hundredThousandths = static_cast<int>(std::trunc(d.seconds * 100000 + 0.5));
    return Format(L"%s%02i.%02i%07i", angle < 0 ? L"-" : L"", d.degrees, d.minutes, hundredThousandths);
  }
  case angles_Gons:
  case angles_Degrees:
    // The unit the latitude is shown in, which the parser reads back.
    return Format(L"%.9f", RadiansToAngle(angle));
  default:
    return CString();
  }
}

const wchar_t* CQuantityUnits::FormatLatitudeForEdit(double latitude, CString& out) const
{
  out = LatitudeEditText(latitude);
  return out.GetString();
}

const wchar_t* CQuantityUnits::FormatLongitudeForEdit(double longitude, CString& out) const
{
  out = LatitudeEditText(longitude);
  return out.GetString();
}

wchar_t* CQuantityUnits::FormatGrade(double slope, int decimals, wchar_t* buffer, int length) const
{
  if (slope == GEO_UNSET)
    return CopyOut(CString(), buffer, length);
  static const wchar_t* const kSteepUp[] = {L"9999.999%", L"1:9999", L"9999:1", L"9999.999\u2030"};
  static const wchar_t* const kSteepDown[] = {L"-9999.999%", L"-1:9999", L"-9999:1", L"-9999.999\u2030"};
  if (m_grade < grade_Percent || m_grade > grade_PerMille)
    return CopyOut(CString(), buffer, length);
  if (slope >= kHalfPi)
    return CopyOut(kSteepUp[m_grade], buffer, length);
  if (slope <= -kHalfPi)
    return CopyOut(kSteepDown[m_grade], buffer, length);
  const double g = RadiansToGrade(slope);
  switch (m_grade) {
  case grade_Percent:
    return CopyOut(Format(L"%.*f%%", decimals, g), buffer, length);
  case grade_RunRise:
    return CopyOut(Format(L"%.*f:1", decimals, g), buffer, length);
  case grade_RiseRun: {
    const double v = std::fabs(g);
    const double n = v >= 0.00010000005 ? std::fabs(1 / v) : 9999.0;
    return CopyOut(Format(slope >= 0 ? L"1:%.*f" : L"-1:%.*f", decimals, n), buffer, length);
  }
  default:
    return CopyOut(Format(L"%.*f\u2030", decimals, g), buffer, length);
  }
}

wchar_t* CQuantityUnits::FormatPercentGrade(double slope, int decimals, wchar_t* buffer, int length) const
{
  if (slope == GEO_UNSET)
    return CopyOut(CString(), buffer, length);
  if (slope >= kHalfPi)
    return CopyOut(L"9999.999%", buffer, length);
  if (slope <= -kHalfPi)
    return CopyOut(L"-9999.999%", buffer, length);
  return CopyOut(Format(L"%.*f%%", decimals, std::tan(slope) * 100.0), buffer, length);
}

wchar_t* CQuantityUnits::FormatDegreesGrade(double slope, int decimals, wchar_t* buffer, int length) const
{
  if (slope == GEO_UNSET)
    return CopyOut(CString(), buffer, length);
  return CopyOut(Format(L"%0.*f%s", decimals, slope / kDegree, DegreeSign().GetString()), buffer, length);
}

wchar_t* CQuantityUnits::FormatGradeForEdit(double slope, int decimals, wchar_t* buffer, int length) const
{
  if (slope == GEO_UNSET)
    return CopyOut(CString(), buffer, length);
  double g = RadiansToGrade(slope);
  if (m_grade == grade_RiseRun) {
    if (std::fabs(g) <= 1e-7)
      g = g >= 0 ? 1e7 : -1e7;
    else
      g = 1 / g;
  }
  if (g == GEO_UNSET)
    return CopyOut(CString(), buffer, length);
  return CopyOut(Format(L"%.*f", decimals, g), buffer, length);
}
