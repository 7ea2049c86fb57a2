/*
 * Checks the resection, which finds an instrument station from directions, distances and heights
 * to known points. Observe computes what an instrument at a given station would read, Build
 * collects such readings into a CGeoResect, and Calculate must lead back to that station. As the
 * readings carry no noise, a deviation beyond the tolerance comes from the solution and not from
 * the data. Further tests cover the least number of observations, points lying on one circle with
 * the station, both telescope faces, disabled items and index checks.
 */
#include "morvath/GeoResect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// A known point with the flags that decide which parts of its observation count.
struct Target {
  const wchar_t* name;
  geo_nee point;
  std::uint16_t flags;
};

// An observation set made exactly from a known station, with an arbitrary circle orientation.
georesect_Item Observe(const Target& t, const geo_nee& station, double orientation, double instrumentHeight,
                       bool secondFace = false)
{
  georesect_Item item{};
  item.point = t.point;
  const double dN = t.point.north - station.north, dE = t.point.east - station.east;
  const double horizontal = std::hypot(dN, dE);
  // The sight starts at the instrument's axis, above the station mark by the instrument height.
  const double dz = t.point.elev - (station.elev + instrumentHeight);
  // The circle reading is the bearing from north towards east, less the circle's orientation. fmod
  // keeps the sign of its first argument, so 4 pi is added first: with a bearing of -pi and an
  // orientation of 3.5 the sum is still about 5.9, and the reading falls in 0 to 2 pi.
  double h = std::fmod(std::atan2(dE, dN) - orientation + 4 * kPi, 2 * kPi);
  // Measured from the zenith: a level sight reads pi/2, and a higher target reads less.
  double v = kPi / 2 - std::atan2(dz, horizontal);
  // Turning the telescope over adds half a circle to the horizontal reading and mirrors the
  // vertical one, so a level sight reads 3 pi/2 instead of pi/2.
  if (secondFace) {
    h = std::fmod(h + kPi, 2 * kPi);
    v = 2 * kPi - v;
  }
  item.obs = {h, v, std::hypot(horizontal, dz)};
  // Negative because the station mark lies below the axis: its elevation is the target's, less dz,
  // less the instrument height.
  item.heightOffset = -instrumentHeight;
  std::wcsncpy(item.name, t.name, 32);
  item.flags = t.flags;
  return item;
}

const geo_nee kStation{5000.0, 2000.0, 100.0};
// An enabled item gives at least its direction; the other two flags let its distance and its
// height count as well.
constexpr std::uint16_t kOn = RES_ENABLED;
constexpr std::uint16_t kDist = RES_ENABLED | RES_DISTANCE;
constexpr std::uint16_t kAll = RES_ENABLED | RES_DISTANCE | RES_HEIGHT;

CGeoResect Build(const std::vector<Target>& targets, double orientation = 0.7, bool secondFace = false)
{
  CGeoResect r;
  for (const auto& t : targets) {
    georesect_Item item = Observe(t, kStation, orientation, 1.5, secondFace);
    r.AddItem(item);
  }
  return r;
}

} // namespace

TEST(GeoResect, RecoversStationFromExactObservations)
{
  struct Case {
    std::string label;
    std::vector<Target> targets;
  };
  // The first three sets are the smallest of their kind: four directions alone, three directions
  // with one distance, or two points with both distances.
  const std::vector<Case> cases = {
      {"four directions",
       {{L"A", {5100, 2000, 110}, kOn},
        {L"B", {5000, 2150, 95}, kOn},
        {L"C", {4900, 1950, 101}, kOn},
        {L"D", {5050, 1880, 99}, kOn}}},
      {"three directions and a distance",
       {{L"A", {5120, 2010, 110}, kDist}, {L"B", {4980, 2200, 95}, kOn}, {L"C", {4870, 1900, 101}, kOn}}},
      {"two distances", {{L"A", {5080, 2060, 110}, kDist}, {L"B", {4950, 1930, 95}, kDist}}},
      {"full set with heights",
       {{L"A", {5100, 2000, 110}, kAll},
        {L"B", {5000, 2150, 95}, kAll},
        {L"C", {4900, 1950, 101}, kAll},
        {L"D", {5050, 1880, 99}, kAll}}},
  };
  for (const Case& c : cases) {
    CGeoResect r = Build(c.targets);
    geo_nee station{}, precision{};
    georesect_Error error = georesect_NoSolution;
    ASSERT_EQ(r.Calculate(1.0, station, precision, error), 1) << c.label;
    EXPECT_NEAR(station.north, kStation.north, 1e-4) << c.label;
    EXPECT_NEAR(station.east, kStation.east, 1e-4) << c.label;
    // Exact readings leave almost no residuals, so this checks the lower limit of 0.001 on the
    // reported precision.
    EXPECT_GE(precision.north, 0.001) << c.label;
    EXPECT_GE(precision.east, 0.001) << c.label;
  }
}

