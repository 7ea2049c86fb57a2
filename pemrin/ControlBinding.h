// What the control set's data-exchange functions and click rules share: binding a control to
// its dialog (subclass on the first exchange, record the control id and the dialog, fail the
// exchange without a unit system, load the lock state) and toggling a control's supervisor lock.
#pragma once

#include "platform/base/WinTypes.h"

class CDataExchange;
class CQuantityUnits;
class CWnd;

namespace control_binding {

// On the first exchange (the control has no window yet) attaches the dialog's control `nIDC` to
// `control` as the framework's DDX_Control does: the framework's not-supported exception when that
// fails, the dialog's control site when the control's parent is another window. `edit` marks the
// control for a failed validation as an edit (selected when the exchange fails).
void SubclassOnce(CDataExchange* pDX, int nIDC, CWnd& control, bool edit);

// Locks the control of the dialog when it is unlocked and unlocks it when locked; the new state.
bool ToggleLock(CQuantityUnits& units, HWND dialog, int id);

// The binding of a control of the set with the members m_pUnits, m_nCtrlID, m_hDialog and a
// virtual Refresh: subclass once, record id and dialog on every exchange, fail without a unit
// system, and when loading apply the lock state through Refresh.
template <class Control>
void Exchange(CDataExchange* pDX, int nIDC, Control& control);

} // namespace control_binding

#include "platform/mfc/DataExchange.h"

template <class Control>
void control_binding::Exchange(CDataExchange* pDX, int nIDC, Control& control)
{
  SubclassOnce(pDX, nIDC, control, false);
  control.m_nCtrlID = nIDC;
  control.m_hDialog = pDX->m_pDlgWnd->GetSafeHwnd();
  if (!control.m_pUnits)
    pDX->Fail();
  if (!pDX->m_bSaveAndValidate)
    control.Refresh();
}
