// Fuzz target for the loading of a saved generic export: any bytes are the saved query's XML,
// read by the host's document and then by the generic export's query object (the host's values,
// the export parameters and the list of selected field numbers). Nothing may fault; values that
// load must save again, and the saved form must load back to the same values.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/holtremsavedquery_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the saved queries (with their "SelExportFields" lists, whole and
// broken) that `VELMORA_FUZZ_SEEDS=corpus holtrem_tests` leaves in corpus/holtremsavedquery.
#include "nimqext_plugins/common/fuzz/SavedQueryFuzz.h"
#include "nimqext_plugins/holtrem/HoltremQueryObject.h"

#include <cstddef>
#include <cstdint>

namespace {

using gen_exp::HoltremQueryObject;

plugintest::SavedQueryChecks<HoltremQueryObject> Checks()
{
  plugintest::SavedQueryChecks<HoltremQueryObject> checks;
  // A failed load keeps to its bounds.
  checks.failedLoadHolds = [](const HoltremQueryObject& loaded) {
    return loaded.m_selectedFields.size() <= gen_exp::kMaxSavedFields;
  };
  checks.loadHolds = [](const HoltremQueryObject& loaded) {
    return !loaded.m_selectedFields.empty() && loaded.m_selectedFields.size() <= gen_exp::kMaxSavedFields;
  };
  checks.savedFormLoads = [](const HoltremQueryObject& loaded) {
    return plugintest::NameIsSaved(loaded.m_fileName);
  };
  checks.setApart = [](const HoltremQueryObject& loaded, HoltremQueryObject& again) {
    again.m_exportHeadings = !loaded.m_exportHeadings;
    again.m_exportUtc = !loaded.m_exportUtc;
  };
  checks.same = [](const HoltremQueryObject& loaded, const HoltremQueryObject& again) {
    return again.m_formatIndex == loaded.m_formatIndex && again.m_fileName == loaded.m_fileName &&
           again.m_exportHeadings == loaded.m_exportHeadings && again.m_exportUtc == loaded.m_exportUtc &&
           again.m_selectedFields == loaded.m_selectedFields;
  };
  return checks;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const plugintest::SavedQueryChecks<HoltremQueryObject> checks = Checks();
  return plugintest::FuzzSavedQuery(data, size, checks);
}
