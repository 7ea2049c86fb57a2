// The project document's layer command: the "View layers" sheet with the layers page, which
// changes the project while it is open; after OK the sorted point list is rebuilt and, when the
// page reports a change, the views are updated and the edit is one undo step.
#include "velmora/QJ3Doc.h"

#include "project/QJ3File.h"
#include "velmora/StringManager.h"
#include "velmora/commands/ProjectCommands.h"
#include "velmora/dialogs/FeatureLayersDlg.h"
#include "velmora/resources/LayersResource.h"

void CQJ3Doc::OnProjectLayers()
{
  if (!m_pQJ3File)
    return;
  CFeatureLayersDlg page;
  page.m_pQJ3File = m_pQJ3File;
  CPropertySheet sheet(velmora::ResourceString(IDS_VIEW_LAYERS));
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  sheet.m_psh.dwFlags &= ~PSH_HASHELP;
  sheet.AddPage(&page);
  // Cancel keeps what the page did, unannounced: no view update and no undo step.
  if (sheet.DoModal() != IDOK)
    return;
  if (const auto change = TakeLayerEdits(*m_pQJ3File, page.m_bChanged)) {
    UpdateAllViews(nullptr, change->hint);
    PushUndoState(change->undoTextId, change->redoTextId);
  }
}
