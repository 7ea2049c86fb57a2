// The complete content of one tile: its configuration and its raster, coded in 64 x 64 blocks.
#pragma once

#include "AsBuiltCore/Serializable.h"
#include "AsBuiltCore/TileConfig.h"

#include <cstdint>
#include <vector>

namespace asbuilt_core {

class InterleavedRasterCodec;

class TileSnapShot : public Serializable {
public:
  static constexpr const char* kClassName = "TileSnapShot";
  // A raster read from a body may be this many times the body's length: a cell takes a byte of
  // the body at the least (one per element it codes) and its layout is a few times wider.
  static constexpr std::uint64_t kMaxRasterPerBodyByte = 16;

  const char* GetClassName() const override { return kClassName; }
  // Only writing fixes the coded length.
  std::uint32_t GetSerializedSize() const override { return 0; }
  std::uint32_t GetVersion() const override { return 1; }
  // A snapshot is read once: reading one that holds a configuration throws "tile config is set".
  // A raster that what is left of a memory stream cannot code (see kMaxRasterPerBodyByte), or of
  // more cells than TileConfig::kMaxRasterBytes, throws "tile snapshot raster larger than its
  // body" before anything is allocated for it.
  void Read(Stream& stream) override;
  // Needs a configuration and a raster of its size.
  void Write(Stream& stream) const override;

  Ptr<TileConfig> config;
  std::vector<unsigned char> raster;

private:
  void CheckRasterFits(const InterleavedRasterCodec& plan, std::uint64_t bytesLeft) const;
};

} // namespace asbuilt_core
