/*
 * Runs a report list whose rows can be sorted, searched, edited in place, owner-drawn and selected
 * through a popup menu. Sorting reorders an array of tags, not the control's items:
 * InitialiseItemList builds one tag per row, SortItemList fills and sorts them, and GetItemIndex
 * and GetListIndex translate between displayed rows and item numbers. A mouse press fills the
 * click record and the range, which label editing and the menu commands read afterwards. The
 * parent window takes part by message: it supplies the choices for a cell and receives finished
 * edits and range selections.
 */
#include "pemrin/ListCtrl.h"

#include "pemrin/CellEditorKeys.h"
#include "pemrin/ComboBox.h"
#include "pemrin/ControlFonts.h"
#include "pemrin/PemrinStrings.h"
#include "pemrin/ProgressCtrl.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/MessageMap.h"
#include "zentha/DrawingHelpers.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

// Pixels of this colour in the arrow bitmaps count as transparent, both when they are copied and
// when the image list builds its masks.
constexpr COLORREF kArrowKey = RGB(128, 128, 0);
// The list being sorted on this thread: the sort's comparator reaches its compare function here.
thread_local const VU21ListCtrl* t_sorting = nullptr;

} // namespace

// ----- CLVEdit ----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CLVEdit, CEdit)
ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

void CLVEdit::OnWindowPosChanging(WINDOWPOS* lpwndpos)
{
  // The list control places its label editor over the first column. Overwriting the position at
  // each move keeps the editor on the cell that OnBeginLabelEdit chose; the size is left as asked.
  lpwndpos->x = m_x;
  lpwndpos->y = m_y;
  CEdit::OnWindowPosChanging(lpwndpos);
}

BOOL CLVEdit::PreTranslateMessage(MSG* pMsg)
{
  // Taken here, before the dialog's own key handling, where Enter and Escape would press the
  // default or Cancel button instead of ending the cell's edit.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
    return cell_editor::DispatchDirectly(pMsg);
  return CEdit::PreTranslateMessage(pMsg);
}

// ----- VU21ListCtrl -----------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(VU21ListCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(VU21ListCtrl, CListCtrl)
ON_WM_LBUTTONDOWN()
ON_WM_VSCROLL()
ON_NOTIFY_REFLECT(LVN_BEGINLABELEDITW, &VU21ListCtrl::OnBeginLabelEdit)
ON_NOTIFY_REFLECT(LVN_ENDLABELEDITW, &VU21ListCtrl::OnEndLabelEdit)
ON_NOTIFY_REFLECT_EX(NM_CLICK, &VU21ListCtrl::OnClickList)
ON_WM_PAINT()
ON_WM_KILLFOCUS()
ON_WM_SETFOCUS()
ON_WM_CONTEXTMENU()
ON_WM_TIMER()
ON_WM_DRAWITEM_REFLECT()
END_MESSAGE_MAP()

VU21ListCtrl::VU21ListCtrl() : m_contextMenu(nullptr) {}

VU21ListCtrl::~VU21ListCtrl()
{
  m_comboColumns.clear();
  m_comboIgnoredRows.clear();
  DeleteTags();
  m_contextMenu.DestroyMenu();
  // GDI does not delete a bitmap that is still selected into a device context, so the old one goes
  // back and the context is deleted before m_comboArrow is.
  if (m_comboArrowDC) {
    ::SelectObject(m_comboArrowDC, m_comboArrowOld);
    ::DeleteDC(m_comboArrowDC);
  }
  m_comboArrow.DeleteObject();
  m_arrowUp.DeleteObject();
  m_arrowDown.DeleteObject();
  m_sortArrows.DeleteImageList();
  m_menuFont.DeleteObject();
}

void VU21ListCtrl::DeleteTags()
{
  // The array holds plain pointers owned by this list, so emptying it alone would leak the tags.
  for (INT_PTR i = 0; i < m_tags.GetSize(); ++i)
    delete m_tags[i];
  m_tags.RemoveAll();
}

int VU21ListCtrl::ColumnCount() const
{
  CHeaderCtrl* header = GetHeaderCtrl();
  return header ? header->GetItemCount() : 0;
}

int VU21ListCtrl::ColumnWidth(int column) const
{
  LVCOLUMN col{};
  col.mask = LVCF_WIDTH;
  return GetColumn(column, &col) ? col.cx : 0;
}

// ----- Tags and sorting -------------------------------------------------------------------------------

int VU21ListCtrl::InitialiseItemList(GenerateSortValueFunction generator, CompareItemsFunction compare)
{
  // The tags go first, so ResetSort finds none to rewrite and just clears the sort column, the key
  // and the header arrows.
  DeleteTags();
  ResetSort();
  if (ColumnCount() == 0)
    return 0;
  // A null function keeps the one set earlier, which is what RefreshItemList relies on.
  if (generator)
    m_generator = generator;
  if (compare)
    m_compare = compare;
  CreateSortIcons();
  m_tagsMissing = false;
  const int rows = GetItemCount();
  for (int row = 0; row < rows; ++row) {
    auto* tag = new (std::nothrow) LISTCTRL_ITEM_TAG;
    // Without memory for every tag the list keeps none. m_tagsMissing then makes GetItemIndex and
    // GetListIndex return their argument unchanged and SortItemList refuse with a message. The
    // result is still 1.
    if (!tag) {
      m_tagsMissing = true;
      DeleteTags();
      m_sortColumn = 0;
      break;
    }
    tag->listIndex = row;
    m_tags.Add(tag);
  }
  return 1;
}

int VU21ListCtrl::InitialiseItemListEx(GenerateSortValueExFunction generator, CompareItemsFunction compare,
                                       BkColorFunction colour)
{
  m_generatorEx = generator;
  // From here on SortValue ignores m_generator, even when the generator given here is null; the
  // sort values are then empty.
  m_useDataGenerator = true;
  m_colour = colour;
  return InitialiseItemList(nullptr, compare);
}

// Rebuilds the tags with the functions already set. It has to follow a change in the number of
// rows, because sorting works on the existing tags and adds none. Any sort in force is dropped.
int VU21ListCtrl::RefreshItemList()
{
  return InitialiseItemList(nullptr, nullptr);
}

void VU21ListCtrl::ResetSort()
{
  // 0 means unsorted, n means column n - 1 in the compare function's order, and -n the same column
  // reversed. The generators receive this 1-based number as well. INT_MAX as the key means that
  // the column itself supplies the sort values.
  m_sortColumn = 0;
  m_sortKey = INT_MAX;
  for (INT_PTR i = 0; i < m_tags.GetSize(); ++i) {
    LISTCTRL_ITEM_TAG* tag = m_tags[i];
    tag->listIndex = static_cast<int>(i);
    tag->sortValue.Empty();
    tag->sortColumn = 0;
    tag->sortKey = INT_MAX;
  }
  SetSortIcon();
}

CString VU21ListCtrl::SortValue(int item, int column) const
{
  if (m_useDataGenerator)
    return m_generatorEx ? m_generatorEx(m_sortData, item, column) : CString();
  return m_generator ? m_generator(item, column) : CString();
}

int VU21ListCtrl::SortItemList(void* data, int column, int key)
{
  m_sortData = data;
  return SortItemList(column, key, 1);
}

int VU21ListCtrl::SortItemList(int column, int key, int byClick)
{
  // A label edit still open (a header click leaves it open) belongs to the row it was opened on:
  // it ends there with its text before the rows move under it. Enter ends it at once; the focus
  // leaving it would end it only after the sort.
  if (CEdit* edit = m_hWnd ? GetEditControl() : nullptr)
    edit->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  if (m_tagsMissing) {
    V21MessageBoxB(0, IDS_V21LIST_NO_MEMORY, MB_ICONERROR, GetParent());
    return 0;
  }
  const int n = std::abs(column);
  if (n == 0 || n > ColumnCount())
    return 0;
  // With byClick set, repeated requests for column 2 give 2, then -2, then 2 again or, with
  // m_resetOnClick, no sort at all. With byClick 0 the sort column and direction in force stay, so
  // the rows can be sorted afresh without turning round.
  if (byClick) {
    if (column == m_sortColumn) {
      m_sortColumn = -column;
    } else if (!m_resetOnClick || column + m_sortColumn != 0) {
      m_sortColumn = column;
    } else {
      // Asked for the column sorted the other way: the rows go back to their own order.
      ResetSort();
      return 1;
    }
  }
  VU21WaitCursor wait;
  m_sortKey = key;
  for (INT_PTR i = 0; i < m_tags.GetSize(); ++i) {
    LISTCTRL_ITEM_TAG* tag = m_tags[i];
    const int item = static_cast<int>(i);
    // The generator is asked by item number, so every sort starts from the rows' own order and not
    // from the previous result.
    tag->listIndex = item;
    tag->sortColumn = m_sortColumn;
    // Any other key takes the place of the column number for both the generator and the compare
    // function. The rows can thus be ordered by something other than the column asked for, while
    // m_sortColumn still decides the direction and the header arrow.
    if (key == INT_MAX) {
      tag->sortValue = SortValue(item, n);
      tag->sortKey = INT_MAX;
    } else {
      tag->sortValue = SortValue(item, key);
      tag->sortKey = key;
    }
  }
  // Only tag pointers move. If items 0, 1 and 2 have the values C, A and B, an alphabetical sort
  // leaves listIndex as 1, 2, 0, so GetItemIndex(0) is 1 and GetListIndex(0) is 2. qsort promises
  // no particular order for equal values.
  if (m_compare && m_tags.GetSize() > 1) {
    // qsort has no argument for context, hence the thread variable. The former value is put back
    // so that a sort started from within another list's comparison does not lose the outer list.
    const VU21ListCtrl* outer = t_sorting;
    t_sorting = this;
    std::qsort(m_tags.GetData(), static_cast<size_t>(m_tags.GetSize()), sizeof(LISTCTRL_ITEM_TAG*),
               &VU21ListCtrl::CompareItems);
    t_sorting = outer;
  }
  SetSortIcon();
  return 1;
}

// qsort passes pointers to the array's elements, which are tag pointers themselves, hence the
// double indirection. The first tag can speak for both on column, key and direction, since
// SortItemList writes the same ones to every tag. A negative sort column turns the result round.
int VU21ListCtrl::CompareItems(const void* a, const void* b)
{
  const LISTCTRL_ITEM_TAG* first = *static_cast<LISTCTRL_ITEM_TAG* const*>(a);
  const LISTCTRL_ITEM_TAG* second = *static_cast<LISTCTRL_ITEM_TAG* const*>(b);
  const int column = first->sortKey == INT_MAX ? std::abs(first->sortColumn) : first->sortKey;
  const int result = t_sorting->m_compare(column, &first->sortValue, &second->sortValue);
  return first->sortColumn < 0 ? -result : result;
}

void VU21ListCtrl::GetSortParameters(int& column, int& key) const
{
  column = m_sortColumn;
  key = m_sortKey;
}

// Maps a displayed row to its item number. A row outside the tags gives -1, except when the tags
// could not be allocated: the order is then the items' own.
int VU21ListCtrl::GetItemIndex(int row) const
{
  if (row >= 0 && row < m_tags.GetSize())
    return m_tags[row]->listIndex;
  return m_tagsMissing ? row : -1;
}

// The reverse of GetItemIndex. It searches the tags one by one, so calling it for each item of a
// long list costs quadratic time.
int VU21ListCtrl::GetListIndex(int item) const
{
  if (m_tagsMissing)
    return item;
  for (INT_PTR i = 0; i < m_tags.GetSize(); ++i)
    if (m_tags[i]->listIndex == item)
      return static_cast<int>(i);
  return -1;
}

void VU21ListCtrl::SetSortIcon()
{
  CHeaderCtrl* header = GetHeaderCtrl();
  if (!header)
    return;
  const int count = header->GetItemCount();
  for (int i = 0; i < count; ++i) {
    HDITEM item{};
    item.mask = HDI_FORMAT | HDI_IMAGE;
    header->GetItem(i, &item);
    // Headers count from 0 and sort columns from 1: with m_sortColumn at -3, header 2 gets the
    // down arrow and every other header loses its image.
    if (m_sortColumn == 0 || (m_sortColumn != i + 1 && m_sortColumn != -(i + 1))) {
      item.fmt = HDF_STRING;
    } else {
      item.iImage = m_sortColumn == i + 1 ? m_arrowUpImage : m_arrowDownImage;
      item.fmt = HDF_STRING | HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
    }
    header->SetItem(i, &item);
  }
}

void VU21ListCtrl::CreateSortIcons()
{
  // The images are made once and kept, since InitialiseItemList comes here each time the tags are
  // rebuilt.
  if (m_sortArrows.GetSafeHandle())
    return;
  m_sortArrows.Create(9, 5, ILC_COLOR | ILC_MASK, 2, 0);
  if (LoadArrowBitmap(IDB_V21LIST_SORT_UP, m_arrowUp))
    m_arrowUpImage = m_sortArrows.Add(&m_arrowUp, kArrowKey);
  if (LoadArrowBitmap(IDB_V21LIST_SORT_DOWN, m_arrowDown))
    m_arrowDownImage = m_sortArrows.Add(&m_arrowDown, kArrowKey);
  if (CHeaderCtrl* header = GetHeaderCtrl())
    header->SetImageList(&m_sortArrows);
}

BOOL VU21ListCtrl::LoadArrowBitmap(UINT resourceId, CBitmap& bitmap)
{
  CBitmap source;
  if (!source.LoadBitmap(resourceId))
    return 0;
  BITMAP info{};
  source.GetBitmap(&info);
  CClientDC dc(this);
  bitmap.CreateCompatibleBitmap(&dc, info.bmWidth, info.bmHeight);
  HDC target = ::CreateCompatibleDC(dc.GetSafeHdc());
  HDC from = ::CreateCompatibleDC(dc.GetSafeHdc());
  // Both old bitmaps are kept to be selected back at the end. A bitmap can be selected into only
  // one device context at a time, and the finished one is needed again for the image list.
  HGDIOBJ oldTarget = ::SelectObject(target, bitmap.GetSafeHandle());
  HGDIOBJ oldFrom = ::SelectObject(from, source.GetSafeHandle());
  // The button face colour is laid down first, so that it shows wherever the copy below leaves out
  // pixels of the key colour.
  RECT all{0, 0, info.bmWidth, info.bmHeight};
  ::FillRect(target, &all, ::GetSysColorBrush(COLOR_BTNFACE));
  _transparentblt(target, 0, 0, info.bmWidth, info.bmHeight, from, 0, 0, info.bmWidth, info.bmHeight, kArrowKey);
  ::SelectObject(target, oldTarget);
  ::SelectObject(from, oldFrom);
  ::DeleteDC(target);
  ::DeleteDC(from);
  return 1;
}

// ----- Columns ----------------------------------------------------------------------------------------

bool VU21ListCtrl::Contains(const std::vector<int>& list, int value)
{
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Adds a value only if it is absent, so the list holds no duplicates and erasing one entry is
// enough to remove it. Asking for the state already in force changes nothing.
void VU21ListCtrl::Toggle(std::vector<int>& list, int value, bool on)
{
  auto it = std::find(list.begin(), list.end(), value);
  if (on && it == list.end())
    list.push_back(value);
  else if (!on && it != list.end())
    list.erase(it);
}

void VU21ListCtrl::SetComboColumn(int column, bool on)
{
  // The first call, whichever way it switches, loads the arrow and turns on owner drawing, so the
  // list window must exist by then. The flag is set before the load, so a bitmap that fails to
  // load is not tried again; DrawItem checks for it before drawing.
  if (!m_comboArrowLoaded) {
    m_comboArrowLoaded = true;
    CClientDC dc(this);
    m_comboArrowDC = ::CreateCompatibleDC(dc.GetSafeHdc());
    if (m_comboArrow.LoadBitmap(IDB_V21LIST_COMBO_ARROW))
      m_comboArrowOld = ::SelectObject(m_comboArrowDC, m_comboArrow.GetSafeHandle());
    ModifyStyle(0, LVS_OWNERDRAWFIXED);
  }
  Toggle(m_comboColumns, column, on);
}

void VU21ListCtrl::IgnoreComboColumnRow(int row, bool on)
{
  Toggle(m_comboIgnoredRows, row, on);
}

void VU21ListCtrl::SetEditableColumn(int column, bool on)
{
  Toggle(m_editableColumns, column, on);
}

// A row on the ignored list has no combo cells, whatever its columns say.
bool VU21ListCtrl::IsComboSubItem(int row, int column) const
{
  return Contains(m_comboColumns, column) && !Contains(m_comboIgnoredRows, row);
}

void VU21ListCtrl::ResizeColumn(int column, int width)
{
  LVCOLUMN col{};
  col.mask = LVCF_WIDTH;
  GetColumn(column, &col);
  col.cx = width;
  SetColumn(column, &col);
}

CSize VU21ListCtrl::GetTextSize(CString text)
{
  CClientDC dc(this);
  // A new client context starts with the system font, so the list's own font is selected for
  // measuring and the former one put back before the context is released.
  CFont* old = dc.SelectObject(GetFont());
  const CSize size = dc.GetTextExtent(text);
  dc.SelectObject(old);
  return size;
}

// ----- Search -----------------------------------------------------------------------------------------

void VU21ListCtrl::BuildSearchIndex(search_Direction direction)
{
  const int count = GetItemCount();
  // Each direction passes through one position off the list before it wraps. With 3 rows, next
  // runs 0, 1, 2, 3, 0 and previous runs 2, 1, 0, -1, 2.
  if (direction == search_Next)
    m_searchIndex = m_searchIndex < 0 || m_searchIndex >= count ? 0 : m_searchIndex + 1;
  else
    m_searchIndex = m_searchIndex < 0 ? count - 1 : m_searchIndex - 1;
}

// Finds a cell containing the text, ignoring case and blanks around the text. The search goes on
// from the last position, so repeated calls step from match to match. An empty text or list gives
// -1 and leaves the position alone.
int VU21ListCtrl::FindItem(CString text, int column, search_Direction direction)
{
  text.Trim();
  const int count = GetItemCount();
  if (text.IsEmpty() || count == 0)
    return -1;
  text.MakeUpper();
  const int start = m_searchIndex;
  // One step more than there are rows, because the position off the list uses one up. From row 1
  // of 3, next tries 2, 3, 0 and 1, so the starting row is tested last and a sole match is found
  // again.
  for (int step = 0; step <= count; ++step) {
    BuildSearchIndex(direction);
    if (m_searchIndex >= 0 && m_searchIndex < count) {
      CString cell = GetItemText(m_searchIndex, column);
      cell.MakeUpper();
      if (cell.Find(text) >= 0)
        return m_searchIndex;
    }
    if (m_searchIndex == start)
      break;
  }
  return -1;
}

// ----- Geometry ---------------------------------------------------------------------------------------

bool VU21ListCtrl::HitTestEx(CPoint& point, int* row, int* column) const
{
  const int hit = HitTest(point, nullptr);
  // Both results are written before the tests below, so after a false return the row may still be
  // a real one, with column 0.
  if (row)
    *row = hit;
  if (column)
    *column = 0;
  if ((GetStyle() & LVS_TYPEMASK) != LVS_REPORT || hit < 0)
    return false;
  CRect bounds;
  GetItemRect(hit, &bounds, LVIR_BOUNDS);
  if (!bounds.PtInRect(point))
    return false;
  const int columns = ColumnCount();
  // The row's left edge goes negative when the list is scrolled sideways, which keeps the sums
  // right. With left at -30 and widths 100 and 50, x = 80 lies in column 1, which runs from 70 to
  // 120. A point exactly on a border belongs to the column on its left.
  int left = bounds.left;
  for (int c = 0; c < columns; ++c) {
    const int width = ColumnWidth(c);
    if (point.x >= left && point.x <= left + width) {
      if (column)
        *column = c;
      return true;
    }
    left += width;
  }
  return false;
}

// Gives the cell in client coordinates and may scroll the list sideways to do so. Top and bottom
// come from the row, left and right from ScrollToView. The row must already be in view, as nothing
// here scrolls vertically.
void VU21ListCtrl::CalculateCellRect(int column, int row, CRect& rect)
{
  GetItemRect(row, &rect, LVIR_BOUNDS);
  CRect client;
  GetClientRect(&client);
  if (rect.right > client.right)
    rect.right = client.right;
  ScrollToView(column, rect);
}

void VU21ListCtrl::ScrollToView(int column, CRect& rect)
{
  int left = rect.left;
  for (int c = 0; c < column; ++c)
    left += ColumnWidth(c);
  const int width = ColumnWidth(column);
  CRect client;
  GetClientRect(&client);
  // In a client area 300 wide, a column 100 wide starting at 250 scrolls by 50 and ends up at 200
  // to 300. A column starting outside the area, say at -40, scrolls by -40 and begins at the left
  // edge.
  int scroll = 0;
  if (left >= client.left && left < client.right) {
    if (left + width > client.right)
      scroll = left + width - client.right;
  } else {
    scroll = left - client.left;
  }
  if (scroll != 0)
    Scroll(CSize(scroll, 0));
  rect.left = left - scroll;
  rect.right = rect.left + width;
}

// ----- Drawing ----------------------------------------------------------------------------------------

void VU21ListCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
  HDC dc = dis->hDC;
  const int row = static_cast<int>(dis->itemID);
  LVITEM item{};
  item.mask = LVIF_IMAGE | LVIF_STATE;
  item.iItem = row;
  item.stateMask = 0xFFFF;
  GetItem(&item);
  const bool focus = ::GetFocus() == m_hWnd;
  // A selected row loses its highlight while the focus is elsewhere, unless the list has the style
  // that always shows the selection. This is why focus changes have to repaint rows.
  const bool selected = (item.state & LVIS_DROPHILITED) ||
                        ((item.state & LVIS_SELECTED) && (focus || (GetStyle() & LVS_SHOWSELALWAYS)));
  CRect bounds, label, icon;
  GetItemRect(row, &bounds, LVIR_BOUNDS);
  GetItemRect(row, &label, LVIR_LABEL);
  GetItemRect(row, &icon, LVIR_ICON);
  const CString first = GetItemText(row, 0);
  // The saved state brings back the caller's colours, background mode and clipping at the end.
  const int saved = ::SaveDC(dc);
  SIZE space{};
  ::GetTextExtentPoint32W(dc, L" ", 1, &space);
  // Two spaces of the current font. With a space 3 wide, the first column's text starts 3 pixels
  // into its label and the other columns' text 6 pixels into their cells.
  const int margin = space.cx * 2;

  CRect client;
  GetClientRect(&client);
  CRect highlight(label.left, bounds.top, client.right, bounds.bottom);
  COLORREF rowText = ::GetTextColor(dc);
  if (selected) {
    rowText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    ::SetBkColor(dc, ::GetSysColor(COLOR_HIGHLIGHT));
    ::FillRect(dc, &highlight, ::GetSysColorBrush(COLOR_HIGHLIGHT));
    // OnLButtonDown compares against this to tell a click on a row already drawn as selected,
    // which may open the choices, from one that merely selects the row.
    m_lastSelectedRow = row;
  } else {
    ::FillRect(dc, &highlight, ::GetSysColorBrush(COLOR_WINDOW));
  }
  ::SetTextColor(dc, rowText);
  ::SetBkMode(dc, TRANSPARENT);

  // Keeps images and text of the first column from spilling into the next; the text is drawn with
  // DT_NOCLIP, so only this region cuts it off.
  const int firstWidth = ColumnWidth(0);
  ::IntersectClipRect(dc, bounds.left, bounds.top, bounds.left + firstWidth, bounds.bottom);
  if (item.state & LVIS_STATEIMAGEMASK) {
    // Bits 12 to 15 hold a state image number counted from 1, with 0 for none: 0x2000 gives index
    // 1, the second image.
    const int image = static_cast<int>((item.state & LVIS_STATEIMAGEMASK) >> 12) - 1;
    if (CImageList* states = GetImageList(LVSIL_STATE))
      ::ImageList_Draw(states->m_hImageList, image, dc, bounds.left, bounds.top, ILD_TRANSPARENT);
  }
  if (CImageList* small = GetImageList(LVSIL_SMALL))
    ::ImageList_Draw(small->m_hImageList, item.iImage, dc, icon.left, icon.top,
                     ILD_TRANSPARENT | (selected ? ILD_BLEND50 : 0) | (item.state & LVIS_OVERLAYMASK));
  CRect text(label.left + margin / 2, label.top, label.right - margin, label.bottom);
  ::DrawTextW(dc, first.GetString(), first.GetLength(), &text,
              DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP | DT_END_ELLIPSIS);

  // The first column's clipping has to be lifted before the new one is set, since intersecting can
  // only shrink a region. The row may now be drawn as far as the client area's right edge.
  bounds.right = highlight.right;
  ::SelectClipRgn(dc, nullptr);
  ::IntersectClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
  if ((item.state & LVIS_FOCUSED) && focus)
    ::DrawFocusRect(dc, &highlight);

  // Starts as column 0, and each turn of the loop begins where the last cell ended: widths 100, 60
  // and 40 put column 1 at 100 to 160 and column 2 at 160 to 200. GetColumn fails past the last
  // column and ends the loop.
  CRect cell(bounds.left, bounds.top, bounds.left + firstWidth, bounds.bottom);
  LVCOLUMN col{};
  col.mask = LVCF_FMT | LVCF_WIDTH;
  for (int n = 1; GetColumn(n, &col); ++n) {
    cell.left = cell.right;
    cell.right = cell.left + col.cx;
    COLORREF textColour = rowText;
    if (!selected) {
      // The colour function gets the window colour to start from and may replace it; when it
      // returns true the text takes a contrasting colour. It is not asked for column 0 or for
      // selected rows.
      COLORREF colour = ::GetSysColor(COLOR_WINDOW);
      if (m_colour && m_colour(m_sortData, row, n, colour))
        textColour = _complementarycolor(colour);
      HBRUSH brush = ::CreateSolidBrush(colour);
      ::FillRect(dc, &cell, brush);
      ::DeleteObject(brush);
    }
    // Tested only after the background is painted, so empty cells still get their colour.
    const CString value = GetItemText(row, n);
    if (value.IsEmpty())
      continue;
    ::SetTextColor(dc, textColour);
    CRect box(cell.left + margin, cell.top, cell.right - margin, cell.bottom);
    const int align = col.fmt & LVCFMT_JUSTIFYMASK;
    const UINT format = align == LVCFMT_RIGHT ? DT_RIGHT : align == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
    ::DrawTextW(dc, value.GetString(), value.GetLength(), &box,
                format | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    // SRCAND leaves the background untouched under the bitmap's white pixels and keeps its black
    // ones, so the arrow needs no mask.
    if (m_drawComboFocusArrow && (item.state & LVIS_FOCUSED) && focus && IsComboSubItem(row, n) &&
        m_comboArrow.GetSafeHandle()) {
      BITMAP arrow{};
      m_comboArrow.GetBitmap(&arrow);
      ::BitBlt(dc, box.right - arrow.bmWidth, box.top, arrow.bmWidth, arrow.bmHeight,
               m_comboArrowDC, 0, 0, SRCAND);
    }
  }
  ::RestoreDC(dc, saved);
}

void VU21ListCtrl::OnPaint()
{
  if ((GetStyle() & LVS_TYPEMASK) == LVS_REPORT && GetItemCount() > 0) {
    CRect row0, client;
    GetItemRect(0, &row0, LVIR_BOUNDS);
    GetClientRect(&client);
    CRect update;
    // DrawItem paints each row out to the client's right edge, beyond the last column. Any part of
    // that strip due for repainting is invalidated again, together with one pixel column of the
    // rows. This must come before Default, which paints and validates the update region.
    if (row0.right < client.right && GetUpdateRect(&update, FALSE)) {
      CRect strip(row0.right - 1, client.top, client.right, client.bottom);
      if (strip.IntersectRect(&strip, &update))
        InvalidateRect(&strip, FALSE);
    }
  }
  Default();
}

void VU21ListCtrl::RepaintSelectedItems()
{
  // Leaves out what lies to the left of the label, as DrawItem starts the highlight there.
  auto repaint = [this](int row) {
    CRect bounds, label;
    GetItemRect(row, &bounds, LVIR_BOUNDS);
    GetItemRect(row, &label, LVIR_LABEL);
    bounds.left = label.left;
    InvalidateRect(&bounds, FALSE);
  };
  const int focused = GetNextItem(-1, LVNI_FOCUSED);
  if (focused >= 0)
    repaint(focused);
  // With the style that always shows the selection, the other selected rows look the same with and
  // without the focus, so the focused row is enough.
  if (!(GetStyle() & LVS_SHOWSELALWAYS))
    for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0; row = GetNextItem(row, LVNI_SELECTED))
      repaint(row);
  UpdateWindow();
}

void VU21ListCtrl::OnSetFocus(CWnd* pOldWnd)
{
  CListCtrl::OnSetFocus(pOldWnd);
  // Focus coming back from a child, such as the label editor, causes no repaint here; OnKillFocus
  // makes the same exception when it goes to one.
  if ((!pOldWnd || !::IsChild(m_hWnd, pOldWnd->GetSafeHwnd())) && (GetStyle() & LVS_TYPEMASK) == LVS_REPORT)
    RepaintSelectedItems();
}

void VU21ListCtrl::OnKillFocus(CWnd* pNewWnd)
{
  CListCtrl::OnKillFocus(pNewWnd);
  if ((!pNewWnd || !::IsChild(m_hWnd, pNewWnd->GetSafeHwnd())) && (GetStyle() & LVS_TYPEMASK) == LVS_REPORT)
    RepaintSelectedItems();
}

void VU21ListCtrl::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
  switch (nSBCode) {
  case SB_LINEUP:
  case SB_LINEDOWN:
  case SB_PAGEUP:
  case SB_PAGEDOWN:
  case SB_THUMBTRACK:
    // The SB_ENDSCROLL sent here comes back through this handler and is recorded as the last code,
    // which lets the next repeat pass. Three line-downs in a row thus scroll, drop and scroll.
    if (nSBCode == m_lastScrollCode) {
      // A held arrow repeats: every second repeat is dropped.
      SendMessage(WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
      return;
    }
    break;
  default:
    break;
  }
  m_lastScrollCode = nSBCode;
  CListCtrl::OnVScroll(nSBCode, nPos, pScrollBar);
}

void VU21ListCtrl::OnTimer(UINT_PTR nIDEvent)
{
  CListCtrl::OnTimer(nIDEvent);
}

// ----- Editing ----------------------------------------------------------------------------------------

void VU21ListCtrl::EditSubItemLabel(int row, int column)
{
  // The record has to be filled before the message is sent, because OnBeginLabelEdit runs during
  // that call and reads the column from it.
  m_click.row = row;
  m_click.subItem = column;
  m_click.editRequested = true;
  SendMessage(LVM_EDITLABELW, static_cast<WPARAM>(row), 0);
}

// The pointer returned is never null, so it does not tell whether an edit has opened.
CEdit* VU21ListCtrl::EditLabel(int row)
{
  EditSubItemLabel(row, 0);
  return &m_labelEdit;
}

void VU21ListCtrl::OnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
  *pResult = 0;
  if (CQuantityUnits::Instance()->PopUpsEnabled())
    return; // the list's own label editing goes on
  auto* info = reinterpret_cast<NMLVDISPINFO*>(pNMHDR);
  const int row = info->item.iItem;
  const int column = std::max(0, m_click.subItem);
  CEdit* edit = GetEditControl();
  if (!edit)
    return;
  // One window object can be attached to only one window, so an earlier editor is released before
  // the new one is taken.
  if (m_labelEdit.m_hWnd)
    m_labelEdit.UnsubclassWindow();
  m_labelEdit.SubclassWindow(edit->m_hWnd);
  CRect cell;
  CalculateCellRect(column, row, cell);
  // The control opens its editor for whichever column was clicked, so columns not marked editable
  // are turned away here. m_editColumn stays unset for them.
  if (!Contains(m_editableColumns, column)) {
    SendMessage(LVM_CANCELEDITLABEL, 0, 0);
    return;
  }
  m_editColumn = column;
  // CLVEdit forces every later move to this position. The text is replaced as well, because the
  // control fills its editor from the first column.
  m_labelEdit.m_x = cell.left;
  m_labelEdit.m_y = cell.top - 1;
  m_labelEdit.SetWindowText(GetItemText(row, column));
}

