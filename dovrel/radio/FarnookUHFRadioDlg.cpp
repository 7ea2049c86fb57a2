// The control box's UHF radio dialog: the two protocol tables and their FEC and scrambling
// rules, the read through the driver, the channel list and the write.
#include "dovrel/radio/FarnookUHFRadioDlg.h"

#include "dovrel/radio/McRadioDlgParts.h"
#include "dovrel/radio/McRadioUhf.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/ProgressCtrl.h"
#include "pemrin/V21MessageBox.h"

#include <string_view>

// The position of a row is the protocol number sent to the radio, so rows cannot be moved freely.
// The switch in validateFEC names these rows by number and must change along with them.
const CFarnookUHFRadioDlg::ProtocolDescription CFarnookUHFRadioDlg::kPlainProtocols[] = {
    {L"Satel-3AS", false, false},       {L"PDL-4FSK", true, true},          {L"PDL-GMSK", true, true},
    {L"Trimtalk450s(P)", false, false}, {L"Trimtalk450s(T)", false, false}, {L"PDL-FST", true, true},
};

// The flags drive validateFEC and validateScrambler directly. The names matter too:
// RefreshChannelList looks for "GMSK" in the selected one to decide whether narrow channels are
// left out.
const CFarnookUHFRadioDlg::ProtocolDescription CFarnookUHFRadioDlg::kVantrelProtocols[] = {
    {L"Qelv-4FSK", true, true},
    {L"Qelv-GMSK", true, true},
    {L"Qelv-DQPSK", true, true},
    {L"TRIMBLE-4FSK", false, false},
    {L"TRIMBLE-GMSK", false, false},
    {L"TRIMBLE-DQPSK", false, false},
    {L"PDL-4FSK", true, true},
    {L"PDL-GMSK", true, true},
    {L"PDL-DQPSK", true, true},
    {L"SATEL-3AS-4FSK", true, false},
    {L"SATEL-3AS-GMSK", true, false},
    {L"SATEL-3AS-DQPSK", true, false},
    {L"SATEL-3AS-FCS-ON-4FSK", true, false},
    {L"SATEL-3AS-FCS-ON-GMSK", true, false},
    {L"SATEL-3AS-FCS-ON-DQPSK", true, false},
};

namespace {

using namespace mc_radio_dlg;

constexpr UINT kFECText = 15296;
constexpr UINT kScramblingText = 15760;
constexpr UINT kTitleText = 16091;
constexpr UINT kOffText = 15758;
constexpr UINT kOnText = 15759;
constexpr int kOff = 0;
constexpr int kOn = 1;

// The data is attached at the index AddString returned, which stays right wherever the combo puts
// the item. A negative index is a failed add and is ignored.
void AddItem(VU21ComboBox& combo, const wchar_t* text, int data)
{
  const int item = combo.AddString(text, 0, 0);
  if (item >= 0)
    combo.SetItemData(item, static_cast<DWORD_PTR>(data));
}

void FillOnOff(VU21ComboBox& combo)
{
  AddItem(combo, Text(kOffText).GetString(), kOff);
  AddItem(combo, Text(kOnText).GetString(), kOn);
}

// The item data of the selection; `fallback` without one.
int SelectedData(VU21ComboBox& combo, int fallback)
{
  const int item = combo.GetCurSel();
  return item == CB_ERR ? fallback : static_cast<int>(combo.GetItemData(item));
}

// Selects the item holding `data`; false (no change) when none does.
bool SelectData(VU21ComboBox& combo, int data)
{
  for (int i = 0; i < combo.GetCount(); ++i)
    if (combo.GetItemData(i) == static_cast<DWORD_PTR>(data)) {
      combo.SetCurSel(i);
      return true;
    }
  return false;
}

// The channel spacings a GMSK protocol of a Vantrel radio cannot use.
bool NarrowSpacing(const std::string& spacing)
{
  // Compares text, not numbers: "10.0" matches but "10" or "6.250" would not, so the driver's
  // spelling of the spacing counts.
  return spacing == "6.25" || spacing == "10.0";
}

} // namespace

BEGIN_MESSAGE_MAP(CFarnookUHFRadioDlg, VU21GenericDlg)
ON_WM_DESTROY()
ON_MESSAGE(CFarnookUHFRadioDlg::kConnectMessage, &CFarnookUHFRadioDlg::OnUHFConnect)
ON_BN_CLICKED(CFarnookUHFRadioDlg::kSet, &CFarnookUHFRadioDlg::OnOK)
ON_BN_CLICKED(CFarnookUHFRadioDlg::kCancel, &CFarnookUHFRadioDlg::OnCancel)
ON_CBN_SELCHANGE(CFarnookUHFRadioDlg::kProtocol, &CFarnookUHFRadioDlg::OnCbnSelchangeComboProtocol)
ON_CBN_DROPDOWN(CFarnookUHFRadioDlg::kChannel, &CFarnookUHFRadioDlg::OnCbnDropdownComboChannel)
END_MESSAGE_MAP()

