/*
 * Shows a modal dialog while a sensor connection is being opened elsewhere. Reports of progress,
 * status, error and success only write fields under a lock; the poll timer copies them on the
 * dialog's own thread, updates the controls and ends the dialog. IDOK means the connection opened,
 * while cancelling, a timeout or choosing simulation ends in IDCANCEL with the shared cancelled
 * flag set. That flag is held by reference, so it must outlive the dialog. The derived dialogs
 * supply picture, text and progress range, and one of them drives itself with a second timer.
 */
#include "pemvis/ConnectingToSensorDlg.h"

#include "pemrin/V21MessageBox.h"
#include "pemvis/LoadLogFile.h"
#include "pemvis/PemvisIds.h"
#include "pemvis/PemvisStrings.h"
#include "zentha/PlatformInfo.h"

namespace {

// RGB leaves the top byte zero, so this value cannot be mistaken for a real colour.
constexpr COLORREF kDefaultColor = 0xFFFFFFFF;

} // namespace

// ----- The base dialog ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CConnectingToSensorDlg, VU21GenericDlg)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_BN_CLICKED(IDC_CONNECTING_CANCEL, &CConnectingToSensorDlg::OnCancelButton)
ON_BN_CLICKED(IDC_CONNECTING_PICTURE, &CConnectingToSensorDlg::OnPictureButton)
ON_BN_CLICKED(IDC_CONNECTING_LOG_FILE, &CConnectingToSensorDlg::OnLogFileButton)
END_MESSAGE_MAP()

CConnectingToSensorDlg::CConnectingToSensorDlg(std::atomic<bool>& cancelled, CWnd* parent, UINT value)
    : VU21GenericDlg(IDD_CONNECTING_TO_SENSOR, parent, value), m_cancelled(cancelled), m_parentWindow(parent)
{
}

// Buttons already deleted in OnDestroy are null by now, and deleting null does nothing.
CConnectingToSensorDlg::~CConnectingToSensorDlg()
{
  delete m_cancel;
  delete m_picture;
  delete m_logFileBtn;
}

// A negative n means one step on from the current position. Values wrap past the maximum: with
// 100, a step from 100 gives 101 % 101 = 0, while an explicit 100 stays 100.
int CConnectingToSensorDlg::NextProgress(int current, int n, int maximum)
{
  if (n < 0)
    n = current + 1;
  return n % (maximum + 1);
}

// Clears the outcome of an earlier attempt. A stop, error or opened flag left set would be acted
// on at the first tick of the next run.
void CConnectingToSensorDlg::ResetDialog()
{
  CSingleLock lock(&m_stateLock, TRUE);
  m_countdown = kCountdownTicks;
  m_errorStringId = 0;
  m_opened = false;
  m_stopPolling = false;
  m_simulationChosen.store(false);
  m_noSimulation.store(false);
  m_enableAfterOpen = false;
}

void CConnectingToSensorDlg::CommsProgress(int n)
{
  CSingleLock lock(&m_stateLock, TRUE);
  m_progressValue = NextProgress(m_progressValue, n, m_progressMaximum);
  // Every report restarts the countdown, so the timeout measures ticks without progress, not the
  // total time of connecting.
  m_countdown = kCountdownTicks;
}

void CConnectingToSensorDlg::SetSystemBooting(int)
{
  CommsProgress(-1);
}

void CConnectingToSensorDlg::ProgressCF(int total, int done)
{
  {
    // The inner block releases the lock before CommsProgress takes it again, so this thread does
    // not hold it twice.
    CSingleLock lock(&m_stateLock, TRUE);
    m_downloadTotal = total;
    m_downloadDone = done;
  }
  CommsProgress(-1);
}

void CConnectingToSensorDlg::SetCommsStatus(UINT stringId)
{
  CSingleLock lock(&m_stateLock, TRUE);
  m_statusStringId = stringId;
}

void CConnectingToSensorDlg::CommsError(UINT stringId, DWORD argument)
{
  CSingleLock lock(&m_stateLock, TRUE);
  m_errorStringId = stringId;
  m_errorArgument = argument;
}

void CConnectingToSensorDlg::CommsOpened()
{
  CSingleLock lock(&m_stateLock, TRUE);
  m_opened = true;
}

// Called from the connect thread, which may not touch the dialog's window: the timer stops
// itself at its next tick.
void CConnectingToSensorDlg::Cancel()
{
  CSingleLock lock(&m_stateLock, TRUE);
  m_stopPolling = true;
  m_opened = false;
}

void CConnectingToSensorDlg::FinishedOpenSensorComms()
{
  bool enable = false;
  {
    // Only the flag is copied under the lock. The window calls below send messages, whose handlers
    // may need the same lock.
    CSingleLock lock(&m_stateLock, TRUE);
    enable = m_enableAfterOpen;
  }
  if (enable && GetSafeHwnd() && !IsWindowEnabled()) {
    SetForegroundWindow();
    EnableWindow(TRUE);
  }
}

void CConnectingToSensorDlg::Foreground()
{
  CleanUpAfterCommandBar();
  if (GetSafeHwnd())
    SetForegroundWindow();
}

