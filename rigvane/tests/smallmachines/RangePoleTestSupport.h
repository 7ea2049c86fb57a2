// What the range pole tests share: fixture machine files naming the pole's sensor, its tilt
// record and its dimensions, and the pole made by the factory as the program makes it.
#pragma once

#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "rigvane/machine/MachineFactory.h"
#include "platform/base/CodePage.h"
#include "rigvane/smallmachines/RangePole.h"
#include "rigvane/tests/support/HostObjectSeed.h"

#include <memory>
#include <optional>

namespace rangepoletest {

constexpr double kDegree = 3.14159265358979323846 / 180.0;
// Marks a missing value, such as a cut/fill without a surface or a site without a rotation. It is
// distinct from 0.0, which is a real value, and is compared exactly.
constexpr double kNoValue = 2e-308;
constexpr const wchar_t* kPoleName = L"Survey Pole";
constexpr const wchar_t* kStation = L"Harbisk";

// An empty type or an unset optional means that PoleFile writes no such record, so a default spec
// yields a file with a header only.
struct PoleFileSpec {
  // The "Pole" sensor: a receiver of this type with this antenna, or a total station model.
  CString receiverType;
  CString antennaType = L"Halvex Ivrosk";
  CString stationType;
  std::optional<CString> tiltType;
  std::optional<XMLRangePoleDimensions> dimensions;
};

inline std::unique_ptr<CXMLMachineFile> PoleFile(const PoleFileSpec& spec)
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Type = CRangePole::StaticIdentifier();
  header.Name = kPoleName;
  // The header says "GPS" for station files too. The tests still get a total station from them, so
  // the sensor record decides and not this field.
  header.CurrentSensorType = L"GPS";
  file->CreateHeader(header);
  if (!spec.receiverType.IsEmpty()) {
    XMLGPS gps;
    // This name ties the record to the pole. The station record below uses the same one.
    gps.Name = CRangePole::kSensorName;
    gps.Type = spec.receiverType;
    gps.MountedOn = L"Top of Pole";
    gps.Antenna.Type = spec.antennaType;
    gps.Antenna.Name = L"Main";
    file->CreateRecord(gps);
  }
  if (!spec.stationType.IsEmpty()) {
    XMLTotalStation station;
    station.Name = CRangePole::kSensorName;
    station.Type = spec.stationType;
    file->CreateRecord(station);
  }
  if (spec.tiltType) {
    XMLSlopeSensor tilt;
    tilt.Name = CRangePole::kTiltRecordName;
    tilt.Type = *spec.tiltType;
    file->CreateRecord(tilt);
  }
  if (spec.dimensions)
    file->CreateRecord(*spec.dimensions);
  // The label is built from the parts of the spec: a plain Receiver(L"GPS") gives
  // "rangepole-GPS--notilt", with the empty station type between the two dashes.
  rigvanetest::LeaveHostObjectSeed("rangepole-" + platform::ToUtf8(spec.receiverType) + "-" +
                                       platform::ToUtf8(spec.stationType) + "-" +
                                       platform::ToUtf8(spec.tiltType ? *spec.tiltType : CString(L"notilt")) +
                                       (spec.dimensions ? "-dimensions" : ""),
                                   *file);
  return file;
}

inline std::unique_ptr<CRangePole> MakePole(CXMLMachineFile& file)
{
  // The factory hands over a raw pointer that the caller owns. It can be null, so the tests check
  // the result before using it.
  return std::unique_ptr<CRangePole>(CMachineFactory::Instance()->CreateRangePole(kPoleName, &file));
}

inline PoleFileSpec Receiver(const wchar_t* type, const wchar_t* antenna = L"Halvex Ivrosk")
{
  PoleFileSpec spec;
  spec.receiverType = type;
  spec.antennaType = antenna;
  return spec;
}

inline PoleFileSpec Station(const wchar_t* model)
{
  PoleFileSpec spec;
  // The receiver type stays empty, so the file gets the station record alone.
  spec.stationType = model;
  return spec;
}

} // namespace rangepoletest
