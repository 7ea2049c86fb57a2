/*
 * Drives one step of the blade valve calibration as a small state machine on the UI thread. Next
 * sends the step's start request and sets m_bRunning; from then on timer ticks poll the receiver
 * until Complete moves the sheet on or Fail ends the step with a message. m_nStep selects the
 * request, the poll and the tick limit, while m_nPage is the position in the sheet used for
 * moving. The timer runs from initialisation to destruction because it also keeps the Auto
 * indicator current, so m_bRunning decides whether a tick may poll.
 */
#include "rigvane/calibration/AutoCalibrateBladeDlg.h"
#include "dovrel/gnss/GPS.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

using namespace valve_calibration;

namespace {

// Indexed by step number, so the six entries must stay in the order of the cases in StartStep and
// Poll. InstructionText sends step 6 and above to the completion text before it indexes here.
const wchar_t* const kStepTexts[] = {
    L"Please warm up the engine and set middle engine speed then move the blade to it's maximum elevation ensuring "
    L"adequate ground and cylinder stop clearance.\r\nPress Next when ready.",
    L"Please move the blade to it's minimum elevation ensuring adequate ground and cylinder stop clearance.\r\nPress "
    L"Next when ready.",
    L"The Blade Elevation automatic calibration is about to start.\r\nWARNING: The blade will move up and down by "
    L"itself during the calibration, ensure everyone is CLEAR of the blade.\r\nEnsure Auto is ON.\r\nPress Next when "
    L"ready.",
    L"Please warm up the engine and set middle engine speed then move the blade to it's maximum counter-clockwise "
    L"slope ensuring adequate ground and cylinder stop clearance.\r\nPress Next when ready.",
    L"Please move the blade to it's maximum clockwise slope ensuring adequate ground and cylinder stop "
    L"clearance.\r\nPress Next when ready.",
    L"The Blade Slope automatic calibration is about to start.\r\nWARNING: The blade will move up and down by itself "
    L"during the calibration, ensure everyone is CLEAR of the blade.\r\nEnsure Auto is ON.\r\nPress Next when ready.",
};
const wchar_t* const kCompletionText = L"The Blade Valve Automatic Calibration has been successfully completed. "
                                       L"Ensure Auto is OFF then press Finish to save the valve parameters.";
const wchar_t* const kTooSlowText =
    L"The Blade Valve Automatic Calibration has failed because a calibration routine took too long to "
    L"complete.\r\nEnsure Auto is OFF then exit the calibration routine.";
const wchar_t* const kReceiverErrorText = L"Calibrate Error";

// What the receiver's state answer means (the state is preset so that no answer changes nothing).
constexpr int kNoState = -100;
constexpr int kStateError = -1;
constexpr int kStateFinished = 100;

// The steps whose poll is the run's state (the others check a limit position).
bool IsRun(int step)
{
  return step == 2 || step == 5;
}

// Also true for the completion step, so OnWizardCancel deals with completion before it asks for
// the axis.
bool IsSlope(int step)
{
  return step >= 3;
}

} // namespace

IMPLEMENT_DYNCREATE(CAutoCalibrateBladeDlg, CWizardPage)

BEGIN_MESSAGE_MAP(CAutoCalibrateBladeDlg, CWizardPage)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CAutoCalibrateBladeDlg::CAutoCalibrateBladeDlg() : CWizardPage(IDD, nullptr) {}

// The sheet is not passed in: m_pSheet stays null until the creator sets it.
CAutoCalibrateBladeDlg::CAutoCalibrateBladeDlg(CGPS* gps, int step, int page)
    : CWizardPage(IDD, nullptr), m_pGPS(gps), m_nStep(step), m_nPage(page)
{
}

CAutoCalibrateBladeDlg::~CAutoCalibrateBladeDlg() = default;

const wchar_t* CAutoCalibrateBladeDlg::InstructionText(int step)
{
  if (step >= kCompletionStep)
    return kCompletionText;
  // A negative step is clamped to the first text, so the index stays inside the table.
  return kStepTexts[step < 0 ? 0 : step];
}

const wchar_t* CAutoCalibrateBladeDlg::TooSlowText()
{
  return kTooSlowText;
}

const wchar_t* CAutoCalibrateBladeDlg::ReceiverErrorText()
{
  return kReceiverErrorText;
}

