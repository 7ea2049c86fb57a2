/*
 * Runs the shell browser and turns the picked item into a path, while the initialisation hook
 * preselects the starting folder.
 */
#include "velmora/cameras/FolderDlg.h"

CFolderDlg::CFolderDlg(const CString& title, const CString& initialFolder, CWnd* parent)
    : CFolderDialog(parent), m_title(title), m_initial(initialFolder)
{
}

int CFolderDlg::Browse()
{
  LPITEMIDLIST chosen = BrowseForFolder(m_title, m_flags, m_root);
  if (!chosen)
    return kCancelled;
  const CString path = PathFromIdList(chosen);
  // The id list is released before the path is tested, so both outcomes free it.
  FreeIdList(chosen);
  if (path.IsEmpty())
    return kCancelled;
  m_chosen = path;
  return kChosen;
}

void CFolderDlg::OnInitialized()
{
  if (!m_initial.IsEmpty())
    SendMessage(BFFM_SETSELECTION, TRUE, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(m_initial)));
}
