// The clock of the surface and project-file benchmarks: the CPU time the calling thread has used
// (user and system, page faults and file copies in the kernel included). The code measured runs on
// one thread, so on an idle machine this is its wall time; on a machine shared with other work it
// leaves out the time the thread waits for a core, which would otherwise skew the ratios of a run.
#pragma once

#include <chrono>
#include <ctime>

namespace benchclock {

struct ThreadCpuClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<ThreadCpuClock>;
  static constexpr bool is_steady = true;
  static time_point now() noexcept
  {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return time_point(duration(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec)));
  }
};

} // namespace benchclock
