// The "MDIClient" window: it keeps the MDI child windows, which one is active, their
// arrangement (tile, cascade, maximize) and the list of them in the frame's Window menu.
#include "platform/mfc/MdiFrame.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Offset in pixels between successive cascaded windows.
constexpr int kCascadeStep = 24;
// One digit per entry: the items get the mnemonics 1 to 9, and later children are not listed.
constexpr int kMaxListed = 9;

// One per client window: allocated in WM_NCCREATE, kept in the window's user data and deleted in
// WM_NCDESTROY.
struct ClientState {
  // Not owned. It may be destroyed elsewhere, so it is tested with IsMenu before use.
  HMENU windowMenu = nullptr;
  // The item for children[i] has the id idFirst + i; DefFrameProcW reverses this.
  UINT idFirst = AFX_IDM_FIRST_MDICHILD;
  HWND active = nullptr;
  // While set, Activate carries the maximized state over from the old child to the new one.
  bool maximized = false;
  bool listed = false; // the Window menu holds our separator and items
  // In order of creation, not z-order; the position gives the number in the menu.
  std::vector<HWND> children;
  // Counts default placements, so each new window is offset from the last.
  int nextCascade = 0;
};

// Null before WM_NCCREATE and after WM_NCDESTROY, so callers have to test it.
ClientState* StateOf(HWND client)
{
  return reinterpret_cast<ClientState*>(::GetWindowLongPtrW(client, GWLP_USERDATA));
}

// Drops handles whose windows no longer exist and keeps the order of the rest. A dead active
// window becomes null; no successor is chosen here.
void ForgetDeadChildren(ClientState& s)
{
  s.children.erase(
      std::remove_if(s.children.begin(), s.children.end(), [](HWND h) { return !::IsWindow(h); }),
      s.children.end());
  if (s.active && !::IsWindow(s.active))
    s.active = nullptr;
}

void RemoveList(ClientState& s)
{
  if (!s.listed || !::IsMenu(s.windowMenu))
    return;
  // Deleting an id that is not in the menu just fails, so the real number of items need not be
  // known.
  for (int i = 0; i < kMaxListed; ++i)
    ::DeleteMenu(s.windowMenu, s.idFirst + static_cast<UINT>(i), MF_BYCOMMAND);
  // RefreshList appends the separator just before the items, so it is last once they are gone. The
  // type test protects any other item found in that place.
  const int last = ::GetMenuItemCount(s.windowMenu) - 1;
  if (last >= 0 && (::GetMenuState(s.windowMenu, static_cast<UINT>(last), MF_BYPOSITION) & MF_SEPARATOR))
    ::DeleteMenu(s.windowMenu, static_cast<UINT>(last), MF_BYPOSITION);
  s.listed = false;
}

// Rebuilds the list from nothing, so items are not doubled and the numbers match the present
// positions. With no children, not even the separator is left.
void RefreshList(ClientState& s)
{
  RemoveList(s);
  ForgetDeadChildren(s);
  if (!::IsMenu(s.windowMenu) || s.children.empty())
    return;
  ::AppendMenuW(s.windowMenu, MF_SEPARATOR, 0, nullptr);
  for (size_t i = 0; i < s.children.size() && i < kMaxListed; ++i) {
    // The length excludes the terminator: one extra character is allocated for it and then trimmed
    // off.
    const int n = ::GetWindowTextLengthW(s.children[i]);
    std::wstring title(static_cast<size_t>(n) + 1, L'\0');
    ::GetWindowTextW(s.children[i], title.data(), n + 1);
    title.resize(static_cast<size_t>(n));
    // The third child, titled "Notes", is listed as "&3 Notes".
    const std::wstring text = L"&" + std::to_wstring(i + 1) + L" " + title;
    ::AppendMenuW(s.windowMenu, MF_STRING | (s.children[i] == s.active ? MF_CHECKED : 0u),
                  s.idFirst + static_cast<UINT>(i), text.c_str());
  }
  s.listed = true;
}

// Hidden and minimized children take no part in tiling or cascading. The result is a copy, so
// changes to s.children during the arrangement do not disturb the loops.
std::vector<HWND> Arrangeable(ClientState& s)
{
  ForgetDeadChildren(s);
  std::vector<HWND> out;
  for (HWND h : s.children)
    if (::IsWindowVisible(h) && !::IsIconic(h))
      out.push_back(h);
  return out;
}

