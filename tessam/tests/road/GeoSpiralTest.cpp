// Transition spirals, checked against the Fresnel integrals computed by quadrature.
#include "tessam/road/GeoSpiral.h"

#include "RoadTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using roadtest::Clothoid;
using roadtest::kPi;
using roadtest::LocalDeltas;

namespace {
constexpr double kUnset = GEO_UNSET;
CGeoPoint kStart(5000.0, 2000.0, 100.0);

// The piece of a clothoid between radii R2 and R, length L: the clothoid from m (where the radius
// is R2) to m + L, seen in the tangent frame at m. Deltas(u) is the point at u past m.
struct PartialClothoid {
  PartialClothoid(double radius, double radius2, double length)
      : rate((100 / radius - 100 / radius2) / length), m((100 / radius2) / rate),
        k(2 * radius * (length + m)), thetaM(m * m / k), deflection((length + m) * (length + m) / k - thetaM)
  {
    Clothoid(m, k, xm, ym);
  }
  void Deltas(double u, double& along, double& across) const
  {
    double x, y;
    Clothoid(u + m, k, x, y);
    const double dx = x - xm, dy = y - ym;
    along = dx * std::cos(thetaM) + dy * std::sin(thetaM);
    across = dy * std::cos(thetaM) - dx * std::sin(thetaM);
  }
  double rate, m, k, thetaM, deflection;
  double xm = 0, ym = 0;
};

struct PartialCase {
  double radius, radius2, length;
  int direction;
};
} // namespace

TEST(CGeoSpiral, WorkedExampleRadius100Length40)
{
  CGeoEntrySpiral entry(kStart, 0.3, geodef_TurnRight, 100.0, 40.0, 2e100);
  EXPECT_DOUBLE_EQ(entry.SpiralConstant(), 8000.0);
  EXPECT_NEAR(entry.ExitAzimuth(), 0.5, 1e-15);
  EXPECT_DOUBLE_EQ(entry.RadiusAtStation(20.0), 200.0);
  EXPECT_EQ(entry.RadiusAtStation(0.0), 2e100);
  EXPECT_EQ(entry.RadiusAtStation(-3.0), 2e100);
  EXPECT_EQ(entry.RadiusAtStation(40.0), 100.0);

  CGeoExitSpiral exit(kStart, 0.3, geodef_TurnLeft, 100.0, 40.0, 2e100);
  EXPECT_NEAR(exit.ExitAzimuth(), 0.1, 1e-15);
  EXPECT_DOUBLE_EQ(exit.RadiusAtStation(0.0), 100.0);
  EXPECT_DOUBLE_EQ(exit.RadiusAtStation(20.0), 200.0);
  EXPECT_EQ(exit.RadiusAtStation(40.0), 2e100);
  EXPECT_EQ(exit.RadiusAtStation(41.0), 2e100);
  EXPECT_NEAR(exit.GridAzimuth(40.0), exit.ExitAzimuth(), 1e-15);
  EXPECT_NEAR(exit.GridAzimuth(0.0), 0.3, 1e-15);
}

TEST(CGeoSpiral, RadiusFallsAsRLOverS)
{
  CGeoEntrySpiral entry(kStart, 1.0, geodef_TurnLeft, 250.0, 80.0, 2e100);
  CGeoExitSpiral exit(kStart, 1.0, geodef_TurnLeft, 250.0, 80.0, 2e100);
  for (double s : {1.0, 5.0, 17.5, 40.0, 63.0, 79.9}) {
    EXPECT_NEAR(entry.RadiusAtStation(s), 250.0 * 80.0 / s, 1e-9) << s;
    EXPECT_NEAR(exit.RadiusAtStation(s), 250.0 * 80.0 / (80.0 - s), 1e-9) << s;
  }
}

