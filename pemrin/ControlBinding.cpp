/*
 * Attaches a dialog control's window to its control object on the first exchange, and flips a
 * control's supervisor lock, whose state lives in the unit system.
 */
#include "pemrin/ControlBinding.h"

#include "pemrin/QuantityUnits.h"
#include "platform/mfc/AfxExceptions.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/Wnd.h"

void control_binding::SubclassOnce(CDataExchange* pDX, int nIDC, CWnd& control, bool edit)
{
  // Later exchanges, loading or saving, find the window attached and change nothing.
  if (control.m_hWnd)
    return;
  HWND hWnd = edit ? pDX->PrepareEditCtrl(nIDC) : pDX->PrepareCtrl(nIDC);
  if (!control.SubclassWindow(hWnd))
    AfxThrowNotSupportedException();
  if (::GetParent(control.m_hWnd) != pDX->m_pDlgWnd->GetSafeHwnd())
    control.AttachControlSite(pDX->m_pDlgWnd);
}

bool control_binding::ToggleLock(CQuantityUnits& units, HWND dialog, int id)
{
  const UINT control = static_cast<UINT>(id);
  if (units.IsDialogCtrlLocked(dialog, control)) {
    units.UnlockDialogCtrl(dialog, control);
    return false;
  }
  units.LockDialogCtrl(dialog, control);
  return true;
}
