// One position event of a blade -- UpdateTrans, CalcControlData and SendControlData to an
// implement controller -- on a design TIN of about a million triangles, against six plain
// elevation queries of the same surface at the same places (the ratio is what it reports).
#include "dovrel/implement/FixedBlade.h"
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

double Seconds(Clock::time_point from)
{
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// About a million triangles: half a million random points over a 2 km square of rolling ground.
CGeoSurface& DesignSurface()
{
  static CGeoSurface* surface = [] {
    std::mt19937_64 rng(81);
    std::uniform_real_distribution<double> u(0.0, 2000.0);
    std::vector<geo_nee> points(500000);
    for (geo_nee& p : points) {
      p.north = u(rng), p.east = u(rng);
      p.elev = 100.0 + 0.01 * p.east + 1.5 * std::sin(p.north / 40.0);
    }
    auto* tin = new CGeoTIN;
    tin->AddPoints(static_cast<std::uint32_t>(points.size()), points.data(), nullptr, GEOTIN_PT_ACTIVE);
    geotin_Error error = geotin_NoError;
    tin->Triangulate(CGeoTIN::kConvexHull, 0, 0, &error);
    return new CGeoSurface(tin, geosurf_TIN);
  }();
  return *surface;
}

// Sensor positions along a pass across the site, each with its heading.
struct Pose {
  CGeoPoint position;
  double heading;
};
std::vector<Pose> Poses()
{
  std::vector<Pose> poses;
  for (int i = 0; i < 1000; ++i) {
    const double t = i / 1000.0;
    poses.push_back({CGeoPoint(100 + 1800 * t, 300 + 1400 * t * t, 110.0), std::fmod(0.3 + 2.0 * t, 6.28)});
  }
  return poses;
}

void BM_PositionEventVsSixElevationQueries(benchmark::State& state)
{
  CGeoSurfaceIterator iterator;
  iterator.Set(&DesignSurface());
  CXMLMachineFile file;
  CFixedBlade blade(L"Blade", file);
  blade.SetWidth(3.6);
  implementtest::RecordingController controller;
  blade.SetControlInterface(&controller);
  const std::vector<Pose> poses = Poses();
  double event = 0, reference = 0, sink = 0;
  std::size_t events = 0;
  for (auto _ : state) {
    auto t = Clock::now();
    for (const Pose& pose : poses) {
      CGeoPoint position = pose.position;
      blade.CalcHeading(pose.heading);
      blade.UpdateTrans(position, L"", 0.0, 0.0, false, pose.heading, 0.0);
      sink += blade.CalcControlData(&iterator) ? 1 : 0;
      blade.SendControlData();
    }
    event += Seconds(t);
    controller.Clear();
    t = Clock::now();
    for (Pose pose : poses)
      for (int k = 0; k < 6; ++k) {
        CGeoPoint probe(pose.position.Northing() + 0.5 * k, pose.position.Easting() - 0.3 * k, 0.0);
        sink += iterator.Elevation(probe);
      }
    reference += Seconds(t);
    events += poses.size();
  }
  benchmark::DoNotOptimize(sink);
  state.counters["triangles"] = static_cast<double>(static_cast<CGeoTIN*>(DesignSurface().Child())->NumberOfTriangles());
  state.counters["event/6 queries"] = event / reference;
  state.counters["events"] = static_cast<double>(events);
}
BENCHMARK(BM_PositionEventVsSixElevationQueries)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
