// What the automatic topo survey tests share: a position sensor whose validity and sensor type a
// test sets, a machine that hands out the topo points a test scripts and steps its survey as the
// event thread does, a test clock for the shot times, and a design file with one point layer.
#pragma once

#include "project/QJ3File.h"
#include "rigvane/dialogs/AutoTopoSurvey.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "testsupport/WaitFor.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

namespace rigvanetest {

// A position sensor of a given type whose position is valid while `valid` holds.
class ShotSensor : public CNoPositionSensor {
public:
  bool PositionDataValid(CString& reason, bool) override
  {
    reason = valid.load() ? CString() : CString(L"no fix");
    return valid.load();
  }
  CString GetSensorType() override
  {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_type;
  }
  void SetType(const CString& type)
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_type = type;
  }
  std::atomic<bool> valid{true};

private:
  std::mutex m_lock;
  CString m_type = L"GPS";
};

// A machine whose topo points are the ones the test sets, with the scripted sensor as primary.
class ShotMachine : public RecordingMachine {
public:
  explicit ShotMachine(CXMLMachineFile& file) : RecordingMachine(L"Test", file) { m_primarySensor = &sensor; }
  ~ShotMachine() override
  {
    // The survey goes before the sensor it asks.
    delete m_autoTopoSurvey;
    m_autoTopoSurvey = nullptr;
    m_primarySensor = m_noPositionSensor;
  }

  CPositionSensor* PrimarySensor() override { return &sensor; }
  bool CanDoAutoTopoSurvey() override { return canSurvey.load(); }
  bool GetTopoPoints(std::vector<CGeoPoint>& points) override
  {
    std::lock_guard<std::mutex> hold(m_lock);
    points.insert(points.end(), m_points.begin(), m_points.end());
    return true;
  }
  // The machine's topo points from now on.
  void SetPoints(std::vector<CGeoPoint> points)
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_points = std::move(points);
  }
  void SetPoint(double north, double east, double elevation)
  {
    SetPoints({CGeoPoint(north, east, elevation)});
  }
  CAutoTopoSurvey& Survey() { return *GetAutoTopoSurvey(); }
  using CMachine::StepAutoTopoSurvey;
  using CMachine::UpdateVeskMachineData;

  ShotSensor sensor;
  std::atomic<bool> canSurvey{true};

private:
  std::mutex m_lock;
  std::vector<CGeoPoint> m_points;
};

// The clock of the shot times, in ms since 1970, moved by the test.
class ShotClock {
public:
  std::function<std::uint64_t()> Source()
  {
    return [this] { return m_now.load(); };
  }
  void Set(std::uint64_t now) { m_now.store(now); }
  void Advance(std::uint64_t ms) { m_now.fetch_add(ms); }
  std::uint64_t Now() const { return m_now.load(); }

private:
  std::atomic<std::uint64_t> m_now{1'700'000'000'000ull};
};

// A design file with one point layer, "Topo", whose next point name is "1".
struct TopoProject {
  TopoProject() { layer = file.CreateNewLayer(L"Topo", 1, L"1", L""); }
  // Read under the file's lock: a storage thread may be writing.
  std::uint32_t Points() const
  {
    CQJ3File::Lock hold(file);
    return file.NumberOfPoints(layer, 1);
  }
  geo_nee Point(std::uint32_t index)
  {
    CQJ3File::Lock hold(file);
    return file.PointNEZ(layer, index);
  }
  std::uint32_t Flags(std::uint32_t index) const
  {
    CQJ3File::Lock hold(file);
    return file.PointFlags(layer, index);
  }
  int AddPoint(double north, double east, double elevation)
  {
    CGeoPoint p(north, east, elevation);
    return file.AddPointBasic(L"", L"", p, layer, qjfile_PtGrid, 0, 6);
  }

  CQJ3File file;
  std::uint16_t layer = 0;
};

// A survey of the machine configured on the project's layer, clocked by `clock`, whose storage
// threads end as soon as their batch is stored.
inline void ConfigureSurvey(ShotMachine& machine, TopoProject& project, ShotClock& clock,
                            AutoTopoSurveyType type, AutoTopoSurveyMode mode)
{
  CAutoTopoSurvey& survey = machine.Survey();
  survey.SetClock(clock.Source());
  survey.SetStoreLinger(0);
  survey.SetLayer(project.layer);
  survey.SetSurvey(type, mode);
  survey.SetSite(&project.file);
}

// Waits until the survey has stored `count` shots and no storage thread runs.
inline bool WaitForStored(CAutoTopoSurvey& survey, std::uint32_t count)
{
  return testsupport::WaitFor(
      [&] { return survey.GetNumStoredTopoPoints() >= count && !survey.StoreThreadRunning(); },
      std::chrono::seconds(30));
}

} // namespace rigvanetest
