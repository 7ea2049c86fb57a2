// The three-track curber's steering step -- the mold's control point on the road, the legs'
// angles with their radius corrections, the turned track outlines, the navigation records and the
// tracks' cross-track and leg-angle change -- on a road of a thousand elements, against the
// tracks' cross-track calculation alone at the same control points and headings. Each sample times
// the steering steps along the road and then the reference along it; the ratios of these
// interleaved pairs are reported as min and median.
#include "dovrel/implement/Mold.h"
#include "dovrel/propulsion/3Track.h"
#include "platform/base/Sync.h"
#include "rigvane/bench/BenchRoad.h"
#include "rigvane/curbers/Curber.h"
#include "rigvane/tests/curbers/CurberTestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using BenchClock = std::chrono::steady_clock;

// Three tracks, one mold ahead and right of the mold's sensor.
std::unique_ptr<CXMLMachineFile> CurberFile()
{
  curbertest::CurberFileSpec layout;
  layout.controlType = L"VAra";
  XMLCurber record;
  record.CurrentMold = L"Gutter";
  record.Molds[L"Gutter"] = curbertest::Mold(L"Gutter", 0.5, 0.2, 0.0, 1.2, 0.45);
  layout.curber = record;
  return curbertest::MakeCurberFile(layout);
}

// The curber with its heading and the mold's sensor set by the bench; its tracks report to no
// controller, so that the step is the steering's own work.
class BenchCurber : public CCurber {
public:
  BenchCurber(CXMLMachineFile& file, CGeoRoad* road) : CCurber(L"Curber 2", file)
  {
    UpdateParametersFromXML(file);
    m_propulsion->SetControlInterface(nullptr);
    SetSteeringSurface(road, false);
  }
  ~BenchCurber() override { SetSteeringSurface(nullptr, false); }
  // The mold's sensor at `at` heading `heading`.
  void Place(const CGeoPoint& at, double heading)
  {
    {
      CSingleLock hold(&m_positionLock, TRUE);
      m_heading = heading;
    }
    Mold()->SetHeading(heading);
    CGeoPoint position = at;
    Mold()->UpdateTrans(position, CMold::StaticIdentifier(), 0.0, 0.0, false, 0.0, 0.0);
  }
};

void BM_CurberSteering3TrackVsCrossTrack(benchmark::State& state)
{
  std::vector<CGeoPoint> starts;
  std::vector<double> headings;
  const auto road = rigvanebench::ThousandElementRoad(starts, headings);
  const auto file = CurberFile();
  BenchCurber curber(*file, road.get());

  // The start of every element, 0.3 m right of the road, heading along it.
  const std::vector<CGeoPoint> track = rigvanebench::RightOfStarts(starts, headings, 0.3, 110.0);
  // The reference asks the tracks of the same file at the control points the steps use.
  C3Track reference(*file);
  reference.SetAllowAlignmentSteering(false);
  reference.SetAllowTransitionAutoAdjust(true);
  reference.SetSteeringSurface(road.get(), false);
  std::vector<CGeoPoint> control(track.size());

  std::vector<double> ratios;
  double sink = 0.0;
  std::size_t steered = 0, answered = 0;
  for (auto _ : state) {
    const auto t0 = BenchClock::now();
    for (std::size_t i = 0; i < track.size(); ++i) {
      curber.Place(track[i], headings[i]);
      CGeoPoint at = track[i];
      curber.CalcSteering3Track(at);
      sink += curber.BodyCrossTrack();
    }
    const double steps = std::chrono::duration<double>(BenchClock::now() - t0).count();
    for (std::size_t i = 0; i < track.size(); ++i) {
      curber.Place(track[i], headings[i]);
      curber.Mold()->GetPrimaryPOI(control[i], true);
      steered += curber.GetCurrentRadius() != 0.0;
    }
    const auto t1 = BenchClock::now();
    for (std::size_t i = 0; i < track.size(); ++i) {
      double front = 0.0, body = 0.0, frontStation = 0.0, station = 0.0, radius = 0.0;
      answered += reference.CrossTrack(control[i], headings[i], front, body, frontStation, station, radius, 1.0, 1.0);
      sink += body;
    }
    const double crossTracks = std::chrono::duration<double>(BenchClock::now() - t1).count();
    ratios.push_back(steps / crossTracks);
  }
  benchmark::DoNotOptimize(sink);
  state.counters["steering/crosstrack min"] = *std::min_element(ratios.begin(), ratios.end());
  state.counters["steering/crosstrack median"] = rigvanebench::Median(ratios);
  state.counters["positions"] = static_cast<double>(track.size());
  state.counters["steered"] = static_cast<double>(steered);
  state.counters["answered"] = static_cast<double>(answered);
}
BENCHMARK(BM_CurberSteering3TrackVsCrossTrack)->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace
