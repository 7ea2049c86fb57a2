// Reads arbitrary bytes as the small UHF radio's print reply and as its channel list: a value
// read fits the nine-character field of a reply that names the key, an "OK" follows the "=", a
// failed read leaves the value alone; the channel table only gets entries 0 to 63, each under its
// own number, no more of them than the reply has lines, and every entry's text is formed.
//
// Built with the other fuzz targets by `make fuzz` (build-fuzz/bin/drelvinuhfreply_fuzz), seeded
// with the replies of the UHF link tests, which `VELMORA_FUZZ_SEEDS=corpus dovrel_radio_tests`
// leaves in corpus/drelvinuhfreply.
#include "dovrel/radio/DrelvinUHFComms.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const char* bytes = reinterpret_cast<const char*>(data);
  const std::string text(bytes, size);
  const std::string reply = text.substr(0, text.find('\0'));

  int value = 0x5555;
  if (drelvin_uhf::PrintValue(reply.c_str(), "chrx", value)) {
    const std::size_t equals = reply.find('=');
    const std::size_t ok = reply.find("OK");
    if (equals == std::string::npos || ok == std::string::npos || ok < equals ||
        reply.find("chrx") == std::string::npos || ok - equals > drelvin_uhf::kValueField + 3)
      __builtin_trap();
  } else if (value != 0x5555) {
    __builtin_trap();
  }

  drelvin_uhf::Channel table[drelvin_uhf::kChannelCount] = {};
  const int stored = drelvin_uhf::ReadChannelLines(bytes, size, table);
  std::size_t lines = 0;
  for (char c : text)
    lines += c == '\r' || c == '\n';
  if (stored < 0 || static_cast<std::size_t>(stored) > lines + 1)
    __builtin_trap();
  for (int i = 0; i < drelvin_uhf::kChannelCount; ++i) {
    const drelvin_uhf::Channel& entry = table[i];
    if ((entry.number != 0 || entry.frequency != 0 || entry.spacing != 0 || entry.transmit != 0) && entry.number != i)
      __builtin_trap();
    if (drelvin_uhf::EntryText(entry).empty())
      __builtin_trap();
  }
  return 0;
}
