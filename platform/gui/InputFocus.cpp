// Keyboard focus, activation and mouse capture.
#include "platform/gui/Display.h"
#include "platform/gui/WindowInternal.h"

#include <algorithm>
#include <vector>

using namespace platform::gui;

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Holds three handles in the shared Manager: the active window, the focus and the capture. Each is
// read and changed under the manager's recursive lock, while the resulting messages go out after
// that lock scope ends, since handlers may call back in here. SetFocus first activates the
// top-level window of its target, and ActivateWindow drops focus left behind in the old window.
// OnWindowGoing takes a window out of all of this and hands activation on.
std::recursive_mutex& M()
{
  return Manager::Get().lock;
}

bool InSubtree(HWND root, HWND h)
{
  return h && (h == root || IsChild(root, h));
}

// The window that becomes active when `going` stops being so: its owner, else the topmost
// visible, enabled top-level window.
HWND NextActive(HWND going)
{
  Lock lock(M());
  Window* g = Win(going);
  if (g) {
    Window* o = Win(g->owner);
    if (o && IsVisibleChain(o) && IsEnabledWindow(o) && !o->destroying)
      return o->handle;
  }
  Window* d = Win(Manager::Get().desktop);
  for (HWND h : d->children) {
    Window* w = Win(h);
    // Minimized, tool and WS_EX_NOACTIVATE windows are passed over here, though an owner is
    // accepted above without these tests.
    if (h != going && w && IsVisibleChain(w) && IsEnabledWindow(w) && !w->destroying &&
        !(w->style & WS_MINIMIZE) && !(w->exStyle & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE)))
      return h;
  }
  return nullptr;
}

// The program becomes active or inactive as a whole: every top-level window hears of it.
void NotifyActivateApp(bool active)
{
  // The sends run over a copy, because a handler may create or destroy windows and so change the
  // list; IsWindow then drops handles that died on the way.
  std::vector<HWND> tops;
  {
    Lock lock(M());
    tops = Win(Manager::Get().desktop)->children;
  }
  for (HWND h : tops)
    if (IsWindow(h))
      SendMessageW(h, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
}

} // namespace

namespace platform::gui {

void ActivateWindow(HWND hwnd, int how)
{
  if (hwnd) {
    // The hook is asked before any state changes, so a nonzero answer leaves the old window active
    // and no message is sent.
    CBTACTIVATESTRUCT act{how == WA_CLICKACTIVE, GetActiveWindow()};
    if (act.hWndActive != hwnd &&
        CallCbtHooks(HCBT_ACTIVATE, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&act)))
      return;
  }
  HWND old = nullptr;
  {
    Lock lock(M());
    auto& m = Manager::Get();
    Window* w = Win(hwnd);
    if (hwnd && (!w || !IsTopLevel(w)))
      return;
    if (m.active == hwnd)
      return;
    old = m.active;
    // The handle switches before the messages go out, so a handler calling GetActiveWindow already
    // sees the new window.
    m.active = hwnd;
    if (w && w->owner)
      if (Window* o = Win(w->owner))
        o->lastActivePopup = hwnd;
  }
  // WM_ACTIVATEAPP marks only the step between no active window and some; a switch between two
  // windows sends none.
  if (!old && hwnd)
    NotifyActivateApp(true);
  if (old && IsWindow(old)) {
    SendMessageW(old, WM_NCACTIVATE, FALSE, 0);
    SendMessageW(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0),
                 reinterpret_cast<LPARAM>(hwnd));
  }
  if (!hwnd) {
    if (HWND f = GetFocus(); f && old && InSubtree(old, f))
      SetFocus(nullptr);
    if (old)
      NotifyActivateApp(false);
    AnnounceActiveCaption();
    return;
  }
  if (GetActiveWindow() != hwnd || !IsWindow(hwnd))
    return; // a handler activated something else meanwhile
  SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendMessageW(hwnd, WM_NCACTIVATE, TRUE, 0);
  SendMessageW(hwnd, WM_ACTIVATE, MAKEWPARAM(static_cast<WORD>(how), IsIconic(hwnd) ? 1 : 0),
               reinterpret_cast<LPARAM>(old));
  // Focus left in the old window goes (the new one takes it in WM_ACTIVATE by default).
  if (HWND f = GetFocus(); f && old && InSubtree(old, f) && GetActiveWindow() == hwnd)
    SetFocus(nullptr);
  AnnounceActiveCaption();
}

