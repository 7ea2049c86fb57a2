// The design navigation's calculation on roads with closed-form answers (a straight road north,
// a tangent followed by two arcs of known radius) over a planar surface: station and offset, the
// steering line and target, the transition-point types and the transition station, the sign of
// the vertical delta by method, the stake record, a position off the road's ends, the missing
// inputs, and a reader that never sees half a record.
#include "dovrel/implement/NavigationData.h"

#include "dovrel/propulsion/2Track.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "tessam/GeoArc.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"
#include "tessam/road/GeoTemplate.h"
#include "tessam/road/GeoVertElement.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

namespace navigationcalculationtest {
namespace {

using implementtest::Design;
using implementtest::EmptyMachineFile;

constexpr double kNoValue = 2e-308;
constexpr double kN0 = 1000.0, kE0 = 2000.0;
constexpr double kRadius = 100.0;
constexpr double kArcLength = 50.0;
constexpr double kClose = 1e-6;

// A straight road of 200 north from (kN0, kE0): station = north - kN0, offset = east - kE0.
std::unique_ptr<CGeoRoad> StraightRoad()
{
  auto road = std::make_unique<CGeoRoad>();
  road->SetName(L"Straight");
  road->SetPOBInfo(0.0, kN0, kE0, 20.0, false);
  CGeoLine line(road->EndPtHorizontal(), 0.0, 200.0, 0.0);
  road->AddHorizontal(georoad_HorzLine, &line);
  return road;
}

// A straight steering road of `length` north from (`north`, kE0 + `east`).
std::unique_ptr<CGeoRoad> SteeringRoad(double north, double east, double length)
{
  auto road = std::make_unique<CGeoRoad>();
  road->SetName(L"Steering");
  road->SetPOBInfo(0.0, north, kE0 + east, 20.0, false);
  CGeoLine line(road->EndPtHorizontal(), 0.0, length, 0.0);
  road->AddHorizontal(georoad_HorzLine, &line);
  return road;
}

// The steering road 10 east of the road, from 10 south of its start, 300 long, its profile rising
// straight from `start` to `end`.
std::unique_ptr<CGeoRoad> ProfiledSteeringRoad(double start, double end)
{
  auto road = SteeringRoad(kN0 - 10, 10.0, 300.0);
  road->AddVertical(georoad_VertPoint, 0.0, start, 0.0, nullptr);
  road->AddVertical(georoad_VertPoint, 300.0, end, 0.0, nullptr);
  return road;
}

// A tangent of 100 north, then an arc of radius 100 to the right and one to the left, each 50.
std::unique_ptr<CGeoRoad> CurvedRoad()
{
  auto road = std::make_unique<CGeoRoad>();
  road->SetName(L"Curved");
  road->SetPOBInfo(0.0, kN0, kE0, 20.0, false);
  CGeoLine line(road->EndPtHorizontal(), 0.0, 100.0, 0.0);
  road->AddHorizontal(georoad_HorzLine, &line);
  CGeoArc right(road->EndPtHorizontal(), 0.0, kRadius, kArcLength, 1, 0.0);
  road->AddHorizontal(georoad_HorzArc, &right);
  CGeoArc left(road->EndPtHorizontal(), road->EndAzimuthHorizontal(), kRadius, kArcLength, 0, 0.0);
  road->AddHorizontal(georoad_HorzArc, &left);
  return road;
}

constexpr double kEdgeWidth = 3.5;
constexpr double kEdgeGrade = -0.02; // the edge element's grade angle

constexpr double kDitchWidth = 2.0;
constexpr double kDitchGrade = -0.2; // the ditch element's grade angle, beyond the edge

// The straight road with a profile rising 0.01 from 60 and, both sides, one template element
// named "Edge" 3.5 wide (with `ditch`, followed by one named "Ditch" 2 wide).
std::unique_ptr<CGeoRoad> TemplatedRoad(bool ditch = false)
{
  auto road = StraightRoad();
  road->AddVertical(georoad_VertPoint, 0.0, 60.0, 0.0, nullptr);
  road->AddVertical(georoad_VertPoint, 200.0, 62.0, 0.0, nullptr);
  CGeoTemplate edge;
  edge.SetName(CString(L"T"));
  const double grade[2] = {kEdgeGrade, kEdgeWidth};
  edge.AddElement(geotemp_Grade, grade);
  edge.SetElementFeatureName(0, CString(L"Edge"));
  if (ditch) {
    const double ditchGrade[2] = {kDitchGrade, kDitchWidth};
    edge.AddElement(geotemp_Grade, ditchGrade);
    edge.SetElementFeatureName(1, CString(L"Ditch"));
  }
  road->AddTemplate(&edge);
  road->AddTemplateApplication(CString(L"T"), 0.0, 3);
  road->AddTemplateApplication(CString(L"T"), 200.0, 3);
  return road;
}

// z = 50 + 0.01 x (north - kN0).
double SurfaceAt(double north)
{
  return 50.0 + 0.01 * (north - kN0);
}

class NavigationCalculationTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(surface.Ok());
    Use(straight.get());
    navigation.SetNavigationMethod(NAVIGATION_METHOD_STEERING);
  }
  void Use(CGeoRoad* road)
  {
    track.SetStationingSurface(road, false);
    track.SetSteeringSurface(road, false);
    navigation.SetStationingTargetSurfaceIterator(road, false);
    navigation.SetSteeringTargetSurfaceIterator(road, false);
  }
  bool Calculate(double north, double east, double elevation, double heading = 0.0, bool stake = false)
  {
    return navigation.CalculateNavigationVariables(CGeoPoint(north, east, elevation), &track, heading,
                                                   surface.Iterator(), stake);
  }
  CNavigationDetails Details()
  {
    CNavigationDetails d;
    navigation.GetNavigationDetails(d);
    return d;
  }

  std::unique_ptr<CXMLMachineFile> file = EmptyMachineFile();
  C2Track track{*file};
  std::unique_ptr<CGeoRoad> straight = StraightRoad();
  std::unique_ptr<CGeoRoad> curved = CurvedRoad();
  Design surface{kN0 - 50, kE0 - 200, kN0 + 400, kE0 + 200, [](double n, double) { return SurfaceAt(n); }};
  CNavigationData navigation;
};

} // namespace

