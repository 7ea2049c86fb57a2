// The PDL radio's configuration dialog and its advanced settings dialog.
#include "dovrel/radio/PdlDlg.h"

#include "dovrel/radio/GNSSRadio.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/ProgressCtrl.h"
#include "pemrin/V21MessageBox.h"
#include "zentha/PlatformInfo.h"

namespace {

constexpr COLORREF kDefault = static_cast<COLORREF>(-1);

// The caller owns the button: each dialog deletes its own in OnDestroy or, when that never ran, in
// its destructor.
VU21BitmapButton* TextButton(CWnd* parent, UINT id, const wchar_t* text)
{
  return new VU21BitmapButton(parent, id, text, kDefault, kDefault, kDefault, nullptr, kDefault, 0, false);
}

void SetText(CWnd& dlg, UINT id, const wchar_t* text)
{
  // A control that the dialog does not have is passed over.
  if (CWnd* control = dlg.GetDlgItem(static_cast<int>(id)))
    control->SetWindowText(text);
}

// Moves the two buttons down so that their bottom edge lies 3 pixels above the dialog's.
void MoveToBottom(CWnd& dlg, VU21BitmapButton* first, VU21BitmapButton* second)
{
  if (!first || !second || !first->GetSafeHwnd() || !second->GetSafeHwnd())
    return;
  CRect dialog, own;
  dlg.GetWindowRect(&dialog);
  first->GetWindowRect(&own);
  // The shift is taken from the first button and applied to both, so they keep their places
  // relative to each other. With the dialog's bottom at 480 and the button's at 450 it is 27,
  // which puts the button's bottom at 477.
  const int down = dialog.bottom - own.bottom - 3;
  for (VU21BitmapButton* button : {first, second}) {
    CRect r;
    button->GetWindowRect(&r);
    // GetWindowRect gives screen coordinates, but MoveWindow on a child window expects the
    // parent's client coordinates.
    dlg.ScreenToClient(&r);
    button->MoveWindow(r.left, r.top + down, r.Width(), r.Height());
  }
}

} // namespace

// --- CPDLDlg ---

BEGIN_MESSAGE_MAP(CPDLDlg, VU21GenericDlg)
ON_WM_DESTROY()
ON_BN_CLICKED(CPDLDlg::kSet, &CPDLDlg::OnButtSet)
ON_BN_CLICKED(CPDLDlg::kCancel, &CPDLDlg::OnButtCancel)
ON_MESSAGE(CPDLDlg::kConnectMessage, &CPDLDlg::OnPDLConnect)
ON_CBN_SELCHANGE(CPDLDlg::kChannel, &CPDLDlg::OnSelchangeComboChannel)
ON_BN_CLICKED(CPDLDlg::kAdvanced, &CPDLDlg::OnButtAdvanced)
ON_BN_CLICKED(CPDLDlg::kTitle, &CPDLDlg::OnButtonTitle)
END_MESSAGE_MAP()

CPDLDlg::CPDLDlg(CWnd* parent, CGPS* receiver, CGNSSRadio* radio, CProgressCtrl* outsideProgress)
    : VU21GenericDlg(IDD, parent), m_receiver(receiver), m_radio(radio), m_parent(parent),
      m_outsideProgress(outsideProgress)
{
}

CPDLDlg::~CPDLDlg()
{
  // A dialog whose window never ran OnDestroy still owns these.
  delete m_setBtn;
  delete m_cancelBtn;
  // The link's own destructor does not close its pipes, so they have to be closed before the link
  // goes.
  if (m_link)
    m_link->CommsClose();
}

void CPDLDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kChannel, m_channelCombo);
  DDX_Control(pDX, kProgress, m_progress);
}

// Works before and after the link exists: the waits are kept for OnInitDialog, which creates the
// link, and handed on at once when there already is one.
void CPDLDlg::SetLinkWaits(const PdlWaits& waits)
{
  m_linkWaits = waits;
  m_hasLinkWaits = true;
  if (m_link)
    m_link->SetWaits(waits);
}

// Has to be called before the dialog opens: the sinks are passed on only when OnInitDialog creates
// the link, and an existing link keeps the ones it has.
void CPDLDlg::SetLinkSinks(std::function<void(DWORD)> rates, std::function<void(const char*, UINT)> notices)
{
  m_rateSink = std::move(rates);
  m_noticeSink = std::move(notices);
}

void CPDLDlg::Message(const CString& text, UINT icon)
{
  if (m_messageSink)
    m_messageSink(text, icon);
  else
    V21MessageBox(L"", text, MB_OK | icon, this);
}

