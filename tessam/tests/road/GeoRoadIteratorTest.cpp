// The road iterator: positioning by local walk and full search, centre-line points, reassessment
// on the 32-bit tick, and the template in force at a station.
#include "tessam/road/GeoRoadIterator.h"

#include "tessam/GeoPolyLine.h"
#include "tessam/road/GeoRoad.h"

#include "RoadTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using roadtest::kPi;
using roadtest::RoadBuilder;

namespace {
constexpr double kUnset = GEO_UNSET;

struct Deltas {
  double station = 0, offset = 0, deltaZ = 0, azimuth = 0, grade = 0, radius = 0;
};

Deltas deltasOf(CGeoRoadIterator& it, CGeoPoint p)
{
  Deltas d;
  it.CenterlineDeltas(p, d.station, d.offset, d.deltaZ, d.azimuth, d.grade, &d.radius);
  return d;
}

CGeoPoint pointAt(CGeoRoadIterator& it, double station, double offset)
{
  CGeoPoint p;
  double azimuth;
  it.CenterlinePoint(station, offset, 0.0, p, azimuth, nullptr, nullptr);
  return p;
}

void addProfile(CGeoRoad& road)
{
  const double end = road.EndStationHorizontal();
  ASSERT_EQ(road.AddVertical(georoad_VertPoint, road.StartStationHorizontal(), 100, 0, nullptr), 1);
  ASSERT_EQ(road.AddVertical(georoad_VertSymParabola, (road.StartStationHorizontal() + end) / 2, 104, 60, nullptr), 1);
  ASSERT_EQ(road.AddVertical(georoad_VertPoint, end, 101, 0, nullptr), 1);
}

// A line, an entry spiral, an arc, an exit spiral and a line.
void buildSpiralCurve(CGeoRoad& road)
{
  RoadBuilder(road, 1000, 2000, 0.4, 100.0)
      .Line(100)
      .Entry(200, 60, geodef_TurnRight)
      .Arc(200, 80, geodef_TurnRight)
      .Exit(200, 60, geodef_TurnRight)
      .Line(100);
  addProfile(road);
}

// A partial spiral between two arcs, turning left.
void buildCompoundCurve(CGeoRoad& road)
{
  RoadBuilder(road, -500, 800, 5.0)
      .Line(50)
      .Arc(400, 60, geodef_TurnLeft)
      .Entry(150, 50, geodef_TurnLeft, 400)
      .Arc(150, 70, geodef_TurnLeft)
      .Line(50);
  addProfile(road);
}

// Line north, a half circle to the right, line south: a horseshoe whose legs are 40 apart.
void buildHorseshoe(CGeoRoad& road)
{
  RoadBuilder(road, 0, 0, 0.0).Line(100).Arc(20, 20 * kPi, geodef_TurnRight).Line(100);
}

DWORD g_tick = 0;
DWORD fakeTick()
{
  return g_tick;
}

} // namespace

// At every junction the elements meet in position and azimuth.
TEST(CGeoRoadIterator, ElementsMeetAtEveryJunction)
{
  for (int which = 0; which < 2; ++which) {
    CGeoRoad road;
    which == 0 ? buildSpiralCurve(road) : buildCompoundCurve(road);
    CGeoRoadIterator it(&road);
    for (int i = 0; i + 1 < road.NumberHorizontalElements(); ++i) {
      const double end = road.HorzElementEndStation(static_cast<unsigned>(i));
      CGeoPoint before, after;
      double azBefore, azAfter;
      it.CenterlinePoint(end, 0.0, 0.0, before, azBefore, nullptr, nullptr);
      ASSERT_EQ(it.CurrentHorizontalElement(), i);
      it.CenterlinePoint(end + 1e-9, 0.0, 0.0, after, azAfter, nullptr, nullptr);
      ASSERT_EQ(it.CurrentHorizontalElement(), i + 1);
      EXPECT_NEAR(before.Northing(), after.Northing(), 1e-6) << which << " junction " << i;
      EXPECT_NEAR(before.Easting(), after.Easting(), 1e-6) << which << " junction " << i;
      EXPECT_NEAR(roadtest::AngleBetween(azBefore, azAfter), 0.0, 1e-9) << which << " junction " << i;
    }
  }
}

// A station and offset made into a point and located again give back the station and offset,
// from a fresh iterator (full search) and walking forward and backward (local walk), within the
// calculation tolerance. A spiral stops its projection when the point is seen square to the tangent
// within atan(tolerance / distance); on the inside of a curve of radius R that leaves the station
// up to tolerance * R / (R - |offset|) off.
TEST(CGeoRoadIterator, CenterlinePointAndDeltasRoundTrip)
{
  const double offsets[] = {-15.0, -4.0, 0.0, 3.0, 12.0};
  for (int which = 0; which < 2; ++which) {
    CGeoRoad road;
    which == 0 ? buildSpiralCurve(road) : buildCompoundCurve(road);
    CGeoRoadIterator maker(&road);
    const double tol = maker.CalculationTolerance();
    const auto bound = [&maker, tol](double station, double offset) {
      const double r = std::fabs(maker.RadiusAtStation(station));
      return r > 1e99 ? tol : tol * r / (r - std::fabs(offset));
    };
    std::vector<double> stations;
    for (double s = road.StartStationHorizontal() + 0.5; s < road.EndStationHorizontal(); s += 6.7)
      stations.push_back(s);
    CGeoRoadIterator forward(&road), backward(&road);
    for (std::size_t k = 0; k < stations.size(); ++k) {
      for (double offset : offsets) {
        const double s = stations[k];
        const double back = stations[stations.size() - 1 - k];
        CGeoPoint p = pointAt(maker, s, offset);
        ASSERT_TRUE(p.Ok3DGrid());
        CGeoRoadIterator fresh(&road);
        const Deltas d = deltasOf(fresh, p);
        EXPECT_NEAR(d.station, s, bound(s, offset)) << which << " fresh " << s << " " << offset;
        EXPECT_NEAR(d.offset, offset, tol) << which << " fresh " << s << " " << offset;
        EXPECT_NEAR(d.deltaZ, 0.0, 1e-5) << which << " fresh " << s << " " << offset;
        const Deltas f = deltasOf(forward, p);
        EXPECT_NEAR(f.station, s, bound(s, offset)) << which << " forward " << s << " " << offset;
        EXPECT_NEAR(f.offset, offset, tol) << which << " forward " << s << " " << offset;
        CGeoPoint q = pointAt(maker, back, offset);
        const Deltas b = deltasOf(backward, q);
        EXPECT_NEAR(b.station, back, bound(back, offset)) << which << " backward " << back << " " << offset;
        EXPECT_NEAR(b.offset, offset, tol) << which << " backward " << back << " " << offset;
      }
    }
  }
}

