/*
 * Turns redraw requests into frames drawn on a low-priority thread, and keeps finished frames in a
 * double buffer. Request decides under m_lock whether to signal m_update at once or to leave
 * m_deferred and m_deadline for the thread, whose loop in Run sleeps until an event or that
 * deadline and then calls DrawFrame. m_drawing, set before a frame and cleared after it, tells
 * Request that a frame is under way. The buffer class takes its draw lock before its swap lock
 * wherever it needs both, and holds only the draw lock while the callback draws.
 */
#include "rigvane/views/ViewDrawingThread.h"

#include "platform/base/Handle.h"
#include "platform/base/Sync.h"
#include "platform/base/Thread.h"

#include <algorithm>

std::uint64_t ViewSteadyMilliseconds()
{
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

CViewDrawingThread::CViewDrawingThread(std::function<void()> draw, ViewClock clock, std::uint64_t periodMs,
                                       bool windowFromStart)
    : m_draw(std::move(draw)), m_clock(clock ? std::move(clock) : ViewClock(ViewSteadyMilliseconds)),
      m_period(periodMs)
{
  if (windowFromStart) {
    m_hasLast = true;
    m_last = m_clock();
  }
  // Auto-reset events: a wake consumes the signal, and several signals before the wake merge into
  // one. They must exist before the thread that waits on them starts.
  m_update = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_quit = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_recheck = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_thread = ::CreateThread(nullptr, 0, &CViewDrawingThread::ThreadEntry, this, 0, nullptr);
  if (m_thread)
    ::SetThreadPriority(m_thread, THREAD_PRIORITY_LOWEST);
}

CViewDrawingThread::~CViewDrawingThread()
{
  // The thread waits on these events, so it has to end before they are closed.
  Stop();
  ::CloseHandle(m_update);
  ::CloseHandle(m_quit);
  ::CloseHandle(m_recheck);
}

DWORD WINAPI CViewDrawingThread::ThreadEntry(LPVOID self)
{
  static_cast<CViewDrawingThread*>(self)->Run();
  return 0;
}

bool CViewDrawingThread::Request()
{
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_stopped || !m_thread)
    return false;
  const std::uint64_t now = m_clock();
  // Testing now >= m_last keeps the unsigned difference from wrapping when the clock goes back;
  // such a request is accepted. With a period of 150 and m_last at 1000, a request at 1040 is put
  // off to 1150, while one at 1150 passes.
  const bool throttled = m_hasLast && now >= m_last && now - m_last < m_period;
  if (throttled) {
    // Put off to the end of the window that the last accepted request opened.
    m_deferred = true;
    m_deadline = m_last + m_period;
    ::SetEvent(m_recheck);
    return false;
  }
  m_hasLast = true;
  m_last = now;
  if (m_drawing) {
    // The frame in progress may have read the view before this request changed it.
    m_deferred = true;
    // No event is needed here: after the frame the thread computes its wait anew and finds this
    // deadline. A request at 1200 during a frame gives 1350 with a period of 150.
    m_deadline = now + m_period;
    return false;
  }
  // The frame signalled below also shows whatever an earlier put-off request wanted.
  m_deferred = false;
  ::SetEvent(m_update);
  return true;
}

void CViewDrawingThread::CheckDeferred()
{
  ::SetEvent(m_recheck);
}

void CViewDrawingThread::Stop()
{
  {
    // The lock is released before the join, because the thread needs it to finish its frame. The
    // draw callback must not call Stop: the thread would wait for itself.
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_stopped)
      return;
    m_stopped = true;
  }
  if (!m_thread)
    return;
  ::SetEvent(m_quit);
  ::SetThreadPriority(m_thread, THREAD_PRIORITY_ABOVE_NORMAL);
  ::WaitForSingleObject(m_thread, INFINITE);
  ::CloseHandle(m_thread);
  m_thread = nullptr;
}

bool CViewDrawingThread::IsRunning() const
{
  std::lock_guard<std::mutex> guard(m_lock);
  return m_thread && !m_stopped;
}

bool CViewDrawingThread::IsDrawing() const
{
  std::lock_guard<std::mutex> guard(m_lock);
  return m_drawing;
}

bool CViewDrawingThread::HasDeferred() const
{
  std::lock_guard<std::mutex> guard(m_lock);
  return m_deferred;
}

unsigned long CViewDrawingThread::FrameCount() const
{
  std::lock_guard<std::mutex> guard(m_lock);
  return m_frames;
}

bool CViewDrawingThread::WaitForFrames(unsigned long count, std::chrono::milliseconds timeout) const
{
  std::unique_lock<std::mutex> guard(m_lock);
  // The predicate is tested before waiting, so a count already reached returns at once; false
  // means the time ran out first.
  return m_framed.wait_for(guard, timeout, [&] { return m_frames >= count; });
}

int CViewDrawingThread::Priority() const
{
  return m_thread ? ::GetThreadPriority(m_thread) : THREAD_PRIORITY_ERROR_RETURN;
}

DWORD CViewDrawingThread::WaitTime() const
{
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_deferred)
    return INFINITE;
  const std::uint64_t now = m_clock();
  // A deadline of 1150 gives 110 at time 1040 and 0 from 1150 on, which lets Run take the frame
  // without sleeping.
  if (now >= m_deadline)
    return 0;
  // A test clock may stand still: wake at most once a period to look again.
  return static_cast<DWORD>(std::min<std::uint64_t>(m_deadline - now, m_period ? m_period : 1));
}

bool CViewDrawingThread::TakeDueDeferred()
{
  if (!m_deferred || m_stopped)
    return false;
  const std::uint64_t now = m_clock();
  if (now < m_deadline)
    return false;
  m_deferred = false;
  // A put-off frame opens a new throttle window just as an accepted request does: taken at 1160
  // with a period of 150, it holds back requests before 1310.
  m_hasLast = true;
  m_last = now;
  return true;
}

