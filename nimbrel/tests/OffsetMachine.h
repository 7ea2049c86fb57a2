// A scripted machine whose named points sit at fixed offsets from the sensor position of the
// last sample fed to it, as a machine's implement edges and primary point follow its antenna:
// a test gives each point (an "Implement Left" and "Implement Right" pair, a primary point, or
// any other spelling) its easting, northing and elevation offsets and knows where the query
// will find it.
#pragma once

#include "nimbrel/tests/ScriptedMachine.h"

#include <vector>

namespace nimbreltest {

struct OffsetPoint {
  PointOfInterestName name;
  double easting = 0, northing = 0, elevation = 0;
};

class OffsetMachine : public ScriptedMachine {
public:
  OffsetMachine(CXMLMachineFile& file, std::vector<OffsetPoint> points, CString primary)
      : ScriptedMachine(file, Names(points), primary, nullptr), m_offsets(std::move(points))
  {
  }

  CGeoPoint CalculatePOIPosition(const CString& implement, const CString& name) override
  {
    for (const OffsetPoint& p : m_offsets)
      if (p.name.implementName == implement && p.name.poiName == name)
        return CGeoPoint(Last().northing + p.northing, Last().easting + p.easting,
                         Last().elevation + p.elevation);
    return CGeoPoint(-1, -1, -1);
  }

private:
  static std::vector<PointOfInterestName> Names(const std::vector<OffsetPoint>& points)
  {
    std::vector<PointOfInterestName> names;
    for (const OffsetPoint& p : points)
      names.push_back(p.name);
    return names;
  }

  std::vector<OffsetPoint> m_offsets;
};

inline CVirtualMachine* NewOffsetMachine(std::vector<OffsetPoint> points, CString primary)
{
  CXMLMachineFile file;
  file.NewDocument();
  return new CVirtualMachine(new OffsetMachine(file, std::move(points), primary));
}

} // namespace nimbreltest