TEST_F(NavigationCalculationTest, StationOffsetAndTheSteeringLineTargetOnAStraightRoad)
{
  track.SetAdditionalSteerOffset(1.0);
  ASSERT_TRUE(Calculate(kN0 + 50, kE0 - 3, 51.0));
  const CNavigationDetails d = Details();
  EXPECT_NEAR(d.Station, 50.0, kClose);
  EXPECT_NEAR(d.Offset, -3.0, kClose) << "left is negative";
  EXPECT_NEAR(d.OffsetToGo, -4.0, kClose) << "to the steering line one to the right";
  EXPECT_NEAR(d.TargetStation, 50.0, kClose);
  EXPECT_EQ(d.StationToGo, 0.0);
  EXPECT_NEAR(d.TargetGrid.north, kN0 + 50, kClose);
  EXPECT_NEAR(d.TargetGrid.east, kE0 + 1, kClose);
  EXPECT_NEAR(d.SurfaceElevation, SurfaceAt(kN0 + 50), 1e-9);
  EXPECT_NEAR(d.TargetGrid.elev, d.SurfaceElevation, 1e-9) << "the surface under the position";
  EXPECT_NEAR(d.VerticalDelta, 51.0 - SurfaceAt(kN0 + 50), 1e-9) << "position minus design";
  EXPECT_NEAR(d.HorizontalDistance, 4.0, kClose);
  EXPECT_NEAR(d.DeltaEast, -4.0, kClose);
  EXPECT_EQ(d.TargetNavigationMode, 0);
  const geo_nee written = track.NavigationTarget();
  EXPECT_EQ(written.north, d.TargetGrid.north) << "the propulsion's target point";
  EXPECT_EQ(written.east, d.TargetGrid.east);
}

TEST_F(NavigationCalculationTest, StationAndOffsetOnAnArcOfKnownRadius)
{
  Use(curved.get());
  // The arc's centre lies 100 east of its start; a point 2 outside it lies left of the road.
  const double theta = 0.3, outside = kRadius + 2.0;
  const double north = kN0 + 100 + outside * std::sin(theta);
  const double east = kE0 + kRadius - outside * std::cos(theta);
  ASSERT_TRUE(Calculate(north, east, 52.0, theta));
  const CNavigationDetails d = Details();
  EXPECT_NEAR(d.Station, 100.0 + kRadius * theta, 1e-6);
  EXPECT_NEAR(d.Offset, -2.0, 1e-6);
  CGeoPoint cl;
  double station = 0, azimuth = 0;
  ASSERT_TRUE(navigation.GetCLDetails(cl, station, azimuth));
  EXPECT_NEAR(azimuth, theta, 1e-6);
}

TEST_F(NavigationCalculationTest, TheHeadingDirectionMarkTurnsPastAQuarterTurn)
{
  const double quarter = std::numbers::pi / 2;
  const struct {
    double heading;
    double mark;
  } cases[] = {{0.0, 0.0},         {quarter, 0.0},      {quarter + 1e-9, 1.0}, {std::numbers::pi, 1.0},
               {3 * quarter, 0.0}, {kNoValue, kNoValue}};
  for (const auto& c : cases) {
    ASSERT_TRUE(Calculate(kN0 + 50, kE0, 51.0, c.heading));
    EXPECT_EQ(navigation.HeadingDirectionMark(), c.mark) << c.heading;
  }
}

TEST_F(NavigationCalculationTest, FollowingRewritesTheTargetStationInTheSteeringMethodsOnly)
{
  const struct {
    NAVIGATION_METHOD method;
    NAVIGATION_MODE mode;
    double kept;
  } cases[] = {
      {NAVIGATION_METHOD_STEERING, NAVIGATION_MODE_RUNNING_STATION, 50.0},
      {NAVIGATION_METHOD_STEERING_TARGET, NAVIGATION_MODE_RUNNING_STATION, 50.0},
      {NAVIGATION_METHOD_STEERING, NAVIGATION_MODE_CROSS_SECTION, 120.0},
      {NAVIGATION_METHOD_ROAD, NAVIGATION_MODE_RUNNING_STATION, 120.0},
  };
  for (const auto& c : cases) {
    navigation.SetNavigationMethod(c.method);
    navigation.SetTargetNavigationMode(c.mode);
    navigation.SetTargetStation(120.0);
    Calculate(kN0 + 50, kE0, 51.0);
    EXPECT_NEAR(navigation.GetTargetStation(), c.kept, kClose) << c.method << " " << c.mode;
  }
}

TEST_F(NavigationCalculationTest, AFixedTargetStationGivesItsDistanceAndSteeringPoint)
{
  navigation.SetTargetNavigationMode(NAVIGATION_MODE_SPECIFIC_STATION);
  navigation.SetTargetStation(120.0);
  ASSERT_TRUE(Calculate(kN0 + 50, kE0 + 2, 51.0));
  const CNavigationDetails d = Details();
  EXPECT_NEAR(d.TargetStation, 120.0, kClose);
  EXPECT_NEAR(d.StationToGo, 70.0, kClose);
  EXPECT_NEAR(d.OffsetToGo, 2.0, kClose);
  EXPECT_NEAR(d.TargetGrid.north, kN0 + 120, kClose);
  EXPECT_NEAR(d.HorizontalDistance, std::hypot(70.0, 2.0), kClose);
  EXPECT_EQ(d.TransitionPointType, 15) << "a specific station is not classified";
}

TEST_F(NavigationCalculationTest, TargetStationsAreClassifiedByTheElementsThatMeetThere)
{
  Use(curved.get());
  navigation.SetTargetNavigationMode(NAVIGATION_MODE_TRANSITION_PTS);
  const double end = 100.0 + 2 * kArcLength;
  const struct {
    double station;
    int type;
  } cases[] = {{0.0, 0}, {end, 10}, {100.0, 1}, {100.0 + kArcLength, 7}, {50.0, 15}};
  for (const auto& c : cases) {
    navigation.SetTargetStation(c.station);
    EXPECT_EQ(Details().TransitionPointType, c.type) << c.station;
  }
}

TEST_F(NavigationCalculationTest, TheNearestTransitionTiesToTheElementsStartAtItsMiddle)
{
  navigation.SetTargetNavigationMode(NAVIGATION_MODE_CLOSEST_STATION);
  const struct {
    double station;
    double transition;
  } cases[] = {{40.0, 0.0}, {100.0, 0.0}, {100.0 + 5e-7, 0.0}, {100.01, 200.0}, {180.0, 200.0}};
  for (const auto& c : cases) {
    ASSERT_TRUE(Calculate(kN0 + c.station, kE0, 51.0)) << c.station;
    const CNavigationDetails d = Details();
    EXPECT_NEAR(d.TargetStation, c.transition, kClose) << c.station;
    EXPECT_NEAR(d.StationToGo, c.transition - c.station, kClose) << c.station;
    EXPECT_NEAR(d.TargetGrid.north, kN0 + c.transition, kClose) << c.station;
    EXPECT_EQ(d.TransitionPointType, c.transition == 0.0 ? 0 : 10) << c.station;
  }
}

TEST_F(NavigationCalculationTest, TheVerticalDeltaIsTargetMinusPositionForAPointAndPositionMinusDesignOnARoad)
{
  navigation.SetNavigationMethod(NAVIGATION_METHOD_POINT);
  navigation.SetTargetPoint(CGeoPoint(kN0 + 60, kE0, 53.0), L"", L"", L"");
  ASSERT_TRUE(Calculate(kN0 + 50, kE0, 51.0));
  EXPECT_NEAR(Details().VerticalDelta, 2.0, 1e-9) << "method 2: target minus position";
  EXPECT_NEAR(Details().SurfaceCutFill, 51.0 - SurfaceAt(kN0 + 50), 1e-9);

  for (NAVIGATION_METHOD method : {NAVIGATION_METHOD_STEERING, NAVIGATION_METHOD_STEERING_TARGET}) {
    navigation.SetNavigationMethod(method);
    ASSERT_TRUE(Calculate(kN0 + 50, kE0, 51.0));
    EXPECT_NEAR(Details().VerticalDelta, 51.0 - SurfaceAt(kN0 + 50), 1e-9) << "position minus design";
  }

  // Method 0 works out no target, and its deltas to none fail.
  navigation.SetNavigationMethod(NAVIGATION_METHOD_ROAD);
  EXPECT_FALSE(Calculate(kN0 + 50, kE0, 51.0));
  EXPECT_NEAR(Details().Station, 50.0, kClose);
  EXPECT_NEAR(Details().VerticalDelta, 51.0 - SurfaceAt(kN0 + 50), 1e-9);
  EXPECT_EQ(Details().TargetGrid.north, kNoValue);
}

TEST_F(NavigationCalculationTest, TheSurfaceMethodTargetsThePositionOnTheSurface)
{
  navigation.SetNavigationMethod(NAVIGATION_METHOD_SURFACE);
  const bool ok = Calculate(kN0 + 30, kE0 + 7, 49.0);
  const CNavigationDetails d = Details();
  ASSERT_TRUE(ok) << d.TargetGrid.north << " " << d.TargetGrid.elev << " " << d.SurfaceElevation;
  EXPECT_EQ(d.TargetGrid.north, kN0 + 30);
  EXPECT_NEAR(d.TargetGrid.elev, SurfaceAt(kN0 + 30), 1e-9);
  EXPECT_NEAR(d.VerticalDelta, SurfaceAt(kN0 + 30) - 49.0, 1e-9);
  EXPECT_EQ(d.HorizontalDistance, 0.0);
}

TEST_F(NavigationCalculationTest, OffTheRoadsEndsTheStationIsZeroAndTheTargetTheNearerEnd)
{
  const struct {
    double north;
    double end;
  } cases[] = {{kN0 + 250, kN0 + 200}, {kN0 - 30, kN0}};
  for (const auto& c : cases) {
    EXPECT_FALSE(Calculate(c.north, kE0 + 1, 51.0)) << c.north;
    const CNavigationDetails d = Details();
    EXPECT_EQ(d.Station, 0.0);
    EXPECT_EQ(d.OffsetToGo, 0.0);
    EXPECT_EQ(d.Offset, kNoValue);
    EXPECT_NEAR(d.TargetGrid.north, c.end, kClose) << c.north;
    EXPECT_NEAR(d.TargetGrid.east, kE0, kClose);
  }
}

TEST_F(NavigationCalculationTest, TheStakeRecordKeepsTheLastStoredCalculation)
{
  ASSERT_TRUE(Calculate(kN0 + 50, kE0, 51.0, 0.0, true));
  ASSERT_TRUE(Calculate(kN0 + 60, kE0, 51.0, 0.0, false));
  CNavigationDetails stake;
  navigation.GetLastStakeDeltas(stake);
  EXPECT_NEAR(stake.Station, 50.0, kClose);
  EXPECT_NEAR(Details().Station, 60.0, kClose);
}

TEST_F(NavigationCalculationTest, TheGradeAtTheCrossTrackPointIsTakenOnThisPassNotTheLast)
{
  // A surface falling east 0.02 south of north kN0 + 90 and 0.05 north of kN0 + 110, each part a
  // plane of its own.
  std::vector<geo_nee> points;
  for (double north : {-50.0, 90.0, 110.0, 400.0})
    for (double east : {-200.0, 0.0, 200.0})
      points.push_back(geo_nee{kN0 + north, kE0 + east, 50.0 + (north < 100 ? 0.02 : 0.05) * east});
  Design banked{points};
  ASSERT_TRUE(banked.Ok());
  const struct {
    double station;
    double slope;
  } passes[] = {{50.0, 0.02}, {200.0, 0.05}, {60.0, 0.02}};
  for (const auto& pass : passes) {
    ASSERT_TRUE(navigation.CalculateNavigationVariables(CGeoPoint(kN0 + pass.station, kE0 + 1, 60.0), &track,
                                                        0.0, banked.Iterator(), false));
    const CNavigationDetails d = Details();
    EXPECT_NEAR(d.Grade, std::atan(pass.slope), 1e-9) << pass.station;
    EXPECT_NEAR(d.TargetGrade, std::atan(pass.slope), 1e-9) << "at the cross-track point " << pass.station;
  }
}

