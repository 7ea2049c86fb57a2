// Window geometry: rectangles, coordinates, z-order, showing, enabling, regions.
#include "platform/gui/Display.h"
#include "platform/gui/GdiInternal.h"
#include "platform/gui/GdiObjects.h"
#include "platform/gui/Region.h"
#include "platform/gui/WindowInternal.h"

#include <algorithm>

using namespace platform::gui;

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Window state in these functions is read and changed under this one mutex. It is recursive, so a
// thread that already holds it can enter another function that locks it again. SetWindowPos,
// ShowWindow, EnableWindow and WindowFromPoint let their own hold go before they send messages, so
// handles are looked up again afterwards.
std::recursive_mutex& M()
{
  return Manager::Get().lock;
}

bool Topmost(HWND h)
{
  Window* w = Win(h);
  return w && (w->exStyle & WS_EX_TOPMOST);
}

// Places `hwnd` in its parent's list according to `after` (HWND_TOP/BOTTOM/TOPMOST/
// NOTOPMOST or a sibling).
void Reorder(Window* w, HWND after)
{
  Window* p = Win(w->parent);
  if (!p)
    return;
  auto& list = p->children;
  // The window leaves the list before the bands are measured, so it cannot be counted in its own
  // band and the iterators below are taken after the erase.
  list.erase(std::remove(list.begin(), list.end(), w->handle), list.end());
  const bool top = w->parent == Manager::Get().desktop;
  // The topmost bit is settled before `mine` is read, because that bit decides which band the
  // window goes into.
  if (top && after == HWND_TOPMOST)
    w->exStyle |= WS_EX_TOPMOST;
  if (top && after == HWND_NOTOPMOST)
    w->exStyle &= ~WS_EX_TOPMOST;
  const bool mine = top && (w->exStyle & WS_EX_TOPMOST);
  auto bandStart = list.begin();
  auto bandEnd = list.end();
  if (top) {
    // The front of the list is the top of the z-order, and topmost windows form a prefix of the
    // desktop's list. The first plain window is therefore the border between the two bands.
    auto firstPlain = std::find_if(list.begin(), list.end(), [](HWND h) { return !Topmost(h); });
    bandStart = mine ? list.begin() : firstPlain;
    bandEnd = mine ? firstPlain : list.end();
  }
  std::vector<HWND>::iterator at;
  if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    at = bandStart;
  } else if (after == HWND_BOTTOM) {
    at = bandEnd;
  } else {
    auto it = std::find(list.begin(), list.end(), after);
    at = it == list.end() ? bandStart : it + 1;
    // The clamp keeps a window inside its own band whatever sibling was named. With T1 and T2
    // topmost in [T1, T2, A, B], a plain window placed after T1 asks for index 1 but gets index 2,
    // giving [T1, T2, w, A, B].
    at = std::clamp(at, bandStart, bandEnd);
  }
  list.insert(at, w->handle);
}

// Owned windows stay above their owner.
void RaiseOwned(Window* owner)
{
  Window* d = Win(Manager::Get().desktop);
  // The owned handles are collected first because the loop below erases from and inserts into the
  // desktop's list.
  std::vector<HWND> owned;
  for (HWND h : d->children)
    if (Win(h)->owner == owner->handle)
      owned.push_back(h);
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
    Window* o = Win(*it);
    auto& list = d->children;
    auto self = std::find(list.begin(), list.end(), *it);
    auto own = std::find(list.begin(), list.end(), owner->handle);
    // A larger iterator means lower in the z-order, so only windows lying below their owner are
    // moved.
    if (self > own) {
      list.erase(self);
      // The erase invalidated the iterators, so the owner has to be found again before the insert.
      own = std::find(list.begin(), list.end(), owner->handle);
      list.insert(own, *it);
    }
    // An owned window may own others, which must in turn end up above it.
    RaiseOwned(o);
  }
}

