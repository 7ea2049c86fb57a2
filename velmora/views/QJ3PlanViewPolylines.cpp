// The project plan view's polyline commands that open a dialog: a new polyline from the drawn
// polygon or the selected points, and an offset copy of the selected polyline.
#include "velmora/views/QJ3PlanView.h"

#include "platform/mfc/WaitCursor.h"
#include "project/QJ3File.h"
#include "velmora/QJ3Doc.h"
#include "velmora/commands/LineworkCommands.h"
#include "velmora/dialogs/FeatureLineDlg.h"
#include "velmora/dialogs/LineOffsetsDlg.h"
#include "velmora/resources/PolylineDialogsResource.h"

void CQJ3PlanView::OnNewPolyline()
{
  CQJ3Doc* doc = GetDocument();
  if (doc && doc->Project())
    NewPolyline(*doc->Project());
}

void CQJ3PlanView::OnUpdateNewPolyline(CCmdUI* pCmdUI)
{
  // Selected points go before the drawn corners, as NewPolyline takes them; either needs two.
  CQJ3Doc* doc = GetDocument();
  const std::uint32_t points = doc && doc->Project() ? doc->Project()->TotalNumberSelectedPoints() : 0;
  pCmdUI->Enable(doc && doc->Project() && (points > 0 ? points > 1 : m_polygonPoints.size() > 1));
}

void CQJ3PlanView::NewPolyline(CQJ3File& project)
{
  CFeatureLineDlg dialog;
  dialog.m_project = &project;
  dialog.m_layer = project.DefaultLayer();
  dialog.m_elevation.m_value = m_featureLineHeight;
  const CQJ3SelectionSet* selected = project.Selection(qjfile_MainSelection);
  const INT_PTR points = selected ? selected->points.GetSize() : 0;
  if (m_polygonPoints.size() >= 2 && points == 0) {
    // Digitised in plan: their elevations say nothing, the default one goes on every vertex.
    dialog.m_vertices = m_polygonPoints;
    dialog.m_useDefaultElevation = true;
  } else {
    for (INT_PTR i = 0; i < points && i < selected->pointLayers.GetSize(); ++i)
      dialog.m_vertices.push_back(project.PointNEZ(selected->pointLayers[i], selected->points[i]));
  }
  // One vertex makes no line: nothing to ask, nothing to record.
  if (dialog.m_vertices.size() < 2)
    return;
  if (dialog.DoModal() != IDOK)
    return;
  project.SetDefaultLayer(dialog.m_layer);
  m_featureLineHeight = dialog.m_elevation.m_value;
  m_polygonPoints.clear();
  m_polygonClosed = FALSE;
  NotifyAndRecord(0, IDS_UNDO_POLYLINE, IDS_REDO_POLYLINE);
}

void CQJ3PlanView::OffsetPolyline(CQJ3File& project)
{
  // The menu offers it with exactly one selected polyline; the selection may have gone since.
  if (project.TotalNumberSelectedPLines() != 1)
    return;
  CLineOffsetsDlg dialog(m_units);
  if (dialog.DoModal() != IDOK)
    return;
  CWaitCursor wait;
  if (velmora::commands::OffsetSelectedPolyline(project, dialog.m_horizontal.m_value,
                                                dialog.m_vertical.m_value))
    NotifyAndRecord(0, IDS_UNDO_OFFSET_POLYLINE, IDS_REDO_OFFSET_POLYLINE);
}