TEST_F(NavigationCalculationTest, AnIncompletePositionIsReplacedByTheLastOne)
{
  ASSERT_TRUE(Calculate(kN0 + 50, kE0, 51.0));
  ASSERT_TRUE(Calculate(kN0 + 80, kE0, kNoValue));
  EXPECT_NEAR(Details().Station, 50.0, kClose);
}

TEST_F(NavigationCalculationTest, WithoutAPropulsionOrSurfaceTheResultIsFalseAndTheDetailsCleared)
{
  ASSERT_TRUE(Calculate(kN0 + 50, kE0, 51.0));
  EXPECT_FALSE(navigation.CalculateNavigationVariables(CGeoPoint(kN0 + 50, kE0, 51.0), nullptr, 0.0,
                                                       surface.Iterator(), false));
  EXPECT_EQ(Details().Station, kNoValue);
  ASSERT_TRUE(Calculate(kN0 + 50, kE0, 51.0));
  EXPECT_FALSE(
      navigation.CalculateNavigationVariables(CGeoPoint(kN0 + 50, kE0, 51.0), &track, 0.0, nullptr, false));
  const CNavigationDetails d = Details();
  EXPECT_EQ(d.Station, kNoValue);
  EXPECT_EQ(d.VerticalDelta, kNoValue);
  EXPECT_EQ(d.TargetGrid.north, kNoValue);
}

TEST_F(NavigationCalculationTest, ATargetOnThePositionLeavesTheLineDeltasUnset)
{
  navigation.SetNavigationMethod(NAVIGATION_METHOD_POINT);
  navigation.SetTargetPoint(CGeoPoint(kN0 + 50, kE0, 51.0), L"", L"", L"");
  navigation.SetReferencePoint(geo_nee{kN0 + 50, kE0, 51.0});
  navigation.SetTotalStationPoint(geo_nee{kN0 + 50, kE0, 51.0});
  ASSERT_TRUE(Calculate(kN0 + 50, kE0, 51.0));
  const CNavigationDetails d = Details();
  EXPECT_EQ(d.HorizontalDistance, 0.0);
  EXPECT_EQ(d.ReferenceOffset, kNoValue) << "a reference on the target gives no line";
  EXPECT_EQ(d.TotalStationOffset, 0.0);
  EXPECT_EQ(d.TotalStationStation, 0.0);
  for (double value : {d.Bearing, d.DeltaNorth, d.DeltaEast, d.VerticalDelta, d.TotalStationBearing})
    EXPECT_FALSE(std::isnan(value));
}

TEST_F(NavigationCalculationTest, AReaderNeverSeesHalfARecord)
{
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0}, seen{0};
  std::thread reader([&] {
    while (!stop.load()) {
      CNavigationDetails d;
      navigation.GetNavigationDetails(d);
      if (d.Station == kNoValue)
        continue;
      ++seen;
      if (std::fabs(d.PositionGrid.north - kN0 - d.Station) > 1e-6 ||
          d.TargetGrid.north != d.PositionGrid.north)
        ++torn;
    }
  });
  // At least 300 passes, and more until the reader has seen a record, within a bound: a
  // calculation that never gives a station fails the test instead of hanging it.
  for (int i = 0; i < 100000 && (i < 300 || seen.load() == 0); ++i)
    Calculate(kN0 + 10 + (i % 150), kE0 + 1, 51.0);
  stop = true;
  reader.join();
  EXPECT_GT(seen.load(), 0);
  EXPECT_EQ(torn.load(), 0);
}

TEST_F(NavigationCalculationTest, TheFeatureRuleHangsTheSteeringFeatureFromTheProfile)
{
  auto road = TemplatedRoad();
  Use(road.get());
  navigation.SetElevationMode(NAVIGATION_ELEVATION_FEATURE);
  CPropulsion::RoadFeature edge;
  edge.name = L"Edge";
  edge.index = 0;
  edge.side = 2;
  edge.type = 25;
  track.SetRoadFeature(edge);
  ASSERT_TRUE(Calculate(kN0 + 50, kE0 + 3.5, 61.0));
  const double design = 60.5 + kEdgeWidth * std::tan(kEdgeGrade);
  const CNavigationDetails d = Details();
  EXPECT_NEAR(d.VerticalDelta, 61.0 - design, 1e-6);
  EXPECT_NEAR(d.TargetGrid.elev, design, 1e-6);
  EXPECT_EQ(d.Grade, 0.0);
  EXPECT_EQ(d.TargetGrade, 0.0);
}

TEST_F(NavigationCalculationTest, TheExtendedGradeStartsBeyondTheExtendFeature)
{
  auto road = TemplatedRoad();
  Use(road.get());
  // A plane falling 0.02 to the west: carried on from any edge it gives the plane itself.
  const auto plane = [](double n, double e) { return 50.0 + 0.01 * (n - kN0) + 0.02 * (e - kE0); };
  Design tilted{kN0 - 50, kE0 - 200, kN0 + 400, kE0 + 200, plane};
  ASSERT_TRUE(tilted.Ok());
  navigation.SetElevationMode(NAVIGATION_ELEVATION_EXTEND_GRADE);
  navigation.SetExtendFeatureOffset(2.0);
  CNavigationData::RoadFeature left;
  left.name = L"Edge";
  left.index = 0;
  left.side = 1;
  left.type = 25;
  const struct {
    const char* name;
    CNavigationData::RoadFeature feature;
    double offset;
    double edge;
  } cases[] = {
      {"no feature: from the extend offset", CNavigationData::RoadFeature{}, 5.0, 2.0},
      {"no feature, the position inside", CNavigationData::RoadFeature{}, -3.0, 2.0},
      {"a left feature: its offset negated", left, -3.0, 2.0 - kEdgeWidth},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    navigation.SetExtendFeature(c.feature);
    ASSERT_TRUE(navigation.CalculateNavigationVariables(CGeoPoint(kN0 + 50, kE0 + c.offset, 52.0), &track,
                                                        0.0, tilted.Iterator(), false));
    EXPECT_NEAR(Details().VerticalDelta, 52.0 - plane(kN0 + 50, kE0 + c.offset), 1e-6);
    CGeoPoint point;
    double grade = 0;
    ASSERT_TRUE(navigation.GetExtendedGradePosition(point, grade));
    EXPECT_NEAR(point.Easting(), kE0 + c.edge, 1e-6);
    EXPECT_NEAR(grade, c.offset >= c.edge ? std::atan(0.02) : -std::atan(0.02), 1e-6);
  }
  navigation.SetElevationMode(NAVIGATION_ELEVATION_SURFACE);
  CGeoPoint point;
  double grade = 0;
  EXPECT_FALSE(navigation.GetExtendedGradePosition(point, grade));
}

