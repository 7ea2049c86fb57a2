/*
 * Runs the blade IMU alignment as an exchange with the control box, spread over the pages of one
 * sheet. Activating the measuring page saves the current offset and starts the box's mode. Next
 * stops the mode and polls the sensor data until the status reports the end, which opens the
 * result page, or until the time limit, which frees the button again. The pages share the sheet's
 * sensor data copy and saved offset. A confirmed cancel while measuring or on the result page
 * sends the saved offset back.
 */
#include "rigvane/calibration/CalibrateMG2IMUAlignWizard.h"

#include "dovrel/implement/RotationSensor.h"
#include "dovrel/kordel/Kordel.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "rigvane/calibration/BladeCalibrateIds.h"

#include <cmath>

namespace ids = bladecal_ids;

namespace {

// Marks a value that has not been read. The result page puts it into its edits first, so an edit
// whose sensor gives nothing still holds it.
constexpr double kAlignNoValue = 2e-308;
// An offset smaller than this means the blade was not pitched.
constexpr double kNoMovement = 0.00001;

// Milliseconds. With 200 and 4000 the page looks about 20 times before it gives up. The timers
// take these values when Next is pressed, so a change does not affect a wait already running.
UINT g_alignPollPeriod = 200;
UINT g_alignPollLimit = 4000;

void EnableSheetButton(VU21BitmapButton* button, bool enable)
{
  if (button && button->GetSafeHwnd())
    button->EnableWindow(enable ? TRUE : FALSE);
}

} // namespace

// ---- CCalibrateMG2IMUAlignWizard ----

CCalibrateMG2IMUAlignWizard::CCalibrateMG2IMUAlignWizard(CKordel* system, CSlopeSensor* slope,
                                                         CSlopeSensor* mainfall, CRotationSensor* rotation)
    : m_pSystem(system), m_pSlopeSensor(slope), m_pMainfallSensor(mainfall), m_pRotationSensor(rotation)
{
  // Nothing read yet: no elevations, no perpendicular slope, an offset no box reports.
  m_sensorData.leftElevation = kAlignNoValue;
  m_sensorData.rightElevation = kAlignNoValue;
  m_sensorData.perpCrossSlope = kAlignNoValue;
  m_sensorData.imuValue4 = 123.456789;
}

CCalibrateMG2IMUAlignWizard::~CCalibrateMG2IMUAlignWizard() = default;

UINT CCalibrateMG2IMUAlignWizard::PollPeriod()
{
  return g_alignPollPeriod;
}

UINT CCalibrateMG2IMUAlignWizard::PollLimit()
{
  return g_alignPollLimit;
}

void CCalibrateMG2IMUAlignWizard::SetPollTiming(UINT periodMs, UINT limitMs)
{
  g_alignPollPeriod = periodMs;
  g_alignPollLimit = limitMs;
}

void CCalibrateMG2IMUAlignWizard::ReadSensorData()
{
  if (m_pSystem)
    m_pSystem->GetSensorData(m_sensorData);
}

void CCalibrateMG2IMUAlignWizard::BeginMeasuring()
{
  EnableSheetButton(m_pSheetButton, true);
  // The read comes before the mode starts, so the saved offset is the one in force before the box
  // measures a new one. Restore depends on this order.
  ReadSensorData();
  m_savedAlignmentOffset = AlignmentOffsetOf(m_sensorData);
  if (m_pSystem)
    m_pSystem->StartCalibrationIMUAlign();
}

void CCalibrateMG2IMUAlignWizard::EndMeasuring()
{
  // The button stays disabled while the page waits for the box; the time-out branch of OnTimer
  // enables it again.
  EnableSheetButton(m_pSheetButton, false);
  if (m_pSystem)
    m_pSystem->StopCalibrationIMUAlign();
}

bool CCalibrateMG2IMUAlignWizard::MeasurementFinished()
{
  ReadSensorData();
  const unsigned status = StatusOf(m_sensorData);
  // Finished means 512 to 767, that is, a value of 2 above the low eight bits: 512 and 600 pass,
  // 511 and 768 do not.
  return status >= 512 && status < 768;
}

