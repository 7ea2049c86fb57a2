// Fuzz target for the REB reader: any bytes, written as a file, are loaded record by record and
// every entity reported is fetched; the reader must end at the end of the file without reading
// past a record or reporting a fault.
//
// Built with -DVELMORA_FUZZ=ON; run as `reb_fuzz corpus/wendlo-reb/`, the corpus seeded by
// `VELMORA_FUZZ_SEEDS=corpus wendlo_tests`.
#include "wendlo/REBFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const std::string path = "/tmp/reb_fuzz_" + std::to_string(::getpid()) + ".reb";
  // The scratch file goes with the process.
  static const struct Remover {
    const std::string& file;
    ~Remover() { std::remove(file.c_str()); }
  } remover{path};
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    if (size)
      std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  const std::wstring wide(path.begin(), path.end());
  CREBFile reb;
  if (!reb.Open(wide.c_str()))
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
