// The drawing thread of the machine views (profile, section, text windows and their buttons, the
// bullseye button), and the pair of back buffers the windows draw into.
//
// CViewDrawingThread runs one thread at the lowest priority that draws when the owner asks:
//  - Throttle: `Request` accepts at most one request per period (150 ms); the period and the
//    clock are parameters, so tests drive both by hand.
//  - Busy drop: an accepted request that finds the thread drawing is not queued.
//  - Stale-picture mend: a request dropped by either rule schedules one draw for the end of the
//    throttle window, so the latest view always reaches the screen. The thread wakes for it by a
//    real time-out computed from the clock; a test that moves its clock calls `CheckDeferred`.
//  - End: `Stop` sets the stop event, raises the thread to above-normal priority and joins it
//    without a time-out; a frame being drawn is finished first.
//
// CViewBackBuffers holds two bitmaps of the window's size: the drawing thread draws into the back
// one and swaps it to the front under the buffer lock; `Paint` copies the front one under the
// same lock, so WM_PAINT never shows a frame half drawn.
#pragma once

#include "platform/mfc/Afx.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

// Milliseconds of a monotonic clock.
using ViewClock = std::function<std::uint64_t()>;
// The steady clock in milliseconds, the views' clock outside tests.
std::uint64_t ViewSteadyMilliseconds();

// The machine views' throttle period in milliseconds.
constexpr std::uint64_t VIEW_REQUEST_PERIOD = 150;

class CViewDrawingThread {
public:
  // `draw` runs on the thread for every frame. With `windowFromStart` the throttle window
  // starts at construction (a request in the first period is put off to its end).
  explicit CViewDrawingThread(std::function<void()> draw, ViewClock clock = ViewSteadyMilliseconds,
                              std::uint64_t periodMs = VIEW_REQUEST_PERIOD, bool windowFromStart = false);
  ~CViewDrawingThread();
  CViewDrawingThread(const CViewDrawingThread&) = delete;
  CViewDrawingThread& operator=(const CViewDrawingThread&) = delete;

  // Asks for a frame: true when the request wakes the thread now, false when it is put off to
  // the end of the throttle window (or the thread has stopped).
  bool Request();
  // Draws the put-off frame when the clock has reached the end of its window.
  void CheckDeferred();
  // Lets the frame in progress finish and ends the thread; nothing once it has ended.
  void Stop();

  bool IsRunning() const;
  bool IsDrawing() const;
  // Whether a put-off frame waits for the end of its window.
  bool HasDeferred() const;
  // Frames drawn so far; WaitForFrames waits until there are at least `count`.
  unsigned long FrameCount() const;
  bool WaitForFrames(unsigned long count, std::chrono::milliseconds timeout) const;
  // The thread's priority (lowest while it runs, above normal while it is being stopped).
  int Priority() const;

private:
  static DWORD WINAPI ThreadEntry(LPVOID self);
  void Run();
  // The wait of the thread: until the put-off frame's window ends, or no limit.
  DWORD WaitTime() const;
  // Under m_lock: whether the put-off frame is due, and if so takes it.
  bool TakeDueDeferred();
  void DrawFrame();

  std::function<void()> m_draw;
  ViewClock m_clock;
  std::uint64_t m_period;
  HANDLE m_update = nullptr;
  HANDLE m_quit = nullptr;
  HANDLE m_recheck = nullptr;
  HANDLE m_thread = nullptr;

  mutable std::mutex m_lock;
  mutable std::condition_variable m_framed;
  bool m_hasLast = false;
  std::uint64_t m_last = 0;
  bool m_drawing = false;
  bool m_deferred = false;
  std::uint64_t m_deadline = 0;
  unsigned long m_frames = 0;
  bool m_stopped = false;
};

class CViewBackBuffers {
public:
  CViewBackBuffers() = default;
  ~CViewBackBuffers();
  CViewBackBuffers(const CViewBackBuffers&) = delete;
  CViewBackBuffers& operator=(const CViewBackBuffers&) = delete;

  // Makes both buffers anew in this size, compatible with `reference` (the screen when null),
  // cleared to black. A size of zero or less leaves no buffers.
  void Resize(CDC* reference, int width, int height);
  int Width() const;
  int Height() const;
  // Runs `draw` on the back buffer's device context (nothing without buffers) and then makes it
  // the front one. Returns false without buffers.
  bool DrawAndSwap(const std::function<void(CDC& dc, int width, int height)>& draw);
  // Copies the front buffer onto `target` at (0, 0); false without buffers.
  bool Paint(CDC& target) const;
  // The colour of a front-buffer pixel (CLR_INVALID outside or without buffers).
  COLORREF FrontPixel(int x, int y) const;
  // Frames swapped to the front so far.
  unsigned long Swaps() const;

private:
  void Release();

  mutable std::mutex m_swapLock; // guards the front index and the buffers' existence
  std::mutex m_drawLock;         // one drawing at a time on the back buffer
  CDC m_dc[2];
  CBitmap m_bitmap[2];
  HGDIOBJ m_old[2] = {nullptr, nullptr};
  int m_front = 0;
  int m_width = 0;
  int m_height = 0;
  unsigned long m_swaps = 0;
};