// Expects hwnd to be still a live window, as the subtree tests walk its children. Focus and
// capture leave through the normal calls so that their messages are sent; caret and tracking are
// simply reset.
void OnWindowGoing(HWND hwnd)
{
  if (HWND f = GetFocus(); InSubtree(hwnd, f))
    SetFocus(nullptr);
  if (HWND c = GetCapture(); InSubtree(hwnd, c))
    ReleaseCapture();
  {
    Lock lock(M());
    auto& m = Manager::Get();
    if (InSubtree(hwnd, m.caret.hwnd))
      m.caret = CaretState{};
    if (InSubtree(hwnd, m.track.hwnd))
      m.track = NcTrack{};
  }
  if (GetActiveWindow() == hwnd) {
    // With no successor, next is null and ActivateWindow deactivates the whole program.
    HWND next = NextActive(hwnd);
    ActivateWindow(next, WA_ACTIVE);
  }
}

} // namespace platform::gui

HWND SetFocus(HWND hwnd)
{
  if (hwnd) {
    HWND top = nullptr;
    {
      Lock lock(M());
      Window* w = Win(hwnd);
      if (!w || hwnd == Manager::Get().desktop) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      top = TopLevelOf(w)->handle;
    }
    if (GetActiveWindow() != top)
      ActivateWindow(top, WA_ACTIVE);
  }
  // Read only now, because the activation above runs handlers that may already have moved the
  // focus, perhaps to hwnd itself.
  HWND old = nullptr;
  {
    Lock lock(M());
    auto& m = Manager::Get();
    old = m.focus;
    if (old == hwnd)
      return old;
  }
  if (CallCbtHooks(HCBT_SETFOCUS, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(old)))
    return nullptr;
  {
    Lock lock(M());
    Manager::Get().focus = hwnd;
  }
  if (old && IsWindow(old))
    SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // The WM_KILLFOCUS handler may have moved the focus on or destroyed hwnd, so both are checked
  // again.
  if (hwnd && GetFocus() == hwnd && IsWindow(hwnd))
    SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus()
{
  Lock lock(M());
  return Manager::Get().focus;
}

HWND SetActiveWindow(HWND hwnd)
{
  HWND old = GetActiveWindow();
  if (hwnd && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (hwnd)
    hwnd = GetAncestor(hwnd, GA_ROOT);
  ActivateWindow(hwnd, WA_ACTIVE);
  return old;
}

HWND GetActiveWindow()
{
  Lock lock(M());
  return Manager::Get().active;
}

BOOL SetForegroundWindow(HWND hwnd)
{
  if (!IsWindow(hwnd))
    return FALSE;
  ActivateWindow(GetAncestor(hwnd, GA_ROOT), WA_ACTIVE);
  return TRUE;
}

HWND GetForegroundWindow()
{
  return GetActiveWindow();
}

HWND SetCapture(HWND hwnd)
{
  HWND old = nullptr;
  {
    Lock lock(M());
    auto& m = Manager::Get();
    if (hwnd && !Win(hwnd)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    old = m.capture;
    m.capture = hwnd;
  }
  // Taking the capture again for the same window sends nothing.
  if (old && old != hwnd && IsWindow(old))
    SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL ReleaseCapture()
{
  HWND old = nullptr;
  {
    Lock lock(M());
    auto& m = Manager::Get();
    old = m.capture;
    // Cleared before the message, so a handler that calls ReleaseCapture again finds null and the
    // message does not repeat.
    m.capture = nullptr;
  }
  if (old && IsWindow(old))
    SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture()
{
  Lock lock(M());
  return Manager::Get().capture;
}
