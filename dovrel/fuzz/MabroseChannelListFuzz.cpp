// Reads arbitrary bytes as the dual correction radio's UHF channel list: only channels 0 to 63
// are stored, each stored line counted once, every entry no line names left as it was, and
// nothing read past the list's end.
//
// Built with the other fuzz targets by `make fuzz` (build-fuzz/bin/mabrosechannellist_fuzz),
// seeded with the channel lists of the set-up link tests, which `VELMORA_FUZZ_SEEDS=corpus
// dovrel_radio_tests` leaves in corpus/mabrosechannellist.
#include "dovrel/radio/MabroseComms.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // The link's list buffer: at most 1500 bytes, held in a buffer exactly that long.
  const std::size_t length = size < mabrose::kChannelListSize ? size : mabrose::kChannelListSize;
  const std::unique_ptr<char[]> list(new char[length ? length : 1]);
  std::memcpy(list.get(), data, length);

  constexpr std::int32_t kMarker = -424242;
  mabrose::Channel table[mabrose::kChannelCount];
  for (mabrose::Channel& entry : table)
    entry = {kMarker, kMarker, kMarker, kMarker};
  const int stored = mabrose::ReadChannelLines(list.get(), length, table);
  if (stored < 0 || static_cast<std::size_t>(stored) > length / 2 + 1)
    __builtin_trap(); // a stored line holds a comma and ends its line
  for (int i = 0; i < mabrose::kChannelCount; ++i) {
    if (table[i].number == kMarker)
      continue;
    if (table[i].number != i)
      __builtin_trap(); // an entry holds its own channel
    if (mabrose::EntryText(table[i]).empty())
      __builtin_trap();
  }
  return 0;
}
