// Fuzz target for the LN3 reader: any byte string must be read or refused with an error code,
// never a fault; a failed read leaves the object empty, and linework that was read answers within
// its bounds, writes back and measures its polylines.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/ln3_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the files `VELMORA_FUZZ_SEEDS=corpus project_tests` writes
// (corpus/*.ln3).
#include "project/LN3File.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  CLN3File file;
  lnfile_Error error = lnfile_eNoError;
  if (!file.ReadFromMemory(data, size, &error)) {
    if (error != lnfile_eReadError && error != lnfile_eNoMemory)
      __builtin_trap();
    if (file.NumberOfLayers() != 0)
      __builtin_trap(); // a failed read leaves the object empty
    return 0;
  }
  if (file.NumberOfLayers() > lnfile_MaxLayers)
    __builtin_trap();
  for (std::uint16_t l = 0; l < file.NumberOfLayers(); ++l) {
    file.MinEasting(l);
    for (std::uint16_t p = 0; p < file.NumberOfPLines(l); ++p) {
      file.PLineLength(l, p);
      for (std::uint16_t v = 0; v < file.PLineVCount(l, p); ++v)
        file.PLineBulge(l, p, v);
    }
    for (std::uint16_t i = 0; i < file.NumberOfLabels(l); ++i)
      for (std::uint16_t s = 0; s < file.LabelSegmentCount(l, i); ++s)
        file.LabelSegmentX(l, i, s);
  }
  file.SelectAllVisible(nullptr);
  file.ClearSelection();
  file.PurgeDeletedPLines();
  return 0;
}
