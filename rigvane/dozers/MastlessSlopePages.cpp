/*
 * Shows a sensor's live slope and lets the operator replace it with a measured one. Until editing
 * begins, the live tick feeds the edit; during editing the flow reverses, and each change of the
 * edit goes to the sensor as its measured slope. BeginEditing starts the sensor's calibration, and
 * EndEditing, Next, Back and Finish stop it.
 */
#include "rigvane/dozers/MastlessSlopePages.h"

#include "dovrel/slope/SlopeSensor.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/dozers/MastlessCalibrationWizard.h"

#include <utility>

namespace {

using mastless_cal::kUnset;

} // namespace

BEGIN_MESSAGE_MAP(CMastlessSlopeCalibrationDlg, CMastlessCalibrationPage)
ON_EN_CHANGE(CMastlessSlopeCalibrationDlg::kValue, &CMastlessSlopeCalibrationDlg::OnValueChange)
END_MESSAGE_MAP()

CMastlessSlopeCalibrationDlg::CMastlessSlopeCalibrationDlg(CSlopeSensor* sensor, CString title, CString text,
                                                           CString secondText, CString label, UINT bitmapId,
                                                           int index, bool last)
    : CMastlessCalibrationPage(IDD, std::move(title), text, bitmapId, index, last, PointsForLength(text)),
      m_pSensor(sensor), m_strSecondText(std::move(secondText)), m_strLabel(std::move(label))
{
  m_value.m_value = kUnset;
}

CMastlessSlopeCalibrationDlg::~CMastlessSlopeCalibrationDlg() = default;

void CMastlessSlopeCalibrationDlg::DoDataExchange(CDataExchange* pDX)
{
  CMastlessCalibrationPage::DoDataExchange(pDX);
  DDX_PercentGradeControl(pDX, static_cast<int>(kValue), m_value);
}

BOOL CMastlessSlopeCalibrationDlg::OnInitDialog()
{
  CMastlessCalibrationPage::OnInitDialog();
  InitTitleAndText();
  CreateSetButton(false);
  InitPicture();
  CreateKnob();
  SetDlgItemText(static_cast<int>(kLabel), m_strLabel);
  UpdateData(FALSE);
  // The page opens as a display, so the edit refuses typing at first.
  SetReadOnly(m_value, true);
  return TRUE;
}

BOOL CMastlessSlopeCalibrationDlg::OnSetActive()
{
  const BOOL shown = CMastlessCalibrationPage::OnSetActive();
  PostWizardButtons();
  StartLive();
  UpdateData(FALSE);
  return shown;
}

void CMastlessSlopeCalibrationDlg::OnLiveTick()
{
  // Readings pause during editing, otherwise the next tick would overwrite what the operator is
  // entering.
  if (m_editing || !m_pSensor)
    return;
  m_value.m_value = ReadSlope(m_pSensor);
  if (m_value.GetSafeHwnd())
    m_value.Refresh();
}

// Typed text is the operator's value as it stands; a change the page made itself (the knob's
// step, a refresh) is the edit's own value.
void CMastlessSlopeCalibrationDlg::OnValueChange()
{
  // Filling the edit with a live reading can raise this notification too. Requiring m_editing
  // keeps such a reading from going back to the sensor as a measured slope.
  if (!m_editing || !m_pSensor)
    return;
  FollowTyping(m_value);
  const double shown = m_value.m_value;
  // An empty edit sends nothing. Otherwise a shown 2.5 goes to the sensor as 2.5 on axis 0 and as
  // -2.5 on another axis.
  if (shown == kUnset)
    return;
  // A sensor whose axis is not the first measures the other way round.
  m_pSensor->SetMeasuredSlope(m_pSensor->Axis() != 0 ? -shown : shown);
}

bool CMastlessSlopeCalibrationDlg::BeginEditing()
{
  // The question comes first, so a refusal leaves the sensor's calibration unstarted.
  if (m_bSquareBladeConfirmation && !ConfirmSquareBlade(m_pGPS))
    return false;
  if (m_pSensor)
    m_pSensor->StartCalibration();
  return true;
}

void CMastlessSlopeCalibrationDlg::EndEditing()
{
  StopSensorCalibration();
}

void CMastlessSlopeCalibrationDlg::StopSensorCalibration()
{
  // Next, Back and Finish come here even if editing never began, so StopCalibration can run
  // without a StartCalibration before it.
  if (m_pSensor)
    m_pSensor->StopCalibration();
}

LRESULT CMastlessSlopeCalibrationDlg::OnWizardNext()
{
  UpdateData(TRUE);
  StopSensorCalibration();
  return MoveNext();
}

LRESULT CMastlessSlopeCalibrationDlg::OnWizardBack()
{
  UpdateData(TRUE);
  StopSensorCalibration();
  return MoveBack();
}

BOOL CMastlessSlopeCalibrationDlg::OnWizardFinish()
{
  UpdateData(TRUE);
  StopSensorCalibration();
  return TRUE;
}
