// The radio catalogue: registration, creation, modem settings, combos and reverse look-ups.
#include "dovrel/radio/RadioFactory.h"

#include "dovrel/gnss/GNSSAntenna.h"
#include "dovrel/radio/RadioTypes.h"
#include "pemrin/ComboBox.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "zentha/PlatformInfo.h"

#include <algorithm>
#include <cstring>
#include <memory>

CRadioFactory* CRadioFactory::m_singleton = nullptr;

namespace {

// The mount point name's buffer: names of up to 99 bytes are kept, longer ones left empty.
constexpr std::size_t kMountPointNameBytes = 100;

template <class Radio> CGNSSRadio* Make(const XMLGNSSRadio& record, const CString& gnssType = L"Machine Control Box")
{
  auto* radio = new Radio(record.CorrectionType, record.ComPortNum, record.BaudRate, gnssType);
  radio->SetBaseStationIndex(record.BaseStationIndex);
  return radio;
}

template <class Radio> CGNSSRadio* Create(const XMLGNSSRadio& record, CXMLMachineFile*, const CString&, const CString&)
{
  return Make<Radio>(record);
}

template <class Radio>
CGNSSRadio* CreateWithModem(const XMLGNSSRadio& record, CXMLMachineFile*, const CString&, const CString&)
{
  return CRadioFactory::LoadModemData(Make<Radio>(record), record);
}

CString LoadText(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

bool ServersMatch(const std::vector<XMLIPModem::Server>& a, const std::vector<XMLIPModem::Server>& b)
{
  if (a.size() != b.size())
    return false;
  return std::all_of(a.begin(), a.end(), [&](const XMLIPModem::Server& s) {
    return std::any_of(b.begin(), b.end(), [&](const XMLIPModem::Server& t) { return s.Name == t.Name && s.Port == t.Port; });
  });
}

bool MountPointsMatch(const std::vector<XMLIPModem::NTRIPMountPoint>& a,
                      const std::vector<XMLIPModem::NTRIPMountPoint>& b)
{
  if (a.size() != b.size())
    return false;
  return std::all_of(a.begin(), a.end(), [&](const XMLIPModem::NTRIPMountPoint& s) {
    return std::any_of(b.begin(), b.end(),
                       [&](const XMLIPModem::NTRIPMountPoint& t) { return s.Name == t.Name && s.Port == t.Port; });
  });
}

bool BaudListsMatch(const std::array<DWORD, 10>& a, const std::array<DWORD, 10>& b)
{
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i])
      return false;
    if (a[i] == 0)
      return true;
  }
  return true;
}

} // namespace

