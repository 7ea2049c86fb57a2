// Benchmarks of the surface handle, iterator and cut/fill TIN, each reporting a ratio against a
// reference measured in the same run:
// - a cut/fill build against an unbounded plane with the quick flag, against one plain pass that
//   reads every point of the existing TIN and subtracts the plane's elevation;
// - sampling a TIN into an elevation grid through the handle, against the TIN evaluator alone at
//   the same cell centres.
#include "tessam/GeoCutFillTIN.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoTINIterator.h"
#include "tessam/GeoZGrid.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from)
{
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// A TIN of `count` random points over a 1,000 m square on a gently rolling surface.
CGeoTIN* GroundTIN(int count)
{
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0.0, 1000.0);
  std::vector<geo_nee> points(static_cast<std::size_t>(count));
  for (geo_nee& p : points) {
    p.north = u(rng), p.east = u(rng);
    p.elev = 100.0 + 0.01 * p.east + 2.0 * std::sin(p.north / 50.0);
  }
  auto* tin = new CGeoTIN;
  tin->AddPoints(static_cast<std::uint32_t>(points.size()), points.data(), nullptr, GEOTIN_PT_ACTIVE);
  geotin_Error error = geotin_NoError;
  tin->Triangulate(CGeoTIN::kConvexHull, 0, 0, &error);
  return tin;
}

void BM_SetSurfacesQuickVsPlainPass(benchmark::State& state)
{
  CGeoTIN* tin = GroundTIN(static_cast<int>(state.range(0)));
  CGeoSurface existing(tin, geosurf_TIN);
  auto* plane = new CGeoPlane;
  plane->SetSlopingPlane(geo_nee{500, 500, 100}, 0.3, 0.01, -0.02);
  CGeoSurface design(plane, geosurf_Plane);
  double a, b, c, d;
  plane->GetPlaneParameters(a, b, c, d);
  double build = 0, reference = 0, sink = 0;
  for (auto _ : state) {
    auto t = Clock::now();
    CGeoCutFillTIN cutFill;
    if (!cutFill.SetSurfaces(&design, &existing, nullptr, true))
      state.SkipWithError("build failed");
    build += Seconds(t);
    sink += cutFill.CutVolume();
    t = Clock::now();
    std::vector<geo_nee> values(tin->NumberOfPoints());
    for (std::uint32_t i = 0; i < tin->NumberOfPoints(); ++i) {
      const geo_nee& p = tin->NthPoint(i)->nee;
      values[i] = geo_nee{p.north, p.east, p.elev + (a * p.east + b * p.north + d) / c};
    }
    reference += Seconds(t);
    benchmark::DoNotOptimize(values.data());
  }
  benchmark::DoNotOptimize(sink);
  state.counters["points"] = tin->NumberOfPoints();
  state.counters["build/plain pass"] = build / reference;
}
BENCHMARK(BM_SetSurfacesQuickVsPlainPass)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CreateGridSurfaceVsTINIterator(benchmark::State& state)
{
  CGeoTIN* tin = GroundTIN(50000);
  CGeoSurface surface(tin, geosurf_TIN);
  const double interval = 2.0;
  double sample = 0, reference = 0, sink = 0;
  for (auto _ : state) {
    CGeoZGrid grid;
    auto t = Clock::now();
    surface.CreateGridSurface(&grid, interval, nullptr);
    sample += Seconds(t);
    t = Clock::now();
    CGeoTINIterator it(tin, 0.0);
    for (int col = 0; col < grid.DimensionX(); ++col)
      for (int row = 0; row < grid.DimensionY(); ++row) {
        CGeoPoint centre(grid.GridCellCentreNorthing(col, row), grid.GridCellCentreEasting(col, row), 0.0);
        sink += it.Elevation(centre);
      }
    reference += Seconds(t);
    state.counters["cells"] = double(grid.DimensionX()) * grid.DimensionY();
  }
  benchmark::DoNotOptimize(sink);
  state.counters["grid/iterator"] = sample / reference;
}
BENCHMARK(BM_CreateGridSurfaceVsTINIterator)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
