// The machine's firmware answers: the version text of the about and status pages, assembled from
// the sensor hub's version and the first controller that reports one. The base machine has no
// firmware of its own to check or upgrade.
#include "rigvane/machine/Machine.h"

#include "dovrel/sensor/ControlInterface.h"
#include "dovrel/vendrak/SensorFactory.h"

#include <string>

namespace {

// A hub version shorter than this goes on a line of its own below the label.
constexpr int kHubVersionSameLineLength = 7;

} // namespace

CString CMachine::FirmwareVersion()
{
  CString result(MAKEINTRESOURCE(13417));      // "Firmware version: Unknown"
  const CString label(MAKEINTRESOURCE(13416)); // "Firmware version: "

  CString hub;
  if (vendrak::CSensorFactory::HasInstance()) {
    std::string version;
    if (vendrak::CSensorFactory::Instance().GetMcgFWVersion(version)) {
      hub = CString(version.c_str());
      result = label;
      if (hub.GetLength() < kHubVersionSameLineLength)
        result += L"\r\n";
      result += hub;
    }
  }

  for (CControlInterface* controller : m_controlInterfaces) {
    if (!controller)
      continue;
    const CString version = controller->FirmwareVersion();
    if (version.IsEmpty())
      continue;
    if (!hub.IsEmpty())
      result.Format(14430u, version.GetString(), hub.GetString()); // "Firmware Version: %s\r\nTeskar: %s"
    else
      result = label + version;
    break;
  }
  return result;
}

FirmwareStatus CMachine::CheckFirmware()
{
  return static_cast<FirmwareStatus>(0);
}

bool CMachine::UpgradeFirmware(bool, CWnd*, unsigned)
{
  return false;
}
