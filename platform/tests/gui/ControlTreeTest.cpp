// The tree view: insertion order, expansion, selection notifications by click and keys,
// item data and stale handles.
#include "ControlTestSupport.h"

#include <cstring>
#include <functional>
#include <map>
#include <set>

using namespace ctltest;

namespace {

// Fixture whose tests compare the tree's answers with the five handles kept below. MakeTree must
// run before any of them is read, and a second call replaces them with the handles of the new
// window.
class ControlTree : public ControlFixture {
protected:
  // Builds Site with the children Machines (holding Dozer and Grader) and Files. Item data runs
  // from 1 to 5 in the order of insertion and the control's id is 75. Nothing is expanded, so at
  // first only Site shows.
  HWND MakeTree()
  {
    HWND t = Make(WC_TREEVIEWW, L"", TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | WS_BORDER | WS_TABSTOP,
                  RECT{10, 10, 260, 260}, 75);
    site = Add(t, TVI_ROOT, L"Site", 1);
    machines = Add(t, site, L"Machines", 2);
    dozer = Add(t, machines, L"Dozer", 3);
    grader = Add(t, machines, L"Grader", 4);
    files = Add(t, site, L"Files", 5);
    // Pending messages are served before the notes are cleared, so that nothing left over from
    // building the tree enters a test's exact list of notifications.
    Pump();
    ClearNotes();
    return t;
  }
  // The mask admits only text and data, so the control ignores the other item fields. With the
  // default position an item goes after its parent's present children.
  static HTREEITEM Add(HWND t, HTREEITEM parent, const wchar_t* text, LPARAM data, HTREEITEM after = TVI_LAST)
  {
    TVINSERTSTRUCTW ins{};
    ins.hParent = parent;
    ins.hInsertAfter = after;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM;
    ins.item.pszText = const_cast<LPWSTR>(text);
    ins.item.lParam = data;
    return reinterpret_cast<HTREEITEM>(SendMessageW(t, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
  }
  static HTREEITEM Get(HWND t, UINT code, HTREEITEM from = nullptr)
  {
    return reinterpret_cast<HTREEITEM>(
        SendMessageW(t, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(from)));
  }
  // Gives the rectangle of the item's label, not of its whole row, so a click a few pixels right
  // of its left edge lands on the text.
  static RECT TextRect(HWND t, HTREEITEM h)
  {
    // The message takes the item's handle in the first bytes of the rectangle it is to fill. The
    // handle covers at most left and top, so for a hidden item right keeps this zero, which is
    // what tests look at.
    RECT r{};
    std::memcpy(&r, &h, sizeof h);
    SendMessageW(t, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
    return r;
  }
  HTREEITEM site = nullptr, machines = nullptr, dozer = nullptr, grader = nullptr, files = nullptr;
};

TEST_F(ControlTree, StructureAndItemData)
{
  HWND t = MakeTree();
  EXPECT_EQ(SendMessageW(t, TVM_GETCOUNT, 0, 0), 5);
  EXPECT_EQ(Get(t, TVGN_ROOT), site);
  EXPECT_EQ(Get(t, TVGN_CHILD, site), machines);
  EXPECT_EQ(Get(t, TVGN_NEXT, machines), files);
  EXPECT_EQ(Get(t, TVGN_PARENT, grader), machines);
  HTREEITEM first = Add(t, machines, L"Excavator", 6, TVI_FIRST);
  EXPECT_EQ(Get(t, TVGN_CHILD, machines), first);
  // Roller sorts after Excavator, Dozer and Grader alike, so its place is certain even though
  // those three are not in alphabetical order themselves.
  HTREEITEM sorted = Add(t, machines, L"Roller", 7, TVI_SORT);
  EXPECT_EQ(Get(t, TVGN_NEXT, grader), sorted);
  wchar_t buffer[32] = {};
  TVITEMW it{};
  it.mask = TVIF_TEXT | TVIF_PARAM;
  it.hItem = grader;
  it.pszText = buffer;
  it.cchTextMax = 32;
  ASSERT_TRUE(SendMessageW(t, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it)));
  EXPECT_EQ(std::wstring(buffer), L"Grader");
  EXPECT_EQ(it.lParam, 4);
  // Machines takes its whole branch along: itself, Excavator, Dozer, Grader and Roller. Of seven
  // items Site and Files stay, and five delete notices are recorded.
  SendMessageW(t, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(machines));
  EXPECT_EQ(SendMessageW(t, TVM_GETCOUNT, 0, 0), 2);
  it.hItem = grader;
  EXPECT_FALSE(SendMessageW(t, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it)))
      << "a deleted item's handle is refused";
  EXPECT_EQ(Notes(75, static_cast<int>(TVN_DELETEITEMW)).size(), 5u);
}

TEST_F(ControlTree, ExpandShowsChildrenAndCanBeRefused)
{
  HWND t = MakeTree();
  RECT hidden = TextRect(t, machines);
  EXPECT_EQ(hidden.right, 0) << "collapsed children are hidden";
  EXPECT_TRUE(SendMessageW(t, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(site)));
  RECT r = TextRect(t, machines);
  EXPECT_GT(r.right, r.left);
  // The list is compared whole, so an extra notification or the reverse order fails as well.
  EXPECT_EQ(Codes(75, WM_NOTIFY),
            (std::vector<int>{static_cast<int>(TVN_ITEMEXPANDINGW), static_cast<int>(TVN_ITEMEXPANDEDW)}));
  // TRUE in answer to the expanding notice refuses the expansion; an empty optional means the hook
  // has no answer of its own.
  State().hook = [](HWND, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == TVN_ITEMEXPANDINGW)
      return TRUE;
    return std::nullopt;
  };
  EXPECT_FALSE(SendMessageW(t, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(machines)));
  EXPECT_FALSE(SendMessageW(t, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(machines), TVIS_EXPANDED));
  State().hook = nullptr;
}

TEST_F(ControlTree, ClickSelectsAndKeysWalkTheVisibleItems)
{
  HWND t = MakeTree();
  SendMessageW(t, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(site));
  ClearNotes();
  HTREEITEM newSel = nullptr;
  // 99 is none of the TVC_ values, so the check after the click passes only if a notice really set
  // it.
  UINT action = 99;
  State().hook = [&](HWND, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == TVN_SELCHANGEDW) {
      newSel = reinterpret_cast<NMTREEVIEWW*>(l)->itemNew.hItem;
      action = reinterpret_cast<NMTREEVIEWW*>(l)->action;
    }
    return std::nullopt;
  };
  RECT r = TextRect(t, files);
  Click(t, r.left + 4, (r.top + r.bottom) / 2);
  EXPECT_EQ(Get(t, TVGN_CARET), files);
  EXPECT_EQ(newSel, files);
  EXPECT_EQ(action, static_cast<UINT>(TVC_BYMOUSE));
  // Machines is still collapsed, so the item above Files is Machines and not its hidden child
  // Grader.
  Key(VK_UP);
  EXPECT_EQ(Get(t, TVGN_CARET), machines);
  EXPECT_EQ(action, static_cast<UINT>(TVC_BYKEYBOARD));
  // Right on a collapsed item opens it and leaves the selection; pressed again it enters the first
  // child. Left on the childless Dozer goes back to the parent.
  Key(VK_RIGHT);
  EXPECT_TRUE(SendMessageW(t, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(machines), TVIS_EXPANDED));
  Key(VK_RIGHT);
  EXPECT_EQ(Get(t, TVGN_CARET), dozer);
  Key(VK_LEFT);
  EXPECT_EQ(Get(t, TVGN_CARET), machines);
  // The hook refers to locals of this test, so it is removed before they go out of scope; the
  // tree's destruction could still notify the parent.
  State().hook = nullptr;
}

