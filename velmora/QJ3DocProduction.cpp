// The project document's production commands that need no production run: "Create Binary
// Trajectory File" is a command without work of its own, "Edit Mine Parameters" edits the mine
// settings in the profile, "Edit Dozer Parameters" the settings' dozer list, and "Apply Pivot To
// Grid" splits a grid's cells by an alignment's centre line, "Options..." edits the production's
// colours.
#include "velmora/QJ3Doc.h"

#include "platform/mfc/WaitCursor.h"
#include "project/QJ3File.h"
#include "velmora/VelmoraApp.h"
#include "velmora/dialogs/ApplyPivotToGridDlg.h"
#include "velmora/dialogs/DozerDimensionsDlg.h"
#include "velmora/dialogs/DozerProductionColorsDlg.h"
#include "velmora/dialogs/MineInfo.h"
#include "velmora/production/DozerPushGrid.h"

#include <algorithm>
#include <vector>

void CQJ3Doc::OnCreateTrajectoryFile() {}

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
  if (dialog.DoModal() == IDOK)
    dialog.m_colours.Save();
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
}
