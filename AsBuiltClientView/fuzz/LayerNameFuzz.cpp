// Fuzz target for the layer name reader: any narrow text is split into the surface type, the
// project, the surface and the function, or refused with std::runtime_error when a FourCC part is
// not four bytes long; nothing else may leave it. The parts of a name read whole (parts without a
// TAB) build a name that reads back to the same FourCCs and builds itself again: bytes that are
// no UTF-8 are lost in the first reading, never later.
//
// Built by `make fuzz` (build-fuzz/bin/layername_fuzz); seeded with the names in
// fuzz/seeds/layername/.
#include "AsBuiltClientView/LayerName.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  using namespace asbuilt_client_view;
  const std::string name(reinterpret_cast<const char*>(data), size);
  std::uint32_t surfaceType = 0, function = 0;
  std::wstring project, surface;
  try {
    ParseLayerName(name, surfaceType, project, surface, function);
  } catch (const std::runtime_error&) {
    return 0;
  }
  const auto hasTab = [](std::uint32_t fourcc) {
    for (int i = 0; i < 4; ++i)
      if (((fourcc >> (8 * i)) & 0xFF) == '\t')
        return true;
    return false;
  };
  if (project.find(L'\t') != std::wstring::npos || surface.find(L'\t') != std::wstring::npos ||
      hasTab(surfaceType) || hasTab(function))
    return 0;
  const std::string rebuilt = BuildLayerName(surfaceType, project, surface, function);
  std::uint32_t surfaceType2 = ~surfaceType, function2 = ~function;
  std::wstring project2 = L"-", surface2 = L"-";
  ParseLayerName(rebuilt, surfaceType2, project2, surface2, function2);
  if (surfaceType2 != surfaceType || function2 != function ||
      BuildLayerName(surfaceType2, project2, surface2, function2) != rebuilt)
    __builtin_trap();
  return 0;
}
