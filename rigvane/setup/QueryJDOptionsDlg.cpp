#include "rigvane/setup/QueryJDOptionsDlg.h"

#include "dovrel/sensor/SensorClock.h"
#include "platform/base/Sync.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/WinThread.h"
#include "rigvane/setup/GnssPageSupport.h"

#include <Poco/Logger.h>

#include <exception>

namespace {

constexpr UINT kCancelText = 13239;
constexpr UINT kRequestingText = 14543;

Poco::Logger& Log() { return Poco::Logger::get("Rigvane.Setup"); }

CString TextOr(UINT id, const wchar_t* builtIn)
{
  CString text = gnss_page::Text(id);
  return text.IsEmpty() ? CString(builtIn) : text;
}

} // namespace

BEGIN_MESSAGE_MAP(CQueryJDOptionsDlg, VU21GenericDlg)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_BN_CLICKED(CQueryJDOptionsDlg::kCancel, &CQueryJDOptionsDlg::OnCancelButton)
ON_MESSAGE(CQueryJDOptionsDlg::kAnswerMessage, &CQueryJDOptionsDlg::OnAnswer)
END_MESSAGE_MAP()

CQueryJDOptionsDlg::CQueryJDOptionsDlg(UINT templateId, UINT timerId, UINT pictureId, const wchar_t* pictureName,
                                       CWnd* parent)
    : VU21GenericDlg(templateId, parent), m_timerId(timerId), m_pictureId(pictureId), m_pictureName(pictureName)
{
  m_wake = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

CQueryJDOptionsDlg::~CQueryJDOptionsDlg()
{
  // A dialog that never had its window ended, or ended without its handlers, still stops and
  // joins its worker before the members the worker uses go.
  EndWorker(true);
  delete m_pictureButton;
  delete m_cancelBitmapButton;
  if (m_wake)
    ::CloseHandle(m_wake);
}

void CQueryJDOptionsDlg::DoDataExchange(CDataExchange* dx)
{
  VU21GenericDlg::DoDataExchange(dx);
  DDX_Control(dx, kProgress, m_progress);
}

DWORD CQueryJDOptionsDlg::Now() const
{
  return (m_timing.clock ? *m_timing.clock : CSensorClock::System()).TickCount();
}

BOOL CQueryJDOptionsDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  const CString cancel = TextOr(kCancelText, L"Cancel");
  SetDlgItemText(static_cast<int>(kCancel), cancel);
  delete m_cancelBitmapButton;
  m_cancelBitmapButton = gnss_page::TextButton(this, kCancel, cancel);
  delete m_pictureButton;
  m_pictureButton = new VU21BitmapButton(this, m_pictureId, m_pictureName, m_pictureName, false);

  SetDlgItemText(static_cast<int>(kStatusText), TextOr(kRequestingText, L"Requesting Machine Options..."));
  m_progress.SetProgressRange(0, kProgressSteps);
  m_progress.SetStep(1);
  if (CWnd* second = GetDlgItem(static_cast<int>(kSecondText)))
    second->ShowWindow(SW_HIDE);

  m_stop.store(false);
  ::ResetEvent(m_wake);
  m_target = m_hWnd;
  m_worker = AfxBeginThread(&CQueryJDOptionsDlg::WorkerEntry, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  if (m_worker) {
    m_worker->m_bAutoDelete = FALSE;
    m_worker->ResumeThread();
  } else {
    Log().error("The machine options query could not start its thread");
    PostMessage(kAnswerMessage, kNoAnswer, 0);
  }
  m_timerRunning = SetTimer(m_timerId, m_timing.progressPeriod) != 0;
  return TRUE;
}

UINT CQueryJDOptionsDlg::WorkerEntry(LPVOID self)
{
  auto* dlg = static_cast<CQueryJDOptionsDlg*>(self);
  Outcome outcome = kNoAnswer;
  try {
    outcome = dlg->RunQuery();
  } catch (const std::exception& e) {
    Log().error(std::string("The machine options query ended on an error: ") + e.what());
  } catch (...) {
    Log().error("The machine options query ended on an unknown error");
  }
  ::PostMessageW(dlg->m_target, kAnswerMessage, static_cast<WPARAM>(outcome), 0);
  return 0;
}

CQueryJDOptionsDlg::Outcome CQueryJDOptionsDlg::RunQuery()
{
  if (!HasSource())
    return kNoAnswer;
  const CSensorClock& clock = m_timing.clock ? *m_timing.clock : CSensorClock::System();
  const DWORD start = clock.TickCount();
  while (clock.TickCount() - start < m_timing.queryLimit && !m_stop.load()) {
    int status = 0;
    if (!AskOnce(status))
      continue; // the call failed: ask again at once (the source's own wait paces it)
    if (status != 0)
      return status == 1 ? kSucceeded : kFailedAnswer;
    clock.Wait(m_wake, m_timing.answerPause);
  }
  return kNoAnswer;
}

void CQueryJDOptionsDlg::OnTimer(UINT_PTR id)
{
  if (id != m_timerId) {
    VU21GenericDlg::OnTimer(id);
    return;
  }
  if (m_progress.GetSafeHwnd() && m_progress.GetPos() < kProgressSteps)
    m_progress.StepIt();
}

void CQueryJDOptionsDlg::EndWorker(bool askToStop)
{
  if (!m_worker)
    return;
  if (askToStop) {
    m_stop.store(true);
    if (m_wake)
      ::SetEvent(m_wake);
  }
  if (::WaitForSingleObject(m_worker->m_hThread, m_timing.joinLimit) != WAIT_OBJECT_0) {
    // The worker is inside a call to the box; it cannot be ended from outside, so it is waited
    // for: it stops at its flag once the call returns.
    ++m_lateWorkers;
    Log().warning("The machine options query did not stop within its limit; waiting for its call to end");
    ::WaitForSingleObject(m_worker->m_hThread, INFINITE);
  }
  delete m_worker;
  m_worker = nullptr;
}

void CQueryJDOptionsDlg::EndWith(int result)
{
  if (m_ending)
    return;
  m_ending = true;
  if (m_worker && ::WaitForSingleObject(m_worker->m_hThread, 0) == WAIT_TIMEOUT) {
    SetDlgItemText(static_cast<int>(kStatusText), CancellingText());
    UpdateWindow();
    EndWorker(true);
  } else {
    EndWorker(false);
  }
  m_endResult = result;
  EndDialog(result);
}

void CQueryJDOptionsDlg::OnCancel() { EndWith(IDCANCEL); }

void CQueryJDOptionsDlg::OnCancelButton() { OnCancel(); }

// Enter and the close box reach the OK handler of the dialog base: only the box's answer ends
// this dialog with OK, so they are ignored.
void CQueryJDOptionsDlg::OnOK() {}

LRESULT CQueryJDOptionsDlg::OnAnswer(WPARAM outcome, LPARAM)
{
  if (outcome == kSucceeded) {
    if (m_ending)
      return 0;
    m_ending = true;
    EndWorker(false);
    m_endResult = IDOK;
    EndDialog(IDOK);
  } else {
    OnCancel();
  }
  return 0;
}

void CQueryJDOptionsDlg::OnDestroy()
{
  if (m_timerRunning)
    KillTimer(m_timerId);
  m_timerRunning = false;
  EndWorker(true);
  VU21GenericDlg::OnDestroy();
}
