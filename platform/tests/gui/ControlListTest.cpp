// List boxes and combo boxes driven by clicks and keys: selection kinds, notifications,
// the drop-down list and owner drawing.
#include "ControlTestSupport.h"

using namespace ctltest;

namespace {

// MakeList fills a list box with four strings. ItemPoint and ItemText take the message to send as
// a parameter, so the combo box tests that derive from this class can use them as well.
class ControlList : public ControlFixture {
protected:
  HWND MakeList(DWORD style, int id = 40)
  {
    HWND l = Make(WC_LISTBOXW, L"", style | WS_BORDER, RECT{10, 10, 210, 210}, id);
    // The strings are out of order on purpose: with LBS_SORT they become alpha, bravo, charlie,
    // delta, and without it delta stays at 0 and bravo at 3.
    for (const wchar_t* s : {L"delta", L"alpha", L"charlie", L"bravo"})
      SendMessageW(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    Pump();
    ClearNotes();
    return l;
  }
  // Client point in the middle of item i.
  static POINT ItemPoint(HWND l, int i, UINT msg = LB_GETITEMRECT)
  {
    RECT r{};
    SendMessageW(l, msg, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  static std::wstring ItemText(HWND l, int i, UINT msg = LB_GETTEXT)
  {
    // LB_GETTEXT is given no buffer size, so item texts used with this helper must stay below 64
    // characters.
    wchar_t buffer[64] = {};
    SendMessageW(l, msg, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
    return buffer;
  }
};

TEST_F(ControlList, SortedStringsFindAndItemData)
{
  HWND l = MakeList(LBS_SORT | LBS_NOTIFY);
  EXPECT_EQ(SendMessageW(l, LB_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(ItemText(l, 0), L"alpha");
  EXPECT_EQ(ItemText(l, 3), L"delta");
  // A start of -1 searches from the first item. The match is by prefix and ignores case, so "CH"
  // finds charlie, while the exact search below needs the whole text.
  EXPECT_EQ(SendMessageW(l, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"CH")), 2);
  EXPECT_EQ(SendMessageW(l, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"ch")),
            LB_ERR);
  // The search begins after item 2: delta doesn't match, so it goes round to alpha at 0.
  EXPECT_EQ(SendMessageW(l, LB_FINDSTRING, 2, reinterpret_cast<LPARAM>(L"a")), 0) << "the search wraps";
  SendMessageW(l, LB_SETITEMDATA, 1, 0x1234);
  EXPECT_EQ(SendMessageW(l, LB_GETITEMDATA, 1, 0), 0x1234);
  EXPECT_EQ(SendMessageW(l, LB_SETCURSEL, 9, 0), LB_ERR);
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), LB_ERR);
  // Removing alpha moves bravo from 1 to 0, and its 0x1234 must come along.
  SendMessageW(l, LB_DELETESTRING, 0, 0);
  EXPECT_EQ(SendMessageW(l, LB_GETITEMDATA, 0, 0), 0x1234) << "data moves with its item";
  EXPECT_TRUE(Codes(40).empty()) << "program changes are not notified";
}

TEST_F(ControlList, ClickSelectsAndNotifiesDoubleClickToo)
{
  HWND l = MakeList(LBS_NOTIFY);
  POINT p = ItemPoint(l, 2);
  Click(l, p.x, p.y);
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 2);
  // A second click on the same spot right after the first counts as a double click. It sends
  // LBN_DBLCLK without another LBN_SELCHANGE, since the selection is unchanged.
  Click(l, p.x, p.y);
  EXPECT_EQ(Codes(40), (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE, LBN_DBLCLK}));
  Key(VK_DOWN);
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(Codes(40).back(), LBN_SELCHANGE);
  // The list is unsorted and bravo at 3 is current, so the search for a d has to wrap round to
  // delta at 0.
  Type(L"d");
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 0) << "a letter jumps to the next item starting with it";
}

TEST_F(ControlList, WithoutNotifyStyleNoSelectionNotes)
{
  HWND l = MakeList(0);
  POINT p = ItemPoint(l, 1);
  Click(l, p.x, p.y);
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 1);
  // LBS_NOTIFY governs the selection and double-click codes; the focus code is sent without it.
  EXPECT_EQ(Codes(40), std::vector<int>{LBN_SETFOCUS});
}

TEST_F(ControlList, MultipleAndExtendedSelection)
{
  HWND multi = MakeList(LBS_MULTIPLESEL, 41);
  // With LBS_MULTIPLESEL a plain click toggles its item and leaves the others, so two clicks give
  // two selected items.
  Click(multi, ItemPoint(multi, 0).x, ItemPoint(multi, 0).y);
  Click(multi, ItemPoint(multi, 2).x, ItemPoint(multi, 2).y);
  EXPECT_EQ(SendMessageW(multi, LB_GETSELCOUNT, 0, 0), 2);
  // The next list is created at the same place and would otherwise overlap this one.
  DestroyWindow(multi);

  HWND ext = MakeList(LBS_EXTENDEDSEL, 42);
  POINT a = ItemPoint(ext, 0);
  POINT c = ItemPoint(ext, 2);
  Click(ext, a.x, a.y);
  // Shift is held down across the click to select the range from item 0 to item 2. It has to be
  // released again, or the plain click further down would extend the selection too.
  platform::gui::InjectKey(VK_SHIFT, true);
  Click(ext, c.x, c.y);
  platform::gui::InjectKey(VK_SHIFT, false);
  INT items[4] = {};
  ASSERT_EQ(SendMessageW(ext, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(items)), 3);
  EXPECT_EQ(items[2], 2);
  Click(ext, ItemPoint(ext, 3).x, ItemPoint(ext, 3).y);
  EXPECT_EQ(SendMessageW(ext, LB_GETSELCOUNT, 0, 0), 1) << "a plain click starts again";
  EXPECT_EQ(SendMessageW(ext, LB_GETSEL, 3, 0), TRUE);
}

// Deleting items moves the caret with its item, as inserting them does, so the keys go on from
// the selected item and a multiple-selection list's current item stays the same.
TEST_F(ControlList, CaretStaysOnItsItemWhenItemsAreDeleted)
{
  struct Case {
    DWORD style;
    int deleted;
    int caret;              // after the deletion
    std::wstring afterDown; // the item a Down key then makes current
  };
  // The caret starts on charlie at 2 of six sorted items. Deleting alpha shifts it to 1, and
  // deleting echo leaves it at 2; Down then reaches delta in both cases. Deleting charlie itself
  // leaves the caret at 2, which is now delta, so Down reaches echo.
  const Case cases[] = {
      {LBS_NOTIFY, 0, 1, L"delta"},      {LBS_NOTIFY, 4, 2, L"delta"},      {LBS_NOTIFY, 2, 2, L"echo"},
      {LBS_MULTIPLESEL, 0, 1, L"delta"}, {LBS_MULTIPLESEL, 4, 2, L"delta"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.style << " " << c.deleted);
    HWND l = MakeList(LBS_SORT | c.style);
    for (const wchar_t* s : {L"echo", L"foxtrot"})
      SendMessageW(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SetFocus(l);
    // LB_SETCURSEL works for single selection only, so the multiple-selection list has its caret
    // set directly.
    SendMessageW(l, (c.style & LBS_MULTIPLESEL) ? LB_SETCARETINDEX : LB_SETCURSEL, 2, 0); // charlie
    SendMessageW(l, LB_DELETESTRING, static_cast<WPARAM>(c.deleted), 0);
    EXPECT_EQ(SendMessageW(l, LB_GETCARETINDEX, 0, 0), c.caret);
    Key(VK_DOWN);
    EXPECT_EQ(ItemText(l, static_cast<int>(SendMessageW(l, LB_GETCARETINDEX, 0, 0))), c.afterDown);
    // The next round makes its list with the same id and position, so this one is removed first.
    DestroyWindow(l);
  }
}

TEST_F(ControlList, OwnerDrawnListMeasuresAndDraws)
{
  HWND l =
      Make(WC_LISTBOXW, L"", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | WS_BORDER, RECT{10, 10, 210, 210}, 43);
  SendMessageW(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"one"));
  SendMessageW(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"two"));
  SendMessageW(l, LB_SETCURSEL, 1, 0);
  EXPECT_EQ(SendMessageW(l, LB_GETITEMHEIGHT, 0, 0), 20) << "the parent's WM_MEASUREITEM answer";
  // Entries from before are dropped, so the two counted below are one paint of the two items.
  State().drawn.clear();
  UpdateWindow(l);
  ASSERT_EQ(State().drawn.size(), 2u);
  EXPECT_EQ(State().drawn[1].CtlType, static_cast<UINT>(ODT_LISTBOX));
  EXPECT_EQ(State().drawn[1].itemID, 1u);
  // Item 1 begins where item 0 ends, at 1 × 20, so the measured height is also used for the
  // layout.
  EXPECT_EQ(State().drawn[1].rcItem.top, 20);
  EXPECT_NE(State().drawn[1].itemState & ODS_SELECTED, 0u);
  EXPECT_EQ(ItemText(l, 1), L"two");
}

// ---------------------------------------------------------------------------------------------
// Combo boxes
// ---------------------------------------------------------------------------------------------
class ControlCombo : public ControlList {
protected:
  // The 190 pixels of height asked for are meant for the field and its drop-down list together.
  // Feet gets item data 3048, which later tests read back.
  HWND MakeCombo(DWORD style, int id = 60)
  {
    HWND c = Make(WC_COMBOBOXW, L"", style | WS_VSCROLL | WS_TABSTOP, RECT{10, 10, 210, 200}, id);
    for (const wchar_t* s : {L"Metres", L"Feet", L"US survey feet"})
      SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessageW(c, CB_SETITEMDATA, 1, 3048);
    Pump();
    ClearNotes();
    return c;
  }
  static HWND DroppedList()
  {
    HWND l = FindWindowW(L"ComboLBox", nullptr);
    // The drop-down lists are top-level windows that exist while hidden, so the search skips those
    // not visible. The result is null if no list is dropped.
    while (l && !IsWindowVisible(l))
      l = FindWindowExW(nullptr, l, L"ComboLBox", nullptr);
    return l;
  }
  static void ClickItem(HWND list, int i)
  {
    POINT p = ItemPoint(list, i);
    // The list is a window of its own outside the combo, so the item's point is turned into screen
    // coordinates for the injected mouse. The move comes first, so the pointer is on the item
    // before the button goes down.
    POINT s = Screen(list, p.x, p.y);
    platform::gui::InjectMouse(s.x, s.y, platform::gui::MouseEvent::Move);
    platform::gui::InjectClick(s.x, s.y);
    Pump();
  }
};

TEST_F(ControlCombo, WindowIsTheFieldAndTheListHoldsTheRest)
{
  HWND c = MakeCombo(CBS_DROPDOWNLIST);
  RECT r;
  GetWindowRect(c, &r);
  EXPECT_LT(r.bottom - r.top, 40) << "the height asked for goes to the drop-down list";
  EXPECT_EQ(SendMessageW(c, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageW(c, CB_GETITEMDATA, 1, 0), 3048);
  EXPECT_EQ(SendMessageW(c, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"feet")),
            1);
  // CB_SELECTSTRING matches by prefix and also makes the item current, so the field shows its full
  // text afterwards.
  EXPECT_EQ(SendMessageW(c, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"US")), 2);
  EXPECT_EQ(TextOf(c), L"US survey feet");
  EXPECT_EQ(SendMessageW(c, CB_GETLBTEXTLEN, 2, 0), 14);
  EXPECT_EQ(ItemText(c, 0, CB_GETLBTEXT), L"Metres");
  SendMessageW(c, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), CB_ERR);
  // All the changes above were made by the program, including the selection and the reset, and
  // none may reach the parent as a notification.
  EXPECT_TRUE(Codes(60).empty());
}

