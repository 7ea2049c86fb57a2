// The road surface: design elevation, grades, horizontal crossings with the template, the
// roadway test, sections square and skew to the centre line, and crossings with the centre line.
#include "tessam/road/GeoRoadIterator.h"

#include "tessam/GeoPointArray.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoSection.h"

#include "RoadSurfaceSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace roadtest;

namespace {
constexpr double kUnset = GEO_UNSET;
constexpr double kDeg = std::numbers::pi / 180;

// The ground point at a station and signed offset of the straight road (due north from
// N 1000, E 2000), at an elevation.
CGeoPoint at(double station, double offset, double elevation)
{
  return CGeoPoint(1000.0 + station, 2000.0 + offset, elevation);
}

class Access : public CGeoRoadIterator {
public:
  using CGeoRoadIterator::CGeoRoadIterator;
  using CGeoRoadIterator::CheckPointOnRoadWay;
  using CGeoRoadIterator::FindTemplateTransitionPoint;
};

class RoadSurface : public ::testing::Test {
protected:
  void SetUp() override
  {
    StraightRoad(road);
    it.Set(&road);
  }
  CGeoRoad road;
  Access it;
};
} // namespace

TEST_F(RoadSurface, ElevationFollowsTheFormationAndTheSideSlopes)
{
  struct Case {
    const char* what;
    double station, offset, z, expected;
  };
  const double design = 100.5; // centre line at station 50
  const Case cases[] = {
      {"right formation", 50, 2, 100, design - 0.04},
      {"left formation", 50, -3, 100, design - 0.06},
      {"shoulder", 50, 3.5, 100, design - 0.07},
      // Fill: 2.5 beyond the shoulder the slope has fallen by 0.5 * 2.5.
      {"fill slope", 50, 6, 90, design - 0.07 - 1.25},
      // Cut: beyond the 1 m ditch the slope rises by 0.5 per metre.
      {"cut slope", 50, -8, 110, design - 0.07 + 0.5 * 3.5},
      {"over the ditch", 50, 4, 110, kUnset},
      {"no elevation", 50, 2, kUnset, kUnset},
  };
  for (const Case& c : cases) {
    CGeoPoint p = at(c.station, c.offset, c.z);
    const double z = it.Elevation(p);
    if (c.expected == kUnset)
      EXPECT_EQ(z, kUnset) << c.what;
    else
      EXPECT_NEAR(z, c.expected, 1e-9) << c.what;
  }
}

TEST_F(RoadSurface, IntersectionGivesTheSurfaceGradesAlongAndAcrossADirection)
{
  struct Case {
    const char* what;
    double offset, z, direction, along, across;
  };
  const double pi = std::numbers::pi;
  const Case cases[] = {
      {"right, along the road", 2, 100, 0, 0.01, -0.02},
      {"right, across the road", 2, 100, pi / 2, -0.02, -0.01},
      {"right, against the road", 2, 100, pi, -0.01, 0.02},
      {"left, along the road", -2, 100, 0, 0.01, 0.02},
      // The fill slope falls outward, the cut slope rises outward.
      {"fill slope, outward", 6, 90, pi / 2, -0.5, -0.01},
      {"cut slope, outward", -8, 110, 3 * pi / 2, 0.5, 0.01},
  };
  for (const Case& c : cases) {
    CGeoPoint p = at(50, c.offset, c.z), result;
    double along, across;
    it.Intersection(p, c.direction, result, along, across);
    ASSERT_TRUE(result.Ok3DGrid()) << c.what;
    EXPECT_NEAR(result.Northing(), p.Northing(), 1e-12) << c.what;
    EXPECT_NEAR(result.Easting(), p.Easting(), 1e-12) << c.what;
    EXPECT_NEAR(std::tan(along), c.along, 1e-9) << c.what;
    EXPECT_NEAR(std::tan(across), c.across, 1e-9) << c.what;
  }
}

TEST_F(RoadSurface, IntersectionWithoutDirectionLeavesTheGradesUnset)
{
  CGeoPoint p = at(50, 2, 100), result;
  double along = 1, across = 1;
  it.Intersection(p, kUnset, result, along, across);
  EXPECT_NEAR(result.Elevation(), 100.46, 1e-9);
  EXPECT_EQ(along, kUnset);
  EXPECT_EQ(across, kUnset);
}

