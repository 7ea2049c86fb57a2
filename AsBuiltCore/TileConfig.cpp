#include "AsBuiltCore/TileConfig.h"

#include "AsBuiltCore/Log.h"
#include "AsBuiltCore/StreamIo.h"
#include "AsBuiltCore/TileMergeDifferenceQuadTree.h"

#include <stdexcept>

namespace asbuilt_core {

namespace {

[[noreturn]] void Invalid(const char* text)
{
  VELMORA_LOG(TileConfigLogger(), Poco::Message::PRIO_CRITICAL, "AsBuiltCore/TileConfig", text);
  throw std::runtime_error(text);
}

} // namespace

std::uint32_t TileConfig::GetSerializedSize() const
{
  return 24 + 16 * static_cast<std::uint32_t>(elements.size());
}

void TileConfig::Read(Stream& stream)
{
  ReadVersion(stream, *this);
  ReadExtraBlock(stream);
  side = ReadLE<std::uint32_t>(stream);
  stride = ReadLE<std::uint32_t>(stream);
  std::uint32_t count = ReadLE<std::uint32_t>(stream);
  if (count > InterleavedCellDescription::kMaxElements) {
    VELMORA_LOG(TileConfigLogger(), Poco::Message::PRIO_CRITICAL, "AsBuiltCore/TileConfig",
                "too many cell elements");
    throw std::runtime_error("");
  }
  elements.resize(count);
  for (auto& element : elements) {
    element.type = ReadLE<std::uint32_t>(stream);
    element.count = ReadLE<std::uint32_t>(stream);
    element.offset = ReadLE<std::uint32_t>(stream);
    element.fourcc = ReadLE<std::uint32_t>(stream);
  }
  // The peer's layout sizes every raster made from it and places every cell write: a raster that
  // cannot be allocated, or an element outside the cell, is refused before anything uses it.
  if (side != 0 && stride != 0 && std::uint64_t(side) * side > kMaxRasterBytes / stride)
    Invalid("tile configuration raster too large");
  for (const auto& element : elements) {
    std::uint64_t end =
        std::uint64_t(element.offset) + std::uint64_t(element.count) * ComponentTypeSize(element.type);
    if (end > stride)
      Invalid("tile configuration element beyond the cell stride");
  }
}

void TileConfig::Write(Stream& stream) const
{
  WriteVersion(stream, 0);
  WriteLE<std::uint32_t>(stream, side);
  WriteLE<std::uint32_t>(stream, stride);
  WriteLE<std::uint32_t>(stream, static_cast<std::uint32_t>(elements.size()));
  for (const auto& element : elements) {
    WriteLE<std::uint32_t>(stream, element.type);
    WriteLE<std::uint32_t>(stream, element.count);
    WriteLE<std::uint32_t>(stream, element.offset);
    WriteLE<std::uint32_t>(stream, element.fourcc);
  }
}

Ptr<TileMergeDifferenceQuadTree> TileConfig::CreateMerge() const
{
  return Ptr<TileMergeDifferenceQuadTree>(new TileMergeDifferenceQuadTree);
}

InterleavedCellDescription TileConfig::GetCellDescription() const
{
  if (elements.size() > InterleavedCellDescription::kMaxElements)
    throw std::runtime_error("too many cell elements");
  return {elements.data(), static_cast<std::uint32_t>(elements.size()), stride};
}

} // namespace asbuilt_core