void CAutoCalibrateBladeDlg::DoDataExchange(CDataExchange* pDX)
{
  CWizardPage::DoDataExchange(pDX);
  DDX_Control(pDX, static_cast<int>(kProgress), m_progress);
  DDX_DescriptionControl(pDX, static_cast<int>(kIndicator), m_indicator);
}

BOOL CAutoCalibrateBladeDlg::OnInitDialog()
{
  // The value is set before the base class initialises the page, so a data exchange made there
  // already finds the right text.
  m_indicator.SetValue(AutoControlOn(m_pGPS) ? L"ON" : L"OFF");
  CWizardPage::OnInitDialog();
  SetDlgItemText(static_cast<int>(kIndicatorCaption), L"Auto");
  SetSheetTitle(Sheet());
  PostWizardButtons(Sheet(), kNextButton);
  SetDlgItemText(static_cast<int>(kMessageText), InstructionText(m_nStep));
  // Replaces the Next button posted just above.
  if (m_nStep >= kCompletionStep)
    PostWizardButtons(Sheet(), kFinishButton);
  m_progress.ShowWindow(SW_HIDE);
  m_progress.SetRange(0, 100);
  m_bRunning = false;
  ShowIndicator(m_indicator, AutoControlOn(m_pGPS));
  SetTimer(kStepTimer, m_timerPeriod, nullptr);
  return TRUE;
}

BOOL CAutoCalibrateBladeDlg::OnSetActive()
{
  if (m_nStep >= kCompletionStep) {
    PostWizardButtons(Sheet(), kFinishButton);
    // Cleared first, so that without a receiver an activation leaves empty tables and not those of
    // an earlier visit.
    m_elevationFOPDT.clear();
    m_slopeFOPDT.clear();
    if (m_pGPS)
      m_pGPS->GetAllFOPDT(m_elevationFOPDT, m_slopeFOPDT);
  } else {
    PostWizardButtons(Sheet(), kNextButton);
  }
  UpdateData(FALSE);
  return CWizardPage::OnSetActive();
}

BOOL CAutoCalibrateBladeDlg::OnKillActive()
{
  UpdateData(TRUE);
  return CWizardPage::OnKillActive();
}

LRESULT CAutoCalibrateBladeDlg::OnWizardBack()
{
  UpdateData(TRUE);
  if (m_nPage == 0)
    return -1;
  return MoveTo(Sheet(), m_nPage - 1);
}

bool CAutoCalibrateBladeDlg::StartStep()
{
  // The caller has already checked m_pGPS. False means that the step was refused or is outside 0
  // to 5.
  switch (m_nStep) {
  case 0:
    return m_pGPS->StartElevationValveCalibrationUpper();
  case 1:
    return m_pGPS->StartElevationValveCalibrationLower();
  case 2:
    // The flag stays set: the receiver reports its calibration mode while it is.
    m_pGPS->SetVAVOInSlopeElevCalMode(true);
    return m_pGPS->StartElevationValveCalibration();
  case 3:
    return m_pGPS->StartSlopeValveCalibrationUpper();
  case 4:
    return m_pGPS->StartSlopeValveCalibrationLower();
  case 5:
    m_pGPS->SetVAVOInSlopeElevCalMode(true);
    return m_pGPS->StartSlopeValveCalibration();
  default:
    return false;
  }
}

// Each path returns -1, which keeps the wizard on this page: the press only starts the step, and
// the move to the next position comes later from Complete. A press during a running step is
// ignored, so a step is not started twice.
LRESULT CAutoCalibrateBladeDlg::OnWizardNext()
{
  if (!m_pGPS || m_bRunning)
    return -1;
  m_nTicks = 0;
  // The completion step offers no Next; a negative step has nothing to start either.
  if (m_nStep >= kCompletionStep || m_nStep < 0)
    return -1;
  // OnTimer counts the tick before it compares, so a limit of 50 allows polls on ticks 1 to 49 and
  // fails on tick 50.
  m_nTickLimit = IsRun(m_nStep) ? kRunTicks : kLimitTicks;
  if (!StartStep()) {
    Fail(kUnrecognisedCommandText);
    return -1;
  }
  m_progress.ShowWindow(SW_SHOW);
  Raise(m_progress);
  // Set only once the receiver has accepted the start, so no tick asks about a step that was
  // refused.
  m_bRunning = true;
  return -1;
}