// Points of full entry spirals, in the start frame, equal the Fresnel integrals within the series
// tolerance, for deflections up to 1 rad, both directions.
TEST(CGeoSpiral, FullEntrySpiralFollowsTheFresnelIntegrals)
{
  constexpr double tol = 1e-8;
  struct Case {
    double radius, length;
    int direction;
    double azimuth;
  };
  for (const Case& c : {Case{400, 40, geodef_TurnRight, 0.2}, Case{100, 40, geodef_TurnLeft, 3.0},
                        Case{100, 100, geodef_TurnRight, 6.0}, Case{60, 120, geodef_TurnLeft, 1.2}}) {
    CGeoEntrySpiral spiral(kStart, c.azimuth, c.direction, c.radius, c.length, 2e100);
    const double k = 2 * c.radius * c.length;
    EXPECT_NEAR(geo_grid_divergence(spiral.ExitAzimuth(), c.azimuth), c.length / (2 * c.radius), 1e-12);
    const double side = c.direction == geodef_TurnRight ? 1.0 : -1.0;
    for (int i = 1; i <= 8; ++i) {
      const double s = c.length * i / 8;
      double x, y;
      Clothoid(s, k, x, y);
      CGeoPoint p;
      spiral.GridHorzPoint(s, tol, p);
      double along, across;
      LocalDeltas(kStart, c.azimuth, p, along, across);
      EXPECT_NEAR(along, x, tol) << c.radius << " " << s;
      EXPECT_NEAR(across, side * y, tol) << c.radius << " " << s;
      EXPECT_NEAR(geo_grid_divergence(spiral.GridAzimuth(s), c.azimuth), s * s / k, 1e-12);
    }
    // The end point is derived with the spiral's own series tolerance.
    double x, y;
    Clothoid(c.length, k, x, y);
    double along, across;
    LocalDeltas(kStart, c.azimuth, spiral.EndPt(), along, across);
    EXPECT_NEAR(along, x, 1e-5);
    EXPECT_NEAR(across, side * y, 1e-5);
    EXPECT_DOUBLE_EQ(spiral.EndPt().Elevation(), kStart.Elevation());
  }
}

// An exit spiral is the mirror image: seen from its end, back along the exit tangent, its points
// are the clothoid of the remaining length, on the inside of the curve.
TEST(CGeoSpiral, FullExitSpiralFollowsTheFresnelIntegralsFromItsEnd)
{
  constexpr double tol = 1e-8;
  for (int direction : {geodef_TurnRight, geodef_TurnLeft}) {
    CGeoExitSpiral spiral(kStart, 0.7, direction, 80.0, 100.0, 2e100);
    const double k = 2 * 80.0 * 100.0;
    CGeoPoint end = spiral.EndPt();
    const double exitAzimuth = spiral.ExitAzimuth();
    const double back = geo_normalised_bearing(exitAzimuth + kPi);
    const double inside = direction == geodef_TurnRight ? -1.0 : 1.0; // across, to the right of `back`
    for (int i = 0; i < 8; ++i) {
      const double s = 100.0 * i / 8;
      double x, y;
      Clothoid(100.0 - s, k, x, y);
      CGeoPoint p;
      spiral.GridHorzPoint(s, tol, p);
      double along, across;
      LocalDeltas(end, back, p, along, across);
      EXPECT_NEAR(along, x, tol) << s;
      EXPECT_NEAR(across, inside * y, tol) << s;
    }
    // Its start point (s = 0) is the given start, within the end point's series tolerance.
    CGeoPoint p0;
    spiral.GridHorzPoint(0.0, tol, p0);
    EXPECT_NEAR(p0.Northing(), kStart.Northing(), 2e-5);
    EXPECT_NEAR(p0.Easting(), kStart.Easting(), 2e-5);
  }
}

