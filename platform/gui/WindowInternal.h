// The window manager's own state (internal to the layer).
//
// One manager holds every window and class. Tree state (parents, z-order, rectangles,
// styles, update regions, focus, capture) changes under the manager's recursive lock; the
// handle table also has a reader-writer lock so that posting a message from a worker
// thread only takes a shared lock and the target queue's own lock. Window procedures are
// never called with the manager lock held.
#pragma once

#include "platform/gui/WinUser.h"

#include <cairo.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::gui {

class MessageQueue;

struct WindowClass {
  std::wstring name; // as registered
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int clsExtra = 0;
  int wndExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON iconSmall = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::wstring menuName;
  LPCWSTR menuId = nullptr; // integer resource id, when the menu name is one
  std::vector<BYTE> classExtra;
  int windows = 0; // live windows of the class
};

struct Window {
  HWND handle = nullptr;
  std::shared_ptr<WindowClass> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr; // the desktop for top-level windows
  HWND owner = nullptr;
  std::vector<HWND> children; // z-order, topmost first
  RECT rect{};                // window rectangle in the parent's client coordinates
  RECT client{};              // client rectangle in window coordinates
  std::wstring text;
  LONG_PTR id = 0;
  LONG_PTR userData = 0;
  HINSTANCE instance = nullptr;
  HMENU menu = nullptr;
  std::vector<BYTE> extra;
  DWORD threadId = 0;
  std::shared_ptr<MessageQueue> queue;
  cairo_region_t* update = nullptr; // client coordinates; null when valid
  bool erase = false;
  bool ncDirty = false;
  bool internalPaint = false;
  bool counted = false;              // counted in the queue's paint count
  cairo_region_t* shape = nullptr;   // window region, window coordinates
  cairo_surface_t* buffer = nullptr; // back buffer of a top-level window
  bool destroying = false;
  bool redrawOff = false; // WM_SETREDRAW FALSE
  BYTE alpha = 255;
  COLORREF colorKey = 0;
  DWORD layeredFlags = 0;
  int showState = SW_SHOWNORMAL;
  RECT normalRect{};
  HWND lastActivePopup = nullptr;
  std::map<std::wstring, HANDLE> props;
  HFONT font = nullptr;

  ~Window();
  bool IsChildStyle() const { return (style & (WS_CHILD | WS_POPUP)) == WS_CHILD; }
  int Width() const { return rect.right - rect.left; }
  int Height() const { return rect.bottom - rect.top; }
};

// Non-client manager state: a caption drag, a border resize or a press on the close box.
struct NcTrack {
  HWND hwnd = nullptr;
  int hit = HTNOWHERE;
  POINT start{};
  RECT startRect{};
  POINT minSize{}; // from WM_GETMINMAXINFO when sizing
  POINT maxSize{};
};

// Asks the window for its size limits (WM_GETMINMAXINFO) with the defaults filled in.
MINMAXINFO QueryMinMax(HWND hwnd);

struct CaretState {
  HWND hwnd = nullptr;
  DWORD threadId = 0;
  int width = 0;
  int height = 0;
  POINT pos{};
  int hideCount = 1;
  bool grey = false;
};

class Manager {
public:
  static Manager& Get();

  std::recursive_mutex lock;   // tree and window state
  std::shared_mutex tableLock; // handle table (writers also hold `lock`)
  std::unordered_map<HWND, std::shared_ptr<Window>> windows;
  std::map<std::wstring, std::shared_ptr<WindowClass>> classes; // key: lower-case name
  HWND desktop = nullptr;
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  NcTrack track;
  CaretState caret;
  HCURSOR cursor = nullptr;
  int cursorShow = 0;
  POINT cursorPos{};
  std::atomic<bool> screenDirty{true};

  // Under `lock`: the window or null.
  Window* Find(HWND hwnd);
  HWND NewHandle();

private:
  Manager();
  std::uintptr_t m_next = 0x20000;
};

// Helpers of the manager (call with the manager lock held unless noted).
Window* Win(HWND hwnd);
std::shared_ptr<Window> WinShared(HWND hwnd);
bool IsTopLevel(const Window* w);
Window* TopLevelOf(Window* w);
// Screen position of the window's top-left corner / client origin.
POINT WindowOriginScreen(const Window* w);
POINT ClientOriginScreen(const Window* w);
RECT WindowRectScreen(const Window* w);
// Client origin inside its top-level window's back buffer.
POINT ClientOriginInBuffer(const Window* w);
POINT WindowOriginInBuffer(const Window* w);
bool IsVisibleChain(const Window* w);
bool IsEnabledWindow(const Window* w);
// The frame parts a style gives: border thickness (each side), caption height.
struct NcMetrics {
  int border = 0;
  int edge = 0;
  int caption = 0;
  int menu = 0;
  int vscroll = 0;
  int hscroll = 0;
};
NcMetrics NcMetricsOf(DWORD style, DWORD exStyle, bool menu, bool child);
RECT ClientFromWindow(const RECT& window, DWORD style, DWORD exStyle, bool menu, bool child);
// Recomputes `client` from the rectangle and the style.
void UpdateClientRect(Window* w);

