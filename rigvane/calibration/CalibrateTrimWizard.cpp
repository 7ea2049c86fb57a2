/*
 * Works out a new cross slope sensor offset from two targets, one trimmed on a forward pass and
 * one on a reverse pass. While a pass page is active, its worker thread posts ticks, and the page
 * answers on the UI thread by sending its target to the implement; two knobs nudge that target.
 * Both targets live in the sheet: the reverse page starts from the negated forward one and the
 * last page combines them. The sensor's offset is written on Finish. The worker has to end before
 * the stop event is closed.
 */
#include "rigvane/calibration/CalibrateTrimWizard.h"

#include "dovrel/implement/Implement.h"
#include "dovrel/implement/KnobEmuButtonDlg.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/base/Sync.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/WinThread.h"
#include "rigvane/calibration/BladeCalibrateIds.h"

#include <algorithm>
#include <cmath>

namespace ids = bladecal_ids;

namespace {

// Marks a target that does not exist yet. It is tested by exact equality, so it has to be copied
// as it stands; arithmetic on it, even a change of sign, would make it pass for a real target.
constexpr double kTrimNoValue = 2e-308;
// The target is held within a quarter turn either way.
constexpr double kTrimTargetLimit = 0.7853981633974483;

// Atomic because worker threads read it before each wait while another thread may set it.
std::atomic<DWORD> g_trimTickTimeout{500};

// What the worker needs, copied before it starts: it touches nothing of the page.
struct TrimWorkerArgs {
  // The data event comes first and the stop event second; Worker relies on this order.
  HANDLE handles[2];
  HWND page;
};

} // namespace

// ---- CCalibrateTrimWizard ----

CCalibrateTrimWizard::CCalibrateTrimWizard(CImplement* implement, CSlopeSensor* mainfall)
    : m_pImplement(implement), m_pMainfallSensor(mainfall)
{
}

CCalibrateTrimWizard::~CCalibrateTrimWizard() = default;

DWORD CCalibrateTrimWizard::TickTimeout()
{
  return g_trimTickTimeout.load();
}

void CCalibrateTrimWizard::SetTickTimeout(DWORD ms)
{
  g_trimTickTimeout.store(ms);
}

// ---- CTrimTargetEdit ----

double CTrimTargetEdit::TypedValue()
{
  CString text;
  GetWindowText(text);
  return text.IsEmpty() ? kTrimNoValue : ParseText(text.GetString());
}

// ---- CCalibrateTrimPassPage ----

IMPLEMENT_DYNAMIC(CCalibrateTrimPassPage, CWizardPage)

BEGIN_MESSAGE_MAP(CCalibrateTrimPassPage, CWizardPage)
ON_MESSAGE(ids::kKnob0Message, &CCalibrateTrimPassPage::OnKnob0)
ON_MESSAGE(ids::kKnob1Message, &CCalibrateTrimPassPage::OnKnob1)
ON_MESSAGE(ids::kTrimTickMessage, &CCalibrateTrimPassPage::OnControlTick)
ON_WM_PAINT()
ON_WM_MOVE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CCalibrateTrimPassPage::CCalibrateTrimPassPage(UINT templateId, UINT bitmap, UINT knobAnchor,
                                               double knobDivisor)
    : CWizardPage(templateId, nullptr), m_bitmap(bitmap), m_knobAnchor(knobAnchor), m_knobDivisor(knobDivisor)
{
}

CCalibrateTrimPassPage::~CCalibrateTrimPassPage()
{
  StopWorker();
  DeleteKnobs();
  if (m_hStopEvent)
    ::CloseHandle(m_hStopEvent);
}

BOOL CCalibrateTrimPassPage::OnInitDialog()
{
  CWizardPage::OnInitDialog();
  implcal::SetSheetTitle(m_pSheet, Title());
  SetDlgItemText(ids::kInstruction, Instruction());
  m_picture.Initialise(*this, ids::kPicture);
  m_picture.Load(m_bitmap);
  // Points into the sheet, so what is trimmed here reaches the later pages without a copy. It is
  // still null during the base call above.
  m_pTarget = TargetOfSheet();
  if (m_pTarget)
    *m_pTarget = kTrimNoValue;
  if (!m_hStopEvent)
    m_hStopEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // Borrowed from the implement: this class closes only the stop event.
  m_handles[0] = m_pSheet && m_pSheet->m_pImplement ? m_pSheet->m_pImplement->ChangeEvent() : nullptr;
  m_handles[1] = m_hStopEvent;
  m_pThread = nullptr;
  return TRUE;
}

