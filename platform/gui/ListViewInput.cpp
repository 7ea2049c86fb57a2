// The list view's mouse and keyboard handling and its in-place label editing.
#include "platform/gui/ListViewInternal.h"

#include <algorithm>

namespace platform::gui::ctl {

namespace {
constexpr const wchar_t* kOldProcProp = L"VelmoraLabelEditProc";
constexpr UINT_PTR kEditTimerId = 0x4C45;

// The label editor: Enter keeps the text, Escape cancels, losing the focus keeps it.
LRESULT LabelEditProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam)
{
  auto old = reinterpret_cast<WNDPROC>(GetPropW(edit, kOldProcProp));
  HWND list = GetParent(edit);
  switch (msg) {
  case WM_GETDLGCODE:
    return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTARROWS;
  case WM_KEYDOWN:
    if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
      SendMessageW(list, kEndLabelEdit, wParam == VK_RETURN, 0);
      return 0;
    }
    break;
  case WM_CHAR:
    if (wParam == L'\r' || wParam == 0x1B)
      return 0;
    break;
  case WM_KILLFOCUS: {
    LRESULT r = CallWindowProcW(old, edit, msg, wParam, lParam);
    PostMessageW(list, kEndLabelEdit, TRUE, 0);
    return r;
  }
  case WM_NCDESTROY:
    RemovePropW(edit, kOldProcProp);
    SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    break;
  default:
    break;
  }
  return CallWindowProcW(old, edit, msg, wParam, lParam);
}
} // namespace

void ListView::FocusItem(int item)
{
  if (!Valid(item))
    return;
  ChangeState(item, LVIS_FOCUSED, LVIS_FOCUSED, true);
  EnsureVisible(item, false);
}

// Selects `item` alone and gives it the focus. The parent may delete items while it hears of
// the others going: the item is found again after each, and nothing is selected when it went.
void ListView::SelectOnly(int item)
{
  if (OwnerData()) {
    bool others = false;
    for (int k = 0; k < Count() && !others; ++k)
      others = k != item && (StateOf(k) & LVIS_SELECTED);
    if (others)
      SetStateAll(0, LVIS_SELECTED);
  } else {
    const bool any = Valid(item);
    const std::uint64_t key = any ? m_items[static_cast<size_t>(item)].key : 0;
    for (int k = 0; k < Count(); ++k)
      if (k != item && (StateOf(k) & LVIS_SELECTED)) {
        ChangeState(k, 0, LVIS_SELECTED, true);
        if (any && (item = IndexOfKey(key, item)) < 0)
          return;
      }
  }
  if (Valid(item)) {
    ChangeState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED, true);
    m_mark = item;
    EnsureVisible(item, false);
  }
}

void ListView::SelectRange(int from, int to)
{
  if (!Valid(from))
    from = to;
  int lo = std::min(from, to);
  int hi = std::max(from, to);
  for (int k = 0; k < Count(); ++k) {
    bool in = k >= lo && k <= hi;
    if (in != ((StateOf(k) & LVIS_SELECTED) != 0))
      ChangeState(k, in ? LVIS_SELECTED : 0, LVIS_SELECTED, true);
  }
  FocusItem(to);
}

