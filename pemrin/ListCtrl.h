// VU21ListCtrl: the report list of the control set. Over the framework's list it adds
// - row tags that tie each displayed row to the owner's record (GetItemIndex, GetListIndex), so
//   that a list whose rows the owner supplies (LVS_OWNERDATA) sorts without touching the data;
// - sorting by any column through the owner's callbacks, with an arrow in the column header;
// - owner-drawn rows: the highlight across the whole row, cell colours from the owner, an arrow
//   in combo cells;
// - editing in place: a text edit over editable cells, a drop-down list over combo cells, both
//   reported to the owner as V21LM_ENDEDIT;
// - a context menu with touch selection commands, posted to the owner as V21LM_* messages;
// - a text search over one column, and damping of held scroll arrows.
//
// Sort columns are 1-based and signed (negative: descending; 0: unsorted); combo and editable
// column indices are 0-based.
#pragma once

#include "pemrin/ListCtrlIds.h"
#include "pemrin/Menu.h"
#include "platform/base/Collections.h"
#include "platform/mfc/CommonControls.h"

#include <climits>
#include <vector>

class VU21ComboBoxInPlace;

enum search_Direction {
  search_Next = 0,     // to the next row (after the last: a position without text, then row 0)
  search_Previous = 1, // to the previous row
};

// The list's label-edit window, pinned to the cell being edited. Enter and Escape go to the
// edit itself (which ends or cancels the edit), not to the dialog.
class CLVEdit : public CEdit {
public:
  int m_x = 0;
  int m_y = 0;
  BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
  afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
  DECLARE_MESSAGE_MAP()
};

class VU21ListCtrl : public CListCtrl {
  DECLARE_DYNAMIC(VU21ListCtrl)
public:
  struct LISTCTRL_ITEM_TAG {
    int listIndex = 0;  // the owner's record this row shows
    int sortColumn = 0; // the list's sort column at the last sort
    CString sortValue;  // the owner's text for this record
    int sortKey = 0;    // INT_MAX: compare by the sort column
  };
  struct SELECTION_RANGE {
    int first = -1;
    int last = -1;
    bool select = false;
  };
  struct CLICK_RECORD {
    int row = -1;
    int subItem = -1;
    bool editRequested = false;
  };

  // Callbacks of the owner.
  using GenerateSortValueFunction = CString (*)(int item, int column);
  using GenerateSortValueExFunction = CString (*)(const void* data, int item, int column);
  using CompareItemsFunction = int (*)(int column, const CString* value1, const CString* value2);
  // Called for each cell of an unselected row with `colour` preset to the window colour; true
  // when it changed it.
  using BkColorFunction = bool (*)(const void* data, int row, int column, COLORREF& colour);

  VU21ListCtrl();
  ~VU21ListCtrl() override;

  // Builds one tag per row and resets the sort; 0 when the header has no columns. A null
  // callback keeps the current one.
  int InitialiseItemList(GenerateSortValueFunction generator, CompareItemsFunction compare);
  int InitialiseItemListEx(GenerateSortValueExFunction generator, CompareItemsFunction compare,
                           BkColorFunction colour);
  // Builds the tags again (after the row count changed); the sort is reset.
  int RefreshItemList();
  // The compare function belongs to this list alone.
  void SetCompareFunction(CompareItemsFunction compare) { m_compare = compare; }
  void SetGenerateSortValueFunction(GenerateSortValueFunction generator) { m_generator = generator; }
  void SetBkColorFunction(BkColorFunction colour) { m_colour = colour; }
  void SetResetOnClick(int reset) { m_resetOnClick = reset; }
  void EnableDrawComboFocusArrow(bool on) { m_drawComboFocusArrow = on; }
  void EnableSingleClickComboDrop(bool on) { m_singleClickComboDrop = on; }
  void SetComboColumn(int column, bool on);
  void IgnoreComboColumnRow(int row, bool on);
  void SetEditableColumn(int column, bool on);
  bool IsComboSubItem(int row, int column) const;

  // Sorts with `data` passed to the data generator and the colour callback, as a header click.
  int SortItemList(void* data, int column, int key);
  int SortItemList(int column, int key, int byClick);
  void ResetSort();
  void GetSortParameters(int& column, int& key) const;
  int GetItemIndex(int row) const;
  int GetListIndex(int item) const;

  // The next row (in `direction`) whose text in `column` holds `text`, trimmed and in any case;
  // -1 when none does. The search goes on from the row found last.
  int FindItem(CString text, int column, search_Direction direction);

  void EditSubItemLabel(int row, int column);
  CEdit* EditLabel(int row);
  bool HitTestEx(CPoint& point, int* row, int* column) const;

  // flags 0xFFFFFFFF stands for 0xF0 (every entry); without a font the control set's menu font.
  void InitialiseContextMenu(unsigned long flags, CFont* font);
  void DestroyContextMenu() { m_contextMenuActive = false; }
  bool IsContextMenuActive() const { return m_contextMenuActive; }
  bool IsCtrlSelectActive() const { return m_ctrlSelectActive; }
  bool IsShftSelected() const { return m_shftSelected; }

  void ResizeColumn(int column, int width);
  CSize GetTextSize(CString text);

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  virtual void OnContextMenu(CWnd* pWnd, CPoint point);

  // What tests and owners may look at.
  const SELECTION_RANGE& SelectionRange() const { return m_range; }
  const CLICK_RECORD& ClickRecord() const { return m_click; }
  int SearchIndex() const { return m_searchIndex; }

protected:
  static int CompareItems(const void* a, const void* b);
  void BuildSearchIndex(search_Direction direction);

  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg BOOL OnClickList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnPaint();
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

private:
  VU21ListCtrl(const VU21ListCtrl&) = delete;
  VU21ListCtrl& operator=(const VU21ListCtrl&) = delete;

  void DeleteTags();
  void CreateSortIcons();
  BOOL LoadArrowBitmap(UINT resourceId, CBitmap& bitmap);
  void SetSortIcon();
  int ColumnCount() const;
  int ColumnWidth(int column) const;
  CString SortValue(int item, int column) const;
  VU21ComboBoxInPlace* ShowInPlaceList(int row, int column, CStringList& choices, CString text, int selection);
  void CalculateCellRect(int column, int row, CRect& rect);
  void ScrollToView(int column, CRect& rect);
  void RepaintSelectedItems();
  void PostToParent(UINT message, const void* record);
  static bool Contains(const std::vector<int>& list, int value);
  static void Toggle(std::vector<int>& list, int value, bool on);

  GenerateSortValueFunction m_generator = nullptr;
  GenerateSortValueExFunction m_generatorEx = nullptr;
  BkColorFunction m_colour = nullptr;
  CompareItemsFunction m_compare = nullptr;
  CArray<LISTCTRL_ITEM_TAG*, LISTCTRL_ITEM_TAG*> m_tags;
  int m_sortColumn = 0;
  int m_sortKey = INT_MAX;
  bool m_tagsMissing = false;
  bool m_useDataGenerator = false;
  int m_resetOnClick = 0;
  const void* m_sortData = nullptr;
  UINT m_lastScrollCode = UINT_MAX;
  CImageList m_sortArrows;
  CBitmap m_arrowUp;
  CBitmap m_arrowDown;
  int m_arrowUpImage = -1;
  int m_arrowDownImage = -1;
  CBitmap m_comboArrow;
  HDC m_comboArrowDC = nullptr; // memory DC holding the combo arrow
  HGDIOBJ m_comboArrowOld = nullptr;
  std::vector<int> m_comboColumns;
  std::vector<int> m_comboIgnoredRows;
  int m_lastSelectedRow = -1;
  int m_searchIndex = -1;
  std::vector<int> m_editableColumns;
  int m_highlight = 2;
  bool m_comboArrowLoaded = false;
  bool m_drawComboFocusArrow = true;
  bool m_singleClickComboDrop = false;
  DWORD m_comboStyle = 0x50A000C3;
  VU21Menu m_contextMenu;
  SELECTION_RANGE m_range;
  CLICK_RECORD m_click;
  int m_editColumn = -1; // of the label edit open, -1 when none is
  bool m_contextMenuActive = false;
  bool m_ctrlSelectActive = false;
  bool m_shftSelected = false;
  unsigned long m_contextMenuFlags = 0xFFFFFFFF;
  CLVEdit m_labelEdit;
  CFont m_menuFont;
};
