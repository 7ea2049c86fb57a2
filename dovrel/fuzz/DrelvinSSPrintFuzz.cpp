// Reads arbitrary bytes, kept as the modem-key links keep a reply, as the small spread-spectrum
// radio's print replies: a value is the reply's text after its first "=" for "rcts" and after its
// last for the other keys, and every key's numeric read rules give an index of its list or fail.
//
// Built with the other fuzz targets by `make fuzz` (build-fuzz/bin/drelvinssprint_fuzz), seeded
// with the print replies of the spread-spectrum link tests, which `VELMORA_FUZZ_SEEDS=corpus
// dovrel_radio_tests` leaves in corpus/modemkeyprint.
#include "dovrel/radio/DrelvinSSComms.h"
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
  const std::unique_ptr<char[]> reply(new char[length + 1]);
  std::memcpy(reply.get(), kept, length + 1);

  struct Checked {
    const modem_keys::Key* key;
    int lowest;
    int highest;
  };
  const Checked keys[] = {{&drelvin_ss::kPower, 0, 1},    {&drelvin_ss::kRtsCts, 0, 1},
                          {&drelvin_ss::kLinkRate, 0, 4}, {&drelvin_ss::kPlusLinkRate, 0, 4},
                          {&drelvin_ss::kType, 0, 3},     {&drelvin_ss::kBase, 0, 9},
                          {&drelvin_ss::kProtocol, 0, 1}, {&drelvin_ss::kCountry, 0, 2},
                          {&drelvin_ss::kPortRate, 1, 4}};
  for (const Checked& c : keys) {
    char value[modem_keys::kReplySize];
    std::memset(value, 0x55, sizeof(value));
    if (modem_keys::PrintValue(reply.get(), c.key->name, value, c.key->afterFirstEquals)) {
      const char* equals = c.key->afterFirstEquals ? std::strchr(reply.get(), '=') : std::strrchr(reply.get(), '=');
      if (!equals || std::strcmp(value, equals + 1) != 0)
        __builtin_trap();
      const int index = modem_keys::Match(*c.key, value);
      if (index != -1 && (index < c.lowest || index > c.highest))
        __builtin_trap();
    } else if (value[0]) {
      __builtin_trap();
    }
  }
  return 0;
}
