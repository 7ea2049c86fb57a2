// Road-to-TIN generation and road surface isolation: the generated TIN against the road's own
// evaluation on straight and curved roads, sampling steps, cancellation, and the isolated
// region's station window.
#include "tessam/road/GeoRoadIterator.h"

#include "tessam/GeoPolyLine.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoTINIterator.h"
#include "zentha/Geodesy.h"

#include "RoadSurfaceSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

using namespace roadtest;

namespace {
constexpr double kUnset = GEO_UNSET;
constexpr double kTolerance = 0.005;

double tinArea(CGeoTIN& tin)
{
  double area = 0;
  for (std::uint32_t i = 0; i < tin.NumberOfTriangles(); ++i) {
    const geotin_Triangle& t = *tin.NthTriangle(i);
    if (t.flags & GEOTIN_TRI_DELETED)
      continue;
    const geo_nee& a = tin.NthPoint(t.point[0])->nee;
    const geo_nee& b = tin.NthPoint(t.point[1])->nee;
    const geo_nee& c = tin.NthPoint(t.point[2])->nee;
    area += std::fabs((b.east - a.east) * (c.north - a.north) - (c.east - a.east) * (b.north - a.north)) / 2;
  }
  return area;
}

// Stations of the TIN's centre-line points (the ends of its break lines), in increasing order.
std::vector<double> breakLineStations(CGeoTIN& tin, CGeoRoadIterator& it)
{
  std::set<std::uint32_t> points;
  for (std::uint32_t i = 0; i < tin.NumberOfLineSegments(); ++i) {
    const geotin_LineSegment& s = *tin.NthSegment(i);
    if (s.marker == geotin_BreakLine)
      points.insert({s.point0, s.point1});
  }
  std::vector<double> stations;
  for (std::uint32_t p : points) {
    CGeoPoint q(tin.NthPoint(p)->nee);
    stations.push_back(it.Station(q));
  }
  std::sort(stations.begin(), stations.end());
  return stations;
}

int refuseAt(void* data, double percent)
{
  return percent >= *static_cast<double*>(data) ? 0 : 1;
}

// A road due north: a line, a right-hand arc and a line, with the formation on both sides and a
// level profile.
void curvedRoad(CGeoRoad& road, double radius, double arcLength)
{
  RoadBuilder(road, 1000, 2000, 0.0).Line(20).Arc(radius, arcLength, geodef_TurnRight).Line(20);
  const double end = road.EndStationHorizontal();
  road.AddVertical(georoad_VertPoint, 0.0, 100.0, 0, nullptr);
  road.AddVertical(georoad_VertPoint, end, 100.0, 0, nullptr);
  CGeoTemplate t = FormationTemplate(L"T");
  road.AddTemplate(&t);
  road.AddTemplateApplication(CString(L"T"), 0.0, geodef_BothSides);
  road.AddTemplateApplication(CString(L"T"), end, geodef_BothSides);
}

// Compares the TIN with the road at random points of the formation; returns the largest
// difference.
double largestDifference(CGeoRoad& road, CGeoTIN& tin, double offsetLimit, int samples)
{
  CGeoRoadIterator it(&road);
  CGeoTINIterator tinIt(&tin, 0.0);
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> s(1.0, road.EndStationHorizontal() - 1.0), o(-offsetLimit, offsetLimit);
  double worst = 0;
  int compared = 0;
  for (int i = 0; i < samples; ++i) {
    CGeoPoint p;
    double azimuth;
    it.CenterlinePoint(s(rng), o(rng), 0.0, p, azimuth, nullptr, nullptr);
    const double design = it.Elevation(p);
    const double fromTin = tinIt.Elevation(p);
    if (design == kUnset || fromTin == kUnset)
      continue;
    ++compared;
    worst = std::max(worst, std::fabs(design - fromTin));
  }
  EXPECT_GT(compared, samples * 9 / 10);
  return worst;
}
// A straight road due north over a crest: a vertical curve of 200 around `pvi` gives it cross
// sections every few metres there.
void crestRoad(CGeoRoad& road, double length, double pvi)
{
  RoadBuilder(road, 1000, 2000, 0.0).Line(length);
  road.AddVertical(georoad_VertPoint, 0.0, 100.0, 0, nullptr);
  road.AddVertical(georoad_VertSymParabola, pvi, 102.0, 200, nullptr);
  road.AddVertical(georoad_VertPoint, length, 100.0, 0, nullptr);
  CGeoTemplate t = FormationTemplate(L"T");
  road.AddTemplate(&t);
  road.AddTemplateApplication(CString(L"T"), 0.0, geodef_BothSides);
  road.AddTemplateApplication(CString(L"T"), length, geodef_BothSides);
}
} // namespace

