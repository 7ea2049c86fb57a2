// The spread-spectrum radio's configuration and country dialogs.
#include "dovrel/radio/HalvexSSRadioDlg.h"

#include "dovrel/radio/HalvexSSComms.h"
#include "dovrel/radio/RadioFactory.h"
#include "dovrel/radio/RadioTypes.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/ProgressCtrl.h"

#include <cwchar>

namespace {

constexpr COLORREF kDefault = static_cast<COLORREF>(-1);
// The firmware from which an FH915 Plus keeps a country.
constexpr float kCountryFirmware = 1.1f;

using namespace ss_choices;

// A null window is skipped, so callers can pass a GetDlgItem result or the Advanced button while
// it does not exist.
void Show(CWnd* window, bool show)
{
  if (window)
    window->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

} // namespace

BEGIN_MESSAGE_MAP(CHoppingRadioDlg, CRadioSetupDlg)
ON_WM_DESTROY()
ON_BN_CLICKED(CHoppingRadioDlg::kAdvanced, &CHoppingRadioDlg::OnBnClickedButtonAdvanced)
ON_CBN_SELENDOK(CHoppingRadioDlg::kProtocol, &CHoppingRadioDlg::OnCbnSelendokCombo915prot)
ON_CBN_SELENDOK(CHoppingRadioDlg::kLinkRate, &CHoppingRadioDlg::OnCbnSelendokComboLinkrate)
END_MESSAGE_MAP()

CHoppingRadioDlg::CHoppingRadioDlg(CWnd* parent, CGPS* receiver, CGNSSRadio* radio, CProgressCtrl* progress)
    : CRadioSetupDlg(IDD, parent, receiver, radio, progress)
{
}

CHoppingRadioDlg::CHoppingRadioDlg(CWnd* parent, const CString& portName, CGNSSRadio* radio,
                                   CProgressCtrl* progress)
    : CRadioSetupDlg(IDD, parent, portName, radio, progress)
{
}

CHoppingRadioDlg::~CHoppingRadioDlg() = default;

CWnd* CHoppingRadioDlg::AdvancedButton() const { return m_advanced.get(); }

// The lists are tied to their controls here, so they can be filled or selected only after this
// exchange has run.
void CHoppingRadioDlg::DoDataExchange(CDataExchange* pDX)
{
  CRadioSetupDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kMode, m_mode);
  DDX_Control(pDX, kPower, m_power);
  DDX_Control(pDX, kLinkRate, m_linkRate);
  DDX_Control(pDX, kRtsCts, m_rtsCts);
  DDX_Control(pDX, kChannel, m_channel);
  DDX_Control(pDX, kProtocol, m_protocol);
}

void CHoppingRadioDlg::SetCaptions()
{
  Caption(16233, L"Radio Mode");
  Caption(16221, L"Power Output");
  Caption(16158, L"Link Rate");
  Caption(16258, L"RTS/CTS");
  Caption(16026, L"Channel");
  Caption(kProtocolCaption, L"Protocol");
  Status(L"", false);
  // The button is a child of this dialog, so it is made here, once the window exists, and not in
  // the constructor.
  m_advanced = std::make_unique<VU21BitmapButton>(this, kAdvanced, L"Advanced", kDefault, kDefault, kDefault,
                                                  nullptr, kDefault, 0, false);
}

void CHoppingRadioDlg::Status(const CString& text, bool show)
{
  if (CWnd* status = GetDlgItem(kStatus)) {
    status->SetWindowText(text);
    status->ShowWindow(show ? SW_SHOW : SW_HIDE);
  }
}

// Without a selection the fallback of -1 applies, which counts as plain FH915 just as protocol 0
// does.
bool CHoppingRadioDlg::PlusProtocolSelected() { return SelectedValue(m_protocol, -1) > 0; }

