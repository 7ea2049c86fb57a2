// Fuzz target for the loading of a saved machine status query: any bytes are the saved query's
// XML, read by the host's document and then by the report's query object (the host's values, the
// export parameters and the idle trigger "IdleTriggerDt"). Nothing may fault; values that load
// must save again, and the saved form must load back to the same values.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/jorvexsavedquery_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the saved queries `VELMORA_FUZZ_SEEDS=corpus jorvex_tests` leaves in
// corpus/jorvexsavedquery.
#include "nimqext_plugins/common/fuzz/SavedQueryFuzz.h"
#include "nimqext_plugins/jorvex/JorvexQueryObject.h"

#include <cstddef>
#include <cstdint>

namespace {

using mst_rpt::JorvexQueryObject;

plugintest::SavedQueryChecks<JorvexQueryObject> Checks()
{
  plugintest::SavedQueryChecks<JorvexQueryObject> checks;
  checks.savedFormLoads = [](const JorvexQueryObject& loaded) {
    return plugintest::NameIsSaved(loaded.m_fileName);
  };
  checks.setApart = [](const JorvexQueryObject& loaded, JorvexQueryObject& again) {
    again.m_exportHeadings = !loaded.m_exportHeadings;
    again.m_exportUtc = !loaded.m_exportUtc;
    again.m_idleTriggerMs = ~loaded.m_idleTriggerMs;
    again.m_formatIndex = ~loaded.m_formatIndex;
  };
  checks.same = [](const JorvexQueryObject& loaded, const JorvexQueryObject& again) {
    return again.m_fileName == loaded.m_fileName && again.m_formatIndex == loaded.m_formatIndex &&
           again.m_exportHeadings == loaded.m_exportHeadings && again.m_exportUtc == loaded.m_exportUtc &&
           again.m_idleTriggerMs == loaded.m_idleTriggerMs;
  };
  return checks;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const plugintest::SavedQueryChecks<JorvexQueryObject> checks = Checks();
  return plugintest::FuzzSavedQuery(data, size, checks);
}
