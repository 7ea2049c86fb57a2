/*
 * Passes each reading and wait straight to the system, holding no state, so one shared instance
 * can serve all callers.
 */
#include "dovrel/sensor/SensorClock.h"

#include "platform/base/Sync.h"
#include "zentha/EpochTime.h"

DWORD CSensorClock::TickCount() const
{
  return ::GetTickCount();
}

SYSTEMTIME CSensorClock::LocalTime() const
{
  SYSTEMTIME st{};
  ::GetLocalTime(&st);
  return st;
}

SYSTEMTIME CSensorClock::UtcTime() const
{
  SYSTEMTIME st{};
  ::GetSystemTime(&st);
  return st;
}

ULONGLONG CSensorClock::JavaTime() const
{
  return _currentjavatime();
}

DWORD CSensorClock::Wait(HANDLE event, DWORD ms) const
{
  return ::WaitForSingleObject(event, ms);
}

DWORD CSensorClock::WaitForAnswer(const HANDLE* events, DWORD count, DWORD ms) const
{
  // FALSE ends the wait at the first signalled event instead of requiring them all.
  return ::WaitForMultipleObjects(count, events, FALSE, ms);
}

const CSensorClock& CSensorClock::System()
{
  // Built on first use.
  static const CSensorClock clock;
  return clock;
}
