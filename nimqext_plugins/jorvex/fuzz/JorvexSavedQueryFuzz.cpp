// Fuzz target for the loading of a saved machine status query: any bytes are the saved query's
// XML, read by the host's document and then by the report's query object (the host's values, the
// export parameters and the idle trigger "IdleTriggerDt"). Nothing may fault; values that load
// must save again, and the saved form must load back to the same values.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/jorvexsavedquery_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the saved queries `VELMORA_FUZZ_SEEDS=corpus jorvex_tests` leaves in
// corpus/jorvexsavedquery.
#include "nimqext/MXML.h"
#include "nimqext_plugins/common/tests/MemoryStream.h"
#include "nimqext_plugins/jorvex/JorvexQueryObject.h"

#include <cstddef>
#include <cstdint>

namespace {

bool Load(const char* data, std::size_t size, mst_rpt::JorvexQueryObject& object)
{
  nimq_ext::MXMLDocument document;
  if (!document.LoadFromMemory(data, size))
    return false;
  nimq_ext::MXMLElement* root = document.GetRootElement();
  return root != nullptr && object.Serialise(root, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  mst_rpt::JorvexQueryObject loaded;
  if (!Load(reinterpret_cast<const char*>(data), size, loaded))
    return 0;
  nimq_ext::MXMLDocument document;
  nimq_ext::MXMLElement* root = document.AppendElement("SavedQuery");
  if (root == nullptr || !loaded.Serialise(root, false))
    __builtin_trap();
  nimq_frame_test::MemoryStream saved;
  if (!document.Save(saved, false))
    __builtin_trap();
  // A name that converts to nothing or to blanks only is saved without text, which no load takes.
  CString fileName = loaded.m_fileName;
  if (fileName.Trim().IsEmpty())
    return 0;
  // The second object starts from other values, so that a value the load left alone shows.
  mst_rpt::JorvexQueryObject again;
  again.m_exportHeadings = !loaded.m_exportHeadings;
  again.m_exportUtc = !loaded.m_exportUtc;
  again.m_idleTriggerMs = ~loaded.m_idleTriggerMs;
  again.m_formatIndex = ~loaded.m_formatIndex;
  if (!Load(saved.bytes.data(), saved.bytes.size(), again) || again.m_fileName != loaded.m_fileName ||
      again.m_formatIndex != loaded.m_formatIndex || again.m_exportHeadings != loaded.m_exportHeadings ||
      again.m_exportUtc != loaded.m_exportUtc || again.m_idleTriggerMs != loaded.m_idleTriggerMs)
    __builtin_trap();
  return 0;
}
