/*
 * Keeps one current cell over an owner-data report list and turns clicks, keys and editor reports
 * into moves, repaints and edits of that cell. Most input handlers let the list control act first,
 * then update the current row and column and ask for the rows concerned to be repainted; custom
 * draw then picks each cell's colour from them. An edit runs from BeginCellEdit through the
 * derived table's hooks to an editor window laid over the cell, and returns as an
 * end-of-label-edit notification whose accepted text goes to ApplyCellEdit. Editors commit when
 * they lose the focus, so scrolling, Undo and Redo take it from them before going on.
 */
#include "velmora/views/CellTableView.h"

#include "pemrin/InPlaceEditors.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/QuantityUnitsText.h"
#include "velmora/QJ3Doc.h"
#include "velmora/StringManager.h"
#include "velmora/resources/CustomProjectionResource.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

// A list control sends its notifications to its parent; the reflect entries bring them back to the
// view itself.
IMPLEMENT_DYNAMIC(CCellTableView, CListView)
BEGIN_MESSAGE_MAP(CCellTableView, CListView)
ON_NOTIFY_REFLECT(LVN_KEYDOWN, &CCellTableView::OnListKeyDown)
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CCellTableView::OnCustomDraw)
ON_NOTIFY_REFLECT(LVN_ENDLABELEDIT, &CCellTableView::OnEndLabelEdit)
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_KEYUP()
ON_WM_CHAR()
END_MESSAGE_MAP()

CQJ3Doc* CCellTableView::GetDocument() const
{
  // Null without a document or with one of another class, so callers test the result.
  return dynamic_cast<CQJ3Doc*>(m_pDocument);
}

BOOL CCellTableView::PreCreateWindow(CREATESTRUCT& cs)
{
  // Owner data can't be switched on after the control exists, so the styles are set before the
  // window is created.
  cs.style |= LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDATA;
  return CListView::PreCreateWindow(cs);
}

void CCellTableView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
  if (bActivate)
    if (CQJ3Doc* doc = GetDocument())
      doc->UpdateTarvelloConnection();
  CListView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

COLORREF CCellTableView::CellBackground(int row, int column) const
{
  // With the current cell at row 2, column 3 and the default colours, cell (2, 3) is yellow or
  // red, (2, 1) grey and (4, 3) white. The row < 0 test matters when there is no current row: -1
  // would otherwise match m_currentRow.
  if (row != m_currentRow || row < 0)
    return RowBackground();
  if (column != m_currentColumn)
    return CurrentRowBackground();
  return CellEditable(row, column) ? EditableCellBackground() : LockedCellBackground();
}

void CCellTableView::FocusRow(int row)
{
  // The list control takes item -1 to mean all items, so a current row of -1 must not get through
  // to SetItemState.
  if (row < 0 || row >= RowCount())
    return;
  // The mask names both marks but the state only the focused one, so the same call clears the
  // selection, whose highlight would hide the table's own colours.
  GetListCtrl().SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED | LVIS_SELECTED);
}

void CCellTableView::ClearRowMarks(int row)
{
  if (row < 0 || row >= RowCount())
    return;
  GetListCtrl().SetItemState(row, 0, LVIS_FOCUSED | LVIS_SELECTED);
}

void CCellTableView::RedrawRow(int row)
{
  // Callers may pass a previous row of -1; it is ignored here.
  if (row >= 0 && row < RowCount())
    GetListCtrl().RedrawItems(row, row);
}

void CCellTableView::SetCurrentCell(int row, int column)
{
  // Both members change before a repaint is asked for, since CellBackground reads them. The new
  // row is repainted even when it is the old one, because the highlighted cell may have moved
  // within it.
  const int previous = m_currentRow;
  m_currentRow = row;
  m_currentColumn = column;
  if (previous != row)
    RedrawRow(previous);
  RedrawRow(row);
}

// ----- Mouse and scrolling ---------------------------------------------------------------------

void CCellTableView::OnLButtonDown(UINT nFlags, CPoint point)
{
  // The control selects the clicked row in its own handling, so it has to run before FocusRow
  // takes that selection off again.
  CListView::OnLButtonDown(nFlags, point);
  LVHITTESTINFO hit{};
  hit.pt = point;
  // A click outside the rows leaves the current cell as it was.
  if (GetListCtrl().SubItemHitTest(&hit) < 0 || hit.iItem < 0)
    return;
  const int row = hit.iItem;
  const int column = hit.iSubItem;
  // A second click on the current cell edits it; the first only makes it current.
  if (row == m_currentRow && column == m_currentColumn)
    BeginCellEdit(row, column, 0);
  FocusRow(row);
  const int previous = m_currentRow;
  m_currentRow = row;
  m_currentColumn = column;
  if (previous != -1 && previous != row)
    RedrawRow(previous);
  RedrawRow(row);
}

void CCellTableView::OnRButtonDown(UINT nFlags, CPoint point)
{
  CListView::OnRButtonDown(nFlags, point);
  LVHITTESTINFO hit{};
  hit.pt = point;
  if (GetListCtrl().SubItemHitTest(&hit) < 0 || hit.iItem < 0)
    return;
  // A right click doesn't move the current cell: on another row, the marks the control has just
  // set are removed again.
  if (hit.iItem == m_currentRow)
    FocusRow(hit.iItem);
  else
    ClearRowMarks(hit.iItem);
}

// Taking the focus first closes an open editor, which commits its text as it loses the focus.
void CCellTableView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
  if (::GetFocus() != m_hWnd)
    SetFocus();
  CListView::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CCellTableView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
  // An editor stays where it was placed while the rows move, so one left open would end up over
  // another cell.
  if (::GetFocus() != m_hWnd)
    SetFocus();
  CListView::OnVScroll(nSBCode, nPos, pScrollBar);
}

// ----- Keyboard -------------------------------------------------------------------------------

void CCellTableView::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
  CListView::OnKeyUp(nChar, nRepCnt, nFlags);
  const int last = LastColumn();
  switch (nChar) {
  case VK_RIGHT:
  case VK_LEFT:
  case VK_TAB: {
    // The direction is settled when Tab is released, so Shift must still be down then to go back.
    // With a last column of 5, Right from 5 gives 0 and Left from 0 gives 5; the row stays the
    // same.
    const bool back = nChar == VK_LEFT || (nChar == VK_TAB && m_shiftHeld);
    if (back)
      m_currentColumn = m_currentColumn <= 0 ? last : m_currentColumn - 1;
    else
      m_currentColumn = m_currentColumn >= last ? 0 : m_currentColumn + 1;
    // The row shows the moved cell at once (Tab as the arrows do).
    RedrawRow(m_currentRow);
    break;
  }
  case VK_UP:
  case VK_DOWN:
  case VK_PRIOR:
  case VK_NEXT:
  case VK_HOME:
  case VK_END: {
    const int previous = m_currentRow;
    // The new row is read from the list's selection mark, not counted here. A mark of -1 means no
    // current row, which RedrawRow and FocusRow both ignore.
    m_currentRow = GetListCtrl().GetSelectionMark();
    if (previous != m_currentRow && previous != -1)
      RedrawRow(previous);
    RedrawRow(m_currentRow);
    break;
  }
  case VK_SHIFT:
    m_shiftHeld = false;
    return;
  case VK_F2:
    if (m_currentRow >= 0)
      BeginCellEdit(m_currentRow, m_currentColumn, 0);
    return;
  default:
    if (m_currentRow < 0)
      return;
    ClearRowMarks(0);
    break;
  }
  FocusRow(m_currentRow);
}

void CCellTableView::OnListKeyDown(NMHDR* pNMHDR, LRESULT* pResult)
{
  const auto* key = reinterpret_cast<NMLVKEYDOWN*>(pNMHDR);
  if (m_currentRow >= 0) {
    ClearRowMarks(0);
    FocusRow(m_currentRow);
  }
  // OnKeyUp clears this flag when Shift is released; in between, it tells Shift+Tab from Tab.
  if (key->wVKey == VK_SHIFT)
    m_shiftHeld = true;
  *pResult = 0;
}

void CCellTableView::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
  CListView::OnChar(nChar, nRepCnt, nFlags);
  if (m_currentRow < 0)
    return;
  // Enter, Escape, Tab and Backspace also arrive as characters (13, 27, 9 and 8) but aren't
  // printable, so they open no editor. A space is printable and does.
  if (std::iswprint(static_cast<wint_t>(nChar)))
    BeginCellEdit(m_currentRow, m_currentColumn, static_cast<wchar_t>(nChar));
  ClearRowMarks(0);
  FocusRow(m_currentRow);
}

// ----- Painting -------------------------------------------------------------------------------

void CCellTableView::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult)
{
  auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
  // The control sends the item and subitem stages only when the stage before asked for them, so
  // both intermediate answers are needed to reach the cells.
  switch (draw->nmcd.dwDrawStage) {
  case CDDS_PREPAINT:
    *pResult = CDRF_NOTIFYITEMDRAW;
    return;
  case CDDS_ITEMPREPAINT:
    *pResult = CDRF_NOTIFYSUBITEMDRAW;
    return;
  case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
    // Both colours are set for every cell, because a colour set for one subitem would carry over
    // to the next.
    draw->clrText = RGB(0, 0, 0);
    draw->clrTextBk = CellBackground(static_cast<int>(draw->nmcd.dwItemSpec), draw->iSubItem);
    *pResult = CDRF_DODEFAULT;
    return;
  default:
    *pResult = CDRF_DODEFAULT;
  }
}

// ----- Editors --------------------------------------------------------------------------------

void CCellTableView::BeginCellEdit(int row, int column, wchar_t typed)
{
  // The row is loaded only for an editable cell, and before the hooks below are asked for its
  // choices or initial text.
  if (!CellEditable(row, column) || !LoadEditRow(row))
    return;
  CStringList choices;
  int selected = 0;
  // A choice cell opens its list whatever was typed; the character is dropped.
  if (CellChoices(row, column, choices, selected)) {
    ShowCellList(row, column, &choices, selected);
    return;
  }
  CString text;
  if (typed)
    text.Format(L"%c", typed);
  EditCell(column, row, text, CellValidation(row, column), typed != 0);
}

bool CCellTableView::CellEditorRect(CListCtrl& list, CWnd& view, int row, int column, CRect& rect)
{
  CHeaderCtrl* header = list.GetHeaderCtrl();
  if (!list.EnsureVisible(row, TRUE) || !header || column < 0 || column >= header->GetItemCount())
    return false;
  // The cell's left edge is the sum of the widths before it, which holds while the columns are
  // shown in index order.
  int offset = 0;
  for (int c = 0; c < column; ++c)
    offset += list.GetColumnWidth(c);
  list.GetItemRect(row, &rect, LVIR_BOUNDS);
  CRect client;
  view.GetClientRect(&client);
  // A cell left of the client or beyond its right edge is scrolled in first; the row's bounds
  // are read again, as the list may scroll less than asked at the ends of its range.
  if (offset + rect.left < 0 || offset + rect.left > client.right) {
    // With columns 100 wide and the list scrolled by 120, column 1 starts at 100 - 120 = -20;
    // scrolling by -20 brings its left edge to 0.
    list.Scroll(CSize(offset + rect.left, 0));
    list.GetItemRect(row, &rect, LVIR_BOUNDS);
  }
  rect.left += offset + 4;
  rect.right = rect.left + list.GetColumnWidth(column) - 3;
  if (rect.right > client.right)
    rect.right = client.right;
  return true;
}

CInPlaceEdit* CCellTableView::CreateCellEdit(CListCtrl& list, CWnd& view, int row, int column, const CString& text,
                                             inplaceEdit_validation validation, bool typed, const CRect& rect)
{
  // Only the format is asked for. It can hold other flags besides the alignment, hence the mask in
  // the comparisons below.
  LVCOLUMN lvc{};
  lvc.mask = LVCF_FMT;
  list.GetColumn(column, &lvc);
  DWORD justify = ES_LEFT;
  if ((lvc.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT)
    justify = ES_RIGHT;
  else if ((lvc.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER)
    justify = ES_CENTER;
  // The editor owns itself: it deletes itself once it has reported.
  auto* edit = new CInPlaceEdit(row, column, text, validation);
  if (typed)
    edit->SetSelectAll(0);
  if (!edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | justify, rect, &view, kEditorId)) {
    delete edit;
    return nullptr;
  }
  // SetSel needs the window, so it follows Create. Equal ends select nothing: after a typed 1, a 2
  // makes "12", where a selected 1 would be replaced.
  if (typed) {
    const int end = text.GetLength();
    edit->SetSel(end, end);
  }
  // The caller doesn't own the result and must not use it after the edit has ended.
  return edit;
}

CInPlaceEdit* CCellTableView::EditCell(int column, int row, const CString& text, inplaceEdit_validation validation,
                                       bool typed)
{
  CRect rect;
  if (!CellEditorRect(GetListCtrl(), *this, row, column, rect))
    return nullptr;
  const CString initial = text.IsEmpty() ? InitialEditText(row, column) : text;
  return CreateCellEdit(GetListCtrl(), *this, row, column, initial, validation, typed, rect);
}

CInPlaceComboBox* CCellTableView::CreateCellList(CListCtrl& list, CWnd& view, int row, int column,
                                                 CStringList* choices, int selected, const CRect& rect,
                                                 int itemHeight)
{
  // The list owns itself as the edit does.
  auto* combo = new CInPlaceComboBox(row, column, choices, selected);
  if (!combo->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER | CBS_DROPDOWNLIST, rect, &view, kEditorId)) {
    delete combo;
    return nullptr;
  }
  // Index -1 addresses the selection field, not the items of the list.
  combo->SetItemHeight(-1, std::max(1, itemHeight));
  combo->SetDroppedWidth(static_cast<UINT>(list.GetColumnWidth(column)));
  return combo;
}

