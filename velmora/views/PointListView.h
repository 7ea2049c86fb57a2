// The point list: every point of the open project as one row of an owner-data report list
// (selection, name, description, layer, three coordinates, creation time, six attributes),
// sorted by any column, edited cell by cell in place, with cut, copy, paste, delete, select all
// and clear selection over the project's own point selection, and printed as a ruled table of
// six columns; and the MDI child frame that holds it.
#pragma once

#include "platform/mfc/Afx.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/ListView.h"

#include <memory>
#include <vector>

class CQJ3Doc;
class CQJ3File;
class CQuantityUnits;
class CInPlaceEdit;
class CInPlaceComboBox;

class CPointListFrame : public CMDIChildWndEx {
  DECLARE_DYNCREATE(CPointListFrame)
protected:
  DECLARE_MESSAGE_MAP()
};

// One row of the list: the point's position in the project's sorted point list, and the signed
// sort column and key the row was sorted with.
struct PointSortRecord {
  int position = 0;
  int sortColumn = 0;
  CString key;
};

class CPointListView : public CListView {
  DECLARE_DYNCREATE(CPointListView)
public:
  static constexpr int kColumns = 14;
  static constexpr int kEditorId = 4660;

  CPointListView() = default;
  ~CPointListView() override;

  CQJ3Doc* GetDocument() const;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Undo and Redo, the document's, first end an open cell editor on its point.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  void OnInitialUpdate() override;
  void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  void OnDraw(CDC* pDC) override;
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;

  // The state the user moves: current cell, Shift-click anchor, signed sort column.
  int CurrentRow() const { return m_currentRow; }
  int CurrentColumn() const { return m_currentColumn; }
  int AnchorRow() const { return m_anchorRow; }
  int SortColumn() const { return m_sortColumn; }
  int RowCount() const { return static_cast<int>(m_sortRecords.size()); }
  // The sorted-list position of the point a row shows; -1 outside the rows.
  int PositionOfRow(int row) const;
  // The row that shows the point at a sorted-list position; -1 when none does.
  int RowOfPoint(int position) const;
  // The text a cell shows (column 0 has none).
  CString CellText(int row, int column) const;
  // The title of a column under the unit system's coordinate convention.
  static CString ColumnTitle(int column, int coords);
  // The sort key of the point at a sorted-list position for an unsigned column.
  CString PointSortKey(int position, int column) const;
  // Re-sorts the rows by m_sortColumn and sets the header's arrows.
  void SortPointRows();

  // The clipboard project of the tests (the application's own otherwise).
  static CQJ3File* s_clipboardForTests;

protected:
  afx_msg void OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnListKeyDown(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnDestroy();
  afx_msg void OnEditCut();
  afx_msg void OnDeletePoints();
  afx_msg void OnEditCopy();
  afx_msg void OnEditPaste();
  afx_msg void OnSelectAll();
  afx_msg void OnClearSelection();
  afx_msg void OnUpdateSelected(CCmdUI* pCmdUI);
  afx_msg void OnUpdatePaste(CCmdUI* pCmdUI);
  afx_msg void OnUpdateAlways(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

private:
  CQJ3File* Project() const;
  CQuantityUnits* Units() const;
  CQJ3File* Clipboard() const;
  int Coords() const;
  bool AnyPointSelected() const;
  bool RowSelected(int row) const;
  void SetRowSelected(int row, bool selected);
  void RebuildPointSortRecords();
  void CreateHeaderArrows();
  void RedrawRow(int row);
  void FocusRow(int row);
  void MoveToRow(int row);
  void BeginEdit(int row, int column, wchar_t typed);
  CInPlaceEdit* EditCell(int column, int row, const CString& text, int validation, bool typed);
  CInPlaceComboBox* ShowCellList(int row, int column, int selected);
  bool CellRect(int row, int column, CRect& rect);
  void ApplyEdit(int row, int column, const CString& text);
  void DeleteSelected(bool resetAnchor);
  void ClearAllSelections();
  void PrintPointListHeader(CDC* pDC, int columnWidth, int right, int rowHeight);

  int m_anchorRow = -1;
  int m_currentRow = -1;
  int m_currentColumn = -1;
  CImageList m_smallImages;
  CImageList m_stateImages;
  CImageList m_headerImages;
  bool m_headerArrows = false;
  CStringList m_layerNames{10};
  int m_shiftDown = 0;
  // Shift was held when the key now going up went down.
  bool m_moveWithShift = false;
  std::vector<std::unique_ptr<PointSortRecord>> m_sortRecords;
  int m_sortColumn = 1;
  int m_printPage = 0;
  bool m_columnsMade = false;
  // The coordinate order the coordinate columns are titled for.
  int m_shownCoords = 0;
};
