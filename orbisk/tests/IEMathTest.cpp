/*
 * Conversions between earth-centred x, y, z in metres and latitude, longitude and height are
 * tested in both directions, followed by point arithmetic and the two ellipsoid radii. Angles are
 * in radians, with latitude in x, longitude in y and height in z. A conversion returns 1 when it
 * succeeds; when it returns 0, the output must be as it was before.
 */
#include "orbisk/ieObjects/IEMath.h"

#include <GeographicLib/Geocentric.hpp>
#include <gtest/gtest.h>

#include <cmath>

using namespace IEMath;

namespace {
constexpr double kDeg = M_PI / 180.0;
}

TEST(IEMath, WorkedConversions)
{
  CIEPosition3D llh(9, 9, 9);
  // The WGS84 equatorial radius along X is latitude 0, longitude 0, height 0; the nines in llh
  // show that all three get written.
  ASSERT_EQ(_xyz2llh(CIEPosition3D(6378137, 0, 0), llh, 1e-11), 1);
  EXPECT_NEAR(llh.x, 0.0, 1e-15);
  EXPECT_NEAR(llh.y, 0.0, 1e-15);
  EXPECT_NEAR(llh.z, 0.0, 1e-9);

  CIEPosition3D untouched(9, 9, 9);
  EXPECT_EQ(_xyz2llh(CIEPosition3D(0, 0, 0), untouched, 1e-11), 0);
  EXPECT_EQ(untouched, CIEPosition3D(9, 9, 9));
  EXPECT_EQ(_llh2xyz(CIEPosition3D(0.5, 0.5, IECoords::kUndefined), untouched), 0);
  // An all-zero triple is refused, even though it could be read as a place on the equator.
  EXPECT_EQ(_llh2xyz(CIEPosition3D(0, 0, 0), untouched), 0);
  EXPECT_EQ(untouched, CIEPosition3D(9, 9, 9));

  // A pole: the height comes from Z above 80 degrees.
  ASSERT_EQ(_xyz2llh(CIEPosition3D(0, 0, 6356752.314245 + 100), llh, 1e-12), 1);
  EXPECT_NEAR(llh.x, M_PI / 2, 1e-12);
  EXPECT_NEAR(llh.z, 100.0, 1e-3);

  // A coarse tolerance takes the first approximation; a tolerance never met ends in 0.
  CIEPosition3D first;
  ASSERT_EQ(_xyz2llh(CIEPosition3D(4000000, 1000000, 4800000), first, 10.0), 1);
  CIEPosition3D fine;
  ASSERT_EQ(_xyz2llh(CIEPosition3D(4000000, 1000000, 4800000), fine, 1e-12), 1);
  EXPECT_NE(first.x, fine.x);
  EXPECT_NEAR(first.x, fine.x, 1e-4);
  CIEPosition3D never(7, 7, 7);
  EXPECT_EQ(_xyz2llh(CIEPosition3D(4000000, 1000000, 4800000), never, -1.0), 0);
  EXPECT_EQ(never, CIEPosition3D(7, 7, 7));
}

TEST(IEMath, ConversionsAgreeWithTheReferenceGeocentricConversion)
{
  const GeographicLib::Geocentric& reference = GeographicLib::Geocentric::WGS84();
  // Guards against a grid that compares nothing: 38 latitudes * 27 longitudes * 4 heights give
  // 4104.
  int compared = 0;
  for (double lat = -89.5; lat <= 89.5; lat += 4.75) {
    for (double lon = -179.0; lon <= 180.0; lon += 13.3) {
      for (double h : {-100.0, 0.0, 523.25, 8848.0}) {
        double X, Y, Z;
        reference.Forward(lat, lon, h, X, Y, Z);
        CIEPosition3D xyz;
        ASSERT_EQ(_llh2xyz(CIEPosition3D(lat * kDeg, lon * kDeg, h), xyz), 1);
        ASSERT_NEAR(xyz.x, X, 1e-6) << lat << " " << lon << " " << h;
        ASSERT_NEAR(xyz.y, Y, 1e-6) << lat << " " << lon << " " << h;
        ASSERT_NEAR(xyz.z, Z, 1e-6) << lat << " " << lon << " " << h;

        CIEPosition3D llh;
        ASSERT_EQ(_xyz2llh(CIEPosition3D(X, Y, Z), llh, 1e-12), 1);
        // 1e-6 m on the ground in latitude and longitude, and in height.
        ASSERT_NEAR(llh.x * 6378137.0, lat * kDeg * 6378137.0, 1e-6) << lat << " " << lon << " " << h;
        // The remainder treats longitudes a full turn apart as equal, and the cosine turns the
        // angle into ground distance, since meridians converge towards the poles.
        ASSERT_NEAR(std::remainder(llh.y - lon * kDeg, 2 * M_PI) * 6378137.0 * std::cos(lat * kDeg), 0.0, 1e-6);
        ASSERT_NEAR(llh.z, h, 1e-6) << lat << " " << lon << " " << h;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 1000);
}

TEST(IEMath, PointArithmeticAndRadii)
{
  DPoint3D a(1, 2, 3), b(4, 5, 6);
  DPoint3D c;
  c = a;
  EXPECT_EQ((b - a).x, 3.0);
  EXPECT_EQ((a + b).z, 9.0);
  EXPECT_EQ((a * 2).y, 4.0);
  EXPECT_EQ((b / 2).x, 2.0);
  const DPoint3D cross = DPoint3D(1, 0, 0).Cross(DPoint3D(0, 1, 0));
  EXPECT_EQ(cross.z, 1.0);
  EXPECT_EQ(DPoint3D(3, 4, 0).Length(), 5.0);
  EXPECT_EQ(c.z, 3.0);
  EXPECT_NEAR(PrimeVerticalRadius(0), 6378137.0, 1e-9);
  EXPECT_NEAR(MeridianRadius(0), 6335439.327292829, 1e-6);
  // The meridian radius grows from about 6335 km at the equator to 6400 km at the pole.
  EXPECT_GT(MeridianRadius(M_PI / 2), PrimeVerticalRadius(0));
}