void VU21ListCtrl::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
  auto* info = reinterpret_cast<NMLVDISPINFO*>(pNMHDR);
  // The edit window goes once the edit ends, whichever column it was over.
  if (m_labelEdit.m_hWnd)
    m_labelEdit.UnsubclassWindow();
  // A label edit ends in the column it was opened over: a click that ends it (on another cell)
  // has already taken the click record for its own cell. Any other end (the in-place choice
  // list's) keeps the column of the click that opened it.
  info->item.iSubItem = m_editColumn >= 0 ? m_editColumn : m_click.subItem;
  m_editColumn = -1;
  // Sent, not posted, because the notification's data lasts only for this call. The zero result
  // that follows makes the control discard the new label, so the parent has to store the text
  // itself. A cancelled edit arrives with a null text pointer.
  if (CWnd* parent = GetParent())
    parent->SendMessage(V21LM_ENDEDIT, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(info));
  *pResult = 0;
}

VU21ComboBoxInPlace* VU21ListCtrl::ShowInPlaceList(int row, int column, CStringList& choices, CString text,
                                                  int selection)
{
  // Comes before the cell is measured, as it may scroll the row to another place.
  if (!EnsureVisible(row, TRUE))
    return nullptr;
  if (column >= ColumnCount() || ColumnWidth(column) < 10)
    return nullptr;
  CRect cell;
  CalculateCellRect(column, row, cell);
  // Room under the cell for the choices, up to ten of them without scrolling.
  const int shown = std::min(static_cast<int>(choices.GetCount()), 10);
  // With 3 choices and a cell 20 high, 80 is added, giving 100 in all: the cell itself, the three
  // choices and one height to spare.
  cell.bottom += cell.Height() * (shown + 1);
  VU21ComboBoxInPlace* combo = VU21ComboBoxInPlace::GetInstance();
  if (!combo->ShowComboCtrl(m_comboStyle, cell, this, 0, row, column, &choices, text, selection))
    return nullptr;
  return combo;
}

void VU21ListCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
  m_click = CLICK_RECORD{};
  CPoint at = point;
  const bool hit = HitTestEx(at, &m_click.row, &m_click.subItem);
  // The range joins the last two presses: row 3 and then row 7 give 3 to 7. The opposite order
  // gives 7 to 3, which OnCmdMsg swaps. A press that misses the cells counts as the last row.
  m_range.first = m_range.last;
  m_range.last = hit ? m_click.row : GetItemCount() - 1;
  if (m_contextMenuActive)
    PostToParent(V21LM_CELLCLICKED, &m_click);
  if (!hit)
    return;
  // Local copies hold on to this click's cell, whatever messages handled during the base call do
  // to m_click.
  const int row = m_click.row, column = m_click.subItem;
  if (!m_contextMenuActive &&
      (Contains(m_comboIgnoredRows, row) || (!m_singleClickComboDrop && row != m_lastSelectedRow))) {
    CListCtrl::OnLButtonDown(nFlags, point);
    return;
  }
  CListCtrl::OnLButtonDown(nFlags, point);
  // The base handler notifies the parent, which may destroy the list in response, so the window is
  // checked before it is used again. Presses with Shift or Ctrl extend the selection and open
  // nothing.
  if (!::IsWindow(m_hWnd) || (nFlags & (MK_SHIFT | MK_CONTROL)))
    return;
  if (!(GetItemState(row, LVIS_FOCUSED) & LVIS_FOCUSED) || !IsComboSubItem(row, column))
    return;
  CStringList choices(10);
  // The parent fills the list during this call, so it must be a send; the list is a local
  // variable.
  if (CWnd* parent = GetParent())
    parent->SendMessage(V21LM_GETCOMBOLIST, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&choices));
  const CString text = GetItemText(row, column);
  VU21ComboBoxInPlace* combo = ShowInPlaceList(row, column, choices, text, -1);
  if (!combo)
    return;
  // Starting from -1 searches all the choices and selects the first that begins with the cell's
  // text.
  combo->SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.GetString()));
  if (m_singleClickComboDrop)
    combo->ShowDropDown(TRUE);
}

// ----- Context menu and selection commands ------------------------------------------------------------

void VU21ListCtrl::InitialiseContextMenu(unsigned long flags, CFont* font)
{
  // 0xFFFFFFFF asks for the default, 0xF0, which offers all the commands.
  m_contextMenuFlags = flags == 0xFFFFFFFF ? 0xF0 : flags;
  m_contextMenuActive = true;
  m_ctrlSelectActive = false;
  m_range.select = false;
  if (font) {
    m_contextMenu.SetFont(font);
    return;
  }
  // Released first, so that the menu can be set up more than once.
  m_menuFont.DeleteObject();
  _V21CreateMenuFont(m_menuFont, 1.0);
  m_contextMenu.SetFont(&m_menuFont);
}

BOOL VU21ListCtrl::OnClickList(NMHDR*, LRESULT* pResult)
{
  if (m_contextMenuActive)
    m_shftSelected = false;
  *pResult = 0;
  return FALSE; // the parent gets the click too
}

void VU21ListCtrl::OnContextMenu(CWnd*, CPoint point)
{
  // A point of (-1, -1) means that the menu was asked for from the keyboard; it opens only for the
  // mouse and only after a press that hit a row.
  if (!m_contextMenuActive || GetItemCount() == 0 || (point.x == -1 && point.y == -1) || m_click.row == -1)
    return;
  const unsigned long flags = m_contextMenuFlags;
  m_contextMenu.DestroyMenu();
  m_contextMenu.CreatePopupMenu();
  auto add = [this](UINT extra, UINT id, UINT textId) {
    m_contextMenu.AppendMenuW(MF_OWNERDRAW | extra, id, PemrinString(textId), 0);
  };
  // The bits overlap: 0x10 alone gives just the shift selection and 0x80 just the ctrl toggle,
  // while 0x20 or 0x40 gives the select-all commands and the shift selection.
  if (flags & 0x60) {
    add(0, ID_V21LIST_SELECTALL, IDS_V21LIST_SELECTALL);
    if (GetSelectedCount() > 0)
      add(0, ID_V21LIST_DESELECTALL, IDS_V21LIST_DESELECTALL);
    if (flags & 0xF0)
      m_contextMenu.AppendMenuW(MF_SEPARATOR, 0, nullptr, 0);
  }
  if (flags & 0x80)
    add(m_ctrlSelectActive ? MF_CHECKED : 0, ID_V21LIST_CTRLSELECT, IDS_V21LIST_CTRLSELECT);
  if (flags & 0x70)
    add(0, ID_V21LIST_SHFTSELECT, IDS_V21LIST_SHFTSELECT);
  // TPM_RETURNCMD returns the chosen id, or 0 if the menu was dismissed, instead of sending a
  // command. The id is then posted, so OnCmdMsg handles it after the menu has been destroyed.
  const UINT command = static_cast<UINT>(
      m_contextMenu.TrackPopupMenu(TPM_RETURNCMD | TPM_BOTTOMALIGN, point.x + 1, point.y + 1, this));
  if (command)
    PostMessage(WM_COMMAND, command, 0);
  m_contextMenu.DestroyMenu();
}

void VU21ListCtrl::PostToParent(UINT message, const void* record)
{
  // The parent reads the record after this call has returned, so callers pass members of the
  // control and not local variables.
  if (CWnd* parent = GetParent())
    parent->PostMessage(message, 0, reinterpret_cast<LPARAM>(record));
}

BOOL VU21ListCtrl::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
  // The framework passes handler information when it only asks whether a command has a handler;
  // acting then would carry out the command twice or unasked.
  if (nCode == CN_COMMAND && !pHandlerInfo) {
    bool handled = true;
    switch (nID) {
    case ID_V21LIST_SELECTALL:
    case ID_V21LIST_DESELECTALL:
      // The list does not change the selection itself. It posts the whole range, with select
      // telling which of the two commands it was, and leaves the rest to the parent.
      m_range.first = 0;
      m_range.last = GetItemCount() - 1;
      m_range.select = nID == ID_V21LIST_SELECTALL;
      m_shftSelected = false;
      PostToParent(V21LM_SELECTRANGE, &m_range);
      break;
    case ID_V21LIST_CTRLSELECT:
      m_ctrlSelectActive = !m_ctrlSelectActive;
      m_shftSelected = false;
      break;
    case ID_V21LIST_SHFTSELECT:
      // A negative end means that there is no usable range yet, and the command is left to the
      // base class alone.
      if (m_range.first >= 0 && m_range.last >= 0) {
        if (m_range.first > m_range.last)
          std::swap(m_range.first, m_range.last);
        m_range.select = false;
        PostToParent(V21LM_SHIFTSELECT, &m_range);
        m_shftSelected = true;
      } else {
        handled = false;
      }
      break;
    default:
      handled = false;
      break;
    }
    if (handled)
      Invalidate(TRUE);
  }
  return CListCtrl::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
