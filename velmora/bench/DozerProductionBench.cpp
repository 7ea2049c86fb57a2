// The dozer production's push of 100,000 dozer positions into a production grid, as ratios
// against a reference measured in the same run (min and median over interleaved pairs):
// - push: what a run does with each position for one grid (the body footprint, the touch test
//   against the grid's outline, CDozerData::ApplyToPushGrid with its volumes, and the views'
//   taking of the changed cells);
// - reference: the same footprints' node windows and the blade plane's elevation at every node
//   of each window, summed, with no grid read or written.
// The same positions run over a 500 x 500 grid and a 2,000 x 2,000 grid of the same origin and
// cell size, so every footprint has the same window on both: the two push/reference ratios stay
// close when a push costs its window, and the 2,000 one grows with the grid when a push reads or
// clears more of the grid than its window. "push 2000/500" is the two grids' push times compared
// pair by pair; "second/first half" compares the ratios of the run's later pairs with its earlier
// ones, above 1 when a push slows with the number of positions pushed before it.
#include "tessam/GeoZGrid.h"
#include "velmora/AppSettings.h"
#include "velmora/bench/BenchRatio.h"
#include "velmora/production/DozerData.h"
#include "velmora/production/DozerPushGrid.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace {

using velmora_bench::Clock;
using velmora_bench::Of;
using velmora_bench::Ratio;
using velmora_bench::Since;

constexpr int kSmallSide = 500;
constexpr int kLargeSide = 2000;
constexpr double kCell = 1.0;
constexpr double kOriginEast = 5000.0, kOriginNorth = 8000.0;
constexpr int kDozers = 4;
constexpr int kPositions = 100000;
constexpr int kPairs = 20; // 5,000 positions a pair
constexpr double kHalfWidth = 2.0, kLength = 5.0, kTolerance = 0.1;

// The ground before the run: a gently rolling surface (node indexes are metres east and north of
// the origin).
double Ground(double east, double north)
{
  return 100.0 + std::sin(east * 0.01) + std::cos(north * 0.013);
}

std::unique_ptr<CDozerPushGrid> PushGrid(int side)
{
  CGeoZGrid source;
  source.SetGrid(kOriginEast, kOriginNorth, 0.0, kCell, side, side);
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) {
      const float z = static_cast<float>(Ground(i * kCell, j * kCell));
      source.SetValue(i, j, &z, nullptr, nullptr, nullptr, nullptr);
    }
  auto grid = std::make_unique<CDozerPushGrid>(source);
  grid->StoreOutline();
  grid->PrepareRun(1);
  grid->StartPeriod();
  return grid;
}

// Four dozers working strips of the 500 x 500 m square side by side, one position a second
// each, in time order: passes north and south 1 m a step, 3 m apart, the blade mostly cutting
// into the ground in deepening passes and every fifth pass spreading above it, with a little
// noise on heading, pitch and roll.
std::vector<tDozerData> Positions()
{
  std::mt19937 random(20270101u);
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  constexpr double kStripWidth = 115.0, kFirstNorth = 15.0, kLastNorth = 485.0;
  struct Walk {
    double east = 0, north = kFirstNorth;
    int pass = 0;
    bool northward = true;
    int previous = -1;
  };
  Walk walks[kDozers];
  for (int d = 0; d < kDozers; ++d)
    walks[d].east = 15.0 + d * kStripWidth;
  std::vector<tDozerData> positions;
  positions.reserve(kPositions);
  for (int n = 0; n < kPositions; ++n) {
    const int d = n % kDozers;
    Walk& w = walks[d];
    tDozerData r;
    r.machineId = d;
    r.time = 1798761600000LL + std::int64_t(n / kDozers) * 1000;
    r.flags = dozerflag::kPushVolumes | dozerflag::kMoved | dozerflag::kContinuous | dozerflag::kProduction;
    r.easting = kOriginEast + w.east;
    r.northing = kOriginNorth + w.north;
    const double offset = w.pass % 5 == 4 ? 0.15 : -0.1 - 0.05 * (w.pass % 4);
    r.elevation = Ground(w.east, w.north) + offset;
    r.heading = (w.northward ? 0.0 : std::numbers::pi) + 0.05 * noise(random);
    r.pitch = 0.02 * noise(random);
    r.roll = 0.02 * noise(random);
    r.previousIndex = w.previous < 0 ? n : w.previous;
    w.previous = n;
    positions.push_back(r);

    w.north += w.northward ? 1.0 : -1.0;
    if (w.north > kLastNorth || w.north < kFirstNorth) {
      w.northward = !w.northward;
      w.north = std::clamp(w.north, kFirstNorth, kLastNorth);
      ++w.pass;
      w.east = 15.0 + d * kStripWidth + std::fmod(3.0 * w.pass, kStripWidth - 10.0);
    }
  }
  return positions;
}

