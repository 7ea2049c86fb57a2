// A whole automatic topo survey run on a working machine: a "Generic Elevation" machine whose GNSS
// simulator drives it north over a plane TIN design, measuring with a point of its body at the
// receiver, its survey in distance mode storing into a project's layer. Shared by the machine
// test of the run and by the program's test that opens the project the run wrote.
#pragma once

#include "rigvane/machine/GenericElevation.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "project/QJ3File.h"
#include "rigvane/dialogs/AutoTopoSurvey.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/GeoTIN.h"
#include "tessam/tests/SurfaceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace rigvanetest {

constexpr double kSurveyPlaneGrade = 0.02;

// A design plane rising 2 % northwards through (1000, 2000, 30), 200 m around it.
inline std::unique_ptr<CGeoSurface> SurveyDesignPlane()
{
  auto* tin = new CGeoTIN;
  surfacetest::RectangleTIN(*tin, 800.0, 1800.0, 1200.0, 2200.0,
                            [](double north, double) { return 30.0 + kSurveyPlaneGrade * (north - 1000.0); });
  return std::make_unique<CGeoSurface>(tin, geosurf_TIN);
}

inline double SurveyPlaneElevation(CGeoSurface& design, double north, double east)
{
  CGeoSurfaceIterator iterator;
  iterator.Set(&design);
  CGeoPoint at(north, east, 0.0);
  return iterator.Elevation(at);
}

// Notes the northings the survey took its shots at: the survey asks the machine for its topo
// points once per shot, and a shot is taken (and handed to the survey's store) whenever it gets
// any. The receiver's position when a pass ran is no evidence of a shot there: a pass measures
// with the position it read at its start, and the receiver may move on before the rest of the
// pass reads it again.
class SurveyedGenericElevation : public CGenericElevation {
public:
  using CGenericElevation::CGenericElevation;
  void AddBodyPoint(const CString& name, const CGeoPoint& point) { m_bodyPOIs[name] = point; }
  using CMachine::UpdateVeskMachineData;

  bool GetTopoPoints(std::vector<CGeoPoint>& points) override
  {
    const bool taken = CGenericElevation::GetTopoPoints(points);
    if (taken && !points.empty()) {
      std::lock_guard<std::mutex> hold(m_shotsLock);
      m_shots.push_back(points.front().Northing());
    }
    return taken;
  }

  // Whether the survey took a shot within a micrometre of `north`.
  bool ShotAt(double north) const
  {
    std::lock_guard<std::mutex> hold(m_shotsLock);
    return std::any_of(m_shots.begin(), m_shots.end(), [&](double at) { return std::fabs(at - north) < 1e-6; });
  }

  // The northings of the shots so far, for a failure's message.
  std::string Shots() const
  {
    std::lock_guard<std::mutex> hold(m_shotsLock);
    std::ostringstream out;
    out.precision(15);
    for (double at : m_shots)
      out << at << ' ';
    return out.str();
  }

private:
  mutable std::mutex m_shotsLock;
  std::vector<double> m_shots;
};

inline std::unique_ptr<CXMLMachineFile> SurveyedGenericElevationFile()
{
  MachineFileSpec spec;
  spec.header.Name = L"Grader 7";
  spec.header.Type = CGenericElevation::StaticIdentifier();
  auto file = MakeMachineFile(spec);
  file->CreateRecord(simtest::Record(CGenericElevation::kReceiverName, 13));
  return file;
}

// The run: Start() readies the machine at (1000, 2000) and starts its survey into `layer` of
// `project` at a point every `spacing` metres; Drive() moves it a metre a tick for `metres` ticks
// and waits until `expected` points are stored; Stop() ends the machine's thread and the survey (the survey's
// counts stay readable until the run goes).
// Failures are reported through the test's assertions (check HasFatalFailure after each step).
class AutoTopoSurveyRun {
public:
  static constexpr double kStartNorth = 1000.0, kStartEast = 2000.0;

  AutoTopoSurveyRun() : m_file(SurveyedGenericElevationFile()), m_design(SurveyDesignPlane()) {}
  ~AutoTopoSurveyRun()
  {
    if (m_machine && !m_stopped)
      Stop();
    m_machine.reset();
  }

