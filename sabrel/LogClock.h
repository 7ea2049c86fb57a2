// CLogClock: where the position log takes its times from. The log reads the performance
// counter (its frequency when a file opens, its value for each time piece) and the local date
// and time (for the header line). The base class reads the system's clocks; a test or a
// replaying tool derives from it to give fixed readings, so the bytes of a log are exact.
#pragma once

#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"

class CLogClock {
public:
  virtual ~CLogClock() = default;
  // Counter ticks per second.
  virtual LONGLONG Frequency() const;
  // The counter's current reading.
  virtual LONGLONG Counter() const;
  // The current local date and time.
  virtual SYSTEMTIME LocalTime() const;

  // The system's clocks, shared by every log that was given no clock of its own.
  static const CLogClock& System();
};
