// The almanac: satellite orbits, the week rollover and dilution of precision.
#include "project/Almanac.h"

#include "zentha/Ellipsoid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Angles in the almanac records are in half turns. Multiplying by this turns them into radians, so
// an inclination of 0.3056 is 0.96 rad.
constexpr double kPi = std::numbers::pi;

// Exposes the Kepler solver to the tests.
class TestAlmanac : public CAlmanac {
public:
  using CAlmanac::CAlmanac;
  using CAlmanac::CalcAnomaly;
};

// Builds one record with angles in half turns. The default week 100 is also the week most tests
// ask for, so no rollover comes into play unless a test passes its own week.
gps_AlmanacData Record(std::int16_t prn, double node, double anomaly, double e = 0.01, std::int16_t week = 100)
{
  gps_AlmanacData a;
  a.satellite = prn;
  a.eccentricity = e;
  // Seconds into the week. Tests that ask at t = 0 therefore look back 319488 s and get a negative
  // time since the almanac.
  a.timeOfAlmanac = 319488;
  a.inclination = 0.3056; // about 55 degrees
  a.rateOfRightAscension = -2.6e-9;
  // The record holds the square root of the semi-major axis in square-root metres: 5153.6 squared
  // is about 26,559,593 m.
  a.rootSemiMajorAxis = 5153.6;
  a.longitudeOfNode = node;
  a.argumentOfPerigee = 0.25;
  a.meanAnomaly = anomaly;
  a.week = week;
  return a;
}

// A constellation of 24 satellites on six planes.
gps_Almanac Constellation()
{
  gps_Almanac almanac;
  // The remainder by 6 picks the plane and the quotient the slot in it. Number 8 has remainder 1
  // and quotient 1, so its node is -1 + 1/3 = -0.667 and its mean anomaly -1 + 0.5 + 2 * 0.08 =
  // -0.34 half turns.
  for (std::int16_t prn = 1; prn <= 24; ++prn)
    almanac[prn] = Record(prn, -1.0 + ((prn - 1) % 6) / 3.0, -1.0 + ((prn - 1) / 6) * 0.5 + (prn % 6) * 0.08);
  return almanac;
}

TEST(Almanac, EmptyAlmanacHasNoPositionsAndNoDops)
{
  const CAlmanac empty;
  geo_vector v{1, 2, 3};
  EXPECT_EQ(empty.SatellitePosition(5, 100, 1000.0, &v), 0);
  EXPECT_EQ(v.x, 1.0);
  // Three different start values, so that an output that is overwritten or swapped on the failing
  // path shows up.
  double p = -1, h = -2, d = -3;
  const geo_llh here{0.9, 0.1, 100.0};
  EXPECT_EQ(empty.ComputeDOPs(100, 1000.0, &here, 10.0, p, h, d), 0);
  EXPECT_EQ(p, -1.0);
  EXPECT_EQ(h, -2.0);
  EXPECT_EQ(d, -3.0);
}

TEST(Almanac, EveryPositionLiesOnItsKeplerEllipse)
{
  const gps_Almanac almanac = Constellation();
  const TestAlmanac alm(almanac);
  for (const auto& [prn, a] : almanac)
    for (double t : {0.0, 40000.0, 319488.0, 600000.0}) {
      geo_vector v;
      ASSERT_EQ(alm.SatellitePosition(prn, 100, t, &v), 1);
      // The distance from the Earth's centre is A(1 - e cos E) however the orbit plane is turned.
      // This check therefore covers the motion along the ellipse but not the node, the inclination
      // or the Earth's rotation.
      const double A = a.rootSemiMajorAxis * a.rootSemiMajorAxis;
      const double n = std::sqrt(CAlmanac::kMu / (A * A * A));
      // fmod keeps the sign of its first operand, so times before the almanac can give a negative
      // angle, which the next step lifts into 0 to 2 pi.
      double m = std::fmod(a.meanAnomaly * kPi + n * (t - a.timeOfAlmanac), 2 * kPi);
      if (m < 0)
        m += 2 * kPi;
      double E = 0, v0 = 0;
      ASSERT_EQ(TestAlmanac::CalcAnomaly(m, a.eccentricity, E, v0), 1);
      EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), A * (1 - a.eccentricity * std::cos(E)), 1e-6)
          << prn << " " << t;
      // Kepler's equation holds for the eccentric anomaly found.
      EXPECT_NEAR(std::remainder(E - a.eccentricity * std::sin(E) - m, 2 * kPi), 0.0, 1e-10);
    }
}

