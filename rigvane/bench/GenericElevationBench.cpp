// One position pass of the simulated generic elevation machine -- pose, slopes, the cut/fill at
// its primary point against the design and everything else a pass does -- on a design TIN of
// about a million triangles, against the one surface intersection that pass makes, at the same
// points and headings (the ratio is what it reports).
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/sensor/SensorClock.h"
#include "morvath/StdTransform.h"
#include "pemrin/XMLMachineFile.h"
#include "project/SiteParameters.h"
#include "rigvane/bench/BenchDesign.h"
#include "rigvane/machine/GenericElevation.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/GeoTIN.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using BenchClock = std::chrono::steady_clock;

// The shared design of about a million triangles.
CGeoSurface& BenchDesign()
{
  static CGeoSurface* surface = new CGeoSurface(rigvanebench::MakeMillionTriangleTIN(), geosurf_TIN);
  return *surface;
}

// Receiver positions are valid only under a calibrated site localization: one point on site.
void CalibrateSite()
{
  static jp_Calvoro::CStdTransform localization;
  morvath_CalibrationPoint point{};
  std::wcsncpy(point.name, L"Bench", 32);
  point.wgs84 = {47.37 * M_PI / 180.0, 8.54 * M_PI / 180.0, 450.0};
  point.local = {1000.0, 1000.0, 100.0};
  point.alternate = point.projected = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
  point.hResidual = point.vResidual = GEO_UNSET;
  point.flags = CALPT_HORIZONTAL | CALPT_VERTICAL | CALPT_HAS_WGS84;
  morvath_Error error{};
  localization.AddPoint(&point, &error);
  localization.SetDefaultScaleAndRotation(1.0, 0.0);
  CSiteParameters::Instance()->SetLocalization(localization);
}

// The simulator's own thread waits until it is stopped: the bench places the receiver itself.
class HeldClock : public CSensorClock {
public:
  DWORD Wait(HANDLE event, DWORD) const override { return ::WaitForSingleObject(event, INFINITE); }
};

class BenchMachine : public CGenericElevation {
public:
  using CGenericElevation::CGenericElevation;
  using CMachine::PositionChangeEventOccurred;
};

void BM_PositionPassVsItsSurfaceIntersection(benchmark::State& state)
{
  CalibrateSite();
  CXMLMachineFile file;
  file.NewDocument();
  XMLMachine header;
  header.Name = L"Bench";
  header.Type = CGenericElevation::StaticIdentifier();
  file.CreateHeader(header);
  HeldClock clock;
  BenchMachine machine(L"Bench", file);
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  machine.SetSimulatorSeams(seams);
  machine.StartSimulator();
  machine.SetElevationSurface(&BenchDesign(), false);
  auto* simulator = dynamic_cast<CGPSSimulator*>(machine.PrimarySensor());
  simulator->SetSteadyElevation(true);

  // A pass across the site, northwards and bending east.
  std::vector<CGeoPoint> track;
  for (int i = 0; i < 1000; ++i) {
    const double t = i / 1000.0;
    track.emplace_back(100.0 + 1800.0 * t, 300.0 + 1400.0 * t * t, 110.0);
  }
  CGeoSurfaceIterator iterator;
  iterator.Set(&BenchDesign());
  std::vector<CGeoPoint> points(track.size());
  std::vector<double> bearings(track.size());

  double pass = 0.0, reference = 0.0, sink = 0.0;
  std::size_t passes = 0, valid = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < track.size(); ++i) {
      simulator->ChangeSimulatorPos(track[i]);
      const auto t = BenchClock::now();
      machine.PositionChangeEventOccurred();
      pass += std::chrono::duration<double>(BenchClock::now() - t).count();
      machine.PrimaryPointOfInterest(points[i], true);
      bearings[i] = machine.Bearing();
      sink += machine.Implement()->ElevationError();
      // A pass on a valid position keeps it as the machine's last position.
      CGeoPoint last;
      double heading = 0.0;
      machine.GetPositionAndBearing(last, heading);
      valid += last.Northing() == track[i].Northing();
    }
    const auto t = BenchClock::now();
    for (std::size_t i = 0; i < track.size(); ++i) {
      CGeoPoint design;
      double along = GEO_UNSET, across = GEO_UNSET;
      iterator.Intersection(points[i], bearings[i], design, along, across);
      sink += design.Elevation();
    }
    reference += std::chrono::duration<double>(BenchClock::now() - t).count();
    passes += track.size();
  }
  benchmark::DoNotOptimize(sink);
  machine.SetElevationSurface(nullptr, false);
  state.counters["triangles"] =
      static_cast<double>(static_cast<CGeoTIN*>(BenchDesign().Child())->NumberOfTriangles());
  state.counters["pass/intersection"] = pass / reference;
  state.counters["passes"] = static_cast<double>(passes);
  state.counters["valid passes"] = static_cast<double>(valid);
}
BENCHMARK(BM_PositionPassVsItsSurfaceIntersection)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
