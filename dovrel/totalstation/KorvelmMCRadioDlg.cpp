/*
 * Runs the dialogs that show and change the settings of a station's external radio, for an
 * ordinary radio and for the modem in a remote-controller unit. The base dialog connects while it
 * initialises; the derived one draws itself first and does its radio work from a one-shot timer. A
 * list choice goes to the radio at once when it is connected, and a refused choice puts the list
 * back to the last accepted value. The remembered channels hold that value, so they must be
 * renewed whenever code moves a selection. OK hands the choices to the station, and the base
 * destructor ends a running test before it disconnects.
 */
#include "dovrel/totalstation/KorvelmMCRadioDlg.h"

#include "dovrel/totalstation/KorvelmMC.h"
#include "pemrin/DevicePowerStatus.h"
#include "pemrin/ProgressCtrl.h"
#include "pemrin/V21MessageBox.h"
#include "platform/base/WinTime.h"

#include <algorithm>
#include <cwchar>

namespace {

// String ids, not control ids: IDS_TEST has the same number as the control kTitle, but the two
// sets are looked up separately.
constexpr UINT IDS_PRODUCT = 15005;
constexpr UINT IDS_CHANNEL = 15158;
constexpr UINT IDS_FIRMWARE = 15300;
constexpr UINT IDS_TITLE = 15906;
constexpr UINT IDS_TEST = 15139;
constexpr UINT IDS_RESET = 15126;
constexpr UINT IDS_STOP = 15865;
constexpr UINT IDS_RADIO_CONNECTED = 15689;
constexpr UINT IDS_RADIO_RESET = 15695;
constexpr UINT IDS_NO_SETTINGS = 15287;
constexpr UINT IDS_NO_CHANNEL = 15155;
constexpr UINT IDS_RESET_ASK = 15721;
constexpr UINT IDS_UNIT_CHANNEL = 15700;
constexpr UINT IDS_SENSITIVITY = 15772;
constexpr UINT IDS_HIGH = 15412;
constexpr UINT IDS_LOW = 15485;
constexpr UINT IDS_NO_RADIO_CHANNEL = 15800;
constexpr UINT IDS_NO_UNIT_CHANNEL = 15801;
constexpr UINT IDS_NO_SENSITIVITY = 15802;
constexpr UINT IDS_NO_RADIO = 15690;
constexpr UINT IDS_UNIT_CONNECTED = 15701;
// Both lists start at channel 1, so list index and channel differ by one throughout: channel 20 is
// index 19.
constexpr int kRadioChannels = 20;
constexpr int kUnitChannels = 6;

CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

// Channel n must land at index n - 1, as every GetCurSel() + 1 and SetCurSel(n - 1) here assumes.
// The list therefore has to keep the order of insertion; a sorted one would put "10" before "2".
void FillNumbers(CComboBox& combo, int count)
{
  combo.ResetContent();
  for (int i = 1; i <= count; ++i) {
    wchar_t number[8];
    std::swprintf(number, 8, L"%d", i);
    combo.AddString(number);
  }
}

// The number that follows "Program Version" in the radio's version text.
std::wstring FirmwareNumber(const std::wstring& version)
{
  // "Program Version 2.10 x" gives "2.10". A text without the marker is returned whole, and one
  // with nothing but blanks after the marker gives an empty string.
  const std::wstring marker = L"Program Version";
  const size_t at = version.find(marker);
  if (at == std::wstring::npos)
    return version;
  const size_t from = version.find_first_not_of(L' ', at + marker.size());
  if (from == std::wstring::npos)
    return std::wstring();
  const size_t to = version.find_first_of(L" \r\n", from);
  return version.substr(from, to == std::wstring::npos ? std::wstring::npos : to - from);
}

// Null for a null station or one of another type. The callers then skip what only CKorvelmMC can
// store.
CKorvelmMC* McOf(CTotalStation* station)
{
  return dynamic_cast<CKorvelmMC*>(station);
}

} // namespace

// --- The radio dialog ---