bool CConnectingToSensorDlg::LogFileExists()
{
  return !FindLogFiles(1).empty();
}

void CConnectingToSensorDlg::SetSensorTitle(const CString& title)
{
  m_sensorTitle = title;
}

int CConnectingToSensorDlg::ProgressValue() const
{
  CSingleLock lock(&m_stateLock, TRUE);
  return m_progressValue;
}

void CConnectingToSensorDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_CONNECTING_STATUS, m_status);
  DDX_Control(pDX, IDC_CONNECTING_ERROR, m_errorText);
  DDX_Control(pDX, IDC_CONNECTING_PROGRESS, m_progress);
}

BOOL CConnectingToSensorDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  const CString cancel = PemvisString(IDS_PEMVIS_CANCEL);
  SetDlgItemText(IDC_CONNECTING_CANCEL, cancel);
  delete m_cancel;
  m_cancel = new VU21BitmapButton(this, IDC_CONNECTING_CANCEL, cancel, kDefaultColor, kDefaultColor,
                                        kDefaultColor, nullptr, kDefaultColor, TRUE, false);
  if (_isWVGADisplay() && m_cancel->GetSafeHwnd()) {
    // Its bottom edge 3 pixels above the dialog's.
    CRect client;
    GetClientRect(&client);
    CRect button = m_cancel->Rect();
    // With the client bottom at 240 and the button's at 230, the shift is 240 - 3 - 230 = 7, which
    // puts the button's bottom at 237.
    button.OffsetRect(0, client.bottom - 3 - button.bottom);
    m_cancel->MoveWindow(&button);
    // Rect gives access to the button's stored rectangle, which has to follow the moved window.
    m_cancel->Rect() = button;
  }
  m_progress.SetRange32(0, m_progressMaximum);
  m_progress.SetPos(0);
  m_errorText.ShowWindow(SW_HIDE);
  // Started once the controls are attached and set up, because each tick writes to them.
  SetTimer(kPollTimer, m_tickInterval, nullptr);
  return TRUE;
}

void CConnectingToSensorDlg::MakePicture(LPCWSTR bitmapName)
{
  delete m_picture;
  m_picture = new VU21BitmapButton(this, IDC_CONNECTING_PICTURE, bitmapName, nullptr, false);
}

void CConnectingToSensorDlg::SetStatusText(const CString& text)
{
  m_status.SetWindowText(text);
}

void CConnectingToSensorDlg::OnTimer(UINT_PTR id)
{
  if (id != kPollTimer) {
    VU21GenericDlg::OnTimer(id);
    return;
  }
  UINT error = 0;
  DWORD argument = 0;
  UINT status = 0;
  bool opened = false;
  int progress = 0;
  bool timedOut = false;
  bool stop = false;
  {
    // Takes one consistent copy of the shared state and lets go of the lock, so that reporting
    // threads do not wait while controls are redrawn or the dialog ends.
    CSingleLock lock(&m_stateLock, TRUE);
    stop = m_stopPolling;
    error = m_errorStringId;
    argument = m_errorArgument;
    status = m_statusStringId;
    opened = m_opened;
    progress = m_progressValue;
    // Counts only while the attempt is undecided. The step from 1 to 0 reports the timeout, and
    // the test for a positive count keeps it from being reported again.
    if (!stop && error == 0 && !opened && m_countdown > 0)
      timedOut = --m_countdown == 0;
  }
  // Tested first, so an error or success recorded before this tick is no longer acted on.
  if (stop) {
    KillTimer(kPollTimer);
    return;
  }
  // An error takes precedence over success. Polling ends but the dialog stays open with the text
  // in place of the progress, until the user cancels it.
  if (error != 0) {
    KillTimer(kPollTimer);
    m_progress.ShowWindow(SW_HIDE);
    m_status.ShowWindow(SW_HIDE);
    CString text = PemvisString(error);
    // An argument of 0 means the text is shown as it is; otherwise the text is the format for it.
    // The copy is needed because Format writes into the string it would be reading.
    if (argument != 0) {
      CString format = text;
      text.Format(format.GetString(), argument);
    }
    m_errorText.SetWindowText(text);
    m_errorText.ShowWindow(SW_SHOW);
    Invalidate();
    return;
  }
  if (status != 0)
    SetStatusText(PemvisString(status));
  if (opened) {
    // Stopped before EndDialog so that no further tick acts on a dialog that is already ending.
    KillTimer(kPollTimer);
    m_progress.SetPos(m_progressMaximum);
    EndDialog(IDOK);
    return;
  }
  m_progress.SetPos(progress);
  m_progress.Invalidate();
  if (timedOut)
    EndCancelled();
}

void CConnectingToSensorDlg::EndCancelled()
{
  KillTimer(kPollTimer);
  // Set before the dialog ends, so code that continues after DoModal already finds it true.
  m_cancelled.store(true);
  EndDialog(IDCANCEL);
}

void CConnectingToSensorDlg::OnCancelButton()
{
  EndCancelled();
}

