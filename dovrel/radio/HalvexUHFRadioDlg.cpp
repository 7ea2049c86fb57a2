// The internal UHF radio's configuration dialog with its two pages, and its GSM dialog.
#include "dovrel/radio/HalvexUHFRadioDlg.h"

#include "dovrel/radio/GNSSRadio.h"
#include "dovrel/radio/HalvexUHFComms.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/ProgressCtrl.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/CommonControls.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr COLORREF kDefault = static_cast<COLORREF>(-1);

constexpr RadioChoice kProtocols[] = {{L"Halvex", 0}, {L"PDL", 1}};
constexpr RadioChoice kPowers[] = {{L"2000 mW", 0}, {L"1000 mW", 1}, {L"500 mW", 2}, {L"200 mW", 3},
                                   {L"100 mW", 4},  {L"50 mW", 5},   {L"20 mW", 6},  {L"10 mW", 7}};
constexpr RadioChoice kLinkRates[] = {{L"9600", 0}, {L"19200", 1}, {L"4800", 2}};
constexpr RadioChoice kModulations[] = {{L"OFF", 0}, {L"4-Level-FSK", 1}, {L"GMSK", 2}};
constexpr RadioChoice kFcsModes[] = {{L"OFF", 0}, {L"Slave", 1}, {L"Master", 2}};
constexpr RadioChoice kNoiseLevels[] = {{L"Default", 0}, {L"100 dBm", 1}, {L"85 dBm", 2}, {L"70 dBm", 3}};
constexpr RadioChoice kGsmModes[] = {{L"OFF", 0}, {L"Slave", 1}, {L"Master", 2}, {L"Direct", 3}};
constexpr int kFcsMaster = 2;
constexpr int kChannels = 14;
constexpr int kTimeouts = 255;

// The controls of each page, captions included.
constexpr UINT kRadioPage[] = {15288, 16190, 15250, 16026, 15294, 16220, 15278, 16159, 15286, 16188};
constexpr UINT kFcsPage[] = {15264, 16064, 15265, 16065, 15266, 16066};

CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

void SelectIndex(VU21ComboBox& combo, int index)
{
  if (index >= 0 && index < combo.GetCount())
    combo.SetCurSel(index);
}

void FillNumbers(VU21ComboBox& combo, int first, int last)
{
  for (int n = first; n <= last; ++n) {
    CString text;
    text.Format(L"%i", n);
    combo.AddString(text, 0, 0);
  }
}

} // namespace

BEGIN_MESSAGE_MAP(CHalvexUHFRadioDlg, CRadioSetupDlg)
ON_WM_DESTROY()
ON_BN_CLICKED(CHalvexUHFRadioDlg::kGsm, &CHalvexUHFRadioDlg::OnBnClickedButtonGsm)
ON_CBN_SELCHANGE(CHalvexUHFRadioDlg::kFcsMode, &CHalvexUHFRadioDlg::OnCbnSelchangeComboFCSmode)
ON_NOTIFY(TCN_SELCHANGE, CHalvexUHFRadioDlg::kTabs, &CHalvexUHFRadioDlg::OnSelchangeTab)
END_MESSAGE_MAP()

CHalvexUHFRadioDlg::CHalvexUHFRadioDlg(CWnd* parent, CGPS* receiver, CGNSSRadio* radio, CProgressCtrl* progress)
    : CRadioSetupDlg(IDD, parent, receiver, radio, progress), m_tabs(std::make_unique<CTabCtrl>())
{
}

CHalvexUHFRadioDlg::~CHalvexUHFRadioDlg() = default;

CHalvexUHFComms& CHalvexUHFRadioDlg::Link() const { return LinkAs<CHalvexUHFComms>(); }

CWnd* CHalvexUHFRadioDlg::GsmButton() const { return m_gsm.get(); }

bool CHalvexUHFRadioDlg::ControlBox() const
{
  return Radio() && Radio()->GNSSType() == GNSSRAD_MACHINE_CONTROL_BOX;
}

void CHalvexUHFRadioDlg::DoDataExchange(CDataExchange* pDX)
{
  CRadioSetupDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kProtocol, m_protocol);
  DDX_Control(pDX, kChannel, m_channel);
  DDX_Control(pDX, kPower, m_power);
  DDX_Control(pDX, kLinkRate, m_linkRate);
  DDX_Control(pDX, kModulation, m_modulation);
  DDX_Control(pDX, kFcsMode, m_fcsMode);
  DDX_Control(pDX, kFcsNoise, m_fcsNoise);
  DDX_Control(pDX, kFcsTimeout, m_fcsTimeout);
  DDX_Control(pDX, kTabs, *m_tabs);
}

