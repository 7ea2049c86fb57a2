// Fuzz target for the reading of a report's export parameters from a saved query: any bytes are
// the saved query's XML, read by the host's document and then by the frame's loader with two
// option flags. Nothing may fault; values that load must save again, and the saved form must load
// back to the same values.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/frameexportparams_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the saved queries `VELMORA_FUZZ_SEEDS=corpus nimqext_common_tests`
// leaves in corpus/frameexportparams.
#include "nimqext/MXML.h"
#include "nimqext_plugins/common/ExportParams.h"
#include "nimqext_plugins/common/tests/MemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

struct Values {
  CString fileName;
  int format = -1;
  bool headings = false;
  bool utc = true;
};

bool Load(const char* data, std::size_t size, Values& values)
{
  nimq_ext::MXMLDocument document;
  if (!document.LoadFromMemory(data, size))
    return false;
  const nimq_ext::MXMLElement* root = document.GetRootElement();
  return root != nullptr &&
         NIMQ_PLUGIN_NS::LoadExportParams(*root, values.fileName, values.format,
                                          {{"ExportHeadings", &values.headings}, {"ExportUTC", &values.utc}});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  Values loaded;
  if (!Load(reinterpret_cast<const char*>(data), size, loaded))
    return 0;
  nimq_ext::MXMLDocument document;
  nimq_ext::MXMLElement* root = document.AppendElement("Query");
  if (root == nullptr ||
      !NIMQ_PLUGIN_NS::SaveExportParams(*root, loaded.fileName, loaded.format,
                                        {{"ExportHeadings", &loaded.headings}, {"ExportUTC", &loaded.utc}}))
    __builtin_trap();
  nimq_frame_test::MemoryStream saved;
  if (!document.Save(saved, false))
    __builtin_trap();
  // A name that converted to nothing is saved without text, which no load takes; one of blanks
  // only may be read back as no text.
  CString trimmed = loaded.fileName;
  if (trimmed.Trim().IsEmpty())
    return 0;
  Values again;
  again.headings = !loaded.headings;
  again.utc = !loaded.utc;
  if (!Load(saved.bytes.data(), saved.bytes.size(), again) || again.format != loaded.format ||
      again.headings != loaded.headings || again.utc != loaded.utc)
    __builtin_trap();
  return 0;
}
