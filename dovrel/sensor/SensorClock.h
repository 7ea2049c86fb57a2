// CSensorClock: where the sensors, their path estimators and simulators take the time from and
// how they wait. The base reads the system's clocks and waits on the event; a test derives from
// it to give fixed readings and to record waits, so that nothing in a test sleeps.
#pragma once

#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"

class CSensorClock {
public:
  virtual ~CSensorClock() = default;
  // Milliseconds on the 32-bit tick counter.
  virtual DWORD TickCount() const;
  // The current local date and time.
  virtual SYSTEMTIME LocalTime() const;
  // The current date and time in UTC.
  virtual SYSTEMTIME UtcTime() const;
  // Milliseconds since 1970-01-01 (UTC).
  virtual ULONGLONG JavaTime() const;
  // Waits up to `ms` for `event`: WAIT_OBJECT_0 when it was signalled, WAIT_TIMEOUT otherwise.
  virtual DWORD Wait(HANDLE event, DWORD ms) const;
  // Waits up to `ms` for an answer from a device, or for any other of the `count` `events` that
  // end that wait: WAIT_OBJECT_0 + i for the first signalled, WAIT_TIMEOUT otherwise. The base
  // waits on the system's clock, for the device's own time; a test whose simulated device knows
  // it will not answer ends the wait as timed out sooner.
  virtual DWORD WaitForAnswer(const HANDLE* events, DWORD count, DWORD ms) const;

  // The system's clocks, shared by every object that was given no clock of its own.
  static const CSensorClock& System();
};