std::unique_ptr<CRadioSetupLink> CHalvexUHFRadioDlg::CreateLink()
{
  // No direct mode: the radio is reached only through the receiver.
  return std::make_unique<CHalvexUHFComms>(OwnerWindow(), Receiver(), Radio());
}

void CHalvexUHFRadioDlg::SetCaptions()
{
  Caption(16190, L"Protocol");
  Caption(16026, L"Channel");
  Caption(16220, L"Power Output");
  Caption(16159, L"Link Rate");
  Caption(16188, L"Modulation Type");
  Caption(16064, L"FCS Mode");
  Caption(16065, L"Noise Level");
  Caption(16066, L"Timeout");
  m_gsm = std::make_unique<VU21BitmapButton>(this, kGsm, L"GSM Setup", kDefault, kDefault, kDefault, nullptr,
                                             kDefault, 0, false);
}

void CHalvexUHFRadioDlg::FillCombos()
{
  Fill(m_protocol, kProtocols);
  Fill(m_power, kPowers);
  FillNumbers(m_channel, 0, kChannels - 1);
  Fill(m_linkRate, kLinkRates);
  Fill(m_modulation, kModulations);
  Fill(m_fcsMode, kFcsModes);
  Fill(m_fcsNoise, kNoiseLevels);
  FillNumbers(m_fcsTimeout, 1, kTimeouts);
  if (m_tabs->GetSafeHwnd()) {
    m_tabs->InsertItem(0, L"Radio");
    if (!ControlBox())
      m_tabs->InsertItem(1, L"FCS");
    m_tabs->SetCurSel(0);
  }
  ShowPage(0);
}

int CHalvexUHFRadioDlg::TabCount()
{
  return m_tabs->GetSafeHwnd() ? m_tabs->GetItemCount() : 0;
}

void CHalvexUHFRadioDlg::ShowPage(int page)
{
  for (UINT id : kRadioPage)
    if (CWnd* control = GetDlgItem(id))
      control->ShowWindow(page == 0 ? SW_SHOW : SW_HIDE);
  const bool halvex = m_protocol.GetCurSel() == 0;
  for (UINT id : kFcsPage)
    if (CWnd* control = GetDlgItem(id)) {
      control->ShowWindow(page == 1 ? SW_SHOW : SW_HIDE);
      if (page == 1)
        control->EnableWindow(halvex);
    }
  if (page == 1)
    OnCbnSelchangeComboFCSmode();
}

void CHalvexUHFRadioDlg::OnSelchangeTab(NMHDR*, LRESULT* result)
{
  if (m_tabs->GetSafeHwnd())
    ShowPage(m_tabs->GetCurSel());
  if (result)
    *result = 0;
}

void CHalvexUHFRadioDlg::OnCbnSelchangeComboFCSmode()
{
  const int mode = m_fcsMode.GetCurSel();
  if (mode == CB_ERR)
    return;
  const bool enable = mode == kFcsMaster && m_protocol.GetCurSel() == 0;
  m_fcsNoise.EnableWindow(enable);
  m_fcsTimeout.EnableWindow(enable);
}

void CHalvexUHFRadioDlg::Status(const CString& text)
{
  if (CWnd* status = GetDlgItem(kStatus))
    status->SetWindowText(text);
}

void CHalvexUHFRadioDlg::ConnectFailed()
{
  Link().CommsClose();
  Message(Text(15222));
  EndDialog(IDCANCEL);
}

void CHalvexUHFRadioDlg::ReadSettings()
{
  CHalvexUHFComms& link = Link();
  std::vector<unsigned> channels;
  if (link.GetChannels(channels)) {
    m_channel.ResetContent();
    for (unsigned channel : channels) {
      CString text;
      text.Format(L"%i", static_cast<int>(channel));
      m_channel.AddString(text, 0, 0);
    }
  }
  int index = 0;
  if (link.GetProtocol(index))
    SelectIndex(m_protocol, index);
  if (link.GetPower(index))
    SelectIndex(m_power, index);
  if (link.GetRxChannel(index)) {
    CString wanted;
    wanted.Format(L"%i", index);
    m_channel.SetCurSel(m_channel.FindStringExact(-1, wanted));
  }
  if (link.GetLinkRate(index))
    SelectIndex(m_linkRate, index);
  if (link.GetModulation(index))
    SelectIndex(m_modulation, index);
  if (link.GetFcsMode(index))
    SelectIndex(m_fcsMode, index);
  if (link.GetFcsNoise(index))
    SelectIndex(m_fcsNoise, index);
  if (link.GetFcsTimeout(index))
    SelectIndex(m_fcsTimeout, index);
  OnCbnSelchangeComboFCSmode();
}