void ListView::OnButtonDown(POINT p, bool right, bool dbl)
{
  if (m_edit)
    EndLabelEdit(true);
  if (!Focused())
    SetFocus(Hwnd());
  if (m_editTimer) {
    KillTimer(Hwnd(), m_editTimer);
    m_editTimer = 0;
  }
  UINT flags = 0;
  int sub = 0;
  int item = HitTest(p, flags, sub);
  NMITEMACTIVATE ia{};
  ia.iItem = item;
  ia.iSubItem = sub < 0 ? 0 : sub;
  ia.ptAction = p;
  if (dbl && !right) {
    Notify(ia.hdr, NM_DBLCLK);
    if (Valid(item)) {
      NMITEMACTIVATE act = ia;
      Notify(act.hdr, LVN_ITEMACTIVATE);
    }
    m_dblclk = true;
    return;
  }
  m_dblclk = false;
  m_clickOnSelected = false;
  bool multi = !SingleSel();
  if (Valid(item) && !right && (flags & LVHT_ONITEMSTATEICON) && (m_exStyle & LVS_EX_CHECKBOXES)) {
    bool checked = ((StateOf(item) & LVIS_STATEIMAGEMASK) >> 12) == 2;
    ChangeState(item, INDEXTOSTATEIMAGEMASK(checked ? 1 : 2), LVIS_STATEIMAGEMASK, true);
    FocusItem(item);
    m_mark = item;
  } else if (Valid(item)) {
    UINT state = StateOf(item);
    m_clickOnSelected = (state & LVIS_SELECTED) && (state & LVIS_FOCUSED) && !right;
    if (multi && KeyDown(VK_CONTROL) && !right) {
      ChangeState(item, (state & LVIS_SELECTED) ? 0 : LVIS_SELECTED, LVIS_SELECTED, true);
      FocusItem(item);
      m_mark = item;
    } else if (multi && KeyDown(VK_SHIFT) && !right) {
      SelectRange(m_mark, item);
    } else if (!(right && (state & LVIS_SELECTED))) {
      SelectOnly(item);
    }
  } else if (!KeyDown(VK_CONTROL)) {
    SelectOnly(-1);
  }
  m_pressed = true;
  m_rightPressed = right;
  m_pressedItem = item;
  SetCapture(Hwnd());
}

void ListView::OnButtonUp(POINT p)
{
  if (!m_pressed && !m_dblclk)
    return;
  bool wasPressed = m_pressed;
  m_pressed = false;
  if (GetCapture() == Hwnd())
    ReleaseCapture();
  if (!wasPressed)
    return;
  UINT flags = 0;
  int sub = 0;
  int item = HitTest(p, flags, sub);
  NMITEMACTIVATE ia{};
  ia.iItem = m_pressedItem;
  ia.iSubItem = sub < 0 ? 0 : sub;
  ia.ptAction = p;
  bool right = m_rightPressed;
  LRESULT handled = Notify(ia.hdr, right ? NM_RCLICK : NM_CLICK);
  if (right && !handled) {
    POINT s = p;
    ClientToScreen(Hwnd(), &s);
    SendMessageW(Hwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Hwnd()),
                 MAKELPARAM(static_cast<WORD>(s.x), static_cast<WORD>(s.y)));
  }
  if (!right && m_clickOnSelected && (Style() & LVS_EDITLABELS) && item == m_pressedItem && Valid(item) &&
      (flags & LVHT_ONITEMLABEL) && IsWindow(Hwnd()))
    m_editTimer = SetTimer(Hwnd(), kEditTimerId, GetDoubleClickTime(), nullptr);
}

void ListView::OnKey(WPARAM key)
{
  NMLVKEYDOWN kd{};
  kd.wVKey = static_cast<WORD>(key);
  Notify(kd.hdr, LVN_KEYDOWN);
  if (!IsWindow(Hwnd()) || Count() == 0)
    return;
  int focused = NextItem(-1, LVNI_FOCUSED);
  int cur = focused < 0 ? 0 : focused;
  int target = -1;
  switch (key) {
  case VK_UP:
    target = focused < 0 ? 0 : cur - 1;
    break;
  case VK_DOWN:
    target = focused < 0 ? 0 : cur + 1;
    break;
  case VK_HOME:
    target = 0;
    break;
  case VK_END:
    target = Count() - 1;
    break;
  case VK_PRIOR:
    target = cur - PerPage() + 1;
    break;
  case VK_NEXT:
    target = cur + PerPage() - 1;
    break;
  case VK_SPACE:
    if ((m_exStyle & LVS_EX_CHECKBOXES) && Valid(focused)) {
      bool checked = ((StateOf(focused) & LVIS_STATEIMAGEMASK) >> 12) == 2;
      ChangeState(focused, INDEXTOSTATEIMAGEMASK(checked ? 1 : 2), LVIS_STATEIMAGEMASK, true);
    } else if (KeyDown(VK_CONTROL) && Valid(focused) && !SingleSel()) {
      ChangeState(focused, (StateOf(focused) & LVIS_SELECTED) ? 0 : LVIS_SELECTED, LVIS_SELECTED, true);
    }
    return;
  case VK_F2:
    if ((Style() & LVS_EDITLABELS) && Valid(focused))
      EditLabel(focused);
    return;
  case VK_RETURN: {
    NMHDR h{};
    Notify(h, NM_RETURN);
    return;
  }
  default:
    return;
  }
  target = std::clamp(target, 0, Count() - 1);
  if (!SingleSel() && KeyDown(VK_SHIFT))
    SelectRange(m_mark, target);
  else if (!SingleSel() && KeyDown(VK_CONTROL))
    FocusItem(target);
  else
    SelectOnly(target);
}

