// What the front, middle and rear cross-track of a four-track propulsion costs per position
// against the road evaluation it is built on: DoubleCrossTrack in front-and-rear mode with both
// soft wands and their smoothing near the boundaries, at 1,000 positions along a road of 1,000
// elements, and as the reference the road's own centre-line deltas at the same positions, both
// in this run. The ratio printed is double cross-track / centre-line deltas: how many road
// placements one steering pass costs (it places the control point and the two look-ahead points).
#include "dovrel/propulsion/4Track.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "tessam/GeoArc.h"
#include "tessam/GeoLine.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kSteeringElements = 1000;
constexpr double kSteeringElementLength = 10.0;

// Tangents and arcs of radius 400 in turn, the arcs turning right and left alternately.
struct SteeringFixture {
  CGeoRoad road;
  std::unique_ptr<CXMLMachineFile> file = implementtest::EmptyMachineFile();
  std::unique_ptr<C4Track> track;
  std::vector<CGeoPoint> positions;
  std::vector<double> headings;

  SteeringFixture()
  {
    road.SetPOBInfo(0.0, 10000.0, 5000.0, 20.0, false);
    for (int i = 0; i < kSteeringElements; ++i) {
      if (i % 2 == 0) {
        const double azimuth = i == 0 ? 0.0 : road.EndAzimuthHorizontal();
        CGeoLine line(road.EndPtHorizontal(), azimuth, kSteeringElementLength, 0.0);
        road.AddHorizontal(georoad_HorzLine, &line);
      } else {
        CGeoArc arc(road.EndPtHorizontal(), road.EndAzimuthHorizontal(), 400.0, kSteeringElementLength,
                    (i / 2) % 2, 0.0);
        road.AddHorizontal(georoad_HorzArc, &arc);
      }
    }
    track = std::make_unique<C4Track>(*file);
    track->SetSteeringSurface(&road, false);
    track->SetSoftWand(5.0);
    track->SetSoftWandInRadius(3.0);
    track->SetRearSoftWand(2.0);
    track->SetRearSoftWandInRadius(1.5);
    track->SetControlPointStart(4.0);
    track->SetControlPointLength(8.0);
    const double end = road.EndStationHorizontal();
    CGeoRoadIterator along(&road);
    for (int i = 0; i < kSteeringElements; ++i) {
      CGeoPoint at;
      double azimuth = 0;
      along.CenterlinePoint((i + 0.5) * end / kSteeringElements, 0.4, 0.0, at, azimuth, nullptr, nullptr);
      at.SetGridElevation(100.0);
      positions.push_back(at);
      headings.push_back(azimuth + 0.02);
    }
  }
};

SteeringFixture& SharedSteering()
{
  static SteeringFixture fixture;
  return fixture;
}

// The number of positions steered.
int SteerAll(SteeringFixture& f)
{
  int steered = 0;
  for (std::size_t i = 0; i < f.positions.size(); ++i) {
    double fe, me, re, fs, ms, rs, radius;
    steered += f.track->DoubleCrossTrack(f.positions[i], f.headings[i], fe, me, re, fs, ms, rs, radius, 1.0, 1.0,
                                         1.0, 1.0, true);
    benchmark::DoNotOptimize(fe);
  }
  return steered;
}

void PlaceAll(CGeoRoadIterator& iterator, SteeringFixture& f)
{
  for (CGeoPoint& p : f.positions) {
    double station, offset, dz, azimuth, grade, radius;
    iterator.CenterlineDeltas(p, station, offset, dz, azimuth, grade, &radius);
    benchmark::DoNotOptimize(station);
  }
}

void DoubleCrossTrackAtThousandPositions(benchmark::State& state)
{
  SteeringFixture& f = SharedSteering();
  int steered = 0;
  for (auto _ : state)
    steered = SteerAll(f);
  state.counters["steered"] = steered;
}
BENCHMARK(DoubleCrossTrackAtThousandPositions);

// The ratio against the centre-line deltas at the same points, measured side by side.
void DoubleCrossTrackAgainstCentrelineDeltas(benchmark::State& state)
{
  SteeringFixture& f = SharedSteering();
  CGeoRoadIterator iterator(&f.road);
  using Clock = std::chrono::steady_clock;
  double steering = 0, placing = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    SteerAll(f);
    const auto middle = Clock::now();
    PlaceAll(iterator, f);
    const auto end = Clock::now();
    steering += std::chrono::duration<double>(middle - start).count();
    placing += std::chrono::duration<double>(end - middle).count();
  }
  state.counters["double cross-track/centreline deltas"] = placing > 0 ? steering / placing : 0;
}
BENCHMARK(DoubleCrossTrackAgainstCentrelineDeltas);

} // namespace
