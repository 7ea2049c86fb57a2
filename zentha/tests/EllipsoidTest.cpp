// Ellipsoid and sphere functions, checked against GeographicLib as an independent reference.
#include "zentha/Ellipsoid.h"

#include "zentha/Geodesy.h"

#include <GeographicLib/Ellipsoid.hpp>
#include <GeographicLib/Geocentric.hpp>
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDeg = kPi / 180;

using GeographicLib::Geocentric;
using GeographicLib::Geodesic;

geo_llh llhDeg(double latDeg, double lonDeg, double h = 0)
{
  return geo_llh{latDeg * kDeg, lonDeg * kDeg, h};
}

geo_vector refGeocentric(const geo_llh& p)
{
  geo_vector v{};
  Geocentric::WGS84().Forward(p.lat / kDeg, p.lon / kDeg, p.height, v.x, v.y, v.z);
  return v;
}

// Angle difference reduced to (-pi, pi].
double angleDiff(double a, double b)
{
  return std::remainder(a - b, 2 * kPi);
}

// A spread of positions: random ones from a fixed seed plus the places where formulas break down
// first (poles, equator, antimeridian).
std::vector<geo_llh> samplePositions()
{
  std::vector<geo_llh> pts = {
      llhDeg(0, 0, 0.001),          llhDeg(0, 180, 0),        llhDeg(0, -180, 10),
      llhDeg(89.999, 45, 100),      llhDeg(-89.999, -135, 5), llhDeg(85, 179.999, 2000),
      llhDeg(-80.5, -179.999, -50), llhDeg(45, 90, 8000),     llhDeg(79.999, 10, 0),
      llhDeg(80.001, 10, 0),
  };
  std::mt19937_64 rng(20261216);
  std::uniform_real_distribution<double> lat(-90, 90), lon(-180, 180), h(-500, 9000);
  for (int i = 0; i < 500; ++i)
    pts.push_back(llhDeg(lat(rng), lon(rng), h(rng)));
  return pts;
}

// Metres between two geodetic positions, by their geocentric positions (reference conversion).
double chord(const geo_llh& a, const geo_llh& b)
{
  return geo_vector_length(refGeocentric(a), refGeocentric(b));
}

} // namespace

TEST(EllipsoidConversions, DocumentedFixedPoints)
{
  geo_llh out{9, 9, 9};
  const geo_vector onEquator{6378137, 0, 0};
  ASSERT_EQ(_xyz2llh(&onEquator, &out, 5e-10), 1);
  EXPECT_EQ(out.lat, 0);
  EXPECT_EQ(out.lon, 0);
  EXPECT_NEAR(out.height, 0, 1e-9);

  const geo_vector centre{0, 0, 0};
  out = geo_llh{9, 9, 9};
  EXPECT_EQ(_xyz2llh(&centre, &out, 5e-10), 0);
  EXPECT_EQ(out.lat, 9); // not written

  // No position that is not finite: an infinite or NaN coordinate, or one whose square is
  // beyond a double (its height would be infinite).
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  for (const geo_vector& far : {geo_vector{inf, 0, 0}, geo_vector{0, 0, -inf}, geo_vector{nan, 1, 1},
                                geo_vector{1e300, 0, 0}, geo_vector{6378137, 1e300, 0}}) {
    for (const double tol : {5e-11, 10.0}) {
      out = geo_llh{9, 9, 9};
      EXPECT_EQ(_xyz2llh(&far, &out, tol), 0) << far.x << " " << far.y << " " << far.z << " tol " << tol;
      EXPECT_EQ(out.lat, 9);
      EXPECT_EQ(out.height, 9);
    }
  }

  geo_vector v{7, 7, 7};
  const geo_llh zero{0, 0, 0};
  EXPECT_EQ(_llh2xyz(&zero, &v), 0);
  EXPECT_EQ(v.x, 7); // not written
  const geo_llh milli{0, 0, 0.001};
  ASSERT_EQ(_llh2xyz(&milli, &v), 1);
  EXPECT_DOUBLE_EQ(v.x, 6378137.001);
  EXPECT_EQ(v.y, 0);
  EXPECT_EQ(v.z, 0);
}

TEST(EllipsoidConversions, GeodeticToGeocentricMatchesReference)
{
  for (const geo_llh& p : samplePositions()) {
    geo_vector v{};
    ASSERT_EQ(_llh2xyz(&p, &v), 1);
    EXPECT_LT(geo_vector_length(v, refGeocentric(p)), 1e-8) << p.lat / kDeg << " " << p.lon / kDeg;
  }
}