struct Dozers {
  Dozers()
  {
    for (int d = 0; d < kDozers; ++d) {
      DozerDimensions dimensions;
      settings.AddDozer(dimensions);
      dimensions.dimensions = {0.0, kHalfWidth, kHalfWidth, kLength / 2.0, kLength / 2.0, 2.0};
      settings.UpdateDozer(dimensions);
      all.push_back(std::make_unique<CDozerData>(dimensions.number));
      all.back()->LoadDimensions(kTolerance, settings);
      all.back()->ResetCalcData(2, 1); // column 0: the small grid, 1: the large one
    }
  }
  // The dozer of the position, with its current and previous position set and its body
  // footprint brought up to date, as a run does before applying a position.
  CDozerData& At(const std::vector<tDozerData>& positions, std::size_t n)
  {
    const tDozerData& k = positions[n];
    CDozerData& dozer = *all[static_cast<std::size_t>(k.machineId)];
    dozer.Current() = k;
    dozer.Previous() = positions[static_cast<std::size_t>(k.previousIndex)];
    dozer.UpdateBodyFootprint();
    return dozer;
  }
  CAppSettings settings;
  std::vector<std::unique_ptr<CDozerData>> all;
};

// Positions [first, last) pushed into the grid as a run pushes them; the number of changed cells
// the views took.
std::size_t Push(Dozers& dozers, const std::vector<tDozerData>& positions, std::size_t first,
                 std::size_t last, CDozerPushGrid& grid, int gridIndex)
{
  std::size_t changed = 0;
  for (std::size_t n = first; n < last; ++n) {
    CDozerData& dozer = dozers.At(positions, n);
    if (!dozer.BodyFootprintTouches(grid))
      continue;
    dozer.Current().flags |= dozerflag::kTouched;
    dozer.ApplyToPushGrid(grid, 0, false, gridIndex);
    changed += grid.TakeChangedCells().size();
  }
  return changed;
}

// The reference: the same positions' footprints in node coordinates, their node windows (the
// push's rule: ceil(lowest) - 1 ... ceil(highest) - 1 inside the grid) and the plane through the
// first three corners evaluated at every node of the window.
struct Windows {
  double sum = 0;
  std::size_t nodes = 0;
};

void Window(double lowest, double highest, int count, int& first, int& last)
{
  first = std::max(static_cast<int>(std::ceil(lowest)) - 1, 0);
  last = std::clamp(static_cast<int>(std::ceil(highest)) - 1, 0, count - 1);
}

