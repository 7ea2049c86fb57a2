// The list view in report view: items and columns, selection by clicks and keys with their
// LVN_ITEMCHANGED states, virtual lists, custom drawing, label editing and hit tests.
#include "ControlTestSupport.h"

#include <map>
#include <utility>

using namespace ctltest;

namespace {

// Each test builds its own list with MakeList and reads it back through the three static helpers.
// What the parent receives is seen either through Notes, which gives the recorded notifications,
// or through State().hook, which lets a test answer a message itself. A hook returns nullopt for
// messages it doesn't handle.
class ControlListView : public ControlFixture {
protected:
  // The list gets three columns of 110 pixels and `rows` items. Row i has the text "P" plus i+1,
  // the value 1000+i in column 1, nothing in column 2, and lParam 100+i. So index 2 reads "P3",
  // "1002", "" and carries 102. Tests rely on these numbers, and on the default id 30 when they
  // call Notes.
  HWND MakeList(DWORD style = LVS_REPORT | LVS_SHOWSELALWAYS, int rows = 5, int id = 30)
  {
    HWND lv = Make(WC_LISTVIEWW, L"", style | WS_BORDER | WS_TABSTOP, RECT{10, 10, 410, 260}, id);
    const wchar_t* titles[] = {L"Point", L"Easting", L"Northing"};
    for (int c = 0; c < 3; ++c) {
      LVCOLUMNW col{};
      col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
      col.pszText = const_cast<LPWSTR>(titles[c]);
      col.cx = 110;
      col.fmt = c == 0 ? LVCFMT_LEFT : LVCFMT_RIGHT;
      SendMessageW(lv, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
    }
    // An LVS_OWNERDATA list stores no item data, so `rows` is ignored for it and the test sets the
    // count with LVM_SETITEMCOUNT.
    if (!(style & LVS_OWNERDATA)) {
      for (int i = 0; i < rows; ++i) {
        std::wstring name = L"P" + std::to_wstring(i + 1);
        LVITEMW it{};
        it.mask = LVIF_TEXT | LVIF_PARAM;
        it.iItem = i;
        it.pszText = name.data();
        // The lParam stays with its item when deletes shift the indexes, so tests use it to tell
        // which item survived.
        it.lParam = 100 + i;
        SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
        std::wstring e = std::to_wstring(1000 + i);
        // LVM_SETITEMTEXTW takes the row from wParam and only iSubItem and pszText from the
        // struct, so the same struct can serve both messages.
        it.mask = LVIF_TEXT;
        it.iSubItem = 1;
        it.pszText = e.data();
        SendMessageW(lv, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
      }
    }
    // Creating and filling the list raises notifications of its own. They are drained and dropped
    // here, so the exact counts in the tests cover only what the test does afterwards.
    Pump();
    ClearNotes();
    return lv;
  }
  // Gives a client point 10 pixels inside the left edge of a cell and halfway down it, ready to
  // pass to Click or a hit test.
  static POINT CellPoint(HWND lv, int item, int sub)
  {
    RECT r{LVIR_BOUNDS, sub, 0, 0};
    std::swap(r.left, r.top);
    // LVM_GETSUBITEMRECT reads its request from the rectangle it fills: top holds the column and
    // left the part wanted. For column 0 LVIR_BOUNDS would mean the whole row, while LVIR_LABEL
    // keeps to that column's own cell.
    r.top = sub;
    r.left = LVIR_LABEL;
    SendMessageW(lv, LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r));
    return POINT{r.left + 10, (r.top + r.bottom) / 2};
  }
  // Only the selected and focused bits are asked for, so a result of 0 means neither is set,
  // whatever state image the item has.
  static UINT StateOf(HWND lv, int i)
  {
    return static_cast<UINT>(
        SendMessageW(lv, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_SELECTED | LVIS_FOCUSED));
  }
  // The buffer starts zeroed, so a cell with no text gives an empty string. Text longer than 63
  // characters would be cut.
  static std::wstring Text(HWND lv, int item, int sub)
  {
    wchar_t buffer[64] = {};
    LVITEMW it{};
    it.iSubItem = sub;
    it.pszText = buffer;
    it.cchTextMax = 64;
    SendMessageW(lv, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&it));
    return buffer;
  }
};

TEST_F(ControlListView, ItemsColumnsAndText)
{
  HWND lv = MakeList();
  EXPECT_EQ(SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0), 5);
  EXPECT_EQ(Text(lv, 2, 0), L"P3");
  EXPECT_EQ(Text(lv, 2, 1), L"1002");
  EXPECT_EQ(Text(lv, 2, 2), L"");
  EXPECT_EQ(SendMessageW(lv, LVM_GETCOLUMNWIDTH, 1, 0), 110);
  HWND header = reinterpret_cast<HWND>(SendMessageW(lv, LVM_GETHEADER, 0, 0));
  ASSERT_TRUE(header);
  EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 3);
  LVFINDINFOW find{};
  find.flags = LVFI_PARAM;
  find.lParam = 103;
  // Starting after index -1 searches from the first item. Lparam 103 is found at index 3, and at
  // index 2 once item 0 is deleted, which shows that the lParam moves with its item.
  EXPECT_EQ(SendMessageW(lv, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), 3);
  SendMessageW(lv, LVM_DELETEITEM, 0, 0);
  EXPECT_EQ(SendMessageW(lv, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), 2);
  EXPECT_EQ(Notes(30, static_cast<int>(LVN_DELETEITEM)).size(), 1u);
}