TEST(Almanac, CircularEquatorialOrbitMatchesItsClosedForm)
{
  // With no eccentricity the true anomaly equals the mean anomaly, and with no inclination all
  // angles add up in the equatorial plane. The position is then one angle on a circle and z is
  // exactly zero.
  gps_AlmanacData a = Record(7, 0.4, 0.1, 0.0);
  a.inclination = 0.0;
  a.rateOfRightAscension = 0.0;
  const CAlmanac alm(gps_Almanac{{7, a}});
  const double A = a.rootSemiMajorAxis * a.rootSemiMajorAxis;
  const double n = std::sqrt(CAlmanac::kMu / (A * A * A));
  for (double t : {0.0, 1234.5, 319488.0, 500000.0}) {
    const double tk = t - a.timeOfAlmanac;
    // The two Earth rotation terms add up to the rotation since the start of the week, because tk
    // + timeOfAlmanac is t.
    const double angle = a.meanAnomaly * kPi + n * tk + a.argumentOfPerigee * kPi + a.longitudeOfNode * kPi -
                         CAlmanac::kEarthRotation * tk - CAlmanac::kEarthRotation * a.timeOfAlmanac;
    geo_vector v;
    ASSERT_EQ(alm.SatellitePosition(7, 100, t, &v), 1);
    EXPECT_NEAR(v.x, A * std::cos(angle), 1e-5) << t;
    EXPECT_NEAR(v.y, A * std::sin(angle), 1e-5) << t;
    EXPECT_EQ(v.z, 0.0);
  }
  double E = -1, v = -1;
  EXPECT_EQ(TestAlmanac::CalcAnomaly(-0.5, 0.0, E, v), 1); // converges at once; negative angles wrap
  EXPECT_NEAR(E, 2 * kPi - 0.5, 1e-12);
  EXPECT_NEAR(v, 2 * kPi - 0.5, 1e-12);
}

TEST(Almanac, TenBitWeekIsExtendedTowardTheWeekAsked)
{
  // An almanac of week 1023 asked at 1025 (after a rollover) is two weeks old, like an almanac of
  // week 1 asked at week 3; asked at 2047 it is of that very week, like week 1023 asked at 1023.
  const CAlmanac old(gps_Almanac{{3, Record(3, 0.2, 0.3, 0.01, 1023)}});
  const CAlmanac young(gps_Almanac{{3, Record(3, 0.2, 0.3, 0.01, 1)}});
  // Each case pairs two questions with the same age once the week is taken modulo 1024: 1025 -
  // 1023 = 2 = 3 - 1, and 2047 - 1023 = 1024, which counts as 0.
  struct Case {
    std::uint16_t askOld;
    const CAlmanac* reference;
    std::uint16_t askReference;
  } cases[] = {{1025, &young, 3}, {2047, &old, 1023}, {1023, &young, 1}};
  for (const Case& c : cases) {
    geo_vector a, b;
    ASSERT_EQ(old.SatellitePosition(3, c.askOld, 86400.0, &a), 1);
    ASSERT_EQ(c.reference->SatellitePosition(3, c.askReference, 86400.0, &b), 1);
    // The records differ only in their week, so equal ages must give equal coordinates to the last
    // bit.
    EXPECT_EQ(a.x, b.x) << c.askOld;
    EXPECT_EQ(a.y, b.y) << c.askOld;
    EXPECT_EQ(a.z, b.z) << c.askOld;
  }
}

