// The window-handle forms of the supervisor's dialog-control locks.
#include "pemrin/GenericDlg.h"
#include "pemrin/QuantityUnits.h"

namespace {

// The dialog id of a window of a VU21GenericDlg; false for any other window.
bool DialogIdOf(HWND dialog, WORD& id)
{
  CWnd* wnd = dialog ? CWnd::FromHandle(dialog) : nullptr;
  if (!wnd || !wnd->IsKindOf(RUNTIME_CLASS(VU21GenericDlg)))
    return false;
  id = static_cast<WORD>(static_cast<VU21GenericDlg*>(wnd)->GetTemplateId());
  return true;
}

} // namespace

void CQuantityUnits::LockDialogCtrl(HWND dialog, UINT controlId)
{
  WORD id = 0;
  if (DialogIdOf(dialog, id))
    LockDialogCtrlById(id, controlId);
}

void CQuantityUnits::UnlockDialogCtrl(HWND dialog, UINT controlId)
{
  WORD id = 0;
  if (DialogIdOf(dialog, id))
    UnlockDialogCtrlById(id, controlId);
}

bool CQuantityUnits::IsDialogCtrlLocked(HWND dialog, UINT controlId) const
{
  WORD id = 0;
  return DialogIdOf(dialog, id) && IsDialogCtrlLockedById(id, controlId);
}
