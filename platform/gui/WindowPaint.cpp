// Invalidation, WM_PAINT, device contexts of windows, back buffers and the frame theme.
#include "platform/base/Thread.h"
#include "platform/gui/Dc.h"
#include "platform/gui/DcInternal.h"
#include "platform/gui/Display.h"
#include "platform/gui/GdiInternal.h"
#include "platform/gui/GdiObjects.h"
#include "platform/gui/MessageQueue.h"
#include "platform/gui/Region.h"
#include "platform/gui/WindowHooks.h"
#include "platform/gui/WindowInternal.h"
#include "platform/base/Utf8.h"

#include <algorithm>
#include <mutex>
#include <string>

using namespace platform::gui;

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

std::recursive_mutex& M()
{
  return Manager::Get().lock;
}

// A negative width or height counts as zero and gives an empty region, so callers may pass the
// difference of any two edges. The caller destroys the result.
cairo_region_t* RectRegion(int x, int y, int w, int h)
{
  cairo_rectangle_int_t r{x, y, std::max(w, 0), std::max(h, 0)};
  return cairo_region_create_rectangle(&r);
}

int ClientWidth(const Window* w)
{
  return w->client.right - w->client.left;
}
int ClientHeight(const Window* w)
{
  return w->client.bottom - w->client.top;
}

// Call this after every change of `update` or `internalPaint`, with the lock held. An empty region
// is first turned into null, so a non-null `update` means there is something to paint. The queue's
// paint count then changes only when the answer flips: a first invalidation adds 1, a second one
// adds nothing, and validating everything takes 1 away.
void SetNeedsPaint(Window* w)
{
  if (w->update && cairo_region_is_empty(w->update)) {
    cairo_region_destroy(w->update);
    w->update = nullptr;
  }
  // An internal paint request counts even with no invalid region.
  const bool needs = w->update != nullptr || w->internalPaint;
  if (needs == w->counted || !w->queue)
    return;
  w->counted = needs;
  AdjustPaintCount(*w->queue, needs ? 1 : -1);
}

// A window's rectangle (or its region) in its top-level's buffer.
cairo_region_t* OutlineInBuffer(const Window* w)
{
  const POINT o = WindowOriginInBuffer(w);
  cairo_region_t* r = RectRegion(o.x, o.y, w->Width(), w->Height());
  if (w->shape) {
    // The shape is kept in window coordinates and belongs to the window, so a copy is moved into
    // the buffer.
    cairo_region_t* s = cairo_region_copy(w->shape);
    cairo_region_translate(s, o.x, o.y);
    cairo_region_intersect(r, s);
    cairo_region_destroy(s);
  }
  return r;
}

