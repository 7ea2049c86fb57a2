// Fuzz target for the DP3 header reader and its hole-chain check: any byte string must be read or
// refused, never a fault, and a header that was read must encode again to a full header.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/dp3_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the files `VELMORA_FUZZ_SEEDS=corpus project_tests` writes
// (corpus/*.dp3).
#include "project/DrillPattern.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  CDrillPattern pattern;
  if (pattern.ReadFromMemory(data, size) && pattern.EncodeHeader().size() != dpattern_HeaderSize)
    __builtin_trap();
  return 0;
}
