#include "rigvane/setup/MachineOptionsDlg.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/totalstation/TotalStation.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/mfc/DataExchange.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/MachineNetworkSettings.h"
#include "rigvane/setup/RecordStore.h"
#include "rigvane/setup/Rigvane.h"

#include <algorithm>
#include <set>
#include <string>

namespace {

constexpr const wchar_t* kKordel = L"Kordel";
constexpr const wchar_t* kOrvanSquared = L"Orvan Squared";
constexpr const wchar_t* kVendrak = L"Vendrak";
constexpr WORD kHubFirstPort = 3000;
constexpr WORD kHubSecondPort = 3001;

// A dotted address in the byte order the connection records keep (that of inet_addr); 0 when the
// text is not an address.
DWORD AddressValue(const CString& text) { return gnss_page::AddressValue(text).value_or(0); }

template <class Entry> bool Listed(const std::vector<Entry>& entries, const CString& text)
{
  return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.text == text; });
}

// Refills a combo with the entries not excluded (item data: the entry's index) and selects the
// first whose identifier is `chosen`, else item 0; `chosen` becomes the selected identifier.
template <class Entry>
void Refill(VU21ComboBox& combo, const std::vector<Entry>& entries, const std::set<CString>& excluded,
            CString& chosen)
{
  if (!combo.GetSafeHwnd())
    return;
  combo.ResetContent();
  int select = -1;
  std::vector<size_t> shown;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (excluded.count(entries[i].identifier))
      continue;
    const int item = combo.AddString(entries[i].text, 0, 0);
    combo.SetItemData(item, static_cast<DWORD_PTR>(i));
    shown.push_back(i);
    if (select < 0 && entries[i].identifier == chosen)
      select = item;
  }
  if (shown.empty())
    return;
  combo.SetCurSel(select < 0 ? 0 : select);
  chosen = entries[combo.GetItemData(combo.GetCurSel())].identifier;
}

// The identifier of the selected entry into `choice`; a combo without items leaves it.
template <class Entry> void Selected(VU21ComboBox& combo, const std::vector<Entry>& entries, CString& choice)
{
  if (!combo.GetSafeHwnd() || combo.GetCount() <= 0 || combo.GetCurSel() < 0)
    return;
  const DWORD_PTR index = combo.GetItemData(combo.GetCurSel());
  if (index < entries.size())
    choice = entries[index].identifier;
}

void AddIfNotEmpty(std::set<CString>& set, const CString& identifier)
{
  if (!identifier.IsEmpty())
    set.insert(identifier);
}

// Stores a GPS record; one that cannot be rewritten is removed and written anew.
void StoreGPS(CXMLMachineFile& file, const XMLGPS& gps)
{
  record_store::ModifyOrCreate(file, gps, record_store::Replace::RemoveFirst);
}

} // namespace

BEGIN_MESSAGE_MAP(CMachineOptionsDlg, CRigvanePage)
ON_CBN_SELENDOK(CMachineOptionsDlg::kPositionInput, &CMachineOptionsDlg::OnSelectionMade)
ON_CBN_SELENDOK(CMachineOptionsDlg::kControlInterface, &CMachineOptionsDlg::OnSelectionMade)
ON_CBN_SELENDOK(CMachineOptionsDlg::kAuxiliarySystem, &CMachineOptionsDlg::OnSelectionMade)
END_MESSAGE_MAP()

CMachineOptionsDlg::CMachineOptionsDlg(UINT templateId) : CRigvanePage(templateId) {}

CMachineOptionsDlg::~CMachineOptionsDlg() = default;

void CMachineOptionsDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  DDX_Control(dx, kPositionInput, m_positionCombo);
  DDX_Control(dx, kControlInterface, m_controlCombo);
  DDX_Control(dx, kAuxiliarySystem, m_auxiliaryCombo);
}

// ---- Lists and rules ----

void CMachineOptionsDlg::AddPositionInput(const CString& text, const CString& identifier)
{
  if (!Listed(m_positionInputs, text))
    m_positionInputs.push_back({text, identifier});
}

void CMachineOptionsDlg::AddControlInterface(const CString& text, const CString& identifier, bool flag0,
                                             bool flag1, bool flag2)
{
  if (!Listed(m_controlInterfaces, text))
    m_controlInterfaces.push_back({text, identifier, {flag0, flag1, flag2}});
}

void CMachineOptionsDlg::AddAuxiliarySystem(const CString& text, const CString& identifier)
{
  if (!Listed(m_auxiliarySystems, text))
    m_auxiliarySystems.push_back({text, identifier});
}

void CMachineOptionsDlg::AddValidCombination(const CString& positionInput, const CString& controlInterface,
                                             const CString& auxiliarySystem)
{
  m_rules.push_back({positionInput, controlInterface, auxiliarySystem});
}

void CMachineOptionsDlg::SetGPSMountPoints(const CString& first, const CString& second)
{
  m_firstGPSMountPoint = first;
  m_secondGPSMountPoint = second;
}

