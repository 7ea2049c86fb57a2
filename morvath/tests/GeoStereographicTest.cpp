/*
 * Checks a stereographic projection against PROJ, against its own inverse and against fixed
 * results at the false origin. One table of four centres feeds three of the tests, so a point
 * added there is both compared with PROJ and sent forward and back. The table holds degrees, which
 * each test multiplies by kDeg because the projection takes radians; grid values are in metres.
 * The remaining tests cover longitudes across the 180th meridian, the choice of aspect, unset
 * input and the ellipsoid's derived values.
 */
#include "morvath/GeoStereographic.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;
constexpr double kWgs84A = 6378137.0;
// The flattening itself, not its inverse: 1 / 298.257223563.
constexpr double kWgs84F = 0.0033528106647474805;

struct Aspect {
  const char* name;
  double lat0, lon0; // degrees
  stereo_Region region;
  // The point opposite the centre has no image in a stereographic plane, so it cannot be listed:
  // for the north polar entry that is latitude -90.
  std::vector<std::pair<double, double>> points; // degrees lat, lon
};

const std::vector<Aspect>& Aspects()
{
  static const std::vector<Aspect> aspects = {
      {"north polar", 90, -45, stereo_NorthPolar, {{80, -40}, {60, 100}, {89.9, 10}, {45, -170}}},
      {"south polar", -90, 30, stereo_SouthPolar, {{-80, 25}, {-60, -100}, {-89.5, 170}, {-70, 30}}},
      {"equatorial", 0, 12, stereo_Equatorial, {{1, 13}, {-20, -10}, {45, 40}, {0, 12.5}}},
      {"oblique", 52.3, 5.1, stereo_Oblique, {{52.31, 5.12}, {50, 0}, {60, 20}, {-10, 30}}},
  };
  return aspects;
}

// PROJ's ellipsoidal stereographic (not the double stereographic) with the same centre.
PJ* ProjStere(PJ_CONTEXT* ctx, const Aspect& a, double falseNorth, double falseEast)
{
  // std::to_string writes six decimals, so 52.3 becomes 52.300000. A centre given more finely than
  // that would be rounded here but not in the projection under test, and the two would disagree.
  const std::string def = "+proj=stere +lat_0=" + std::to_string(a.lat0) +
                          " +lon_0=" + std::to_string(a.lon0) + " +k_0=1 +x_0=" + std::to_string(falseEast) +
                          " +y_0=" + std::to_string(falseNorth) + " +ellps=WGS84 +units=m";
  // The caller owns the result and must destroy it before the context; a definition PROJ rejects
  // gives null.
  return proj_create(ctx, def.c_str());
}

} // namespace

TEST(GeoStereographic, AgreesWithReferenceProjectionInAllFourAspects)
{
  PJ_CONTEXT* ctx = proj_context_create();
  CGeoEllipsoid wgs84(kWgs84A, kWgs84F);
  // Two different offsets, so that north and east exchanged would show.
  const double falseNorth = 1000.0, falseEast = 2000.0;
  for (const Aspect& a : Aspects()) {
    CGeoStereographic stereo({a.lat0 * kDeg, a.lon0 * kDeg, 0}, {falseNorth, falseEast, 0}, 1.0, wgs84);
    EXPECT_EQ(stereo.Region(), a.region) << a.name;
    PJ* pj = ProjStere(ctx, a, falseNorth, falseEast);
    ASSERT_NE(pj, nullptr) << a.name;
    for (auto [lat, lon] : a.points) {
      geo_nee grid{};
      stereo.Forward({lat * kDeg, lon * kDeg, 12.5}, grid);
      // PROJ takes longitude before latitude and returns east in x and north in y, the reverse of
      // the order in geo_llh and geo_nee.
      PJ_COORD ref = proj_trans(pj, PJ_FWD, proj_coord(proj_torad(lon), proj_torad(lat), 0, 0));
      EXPECT_NEAR(grid.east, ref.xy.x, 1e-6) << a.name << " " << lat << "," << lon;
      EXPECT_NEAR(grid.north, ref.xy.y, 1e-6) << a.name << " " << lat << "," << lon;
      EXPECT_EQ(grid.elev, 12.5);
    }
    proj_destroy(pj);
  }
  proj_context_destroy(ctx);
}

TEST(GeoStereographic, ForwardThenReverseReturnsThePositionInAllFourAspects)
{
  CGeoEllipsoid wgs84(kWgs84A, kWgs84F);
  for (const Aspect& a : Aspects()) {
    // A scale other than 1 and offsets of opposite sign make the reverse undo both.
    CGeoStereographic stereo({a.lat0 * kDeg, a.lon0 * kDeg, 0}, {500, -300, 0}, 0.9996, wgs84);
    for (auto [lat, lon] : a.points) {
      const geo_llh start{lat * kDeg, lon * kDeg, -7.0};
      geo_nee grid{};
      stereo.Forward(start, grid);
      geo_llh back{};
      stereo.Reverse(grid, back);
      // The latitude iteration stops at steps below 1e-10 rad; what remains is a small part of that.
      EXPECT_NEAR(back.lat, start.lat, 5e-12) << a.name << " " << lat << "," << lon;
      // The remainder folds the difference into half a turn either way, so 190 degrees against
      // -170 counts as equal. Whole turns are caught by the next test.
      EXPECT_NEAR(std::remainder(back.lon - start.lon, 2 * kPi), 0.0, 1e-12) << a.name << " " << lat;
      EXPECT_EQ(back.height, -7.0);
    }
  }
}

