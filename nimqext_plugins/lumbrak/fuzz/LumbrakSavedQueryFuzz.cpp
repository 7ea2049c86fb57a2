// Fuzz target for the loading of a saved grid update query: any bytes are the saved query's XML,
// read by the host's document and then by the grid update's query object (the host's values and
// the elevation rule). Nothing may fault; a query that loads must save again, and the saved form
// must load back to the same rule.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/lumbraksavedquery_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the saved queries `VELMORA_FUZZ_SEEDS=corpus lumbrak_tests` leaves
// in corpus/lumbraksavedquery.
#include "nimqext_plugins/common/fuzz/SavedQueryFuzz.h"
#include "nimqext_plugins/lumbrak/LumbrakQueryObject.h"

#include <cstddef>
#include <cstdint>

namespace {

using grd_upd::LumbrakQueryObject;

plugintest::SavedQueryChecks<LumbrakQueryObject> Checks()
{
  plugintest::SavedQueryChecks<LumbrakQueryObject> checks;
  checks.setApart = [](const LumbrakQueryObject& loaded, LumbrakQueryObject& again) {
    again.SetElevationFlags(~loaded.ElevationFlags());
  };
  checks.same = [](const LumbrakQueryObject& loaded, const LumbrakQueryObject& again) {
    return again.ElevationFlags() == loaded.ElevationFlags();
  };
  return checks;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const plugintest::SavedQueryChecks<LumbrakQueryObject> checks = Checks();
  return plugintest::FuzzSavedQuery(data, size, checks);
}
