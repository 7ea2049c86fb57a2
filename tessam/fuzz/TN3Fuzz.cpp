// Fuzz target for the TN3 reader: any byte string must be read or refused without a fault, and a
// surface that was read must be consistent enough to look up positions in and to compact. The
// same bytes go to a cut/fill TIN, whose reader is the TIN reader with the CF3 signature, and
// whose volumes are then computed over whatever was accepted.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/tn3_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the TN3 and CF3 files `VELMORA_FUZZ_SEEDS=corpus tessam_tests` leaves
// in corpus/tessam-tn3.
#include "tessam/GeoCutFillTIN.h"
#include "tessam/GeoTIN.h"

#include <cstddef>
#include <cstdint>

namespace {

void Exercise(CGeoTIN& tin, const std::uint8_t* data, std::size_t size)
{
  geotin_Error error = geotin_NoError;
  if (!tin.ReadFromMemory(data, size, &error))
    return;
  // Whatever was accepted must be self-consistent enough to evaluate and compact.
  for (std::uint32_t t = 0; t < tin.NumberOfTriangles(); ++t)
    for (std::uint32_t p : tin.NthTriangle(t)->point)
      if (p != GEOTIN_NONE && p >= tin.NumberOfPoints())
        __builtin_trap();
  CGeoPoint centre(tin.MinNorthing(), tin.MinEasting(), 0.0);
  tin.Triangle(centre, false);
  tin.ApplyTriangleDeletions();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  CGeoTIN tin;
  Exercise(tin, data, size);
  CGeoCutFillTIN cutFill;
  Exercise(cutFill, data, size);
  cutFill.CalcVolumes();
  return 0;
}