// A plane centred at or near the 180th meridian, or a polar one, reaches across it: a position
// on the far side comes back with the longitude it went in with, in -180 to 180 degrees, not a
// turn away from it.
TEST(GeoStereographic, ReverseGivesTheLongitudeWithinHalfATurn)
{
  struct Case {
    const char* label;
    double lat0, lon0; // degrees
    double lat, lon;   // degrees, the position mapped and brought back
  };
  // In the third case the point lies 0.0025 degrees east of the centre: 179.9995 + 0.0025 =
  // 180.002, which has to come back as -179.998.
  const Case cases[] = {
      {"oblique at +180, point west of it", -16.8, 180.0, -16.8, -179.999},
      {"oblique at -180, point east of it", -16.8, -180.0, -16.8, 179.999},
      {"oblique beside 180, point across it", 64.0, 179.9995, 64.001, -179.998},
      {"oblique beside -180, point across it", 64.0, -179.9995, 63.999, 179.998},
      {"equatorial beside 180", 0.0, -179.99, 0.5, 179.98},
      {"north polar", 90.0, 170.0, 80.0, -170.0},
      {"south polar", -90.0, -150.0, -75.0, 100.0},
  };
  CGeoEllipsoid wgs84(kWgs84A, kWgs84F);
  for (const Case& c : cases) {
    CGeoStereographic stereo({c.lat0 * kDeg, c.lon0 * kDeg, 0}, {1000, 2000, 0}, 1.0, wgs84);
    const geo_llh start{c.lat * kDeg, c.lon * kDeg, 0.0};
    geo_nee grid{};
    stereo.Forward(start, grid);
    geo_llh back{};
    stereo.Reverse(grid, back);
    EXPECT_NEAR(back.lat, start.lat, 5e-12) << c.label;
    // Compared without folding, so a longitude one turn away fails.
    EXPECT_NEAR(back.lon, start.lon, 1e-12) << c.label;
    EXPECT_LE(std::fabs(back.lon), kPi) << c.label;
  }
}

TEST(GeoStereographic, OriginMapsExactlyToFalseOriginAndBack)
{
  CGeoEllipsoid wgs84(kWgs84A, kWgs84F);
  for (const Aspect& a : Aspects()) {
    const geo_llh origin{a.lat0 * kDeg, a.lon0 * kDeg, 3};
    CGeoStereographic stereo(origin, {1234.5, 678.25, 0}, 1.0, wgs84);
    geo_nee grid{};
    stereo.Forward(origin, grid);
    EXPECT_NEAR(grid.north, 1234.5, 1e-9) << a.name;
    EXPECT_NEAR(grid.east, 678.25, 1e-9) << a.name;
    geo_llh back{};
    // At the false origin the distance from the centre is zero and gives no direction, and at a
    // pole every longitude is the same place. The centre's own longitude is the answer expected,
    // -45 degrees for the north polar entry.
    stereo.Reverse({1234.5, 678.25, 3}, back);
    EXPECT_NEAR(back.lat, origin.lat, 1e-12) << a.name;
    EXPECT_NEAR(back.lon, origin.lon, 1e-12) << a.name;
  }
}

TEST(GeoStereographic, AspectFollowsOriginLatitudeWithinTolerance)
{
  CGeoEllipsoid wgs84(kWgs84A, kWgs84F);
  struct Case {
    double lat;
    stereo_Region region;
  };
  // Radians: 5e-11 is about 0.3 mm on the ground and still counts as on the equator or at the
  // pole, while 2e-10 from the equator is already oblique.
  const std::vector<Case> cases = {{0.0, stereo_Equatorial},
                                   {5e-11, stereo_Equatorial},
                                   {2e-10, stereo_Oblique},
                                   {kPi / 2 - 5e-11, stereo_NorthPolar},
                                   {-kPi / 2 + 5e-11, stereo_SouthPolar},
                                   {-0.7, stereo_Oblique}};
  for (const Case& c : cases) {
    CGeoStereographic stereo({c.lat, 0, 0}, {0, 0, 0}, 1.0, wgs84);
    EXPECT_EQ(stereo.Region(), c.region) << c.lat;
  }
}

TEST(GeoStereographic, UnsetInputGivesAllUnsetOutput)
{
  CGeoEllipsoid wgs84(kWgs84A, kWgs84F);
  CGeoStereographic stereo({0.8, 0.1, 0}, {0, 0, 0}, 1.0, wgs84);
  // Filled beforehand so that an output left untouched fails. Only the latitude is unset, yet the
  // valid longitude and height must not come through either.
  geo_nee grid{1, 2, 3};
  stereo.Forward({GEO_UNSET, 0.1, 5}, grid);
  EXPECT_EQ(grid.north, GEO_UNSET);
  EXPECT_EQ(grid.east, GEO_UNSET);
  EXPECT_EQ(grid.elev, GEO_UNSET);
  geo_llh llh{1, 2, 3};
  stereo.Reverse({GEO_UNSET, 10, 5}, llh);
  EXPECT_EQ(llh.lat, GEO_UNSET);
  EXPECT_EQ(llh.lon, GEO_UNSET);
  EXPECT_EQ(llh.height, GEO_UNSET);
}

TEST(GeoEllipsoid, DerivesEccentricitiesFromFlattening)
{
  CGeoEllipsoid wgs84(kWgs84A, kWgs84F);
  EXPECT_EQ(wgs84.Radius(), kWgs84A);
  EXPECT_EQ(wgs84.Flattening(), kWgs84F);
  // From e = sqrt(f * (2 - f)): 0.00335281 * 1.99664719 = 0.00669438, whose root is 0.0818192.
  EXPECT_NEAR(wgs84.E(), 0.0818191908426215, 1e-15);
}