TEST_F(RoadSurface, ExcludedSideSlopesAndExtentsLeaveNoSurface)
{
  CGeoPoint fill = at(50, 6, 90);
  it.ExcludeSideSlopes(true);
  EXPECT_EQ(it.Elevation(fill), kUnset);
  it.ExcludeSideSlopes(false);
  EXPECT_NE(it.Elevation(fill), kUnset);

  CGeoPoint beyond = at(230, 1, 100);
  EXPECT_NE(it.Elevation(beyond), kUnset); // extrapolated
  it.EnableExtrapolationBeyondRoadExtents(false);
  EXPECT_EQ(it.Elevation(beyond), kUnset);
  CGeoPoint inside = at(199, 1, 100);
  EXPECT_NEAR(it.Elevation(inside), StraightDesign(199, 1), 1e-9);
}

// An iterator assigned from another answers as the other does on a side slope, as a copy made
// from it does: whether side slopes are left out travels with the rest of its settings.
TEST_F(RoadSurface, AssignedIteratorTakesWhetherSideSlopesAreExcluded)
{
  const CGeoPoint fill = at(50, 6, 90);
  for (const bool excluded : {true, false}) {
    Access source(&road);
    source.ExcludeSideSlopes(excluded);
    Access target(&road);
    target.ExcludeSideSlopes(!excluded);
    target = source;
    EXPECT_EQ(target.SideSlopesExcluded(), excluded);
    CGeoPoint p = fill;
    EXPECT_EQ(target.Elevation(p) == kUnset, excluded) << "excluded " << excluded;
    Access copy(source);
    EXPECT_EQ(copy.SideSlopesExcluded(), excluded);
  }
}

TEST(RoadSurfaceSides, OffsetZeroUsesTheRightTemplateForGrades)
{
  CGeoRoad road;
  RoadBuilder(road, 1000, 2000, 0.0).Line(200);
  road.AddVertical(georoad_VertPoint, 0.0, 100.0, 0, nullptr);
  road.AddVertical(georoad_VertPoint, 200.0, 102.0, 0, nullptr);
  CGeoTemplate left = FormationTemplate(L"L", 3.5, false, 0.05), right = FormationTemplate(L"R", 3.5, false, 0.02);
  road.AddTemplate(&left);
  road.AddTemplate(&right);
  for (double s : {0.0, 200.0}) {
    road.AddTemplateApplication(CString(L"L"), s, geodef_LeftSide);
    road.AddTemplateApplication(CString(L"R"), s, geodef_RightSide);
  }
  CGeoRoadIterator it(&road);
  CGeoPoint p = at(50, 0, 100), result;
  double along, across;
  it.Intersection(p, 0.0, result, along, across);
  EXPECT_NEAR(std::tan(across), -0.02, 1e-9);

  // The horizontal crossing at offset 0 takes the left template unless the right is asked for.
  CGeoPoint low = at(50, 0, 100.5 - 0.05), hit, start;
  // (An offset of 0 counts as right when the crossing is moved back: the distance to the template
  // is measured as from the right side whichever template answered.)
  EXPECT_EQ(it.IntersectionHorizontal(low, hit, start, false, nullptr), georoad_HIIntersectionFound);
  EXPECT_NEAR(hit.Easting(), 2000.0 + 1.0, 1e-9); // -0.05 is reached 1 m out at 5 %
  EXPECT_EQ(it.IntersectionHorizontal(low, hit, start, true, nullptr), georoad_HIIntersectionFound);
  EXPECT_NEAR(hit.Easting(), 2000.0 + 2.5, 1e-9); // 2.5 m out at 2 %
}