TEST(Almanac, AlmanacOfTheWeeksBeforeARolloverIsOldWhenAskedInTheWeeksAfterIt)
{
  // The planning chart asks with the week modulo 1024. An almanac of week 1023 (or 1020) asked at
  // week 1 (1025 modulo 1024) is two (five) weeks old, like an almanac of week 1 asked at week 3,
  // not a thousand weeks younger than the week asked. The same holds of a receiver's full week.
  struct Case {
    std::int16_t almanacWeek;
    std::uint16_t ask;
    std::int16_t referenceWeek;
    std::uint16_t askReference;
  } cases[] = {{1023, 1, 1, 3}, {1020, 1, 1, 6},       {1000, 0, 100, 124}, {1023, 510, 100, 611},
               {2047, 1, 1, 3}, {2040, 1000, 100, 84}, {1, 1023, 100, 98}};
  for (const Case& c : cases) {
    const CAlmanac almanac(gps_Almanac{{3, Record(3, 0.2, 0.3, 0.01, c.almanacWeek)}});
    const CAlmanac reference(gps_Almanac{{3, Record(3, 0.2, 0.3, 0.01, c.referenceWeek)}});
    geo_vector a, b;
    ASSERT_EQ(almanac.SatellitePosition(3, c.ask, 86400.0, &a), 1);
    ASSERT_EQ(reference.SatellitePosition(3, c.askReference, 86400.0, &b), 1);
    EXPECT_EQ(a.x, b.x) << c.almanacWeek << " asked at " << c.ask;
    EXPECT_EQ(a.y, b.y) << c.almanacWeek << " asked at " << c.ask;
    EXPECT_EQ(a.z, b.z) << c.almanacWeek << " asked at " << c.ask;
  }
}

// DOP computed independently: design matrix in the local frame, normal matrix inverted by
// cofactors-free Gauss-Jordan in plain arrays.
bool ReferenceDops(const gps_Almanac& almanac, std::uint16_t week, double t, const geo_llh& here, double mask,
                   double& pdop, double& hdop, double& vdop, int& used)
{
  const CAlmanac alm(almanac);
  geo_vector r;
  _llh2xyz(&here, &r);
  // The left half collects the normal matrix. The right half starts as the identity and ends as
  // the inverse.
  double n[4][8] = {};
  used = 0;
  for (const auto& [prn, a] : almanac) {
    if (prn == 0 || a.week < 0)
      continue;
    geo_vector s;
    alm.SatellitePosition(prn, week, t, &s);
    geo_nee l;
    _xyz2nez(&r, &s, &l);
    const double rho = std::sqrt(l.north * l.north + l.east * l.east + l.elev * l.elev);
    // Only elevations strictly below the mask are dropped, so a satellite exactly at the mask
    // counts.
    if (std::atan2(l.elev, std::hypot(l.north, l.east)) * 180 / kPi < mask)
      continue;
    const double row[4] = {-l.north / rho, -l.east / rho, -l.elev / rho, 1.0};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        n[i][j] += row[i] * row[j];
    ++used;
  }
  // Four unknowns, three coordinates and the clock, need four satellites. The count is already set
  // here, so the caller can still compare it.
  if (used < 4)
    return false;
  for (int i = 0; i < 4; ++i)
    n[i][4 + i] = 1.0;
  for (int c = 0; c < 4; ++c) {
    int p = c;
    // Takes the row with the largest absolute value in this column as pivot, which avoids dividing
    // by zero or by a tiny number.
    for (int r2 = c + 1; r2 < 4; ++r2)
      if (std::fabs(n[r2][c]) > std::fabs(n[p][c]))
        p = r2;
    std::swap(n[c], n[p]);
    // Copied first, because the loop below changes n[c][c] itself.
    const double d = n[c][c];
    for (double& x : n[c])
      x /= d;
    for (int r2 = 0; r2 < 4; ++r2)
      if (r2 != c) {
        const double f = n[r2][c];
        for (int k = 0; k < 8; ++k)
          n[r2][k] -= f * n[c][k];
      }
  }
  // The inverse's diagonal stands in columns 4 to 7. In the local frame its first three entries
  // belong to north, east and up, so horizontal and vertical parts can be read off directly.
  pdop = std::sqrt(n[0][4] + n[1][5] + n[2][6]);
  hdop = std::sqrt(n[0][4] + n[1][5]);
  vdop = std::sqrt(n[2][6]);
  return true;
}

