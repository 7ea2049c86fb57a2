// Fuzz target for the loading of a saved grading query: any bytes are the saved query's XML, read
// by the host's document and then by the grading report's query object (the host's values, the
// export parameters and the configuration). Nothing may fault; values that load must save again,
// and the saved form must load back to the same values.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/duskelsavedquery_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the saved queries `VELMORA_FUZZ_SEEDS=corpus duskel_tests` leaves in
// corpus/duskelsavedquery.
#include "nimqext_plugins/common/fuzz/SavedQueryFuzz.h"
#include "nimqext_plugins/duskel/DuskelQueryObject.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

using gra_rpt::DuskelQueryObject;

bool SameParameters(const gra_rpt::GradingParameters& a, const gra_rpt::GradingParameters& b)
{
  // Doubles and floats are saved with six decimals: the second load is compared with what the
  // saved text says, to within that rounding.
  const auto near = [](double x, double y) { return std::fabs(x - y) <= 5e-7 * (1.0 + std::fabs(x)); };
  return a.surfaceName == b.surfaceName && near(a.onGradeTolerance, b.onGradeTolerance) &&
         near(a.elevationOffset, b.elevationOffset) && a.passCounts == b.passCounts &&
         a.idleTriggerMs == b.idleTriggerMs && near(a.speedRangeDivide, b.speedRangeDivide) &&
         near(a.cellSize, b.cellSize);
}

plugintest::SavedQueryChecks<DuskelQueryObject> Checks()
{
  plugintest::SavedQueryChecks<DuskelQueryObject> checks;
  checks.savedFormLoads = [](const DuskelQueryObject& loaded) {
    return plugintest::NameIsSaved(loaded.m_fileName) &&
           plugintest::NameIsSaved(loaded.Parameters().surfaceName);
  };
  checks.setApart = [](const DuskelQueryObject& loaded, DuskelQueryObject& again) {
    again.m_exportUtc = !loaded.m_exportUtc;
  };
  checks.same = [](const DuskelQueryObject& loaded, const DuskelQueryObject& again) {
    return again.m_formatIndex == loaded.m_formatIndex && again.m_exportUtc == loaded.m_exportUtc &&
           SameParameters(again.Parameters(), loaded.Parameters());
  };
  return checks;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const plugintest::SavedQueryChecks<DuskelQueryObject> checks = Checks();
  return plugintest::FuzzSavedQuery(data, size, checks);
}