void Activate(HWND client, ClientState& s, HWND child)
{
  ForgetDeadChildren(s);
  // Does nothing for a null window, the child already active or a window the client has not
  // recorded.
  if (!child || child == s.active ||
      std::find(s.children.begin(), s.children.end(), child) == s.children.end())
    return;
  const HWND prev = s.active;
  // Set before any message goes out, so handlers that ask for the active child get the new one,
  // and a nested request for the same child returns at the test above.
  s.active = child;
  // The old child is told first, with its successor in lParam; CMDIChildWnd::OnMDIActivate uses
  // that to leave the menu alone while another child follows.
  if (prev) {
    ::SendMessageW(prev, WM_NCACTIVATE, FALSE, 0);
    ::SendMessageW(prev, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(prev), reinterpret_cast<LPARAM>(child));
  }
  // Moves the maximized state along, so the new child fills the client as the old one did.
  if (s.maximized && prev && ::IsZoomed(prev)) {
    ::ShowWindow(prev, SW_RESTORE);
    ::ShowWindow(child, SW_MAXIMIZE);
  }
  ::SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ::SendMessageW(child, WM_NCACTIVATE, TRUE, 0);
  ::SendMessageW(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(prev), reinterpret_cast<LPARAM>(child));
  // A hidden child does not receive the focus.
  const HWND focus = ::GetFocus();
  if (::IsWindowVisible(child) && (!focus || focus == client || ::IsChild(client, focus) ||
                                   focus == ::GetParent(client) || !::IsChild(child, focus)))
    ::SetFocus(child);
  // Moves the check mark to the new active child.
  RefreshList(s);
}