TEST(EllipsoidConversions, GeocentricToGeodeticMatchesReference)
{
  // With a tight tolerance the iteration reaches the reference to the nanometre; at the 5e-10 rad
  // the local-frame conversion uses, the latitude may stop up to a few micrometres short.
  struct Case {
    double tol;
    double metres;
  } cases[] = {{1e-14, 1e-8}, {5e-10, 5e-5}, {5e-9, 5e-4}};
  for (const Case& c : cases) {
    for (const geo_llh& p : samplePositions()) {
      const geo_vector v = refGeocentric(p);
      geo_llh out{};
      ASSERT_EQ(_xyz2llh(&v, &out, c.tol), 1);
      double m = 0, n = 0;
      _wgs84curvature(p.lat, m, n);
      EXPECT_LT(std::fabs(out.lat - p.lat) * (m + p.height), c.metres) << c.tol << " " << p.lat / kDeg;
      EXPECT_LT(std::fabs(angleDiff(out.lon, p.lon)) * (n + p.height) * std::cos(p.lat), c.metres);
      EXPECT_LT(std::fabs(out.height - p.height), c.metres) << c.tol << " " << p.lat / kDeg;
    }
  }
}

TEST(EllipsoidConversions, FirstApproximationAndPolarHeight)
{
  // A point on the surface at 60 degrees: the first estimate is exact for zero height, so tol 10
  // (no iteration) already gives it; a raised point shows the estimate is not iterated.
  const geo_vector surface = refGeocentric(llhDeg(60, 20, 0));
  geo_llh out{};
  ASSERT_EQ(_xyz2llh(&surface, &out, 10), 1);
  EXPECT_NEAR(out.lat, 60 * kDeg, 1e-12);
  const geo_vector raised = refGeocentric(llhDeg(60, 20, 20000));
  geo_llh first{}, iterated{};
  ASSERT_EQ(_xyz2llh(&raised, &first, 10), 1);
  ASSERT_EQ(_xyz2llh(&raised, &iterated, 1e-14), 1);
  EXPECT_GT(std::fabs(first.lat - iterated.lat), 1e-8);
  EXPECT_NEAR(iterated.lat, 60 * kDeg, 1e-14);

  // On the polar axis the height comes from z.
  const geo_vector pole{0, 0, 6356752.314245179 + 12.5};
  ASSERT_EQ(_xyz2llh(&pole, &out, 5e-10), 1);
  EXPECT_NEAR(out.lat, kPi / 2, 1e-15);
  EXPECT_NEAR(out.height, 12.5, 1e-6);
}

TEST(EllipsoidConversions, NonConvergingInputReturnsZero)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const geo_vector bad{nan, 1, 1};
  geo_llh out{1, 2, 3};
  EXPECT_EQ(_xyz2llh(&bad, &out, 5e-10), 0);
  EXPECT_EQ(out.lat, 1);
  // A negative tolerance can never be met: the pass limit ends the iteration.
  const geo_vector v = refGeocentric(llhDeg(30, 30, 0));
  EXPECT_EQ(_xyz2llh(&v, &out, -1), 0);
}

TEST(EllipsoidConversions, CurvatureRadiiMatchReference)
{
  const GeographicLib::Ellipsoid wgs(GeographicLib::Constants::WGS84_a(),
                                     GeographicLib::Constants::WGS84_f());
  for (double latDeg : {-90.0, -60.0, -1.0, 0.0, 33.3, 80.0, 90.0}) {
    double m = 0, n = 0;
    _wgs84curvature(latDeg * kDeg, m, n);
    EXPECT_NEAR(m, wgs.MeridionalCurvatureRadius(latDeg), 1e-8) << latDeg;
    EXPECT_NEAR(n, wgs.TransverseCurvatureRadius(latDeg), 1e-8) << latDeg;
  }
}