  void Start(CQJ3File& project, std::uint16_t layer, double spacing = 1.0)
  {
    m_window = m_windows.Make();
    m_machine = std::make_unique<SurveyedGenericElevation>(L"Grader 7", *m_file);
    // Passes come from the simulator's ticks, not from the event thread's time-outs.
    MachineEventTiming timing;
    timing.IdleTimeout = timing.SimulatorTimeout = timing.FastTimeout = 600000;
    m_machine->SetEventTiming(timing);
    GPSSimulatorSeams seams;
    seams.Clock = &m_clock;
    m_machine->SetSimulatorSeams(seams);
    ASSERT_TRUE(m_machine->StartSimulator());
    m_simulator = dynamic_cast<CGPSSimulator*>(m_machine->PrimarySensor());
    ASSERT_NE(m_simulator, nullptr);
    m_machine->SetElevationSurface(m_design.get(), false);
    // The receiver rides on the design.
    m_simulator->SetSteadyElevation(true);
    m_simulator->SetSimulatorHeightOffset(0.0);
    CGeoPoint start(kStartNorth, kStartEast, 30.0);
    m_simulator->ChangeSimulatorPos(start);

    // The machine has no implement: it measures with a point of its body, at the receiver.
    m_machine->AddBodyPoint(L"Ground", CGeoPoint(0.0, 0.0, 0.0));
    std::vector<CMachine::TopoChoice> choices;
    m_machine->GetTopoChoices(choices);
    ASSERT_FALSE(choices.empty());
    ASSERT_EQ(choices.front().name, CString(L"Ground"));
    m_machine->SetTopoPOI(choices.front().name, choices.front().implement);

    CAutoTopoSurvey& survey = Survey();
    survey.SetStoreLinger(0);
    survey.SetLayer(layer);
    survey.SetSurvey(TopoSurveyPoints, TopoModeDistance);
    survey.SetMinimunDistance(spacing);
    survey.SetSite(&project);
    ASSERT_TRUE(survey.Start()) << "a GNSS receiver allows automatic topo";
  }

  void Drive(int metres, std::uint32_t expected)
  {
    m_machine->Attach(m_window);
    m_machine->OpenComms();
    ASSERT_TRUE(m_clock.AwaitWaits(1));
    // A metre a tick; the survey has taken a shot at each tick's position before the next tick
    // (passes that ran meanwhile may have taken more shots where the machine was).
    auto tick = [&](int metre) {
      ASSERT_TRUE(m_clock.Cycle());
      const double north = kStartNorth + metre;
      ASSERT_TRUE(m_windows.PumpUntil([&] { return m_machine->ShotAt(north); }))
          << "no shot at " << north << "; shots at " << m_machine->Shots();
    };
    tick(0); // the start position
    m_simulator->SetSimulatorVelocity(5.0);
    for (int metre = 1; metre <= metres; ++metre)
      tick(metre);
    m_simulator->SetSimulatorVelocity(0.0);
    // Standing still, the passes hand the last waiting shots to the storage thread. Once they are
    // stored no more passes run: each would start the storage thread again, and on a loaded
    // machine the check could find a fresh one running every time.
    CAutoTopoSurvey& survey = Survey();
    ASSERT_TRUE(m_windows.PumpUntil([&] {
      if (survey.GetNumStoredTopoPoints() >= expected)
        return !survey.StoreThreadRunning();
      EXPECT_TRUE(m_clock.Cycle());
      return false;
    })) << survey.GetNumStoredTopoPoints() << " of " << expected << " points stored, "
        << survey.WaitingShots() << " shots waiting; shots at " << m_machine->Shots();
  }

  void Stop()
  {
    m_machine->ShutDownEventThread(false);
    Survey().Stop();
    m_stopped = true;
  }

  SurveyedGenericElevation& Machine() { return *m_machine; }
  CAutoTopoSurvey& Survey() { return *m_machine->GetAutoTopoSurvey(); }
  CGeoSurface& Design() { return *m_design; }

private:
  simtest::ScopedLocalization m_localization{simtest::ScopedLocalization::Calibrated};
  std::unique_ptr<CXMLMachineFile> m_file;
  std::unique_ptr<CGeoSurface> m_design;
  dovreltest::SteppedClock m_clock;
  MachineWindows m_windows;
  CWnd* m_window = nullptr;
  std::unique_ptr<SurveyedGenericElevation> m_machine;
  CGPSSimulator* m_simulator = nullptr;
  bool m_stopped = false;
};

} // namespace rigvanetest
