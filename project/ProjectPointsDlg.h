// CProjectPointsDlg: the points of a project in a sortable table (name, description, layer,
// creation time and the three ordinates). The table mirrors one of the project's selection sets
// and changes it as rows are chosen; New and Edit open the point editor, Delete removes the
// set's points after a confirmation.
#pragma once

#include "pemrin/GenericDlg.h"
#include "pemrin/ListCtrl.h"

#include <cstdint>

class CQJ3File;
class VU21BitmapButton;
enum qjfile_eSelectionSet : std::uint16_t;

class CProjectPointsDlg : public VU21GenericDlg {
public:
  CProjectPointsDlg(CQJ3File* project, qjfile_eSelectionSet set, bool multipleSelection, CWnd* parent,
                    UINT centreControlId = 0);
  ~CProjectPointsDlg() override;

  // The text the table sorts by for the sorted-list position and key (1 name, 2 description,
  // 3 layer, 4 creation time in milliseconds since 1970, 5 to 7 the ordinates); empty beyond the
  // list.
  static CString GenerateSortValues(const void* dialog, int position, int key);
  // Names by their leading numbers when both have one, times and ordinates as numbers (the
  // ordinates equal within 0.001), the other texts ignoring case.
  static int CompareValues(int key, const CString* a, const CString* b);

  int SortKey() const { return m_sortKey; }

  VU21ListCtrl m_list;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnDestroy();
  afx_msg void OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnNew();
  afx_msg void OnEdit();
  afx_msg void OnDelete();
  afx_msg void OnOKClicked() { OnOK(); }
  afx_msg void OnCancelClicked() { OnCancel(); }
  DECLARE_MESSAGE_MAP()

private:
  // The row count from the sorted list, the rows' tags rebuilt and sorted, the table repainted.
  void Reload();
  // The table's text of a column (1 to 7) for a sorted-list position.
  CString ColumnText(int position, int column) const;

  CQJ3File* m_pProject;
  qjfile_eSelectionSet m_set;
  bool m_multiple;
  int m_sortKey = -4;
  CFont m_font;
  VU21BitmapButton* m_newButton = nullptr;
  VU21BitmapButton* m_editButton = nullptr;
  VU21BitmapButton* m_deleteButton = nullptr;
};