// The parent may delete items itself while it hears of a delete: the item it is told about, one
// before it, or the whole list, also while the whole list goes. Each item is still reported once,
// and the item the program asked to delete is the one that goes, not the one that moved into its
// place.
TEST_F(ControlListView, DeleteFromInsideItsOwnNotification)
{
  const auto deleteTold = [](HWND lv, int told) {
    SendMessageW(lv, LVM_DELETEITEM, static_cast<WPARAM>(told), 0);
  };
  // Notices are counted by lParam, not by index, because the indexes change as the nested deletes
  // run.
  const std::map<LPARAM, int> everyOnce{{100, 1}, {101, 1}, {102, 1}, {103, 1}, {104, 1}};
  struct Case {
    const char* name;
    UINT programDeletes;                           // LVM_DELETEITEM of the third item, or LVM_DELETEALLITEMS
    std::function<void(HWND, int)> deleteOnNotice; // given the list and the item told about
    std::vector<LPARAM> left;
    std::map<LPARAM, int> told;
  };
  const Case cases[] = {
      {"the item told about", LVM_DELETEITEM, deleteTold, {100, 101, 103, 104}, {{102, 1}}},
      {"an item before it",
       LVM_DELETEITEM,
       [](HWND lv, int) { SendMessageW(lv, LVM_DELETEITEM, 0, 0); },
       {101, 103, 104},
       {{100, 1}, {102, 1}}},
      {"the whole list",
       LVM_DELETEITEM,
       [](HWND lv, int) { SendMessageW(lv, LVM_DELETEALLITEMS, 0, 0); },
       {},
       everyOnce},
      {"the item told about while the whole list goes", LVM_DELETEALLITEMS, deleteTold, {}, everyOnce},
  };
  // In the case "an item before it" the program deletes index 2 (102) and the hook then deletes
  // index 0 (100). Now 102 stands at index 1 and 103 at index 2. Removing index 2 at that point
  // would take 103, so the expected remainder 101, 103, 104 proves that the list follows the item
  // and not the number.
  for (const Case& c : cases) {
    HWND lv = MakeList();
    std::map<LPARAM, int> told;
    bool acted = false;
    State().hook = [&](HWND, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT> {
      if (msg != WM_NOTIFY || reinterpret_cast<NMHDR*>(l)->code != LVN_DELETEITEM)
        return std::nullopt;
      const auto* change = reinterpret_cast<NMLISTVIEW*>(l);
      ++told[change->lParam];
      // The nested delete sends its own LVN_DELETEITEM through this same hook. The flag is set
      // before the call, so those inner notices are counted but don't start further deletes.
      if (!std::exchange(acted, true))
        c.deleteOnNotice(lv, change->iItem);
      return 0;
    };
    EXPECT_TRUE(SendMessageW(lv, c.programDeletes, c.programDeletes == LVM_DELETEITEM ? 2 : 0, 0)) << c.name;
    // The hook holds references to this round's locals, so it has to go before they do. Clearing
    // it before DestroyWindow also keeps the teardown from reaching it.
    State().hook = nullptr;
    std::vector<LPARAM> left;
    for (int i = 0; i < SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0); ++i) {
      LVITEMW it{};
      it.mask = LVIF_PARAM;
      it.iItem = i;
      SendMessageW(lv, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
      left.push_back(it.lParam);
    }
    EXPECT_EQ(left, c.left) << c.name;
    EXPECT_EQ(told, c.told) << c.name << ": each deleted item is reported once";
    DestroyWindow(lv);
  }
}

// The parent may delete items while it hears of a selection change: the item selected before as
// it is deselected, the item asked for as its change is asked about, or the whole list. The
// selection goes to the item asked for, never to the one that moved into its place, and no change
// is reported for an item that is gone.
TEST_F(ControlListView, SelectionChangeKeepsToItsItemWhenTheParentDeletesItems)
{
  struct Case {
    const char* name;
    DWORD style;
    bool click;      // a click on the item asked for, else LVM_SETITEMSTATE
    int asked;       // the item whose selection is asked for
    UINT noticeCode; // the notice the parent deletes in
    int noticeItem;  // and the item it is about
    int deleteItem;  // the item the parent deletes, -1 for all
    std::vector<LPARAM> selected;
  };
  // In the first two cases item 1 is deleted as it is deselected, so 103 moves from index 3 to 2,
  // and selecting index 3 would wrongly pick 104. In the third case 103 itself goes, and 104,
  // which moves to index 3, must not be selected in its place.
  const Case cases[] = {
      {"the item selected before, single selection",
       LVS_REPORT | LVS_SINGLESEL,
       false,
       3,
       LVN_ITEMCHANGED,
       1,
       1,
       {103}},
      {"the item selected before, by a click", LVS_REPORT, true, 3, LVN_ITEMCHANGED, 1, 1, {103}},
      {"the item asked for", LVS_REPORT | LVS_SINGLESEL, false, 3, LVN_ITEMCHANGING, 3, 3, {}},
      {"the whole list", LVS_REPORT | LVS_SINGLESEL, false, 4, LVN_ITEMCHANGED, 1, -1, {}},
  };
  for (const Case& c : cases) {
    HWND lv = MakeList(c.style);
    LVITEMW it{};
    it.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    it.state = LVIS_SELECTED | LVIS_FOCUSED;
    // Item 1 is selected before the hook is installed, so this first change can't trigger the
    // delete or be counted.
    SendMessageW(lv, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&it));
    bool acted = false;
    std::vector<int> changedAfter; // the items of the changes reported after the parent deleted
    State().hook = [&](HWND, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT> {
      if (msg != WM_NOTIFY)
        return std::nullopt;
      const auto* change = reinterpret_cast<NMLISTVIEW*>(l);
      // This check comes before `acted` is set below, so the notice that triggers the delete is
      // not recorded, only those that arrive during or after it.
      if (acted && change->hdr.code == LVN_ITEMCHANGED)
        changedAfter.push_back(change->iItem);
      if (acted || change->hdr.code != c.noticeCode || change->iItem != c.noticeItem)
        return std::nullopt;
      acted = true;
      if (c.deleteItem < 0)
        SendMessageW(lv, LVM_DELETEALLITEMS, 0, 0);
      else
        SendMessageW(lv, LVM_DELETEITEM, static_cast<WPARAM>(c.deleteItem), 0);
      // For LVN_ITEMCHANGING a zero answer allows the change. In the case where the item asked for
      // is deleted, the selection therefore stays empty because the item is gone and not because
      // the parent refused.
      return 0;
    };
    if (c.click) {
      const POINT p = CellPoint(lv, c.asked, 0);
      Click(lv, p.x, p.y);
    } else {
      SendMessageW(lv, LVM_SETITEMSTATE, static_cast<WPARAM>(c.asked), reinterpret_cast<LPARAM>(&it));
    }
    State().hook = nullptr;
    EXPECT_TRUE(acted) << c.name;
    const int count = static_cast<int>(SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0));
    std::vector<LPARAM> selected;
    for (int i = 0; i < count; ++i)
      if (StateOf(lv, i) & LVIS_SELECTED) {
        LVITEMW item{};
        item.mask = LVIF_PARAM;
        item.iItem = i;
        SendMessageW(lv, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        selected.push_back(item.lParam);
      }
    EXPECT_EQ(selected, c.selected) << c.name;
    // Valid indexes end at count - 1 after the delete. When the whole list went, count is 0 and a
    // notice for any real index fails the check.
    for (int item : changedAfter)
      EXPECT_LT(item, count) << c.name << ": a change reported for an item that is gone";
    DestroyWindow(lv);
  }
}

TEST_F(ControlListView, ClickChangesSelectionWithOldAndNewStates)
{
  HWND lv = MakeList();
  POINT p = CellPoint(lv, 1, 0);
  Click(lv, p.x, p.y);
  EXPECT_EQ(StateOf(lv, 1), LVIS_SELECTED | LVIS_FOCUSED);
  std::vector<Note> changed = Notes(30, static_cast<int>(LVN_ITEMCHANGED));
  // Selection and focus arrive in one notice, going from 0 to both bits, not in one notice for
  // each bit.
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].item, 1);
  EXPECT_EQ(changed[0].oldState, 0u);
  EXPECT_EQ(changed[0].newState, LVIS_SELECTED | LVIS_FOCUSED);
  std::vector<Note> clicks = Notes(30, static_cast<int>(NM_CLICK));
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].item, 1);

  ClearNotes();
  // This click lands in the third column, which has no text, and the row is still expected to be
  // selected.
  p = CellPoint(lv, 3, 2);
  Click(lv, p.x, p.y);
  changed = Notes(30, static_cast<int>(LVN_ITEMCHANGED));
  // The number of notices in between is left open. What is fixed is the order: the old item loses
  // its selection first and the new item gains selection and focus last. The assertion also keeps
  // front() and back() from being called on an empty vector.
  ASSERT_GE(changed.size(), 2u);
  EXPECT_EQ(changed.front().item, 1);
  EXPECT_TRUE(changed.front().oldState & LVIS_SELECTED);
  EXPECT_FALSE(changed.front().newState & LVIS_SELECTED);
  EXPECT_EQ(changed.back().item, 3);
  EXPECT_EQ(changed.back().newState, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(StateOf(lv, 1), 0u);
  // The selection mark is the item from which a Shift selection extends, so a plain click has to
  // move it along with the selection.
  EXPECT_EQ(SendMessageW(lv, LVM_GETSELECTIONMARK, 0, 0), 3);
  EXPECT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 3);
}