void CHalvexUHFRadioDlg::WriteSettings()
{
  CHalvexUHFComms& link = Link();
  auto check = [&](int result, const wchar_t* failure) {
    if (!result && failure)
      Message(failure);
  };
  const int protocol = m_protocol.GetCurSel();
  Progress(5);
  check(link.SetProtocol(protocol), L"cannot set Protocol");
  Progress(10);
  check(link.SetPower(m_power.GetCurSel()), L"cannot set Power");
  Progress(20);
  check(link.SetLinkRate(m_linkRate.GetCurSel()), L"Cannot set Linkrate");
  Progress(30);
  check(link.SetModulation(m_modulation.GetCurSel()), L"Cannot set modulation type");
  if (protocol == 0) {
    Progress(40);
    check(link.SetFcsMode(ControlBox() ? 1 : m_fcsMode.GetCurSel()), L"Cannot set FCS mode");
    Progress(50);
    check(link.SetFcsNoise(m_fcsNoise.GetCurSel()), L"Cannot set FCS noise level");
    Progress(60);
    check(link.SetFcsTimeout(m_fcsTimeout.GetCurSel()), L"Cannot set FCS timeout");
  } else {
    link.SetFcsMode(0);
  }
  Progress(70);
  int channel = 0;
  const int item = m_channel.GetCurSel();
  if (item != CB_ERR) {
    CString text;
    m_channel.GetLBText(item, text);
    channel = static_cast<int>(std::wcstol(text.GetString(), nullptr, 10)) & 0xFF;
  }
  check(link.SetRxChannel(channel), L"cannot set RX Channel");
  Progress(80);
  check(link.SetTxChannel(channel), L"cannot set TX Channel");
  Progress(90);
  check(link.SetBaudRate(), L"cannot set baud rate");
}

void CHalvexUHFRadioDlg::OnOK()
{
  VU21WaitCursor wait;
  OwnProgress().ShowWindow(SW_SHOW);
  Status(Text(15756));
  if (SetupLink()) {
    WriteSettings();
    Progress(100);
    Status(L"");
    SetupLink()->CommsClose();
  }
  EndDialog(IDOK);
}

void CHalvexUHFRadioDlg::OnBnClickedButtonGsm()
{
  CHalvexUHF_GSMSetupDialog gsm(this);
  CHalvexUHFComms& link = Link();
  Status(Text(15328));
  {
    VU21WaitCursor wait;
    link.GetGsmDial(gsm.m_dial, sizeof(gsm.m_dial));
    link.GetGsmPin(gsm.m_pin, sizeof(gsm.m_pin));
    int mode = 0;
    if (link.GetGsmMode(mode))
      gsm.m_mode = mode;
    link.GetGsmSendTime(gsm.m_sendTime);
  }
  Status(L"");
  const INT_PTR result = m_gsmRunner ? m_gsmRunner(gsm) : gsm.DoModal();
  if (result == IDOK) {
    RedrawWindow();
    Status(Text(15756));
    VU21WaitCursor wait;
    if (!link.SetGsmDial(gsm.m_dial))
      Message(L"cannot set GSM dial number");
    if (!link.SetGsmPin(gsm.m_pin))
      Message(L"cannot set GSM PIN");
    if (!link.SetGsmSendTime(gsm.m_sendTime))
      Message(L"cannot set GSM send time");
    if (!link.SetGsmMode(gsm.m_mode))
      Message(L"cannot set GSM mode");
    Status(L"");
  }
  // The PIN does not outlive the dialog in clear.
  std::memset(gsm.m_pin, 0, sizeof(gsm.m_pin));
}

void CHalvexUHFRadioDlg::OnDestroy()
{
  m_gsm.reset();
  CRadioSetupDlg::OnDestroy();
}