// A partial spiral is the piece of a clothoid between radii R2 and R: in its start frame, its
// points are the clothoid from m to m + s turned back by the deflection at m.
TEST(CGeoSpiral, PartialSpiralFollowsTheFresnelIntegrals)
{
  constexpr double tol = 1e-5; // partial spirals always use the spiral's own series tolerance
  for (const PartialCase& c :
       {PartialCase{100, 300, 40, geodef_TurnRight}, PartialCase{150, 600, 180, geodef_TurnLeft},
        PartialCase{50, 100, 50, geodef_TurnRight}}) {
    CGeoEntrySpiral spiral(kStart, 2.0, c.direction, c.radius, c.length, c.radius2);
    const PartialClothoid ref(c.radius, c.radius2, c.length);
    const double side = c.direction == geodef_TurnRight ? 1.0 : -1.0;
    EXPECT_NEAR(spiral.RadiusAtStation(0.0), c.radius2, 1e-9);
    EXPECT_NEAR(spiral.RadiusAtStation(c.length), c.radius, 1e-9);
    EXPECT_NEAR(geo_grid_divergence(spiral.ExitAzimuth(), 2.0), ref.deflection, 1e-12);
    for (int i = 1; i <= 8; ++i) {
      const double s = c.length * i / 8;
      double expectAlong, expectAcross;
      ref.Deltas(s, expectAlong, expectAcross);
      CGeoPoint p;
      spiral.GridHorzPoint(s, 1e-9, p);
      double along, across;
      LocalDeltas(kStart, 2.0, p, along, across);
      EXPECT_NEAR(along, expectAlong, 2 * tol) << c.radius << " " << s;
      EXPECT_NEAR(across, side * expectAcross, 2 * tol) << c.radius << " " << s;
      // The radius between the two ends follows the linear curvature.
      EXPECT_NEAR(1 / spiral.RadiusAtStation(s), 1 / c.radius2 + s * ref.rate / 100, 1e-12);
    }
  }
}

// A partial exit spiral leaves the arc of radius R for the flatter radius R2: seen from its end,
// back along the exit tangent, its points are the clothoid from m to m + (L - s) turned back by
// the deflection at m, on the inside of the curve.
TEST(CGeoSpiral, PartialExitSpiralFollowsTheFresnelIntegralsFromItsEnd)
{
  constexpr double tol = 1e-5;
  for (const PartialCase& c :
       {PartialCase{100, 300, 40, geodef_TurnLeft}, PartialCase{150, 600, 180, geodef_TurnRight},
        PartialCase{50, 100, 50, geodef_TurnLeft}}) {
    CGeoExitSpiral spiral(kStart, 4.0, c.direction, c.radius, c.length, c.radius2);
    const PartialClothoid ref(c.radius, c.radius2, c.length);
    EXPECT_NEAR(spiral.RadiusAtStation(0.0), c.radius, 1e-9);
    EXPECT_NEAR(spiral.RadiusAtStation(c.length), c.radius2, 1e-9);
    EXPECT_NEAR(geo_grid_divergence(spiral.ExitAzimuth(), 4.0), ref.deflection, 1e-12);
    CGeoPoint end = spiral.EndPt();
    const double back = geo_normalised_bearing(spiral.ExitAzimuth() + kPi);
    const double inside = c.direction == geodef_TurnRight ? -1.0 : 1.0;
    for (int i = 0; i < 8; ++i) {
      const double s = c.length * i / 8;
      double expectAlong, expectAcross;
      ref.Deltas(c.length - s, expectAlong, expectAcross);
      CGeoPoint p;
      spiral.GridHorzPoint(s, 1e-9, p);
      double along, across;
      LocalDeltas(end, back, p, along, across);
      EXPECT_NEAR(along, expectAlong, 2 * tol) << c.radius << " " << s;
      EXPECT_NEAR(across, inside * expectAcross, 2 * tol) << c.radius << " " << s;
      EXPECT_NEAR(1 / spiral.RadiusAtStation(s), 1 / c.radius - s * ref.rate / 100, 1e-12);
    }
    // Its start point (s = 0) is the given start, within twice the series tolerance.
    CGeoPoint p0;
    spiral.GridHorzPoint(0.0, 1e-9, p0);
    EXPECT_NEAR(p0.Northing(), kStart.Northing(), 2 * tol);
    EXPECT_NEAR(p0.Easting(), kStart.Easting(), 2 * tol);
  }
}

