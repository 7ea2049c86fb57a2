// Reads arbitrary bytes as the digital UHF 2 radio's answer to "LINK MAP", as the set-up link
// reads its channel map: nothing beyond the bytes given is read (the input is not terminated),
// a reply without "@00" is refused, and every entry read has a bandwidth code of one digit.
//
// Built with the other fuzz targets by `make fuzz` (build-fuzz/bin/digitaluhf2map_fuzz), seeded
// with the maps of the digital UHF 2 link tests, which `VELMORA_FUZZ_SEEDS=corpus
// dovrel_radio_tests` leaves in corpus/digitaluhf2map.
#include "dovrel/radio/DigitalUHF2Comms.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // A copy of exactly `size` bytes, so that a read past them is caught by the sanitizer.
  std::vector<char> bytes(data, data + size);
  std::vector<DigitalUHF2Channel> map;
  const bool read = CDigitalUHF2Comms::ParseChannelMap(bytes.data(), bytes.size(), map);
  bool done = false;
  for (std::size_t at = 0; at + 3 <= size && !done; ++at)
    done = std::memcmp(bytes.data() + at, "@00", 3) == 0;
  if (read && !done)
    __builtin_trap();
  for (const DigitalUHF2Channel& channel : map)
    if (channel.bandwidth < 0 || channel.bandwidth > 9)
      __builtin_trap();
  return 0;
}
