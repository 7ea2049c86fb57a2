/*
 * Loads the radio settings of one GPS record into combos and edits, and writes the page's choices
 * back into that record and any further ones. OnSetActive reads the record afresh and fills the
 * controls; a new radio type or format then refills, shows or hides the dependent ones. The combos
 * carry catalogue item data, which the radio factory turns into the stored identifiers, ports and
 * rates. Next and Finish must pass ChecksPass, and BuildRadioRecord gathers the values that
 * SaveInto stores. m_ipModem and m_serial are working copies that reach the file only with a save.
 */
#include "rigvane/setup/GNSSRadioDlg.h"

#include "dovrel/comms/NetworkCorrectionsDlg.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/radio/ExternalRadioDlg.h"
#include "dovrel/radio/GNSSRadio.h"
#include "dovrel/radio/RadioFactory.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/EnglishKeypad.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/RecordStore.h"
#include "rigvane/setup/SitePageTexts.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <memory>

namespace gnssradio {

// Label controls, each showing the string of the same id (the "Connected to:" label excepted).
constexpr UINT kRadioTypeLabel = 14544;
constexpr UINT kConnectedToLabel = 14251;
constexpr UINT kBaudLabel = 14157;
constexpr UINT kFormatLabel = 14328;
constexpr UINT kGsmPinLabel = 14356;
constexpr UINT kGsmNumberLabel = 14355;
constexpr UINT kBaseAddressLabel = 14379;
constexpr UINT kBaseStationLabel = 14473;
constexpr UINT kPCSerialPortLabel = 14715;
constexpr UINT kUdpPortLabel = 14717;
// "Connected to:" (its own id is another text's in this library).
constexpr UINT kConnectedToText = 14253;

constexpr UINT kNullValueNotAllowed = 13713;
constexpr UINT kUdpPortSameAsReceiver = 14254;

constexpr int kPCSerialPorts = 9;
constexpr int kBaseStations = 32;
constexpr DWORD kClosest = 0xFFFFFFFE; // item data of "Closest" (-1 would read as no selection)
constexpr size_t kMinimumServers = 10;
constexpr int kKeypadLimit = 64;
// The serial port of an external radio on the sensor inputs that carry one.
constexpr BYTE kExternalRadioPort = 100;

} // namespace gnssradio

using namespace gnssradio;

// CBN_SELENDOK reports a choice by the user, not a SetCurSel from code, so filling the combos does
// not run these handlers. FillOtherCombos therefore calls OnSelendokFormat itself.
BEGIN_MESSAGE_MAP(CGNSSRadioDlg, CRigvanePage)
  ON_CBN_SELENDOK(CGNSSRadioDlg::kRadioType, &CGNSSRadioDlg::OnSelendokRadioType)
  ON_CBN_SELENDOK(CGNSSRadioDlg::kFormat, &CGNSSRadioDlg::OnSelendokFormat)
  ON_BN_CLICKED(CGNSSRadioDlg::kSet, &CGNSSRadioDlg::OnSetBaseAddress)
  ON_BN_CLICKED(CGNSSRadioDlg::kNetwork, &CGNSSRadioDlg::OnNetwork)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CGNSSRadioDlg::CGNSSRadioDlg() : CRigvanePage(IDD), m_gpsType(CGPS::StaticIdentifier())
{
  // These settings hold until TakeSerialConnection meets a record whose connection is on
  // kExternalRadioPort.
  m_serial.ComPortNum = 0;
  m_serial.DataBits = 8;
  m_serial.StopBits = 1;
  m_serial.Parity = 0;
  m_serial.DaisyPort = 3;
}

CGNSSRadioDlg::~CGNSSRadioDlg()
{
  // After OnDestroy both pointers are null and these deletes do nothing.
  delete m_set;
  delete m_network;
}

void CGNSSRadioDlg::AddGPSRecord(const CString& name, const CString& type, const CString& implementName)
{
  // Duplicates are not filtered: a target added twice is written twice on leaving the page.
  m_further.push_back(GPSTarget{name, type, implementName});
}

// Compares the key of the first activation with that of the latest SaveInto. A change of GSM data,
// base station or network servers alone does not count.
bool CGNSSRadioDlg::ReloadRequired() { return !(m_initial == m_saved); }

void CGNSSRadioDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  DDX_V21ComboControl(dx, kRadioType, m_radioType);
  DDX_V21ComboControl(dx, kConnectedTo, m_connectedTo);
  DDX_V21ComboControl(dx, kBaud, m_baud);
  DDX_V21ComboControl(dx, kFormat, m_format);
  DDX_V21ComboControl(dx, kBaseStation, m_baseStation);
  DDX_V21ComboControl(dx, kPCSerialPort, m_pcSerialPort);
  DDX_V21ComboControl(dx, kBaseAddress, m_baseAddress);
  DDX_IntegerControl(dx, kUdpPort, m_udpPort);
  DDX_DescriptionControl(dx, kGsmPin, m_gsmPin);
  DDX_DescriptionControl(dx, kGsmNumber, m_gsmNumber);
}

XMLGPS CGNSSRadioDlg::ReadGPS(const CString& name, const CString& type, bool* found) const
{
  // Name and Type are set first because they pick the record to extract. Without a machine file
  // the result holds little more than these two, and found becomes false.
  XMLGPS gps;
  gps.Name = name;
  gps.Type = type;
  // A record with missing elements is still the record: it was found when it had a Name.
  const bool extracted = m_xml && (m_xml->ExtractRecord(gps) || gps.PresentFields != 0);
  if (found)
    *found = extracted;
  return gps;
}

BOOL CGNSSRadioDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  gnss_page::SetLabels(*this, {{kRadioTypeLabel, 14544}, {kConnectedToLabel, kConnectedToText}, {kBaudLabel, 14157},
                               {kFormatLabel, 14328}, {kGsmPinLabel, 14356}, {kGsmNumberLabel, 14355},
                               {kBaseAddressLabel, 14379}, {kBaseStationLabel, 14473},
                               {kPCSerialPortLabel, 14715}, {kUdpPortLabel, 14717}});
  // m_radio is not filled before the first activation, so the record is read here separately. The
  // PC serial port and base station are selected from it only now; later activations leave these
  // two combos as they are.
  const XMLGNSSRadio radio = ReadGPS(m_gpsName, m_gpsType).Radio;
  for (int n = 1; n <= kPCSerialPorts; ++n) {
    CString text;
    text.Format(L"COM%i:", n);
    m_pcSerialPort.AddString(text, 0, static_cast<DWORD>(n));
  }
  // Selecting the first entry beforehand leaves a valid choice when the record's port is not among
  // COM1 to COM9.
  m_pcSerialPort.SetCurSel(0);
  SelectData(m_pcSerialPort, static_cast<DWORD>(radio.UDPComPortNum));
  // The UDP port is display only; OnSetActive fills it from the record.
  m_udpPort.EnableWindow(FALSE);
  // Both buttons belong to the page, which deletes them in OnDestroy. They start hidden, and
  // ShowGroups reveals them for network radios.
  m_set = gnss_page::TextButton(this, kSet, L"Set");
  m_network = gnss_page::TextButton(this, kNetwork, L"Network");
  site_pages::ShowItem(m_set, false);
  site_pages::ShowItem(m_network, false);
  m_baseStation.AddString(L"Closest", 0, kClosest);
  for (int n = 0; n < kBaseStations; ++n) {
    CString text;
    text.Format(L"%i", n);
    m_baseStation.AddString(text, 0, static_cast<DWORD>(n));
  }
  m_baseStation.SetCurSel(0);
  // BuildRadioRecord stores -1 for "Closest", so a negative index keeps the first entry selected,
  // while 5 selects the station whose item data is 5.
  if (radio.BaseStationIndex >= 0)
    SelectData(m_baseStation, static_cast<DWORD>(radio.BaseStationIndex));
  site_pages::ShowItem(&m_baseAddress, false);
  site_pages::ShowItem(*this, kBaseAddressLabel, false);
  UpdateData(FALSE);
  return TRUE;
}

// Only the two sensor inputs named here carry an external radio. For them the record's connection
// is taken if it is already on port 100; otherwise the page's present settings stay and merely get
// that port. Another input, or unreadable machine parameters, sets port 0 and leaves the remaining
// settings alone.
void CGNSSRadioDlg::TakeSerialConnection(const XMLGNSSRadio& radio)
{
  XMLMachine parameters;
  const bool read = m_xml && m_xml->ExtractMachineParameters(parameters);
  const CString input = read ? parameters.CurrentSensorInput : CString();
  if (input == L"Dostrel-SLR4" || input == L"Pindlow") {
    if (radio.Serial.ComPortNum == kExternalRadioPort)
      m_serial = radio.Serial;
    m_serial.ComPortNum = kExternalRadioPort;
  } else {
    m_serial.ComPortNum = 0;
  }
}