BEGIN_MESSAGE_MAP(CKorvelmMCRadioDlg, VU21GenericDlg)
ON_CBN_SELENDOK(CKorvelmMCRadioDlg::kChannel, &CKorvelmMCRadioDlg::OnChannel)
ON_CBN_SELCHANGE(CKorvelmMCRadioDlg::kChannel, &CKorvelmMCRadioDlg::OnChannel)
ON_BN_CLICKED(CKorvelmMCRadioDlg::kTest, &CKorvelmMCRadioDlg::OnTest)
ON_BN_CLICKED(CKorvelmMCRadioDlg::kReset, &CKorvelmMCRadioDlg::OnReset)
ON_BN_CLICKED(CKorvelmMCRadioDlg::kOk, &CKorvelmMCRadioDlg::OnOK)
ON_BN_CLICKED(CKorvelmMCRadioDlg::kCancel, &CKorvelmMCRadioDlg::OnCancel)
ON_WM_TIMER()
END_MESSAGE_MAP()

CKorvelmMCRadioDlg::CKorvelmMCRadioDlg(CTotalStation* station, CWnd* parent, UINT)
    : VU21GenericDlg(IDD, parent), m_station(station)
{
}

// The station must outlive the dialog, since it is still used here. The test is stopped first
// because that needs the radio, which the next call gives up.
CKorvelmMCRadioDlg::~CKorvelmMCRadioDlg()
{
  StopTest();
  if (m_station)
    m_station->DisconnectFromRadio();
}

void CKorvelmMCRadioDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kChannel, m_channelCombo);
}

int CKorvelmMCRadioDlg::Box(UINT textId, UINT type)
{
  return V21MessageBoxB(IDS_PRODUCT, textId, type, this);
}

// Blocks the UI thread, so no timer tick or click is handled until it returns.
void CKorvelmMCRadioDlg::Pause(DWORD ms)
{
  if (ms)
    ::Sleep(ms);
}

void CKorvelmMCRadioDlg::OpenCommon()
{
  SetDlgItemText(kChannelLabel, Text(IDS_CHANNEL));
  SetDlgItemText(kFirmwareLabel, Text(IDS_FIRMWARE));
  CString title = Text(IDS_TITLE);
  SetTitle(kTitle, title);
  SetOKCancelButtons(kOk, kCancel);
  if (CWnd* output = GetDlgItem(kOutput)) {
    output->SendMessage(EM_LIMITTEXT, kOutputLimit, 0);
    output->SetScrollRange(SB_VERT, 0, 100, FALSE);
    // The output keeps the dialog's own face if its name contains "Arial" and otherwise gets plain
    // Arial; 120 is in tenths of a point, so 12 points. The font is a member because the control
    // goes on using it after this method.
    LOGFONTW face{};
    if (CFont* font = GetFont())
      font->GetLogFont(&face);
    if (!std::wcsstr(face.lfFaceName, L"Arial"))
      std::wcsncpy(face.lfFaceName, L"Arial", LF_FACESIZE - 1);
    if (m_outputFont.CreatePointFont(120, face.lfFaceName))
      output->SetFont(&m_outputFont);
  }
  FillNumbers(m_channelCombo, kRadioChannels);
  // A stored channel outside the list is drawn to the nearest end: 0 selects channel 1, 25 selects
  // channel 20.
  if (m_station)
    m_channelCombo.SetCurSel(std::clamp(m_station->Channel(), 1, kRadioChannels) - 1);
}

BOOL CKorvelmMCRadioDlg::OnInitDialog()
{
  VU21WaitCursor wait;
  VU21GenericDlg::OnInitDialog();
  OpenCommon();
  SetDlgItemText(kTest, Text(IDS_TEST));
  SetDlgItemText(kReset, Text(IDS_RESET));
  if (m_station && m_station->Simulator()) {
    for (UINT id : {kFirmware, kTest, kReset, kOutput, kOutputFrame})
      if (CWnd* control = GetDlgItem(static_cast<int>(id)))
        control->ShowWindow(SW_HIDE);
  }
  if (m_station) {
    // Fast positioning is ended before the radio is taken over for configuration; if that fails,
    // the station's link is recovered first.
    if (!m_station->StopFastPositioning())
      m_station->RecoverComms();
    if (!ConnectRadio()) {
      SetDlgItemText(kFirmware, L" ");
      Box(IDS_NO_SETTINGS, MB_OK | MB_ICONEXCLAMATION);
    }
  }
  // Selecting an entry from code sends no change notification, so the channel is noted here.
  // Without it OnChannel would compare the user's first choice with 0.
  m_channel = m_channelCombo.GetCurSel() + 1;
  return TRUE;
}