void CConnectingToSensorDlg::OnCancel()
{
  EndCancelled();
}

// The dialog ends only by its timer, Cancel or the picture.
void CConnectingToSensorDlg::OnOK() {}
void CConnectingToSensorDlg::OnClose() {}

void CConnectingToSensorDlg::OnPictureButton()
{
  if (m_noSimulation.load())
    return;
  if (V21MessageBoxB(IDS_PEMVIS_CONNECT, IDS_RUN_SIMULATED, MB_YESNO | MB_ICONQUESTION, this) != IDYES)
    return;
  // The dialog then ends just like a cancelled one, so this flag is what tells a wish for
  // simulation from a plain cancel. It has to be set before EndCancelled.
  m_simulationChosen.store(true);
  EndCancelled();
}

void CConnectingToSensorDlg::OnLogFileButton()
{
  if (!LogFileExists())
    return;
  // Set before the picker runs, so it records that the picker was opened, not that a file was
  // picked.
  m_logFileChosen = true;
  CLoadLogFile picker(m_parentWindow, 0);
  picker.DoModal();
  m_logFile = picker.ChosenName();
}

void CConnectingToSensorDlg::OnDestroy()
{
  // The buttons go while the dialog's window still exists, and the pointers are cleared so the
  // destructor does not delete them twice.
  delete m_cancel;
  delete m_picture;
  delete m_logFileBtn;
  m_cancel = nullptr;
  m_picture = nullptr;
  m_logFileBtn = nullptr;
  KillTimer(kPollTimer);
  VU21GenericDlg::OnDestroy();
}

// ----- GNSS receiver ------------------------------------------------------------------------------

CConnectingToGPSDlg::CConnectingToGPSDlg(std::atomic<bool>& cancelled, CWnd* parent, UINT value)
    : CConnectingToSensorDlg(cancelled, parent, value)
{
  // Set in the constructor because the base OnInitDialog uses it for the range of the progress
  // bar.
  m_progressMaximum = 100;
}

BOOL CConnectingToGPSDlg::OnInitDialog()
{
  CConnectingToSensorDlg::OnInitDialog();
  MakePicture(L"ICONGPSANTENNAPC");
  SetStatusText(PemvisString(IDS_CONNECTING_TO_GPS));
  // The line above shows the text at once. Storing the id as well makes each tick write the same
  // text, until another status is reported.
  SetCommsStatus(IDS_CONNECTING_TO_GPS);
  return TRUE;
}

// ----- Hobrisk laser receiver ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CConnectingToHobriskDlg, CConnectingToSensorDlg)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CConnectingToHobriskDlg::CConnectingToHobriskDlg(std::atomic<bool>& cancelled, CWnd* parent, UINT value)
    : CConnectingToSensorDlg(cancelled, parent, value)
{
  m_progressMaximum = 30;
}

BOOL CConnectingToHobriskDlg::OnInitDialog()
{
  CConnectingToSensorDlg::OnInitDialog();
  MakePicture(L"ICONHobriskRECEIVER");
  SetStatusText(PemvisString(IDS_CONNECTING_TO_HOBRISK));
  // Runs beside the base class's poll timer; OnTimer tells the two apart by id.
  SetTimer(kHobriskTimer, m_hobriskInterval, nullptr);
  return TRUE;
}

void CConnectingToHobriskDlg::OnTimer(UINT_PTR id)
{
  if (id != kHobriskTimer) {
    CConnectingToSensorDlg::OnTimer(id);
    return;
  }
  ++m_ticks;
  CommsProgress(-1);
  // After 30 ticks the dialog itself reports success, and the next poll tick ends it with IDOK.
  // The progress step on each tick also restarts the timeout countdown. Testing for equality makes
  // the report happen once.
  if (m_ticks == 30)
    CommsOpened();
}

void CConnectingToHobriskDlg::OnDestroy()
{
  // This class stops its own timer; the base handler stops the poll timer and frees the buttons.
  KillTimer(kHobriskTimer);
  CConnectingToSensorDlg::OnDestroy();
}

// ----- Total station ------------------------------------------------------------------------------

CConnectingToTSDlg::CConnectingToTSDlg(std::atomic<bool>& cancelled, CWnd* parent, UINT value)
    : CConnectingToSensorDlg(cancelled, parent, value)
{
}

BOOL CConnectingToTSDlg::OnInitDialog()
{
  CConnectingToSensorDlg::OnInitDialog();
  MakePicture(L"ICONLamvriskPC");
  CString text;
  if (!m_name.IsEmpty())
    text.Format(PemvisString(IDS_CONNECTING_TO_NAMED).GetString(), m_name.GetString());
  else if (m_channel != 0)
    text.Format(PemvisString(IDS_CONNECTING_TO_CHANNEL).GetString(), m_channel);
  else
    text = PemvisString(IDS_CONNECTING_TO_TOTAL_STATION);
  // A name takes precedence over a channel, and the general text is used when neither is set. No
  // status id is stored here, so the ticks leave this text alone until a status is reported.
  SetStatusText(text);
  return TRUE;
}