TEST(RoadTin, AStraightRoadBecomesItsExactSurface)
{
  CGeoRoad road;
  StraightRoad(road, 200.0, 0.01);
  CGeoRoadIterator it(&road);
  CGeoTIN tin;
  ASSERT_TRUE(it.GenerateTin(&tin, kUnset, kUnset, kTolerance, nullptr, nullptr));
  EXPECT_LT(largestDifference(road, tin, 3.49, 2000), 1e-9);
  EXPECT_NEAR(tinArea(tin), 200.0 * 2 * kHalfWidth, 1e-6);
  // Cross sections only at the applications and the stations added for the ends.
  CGeoRoadIterator fresh(&road);
  const std::vector<double> stations = breakLineStations(tin, fresh);
  ASSERT_FALSE(stations.empty());
  for (double s : stations)
    EXPECT_TRUE(s < 1e-6 || std::fabs(s - 200.0) < 0.01) << s;
}

TEST(RoadTin, AnArcIsSampledAtItsChordStepAndStaysWithinTheSagitta)
{
  const double R = 100, L = 100;
  CGeoRoad road;
  curvedRoad(road, R, L);
  CGeoRoadIterator it(&road);
  CGeoTIN tin;
  ASSERT_TRUE(it.GenerateTin(&tin, kUnset, kUnset, kTolerance, nullptr, nullptr));
  const double step = geo_arc_to_chord(R, kTolerance);
  CGeoRoadIterator fresh(&road);
  std::vector<double> stations = breakLineStations(tin, fresh);
  std::sort(stations.begin(), stations.end());
  int onArc = 0;
  for (std::size_t i = 1; i < stations.size(); ++i) {
    if (stations[i - 1] > 20.5 && stations[i] < 20 + L - 0.5) {
      EXPECT_NEAR(stations[i] - stations[i - 1], step, 1e-3);
      ++onArc;
    }
  }
  EXPECT_GT(onArc, 50);
  // The chords of the outer edge stray furthest from the arc.
  const double outer = R + kHalfWidth;
  const double sagitta = outer - std::sqrt(outer * outer - step * step / 4 * (outer / R) * (outer / R));
  EXPECT_LT(largestDifference(road, tin, 3.4, 3000), sagitta * kCrossFall + 1e-7);
  // Area: the straights exactly, the arc as the annulus sector within the chords' bound.
  const double exact = 2 * kHalfWidth * (40 + L);
  const double bound = 2 * (outer / R) * L * sagitta;
  EXPECT_NEAR(tinArea(tin), exact, bound);
}

