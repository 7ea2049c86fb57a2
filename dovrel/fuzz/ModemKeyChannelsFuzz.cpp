// Reads arbitrary bytes as the internal UHF radio's channel list: one channel per "Channel:"
// label, each at most three digits, and nothing read past the list's end.
//
// Built with the other fuzz targets by `make fuzz` (build-fuzz/bin/modemkeychannels_fuzz),
// seeded with the channel lists of the modem-key set-up tests, which `VELMORA_FUZZ_SEEDS=corpus
// dovrel_radio_tests` leaves in corpus/modemkeychannels.
#include "dovrel/radio/ModemKeys.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // The link's list buffer: at most 999 bytes of text.
  std::string list(reinterpret_cast<const char*>(data), size < 999 ? size : 999);
  list = list.c_str();
  std::size_t labels = 0;
  for (std::size_t at = list.find("Channel:"); at != std::string::npos; at = list.find("Channel:", at + 8))
    ++labels;
  const auto channels = modem_keys::Channels(list.c_str());
  if (channels.size() > labels)
    __builtin_trap();
  for (unsigned channel : channels)
    if (channel > 999)
      __builtin_trap();
  return 0;
}