void SetColor(cairo_t* cr, COLORREF c)
{
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

void FillBox(cairo_t* cr, int x, int y, int w, int h, COLORREF c)
{
  if (w <= 0 || h <= 0)
    return;
  SetColor(cr, c);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
}

// Two-colour edge: top/left in `tl`, bottom/right in `br`, one pixel wide.
void Edge(cairo_t* cr, const RECT& r, COLORREF tl, COLORREF br)
{
  // Right and bottom are exclusive, so the last lines lie at `right - 1` and `bottom - 1`. The
  // `br` lines are drawn last and take the top-right and bottom-left corner pixels.
  const int w = r.right - r.left, h = r.bottom - r.top;
  FillBox(cr, r.left, r.top, w, 1, tl);
  FillBox(cr, r.left, r.top, 1, h, tl);
  FillBox(cr, r.left, r.bottom - 1, w, 1, br);
  FillBox(cr, r.right - 1, r.top, 1, h, br);
}

std::string Utf8(const std::wstring& s)
{
  return platform::ToUtf8(s.data(), s.size());
}

void DrawCaption(cairo_t* cr, const Window* w, const NcMetrics& m, bool active)
{
  const RECT cap = CaptionRect(w);
  if (cap.right <= cap.left)
    return;
  FillBox(cr, cap.left, cap.top, cap.right - cap.left, cap.bottom - cap.top,
          GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
  SetColor(cr, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  // Three fifths of the caption height, but at least 8: a caption of 20 gives a size of 12.
  cairo_set_font_size(cr, std::max(8, m.caption * 3 / 5));
  // The clip keeps a long title from running into the close box. It must be undone before the box
  // is drawn, as the box lies outside it.
  cairo_save(cr);
  const RECT box = CloseBoxRect(w);
  const int textRight = (w->style & WS_SYSMENU) ? box.left - 2 : cap.right - 2;
  cairo_rectangle(cr, cap.left, cap.top, std::max(0, static_cast<int>(textRight - cap.left)),
                  cap.bottom - cap.top);
  cairo_clip(cr);
  cairo_move_to(cr, cap.left + 4, cap.top + m.caption * 0.72);
  cairo_show_text(cr, Utf8(w->text).c_str());
  cairo_restore(cr);
  if (w->style & WS_SYSMENU) {
    FillBox(cr, box.left, box.top, box.right - box.left, box.bottom - box.top, GetSysColor(COLOR_BTNFACE));
    Edge(cr, box, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    SetColor(cr, GetSysColor(COLOR_BTNTEXT));
    cairo_set_line_width(cr, 1.5);
    // The cross keeps a quarter of the box height clear on each side: 4 pixels in a box 16 high.
    const double in = (box.bottom - box.top) / 4.0;
    cairo_move_to(cr, box.left + in, box.top + in);
    cairo_line_to(cr, box.right - in, box.bottom - in);
    cairo_move_to(cr, box.right - in, box.top + in);
    cairo_line_to(cr, box.left + in, box.bottom - in);
    cairo_stroke(cr);
  }
}

// Paints `w`'s own update region (and its children that need it) now.
void PaintNow(HWND hwnd, bool children)
{
  bool needs = false;
  std::vector<HWND> kids;
  {
    // The state and the child list are copied under the lock, and the messages are sent after it
    // is released, since a window procedure must not run with it held. A handler may change the
    // tree meanwhile; each recursive call looks its handle up again and returns if the window is
    // gone.
    Lock lock(M());
    Window* w = Win(hwnd);
    if (!w)
      return;
    // `counted` already says whether there is an update region or an internal paint request.
    // Windows of other threads are not painted from here, though the walk still goes on to their
    // children.
    needs = w->counted && w->threadId == GetCurrentThreadId();
    if (children)
      kids = w->children;
  }
  if (needs)
    SendMessageW(hwnd, WM_PAINT, 0, 0);
  for (HWND c : kids)
    PaintNow(c, true);
}

cairo_region_t* RegionArg(const Window* w, const RECT* rect, HRGN region)
{
  // A region takes precedence over a rectangle, and with neither the whole client area is meant.
  // The result is the caller's own to destroy; it is null when the handle gives no region.
  if (region) {
    cairo_region_t* r = detail::RegionOf(region);
    return r ? cairo_region_copy(r) : nullptr;
  }
  if (rect)
    return RectRegion(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
  return RectRegion(0, 0, ClientWidth(w), ClientHeight(w));
}

} // namespace

namespace platform::gui {

RECT CaptionRect(const Window* w)
{
  const NcMetrics m = NcMetricsOf(w->style, w->exStyle, w->menu != nullptr, w->IsChildStyle());
  if (!m.caption)
    return RECT{0, 0, 0, 0};
  // The last row of the caption height is left out. With a border of 4 and a caption of 19 the bar
  // covers rows 4 to 21, and row 22 separates it from what lies below.
  return RECT{m.border, m.border, w->Width() - m.border, m.border + m.caption - 1};
}

RECT CloseBoxRect(const Window* w)
{
  const RECT cap = CaptionRect(w);
  if (cap.bottom <= cap.top || !(w->style & WS_SYSMENU))
    return RECT{0, 0, 0, 0};
  // The box is 2 pixels wider than high and stays 2 pixels inside the bar. A bar 18 high that ends
  // at x = 296 gives a height of 14, with the box running from x = 278 to 294.
  const int h = cap.bottom - cap.top - 4;
  return RECT{cap.right - 2 - h - 2, cap.top + 2, cap.right - 2, cap.top + 2 + h};
}

void MarkScreenDirty()
{
  // The display thread sleeps until it has something to show: a first change wakes it.
  if (!Manager::Get().screenDirty.exchange(true))
    WakeDisplayThread();
}

// Adds `clientRegion`, or the whole client area when it is null, to the window's update region,
// and with `children` carries it down the tree. A window that is hidden, lies under a hidden
// parent or has redraw turned off collects nothing, and neither do the windows below it.
void InvalidateLocked(Window* w, const cairo_region_t* clientRegion, bool erase, bool children)
{
  if (!w || w->handle == Manager::Get().desktop || !IsVisibleChain(w) || w->redrawOff)
    return;
  cairo_region_t* r = RectRegion(0, 0, ClientWidth(w), ClientHeight(w));
  if (clientRegion)
    cairo_region_intersect(r, clientRegion);
  if (!cairo_region_is_empty(r)) {
    if (!w->update)
      w->update = cairo_region_create();
    cairo_region_union(w->update, r);
    // The erase request is only ever added here: a later call without `erase` does not cancel one
    // that is still pending.
    if (erase)
      w->erase = true;
    SetNeedsPaint(w);
  }
  if (children) {
    for (HWND h : w->children) {
      Window* c = Win(h);
      if (!c || !(c->style & WS_VISIBLE))
        continue;
      cairo_region_t* cr = cairo_region_copy(r);
      // From the parent's client coordinates to the child's: the child's position plus its own
      // frame offset is taken off. For a child at (10, 20) whose client area starts at (2, 2), the
      // parent's point (15, 30) becomes (3, 8).
      cairo_region_translate(cr, -(c->rect.left + c->client.left), -(c->rect.top + c->client.top));
      // The child's whole window seen from its client origin, hence the negative start. The
      // child's frame is marked when any part of the window is touched, as the recursive call
      // covers only its client area.
      cairo_rectangle_int_t outline{-c->client.left, -c->client.top, c->Width(), c->Height()};
      if (cairo_region_contains_rectangle(cr, &outline) != CAIRO_REGION_OVERLAP_OUT)
        c->ncDirty = true;
      InvalidateLocked(c, cr, erase, true);
      cairo_region_destroy(cr);
    }
  }
  cairo_region_destroy(r);
  MarkScreenDirty();
}

void InvalidateAllLocked(Window* w, bool frame)
{
  if (frame)
    w->ncDirty = true;
  InvalidateLocked(w, nullptr, true, true);
}

// A null region validates everything. An internal paint request is left alone, so the window may
// still be counted as waiting for WM_PAINT afterwards.
void ValidateLocked(Window* w, const cairo_region_t* clientRegion)
{
  if (!w->update)
    return;
  if (clientRegion)
    cairo_region_subtract(w->update, clientRegion);
  else
    cairo_region_subtract(w->update, w->update);
  if (cairo_region_is_empty(w->update))
    w->erase = false;
  SetNeedsPaint(w);
}

// Drops every reason to paint for the window and all its descendants. Both reasons must be gone
// before SetNeedsPaint runs, or the queue's count would not go down. Frames marked with `ncDirty`
// stay marked.
void ClearUpdateLocked(Window* w)
{
  if (w->update) {
    cairo_region_destroy(w->update);
    w->update = nullptr;
  }
  w->erase = false;
  w->internalPaint = false;
  SetNeedsPaint(w);
  for (HWND h : w->children)
    if (Window* c = Win(h))
      ClearUpdateLocked(c);
}

// Starts from the full client or window rectangle and cuts pieces off while walking up to the
// top-level window. The caller destroys the result, which may be empty.
cairo_region_t* VisibleRegionLocked(Window* w, bool client, bool clipChildren)
{
  Window* top = TopLevelOf(w);
  const POINT o = client ? ClientOriginInBuffer(w) : WindowOriginInBuffer(w);
  cairo_region_t* r = client ? RectRegion(o.x, o.y, ClientWidth(w), ClientHeight(w))
                             : RectRegion(o.x, o.y, w->Width(), w->Height());
  for (Window* c = w; c; c = Win(c->parent)) {
    if (c->shape) {
      cairo_region_t* s = OutlineInBuffer(c);
      cairo_region_intersect(r, s);
      cairo_region_destroy(s);
    }
    // The walk ends here because each top-level window has a buffer of its own: other top-level
    // windows that overlap it on the screen take nothing away.
    if (c == top)
      break;
    Window* p = Win(c->parent);
    const POINT po = ClientOriginInBuffer(p);
    cairo_rectangle_int_t pc{po.x, po.y, ClientWidth(p), ClientHeight(p)};
    cairo_region_intersect_rectangle(r, &pc);
    if (c->style & WS_CLIPSIBLINGS) {
      // Children are listed topmost first, so the siblings before this window are the ones above
      // it, and the loop can stop at the window itself.
      for (HWND h : p->children) {
        if (h == c->handle)
          break;
        Window* s = Win(h);
        if (s && (s->style & WS_VISIBLE)) {
          cairo_region_t* sr = OutlineInBuffer(s);
          cairo_region_subtract(r, sr);
          cairo_region_destroy(sr);
        }
      }
    }
  }
  // Outlines respect window regions, so the parent may still draw in the corners that a shaped
  // child leaves open.
  if (clipChildren) {
    for (HWND h : w->children) {
      Window* c = Win(h);
      if (c && (c->style & WS_VISIBLE)) {
        cairo_region_t* cr = OutlineInBuffer(c);
        cairo_region_subtract(r, cr);
        cairo_region_destroy(cr);
      }
    }
  }
  return r;
}

// Replaces the buffer when the window's size has changed, so `buffer` must be read after this
// call, not before. The size is at least 1 by 1, which gives even an empty window a surface to
// draw on.
void EnsureBufferLocked(Window* w)
{
  const int width = std::max(w->Width(), 1), height = std::max(w->Height(), 1);
  if (w->buffer && cairo_image_surface_get_width(w->buffer) == width &&
      cairo_image_surface_get_height(w->buffer) == height)
    return;
  cairo_surface_t* fresh = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(fresh);
  // Parts that the old buffer did not cover show the button face colour until the window paints
  // them.
  SetColor(cr, GetSysColor(COLOR_BTNFACE));
  cairo_paint(cr);
  if (w->buffer) { // keep what was drawn where it still fits
    cairo_set_source_surface(cr, w->buffer, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(w->buffer);
  }
  cairo_destroy(cr);
  w->buffer = fresh;
}

void ReleaseBufferLocked(Window* w)
{
  if (w->buffer) {
    cairo_surface_destroy(w->buffer);
    w->buffer = nullptr;
  }
}

void DrawFrameLocked(Window* w, bool active)
{
  Window* top = TopLevelOf(w);
  if (!top || !top->buffer)
    return;
  const NcMetrics m = NcMetricsOf(w->style, w->exStyle, w->menu != nullptr, w->IsChildStyle());
  if (!m.border && !m.edge && !m.caption && !m.menu && !m.vscroll && !m.hscroll)
    return;
  // Children need no clipping here: they are visible only inside the client area, which is cut out
  // next. That cut also protects the contents, as the border step fills the whole window
  // rectangle.
  cairo_region_t* vis = VisibleRegionLocked(w, false, false);
  const POINT co = ClientOriginInBuffer(w);
  cairo_rectangle_int_t clientBox{co.x, co.y, ClientWidth(w), ClientHeight(w)};
  cairo_region_subtract_rectangle(vis, &clientBox);
  cairo_t* cr = cairo_create(top->buffer);
  for (int i = 0; i < cairo_region_num_rectangles(vis); ++i) {
    cairo_rectangle_int_t rr;
    cairo_region_get_rectangle(vis, i, &rr);
    cairo_rectangle(cr, rr.x, rr.y, rr.width, rr.height);
  }
  cairo_clip(cr);
  cairo_region_destroy(vis);
  const POINT o = WindowOriginInBuffer(w);
  cairo_translate(cr, o.x, o.y);
  const int W = w->Width(), H = w->Height();
  if (m.border) {
    FillBox(cr, 0, 0, W, H, GetSysColor(m.border > 1 ? COLOR_BTNFACE : COLOR_WINDOWFRAME));
    if (m.border > 1)
      Edge(cr, RECT{0, 0, W, H}, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_3DDKSHADOW));
  }
  if (m.caption)
    DrawCaption(cr, w, m, active);
  // The parts are stacked from the top: border, caption, menu bar, then the sunken edge around
  // what remains. MenuBarRect adds up the same metrics and must stay in step with this.
  const int inner = m.border + m.caption;
  if (m.menu)
    FillBox(cr, m.border, inner, W - 2 * m.border, m.menu, GetSysColor(COLOR_MENU));
  const RECT edgeBox{m.border, inner + m.menu, W - m.border, H - m.border};
  if (m.edge >= 2) {
    Edge(cr, edgeBox, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    Edge(cr, RECT{edgeBox.left + 1, edgeBox.top + 1, edgeBox.right - 1, edgeBox.bottom - 1},
         GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_BTNFACE));
  } else if (m.edge == 1) {
    Edge(cr, edgeBox, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
  }
  const RECT c = w->client;
  if (m.vscroll)
    FillBox(cr, c.right, c.top, m.vscroll, c.bottom - c.top, GetSysColor(COLOR_SCROLLBAR));
  // The horizontal strip is widened by the vertical bar's width so that the corner between the two
  // bars is filled too.
  if (m.hscroll)
    FillBox(cr, c.left, c.bottom, c.right - c.left + m.vscroll, m.hscroll, GetSysColor(COLOR_SCROLLBAR));
  cairo_destroy(cr);
  // Pending drawing must reach the pixels before anyone reads the surface.
  cairo_surface_flush(top->buffer);
}

// Clears the marks of all windows, not just one, so the caller has to pass the whole returned list
// to PaintFrameExtras; a menu bar or scroll bar left out stays a plain fill until its frame is
// marked again.
std::vector<HWND> DrawPendingFramesLocked()
{
  auto& mgr = Manager::Get();
  Window* active = Win(mgr.active);
  std::vector<HWND> extras;
  for (auto& [h, w] : mgr.windows) {
    if (!w->ncDirty || h == mgr.desktop)
      continue;
    // The mark goes even when the window is not visible; its frame has to be marked again once it
    // can be seen.
    w->ncDirty = false;
    if (!IsVisibleChain(w.get()))
      continue;
    // A child's frame follows its top-level window, so every window inside the active one is drawn
    // as active.
    DrawFrameLocked(w.get(), active && TopLevelOf(w.get()) == active);
    if ((w->menu && !w->IsChildStyle()) || (w->style & (WS_VSCROLL | WS_HSCROLL)))
      extras.push_back(h);
  }
  return extras;
}

void PaintFrameExtras(const std::vector<HWND>& windows)
{
  // Works on a copy, so the hooks run without the hook lock and may themselves replace the hooks.
  const NonClientHooks hooks = GetNonClientHooks();
  if (!hooks.paintMenuBar && !hooks.paintScrollBar)
    return;
  for (HWND h : windows) {
    // The list was made under the manager's lock, which has been released since, so a window may
    // be gone by now.
    if (!IsWindow(h))
      continue;
    HDC dc = GetWindowDC(h);
    const RECT menu = MenuBarRect(h);
    if (hooks.paintMenuBar && menu.right > menu.left)
      hooks.paintMenuBar(h, dc, menu);
    for (int bar : {SB_HORZ, SB_VERT}) {
      const RECT r = ScrollBarRect(h, bar);
      if (hooks.paintScrollBar && r.right > r.left)
        hooks.paintScrollBar(h, dc, bar, r);
    }
    ReleaseDC(h, dc);
  }
}

namespace {
// A lock of its own, apart from the manager's. Like the hooks below, it is created on first use,
// so hooks can be set before main starts, whatever the order of static initialisation.
std::mutex& HookLock()
{
  static std::mutex m;
  return m;
}
NonClientHooks& Hooks()
{
  static NonClientHooks hooks;
  return hooks;
}
} // namespace

void SetNonClientHooks(NonClientHooks hooks)
{
  std::lock_guard<std::mutex> lock(HookLock());
  Hooks() = std::move(hooks);
}

NonClientHooks GetNonClientHooks()
{
  std::lock_guard<std::mutex> lock(HookLock());
  return Hooks();
}

RECT MenuBarRect(HWND hwnd)
{
  Lock lock(M());
  Window* w = Win(hwnd);
  if (!w)
    return RECT{0, 0, 0, 0};
  const NcMetrics m = NcMetricsOf(w->style, w->exStyle, w->menu != nullptr, w->IsChildStyle());
  if (!m.menu)
    return RECT{0, 0, 0, 0};
  const int top = m.border + m.caption;
  // With a border of 4, a caption of 19 and a menu of 20 the bar covers rows 23 to 42.
  return RECT{m.border, top, w->Width() - m.border, top + m.menu};
}

// The bars lie just outside the client rectangle, to its right and below it. The corner between
// them belongs to neither, and a bar the style does not give yields an empty rectangle.
RECT ScrollBarRect(HWND hwnd, int bar)
{
  Lock lock(M());
  Window* w = Win(hwnd);
  if (!w)
    return RECT{0, 0, 0, 0};
  const NcMetrics m = NcMetricsOf(w->style, w->exStyle, w->menu != nullptr, w->IsChildStyle());
  const RECT& c = w->client;
  if (bar == SB_VERT && m.vscroll)
    return RECT{c.right, c.top, c.right + m.vscroll, c.bottom};
  if (bar == SB_HORZ && m.hscroll)
    return RECT{c.left, c.bottom, c.right, c.bottom + m.hscroll};
  return RECT{0, 0, 0, 0};
}

// Only marks the frame; the client area is not invalidated. The drawing happens at the next
// DrawPendingFramesLocked.
void RedrawFrame(HWND hwnd)
{
  RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_NOCHILDREN);
}

HWND FindPaintWindow(DWORD threadId, const std::vector<HWND>* windows)
{
  Lock lock(M());
  std::vector<HWND> todo;
  Window* d = Win(Manager::Get().desktop);
  todo.assign(d->children.rbegin(), d->children.rend());
  while (!todo.empty()) {
    Window* w = Win(todo.back());
    todo.pop_back();
    if (!w)
      continue;
    if (w->counted && w->threadId == threadId &&
        (!windows || std::find(windows->begin(), windows->end(), w->handle) != windows->end())) {
      if (IsVisibleChain(w))
        return w->handle;
      // The window was hidden after it had been invalidated. Its request is dropped so that the
      // queue's paint count falls; otherwise the count would go on promising a WM_PAINT that this
      // search never delivers.
      ClearUpdateLocked(w);
    }
    todo.insert(todo.end(), w->children.rbegin(), w->children.rend());
  }
  return nullptr;
}

} // namespace platform::gui

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps)
{
  if (!ps)
    return nullptr;
  HDC dc = nullptr;
  bool erase = false;
  {
    Lock lock(M());
    Window* w = Win(hwnd);
    Window* top = TopLevelOf(w);
    if (!w || !top) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    EnsureBufferLocked(top);
    // The region is copied and then emptied before any painting starts. Whatever is invalidated
    // while the program paints is therefore kept for another WM_PAINT.
    cairo_region_t* update = w->update ? cairo_region_copy(w->update) : cairo_region_create();
    erase = w->erase;
    w->internalPaint = false;
    if (w->update)
      cairo_region_subtract(w->update, w->update);
    w->erase = false;
    SetNeedsPaint(w);
    cairo_rectangle_int_t ext;
    // The extents are read before the region is moved, since `rcPaint` is in client coordinates
    // and the clip below is in buffer coordinates. Parts hidden by other windows still count
    // towards `rcPaint`; only the clip leaves them out.
    cairo_region_get_extents(update, &ext);
    *ps = PAINTSTRUCT{};
    ps->rcPaint = RECT{ext.x, ext.y, ext.x + ext.width, ext.y + ext.height};
    const POINT o = ClientOriginInBuffer(w);
    cairo_region_translate(update, o.x, o.y);
    cairo_region_t* vis = VisibleRegionLocked(w, true, (w->style & WS_CLIPCHILDREN) != 0);
    cairo_region_intersect(update, vis);
    cairo_region_destroy(vis);
    HRGN clip = detail::NewRegion(update);
    dc = CreateSurfaceDC(top->buffer, o, clip, hwnd);
    DeleteObject(clip);
  }
  // From here on the lock is released, because WM_ERASEBKGND runs the window procedure. EndPaint
  // shows the caret again, so the two calls must be paired.
  HideCaret(hwnd);
  ps->hdc = dc;
  // `fErase` tells the program to erase the background itself: it is TRUE only when an erase was
  // pending and WM_ERASEBKGND returned zero.
  ps->fErase = erase ? !SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) : FALSE;
  MarkScreenDirty();
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps)
{
  // Nothing is validated here, as BeginPaint has already emptied the update region.
  if (ps && ps->hdc)
    DestroySurfaceDC(ps->hdc);
  ShowCaret(hwnd);
  MarkScreenDirty();
  return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
  return RedrawWindow(hwnd, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0u));
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase)
{
  return RedrawWindow(hwnd, nullptr, region, RDW_INVALIDATE | (erase ? RDW_ERASE : 0u));
}

BOOL ValidateRect(HWND hwnd, const RECT* rect)
{
  return RedrawWindow(hwnd, rect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL ValidateRgn(HWND hwnd, HRGN region)
{
  return RedrawWindow(hwnd, nullptr, region, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags)
{
  if (!hwnd) {
    // Without a window every top-level window is redrawn in full, frame included; the rectangle
    // and the region are not used.
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
      RedrawWindow(h, nullptr, nullptr, flags | RDW_FRAME);
    return TRUE;
  }
  {
    Lock lock(M());
    Window* w = Win(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    cairo_region_t* r = RegionArg(w, rect, region);
    if (!r)
      return FALSE;
    // RDW_ALLCHILDREN wins over RDW_NOCHILDREN. With neither, children are included unless the
    // window has WS_CLIPCHILDREN.
    const bool children =
        (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
    if ((flags & RDW_FRAME) && IsVisibleChain(w))
      w->ncDirty = true;
    // The three requests exclude each other in this order: when both are given, RDW_INVALIDATE
    // wins over RDW_VALIDATE.
    if (flags & RDW_INVALIDATE) {
      InvalidateLocked(w, r, (flags & RDW_ERASE) != 0, children);
      if (flags & RDW_INTERNALPAINT) {
        w->internalPaint = IsVisibleChain(w);
        SetNeedsPaint(w);
      }
    } else if (flags & RDW_VALIDATE) {
      // Null instead of the client rectangle, so that validating everything also drops invalid
      // parts that lie outside the present client area, for instance after the window has shrunk.
      ValidateLocked(w, (rect || region) ? r : nullptr);
      if (flags & RDW_NOINTERNALPAINT) {
        w->internalPaint = false;
        SetNeedsPaint(w);
      }
    } else if (flags & RDW_INTERNALPAINT) {
      w->internalPaint = IsVisibleChain(w);
      SetNeedsPaint(w);
    }
    cairo_region_destroy(r);
  }
  MarkScreenDirty();
  // Runs after the lock is released, as it sends messages. Both flags lead to a full WM_PAINT for
  // the windows of this thread that wait for one.
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW))
    PaintNow(hwnd, !(flags & RDW_NOCHILDREN));
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd)
{
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  PaintNow(hwnd, true);
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL)
{
  Lock lock(M());
  Window* w = Win(hwnd);
  if (!w)
    return FALSE;
  RECT out{0, 0, 0, 0};
  if (w->update) {
    cairo_rectangle_int_t ext;
    cairo_region_get_extents(w->update, &ext);
    out = RECT{ext.x, ext.y, ext.x + ext.width, ext.y + ext.height};
  }
  if (rect)
    *rect = out;
  // True only when something is invalid; a window that waits for an internal paint alone gives
  // FALSE and an empty rectangle.
  return out.right > out.left && out.bottom > out.top;
}

int GetUpdateRgn(HWND hwnd, HRGN region, BOOL)
{
  Lock lock(M());
  Window* w = Win(hwnd);
  cairo_region_t* dst = region ? detail::RegionOf(region) : nullptr;
  if (!w || !dst)
    return ERROR;
  // The handle stays the caller's, so its region is emptied and refilled in place. What it held
  // before is lost.
  cairo_region_subtract(dst, dst);
  if (w->update)
    cairo_region_union(dst, w->update);
  return detail::RegionComplexity(dst);
}

BOOL LockWindowUpdate(HWND)
{
  return TRUE;
}

HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags)
{
  if (!hwnd)
    return CreateSurfaceDC(ScreenSurface(), POINT{0, 0}, nullptr, nullptr);
  Lock lock(M());
  Window* w = Win(hwnd);
  Window* top = TopLevelOf(w);
  if (!w || !top || hwnd == Manager::Get().desktop) {
    if (hwnd == Manager::Get().desktop)
      return CreateSurfaceDC(ScreenSurface(), POINT{0, 0}, nullptr, hwnd);
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  EnsureBufferLocked(top);
  const bool window = (flags & DCX_WINDOW) != 0;
  const bool clipChildren = (flags & DCX_CLIPCHILDREN) || (w->style & WS_CLIPCHILDREN);
  cairo_region_t* vis = VisibleRegionLocked(w, !window, clipChildren);
  // The caller's region counts only with one of these two flags; when both are set, intersecting
  // wins.
  if (clip && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) {
    if (cairo_region_t* c = detail::RegionOf(clip)) {
      cairo_region_t* local = cairo_region_copy(c); // screen coordinates
      const POINT t = WindowOriginScreen(top);
      // The buffer starts at the top-level window's corner. With that window at (100, 50), the
      // screen point (130, 90) becomes (30, 40).
      cairo_region_translate(local, -t.x, -t.y);
      if (flags & DCX_INTERSECTRGN)
        cairo_region_intersect(vis, local);
      else
        cairo_region_subtract(vis, local);
      cairo_region_destroy(local);
    }
  }
  const POINT o = window ? WindowOriginInBuffer(w) : ClientOriginInBuffer(w);
  HRGN h = detail::NewRegion(vis);
  HDC dc = CreateSurfaceDC(top->buffer, o, h, hwnd);
  DeleteObject(h);
  return dc;
}

HDC GetDC(HWND hwnd)
{
  return GetDCEx(hwnd, nullptr, 0);
}

HDC GetWindowDC(HWND hwnd)
{
  return GetDCEx(hwnd, nullptr, DCX_WINDOW);
}

int ReleaseDC(HWND, HDC dc)
{
  if (!dc)
    return 0;
  DestroySurfaceDC(dc);
  // Drawing through the device context does not itself mark the screen in this code, so the end of
  // its use does.
  MarkScreenDirty();
  return 1;
}

HWND WindowFromDC(HDC dc)
{
  return WindowOfDC(dc);
}

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                   LPRECT updateRect, UINT flags)
{
  std::vector<HWND> kids;
  int result = NULLREGION;
  {
    Lock lock(M());
    Window* w = Win(hwnd);
    Window* top = TopLevelOf(w);
    if (!w || !top || !top->buffer)
      return ERROR;
    RECT area{0, 0, ClientWidth(w), ClientHeight(w)};
    if (scroll)
      IntersectRect(&area, &area, scroll);
    if (clip)
      IntersectRect(&area, &area, clip);
    const POINT o = ClientOriginInBuffer(w);
    // Move the pixels of the area by (dx, dy), clipped to the area.
    cairo_surface_flush(top->buffer);
    // Source and target overlap in the same surface, so the pixels are read from a copy.
    cairo_surface_t* copy =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, cairo_image_surface_get_width(top->buffer),
                                   cairo_image_surface_get_height(top->buffer));
    cairo_t* cc = cairo_create(copy);
    cairo_set_source_surface(cc, top->buffer, 0, 0);
    cairo_paint(cc);
    cairo_destroy(cc);
    cairo_t* cr = cairo_create(top->buffer);
    cairo_rectangle(cr, o.x + area.left, o.y + area.top, area.right - area.left, area.bottom - area.top);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // Each pixel (x, y) takes the copy's (x - dx, y - dy): with dy = -10, row 0 of the buffer
    // shows the old row 10.
    cairo_set_source_surface(cr, copy, dx, dy);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(copy);
    // What was uncovered.
    cairo_region_t* uncovered =
        RectRegion(area.left, area.top, area.right - area.left, area.bottom - area.top);
    cairo_rectangle_int_t moved{area.left + dx, area.top + dy, area.right - area.left,
                                area.bottom - area.top};
    // For an area 100 wide and 80 high with dy = -10, the moved area spans rows -10 to 69, which
    // leaves rows 70 to 79 uncovered.
    cairo_region_subtract_rectangle(uncovered, &moved);
    // This must come before the uncovered part is added, or that part would be shifted as well.
    if (w->update) // pending invalid parts move with the contents
      cairo_region_translate(w->update, dx, dy);
    if (flags & SW_INVALIDATE)
      InvalidateLocked(w, uncovered, (flags & SW_ERASE) != 0, false);
    if (update)
      if (cairo_region_t* u = detail::RegionOf(update)) {
        cairo_region_subtract(u, u);
        cairo_region_union(u, uncovered);
      }
    cairo_rectangle_int_t ext;
    cairo_region_get_extents(uncovered, &ext);
    if (updateRect)
      *updateRect = RECT{ext.x, ext.y, ext.x + ext.width, ext.y + ext.height};
    result = detail::RegionComplexity(uncovered);
    cairo_region_destroy(uncovered);
    if ((flags & SW_SCROLLCHILDREN))
      kids = w->children;
  }
  // Children are moved without the lock, since SetWindowPos sends messages. Their screen positions
  // are first turned into the parent's client coordinates, which SetWindowPos expects for a child.
  for (HWND c : kids) {
    RECT r;
    GetWindowRect(c, &r);
    POINT p{r.left, r.top};
    ScreenToClient(hwnd, &p);
    SetWindowPos(c, nullptr, p.x + dx, p.y + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  MarkScreenDirty();
  return result;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip)
{
  // Children move along only when the whole client area scrolls, that is, when no `scroll`
  // rectangle is given.
  const UINT flags = SW_INVALIDATE | SW_ERASE | (scroll ? 0u : static_cast<UINT>(SW_SCROLLCHILDREN));
  return ScrollWindowEx(hwnd, dx, dy, scroll, clip, nullptr, nullptr, flags) != ERROR;
}

BOOL PrintWindow(HWND hwnd, HDC dc, UINT flags)
{
  if (!IsWindow(hwnd) || !dc)
    return FALSE;
  // The copy below is taken from the buffer, so pending client painting and frames must be
  // finished first.
  UpdateWindow(hwnd);
  std::vector<HWND> extras;
  {
    Lock lock(M());
    extras = DrawPendingFramesLocked();
  }
  PaintFrameExtras(extras);
  RECT r{};
  const bool clientOnly = (flags & PW_CLIENTONLY) != 0;
  if (clientOnly) {
    GetClientRect(hwnd, &r);
  } else {
    GetWindowRect(hwnd, &r);
    // A window DC has its origin at the window's corner. Moving the rectangle there makes `right`
    // and `bottom` the width and height that BitBlt needs.
    OffsetRect(&r, -r.left, -r.top);
  }
  HDC src = clientOnly ? GetDC(hwnd) : GetWindowDC(hwnd);
  const BOOL ok = BitBlt(dc, 0, 0, r.right, r.bottom, src, 0, 0, SRCCOPY);
  ReleaseDC(hwnd, src);
  return ok;
}