BOOL CCalibrateTrimPassPage::OnSetActive()
{
  CreateKnobs();
  StartWorker();
  // INT_MAX means no count has arrived since activation, so a knob's first count becomes the
  // reference instead of a step.
  m_lastLeftCount = INT_MAX;
  m_lastRightCount = INT_MAX;
  return CWizardPage::OnSetActive();
}

BOOL CCalibrateTrimPassPage::OnKillActive()
{
  UpdateData(TRUE);
  StopWorker();
  DeleteKnobs();
  return CWizardPage::OnKillActive();
}

UINT CCalibrateTrimPassPage::Worker(LPVOID param)
{
  const TrimWorkerArgs args = *static_cast<TrimWorkerArgs*>(param);
  delete static_cast<TrimWorkerArgs*>(param);
  // Without a data event the worker ticks on its time-out alone.
  const DWORD count = args.handles[0] ? 2 : 1;
  // Without a data event the array starts at the stop event, and index 0 then means stop. That is
  // why the test below asks for count == 2 before it takes WAIT_OBJECT_0 as new data.
  const HANDLE* handles = args.handles[0] ? args.handles : args.handles + 1;
  for (;;) {
    const DWORD woke = ::WaitForMultipleObjects(count, handles, FALSE, CCalibrateTrimWizard::TickTimeout());
    // Both a time-out and new data lead to a tick. It is posted, not sent: StopWorker blocks the
    // UI thread until this thread ends, and a sent message would wait for that same UI thread.
    if (woke == WAIT_TIMEOUT || (count == 2 && woke == WAIT_OBJECT_0)) {
      ::PostMessageW(args.page, ids::kTrimTickMessage, 0, 0);
      continue;
    }
    // The stop event, or a wait that failed: a failed wait would fail again at once, so the
    // worker ends rather than spin.
    return 0;
  }
}

void CCalibrateTrimPassPage::StartWorker()
{
  if (m_pThread || !m_hStopEvent || !m_hWnd)
    return;
  auto* args = new TrimWorkerArgs{{m_handles[0], m_handles[1]}, m_hWnd};
  // Created suspended so that m_bAutoDelete is cleared before the thread can run. Otherwise a
  // worker that ended early would delete its own object and leave StopWorker with a dangling
  // pointer.
  CWinThread* thread = AfxBeginThread(&CCalibrateTrimPassPage::Worker, args, THREAD_PRIORITY_BELOW_NORMAL, 0,
                                      CREATE_SUSPENDED, nullptr);
  if (!thread) {
    delete args;
    return;
  }
  thread->m_bAutoDelete = FALSE;
  m_pThread = thread;
  thread->ResumeThread();
}

void CCalibrateTrimPassPage::StopWorker()
{
  if (!m_pThread)
    return;
  ::SetEvent(m_hStopEvent);
  ::WaitForSingleObject(m_pThread->m_hThread, INFINITE);
  delete m_pThread;
  m_pThread = nullptr;
  // A stop the worker never took (it had ended on a failed wait) must not stop the next one.
  ::ResetEvent(m_hStopEvent);
}

void CCalibrateTrimPassPage::CreateKnobs()
{
  DeleteKnobs();
  m_pLeftKnob = new CKnobEmuButtonDlg(this, false);
  if (!m_pLeftKnob->CreateVertical()) {
    // Without a window the knob will not delete itself, so a failed creation is cleaned up here.
    delete m_pLeftKnob;
    m_pLeftKnob = nullptr;
  }
  m_pRightKnob = new CKnobEmuButtonDlg(this, true);
  if (!m_pRightKnob->CreateVertical()) {
    delete m_pRightKnob;
    m_pRightKnob = nullptr;
  }
  // The handles are kept beside the pointers because a handle can still be tested after the knob
  // object has deleted itself.
  m_knobWindows[0] = m_pLeftKnob ? m_pLeftKnob->GetSafeHwnd() : nullptr;
  m_knobWindows[1] = m_pRightKnob ? m_pRightKnob->GetSafeHwnd() : nullptr;
  PlaceKnobs();
}

void CCalibrateTrimPassPage::DeleteKnobs()
{
  // A knob window deletes its object when it is destroyed, and it may have gone with the page's
  // windows already: only a window still there is destroyed, by its handle.
  for (HWND* window : {&m_knobWindows[0], &m_knobWindows[1]}) {
    if (*window && ::IsWindow(*window))
      ::DestroyWindow(*window);
    *window = nullptr;
  }
  m_pLeftKnob = m_pRightKnob = nullptr;
}

