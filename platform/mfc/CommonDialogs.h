// The framework's standard dialogs: opening and saving files (CFileDialog) and choosing a
// colour (CColorDialog), over the window layer's GetOpenFileName / GetSaveFileName /
// ChooseColor.
#pragma once

#include "platform/base/Collections.h"
#include "platform/base/String.h"
#include "platform/gui/CommDlg.h"
#include "platform/mfc/Dialog.h"

#include <vector>

class CCommonDialog : public CDialog {
  DECLARE_DYNAMIC(CCommonDialog)
public:
  explicit CCommonDialog(CWnd* pParentWnd);

protected:
  // The window the dialog is owned by: the parent given, else the program's main window.
  HWND OwnerWindow() const;
};

class CFileDialog : public CCommonDialog {
  DECLARE_DYNAMIC(CFileDialog)
public:
  // `lpszFilter` in the framework's form: "Description|*.a;*.b|Other|*.c||".
  explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                       DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                       CWnd* pParentWnd = nullptr, DWORD dwSize = 0, BOOL bVistaStyle = TRUE);
  CFileDialog(const CFileDialog&) = delete;
  CFileDialog& operator=(const CFileDialog&) = delete;

  // IDOK when a file was chosen, IDCANCEL on Cancel or an error (CommDlgExtendedError).
  INT_PTR DoModal() override;

  CString GetPathName() const;   // the full path of a single choice
  CString GetFileName() const;   // its name with the extension
  CString GetFileExt() const;    // its extension without the '.'
  CString GetFileTitle() const;  // its name without the extension
  CString GetFolderPath() const; // the folder of the choice
  BOOL GetReadOnlyPref() const;
  // Every chosen path in turn (multiple choice with OFN_ALLOWMULTISELECT).
  POSITION GetStartPosition() const;
  CString GetNextPathName(POSITION& pos) const;

  OPENFILENAME m_ofn{};

protected:
  BOOL m_bOpenFileDialog;

private:
  std::vector<wchar_t> m_filter;
  CString m_defExt;
  std::vector<wchar_t> m_fileName;
  wchar_t m_fileTitle[MAX_PATH] = {};
};

class CColorDialog : public CCommonDialog {
  DECLARE_DYNAMIC(CColorDialog)
public:
  explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
  CColorDialog(const CColorDialog&) = delete;
  CColorDialog& operator=(const CColorDialog&) = delete;

  INT_PTR DoModal() override;
  COLORREF GetColor() const;
  void SetCurrentColor(COLORREF clr);
  // The 16 custom colours every colour dialog of the program starts from and keeps.
  static COLORREF* PASCAL GetSavedCustomColors();

  CHOOSECOLOR m_cc{};
};
