// Window creation and destruction, the window tree, window data and text.
#include "platform/base/Thread.h"
#include "platform/gui/Display.h"
#include "platform/gui/MessageQueue.h"
#include "platform/gui/WindowInternal.h"

#include <algorithm>
#include <cstring>
#include <shared_mutex>

#include <unistd.h>

using namespace platform::gui;

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

std::recursive_mutex& M()
{
  return Manager::Get().lock;
}

// Where a window created with CW_USEDEFAULT goes: a cascade from the screen's corner.
POINT DefaultPosition()
{
  static int n = 0;
  const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  const int i = n++ % 8;
  return POINT{step + i * step, step + i * step};
}

void ResolveGeometry(int& x, int& y, int& cx, int& cy, bool child)
{
  if (x == CW_USEDEFAULT) {
    if (child) {
      x = y = 0;
    } else {
      const POINT p = DefaultPosition();
      x = p.x;
      y = p.y;
    }
  }
  if (cx == CW_USEDEFAULT) {
    if (child) {
      cx = cy = 0;
    } else {
      cx = GetSystemMetrics(SM_CXSCREEN) * 3 / 4;
      cy = GetSystemMetrics(SM_CYSCREEN) * 3 / 4;
    }
  }
  cx = std::max(cx, 0);
  cy = std::max(cy, 0);
}

struct Creation {
  std::shared_ptr<Window> window;
  HWND parent = nullptr;
};

// Builds the window and links it into the tree (no messages yet).
Creation Build(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int cx,
               int cy, HWND parent, HMENU menu, HINSTANCE instance)
{
  auto& m = Manager::Get();
  auto cls = FindWindowClass(className);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return {};
  }
  const bool child = (style & (WS_CHILD | WS_POPUP)) == WS_CHILD;
  Lock lock(M());
  HWND owner = nullptr;
  if (parent == HWND_MESSAGE)
    parent = nullptr;
  if (child) {
    if (!Win(parent)) {
      SetLastError(parent ? ERROR_INVALID_WINDOW_HANDLE : ERROR_TLW_WITH_WSCHILD);
      return {};
    }
  } else if (parent) {
    Window* p = Win(parent);
    if (!p) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return {};
    }
    owner = TopLevelOf(p)->handle; // owners are always top-level windows
    parent = nullptr;
  }
  if (!child) {
    style |= WS_CLIPSIBLINGS;
    if (!(style & WS_POPUP))
      style |= WS_CAPTION; // overlapped windows always have a caption
  }
  ResolveGeometry(x, y, cx, cy, child);
  auto w = std::make_shared<Window>();
  w->handle = m.NewHandle();
  w->cls = cls;
  w->proc = cls->proc;
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  if (exStyle & WS_EX_DLGMODALFRAME || (style & WS_THICKFRAME) ||
      ((style & WS_CAPTION) == WS_CAPTION && !child))
    w->exStyle |= WS_EX_WINDOWEDGE;
  w->parent = child ? parent : m.desktop;
  w->owner = owner;
  w->rect = RECT{x, y, x + cx, y + cy};
  w->normalRect = w->rect;
  w->text = windowName ? windowName : L"";
  if (child)
    w->id = reinterpret_cast<LONG_PTR>(menu);
  else
    w->menu = menu;
  w->instance = instance;
  w->extra.assign(static_cast<std::size_t>(std::max(cls->wndExtra, 0)), 0);
  w->threadId = GetCurrentThreadId();
  w->queue = CurrentQueue();
  UpdateClientRect(w.get());
  {
    std::unique_lock<std::shared_mutex> table(m.tableLock);
    m.windows[w->handle] = w;
  }
  cls->windows++;
  Window* p = Win(w->parent);
  if (child) {
    p->children.push_back(w->handle); // children start at the bottom: creation order is tab order
  } else {
    // Top-level windows start at the top of their band (topmost or not).
    auto& list = p->children;
    auto it = list.begin();
    if (!(exStyle & WS_EX_TOPMOST))
      while (it != list.end() && (Win(*it)->exStyle & WS_EX_TOPMOST))
        ++it;
    list.insert(it, w->handle);
  }
  if (!child)
    EnsureBufferLocked(w.get());
  return Creation{w, child ? parent : nullptr};
}

