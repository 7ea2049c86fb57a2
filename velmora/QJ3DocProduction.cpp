// The project document's production commands that need no production run: "Create Binary
// Trajectory File" is a command without work of its own, "Edit Mine Parameters" edits the mine
// settings in the profile, "Edit Dozer Parameters" the settings' dozer list, and "Apply Pivot To
// Grid" splits a grid's cells by an alignment's centre line, "Options..." edits the production's
// colours. "Start Production" and "Stop Production" start and stop the production's worker.
#include "velmora/QJ3Doc.h"

#include "platform/mfc/WaitCursor.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "velmora/VelmoraApp.h"
#include "velmora/dialogs/ApplyPivotToGridDlg.h"
#include "velmora/dialogs/DozerDimensionsDlg.h"
#include "velmora/dialogs/DozerProductionColorsDlg.h"
#include "velmora/dialogs/MineInfo.h"
#include "velmora/dialogs/ProductionQueryPropertiesDlg.h"
#include "velmora/dialogs/QueryAction.h"
#include "velmora/production/DozerProduction.h"
#include "velmora/production/DozerPushGrid.h"
#include "velmora/resources/PlanViewLifecycleResource.h"

#include <algorithm>
#include <memory>
#include <vector>

void CQJ3Doc::OnCreateTrajectoryFile() {}

namespace {

// The update hint of a change to the colours grids are drawn in.
constexpr LPARAM kProductionColoursChanged = 0x40000;

// Drops the query and the mine settings of a start that did not run.
void DropProductionQuery(CQueryAction*& query, CMineInfo*& mine)
{
  delete query;
  query = nullptr;
  delete mine;
  mine = nullptr;
}

} // namespace

void CQJ3Doc::OnStartProduction()
{
  CDozerProduction& production = *m_pDozerProduction;
  CDozerProduction::DeleteArrayObjects(production.m_dozers);
  CDozerProduction::DeleteArrayObjects(production.m_pushGrids);
  delete m_pMineInfo;
  m_pMineInfo = new CMineInfo;
  m_pMineInfo->ReadSettings();
  delete m_pProductionQuery;
  m_pProductionQuery = new CQueryAction;
  m_pProductionQuery->ReadSettings();

  CProductionQueryPropertiesDlg sheet(L"Dozer Production Query");
  sheet.m_query.CopyFrom(*m_pProductionQuery);
  CQJ3File& project = *m_pQJ3File;
  for (std::uint16_t i = 0; i < project.NumberOfGrids(); ++i)
    sheet.m_queryPage.AddCandidateGrid(
        std::make_unique<CQJ3Surface>(&project, project.Grid(i), geosurf_Grid));
  sheet.m_currentGrid = project.CurrentGridIndex();
  UpdateAllViews(nullptr, 0x40000);
  if (sheet.DoModal() != IDOK) {
    DropProductionQuery(m_pProductionQuery, m_pMineInfo);
    return;
  }
  m_pProductionQuery->CopyFrom(sheet.m_query);
  if (m_pProductionQuery->m_dataSource == CQueryAction::kTrajectoryFile) {
    CFileDialog open(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     L"Halvex Trajectory files (*.dat)|*.dat||");
    if (open.DoModal() != IDOK) {
      AfxMessageBox(L"Trajectory file must be selected first!", MB_OK);
      DropProductionQuery(m_pProductionQuery, m_pMineInfo);
      return;
    }
    m_pProductionQuery->m_trajectoryFile = open.GetPathName();
  }
  for (const CString& name : m_pProductionQuery->m_gridNames)
    if (!production.AddProductionGrid(name, project, *m_pProductionQuery)) {
      AfxMessageBox(L"Error in Grid Creation!", MB_OK);
      DropProductionQuery(m_pProductionQuery, m_pMineInfo);
      return;
    }
  production.m_pDocument = this;
  if (!production.StartCalculation(m_pProductionQuery, m_pMineInfo)) {
    AfxMessageBox(L"Error in Processing production grids!", MB_OK);
    DropProductionQuery(m_pProductionQuery, m_pMineInfo);
  }
}

