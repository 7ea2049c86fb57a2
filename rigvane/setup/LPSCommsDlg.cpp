#include "rigvane/setup/LPSCommsDlg.h"

#include "dovrel/mc/SensorSystem.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/mfc/DataExchange.h"
#include "rigvane/setup/SitePageTexts.h"

using site_pages::SetLabel;
using site_pages::ShowItem;
using site_pages::Text;

namespace {

constexpr UINT kSerialPortText = 13933;
constexpr UINT kNotUsedText = 13712;
constexpr UINT kComPortFormat = 13258;
constexpr UINT kPortInUseText = 13938;
constexpr UINT kChannelsText = 13249;
constexpr UINT kInvalidNameText = 13532;
constexpr UINT kLPSConnectionTitle = 14303;
constexpr UINT kInstrumentText = 14935;
constexpr int kPorts = 9;
constexpr int kChannels = 20;
constexpr int kDefaultChannelIndex = 5; // channel 6
constexpr DWORD kRadioBaudRate = 38400;
constexpr const wchar_t* kSeriesNames[] = {L"Morsiel/Wendrast Series", L"Quandrel Series"};

void FillPorts(VU21ComboBox& combo)
{
  const CString format = Text(kComPortFormat);
  for (int port = 1; port <= kPorts; ++port) {
    CString text;
    text.Format(format, port);
    combo.AddString(text, 0, static_cast<DWORD>(port));
  }
  combo.SetCurSel(0);
}

void FillChannels(VU21ComboBox& combo)
{
  for (int channel = 1; channel <= kChannels; ++channel) {
    CString text;
    text.Format(L"%i", channel);
    combo.AddString(text, 0, static_cast<DWORD>(channel));
  }
}

void ShowCombo(VU21ComboBox& combo, bool show)
{
  combo.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void SetWizardTitle(int titleId)
{
  if (CRigvanePage::m_wizardSheet && titleId > 0)
    CRigvanePage::m_wizardSheet->SetTitle(Text(static_cast<UINT>(titleId)));
}

bool IsHexDigit(wchar_t c)
{
  return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}

} // namespace

// ---- CLPSCommsDlg ----

BEGIN_MESSAGE_MAP(CLPSCommsDlg, CRigvanePage)
ON_CBN_SELENDOK(CLPSCommsDlg::kConnection, &CLPSCommsDlg::OnSelendokComboConnectionType)
ON_CBN_SELENDOK(CLPSCommsDlg::kSecondaryConnection, &CLPSCommsDlg::OnSelendokComboSecondaryConnectionType)
END_MESSAGE_MAP()

CLPSCommsDlg::CLPSCommsDlg()
    : CRigvanePage(IDD), m_primaryType(CTotalStation::StaticIdentifier()),
      m_secondaryType(CTotalStation::StaticIdentifier())
{
}

CLPSCommsDlg::~CLPSCommsDlg() = default;

void CLPSCommsDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  DDX_Control(dx, kConnection, m_connection);
  DDX_Control(dx, kPort, m_port);
  DDX_Control(dx, kChannel, m_channel);
  DDX_Control(dx, kSecondaryConnection, m_secondaryConnection);
  DDX_Control(dx, kSecondaryPort, m_secondaryPort);
  DDX_Control(dx, kSecondaryChannel, m_secondaryChannel);
}

BOOL CLPSCommsDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  for (UINT id : {kConnectionLabel, kPortLabel, kChannelLabel, kSecondaryConnectionLabel, kSecondaryPortLabel,
                  kSecondaryChannelLabel})
    SetLabel(*this, id, id);
  m_connection.AddString(Text(kSerialPortText), 0, kSerialPortText);
  m_connection.SetCurSel(0);
  m_secondaryConnection.AddString(Text(kSerialPortText), 0, kSerialPortText);
  m_secondaryConnection.AddString(Text(kNotUsedText), 0, kNotUsedText);
  FillPorts(m_port);
  FillPorts(m_secondaryPort);
  FillChannels(m_channel);
  FillChannels(m_secondaryChannel);
  return TRUE;
}

void CLPSCommsDlg::ShowStation(const XMLTotalStation& record, bool found, VU21ComboBox& port,
                               VU21ComboBox& channel)
{
  const int index = record.Channel - 1;
  channel.SetCurSel(found && index >= 0 && index < channel.GetCount() ? index : kDefaultChannelIndex);
  if (found)
    port.SetCurSel(static_cast<int>(record.Comms.ComPortNum) - 1);
}