TEST_F(ControlListView, KeysMoveTheSelectionAndShiftExtendsIt)
{
  HWND lv = MakeList();
  SetFocus(lv);
  Pump();
  // Nothing has the focus yet, so the first Down lands on item 0 instead of stepping past it.
  Key(VK_DOWN);
  EXPECT_EQ(StateOf(lv, 0), LVIS_SELECTED | LVIS_FOCUSED) << "the first key selects the first item";
  Key(VK_DOWN);
  EXPECT_EQ(StateOf(lv, 1), LVIS_SELECTED | LVIS_FOCUSED);
  // Item 1 stays the anchor while the focus moves to 2 and then 3, which leaves items 1 to 3
  // selected.
  Chord(VK_SHIFT, VK_DOWN);
  Chord(VK_SHIFT, VK_DOWN);
  EXPECT_EQ(SendMessageW(lv, LVM_GETSELECTEDCOUNT, 0, 0), 3);
  // Two plain Downs give two notices, and each of the two chords gives one for Shift and one for
  // Down: 2 + 2 * 2 = 6.
  EXPECT_EQ(Notes(30, static_cast<int>(LVN_KEYDOWN)).size(), 6u) << "Shift is a key too";
  // Home without Shift drops the extended selection and leaves only the first item.
  Key(VK_HOME);
  EXPECT_EQ(SendMessageW(lv, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  EXPECT_EQ(StateOf(lv, 0), LVIS_SELECTED | LVIS_FOCUSED);
}

TEST_F(ControlListView, SingleSelectionKeepsOneItem)
{
  HWND lv = MakeList(LVS_REPORT | LVS_SINGLESEL);
  LVITEMW it{};
  it.stateMask = LVIS_SELECTED;
  it.state = LVIS_SELECTED;
  SendMessageW(lv, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&it));
  SendMessageW(lv, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&it));
  EXPECT_EQ(SendMessageW(lv, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
  // The three notices are item 0 selected, item 0 deselected because the style allows a single
  // selection, and item 2 selected.
  EXPECT_EQ(Notes(30, static_cast<int>(LVN_ITEMCHANGED)).size(), 3u) << "program changes are notified too";
}

TEST_F(ControlListView, ItemChangingCanVetoTheChange)
{
  HWND lv = MakeList();
  // A TRUE answer to LVN_ITEMCHANGING refuses the change. Only item 2 is refused, and the click on
  // it must leave it neither selected nor focused.
  State().hook = [](HWND, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == LVN_ITEMCHANGING &&
        reinterpret_cast<NMLISTVIEW*>(l)->iItem == 2)
      return TRUE;
    return std::nullopt;
  };
  POINT p = CellPoint(lv, 2, 0);
  Click(lv, p.x, p.y);
  EXPECT_EQ(StateOf(lv, 2), 0u);
  State().hook = nullptr;
}

TEST_F(ControlListView, ColumnClickAndDoubleClick)
{
  HWND lv = MakeList();
  HWND header = reinterpret_cast<HWND>(SendMessageW(lv, LVM_GETHEADER, 0, 0));
  RECT r{};
  SendMessageW(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
  // 20 pixels in from the left edge keeps the click clear of the divider, where a press would
  // start a resize instead.
  Click(header, r.left + 20, 5);
  std::vector<Note> cc = Notes(30, static_cast<int>(LVN_COLUMNCLICK));
  ASSERT_EQ(cc.size(), 1u);
  // A column click reports the column as its value and -1 as its item, since no row is involved.
  // The double click further down carries both a row and a column.
  EXPECT_EQ(cc[0].value, 1);
  EXPECT_EQ(cc[0].item, -1);
  POINT p = CellPoint(lv, 4, 1);
  Click(lv, p.x, p.y);
  // The two clicks follow each other at the same point without a pause, so the second one counts
  // as the double click. Exactly one NM_DBLCLK is expected for the pair.
  Click(lv, p.x, p.y);
  std::vector<Note> dbl = Notes(30, static_cast<int>(NM_DBLCLK));
  ASSERT_EQ(dbl.size(), 1u);
  EXPECT_EQ(dbl[0].item, 4);
  EXPECT_EQ(dbl[0].value, 1);
}

TEST_F(ControlListView, SubItemHitTest)
{
  HWND lv = MakeList();
  struct Case {
    int item;
    int sub;
  };
  // Three cells on a diagonal cover the first and last rows and all three columns, so a mix-up of
  // row and column would show.
  const Case cases[] = {{0, 0}, {2, 1}, {4, 2}};
  for (const Case& c : cases) {
    LVHITTESTINFO info{};
    info.pt = CellPoint(lv, c.item, c.sub);
    EXPECT_EQ(SendMessageW(lv, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&info)), c.item);
    EXPECT_EQ(info.iItem, c.item);
    EXPECT_EQ(info.iSubItem, c.sub);
  }
  LVHITTESTINFO below{};
  // This point is inside the list but below its fifth and last row, so the hit test must answer
  // -1.
  below.pt = POINT{20, 240};
  EXPECT_EQ(SendMessageW(lv, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&below)), -1);
}

