/*
 * Lets the user choose radio type, port, baud rate, correction format, base station and network
 * server for a receiver, and applies the choice. The constructor copies the receiver's radio
 * record into m_record; OnRadioTypeChosen refills the dependent combos from it and shows the
 * controls that suit the type. BuildRadio turns the controls and m_record into a new record and a
 * radio object, from which OnConfigure, OnNetwork and OnOK start. The caller owns that radio until
 * OnOK hands it to the receiver. OnConfigure stops the receiver's pipes for a set-up dialog and
 * sets up the rover again afterwards.
 */
#include "dovrel/radio/RadioTypeDlg.h"

#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/comms/NetworkCorrectionsDlg.h"
#include "dovrel/gnss/GNSSAntenna.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/radio/GNSSRadio.h"
#include "dovrel/radio/RadioFactory.h"
#include "pemrin/EnglishKeypad.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/WaitCursor.h"
#include "zentha/PlatformInfo.h"

#include <climits>
#include <vector>

namespace {

constexpr UINT IDS_CONFIGURE = 15105;     // "Configure..."
constexpr UINT IDS_SET = 15797;           // "Set"
constexpr UINT IDS_NETWORK = 15596;       // "Network"
constexpr UINT IDS_TITLE = 15899;         // "GNSS Radio Setup"
constexpr UINT IDS_COM_PORT = 15174;      // "COM%i:"
constexpr UINT IDS_CLOSEST = 15594;       // "Closest"
constexpr UINT IDS_UDP_SAME_PORT = 16000; // "UDP serial port can not be same as ..."
constexpr UINT IDS_NULL_VALUE = 15627;    // "Null value not allowed"
constexpr UINT IDS_CONNECTING_AT = 15207; // "Connecting to radio at %ibps"
constexpr UINT IDS_CONNECTING = 15204;    // "Connecting..."

// The network base list always offers ten entries to edit.
constexpr std::size_t kBaseEntries = 10;
// The keypad takes at most this many characters of a base entry.
constexpr int kBaseEntryLength = 64;

CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

// All bits set, which no RGB() colour can equal because its top byte is 0.
constexpr COLORREF kDefault = static_cast<COLORREF>(-1);

// The caller owns the button; OnDestroy deletes the ones kept in members. SetWindowPos only raises
// it in the z-order and leaves place and size alone.
VU21BitmapButton* MakeTextButton(CWnd* parent, UINT id, const CString& caption)
{
  auto* button =
      new VU21BitmapButton(parent, id, caption, kDefault, kDefault, kDefault, nullptr, kDefault, 0, false);
  if (button->GetSafeHwnd())
    button->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  return button;
}

void SetCaption(VU21BitmapButton* button, const CString& caption)
{
  if (button && button->GetSafeHwnd()) {
    button->SetWindowText(caption);
    button->Invalidate();
  }
}

// The null test matters for ShowItem, since GetDlgItem gives null for an id the dialog does not
// have.
void Show(CWnd* window, bool show)
{
  if (window && window->GetSafeHwnd())
    window->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// No selection reads as 0, which is also the data of base station 0, so the two cannot be told
// apart from the result.
DWORD SelectedData(VU21ComboBox& combo)
{
  const int item = combo.GetCurSel();
  return item == CB_ERR ? 0 : static_cast<DWORD>(combo.GetItemData(item));
}

void SelectFirstWhenNone(VU21ComboBox& combo)
{
  if (combo.GetCurSel() == CB_ERR && combo.GetCount() > 0)
    combo.SetCurSel(0);
}

// The keypad of the control set with the "/" key, on `text`.
bool AskOnKeypad(CWnd* parent, CString& text)
{
  // `text` changes only when the keypad is left with OK.
  CEnglishKeypad keypad(0, parent);
  keypad.Enable_Disable_Key(true, L"/", L'/');
  keypad.m_text = text;
  if (keypad.DoModal() != IDOK)
    return false;
  text = keypad.m_text;
  return true;
}

} // namespace

BEGIN_MESSAGE_MAP(CRadioTypeDlg, VU21GenericDlg)
ON_WM_DESTROY()
ON_BN_CLICKED(CRadioTypeDlg::kOk, &CRadioTypeDlg::OnOK)
ON_BN_CLICKED(CRadioTypeDlg::kCancel, &CRadioTypeDlg::OnCancel)
ON_BN_CLICKED(CRadioTypeDlg::kConfigure, &CRadioTypeDlg::OnConfigure)
ON_BN_CLICKED(CRadioTypeDlg::kSet, &CRadioTypeDlg::OnSet)
ON_BN_CLICKED(CRadioTypeDlg::kNetwork, &CRadioTypeDlg::OnNetwork)
ON_CBN_SELENDOK(CRadioTypeDlg::kRadioType, &CRadioTypeDlg::OnRadioTypeChosen)
ON_CBN_SELENDOK(CRadioTypeDlg::kFormat, &CRadioTypeDlg::OnFormatChosen)
ON_CBN_SELENDOK(CRadioTypeDlg::kBaseList, &CRadioTypeDlg::OnBaseChosen)
ON_MESSAGE(CRadioTypeDlg::kConnectingMessage, &CRadioTypeDlg::OnConnecting)
END_MESSAGE_MAP()

CRadioTypeDlg::CRadioTypeDlg(CGPS* receiver, CWnd* parent, UINT centreControlId)
    : VU21GenericDlg(IDD, parent, centreControlId), m_receiver(receiver)
{
  // Edits gather in m_record, a copy; SetRadioData is called from OnOK alone.
  if (m_receiver)
    m_receiver->GetRadioData(m_record);
  m_keypad = [this](CString& text) { return AskOnKeypad(this, text); };
}

CRadioTypeDlg::~CRadioTypeDlg() = default;

void CRadioTypeDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kRadioType, m_radioType);
  DDX_Control(pDX, kPort, m_port);
  DDX_Control(pDX, kBaud, m_baud);
  DDX_Control(pDX, kFormat, m_format);
  DDX_Control(pDX, kBridge, m_bridge);
  DDX_Control(pDX, kBaseStation, m_baseStation);
  DDX_Control(pDX, kBaseList, m_baseList);
  DDX_DescriptionControl(pDX, kPin, m_pin);
  DDX_DescriptionControl(pDX, kPhone, m_phone);
  DDX_IntegerControl(pDX, kUdpPort, m_udpPort);
}

