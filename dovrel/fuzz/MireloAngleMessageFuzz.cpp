// Fuzz target for the sister brand's '<' angle message (25 and 30 characters) in every angle
// code: any bytes, never a read past the message or a fault.
//
//   build-fuzz/bin/mireloanglemessage_fuzz -max_total_time=600 corpus/
// with the corpus seeded from `VELMORA_FUZZ_SEEDS=corpus dovrel_totalstation_tests` (folder
// corpus/mireloanglemessage).
#include "dovrel/totalstation/MireloFormats.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string line(reinterpret_cast<const char*>(data), size);
  for (int code = 0; code < 3; ++code)
    (void)mirelo::ReadAngleMessage(line, code);
  return 0;
}