// ---- Hooks ----

void CMachineOptionsDlg::FillCombos(const CString& positionInput, const CString& controlType,
                                    const CString& sensorInput)
{
  CString position = positionInput, control = controlType, sensor = sensorInput;
  std::set<CString> controlExcluded, auxiliaryExcluded;
  Refill(m_positionCombo, m_positionInputs, {}, position);
  if (!position.IsEmpty())
    for (const OptionRule& rule : m_rules)
      if (rule.positionInput == position) {
        AddIfNotEmpty(auxiliaryExcluded, rule.auxiliarySystem);
        AddIfNotEmpty(controlExcluded, rule.controlInterface);
      }
  Refill(m_controlCombo, m_controlInterfaces, controlExcluded, control);
  if (!control.IsEmpty())
    for (const OptionRule& rule : m_rules)
      if (rule.controlInterface == control)
        AddIfNotEmpty(auxiliaryExcluded, rule.auxiliarySystem);
  Refill(m_auxiliaryCombo, m_auxiliarySystems, auxiliaryExcluded, sensor);
}

void CMachineOptionsDlg::WriteChoicesToParameters()
{
  if (!m_xml)
    return;
  XMLMachine parameters;
  m_xml->ExtractMachineParameters(parameters);
  parameters.CurrentPositionInput = m_positionInput;
  parameters.CurrentControlType = m_controlType;
  parameters.CurrentSensorInput = m_sensorInput;
  m_xml->ModifyMachineParameters(parameters);
}

void CMachineOptionsDlg::StoreSelections()
{
  Selected(m_positionCombo, m_positionInputs, m_positionInput);
  Selected(m_controlCombo, m_controlInterfaces, m_controlType);
  Selected(m_auxiliaryCombo, m_auxiliarySystems, m_sensorInput);
}

void CMachineOptionsDlg::SaveSelections()
{
  StoreSelections();
  FillCombos(m_positionInput, m_controlType, m_sensorInput);
  // A choice the new lists no longer offer was replaced in its combo: the choice follows, so what
  // the page stores is what it shows.
  StoreSelections();
}

void CMachineOptionsDlg::OnSelectionMade()
{
  SaveSelections();
}

void CMachineOptionsDlg::InitChoicesFromXML(XMLMachine& r)
{
  if (r.CurrentControlType.IsEmpty() && m_xml) {
    bool kordelSeen = false;
    XMLControlInterface record;
    for (int i = 0; m_xml->ExtractRecord(record, i); ++i) {
      if (record.Type == kKordel) {
        kordelSeen = true;
      } else if (!record.Type.IsEmpty()) {
        r.CurrentControlType = record.Type;
        break;
      }
    }
    if ((r.CurrentControlType.IsEmpty() && kordelSeen) || r.CurrentControlType == L"Razoriv")
      r.CurrentControlType = kKordel;
    if (r.CurrentControlType == kKordel) {
      if (r.CurrentPositionInput.IsEmpty())
        r.CurrentPositionInput = kKordel;
      if (r.CurrentSensorInput.IsEmpty()) {
        XMLSlopeSensor slope;
        for (int i = 0; m_xml->ExtractRecord(slope, i); ++i)
          if (slope.Name == kOrvanSquared || slope.Name == L"IMU Enhanced Kordel") {
            r.CurrentSensorInput = kOrvanSquared;
            break;
          }
        if (r.CurrentSensorInput.IsEmpty())
          r.CurrentSensorInput = kKordel;
      }
      bool dualMode = false;
      if (m_xml->ExtractboolElement(L"RAVaverazMode", dualMode) && dualMode)
        r.CurrentSensorInput = kOrvanSquared;
    }
  }
  if (r.CurrentSensorInput == L"Slope Sensor")
    r.CurrentSensorInput = kKordel;
  if (m_positionInput.IsEmpty())
    m_positionInput = r.CurrentPositionInput;
  if (m_controlType.IsEmpty())
    m_controlType = r.CurrentControlType;
  if (m_sensorInput.IsEmpty())
    m_sensorInput = r.CurrentSensorInput;
}

void CMachineOptionsDlg::ApplyCommsDefaults(const CString& gnssIdentifier)
{
  if (!m_xml)
    return;
  const bool razoriv = m_sensorInput == kOrvanSquared;
  XMLGPS first;
  first.Type = gnssIdentifier;
  first.Name = m_firstGPSMountPoint;
  if (m_xml->ExtractRecord(first, 0)) {
    first.Comms = m_primaryCommsDefault;
    first.AuxComms = m_secondaryCommsDefault;
    first.RazorivMode = razoriv;
    StoreGPS(*m_xml, first);
  }
  if (m_secondGPSMountPoint.IsEmpty())
    return;
  XMLGPS second;
  second.Type = gnssIdentifier;
  second.Name = m_secondGPSMountPoint;
  if (m_xml->ExtractRecord(second, 0)) {
    second.Comms = m_secondaryCommsDefault;
    second.RazorivMode = razoriv;
    StoreGPS(*m_xml, second);
  }
}

