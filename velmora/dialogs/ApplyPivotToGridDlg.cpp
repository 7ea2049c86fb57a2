/*
 * Lets the user pick a grid and then an alignment whose centre line runs within it. Choosing a
 * grid rebuilds the second list by testing each alignment against SearchPolygon and locks OK again
 * until a line is chosen. The list entries carry the object pointers themselves, so the grids and
 * roads must outlive the dialog.
 */
#include "velmora/dialogs/ApplyPivotToGridDlg.h"

#include "platform/mfc/WaitCursor.h"
#include "tessam/GeoZGrid.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"
#include "velmora/resources/GridTinDialogsResource.h"

#include <utility>

BEGIN_MESSAGE_MAP(CApplyPivotToGridDlg, CDialog)
ON_LBN_SELCHANGE(IDC_GT_GRIDS, &CApplyPivotToGridDlg::OnGridChosen)
ON_LBN_SELCHANGE(IDC_GT_PIVOT_LINES, &CApplyPivotToGridDlg::OnPivotLineChosen)
END_MESSAGE_MAP()

CApplyPivotToGridDlg::CApplyPivotToGridDlg(std::vector<CGeoRoad*> alignments, std::vector<CGeoZGrid*> grids,
                                           CWnd* parent)
    : CDialog(IDD_APPLY_PIVOT_TO_GRID, parent), m_alignments(std::move(alignments)), m_grids(std::move(grids))
{
}

CGeoPolyLine CApplyPivotToGridDlg::SearchPolygon(const CGeoZGrid& grid)
{
  const double c = grid.CosO();
  const double s = grid.SinO();
  const double cell = grid.Interval();
  const double columns = grid.NCols() + 1.0;
  const double rows = grid.NRows() + 1.0;
  // Turns a grid position into north and east by rotating it and scaling by the interval. With no
  // rotation, origin east 100 and north 200, interval 10, 5 columns and 3 rows, the corners span
  // east 90 to 160 and north 190 to 240.
  auto at = [&](double column, double row) {
    return geo_nee{grid.OriginY() + (row * c - column * s) * cell, grid.OriginX() + (column * c + row * s) * cell, 0.0};
  };
  const std::vector<geo_nee> corners = {at(-1, -1), at(columns, -1), at(columns, rows), at(-1, rows)};
  return CGeoPolyLine(corners, 1);
}

BOOL CApplyPivotToGridDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  m_gridList.SubclassDlgItem(IDC_GT_GRIDS, this);
  m_pivotList.SubclassDlgItem(IDC_GT_PIVOT_LINES, this);
  if (m_alignments.empty() || m_grids.empty())
    return TRUE;
  m_gridList.ResetContent();
  for (CGeoZGrid* grid : m_grids) {
    const int entry = m_gridList.AddString(grid->Name());
    // The pointer goes with the entry, so reading a choice back does not depend on the order in
    // which the list box keeps its names.
    m_gridList.SetItemDataPtr(entry, grid);
  }
  GetDlgItem(IDOK)->EnableWindow(FALSE);
  return TRUE;
}

void CApplyPivotToGridDlg::OnGridChosen()
{
  CWaitCursor wait;
  // Cleared and locked before any early return, so a line picked for the previous grid cannot be
  // confirmed with the new one.
  m_pivotList.ResetContent();
  GetDlgItem(IDOK)->EnableWindow(FALSE);
  const int entry = m_gridList.GetCurSel();
  if (entry < 0)
    return;
  auto* grid = static_cast<CGeoZGrid*>(m_gridList.GetItemDataPtr(entry));
  if (!grid)
    return;
  CGeoPolyLine polygon = SearchPolygon(*grid);
  for (CGeoRoad* road : m_alignments) {
    CGeoRoadIterator along(road);
    if (!along.CenterlineWithinPoly(polygon, nullptr))
      continue;
    const int line = m_pivotList.AddString(road->Name());
    m_pivotList.SetItemDataPtr(line, road);
  }
}

void CApplyPivotToGridDlg::OnPivotLineChosen()
{
  GetDlgItem(IDOK)->EnableWindow(TRUE);
}

void CApplyPivotToGridDlg::OnOK()
{
  // Read while the list boxes still exist; the getters use the stored pointers after the dialog
  // has closed. GetCurSel gives -1 without a selection, which becomes null.
  const int grid = m_gridList.GetCurSel();
  const int line = m_pivotList.GetCurSel();
  m_selectedGrid = grid >= 0 ? static_cast<CGeoZGrid*>(m_gridList.GetItemDataPtr(grid)) : nullptr;
  m_selectedPivotLine = line >= 0 ? static_cast<CGeoRoad*>(m_pivotList.GetItemDataPtr(line)) : nullptr;
  CDialog::OnOK();
}