BEGIN_MESSAGE_MAP(CHalvexUHF_GSMSetupDialog, VU21GenericDlg)
ON_WM_DESTROY()
ON_BN_CLICKED(CRadioSetupDlg::kSet, &CHalvexUHF_GSMSetupDialog::OnOK)
ON_BN_CLICKED(CRadioSetupDlg::kCancel, &CHalvexUHF_GSMSetupDialog::OnCancel)
ON_EN_CHANGE(CHalvexUHF_GSMSetupDialog::kPin, &CHalvexUHF_GSMSetupDialog::OnChangePin)
ON_EN_CHANGE(CHalvexUHF_GSMSetupDialog::kDial, &CHalvexUHF_GSMSetupDialog::OnChangeDial)
END_MESSAGE_MAP()

CHalvexUHF_GSMSetupDialog::CHalvexUHF_GSMSetupDialog(CWnd* parent) : VU21GenericDlg(IDD, parent) {}

CHalvexUHF_GSMSetupDialog::~CHalvexUHF_GSMSetupDialog() { std::memset(m_pin, 0, sizeof(m_pin)); }

void CHalvexUHF_GSMSetupDialog::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kMode, m_modeList);
  DDX_Control(pDX, kSendTime, m_sendTimeList);
}

BOOL CHalvexUHF_GSMSetupDialog::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  CString title = L"GSM Configuration";
  SetTitle(CRadioSetupDlg::kTitle, title);
  const std::pair<UINT, const wchar_t*> captions[] = {
      {16110, L"GSM Mode"}, {16113, L"GSM Send Time"}, {16213, L"PIN"}, {16047, L"Dial Number"}};
  for (const auto& [id, text] : captions)
    if (CWnd* label = GetDlgItem(static_cast<int>(id)))
      label->SetWindowText(text);
  m_buttons.Create(this, L"Set");
  for (const RadioChoice& mode : kGsmModes)
    m_modeList.AddString(mode.text, 0, 0);
  FillNumbers(m_sendTimeList, 0, 255);
  m_modeList.SetCurSel(m_mode);
  m_sendTimeList.SetCurSel(m_sendTime);
  if (CWnd* pin = GetDlgItem(kPin)) {
    pin->SendMessage(EM_LIMITTEXT, kPinLength, 0);
    pin->SetWindowText(CString(CA2W(m_pin)));
  }
  if (CWnd* dial = GetDlgItem(kDial)) {
    dial->SendMessage(EM_LIMITTEXT, kDialLength, 0);
    dial->SetWindowText(CString(CA2W(m_dial)));
  }
  return TRUE;
}

namespace {

// The edit's text in the system code page, cut to `limit` characters and the member's size.
void TakeText(CWnd* edit, char (&member)[20], int limit)
{
  if (!edit)
    return;
  CString text;
  edit->GetWindowText(text);
  const CW2A bytes(text.Left(limit));
  std::snprintf(member, sizeof(member), "%s", static_cast<const char*>(bytes));
}

bool FourDigits(const char* pin)
{
  if (std::strlen(pin) != CHalvexUHF_GSMSetupDialog::kPinLength)
    return false;
  for (const char* c = pin; *c; ++c)
    if (*c < '0' || *c > '9')
      return false;
  return true;
}

} // namespace

void CHalvexUHF_GSMSetupDialog::OnChangePin() { TakeText(GetDlgItem(kPin), m_pin, kPinLength); }

void CHalvexUHF_GSMSetupDialog::OnChangeDial() { TakeText(GetDlgItem(kDial), m_dial, kDialLength); }

void CHalvexUHF_GSMSetupDialog::OnOK()
{
  TakeText(GetDlgItem(kPin), m_pin, kPinLength);
  if (!FourDigits(m_pin)) {
    if (m_messageSink)
      m_messageSink(Text(15374));
    else
      V21MessageBoxB(0, 15374, MB_OK | MB_ICONEXCLAMATION, this);
    return;
  }
  TakeText(GetDlgItem(kDial), m_dial, kDialLength);
  const int sendTime = m_sendTimeList.GetCurSel();
  if (sendTime != CB_ERR)
    m_sendTime = static_cast<unsigned char>(sendTime);
  const int mode = m_modeList.GetCurSel();
  if (mode != CB_ERR)
    m_mode = mode;
  VU21GenericDlg::OnOK();
}

void CHalvexUHF_GSMSetupDialog::OnDestroy()
{
  m_buttons.Reset();
  VU21GenericDlg::OnDestroy();
}
