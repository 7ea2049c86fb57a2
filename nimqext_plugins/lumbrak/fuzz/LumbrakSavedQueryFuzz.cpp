// Fuzz target for the loading of a saved grid update query: any bytes are the saved query's XML,
// read by the host's document and then by the grid update's query object (the host's values and
// the elevation rule). Nothing may fault; a query that loads must save again, and the saved form
// must load back to the same rule.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/lumbraksavedquery_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the saved queries `VELMORA_FUZZ_SEEDS=corpus lumbrak_tests` leaves
// in corpus/lumbraksavedquery.
#include "nimqext/MXML.h"
#include "nimqext_plugins/common/tests/MemoryStream.h"
#include "nimqext_plugins/lumbrak/LumbrakQueryObject.h"

#include <cstddef>
#include <cstdint>

namespace {

bool Load(const char* data, std::size_t size, grd_upd::LumbrakQueryObject& object)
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
  grd_upd::LumbrakQueryObject loaded;
  if (!Load(reinterpret_cast<const char*>(data), size, loaded))
    return 0;
  nimq_ext::MXMLDocument document;
  nimq_ext::MXMLElement* root = document.AppendElement("SavedQuery");
  if (root == nullptr || !loaded.Serialise(root, false))
    __builtin_trap();
  nimq_frame_test::MemoryStream saved;
  if (!document.Save(saved, false))
    __builtin_trap();
  grd_upd::LumbrakQueryObject again;
  again.SetElevationFlags(~loaded.ElevationFlags());
  if (!Load(saved.bytes.data(), saved.bytes.size(), again) ||
      again.ElevationFlags() != loaded.ElevationFlags())
    __builtin_trap();
  return 0;
}
