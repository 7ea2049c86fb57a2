// What the grading rules cost per result: 1,000,000 results of a 3 m blade driving lanes back and
// forth over a flat reference surface, through ProcessGradingResult (implement points looked up
// by name, time totals, speed ranges, the on-grade test against the surface, flags ORed into the
// cells), against the plain grid updater fed the same edges. Both sweep a sparse grid of 1 m
// cells of their own. They run in interleaved pairs in this run; printed are the minimum and the
// median of the ratios (grading updater time over plain updater time).
//
//   duskel_bench [--benchmark_filter=...]     (pairs: DUSKEL_BENCH_PAIRS, default 5)
#include "nimbrel/Lumbrakr.h"
#include "nimbrel/Records.h"
#include "nimqext_plugins/duskel/DuskelLumbrakr.h"
#include "nimqext_plugins/duskel/SparseGrid.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceIterator.h"
#include "zentha/Geodesy.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Nimbrel::guLumbrakr;
using Vector = guLumbrakr::Vector;
using Clock = std::chrono::steady_clock;

constexpr int kResults = 1000000;
constexpr double kSurface = 100.0;

// One recorded position: left and right blade ends as (easting, northing, elevation).
struct Sample {
  double le, ln, lz, re, rn, rz;
  double heading;
  std::int64_t time;
};

// Lanes 1,500 m long, 5 m apart, east then west; one result every 250 ms, 0.6 m apart; the blade
// a few centimetres above or below the surface so that some steps are on grade and some not;
// every 500th result waits 30 s (a new sweep).
std::vector<Sample> Track()
{
  std::vector<Sample> track;
  track.reserve(kResults);
  const double length = 1500.0, step = 0.6, blade = 3.0, spacing = 5.0;
  const int perLane = static_cast<int>(length / step);
  std::int64_t time = 1767000000000;
  for (int i = 0; i < kResults; ++i) {
    const int lane = i / perLane;
    const double along = (i % perLane) * step;
    const bool east = lane % 2 == 0;
    const double e = east ? 10.0 + along : 10.0 + length - along;
    const double n = 10.0 + (lane % 300) * spacing;
    const double z = kSurface + 0.08 * std::sin(i / 40.0);
    const double side = east ? 1.0 : -1.0;
    time += i % 500 == 0 ? 30000 : 250;
    track.push_back(
        {e, n + side * blade / 2, z, e, n - side * blade / 2, z, east ? 1.5707963 : -1.5707963, time});
  }
  return track;
}

const std::vector<Sample>& Load()
{
  static const std::vector<Sample> track = Track();
  return track;
}

std::unique_ptr<CGeoSurface> Surface()
{
  auto* plane = new CGeoPlane;
  plane->SetFlatPlane(geo_nee{0.0, 0.0, kSurface});
  const geo_nee p[4] = {{-10, -10, 0}, {2000, -10, 0}, {2000, 2000, 0}, {-10, 2000, 0}};
  plane->SetPerimeter(CGeoPolyLine(p, 4, 1));
  return std::make_unique<CGeoSurface>(plane, geosurf_Plane);
}

double GradingSeconds(const std::vector<Sample>& track, CGeoSurface& surface, std::size_t* cells)
{
  CGeoSurfaceIterator iterator(&surface, 0.0, 0xFFFFFFFF, 0.0001, false, false);
  gra_rpt::guSparseGrid grid(1.0);
  gra_rpt::GradingReport report;
  report.parameters.onGradeTolerance = 0.05;
  report.parameters.idleTriggerMs = 60000;
  report.parameters.speedRangeDivide = 4.0f;
  report.surface = &iterator;
  gra_rpt::DuskelLumbrakr updater(&report);
  updater.SetGrid(&grid);
  // One result rewritten in place, as the host hands over one result at a time.
  Nimbrel::cQueryResult result;
  result.logFlags = gra_rpt::kGnssPosition | gra_rpt::kRtkFixed;
  result.pointsOfInterest = {{L"Blade", L"Implement Left"}, {L"Blade", L"Implement Right"}};
  result.coordinates.resize(2);
  const auto start = Clock::now();
  for (const Sample& s : track) {
    result.time = s.time;
    result.coordinates[0] = {s.le, s.ln, s.lz};
    result.coordinates[1] = {s.re, s.rn, s.rz};
    result.heading = s.heading;
    gra_rpt::ProcessGradingResult(result, updater);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  benchmark::DoNotOptimize(report.totals.totalTime);
  *cells = grid.CellCount();
  return seconds;
}

double PlainSeconds(const std::vector<Sample>& track, std::size_t* cells)
{
  gra_rpt::guSparseGrid grid(1.0);
  guLumbrakr updater;
  updater.SetGrid(&grid);
  const auto start = Clock::now();
  for (const Sample& s : track)
    updater.UpdateEdge(Vector(s.le, s.lz, s.ln), Vector(s.re, s.rz, s.rn), 0.0, 0.0, s.heading,
                       static_cast<std::uint64_t>(s.time));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  *cells = grid.CellCount();
  return seconds;
}

void GradingResultsAgainstPlainEdgeUpdates(benchmark::State& state)
{
  const std::vector<Sample>& track = Load();
  const std::unique_ptr<CGeoSurface> surface = Surface();
  const char* env = std::getenv("DUSKEL_BENCH_PAIRS");
  const int pairs = std::max(1, env ? std::atoi(env) : 5);
  for (auto _ : state) {
    std::vector<double> ratios;
    std::size_t gradingCells = 0, plainCells = 0;
    for (int pair = 0; pair < pairs; ++pair) {
      const double plain = PlainSeconds(track, &plainCells);
      const double grading = GradingSeconds(track, *surface, &gradingCells);
      ratios.push_back(grading / plain);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio_min"] = ratios.front();
    state.counters["ratio_median"] = ratios[ratios.size() / 2];
    state.counters["grading_cells"] = static_cast<double>(gradingCells);
    state.counters["plain_cells"] = static_cast<double>(plainCells);
    std::printf("grading updater / plain updater on the same edges, %d results, %zu and %zu cells, %d pairs: "
                "min %.2f, median %.2f\n",
                kResults, gradingCells, plainCells, pairs, ratios.front(), ratios[ratios.size() / 2]);
  }
}
BENCHMARK(GradingResultsAgainstPlainEdgeUpdates)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