TEST(GeoResect, TwoDistancesFindTheStationWhereverItStandsOffTheBase)
{
  // The station stands far off the line between the two points, on either side of it: the start
  // from the two distances must be the station itself, not its mirror image across that line,
  // which lies too far for the refinement to come back from.
  struct Case {
    std::string label;
    geo_nee a, b;
  };
  // In the second case the mirror image of the station across the line A to B is (5800, 2800),
  // about 1131 m away. The third case swaps A and B, which puts the station on the other side of
  // the directed line. The last has the base 400 m to the north and the mirror image at (5800,
  // 2000).
  const std::vector<Case> cases = {
      {"300 m north and east", {5300, 2000, 0}, {5000, 2300, 0}},
      {"800 m north and east", {5800, 2000, 0}, {5000, 2800, 0}},
      {"800 m east and north", {5000, 2800, 0}, {5800, 2000, 0}},
      {"800 m south and west", {4200, 2000, 0}, {5000, 1200, 0}},
      {"400 m across north", {5400, 1700, 0}, {5400, 2300, 0}},
  };
  for (const Case& c : cases) {
    for (const double orientation : {0.0, 0.7, 3.5}) {
      CGeoResect r = Build({{L"A", c.a, kDist}, {L"B", c.b, kDist}}, orientation);
      geo_nee station{}, precision{};
      georesect_Error error = georesect_NoSolution;
      ASSERT_EQ(r.Calculate(1.0, station, precision, error), 1) << c.label << ", orientation " << orientation;
      EXPECT_NEAR(station.north, kStation.north, 1e-4) << c.label << ", orientation " << orientation;
      EXPECT_NEAR(station.east, kStation.east, 1e-4) << c.label << ", orientation " << orientation;
    }
  }
}

TEST(GeoResect, StationHeightIsTheMeanOfHeightItemsAndUnsetWithoutThem)
{
  // C has a distance but no height flag, so the mean is taken over A and B.
  CGeoResect withHeights = Build(
      {{L"A", {5100, 2000, 110}, kAll}, {L"B", {5000, 2150, 95}, kAll}, {L"C", {4900, 1950, 101}, kDist}});
  geo_nee station{}, precision{};
  georesect_Error error = georesect_NoSolution;
  ASSERT_EQ(withHeights.Calculate(1.0, station, precision, error), 1);
  EXPECT_NEAR(station.elev, kStation.elev, 1e-4);
  EXPECT_GE(precision.elev, 0.001);

  CGeoResect noHeights = Build(
      {{L"A", {5100, 2000, 110}, kDist}, {L"B", {5000, 2150, 95}, kOn}, {L"C", {4900, 1950, 101}, kOn}});
  // station and precision still hold the heights of the first run, so Calculate must overwrite
  // them with the unset value and not just leave them.
  ASSERT_EQ(noHeights.Calculate(1.0, station, precision, error), 1);
  EXPECT_EQ(station.elev, GEO_UNSET);
  EXPECT_EQ(precision.elev, GEO_UNSET);
}

TEST(GeoResect, SingleHeightItemGivesFiniteFloorPrecision)
{
  CGeoResect r = Build(
      {{L"A", {5100, 2000, 110}, kAll}, {L"B", {5000, 2150, 95}, kDist}, {L"C", {4900, 1950, 101}, kOn}});
  geo_nee station{}, precision{};
  georesect_Error error = georesect_NoSolution;
  ASSERT_EQ(r.Calculate(1.0, station, precision, error), 1);
  EXPECT_NEAR(station.elev, kStation.elev, 1e-4);
  EXPECT_TRUE(std::isfinite(precision.elev));
  // One height has no spread to estimate, as n - 1 is 0; the result must be exactly the lower
  // limit, not a NaN or an infinity.
  EXPECT_EQ(precision.elev, 0.001);
}

