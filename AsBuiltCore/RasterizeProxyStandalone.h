// The rasterisers of standalone updates: point-cloud height blocks and TIN mesh triangles
// written into a raster window.
#pragma once

#include "AsBuiltCore/RasterizeProxy.h"

namespace asbuilt_core {

// The window of a standalone rasteriser and the four components it writes.
class RasterizeProxyStandalone : public RasterizeProxyWindow {
public:
  RasterizeProxyStandalone(RasterizeTarget* target, double originX, double originY, double cellSize,
                           const InterleavedCellDescription& cellDescription, unsigned char* cells,
                           std::int32_t rowStride, std::uint32_t width, std::uint32_t height);

  // "hght" real32, "time" uint64, "pass" and "flag" uint16; -1 when absent.
  std::int32_t heightOffset, timeOffset, passOffset, flagOffset;
};

class RasterizeProxyPointCloud : public RasterizeProxyStandalone {
public:
  // The cell update chosen for the layout's components.
  enum Form { kCloudHeight, kCloudHeightPass, kCloudHeightTimePass, kCloudGeneric };

  RasterizeProxyPointCloud(RasterizeTarget* target, double originX, double originY, double cellSize,
                           const InterleavedCellDescription& cellDescription, unsigned char* cells,
                           std::int32_t rowStride, std::uint32_t width, std::uint32_t height);

  Form ChosenForm() const { return m_form; }

private:
  template <Form F> void Run(const IntermediateUpdate* previous, const IntermediateUpdate* current) const;

  Form m_form;
};

class RasterizeProxyTINMesh : public RasterizeProxyStandalone {
public:
  RasterizeProxyTINMesh(RasterizeTarget* target, double originX, double originY, double cellSize,
                        const InterleavedCellDescription& cellDescription, unsigned char* cells,
                        std::int32_t rowStride, std::uint32_t width, std::uint32_t height);

private:
  void Run(const IntermediateUpdate* previous, const IntermediateUpdate* current) const;
};

} // namespace asbuilt_core