TEST_F(NavigationCalculationTest, AnotherSteeringRoadIsMetByTheStationingPerpendicular)
{
  auto steering = SteeringRoad(kN0 - 10, 4.0, 300.0);
  track.SetSteeringSurface(steering.get(), false);
  navigation.SetSteeringTargetSurfaceIterator(steering.get(), false);
  navigation.SetTargetNavigationMode(NAVIGATION_MODE_SPECIFIC_STATION);
  navigation.SetTargetStation(120.0);
  track.SetAdditionalSteerOffset(0.5);
  ASSERT_TRUE(Calculate(kN0 + 50, kE0 + 1, 51.0));
  const CNavigationDetails d = Details();
  EXPECT_NEAR(d.OffsetToGo, 1.0 - 4.5, 1e-6) << "the steering line 4 right plus the additional 0.5";
  EXPECT_NEAR(d.TargetGrid.north, kN0 + 120, 1e-6);
  EXPECT_NEAR(d.TargetGrid.east, kE0 + 4.5, 1e-6);

  // A steering road to the left is met at a negative offset.
  auto leftRoad = SteeringRoad(kN0 - 10, -3.0, 300.0);
  track.SetSteeringSurface(leftRoad.get(), false);
  navigation.SetSteeringTargetSurfaceIterator(leftRoad.get(), false);
  track.SetAdditionalSteerOffset(0.0);
  ASSERT_TRUE(Calculate(kN0 + 50, kE0 + 1, 51.0));
  EXPECT_NEAR(Details().OffsetToGo, 4.0, 1e-6);
}

TEST_F(NavigationCalculationTest, ASteeringRoadBeginningJustPastThePerpendicularIsStillMet)
{
  auto steering = SteeringRoad(kN0 + 120.0005, 4.0, 50.0);
  track.SetSteeringSurface(steering.get(), false);
  navigation.SetSteeringTargetSurfaceIterator(steering.get(), false);
  navigation.SetTargetNavigationMode(NAVIGATION_MODE_SPECIFIC_STATION);
  navigation.SetTargetStation(120.0);
  Calculate(kN0 + 50, kE0 + 6, 51.0);
  const CNavigationDetails d = Details();
  EXPECT_NEAR(d.TargetGrid.east, kE0 + 4.0, 1e-5);
  EXPECT_NEAR(d.TargetGrid.north, kN0 + 120.0, 1e-6);
}

TEST_F(NavigationCalculationTest, APerpendicularFallingShortOfTheSteeringRoadIsShiftedByAThousandthEachWay)
{
  // The perpendicular at the target station 120 runs east from the centre line, 1.5 times the
  // position's offset long. A straight steering road at an angle crosses north kN0 + 120 at 3 east,
  // so the line ends short of it, by a perpendicular gap the case gives (0.02 counts as met). The
  // line shifted by 0.001 (to its right, south) and then by -0.002 (north of the first) ends
  // 0.001 x sin(60 degrees) nearer the road, or farther, as the road leans. Where a line ends
  // within reach, its end is the crossing: the steering offset is its length from the centre
  // line, and the steering road's profile, rising 1 a metre from 70 at its start, gives the target
  // the elevation of the station it was met at.
  const double quarter = std::numbers::pi / 2, across = 3.0;
  const struct {
    const char* name;
    double azimuth;      // of the steering road
    double gap;          // perpendicular, from the unshifted line's end
    double shiftedNorth; // of the line that met it; kNoValue when none did
  } cases[] = {
      {"met at once", quarter / 1.5, 0.019, 0.0},
      {"the first shift south meets a road leaning east", quarter / 1.5, 0.0204, -0.001},
      {"the second shift north meets a road leaning west", 2 * quarter / 1.5, 0.0204, 0.001},
      {"beyond both shifts: no steering offset", quarter / 1.5, 0.022, kNoValue},
  };
  navigation.SetTargetNavigationMode(NAVIGATION_MODE_SPECIFIC_STATION);
  navigation.SetTargetStation(120.0);
  navigation.SetElevationMode(NAVIGATION_ELEVATION_FEATURE);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const double un = std::cos(c.azimuth), ue = std::sin(c.azimuth);
    // The steering road runs 100 and passes (kN0 + 120, kE0 + 3) at its station 50.
    auto steering = std::make_unique<CGeoRoad>();
    steering->SetName(L"Steering");
    steering->SetPOBInfo(0.0, kN0 + 120 - 50 * un, kE0 + across - 50 * ue, 20.0, false);
    CGeoLine line(steering->EndPtHorizontal(), c.azimuth, 100.0, 0.0);
    steering->AddHorizontal(georoad_HorzLine, &line);
    steering->AddVertical(georoad_VertPoint, 0.0, 70.0, 0.0, nullptr);
    steering->AddVertical(georoad_VertPoint, 100.0, 170.0, 0.0, nullptr);
    track.SetSteeringSurface(steering.get(), false);
    navigation.SetSteeringTargetSurfaceIterator(steering.get(), false);
    const double shortBy = c.gap / std::fabs(un); // along the perpendicular
    const double reach = across - shortBy, offset = reach / 1.5;
    Calculate(kN0 + 50, kE0 + offset, 51.0);
    const CNavigationDetails d = Details();
    if (c.shiftedNorth == kNoValue) {
      EXPECT_EQ(d.TargetGrid.north, kNoValue);
      EXPECT_EQ(d.OffsetToGo, kNoValue);
      continue;
    }
    const double steerOffset = std::hypot(reach, c.shiftedNorth);
    const double metAt = 50.0 + c.shiftedNorth * un - shortBy * ue;
    EXPECT_NEAR(d.TargetGrid.north, kN0 + 120.0, 1e-9) << "the target stays on its station";
    EXPECT_NEAR(d.TargetGrid.east, kE0 + steerOffset, 1e-9);
    EXPECT_NEAR(d.OffsetToGo, offset - steerOffset, 1e-9);
    EXPECT_NEAR(d.TargetGrid.elev, 70.0 + metAt, 1e-6) << "the profile where the line met the road";
  }
}

TEST_F(NavigationCalculationTest, TheUserGradeHangsFromTheCentreLineProfile)
{
  auto road = TemplatedRoad();
  Use(road.get());
  ASSERT_TRUE(Calculate(kN0 + 50, kE0 + 3, 61.0));
  navigation.SetUserdefinedGrade(0.03, true);
  navigation.SetElevationMode(NAVIGATION_ELEVATION_USERDEFINED_GRADE);
  for (double offset : {3.0, -3.0}) {
    ASSERT_TRUE(Calculate(kN0 + 50, kE0 + offset, 61.0)) << offset;
    const double design = 60.5 + 3.0 * std::tan(0.03);
    const CNavigationDetails d = Details();
    EXPECT_NEAR(d.VerticalDelta, 61.0 - design, 1e-6) << offset;
    EXPECT_EQ(d.Grade, 0.03);
    EXPECT_EQ(d.TargetGrade, 0.03);
  }
  EXPECT_EQ(navigation.UserdefinedGrade(), 0.03);
  EXPECT_TRUE(navigation.UserdefinedGradeAddedToCL());
}

TEST_F(NavigationCalculationTest, TheGradeBetweenRunsStraightFromOneCentreLineToTheOther)
{
  auto road = TemplatedRoad();
  Use(road.get());
  auto steering = ProfiledSteeringRoad(70.0, 70.0);
  track.SetSteeringSurface(steering.get(), false);
  navigation.SetSteeringTargetSurfaceIterator(steering.get(), false);
  navigation.SetElevationMode(NAVIGATION_ELEVATION_GRADE_IN_BETWEEN);
  ASSERT_TRUE(Calculate(kN0 + 50, kE0 + 4, 66.0));
  // From (station 50, 60.5) on the stationing line to 70 on the steering line 10 east.
  const double design = 60.5 + 0.4 * (70.0 - 60.5);
  const CNavigationDetails d = Details();
  EXPECT_NEAR(d.VerticalDelta, 66.0 - design, 1e-6);
  EXPECT_NEAR(d.OffsetToGo, 4.0 - 10.0, 1e-6);
}

// The grade between runs from the centre line towards the steering road on whichever side that
// lies: a position 4 of the 10 towards it takes 0.4 of the rise, and the target on the steering
// line its elevation.
TEST_F(NavigationCalculationTest, TheGradeBetweenRunsTowardsASteeringRoadOnEitherSide)
{
  auto road = TemplatedRoad();
  Use(road.get());
  navigation.SetElevationMode(NAVIGATION_ELEVATION_GRADE_IN_BETWEEN);
  for (double side : {10.0, -10.0}) {
    SCOPED_TRACE(side);
    auto steering = SteeringRoad(kN0 - 10, side, 300.0);
    steering->AddVertical(georoad_VertPoint, 0.0, 70.0, 0.0, nullptr);
    steering->AddVertical(georoad_VertPoint, 300.0, 70.0, 0.0, nullptr);
    track.SetSteeringSurface(steering.get(), false);
    navigation.SetSteeringTargetSurfaceIterator(steering.get(), false);

    navigation.SetTargetNavigationMode(NAVIGATION_MODE_RUNNING_STATION);
    ASSERT_TRUE(Calculate(kN0 + 50, kE0 + 0.4 * side, 66.0));
    EXPECT_NEAR(Details().VerticalDelta, 66.0 - (60.5 + 0.4 * (70.0 - 60.5)), 1e-6);

    navigation.SetTargetNavigationMode(NAVIGATION_MODE_SPECIFIC_STATION);
    navigation.SetTargetStation(120.0);
    ASSERT_TRUE(Calculate(kN0 + 50, kE0 + 0.4 * side, 66.0));
    const CNavigationDetails d = Details();
    EXPECT_NEAR(d.TargetGrid.east, kE0 + side, 1e-6);
    EXPECT_NEAR(d.TargetGrid.elev, 70.0, 1e-6) << "the steering line's own elevation";
  }
}

// Two centre lines at one height: the level line between them keeps its elevation, its grade
// (1 / tan 0) stays unset.
TEST_F(NavigationCalculationTest, ALevelGradeBetweenKeepsItsElevation)
{
  auto road = TemplatedRoad();
  Use(road.get());
  auto steering = ProfiledSteeringRoad(60.5, 60.5);
  track.SetSteeringSurface(steering.get(), false);
  navigation.SetSteeringTargetSurfaceIterator(steering.get(), false);
  navigation.SetElevationMode(NAVIGATION_ELEVATION_GRADE_IN_BETWEEN);
  ASSERT_TRUE(Calculate(kN0 + 50, kE0 + 4, 66.0));
  const CNavigationDetails d = Details();
  EXPECT_NEAR(d.VerticalDelta, 66.0 - 60.5, 1e-6);
  EXPECT_EQ(d.Grade, kNoValue);
}

