// Fuzz target for the sister brand's set-up replies: units ("B"), station ("Da"), heights
// ("De"), reflector ("*PG") and search window ("*PA"), each reader on any bytes. Nothing may
// read past a reply or fault.
//
//   build-fuzz/bin/mirelosetupreply_fuzz -max_total_time=600 corpus/
// with the corpus seeded from `VELMORA_FUZZ_SEEDS=corpus dovrel_totalstation_tests` (folder
// corpus/mirelosetupreply).
#include "dovrel/totalstation/MireloFormats.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string reply(reinterpret_cast<const char*>(data), size);
  (void)mirelo::ReadUnitsReply(reply);
  (void)mirelo::ReadStationReply(reply);
  (void)mirelo::ReadHeightReply(reply);
  (void)mirelo::ReadReflectorReply(reply);
  for (int code = 0; code < 3; ++code)
    (void)mirelo::ReadWindowReply(reply, code);
  return 0;
}