// Returns false only when the user declines the question; nothing has been sent then and the sheet
// stays open. Giving up on a box that refuses the offset still returns true, so a refusal cannot
// hold the user in the sheet.
bool CCalibrateMG2IMUAlignWizard::Restore(bool ask)
{
  if (ask && V21MessageBox(L"", L"Confirm cancel of calibration and restore original values ?",
                           MB_OKCANCEL | MB_ICONERROR, this) != IDOK)
    return false;
  if (!m_pSystem)
    return true;
  // The mode ends before the offset is sent. After Next it has been stopped already, and this
  // stops it once more.
  m_pSystem->StopCalibrationIMUAlign();
  // A box that does not take the old offset keeps the measured one: the user is told, rather
  // than left believing the old offset is back.
  while (!m_pSystem->SetIMUAlignmentOffset(m_savedAlignmentOffset)) {
    if (V21MessageBox(
            L"",
            L"The control box did not accept the original IMU angle offset.\r\nPress Retry to send it "
            L"again or Cancel to close without restoring it.",
            MB_RETRYCANCEL | MB_ICONERROR, this) != IDRETRY)
      break;
  }
  return true;
}

// ---- Picture pages ----

IMPLEMENT_DYNAMIC(CCalibrateMG2IMUAlignPicturePage, CWizardPage)

BEGIN_MESSAGE_MAP(CCalibrateMG2IMUAlignPicturePage, CWizardPage)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CCalibrateMG2IMUAlignPicturePage::CCalibrateMG2IMUAlignPicturePage(UINT templateId, UINT bitmap)
    : CWizardPage(templateId, nullptr), m_bitmap(bitmap)
{
}

// Called from the derived pages' OnInitDialog, because the picture is tied to a control that does
// not exist before the dialog is created.
void CCalibrateMG2IMUAlignPicturePage::InitialisePicture()
{
  m_picture.Initialise(*this, ids::kPicture);
  m_picture.Load(m_bitmap);
}

void CCalibrateMG2IMUAlignPicturePage::OnPaint()
{
  CPaintDC dc(this);
  m_picture.Paint(dc);
}

void CCalibrateMG2IMUAlignPicturePage::OnDestroy()
{
  m_picture.Release();
  CWizardPage::OnDestroy();
}

// ---- CCalibrateMG2IMUAlignInstructionsDlg ----

IMPLEMENT_DYNCREATE(CCalibrateMG2IMUAlignInstructionsDlg, CCalibrateMG2IMUAlignPicturePage)

CCalibrateMG2IMUAlignInstructionsDlg::CCalibrateMG2IMUAlignInstructionsDlg()
    : CCalibrateMG2IMUAlignPicturePage(ids::kAlignInstructionsPage, ids::kAlignInstructionsPicture)
{
}

BOOL CCalibrateMG2IMUAlignInstructionsDlg::OnInitDialog()
{
  CWizardPage::OnInitDialog();
  implcal::SetSheetTitle(m_pSheet, L"Align IMU Sensor");
  SetDlgItemText(ids::kAlignText, L"1. Move the blade to a position so it has the freedom to pitch\r\n2. "
                                  L"Press Next to Start Calibrating");
  InitialisePicture();
  return TRUE;
}

BOOL CCalibrateMG2IMUAlignInstructionsDlg::OnSetActive()
{
  implcal::PostWizardButtons(m_pSheet, PSWIZB_NEXT);
  return CWizardPage::OnSetActive();
}

BOOL CCalibrateMG2IMUAlignInstructionsDlg::OnKillActive()
{
  return CWizardPage::OnKillActive();
}

LRESULT CCalibrateMG2IMUAlignInstructionsDlg::OnWizardNext()
{
  return implcal::GoNext(m_pSheet, 0);
}

BOOL CCalibrateMG2IMUAlignInstructionsDlg::OnWizardCancel()
{
  return TRUE;
}

// ---- CCalibrateMG2IMUAlignInstructions2Dlg ----

IMPLEMENT_DYNCREATE(CCalibrateMG2IMUAlignInstructions2Dlg, CCalibrateMG2IMUAlignPicturePage)

BEGIN_MESSAGE_MAP(CCalibrateMG2IMUAlignInstructions2Dlg, CCalibrateMG2IMUAlignPicturePage)
ON_WM_TIMER()
END_MESSAGE_MAP()

CCalibrateMG2IMUAlignInstructions2Dlg::CCalibrateMG2IMUAlignInstructions2Dlg()
    : CCalibrateMG2IMUAlignPicturePage(ids::kAlignMeasuringPage, ids::kAlignMeasuringPicture)
{
}

