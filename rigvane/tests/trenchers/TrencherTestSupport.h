// Trencher machine files as fixtures: a header and whichever of the records the trencher models
// read and write, and the file's text for comparisons.
#pragma once

#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "rigvane/trenchers/Trencher.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trenchertest {

struct TrencherFileSpec {
  CString model; // the trencher record's model
  bool hasTrencher = true;
  bool hasDimensions = true;
  bool hasPropulsion = true;
  std::optional<XMLGPS> gps = XMLGPS{};
  std::vector<XMLImplement> implements = {NamedImplement(L"Trench Chain", 0.6)};

  static XMLImplement NamedImplement(const CString& name, double width)
  {
    XMLImplement implement;
    implement.Name = name;
    implement.Type = L"StandardTrencher";
    implement.Width = width;
    implement.Length = 0.35;
    implement.RightOffset = -0.2;
    return implement;
  }
};

inline std::unique_ptr<CXMLMachineFile> MakeTrencherFile(const TrencherFileSpec& spec)
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Name = L"Trencher One";
  header.Type = L"Trencher";
  file->CreateHeader(header);
  if (spec.hasTrencher) {
    XMLTrencher trencher;
    trencher.Model = spec.model;
    trencher.BoomLength = 2.75;
    trencher.BodySensor.NodeID = 3;
    trencher.BoomSensor.NodeID = 4;
    file->CreateRecord(trencher);
  }
  if (spec.hasDimensions) {
    XMLVehicleDimensions dimensions;
    dimensions.Length = 7.5;
    file->CreateRecord(dimensions);
  }
  for (const XMLImplement& implement : spec.implements)
    file->CreateRecord(implement);
  if (spec.gps)
    file->CreateRecord(*spec.gps);
  if (spec.hasPropulsion) {
    XMLPropulsion propulsion;
    propulsion.Type = L"TwoTrack";
    propulsion.TrackLength = 3.0;
    propulsion.Offsets = {{L"Left Leg", 1.0, -1.0}, {L"Right Leg", 1.0, 1.0}, {L"Rear Leg", -2.0, 0.0}};
    file->CreateRecord(propulsion);
  }
  return file;
}

inline std::string FileText(CXMLMachineFile& file)
{
  const CStringA text = file.WriteToStringUtf8(false);
  return std::string(text.GetString(), static_cast<size_t>(text.GetLength()));
}

// Every implement record of the file, in file order.
inline std::vector<XMLImplement> Implements(CXMLMachineFile& file)
{
  std::vector<XMLImplement> all;
  for (int index = 0;; ++index) {
    XMLImplement implement;
    implement.Name.Empty();
    if (!file.ExtractRecord(implement, index))
      return all;
    all.push_back(implement);
  }
}

struct Layout {
  CString sensorName = L"Boom";
  CString mountedOn = L"Boom";
  CString sensorInput;
  bool pivotFloats = false;
  CString model;
  CString implementType = L"StandardTrencher";
  double mainOffsetAhead = -1.0;
  double auxOffsetAhead = -1.0;
  double mainOffsetRight = 0.0;
  double auxOffsetRight = 0.0;
  double trackPivotOffset = 1.0;
  double trackLength = 1.5;
};

inline Layout Mount(const wchar_t* sensorName, const wchar_t* mountedOn, bool pivotFloats = false)
{
  Layout layout;
  layout.sensorName = sensorName;
  layout.mountedOn = mountedOn;
  layout.pivotFloats = pivotFloats;
  return layout;
}

// A trencher machine file of one layout: the header, the receiver record, the trencher record
// with body and boom inclinometers on nodes 3 and 4, one implement and the propulsion.
inline std::unique_ptr<CXMLMachineFile> LayoutFile(const Layout& layout)
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Name = L"Trencher One";
  header.Type = CTrencher::StaticIdentifier();
  header.CurrentSensorInput = layout.sensorInput;
  header.CurrentMountPoint = layout.sensorName;
  file->CreateHeader(header);
  XMLGPS gps;
  gps.Name = layout.sensorName;
  gps.MountedOn = layout.mountedOn;
  file->CreateRecord(gps);
  XMLTrencher trencher;
  trencher.Model = layout.model;
  trencher.BoomLength = 2.5;
  trencher.BoomPivotFloats = layout.pivotFloats;
  trencher.MainOffsetRight = layout.mainOffsetRight;
  trencher.AuxOffsetRight = layout.auxOffsetRight;
  trencher.TrackPivotOffset = layout.trackPivotOffset;
  trencher.MainOffsetAhead = layout.mainOffsetAhead;
  trencher.AuxOffsetAhead = layout.auxOffsetAhead;
  trencher.BodySensor.NodeID = 3;
  trencher.BoomSensor.NodeID = 4;
  file->CreateRecord(trencher);
  XMLImplement implement = TrencherFileSpec::NamedImplement(L"Chain", 0.6);
  implement.Type = layout.implementType;
  file->CreateRecord(implement);
  XMLPropulsion propulsion;
  propulsion.TrackLength = layout.trackLength;
  propulsion.Offsets = {{L"Left Leg", 1.0, -1.0}, {L"Right Leg", 1.0, 1.0}};
  file->CreateRecord(propulsion);
  return file;
}

} // namespace trenchertest