TEST(EllipsoidLocalFrame, NorthEastUpMatchesReference)
{
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> offset(-10000, 10000), up(-300, 300);
  for (const geo_llh& o : samplePositions()) {
    const geo_vector origin = refGeocentric(o);
    double lat = 0, lon = 0, h = 0;
    std::vector<double> rot(9);
    Geocentric::WGS84().Reverse(origin.x, origin.y, origin.z, lat, lon, h, rot);
    // rot holds the east, north and up unit vectors as columns in geocentric terms.
    const geo_vector d{offset(rng), offset(rng), up(rng)};
    const geo_vector p{origin.x + d.x, origin.y + d.y, origin.z + d.z};
    geo_nee out{};
    ASSERT_EQ(_xyz2nez(&origin, &p, &out), 1);
    const double east = rot[0] * d.x + rot[3] * d.y + rot[6] * d.z;
    const double north = rot[1] * d.x + rot[4] * d.y + rot[7] * d.z;
    const double upRef = rot[2] * d.x + rot[5] * d.y + rot[8] * d.z;
    // The frame's latitude converges to 5e-10 rad between passes, which leaves it within about
    // 4e-12 rad: a nanometre plus that angle over the length of the difference.
    const double tol = 1e-9 + 4e-12 * geo_vector_len(d);
    EXPECT_NEAR(out.north, north, tol) << o.lat / kDeg;
    EXPECT_NEAR(out.east, east, tol) << o.lat / kDeg;
    EXPECT_NEAR(out.elev, upRef, tol) << o.lat / kDeg;
  }
}

TEST(EllipsoidLocalFrame, PointAlongNormalIsStraightUp)
{
  const geo_llh o = llhDeg(47.3, 8.5, 400);
  geo_llh above = o;
  above.height += 1;
  const geo_vector origin = refGeocentric(o);
  const geo_vector p = refGeocentric(above);
  geo_nee out{};
  ASSERT_EQ(_xyz2nez(&origin, &p, &out), 1);
  EXPECT_NEAR(out.north, 0, 1e-9);
  EXPECT_NEAR(out.east, 0, 1e-9);
  EXPECT_NEAR(out.elev, 1, 1e-9);
}

TEST(EllipsoidLocalFrame, OriginAtCentreLeavesOutputAndFails)
{
  const geo_vector centre{0, 0, 0};
  const geo_vector p{1, 2, 3};
  geo_nee out{5, 6, 7};
  EXPECT_EQ(_xyz2nez(&centre, &p, &out), 0);
  EXPECT_EQ(out.north, 5);
  EXPECT_EQ(out.east, 6);
  EXPECT_EQ(out.elev, 7);
}

TEST(EllipsoidCovariance, LocalCovarianceIsTheRotatedMatrix)
{
  // At latitude 0, longitude 0 north is geocentric z, east is y and up is x; each element of the
  // six-value order must land in its place.
  const geo_vector p{6378137, 0, 0};
  struct Case {
    double cov[6]; // xx, yy, zz, xy, xz, yz
    double neu[6]; // nn, ee, uu, ne, nu, eu
  } cases[] = {
      {{1, 2, 3, 0, 0, 0}, {3, 2, 1, 0, 0, 0}},
      {{0, 0, 0, 0.5, 0, 0}, {0, 0, 0, 0, 0, 0.5}},
      {{0, 0, 0, 0, 0.25, 0}, {0, 0, 0, 0, 0.25, 0}},
      {{0, 0, 0, 0, 0, 0.125}, {0, 0, 0, 0.125, 0, 0}},
  };
  for (const Case& c : cases) {
    double out[6] = {};
    ASSERT_EQ(Varxyz2varneu(&p, c.cov, out), 1);
    for (int i = 0; i < 6; ++i)
      EXPECT_NEAR(out[i], c.neu[i], 1e-15) << i;
  }
}