TEST_F(ControlListView, VirtualListAsksForTextAndReportsStates)
{
  std::vector<int> asked;
  State().hook = [&](HWND, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    auto* h = reinterpret_cast<NMHDR*>(l);
    // The lParam points to an NMHDR only for WM_NOTIFY, so the message has to be tested before the
    // header is read.
    if (msg == WM_NOTIFY && h->code == LVN_GETDISPINFOW) {
      auto* di = reinterpret_cast<NMLVDISPINFOW*>(l);
      asked.push_back(di->item.iItem);
      // The text buffer belongs to the request only when LVIF_TEXT is set. The list may ask for
      // other data alone, and then nothing may be written.
      if (di->item.mask & LVIF_TEXT)
        swprintf(di->item.pszText, static_cast<size_t>(di->item.cchTextMax), L"row %d/%d", di->item.iItem,
                 di->item.iSubItem);
      return 0;
    }
    return std::nullopt;
  };
  HWND lv = MakeList(LVS_REPORT | LVS_OWNERDATA);
  SendMessageW(lv, LVM_SETITEMCOUNT, 1000, 0);
  EXPECT_EQ(SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0), 1000);
  // The last row is far out of view, so its text can't come from a paint. Reading it has to send
  // the request to the parent: "row 999/2" is item 999, column 2.
  EXPECT_EQ(Text(lv, 999, 2), L"row 999/2");
  asked.clear();
  // Any paint still pending is run first, then the whole list is invalidated and painted again, so
  // at least one full paint falls after the clear.
  UpdateWindow(lv);
  InvalidateRect(lv, nullptr, TRUE);
  UpdateWindow(lv);
  ASSERT_FALSE(asked.empty());
  // The list is 250 pixels tall, so 30 rows would fit only if each were about 8 pixels high. A
  // list that asked for all 1000 rows would go far beyond the limit.
  EXPECT_LT(*std::max_element(asked.begin(), asked.end()), 30) << "only the rows in view are asked for";
  POINT p = CellPoint(lv, 2, 0);
  Click(lv, p.x, p.y);
  EXPECT_EQ(StateOf(lv, 2), LVIS_SELECTED | LVIS_FOCUSED);
  // End needs the keyboard focus, which the test never sets itself: the click on row 2 gives it to
  // the list.
  Key(VK_END);
  EXPECT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 999);
  // Item 999 must have been scrolled into view, and since fewer than 30 rows fit, the top row has
  // to be close behind it.
  EXPECT_GT(SendMessageW(lv, LVM_GETTOPINDEX, 0, 0), 900);
  State().hook = nullptr;
}

