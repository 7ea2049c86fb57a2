// What the grid updater costs per cutting-edge position: 1,000,000 edge updates of a 3.5 m blade
// driving lanes across a 2,000 x 2,000 elevation grid of 1 m cells (0.5 m between positions,
// lanes 8 m apart, the machine gently rolling and pitching), against a plain loop that writes the
// same cells, with the elevation of the same edge plane at their centres, into a dense array.
// Both run in interleaved pairs in this run; printed are the minimum and the median of the
// ratios (updater time over plain-loop time).
//
//   nimbrel_grid_bench [--benchmark_filter=...]     (pairs: GRID_BENCH_PAIRS, default 5)
#include "nimbrel/GridUpdaterGrid.h"
#include "nimbrel/Lumbrakr.h"

#include "tessam/GeoZGrid.h"

#include <benchmark/benchmark.h>

#include <matrix4.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Nimbrel::guGeoZGrid;
using Nimbrel::guLumbrakr;
using Vector = guLumbrakr::Vector;
using Clock = std::chrono::steady_clock;

constexpr int kCells = 2000;
constexpr double kInterval = 1.0;
constexpr int kUpdates = 1000000;

struct Position {
  Vector left, right;
  double roll, pitch, heading;
  std::uint64_t time;
};

// Lanes east and west across the grid, each starting 8 m north of the last; the jump between
// lanes is longer than the updater's maximum step, so each lane starts afresh.
std::vector<Position> Track()
{
  std::vector<Position> track;
  track.reserve(kUpdates);
  const double laneLength = 1990.0, step = 0.5, blade = 3.5, spacing = 8.0;
  const int perLane = static_cast<int>(laneLength / step);
  std::uint64_t time = 1700000000000ull;
  for (int i = 0; i < kUpdates; ++i) {
    const int lane = (i / perLane) % static_cast<int>(kCells / spacing);
    const double along = (i % perLane) * step;
    const bool east = lane % 2 == 0;
    const double x = east ? 5.0 + along : 5.0 + laneLength - along;
    const double z = 2.0 + lane * spacing;
    const double ground = 100.0 + 0.01 * x + 0.02 * z + 0.3 * std::sin(x / 37.0) * std::cos(z / 53.0);
    const double heading = east ? std::acos(-1.0) / 2 : -std::acos(-1.0) / 2;
    // The blade lies across the direction of travel; its left end is to the left of the driver.
    const double side = east ? 1.0 : -1.0;
    Position p;
    p.left = Vector(x, ground + 0.02, z + side * blade / 2);
    p.right = Vector(x, ground - 0.02, z - side * blade / 2);
    p.roll = 0.01 * std::sin(i / 50.0);
    p.pitch = 0.02 * std::cos(i / 80.0);
    p.heading = heading;
    p.time = time;
    time += 200;
    track.push_back(p);
  }
  return track;
}

// The cells an updater writes, per update: the plain loop writes exactly these.
class Recorder : public guLumbrakr {
public:
  void WriteCell(int column, int row, float, std::uint32_t, std::uint32_t, std::uint64_t, float) override
  {
    cells.push_back(row * kCells + column);
  }
  std::vector<std::int32_t> cells;
};

struct Workload {
  std::vector<Position> track;
  std::vector<std::int32_t> cells;  // dense indexes, update after update
  std::vector<std::uint32_t> first; // cells of update i: first[i] ... first[i + 1] - 1
};

const Workload& Load()
{
  static const Workload load = [] {
    Workload w;
    w.track = Track();
    CGeoZGrid grid;
    grid.SetGrid(0.0, 0.0, 0.0, kInterval, kCells, kCells);
    guGeoZGrid view(&grid);
    Recorder recorder;
    recorder.SetGrid(&view);
    w.first.reserve(w.track.size() + 1);
    for (const Position& p : w.track) {
      w.first.push_back(static_cast<std::uint32_t>(recorder.cells.size()));
      recorder.UpdateEdge(p.left, p.right, p.roll, p.pitch, p.heading, p.time);
    }
    w.first.push_back(static_cast<std::uint32_t>(recorder.cells.size()));
    w.cells = std::move(recorder.cells);
    return w;
  }();
  return load;
}

double UpdaterSeconds(const Workload& w, std::size_t* written)
{
  CGeoZGrid grid;
  grid.SetGrid(0.0, 0.0, 0.0, kInterval, kCells, kCells);
  guGeoZGrid view(&grid);
  guLumbrakr updater;
  updater.SetGrid(&view);
  const auto start = Clock::now();
  for (const Position& p : w.track)
    updater.UpdateEdge(p.left, p.right, p.roll, p.pitch, p.heading, p.time);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  *written = grid.DataCount();
  return seconds;
}

// The same cells with the same edge plane's elevation at their centres, into a dense array.
double PlainSeconds(const Workload& w, std::vector<float>& dense)
{
  std::fill(dense.begin(), dense.end(), 3.4028235e38f);
  const auto start = Clock::now();
  for (std::size_t i = 0; i < w.track.size(); ++i) {
    const Position& p = w.track[i];
    irr::core::CMatrix4<double> m, r;
    r.setRotationRadians(Vector(0.0, p.heading, 0.0));
    m *= r;
    r.setRotationRadians(Vector(-p.pitch, 0.0, 0.0));
    m *= r;
    r.setRotationRadians(Vector(0.0, 0.0, p.roll));
    m *= r;
    const Vector forward(m[8], m[9], m[10]);
    const guLumbrakr::Plane plane(p.left, (p.left + p.right) * 0.5 + forward, p.right);
    for (std::uint32_t k = w.first[i]; k < w.first[i + 1]; ++k) {
      const std::int32_t cell = w.cells[k];
      const Vector centre((cell % kCells + 0.5) * kInterval, 0.0, (cell / kCells + 0.5) * kInterval);
      Vector at;
      if (plane.getIntersectionWithLine(centre, Vector(0.0, 1.0, 0.0), at))
        dense[static_cast<std::size_t>(cell)] = static_cast<float>(at.Y);
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  benchmark::DoNotOptimize(dense.data());
  return seconds;
}

void EdgeUpdatesAgainstDenseWrites(benchmark::State& state)
{
  const Workload& w = Load();
  const char* env = std::getenv("GRID_BENCH_PAIRS");
  const int pairs = std::max(1, env ? std::atoi(env) : 5);
  std::vector<float> dense(static_cast<std::size_t>(kCells) * kCells);
  for (auto _ : state) {
    std::vector<double> ratios;
    double updater = 0, plain = 0;
    std::size_t written = 0;
    for (int pair = 0; pair < pairs; ++pair) {
      plain = PlainSeconds(w, dense);
      updater = UpdaterSeconds(w, &written);
      ratios.push_back(updater / plain);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio_min"] = ratios.front();
    state.counters["ratio_median"] = ratios[ratios.size() / 2];
    state.counters["cell_writes"] = static_cast<double>(w.cells.size());
    state.counters["cells_with_data"] = static_cast<double>(written);
    std::printf("grid updater / dense writes of the same cells, %d edge updates, %zu cell writes, %d pairs: "
                "min %.2f, median %.2f\n",
                kUpdates, w.cells.size(), pairs, ratios.front(), ratios[ratios.size() / 2]);
  }
}
BENCHMARK(EdgeUpdatesAgainstDenseWrites)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
