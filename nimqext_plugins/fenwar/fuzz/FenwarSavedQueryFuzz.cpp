// Fuzz target for the loading of a saved activities and delays query: any bytes are the saved
// query's XML, read by the host's document and then by the report's query object (the host's
// values and the export parameters). Nothing may fault; values that load must save again, and
// the saved form must load back to the same values.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/fenwarsavedquery_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the saved queries `VELMORA_FUZZ_SEEDS=corpus fenwar_tests` leaves in
// corpus/fenwarsavedquery.
#include "nimqext_plugins/common/fuzz/SavedQueryFuzz.h"
#include "nimqext_plugins/fenwar/FenwarQueryObject.h"

#include <cstddef>
#include <cstdint>

namespace {

using act_rpt::FenwarQueryObject;

plugintest::SavedQueryChecks<FenwarQueryObject> Checks()
{
  plugintest::SavedQueryChecks<FenwarQueryObject> checks;
  checks.savedFormLoads = [](const FenwarQueryObject& loaded) {
    return plugintest::NameIsSaved(loaded.m_fileName);
  };
  // The second object starts with the opposite flags: the saved ones must replace them.
  checks.setApart = [](const FenwarQueryObject& loaded, FenwarQueryObject& again) {
    again.m_exportHeadings = !loaded.m_exportHeadings;
    again.m_exportUtc = !loaded.m_exportUtc;
  };
  checks.same = [](const FenwarQueryObject& loaded, const FenwarQueryObject& again) {
    return again.m_formatIndex == loaded.m_formatIndex && again.m_fileName == loaded.m_fileName &&
           again.m_exportHeadings == loaded.m_exportHeadings && again.m_exportUtc == loaded.m_exportUtc &&
           again.m_startTime == loaded.m_startTime && again.m_endTime == loaded.m_endTime;
  };
  return checks;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const plugintest::SavedQueryChecks<FenwarQueryObject> checks = Checks();
  return plugintest::FuzzSavedQuery(data, size, checks);
}
