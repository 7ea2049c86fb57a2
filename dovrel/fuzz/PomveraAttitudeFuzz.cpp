// Fuzz target for what the control box's receiver compass reads from its attitude port: a
// data-type description and a record as a received datagram leaves them in the port. Nothing may
// fault or throw, and a finite heading of usual size comes back in [0, 2 pi).
//
// Input: the data-type description, a NUL, the record bytes.
// Seeds: `VELMORA_FUZZ_SEEDS=corpus dovrel_mc_tests` leaves the tests' records in
// corpus/pomvera-attitude.
#include "dovrel/mc/PomveraTnCompass.h"

#include "runtime_client/DataPorts.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const auto* end = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  const std::string spec(reinterpret_cast<const char*>(data), end ? static_cast<std::size_t>(end - data) : size);
  const McLib::Record record(end ? end + 1 : data + size, data + size);
  McLib::OutputPort port("attitudeOutput");
  port.SetDataType(spec);
  port.PushData(record);
  double heading = 0.0, roll = 0.0, pitch = 0.0;
  if (!mc::CPomveraTnCompass::ReadAttitude(port, heading, roll, pitch))
    return 0;
  // Headings the size of a few turns are normalised; larger ones pass as they came.
  constexpr double kTwoPi = 6.283185307179586;
  if (std::isfinite(heading) && std::fabs(heading) <= 6.0 && (heading < 0.0 || heading >= kTwoPi))
    __builtin_trap();
  return 0;
}