TEST(CGeoRoadIterator, RadiusFollowsTheElements)
{
  CGeoRoad road;
  buildSpiralCurve(road);
  CGeoRoadIterator it(&road);
  EXPECT_EQ(it.RadiusAtStation(150), 2e100);
  EXPECT_NEAR(it.RadiusAtStation(230), 200.0 * 60.0 / 30.0, 1e-9);
  EXPECT_EQ(it.RadiusAtStation(300), 200.0);
  EXPECT_NEAR(it.RadiusAtStation(370), 200.0 * 60.0 / 30.0, 1e-9);
  CGeoRoad left;
  buildCompoundCurve(left);
  CGeoRoadIterator l(&left);
  EXPECT_EQ(l.RadiusAtStation(80), -400.0);
  EXPECT_NEAR(l.RadiusAtStation(135), -100.0 / (100.0 / 400 + 25 * (100.0 / 150 - 100.0 / 400) / 50), 1e-9);
  // The deltas report the signed radius too.
  CGeoPoint p = pointAt(l, 80, 2.0);
  EXPECT_EQ(deltasOf(l, p).radius, -400.0);
}

TEST(CGeoRoadIterator, BeforeTheStartAndBeyondTheEnd)
{
  CGeoRoad road;
  RoadBuilder(road, 0, 0, 0.0, 10.0).Line(100);
  for (bool extrapolate : {true, false}) {
    CGeoRoadIterator it(&road);
    it.EnableExtrapolationBeyondRoadExtents(extrapolate);
    // Five units before the start, two to the left.
    const Deltas d = deltasOf(it, CGeoPoint(-5, -2, 0));
    if (extrapolate) {
      EXPECT_NEAR(d.station, 5.0, 1e-12);
      EXPECT_NEAR(d.offset, -2.0, 1e-12);
      EXPECT_EQ(d.radius, 2e100);
    } else {
      EXPECT_EQ(d.station, kUnset);
      EXPECT_EQ(d.offset, kUnset);
    }
    // Beyond the end: only with extrapolation does the last element claim the point.
    double offset;
    int element = 7;
    CGeoPoint beyond(104, 1, 0);
    const double s = road.FindStationWithClosestOffset(beyond, offset, 0.01, extrapolate, &element);
    if (extrapolate) {
      EXPECT_NEAR(s, 114.0, 1e-12);
      EXPECT_NEAR(offset, 1.0, 1e-12);
      EXPECT_EQ(element, 0);
    } else {
      EXPECT_EQ(s, kUnset);
      EXPECT_EQ(offset, 1e100);
      EXPECT_EQ(element, -1);
    }
  }
  // A road without profile: plan answers, no heights, no 3D extents.
  CGeoRoadIterator it(&road);
  const Deltas d = deltasOf(it, CGeoPoint(50, 3, 7));
  EXPECT_NEAR(d.station, 60.0, 1e-12);
  EXPECT_NEAR(d.offset, 3.0, 1e-12);
  EXPECT_NEAR(d.azimuth, 0.0, 1e-12);
  EXPECT_EQ(d.deltaZ, kUnset);
  EXPECT_EQ(d.grade, kUnset);
  EXPECT_EQ(road.Min3DCLStationing(), kUnset);
  EXPECT_EQ(road.Max3DCLStationing(), kUnset);
  // A point without an elevation cannot be located.
  EXPECT_EQ(deltasOf(it, CGeoPoint(50, 3, kUnset)).station, kUnset);
}

// The wedge outside a bend between two lines: the full search gives the first line's end and the
// distance to the vertex; local walks from either line give the same station, each with its own
// line's offset.
TEST(CGeoRoadIterator, WedgeOutsideABend)
{
  CGeoRoad road;
  road.SetPOBInfo(0, 0, 0, 20, false);
  CGeoLine north(CGeoPoint(0, 0, 0), 0.0, 100.0, 0.0);
  CGeoLine east(CGeoPoint(0, 0, 0), kPi / 2, 100.0, 0.0);
  road.AddHorizontal(georoad_HorzLine, &north);
  road.AddHorizontal(georoad_HorzLine, &east);
  CGeoPoint wedge(103, -4, 0);
  double offset;
  int element;
  EXPECT_NEAR(road.FindStationWithClosestOffset(wedge, offset, 0.01, true, &element), 100.0, 1e-12);
  EXPECT_NEAR(offset, 5.0, 1e-12);
  EXPECT_EQ(element, 0);
  CGeoRoadIterator fromFirst(&road), fromSecond(&road);
  fromFirst.ForceStation(50);
  fromSecond.ForceStation(150);
  ASSERT_EQ(fromFirst.CurrentHorizontalElement(), 0);
  ASSERT_EQ(fromSecond.CurrentHorizontalElement(), 1);
  const Deltas a = deltasOf(fromFirst, wedge);
  const Deltas b = deltasOf(fromSecond, wedge);
  EXPECT_NEAR(a.station, 100.0, 1e-12);
  EXPECT_NEAR(b.station, 100.0, 1e-12);
  EXPECT_NEAR(a.offset, -3.0, 1e-12); // the second line's offset
  EXPECT_NEAR(b.offset, -4.0, 1e-12); // the first line's offset
  // Equal offsets from two elements: the earlier wins.
  CGeoRoad straight;
  RoadBuilder(straight, 0, 0, 0.0).Line(100).Line(100);
  CGeoPoint joint(100, 0, 0);
  EXPECT_EQ(straight.FindStationWithClosestOffset(joint, offset, 0.01, true, &element), 100.0);
  EXPECT_EQ(offset, 0.0);
  EXPECT_EQ(element, 0);
}

