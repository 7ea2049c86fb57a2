// Timing shared by the client view's benchmarks: the best of three rounds, per call.
#pragma once

#include "AsBuiltCore/bench/PairedTiming.h"

namespace asbuilt_view_bench {

template <typename Work> double SecondsPer(Work work, int count)
{
  return asbuilt_bench::BestSecondsPerCall(work, count);
}

} // namespace asbuilt_view_bench