// Painting (WindowPaint.cpp); with the lock held.
void InvalidateLocked(Window* w, const cairo_region_t* clientRegion, bool erase, bool children);
void InvalidateAllLocked(Window* w, bool frame);
void ValidateLocked(Window* w, const cairo_region_t* clientRegion);
void ClearUpdateLocked(Window* w);
// The visible part of the window in its top-level's buffer (buffer pixels), clipped by
// parents, siblings (WS_CLIPSIBLINGS), the window regions and, with `clipChildren`, its
// own children. `client` restricts it to the client area.
cairo_region_t* VisibleRegionLocked(Window* w, bool client, bool clipChildren);
void EnsureBufferLocked(Window* w);
void ReleaseBufferLocked(Window* w);
// Paints the non-client area of a window into its top-level buffer.
void DrawFrameLocked(Window* w, bool active);
void MarkScreenDirty();
// Draws the frames that wait for it; returns the windows whose menu bar or scroll bars the
// non-client hooks paint next (call PaintFrameExtras without the lock).
std::vector<HWND> DrawPendingFramesLocked();
void PaintFrameExtras(const std::vector<HWND>& windows);
// Caption bar and close box in window coordinates (empty when the window has none).
RECT CaptionRect(const Window* w);
RECT CloseBoxRect(const Window* w);
// The deepest visible, enabled-or-top-level window at a screen point, skipping `skip`.
HWND WindowAtPoint(POINT pt, const std::vector<HWND>& skip);

// Messages (Message*.cpp).
std::shared_ptr<MessageQueue> CurrentQueue();
std::shared_ptr<MessageQueue> QueueOfThread(DWORD threadId);
// The window procedure call on the calling thread (the window must be the caller's).
LRESULT CallProcOf(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Posts a hardware input message into the window's queue; `byCapture` tells a pointer message
// aimed at the capture rather than at the window under the pointer.
void PostInput(HWND hwnd, const MSG& msg, bool byCapture = false);
// Whether two messages are the same one (window, message, parameters, time and point).
bool SameMessage(const MSG& a, const MSG& b);
// Removes the record of `m` from the queue's pointer messages aimed at the capture, if it has
// one (call with the queue's lock held).
void DropCapturedRecord(MessageQueue& queue, const MSG& m);
// Changes the paint count of a queue (a window's update region became non-empty or empty).
void AdjustPaintCount(MessageQueue& queue, int delta);

// Window lifetime (Window.cpp): the windows of a thread that ends go without messages.
void DropWindowsOfThread(DWORD threadId);

// Focus and activation (InputFocus.cpp); the lock must NOT be held.
void ActivateWindow(HWND hwnd, int how);
void OnWindowGoing(HWND hwnd);
// Mouse tracking state after a window or button change.
void StartNcTrack(HWND hwnd, int hit);

// Timers (Timer.cpp).
void KillTimersOfWindow(HWND hwnd);
// The due timer message for the filter, rescheduling the timer when `remove`.
bool TakeTimerMessage(MessageQueue& queue, const std::vector<HWND>* windows, bool threadOnly, MSG* msg,
                      bool remove);
// Pointer hover (TrackMouseEvent TME_HOVER): a one-shot entry in the window's queue that
// gives `message` after `ms` unless cancelled or armed again.
void ArmHover(HWND hwnd, UINT message, UINT ms, WPARAM wParam, LPARAM lParam);
bool CancelHover(HWND hwnd);
bool HoverPending(HWND hwnd);
// Whether `proc` is the callback of a live timer of the calling thread.
bool IsTimerCallback(HWND hwnd, UINT_PTR id, LPARAM proc);

// Painting: a window of the calling thread that waits for WM_PAINT (filtered), or null.
HWND FindPaintWindow(DWORD threadId, const std::vector<HWND>* windows);

// Input (Input.cpp): a retrieved input message updates the thread-synchronous key state.
void ApplyInputToKeyState(const MSG& msg);
std::uint64_t PackedCursorPos();
// A pointer message the manager routes to the capture or the window under the pointer (moves
// and button messages, client and non-client forms; the wheel goes to the focus).
bool IsRoutedPointerMessage(UINT message);
// What became of a queued pointer message routed again as the program takes it.
enum class PointerRoute {
  Keep,    // it goes where it was aimed
  Aimed,   // it goes to `m.hwnd` as changed (maybe a window of another thread)
  Dropped, // no window takes it now (nothing under the pointer, a disabled window, an eaten press)
};
// Routes the queued pointer message `m` by the capture as it is when the program takes it, not
// as it was when the message was read from the display: a message queued behind the press that
// takes the capture goes to the capture, and one aimed at a capture (`byCapture`) that has
// ended since goes to the window under the pointer, which a press then activates. Sends what
// routing sends on the way (WM_NCHITTEST, WM_MOUSEACTIVATE, WM_SETCURSOR); call without locks
// held.
PointerRoute RoutePointerMessage(MSG& m, bool byCapture);

// Classes (WindowClass.cpp).
std::shared_ptr<WindowClass> FindWindowClass(LPCWSTR name);
// The class brush, with (HBRUSH)(COLOR_x + 1) turned into the system colour brush.
HBRUSH ClassBackground(const WindowClass& cls);

// The calling thread's WH_CBT hooks (WindowHook.cpp); non-zero refuses the action.
LRESULT CallCbtHooks(int code, WPARAM wParam, LPARAM lParam);
// Calls the thread's newest foreground-idle hook (HC_ACTION); whether there was one.
bool CallForegroundIdleHooks();

// Registered names (window messages and clipboard formats), ids from 0xC000.
UINT RegisterAtomName(LPCWSTR name);

// Lower-case form for case-blind names.
std::wstring LowerName(LPCWSTR name);

} // namespace platform::gui
