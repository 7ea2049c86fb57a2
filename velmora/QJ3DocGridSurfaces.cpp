// The project document's grid surfaces commands: Grid > "Grid surfaces..." edits the project's
// grids through working copies written back after OK (only the current grid stays visible);
// Tools > "Compare Surfaes..." opens the same dialog on copies only to look at and compare them.
#include "velmora/QJ3Doc.h"

#include "platform/mfc/WaitCursor.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "velmora/commands/SurfaceLists.h"
#include "velmora/dialogs/GridsDlg.h"
#include "velmora/resources/GridSurfacesResource.h"
#include "velmora/resources/SurfaceListsResource.h"

using namespace velmora::commands;

namespace {

// Hints of the views.
constexpr LPARAM kGridLetGo = 0;
constexpr LPARAM kGridsChanged = 0x40000;

int CurrentGridOf(const CQJ3File& project)
{
  const std::uint16_t current = project.CurrentSurfaceIndex(geosurf_Grid);
  return current == 0xFFFF ? -1 : static_cast<int>(current);
}

} // namespace

void CQJ3Doc::OnGridSurfaces()
{
  CGridsDlg dialog(m_pQJ3File, AfxGetMainWnd());
  dialog.m_surfaces = SurfaceEntryCopies(*m_pQJ3File, geosurf_Grid);
  dialog.m_currentIndex = CurrentGridOf(*m_pQJ3File);
  if (dialog.DoModal() != IDOK)
    return; // the copies go with the dialog
  CWaitCursor wait;
  ReplaceSurfaces(*m_pQJ3File, geosurf_Grid, dialog.m_surfaces, dialog.m_currentIndex,
                  ListVisibility::OnlySelectedVisible, [this] { UpdateAllViews(nullptr, kGridLetGo); });
  UpdateAllViews(nullptr, kGridsChanged);
  PushUndoState(IDS_SL_UNDO_EDIT_SURFACES, IDS_SL_REDO_EDIT_TIN_SURFACES);
}

void CQJ3Doc::OnToolsCompareSurfaces()
{
  CGridsDlg dialog(m_pQJ3File, nullptr);
  dialog.m_surfaces = SurfaceEntryCopies(*m_pQJ3File, geosurf_Grid);
  dialog.m_currentIndex = CurrentGridOf(*m_pQJ3File);
  dialog.DoModal(); // only for looking and comparing: nothing goes back to the project
}