BOOL CLPSCommsDlg::OnSetActive()
{
  XMLTotalStation record;
  record.Name = m_primaryName;
  record.Type = m_primaryType;
  const bool primaryFound = m_xml && m_xml->ExtractRecord(record, 0);
  ShowStation(record, primaryFound, m_port, m_channel);
  m_connection.SetCurSel(0);
  if (m_first.primaryPort == 0)
    m_first.primaryPort = record.Comms.ComPortNum;
  if (m_first.primaryChannel == 0)
    m_first.primaryChannel = record.Channel;

  for (UINT id : {kSecondaryConnectionLabel, kSecondaryPortLabel, kSecondaryChannelLabel})
    ShowItem(*this, id, !m_singleStation);
  for (VU21ComboBox* combo : {&m_secondaryConnection, &m_secondaryPort, &m_secondaryChannel})
    ShowCombo(*combo, !m_singleStation);
  if (!m_singleStation) {
    // Read into the same record: without a secondary record the primary's values stand.
    record.Name = m_secondaryName;
    record.Type = m_secondaryType;
    const bool secondaryFound = m_xml && m_xml->ExtractRecord(record, 0);
    ShowStation(record, secondaryFound, m_secondaryPort, m_secondaryChannel);
    m_secondaryConnection.SetCurSel(secondaryFound && record.InUse ? 0 : 1);
    if (m_first.secondaryPort == 0)
      m_first.secondaryPort = record.Comms.ComPortNum;
    if (m_first.secondaryChannel == 0)
      m_first.secondaryChannel = record.Channel;
    if (m_first.secondaryInUse == 0)
      m_first.secondaryInUse = record.InUse ? 1 : -1;
  }
  SetWizardTitle(m_titleId);
  OnSelendokComboSecondaryConnectionType();
  return CRigvanePage::OnSetActive();
}

XMLTotalStation CLPSCommsDlg::WriteStation(const CString& name, const CString& type, const CString& mount,
                                           VU21ComboBox& port, VU21ComboBox& channel, const bool* inUse)
{
  XMLTotalStation record;
  record.Type = type;
  record.Name = name;
  if (m_xml)
    m_xml->ExtractRecord(record, 0);
  record.Name = name;
  record.MountedOn = mount;
  record.Channel = static_cast<int>(channel.GetCurSelItemData());
  record.Comms.ConnectionType = L"Serial Cable";
  record.Comms.ComPortNum = static_cast<BYTE>(port.GetCurSel() + 1);
  record.Comms.BaudRateIndex = 0;
  record.Comms.DataBits = 8;
  record.Comms.StopBits = 0;
  record.Comms.Parity = 0;
  record.Comms.BaudRate = {};
  record.Comms.BaudRate[0] = kRadioBaudRate;
  if (inUse)
    record.InUse = *inUse;
  if (m_xml)
    m_xml->ModifyRecord(record, true, 0);
  return record;
}

BOOL CLPSCommsDlg::OnKillActive()
{
  const XMLTotalStation primary =
      WriteStation(m_primaryName, m_primaryType, m_primaryMount, m_port, m_channel, nullptr);
  m_last.primaryChannel = primary.Channel;
  m_last.primaryPort = primary.Comms.ComPortNum;
  if (!m_singleStation) {
    const bool inUse = !SecondaryNotUsed();
    const XMLTotalStation secondary = WriteStation(m_secondaryName, m_secondaryType, m_secondaryMount,
                                                   m_secondaryPort, m_secondaryChannel, &inUse);
    m_last.secondaryChannel = secondary.Channel;
    m_last.secondaryPort = secondary.Comms.ComPortNum;
    m_last.secondaryInUse = inUse ? 1 : -1;
  }
  return CRigvanePage::OnKillActive();
}

bool CLPSCommsDlg::SecondaryNotUsed()
{
  return m_secondaryConnection.GetCurSel() == m_secondaryConnection.GetCount() - 1;
}

LRESULT CLPSCommsDlg::OnWizardNext()
{
  if (!m_singleStation && !SecondaryNotUsed()) {
    if (m_port.GetCurSel() == m_secondaryPort.GetCurSel())
      return site_pages::Stop(kPortInUseText);
    if (m_channel.GetCurSelItemData() == m_secondaryChannel.GetCurSelItemData())
      return site_pages::Stop(kChannelsText);
  }
  return CRigvanePage::OnWizardNext();
}

bool CLPSCommsDlg::ReloadRequired()
{
  const bool primarySame =
      m_last.primaryChannel == m_first.primaryChannel && m_last.primaryPort == m_first.primaryPort;
  const bool secondarySame = m_singleStation || (m_last.secondaryChannel == m_first.secondaryChannel &&
                                                 m_last.secondaryPort == m_first.secondaryPort &&
                                                 m_last.secondaryInUse == m_first.secondaryInUse);
  return !(primarySame && secondarySame);
}

void CLPSCommsDlg::OnSelendokComboConnectionType() {}