TEST(Almanac, DilutionOfPrecisionMatchesALocalFrameSolution)
{
  const gps_Almanac almanac = Constellation();
  const CAlmanac alm(almanac);
  const geo_llh here{52.0 * kPi / 180, 5.0 * kPi / 180, 40.0};
  int checked = 0;
  // Steps of twelve hours give 14 epochs in the week.
  for (double t = 0; t < 604800; t += 43200) {
    double p = 0, h = 0, v = 0, rp = 0, rh = 0, rv = 0;
    int used = 0;
    const std::uint16_t count = alm.ComputeDOPs(100, t, &here, 10.0, p, h, v);
    if (!ReferenceDops(almanac, 100, t, here, 10.0, rp, rh, rv, used)) {
      EXPECT_EQ(count, used);
      continue;
    }
    ++checked;
    EXPECT_EQ(count, used) << t;
    EXPECT_NEAR(p, rp, 1e-6 * rp) << t;
    EXPECT_NEAR(h, rh, 1e-6 * rh) << t;
    EXPECT_NEAR(v, rv, 1e-6 * rv) << t;
    EXPECT_NEAR(p * p, h * h + v * v, 1e-9 * p * p);
  }
  // Epochs without a reference solution are skipped above, so this keeps the test from passing
  // with hardly any comparison made.
  EXPECT_GT(checked, 5);
}

TEST(Almanac, MaskCountsASatelliteExactlyAtItAndUnusableRecordsNever)
{
  gps_Almanac almanac = Constellation();
  const geo_llh here{-33.0 * kPi / 180, 151.0 * kPi / 180, 10.0};
  const double t = 200000.0;
  // The lowest elevation above the horizon among the satellites.
  const CAlmanac alm(almanac);
  geo_vector r;
  _llh2xyz(&here, &r);
  double lowest = 90.0;
  int above = 0;
  for (const auto& [prn, a] : almanac) {
    geo_vector s;
    alm.SatellitePosition(prn, 100, t, &s);
    geo_nee l;
    _xyz2nez(&r, &s, &l);
    const double el = std::atan2(l.elev, std::hypot(l.north, l.east)) * 180 / kPi;
    if (el >= 0) {
      // This elevation is later passed as the mask, so it must agree to the last bit with the one
      // ComputeDOPs works out. Changing the formula on either side can break the test.
      lowest = std::min(lowest, el);
      ++above;
    }
  }
  ASSERT_GE(above, 6);
  double p, h, v;
  EXPECT_EQ(alm.ComputeDOPs(100, t, &here, lowest, p, h, v), above);
  // The next larger double as mask drops just the lowest satellite.
  EXPECT_EQ(alm.ComputeDOPs(100, t, &here, std::nextafter(lowest, 90.0), p, h, v), above - 1);

  // Copies of the satellites under number 0 and with week -1 change nothing.
  almanac[0] = Record(0, -1.0, -1.0);
  almanac[30] = Record(30, -1.0, -1.0, 0.01, -1);
  almanac[31] = almanac[1];
  almanac[31].week = -1;
  EXPECT_EQ(CAlmanac(almanac).ComputeDOPs(100, t, &here, lowest, p, h, v), above);
}

TEST(Almanac, MoreThanThirtySixRecordsGiveNoDops)
{
  // 37 records are one too many and leave the outputs alone; with one erased, the remaining 36 are
  // accepted. All of them share one orbit position, so only the count is checked then.
  gps_Almanac almanac;
  for (std::int16_t prn = 1; prn <= 37; ++prn)
    almanac[prn] = Record(prn, 0.0, 0.0);
  double p = 7, h = 7, v = 7;
  const geo_llh here{0.0, 0.0, 20200000.0}; // all satellites in view from far out
  EXPECT_EQ(CAlmanac(almanac).ComputeDOPs(100, 0.0, &here, -90.0, p, h, v), 0);
  EXPECT_EQ(p, 7.0);
  almanac.erase(37);
  EXPECT_GT(CAlmanac(almanac).ComputeDOPs(100, 0.0, &here, -90.0, p, h, v), 0);
}

} // namespace
