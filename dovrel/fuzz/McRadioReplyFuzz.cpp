// Reads arbitrary bytes as a reply of the control box's radio components: the first byte picks
// the reader ('F' the FH915 configuration, 'U' the UHF configuration, 'C' the UHF channel list,
// anything else the receive-addressing text), the rest is the reply text. No reply may raise out
// of a reader, and a failed read leaves what it was given untouched.
//
// Built with the other fuzz targets by `make fuzz` (build-fuzz/bin/mcradioreply_fuzz), seeded
// with the replies of the control-box radio tests, which `VELMORA_FUZZ_SEEDS=corpus
// dovrel_radio_tests` leaves in corpus/mcradioreply.
#include "dovrel/radio/McRadio.h"
#include "dovrel/radio/McRadioUhf.h"
#include "runtime_client/Json.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool Same(const mc::UhfSettings& a, const mc::UhfSettings& b)
{
  return a.protocol == b.protocol && a.fec == b.fec && a.scrambler == b.scrambler && a.channel == b.channel &&
         a.rxAddress == b.rxAddress && a.correctionType == b.correctionType;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0)
    return 0;
  const char selector = static_cast<char>(data[0]);
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (selector != 'F' && selector != 'U' && selector != 'C') {
    const mc::UhfRxAddress start{true, "x", "y"};
    mc::UhfRxAddress address = start;
    if (!mc::ParseRxAddress(text, address) && !(address == start))
      __builtin_trap();
    return 0;
  }
  Json::Value reply;
  if (!McLib::ParseJson(text, reply))
    return 0;
  if (selector == 'F') {
    mc::FH915Settings settings{1, 2, 3, 4, 5};
    if (!mc::ReadFH915Configuration(reply, settings) &&
        (settings.protocol != 1 || settings.base != 2 || settings.location != 3 || settings.extrlink != 4 ||
         settings.rlink != 5))
      __builtin_trap();
  } else if (selector == 'U') {
    const mc::UhfSettings start;
    mc::UhfSettings settings;
    if (!mc::ReadUhfConfiguration(reply, settings) && !Same(settings, start))
      __builtin_trap();
  } else {
    mc::ChannelList channels;
    if (!mc::ReadChannelList(reply, channels) && !channels.empty())
      __builtin_trap();
  }
  return 0;
}
