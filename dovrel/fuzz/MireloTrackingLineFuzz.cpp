// Fuzz target for the sister brand's measurement lines: the "*ST" lines (tracking and requested
// measurements) and the "Ea" distance reply take any bytes in every angle code, with and
// without feet. Nothing may read past a line or fault, whatever the instrument sends.
//
//   build-fuzz/bin/mirelotrackingline_fuzz -max_total_time=600 corpus/
// with the corpus seeded from `VELMORA_FUZZ_SEEDS=corpus dovrel_totalstation_tests` (folder
// corpus/mirelotrackingline).
#include "dovrel/totalstation/MireloFormats.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string line(reinterpret_cast<const char*>(data), size);
  for (int code = 0; code < 4; ++code) {
    (void)mirelo::ReadStLine(line, code, (code & 1) != 0);
    (void)mirelo::ParseAngle(line, code);
  }
  (void)mirelo::ReadEaReply(line);
  return 0;
}
