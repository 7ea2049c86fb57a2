// Clocks for the total-station tests, each standing in for the station's clock seam:
//   RecordingClock  the real tick counter and real event waits; pauses are recorded and last at
//                   most a millisecond, so a sequence full of settling pauses runs at once;
//   JumpClock       on the thread that owns it (every thread, when so made), a wait that times
//                   out and every pause move the tick counter on by their length instead of
//                   taking that time (so a 30 s time-out passes in milliseconds, with its resends
//                   counted exactly); other threads wait for real, at most `cap`, never pause
//                   and never move the counter;
//   HeldClock       the tick counter moves only when the test says so (or, once told, with each
//                   pause); waits are real (at most the cap) and pauses return at once;
//   StepClock       a wait ends only when an event comes or the test steps it (Cycle), and the
//                   tick counter then moves on by the wait's length: a thread paced by it makes
//                   exactly as many rounds as the test steps.
#pragma once

#include "dovrel/totalstation/StationClock.h"
#include "platform/base/Sync.h"
#include "testsupport/WaitFor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tstest {

class RecordingClock : public CStationClock {
public:
  void Sleep(DWORD ms) const override
  {
    Record(ms);
    CStationClock::Sleep(std::min<DWORD>(ms, 1));
  }
  std::vector<DWORD> Sleeps() const
  {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_sleeps;
  }
  bool Slept(DWORD ms) const
  {
    const auto s = Sleeps();
    return std::find(s.begin(), s.end(), ms) != s.end();
  }

protected:
  // Up to `real` ms in steps of one, each after a look at the handles; times out at the first
  // look that finds the far end silent, after a last wait of `quiet` ms for the handles.
  static DWORD WaitUnlessSilent(const std::function<bool()>& silent, DWORD count, const HANDLE* handles,
                                DWORD real, DWORD quiet)
  {
    for (DWORD waited = 0;; ++waited) {
      const bool now = silent();
      const DWORD r = ::WaitForMultipleObjects(count, handles, FALSE, now ? quiet : waited >= real ? 0 : 1);
      if (r != WAIT_TIMEOUT || now || waited >= real)
        return r;
    }
  }
  void Record(DWORD ms) const
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_sleeps.push_back(ms);
  }

private:
  mutable std::mutex m_lock;
  mutable std::vector<DWORD> m_sleeps;
};

// A jumping clock's wait lasts at most `cap` of real time. The peers answer at once, so by default
// the cap is long: a loaded machine that delivers an answer late must not turn it into a missing
// one (and a resend). A test whose peer leaves answers out takes ShortWaitJumpClock, or a cap of
// its own, or tells the clock when the far end is silent (SetSilent).
inline constexpr DWORD kAnsweredWaitCap = 10000;

class JumpClock : public RecordingClock {
public:
  explicit JumpClock(DWORD cap = kAnsweredWaitCap, bool everyThread = false)
      : m_owner(std::this_thread::get_id()), m_cap(cap), m_everyThread(everyThread)
  {
  }
  DWORD TickCount() const override { return m_tick.load(); }
  DWORD WaitAny(DWORD count, const HANDLE* handles, DWORD ms) const override
  {
    const DWORD r = m_silent ? WaitUnlessSilent(m_silent, count, handles, std::min(ms, m_cap), 0)
                             : ::WaitForMultipleObjects(count, handles, FALSE, std::min(ms, m_cap));
    if (r == WAIT_TIMEOUT && Owns())
      m_tick.fetch_add(ms);
    return r;
  }
  void Sleep(DWORD ms) const override
  {
    Record(ms);
    if (Owns())
      m_tick.fetch_add(ms);
  }
  void SetOwner(std::thread::id owner) { m_owner = owner; }
  // A far end known to answer nothing while `silent` holds (a muted peer, a line with nothing on
  // its way to a device that will not answer): a wait looks again each millisecond and, once it
  // holds, looks at its handles and times out at once, instead of waiting the cap's real time
  // for an answer that cannot come. Set before the station runs.
  void SetSilent(std::function<bool()> silent) { m_silent = std::move(silent); }

private:
  bool Owns() const { return m_everyThread || std::this_thread::get_id() == m_owner; }
  std::function<bool()> m_silent;

