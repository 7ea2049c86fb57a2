// What the program's benches share: seconds since a time point, and the minimum and median of the
// ratios of interleaved pairs (one pair's two timings are taken back to back, so a machine busy
// with other work slows both alike).
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace velmora_bench {

using Clock = std::chrono::steady_clock;

inline double Since(Clock::time_point from)
{
  return std::chrono::duration<double>(Clock::now() - from).count();
}

struct Ratio {
  double min = 0, median = 0;
};

inline Ratio Of(std::vector<double> ratios)
{
  if (ratios.empty())
    return {};
  std::sort(ratios.begin(), ratios.end());
  return {ratios.front(), ratios[ratios.size() / 2]};
}

} // namespace velmora_bench
