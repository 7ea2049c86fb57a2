// Fuzz target for the PL3 reader: any byte string must be read or refused without a fault, and
// a plane that was read must evaluate without one.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/pl3_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the files `VELMORA_FUZZ_SEEDS=corpus tessam_tests` leaves in
// corpus/tessam-pl3.
#include "tessam/GeoPlane.h"
#include "tessam/GeoSection.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  CGeoPlane plane;
  geoplane_Error error = geoplane_NoError;
  if (!plane.ReadFromMemory(data, size, &error)) {
    if (error != geoplane_ReadError && error != geoplane_OutOfMemory)
      __builtin_trap();
    return 0;
  }
  CGeoPlaneIterator it(&plane, 0.25);
  const geo_nee p = plane.PointOnSurface();
  CGeoPoint at(p.north, p.east, 0.0);
  it.Elevation(at);
  CGeoSection section(geo_nee{p.north - 10, p.east - 10, 0}, geo_nee{p.north + 10, p.east + 10, 0});
  it.Section(section);
  return 0;
}
