// Fuzz target for the PT3 reader: any byte string must be read or refused with an error code,
// never a fault, and a point file that was read must be consistent: every listed point knows its
// place in the sorted list, and its layers, points and descriptions answer within their bounds.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/pt3_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the files `VELMORA_FUZZ_SEEDS=corpus project_tests` writes
// (corpus/*.pt3).
#include "project/PointFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  CPointFile file;
  ptfile_Error error = ptfile_NoError;
  if (!file.ReadFromMemory(data, size, &error)) {
    if (error != ptfile_ReadError && error != ptfile_OutOfMemory)
      __builtin_trap();
    if (file.NumberOfLayers() != 0 || file.SortedList().GetSize() != 0)
      __builtin_trap(); // a failed read leaves the file empty
    return 0;
  }
  CPointList& list = file.SortedList();
  for (int i = 0; i < list.GetSize(); ++i) {
    const std::uint16_t layer = list.CallerLayer(i);
    const std::uint32_t point = list.CallerPointIndex(i);
    if (layer >= file.NumberOfLayers() || point >= file.NumberOfPoints(layer, 1) ||
        file.PointListIndex(layer, point) != i)
      __builtin_trap();
    list.Name(i);
    list.Desc(i);
    list.NEZ(i);
  }
  for (std::uint16_t layer = 0; layer < file.NumberOfLayers(); ++layer) {
    file.MinEasting(layer);
    for (std::uint32_t k = 0; k < file.NumberOfPoints(layer, 1); ++k)
      file.PointDescription(layer, k);
    file.FindClosestPoint(layer, geo_nee{0.0, 0.0, 0.0}, 0.0, nullptr, nullptr, 0);
  }
  file.PurgeDeletedPoints();
  return 0;
}