TEST_F(ControlListView, CustomDrawStagesAndColours)
{
  std::vector<DWORD> stages;
  // Each answer decides which stages follow. CDRF_NOTIFYITEMDRAW at the start of the paint asks
  // for one stage per item, and CDRF_NOTIFYSUBITEMDRAW on item 1 asks for one stage per column of
  // that item alone.
  State().hook = [&](HWND, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    auto* h = reinterpret_cast<NMHDR*>(l);
    if (msg != WM_NOTIFY || h->code != NM_CUSTOMDRAW)
      return std::nullopt;
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(l);
    stages.push_back(cd->nmcd.dwDrawStage);
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT)
      return CDRF_NOTIFYITEMDRAW;
    if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT)
      return cd->nmcd.dwItemSpec == 1 ? CDRF_NOTIFYSUBITEMDRAW : CDRF_DODEFAULT;
    // The list reads the colour back from the struct after the hook returns, so setting it here is
    // enough to fill the cell of column 2.
    if (cd->nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM) && cd->iSubItem == 2)
      cd->clrTextBk = RGB(255, 0, 0);
    return CDRF_DODEFAULT;
  };
  HWND lv = MakeList(LVS_REPORT, 3);
  InvalidateRect(lv, nullptr, TRUE);
  // Stages from earlier paints are dropped, and UpdateWindow then paints before it returns, so the
  // counts belong to a single paint: three rows, and three columns of row 1.
  stages.clear();
  UpdateWindow(lv);
  ASSERT_FALSE(stages.empty());
  EXPECT_EQ(stages.front(), static_cast<DWORD>(CDDS_PREPAINT));
  EXPECT_EQ(std::count(stages.begin(), stages.end(), static_cast<DWORD>(CDDS_ITEMPREPAINT)), 3);
  EXPECT_EQ(std::count(stages.begin(), stages.end(), static_cast<DWORD>(CDDS_ITEMPREPAINT | CDDS_SUBITEM)),
            3);
  POINT p = CellPoint(lv, 1, 2);
  HDC dc = GetDC(lv);
  // Column 2 has no text, so the pixel shows plain background. The same place in row 0 is checked
  // as well, to show that the colour doesn't carry over to rows that didn't ask for it.
  EXPECT_EQ(GetPixel(dc, p.x + 20, p.y), RGB(255, 0, 0));
  p = CellPoint(lv, 0, 2);
  EXPECT_NE(GetPixel(dc, p.x + 20, p.y), RGB(255, 0, 0));
  ReleaseDC(lv, dc);
  State().hook = nullptr;
}

TEST_F(ControlListView, LabelEditCommitsOnEnterAndCancelsOnEscape)
{
  // The hook reads this through a reference, so changing it later changes how the parent answers
  // the next edit.
  bool accept = true;
  std::vector<std::wstring> ended;
  State().hook = [&](HWND, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    auto* h = reinterpret_cast<NMHDR*>(l);
    if (msg == WM_NOTIFY && h->code == LVN_ENDLABELEDITW) {
      auto* di = reinterpret_cast<NMLVDISPINFOW*>(l);
      // A cancelled edit is reported with a null pszText, which is recorded as a marker so that
      // the order of commits and cancels can be compared at the end.
      ended.push_back(di->item.pszText ? di->item.pszText : L"<cancel>");
      return accept ? TRUE : FALSE;
    }
    return std::nullopt;
  };
  HWND lv = MakeList(LVS_REPORT | LVS_EDITLABELS);
  SetFocus(lv);
  HWND edit = reinterpret_cast<HWND>(SendMessageW(lv, LVM_EDITLABELW, 1, 0));
  ASSERT_TRUE(edit);
  EXPECT_EQ(GetFocus(), edit);
  // The edit opens with the old label selected, so typing replaces it: the result is "Base", not
  // "P2Base".
  Type(L"Base");
  Key(VK_RETURN);
  EXPECT_FALSE(IsWindow(edit));
  EXPECT_EQ(Text(lv, 1, 0), L"Base");
  EXPECT_EQ(Notes(30, static_cast<int>(LVN_BEGINLABELEDITW)).size(), 1u);

  edit = reinterpret_cast<HWND>(SendMessageW(lv, LVM_EDITLABELW, 1, 0));
  Type(L"Other");
  Key(VK_ESCAPE);
  EXPECT_EQ(Text(lv, 1, 0), L"Base");
  accept = false;
  edit = reinterpret_cast<HWND>(SendMessageW(lv, LVM_EDITLABELW, 1, 0));
  Type(L"Refused");
  Key(VK_RETURN);
  EXPECT_EQ(Text(lv, 1, 0), L"Base") << "the parent refused the new text";
  // A refused text is still reported in full; only the answer FALSE keeps it out of the item. The
  // cancelled edit is reported too, so three edits give three entries.
  EXPECT_EQ(ended, (std::vector<std::wstring>{L"Base", L"<cancel>", L"Refused"}));
  State().hook = nullptr;
}

