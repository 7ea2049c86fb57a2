/*
 * Lets the user choose the link and serial settings between the pole's controller and its total
 * station. On activation the page reads the "Pole" record, builds a probe station from the machine
 * file and fills the combos with what that probe allows. Choosing a link writes it to the file at
 * once and rebuilds the probe, because the baud rates offered come from a probe made from the
 * file. Leaving the page writes the remaining settings and drops the probe. The link seen at the
 * first activation is kept, to decide whether a reload is needed.
 */
#include "rigvane/smallmachines/RangePolePrismConnectionDlg.h"

#include "dovrel/sensor/PositionSensorFactory.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/RecordStore.h"
#include "rigvane/smallmachines/RangePolePageSupport.h"
#include "zentha/PlatformInfo.h"

using namespace rangepole_pages;

namespace {
constexpr UINT kNoneText = 13738, kOddText = 13739, kEvenText = 13737;
constexpr int kBaudRecordEntries = 10;

struct ConnectVia {
  UINT entry;
  const wchar_t* type;
};
// The stored connection type of each entry, and back.
constexpr ConnectVia kConnectVia[] = {{13225, L"Serial Cable"},
                                      {13224, L"Serial External"},
                                      {13828, L"Serial Modem"},
                                      {13837, L"Serial Zenn4 Modem"},
                                      {13846, L"Serial Remote"}};

// An entry that is not in the table is stored as the plain cable, matching the fallback of
// EntryOfType.
const wchar_t* TypeOfEntry(UINT entry)
{
  for (const ConnectVia& c : kConnectVia)
    if (c.entry == entry)
      return c.type;
  return L"Serial Cable";
}

// An empty or unknown stored type reads as the direct cable entry, so there is always an id to
// look for; SelectData still ignores it if the probe did not offer that entry.
UINT EntryOfType(const CString& type)
{
  for (const ConnectVia& c : kConnectVia)
    if (type == c.type)
      return c.entry;
  return 13225;
}

// A list with one entry or none offers no decision, so it is greyed while its selection stays
// readable.
void EnableIfChoice(VU21ComboBox& combo)
{
  combo.EnableWindow(combo.GetCount() >= 2 ? TRUE : FALSE);
}

// Selects by item data, not by text. When no entry matches, the present selection is left alone,
// so callers can set a default first and then try the stored value.
void SelectData(VU21ComboBox& combo, DWORD data)
{
  for (int i = 0; i < combo.GetCount(); ++i)
    if (combo.GetItemData(i) == data) {
      combo.SetCurSel(i);
      return;
    }
}
} // namespace

BEGIN_MESSAGE_MAP(CRangePolePrismConnectionDlg, CRigvanePage)
ON_CBN_SELENDOK(CRangePolePrismConnectionDlg::kDataBits, &CRangePolePrismConnectionDlg::OnDataBitsChanged)
ON_CBN_SELENDOK(CRangePolePrismConnectionDlg::kConnectVia, &CRangePolePrismConnectionDlg::OnConnectViaChanged)
END_MESSAGE_MAP()

CRangePolePrismConnectionDlg::CRangePolePrismConnectionDlg() : CRigvanePage(IDD) {}

// Defined here, where CTotalStation is a complete type, as the unique_ptr member needs that to
// delete the probe.
CRangePolePrismConnectionDlg::~CRangePolePrismConnectionDlg() = default;

void CRangePolePrismConnectionDlg::DoDataExchange(CDataExchange* pDX)
{
  CRigvanePage::DoDataExchange(pDX);
  DDX_V21ComboControl(pDX, kBaud, m_baud);
  DDX_V21ComboControl(pDX, kDataBits, m_dataBits);
  DDX_V21ComboControl(pDX, kStopBits, m_stopBits);
  DDX_V21ComboControl(pDX, kParity, m_parity);
  DDX_V21ComboControl(pDX, kConnectVia, m_connectVia);
  DDX_Control(pDX, 14158, m_baudLabel);
  DDX_Control(pDX, 14278, m_dataBitsLabel);
  DDX_Control(pDX, 14674, m_stopBitsLabel);
  DDX_Control(pDX, 14515, m_parityLabel);
  DDX_Control(pDX, 14250, m_connectViaLabel);
  DDX_V21CheckBoxControl(pDX, kUseRC, m_useRC);
}

BOOL CRangePolePrismConnectionDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  gnss_page::SetLabels(*this, {{14158, 13133},
                               {14278, 13139},
                               {14674, 14035},
                               {14515, 13736},
                               {14250, 13775},
                               {14138, 13079},
                               {kUseRC, 14453}});
  return TRUE;
}

// Item data are the values stored in the record: 0 for none, 1 for odd, 2 for even. The refill
// drops the selection, so a caller that needs one has to select it afterwards.
void CRangePolePrismConnectionDlg::FillParity(bool even, bool odd, bool none)
{
  m_parity.ResetContent();
  if (none)
    m_parity.AddString(Text(kNoneText), 0, 0);
  if (odd)
    m_parity.AddString(Text(kOddText), 0, 1);
  if (even)
    m_parity.AddString(Text(kEvenText), 0, 2);
}

