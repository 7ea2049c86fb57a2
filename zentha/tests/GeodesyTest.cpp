// Plane geometry on the geodesy value types.
#include "zentha/Geodesy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = kPi / 2;

// The order is north, east, elevation, so ne(0, 1) lies due east of the origin. Elevation defaults
// to 0, which lets the plan-only tests leave it out.
geo_nee ne(double north, double east, double elev = 0)
{
  return geo_nee{north, east, elev};
}

// Compares exactly, with no tolerance: the marker is so small that any tolerance would also accept
// an ordinary 0. One set field is enough to make this false.
bool allUnset(const geo_nee& p)
{
  return p.north == GEO_UNSET && p.east == GEO_UNSET && p.elev == GEO_UNSET;
}

} // namespace

TEST(GeoTypes, AreThreePlainDoubles)
{
  // The static_asserts fail the build rather than the run. Triviality is what permits the memcpy
  // below, and standard layout is what gives offsetof a defined meaning.
  static_assert(std::is_trivial_v<geo_nee> && std::is_standard_layout_v<geo_nee>);
  static_assert(std::is_trivial_v<geo_llh> && std::is_trivial_v<geo_hvd> && std::is_trivial_v<geo_vector>);
  // A third member at twice the size of a double leaves no room for padding before it. The same
  // holds for the three types that follow.
  static_assert(offsetof(geo_nee, elev) == 2 * sizeof(double));
  static_assert(offsetof(geo_llh, height) == 2 * sizeof(double));
  static_assert(offsetof(geo_hvd, d) == 2 * sizeof(double));
  static_assert(offsetof(geo_vector, z) == 2 * sizeof(double));
  // Arrays of points are passed as a pointer and a count, so they must pack without gaps.
  geo_nee pts[2] = {{1, 2, 3}, {4, 5, 6}};
  // Six doubles cover two points only if there is no tail padding. raw[3] must then be the north
  // of the second point; a padded struct would put something else there.
  double raw[6];
  std::memcpy(raw, pts, sizeof raw);
  EXPECT_EQ(raw[3], 4.0);
}

// volatile makes the load and the multiplication happen at run time, under the floating-point mode
// of the running process, instead of being folded by the compiler.
TEST(GeoTypes, UnsetIsASubnormalThatSurvivesArithmeticAndCompare)
{
  // Flush-to-zero would turn the marker into 0 and break every exact comparison with it.
  volatile double v = GEO_UNSET;
  EXPECT_EQ(std::fpclassify(v), FP_SUBNORMAL);
  EXPECT_NE(v, 0.0);
  // The product has a subnormal operand and a subnormal result, so flushing either one would leave
  // 0 here and fail the next comparison.
  volatile double copy = v * 1.0;
  EXPECT_EQ(copy, GEO_UNSET);
  EXPECT_EQ(GEO_INFINITE, 2e100);
}

// Ordinary angles are brought into the range from 0 up to a turn: three turns plus 1 gives 1, and
// so does minus three turns plus 1. Values of large size are handed back as they are, so 150 and
// -150 stay although they span many turns. That rule also carries plus and minus GEO_INFINITE
// through.
TEST(GeodesyAngles, NormalisedBearingReducesAnglesAndKeepsMarkers)
{
  struct Case {
    double in;
    double expected;
  } cases[] = {
      {-0.1, kTwoPi - 0.1},
      {kTwoPi, 0.0},
      {0.0, 0.0},
      {3 * kTwoPi + 1, 1.0},
      {-3 * kTwoPi + 1, 1.0},
      {150.0, 150.0},
      {-150.0, -150.0},
      {2e100, 2e100},
      {GEO_UNSET, GEO_UNSET},
      {-GEO_INFINITE, -GEO_INFINITE},
  };
  for (const Case& c : cases) {
    const double r = geo_normalised_bearing(c.in);
    EXPECT_NEAR(r, c.expected, 1e-12) << c.in;
    // Large values that pass through must be bit-for-bit the same, which the tolerance above would
    // not prove. The size condition leaves out 0 and GEO_UNSET, which also expect themselves.
    if (c.expected == c.in && std::fabs(c.in) > 100) {
      EXPECT_EQ(r, c.in);
    }
  }
  // Checked again exactly, because within 1e-12 the marker cannot be told from 0.
  EXPECT_EQ(geo_normalised_bearing(GEO_UNSET), GEO_UNSET);
}

