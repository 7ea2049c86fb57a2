// Fuzz target for the GGA sentence reader: any bytes, made a NUL-ended sentence, are read into a
// position record; the reader must answer without reading past the sentence's end.
//
// Built with -DVELMORA_FUZZ=ON; run as `gga_fuzz corpus/wendlo-gga/`, the corpus seeded by
// `VELMORA_FUZZ_SEEDS=corpus wendlo_tests`.
#include "wendlo/ParseGGA.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // Exactly the bytes and the terminator, so a read past the end is caught.
  std::vector<char> sentence(size + 1, '\0');
  if (size)
    std::memcpy(sentence.data(), data, size);
  NMEA_GGA_MSG message;
  ParseGGA(sentence.data(), message);
  return 0;
}
