/*
 * Supplies the shared construction and the neutral answers that derived sensor dialogs override.
 */
#include "dovrel/dialogs/SensorAdjustDlg.h"

CSensorStatusDlg::CSensorStatusDlg(CImplement* implement, UINT templateId, CWnd* parent, UINT centreControlId)
    : VU21GenericDlg(templateId, parent, centreControlId), m_implement(implement)
{
}

CString CSensorStatusDlg::InfoButtonString()
{
  return CString();
}

CSensorAdjustDlg::CSensorAdjustDlg(CImplement* implement, UINT templateId, CWnd* parent, UINT centreControlId)
    : VU21GenericDlg(templateId, parent, centreControlId), m_implement(implement)
{
}

int CSensorAdjustDlg::LaunchStatusDlg()
{
  return kCancelledResult;
}

double CSensorAdjustDlg::OffsetDelta()
{
  return 0.0;
}

int CSensorAdjustDlg::ShowStatusDlg(CSensorStatusDlg* dlg)
{
  if (!dlg)
    return kCancelledResult;
  const int result = static_cast<int>(dlg->DoModal());
  // The flag is only raised, so an unchanged status dialog does not wipe out an earlier change,
  // and a cancelled one still passes its change on.
  if (dlg->Changed())
    m_changed = true;
  return result;
}
