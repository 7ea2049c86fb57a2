// What the snow groomer view programs share: the machine file of the reference machine of the
// groomer's outlines (3.6 m wide, the boom pivot 2.069 m ahead, the antenna on the centre line
// 2.9 m above the ground and 0.619 m behind the outlines' origin, so that every outline stands at
// its own size; the body 3.6 m wide and 1.8 m high), and the report's number formats.
#pragma once

#include "rigvane/smallmachines/SnowGroomer.h"

#include "dovrel/implements/SnowPlough.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "tessam/GeoPoint.h"

#include <cstdio>
#include <memory>
#include <string>

namespace groomerdemo {

// The reference groomer; `elevationImplement` names its primary plough (empty: the blade), and
// `antennaAbove` is its antenna's height above the ground.
inline std::unique_ptr<CXMLMachineFile> ReferenceGroomerFile(const wchar_t* elevationImplement,
                                                             double antennaAbove = 2.9)
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Type = CSnowGroomer::StaticIdentifier();
  header.Name = L"Groomer";
  header.CurrentPositionInput = L"Generic";
  header.CurrentSensorInput = L"None";
  header.CurrentSensorType = L"GPS";
  header.CurrentMountPoint = L"Body";
  header.CurrentControlType = L"None";
  header.ElevationImplement = elevationImplement;
  file->CreateHeader(header);
  XMLImplement blade;
  blade.Name = CSnowGroomer::kBladeName;
  blade.Type = CSnowPlough::StaticIdentifier();
  blade.Width = 3.6;
  XMLOffset3D antenna;
  antenna.Name = CSnowPlough::kRightAntenna;
  antenna.Above = antennaAbove;
  antenna.Ahead = 0.619;
  antenna.Right = -1.8;
  blade.PointsOfInterest.push_back(antenna);
  file->CreateRecord(blade);
  XMLSnowGroomer record;
  record.BoomPivotAhead = 2.069;
  file->CreateRecord(record);
  file->CreateDoubleElement(L"ToFront", 3.569);
  // The body as wide as the blade, so that the boom pivot lies on the centre line.
  XMLVehicleDimensions dimensions;
  dimensions.Width = 3.6;
  dimensions.Height = 1.8;
  file->CreateRecord(dimensions);
  return file;
}

// "<north>,<east>,<elevation>" in grid, 4 decimals.
inline std::string Point(CGeoPoint p)
{
  char text[96];
  std::snprintf(text, sizeof text, "%.4f,%.4f,%.4f", p.Northing(), p.Easting(), p.Elevation());
  return text;
}

inline std::string Number(double value, int decimals = 4)
{
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

} // namespace groomerdemo
