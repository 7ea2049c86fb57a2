// A machine for the position-query tests whose points and answers the test sets: its named
// points in order, its primary point's name, and positions that follow the last sample fed to
// it (point i at easting + 10 (i + 1), the primary point at easting + 0.5), so a test sees which
// sample each position was computed from. It records the samples and its own destruction.
#pragma once

#include "pemrin/XMLMachineFile.h"
#include "rigvane/machine/DefaultMachine.h"
#include "rigvane/machine/PointOfInterestName.h"
#include "rigvane/machine/VirtualMachine.h"
#include "tessam/GeoPoint.h"
#include "vesk/data/VeskMachinePosition.h"

#include <memory>
#include <vector>

namespace nimbreltest {

class ScriptedMachine : public CDefaultMachine {
public:
  ScriptedMachine(CXMLMachineFile& file, std::vector<PointOfInterestName> points, CString primary,
                  int* destroyed)
      : CDefaultMachine(L"Scripted", file), m_points(std::move(points)), m_primary(primary),
        m_destroyed(destroyed)
  {
  }
  ~ScriptedMachine() override
  {
    if (m_destroyed)
      ++*m_destroyed;
  }

  using CDefaultMachine::GetPOINames;
  void GetPOINames(std::vector<PointOfInterestName>& list) override
  {
    list.insert(list.end(), m_points.begin(), m_points.end());
  }
  CString GetPrimaryPOIName() override { return m_primary; }
  using CDefaultMachine::PrimaryPointOfInterest;
  bool PrimaryPointOfInterest(CGeoPoint& point, bool) override
  {
    point = CGeoPoint(Last().northing, Last().easting + 0.5, Last().elevation);
    return true;
  }
  CGeoPoint CalculatePOIPosition(const CString& implement, const CString& name) override
  {
    for (std::size_t i = 0; i < m_points.size(); ++i)
      if (m_points[i].implementName == implement && m_points[i].poiName == name)
        return CGeoPoint(Last().northing, Last().easting + 10.0 * static_cast<double>(i + 1),
                         Last().elevation);
    return CGeoPoint(-1, -1, -1);
  }
  void UpdateFromVeskMachineData(const qelv_vesk::VeskMachinePosition& record) override
  {
    fed.push_back(record);
  }

  qelv_vesk::VeskMachinePosition Last() const
  {
    return fed.empty() ? qelv_vesk::VeskMachinePosition{} : fed.back();
  }

  std::vector<qelv_vesk::VeskMachinePosition> fed;

private:
  std::vector<PointOfInterestName> m_points;
  CString m_primary;
  int* m_destroyed;
};

// A virtual machine around a scripted one (the form the query's machines have).
inline CVirtualMachine* NewScriptedMachine(std::vector<PointOfInterestName> points, CString primary = L"",
                                           int* destroyed = nullptr)
{
  CXMLMachineFile file;
  file.NewDocument();
  return new CVirtualMachine(new ScriptedMachine(file, std::move(points), primary, destroyed));
}

inline ScriptedMachine& Scripted(CVirtualMachine& machine)
{
  return *static_cast<ScriptedMachine*>(machine.Machine());
}

} // namespace nimbreltest
