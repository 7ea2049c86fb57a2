// CCSVListDlg: picks one comma-separated or plain text file (a name ending in "csv" or "txt", in
// any case) from the root folder of the first removable drive. The caller reads the chosen file
// itself from GetPath() after OK; the path is empty when nothing was selected.
//
// Without a removable drive the dialog says "No Flash Drive" and ends with Cancel. A click on the
// column header orders the names (without regard to case, ties in code-unit order).
#pragma once

#include "pemrin/GenericDlg.h"
#include "pemrin/ListCtrl.h"

#include <vector>

class CCSVListDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13238;
  static constexpr UINT kTitle = 13199;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;
  static constexpr UINT kList = 14042;
  static constexpr UINT IDS_TITLE = 14633;
  static constexpr UINT IDS_NAME = 14634;
  static constexpr UINT IDS_NO_FLASH_DRIVE = 14635;
  // The sort column before any click: no column, the names stay in the order they were found.
  static constexpr int kUnsorted = -3;
  // Names listed at most: a drive's root with more says nothing more to a picker.
  static constexpr std::size_t kMaxFiles = 4096;

  CCSVListDlg(const CString& text, CWnd* parent, int flags = 0);
  ~CCSVListDlg() override;

  BOOL OnInitDialog() override;

  // Whether a file name is listed: its last three characters are "csv" or "txt" in any case.
  static bool Listed(const CString& name);
  // The drive root ("U:") of the first removable drive in letter order; empty without one.
  static CString FirstRemovableDrive();

  CString GetPath() const { return m_path; }
  // ---- Views for tests ----
  const CString& DriveRoot() const { return m_root; }
  const std::vector<CString>& Names() const { return m_names; }
  const CString& Text() const { return m_text; }
  int Selection() const { return m_selection; }
  int SortColumn() const { return m_sortColumn; }
  VU21ListCtrl& List() { return m_list; }

  static CString SortText(const void* dialog, int item, int column);
  static int CompareNames(int column, const CString* first, const CString* second);

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  afx_msg void OnListActivate();
  afx_msg void OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

private:
  // Lists the drive root's files; false (after the message) without a removable drive.
  bool Scan();

  VU21ListCtrl m_list;
  CString m_text;
  CString m_root;
  std::vector<CString> m_names;
  int m_selection = -1;
  CString m_path;
  int m_sortColumn = kUnsorted;
};
