/*
 * Holds what the rasteriser proxies share: the description of a raster window, the search for an
 * element in its cell layout, and the registry that maps an update's type tag to the factory of
 * its proxy. A caller looks up the factory by tag, creates a proxy for a window and owns the
 * result.
 */
#include "AsBuiltCore/RasterizeProxy.h"

#include "AsBuiltCore/IntermediateUpdate.h"
#include "AsBuiltCore/RasterizeProxyMachine.h"
#include "AsBuiltCore/RasterizeProxyStandalone.h"

namespace asbuilt_core {

RasterizeProxy::~RasterizeProxy() = default;

// The cell description is kept by reference and the cells by pointer, so both must outlive the
// proxy.
RasterizeProxyWindow::RasterizeProxyWindow(RasterizeTarget* target, double originX, double originY,
                                           double cellSize, const InterleavedCellDescription& cellDescription,
                                           unsigned char* cells, std::int32_t rowStride, std::uint32_t width,
                                           std::uint32_t height)
    : target(target), originX(originX), originY(originY), cellSize(cellSize),
      cellDescription(cellDescription), cells(cells), rowStride(rowStride), width(width), height(height),
      inverseCellSize(1.0f / float(cellSize))
{
}

std::int32_t RasterizeProxyWindow::FindOffset(std::uint32_t fourcc, std::uint32_t type) const
{
  std::int32_t offset = -1;
  for (std::uint32_t i = 0; i < cellDescription.elementCount; ++i) {
    const auto& element = cellDescription.elements[i];
    // The loop runs on after a match, which is what lets the last matching element win.
    if (element.fourcc == fourcc && element.type == type && element.count == 1)
      offset = std::int32_t(element.offset);
  }
  return offset;
}

std::map<std::uint32_t, RasterizeProxyFactory>& RasterizerRegistry()
{
  // Built on first call, so it is usable during static initialisation.
  static std::map<std::uint32_t, RasterizeProxyFactory> registry;
  return registry;
}

void RegisterRasterizers(std::map<std::uint32_t, RasterizeProxyFactory>& registry)
{
  // Assignment makes repeated registration harmless: an existing tag gets its factory replaced.
  registry[IntermediateUpdateMachine::kTypeTag] = &CreateRasterizeProxy<RasterizeProxyMachine>;
  registry[IntermediateUpdatePointCloud::kTypeTag] = &CreateRasterizeProxy<RasterizeProxyPointCloud>;
  registry[IntermediateUpdateTINMesh::kTypeTag] = &CreateRasterizeProxy<RasterizeProxyTINMesh>;
}

} // namespace asbuilt_core