HWND ListView::EditLabel(int item)
{
  if (m_edit)
    EndLabelEdit(true);
  if (!Valid(item))
    return nullptr;
  EnsureVisible(item, false);
  std::wstring text = TextOf(item, 0);
  RECT r = ItemRect(item, LVIR_LABEL);
  RECT rc;
  GetClientRect(Hwnd(), &rc);
  r.right = std::max<int>(r.right, std::min<int>(rc.right, r.left + TextWidth(Font(), text) + 24));
  // As the list view does, the edit exists (hidden) when the owner is asked: the owner may take
  // it (LVM_GETEDITCONTROL), change its text, or cancel the edit there and then.
  HWND edit = CreateWindowExW(0, WC_EDITW, text.c_str(), WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, r.left, r.top,
                              r.right - r.left, r.bottom - r.top, Hwnd(), nullptr, nullptr, nullptr);
  if (!edit)
    return nullptr;
  m_edit = edit;
  m_editItem = item;
  SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
  SetPropW(edit, kOldProcProp, reinterpret_cast<HANDLE>(GetWindowLongPtrW(edit, GWLP_WNDPROC)));
  SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LabelEditProc));
  NMLVDISPINFOW di{};
  di.item.mask = LVIF_TEXT;
  di.item.iItem = item;
  di.item.pszText = text.data();
  di.item.cchTextMax = static_cast<int>(text.size()) + 1;
  di.item.lParam = ParamOf(item);
  const LRESULT refused = Notify(di.hdr, LVN_BEGINLABELEDITW);
  if (m_edit != edit || !IsWindow(edit))
    return nullptr; // the owner cancelled it
  if (refused) {
    m_edit = nullptr;
    m_editItem = -1;
    DestroyWindow(edit);
    return nullptr;
  }
  // Placing the edit lets a subclass pin it elsewhere (WM_WINDOWPOSCHANGING).
  SetWindowPos(edit, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_SHOWWINDOW);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SetFocus(edit);
  return edit;
}

void ListView::EndLabelEdit(bool keep)
{
  if (!m_edit)
    return;
  HWND edit = m_edit;
  m_edit = nullptr;
  int item = m_editItem;
  m_editItem = -1;
  int n = GetWindowTextLengthW(edit);
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  GetWindowTextW(edit, text.data(), n + 1);
  bool hadFocus = GetFocus() == edit;
  NMLVDISPINFOW di{};
  di.item.mask = LVIF_TEXT;
  di.item.iItem = item;
  di.item.pszText = keep ? text.data() : nullptr;
  di.item.cchTextMax = keep ? n + 1 : 0;
  di.item.lParam = ParamOf(item);
  LRESULT accept = Notify(di.hdr, LVN_ENDLABELEDITW);
  if (keep && accept && Valid(item) && !OwnerData()) {
    LVITEMW it{};
    it.mask = LVIF_TEXT;
    it.iItem = item;
    it.pszText = text.data();
    SetItem(it);
  }
  DestroyWindow(edit);
  if (hadFocus && IsWindow(Hwnd()))
    SetFocus(Hwnd());
  Redraw();
}

void ListView::OnScroll(int code, int pos)
{
  int per = PerPage();
  int top = m_top;
  switch (code) {
  case SB_LINEUP:
    --top;
    break;
  case SB_LINEDOWN:
    ++top;
    break;
  case SB_PAGEUP:
    top -= per;
    break;
  case SB_PAGEDOWN:
    top += per;
    break;
  case SB_THUMBTRACK:
  case SB_THUMBPOSITION:
    top = pos;
    break;
  case SB_TOP:
    top = 0;
    break;
  case SB_BOTTOM:
    top = Count();
    break;
  default:
    return;
  }
  m_top = std::clamp(top, 0, std::max(0, Count() - per));
  UpdateScroll();
  Redraw();
}

} // namespace platform::gui::ctl
