// Reads arbitrary bytes as what the external-link station receives: its first byte picks the
// reader (0 the tracking record, 1 the answer to "C12", 2 to "C31", 3 to "C50", 4 a remote-
// controller answer with a data answer expected, 5 without, 6 a modem command to translate, 7 the answer to
// "ZP4", 8 the answer to "ZP2"), the
// rest is the text. No reader reads past the text; a record or answer is taken only at its exact
// length, a parsed distance is finite, and a cleaned answer is never longer than the text.
//
// Built with the other fuzz targets by `make fuzz` (build-fuzz/bin/extlinkanswer_fuzz), seeded
// with the records and answers of the station's tests, which `VELMORA_FUZZ_SEEDS=corpus
// dovrel_totalstation_tests` leaves in corpus/extlinkanswer.
#include "dovrel/totalstation/ExtLinkFormats.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0)
    return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  auto check = [](const auto& reading, std::size_t length, std::size_t want) {
    if (reading && (length != want || (reading->distanceValid && !std::isfinite(reading->distance))))
      __builtin_trap();
  };
  switch (data[0] % 9) {
  case 0:
    check(extlink::ParseTrackingRecord(text), text.size(), 66);
    break;
  case 1:
    check(extlink::ParseC12Answer(text), text.size(), 35);
    break;
  case 2: {
    const auto r = extlink::ParseC31Answer(text);
    check(r, text.size(), 29);
    if (r && r->distanceValid)
      __builtin_trap();
    break;
  }
  case 3:
    if (extlink::ParseC50Answer(text) && text.size() != 4)
      __builtin_trap();
    break;
  case 4:
  case 5:
    if (extlink::CleanRCAnswer(text, data[0] % 9 == 4).size() > text.size())
      __builtin_trap();
    break;
  case 7:
    if (extlink::ParseReflectorType(text) && text.size() != 9)
      __builtin_trap();
    break;
  case 8: {
    const auto c = extlink::ParsePrismConstantAnswer(text);
    if (c && (text.size() != 4 || !std::isfinite(*c)))
      __builtin_trap();
    break;
  }
  default:
    if (extlink::TranslateRadioCommand(text).text.size() > text.size())
      __builtin_trap();
    break;
  }
  return 0;
}