TEST_F(ControlCombo, MovingTheComboToAGreaterHeightResizesItsList)
{
  HWND c = MakeCombo(CBS_DROPDOWNLIST);
  RECT before, dropped;
  GetWindowRect(c, &before);
  // The field's height is measured rather than assumed, so the checks hold whatever the font makes
  // it.
  const int field = before.bottom - before.top;
  MoveWindow(c, 20, 30, 150, field + 60, TRUE);
  RECT after;
  GetWindowRect(c, &after);
  EXPECT_EQ(after.bottom - after.top, field) << "the window stays the field";
  EXPECT_EQ(after.right - after.left, 150);
  SendMessageW(c, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  // The dropped rectangle covers the field and the list together, so it has the full height asked
  // for.
  EXPECT_EQ(dropped.bottom - dropped.top, field + 60) << "the rest is the list's";
  // A height at or below the field's leaves the list alone.
  MoveWindow(c, 20, 30, 150, field - 4, TRUE);
  SendMessageW(c, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_EQ(dropped.bottom - dropped.top, field + 60);
}

TEST_F(ControlCombo, PickFromTheDropDownSendsSelEndOk)
{
  HWND c = MakeCombo(CBS_DROPDOWNLIST);
  SendMessageW(c, CB_SETCURSEL, 0, 0);
  // CB_GETCURSEL returns -1 or an index, so a remaining -2 would mean that CBN_SELENDOK never
  // came.
  int selAtEndOk = -2;
  // Programs read the selection when CBN_SELENDOK arrives, so the picked item must already be
  // current at that moment.
  State().hook = [&](HWND, UINT msg, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_COMMAND && HIWORD(w) == CBN_SELENDOK)
      selAtEndOk = static_cast<int>(SendMessageW(c, CB_GETCURSEL, 0, 0));
    return std::nullopt;
  };
  Click(c, 100, 8);
  EXPECT_TRUE(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0));
  HWND list = DroppedList();
  ASSERT_TRUE(list);
  ClickItem(list, 1);
  EXPECT_FALSE(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(selAtEndOk, 1);
  std::vector<int> codes = Codes(60);
  // The order is part of the check: the selection changes and is confirmed before the list reports
  // that it has closed.
  const std::vector<int> expected{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP};
  EXPECT_EQ(codes, expected);
  // The lambda refers to c and selAtEndOk, which end with this test.
  State().hook = nullptr;
}

TEST_F(ControlCombo, EscapeOrAClickOutsideCancelsTheDropDown)
{
  HWND c = MakeCombo(CBS_DROPDOWNLIST);
  SendMessageW(c, CB_SETCURSEL, 0, 0);
  Click(c, 100, 8);
  Key(VK_ESCAPE);
  EXPECT_FALSE(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0));
  Click(c, 100, 8);
  // A point on the parent well away from the combo and its list. The list has to notice a click
  // outside itself in order to close.
  Click(parent, 600, 400);
  EXPECT_FALSE(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 0);
  // One for Escape and one for the click outside; the CBN_CLOSEUP count below is two for the same
  // reason.
  EXPECT_EQ(Notes(60, CBN_SELENDCANCEL).size(), 2u);
  EXPECT_TRUE(Notes(60, CBN_SELENDOK).empty());
  EXPECT_EQ(Notes(60, CBN_CLOSEUP).size(), 2u);
}

TEST_F(ControlCombo, KeysWhileDroppedMoveThenEnterPicks)
{
  HWND c = MakeCombo(CBS_DROPDOWNLIST);
  SetFocus(c);
  Pump();
  Key(VK_F4);
  EXPECT_TRUE(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0));
  // Nothing is selected at first, so the first Down goes to item 0 and the second to item 1. Both
  // send CBN_SELCHANGE, but the pick is confirmed once, by Enter.
  Key(VK_DOWN);
  Key(VK_DOWN);
  Key(VK_RETURN);
  EXPECT_FALSE(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Notes(60, CBN_SELCHANGE).size(), 2u);
  EXPECT_EQ(Notes(60, CBN_SELENDOK).size(), 1u);
}