CTotalStation* CRangePolePrismConnectionDlg::CreateProbe()
{
  return CPositionSensorFactory::Instance()->CreateTotalStation(kPoleName, m_xml, nullptr);
}

// Must run after each change to the record that the lists depend on. The old probe is released
// before the new one is created, and the result may be null.
void CRangePolePrismConnectionDlg::MakeProbe()
{
  m_probe.reset();
  m_probe.reset(CreateProbe());
}

void CRangePolePrismConnectionDlg::FillBaudRates()
{
  m_baud.ResetContent();
  if (!m_probe)
    return;
  unsigned long rates[32] = {};
  int count = 0;
  // The probe fills the rates and their count and returns the index to preselect.
  const int index = m_probe->AllowableBaudRates(rates, count);
  for (int i = 0; i < count && i < 32; ++i) {
    CString text;
    text.Format(L"%u", static_cast<unsigned>(rates[i]));
    m_baud.AddString(text, 0, static_cast<DWORD>(rates[i]));
  }
  m_baud.SetCurSel(index);
}

// Lists the links the probe supports. Without a probe the list stays empty, and readers of the
// selection then fall back to the direct cable.
void CRangePolePrismConnectionDlg::FillConnectVia()
{
  m_connectVia.ResetContent();
  if (!m_probe)
    return;
  const CString prefix = Zenn5OK(*m_probe) ? Text(kZenn5Prefix) + L"/" : CString();
  if (m_probe->SerialCableOK())
    m_connectVia.AddString(prefix + Text(kDirectStd), 0, kDirectStd);
  if (m_probe->SerialExternalOK())
    m_connectVia.AddString(prefix + Text(kDirectExtLink), 0, kDirectExtLink);
  if (m_probe->SerialModemOK()) {
    const int model = _handheldVersion();
    const int port = m_probe->GetComPortNumber();
    // Handheld model and port decide which of two radio entries is listed. Model 6 on port 2 gives
    // the built-in modem, while model 5 on port 2 gives the Zenn4 modem.
    const bool inbuilt = (model == 6 && port == 2) || ((model == 5 || model == 8) && port == 3);
    const UINT entry = inbuilt ? kInbuiltModem : kZenn4Modem;
    m_connectVia.AddString(Text(entry), 0, entry);
  }
  if (m_probe->SerialRemoteOK())
    m_connectVia.AddString(Text(kZennRemote), 0, kZennRemote);
  // The first supported link is the default; OnSetActive replaces it when the stored type is in
  // the list.
  m_connectVia.SetCurSel(0);
  EnableIfChoice(m_connectVia);
}

BOOL CRangePolePrismConnectionDlg::OnSetActive()
{
  bool found = false;
  const XMLTotalStation record = ReadPoleStation(m_xml, found);
  // What the station's link was when the wizard first showed the page: coming back after Next
  // (which wrote the record) must still see a change made the first time as a change.
  if (!m_entryTaken) {
    m_entryComms = record.Comms;
    m_entryTaken = true;
  }
  m_currentComms = record.Comms;
  MakeProbe();

  FillBaudRates();
  m_dataBits.ResetContent();
  m_stopBits.ResetContent();
  if (m_probe) {
    // These answers are kept in members because OnDataBitsChanged refills the parity list from
    // them later.
    m_eightBitParitySelection = m_probe->EightBitParitySelectionAllowed();
    if (m_probe->EightDataBitsAllowed())
      m_dataBits.AddString(L"8", 0, 8);
    if (m_probe->SevenDataBitsAllowed())
      m_dataBits.AddString(L"7", 0, 7);
    if (m_probe->OneStopBitAllowed())
      m_stopBits.AddString(L"1", 0, 0);
    if (m_probe->TwoStopBitsAllowed())
      m_stopBits.AddString(L"2", 0, 2);
    m_stopBits.SetCurSel(0);
    m_evenParity = m_probe->EvenParityAllowed();
    m_oddParity = m_probe->OddParityAllowed();
    m_noParity = m_probe->NoParityAllowed();
  }
  FillParity(m_evenParity, m_oddParity, m_noParity);
  FillConnectVia();

  if (found) {
    const XMLComms& c = record.Comms;
    // The index comes from the file, so it is checked against the ten-entry table before use. A
    // zero rate marks an unused slot.
    if (c.BaudRateIndex < kBaudRecordEntries && c.BaudRate[c.BaudRateIndex] != 0)
      SelectData(m_baud, c.BaudRate[c.BaudRateIndex]);
    SelectData(m_dataBits, c.DataBits);
    // A stored value the probe does not allow, such as 7 on a station offering only 8, falls back
    // to the first entry.
    if (m_dataBits.GetCurSel() < 0 && m_dataBits.GetCount() > 0)
      m_dataBits.SetCurSel(0);
    SelectData(m_stopBits, c.StopBits);
    SelectData(m_parity, c.Parity);
    SelectData(m_connectVia, EntryOfType(c.ConnectionType));
  }
  m_useRC.SetCheck(record.RCChannel == 1 ? BST_CHECKED : BST_UNCHECKED);
  for (VU21ComboBox* combo : {&m_baud, &m_dataBits, &m_stopBits, &m_parity})
    EnableIfChoice(*combo);

  // Selecting from code sends no CBN_SELENDOK, so both handlers are run by hand. The second also
  // writes the record, so activation alone already touches the file.
  OnDataBitsChanged();
  OnConnectViaChanged();
  // Has to follow the handlers, which enable these combos again.
  if (m_probe && m_probe->IsMireloTS() && m_probe->IsBluetoothConnection())
    for (VU21ComboBox* combo : {&m_baud, &m_dataBits, &m_stopBits, &m_parity})
      combo->EnableWindow(FALSE);
  return CRigvanePage::OnSetActive();
}

