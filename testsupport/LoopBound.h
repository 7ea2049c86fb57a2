// Bounds a modal loop under test: when the loop has not returned within the bound, a WM_QUIT
// posted to the test's thread ends it, so that a loop that would wait for ever fails the test
// instead of holding it. The bound only runs out when the loop hangs.
#pragma once

#include "platform/base/Thread.h"
#include "platform/gui/WinUser.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace testsupport {

class LoopBound {
public:
  explicit LoopBound(std::chrono::milliseconds bound = std::chrono::seconds(10))
      : m_thread(GetCurrentThreadId())
  {
    m_watch = std::thread([this, bound] {
      std::unique_lock<std::mutex> hold(m_lock);
      if (!m_changed.wait_for(hold, bound, [this] { return m_returned; })) {
        m_hung = true;
        PostThreadMessageW(m_thread, WM_QUIT, 0, 0);
      }
    });
  }
  ~LoopBound() { EndedByItself(); }
  LoopBound(const LoopBound&) = delete;
  LoopBound& operator=(const LoopBound&) = delete;

  // Called once the loop has returned: whether it ended without the quit (which is then taken
  // off the queue again, so that the loops after it do not see it).
  bool EndedByItself()
  {
    if (m_watch.joinable()) {
      {
        std::lock_guard<std::mutex> hold(m_lock);
        m_returned = true;
      }
      m_changed.notify_all();
      m_watch.join();
      MSG quit;
      while (m_hung && PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
      }
    }
    return !m_hung;
  }

private:
  DWORD m_thread;
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_returned = false;
  bool m_hung = false;
  std::thread m_watch;
};

} // namespace testsupport