BOOL CRadioTypeDlg::OnInitDialog()
{
  // The units are set before the base class call, in which MFC's dialog initialisation runs the
  // first data exchange on these fields.
  CQuantityUnits* units = CQuantityUnits::Instance();
  m_pin.SetUnits(units);
  m_phone.SetUnits(units);
  m_udpPort.SetUnits(units);
  VU21GenericDlg::OnInitDialog();

  m_configure = MakeTextButton(this, kConfigure, Text(IDS_CONFIGURE));
  SetOKCancelButtons(kOk, kCancel);
  // On this display the Configure button moves to the row of the OK button, keeping its own left
  // edge and size. GetWindowRect gives screen coordinates, while MoveWindow on a child wants the
  // parent's client coordinates, hence the conversions.
  if (_isWVGADisplay() && m_configure->GetSafeHwnd() && OkButton() && OkButton()->GetSafeHwnd()) {
    CRect ok, configure;
    OkButton()->GetWindowRect(&ok);
    ScreenToClient(&ok);
    m_configure->GetWindowRect(&configure);
    ScreenToClient(&configure);
    m_configure->MoveWindow(configure.left, ok.top, configure.Width(), configure.Height());
  }
  CString title = Text(IDS_TITLE);
  SetTitle(kTitle, title);

  auto& servers = m_record.IPModem.Servers;
  while (servers.size() < kBaseEntries)
    servers.push_back({L"0.0.0.0", 0});

  const CString comFormat = Text(IDS_COM_PORT);
  // The item data is the COM number itself, so SelectedData(m_bridge) gives it back without a
  // lookup.
  for (int com = 1; com <= 9; ++com) {
    CString text;
    text.Format(comFormat, com);
    const int item = m_bridge.AddString(text, 0, 0);
    m_bridge.SetItemData(item, static_cast<DWORD_PTR>(com));
  }
  m_bridge.SetCurSel(0);
  m_bridge.SetCurSelByItemData(static_cast<DWORD>(m_record.UDPComPortNum));
  if (CWnd* port = GetDlgItem(kUdpPort))
    port->EnableWindow(FALSE);

  const int closest = m_baseStation.AddString(Text(IDS_CLOSEST), 0, 0);
  // Stored as -1 so that BuildRadio, narrowing the data to short, gets -1 for this entry.
  m_baseStation.SetItemData(closest, static_cast<DWORD_PTR>(-1));
  for (int base = 0; base <= 31; ++base) {
    CString text;
    text.Format(L"%i", base);
    const int item = m_baseStation.AddString(text, 0, 0);
    m_baseStation.SetItemData(item, static_cast<DWORD_PTR>(base));
  }
  // "Closest" takes item 0, so base n stands at item n + 1: base 5 is item 6. An index of -1 or 32
  // selects "Closest". This holds only while the combo keeps the order of insertion.
  m_baseStation.SetCurSel(m_record.BaseStationIndex >= 0 && m_record.BaseStationIndex <= 31
                              ? m_record.BaseStationIndex + 1
                              : closest);

  CRadioFactory::Instance()->PopulateCombo(m_radioType, m_receiver ? m_receiver->PrimaryAntenna() : nullptr,
                                           m_receiver ? m_receiver->SecondAntenna() : nullptr, m_record);

  // These two buttons must exist before OnRadioTypeChosen runs, because it sets the caption of one
  // and shows or hides both.
  m_set = MakeTextButton(this, kSet, Text(IDS_SET));
  m_network = MakeTextButton(this, kNetwork, Text(IDS_NETWORK));
  Show(m_set, false);
  Show(m_network, false);

  OnRadioTypeChosen();
  OnFormatChosen();

  m_udpPort.SetValue(static_cast<int>(m_record.UDPPort));
  m_pin.SetValue(m_record.GSMModemPIN);
  m_phone.SetValue(m_record.GSMModemNumber);
  FillBaseList();
  UpdateData(FALSE);
  return TRUE;
}