// Points square to a junction, as stake-out targets at the key points are: the projection on
// either element may round a hair past its end or before its start (a spiral's by up to its
// search tolerance), and the full search still places the point at the junction, at its offset.
TEST(CGeoRoadIterator, PointsSquareToAJunctionAreFound)
{
  CGeoRoad road;
  RoadBuilder(road, 1000, 2000, 0.4, 100.0)
      .Line(100)
      .Entry(200, 60, geodef_TurnRight)
      .Arc(200, 80, geodef_TurnRight)
      .Exit(200, 60, geodef_TurnRight)
      .Line(100)
      .Arc(1e5, 300, geodef_TurnLeft)
      .Line(100);
  CGeoRoadIterator maker(&road);
  // A spiral's projection stops within its angular tolerance, some tolerances off at most.
  const double tol = maker.CalculationTolerance();
  for (int i = 0; i + 1 < road.NumberHorizontalElements(); ++i) {
    const double junction = road.HorzElementEndStation(static_cast<unsigned>(i));
    for (int k = -1000; k <= 1000; ++k) {
      const double offset = 0.01 * k;
      CGeoPoint p = pointAt(maker, junction, offset);
      p.SetGridElevation(0.0);
      CGeoRoadIterator fresh(&road);
      const Deltas d = deltasOf(fresh, p);
      ASSERT_NEAR(d.station, junction, 2 * tol) << "junction " << i << " offset " << offset;
      ASSERT_NEAR(d.offset, offset, 2 * tol) << "junction " << i << " offset " << offset;
    }
  }
}

// The road's own last station is on the road without extrapolation: a point square to it, on
// either side, is placed at that station and its offset, whether the road ends on a line, an arc
// or an exit spiral turning either way, although its projection may round a hair past the end.
TEST(CGeoRoadIterator, PointsSquareToTheLastStationAreOnTheRoad)
{
  for (int last = 0; last < 3; ++last) {
    for (int direction : {geodef_TurnLeft, geodef_TurnRight}) {
      CGeoRoad road;
      RoadBuilder b(road, 1000.123, 2000.456, 0.7123, 100.1);
      if (last == 0)
        b.Arc(80, 60.3, direction).Line(40.7);
      else if (last == 1)
        b.Line(60.3).Arc(70, 40.7, direction);
      else
        b.Entry(80, 40.3, direction).Arc(80, 20, direction).Exit(80, 40.7, direction);
      addProfile(road);
      const double end = road.EndStationHorizontal();
      CGeoRoadIterator maker(&road);
      for (double offset = -20; offset <= 20; offset += 0.37) {
        const CGeoPoint p = pointAt(maker, end, offset);
        CGeoRoadIterator it(&road);
        it.EnableExtrapolationBeyondRoadExtents(false);
        const Deltas d = deltasOf(it, p);
        EXPECT_NEAR(d.station, end, 0.001) << last << " " << direction << " " << offset;
        EXPECT_NEAR(d.offset, offset, 0.001) << last << " " << direction << " " << offset;
        EXPECT_NEAR(d.deltaZ, 0.0, 0.001) << last << " " << direction << " " << offset;
        double found;
        int element = -1;
        CGeoPoint q = p;
        road.FindStationWithClosestOffset(q, found, 0.01, false, &element);
        EXPECT_EQ(element, road.NumberHorizontalElements() - 1) << last << " " << direction << " " << offset;
      }
    }
  }
}

// Without extrapolation, the station and offset a point square to either end of the road is given
// place a point there again, although that station may round a hair beyond the end; and a line
// square to the road at an end crosses the centre line there.
TEST(CGeoRoadIterator, StationsGivenAtTheEndsArePlacedAgain)
{
  for (int kind = 0; kind < 3; ++kind) {
    for (int direction : {geodef_TurnLeft, geodef_TurnRight}) {
      CGeoRoad road;
      RoadBuilder b(road, 1000.123, 2000.456, 0.7123, 100.1);
      if (kind == 0)
        b.Line(60.3).Arc(80, 40.7, direction);
      else if (kind == 1)
        b.Arc(80, 60.3, direction).Line(40.7);
      else
        b.Entry(80, 40.3, direction).Arc(80, 20, direction).Exit(80, 40.7, direction);
      addProfile(road);
      CGeoRoadIterator maker(&road);
      for (double end : {road.StartStationHorizontal(), road.EndStationHorizontal()}) {
        for (double offset = -20; offset <= 20; offset += 0.37) {
          CGeoPoint p = pointAt(maker, end, offset);
          CGeoRoadIterator it(&road);
          it.EnableExtrapolationBeyondRoadExtents(false);
          const Deltas d = deltasOf(it, p);
          ASSERT_NEAR(d.station, end, 0.001) << kind << " " << direction << " " << end << " " << offset;
          CGeoPoint q = pointAt(it, d.station, d.offset);
          ASSERT_TRUE(q.Ok3DGrid()) << kind << " " << direction << " " << end << " " << offset;
          EXPECT_NEAR(q.Northing(), p.Northing(), 0.001)
              << kind << " " << direction << " " << end << " " << offset;
          EXPECT_NEAR(q.Easting(), p.Easting(), 0.001)
              << kind << " " << direction << " " << end << " " << offset;
          EXPECT_NEAR(q.Elevation(), p.Elevation(), 0.001)
              << kind << " " << direction << " " << end << " " << offset;
        }
        CGeoLine cross(pointAt(maker, end, -15), pointAt(maker, end, 15));
        CGeoPoint from = cross.StartPt(), found;
        double station, azimuth, grade, radius;
        CGeoRoadIterator it(&road);
        it.EnableExtrapolationBeyondRoadExtents(false);
        it.CenterlinePoint(cross, from, found, station, azimuth, &radius, &grade);
        EXPECT_NEAR(station, end, 0.001) << kind << " " << direction << " " << end;
        EXPECT_TRUE(found.Ok3DGrid()) << kind << " " << direction << " " << end;
      }
    }
  }
}

