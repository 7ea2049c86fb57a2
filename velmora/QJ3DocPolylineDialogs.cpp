// The project document's polyline commands that open a dialog of their own: points along the
// selected polyline.
#include "velmora/QJ3Doc.h"

#include "project/QJ3File.h"
#include "velmora/StringManager.h"
#include "velmora/dialogs/PolylinePointsDlg.h"
#include "velmora/resources/PlanViewToolsResource.h"
#include "velmora/resources/ProjectLinkResource.h"

void CQJ3Doc::OnConvertPolylinesToPoints()
{
  // The points are made along one polyline: several selected ones name no single path.
  if (m_pQJ3File->TotalNumberSelectedPLines() != 1) {
    AfxMessageBox(velmora::ResourceString(IDS_SELECT_POLYLINE), MB_ICONSTOP);
    return;
  }
  CPolylinePointsDlg dialog(m_pQJ3File, AfxGetMainWnd());
  if (dialog.DoModal() != IDOK)
    return;
  UpdateAllViews(nullptr, 0);
  PushUndoState(IDS_UNDO_ADD_POINTS, IDS_REDO_ADD_POINTS);
}
