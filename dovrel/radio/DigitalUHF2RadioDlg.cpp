// The digital UHF 2 radio's configuration dialog: connection, reading, the list rules, the
// keep-alive and the write sequence.
#include "dovrel/radio/DigitalUHF2RadioDlg.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/radio/GNSSRadio.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/ProgressCtrl.h"
#include "pemrin/V21MessageBox.h"
#include "zentha/PlatformInfo.h"

#include <cmath>

namespace {

constexpr COLORREF kDefault = static_cast<COLORREF>(-1);

struct Choice {
  const wchar_t* text;
  int code;
};

constexpr Choice kRoverProtocols[] = {
    {L"Satel Rover", 15}, {L"Satel FCS Rover", 18}, {L"TrimTalk Rover", 7}, {L"PDL Rover", 12}};
constexpr Choice kProtocols[] = {{L"Satel Rover", 15},   {L"Satel Base", 16},   {L"Satel FCS Rover", 18},
                                 {L"TrimTalk Rover", 7}, {L"TrimTalk Base", 8}, {L"PDL Rover", 12},
                                 {L"PDL Base", 13}};
constexpr Choice kGMSK{L"GMSK", 5};
constexpr Choice k4FSK{L"4FSK", 6};
constexpr Choice kOnOff[] = {{L"Disabled", 0}, {L"Enabled", 1}};
constexpr Choice kPowers[] = {{L"10 mW", 10},   {L"20 mW", 20},   {L"50 mW", 50},    {L"100 mW", 100},
                              {L"200 mW", 200}, {L"500 mW", 500}, {L"1000 mW", 1000}};

enum class Group { TrimTalk, PDL, Satel, SatelFCS, Other };

Group GroupOf(int protocol)
{
  switch (protocol) {
  case 7:
  case 8:
  case 11:
    return Group::TrimTalk;
  case 12:
  case 13:
  case 14:
    return Group::PDL;
  case 15:
  case 16:
  case 17:
    return Group::Satel;
  case 18:
    return Group::SatelFCS;
  default:
    return Group::Other;
  }
}

int Add(CComboBox& combo, const Choice& choice, int at = -1)
{
  const int item = at < 0 ? combo.AddString(choice.text) : combo.InsertString(at, choice.text);
  combo.SetItemData(item, static_cast<DWORD_PTR>(choice.code));
  return item;
}

template <std::size_t N> void Fill(CComboBox& combo, const Choice (&choices)[N])
{
  for (const Choice& choice : choices)
    Add(combo, choice);
}

int FindCode(CComboBox& combo, int code)
{
  for (int i = 0; i < combo.GetCount(); ++i)
    if (combo.GetItemData(i) == static_cast<DWORD_PTR>(code))
      return i;
  return -1;
}

void SelectCode(VU21ComboBox& combo, int code)
{
  const int item = FindCode(combo, code);
  if (item >= 0)
    combo.SetCurSel(item);
}

// Tries a read up to `tries` times; true at the first success.
template <class Read> bool Tried(int tries, Read&& read)
{
  for (int attempt = 0; attempt < tries; ++attempt)
    if (read())
      return true;
  return false;
}

void SetText(CWnd& dlg, UINT id, const wchar_t* text)
{
  if (CWnd* control = dlg.GetDlgItem(static_cast<int>(id)))
    control->SetWindowText(text);
}

} // namespace

BEGIN_MESSAGE_MAP(CDigitalUHF2RadioDlg, VU21GenericDlg)
ON_WM_DESTROY()
ON_WM_TIMER()
ON_MESSAGE(CDigitalUHF2RadioDlg::kConnectMessage, &CDigitalUHF2RadioDlg::OnDigitalUHF2Connect)
ON_BN_CLICKED(CDigitalUHF2RadioDlg::kSet, &CDigitalUHF2RadioDlg::OnOK)
ON_BN_CLICKED(CDigitalUHF2RadioDlg::kCancel, &CDigitalUHF2RadioDlg::OnCancel)
ON_CBN_SELCHANGE(CDigitalUHF2RadioDlg::kProtocol, &CDigitalUHF2RadioDlg::OnCbnSelchangeComboProtocol)
ON_CBN_SELCHANGE(CDigitalUHF2RadioDlg::kChannel, &CDigitalUHF2RadioDlg::OnCbnSelchangeComboChannel)
ON_CBN_SELCHANGE(CDigitalUHF2RadioDlg::kModulation, &CDigitalUHF2RadioDlg::OnCbnSelchangeComboModulation)
END_MESSAGE_MAP()