Windows Reference(Dozers& dozers, const std::vector<tDozerData>& positions, std::size_t first,
                  std::size_t last, const CDozerPushGrid& grid)
{
  Windows w;
  const double k = 1.0 / kCell;
  const int side = grid.NCols();
  for (std::size_t n = first; n < last; ++n) {
    const double(&f)[5][3] = dozers.At(positions, n).Current().bodyFootprint;
    double q[4][3];
    for (int c = 0; c < 4; ++c) {
      q[c][0] = (f[c][0] - kOriginEast) * k;
      q[c][1] = (f[c][1] - kOriginNorth) * k;
      q[c][2] = f[c][2];
    }
    double minX = q[0][0], maxX = q[0][0], minY = q[0][1], maxY = q[0][1];
    for (int c = 1; c < 4; ++c) {
      minX = std::min(minX, q[c][0]);
      maxX = std::max(maxX, q[c][0]);
      minY = std::min(minY, q[c][1]);
      maxY = std::max(maxY, q[c][1]);
    }
    int i0, i1, j0, j1;
    Window(minX, maxX, side, i0, i1);
    Window(minY, maxY, side, j0, j1);
    const double ux = q[1][0] - q[0][0], uy = q[1][1] - q[0][1], uz = q[1][2] - q[0][2];
    const double vx = q[2][0] - q[0][0], vy = q[2][1] - q[0][1], vz = q[2][2] - q[0][2];
    const double A = uy * vz - uz * vy, B = uz * vx - ux * vz, C = ux * vy - uy * vx;
    const double D = A * q[0][0] + B * q[0][1] + C * q[0][2];
    for (int i = i0; i <= i1; ++i)
      for (int j = j0; j <= j1; ++j)
        w.sum += C != 0.0 ? (D - A * i - B * j) / C : q[0][2];
    w.nodes += static_cast<std::size_t>(i1 - i0 + 1) * static_cast<std::size_t>(j1 - j0 + 1);
  }
  return w;
}

void BM_PushPositionsIntoProductionGrids(benchmark::State& state)
{
  const std::vector<tDozerData> positions = Positions();
  auto small = PushGrid(kSmallSide);
  auto large = PushGrid(kLargeSide);
  Dozers dozers;

  for (auto _ : state) {
    std::vector<double> smallRatios, largeRatios, largeOverSmall;
    std::size_t changedSmall = 0, changedLarge = 0, nodes = 0;
    const std::size_t batch = positions.size() / kPairs;
    for (int pair = 0; pair < kPairs; ++pair) {
      const std::size_t first = batch * static_cast<std::size_t>(pair), last = first + batch;
      // One interleaved pair on a grid: the push's time and the reference's.
      struct Pair {
        double push = 0, windows = 0;
      };
      auto measure = [&](CDozerPushGrid& grid, int gridIndex, std::size_t& changed) {
        Pair p;
        auto t = Clock::now();
        changed += Push(dozers, positions, first, last, grid, gridIndex);
        p.push = Since(t);
        t = Clock::now();
        const Windows reference = Reference(dozers, positions, first, last, grid);
        p.windows = Since(t);
        benchmark::DoNotOptimize(reference.sum);
        nodes += reference.nodes;
        return p;
      };
      const Pair onSmall = measure(*small, 0, changedSmall);
      const Pair onLarge = measure(*large, 1, changedLarge);
      smallRatios.push_back(onSmall.push / onSmall.windows);
      largeRatios.push_back(onLarge.push / onLarge.windows);
      largeOverSmall.push_back(onLarge.push / onSmall.push);
    }
    // Both grids saw the same footprints: the same cells must have changed, and material moved.
    const tCalcData& smallCell = dozers.all.front()->Cell(0, 0);
    const tCalcData& largeCell = dozers.all.front()->Cell(0, 1);
    if (changedSmall == 0 || changedSmall != changedLarge || smallCell.cutOtherSide <= 0.0 ||
        std::fabs(smallCell.cutOtherSide - largeCell.cutOtherSide) > 1e-6 * smallCell.cutOtherSide) {
      state.SkipWithError("the two grids were not pushed alike");
      return;
    }
    const Ratio s = Of(smallRatios), l = Of(largeRatios), g = Of(largeOverSmall);
    // A push whose cost grows with what the run has pushed so far shows here above 1.
    const auto half = largeRatios.begin() + kPairs / 2;
    const double early = Of({largeRatios.begin(), half}).median, late = Of({half, largeRatios.end()}).median;
    state.counters["push/reference 500 min"] = s.min;
    state.counters["push/reference 500 median"] = s.median;
    state.counters["push/reference 2000 min"] = l.min;
    state.counters["push/reference 2000 median"] = l.median;
    state.counters["push 2000/500 median"] = g.median;
    state.counters["2000 second/first half median"] = late / early;
    state.counters["nodes/position"] = double(nodes) / (2.0 * double(positions.size())); // both grids
  }
}
BENCHMARK(BM_PushPositionsIntoProductionGrids)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
