/*
 * Turns one answer into cell writes by reading two streams in step: the command message says where
 * each square goes, and the inflated second message supplies its cells. WalkTileCommands parses
 * the commands and calls a step for each; DecodeTileAnswer supplies steps that pass squares to a
 * SquareWriter. The cell stream carries no positions, so squares must be decoded in exactly the
 * order of the commands.
 */
#include "AsBuiltClientView/TileAnswer.h"

#include "AsBuiltClientView/CellMath.h"
#include "AsBuiltClientView/RectSet.h"
#include "AsBuiltCore/InterleavedRasterCodec.h"
#include "AsBuiltCore/StreamIo.h"
#include "RPC/StreamBufferInflate.h"
#include "RPC/StreamBufferMessage.h"

#include <algorithm>
#include <stdexcept>

namespace asbuilt_client_view {

namespace {

constexpr std::int32_t kTileEdge = 256;
// The two steps place squares; their edge lengths come from the target's blockSize and
// subBlockSize.
constexpr std::int32_t kBlockStep = 64;
constexpr std::int32_t kSubBlockStep = 8;

using Stream = serial::StreamBuffer<unsigned char>;

// Holds references only, so it must not outlive the arguments of DecodeTileAnswer.
class SquareWriter {
public:
  SquareWriter(const TileAnswerTarget& target, surface_cache::SurfaceCacheL1::Lock& lock,
               std::vector<unsigned char>& buffer, RectSet& region, Stream& cells)
      : m_target(target), m_lock(lock), m_buffer(buffer), m_region(region), m_cells(cells)
  {
  }

  void Write(std::int64_t x, std::int64_t y, std::int32_t edge)
  {
    const TileKey& key = m_target.key;
    // Only the far sides need a test, since offsets are unsigned bytes added to the key. A 64-cell
    // block at bx = 3 ends at 256 and fits; at bx = 4 it would end at 320 and throws.
    if (edge <= 0 || x + edge > std::int64_t(key.x) + kTileEdge || y + edge > std::int64_t(key.y) + kTileEdge)
      throw std::runtime_error("square leaves the tile");
    const std::int32_t cx = std::int32_t(x), cy = std::int32_t(y);
    const std::size_t pitch = std::size_t(edge) * m_target.stride;
    // The codec handles one element of each cell, while WriteRect stores whole cells. Reading
    // first keeps the cells' other bytes.
    if (!m_lock.ReadRect(cx, cy, edge, edge, cx, cy, edge, edge, m_buffer.data()))
      throw std::runtime_error("Failed to read rect for level 0");
    asbuilt_core::InterleavedRasterCodec::DecodeTile(*m_target.codec, m_buffer.data(), edge, edge, pitch, m_cells);
    if (!m_lock.WriteRect(cx, cy, edge, edge, cx, cy, edge, edge, m_buffer.data()))
      throw std::runtime_error("Failed to write rect for level 0");
    const int s = m_target.levelShift;
    // Scales to global level-0 cells: with a shift of 2, a 64-cell square at x = 64 covers 256 to
    // 511, ends included.
    const std::int64_t gx = x * (std::int64_t(1) << s), gy = y * (std::int64_t(1) << s);
    const std::int64_t span = std::int64_t(edge) << s;
    m_region.Add({ClampInt32(gx), ClampInt32(gy), ClampInt32(gx + span - 1), ClampInt32(gy + span - 1)});
  }

private:
  const TileAnswerTarget& m_target;
  surface_cache::SurfaceCacheL1::Lock& m_lock;
  std::vector<unsigned char>& m_buffer;
  RectSet& m_region;
  Stream& m_cells;
};

} // namespace

void WalkTileCommands(const serial::MessageList& answer, const TileCommandSteps& steps)
{
  using asbuilt_core::ReadLE;
  serial::StreamBufferReadMessage<unsigned char> commands(answer);
  for (;;) {
    const std::uint8_t command = ReadLE<std::uint8_t>(commands);
    if (command == 0)
      return;
    if (command == 1) {
      // Read into variables first, because C++ does not fix the order in which call arguments are
      // evaluated.
      const std::uint8_t bx = ReadLE<std::uint8_t>(commands), by = ReadLE<std::uint8_t>(commands);
      steps.block(bx, by);
    } else if (command == 2) {
      const std::uint8_t bx = ReadLE<std::uint8_t>(commands), by = ReadLE<std::uint8_t>(commands);
      // A zero here ends the block's list, not the message. Bytes 2, 1, 0, 1, 3, 5, 0 give the
      // sub-block (3, 5) of block (1, 0), and the next byte is a new command.
      for (std::uint8_t sub = ReadLE<std::uint8_t>(commands); sub != 0; sub = ReadLE<std::uint8_t>(commands)) {
        if (sub != 1)
          continue;
        const std::uint8_t sx = ReadLE<std::uint8_t>(commands), sy = ReadLE<std::uint8_t>(commands);
        steps.subBlock(bx, by, sx, sy);
      }
    } else if (command == 3) {
      steps.sequence(ReadLE<std::uint64_t>(commands));
    }
  }
}

void DecodeTileAnswer(const serial::MessageList& answer, const TileAnswerTarget& target, surface_cache::SurfaceCacheL1::Lock& lock,
                      std::vector<unsigned char>& buffer, RectSet& region,
                      const std::function<void(std::uint64_t)>& onSequence)
{
  serial::StreamBufferReadMessage<unsigned char> packed(answer.first ? serial::MessageList::NextMessage(answer.first)
                                                                     : nullptr);
  // One inflate stream serves all squares; each decode continues where the last one stopped.
  serial::StreamBufferInflate cells(packed);

  const std::int32_t edge = std::max(target.blockSize, target.subBlockSize);
  // Sized for the larger square and only ever enlarged, so a caller can reuse it between answers.
  // Edges of 64 and 8 with a stride of 4 need 16384 bytes.
  if (edge > 0 && buffer.size() < std::size_t(edge) * edge * target.stride)
    buffer.assign(std::size_t(edge) * edge * target.stride, 0);
  SquareWriter writer(target, lock, buffer, region, cells);

  const std::int64_t x = target.key.x, y = target.key.y;
  TileCommandSteps steps;
  steps.block = [&](std::uint8_t bx, std::uint8_t by) {
    writer.Write(x + kBlockStep * bx, y + kBlockStep * by, target.blockSize);
  };
  steps.subBlock = [&](std::uint8_t bx, std::uint8_t by, std::uint8_t sx, std::uint8_t sy) {
    // For bx = 1 and sx = 3 the square starts 64 + 24 = 88 cells into the tile.
    writer.Write(x + kBlockStep * bx + kSubBlockStep * sx, y + kBlockStep * by + kSubBlockStep * sy,
                 target.subBlockSize);
  };
  steps.sequence = onSequence;
  // Squares are written during this walk, as their commands are read.
  WalkTileCommands(answer, steps);
}

} // namespace asbuilt_client_view