// The part of the parent's client area a child covers (parent client coordinates).
void InvalidateParentArea(Window* w, const RECT& r)
{
  Window* p = Win(w->parent);
  // A top-level window has the desktop as its parent, so nothing is invalidated behind it here.
  if (!p || p->handle == Manager::Get().desktop)
    return;
  cairo_rectangle_int_t cr{r.left, r.top, r.right - r.left, r.bottom - r.top};
  cairo_region_t* region = cairo_region_create_rectangle(&cr);
  InvalidateLocked(p, region, true, true);
  cairo_region_destroy(region);
}

// Chooses between a full repaint and the newly uncovered strip after a size change. It expects
// w->client to hold the new rectangle already, with the previous one passed in.
void InvalidateResized(Window* w, const RECT& oldClient)
{
  const int ow = oldClient.right - oldClient.left, oh = oldClient.bottom - oldClient.top;
  const int nw = w->client.right - w->client.left, nh = w->client.bottom - w->client.top;
  const UINT cs = w->cls->style;
  if (((cs & CS_HREDRAW) && ow != nw) || ((cs & CS_VREDRAW) && oh != nh) || ow == 0 || oh == 0) {
    InvalidateAllLocked(w, true);
    return;
  }
  // Only what was uncovered needs painting.
  cairo_rectangle_int_t all{0, 0, nw, nh};
  // The overlap of old and new size keeps its contents. Going from 100x50 to 120x40 keeps 100x40
  // and leaves a 20x40 strip on the right; if both sides shrink, nothing is left to add.
  cairo_rectangle_int_t kept{0, 0, std::min(ow, nw), std::min(oh, nh)};
  cairo_region_t* region = cairo_region_create_rectangle(&all);
  cairo_region_subtract_rectangle(region, &kept);
  InvalidateLocked(w, region, true, true);
  cairo_region_destroy(region);
  w->ncDirty = true;
  InvalidateLocked(w, nullptr, false, false);
}

// Carries the outcome of ApplyPos out of the lock, so that SetWindowPos can activate and notify
// without holding it. `shown` and `hidden` are changes in visibility through the whole parent
// chain, not changes of the window's own WS_VISIBLE bit.
struct PosResult {
  bool ok = false;
  bool shown = false;
  bool hidden = false;
  bool topLevel = false;
};

