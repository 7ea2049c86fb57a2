// Fuzz target for the RS-485 slope sensors' answers: any bytes are checked as an answer, and
// the count read becomes an angle. Nothing may fault, whatever the bus delivers.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/rs485answer_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the answers `VELMORA_FUZZ_SEEDS=corpus dovrel_compass_tests`
// leaves in corpus/rs485answer.
#include "dovrel/slope/HalvexSlopeSensors.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::int16_t count = halvexbus::DecodeAnswer(data, size);
  if (count != halvexbus::kNoReading) {
    const double slope = halvexbus::SlopeOfCount(count);
    if (!(std::fabs(slope) <= 0.7853981633974483))
      std::abort();
  }
  return 0;
}
