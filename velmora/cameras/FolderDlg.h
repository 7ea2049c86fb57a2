// The folder chooser: the shell's folder browser with a title, opened on a folder given in
// advance, handing back the chosen folder's path.
#pragma once

#include "velmora/dialogs/FolderDialog.h"

class CFolderDlg : public CFolderDialog {
public:
  enum Result { kChosen = 1, kCancelled = 2 };

  CFolderDlg(const CString& title, const CString& initialFolder, CWnd* parent);

  // Runs the browser over the desktop: kChosen with Chosen() set, or kCancelled (also when the
  // chosen item has no file-system path).
  int Browse();
  const CString& Chosen() const { return m_chosen; }

protected:
  // The initial folder, when there is one, is selected as the browser comes up.
  void OnInitialized() override;

private:
  CString m_title;
  UINT m_flags = BIF_NEWDIALOGSTYLE;
  LPCITEMIDLIST m_root = nullptr; // the desktop
  CString m_initial;
  CString m_chosen;
};
