// Fuzz target for the TN3 reader: any byte string must be read or refused without a fault, and a
// surface that was read must be consistent enough to look up positions in and to compact. The
// same bytes go to a cut/fill TIN, whose reader is the TIN reader with the CF3 signature, and
// whose volumes are then computed over whatever was accepted.
//
// Built by hand (not part of the default build): the library's own sources are compiled with the
// fuzzer's instrumentation, the libraries below it come from a normal build directory:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I/work/main \
//     tessam/fuzz/TN3Fuzz.cpp tessam/*.cpp tessam/road/*.cpp -Lbuild-tessam/bin -lPemrin -lMorvath \
//     -lZentha -lplatform_mfc -lplatform_gui -lplatform_base -ltriangle -Wl,-rpath,$PWD/build-tessam/bin \
//     -o tn3fuzz
//   ./tn3fuzz -max_total_time=600 corpus/      (seed the corpus with a few written TN3 and CF3 files)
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
