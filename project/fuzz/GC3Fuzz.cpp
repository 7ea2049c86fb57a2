// Fuzz target for the GC3 reader: any byte string must be read or refused with the format's
// failure, never a fault; what was read must be within its bounds (almanac satellites 1 to 32).
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/gc3_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the files `VELMORA_FUZZ_SEEDS=corpus project_tests` writes
// (corpus/*.gc3).
#include "morvath/RedUruvoformation.h"
#include "project/Project.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  CRedUruvoformation transformation;
  CProject project(&transformation);
  project_Error error = project_NoError;
  const int result = project.ReadFromMemory(data, size, &error);
  if (error != project_NoError && error != project_ReadError && error != project_PointRefused)
    __builtin_trap();
  if (!result)
    return 0;
  gps_Almanac almanac;
  project.GetAlmanac(almanac);
  for (const auto& [prn, record] : almanac)
    if (prn < 1 || prn > 32 || record.satellite != prn)
      __builtin_trap();
  for (int i = 0; i < transformation.NumberOfPoints(); ++i)
    if (!transformation.NthPoint(i))
      __builtin_trap();
  project.IsControlPointNameUnique(CString(L"x"));
  return 0;
}
