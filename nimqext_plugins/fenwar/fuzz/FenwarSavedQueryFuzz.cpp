// Fuzz target for the loading of a saved activities and delays query: any bytes are the saved
// query's XML, read by the host's document and then by the report's query object (the host's
// values and the export parameters). Nothing may fault; values that load must save again, and
// the saved form must load back to the same values.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/fenwarsavedquery_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the saved queries `VELMORA_FUZZ_SEEDS=corpus fenwar_tests` leaves in
// corpus/fenwarsavedquery.
#include "nimqext/MXML.h"
#include "nimqext_plugins/common/tests/MemoryStream.h"
#include "nimqext_plugins/fenwar/FenwarQueryObject.h"

#include <cstddef>
#include <cstdint>

namespace {

bool Load(const char* data, std::size_t size, act_rpt::FenwarQueryObject& object)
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
  act_rpt::FenwarQueryObject loaded;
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
  // The second object starts with the opposite flags: the saved ones must replace them.
  act_rpt::FenwarQueryObject again;
  again.m_exportHeadings = !loaded.m_exportHeadings;
  again.m_exportUtc = !loaded.m_exportUtc;
  if (!Load(saved.bytes.data(), saved.bytes.size(), again) || again.m_formatIndex != loaded.m_formatIndex ||
      again.m_fileName != loaded.m_fileName || again.m_exportHeadings != loaded.m_exportHeadings ||
      again.m_exportUtc != loaded.m_exportUtc || again.m_startTime != loaded.m_startTime ||
      again.m_endTime != loaded.m_endTime)
    __builtin_trap();
  return 0;
}