void CRadioTypeDlg::OnDestroy()
{
  // The buttons were made with new, so they are deleted by hand, window first. The null pointers
  // left behind make later calls of Show and SetCaption do nothing.
  for (VU21BitmapButton** button : {&m_configure, &m_set, &m_network}) {
    if (*button && (*button)->GetSafeHwnd())
      (*button)->DestroyWindow();
    delete *button;
    *button = nullptr;
  }
  VU21GenericDlg::OnDestroy();
}

// Returns the identifier through its parameter and the type's traits as flags, which the factory
// fills by reference. With nothing selected the factory is asked for id 0.
CRadioTypeDlg::TypeFlags CRadioTypeDlg::SelectedType(CString& identifier)
{
  TypeFlags flags;
  const int item = m_radioType.GetCurSel();
  const UINT stringId = item == CB_ERR ? 0 : static_cast<UINT>(m_radioType.GetItemData(item));
  identifier = CRadioFactory::Instance()->RadioIdentifier(stringId, flags.udpSerial, flags.dialup,
                                                          flags.network, flags.network2, flags.configurable,
                                                          flags.transport, flags.showCombos);
  return flags;
}

void CRadioTypeDlg::ShowItem(UINT id, bool show)
{
  Show(GetDlgItem(static_cast<int>(id)), show);
}