// Keeps parity in step with the data bits when the station does not allow a free choice: 8 bits
// force no parity and lock the combo, 7 bits take "none" off the list.
void CRangePolePrismConnectionDlg::OnDataBitsChanged()
{
  if (!m_eightBitParitySelection) {
    const DWORD bits = m_dataBits.GetCurSel() >= 0 ? m_dataBits.GetCurSelItemData() : 0;
    if (bits == 8) {
      FillParity(m_evenParity, m_oddParity, m_noParity);
      SelectData(m_parity, 0);
      m_parity.EnableWindow(FALSE);
      return;
    }
    if (bits == 7)
      FillParity(m_evenParity, m_oddParity, false);
  }
  EnableIfChoice(m_parity);
}

void CRangePolePrismConnectionDlg::OnConnectViaChanged()
{
  if (!m_xml)
    return;
  bool found = false;
  XMLTotalStation record = ReadPoleStation(m_xml, found);
  const UINT entry = m_connectVia.GetCurSel() >= 0 ? m_connectVia.GetCurSelItemData() : kDirectStd;
  record.Comms.ConnectionType = TypeOfEntry(entry);
  if (entry == kZenn4Modem || entry == kZennRemote) {
    // The radios run at 8 data bits, no parity and one stop bit only.
    SelectData(m_dataBits, 8);
    m_dataBits.EnableWindow(FALSE);
    // Runs before parity is forced, since it may enable the parity combo again.
    OnDataBitsChanged();
    SelectData(m_parity, 0);
    m_parity.EnableWindow(FALSE);
    SelectData(m_stopBits, 0);
    m_stopBits.EnableWindow(FALSE);
  } else {
    EnableIfChoice(m_dataBits);
    EnableIfChoice(m_stopBits);
    OnDataBitsChanged();
  }
  record_store::ModifyOrCreate(*m_xml, record, record_store::Replace::RemoveEvery);

  // The record is written first, because the new probe reads the link type from it.
  MakeProbe();
  FillBaudRates();
  EnableIfChoice(m_baud);
  if (entry == kInbuiltModem)
    m_baud.EnableWindow(FALSE);
  m_useRC.ShowWindow(m_probe && m_probe->IsMireloTS() ? SW_SHOW : SW_HIDE);
}

BOOL CRangePolePrismConnectionDlg::OnKillActive()
{
  UpdateData(TRUE);
  if (m_xml) {
    bool found = false;
    XMLTotalStation record = ReadPoleStation(m_xml, found);
    XMLComms& c = record.Comms;
    // Cleared first, so slots beyond the present list hold zero and not rates of an earlier model.
    c.BaudRate = {};
    for (int i = 0; i < m_baud.GetCount() && i < kBaudRecordEntries; ++i)
      c.BaudRate[i] = m_baud.GetItemData(i);
    if (m_baud.GetCurSel() >= 0)
      c.BaudRateIndex = static_cast<BYTE>(m_baud.GetCurSel());
    if (m_dataBits.GetCurSel() >= 0)
      c.DataBits = static_cast<BYTE>(m_dataBits.GetCurSelItemData());
    if (m_stopBits.GetCurSel() >= 0)
      c.StopBits = static_cast<BYTE>(m_stopBits.GetCurSelItemData());
    if (m_parity.GetCurSel() >= 0)
      c.Parity = static_cast<BYTE>(m_parity.GetCurSelItemData());
    c.ConnectionType = TypeOfEntry(m_connectVia.GetCurSel() >= 0 ? m_connectVia.GetCurSelItemData() : kDirectStd);
    record.RCChannel = m_useRC.GetCheck() == BST_CHECKED ? 1 : kNoRCChannel;
    if (_handheldVersion() == 7 && c.ComPortNum == 7)
      c.DaisyPort = 0;
    m_currentComms = c;
    record_store::ModifyOrCreate(*m_xml, record, record_store::Replace::RemoveEvery);
  }
  m_probe.reset();
  return CRigvanePage::OnKillActive();
}

// Compares with the first activation, so changing a setting and then changing it back asks for no
// reload.
bool CRangePolePrismConnectionDlg::ReloadRequired()
{
  return !(m_entryComms == m_currentComms);
}