// Rebuilds the list from the selected protocol and restores that protocol's own index, so
// switching back and forth loses neither choice. With the starting values both lists show 9600:
// index 0 in the plain table, index 3 in the plus table.
void CHoppingRadioDlg::RefreshLinkRateCombo()
{
  m_linkRate.ResetContent();
  if (PlusProtocolSelected()) {
    Fill(m_linkRate, kPlusLinkRates);
    m_linkRate.SetCurSel(m_plusRate);
  } else {
    Fill(m_linkRate, kLinkRates);
    m_linkRate.SetCurSel(m_rate);
  }
}

void CHoppingRadioDlg::OnCbnSelendokCombo915prot() { RefreshLinkRateCombo(); }

// The list position is stored and later sent as the modem's code, so both rate tables must stay in
// code order, starting at 0. Setting the selection from code sends no such notification, so
// RefreshLinkRateCombo does not lead back here.
void CHoppingRadioDlg::OnCbnSelendokComboLinkrate()
{
  const int selected = m_linkRate.GetCurSel();
  if (selected == CB_ERR)
    return;
  (PlusProtocolSelected() ? m_plusRate : m_rate) = selected;
}

void CHoppingRadioDlg::OnBnClickedButtonAdvanced()
{
  // -1 stands for a cancelled choice, because 0 is a valid country.
  int chosen = -1;
  if (m_countryChooser) {
    chosen = m_countryChooser(m_country);
  } else {
    CHalvexSS_AdvDlg advanced(CountryDialogParent());
    advanced.m_country = m_country;
    if (advanced.DoModal() == IDOK)
      chosen = advanced.m_country;
  }
  // A confirmed choice counts as a change even when the country is the same, so WriteSettings will
  // then send it.
  if (chosen >= 0) {
    m_country = chosen;
    m_countryChanged = true;
  }
}

// WriteSettings reports failures itself and returns nothing, so the dialog ends with IDOK even if
// some settings were refused. Without a link nothing is written, and the dialog closes all the
// same.
void CHoppingRadioDlg::OnOK()
{
  VU21WaitCursor wait;
  OwnProgress().ShowWindow(SW_SHOW);
  Status(LoadedText(15756), true);
  if (SetupLink()) {
    WriteSettings();
    Progress(100);
    Status(L"", true);
    SetupLink()->CommsClose();
  }
  EndDialog(IDOK);
}

void CHoppingRadioDlg::ConnectFailed()
{
  // The link is closed before the message, so the port is not held while the user reads it.
  SetupLink()->CommsClose();
  Message(LoadedText(15222));
  EndDialog(IDCANCEL);
}

void CHoppingRadioDlg::OnDestroy()
{
  // The button goes while its parent window still exists. From here on AdvancedButton returns
  // null, which Show accepts.
  m_advanced.reset();
  CRadioSetupDlg::OnDestroy();
}

CHalvexSSRadioDlg::CHalvexSSRadioDlg(CWnd* parent, CGPS* receiver, CGNSSRadio* radio, CProgressCtrl* progress)
    : CHoppingRadioDlg(parent, receiver, radio, progress)
{
}

CHalvexSSRadioDlg::CHalvexSSRadioDlg(CWnd* parent, const CString& portName, CGNSSRadio* radio,
                                     CProgressCtrl* progress)
    : CHoppingRadioDlg(parent, portName, radio, progress)
{
}

CHalvexSSRadioDlg::~CHalvexSSRadioDlg() = default;

// The type named here must match the one CreateLink makes.
CHalvexSSComms& CHalvexSSRadioDlg::Link() const { return LinkAs<CHalvexSSComms>(); }

CString CHalvexSSRadioDlg::DialogTitle() const { return L"FH915 Configuration"; }

std::unique_ptr<CRadioSetupLink> CHalvexSSRadioDlg::CreateLink() { return MakeLink<CHalvexSSComms>(); }

