// Reads arbitrary bytes, kept as the dual correction radio's set-up link keeps a reply, as a print
// reply: a value is read only from a reply that names the key and holds a "=" with an "OK" after
// it, from a value field of at most nine characters, and the reading never leaves the reply.
//
// Built with the other fuzz targets by `make fuzz` (build-fuzz/bin/mabrosereply_fuzz), seeded
// with the print replies of the set-up link tests, which `VELMORA_FUZZ_SEEDS=corpus
// dovrel_radio_tests` leaves in corpus/mabrosereply.
#include "dovrel/radio/MabroseComms.h"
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
  // Exactly as long as the text kept, so that a read past its end is caught.
  const std::unique_ptr<char[]> reply(new char[length + 1]);
  std::memcpy(reply.get(), kept, length + 1);

  for (const char* name : {"base", "swmodemfreqimg", "chrx", "=", "OK", ""}) {
    int value = 0x5A5A;
    if (!mabrose::PrintValue(reply.get(), name, value)) {
      if (value != 0x5A5A)
        __builtin_trap(); // a failed read leaves the value
      continue;
    }
    const char* equals = std::strchr(reply.get(), '=');
    const char* ok = std::strstr(reply.get(), "OK");
    if (!equals || !ok || ok < equals || !std::strstr(reply.get(), name))
      __builtin_trap();
    if (static_cast<std::size_t>(ok - equals) > mabrose::kValueField + 3)
      __builtin_trap(); // the value field holds nine characters and the line end
  }
  return 0;
}