void ActivateAnother(HWND client, ClientState& s, HWND leaving)
{
  // The next child in z-order that is not the one going away.
  for (HWND h = ::GetWindow(client, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    // The leaving window still exists while its parent is being notified, so it has to be skipped
    // by handle. If nothing qualifies, no child is active.
    if (h != leaving && ::IsWindowVisible(h) &&
        std::find(s.children.begin(), s.children.end(), h) != s.children.end()) {
      Activate(client, s, h);
      return;
    }
  }
}

// Horizontal gives rows, vertical gives columns. Three children in a 900 x 600 client become rows
// of 900 x 200 at y = 0, 200 and 400, or columns of 300 x 600 at x = 0, 300 and 600. Division
// rounds down, so a few pixels may stay uncovered at the edge.
void Tile(HWND client, ClientState& s, bool horizontal)
{
  const std::vector<HWND> list = Arrangeable(s);
  if (list.empty())
    return;
  RECT rc;
  ::GetClientRect(client, &rc);
  const int n = static_cast<int>(list.size());
  for (int i = 0; i < n; ++i) {
    ::ShowWindow(list[i], SW_RESTORE);
    if (horizontal) {
      const int h = (rc.bottom - rc.top) / n;
      ::MoveWindow(list[i], 0, i * h, rc.right - rc.left, h, TRUE);
    } else {
      const int w = (rc.right - rc.left) / n;
      ::MoveWindow(list[i], i * w, 0, w, rc.bottom - rc.top, TRUE);
    }
  }
  // Otherwise the next activation could treat the tiled children as still maximized.
  s.maximized = false;
}

void Cascade(HWND client, ClientState& s)
{
  const std::vector<HWND> list = Arrangeable(s);
  RECT rc;
  ::GetClientRect(client, &rc);
  const int w = (rc.right - rc.left) * 2 / 3, h = (rc.bottom - rc.top) * 2 / 3;
  int i = 0;
  // Each window goes on top of the one before: the third lies at (48, 48). These offsets do not
  // wrap, unlike those in Create.
  for (HWND child : list) {
    ::ShowWindow(child, SW_RESTORE);
    ::SetWindowPos(child, HWND_TOP, i * kCascadeStep, i * kCascadeStep, w, h, 0);
    ++i;
  }
  // The loop leaves the last child on top, so the active one is raised again.
  if (s.active)
    ::SetWindowPos(s.active, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  s.maximized = false;
  // New windows carry on the pattern: after three cascaded children the next default position is
  // (72, 72).
  s.nextCascade = i;
}

LRESULT Create(HWND client, ClientState& s, const MDICREATESTRUCTW* mcs)
{
  RECT rc;
  ::GetClientRect(client, &rc);
  int x = mcs->x, y = mcs->y, cx = mcs->cx, cy = mcs->cy;
  // A default x replaces y as well. With nextCascade at 9, 9 % 8 = 1 gives (24, 24).
  if (x == CW_USEDEFAULT) {
    const int step = (s.nextCascade++ % 8) * kCascadeStep;
    x = y = step;
  }
  // A default or non-positive width replaces the height too, with two thirds of the client each
  // way.
  if (cx == CW_USEDEFAULT || cx <= 0) {
    cx = (rc.right - rc.left) * 2 / 3;
    cy = (rc.bottom - rc.top) * 2 / 3;
  }
  // Every child gets a caption, a sizing border and the system buttons. WS_POPUP is removed
  // because it cannot be combined with WS_CHILD.
  const DWORD style = (mcs->style | WS_CHILD | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                       WS_MINIMIZEBOX | WS_MAXIMIZEBOX) &
                      ~WS_POPUP;
  const UINT id = s.idFirst + static_cast<UINT>(s.children.size());
  // WM_PARENTNOTIFY arrives during this call and adds the child to s.children, which Activate
  // below relies on. The child is created hidden, and the MDI structure becomes its creation
  // parameter.
  HWND child = ::CreateWindowExW(WS_EX_MDICHILD, mcs->szClass, mcs->szTitle, style & ~WS_VISIBLE, x, y, cx,
                                 cy, client, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                 static_cast<HINSTANCE>(mcs->hOwner), const_cast<MDICREATESTRUCTW*>(mcs));
  if (!child)
    return 0;
  if (style & WS_VISIBLE) {
    ::ShowWindow(child, SW_SHOW);
    Activate(client, s, child);
  }
  return reinterpret_cast<LRESULT>(child);
}

LRESULT MdiMessage(HWND client, ClientState& s, UINT msg, WPARAM wParam, LPARAM lParam)
{
  // Used by the next, maximize and restore messages, where a zero wParam means the active child.
  const HWND target = wParam ? reinterpret_cast<HWND>(wParam) : s.active;
  switch (msg) {
  case WM_MDICREATE:
    return Create(client, s, reinterpret_cast<const MDICREATESTRUCTW*>(lParam));
  case WM_MDIDESTROY:
    ::DestroyWindow(reinterpret_cast<HWND>(wParam));
    return 0;
  case WM_MDIACTIVATE:
    Activate(client, s, reinterpret_cast<HWND>(wParam));
    return 0;
  case WM_MDIGETACTIVE:
    ForgetDeadChildren(s);
    // The caller may pass zero if it does not need the maximized flag.
    if (lParam)
      *reinterpret_cast<BOOL*>(lParam) = s.active && ::IsZoomed(s.active);
    return reinterpret_cast<LRESULT>(s.active);
  case WM_MDINEXT: {
    ForgetDeadChildren(s);
    if (s.children.size() < 2)
      return 0;
    auto it = std::find(s.children.begin(), s.children.end(), target);
    // An unknown starting window counts as position 0.
    const size_t at = it == s.children.end() ? 0 : static_cast<size_t>(it - s.children.begin());
    const size_t n = s.children.size();
    // Goes round in creation order. With three children, forward from 2 is (2 + 1) % 3 = 0 and
    // backward from 0 is (0 + 2) % 3 = 2; adding n - 1 avoids going below zero in unsigned
    // arithmetic.
    Activate(client, s, s.children[(at + (lParam ? n - 1 : 1)) % n]);
    return 0;
  }
  case WM_MDIMAXIMIZE:
    if (target) {
      ::ShowWindow(target, SW_MAXIMIZE);
      s.maximized = true;
    }
    return 0;
  case WM_MDIRESTORE:
    if (target) {
      ::ShowWindow(target, SW_RESTORE);
      s.maximized = false;
    }
    return 0;
  case WM_MDITILE:
    Tile(client, s, (wParam & MDITILE_HORIZONTAL) != 0);
    return TRUE;
  case WM_MDICASCADE:
    Cascade(client, s);
    return TRUE;
  case WM_MDIICONARRANGE:
    return 0;
  case WM_MDISETMENU: {
    const HWND frame = ::GetParent(client);
    const HMENU old = ::GetMenu(frame);
    // The items must leave the old pop-up before windowMenu changes, or they would stay behind in
    // it.
    RemoveList(s);
    if (wParam && reinterpret_cast<HMENU>(wParam) != old)
      ::SetMenu(frame, reinterpret_cast<HMENU>(wParam));
    // A zero lParam keeps the present pop-up.
    if (lParam)
      s.windowMenu = reinterpret_cast<HMENU>(lParam);
    RefreshList(s);
    ::DrawMenuBar(frame);
    // SetMenu does not destroy the bar it replaces, so the old handle goes back to the caller
    // still valid.
    return reinterpret_cast<LRESULT>(old);
  }
  case WM_MDIREFRESHMENU:
    RefreshList(s);
    return reinterpret_cast<LRESULT>(::GetMenu(::GetParent(client)));
  default:
    return 0;
  }
}

void OnParentNotify(HWND client, ClientState& s, WPARAM wParam, LPARAM lParam)
{
  const HWND child = reinterpret_cast<HWND>(lParam);
  if (LOWORD(wParam) == WM_CREATE) {
    // Other child windows of the client are ignored, and a child is recorded once at most.
    if ((::GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_MDICHILD) &&
        std::find(s.children.begin(), s.children.end(), child) == s.children.end())
      s.children.push_back(child);
  } else if (LOWORD(wParam) == WM_DESTROY) {
    auto it = std::find(s.children.begin(), s.children.end(), child);
    if (it == s.children.end())
      return;
    s.children.erase(it);
    if (s.active == child) {
      // With no previous child, Activate sends no deactivation to the window being destroyed.
      s.active = nullptr;
      ActivateAnother(client, s, child);
    }
    if (s.children.empty())
      s.maximized = false;
    // Later children have moved down one position, so their numbers and ids must be written again.
    RefreshList(s);
  }
}

LRESULT CALLBACK MdiClientProc(HWND client, UINT msg, WPARAM wParam, LPARAM lParam)
{
  ClientState* s = StateOf(client);
  if (msg >= WM_MDICREATE && msg <= WM_MDIREFRESHMENU && s)
    return MdiMessage(client, *s, msg, wParam, lParam);
  switch (msg) {
  case WM_NCCREATE: {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* state = new ClientState;
    // Creation data are optional, and a zero first id falls back to the default.
    if (const auto* ccs = static_cast<const CLIENTCREATESTRUCT*>(cs->lpCreateParams)) {
      state->windowMenu = ccs->hWindowMenu;
      state->idFirst = ccs->idFirstChild ? ccs->idFirstChild : AFX_IDM_FIRST_MDICHILD;
    }
    ::SetWindowLongPtrW(client, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
    break;
  }
  case WM_NCDESTROY:
    ::SetWindowLongPtrW(client, GWLP_USERDATA, 0);
    // The user data were cleared first, so a later message finds no state instead of a deleted
    // one.
    delete s;
    return ::DefWindowProcW(client, msg, wParam, lParam);
  case WM_PARENTNOTIFY:
    if (s)
      OnParentNotify(client, *s, wParam, lParam);
    return 0;
  case WM_SIZE:
    // A maximized child has to follow the client's new size.
    if (s && s->active && ::IsZoomed(s->active))
      ::MoveWindow(s->active, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
    break;
  case WM_SETFOCUS:
    // DefFrameProcW gives the frame's focus to the client, and this step passes it on to the
    // active child.
    if (s && s->active && ::IsWindow(s->active))
      ::SetFocus(s->active);
    return 0;
  default:
    break;
  }
  return ::DefWindowProcW(client, msg, wParam, lParam);
}

} // namespace

namespace platform::mfc {
void RegisterMdiClientClass()
{
  // The static initializer runs once, on the first call; a failed registration is not tried again.
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = MdiClientProc;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_APPWORKSPACE + 1));
    wc.lpszClassName = L"MDIClient";
    return ::RegisterClassW(&wc) != 0;
  }();
  (void)registered;
}
} // namespace platform::mfc

