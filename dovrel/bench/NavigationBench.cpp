// What the design navigation costs per position against the road evaluation it is built on: the
// calculation (steering method, feature elevation, the steering line on the stationing road) at
// 1,000 positions along a road of 1,000 elements, and as the reference the road's own
// centre-line deltas at the same positions, both in this run. The ratio printed is navigation /
// centre-line deltas: how many road placements one navigation pass costs.
#include "dovrel/implement/NavigationData.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "tessam/GeoArc.h"
#include "tessam/GeoLine.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"
#include "tessam/road/GeoVertElement.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kElements = 1000;
constexpr double kElementLength = 10.0;

// Tangents and arcs of radius 400 in turn, the arcs turning right and left alternately, with a
// profile rising 1 in 100.
struct Fixture {
  CGeoRoad road;
  std::unique_ptr<CXMLMachineFile> file = implementtest::EmptyMachineFile();
  std::unique_ptr<C2Track> track;
  std::unique_ptr<implementtest::Design> surface;
  std::vector<CGeoPoint> positions;

  Fixture()
  {
    road.SetName(L"Bench");
    road.SetPOBInfo(0.0, 10000.0, 5000.0, 20.0, false);
    for (int i = 0; i < kElements; ++i) {
      if (i % 2 == 0) {
        const double azimuth = i == 0 ? 0.0 : road.EndAzimuthHorizontal();
        CGeoLine line(road.EndPtHorizontal(), azimuth, kElementLength, 0.0);
        road.AddHorizontal(georoad_HorzLine, &line);
      } else {
        CGeoArc arc(road.EndPtHorizontal(), road.EndAzimuthHorizontal(), 400.0, kElementLength, (i / 2) % 2,
                    0.0);
        road.AddHorizontal(georoad_HorzArc, &arc);
      }
    }
    const double end = road.EndStationHorizontal();
    road.AddVertical(georoad_VertPoint, 0.0, 100.0, 0.0, nullptr);
    road.AddVertical(georoad_VertPoint, end, 100.0 + end / 100.0, 0.0, nullptr);
    track = std::make_unique<C2Track>(*file);
    track->SetStationingSurface(&road, false);
    track->SetSteeringSurface(&road, false);
    CGeoRoadIterator along(&road);
    for (int i = 0; i < kElements; ++i) {
      CGeoPoint at;
      double azimuth = 0;
      along.CenterlinePoint((i + 0.5) * end / kElements, 1.5, 0.0, at, azimuth, nullptr, nullptr);
      at.SetGridElevation(100.0);
      positions.push_back(at);
    }
    double n0 = 1e300, n1 = -1e300, e0 = 1e300, e1 = -1e300;
    for (CGeoPoint& p : positions) {
      n0 = std::min(n0, p.Northing()), n1 = std::max(n1, p.Northing());
      e0 = std::min(e0, p.Easting()), e1 = std::max(e1, p.Easting());
    }
    surface = std::make_unique<implementtest::Design>(n0 - 10, e0 - 10, n1 + 10, e1 + 10,
                                                      [](double, double) { return 100.0; });
  }
};

Fixture& Shared()
{
  static Fixture fixture;
  return fixture;
}

// The number of positions the calculation placed.
int Navigate(Fixture& f, CNavigationData& navigation)
{
  int placed = 0;
  for (CGeoPoint& p : f.positions)
    placed += navigation.CalculateNavigationVariables(p, f.track.get(), 0.0, f.surface->Iterator(), false);
  return placed;
}

void Place(CGeoRoadIterator& iterator, Fixture& f)
{
  for (CGeoPoint& p : f.positions) {
    double station, offset, dz, azimuth, grade;
    iterator.CenterlineDeltas(p, station, offset, dz, azimuth, grade, nullptr);
    benchmark::DoNotOptimize(station);
  }
}

CNavigationData& Navigation(Fixture& f)
{
  static CNavigationData navigation;
  navigation.SetNavigationMethod(NAVIGATION_METHOD_STEERING);
  navigation.SetElevationMode(NAVIGATION_ELEVATION_FEATURE);
  navigation.SetStationingTargetSurfaceIterator(&f.road, false);
  navigation.SetSteeringTargetSurfaceIterator(&f.road, false);
  return navigation;
}

void NavigationAtThousandPositions(benchmark::State& state)
{
  Fixture& f = Shared();
  CNavigationData& navigation = Navigation(f);
  int placed = 0;
  for (auto _ : state)
    placed = Navigate(f, navigation);
  state.counters["placed"] = placed;
}
BENCHMARK(NavigationAtThousandPositions);

void CentrelineDeltasAtThousandPositions(benchmark::State& state)
{
  Fixture& f = Shared();
  CGeoRoadIterator iterator(&f.road);
  for (auto _ : state)
    Place(iterator, f);
}
BENCHMARK(CentrelineDeltasAtThousandPositions);

// The ratio of the two, measured here again side by side.
void NavigationAgainstCentrelineDeltas(benchmark::State& state)
{
  Fixture& f = Shared();
  CNavigationData& navigation = Navigation(f);
  CGeoRoadIterator iterator(&f.road);
  using Clock = std::chrono::steady_clock;
  double navigating = 0, placing = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    Navigate(f, navigation);
    const auto middle = Clock::now();
    Place(iterator, f);
    const auto end = Clock::now();
    navigating += std::chrono::duration<double>(middle - start).count();
    placing += std::chrono::duration<double>(end - middle).count();
  }
  state.counters["navigation/centreline deltas"] = placing > 0 ? navigating / placing : 0;
}
BENCHMARK(NavigationAgainstCentrelineDeltas);

} // namespace