void CLPSCommsDlg::OnSelendokComboSecondaryConnectionType()
{
  if (m_singleStation)
    return;
  const bool show = m_secondaryConnection.GetCount() == 1 || !SecondaryNotUsed();
  ShowCombo(m_secondaryPort, show);
  ShowCombo(m_secondaryChannel, show);
  ShowItem(*this, kSecondaryPortLabel, show);
  ShowItem(*this, kSecondaryChannelLabel, show);
}

// ---- mc::CLPSCommsDlg ----

namespace mc {

CLPSCommsDlg::CLPSCommsDlg() : CRigvanePage(IDD), m_type(CTotalStation::StaticIdentifier())
{
  for (CNameEdit& group : m_groups)
    group.SetMaxLen(2);
}

CLPSCommsDlg::~CLPSCommsDlg() = default;

void CLPSCommsDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  for (int i = 0; i < kGroups; ++i)
    DDX_NameControl(dx, static_cast<int>(kFirstGroup) + i, m_groups[static_cast<size_t>(i)]);
  DDX_NameControl(dx, kPasskey, m_passkey);
  DDX_Control(dx, kSeries, m_series);
}

BOOL CLPSCommsDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  SetWizardTitle(kLPSConnectionTitle);
  SetLabel(*this, kAddressLabel, kAddressLabel);
  SetLabel(*this, kPasskeyLabel, kPasskeyLabel);
  SetLabel(*this, kSeriesLabel, kInstrumentText);
  for (const wchar_t* series : kSeriesNames)
    m_series.AddString(series, 0, 0);
  m_series.SetCurSel(0);
  m_series.ShowWindow(m_showSeries ? SW_SHOW : SW_HIDE);
  ShowItem(*this, kSeriesLabel, m_showSeries);
  return TRUE;
}

XMLTotalStation CLPSCommsDlg::ReadStation()
{
  XMLTotalStation record;
  record.Name = m_name;
  record.Type = m_type;
  if (m_xml)
    m_xml->ExtractRecord(record, 0);
  record.Name = m_name;
  return record;
}

BOOL CLPSCommsDlg::OnSetActive()
{
  const XMLTotalStation record = ReadStation();
  const CLPSConfigurationDefaults defaults;
  CString address = record.Comms.LRBluetoothMACAddress;
  if (address.IsEmpty())
    address = CString(std::wstring(defaults.macAddress.begin(), defaults.macAddress.end()).c_str());
  CString passkey = record.Comms.LRBluetoothPIN;
  if (passkey.IsEmpty())
    passkey = CString(std::wstring(defaults.authCode.begin(), defaults.authCode.end()).c_str());
  int group = 0;
  for (int start = 0; group < kGroups && start <= address.GetLength(); ++group) {
    int end = address.Find(L':', start);
    if (end < 0)
      end = address.GetLength();
    const CString text = address.Mid(start, end - start);
    CNameEdit& edit = m_groups[static_cast<size_t>(group)];
    edit.SetValue(text.IsEmpty() ? CString(L"00") : text);
    edit.Refresh();
    if (end == address.GetLength()) {
      ++group;
      break;
    }
    start = end + 1;
  }
  m_passkey.SetValue(passkey);
  m_passkey.Refresh();
  if (m_showSeries)
    m_series.SetCurSel(record.McComponentType);
  return CRigvanePage::OnSetActive();
}

CString CLPSCommsDlg::GroupText(int group)
{
  CString text;
  if (CWnd* edit = GetDlgItem(static_cast<int>(kFirstGroup) + group))
    edit->GetWindowText(text);
  return text;
}

CString CLPSCommsDlg::JoinedAddress()
{
  CString address = GroupText(0);
  for (int group = 1; group < kGroups; ++group) {
    const CString text = GroupText(group);
    address += L":" + (text.IsEmpty() ? CString(L"00") : text.Left(2));
  }
  return address;
}

BOOL CLPSCommsDlg::OnKillActive()
{
  XMLTotalStation record = ReadStation();
  record.MountedOn = m_mount;
  record.Comms.ConnectionType = L"LRBluetooth";
  record.Comms.LRBluetoothMACAddress = JoinedAddress();
  CString passkey;
  if (CWnd* edit = GetDlgItem(static_cast<int>(kPasskey)))
    edit->GetWindowText(passkey);
  record.Comms.LRBluetoothPIN = passkey;
  record.McComponentType = m_showSeries ? std::max(m_series.GetCurSel(), 0) : 0;
  if (m_xml)
    m_xml->ModifyRecord(record, true, 0);
  return CRigvanePage::OnKillActive();
}

LRESULT CLPSCommsDlg::OnWizardNext()
{
  for (int group = 0; group < kGroups; ++group) {
    const CString text = GroupText(group);
    if (text.IsEmpty() || !IsHexDigit(text[0]))
      return site_pages::Stop(kInvalidNameText);
  }
  return CRigvanePage::OnWizardNext();
}

} // namespace mc