CRadioFactory::CRadioFactory()
    : m_defaultIdentifier(CRadioArwestUHF::StaticIdentifier()), m_defaultCreator(&Create<CRadioArwestUHF>)
{
  m_catalogue = {
      {CRadioUnknownExternal::StaticIdentifier(), &Create<CRadioUnknownExternal>},
      {CRadioPacificCrestPDL::StaticIdentifier(), &Create<CRadioPacificCrestPDL>},
      {CRadioPacificCrestRFM::StaticIdentifier(), &Create<CRadioPacificCrestRFM>},
      {CRadioPacificCrestSS::StaticIdentifier(), &Create<CRadioPacificCrestSS>},
      {CRadioSatel2AS::StaticIdentifier(), &Create<CRadioSatel2AS>},
      {CRadioSatel3AS::StaticIdentifier(), &Create<CRadioSatel3AS>},
      {CRadioSatelInternalUHF::StaticIdentifier(), &Create<CRadioSatelInternalUHF>},
      {CRadioSatelInternalGPRS::StaticIdentifier(), &CreateWithModem<CRadioSatelInternalGPRS>},
      {CRadioSatelInternalGSM::StaticIdentifier(), &CreateWithModem<CRadioSatelInternalGSM>},
      {CRadioTeleDesignUHF::StaticIdentifier(), &Create<CRadioTeleDesignUHF>},
      {CRadioArwestUHF::StaticIdentifier(), &Create<CRadioArwestUHF>},
      {CRadioArwestGPRS::StaticIdentifier(), &CreateWithModem<CRadioArwestGPRS>},
      {CRadioArwestCDMA::StaticIdentifier(), &CreateWithModem<CRadioArwestCDMA>},
      {CRadioDigitalUHF2::StaticIdentifier(), &Create<CRadioDigitalUHF2>},
      {CRadioDigitalGPRS2::StaticIdentifier(), &CreateWithModem<CRadioDigitalGPRS2>},
      {CRadioDigitalCDMA2::StaticIdentifier(), &CreateWithModem<CRadioDigitalCDMA2>},
      {CRadioDigitalGSM2::StaticIdentifier(), &CreateWithModem<CRadioDigitalGSM2>},
      {CRadioInternalSS::StaticIdentifier(), &Create<CRadioInternalSS>},
      {CRadioHalvex915GPRS::StaticIdentifier(), &CreateWithModem<CRadioHalvex915GPRS>},
      {CRadioHalvex915HSPA::StaticIdentifier(), &CreateWithModem<CRadioHalvex915HSPA>},
      {CRadioHalvexBolvarn::StaticIdentifier(), &Create<CRadioHalvexBolvarn>},
      {CRadioAirlinkGPRS::StaticIdentifier(), &CreateWithModem<CRadioAirlinkGPRS>},
      {CRadioAirlinkCDMA::StaticIdentifier(), &CreateWithModem<CRadioAirlinkCDMA>},
      {CRadioInternalGSM::StaticIdentifier(), &CreateWithModem<CRadioInternalGSM>},
      {CRadioInternalUHF::StaticIdentifier(), &Create<CRadioInternalUHF>},
      {CRadioTarvelloSerial::StaticIdentifier(), &Create<CRadioTarvelloSerial>},
      {CRadioTarvelloDirect::StaticIdentifier(), &Create<CRadioTarvelloDirect>},
      {CRadioDirectNetwork::StaticIdentifier(), &CreateWithModem<CRadioDirectNetwork>},
      {CRadioUDPIP2Serial::StaticIdentifier(), &Create<CRadioUDPIP2Serial>},
      {CRadioDrelvinUHF::StaticIdentifier(), &Create<CRadioDrelvinUHF>},
      {CRadioDrelvinSS::StaticIdentifier(), &Create<CRadioDrelvinSS>},
  };
}

CRadioFactory* CRadioFactory::Instance()
{
  if (!m_singleton)
    m_singleton = new CRadioFactory();
  return m_singleton;
}

void CRadioFactory::DestroyInstance()
{
  delete m_singleton;
  m_singleton = nullptr;
}

CRadioFactory::Creator CRadioFactory::Find(const CString& identifier) const
{
  for (const Entry& entry : m_catalogue)
    if (entry.identifier == identifier)
      return entry.creator;
  return nullptr;
}

CGNSSRadio* CRadioFactory::CreateRadio(const CString& identifier) const
{
  XMLGNSSRadio record;
  record.RadioType = identifier;
  Creator creator = Find(identifier);
  if (!creator) {
    creator = m_defaultCreator;
    record.RadioType = m_defaultIdentifier;
  }
  return creator(record, nullptr, CString(), CString());
}

CGNSSRadio* CRadioFactory::CreateRadio(const XMLGNSSRadio& record) const
{
  Creator creator = Find(record.RadioType);
  return (creator ? creator : m_defaultCreator)(record, nullptr, CString(), CString());
}

CGNSSRadio* CRadioFactory::CreateRadio(CXMLMachineFile* file, const CString& name, const CString& type) const
{
  XMLGPS receiver;
  receiver.Name = name;
  receiver.Type = type;
  receiver.Radio.RadioType = m_defaultIdentifier;
  if (file)
    file->ExtractRecord(receiver);
  Creator creator = Find(receiver.Radio.RadioType);
  return (creator ? creator : m_defaultCreator)(receiver.Radio, file, name, type);
}

