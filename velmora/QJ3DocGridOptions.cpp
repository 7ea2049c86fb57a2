// Grid > Options...: the current grid's colouring settings edited on the grid colouring page,
// alone in the "Grid Options" sheet.
#include "velmora/QJ3Doc.h"

#include "platform/mfc/PropertySheet.h"
#include "project/QJ3File.h"
#include "tessam/GeoZGrid.h"
#include "velmora/StringManager.h"
#include "velmora/dialogs/GridColorationDlg.h"
#include "velmora/resources/GridPagesResource.h"
#include "velmora/resources/PlanViewLifecycleResource.h"

namespace {

constexpr LPARAM kGridColoringChanged = 0x40000;

} // namespace

void CQJ3Doc::OnGridOptions()
{
  CPropertySheet sheet(velmora::ResourceString(IDS_GRID_OPTIONS));
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  sheet.m_psh.dwFlags &= ~PSH_HASHELP;
  CGridColorationDlg page;
  // Mine projects list the dozer productivity display; every edit is open whatever the mode.
  page.m_dozerProductivity = m_strFileType.CompareNoCase(L"MS3") == 0;
  page.m_enableAll = true;
  CGeoZGrid* grid = m_pQJ3File->CurrentGrid();
  if (grid)
    page.LoadValues(*grid);
  sheet.AddPage(&page);
  if (sheet.DoModal() != IDOK || !grid)
    return;
  page.StoreValues(*grid);
  // The grid's options are saved with the project: an undo step of its own, so that Undo or Redo
  // of another change does not put the grid back as that change left it.
  SetModifiedFlag(TRUE);
  UpdateAllViews(nullptr, kGridColoringChanged);
  PushUndoState(IDS_UNDO_EDIT_GRID, IDS_REDO_EDIT_GRID);
}
