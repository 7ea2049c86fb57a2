// Fuzz target for what a total station reads from its instrument: any bytes are cut into
// messages at ETX (the read loop's splitter, purged past a thousand bytes without one), and every
// message, as it comes and without its last three characters (the checksum the read loop drops),
// goes through each reader of the stations' replies: the "LR1" station set-up, the '?' and '('
// measurements, the '<' angle replies and messages, the "DX" tracking message and the "PMR"
// prism constant. Nothing may read past a message or fault, whatever the instrument sends.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/totalstationmessage_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the replies `VELMORA_FUZZ_SEEDS=corpus dovrel_totalstation_tests`
// leaves in corpus/totalstationmessage.
#include "dovrel/totalstation/TotalStationFormats.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void ReadEveryWay(std::string_view message)
{
  using namespace tsformat;
  (void)ParseStationSetup(message, 10000.0);
  (void)ParseStationSetup(message, 100000.0);
  (void)ParseAngleReply(message, false);
  (void)ParseAngleReply(message, true);
  (void)ParseAngleMessage(message);
  (void)ParseConventionalMeasurement(message);
  (void)ParseRoboticMeasurement(message);
  (void)ParseTrackingMessage(message);
  (void)ParsePrismConstant(message);
  (void)ParseAngle(message, 0);
  (void)ParseAngle(message, 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  tsformat::MessageSplitter splitter;
  for (std::size_t i = 0; i < size; ++i) {
    if (splitter.Overflowing())
      splitter.Reset();
    if (!splitter.Add(static_cast<char>(data[i])))
      continue;
    std::string message = splitter.Message();
    const std::size_t start = message.find_first_not_of("\r\n");
    message.erase(0, start == std::string::npos ? message.size() : start);
    const std::size_t end = message.find(tsformat::kETX);
    if (end != std::string::npos)
      message.resize(end);
    ReadEveryWay(message);
    if (message.size() >= 3)
      ReadEveryWay(std::string_view(message).substr(0, message.size() - 3));
    (void)tsformat::Frame(message, true, tsformat::kTerminateCR | tsformat::kTerminateLF);
  }
  ReadEveryWay(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