// Fills the lists for a plain FH915, as the modem's type is not known yet. The protocol list is
// filled but hidden; ReadSettings shows it and adds the further items once the link has found a
// Plus.
void CHalvexSSRadioDlg::FillCombos()
{
  Fill(m_power, kPowers);
  Fill(m_mode, kModes);
  Fill(m_linkRate, kLinkRates);
  Fill(m_rtsCts, kRtsCtsChoices);
  Fill(m_channel, kChannels);
  Fill(m_protocol, kProtocols);
  Show(&m_protocol, false);
  Show(GetDlgItem(kProtocolCaption), false);
}

void CHalvexSSRadioDlg::ShowAdvanced(bool show) { Show(m_advanced.get(), show); }


// Runs after the probe, whose identity query has set the plus flag and the firmware version. A
// setting that cannot be read leaves its list as it was, and the reading goes on with the next
// one.
void CHalvexSSRadioDlg::ReadSettings()
{
  CHalvexSSComms& link = Link();
  ShowAdvanced(false);
  int index = 0;
  // The plus items must be in the lists before the values are selected below: mode 3 (Repeater)
  // and channel indexes 5 to 9 exist only in the plus tables.
  if (link.IsFH915Plus()) {
    CString title = L"FH915+ Configuration";
    SetTitle(kTitle, title);
    Fill(m_mode, kRepeater);
    Show(&m_protocol, true);
    Show(GetDlgItem(kProtocolCaption), true);
    if (Tried([&] { return link.GetProtocol(index); }))
      SelectValue(m_protocol, index);
    // The version test comes first, so older firmware is not asked for a country. The button
    // appears only after a successful read, so the country dialog opens on the modem's own value.
    if (link.FirmwareVersion() >= kCountryFirmware && Tried([&] { return link.GetCountry(m_country); }))
      ShowAdvanced(true);
    Fill(m_channel, kPlusChannels);
  }
  SetOutsideProgress(0);
  if (Tried([&] { return link.GetPower(index); }))
    SelectValue(m_power, index);
  SetOutsideProgress(20);
  if (Tried([&] { return link.GetRtsCts(index); }))
    SelectValue(m_rtsCts, index);
  SetOutsideProgress(40);
  // Both rates are read straight into their members, and the list is rebuilt after them. The
  // rebuild also depends on the protocol selected above, so it cannot move ahead of either step.
  Tried([&] { return link.GetLinkRate(m_rate); });
  Tried([&] { return link.GetPlusLinkRate(m_plusRate); });
  RefreshLinkRateCombo();
  SetOutsideProgress(60);
  if (Tried([&] { return link.GetRadioMode(index); }))
    SelectValue(m_mode, index);
  SetOutsideProgress(80);
  if (Tried([&] { return link.GetChannel(index); }))
    SelectValue(m_channel, index);
  SetOutsideProgress(100);
}

// Sends the settings one by one. A refusal brings a message but does not stop the rest, so the
// modem can end up with only part of them changed.
void CHalvexSSRadioDlg::WriteSettings()
{
  CHalvexSSComms& link = Link();
  // The modem command is an argument of this lambda, so it has already run when the body starts.
  // That is why the Progress calls stand on their own lines ahead of the commands.
  auto set = [&](int progress, int result, const wchar_t* failure) {
    if (progress >= 0)
      Progress(progress);
    if (!result && failure)
      Message(failure);
  };
  Progress(5);
  ShowAdvanced(false);
  Progress(20);
  set(-1, link.SetRtsCts(SelectedValue(m_rtsCts, -1)), L"cannot set RTS/CTS");
  // Both link rates are sent whatever the protocol, each from its own member and not from the
  // list, which shows only one of them. A refused plus rate is passed over without a message.
  Progress(35);
  set(-1, link.SetLinkRate(m_rate), L"cannot set linkrate");
  set(-1, link.SetPlusLinkRate(m_plusRate), nullptr);
  Progress(50);
  set(-1, link.SetRadioMode(SelectedValue(m_mode, -1)), L"cannot set radio mode");
  Progress(65);
  set(-1, link.SetChannel(SelectedValue(m_channel, -1)), L"cannot set channel");
  // On a plain FH915 the protocol list is hidden and was never set from the modem, so its value is
  // not sent.
  if (link.IsFH915Plus()) {
    Progress(75);
    set(-1, link.SetProtocol(SelectedValue(m_protocol, -1)), L"cannot set 915 Protocol");
    // The country goes out only after the user has confirmed one in the country dialog, and under
    // the same firmware limit as its read.
    if (m_countryChanged) {
      Progress(80);
      if (link.FirmwareVersion() >= kCountryFirmware)
        set(-1, link.SetCountry(m_country), L"cannot set Country");
    }
  }
  set(-1, link.SetPower(SelectedValue(m_power, -1)), L"cannot set Power");
  // The port rate moves last, so that every setting before it travels at the rate where the modem
  // answered.
  Progress(85);
  set(-1, link.SetBaudRate(), L"cannot set baud rate");
}