LRESULT CALLBACK DefFrameProcW(HWND hwnd, HWND client, UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (msg == WM_COMMAND && client && !lParam) {
    if (ClientState* s = StateOf(client)) {
      const UINT id = LOWORD(wParam);
      ForgetDeadChildren(*s);
      // Ids outside the recorded children fall through to the default handling.
      if (id >= s->idFirst && id < s->idFirst + s->children.size()) {
        Activate(client, *s, s->children[id - s->idFirst]);
        return 0;
      }
    }
  }
  if (msg == WM_SETFOCUS && client) {
    ::SetFocus(client);
    return 0;
  }
  return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK DefMDIChildProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  const HWND client = ::GetParent(hwnd);
  switch (msg) {
  case WM_CHILDACTIVATE:
  case WM_MOUSEACTIVATE:
  case WM_NCLBUTTONDOWN:
    // A click or activation on an inactive child is reported to the client, which owns that state.
    if (client && reinterpret_cast<HWND>(::SendMessageW(client, WM_MDIGETACTIVE, 0, 0)) != hwnd)
      ::SendMessageW(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(hwnd), 0);
    // The mouse messages still need their default handling, so only WM_CHILDACTIVATE ends here.
    if (msg == WM_CHILDACTIVATE)
      return 0;
    break;
  case WM_SYSCOMMAND:
    // The system uses the low four bits of wParam itself, so they are masked off. Going through
    // the client keeps its maximized flag in step with the window.
    if ((wParam & 0xFFF0) == SC_MAXIMIZE && client) {
      ::SendMessageW(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(hwnd), 0);
      return 0;
    }
    // Only a maximized child takes this path; a minimized one is restored by the default
    // procedure.
    if ((wParam & 0xFFF0) == SC_RESTORE && client && ::IsZoomed(hwnd)) {
      ::SendMessageW(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(hwnd), 0);
      return 0;
    }
    break;
  case WM_SETTEXT: {
    // The new text must be stored before the client reads the titles for its list.
    const LRESULT r = ::DefWindowProcW(hwnd, msg, wParam, lParam);
    if (client)
      ::SendMessageW(client, WM_MDIREFRESHMENU, 0, 0);
    return r;
  }
  default:
    break;
  }
  return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}