CDigitalUHF2RadioDlg::CDigitalUHF2RadioDlg(CWnd* parent, CGPS* receiver, CGNSSRadio* radio,
                                           CProgressCtrl* progress)
    : VU21GenericDlg(IDD, parent), m_receiver(receiver), m_radio(radio), m_parent(parent),
      m_outsideProgress(progress)
{
}

CDigitalUHF2RadioDlg::CDigitalUHF2RadioDlg(CWnd* parent, const CString& portName, CGNSSRadio* radio,
                                           CProgressCtrl* progress)
    : VU21GenericDlg(IDD, parent), m_radio(radio), m_parent(parent), m_outsideProgress(progress),
      m_direct(true), m_portName(portName)
{
}

CDigitalUHF2RadioDlg::~CDigitalUHF2RadioDlg()
{
  // A dialog whose window never ran OnDestroy still owns these.
  delete m_setBtn;
  delete m_cancelBtn;
  if (m_link)
    m_link->CloseRadioPort();
}

void CDigitalUHF2RadioDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kChannel, m_channel);
  DDX_Control(pDX, kProtocol, m_protocol);
  DDX_Control(pDX, kModulation, m_modulation);
  DDX_Control(pDX, kFEC, m_fec);
  DDX_Control(pDX, kPower, m_power);
  DDX_Control(pDX, kScrambling, m_scrambling);
  DDX_Control(pDX, kLinkRate, m_linkRate);
  DDX_Control(pDX, kProgress, m_progress);
}

void CDigitalUHF2RadioDlg::SetLinkWaits(const DigitalUHF2Waits& waits)
{
  m_linkWaits = waits;
  m_hasLinkWaits = true;
  if (m_link)
    m_link->SetWaits(waits);
}

void CDigitalUHF2RadioDlg::Message(const CString& text, UINT icon)
{
  if (m_messageSink)
    m_messageSink(text, icon);
  else
    V21MessageBox(L"", text, MB_OK | icon, this);
}

void CDigitalUHF2RadioDlg::Progress(int position)
{
  if (m_progress.GetSafeHwnd())
    m_progress.SetPos(position);
}

BOOL CDigitalUHF2RadioDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  m_powerUnlisted = false;
  m_setBtn =
      new VU21BitmapButton(this, kSet, L"Set", kDefault, kDefault, kDefault, nullptr, kDefault, 0, false);
  m_cancelBtn = new VU21BitmapButton(this, kCancel, L"Cancel", kDefault, kDefault, kDefault, nullptr,
                                     kDefault, 0, false);
  if (_isWVGADisplay() && m_setBtn->GetSafeHwnd() && m_cancelBtn->GetSafeHwnd()) {
    CRect dialog, own;
    GetWindowRect(&dialog);
    m_setBtn->GetWindowRect(&own);
    const int down = dialog.bottom - own.bottom - 3;
    for (VU21BitmapButton* button : {m_setBtn, m_cancelBtn}) {
      CRect r;
      button->GetWindowRect(&r);
      ScreenToClient(&r);
      button->MoveWindow(r.left, r.top + down, r.Width(), r.Height());
    }
  }
  if (m_direct) {
    m_link = std::make_unique<CDigitalUHF2Comms>(m_portName, m_radio, m_parent);
  } else if (m_receiver) {
    m_receiver->Attach(this);
    m_attached = true;
    m_link = std::make_unique<CDigitalUHF2Comms>(m_parent, m_receiver, m_radio);
  }
  if (m_link) {
    if (m_hasLinkWaits)
      m_link->SetWaits(m_linkWaits);
    if (m_rateSink)
      m_link->SetProgressSink(m_rateSink);
  }
  const std::pair<UINT, const wchar_t*> labels[] = {
      {16026, L"Channel"}, {16228, L"Protocol"},   {16189, L"Modulation"}, {16067, L"FEC"},
      {16220, L"Power"},   {16264, L"Scrambling"}, {16159, L"Link Rate"}};
  for (const auto& [id, text] : labels)
    SetText(*this, id, text);
  SetText(*this, kStatus, L"");
  if (CWnd* status = GetDlgItem(static_cast<int>(kStatus)))
    status->ShowWindow(SW_HIDE);
  CString title = L"Digital UHF 2 Configuration";
  SetTitle(kTitle, title);

  if (m_radio && m_radio->GNSSType() == GNSSRAD_MACHINE_CONTROL_BOX)
    Fill(m_protocol, kRoverProtocols);
  else
    Fill(m_protocol, kProtocols);
  Add(m_modulation, kGMSK);
  Add(m_modulation, k4FSK);
  Fill(m_fec, kOnOff);
  Fill(m_scrambling, kOnOff);
  Fill(m_power, kPowers);

  if (!m_link) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  m_progress.ShowWindow(SW_HIDE);
  m_progress.SetRange(0, 100);
  PostMessage(kConnectMessage, 0, 0);
  return TRUE;
}