TEST(CGeoRoadIterator, ForcedStationsAndBoundaries)
{
  CGeoRoad road;
  RoadBuilder(road, 0, 0, 0.0).Line(100).Line(100).Line(100);
  CGeoRoadIterator it(&road);
  it.ForceStationReassessment(500);
  it.ForceStation(kUnset);
  EXPECT_EQ(it.CurrentHorizontalElement(), -1);
  EXPECT_EQ(it.ReassessmentInterval(), CGeoRoadIterator::kNeverReassess);
  it.ForceStation(1e6);
  EXPECT_EQ(it.CurrentHorizontalElement(), 2);
  it.ForceStation(100.0);
  EXPECT_EQ(it.CurrentHorizontalElement(), 1);
  it.ForceStation(99.0);
  EXPECT_EQ(it.CurrentHorizontalElement(), 0);
  // Within the tolerance past its end a point stays on the current element.
  deltasOf(it, CGeoPoint(100.00005, 1, 0));
  EXPECT_EQ(it.CurrentHorizontalElement(), 0);
  deltasOf(it, CGeoPoint(100.0002, 1, 0));
  EXPECT_EQ(it.CurrentHorizontalElement(), 1);
}

TEST(CGeoRoadIterator, CenterlinePointOffsetsAcrossAndSquareToTheGrade)
{
  CGeoRoad road;
  RoadBuilder(road, 0, 0, 0.0).Line(100);
  road.AddVertical(georoad_VertPoint, 0, 50, 0, nullptr);
  road.AddVertical(georoad_VertPoint, 100, 60, 0, nullptr);
  CGeoRoadIterator it(&road);
  CGeoPoint p;
  double azimuth, grade, radius;
  it.CenterlinePoint(40, 3.0, 0.0, p, azimuth, &radius, &grade);
  EXPECT_NEAR(p.Northing(), 40.0, 1e-12);
  EXPECT_NEAR(p.Easting(), 3.0, 1e-12);
  EXPECT_NEAR(p.Elevation(), 54.0, 1e-12);
  EXPECT_EQ(radius, 2e100);
  const double g = std::atan(0.1);
  EXPECT_NEAR(grade, g, 1e-12);
  CGeoPoint n;
  it.CenterlinePoint(40, 3.0, 1.0, n, azimuth, nullptr, nullptr);
  EXPECT_NEAR(n.Northing(), 40.0 - std::sin(g), 1e-12);
  EXPECT_NEAR(n.Easting(), 3.0, 1e-12);
  EXPECT_NEAR(n.Elevation(), 54.0 + std::cos(g), 1e-12);
  // Without extrapolation a station off the road gives nothing; without a profile, no height.
  it.EnableExtrapolationBeyondRoadExtents(false);
  it.CenterlinePoint(100.1, 0.0, 0.0, n, azimuth, nullptr, nullptr);
  EXPECT_FALSE(n.Ok2DGrid());
  CGeoRoad flat;
  RoadBuilder(flat, 0, 0, 0.0).Line(100);
  CGeoRoadIterator f(&flat);
  f.CenterlinePoint(40, 0.0, 0.0, n, azimuth, nullptr, &grade);
  EXPECT_TRUE(n.Ok2DGrid());
  EXPECT_EQ(n.Elevation(), kUnset);
  EXPECT_EQ(grade, kUnset);
}

// With a reassessment interval the local walk gives way to a full search once the interval has
// passed on the 32-bit tick count, also across its wrap.
TEST(CGeoRoadIterator, PeriodicReassessmentAcrossTheTickWrap)
{
  CGeoRoad road;
  buildHorseshoe(road);
  const CGeoPoint nearLeg(50, 0.5, 0);
  const CGeoPoint farLeg(50, 40, 0);
  const double farStation = 100 + 20 * kPi + 50;
  struct Case {
    DWORD start, interval, later;
    bool reassessed;
  };
  const Case cases[] = {
      {1000, 1000, 1500, false},
      {1000, 1000, 2000, true},
      {0xFFFFF000, 256, 0x10, true},          // the tick wrapped: 0x1010 ms have passed
      {0xFFFFFF00, 1000, 0xFFFFFF10, false}, // only 16 ms, although start + interval wraps
      {5, 0, 5, true},                        // interval 0: every call searches
  };
  for (const Case& c : cases) {
    CGeoRoadIterator it(&road);
    it.SetTickSource(fakeTick);
    g_tick = c.start;
    it.ForceStationReassessment(c.interval);
    const Deltas first = deltasOf(it, nearLeg);
    ASSERT_NEAR(first.station, 50.0, 1e-9);
    g_tick = c.later;
    const Deltas second = deltasOf(it, farLeg);
    if (c.reassessed) {
      EXPECT_NEAR(second.station, farStation, 1e-9) << c.start << " " << c.later;
      EXPECT_NEAR(second.offset, 0.0, 1e-9);
    } else {
      EXPECT_NEAR(second.station, 50.0, 1e-9) << c.start << " " << c.later; // the local walk stayed
      EXPECT_NEAR(second.offset, 40.0, 1e-9);
    }
  }
}

