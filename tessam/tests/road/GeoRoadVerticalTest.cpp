// The vertical profile: elevation and grade at a station on grades, parabolas and circular curves.
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"

#include "RoadTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using roadtest::RoadBuilder;

namespace {
constexpr double kUnset = GEO_UNSET;

struct Profile {
  Profile()
  {
    RoadBuilder(road, 0, 0, 0.0).Line(1000);
  }
  void Point(double station, double elevation) { EXPECT_EQ(road.AddVertical(georoad_VertPoint, station, elevation, 0, nullptr), 1); }
  void Curve(int type, double station, double elevation, double length)
  {
    EXPECT_EQ(road.AddVertical(type, station, elevation, length, nullptr), 1);
  }
  void At(double station, double& z, double& g)
  {
    CGeoRoadIterator it(&road);
    it.VerticalCurveDeltas(station, z, g);
  }
  CGeoRoad road;
};
} // namespace

TEST(VerticalCurveDeltas, StraightGradesAndTheirExtension)
{
  Profile p;
  p.Point(0, 100);
  p.Point(100, 110);
  struct Case {
    double station;
    bool extrapolate;
    double z;
  };
  for (const Case& c : {Case{50, true, 105}, Case{50, false, 105}, Case{150, true, 115}, Case{150, false, kUnset},
                        Case{-10, true, 99}, Case{-10, false, kUnset}, Case{100.00005, false, 110}}) {
    CGeoRoadIterator it(&p.road);
    it.EnableExtrapolationBeyondRoadExtents(c.extrapolate);
    double z, g;
    it.VerticalCurveDeltas(c.station, z, g);
    if (c.z == kUnset) {
      EXPECT_EQ(z, kUnset) << c.station;
      EXPECT_EQ(g, kUnset) << c.station;
    } else {
      EXPECT_NEAR(z, c.z, 1e-9) << c.station;
      EXPECT_NEAR(g, std::atan(0.1), 1e-12) << c.station;
    }
  }
  // Within the tolerance of the last PVI the elevation is the PVI's, exactly.
  double z, g;
  p.At(100.00005, z, g);
  EXPECT_EQ(z, 110.0);
  // The additional offset shifts every elevation, extrapolated ones too, and no grade.
  CGeoRoadIterator shifted(&p.road);
  shifted.SetAdditionalOffset(0.25);
  shifted.VerticalCurveDeltas(150, z, g);
  EXPECT_NEAR(z, 115.25, 1e-9);
  EXPECT_NEAR(g, std::atan(0.1), 1e-12);
}

// A parabola passes (g2 - g1) L / 8 from its PVI, measured from the grades' tangents.
TEST(VerticalCurveDeltas, ParabolaPassesAnEighthOfTheGradeChangeFromItsPVI)
{
  struct Case {
    double g1, g2, length;
  };
  for (const Case& c : {Case{0.02, -0.02, 20}, Case{-0.03, 0.05, 120}, Case{0.06, 0.01, 60}}) {
    Profile p;
    p.Point(0, 100);
    const double zPvi = 100 + 200 * c.g1;
    p.Curve(georoad_VertSymParabola, 200, zPvi, c.length);
    p.Point(400, zPvi + 200 * c.g2);
    double z, g;
    p.At(200, z, g);
    EXPECT_NEAR(z - zPvi, (c.g2 - c.g1) * c.length / 8, 1e-9) << c.g1 << " " << c.g2;
    EXPECT_NEAR(g, std::atan((c.g1 + c.g2) / 2), 1e-12);
  }
}

// Elevation and grade run on without a step at every curve end, parabolas and circles alike.
TEST(VerticalCurveDeltas, ContinuousAtEveryCurveEnd)
{
  for (int type : {georoad_VertSymParabola, georoad_VertCircular}) {
    Profile p;
    p.Point(0, 100);
    p.Curve(type, 150, 106, 80);  // +4 %
    p.Curve(type, 300, 100, 100); // -4 %
    p.Point(450, 104.5);          // +3 %
    const double ends[] = {110, 190, 250, 350};
    for (double e : ends) {
      double zb, gb, za, ga;
      p.At(e - 1e-7, zb, gb);
      p.At(e + 1e-7, za, ga);
      EXPECT_NEAR(za, zb, 1e-6) << type << " at " << e;
      EXPECT_NEAR(ga, gb, 5e-5) << type << " at " << e;
    }
    // And the curve meets its straight grades at its ends.
    double z, g;
    p.At(110, z, g);
    EXPECT_NEAR(z, 100 + 110 * 0.04, 1e-6) << type;
  }
}

