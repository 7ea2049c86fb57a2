// Reads arbitrary bytes, kept as a set-up link keeps a reply, as one entry of a radio's channel
// table: every text of the entry stays terminated inside its field and is a piece of the
// reply, and nothing past the reply's terminator is read.
//
// Built with the other fuzz targets by `make fuzz` (build-fuzz/bin/slchanneltable_fuzz), seeded
// with the channel replies of the channel-table set-up tests, which `VELMORA_FUZZ_SEEDS=corpus
// dovrel_radio_tests` leaves in corpus/slchanneltable.
#include "dovrel/radio/RadioSetupLink.h"
#include "dovrel/radio/SatelReplies.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

void Check(const char* text, std::size_t size, const char* reply)
{
  if (strnlen(text, size) >= size)
    __builtin_trap();
  if (*text && !std::strstr(reply, text))
    __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  char kept[CRadioSetupLink::kBufferSize];
  CRadioSetupLink::StoreReply(reinterpret_cast<const char*>(data), size, kept);
  const std::size_t length = std::strlen(kept);
  const std::unique_ptr<char[]> reply(new char[length + 1]);
  std::memcpy(reply.get(), kept, length + 1);

  SatelChannelEntry entry;
  std::memset(&entry, 0x55, sizeof(entry));
  satel_replies::ReadChannelEntry(reply.get(), 7, entry);
  if (entry.index != 7)
    __builtin_trap();
  Check(entry.firstText, sizeof(entry.firstText), reply.get());
  Check(entry.secondText, sizeof(entry.secondText), reply.get());
  Check(entry.thirdText, sizeof(entry.thirdText), reply.get());
  Check(entry.fourthText, sizeof(entry.fourthText), reply.get());
  if (!std::strchr(reply.get(), ',') && (entry.firstText[0] || entry.fourthText[0]))
    __builtin_trap();
  return 0;
}