// An iterator that was not Set again after its road lost elements does not use a position beyond
// the road's lists: it searches afresh.
TEST(CGeoRoadIterator, CachedPositionBeyondTheListsCountsAsNone)
{
  CGeoRoad road;
  RoadBuilder(road, 0, 0, 0.0).Line(10).Line(10).Line(10).Line(10).Line(10);
  road.AddVertical(georoad_VertPoint, 0, 1, 0, nullptr);
  road.AddVertical(georoad_VertPoint, 20, 2, 0, nullptr);
  road.AddVertical(georoad_VertPoint, 50, 3, 0, nullptr);
  CGeoRoadIterator it(&road);
  it.ForceStation(45);
  double z, g;
  it.VerticalCurveDeltas(60, z, g);
  ASSERT_EQ(it.CurrentHorizontalElement(), 4);
  ASSERT_EQ(it.CurrentVerticalElement(), 2);
  while (road.NumberHorizontalElements() > 2)
    road.DeleteNthHorizontal(2, 0);
  road.DeleteNthVertical(2);
  const Deltas d = deltasOf(it, CGeoPoint(15, 1, 0));
  EXPECT_NEAR(d.station, 15.0, 1e-12);
  EXPECT_NEAR(d.deltaZ, 0.0 - 1.75, 1e-12); // located again, with a height from the shorter profile
  EXPECT_LE(it.CurrentHorizontalElement(), 1);
  CGeoPoint p;
  double azimuth;
  it.CenterlinePoint(5, 0, 0, p, azimuth, nullptr, nullptr);
  EXPECT_NEAR(p.Northing(), 5.0, 1e-12);
}

TEST(CGeoRoadIterator, CrossingOfALineWithTheCentreLine)
{
  CGeoRoad road;
  buildSpiralCurve(road);
  CGeoRoadIterator it(&road);
  // A line square to the centre line at station 250, from 30 left to 30 right.
  CGeoPoint a = pointAt(it, 250, -30), b = pointAt(it, 250, 30);
  CGeoLine cross(a, b);
  CGeoPoint start = a, found;
  double station, azimuth, grade, radius;
  it.CenterlinePoint(cross, start, found, station, azimuth, &radius, &grade);
  EXPECT_NEAR(station, 250.0, 0.001);
  CGeoPoint on = pointAt(it, 250, 0);
  EXPECT_NEAR(found.Northing(), on.Northing(), 0.001);
  EXPECT_NEAR(found.Elevation(), on.Elevation(), 0.001);
  // A line parallel to a straight, 10 to its side, never comes near: the search gives up.
  CGeoPoint p0 = pointAt(it, 120, 10), p1 = pointAt(it, 180, 10);
  CGeoLine parallel(p0, p1);
  CGeoPoint from = p0;
  it.CenterlinePoint(parallel, from, found, station, azimuth, &radius, &grade);
  EXPECT_EQ(station, kUnset);
  EXPECT_FALSE(found.Ok2DGrid());
}

TEST(CGeoRoadIterator, CopiesCarryTheRoadAndItsEndLines)
{
  CGeoRoad a, b;
  buildSpiralCurve(a);
  RoadBuilder(b, 0, 0, 0.0).Line(100);
  b.AddVertical(georoad_VertPoint, 0, 1, 0, nullptr);
  b.AddVertical(georoad_VertPoint, 100, 1, 0, nullptr);
  CGeoTemplate t;
  t.SetName(CString(L"T"));
  const double grade[2] = {0.0, 4.0};
  t.AddElement(geotemp_Grade, grade);
  b.AddTemplate(&t);
  b.AddTemplateApplication(CString(L"T"), 0.0, geodef_BothSides);
  b.AddTemplateApplication(CString(L"T"), 100.0, geodef_BothSides);
  CGeoRoadIterator onA(&a), onB(&b);
  ASSERT_EQ(onB.RoadEndLines().size(), 4u);
  CGeoLine leftStart = onB.RoadEndLines()[0], rightEnd = onB.RoadEndLines()[3];
  EXPECT_NEAR(leftStart.GridHDistance(), 4.0, 1e-9);
  EXPECT_NEAR(leftStart.EndPt().Easting(), -4.0, 1e-9);
  EXPECT_NEAR(rightEnd.EndPt().Easting(), 4.0, 1e-9);
  onA = onB;
  EXPECT_EQ(onA.Surface(), &b);
  CGeoLine copied = onA.RoadEndLines()[3];
  EXPECT_NEAR(copied.EndPt().Northing(), 100.0, 1e-9);
  CGeoRoadIterator copy(onB);
  EXPECT_NEAR(deltasOf(copy, CGeoPoint(30, 2, 1)).station, 30.0, 1e-12);
}

