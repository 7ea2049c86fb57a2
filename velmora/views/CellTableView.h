// What the project's element tables share: an owner-data report list whose current cell the user
// moves with the mouse and the keyboard and edits in place, one cell at a time, with a text edit
// (CInPlaceEdit) or a drop-down list (CInPlaceComboBox) placed over the cell. The editors report
// back with an end-of-label-edit notification, which this base sorts into cancelled, refused and
// accepted before the view applies an accepted text to the document.
//
// A derived table says what is its own: its last column, which cells may be edited, its colours,
// the row values an edit starts from, the editor a cell gets (choices or a text, its initial text
// and validation kind) and what an accepted text does.
#pragma once

#include "pemrin/InPlaceEditors.h"
#include "platform/mfc/Afx.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/ListView.h"

class CQJ3Doc;
class CQuantityUnits;

class CCellTableView : public CListView {
  DECLARE_DYNAMIC(CCellTableView)
public:
  // The control id both editors are created with.
  static constexpr int kEditorId = 4660;

  CCellTableView() = default;
  ~CCellTableView() override = default;

  CQJ3Doc* GetDocument() const;

  // Report style, single selection, selection always shown, owner data.
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  // Activation first makes the project's site connection settings current.
  void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
  // Undo and Redo, the document's, first end an open cell editor on its cell.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  // The current cell: row -1 when there is none.
  int CurrentRow() const { return m_currentRow; }
  int CurrentColumn() const { return m_currentColumn; }
  bool ShiftHeld() const { return m_shiftHeld; }

  // The rows the table shows (the document's elements).
  virtual int RowCount() const = 0;
  // The index of the rightmost column: Right and Left wrap around it.
  virtual int LastColumn() const = 0;
  // Whether the cell may be edited now; cells outside the rows never may.
  virtual bool CellEditable(int row, int column) const = 0;

  // Colours of a cell's background: any row but the current one, the current row, and the
  // current cell when it may and may not be edited.
  virtual COLORREF RowBackground() const { return RGB(255, 255, 255); }
  virtual COLORREF CurrentRowBackground() const { return RGB(192, 192, 192); }
  virtual COLORREF EditableCellBackground() const { return RGB(255, 255, 0); }
  virtual COLORREF LockedCellBackground() const { return RGB(255, 0, 0); }
  // The background a cell is painted with under the current-cell rule.
  COLORREF CellBackground(int row, int column) const;

  // Starts editing a cell when the table lets it: loads the row's values, then opens the drop-down
  // list of a choice cell or the edit of a value cell. A typed character (0: none, as after a
  // click or F2) becomes the edit's whole text, with the caret after it.
  void BeginCellEdit(int row, int column, wchar_t typed);
  // Creates a CInPlaceEdit over the cell: a given empty text takes the view's initial text for
  // the cell. With `typed` the caret goes after the text instead of selecting it all. Answers the
  // edit, or nothing when the row cannot be shown or the column is not in the header.
  CInPlaceEdit* EditCell(int column, int row, const CString& text, inplaceEdit_validation validation,
                         bool typed = false);
  // Creates a CInPlaceComboBox of the choices over the cell, about six rows deep, with `selected`
  // chosen. Answers it, or nothing as EditCell.
  CInPlaceComboBox* ShowCellList(int row, int column, CStringList* choices, int selected);

  // Where an editor goes over a cell of `list`, the report list of `view`: the row made visible
  // (a cell left of the client or beyond its right edge scrolled in), from 4 pixels into the
  // cell to 3 short of its right edge, clipped to the client. False when the row cannot be shown
  // or the column is not in the header.
  static bool CellEditorRect(CListCtrl& list, CWnd& view, int row, int column, CRect& rect);
  // Creates a CInPlaceEdit over `rect` as a child of `view`, justified as the column is; with
  // `typed` the caret goes after the text instead of selecting it all. Nothing when it fails.
  static CInPlaceEdit* CreateCellEdit(CListCtrl& list, CWnd& view, int row, int column, const CString& text,
                                      inplaceEdit_validation validation, bool typed, const CRect& rect);

  // Creates a CInPlaceComboBox of the choices over `rect` as a child of `view`, its selection
  // field `itemHeight` high and its dropped list as wide as the column. Nothing when it fails.
  static CInPlaceComboBox* CreateCellList(CListCtrl& list, CWnd& view, int row, int column, CStringList* choices,
                                          int selected, const CRect& rect, int itemHeight);
  // Sorts the end of an edit: true with the text when an accepted, non-empty text arrived for a
  // row below `rowCount`; a refused text says "Invalid entry"; a cancel, an accepted empty text
  // and a row at or beyond the count change nothing.
  static bool AcceptedEditText(const NMLVDISPINFOW& info, int rowCount, CString& text);
  // The metres of a distance typed in a cell's real-number editor. The editor opens on the
  // display value written as a decimal number ("%.*f" of MetresToHDistance), so under feet and
  // inches its number is decimal feet, not the feet.inches form the distance edits type; other
  // units read as ParseDistance reads them. An empty text or one that is no finite number is
  // GEO_UNSET.
  static double CellDistance(const CQuantityUnits& units, const CString& text);
  // The same for an elevation, in the vertical distance unit its cell shows.
  static double CellVDistance(const CQuantityUnits& units, const CString& text);
  // An editor open over a cell of `view` keeps the focus while a header click, a tool bar button
  // or a menu item acts on the rows. Taking the focus first closes it, which commits its text
  // into the row it was opened on before the rows move under it.
  static void EndOpenCellEdit(CWnd& view);

protected:
  // Loads the row's values for an edit; false when the row is not an element.
  virtual bool LoadEditRow(int row) = 0;
  // A choice cell fills its choices and the selected index and answers true.
  virtual bool CellChoices(int row, int column, CStringList& choices, int& selected)
  {
    (void)row, (void)column, (void)choices, (void)selected;
    return false;
  }
  // The text a value cell's edit opens with when nothing was typed.
  virtual CString InitialEditText(int row, int column) = 0;
  // How a value cell's text is checked.
  virtual inplaceEdit_validation CellValidation(int row, int column) const = 0;
  // Applies an accepted, non-empty text of a row below RowCount().
  virtual void ApplyCellEdit(int row, int column, const CString& text) = 0;

  // The row focused and not selected, as the current row is always shown.
  void FocusRow(int row);
  // The focused and selected marks of a row cleared.
  void ClearRowMarks(int row);
  void RedrawRow(int row);
  // Moves the current cell (repainting the row left); no editor opens.
  void SetCurrentCell(int row, int column);

  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnListKeyDown(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

  int m_currentRow = -1;
  int m_currentColumn = 0;
  bool m_shiftHeld = false;
};