// A circular curve's points lie on the circle tangent to both grades.
TEST(VerticalCurveDeltas, CircularCurveLiesOnTheTangentCircle)
{
  Profile p;
  const double gi = std::atan(0.05), go = std::atan(-0.03), length = 80;
  p.Point(0, 100);
  const double zPvi = 100 + 200 * std::tan(gi);
  p.Curve(georoad_VertCircular, 200, zPvi, length);
  p.Point(400, zPvi + 200 * std::tan(go));
  // The circle tangent to both grade lines, of the radius the curve's length gives.
  const double radius = CGeoRoad::VerticalCurveRadius(georoad_VertCircular, gi, go, length);
  ASSERT_LT(radius, 0.0); // a crest
  const double r = std::fabs(radius);
  // The centre lies below the PVI on the bisector, r / cos(half the deflection) away.
  const double mean = (gi + go) / 2;
  const double d = r / std::cos((gi - go) / 2);
  const double cs = 200 + d * std::sin(mean);
  const double cz = zPvi - d * std::cos(mean);
  for (double s = 170; s <= 230; s += 5) {
    double z, g;
    p.At(s, z, g);
    EXPECT_NEAR(std::hypot(s - cs, z - cz), r, 1e-6) << s;
  }
  // Distance from the centre to each grade line equals the radius: the circle touches both.
  const double toIn = std::fabs((cz - 100) * std::cos(gi) - cs * std::sin(gi));
  EXPECT_NEAR(toIn, r, 1e-6);
}

// The grade along a circular curve is the circle's own: square to the radius from its centre, and
// the slope of the elevations given beside it. Crests and sags, on mean grades flat and steep, in
// both directions of climb.
TEST(VerticalCurveDeltas, CircularCurveGradeIsTheCirclesSlope)
{
  struct Case {
    double in, out, length; // grades as rises per unit run
  };
  for (const Case& c : {Case{0.05, -0.03, 80}, Case{-0.03, 0.05, 80}, Case{0.10, 0.20, 100},
                        Case{0.20, 0.10, 100}, Case{-0.20, -0.05, 100}, Case{0.15, -0.05, 60}}) {
    Profile p;
    const double gi = std::atan(c.in), go = std::atan(c.out);
    p.Point(0, 100);
    const double zPvi = 100 + 200 * c.in;
    p.Curve(georoad_VertCircular, 200, zPvi, c.length);
    p.Point(400, zPvi + 200 * c.out);
    // The centre on the bisector, r / cos(half the deflection) from the PVI, above a sag and
    // below a crest.
    const double r = std::fabs(CGeoRoad::VerticalCurveRadius(georoad_VertCircular, gi, go, c.length));
    const double mean = (gi + go) / 2;
    const double d = (go > gi ? 1 : -1) * r / std::cos((go - gi) / 2);
    const double cs = 200 - d * std::sin(mean);
    const double cz = zPvi + d * std::cos(mean);
    for (double s = 200 - c.length / 2 + 2; s < 200 + c.length / 2 - 2; s += 4) {
      double z, g;
      p.At(s, z, g);
      ASSERT_NE(g, kUnset) << c.in << " " << c.out << " at " << s;
      EXPECT_NEAR(g, std::atan(-(s - cs) / (z - cz)), 1e-9) << c.in << " " << c.out << " at " << s;
      double zb, ze, unused;
      p.At(s - 1e-3, zb, unused);
      p.At(s + 1e-3, ze, unused);
      EXPECT_NEAR(g, std::atan((ze - zb) / 2e-3), 1e-6) << c.in << " " << c.out << " at " << s;
    }
  }
}

