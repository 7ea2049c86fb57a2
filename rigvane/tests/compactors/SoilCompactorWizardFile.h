// A soil compactor's machine file as its setup wizard writes it: the header, the receiver and the
// drum with the antenna as its one point (10 ft above, 5 ft left of and 10 ft behind the drum's
// edge; a 12 ft drum), shared by the compactor's run and the office's site tests.
#pragma once

#include "dovrel/gnss/GPS.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "rigvane/compactors/Compactor.h"

#include <memory>

namespace soilcompactorfile {

constexpr double kFoot = 1200.0 / 3937.0;
constexpr double kAbove = 10 * kFoot, kRight = -5 * kFoot, kAhead = -10 * kFoot, kDrum = 12 * kFoot;

inline std::unique_ptr<CXMLMachineFile> WizardFile(const wchar_t* name = L"Soil 1")
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Type = CCompactor::StaticIdentifier();
  header.Name = name;
  header.CurrentPositionInput = L"Dostrel-UHF/SS";
  header.CurrentSensorInput = L"None";
  header.CurrentSensorType = CGPS::StaticIdentifier();
  file->CreateHeader(header);
  XMLPositionSensor receiver;
  receiver.Name = L"Implement Right";
  receiver.Type = CGPS::StaticIdentifier();
  file->CreateRecord(receiver);
  XMLImplement drum;
  drum.Name = CCompactor::kBladeName;
  drum.Type = L"Fixed Blade";
  drum.Width = kDrum;
  XMLOffset3D antenna;
  antenna.Name = L"Antenna";
  antenna.Above = kAbove;
  antenna.Right = kRight;
  antenna.Ahead = kAhead;
  drum.PointsOfInterest = {antenna};
  file->CreateRecord(drum);
  return file;
}

} // namespace soilcompactorfile