void CQJ3Doc::OnStopProduction()
{
  m_pDozerProduction->m_cancel = true;
  AfxMessageBox(L"Dozer Production Cancelled", MB_ICONINFORMATION);
}

void CQJ3Doc::OnUpdateStartProduction(CCmdUI* pCmdUI)
{
  CDozerProduction& production = *m_pDozerProduction;
  // Offered once the worker is reaped: a finished worker may still hold grids for the project,
  // which a new start would drop.
  production.ReapFinishedWorker(true);
  pCmdUI->Enable(!production.Worker());
}

void CQJ3Doc::OnUpdateStopProduction(CCmdUI* pCmdUI)
{
  const CDozerProduction& production = *m_pDozerProduction;
  pCmdUI->Enable(production.Worker() && !production.m_finished);
}

void CQJ3Doc::OnEditMineParameters()
{
  CMineInfo mine;
  mine.ReadSettings();
  CMineInfoDlg dialog;
  dialog.m_mineName = mine.MineName();
  dialog.m_timeLapse = CMineInfoDlg::ShownTimeLapse(mine.m_timeLapse);
  if (dialog.DoModal() != IDOK)
    return;
  mine.SetMineName(dialog.m_mineName);
  mine.m_timeLapse = static_cast<int>(dialog.m_timeLapse);
  mine.SaveSettings();
}

void CQJ3Doc::OnEditDozerParameters()
{
  CMyVelmoraApp* app = GetTheApp();
  if (!app || !app->Settings())
    return;
  CDozerDimensionsDlg dialog(*app->Settings(), Units());
  dialog.DoModal();
}

void CQJ3Doc::OnProductionOptions()
{
  CDozerProductionColorsDlg dialog;
  dialog.m_colours.Load();
  if (dialog.DoModal() != IDOK)
    return;
  dialog.m_colours.Save();
  // The colours a productivity grid is drawn in are the production's: it takes the new ones at
  // once, as its next run would, and the views draw their grids in them.
  if (m_pDozerProduction)
    m_pDozerProduction->m_colours = dialog.m_colours;
  UpdateAllViews(nullptr, kProductionColoursChanged);
}

void CQJ3Doc::OnUpdateApplyPivotToGrid(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(m_pQJ3File && m_pQJ3File->NumberOfGrids() > 0 && m_pQJ3File->NumberOfAlignments() > 0);
}

void CQJ3Doc::OnApplyPivotToGrid()
{
  CQJ3File& project = *m_pQJ3File;
  std::vector<CGeoRoad*> alignments;
  for (std::uint16_t i = 0; i < project.NumberOfAlignments(); ++i)
    alignments.push_back(project.Alignment(i));
  std::vector<CGeoZGrid*> grids;
  for (std::uint16_t i = 0; i < project.NumberOfGrids(); ++i)
    grids.push_back(project.Grid(i));
  CApplyPivotToGridDlg dialog(alignments, grids);
  if (dialog.DoModal() != IDOK || !dialog.SelectedGrid() || !dialog.SelectedPivotLine())
    return;
  CWaitCursor wait;
  const auto position = [](const auto& list, const auto* item) {
    return static_cast<std::uint16_t>(std::find(list.begin(), list.end(), item) - list.begin());
  };
  const std::uint16_t grid = position(grids, dialog.SelectedGrid());
  const std::uint16_t alignment = position(alignments, dialog.SelectedPivotLine());
  if (grid == project.CurrentGridIndex() && alignment == project.CurrentAlignmentIndex())
    return;
  project.SetCurrentGridIndex(grid);
  project.SetCurrentAlignmentIndex(alignment);
  CDozerPushGrid::SetPivotLine(*dialog.SelectedGrid(), *dialog.SelectedPivotLine());
  project.RecalcPointSurfaceCuts(nullptr);
  SetModifiedFlag(TRUE);
  UpdateAllViews(nullptr, 0x40010);
  // The split grid is an undo step of its own: Undo of an earlier change keeps it, Redo gives it back.
  PushUndoState(IDS_UNDO_EDIT_GRID, IDS_REDO_EDIT_GRID);
}