void CHalvexSSRadioDlg::OnCancel()
{
  ShowAdvanced(false);
  CRadioSetupDlg::OnCancel();
}

// The buttons carry the set-up dialog's identifiers instead of IDOK and IDCANCEL, so they have to
// be mapped to the two handlers here.
BEGIN_MESSAGE_MAP(CHalvexSS_AdvDlg, VU21GenericDlg)
ON_WM_DESTROY()
ON_BN_CLICKED(CRadioSetupDlg::kSet, &CHalvexSS_AdvDlg::OnOK)
ON_BN_CLICKED(CRadioSetupDlg::kCancel, &CHalvexSS_AdvDlg::OnCancel)
END_MESSAGE_MAP()

CHalvexSS_AdvDlg::CHalvexSS_AdvDlg(CWnd* parent) : VU21GenericDlg(IDD, parent) {}

CHalvexSS_AdvDlg::~CHalvexSS_AdvDlg() = default;

void CHalvexSS_AdvDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kCountry, m_list);
}

BOOL CHalvexSS_AdvDlg::OnInitDialog()
{
  // The base call comes first because MFC's dialog initialisation runs the data exchange that ties
  // the list to its control.
  VU21GenericDlg::OnInitDialog();
  CString title = L"Advanced Settings";
  SetTitle(CRadioSetupDlg::kTitle, title);
  m_buttons.Create(this, L"OK");
  for (const RadioChoice& country : kCountries)
    m_list.AddString(country.text, 0, 0);
  // The position serves as the country code, so the items must keep the table's order: a country
  // of 2 selects "New Zealand".
  m_list.SetCurSel(m_country);
  return TRUE;
}

// With nothing selected the country set by the caller stays. The caller takes the value only when
// DoModal returns IDOK.
void CHalvexSS_AdvDlg::OnOK()
{
  const int selected = m_list.GetCurSel();
  if (selected != CB_ERR)
    m_country = selected;
  VU21GenericDlg::OnOK();
}

void CHalvexSS_AdvDlg::OnDestroy()
{
  m_buttons.Reset();
  VU21GenericDlg::OnDestroy();
}

BEGIN_MESSAGE_MAP(CHalvexSSRepeaterDirectDlg, VU21GenericDlg)
ON_WM_DESTROY()
ON_BN_CLICKED(CRadioSetupDlg::kSet, &CHalvexSSRepeaterDirectDlg::OnButtonOk)
ON_BN_CLICKED(CRadioSetupDlg::kCancel, &CHalvexSSRepeaterDirectDlg::OnButtonCancel)
ON_MESSAGE(kRadioConnectProgressMessage, &CHalvexSSRepeaterDirectDlg::OnRadioConnectStatus)
END_MESSAGE_MAP()

namespace {
// Serves both as the rate the baud list is prepared with and as the fallback when OK finds no
// usable one.
constexpr DWORD kDirectBaud = 38400;
} // namespace

