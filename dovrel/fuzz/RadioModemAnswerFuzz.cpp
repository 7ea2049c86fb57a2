// Reads arbitrary bytes as the answers of the external link's radio modem and remote-controller
// unit: the first byte picks the reader (0 the modem's channel, 1 the unit's form of the radio
// channel, 2 the unit's own channel, 3 its battery, 4 its sensitivity, 5 a version answer), the
// rest is the answer. A channel found is at most four decimal digits or one byte, a battery level
// one hexadecimal digit, a sensitivity 0 or 1, and a version text never longer than the answer.
//
// Built with the other fuzz targets by `make fuzz` (build-fuzz/bin/radiomodemanswer_fuzz), seeded
// with the answers of the station's tests, which `VELMORA_FUZZ_SEEDS=corpus
// dovrel_totalstation_tests` leaves in corpus/radiomodemanswer.
#include "dovrel/totalstation/ExtLinkFormats.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0)
    return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  auto within = [](const std::optional<int>& v, int low, int high) {
    if (v && (*v < low || *v > high))
      __builtin_trap();
  };
  switch (data[0] % 6) {
  case 0:
    within(extlink::ParseRadioChannel(text, false), 0, 255);
    break;
  case 1:
    within(extlink::ParseRadioChannel(text, true), 0, 9999);
    break;
  case 2:
    within(extlink::ParseUnitChannel(text), 0, 9999);
    break;
  case 3:
    within(extlink::ParseUnitBattery(text), 0, 15);
    break;
  case 4:
    within(extlink::ParseUnitSensitivity(text), 0, 1);
    break;
  default: {
    const auto version = extlink::ParseRadioVersion(text);
    if (version && version->size() > text.size())
      __builtin_trap();
    break;
  }
  }
  return 0;
}
