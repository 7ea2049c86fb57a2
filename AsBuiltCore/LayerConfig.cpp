/*
 * Stores a layer as a version followed by its tile configuration, embedded with its class name.
 * Read takes version, extra block and object in that order and creates the object by that name, so
 * the class name is part of the format and of the computed size.
 */
#include "AsBuiltCore/LayerConfig.h"

#include "AsBuiltCore/StreamIo.h"

#include <cstring>
#include <stdexcept>

namespace asbuilt_core {

namespace {

const TileConfig& Required(const Ptr<TileConfig>& config)
{
  if (!config)
    throw std::runtime_error("layer config without tile config");
  return *config;
}

} // namespace

std::uint32_t LayerConfig::GetSerializedSize() const
{
  const TileConfig& config = Required(tileConfig);
  return 21 + static_cast<std::uint32_t>(std::strlen(config.GetClassName())) + config.GetSerializedSize();
}

void LayerConfig::Read(Stream& stream)
{
  ReadVersion(stream, *this);
  ReadExtraBlock(stream);
  Ptr<Serializable> object = CreateByName(stream);
  if (auto* config = dynamic_cast<TileConfig*>(object.get()))
    tileConfig = config;
  if (!tileConfig)
    throw std::runtime_error("invalid TileConfig");
}

void LayerConfig::Write(Stream& stream) const
{
  // Fetched before the first write, so a layer without a configuration throws with nothing
  // written.
  const TileConfig& config = Required(tileConfig);
  WriteVersion(stream, 0);
  WriteObjectHeader(config, stream);
  config.Write(stream);
}

} // namespace asbuilt_core
