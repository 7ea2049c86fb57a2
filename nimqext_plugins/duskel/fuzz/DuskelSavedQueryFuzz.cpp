// Fuzz target for the loading of a saved grading query: any bytes are the saved query's XML, read
// by the host's document and then by the grading report's query object (the host's values, the
// export parameters and the configuration). Nothing may fault; values that load must save again,
// and the saved form must load back to the same values.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/duskelsavedquery_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the saved queries `VELMORA_FUZZ_SEEDS=corpus duskel_tests` leaves in
// corpus/duskelsavedquery.
#include "nimqext/MXML.h"
#include "nimqext_plugins/common/tests/MemoryStream.h"
#include "nimqext_plugins/duskel/DuskelQueryObject.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool Load(const char* data, std::size_t size, gra_rpt::DuskelQueryObject& object)
{
  nimq_ext::MXMLDocument document;
  if (!document.LoadFromMemory(data, size))
    return false;
  nimq_ext::MXMLElement* root = document.GetRootElement();
  return root != nullptr && object.Serialise(root, true);
}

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  gra_rpt::DuskelQueryObject loaded;
  if (!Load(reinterpret_cast<const char*>(data), size, loaded))
    return 0;
  nimq_ext::MXMLDocument document;
  nimq_ext::MXMLElement* root = document.AppendElement("SavedQuery");
  if (root == nullptr || !loaded.Serialise(root, false))
    __builtin_trap();
  nimq_frame_test::MemoryStream saved;
  if (!document.Save(saved, false))
    __builtin_trap();
  // Names that convert to nothing or to blanks only are saved without text, which no load takes.
  CString fileName = loaded.m_fileName, surfaceName = loaded.Parameters().surfaceName;
  if (fileName.Trim().IsEmpty() || surfaceName.Trim().IsEmpty())
    return 0;
  gra_rpt::DuskelQueryObject again;
  again.m_exportUtc = !loaded.m_exportUtc;
  if (!Load(saved.bytes.data(), saved.bytes.size(), again) || again.m_formatIndex != loaded.m_formatIndex ||
      again.m_exportUtc != loaded.m_exportUtc || !SameParameters(again.Parameters(), loaded.Parameters()))
    __builtin_trap();
  return 0;
}