void CCalibrateTrimPassPage::PlaceKnobs()
{
  if (!m_hWnd)
    return;
  // Works in screen coordinates. With the page from 100 to 740 and the anchor's top at 300, the
  // left knob goes to (106, 240) and the right one to (680, 240).
  CRect page, anchor;
  GetWindowRect(&page);
  if (CWnd* item = GetDlgItem(static_cast<int>(m_knobAnchor)))
    item->GetWindowRect(&anchor);
  if (m_pLeftKnob)
    m_pLeftKnob->Show(page.left + 6, anchor.top - 60);
  if (m_pRightKnob)
    m_pRightKnob->Show(page.right - 60, anchor.top - 60);
}

void CCalibrateTrimPassPage::OnMove(int x, int y)
{
  CWizardPage::OnMove(x, y);
  PlaceKnobs();
}

// True only when all three readings are valid; each is attempted even if another failed.
bool CCalibrateTrimPassPage::ReadSensors(double& cross, double& main, double& rotation)
{
  cross = main = rotation = 0.0;
  CImplement* implement = m_pSheet ? m_pSheet->m_pImplement : nullptr;
  if (!implement)
    return false;
  CSlopeSensor* crossSensor = implement->CrossSlopeSensor();
  CSlopeSensor* mainSensor = m_pSheet->m_pMainfallSensor;
  const bool crossValid = crossSensor && crossSensor->SlopeValid() && crossSensor->GetSlope(cross);
  const bool mainValid = mainSensor && mainSensor->SlopeValid() && mainSensor->GetSlope(main);
  // The implement answers for its own rotation sensor.
  const bool rotationValid = implement->GetRotation(rotation);
  return crossValid && mainValid && rotationValid;
}

LRESULT CCalibrateTrimPassPage::OnControlTick(WPARAM, LPARAM)
{
  CImplement* implement = m_pSheet ? m_pSheet->m_pImplement : nullptr;
  if (!implement || !m_pTarget)
    return 0;
  double cross = 0.0, main = 0.0, rotation = 0.0;
  const bool allValid = ReadSensors(cross, main, rotation);
  BeforeSend(allValid, cross, main, rotation);
  if (*m_pTarget != kTrimNoValue) {
    // The target is held as a perpendicular slope, and Perp2TrueSlope works in the main fall and
    // rotation. When a reading is missing, the target goes out unconverted.
    double command = *m_pTarget;
    if (allValid)
      command = CImplement::Perp2TrueSlope(*m_pTarget, main, rotation);
    implement->SetElevation(0.0);
    implement->SetCrossSlope(command);
  }
  return 0;
}

// Turns a change in a knob's running count into a slope step. With a divisor of 1000, going from
// 100 to 110 gives atan(0.01), a grade of 1 percent; the reverse page's 4000 makes the same turn
// 0.25 percent. A count that arrives while there is no target is not recorded.
void CCalibrateTrimPassPage::Turn(int& last, int count, double sign)
{
  if (!m_pTarget || *m_pTarget == kTrimNoValue)
    return;
  if (last != INT_MAX && count != last) {
    const double step = std::atan((count - last) / m_knobDivisor);
    *m_pTarget = std::clamp(*m_pTarget + sign * step, -kTrimTargetLimit, kTrimTargetLimit);
    ShowTarget();
  }
  last = count;
}

LRESULT CCalibrateTrimPassPage::OnKnob0(WPARAM wParam, LPARAM)
{
  if (const int* count = reinterpret_cast<const int*>(wParam))
    Turn(m_lastLeftCount, *count, -1.0);
  return 0;
}

LRESULT CCalibrateTrimPassPage::OnKnob1(WPARAM wParam, LPARAM)
{
  if (const int* count = reinterpret_cast<const int*>(wParam))
    Turn(m_lastRightCount, *count, 1.0);
  return 0;
}

void CCalibrateTrimPassPage::OnPaint()
{
  CPaintDC dc(this);
  m_picture.Paint(dc);
}

void CCalibrateTrimPassPage::OnDestroy()
{
  m_picture.Release();
  StopWorker();
  DeleteKnobs();
  // Closed only after StopWorker has seen the worker end, and set to null so the destructor does
  // not close it again.
  if (m_hStopEvent) {
    ::CloseHandle(m_hStopEvent);
    m_hStopEvent = nullptr;
  }
  m_handles[0] = m_handles[1] = nullptr;
  CWizardPage::OnDestroy();
}

// ---- CCalibrateTrimForwardDlg ----

IMPLEMENT_DYNCREATE(CCalibrateTrimForwardDlg, CCalibrateTrimPassPage)

