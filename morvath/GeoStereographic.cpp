/*
 * Converts between geodetic positions in radians and plane grid coordinates by the ellipsoidal
 * stereographic projection. The constructor picks the aspect from the origin latitude and fixes
 * the scale constant and, away from the poles, the sine and cosine of the origin's conformal
 * latitude. Forward and Reverse only read that state: Forward is closed-form through SS, while
 * Reverse has to iterate for the geodetic latitude. An unset horizontal coordinate gives a wholly
 * unset result.
 */
#include "morvath/GeoStereographic.h"

#include <cmath>
#include <numbers>

namespace {
// One tolerance does three jobs: radians when the aspect is chosen, grid units for a point on the
// origin, and radians again for convergence in Reverse.
constexpr double kEps = 1e-10;
constexpr double kHalfPi = std::numbers::pi / 2.0;
} // namespace

CGeoEllipsoid::CGeoEllipsoid(double a, double f) : m_a(a), m_f(f)
{
  m_e2 = 2.0 * f - f * f;
  m_e = std::sqrt(m_e2);
  m_ep2 = m_e2 / (1.0 - m_e2);
  m_ep = std::sqrt(m_ep2);
}

CGeoStereographic::CGeoStereographic(const geo_llh& origin, const geo_nee& falseOrigin, double k0,
                                     CGeoEllipsoid& ellipsoid)
    : m_lat0(origin.lat), m_lon0(origin.lon), m_e(ellipsoid.E()), m_latTrueScale(kHalfPi), m_k0(k0),
      m_a(ellipsoid.Radius()), m_falseNorth(falseOrigin.north), m_falseEast(falseOrigin.east),
      m_halfE(ellipsoid.E() / 2.0), m_oneOverOneMinusE2(1.0 / (1.0 - ellipsoid.E() * ellipsoid.E()))
{
  const double e = m_e;
  if (std::fabs(std::fabs(m_lat0) - kHalfPi) < kEps) {
    m_region = m_lat0 >= 0.0 ? stereo_NorthPolar : stereo_SouthPolar;
    m_akm1 = 2.0 * k0 / std::sqrt(std::pow(1.0 + e, 1.0 + e) * std::pow(1.0 - e, 1.0 - e));
  } else if (std::fabs(m_lat0) > kEps) {
    m_region = stereo_Oblique;
    const double x1 = ConformalLatitude(m_lat0);
    m_sinX1 = std::sin(x1);
    m_cosX1 = std::cos(x1);
    const double s = std::sin(m_lat0);
    m_akm1 = 2.0 * k0 * std::cos(m_lat0) / std::sqrt(1.0 - e * e * s * s);
  } else {
    m_region = stereo_Equatorial;
    m_akm1 = 2.0 * k0;
    m_sinX1 = 0.0;
    m_cosX1 = 1.0;
  }
  m_akm1 *= m_a;
}

double CGeoStereographic::SS(double phi, double t) const
{
  return std::tan((phi + kHalfPi) / 2.0) * std::pow((1.0 - m_e * t) / (1.0 + m_e * t), m_halfE);
}

double CGeoStereographic::ConformalLatitude(double phi) const
{
  return 2.0 * std::atan(SS(phi, std::sin(phi))) - kHalfPi;
}

void CGeoStereographic::Forward(const geo_llh& in, geo_nee& out) const
{
  if (in.lat == GEO_UNSET || in.lon == GEO_UNSET) {
    out = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
    return;
  }
  const double phi = in.lat;
  const double lam = in.lon - m_lon0;
  double x = 0.0;
  double y = 0.0;
  out.elev = in.height;
  if (m_region == stereo_NorthPolar) {
    // The north aspect is the south one mirrored: with latitude and sine negated, SS goes to zero
    // at phi = pi/2, so the pole falls on the false origin.
    const double rho = m_akm1 * SS(-phi, -std::sin(phi));
    x = rho * std::sin(lam);
    y = -rho * std::cos(lam);
  } else if (m_region == stereo_SouthPolar) {
    const double rho = m_akm1 * SS(phi, std::sin(phi));
    x = rho * std::sin(lam);
    y = rho * std::cos(lam);
  } else {
    const double X = ConformalLatitude(phi);
    const double sinX = std::sin(X);
    const double cosX = std::cos(X);
    const double a = m_akm1 / (m_cosX1 * (1.0 + m_sinX1 * sinX + m_cosX1 * cosX * std::cos(lam)));
    y = a * (m_cosX1 * sinX - m_sinX1 * cosX * std::cos(lam));
    x = a * cosX * std::sin(lam);
  }
  out.north = m_falseNorth + y;
  out.east = m_falseEast + x;
}

void CGeoStereographic::Reverse(const geo_nee& in, geo_llh& out) const
{
  if (in.north == GEO_UNSET || in.east == GEO_UNSET) {
    out = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
    return;
  }
  out.height = in.elev;
  const double dN = in.north - m_falseNorth;
  const double dE = in.east - m_falseEast;
  const double rho = std::hypot(dN, dE);
  double tp, phiL, shift, half, xE, yN;
  if (m_region == stereo_NorthPolar || m_region == stereo_SouthPolar) {
    // A negative tp together with the negated half and shift lets the loop below serve the polar
    // aspects as well. At the pole rho = 0 gives tp = 0, and the first pass returns phi = pi/2.
    tp = -rho / m_akm1;
    phiL = kHalfPi - 2.0 * std::atan(tp);
    shift = -kHalfPi;
    half = -m_halfE;
    xE = dE;
    yN = m_region == stereo_NorthPolar ? -dN : dN;
  } else {
    // The formulas below divide by rho, so a point on the origin is answered directly; out.height
    // is already set by then.
    if (rho <= kEps) {
      out.lat = m_lat0;
      out.lon = m_lon0;
      return;
    }
    const double c = 2.0 * std::atan2(rho * m_cosX1, m_akm1);
    const double sinc = std::sin(c);
    const double cosc = std::cos(c);
    phiL = std::asin(cosc * m_sinX1 + dN * sinc * m_cosX1 / rho);
    tp = std::tan((kHalfPi + phiL) / 2.0);
    xE = dE * sinc;
    yN = rho * m_cosX1 * cosc - dN * m_sinX1 * sinc;
    shift = kHalfPi;
    half = m_halfE;
  }
  // Unconverged after the last step: the last iterate stands, with the longitude of the point.
  double phi = phiL;
  // Each pass evaluates the ellipsoidal factor at the previous latitude and solves for a better
  // one.
  for (int i = 0; i < 8; ++i) {
    const double s = m_e * std::sin(phiL);
    phi = 2.0 * std::atan(tp * std::pow((1.0 + s) / (1.0 - s), half)) - shift;
    if (std::fabs(phiL - phi) < kEps)
      break;
    phiL = phi;
  }
  // The polar branch solves as if for the north pole, so a southern latitude is its mirror image:
  // 1.4 becomes -1.4.
  if (m_region == stereo_SouthPolar)
    phi = -phi;
  out.lat = phi;
  // The origin's longitude plus the angle about it can pass the 180th meridian (a plane centred
  // near it, or a polar one): the result is taken back into -pi to pi, where positions are given.
  out.lon =
      std::remainder(m_lon0 + ((xE == 0.0 && yN == 0.0) ? 0.0 : std::atan2(xE, yN)), 2.0 * std::numbers::pi);
}
