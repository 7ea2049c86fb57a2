// The excavator's avoidance shapes and slew-limit search over given arm points: the outline from
// the cutting edge or, with the bucket curled back, from the bucket pivot; the points along the
// arm every metre; the slew limits against a straight centre line compared with plain
// trigonometry, the bucket straddling the line, no crossing in a full turn, and the search against
// a real road iterator; then the same on a posed excavator: the curled bucket's outline, the
// points along a 2.4 m stick, and the slew limits against its steering road.
#include "rigvane/excavators/ExcavatorSlewLimits.h"

#include "rigvane/tests/excavators/ExcavatorGuidanceTestSupport.h"

#include "morvath/Geo7PTrans.h"
#include "tessam/GeoPointArray.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

namespace excavatorslewtest {

using namespace excavator;

constexpr double kUnset = 2e-308;
constexpr double kPi = std::numbers::pi;
constexpr double kStep = kPi / 12;

struct NEZ {
  double n, e, z;
};

NEZ Of(CGeoPoint p)
{
  return {p.Northing(), p.Easting(), p.Elevation()};
}

void ExpectAt(CGeoPoint actual, NEZ expected, double tolerance = 1e-9)
{
  EXPECT_NEAR(actual.Northing(), expected.n, tolerance);
  EXPECT_NEAR(actual.Easting(), expected.e, tolerance);
  EXPECT_NEAR(actual.Elevation(), expected.z, tolerance);
}

// An arm with a 1.2 m bucket whose edge hangs below the bucket pivot.
ArmShapeInput Arm()
{
  ArmShapeInput arm;
  arm.boomPivot = CGeoPoint(1.0, 2.0, -1.0);
  arm.boomJoint = arm.boomPivot;
  arm.stickPivot = CGeoPoint(5.0, 2.0, 2.0);   // 5 m from the boom pivot
  arm.bucketPivot = CGeoPoint(5.0, 2.0, -0.4); // 2.4 m stick, hanging
  arm.width = 1.2;
  arm.attachmentAngle = -1.2;
  arm.leftEdge = CGeoPoint(6.0, 1.4, -1.5);
  arm.midEdge = CGeoPoint(6.0, 2.0, -1.5);
  arm.rightEdge = CGeoPoint(6.0, 2.6, -1.5);
  arm.mainAhead = -1.0;
  arm.mainRight = -2.0;
  arm.auxAhead = -1.5;
  arm.auxRight = 0.5;
  arm.boomPivotHeightAboveTracks = 1.5;
  return arm;
}

std::vector<CGeoPoint> PointsOf(CGeoPolyLine& line)
{
  std::vector<CGeoPoint> out;
  for (int i = 0; i < line.GetSize(); ++i)
    out.push_back(line[i]);
  return out;
}

TEST(ExcavatorAvoidanceOutline, StartsAtTheCuttingEdgeOrAtTheCurledBucketsPivot)
{
  // q = 1.5 + 1.0 = 2.5, r = 0.6 * (0.5 + 2.0) = 1.5, ground under the boom pivot -1 - 1.5.
  const double g = -2.5;
  const struct {
    double angle;
    NEZ start, end;
  } cases[] = {
      {-1.2, {6.0, 1.4, -1.5}, {6.0, 2.6, -1.5}}, // edge down: the edge's ends
      {-2.0, {5.0, 1.4, -0.4}, {5.0, 2.6, -0.4}}, // curled back: the pivot +- half the width
      {1.6, {5.0, 1.4, -0.4}, {5.0, 2.6, -0.4}},  // past a quarter turn the other way
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    ArmShapeInput arm = Arm();
    arm.attachmentAngle = c.angle;
    CGeo7PTrans identity;
    CGeoPolyLine outline;
    outline.Add(CGeoPoint(9, 9, 9)); // replaced
    BuildAvoidanceOutline(arm, identity, outline);
    ASSERT_EQ(outline.GetSize(), 8);
    EXPECT_TRUE(outline.IsClosed());
    const std::vector<CGeoPoint> p = PointsOf(outline);
    ExpectAt(p[0], c.start);
    ExpectAt(p[1], {3.5, c.start.e, g});
    ExpectAt(p[2], {3.5, 0.5, g});
    ExpectAt(p[3], {-1.5, 0.5, g});
    ExpectAt(p[4], {-1.5, 3.5, g});
    ExpectAt(p[5], {3.5, 3.5, g});
    ExpectAt(p[6], {3.5, 2.6, g});
    ExpectAt(p[7], c.end);
  }
}

TEST(ExcavatorAvoidanceOutline, IsCarriedToTheGridByTheBodyFrame)
{
  CGeo7PTrans body(geo_nee{0, 0, 0}, 0.1, -0.05, 0.7, 500.0, 1000.0, 20.0, 1.0, 0.0, 0.0);
  CGeo7PTrans identity;
  CGeoPolyLine local, grid;
  BuildAvoidanceOutline(Arm(), identity, local);
  BuildAvoidanceOutline(Arm(), body, grid);
  ASSERT_EQ(grid.GetSize(), local.GetSize());
  for (int i = 0; i < local.GetSize(); ++i) {
    CGeoPoint expected = local[i];
    expected.GridTransform(body);
    ExpectAt(grid[i], Of(expected));
  }
}

TEST(ExcavatorAvoidancePoints, AntennasArmEveryMetreThenPivotAndEdges)
{
  const struct {
    bool secondaryBoom;
    std::vector<NEZ> arm; // between the antennas and the bucket pivot
  } cases[] = {
      // Boom 5 m: 0..4 m; stick 2.4 m straight down: 0, 1, 2 m from the stick pivot.
      {false,
       {{1, 2, -1},
        {1.8, 2, -0.4},
        {2.6, 2, 0.2},
        {3.4, 2, 0.8},
        {4.2, 2, 1.4},
        {5, 2, 2},
        {5, 2, 1},
        {5, 2, 0}}},
      // A secondary boom: pivot to joint 2 m (0, 1), joint to stick pivot 3 m up-ahead (0, 1, 2),
      // then the stick.
      {true,
       {{1, 2, -1}, {2, 2, -1}, {3, 2, -1}, {3.6, 2, -0.2}, {4.2, 2, 0.6}, {5, 2, 2}, {5, 2, 1}, {5, 2, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.secondaryBoom);
    ArmShapeInput arm = Arm();
    arm.secondaryBoom = c.secondaryBoom;
    if (c.secondaryBoom) {
      arm.boomJoint = CGeoPoint(3.0, 2.0, -1.0);
      arm.stickPivot = CGeoPoint(4.8, 2.0, 1.4); // 3 m from the joint
      arm.bucketPivot = CGeoPoint(4.8, 2.0, -1.0);
    }
    CGeo7PTrans identity;
    CGeoPointArray points;
    points.Add(CGeoPoint(9, 9, 9)); // replaced
    BuildAvoidancePoints(arm, identity, points);
    std::vector<NEZ> expected = {{0, 0, 0}, {-0.5, 2.5, 0}};
    if (c.secondaryBoom) {
      expected.insert(expected.end(), {{1, 2, -1}, {2, 2, -1}, {3, 2, -1}, {3.6, 2, -0.2}, {4.2, 2, 0.6}});
      expected.insert(expected.end(), {{4.8, 2, 1.4}, {4.8, 2, 0.4}, {4.8, 2, -0.6}, {4.8, 2, -1.0}});
    } else {
      expected.insert(expected.end(), c.arm.begin(), c.arm.end());
      expected.push_back({5, 2, -0.4});
    }
    expected.insert(expected.end(), {{6, 1.4, -1.5}, {6, 2, -1.5}, {6, 2.6, -1.5}});
    ASSERT_EQ(points.GetSize(), static_cast<int>(expected.size()));
    for (int i = 0; i < points.GetSize(); ++i) {
      SCOPED_TRACE(i);
      ExpectAt(points[i], expected[i]);
    }
  }
}

TEST(ExcavatorAvoidancePoints, SegmentPointsStopShortOfTheEnd)
{
  const struct {
    double length;
    int points;
  } cases[] = {{0.0, 0}, {0.5, 1}, {1.0, 1}, {1.0000001, 2}, {2.4, 3}, {3.0, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    CGeoPointArray points;
    AddPointsAlongSegment(CGeoPoint(10, 20, 30), CGeoPoint(10, 20, 30 - c.length), points);
    ASSERT_EQ(points.GetSize(), c.points);
    for (int i = 0; i < c.points; ++i)
      ExpectAt(points[i], {10, 20, 30.0 - i});
  }
}

// ---- Slew limits against the centre line east = 0 (offset = easting) ----

CentrelineOffset EastOffset()
{
  return [](CGeoPoint& p, double& offset) {
    offset = p.Easting();
    return true;
  };
}

double Bearing(double a)
{
  a = std::fmod(a, 2 * kPi);
  return a < 0 ? a + 2 * kPi : a;
}

// The same search in plain plan trigonometry about c: the body bearing of the crossing of the
// nearer edge's chord with east = 0 stepping `step`, or unset.
double ExpectedSweep(NEZ c, NEZ a, double bearing, double step)
{
  const double dn = a.n - c.n, de = a.e - c.e;
  const double reach = std::hypot(dn, de);
  const double start = std::atan2(de, dn);
  double an = a.n, ae = a.e, phi = start;
  for (int i = 0; i < 24; ++i) {
    phi += step;
    const double bn = c.n + reach * std::cos(phi), be = c.e + reach * std::sin(phi);
    if (ae * be < 0) {
      const double f = std::fabs(ae) / (std::fabs(ae) + std::fabs(be));
      const double xn = an + f * (bn - an), xe = ae + f * (be - ae);
      return Bearing(std::atan2(xe - c.e, xn - c.n) + bearing - start);
    }
    an = bn;
    ae = be;
  }
  return kUnset;
}

void ExpectLimit(double actual, double expected)
{
  if (expected == kUnset)
    EXPECT_EQ(actual, kUnset);
  else
    EXPECT_NEAR(actual, expected, 1e-9);
}

TEST(ExcavatorSlewLimits, MatchPlainTrigonometryWithTheSidesOfTheCentreAndTheNearerEdge)
{
  const struct {
    const char* what;
    NEZ c, left, right;
    double bearing;
    bool nearerIsLeft;
    int sweepsFound; // 2 both, 1 one of them
  } cases[] = {
      // Arm reaching across the line, nearly square to it: both directions swing back over it
      // at the first step (right edge +0.014 across, centre at -6).
      {"straddling", {0, -6, 100}, {1.53, -0.194, 99}, {0.55, 0.014, 99}, 1.40, false, 2},
      // Centre and edges on the same side, the arm 30 degrees off the line's direction.
      {"same side", {0, -6, 100}, {6.3, -2.75, 99}, {5.7, -1.71, 99}, 0.52, false, 2},
      // The left edge is the nearer one.
      {"left nearer", {0, 6, 100}, {5.0, 0.6, 99}, {5.2, 1.8, 99}, 5.5, true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const NEZ nearer = c.nearerIsLeft ? c.left : c.right;
    const bool across = c.c.e * nearer.e < 0;
    const double down = ExpectedSweep(c.c, nearer, c.bearing, -kStep);
    const double up = ExpectedSweep(c.c, nearer, c.bearing, kStep);
    ASSERT_NE(down, kUnset);
    ASSERT_NE(up, kUnset);
    const SlewLimits limits =
        FindSlewLimits(CGeoPoint(c.c.n, c.c.e, c.c.z), CGeoPoint(c.left.n, c.left.e, c.left.z),
                       CGeoPoint(c.right.n, c.right.e, c.right.z), c.bearing, EastOffset());
    ExpectLimit(limits.limitA, across ? up : down);
    ExpectLimit(limits.limitB, across ? down : up);
  }
}

TEST(ExcavatorSlewLimits, StraddlingBucketCrossesAtTheFirstStepEachWay)
{
  // After one step of 15 degrees each way the nearer (right) edge lies back on the centre's side.
  const NEZ c{0, -6, 100}, right{0.55, 0.014, 99};
  const double reach = std::hypot(right.n - c.n, right.e - c.e);
  const double start = std::atan2(right.e - c.e, right.n - c.n);
  for (double step : {-kStep, kStep})
    EXPECT_LT(c.e + reach * std::sin(start + step), 0.0) << step;
  const SlewLimits limits = FindSlewLimits(CGeoPoint(c.n, c.e, c.z), CGeoPoint(1.53, -0.194, 99),
                                           CGeoPoint(right.n, right.e, right.z), 1.4, EastOffset());
  // A first-step crossing lies within 15 degrees of the present bearing.
  for (double limit : {limits.limitA, limits.limitB}) {
    ASSERT_NE(limit, kUnset);
    const double turn = std::fabs(std::remainder(limit - 1.4, 2 * kPi));
    EXPECT_LT(turn, kStep);
  }
}

TEST(ExcavatorSlewLimits, StayUnsetWithoutACrossingOrAStation)
{
  const struct {
    const char* what;
    CentrelineOffset offsetOf;
  } cases[] = {
      // The line 100 m east of a machine reaching 6 m: 24 steps turn it round and never cross.
      {"line out of reach",
       [](CGeoPoint& p, double& offset) {
         offset = p.Easting() - 100.0;
         return true;
       }},
      {"no station anywhere",
       [](CGeoPoint&, double& offset) {
         offset = kUnset;
         return false;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int asked = 0;
    const SlewLimits limits = FindSlewLimits(CGeoPoint(0, -6, 100), CGeoPoint(5, -3.5, 99),
                                             CGeoPoint(5, -2.3, 99), 0.3, [&](CGeoPoint& p, double& offset) {
                                               ++asked;
                                               return c.offsetOf(p, offset);
                                             });
    EXPECT_EQ(limits.limitA, kUnset);
    EXPECT_EQ(limits.limitB, kUnset);
    EXPECT_EQ(asked, 3 + 2 * 24) << "the centre, both edges and every step of both sweeps";
  }
}

TEST(ExcavatorSlewLimits, AgainstARoadIteratorWithExtrapolationOnlyDuringTheSearch)
{
  // A simple slope road runs east along northing 1000 (a short one: the edges lie far beyond
  // its ends, which only the extrapolation reaches).
  std::unique_ptr<CGeoRoad> road(CGeoRoad::CreateSimpleSlopeSurface(CGeoPoint(1000, 500, 20), 0.0, L"Slope"));
  ASSERT_TRUE(road);
  CGeoRoadIterator steering(road.get());
  steering.EnableExtrapolationBeyondRoadExtents(false);
  const CGeoPoint c(994, 900, 20), left(999.4, 901.5, 19), right(1000.3, 902.6, 19);
  const SlewLimits fromRoad = FindSlewLimits(c, left, right, 0.9, steering);
  EXPECT_FALSE(steering.IsExtrapolationBeyondRoadExtentsEnabled());
  const SlewLimits plain = FindSlewLimits(c, left, right, 0.9, [](CGeoPoint& p, double& offset) {
    offset = p.Northing() - 1000.0;
    return true;
  });
  ASSERT_NE(plain.limitA, kUnset);
  ASSERT_NE(plain.limitB, kUnset);
  EXPECT_NEAR(fromRoad.limitA, plain.limitA, 1e-6);
  EXPECT_NEAR(fromRoad.limitB, plain.limitB, 1e-6);
}

// ---- On a posed excavator ----

using excavatorguidancetest::ExcavatorSpec;
using excavatorguidancetest::PosedExcavator;
using excavatorguidancetest::TestExcavator;

CGeoPoint InGrid(PosedExcavator& x, CExcavator::ExcavatorPoint which, double dn = 0, double de = 0,
                 double dz = 0)
{
  CGeoPoint p = x.machine->ReferencePoint(which);
  CGeoPoint moved(p.Northing() + dn, p.Easting() + de, p.Elevation() + dz);
  moved.GridTransform(x.machine->Body());
  return moved;
}

TEST(ExcavatorShapes, CurledBucketOutlineStartsAndEndsBesideTheBucketPivot)
{
  const struct {
    double attachmentAngle;
    bool curled;
  } cases[] = {{-2.0, true}, {-1.2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attachmentAngle);
    PosedExcavator x;
    x.Pose(CGeoPoint(994, 1998, 100), 0.4, 0.2, -1.3, c.attachmentAngle, 0.05, 0.1);
    CGeoPolyLine outline;
    ASSERT_TRUE(x.machine->CreateAvoidancePolygon(outline, 12.5));
    ASSERT_EQ(outline.GetSize(), 8);
    EXPECT_TRUE(outline.IsClosed());
    const NEZ start = c.curled ? Of(InGrid(x, CExcavator::BucketPivotPoint, 0, -0.6)) : Of(x.Left());
    const NEZ end = c.curled ? Of(InGrid(x, CExcavator::BucketPivotPoint, 0, 0.6)) : Of(x.Right());
    ExpectAt(outline[0], start);
    ExpectAt(outline[7], end);
    // The body box at track level under the boom pivot: q = 1 + 1, r = 0.6 * (0.5 + 2).
    ExpectAt(outline[3], Of(InGrid(x, CExcavator::BoomPivotPoint, -2.0, -1.5, -1.5)));
    ExpectAt(outline[5], Of(InGrid(x, CExcavator::BoomPivotPoint, 2.0, 1.5, -1.5)));
  }
}

TEST(ExcavatorShapes, PointsAlongAShortStickAtZeroOneAndTwoMetres)
{
  ExcavatorSpec spec;
  spec.stickLength = 2.4;
  PosedExcavator x(spec);
  x.Pose(CGeoPoint(994, 1998, 100), 0.4, 0.3, -1.1, -1.5, 0.02, 0.05);
  CGeoPointArray points;
  x.machine->CreateAvoidancePoints(points);
  // Two antennas, the 5 m boom at 0..4 m, the stick at 0, 1, 2 m, the bucket pivot, three edges.
  ASSERT_EQ(points.GetSize(), 2 + 5 + 3 + 1 + 3);
  ExpectAt(points[0], {994, 1998, 100}); // the main antenna, the frame's origin
  const double stick = -1.1 - 0.05;      // relative to the body pitch
  for (int metre = 0; metre < 3; ++metre) {
    SCOPED_TRACE(metre);
    ExpectAt(points[7 + metre],
             Of(InGrid(x, CExcavator::StickPivotPoint, metre * std::cos(stick), 0, metre * std::sin(stick))));
  }
  ExpectAt(points[10], Of(InGrid(x, CExcavator::BucketPivotPoint)));
  ExpectAt(points[11], Of(x.Left()));
  ExpectAt(points[12], Of(x.Mid()));
  ExpectAt(points[13], Of(x.Right()));
}

TEST(ExcavatorShapes, SlewLimitsAgainstTheSteeringRoad)
{
  const struct {
    const char* what;
    double roadNorth;
    bool found;
  } cases[] = {{"centre line between the edges", 998.9, true}, {"centre line out of reach", 1100.0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PosedExcavator x;
    x.Pose(CGeoPoint(994, 1998, 100), 0.4, 0.0, -kPi / 2, -kPi / 2);
    double a = 1.0, b = 1.0;
    x.machine->CalcSlewLimits(a, b);
    EXPECT_EQ(a, kUnset) << "no steering road";
    EXPECT_EQ(b, kUnset);

    std::unique_ptr<CGeoRoad> road(
        CGeoRoad::CreateSimpleSlopeSurface(CGeoPoint(c.roadNorth, 2000, 90), 0.0, L"CL"));
    x.machine->SetSteeringSurface(road.get(), false);
    ASSERT_NE(x.machine->PrimarySteeringIterator(), nullptr);
    x.machine->CalcSlewLimits(a, b);
    const SlewLimits plain = FindSlewLimits(InGrid(x, CExcavator::CentreOfRotationPoint), x.Left(), x.Right(),
                                            x.machine->Bearing(), [&](CGeoPoint& p, double& offset) {
                                              offset = p.Northing() - c.roadNorth;
                                              return true;
                                            });
    if (c.found) {
      ASSERT_NE(plain.limitA, kUnset);
      ASSERT_NE(plain.limitB, kUnset);
      EXPECT_NEAR(a, plain.limitA, 1e-6);
      EXPECT_NEAR(b, plain.limitB, 1e-6);
    } else {
      EXPECT_EQ(a, kUnset);
      EXPECT_EQ(b, kUnset);
    }
    x.machine->SetSteeringSurface(nullptr, false);
  }
}

TEST(ExcavatorShapes, SlewDataStartsAtZero)
{
  PosedExcavator x;
  int i[5] = {9, 9, 9, 9, 9};
  double d[5] = {9, 9, 9, 9, 9};
  x.machine->GetSlewData(i[0], i[1], i[2], i[3], i[4], d[0], d[1], d[2], d[3], d[4]);
  EXPECT_EQ(i[0], 0);
}

// The avoidance thread builds the shapes while the event thread moves the arm (under the machine
// lock, as a pass does) and the operator switches attachments: every shape comes from one
// attachment and one pose, never from an attachment being deleted (run under the sanitizers).
TEST(ExcavatorShapes, AvoidanceShapesWhileTheArmMovesAndAttachmentsSwitch)
{
  PosedExcavator x;
  TestExcavator& m = *x.machine;
  m.AddAttachment(excavatortest::NamedAttachment(L"Wide", 0, 1.5, 2.0));
  constexpr int kRounds = 200;
  // Posed before the avoidance thread starts: a machine never posed has no arm to build from.
  {
    CSingleLock pass(&m.MachineLock(), TRUE);
    x.Pose(CGeoPoint(994, 1998, 100), 0.0, 0.1, -1.4, -1.6);
  }
  std::thread avoidance([&] {
    for (int i = 0; i < kRounds; ++i) {
      CGeoPolyLine outline;
      CGeoPointArray points;
      m.CreateAvoidancePolygon(outline, 0.0);
      m.CreateAvoidancePoints(points);
      ASSERT_EQ(outline.GetSize(), 8);
      // Antennas, boom, stick, bucket pivot and the edges: the width is one attachment's.
      ASSERT_GE(points.GetSize(), 2 + 5 + 3 + 1 + 3);
      CGeoPoint left = points[points.GetSize() - 3], right = points[points.GetSize() - 1];
      const double width = std::hypot(left.Northing() - right.Northing(), left.Easting() - right.Easting());
      ASSERT_TRUE(std::fabs(width - 1.2) < 1e-6 || std::fabs(width - 2.0) < 1e-6) << width;
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    {
      CSingleLock pass(&m.MachineLock(), TRUE);
      x.Pose(CGeoPoint(994 + i * 0.01, 1998, 100), 0.01 * i, 0.1, -1.4, -1.6 - 0.001 * i);
    }
    m.SetCurrentExcavatorAttachment(i % 2 ? L"Wide" : L"Ditch");
  }
  avoidance.join();
}

} // namespace excavatorslewtest