BEGIN_MESSAGE_MAP(CCalibrateTrimForwardDlg, CCalibrateTrimPassPage)
ON_EN_CHANGE(ids::kTrimTarget, &CCalibrateTrimForwardDlg::OnTargetChanged)
END_MESSAGE_MAP()

CCalibrateTrimForwardDlg::CCalibrateTrimForwardDlg()
    : CCalibrateTrimPassPage(ids::kTrimForwardPage, ids::kForwardPage, ids::kTrimTarget, 1000.0)
{
}

void CCalibrateTrimForwardDlg::DoDataExchange(CDataExchange* pDX)
{
  CCalibrateTrimPassPage::DoDataExchange(pDX);
  // Reading the edit back gives its shown, rounded text: the target is only what the user types
  // (the change notification) or the knobs and the implement give.
  m_showing = true;
  DDX_PercentGradeControl(pDX, ids::kTrimTarget, m_target);
  m_showing = false;
  if (m_pTarget)
    m_target.m_value = *m_pTarget;
}

double* CCalibrateTrimForwardDlg::TargetOfSheet()
{
  return m_pSheet ? &m_pSheet->m_forwardTarget : nullptr;
}

BOOL CCalibrateTrimForwardDlg::OnSetActive()
{
  implcal::PostWizardButtons(m_pSheet, PSWIZB_NEXT);
  if (m_pTarget) {
    m_target.m_value = *m_pTarget;
    ShowTarget();
  }
  return CCalibrateTrimPassPage::OnSetActive();
}

void CCalibrateTrimForwardDlg::ShowTarget()
{
  if (!m_pTarget)
    return;
  m_target.m_value = *m_pTarget;
  if (m_target.GetSafeHwnd()) {
    // Writing the text makes the edit notify the page during the call; the flag keeps
    // OnTargetChanged from taking rounded text as typed.
    m_showing = true;
    m_target.Refresh();
    m_showing = false;
  }
}

void CCalibrateTrimForwardDlg::BeforeSend(bool allValid, double cross, double main, double rotation)
{
  // An existing target is left alone, so ticks do not undo what the knobs or the user set.
  // Otherwise the implement's own perpendicular slope is asked first, then the measured cross
  // slope is converted. Emptying the edit therefore brings a new target on a later tick.
  if (*m_pTarget != kTrimNoValue)
    return;
  m_pSheet->m_pImplement->GetPerpSlope(*m_pTarget);
  if (*m_pTarget == kTrimNoValue && allValid)
    *m_pTarget = CImplement::True2PerpSlope(cross, main, rotation);
  ShowTarget();
}

void CCalibrateTrimForwardDlg::OnTargetChanged()
{
  // Only what the user types: the page's own display of the target changes the text as well.
  if (m_showing || !m_pTarget || !m_target.GetSafeHwnd() || CWnd::GetFocus() != &m_target)
    return;
  *m_pTarget = m_target.TypedValue();
  m_target.m_value = *m_pTarget;
}

LRESULT CCalibrateTrimForwardDlg::OnWizardNext()
{
  UpdateData(TRUE);
  if (!m_pSheet)
    return 0;
  CSlopeSensor* cross = m_pSheet->m_pImplement ? m_pSheet->m_pImplement->CrossSlopeSensor() : nullptr;
  // Either is enough to go on: a typed target works without a sensor, and a valid sensor lets the
  // user pass before a target exists.
  const bool hasTarget = m_pTarget && *m_pTarget != kTrimNoValue;
  if ((cross && cross->SlopeValid()) || hasTarget)
    return implcal::GoNext(m_pSheet, 0);
  V21MessageBox(L"", L"No slope sensor connected !", MB_OK | MB_ICONERROR, this);
  return -1;
}

// ---- CCalibrateTrimReverseDlg ----

IMPLEMENT_DYNCREATE(CCalibrateTrimReverseDlg, CCalibrateTrimPassPage)

BEGIN_MESSAGE_MAP(CCalibrateTrimReverseDlg, CCalibrateTrimPassPage)
END_MESSAGE_MAP()

CCalibrateTrimReverseDlg::CCalibrateTrimReverseDlg()
    : CCalibrateTrimPassPage(ids::kTrimReversePage, ids::kReversePage, ids::kTrimTargetText, 4000.0)
{
}

double* CCalibrateTrimReverseDlg::TargetOfSheet()
{
  return m_pSheet ? &m_pSheet->m_reverseTarget : nullptr;
}

