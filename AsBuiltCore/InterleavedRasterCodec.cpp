/*
 * Turns a cell description into a plan of codecs and offsets, then runs that plan over rasters. A
 * tile is cut into blocks, and within a block each plan entry codes its element for all cells
 * before the next entry starts. The stream carries no layout, so decoding needs a plan with the
 * same codecs in the same order and the same raster size; offsets and stride may differ. Plans
 * point at codecs that RegisterCodecs keeps for the life of the process, so they outlast a cleared
 * registry.
 */
#include "AsBuiltCore/InterleavedRasterCodec.h"

#include "AsBuiltCore/CodecPredictReal32.h"
#include "AsBuiltCore/CodecUInt.h"
#include "AsBuiltCore/Log.h"
#include "AsBuiltCore/StreamIo.h"

#include <algorithm>
#include <stdexcept>

namespace asbuilt_core {

// Appends to the plan and sets its stride but does not reset entryCount, so the plan must come in
// empty; InitializeCodec sees to that. After false the plan may hold the entries added before the
// failure and must not be used.
bool InterleavedRasterCodec::Initialize(const Registry& registry, InterleavedRasterCodec& plan,
                                        const InterleavedCellDescription& description)
{
  plan.stride = description.stride;
  for (std::uint32_t i = 0; i < description.elementCount; ++i) {
    const auto& element = description.elements[i];
    const Entry* found = FindRegistryEntry(registry, element);
    if (!found) {
      VELMORA_LOG(RasterCodecLogger(), Poco::Message::PRIO_ERROR, "AsBuiltCore/InterleavedRasterCodec",
                  "no suitable codec");
      return false;
    }
    // Checked before the store below, because entries is a fixed array.
    if (plan.entryCount == InterleavedCellDescription::kMaxElements) {
      VELMORA_LOG(RasterCodecLogger(), Poco::Message::PRIO_ERROR, "AsBuiltCore/InterleavedRasterCodec",
                  "too many cell elements");
      return false;
    }
    // A codec touches ValueSize bytes of every cell from the element on (the version-0 set two
    // bytes for one-byte alpha): bytes past the cell would belong to no cell of the raster.
    if (std::uint64_t(element.offset) + found->codec->ValueSize() > description.stride) {
      VELMORA_LOG(RasterCodecLogger(), Poco::Message::PRIO_ERROR, "AsBuiltCore/InterleavedRasterCodec",
                  "cell element beyond the cell stride");
      return false;
    }
    plan.entries[plan.entryCount++] = {element.offset, found->codec};
  }
  return true;
}

std::uint64_t InterleavedRasterCodec::MinCodedBytes(const InterleavedRasterCodec& plan, std::uint64_t cells)
{
  // A plan of 4-, 2- and 1-byte CodecUInt entries needs at least 7 bytes a cell, so a 64 x 64
  // block needs 28672.
  std::uint64_t perCell = 0;
  for (std::uint32_t i = 0; i < plan.entryCount; ++i)
    perCell += plan.entries[i].codec->MinCodedSize();
  return perCell * cells;
}

void InterleavedRasterCodec::EncodeBlock(const InterleavedRasterCodec& plan, const unsigned char* cell,
                                         std::uint32_t width, std::uint32_t height, std::size_t rowPitch,
                                         Stream& stream)
{
  // Plan order is stream order. The block's cells are walked once per entry, with the pointer
  // moved to that entry's element.
  for (std::uint32_t i = 0; i < plan.entryCount; ++i)
    plan.entries[i].codec->EncodeBlock(cell + plan.entries[i].offset, plan.stride, width, height, rowPitch,
                                       stream);
}

void InterleavedRasterCodec::DecodeBlock(const InterleavedRasterCodec& plan, unsigned char* cell,
                                         std::uint32_t width, std::uint32_t height, std::size_t rowPitch,
                                         Stream& stream)
{
  for (std::uint32_t i = 0; i < plan.entryCount; ++i)
    plan.entries[i].codec->DecodeBlock(cell + plan.entries[i].offset, plan.stride, width, height, rowPitch,
                                       stream);
}

namespace {

// Steps through the blocks in stream order; encoder and decoder share it, so they cannot disagree
// on the cutting. A 200 x 100 raster gives widths 64, 64, 64, 8 in two block rows of heights 64
// and 36. A zero width or height makes no call.
template <typename Cell, typename Step>
void ForEachBlock(Cell* cell, std::uint32_t width, std::uint32_t height, std::size_t rowPitch,
                  std::uint32_t stride, Step step)
{
  // 64-bit positions: a side within 64 of the 32-bit limit must not wrap back to the first block.
  constexpr std::uint64_t side = InterleavedRasterCodec::kBlockSide;
  for (std::uint64_t by = 0; by < height; by += side)
    for (std::uint64_t bx = 0; bx < width; bx += side)
      step(cell + by * rowPitch + bx * stride, std::uint32_t(std::min(side, width - bx)),
           std::uint32_t(std::min(side, height - by)));
}

} // namespace

void InterleavedRasterCodec::EncodeTile(const InterleavedRasterCodec& plan, const unsigned char* cell,
                                        std::uint32_t width, std::uint32_t height, std::size_t rowPitch,
                                        Stream& stream)
{
  ForEachBlock(cell, width, height, rowPitch, plan.stride, [&](const unsigned char* block, auto w, auto h) {
    EncodeBlock(plan, block, w, h, rowPitch, stream);
  });
}

void InterleavedRasterCodec::DecodeTile(const InterleavedRasterCodec& plan, unsigned char* cell,
                                        std::uint32_t width, std::uint32_t height, std::size_t rowPitch,
                                        Stream& stream)
{
  // With several elements the planes of one element are separated by those of the others, so its
  // blocks do not follow each other in the stream and cannot be joined into runs.
  if (plan.entryCount != 1) {
    ForEachBlock(cell, width, height, rowPitch, plan.stride, [&](unsigned char* block, auto w, auto h) {
      DecodeBlock(plan, block, w, h, rowPitch, stream);
    });
    return;
  }
  // A single element: runs of whole blocks go to its codec together, in stream order.
  const PlanEntry& entry = plan.entries[0];
  // Holds pointers to the element in the first cell of each waiting block, with the offset already
  // added.
  unsigned char* run[kMaxBlockRun];
  std::uint32_t count = 0;
  // Decodes the waiting blocks and empties the run; does nothing when none wait.
  auto flush = [&] {
    if (count)
      entry.codec->DecodeBlocks(run, count, plan.stride, rowPitch, stream);
    count = 0;
  };
  ForEachBlock(cell, width, height, rowPitch, plan.stride, [&](unsigned char* block, auto w, auto h) {
    // Runs may cross block rows: a 128 x 128 raster is decoded as one run of four.
    if (w == kBlockSide && h == kBlockSide) {
      run[count++] = block + entry.offset;
      if (count == kMaxBlockRun)
        flush();
      return;
    }
    // The waiting blocks come earlier in the stream, so they must be read before this narrower or
    // lower one. At width 200 the run of three is decoded first, then the block 8 wide.
    flush();
    entry.codec->DecodeBlock(block + entry.offset, plan.stride, w, h, rowPitch, stream);
  });
  // A raster that ends in whole blocks can leave a run shorter than kMaxBlockRun.
  flush();
}

void RegisterCodecs(InterleavedRasterCodec::Registry& registry, bool current)
{
  // Static because the registry stores bare pointers; repeated calls add entries that point at the
  // same objects.
  static const CodecPredictReal32 real32;
  static const CodecUInt<unsigned char> uint8;
  static const CodecUInt<unsigned short> uint16;
  static const CodecUInt<unsigned int> uint32;
  registry.push_back({&real32, kReal32, FourCC("hght")});
  registry.push_back({&real32, kReal32, FourCC("tcut")});
  registry.push_back({&real32, kReal32, FourCC("tfil")});
  // The version-0 set codes two of the four bytes of a time. Decoding with it leaves the other two
  // as they were, so the caller decides what they hold beforehand.
  registry.push_back({current ? static_cast<const InterleavedRasterCodec::Codec*>(&uint32) : &uint16, kUInt32,
                      FourCC("time")});
  for (std::uint32_t code : {FourCC("pass"), FourCC("dsty"), FourCC("temp"), FourCC("vibf"), FourCC("viba"),
                             FourCC("flag"), FourCC("spdm")})
    registry.push_back({&uint16, kUInt16, code});
  registry.push_back({current ? static_cast<const InterleavedRasterCodec::Codec*>(&uint8) : &uint16, kUInt8,
                      FourCC("alph")});
}

InterleavedRasterCodec::Registry& CodecRegistry()
{
  static InterleavedRasterCodec::Registry registry;
  return registry;
}

void InitializeCodec(const InterleavedCellDescription& description,
                     const InterleavedRasterCodec::Registry& registry, InterleavedRasterCodec& plan)
{
  // Drops entries and stride of an earlier use, since Initialize appends.
  plan = InterleavedRasterCodec();
  if (!InterleavedRasterCodec::Initialize(registry, plan, description))
    throw std::runtime_error("failed to initialize InterleavedRasterCodec");
}

} // namespace asbuilt_core
