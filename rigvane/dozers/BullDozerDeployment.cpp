#include "rigvane/dozers/BullDozerDeployment.h"

#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/mc/InclinometerEnumerator.h"
#include "dovrel/radio/McRadio.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/base/CodePage.h"
#include "rigvane/dozers/DeploymentInclinometers.h"
#include "rigvane/dozers/SensorConfigUpdater.h"
#include "runtime_client/DeploymentSpecification.h"

#include <memory>
#include <string>

namespace BullDozerDeployment {

namespace {

constexpr const wchar_t* kControlBoxSensorInput = L"Dostrel-SLR4";
constexpr const wchar_t* kCatControl = L"Farnook CAT";
constexpr const wchar_t* kLongRangeBluetooth = L"LRBluetooth";

bool StartsWith(const CString& text, const wchar_t* prefix)
{
  const int length = static_cast<int>(std::char_traits<wchar_t>::length(prefix));
  return text.GetLength() >= length && text.Left(length) == prefix;
}

// The total-station record named like the current sensor type; on a long-range Bluetooth port
// the box's total-station component gets the device address and authorisation code. The JSON
// document the box takes is UTF-8, so the texts go in as UTF-8.
void AddTotalStationConnection(CXMLMachineFile& file, const XMLMachine& header,
                               mc::DeploymentSpecification& specification)
{
  XMLTotalStation station;
  station.Name = header.CurrentSensorType;
  if (!file.ExtractRecord(station, 0) || !StartsWith(station.Comms.ConnectionType, kLongRangeBluetooth))
    return;
  Json::Value& connection = specification.ComponentProperties("total_station")["connection"];
  connection["mac_address"] = platform::ToUtf8(station.Comms.LRBluetoothMACAddress);
  connection["auth_code"] = platform::ToUtf8(station.Comms.LRBluetoothPIN);
}

// The deployment the choices call for; null when they have none.
const char* DeploymentName(CXMLMachineFile& file, const XMLMachine& header, const XMLGPS& gps,
                           mc::DeploymentSpecification& specification)
{
  if (header.CurrentSensorType != CTotalStation::StaticIdentifier()) {
    if (header.CurrentControlType != kCatControl)
      return nullptr;
    return gps.Radio.RadioType == mc::CFH915::StaticIdentifier() ? kCatDualGpsFH915 : kCatDualGps;
  }
  AddTotalStationConnection(file, header, specification);
  if (header.CurrentControlType == kCatControl)
    return kCatTervascLps;
  if (header.CurrentPositionInput == L"Dostrel-SLR4" || header.CurrentPositionInput == L"Hublen-SLR4")
    return kTervascLps;
  return nullptr;
}

} // namespace

bool UploadDeployment(mc::DeploymentManager& manager, CXMLMachineFile& file, const XMLGPS& gps)
{
  XMLMachine header;
  if (!file.ExtractHeader(header, 0))
    return false;
  // An object from the start: with nothing to add the box gets "{}" and keeps its template whole.
  mc::DeploymentSpecification specification{Json::Value(Json::objectValue)};
  if (header.CurrentSensorInput == kControlBoxSensorInput) {
    XMLInclinometer inclinometer;
    file.ExtractRecord(inclinometer, 0);
    mc::AddBusInclinometers(manager, false, {&inclinometer}, specification);
  }
  const char* name = DeploymentName(file, header, gps, specification);
  if (!name)
    return false;
  manager.AddToDeployment(name, specification);
  return true;
}

mc::InclinometerEnumerator* InclinometerEnumerator()
{
  return InclinometerEnumerator(mc::DeploymentManager::Instance());
}

mc::InclinometerEnumerator* InclinometerEnumerator(mc::DeploymentManager& manager)
{
  return mc::BusInclinometers(manager, false);
}

mc::SensorConfigUpdater* CreateSensorConfigUpdater(mc::DeploymentManager& manager, const CString& sensorInput,
                                                   const XMLInclinometer& record)
{
  if (sensorInput != kControlBoxSensorInput)
    return nullptr;
  auto* updater = new mc::SensorConfigUpdater(&manager, InclinometerEnumerator(manager));
  updater->AddSensor(kInclinometerSensorName, record);
  return updater;
}

} // namespace BullDozerDeployment
