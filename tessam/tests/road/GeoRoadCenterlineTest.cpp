// Centre-line point generation: element ends, chord steps along curves, vertical curves in 3D,
// and the progress it reports.
#include "tessam/road/GeoRoadIterator.h"

#include "tessam/GeoPointArray.h"

#include "RoadSurfaceSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace roadtest;

namespace {
// Generates centre-line points for lines, arcs, spirals and profiles and checks their count,
// spacing and heights. The points come back as coordinates, so stationsOf locates them on the road
// again and the tests compare stations, where the stepping rule is simple to state. Plan runs need
// just an alignment; the 3D runs also need a profile, which must be added before generating and
// which limits the stations covered. The same points are also requested as a point array, and
// progress is gathered through a callback.
std::vector<double> stationsOf(CGeoRoadIterator& it, const std::vector<geo_nee>& points)
{
  std::vector<double> stations;
  for (const geo_nee& p : points) {
    CGeoPoint q(p.north, p.east, 0.0);
    stations.push_back(it.Station(q));
  }
  return stations;
}

// The data pointer is whatever was passed as the last argument of the generating call, so that
// argument has to be the address of a vector of double for this cast to hold.
int recordProgress(void* data, double percent)
{
  static_cast<std::vector<double>*>(data)->push_back(percent);
  return 0; // the answer is ignored
}
} // namespace

TEST(CenterlinePoints, OneLineGivesItsTwoEnds)
{
  CGeoRoad road;
  RoadBuilder(road, 1000, 2000, 0.3).Line(100);
  CGeoRoadIterator it(&road);
  std::vector<geo_nee> points;
  it.GenerateCenterlinePoints(points, 0.01, false, nullptr, nullptr);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_NEAR(points[0].north, 1000.0, 1e-9);
  EXPECT_NEAR(points[1].north, 1000.0 + 100 * std::cos(0.3), 1e-9);
  // Without a profile the height is marked unset, not given as 0, which would pass for a real
  // elevation.
  EXPECT_EQ(points[0].elev, GEO_UNSET); // no profile
}

TEST(CenterlinePoints, ArcsAreSteppedByTheChordOfTheirRadius)
{
  struct Case {
    double radius, tolerance, step;
  };
  // With radius 0.5 and tolerance 1.0 the usual root is 2 * 0.5 * 1.0 - 1.0 = 0, a step that would
  // never advance, so the diameter 1.0 is used. The arc of 1.5 then gets one sample and its end.
  const Case cases[] = {
      {100, 0.01, std::sqrt(2 * 100 * 0.01 - 0.0001)}, // 1.41418
      {100, 0.2, std::sqrt(2 * 100 * 0.2 - 0.04)},
      {0.5, 1.0, 1.0}, // a tolerance beyond the radius steps by the diameter
  };
  for (const Case& c : cases) {
    CGeoRoad road;
    RoadBuilder(road, 1000, 2000, 0.0).Line(10).Arc(c.radius, 3 * c.radius, geodef_TurnRight);
    CGeoRoadIterator it(&road);
    std::vector<geo_nee> points;
    it.GenerateCenterlinePoints(points, c.tolerance, false, nullptr, nullptr);
    const std::vector<double> s = stationsOf(it, points);
    const double length = 3 * c.radius;
    // Rounding up counts the shorter last step to the arc's end: 300 / 1.41418 is about 212.1, so
    // 213 steps and 215 points in all.
    const std::size_t steps = static_cast<std::size_t>(std::ceil(length / c.step));
    ASSERT_EQ(points.size(), 2 + steps) << c.radius; // start, line end, the steps, arc end
    // Starts at the first step off the line's end, index 1, and leaves out the last point, whose
    // step is cut short by the arc's end.
    for (std::size_t k = 2; k + 1 < points.size(); ++k)
      EXPECT_NEAR(s[k] - s[k - 1], c.step, 1e-6) << c.radius;
    EXPECT_NEAR(s.back(), 10 + length, 1e-6);
  }
  EXPECT_NEAR(std::sqrt(2 * 100 * 0.01 - 0.0001), 1.41418, 1e-5);
}

TEST(CenterlinePoints, SpiralsAreSteppedFromTheirSharpEnd)
{
  CGeoRoad road;
  RoadBuilder(road, 1000, 2000, 0.0).Line(20).Entry(100, 30, geodef_TurnLeft).Exit(100, 30, geodef_TurnLeft);
  CGeoRoadIterator it(&road);
  std::vector<geo_nee> points;
  it.GenerateCenterlinePoints(points, 0.05, false, nullptr, nullptr);
  const std::vector<double> s = stationsOf(it, points);
  // About 3.162, so nine samples fit on each spiral of 30. On the entry spiral the short remainder
  // falls at its flat start, between 20 and about 21.54; on the exit spiral it falls before 80.
  const double step = std::sqrt(2 * 100 * 0.05 - 0.0025);
  // Entry spiral: points at 50 - k * step, then the end at 50; exit spiral: 50 + k * step.
  std::vector<double> expected{0, 20};
  std::vector<double> entry;
  // Samples are found backward from station 50, so each goes in at the front to leave the list in
  // rising order.
  for (int k = 1; 30 - k * step > 0; ++k)
    entry.insert(entry.begin(), 20 + 30 - k * step);
  expected.insert(expected.end(), entry.begin(), entry.end());
  expected.push_back(50);
  for (int k = 1; k * step < 30; ++k)
    expected.push_back(50 + k * step);
  expected.push_back(80);
  ASSERT_EQ(s.size(), expected.size());
  for (std::size_t i = 0; i < s.size(); ++i)
    EXPECT_NEAR(s[i], expected[i], 1e-3) << i;
}