  std::thread::id m_owner;
  DWORD m_cap;
  bool m_everyThread;
  mutable std::atomic<DWORD> m_tick{100000};
};

// A jumping clock for a test that runs into unanswered waits: each lasts at most 20 ms of real
// time before it times out and moves the counter on.
class ShortWaitJumpClock : public JumpClock {
public:
  ShortWaitJumpClock() : JumpClock(20) {}
};

class HeldClock : public RecordingClock {
public:
  explicit HeldClock(DWORD cap = 1000) : m_cap(cap) {}
  DWORD TickCount() const override { return m_tick.load(); }
  DWORD WaitAny(DWORD count, const HANDLE* handles, DWORD ms) const override
  {
    if (m_silent)
      return WaitUnlessSilent(m_silent, count, handles, std::min(ms, m_cap), kQuietPause);
    return ::WaitForMultipleObjects(count, handles, FALSE, std::min(ms, m_cap));
  }
  void Sleep(DWORD ms) const override
  {
    Record(ms);
    if (m_moveWithPauses.load())
      m_tick.fetch_add(ms);
    CStationClock::Sleep(ms == 0 ? 0 : 1);
  }
  void Advance(DWORD ms) { m_tick.fetch_add(ms); }
  // From now on every pause moves the tick counter on by its length, as time would: a loop
  // paced by pauses and bounded by the clock (a close's repeated stop requests while the
  // instrument still streams) ends within its bound instead of spinning at one held moment.
  void MoveWithPauses() { m_moveWithPauses.store(true); }
  // A far end known to send nothing while `silent` holds: a wait looks again each millisecond
  // and, once it holds, times out after a quiet pause of 2 ms (the tick count does not move, so a
  // thread paced by such waits makes a few hundred rounds a second, not a spin). Set before the
  // station runs.
  void SetSilent(std::function<bool()> silent) { m_silent = std::move(silent); }

private:
  static constexpr DWORD kQuietPause = 2;
  std::function<bool()> m_silent;
  DWORD m_cap;
  std::atomic<bool> m_moveWithPauses{false};
  mutable std::atomic<DWORD> m_tick{100000};
};

class StepClock : public RecordingClock {
public:
  StepClock() : m_steps(::CreateSemaphoreW(nullptr, 0, 1 << 20, nullptr)) {}
  ~StepClock() override { ::CloseHandle(m_steps); }
  StepClock(const StepClock&) = delete;
  StepClock& operator=(const StepClock&) = delete;

  DWORD TickCount() const override { return m_tick.load(); }
  DWORD WaitAny(DWORD count, const HANDLE* handles, DWORD ms) const override
  {
    std::vector<HANDLE> all(handles, handles + count);
    all.push_back(m_steps);
    {
      std::lock_guard<std::mutex> hold(m_waitLock);
      m_waits.push_back(ms);
    }
    const DWORD r = ::WaitForMultipleObjects(static_cast<DWORD>(all.size()), all.data(), FALSE, INFINITE);
    if (r == WAIT_OBJECT_0 + count) {
      m_tick.fetch_add(ms);
      return WAIT_TIMEOUT;
    }
    return r;
  }
  std::vector<DWORD> Waits() const
  {
    std::lock_guard<std::mutex> hold(m_waitLock);
    return m_waits;
  }
  bool AwaitWaits(size_t count) const
  {
    return testsupport::WaitForQuickly([&] { return Waits().size() >= count; }, std::chrono::seconds(20),
                                       std::chrono::milliseconds(1));
  }
  // Lets the wait in progress time out and waits for the next one to begin.
  bool Cycle()
  {
    const size_t before = Waits().size();
    if (before == 0)
      return false;
    ::ReleaseSemaphore(m_steps, 1, nullptr);
    return AwaitWaits(before + 1);
  }
  DWORD LastWait() const
  {
    const auto w = Waits();
    return w.empty() ? 0 : w.back();
  }

private:
  HANDLE m_steps;
  mutable std::mutex m_waitLock;
  mutable std::vector<DWORD> m_waits;
  mutable std::atomic<DWORD> m_tick{100000};
};

} // namespace tstest
