// The machine pass rasteriser: the area each implement shape sweeps between two updates of one
// machine becomes cell writes (height, cut and fill, passes, time, attributes, speed, coverage).
#pragma once

#include "AsBuiltCore/RasterizeProxy.h"

namespace asbuilt_core {

class IntermediateUpdateMachine;

class RasterizeProxyMachine : public RasterizeProxyWindow {
public:
  // The components the rasteriser knows, in the order of the offsets.
  enum Component {
    kHeight,
    kCut,
    kFill,
    kTime,
    kPass,
    kDensity,
    kTemperature,
    kVibrationFrequency,
    kVibrationAmplitude,
    kSpeed,
    kFlag,
    kAlpha,
    kComponentCount
  };
  // The operation chosen for the layout.
  enum Member {
    kFull,
    kHeightOnly,
    kHeightPass,
    kHeightPassAlpha,
    kPassDensityTemperature,
    kHeightPassDensityTemperatureAlpha,
    kGeneric
  };

  RasterizeProxyMachine(RasterizeTarget* target, double originX, double originY, double cellSize,
                        const InterleavedCellDescription& cellDescription, unsigned char* cells,
                        std::int32_t rowStride, std::uint32_t width, std::uint32_t height);

  Member ChosenMember() const { return m_member; }

  std::int32_t offsets[kComponentCount];

private:
  template <Member M> void Run(const IntermediateUpdate* previous, const IntermediateUpdate* current) const;

  Member m_member = kGeneric;
};

// Vertices of a shape code: 2 for a segment, 4 for a quadrilateral; other types throw.
std::uint32_t ShapeVertexCount(std::uint16_t code);

} // namespace asbuilt_core