TEST(EllipsoidCovariance, MatchesReferenceRotationAndCurvature)
{
  const GeographicLib::Ellipsoid wgs(GeographicLib::Constants::WGS84_a(),
                                     GeographicLib::Constants::WGS84_f());
  std::mt19937_64 rng(99);
  std::uniform_real_distribution<double> u(-1, 1);
  for (const geo_llh& g : samplePositions()) {
    if (std::fabs(g.lat) > 89.9 * kDeg)
      continue; // longitude variance is unbounded at the pole
    // A random positive-definite covariance A * A^T.
    double a[3][3];
    for (auto& row : a)
      for (double& x : row)
        x = u(rng);
    double c[3][3] = {};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k)
          c[i][j] += a[i][k] * a[j][k];
    const double cov[6] = {c[0][0], c[1][1], c[2][2], c[0][1], c[0][2], c[1][2]};
    const geo_vector p = refGeocentric(g);
    double lat = 0, lon = 0, h = 0;
    std::vector<double> rot(9);
    Geocentric::WGS84().Reverse(p.x, p.y, p.z, lat, lon, h, rot);
    // Rows north, east, up from the reference's east, north, up columns.
    const double r[3][3] = {{rot[1], rot[4], rot[7]}, {rot[0], rot[3], rot[6]}, {rot[2], rot[5], rot[8]}};
    double ref[3][3] = {};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k)
          for (int l = 0; l < 3; ++l)
            ref[i][j] += r[i][k] * c[k][l] * r[j][l];
    double neu[6] = {}, llh[6] = {};
    ASSERT_EQ(Varxyz2varneu(&p, cov, neu), 1);
    ASSERT_EQ(Varxyz2varllh(&p, cov, llh), 1);
    const double expected[6] = {ref[0][0], ref[1][1], ref[2][2], ref[0][1], ref[0][2], ref[1][2]};
    const double sLat = wgs.MeridionalCurvatureRadius(lat) + h;
    const double sLon = (wgs.TransverseCurvatureRadius(lat) + h) * std::cos(lat * kDeg);
    const double scale[6] = {sLat * sLat, sLon * sLon, 1, sLat * sLon, sLat, sLon};
    for (int i = 0; i < 6; ++i) {
      // The latitude is taken at the 5e-9 rad convergence of the covariance functions.
      EXPECT_NEAR(neu[i], expected[i], 1e-9) << i;
      EXPECT_NEAR(llh[i] * scale[i], expected[i], 1e-9) << i << " at " << lat;
    }
  }
}

TEST(EllipsoidCovariance, UnconvertiblePositionFailsWithoutWriting)
{
  const geo_vector centre{0, 0, 0};
  const double cov[6] = {1, 1, 1, 0, 0, 0};
  double out[6] = {9, 9, 9, 9, 9, 9};
  EXPECT_EQ(Varxyz2varneu(&centre, cov, out), 0);
  EXPECT_EQ(Varxyz2varllh(&centre, cov, out), 0);
  EXPECT_EQ(out[0], 9);
}

