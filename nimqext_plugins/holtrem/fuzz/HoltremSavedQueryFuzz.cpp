// Fuzz target for the loading of a saved generic export: any bytes are the saved query's XML,
// read by the host's document and then by the generic export's query object (the host's values,
// the export parameters and the list of selected field numbers). Nothing may fault; values that
// load must save again, and the saved form must load back to the same values.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/holtremsavedquery_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the saved queries (with their "SelExportFields" lists, whole and
// broken) that `VELMORA_FUZZ_SEEDS=corpus holtrem_tests` leaves in corpus/holtremsavedquery.
#include "nimqext/MXML.h"
#include "nimqext_plugins/common/tests/MemoryStream.h"
#include "nimqext_plugins/holtrem/HoltremQueryObject.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool Load(const char* data, std::size_t size, gen_exp::HoltremQueryObject& object)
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
  gen_exp::HoltremQueryObject loaded;
  if (!Load(reinterpret_cast<const char*>(data), size, loaded)) {
    // A failed load keeps to its bounds.
    if (loaded.m_selectedFields.size() > gen_exp::kMaxSavedFields)
      __builtin_trap();
    return 0;
  }
  if (loaded.m_selectedFields.empty() || loaded.m_selectedFields.size() > gen_exp::kMaxSavedFields)
    __builtin_trap();
  nimq_ext::MXMLDocument document;
  nimq_ext::MXMLElement* root = document.AppendElement("SavedQuery");
  if (root == nullptr || !loaded.Serialise(root, false))
    __builtin_trap();
  nimq_frame_test::MemoryStream saved;
  if (!document.Save(saved, false))
    __builtin_trap();
  // A file name that converts to nothing or to blanks only is saved without text, which no load
  // takes.
  CString fileName = loaded.m_fileName;
  if (fileName.Trim().IsEmpty())
    return 0;
  gen_exp::HoltremQueryObject again;
  again.m_exportHeadings = !loaded.m_exportHeadings;
  again.m_exportUtc = !loaded.m_exportUtc;
  if (!Load(saved.bytes.data(), saved.bytes.size(), again) || again.m_formatIndex != loaded.m_formatIndex ||
      again.m_fileName != loaded.m_fileName || again.m_exportHeadings != loaded.m_exportHeadings ||
      again.m_exportUtc != loaded.m_exportUtc || again.m_selectedFields != loaded.m_selectedFields)
    __builtin_trap();
  return 0;
}