CFarnookUHFRadioDlg::CFarnookUHFRadioDlg(CWnd* parent, CGNSSRadio* radio, CProgressCtrl* progress)
    : VU21GenericDlg(IDD, parent), m_driver(dynamic_cast<mc::CUhf*>(radio)), m_owner(parent),
      m_progress(progress), m_vantrel(radio && radio->Identifier() == mc::CUhfVantrel::StaticIdentifier())
{
}

// Defined here because the header only forward-declares VU21BitmapButton, and the unique_ptr
// members need the complete type to delete it.
CFarnookUHFRadioDlg::~CFarnookUHFRadioDlg() = default;

void CFarnookUHFRadioDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kChannel, m_channel);
  DDX_Control(pDX, kProtocol, m_protocol);
  DDX_Control(pDX, kFEC, m_fec);
  DDX_Control(pDX, kScrambling, m_scrambling);
}

BOOL CFarnookUHFRadioDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  m_setBtn = TextButton(this, kSet, kSetText);
  m_cancelBtn = TextButton(this, kCancel, kCancelText);
  SetLabel(*this, kChannelLabel, kChannelText);
  SetLabel(*this, kProtocolLabel, kProtocolText);
  SetLabel(*this, kFECLabel, kFECText);
  SetLabel(*this, kScramblingLabel, kScramblingText);
  CString title = Text(kTitleText);
  SetTitle(kTitle, title);
  // The table is loaded before the radio is read, because RefreshConfigurations can only select
  // protocol numbers that are already in the list.
  if (m_vantrel)
    LoadProtocolCombo(kVantrelProtocols, kVantrelProtocolCount);
  else
    LoadProtocolCombo(kPlainProtocols, kPlainProtocolCount);
  FillOnOff(m_fec);
  FillOnOff(m_scrambling);
  // Posting lets the dialog finish initialising before the connection attempt starts. Without a
  // driver nothing is read, and "Set" later ends in the failure message.
  if (m_driver)
    PostMessage(kConnectMessage, 0, 0);
  return TRUE;
}

void CFarnookUHFRadioDlg::LoadProtocolCombo(const ProtocolDescription* table, std::size_t count)
{
  for (std::size_t number = 0; number < count; ++number)
    AddItem(m_protocol, table[number].name, static_cast<int>(number));
}

LRESULT CFarnookUHFRadioDlg::OnUHFConnect(WPARAM, LPARAM)
{
  VU21WaitCursor wait;
  NotifyConnecting(m_owner, kConnectingMessage);
  // A radio whose configuration cannot be read is not offered: "Set" would write lists that
  // show nothing the radio holds.
  if (!m_driver || !m_driver->Connect() || !RefreshConfigurations()) {
    // No driver, no connection and a failed read all end alike: after the message the dialog
    // closes with IDCANCEL.
    V21MessageBoxB(0, kConnectFailedText, MB_OK | MB_ICONEXCLAMATION, this);
    OnCancel();
    return 0;
  }
  // Must follow RefreshConfigurations, since the protocol selected there decides which channels of
  // a Vantrel radio are filtered out.
  RefreshChannelList();
  return 0;
}

bool CFarnookUHFRadioDlg::RefreshConfigurations()
{
  // The read goes into locals so that a failure leaves the lists alone. The channel is not shown
  // from here; RefreshChannelList asks the driver for it.
  int protocol = 0, channel = 0;
  bool fec = false, scrambler = false;
  mc::UhfRxAddress address;
  if (!m_driver || !m_driver->GetConfigurations(protocol, fec, scrambler, channel, address))
    return false;
  SelectData(m_protocol, protocol);
  SelectData(m_fec, fec ? kOn : kOff);
  SelectData(m_scrambling, scrambler ? kOn : kOff);
  // Runs after the selections because a protocol's fixed setting overrides what was read: plain
  // protocol 3 shows FEC off even if the radio reported it on.
  validateScrambler(protocol);
  validateFEC(protocol);
  return true;
}

void CFarnookUHFRadioDlg::validateFEC(int protocol)
{
  if (m_vantrel) {
    if (protocol < 0 || static_cast<std::size_t>(protocol) >= kVantrelProtocolCount)
      return;
    // An allowed protocol keeps the present selection and only enables the list. Number 9,
    // SATEL-3AS-4FSK, leaves FEC open, while number 3, TRIMBLE-4FSK, forces it off and disables
    // it.
    const bool allowed = kVantrelProtocols[protocol].fec;
    if (!allowed)
      SelectData(m_fec, kOff);
    m_fec.EnableWindow(allowed);
    return;
  }
  // On a plain radio only protocol 0 lets the user choose FEC. A number outside 0 to 5, including
  // -1 for no selection, leaves the list as it was.
  switch (protocol) {
  case 0:
    m_fec.EnableWindow(TRUE);
    break;
  case 1:
  case 2:
  case 5:
    SelectData(m_fec, kOn);
    m_fec.EnableWindow(FALSE);
    break;
  case 3:
  case 4:
    SelectData(m_fec, kOff);
    m_fec.EnableWindow(FALSE);
    break;
  default:
    break;
  }
}

