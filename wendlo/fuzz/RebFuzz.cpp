// Fuzz target for the REB reader: any bytes, written as a file, are loaded record by record and
// every entity reported is fetched; the reader must end at the end of the file without reading
// past a record or reporting a fault.
//
// Built with -DVELMORA_FUZZ=ON; run as `reb_fuzz corpus/wendlo-reb/`, the corpus seeded by
// `VELMORA_FUZZ_SEEDS=corpus wendlo_tests`. The input's file is a scratch file in $TMPDIR, removed
// after each input.
#include "testsupport/FuzzScratch.h"
#include "wendlo/REBFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const fuzz::ScratchFile file(L"rebfuzz", L"reb", data, size);
  if (!file.Written())
    return 0;
  CREBFile reb;
  if (!reb.Open(file.Path().c_str()))
    return 0;
  int count = 0;
  reb.StartLoad(count);
  rebfile_EntityType type{};
  geo_nee point{};
  CString a, b, c;
  while (reb.LoadNextEntity(type) == 1) {
    if (type == rebfile_Point && !reb.GetPointEntity(point, a))
      __builtin_trap();
    if (type == rebfile_Triangle && !reb.GetTriangleEntity(a, b, c))
      __builtin_trap();
    if (type == rebfile_Breakline && !reb.GetBreaklineEntity(a, b))
      __builtin_trap();
  }
  return 0;
}