TEST(RoadTin, TrianglesBridgingTheInsideOfACurveAreRemoved)
{
  CGeoRoad road;
  curvedRoad(road, 20, 50); // the road turns through 2.5 rad: its hull spans the inside
  CGeoRoadIterator it(&road);
  CGeoTIN tin;
  ASSERT_TRUE(it.GenerateTin(&tin, kUnset, kUnset, kTolerance, nullptr, nullptr));
  CGeoRoadIterator check(&road);
  check.ExcludeSideSlopes(true);
  int live = 0;
  for (std::uint32_t i = 0; i < tin.NumberOfTriangles(); ++i) {
    const geotin_Triangle& t = *tin.NthTriangle(i);
    if (t.flags & GEOTIN_TRI_DELETED)
      continue;
    ++live;
    geo_nee m{0, 0, 0};
    for (std::uint32_t p : t.point) {
      m.north += tin.NthPoint(p)->nee.north / 3;
      m.east += tin.NthPoint(p)->nee.east / 3;
      m.elev += tin.NthPoint(p)->nee.elev / 3;
    }
    CGeoPoint c(m);
    EXPECT_NE(check.Elevation(c), kUnset) << i;
  }
  EXPECT_GT(live, 100);
  EXPECT_LT(tinArea(tin), 2 * kHalfWidth * 90 * 1.01);
}

TEST(RoadTin, TheCallbackStopsTheGeneration)
{
  CGeoRoad road;
  StraightRoad(road);
  struct Case {
    double refuseFrom;
    bool untouched; // refused before the TIN was reset
  };
  const Case cases[] = {{0, true}, {5, false}, {75, false}, {80, false}, {100, false}};
  for (const Case& c : cases) {
    CGeoTIN tin;
    const geo_nee pts[3] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    tin.AddPoints(3, pts, nullptr, GEOTIN_PT_ACTIVE);
    double limit = c.refuseFrom;
    CGeoRoadIterator it(&road);
    const bool result = it.GenerateTin(&tin, kUnset, kUnset, kTolerance, refuseAt, &limit);
    EXPECT_EQ(result, c.refuseFrom >= 100) << c.refuseFrom;
    if (c.untouched) {
      EXPECT_EQ(tin.NumberOfPoints(), 3u);
    }
  }
  CGeoRoadIterator it(&road);
  EXPECT_FALSE(it.GenerateTin(nullptr, kUnset, kUnset, kTolerance, nullptr, nullptr));
  CGeoRoad empty;
  CGeoRoadIterator none(&empty);
  CGeoTIN tin;
  EXPECT_FALSE(none.GenerateTin(&tin, kUnset, kUnset, kTolerance, nullptr, nullptr));
}

TEST(RoadTin, AStationWindowLimitsTheSurface)
{
  CGeoRoad road;
  StraightRoad(road, 200.0);
  struct Case {
    double from, to, first, last;
  };
  const Case cases[] = {{50, 120, 50, 120}, {kUnset, 30, 0, 30}, {150, kUnset, 150, 200}};
  for (const Case& c : cases) {
    CGeoRoadIterator it(&road);
    CGeoTIN tin;
    ASSERT_TRUE(it.GenerateTin(&tin, c.from, c.to, kTolerance, nullptr, nullptr));
    CGeoRoadIterator fresh(&road);
    double low = 1e9, high = -1e9;
    for (std::uint32_t i = 0; i < tin.NumberOfPoints(); ++i) {
      CGeoPoint p(tin.NthPoint(i)->nee);
      const double s = fresh.Station(p);
      low = std::min(low, s);
      high = std::max(high, s);
    }
    EXPECT_NEAR(low, c.first, 1e-6);
    EXPECT_NEAR(high, c.last, 1e-6);
  }
  // A window beyond one side's templates leaves nothing to sample.
  CGeoRoadIterator it(&road);
  CGeoTIN tin;
  EXPECT_FALSE(it.GenerateTin(&tin, 300, kUnset, kTolerance, nullptr, nullptr));
  EXPECT_EQ(tin.NumberOfPoints(), 0u);
}