// A point evaluated at s and moved sideways projects back to s and its offset, for full and
// partial spirals, entry and exit, before the start and after the end, on both sides. The
// iteration starts a few metres off, as a road iterator's last station would put it.
TEST(CGeoSpiral, ProjectionReturnsStationAndOffset)
{
  constexpr double tol = 0.0001;
  for (int kind = 0; kind < 4; ++kind) {
    const bool exit = kind % 2 == 1;
    const double radius2 = kind < 2 ? 2e100 : 350.0;
    CGeoEntrySpiral entry(kStart, 0.9, geodef_TurnRight, 120.0, 60.0, radius2);
    CGeoExitSpiral exitSpiral(kStart, 0.9, geodef_TurnLeft, 120.0, 60.0, radius2);
    for (double s : {-3.0, 0.0, 0.5, 12.0, 30.0, 47.0, 59.9, 60.0, 63.0}) {
      for (double offset : {-10.0, -2.0, 0.0, 2.0, 10.0}) {
        CGeoPoint on;
        double azimuth;
        if (exit) {
          exitSpiral.GridHorzPoint(s, 1e-10, on);
          azimuth = exitSpiral.GridAzimuth(s);
        } else {
          entry.GridHorzPoint(s, 1e-10, on);
          azimuth = entry.GridAzimuth(s);
        }
        CGeoPoint p = roadtest::Offset(on, azimuth, 0.0, offset);
        double station, off, az;
        const double estimate = std::clamp(s + 4.0, 0.0, 60.0);
        if (exit)
          exitSpiral.GridDeltas(p, estimate, tol, station, off, az);
        else
          entry.GridDeltas(p, estimate, tol, station, off, az);
        ASSERT_NE(station, kUnset) << kind << " s " << s << " o " << offset;
        EXPECT_NEAR(station, s, 2 * tol) << kind << " s " << s << " o " << offset;
        EXPECT_NEAR(off, offset, 2 * tol) << kind << " s " << s << " o " << offset;
      }
    }
  }
}

TEST(CGeoSpiral, ProjectionConvergesFromAnyStartOnEitherSideOfTheCurve)
{
  // Points 10 m inside and outside entry and exit spirals turning either way, full and partial,
  // tight and gentle, found at a tolerance of 1e-6 from starts all along the element.
  constexpr double tol = 1e-6;
  constexpr double length = 60.0;
  struct Shape {
    double radius, radius2;
  };
  for (const Shape shape : {Shape{40.0, 2e100}, Shape{120.0, 2e100}, Shape{40.0, 200.0}}) {
    for (int kind = 0; kind < 4; ++kind) {
      const bool exit = kind >= 2;
      const int direction = kind % 2 == 0 ? geodef_TurnRight : geodef_TurnLeft;
      CGeoEntrySpiral entry(kStart, 0.3, direction, shape.radius, length, shape.radius2);
      CGeoExitSpiral exitSpiral(kStart, 0.3, direction, shape.radius, length, shape.radius2);
      for (double s : {5.0, 30.0, 55.0}) {
        CGeoPoint on;
        const double azimuth = exit ? exitSpiral.GridAzimuth(s) : entry.GridAzimuth(s);
        if (exit)
          exitSpiral.GridHorzPoint(s, 1e-12, on);
        else
          entry.GridHorzPoint(s, 1e-12, on);
        for (double offset : {-10.0, 10.0}) {
          CGeoPoint p = roadtest::Offset(on, azimuth, 0.0, offset);
          for (double start : {0.0, 15.0, 30.0, 45.0, 60.0}) {
            double station, off, az;
            if (exit)
              exitSpiral.GridDeltas(p, start, tol, station, off, az);
            else
              entry.GridDeltas(p, start, tol, station, off, az);
            const auto where = testing::Message() << "R " << shape.radius << " R2 " << shape.radius2 << " kind "
                                                  << kind << " s " << s << " o " << offset << " from " << start;
            ASSERT_NE(station, kUnset) << where;
            EXPECT_NEAR(station, s, 2 * tol) << where;
            EXPECT_NEAR(off, offset, 2 * tol) << where;
            EXPECT_NEAR(std::remainder(az - azimuth, 2 * kPi), 0.0, 1e-7) << where;
          }
        }
      }
    }
  }
}

