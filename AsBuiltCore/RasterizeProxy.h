// Rasterisers of intermediate updates: a proxy is made for one raster window and one cell layout,
// binds at construction the operation that suits the layout, and writes the cells that an update
// (or a pair of them) covers, reporting each touched block to its target.
#pragma once

#include "AsBuiltCore/InterleavedCellDescription.h"

#include <cstdint>
#include <functional>
#include <map>

namespace asbuilt_core {

class IntermediateUpdate;
class RasterizeTarget;

class RasterizeProxy {
public:
  using Operation = std::function<void(const IntermediateUpdate*, const IntermediateUpdate*)>;

  RasterizeProxy() = default;
  RasterizeProxy(const RasterizeProxy&) = delete;
  RasterizeProxy& operator=(const RasterizeProxy&) = delete;
  virtual ~RasterizeProxy();

  // Runs the bound operation on (previous, current).
  void Rasterize(const IntermediateUpdate* previous, const IntermediateUpdate* current) const
  {
    rasterize(previous, current);
  }

  Operation rasterize;
};

// A proxy bound to one raster window: where the window lies in the site and how its cells are laid
// out.
class RasterizeProxyWindow : public RasterizeProxy {
public:
  RasterizeProxyWindow(RasterizeTarget* target, double originX, double originY, double cellSize,
                       const InterleavedCellDescription& cellDescription, unsigned char* cells,
                       std::int32_t rowStride, std::uint32_t width, std::uint32_t height);

  // The byte offset of the last element of this FourCC, type and count 1, or -1.
  std::int32_t FindOffset(std::uint32_t fourcc, std::uint32_t type) const;

  RasterizeTarget* target;
  double originX, originY, cellSize;
  const InterleavedCellDescription& cellDescription;
  unsigned char* cells;
  std::int32_t rowStride;
  std::uint32_t width, height;
  // 1 / cell size in single precision.
  float inverseCellSize;
};

// The factory of a registry entry: (target, origin x, origin y, cell size, cell description,
// cells, row stride, width, height); the proxy belongs to the caller.
using RasterizeProxyFactory = RasterizeProxy* (*)(RasterizeTarget*, double, double, double,
                                                  const InterleavedCellDescription&, unsigned char*,
                                                  std::int32_t, std::uint32_t, std::uint32_t);

// The factory of proxies of class T.
template <typename T>
RasterizeProxy* CreateRasterizeProxy(RasterizeTarget* target, double originX, double originY, double cellSize,
                                     const InterleavedCellDescription& cellDescription, unsigned char* cells,
                                     std::int32_t rowStride, std::uint32_t width, std::uint32_t height)
{
  return new T(target, originX, originY, cellSize, cellDescription, cells, rowStride, width, height);
}

// The rasteriser registry: update type tag -> factory, filled by Initialize.
std::map<std::uint32_t, RasterizeProxyFactory>& RasterizerRegistry();
void RegisterRasterizers(std::map<std::uint32_t, RasterizeProxyFactory>& registry);

} // namespace asbuilt_core
