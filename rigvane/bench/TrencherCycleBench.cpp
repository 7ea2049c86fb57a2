// One position cycle of the trencher -- body slopes from the design, the pose of its chain and
// attachment, the body frame and the steering of its tracks with the curve correction -- on a
// road of a thousand elements, against the tracks' cross-track calculation alone at the same
// steering points and headings. Each sample times the cycles along the road and then the
// reference along it; the ratios of these interleaved pairs are reported as min and median.
#include "dovrel/implement/TrencherAttachment.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/tests/propulsion/SteeringRoads.h"
#include "dovrel/tests/support/implement/FixedPositionSensor.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "platform/base/Sync.h"
#include "rigvane/trenchers/Trencher.h"
#include "tessam/GeoArc.h"
#include "tessam/GeoLine.h"
#include "tessam/road/GeoRoad.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using BenchClock = std::chrono::steady_clock;

constexpr int kElements = 1000;
constexpr double kElementLength = 10.0;
constexpr double kArcRadius = 250.0;

// Lines and arcs by turns, the arcs bending right and left by turns, from (5000, 3000) north;
// `starts` and `azimuths` get where each element begins.
std::unique_ptr<CGeoRoad> ThousandElementRoad(std::vector<CGeoPoint>& starts, std::vector<double>& azimuths)
{
  auto road = std::make_unique<CGeoRoad>();
  road->SetPOBInfo(0.0, 5000.0, 3000.0, 20.0, false);
  for (int i = 0; i < kElements; ++i) {
    // An empty road has no azimuth yet: it starts north.
    const double azimuth = i == 0 ? 0.0 : road->EndAzimuthHorizontal();
    starts.push_back(road->EndPtHorizontal());
    azimuths.push_back(azimuth);
    if (i % 2 == 0) {
      CGeoLine line(road->EndPtHorizontal(), azimuth, kElementLength, 0.0);
      road->AddHorizontal(georoad_HorzLine, &line);
    } else {
      CGeoArc arc(road->EndPtHorizontal(), azimuth, kArcRadius, kElementLength,
                  i % 4 == 1 ? geodef_TurnRight : geodef_TurnLeft, 0.0);
      road->AddHorizontal(georoad_HorzArc, &arc);
    }
  }
  // Read back from its RD3 image, as a design file gives it.
  return steeringtest::ThroughRD3(*road);
}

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

double Median(std::vector<double> values)
{
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_TrencherCycleVsCrossTrack(benchmark::State& state)
{
  std::vector<CGeoPoint> starts;
  std::vector<double> headings;
  const auto road = ThousandElementRoad(starts, headings);
  const auto file = TrencherFile();
  implementtest::FixedPositionSensor sensor;
  BenchTrencher trencher(L"Bench", *file);
  trencher.UpdateParametersFromXML(*file);
  trencher.Drive(&sensor);
  C2Track& tracks = *trencher.Tracks();
  tracks.SetSteeringSurface(road.get(), false);

  // The start of every element, 0.3 m right of the road, heading along it.
  std::vector<CGeoPoint> track;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    CGeoLine across(starts[i], headings[i] + M_PI / 2.0, 0.3, 0.0);
    CGeoPoint at = across.EndPt();
    at.SetGridElevation(110.0);
    track.push_back(at);
  }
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
  state.counters["cycle/crosstrack median"] = Median(ratios);
  state.counters["positions"] = static_cast<double>(track.size());
  state.counters["steered"] = static_cast<double>(steered);
  state.counters["answered"] = static_cast<double>(answered);
}
BENCHMARK(BM_TrencherCycleVsCrossTrack)->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace
