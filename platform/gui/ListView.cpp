// The "SysListView32" class: items, sub-items, columns, states and their notifications.
#include "platform/gui/ListViewInternal.h"

#include <algorithm>
#include <cwctype>
#include <numeric>

namespace platform::gui::ctl {

namespace {
// Holds the rows, columns and per-row states behind a list-view window, answers the messages that
// read or change them, and tells the parent through notifications. Proc offers a message to
// HandleItemMessage, then to HandleColumnMessage, then to its own switch, and passes what is left
// to Control::Proc. An ordinary list keeps its rows in m_items; when OwnerData() is true only a
// row count and m_ownerStates are kept, and text and images are asked of the parent. A
// notification may re-enter the list, so rows carry a key by which IndexOfKey finds them again.
// m_mark, m_editItem and m_top are plain indexes and must be adjusted whenever rows come or go.
void CopyText(const std::wstring& text, LPWSTR out, int size)
{
  if (!out || size <= 0)
    return;
  // One place is kept for the terminator and longer text is cut: with size 4, "Report" becomes
  // "Rep" and a zero.
  int n = std::min(size - 1, static_cast<int>(text.size()));
  std::copy(text.begin(), text.begin() + n, out);
  out[n] = 0;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// States
// ---------------------------------------------------------------------------------------------
UINT ListView::StateOf(int i) const
{
  if (!Valid(i))
    return 0;
  // A row beyond the end of m_ownerStates reads as having no state; StoreState grows the vector
  // when such a row is first written.
  if (OwnerData())
    return static_cast<size_t>(i) < m_ownerStates.size() ? m_ownerStates[static_cast<size_t>(i)] : 0;
  return m_items[static_cast<size_t>(i)].state;
}

// Writes the bits without a range check, a notification or a redraw. The caller must pass a valid
// index and deal with the other two, as ChangeState and SetStateAll do.
void ListView::StoreState(int i, UINT state)
{
  if (OwnerData()) {
    if (m_ownerStates.size() < static_cast<size_t>(Count()))
      m_ownerStates.resize(static_cast<size_t>(Count()), 0);
    m_ownerStates[static_cast<size_t>(i)] = state;
  } else {
    m_items[static_cast<size_t>(i)].state = state;
  }
}

// Hands back the parent's answer, which matters to two callers: ChangeState takes nonzero as a
// veto, and DeleteAll takes it as a wish for no single delete notices.
LRESULT ListView::NotifyItem(UINT code, int item, int sub, UINT oldState, UINT newState, UINT changed,
                             POINT pt)
{
  NMLISTVIEW nm{};
  nm.iItem = item;
  nm.iSubItem = sub;
  nm.uOldState = oldState;
  nm.uNewState = newState;
  nm.uChanged = changed;
  nm.ptAction = pt;
  // Notices about the whole list or about a column pass item -1, which has no parameter to look
  // up.
  nm.lParam = Valid(item) ? ParamOf(item) : 0;
  return Notify(nm.hdr, code);
}

void ListView::NotifyChanged(int item, UINT oldState, UINT newState)
{
  NotifyItem(LVN_ITEMCHANGED, item, 0, oldState, newState, LVIF_STATE, POINT{0, 0});
}

// Changes the state bits of `mask` of item `i`; LVN_ITEMCHANGING may veto it, LVN_ITEMCHANGED
// follows with the old and new states. One focused item at most. The parent may delete items
// while it hears of the changes: the item is found again after each notice, and its change is
// dropped when it went, so the state never lands on the item that moved into its place.
bool ListView::ChangeState(int i, UINT state, UINT mask, bool notify)
{
  if (!Valid(i))
    return false;
  // Virtual rows have no key, so for them findAgain can only check that the index is still in
  // range.
  const std::uint64_t key = OwnerData() ? 0 : m_items[static_cast<size_t>(i)].key;
  // The lambda captures i by reference and rewrites it, so the code after each notice works with
  // the row's current position.
  const auto findAgain = [&] {
    i = OwnerData() ? (Valid(i) ? i : -1) : IndexOfKey(key, i);
    return i >= 0;
  };
  UINT old = StateOf(i);
  // Bits outside the mask keep their value. With old = focused (1), state = selected (2) and mask
  // = 3, the result is (1 & ~3) | (2 & 3) = 2: focus is lost and selection gained.
  UINT now = (old & ~mask) | (state & mask);
  // The previous selection is cleared before the new one is stored. The nested call only removes a
  // bit, so it enters neither of these two loops and the recursion ends there.
  if (SingleSel() && (now & LVIS_SELECTED) && !(old & LVIS_SELECTED)) {
    for (int k = 0; k < Count(); ++k)
      if (k != i && (StateOf(k) & LVIS_SELECTED)) {
        ChangeState(k, 0, LVIS_SELECTED, notify);
        if (!findAgain())
          return false;
      }
  }
  if ((now & LVIS_FOCUSED) && !(old & LVIS_FOCUSED)) {
    for (int k = 0; k < Count(); ++k)
      if (k != i && (StateOf(k) & LVIS_FOCUSED)) {
        ChangeState(k, 0, LVIS_FOCUSED, notify);
        if (!findAgain())
          return false;
      }
  }
  // An unchanged state counts as success, but gives no notice and no redraw.
  if (now == old)
    return true;
  // A virtual list goes straight to LVN_ITEMCHANGED; its parent is not asked for consent.
  if (notify && !OwnerData() && NotifyItem(LVN_ITEMCHANGING, i, 0, old, now, LVIF_STATE, POINT{0, 0}))
    return false;
  if (!findAgain())
    return false;
  // The new state is stored before LVN_ITEMCHANGED goes out, so a parent that queries the item
  // from its handler reads the new value.
  StoreState(i, now);
  if (notify)
    NotifyChanged(i, old, now);
  Redraw();
  return true;
}

// A change for every item (item -1): a virtual list reports it once with item -1.
void ListView::SetStateAll(UINT state, UINT mask)
{
  if (OwnerData()) {
    bool any = false;
    for (int k = 0; k < Count(); ++k) {
      UINT old = StateOf(k);
      UINT now = (old & ~mask) | (state & mask);
      if (now != old) {
        StoreState(k, now);
        any = true;
      }
    }
    // The rows may have had different old states, so the single notice reports the opposite of the
    // new bits within the mask: selecting all gives old 0 and new LVIS_SELECTED. If no row
    // changed, nothing is sent.
    if (any)
      NotifyChanged(-1, (~state) & mask, state & mask);
    Redraw();
    return;
  }
  // Count() is read again on each turn because a handler may delete rows during the loop. With
  // single selection, each newly selected row clears the one before it.
  for (int k = 0; k < Count(); ++k)
    ChangeState(k, state, mask, true);
}

// ---------------------------------------------------------------------------------------------
// Item data
// ---------------------------------------------------------------------------------------------
std::wstring ListView::TextOf(int item, int sub) const
{
  if (!Valid(item))
    return {};
  // Text comes from the parent for every cell of a virtual list, and otherwise only for cells
  // flagged in callbackText. A sub-item with no stored text yields an empty string.
  bool callback = OwnerData();
  if (!OwnerData()) {
    const Item& it = m_items[static_cast<size_t>(item)];
    if (static_cast<size_t>(sub) < it.callbackText.size() && it.callbackText[static_cast<size_t>(sub)])
      callback = true;
    else
      return static_cast<size_t>(sub) < it.texts.size() ? it.texts[static_cast<size_t>(sub)] : std::wstring();
  }
  if (!callback)
    return {};
  // The zeroed buffer makes an unanswered request come out as empty text.
  wchar_t buffer[1024] = {};
  NMLVDISPINFOW di{};
  di.item.mask = LVIF_TEXT;
  di.item.iItem = item;
  di.item.iSubItem = sub;
  di.item.pszText = buffer;
  di.item.cchTextMax = 1024;
  di.item.lParam = OwnerData() ? 0 : m_items[static_cast<size_t>(item)].param;
  const_cast<ListView*>(this)->Notify(di.hdr, LVN_GETDISPINFOW);
  if (!di.item.pszText)
    return {};
  // The parent may fill the buffer or point pszText at a string of its own, so the result is read
  // through pszText. It is copied here because the buffer ends with this call.
  return std::wstring(di.item.pszText);
}

int ListView::ImageOf(int item) const
{
  if (!Valid(item))
    return -1;
  int image = OwnerData() ? I_IMAGECALLBACK : m_items[static_cast<size_t>(item)].image;
  if (image != I_IMAGECALLBACK)
    return image;
  NMLVDISPINFOW di{};
  di.item.mask = LVIF_IMAGE;
  di.item.iItem = item;
  // This preset is what the caller gets when the parent leaves iImage alone; it equals the answer
  // for an invalid item.
  di.item.iImage = -1;
  const_cast<ListView*>(this)->Notify(di.hdr, LVN_GETDISPINFOW);
  return di.item.iImage;
}

LPARAM ListView::ParamOf(int item) const
{
  if (OwnerData() || !Valid(item))
    return 0;
  return m_items[static_cast<size_t>(item)].param;
}

int ListView::InsertItem(const LVITEMW& it)
{
  if (OwnerData())
    return -1;
  // An index out of range is pulled in instead of refused: 99 in a list of 5 rows appends at 5.
  int index = std::clamp(it.iItem, 0, Count());
  Item item;
  // Each inserted row takes the next number, so a key is not handed out again after its row is
  // deleted, and an old key cannot match a newer row.
  item.key = ++m_lastKey;
  // One text slot is made even when there are no columns yet, because the label is written to
  // texts[0] below.
  item.texts.resize(std::max<size_t>(1, m_columns.size()));
  item.callbackText.resize(item.texts.size(), false);
  if (it.mask & LVIF_TEXT) {
    if (it.pszText == LPSTR_TEXTCALLBACKW)
      item.callbackText[0] = true;
    else if (it.pszText)
      item.texts[0] = it.pszText;
  }
  if (it.mask & LVIF_IMAGE)
    item.image = it.iImage;
  if (it.mask & LVIF_PARAM)
    item.param = it.lParam;
  if (it.mask & LVIF_INDENT)
    item.indent = it.iIndent;
  // A sorting style overrides the requested index. The scan stops at the first row that must
  // follow the new one: ascending, "b" put into "a", "c" lands at 1. Equal texts place the new row
  // after the old ones. The comparison is case-sensitive, and a callback label takes part as an
  // empty string because its text is not stored.
  if (Style() & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
    bool descending = Style() & LVS_SORTDESCENDING;
    index = 0;
    while (index < Count()) {
      const std::wstring& other = m_items[static_cast<size_t>(index)].texts[0];
      bool before = descending ? item.texts[0] > other : item.texts[0] < other;
      if (before)
        break;
      ++index;
    }
  }
  m_items.insert(m_items.begin() + index, item);
  // A row at or below the insertion point moves down by one, so a mark of 2 becomes 3 after an
  // insertion at 2.
  if (m_mark >= index)
    ++m_mark;
  if (m_edit && m_editItem >= index)
    ++m_editItem; // the label being edited stays with its item
  NotifyItem(LVN_INSERTITEM, index, 0, 0, 0, 0, POINT{0, 0});
  // The initial state is applied without change notices, also for rows that lose selection or
  // focus to the new one. The parent has heard only LVN_INSERTITEM by then.
  if ((it.mask & LVIF_STATE) && (it.stateMask & it.state))
    ChangeState(index, it.state, it.stateMask, false);
  UpdateScroll();
  Redraw();
  return index;
}

bool ListView::SetItem(const LVITEMW& it)
{
  if (!Valid(it.iItem))
    return false;
  // State belongs to the row and is handled before the sub-item check, with the usual notices and
  // a possible veto. The outcome of ChangeState does not affect the return value.
  if (it.mask & LVIF_STATE)
    ChangeState(it.iItem, it.state, it.stateMask, true);
  // State is all that can be stored for a virtual row, so the other fields are passed over and the
  // call succeeds.
  if (OwnerData())
    return true;
  Item& item = m_items[static_cast<size_t>(it.iItem)];
  // Sub-items must match a column: three columns allow 0 to 2, and with no columns only 0 is
  // accepted.
  if (it.iSubItem < 0 ||
      (it.iSubItem > 0 && static_cast<size_t>(it.iSubItem) >= std::max<size_t>(1, m_columns.size())))
    return false;
  size_t sub = static_cast<size_t>(it.iSubItem);
  if (item.texts.size() <= sub) {
    item.texts.resize(sub + 1);
    item.callbackText.resize(sub + 1, false);
  }
  if (it.mask & LVIF_TEXT) {
    // Flag and stored text are set together, so a cell is either supplied by the parent or held
    // here. A null pszText clears the cell.
    item.callbackText[sub] = it.pszText == LPSTR_TEXTCALLBACKW;
    item.texts[sub] = (it.pszText && it.pszText != LPSTR_TEXTCALLBACKW) ? it.pszText : L"";
  }
  // Image, parameter and indent exist once per row and are taken only when the call addresses the
  // label.
  if (sub == 0) {
    if (it.mask & LVIF_IMAGE)
      item.image = it.iImage;
    if (it.mask & LVIF_PARAM)
      item.param = it.lParam;
    if (it.mask & LVIF_INDENT)
      item.indent = it.iIndent;
  }
  Redraw();
  return true;
}

// Fills only the fields named in the mask and leaves the rest of the caller's structure alone. For
// text and image this may send LVN_GETDISPINFOW, so even a read can run the parent's code.
bool ListView::GetItem(LVITEMW& it) const
{
  if (!Valid(it.iItem))
    return false;
  if (it.mask & LVIF_TEXT)
    CopyText(TextOf(it.iItem, it.iSubItem), it.pszText, it.cchTextMax);
  if (it.mask & LVIF_IMAGE)
    it.iImage = ImageOf(it.iItem);
  if (it.mask & LVIF_PARAM)
    it.lParam = ParamOf(it.iItem);
  if (it.mask & LVIF_STATE)
    it.state = StateOf(it.iItem) & it.stateMask;
  if ((it.mask & LVIF_INDENT) && !OwnerData())
    it.iIndent = m_items[static_cast<size_t>(it.iItem)].indent;
  return true;
}

// Tries the hint first, as the row has usually not moved, and searches the whole list only when it
// has. Returns -1 when the row is gone.
int ListView::IndexOfKey(std::uint64_t key, int hint) const
{
  if (hint >= 0 && static_cast<size_t>(hint) < m_items.size() &&
      m_items[static_cast<size_t>(hint)].key == key)
    return hint;
  const auto it =
      std::find_if(m_items.begin(), m_items.end(), [key](const Item& item) { return item.key == key; });
  return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

// The parent may delete items again from inside LVN_DELETEITEM (this item, others, the whole
// list): each item is reported once, and the item is found again by its key afterwards, so the
// delete takes this item and not the one that moved into its place, or stops when it went.
void ListView::DeleteItem(int i)
{
  // The index is used unchecked, so callers must validate it first, as LVM_DELETEITEM does.
  const std::uint64_t key = OwnerData() ? 0 : m_items[static_cast<size_t>(i)].key;
  // The label being edited stays with its item; the edit of the item going away ends as
  // cancelled, so its text never lands on the item taking its place.
  if (m_edit && m_editItem == i)
    EndLabelEdit(false);
  if (!OwnerData()) {
    i = IndexOfKey(key, i);
    if (i < 0)
      return;
    if (!m_items[static_cast<size_t>(i)].deleteNotified) {
      // The flag is set before the notice goes out. If the handler deletes this same row, the
      // nested call finds it already reported and erases it, and this call then stops because the
      // key is gone.
      m_items[static_cast<size_t>(i)].deleteNotified = true;
      NotifyItem(LVN_DELETEITEM, i, 0, 0, 0, 0, POINT{0, 0});
      i = IndexOfKey(key, i);
      if (i < 0)
        return;
    }
  } else {
    NotifyItem(LVN_DELETEITEM, i, 0, 0, 0, 0, POINT{0, 0});
  }
  if (OwnerData()) {
    --m_ownerCount;
    if (static_cast<size_t>(i) < m_ownerStates.size())
      m_ownerStates.erase(m_ownerStates.begin() + i);
  } else {
    m_items.erase(m_items.begin() + i);
  }
  // The mark is dropped with its own row and moves up when a row above it goes: a mark of 5
  // becomes 4 after row 2 is deleted.
  if (m_mark == i)
    m_mark = -1;
  else if (m_mark > i)
    --m_mark;
  if (m_edit && m_editItem > i)
    --m_editItem;
  // The first visible row must still exist: with 10 rows and m_top at 9, a deletion brings it to
  // 8. An empty list gives 0.
  m_top = std::clamp(m_top, 0, std::max(0, Count() - 1));
  UpdateScroll();
  Redraw();
}

void ListView::DeleteAll()
{
  if (m_edit)
    EndLabelEdit(false); // its item goes with the others
  // A parent answering TRUE to LVN_DELETEALLITEMS does not want one LVN_DELETEITEM each.
  bool quiet = NotifyItem(LVN_DELETEALLITEMS, -1, 0, 0, 0, 0, POINT{0, 0}) != 0;
  // Each item not yet reported is reported once, also when the parent deletes items meanwhile:
  // the walk then looks for the ones still to report from the start again.
  if (!quiet && !OwnerData())
    for (size_t i = 0; i < m_items.size();) {
      if (m_items[i].deleteNotified) {
        ++i;
        continue;
      }
      // Flagged before the notice, so a nested delete of this row does not report it again and a
      // restarted walk skips it.
      m_items[i].deleteNotified = true;
      const std::uint64_t key = m_items[i].key;
      NotifyItem(LVN_DELETEITEM, static_cast<int>(i), 0, 0, 0, 0, POINT{0, 0});
      // The walk goes on only if the same row is still at i. With A, B, C, if the parent deletes A
      // while hearing of B, position 1 now holds C; the walk restarts at 0, skips the flagged B
      // and reports C.
      i = i < m_items.size() && m_items[i].key == key ? i + 1 : 0;
    }
  // The rows are erased only after the notices, so the parent can still query those that remain
  // while it handles them.
  m_items.clear();
  m_ownerStates.clear();
  m_ownerCount = 0;
  m_top = 0;
  m_mark = -1;
  UpdateScroll();
  Redraw();
}

// The search excludes the start row, so feeding each result back in lists all matches: with rows 1
// and 4 selected, -1 gives 1, 1 gives 4 and 4 gives -1. A row must have all the requested states;
// with none requested, the neighbouring row matches.
int ListView::NextItem(int start, UINT flags) const
{
  UINT want = 0;
  if (flags & LVNI_SELECTED)
    want |= LVIS_SELECTED;
  if (flags & LVNI_FOCUSED)
    want |= LVIS_FOCUSED;
  if (flags & LVNI_CUT)
    want |= LVIS_CUT;
  if (flags & LVNI_DROPHILITED)
    want |= LVIS_DROPHILITED;
  // Above and to-left step towards row 0, all other requests towards the end.
  int step = (flags & (LVNI_ABOVE | LVNI_TOLEFT)) ? -1 : 1;
  bool directional = (flags & (LVNI_ABOVE | LVNI_BELOW | LVNI_TOLEFT | LVNI_TORIGHT)) != 0;
  // A negative start without a direction means from the top. With a direction it is stepped like
  // any index, so "below" from -1 gives 0 and "above" finds nothing.
  int i = start < 0 && !directional ? 0 : start + step;
  if (start < 0 && !directional)
    i = 0;
  for (; i >= 0 && i < Count(); i += step)
    if ((StateOf(i) & want) == want)
      return i;
  return -1;
}

int ListView::FindItem(int start, const LVFINDINFOW& find) const
{
  int n = Count();
  // The rows after start come first, and when wrapping, start itself is tested last: with 5 rows
  // and start 3 the order is 4, 0, 1, 2, 3. A start of -1 covers the list from row 0.
  for (int k = 1; k <= n; ++k) {
    int i = start + k;
    if (i >= n) {
      if (!(find.flags & LVFI_WRAP))
        return -1;
      i -= n;
    }
    // A search by parameter takes precedence; text flags given along with it are not looked at.
    if (find.flags & LVFI_PARAM) {
      if (ParamOf(i) == find.lParam)
        return i;
      continue;
    }
    if ((find.flags & (LVFI_STRING | LVFI_PARTIAL)) && find.psz) {
      std::wstring text = TextOf(i, 0);
      std::wstring key = find.psz;
      bool partial = (find.flags & LVFI_PARTIAL) != 0;
      // The length test also protects the comparison below, which reads as many characters of text
      // as key has. A partial search needs text at least as long as the key, an exact one the same
      // length.
      if (partial ? text.size() < key.size() : text.size() != key.size())
        continue;
      bool same = std::equal(key.begin(), key.end(), text.begin(),
                             [](wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); });
      if (same)
        return i;
    }
  }
  return -1;
}

// The callback receives the two rows' parameters, not their indexes, and must order them
// consistently. Rows it calls equal keep their present order. A virtual list has no rows here to
// sort.
void ListView::SortItems(PFNLVCOMPARE compare, LPARAM data)
{
  if (OwnerData() || !compare)
    return;
  std::stable_sort(m_items.begin(), m_items.end(),
                   [&](const Item& a, const Item& b) { return compare(a.param, b.param, data) < 0; });
  Redraw();
}

// ---------------------------------------------------------------------------------------------
// Columns
// ---------------------------------------------------------------------------------------------
int ListView::InsertColumn(int index, const LVCOLUMNW& col)
{
  // Any index is accepted: 7 in a list of two columns appends at 2, and the position really used
  // is returned.
  index = std::clamp(index, 0, static_cast<int>(m_columns.size()));
  ListColumn c;
  if ((col.mask & LVCF_TEXT) && col.pszText)
    c.text = col.pszText;
  if (col.mask & LVCF_WIDTH)
    c.width = col.cx;
  if (col.mask & LVCF_FMT)
    c.fmt = col.fmt;
  // Without an explicit sub-item, the column takes its insertion position as sub-item number.
  c.subItem = (col.mask & LVCF_SUBITEM) ? col.iSubItem : index;
  if (col.mask & LVCF_IMAGE)
    c.image = col.iImage;
  if (index == 0)
    c.fmt = (c.fmt & ~LVCFMT_JUSTIFYMASK) | LVCFMT_LEFT; // the first column is always left-aligned
  m_columns.insert(m_columns.begin() + index, c);
  // Existing rows get a slot for the added column. Texts and callback flags are resized together
  // because they are indexed in parallel.
  for (Item& it : m_items) {
    if (it.texts.size() < m_columns.size()) {
      it.texts.resize(m_columns.size());
      it.callbackText.resize(m_columns.size(), false);
    }
  }
  LayoutHeader();
  UpdateScroll();
  Redraw();
  return index;
}

bool ListView::SetColumn(int index, const LVCOLUMNW& col)
{
  if (index < 0 || index >= static_cast<int>(m_columns.size()))
    return false;
  ListColumn& c = m_columns[static_cast<size_t>(index)];
  // A null text pointer leaves the title as it is, unlike SetItem, where it clears the text.
  if ((col.mask & LVCF_TEXT) && col.pszText)
    c.text = col.pszText;
  if (col.mask & LVCF_WIDTH)
    c.width = col.cx;
  if (col.mask & LVCF_FMT)
    c.fmt = col.fmt;
  if (col.mask & LVCF_IMAGE)
    c.image = col.iImage;
  LayoutHeader();
  Redraw();
  return true;
}

bool ListView::GetColumn(int index, LVCOLUMNW& col) const
{
  if (index < 0 || index >= static_cast<int>(m_columns.size()))
    return false;
  const ListColumn& c = m_columns[static_cast<size_t>(index)];
  if (col.mask & LVCF_TEXT)
    CopyText(c.text, col.pszText, col.cchTextMax);
  if (col.mask & LVCF_WIDTH)
    col.cx = c.width;
  if (col.mask & LVCF_FMT)
    col.fmt = c.fmt;
  if (col.mask & LVCF_SUBITEM)
    col.iSubItem = c.subItem;
  // Columns are reported in index order, so the order is the index itself; LVM_GETCOLUMNORDERARRAY
  // answers the same way.
  if (col.mask & LVCF_ORDER)
    col.iOrder = index;
  if (col.mask & LVCF_IMAGE)
    col.iImage = c.image;
  return true;
}

// Measures the text of every row, which on a virtual list means one request to the parent per row.
// If the widest text is 80, the result is 92, or 110 for column 0 with a small image list; a
// header text of 120 raises it to 132. The caller checks the column index.
int ListView::AutoWidth(int column, bool useHeader) const
{
  int w = 0;
  for (int i = 0; i < Count(); ++i)
    w = std::max(w, TextWidth(Font(), TextOf(i, column)));
  w += 12;
  if (column == 0 && m_images[LVSIL_SMALL])
    w += 18;
  if (useHeader)
    w = std::max(w, TextWidth(Font(), m_columns[static_cast<size_t>(column)].text) + 12);
  return w;
}

// The return value says whether the message was handled, and the answer for the sender goes into
// result. False lets Proc try its own switch.
bool ListView::HandleColumnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
  int index = static_cast<int>(wParam);
  switch (msg) {
  case LVM_INSERTCOLUMNW:
    result = lParam ? InsertColumn(index, *reinterpret_cast<const LVCOLUMNW*>(lParam)) : -1;
    return true;
  case LVM_SETCOLUMNW:
    result = lParam && SetColumn(index, *reinterpret_cast<const LVCOLUMNW*>(lParam));
    return true;
  case LVM_GETCOLUMNW:
    result = lParam && GetColumn(index, *reinterpret_cast<LVCOLUMNW*>(lParam));
    return true;
  case LVM_DELETECOLUMN:
    if (index < 0 || index >= static_cast<int>(m_columns.size())) {
      result = FALSE;
      return true;
    }
    m_columns.erase(m_columns.begin() + index);
    // The text and the flag of the removed column leave each row together, so the later sub-items
    // move down by one along with their columns.
    for (Item& it : m_items) {
      if (static_cast<size_t>(index) < it.texts.size()) {
        it.texts.erase(it.texts.begin() + index);
        it.callbackText.erase(it.callbackText.begin() + index);
      }
    }
    LayoutHeader();
    Redraw();
    result = TRUE;
    return true;
  case LVM_GETCOLUMNWIDTH:
    result = index >= 0 && index < static_cast<int>(m_columns.size())
                 ? m_columns[static_cast<size_t>(index)].width
                 : 0;
    return true;
  case LVM_SETCOLUMNWIDTH: {
    if (index < 0 || index >= static_cast<int>(m_columns.size())) {
      result = FALSE;
      return true;
    }
    // The width is a signed low word: the automatic modes are -1 and -2 and arrive as 0xFFFF and
    // 0xFFFE, which the cast to short turns back into negative numbers.
    int cx = static_cast<short>(LOWORD(lParam));
    if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER) {
      cx = AutoWidth(index, cx == LVSCW_AUTOSIZE_USEHEADER);
      // In header mode the last column also fills the remaining width. Unscrolled, with a client
      // width of 400 and a left edge at 250, a fitted width of 90 grows to 150. The mode is read
      // from lParam again because cx now holds a width.
      if (static_cast<short>(LOWORD(lParam)) == LVSCW_AUTOSIZE_USEHEADER &&
          index + 1 == static_cast<int>(m_columns.size())) {
        RECT rc;
        GetClientRect(Hwnd(), &rc);
        cx = std::max(cx, static_cast<int>(rc.right) - ColumnLeft(index) - m_scrollX);
      }
    }
    m_columns[static_cast<size_t>(index)].width = cx;
    LayoutHeader();
    Redraw();
    result = TRUE;
    return true;
  }
  case LVM_GETHEADER:
    result = reinterpret_cast<LRESULT>(m_header);
    return true;
  case LVM_GETCOLUMNORDERARRAY: {
    auto* order = reinterpret_cast<INT*>(lParam);
    int n = std::min(index, static_cast<int>(m_columns.size()));
    for (int i = 0; order && i < n; ++i)
      order[i] = i;
    result = order != nullptr;
    return true;
  }
  case LVM_SETCOLUMNORDERARRAY:
    result = TRUE;
    return true;
  // The header gets a pointer to the live vector, not a copy. References to its elements do not
  // survive the insertion or removal of a column.
  case kHeaderGetColumns:
    result = reinterpret_cast<LRESULT>(&m_columns);
    return true;
  // Changes made through the header are written to the same m_columns that the list uses, so
  // titles and widths have one source.
  case kHeaderSetItem: {
    const auto* hdi = reinterpret_cast<const HDITEMW*>(lParam);
    if (!hdi || index < 0 || index >= static_cast<int>(m_columns.size())) {
      result = FALSE;
      return true;
    }
    ListColumn& col = m_columns[static_cast<size_t>(index)];
    if (hdi->mask & HDI_WIDTH)
      col.width = hdi->cxy;
    if ((hdi->mask & HDI_TEXT) && hdi->pszText)
      col.text = hdi->pszText;
    if (hdi->mask & HDI_FORMAT)
      col.fmt = hdi->fmt;
    if (hdi->mask & HDI_IMAGE)
      col.image = hdi->iImage;
    LayoutHeader();
    Redraw();
    result = TRUE;
    return true;
  }
  case kHeaderColumnClick:
    // The clicked column travels in iSubItem; the item is -1 because no row is involved.
    NotifyItem(LVN_COLUMNCLICK, -1, index, 0, 0, 0, POINT{0, 0});
    result = 0;
    return true;
  default:
    return false;
  }
}

bool ListView::HandleItemMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
  int index = static_cast<int>(wParam);
  switch (msg) {
  case LVM_GETITEMCOUNT:
    result = Count();
    return true;
  case LVM_SETITEMCOUNT:
    // On a virtual list this sets the real row count: remaining rows keep their state, added ones
    // start at 0, and a mark beyond the end is dropped. On an ordinary list the number only
    // reserves memory and no rows appear.
    if (OwnerData()) {
      m_ownerCount = std::max(0, index);
      m_ownerStates.resize(static_cast<size_t>(m_ownerCount), 0);
      if (m_mark >= m_ownerCount)
        m_mark = -1;
      m_top = std::clamp(m_top, 0, std::max(0, m_ownerCount - 1));
      UpdateScroll();
      Redraw();
    } else {
      m_items.reserve(static_cast<size_t>(std::max(0, index)));
    }
    result = TRUE;
    return true;
  case LVM_INSERTITEMW:
    result = lParam ? InsertItem(*reinterpret_cast<const LVITEMW*>(lParam)) : -1;
    return true;
  case LVM_SETITEMW:
    result = lParam && SetItem(*reinterpret_cast<const LVITEMW*>(lParam));
    return true;
  case LVM_GETITEMW:
    result = lParam && GetItem(*reinterpret_cast<LVITEMW*>(lParam));
    return true;
  case LVM_SETITEMTEXTW: {
    // The comma expression stores the answer first and then returns true, meaning that the message
    // was handled, though it failed.
    if (!lParam)
      return result = FALSE, true;
    // A copy is edited because the row comes from wParam and only the text may be applied,
    // whatever the caller's own iItem and mask say.
    LVITEMW it = *reinterpret_cast<const LVITEMW*>(lParam);
    it.iItem = index;
    it.mask = LVIF_TEXT;
    result = SetItem(it);
    return true;
  }
  case LVM_GETITEMTEXTW: {
    auto* it = reinterpret_cast<LVITEMW*>(lParam);
    if (!it || !Valid(index)) {
      result = 0;
      return true;
    }
    std::wstring text = TextOf(index, it->iSubItem);
    CopyText(text, it->pszText, it->cchTextMax);
    // Reports the characters copied without the terminator: a text of 10 in a buffer of 8 gives 7,
    // and a buffer size of 0 gives 0.
    result = std::min(static_cast<int>(text.size()), std::max(0, it->cchTextMax - 1));
    return true;
  }
  case LVM_SETITEMSTATE: {
    auto* it = reinterpret_cast<const LVITEMW*>(lParam);
    if (!it)
      return result = FALSE, true;
    // Index -1 addresses all rows and is answered with TRUE even if a single row's change was
    // vetoed.
    if (index == -1)
      SetStateAll(it->state, it->stateMask);
    else if (!ChangeState(index, it->state, it->stateMask, true))
      return result = FALSE, true;
    result = TRUE;
    return true;
  }
  case LVM_GETITEMSTATE:
    result = StateOf(index) & static_cast<UINT>(lParam);
    return true;
  case LVM_DELETEITEM:
    // DeleteItem relies on this check.
    if (!Valid(index))
      return result = FALSE, true;
    DeleteItem(index);
    result = TRUE;
    return true;
  case LVM_DELETEALLITEMS:
    DeleteAll();
    result = TRUE;
    return true;
  case LVM_GETNEXTITEM:
    result = NextItem(index, LOWORD(lParam));
    return true;
  case LVM_GETSELECTEDCOUNT: {
    int n = 0;
    for (int i = 0; i < Count(); ++i)
      n += (StateOf(i) & LVIS_SELECTED) ? 1 : 0;
    result = n;
    return true;
  }
  case LVM_GETSELECTIONMARK:
    result = m_mark;
    return true;
  case LVM_SETSELECTIONMARK:
    result = m_mark;
    m_mark = static_cast<int>(lParam);
    return true;
  case LVM_FINDITEMW:
    result = lParam ? FindItem(index, *reinterpret_cast<const LVFINDINFOW*>(lParam)) : -1;
    return true;
  case LVM_SORTITEMS:
    // The comparison function is in lParam and the value passed through to it in wParam.
    SortItems(reinterpret_cast<PFNLVCOMPARE>(lParam), static_cast<LPARAM>(wParam));
    result = TRUE;
    return true;
  case LVM_SETCALLBACKMASK:
    m_callbackMask = static_cast<UINT>(wParam);
    result = TRUE;
    return true;
  case LVM_GETCALLBACKMASK:
    result = m_callbackMask;
    return true;
  case LVM_REDRAWITEMS:
  case LVM_UPDATE:
    Redraw();
    result = TRUE;
    return true;
  case LVM_GETSTRINGWIDTHW:
    result = lParam ? TextWidth(Font(), reinterpret_cast<LPCWSTR>(lParam)) : 0;
    return true;
  default:
    return false;
  }
}

// ---------------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------------
LRESULT ListView::Proc(UINT msg, WPARAM wParam, LPARAM lParam)
{
  LRESULT result = 0;
  if (HandleItemMessage(msg, wParam, lParam, result) || HandleColumnMessage(msg, wParam, lParam, result))
    return result;
  switch (msg) {
  case WM_CREATE:
    // Only a report view that does not suppress its header gets a header window. Its size here is
    // provisional, as LayoutHeader follows at once.
    if (Report() && !(Style() & LVS_NOCOLUMNHEADER)) {
      m_header = CreateWindowExW(0, WC_HEADERW, L"", WS_CHILD | WS_VISIBLE | HDS_BUTTONS, 0, 0, 10,
                                 HeaderHeight(), Hwnd(), nullptr, nullptr, nullptr);
    }
    LayoutHeader();
    return 0;
  case WM_SIZE:
    LayoutHeader();
    UpdateScroll();
    Redraw();
    return 0;
  case WM_SETFONT:
    m_font = reinterpret_cast<HFONT>(wParam);
    if (m_header)
      SendMessageW(m_header, WM_SETFONT, wParam, lParam);
    LayoutHeader();
    UpdateScroll();
    Redraw();
    return 0;
  // Inside a dialog this brings arrow keys and characters to the list instead of letting the
  // dialog use them for navigation.
  case WM_GETDLGCODE:
    return DLGC_WANTARROWS | DLGC_WANTCHARS;
  case WM_SETFOCUS:
  case WM_KILLFOCUS: {
    Redraw();
    NMHDR h{};
    Notify(h, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
    return 0;
  }
  case WM_LBUTTONDOWN:
    OnButtonDown(PointOf(lParam), false, false);
    return 0;
  case WM_LBUTTONDBLCLK:
    OnButtonDown(PointOf(lParam), false, true);
    return 0;
  case WM_RBUTTONDOWN:
    OnButtonDown(PointOf(lParam), true, false);
    return 0;
  case WM_LBUTTONUP:
  case WM_RBUTTONUP:
    OnButtonUp(PointOf(lParam));
    return 0;
  // Once another window takes the capture, the button release may not arrive here, so the press is
  // forgotten.
  case WM_CAPTURECHANGED:
    m_pressed = false;
    return 0;
  case WM_KEYDOWN:
    OnKey(wParam);
    return 0;
  case WM_CHAR: {
    // Control characters such as Enter, Escape and Backspace also arrive as WM_CHAR and must not
    // start a search.
    if (wParam < L' ')
      return 0;
    wchar_t key[2] = {static_cast<wchar_t>(wParam), 0};
    LVFINDINFOW f{};
    f.flags = LVFI_PARTIAL | LVFI_WRAP;
    f.psz = key;
    // The search begins after the focused row and wraps, so repeating a letter steps through the
    // matches: with matches at 2 and 5 and focus on 2, it goes to 5 and then back to 2. Virtual
    // lists are left out.
    int i = OwnerData() ? -1 : FindItem(NextItem(-1, LVNI_FOCUSED), f);
    if (i >= 0) {
      SelectOnly(i);
      FocusItem(i);
    }
    return 0;
  }
  case WM_TIMER:
    // The second test keeps a timer id of 0 from matching when no edit is pending. The timer is
    // stopped before editing starts, so it fires once, and the row edited is the one focused at
    // that moment.
    if (wParam == m_editTimer && m_editTimer) {
      KillTimer(Hwnd(), m_editTimer);
      m_editTimer = 0;
      int focused = NextItem(-1, LVNI_FOCUSED);
      if (focused >= 0)
        EditLabel(focused);
      return 0;
    }
    break;
  case WM_VSCROLL:
    OnScroll(LOWORD(wParam), HIWORD(wParam));
    return 0;
  case WM_MOUSEWHEEL: {
    int delta = GET_WHEEL_DELTA_WPARAM(wParam);
    // One wheel notch (120) moves three rows, so a delta of -240 adds 6 to m_top. The upper limit
    // keeps the last page full: 100 rows with 20 per page stop at 80.
    m_top = std::clamp(m_top - delta / WHEEL_DELTA * 3, 0, std::max(0, Count() - PerPage()));
    UpdateScroll();
    Redraw();
    return 0;
  }
  case kEndLabelEdit:
    EndLabelEdit(wParam != 0);
    return 0;
  case LVM_SETEXTENDEDLISTVIEWSTYLE: {
    DWORD old = m_exStyle;
    // A mask of 0 means that all style bits are replaced; otherwise only the bits in the mask
    // change.
    DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
    m_exStyle = (m_exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
    // When check boxes are switched on, rows without a state image get image 1, the unchecked box.
    // The bits are written directly, so the parent gets no change notices.
    if ((m_exStyle & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES) && !OwnerData())
      for (Item& it : m_items)
        if (!(it.state & LVIS_STATEIMAGEMASK))
          it.state |= INDEXTOSTATEIMAGEMASK(1);
    Redraw();
    return old;
  }
  case LVM_GETEXTENDEDLISTVIEWSTYLE:
    return m_exStyle;
  case LVM_SETBKCOLOR:
    m_bk = static_cast<COLORREF>(lParam);
    Redraw();
    return TRUE;
  case LVM_GETBKCOLOR:
    // The default is resolved when asked for, so the answer follows a later change of the system
    // colours.
    return m_bk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : m_bk;
  case LVM_SETTEXTCOLOR:
    m_text = static_cast<COLORREF>(lParam);
    Redraw();
    return TRUE;
  case LVM_GETTEXTCOLOR:
    return m_text == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : m_text;
  case LVM_SETTEXTBKCOLOR:
    m_textBk = static_cast<COLORREF>(lParam);
    Redraw();
    return TRUE;
  case LVM_GETTEXTBKCOLOR:
    return m_textBk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : m_textBk;
  case LVM_SETIMAGELIST: {
    if (wParam > 2)
      return 0;
    HIMAGELIST old = m_images[wParam];
    m_images[wParam] = reinterpret_cast<HIMAGELIST>(lParam);
    // The stored row height is cleared before UpdateScroll because other images may need another
    // height. The previous image list goes back to the caller and is not destroyed here.
    m_rowHeight = 0;
    UpdateScroll();
    Redraw();
    return reinterpret_cast<LRESULT>(old);
  }
  case LVM_GETIMAGELIST:
    return wParam <= 2 ? reinterpret_cast<LRESULT>(m_images[wParam]) : 0;
  case LVM_GETTOPINDEX:
    return m_top;
  case LVM_GETCOUNTPERPAGE:
    return PerPage();
  case LVM_ENSUREVISIBLE:
    if (!Valid(static_cast<int>(wParam)))
      return FALSE;
    EnsureVisible(static_cast<int>(wParam), lParam != 0);
    return TRUE;
  case LVM_SCROLL: {
    // The vertical distance comes in pixels and is cut to whole rows: 50 with a row height of 20
    // moves two. The lower bound of 1 avoids a division by zero. The horizontal distance stays in
    // pixels, and the header has to be laid out again to follow it.
    int rows = static_cast<int>(lParam) / std::max(1, RowHeight());
    m_top = std::clamp(m_top + rows, 0, std::max(0, Count() - PerPage()));
    m_scrollX = std::max(0, m_scrollX + static_cast<int>(wParam));
    LayoutHeader();
    UpdateScroll();
    Redraw();
    return TRUE;
  }
  case LVM_GETITEMRECT: {
    // The rectangle is input as well as output: its left field says which part of the row is
    // wanted and is read before the result overwrites it.
    auto* r = reinterpret_cast<RECT*>(lParam);
    if (!r || !Valid(static_cast<int>(wParam)))
      return FALSE;
    *r = ItemRect(static_cast<int>(wParam), r->left);
    return TRUE;
  }
  case LVM_GETSUBITEMRECT: {
    // On entry top holds the sub-item and left the wanted part; both are read before the result
    // replaces them.
    auto* r = reinterpret_cast<RECT*>(lParam);
    if (!r || !Valid(static_cast<int>(wParam)) || r->top < 0 ||
        r->top >= std::max<int>(1, static_cast<int>(m_columns.size())))
      return FALSE;
    *r = SubItemRect(static_cast<int>(wParam), r->top, r->left);
    return TRUE;
  }
  case LVM_GETVIEWRECT: {
    auto* r = reinterpret_cast<RECT*>(lParam);
    if (!r)
      return FALSE;
    *r = RECT{0, 0, TotalWidth(), HeaderHeight() + Count() * RowHeight()};
    return TRUE;
  }
  case LVM_GETORIGIN: {
    auto* p = reinterpret_cast<POINT*>(lParam);
    // The vertical position is kept in rows and converted here: m_top 5 with a row height of 18
    // gives 90.
    if (p)
      *p = POINT{m_scrollX, m_top * RowHeight()};
    return TRUE;
  }
  case LVM_HITTEST:
  case LVM_SUBITEMHITTEST: {
    auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
    if (!info)
      return -1;
    int sub = 0;
    info->iItem = HitTest(info->pt, info->flags, sub);
    // The plain hit test reports sub-item 0 even when the point lies in another column.
    info->iSubItem = msg == LVM_SUBITEMHITTEST ? sub : 0;
    return info->iItem;
  }
  case LVM_EDITLABELW:
    return reinterpret_cast<LRESULT>(EditLabel(static_cast<int>(wParam)));
  case LVM_CANCELEDITLABEL:
    EndLabelEdit(false);
    return TRUE;
  case LVM_GETEDITCONTROL:
    return reinterpret_cast<LRESULT>(m_edit);
  case LVM_ARRANGE:
    return TRUE;
  default:
    break;
  }
  return Control::Proc(msg, wParam, lParam);
}

void RegisterListViewClass()
{
  // Without CS_DBLCLKS the window would not receive WM_LBUTTONDBLCLK, which Proc handles.
  RegisterControlClass(WC_LISTVIEWW, &ControlProc<ListView>, CS_DBLCLKS);
}

} // namespace platform::gui::ctl