bool CKorvelmMCRadioDlg::ConnectRadio()
{
  int channel = 0;
  wchar_t version[65] = {};
  // The order matters: the channel and version can be asked for only once the connection stands,
  // and the first failure skips the rest.
  if (!m_station->EstablishSerialConnection() || !m_station->GetRadioChannel(channel, true) ||
      !m_station->GetRadioVersionInfo(version, 65))
    return false;
  // A channel outside 1 to 20 leaves the stored channel selected.
  if (channel >= 1 && channel <= kRadioChannels)
    m_channelCombo.SetCurSel(channel - 1);
  SetDlgItemText(kFirmware, FirmwareNumber(version).c_str());
  Append(Text(IDS_RADIO_CONNECTED).GetString());
  return true;
}

void CKorvelmMCRadioDlg::Append(const std::wstring& text)
{
  m_output += text;
  // Drops the oldest characters: 1000 held plus 100 new make 1100, so the first 76 go.
  if (m_output.size() > kOutputLimit)
    m_output.erase(0, m_output.size() - kOutputLimit);
  if (CWnd* output = GetDlgItem(kOutput)) {
    output->SetWindowText(m_output.c_str());
    // Replacing the text loses the scroll position, so the caret is put at the end and scrolled
    // into view.
    const int end = static_cast<int>(m_output.size());
    output->SendMessage(EM_SETSEL, end, end);
    output->SendMessage(EM_SCROLLCARET, 0, 0);
  }
}

void CKorvelmMCRadioDlg::ClearOutput()
{
  m_output.clear();
  SetDlgItemText(kOutput, L"");
}

void CKorvelmMCRadioDlg::OnChannel()
{
  // A keyboard choice changes the selection without ending it, a list choice ends it too: one
  // change of channel is taken once.
  const int selected = m_channelCombo.GetCurSel();
  if (m_inChannelChange || !m_station || selected + 1 == m_channel)
    return;
  // The message box below runs its own message loop, so another change notification could arrive
  // before this one is finished.
  m_inChannelChange = true;
  StopTest();
  // Without a connection the choice is only remembered, and OK still passes it to the station. If
  // the radio refuses, say, 9 after 5, the list returns to index 4 and the remembered channel
  // stays 5.
  if (m_station->IsConnectedToRadio() && !m_station->SetRadioChannel(selected + 1)) {
    Box(IDS_NO_CHANNEL, MB_OK | MB_ICONEXCLAMATION);
    m_channelCombo.SetCurSel(m_channel - 1);
  }
  m_channel = m_channelCombo.GetCurSel() + 1;
  m_inChannelChange = false;
}

// One button starts and stops the test; the output is cleared either way.
void CKorvelmMCRadioDlg::OnTest()
{
  if (!m_station)
    return;
  ClearOutput();
  if (m_testRunning) {
    StopTest();
    return;
  }
  m_testRunning = true;
  SetTimer(kTestTimer, m_testTick, nullptr);
  SetDlgItemText(kTest, Text(IDS_STOP));
  m_station->StartRadioConnectionTest();
  // Ticks wait in the message queue during this pause, so the first read of the output comes after
  // it.
  Pause(m_testStartPause);
}

// Does nothing unless a test runs, so every path that needs the radio may call it first. The radio
// leaves the test through a reset. The window is checked because the destructor also comes here,
// when the window may be gone.
void CKorvelmMCRadioDlg::StopTest()
{
  if (!m_testRunning)
    return;
  m_testRunning = false;
  if (m_hWnd) {
    KillTimer(kTestTimer);
    SetDlgItemText(kTest, Text(IDS_TEST));
  }
  if (m_station)
    m_station->ResetRadio(false);
}

void CKorvelmMCRadioDlg::OnTimer(UINT_PTR id)
{
  // A tick already queued when the timer was killed can still arrive; the running flag drops it.
  if (id != kTestTimer || !m_testRunning || !m_station)
    return;
  wchar_t text[101] = {};
  const int read = m_station->GetRadioTestOutput(text, 101);
  // The count is capped at 100 so that the copy stays inside the 101-character buffer.
  if (read > 0)
    Append(std::wstring(text, static_cast<size_t>(std::min(read, 100))));
}