TEST(CGeoSpiral, PointTenUnitsAsideOfTheMiddle)
{
  CGeoEntrySpiral spiral(kStart, 0.0, geodef_TurnRight, 100.0, 40.0, 2e100);
  CGeoPoint mid;
  spiral.GridHorzPoint(20.0, 1e-10, mid);
  const double azimuth = spiral.GridAzimuth(20.0);
  for (double offset : {-10.0, 10.0}) {
    CGeoPoint p = roadtest::Offset(mid, azimuth, 0.0, offset);
    double station, off, az;
    spiral.GridDeltas(p, 20.0, 0.0001, station, off, az);
    EXPECT_NEAR(station, 20.0, 0.0002);
    EXPECT_NEAR(off, offset, 0.0002);
    EXPECT_NEAR(az, azimuth, 1e-5);
  }
}

TEST(CGeoSpiral, EndSlackKeepsTheSpiralThenTheArcTakesOver)
{
  CGeoEntrySpiral spiral(kStart, 0.4, geodef_TurnRight, 100.0, 40.0, 2e100);
  const double k = 8000.0;
  CGeoPoint p;
  spiral.GridHorzPoint(40.0 + 5e-6, 1e-12, p);
  double x, y;
  Clothoid(40.0 + 5e-6, k, x, y);
  double along, across;
  LocalDeltas(kStart, 0.4, p, along, across);
  EXPECT_NEAR(along, x, 1e-9);
  EXPECT_NEAR(across, y, 1e-9);

  CGeoArc arc(spiral.EndPt(), spiral.ExitAzimuth(), 100.0, 50.0, geodef_TurnRight, 0.0);
  CGeoPoint onArc;
  arc.GridHorzPoint(0.001, onArc);
  spiral.GridHorzPoint(40.001, 1e-12, p);
  EXPECT_NEAR(p.Northing(), onArc.Northing(), 1e-12);
  EXPECT_NEAR(p.Easting(), onArc.Easting(), 1e-12);
}

TEST(CGeoSpiral, PartialEntrySpiralStartsOnItsFlatterCircle)
{
  CGeoEntrySpiral spiral(kStart, 1.1, geodef_TurnLeft, 100.0, 40.0, 300.0);
  CGeoPoint p0;
  spiral.GridHorzPoint(0.0, 1e-10, p0);
  EXPECT_NEAR(p0.Northing(), kStart.Northing(), 1e-9);
  EXPECT_NEAR(p0.Easting(), kStart.Easting(), 1e-9);
  EXPECT_NEAR(spiral.GridAzimuth(0.0), 1.1, 1e-12);
  EXPECT_DOUBLE_EQ(spiral.RadiusAtStation(0.0), 300.0);
  // The circle of radius 300 tangent at the start, on the turning side (left).
  CGeoPoint centre = roadtest::Offset(kStart, 1.1, 0.0, -300.0);
  for (double s : {-1.0, -10.0, -50.0}) {
    CGeoPoint p;
    spiral.GridHorzPoint(s, 1e-10, p);
    EXPECT_NEAR(std::hypot(p.Northing() - centre.Northing(), p.Easting() - centre.Easting()), 300.0, 1e-9)
        << s;
  }
}