void CAutoCalibrateBladeDlg::UpdateIndicator()
{
  const bool on = AutoControlOn(m_pGPS);
  // With a sheet the last shown state is kept there and outlives this page; otherwise the page's
  // own field is used. That field starts at -1, which matches neither on nor off, so the first
  // tick always calls ShowIndicator.
  int& shown = m_pSheet ? m_pSheet->m_nIndicatorShown : m_nIndicatorShown;
  m_indicator.SetValue(on ? L"ON" : L"OFF");
  if (shown != (on ? 1 : 0))
    ShowIndicator(m_indicator, on);
  shown = on ? 1 : 0;
  Raise(m_indicator);
}

void CAutoCalibrateBladeDlg::Poll()
{
  // Limit steps answer in two parts. A refused request fails the step, while an accepted one with
  // `done` still false leaves it running until the next tick.
  if (!IsRun(m_nStep)) {
    bool done = false;
    bool answered = false;
    switch (m_nStep) {
    case 0:
      answered = m_pGPS->CheckElevationValveCalibrationUpper(done);
      break;
    case 1:
      answered = m_pGPS->CheckElevationValveCalibrationLower(done);
      break;
    case 3:
      answered = m_pGPS->CheckSlopeValveCalibrationUpper(done);
      break;
    case 4:
      answered = m_pGPS->CheckSlopeValveCalibrationLower(done);
      break;
    default:
      break;
    }
    if (!answered)
      Fail(kUnrecognisedCommandText);
    else if (done)
      Complete();
    return;
  }
  int state = kNoState;
  // State 42 sets the bar to 42, 100 completes the step and -1 fails it. A value such as 150 is
  // ignored, and the tick limit still ends the wait.
  const bool answered = IsSlope(m_nStep) ? m_pGPS->GetSlopeValveCalibrationState(state)
                                         : m_pGPS->GetElevationValveCalibrationState(state);
  if (!answered) {
    Fail(kUnrecognisedCommandText);
  } else if (state == kStateError) {
    Fail(kReceiverErrorText);
  } else if (state == kStateFinished) {
    Complete();
  } else if (state >= 0 && state < kStateFinished) {
    m_progress.SetProgress(static_cast<unsigned>(state));
    Raise(m_progress);
  }
  // Any other state only keeps the poll going.
}

void CAutoCalibrateBladeDlg::OnTimer(UINT_PTR nIDEvent)
{
  if (nIDEvent != kStepTimer)
    return;
  UpdateIndicator();
  if (m_bRunning && m_pGPS) {
    ++m_nTicks;
    if (m_nTicks < m_nTickLimit)
      Poll();
    else
      Fail(kTooSlowText);
  }
  UpdateData(FALSE);
}

void CAutoCalibrateBladeDlg::Complete()
{
  // Cleared before the move, so a tick that reaches this page afterwards no longer polls.
  m_bRunning = false;
  MoveTo(Sheet(), m_nPage + 1);
}

void CAutoCalibrateBladeDlg::Fail(const wchar_t* text)
{
  // Only the polling ends here. The timer goes on, so the indicator still follows Auto while the
  // failure text is shown.
  m_progress.ShowWindow(SW_HIDE);
  PostWizardButtons(Sheet(), kNoButtons);
  m_bRunning = false;
  SetDlgItemText(static_cast<int>(kMessageText), text);
}

BOOL CAutoCalibrateBladeDlg::OnWizardCancel()
{
  // At completion there is no routine to stop, so the cancel is accepted at once. On earlier steps
  // the page stops the axis's routine, records which axis was cancelled and returns FALSE, leaving
  // Finish as the button offered. The sheet's flags are set even when there is no receiver.
  if (m_nStep >= kCompletionStep)
    return TRUE;
  if (IsSlope(m_nStep)) {
    if (m_pGPS)
      m_pGPS->StopSlopeValveCalibration();
    if (m_pSheet)
      m_pSheet->m_bSlopeCancelled = true;
  } else {
    if (m_pGPS)
      m_pGPS->StopElevationValveCalibration();
    if (m_pSheet)
      m_pSheet->m_bElevationCancelled = true;
  }
  m_progress.ShowWindow(SW_HIDE);
  m_bRunning = false;
  PostWizardButtons(Sheet(), kFinishButton);
  // Finish is offered after a cancel as well as after completion, so this flag marks the results
  // as not to be saved.
  if (m_pSheet)
    m_pSheet->m_bSaveResults = false;
  SetDlgItemText(static_cast<int>(kMessageText), kCancelledText);
  return FALSE;
}

void CAutoCalibrateBladeDlg::OnDestroy()
{
  KillTimer(kStepTimer);
  m_bRunning = false;
  CWizardPage::OnDestroy();
}