// A curve without transitions, as alignment exports write it, carries spirals of no length. Such
// a spiral is the point where it starts: the elements after it follow on from there, reversing
// keeps them, and a point walked along the road keeps its station and offset across it, as on
// the same road without the spirals.
TEST(CGeoRoadIterator, SpiralsOfNoLengthArePointsOfTheChain)
{
  for (double radius2 : {2e100, 600.0}) {
    CGeoRoad road, plain;
    RoadBuilder(road, 1000, 2000, 0.4, 100.0)
        .Line(100)
        .Entry(200, 0, geodef_TurnRight, radius2)
        .Arc(200, 80, geodef_TurnRight)
        .Exit(200, 0, geodef_TurnRight, radius2)
        .Line(100);
    RoadBuilder(plain, 1000, 2000, 0.4, 100.0).Line(100).Arc(200, 80, geodef_TurnRight).Line(100);
    for (int reversed = 0; reversed < 2; ++reversed) {
      ASSERT_EQ(road.NumberHorizontalElements(), 5);
      EXPECT_EQ(road.EndStationHorizontal(), plain.EndStationHorizontal());
      EXPECT_NEAR(road.EndPtHorizontal().Northing(), plain.EndPtHorizontal().Northing(), 1e-9) << reversed;
      EXPECT_NEAR(road.EndPtHorizontal().Easting(), plain.EndPtHorizontal().Easting(), 1e-9) << reversed;
      EXPECT_NEAR(roadtest::AngleBetween(road.EndAzimuthHorizontal(), plain.EndAzimuthHorizontal()), 0.0,
                  1e-12);
      CGeoRoadIterator maker(&plain), walker(&road);
      for (double offset : {-3.0, 2.0}) {
        for (double s = 170.0; s <= 310.0; s += 0.5) {
          CGeoPoint p = pointAt(maker, s, offset);
          p.SetGridElevation(0.0);
          const Deltas d = deltasOf(walker, p);
          ASSERT_NEAR(d.station, s, 1e-6) << radius2 << " " << reversed << " " << offset;
          ASSERT_NEAR(d.offset, offset, 1e-6) << radius2 << " " << reversed << " " << s;
        }
      }
      road.ReverseHorizontal();
      plain.ReverseHorizontal();
    }
  }
}

// --- The template in force at a station ---

namespace {
struct TemplateRoad {
  TemplateRoad()
  {
    RoadBuilder(road, 0, 0, 0.0).Line(200);
    road.AddVertical(georoad_VertPoint, -50, 10, 0, nullptr);
    road.AddVertical(georoad_VertPoint, 250, 10, 0, nullptr);
    CGeoTemplate a, b;
    a.SetName(CString(L"A"));
    b.SetName(CString(L"B"));
    const double ga[2] = {0.0, 3.0}, gb[2] = {0.0, 5.0};
    a.AddElement(geotemp_Grade, ga);
    b.AddElement(geotemp_Grade, gb);
    road.AddTemplate(&a);
    road.AddTemplate(&b);
    road.AddTemplateApplication(CString(L"A"), 0.0, geodef_RightSide);
    road.AddTemplateApplication(CString(L"B"), 100.0, geodef_RightSide);
  }
  CGeoRoad road;
};
} // namespace

TEST(CalcTemplate, InterpolatesBetweenTheApplicationsAroundTheStation)
{
  TemplateRoad r;
  struct Case {
    double station;
    bool extrapolate;
    double width;
    const wchar_t* name;
  };
  const Case cases[] = {
      {50, true, 4.0, L"A"},
      {100.00005, true, 3.0 + 2.0 * 1.0000005, L"A"}, // still A's stretch within the tolerance
      {150, true, 5.0, L"B"},
      {150, false, 0.0, L""},
      {-10, true, 3.0, L"A"},
      {-10, false, 0.0, L""},
  };
  for (const Case& c : cases) {
    CGeoRoadIterator it(&r.road);
    it.EnableExtrapolationBeyondRoadExtents(c.extrapolate);
    CGeoTemplate out;
    out.SetName(CString(L"junk"));
    it.CalcTemplate(geodef_RightSide, c.station, &out);
    EXPECT_NEAR(out.HOffsetShoulder(), c.width, 1e-9) << c.station;
    EXPECT_EQ(out.Name(), CString(c.name)) << c.station;
    EXPECT_EQ(out.NumberElements(), c.width == 0.0 ? 0 : 1) << c.station;
  }
  // Side 3 reads the right-side list; the left side has none.
  CGeoRoadIterator it(&r.road);
  CGeoTemplate out;
  it.CalcTemplate(geodef_BothSides, 50, &out);
  EXPECT_NEAR(out.HOffsetShoulder(), 4.0, 1e-9);
  it.CalcTemplate(geodef_LeftSide, 50, &out);
  EXPECT_EQ(out.NumberElements(), 0);
  // Walking back and forth reuses the remembered position.
  for (double s : {190.0, 10.0, 120.0, 60.0}) {
    it.CalcTemplate(geodef_RightSide, s, &out);
    EXPECT_NEAR(out.HOffsetShoulder(), s < 100 ? 3.0 + 2.0 * s / 100 : 5.0, 1e-9) << s;
  }
}

// The last application's own station (and its tolerance) is on the road without extrapolation,
// whichever station the iterator answered before: coming back from beyond the end too.
TEST(CalcTemplate, TheLastApplicationHoldsAtItsStationWithoutExtrapolation)
{
  TemplateRoad r;
  struct Case {
    double before; // the station answered first, or unset for none
    double station;
  };
  const Case cases[] = {
      {kUnset, 100.0}, {50.0, 100.0}, {150.0, 100.0}, {150.0, 99.99995}, {150.0, 100.00005}, {100.5, 100.0},
  };
  for (const Case& c : cases) {
    CGeoRoadIterator it(&r.road);
    it.EnableExtrapolationBeyondRoadExtents(false);
    CGeoTemplate out;
    if (c.before != kUnset)
      it.CalcTemplate(geodef_RightSide, c.before, &out);
    it.CalcTemplate(geodef_RightSide, c.station, &out);
    ASSERT_EQ(out.NumberElements(), 1) << c.before << " then " << c.station;
    EXPECT_NEAR(out.HOffsetShoulder(), 5.0, 1e-5) << c.before << " then " << c.station;
  }
}

