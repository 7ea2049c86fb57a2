// Circular arc element.
#include "tessam/GeoArc.h"

#include "zentha/Geodesy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {
constexpr double kPi = std::numbers::pi;

double distance(CGeoPoint a, CGeoPoint b)
{
  return std::hypot(a.Northing() - b.Northing(), a.Easting() - b.Easting());
}
} // namespace

TEST(CGeoArc, EndPointFormFindsCentreAzimuthAndLength)
{
  // From (0, 0) to (10, 10), north and east, radius 10, a quarter turn to the right.
  CGeoArc arc(CGeoPoint(0, 0, 0), CGeoPoint(10, 10, 0), 10.0, kPi / 2, geodef_TurnRight);
  EXPECT_EQ(arc.KnownFlags(), 0x69u);
  EXPECT_NEAR(arc.CentrePt().Northing(), 0.0, 1e-12);
  EXPECT_NEAR(arc.CentrePt().Easting(), 10.0, 1e-12);
  EXPECT_NEAR(arc.EntryAzimuth(), 0.0, 1e-12);
  EXPECT_NEAR(arc.GridArcLength(), 5 * kPi, 1e-12);
  EXPECT_NEAR(arc.EndPt().Northing(), 10.0, 1e-12);
  EXPECT_NEAR(arc.EndPt().Easting(), 10.0, 1e-12);
  EXPECT_NEAR(arc.GridAzimuth(arc.GridArcLength()), kPi / 2, 1e-12);
}

TEST(CGeoArc, AzimuthFormDerivesItsEndAndDeltas)
{
  CGeoArc arc(CGeoPoint(0, 0, 0), 0.0, 10.0, 10 * kPi, geodef_TurnRight, 0.0);
  EXPECT_EQ(arc.KnownFlags(), 0x5Eu);
  EXPECT_NEAR(arc.EndPt().Northing(), 0.0, 1e-12);
  EXPECT_NEAR(arc.EndPt().Easting(), 20.0, 1e-12);
  EXPECT_NEAR(arc.Angle(), kPi, 1e-15);

  struct Case {
    double north, east, station, offset, azimuth;
  };
  const Case cases[] = {
      {10, 10, 5 * kPi, 0.0, kPi / 2},  // the centre-line point halfway along
      {9, 10, 5 * kPi, 1.0, kPi / 2},   // one unit inside: positive (right) on a right turn
      {12, 10, 5 * kPi, -2.0, kPi / 2}, // two units outside
      {-9, 10, 15 * kPi, 1.0, 3 * kPi / 2}, // past the end, on the circle
  };
  for (const Case& c : cases) {
    CGeoPoint p(c.north, c.east, 0);
    double station, offset, azimuth;
    arc.GridDeltas(p, station, offset, azimuth);
    EXPECT_NEAR(station, c.station, 1e-12) << c.north << "," << c.east;
    EXPECT_NEAR(offset, c.offset, 1e-12) << c.north << "," << c.east;
    EXPECT_NEAR(azimuth, c.azimuth, 1e-12) << c.north << "," << c.east;
  }
  // A point a little behind the start projects to a negative station.
  CGeoPoint behind(-1, 0.05, 0);
  double station, offset, azimuth;
  arc.GridDeltas(behind, station, offset, azimuth);
  EXPECT_LT(station, 0.0);
  EXPECT_GT(station, -1.1);
}

// Points along an arc lie on its circle, with the tangent square to the radius, both turning ways,
// backwards from the start too; offsets move square to the tangent.
TEST(CGeoArc, PointsLieOnTheCircle)
{
  for (int direction : {geodef_TurnRight, geodef_TurnLeft}) {
    CGeoPoint start(1000, 500, 20);
    CGeoArc arc(start, 1.0, 75.0, 120.0, direction, 0.0);
    CGeoPoint centre = arc.CentrePt();
    for (double s : {-30.0, 0.0, 17.0, 60.0, 119.0, 140.0}) {
      CGeoPoint p;
      arc.GridHorzPoint(s, p);
      EXPECT_NEAR(distance(p, centre), 75.0, 1e-9) << s;
      EXPECT_EQ(p.Elevation(), 20.0);
      const double radial = geo_grid_bearing(centre.Grid(), p.Grid());
      const double tangent = arc.GridAzimuth(s);
      EXPECT_NEAR(geo_grid_divergence(radial, tangent), kPi / 2, 1e-9) << s;
      EXPECT_NEAR(geo_grid_divergence(tangent, 1.0), std::fabs(std::remainder(s / 75.0, 2 * kPi)), 1e-9) << s;
      double station, offset, azimuth;
      CGeoPoint q;
      arc.GridHorzOffsetPoint(s, 3.0, q);
      arc.GridDeltas(q, station, offset, azimuth);
      EXPECT_NEAR(station, s, 1e-9) << s;
      EXPECT_NEAR(offset, 3.0, 1e-9) << s;
      EXPECT_NEAR(distance(q, centre), direction == geodef_TurnRight ? 72.0 : 78.0, 1e-9) << s;
    }
  }
}