// Fills port, baud and format from m_record, not from what the combos show. The record must
// therefore be up to date before the call, and unsaved selections have to be put back by the
// caller.
void CRadioTypeDlg::RefillOtherCombos()
{
  std::vector<CString> antennas;
  if (m_receiver) {
    for (CGNSSAntenna* antenna : {m_receiver->PrimaryAntenna(), m_receiver->SecondAntenna()})
      if (antenna)
        antennas.emplace_back(antenna->Identifier().c_str());
  }
  XMLComms comms;
  if (m_receiver && m_receiver->Comms())
    comms = m_receiver->Comms()->GetParameters();
  CRadioFactory::Instance()->PopulateOtherCombos(m_record, comms, m_port, m_baud, m_format, antennas, false);
}

void CRadioTypeDlg::OnRadioTypeChosen()
{
  UpdateData(TRUE);
  CString identifier;
  const TypeFlags flags = SelectedType(identifier);
  // Must come before RefillOtherCombos, which passes m_record to the factory.
  m_record.RadioType = identifier;
  RefillOtherCombos();
  SetCaption(m_network, flags.transport);

  for (UINT id : {kBridge, kBridgeLabel, kUdpPort, kUdpPortLabel})
    ShowItem(id, flags.udpSerial);
  for (UINT id : {kPin, kPinLabel, kPhone, kPhoneLabel})
    ShowItem(id, flags.dialup);
  ShowItem(kBaseList, flags.network);
  ShowItem(kBaseListLabel, flags.network);
  Show(m_set, flags.network);
  Show(m_network, flags.network2);
  if (!flags.showCombos)
    m_port.EnableWindow(TRUE);
  for (UINT id : {kPort, kPortLabel, kBaud, kBaudLabel, kFormat, kFormatLabel})
    ShowItem(id, flags.showCombos);
  // Configure first follows the combos and is hidden again below for a type that is not
  // configurable, so it shows only when both flags are set.
  Show(m_configure, flags.showCombos);

  // Refilling may leave a combo without a selection; the first entry then stands in. An empty
  // combo stays without one.
  for (VU21ComboBox* combo : {&m_radioType, &m_port, &m_baud, &m_format})
    SelectFirstWhenNone(*combo);
  // With one format or none there is nothing to choose, so the combo is disabled.
  m_format.EnableWindow(m_format.GetCount() > 1);

  m_configurable = flags.configurable;
  if (flags.configurable) {
    // Setting up a radio needs a live connection, so the button stays disabled without a receiver,
    // when it is not connected and when it is a simulator.
    if (m_configure && m_configure->GetSafeHwnd())
      m_configure->EnableWindow(m_receiver && m_receiver->CommsConnected() && !m_receiver->Simulator());
  } else {
    SetCaption(m_configure, Text(IDS_CONFIGURE));
    Show(m_configure, false);
  }
  ShowItem(kStatus, flags.configurable);
  // The format list has just been refilled, so whether the base station applies has to be worked
  // out again.
  OnFormatChosen();
  UpdateData(FALSE);
}

void CRadioTypeDlg::OnFormatChosen()
{
  bool multiBase = false;
  // Called for multiBase alone, which it sets by reference; the identifier it returns is not
  // needed here.
  CRadioFactory::CorrectionIdentifier(SelectedData(m_format), multiBase);
  const int item = m_radioType.GetCurSel();
  const UINT typeId = item == CB_ERR ? 0 : static_cast<UINT>(m_radioType.GetItemData(item));
  // The base station shows only when the format carries a base choice and the type's transport is
  // UHF; either one alone keeps it hidden.
  const bool show = multiBase && CRadioFactory::Instance()->TransportIdentifier(typeId) == L"UHF";
  ShowItem(kBaseStation, show);
  ShowItem(kBaseStationLabel, show);
}

