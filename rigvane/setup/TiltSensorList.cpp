#include "rigvane/setup/TiltSensorList.h"

#include "dovrel/vendrak/ControlMessages.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/ComboBox.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "rigvane/setup/MachineNetworkSettings.h"

#include <cstdint>
#include <vector>

namespace tilt_sensors {

bool NamesNode(DWORD node)
{
  return node != kNoNode && node != kNullNode;
}

int Fill(VU21ComboBox& list, bool fromHub, DWORD recordNode, const TakesSelection& takes,
         bool plainNumberTakesSelection)
{
  if (!list.GetSafeHwnd())
    return -1;
  const int current = list.GetCurSel();
  const DWORD noted = current >= 0 ? static_cast<DWORD>(list.GetItemData(current)) : kNoNode;
  list.ResetContent();
  list.AddString(L"?", 0, kNoNode);

  int chosen = 0;
  bool recordListed = false;
  if (fromHub) {
    std::vector<vendrak::SensorInfo> sensors;
    vendrak::CSensorFactory::Instance().GetAttitudeSensorInfoList(sensors);
    for (const vendrak::SensorInfo& sensor : sensors) {
      if (sensor.type != "acs360" && sensor.type != "acs80")
        continue;
      const DWORD node = sensor.nodeId;
      // A sensor the record names is listed even while the hub does not report it present.
      if (!sensor.online && node != recordNode)
        continue;
      CString text;
      if (sensor.name.empty())
        text.Format(L"%02i", static_cast<int>(node));
      else
        text.Format(L"%s(%02i)", CString(sensor.name.c_str()).GetString(), static_cast<int>(node));
      const int item = list.AddString(text, 0, node);
      list.SetItemData(item, node);
      if (node == recordNode)
        recordListed = true;
      if (takes && takes(node, noted, chosen > 0))
        chosen = item;
    }
  }
  if (!recordListed && NamesNode(recordNode)) {
    CString text;
    text.Format(L"%i", static_cast<int>(recordNode));
    const int item = list.AddString(text, 0, recordNode);
    list.SetItemData(item, recordNode);
    if (plainNumberTakesSelection || chosen == 0)
      chosen = item;
  }
  list.SetCurSel(chosen);
  return chosen;
}

void ConnectHub(CXMLMachineFile* file)
{
  XMLVendrak hub;
  if (!file || !file->ExtractRecord(hub, 0)) {
    hub.IpAddr = machine_network::ControlBoxAddress();
    hub.TcpPort = kHubControlPort;
    hub.UdpPort = kHubDataPort;
    if (file)
      file->CreateRecord(hub);
  }
  vendrak::CSensorFactory::Instance().UpdateParameters(hub.IpAddr.GetString(),
                                                       static_cast<std::uint16_t>(hub.TcpPort),
                                                       static_cast<std::uint16_t>(hub.UdpPort));
}

} // namespace tilt_sensors