TEST_F(NavigationCalculationTest, TheDaylightPointIsWhereALevelLineMeetsTheRoadSurface)
{
  CGeoRoad* road = TemplatedRoad().release();
  CGeoSurface roadSurface(road, geosurf_Road);
  CGeoSurfaceIterator design;
  design.Set(&roadSurface);
  Use(road);
  navigation.UseDaylightAsTargetPoint(true);
  // The edge falls 0.02 rad outwards from 60.5 at station 50: a level line at 60.45 meets it at
  // 0.05 / tan(0.02) on the position's (left) side.
  const double reach = 0.05 / std::tan(-kEdgeGrade);
  ASSERT_TRUE(navigation.CalculateNavigationVariables(CGeoPoint(kN0 + 50, kE0 - 1, 60.45), &track, 0.0,
                                                      &design, false));
  CNavigationDetails d = Details();
  EXPECT_NEAR(d.DaylightValue, 60.5, 1e-9) << "the start elevation of the edge element met";
  EXPECT_NEAR(d.TargetGrid.east, kE0 - reach, 1e-3);
  EXPECT_NEAR(d.TargetGrid.north, kN0 + 50, 1e-3);
  EXPECT_NEAR(d.OffsetToGo, -1.0 + reach, 1e-3) << "the daylight's offset is the steering offset";
  CGeoPoint target;
  navigation.GetDaylightPointTarget(target);
  EXPECT_NEAR(target.Easting(), kE0 - reach, 1e-3);

  // Moved out by a horizontal offset of 0.5.
  navigation.SetDaylightPointOffsets(0.5, kNoValue, kNoValue);
  ASSERT_TRUE(navigation.CalculateNavigationVariables(CGeoPoint(kN0 + 50, kE0 - 1, 60.45), &track, 0.0,
                                                      &design, false));
  EXPECT_NEAR(Details().TargetGrid.east, kE0 - reach - 0.5, 1e-3);

  // A level line above the whole template meets nothing: the position itself is the target.
  ASSERT_TRUE(navigation.CalculateNavigationVariables(CGeoPoint(kN0 + 50, kE0 - 1, 65.0), &track, 0.0,
                                                      &design, false));
  d = Details();
  EXPECT_EQ(d.DaylightValue, 0.0);
  EXPECT_NEAR(d.TargetGrid.east, kE0 - 1, 1e-9);
}

TEST_F(NavigationCalculationTest, OnAnotherSteeringRoadTheFeatureIsTakenWhereThePerpendicularCrossesIt)
{
  auto road = TemplatedRoad();
  Use(road.get());
  // The steering road's profile rises 0.1 a metre from 70 at its start 10 south of the road's.
  auto steering = ProfiledSteeringRoad(70.0, 100.0);
  track.SetSteeringSurface(steering.get(), false);
  navigation.SetSteeringTargetSurfaceIterator(steering.get(), false);
  navigation.SetElevationMode(NAVIGATION_ELEVATION_FEATURE);
  ASSERT_TRUE(Calculate(kN0 + 50, kE0 + 4, 75.0));
  // Crossed at its station 60: 70 + 0.1 x 60.
  EXPECT_NEAR(Details().VerticalDelta, 75.0 - 76.0, 1e-6);
}

TEST_F(NavigationCalculationTest, ACalculationEmptiesTheCallerStore)
{
  navigation.Set(1.0, 2.0, 3.0);
  navigation.m_filled = true;
  Calculate(kN0 + 50, kE0, 51.0);
  double station = -1, crossTrack = -1, value = -1;
  bool stored = true;
  navigation.Get(station, crossTrack, value, stored);
  EXPECT_EQ(station, 0.0);
  EXPECT_EQ(crossTrack, 0.0);
  EXPECT_EQ(value, 0.0);
  EXPECT_FALSE(stored);
  EXPECT_FALSE(navigation.m_filled);
}

