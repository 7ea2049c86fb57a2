// Epoch time to and from the calendar record.
#include "zentha/EpochTime.h"

#include <atomic>
#include <cstdio>

namespace {

constexpr ULONGLONG kTicksPerMillisecond = 10000;

// FILETIME of 1970-01-01 00:00:00 UTC, from the calendar conversion itself.
ULONGLONG computeEpoch()
{
  const SYSTEMTIME start{1970, 1, 4, 1, 0, 0, 0, 0};
  FILETIME ft{};
  if (!SystemTimeToFileTime(&start, &ft))
    return platform::kFileTimeUnixEpoch;
  return platform::FileTimeToU64(ft);
}

// The epoch, computed on first use and again after the clock is set.
std::atomic<ULONGLONG>& epochCache()
{
  static std::atomic<ULONGLONG> epoch{computeEpoch()};
  return epoch;
}

void debugOutput(const char* text)
{
  std::fputs(text, stderr);
}

} // namespace

ULONGLONG _systime2javatime(const SYSTEMTIME* st)
{
  FILETIME ft{};
  if (st == nullptr || !SystemTimeToFileTime(st, &ft))
    return 0;
  const ULONGLONG ticks = platform::FileTimeToU64(ft);
  const ULONGLONG epoch = epochCache().load();
  return ticks < epoch ? 0 : (ticks - epoch) / kTicksPerMillisecond;
}

SYSTEMTIME* _javatime2systemtime(ULONGLONG ms, SYSTEMTIME* out)
{
  if (out == nullptr)
    return out;
  const ULONGLONG epoch = epochCache().load();
  const ULONGLONG limit = (~0ULL - epoch) / kTicksPerMillisecond;
  const FILETIME ft = platform::U64ToFileTime(ms * kTicksPerMillisecond + epoch);
  if (ms > limit || !FileTimeToSystemTime(&ft, out))
    *out = SYSTEMTIME{};
  return out;
}

ULONGLONG _currentjavatime()
{
  SYSTEMTIME now{};
  GetSystemTime(&now);
  return _systime2javatime(&now);
}

int _setsystime(const SYSTEMTIME* st)
{
  debugOutput("_setsystime\r\n");
  if (st == nullptr || !SetSystemTime(st)) {
    debugOutput("_setsystime: FAILED!\r\n");
    return 0;
  }
  epochCache().store(computeEpoch());
  debugOutput("_setsystime: PASS!\r\n");
  return 1;
}
