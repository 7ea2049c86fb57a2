// The site protocol's time: an unsigned 64-bit count of milliseconds since
// 1970-01-01 00:00 UTC, as positions, messages, tasks, transfers and the data log carry it.
#pragma once

#include <cstdint>

struct SYSTEMTIME;

namespace qelv_vesk {

// A UTC calendar time in milliseconds since 1970; any time at or before 1970-01-01 00:00, and
// a calendar record that is not a valid date, gives 0.
std::uint64_t SystemTimeToJavaTime(const SYSTEMTIME& utc);
// The current UTC time in that unit.
std::uint64_t GetJavaTimeNow();
// The same, also stored into the caller's time stamp.
std::uint64_t GetJavaTimeNow(std::uint64_t& stamp);

} // namespace qelv_vesk