TEST(RoadTin, AFixedIntervalSamplesEveryInterval)
{
  CGeoRoad road;
  StraightRoad(road, 100.0, 0.01);
  CGeoRoadIterator it(&road);
  CGeoTIN tin;
  it.GenerateTinFixedInterval(&tin, 10.0, nullptr, nullptr);
  CGeoRoadIterator fresh(&road);
  std::vector<double> stations = breakLineStations(tin, fresh);
  std::sort(stations.begin(), stations.end());
  ASSERT_EQ(stations.size(), 11u);
  for (std::size_t i = 0; i < stations.size(); ++i)
    EXPECT_NEAR(stations[i], 10.0 * static_cast<double>(i), 1e-6);
  EXPECT_LT(largestDifference(road, tin, 3.49, 500), 1e-8);
}

TEST(RoadTin, AFixedIntervalFinerThanTheToleranceMakesNoTin)
{
  // A step that leaves the station where it was (or all but) would walk the road for ever; the
  // work runs on a thread of its own so that such a walk fails the test instead of hanging it.
  struct Run {
    CGeoRoad road;
    CGeoTIN tin;
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
  };
  for (double interval : {1e-300, 1e-12, 0.0005}) {
    auto run = std::make_shared<Run>();
    StraightRoad(run->road, 100.0, 0.01);
    std::thread([run, interval] {
      CGeoRoadIterator it(&run->road);
      it.GenerateTinFixedInterval(&run->tin, interval, nullptr, nullptr);
      std::lock_guard<std::mutex> hold(run->lock);
      run->done = true;
      run->changed.notify_all();
    }).detach();
    std::unique_lock<std::mutex> hold(run->lock);
    ASSERT_TRUE(run->changed.wait_for(hold, std::chrono::seconds(60), [&] { return run->done; })) << interval;
    EXPECT_EQ(run->tin.NumberOfPoints(), 0u) << interval;
  }
}

TEST(RoadTin, AChordSeparationFinerThanTheToleranceMakesNoTin)
{
  // Steps along the arc, or cross sections along the vertical curve, that small would never end
  // the walk; the work runs on a thread of its own so that such a walk fails the test instead of
  // hanging it.
  struct Run {
    CGeoRoad road;
    CGeoTIN tin;
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    bool made = false;
  };
  struct Case {
    const char* road;
    void (*build)(CGeoRoad&);
  };
  const Case roads[] = {
      {"arc", [](CGeoRoad& road) { curvedRoad(road, 100, 100); }},
      {"crest", [](CGeoRoad& road) { crestRoad(road, 200, 100); }},
  };
  for (const Case& c : roads) {
    for (double separation : {1e-300, 1e-12, 0.0005, 0.001}) {
      auto run = std::make_shared<Run>();
      c.build(run->road);
      std::thread([run, separation] {
        CGeoRoadIterator it(&run->road);
        const bool made = it.GenerateTin(&run->tin, kUnset, kUnset, separation, nullptr, nullptr);
        std::lock_guard<std::mutex> hold(run->lock);
        run->made = made;
        run->done = true;
        run->changed.notify_all();
      }).detach();
      std::unique_lock<std::mutex> hold(run->lock);
      ASSERT_TRUE(run->changed.wait_for(hold, std::chrono::seconds(60), [&] { return run->done; }))
          << c.road << " " << separation;
      // One millimetre, the calculation tolerance, still samples the road.
      const bool usable = separation >= 0.001;
      EXPECT_EQ(run->made, usable) << c.road << " " << separation;
      EXPECT_EQ(run->tin.NumberOfPoints() > 0, usable) << c.road << " " << separation;
    }
  }
}

TEST(RoadTin, SmallOffsetsAreAdjustedByOneRule)
{
  struct Case {
    double offset, expected;
  };
  const Case cases[] = {{3.5, 3.5}, {0.0, 0.0}, {-0.5, -0.5}, {-0.996, -0.991}, {-2.0, -1.995}};
  for (const Case& c : cases)
    EXPECT_NEAR(CGeoRoadIterator::AdjustedFeatureOffset(c.offset, 0.005), c.expected, 1e-12) << c.offset;
}

