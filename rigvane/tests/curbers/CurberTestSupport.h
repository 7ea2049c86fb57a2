// Curber machine files as fixtures: a header with the layout's texts and whichever of the records
// the curber reads, and the machine made from them by the factory.
#pragma once

#include "pemrin/SensorMountPoint.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "platform/base/CodePage.h"
#include "rigvane/curbers/Curber.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/tests/support/HostObjectSeed.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace curbertest {

struct CurberFileSpec {
  CString sensorType = L"pzGPS";
  CString positionInput;
  CString sensorInput;
  CString controlType;
  SensorMountPoint mount = SMP_MOLD;
  // The propulsion record's identifier; none writes no record.
  std::optional<CString> propulsion = CString(L"3Track");
  std::optional<XMLPositionSensor> positionSensor;
  std::optional<bool> use125k;
  std::vector<CString> totalStations;
  std::optional<XMLTervascLPS> tervasc;
  std::optional<XMLCurber> curber;
};

// Every sensor layout the tests build seeds the host-object fuzz target with its file, one seed
// per layout (sensor type, position input, mount point and tracks), as a host object stores it.
inline void LeaveHostObjectSeed(const CurberFileSpec& layout, CXMLMachineFile& file)
{
  rigvanetest::LeaveHostObjectSeed(
      "curber-" + platform::ToUtf8(layout.sensorType) + "-" +
          platform::ToUtf8(layout.positionInput.IsEmpty() ? CString(L"none") : layout.positionInput) + "-" +
          platform::ToUtf8(IdentifierFromSensorMountPoint(layout.mount)) + "-" +
          platform::ToUtf8(layout.propulsion ? *layout.propulsion : CString(L"notracks")),
      file);
}

inline std::unique_ptr<CXMLMachineFile> MakeCurberFile(const CurberFileSpec& spec)
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Name = L"Curber 2";
  header.Type = L"Curber";
  header.CurrentSensorType = spec.sensorType;
  header.CurrentPositionInput = spec.positionInput;
  header.CurrentSensorInput = spec.sensorInput;
  header.CurrentControlType = spec.controlType;
  header.CurrentMountPoint = IdentifierFromSensorMountPoint(spec.mount);
  file->CreateHeader(header);
  file->ModifyHeader(header, 0);
  if (spec.propulsion) {
    XMLPropulsion propulsion;
    propulsion.Type = *spec.propulsion;
    if (*spec.propulsion == L"4Track")
      propulsion.Offsets = {{L"Front Left Leg", 2.0, -1.0},
                            {L"Front Right Leg", 2.0, 1.5},
                            {L"Rear Left Leg", -2.5, -1.0},
                            {L"Rear Right Leg", -2.5, 1.5}};
    else
      propulsion.Offsets = {{L"Front Left Leg", 2.0, -1.0}, {L"Right Leg", 0.5, 1.5}, {L"Rear Left Leg", -2.5, -1.0}};
    file->CreateRecord(propulsion);
  }
  if (spec.positionSensor)
    file->CreateRecord(*spec.positionSensor);
  if (spec.use125k) {
    XMLGomacoGPlus gplus;
    gplus.Use125k = *spec.use125k;
    file->CreateRecord(gplus);
  }
  for (const CString& name : spec.totalStations) {
    XMLTotalStation station;
    station.Type = L"TotalStation";
    station.Name = name;
    file->CreateRecord(station);
  }
  if (spec.tervasc)
    file->CreateRecord(*spec.tervasc);
  if (spec.curber)
    file->ModifyRecord(*spec.curber, true, 0);
  LeaveHostObjectSeed(spec, *file);
  return file;
}

// The long-link layout with stations A, B, C (and more when given), B primary and C secondary.
inline CurberFileSpec LongLinkSpec(std::vector<CString> stations = {L"A", L"B", L"C"})
{
  CurberFileSpec spec;
  spec.sensorType = L"TotalStation";
  spec.positionInput = CCurber::kLongLinkInput;
  spec.mount = SMP_DUAL_CURBER;
  spec.totalStations = std::move(stations);
  XMLTervascLPS tervasc;
  tervasc.PrimaryLPSName = L"B";
  tervasc.SecondaryLPSName = L"C";
  tervasc.LeftLPSTransitionRate = 3.5;
  tervasc.RightLPSTransitionRate = 4.5;
  spec.tervasc = tervasc;
  return spec;
}

inline XMLMold Mold(const CString& name, double ahead, double right, double above, double length, double width)
{
  XMLMold mold;
  mold.Name = name;
  mold.Ahead = ahead;
  mold.Right = right;
  mold.Above = above;
  mold.Length = length;
  mold.Width = width;
  return mold;
}

// The machine the factory makes from the file, or null when it is not a curber.
inline std::unique_ptr<CCurber> BuildCurber(CXMLMachineFile& file)
{
  CMachine* machine = CMachineFactory::Instance()->CreateMachine(L"Curber 2", &file);
  auto* curber = dynamic_cast<CCurber*>(machine);
  if (!curber)
    delete machine;
  return std::unique_ptr<CCurber>(curber);
}

// Gives a "Gomaco G+" curber's file the controller record with its steering points (main and
// secondary, off the machine's centre).
inline void AddGPlusSteeringPoints(CXMLMachineFile& file)
{
  XMLGomacoGPlus gplus;
  gplus.SteeringMainX = 0.1;
  gplus.SteeringMainY = -0.5;
  gplus.SteeringSecondaryX = 0.2;
  gplus.SteeringSecondaryY = 1.5;
  file.CreateRecord(gplus);
}

} // namespace curbertest