void CGNSSRadioDlg::TakeDefaultRadio()
{
  // The page owns the object the factory creates, and the unique_ptr frees it. If none is created,
  // m_radio stays as read; otherwise only the fields assigned below change.
  const std::unique_ptr<CGNSSRadio> defaults(CRadioFactory::Instance()->CreateRadio(CString()));
  if (!defaults)
    return;
  m_radio.RadioType = defaults->Identifier();
  m_radio.ComPortNum = defaults->GNSSPort();
  m_radio.BaudRate = defaults->GNSSBaudRate();
  m_radio.UDPPort = static_cast<WORD>(defaults->IPPort());
  m_radio.CorrectionType = defaults->CorrectionTypeIdentifier();
}

BOOL CGNSSRadioDlg::OnSetActive()
{
  const XMLGPS gps = ReadGPS(m_gpsName, m_gpsType);
  m_primaryComms = gps.Comms;
  // The catalogue judges a radio by the antenna models it is to work with.
  m_antennas.clear();
  m_antennas.push_back(gps.Antenna.Type);
  // A second antenna counts only when its record has a name.
  if (!gps.SecondAntenna.Name.IsEmpty())
    m_antennas.push_back(gps.SecondAntenna.Type);
  m_radio = gps.Radio;
  m_ipModem = m_radio.IPModem;
  TakeSerialConnection(m_radio);
  while (m_ipModem.Servers.size() < kMinimumServers)
    m_ipModem.Servers.push_back(XMLIPModem::Server{L"0.0.0.0", 0});
  if (m_radio.RadioType.IsEmpty())
    TakeDefaultRadio();
  CMachineFactory::Instance()->PopulateRadioCombo(m_radioType, m_antennas, m_radio);
  // The base of comparison is taken once, so returning to the page does not move it. It follows
  // TakeDefaultRadio, so a defaulted radio is part of it. With m_saved equal to it, ReloadRequired
  // stays false until a save differs.
  if (!m_activated) {
    m_activated = true;
    m_initial = RadioKey{m_radio.RadioType, m_radio.ComPortNum, m_radio.BaudRate, m_radio.CorrectionType};
    m_saved = m_initial;
  }
  // The combo's selection, not the record, decides the type from here on. It must be copied into
  // m_radio before FillOtherCombos, which fills the lists from that record.
  const RadioTraits traits = SelectedTraits();
  m_radio.RadioType = traits.identifier;
  FillOtherCombos(traits, false);
  m_udpPort.m_value = m_radio.UDPPort;
  m_udpPort.Refresh();
  m_gsmPin.SetValue(m_radio.GSMModemPIN);
  m_gsmPin.Refresh();
  m_gsmNumber.SetValue(m_radio.GSMModemNumber);
  m_gsmNumber.Refresh();
  gnss_page::SetSheetTitle(*this, m_titleID);
  FillBaseAddressCombo();
  return CRigvanePage::OnSetActive();
}

CGNSSRadioDlg::RadioTraits CGNSSRadioDlg::SelectedTraits() const
{
  RadioTraits traits;
  // The cast is needed because this method is const; the selection is only read. The item data is
  // the key by which the catalogue returns the identifier and fills the remaining traits.
  const DWORD data = const_cast<VU21ComboBox&>(m_radioType).GetCurSelItemData();
  traits.identifier = CRadioFactory::Instance()->RadioIdentifier(data, traits.udpSerial, traits.dialup, traits.network,
                                                                 traits.network2, traits.configurable, traits.caption,
                                                                 traits.showCombos);
  traits.stringId = data;
  return traits;
}