void CRadioTypeDlg::FillBaseList()
{
  m_baseList.ResetContent();
  // Without a receiver that has a radio, the list stays empty and OnSet and OnBaseChosen find no
  // selection to act on.
  if (m_receiver && m_receiver->Radio()) {
    int selected = CB_ERR;
    for (const XMLIPModem::Server& server : m_record.IPModem.Servers) {
      CString text;
      // OnSet splits this same "name/port" form again, so the two must change together. Items are
      // added in the order of Servers, because OnSet and OnBaseChosen use the item number as index
      // into it.
      text.Format(L"%s/%i", server.Name.GetString(), server.Port);
      const int item = m_baseList.AddString(text, 0, 0);
      // Matching is by name alone; when several servers share the name, the last one is selected.
      if (server.Name == m_record.IPModem.ServerName)
        selected = item;
    }
    if (selected != CB_ERR)
      m_baseList.SetCurSel(selected);
  }
  SelectFirstWhenNone(m_baseList);
}

// Runs on the user's choice only. SetCurSel sends no selection message, so the entry FillBaseList
// selects does not change the record.
void CRadioTypeDlg::OnBaseChosen()
{
  const int item = m_baseList.GetCurSel();
  if (item == CB_ERR || item >= static_cast<int>(m_record.IPModem.Servers.size()))
    return;
  const XMLIPModem::Server& server = m_record.IPModem.Servers[static_cast<std::size_t>(item)];
  m_record.IPModem.ServerName = server.Name;
  m_record.IPModem.ServerPort = server.Port;
}

void CRadioTypeDlg::OnSet()
{
  const int item = m_baseList.GetCurSel();
  if (item != CB_ERR && item < static_cast<int>(m_record.IPModem.Servers.size())) {
    CString text;
    m_baseList.GetLBText(item, text);
    // Asks again with the entered text until it has a slash with something after it, or the keypad
    // is cancelled. "base1/2101" gives name "base1" and port 2101; "base1/" brings the keypad
    // back.
    while (m_keypad && m_keypad(text)) {
      const CString entry = text.Left(kBaseEntryLength);
      const int slash = entry.Find(L'/');
      if (slash >= 0 && slash + 1 < entry.GetLength()) {
        const CString name = entry.Left(slash);
        // Held at the end of the int range, so a longer number is not wrapped round to another
        // port.
        int port = 0;
        // Reading stops at the first character that is not a digit, so "21a" gives 21. At
        // 214748364 a further 7 gives 2147483647, the largest int, while an 8 would pass it and is
        // held there; from then on the value no longer changes.
        for (int i = slash + 1; i < entry.GetLength() && entry[i] >= L'0' && entry[i] <= L'9'; ++i) {
          const int digit = entry[i] - L'0';
          port = port > (INT_MAX - digit) / 10 ? INT_MAX : port * 10 + digit;
        }
        XMLIPModem::Server& server = m_record.IPModem.Servers[static_cast<std::size_t>(item)];
        server.Name = name;
        server.Port = port;
        // The edited entry also becomes the current server, so the refill below selects it again
        // by its name.
        m_record.IPModem.ServerName = name;
        m_record.IPModem.ServerPort = port;
        break;
      }
      text = entry;
    }
  }
  FillBaseList();
}

void CRadioTypeDlg::OnNetwork()
{
  // The dialog edits a copy, and m_record takes it over only on IDOK.
  XMLIPModem modem = m_record.IPModem;
  XMLGNSSRadio scratch;
  CGNSSRadio* radio = BuildRadio(scratch);
  if (!radio)
    return;
  CNetworkCorrectionsDlg dlg(&modem, m_receiver, radio->NetworkCorrectionsClient(), this);
  dlg.SetNetworkTypeFiller(&CRadioFactory::PopulateVRSNetworkTypeCombo);
  if (dlg.DoModal() == IDOK) {
    m_record.IPModem = modem;
    // Port and baud choices live in the combos and are not in m_record, so they are noted before
    // the refill and selected again after it.
    const DWORD port = SelectedData(m_port);
    const DWORD baud = SelectedData(m_baud);
    RefillOtherCombos();
    m_port.SetCurSelByItemData(port);
    m_baud.SetCurSelByItemData(baud);
    SelectFirstWhenNone(m_format);
    m_format.EnableWindow(m_format.GetCount() > 1);
    OnFormatChosen();
  }
  delete radio;
}

