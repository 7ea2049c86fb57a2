// One monitor thread of a runtime sensor and its auto-reset stop event: started at a connect,
// stopped (signalled and joined) at a close. A thread that ended by itself is reaped by the next
// start or stop. The owner serialises Start and Stop.
#pragma once

#include "platform/base/Sync.h"

#include <functional>
#include <thread>

namespace mc {

class MonitorThread {
public:
  MonitorThread() = default;
  ~MonitorThread() { Stop(); }
  MonitorThread(const MonitorThread&) = delete;
  MonitorThread& operator=(const MonitorThread&) = delete;

  // Runs `loop` with the stop event on a new thread, after stopping any earlier one.
  void Start(const std::function<void(HANDLE stop)>& loop)
  {
    Stop();
    m_stop = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_thread = std::thread([loop, stop = m_stop] { loop(stop); });
  }
  void Stop()
  {
    if (m_stop)
      ::SetEvent(m_stop);
    if (m_thread.joinable())
      m_thread.join();
    if (m_stop)
      ::CloseHandle(m_stop);
    m_stop = nullptr;
  }

private:
  HANDLE m_stop = nullptr;
  std::thread m_thread;
};

} // namespace mc