void CKorvelmMCRadioDlg::OnReset()
{
  if (!m_station)
    return;
  // The test ends even if the user then declines the reset.
  StopTest();
  if (Box(IDS_RESET_ASK, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return;
  ClearOutput();
  VU21WaitCursor wait;
  bool ok = m_station->EstablishSerialConnection();
  int channel = 0;
  if (ok) {
    Pause(m_resetSettle);
    // Reading the channel shows that the radio answers before its registers are overwritten.
    ok = m_station->GetRadioChannel(channel, true);
  }
  if (!ok) {
    Box(IDS_NO_SETTINGS, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  m_station->SetRadioRegistersToDefaults(38400);
  // Set after the defaults, so that the radio ends up on the channel shown in the list and not on
  // a default one.
  m_station->SetRadioChannel(m_channelCombo.GetCurSel() + 1);
  m_station->ResetRadio(false);
  if (m_station->EstablishSerialConnection())
    Append(Text(IDS_RADIO_RESET).GetString());
}

void CKorvelmMCRadioDlg::OnOK()
{
  StopTest();
  if (m_station) {
    m_station->ResetRadio(false);
    // The base dialog has no unit settings, so the station's own unit channel and sensitivity are
    // passed back unchanged.
    if (CKorvelmMC* mc = McOf(m_station))
      mc->KeepRadioSettings(m_channelCombo.GetCurSel() + 1, mc->RCChannel(), mc->StoredSensitivity());
  }
  VU21GenericDlg::OnOK();
}

// A channel already sent to the radio by OnChannel is not set back; only the hand-over to the
// station is left out.
void CKorvelmMCRadioDlg::OnCancel()
{
  StopTest();
  VU21GenericDlg::OnCancel();
}

// --- The remote-controller unit's dialog ---

BEGIN_MESSAGE_MAP(CKorvelmMCRadioTovexDlg, CKorvelmMCRadioDlg)
ON_CBN_SELENDOK(CKorvelmMCRadioTovexDlg::kUnitChannel, &CKorvelmMCRadioTovexDlg::OnUnitChannel)
ON_CBN_SELCHANGE(CKorvelmMCRadioTovexDlg::kUnitChannel, &CKorvelmMCRadioTovexDlg::OnUnitChannel)
ON_BN_CLICKED(CKorvelmMCRadioTovexDlg::kSensitivity, &CKorvelmMCRadioTovexDlg::OnSensitivity)
ON_WM_TIMER()
ON_WM_PAINT()
END_MESSAGE_MAP()

CKorvelmMCRadioTovexDlg::CKorvelmMCRadioTovexDlg(CTotalStation* station, CWnd* parent, UINT flag)
    : CKorvelmMCRadioDlg(station, parent, flag)
{
}

CKorvelmMCRadioTovexDlg::~CKorvelmMCRadioTovexDlg()
{
  // The image's device context is released and cleared before its holder, so that no pointer to a
  // deleted object remains in it.
  if (m_power) {
    delete m_power->m_imageDC;
    m_power->m_imageDC = nullptr;
    delete m_power;
  }
}

void CKorvelmMCRadioTovexDlg::DoDataExchange(CDataExchange* pDX)
{
  CKorvelmMCRadioDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kUnitChannel, m_unitCombo);
}

int CKorvelmMCRadioTovexDlg::BatteryCode(int reading)
{
  if (reading < 829)
    return 128;
  if (reading < 839)
    return 4;
  if (reading < 845)
    return 2;
  return 1;
}

UINT CKorvelmMCRadioTovexDlg::ShownBatteryImage() const
{
  return m_power ? m_power->m_imageId : 0;
}

BOOL CKorvelmMCRadioTovexDlg::OnInitDialog()
{
  VU21WaitCursor wait;
  // Skips CKorvelmMCRadioDlg::OnInitDialog on purpose of order: that one connects at once, while
  // here kOpenTimer does it later.
  VU21GenericDlg::OnInitDialog();
  OpenCommon();
  SetDlgItemText(kUnitChannelLabel, Text(IDS_UNIT_CHANNEL));
  SetDlgItemText(kSensitivityLabel, Text(IDS_SENSITIVITY));
  for (UINT id : {kTest, kReset})
    if (CWnd* button = GetDlgItem(static_cast<int>(id)))
      button->ShowWindow(SW_HIDE);
  for (UINT id : {kUnitChannel, kSensitivity, kBattery, kUnitChannelLabel, kSensitivityLabel})
    if (CWnd* control = GetDlgItem(static_cast<int>(id)))
      control->ShowWindow(SW_SHOW);
  CWnd* output = GetDlgItem(kOutput);
  CWnd* toggle = GetDlgItem(kSensitivity);
  if (output && toggle) {
    CRect below, box;
    toggle->GetWindowRect(&below);
    ScreenToClient(&below);
    output->GetWindowRect(&box);
    ScreenToClient(&box);
    // Moves only the top edge, to 10 pixels below the sensitivity button. With the button ending
    // at 120 and the output at 300, the output runs from 130 to 300, a height of 170.
    output->MoveWindow(box.left, below.bottom + 10, box.Width(), box.bottom - (below.bottom + 10), FALSE);
  }
  if (CKorvelmMC* mc = McOf(m_station))
    m_sensitivity = mc->StoredSensitivity();
  ShowSensitivity();
  m_channel = m_channelCombo.GetCurSel() + 1;
  SetTimer(kOpenTimer, m_openDelay, nullptr);
  return TRUE;
}

void CKorvelmMCRadioTovexDlg::ShowSensitivity()
{
  SetDlgItemText(kSensitivity, Text(m_sensitivity == 1 ? IDS_HIGH : IDS_LOW));
}

void CKorvelmMCRadioTovexDlg::OnTimer(UINT_PTR id)
{
  if (id != kOpenTimer) {
    CKorvelmMCRadioDlg::OnTimer(id);
    return;
  }
  // Killed before the slow part, whose message boxes would let the timer fire again; m_opened
  // stops a tick that was already queued.
  KillTimer(kOpenTimer);
  if (!m_opened)
    OpenSlowPart();
}

// Unlike the base version, returns true when the radio is connected but its settings cannot be
// read, so that the remote unit is still tried.
bool CKorvelmMCRadioTovexDlg::ConnectRadio()
{
  wchar_t port[] = L"COM1:";
  if (!m_station->ConnectToRadio(port, 38400, true)) {
    if (!m_station->CommsConnected())
      Box(IDS_NO_RADIO, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  int channel = 0;
  wchar_t version[65] = {};
  if (!m_station->GetRadioChannel(channel, true) || !m_station->GetRadioVersionInfo(version, 65)) {
    SetDlgItemText(kFirmware, L" ");
    Box(IDS_NO_SETTINGS, MB_OK | MB_ICONEXCLAMATION);
    return true;
  }
  // The radio's own valid channel wins over the remembered one, which is sent only when the radio
  // reports a channel outside 1 to 20.
  if (channel >= 1 && channel <= kRadioChannels) {
    m_channelCombo.SetCurSel(channel - 1);
  } else if (m_channel >= 1) {
    if (!m_station->SetRadioChannel(m_channel))
      Box(IDS_NO_RADIO_CHANNEL, MB_OK | MB_ICONEXCLAMATION);
  }
  SetDlgItemText(kFirmware, version);
  Append(Text(IDS_RADIO_CONNECTED).GetString());
  return true;
}

void CKorvelmMCRadioTovexDlg::OpenSlowPart()
{
  // Set before any exchange, so a failed opening is not repeated either.
  m_opened = true;
  if (!m_station)
    return;
  if (!ConnectRadio())
    return;
  // The remote unit.
  FillNumbers(m_unitCombo, kUnitChannels);
  const int stored = m_station->RCChannel();
  if (stored >= 1 && stored <= kUnitChannels)
    m_unitCombo.SetCurSel(stored - 1);
  int channel = 0;
  m_station->GetVesbrikChannel(channel, true);
  // Here the stored channel wins: with 3 stored and the unit on 5, 3 is sent and the channel read
  // again, so that the list shows what the unit reports. Without a valid stored channel the unit's
  // own is shown.
  if (stored >= 1 && stored <= kUnitChannels) {
    if (!m_station->SetVesbrikChannel(stored))
      Box(IDS_NO_UNIT_CHANNEL, MB_OK | MB_ICONEXCLAMATION);
    m_station->GetVesbrikChannel(channel, true);
  }
  if (channel >= 1 && channel <= kUnitChannels)
    m_unitCombo.SetCurSel(channel - 1);
  m_unitChannel = m_unitCombo.GetCurSel() + 1;
  Append(Text(IDS_UNIT_CONNECTED).GetString());
  int sensitivity = TS_INT_UNSET;
  // The reverse of the channel: the unit's value wins if it is 0 or 1, and the stored one is sent
  // only when no such value could be read.
  if (!m_station->GetVesbrikSensitivity(sensitivity, true) || (sensitivity != 0 && sensitivity != 1)) {
    if (m_sensitivity == 0 || m_sensitivity == 1) {
      if (!m_station->SetVesbrikSensitivity(m_sensitivity))
        Box(IDS_NO_SENSITIVITY, MB_OK | MB_ICONEXCLAMATION);
    }
  } else {
    m_sensitivity = sensitivity;
  }
  ShowSensitivity();
  // The battery picture.
  int reading = 0;
  // If the reading stays 0, BatteryCode gives 128, the unknown state.
  m_station->GetVesbrikBatteryStatus(reading, true);
  m_batteryCode = BatteryCode(reading);
  if (!m_power) {
    m_power = new CDevicePowerStatus(m_hWnd);
    m_power->m_lineState = 0;
  }
  delete m_power->m_imageDC;
  m_power->m_imageDC = nullptr;
  m_power->SetBatteryStatusImage(m_batteryCode);
  Invalidate(FALSE);
}

void CKorvelmMCRadioTovexDlg::OnPaint()
{
  // The base paints first and the picture goes on top, with white left transparent. Until
  // OpenSlowPart has loaded an image there is nothing to draw.
  VU21GenericDlg::OnPaint();
  CWnd* picture = GetDlgItem(kBattery);
  if (!m_power || !m_power->m_imageDC || !picture)
    return;
  CRect at;
  picture->GetWindowRect(&at);
  ScreenToClient(&at);
  CClientDC dc(this);
  ::TransparentBlt(dc.GetSafeHdc(), at.left, at.top, static_cast<int>(m_power->m_imageWidth),
                   static_cast<int>(m_power->m_imageHeight), m_power->m_imageDC->GetSafeHdc(), 0, 0,
                   static_cast<int>(m_power->m_imageWidth), static_cast<int>(m_power->m_imageHeight),
                   RGB(255, 255, 255));
}

void CKorvelmMCRadioTovexDlg::OnUnitChannel()
{
  const int selected = m_unitCombo.GetCurSel() + 1;
  if (!m_station || selected == m_unitChannel)
    return;
  if (m_station->IsConnectedToRadio() && !m_station->SetVesbrikChannel(selected)) {
    Box(IDS_NO_UNIT_CHANNEL, MB_OK | MB_ICONEXCLAMATION);
    // A refused channel puts the list back to the last accepted one.
    m_unitCombo.SetCurSel(m_unitChannel - 1);
  }
  m_unitChannel = m_unitCombo.GetCurSel() + 1;
}

void CKorvelmMCRadioTovexDlg::OnSensitivity()
{
  if (!m_station)
    return;
  // Anything other than high counts as low, as in ShowSensitivity, so the next state is then high.
  // A refusal keeps the old state; without a connection the change is held for OK.
  const int next = m_sensitivity == 1 ? 0 : 1;
  if (m_station->IsConnectedToRadio() && !m_station->SetVesbrikSensitivity(next)) {
    Box(IDS_NO_SENSITIVITY, MB_OK | MB_ICONEXCLAMATION);
  } else {
    m_sensitivity = next;
  }
  ShowSensitivity();
}

void CKorvelmMCRadioTovexDlg::OnOK()
{
  if (CKorvelmMC* mc = McOf(m_station))
    mc->KeepRadioSettings(m_channelCombo.GetCurSel() + 1, m_unitChannel, m_sensitivity);
  // Goes straight to the generic dialog: the base dialog's OnOK would reset the radio and store
  // the settings a second time.
  VU21GenericDlg::OnOK();
}