BOOL CCalibrateMG2IMUAlignInstructions2Dlg::OnInitDialog()
{
  m_bMeasuring = false;
  CWizardPage::OnInitDialog();
  implcal::SetSheetTitle(m_pSheet, L"Align IMU Sensor");
  SetDlgItemText(ids::kAlignMeasuringText,
                 L"1. Pitch the blade fully forward\r\n2. Pitch the blade fully backward\r\n3. Press Next");
  InitialisePicture();
  return TRUE;
}

BOOL CCalibrateMG2IMUAlignInstructions2Dlg::OnSetActive()
{
  implcal::PostWizardButtons(m_pSheet, PSWIZB_NEXT);
  if (m_pSheet)
    m_pSheet->BeginMeasuring();
  return CWizardPage::OnSetActive();
}

BOOL CCalibrateMG2IMUAlignInstructions2Dlg::OnKillActive()
{
  return CWizardPage::OnKillActive();
}

// Returns -1 to hold the sheet on this page, because the box answers later; MeasurementDone then
// changes the page itself. Without a sheet there is nothing to wait for and the base class
// decides.
LRESULT CCalibrateMG2IMUAlignInstructions2Dlg::OnWizardNext()
{
  if (!m_pSheet)
    return CWizardPage::OnWizardNext();
  // Already waiting for the box: the result page comes when it reports.
  if (m_bMeasuring)
    return -1;
  SetTimer(ids::kAlignPollTimer, CCalibrateMG2IMUAlignWizard::PollPeriod());
  SetTimer(ids::kAlignTimeoutTimer, CCalibrateMG2IMUAlignWizard::PollLimit());
  m_bMeasuring = true;
  m_pSheet->EndMeasuring();
  return -1;
}

void CCalibrateMG2IMUAlignInstructions2Dlg::StopTimers()
{
  // KillTimer leaves a WM_TIMER that is already in the queue, so the flag is cleared as well:
  // OnTimer ignores a late poll while it is down. Clearing it also lets Next start a new wait.
  KillTimer(ids::kAlignPollTimer);
  KillTimer(ids::kAlignTimeoutTimer);
  m_bMeasuring = false;
}

void CCalibrateMG2IMUAlignInstructions2Dlg::MeasurementDone()
{
  StopTimers();
  if (m_pSheet)
    m_pSheet->SetActivePage(2);
}

void CCalibrateMG2IMUAlignInstructions2Dlg::OnTimer(UINT_PTR id)
{
  if (id == ids::kAlignPollTimer) {
    if (m_bMeasuring && m_pSheet && m_pSheet->MeasurementFinished())
      MeasurementDone();
  } else if (id == ids::kAlignTimeoutTimer) {
    // The box never reported: the user may press Next again or cancel.
    StopTimers();
    // EndMeasuring disabled the button; without this the operator could not press Next for another
    // wait.
    if (m_pSheet)
      EnableSheetButton(m_pSheet->m_pSheetButton, true);
  }
}

BOOL CCalibrateMG2IMUAlignInstructions2Dlg::OnWizardCancel()
{
  if (!m_pSheet)
    return TRUE;
  // The timers stop only after the answer. A declined cancel leaves a running wait as it was, so
  // the box's result can still bring up the next page.
  if (!m_pSheet->Restore(true))
    return FALSE;
  StopTimers();
  return TRUE;
}

// ---- CCalibrateMG2IMUAlignCompletedDlg ----

IMPLEMENT_DYNCREATE(CCalibrateMG2IMUAlignCompletedDlg, CWizardPage)

BEGIN_MESSAGE_MAP(CCalibrateMG2IMUAlignCompletedDlg, CWizardPage)
END_MESSAGE_MAP()

CCalibrateMG2IMUAlignCompletedDlg::CCalibrateMG2IMUAlignCompletedDlg()
    : CWizardPage(ids::kAlignCompletedPage, nullptr)
{
}

void CCalibrateMG2IMUAlignCompletedDlg::DoDataExchange(CDataExchange* pDX)
{
  CWizardPage::DoDataExchange(pDX);
  DDX_PercentGradeControl(pDX, ids::kBladeSlope, m_slope);
  DDX_SignedDegreesControl(pDX, ids::kRotation, m_rotation);
  DDX_PercentGradeControl(pDX, ids::kMainfall, m_mainfall);
  DDX_SignedDegreesControl(pDX, ids::kAlignOffset, m_offset);
}

