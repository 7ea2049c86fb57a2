// Decodes arbitrary bytes as a tile_update_stream answer of a real32 height layer: the first byte
// gives the length of the command message, the rest is the compressed cell message. The squares
// go to a 256 x 256 tile in memory whose lock refuses any cell outside it, so a square the
// decoder let leave the tile shows as a refused rectangle; only standard exceptions may leave.
//
// Built by `make fuzz` (build-fuzz/bin/tileanswer_fuzz), seeded with the answers
// `VELMORA_FUZZ_SEEDS=corpus asbuilt_client_view_tests` leaves in corpus/asbuiltview-tile.
#include "AsBuiltClientView/RectSet.h"
#include "AsBuiltClientView/TileAnswer.h"
#include "AsBuiltCore/Initialize.h"
#include "AsBuiltCore/InterleavedRasterCodec.h"
#include "RPC/StreamBufferMessage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

namespace {

class MemoryTile : public surface_cache::SurfaceCacheL1::Lock {
public:
  bool GetTileForWrite(std::int32_t, std::int32_t, unsigned char**) override { return false; }
  bool GetTileForRead(std::int32_t, std::int32_t, const unsigned char**) override { return false; }
  bool WriteRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t, std::int32_t,
                 std::int32_t, std::int32_t, const unsigned char* src) override
  {
    Check(x, y, w, h);
    for (std::int32_t row = 0; row < h; ++row)
      std::memcpy(&cells[std::size_t(y + row) * 256 + x], src + std::size_t(row) * w * 4, std::size_t(w) * 4);
    return true;
  }
  bool ReadRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t, std::int32_t,
                std::int32_t, std::int32_t, unsigned char* dst) override
  {
    Check(x, y, w, h);
    for (std::int32_t row = 0; row < h; ++row)
      std::memcpy(dst + std::size_t(row) * w * 4, &cells[std::size_t(y + row) * 256 + x], std::size_t(w) * 4);
    return true;
  }

  std::vector<float> cells = std::vector<float>(256 * 256);

private:
  static void Check(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h)
  {
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > 256 || y + h > 256)
      std::abort();
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const bool initialized = (asbuilt_core::Initialize(), true);
  (void)initialized;
  if (size < 2)
    return 0;
  const std::size_t commandBytes = std::min<std::size_t>(data[0], size - 1);
  serial::MessageList answer;
  {
    serial::StreamBufferWriteMessage<unsigned char> writer(answer);
    writer.Write(data + 1, commandBytes);
  }
  serial::MessageList cells;
  {
    serial::StreamBufferWriteMessage<unsigned char> writer(cells);
    writer.Write(data + 1 + commandBytes, size - 1 - commandBytes);
  }
  // The cell message follows the command message in the same list.
  answer.first->next = std::exchange(cells.first, nullptr);

  const asbuilt_core::InterleavedCellDescription::CellElement height{asbuilt_core::kReal32, 1, 0, 0x68676874};
  asbuilt_core::InterleavedCellDescription description{&height, 1, 4};
  asbuilt_core::InterleavedRasterCodec codec;
  if (!asbuilt_core::InterleavedRasterCodec::Initialize(asbuilt_core::CodecRegistry(), codec, description))
    return 0;
  asbuilt_client_view::TileAnswerTarget target;
  target.blockSize = 64;
  target.subBlockSize = 8;
  target.codec = &codec;
  target.stride = 4;
  MemoryTile tile;
  std::vector<unsigned char> buffer;
  asbuilt_client_view::RectSet region;
  try {
    asbuilt_client_view::DecodeTileAnswer(answer, target, tile, buffer, region, [](std::uint64_t) {});
  } catch (const std::exception&) {
  }
  return 0;
}