// A Return that closes the dropped list and a click typed right after it, both read in before
// the program takes either: the Return is handled first (the list closes with its highlighted
// item picked and lets go of the mouse), so the click lands where it was aimed, not on the list
// that held the mouse when the click came in.
TEST_F(ControlCombo, AClickQueuedBehindTheReturnThatClosesTheListLandsWhereItWasAimed)
{
  const struct {
    const wchar_t* name;
    const wchar_t* cls;
    DWORD style;
  } cases[] = {
      {L"a button", WC_BUTTONW, BS_PUSHBUTTON},
      {L"an edit", WC_EDITW, WS_BORDER | ES_AUTOHSCROLL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name);
    HWND combo = MakeCombo(CBS_DROPDOWNLIST);
    HWND other = Make(c.cls, L"other", c.style | WS_TABSTOP, RECT{300, 10, 400, 40}, 70);
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    Click(combo, 100, 8);
    ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    HWND list = DroppedList();
    ASSERT_TRUE(list);
    ASSERT_EQ(GetCapture(), list) << "the dropped list holds the mouse";
    // Moves the highlight from 0 to 1, so the Return has a new item to pick. The notes of opening
    // and moving are then cleared.
    Key(VK_DOWN);
    ClearNotes();

    const POINT at = Screen(other, 20, 10);
    // The key and the click are injected back to back with a single Pump after them, so the click
    // is already waiting when the Return is handled. A Pump in between would close the list first
    // and the case would not arise.
    platform::gui::InjectKeyPress(VK_RETURN);
    platform::gui::InjectMouse(at.x, at.y, platform::gui::MouseEvent::Move);
    platform::gui::InjectClick(at.x, at.y);
    Pump();

    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1) << "the Return picked the highlighted item";
    EXPECT_EQ(Notes(60, CBN_SELENDOK).size(), 1u);
    EXPECT_TRUE(Notes(60, CBN_SELENDCANCEL).empty()) << "the click did not reach the list as one outside it";
    EXPECT_EQ(GetCapture(), nullptr);
    // Compared as strings, since two equal literals need not have the same address. A button
    // proves the click by BN_CLICKED, an edit by taking the focus.
    if (std::wstring(c.cls) == WC_BUTTONW)
      EXPECT_EQ(Notes(70, BN_CLICKED).size(), 1u) << "the click reached the button";
    else
      EXPECT_EQ(GetFocus(), other) << "the click put the focus in the edit";
    // Both windows go before the next round, which uses the ids 60 and 70 again.
    DestroyWindow(other);
    DestroyWindow(combo);
    Pump();
  }
}

TEST_F(ControlCombo, DropDownEditTypingSendsEditChange)
{
  HWND c = MakeCombo(CBS_DROPDOWN | CBS_AUTOHSCROLL);
  // A point near the left end lies in the edit part, away from the arrow button, so the click
  // gives the edit the focus for typing.
  Click(c, 20, 8);
  Type(L"Yd");
  EXPECT_EQ(TextOf(c), L"Yd");
  // Two typed letters give two of each code. The counts are checked before CB_SETCURSEL replaces
  // the text.
  EXPECT_EQ(Notes(60, CBN_EDITCHANGE).size(), 2u);
  EXPECT_EQ(Notes(60, CBN_EDITUPDATE).size(), 2u);
  SendMessageW(c, CB_SETCURSEL, 2, 0);
  EXPECT_EQ(TextOf(c), L"US survey feet");
  HWND other = Make(WC_BUTTONW, L"x", BS_PUSHBUTTON, RECT{300, 10, 380, 40}, 61);
  Click(other, 5, 5);
  // The combo is made of several windows, but the parent must see it lose the focus just once.
  EXPECT_EQ(Notes(60, CBN_KILLFOCUS).size(), 1u);
}

// An item clicked in a drop-down combo's list shows in its edit, also when it is the item that
// was selected already and the edit's text has been typed over since.
TEST_F(ControlCombo, AnItemPickedFromTheListShowsInTheEdit)
{
  struct Case {
    int picked;
    const wchar_t* text;
  };
  // Feet at index 1 is selected beforehand, so the first case picks the item that is already
  // current and the second a different one.
  const Case cases[] = {{1, L"Feet"}, {2, L"US survey feet"}};
  int id = 60;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.picked);
    HWND c = MakeCombo(CBS_DROPDOWN | CBS_AUTOHSCROLL, id);
    SendMessageW(c, CB_SETCURSEL, 1, 0);
    Click(c, 20, 8);
    // Start 0 and end -1 select the edit's whole text, so "Yd" replaces "Feet" instead of being
    // added to it.
    SendMessageW(c, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    Type(L"Yd");
    ASSERT_EQ(TextOf(c), L"Yd");
    Key(VK_F4);
    HWND list = DroppedList();
    ASSERT_TRUE(list);
    ClickItem(list, k.picked);
    EXPECT_FALSE(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), k.picked);
    // In the first case the index does not change, so the control can't rely on a changed
    // selection to decide whether to rewrite the edit.
    EXPECT_EQ(TextOf(c), k.text);
    DestroyWindow(c);
    Pump();
    ++id;
  }
}

