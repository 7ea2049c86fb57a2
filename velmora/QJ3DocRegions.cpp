// The project document's regions command: the regions dialog on a copy of the project's
// regions, taken back into the project as one undo step when it ends with OK.
#include "velmora/QJ3Doc.h"

#include "platform/mfc/WaitCursor.h"
#include "project/QJ3File.h"
#include "velmora/commands/ProjectCommands.h"
#include "velmora/dialogs/RegionsDlg.h"

void CQJ3Doc::OnProjectRegions()
{
  CRegionsDlg dialog(m_pQJ3File, -1, false, AfxGetMainWnd());
  dialog.m_regions = m_pQJ3File->GetRegions();
  if (dialog.DoModal() != IDOK)
    return;
  CWaitCursor wait;
  const ImportChange change = TakeRegionEdits(*m_pQJ3File, dialog.m_regions);
  UpdateAllViews(nullptr, static_cast<LPARAM>(change.hint));
  PushUndoState(change.undoTextId, change.redoTextId);
}
