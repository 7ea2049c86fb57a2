/*
 * Forwards each reading to the system's clock calls and keeps no state between them.
 */
#include "sabrel/LogClock.h"

LONGLONG CLogClock::Frequency() const
{
  LARGE_INTEGER f{};
  QueryPerformanceFrequency(&f);
  return f.QuadPart;
}

LONGLONG CLogClock::Counter() const
{
  LARGE_INTEGER c{};
  QueryPerformanceCounter(&c);
  return c.QuadPart;
}

SYSTEMTIME CLogClock::LocalTime() const
{
  SYSTEMTIME t{};
  GetLocalTime(&t);
  return t;
}

const CLogClock& CLogClock::System()
{
  // Built on the first call, whatever the order of static initialisation.
  static const CLogClock clock;
  return clock;
}
