// CPrinterSetupDlg edits what printed pages put in their title block: the company name, the
// comment and the text and map font sizes, kept in the application settings. Opened for a
// project it starts from the project's description and makes the edited comment the project's
// description as well; opened without one it starts from the comment the opener gives.
#pragma once

#include "platform/mfc/Afx.h"

class CAppSettings;
class CQJ3File;

class CPrinterSetupDlg : public CDialog {
public:
  // `project` may be null; `comment` is the starting comment when it is.
  CPrinterSetupDlg(CAppSettings& settings, CQJ3File* project, const CString& comment = CString(),
                   CWnd* pParent = nullptr);
  ~CPrinterSetupDlg() override;

  // The font sizes the lists offer, in list order.
  static constexpr int kFontSizes[] = {6, 8, 10, 12, 14};
  // The list entry that shows a stored size: its own entry, any other size that of 10.
  static int EntryOfSize(int size);
  // The size an entry stands for: entries 0 to 4 in list order; no entry (-1) stands for 10.
  static int SizeOfEntry(int entry);
  // The longest company or comment text taken.
  static constexpr int kMaxText = 256;

  CString m_company;
  CString m_comment;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  DECLARE_MESSAGE_MAP()

private:
  // The map font combo's entry: the one whose text the combo shows, none for a typed size.
  int MapFontEntry() const;

  CAppSettings* m_settings;
  CQJ3File* m_project;
  CComboBox m_textFont;
  CComboBox m_mapFont;
};
