// Fuzz target for the reader of the receiver's second network link: any bytes, read one at a
// time as the link delivers them (the raw copy stays off, so that a long run writes no files).
// Nothing may be read past the bytes given, every call must use up bytes, and nothing may fault.
//
// Input: the link's bytes. Seeds: `VELMORA_FUZZ_SEEDS=corpus dovrel_gnss_tests` leaves the
// raw-copy tests' byte runs in corpus/secondlink.
#include "dovrel/fuzz/FuzzReceiver.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  FuzzGPS& gps = FuzzReceiver();
  std::size_t at = 0;
  auto next = [&](std::uint8_t& c) {
    if (at >= size)
      return false;
    c = data[at++];
    return true;
  };
  while (at < size) {
    const std::size_t before = at;
    gps.ReadSecondLinkMessage(next);
    if (at == before)
      __builtin_trap(); // every call consumes bytes until they run out
  }
  return 0;
}
