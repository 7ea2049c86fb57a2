// The point tree's corner searches, as a TIN build by corner place and the edits that look up a
// point do them, each reported as a ratio against a reference measured in the same run:
// - lookup/map: a search within 1 mm (and an exact one) for points filed in the tree, against a
//   lookup of the same places in a hash map keyed by their coordinates, min and median of five
//   pairs, in a tree of a million points as a TIN files them (256 to a leaf);
// - filing/map: filing the million points in the tree against filling the map with them;
// - per-search growth: the time of one such search in that tree over its time in a tree of
//   10,000 points (the quickest of each), and the same growth over the map's own (what the
//   larger memory alone does not explain); a search that walks one leaf keeps the latter near 1.
#include "ThreadCpuClock.h"

#include "tessam/GeoQuadTree.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

using Clock = benchclock::ThreadCpuClock;

double Seconds(Clock::time_point start)
{
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Grid {
  std::vector<geo_nee> points;
  static int Get(std::uint32_t i, geo_nee& out, void* data)
  {
    out = static_cast<Grid*>(data)->points[i];
    return 1;
  }
};

// A square grid of about `count` points 2 m apart in a projected plane, a few millimetres off the
// grid lines, filed in grid order.
Grid MakeGrid(std::size_t count)
{
  Grid g;
  const auto side = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(count))));
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> off(-0.004, 0.004);
  for (std::size_t i = 0; i < side * side; ++i)
    g.points.push_back({6650000.0 + 2.0 * static_cast<double>(i / side) + off(rng),
                        600000.0 + 2.0 * static_cast<double>(i % side) + off(rng), 100.0});
  return g;
}

struct PlaceHash {
  std::size_t operator()(const std::pair<double, double>& p) const
  {
    std::uint64_t a, b;
    std::memcpy(&a, &p.first, sizeof a);
    std::memcpy(&b, &p.second, sizeof b);
    return std::hash<std::uint64_t>()(a * 0x9E3779B97F4A7C15ull ^ b);
  }
};

struct Timing {
  double tolerant = 0, exact = 0, map = 0; // seconds for all the probes
  bool found = true;
};

// Probes every filed place in a shuffled order through the tree (within 1 mm and exactly) and the
// map, taking turns.
Timing Measure(const Grid& g, CGeoQuadTree& tree,
               const std::unordered_map<std::pair<double, double>, std::uint32_t, PlaceHash>& map,
               const std::vector<std::uint32_t>& order)
{
  Timing t;
  std::uint64_t sum = 0;
  auto start = Clock::now();
  for (std::uint32_t i : order)
    sum += tree.FindClosest(g.points[i], 0.001, nullptr, nullptr, 0) == i;
  t.tolerant = Seconds(start);
  start = Clock::now();
  for (std::uint32_t i : order)
    sum += tree.FindClosest(g.points[i], 0.0, nullptr, nullptr, 0) == i;
  t.exact = Seconds(start);
  start = Clock::now();
  for (std::uint32_t i : order) {
    const auto at = map.find({g.points[i].east, g.points[i].north});
    sum += at != map.end() && at->second == i;
  }
  t.map = Seconds(start);
  t.found = sum == 3 * order.size();
  return t;
}

struct Run {
  std::vector<double> tolerantRatio, exactRatio;
  double quickestTolerant = 1e300, quickestExact = 1e300, quickestMap = 1e300; // per probe
  double filingRatio = 0; // the tree's filing over the map's filling, the quicker of two
  bool found = true;
};

Run MeasureSize(std::size_t count, int pairs)
{
  Grid g = MakeGrid(count);
  using Map = std::unordered_map<std::pair<double, double>, std::uint32_t, PlaceHash>;
  const auto fill = [&g](Map& map) {
    map.reserve(g.points.size());
    for (std::uint32_t i = 0; i < g.points.size(); ++i)
      map.emplace(std::make_pair(g.points[i].east, g.points[i].north), i);
  };
  double filingRatio = 1e300;
  for (int i = 0; i < 2; ++i) {
    CGeoQuadTree scratch(256, &Grid::Get, &g, nullptr);
    auto start = Clock::now();
    scratch.AddPoints(0, static_cast<std::uint32_t>(g.points.size()));
    const double filing = Seconds(start);
    Map scratchMap;
    start = Clock::now();
    fill(scratchMap);
    filingRatio = std::min(filingRatio, filing / Seconds(start));
  }
  CGeoQuadTree tree(256, &Grid::Get, &g, nullptr);
  tree.AddPoints(0, static_cast<std::uint32_t>(g.points.size()));
  Map map;
  fill(map);
  std::vector<std::uint32_t> order(g.points.size());
  for (std::uint32_t i = 0; i < order.size(); ++i)
    order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937_64(9));
  order.resize(std::min<std::size_t>(order.size(), 200'000));
  Run r;
  r.filingRatio = filingRatio;
  for (int i = 0; i < pairs; ++i) {
    const Timing t = Measure(g, tree, map, order);
    r.found = r.found && t.found;
    r.tolerantRatio.push_back(t.tolerant / t.map);
    r.exactRatio.push_back(t.exact / t.map);
    r.quickestTolerant = std::min(r.quickestTolerant, t.tolerant / static_cast<double>(order.size()));
    r.quickestExact = std::min(r.quickestExact, t.exact / static_cast<double>(order.size()));
    r.quickestMap = std::min(r.quickestMap, t.map / static_cast<double>(order.size()));
  }
  return r;
}

std::pair<double, double> MinMedian(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  return {v.front(), v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2])};
}

void BM_PointTreeCornerSearch(benchmark::State& state)
{
  for (auto _ : state) {
    const Run big = MeasureSize(1'000'000, 5), little = MeasureSize(10'000, 5);
    if (!big.found || !little.found)
      state.SkipWithError("a search missed its point");
    const auto tolerant = MinMedian(big.tolerantRatio), exact = MinMedian(big.exactRatio);
    const double growthTolerant = big.quickestTolerant / little.quickestTolerant;
    const double growthExact = big.quickestExact / little.quickestExact;
    const double growthMap = big.quickestMap / little.quickestMap;
    state.counters["within 1 mm/map min"] = tolerant.first;
    state.counters["within 1 mm/map median"] = tolerant.second;
    state.counters["exact/map min"] = exact.first;
    state.counters["exact/map median"] = exact.second;
    state.counters["filing/map"] = big.filingRatio;
    state.counters["growth within 1 mm"] = growthTolerant;
    state.counters["growth exact"] = growthExact;
    state.counters["growth within 1 mm/map's"] = growthTolerant / growthMap;
    state.counters["growth exact/map's"] = growthExact / growthMap;
    std::printf("Point tree of a million points: search within 1 mm/map min %.2f median %.2f, exact/map min %.2f "
                "median %.2f; per-search growth against 10,000 points: within 1 mm %.2f, exact %.2f, over the "
                "map's growth: within 1 mm %.2f, exact %.2f; filing/map %.2f\n",
                tolerant.first, tolerant.second, exact.first, exact.second, growthTolerant, growthExact,
                growthTolerant / growthMap, growthExact / growthMap, big.filingRatio);
  }
}
BENCHMARK(BM_PointTreeCornerSearch)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
