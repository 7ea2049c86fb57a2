// The project's alignments (roads): rename and describe them, put them on layers, show or hide
// them, create, copy (the elements and extent chosen in CCopyRoadElementsDlg), delete and export
// them (RD3 files), and choose the current alignment. The opener fills the working list and
// writes it back after OK (velmora/commands/SurfaceLists.h).
#pragma once

#include "pemrin/GenericDlg.h"
#include "pemrin/ListCtrl.h"
#include "platform/mfc/Afx.h"
#include "velmora/dialogs/SurfaceListDlgBase.h"

#include <functional>

class CCopyRoadElementsDlg;
class CGeoRoad;
class CQJ3File;

class CAlignmentsDlg : public VU21GenericDlg, public CSurfaceListDlgBase {
public:
  explicit CAlignmentsDlg(CQJ3File* project, CWnd* parent = nullptr);
  ~CAlignmentsDlg() override;

  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Columns: name, description, created, layer, visible, start station, end station.
  CString CellText(int index, int column) const;
  CString SortText(int index, int column) const;
  static CString SortTextOf(const void* dialog, int item, int column);
  static int CompareSortTexts(int column, const CString* a, const CString* b);
  // The road of the selected item, null without one.
  CGeoRoad* SelectedRoad() const;

  VU21ListCtrl m_surfaceList;

protected:
  BOOL OnInitDialog() override;

  afx_msg void OnNew();
  afx_msg void OnCopy();
  afx_msg void OnDelete();
  afx_msg void OnSetCurrent();
  afx_msg void OnExport();
  afx_msg void OnColumnClick(NMHDR* header, LRESULT* result);
  afx_msg void OnListClick(NMHDR* header, LRESULT* result);
  afx_msg void OnListKeyDown(NMHDR* header, LRESULT* result);
  afx_msg void OnItemChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnRangeChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnGetDispInfo(NMHDR* header, LRESULT* result);
  afx_msg LRESULT OnGetChoices(WPARAM column, LPARAM choices);
  afx_msg LRESULT OnEndEdit(WPARAM control, LPARAM info);
  DECLARE_MESSAGE_MAP()

private:
  void Refresh();
};