// Items inserted or deleted while a label is being edited: the text typed goes to the item whose
// label was edited, wherever it now stands, and an edit whose item goes away ends as cancelled.
TEST_F(ControlListView, LabelEditKeepsToItsItemWhenItemsComeAndGo)
{
  enum Change { Delete, Insert, DeleteAll };
  struct Case {
    Change change;
    // Where the item is deleted or inserted; not used for DeleteAll. The edited item is always
    // index 3, "P4".
    int index;
    std::vector<std::wstring> texts;
    std::wstring ended; // the text and item LVN_ENDLABELEDITW reports
  };
  // Deleting index 0 moves the edited item from 3 to 2, hence "Renamed@2", and inserting at 0
  // moves it to 4. A change behind it, at index 4, leaves it at 3. Where the edited item itself
  // goes, the cancel still reports its old index 3.
  const Case cases[] = {
      {Delete, 0, {L"P2", L"P3", L"Renamed", L"P5"}, L"Renamed@2"},
      {Delete, 4, {L"P1", L"P2", L"P3", L"Renamed"}, L"Renamed@3"},
      {Delete, 3, {L"P1", L"P2", L"P3", L"P5"}, L"<cancel>@3"},
      {DeleteAll, 0, {}, L"<cancel>@3"},
      {Insert, 0, {L"New", L"P1", L"P2", L"P3", L"Renamed", L"P5"}, L"Renamed@4"},
      {Insert, 4, {L"P1", L"P2", L"P3", L"Renamed", L"New", L"P5"}, L"Renamed@3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.change << " " << c.index);
    std::vector<std::wstring> ended;
    State().hook = [&](HWND, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT> {
      auto* h = reinterpret_cast<NMHDR*>(l);
      if (msg == WM_NOTIFY && h->code == LVN_ENDLABELEDITW) {
        auto* di = reinterpret_cast<NMLVDISPINFOW*>(l);
        ended.push_back(std::wstring(di->item.pszText ? di->item.pszText : L"<cancel>") + L"@" +
                        std::to_wstring(di->item.iItem));
        return TRUE;
      }
      return std::nullopt;
    };
    HWND lv = MakeList(LVS_REPORT | LVS_EDITLABELS);
    SetFocus(lv);
    HWND edit = reinterpret_cast<HWND>(SendMessageW(lv, LVM_EDITLABELW, 3, 0));
    ASSERT_TRUE(edit);
    Type(L"Renamed");
    if (c.change == DeleteAll) {
      SendMessageW(lv, LVM_DELETEALLITEMS, 0, 0);
    } else if (c.change == Delete) {
      SendMessageW(lv, LVM_DELETEITEM, static_cast<WPARAM>(c.index), 0);
    } else {
      LVITEMW it{};
      it.mask = LVIF_TEXT;
      it.iItem = c.index;
      it.pszText = const_cast<LPWSTR>(L"New");
      SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
    }
    // When the edited item was deleted, the edit should already be gone. Enter is sent only if it
    // still exists, since the key would otherwise go to whatever window has the focus.
    if (IsWindow(edit))
      Key(VK_RETURN);
    EXPECT_FALSE(IsWindow(edit));
    std::vector<std::wstring> texts;
    for (int i = 0; i < SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0); ++i)
      texts.push_back(Text(lv, i, 0));
    EXPECT_EQ(texts, c.texts);
    // Comparing with a list of one entry also proves that the end of the edit is reported exactly
    // once, even when a delete brings it about.
    EXPECT_EQ(ended, std::vector<std::wstring>{c.ended});
    State().hook = nullptr;
    DestroyWindow(lv);
  }
}

TEST_F(ControlListView, CheckBoxesToggleByClickAndSpace)
{
  HWND lv = MakeList();
  SendMessageW(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT,
               LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  // The state image index sits in the bits from 12 up, with 1 for an empty box and 2 for a checked
  // one. A checked item has 0x2000 there, and 0x2000 >> 12 is 2.
  auto checked = [lv](int i) {
    return (SendMessageW(lv, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_STATEIMAGEMASK) >> 12) == 2;
  };
  EXPECT_FALSE(checked(0));
  RECT icon{LVIR_ICON, 0, 0, 0};
  SendMessageW(lv, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&icon));
  LVHITTESTINFO hit{};
  // The check box is drawn just left of the icon's place, so 8 pixels before the icon's left edge
  // falls inside it. The hit test confirms this before the click depends on it.
  hit.pt = POINT{icon.left - 8, (icon.top + icon.bottom) / 2};
  EXPECT_EQ(SendMessageW(lv, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 0);
  EXPECT_EQ(hit.flags, static_cast<UINT>(LVHT_ONITEMSTATEICON)) << icon.left << "," << icon.top;
  Click(lv, icon.left - 8, (icon.top + icon.bottom) / 2);
  EXPECT_TRUE(checked(0));
  SetFocus(lv);
  // Down has to land on item 1 for the next check to hold. With no focused item it would land on
  // item 0, so this also relies on the click on the box having given item 0 the focus.
  Key(VK_DOWN);
  Key(VK_SPACE);
  EXPECT_TRUE(checked(1));
  Key(VK_SPACE);
  EXPECT_FALSE(checked(1));
}

} // namespace

namespace {

TEST_F(ControlListView, DraggingAHeaderDividerResizesTheColumn)
{
  HWND lv = MakeList();
  HWND header = reinterpret_cast<HWND>(SendMessageW(lv, LVM_GETHEADER, 0, 0));
  RECT r{};
  SendMessageW(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
  // The last pixel of column 0 lies in the strip where the header takes a press as the start of a
  // resize. InjectMouse works in screen coordinates, hence the conversion.
  POINT from = Screen(header, r.right - 1, 5);
  platform::gui::InjectMouse(from.x, from.y, platform::gui::MouseEvent::Move);
  platform::gui::InjectMouse(from.x, from.y, platform::gui::MouseEvent::LeftDown);
  platform::gui::InjectMouse(from.x + 40, from.y, platform::gui::MouseEvent::Move);
  platform::gui::InjectMouse(from.x + 40, from.y, platform::gui::MouseEvent::LeftUp);
  Pump();
  // The column started at 110 pixels and the pointer moved 40 to the right.
  EXPECT_EQ(SendMessageW(lv, LVM_GETCOLUMNWIDTH, 0, 0), 150);
  EXPECT_TRUE(Notes(30, static_cast<int>(LVN_COLUMNCLICK)).empty()) << "a resize is not a column click";
}

TEST_F(ControlListView, CustomDrawNewFontIsUsed)
{
  LOGFONTW lf{};
  lf.lfHeight = -30;
  wcscpy(lf.lfFaceName, L"Arial");
  HFONT big = CreateFontIndirectW(&lf);
  State().hook = [&](HWND, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    auto* h = reinterpret_cast<NMHDR*>(l);
    if (msg != WM_NOTIFY || h->code != NM_CUSTOMDRAW)
      return std::nullopt;
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(l);
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT)
      return CDRF_NOTIFYITEMDRAW;
    if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && cd->nmcd.dwItemSpec == 0) {
      // The font is handed over by selecting it into the draw DC, and CDRF_NEWFONT tells the list
      // that the DC's font has changed. Only item 0 gets it, so item 1 stays as the measure of
      // normal text.
      SelectObject(cd->nmcd.hdc, big);
      return CDRF_NEWFONT;
    }
    return CDRF_DODEFAULT;
  };
  HWND lv = MakeList(LVS_REPORT, 2);
  InvalidateRect(lv, nullptr, TRUE);
  UpdateWindow(lv);
  // The big font reaches below the row's vertical middle by more than the normal font does.
  RECT row0{LVIR_BOUNDS, 0, 0, 0};
  SendMessageW(lv, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row0));
  RECT row1{LVIR_BOUNDS, 0, 0, 0};
  SendMessageW(lv, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row1));
  HDC dc = GetDC(lv);
  // Counts the pixels in the row's first 100 that differ from the window background, which stays
  // inside the 110 pixel first column. It uses the window DC, so it must run before ReleaseDC.
  auto inked = [dc](const RECT& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.left + 100; ++x)
        n += GetPixel(dc, x, y) != GetSysColor(COLOR_WINDOW) ? 1 : 0;
    return n;
  };
  EXPECT_GT(inked(row0), 2 * inked(row1));
  ReleaseDC(lv, dc);
  State().hook = nullptr;
  // The hook and the list both go before the font is deleted, so nothing can still draw with it.
  DestroyWindow(lv);
  DeleteObject(big);
}

} // namespace

