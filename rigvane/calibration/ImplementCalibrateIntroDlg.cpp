/*
 * Shows the starting instructions and, on Next, has the sheet read both machine sensors before the
 * second page opens. The page takes no input of its own, and what it observes is kept by the
 * sheet.
 */
#include "rigvane/calibration/ImplementCalibrateIntroDlg.h"

#include "rigvane/calibration/ImplementCalibrateIds.h"
#include "rigvane/calibration/ImplementCalibratePageSupport.h"
#include "rigvane/calibration/ImplementCalibrateWizard.h"

BEGIN_MESSAGE_MAP(CImplementCalibrateIntroDlg, CWizardPage)
END_MESSAGE_MAP()

CImplementCalibrateIntroDlg::CImplementCalibrateIntroDlg() : CWizardPage(implcal_ids::kIntroPage, nullptr) {}

CImplementCalibrateIntroDlg::~CImplementCalibrateIntroDlg() = default;

BOOL CImplementCalibrateIntroDlg::OnInitDialog()
{
  CWizardPage::OnInitDialog();
  implcal::SetSheetTitle(m_sheet, L"Dual Sensor Calibration");
  SetDlgItemText(
      implcal_ids::kInstruction,
      L"1. Ensure the machine's tracks are straight ahead.\r\n2. Ensure the machine is level.\r\n3. "
      L"Press Next to start the calibration routine. \r\n\r\nNote: Steps can be skipped by pressing "
      L"'Next'.");
  return TRUE;
}

BOOL CImplementCalibrateIntroDlg::OnSetActive()
{
  implcal::PostWizardButtons(m_sheet, PSWIZB_NEXT);
  return CWizardPage::OnSetActive();
}

LRESULT CImplementCalibrateIntroDlg::OnWizardBack()
{
  // This is the first page, so -1 keeps the sheet where it is.
  return -1;
}

LRESULT CImplementCalibrateIntroDlg::OnWizardNext()
{
  if (!m_sheet)
    return 0;
  // Both sensors are read before the page changes, so the pages that follow find the positions in
  // the sheet. Page positions count from 0, so 1 is the second page.
  m_sheet->ReadLeftSensorPosition(m_sheet->m_sensor1);
  m_sheet->ReadRightSensorPosition(m_sheet->m_sensor2);
  UpdateData(TRUE);
  m_sheet->SetActivePage(1);
  return 1;
}
