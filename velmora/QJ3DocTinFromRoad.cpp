// The project document's TIN-from-road command, which samples the current 3D road into a new
// current TIN, and the TIN options sheet with its triangulation page.
#include "velmora/QJ3Doc.h"

#include "platform/mfc/PropertySheet.h"
#include "platform/mfc/WaitCursor.h"
#include "project/QJ3File.h"
#include "tessam/ProgressBar.h"
#include "velmora/ProgressBar.h"
#include "velmora/StringManager.h"
#include "velmora/commands/AlignmentCommands.h"
#include "velmora/dialogs/TINFromRoadDlg.h"
#include "velmora/dialogs/TINTriangulationDlg.h"
#include "velmora/resources/TinFromRoadResource.h"
#include "velmora/resources/VelmoraResource.h"
#include "zentha/GeoTypes.h"

namespace {

// The view update after TIN data or TIN options changed.
constexpr LPARAM kTinsChanged = 0x10000;

} // namespace

void CQJ3Doc::OnGenerateTinFromAlignment()
{
  if (!velmora::commands::CanGenerateTinFromAlignment(*m_pQJ3File))
    return;
  CTINFromRoadDlg dialog(m_pUnits, AfxGetMainWnd());
  dialog.m_interval.m_value = m_dPtSamplingInterval;
  dialog.m_separation.m_value = m_dMaxChordSeparation;
  if (dialog.DoModal() != IDOK)
    return;
  m_dPtSamplingInterval = dialog.m_interval.m_value;
  m_dMaxChordSeparation = dialog.m_separation.m_value;

  velmora::commands::AlignmentTinSettings settings;
  settings.regularInterval = dialog.m_method == 0;
  settings.samplingInterval = m_dPtSamplingInterval;
  settings.chordSeparation = m_dMaxChordSeparation;
  // The whole road unless two stations were asked for; an empty end station stays unset and
  // the sampling then runs to the road's end.
  settings.startStation = dialog.m_extents == 1 ? dialog.m_startStation.m_value : GEO_UNSET;
  settings.endStation = dialog.m_extents == 1 ? dialog.m_endStation.m_value : GEO_UNSET;

  CProgressBar bar(velmora::ResourceString(IDS_CONVERTING_ALIGNMENT_TO_TIN), 50, 100);
  CWaitCursor wait;
  if (!velmora::commands::AddTinFromCurrentAlignment(*m_pQJ3File, settings, &geo_ProgressToBar,
                                                     static_cast<CProgressCtrl*>(&bar)))
    return;
  UpdateAsBuiltDesignSurface();
  UpdateAllViews(nullptr, kTinsChanged);
  PushUndoState(IDS_UNDO_TIN_GENERATION, IDS_REDO_TIN_GENERATION);
}

void CQJ3Doc::OnUpdateGenerateTinFromAlignment(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(velmora::commands::CanGenerateTinFromAlignment(*m_pQJ3File));
}

void CQJ3Doc::OnTinOptions()
{
  // The plan-view display page that goes first on this sheet is not part of the program yet;
  // the sheet holds the triangulation page alone until it is.
  CPropertySheet sheet(velmora::ResourceString(IDS_TIN_OPTIONS), AfxGetMainWnd());
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  sheet.m_psh.dwFlags &= ~PSH_HASHELP;
  CTINTriangulationDlg triangulation;
  triangulation.m_flags = m_nTinFlags;
  triangulation.m_minAngle.m_value = m_dTinMinAngle;
  triangulation.m_maxArea.m_value = m_dTinMaxArea;
  sheet.AddPage(&triangulation);
  if (sheet.DoModal() != IDOK)
    return;
  m_nTinFlags = triangulation.m_flags;
  m_dTinMinAngle = triangulation.m_minAngle.m_value;
  m_dTinMaxArea = triangulation.m_maxArea.m_value;
  UpdateAllViews(nullptr, kTinsChanged);
}