TEST(GeoResect, DistancesAreReducedByTheGridScale)
{
  const double scale = 1.0004;
  CGeoResect r;
  for (const Target& t : std::vector<Target>{{L"A", {5080, 2060, 110}, kDist}, {L"B", {4950, 1930, 95}, kDist},
                                             {L"C", {5020, 1850, 99}, kOn}}) {
    georesect_Item item = Observe(t, kStation, 0.2, 1.5);
    // With this scale 100 m on the grid reads as 100.04 m, and Calculate must divide it back.
    item.obs.d *= scale; // measured on the ground, the grid is smaller by the scale
    r.AddItem(item);
  }
  geo_nee station{}, precision{};
  georesect_Error error = georesect_NoSolution;
  ASSERT_EQ(r.Calculate(scale, station, precision, error), 1);
  EXPECT_NEAR(station.north, kStation.north, 1e-4);
  EXPECT_NEAR(station.east, kStation.east, 1e-4);
}

TEST(GeoResect, SecondFaceObservationsGiveTheFirstFaceStation)
{
  const std::vector<Target> targets = {
      {L"A", {5100, 2000, 110}, kAll}, {L"B", {5000, 2150, 95}, kAll}, {L"C", {4900, 1950, 101}, kAll}};
  geo_nee s1{}, p1{}, s2{}, p2{};
  georesect_Error error = georesect_NoSolution;
  // The sets differ only in the face, so the two stations are compared with each other, more
  // tightly than with the true one.
  CGeoResect face1 = Build(targets, 0.3, false);
  CGeoResect face2 = Build(targets, 0.3, true);
  ASSERT_EQ(face1.Calculate(1.0, s1, p1, error), 1);
  ASSERT_EQ(face2.Calculate(1.0, s2, p2, error), 1);
  EXPECT_NEAR(s1.north, s2.north, 1e-6);
  EXPECT_NEAR(s1.east, s2.east, 1e-6);
  EXPECT_NEAR(s1.elev, s2.elev, 1e-6);
}

TEST(GeoResect, AdmissionRuleRefusesTooFewObservations)
{
  struct Case {
    std::string label;
    std::vector<Target> targets;
  };
  // Each set falls short of a rule: two points need both distances, and three need at least one.
  // Three directions are refused here even though they come from different bearings.
  const std::vector<Case> cases = {
      {"two directions", {{L"A", {5100, 2000, 0}, kOn}, {L"B", {5000, 2150, 0}, kOn}}},
      {"two items, one distance", {{L"A", {5100, 2000, 0}, kDist}, {L"B", {5000, 2150, 0}, kOn}}},
      {"three directions, no distance",
       {{L"A", {5100, 2000, 0}, kOn}, {L"B", {5000, 2150, 0}, kOn}, {L"C", {4900, 1950, 0}, kOn}}},
      {"one item", {{L"A", {5100, 2000, 0}, kDist}}},
      {"no items", {}},
  };
  for (const Case& c : cases) {
    CGeoResect r = Build(c.targets);
    geo_nee station{}, precision{};
    // Starts as a different code from the expected one, so the check below passes only if
    // Calculate sets it.
    georesect_Error error = georesect_NoSolution;
    EXPECT_EQ(r.Calculate(1.0, station, precision, error), 0) << c.label;
    EXPECT_EQ(error, georesect_NoGeometry) << c.label;
  }
}

TEST(GeoResect, DangerCircleFallsBackToDistancesAndFailsWithoutThem)
{
  // Three points and the station on one circle of radius 100 about (5000, 2100): the three-direction
  // solution is undetermined.
  auto onCircle = [](double angle) {
    return geo_nee{5000 + 100 * std::cos(angle), 2100 + 100 * std::sin(angle), 0};
  };
  const geo_nee station = onCircle(kPi);
  std::vector<georesect_Item> items;
  // Two points on a circle are seen under the same angle from everywhere on one arc between them,
  // so the three directions fit many stations, not just (4900, 2100). X only lifts the set past
  // the admission rule; being disabled, its distance cannot help the solution, and the call must
  // fail.
  const std::vector<Target> targets = {{L"A", onCircle(0.3), kOn},
                                       {L"B", onCircle(1.4), kOn},
                                       {L"C", onCircle(2.0), kOn},
                                       {L"X", {4000, 4000, 0}, RES_DISTANCE}}; // disabled, but counted
  CGeoResect r;
  for (const auto& t : targets) {
    georesect_Item item = Observe(t, station, 0.0, 0.0);
    r.AddItem(item);
  }
  geo_nee s{}, p{};
  georesect_Error error = georesect_NoSolution;
  EXPECT_EQ(r.Calculate(1.0, s, p, error), 0);
  EXPECT_EQ(error, georesect_NoGeometry);
}

