// The complete content of one tile: its configuration and its raster, coded in 64 x 64 blocks.
#pragma once

#include "AsBuiltCore/Serializable.h"
#include "AsBuiltCore/TileConfig.h"

#include <vector>

namespace asbuilt_core {

class TileSnapShot : public Serializable {
public:
  static constexpr const char* kClassName = "TileSnapShot";

  const char* GetClassName() const override { return kClassName; }
  // Only writing fixes the coded length.
  std::uint32_t GetSerializedSize() const override { return 0; }
  std::uint32_t GetVersion() const override { return 1; }
  // A snapshot is read once: reading one that holds a configuration throws "tile config is set".
  void Read(Stream& stream) override;
  // Needs a configuration and a raster of its size.
  void Write(Stream& stream) const override;

  Ptr<TileConfig> config;
  std::vector<unsigned char> raster;
};

} // namespace asbuilt_core
