// Reads arbitrary bytes as a radio's reply to the text-command set-up channel, as the channel
// keeps it (at most 99 bytes, terminated inside its buffer) and judges it: a query holds a
// value exactly when a byte before the terminator is not white space, its value is the leading
// decimal number, and the power checks of both radios accept only their own codes.
//
// Built with the other fuzz targets by `make fuzz` (build-fuzz/bin/radiocommandreply_fuzz),
// seeded with the replies of the set-up channel tests, which `VELMORA_FUZZ_SEEDS=corpus
// dovrel_radio_tests` leaves in corpus/radiocommandreply.
#include "dovrel/radio/AlincoComms.h"
#include "dovrel/radio/ArwestUHFComms.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  char reply[CRadioCommandChannel::kBufferSize];
  std::memset(reply, 'x', sizeof(reply));
  const std::size_t kept = CRadioCommandChannel::StoreReply(reinterpret_cast<const char*>(data), size, reply,
                                                            sizeof(reply), false);
  if (kept != (size < 99 ? size : 99) || reply[CRadioCommandChannel::kBufferSize - 1] != 0)
    __builtin_trap();
  const std::string text(reply);
  bool printable = false;
  for (char c : text)
    printable = printable || !std::isspace(static_cast<unsigned char>(c));
  if (CRadioCommandChannel::ReplyHasValue(reply) != printable)
    __builtin_trap();
  const int value = CRadioCommandChannel::ReplyValue(reply);
  if (CAlincoComms::PowerAccepted(value) && value != 10 && value != 20 && value != 27 && value != 30)
    __builtin_trap();
  if (CArwestUHFComms::PowerAccepted(value) && (value < 20 || value > 45))
    __builtin_trap();
  return 0;
}