LRESULT CDigitalUHF2RadioDlg::OnDigitalUHF2Connect(WPARAM, LPARAM)
{
  {
    VU21WaitCursor wait;
    if (!m_link || !m_link->SoftConnect(m_outsideProgress)) {
      Message(L"Failed to connect to radio !", MB_ICONEXCLAMATION);
      EndDialog(IDCANCEL);
      return 0;
    }
    for (VU21ComboBox* list : {&m_protocol, &m_power, &m_modulation, &m_fec})
      list->SetCurSel(0);
    // The channel list from the map; an unknown bandwidth code shows the spacing before it.
    double spacing = 0.0;
    const auto& map = m_link->ChannelMap();
    for (std::size_t i = 0; i < map.size(); ++i) {
      static constexpr double kSpacings[] = {25.0, 12.5, 20.0};
      if (map[i].bandwidth >= 0 && map[i].bandwidth <= 2)
        spacing = kSpacings[map[i].bandwidth];
      CString text;
      text.Format(L"%.5fMHz %.1fkHz", map[i].frequency / 1000000.0, spacing);
      Add(m_channel, Choice{text, static_cast<int>(i)});
    }
    int power = 0;
    if (Tried(kReadTries, [&] { return m_link->GetPower(power); })) {
      if (power == 0) {
        // The radio runs a power the list does not hold: it is left as it is.
        m_powerUnlisted = true;
        m_power.SetCurSel(-1);
        m_power.EnableWindow(FALSE);
      } else {
        SelectCode(m_power, power);
      }
    }
    int value = 0;
    if (Tried(kReadTries, [&] { return m_link->GetProtocol(value); }))
      SelectCode(m_protocol, value);
    if (Tried(kReadTries, [&] { return m_link->GetChannel(value); }))
      SelectCode(m_channel, value);
    if (Tried(kReadTries, [&] { return m_link->GetModulation(value); }))
      SelectCode(m_modulation, value);
    if (Tried(kReadTries, [&] { return m_link->GetFEC(value); }))
      SelectCode(m_fec, value);
    BYTE scrambling = 0;
    if (m_link->GetScrambling(scrambling))
      SelectCode(m_scrambling, scrambling > 0 ? 1 : 0);
    OnCbnSelchangeComboProtocol();
    OnCbnSelchangeComboChannel();
  }
  SetTimer(kKeepAliveTimer, m_keepAlivePeriod, nullptr);
  m_timer = true;
  return 0;
}

void CDigitalUHF2RadioDlg::OnTimer(UINT_PTR id)
{
  if (id == kKeepAliveTimer && m_link)
    m_link->SendKeepAlive();
}

int CDigitalUHF2RadioDlg::SelectedCode(VU21ComboBox& combo)
{
  const int item = combo.GetCurSel();
  return item < 0 ? -1 : static_cast<int>(combo.GetItemData(item));
}

void CDigitalUHF2RadioDlg::OnCbnSelchangeComboProtocol()
{
  const Group group = GroupOf(SelectedCode(m_protocol));
  const int disabled = FindCode(m_scrambling, 0);
  switch (group) {
  case Group::TrimTalk:
    m_modulation.ResetContent();
    m_modulation.SetCurSel(Add(m_modulation, kGMSK));
    if (disabled >= 0)
      m_scrambling.DeleteString(static_cast<UINT>(disabled));
    SelectCode(m_scrambling, 1);
    m_scrambling.EnableWindow(FALSE);
    m_fec.EnableWindow(TRUE);
    break;
  case Group::PDL: {
    const int earlier = m_modulation.GetCurSel();
    m_modulation.ResetContent();
    Add(m_modulation, kGMSK);
    Add(m_modulation, k4FSK);
    m_modulation.SetCurSel(earlier);
    if (disabled < 0)
      Add(m_scrambling, kOnOff[0], 0);
    m_scrambling.EnableWindow(TRUE);
    m_fec.EnableWindow(TRUE);
    break;
  }
  case Group::Satel:
  case Group::SatelFCS:
    m_modulation.ResetContent();
    m_modulation.SetCurSel(Add(m_modulation, k4FSK));
    if (disabled < 0)
      Add(m_scrambling, kOnOff[0], 0);
    SelectCode(m_scrambling, 0);
    m_scrambling.EnableWindow(FALSE);
    m_fec.EnableWindow(TRUE);
    break;
  case Group::Other:
    break;
  }
  AdjustLinkRate();
}

void CDigitalUHF2RadioDlg::FillPowers(int highest)
{
  const int earlier = m_power.GetCurSel();
  m_power.ResetContent();
  for (const Choice& choice : kPowers)
    if (choice.code <= highest)
      Add(m_power, choice);
  m_power.SetCurSel(earlier >= 0 && earlier < m_power.GetCount() ? earlier : 0);
}

