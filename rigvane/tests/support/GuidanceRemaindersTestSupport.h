// What the tests of the offset spreading, the site's per-surface iterators, the observation
// requests and the control condition share: the site's control flag and project set for one test
// and put back afterwards, and a scripted sensor that lowers an observation as a receiver does.
#pragma once

#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "rigvane/tests/support/MachineGuidanceTestSupport.h"

#include <vector>

namespace rigvanetest {

// The site's control flag for one test.
class ScopedSiteControlFlag {
public:
  explicit ScopedSiteControlFlag(bool on) : m_previous(CSiteParameters::Instance()->ControlFlag())
  {
    CSiteParameters::Instance()->SetControlFlag(on);
  }
  ~ScopedSiteControlFlag() { CSiteParameters::Instance()->SetControlFlag(m_previous); }
  ScopedSiteControlFlag(const ScopedSiteControlFlag&) = delete;
  ScopedSiteControlFlag& operator=(const ScopedSiteControlFlag&) = delete;

private:
  bool m_previous;
};

// A project of the test's own as the site's project, with no per-surface iterators; the site's
// project and iterators come back afterwards.
class ScopedSiteProject {
public:
  ScopedSiteProject()
  {
    CSiteParameters* site = CSiteParameters::Instance();
    m_previousProject = site->m_pProject;
    m_previousIterators = site->m_pSurfaceIterators;
    site->m_pProject = &project;
    site->m_pSurfaceIterators = nullptr;
  }
  ~ScopedSiteProject()
  {
    CSiteParameters* site = CSiteParameters::Instance();
    site->m_pProject = m_previousProject;
    site->m_pSurfaceIterators = m_previousIterators;
  }
  ScopedSiteProject(const ScopedSiteProject&) = delete;
  ScopedSiteProject& operator=(const ScopedSiteProject&) = delete;

  CQJ3File project;

private:
  CQJ3File* m_previousProject = nullptr;
  CGeoSurfaceIterator* m_previousIterators = nullptr;
};

// The scripted sensor lowering an observed point by the height it is given, as a receiver does,
// and remembering the heights.
class ReducingPositionSensor : public ScriptedPositionSensor {
public:
  using ScriptedPositionSensor::ReduceObservation;
  using ScriptedPositionSensor::ScriptedPositionSensor;
  void ReduceObservation(SensorObservation& observation, double height) override
  {
    reductions.push_back(height);
    observation.point.SetGridElevation(observation.point.Elevation() - height);
  }
  std::vector<double> reductions;
};

// The guidance machine with the control condition opened.
class RemaindersMachine : public GuidanceMachine {
public:
  using CMachine::CalcControlConditionNotMet;
  using GuidanceMachine::GuidanceMachine;
};

} // namespace rigvanetest
