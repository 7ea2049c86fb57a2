// The "ComboBox" class: a selection field (an edit for CBS_DROPDOWN, a drawn field for
// CBS_DROPDOWNLIST) with a button that drops a "ComboLBox" list below it.
#include "platform/gui/ListBoxInternal.h"

#include <algorithm>

namespace platform::gui::ctl {
namespace {

constexpr int kEditId = 1001;

// Joins a field, an optional edit and a separate list window into one control. The items and the
// current selection live in the list, so they are asked for with LB_ messages and not copied here.
// Once the list exists, Proc offers a message to Forward first, which answers the CB_ ones, and
// handles the rest itself. Selection changes run through Move or, with the list dropped, through
// CloseUp; both update the edit before the parent is told.
class ComboBox : public Control {
public:
  explicit ComboBox(HWND hwnd) : Control(hwnd) {}

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Paint(HDC dc) override;

private:
  // The kinds are numbers, not flags: CBS_DROPDOWNLIST (3) has the bits of both CBS_SIMPLE (1) and
  // CBS_DROPDOWN (2).
  DWORD Kind() const { return Style() & 3u; }
  bool HasEdit() const { return Kind() == CBS_DROPDOWN || Kind() == CBS_SIMPLE; }
  int FieldHeight() const;
  RECT ButtonRect() const;
  RECT FieldRect() const;
  LRESULT List(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const
  {
    return SendMessageW(m_list, msg, wParam, lParam);
  }
  int Selection() const { return static_cast<int>(List(LB_GETCURSEL)); }
  std::wstring ItemText(int i) const;
  void Create(const CREATESTRUCTW& cs);
  void LayoutChildren();
  void SyncEdit();
  void Drop();
  void CloseUp(bool ok, bool picked = false);
  void Move(int target);
  void OnKey(WPARAM key);
  bool FocusInside(HWND w) const;
  LRESULT Forward(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);

  // Stays null for a drop-down list, and many branches tell the two forms apart by it.
  HWND m_edit = nullptr;
  HWND m_list = nullptr;
  bool m_dropped = false;
  // What CloseUp compares against to detect a change, and restores on cancel; -1 stands for no
  // selection.
  int m_selBeforeDrop = -1;
  // The most the list may take, borders included; Drop may show less.
  int m_droppedHeight = 100;
  // Zero means that the height follows the font; CB_SETITEMHEIGHT fixes it.
  int m_fieldHeight = 0;
  // A minimum: the list is not made narrower than the combo.
  int m_droppedWidth = 0;
  bool m_extendedUi = false;
};

int ComboBox::FieldHeight() const
{
  return m_fieldHeight > 0 ? m_fieldHeight : FontLineHeight(Font()) + 8;
}

RECT ComboBox::ButtonRect() const
{
  RECT rc;
  GetClientRect(Hwnd(), &rc);
  int w = GetSystemMetrics(SM_CXVSCROLL);
  // Lies inside the 2 pixel edge: with a client area of 120 by 24 and a scroll bar width of 17, it
  // spans 101 to 118 across and 2 to 22 down, and FieldRect gives 3 to 100 across.
  return RECT{rc.right - 2 - w, 2, rc.right - 2, rc.bottom - 2};
}

RECT ComboBox::FieldRect() const
{
  RECT rc;
  GetClientRect(Hwnd(), &rc);
  RECT b = ButtonRect();
  return RECT{3, 3, b.left - 1, rc.bottom - 3};
}

std::wstring ComboBox::ItemText(int i) const
{
  int n = static_cast<int>(List(LB_GETTEXTLEN, static_cast<WPARAM>(i)));
  if (n < 0)
    return {};
  // An owner-drawn list without CBS_HASSTRINGS holds the program's own values in place of text, so
  // there is nothing to read as a string.
  if (!((Style() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) == 0 || (Style() & CBS_HASSTRINGS)))
    return {};
  // LB_GETTEXT also writes a terminator, so there is room for one more character, trimmed off
  // afterwards.
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  List(LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
  s.resize(static_cast<size_t>(n));
  return s;
}

void ComboBox::Create(const CREATESTRUCTW& cs)
{
  // The height asked for covers field and list: 200 with a 24 high field leaves 176 for the list.
  m_droppedHeight = std::max(cs.cy - FieldHeight(), 0);
  DWORD listStyle = WS_POPUP | WS_BORDER | (cs.style & WS_VSCROLL) | LBS_COMBOBOX | LBS_NOTIFY;
  if (cs.style & CBS_OWNERDRAWFIXED)
    listStyle |= LBS_OWNERDRAWFIXED;
  if (cs.style & CBS_OWNERDRAWVARIABLE)
    listStyle |= LBS_OWNERDRAWVARIABLE;
  if (cs.style & CBS_HASSTRINGS)
    listStyle |= LBS_HASSTRINGS;
  if (cs.style & CBS_SORT)
    listStyle |= LBS_SORT;
  // The list is a top-level window without an owner: an owner's windows are destroyed before
  // the owner hears WM_DESTROY, and the combo (and a subclass freeing its item data) must still
  // reach its items then. The combo destroys the list itself at WM_NCDESTROY.
  m_list = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, L"ComboLBox", L"", listStyle,
                           0, 0, cs.cx, std::max(m_droppedHeight, FontLineHeight(Font()) + 2), nullptr,
                           nullptr, cs.hInstance, nullptr);
  SendMessageW(m_list, kListSetCombo, reinterpret_cast<WPARAM>(Hwnd()), 0);
  if (HasEdit()) {
    DWORD editStyle = WS_CHILD | WS_VISIBLE | ES_LEFT;
    if (cs.style & CBS_AUTOHSCROLL)
      editStyle |= ES_AUTOHSCROLL;
    if (cs.style & CBS_UPPERCASE)
      editStyle |= ES_UPPERCASE;
    if (cs.style & CBS_LOWERCASE)
      editStyle |= ES_LOWERCASE;
    RECT f = FieldRect();
    // The name may be a resource number in place of a pointer and must not be read as text then.
    m_edit = CreateWindowExW(0, WC_EDITW, cs.lpszName && !IS_INTRESOURCE(cs.lpszName) ? cs.lpszName : L"",
                             editStyle, f.left, f.top, f.right - f.left, f.bottom - f.top, Hwnd(),
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), cs.hInstance, nullptr);
    SendMessageW(m_edit, kEditSetCombo, reinterpret_cast<WPARAM>(Hwnd()), 0);
  }
  // The window is as high as the selection field; the height asked for is the list's, and
  // so are the scroll bar styles.
  LONG style = GetWindowLongW(Hwnd(), GWL_STYLE);
  SetWindowLongW(Hwnd(), GWL_STYLE, style & ~static_cast<LONG>(WS_VSCROLL | WS_HSCROLL));
  // Asks for exactly the field's height, so the WM_WINDOWPOSCHANGING branch leaves the list height
  // worked out above alone.
  SetWindowPos(Hwnd(), nullptr, 0, 0, cs.cx, FieldHeight(),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void ComboBox::LayoutChildren()
{
  if (!m_edit)
    return;
  RECT f = FieldRect();
  MoveWindow(m_edit, f.left, f.top, f.right - f.left, f.bottom - f.top, TRUE);
}

void ComboBox::SyncEdit()
{
  int sel = Selection();
  if (m_edit) {
    std::wstring text = sel >= 0 ? ItemText(sel) : std::wstring();
    // With no selection this clears the edit. The new text is then selected whole, so typing
    // replaces it.
    SetWindowTextW(m_edit, text.c_str());
    SendMessageW(m_edit, EM_SETSEL, 0, -1);
  }
  Redraw();
}

void ComboBox::Drop()
{
  if (m_dropped || !m_list)
    return;
  // Sent before anything is measured, so a parent can fill the list in its handler and still get
  // the right height and selection.
  NotifyCommand(CBN_DROPDOWN);
  if (!IsWindow(Hwnd()))
    return;
  m_selBeforeDrop = Selection();
  RECT wr;
  GetWindowRect(Hwnd(), &wr);
  int count = static_cast<int>(List(LB_GETCOUNT));
  int itemH = static_cast<int>(List(LB_GETITEMHEIGHT, 0));
  int height = m_droppedHeight;
  if (!(Style() & CBS_NOINTEGRALHEIGHT) && itemH > 0) {
    // Whole rows only, no more than there are items, and at least one. With 176 allowed and rows
    // of 16, (176 - 2) / 16 = 10 rows fit: 4 items give 4 * 16 + 2 = 66, 50 items give 162, an
    // empty list 18.
    int fit = std::max(1, std::min(count, std::max(1, (m_droppedHeight - 2) / itemH)));
    height = fit * itemH + 2;
  }
  int width = std::max<int>(m_droppedWidth, wr.right - wr.left);
  int y = wr.bottom;
  // Opens upwards only if the list would run off the bottom of the screen and fits above;
  // otherwise it stays below.
  if (y + height > GetSystemMetrics(SM_CYSCREEN) && wr.top - height >= 0)
    y = wr.top - height;
  m_dropped = true;
  SetWindowPos(m_list, HWND_TOPMOST, wr.left, y, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  int sel = Selection();
  if (sel >= 0)
    List(LB_SETCARETINDEX, static_cast<WPARAM>(sel));
  // With the capture, clicks outside the list reach it as well.
  SetCapture(m_list);
  Redraw();
}

// Closes the list: with `ok` the highlighted item becomes the selection (CBN_SELENDOK),
// otherwise the selection from before the drop stays (CBN_SELENDCANCEL). An item `picked` from
// the list shows in the edit even when it was the selection already.
void ComboBox::CloseUp(bool ok, bool picked)
{
  if (!m_dropped)
    return;
  // Cleared before the capture is released and the list hidden, as those can send messages that
  // lead back here; a nested call then returns at once and the notifications go out once.
  m_dropped = false;
  if (GetCapture() == m_list)
    ReleaseCapture();
  ShowWindow(m_list, SW_HIDE);
  int sel = Selection();
  if (ok) {
    // The list moves its own selection while open, so a change shows only against the value saved
    // by Drop. The edit is updated before CBN_SELCHANGE, so the parent reads the new text.
    if (sel != m_selBeforeDrop) {
      SyncEdit();
      NotifyCommand(CBN_SELCHANGE);
    } else if (picked && m_edit) {
      SyncEdit();
    }
    NotifyCommand(CBN_SELENDOK);
  } else {
    if (sel != m_selBeforeDrop) {
      // A saved -1 takes the selection away again.
      List(LB_SETCURSEL, static_cast<WPARAM>(m_selBeforeDrop));
      SyncEdit();
    }
    NotifyCommand(CBN_SELENDCANCEL);
  }
  // Comes after CBN_SELENDOK or CBN_SELENDCANCEL, so the parent knows the outcome first.
  NotifyCommand(CBN_CLOSEUP);
  Redraw();
}

// A keyboard move of the selection: immediate, with CBN_SELCHANGE.
void ComboBox::Move(int target)
{
  int count = static_cast<int>(List(LB_GETCOUNT));
  if (count <= 0)
    return;
  // Callers may overshoot: with 3 items, Page Down from 1 asks for 9 and gets 2. At the end of the
  // list the target equals the selection, and nothing is sent.
  target = std::clamp(target, 0, count - 1);
  if (target == Selection())
    return;
  List(LB_SETCURSEL, static_cast<WPARAM>(target));
  SyncEdit();
  // This change is reported below, so it becomes the new starting point: closing does not report
  // it twice, and cancelling does not undo it.
  if (m_dropped)
    m_selBeforeDrop = target;
  NotifyCommand(CBN_SELCHANGE);
  if (!m_dropped && !HasEdit())
    NotifyCommand(CBN_SELENDOK);
}

void ComboBox::OnKey(WPARAM key)
{
  int sel = Selection();
  int page = 8;
  switch (key) {
  case VK_F4:
    if (m_dropped)
      CloseUp(true);
    else
      Drop();
    return;
  case VK_RETURN:
    if (m_dropped)
      CloseUp(true);
    return;
  case VK_ESCAPE:
    if (m_dropped)
      CloseUp(false);
    return;
  case VK_UP:
    // With nothing selected, Up picks the first item; Down gets there too, as -1 + 1 = 0.
    Move(sel < 0 ? 0 : sel - 1);
    return;
  case VK_DOWN:
    if (m_extendedUi && !m_dropped) {
      Drop();
      return;
    }
    Move(sel + 1);
    return;
  case VK_PRIOR:
    Move(sel < 0 ? 0 : sel - page);
    return;
  case VK_NEXT:
    Move(sel + page);
    return;
  case VK_HOME:
    if (!HasEdit())
      Move(0);
    return;
  case VK_END:
    if (!HasEdit())
      Move(static_cast<int>(List(LB_GETCOUNT)) - 1);
    return;
  default:
    return;
  }
}

bool ComboBox::FocusInside(HWND w) const
{
  return w && (w == Hwnd() || w == m_edit || w == m_list);
}

// Messages that the list or the edit answer for the combo box.
LRESULT ComboBox::Forward(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled)
{
  // Assumed handled; only the default branch takes it back and leaves the message to Proc.
  handled = true;
  switch (msg) {
  case CB_ADDSTRING:
    return List(LB_ADDSTRING, wParam, lParam);
  case CB_INSERTSTRING:
    return List(LB_INSERTSTRING, wParam, lParam);
  case CB_DELETESTRING: {
    LRESULT r = List(LB_DELETESTRING, wParam, lParam);
    Redraw();
    return r;
  }
  case CB_RESETCONTENT:
    List(LB_RESETCONTENT);
    if (m_edit)
      SetWindowTextW(m_edit, L"");
    Redraw();
    return CB_OKAY;
  case CB_GETCOUNT:
    return List(LB_GETCOUNT);
  case CB_GETCURSEL:
    return List(LB_GETCURSEL);
  case CB_SETCURSEL: {
    LRESULT r = List(LB_SETCURSEL, wParam);
    // Shows the new selection without CBN_SELCHANGE: the program made this change, not the user.
    SyncEdit();
    return r;
  }
  case CB_GETLBTEXT:
    return List(LB_GETTEXT, wParam, lParam);
  case CB_GETLBTEXTLEN:
    return List(LB_GETTEXTLEN, wParam, lParam);
  case CB_FINDSTRING:
    return List(LB_FINDSTRING, wParam, lParam);
  case CB_FINDSTRINGEXACT:
    return List(LB_FINDSTRINGEXACT, wParam, lParam);
  case CB_SELECTSTRING: {
    LRESULT r = List(LB_FINDSTRING, wParam, lParam);
    // When nothing matches, both the selection and the edit stay as they were.
    if (r != LB_ERR) {
      List(LB_SETCURSEL, static_cast<WPARAM>(r));
      SyncEdit();
    }
    return r;
  }
  case CB_GETITEMDATA:
    return List(LB_GETITEMDATA, wParam);
  case CB_SETITEMDATA:
    return List(LB_SETITEMDATA, wParam, lParam);
  case CB_GETTOPINDEX:
    return List(LB_GETTOPINDEX);
  case CB_SETTOPINDEX:
    return List(LB_SETTOPINDEX, wParam);
  case CB_INITSTORAGE:
    return List(LB_INITSTORAGE, wParam, lParam);
  case CB_GETITEMHEIGHT:
    // Index -1 means the selection field. The 6 pixels taken off here are added back in
    // CB_SETITEMHEIGHT, so a 24 high field reads as 18, and setting 18 gives 24.
    if (static_cast<int>(wParam) == -1)
      return FieldHeight() - 6;
    return List(LB_GETITEMHEIGHT, wParam);
  case CB_SETITEMHEIGHT:
    if (static_cast<int>(wParam) == -1) {
      // Stored before the resize, because WM_WINDOWPOSCHANGING compares with FieldHeight and would
      // cut a taller window back to the old height. From now on, a new font no longer changes the
      // height.
      m_fieldHeight = LOWORD(lParam) + 6;
      RECT wr;
      GetWindowRect(Hwnd(), &wr);
      SetWindowPos(Hwnd(), nullptr, 0, 0, wr.right - wr.left, m_fieldHeight,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      LayoutChildren();
      Redraw();
      return CB_OKAY;
    }
    return List(LB_SETITEMHEIGHT, wParam, lParam);
  case CB_SHOWDROPDOWN:
    if (wParam)
      Drop();
    else
      CloseUp(false);
    return TRUE;
  case CB_GETDROPPEDSTATE:
    return m_dropped ? TRUE : FALSE;
  case CB_GETDROPPEDCONTROLRECT: {
    RECT wr;
    GetWindowRect(Hwnd(), &wr);
    wr.right = wr.left + std::max<int>(m_droppedWidth, wr.right - wr.left);
    // Uses the full height allowed, not the one Drop fits to the rows.
    wr.bottom = wr.top + FieldHeight() + m_droppedHeight;
    if (lParam)
      *reinterpret_cast<RECT*>(lParam) = wr;
    return TRUE;
  }
  case CB_SETDROPPEDWIDTH:
    m_droppedWidth = static_cast<int>(wParam);
    return m_droppedWidth;
  case CB_GETDROPPEDWIDTH: {
    RECT wr;
    GetWindowRect(Hwnd(), &wr);
    return std::max<int>(m_droppedWidth, wr.right - wr.left);
  }
  case CB_SETEXTENDEDUI:
    m_extendedUi = wParam != 0;
    return CB_OKAY;
  case CB_GETEXTENDEDUI:
    return m_extendedUi;
  case CB_LIMITTEXT:
    return m_edit ? (SendMessageW(m_edit, EM_LIMITTEXT, wParam, 0), TRUE) : CB_ERR;
  case CB_GETEDITSEL:
    return m_edit ? SendMessageW(m_edit, EM_GETSEL, wParam, lParam) : CB_ERR;
  case CB_SETEDITSEL:
    // The casts through short keep the sign: a word of FFFF becomes -1, which EM_SETSEL reads as
    // "to the end" or "no selection".
    return m_edit ? (SendMessageW(m_edit, EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(lParam))),
                                  static_cast<short>(HIWORD(lParam))),
                     TRUE)
                  : CB_ERR;
  case CB_SETHORIZONTALEXTENT:
  case CB_GETHORIZONTALEXTENT:
    return 0;
  default:
    handled = false;
    return 0;
  }
}

LRESULT ComboBox::Proc(UINT msg, WPARAM wParam, LPARAM lParam)
{
  bool handled = false;
  // Until WM_CREATE has made the list, and again after WM_NCDESTROY, there is nobody to forward
  // to.
  LRESULT forwarded = m_list ? Forward(msg, wParam, lParam, handled) : 0;
  if (handled)
    return forwarded;
  switch (msg) {
  case WM_CREATE:
    Create(*reinterpret_cast<const CREATESTRUCTW*>(lParam));
    return 0;
  case WM_DESTROY:
    // A list still dropped goes out of sight now, without notifications to a parent that may
    // be going too.
    if (m_dropped && m_list) {
      m_dropped = false;
      if (GetCapture() == m_list)
        ReleaseCapture();
      ShowWindow(m_list, SW_HIDE);
    }
    break;
  case WM_NCDESTROY:
    if (m_list)
      DestroyWindow(m_list);
    m_list = nullptr;
    break;
  case WM_WINDOWPOSCHANGING: {
    // A combo moved to a height above its selection field's is given that height with its
    // list: the window stays as high as the field and the rest is the dropped list's.
    auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
    if (wp && !(wp->flags & SWP_NOSIZE) && wp->cy > FieldHeight()) {
      m_droppedHeight = wp->cy - FieldHeight();
      wp->cy = FieldHeight();
    }
    return 0;
  }
  case WM_SIZE:
    LayoutChildren();
    Redraw();
    return 0;
  case WM_SETFONT:
    // Set first, as FieldHeight and the layout below measure with it.
    m_font = reinterpret_cast<HFONT>(wParam);
    if (m_edit)
      SendMessageW(m_edit, WM_SETFONT, wParam, lParam);
    if (m_list)
      SendMessageW(m_list, WM_SETFONT, wParam, lParam);
    if (!m_fieldHeight) {
      RECT wr;
      GetWindowRect(Hwnd(), &wr);
      SetWindowPos(Hwnd(), nullptr, 0, 0, wr.right - wr.left, FieldHeight(),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    LayoutChildren();
    if (LOWORD(lParam))
      Redraw();
    return 0;
  case WM_SETTEXT:
    if (m_edit)
      return SendMessageW(m_edit, msg, wParam, lParam);
    {
      // Without an edit the text is that of the selected item, so setting it means selecting an
      // exact match; with no match it fails and the selection stays.
      LRESULT i = List(LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lParam);
      if (i == LB_ERR)
        return CB_ERR;
      List(LB_SETCURSEL, static_cast<WPARAM>(i));
      Redraw();
      return TRUE;
    }
  case WM_GETTEXT:
  case WM_GETTEXTLENGTH: {
    if (m_edit)
      return SendMessageW(m_edit, msg, wParam, lParam);
    int sel = Selection();
    std::wstring text = sel >= 0 ? ItemText(sel) : std::wstring();
    if (msg == WM_GETTEXTLENGTH)
      return static_cast<LRESULT>(text.size());
    auto* out = reinterpret_cast<LPWSTR>(lParam);
    // Leaves room for the terminator: a buffer of 10 takes at most 9 characters, and a size of 0
    // gives -1, so nothing is written.
    int n = std::min(static_cast<int>(wParam) - 1, static_cast<int>(text.size()));
    if (!out || n < 0)
      return 0;
    std::copy(text.begin(), text.begin() + n, out);
    out[n] = 0;
    return n;
  }
  case WM_GETDLGCODE: {
    LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
    const MSG* m = reinterpret_cast<const MSG*>(lParam);
    // Claims Enter and Escape from the dialog while the list is open, so that they close the list
    // and not the dialog.
    if (m_dropped && m && m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
      code |= DLGC_WANTMESSAGE;
    return code;
  }
  case WM_SETFOCUS:
    if (m_edit) {
      // CBN_SETFOCUS is not sent here: it follows when the edit reports EN_SETFOCUS.
      SetFocus(m_edit);
      return 0;
    }
    Redraw();
    NotifyCommand(CBN_SETFOCUS);
    return 0;
  case WM_KILLFOCUS: {
    HWND to = reinterpret_cast<HWND>(wParam);
    // Focus moving between the combo, its edit and its list is not a departure, so the parent
    // hears nothing.
    if (FocusInside(to))
      return 0;
    if (m_dropped)
      CloseUp(false);
    Redraw();
    NotifyCommand(CBN_KILLFOCUS);
    return 0;
  }
  case WM_COMMAND:
    // The second test matters without an edit: a command with a null window handle would otherwise
    // match the null m_edit.
    if (reinterpret_cast<HWND>(lParam) == m_edit && m_edit) {
      switch (HIWORD(wParam)) {
      case EN_CHANGE:
        NotifyCommand(CBN_EDITCHANGE);
        break;
      case EN_UPDATE:
        NotifyCommand(CBN_EDITUPDATE);
        break;
      case EN_SETFOCUS:
        NotifyCommand(CBN_SETFOCUS);
        break;
      case EN_KILLFOCUS:
        if (!FocusInside(GetFocus())) {
          if (m_dropped)
            CloseUp(false);
          NotifyCommand(CBN_KILLFOCUS);
        }
        break;
      default:
        break;
      }
      return 0;
    }
    return 0;
  case kComboListPick:
    // The list must hold the picked item before CloseUp, which reads the selection back from it.
    List(LB_SETCURSEL, wParam);
    CloseUp(true, true);
    return 0;
  case kComboListCancel:
    CloseUp(false);
    return 0;
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK: {
    if (!FocusInside(GetFocus()))
      SetFocus(m_edit ? m_edit : Hwnd());
    POINT p = PointOf(lParam);
    // A drop-down list reacts to a click anywhere; with an edit, only the button opens or closes
    // it.
    if (!HasEdit() || Contains(ButtonRect(), p)) {
      if (m_dropped)
        CloseUp(true);
      else
        Drop();
    }
    return 0;
  }
  case WM_KEYDOWN:
    OnKey(wParam);
    return 0;
  case WM_SYSKEYDOWN:
    if (wParam == VK_DOWN || wParam == VK_UP) {
      if (m_dropped)
        CloseUp(true);
      else
        Drop();
      return 0;
    }
    break;
  case WM_CHAR:
    if (!HasEdit() && wParam >= L' ') {
      wchar_t key[2] = {static_cast<wchar_t>(wParam), 0};
      // The search starts after the current item and wraps round, so repeating a letter steps
      // through the items that begin with it.
      LRESULT i = List(LB_FINDSTRING, static_cast<WPARAM>(Selection()), reinterpret_cast<LPARAM>(key));
      if (i != LB_ERR)
        Move(static_cast<int>(i));
    }
    return 0;
  case WM_MOUSEWHEEL:
    if (!m_dropped) {
      int delta = GET_WHEEL_DELTA_WPARAM(wParam);
      // One item per message, whatever the size of the delta; a positive one, away from the user,
      // goes up the list.
      Move(Selection() + (delta > 0 ? -1 : 1));
    }
    return 0;
  case WM_ENABLE:
    if (m_edit)
      EnableWindow(m_edit, wParam != 0);
    Redraw();
    return 0;
  default:
    break;
  }
  return Control::Proc(msg, wParam, lParam);
}

void ComboBox::Paint(HDC dc)
{
  RECT rc;
  GetClientRect(Hwnd(), &rc);
  bool disabled = !Enabled();
  HBRUSH bg = ControlColor(dc, HasEdit() || disabled ? WM_CTLCOLOREDIT : WM_CTLCOLORLISTBOX);
  COLORREF textColor = GetTextColor(dc);
  FillRect(dc, &rc, disabled ? GetSysColorBrush(COLOR_BTNFACE) : bg);
  RECT edge = rc;
  DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
  DrawArrowButton(dc, ButtonRect(), 1, m_dropped, disabled);
  // The edit is a window of its own and paints the field itself.
  if (HasEdit())
    return;
  RECT f = FieldRect();
  int sel = Selection();
  // While the list is open, the highlight belongs there, so the field is drawn without it.
  bool focused = Focused() && !m_dropped;
  if (Style() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_COMBOBOX;
    dis.CtlID = static_cast<UINT>(Id());
    // With no selection the parent gets -1 as an unsigned item number, with zero item data, and
    // has to check for it.
    dis.itemID = static_cast<UINT>(sel);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState =
        ODS_COMBOBOXEDIT | (focused ? ODS_SELECTED | ODS_FOCUS : 0) | (disabled ? ODS_DISABLED : 0);
    dis.hwndItem = Hwnd();
    dis.hDC = dc;
    dis.rcItem = f;
    dis.itemData = sel >= 0 ? static_cast<ULONG_PTR>(List(LB_GETITEMDATA, static_cast<WPARAM>(sel))) : 0;
    SelectObject(dc, Font());
    SendMessageW(Parent(), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  if (focused) {
    FillSolid(dc, f, GetSysColor(COLOR_HIGHLIGHT));
    textColor = GetSysColor(COLOR_HIGHLIGHTTEXT);
  }
  if (sel >= 0) {
    RECT t{f.left + 2, f.top, f.right - 1, f.bottom};
    // DT_NOPREFIX shows an ampersand in an item as it is, not as an underline.
    DrawLabel(dc, Font(), ItemText(sel), t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, disabled, textColor);
  }
  if (focused)
    DrawFocusRect(dc, &f);
}

} // namespace

void RegisterComboBoxClass()
{
  // CS_DBLCLKS turns a quick second press into WM_LBUTTONDBLCLK, which Proc treats like the first,
  // so it toggles the list again.
  RegisterControlClass(WC_COMBOBOXW, &ControlProc<ComboBox>, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}

} // namespace platform::gui::ctl
