// The project document's commands that fill the current grid from a TIN and compare the current
// TIN, plane or grid with another surface of the project. The work is in commands/
// (GridCommands, SurfaceCompare); the choices are made in the dialogs of velmora/dialogs.
#include "velmora/QJ3Doc.h"

#include "platform/mfc/WaitCursor.h"
#include "project/QJ3File.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoZGrid.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/ProgressBar.h"
#include "velmora/StringManager.h"
#include "velmora/commands/GridCommands.h"
#include "velmora/commands/SurfaceCompare.h"
#include "velmora/dialogs/GridLoadFromTinDlg.h"
#include "velmora/dialogs/GridSelectForComparisonDlg.h"
#include "velmora/dialogs/SelectSurfaceForComparisonDlg.h"
#include "velmora/production/DozerPushGrid.h"
#include "velmora/resources/CutFillResource.h"
#include "velmora/resources/DozerProductionResource.h"
#include "velmora/resources/GridTinDialogsResource.h"
#include "velmora/resources/VelmoraResource.h"
#include "velmora/views/CutFillDoc.h"

#include <memory>

using namespace velmora::commands;

namespace {

// A production grid of `grid` with the project's first alignment as its pivot line (none without
// an alignment); null, having said so, when it cannot be made.
std::unique_ptr<CDozerPushGrid> ProductionGridOf(CQJ3File& project, CGeoZGrid* grid)
{
  CGeoRoad* pivot = project.NumberOfAlignments() > 0 ? project.Alignment(0) : nullptr;
  std::unique_ptr<CDozerPushGrid> push(grid ? CDozerPushGrid::CreateFromGrid(*grid, pivot) : nullptr);
  if (!push)
    AfxMessageBox(velmora::ResourceString(IDS_PRODUCTION_GRID_ERROR), MB_ICONERROR);
  return push;
}

// The views' hint after the current grid's cells changed.
constexpr LPARAM kGridCellsChanged = 0x40000;

} // namespace

// ----- Load the current grid from a TIN --------------------------------------------------------

void CQJ3Doc::OnGridLoadFromTin()
{
  CGridLoadFromTinDlg dialog(m_pQJ3File);
  if (dialog.DoModal() != IDOK || dialog.m_tinIndex < 0)
    return;
  CGeoZGrid* grid = m_pQJ3File->CurrentGrid();
  CGeoTIN* tin = m_pQJ3File->Tin(static_cast<std::uint16_t>(dialog.m_tinIndex));
  if (!grid || !tin)
    return;
  CWaitCursor wait;
  {
    CProgressBar bar(velmora::ResourceString(IDS_GT_LOADING_GRID), 50, grid->NCols() * grid->NRows());
    LoadGridFromTin(*grid, *tin, dialog.m_colorOrigin, dialog.m_colorInterval, &bar);
  }
  UpdateAllViews(nullptr, kGridCellsChanged);
  PushUndoState(IDS_UNDO_LOAD_GRID, IDS_REDO_LOAD_GRID);
}

void CQJ3Doc::OnUpdateGridLoadFromTin(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(CanLoadGridFromTin(*m_pQJ3File));
}

// ----- Compare the current TIN or plane with a surface of the project --------------------------

void CQJ3Doc::CompareWithProjectSurface(bool planeMode)
{
  const ComparisonCandidates candidates = ComparisonCandidatesOf(*m_pQJ3File, planeMode);
  CSelectSurfaceForComparisonDlg dialog;
  for (std::uint16_t i : candidates.tins)
    dialog.m_tins.push_back(m_pQJ3File->Tin(i));
  for (std::uint16_t i : candidates.alignments)
    dialog.m_alignments.push_back(m_pQJ3File->Alignment(i));
  for (std::uint16_t i : candidates.planes)
    dialog.m_planes.push_back(m_pQJ3File->Plane(i));
  if (dialog.DoModal() != IDOK)
    return;
  const int list = dialog.m_chosenType == CSelectSurfaceForComparisonDlg::kTin     ? kCompareTins
                   : dialog.m_chosenType == CSelectSurfaceForComparisonDlg::kPlane ? kComparePlanes
                                                                                   : kCompareAlignments;
  ComparisonOutcome outcome = ComparisonOutcome::NoDesign;
  {
    CWaitCursor wait;
    CProgressBar bar(velmora::ResourceString(IDS_COMPARING_SURFACES), 50, 100);
    geotin_Error error{};
    outcome = velmora::commands::CompareWithProjectSurface(*m_pQJ3File, planeMode, candidates, list,
                                                           dialog.m_chosenIndex, CutFillHandOverPath(), &error, &bar);
    if (outcome == ComparisonOutcome::Written || outcome == ComparisonOutcome::WriteFailed)
      m_nTN3Error = static_cast<std::int32_t>(error);
  }
  FinishComparison(outcome); // a written model opens in a new cut/fill document
}

void CQJ3Doc::OnTinCompareProject()
{
  CompareWithProjectSurface(false);
}

void CQJ3Doc::OnUpdateTinCompareProject(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(CanCompareTinWithProject(*m_pQJ3File));
}

void CQJ3Doc::OnPlaneCompareProject()
{
  CompareWithProjectSurface(true);
}

void CQJ3Doc::OnUpdatePlaneCompareProject(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(CanComparePlaneWithProject(*m_pQJ3File));
}

// ----- Compare the current grid with an identical grid of the project --------------------------

void CQJ3Doc::OnGridCompareProject()
{
  const std::vector<std::uint16_t> comparable = ComparableGrids(*m_pQJ3File);
  if (comparable.empty()) {
    AfxMessageBox(velmora::ResourceString(IDS_GT_NO_IDENTICAL_GRIDS), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  CGridSelectForComparisonDlg dialog;
  for (std::uint16_t i : comparable) {
    dialog.m_candidates.push_back(m_pQJ3File->Grid(i));
    dialog.m_candidateNumbers.push_back(i);
  }
  if (dialog.DoModal() != IDOK || dialog.m_chosen < 0)
    return;
  CWaitCursor wait;
  const std::unique_ptr<CDozerPushGrid> current = ProductionGridOf(*m_pQJ3File, m_pQJ3File->CurrentGrid());
  if (!current)
    return;
  const std::unique_ptr<CDozerPushGrid> chosen =
      ProductionGridOf(*m_pQJ3File, dialog.m_candidates[static_cast<std::size_t>(dialog.m_chosen)]);
  if (chosen)
    current->CompareWithGrid(*chosen);
}

// ----- Compare the current grid with the grid of a GD3 file -------------------------------------

void CQJ3Doc::OnGridCompareFile()
{
  const std::unique_ptr<CDozerPushGrid> current = ProductionGridOf(*m_pQJ3File, m_pQJ3File->CurrentGrid());
  if (!current)
    return;
  CFileDialog dialog(TRUE, nullptr, nullptr, 0x800006, velmora::ResourceString(IDS_GD3_OPEN_FILTER));
  if (dialog.DoModal() != IDOK)
    return;
  CWaitCursor wait;
  CGeoZGrid file;
  if (!file.Read(dialog.GetPathName()))
    return;
  const std::unique_ptr<CDozerPushGrid> other = ProductionGridOf(*m_pQJ3File, &file);
  if (!other)
    return;
  if (!CDozerPushGrid::SameGeometry(*current, *other)) {
    AfxMessageBox(velmora::ResourceString(IDS_GRID_DIMENSIONS_DIFFER), MB_ICONERROR);
    return;
  }
  current->CompareWithGrid(*other);
}