// Removes a window from the tree and the table (after WM_NCDESTROY).
void Unlink(HWND hwnd)
{
  auto& m = Manager::Get();
  std::shared_ptr<Window> keep;
  {
    Lock lock(M());
    Window* w = Win(hwnd);
    if (!w)
      return;
    ClearUpdateLocked(w);
    if (Window* p = Win(w->parent)) {
      auto& list = p->children;
      list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
    }
    for (auto& [h, other] : m.windows)
      if (other->owner == hwnd)
        other->owner = nullptr;
    w->cls->windows--;
    if (m.focus == hwnd)
      m.focus = nullptr;
    if (m.active == hwnd)
      m.active = nullptr;
    if (m.capture == hwnd)
      m.capture = nullptr;
    if (m.track.hwnd == hwnd)
      m.track = NcTrack{};
    KillTimersOfWindow(hwnd);
    std::unique_lock<std::shared_mutex> table(m.tableLock);
    keep = m.windows[hwnd];
    m.windows.erase(hwnd);
  }
  MarkScreenDirty();
}

std::vector<HWND> ChildrenOf(HWND hwnd)
{
  Lock lock(M());
  Window* w = Win(hwnd);
  return w ? w->children : std::vector<HWND>{};
}

void SendDestroy(HWND hwnd)
{
  SendMessageW(hwnd, WM_DESTROY, 0, 0);
  for (HWND c : ChildrenOf(hwnd))
    if (IsWindow(c))
      SendDestroy(c);
}

void SendNcDestroy(HWND hwnd)
{
  for (HWND c : ChildrenOf(hwnd))
    if (IsWindow(c))
      SendNcDestroy(c);
  if (IsWindow(hwnd)) {
    SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
    Unlink(hwnd);
  }
}

void MarkDestroying(Window* w)
{
  w->destroying = true;
  for (HWND c : w->children)
    if (Window* cw = Win(c))
      MarkDestroying(cw);
}

LONG_PTR ReadExtra(const Window* w, int index, std::size_t size, bool& ok)
{
  ok = index >= 0 && static_cast<std::size_t>(index) + size <= w->extra.size();
  if (!ok)
    return 0;
  if (size == sizeof(LONG)) {
    LONG v = 0;
    std::memcpy(&v, w->extra.data() + index, size);
    return v;
  }
  LONG_PTR v = 0;
  std::memcpy(&v, w->extra.data() + index, size);
  return v;
}

LONG_PTR SetLong(HWND hwnd, int index, LONG_PTR value, std::size_t size);

} // namespace

