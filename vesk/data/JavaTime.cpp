#include "vesk/data/JavaTime.h"

#include "platform/base/WinTime.h"

namespace qelv_vesk {

std::uint64_t SystemTimeToJavaTime(const SYSTEMTIME& utc)
{
  FILETIME ft;
  if (!SystemTimeToFileTime(&utc, &ft))
    return 0;
  const ULONGLONG ticks = platform::FileTimeToU64(ft);
  if (ticks <= platform::kFileTimeUnixEpoch)
    return 0;
  return (ticks - platform::kFileTimeUnixEpoch) / 10000u;
}

std::uint64_t GetJavaTimeNow()
{
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  const ULONGLONG ticks = platform::FileTimeToU64(ft);
  return ticks <= platform::kFileTimeUnixEpoch ? 0 : (ticks - platform::kFileTimeUnixEpoch) / 10000u;
}

std::uint64_t GetJavaTimeNow(std::uint64_t& stamp)
{
  stamp = GetJavaTimeNow();
  return stamp;
}

} // namespace qelv_vesk
