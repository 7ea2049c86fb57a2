// A clock whose waits end only when the test lets them: each Step lets one wait time out, and
// the tick count then moves on by that wait's length; a signalled event still ends a wait at
// once. Time stamps are the UTC time the test sets. A thread paced by this clock makes exactly
// as many cycles as the test steps, with no real time passing. The clock notes when a thread
// that waited on it ends, so the wait for a thread's next cycle ends at once when that thread has
// ended instead of running out its patience.
#pragma once

#include "dovrel/sensor/SensorClock.h"
#include "platform/base/Sync.h"
#include "testsupport/WaitFor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace dovreltest {

class SteppedClock : public CSensorClock {
public:
  SteppedClock() : m_steps(::CreateSemaphoreW(nullptr, 0, 1 << 20, nullptr)) {}
  ~SteppedClock() override
  {
    Clocks().Remove(m_serial);
    ::CloseHandle(m_steps);
  }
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
    const std::uint64_t thread = Watched();
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_waits.push_back(ms);
      // The thread the last step was given to is back in a wait: that step did not end it, and
      // its end, whenever it comes (noted as the thread exits, which can be after its handle
      // was signalled and waited for), ends no later wait for a cycle early.
      std::uint64_t taker = thread;
      m_stepTaker.compare_exchange_strong(taker, 0);
    }
    // The thread has ended a cycle: a test waiting for it (AwaitWaits, WaitForNotified) looks now.
    m_changed.notify_all();
    testsupport::NotifyWaiters();
    const HANDLE handles[] = {event, m_steps};
    const DWORD result = ::WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    if (result == WAIT_OBJECT_0 + 1) {
      m_stepTaker.store(thread);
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
  // Threads that ended after a step ended their wait.
  std::size_t EndedThreads() const { return m_ended.load(); }
  // Waits until a thread has begun its `count`-th wait; false at once when the thread whose wait
  // the last step ended ends first, as no further wait of it comes.
  bool AwaitWaits(std::size_t count, std::chrono::milliseconds patience = std::chrono::seconds(10)) const
  {
    return AwaitWaits(count, EndedThreads(), patience);
  }
  // Lets the wait in progress time out and waits until the thread is back in its next wait:
  // one whole cycle of the thread. A thread must be in a wait already (AwaitWaits). False when
  // the thread ended instead (its last cycle).
  bool Cycle()
  {
    const std::size_t before = WaitCount();
    if (before == 0)
      return false;
    const std::size_t ended = EndedThreads();
    // Only the end of the thread that takes this step ends the wait early.
    m_stepTaker.store(0);
    ::ReleaseSemaphore(m_steps, 1, nullptr);
    return AwaitWaits(before + 1, ended, std::chrono::seconds(10));
  }

  // Lets the wait in progress (or the next one) time out without waiting for the thread's next
  // wait: the last cycle of a thread that ends.
  void Step() { ::ReleaseSemaphore(m_steps, 1, nullptr); }
  // Moves the tick count on without ending a wait.
  void Advance(DWORD ms) { m_tick.fetch_add(ms); }

private:
  bool AwaitWaits(std::size_t count, std::size_t ended, std::chrono::milliseconds patience) const
  {
    std::unique_lock<std::mutex> hold(m_lock);
    m_changed.wait_for(hold, patience, [&] { return m_waits.size() >= count || m_ended.load() > ended; });
    return m_waits.size() >= count;
  }

  // The clocks alive by their serial numbers, so that a thread's end is told only to a clock
  // that still exists, never to a later one at the same address.
  class Registry {
  public:
    std::uint64_t Add(const SteppedClock* clock)
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_clocks.emplace_back(++m_serial, clock);
      return m_serial;
    }
    void Remove(std::uint64_t serial)
    {
      std::lock_guard<std::mutex> hold(m_lock);
      std::erase_if(m_clocks, [&](const auto& entry) { return entry.first == serial; });
    }
    void Ended(std::uint64_t thread, const std::vector<std::uint64_t>& waited)
    {
      std::lock_guard<std::mutex> hold(m_lock);
      for (const auto& [serial, clock] : m_clocks)
        if (std::find(waited.begin(), waited.end(), serial) != waited.end())
          clock->ThreadEnded(thread);
    }
    std::uint64_t NextThread() { return m_threads.fetch_add(1) + 1; }

  private:
    std::mutex m_lock;
    std::uint64_t m_serial = 0;
    std::vector<std::pair<std::uint64_t, const SteppedClock*>> m_clocks;
    std::atomic<std::uint64_t> m_threads{0};
  };
  static Registry& Clocks()
  {
    static Registry registry;
    return registry;
  }
  // A thread that waited on clocks: its number, and the clocks told when it ends.
  struct ThreadWatch {
    std::uint64_t thread = Clocks().NextThread();
    std::vector<std::uint64_t> waited;
    ~ThreadWatch() { Clocks().Ended(thread, waited); }
  };
  static ThreadWatch& Watch()
  {
    thread_local ThreadWatch watch;
    return watch;
  }
  std::uint64_t Watched() const
  {
    ThreadWatch& watch = Watch();
    if (std::find(watch.waited.begin(), watch.waited.end(), m_serial) == watch.waited.end())
      watch.waited.push_back(m_serial);
    return watch.thread;
  }
  // Counts the end of the thread whose wait the last step ended: no further wait of it comes.
  void ThreadEnded(std::uint64_t thread) const
  {
    if (m_stepTaker.load() != thread)
      return;
    {
      // Under the lock AwaitWaits looks under, so its wait cannot miss the end.
      std::lock_guard<std::mutex> hold(m_lock);
      m_ended.fetch_add(1);
    }
    m_changed.notify_all();
    testsupport::NotifyWaiters();
  }

  HANDLE m_steps;
  std::uint64_t m_serial = Clocks().Add(this);
  mutable std::atomic<std::uint64_t> m_stepTaker{0};
  mutable std::atomic<std::size_t> m_ended{0};
  mutable std::atomic<DWORD> m_tick{500000};
  mutable std::mutex m_lock;
  mutable std::condition_variable m_changed; // a wait begun or a watched thread ended
  SYSTEMTIME m_utc{};
  mutable std::vector<DWORD> m_waits;
};

} // namespace dovreltest
