// The project document's production commands that need nothing of dozer production: "Create
// Binary Trajectory File" is a command without work of its own, "Edit Mine Parameters" edits the
// mine settings in the profile.
#include "velmora/QJ3Doc.h"

#include "velmora/dialogs/MineInfo.h"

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
