// The project document's polyline commands that open a dialog of their own: points along the
// selected polyline, the selected polylines as an alignment, an offset copy of the selected
// polyline, and polylines along alignments.
#include "velmora/QJ3Doc.h"

#include "platform/mfc/WaitCursor.h"
#include "project/QJ3File.h"
#include "velmora/ProgressBar.h"
#include "velmora/StringManager.h"
#include "velmora/commands/AlignmentCommands.h"
#include "velmora/commands/LineworkCommands.h"
#include "velmora/dialogs/LineOffsetsDlg.h"
#include "velmora/dialogs/PolyFromRoadDlg.h"
#include "velmora/dialogs/PolylinePointsDlg.h"
#include "velmora/dialogs/PolylineToAlignmentDlg.h"
#include "velmora/resources/PlanViewToolsResource.h"
#include "velmora/resources/PolylineDialogsResource.h"
#include "velmora/resources/ProjectLinkResource.h"

namespace {

// The view update after a new alignment.
constexpr LPARAM kAlignmentsChanged = 0x8000;

} // namespace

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

void CQJ3Doc::OnConvertPolylinesToAlignment()
{
  CPolylineToAlignmentDlg dialog(m_pUnits);
  dialog.m_tolerance.m_value = m_dConnectivityTolerance;
  if (dialog.DoModal() != IDOK)
    return;
  m_dConnectivityTolerance = dialog.m_tolerance.m_value;
  CWaitCursor wait;
  switch (velmora::commands::ConvertSelectedPolylinesToAlignment(
      *m_pQJ3File, CString(dialog.m_name.Value()), m_dConnectivityTolerance, m_dStationInterval)) {
  case velmora::commands::AlignmentConversion::Added:
    UpdateAllViews(nullptr, kAlignmentsChanged);
    PushUndoState(IDS_UNDO_PASTE_ALIGNMENT, IDS_REDO_PASTE_ALIGNMENT);
    break;
  case velmora::commands::AlignmentConversion::NotContiguous:
    AfxMessageBox(velmora::ResourceString(IDS_ALIGNMENT_NOT_CONTIGUOUS), MB_ICONSTOP);
    break;
  case velmora::commands::AlignmentConversion::NothingSelected:
    break;
  }
}

void CQJ3Doc::OnOffsetPolyline()
{
  CLineOffsetsDlg dialog(m_pUnits);
  if (dialog.DoModal() != IDOK)
    return;
  CWaitCursor wait;
  if (!velmora::commands::OffsetSelectedPolyline(*m_pQJ3File, dialog.m_horizontal.m_value,
                                                 dialog.m_vertical.m_value))
    return;
  UpdateAllViews(nullptr, 0);
  PushUndoState(IDS_UNDO_OFFSET_POLYLINE, IDS_REDO_OFFSET_POLYLINE);
}

void CQJ3Doc::PolylinesFromAlignments(int which)
{
  CPolyFromRoadDlg dialog(m_pQJ3File, m_pUnits);
  dialog.m_separation.m_value = m_dMaxChordSeparation;
  dialog.m_layer = 0;
  if (dialog.DoModal() != IDOK)
    return;
  m_dMaxChordSeparation = dialog.m_separation.m_value;
  {
    CProgressBar bar(velmora::ResourceString(IDS_CONVERTING_ALIGNMENT_TO_POLYLINES), 50, 100);
    CWaitCursor wait;
    velmora::commands::PolylinesFromAlignments(*m_pQJ3File,
                                               static_cast<velmora::commands::AlignmentLines>(which),
                                               dialog.m_layer, m_dMaxChordSeparation);
  }
  // A step also when nothing was added: the command ran.
  UpdateAllViews(nullptr, 0);
  PushUndoState(IDS_UNDO_ADD_LINEWORK, IDS_REDO_ADD_LINEWORK);
}

void CQJ3Doc::OnPolylineFromCenterline()
{
  PolylinesFromAlignments(static_cast<int>(velmora::commands::AlignmentLines::CurrentCenterline));
}

void CQJ3Doc::OnPolylinesFromVisibleCenterlines()
{
  PolylinesFromAlignments(static_cast<int>(velmora::commands::AlignmentLines::VisibleCenterlines));
}

void CQJ3Doc::OnPolylinesFromAlignmentFeatures()
{
  PolylinesFromAlignments(static_cast<int>(velmora::commands::AlignmentLines::CurrentFeatures));
}

void CQJ3Doc::OnPolylinesFromVisibleAlignmentFeatures()
{
  PolylinesFromAlignments(static_cast<int>(velmora::commands::AlignmentLines::VisibleFeatures));
}

void CQJ3Doc::OnUpdatePolylinesFromVisibleCenterlines(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(velmora::commands::CurrentAlignmentVisibleWithCenterline(*m_pQJ3File));
}