TEST_F(RoadSurface, IntersectionHorizontalFindsTheTemplateAtThePointsHeight)
{
  // 0.05 below the centre line, 3 m right: the 2 % formation is that low 2.5 m out.
  CGeoPoint p = at(50, 3, 100.5 - 0.05), hit, start;
  double startElevation = 0;
  EXPECT_EQ(it.IntersectionHorizontal(p, hit, start, false, &startElevation), georoad_HIIntersectionFound);
  EXPECT_NEAR(hit.Northing(), 1050.0, 1e-9);
  EXPECT_NEAR(hit.Easting(), 2002.5, 1e-9);
  EXPECT_EQ(hit.Elevation(), p.Elevation());
  EXPECT_NEAR(start.Easting(), 2000.0, 1e-9); // the element starts at the centre line
  EXPECT_NEAR(start.Elevation(), 100.5, 1e-9);
  EXPECT_NEAR(startElevation, 100.5, 1e-9);

  struct Case {
    const char* what;
    CGeoPoint point;
    bool extrapolate;
    georoad_HorizontalIntersectionError expected;
  };
  const Case cases[] = {
      {"above every element", at(50, 3, 101), true, georoad_HINoIntersection},
      {"no elevation", at(50, 3, kUnset), true, georoad_HINotOnRoad},
      {"beyond the templates", at(180, 3, 100), false, georoad_HIOutsideExtents},
  };
  // The templates now end at station 150, before the alignment does.
  road.DeleteNthTemplateApplication(1);
  road.AddTemplateApplication(CString(L"T"), 150.0, geodef_BothSides);
  it.Set(&road);
  for (Case c : cases) {
    it.EnableExtrapolationBeyondRoadExtents(c.extrapolate);
    EXPECT_EQ(it.IntersectionHorizontal(c.point, hit, start, false, nullptr), c.expected) << c.what;
  }
}

TEST_F(RoadSurface, RoadwayEndsAtTheShoulder)
{
  EXPECT_EQ(it.CheckPointOnRoadWay(50, 3.5), 1);
  EXPECT_EQ(it.CheckPointOnRoadWay(50, -3.5), 1);
  EXPECT_EQ(it.CheckPointOnRoadWay(50, 3.6), 0);
  EXPECT_EQ(it.CheckPointOnRoadWay(50, 0), 1);
}

TEST_F(RoadSurface, SectionsSquareWithinTenDegreesAndSkewBeyond)
{
  struct Case {
    double angle;      // from the centre line's azimuth, degrees
    bool square;       // built from the template at the midpoint's station
  };
  // (Exactly 10 degrees off square is skew; a line given by coordinates cannot hold that angle
  // exactly, so the skew cases lie a hundredth of a degree beyond it.)
  const Case cases[] = {{81, true}, {79.99, false}, {261, true}, {259.99, false}, {99, true}, {100.01, false}};
  for (const Case& c : cases) {
    const double bearing = c.angle * kDeg;
    CGeoPoint mid = at(100, 0, 100);
    CGeoPoint start = Offset(mid, bearing, -20, 0), end = Offset(mid, bearing, 20, 0);
    CGeoSection section(start, end);
    it.Section(section);
    // Left shoulder, centre line, right shoulder (in increasing station), then the end.
    ASSERT_EQ(section.NumberOfSegments(), 4) << c.angle;
    for (int i = 1; i < section.NumberOfSegments(); ++i)
      EXPECT_GT(section.NthStation(i), section.NthStation(i - 1)) << c.angle;
    EXPECT_STREQ(section.NthName(1), L"CL###");
    EXPECT_EQ(section.NthUserDWORD(1), 0u);
    EXPECT_NEAR(section.NthStation(1), 20.0, 1e-6) << c.angle;
    EXPECT_NEAR(section.NthElevation(1), 101.0, 1e-6) << c.angle;
    EXPECT_EQ(section.NthUserDWORD(3), 0x10000000u);
    EXPECT_NEAR(section.NthStation(3), 40.0, 1e-9);
    const double sine = std::fabs(std::sin(bearing));
    // Square: the template's points projected onto the line; skew: where the line meets the
    // shoulder lines.
    const double reach = c.square ? kHalfWidth * sine : kHalfWidth / sine;
    EXPECT_NEAR(section.NthStation(0), 20.0 - reach, 1e-3) << c.angle;
    EXPECT_NEAR(section.NthStation(2), 20.0 + reach, 1e-3) << c.angle;
    EXPECT_STREQ(section.NthName(0), L"EP");
    const bool leftFirst = std::sin(bearing) > 0; // the line runs west to east
    EXPECT_EQ(section.NthUserDWORD(0), leftFirst ? 0xFFFFFFFFu : 1u) << c.angle;
    // Square: the template hung at the midpoint's station; skew: the design where the line meets
    // the shoulder, a little up or down the road.
    const double station = c.square ? 100.0 : 100.0 + (section.NthStation(0) - 20.0) * std::cos(bearing);
    EXPECT_NEAR(section.NthElevation(0), StraightDesign(station, kHalfWidth), 1e-6) << c.angle;
  }
}