CGNSSRadio* CRadioFactory::LoadModemData(CGNSSRadio* radio, const XMLGNSSRadio& record)
{
  if (!radio)
    return nullptr;
  if (radio->IsDialupModem()) {
    radio->SetGSMModemPIN(record.GSMModemPIN);
    radio->SetGSMModemNumber(record.GSMModemNumber);
    return radio;
  }
  if (!radio->IsNetworkModem())
    return radio;
  const XMLIPModem& modem = record.IPModem;
  IPModemSettings settings;
  settings.ServerName = modem.ServerName;
  settings.ServerPort = modem.ServerPort;
  settings.SerialPort = modem.SerialPort;
  settings.NetworkID = modem.NetworkID;
  settings.NetworkPassword = modem.NetworkPassword;
  settings.NetworkAPN = modem.NetworkAPN;
  settings.DialupNumber = modem.DialupNumber;
  settings.SimPin = modem.SimPin;
  settings.NetworkType = modem.NetworkType;
  settings.NTRIPUsername = modem.NTRIPUsername;
  settings.NTRIPPassword = modem.NTRIPPassword;
  settings.CurrentMountPoint = modem.CurrentNTRIPMountPoint;
  settings.NTRIPLogin = !modem.NTRIPUsername.IsEmpty() && !modem.NTRIPPassword.IsEmpty();
  for (const XMLIPModem::Server& server : modem.Servers)
    settings.Servers.emplace_back(server.Name, server.Port);
  for (const XMLIPModem::NTRIPMountPoint& entry : modem.MountPoints) {
    CGPSNTRIPMountPoint point;
    const CW2A narrow(entry.Name);
    const std::size_t bytes = std::strlen(narrow.c_str());
    if (bytes < kMountPointNameBytes)
      std::memcpy(point.Name, narrow.c_str(), bytes + 1);
    point.Format = static_cast<WORD>(entry.Port & 0xFFFF);
    point.Reserved1 = 1;
    point.Reserved2 = 1;
    point.NetworkSolution = entry.IsVRS ? 1 : 0;
    point.NMEARequired = entry.NeedsGGA ? 1 : 0;
    settings.MountPoints.push_back(point);
  }
  radio->SetIPModemData(settings);
  return radio;
}

// --- Creators that are not registered ---

CGNSSRadio* CRadioFactory::CreateRadioNULL(const XMLGNSSRadio& record, CXMLMachineFile*, const CString&, const CString&)
{
  return Make<CRadioNULL>(record, CString());
}
#define VELMORA_RADIO_CREATOR(Name, Class)                                                                      \
  CGNSSRadio* CRadioFactory::Name(const XMLGNSSRadio& record, CXMLMachineFile* file, const CString& a,           \
                                  const CString& b)                                                              \
  {                                                                                                              \
    return Create<Class>(record, file, a, b);                                                                    \
  }
VELMORA_RADIO_CREATOR(CreateBTTervasc, CRadioBTTervasc)
VELMORA_RADIO_CREATOR(CreateSatelM3UHF, CRadioSatelM3UHF)
VELMORA_RADIO_CREATOR(CreateAlincoAnalog, CRadioAlincoAnalog)
VELMORA_RADIO_CREATOR(CreateAlincoDigital, CRadioAlincoDigital)
VELMORA_RADIO_CREATOR(CreateAlinco2, CRadioAlinco2)
VELMORA_RADIO_CREATOR(CreateAlincoAnalogExternal, CRadioAlincoAnalogExternal)
VELMORA_RADIO_CREATOR(CreateAlincoExternal, CRadioAlincoExternal)
VELMORA_RADIO_CREATOR(CreateHalvexKesmund, CRadioHalvexKesmund)
VELMORA_RADIO_CREATOR(CreateSatelM3TR49, CRadioSatelM3TR49)
VELMORA_RADIO_CREATOR(CreateMabrose, CRadioMabrose)
#undef VELMORA_RADIO_CREATOR

CGNSSRadio* CRadioFactory::CreateCinterionGPRS(const XMLGNSSRadio& record, CXMLMachineFile* file, const CString& a,
                                               const CString& b)
{
  return CreateWithModem<CRadioCinterionGPRS>(record, file, a, b);
}

#define VELMORA_CONTROL_BOX_CREATOR(Name)                                                                        \
  CGNSSRadio* CRadioFactory::Name(const XMLGNSSRadio&, CXMLMachineFile*, const CString&, const CString&)         \
  {                                                                                                              \
    return nullptr;                                                                                              \
  }
VELMORA_CONTROL_BOX_CREATOR(CreateFarnookUHF)
VELMORA_CONTROL_BOX_CREATOR(CreateFarnookUHFExt)
VELMORA_CONTROL_BOX_CREATOR(CreateFarnookUHFVantrel)
VELMORA_CONTROL_BOX_CREATOR(CreateFarnookFH915)
VELMORA_CONTROL_BOX_CREATOR(CreateFarnookFH915Ext)
VELMORA_CONTROL_BOX_CREATOR(CreateFarnookFH915Vantrel)
#undef VELMORA_CONTROL_BOX_CREATOR

