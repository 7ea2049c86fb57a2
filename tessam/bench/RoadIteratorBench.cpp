// Benchmark of the road iterator along a machine path: a point every 0.1 m along 1,500 m of road,
// wandering up to 10 m either side of the centre line, located with CenterlineDeltas on a road of
// 20 elements and on one of 2,000 elements (the same stretch of geometry, in its middle). Each
// cost per call is reported against one CGeoLine station and offset per point measured in the same
// run; "long/short" is the ratio of the two roads' costs per call, which the local walk keeps
// near 1 whatever the road's length. The full search (a reassessment interval of 0 makes every
// call one) is shown beside it on both roads: its cost grows with the number of elements.
#include "tessam/GeoArc.h"
#include "tessam/GeoLine.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"
#include "tessam/road/GeoSpiral.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from)
{
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// One bend of the alignment: line, entry spiral, arc, exit spiral (300 m); bends alternate their
// turn so that the road runs on in one general direction.
constexpr double kLine = 100.0, kSpiral = 60.0, kArc = 80.0, kRadius = 250.0;
constexpr double kBendLength = kLine + 2 * kSpiral + kArc;
constexpr double kPathLength = 1500.0;
constexpr double kPathStep = 0.1;

std::unique_ptr<CGeoRoad> MakeRoad(int elements)
{
  auto road = std::make_unique<CGeoRoad>();
  road->SetPOBInfo(0.0, 10000.0, 20000.0, 20.0, false);
  double azimuth = 0.7;
  for (int i = 0; i < elements; ++i) {
    const int direction = (i / 4) % 2 == 0 ? geodef_TurnRight : geodef_TurnLeft;
    CGeoPoint at = road->EndPtHorizontal();
    if (i > 0)
      azimuth = road->EndAzimuthHorizontal();
    switch (i % 4) {
    case 0: {
      CGeoLine line(at, azimuth, kLine, 0.0);
      road->AddHorizontal(georoad_HorzLine, &line);
      break;
    }
    case 1: {
      CGeoEntrySpiral spiral(at, azimuth, direction, kRadius, kSpiral, 2e100);
      road->AddHorizontal(georoad_HorzEntrySpiral, &spiral);
      break;
    }
    case 2: {
      CGeoArc arc(at, azimuth, kRadius, kArc, direction, 0.0);
      road->AddHorizontal(georoad_HorzArc, &arc);
      break;
    }
    default: {
      CGeoExitSpiral spiral(at, azimuth, direction, kRadius, kSpiral, 2e100);
      road->AddHorizontal(georoad_HorzExitSpiral, &spiral);
      break;
    }
    }
  }
  // A rolling profile: a PVI every 150 m with a parabola of 60 m.
  const double end = road->EndStationHorizontal();
  road->AddVertical(georoad_VertPoint, 0.0, 100.0, 0.0, nullptr);
  int k = 1;
  for (double s = 150.0; s < end - 100.0; s += 150.0, ++k)
    road->AddVertical(georoad_VertSymParabola, s, 100.0 + (k % 2 ? 3.0 : -1.0), 60.0, nullptr);
  road->AddVertical(georoad_VertPoint, end, 100.0, 0.0, nullptr);
  return road;
}

// The machine path: a point every 0.1 m from `start`, offset by up to 10 m, 0.5 m above the design.
std::vector<CGeoPoint> MachinePath(CGeoRoad& road, double start)
{
  CGeoRoadIterator it(&road);
  std::vector<CGeoPoint> path;
  const int count = static_cast<int>(kPathLength / kPathStep);
  for (int i = 0; i < count; ++i) {
    const double s = start + i * kPathStep;
    CGeoPoint p;
    double azimuth;
    it.CenterlinePoint(s, 10.0 * std::sin(s / 23.0), 0.0, p, azimuth, nullptr, nullptr);
    p.SetGridElevation(p.Elevation() + 0.5);
    path.push_back(p);
  }
  return path;
}

struct Run {
  double perCall = 0;     // seconds per CenterlineDeltas on the path
  double fullPerCall = 0; // seconds per call when every call is a full search
  double stationSum = 0;
  double worstStation = 0; // largest distance of a found station from the path's own
};

Run Measure(CGeoRoad& road, std::vector<CGeoPoint>& path, double start, std::size_t fullSearchCalls)
{
  Run run;
  double station, offset, deltaZ, azimuth, grade;
  std::vector<double> found(path.size());
  CGeoRoadIterator it(&road);
  auto t = Clock::now();
  for (std::size_t i = 0; i < path.size(); ++i) {
    it.CenterlineDeltas(path[i], station, offset, deltaZ, azimuth, grade, nullptr);
    found[i] = station;
  }
  run.perCall = Seconds(t) / double(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    run.stationSum += found[i];
    run.worstStation = std::max(run.worstStation, std::fabs(found[i] - (start + double(i) * kPathStep)));
  }

  CGeoRoadIterator searching(&road);
  searching.ForceStationReassessment(0);
  const std::size_t stride = path.size() / fullSearchCalls;
  t = Clock::now();
  for (std::size_t i = 0; i < fullSearchCalls; ++i) {
    searching.CenterlineDeltas(path[i * stride], station, offset, deltaZ, azimuth, grade, nullptr);
    run.stationSum += station;
  }
  run.fullPerCall = Seconds(t) / double(fullSearchCalls);
  return run;
}

// One station and offset on a plain line per path point: the reference cost.
double LinePerCall(std::vector<CGeoPoint>& path)
{
  CGeoLine line(path.front(), 0.7, kPathLength, 0.0);
  double sum = 0;
  auto t = Clock::now();
  for (CGeoPoint& p : path)
    sum += line.GridStation(p) + line.GridOffset(p);
  const double perCall = Seconds(t) / double(path.size());
  benchmark::DoNotOptimize(sum);
  return perCall;
}

void BM_CenterlineDeltasAlongMachinePath(benchmark::State& state)
{
  static std::unique_ptr<CGeoRoad> shortRoad = MakeRoad(20);
  static std::unique_ptr<CGeoRoad> longRoad = MakeRoad(2000);
  // The short road's first 1,500 m, and the same geometry in the long road's middle (whole bends
  // of 300 m apart, so the path crosses the same kinds of element in the same order).
  const double longStart =
      std::floor(longRoad->EndStationHorizontal() / 2 / (2 * kBendLength)) * 2 * kBendLength;
  static std::vector<CGeoPoint> shortPath = MachinePath(*shortRoad, 0.0);
  static std::vector<CGeoPoint> longPath = MachinePath(*longRoad, longStart);

  Run shortRun, longRun;
  double lineTime = 0, sum = 0;
  for (auto _ : state) {
    shortRun = Measure(*shortRoad, shortPath, 0.0, 2000);
    longRun = Measure(*longRoad, longPath, longStart, 200);
    // A path the iterator loses is no measurement of the local walk.
    if (shortRun.worstStation > 0.01 || longRun.worstStation > 0.01)
      state.SkipWithError("the iterator lost the machine path");
    lineTime = LinePerCall(shortPath);
    sum += shortRun.stationSum + longRun.stationSum;
  }
  benchmark::DoNotOptimize(sum);
  state.counters["path points"] = double(shortPath.size());
  state.counters["us/call 20"] = 1e6 * shortRun.perCall;
  state.counters["us/call 2000"] = 1e6 * longRun.perCall;
  state.counters["long/short"] = longRun.perCall / shortRun.perCall;
  state.counters["20/line"] = shortRun.perCall / lineTime;
  state.counters["2000/line"] = longRun.perCall / lineTime;
  state.counters["full search 20/line"] = shortRun.fullPerCall / lineTime;
  state.counters["full search 2000/line"] = longRun.fullPerCall / lineTime;
}
BENCHMARK(BM_CenterlineDeltasAlongMachinePath)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