// Follows the pause setting of the link, so a test that replaces the link's waits replaces this
// one too.
void CPDLDlg::Pause(DWORD ms) const
{
  if (m_hasLinkWaits && m_linkWaits.Pause)
    m_linkWaits.Pause(ms);
  else
    Sleep(ms);
}

BOOL CPDLDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  SetText(*this, kChannelCaption, L"Channel");
  SetText(*this, kFrequencyCaption, L"Frequency");
  SetText(*this, kAdvanced, L"Advanced...");
  m_progress.SetRange(0, 100);
  m_progress.ShowWindow(SW_HIDE);
  m_setBtn = TextButton(this, kSet, L"Set");
  m_cancelBtn = TextButton(this, kCancel, L"Cancel");
  if (_isWVGADisplay())
    MoveToBottom(*this, m_setBtn, m_cancelBtn);
  CString title = L"PDL configuration";
  SetTitle(kTitle, title);
  // Pressing the title opens the advanced settings.
  if (CWnd* band = GetDlgItem(static_cast<int>(kTitle)))
    band->EnableWindow(TRUE);
  // The item's index has to equal the channel number, because OnSelchangeComboChannel takes the
  // selected index as the channel.
  for (int channel = 0; channel < 16; ++channel) {
    CString text;
    text.Format(L"%i", channel);
    m_channelCombo.AddString(text, 0, 0);
  }
  m_link = std::make_unique<CPDLComms>(m_parent, m_receiver, m_radio);
  if (m_hasLinkWaits)
    m_link->SetWaits(m_linkWaits);
  if (m_rateSink)
    m_link->SetProgressSink(m_rateSink);
  if (m_noticeSink)
    m_link->SetNoticeSink(m_noticeSink);
  // Connecting blocks for several guard times. Posting the message lets this handler return first,
  // so the window is complete before OnPDLConnect starts.
  PostMessage(kConnectMessage, 0, 0);
  return TRUE;
}

void CPDLDlg::ShowFrequency(bool read, double frequency)
{
  CString text;
  if (read)
    text.Format(L"%.3f Mhz", frequency);
  else
    text = L"---.--- Mhz";
  SetText(*this, kFrequency, text);
}

// Runs once the posted message arrives. Without a connection there is nothing to configure, so the
// dialog ends as cancelled; otherwise the radio's current channel becomes the selection, and
// OnButtSet writes it back unless the user picks another.
LRESULT CPDLDlg::OnPDLConnect(WPARAM, LPARAM)
{
  VU21WaitCursor wait;
  if (!m_link || !m_link->SoftConnect(m_outsideProgress)) {
    Message(L"Failed to connect to radio !", MB_ICONEXCLAMATION);
    EndDialog(IDCANCEL);
    return 0;
  }
  int channel = 0;
  double frequency = 0.0;
  if (m_link->GetChannel(channel, frequency)) {
    m_channel = static_cast<BYTE>(channel);
    CString text;
    text.Format(L"%i", channel);
    m_channelCombo.SelectString(-1, text);
    ShowFrequency(true, frequency);
  }
  return 0;
}

// Only remembers the channel and reads its frequency; the radio changes channel when OnButtSet
// runs.
void CPDLDlg::OnSelchangeComboChannel()
{
  VU21WaitCursor wait;
  const int selected = m_channelCombo.GetCurSel();
  if (selected < 0 || !m_link)
    return;
  m_channel = static_cast<BYTE>(selected);
  double frequency = 0.0;
  if (m_link->GetChannelFrequency(m_channel, frequency)) {
    ShowFrequency(true, frequency);
  } else {
    Message(L"Cannot read channel frequency !", MB_ICONEXCLAMATION);
    ShowFrequency(false, 0.0);
  }
}

// Reads the settings afresh on each call, so values edited earlier but not yet sent are replaced
// by the radio's own. The editing dialog opens only when all of them were read, since it shows and
// writes back the complete set.
void CPDLDlg::OnButtAdvanced()
{
  if (!m_link)
    return;
  SetText(*this, kStatus, L"Retrieving radio settings...");
  m_progress.ShowWindow(SW_SHOW);
  const int read = m_link->GetAdvanced(m_advanced, &m_progress);
  Pause(kAfterAdvancedRead);
  m_progress.ShowWindow(SW_HIDE);
  m_progress.SetPos(0);
  SetText(*this, kStatus, L"");
  // Cleared before the result is checked: after a failed read, m_advanced may hold a mix of old
  // and new values, and OnButtSet must not send it.
  m_advancedChanged = false;
  if (!read) {
    Message(L"Failed to retrieve radio settings !", 0);
    return;
  }
  CPDLAdvDlg advanced(this);
  // Points to a local object, so it has to be cleared as soon as DoModal returns.
  m_advancedDlg = &advanced;
  if (advanced.DoModal() == IDOK)
    m_advancedChanged = true;
  m_advancedDlg = nullptr;
}