// At an application's own station its template is in force, whichever way the iterator came:
// also where it has an element the template before it lacks, and where a second application at
// the same station (a step) takes over from it.
TEST(CalcTemplate, AnApplicationsOwnStationAnswersItsTemplate)
{
  TemplateRoad r;
  CGeoTemplate c, d;
  c.SetName(CString(L"C"));
  d.SetName(CString(L"D"));
  const double grade3[2] = {0.0, 3.0}, grade2[2] = {0.0, 2.0}, grade4[2] = {0.0, 4.0};
  c.AddElement(geotemp_Grade, grade3);
  c.AddElement(geotemp_Grade, grade2); // one element more than B: 5 wide
  d.AddElement(geotemp_Grade, grade4);
  r.road.AddTemplate(&c);
  r.road.AddTemplate(&d);
  // A at 0, B at 100 (one element each), C at 150, a step from C to D at 180, B again at 200.
  r.road.AddTemplateApplication(CString(L"C"), 150.0, geodef_RightSide);
  r.road.AddTemplateApplication(CString(L"C"), 180.0, geodef_RightSide);
  r.road.AddTemplateApplication(CString(L"D"), 180.0, geodef_RightSide);
  r.road.AddTemplateApplication(CString(L"B"), 200.0, geodef_RightSide);
  struct Case {
    double before; // the station answered first, or unset for none
    double station;
    int elements;
    double width;
  };
  const Case cases[] = {
      {kUnset, 150.0, 2, 5.0}, {120.0, 150.0, 2, 5.0}, {170.0, 150.0, 2, 5.0},
      {kUnset, 180.0, 1, 4.0}, {170.0, 180.0, 1, 4.0}, {190.0, 180.0, 1, 4.0},
  };
  for (const Case& k : cases) {
    CGeoRoadIterator it(&r.road);
    CGeoTemplate out;
    if (k.before != kUnset)
      it.CalcTemplate(geodef_RightSide, k.before, &out);
    it.CalcTemplate(geodef_RightSide, k.station, &out);
    EXPECT_EQ(out.NumberElements(), k.elements) << k.before << " then " << k.station;
    EXPECT_NEAR(out.HOffsetShoulder(), k.width, 1e-9) << k.before << " then " << k.station;
  }
}

TEST(CalcTemplate, AnUnresolvedSuccessorLeavesTheStretchEmpty)
{
  TemplateRoad r;
  r.road.DeleteNthTemplate(1);
  CGeoRoadIterator it(&r.road);
  CGeoTemplate out;
  it.CalcTemplate(geodef_RightSide, 50, &out);
  EXPECT_EQ(out.NumberElements(), 0);
}

class PinnedTemplates : public CGeoRoadIterator {
public:
  using CGeoRoadIterator::AddDummyTemplateApps;
  using CGeoRoadIterator::CGeoRoadIterator;
};

TEST(CalcTemplate, TemplatesPinnedAtAStation)
{
  TemplateRoad r;
  r.road.AddTemplateApplication(CString(L"A"), 0.0, geodef_LeftSide);
  PinnedTemplates it(&r.road);
  std::vector<CGeoTemplate> templates;
  std::vector<CGeoTemplateApplication> left, right;
  ASSERT_EQ(it.AddDummyTemplateApps(12.5, 0.005, templates, left, right), 1);
  ASSERT_EQ(templates.size(), 2u);
  EXPECT_EQ(templates[0].Name(), CString(L"A_12.50_left"));
  EXPECT_EQ(templates[1].Name(), CString(L"A_12.50_right"));
  ASSERT_EQ(left.size(), 1u);
  ASSERT_EQ(right.size(), 1u);
  EXPECT_EQ(right[0].templateName, CString(L"A_12.50_right"));
  EXPECT_EQ(right[0].station, 12.5);
  EXPECT_EQ(right[0].side, geodef_RightSide);
  EXPECT_EQ(right[0].calcTolerance, 0.005);
  EXPECT_NEAR(templates[1].HOffsetShoulder(), 3.25, 1e-9);
  PinnedTemplates unbound;
  EXPECT_EQ(unbound.AddDummyTemplateApps(12.5, 0.005, templates, left, right), 0);
}

// On a road with 3D feature lines the template of a side is the chain through the feature lines'
// crossings with the cross line, at the lines' own elevations.
TEST(CalcTemplate, FeatureLinesMakeTheChain)
{
  CGeoRoad road;
  RoadBuilder(road, 0, 0, 0.0).Line(100);
  road.AddVertical(georoad_VertPoint, 0, 10, 0, nullptr);
  road.AddVertical(georoad_VertPoint, 100, 10, 0, nullptr);
  CGeoTemplate t;
  t.SetName(CString(L"T"));
  const double grade[2] = {0.0, 1.0};
  t.AddElement(geotemp_Grade, grade);
  road.AddTemplate(&t);
  road.AddTemplateApplication(CString(L"T"), 0.0, geodef_BothSides);
  road.AddTemplateApplication(CString(L"T"), 100.0, geodef_BothSides);
  // Right: an edge 3.5 east, 0.07 down; a toe 6 east, 1 down. Left: one line 4 west, 0.1 down.
  auto addLine = [&road](const wchar_t* name, double east, double drop) {
    CGeoPolyLine line;
    for (int i = 0; i <= 10; ++i)
      line.Add(CGeoPoint(i * 10.0, east, 10.0 - drop - 0.001 * i));
    road.AddFeatureLine(CString(name), line);
  };
  addLine(L"EOP_R", 3.5, 0.07);
  addLine(L"TOE_R", 6.0, 1.0);
  addLine(L"EOP_L", -4.0, 0.1);
  road.RebuildGeometryCache();
  CGeoRoadIterator it(&road);
  CGeoTemplate right;
  it.CalcTemplate(geodef_RightSide, 45.0, &right);
  ASSERT_EQ(right.NumberElements(), 2);
  CString name;
  right.GetElementFeatureName(0, name);
  EXPECT_EQ(name, CString(L"EOP_R"));
  EXPECT_NEAR(right.ElementHOffsetCL(0), 3.5, 1e-9);
  EXPECT_NEAR(right.ElementVOffsetCL(0), -0.07 - 0.0045, 1e-9);
  EXPECT_NEAR(right.HOffsetShoulder(), 6.0, 1e-9);
  EXPECT_NEAR(right.VOffsetShoulder(), -1.0 - 0.0045, 1e-9);
  CGeoTemplate left;
  it.CalcTemplate(geodef_LeftSide, 45.0, &left);
  ASSERT_EQ(left.NumberElements(), 1);
  EXPECT_NEAR(left.HOffsetShoulder(), 4.0, 1e-9);
  // Outside the road's 3D stationing: nothing.
  it.CalcTemplate(geodef_RightSide, 120.0, &right);
  EXPECT_EQ(right.NumberElements(), 0);
}

