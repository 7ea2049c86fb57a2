// A sensor clock for a machine's GNSS simulator in a test: fixed times, and a simulator tick that
// never comes by itself, so the simulator's thread only waits for its stop and the test decides
// every position.
#pragma once

#include "dovrel/sensor/SensorClock.h"
#include "platform/base/Sync.h"

namespace rigvanetest {

class StoppedTickClock : public CSensorClock {
public:
  // The tick a test hands the simulator's seams; any other wait returns at once.
  static constexpr DWORD kTick = 917;
  ULONGLONG JavaTime() const override { return 1700000000000ull; }
  DWORD TickCount() const override { return 5000; }
  DWORD Wait(HANDLE event, DWORD wait) const override
  {
    const DWORD patience = wait == kTick ? INFINITE : 0;
    return ::WaitForSingleObject(event, patience) == WAIT_OBJECT_0 ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
  }
};

} // namespace rigvanetest