// Applies the request under one lock and writes the result back into `wp`: the final geometry,
// plus SWP_NOMOVE or SWP_NOSIZE when nothing moved or changed size. SetWindowPos then passes that
// structure on with WM_WINDOWPOSCHANGED.
PosResult ApplyPos(HWND hwnd, WINDOWPOS& wp)
{
  Lock lock(M());
  Window* w = Win(hwnd);
  // The WM_WINDOWPOSCHANGING handler ran without the lock and may have destroyed the window.
  if (!w)
    return {};
  PosResult r{true, false, false, IsTopLevel(w)};
  const bool wasVisible = IsVisibleChain(w);
  const RECT oldRect = w->rect;
  const RECT oldClient = w->client;
  RECT nr = oldRect;
  // Shifting the whole rectangle keeps its width and height, so a move without a resize is
  // complete after this step.
  if (!(wp.flags & SWP_NOMOVE))
    OffsetRect(&nr, wp.x - nr.left, wp.y - nr.top);
  if (!(wp.flags & SWP_NOSIZE)) {
    // Negative sizes become zero, so right and bottom never fall before left and top.
    nr.right = nr.left + std::max(wp.cx, 0);
    nr.bottom = nr.top + std::max(wp.cy, 0);
  }
  const bool moved = nr.left != oldRect.left || nr.top != oldRect.top;
  const bool sized = (nr.right - nr.left) != (oldRect.right - oldRect.left) ||
                     (nr.bottom - nr.top) != (oldRect.bottom - oldRect.top);
  if (!moved)
    wp.flags |= SWP_NOMOVE;
  if (!sized)
    wp.flags |= SWP_NOSIZE;
  // The area being vacated is known only by the old rectangle, so the parent is invalidated before
  // w->rect is overwritten.
  if (wasVisible && (moved || sized || (wp.flags & SWP_HIDEWINDOW)))
    InvalidateParentArea(w, oldRect);
  w->rect = nr;
  // The client rectangle is computed from the window's current width and height, so this has to
  // follow the assignment above. A frame change can alter it even at the same size.
  if (sized || (wp.flags & SWP_FRAMECHANGED))
    UpdateClientRect(w);
  if (!(wp.flags & SWP_NOZORDER)) {
    Reorder(w, wp.hwndInsertAfter);
    if (r.topLevel && !(wp.flags & SWP_NOOWNERZORDER))
      RaiseOwned(w);
  }
  if (wp.flags & SWP_SHOWWINDOW)
    w->style |= WS_VISIBLE;
  if (wp.flags & SWP_HIDEWINDOW)
    w->style &= ~WS_VISIBLE;
  const bool nowVisible = IsVisibleChain(w);
  // Compares the whole chain before and after. Showing a child of a hidden parent sets its style
  // bit but leaves both values false, so the child is not reported as shown.
  r.shown = !wasVisible && nowVisible;
  r.hidden = wasVisible && !nowVisible;
  if (r.topLevel && sized)
    EnsureBufferLocked(w);
  if (r.shown) {
    InvalidateAllLocked(w, true);
  } else if (nowVisible) {
    if (sized)
      InvalidateResized(w, oldClient);
    else if (moved && !r.topLevel)
      InvalidateAllLocked(w, true); // bits are not copied: the child paints itself again
    if (wp.flags & SWP_FRAMECHANGED)
      InvalidateAllLocked(w, true);
    // Restacking siblings can uncover parts of a child, so it is repainted whole. Top-level
    // windows are left out of this.
    if (!(wp.flags & SWP_NOZORDER) && !r.topLevel)
      InvalidateAllLocked(w, true);
  }
  if (r.hidden)
    ClearUpdateLocked(w);
  // The caller's values may have been ignored through flags or clamped, so the real geometry
  // replaces them.
  wp.x = nr.left;
  wp.y = nr.top;
  wp.cx = nr.right - nr.left;
  wp.cy = nr.bottom - nr.top;
  return r;
}

// The deepest window at a screen point under `parent` (skipping `skip`), or `parent`.
Window* DeepestAt(Window* parent, POINT pt, const std::vector<HWND>& skip)
{
  const POINT origin = ClientOriginScreen(parent);
  const RECT client = parent->client;
  // A point on the frame or caption belongs to this window and not to its children, since children
  // live in the client area. The desktop skips the test.
  if (parent->handle != Manager::Get().desktop) {
    const POINT wo = WindowOriginScreen(parent);
    RECT cr = client;
    OffsetRect(&cr, wo.x, wo.y);
    if (!PtInRect(&cr, pt))
      return parent;
  }
  // Children are stored front to back, so the first one that contains the point wins and those
  // behind it are not tried.
  for (HWND h : parent->children) {
    Window* c = Win(h);
    if (!c || !(c->style & WS_VISIBLE) || (c->style & WS_MINIMIZE) || (c->exStyle & WS_EX_TRANSPARENT))
      continue;
    if (std::find(skip.begin(), skip.end(), h) != skip.end())
      continue;
    RECT r = c->rect;
    OffsetRect(&r, origin.x, origin.y);
    if (!PtInRect(&r, pt))
      continue;
    // The shape is relative to the window's own corner. A point that falls in a cut-out part
    // passes through to the next sibling.
    if (c->shape && !cairo_region_contains_point(c->shape, pt.x - r.left, pt.y - r.top))
      continue;
    if (c->style & WS_DISABLED)
      return c->IsChildStyle() ? parent : c; // a disabled child leaves the input to its parent
    return DeepestAt(c, pt, skip);
  }
  return parent;
}

} // namespace