void CPDLDlg::OnButtonTitle()
{
  OnButtAdvanced();
}

// The advanced settings are sent only when the channel was set and the advanced dialog was closed
// with OK. The rate comes after them because changing it closes and reopens the pipes, and
// programming comes last because it ends with a reset of the radio.
void CPDLDlg::OnButtSet()
{
  VU21WaitCursor wait;
  m_progress.ShowWindow(SW_SHOW);
  SetText(*this, kStatus, L"Saving settings to radio. Please wait...");
  if (m_link) {
    if (m_link->SetChannel(m_channel, &m_progress) && m_advancedChanged)
      m_link->SetAdvanced(m_advanced, &m_progress);
    m_link->SetBaudRate();
    m_link->ProgramRadio(&m_progress);
  }
  EndDialog(IDOK);
}

// Sends the reset alone, without the program command that OnButtSet issues through ProgramRadio.
void CPDLDlg::OnButtCancel()
{
  if (m_link)
    m_link->ResetRadio();
  EndDialog(IDCANCEL);
}

// The pointers are set to null because the destructor deletes them again. The link is closed and
// released here, while the window still exists, and the bar lent by the caller goes back to 0.
void CPDLDlg::OnDestroy()
{
  delete m_setBtn;
  m_setBtn = nullptr;
  delete m_cancelBtn;
  m_cancelBtn = nullptr;
  if (m_link) {
    m_link->CommsClose();
    m_link.reset();
  }
  if (m_outsideProgress)
    m_outsideProgress->SetPos(0);
  VU21GenericDlg::OnDestroy();
}

// --- CPDLAdvDlg ---

// One setting: its combo, its caption (null: the template's text stays), its byte, its tab, and
// its items (none: the numbers 0 to 255), the value of the first item and the default.
struct CPDLAdvDlg::Row {
  UINT combo;
  UINT caption;
  const wchar_t* label;
  BYTE pdl_advanced::*field;
  int tab;
  // An initializer_list only refers to its strings and does not own them, so rows belong in a
  // static table such as kRows.
  std::initializer_list<const wchar_t*> items;
  // Converts between list index and radio value: the link rate starts at 2, so index 1, "9600",
  // stands for the value 3.
  int first;
  BYTE defaultValue;
};

// A row's position is also the index of its combo in m_combos, and OnInitDialog addresses the
// parity row as number 2, so moving or inserting rows means changing that index as well. Defaults
// are radio values, not list indexes: the link rate's 3 is "9600".
const CPDLAdvDlg::Row CPDLAdvDlg::kRows[11] = {
    {kProtocol,
     16228,
     L"Protocol",
     &pdl_advanced::protocol,
     0,
     {L"Trans w/EOT timeout", L"Trans w/EOT char", L"Packet", L"Auto-repeater", L"Fast asynchrounous",
      L"TrimMark", L"TrimTalk"},
     0,
     0},
    {kLinkRate, 16159, L"Link Rate", &pdl_advanced::linkRate, 0, {L"4800", L"9600", L"19200"}, 2, 3},
    {kParity, 16210, L"Parity", &pdl_advanced::parity, 0, {L"None", L"Even", L"Odd"}, 0, 0},
    {kCSMA, 16040, L"CSMA", &pdl_advanced::csma, 0, {L"CSMA off", L"CSMA on"}, 0, 1},
    {kEOT, 16070, L"EOT Timeout", &pdl_advanced::eotTimeout, 0, {}, 0, 5},
    {kModulation, 16189, L"Modulation", &pdl_advanced::modulation, 0, {L"GMSK", L"4-level FSK"}, 0, 0},
    {kSquelch, 16270, L"Squelch", &pdl_advanced::squelch, 1, {L"High", L"Moderate", L"Low", L"Off"}, 0, 1},
    {kScrambler, 16264, L"Scrambler", &pdl_advanced::scrambler, 1, {L"OFF", L"ON"}, 0, 1},
    {kFEC, 16067, L"FEC", &pdl_advanced::fec, 1, {L"FEC off", L"FEC on"}, 0, 1},
    {kLocal, 16160, nullptr, &pdl_advanced::localAddress, 1, {}, 0, 0},
    {kRemote, 16240, nullptr, &pdl_advanced::remoteAddress, 1, {}, 0, 255},
};

