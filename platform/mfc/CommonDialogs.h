// The framework's standard dialogs: opening and saving files (CFileDialog), choosing a colour
// (CColorDialog) and printing (CPrintDialog), over the window layer's GetOpenFileName /
// GetSaveFileName / ChooseColor / PrintDlg.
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

// The print dialog. Its printer is the system's PDF printer: m_strOutput is the file it writes
// (in: the one shown, empty for the default; out: the one chosen), on paper of m_paperWidthMm x
// m_paperHeightMm at m_dpi. The page range, copies and collation are in m_pd.
class CPrintDialog : public CCommonDialog {
  DECLARE_DYNAMIC(CPrintDialog)
public:
  explicit CPrintDialog(BOOL bPrintSetupOnly = FALSE,
                        DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS |
                                        PD_HIDEPRINTTOFILE | PD_NOSELECTION,
                        CWnd* pParentWnd = nullptr);
  // Frees the printer's names and deletes the printer DC the dialog returned (a caller that
  // deletes the DC itself sets m_pd.hDC to null).
  ~CPrintDialog() override;
  CPrintDialog(const CPrintDialog&) = delete;
  CPrintDialog& operator=(const CPrintDialog&) = delete;

  // IDOK when the user chose to print, IDCANCEL on Cancel or an error (CommDlgExtendedError).
  INT_PTR DoModal() override;
  // The default printer without a dialog (and its DC with PD_RETURNDC); FALSE on an error.
  BOOL GetDefaults();

  CString GetDeviceName() const;
  CString GetDriverName() const;
  CString GetPortName() const; // the file the PDF printer writes
  // The printer DC of the last DoModal / GetDefaults with PD_RETURNDC, or null.
  HDC GetPrinterDC() const { return m_pd.hDC; }
  // A new DC of the chosen printer that the caller deletes; null without a chosen printer.
  HDC CreatePrinterDC();

  int GetCopies() const { return m_pd.nCopies < 1 ? 1 : m_pd.nCopies; }
  BOOL PrintCollate() const { return (m_pd.Flags & PD_COLLATE) != 0; }
  BOOL PrintAll() const { return !PrintRange() && !PrintSelection(); }
  BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
  BOOL PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
  int GetFromPage() const { return PrintRange() ? m_pd.nFromPage : -1; }
  int GetToPage() const { return PrintRange() ? m_pd.nToPage : -1; }
  CString GetPathName() const { return m_strOutput; }

  PRINTDLG m_pd{};
  BOOL m_bPrintSetupOnly;
  CString m_strOutput;
  double m_paperWidthMm = 210.0;
  double m_paperHeightMm = 297.0;
  int m_dpi = 300;

private:
  // m_strOutput, or the default output, as the printer the dialog starts from.
  void OfferOutput();
  void TakeOutput();
  void DeletePrinterDC();
};
