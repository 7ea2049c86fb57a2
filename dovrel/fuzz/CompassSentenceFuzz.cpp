// Fuzz target for the serial compass module's sentences: any input is read as one "PTNTCCD"
// sentence, and as the module's stream, cut into lines by the compass's line reader in reads of
// the size its first byte gives (the reader never holding more than its limit); what is read
// goes through the compass's heading computation and its calibration (whose fit then runs on
// whatever samples the inputs left). Nothing may fault or hang, whatever the module sends.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/compasssentence_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the sentences `VELMORA_FUZZ_SEEDS=corpus dovrel_compass_tests`
// leaves in corpus/compasssentence.
#include "dovrel/compass/CompassSentence.h"
#include "dovrel/compass/TnrCompass.h"
#include "pemrin/XMLMachineFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

class FuzzedCompass : public CTnrCompass {
public:
  explicit FuzzedCompass(CXMLMachineFile& file) : CTnrCompass(file) {}
  void Take(const CompassReading& r)
  {
    if (!Calibrating())
      StartCalibration();
    CalibrateData(r.pitchSlope, r.rollSlope, r.magX, r.magY, r.magZ);
  }
};

CXMLMachineFile& File()
{
  static CXMLMachineFile file;
  static const bool made = file.NewDocument();
  (void)made;
  return file;
}

void Read(FuzzedCompass& compass, std::string_view line)
{
  CompassReading reading;
  if (ParseCompassSentence(line, reading))
    compass.Take(reading);
}

// The stream in reads of `step` bytes.
void ReadStream(FuzzedCompass& compass, std::string_view stream, std::size_t step)
{
  CompassLineReader reader;
  for (std::size_t at = 0; at < stream.size(); at += step) {
    for (const std::string& line : reader.Take(stream.substr(at, step)))
      Read(compass, line);
    if (reader.Held() >= CompassLineReader::kDefaultLimit)
      std::abort();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static FuzzedCompass compass(File());
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  Read(compass, input);
  if (!input.empty())
    ReadStream(compass, input, std::max<std::size_t>(1, static_cast<unsigned char>(input.front()) % 128));
  return 0;
}
