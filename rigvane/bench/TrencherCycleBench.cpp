// One position cycle of the trencher -- body slopes from the design, the pose of its chain and
// attachment, the body frame and the steering of its tracks with the curve correction -- on a
// road of a thousand elements, against the tracks' cross-track calculation alone at the same
// steering points and headings. Each sample times the cycles along the road and then the
// reference along it; the ratios of these interleaved pairs are reported as min and median.
#include "dovrel/implement/TrencherAttachment.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/tests/support/implement/FixedPositionSensor.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "platform/base/Sync.h"
#include "rigvane/bench/BenchRoad.h"
#include "rigvane/trenchers/Trencher.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using BenchClock = std::chrono::steady_clock;

std::unique_ptr<CXMLMachineFile> TrencherFile()
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Name = L"Bench";
  header.Type = CTrencher::StaticIdentifier();
  header.CurrentSensorInput = L"None";
  header.CurrentMountPoint = L"Body";
  file->CreateHeader(header);
  XMLGPS gps;
  gps.Name = L"Body";
  gps.MountedOn = L"Body";
  file->CreateRecord(gps);
  XMLTrencher trencher;
  trencher.BoomLength = 2.5;
  file->CreateRecord(trencher);
  XMLImplement implement;
  implement.Name = L"Chain";
  implement.Type = L"StandardTrencher";
  implement.Width = 0.6;
  file->CreateRecord(implement);
  XMLPropulsion propulsion;
  propulsion.TrackLength = 3.0;
  propulsion.Offsets = {{L"Left Leg", 1.0, -1.0}, {L"Right Leg", 1.0, 1.0}};
  file->CreateRecord(propulsion);
  return file;
}

class BenchTrencher : public CTrencher {
public:
  using CTrencher::CTrencher;
  void Drive(CPositionSensor* sensor) { m_primarySensor = sensor; }
  void Head(double heading)
  {
    CSingleLock hold(&m_positionLock, TRUE);
    m_heading = heading;
  }
};

void BM_TrencherCycleVsCrossTrack(benchmark::State& state)
{
  std::vector<CGeoPoint> starts;
  std::vector<double> headings;
  const auto road = rigvanebench::ThousandElementRoad(starts, headings);
  const auto file = TrencherFile();
  implementtest::FixedPositionSensor sensor;
  BenchTrencher trencher(L"Bench", *file);
  trencher.UpdateParametersFromXML(*file);
  trencher.Drive(&sensor);
  C2Track& tracks = *trencher.Tracks();
  tracks.SetSteeringSurface(road.get(), false);

  // The start of every element, 0.3 m right of the road, heading along it.
  const std::vector<CGeoPoint> track = rigvanebench::RightOfStarts(starts, headings, 0.3, 110.0);
  // The reference asks the tracks of the same file at the steering points the cycles pose.
  C2Track reference(*file);
  reference.SetAllowAlignmentSteering(false);
  reference.SetCrossTrackOnly(true);
  reference.SetSteeringSurface(road.get(), false);
  std::vector<CGeoPoint> steering(track.size());

  std::vector<double> ratios;
  double sink = 0.0;
  std::size_t steered = 0, answered = 0;
  for (auto _ : state) {
    const auto t0 = BenchClock::now();
    for (std::size_t i = 0; i < track.size(); ++i) {
      trencher.Head(headings[i]);
      CGeoPoint antenna = track[i];
      trencher.CalcMainCrossSlope(antenna);
      trencher.CalcSteering(antenna);
      sink += trencher.BodyCrossTrack();
    }
    const double cycles = std::chrono::duration<double>(BenchClock::now() - t0).count();
    for (std::size_t i = 0; i < track.size(); ++i) {
      trencher.Head(headings[i]);
      CGeoPoint antenna = track[i];
      trencher.CalcMainCrossSlope(antenna);
      trencher.Attachment()->GetPOI(L"Implement Middle", steering[i], true);
      steered += trencher.SteeringStation() > 0.0;
    }
    const auto t1 = BenchClock::now();
    for (std::size_t i = 0; i < track.size(); ++i) {
      double front = 0.0, body = 0.0, station = 0.0, rear = 0.0, radius = 2e100;
      answered += reference.CrossTrack(steering[i], headings[i], front, body, station, rear, radius, -1.0, -1.0);
      sink += body;
    }
    const double crossTracks = std::chrono::duration<double>(BenchClock::now() - t1).count();
    ratios.push_back(cycles / crossTracks);
  }
  benchmark::DoNotOptimize(sink);
  state.counters["cycle/crosstrack min"] = *std::min_element(ratios.begin(), ratios.end());
  state.counters["cycle/crosstrack median"] = rigvanebench::Median(ratios);
  state.counters["positions"] = static_cast<double>(track.size());
  state.counters["steered"] = static_cast<double>(steered);
  state.counters["answered"] = static_cast<double>(answered);
}
BENCHMARK(BM_TrencherCycleVsCrossTrack)->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace
