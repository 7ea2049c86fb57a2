/*
 * Turns the machine file's sensor, control and position choices into one named deployment for the
 * control box, with the properties that go along with it. UploadDeployment picks the name and lets
 * the two Add helpers fill a local specification, which reaches the manager only if a name was
 * found. Choices without a deployment return false before the manager is called, and the
 * half-filled specification is dropped.
 */
#include "rigvane/graders/MotorGraderDeployment.h"

#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/radio/McRadio.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "platform/base/CodePage.h"
#include "runtime_client/DeploymentSpecification.h"

#include <string>

namespace MotorGraderDeployment {

namespace {

constexpr const wchar_t* kCatControl = L"Farnook CAT";
constexpr const wchar_t* kLongRangeBluetooth = L"LRBluetooth";

// A text shorter than the prefix never matches. The prefix test lets a connection type with
// further characters after "LRBluetooth" count as well.
bool StartsWith(const CString& text, const wchar_t* prefix)
{
  const int length = static_cast<int>(std::char_traits<wchar_t>::length(prefix));
  return text.GetLength() >= length && text.Left(length) == prefix;
}

bool ControlBoxPositionInput(const CString& input) { return input == L"Dostrel-SLR4" || input == L"Hublen-SLR4"; }

// The three orientations of the CAT blade control from the file's record (its defaults without one).
void AddOrientations(CXMLMachineFile& file, mc::DeploymentSpecification& specification)
{
  XMLVerevedod record;
  file.ExtractRecord(record, 0);
  // The roll is written negated and the other two as stored: a record with the three inversions
  // off gives true, false, false.
  specification.ComponentProperties("blade_roll")["orientation"] = !record.InvertCrossSlope;
  specification.ComponentProperties("blade_rotation")["orientation"] = record.InvertRotation;
  specification.ComponentProperties("body_pitch")["orientation"] = record.InvertMainSlope;
}

// On a long-range Bluetooth port the box's total-station component gets the device address and
// authorisation code of the grader's station.
void AddTotalStationConnection(CXMLMachineFile& file, const CString& sensorType, const CString& mountPoint,
                               mc::DeploymentSpecification& specification)
{
  XMLTotalStation station;
  station.Name = sensorType;
  station.MountedOn = mountPoint;
  // The record is looked up by the name and mount set above. Leaving here, before
  // ComponentProperties is called, keeps an empty total_station entry out of the document.
  if (!file.ExtractRecord(station, 0) || !StartsWith(station.Comms.ConnectionType, kLongRangeBluetooth))
    return;
  Json::Value& connection = specification.ComponentProperties("total_station")["connection"];
  connection["mac_address"] = AnsiText(station.Comms.LRBluetoothMACAddress);
  connection["auth_code"] = AnsiText(station.Comms.LRBluetoothPIN);
}

} // namespace

std::string AnsiText(const CString& text)
{
  // Plain ASCII comes back unchanged from the round trip; only characters outside the code page
  // are altered.
  const std::string ansi = platform::ToAnsi(text.GetString(), static_cast<std::size_t>(text.GetLength()));
  const std::wstring back = platform::FromAnsi(ansi.data(), ansi.size());
  return platform::ToUtf8(CString(back.c_str()));
}

bool UploadDeployment(mc::DeploymentManager* manager, const CString& controlType, const CString&,
                      const CString& positionInput, const CString& sensorType, const CString& mountPoint,
                      CXMLMachineFile& file, const XMLGNSSRadio& radio)
{
  if (!manager)
    return false;
  // An object from the start: with nothing to add the box gets "{}" and keeps its template whole.
  mc::DeploymentSpecification specification{Json::Value(Json::objectValue)};
  const char* name = nullptr;
  // Without a total station only the CAT control has a deployment, and the position input is not
  // looked at; the radio type then chooses between two names.
  if (sensorType != CTotalStation::StaticIdentifier()) {
    if (controlType != kCatControl)
      return false;
    AddOrientations(file, specification);
    name = radio.RadioType == mc::CFH915::StaticIdentifier() ? kCatDualGpsFH915 : kCatDualGps;
  } else {
    AddTotalStationConnection(file, sensorType, mountPoint, specification);
    if (controlType == kCatControl) {
      AddOrientations(file, specification);
      name = kCatTervascLps;
    } else if (ControlBoxPositionInput(positionInput)) {
      // This deployment has no CAT blade control, so no orientations are added; only the station
      // link may be present.
      name = kTervascLps;
    } else {
      return false;
    }
  }
  manager->AddToDeployment(name, specification);
  return true;
}

} // namespace MotorGraderDeployment