TEST_F(RoadSurface, SectionStopsAtTheLineLengthAndClosesWithTheEndElevation)
{
  CGeoPoint start = at(100, 0, 100), end = at(100, 2, 100);
  CGeoSection section(start, end);
  it.Section(section);
  ASSERT_GE(section.NumberOfSegments(), 2);
  for (int i = 0; i < section.NumberOfSegments(); ++i)
    EXPECT_LE(section.NthStation(i), 2.0);
  const int last = section.NumberOfSegments() - 1;
  EXPECT_EQ(section.NthUserDWORD(last), 0x10000000u);
  EXPECT_NEAR(section.NthElevation(last), 101.0 - 0.04, 1e-9);
  EXPECT_NEAR(section.Start().elev, 101.0, 1e-9);
}

TEST_F(RoadSurface, SectionWithoutElevationsHasNoEndElevations)
{
  CGeoPoint start = at(100, -10, kUnset), end = at(100, 10, kUnset);
  CGeoSection section(start, end);
  it.Section(section);
  EXPECT_EQ(section.Start().elev, kUnset);
  for (int i = 0; i < section.NumberOfSegments(); ++i)
    EXPECT_NE(section.NthUserDWORD(i), 0x10000000u);
}

TEST_F(RoadSurface, CenterlineIntersectsGivesTheCrossingOrNothing)
{
  CGeoPointArray points;
  CGeoLine across(at(100, -5, 0), at(100, 5, 0));
  it.CenterlineIntersects(across, points);
  ASSERT_EQ(points.GetSize(), 1);
  EXPECT_NEAR(points[0].Northing(), 1100.0, 1e-4);
  EXPECT_NEAR(points[0].Easting(), 2000.0, 1e-4);
  EXPECT_NEAR(points[0].Elevation(), 101.0, 1e-4);

  CGeoLine oneSide(at(100, 1, 0), at(100, 5, 0));
  it.CenterlineIntersects(oneSide, points);
  EXPECT_EQ(points.GetSize(), 0);
}

TEST_F(RoadSurface, TransitionPointsLieOnTheFeatureOffsets)
{
  CGeoLine across(at(100, -5, 0), at(100, 5, 0));
  struct Case {
    int feature;
    int found;
    double east;
  };
  // Features 1 and -1 are the shoulders; 2 is the side slope, which has no extent.
  const Case cases[] = {{0, 1, 2000.0}, {1, 1, 2003.5}, {-1, 1, 1996.5}, {2, 0, 0}, {3, 0, 0}};
  for (const Case& c : cases) {
    CGeoPoint p;
    EXPECT_EQ(it.FindTemplateTransitionPoint(across, c.feature, p), c.found) << c.feature;
    if (c.found) {
      EXPECT_NEAR(p.Easting(), c.east, 1e-4) << c.feature;
      EXPECT_NEAR(p.Elevation(), StraightDesign(100, c.east - 2000.0), 1e-5) << c.feature;
    }
  }
  EXPECT_TRUE(it.IsExtrapolationBeyondRoadExtentsEnabled());
}

TEST_F(RoadSurface, PolygonCrossesTheCentreLineByTheOffsetTest)
{
  // Two edges cross the centre line; the second lies before the road and is not looked at, so
  // only the first edge decides: from +1 to -3 it does not count, from -3 to +1 it does.
  struct Case {
    const char* what;
    std::vector<CGeoPoint> vertices;
    bool crosses;
  };
  const Case cases[] = {
      {"+1 to -3", {at(50, 1, 105), at(50, -3, 105), at(-20, -3, 105), at(-20, 1, 105)}, false},
      {"-3 to +1", {at(50, -3, 105), at(50, 1, 105), at(-20, 1, 105), at(-20, -3, 105)}, true},
      {"no elevations", {at(50, -3, kUnset), at(50, 1, kUnset), at(-20, 1, kUnset), at(-20, -3, kUnset)}, false},
  };
  for (const Case& c : cases) {
    CGeoPolyLine polygon;
    for (const CGeoPoint& p : c.vertices)
      polygon.Add(p);
    polygon.Close(1);
    double deltaZ = 0;
    EXPECT_EQ(it.CenterlineWithinPoly(polygon, &deltaZ), c.crosses) << c.what;
    EXPECT_EQ(it.CenterlineWithinPoly(polygon, nullptr), c.crosses) << c.what;
    if (c.crosses)
      EXPECT_NEAR(deltaZ, 105.0 - 100.5, 1e-9) << c.what;
    else
      EXPECT_EQ(deltaZ, kUnset) << c.what;
  }
}
