#include "AsBuiltCore/TileSnapShot.h"

#include "AsBuiltCore/InterleavedRasterCodec.h"
#include "AsBuiltCore/Log.h"
#include "AsBuiltCore/StreamIo.h"

#include <algorithm>
#include <stdexcept>

namespace asbuilt_core {

void TileSnapShot::Read(Stream& stream)
{
  if (config)
    throw std::runtime_error("tile config is set");
  std::uint32_t version = ReadLE<std::uint32_t>(stream);
  if (version >= 2) {
    VELMORA_LOG(TileSnapShotLogger(), Poco::Message::PRIO_CRITICAL, "AsBuiltCore/TileSnapShot",
                "version mismatch reading object %s, read %u, expected %u or less", std::string(kClassName),
                version, 1u);
    throw std::runtime_error("");
  }
  ReadExtraBlock(stream);
  Ptr<Serializable> object = CreateByName(stream);
  config = dynamic_cast<TileConfig*>(object.get());
  if (!config)
    throw std::runtime_error("invalid tile config");

  InterleavedRasterCodec::Registry versionZero;
  if (version == 0)
    RegisterCodecs(versionZero, false);
  InterleavedRasterCodec plan;
  InitializeCodec(config->GetCellDescription(), version == 0 ? versionZero : CodecRegistry(), plan);
  CheckRasterFits(plan, BytesLeftAtMost(stream));
  raster.assign(config->RasterBytes(), 0);
  InterleavedRasterCodec::DecodeTile(plan, raster.data(), config->side, config->side,
                                     std::size_t(config->side) * config->stride, stream);
}

void TileSnapShot::CheckRasterFits(const InterleavedRasterCodec& plan, std::uint64_t bytesLeft) const
{
  // Every cell is carried in a byte of the body at the least, even one no element codes. A stream
  // that refills itself (a reply) does not tell how much is left: there the cells are held to the
  // largest raster at a byte a cell, or a side of cells of no bytes would decode for hours.
  const std::uint64_t cells = std::uint64_t(config->side) * config->side;
  if (cells <= TileConfig::kMaxRasterBytes &&
      std::max(InterleavedRasterCodec::MinCodedBytes(plan, cells), cells) <= bytesLeft &&
      config->RasterBytes() / kMaxRasterPerBodyByte <= bytesLeft)
    return;
  VELMORA_LOG(TileSnapShotLogger(), Poco::Message::PRIO_CRITICAL, "AsBuiltCore/TileSnapShot",
              "tile snapshot raster larger than its body");
  throw std::runtime_error("tile snapshot raster larger than its body");
}

void TileSnapShot::Write(Stream& stream) const
{
  if (!config)
    throw std::runtime_error("tile snapshot without tile config");
  if (raster.size() != config->RasterBytes())
    throw std::runtime_error("tile snapshot raster does not match its tile config");
  WriteVersion(stream, 1);
  WriteObjectHeader(*config, stream);
  config->Write(stream);
  InterleavedRasterCodec plan;
  InitializeCodec(config->GetCellDescription(), CodecRegistry(), plan);
  InterleavedRasterCodec::EncodeTile(plan, raster.data(), config->side, config->side,
                                     std::size_t(config->side) * config->stride, stream);
}

} // namespace asbuilt_core
