// The low-priority drawing thread of the indicator buttons: it renders when asked and ignores the
// requests that arrive while it is still rendering, so a busy thread never builds a backlog and
// the next request draws the latest values.
#pragma once

#include "platform/base/WinTypes.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CIndicatorRenderThread {
public:
  // Starts the thread; `render` runs on it for each request that finds it waiting.
  explicit CIndicatorRenderThread(std::function<void()> render);
  // Stops the thread (when it still runs) and closes the events.
  ~CIndicatorRenderThread();
  CIndicatorRenderThread(const CIndicatorRenderThread&) = delete;
  CIndicatorRenderThread& operator=(const CIndicatorRenderThread&) = delete;

  // Wakes the thread if it waits; dropped when it is rendering.
  void Request();
  // Lets the render in progress finish and ends the thread; nothing once it has ended.
  void Stop();
  bool IsRunning() const { return m_thread.joinable(); }
  // The renders done so far; WaitForRender waits until there are more than `seen`.
  unsigned long RenderCount() const;
  bool WaitForRender(unsigned long seen, std::chrono::milliseconds timeout) const;

private:
  void Run();

  std::function<void()> m_render;
  HANDLE m_request = nullptr;
  HANDLE m_stop = nullptr;
  std::thread m_thread;
  mutable std::mutex m_countLock;
  mutable std::condition_variable m_rendered;
  unsigned long m_renders = 0;
};