// Reads the controls without changing m_record. Returns null, with a message shown and `out`
// untouched, when an entry is not acceptable. Otherwise the caller must delete the radio or hand
// it on.
CGNSSRadio* CRadioTypeDlg::BuildRadio(XMLGNSSRadio& out)
{
  UpdateData(TRUE);
  XMLGNSSRadio scratch = m_record;
  CString identifier;
  const TypeFlags flags = SelectedType(identifier);
  scratch.RadioType = identifier;
  const int port = CRadioFactory::PortIdentifier(SelectedData(m_port));
  // The UDP bridge cannot use the port the radio itself is on: COM2 chosen for both is refused.
  if (flags.udpSerial && static_cast<int>(SelectedData(m_bridge)) == port) {
    V21MessageBoxB(0, IDS_UDP_SAME_PORT, MB_ICONERROR, this);
    return nullptr;
  }
  const CString pin = m_pin.Value() ? CString(m_pin.Value()) : CString();
  // Dial-up types need a PIN; the phone number may stay empty.
  if (flags.dialup && pin.IsEmpty()) {
    V21MessageBoxB(0, IDS_NULL_VALUE, MB_ICONEXCLAMATION, this);
    return nullptr;
  }
  scratch.ComPortNum = port;
  scratch.BaudRate = CRadioFactory::BaudrateIdentifier(SelectedData(m_baud));
  bool multiBase = false;
  scratch.CorrectionType = CRadioFactory::CorrectionIdentifier(SelectedData(m_format), multiBase);
  // Emptied first, so that a PIN and number stored for a dial-up type do not stay in the record of
  // another type.
  scratch.GSMModemPIN.Empty();
  scratch.GSMModemNumber.Empty();
  if (flags.dialup) {
    scratch.GSMModemPIN = pin;
    scratch.GSMModemNumber = m_phone.Value() ? CString(m_phone.Value()) : CString();
  }
  // "Closest" comes out of SelectedData as 0xFFFFFFFF and ends as -1 after the casts. For a format
  // without a base choice the index from m_record is kept.
  if (multiBase)
    scratch.BaseStationIndex = static_cast<short>(static_cast<int>(SelectedData(m_baseStation)));
  if (flags.udpSerial) {
    scratch.UDPComPortNum = static_cast<int>(SelectedData(m_bridge));
    scratch.UDPPort = static_cast<WORD>(m_udpPort.Value());
  }
  // The radio is made from the caller's record, not from the local copy, which ends with this
  // call.
  out = scratch;
  return CRadioFactory::Instance()->CreateRadio(out);
}

void CRadioTypeDlg::OnConfigure()
{
  XMLGNSSRadio scratch;
  CGNSSRadio* radio = BuildRadio(scratch);
  if (!radio)
    return;
  if (!m_receiver) {
    delete radio;
    return;
  }
  if (CGNSSRadio* current = m_receiver->Radio(); current && current->GNSSPort() == kRadioBluetoothComPort)
    current->CloseBTRedirection();
  bool fast = false;
  {
    CWaitCursor wait;
    // Asked before the stop below, so that the earlier state can be put back once the set-up
    // dialog has closed.
    fast = m_receiver->FastPositioningActive();
    m_receiver->StopFastPositioning();
    // The pipes are closed before the set-up dialog runs, as its link may open pipes of its own.
    m_receiver->CloseAllPipes();
  }
  if (CDialog* dlg = radio->GetConfigurationDlg(m_receiver, this, nullptr, false)) {
    dlg->DoModal();
    delete dlg;
  }
  SetDlgItemText(static_cast<int>(kStatus), L"");
  {
    CWaitCursor wait;
    // Runs whether the set-up dialog ended with OK or Cancel, since output, pipes and fast
    // positioning were disturbed in either case. The single-antenna rover is set up from `radio`,
    // that is, from the choices on screen, before OK has stored them.
    m_receiver->SetPositionOutput(true);
    if (m_receiver->DualAntenna()) {
      CGNSSAntenna* antenna = m_receiver->PrimaryAntenna();
      m_receiver->SetOstrevelRover(m_receiver->GetOstrevelPort(), m_receiver->GetOstrevelPort(),
                                   antenna ? antenna->Baseline() : 0.0);
    } else {
      m_receiver->SetRTKRover(radio->GNSSPort(), static_cast<int>(radio->GNSSBaudRate()),
                              radio->CorrectionType(), radio->BaseStationIndex(), 0);
    }
    // A beam-transmitter antenna's receiver takes its beam configuration again, through the pipes.
    CGNSSAntenna* antenna = m_receiver->PrimaryAntenna();
    if (auto* beam = dynamic_cast<CpzGPS*>(m_receiver); beam && antenna && antenna->IsSorvikCombo())
      beam->SetSorvikRover(nullptr, 0.0, 0.0, true, false);
    if (fast)
      m_receiver->StartFastPositioning();
    else
      m_receiver->StopFastPositioning();
  }
  // Deleted last, because the rover set-up above still reads port, rate and format from it.
  delete radio;
}

