// The project document's plane dialogs: "Planes..." (the planes list, written back after OK),
// "Plane parameters..." (the current plane's geometry) and "Options..." (how planes are drawn in
// plan). The work beneath is in commands/ (SurfaceLists, PlaneCommands).
#include "velmora/QJ3Doc.h"

#include "platform/mfc/PropertySheet.h"
#include "platform/mfc/WaitCursor.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "tessam/GeoPlane.h"
#include "velmora/StringManager.h"
#include "velmora/commands/PlaneCommands.h"
#include "velmora/commands/SurfaceLists.h"
#include "velmora/dialogs/NullValueRefusal.h"
#include "velmora/dialogs/PlaneParametersDlg.h"
#include "velmora/dialogs/PlanePlanViewOptionsDlg.h"
#include "velmora/dialogs/PlanesDlg.h"
#include "velmora/resources/PlanesResource.h"

using namespace velmora::commands;

namespace {

// Hints of the views.
constexpr LPARAM kSurfaceLetGo = 0;
constexpr LPARAM kPlanesChanged = 0x20000;
constexpr LPARAM kCurrentPlaneChanged = 0x20002;

} // namespace

void CQJ3Doc::OnPlaneSurfaces()
{
  CPlanesDlg dialog(m_pQJ3File, AfxGetMainWnd());
  dialog.m_surfaces = SurfaceEntryCopies(*m_pQJ3File, geosurf_Plane);
  dialog.m_currentIndex = m_pQJ3File->CurrentPlaneIndex();
  dialog.m_defaultGridInterval = m_dPlaneGridInterval;
  dialog.m_pUnits = m_pUnits;
  if (dialog.DoModal() != IDOK)
    return; // the copies go with the dialog
  CWaitCursor wait;
  const int selected = dialog.m_currentIndex == CPlanesDlg::kNoPlane ? -1 : dialog.m_currentIndex;
  const bool currentChanged = ReplaceSurfaces(*m_pQJ3File, geosurf_Plane, dialog.m_surfaces, selected,
                                              ListVisibility::AsEdited, [this] { UpdateAllViews(nullptr, kSurfaceLetGo); });
  UpdateAllViews(nullptr, currentChanged ? kCurrentPlaneChanged : kPlanesChanged);
  PushUndoState(IDS_PL_UNDO_EDIT_PLANES, IDS_PL_REDO_EDIT_PLANES);
}

void CQJ3Doc::OnPlaneParameters()
{
  CGeoPlane* current = m_pQJ3File->CurrentPlane();
  if (!current)
    return;
  CGeoPlane copy;
  copy = *current;
  CPlaneParametersDlg page;
  page.m_pPlane = &copy;
  page.m_pUnits = m_pUnits;
  CPropertySheet sheet(velmora::ResourceString(IDS_PL_PLANE_SHEET));
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  sheet.m_psh.dwFlags &= ~PSH_HASHELP;
  sheet.AddPage(&page);
  if (sheet.DoModal() != IDOK)
    return;
  *current = copy;
  m_pQJ3File->RecalcPointSurfaceCuts(nullptr);
  UpdateAllViews(nullptr, kPlanesChanged);
  PushUndoState(IDS_PL_UNDO_PLANE_PARAMETERS, IDS_PL_REDO_PLANE_PARAMETERS);
}

void CQJ3Doc::OnPlaneOptions()
{
  CPlanePlanViewOptionsDlg page;
  page.m_showGridLines = (m_nPlanDrawFlags & kPlanShowPlaneGridLines) ? 1 : 0;
  page.m_showBoundary = (m_nPlanDrawFlags & kPlanShowPlaneBoundary) ? 1 : 0;
  page.m_gridInterval = m_dPlaneGridInterval;
  page.m_gridOrientation = m_dPlaneGridOrientation;
  page.m_pUnits = m_pUnits;
  CPropertySheet sheet(velmora::ResourceString(IDS_PL_OPTIONS_SHEET));
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  sheet.m_psh.dwFlags &= ~PSH_HASHELP;
  sheet.AddPage(&page);
  if (sheet.DoModal() != IDOK)
    return;
  PlaneOptionsPage result;
  result.showGridLines = page.m_showGridLines != 0;
  result.showBoundary = page.m_showBoundary != 0;
  // With the grid lines off the page does not check its values: one left empty (or a negative
  // spacing) would reach the current plane as its drawing grid, so the stored value stands in.
  result.gridInterval = velmora::dialogs::IsRefusedValue(page.m_gridInterval, false) ? m_dPlaneGridInterval
                                                                                     : page.m_gridInterval;
  result.gridOrientation = page.m_gridOrientation == 2e-308 ? m_dPlaneGridOrientation : page.m_gridOrientation;
  PlaneDrawSettings settings{m_nPlanDrawFlags, m_dPlaneGridInterval, m_dPlaneGridOrientation};
  // The current plane's grid interval and orientation are the project's, saved with it: a change
  // to them is an undo step that marks the project modified, as the plane parameters are.
  CGeoPlane* plane = m_pQJ3File->CurrentPlane();
  const double interval = plane ? plane->GridInterval() : 0.0;
  const double crossInterval = plane ? plane->GridIntervalCross() : 0.0;
  const double orientation = plane ? plane->MainfallOrientation() : 0.0;
  ApplyPlaneOptions(settings, result, plane);
  m_nPlanDrawFlags = settings.planDrawFlags;
  m_dPlaneGridInterval = settings.gridInterval;
  m_dPlaneGridOrientation = settings.gridOrientation;
  UpdateAllViews(nullptr, kPlanesChanged);
  if (plane && (plane->GridInterval() != interval || plane->GridIntervalCross() != crossInterval ||
                plane->MainfallOrientation() != orientation))
    PushUndoState(IDS_PL_UNDO_PLANE_PARAMETERS, IDS_PL_REDO_PLANE_PARAMETERS);
}

void CQJ3Doc::OnUpdateHasCurrentPlaneIndex(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(m_pQJ3File && m_pQJ3File->CurrentPlaneIndex() != 0xFFFF);
}
