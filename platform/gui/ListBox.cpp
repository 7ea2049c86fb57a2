// The "ListBox" class (and "ComboLBox", the drop-down list of combo boxes): single, multiple
// and extended selection, sorting, item data, owner drawing.
#include "platform/gui/ListBoxInternal.h"

#include <algorithm>
#include <cwctype>

namespace platform::gui::ctl {

namespace {
// Runs the list as a message-driven control: Proc offers each message to HandleListMessage first,
// then handles painting, scrolling and input itself. Clicks, keys and typed characters change the
// selection and end in Select or SetCaret, which scroll the row into view and redraw. A
// single-selection list keeps its choice in m_sel, the multiple and extended modes in each item's
// selected flag; m_caret, m_anchor and m_top are shared by all modes. Once kListSetCombo sets
// m_combo, the list acts as a drop-down: picks go to the combo, and owner-draw messages to the
// combo's parent.
bool LessNoCase(const std::wstring& a, const std::wstring& b)
{
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
    return std::towlower(x) < std::towlower(y);
  });
}

// With exact set the lengths must match too, which turns the prefix test into a full comparison:
// "ab" matches "ABC" as a prefix but not exactly.
bool StartsNoCase(const std::wstring& text, const std::wstring& prefix, bool exact)
{
  if (exact ? text.size() != prefix.size() : text.size() < prefix.size())
    return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::towlower(text[i]) != std::towlower(prefix[i]))
      return false;
  return true;
}
} // namespace

// When this is false an item has no text, and the value passed in on insertion is kept in its data
// field instead. Insert, Find and LB_GETTEXT all branch on it.
bool ListBox::HasStrings() const
{
  return !OwnerDraw() || (Style() & LBS_HASSTRINGS);
}
bool ListBox::OwnerDraw() const
{
  return (Style() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
}
bool ListBox::Multiple() const
{
  return (Style() & LBS_MULTIPLESEL) != 0;
}
bool ListBox::Extended() const
{
  return (Style() & LBS_EXTENDEDSEL) != 0;
}
// Gates LBN_SELCHANGE and LBN_DBLCLK only; the focus notifications in Proc do not ask it.
bool ListBox::Notifies() const
{
  return (Style() & LBS_NOTIFY) != 0 && !m_combo;
}

// Takes the item's own measured height first, then the shared m_itemHeight, then the font's line
// height. An invalid index is allowed and gets the shared height.
int ListBox::ItemHeight(int i) const
{
  if ((Style() & LBS_OWNERDRAWVARIABLE) && Valid(i) && m_items[static_cast<size_t>(i)].height > 0)
    return m_items[static_cast<size_t>(i)].height;
  return m_itemHeight > 0 ? m_itemHeight : FontLineHeight(Font());
}

// Counts the rows from m_top that fit completely. In a client area 50 high with rows of 16, the
// sums 16, 32 and 48 fit and 64 does not, giving 3. The result is at least 1, even for an empty
// list, so paging and scrolling can rely on it.
int ListBox::VisibleCount() const
{
  RECT rc;
  GetClientRect(Hwnd(), &rc);
  int y = 0;
  int n = 0;
  for (int i = m_top; i < Count(); ++i) {
    y += ItemHeight(i);
    if (y > rc.bottom)
      break;
    ++n;
  }
  return std::max(1, n);
}

// Positions are relative to m_top, and rows above it get negative ones. With m_top 2 and rows of
// 16, item 4 spans 32 to 48 and item 1 spans -16 to 0.
RECT ListBox::ItemRect(int i) const
{
  RECT rc;
  GetClientRect(Hwnd(), &rc);
  int y = 0;
  if (i >= m_top) {
    for (int k = m_top; k < i; ++k)
      y += ItemHeight(k);
  } else {
    for (int k = i; k < m_top; ++k)
      y -= ItemHeight(k);
  }
  return RECT{0, y, rc.right, y + ItemHeight(i)};
}

// Tests only the vertical position and also finds rows below the client edge, so callers check the
// point against the client rectangle themselves.
int ListBox::ItemAt(POINT p) const
{
  int y = 0;
  for (int i = m_top; i < Count(); ++i) {
    int h = ItemHeight(i);
    if (p.y >= y && p.y < y + h)
      return i;
    y += h;
  }
  return -1;
}

void ListBox::EnsureVisible(int i)
{
  if (!Valid(i))
    return;
  if (i < m_top)
    m_top = i;
  else
    while (i >= m_top + VisibleCount() && m_top < i)
      ++m_top;
  UpdateScroll();
}

// Keeps the vertical scroll bar (WS_VSCROLL) in step with the items and the top index.
void ListBox::UpdateScroll()
{
  // Once the bar has been set up, m_scrollShown keeps it updated even if the style bit is no
  // longer there.
  if (!(Style() & WS_VSCROLL) && !m_scrollShown)
    return;
  m_scrollShown = true;
  // The range's upper end is inclusive, hence the last index and not the count.
  SCROLLINFO si{sizeof(si), SIF_ALL, 0, std::max(0, Count() - 1), static_cast<UINT>(VisibleCount()),
                m_top,      0};
  if (Style() & LBS_DISABLENOSCROLL)
    si.fMask |= SIF_DISABLENOSCROLL;
  SetScrollInfo(Hwnd(), SB_VERT, &si, TRUE);
}

void ListBox::ScrollTo(int top)
{
  // The upper limit keeps the last page filled: with 10 items and 3 visible from the top, a
  // request for 9 gives 7.
  m_top = std::clamp(top, 0, std::max(0, Count() - VisibleCount()));
  UpdateScroll();
  Redraw();
}

// Offers the font's line height as the default, which the parent may overwrite during the send.
// The answer goes to the one item in a variable-height list, otherwise to the height shared by all
// rows. An index without an item, as at creation, is sent with itemData 0.
void ListBox::MeasureItem(int i)
{
  MEASUREITEMSTRUCT mis{};
  mis.CtlType = m_combo ? ODT_COMBOBOX : ODT_LISTBOX;
  mis.CtlID = static_cast<UINT>(GetDlgCtrlID(m_combo ? m_combo : Hwnd()));
  mis.itemID = static_cast<UINT>(i);
  mis.itemHeight = static_cast<UINT>(FontLineHeight(Font()));
  if (Valid(i))
    mis.itemData = HasStrings() ? 0 : m_items[static_cast<size_t>(i)].data;
  HWND parent = m_combo ? GetParent(m_combo) : Parent();
  SendMessageW(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
  if (Valid(i) && (Style() & LBS_OWNERDRAWVARIABLE))
    m_items[static_cast<size_t>(i)].height = static_cast<int>(mis.itemHeight);
  else
    m_itemHeight = static_cast<int>(mis.itemHeight);
}

int ListBox::SortedPosition(LPARAM value) const
{
  if (!(Style() & LBS_SORT) || !HasStrings())
    return Count();
  std::wstring text = value ? reinterpret_cast<LPCWSTR>(value) : L"";
  int i = 0;
  // Passes every item that is not greater than the text, so equal strings keep their order of
  // arrival. "b" added to "a", "B", "c" passes the first two and lands at 2.
  while (i < Count() && !LessNoCase(text, m_items[static_cast<size_t>(i)].text))
    ++i;
  return i;
}

int ListBox::Insert(int index, LPARAM value)
{
  // Any index out of range appends, which covers the -1 of LB_INSERTSTRING.
  if (index < 0 || index > Count())
    index = Count();
  Item item;
  if (HasStrings())
    item.text = value ? reinterpret_cast<LPCWSTR>(value) : L"";
  else
    item.data = static_cast<ULONG_PTR>(value);
  m_items.insert(m_items.begin() + index, item);
  // Selection and caret stay on the same item: with m_sel at 2, an insertion at 1 moves it to 3. A
  // value of -1 is below any index and stays.
  if (m_sel >= index)
    ++m_sel;
  if (m_caret >= index)
    ++m_caret;
  if (Style() & LBS_OWNERDRAWVARIABLE)
    MeasureItem(index);
  UpdateScroll();
  Redraw();
  return index;
}

void ListBox::Delete(int index)
{
  // The index must be valid, as the callers ensure. WM_DELETEITEM goes out before the erase, while
  // the item's data can still be read for the owner to release.
  if (OwnerDraw()) {
    DELETEITEMSTRUCT dis{};
    dis.CtlType = m_combo ? ODT_COMBOBOX : ODT_LISTBOX;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(m_combo ? m_combo : Hwnd()));
    dis.itemID = static_cast<UINT>(index);
    dis.hwndItem = Hwnd();
    dis.itemData = m_items[static_cast<size_t>(index)].data;
    SendMessageW(m_combo ? GetParent(m_combo) : Parent(), WM_DELETEITEM, dis.CtlID,
                 reinterpret_cast<LPARAM>(&dis));
  }
  m_items.erase(m_items.begin() + index);
  if (m_sel == index)
    m_sel = -1;
  else if (m_sel > index)
    --m_sel;
  if (m_caret > index)
    --m_caret; // the caret stays on its item, as Insert keeps it there
  if (m_caret >= Count())
    m_caret = Count() - 1;
  if (m_top >= Count())
    m_top = std::max(0, Count() - 1);
  UpdateScroll();
  Redraw();
}

void ListBox::Reset()
{
  // Items go one by one through Delete, not in one clear, so that an owner-drawn list sends
  // WM_DELETEITEM for each. Going from the end avoids moving the remaining items.
  while (!m_items.empty())
    Delete(Count() - 1);
  m_sel = m_caret = m_anchor = -1;
  m_top = 0;
  Redraw();
}

int ListBox::Find(int after, LPCWSTR text, bool exact) const
{
  if (Count() == 0)
    return LB_ERR;
  std::wstring key = text ? text : L"";
  int start = after < -1 || after >= Count() ? -1 : after;
  for (int k = 1; k <= Count(); ++k) {
    // The search starts behind the given index, wraps and tries that index last: after 2 among 4
    // items the order is 3, 0, 1, 2. A start of -1 or out of range begins at 0.
    int i = (start + k) % Count();
    const Item& item = m_items[static_cast<size_t>(i)];
    // Without strings the text argument is not a pointer to read but the item value itself,
    // compared as a number.
    if (HasStrings() ? StartsNoCase(item.text, key, exact) : item.data == reinterpret_cast<ULONG_PTR>(text))
      return i;
  }
  return LB_ERR;
}

void ListBox::ClearSelection()
{
  for (Item& item : m_items)
    item.selected = false;
}

void ListBox::SelectRange(int a, int b, bool on)
{
  if (a > b)
    std::swap(a, b);
  for (int i = std::max(a, 0); i <= std::min(b, Count() - 1); ++i)
    m_items[static_cast<size_t>(i)].selected = on;
}

void ListBox::SetCaret(int i)
{
  m_caret = i;
  EnsureVisible(i);
  Redraw();
}

// A selection made by the user: the selection moves, the parent hears LBN_SELCHANGE.
void ListBox::Select(int i, bool notify)
{
  if (!Valid(i))
    return;
  // In the multi-selection modes the caller has already set the flags, so no change is tracked and
  // the parent is told each time. In single selection, choosing the same row again sends nothing.
  bool changed = false;
  if (!MultiSel()) {
    changed = m_sel != i;
    m_sel = i;
  }
  SetCaret(i);
  if ((changed || MultiSel()) && notify && Notifies())
    NotifyCommand(LBN_SELCHANGE);
}

void ListBox::Pick(int i)
{
  if (m_combo)
    SendMessageW(m_combo, kComboListPick, static_cast<WPARAM>(i), 0);
}

void ListBox::OnClick(POINT p, bool dbl)
{
  RECT rc;
  GetClientRect(Hwnd(), &rc);
  int i = Contains(rc, p) ? ItemAt(p) : -1;
  if (m_combo && !Contains(rc, p) && (Style() & WS_VSCROLL)) {
    // A press on the drop-down list's own scroll bar scrolls it and keeps it open.
    RECT wr;
    GetWindowRect(Hwnd(), &wr);
    POINT s = p;
    ClientToScreen(Hwnd(), &s);
    if (PtInRect(&wr, s)) {
      // The press arrived as a client message with a point outside the client area, so it is
      // passed on as a non-client one, which carries screen coordinates.
      SendMessageW(Hwnd(), WM_NCLBUTTONDOWN, HTVSCROLL,
                   MAKELPARAM(static_cast<WORD>(s.x), static_cast<WORD>(s.y)));
      // Takes the capture back if the scroll bar handling ended it, so that later presses outside
      // the list still arrive here and can close it.
      if (GetCapture() != Hwnd())
        SetCapture(Hwnd());
      return;
    }
  }
  // Any other press outside the rows' area closes the drop-down without a pick.
  if (m_combo && !Contains(rc, p)) {
    SendMessageW(m_combo, kComboListCancel, 0, 0);
    return;
  }
  if (!Valid(i))
    return;
  if (Multiple()) {
    m_items[static_cast<size_t>(i)].selected = !m_items[static_cast<size_t>(i)].selected;
    m_anchor = i;
    Select(i, true);
  } else if (Extended()) {
    bool control = KeyDown(VK_CONTROL);
    bool shift = KeyDown(VK_SHIFT);
    // The anchor stays put, so further shift-clicks pivot around it: with anchor 2, a click on 5
    // selects 2 to 5, and one on 3 then leaves 2 to 3. With control held too, the range is added
    // to what is already selected.
    if (shift && Valid(m_anchor)) {
      if (!control)
        ClearSelection();
      SelectRange(m_anchor, i, true);
    } else if (control) {
      m_items[static_cast<size_t>(i)].selected = !m_items[static_cast<size_t>(i)].selected;
      m_anchor = i;
    } else {
      ClearSelection();
      m_items[static_cast<size_t>(i)].selected = true;
      m_anchor = i;
    }
    Select(i, true);
  } else {
    Select(i, true);
  }
  if (dbl && Notifies() && !m_combo)
    NotifyCommand(LBN_DBLCLK);
}

void ListBox::OnKey(WPARAM key)
{
  if (Count() == 0)
    return;
  // With neither caret nor selection this is -1, so Down leads to item 0, and Up reaches it as
  // well through the clamp below.
  int cur = Valid(m_caret) ? m_caret : (Valid(m_sel) ? m_sel : -1);
  int page = VisibleCount();
  int target = cur;
  switch (key) {
  case VK_UP:
    target = cur - 1;
    break;
  case VK_DOWN:
    target = cur + 1;
    break;
  case VK_PRIOR:
    // A page step keeps one row in common: with 5 rows visible, Page Up from 10 goes to 6 and Page
    // Down to 14.
    target = cur - page + 1;
    break;
  case VK_NEXT:
    target = cur + page - 1;
    break;
  case VK_HOME:
    target = 0;
    break;
  case VK_END:
    target = Count() - 1;
    break;
  case VK_SPACE:
    if (Multiple() && Valid(cur)) {
      m_items[static_cast<size_t>(cur)].selected = !m_items[static_cast<size_t>(cur)].selected;
      Select(cur, true);
    }
    return;
  case VK_RETURN:
    if (m_combo && Valid(m_sel))
      Pick(m_sel);
    return;
  case VK_ESCAPE:
    if (m_combo)
      SendMessageW(m_combo, kComboListCancel, 0, 0);
    return;
  default:
    return;
  }
  target = std::clamp(target, 0, Count() - 1);
  // Arrow keys move only the caret in this mode; Space toggles the item under it.
  if (Multiple()) {
    SetCaret(target);
    return;
  }
  if (Extended()) {
    if (KeyDown(VK_SHIFT) && Valid(m_anchor)) {
      ClearSelection();
      SelectRange(m_anchor, target, true);
    } else {
      ClearSelection();
      m_items[static_cast<size_t>(target)].selected = true;
      m_anchor = target;
    }
  }
  Select(target, true);
}

void ListBox::OnChar(wchar_t ch)
{
  // Control characters such as Enter, Escape and Backspace also come as WM_CHAR and must not start
  // a search.
  if (ch < L' ' || !HasStrings())
    return;
  wchar_t key[2] = {ch, 0};
  // Searching from behind the caret lets a repeated letter cycle through its matches: in "Apple",
  // "Bear", "Avocado" with the caret on 0, "a" goes to 2 and the next "a" back to 0.
  int i = Find(m_caret, key, false);
  if (i == LB_ERR)
    return;
  if (Extended()) {
    ClearSelection();
    m_items[static_cast<size_t>(i)].selected = true;
    m_anchor = i;
  }
  if (Multiple())
    SetCaret(i);
  else
    Select(i, true);
}

void ListBox::DrawItem(HDC dc, int i, UINT action, COLORREF normalText)
{
  RECT r = ItemRect(i);
  const Item& item = m_items[static_cast<size_t>(i)];
  bool selected = MultiSel() ? item.selected : i == m_sel;
  bool focus = i == m_caret && Focused();
  // The owner draws everything, including selection and focus, from the state bits; none of the
  // default drawing below runs.
  if (OwnerDraw()) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = m_combo ? ODT_COMBOBOX : ODT_LISTBOX;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(m_combo ? m_combo : Hwnd()));
    dis.itemID = static_cast<UINT>(i);
    dis.itemAction = action;
    dis.itemState = (selected ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0) | (Enabled() ? 0 : ODS_DISABLED);
    dis.hwndItem = Hwnd();
    dis.hDC = dc;
    dis.rcItem = r;
    dis.itemData = item.data;
    SelectObject(dc, Font());
    SendMessageW(m_combo ? GetParent(m_combo) : Parent(), WM_DRAWITEM, dis.CtlID,
                 reinterpret_cast<LPARAM>(&dis));
    return;
  }
  COLORREF text = Enabled() ? normalText : GetSysColor(COLOR_GRAYTEXT);
  // The highlight text colour wins over the grey of a disabled list, so a selected row stays
  // readable on its background.
  if (selected) {
    FillSolid(dc, r, GetSysColor(COLOR_HIGHLIGHT));
    text = GetSysColor(COLOR_HIGHLIGHTTEXT);
  }
  RECT tr{r.left + 2, r.top, r.right - 2, r.bottom};
  HGDIOBJ old = SelectObject(dc, Font());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, text);
  UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
  if (Style() & LBS_USETABSTOPS)
    fmt |= DT_EXPANDTABS;
  DrawTextW(dc, item.text.c_str(), static_cast<int>(item.text.size()), &tr, fmt);
  SelectObject(dc, old);
  if (focus)
    DrawFocusRect(dc, &r);
}

void ListBox::Paint(HDC dc)
{
  RECT rc;
  GetClientRect(Hwnd(), &rc);
  HBRUSH bg = ControlColor(dc, WM_CTLCOLORLISTBOX);
  // Read back after ControlColor, so that a text colour set on the device context there reaches
  // the rows.
  COLORREF text = GetTextColor(dc);
  FillRect(dc, &rc, bg);
  for (int i = m_top; i < Count(); ++i) {
    RECT r = ItemRect(i);
    // Tests the top edge, so a last row that is only partly visible is still drawn.
    if (r.top >= rc.bottom)
      break;
    DrawItem(dc, i, ODA_DRAWENTIRE, text);
  }
  // With no row to carry the focus rectangle, an empty list shows it where its first row would be.
  if (Focused() && Count() == 0 && !m_combo) {
    RECT r{0, 0, rc.right, FontLineHeight(Font())};
    DrawFocusRect(dc, &r);
  }
}

LRESULT ListBox::Proc(UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (LRESULT r; HandleListMessage(msg, wParam, lParam, r))
    return r;
  switch (msg) {
  case WM_CREATE:
    if (Style() & LBS_OWNERDRAWFIXED)
      MeasureItem(0);
    return 0;
  case kListSetCombo:
    m_combo = reinterpret_cast<HWND>(wParam);
    // Measured again because WM_MEASUREITEM now goes to the combo's parent under the combo's ID,
    // unlike at WM_CREATE. The index -1 stands for no particular item.
    if (Style() & LBS_OWNERDRAWFIXED)
      MeasureItem(-1);
    return 0;
  case WM_CLOSE:
    // A combo's list lives and dies with its combo, which destroys it.
    if (m_combo)
      return 0;
    break;
  case WM_GETDLGCODE:
    return DLGC_WANTARROWS | DLGC_WANTCHARS;
  case WM_MOUSEACTIVATE:
    // Keeps a click on the drop-down from taking activation away from the combo's window.
    if (m_combo)
      return MA_NOACTIVATE;
    break;
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK:
    // A drop-down leaves the focus where it is. Only a stand-alone list takes focus and capture
    // here, the latter so that a drag beyond its edge still reports the button release.
    if (!m_combo)
      SetFocus(Hwnd());
    OnClick(PointOf(lParam), msg == WM_LBUTTONDBLCLK);
    if (!m_combo) {
      SetCapture(Hwnd());
      m_tracking = true;
    }
    return 0;
  case WM_MOUSEMOVE: {
    POINT p = PointOf(lParam);
    int i = ItemAt(p);
    RECT rc;
    GetClientRect(Hwnd(), &rc);
    // In a drop-down the selection follows the pointer without notifying anyone; the choice
    // becomes final only through Pick on button release or Enter.
    if (m_combo && Contains(rc, p) && Valid(i) && i != m_sel) {
      m_sel = i;
      SetCaret(i);
    } else if (m_tracking && !MultiSel() && Valid(i) && Contains(rc, p)) {
      Select(i, true);
    }
    return 0;
  }
  case WM_LBUTTONUP: {
    if (m_tracking) {
      m_tracking = false;
      ReleaseCapture();
    }
    if (m_combo) {
      POINT p = PointOf(lParam);
      RECT rc;
      GetClientRect(Hwnd(), &rc);
      int i = ItemAt(p);
      // A release outside the rows picks nothing and leaves the drop-down open.
      if (Contains(rc, p) && Valid(i))
        Pick(i);
    }
    return 0;
  }
  case WM_CAPTURECHANGED:
    m_tracking = false;
    return 0;
  case WM_MOUSEWHEEL: {
    int delta = GET_WHEEL_DELTA_WPARAM(wParam);
    // Integer division counts whole notches of three rows: a delta of 120 scrolls up 3, -240
    // scrolls down 6, and 60 does not move the list.
    ScrollTo(m_top - delta / WHEEL_DELTA * 3);
    return 0;
  }
  case WM_VSCROLL:
    switch (LOWORD(wParam)) {
    case SB_LINEUP:
      ScrollTo(m_top - 1);
      break;
    case SB_LINEDOWN:
      ScrollTo(m_top + 1);
      break;
    case SB_PAGEUP:
      ScrollTo(m_top - VisibleCount());
      break;
    case SB_PAGEDOWN:
      ScrollTo(m_top + VisibleCount());
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      ScrollTo(HIWORD(wParam));
      break;
    case SB_TOP:
      ScrollTo(0);
      break;
    case SB_BOTTOM:
      // Deliberately beyond the end; ScrollTo clamps it back to a valid top row.
      ScrollTo(Count());
      break;
    default:
      break;
    }
    return 0;
  case WM_KEYDOWN:
    OnKey(wParam);
    return 0;
  case WM_CHAR:
    OnChar(static_cast<wchar_t>(wParam));
    return 0;
  case WM_SETFOCUS:
    // Gives the keyboard a starting row, preferring the selected one. The selection itself does
    // not change.
    if (!Valid(m_caret) && Count() > 0)
      m_caret = Valid(m_sel) ? m_sel : 0;
    Redraw();
    if (!m_combo)
      NotifyCommand(LBN_SETFOCUS);
    return 0;
  case WM_KILLFOCUS:
    Redraw();
    if (!m_combo)
      NotifyCommand(LBN_KILLFOCUS);
    return 0;
  case WM_SIZE:
    UpdateScroll();
    Redraw();
    return 0;
  default:
    break;
  }
  return Control::Proc(msg, wParam, lParam);
}

// The return value says whether the message was recognised, not whether it succeeded. Since result
// starts as LB_ERR, a case that rejects its arguments can simply return true.
bool ListBox::HandleListMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
  int index = static_cast<int>(wParam);
  result = LB_ERR;
  switch (msg) {
  case LB_ADDSTRING:
    result = Insert(SortedPosition(lParam), lParam);
    return true;
  case LB_INSERTSTRING:
    // The given position is used as it is, even in a sorted list; only LB_ADDSTRING looks for the
    // sorted place.
    result = Insert(index, lParam);
    return true;
  case LB_DELETESTRING:
    if (Valid(index)) {
      Delete(index);
      result = Count();
    }
    return true;
  case LB_RESETCONTENT:
    Reset();
    result = 0;
    return true;
  case LB_GETCOUNT:
    result = Count();
    return true;
  case LB_INITSTORAGE:
    m_items.reserve(m_items.size() + wParam);
    result = Count();
    return true;
  case LB_GETTEXT:
    if (Valid(index) && lParam) {
      const Item& item = m_items[static_cast<size_t>(index)];
      if (HasStrings()) {
        auto* out = reinterpret_cast<LPWSTR>(lParam);
        // The caller's buffer must have room for the text and its terminator; LB_GETTEXTLEN
        // reports the length without the terminator.
        std::copy(item.text.begin(), item.text.end(), out);
        out[item.text.size()] = 0;
        result = static_cast<LRESULT>(item.text.size());
      } else {
        *reinterpret_cast<ULONG_PTR*>(lParam) = item.data;
        result = sizeof(ULONG_PTR);
      }
    }
    return true;
  case LB_GETTEXTLEN:
    if (Valid(index))
      result = HasStrings() ? static_cast<LRESULT>(m_items[static_cast<size_t>(index)].text.size())
                            : sizeof(ULONG_PTR);
    return true;
  case LB_GETITEMDATA:
    if (Valid(index))
      result = static_cast<LRESULT>(m_items[static_cast<size_t>(index)].data);
    return true;
  case LB_SETITEMDATA:
    if (Valid(index)) {
      m_items[static_cast<size_t>(index)].data = static_cast<ULONG_PTR>(lParam);
      result = TRUE;
    }
    return true;
  case LB_GETCURSEL:
    // With multiple selection there is no single selected item, so the caret index is returned.
    result = MultiSel() ? m_caret : m_sel;
    return true;
  case LB_SETCURSEL:
    if (MultiSel())
      return true;
    // An index of -1 clears the selection and still answers LB_ERR. The parent gets no
    // LBN_SELCHANGE, as that is kept for the user's own choices.
    m_sel = Valid(index) ? index : -1;
    if (Valid(index)) {
      SetCaret(index);
      result = index;
    }
    Redraw();
    return true;
  case LB_GETSEL:
    if (Valid(index))
      result = MultiSel() ? m_items[static_cast<size_t>(index)].selected : index == m_sel;
    return true;
  case LB_SETSEL: {
    if (!MultiSel())
      return true;
    int i = static_cast<int>(lParam);
    // Here -1 means every item, and the caret then stays where it was.
    if (i == -1)
      SelectRange(0, Count() - 1, wParam != 0);
    else if (Valid(i))
      m_items[static_cast<size_t>(i)].selected = wParam != 0;
    else
      return true;
    if (Valid(i))
      m_caret = i;
    Redraw();
    result = 0;
    return true;
  }
  case LB_GETSELCOUNT:
    if (MultiSel())
      result = std::count_if(m_items.begin(), m_items.end(), [](const Item& it) { return it.selected; });
    return true;
  case LB_GETSELITEMS: {
    if (!MultiSel())
      return true;
    auto* out = reinterpret_cast<INT*>(lParam);
    int n = 0;
    // For this message wParam, held in index, is the capacity of the caller's array, so no more
    // than that many indices are written.
    for (int i = 0; i < Count() && n < index; ++i)
      if (m_items[static_cast<size_t>(i)].selected)
        out[n++] = i;
    result = n;
    return true;
  }
  case LB_SELITEMRANGE:
    if (MultiSel()) {
      SelectRange(LOWORD(lParam), HIWORD(lParam), wParam != 0);
      Redraw();
      result = 0;
    }
    return true;
  case LB_SELITEMRANGEEX:
    if (MultiSel()) {
      int a = static_cast<int>(wParam);
      int b = static_cast<int>(lParam);
      // The order of the ends decides the action: 2 and 5 select items 2 to 5, while 5 and 2
      // deselect them.
      SelectRange(std::min(a, b), std::max(a, b), a <= b);
      Redraw();
      result = 0;
    }
    return true;
  case LB_FINDSTRING:
    result = Find(index, reinterpret_cast<LPCWSTR>(lParam), false);
    return true;
  case LB_FINDSTRINGEXACT:
    result = Find(index, reinterpret_cast<LPCWSTR>(lParam), true);
    return true;
  case LB_SELECTSTRING: {
    int i = Find(index, reinterpret_cast<LPCWSTR>(lParam), false);
    // In the multi-selection modes the match is only reported; neither selection nor caret moves.
    if (i != LB_ERR && !MultiSel()) {
      m_sel = i;
      SetCaret(i);
    }
    result = i;
    return true;
  }
  case LB_GETTOPINDEX:
    result = m_top;
    return true;
  case LB_SETTOPINDEX:
    // Index 0 is accepted for an empty list too, so a reset to the top does not fail there.
    if (Valid(index) || (index == 0 && Count() == 0)) {
      ScrollTo(index);
      result = 0;
    }
    return true;
  case LB_GETITEMHEIGHT:
    result = ItemHeight(index);
    return true;
  case LB_SETITEMHEIGHT:
    if ((Style() & LBS_OWNERDRAWVARIABLE) && Valid(index))
      m_items[static_cast<size_t>(index)].height = LOWORD(lParam);
    else
      m_itemHeight = LOWORD(lParam);
    Redraw();
    result = 0;
    return true;
  case LB_GETITEMRECT:
    if (Valid(index) || (index == 0 && Count() == 0)) {
      *reinterpret_cast<RECT*>(lParam) = ItemRect(index);
      result = 1;
    }
    return true;
  case LB_ITEMFROMPOINT: {
    POINT p = PointOf(lParam);
    RECT rc;
    GetClientRect(Hwnd(), &rc);
    int i = ItemAt(p);
    bool outside = !Contains(rc, p) || !Valid(i);
    // A point on no row reports the last index, or 0 when the list is empty, with 1 in the high
    // word. A point beside a row still reports that row, also with 1.
    if (!Valid(i))
      i = std::max(0, Count() - 1);
    result = MAKELONG(static_cast<WORD>(i), outside ? 1 : 0);
    return true;
  }
  case LB_GETCARETINDEX:
    result = m_caret;
    return true;
  case LB_SETCARETINDEX:
    if (Valid(index)) {
      SetCaret(index);
      result = 0;
    }
    return true;
  case LB_GETANCHORINDEX:
    result = m_anchor;
    return true;
  case LB_SETANCHORINDEX:
    if (Valid(index)) {
      m_anchor = index;
      result = 0;
    }
    return true;
  case LB_SETTABSTOPS:
    result = TRUE;
    return true;
  case LB_SETHORIZONTALEXTENT:
    result = 0;
    return true;
  case LB_GETHORIZONTALEXTENT:
    result = 0;
    return true;
  case LB_SETCOLUMNWIDTH:
    result = 0;
    return true;
  default:
    return false;
  }
}

void RegisterListBoxClass()
{
  // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive at all, and LBN_DBLCLK depends on it. Both
  // classes share one procedure; the drop-down behaviour comes from kListSetCombo, not from the
  // class name.
  RegisterControlClass(WC_LISTBOXW, &ControlProc<ListBox>, CS_DBLCLKS);
  RegisterControlClass(L"ComboLBox", &ControlProc<ListBox>, CS_DBLCLKS | CS_SAVEBITS);
}

} // namespace platform::gui::ctl