void CRadioTypeDlg::OnOK()
{
  XMLGNSSRadio record;
  CGNSSRadio* radio = BuildRadio(record);
  // Returning without EndDialog keeps the dialog open, so the user can correct the entry
  // BuildRadio refused.
  if (!radio)
    return;
  XMLGNSSRadio current;
  if (m_receiver)
    m_receiver->GetRadioData(current);
  // With nothing changed, or no receiver to change, the new radio is dropped and the receiver is
  // not reconfigured.
  if (!m_receiver || RadioRecordsEqual(record, current)) {
    delete radio;
    EndDialog(IDOK);
    return;
  }
  {
    CWaitCursor wait;
    // The receiver holds the radio from here on, so this path has no delete.
    m_receiver->SetRadio(radio);
    m_receiver->SetRadioData(record);
    CGPS* auxiliary = m_receiver->GetAuxiliaryGPS();
    const bool sharing = auxiliary && auxiliary->IsSharingCorrectionsWithPrimaryGPS();
    if (sharing) {
      XMLGNSSRadio second;
      // BuildRadio runs a second time so that the second receiver gets a radio object of its own;
      // one object held by both would have two owners.
      auxiliary->SetRadio(BuildRadio(second));
      auxiliary->SetRadioData(record);
    }
    m_receiver->SetRTKRover(radio->GNSSPort(), static_cast<int>(radio->GNSSBaudRate()),
                            radio->CorrectionType(), radio->BaseStationIndex(), 0);
    if (sharing && auxiliary->Radio()) {
      CGNSSRadio* own = auxiliary->Radio();
      auxiliary->SetRTKRover(own->GNSSPort(), static_cast<int>(own->GNSSBaudRate()), own->CorrectionType(),
                             radio->BaseStationIndex(), 0);
    }
  }
  EndDialog(IDOK);
}

void CRadioTypeDlg::OnCancel()
{
  // Drops the edits in m_record. What OnConfigure has already done to the radio and receiver is
  // not undone.
  EndDialog(IDCANCEL);
}

LRESULT CRadioTypeDlg::OnConnecting(WPARAM baudRate, LPARAM)
{
  CString text;
  // Rate 0 means that no rate is known, giving "Connecting..."; 38400 gives "Connecting to radio
  // at 38400bps".
  if (baudRate == 0) {
    text = Text(IDS_CONNECTING);
  } else {
    text.Format(Text(IDS_CONNECTING_AT), static_cast<int>(baudRate));
  }
  SetDlgItemText(static_cast<int>(kStatus), text);
  if (CWnd* status = GetDlgItem(static_cast<int>(kStatus))) {
    // UpdateWindow paints the text at once. Otherwise it would wait for the message loop, which
    // stands still while a search runs on this thread.
    status->Invalidate();
    status->UpdateWindow();
  }
  return 0;
}
