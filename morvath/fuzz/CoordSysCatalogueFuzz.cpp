// Fuzz target for the coordinate-system catalogue files: the input holds the texts of the
// catalogue's files one after another, separated by form feeds (Ellipsoids, Datums, Projections,
// then the user folder's UserDatums and UserProjections); they are written to a catalogue folder
// and a user folder and loaded, and every projection is put on every datum it accepts. Nothing may
// fault, whatever the files hold.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/coordsyscatalogue_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the catalogues `VELMORA_FUZZ_SEEDS=corpus morvath_tests` leaves in
// corpus/morvath-catalogue.
#include "morvath/geodetic/CsCatalogue.h"
#include "morvath/geodetic/CsSettings.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Projections on datums asked for per input, so that one input stays short.
constexpr int kMaxPairs = 64;

fs::path Folder(const char* name)
{
  const fs::path folder = fs::temp_directory_path() /
                          ("coordsyscatalogue_fuzz_" + std::to_string(::getpid())) / name;
  fs::create_directories(folder);
  return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const fs::path catalogue = Folder("CoordSys");
  static const fs::path user = Folder("User");
  static const fs::path files[] = {catalogue / "Ellipsoids.txt", catalogue / "Datums.txt",
                                   catalogue / "Projections.txt", user / "UserDatums.txt",
                                   user / "UserProjections.txt"};
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  for (const fs::path& file : files) {
    const std::size_t end = std::min(rest.find('\f'), rest.size());
    std::ofstream(file, std::ios::binary) << rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  auto& settings = qelv::csx::CCsPathSettings::Instance();
  settings.SetCatalogueFolder(catalogue.wstring());
  settings.SetUserFolder(user.wstring());
  auto& loaded = qelv::csx::CCsCatalogue::Instance();
  if (!loaded.Load())
    return 0;
  int pairs = 0;
  for (const auto& projection : loaded.Projections())
    for (const auto& datum : loaded.Datums()) {
      if (++pairs > kMaxPairs)
        break;
      if (auto onDatum = loaded.ProjectionOnDatum(projection->def.id, datum->def.name)) {
        double scale = 0;
        onDatum->ScaleAtGeodetic(45.0, 9.0, 0.0, scale);
        onDatum->ScaleAtGrid(onDatum->FalseNorthing(), onDatum->FalseEasting(), 0.0, scale);
      }
    }
  loaded.Release();
  return 0;
}