// Each group of controls follows one flag of the radio type. The base station combo is not handled
// here, because its visibility also depends on the format; see OnSelendokFormat.
void CGNSSRadioDlg::ShowGroups(const RadioTraits& traits)
{
  for (CWnd* w : {static_cast<CWnd*>(&m_pcSerialPort), GetDlgItem(kPCSerialPortLabel),
                  static_cast<CWnd*>(&m_udpPort), GetDlgItem(kUdpPortLabel)})
    site_pages::ShowItem(w, traits.udpSerial);
  for (CWnd* w : {static_cast<CWnd*>(&m_gsmPin), GetDlgItem(kGsmPinLabel), static_cast<CWnd*>(&m_gsmNumber),
                  GetDlgItem(kGsmNumberLabel)})
    site_pages::ShowItem(w, traits.dialup);
  for (CWnd* w : {static_cast<CWnd*>(&m_baseAddress), GetDlgItem(kBaseAddressLabel), static_cast<CWnd*>(m_set)})
    site_pages::ShowItem(w, traits.network);
  site_pages::ShowItem(m_network, traits.network);
  for (CWnd* w : {static_cast<CWnd*>(&m_connectedTo), GetDlgItem(kConnectedToLabel), static_cast<CWnd*>(&m_baud),
                  GetDlgItem(kBaudLabel), static_cast<CWnd*>(&m_format), GetDlgItem(kFormatLabel)})
    site_pages::ShowItem(w, traits.showCombos);
}

void CGNSSRadioDlg::FillOtherCombos(const RadioTraits& traits, bool reselect)
{
  // The choices are remembered as item data before the refill, since the same entry may stand in
  // another row afterwards.
  const DWORD connected = m_connectedTo.GetCurSelItemData();
  const DWORD baud = m_baud.GetCurSelItemData();
  const DWORD format = m_format.GetCurSelItemData();
  CRadioFactory::Instance()->PopulateOtherCombos(m_radio, m_primaryComms, m_connectedTo, m_baud, m_format,
                                                 m_antennas, false);
  // The button exists only from OnInitDialog until OnDestroy. An empty caption falls back to
  // "Network".
  if (m_network)
    m_network->SetWindowText(traits.caption.IsEmpty() ? CString(L"Network") : traits.caption);
  ShowGroups(traits);
  if (reselect) {
    // When the old choice is gone, the port falls back to row 1 if several are listed, else row 0;
    // the baud rate to the first entry; the format to the last, so four formats give row 3.
    if (!SelectData(m_connectedTo, connected))
      m_connectedTo.SetCurSel(m_connectedTo.GetCount() > 1 ? 1 : 0);
    if (!SelectData(m_baud, baud))
      m_baud.SetCurSel(0);
    if (!SelectData(m_format, format))
      m_format.SetCurSel(m_format.GetCount() - 1);
    // A combo with at most one entry offers no choice and is disabled.
    for (VU21ComboBox* combo : {&m_connectedTo, &m_baud, &m_format})
      combo->EnableWindow(combo->GetCount() > 1);
  } else {
    // A selection made while filling is kept; only a combo without one moves to its first entry.
    for (VU21ComboBox* combo : {&m_connectedTo, &m_baud, &m_format})
      if (combo->GetCurSel() < 0)
        combo->SetCurSel(0);
  }
  // The selected format may be a different one now, so the base station's visibility has to be
  // settled again.
  OnSelendokFormat();
}

void CGNSSRadioDlg::OnSelendokRadioType()
{
  const RadioTraits traits = SelectedTraits();
  // Must precede FillOtherCombos, which would otherwise fill the lists for the previous type.
  m_radio.RadioType = traits.identifier;
  FillOtherCombos(traits, true);
}

void CGNSSRadioDlg::OnSelendokFormat()
{
  bool usesBase = false;
  CRadioFactory::CorrectionIdentifier(m_format.GetCurSelItemData(), usesBase);
  const CString transport = CRadioFactory::Instance()->TransportIdentifier(m_radioType.GetCurSelItemData());
  // Both conditions are needed: a format that uses a base station still hides the combo when the
  // transport is not UHF.
  const bool show = usesBase && transport == L"UHF";
  site_pages::ShowItem(&m_baseStation, show);
  site_pages::ShowItem(*this, kBaseStationLabel, show);
  m_format.EnableWindow(m_format.GetCount() > 1);
}

void CGNSSRadioDlg::FillBaseAddressCombo()
{
  m_baseAddress.ResetContent();
  int current = -1;
  for (size_t i = 0; i < m_ipModem.Servers.size(); ++i) {
    const XMLIPModem::Server& server = m_ipModem.Servers[i];
    CString text;
    text.Format(L"%s/%i", server.Name.GetString(), server.Port);
    m_baseAddress.AddString(text, 0, static_cast<DWORD>(i));
    // The first match wins, so among equal entries, such as several padded ones, the earliest is
    // selected. Without a match the first row is.
    if (current < 0 && server.Name == m_ipModem.ServerName && server.Port == m_ipModem.ServerPort)
      current = static_cast<int>(i);
  }
  m_baseAddress.SetCurSel(current >= 0 ? current : 0);
}

