// The dialog class's default procedure, dialog keyboard handling and the dialog item helpers.
#include "platform/gui/ControlsInternal.h"
#include "platform/gui/DialogInternal.h"

#include <cwctype>
#include <string>
#include <vector>

using namespace platform::gui;

namespace {

// A control that can take the focus: its own WS_VISIBLE set and WS_DISABLED clear (the
// dialog itself may still be hidden while it is being made).
bool Usable(HWND w)
{
  LONG style = GetWindowLongW(w, GWL_STYLE);
  return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

LONG StyleOf(HWND w)
{
  return GetWindowLongW(w, GWL_STYLE);
}

// The direct child of the dialog that holds `control` (controls inside a DS_CONTROL child
// dialog are found through it).
HWND DirectChild(HWND dialog, HWND control)
{
  while (control && GetParent(control) != dialog)
    control = GetParent(control);
  return control;
}

HWND DefaultButton(HWND dialog)
{
  LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
  if (HIWORD(def) != DC_HASDEFID)
    return nullptr;
  return GetDlgItem(dialog, LOWORD(def));
}

bool IsPushButton(HWND w)
{
  return (SendMessageW(w, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// Shows `button` as the default push button (null: the dialog's own default) and the others
// as plain ones.
void ShowDefault(HWND dialog, HWND button)
{
  if (!button)
    button = DefaultButton(dialog);
  for (HWND w = GetWindow(dialog, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    LRESULT code = SendMessageW(w, WM_GETDLGCODE, 0, 0);
    if ((code & DLGC_DEFPUSHBUTTON) && w != button)
      SendMessageW(w, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    else if ((code & DLGC_UNDEFPUSHBUTTON) && w == button)
      SendMessageW(w, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  }
}

// The character after the '&' of a label, lower-cased (0 without one).
wchar_t Mnemonic(const std::wstring& text)
{
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == L'&') {
      if (text[i + 1] == L'&') {
        ++i;
        continue;
      }
      return static_cast<wchar_t>(std::towlower(text[i + 1]));
    }
  }
  return 0;
}

std::wstring TextOf(HWND w)
{
  int n = GetWindowTextLengthW(w);
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  n = GetWindowTextW(w, s.data(), n + 1);
  s.resize(static_cast<size_t>(n > 0 ? n : 0));
  return s;
}

std::vector<HWND> Children(HWND dialog)
{
  std::vector<HWND> out;
  for (HWND w = GetWindow(dialog, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    out.push_back(w);
  return out;
}

// The position of `w` in `list`, or -1.
int IndexOf(const std::vector<HWND>& list, HWND w)
{
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == w)
      return static_cast<int>(i);
  return -1;
}

// The controls in tab order: a usable child with WS_EX_CONTROLPARENT (a page or a
// DS_CONTROL child dialog) stands for its own controls.
void AppendTabOrder(HWND parent, std::vector<HWND>& out, int depth)
{
  for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    bool container = (GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) && Usable(w) && depth < 16;
    if (container)
      AppendTabOrder(w, out, depth + 1);
    else
      out.push_back(w);
  }
}

std::vector<HWND> TabOrder(HWND dialog)
{
  std::vector<HWND> out;
  AppendTabOrder(dialog, out, 0);
  return out;
}

// The position in `list` of `control` or of its nearest ancestor in it, or -1.
int PositionOf(const std::vector<HWND>& list, HWND dialog, HWND control)
{
  for (HWND w = control; w && w != dialog; w = GetParent(w)) {
    int i = IndexOf(list, w);
    if (i >= 0)
      return i;
  }
  return -1;
}

// Activates the control whose label has `ch` as its mnemonic; false when none has. The
// search starts after the focused control and wraps around.
bool ActivateMnemonic(HWND dialog, HWND focus, wchar_t ch)
{
  ch = static_cast<wchar_t>(std::towlower(ch));
  std::vector<HWND> list = TabOrder(dialog);
  int n = static_cast<int>(list.size());
  int from = focus ? PositionOf(list, dialog, focus) : -1;
  for (int k = 1; k <= n; ++k) {
    HWND w = list[static_cast<size_t>(((from + k) % n + n) % n)];
    LRESULT code = SendMessageW(w, WM_GETDLGCODE, 0, 0);
    bool labelled = (code & (DLGC_BUTTON | DLGC_STATIC)) != 0;
    bool noPrefix = (code & DLGC_STATIC) && !(code & DLGC_BUTTON) && (StyleOf(w) & SS_NOPREFIX);
    if (!labelled || noPrefix || !IsWindowVisible(w) || Mnemonic(TextOf(w)) != ch)
      continue;
    if (code & DLGC_STATIC) {
      // A label or group box gives the focus to the next control that takes it.
      HWND next = GetNextDlgTabItem(dialog, w, FALSE);
      if (next)
        SetDialogFocus(dialog, next);
    } else if (IsWindowEnabled(w)) {
      if (!IsPushButton(w))
        SetDialogFocus(dialog, w);
      SendMessageW(w, BM_CLICK, 0, 0);
    }
    return true;
  }
  return false;
}

void PressEnter(HWND dialog, HWND focus)
{
  if (focus && IsPushButton(focus) && IsWindowEnabled(focus)) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(focus) & 0xFFFF, BN_CLICKED),
                 reinterpret_cast<LPARAM>(focus));
    return;
  }
  LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
  if (HIWORD(def) == DC_HASDEFID) {
    HWND button = GetDlgItem(dialog, LOWORD(def));
    if (button && !IsWindowEnabled(button)) {
      MessageBeep(0);
      return;
    }
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(LOWORD(def), BN_CLICKED), reinterpret_cast<LPARAM>(button));
    return;
  }
  HWND ok = GetDlgItem(dialog, IDOK);
  if (ok && !IsWindowEnabled(ok)) {
    MessageBeep(0);
    return;
  }
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
}

void PressEscape(HWND dialog)
{
  HWND cancel = GetDlgItem(dialog, IDCANCEL);
  if (cancel && !IsWindowEnabled(cancel)) {
    MessageBeep(0);
    return;
  }
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
}

bool HandleArrow(HWND dialog, HWND focus, WPARAM key)
{
  if (!focus)
    return false;
  BOOL previous = key == VK_LEFT || key == VK_UP;
  HWND next = GetNextDlgGroupItem(dialog, focus, previous);
  if (!next || next == focus)
    return true;
  SetDialogFocus(dialog, next);
  LRESULT code = SendMessageW(next, WM_GETDLGCODE, 0, 0);
  if ((code & DLGC_RADIOBUTTON) && (StyleOf(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
    SendMessageW(next, BM_CLICK, 0, 0);
  return true;
}

INT_PTR CallDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC));
  return proc ? proc(dialog, msg, wParam, lParam) : FALSE;
}

// Messages whose answer is the dialog procedure's return value itself.
bool AnswersDirectly(UINT msg)
{
  switch (msg) {
  case WM_CTLCOLORMSGBOX:
  case WM_CTLCOLOREDIT:
  case WM_CTLCOLORLISTBOX:
  case WM_CTLCOLORBTN:
  case WM_CTLCOLORDLG:
  case WM_CTLCOLORSCROLLBAR:
  case WM_CTLCOLORSTATIC:
  case WM_COMPAREITEM:
  case WM_VKEYTOITEM:
  case WM_CHARTOITEM:
  case WM_INITDIALOG:
    return true;
  default:
    return false;
  }
}

HWND FirstFocus(HWND dialog)
{
  DialogState* s = DialogManager::Get().Find(dialog);
  if (s && s->savedFocus && IsWindow(s->savedFocus) && IsChild(dialog, s->savedFocus) &&
      Usable(s->savedFocus))
    return s->savedFocus;
  return GetNextDlgTabItem(dialog, nullptr, FALSE);
}

LRESULT DefaultDialogHandling(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
  switch (msg) {
  case DM_GETDEFID: {
    DialogState* s = DialogManager::Get().Find(dialog);
    if (s && s->defId)
      return MAKELONG(s->defId, DC_HASDEFID);
    return 0;
  }
  case DM_SETDEFID:
    DialogManager::Get().Ensure(dialog).defId = static_cast<int>(wParam);
    ShowDefault(dialog, nullptr);
    return TRUE;
  case WM_NEXTDLGCTL: {
    HWND target;
    if (LOWORD(lParam))
      target = reinterpret_cast<HWND>(wParam);
    else
      target = GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
    if (target)
      SetDialogFocus(dialog, target);
    return 0;
  }
  case WM_SETFOCUS: {
    HWND first = FirstFocus(dialog);
    if (first)
      SetDialogFocus(dialog, first);
    return 0;
  }
  case WM_ACTIVATE:
    if (LOWORD(wParam) == WA_INACTIVE) {
      HWND focus = GetFocus();
      if (focus && IsChild(dialog, focus))
        DialogManager::Get().Ensure(dialog).savedFocus = focus;
    } else {
      HWND first = FirstFocus(dialog);
      if (first)
        SetFocus(first);
    }
    return 0;
  case WM_CLOSE: {
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    if (cancel && !IsWindowEnabled(cancel)) {
      MessageBeep(0);
      return 0;
    }
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
    return 0;
  }
  case WM_SETFONT: {
    DialogState& s = DialogManager::Get().Ensure(dialog);
    if (s.font != reinterpret_cast<HFONT>(wParam)) {
      if (s.ownFont && s.font)
        DeleteObject(s.font);
      s.ownFont = false;
      s.font = reinterpret_cast<HFONT>(wParam);
    }
    return 0;
  }
  case WM_GETFONT: {
    DialogState* s = DialogManager::Get().Find(dialog);
    return reinterpret_cast<LRESULT>(s ? s->font : nullptr);
  }
  case WM_GETDLGCODE:
    return 0;
  case WM_INITDIALOG:
    return 0;
  case WM_ERASEBKGND: {
    // The dialog's background is the brush its procedure gives for WM_CTLCOLORDLG.
    auto dc = reinterpret_cast<HDC>(wParam);
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageW(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
    if (!dc || !brush)
      return DefWindowProcW(dialog, msg, wParam, lParam);
    RECT rc;
    GetClientRect(dialog, &rc);
    FillRect(dc, &rc, brush);
    return TRUE;
  }
  case WM_NCDESTROY: {
    LRESULT r = DefWindowProcW(dialog, msg, wParam, lParam);
    DialogManager::Get().Remove(dialog);
    return r;
  }
  default:
    return DefWindowProcW(dialog, msg, wParam, lParam);
  }
}

LRESULT DialogClassProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
  return DefDlgProcW(dialog, msg, wParam, lParam);
}

} // namespace

namespace platform::gui {

void SetDialogFocus(HWND dialog, HWND control)
{
  if (!control)
    return;
  LRESULT code = SendMessageW(control, WM_GETDLGCODE, 0, 0);
  if (code & DLGC_HASSETSEL)
    SendMessageW(control, EM_SETSEL, 0, -1);
  if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))
    ShowDefault(dialog, control);
  else
    ShowDefault(dialog, nullptr);
  SetFocus(control);
}

} // namespace platform::gui

