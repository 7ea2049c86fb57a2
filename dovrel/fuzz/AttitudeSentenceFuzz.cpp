// Fuzz target for the attitude decoders: the heading-device and attitude sentences, their
// checksum, and the second receiver's baseline record. Each parser gets the input as a sentence
// ending in a zero byte (as the read thread leaves it) and as a baseline message of exactly the
// input's bytes; none may read past them or fault.
//
// Input: the sentence or record bytes.
//
// Seeds: the sentences and baseline records in fuzz/seeds/attitudesentence/.
#include "dovrel/gnss/AttitudeSentences.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  std::vector<char> sentence(data, data + size);
  sentence.push_back('\0');
  gps_VisorData visor;
  gps_AttitudeSentence attitude;
  unsigned checksum = 0;
  ParseVisorSentence(sentence.data(), visor, checksum);
  ParseAttitudeSentence(sentence.data(), attitude, checksum);
  const int sum = NMEASentenceChecksum(sentence.data(), sentence.size());
  if (sum < -1 || sum > 0xFF)
    __builtin_trap();
  const std::vector<std::uint8_t> record(data, data + size);
  jgps_Baseline baseline;
  DecodeJGPSBaseline(record.empty() ? nullptr : record.data(), record.size(), baseline);
  return 0;
}
