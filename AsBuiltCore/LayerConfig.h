// An as-built layer's configuration: the tile configuration of its cells.
#pragma once

#include "AsBuiltCore/Serializable.h"
#include "AsBuiltCore/TileConfig.h"

namespace asbuilt_core {

class LayerConfig : public Serializable {
public:
  static constexpr const char* kClassName = "LayerConfig";

  const char* GetClassName() const override { return kClassName; }
  // Version and extra block, the embedded object's header and name, and its body. Needs a tile
  // configuration.
  std::uint32_t GetSerializedSize() const override;
  // A layer without a TileConfig inside throws "invalid TileConfig".
  void Read(Stream& stream) override;
  void Write(Stream& stream) const override;

  Ptr<TileConfig> tileConfig;
};

} // namespace asbuilt_core