TEST(CGeoArc, TinyRadiusGivesNoAngleAndNoPoints)
{
  CGeoArc arc(CGeoPoint(0, 0, 0), 0.0, 0.0004, 1.0, geodef_TurnRight, 0.0);
  EXPECT_EQ(arc.Angle(), GEO_UNSET);
  CGeoPoint p(7, 7, 7);
  arc.GridHorzPoint(0.5, p);
  EXPECT_EQ(p.Northing(), 7.0);
  EXPECT_EQ(arc.GridAzimuth(0.5), GEO_UNSET);
}

TEST(CGeoArc, ThreePointsGiveMinorOrMajorArc)
{
  // Circle of radius 10 about (0, 0); chord from (0, -10) east to (0, 10) north... (north, east).
  CGeoPoint a(-6, -8, 0), b(-6, 8, 0);
  // Third point on the far side of the chord from the centre: the minor arc.
  CGeoArc minor(a, b, CGeoPoint(-10, 0, 0));
  EXPECT_NEAR(minor.Radius(), 10.0, 1e-9);
  EXPECT_LT(minor.Angle(), kPi);
  EXPECT_NEAR(minor.Angle(), 2 * std::atan2(8.0, 6.0), 1e-9);
  // On the centre's side: the major arc.
  CGeoArc major(a, b, CGeoPoint(10, 0, 0));
  EXPECT_GT(major.Angle(), kPi);
  EXPECT_NEAR(major.Angle(), 2 * kPi - 2 * std::atan2(8.0, 6.0), 1e-9);
  for (CGeoArc* arc : {&minor, &major}) {
    EXPECT_NEAR(arc->CentrePt().Northing(), 0.0, 1e-9);
    EXPECT_NEAR(arc->CentrePt().Easting(), 0.0, 1e-9);
    CGeoPoint end;
    arc->GridHorzPoint(arc->GridArcLength(), end);
    EXPECT_NEAR(end.Northing(), -6.0, 1e-9);
    EXPECT_NEAR(end.Easting(), 8.0, 1e-9);
  }
  // A half circle, where rounding may part the two circles about the chord's ends.
  CGeoArc half(CGeoPoint(0, 0, 0), CGeoPoint(0, 20, 0), CGeoPoint(10, 10, 0));
  EXPECT_NEAR(half.Radius(), 10.0, 1e-9);
  EXPECT_NEAR(half.Angle(), kPi, 1e-6);
  // Collinear points have no circle: the arc stays undefined.
  CGeoArc none(CGeoPoint(0, 0, 0), CGeoPoint(0, 20, 0), CGeoPoint(0, 10, 0));
  EXPECT_EQ(none.KnownFlags(), 0u);
  EXPECT_FALSE(none.Ok2DGrid());
}

// Half circles whose radius, worked out from the three points, comes out a hair over half the
// chord: the cosine of the angle at the chord's start then rounds past 1, which must still give
// the half circle about the chord's middle, not an arc of no numbers.
TEST(CGeoArc, HalfCircleWithARadiusRoundedUpHasItsCentreOnTheChord)
{
  struct Case {
    double endNorth, endEast; // the start is (0, 0); the chord is a diameter
    double onNorth, onEast;   // a third point on the circle
  };
  const Case cases[] = {{10, -11, 12, -3}, {-10, 11, 2, 8}, {-11, -10, -8, 2}, {11, 10, 3, 12}};
  for (const Case& c : cases) {
    CGeoArc arc(CGeoPoint(0, 0, 0), CGeoPoint(c.endNorth, c.endEast, 0), CGeoPoint(c.onNorth, c.onEast, 0));
    const double radius = std::hypot(c.endNorth, c.endEast) / 2;
    EXPECT_NEAR(arc.Radius(), radius, 1e-9) << c.endNorth << " " << c.endEast;
    EXPECT_NEAR(arc.Angle(), kPi, 1e-6) << c.endNorth << " " << c.endEast;
    EXPECT_NEAR(arc.CentrePt().Northing(), c.endNorth / 2, 1e-6) << c.endNorth << " " << c.endEast;
    EXPECT_NEAR(arc.CentrePt().Easting(), c.endEast / 2, 1e-6) << c.endNorth << " " << c.endEast;
    EXPECT_NEAR(arc.GridArcLength(), kPi * radius, 1e-5) << c.endNorth << " " << c.endEast;
  }
}

TEST(CGeoArc, GradeFromElevatedEnds)
{
  CGeoArc arc(CGeoPoint(0, 0, 10), CGeoPoint(10, 10, 12), 10.0, kPi / 2, geodef_TurnRight);
  EXPECT_NEAR(arc.Grade(), std::atan2(2.0, 5 * kPi), 1e-12);
  CGeoArc flat(CGeoPoint(0, 0, GEO_UNSET), CGeoPoint(10, 10, 12), 10.0, kPi / 2, geodef_TurnRight);
  EXPECT_EQ(flat.Grade(), GEO_UNSET);
}
