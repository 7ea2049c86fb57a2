// What the station simulators' tests set around a simulator: a flat design plane made the
// project's current surface, and a follower, a simulated sensor of the machine that goes where it
// is moved.
#pragma once

#include "dovrel/sensor/PositionSensorSimulator.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "tessam/GeoPlane.h"

#include <vector>

namespace tstest {

// A flat plane at (north, east, elevation) made the project's current surface while it lives.
class ProjectPlane {
public:
  ProjectPlane(double north, double east, double elevation)
  {
    auto* plane = new CGeoPlane();
    plane->SetFlatPlane(geo_nee{north, east, elevation});
    plane->SetValid(1);
    plane->SetActive(1);
    CQJ3File* project = CSiteParameters::Instance()->m_pProject;
    project->AddPlane(plane, 0, 0, 0, 0);
    project->SetCurrentSurfaceIndex(0, geosurf_None); // the project's current surface of any kind
  }
  ~ProjectPlane() { CSiteParameters::DestroyInstance(); }
  ProjectPlane(const ProjectPlane&) = delete;
  ProjectPlane& operator=(const ProjectPlane&) = delete;
};

// A simulated sensor named `name` that goes where it is moved, counting the moves.
class FollowerSim : public CPositionSensorSimulator {
public:
  FollowerSim(CXMLMachineFile& file, CGeoPoint start, const CString& name = L"Implement Right")
      : CPositionSensorSimulator(name, file, nullptr, start, None())
  {
    m_strName = name;
  }
  void ChangeSimulatorPos(CGeoPoint& point) override
  {
    m_ptPosition = point;
    ++moves;
  }
  int moves = 0;

private:
  static std::vector<CPositionSensorSimulator*>& None()
  {
    static std::vector<CPositionSensorSimulator*> none;
    return none;
  }
};

} // namespace tstest
