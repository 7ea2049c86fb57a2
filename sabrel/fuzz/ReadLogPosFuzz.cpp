// Fuzz target for the position log's playback reader: any bytes played back as a recorded log
// must read to the end without a fault, and every read must leave a sensor name of at most one
// line piece.
//
// Built by `make fuzz` (build-fuzz/bin/readlogpos_fuzz) and run by scripts/fuzz-campaign, seeded
// with the logs `VELMORA_FUZZ_SEEDS=corpus sabrel_tests` leaves in corpus/sabrel-logpos.
#include "sabrel/LogFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // The playback stream is the process-wide one; the bytes are played from memory.
  FILE* stream = size == 0 ? std::tmpfile() : fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (stream == nullptr)
    return 0;
  CLogFile reader(nullptr);
  CLogFile::m_stream = stream;
  std::size_t reads = 0;
  while (reader.ReadLogPos()) {
    if (reader.GetSensorName().GetLength() > 99)
      __builtin_trap();
    // Every read consumes at least one byte, so the loop ends.
    if (++reads > size)
      __builtin_trap();
  }
  reader.CloseReadFile();
  return 0;
}
