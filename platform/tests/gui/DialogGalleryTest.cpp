// A dialog holding one control of each kind, drawn on the headless screen: each control
// paints in its own place and state (the screen is saved when VELMORA_SAVE_SCREENSHOTS names
// a folder, and on failure).
#include "ControlTestSupport.h"

using namespace ctltest;
using platform::gui::DialogItemTemplate;
using platform::gui::DialogTemplate;

namespace {

// TRUE for WM_INITDIALOG leaves the first focus to the dialog manager. Other messages are left to
// default handling.
INT_PTR GalleryProc(HWND, UINT msg, WPARAM, LPARAM)
{
  return msg == WM_INITDIALOG ? TRUE : FALSE;
}

// Adds WS_CHILD and WS_VISIBLE to each item, so the table below states only the styles in which
// the controls differ.
DialogItemTemplate Item(const wchar_t* cls, const wchar_t* text, int id, DWORD style, RECT r)
{
  DialogItemTemplate item;
  item.className = cls;
  item.text = text;
  item.id = static_cast<DWORD>(id);
  item.style = style | WS_CHILD | WS_VISIBLE;
  item.rect = r;
  return item;
}

// Describes the dialog without filling it. The ids are the link to the rest: Fill loads the
// controls by them and the tests find the controls to look at by them.
DialogTemplate Gallery()
{
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
  t.rect = RECT{30, 10, 30 + 700, 10 + 520};
  t.caption = L"Control gallery";
  // The order counts. Items are made and tabbed through as listed, and the up-down 126 comes right
  // after the edit 125 because UDS_AUTOBUDDY takes the control before it as its partner. WS_GROUP
  // on 113 starts the radio group that 114 belongs to.
  t.items = {
      Item(WC_STATICW, L"Label text:", 100, SS_LEFT, RECT{10, 12, 90, 28}),
      Item(WC_EDITW, L"Editable", 101, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, RECT{95, 10, 250, 32}),
      Item(WC_EDITW, L"Read-only", 102, WS_BORDER | ES_READONLY, RECT{260, 10, 380, 32}),
      Item(WC_EDITW, L"secret", 103, WS_BORDER | ES_PASSWORD, RECT{390, 10, 480, 32}),
      Item(WC_STATICW, L"Sunken", 104, SS_CENTER | SS_SUNKEN, RECT{490, 10, 580, 32}),
      Item(WC_EDITW, L"Disabled", 105, WS_BORDER | WS_DISABLED, RECT{590, 10, 690, 32}),
      Item(WC_BUTTONW, L"Options", 110, BS_GROUPBOX, RECT{10, 40, 250, 160}),
      Item(WC_BUTTONW, L"Checked box", 111, BS_AUTOCHECKBOX | WS_TABSTOP, RECT{20, 60, 150, 80}),
      Item(WC_BUTTONW, L"Unchecked box", 112, BS_AUTOCHECKBOX | WS_TABSTOP, RECT{20, 82, 150, 102}),
      Item(WC_BUTTONW, L"Radio on", 113, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, RECT{20, 104, 150, 124}),
      Item(WC_BUTTONW, L"Radio off", 114, BS_AUTORADIOBUTTON, RECT{20, 126, 150, 146}),
      Item(WC_BUTTONW, L"Greyed", 115, BS_AUTOCHECKBOX | WS_DISABLED, RECT{155, 60, 245, 80}),
      Item(WC_LISTBOXW, L"", 120, WS_BORDER | LBS_NOTIFY | WS_TABSTOP, RECT{260, 45, 400, 160}),
      Item(WC_COMBOBOXW, L"", 121, CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, RECT{410, 45, 560, 200}),
      Item(WC_COMBOBOXW, L"", 122, CBS_DROPDOWN | WS_TABSTOP | WS_VSCROLL, RECT{570, 45, 690, 200}),
      Item(PROGRESS_CLASSW, L"", 123, 0, RECT{410, 80, 690, 100}),
      Item(TRACKBAR_CLASSW, L"", 124, TBS_AUTOTICKS | WS_TABSTOP, RECT{410, 105, 600, 150}),
      Item(WC_EDITW, L"12", 125, WS_BORDER | ES_NUMBER, RECT{610, 115, 670, 137}),
      Item(UPDOWN_CLASSW, L"", 126, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, RECT{0, 0, 16, 22}),
      Item(WC_TABCONTROLW, L"", 130, WS_TABSTOP, RECT{10, 170, 330, 260}),
      Item(WC_LISTVIEWW, L"", 131, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,
           RECT{340, 170, 690, 300}),
      Item(WC_EDITW, L"First line\r\nSecond line of a multi-line edit", 132,
           WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, RECT{10, 270, 330, 330}),
      Item(WC_SCROLLBARW, L"", 133, SBS_HORZ, RECT{10, 340, 330, 357}),
      Item(WC_TREEVIEWW, L"", 150,
           TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER,
           RECT{10, 365, 200, 470}),
      Item(RICHEDIT_CLASSW, L"", 151, WS_BORDER | ES_MULTILINE | ES_READONLY, RECT{210, 365, 440, 470}),
      Item(DATETIMEPICK_CLASSW, L"", 152, WS_TABSTOP, RECT{450, 365, 690, 389}),
      Item(DATETIMEPICK_CLASSW, L"", 153, DTS_TIMEFORMAT | WS_TABSTOP, RECT{450, 395, 690, 419}),
      Item(WC_BUTTONW, L"Default", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, RECT{450, 480, 530, 506}),
      Item(WC_BUTTONW, L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, RECT{540, 480, 620, 506}),
      Item(WC_BUTTONW, L"Off", 140, BS_PUSHBUTTON | WS_DISABLED, RECT{630, 480, 690, 506}),
  };
  return t;
}

// Needs no set-up of its own; it gives these tests the shared fixture under a name for the
// gallery.
class DialogGallery : public ControlFixture {};

// Loads what a template cannot carry: entries, selections, positions and formatted text. The paint
// test relies on the choices made here, such as row 1 in the list box and in the list view, so
// changing one moves the pixels it looks at.
void Fill(HWND dialog)
{
  CheckDlgButton(dialog, 111, BST_CHECKED);
  CheckDlgButton(dialog, 113, BST_CHECKED);
  // The same three entries go into the list box and both combos; the selections after the loop
  // then differ, with Feet, Metres and Chains in turn.
  for (const wchar_t* s : {L"Metres", L"Feet", L"Chains"}) {
    SendDlgItemMessageW(dialog, 120, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendDlgItemMessageW(dialog, 121, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendDlgItemMessageW(dialog, 122, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  }
  SendDlgItemMessageW(dialog, 120, LB_SETCURSEL, 1, 0);
  SendDlgItemMessageW(dialog, 121, CB_SETCURSEL, 0, 0);
  SendDlgItemMessageW(dialog, 122, CB_SETCURSEL, 2, 0);
  // In the default range of 0 to 100 this fills about three fifths of the bar, 168 of its 280
  // pixels. The paint test looks at 20 for the filled part and at 270 for the empty one.
  SendDlgItemMessageW(dialog, 123, PBM_SETPOS, 60, 0);
  SendDlgItemMessageW(dialog, 124, TBM_SETPOS, TRUE, 30);
  // The range goes first, because a position is held within the range in force. Setting the
  // position also writes 12 into the partner edit.
  SendDlgItemMessageW(dialog, 126, UDM_SETRANGE32, 0, 99);
  SendDlgItemMessageW(dialog, 126, UDM_SETPOS32, 0, 12);
  HWND tabs = GetDlgItem(dialog, 130);
  for (const wchar_t* s : {L"Machine", L"Site", L"Files"}) {
    TCITEMW it{};
    it.mask = TCIF_TEXT;
    it.pszText = const_cast<LPWSTR>(s);
    // The present count serves as the index, so each tab is added after the last one.
    SendMessageW(tabs, TCM_INSERTITEMW, SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0),
                 reinterpret_cast<LPARAM>(&it));
  }
  SendMessageW(tabs, TCM_SETCURSEL, 1, 0);
  HWND lv = GetDlgItem(dialog, 131);
  // A mask of 0 makes the control take the whole set of extended styles as given.
  SendMessageW(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
               LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES);
  const wchar_t* cols[] = {L"Point", L"Easting", L"Northing"};
  for (int c = 0; c < 3; ++c) {
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    col.pszText = const_cast<LPWSTR>(cols[c]);
    // 110 and twice 115 make 340, which fits in the control's width of 350 with its border.
    col.cx = c == 0 ? 110 : 115;
    col.fmt = c == 0 ? LVCFMT_LEFT : LVCFMT_RIGHT;
    SendMessageW(lv, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
  }
  for (int i = 0; i < 4; ++i) {
    // The string must stay alive through the insertion, as the item only points to its characters.
    std::wstring name = L"Stake " + std::to_wstring(i + 1);
    LVITEMW it{};
    it.mask = LVIF_TEXT;
    it.iItem = i;
    it.pszText = name.data();
    SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
    // Row 2, for example, gets 512330.25. The Northing column is left empty.
    std::wstring e = std::to_wstring(512300 + i * 15) + L".25";
    // The item structure is used again: this message takes the row from wParam, and the structure
    // supplies the column and the text.
    it.iSubItem = 1;
    it.pszText = e.data();
    SendMessageW(lv, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
  }
  LVITEMW sel{};
  // Only the selected bit is in the mask, so the item's other states, its check box among them,
  // stay as they are.
  sel.stateMask = LVIS_SELECTED;
  sel.state = LVIS_SELECTED;
  SendMessageW(lv, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&sel));
  // After the size and the mask come minimum 0, maximum 100, page 20, position 40 and the track
  // position.
  SCROLLINFO si{sizeof(si), SIF_ALL, 0, 100, 20, 40, 0};
  SetScrollInfo(GetDlgItem(dialog, 133), SB_CTL, &si, TRUE);
  HWND tree = GetDlgItem(dialog, 150);
  auto add = [tree](HTREEITEM parentItem, const wchar_t* text) {
    TVINSERTSTRUCTW ins{};
    ins.hParent = parentItem;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = const_cast<LPWSTR>(text);
    return reinterpret_cast<HTREEITEM>(
        SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
  };
  HTREEITEM site = add(TVI_ROOT, L"Site");
  HTREEITEM machines = add(site, L"Machines");
  add(machines, L"Dozer");
  HTREEITEM grader = add(machines, L"Grader");
  add(site, L"Files");
  add(TVI_ROOT, L"Archive");
  // Selecting Grader also opens Site and Machines above it, so the whole branch is drawn.
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(grader));
  HWND rich = GetDlgItem(dialog, 151);
  auto append = [rich](const wchar_t* text, COLORREF color, DWORD effects) {
    // The order of the three messages makes the append: the insertion point goes to the end, the
    // format is set for that empty selection, and the text put in next takes it on.
    SendMessageW(rich, EM_SETSEL, static_cast<WPARAM>(-1), -1);
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof(cf);
    // The mask names all three effects even when none is wanted, so a piece switches off what the
    // piece before it had on. Without that, the text after an underlined name would be underlined
    // too.
    cf.dwMask = CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;
    cf.dwEffects = effects;
    cf.crTextColor = color;
    SendMessageW(rich, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    SendMessageW(rich, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
  };
  append(L"office (10:00) : ", RGB(0, 143, 0), CFE_ITALIC | CFE_UNDERLINE);
  append(L"new design file sent\r\n", RGB(0, 143, 0), 0);
  append(L"dozer 3 (10:01) : ", RGB(255, 0, 0), CFE_ITALIC | CFE_UNDERLINE);
  append(L"received, ", RGB(255, 0, 0), 0);
  append(L"loading", RGB(255, 0, 0), CFE_BOLD);
  // The third field is the day of the week and the fourth the day of the month. A fixed time keeps
  // both pickers looking the same in every run.
  SYSTEMTIME when{2026, 12, 3, 16, 20, 45, 30, 0};
  SendDlgItemMessageW(dialog, 152, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&when));
  SendDlgItemMessageW(dialog, 153, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&when));
}

TEST_F(DialogGallery, EveryControlPaintsInItsPlace)
{
  HWND dialog = platform::gui::CreateDialogFromTemplate(nullptr, Gallery(), parent, &GalleryProc, 0);
  ASSERT_TRUE(dialog);
  Fill(dialog);
  // Paints the dialog and its children before returning, so the pixels can be read without waiting
  // for paint messages.
  RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Pump(dialog);
  HDC dc = GetDC(dialog);
  // Takes a point counted from the control's outer top left corner, border included. It goes
  // through screen coordinates into the dialog's client area because the pixel is read from the
  // dialog's device context.
  auto at = [&](int id, int x, int y) {
    RECT r;
    GetWindowRect(GetDlgItem(dialog, id), &r);
    POINT p{r.left + x, r.top + y};
    ScreenToClient(dialog, &p);
    return GetPixel(dc, p.x, p.y);
  };
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  // The edit is 155 wide and its word is short, so at 140 there is background and no letter.
  EXPECT_EQ(at(101, 140, 3), window) << "edit background";
  EXPECT_EQ(at(102, 110, 3), face) << "read-only edit looks static";
  // The row height depends on the font, so it is asked for. With 16, for example, the middle of
  // the second row is 16 + 8 = 24, and the next check looks at 53, below the last of three rows.
  int lbItem = static_cast<int>(SendDlgItemMessageW(dialog, 120, LB_GETITEMHEIGHT, 0, 0));
  EXPECT_EQ(at(120, 130, lbItem + lbItem / 2), highlight) << "selected list box item";
  EXPECT_EQ(at(120, 130, 3 * lbItem + 5), window);
  EXPECT_EQ(at(123, 20, 10), highlight) << "progress bar filled at its start";
  EXPECT_EQ(at(123, 270, 10), face) << "and empty at its end";
  // The message reads from left which part of the row is wanted and then overwrites the whole
  // rectangle with the answer.
  RECT lvItem{LVIR_BOUNDS, 0, 0, 0};
  SendDlgItemMessageW(dialog, 131, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&lvItem));
  COLORREF lvSel = at(131, 200, (lvItem.top + lvItem.bottom) / 2 + 2);
  // Two colours are accepted, since a list with LVS_SHOWSELALWAYS may draw its selection in the
  // face colour while it is without the focus.
  EXPECT_TRUE(lvSel == highlight || lvSel == face) << "selected list view row";
  EXPECT_EQ(at(IDOK, 0, 12), RGB(0, 0, 0)) << "the default button's dark frame";
  ReleaseDC(dialog, dc);
  HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP, 0, 0, 0, 0, dialog, nullptr,
                             nullptr, nullptr);
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof(ti);
  // A tracking tip stays where it is put instead of waiting for the mouse. TTF_IDISHWND says that
  // uId holds a window handle, and the activation further down has to name the same pair of hwnd
  // and uId.
  ti.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE;
  ti.hwnd = dialog;
  ti.uId = reinterpret_cast<UINT_PTR>(dialog);
  ti.lpszText = const_cast<LPWSTR>(L"Tracking tip: E 512300.25");
  SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  RECT lvRect;
  GetWindowRect(GetDlgItem(dialog, 131), &lvRect);
  // The place is given before the tip is activated, so it comes up where it belongs. Both
  // coordinates travel as 16-bit halves of one parameter.
  SendMessageW(tip, TTM_TRACKPOSITION, 0,
               MAKELPARAM(static_cast<WORD>(lvRect.left + 120), static_cast<WORD>(lvRect.bottom - 30)));
  SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
  Pump(dialog);
  Screenshot("DialogGallery");
  DestroyWindow(tip);
  DestroyWindow(dialog);
}

TEST_F(DialogGallery, DroppedComboListShowsOverTheDialog)
{
  HWND dialog = platform::gui::CreateDialogFromTemplate(nullptr, Gallery(), parent, &GalleryProc, 0);
  ASSERT_TRUE(dialog);
  Fill(dialog);
  HWND combo = GetDlgItem(dialog, 121);
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  Pump(dialog);
  RECT field{};
  GetWindowRect(combo, &field);
  // The dropped list is a window of its own below the field. A point 5 pixels under the field
  // therefore finds the list, and not the progress bar of the dialog that lies there.
  HWND list = WindowFromPoint(POINT{field.left + 20, field.bottom + 5});
  wchar_t cls[32] = {};
  GetClassNameW(list, cls, 32);
  EXPECT_EQ(std::wstring(cls), L"ComboLBox");
  Screenshot("DialogGalleryDropped");
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  DestroyWindow(dialog);
}

} // namespace
