// Codes interleaved rasters into bytes and back: each element of the cell by the codec registered
// for its FourCC and type, a raster in 64 x 64 blocks, a block element plane after element plane.
#pragma once

#include "AsBuiltCore/InterleavedCellDescription.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace serial {
template <typename T> class StreamBuffer;
}

namespace asbuilt_core {

using Stream = serial::StreamBuffer<unsigned char>;

class InterleavedRasterCodec {
public:
  static constexpr std::uint32_t kBlockSide = 64;
  // The most whole blocks a tile hands a single-element codec at once.
  static constexpr std::uint32_t kMaxBlockRun = 4;

  // Codes one element of the cells: element points at the element in the first cell; cells follow
  // each other at stride bytes, rows at rowPitch bytes.
  class Codec {
  public:
    virtual ~Codec() = default;
    virtual void EncodeRow(const unsigned char* element, std::uint32_t stride, std::uint32_t count,
                           Stream& writer) const = 0;
    virtual void EncodeBlock(const unsigned char* element, std::uint32_t stride, std::uint32_t width,
                             std::uint32_t height, std::size_t rowPitch, Stream& writer) const = 0;
    virtual void DecodeRow(unsigned char* element, std::uint32_t stride, std::uint32_t count,
                           Stream& reader) const = 0;
    virtual void DecodeBlock(unsigned char* element, std::uint32_t stride, std::uint32_t width,
                             std::uint32_t height, std::size_t rowPitch, Stream& reader) const = 0;
    // Whole kBlockSide x kBlockSide blocks that follow each other in the stream, as many calls of
    // DecodeBlock; a codec may decode them together. At most kMaxBlockRun blocks.
    virtual void DecodeBlocks(unsigned char* const* elements, std::uint32_t count, std::uint32_t stride,
                              std::size_t rowPitch, Stream& reader) const
    {
      for (std::uint32_t i = 0; i < count; ++i)
        DecodeBlock(elements[i], stride, kBlockSide, kBlockSide, rowPitch, reader);
    }
    // Bytes of a cell the codec reads and writes from the element's offset on.
    virtual std::uint32_t ValueSize() const = 0;
    // Fewest bytes one coded value takes in a stream (0 when a value may take none): what bounds
    // the cells a body of a given length can carry.
    virtual std::uint32_t MinCodedSize() const { return 0; }
  };
  struct Entry {
    const Codec* codec;
    std::uint32_t type;
    std::uint32_t fourcc;
  };
  using Registry = std::vector<Entry>;
  struct PlanEntry {
    std::uint32_t offset;
    const Codec* codec;
  };

  // Builds the plan from the first registry entry of each element's FourCC and type. False when an
  // element has no codec, there are more than 12, or a codec's values would leave the cell.
  static bool Initialize(const Registry& registry, InterleavedRasterCodec& plan,
                         const InterleavedCellDescription& description);

  // Fewest bytes the plan codes `cells` cells in.
  static std::uint64_t MinCodedBytes(const InterleavedRasterCodec& plan, std::uint64_t cells);

  static void EncodeBlock(const InterleavedRasterCodec& plan, const unsigned char* cell, std::uint32_t width,
                          std::uint32_t height, std::size_t rowPitch, Stream& stream);
  static void DecodeBlock(const InterleavedRasterCodec& plan, unsigned char* cell, std::uint32_t width,
                          std::uint32_t height, std::size_t rowPitch, Stream& stream);
  // A whole raster: 64 x 64 blocks, block rows from the top, blocks from the left; the last ones
  // narrower or lower.
  static void EncodeTile(const InterleavedRasterCodec& plan, const unsigned char* cell, std::uint32_t width,
                         std::uint32_t height, std::size_t rowPitch, Stream& stream);
  static void DecodeTile(const InterleavedRasterCodec& plan, unsigned char* cell, std::uint32_t width,
                         std::uint32_t height, std::size_t rowPitch, Stream& stream);

  std::uint32_t stride = 0;
  PlanEntry entries[InterleavedCellDescription::kMaxElements] = {};
  std::uint32_t entryCount = 0;
};

// Appends the codec entries of the current set (true) or of the version-0 set (false).
void RegisterCodecs(InterleavedRasterCodec::Registry& registry, bool current);
// The process-wide codec registry (current set), filled by Initialize.
InterleavedRasterCodec::Registry& CodecRegistry();
// Empties the plan and initialises it; failure throws "failed to initialize InterleavedRasterCodec".
void InitializeCodec(const InterleavedCellDescription& description,
                     const InterleavedRasterCodec::Registry& registry, InterleavedRasterCodec& plan);

} // namespace asbuilt_core