// ---- Leaving the page ----

bool CMachineOptionsDlg::ReloadRequired()
{
  const auto differs = [](const CString& stored, const CString& chosen) {
    return !stored.IsEmpty() && stored != chosen;
  };
  return differs(m_storedPositionInput, m_positionInput) || differs(m_storedControlType, m_controlType) ||
         differs(m_storedSensorInput, m_sensorInput);
}

void CMachineOptionsDlg::SetCommsDefaults()
{
  enum class Row { Tcp, Udp, Serial, Other };
  const CString& input = m_positionInput;
  const Row row = input == L"Dostrel" || input == L"Dostrel-SLR4"                     ? Row::Tcp
                  : input == L"Hublen" || input == L"Hublen-SLR4" || input == kKordel ? Row::Udp
                  : input == L"Dostrel-UHF/SS"                                        ? Row::Serial
                                                                                      : Row::Other;
  XMLComms& primary = m_primaryCommsDefault;
  XMLComms& secondary = m_secondaryCommsDefault;
  if (row == Row::Serial) {
    for (XMLComms* c : {&primary, &secondary}) {
      c->ConnectionType = L"Serial Cable";
      c->ComPortNum = 1;
      c->BaudRateIndex = 0;
      c->DataBits = 8;
      c->StopBits = 0;
      c->Parity = 0;
      c->DaisyPort = 3;
      c->UseRTS = true;
    }
  } else {
    const bool tcp = row == Row::Tcp;
    const DWORD controlBox = AddressValue(machine_network::ControlBoxAddress());
    primary.ConnectionType = secondary.ConnectionType = tcp ? L"TCP" : L"UDP";
    primary.IPAddress = tcp ? controlBox : AddressValue(machine_network::FirstReceiverAddress());
    secondary.IPAddress = tcp ? controlBox : AddressValue(machine_network::SecondReceiverAddress());
    primary.Port = tcp ? 8012 : 8002;
    secondary.Port = tcp ? 8013 : 8002;
    const DWORD listen = AddressValue(machine_network::ListenAddress());
    for (XMLComms* c : {&primary, &secondary}) {
      c->ListenIPAddress = listen;
      c->ListenPort = 423;
      c->DestinationIPAddress = c->IPAddress;
      c->DestinationPort = 423;
    }
    primary.Password = machine_network::DevicePassword();
  }
  if (row != Row::Other)
    for (const CString& gnss :
         {CGPS::StaticIdentifier(), CpzGPS::StaticIdentifier(),
          CHalvexCodeDifferentialGPS::StaticIdentifier(), CHalvexSBASGPS::StaticIdentifier()})
      ApplyCommsDefaults(gnss);
  // The total-station types change only what is written later: the receivers' records are done.
  const CString station = CTotalStation::StaticIdentifier();
  if (m_sensorType == station) {
    primary.ConnectionType = secondary.ConnectionType = L"Serial Cable";
  } else if (m_sensorType == station + L"+" + CGPS::StaticIdentifier()) {
    const bool right = SensorMountPointIsRight(m_sensorMountPoint);
    primary.ConnectionType = right ? L"UDP" : L"Serial Cable";
    secondary.ConnectionType = right ? L"Serial Cable" : L"UDP";
  }
}

void CMachineOptionsDlg::UpdateSensorHub()
{
  if (m_positionInput != kVendrak && m_sensorInput != kVendrak) {
    // A hub that was never reached has nothing to close (asking for it would start one).
    if (vendrak::CSensorFactory::HasInstance())
      vendrak::CSensorFactory::Instance().CloseConnections();
    return;
  }
  XMLVendrak hub;
  if (!m_xml || !m_xml->ExtractRecord(hub, 0)) {
    hub.IpAddr = machine_network::ControlBoxAddress();
    hub.TcpPort = kHubFirstPort;
    hub.UdpPort = kHubSecondPort;
    if (m_xml)
      m_xml->CreateRecord(hub);
  }
  vendrak::CSensorFactory::Instance().UpdateParameters(hub.IpAddr.GetString(),
                                                       static_cast<std::uint16_t>(hub.TcpPort),
                                                       static_cast<std::uint16_t>(hub.UdpPort));
}

BOOL CMachineOptionsDlg::OnKillActive()
{
  SetCommsDefaults();
  UpdateSensorHub();
  return CRigvanePage::OnKillActive();
}

LRESULT CMachineOptionsDlg::OnWizardNext()
{
  CRigvanePage* first = m_pages.empty() ? nullptr : m_pages.front();
  CRigvane::ReplacePagesBehind({first, this}, [&](std::vector<CRigvanePage*>& pages) {
    CMachineFactory::Instance()->GetSetupPages(m_machineType, pages, m_sensorType, m_sensorMountPoint, this);
  });
  return CRigvanePage::OnWizardNext();
}
