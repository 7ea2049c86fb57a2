// Fuzz target for the geoid file reader: any bytes are loaded as a geoid file and, when they are
// one, undulations and heights are asked for at the grid's corners, inside it and outside it.
// Nothing may fault; a file that was refused leaves the geoid unloaded.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/geoidfile_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the files `VELMORA_FUZZ_SEEDS=corpus morvath_tests` leaves in
// corpus/morvath-geoid.
#include "morvath/geodetic/CsGeoid.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("geoidfile_fuzz_" + std::to_string(::getpid()) + ".gff");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  qelv::csx::CCsGeoid geoid;
  const bool loaded = geoid.Load(path.wstring(), L"GeoidGFF", L"");
  if (loaded != geoid.IsLoaded())
    __builtin_trap();
  const double positions[][2] = {{0, 0},      {-90, -180}, {90, 180},  {45.5, 9.25},
                                 {-33.9, 151}, {89.99, -0.01}, {1e300, 0}, {0, -1e300}};
  for (const auto& [lat, lon] : positions) {
    double n = 0, h = 0;
    geoid.Undulation(lat, lon, n);
    geoid.OrthometricHeight(lat, lon, 100.0, h);
    geoid.EllipsoidalHeight(lat, lon, 100.0, h);
  }
  return 0;
}