namespace platform::gui {

void DropWindowsOfThread(DWORD threadId)
{
  std::vector<HWND> gone;
  {
    Lock lock(M());
    for (auto& [h, w] : Manager::Get().windows)
      if (w->threadId == threadId && w->queue)
        gone.push_back(h);
  }
  // Children first, so each unlink finds its parent.
  std::sort(gone.begin(), gone.end(), [](HWND a, HWND b) { return a > b; });
  for (HWND h : gone)
    Unlink(h);
}

} // namespace platform::gui

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
  Creation c = Build(exStyle, className, windowName, style, x, y, width, height, parent, menu, instance);
  if (!c.window)
    return nullptr;
  HWND hwnd = c.window->handle;
  const RECT r = c.window->rect;
  CREATESTRUCTW cs{param,
                   instance,
                   menu,
                   c.parent ? c.parent : c.window->owner,
                   r.bottom - r.top,
                   r.right - r.left,
                   r.top,
                   r.left,
                   static_cast<LONG>(style),
                   windowName,
                   className,
                   exStyle};
  c.window.reset();
  CBT_CREATEWNDW cbt{&cs, HWND_TOP};
  if (CallCbtHooks(HCBT_CREATEWND, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&cbt))) {
    Unlink(hwnd); // refused before it got any message
    return nullptr;
  }
  if (!SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    SendNcDestroy(hwnd);
    return nullptr;
  }
  if (SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (!IsWindow(hwnd))
    return nullptr;
  RECT client{};
  GetClientRect(hwnd, &client);
  SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED,
               MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
  POINT origin{0, 0};
  MapWindowPoints(hwnd, c.parent, &origin, 1);
  SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
  if (c.parent && !(exStyle & WS_EX_NOPARENTNOTIFY))
    SendMessageW(c.parent, WM_PARENTNOTIFY,
                 MAKEWPARAM(WM_CREATE, static_cast<WORD>(reinterpret_cast<ULONG_PTR>(menu))),
                 reinterpret_cast<LPARAM>(hwnd));
  if (!IsWindow(hwnd))
    return nullptr;
  if (style & WS_MAXIMIZE)
    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
  else if (style & WS_VISIBLE)
    ShowWindow(hwnd, SW_SHOW);
  return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd)
{
  HWND parent = nullptr;
  LONG_PTR id = 0;
  bool notify = false;
  {
    Lock lock(M());
    Window* w = Win(hwnd);
    if (!w || hwnd == Manager::Get().desktop) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    if (w->threadId != GetCurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (w->destroying)
      return TRUE;
  }
  if (CallCbtHooks(HCBT_DESTROYWND, reinterpret_cast<WPARAM>(hwnd), 0))
    return FALSE;
  {
    Lock lock(M());
    Window* w = Win(hwnd);
    if (!w || w->destroying)
      return w ? TRUE : FALSE;
    MarkDestroying(w);
    notify = w->IsChildStyle() && !(w->exStyle & WS_EX_NOPARENTNOTIFY);
    parent = w->parent;
    id = w->id;
  }
  if (notify)
    SendMessageW(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, static_cast<WORD>(id)),
                 reinterpret_cast<LPARAM>(hwnd));
  // Owned windows go first.
  std::vector<HWND> owned;
  {
    Lock lock(M());
    for (auto& [h, w] : Manager::Get().windows)
      if (w->owner == hwnd)
        owned.push_back(h);
  }
  for (HWND h : owned)
    DestroyWindow(h);
  if (IsWindowVisible(hwnd))
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  OnWindowGoing(hwnd);
  SendDestroy(hwnd);
  SendNcDestroy(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
  Lock lock(M());
  return Win(hwnd) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd)
{
  Lock lock(M());
  Window* w = Win(hwnd);
  return w && IsVisibleChain(w) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd)
{
  Lock lock(M());
  Window* w = Win(hwnd);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL IsChild(HWND parent, HWND hwnd)
{
  Lock lock(M());
  Window* w = Win(hwnd);
  while (w && w->IsChildStyle()) {
    if (w->parent == parent)
      return TRUE;
    w = Win(w->parent);
  }
  return FALSE;
}

BOOL IsIconic(HWND hwnd)
{
  Lock lock(M());
  Window* w = Win(hwnd);
  return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd)
{
  Lock lock(M());
  Window* w = Win(hwnd);
  return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

HWND GetDesktopWindow()
{
  return Manager::Get().desktop;
}

HWND GetParent(HWND hwnd)
{
  Lock lock(M());
  Window* w = Win(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (w->IsChildStyle())
    return w->parent;
  return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND GetAncestor(HWND hwnd, UINT flags)
{
  Lock lock(M());
  Window* w = Win(hwnd);
  if (!w || hwnd == Manager::Get().desktop)
    return nullptr;
  switch (flags) {
  case GA_PARENT:
    return w->parent;
  case GA_ROOT:
    return TopLevelOf(w)->handle;
  case GA_ROOTOWNER: {
    Window* r = TopLevelOf(w);
    while (Window* o = Win(r->owner))
      r = o;
    return r->handle;
  }
  default:
    return nullptr;
  }
}

HWND SetParent(HWND child, HWND newParent)
{
  HWND old = nullptr;
  {
    Lock lock(M());
    auto& m = Manager::Get();
    Window* w = Win(child);
    if (!newParent)
      newParent = m.desktop;
    Window* p = Win(newParent);
    if (!w || !p || child == m.desktop) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    for (Window* a = p; a; a = Win(a->parent))
      if (a == w) { // a window can't become its own descendant
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
    old = w->parent;
    if (IsVisibleChain(w) && Win(old))
      InvalidateAllLocked(Win(old), false);
    auto& from = Win(old)->children;
    from.erase(std::remove(from.begin(), from.end(), child), from.end());
    p->children.insert(p->children.begin(), child);
    const bool wasTop = !w->IsChildStyle();
    w->parent = newParent;
    if (newParent == m.desktop) {
      if (!wasTop)
        w->style = (w->style & ~WS_CHILD) | WS_POPUP;
      EnsureBufferLocked(w);
    } else {
      if (wasTop)
        w->style = (w->style & ~WS_POPUP) | WS_CHILD;
      ReleaseBufferLocked(w);
    }
    if (IsVisibleChain(w))
      InvalidateAllLocked(w, true);
  }
  MarkScreenDirty();
  return old == Manager::Get().desktop ? GetDesktopWindow() : old;
}

HWND GetWindow(HWND hwnd, UINT cmd)
{
  Lock lock(M());
  Window* w = Win(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (cmd == GW_CHILD)
    return w->children.empty() ? nullptr : w->children.front();
  if (cmd == GW_OWNER)
    return w->owner;
  if (cmd == GW_ENABLEDPOPUP) {
    for (auto& [h, o] : Manager::Get().windows)
      if (o->owner == hwnd && IsVisibleChain(o.get()) && !(o->style & WS_DISABLED))
        return h;
    return nullptr;
  }
  Window* p = Win(w->parent);
  if (!p)
    return nullptr;
  const auto& list = p->children;
  auto it = std::find(list.begin(), list.end(), hwnd);
  switch (cmd) {
  case GW_HWNDFIRST:
    return list.front();
  case GW_HWNDLAST:
    return list.back();
  case GW_HWNDNEXT:
    return (it == list.end() || it + 1 == list.end()) ? nullptr : *(it + 1);
  case GW_HWNDPREV:
    return (it == list.begin() || it == list.end()) ? nullptr : *(it - 1);
  default:
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
}

HWND GetTopWindow(HWND hwnd)
{
  return GetWindow(hwnd ? hwnd : GetDesktopWindow(), GW_CHILD);
}

HWND GetLastActivePopup(HWND hwnd)
{
  Lock lock(M());
  Window* w = Win(hwnd);
  if (!w)
    return nullptr;
  Window* p = Win(w->lastActivePopup);
  return p && p->owner == hwnd && IsVisibleChain(p) ? p->handle : hwnd;
}

namespace {
void CollectDescendants(HWND hwnd, std::vector<HWND>& out)
{
  for (HWND c : ChildrenOf(hwnd)) {
    out.push_back(c);
    CollectDescendants(c, out);
  }
}
} // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
  if (!proc)
    return FALSE;
  std::vector<HWND> all;
  CollectDescendants(parent ? parent : GetDesktopWindow(), all);
  for (HWND h : all)
    if (IsWindow(h) && !proc(h, lParam))
      return FALSE;
  return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam)
{
  if (!proc)
    return FALSE;
  for (HWND h : ChildrenOf(GetDesktopWindow()))
    if (IsWindow(h) && !proc(h, lParam))
      return FALSE;
  return TRUE;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam)
{
  if (!proc)
    return FALSE;
  for (HWND h : ChildrenOf(GetDesktopWindow())) {
    if (GetWindowThreadProcessId(h, nullptr) == threadId && !proc(h, lParam))
      return FALSE;
  }
  return TRUE;
}

HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName)
{
  std::vector<HWND> list = ChildrenOf(parent ? parent : GetDesktopWindow());
  auto it = list.begin();
  if (childAfter) {
    it = std::find(list.begin(), list.end(), childAfter);
    if (it == list.end())
      return nullptr;
    ++it;
  }
  const std::wstring wantClass = className && !IS_INTRESOURCE(className) ? LowerName(className) : L"";
  for (; it != list.end(); ++it) {
    Lock lock(M());
    Window* w = Win(*it);
    if (!w)
      continue;
    if (className && IS_INTRESOURCE(className) &&
        w->cls->atom != static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(className)))
      continue;
    if (!wantClass.empty() && LowerName(w->cls->name.c_str()) != wantClass)
      continue;
    if (windowName && w->text != windowName)
      continue;
    return *it;
  }
  return nullptr;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName)
{
  return FindWindowExW(nullptr, nullptr, className, windowName);
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId)
{
  Lock lock(M());
  Window* w = Win(hwnd);
  if (!w)
    return 0;
  if (processId)
    *processId = static_cast<DWORD>(getpid());
  return w->threadId;
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index)
{
  Lock lock(M());
  Window* w = Win(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
  case GWL_STYLE:
    return static_cast<LONG>(w->style);
  case GWL_EXSTYLE:
    return static_cast<LONG>(w->exStyle);
  case GWLP_WNDPROC:
    return reinterpret_cast<LONG_PTR>(w->proc);
  case GWLP_USERDATA:
    return w->userData;
  case GWLP_ID:
    return w->id;
  case GWLP_HINSTANCE:
    return reinterpret_cast<LONG_PTR>(w->instance);
  case GWLP_HWNDPARENT:
    return reinterpret_cast<LONG_PTR>(w->IsChildStyle() ? w->parent : w->owner);
  default: {
    bool ok = false;
    const LONG_PTR v = ReadExtra(w, index, sizeof(LONG_PTR), ok);
    if (!ok)
      SetLastError(ERROR_INVALID_INDEX);
    return v;
  }
  }
}

LONG GetWindowLongW(HWND hwnd, int index)
{
  if (index >= 0) {
    Lock lock(M());
    Window* w = Win(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    bool ok = false;
    const LONG v = static_cast<LONG>(ReadExtra(w, index, sizeof(LONG), ok));
    if (!ok)
      SetLastError(ERROR_INVALID_INDEX);
    return v;
  }
  return static_cast<LONG>(GetWindowLongPtrW(hwnd, index));
}

WORD GetWindowWord(HWND hwnd, int index)
{
  return static_cast<WORD>(GetWindowLongW(hwnd, index));
}

namespace {

LONG_PTR SetLong(HWND hwnd, int index, LONG_PTR value, std::size_t size)
{
  if (index == GWL_STYLE || index == GWL_EXSTYLE) {
    LONG_PTR old = 0;
    {
      Lock lock(M());
      Window* w = Win(hwnd);
      if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
      }
      old = index == GWL_STYLE ? w->style : w->exStyle;
    }
    STYLESTRUCT ss{static_cast<DWORD>(old), static_cast<DWORD>(value)};
    SendMessageW(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
    {
      Lock lock(M());
      Window* w = Win(hwnd);
      if (!w)
        return 0;
      (index == GWL_STYLE ? w->style : w->exStyle) = ss.styleNew;
    }
    SendMessageW(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
    MarkScreenDirty();
    return static_cast<LONG>(old);
  }
  Lock lock(M());
  Window* w = Win(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LONG_PTR old = 0;
  switch (index) {
  case GWLP_WNDPROC:
    old = reinterpret_cast<LONG_PTR>(w->proc);
    w->proc = reinterpret_cast<WNDPROC>(value);
    return old;
  case GWLP_USERDATA:
    old = w->userData;
    w->userData = value;
    return old;
  case GWLP_ID:
    old = w->id;
    w->id = value;
    return old;
  case GWLP_HINSTANCE:
    old = reinterpret_cast<LONG_PTR>(w->instance);
    w->instance = reinterpret_cast<HINSTANCE>(value);
    return old;
  case GWLP_HWNDPARENT:
    old = reinterpret_cast<LONG_PTR>(w->owner);
    if (!w->IsChildStyle())
      w->owner = reinterpret_cast<HWND>(value);
    return old;
  default: {
    bool ok = false;
    old = ReadExtra(w, index, size, ok);
    if (!ok) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    if (size == sizeof(LONG)) {
      const LONG v = static_cast<LONG>(value);
      std::memcpy(w->extra.data() + index, &v, size);
    } else {
      std::memcpy(w->extra.data() + index, &value, size);
    }
    return old;
  }
  }
}

} // namespace

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value)
{
  SetLastError(0);
  return SetLong(hwnd, index, value, sizeof(LONG_PTR));
}

LONG SetWindowLongW(HWND hwnd, int index, LONG value)
{
  SetLastError(0);
  return static_cast<LONG>(SetLong(hwnd, index, value, index >= 0 ? sizeof(LONG) : sizeof(LONG_PTR)));
}

int GetDlgCtrlID(HWND hwnd)
{
  Lock lock(M());
  Window* w = Win(hwnd);
  if (!w || !w->IsChildStyle())
    return 0;
  return static_cast<int>(w->id);
}

HWND GetDlgItem(HWND dialog, int id)
{
  Lock lock(M());
  Window* w = Win(dialog);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  for (HWND c : w->children)
    if (Window* cw = Win(c); cw && static_cast<int>(cw->id) == id)
      return c;
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

BOOL SetPropW(HWND hwnd, LPCWSTR name, HANDLE data)
{
  Lock lock(M());
  Window* w = Win(hwnd);
  if (!w || !name)
    return FALSE;
  w->props[IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name))
                                : LowerName(name)] = data;
  return TRUE;
}

HANDLE GetPropW(HWND hwnd, LPCWSTR name)
{
  Lock lock(M());
  Window* w = Win(hwnd);
  if (!w || !name)
    return nullptr;
  auto it = w->props.find(IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name))
                                               : LowerName(name));
  return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemovePropW(HWND hwnd, LPCWSTR name)
{
  Lock lock(M());
  Window* w = Win(hwnd);
  if (!w || !name)
    return nullptr;
  auto key =
      IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name)) : LowerName(name);
  auto it = w->props.find(key);
  if (it == w->props.end())
    return nullptr;
  HANDLE h = it->second;
  w->props.erase(it);
  return h;
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text)
{
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : L"")) ? TRUE : FALSE;
}

namespace {
// Windows of another thread answer from the stored text, without a message.
bool OtherThread(HWND hwnd)
{
  return GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId();
}
} // namespace

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int count)
{
  if (!buffer || count <= 0)
    return 0;
  buffer[0] = 0;
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (OtherThread(hwnd)) {
    Lock lock(M());
    Window* w = Win(hwnd);
    const int n = w ? std::min<int>(static_cast<int>(w->text.size()), count - 1) : 0;
    if (w)
      w->text.copy(buffer, static_cast<std::size_t>(n));
    buffer[n] = 0;
    return n;
  }
  return static_cast<int>(
      SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND hwnd)
{
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (OtherThread(hwnd)) {
    Lock lock(M());
    Window* w = Win(hwnd);
    return w ? static_cast<int>(w->text.size()) : 0;
  }
  return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

HMENU GetMenu(HWND hwnd)
{
  Lock lock(M());
  Window* w = Win(hwnd);
  return w && !w->IsChildStyle() ? w->menu : nullptr;
}

BOOL SetMenu(HWND hwnd, HMENU menu)
{
  {
    Lock lock(M());
    Window* w = Win(hwnd);
    if (!w || w->IsChildStyle()) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    w->menu = menu;
  }
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

BOOL DrawMenuBar(HWND hwnd)
{
  return RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
}