// Callers may rely on the result being strictly less than a turn. Doubles near 6.28 are about
// 8.9e-16 apart, so adding a turn to -4e-16 lands nearer to the turn than to the double below it.
// Without special handling the result would equal kTwoPi.
TEST(GeodesyAngles, BearingsJustWestOfNorthStayBelowAWholeTurn)
{
  // Angles a hair below zero, straight and as the bearing to a point a hair west of due north:
  // adding a turn rounds them to the turn itself.
  const double bearings[] = {
      geo_normalised_bearing(-1e-17),
      geo_normalised_bearing(-4e-16),
      geo_grid_bearing(ne(0, 0), ne(1000, -1e-14)),
      geo_grid_bearing(ne(5, 5), ne(6, 5 - 1e-16)),
  };
  for (double b : bearings) {
    EXPECT_GE(b, 0);
    EXPECT_LT(b, kTwoPi);
    // remainder gives the signed distance to the nearest whole turn, so a result slightly above 0
    // and one slightly below a turn both count as north.
    EXPECT_NEAR(std::remainder(b, kTwoPi), 0, 1e-15) << "north";
  }
}

// The four axis directions fix the sense of rotation: east is a quarter turn and west three
// quarters, not minus one quarter. Two coincident points have no direction, and the answer is then
// 0.
TEST(GeodesyAngles, GridBearingMeasuresClockwiseFromNorth)
{
  struct Case {
    geo_nee to;
    double expected;
  } cases[] = {
      {ne(1, 0), 0.0},     {ne(0, 1), kHalfPi},       {ne(-1, 0), kPi}, {ne(0, -1), 3 * kHalfPi},
      {ne(1, 1), kPi / 4}, {ne(-1, -1), 5 * kPi / 4}, {ne(0, 0), 0.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(geo_grid_bearing(ne(0, 0), c.to), c.expected, 1e-15) << c.to.north << "," << c.to.east;
}

// The plain difference between 0.1 and a turn less 0.1 is about 6.08, but the way across north is
// only 0.2. The result does not depend on the order of the bearings and reaches at most half a
// turn.
TEST(GeodesyAngles, DivergenceIsTheSmallerAngle)
{
  EXPECT_NEAR(geo_grid_divergence(0.1, kTwoPi - 0.1), 0.2, 1e-12);
  EXPECT_NEAR(geo_grid_divergence(kTwoPi - 0.1, 0.1), 0.2, 1e-12);
  EXPECT_NEAR(geo_grid_divergence(0.0, kPi), kPi, 1e-15);
  EXPECT_NEAR(geo_grid_divergence(1.0, 1.0), 0.0, 0);
  // One unset bearing on either side makes the whole result unset.
  EXPECT_EQ(geo_grid_divergence(GEO_UNSET, 1.0), GEO_UNSET);
  EXPECT_EQ(geo_grid_divergence(1.0, GEO_UNSET), GEO_UNSET);
  // North-going against east-going segments.
  EXPECT_NEAR(geo_grid_divergence(ne(0, 0), ne(5, 0), ne(2, 2), ne(2, 9)), kHalfPi, 1e-15);
}

// Swapping the bearings gives the same bisector. In the case across north, 0.1 is added before
// normalising: a bisector with a rounding error just below 0 would otherwise normalise to nearly a
// full turn and miss the expected value.
TEST(GeodesyAngles, BisectedBearingHalvesTheSmallerAngle)
{
  EXPECT_NEAR(geo_bisected_bearing(0.0, kHalfPi), kPi / 4, 1e-15);
  EXPECT_NEAR(geo_bisected_bearing(kHalfPi, 0.0), kPi / 4, 1e-15);
  // Across north: 350 and 10 degrees halve to 0, not 180.
  EXPECT_NEAR(geo_normalised_bearing(geo_bisected_bearing(kTwoPi - 0.2, 0.2) + 0.1), 0.1, 1e-12);
}

// A vertical angle beyond half a turn means the second face. It is replaced by a turn less itself,
// and the horizontal angle moves by half a turn: v = 5.28 becomes 1, and h = 0.5 becomes 3.64. The
// distance plays no part.
TEST(GeodesyAngles, NormaliseObsTurnsSecondFaceToFirst)
{
  geo_hvd o{0.5, kTwoPi - 1.0, 10};
  geo_hvd& r = geo_normalise_obs(o);
  // The change is made in place and the returned reference is the argument itself, so calls can be
  // chained.
  EXPECT_EQ(&r, &o);
  EXPECT_NEAR(o.v, 1.0, 1e-15);
  EXPECT_NEAR(o.h, 0.5 + kPi, 1e-15);
  EXPECT_EQ(o.d, 10);

  // A vertical angle of 1 is already on the first face, so both angles must come back exactly,
  // without a round trip through arithmetic.
  geo_hvd first{0.5, 1.0, 10};
  geo_normalise_obs(first);
  EXPECT_EQ(first.h, 0.5);
  EXPECT_EQ(first.v, 1.0);

  // The two angles are handled separately: 4.0 is still folded to about 2.28, while the unset
  // horizontal angle must not have half a turn added to it.
  geo_hvd noH{GEO_UNSET, 4.0, 1};
  geo_normalise_obs(noH);
  EXPECT_EQ(noH.h, GEO_UNSET);
  EXPECT_NEAR(noH.v, kTwoPi - 4.0, 1e-15);

  // Without a vertical angle the face is unknown, so nothing moves.
  geo_hvd noV{1.0, GEO_UNSET, 1};
  geo_normalise_obs(noV);
  EXPECT_EQ(noV.h, 1.0);
  EXPECT_EQ(noV.v, GEO_UNSET);
}

// The differences are 3, 4 and 12, which give whole numbers: 5 in plan and 13 along the slope.
// Only the vertical distance is signed, as second point minus first.
TEST(GeodesyDistances, PlaneDistances)
{
  const geo_nee a = ne(1, 2, 3);
  const geo_nee b = ne(4, 6, 15);
  EXPECT_DOUBLE_EQ(geo_horz_dist(a, b), 5.0);
  EXPECT_DOUBLE_EQ(geo_horz_distSq(a, b), 25.0);
  EXPECT_DOUBLE_EQ(geo_slope_dist(a, b), 13.0);
  EXPECT_DOUBLE_EQ(geo_vert_dist(a, b), 12.0);
  EXPECT_DOUBLE_EQ(geo_vert_dist(b, a), -12.0);
}

// Each axis is compared on its own. Offsets of 0.00049 in both east and elevation are about
// 0.00069 apart in space, more than the limit, and the points still count as equal.
TEST(GeodesyDistances, EqualityUsesHalfMillimetreStrictly)
{
  struct Case {
    geo_nee b;
    int expected;
  } cases[] = {
      {ne(0.0005, 0, 0), 0}, {ne(0.00049, 0, 0), 1},        {ne(0, 0.0005, 0), 0},
      {ne(0, 0, 0.0005), 0}, {ne(0, -0.00049, 0.00049), 1}, {ne(0, 0, -0.0006), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(nee_equal(ne(0, 0, 0), c.b), c.expected) << c.b.north << " " << c.b.east << " " << c.b.elev;

  EXPECT_TRUE(geo_dist_equal(GEO_UNSET, GEO_UNSET));
  EXPECT_TRUE(geo_dist_equal(1.0, 1.00049));
  // Starting from 0.0 keeps the difference at exactly the limit. Subtracting 1.0 from 1.0005 would
  // bring in a rounding error that could fall on either side.
  EXPECT_FALSE(geo_dist_equal(0.0, 0.0005));
  EXPECT_FALSE(geo_dist_equal(1.0, 1.0006));
  // An unset value compares to a set one by the same difference: near zero it is "equal".
  EXPECT_TRUE(geo_dist_equal(GEO_UNSET, 0.0001));
  EXPECT_FALSE(geo_dist_equal(GEO_UNSET, 1.0));
}

// The slope is the elevation difference over the plan distance, as an angle or as a ratio: (3, 4,
// 5) rises 5 over 5, so 45 degrees and 1. When the plan distance is tiny the slope counts as
// vertical, with the sign taken from the elevation difference.
TEST(GeodesySlopes, GradientAngleAndRatio)
{
  struct Case {
    geo_nee b;
    double angle;
    double ratio;
  } cases[] = {
      {ne(3, 4, 5), kPi / 4, 1.0},
      {ne(3, 4, -5), -kPi / 4, -1.0},
      {ne(0.00005, 0, 0), -kHalfPi, -GEO_INFINITE}, // too close horizontally, level: downward
      {ne(0, 0.00005, 2), kHalfPi, GEO_INFINITE},
      {ne(0, 0, -2), -kHalfPi, -GEO_INFINITE},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(geo_gradient(ne(0, 0, 0), c.b), c.angle, 1e-15);
    // At the size of GEO_INFINITE a tolerance of 1e-15 amounts to exact equality, so the vertical
    // cases must return the marker itself.
    EXPECT_NEAR(geo_gradient2(ne(0, 0, 0), c.b), c.ratio, 1e-15);
  }
}

// The three variants differ in how they take the climb: as an angle, as a ratio, or as a height
// difference. The distance is always measured in plan: 5 along east with a 45 degree slope moves
// the point 5 east and 5 up, not 3.5 each.
TEST(GeodesyFollow, FollowMovesAlongBearingAndSlope)
{
  geo_nee out{};
  geo_grid_follow(ne(10, 20, 30), kHalfPi, 5, kPi / 4, out);
  EXPECT_NEAR(out.north, 10, 1e-12);
  EXPECT_NEAR(out.east, 25, 1e-12);
  EXPECT_NEAR(out.elev, 35, 1e-12);

  geo_grid_follow(ne(10, 20, 30), 0, 5, kHalfPi, out);
  EXPECT_EQ(out.elev, 30); // straight up: no finite elevation change
  geo_grid_follow(ne(10, 20, 30), 0, 5, -kHalfPi, out);
  EXPECT_EQ(out.elev, 30);

  // A ratio of 0.5 over a distance of 4 adds 2 to the elevation.
  geo_grid_follow2(ne(10, 20, 30), kPi, 4, 0.5, out);
  EXPECT_NEAR(out.north, 6, 1e-12);
  EXPECT_NEAR(out.elev, 32, 1e-12);
  geo_grid_follow2(ne(10, 20, GEO_UNSET), kPi, 4, 0.0, out);
  EXPECT_EQ(out.elev, GEO_UNSET); // grade 0 leaves the elevation alone, even unset

  // Here -1.5 is added as it is and not multiplied by the distance: 30 becomes 28.5.
  geo_grid_follow3(ne(10, 20, 30), 3 * kHalfPi, 4, -1.5, out);
  EXPECT_NEAR(out.east, 16, 1e-12);
  EXPECT_EQ(out.elev, 28.5);
}

// The same object serves as start and result, so a caller can walk one point along in place. It
// goes from (1, 1, 1) to (3, 1, 3), then one further north and 5 up to (4, 1, 8).
TEST(GeodesyFollow, OutputMayBeTheInput)
{
  geo_nee p = ne(1, 1, 1);
  geo_grid_follow(p, 0, 2, kPi / 4, p);
  EXPECT_NEAR(p.north, 3, 1e-12);
  EXPECT_NEAR(p.elev, 3, 1e-12);
  geo_grid_follow3(p, 0, 1, 5, p);
  EXPECT_NEAR(p.north, 4, 1e-12);
  EXPECT_NEAR(p.elev, 8, 1e-12);
}

TEST(GeodesyObservations, ReduceObservationGivesObservedPoint)
{
  geo_nee out{};
  // Due east, 30 degrees below horizontal (zenith 120), 10 m slope, instrument 1.5 m, scale 2.
  geo_reduce_obs(geo_hvd{kHalfPi, 2 * kPi / 3, 10}, ne(100, 200, 50), 1.5, out, 2.0);
  EXPECT_NEAR(out.north, 100, 1e-12);
  // The plan distance is 10 times the sine of the zenith angle, about 8.66; the scale doubles it
  // to 17.32, which puts the point near east 217.32.
  EXPECT_NEAR(out.east, 200 + std::sin(2 * kPi / 3) * 10 * 2, 1e-12);
  EXPECT_NEAR(out.elev, 50 + 1.5 - 5, 1e-12); // the scale does not touch the vertical part
}

// A point is given whole or not at all: one missing angle or distance also clears the coordinates
// that could have been worked out.
TEST(GeodesyObservations, ReduceWithAnyUnsetPartGivesUnsetPoint)
{
  const geo_hvd cases[] = {{GEO_UNSET, 1, 1}, {1, GEO_UNSET, 1}, {1, 1, GEO_UNSET}};
  for (const geo_hvd& o : cases) {
    // Starts with real values, so a call that returned without writing would be caught.
    geo_nee out = ne(1, 2, 3);
    geo_reduce_obs(o, ne(0, 0, 0), 0, out, 1);
    EXPECT_TRUE(allUnset(out));
  }
}

// The line of sight runs from 1.6 above the station to 2.0 above the target, so it drops 47 + 2 -
// 51.6 = -2.6.
TEST(GeodesyObservations, CalcObservationInvertsReduction)
{
  const geo_nee station = ne(100, 200, 50);
  const geo_nee target = ne(130, 160, 47);
  geo_hvd obs{};
  geo_calc_obs(station, 1.6, target, 2.0, obs, 1.0);
  EXPECT_NEAR(obs.h, geo_grid_bearing(station, target), 1e-15);
  geo_nee back{};
  // The reduction takes a single height, so the target height is subtracted from the instrument
  // height: 50 - 0.4 - 2.6 gives back 47.
  geo_reduce_obs(obs, station, 1.6 - 2.0, back, 1.0);
  EXPECT_NEAR(back.north, target.north, 1e-9);
  EXPECT_NEAR(back.east, target.east, 1e-9);
  EXPECT_NEAR(back.elev, target.elev, 1e-9);
  // Straight up gives zenith 0.
  geo_calc_obs(ne(0, 0, 0), 0, ne(0, 0, 5), 0, obs, 1.0);
  EXPECT_NEAR(obs.v, 0.0, 1e-15);
  EXPECT_NEAR(obs.d, 5.0, 1e-15);
}

// This is the opposite of geo_reduce_obs, which overwrites its output with unset values. Here the
// caller's old observation stays, so a caller cannot tell failure from the output alone unless it
// filled it with known values first, as done here.
TEST(GeodesyObservations, CalcObservationLeavesOutputWithUnsetInput)
{
  const geo_hvd untouched{7, 8, 9};
  const struct {
    geo_nee from;
    double hi;
    geo_nee to;
  } cases[] = {
      {ne(GEO_UNSET, 0, 0), 0, ne(1, 1, 1)}, {ne(0, 0, GEO_UNSET), 0, ne(1, 1, 1)},
      {ne(0, 0, 0), GEO_UNSET, ne(1, 1, 1)}, {ne(0, 0, 0), 0, ne(1, GEO_UNSET, 1)},
      {ne(0, 0, 0), 0, ne(1, 1, GEO_UNSET)},
  };
  for (const auto& c : cases) {
    geo_hvd out = untouched;
    geo_calc_obs(c.from, c.hi, c.to, 0, out, 1.0);
    EXPECT_EQ(out.h, 7);
    EXPECT_EQ(out.v, 8);
    EXPECT_EQ(out.d, 9);
  }
}

// The last vertex joins the first without being repeated. A ray toward east that crosses an odd
// number of edges starts inside: from (0.5, 0.5) it meets one edge of the square, from (0.5, -0.5)
// it meets two. The tested vertices count as inside, and a count of zero or less gives 0.
TEST(GeodesyPolygons, PointInPolygonCrossingRule)
{
  const geo_nee square[] = {ne(0, 0), ne(0, 1), ne(1, 1), ne(1, 0)};
  // An L shape, concave at (1, 1).
  const geo_nee ell[] = {ne(0, 0), ne(0, 2), ne(1, 2), ne(1, 1), ne(2, 1), ne(2, 0)};
  struct Case {
    const geo_nee* poly;
    int count;
    geo_nee p;
    int expected;
  } cases[] = {
      {square, 4, ne(0.5, 0.5), 1},
      {square, 4, ne(0.5, 1.5), 0},
      {square, 4, ne(0.5, -0.5), 0},
      {square, 4, ne(1, 1), 1},
      {square, 4, ne(0, 0), 1},
      {square, 4, ne(1.5, 0.5), 0},
      {ell, 6, ne(0.5, 1.5), 1},
      {ell, 6, ne(1.5, 0.5), 1},
      {ell, 6, ne(1.5, 1.5), 0},
      {square, 0, ne(0.5, 0.5), 0},
      {square, -3, ne(0.5, 0.5), 0},
      // Off the vertices, the ray toward east counts a point on the west edge inside and one on
      // the east edge outside; a point on the south edge is inside, on the north edge outside.
      {square, 4, ne(0.5, 0.0), 1},
      {square, 4, ne(0.5, 1.0), 0},
      {square, 4, ne(0.0, 0.5), 1},
      {square, 4, ne(1.0, 0.5), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(geo_point_in_poly(c.count, c.poly, &c.p), c.expected) << c.p.north << "," << c.p.east;
}

// A point counts if it is inside or if it lies near enough to an edge. The centre of the square is
// far from every edge and still gives 1, while 0.0005 beyond an edge passes with a tolerance of
// 0.001 and 0.01 beyond does not.
TEST(GeodesyPolygons, PointInPolygonWithEdgeTolerance)
{
  const geo_nee square[] = {ne(0, 0), ne(0, 1), ne(1, 1), ne(1, 0)};
  struct Case {
    geo_nee p;
    double tol;
    int expected;
  } cases[] = {
      {ne(0.5, 1.0005), 0.001, 1}, // just outside the east edge, within tolerance
      {ne(0.5, 1.01), 0.001, 0},   {ne(-0.0005, 0.5), 0.001, 1},
      {ne(0.5, 0.5), 0.001, 1},    {ne(1.0, 1.0), 0.0, 1}, // on a vertex, through the edge test
  };
  for (const Case& c : cases)
    EXPECT_EQ(geo_point_in_poly_2(4, square, &c.p, c.tol), c.expected) << c.p.north << "," << c.p.east;
}

// The tolerance applies on both sides of the segment and also past its ends: 0.05 before the start
// matches, 0.2 does not. The line is not extended without limit.
TEST(GeodesyLines, PointOnLineWithinTolerance)
{
  struct Case {
    geo_nee p;
    int expected;
  } cases[] = {
      {ne(5, 0.05), 1},  {ne(5, 0.2), 0},  {ne(-0.05, 0), 1}, {ne(-0.2, 0), 0},
      {ne(10.05, 0), 1}, {ne(10.2, 0), 0}, {ne(0, 0), 1},     {ne(5, -0.09), 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(geo_point_on_line(ne(0, 0), ne(10, 0), c.p, 0.1), c.expected) << c.p.north << "," << c.p.east;
}

TEST(GeodesyLines, PointOnPolylineIncludesClosingSegment)
{
  const geo_nee tri[] = {ne(0, 0), ne(0, 10), ne(10, 0)};
  struct Case {
    geo_nee p;
    int expected;
  } cases[] = {
      {ne(0, 5), 1}, {ne(5, 0.05), 1}, // closing segment (10,0)-(0,0)
      {ne(5, 5), 1}, {ne(3, 3), 0},    {ne(0, 10), 1}, {ne(0, 10.5), 0}, {ne(-0.05, 5), 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(geo_point_on_polyline(3, tri, &c.p, 0.1), c.expected) << c.p.north << "," << c.p.east;

  // A zero-length segment matches only at its exact position.
  const geo_nee dot[] = {ne(1, 1), ne(1, 1)};
  const geo_nee exact = ne(1, 1);
  const geo_nee near = ne(1, 1.01);
  EXPECT_EQ(geo_point_on_polyline(2, dot, &exact, 0.1), 1);
  // The point is 0.01 away, well within the tolerance of 0.1, and still does not match.
  EXPECT_EQ(geo_point_on_polyline(2, dot, &near, 0.1), 0);
  EXPECT_EQ(geo_point_on_polyline(0, dot, &exact, 0.1), 0);
}

// Both segments must contain the crossing. In the second case the lines meet at (1, 1), which ends
// the first segment but lies outside the second, so the answer is 0.
TEST(GeodesyLines, LinesCross)
{
  struct Case {
    geo_nee a, b, c, d;
    int expected;
  } cases[] = {
      {ne(0, 0), ne(2, 2), ne(0, 2), ne(2, 0), 1},
      {ne(0, 0), ne(1, 1), ne(2, 0), ne(3, -1), 0}, // would cross only when extended
      {ne(0, 0), ne(2, 0), ne(0, 1), ne(2, 1), 0},  // parallel
      {ne(0, 0), ne(2, 0), ne(1, -1), ne(1, 1), 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(geo_lines_cross(c.a, c.b, c.c, c.d), c.expected);
    // Swapping the segments must not change the answer.
    EXPECT_EQ(geo_lines_cross(c.c, c.d, c.a, c.b), c.expected);
  }
}

// Bearings describe rays, not endless lines. In the third case the lines would meet at (5, 5), but
// that lies behind both starting points, so there is no intersection. A meeting point at distance
// zero along a ray does count.
TEST(GeodesyLines, BearingBearingIntersection)
{
  struct Case {
    geo_nee p1;
    geo_nee p2;
    double b1, b2;
    int expected;
    double north, east;
  } cases[] = {
      {ne(0, 0), ne(10, 10), kPi / 4 - kPi / 4, kPi * 3 / 2, 1, 10, 0}, // north ray meets west ray
      {ne(0, 0), ne(0, 10), kPi / 4, 7 * kPi / 4, 1, 5, 5},             // general case
      {ne(0, 0), ne(0, 10), 5 * kPi / 4, 3 * kPi / 4, 0, 0, 0},         // rays point away
      {ne(0, 0), ne(0, 10), 0, 0, 0, 0, 0},                             // parallel
      {ne(0, 0), ne(0, 10), 0, kPi, 0, 0, 0},                           // anti-parallel
      {ne(0, 0), ne(0, 10), kPi * 5 / 4, kPi * 3 / 2, 1, 0, 0},         // meet exactly at p1
      {ne(0, 0), ne(10, 5), kHalfPi, kPi, 1, 0, 5},                     // second ray north-south
  };
  for (const Case& c : cases) {
    geo_nee out = ne(1, 2, 3);
    EXPECT_EQ(geo_grid_bb_intersect(c.p1, c.p2, c.b1, c.b2, out), c.expected) << c.b1 << " " << c.b2;
    // The result is a plan position, so elevation is unset on success too; the 3 stored beforehand
    // must be overwritten.
    EXPECT_EQ(out.elev, GEO_UNSET);
    if (c.expected) {
      EXPECT_NEAR(out.north, c.north, 1e-9);
      EXPECT_NEAR(out.east, c.east, 1e-9);
    } else {
      EXPECT_TRUE(allUnset(out));
    }
  }
}

TEST(GeodesyLines, TriangleAreaAndCentroid)
{
  EXPECT_DOUBLE_EQ(geo_triangle_area(ne(0, 0), ne(0, 4), ne(3, 0)), 6.0);
  // Reversing the order of the corners must not turn the area negative.
  EXPECT_DOUBLE_EQ(geo_triangle_area(ne(0, 0), ne(3, 0), ne(0, 4)), 6.0);

  geo_nee out{};
  geo_grid_centroid(ne(0, 0, 2), ne(4, 6, 4), out);
  EXPECT_EQ(out.north, 2);
  EXPECT_EQ(out.east, 3);
  EXPECT_EQ(out.elev, 3);
  // A missing elevation costs only the elevation of the midpoint, while a missing north or east,
  // as in the last call, clears the whole point.
  geo_grid_centroid(ne(0, 0, GEO_UNSET), ne(4, 6, 4), out);
  EXPECT_EQ(out.north, 2);
  EXPECT_EQ(out.elev, GEO_UNSET);
  geo_grid_centroid(ne(0, GEO_UNSET, 1), ne(4, 6, 4), out);
  EXPECT_TRUE(allUnset(out));
}

TEST(GeodesyArcs, ArcConversionsHandleMarkers)
{
  EXPECT_EQ(geo_arc_angle_to_length(0.5, 100), 50);
  EXPECT_EQ(geo_arc_angle_to_length(GEO_UNSET, 100), GEO_UNSET);
  EXPECT_EQ(geo_arc_angle_to_length(0.5, GEO_UNSET), GEO_UNSET);
  EXPECT_EQ(geo_arc_length_to_angle(50, 100), 0.5);
  // A radius this close to zero, of either sign, gives the marker instead of a huge angle such as
  // 25000.
  EXPECT_EQ(geo_arc_length_to_angle(10, 0.0004), GEO_UNSET);
  EXPECT_EQ(geo_arc_length_to_angle(10, -0.0004), GEO_UNSET);
  EXPECT_EQ(geo_arc_length_to_angle(GEO_UNSET, 10), GEO_UNSET);

  struct Case {
    double radius, tol, expected;
  } chords[] = {
      {5, 6, 10},
      {100, 0.01, std::sqrt(2 * 100 * 0.01 - 0.0001)},
      {GEO_UNSET, 0.01, GEO_UNSET},
      {GEO_INFINITE, 0.01, GEO_UNSET},
      {100, GEO_UNSET, GEO_UNSET},
  };
  for (const Case& c : chords)
    EXPECT_DOUBLE_EQ(geo_arc_to_chord(c.radius, c.tol), c.expected) << c.radius << " " << c.tol;
}

TEST(GeodesyArcs, SpiralDeflectionAndDeltasFollowTheClothoid)
{
  EXPECT_EQ(geo_spiral_deflection(-1, 100), 0);
  EXPECT_DOUBLE_EQ(geo_spiral_deflection(10, 200), 0.5);
  EXPECT_EQ(geo_spiral_deflection(10, 0), GEO_UNSET);

  // Reference: numerical integration of cos and sin of the deflection along the clothoid.
  const double radius = 150, spiralLength = 80, k = 2 * radius * spiralLength;
  for (double l : {0.0, 10.0, 40.0, 80.0}) {
    double x = 0, y = 0;
    geo_spiral_deltas(l, k, 1e-12, x, y);
    double rx = 0, ry = 0;
    const int steps = 20000;
    for (int i = 0; i < steps; ++i) {
      // The midpoint of each step is used, whose error shrinks with the square of the step, so the
      // reference is good enough for the tolerance of 1e-7.
      const double s = (i + 0.5) * l / steps;
      rx += std::cos(s * s / k) * l / steps;
      ry += std::sin(s * s / k) * l / steps;
    }
    EXPECT_NEAR(x, rx, 1e-7) << l;
    EXPECT_NEAR(y, ry, 1e-7) << l;
  }
}

TEST(GeodesyArcs, SpiralSeriesUsesAllNineTerms)
{
  // A sharp spiral (deflection 0.83 rad) whose series meet 1e-16 only at their ninth term.
  const double l = 100, k = 12000;
  double x = 0, y = 0;
  geo_spiral_deltas(l, k, 1e-16, x, y);
  // ASSERT ends the test here: if the series had given up, comparing the marker with the integral
  // would only add misleading failures.
  ASSERT_NE(x, GEO_UNSET);
  double rx = 0, ry = 0;
  const int steps = 200000;
  for (int i = 0; i < steps; ++i) {
    const double s = (i + 0.5) * l / steps;
    rx += std::cos(s * s / k) * l / steps;
    ry += std::sin(s * s / k) * l / steps;
  }
  EXPECT_NEAR(x, rx, 1e-7);
  EXPECT_NEAR(y, ry, 1e-7);
  // One decade tighter the ninth term is no longer small enough.
  geo_spiral_deltas(l, k, 1e-18, x, y);
  EXPECT_EQ(x, GEO_UNSET);
  EXPECT_EQ(y, GEO_UNSET);
}

TEST(GeodesyArcs, SpiralDeltasUnsetWhenSeriesCannotConverge)
{
  // Both outputs start at 1, and are reset before each later call, so a marker left by an earlier
  // call cannot pass for a new one.
  double x = 1, y = 1;
  geo_spiral_deltas(10, 200, 0.0, x, y); // a zero tolerance is never reached
  EXPECT_EQ(x, GEO_UNSET);
  EXPECT_EQ(y, GEO_UNSET);
  x = y = 1;
  geo_spiral_deltas(1000, 100, 1e-6, x, y); // far beyond the series' reach
  EXPECT_EQ(x, GEO_UNSET);
  EXPECT_EQ(y, GEO_UNSET);
  x = y = 1;
  geo_spiral_deltas(10, 0, 1e-6, x, y);
  EXPECT_EQ(x, GEO_UNSET);
  EXPECT_EQ(y, GEO_UNSET);
}

// For vectors x points east and y north, so (1, 0, 0) has a bearing of a quarter turn.
TEST(GeodesyVectors, LengthsDirectionsAndGradients)
{
  const geo_vector v{3, 4, 12};
  EXPECT_DOUBLE_EQ(geo_vector_len(v), 13);
  EXPECT_DOUBLE_EQ(geo_vector_length(geo_vector{4, 6, 15}, geo_vector{1, 2, 3}), 13);
  EXPECT_NEAR(geo_vector_direction(geo_vector{1, 0, 0}), kHalfPi, 1e-15);
  EXPECT_NEAR(geo_vector_direction(geo_vector{-1, 0, 0}), 3 * kHalfPi, 1e-15);
  EXPECT_NEAR(geo_vector_gradient(geo_vector{3, 4, 5}), kPi / 4, 1e-15);

  // The component gradients set z against one signed axis, so y = -1 with z = 1 gives 135 degrees,
  // past the vertical. The zero vector counts as pointing up, whereas geo_gradient treats two
  // coincident points as downward.
  struct Case {
    geo_vector v;
    double g, gx, gy;
  } cases[] = {
      {{0, 0, -1}, -kHalfPi, -kHalfPi, -kHalfPi},
      {{0, 0, 0}, kHalfPi, kHalfPi, kHalfPi},
      {{1, 0, 1}, kPi / 4, kPi / 4, kHalfPi},
      {{0, -1, 1}, kPi / 4, kHalfPi, 3 * kPi / 4},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(geo_vector_gradient(c.v), c.g, 1e-15);
    EXPECT_NEAR(geo_vector_x_component_gradient(c.v), c.gx, 1e-15);
    EXPECT_NEAR(geo_vector_y_component_gradient(c.v), c.gy, 1e-15);
  }

  geo_vector r{1, -2, 3};
  EXPECT_EQ(&geo_vector_reverse(r), &r);
  EXPECT_EQ(r.x, -1);
  EXPECT_EQ(r.y, 2);
  EXPECT_EQ(r.z, -3);
  // r is operand and result at once: (-1, 2, -3) plus (1, 1, 1) gives (0, 3, -2).
  geo_vector_add(r, geo_vector{1, 1, 1}, r);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 3);
  EXPECT_EQ(r.z, -2);
}
