// What one cell of a layer's tiles holds, how many bytes it takes and how many cells a tile side
// has; sent by the site server inside each layer configuration.
#pragma once

#include "AsBuiltCore/InterleavedCellDescription.h"
#include "AsBuiltCore/Serializable.h"

#include <vector>

namespace asbuilt_core {

class TileMergeDifferenceQuadTree;

class TileConfig : public Serializable {
public:
  static constexpr const char* kClassName = "TileConfig";
  // Largest raster a configuration read from a peer may ask for.
  static constexpr std::uint64_t kMaxRasterBytes = 64ull << 20;

  const char* GetClassName() const override { return kClassName; }
  std::uint32_t GetSerializedSize() const override;
  void Read(Stream& stream) override;
  void Write(Stream& stream) const override;

  // A new difference tree, to be initialised with this configuration before any other use.
  virtual Ptr<TileMergeDifferenceQuadTree> CreateMerge() const;

  // The elements, their count and the stride; more than 12 elements throw "too many cell
  // elements".
  InterleavedCellDescription GetCellDescription() const;
  // Bytes of one tile's raster: side x side x stride.
  std::uint64_t RasterBytes() const { return std::uint64_t(side) * side * stride; }

  std::uint32_t side = 0;
  std::uint32_t stride = 0;
  std::vector<InterleavedCellDescription::CellElement> elements;
};

} // namespace asbuilt_core
