// Reads arbitrary bytes as an Arwest UHF radio's channel-map reply, as the set-up channel keeps
// it (NULs made blanks, terminated after the bytes read, at most 2999 bytes): the parse never
// reads past the text, gives one channel value per channel number or one fewer (a line left
// without its second comma), and succeeds only on a reply that holds "@00".
//
// Built with the other fuzz targets by `make fuzz` (build-fuzz/bin/arwestchannelmap_fuzz),
// seeded with the maps of the set-up channel tests, which `VELMORA_FUZZ_SEEDS=corpus
// dovrel_radio_tests` leaves in corpus/arwestchannelmap.
#include "dovrel/radio/ArwestUHFComms.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  std::vector<char> reply(CArwestUHFComms::kMapBufferSize);
  const std::size_t kept = CRadioCommandChannel::StoreReply(reinterpret_cast<const char*>(data), size,
                                                            reply.data(), reply.size(), true);
  if (kept != (size < reply.size() - 1 ? size : reply.size() - 1) || std::strlen(reply.data()) != kept)
    __builtin_trap();
  std::vector<std::int32_t> numbers{-7}, values{-7};
  const int result = CArwestUHFComms::ParseChannelMap(reply.data(), numbers, values);
  const bool accepted = kept > 0 && std::strstr(reply.data(), "@00") != nullptr;
  if (result && !accepted)
    __builtin_trap();
  if (!accepted && (numbers.size() != 1 || numbers[0] != -7))
    __builtin_trap();
  if (accepted && values.size() != numbers.size() && values.size() + 1 != numbers.size())
    __builtin_trap();
  if (result && values.size() != numbers.size())
    __builtin_trap();
  return 0;
}
