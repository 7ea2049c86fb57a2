// Benchmarks of the TIN's elevation queries on the TIN of one million random points (the build
// and the TN3 file are measured in TinBuildBench.cpp).
#include "TinBenchInput.h"

#include "tessam/GeoTIN.h"
#include "tessam/GeoTINIterator.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using tinbench::BuiltTin;
using tinbench::kPoints;
using tinbench::kSize;

void BM_Elevation1M(benchmark::State& state)
{
  CGeoTIN& tin = BuiltTin();
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(0.0, kSize);
  std::vector<CGeoPoint> queries;
  queries.reserve(kPoints);
  for (int i = 0; i < kPoints; ++i)
    queries.emplace_back(u(rng), u(rng), 0.0);
  CGeoTINIterator it(&tin, 0.0);
  for (auto _ : state) {
    double sum = 0;
    for (CGeoPoint& q : queries) {
      const double z = it.Elevation(q);
      if (z != GEO_UNSET)
        sum += z;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_Elevation1M)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