TEST(GeoResect, DangerCircleFallsBackToDistancesWhereverTheStationStandsOnIt)
{
  // Three points on one circle and the station anywhere else on it, each with a distance: the
  // three-direction start is undetermined, whichever arc between the points the station stands on
  // and whichever point the circle's orientation sorts first, so the start is taken from the
  // distances and the refinement keeps it.
  auto onCircle = [](double angle) {
    return geo_nee{5000 + 100 * std::cos(angle), 2100 + 100 * std::sin(angle), 0};
  };
  const double points[] = {0.3, 1.4, 2.0};
  for (int place = 0; place < 24; ++place) {
    // The places lie 15 degrees apart. The remainder in the test below brings the angle difference
    // into -pi to pi, so places near 0 and near 2 pi compare correctly. The limit of 0.2 radians
    // is a chord of about 20 m; it drops places 1, 5, 6, 7 and 8 and leaves 19 stations.
    const double at = place * kPi / 12;
    // Too near a point the distance to it is no distance.
    if (std::any_of(std::begin(points), std::end(points),
                    [at](double p) { return std::fabs(std::remainder(at - p, 2 * kPi)) < 0.2; }))
      continue;
    const geo_nee station = onCircle(at);
    for (const double orientation : {0.0, 0.7, 1.4, 2.8, 3.5}) {
      CGeoResect r;
      for (const Target& t : std::vector<Target>{{L"A", onCircle(points[0]), kDist},
                                                 {L"B", onCircle(points[1]), kDist},
                                                 {L"C", onCircle(points[2]), kDist}}) {
        // The readings are made from the station on the circle, not from kStation, and with no
        // instrument height, so the sights are level.
        georesect_Item item = Observe(t, station, orientation, 0.0);
        r.AddItem(item);
      }
      geo_nee s{}, p{};
      georesect_Error error = georesect_NoSolution;
      ASSERT_EQ(r.Calculate(1.0, s, p, error), 1) << "place " << place << ", orientation " << orientation;
      EXPECT_NEAR(s.north, station.north, 1e-4) << "place " << place << ", orientation " << orientation;
      EXPECT_NEAR(s.east, station.east, 1e-4) << "place " << place << ", orientation " << orientation;
    }
  }
}

TEST(GeoResect, DisabledItemsTakeNoPart)
{
  // Without D the set still holds three directions and one distance, enough to be admitted.
  CGeoResect r = Build({{L"A", {5100, 2000, 110}, kDist},
                        {L"B", {5000, 2150, 95}, kOn},
                        {L"C", {4900, 1950, 101}, kOn},
                        {L"D", {5050, 1880, 99}, kOn}});
  // Spoil D's position, then leave it out.
  georesect_Item d{};
  ASSERT_EQ(r.GetItem(3, d), 1);
  // d is a local copy, so the change counts only after SetItem. D's readings still belong to the
  // old position; if they took part, the 5 m error would pull the station out of tolerance.
  d.point.north += 5;
  ASSERT_EQ(r.SetItem(3, d), 1);
  r.Disable(3);
  EXPECT_EQ(r.Enabled(3), 0);
  geo_nee station{}, precision{};
  georesect_Error error = georesect_NoSolution;
  ASSERT_EQ(r.Calculate(1.0, station, precision, error), 1);
  EXPECT_NEAR(station.north, kStation.north, 1e-4);
  EXPECT_NEAR(station.east, kStation.east, 1e-4);
}

TEST(GeoResect, ItemListOperationsCheckTheirIndex)
{
  CGeoResect r;
  // Zeroed, so the item starts without the enabled flag and Enable(0) below has something to
  // change.
  georesect_Item item{};
  std::wcscpy(item.name, L"P");
  EXPECT_EQ(r.AddItem(item), 1);
  EXPECT_EQ(r.NumberOfItems(), 1);
  // With one item the only valid index is 0; index 1 is already past the end.
  EXPECT_EQ(r.Item(1), nullptr);
  EXPECT_EQ(r.GetItem(-1, item), 0);
  EXPECT_EQ(r.SetItem(3, item), 0);
  EXPECT_EQ(r.DeleteItem(1), 0);
  // An index outside the list is ignored without an error, and Enabled answers 0 for it.
  r.Enable(5);
  EXPECT_EQ(r.Enabled(5), 0);
  r.Enable(0);
  EXPECT_NE(r.Enabled(0), 0);
  EXPECT_EQ(r.DeleteItem(0), 1);
  EXPECT_EQ(r.NumberOfItems(), 0);
}