namespace {

// Takes over the label edit's window procedure to hold it in place, and passes every message on to
// the old procedure, which it finds in a window property. That property must be set before this
// procedure is installed.
LRESULT CALLBACK PinnedEditProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l)
{
  auto old = reinterpret_cast<WNDPROC>(GetPropW(hwnd, L"TestOldProc"));
  // This message arrives before a move takes effect, and the values left in the struct are the
  // ones used. Whatever place the list picks, the edit ends up at 150, 40 in the list's client
  // area.
  if (msg == WM_WINDOWPOSCHANGING) {
    auto* pos = reinterpret_cast<WINDOWPOS*>(l);
    pos->x = 150;
    pos->y = 40;
  }
  return CallWindowProcW(old, hwnd, msg, w, l);
}

} // namespace

// The owner is asked with the edit already made: it may take it, give it its own text and pin
// its place, or cancel the edit there and then (which ends it with no text).
TEST_F(ControlListView, OwnerTakesOrCancelsTheLabelEditWhenAsked)
{
  bool cancel = false;
  HWND seen = nullptr;
  std::vector<std::wstring> ended;
  // Declared ahead of the hook, which captures it by reference, and filled in by MakeList further
  // down. The begin notice comes only after that.
  HWND lv = nullptr;
  State().hook = [&](HWND, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    auto* h = msg == WM_NOTIFY ? reinterpret_cast<NMHDR*>(l) : nullptr;
    if (h && h->code == LVN_BEGINLABELEDITW) {
      seen = reinterpret_cast<HWND>(SendMessageW(lv, LVM_GETEDITCONTROL, 0, 0));
      if (cancel) {
        // The edit is cancelled while the list is still waiting for the answer to its question.
        // The end notice with no text therefore arrives inside this call.
        SendMessageW(lv, LVM_CANCELEDITLABEL, 0, 0);
      } else if (seen) {
        SetWindowTextW(seen, L"1001");
        SetPropW(seen, L"TestOldProc", reinterpret_cast<HANDLE>(GetWindowLongPtrW(seen, GWLP_WNDPROC)));
        SetWindowLongPtrW(seen, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PinnedEditProc));
      }
      // FALSE allows the edit to go on. In the cancel round this still holds, so it is the cancel
      // message and not the answer that stops the edit.
      return FALSE;
    }
    if (h && h->code == LVN_ENDLABELEDITW) {
      auto* di = reinterpret_cast<NMLVDISPINFOW*>(l);
      ended.push_back(di->item.pszText ? di->item.pszText : L"<cancel>");
      return FALSE;
    }
    return std::nullopt;
  };
  lv = MakeList(LVS_REPORT | LVS_EDITLABELS);
  SetFocus(lv);
  HWND edit = reinterpret_cast<HWND>(SendMessageW(lv, LVM_EDITLABELW, 1, 0));
  ASSERT_TRUE(edit);
  EXPECT_EQ(seen, edit);
  EXPECT_TRUE(IsWindowVisible(edit));
  RECT r{};
  GetWindowRect(edit, &r);
  POINT origin{0, 0};
  ClientToScreen(lv, &origin);
  // The edit is a child of the list, so its pinned position is measured from the list's client
  // origin and not from the screen.
  EXPECT_EQ(r.left - origin.x, 150);
  EXPECT_EQ(r.top - origin.y, 40);
  Key(VK_RETURN);
  cancel = true;
  // With the edit ended during the notice, the call has no window to give back, and
  // LVM_GETEDITCONTROL must not return the old one either.
  EXPECT_EQ(SendMessageW(lv, LVM_EDITLABELW, 2, 0), 0);
  EXPECT_EQ(SendMessageW(lv, LVM_GETEDITCONTROL, 0, 0), 0);
  EXPECT_EQ(ended, (std::vector<std::wstring>{L"1001", L"<cancel>"}));
  EXPECT_EQ(Text(lv, 1, 0), L"P2") << "the owner did not take the text";
  State().hook = nullptr;
}

