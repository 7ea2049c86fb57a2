// A clock whose tick count the test sets and moves: the controllers' hold, window and
// long-press times run on it, so a test of 2500 ms of holding takes no time at all.
#pragma once

#include "dovrel/sensor/SensorClock.h"

#include <atomic>

namespace dovreltest {

class ManualClock : public CSensorClock {
public:
  explicit ManualClock(DWORD start = 1000000) : m_tick(start) {}
  // With a step set, every reading moves the clock on by that step first: a loop that looks at
  // the clock once per round sees its time pass round by round.
  DWORD TickCount() const override { return m_tick += m_stepPerReading.load(); }
  void Set(DWORD tick) { m_tick = tick; }
  void Advance(DWORD ms) { m_tick += ms; }
  void SetStepPerReading(DWORD ms) { m_stepPerReading = ms; }

private:
  mutable std::atomic<DWORD> m_tick;
  std::atomic<DWORD> m_stepPerReading{0};
};

} // namespace dovreltest
