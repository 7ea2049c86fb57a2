// The private heaps' cost per block: 100,000 blocks of 20 bytes (a point's name) allocated and
// then freed through HeapAlloc and HeapFree, against the same through malloc and free, timed in
// pairs back to back so that a busy machine slows both alike. The heap adds its lock and its
// record of each block (which lets it refuse a foreign or freed address) to the allocation; the
// ratio is the figure to watch.
#include "platform/base/Heap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

constexpr std::size_t kBlocks = 100000, kBytes = 20;

template <class Round> double BestSeconds(Round round)
{
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    round();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

void BM_HeapBlocksVsMalloc(benchmark::State& state)
{
  HANDLE heap = HeapCreate(0, 0, 0);
  std::vector<void*> blocks(kBlocks);
  bool ok = true;
  auto heapRound = [&] {
    for (void*& p : blocks)
      p = HeapAlloc(heap, 0, kBytes);
    for (void* p : blocks)
      ok = HeapFree(heap, 0, p) && ok;
  };
  auto mallocRound = [&] {
    for (void*& p : blocks)
      p = std::malloc(kBytes);
    benchmark::DoNotOptimize(blocks.data());
    for (void* p : blocks)
      std::free(p);
  };
  std::vector<double> ratios;
  double heapSeconds = 0, mallocSeconds = 0;
  for (auto _ : state) {
    const double reference = BestSeconds(mallocRound);
    const double heapTime = BestSeconds(heapRound);
    mallocSeconds += reference;
    heapSeconds += heapTime;
    ratios.push_back(heapTime / reference);
  }
  HeapDestroy(heap);
  if (!ok) {
    state.SkipWithError("a heap free failed");
    return;
  }
  std::sort(ratios.begin(), ratios.end());
  const double rounds = static_cast<double>(ratios.size());
  state.counters["heap ns/block"] = heapSeconds / rounds / kBlocks * 1e9;
  state.counters["malloc ns/block"] = mallocSeconds / rounds / kBlocks * 1e9;
  state.counters["heap/malloc median"] = ratios[ratios.size() / 2];
  state.counters["heap/malloc min"] = ratios.front();
}
BENCHMARK(BM_HeapBlocksVsMalloc)->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace
