// The grid comparison page's Calculate on two 2000 x 2000 grids of one location (locks, progress
// bar callback per cell, the cut and fill sums) against one plain pass over both grids' cells
// reading the two elevations and summing their difference, in one run: calculate/pass is the cost
// of a comparison over that of reading its cells once.
#include "tessam/GeoZGrid.h"
#include "velmora/dialogs/GridSurfaceComparisonDlg.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSide = 2000;

double Seconds(Clock::time_point from)
{
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// A gently rolling surface, offset so that one grid lies partly above and partly below the other.
std::unique_ptr<CGeoZGrid> RollingGrid(double offset)
{
  auto grid = std::make_unique<CGeoZGrid>();
  grid->SetGrid(5000.0, 8000.0, 0.0, 0.5, kSide, kSide);
  for (int r = 0; r < kSide; ++r)
    for (int c = 0; c < kSide; ++c) {
      const float z = static_cast<float>(100.0 + std::sin(c * 0.01) + std::cos(r * 0.013) + offset);
      grid->SetValue(c, r, &z, nullptr, nullptr, nullptr, nullptr);
    }
  return grid;
}

void BM_CalculateTwoLargeGrids(benchmark::State& state)
{
  auto from = RollingGrid(0.0), to = RollingGrid(0.2);
  CGridSurfaceComparisonDlg page(nullptr);
  page.AddComparison(1, from.get(), 2, to.get());
  double calculate = 0, pass = 0;
  for (auto _ : state) {
    auto t = Clock::now();
    page.Calculate(1.1);
    calculate += Seconds(t);
    benchmark::DoNotOptimize(page.Comparisons().front().netVolume);

    t = Clock::now();
    double sum = 0;
    for (int r = 0; r < kSide; ++r)
      for (int c = 0; c < kSide; ++c)
        sum += std::fabs(from->GridElevation(c, r) - to->GridElevation(c, r));
    pass += Seconds(t);
    benchmark::DoNotOptimize(sum);
  }
  if (page.Comparisons().front().comparedArea <= 0) {
    state.SkipWithError("the grids were not compared");
    return;
  }
  state.counters["calculate/pass"] = pass > 0 ? calculate / pass : 0;
}
BENCHMARK(BM_CalculateTwoLargeGrids)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
