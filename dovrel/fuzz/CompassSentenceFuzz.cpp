// Fuzz target for the serial compass module's sentences: any line is read as a "PTNTCCD"
// sentence, and what is read goes through the compass's heading computation and its
// calibration (whose fit then runs on whatever samples the inputs left). Nothing may fault or
// hang, whatever the module sends.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/compasssentence_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the sentences `VELMORA_FUZZ_SEEDS=corpus dovrel_compass_tests`
// leaves in corpus/compasssentence.
#include "dovrel/compass/CompassSentence.h"
#include "dovrel/compass/TnrCompass.h"
#include "pemrin/XMLMachineFile.h"

#include <cstddef>
#include <cstdint>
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static FuzzedCompass compass(File());
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  CompassReading reading;
  if (ParseCompassSentence(line, reading))
    compass.Take(reading);
  return 0;
}
