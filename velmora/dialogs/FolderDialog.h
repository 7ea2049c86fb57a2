// CFolderDialog puts the shell's folder browser in a window object: a caller picks a folder with
// one call (BrowseForFolder, then PathFromIdList), and a subclass reacts to the browser's
// notifications through virtual operations. While the browser runs the object is attached to
// its window, so the framework routes that window to it; the same object can browse again and
// then attaches to the new browser window.
#pragma once

#include "platform/gui/CommDlg.h"
#include "platform/mfc/Afx.h"

class CFolderDialog : public CWnd {
public:
  explicit CFolderDialog(CWnd* pParent);
  ~CFolderDialog() override;

  // Runs the browser modally with `title`, the browse flags and `root` (null: the desktop) and
  // returns the chosen item list (free it with FreeIdList), or null when the user cancelled.
  LPITEMIDLIST BrowseForFolder(LPCTSTR title, UINT flags, LPCITEMIDLIST root = nullptr);
  // The display name of the item the last browse returned.
  const CString& DisplayName() const { return m_displayName; }

  // The file-system path of an item list (up to MAX_PATH characters); empty for an item that has
  // none, and for no list.
  static CString PathFromIdList(LPCITEMIDLIST pidl);
  // Frees an item list the browser returned (null is ignored).
  static void FreeIdList(LPITEMIDLIST pidl);

protected:
  // Every notification of the browser: dispatches to the operations below. Returns 0 except
  // what OnValidateFailed returns.
  virtual int OnMessage(UINT msg, LPARAM lParam);
  // The browser is ready (this object is attached to its window).
  virtual void OnInitialized() {}
  // The selection changed to `pidl`.
  virtual void OnSelChanged(LPCITEMIDLIST pidl) { (void)pidl; }
  // A typed name did not validate: nonzero keeps the browser open, 0 closes it as cancelled.
  virtual int OnValidateFailed(LPCTSTR typed)
  {
    (void)typed;
    return 1;
  }

  BROWSEINFO m_brinfo{};

private:
  static int CALLBACK CallbackProc(HWND hwnd, UINT msg, LPARAM lParam, LPARAM data);

  CString m_displayName;
};
