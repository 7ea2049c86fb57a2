// Benchmarks of the TIN's elevation queries on the TIN of one million random points (the build
// and the TN3 file are measured in TinBuildBench.cpp).
#include "ThreadCpuClock.h"
#include "TinBenchInput.h"

#include "tessam/GeoTIN.h"
#include "tessam/GeoTINIterator.h"
#include "tessam/TinQuadTree.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

namespace {

using tinbench::BuiltTin;
using tinbench::kPoints;
using tinbench::kSize;

// Twice the signed plan area of (a, b, c).
double Orient(const geo_nee& a, const geo_nee& b, const geo_nee& c)
{
  return (b.east - a.east) * (c.north - a.north) - (b.north - a.north) * (c.east - a.east);
}

// Elevation of the plane of triangle t at (north, east), as the iterator computes it.
double PlaneElevation(CGeoTIN& tin, std::uint32_t t, const geo_nee& q)
{
  const geotin_Triangle* tri = tin.NthTriangle(t);
  const geo_nee& p0 = tin.NthPoint(tri->point[0])->nee;
  const double a = tri->normal[0], b = tri->normal[1], c = tri->normal[2];
  const double d = -(c * p0.elev + a * p0.east + b * p0.north);
  return -(d + a * q.east + b * q.north) / c;
}

// Reference: a plain walk across the TIN from the last triangle found, crossing the first side
// the point lies beyond, with no index.
std::uint32_t WalkFrom(CGeoTIN& tin, std::uint32_t t, const geo_nee& q)
{
  for (std::uint32_t guard = 0; guard < tin.NumberOfTriangles(); ++guard) {
    const geotin_Triangle* tri = tin.NthTriangle(t);
    const geo_nee* c[3] = {&tin.NthPoint(tri->point[0])->nee, &tin.NthPoint(tri->point[1])->nee,
                           &tin.NthPoint(tri->point[2])->nee};
    const double sign = Orient(*c[0], *c[1], *c[2]) > 0 ? 1.0 : -1.0;
    int cross = -1;
    for (int k = 0; k < 3 && cross < 0; ++k)
      if (sign * Orient(*c[k], *c[(k + 1) % 3], q) < 0)
        cross = k;
    if (cross < 0)
      return t;
    const geotin_Edge* e = tin.NthEdge(tri->edge[cross]);
    const std::uint32_t next = e->triangle0 == t ? e->triangle1 : e->triangle0;
    if (next >= tin.NumberOfTriangles())
      return GEOTIN_NONE;
    t = next;
  }
  return GEOTIN_NONE;
}

// Height queries at random positions through the iterator, one by one and all at once, against two
// references in the same run: the same queries answered by a plain walk from the last triangle
// found, and by the TIN's quadtree search alone (over one query in 200 and one in 20: both are slow
// on random positions).
void BM_Elevation1M(benchmark::State& state)
{
  using Clock = benchclock::ThreadCpuClock;
  CGeoTIN& tin = BuiltTin();
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(0.0, kSize);
  std::vector<CGeoPoint> queries;
  std::vector<geo_nee> positions;
  queries.reserve(kPoints);
  positions.reserve(kPoints);
  for (int i = 0; i < kPoints; ++i) {
    queries.emplace_back(u(rng), u(rng), 0.0);
    positions.push_back(queries.back().Grid());
  }
  std::vector<double> heights(positions.size());
  constexpr std::size_t kWalkStride = 200, kSearchStride = 20;
  CGeoTINIterator it(&tin, 0.0);
  // The walk index (starts, the no-overlap proof and the triangles' walk records), timed with the
  // filing of the quadtree it is made over (the TIN files it on first use) and without it; a TIN
  // makes it once its queries reach an eighth of its triangles.
  auto made = Clock::now();
  tin.GetTinQuadTree()->HasRoot();
  const double filed = std::chrono::duration<double>(Clock::now() - made).count();
  tin.GetTinQuadTree()->WalkIndex();
  const double index = std::chrono::duration<double>(Clock::now() - made).count();
  double sum = 0;
  double iterator = 0, batch = 0, walk = 0, search = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (CGeoPoint& q : queries) {
      const double z = it.Elevation(q);
      if (z != GEO_UNSET)
        sum += z;
    }
    iterator += std::chrono::duration<double>(Clock::now() - t0).count();
    t0 = Clock::now();
    it.Elevations(positions.data(), positions.size(), heights.data());
    batch += std::chrono::duration<double>(Clock::now() - t0).count();
    for (double z : heights)
      if (z != GEO_UNSET)
        sum -= z;
    t0 = Clock::now();
    std::uint32_t last = 0;
    for (std::size_t i = 0; i < queries.size(); i += kWalkStride) {
      geo_nee q;
      queries[i].GetGrid(q);
      const std::uint32_t t = WalkFrom(tin, last, q);
      if (t != GEOTIN_NONE) {
        sum += PlaneElevation(tin, t, q);
        last = t;
      }
    }
    walk += std::chrono::duration<double>(Clock::now() - t0).count() * kWalkStride;
    t0 = Clock::now();
    for (std::size_t i = 0; i < queries.size(); i += kSearchStride) {
      geo_nee q;
      queries[i].GetGrid(q);
      const std::uint32_t t = tin.Triangle(queries[i], false);
      if (t != GEOTIN_NONE)
        sum += PlaneElevation(tin, t, q);
    }
    search += std::chrono::duration<double>(Clock::now() - t0).count() * kSearchStride;
  }
  benchmark::DoNotOptimize(sum);
  const double n = double(state.iterations()) * kPoints;
  state.counters["M queries/s"] = n / iterator / 1e6;
  state.counters["walk from last/iterator"] = walk / iterator;
  state.counters["batch M queries/s"] = n / batch / 1e6;
  state.counters["walk from last/batch"] = walk / batch;
  state.counters["quadtree search/iterator"] = search / iterator;
  state.counters["walk index ms"] = index * 1e3;
  state.counters["walk index alone ms"] = (index - filed) * 1e3;
  // The first million queries on a TIN just read or built: the index and its quadtree made for them.
  state.counters["M queries/s with index"] = kPoints / (iterator / double(state.iterations()) + index) / 1e6;
}

BENCHMARK(BM_Elevation1M)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
