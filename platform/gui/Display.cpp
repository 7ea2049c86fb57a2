// The display: choosing the back end, the screen surface and composing it.
#include "platform/gui/Display.h"

#include "platform/base/Thread.h"
#include "platform/gui/DcInternal.h"
#include "platform/gui/GdiObjects.h"
#include "platform/gui/MessageQueue.h"
#include "platform/gui/WindowInternal.h"
#include "platform/gui/backend/SdlDisplay.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

using namespace platform::gui;

namespace {

struct DisplayState {
  std::recursive_mutex lock;
  std::unique_ptr<DisplayBackend> backend;
  cairo_surface_t* screen = nullptr;
  std::atomic<DWORD> thread{0};
  // A frame was composed (for a screenshot, say) that the back end has not shown yet.
  std::atomic<bool> unpresented{false};
  // The back end is pumped by the display thread (it has events).
  std::atomic<bool> pumped{false};
  // The back end signalled events that the display thread has not pumped yet.
  std::atomic<bool> eventsWaiting{false};
  // Windows holding the quiet answer (HoldQuietAnswer), and how many holds were let go so far.
  std::atomic<int> quietHolds{0};
  std::atomic<std::uint64_t> quietReleases{0};
  // The display thread's own: whether it has found the question being answered with nothing
  // else left to do, and the holds and releases then. The answer waits for as many releases as
  // there were holds then: for the redraws owed when the question came, not for those that a
  // view asked to redraw again and again keeps owing.
  bool questionSeen = false;
  int heldAtQuestion = 0;
  std::uint64_t releasesAtQuestion = 0;
  // When the last frame was shown, and when the back end wants pumping again after events.
  std::atomic<std::int64_t> lastFrame{0};
  std::atomic<std::int64_t> repumpAt{INT64_MAX};
};

// A busy queue does not compose after every message: at most one frame per this many ms.
constexpr std::int64_t kFrameMs = 15;
// After events a back end is pumped once more this much later, even if nothing else comes
// (a desktop applies some changes, keyboard focus among them, a moment after their event).
constexpr std::int64_t kRepumpMs = 250;

DisplayState& D()
{
  static auto* state = new DisplayState; // lives to the end of the process
  return *state;
}

void MakeScreen(int width, int height)
{
  cairo_surface_t* old = D().screen;
  D().screen = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(width, 1), std::max(height, 1));
  SetScreenSurface(D().screen);
  if (old)
    cairo_surface_destroy(old);
  MarkScreenDirty();
}

std::unique_ptr<DisplayBackend> Choose()
{
  int w = 0, h = 0;
  const char* sizeText = std::getenv("VELMORA_SCREEN");
  const bool sized = sizeText && ParseScreenSize(sizeText, w, h);
  const char* which = std::getenv("VELMORA_DISPLAY");
  const bool wantSdl = which
                           ? std::strcmp(which, "sdl") == 0
                           : (std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr);
  const bool forbidSdl = which && std::strcmp(which, "headless") == 0;
  if (wantSdl && !forbidSdl) {
    std::string why;
    if (auto sdl = CreateSdlDisplay(sized ? w : 0, sized ? h : 0, true, &why))
      return sdl;
    std::fprintf(stderr, "Velmora: the display could not be opened (%s)\n", why.c_str());
    // Asked for a window by name, the program would otherwise run on, unseen, with nothing to
    // show for it: it ends at once, as a program that cannot open its display does.
    if (which) {
      std::fflush(stderr);
      std::_Exit(kNoDisplayExitStatus);
    }
  }
  return std::make_unique<HeadlessDisplay>(sized ? w : 1024, sized ? h : 768);
}