bool CGNSSRadioDlg::SelectData(VU21ComboBox& combo, DWORD data)
{
  // Without an entry of that data the selection stays, and differs from it.
  combo.SetCurSelByItemData(data);
  // Reading the data back reveals whether the entry was found. False tells the caller to choose a
  // fallback.
  const int selected = combo.GetCurSel();
  return selected >= 0 && static_cast<DWORD>(combo.GetItemData(selected)) == data;
}

void CGNSSRadioDlg::OnSetBaseAddress()
{
  // The row serves directly as an index into Servers, so FillBaseAddressCombo must keep its rows
  // in that vector's order.
  const int selected = m_baseAddress.GetCurSel();
  if (selected < 0 || static_cast<size_t>(selected) >= m_ipModem.Servers.size())
    return;
  CString text;
  m_baseAddress.GetLBText(selected, text);
  // The keypad returns with the last text until a slash has something after it or the user
  // cancels, which changes nothing. "base/2101" gives the name "base" and port 2101; "base/" is
  // asked for again.
  for (;;) {
    CEnglishKeypad keypad(0, this);
    keypad.m_text = text;
    keypad.Enable_Disable_Key(true, L"/", L'/');
    if (keypad.DoModal() != IDOK)
      return;
    text = keypad.m_text.Left(kKeypadLimit);
    const int slash = text.Find(L'/');
    if (slash >= 0 && slash + 1 < text.GetLength()) {
      XMLIPModem::Server& server = m_ipModem.Servers[static_cast<size_t>(selected)];
      server.Name = text.Left(slash);
      // Held at the ends of the int range as read (a long), so a longer number is not wrapped
      // round to another port.
      const long port = wcstol(text.Mid(slash + 1).GetString(), nullptr, 10);
      server.Port = static_cast<int>(std::clamp<long>(port, INT_MIN, INT_MAX));
      // The edited server also becomes the current one, which lets the refill below find and
      // select it.
      m_ipModem.ServerName = server.Name;
      m_ipModem.ServerPort = server.Port;
      FillBaseAddressCombo();
      return;
    }
  }
}

void CGNSSRadioDlg::OnNetwork()
{
  if (!ChecksPass())
    return;
  // The corrections client comes from a radio built from the page's present choices. They go into
  // a copy, so m_radio is not altered by opening the dialog.
  XMLGNSSRadio record = m_radio;
  BuildRadioRecord(record);
  const std::unique_ptr<CGNSSRadio> radio(CRadioFactory::Instance()->CreateRadio(record));
  if (!radio)
    return;
  // The dialog edits a copy, so anything but OK leaves m_ipModem unchanged.
  XMLIPModem copy = m_ipModem;
  CNetworkCorrectionsDlg dialog(&copy, nullptr, radio->NetworkCorrectionsClient(), this);
  if (dialog.DoModal() != IDOK)
    return;
  m_ipModem = copy;
  FillOtherCombos(SelectedTraits(), true);
}

void CGNSSRadioDlg::EditExternalRadio()
{
  XMLSerialConnection copy = m_serial;
  CExternalRadioDlg dialog(&copy, this);
  if (dialog.DoModal() == IDOK)
    m_serial = copy;
}

bool CGNSSRadioDlg::ChecksPass()
{
  // The PIN tested below must first be brought in from its edit field.
  UpdateData(TRUE);
  const RadioTraits traits = SelectedTraits();
  if (traits.udpSerial) {
    const int receiverPort = CRadioFactory::PortIdentifier(m_connectedTo.GetCurSelItemData());
    // The PC port's item data is its COM number, so the two compare directly: COM3 with receiver
    // port 3 is refused.
    if (static_cast<int>(m_pcSerialPort.GetCurSelItemData()) == receiverPort) {
      V21MessageBoxB(0, kUdpPortSameAsReceiver, MB_ICONSTOP, this);
      return false;
    }
  }
  // Only the PIN is required; an empty GSM number passes.
  if (traits.dialup && CString(m_gsmPin.Value()).IsEmpty()) {
    V21MessageBoxB(0, kNullValueNotAllowed, MB_ICONSTOP, this);
    return false;
  }
  return true;
}

