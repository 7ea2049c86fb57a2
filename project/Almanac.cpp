/*
 * Places GPS satellites from their almanac records and rates the geometry they give a receiver.
 * SatellitePosition extends the almanac week, puts the mean anomaly through CalcAnomaly and turns
 * the orbit into earth-fixed metres. ComputeDOPs calls it for the usable records, drops satellites
 * below the mask and inverts the normal matrix of the rest.
 */
#include "project/Almanac.h"

#include "morvath/GeoMatrix.h"
#include "zentha/Ellipsoid.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

} // namespace

int CAlmanac::CalcAnomaly(double meanAnomaly, double eccentricity, double& eccentric, double& trueAnomaly)
{
  double e0 = meanAnomaly;
  double e1 = e0;
  // Fixed-point iteration of E = M + e sin E. A step shrinks the error by at least the factor e,
  // so an orbit with e = 0.01 gains about two digits a time and settles well before the twelfth
  // evaluation.
  for (int evaluation = 1;; ++evaluation) {
    e1 = meanAnomaly + eccentricity * std::sin(e0);
    eccentric = e1;
    if (evaluation == 12)
      return 0;
    if (std::fabs(e1 - e0) <= 1e-11)
      break;
    e0 = e1;
  }
  if (e1 < 0.0)
    e1 += kTwoPi;
  eccentric = e1;
  const double denominator = 1.0 - eccentricity * std::cos(e1);
  // atan2 of the sine and cosine parts keeps the quadrant, which an arccosine alone would lose.
  double v = std::atan2(std::sqrt(1.0 - eccentricity * eccentricity) * std::sin(e1) / denominator,
                        (std::cos(e1) - eccentricity) / denominator);
  if (v < 0.0)
    v += kTwoPi;
  trueAnomaly = v;
  return 1;
}

int CAlmanac::SatellitePosition(std::int16_t satellite, std::uint16_t week, double secondsOfWeek,
                                geo_vector* position) const
{
  const auto found = m_almanac.find(satellite);
  if (found == m_almanac.end() || !position)
    return 0;
  const gps_AlmanacData& a = found->second;
  const double semiMajor = a.rootSemiMajorAxis * a.rootSemiMajorAxis;
  const double meanMotion = std::sqrt(kMu / (semiMajor * semiMajor * semiMajor));

  // The full week of the almanac: its 10-bit week moved by whole rollovers toward the week asked.
  // The division rounds down, so an almanac of the weeks before a rollover asked in the weeks
  // after it moves back a rollover as one asked in the weeks before it moves forward.
  const int w = a.week;
  // Half a rollover is added so that the division picks the nearest one. Week 2048 with almanac
  // week 1023: shifted = 1537, k = 1, full week 2047. Week 1 with 1023: shifted = -510, k = -1,
  // full week -1.
  const int shifted = int(week) - w + kWeekRollover / 2;
  const int k = shifted / kWeekRollover - (shifted % kWeekRollover < 0 ? 1 : 0);
  const auto fullWeek = static_cast<std::int16_t>(w + kWeekRollover * k);
  const double tk = double(int(week) - fullWeek) * kSecondsPerWeek + secondsOfWeek - a.timeOfAlmanac;

  double m = a.meanAnomaly * kPi + meanMotion * tk;
  m -= std::floor(m / kTwoPi) * kTwoPi;
  if (m < 0.0)
    m += kTwoPi;
  double eccentric = 0.0, trueAnomaly = 0.0;
  CalcAnomaly(m, a.eccentricity, eccentric, trueAnomaly);

  const double u = trueAnomaly + a.argumentOfPerigee * kPi;
  const double r = semiMajor * (1.0 - a.eccentricity * std::cos(eccentric));
  // The node is given for the start of the week, so the earth's turn is taken off for the time of
  // almanac as well as for tk.
  const double node = a.longitudeOfNode * kPi + (a.rateOfRightAscension * kPi - kEarthRotation) * tk -
                      kEarthRotation * a.timeOfAlmanac;
  const double i = a.inclination * kPi;
  const double xp = r * std::cos(u), yp = r * std::sin(u);
  position->x = xp * std::cos(node) - yp * std::cos(i) * std::sin(node);
  position->y = xp * std::sin(node) + yp * std::cos(i) * std::cos(node);
  position->z = yp * std::sin(i);
  return 1;
}

std::uint16_t CAlmanac::ComputeDOPs(std::uint16_t week, double secondsOfWeek, const geo_llh* receiver,
                                    double maskDegrees, double& pdop, double& hdop, double& vdop) const
{
  if (m_almanac.size() > kMaxSatellites || !receiver)
    return 0;
  geo_vector here{};
  _llh2xyz(receiver, &here);
  double rows[kMaxSatellites][4];
  std::uint16_t used = 0;
  for (const auto& [number, record] : m_almanac) {
    if (number == 0 || record.week < 0)
      continue;
    geo_vector sat;
    if (!SatellitePosition(number, week, secondsOfWeek, &sat))
      continue;
    geo_nee local;
    if (!_xyz2nez(&here, &sat, &local))
      continue;
    const double elevation = std::atan2(local.elev, std::hypot(local.north, local.east)) * 180.0 / kPi;
    if (elevation < maskDegrees)
      continue;
    const double dx = sat.x - here.x, dy = sat.y - here.y, dz = sat.z - here.z;
    const double rho = std::sqrt(dx * dx + dy * dy + dz * dz);
    // One row of the design matrix: the negated unit vector to the satellite, and 1 for the
    // receiver clock.
    rows[used][0] = -dx / rho;
    rows[used][1] = -dy / rho;
    rows[used][2] = -dz / rho;
    rows[used][3] = 1.0;
    ++used;
  }
  // Position and clock are four unknowns, so fewer rows cannot be solved.
  if (used < 4)
    return used;
  CGeoMatrix normal(4, 4);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      double sum = 0.0;
      for (std::uint16_t s = 0; s < used; ++s)
        sum += rows[s][r] * rows[s][c];
      normal.Set(r, c, sum);
    }
  normal.Invert();
  // Order xx, yy, zz, xy, xz, yz. The clock's variance at (3, 3) is left out, so pdop covers
  // position alone.
  const double cov[6] = {normal.Get(0, 0), normal.Get(1, 1), normal.Get(2, 2),
                         normal.Get(0, 1), normal.Get(0, 2), normal.Get(1, 2)};
  double neu[6] = {};
  Varxyz2varneu(&here, cov, neu);
  pdop = std::sqrt(neu[0] + neu[1] + neu[2]);
  hdop = std::sqrt(neu[0] + neu[1]);
  vdop = std::sqrt(neu[2]);
  return used;
}