TEST(RoadIsolation, TheRegionIsTheRoadAroundTheSeedWithinItsRadius)
{
  CGeoRoad road;
  crestRoad(road, 2000.0, 1200.0);
  CGeoRoadIterator it(&road);
  CGeoPoint seedPoint;
  double azimuth;
  it.CenterlinePoint(1200, 1.0, 0.0, seedPoint, azimuth, nullptr, nullptr);
  geo_nee seed;
  seedPoint.GetGrid(seed);
  ASSERT_TRUE(road.IsolateSurfaceRegion(seed, 0.1, 0.0, 50.0, kUnset));
  CGeoTIN* region = road.GetIsolatedRegion();
  ASSERT_NE(region, nullptr);
  double low = 1e9, high = -1e9;
  for (std::uint32_t i = 0; i < region->NumberOfPoints(); ++i) {
    CGeoPoint p(region->NthPoint(i)->nee);
    const double s = it.Station(p);
    low = std::min(low, s);
    high = std::max(high, s);
  }
  EXPECT_NEAR(low, 1150.0, 1e-6);
  EXPECT_NEAR(high, 1250.0, 1e-6);
  CGeoPolyLine perimeter;
  EXPECT_TRUE(road.GetIsolatedRegionPerimeter(perimeter));
  EXPECT_TRUE(perimeter.IsClosed());
  EXPECT_GE(perimeter.GetSize(), 4);

  // The region-only evaluator answers from the region.
  CGeoRoadIterator only(&road);
  only.EnableIsolatedSurfaceRegionOnly(true);
  EXPECT_TRUE(only.HasIsolatedRegionEvaluator());
  CGeoPoint inside = seedPoint;
  inside.SetGridElevation(101.0);
  EXPECT_NEAR(only.Elevation(inside), it.Elevation(inside), kTolerance); // chords of the crest

  road.StopSurfaceIsolation();
  CGeoPolyLine untouched;
  untouched.Add(CGeoPoint(1, 2, 3));
  EXPECT_FALSE(road.GetIsolatedRegionPerimeter(untouched));
  EXPECT_EQ(untouched.GetSize(), 1);
  EXPECT_EQ(road.GetIsolatedRegion(), nullptr);
}

TEST(RoadIsolation, ASeedBeforeTheRoadDropsTheEarlierRegion)
{
  CGeoRoad road;
  crestRoad(road, 300.0, 150.0);
  geo_nee seed{1100.0, 2000.5, 100.0};
  ASSERT_TRUE(road.IsolateSurfaceRegion(seed, 0.1, 0.0, 20.0, kUnset));
  geo_nee before{900.0, 2000.5, 100.0};
  EXPECT_FALSE(road.IsolateSurfaceRegion(before, 0.1, 0.0, 20.0, kUnset));
  EXPECT_EQ(road.GetIsolatedRegion(), nullptr);
  EXPECT_FALSE(road.SurfaceIsIsolated());
}

TEST(RoadIsolation, TheRegionOnlySwitchTakesTheRegionThatExistsWhenItIsSet)
{
  CGeoRoad road;
  crestRoad(road, 300.0, 150.0);
  CGeoRoadIterator it(&road);
  it.ExtendGradeBeyondIsolatedRegion(true);
  it.EnableIsolatedSurfaceRegionOnly(true);
  EXPECT_TRUE(it.UseIsolatedSurfaceRegionOnly());
  EXPECT_FALSE(it.HasIsolatedRegionEvaluator()); // nothing isolated yet
  geo_nee seed{1100.0, 2000.5, 100.0};
  ASSERT_TRUE(road.IsolateSurfaceRegion(seed, 0.1, 0.0, 20.0, kUnset));
  EXPECT_FALSE(it.HasIsolatedRegionEvaluator());
  it.EnableIsolatedSurfaceRegionOnly(true);
  EXPECT_TRUE(it.HasIsolatedRegionEvaluator());
  it.EnableIsolatedSurfaceRegionOnly(false);
  EXPECT_FALSE(it.HasIsolatedRegionEvaluator());
}
