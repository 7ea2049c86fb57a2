// Fuzz target for the GD3 reader (plain and elevation grids): any byte string must be read or
// refused without a fault, and a grid that was read must be consistent enough to evaluate,
// search and write again.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/gd3_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the files `VELMORA_FUZZ_SEEDS=corpus tessam_tests` leaves in
// corpus/tessam-gd3.
#include "tessam/GeoZGrid.h"
#include "tessam/GeoZGridIterator.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // The first byte chooses the reader: the plain grid's (empty signature) or the elevation grid's.
  if (size == 0)
    return 0;
  if (data[0] & 1) {
    CGeoGrid grid;
    if (!grid.ReadFromMemory(data + 1, size - 1))
      return 0;
    std::uint32_t cells = 0;
    grid.IterateAllActiveCells([](int, int, void*, void* c) { return ++*static_cast<std::uint32_t*>(c), true; },
                               &cells);
    if (cells != grid.DataCount())
      __builtin_trap();
    return 0;
  }
  CGeoZGrid grid;
  if (!grid.ReadFromMemory(data + 1, size - 1))
    return 0;
  for (int r = 0; r < grid.NRows() && r < 64; ++r)
    if (grid.MaxRowDataIndex(r) >= grid.NCols() || grid.MinRowDataIndex(r) < 0)
      __builtin_trap();
  CGeoZGridIterator it(&grid, 0.0);
  double e, n;
  grid.TransformFromGrid(grid.NCols() / 2.0, grid.NRows() / 2.0, e, n);
  CGeoPoint centre(n, e, 0.0), result;
  it.Elevation(centre);
  double along, across;
  it.Intersection(centre, 0.3, result, along, across);
  return 0;
}
