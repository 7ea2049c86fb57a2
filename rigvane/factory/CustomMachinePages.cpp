// The custom machine's setup pages and point-of-interest menu (see CustomMachinePages.h).
#include "rigvane/factory/CustomMachinePages.h"

#include "pemrin/XMLMachineFile.h"
#include "rigvane/dialogs/AddPOIDialog.h"
#include "rigvane/machine/CustomMachine.h"
#include "rigvane/setup/CustomMachineSetupDlg.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/MachineNetworkSettings.h"
#include "rigvane/views/MachineDrawingDesignPages.h"
#include "rigvane/views/POISelectDlg.h"
#include "rigvane/views/POISetupDialog.h"

#include <arpa/inet.h>

namespace {

constexpr WORD kReceiverPort = 8002;
constexpr WORD kUdpPort = 423;
constexpr const wchar_t* kPrimaryLogin = L"Qelv";
// The mount the radio page names in a receiver record it creates.
constexpr const wchar_t* kRadioMountName = L"Body";

// The address of a setting in network byte order; 0 (no address) when the setting is not a
// dotted IPv4 address, rather than the broadcast address a lenient parser would give.
DWORD AddressOf(const CString& setting)
{
  in_addr address{};
  const std::string text(CStringA(setting).GetString());
  return ::inet_pton(AF_INET, text.c_str(), &address) == 1 ? address.s_addr : 0;
}

XMLComms ReceiverComms(const CString& receiverAddress)
{
  XMLComms comms;
  comms.ConnectionType = L"TCP";
  comms.IPAddress = AddressOf(receiverAddress);
  comms.Port = kReceiverPort;
  comms.ListenIPAddress = AddressOf(machine_network::ListenAddress());
  comms.ListenPort = kUdpPort;
  comms.DestinationIPAddress = comms.IPAddress;
  comms.DestinationPort = kUdpPort;
  return comms;
}

} // namespace

namespace custom_machine_pages {

bool RunPointEntryDialog(XMLOffset3D& point, bool editing, CWnd* parent)
{
  CAddPOIDialog dialog(parent, 0);
  if (editing)
    dialog.SetPOI(POIEntry{point.Name, point.StringID, point.Above, point.Ahead, point.Right});
  if (dialog.DoModal() != IDOK)
    return false;
  POIEntry entry;
  dialog.GetPOI(entry);
  point = XMLOffset3D{entry.name, entry.id, entry.above, entry.ahead, entry.right};
  return true;
}

CPOISetupDialog* NewPointsOfInterestPage()
{
  auto* page = new CPOISetupDialog;
  page->SetEntryDialog(&RunPointEntryDialog);
  return page;
}

void SetCommsDefaults(XMLComms& primary, XMLComms& secondary)
{
  primary = ReceiverComms(machine_network::FirstReceiverAddress());
  primary.Password = kPrimaryLogin;
  secondary = ReceiverComms(machine_network::SecondReceiverAddress());
}

} // namespace custom_machine_pages

void CCustomMachine::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId,
                                   SensorMountPoint, CMachineOptionsDlg*)
{
  pages.clear();
  pages.push_back(new CCustomMachineSetupDlg);
  pages.push_back(custom_machine_pages::NewPointsOfInterestPage());
  pages.push_back(new CMachinePlanviewDesignDlg);
  pages.push_back(new CMachineProfileviewDesignDlg);
  pages.push_back(new CMachineSectionviewDesignDlg);
  // The receiver's pages edit the record "Custom GPS" of the chosen sensor type.
  auto* precisions = new CGPSPrecisionsDlg;
  precisions->m_gpsName = kReceiverName;
  precisions->m_gpsType = sensorId;
  pages.push_back(precisions);
  auto* radio = new CGNSSRadioDlg;
  radio->m_gpsName = kReceiverName;
  radio->m_gpsType = sensorId;
  radio->m_implementName = kRadioMountName;
  pages.push_back(radio);
  auto* comms = new CGPSCommsDlg;
  comms->m_gpsName = kReceiverName;
  comms->m_gpsType = sensorId;
  // The antennas page names the primary antenna so: its model may restrict the receiver's port.
  comms->m_antennaName = CCustomMachineSetupDlg::kPrimaryAntennaName;
  pages.push_back(comms);
  m_setupPages = pages;
  custom_machine_pages::SetCommsDefaults(CRigvanePage::m_primaryCommsDefault,
                                         CRigvanePage::m_secondaryCommsDefault);
}

// ---- The point-of-interest menu ----

CPOISelectDlg* CCustomMachine::PointOfInterestDialog() const
{
  return static_cast<CPOISelectDlg*>(m_poiSelectDlg.get());
}

bool CCustomMachine::MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId,
                                 unsigned& result)
{
  if (CMachine::MenuRequest(id, dialogOut, parent, dialogId, result))
    return true;
  if (m_poiMenuID == 0 || id != m_poiMenuID)
    return false;
  auto dialog = std::make_unique<CPOISelectDlg>(nullptr, 0);
  {
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    dialog->m_pointsOfInterest = m_pointsOfInterest;
    dialog->m_selectedName = m_customRecord.POI;
  }
  if (dialogOut)
    *dialogOut = dialog.get();
  m_poiSelectDlg = std::move(dialog);
  return true;
}

bool CCustomMachine::EndMenuRequest(unsigned id, int result, bool& save)
{
  if (CMachine::EndMenuRequest(id, result, save))
    return true;
  if (m_poiMenuID == 0 || id != m_poiMenuID)
    return false;
  const std::unique_ptr<CWnd> dialog = std::move(m_poiSelectDlg);
  if (dialog && result == IDOK)
    ChoosePointOfInterest(static_cast<CPOISelectDlg*>(dialog.get())->m_selectedName);
  return true;
}