// Grades in and out that differ by less than 0.0002 rad give a circular curve of infinite radius:
// the profile then follows the straight grades through its PVI.
TEST(VerticalCurveDeltas, InfiniteRadiusCurveFollowsTheGrades)
{
  Profile p;
  p.Point(0, 100);
  p.Curve(georoad_VertCircular, 100, 101, 40);
  p.Point(200, 102.00001);
  for (double s : {85.0, 100.0, 115.0}) {
    const double grade = s < 100 ? 0.01 : 0.0100001;
    double z, g;
    p.At(s, z, g);
    EXPECT_NEAR(z, 101 + (s - 100) * grade, 1e-9) << s;
    EXPECT_NEAR(std::tan(g), grade, 1e-12) << s;
  }
  EXPECT_EQ(CGeoRoad::VerticalCurveRadius(georoad_VertCircular, 0.02, 0.02, 50), 2e100);
  EXPECT_EQ(CGeoRoad::VerticalCurveRadius(georoad_VertSymParabola, 0.02, 0.0201, 50), 2e100);
}

TEST(VerticalCurve, LengthAndRadiusFormulas)
{
  EXPECT_EQ(CGeoRoad::VerticalCurveLength(georoad_VertPoint, 1, 2, 3), kUnset);
  EXPECT_DOUBLE_EQ(CGeoRoad::VerticalCurveLength(georoad_VertSymParabola, 4, 1, 10), 30.0);
  EXPECT_NEAR(CGeoRoad::VerticalCurveLength(georoad_VertCircular, -0.1, 0.1, 500), 2 * 500 * std::sin(0.1), 1e-12);
  EXPECT_DOUBLE_EQ(CGeoRoad::VerticalCurveRadius(georoad_VertSymParabola, 0.04, -0.04, 40), 1000.0);
  const double r = CGeoRoad::VerticalCurveRadius(georoad_VertCircular, -0.1, 0.1, 80);
  EXPECT_NEAR(r, 80 / (std::sin(0.1) - std::sin(-0.1)), 1e-9);
  // A mean grade so steep that its cosine is at most 0.002: no radius.
  EXPECT_EQ(CGeoRoad::VerticalCurveRadius(georoad_VertCircular, 1.569, 1.5699, 10), kUnset);
  EXPECT_EQ(CGeoRoad::VerticalCurveRadius(5, 0, 1, 1), kUnset);
  EXPECT_DOUBLE_EQ(CGeoVertSymParabola::GetParabolaLength(10, 3, 1), 20.0);
  EXPECT_DOUBLE_EQ(CGeoVertSymParabola::GetKvConstant(20, 3, 1), 20.0);
  EXPECT_DOUBLE_EQ(CGeoVertSymParabola::GetPVIElevation(10, 3, 1), 5.0);
  EXPECT_DOUBLE_EQ(CGeoVertSymParabola::GetKvConstantByElevation(5, 3, 1), 1000.0);
}

// A curve at the last PVI has no grade out to bend to, as while the profile is still being entered:
// up to its PVI the profile is its grade in, as at the PVI and beyond it, with no stretch left
// without an elevation.
TEST(VerticalCurveDeltas, ACurveAtTheLastPVIFollowsItsGradeIn)
{
  for (int type : {georoad_VertSymParabola, georoad_VertCircular}) {
    Profile p;
    p.Point(0, 100);
    p.Curve(type, 100, 110, 40); // +10 % in, starting at 80
    for (bool extrapolate : {true, false}) {
      for (double s : {50.0, 80.0, 85.0, 99.0, 99.99995, 100.0}) {
        // From a fresh iterator and from one that answered beyond the end before.
        for (double before : {kUnset, 120.0}) {
          CGeoRoadIterator it(&p.road);
          it.EnableExtrapolationBeyondRoadExtents(extrapolate);
          double z, g;
          if (before != kUnset)
            it.VerticalCurveDeltas(before, z, g);
          it.VerticalCurveDeltas(s, z, g);
          EXPECT_NEAR(z, 100 + 0.1 * s, 1e-5) << type << " at " << s << " after " << before;
          EXPECT_NEAR(g, std::atan(0.1), 1e-9) << type << " at " << s << " after " << before;
        }
      }
    }
  }
}