CHalvexSSRepeaterDirectDlg::CHalvexSSRepeaterDirectDlg(CWnd* parent, UINT) : VU21GenericDlg(IDD, parent) {}

CHalvexSSRepeaterDirectDlg::~CHalvexSSRepeaterDirectDlg() = default;

void CHalvexSSRepeaterDirectDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kPort, m_port);
  DDX_Control(pDX, kBaud, m_baud);
  DDX_Control(pDX, kScratchPorts, m_scratchPorts);
  DDX_Control(pDX, kScratchFormats, m_scratchFormats);
}

BOOL CHalvexSSRepeaterDirectDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  CString title = L"FH915+ Configuration";
  SetTitle(CRadioSetupDlg::kTitle, title);
  m_buttons.Create(this, L"OK");
  // The item data holds the COM number, which is one more than the list position, and OnButtonOk
  // reads it back from there.
  m_port.SetItemData(m_port.AddString(L"COM1", 0, 0), 1);
  m_port.SetItemData(m_port.AddString(L"COM2", 0, 0), 2);
  m_port.SetCurSel(0);
  // This record and the comms settings are needed only to have the factory fill the baud list.
  // They end with this method; the record for the configuration dialog is made on OK.
  XMLGNSSRadio record;
  record.RadioType = CRadioInternalSS::StaticIdentifier();
  record.ComPortNum = 0;
  record.BaudRate = kDirectBaud;
  XMLComms comms;
  comms.ConnectionType = L"Serial";
  comms.BaudRate[0] = kDirectBaud;
  CRadioFactory::Instance()->PopulateOtherCombos(record, comms, m_scratchPorts, m_baud, m_scratchFormats, {}, false);
  return TRUE;
}

// Makes the radio record from the two lists, then runs the configuration dialog on the chosen
// port. How that dialog ended is not looked at: this one closes with IDOK even after a cancel
// there.
void CHalvexSSRepeaterDirectDlg::OnButtonOk()
{
  const int portItem = m_port.GetCurSel();
  // No selection means COM1.
  const int port = portItem == CB_ERR ? 1 : static_cast<int>(m_port.GetItemData(portItem));
  DWORD baud = kDirectBaud;
  const int baudItem = m_baud.GetCurSel();
  if (baudItem != CB_ERR) {
    CString text;
    m_baud.GetLBText(baudItem, text);
    // The rate is parsed from the item's text, so "19200" gives 19200. Text that does not start
    // with a number parses as 0 and leaves the default of 38400.
    if (const DWORD chosen = std::wcstoul(text.GetString(), nullptr, 10))
      baud = chosen;
  }
  // The configuration dialog searches from the record's rate through its type's rate list.
  m_radio = std::make_unique<CRadioInternalSS>(L"CMR", 0, baud);
  CString portName;
  // Port 2 gives "COM2:".
  portName.Format(L"COM%i:", port);
  {
    // The configuration dialog holds a bare pointer to the record. The record is a member and the
    // dialog a local of this block, so the dialog is gone first.
    CHalvexSSRadioDlg configuration(this, portName, m_radio.get(), nullptr);
    if (m_runner)
      m_runner(configuration);
    else
      configuration.DoModal();
  }
  EndDialog(IDOK);
}

void CHalvexSSRepeaterDirectDlg::OnButtonCancel() { EndDialog(IDCANCEL); }

// The message carries the rate being tried in its first parameter, so 38400 shows as "Connecting
// to radio at 38400bps".
LRESULT CHalvexSSRepeaterDirectDlg::OnRadioConnectStatus(WPARAM baud, LPARAM)
{
  CString text;
  text.Format(L"Connecting to radio at %ibps", static_cast<int>(baud));
  if (CWnd* status = GetDlgItem(kStatus))
    status->SetWindowText(text);
  return 0;
}

void CHalvexSSRepeaterDirectDlg::OnDestroy()
{
  m_buttons.Reset();
  VU21GenericDlg::OnDestroy();
}