namespace platform::gui::ctl {
void RegisterDialogClass()
{
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_SAVEBITS;
  wc.lpfnWndProc = &DialogClassProc;
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  wc.lpszClassName = WC_DIALOGNAME;
  RegisterClassExW(&wc);
}
} // namespace platform::gui::ctl

LRESULT DefDlgProcW(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
  INT_PTR handled = CallDialogProc(dialog, msg, wParam, lParam);
  if (!IsWindow(dialog))
    return handled;
  if (handled) {
    if (AnswersDirectly(msg))
      return handled;
    return GetWindowLongPtrW(dialog, DWLP_MSGRESULT);
  }
  if (AnswersDirectly(msg) && msg != WM_INITDIALOG)
    return DefWindowProcW(dialog, msg, wParam, lParam);
  return DefaultDialogHandling(dialog, msg, wParam, lParam);
}

BOOL IsDialogMessageW(HWND dialog, LPMSG msg)
{
  if (!msg || !dialog || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)))
    return FALSE;
  HWND focus = GetFocus();
  if (focus && focus != dialog && !IsChild(dialog, focus))
    focus = nullptr;
  switch (msg->message) {
  case WM_KEYDOWN: {
    LRESULT code = SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    if (code & DLGC_WANTMESSAGE)
      break;
    switch (msg->wParam) {
    case VK_TAB:
      if (code & DLGC_WANTTAB)
        break;
      if (HWND next = GetNextDlgTabItem(dialog, focus, (GetKeyState(VK_SHIFT) & 0x8000) != 0))
        SetDialogFocus(dialog, next);
      return TRUE;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
      if (code & DLGC_WANTARROWS)
        break;
      HandleArrow(dialog, focus, msg->wParam);
      return TRUE;
    case VK_RETURN:
      PressEnter(dialog, focus);
      return TRUE;
    case VK_ESCAPE:
      PressEscape(dialog);
      return TRUE;
    default:
      break;
    }
    break;
  }
  case WM_CHAR: {
    LRESULT code = SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    if (code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE))
      break;
    if (msg->wParam > L' ' && ActivateMnemonic(dialog, focus, static_cast<wchar_t>(msg->wParam)))
      return TRUE;
    break;
  }
  case WM_SYSCHAR:
    if (ActivateMnemonic(dialog, focus, static_cast<wchar_t>(msg->wParam)))
      return TRUE;
    break;
  default:
    break;
  }
  TranslateMessage(msg);
  DispatchMessageW(msg);
  return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
  std::vector<HWND> list = TabOrder(dialog);
  int n = static_cast<int>(list.size());
  if (n == 0)
    return nullptr;
  int from = control ? PositionOf(list, dialog, control) : -1;
  if (from < 0)
    from = previous ? 0 : n - 1; // so that the first step reaches the last / first child
  for (int k = 1; k <= n; ++k) {
    int i = previous ? from - k : from + k;
    HWND w = list[static_cast<size_t>((i % n + n) % n)];
    if ((StyleOf(w) & WS_TABSTOP) && Usable(w))
      return w;
  }
  return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
  // The group is among the control's siblings (inside a page, the page's controls).
  HWND container = control ? GetParent(control) : dialog;
  if (!container || (container != dialog && !IsChild(dialog, container)))
    container = dialog;
  std::vector<HWND> list = Children(container);
  if (list.empty())
    return nullptr;
  int at = control ? IndexOf(list, control) : 0;
  if (control && at < 0)
    at = IndexOf(list, DirectChild(container, control));
  if (at < 0)
    return nullptr;
  // The group: from the nearest window with WS_GROUP at or before `control` to the window
  // before the next WS_GROUP.
  int first = at;
  while (first > 0 && !(StyleOf(list[static_cast<size_t>(first)]) & WS_GROUP))
    --first;
  int last = at;
  while (last + 1 < static_cast<int>(list.size()) &&
         !(StyleOf(list[static_cast<size_t>(last + 1)]) & WS_GROUP))
    ++last;
  int size = last - first + 1;
  for (int k = 1; k < size; ++k) {
    int offset = ((at - first + (previous ? -k : k)) % size + size) % size;
    HWND w = list[static_cast<size_t>(first + offset)];
    if (Usable(w))
      return w;
  }
  return list[static_cast<size_t>(at)];
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int count)
{
  HWND item = GetDlgItem(dialog, id);
  if (!item) {
    if (buffer && count > 0)
      buffer[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowTextW(item, buffer, count));
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text)
{
  HWND item = GetDlgItem(dialog, id);
  return item ? SetWindowTextW(item, text) : FALSE;
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
  if (translated)
    *translated = FALSE;
  HWND item = GetDlgItem(dialog, id);
  if (!item)
    return 0;
  std::wstring text = TextOf(item);
  size_t i = 0;
  while (i < text.size() && std::iswspace(text[i]))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) {
    if (text[i] == L'-' && !isSigned)
      return 0;
    negative = text[i] == L'-';
    ++i;
  }
  if (i >= text.size() || !std::iswdigit(text[i]))
    return 0;
  unsigned long long value = 0;
  for (; i < text.size() && std::iswdigit(text[i]); ++i) {
    value = value * 10 + static_cast<unsigned>(text[i] - L'0');
    if (value > (isSigned ? 0x80000000ull : 0xFFFFFFFFull))
      return 0;
  }
  while (i < text.size() && std::iswspace(text[i]))
    ++i;
  if (i != text.size())
    return 0;
  if (isSigned && !negative && value > 0x7FFFFFFFull)
    return 0;
  if (translated)
    *translated = TRUE;
  return negative ? static_cast<UINT>(-static_cast<long long>(value)) : static_cast<UINT>(value);
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
  std::wstring text = isSigned ? std::to_wstring(static_cast<INT>(value)) : std::to_wstring(value);
  return SetDlgItemTextW(dialog, id, text.c_str());
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam)
{
  HWND item = GetDlgItem(dialog, id);
  return item ? SendMessageW(item, msg, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
  HWND item = GetDlgItem(dialog, id);
  if (!item)
    return FALSE;
  SendMessageW(item, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
  HWND item = GetDlgItem(dialog, id);
  return item ? static_cast<UINT>(SendMessageW(item, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
  bool found = false;
  for (int id = first; id <= last; ++id) {
    HWND item = GetDlgItem(dialog, id);
    if (!item)
      continue;
    found = true;
    SendMessageW(item, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return found ? TRUE : FALSE;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect)
{
  if (!rect || !IsWindow(dialog))
    return FALSE;
  DialogState* s = DialogManager::Get().Find(dialog);
  DialogBaseUnits u = s ? s->units : MeasureDialogFont(nullptr);
  rect->left = DialogMulDiv(rect->left, u.averageWidth, 4);
  rect->right = DialogMulDiv(rect->right, u.averageWidth, 4);
  rect->top = DialogMulDiv(rect->top, u.height, 8);
  rect->bottom = DialogMulDiv(rect->bottom, u.height, 8);
  return TRUE;
}

LONG GetDialogBaseUnits()
{
  DialogBaseUnits u = MeasureDialogFont(nullptr);
  return MAKELONG(u.averageWidth, u.height);
}
