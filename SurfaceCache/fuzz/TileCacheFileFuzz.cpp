// Fuzz target for the surface tile cache file: any bytes are opened as the level-2 store's file,
// and of every surface it lists the first tiles are read as the level-1 cache reads them. Nothing
// may fault, whatever the file holds; a file the store refuses stays closed.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/tilecachefile_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the files `VELMORA_FUZZ_SEEDS=corpus surface_cache_tests` leaves in
// corpus/surfacecache-file.
#include "SurfaceCache/SurfaceCacheL2SQLite.h"

#include <Poco/BinaryReader.h>
#include <Poco/BinaryWriter.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The owner's side: meta data of one int32, nothing else remembered.
class Owner : public surface_cache::SurfaceCacheL2::Notify {
public:
  void TileChanged(std::int32_t, std::int32_t, std::int32_t) override {}
  void SetSequence(std::int64_t) override {}
  bool ReadUserMetaData(Poco::BinaryReader& reader) override
  {
    std::int32_t value = 0;
    reader >> value;
    return reader.good();
  }
  bool WriteUserMetaData(Poco::BinaryWriter& writer) override
  {
    writer << std::int32_t(0);
    return true;
  }
};

// The tile size a level-1 cache of this many bytes per tile accepts for the surface, 0 for none.
constexpr std::int64_t kTileBytes = 256 * 256 * 4;

std::int32_t TileBytesOf(const surface_cache::SurfaceInfo& info)
{
  const std::int64_t bytes = std::int64_t(info.tileEdgeSize) * info.tileEdgeSize * info.bytesPerElem;
  return info.tileEdgeSize > 0 && info.bytesPerElem > 0 && bytes <= kTileBytes ? std::int32_t(bytes) : 0;
}

std::string Base()
{
  return (std::filesystem::temp_directory_path() / ("tilecachefile_fuzz_" + std::to_string(::getpid())))
      .string();
}

void RemoveFiles(const std::string& base)
{
  std::error_code ignored;
  for (const char* suffix : {".db", ".db-wal", ".db-shm", ".db-journal"})
    std::filesystem::remove(base + suffix, ignored);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const std::string base = Base();
  RemoveFiles(base);
  std::ofstream(base + ".db", std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  Owner owner;
  {
    surface_cache::SurfaceCacheL2SQLite store(owner);
    if (store.Open(base)) {
      std::vector<surface_cache::SurfaceInfo*> surfaces;
      store.GetSurfaces(surfaces);
      std::vector<unsigned char> tile;
      for (const surface_cache::SurfaceInfo* info : surfaces) {
        const std::int32_t bytes = TileBytesOf(*info);
        if (!bytes)
          continue;
        tile.assign(std::size_t(bytes), 0);
        for (std::int32_t y = -1; y <= 2; ++y)
          for (std::int32_t x = -1; x <= 2; ++x)
            store.ReadTile(info->surface_id, x, y, tile.data(), bytes);
      }
      store.Close();
    } else if (store.IsOpen()) {
      __builtin_trap(); // a refused file leaves the store closed
    }
  }
  RemoveFiles(base);
  return 0;
}