// --- Combos ---

void CRadioFactory::PopulateCombo(VU21ComboBox& combo, CGNSSAntenna* first, CGNSSAntenna* second,
                                  XMLGNSSRadio& record) const
{
  XMLGNSSRadio working = record;
  int selected = -1;
  combo.ResetContent();
  for (const Entry& entry : m_catalogue) {
    std::unique_ptr<CGNSSRadio> radio(entry.creator(record, nullptr, CString(), CString()));
    if (!radio)
      continue;
    if (first)
      first->RadioPreferences(working);
    bool offered = true;
    // The working copy keeps what each radio's restrictions write into it.
    if (first && (radio->Restrictions(CString(first->Identifier().c_str()), working) & radio_restriction::kNotUsable))
      offered = false;
    if (second &&
        (radio->Restrictions(CString(second->Identifier().c_str()), working) & radio_restriction::kNotUsable))
      offered = false;
    if (!offered || !radio->CanBeUsedOnThisPlatform())
      continue;
    const int item = combo.AddString(LoadText(radio->StringID()), 0, radio->StringID());
    if (record.RadioType.IsEmpty())
      record = working;
    if (record.RadioType == radio->Identifier())
      selected = item;
    if (selected == -1 && radio->Identifier() == m_defaultIdentifier)
      selected = item;
  }
  if (selected != -1)
    combo.SetCurSel(selected);
  else if (combo.GetCount() > 0)
    combo.SetCurSel(0);
}

void CRadioFactory::PopulateOtherCombos(XMLGNSSRadio& record, const XMLComms& comms, VU21ComboBox& ports,
                                        VU21ComboBox& bauds, VU21ComboBox& formats,
                                        const std::vector<CString>& antennas, bool withMSM) const
{
  using namespace radio_restriction;
  record.UDPComPortNum = -1;
  record.UDPPort = 0;
  std::unique_ptr<CGNSSRadio> radio(CreateRadio(record));
  XMLGNSSRadio working = record;
  WORD word = 0;
  if (!antennas.empty())
    word = radio->Restrictions(antennas.front(), working);
  if (_handheldVersion() == 7 && comms.ConnectionType.Left(6) == L"Serial" && comms.ComPortNum == 6) {
    word |= kPortFixed;
    working.ComPortNum = 3;
  }
  if (word & kPortFixed)
    radio->SetGNSSPort(working.ComPortNum);
  if (word & kBaudFixed)
    radio->SetGNSSBaudRate(working.BaudRate);
  if (word & kFormatFixed)
    radio->SetCorrectionType(working.CorrectionType);

  auto fill = [](VU21ComboBox& combo, const std::vector<UINT>& ids, UINT current) {
    combo.ResetContent();
    int remembered = -1;
    for (UINT id : ids) {
      const int item = combo.AddString(LoadText(id), 0, id);
      if (id == current)
        remembered = item;
    }
    if (remembered != -1)
      combo.SetCurSel(remembered);
  };
  std::vector<UINT> ids;
  UINT current = 0;
  radio->GNSSPortStringIDs(ids, current);
  fill(ports, ids, current);
  radio->GNSSBaudRateStringIDs(ids, current);
  fill(bauds, ids, current);
  radio->CorrectionTypeStringIDs(ids, current, withMSM);
  fill(formats, ids, current);
  if (radio->IsUDPSerial()) {
    record.UDPComPortNum = radio->IPSerialPort();
    record.UDPPort = static_cast<WORD>(radio->IPPort());
  }
  ports.EnableWindow(!(word & kPortFixed));
  bauds.EnableWindow(!(word & kBaudFixed));
  formats.EnableWindow(!(word & kFormatFixed));
}

void CRadioFactory::PopulateVRSNetworkTypeCombo(const XMLIPModem& modem, VU21ComboBox& combo)
{
  combo.ResetContent();
  combo.AddString(LoadText(16032), 0, 0);
  combo.AddString(LoadText(15501), 0, 0);
  combo.SetCurSel(modem.NetworkType);
}

// --- Reverse look-ups ---

