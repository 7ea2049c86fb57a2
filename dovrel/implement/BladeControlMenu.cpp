// The blade-control entry of the implements' cab menus and the dialog it opens.
#include "dovrel/implement/BladeControlDlg.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/sensor/MenuTree.h"

// The id is recorded even when no entry is added, since the request handlers compare against it
// later. The entry is left out in two-dimensional mode, and also when blade control is required
// but the implement cannot do it.
void CImplement::AddBladeControlEntry(int firstId, std::vector<MenuTree>& menus, UINT labelId, bool needsBladeControl)
{
  m_controlMenuId = firstId;
  MenuTree entry;
  entry.commandId = static_cast<UINT>(firstId);
  entry.text.LoadString(labelId);
  entry.bitmapId = 15008;
  if ((!needsBladeControl || CanDoBladeControl()) && !m_in2D)
    menus.push_back(entry);
}

CBladeControlDlg* CImplement::OpenBladeControlDialog(CWnd* parent, UINT style, int mode)
{
  // The implement owns at most one menu dialog, so an earlier one is deleted first. The returned
  // pointer is for setting up the dialog, not for deleting it.
  delete m_controlMenuDialog;
  auto* dialog = new CBladeControlDlg(this, parent, style, false);
  dialog->SetMode(mode);
  m_controlMenuDialog = dialog;
  return dialog;
}

void CImplement::CloseBladeControlDialog(int result, bool& changed)
{
  // Only ever raised, so a change the caller has already noted survives a cancel.
  if (result == IDOK)
    changed = true;
  delete m_controlMenuDialog;
  m_controlMenuDialog = nullptr;
}

bool CImplement::BladeMenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT style, int mode)
{
  if (static_cast<int>(id) != m_controlMenuId)
    return false;
  CWnd* opened = OpenBladeControlDialog(parent, style, mode);
  if (dialog)
    *dialog = opened;
  return true;
}

bool CImplement::BladeEndMenuRequest(UINT id, int result, bool& changed)
{
  if (static_cast<int>(id) != m_controlMenuId)
    return false;
  CloseBladeControlDialog(result, changed);
  return true;
}

void CImplement::DeleteControlMenuDialog()
{
  delete m_controlMenuDialog;
  m_controlMenuDialog = nullptr;
}
