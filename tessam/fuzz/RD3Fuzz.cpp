// Fuzz target for the RD3 reader: any byte string must be read or refused without a fault; a road
// that was read must evaluate, and what it writes must read back and write the same bytes again.
//
// Built by `make fuzz` (build-fuzz/bin/rd3_fuzz) and run by scripts/fuzz-campaign, seeded with the
// road files `VELMORA_FUZZ_SEEDS=corpus tessam_tests` leaves (corpus/*.rd3).
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  CGeoRoad road;
  georoad_Error error = georoad_Error(0);
  if (!road.ReadFromMemory(data, size, &error)) {
    if (road.NumberHorizontalElements() != 0 || road.NumberVerticalElements() != 0 || road.NumberTemplates() != 0)
      __builtin_trap(); // a refused file leaves an empty road
    return 0;
  }
  CGeoRoadIterator it(&road);
  const double middle = (road.StartStationHorizontal() + road.EndStationHorizontal()) / 2;
  CGeoPoint p;
  double azimuth;
  it.CenterlinePoint(middle, 1.0, 0.0, p, azimuth, nullptr, nullptr);
  if (p.Ok2DGrid()) {
    if (!p.Ok3DGrid())
      p.SetGridElevation(0.0);
    it.Elevation(p);
  }
  std::vector<geo_nee> points;
  it.GenerateCenterlinePoints(points, 0.5, false, nullptr, nullptr);

  std::vector<std::uint8_t> first, second;
  if (!road.WriteToMemory(first))
    return 0;
  CGeoRoad again;
  if (!again.ReadFromMemory(first.data(), first.size(), &error) || !again.WriteToMemory(second) || first != second)
    __builtin_trap();
  return 0;
}
