// Decoding one tile_update_stream answer: the command message lists blocks (64-cell grid) and
// sub-blocks (8-cell grid) of a 256 x 256 server tile and the tile's new sequence; the second
// message, zlib-compressed, holds each listed square's cells of the session's element in command
// order. Every square is checked to lie inside the tile before a cell is touched.
#pragma once

#include "AsBuiltClientView/TileKey.h"
#include "SurfaceCache/SurfaceCacheL1.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace serial {
class MessageList;
}
namespace asbuilt_core {
class InterleavedRasterCodec;
}

namespace asbuilt_client_view {

class RectSet;

struct TileAnswerTarget {
  // The tile's key on its level's surface.
  TileKey key;
  // Edges in cells of the session's blocks and sub-blocks.
  std::int32_t blockSize = 0;
  std::int32_t subBlockSize = 0;
  // Codes the session's one element of cells of stride bytes.
  const asbuilt_core::InterleavedRasterCodec* codec = nullptr;
  std::uint32_t stride = 0;
  // Halvings from the tile's level to the global level-0 grid of the change region.
  std::int32_t levelShift = 0;
};

// The steps of an answer's command message in order, up to its end command: each block (its place
// on the tile's 64-cell grid), each sub-block (its block's place and its own on the 8-cell grid)
// and each new sequence.
struct TileCommandSteps {
  std::function<void(std::uint8_t bx, std::uint8_t by)> block;
  std::function<void(std::uint8_t bx, std::uint8_t by, std::uint8_t sx, std::uint8_t sy)> subBlock;
  std::function<void(std::uint64_t)> sequence;
};

// Walks the answer's first message, the commands, taking each step as it is read. Throws the
// stream exception for a short or corrupt message (the steps read before it stay taken).
void WalkTileCommands(const serial::MessageList& answer, const TileCommandSteps& steps);

// Writes the answer's squares through the write lock of the tile's 256 x 256 cells, adds each square's global cells to region and hands a
// new sequence to onSequence as it is read. Throws the stream exception for a short or corrupt
// answer, "square leaves the tile" for a square of edge 0 or beyond the tile, and the texts
// "Failed to read rect for level 0" / "Failed to write rect for level 0" when the lock refuses;
// squares written before a failure stay written.
void DecodeTileAnswer(const serial::MessageList& answer, const TileAnswerTarget& target, surface_cache::SurfaceCacheL1::Lock& lock,
                      std::vector<unsigned char>& buffer, RectSet& region,
                      const std::function<void(std::uint64_t)>& onSequence);

} // namespace asbuilt_client_view
