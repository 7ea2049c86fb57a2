// A clock whose tick count the test sets and moves: the controllers' hold, window and
// long-press times run on it, so a test of 2500 ms of holding takes no time at all.
#pragma once

#include "dovrel/sensor/SensorClock.h"

#include <atomic>

namespace dovreltest {

class ManualClock : public CSensorClock {
public:
  explicit ManualClock(DWORD start = 1000000) : m_tick(start) {}
  DWORD TickCount() const override { return m_tick.load(); }
  void Set(DWORD tick) { m_tick = tick; }
  void Advance(DWORD ms) { m_tick += ms; }

private:
  std::atomic<DWORD> m_tick;
};

} // namespace dovreltest
