// A lock handed out in the order it was asked for. The station's read thread gives the port's
// read side up after every short read and asks for it again at once; under a plain mutex an
// exchange waiting for the port could lose that race over and over, under this one it is next.
#pragma once

#include <condition_variable>
#include <mutex>

class CTurnLock {
public:
  void lock()
  {
    std::unique_lock<std::mutex> hold(m_lock);
    const unsigned long turn = m_next++;
    m_turn.wait(hold, [&] { return m_serving == turn; });
  }
  void unlock()
  {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      ++m_serving;
    }
    m_turn.notify_all();
  }

private:
  std::mutex m_lock;
  std::condition_variable m_turn;
  unsigned long m_next = 0;    // under m_lock
  unsigned long m_serving = 0; // under m_lock
};
