// CCustomTextFormatDlg: the first page of the wizards that import points from, or export them to,
// a text file through a custom format. It lists the formats of the data folder (one FD3 file
// each, shown by the format's internal name), creates, edits and deletes them, and on Next loads
// the chosen one into the program's current format object, which the following page uses.
#pragma once

#include "platform/mfc/Afx.h"

#include <vector>

class C3rdPartyFormat;

class CCustomTextFormatDlg : public CPropertyPage {
public:
  // `current`: the program's current format, read on Next; `sheet`: the wizard.
  CCustomTextFormatDlg(C3rdPartyFormat* current, CPropertySheet* sheet);
  ~CCustomTextFormatDlg() override;

  // The folder of the format files (the data folder unless set), without a trailing separator.
  void SetFolder(const CString& folder) { m_folder = folder; }
  CString Folder() const;
  // A format's file: the folder, a backslash, the name and ".FD3".
  CString FormatPath(const CString& name) const;

  // The listed entries: display names and their files, in list order.
  const std::vector<CString>& EntryPaths() const { return m_paths; }
  int SelectedEntry() const;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;

  // Runs the format editor on the format; IDOK when the user confirmed it.
  virtual INT_PTR EditFormat(C3rdPartyFormat& format);

  afx_msg void OnNewFormat();
  afx_msg void OnEditFormat();
  afx_msg void OnDeleteFormat();
  afx_msg void OnListDoubleClick();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void FillList();
  // Writes the edited format; a failed write is told to the user (the format would otherwise
  // just be missing from the list).
  bool WriteFormat(C3rdPartyFormat& format, const CString& path);

  C3rdPartyFormat* m_current;
  CPropertySheet* m_sheet;
  CString m_folder;
  CListBox m_list;
  std::vector<CString> m_paths;
};
