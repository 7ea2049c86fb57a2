/*
 * Passes each clock operation straight to the Win32 call that does it, and hands out one shared
 * instance built on first use.
 */
#include "dovrel/totalstation/StationClock.h"

#include "platform/base/Sync.h"
#include "platform/base/WinTime.h"

DWORD CStationClock::TickCount() const
{
  return ::GetTickCount();
}

DWORD CStationClock::WaitAny(DWORD count, const HANDLE* handles, DWORD ms) const
{
  return ::WaitForMultipleObjects(count, handles, FALSE, ms);
}

void CStationClock::Sleep(DWORD ms) const
{
  ::Sleep(ms);
}

const CStationClock& CStationClock::System()
{
  static const CStationClock clock;
  return clock;
}