void CViewDrawingThread::DrawFrame()
{
  // The drawing thread's temporary wrappers of device contexts, GDI objects and windows go
  // before each wait; the frame itself lets nothing escape the thread.
  try {
    // An exception must not leave the thread function, which would end the process. The failed
    // frame still counts, so m_drawing is cleared and waiters wake.
    m_draw();
  } catch (...) {
  }
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_drawing = false;
    ++m_frames;
  }
  m_framed.notify_all();
}

void CViewDrawingThread::Run()
{
  const HANDLE events[] = {m_update, m_quit, m_recheck};
  for (;;) {
    CWnd::DeleteTempMap();
    CDC::DeleteTempMap();
    CGdiObject::DeleteTempMap();
    // The lowest signalled index is reported, so m_update wins over m_quit when both are set. A
    // time-out and m_recheck both lead to TakeDueDeferred, which checks the clock itself.
    const DWORD woke = ::WaitForMultipleObjects(3, events, FALSE, WaitTime());
    if (woke == WAIT_OBJECT_0 + 1 || woke == WAIT_FAILED)
      break;
    bool draw = false;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      if (woke == WAIT_OBJECT_0) {
        // An update signalled with the stop is served first; the next wait ends the thread.
        draw = true;
      } else {
        draw = TakeDueDeferred();
      }
      // Set under the same lock that takes the put-off frame, so Request cannot run between the
      // two.
      m_drawing = draw;
    }
    if (draw)
      DrawFrame();
  }
  CWnd::DeleteTempMap();
  CDC::DeleteTempMap();
  CGdiObject::DeleteTempMap();
}

// ---- CViewBackBuffers ----

CViewBackBuffers::~CViewBackBuffers()
{
  std::lock_guard<std::mutex> drawing(m_drawLock);
  std::lock_guard<std::mutex> guard(m_swapLock);
  Release();
}

// Callers hold both locks, since neither a drawing nor a copy may be using the buffers.
void CViewBackBuffers::Release()
{
  for (int i = 0; i < 2; ++i) {
    if (m_dc[i].GetSafeHdc()) {
      // GDI does not delete a bitmap while it is selected into a device context, so the original
      // one goes back first.
      if (m_old[i])
        ::SelectObject(m_dc[i].GetSafeHdc(), m_old[i]);
      m_dc[i].DeleteDC();
    }
    m_old[i] = nullptr;
    m_bitmap[i].DeleteObject();
  }
  m_width = 0;
  m_height = 0;
}

void CViewBackBuffers::Resize(CDC* reference, int width, int height)
{
  // Waits for a drawing in progress to end; the draw callback therefore must not call Resize.
  std::lock_guard<std::mutex> drawing(m_drawLock);
  std::lock_guard<std::mutex> guard(m_swapLock);
  Release();
  if (width <= 0 || height <= 0)
    return;
  CDC screen;
  CDC* base = reference;
  if (!base) {
    screen.Attach(::GetDC(nullptr));
    base = &screen;
  }
  for (int i = 0; i < 2; ++i) {
    m_dc[i].CreateCompatibleDC(base);
    // Made from the base context: a new memory context holds a monochrome bitmap, and one
    // compatible with it would be monochrome too.
    m_bitmap[i].CreateCompatibleBitmap(base, width, height);
    m_old[i] = ::SelectObject(m_dc[i].GetSafeHdc(), m_bitmap[i].GetSafeHandle());
    m_dc[i].FillSolidRect(0, 0, width, height, RGB(0, 0, 0));
  }
  if (!reference)
    ::ReleaseDC(nullptr, screen.Detach());
  m_width = width;
  m_height = height;
}

int CViewBackBuffers::Width() const
{
  std::lock_guard<std::mutex> guard(m_swapLock);
  return m_width;
}

int CViewBackBuffers::Height() const
{
  std::lock_guard<std::mutex> guard(m_swapLock);
  return m_height;
}

bool CViewBackBuffers::DrawAndSwap(const std::function<void(CDC& dc, int width, int height)>& draw)
{
  std::lock_guard<std::mutex> drawing(m_drawLock);
  int back = 0;
  int width = 0;
  int height = 0;
  {
    std::lock_guard<std::mutex> guard(m_swapLock);
    if (m_width <= 0 || m_height <= 0)
      return false;
    back = 1 - m_front;
    width = m_width;
    height = m_height;
  }
  // Only this thread touches the back buffer while the draw lock is held; Paint reads the front.
  draw(m_dc[back], width, height);
  // Reached only when the callback returns; if it throws, the old front stays and no swap is
  // counted.
  std::lock_guard<std::mutex> guard(m_swapLock);
  m_front = back;
  ++m_swaps;
  return true;
}

bool CViewBackBuffers::Paint(CDC& target) const
{
  std::lock_guard<std::mutex> guard(m_swapLock);
  if (m_width <= 0 || m_height <= 0)
    return false;
  CDC& front = const_cast<CDC&>(m_dc[m_front]);
  return target.BitBlt(0, 0, m_width, m_height, &front, 0, 0, SRCCOPY) != FALSE;
}

COLORREF CViewBackBuffers::FrontPixel(int x, int y) const
{
  std::lock_guard<std::mutex> guard(m_swapLock);
  // Without buffers the size is 0 by 0, so this range test rejects every point.
  if (x < 0 || y < 0 || x >= m_width || y >= m_height)
    return CLR_INVALID;
  return m_dc[m_front].GetPixel(x, y);
}

unsigned long CViewBackBuffers::Swaps() const
{
  std::lock_guard<std::mutex> guard(m_swapLock);
  return m_swaps;
}
