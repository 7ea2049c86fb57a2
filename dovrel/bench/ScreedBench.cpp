// One best-fit control cycle of a paver screed -- both sensors' UpdateTrans, the left and right
// calculations and both sides' sends to an implement controller -- on a design TIN of about a
// million triangles, against the three surface intersections (left, middle, right) that the
// cycle is built on, at the same places (the ratio is what it reports).
#include "dovrel/implement/Screed.h"
#include "dovrel/tests/support/implement/RecordingController.h"
#include "pemrin/XMLMachineFile.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/GeoTIN.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A 710 x 710 lattice, each point jittered, over a 1.4 km square of a cambered road surface:
// about a million triangles.
CGeoSurface& RoadSurface()
{
  static CGeoSurface* surface = [] {
    constexpr int kSide = 710;
    constexpr double kSpacing = 2.0;
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> jitter(-0.4, 0.4);
    std::vector<geo_nee> points;
    points.reserve(kSide * kSide);
    for (int i = 0; i < kSide; ++i)
      for (int j = 0; j < kSide; ++j) {
        const double n = i * kSpacing + jitter(rng), e = j * kSpacing + jitter(rng);
        points.push_back(geo_nee{n, e, 50.0 + 0.002 * n - 0.025 * std::fabs(e - 700.0)});
      }
    auto* tin = new CGeoTIN;
    tin->AddPoints(static_cast<std::uint32_t>(points.size()), points.data(), nullptr, GEOTIN_PT_ACTIVE);
    geotin_Error error = geotin_NoError;
    tin->Triangulate(CGeoTIN::kConvexHull, 0, 0, &error);
    return new CGeoSurface(tin, geosurf_TIN);
  }();
  return *surface;
}

// The left sensor's positions along a paving pass northwards; the right one is a width east.
std::vector<CGeoPoint> LeftPositions()
{
  std::vector<CGeoPoint> positions;
  for (int i = 0; i < 1000; ++i)
    positions.emplace_back(50.0 + 1.2 * i, 640.0 + 20.0 * std::sin(i / 150.0), 52.0);
  return positions;
}

void BM_ScreedBestFitCycleVsThreeIntersections(benchmark::State& state)
{
  CGeoSurfaceIterator iterator;
  iterator.Set(&RoadSurface());
  CXMLMachineFile file;
  CScreed screed(L"Screed", file);
  screed.EnableBladeControl(true);
  screed.EnableBestFitElevationControl(true);
  implementtest::RecordingController controller;
  screed.SetControlInterface(&controller);
  const std::vector<CGeoPoint> positions = LeftPositions();
  const double w = screed.Width();
  double cycle = 0, reference = 0, sink = 0;
  for (auto _ : state) {
    auto t = Clock::now();
    for (CGeoPoint left : positions) {
      CGeoPoint right(left.Northing(), left.Easting() + w, left.Elevation());
      screed.SetHeading(0.0);
      screed.UpdateTrans(left, L"Implement Left", 0.0, 0.0, false, 0.0, 0.0);
      screed.UpdateTrans(right, L"Implement Right", 0.0, 0.0, false, 0.0, 0.0);
      sink += screed.CalcControlData(&iterator) ? 1 : 0;
      sink += screed.CalcControlDataRight(&iterator) ? 1 : 0;
      screed.SendControlData();
      screed.SendControlDataRight();
    }
    cycle += std::chrono::duration<double>(Clock::now() - t).count();
    controller.Clear();
    t = Clock::now();
    for (CGeoPoint left : positions)
      for (double across : {0.0, w / 2, w}) {
        CGeoPoint probe(left.Northing(), left.Easting() + across, left.Elevation()), out;
        double along = 0.0, grade = 0.0;
        iterator.Intersection(probe, 0.0, out, along, grade);
        sink += along + grade;
      }
    reference += std::chrono::duration<double>(Clock::now() - t).count();
  }
  benchmark::DoNotOptimize(sink);
  state.counters["triangles"] = static_cast<double>(static_cast<CGeoTIN*>(RoadSurface().Child())->NumberOfTriangles());
  state.counters["cycle/3 intersections"] = cycle / reference;
}
BENCHMARK(BM_ScreedBestFitCycleVsThreeIntersections)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