TEST_F(ControlTree, SelectionChangeCanBeRefused)
{
  HWND t = MakeTree();
  // Selected before the hook is in place, so this change goes through and gives the refused one
  // something to fall back on.
  SendMessageW(t, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(site));
  State().hook = [](HWND, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == TVN_SELCHANGINGW)
      return TRUE;
    return std::nullopt;
  };
  EXPECT_FALSE(SendMessageW(t, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(grader)));
  EXPECT_EQ(Get(t, TVGN_CARET), site);
  State().hook = nullptr;
  // The same request succeeds once the hook is gone, which shows that the refusal came from the
  // parent's answer.
  EXPECT_TRUE(SendMessageW(t, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(grader)));
  EXPECT_TRUE(SendMessageW(t, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(machines), TVIS_EXPANDED))
      << "selecting an item shows it";
  // Grader lies two levels down and its parent Machines is hidden too, so the selection goes up to
  // Site, the item that was collapsed.
  SendMessageW(t, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(site));
  EXPECT_EQ(Get(t, TVGN_CARET), site) << "collapsing hides the selection, so it moves up";
}

// The parent may delete items itself while it hears of a delete: the item it is told about,
// the branch above it that is already on its way out, or the whole tree. Each item is still
// reported once and freed once, and the delete the program asked for finishes.
TEST_F(ControlTree, DeleteFromInsideItsOwnNotification)
{
  struct Case {
    const char* name;
    std::function<HTREEITEM(HTREEITEM)> deleteOnNotice; // the item to delete, or none
    // Items expected to remain: 2 are Site and Files, 0 is an emptied tree.
    int left;
  };
  // The lambdas that capture the fixture read its handles when called, so they see the tree of the
  // current round although this table is built before any tree exists.
  const Case cases[] = {
      {"the item told about", [](HTREEITEM told) { return told; }, 2},
      {"its parent, already being deleted",
       [this](HTREEITEM told) { return told == dozer ? machines : nullptr; }, 2},
      {"the whole tree", [this](HTREEITEM told) { return told == grader ? TVI_ROOT : nullptr; }, 0},
  };
  for (const Case& c : cases) {
    HWND t = MakeTree();
    // Counts notices by item data, which still names the item when its handle is no longer valid.
    std::map<LPARAM, int> told;
    // Lets each handle start one nested delete at most. A repeated notice would then show as a
    // count of 2 instead of recursing without end.
    std::set<HTREEITEM> acted;
    State().hook = [&](HWND, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT> {
      if (msg != WM_NOTIFY || reinterpret_cast<NMHDR*>(l)->code != TVN_DELETEITEMW)
        return std::nullopt;
      const TVITEMW& old = reinterpret_cast<NMTREEVIEWW*>(l)->itemOld;
      // Counted before the nested delete, which sends its own notices through this same hook.
      ++told[old.lParam];
      if (acted.insert(old.hItem).second)
        if (HTREEITEM target = c.deleteOnNotice(old.hItem))
          SendMessageW(t, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(target));
      return 0;
    };
    EXPECT_TRUE(SendMessageW(t, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(machines))) << c.name;
    State().hook = nullptr;
    EXPECT_EQ(SendMessageW(t, TVM_GETCOUNT, 0, 0), c.left) << c.name;
    // Data 2, 3 and 4 are Machines, Dozer and Grader; when the whole tree goes, Site (1) and Files
    // (5) are added.
    std::map<LPARAM, int> once{{2, 1}, {3, 1}, {4, 1}};
    if (c.left == 0)
      once.insert({{1, 1}, {5, 1}});
    EXPECT_EQ(told, once) << c.name << ": each deleted item is reported once";
    EXPECT_EQ(Get(t, TVGN_ROOT), c.left ? site : nullptr) << c.name;
    if (c.left) {
      EXPECT_EQ(Get(t, TVGN_CHILD, site), files) << c.name;
    }
    DestroyWindow(t);
  }
}

// The parent may delete items while it hears of a selection or an expansion: the item asked for
// as its change is asked about, the whole tree as the selection moves to an item collapsing, or
// the item double-clicked. The tree stops at the item that went.
TEST_F(ControlTree, SelectOrExpandStopsAtAnItemDeletedMeanwhile)
{
  struct Case {
    const char* name;
    UINT noticeCode;
    std::function<void(HWND)> act;
    bool deleteAll; // else the item of the notice
    int left;
  };
  const Case cases[] = {
      {"the item asked to be selected", TVN_SELCHANGINGW,
       [this](HWND t) {
         EXPECT_FALSE(SendMessageW(t, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(machines)));
       },
       false, 2},
      {"the item asked to expand", TVN_ITEMEXPANDINGW,
       [this](HWND t) {
         EXPECT_FALSE(SendMessageW(t, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(machines)));
       },
       false, 2},
      {"the whole tree, as the selection is asked to move to the collapsing item", TVN_SELCHANGINGW,
       [this](HWND t) { SendMessageW(t, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(site)); }, true,
       0},
      {"the whole tree, as the selection has moved to the collapsing item", TVN_SELCHANGEDW,
       [this](HWND t) { SendMessageW(t, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(site)); }, true,
       0},
      {"the item double-clicked", NM_DBLCLK,
       [this](HWND t) {
         const RECT r = TextRect(t, dozer);
         // Two clicks on one spot with no wait between them make the double-click. The first
         // selects Dozer, the second raises the notice during which Dozer is deleted.
         Click(t, r.left + 3, (r.top + r.bottom) / 2);
         Click(t, r.left + 3, (r.top + r.bottom) / 2);
       },
       false, 4},
  };
  for (const Case& c : cases) {
    HWND t = MakeTree();
    // With both levels open and Grader selected, collapsing Site has to move the selection, and
    // that raises the notices two of the cases wait for.
    SendMessageW(t, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(site));
    SendMessageW(t, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(machines));
    SendMessageW(t, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(grader));
    // Machines must be closed again here, otherwise the expansion case would have nothing to
    // expand.
    if (c.noticeCode == TVN_ITEMEXPANDINGW)
      SendMessageW(t, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(machines));
    bool acted = false;
    State().hook = [&](HWND, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT> {
      if (msg != WM_NOTIFY || acted || reinterpret_cast<NMHDR*>(l)->code != c.noticeCode)
        return std::nullopt;
      // Set before the delete, because removing the selected item can raise further notices of the
      // same code.
      acted = true;
      HTREEITEM target = TVI_ROOT;
      // A double-click notice carries only the plain header and no item, so Dozer is named
      // directly; the other notices give the item in itemNew.
      if (!c.deleteAll)
        target = c.noticeCode == NM_DBLCLK ? dozer : reinterpret_cast<NMTREEVIEWW*>(l)->itemNew.hItem;
      SendMessageW(t, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(target));
      // 0 permits the change, so a request that fails does so because its item is gone and not
      // because it was refused.
      return 0;
    };
    c.act(t);
    State().hook = nullptr;
    EXPECT_TRUE(acted) << c.name;
    EXPECT_EQ(SendMessageW(t, TVM_GETCOUNT, 0, 0), c.left) << c.name;
    const HTREEITEM caret = Get(t, TVGN_CARET);
    // Having no caret is accepted in each case. If there is one it must be Grader, and only where
    // four items are left.
    if (caret) {
      EXPECT_EQ(caret, c.left == 4 ? grader : nullptr) << c.name << ": the caret is an item of the tree";
    }
    DestroyWindow(t);
  }
}

} // namespace