// The junction after a curve is no nearer than the element a point lies beside: a point beside
// the line before a quarter turn of radius 20 lies on that arc's circle past its end, and before
// the next line's start, but its station is the first line's.
TEST(CGeoRoadIterator, APointBesideALineIsNotTakenToTheJunctionAfterACurve)
{
  CGeoRoad road;
  RoadBuilder(road, 0, 0, 0.0).Line(100).Arc(20, 20 * kPi / 2, geodef_TurnRight).Line(100);
  // On the arc's circle, south-west of its centre (100, 20): 5.86 m right of the first line.
  const double d = 20 / std::sqrt(2.0);
  CGeoPoint beside(100 - d, 20 - d, 0);
  double offset;
  int element;
  EXPECT_NEAR(road.FindStationWithClosestOffset(beside, offset, 0.01, true, &element), 100 - d, 1e-9);
  EXPECT_NEAR(offset, 20 - d, 1e-9);
  EXPECT_EQ(element, 0);
}

// A line of no length, as a polyline with a repeated vertex makes one, is a point of the chain:
// points beside the road on either side of it are stationed along the road, as on the road
// without it, from a walk in either direction and from a fresh search. Its own bearing, that of
// two equal points, is north whatever way the road runs there (that of two a rounding apart, any).
TEST(CGeoRoadIterator, LinesOfNoLengthArePointsOfTheChain)
{
  const struct {
    double north, east;
  } origins[] = {{0, 0}, {5000000, 500000}};
  for (const auto& o : origins) {
    // The plain road runs east, then north-east, then east: vertices A, B, C, D.
    const geo_nee a{o.north, o.east, 0}, b{o.north, o.east + 100, 0}, c{o.north + 60, o.east + 160, 0},
        d{o.north + 60, o.east + 260, 0};
    // B again, a unit of the last place off, as rounding leaves a vertex that should repeat.
    const geo_nee b2{std::nextafter(b.north, 1e300), b.east, 0};
    const std::vector<std::vector<geo_nee>> chains = {
        {a, b, b, c, d},  // repeated in the middle
        {a, a, b, c, d},  // repeated first vertex
        {a, b, c, d, d},  // repeated last vertex
        {a, b, b2, c, d}, // repeated but for rounding
    };
    auto roadOf = [](CGeoRoad& road, const std::vector<geo_nee>& chain) {
      road.SetPOBInfo(0.0, chain[0].north, chain[0].east, 20.0, false);
      for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        CGeoLine line(chain[i], chain[i + 1]);
        road.AddHorizontal(georoad_HorzLine, &line);
      }
    };
    CGeoRoad plain;
    roadOf(plain, {a, b, c, d});
    for (std::size_t which = 0; which < chains.size(); ++which) {
      CGeoRoad road;
      roadOf(road, chains[which]);
      ASSERT_EQ(road.NumberHorizontalElements(), 4);
      ASSERT_NEAR(road.EndStationHorizontal(), plain.EndStationHorizontal(), 1e-9);
      for (const bool extrapolate : {true, false}) {
        CGeoRoadIterator maker(&plain), plainWalker(&plain), walker(&road);
        plainWalker.EnableExtrapolationBeyondRoadExtents(extrapolate);
        walker.EnableExtrapolationBeyondRoadExtents(extrapolate);
        for (double offset : {-3.0, 2.0}) {
          for (int pass = 0; pass < 2; ++pass) {
            // From before the start to past the end, forward and back.
            for (int k = 0; k <= 610; ++k) {
              const double s = pass == 0 ? -10.0 + 0.5 * k : 295.0 - 0.5 * k;
              CGeoPoint p = pointAt(maker, s, offset);
              p.SetGridElevation(0.0);
              CGeoRoadIterator plainFresh(&plain), fresh(&road);
              plainFresh.EnableExtrapolationBeyondRoadExtents(extrapolate);
              fresh.EnableExtrapolationBeyondRoadExtents(extrapolate);
              const Deltas expected[2] = {deltasOf(plainWalker, p), deltasOf(plainFresh, p)};
              const Deltas got[2] = {deltasOf(walker, p), deltasOf(fresh, p)};
              for (int i = 0; i < 2; ++i) {
                ASSERT_NEAR(got[i].station, expected[i].station, 1e-6)
                    << which << " " << o.north << " " << offset << " " << s << " " << pass << " " << i;
                ASSERT_NEAR(got[i].offset, expected[i].offset, 1e-6)
                    << which << " " << o.north << " " << offset << " " << s << " " << pass << " " << i;
              }
            }
          }
        }
      }
    }
  }
}
