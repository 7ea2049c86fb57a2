// Timing shared by the client view's benchmarks: the best of three rounds, per call.
#pragma once

#include <algorithm>
#include <chrono>

namespace asbuilt_view_bench {

template <typename Work> double SecondsPer(Work work, int count)
{
  double best = 1e9;
  for (int round = 0; round < 3; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
      work();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / count);
  }
  return best;
}

} // namespace asbuilt_view_bench
