// A clock for the compass tests: the tick count moves only when the test moves it, and every
// wait ends at once (signalled when its event is, else timed out), so retry pauses and idle
// sleeps take no time. The waits asked for are counted.
#pragma once

#include "dovrel/sensor/SensorClock.h"
#include "platform/base/Sync.h"

#include <atomic>

namespace compasstest {

class ManualClock : public CSensorClock {
public:
  DWORD TickCount() const override { return tick.load(); }
  DWORD Wait(HANDLE event, DWORD ms) const override
  {
    ++waits;
    waited += ms;
    return event && ::WaitForSingleObject(event, 0) == WAIT_OBJECT_0 ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
  }
  void Advance(DWORD ms) { tick.fetch_add(ms); }

  std::atomic<DWORD> tick{1'000'000};
  mutable std::atomic<unsigned> waits{0};
  mutable std::atomic<unsigned long long> waited{0};
};

} // namespace compasstest