BOOL CCalibrateTrimReverseDlg::OnSetActive()
{
  implcal::PostWizardButtons(m_pSheet, PSWIZB_BACK | PSWIZB_NEXT);
  if (m_pSheet && m_pTarget) {
    // A first pass without a target leaves none here either. Back from the result, or through a
    // first pass left as it was, keeps the trim made here.
    const double forward = m_pSheet->m_forwardTarget;
    // Starts the second pass from the mirrored first: 0.02 gives -0.02. A trim to -0.015 survives
    // a return with the forward target still at 0.02, but a forward target changed to 0.03
    // replaces it with -0.03. The marker is copied without negation.
    if (!m_mirroredFrom || *m_mirroredFrom != forward || *m_pTarget == kTrimNoValue)
      *m_pTarget = forward == kTrimNoValue ? kTrimNoValue : -forward;
    m_mirroredFrom = forward;
    wchar_t text[64] = {};
    if (*m_pTarget != kTrimNoValue)
      CQuantityUnits::Instance()->FormatGrade(*m_pTarget, 1, text, 64);
    SetDlgItemText(ids::kTrimTargetText, text);
  }
  return CCalibrateTrimPassPage::OnSetActive();
}

LRESULT CCalibrateTrimReverseDlg::OnWizardBack()
{
  UpdateData(TRUE);
  return implcal::GoBack(m_pSheet, 1);
}

LRESULT CCalibrateTrimReverseDlg::OnWizardNext()
{
  UpdateData(TRUE);
  return implcal::GoNext(m_pSheet, 1);
}

// ---- CCalibrateTrimCompletedDlg ----

IMPLEMENT_DYNCREATE(CCalibrateTrimCompletedDlg, CWizardPage)

BEGIN_MESSAGE_MAP(CCalibrateTrimCompletedDlg, CWizardPage)
END_MESSAGE_MAP()

CCalibrateTrimCompletedDlg::CCalibrateTrimCompletedDlg() : CWizardPage(ids::kTrimCompletedPage, nullptr) {}

void CCalibrateTrimCompletedDlg::DoDataExchange(CDataExchange* pDX)
{
  CWizardPage::DoDataExchange(pDX);
  DDX_PercentGradeControl(pDX, ids::kBladeSlope, m_adjustment);
}

BOOL CCalibrateTrimCompletedDlg::OnInitDialog()
{
  m_adjustment.SetUnits(CQuantityUnits::Instance());
  m_adjustment.m_value = 0.0;
  CWizardPage::OnInitDialog();
  SetDlgItemText(ids::kBladeSlopeLabel, L"Blade slope adjustment");
  implcal::SetSheetTitle(m_pSheet, L"Blade trim complete !");
  SetDlgItemText(ids::kInstruction, L"Press 'Finish' to apply new calibration...");
  return TRUE;
}

BOOL CCalibrateTrimCompletedDlg::OnSetActive()
{
  implcal::PostWizardButtons(m_pSheet, PSWIZB_BACK | PSWIZB_FINISH);
  CSlopeSensor* cross =
      m_pSheet && m_pSheet->m_pImplement ? m_pSheet->m_pImplement->CrossSlopeSensor() : nullptr;
  const double c = cross ? cross->GetOffset(false) : 0.0;
  if (m_pSheet && m_pSheet->m_forwardTarget != kTrimNoValue && m_pSheet->m_reverseTarget != kTrimNoValue) {
    // Equals c minus the mean of the two targets. With c = 0.005, forward 0.03 and reverse -0.01,
    // the terms are -0.015 and 0.025, so the new offset is -0.005 and the adjustment shown is
    // -0.01. Mirrored targets such as 0.02 and -0.02 leave c as it is.
    m_newOffset = -0.5 * ((m_pSheet->m_reverseTarget - c) + (m_pSheet->m_forwardTarget - c));
    m_adjustment.m_value = m_newOffset - c;
  } else {
    // With a target missing the current offset stands, and Finish writes the same value back.
    m_newOffset = c;
    m_adjustment.m_value = 0.0;
  }
  UpdateData(FALSE);
  return CWizardPage::OnSetActive();
}

BOOL CCalibrateTrimCompletedDlg::OnKillActive()
{
  return CWizardPage::OnKillActive();
}

LRESULT CCalibrateTrimCompletedDlg::OnWizardBack()
{
  UpdateData(TRUE);
  return implcal::GoBack(m_pSheet, 2);
}

BOOL CCalibrateTrimCompletedDlg::OnWizardFinish()
{
  UpdateData(TRUE);
  CSlopeSensor* cross =
      m_pSheet && m_pSheet->m_pImplement ? m_pSheet->m_pImplement->CrossSlopeSensor() : nullptr;
  // Takes the value computed on activation, not the edit's text, so rounding in the display does
  // not reach the sensor.
  if (cross)
    cross->SetOffset(m_newOffset);
  return TRUE;
}
