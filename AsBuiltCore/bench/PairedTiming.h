// Timing of some work against a reference in pairs: each pair times the reference and then
// the work, back to back, so that a busy machine slows both alike; the ratios (work time over
// reference time) of all pairs give the minimum and the median.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace asbuilt_bench {

struct PairedRatio {
  double min = 0;
  double median = 0;
};

// Seconds per call of work, the best of three runs of `calls` calls.
template <typename Work> double BestSecondsPerCall(Work& work, int calls)
{
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
      work();
    best = std::min(best,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / calls);
  }
  return best;
}

template <typename Work, typename Reference>
PairedRatio PairedRatios(Work work, Reference reference, int pairs = 9, int calls = 10)
{
  std::vector<double> ratios;
  for (int pair = 0; pair < pairs; ++pair) {
    const double referenceSeconds = BestSecondsPerCall(reference, calls);
    ratios.push_back(BestSecondsPerCall(work, calls) / referenceSeconds);
  }
  std::sort(ratios.begin(), ratios.end());
  return {ratios.front(), ratios[ratios.size() / 2]};
}

} // namespace asbuilt_bench