// The alignment runs from 0 to 200 but the profile only from 20 to 190, and the 3D line keeps to
// the profile. The circular curve joins two grades of 0.0001, so it has no bend to step along.
TEST(CenterlinePoints, ThreeDFollowsTheProfileAndStartsWhereItStarts)
{
  CGeoRoad road;
  RoadBuilder(road, 1000, 2000, 0.0).Line(200);
  road.AddVertical(georoad_VertPoint, 20.0, 100.0, 0, nullptr);
  road.AddVertical(georoad_VertSymParabola, 100.0, 104.0, 40, nullptr);
  road.AddVertical(georoad_VertCircular, 150.0, 104.0 + 50 * 0.0001, 20, nullptr); // grades equal
  road.AddVertical(georoad_VertPoint, 190.0, 104.0 + 90 * 0.0001, 0, nullptr);
  CGeoRoadIterator it(&road);
  std::vector<geo_nee> points;
  std::vector<double> progress;
  it.GenerateCenterlinePoints(points, 0.01, true, recordProgress, &progress);
  const std::vector<double> s = stationsOf(it, points);
  ASSERT_GE(s.size(), 4u);
  EXPECT_NEAR(s.front(), 20.0, 1e-9);
  EXPECT_NEAR(s.back(), 190.0, 1e-9);
  // Equal neighbours are allowed, within rounding, unlike in a strictly rising check.
  for (std::size_t i = 1; i < s.size(); ++i)
    EXPECT_GE(s[i], s[i - 1] - 1e-9);
  // Every point carries the design elevation at its station.
  for (std::size_t i = 0; i < s.size(); ++i) {
    double z, g;
    it.VerticalCurveDeltas(s[i], z, g);
    EXPECT_NEAR(points[i].elev, z, 1e-9);
  }
  // The parabola (80 to 120) is stepped; the flat curve adds only its PVI.
  const int onParabola = static_cast<int>(std::count_if(s.begin(), s.end(), [](double x) { return x > 80 && x < 120; }));
  EXPECT_GT(onParabola, 5);
  // The limits stand half a unit inside the curve's ends at 140 and 160, so the one point counted
  // is the PVI at 150.
  EXPECT_EQ(std::count_if(s.begin(), s.end(), [](double x) { return x > 140.5 && x < 159.5; }), 1);
  // 0 first, then up to 30 over the profile, then up to 70 over the alignment.
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front(), 0.0);
  for (double p : progress)
    EXPECT_LE(p, 70.0);
}

TEST(CenterlinePoints, ThePointArrayFormMatchesTheListForm)
{
  CGeoRoad road;
  RoadBuilder(road, 1000, 2000, 0.0).Line(10).Arc(50, 40, geodef_TurnRight);
  CGeoRoadIterator it(&road);
  std::vector<geo_nee> list;
  CGeoPointArray array;
  // A leftover point goes in first: the sizes can match only if the call clears the array before
  // filling it.
  array.Add(CGeoPoint(1, 2, 3));
  it.GenerateCenterlinePoints(list, 0.02, false, nullptr, nullptr);
  it.GenerateCenterlinePoints(array, 0.02, false, nullptr, nullptr);
  ASSERT_EQ(static_cast<std::size_t>(array.GetSize()), list.size());
  for (int i = 0; i < array.GetSize(); ++i)
    EXPECT_EQ(array[i].Northing(), list[static_cast<std::size_t>(i)].north);
}

// A profile whose last PVI carries a curve still ends at that PVI: the 3D centre line runs to it.
TEST(CenterlinePoints, ThreeDRunsToALastPVIThatCarriesACurve)
{
  for (int type : {georoad_VertSymParabola, georoad_VertCircular}) {
    CGeoRoad road;
    RoadBuilder(road, 1000, 2000, 0.0).Line(200);
    road.AddVertical(georoad_VertPoint, 0.0, 100.0, 0, nullptr);
    // A curve of 40 centred on the last PVI would reach from 80 to 120, but no profile follows
    // station 100, so the line stops there at the PVI's own height of 110.
    road.AddVertical(type, 100.0, 110.0, 40, nullptr);
    ASSERT_EQ(road.Max3DCLStationing(), 100.0);
    CGeoRoadIterator it(&road);
    std::vector<geo_nee> points;
    it.GenerateCenterlinePoints(points, 0.01, true, nullptr, nullptr);
    const std::vector<double> s = stationsOf(it, points);
    // Guards the front and back calls below, which need at least one point.
    ASSERT_FALSE(s.empty()) << type;
    EXPECT_NEAR(s.front(), 0.0, 1e-9) << type;
    EXPECT_NEAR(s.back(), 100.0, 1e-9) << type;
    EXPECT_NEAR(points.back().elev, 110.0, 1e-9) << type;
    for (std::size_t i = 1; i < s.size(); ++i)
      EXPECT_GE(s[i], s[i - 1] - 1e-9) << type;
  }
}