BOOL CCalibrateMG2IMUAlignCompletedDlg::OnInitDialog()
{
  // Filled before the base call, because MFC's dialog initialisation does the first data exchange,
  // which shows whatever the members hold.
  for (CAngleEdit* edit : {static_cast<CAngleEdit*>(&m_slope), static_cast<CAngleEdit*>(&m_rotation),
                           static_cast<CAngleEdit*>(&m_mainfall), static_cast<CAngleEdit*>(&m_offset)})
    edit->m_value = kAlignNoValue;
  CWizardPage::OnInitDialog();
  implcal::SetSheetTitle(m_pSheet, L"Calibration Result");
  SetDlgItemText(ids::kBladeSlopeLabel, L"Blade Slope");
  SetDlgItemText(ids::kRotationLabel, L"Blade Rotation");
  SetDlgItemText(ids::kMainfallLabel, L"Mainfall slope");
  SetDlgItemText(ids::kAlignOffsetLabel, L"IMU angle offset");
  SetDlgItemText(ids::kAlignText,
                 L"Press Finish to apply new calibration or Cancel to restore original values");
  return TRUE;
}

BOOL CCalibrateMG2IMUAlignCompletedDlg::OnSetActive()
{
  const BOOL shown = CWizardPage::OnSetActive();
  if (!m_pSheet)
    return shown;
  m_pSheet->ReadSensorData();
  // The local is set back to the marker before each read, and an edit changes only when its sensor
  // reports success. A missing or failing sensor leaves the edit's former value.
  double value = kAlignNoValue;
  if (m_pSheet->m_pSlopeSensor && m_pSheet->m_pSlopeSensor->GetSlope(value))
    m_slope.m_value = value;
  value = kAlignNoValue;
  if (m_pSheet->m_pRotationSensor && m_pSheet->m_pRotationSensor->GetRotation(value))
    m_rotation.m_value = value;
  value = kAlignNoValue;
  if (m_pSheet->m_pMainfallSensor && m_pSheet->m_pMainfallSensor->GetSlope(value))
    m_mainfall.m_value = value;
  const double offset = CCalibrateMG2IMUAlignWizard::AlignmentOffsetOf(m_pSheet->m_sensorData);
  m_offset.m_value = offset;
  UpdateData(FALSE);
  for (UINT id : {ids::kBladeSlope, ids::kRotation, ids::kMainfall, ids::kAlignOffset})
    if (CWnd* edit = GetDlgItem(static_cast<int>(id)))
      edit->SendMessage(EM_SETREADONLY, TRUE, 0);
  implcal::PostWizardButtons(m_pSheet, PSWIZB_FINISH);
  // Tests the size of the new offset itself, not its change from the saved one: 0.000004 asks,
  // -0.02 does not. The conditions run left to right, so the saved offset is sent back only after
  // the user picks Cancel; Retry leaves the page open.
  if (std::fabs(offset) < kNoMovement &&
      V21MessageBox(L"", L"No movement detected. Please press Cancel then re-start calibration",
                    MB_RETRYCANCEL | MB_ICONINFORMATION, this) == IDCANCEL &&
      m_pSheet->Restore(false)) {
    // The sheet ends as cancelled once this activation is over; its cancel asks nothing more.
    m_bEnding = true;
    ::PostMessageW(m_pSheet->GetSafeHwnd(), PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
  }
  return shown;
}

BOOL CCalibrateMG2IMUAlignCompletedDlg::OnKillActive()
{
  return CWizardPage::OnKillActive();
}

LRESULT CCalibrateMG2IMUAlignCompletedDlg::OnWizardNext()
{
  return -1;
}

BOOL CCalibrateMG2IMUAlignCompletedDlg::OnWizardFinish()
{
  UpdateData(TRUE);
  return TRUE;
}

BOOL CCalibrateMG2IMUAlignCompletedDlg::OnWizardCancel()
{
  return OnQueryCancel();
}

BOOL CCalibrateMG2IMUAlignCompletedDlg::OnQueryCancel()
{
  // The offset has been restored by the time the page ends the sheet itself. Without this test the
  // posted cancel would ask again and restore twice.
  if (m_bEnding)
    return TRUE;
  return m_pSheet ? (m_pSheet->Restore(true) ? TRUE : FALSE) : TRUE;
}