CInPlaceComboBox* CCellTableView::ShowCellList(int row, int column, CStringList* choices, int selected)
{
  CRect rect;
  if (!CellEditorRect(GetListCtrl(), *this, row, column, rect))
    return nullptr;
  // About six rows deep when dropped.
  const int rowHeight = std::max(1, static_cast<int>(rect.Height()));
  // A drop-down combo box's creation height includes its dropped list. A row 17 high gives 6 * 17
  // = 102.
  rect.bottom = rect.top + 6 * rowHeight;
  return CreateCellList(GetListCtrl(), *this, row, column, choices, selected, rect, rowHeight);
}

bool CCellTableView::AcceptedEditText(const NMLVDISPINFOW& info, int rowCount, CString& text)
{
  const LVITEMW& item = info.item;
  // The row is checked against the present count, as rows may have gone since the editor opened.
  if (item.iItem < 0 || item.iItem >= rowCount)
    return false;
  text = item.pszText ? CString(item.pszText) : CString();
  if (!text.IsEmpty())
    return true;
  // Only a refused text says so; a cancel and an accepted empty text change nothing.
  if (item.state == inplaceEnd_Refused)
    AfxMessageBox(velmora::ResourceString(IDS_LTX_INVALID_ENTRY), MB_ICONEXCLAMATION);
  return false;
}

double CCellTableView::CellDistance(const CQuantityUnits& units, const CString& text)
{
  if (units.HorizontalDistance() != hdist_FeetInches)
    return units.ParseDistance(text.GetString());
  if (text.IsEmpty())
    return GEO_UNSET;
  // "5.5" is five and a half feet, about 1.676 m, not five feet five inches.
  const double feet = quantity_text::LeadingNumber(text.GetString());
  return std::isfinite(feet) ? units.HDistanceToMetres(feet) : GEO_UNSET;
}

double CCellTableView::CellVDistance(const CQuantityUnits& units, const CString& text)
{
  // The vertical unit is tested by itself, since it is a separate setting from the horizontal one.
  if (units.VerticalDistance() != vdist_FeetInches)
    return units.ParseVDistance(text.GetString());
  if (text.IsEmpty())
    return GEO_UNSET;
  const double feet = quantity_text::LeadingNumber(text.GetString());
  return std::isfinite(feet) ? units.VDistanceToMetres(feet) : GEO_UNSET;
}

// MFC also routes menu-state updates and handler look-ups through here; the CN_COMMAND and
// pHandlerInfo tests keep those from closing an editor.
BOOL CCellTableView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
  // Undo and Redo read another project in under the rows: an editor still open would end on its
  // row afterwards and give its text to whichever element the row then shows. It ends first, as
  // before Insert and Delete, and its text is the last change.
  if (nCode == CN_COMMAND && !pHandlerInfo && (nID == ID_EDIT_UNDO || nID == ID_EDIT_REDO))
    EndOpenCellEdit(*this);
  return CListView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CCellTableView::EndOpenCellEdit(CWnd& view)
{
  // Does nothing unless a child of the view has the focus. SetFocus delivers the loss of focus
  // before it returns, so the editor is told before the caller goes on.
  const HWND focus = ::GetFocus();
  if (focus && ::IsChild(view.m_hWnd, focus))
    view.SetFocus();
}

void CCellTableView::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
  *pResult = 0;
  const auto* info = reinterpret_cast<NMLVDISPINFOW*>(pNMHDR);
  CString text;
  if (AcceptedEditText(*info, RowCount(), text))
    ApplyCellEdit(info->item.iItem, info->item.iSubItem, text);
}