namespace platform::gui {

// Being top-level depends on the parent alone, not on WS_CHILD or other style bits.
bool IsTopLevel(const Window* w)
{
  return w && w->parent == Manager::Get().desktop;
}

// Climbs until the parent is the desktop. A window without a parent, such as the desktop, is
// returned as it is, and null gives null.
Window* TopLevelOf(Window* w)
{
  const HWND desk = Manager::Get().desktop;
  while (w && w->parent && w->parent != desk)
    w = Win(w->parent);
  return w;
}

// Works with ClientOriginScreen by mutual recursion up the parent chain, because a child's
// rectangle is relative to its parent's client area. With a parent client origin of x = 104, a
// child at left 10 starts at screen x = 114.
POINT WindowOriginScreen(const Window* w)
{
  if (!w || !w->parent)
    return POINT{0, 0};
  if (w->parent == Manager::Get().desktop)
    return POINT{w->rect.left, w->rect.top};
  const POINT p = ClientOriginScreen(Win(w->parent));
  return POINT{p.x + w->rect.left, p.y + w->rect.top};
}

POINT ClientOriginScreen(const Window* w)
{
  const POINT p = WindowOriginScreen(w);
  return w ? POINT{p.x + w->client.left, p.y + w->client.top} : p;
}

RECT WindowRectScreen(const Window* w)
{
  const POINT p = WindowOriginScreen(w);
  return RECT{p.x, p.y, p.x + w->Width(), p.y + w->Height()};
}

// Buffer coordinates start at the outer corner of the top-level window, frame included. If that
// window is at (100, 50) and its client area begins at (104, 74) on screen, the result is (4, 24).
POINT ClientOriginInBuffer(const Window* w)
{
  const POINT c = ClientOriginScreen(w);
  const POINT t = WindowOriginScreen(TopLevelOf(const_cast<Window*>(w)));
  return POINT{c.x - t.x, c.y - t.y};
}

POINT WindowOriginInBuffer(const Window* w)
{
  const POINT c = WindowOriginScreen(w);
  const POINT t = WindowOriginScreen(TopLevelOf(const_cast<Window*>(w)));
  return POINT{c.x - t.x, c.y - t.y};
}

// True only if the window and each ancestor below the desktop has WS_VISIBLE. The desktop counts
// as visible; a null window, or a chain that ends before reaching the desktop, does not.
bool IsVisibleChain(const Window* w)
{
  const HWND desk = Manager::Get().desktop;
  while (w && w->handle != desk) {
    if (!(w->style & WS_VISIBLE))
      return false;
    w = Win(w->parent);
  }
  return w != nullptr;
}

// Looks at the window's own bit only; a disabled ancestor does not change the answer.
bool IsEnabledWindow(const Window* w)
{
  return w && !(w->style & WS_DISABLED);
}

// Turns style bits into frame thicknesses. Border kinds exclude each other, the sizing frame
// winning over the dialog frame and that over the thin border, while the client and static edges
// add up.
NcMetrics NcMetricsOf(DWORD style, DWORD exStyle, bool menu, bool child)
{
  NcMetrics m;
  if (style & WS_THICKFRAME)
    m.border = GetSystemMetrics(SM_CXFRAME);
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    m.border = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER)
    m.border = GetSystemMetrics(SM_CXBORDER);
  m.edge = ((exStyle & WS_EX_CLIENTEDGE) ? GetSystemMetrics(SM_CXEDGE) : 0) +
           ((exStyle & WS_EX_STATICEDGE) ? GetSystemMetrics(SM_CXBORDER) : 0);
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be set; a plain
  // non-zero test would give a caption to any bordered window.
  if ((style & WS_CAPTION) == WS_CAPTION)
    m.caption = GetSystemMetrics((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
  m.menu = menu && !child ? GetSystemMetrics(SM_CYMENU) : 0;
  m.vscroll = (style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  m.hscroll = (style & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0;
  return m;
}

// Takes the frame parts off each side. A 200x100 window at the origin with a border of 4 and a
// caption of 20, and nothing else, has the client rectangle {4, 24, 196, 96}.
RECT ClientFromWindow(const RECT& r, DWORD style, DWORD exStyle, bool menu, bool child)
{
  const NcMetrics m = NcMetricsOf(style, exStyle, menu, child);
  RECT c{r.left + m.border + m.edge, r.top + m.border + m.caption + m.menu + m.edge,
         r.right - m.border - m.edge - m.vscroll, r.bottom - m.border - m.edge - m.hscroll};
  // A window smaller than its frame gets an empty client area instead of an inverted one: at width
  // 6 with a border of 4, right would be 2 and is raised to 4.
  c.right = std::max(c.right, c.left);
  c.bottom = std::max(c.bottom, c.top);
  return c;
}

// Stores the client rectangle relative to the window's own corner, so a pure move does not need it
// recomputed.
void UpdateClientRect(Window* w)
{
  const RECT local{0, 0, w->Width(), w->Height()};
  w->client = ClientFromWindow(local, w->style, w->exStyle, w->menu != nullptr, w->IsChildStyle());
}

// Fills in defaults from the screen metrics and lets the window overwrite them. The structure is a
// local, which works because SendMessageW returns only after the handler has finished.
MINMAXINFO QueryMinMax(HWND hwnd)
{
  MINMAXINFO mmi{};
  const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  mmi.ptMaxSize = POINT{cx, cy};
  mmi.ptMaxPosition = POINT{0, 0};
  mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  return mmi;
}

HWND WindowAtPoint(POINT pt, const std::vector<HWND>& skip)
{
  Lock lock(M());
  Window* d = Win(Manager::Get().desktop);
  Window* w = DeepestAt(d, pt, skip);
  // A hit on the desktop itself is reported as no window.
  return w == d ? nullptr : w->handle;
}

} // namespace platform::gui

BOOL GetWindowRect(HWND hwnd, LPRECT rect)
{
  Lock lock(M());
  Window* w = Win(hwnd);
  if (!w || !rect) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = WindowRectScreen(w);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect)
{
  Lock lock(M());
  Window* w = Win(hwnd);
  if (!w || !rect) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point)
{
  Lock lock(M());
  Window* w = Win(hwnd);
  if (!w || !point)
    return FALSE;
  const POINT o = ClientOriginScreen(w);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point)
{
  Lock lock(M());
  Window* w = Win(hwnd);
  if (!w || !point)
    return FALSE;
  const POINT o = ClientOriginScreen(w);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

// A null handle stands for screen coordinates, whose origin stays at (0, 0). Points are shifted by
// the difference of the two client origins.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
  Lock lock(M());
  POINT a{0, 0}, b{0, 0};
  if (from) {
    Window* w = Win(from);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    a = ClientOriginScreen(w);
  }
  if (to) {
    Window* w = Win(to);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    b = ClientOriginScreen(w);
  }
  const int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // Windows that share an origin give a return value of 0, as a failure does, so the cleared error
  // code lets a caller tell them apart.
  SetLastError(0);
  // The shift is packed with x in the low word and y in the high word, each cut to 16 bits; the
  // points themselves received the full shift.
  return MAKELONG(static_cast<WORD>(static_cast<SHORT>(dx)), static_cast<WORD>(static_cast<SHORT>(dy)));
}

// The reverse of ClientFromWindow for a non-child window, except that scroll bars are left out.
// With a border of 4 and a caption of 20, {0, 0, 192, 72} grows to {-4, -24, 196, 76}, which is
// 200x100.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle)
{
  if (!rect)
    return FALSE;
  const NcMetrics m = NcMetricsOf(style & ~(WS_VSCROLL | WS_HSCROLL), exStyle, menu != FALSE, false);
  rect->left -= m.border + m.edge;
  rect->top -= m.border + m.edge + m.caption + m.menu;
  rect->right += m.border + m.edge;
  rect->bottom += m.border + m.edge;
  return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu)
{
  return AdjustWindowRectEx(rect, style, menu, 0);
}

// Runs in three stages: normalise the request under the lock, let the window amend it through
// WM_WINDOWPOSCHANGING, then apply it and send the notifications with the lock released.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
  WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
  {
    Lock lock(M());
    Window* w = Win(hwnd);
    if (!w || hwnd == Manager::Get().desktop) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    // Callers pass arbitrary numbers along with SWP_NOMOVE or SWP_NOSIZE, so the current geometry
    // is filled in for the message handler to see.
    if (flags & SWP_NOMOVE) {
      wp.x = w->rect.left;
      wp.y = w->rect.top;
    }
    if (flags & SWP_NOSIZE) {
      wp.cx = w->Width();
      wp.cy = w->Height();
    }
    // A request to show a visible window, or below to hide a hidden one, is dropped so that the
    // messages report real changes only.
    if ((flags & SWP_SHOWWINDOW) && (w->style & WS_VISIBLE))
      wp.flags &= ~SWP_SHOWWINDOW;
    if ((flags & SWP_HIDEWINDOW) && !(w->style & WS_VISIBLE))
      wp.flags &= ~SWP_HIDEWINDOW;
  }
  if (!(wp.flags & SWP_NOSENDCHANGING))
    SendMessageW(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  // The handler could write to the whole structure; the handle is put back so that the
  // notification names the right window.
  wp.hwnd = hwnd;
  const PosResult r = ApplyPos(hwnd, wp);
  if (!r.ok)
    return FALSE;
  // Activation needs a visible top-level window that has just appeared or was restacked. A mere
  // move or resize with SWP_NOZORDER does not activate.
  if (r.topLevel && !(wp.flags & SWP_NOACTIVATE) && IsWindowVisible(hwnd) &&
      (r.shown || !(wp.flags & SWP_NOZORDER)))
    ActivateWindow(hwnd, WA_ACTIVE);
  if (r.hidden)
    OnWindowGoing(hwnd);
  SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  MarkScreenDirty();
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : static_cast<UINT>(SWP_NOREDRAW)));
}

BOOL BringWindowToTop(HWND hwnd)
{
  // The zero coordinates are ignored because of the flags. SWP_NOACTIVATE is absent, so a visible
  // top-level window is also activated.
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Updates the state bits under the lock first, then sends messages and calls SetWindowPos without
// it. The return value tells whether WS_VISIBLE was set before the call, not whether the call
// succeeded.
BOOL ShowWindow(HWND hwnd, int cmd)
{
  bool wasVisible = false;
  bool topLevel = false;
  RECT normal{};
  RECT maxRect{};
  {
    Lock lock(M());
    Window* w = Win(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    wasVisible = (w->style & WS_VISIBLE) != 0;
    topLevel = IsTopLevel(w);
    normal = w->normalRect;
    Window* p = Win(w->parent);
    maxRect = topLevel ? RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}
                       : RECT{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
    if (cmd == SW_SHOWMAXIMIZED || cmd == SW_MAXIMIZE) {
      // The normal rectangle is saved only when leaving the normal state. Otherwise minimising a
      // maximised window would store the maximised size, and a later restore would bring that
      // back.
      if (!(w->style & (WS_MAXIMIZE | WS_MINIMIZE)))
        w->normalRect = w->rect;
      w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
    } else if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE ||
               cmd == SW_FORCEMINIMIZE) {
      if (!(w->style & (WS_MAXIMIZE | WS_MINIMIZE)))
        w->normalRect = w->rect;
      w->style = (w->style & ~WS_MAXIMIZE) | WS_MINIMIZE;
    } else if (cmd == SW_RESTORE || cmd == SW_SHOWNORMAL || cmd == SW_SHOWDEFAULT) {
      // A window already in its normal state stays where it is; one coming back from maximised or
      // minimised takes the saved rectangle read above.
      if (!(w->style & (WS_MAXIMIZE | WS_MINIMIZE)))
        normal = w->rect;
      w->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
    }
  }
  if (cmd == SW_HIDE) {
    if (!wasVisible)
      return FALSE;
    SendMessageW(hwnd, WM_SHOWWINDOW, FALSE, 0);
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
  }
  if (!wasVisible)
    SendMessageW(hwnd, WM_SHOWWINDOW, TRUE, 0);
  const bool noActivate = cmd == SW_SHOWNA || cmd == SW_SHOWNOACTIVATE || cmd == SW_SHOWMINNOACTIVE ||
                          cmd == SW_MINIMIZE || cmd == SW_FORCEMINIMIZE;
  // Child windows are shown without activation or restacking, as are the commands that ask for no
  // activation.
  UINT flags = SWP_SHOWWINDOW | (noActivate || !topLevel ? SWP_NOACTIVATE | SWP_NOZORDER : 0u);
  RECT r = normal;
  if ((cmd == SW_SHOWMAXIMIZED || cmd == SW_MAXIMIZE) && topLevel) {
    // Sends WM_GETMINMAXINFO, so a top-level window can choose its own maximised place and size. A
    // child fills its parent's client area instead.
    const MINMAXINFO mmi = QueryMinMax(hwnd);
    r = RECT{mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
             mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
  } else if (cmd == SW_SHOWMAXIMIZED || cmd == SW_MAXIMIZE) {
    r = maxRect;
  }
  const bool reposition = cmd == SW_SHOWMAXIMIZED || cmd == SW_MAXIMIZE || cmd == SW_RESTORE ||
                          cmd == SW_SHOWNORMAL || cmd == SW_SHOWDEFAULT;
  // Minimising and plain showing leave the rectangle alone, so the values in `r` are not used.
  if (!reposition)
    flags |= SWP_NOMOVE | SWP_NOSIZE;
  SetWindowPos(hwnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
  if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE || cmd == SW_FORCEMINIMIZE) {
    // The rectangle did not change on minimising, so the window learns of its new state from this
    // message.
    SendMessageW(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
    if (GetActiveWindow() == hwnd)
      OnWindowGoing(hwnd);
  }
  return wasVisible ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
  bool wasDisabled = false;
  {
    Lock lock(M());
    Window* w = Win(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable && wasDisabled)
      w->style &= ~WS_DISABLED;
    else if (!enable && !wasDisabled)
      w->style |= WS_DISABLED;
    else
      return wasDisabled ? TRUE : FALSE;
    w->ncDirty = true;
  }
  if (!enable) {
    HWND f = GetFocus();
    // Focus on a descendant is taken away too, since input must not go on reaching the inside of a
    // disabled window.
    if (f == hwnd || IsChild(hwnd, f))
      SetFocus(nullptr);
    if (GetCapture() == hwnd)
      ReleaseCapture();
  }
  SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  MarkScreenDirty();
  return wasDisabled ? TRUE : FALSE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement)
{
  Lock lock(M());
  Window* w = Win(hwnd);
  if (!w || !placement)
    return FALSE;
  placement->length = sizeof(WINDOWPLACEMENT);
  placement->flags = 0;
  // The first match counts, so a minimised or maximised window reports that state even while
  // hidden.
  placement->showCmd = (w->style & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                       : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                       : (w->style & WS_VISIBLE)  ? SW_SHOWNORMAL
                                                  : SW_HIDE;
  placement->ptMinPosition = POINT{-1, -1};
  placement->ptMaxPosition = POINT{-1, -1};
  // While minimised or maximised, the current rectangle is not the normal one, so the saved one is
  // returned.
  placement->rcNormalPosition = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w->normalRect : w->rect;
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement)
{
  if (!placement || !IsWindow(hwnd))
    return FALSE;
  const RECT& r = placement->rcNormalPosition;
  {
    Lock lock(M());
    // Stored before ShowWindow runs, because a restore from maximised or minimised reads its
    // target from here.
    Win(hwnd)->normalRect = r;
  }
  // A maximised or minimised window is not moved now; the new rectangle takes effect when it is
  // restored.
  if (!IsZoomed(hwnd) && !IsIconic(hwnd))
    SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(hwnd, static_cast<int>(placement->showCmd));
  return TRUE;
}

// `pt` is in the parent's client coordinates, and only direct children are searched, front to
// back. A point outside the client area gives null, and one that hits no child gives the parent.
HWND ChildWindowFromPointEx(HWND parent, POINT pt, UINT flags)
{
  Lock lock(M());
  Window* p = Win(parent);
  if (!p)
    return nullptr;
  const RECT client{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
  if (!PtInRect(&client, pt))
    return nullptr;
  for (HWND h : p->children) {
    Window* c = Win(h);
    if ((flags & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE))
      continue;
    if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED))
      continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT))
      continue;
    if (!PtInRect(&c->rect, pt))
      continue;
    if (c->shape && !cairo_region_contains_point(c->shape, pt.x - c->rect.left, pt.y - c->rect.top))
      continue;
    return h;
  }
  return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT pt)
{
  // CWP_ALL skips nothing, so hidden, disabled and transparent children can be returned.
  return ChildWindowFromPointEx(parent, pt, CWP_ALL);
}

HWND RealChildWindowFromPoint(HWND parent, POINT pt)
{
  return ChildWindowFromPointEx(parent, pt, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
}

int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw)
{
  {
    Lock lock(M());
    Window* w = Win(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    cairo_region_t* src = region ? detail::RegionOf(region) : nullptr;
    // A bad region handle is refused before anything is touched, so the old shape stays in force.
    if (region && !src) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    // The parent repaints the window's full rectangle, which covers whatever either the old or the
    // new shape leaves open.
    if (IsVisibleChain(w))
      InvalidateParentArea(w, w->rect);
    if (w->shape)
      cairo_region_destroy(w->shape);
    // The window keeps its own copy, so deleting the caller's handle below does not affect the
    // shape. A null region removes the shape and makes the window a full rectangle again.
    w->shape = src ? cairo_region_copy(src) : nullptr;
    if (redraw && IsVisibleChain(w))
      InvalidateAllLocked(w, true);
  }
  if (region)
    DeleteObject(region); // the window owns the region from now on
  MarkScreenDirty();
  return 1;
}

int GetWindowRgn(HWND hwnd, HRGN region)
{
  Lock lock(M());
  Window* w = Win(hwnd);
  cairo_region_t* dst = region ? detail::RegionOf(region) : nullptr;
  if (!w || !w->shape || !dst)
    return ERROR;
  // Subtracting the region from itself empties it, so the union leaves exactly the window's shape
  // and none of the caller's earlier contents.
  cairo_region_subtract(dst, dst);
  cairo_region_union(dst, w->shape);
  return detail::RegionComplexity(dst);
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags)
{
  {
    Lock lock(M());
    Window* w = Win(hwnd);
    if (!w || !(w->exStyle & WS_EX_LAYERED)) {
      // A missing window and a window without WS_EX_LAYERED both fail, with different error codes.
      SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    w->colorKey = key;
    w->alpha = alpha;
    w->layeredFlags = flags;
  }
  MarkScreenDirty();
  return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags)
{
  Lock lock(M());
  Window* w = Win(hwnd);
  if (!w || !(w->exStyle & WS_EX_LAYERED))
    return FALSE;
  // Each output pointer is optional, so callers can ask for just the values they need.
  if (key)
    *key = w->colorKey;
  if (alpha)
    *alpha = w->alpha;
  if (flags)
    *flags = w->layeredFlags;
  return TRUE;
}

BOOL FlashWindow(HWND hwnd, BOOL)
{
  // One plain theme: the caption is drawn again in its current state.
  return RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN) &&
         GetActiveWindow() == hwnd;
}

// Asks each candidate through WM_NCHITTEST whether it wants the point. One that answers
// HTTRANSPARENT joins the skip list and the search starts again, so a window behind it can be
// found; after 16 such answers the result is null.
HWND WindowFromPoint(POINT pt)
{
  std::vector<HWND> skip;
  for (int i = 0; i < 16; ++i) {
    HWND h = WindowAtPoint(pt, skip);
    if (!h)
      return nullptr;
    const LRESULT hit =
        SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
    if (hit != HTTRANSPARENT)
      return h;
    skip.push_back(h);
  }
  return nullptr;
}
