// A clock whose waits end only when the test lets them: each Step lets one wait time out, and
// the tick count then moves on by that wait's length; a signalled event still ends a wait at
// once. Time stamps are the UTC time the test sets. A thread paced by this clock makes exactly
// as many cycles as the test steps, with no real time passing.
#pragma once

#include "dovrel/sensor/SensorClock.h"
#include "platform/base/Sync.h"
#include "testsupport/WaitFor.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

namespace dovreltest {

class SteppedClock : public CSensorClock {
public:
  SteppedClock() : m_steps(::CreateSemaphoreW(nullptr, 0, 1 << 20, nullptr)) {}
  ~SteppedClock() override { ::CloseHandle(m_steps); }
  SteppedClock(const SteppedClock&) = delete;
  SteppedClock& operator=(const SteppedClock&) = delete;

  DWORD TickCount() const override { return m_tick.load(); }
  SYSTEMTIME UtcTime() const override
  {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_utc;
  }
  DWORD Wait(HANDLE event, DWORD ms) const override
  {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_waits.push_back(ms);
    }
    const HANDLE handles[] = {event, m_steps};
    const DWORD result = ::WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    if (result == WAIT_OBJECT_0 + 1) {
      m_tick.fetch_add(ms);
      return WAIT_TIMEOUT;
    }
    return result;
  }

  void SetUtc(WORD hour, WORD minute, WORD second, WORD ms)
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_utc = SYSTEMTIME{};
    m_utc.wYear = 2024;
    m_utc.wMonth = 3;
    m_utc.wDay = 5;
    m_utc.wHour = hour;
    m_utc.wMinute = minute;
    m_utc.wSecond = second;
    m_utc.wMilliseconds = ms;
  }
  // Waits begun so far (the one in progress included).
  std::size_t WaitCount() const
  {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_waits.size();
  }
  std::vector<DWORD> Waits() const
  {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_waits;
  }
  // Waits until a thread has begun its `count`-th wait.
  bool AwaitWaits(std::size_t count, std::chrono::milliseconds patience = std::chrono::seconds(10)) const
  {
    return testsupport::WaitFor([&] { return WaitCount() >= count; }, patience, std::chrono::milliseconds(1));
  }
  // Lets the wait in progress time out and waits until the thread is back in its next wait:
  // one whole cycle of the thread. A thread must be in a wait already (AwaitWaits).
  bool Cycle()
  {
    const std::size_t before = WaitCount();
    if (before == 0)
      return false;
    ::ReleaseSemaphore(m_steps, 1, nullptr);
    return AwaitWaits(before + 1);
  }

  // Lets the wait in progress (or the next one) time out without waiting for the thread's next
  // wait: the last cycle of a thread that ends.
  void Step() { ::ReleaseSemaphore(m_steps, 1, nullptr); }
  // Moves the tick count on without ending a wait.
  void Advance(DWORD ms) { m_tick.fetch_add(ms); }

private:
  HANDLE m_steps;
  mutable std::atomic<DWORD> m_tick{500000};
  mutable std::mutex m_lock;
  SYSTEMTIME m_utc{};
  mutable std::vector<DWORD> m_waits;
};

} // namespace dovreltest