void CDigitalUHF2RadioDlg::OnCbnSelchangeComboChannel()
{
  const int index = SelectedCode(m_channel);
  const auto* map = m_link ? &m_link->ChannelMap() : nullptr;
  if (map && index >= 0 && static_cast<std::size_t>(index) < map->size() && !m_powerUnlisted) {
    // The map gives the channel's highest power in dBm.
    const double highest = std::pow(10.0, (*map)[static_cast<std::size_t>(index)].maxPower / 10.0);
    FillPowers(static_cast<int>(highest));
  }
  AdjustLinkRate();
}

void CDigitalUHF2RadioDlg::OnCbnSelchangeComboModulation()
{
  AdjustLinkRate();
}

void CDigitalUHF2RadioDlg::AdjustLinkRate()
{
  m_linkRate.EnableWindow(TRUE);
  m_linkRate.ResetContent();
  int bandwidth = 0;
  const int index = SelectedCode(m_channel);
  if (m_link && index >= 0 && static_cast<std::size_t>(index) < m_link->ChannelMap().size())
    bandwidth = m_link->ChannelMap()[static_cast<std::size_t>(index)].bandwidth;
  const bool narrow = bandwidth >= 1;
  const wchar_t* rate = nullptr;
  switch (GroupOf(SelectedCode(m_protocol))) {
  case Group::TrimTalk:
    rate = narrow ? L"4800" : L"9600";
    break;
  case Group::PDL: {
    const int modulation = SelectedCode(m_modulation);
    if (modulation == kGMSK.code)
      rate = narrow ? L"4800" : L"9600";
    else if (modulation == k4FSK.code)
      rate = narrow ? L"9600" : L"19200";
    break;
  }
  case Group::Satel:
    rate = narrow ? L"9600" : L"19200";
    break;
  default:
    break;
  }
  if (rate)
    Add(m_linkRate, Choice{rate, narrow ? 1 : 0});
  m_linkRate.SetCurSel(0);
  m_linkRate.EnableWindow(FALSE);
}

void CDigitalUHF2RadioDlg::OnOK()
{
  if (m_timer) {
    KillTimer(kKeepAliveTimer);
    m_timer = false;
  }
  VU21WaitCursor wait;
  SetText(*this, kStatus, L"Saving settings to radio. Please wait...");
  if (CWnd* status = GetDlgItem(static_cast<int>(kStatus)))
    status->ShowWindow(SW_SHOW);
  m_progress.ShowWindow(SW_SHOW);
  if (m_link) {
    // A list without a selection has nothing to write.
    auto write = [](int code, auto&& set) {
      if (code >= 0)
        set(code);
    };
    Progress(10);
    m_link->SetChannel(SelectedCode(m_channel));
    Progress(20);
    if (!m_powerUnlisted)
      write(SelectedCode(m_power), [&](int mW) { m_link->SetPower(mW); });
    Progress(30);
    write(SelectedCode(m_modulation), [&](int code) { m_link->SetModulation(code); });
    Progress(40);
    write(SelectedCode(m_fec), [&](int code) { m_link->SetFEC(code); });
    Progress(50);
    write(SelectedCode(m_protocol), [&](int code) { m_link->SetProtocol(code); });
    Progress(60);
    write(SelectedCode(m_scrambling), [&](int code) { m_link->SetScrambling(static_cast<BYTE>(code)); });
    Progress(75);
    Progress(80);
    m_link->ApplyPortRate();
    Progress(85);
    m_link->SaveSettings();
    Progress(100);
    SetText(*this, kStatus, L"");
    m_link->CloseRadioPort();
  }
  EndDialog(IDOK);
}

void CDigitalUHF2RadioDlg::OnCancel()
{
  if (m_timer) {
    KillTimer(kKeepAliveTimer);
    m_timer = false;
  }
  VU21WaitCursor wait;
  if (m_link)
    m_link->CloseRadioPort();
  EndDialog(IDCANCEL);
}

void CDigitalUHF2RadioDlg::OnDestroy()
{
  delete m_setBtn;
  m_setBtn = nullptr;
  delete m_cancelBtn;
  m_cancelBtn = nullptr;
  if (m_link) {
    m_link->CloseRadioPort();
    m_link.reset();
  }
  if (m_attached) {
    m_receiver->Detach(this);
    m_attached = false;
  }
  if (m_outsideProgress)
    m_outsideProgress->SetPos(0);
  if (m_timer) {
    KillTimer(kKeepAliveTimer);
    m_timer = false;
  }
  VU21GenericDlg::OnDestroy();
}
