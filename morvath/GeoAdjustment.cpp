/*
 * Applies a plane similarity to north and east, and a tilted-plane correction to elevation. The
 * horizontal constructor works out separate forward and reverse coefficients once, so that each
 * call is only a few multiplications. Each Reverse undoes its Forward, apart from rounding and the
 * zero scale.
 */
#include "morvath/GeoAdjustment.h"

#include <cmath>

CGeoHorizontalAdjustment::CGeoHorizontalAdjustment(const geo_nee& origin, double scale, double rotation,
                                                   double shiftNorth, double shiftEast)
    : m_scale(scale), m_rotation(rotation), m_shiftNorth(shiftNorth), m_shiftEast(shiftEast),
      m_fN(shiftNorth), m_fE(shiftEast), m_fa(scale * std::sin(rotation)), m_fb(scale * std::cos(rotation)),
      m_origin(origin)
{
  m_null = scale == 1.0 && rotation == 0.0 && shiftNorth == 0.0 && shiftEast == 0.0;
  if (scale != 0.0) {
    const double c = std::cos(-rotation);
    const double s = std::sin(-rotation);
    m_ra = s / scale;
    m_rb = c / scale;
    // The reverse constants are the negated shift passed through the inverse rotation and scale,
    // so Reverse need not remove the shift first. With scale 2, a quarter turn and shiftNorth 4,
    // m_cE is 2: the shifted origin at north 4 gives east -0.5 * 4 + 2 = 0.
    m_cN = -(shiftNorth * c - shiftEast * s) / scale;
    m_cE = -(shiftEast * c + shiftNorth * s) / scale;
  }
}

void CGeoHorizontalAdjustment::Forward(geo_nee& p) const
{
  if (m_null || p.north == GEO_UNSET || p.east == GEO_UNSET)
    return;
  // Both offsets are taken before p changes, since each result needs both.
  const double n = p.north - m_origin.north;
  const double e = p.east - m_origin.east;
  p.east = m_origin.east + m_fa * n + m_fb * e + m_fE;
  p.north = m_origin.north + m_fb * n - m_fa * e + m_fN;
}

void CGeoHorizontalAdjustment::Reverse(geo_nee& p) const
{
  // A zero scale collapses the plane: there is nothing to go back to, the point stays.
  if (m_null || m_scale == 0.0 || p.north == GEO_UNSET || p.east == GEO_UNSET)
    return;
  const double n = p.north - m_origin.north;
  const double e = p.east - m_origin.east;
  p.east = m_origin.east + m_ra * n + m_rb * e + m_cE;
  p.north = m_origin.north + m_rb * n - m_ra * e + m_cN;
}

CGeoVerticalAdjustment::CGeoVerticalAdjustment(const geo_nee& origin, double shift, double slopeNorth,
                                               double slopeEast)
    : m_origin(origin), m_slopeEast(slopeEast), m_slopeNorth(slopeNorth), m_shift(shift),
      m_null(shift == 0.0 && slopeNorth == 0.0 && slopeEast == 0.0)
{
}

double CGeoVerticalAdjustment::Amount(const geo_nee& p) const
{
  return m_shift + (p.north - m_origin.north) * m_slopeNorth + (p.east - m_origin.east) * m_slopeEast;
}

void CGeoVerticalAdjustment::Forward(geo_nee& p) const
{
  if (m_null || p.north == GEO_UNSET || p.east == GEO_UNSET || p.elev == GEO_UNSET)
    return;
  p.elev += Amount(p);
}

void CGeoVerticalAdjustment::Reverse(geo_nee& p) const
{
  if (m_null || p.north == GEO_UNSET || p.east == GEO_UNSET || p.elev == GEO_UNSET)
    return;
  // This undoes Forward because Amount depends on north and east only, which Forward leaves alone.
  p.elev -= Amount(p);
}