// The daylight value is the design elevation of the inner start of the template element the level
// line met: the centre line's for the edge, the edge's outer end for the ditch beyond it.
TEST_F(NavigationCalculationTest, TheDaylightValueIsTheStartElevationOfTheElementMet)
{
  CGeoRoad* road = TemplatedRoad(true).release();
  CGeoSurface roadSurface(road, geosurf_Road);
  CGeoSurfaceIterator design;
  design.Set(&roadSurface);
  Use(road);
  navigation.UseDaylightAsTargetPoint(true);
  const double edgeEnd = 60.5 + kEdgeWidth * std::tan(kEdgeGrade);
  const struct {
    const char* name;
    double level;
    double value;
  } cases[] = {
      {"a level line meeting the edge", 60.45, 60.5},
      {"a level line meeting the ditch", 60.3, edgeEnd},
      {"a level line above the template meets nothing", 65.0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(navigation.CalculateNavigationVariables(CGeoPoint(kN0 + 50, kE0 - 1, c.level), &track, 0.0,
                                                        &design, false));
    EXPECT_NEAR(Details().DaylightValue, c.value, 1e-9);
  }
}

// Which road an evaluation uses follows its role, not its station's value: the target's
// evaluations use the own target roads even when the target station is the current one.
TEST_F(NavigationCalculationTest, TheTargetIsTakenOnTheTargetRoadsAlsoAtTheCurrentStation)
{
  auto steering = SteeringRoad(kN0 - 10, 4.0, 300.0);
  auto forTargets = SteeringRoad(kN0 - 10, 6.0, 300.0);
  forTargets->SetName(L"Targets");
  track.SetSteeringSurface(steering.get(), false);
  navigation.SetSteeringTargetSurfaceIterator(forTargets.get(), false);
  navigation.SetTargetNavigationMode(NAVIGATION_MODE_SPECIFIC_STATION);
  navigation.SetTargetStation(120.0);
  for (double station : {50.0, 120.0}) {
    ASSERT_TRUE(Calculate(kN0 + station, kE0 + 1, 51.0)) << station;
    const CNavigationDetails d = Details();
    EXPECT_NEAR(d.OffsetToGo, 1.0 - 6.0, 1e-6) << "to the target road " << station;
    EXPECT_NEAR(d.TargetGrid.east, kE0 + 6.0, 1e-6) << station;
    EXPECT_NEAR(d.TargetGrid.north, kN0 + 120.0, 1e-6) << station;
  }
}

// In follow mode the target station is the current one. On another steering road the feature
// is taken at the crossing station on the own steering-target road, whether or not that station
// happens to equal the current one (the two steering roads here differ only in their profiles).
TEST_F(NavigationCalculationTest, InFollowModeTheFeatureIsTakenOnTheSteeringTargetRoadAtEveryCrossing)
{
  auto road = TemplatedRoad();
  Use(road.get());
  navigation.SetTargetNavigationMode(NAVIGATION_MODE_RUNNING_STATION);
  navigation.SetElevationMode(NAVIGATION_ELEVATION_FEATURE);
  const struct {
    const char* name;
    double start; // north of both steering roads' start
  } cases[] = {{"crossed at its station 60", kN0 - 10}, {"crossed at its station 50, the current one", kN0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto steering = SteeringRoad(c.start, 10.0, 300.0);
    steering->AddVertical(georoad_VertPoint, 0.0, 70.0, 0.0, nullptr);
    steering->AddVertical(georoad_VertPoint, 300.0, 70.0, 0.0, nullptr);
    auto forTargets = SteeringRoad(c.start, 10.0, 300.0);
    forTargets->SetName(L"Targets");
    forTargets->AddVertical(georoad_VertPoint, 0.0, 80.0, 0.0, nullptr);
    forTargets->AddVertical(georoad_VertPoint, 300.0, 80.0, 0.0, nullptr);
    track.SetSteeringSurface(steering.get(), false);
    navigation.SetSteeringTargetSurfaceIterator(forTargets.get(), false);
    ASSERT_TRUE(Calculate(kN0 + 50, kE0 + 4, 75.0));
    const CNavigationDetails d = Details();
    EXPECT_NEAR(d.VerticalDelta, 75.0 - 80.0, 1e-6);
    EXPECT_NEAR(d.TargetGrid.elev, 80.0, 1e-6);
  }
}

// A user grade set or loaded before any calculation hangs from the road of the first one, and
// one set on the steering road follows that road's profile.
TEST_F(NavigationCalculationTest, AUserGradeSetOrLoadedBeforeAnyCalculationIsUsedByTheFirst)
{
  auto road = TemplatedRoad();
  auto steering = ProfiledSteeringRoad(70.0, 70.0);
  track.SetStationingSurface(road.get(), false);
  const struct {
    const char* name;
    bool load;
    bool addToCL;
    double design; // at station 50, 3 right of the stationing centre line
  } cases[] = {
      {"set, on the centre line", false, true, 60.5 + 3.0 * std::tan(0.03)},
      {"loaded, on the centre line", true, true, 60.5 + 3.0 * std::tan(0.03)},
      {"set, on the steering road", false, false, 70.0 + 7.0 * std::tan(0.03)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    track.SetSteeringSurface(c.addToCL ? road.get() : steering.get(), false);
    CNavigationData fresh;
    if (c.load) {
      CNavigationData saved;
      saved.SetElevationMode(NAVIGATION_ELEVATION_USERDEFINED_GRADE);
      saved.SetUserdefinedGrade(0.03, c.addToCL);
      std::unique_ptr<CXMLMachineFile> machine = EmptyMachineFile();
      saved.BuildXML(*machine);
      fresh.UpdateParametersFromXML(*machine);
      ASSERT_EQ(fresh.GetElevationMode(), NAVIGATION_ELEVATION_USERDEFINED_GRADE);
    } else {
      fresh.SetElevationMode(NAVIGATION_ELEVATION_USERDEFINED_GRADE);
      fresh.SetUserdefinedGrade(0.03, c.addToCL);
    }
    fresh.SetNavigationMethod(NAVIGATION_METHOD_STEERING);
    fresh.SetStationingTargetSurfaceIterator(road.get(), false);
    fresh.SetSteeringTargetSurfaceIterator(c.addToCL ? road.get() : steering.get(), false);
    ASSERT_TRUE(fresh.CalculateNavigationVariables(CGeoPoint(kN0 + 50, kE0 + 3, 61.0), &track, 0.0,
                                                   surface.Iterator(), false));
    CNavigationDetails d;
    fresh.GetNavigationDetails(d);
    EXPECT_NEAR(d.VerticalDelta, 61.0 - c.design, 1e-6);
  }
}

// A calculation that cannot run for want of a propulsion model or a surface still clears the
// record and fills what it knows: the position, the target mode and the surface's additional
// offset; the values given by the position's source stay, and the stake record takes it.
TEST_F(NavigationCalculationTest, ACalculationWithoutAPropulsionOrSurfaceStillFillsTheRecord)
{
  surface.Iterator()->SetAdditionalOffset(0.25);
  navigation.SetTargetNavigationMode(NAVIGATION_MODE_SPECIFIC_STATION);
  navigation.SetTargetStation(120.0);
  navigation.SetRMSValues(0.02, 0.03);
  const struct {
    const char* name;
    CPropulsion* propulsion;
    CGeoSurfaceIterator* surface;
    double additionalOffset;
  } cases[] = {{"no propulsion", nullptr, surface.Iterator(), 0.25},
               {"no surface", &track, nullptr, kNoValue}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Calculate(kN0 + 50, kE0, 51.0));
    const geo_nee written = track.NavigationTarget();
    EXPECT_FALSE(navigation.CalculateNavigationVariables(CGeoPoint(kN0 + 70, kE0 + 2, 52.0), c.propulsion,
                                                         0.0, c.surface, true));
    const CNavigationDetails d = Details();
    EXPECT_EQ(d.PositionGrid.north, kN0 + 70);
    EXPECT_EQ(d.PositionGrid.east, kE0 + 2);
    EXPECT_EQ(d.PositionGrid.elev, 52.0);
    EXPECT_EQ(d.TargetNavigationMode, NAVIGATION_MODE_SPECIFIC_STATION);
    EXPECT_EQ(d.SurfaceAdditionalOffset, c.additionalOffset);
    EXPECT_EQ(d.Station, kNoValue);
    EXPECT_EQ(d.StationToGo, kNoValue);
    EXPECT_EQ(d.TargetGrid.north, kNoValue) << "no target is worked out";
    EXPECT_EQ(d.HorizontalRMS, 0.02);
    EXPECT_EQ(track.NavigationTarget().north, written.north) << "the propulsion's target is left";
    CNavigationDetails stake;
    navigation.GetLastStakeDeltas(stake);
    EXPECT_EQ(stake.PositionGrid.north, kN0 + 70);
    EXPECT_EQ(stake.TargetNavigationMode, NAVIGATION_MODE_SPECIFIC_STATION);
  }
}

} // namespace navigationcalculationtest
