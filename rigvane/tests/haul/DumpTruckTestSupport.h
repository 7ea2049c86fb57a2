// What the dump truck's drawing, simulator, dialog and run tests share: a truck file with a cab
// receiver of a given kind and optional body dimensions, and a clock on which a simulator never
// ticks by itself.
#pragma once

#include "dovrel/sensor/SensorClock.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "platform/base/Sync.h"
#include "rigvane/haul/DumpTruck.h"
#include "rigvane/tests/support/MachineFactoryTestSupport.h"

#include <memory>

namespace dumptrucktest {

struct TruckSpec {
  CString receiver;     // the cab receiver's identifier; empty: no receiver record
  double length = 0.0;  // body dimensions; 0: no "Dimensions" record
  double width = 0.0;
  double height = 0.0;
};

inline std::unique_ptr<CXMLMachineFile> TruckFile(const TruckSpec& spec)
{
  rigvanetest::MachineFileSpec file;
  file.header.Name = L"Truck 5";
  file.header.Type = CDumpTruck::StaticIdentifier();
  auto out = rigvanetest::MakeMachineFile(file);
  if (!spec.receiver.IsEmpty()) {
    XMLGPS gps;
    gps.Name = L"Cab";
    gps.Type = spec.receiver;
    gps.MountedOn = L"Cab";
    out->CreateRecord(gps);
  }
  if (spec.length > 0.0) {
    XMLVehicleDimensions dimensions;
    dimensions.Length = spec.length;
    dimensions.Width = spec.width;
    dimensions.Height = spec.height;
    out->CreateRecord(dimensions);
  }
  return out;
}

template <class Truck = CDumpTruck> std::unique_ptr<Truck> MakeTruck(CXMLMachineFile& file)
{
  auto truck = std::make_unique<Truck>(L"Truck 5", file);
  truck->UpdateParametersFromXML(file);
  return truck;
}

// A clock on which a simulator never ticks: a wait of the tick's length ends only when its event
// (the simulator's stop) is signalled; any other wait ends at once.
class HeldTickClock : public CSensorClock {
public:
  static constexpr DWORD kTickMs = 777;
  DWORD Wait(HANDLE event, DWORD ms) const override
  {
    return ::WaitForSingleObject(event, ms == kTickMs ? INFINITE : 0) == WAIT_OBJECT_0 ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
  }
};

} // namespace dumptrucktest
