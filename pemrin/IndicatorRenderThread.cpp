/*
 * Keeps one worker thread waiting on two events, one to render and one to stop. Run calls the
 * render function outside the lock, then raises the counter under it and wakes those blocked in
 * WaitForRender.
 */
#include "pemrin/IndicatorRenderThread.h"

#include "platform/base/Handle.h"
#include "platform/base/Sync.h"
#include "platform/mfc/Afx.h"

CIndicatorRenderThread::CIndicatorRenderThread(std::function<void()> render) : m_render(std::move(render))
{
  m_request = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_stop = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // Started last, because Run uses both events at once.
  m_thread = std::thread([this] { Run(); });
}

CIndicatorRenderThread::~CIndicatorRenderThread()
{
  // The thread must have ended before the events it waits on are closed.
  Stop();
  ::CloseHandle(m_request);
  ::CloseHandle(m_stop);
}

void CIndicatorRenderThread::Request()
{
  ::PulseEvent(m_request);
}

// The stop event stays set during a render and is seen at the next wait. The render function must
// not call this, as a thread cannot join itself.
void CIndicatorRenderThread::Stop()
{
  if (!m_thread.joinable())
    return;
  ::SetEvent(m_stop);
  m_thread.join();
}

namespace {

// Frees the temporary wrappers of device contexts, GDI objects and windows of this thread.
void ReleaseTemporaryWrappers()
{
  CWnd::DeleteTempMap();
  CDC::DeleteTempMap();
  CGdiObject::DeleteTempMap();
}

} // namespace

void CIndicatorRenderThread::Run()
{
  const HANDLE events[] = {m_request, m_stop};
  for (;;) {
    // Every render makes temporary wrappers of device contexts and GDI objects on this thread.
    ReleaseTemporaryWrappers();
    // Only index 0, the request, continues the loop; the stop event or a failed wait ends it.
    if (::WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0)
      break;
    m_render();
    {
      std::lock_guard<std::mutex> guard(m_countLock);
      ++m_renders;
    }
    m_rendered.notify_all();
  }
  ReleaseTemporaryWrappers();
}

unsigned long CIndicatorRenderThread::RenderCount() const
{
  std::lock_guard<std::mutex> guard(m_countLock);
  return m_renders;
}

// Read the count before requesting: with 4 seen, this returns true once the count reaches 5, or
// false on timeout.
bool CIndicatorRenderThread::WaitForRender(unsigned long seen, std::chrono::milliseconds timeout) const
{
  std::unique_lock<std::mutex> guard(m_countLock);
  return m_rendered.wait_for(guard, timeout, [&] { return m_renders > seen; });
}
