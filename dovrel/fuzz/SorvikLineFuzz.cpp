// Fuzz target for the laser-augmented receiver's reader of beam sensor lines: the line is handed
// over with exactly the input's bytes, as the receiver passes them through from the sensor's port,
// and must never be read past or fault; a decoded beam angle is an unset value or a finite angle.
//
// Input: the line bytes.
//
// Seeds: `VELMORA_FUZZ_SEEDS=corpus dovrel_gnss_tests` leaves corpus/sorvikline.
#include "dovrel/fuzz/FuzzReceiver.h"
#include "dovrel/gnss/ReceiverVariants.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

class FuzzPzGPS : public CpzGPS {
public:
  FuzzPzGPS(CXMLMachineFile& file) : CGPS(L"Fuzz", file, nullptr), CpzGPS(L"Fuzz", file, nullptr) {}
};

FuzzPzGPS& Receiver()
{
  static FuzzPzGPS* gps = new FuzzPzGPS(FuzzMachineFile());
  return *gps;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::vector<char> line(data, data + size);
  FuzzPzGPS& gps = Receiver();
  gps.ReadAndDecodeSorvik(line.empty() ? nullptr : line.data(), static_cast<int>(line.size()));
  const double angle = gps.BeamAngle();
  if (angle != JGPS_UnsetDouble && !std::isfinite(angle))
    __builtin_trap();
  return 0;
}
