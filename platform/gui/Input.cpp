// Pointer and keyboard input: routing, key state, synthesised input.
#include "platform/gui/Input.h"

#include "platform/base/WinTime.h"
#include "platform/gui/Display.h"
#include "platform/gui/MessageQueue.h"
#include "platform/gui/Region.h"
#include "platform/gui/WindowInternal.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

using namespace platform::gui;

namespace {

// Turns injected mouse and key events into window messages and keeps the key, click, hover and
// cursor state that the public calls report. InjectMouse records the position and button, offers
// the event to a running caption or border drag, picks the window by capture or hit test, then
// activates, sets the cursor and queues the message. RoutePointerMessage can aim a queued message
// again if the capture has changed since. The shared state sits behind one non-recursive mutex, so
// the code here sends and posts messages after releasing it. A Click remembers the last press for
// double click detection.
struct Click {
  int button = -1;
  DWORD time = 0;
  POINT pt{};
  HWND hwnd = nullptr;
};

// `lock` guards everything except `cursor`, which is atomic and can be read with or without the
// lock held.
struct InputState {
  std::mutex lock;
  // State as injected, updated at once. In both tables bit 0x80 means down and bit 0x01 is the
  // toggle.
  BYTE async[256] = {};
  // State as seen through messages, updated by ApplyInputToKeyState, so it can lag behind `async`.
  BYTE sync[256] = {};
  Click last;
  // The window the pointer was last seen over; TrackMouseEvent compares against it.
  HWND hover = nullptr;
  bool hoverClient = false;
  // The one window waiting for a leave message, or null. It is cleared when the message is posted,
  // so each request gives one message.
  HWND leave = nullptr;
  bool leaveNonClient = false;
  HWND hoverTrack = nullptr; // TME_HOVER
  bool hoverNonClient = false;
  UINT hoverTime = 400;
  POINT hoverAnchor{};
  UINT doubleClickTime = 500;
  bool swapped = false;
  std::function<void(UINT)> beep;
  // Both coordinates share one word, so a reader cannot get x from one move and y from another.
  std::atomic<std::uint64_t> cursor{0};
};

InputState& S()
{
  static auto* state = new InputState; // lives to the end of the process
  return *state;
}

std::uint64_t Pack(int x, int y)
{
  // Going through uint32 stops a negative y from spreading its sign into the x half: (-1, 5) packs
  // to 0xFFFFFFFF00000005.
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(y);
}

POINT CursorNow()
{
  const std::uint64_t p = S().cursor.load();
  // The int32 casts bring the sign back, for positions left of or above the origin.
  return POINT{static_cast<LONG>(static_cast<std::int32_t>(p >> 32)),
               static_cast<LONG>(static_cast<std::int32_t>(p & 0xFFFFFFFFu))};
}

int Generic(int vk)
{
  switch (vk) {
  case VK_LSHIFT:
  case VK_RSHIFT:
    return VK_SHIFT;
  case VK_LCONTROL:
  case VK_RCONTROL:
    return VK_CONTROL;
  case VK_LMENU:
  case VK_RMENU:
    return VK_MENU;
  default:
    return vk;
  }
}

// The toggle flips only when the key goes from up to down, so repeats leave it alone. From 0x00, a
// press gives 0x81, a repeat 0x81, the release 0x01, the next press 0x80 and its release 0x00.
void SetKey(BYTE* table, int vk, bool down)
{
  vk &= 0xFF;
  if (down && !(table[vk] & 0x80))
    table[vk] ^= 0x01; // toggles on each press
  table[vk] = static_cast<BYTE>(down ? (table[vk] | 0x80) : (table[vk] & ~0x80));
}

// Takes the state lock itself, so it must not be called with the lock held. Shift and Ctrl are
// read from the generic entries, which InjectKey keeps in step with the left and right keys.
WPARAM MkFlags()
{
  std::lock_guard<std::mutex> lock(S().lock);
  const BYTE* a = S().async;
  WPARAM mk = 0;
  if (a[VK_LBUTTON] & 0x80)
    mk |= MK_LBUTTON;
  if (a[VK_RBUTTON] & 0x80)
    mk |= MK_RBUTTON;
  if (a[VK_MBUTTON] & 0x80)
    mk |= MK_MBUTTON;
  if (a[VK_SHIFT] & 0x80)
    mk |= MK_SHIFT;
  if (a[VK_CONTROL] & 0x80)
    mk |= MK_CONTROL;
  return mk;
}

struct ButtonInfo {
  UINT message; // client message (WM_MOUSEMOVE for a move)
  int vk;       // 0 for a move
  bool down;
};

ButtonInfo InfoOf(MouseEvent e)
{
  switch (e) {
  case MouseEvent::LeftDown:
    return {WM_LBUTTONDOWN, VK_LBUTTON, true};
  case MouseEvent::LeftUp:
    return {WM_LBUTTONUP, VK_LBUTTON, false};
  case MouseEvent::RightDown:
    return {WM_RBUTTONDOWN, VK_RBUTTON, true};
  case MouseEvent::RightUp:
    return {WM_RBUTTONUP, VK_RBUTTON, false};
  case MouseEvent::MiddleDown:
    return {WM_MBUTTONDOWN, VK_MBUTTON, true};
  case MouseEvent::MiddleUp:
    return {WM_MBUTTONUP, VK_MBUTTON, false};
  default:
    return {WM_MOUSEMOVE, 0, false};
  }
}

LPARAM ScreenParam(int x, int y)
{
  // Each coordinate is cut to 16 bits, so a receiver must read the halves as signed: -5 travels as
  // 0xFFFB.
  return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
}

// The window under the pointer after WM_NCHITTEST (HTTRANSPARENT passes the point on).
HWND HitTarget(POINT pt, int& hit)
{
  // Windows that answered HTTRANSPARENT are skipped in the next lookup. After 16 of them the
  // search gives up and the point counts as over no window.
  std::vector<HWND> skip;
  for (int i = 0; i < 16; ++i) {
    HWND h = WindowAtPoint(pt, skip);
    if (!h)
      return nullptr;
    hit = static_cast<int>(SendMessageW(h, WM_NCHITTEST, 0, ScreenParam(pt.x, pt.y)));
    // The window may have been destroyed while it handled the hit test. `hit` has a meaning for
    // callers only when a window is returned.
    if (hit != HTTRANSPARENT)
      return IsWindow(h) ? h : nullptr;
    skip.push_back(h);
  }
  return nullptr;
}

void UpdateLeaveTracking(HWND target, bool client)
{
  HWND post = nullptr;
  bool nonClient = false;
  {
    std::lock_guard<std::mutex> lock(S().lock);
    S().hover = target;
    S().hoverClient = client;
    // The second test is true when the pointer is in the other area of the same window: tracking
    // the client area (leaveNonClient false) ends once `client` is false.
    if (S().leave && (S().leave != target || S().leaveNonClient == client)) {
      post = S().leave;
      nonClient = S().leaveNonClient;
      S().leave = nullptr;
    }
  }
  // Posted after the lock is released, from the copies taken under it.
  if (post)
    PostMessageW(post, nonClient ? 0x02A2u /* WM_NCMOUSELEAVE */ : static_cast<UINT>(WM_MOUSELEAVE), 0, 0);
}

constexpr UINT kNcMouseHover = 0x02A0; // WM_NCMOUSEHOVER

void ArmHoverAt(HWND hwnd, bool nonClient, UINT ms, POINT screen)
{
  POINT p = screen;
  // The client hover message carries client coordinates; the non-client one keeps screen
  // coordinates.
  if (!nonClient)
    ScreenToClient(hwnd, &p);
  const LPARAM lp = MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
  ArmHover(hwnd, nonClient ? kNcMouseHover : static_cast<UINT>(WM_MOUSEHOVER), ms, 0, lp);
}

// The pointer moved over `target`: hover tracking restarts when it left the hover
// rectangle, and ends when it left the window or the message was given.
void UpdateHoverTracking(HWND target, bool client, POINT pt)
{
  HWND tracked = nullptr;
  bool nonClient = false;
  UINT ms = 0;
  POINT anchor{};
  {
    std::lock_guard<std::mutex> lock(S().lock);
    tracked = S().hoverTrack;
    nonClient = S().hoverNonClient;
    ms = S().hoverTime;
    anchor = S().hoverAnchor;
  }
  if (!tracked)
    return;
  // `client != nonClient` means that the pointer is in the area being tracked.
  const bool inside = target == tracked && client != nonClient;
  if (!inside || !HoverPending(tracked)) {
    CancelHover(tracked);
    std::lock_guard<std::mutex> lock(S().lock);
    S().hoverTrack = nullptr;
    return;
  }
  // Within this distance of the anchor nothing is armed again, so small movements do not postpone
  // the hover.
  const int half = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
  if (std::abs(pt.x - anchor.x) > half || std::abs(pt.y - anchor.y) > half) {
    {
      std::lock_guard<std::mutex> lock(S().lock);
      S().hoverAnchor = pt;
    }
    ArmHoverAt(tracked, nonClient, ms, pt);
  }
}

// Also records the press, so it must be called for each press that could start a double click,
// whatever the window's class.
bool IsDoubleClick(const ButtonInfo& b, HWND target, POINT pt, DWORD now)
{
  std::lock_guard<std::mutex> lock(S().lock);
  Click& c = S().last;
  // The unsigned difference stays right when the tick count wraps: now 5 and time 0xFFFFFFFB are
  // 10 ms apart. The initial button -1 matches no key code.
  const bool dbl = c.button == b.vk && c.hwnd == target && now - c.time <= S().doubleClickTime &&
                   std::abs(pt.x - c.pt.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                   std::abs(pt.y - c.pt.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
  // Forgetting the click after a double makes a third quick press start a new pair instead of a
  // second double click.
  if (dbl)
    c = Click{};
  else
    c = Click{b.vk, now, pt, target};
  return dbl;
}

bool ClassWantsDoubleClicks(HWND hwnd)
{
  return (GetClassLongPtrW(hwnd, GCL_STYLE) & CS_DBLCLKS) != 0;
}

// Moves or sizes the window of a caption drag or border drag.
void TrackMove(const NcTrack& t, POINT pt)
{
  const int dx = pt.x - t.start.x, dy = pt.y - t.start.y;
  // Each step starts from the rectangle at the beginning of the drag, so moves that were clamped
  // or skipped leave no drift.
  RECT r = t.startRect;
  const int minW = t.minSize.x, minH = t.minSize.y;
  switch (t.hit) {
  case HTCAPTION:
    OffsetRect(&r, dx, dy);
    break;
  case HTLEFT:
    // Only the dragged edge moves and it stops at the minimum size: with 100 to 400, a minimum of
    // 120 and dx 250, left becomes min(350, 280) = 280.
    r.left = std::min<LONG>(r.left + dx, r.right - minW);
    break;
  case HTRIGHT:
    r.right = std::max<LONG>(r.right + dx, r.left + minW);
    break;
  case HTTOP:
    r.top = std::min<LONG>(r.top + dy, r.bottom - minH);
    break;
  case HTBOTTOM:
    r.bottom = std::max<LONG>(r.bottom + dy, r.top + minH);
    break;
  case HTTOPLEFT:
    r.left = std::min<LONG>(r.left + dx, r.right - minW);
    r.top = std::min<LONG>(r.top + dy, r.bottom - minH);
    break;
  case HTTOPRIGHT:
    r.right = std::max<LONG>(r.right + dx, r.left + minW);
    r.top = std::min<LONG>(r.top + dy, r.bottom - minH);
    break;
  case HTBOTTOMLEFT:
    r.left = std::min<LONG>(r.left + dx, r.right - minW);
    r.bottom = std::max<LONG>(r.bottom + dy, r.top + minH);
    break;
  case HTBOTTOMRIGHT:
    r.right = std::max<LONG>(r.right + dx, r.left + minW);
    r.bottom = std::max<LONG>(r.bottom + dy, r.top + minH);
    break;
  // Other hits, such as HTCLOSE, are tracked only for their release; moving the pointer changes
  // nothing.
  default:
    return;
  }
  if (t.hit != HTCAPTION) { // the far edges stop at the largest size the window allows
    // For the right edge: 100 to 400 dragged by 600 is 900 wide; with a maximum of 800 the right
    // edge goes back from 1000 to 900.
    if (r.right - r.left > t.maxSize.x)
      (t.hit == HTLEFT || t.hit == HTTOPLEFT || t.hit == HTBOTTOMLEFT ? r.left : r.right) =
          t.hit == HTLEFT || t.hit == HTTOPLEFT || t.hit == HTBOTTOMLEFT ? r.right - t.maxSize.x
                                                                         : r.left + t.maxSize.x;
    if (r.bottom - r.top > t.maxSize.y)
      (t.hit == HTTOP || t.hit == HTTOPLEFT || t.hit == HTTOPRIGHT ? r.top : r.bottom) =
          t.hit == HTTOP || t.hit == HTTOPLEFT || t.hit == HTTOPRIGHT ? r.bottom - t.maxSize.y
                                                                      : r.top + t.maxSize.y;
  }
  SetWindowPos(t.hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// True when the manager's own drag consumed the event.
bool HandleTrack(POINT pt, MouseEvent e)
{
  NcTrack t;
  {
    std::lock_guard<std::recursive_mutex> lock(Manager::Get().lock);
    t = Manager::Get().track;
    // A drag whose window has gone is dropped, and the event continues as ordinary input.
    if (!t.hwnd || !Win(t.hwnd)) {
      Manager::Get().track = NcTrack{};
      return false;
    }
    // Cleared before any message goes out, so a handler that starts another drag does not have it
    // wiped afterwards.
    if (e == MouseEvent::LeftUp)
      Manager::Get().track = NcTrack{};
  }
  if (e == MouseEvent::Move) {
    TrackMove(t, pt);
  } else if (e == MouseEvent::LeftUp) {
    if (t.hit == HTCLOSE) {
      // The window is closed only if the button is still under the pointer at release; sliding off
      // it cancels.
      const LRESULT hit = SendMessageW(t.hwnd, WM_NCHITTEST, 0, ScreenParam(pt.x, pt.y));
      if (hit == HTCLOSE)
        SendMessageW(t.hwnd, WM_SYSCOMMAND, SC_CLOSE, ScreenParam(pt.x, pt.y));
    } else {
      SendMessageW(t.hwnd, WM_EXITSIZEMOVE, 0, 0);
    }
  }
  // While a drag runs, other buttons are swallowed too, though they have no effect on it.
  return true;
}

// Codes run consecutively along each letter or digit row: 'E' is third in the row starting at
// 0x10, so it gets 0x12. A key not covered here gives 0.
WORD ScanCode(int vk)
{
  static const char* rows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static const WORD starts[] = {0x02, 0x10, 0x1E, 0x2C};
  for (int r = 0; r < 4; ++r)
    if (const char* at = std::strchr(rows[r], vk); at && vk)
      return static_cast<WORD>(starts[r] + (at - rows[r]));
  switch (vk) {
  case VK_ESCAPE:
    return 0x01;
  case VK_BACK:
    return 0x0E;
  case VK_TAB:
    return 0x0F;
  case VK_RETURN:
    return 0x1C;
  case VK_CONTROL:
  case VK_LCONTROL:
  case VK_RCONTROL:
    return 0x1D;
  case VK_SHIFT:
  case VK_LSHIFT:
    return 0x2A;
  case VK_RSHIFT:
    return 0x36;
  case VK_MENU:
  case VK_LMENU:
  case VK_RMENU:
    return 0x38;
  case VK_SPACE:
    return 0x39;
  case VK_CAPITAL:
    return 0x3A;
  case VK_HOME:
    return 0x47;
  case VK_UP:
    return 0x48;
  case VK_PRIOR:
    return 0x49;
  case VK_LEFT:
    return 0x4B;
  case VK_RIGHT:
    return 0x4D;
  case VK_END:
    return 0x4F;
  case VK_DOWN:
    return 0x50;
  case VK_NEXT:
    return 0x51;
  case VK_INSERT:
    return 0x52;
  case VK_DELETE:
    return 0x53;
  default:
    if (vk >= VK_F1 && vk <= VK_F10)
      return static_cast<WORD>(0x3B + vk - VK_F1);
    return 0;
  }
}

// Tells apart keys that share a scan code, such as left and right Ctrl, both 0x1D. InjectKey puts
// the answer into bit 24 of lParam.
bool IsExtended(int vk)
{
  switch (vk) {
  case VK_RCONTROL:
  case VK_RMENU:
  case VK_INSERT:
  case VK_DELETE:
  case VK_HOME:
  case VK_END:
  case VK_PRIOR:
  case VK_NEXT:
  case VK_LEFT:
  case VK_RIGHT:
  case VK_UP:
  case VK_DOWN:
  case VK_DIVIDE:
  case VK_NUMLOCK:
    return true;
  default:
    return false;
  }
}

} // namespace

namespace platform::gui {

std::uint64_t PackedCursorPos()
{
  return S().cursor.load();
}

void StartNcTrack(HWND hwnd, int hit)
{
  // Used unless the queue's last message is the press itself; by now the pointer may already have
  // moved on from there.
  POINT start = CursorNow();
  std::shared_ptr<MessageQueue> queue = CurrentQueue();
  const MINMAXINFO limits = QueryMinMax(hwnd);
  {
    std::lock_guard<std::recursive_mutex> lock(Manager::Get().lock);
    Window* w = Win(hwnd);
    if (!w)
      return;
    // The press that started the drag is the last one retrieved: the drag starts there.
    if (queue->last.message == WM_NCLBUTTONDOWN && queue->last.hwnd == hwnd)
      start = queue->last.pt;
    // Stores the rectangle and size limits once; TrackMove works from these for the whole drag.
    Manager::Get().track = NcTrack{hwnd, hit, start, w->rect, limits.ptMinTrackSize, limits.ptMaxTrackSize};
  }
  // HTCLOSE moves nothing, so it gets no WM_ENTERSIZEMOVE, just as HandleTrack sends it no
  // WM_EXITSIZEMOVE.
  if (hit != HTCLOSE)
    SendMessageW(hwnd, WM_ENTERSIZEMOVE, 0, 0);
  // Pointer input that arrived before the drag started belongs to it, up to the release.
  std::vector<MSG> pending;
  {
    std::lock_guard<std::mutex> lock(queue->mutex);
    auto& input = queue->input;
    while (!input.empty()) {
      const UINT m = input.front().message;
      const bool mouse =
          (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
      // Stopping at the first message that is not mouse input keeps the order: a click queued
      // behind a key press stays behind it.
      if (!mouse)
        break;
      pending.push_back(input.front());
      input.pop_front();
      // The release ends the drag, so whatever follows it stays in the queue as ordinary input.
      if (m == WM_LBUTTONUP || m == WM_NCLBUTTONUP)
        break;
    }
    queue->RefreshLocked();
  }
  // Replayed without the queue mutex, because HandleTrack sends messages to the window. Anything
  // but a release counts as a move.
  for (const MSG& m : pending) {
    const bool up = m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP;
    HandleTrack(m.pt, up ? MouseEvent::LeftUp : MouseEvent::Move);
  }
}

// Brings `sync` up to date with one message. A double click message counts as a press, since it
// takes the place of the second button-down.
void ApplyInputToKeyState(const MSG& msg)
{
  std::lock_guard<std::mutex> lock(S().lock);
  BYTE* sync = S().sync;
  switch (msg.message) {
  case WM_KEYDOWN:
  case WM_SYSKEYDOWN:
    SetKey(sync, static_cast<int>(msg.wParam), true);
    break;
  case WM_KEYUP:
  case WM_SYSKEYUP:
    SetKey(sync, static_cast<int>(msg.wParam), false);
    break;
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK:
  case WM_NCLBUTTONDOWN:
  case WM_NCLBUTTONDBLCLK:
    SetKey(sync, VK_LBUTTON, true);
    break;
  case WM_LBUTTONUP:
  case WM_NCLBUTTONUP:
    SetKey(sync, VK_LBUTTON, false);
    break;
  case WM_RBUTTONDOWN:
  case WM_RBUTTONDBLCLK:
  case WM_NCRBUTTONDOWN:
  case WM_NCRBUTTONDBLCLK:
    SetKey(sync, VK_RBUTTON, true);
    break;
  case WM_RBUTTONUP:
  case WM_NCRBUTTONUP:
    SetKey(sync, VK_RBUTTON, false);
    break;
  case WM_MBUTTONDOWN:
  case WM_MBUTTONDBLCLK:
    SetKey(sync, VK_MBUTTON, true);
    break;
  case WM_MBUTTONUP:
    SetKey(sync, VK_MBUTTON, false);
    break;
  default:
    break;
  }
}

namespace {

// A press outside the capture on a window of an inactive top-level window: WM_MOUSEACTIVATE and
// the activation it asks for. True when the answer eats the press.
bool ActivateOnPress(HWND target, int hit, UINT message)
{
  HWND top = GetAncestor(target, GA_ROOT);
  // With its top-level window already active, the target is not asked at all and the press goes
  // through.
  if (top == GetActiveWindow())
    return false;
  const LRESULT r = SendMessageW(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                 MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(message)));
  // The handler may have destroyed the window. Eating the press is a separate matter:
  // MA_NOACTIVATEANDEAT eats without activating.
  if ((r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT) && IsWindow(top))
    ActivateWindow(top, WA_CLICKACTIVE);
  return r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT;
}

void SendSetCursor(HWND target, int hit, UINT message)
{
  SendMessageW(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
               MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(message)));
}

bool IsClientPointerMessage(UINT m)
{
  // Relies on move, press, release and double click messages being numbered without gaps. The
  // wheel messages come after this range and are left out.
  return m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK;
}

} // namespace

bool IsRoutedPointerMessage(UINT m)
{
  return IsClientPointerMessage(m) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}

// Keep leaves `m` untouched, Aimed means that it was rewritten for another window or area, and
// Dropped means that nobody should get it. It sends messages that can destroy windows, hence the
// repeated IsWindow checks.
PointerRoute RoutePointerMessage(MSG& m, bool byCapture)
{
  const bool wasClient = IsClientPointerMessage(m.message);
  // Client and non-client messages are numbered in the same order, so a shift converts them:
  // WM_NCLBUTTONDOWN 0xA1 becomes 0xA1 - 0xA0 + 0x200 = 0x201, WM_LBUTTONDOWN.
  const UINT client = wasClient ? m.message : m.message - WM_NCMOUSEMOVE + WM_MOUSEMOVE;
  const bool doubleClick = client == WM_LBUTTONDBLCLK || client == WM_RBUTTONDBLCLK || client == WM_MBUTTONDBLCLK;
  const bool press = doubleClick || client == WM_LBUTTONDOWN || client == WM_RBUTTONDOWN || client == WM_MBUTTONDOWN;
  HWND target = GetCapture();
  // Stays HTCLIENT under a capture, so a captured message is delivered as a client message
  // wherever the pointer is.
  int hit = HTCLIENT;
  if (target) {
    if (wasClient && m.hwnd == target)
      return PointerRoute::Keep;
  } else {
    // Aimed at the window under the pointer, it stays aimed there; aimed at a capture that has
    // ended since, it goes to the window under the pointer now.
    if (!byCapture)
      return PointerRoute::Keep;
    target = HitTarget(m.pt, hit);
    if (!target || !IsWindowEnabled(target))
      return PointerRoute::Dropped;
    // Same window and same area: the message is already right as it was queued.
    if (target == m.hwnd && (hit == HTCLIENT) == wasClient)
      return PointerRoute::Keep;
    // Read while the capture held the mouse, the press activated nothing yet.
    const UINT asPress = doubleClick ? client - 2 : client;
    // Activation comes before WM_SETCURSOR, the order that InjectMouse uses as well.
    if (press && (ActivateOnPress(target, hit, asPress) || !IsWindow(target)))
      return PointerRoute::Dropped;
    SendSetCursor(target, hit, asPress);
    if (!IsWindow(target))
      return PointerRoute::Dropped;
  }
  // A double click was told against the window aimed at before: on another window, or on one
  // whose class takes no double clicks, it is a press.
  const bool stillDouble =
      doubleClick && target == m.hwnd && (hit != HTCLIENT || ClassWantsDoubleClicks(target));
  const UINT routed = doubleClick && !stillDouble ? client - 2 : client;
  // Copying keeps the original time and screen position; only target, message and parameters
  // change.
  MSG out = m;
  out.hwnd = target;
  if (hit == HTCLIENT) {
    POINT c = m.pt;
    ScreenToClient(target, &c);
    out.message = routed;
    // A non-client message carries a hit code in wParam, so the button flags have to be built
    // anew.
    out.wParam = wasClient ? m.wParam : MkFlags();
    out.lParam = MAKELPARAM(static_cast<WORD>(c.x), static_cast<WORD>(c.y));
  } else {
    out.message = routed - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    out.wParam = static_cast<WPARAM>(hit);
    out.lParam = ScreenParam(m.pt.x, m.pt.y);
  }
  m = out;
  return PointerRoute::Aimed;
}

void InjectMouse(int x, int y, MouseEvent event)
{
  const POINT pt{x, y};
  // Stored first, so handlers called further down already see the new position.
  S().cursor.store(Pack(x, y));
  const ButtonInfo b = InfoOf(event);
  // Recorded before the drag is consulted: a release that ends a drag must still clear the button.
  if (b.vk) {
    std::lock_guard<std::mutex> lock(S().lock);
    SetKey(S().async, b.vk, b.down);
  }
  if (HandleTrack(pt, event))
    return;
  HWND target = GetCapture();
  // With a capture no hit test is made: the window gets client messages, and neither activation
  // nor WM_SETCURSOR takes place.
  int hit = HTCLIENT;
  const bool captured = target != nullptr;
  if (!captured) {
    target = HitTarget(pt, hit);
    if (!target) {
      // Over no window at all, a pending leave is still due.
      UpdateLeaveTracking(nullptr, false);
      return;
    }
    if (!IsWindowEnabled(target)) { // a disabled top-level window: its enabled popup comes up
      if (b.down) {
        MessageBeep(MB_OK);
        if (HWND popup = GetWindow(target, GW_ENABLEDPOPUP))
          SetActiveWindow(popup);
      }
      return;
    }
  }
  UpdateLeaveTracking(target, hit == HTCLIENT);
  UpdateHoverTracking(target, hit == HTCLIENT, pt);
  const bool eaten = b.down && !captured && ActivateOnPress(target, hit, b.message);
  // Sent even when the activation ate the press, provided that the window still exists.
  if (!captured && IsWindow(target))
    SendSetCursor(target, hit, b.message);
  if (eaten || !IsWindow(target))
    return;
  const DWORD now = GetTickCount();
  UINT message = b.message;
  const bool client = hit == HTCLIENT;
  // IsDoubleClick is asked first because it also remembers the press. Non-client double clicks do
  // not depend on the class style.
  if (b.down && IsDoubleClick(b, target, pt, now) && (!client || ClassWantsDoubleClicks(target)))
    message += 2; // WM_xBUTTONDOWN -> WM_xBUTTONDBLCLK
  MSG m{target, message, 0, 0, now, pt};
  if (client) {
    POINT c = pt;
    ScreenToClient(target, &c);
    m.wParam = MkFlags();
    m.lParam = MAKELPARAM(static_cast<WORD>(c.x), static_cast<WORD>(c.y));
  } else {
    // Non-client messages carry the hit code and screen coordinates in place of button flags and
    // client coordinates.
    m.message = message - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    m.wParam = static_cast<WPARAM>(hit);
    m.lParam = ScreenParam(x, y);
  }
  // `captured` tells whether the capture, and not the pointer position, chose the window.
  PostInput(target, m, captured);
}

void InjectWheel(int x, int y, int delta, bool horizontal)
{
  S().cursor.store(Pack(x, y));
  // The wheel goes to the focus window; the one under the pointer is used only when nothing has
  // the focus.
  HWND target = GetFocus();
  if (!target) {
    int hit = HTCLIENT;
    target = HitTarget(POINT{x, y}, hit);
  }
  if (!target)
    return;
  MSG m{target,
        horizontal ? static_cast<UINT>(WM_MOUSEHWHEEL) : static_cast<UINT>(WM_MOUSEWHEEL),
        MAKEWPARAM(static_cast<WORD>(MkFlags()), static_cast<WORD>(static_cast<SHORT>(delta))),
        ScreenParam(x, y),
        GetTickCount(),
        POINT{x, y}};
  PostInput(target, m);
}

void InjectKey(int vk, bool down)
{
  const int generic = Generic(vk & 0xFF);
  bool wasDown = false, alt = false, control = false;
  {
    std::lock_guard<std::mutex> lock(S().lock);
    // Read before the table changes, because bit 30 of lParam reports the previous state.
    wasDown = (S().async[generic] & 0x80) != 0;
    SetKey(S().async, vk, down);
    // A left or right key also updates its generic entry, which MkFlags and the Alt and Ctrl tests
    // read.
    if (generic != vk)
      SetKey(S().async, generic, down);
    // Releasing Alt has just cleared its entry, yet that release itself must still go out as
    // WM_SYSKEYUP.
    alt = (S().async[VK_MENU] & 0x80) || (generic == VK_MENU && !down);
    control = (S().async[VK_CONTROL] & 0x80) != 0;
  }
  HWND target = GetFocus();
  const bool noFocus = target == nullptr;
  if (noFocus)
    target = GetActiveWindow();
  // Ctrl together with Alt gives ordinary key messages. Without a focus window the active window
  // gets the system variant.
  const bool sys = (alt && !control) || generic == VK_F10 || noFocus;
  const UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  // Repeat count 1, scan code from bit 16, extended 24, Alt 29, previously down 30, release 31.
  // With 'A' (0x1E) a first press is 0x001E0001 and its release 0xC01E0001.
  const DWORD lParam = 1u | (static_cast<DWORD>(ScanCode(vk)) << 16) | (IsExtended(vk) ? 1u << 24 : 0u) |
                       (alt && !control ? 1u << 29 : 0u) | ((wasDown || !down) ? 1u << 30 : 0u) |
                       (!down ? 1u << 31 : 0u);
  MSG m{target,         message,    static_cast<WPARAM>(generic), static_cast<LPARAM>(lParam),
        GetTickCount(), CursorNow()};
  // With no window to queue for, the message state is updated directly, so GetKeyState still
  // follows the key.
  if (target)
    PostInput(target, m);
  else
    ApplyInputToKeyState(m);
}

// Posts WM_CHAR without touching either key table.
void InjectChar(wchar_t ch)
{
  HWND target = GetFocus();
  if (!target)
    target = GetActiveWindow();
  if (target)
    PostMessageW(target, WM_CHAR, static_cast<WPARAM>(ch), 1);
}

void InjectClick(int x, int y, MouseEvent down)
{
  InjectMouse(x, y, MouseEvent::Move);
  InjectMouse(x, y, down);
  // A value other than the right or middle press is paired with the left release.
  const MouseEvent up = down == MouseEvent::RightDown    ? MouseEvent::RightUp
                        : down == MouseEvent::MiddleDown ? MouseEvent::MiddleUp
                                                         : MouseEvent::LeftUp;
  InjectMouse(x, y, up);
}

void InjectKeyPress(int vk)
{
  InjectKey(vk, true);
  InjectKey(vk, false);
}

// Follows the US keyboard layout; 0 means that the key gives no character.
wchar_t CharOfKey(int vk, bool shift, bool capsLock, bool control)
{
  if (control) {
    // Ctrl with a letter gives control codes 1 to 26: Ctrl+C is 3. Shift and Caps Lock make no
    // difference here.
    if (vk >= 'A' && vk <= 'Z')
      return static_cast<wchar_t>(vk - 'A' + 1);
    switch (vk) {
    case VK_OEM_4:
      return 0x1B;
    case VK_OEM_5:
      return 0x1C;
    case VK_OEM_6:
      return 0x1D;
    case VK_BACK:
      return 0x7F;
    case VK_RETURN:
      return 0x0A;
    default:
      return 0;
    }
  }
  if (vk >= 'A' && vk <= 'Z')
    return static_cast<wchar_t>((shift != capsLock) ? vk : vk + 32);
  if (vk >= '0' && vk <= '9')
    return shift ? L")!@#$%^&*("[vk - '0'] : static_cast<wchar_t>(vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
    return static_cast<wchar_t>('0' + vk - VK_NUMPAD0);
  switch (vk) {
  case VK_SPACE:
    return L' ';
  case VK_RETURN:
    return L'\r';
  case VK_BACK:
    return 8;
  case VK_TAB:
    return 9;
  case VK_ESCAPE:
    return 27;
  case VK_MULTIPLY:
    return L'*';
  case VK_ADD:
    return L'+';
  case VK_SUBTRACT:
    return L'-';
  case VK_DECIMAL:
    return L'.';
  case VK_DIVIDE:
    return L'/';
  case VK_OEM_1:
    return shift ? L':' : L';';
  case VK_OEM_PLUS:
    return shift ? L'+' : L'=';
  case VK_OEM_COMMA:
    return shift ? L'<' : L',';
  case VK_OEM_MINUS:
    return shift ? L'_' : L'-';
  case VK_OEM_PERIOD:
    return shift ? L'>' : L'.';
  case VK_OEM_2:
    return shift ? L'?' : L'/';
  case VK_OEM_3:
    return shift ? L'~' : L'`';
  case VK_OEM_4:
    return shift ? L'{' : L'[';
  case VK_OEM_5:
    return shift ? L'|' : L'\\';
  case VK_OEM_6:
    return shift ? L'}' : L']';
  case VK_OEM_7:
    return shift ? L'"' : L'\'';
  default:
    return 0;
  }
}

void SetBeepHandler(std::function<void(UINT)> handler)
{
  std::lock_guard<std::mutex> lock(S().lock);
  S().beep = std::move(handler);
}

// Clears keys, click and tracking. The cursor position, double click time and beep handler
// survive.
void ResetInputState()
{
  std::lock_guard<std::mutex> lock(S().lock);
  std::memset(S().async, 0, sizeof S().async);
  std::memset(S().sync, 0, sizeof S().sync);
  S().last = Click{};
  S().hover = nullptr;
  S().leave = nullptr;
  S().hoverTrack = nullptr;
  S().swapped = false;
}

bool MouseButtonsSwapped()
{
  std::lock_guard<std::mutex> lock(S().lock);
  return S().swapped;
}

} // namespace platform::gui

SHORT GetKeyState(int vk)
{
  std::lock_guard<std::mutex> lock(S().lock);
  const int g = Generic(vk & 0xFF);
  // Queued key messages carry generic codes, so `sync` does not follow the left and right
  // variants; those are read from `async`.
  const BYTE v = g != (vk & 0xFF) ? S().async[vk & 0xFF] : S().sync[g];
  // 0xFF80 makes the result negative while the key is down, and bit 0 is the toggle: a table value
  // of 0x81 gives 0xFF81.
  return static_cast<SHORT>(((v & 0x80) ? 0xFF80 : 0) | (v & 0x01));
}

SHORT GetAsyncKeyState(int vk)
{
  std::lock_guard<std::mutex> lock(S().lock);
  return static_cast<SHORT>((S().async[vk & 0xFF] & 0x80) ? 0x8000 : 0);
}

BOOL GetKeyboardState(PBYTE state)
{
  if (!state)
    return FALSE;
  std::lock_guard<std::mutex> lock(S().lock);
  // The caller's buffer must hold 256 bytes.
  std::memcpy(state, S().sync, 256);
  return TRUE;
}

BOOL SetKeyboardState(PBYTE state)
{
  if (!state)
    return FALSE;
  std::lock_guard<std::mutex> lock(S().lock);
  // Changes only the message state; GetAsyncKeyState and the button flags in mouse messages do not
  // follow it.
  std::memcpy(S().sync, state, 256);
  return TRUE;
}

void keybd_event(BYTE vk, BYTE, DWORD flags, ULONG_PTR)
{
  InjectKey(vk, !(flags & KEYEVENTF_KEYUP));
}

void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR)
{
  POINT p = CursorNow();
  if (flags & MOUSEEVENTF_ABSOLUTE) {
    // Absolute positions run from 0 to 65535 across the screen: 32768 on a width of 1920 gives
    // 960. The product is computed in 64 bits so that it cannot overflow.
    p.x = static_cast<LONG>(static_cast<long long>(dx) * GetSystemMetrics(SM_CXSCREEN) / 65536);
    p.y = static_cast<LONG>(static_cast<long long>(dy) * GetSystemMetrics(SM_CYSCREEN) / 65536);
  } else if (flags & MOUSEEVENTF_MOVE) {
    // The cast restores negative steps: 0xFFFFFFFF moves by -1.
    p.x += static_cast<LONG>(dx);
    p.y += static_cast<LONG>(dy);
  }
  if (flags & MOUSEEVENTF_MOVE)
    InjectMouse(p.x, p.y, MouseEvent::Move);
  // Each press stands before its release, so one call with both flags makes a click. The move has
  // already been made by then.
  const std::pair<DWORD, MouseEvent> buttons[] = {
      {MOUSEEVENTF_LEFTDOWN, MouseEvent::LeftDown},     {MOUSEEVENTF_LEFTUP, MouseEvent::LeftUp},
      {MOUSEEVENTF_RIGHTDOWN, MouseEvent::RightDown},   {MOUSEEVENTF_RIGHTUP, MouseEvent::RightUp},
      {MOUSEEVENTF_MIDDLEDOWN, MouseEvent::MiddleDown}, {MOUSEEVENTF_MIDDLEUP, MouseEvent::MiddleUp}};
  for (const auto& [flag, event] : buttons)
    if (flags & flag)
      InjectMouse(p.x, p.y, event);
  if (flags & MOUSEEVENTF_WHEEL)
    InjectWheel(p.x, p.y, static_cast<int>(data));
  if (flags & MOUSEEVENTF_HWHEEL)
    InjectWheel(p.x, p.y, static_cast<int>(data), true);
}

UINT SendInput(UINT count, LPINPUT inputs, int size)
{
  if (!inputs || size != static_cast<int>(sizeof(INPUT))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  for (UINT i = 0; i < count; ++i) {
    const INPUT& in = inputs[i];
    if (in.type == INPUT_MOUSE) {
      mouse_event(in.mi.dwFlags, static_cast<DWORD>(in.mi.dx), static_cast<DWORD>(in.mi.dy), in.mi.mouseData,
                  0);
    } else if (in.type == INPUT_KEYBOARD) {
      if (in.ki.dwFlags & KEYEVENTF_UNICODE) {
        // Only the press gives a character; the release is accepted and ignored.
        if (!(in.ki.dwFlags & KEYEVENTF_KEYUP))
          InjectChar(static_cast<wchar_t>(in.ki.wScan));
      } else {
        InjectKey(in.ki.wVk, !(in.ki.dwFlags & KEYEVENTF_KEYUP));
      }
    }
  }
  return count;
}

UINT MapVirtualKeyW(UINT code, UINT mapType)
{
  switch (mapType) {
  case 0:
    return ScanCode(static_cast<int>(code)); // virtual key -> scan code
  case 1:                                    // scan code -> virtual key
    // Several keys can share a code; the lowest key wins and is made generic, so 0x36 (right
    // Shift) gives VK_SHIFT.
    for (int vk = 1; vk < 256; ++vk)
      if (ScanCode(vk) == code)
        return static_cast<UINT>(Generic(vk));
    return 0;
  case 2:
    // Caps Lock is passed as on so that letters come out in upper case, while digits and
    // punctuation stay unshifted.
    return CharOfKey(static_cast<int>(code), false, true, false); // unshifted character
  default:
    return 0;
  }
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track)
{
  if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const bool nonClient = (track->dwFlags & TME_NONCLIENT) != 0;
  if ((track->dwFlags & TME_HOVER) && !(track->dwFlags & TME_QUERY)) {
    bool over = false;
    UINT ms = track->dwHoverTime == HOVER_DEFAULT ? 400u : track->dwHoverTime;
    {
      std::lock_guard<std::mutex> lock(S().lock);
      // True only if the pointer is over that window and in the requested area; otherwise no hover
      // is armed.
      over = S().hover == track->hwndTrack && S().hoverClient != nonClient;
      if (track->dwFlags & TME_CANCEL) {
        if (S().hoverTrack == track->hwndTrack)
          S().hoverTrack = nullptr;
      } else if (over) {
        S().hoverTrack = track->hwndTrack;
        S().hoverNonClient = nonClient;
        S().hoverTime = ms;
        // CursorNow reads the atomic alone, so calling it under the lock is fine; MkFlags would
        // deadlock here.
        S().hoverAnchor = CursorNow();
      }
    }
    // Timers are handled after the lock is released, following what was decided under it.
    if (track->dwFlags & TME_CANCEL)
      CancelHover(track->hwndTrack);
    else if (over)
      ArmHoverAt(track->hwndTrack, nonClient, ms, CursorNow());
  }
  HWND postNow = nullptr;
  {
    std::lock_guard<std::mutex> lock(S().lock);
    if (track->dwFlags & TME_QUERY) {
      // A query overwrites the caller's structure with the pending leave request; hover is not
      // reported.
      track->dwFlags = S().leave ? (TME_LEAVE | (S().leaveNonClient ? TME_NONCLIENT : 0)) : 0;
      track->hwndTrack = S().leave;
      return TRUE;
    }
    if (!(track->dwFlags & TME_LEAVE))
      return TRUE;
    if (track->dwFlags & TME_CANCEL) {
      if (S().leave == track->hwndTrack)
        S().leave = nullptr;
      return TRUE;
    }
    if (S().hover != track->hwndTrack || S().hoverClient == nonClient) {
      postNow = track->hwndTrack; // the pointer is not there: the leave comes at once
    } else {
      // There is a single slot, so a new request replaces one made for another window.
      S().leave = track->hwndTrack;
      S().leaveNonClient = nonClient;
    }
  }
  if (postNow)
    PostMessageW(postNow, nonClient ? 0x02A2u : static_cast<UINT>(WM_MOUSELEAVE), 0, 0);
  return TRUE;
}

UINT GetDoubleClickTime()
{
  std::lock_guard<std::mutex> lock(S().lock);
  return S().doubleClickTime;
}

BOOL SetDoubleClickTime(UINT ms)
{
  std::lock_guard<std::mutex> lock(S().lock);
  // 0 restores the default of 500 ms.
  S().doubleClickTime = ms ? ms : 500;
  return TRUE;
}

BOOL SwapMouseButton(BOOL swap)
{
  std::lock_guard<std::mutex> lock(S().lock);
  const bool old = S().swapped;
  S().swapped = swap != FALSE;
  return old ? TRUE : FALSE;
}

BOOL DragDetect(HWND hwnd, POINT pt)
{
  // Waits with the capture until the pointer leaves the drag rectangle around `pt` (a drag)
  // or the left button comes up (a click); the messages seen are consumed, as on Windows.
  if (!IsWindow(hwnd))
    return FALSE;
  // The pointer must go beyond this distance: with 4, a move of 4 is still a click and 5 is a
  // drag. `pt` is in screen coordinates, as it is compared with the message position.
  const int dx = GetSystemMetrics(SM_CXDRAG), dy = GetSystemMetrics(SM_CYDRAG);
  HWND previous = SetCapture(hwnd);
  BOOL drag = FALSE;
  for (;;) {
    MSG m;
    if (!PeekMessageW(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
      if (!(GetAsyncKeyState(VK_LBUTTON) & 0x8000))
        break; // released before anything reached the queue
      // Wakes after 50 ms at the latest, so the button state above is checked again even if no
      // message arrives.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_MOUSE);
      continue;
    }
    if (m.message == WM_LBUTTONUP)
      break;
    if (m.message == WM_MOUSEMOVE && (std::abs(m.pt.x - pt.x) > dx || std::abs(m.pt.y - pt.y) > dy)) {
      drag = TRUE;
      break;
    }
  }
  // If something else took the capture meanwhile, it is left alone; otherwise the earlier owner
  // gets it back.
  if (GetCapture() == hwnd)
    previous ? static_cast<void>(SetCapture(previous)) : static_cast<void>(ReleaseCapture());
  return drag;
}

BOOL GetCursorPos(LPPOINT point)
{
  if (!point)
    return FALSE;
  *point = CursorNow();
  return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
  // Runs the full move path, so the windows concerned get hit tests, cursor and leave messages as
  // for a real move.
  InjectMouse(x, y, MouseEvent::Move);
  return TRUE;
}

BOOL MessageBeep(UINT type)
{
  std::function<void(UINT)> beep;
  {
    std::lock_guard<std::mutex> lock(S().lock);
    // Copied so that the handler runs without the lock and may call back into this code.
    beep = S().beep;
  }
  if (beep)
    beep(type);
  return TRUE;
}

BOOL Beep(DWORD, DWORD)
{
  return MessageBeep(MB_OK);
}
