// Reads arbitrary bytes, kept as a set-up link keeps a reply (at most 99 bytes, terminated),
// with every reader of the SL radios' replies: frequencies, integers and counts, the one-letter
// lines, powers and spacings. No reader may look past the reply's terminator, and each accepts
// only replies that hold what its rule asks for.
//
// Built with the other fuzz targets by `make fuzz` (build-fuzz/bin/slreply_fuzz), seeded with
// the replies of the Satel and Bolvarn set-up tests, which `VELMORA_FUZZ_SEEDS=corpus
// dovrel_radio_tests` leaves in corpus/slreply.
#include "dovrel/radio/RadioSetupLink.h"
#include "dovrel/radio/SatelReplies.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  char kept[CRadioSetupLink::kBufferSize];
  CRadioSetupLink::StoreReply(reinterpret_cast<const char*>(data), size, kept);
  // The reply alone on the heap, so that a read past its end is seen.
  const std::size_t length = std::strlen(kept);
  const std::unique_ptr<char[]> reply(new char[length + 1]);
  std::memcpy(reply.get(), kept, length + 1);

  double megahertz = 0;
  if (satel_replies::FreqToNum(reply.get(), megahertz) && !std::strstr(reply.get(), "MHz"))
    __builtin_trap();
  long value = 0;
  satel_replies::ReadInteger(reply.get(), value);
  if (satel_replies::ReadCount(reply.get()) != (satel_replies::ReadInteger(reply.get(), value) ? value : 0))
    __builtin_trap();
  char letter = 0;
  if (satel_replies::ReadLetterLine(reply.get(), letter) &&
      (length != 2 || reply[1] != '\r' || letter != reply[0]))
    __builtin_trap();
  unsigned long milliwatts = 0;
  if (satel_replies::ReadMilliwatts(reply.get(), milliwatts) && !std::strstr(reply.get(), "mW"))
    __builtin_trap();
  long hertz = 0;
  if (satel_replies::ReadSpacingHz(reply.get(), hertz) && !std::strstr(reply.get(), "kHz"))
    __builtin_trap();
  return 0;
}