// A header item shows an image of the header's image list on the right of its title; the whole
// format word is what the item keeps.
TEST_F(ControlListView, HeaderItemShowsItsImageRightOfTheTitle)
{
  HWND lv = MakeList();
  HWND header = reinterpret_cast<HWND>(SendMessageW(lv, LVM_GETHEADER, 0, 0));
  ASSERT_TRUE(header);
  HIMAGELIST images = ImageList_Create(9, 5, ILC_COLOR24 | ILC_MASK, 2, 0);
  HDC screen = GetDC(nullptr);
  HBITMAP red = CreateCompatibleBitmap(screen, 9, 5);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, red);
  RECT all{0, 0, 9, 5};
  HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(mem, &all, brush);
  DeleteObject(brush);
  // The bitmap has to be out of the memory DC before the image list can read it and before it can
  // be deleted.
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  // The mask colour doesn't occur in the all-red bitmap, so no pixel becomes transparent and all 9
  // x 5 of them are drawn. The image list keeps its own copy, so the bitmap can be deleted right
  // after.
  ASSERT_EQ(ImageList_AddMasked(images, red, RGB(128, 128, 0)), 0);
  DeleteObject(red);
  EXPECT_EQ(SendMessageW(header, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images)), 0);

  HDITEMW item{};
  item.mask = HDI_FORMAT | HDI_IMAGE;
  item.fmt = HDF_STRING | HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
  item.iImage = 0;
  ASSERT_TRUE(SendMessageW(header, HDM_SETITEMW, 1, reinterpret_cast<LPARAM>(&item)));
  HDITEMW back{};
  back.mask = HDI_FORMAT | HDI_IMAGE | HDI_WIDTH;
  ASSERT_TRUE(SendMessageW(header, HDM_GETITEMW, 1, reinterpret_cast<LPARAM>(&back)));
  // HDF_STRING 0x4000, HDF_BITMAP_ON_RIGHT 0x1000 and HDF_IMAGE 0x0800 add up to 0x5800. The right
  // alignment the column was created with is gone, because setting the format replaces the whole
  // word. The width was not in the mask and stays at 110.
  EXPECT_EQ(back.fmt, 0x5800);
  EXPECT_EQ(back.iImage, 0);
  EXPECT_EQ(back.cxy, 110);
  // There are only three header items, so index 7 has to fail.
  EXPECT_FALSE(SendMessageW(header, HDM_GETITEMW, 7, reinterpret_cast<LPARAM>(&back)));
  UpdateWindow(lv);
  UpdateWindow(header);

  // Returns the number of pure red pixels in a header item and how far the leftmost one is from
  // the item's left edge, or -1 if there are none.
  auto redIn = [&](int column) {
    RECT r{};
    SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r));
    int n = 0, first = -1;
    HDC dc = GetDC(header);
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (GetPixel(dc, x, y) == RGB(255, 0, 0)) {
          ++n;
          first = first < 0 ? x - r.left : std::min(first, static_cast<int>(x - r.left));
        }
    ReleaseDC(header, dc);
    return std::make_pair(n, first);
  };
  const auto [count, left] = redIn(1);
  // The image is 9 x 5, so 45 red pixels mean that it is drawn once, whole and at its own size.
  EXPECT_EQ(count, 45);
  EXPECT_GT(left, 5 + 30) << "right of the title \"Easting\"";
  EXPECT_EQ(redIn(0).first, 0);
  EXPECT_EQ(redIn(2).first, 0);

  // Back to a title alone.
  item.fmt = HDF_STRING;
  // The mask still includes the image index, which stays 0. Without HDF_IMAGE in the format the
  // header must not draw it.
  SendMessageW(header, HDM_SETITEMW, 1, reinterpret_cast<LPARAM>(&item));
  UpdateWindow(header);
  EXPECT_EQ(redIn(1).first, 0);
  // The header lets go of the image list before it is destroyed, so it is not left with a dead
  // handle.
  SendMessageW(header, HDM_SETIMAGELIST, 0, 0);
  ImageList_Destroy(images);
}

// Quick clicks on a column title each report the column, as sorting by header clicks needs.
TEST_F(ControlListView, QuickClicksOnAColumnTitleEachReportTheColumn)
{
  HWND lv = MakeList();
  HWND header = reinterpret_cast<HWND>(SendMessageW(lv, LVM_GETHEADER, 0, 0));
  RECT r{};
  SendMessageW(header, HDM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
  // The second click comes fast enough to count as a double click. The header must still report it
  // as a column click, or every other quick click would be lost to sorting.
  for (int i = 0; i < 3; ++i)
    Click(header, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  const auto clicks = Notes(30, static_cast<int>(LVN_COLUMNCLICK));
  EXPECT_EQ(clicks.size(), 3u);
}
