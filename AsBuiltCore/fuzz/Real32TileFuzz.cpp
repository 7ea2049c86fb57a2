// Decodes 256 x 256 tiles of 32-bit heights whose coded stream is a good tile's with arbitrary
// bytes written over part of it (and, on request, cut short there): the whole-tile decoder, which
// works four blocks out side by side, must leave the same cells, error and read position as
// decoding one block after the other, with the byte-shuffle read of the values and the blends of
// the row arithmetic (where the processor has them) and without, with runs of values read eight
// or four at a time, and nothing may be read or written outside the buffers.
//
// Input: byte 0 picks the tile (low bits) and whether the stream ends after the new bytes (bit 7),
// bytes 1 to 3 the offset, the rest the bytes written there.
//
// Built by `make fuzz` (build-fuzz/bin/real32tile_fuzz). Seeds: AsBuiltCore/fuzz/seeds/real32tile/ (an
// untouched tile, an overwritten block, a stream cut short); the tiles themselves are built in.
#include "AsBuiltCore/CodecPredictReal32.h"
#include "AsBuiltCore/Initialize.h"
#include "AsBuiltCore/InterleavedRasterCodec.h"
#include "AsBuiltCore/StreamIo.h"
#include "AsBuiltCore/tests/support/RealTiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace {

using asbuilt_core::InterleavedRasterCodec;

constexpr std::uint32_t kSide = 256;
constexpr std::size_t kCanary = 64;

const InterleavedRasterCodec& Plan()
{
  static const InterleavedRasterCodec plan = [] {
    asbuilt_core::Initialize();
    static asbuilt_core::InterleavedCellDescription::CellElement element{asbuilt_core::kReal32, 1, 0,
                                                                         asbuilt_core::FourCC("hght")};
    InterleavedRasterCodec built;
    asbuilt_core::InitializeCodec({&element, 1, 4}, asbuilt_core::CodecRegistry(), built);
    return built;
  }();
  return plan;
}

const std::vector<unsigned char>& GoodTile(int kind)
{
  static std::vector<unsigned char> tiles[asbuilt_test::kRealTileKinds];
  std::vector<unsigned char>& tile = tiles[kind];
  if (tile.empty()) {
    const auto cells = asbuilt_test::MakeRealTile(kind, kSide, kSide);
    asbuilt_core::StreamBufferWriteVector stream(tile);
    InterleavedRasterCodec::EncodeTile(Plan(), reinterpret_cast<const unsigned char*>(cells.data()), kSide,
                                       kSide, kSide * 4, stream);
  }
  return tile;
}

struct Outcome {
  std::vector<std::uint32_t> cells;
  std::string error;
  std::ptrdiff_t consumed = 0;
};

Outcome Decode(const std::vector<unsigned char>& bytes, bool wholeTile)
{
  Outcome outcome;
  outcome.cells.assign(kSide * kSide + kCanary, 0xA5A5A5A5);
  unsigned char* cells = reinterpret_cast<unsigned char*>(outcome.cells.data());
  serial::StreamBufferReadMemory<unsigned char> stream(bytes.data(), bytes.data() + bytes.size());
  try {
    if (wholeTile) {
      InterleavedRasterCodec::DecodeTile(Plan(), cells, kSide, kSide, kSide * 4, stream);
    } else {
      for (std::uint32_t by = 0; by < kSide; by += 64)
        for (std::uint32_t bx = 0; bx < kSide; bx += 64)
          Plan().entries[0].codec->DecodeBlock(cells + by * kSide * 4 + bx * 4, 4, 64, 64, kSide * 4, stream);
    }
    outcome.error = "none";
  } catch (const std::exception& error) {
    outcome.error = error.what();
  }
  outcome.consumed = stream.readPos - bytes.data();
  for (std::size_t i = kSide * kSide; i < outcome.cells.size(); ++i)
    if (outcome.cells[i] != 0xA5A5A5A5)
      std::abort();
  return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size < 4)
    return 0;
  std::vector<unsigned char> bytes = GoodTile((data[0] & 0x7F) % asbuilt_test::kRealTileKinds);
  const std::size_t offset =
      (data[1] | (std::size_t(data[2]) << 8) | (std::size_t(data[3]) << 16)) % bytes.size();
  const std::size_t length = std::min(size - 4, bytes.size() - offset);
  std::copy(data + 4, data + 4 + length, bytes.begin() + std::ptrdiff_t(offset));
  if (data[0] & 0x80)
    bytes.resize(offset + length);
  const Outcome oneByOne = Decode(bytes, false);
  auto same = [&](const Outcome& whole) {
    return whole.cells == oneByOne.cells && whole.error == oneByOne.error && whole.consumed == oneByOne.consumed;
  };
  const bool shuffle = asbuilt_core::CodecPredictReal32::UsesByteShuffle();
  const bool blends = asbuilt_core::CodecPredictReal32::UsesBlends();
  const Outcome wholeAsUsed = Decode(bytes, true);
  asbuilt_core::CodecPredictReal32::UseByteShuffle(!shuffle);
  asbuilt_core::CodecPredictReal32::UseBlends(!blends);
  const Outcome wholeTheOtherWay = Decode(bytes, true);
  asbuilt_core::CodecPredictReal32::UseByteShuffle(shuffle);
  asbuilt_core::CodecPredictReal32::UseBlends(blends);
  // Runs read four at a time instead of eight, or the other way round.
  const bool wide =
      asbuilt_core::CodecPredictReal32::UseWideVectors(!asbuilt_core::CodecPredictReal32::UsesWideVectors());
  const Outcome wholeOtherRuns = Decode(bytes, true);
  asbuilt_core::CodecPredictReal32::UseWideVectors(wide);
  if (!same(wholeAsUsed) || !same(wholeTheOtherWay) || !same(wholeOtherRuns))
    std::abort();
  return 0;
}