void SetRgb(cairo_t* cr, COLORREF c)
{
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// A copy of a buffer whose pixels of the key colour are transparent.
cairo_surface_t* KeyedCopy(cairo_surface_t* buffer, COLORREF key)
{
  cairo_surface_flush(buffer);
  const int w = cairo_image_surface_get_width(buffer), h = cairo_image_surface_get_height(buffer);
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  const std::uint32_t k = (GetRValue(key) << 16) | (GetGValue(key) << 8) | GetBValue(key);
  const int si = cairo_image_surface_get_stride(buffer), so = cairo_image_surface_get_stride(out);
  const unsigned char* src = cairo_image_surface_get_data(buffer);
  unsigned char* dst = cairo_image_surface_get_data(out);
  for (int y = 0; y < h; ++y) {
    const auto* s = reinterpret_cast<const std::uint32_t*>(src + y * si);
    auto* d = reinterpret_cast<std::uint32_t*>(dst + y * so);
    for (int x = 0; x < w; ++x)
      d[x] = (s[x] & 0xFFFFFF) == k ? 0 : (s[x] | 0xFF000000u);
  }
  cairo_surface_mark_dirty(out);
  return out;
}

void ComposeWindow(cairo_t* cr, Window* w)
{
  if (!w->buffer || !(w->style & WS_VISIBLE) || (w->style & WS_MINIMIZE))
    return;
  cairo_save(cr);
  if (w->shape) {
    for (int i = 0; i < cairo_region_num_rectangles(w->shape); ++i) {
      cairo_rectangle_int_t r;
      cairo_region_get_rectangle(w->shape, i, &r);
      cairo_rectangle(cr, w->rect.left + r.x, w->rect.top + r.y, r.width, r.height);
    }
    cairo_clip(cr);
  }
  cairo_surface_t* source = w->buffer;
  const bool layered = (w->exStyle & WS_EX_LAYERED) != 0;
  if (layered && (w->layeredFlags & LWA_COLORKEY))
    source = KeyedCopy(w->buffer, w->colorKey);
  cairo_set_source_surface(cr, source, w->rect.left, w->rect.top);
  if (layered && (w->layeredFlags & LWA_ALPHA))
    cairo_paint_with_alpha(cr, w->alpha / 255.0);
  else
    cairo_paint(cr);
  if (source != w->buffer)
    cairo_surface_destroy(source);
  cairo_restore(cr);
}

void ComposeCaret(cairo_t* cr)
{
  const CaretState& c = Manager::Get().caret;
  Window* w = Win(c.hwnd);
  if (!w || c.hideCount > 0 || !IsVisibleChain(w))
    return;
  const POINT o = ClientOriginScreen(w);
  cairo_save(cr);
  const RECT client = w->client;
  const POINT wo = WindowOriginScreen(w);
  cairo_rectangle(cr, wo.x + client.left, wo.y + client.top, client.right - client.left,
                  client.bottom - client.top);
  cairo_clip(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
  cairo_set_source_rgb(cr, c.grey ? 0.5 : 1.0, c.grey ? 0.5 : 1.0, c.grey ? 0.5 : 1.0);
  cairo_rectangle(cr, o.x + c.pos.x, o.y + c.pos.y, c.width, c.height);
  cairo_fill(cr);
  cairo_restore(cr);
}

} // namespace

namespace platform::gui {

bool ParseScreenSize(const char* text, int& width, int& height)
{
  int w = 0, h = 0;
  char extra = 0;
  if (!text || std::sscanf(text, "%dx%d%c", &w, &h, &extra) != 2)
    return false;
  if (w < 1 || h < 1 || w > 16384 || h > 16384)
    return false;
  width = w;
  height = h;
  return true;
}

void AnnounceActiveCaption()
{
  std::wstring caption;
  {
    std::lock_guard<std::recursive_mutex> lock(Manager::Get().lock);
    if (Window* w = Win(Manager::Get().active))
      caption = w->text;
  }
  std::lock_guard<std::recursive_mutex> lock(D().lock);
  if (D().backend)
    D().backend->ShowActiveCaption(caption);
}

DisplayBackend& Display()
{
  std::lock_guard<std::recursive_mutex> lock(D().lock);
  if (!D().backend) {
    D().backend = Choose();
    D().pumped = D().backend->NeedsPolling();
    D().thread = GetCurrentThreadId();
    const SIZE s = D().backend->ScreenSize();
    MakeScreen(s.cx, s.cy);
  }
  return *D().backend;
}

void UseDisplay(std::unique_ptr<DisplayBackend> backend)
{
  {
    std::lock_guard<std::recursive_mutex> lock(D().lock);
    D().backend = std::move(backend);
    D().pumped = D().backend->NeedsPolling();
    D().eventsWaiting = false;
    D().repumpAt = INT64_MAX;
    D().thread = GetCurrentThreadId();
    const SIZE s = D().backend->ScreenSize();
    MakeScreen(s.cx, s.cy);
  }
  RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

void UseHeadlessDisplay(int width, int height)
{
  UseDisplay(std::make_unique<HeadlessDisplay>(width, height));
}

DWORD DisplayThreadId()
{
  return D().thread.load();
}

void OnScreenResized(int width, int height)
{
  std::lock_guard<std::recursive_mutex> lock(D().lock);
  MakeScreen(width, height);
}

void ComposeScreen()
{
  Display();
  // The screen is held by reference so the display lock is not held with the manager's.
  cairo_surface_t* screen = nullptr;
  {
    std::lock_guard<std::recursive_mutex> dlock(D().lock);
    screen = cairo_surface_reference(D().screen);
  }
  std::vector<HWND> extras;
  {
    std::lock_guard<std::recursive_mutex> lock(Manager::Get().lock);
    extras = DrawPendingFramesLocked();
  }
  PaintFrameExtras(extras);
  {
    std::lock_guard<std::recursive_mutex> lock(Manager::Get().lock);
    Manager::Get().screenDirty.store(false);
    D().unpresented.store(true);
    DrawPendingFramesLocked();
    cairo_t* cr = cairo_create(screen);
    SetRgb(cr, GetSysColor(COLOR_DESKTOP));
    cairo_paint(cr);
    Window* desk = Win(Manager::Get().desktop);
    for (auto it = desk->children.rbegin(); it != desk->children.rend(); ++it)
      if (Window* w = Win(*it))
        ComposeWindow(cr, w);
    ComposeCaret(cr);
    cairo_destroy(cr);
  }
  cairo_surface_flush(screen);
  cairo_surface_destroy(screen);
}

bool SaveScreenPng(const char* path)
{
  ComposeScreen();
  std::lock_guard<std::recursive_mutex> lock(D().lock);
  return cairo_surface_write_to_png(D().screen, path) == CAIRO_STATUS_SUCCESS;
}

void ServiceDisplay()
{
  DisplayBackend* backend = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(D().lock);
    backend = D().backend.get();
  }
  if (!backend || !backend->NeedsPolling())
    return;
  // Cleared before pumping: a signal from now on is for events this pump may not see.
  D().eventsWaiting.store(false);
  std::int64_t now = NowMs();
  if (backend->Pump())
    D().repumpAt.store(now + kRepumpMs);
  else if (now >= D().repumpAt.load())
    D().repumpAt.store(INT64_MAX);
  // A frame composed by someone else (a screenshot) is shown too: it cleared the change.
  const bool dirty = Manager::Get().screenDirty.load();
  if ((dirty || D().unpresented.load()) && now - D().lastFrame.load() >= kFrameMs) {
    D().lastFrame.store(now);
    if (dirty)
      ComposeScreen();
    {
      std::lock_guard<std::recursive_mutex> lock(D().lock);
      D().unpresented.store(false);
      backend->Present(D().screen);
    }
    // Showing a frame may have read events from the desktop on the way (a round trip).
    if (backend->Pump())
      D().repumpAt.store(NowMs() + kRepumpMs);
  }
}

std::int64_t DisplayDeadline()
{
  if (!D().pumped.load())
    return INT64_MAX;
  std::int64_t due = D().repumpAt.load();
  if (Manager::Get().screenDirty.load() || D().unpresented.load())
    due = std::min(due, D().lastFrame.load() + kFrameMs);
  return due;
}

void AnswerQuietWhenIdle()
{
  // The question is the display thread's (its pump took it), and so is the answer.
  if (D().thread.load() != GetCurrentThreadId())
    return;
  DisplayBackend* backend = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(D().lock);
    backend = D().backend.get();
  }
  if (!backend || !backend->QuietAsked()) {
    D().questionSeen = false;
    return;
  }
  if (D().eventsWaiting.load() || Manager::Get().screenDirty.load() || D().unpresented.load())
    return;
  auto queue = QueueOfThread(GetCurrentThreadId());
  if (queue && queue->HasMessages(QS_ALLINPUT | QS_SENDMESSAGE))
    return;
  const int held = D().quietHolds.load();
  const std::uint64_t released = D().quietReleases.load();
  if (!D().questionSeen) {
    D().questionSeen = true;
    D().heldAtQuestion = held;
    D().releasesAtQuestion = released;
  }
  if (held > 0 && released - D().releasesAtQuestion < static_cast<std::uint64_t>(D().heldAtQuestion))
    return;
  D().questionSeen = false;
  backend->AnswerQuiet();
}

void HoldQuietAnswer(bool hold)
{
  if (hold) {
    D().quietHolds.fetch_add(1);
    return;
  }
  // A release without its hold changes nothing rather than leave the count below zero.
  int holds = D().quietHolds.load();
  while (holds > 0 && !D().quietHolds.compare_exchange_weak(holds, holds - 1)) {
  }
  if (holds > 0)
    D().quietReleases.fetch_add(1);
}

bool QuietAnswerHeld()
{
  return D().quietHolds.load() > 0;
}

void SignalDisplayEvents()
{
  D().eventsWaiting.store(true);
  WakeDisplayThread();
}

bool DisplayEventsWaiting()
{
  return D().eventsWaiting.load();
}

void RequestPresent()
{
  D().unpresented.store(true);
  WakeDisplayThread();
}

void WakeDisplayThread()
{
  if (const DWORD thread = D().thread.load())
    if (auto queue = QueueOfThread(thread))
      queue->Wake();
}

cairo_surface_t* WindowBuffer(HWND topLevel)
{
  std::lock_guard<std::recursive_mutex> lock(Manager::Get().lock);
  Window* w = Win(topLevel);
  if (!w || !IsTopLevel(w))
    return nullptr;
  PaintFrameExtras(DrawPendingFramesLocked());
  if (w->buffer)
    cairo_surface_flush(w->buffer);
  return w->buffer;
}

} // namespace platform::gui