TEST(CGeoSpiral, DefaultAndCopiedElements)
{
  CGeoExitSpiral none;
  CGeoPoint p(1, 2, 3);
  none.GridHorzPoint(5.0, 1e-6, p);
  EXPECT_FALSE(p.Ok2DGrid());
  EXPECT_FALSE(none.EndPt().Ok2DGrid());
  EXPECT_EQ(none.Radius2(), 2e100);

  CGeoExitSpiral spiral(kStart, 0.5, geodef_TurnRight, 100.0, 40.0, 2e100);
  CGeoPoint end = spiral.EndPt();
  CGeoExitSpiral copy(spiral);
  EXPECT_TRUE(copy.KnownFlags() & geospiral::kEndPt);
  EXPECT_EQ(copy.EndPt().Northing(), end.Northing());
  copy.Set(CGeoPoint(0, 0, 0), 0.5, geodef_TurnRight, 100.0, 40.0, 2e100);
  EXPECT_FALSE(copy.KnownFlags() & geospiral::kEndPt);
  EXPECT_NEAR(copy.EndPt().Northing(), end.Northing() - kStart.Northing(), 1e-9);
}

// Values that cannot make a clothoid (as a damaged design file may hold) leave an element whose
// evaluations are all unset; its stored values stay readable.
TEST(CGeoSpiral, UnusableValuesGiveUnsetEvaluations)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double radius, length, radius2;
  };
  for (const Case& c :
       {Case{100, 40, 100}, Case{100, 40, 50}, Case{100, 0, 2e100}, Case{100, -5, 2e100}, Case{0, 40, 2e100},
        Case{-100, 40, 2e100}, Case{nan, 40, 2e100}, Case{100, inf, 2e100}, Case{100, 40, nan}}) {
    for (int exit = 0; exit < 2; ++exit) {
      CGeoEntrySpiral entry(kStart, 0.2, geodef_TurnRight, c.radius, c.length, c.radius2);
      CGeoExitSpiral exitSpiral(kStart, 0.2, geodef_TurnRight, c.radius, c.length, c.radius2);
      CGeoPoint p(1, 1, 1);
      double st = 0, off = 0, az = 0;
      CGeoPoint probe(kStart.Northing() + 10, kStart.Easting() + 1, 0);
      if (exit) {
        exitSpiral.GridHorzPoint(10.0, 1e-6, p);
        exitSpiral.GridDeltas(probe, 10.0, 1e-4, st, off, az);
        EXPECT_EQ(exitSpiral.GridAzimuth(10.0), kUnset);
        EXPECT_EQ(exitSpiral.RadiusAtStation(10.0), kUnset);
        EXPECT_EQ(exitSpiral.ExitAzimuth(), kUnset);
        EXPECT_FALSE(exitSpiral.EndPt().Ok2DGrid());
        EXPECT_EQ(exitSpiral.ValidateSpiral(), 0);
      } else {
        entry.GridHorzPoint(10.0, 1e-6, p);
        entry.GridDeltas(probe, 10.0, 1e-4, st, off, az);
        EXPECT_EQ(entry.GridAzimuth(10.0), kUnset);
        EXPECT_FALSE(entry.EndPt().Ok2DGrid());
        EXPECT_EQ(entry.ValidateSpiral(), 0);
      }
      EXPECT_FALSE(p.Ok2DGrid()) << c.radius << " " << c.length << " " << c.radius2;
      EXPECT_EQ(st, kUnset);
      EXPECT_EQ(off, kUnset);
      EXPECT_EQ(az, kUnset);
    }
  }
  CGeoEntrySpiral kept(kStart, 0.2, geodef_TurnLeft, 100.0, -5.0, 2e100);
  EXPECT_EQ(kept.Length(), -5.0);
  EXPECT_EQ(kept.Radius(), 100.0);
  EXPECT_EQ(kept.EntryAzimuth(), 0.2);
}