BEGIN_MESSAGE_MAP(CPDLAdvDlg, VU21GenericDlg)
ON_WM_DESTROY()
ON_BN_CLICKED(CPDLAdvDlg::kOK, &CPDLAdvDlg::OnOK)
ON_BN_CLICKED(CPDLAdvDlg::kCancel, &CPDLAdvDlg::OnCancel)
ON_BN_CLICKED(CPDLAdvDlg::kDefaults, &CPDLAdvDlg::OnSetDefaults)
ON_NOTIFY(TCN_SELCHANGE, CPDLAdvDlg::kTabs, &CPDLAdvDlg::OnSelchangeTab)
END_MESSAGE_MAP()

CPDLAdvDlg::CPDLAdvDlg(CPDLDlg* parent) : VU21GenericDlg(IDD, parent), m_owner(parent) {}

CPDLAdvDlg::~CPDLAdvDlg()
{
  delete m_defaultsBtn;
}

// Finds the combo by the row's distance from the start of the table. The argument has to be a
// reference into kRows itself; a copy of a row would give a meaningless index.
VU21ComboBox& CPDLAdvDlg::Combo(const Row& row)
{
  return m_combos[&row - kRows];
}

void CPDLAdvDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kTabs, m_tabs);
  for (const Row& row : kRows)
    DDX_Control(pDX, static_cast<int>(row.combo), Combo(row));
}

BOOL CPDLAdvDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  SetOKCancelButtons(kOK, kCancel);
  CString title = L"Advanced PDL settings";
  SetTitle(kTitle, title);
  // Refers to the owner's copy, which OnButtAdvanced has just filled from the radio; this dialog
  // does not talk to the radio itself.
  const pdl_advanced& settings = m_owner->Advanced();
  for (const Row& row : kRows) {
    if (row.label)
      SetText(*this, row.caption, row.label);
    VU21ComboBox& combo = Combo(row);
    // Without item texts the list holds the numbers 0 to 255; these rows have `first` at 0, so
    // index and value are the same.
    if (row.items.size() == 0) {
      for (int value = 0; value < 256; ++value) {
        CString text;
        text.Format(L"%i", value);
        combo.AddString(text, 0, 0);
      }
    } else {
      for (const wchar_t* item : row.items)
        combo.AddString(item, 0, 0);
    }
    // A link rate of 3 selects item 3 - 2 = 1.
    combo.SetCurSel(settings.*row.field - row.first);
  }
  // The disabled combo still takes part in the rest: OnSetDefaults resets it, and OnOK writes its
  // selection back like the others.
  Combo(kRows[2]).EnableWindow(FALSE); // the radio's parity is not offered for change
  m_tabs.InsertItem(0, L"Options 1");
  m_tabs.InsertItem(1, L"Options 2");
  m_tabs.SetCurSel(0);
  ShowTab(0);
  m_defaultsBtn = TextButton(this, kDefaults, L"Set defaults");
  return TRUE;
}

// Both tabs' controls lie in the same dialog; switching shows the rows of one tab and hides the
// others, so selections on the hidden tab are kept.
void CPDLAdvDlg::ShowTab(int tab)
{
  for (const Row& row : kRows) {
    const int show = row.tab == tab ? SW_SHOW : SW_HIDE;
    Combo(row).ShowWindow(show);
    if (CWnd* caption = GetDlgItem(static_cast<int>(row.caption)))
      caption->ShowWindow(show);
  }
}

void CPDLAdvDlg::OnSelchangeTab(NMHDR*, LRESULT* result)
{
  ShowTab(m_tabs.GetCurSel());
  if (result)
    *result = 0;
}

// Changes the combos only. The owner's settings stay as they were until OnOK, so cancelling
// afterwards drops the defaults.
void CPDLAdvDlg::OnSetDefaults()
{
  for (const Row& row : kRows)
    Combo(row).SetCurSel(row.defaultValue - row.first);
}

// Writes straight into the owner's settings; the IDOK result then makes OnButtAdvanced mark them
// as changed, and they reach the radio only through OnButtSet.
void CPDLAdvDlg::OnOK()
{
  pdl_advanced& settings = m_owner->Advanced();
  for (const Row& row : kRows) {
    const int selected = Combo(row).GetCurSel();
    // A combo without a selection leaves its setting at the value read from the radio; converting
    // the -1 would store a wrong byte.
    if (selected >= 0)
      settings.*row.field = static_cast<BYTE>(selected + row.first);
  }
  EndDialog(IDOK);
}

// Set to null for the same reason as in the main dialog: the destructor deletes the button again.
void CPDLAdvDlg::OnDestroy()
{
  delete m_defaultsBtn;
  m_defaultsBtn = nullptr;
  VU21GenericDlg::OnDestroy();
}