void CFarnookUHFRadioDlg::validateScrambler(int protocol)
{
  const std::size_t count = m_vantrel ? kVantrelProtocolCount : kPlainProtocolCount;
  if (protocol < 0 || static_cast<std::size_t>(protocol) >= count)
    return;
  if (m_vantrel) {
    const bool allowed = kVantrelProtocols[protocol].scrambling;
    if (!allowed)
      SelectData(m_scrambling, kOff);
    m_scrambling.EnableWindow(allowed);
    return;
  }
  // Plain radios offer no choice of scrambling: number 1 shows On, number 0 shows Off, and the
  // list is disabled in both cases.
  SelectData(m_scrambling, kPlainProtocols[protocol].scrambling ? kOn : kOff);
  m_scrambling.EnableWindow(FALSE);
}

void CFarnookUHFRadioDlg::OnCbnSelchangeComboProtocol()
{
  const int protocol = SelectedData(m_protocol, -1);
  validateFEC(protocol);
  validateScrambler(protocol);
  // Which channels a Vantrel radio offers depends on the protocol: the list follows it at once,
  // so that a channel the new protocol cannot use does not stay chosen.
  if (m_vantrel && m_driver)
    RefreshChannelList(true);
}

// The list is rebuilt as it opens, keeping the user's pick rather than jumping back to the radio's
// current channel.
void CFarnookUHFRadioDlg::OnCbnDropdownComboChannel()
{
  if (m_driver)
    RefreshChannelList(true);
}

void CFarnookUHFRadioDlg::RefreshChannelList(bool keepChoice)
{
  if (!m_driver)
    return;
  mc::ChannelList channels;
  m_driver->GetChannelList(channels);
  // Read before ResetContent, which discards the selection.
  const int chosen = keepChoice ? SelectedData(m_channel, -1) : -1;
  const int current = m_driver->GetCurrentChannel();
  bool gmsk = false;
  if (m_vantrel) {
    const int item = m_protocol.GetCurSel();
    if (item != CB_ERR) {
      CString name;
      m_protocol.GetLBText(item, name);
      gmsk = std::wstring_view(name.GetString()).find(L"GMSK") != std::wstring_view::npos;
    }
  }
  m_channel.ResetContent();
  for (const auto& [number, entry] : channels) {
    if (gmsk && NarrowSpacing(entry.spacing))
      continue;
    CString text;
    text.Format(L"CH %d (%sMHz@%s)", number, CA2W(entry.frequency.c_str(), CP_THREAD_ACP).c_str(),
                CA2W(entry.spacing.c_str(), CP_THREAD_ACP).c_str());
    AddItem(m_channel, text.GetString(), number);
  }
  // If channel 4 was chosen and a switch to a GMSK protocol removed it, the radio's current
  // channel takes its place, or the first entry when that one is not listed either.
  if (!(chosen >= 0 && SelectData(m_channel, chosen)) && !SelectData(m_channel, current) &&
      m_channel.GetCount() > 0)
    m_channel.SetCurSel(0);
}

void CFarnookUHFRadioDlg::OnOK()
{
  bool saved = false;
  if (m_driver) {
    // A list without a selection writes what the radio holds.
    const mc::UhfSettings& held = m_driver->Settings();
    const int protocol = SelectedData(m_protocol, held.protocol);
    const bool fec = SelectedData(m_fec, held.fec ? kOn : kOff) != kOff;
    const bool scrambler = SelectedData(m_scrambling, held.scrambler ? kOn : kOff) != kOff;
    const int channel = SelectedData(m_channel, m_driver->GetCurrentChannel());
    // The chain stops at the first refusal, so SaveConfigurations runs only when all four settings
    // were accepted.
    saved = m_driver->SetProtocol(protocol) && m_driver->SetFEC(fec) && m_driver->SetScrambler(scrambler) &&
            m_driver->SetCurrentChannel(channel) && m_driver->SaveConfigurations();
  }
  if (saved) {
    EndDialog(IDOK);
    return;
  }
  V21MessageBoxB(0, kSaveFailedText, MB_OK | MB_ICONSTOP, this);
  // The save may have gone part of the way: show what the radio holds now.
  RefreshConfigurations();
  RefreshChannelList();
}

void CFarnookUHFRadioDlg::OnCancel()
{
  EndDialog(IDCANCEL);
}

void CFarnookUHFRadioDlg::OnDestroy()
{
  // The buttons are released here, while the dialog's window still exists, rather than in the
  // destructor.
  m_setBtn.reset();
  m_cancelBtn.reset();
  if (m_progress && m_progress->GetSafeHwnd())
    m_progress->SetPos(0);
  VU21GenericDlg::OnDestroy();
}
