// Fuzz target for what the machine-control total station reads from its instrument: the
// 33-character tracking record (checksum digits included, as the read loop offers it) and the
// station set-up replies to "C93" and "C94" (from their first 'Q'). Nothing may read past a line
// or fault, and a record that reads gives angles the station can use, whatever the instrument
// sends.
//
//   build-fuzz/bin/korvelmmcrecord_fuzz -max_total_time=600 corpus/
// with the corpus seeded from `VELMORA_FUZZ_SEEDS=corpus dovrel_totalstation_tests` (folder
// corpus/korvelmmcrecord).
#include "dovrel/totalstation/KorvelmMC.h"
#include "dovrel/totalstation/TotalStationFormats.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string line(reinterpret_cast<const char*>(data), size);
  korvelmmc::Record r;
  if (korvelmmc::ReadRecord(line, r)) {
    if (r.first.size() != 7 || r.second.size() != 7)
      std::abort();
    if (r.hasDistance && !std::isfinite(r.distance))
      std::abort();
    (void)tsformat::ParseAngle(r.first, TS_ANGLE_DDDMMSS);
    (void)tsformat::ParseAngle(r.second, TS_ANGLE_DDDMMSS);
  }
  double n = 0, e = 0, z = 0, h = 0;
  (void)korvelmmc::ReadStation(line, n, e, z);
  (void)korvelmmc::ReadHeight(line, h);
  return 0;
}
