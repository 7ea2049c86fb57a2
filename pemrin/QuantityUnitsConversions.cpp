// Conversions of the unit system between internal units and the current display units.
#include "pemrin/QuantityUnits.h"

#include <cmath>

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kPi = 3.141592653589793;
constexpr double kUsSurveyFoot = 0.3048006096012192;

// The factor of the current choice, or 0 when the choice lies outside its table.
template <std::size_t N> double FactorOf(const std::array<CQuantityUnits::UnitEntry, N>& table, int choice)
{
  return choice >= 0 && static_cast<std::size_t>(choice) < N ? table[choice].factor : 0.0;
}

double ToInternal(double x, double factor)
{
  return x == GEO_UNSET || factor == 0.0 ? GEO_UNSET : x * factor;
}

double FromInternal(double x, double factor)
{
  return x == GEO_UNSET || factor == 0.0 ? GEO_UNSET : x / factor;
}

} // namespace

double CQuantityUnits::HDistanceToMetres(double x) const
{
  return ToInternal(x, FactorOf(m_hdistTable, m_horizontalDistance));
}
double CQuantityUnits::MetresToHDistance(double m) const
{
  return FromInternal(m, FactorOf(m_hdistTable, m_horizontalDistance));
}
double CQuantityUnits::VDistanceToMetres(double x) const
{
  return ToInternal(x, FactorOf(m_vdistTable, m_verticalDistance));
}
double CQuantityUnits::MetresToVDistance(double m) const
{
  return FromInternal(m, FactorOf(m_vdistTable, m_verticalDistance));
}
double CQuantityUnits::LengthToMetres(double x) const
{
  return ToInternal(x, FactorOf(m_lengthTable, m_length));
}
double CQuantityUnits::MetresToLength(double m) const
{
  return FromInternal(m, FactorOf(m_lengthTable, m_length));
}
double CQuantityUnits::AngleToRadians(double x) const
{
  return ToInternal(x, FactorOf(m_angleTable, m_angles));
}
double CQuantityUnits::RadiansToAngle(double r) const
{
  return FromInternal(r, FactorOf(m_angleTable, m_angles));
}
double CQuantityUnits::BearingToRadians(double x) const
{
  return ToInternal(x, FactorOf(m_bearingTable, m_bearings));
}
double CQuantityUnits::RadiansToBearing(double r) const
{
  return FromInternal(r, FactorOf(m_bearingTable, m_bearings));
}
double CQuantityUnits::AreaToSquareMetres(double x) const
{
  return ToInternal(x, FactorOf(m_areaTable, m_area));
}
double CQuantityUnits::SquareMetresToArea(double a) const
{
  return FromInternal(a, FactorOf(m_areaTable, m_area));
}
double CQuantityUnits::VolumeToCubicMetres(double x) const
{
  return ToInternal(x, FactorOf(m_volumeTable, m_volume));
}
double CQuantityUnits::CubicMetresToVolume(double v) const
{
  return FromInternal(v, FactorOf(m_volumeTable, m_volume));
}

double CQuantityUnits::RadiansToGrade(double a) const
{
  if (a == GEO_UNSET)
    return GEO_UNSET;
  switch (m_grade) {
  case grade_Percent:
  case grade_PerMille:
    if (std::fabs(kHalfPi - std::fabs(a)) < 0.00999966678666)
      return a >= 0 ? 9999.999 : -9999.999;
    return std::tan(a) * (m_grade == grade_Percent ? 100.0 : 1000.0);
  case grade_RunRise:
    if (std::fabs(a) < 0.0001 || std::fabs(kPi - std::fabs(a)) < 0.0001)
      return a >= 0 ? 9999.0 : -9999.0;
    return 1.0 / std::tan(a);
  case grade_RiseRun:
    if (std::fabs(kHalfPi - std::fabs(a)) < 0.0001)
      return a >= 0 ? 9999.0 : -9999.0;
    return std::tan(a);
  default:
    return GEO_UNSET;
  }
}

double CQuantityUnits::GradeToRadians(double g) const
{
  if (g == GEO_UNSET)
    return GEO_UNSET;
  switch (m_grade) {
  case grade_Percent:
    return std::atan(g / 100.0);
  case grade_PerMille:
    return std::atan(g / 1000.0);
  case grade_RunRise:
    if (std::fabs(g) < 1e-7)
      return g >= 0 ? kHalfPi : -kHalfPi;
    return std::atan(1.0 / g);
  case grade_RiseRun:
    if (std::fabs(g) <= 1e7)
      return std::atan(g);
    return g >= 0 ? kHalfPi : -kHalfPi;
  default:
    return GEO_UNSET;
  }
}

double CQuantityUnits::VDistanceResolution() const
{
  if (m_verticalDistance == vdist_FeetInches) {
    const int d = DistancePrecisionDenominator();
    const double stepFeet = d == 0 ? 1.0 / 12.0 : 1.0 / (12.0 * d);
    return stepFeet * kUsSurveyFoot;
  }
  return VDistanceToMetres(std::pow(10.0, -static_cast<double>(VDistPrecision())));
}

double CQuantityUnits::RoundToDecimal(double x, short n)
{
  const double s = n >= 0 ? std::pow(10.0, n) : 1.0 / std::pow(10.0, -n);
  const double y = x * s;
  const double k = std::trunc(y);
  if (x > 0)
    return y >= k + 0.5 ? (k + 1) / s : k / s;
  return y <= k - 0.5 ? (k - 1) / s : k / s;
}