CString CRadioFactory::RadioIdentifier(UINT stringId, bool& udpSerial, bool& dialup, bool& network, bool& network2,
                                       bool& configurable, CString& transport, bool& showCombos) const
{
  const XMLGNSSRadio record;
  for (const Entry& entry : m_catalogue) {
    std::unique_ptr<CGNSSRadio> radio(entry.creator(record, nullptr, CString(), CString()));
    if (!radio || radio->StringID() != stringId)
      continue;
    udpSerial = radio->IsUDPSerial();
    dialup = radio->IsDialupModem();
    network = radio->IsNetworkModem();
    network2 = radio->IsNetworkModem();
    configurable = radio->IsConfigurable();
    transport = radio->TransportIdentifier();
    showCombos = radio->ShowAnyCombos();
    return radio->Identifier();
  }
  udpSerial = false;
  return L"Unknown";
}

CString CRadioFactory::TransportIdentifier(UINT stringId) const
{
  const XMLGNSSRadio record;
  for (const Entry& entry : m_catalogue) {
    std::unique_ptr<CGNSSRadio> radio(entry.creator(record, nullptr, CString(), CString()));
    if (radio && radio->StringID() == stringId)
      return radio->TransportIdentifier();
  }
  return CString();
}

namespace {
AllOptionRadio MakeAllOptions() { return AllOptionRadio(L"CMR", 1, 38400, L"Machine Control Box"); }
} // namespace

int CRadioFactory::PortIdentifier(UINT stringId)
{
  const AllOptionRadio radio = MakeAllOptions();
  for (const auto& [port, id] : radio.PortTypes())
    if (id == stringId)
      return port;
  return 1;
}

DWORD CRadioFactory::BaudrateIdentifier(UINT stringId)
{
  const AllOptionRadio radio = MakeAllOptions();
  for (const auto& [baud, id] : radio.BaudTypes())
    if (id == stringId)
      return baud;
  return 0;
}

CString CRadioFactory::CorrectionIdentifier(UINT stringId, bool& multiBase)
{
  AllOptionRadio radio = MakeAllOptions();
  for (const auto& [value, entry] : radio.CorrectionTypes()) {
    if (entry.first != stringId)
      continue;
    radio.SetCorrectionType(static_cast<gps_CorrectionType>(value));
    multiBase = radio.HasMultiBase();
    return entry.second;
  }
  multiBase = false;
  return CString();
}

// --- Record equality ---

bool RadioRecordsEqual(const XMLGNSSRadio& a, const XMLGNSSRadio& b)
{
  if (a.RadioType != b.RadioType || a.GSMModemPIN != b.GSMModemPIN || a.GSMModemNumber != b.GSMModemNumber ||
      a.CorrectionType != b.CorrectionType || a.ComPortNum != b.ComPortNum || a.BaudRate != b.BaudRate ||
      a.UDPComPortNum != b.UDPComPortNum || a.UDPPort != b.UDPPort || a.BaseStationIndex != b.BaseStationIndex ||
      a.MultiBaseTransition != b.MultiBaseTransition)
    return false;
  const XMLIPModem &x = a.IPModem, &y = b.IPModem;
  if (!ServersMatch(x.Servers, y.Servers) || !MountPointsMatch(x.MountPoints, y.MountPoints))
    return false;
  if (x.ServerName != y.ServerName || x.ServerPort != y.ServerPort || x.SerialPort != y.SerialPort ||
      x.NetworkType != y.NetworkType || x.NetworkID != y.NetworkID || x.NetworkPassword != y.NetworkPassword ||
      x.NetworkAPN != y.NetworkAPN || x.DialupNumber != y.DialupNumber || x.NTRIPUsername != y.NTRIPUsername ||
      x.NTRIPPassword != y.NTRIPPassword || x.CurrentNTRIPMountPoint != y.CurrentNTRIPMountPoint ||
      x.SimPin != y.SimPin)
    return false;
  const XMLSerialConnection &s = a.Serial, &t = b.Serial;
  return s.ComPortNum == t.ComPortNum && s.BaudRateIndex == t.BaudRateIndex && s.DataBits == t.DataBits &&
         s.StopBits == t.StopBits && s.Parity == t.Parity && s.UseRTS == t.UseRTS && s.DaisyPort == t.DaisyPort &&
         BaudListsMatch(s.BaudRate, t.BaudRate);
}
