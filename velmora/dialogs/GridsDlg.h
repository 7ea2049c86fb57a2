// CGridsDlg manages a project's grid surfaces: grouped by location in the upper list (grids of
// one group lie on the same cells), the grids of the selected group in the lower list, where the
// user renames them, puts them on layers, copies, deletes and compares them and chooses the
// current grid; the display, picture and comparison pages show and compare the selected grid.
// On OK it subscribes the selected grid to live as-built updates from the site service, or ends
// its subscription.
//
// The opener fills the working list with copies of the project's grids and writes it back after
// OK (velmora/commands/SurfaceLists.h).
#pragma once

#include "pemrin/GenericDlg.h"
#include "pemrin/ListCtrl.h"
#include "pemrin/TabbedDialogs.h"
#include "platform/mfc/Afx.h"
#include "velmora/dialogs/GridGroups.h"
#include "velmora/dialogs/SurfaceListDlgBase.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CGeoZGrid;
class CGridSurfaceComparisonDlg;
class CGridSurfaceDisplayPictureDlg;
class CGridSurfaceDisplayPropertiesDlg;
class CQJ3File;
class CQJ3Surface;

class CGridsDlg : public VU21GenericDlg, public CSurfaceListDlgBase {
public:
  CGridsDlg(CQJ3File* project, CWnd* parent = nullptr);
  ~CGridsDlg() override;

  // Rebuilds the groups (by comparability at opening, else by the given keys), the selection
  // and both lists.
  void RebuildGroups();
  void RebuildGroups(const std::vector<GridLocationKey>& keys);
  // The selected group filled again with every grid comparable with its first member.
  void RecollectGroup();

  // The grids of the working list, in list order (null for an entry without one).
  std::vector<CGeoZGrid*> WorkingGrids() const;
  CGeoZGrid* GridAt(int index) const;
  // The grid of the selected member, null for none.
  CGeoZGrid* SelectedGrid() const;
  // Working-list indices of the selected grids in selection order.
  std::vector<int> SelectedIndices() const;

  // Lower list: name, created, layer, last updated, active cells, active area.
  CString CellText(int index, int column) const;
  CString SortText(int index, int column) const;
  static CString SortTextOf(const void* dialog, int item, int column);
  static int CompareSortTexts(int column, const CString* a, const CString* b);
  static CString GroupSortTextOf(const void* dialog, int item, int column);

  // Working-list index of a lower-list row (through the selected group), and back.
  int ListIndexOfItem(int item) const override;
  int ItemOfListIndex(int index) const override;

  // The key the comparison page knows an entry's grid by: its project id, or for a copy made here
  // (id 0) a key of its own.
  std::uint16_t ComparisonKey(const CQJ3Surface* entry);

  const CGridGroups& Groups() const { return m_groups; }
  CGridSurfaceDisplayPropertiesDlg* DisplayPage() const { return m_display.get(); }
  CGridSurfaceDisplayPictureDlg* PicturePage() const { return m_picture.get(); }
  CGridSurfaceComparisonDlg* ComparisonPage() const { return m_comparison.get(); }

  VU21ListCtrl m_groupList;
  VU21ListCtrl m_gridList;
  VU21TabbedDialogs m_tabs;

  // The commands, callable as the buttons call them.
  afx_msg void OnCopy();
  afx_msg void OnDelete();
  afx_msg void OnSetCurrent();
  afx_msg void OnCompare();

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

  afx_msg void OnGridColumnClick(NMHDR* header, LRESULT* result);
  afx_msg void OnGridClick(NMHDR* header, LRESULT* result);
  afx_msg void OnGridItemChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnGridRangeChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnGridDispInfo(NMHDR* header, LRESULT* result);
  afx_msg void OnGroupColumnClick(NMHDR* header, LRESULT* result);
  afx_msg void OnGroupClick(NMHDR* header, LRESULT* result);
  afx_msg void OnGroupItemChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnGroupDispInfo(NMHDR* header, LRESULT* result);
  afx_msg void OnKeyDown(NMHDR* header, LRESULT* result);
  afx_msg LRESULT OnGetChoices(WPARAM column, LPARAM choices);
  afx_msg LRESULT OnEndEdit(WPARAM control, LPARAM info);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void FillGroupList();
  void FillGridList();
  // Shows `show` in the display and picture pages, leaving `leave`.
  void ShowInPages(CGeoZGrid* leave, CGeoZGrid* show);
  void UpdateButtons();
  void SelectGridRow(int member, bool scroll);
  void SelectGroupRow();

  CGridGroups m_groups;
  int m_pendingGroup = -1;
  int m_groupSortKey = -2;
  std::unique_ptr<CGridSurfaceDisplayPropertiesDlg> m_display;
  std::unique_ptr<CGridSurfaceDisplayPictureDlg> m_picture;
  std::unique_ptr<CGridSurfaceComparisonDlg> m_comparison;
  // Subscription handles of grids deleted while the dialog was open, ended on OK.
  std::vector<std::uint8_t> m_deletedHandles;
  // The comparison keys of entries without a project id (copies), by entry.
  std::map<const CQJ3Surface*, std::uint16_t> m_copyKeys;
};
