/*
 * Steps the operator through the blade rotation alignment, with one page object for each blade
 * position. The step number selects the receiver call, while the page index only places the page
 * in the sheet. Next and Finish both go through CaptureBladePosition, and the measured data stays
 * in the receiver, so the pages pass nothing to one another.
 */
#include "rigvane/dozers/MastlessRotationPages.h"

#include "dovrel/gnss/GPS.h"
#include "pemrin/V21MessageBox.h"
#include "rigvane/dozers/MastlessCalibrationWizard.h"

#include <utility>

CMastlessSlopeOffsetCalibrationDlg::CMastlessSlopeOffsetCalibrationDlg(int step, CGPS* receiver,
                                                                       CSlopeSensor* bladeCrossSlopeSensor,
                                                                       CSlopeSensor* bladeMainfallSensor, CString title,
                                                                       CString text, CString secondText,
                                                                       UINT bitmapId, int index, bool last)
    : CMastlessCalibrationPage(IDD, std::move(title), std::move(text), bitmapId, index, last), m_nStep(step),
      m_pGPS(receiver), m_pBladeCrossSlopeSensor(bladeCrossSlopeSensor), m_pBladeMainfallSensor(bladeMainfallSensor),
      m_strSecondText(std::move(secondText))
{
}

CMastlessSlopeOffsetCalibrationDlg::~CMastlessSlopeOffsetCalibrationDlg() = default;

BOOL CMastlessSlopeOffsetCalibrationDlg::OnInitDialog()
{
  CMastlessCalibrationPage::OnInitDialog();
  InitTitleAndText();
  InitPicture();
  return TRUE;
}

BOOL CMastlessSlopeOffsetCalibrationDlg::OnSetActive()
{
  const BOOL shown = CMastlessCalibrationPage::OnSetActive();
  PostWizardButtons();
  UpdateData(FALSE);
  return shown;
}

bool CMastlessSlopeOffsetCalibrationDlg::CaptureBladePosition()
{
  if (!m_pGPS)
    return false;
  switch (m_nStep) {
  case kSquare:
    return m_pGPS->SetMaxBladeIsAtZero();
  case kClockwise:
    return m_pGPS->SetMaxBladeIsFullyCW();
  case kCounterClockwise:
    // A refused capture leaves the offsets the receiver holds as they are.
    if (!m_pGPS->SetMaxBladeIsFullyCCW())
      return false;
    // Neither call takes an argument, so the values pass through the receiver and the fetch has to
    // come before the write. The step's result is that of the write.
    m_pGPS->GetLastCalibrationMaxBladeOffsets();
    return m_pGPS->SetMaxBladeOffsets();
  default:
    return false;
  }
}

LRESULT CMastlessSlopeOffsetCalibrationDlg::OnWizardNext()
{
  UpdateData(TRUE);
  // Next asks for confirmation on the square step only. An answer other than OK returns -1, which
  // keeps the wizard on this page with nothing captured.
  if (m_nStep == kSquare &&
      V21MessageBox(m_title, mastless_cal::Text(kSquareBlade), MB_OKCANCEL, this) != IDOK)
    return -1;
  // The receiver's answer is not the operator's concern here: the next step goes on.
  CaptureBladePosition();
  return MoveNext();
}

LRESULT CMastlessSlopeOffsetCalibrationDlg::OnWizardBack()
{
  UpdateData(TRUE);
  return MoveBack();
}

BOOL CMastlessSlopeOffsetCalibrationDlg::OnWizardFinish()
{
  UpdateData(TRUE);
  // The capture comes before the test, and its result is dropped as in OnWizardNext. When
  // FinishWithTest fails, FALSE keeps the sheet open.
  CaptureBladePosition();
  return FinishWithTest() ? TRUE : FALSE;
}