// Reads the controls into an existing record. GSM data is emptied for a radio without dial-up, but
// base station, UDP and network fields that the choice does not use keep their earlier values, so
// callers pass a record already filled.
void CGNSSRadioDlg::BuildRadioRecord(XMLGNSSRadio& radio)
{
  const RadioTraits traits = SelectedTraits();
  radio.RadioType = traits.identifier;
  radio.ComPortNum = CRadioFactory::PortIdentifier(m_connectedTo.GetCurSelItemData());
  radio.BaudRate = CRadioFactory::BaudrateIdentifier(m_baud.GetCurSelItemData());
  bool usesBase = false;
  radio.CorrectionType = CRadioFactory::CorrectionIdentifier(m_format.GetCurSelItemData(), usesBase);
  if (traits.dialup) {
    radio.GSMModemNumber = m_gsmNumber.Value();
    radio.GSMModemPIN = m_gsmPin.Value();
  } else {
    radio.GSMModemNumber.Empty();
    radio.GSMModemPIN.Empty();
  }
  if (usesBase) {
    const DWORD station = m_baseStation.GetCurSelItemData();
    // "Closest" and no selection at all are both stored as -1; station 7 is stored as 7.
    radio.BaseStationIndex = station == kClosest || station == static_cast<DWORD>(CB_ERR) ? short(-1) : static_cast<short>(station);
  }
  if (traits.udpSerial) {
    radio.UDPComPortNum = static_cast<int>(m_pcSerialPort.GetCurSelItemData());
    // INT_MAX is stored as port 0; a plain cast to WORD would turn it into 65535.
    radio.UDPPort = m_udpPort.m_value == INT_MAX ? WORD(0) : static_cast<WORD>(m_udpPort.m_value);
  }
  if (traits.network)
    radio.IPModem = m_ipModem;
  radio.Serial = m_serial;
}

void CGNSSRadioDlg::SaveInto(const GPSTarget& target)
{
  if (!m_xml)
    return;
  bool found = false;
  // Reading the record first preserves its other elements, such as the antennas, when it is
  // written back with new radio settings.
  XMLGPS gps = ReadGPS(target.name, target.type, &found);
  // Only a record the file does not yet have gets the implement name; an existing one keeps its
  // MountedOn.
  if (!found)
    gps.MountedOn = target.implementName;
  BuildRadioRecord(gps.Radio);
  // These four values come from the controls alone, so the key is the same whichever target was
  // saved last.
  m_saved = RadioKey{gps.Radio.RadioType, gps.Radio.ComPortNum, gps.Radio.BaudRate, gps.Radio.CorrectionType};
  // A record that cannot be modified is replaced by a new one.
  record_store::ModifyOrCreate(*m_xml, gps, record_store::Replace::RemoveEvery);
}

BOOL CGNSSRadioDlg::OnKillActive()
{
  // The edits must be transferred before SaveInto reads their values for the main record and then
  // each further one.
  UpdateData(TRUE);
  SaveInto(GPSTarget{m_gpsName, m_gpsType, m_implementName});
  for (const GPSTarget& target : m_further)
    SaveInto(target);
  return CRigvanePage::OnKillActive();
}

LRESULT CGNSSRadioDlg::OnWizardNext()
{
  // Returning -1 keeps the wizard on this page.
  if (!ChecksPass())
    return -1;
  return CRigvanePage::OnWizardNext();
}

BOOL CGNSSRadioDlg::OnWizardFinish()
{
  // FALSE keeps the wizard open. On success ChecksPass has already transferred the edits, so
  // SaveInto can follow without another UpdateData.
  if (!ChecksPass())
    return FALSE;
  SaveInto(GPSTarget{m_gpsName, m_gpsType, m_implementName});
  // The framework's finish keeps the page's data; the further records are not written here.
  return CRigvanePage::OnKillActive();
}

void CGNSSRadioDlg::OnDestroy()
{
  // The buttons go while the page's window still exists. Nulling the pointers prevents a second
  // delete in the destructor and lets the test in FillOtherCombos see that there is no button.
  delete m_set;
  m_set = nullptr;
  delete m_network;
  m_network = nullptr;
  CRigvanePage::OnDestroy();
}
