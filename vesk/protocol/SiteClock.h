// The clock the protocol engine and the transport measure their waits and time-outs on:
// milliseconds on a monotonic clock, so a change of the wall clock neither fires nor delays a
// time-out. Times that are stored or sent (metrics, payloads) stay milliseconds since 1970.
// Tests hand in a clock of their own and move it on by hand.
#pragma once

#include <cstdint>
#include <functional>

namespace qelv_vesk {

using MonotonicClock = std::function<std::uint64_t()>;

// Milliseconds of the system's monotonic clock.
std::uint64_t SteadyMilliseconds();

} // namespace qelv_vesk