TEST(EllipsoidEquality, ComparesGeocentricDistance)
{
  struct Case {
    geo_llh a, b;
    int expected;
  } cases[] = {
      {llhDeg(10, 20, 30), llhDeg(10, 20, 30.0004), 1},
      {llhDeg(10, 20, 30), llhDeg(10, 20, 30.0006), 0},
      {llhDeg(10, 20, 30), geo_llh{10 * kDeg + 5e-11, 20 * kDeg, 30}, 1}, // about 0.32 mm north
      {llhDeg(10, 20, 30), geo_llh{10 * kDeg + 1e-10, 20 * kDeg, 30}, 0}, // about 0.64 mm north
      {llhDeg(0, 180, 0), llhDeg(0, -180, 0), 1},                         // the same meridian
      {geo_llh{0, 0, 0}, geo_llh{0, 0, 0.0001}, 1},                       // the all-zero position counts
      {geo_llh{0, 0, 0}, geo_llh{0, 0, 1}, 0},
      {geo_llh{0, 0, 0}, geo_llh{0, 0, 0}, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(llh_equal(c.a, c.b), c.expected) << c.a.lat << " " << c.b.lat << " " << c.b.height;
}

TEST(EllipsoidSphere, DocumentedDistanceAndBearing)
{
  EXPECT_NEAR(geo_vincenty_distance(llhDeg(0, 0), llhDeg(0, 1)), 6371000 * kPi / 180, 1e-6);
  EXPECT_NEAR(geo_vincenty_distance(llhDeg(0, 0), llhDeg(0, 1)), 111194.93, 0.01);
  EXPECT_NEAR(geo_vincenty_bearing(llhDeg(0, 0), llhDeg(0, 1)), kPi / 2, 1e-15);
  EXPECT_EQ(geo_vincenty_distance(llhDeg(0, 0, 5), llhDeg(0, 0, 500)), 0); // heights ignored
}

TEST(EllipsoidSphere, HaversineMatchesGreatCircleReference)
{
  // GeographicLib's geodesic on a sphere (flattening 0) is the great circle.
  const Geodesic sphere(6371000, 0);
  const std::vector<geo_llh> pts = samplePositions();
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> azi(0, 360), dist(1, 5e6);
  for (const geo_llh& a : pts) {
    double lat2 = 0, lon2 = 0;
    sphere.Direct(a.lat / kDeg, a.lon / kDeg, azi(rng), dist(rng), lat2, lon2);
    const geo_llh b = llhDeg(lat2, lon2);
    double s12 = 0, azi1 = 0, azi2 = 0;
    sphere.Inverse(a.lat / kDeg, a.lon / kDeg, lat2, lon2, s12, azi1, azi2);
    EXPECT_NEAR(geo_vincenty_distance(a, b), s12, 1e-4) << a.lat / kDeg;
    if (std::fabs(a.lat) < 89.99 * kDeg && s12 > 1) {
      EXPECT_NEAR(angleDiff(geo_vincenty_bearing(a, b), azi1 * kDeg), 0, 1e-9) << a.lat / kDeg;
    }
    const double bearing = geo_vincenty_bearing(a, b);
    EXPECT_GE(bearing, 0);
    EXPECT_LT(bearing, 2 * kPi);
  }
}

TEST(EllipsoidGeodesic, DirectProblemMatchesReference)
{
  const Geodesic& wgs = Geodesic::WGS84();
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> azi(0, 360), dist(0, 5e6);
  struct Start {
    geo_llh p;
    double aziDeg;
    double dist;
  };
  std::vector<Start> starts = {
      {llhDeg(0, 0), 90, 5e6},         // along the equator
      {llhDeg(0, 179.5), 90, 2e5},     // across the antimeridian
      {llhDeg(0, 10), 0, 5e6},         // along a meridian
      {llhDeg(89.9, 0), 0, 1e5},       // over the pole
      {llhDeg(-89.95, 120), 200, 3e6}, // away from the south pole
      {llhDeg(45, -179.9), 270, 1e6},  // westward across the antimeridian
      {llhDeg(30, 40), 45, 0},         // zero distance
      {llhDeg(-20, 60), 135, 1},       // one metre
  };
  for (const geo_llh& p : samplePositions())
    if (std::fabs(p.lat) < 89.9 * kDeg)
      starts.push_back({p, azi(rng), dist(rng)});
  for (const Start& s : starts) {
    double lat2 = 0, lon2 = 0, azi2 = 0;
    wgs.Direct(s.p.lat / kDeg, s.p.lon / kDeg, s.aziDeg, s.dist, lat2, lon2, azi2);
    geo_llh out{};
    double finalAzimuth = 0;
    geo_vincenty_direct(s.p, s.aziDeg * kDeg, s.dist, finalAzimuth, out);
    EXPECT_EQ(out.height, s.p.height);
    geo_llh ref = llhDeg(lat2, lon2, s.p.height);
    EXPECT_LT(chord(out, ref), 1e-4) << s.p.lat / kDeg << " " << s.p.lon / kDeg << " " << s.aziDeg << " "
                                     << s.dist;
    if (std::fabs(lat2) < 89.9) {
      EXPECT_NEAR(angleDiff(finalAzimuth, azi2 * kDeg), 0, 1e-9) << s.p.lat / kDeg << " " << s.aziDeg;
    }
  }
}

TEST(EllipsoidGeodesic, DirectProblemEndsForNonFiniteInput)
{
  // The bounded iteration returns, and the result is no position a caller could take for a
  // real one: its coordinates are not numbers.
  const struct {
    double azimuth;
    double dist;
  } cases[] = {{1.0, std::numeric_limits<double>::infinity()},
               {std::numeric_limits<double>::quiet_NaN(), 1000},
               {1.0, std::numeric_limits<double>::quiet_NaN()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.azimuth << " " << c.dist);
    geo_llh out{};
    double az = 0;
    geo_vincenty_direct(llhDeg(10, 10, 5), c.azimuth, c.dist, az, out);
    EXPECT_FALSE(std::isfinite(out.lat) && std::isfinite(out.lon));
    EXPECT_EQ(out.height, 5);
  }
}

TEST(EllipsoidGeodesic, CrossTrackDistanceIsSignedOffsetFromGeodesic)
{
  // Points built with the reference at a known offset to the left or right of the geodesic; the
  // result measures that offset on the sphere, so it agrees to the sphere's scale error (< 0.6 %).
  const Geodesic& wgs = Geodesic::WGS84();
  struct Case {
    geo_llh a, b;
    double along;  // metres from a to the foot
    double offset; // metres, positive to the left
  } cases[] = {
      {llhDeg(0, 0), llhDeg(0, 10), 5e5, 1000},       {llhDeg(0, 0), llhDeg(0, 10), 5e5, -1000},
      {llhDeg(47, 8), llhDeg(48, 9), 3e4, 250},       {llhDeg(47, 8), llhDeg(48, 9), 3e4, -12.5},
      {llhDeg(-33, 151), llhDeg(-37, 145), 2e5, 5e4}, {llhDeg(60, 179), llhDeg(61, -178), 1e5, -2e4},
      {llhDeg(85, 0), llhDeg(85, 90), 2e5, 3000},     {llhDeg(10, 20), llhDeg(12, 22), 1e5, 0},
  };
  for (const Case& c : cases) {
    const GeographicLib::GeodesicLine line =
        wgs.InverseLine(c.a.lat / kDeg, c.a.lon / kDeg, c.b.lat / kDeg, c.b.lon / kDeg);
    double fLat = 0, fLon = 0, fAzi = 0;
    line.Position(c.along, fLat, fLon, fAzi);
    double pLat = fLat, pLon = fLon;
    if (c.offset != 0)
      wgs.Direct(fLat, fLon, fAzi + (c.offset > 0 ? -90 : 90), std::fabs(c.offset), pLat, pLon);
    const double r = geo_vincenty_crosstrack(c.a, c.b, llhDeg(pLat, pLon));
    ASSERT_NE(r, GEO_UNSET);
    EXPECT_NEAR(r, c.offset, std::fabs(c.offset) * 0.006 + 0.01) << c.a.lat / kDeg << " " << c.offset;
  }
}

TEST(EllipsoidGeodesic, CrossTrackAgreesWithReferenceOnRandomTracks)
{
  // Tracks up to 5000 km anywhere short of the poles, feet anywhere along them, offsets up to 50 km
  // on either side. The spherical distance differs from the ellipsoid's by at most the ratio of the
  // sphere's radius to the meridian radius at the equator (0.56 %).
  const Geodesic& wgs = Geodesic::WGS84();
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> lat(-85, 85), lon(-180, 180), azi(0, 360), len(1e3, 5e6), frac(0, 1),
      off(-5e4, 5e4);
  for (int i = 0; i < 2000; ++i) {
    const double lat1 = lat(rng), lon1 = lon(rng);
    double lat2 = 0, lon2 = 0;
    wgs.Direct(lat1, lon1, azi(rng), len(rng), lat2, lon2);
    const GeographicLib::GeodesicLine line = wgs.InverseLine(lat1, lon1, lat2, lon2);
    double fLat = 0, fLon = 0, fAzi = 0;
    line.Position(frac(rng) * line.Distance(), fLat, fLon, fAzi);
    const double offset = off(rng);
    double pLat = 0, pLon = 0;
    wgs.Direct(fLat, fLon, fAzi + (offset > 0 ? -90 : 90), std::fabs(offset), pLat, pLon);
    const double r = geo_vincenty_crosstrack(llhDeg(lat1, lon1), llhDeg(lat2, lon2), llhDeg(pLat, pLon));
    ASSERT_NE(r, GEO_UNSET) << i;
    EXPECT_NEAR(r, offset, std::fabs(offset) * 0.006 + 0.01)
        << lat1 << "," << lon1 << " to " << lat2 << "," << lon2;
  }
}

TEST(EllipsoidGeodesic, CrossTrackSearchEndsOnDegenerateInput)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto start = std::chrono::steady_clock::now();
  // Far from the line (where a fixed step converges very slowly), on the start point, along a
  // zero-length line, and with a non-number: every call must return promptly.
  const double far = geo_vincenty_crosstrack(llhDeg(0, 0), llhDeg(0, 1), llhDeg(60, 100));
  EXPECT_TRUE(far == GEO_UNSET || std::isfinite(far));
  EXPECT_NEAR(geo_vincenty_crosstrack(llhDeg(10, 10), llhDeg(11, 11), llhDeg(10, 10)), 0, 1e-6);
  const double same = geo_vincenty_crosstrack(llhDeg(10, 10), llhDeg(10, 10), llhDeg(10.1, 10));
  EXPECT_TRUE(same == GEO_UNSET || std::isfinite(same));
  EXPECT_EQ(geo_vincenty_crosstrack(llhDeg(0, 0), llhDeg(0, 1), geo_llh{nan, 0, 0}), GEO_UNSET);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}