// A combo that frees its item data when it goes reads its items at its own WM_DESTROY, whether
// it goes alone or with its top-level window: its drop-down list is destroyed after it.
WNDPROC g_comboProc = nullptr;
// Filled in by the window procedure below, which has no access to a test's locals. The -1 values
// mark that WM_DESTROY has not been seen.
struct DestroySeen {
  LRESULT count = -1;
  LRESULT data = -1;
};
DestroySeen g_destroySeen;

LRESULT CALLBACK CountingComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (msg == WM_DESTROY) {
    // The items are read before the message is passed on, because the combo's own procedure may
    // release them while handling it.
    g_destroySeen.count = SendMessageW(hwnd, CB_GETCOUNT, 0, 0);
    g_destroySeen.data = SendMessageW(hwnd, CB_GETITEMDATA, 1, 0);
  }
  return CallWindowProcW(g_comboProc, hwnd, msg, wParam, lParam);
}

// Counts the drop-down lists of all combos, hidden ones included, so callers compare it with an
// earlier count.
int ComboListWindows()
{
  int n = 0;
  for (HWND l = FindWindowW(L"ComboLBox", nullptr); l; l = FindWindowExW(nullptr, l, L"ComboLBox", nullptr))
    ++n;
  return n;
}

TEST_F(ControlCombo, ItemsAreStillThereAtTheCombosOwnDestroy)
{
  const int listsBefore = ComboListWindows();
  // The pass that destroys the parent comes last, because no further combo could be created on it
  // afterwards.
  for (bool withTopLevel : {false, true}) {
    SCOPED_TRACE(withTopLevel ? "destroyed with its top-level window" : "destroyed alone");
    HWND c = MakeCombo(CBS_DROPDOWNLIST);
    Click(c, 100, 8); // dropped once, so the list has been shown
    Key(VK_ESCAPE);
    // The call returns the procedure it replaces, which CountingComboProc needs for passing
    // messages on.
    g_comboProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(c, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingComboProc)));
    // Reset in each pass, so that values from the first can't satisfy the checks of the second.
    g_destroySeen = DestroySeen{};
    EXPECT_EQ(ComboListWindows(), listsBefore + 1);
    // Destroying the parent takes the combo with it as a child window, and its items must still be
    // readable on that path.
    DestroyWindow(withTopLevel ? parent : c);
    Pump();
    EXPECT_EQ(g_destroySeen.count, 3);
    EXPECT_EQ(g_destroySeen.data, 3048);
    EXPECT_FALSE(IsWindow(c));
    EXPECT_EQ(ComboListWindows(), listsBefore) << "the drop-down list goes with its combo";
  }
}

TEST_F(ControlCombo, OwnerDrawnFieldAndItems)
{
  HWND c = Make(WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, RECT{10, 10, 210, 200}, 62);
  // An owner-drawn combo without CBS_HASSTRINGS stores the lParam itself as the item's data, so
  // 0x11 and 0x22 are values, not string pointers.
  SendMessageW(c, CB_ADDSTRING, 0, 0x11);
  SendMessageW(c, CB_ADDSTRING, 0, 0x22);
  SendMessageW(c, CB_SETCURSEL, 1, 0);
  State().drawn.clear();
  InvalidateRect(c, nullptr, TRUE);
  UpdateWindow(c);
  ASSERT_FALSE(State().drawn.empty());
  // The last entry is taken as the field. ODS_COMBOBOXEDIT below confirms that it is not a row of
  // the list, and its data is that of the selected item, 0x22.
  const DRAWITEMSTRUCT& field = State().drawn.back();
  EXPECT_EQ(field.CtlType, static_cast<UINT>(ODT_COMBOBOX));
  EXPECT_NE(field.itemState & ODS_COMBOBOXEDIT, 0u);
  EXPECT_EQ(field.itemData, 0x22u);
  EXPECT_EQ(SendMessageW(c, CB_GETITEMHEIGHT, 0, 0), 20);
  // Index 0 sets the height of the list's items; -1 would address the field instead. The 20 read
  // before comes from the parent's answer, as for the list box.
  EXPECT_EQ(SendMessageW(c, CB_SETITEMHEIGHT, 0, 30), CB_OKAY);
  EXPECT_EQ(SendMessageW(c, CB_GETITEMHEIGHT, 0, 0), 30);
}

} // namespace
