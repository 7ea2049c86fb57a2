// Reads arbitrary bytes, kept as the modem-key set-up links keep a reply, as a print reply and
// as a quoted text value: a value read is the reply's text after its last "=", stays terminated
// inside its buffer, and a quoted text is a piece of the value.
//
// Built with the other fuzz targets by `make fuzz` (build-fuzz/bin/modemkeyprint_fuzz), seeded
// with the print replies of the modem-key set-up tests, which `VELMORA_FUZZ_SEEDS=corpus
// dovrel_radio_tests` leaves in corpus/modemkeyprint.
#include "dovrel/radio/HalvexSSComms.h"
#include "dovrel/radio/ModemKeys.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  char kept[modem_keys::kReplySize];
  modem_keys::StoreReply(reinterpret_cast<const char*>(data), size, kept, sizeof(kept));
  const std::size_t length = std::strlen(kept);
  if (length != (size < sizeof(kept) - 1 ? size : sizeof(kept) - 1))
    __builtin_trap(); // NUL bytes are kept as blanks
  const std::unique_ptr<char[]> reply(new char[length + 1]);
  std::memcpy(reply.get(), kept, length + 1);

  char value[modem_keys::kReplySize];
  std::memset(value, 0x55, sizeof(value));
  if (modem_keys::PrintValue(reply.get(), "base", value)) {
    if (std::strcmp(value, std::strrchr(reply.get(), '=') + 1) != 0)
      __builtin_trap();
    const int channel = modem_keys::Match(halvex_ss::kBase, value);
    if (channel != -1 && (channel < 1 || channel > 10))
      __builtin_trap();
  } else if (value[0]) {
    __builtin_trap();
  }
  char text[20];
  if (modem_keys::QuotedText(reply.get(), text, sizeof(text))) {
    if (strnlen(text, sizeof(text)) >= sizeof(text) || (text[0] && !std::strstr(reply.get(), text)))
      __builtin_trap();
  }
  const int number = modem_keys::ChannelNumber(reply.get());
  if (number < 0 || number > 14)
    __builtin_trap();
  float version = 0;
  modem_keys::FirmwareVersion(reply.get(), length, version);
  return 0;
}
