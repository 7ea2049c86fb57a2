#include "AsBuiltCore/TileMergeDifferenceQuadTree.h"

#include "AsBuiltCore/InterleavedRasterConvert.h"
#include "AsBuiltCore/StreamIo.h"
#include "AsBuiltCore/TileConfig.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace asbuilt_core {

namespace {

constexpr std::uint32_t kIndexMask = (1u << 28) - 1;

std::uint32_t MaskOf(std::uint32_t word)
{
  return word >> 28;
}

std::uint32_t IndexOf(std::uint32_t word)
{
  return word & kIndexMask;
}

// The cells of the block's mask that lie in the square (x, y, side).
std::uint64_t BlockCellsIn(const TileDifference::ChangeBlock& block, std::int64_t x, std::int64_t y,
                           std::int64_t side)
{
  const std::int64_t c0 = std::max<std::int64_t>(x - block.x, 0),
                     c1 = std::min<std::int64_t>(x + side - block.x, 8);
  const std::int64_t r0 = std::max<std::int64_t>(y - block.y, 0),
                     r1 = std::min<std::int64_t>(y + side - block.y, 8);
  if (c0 >= c1 || r0 >= r1)
    return 0;
  const std::uint64_t rowBits = ((std::uint64_t(1) << (c1 - c0)) - 1) << c0;
  std::uint64_t cells = 0;
  for (std::int64_t r = r0; r < r1; ++r)
    cells |= rowBits << (8 * r);
  return cells & block.mask;
}

std::uint32_t Words(std::uint32_t cells, std::uint32_t cellSize)
{
  return std::uint32_t((std::uint64_t(cells) * cellSize + 3) / 4);
}

[[noreturn]] void Corrupt(const char* what)
{
  throw std::runtime_error(std::string("invalid tile difference quad tree: ") + what);
}

} // namespace

std::uint32_t TileMergeDifferenceQuadTree::GetSerializedSize() const
{
  return 76 + m_nodeCount + m_cellCount * m_cellSize;
}

bool TileMergeDifferenceQuadTree::Init(const std::uint32_t (&tileKey)[3], const TileConfig& config)
{
  // The stream carries cells of at most kMaxCellSize bytes; a tree of larger ones could not be
  // read back.
  if (config.stride > kMaxCellSize)
    return false;
  std::copy(tileKey, tileKey + 3, key);
  start = end = SequenceStamp();
  empty = true;
  m_size = 2;
  while (m_size < config.side && m_size < kMaxSize)
    m_size *= 2;
  m_cellSize = config.stride;
  ResetTree();
  return true;
}

void TileMergeDifferenceQuadTree::Reset(bool releaseMemory)
{
  empty = true;
  start = end = SequenceStamp();
  if (releaseMemory) {
    std::vector<std::uint32_t>().swap(m_nodes);
    std::vector<std::uint32_t>().swap(m_leaves);
  }
  ResetTree();
}

void TileMergeDifferenceQuadTree::ResetTree()
{
  std::fill(std::begin(m_freeNodes), std::end(m_freeNodes), 0);
  std::fill(std::begin(m_freeLeaves), std::end(m_freeLeaves), 0);
  m_nodes.assign(1, 0);
  m_leaves.assign(1, 0);
  m_nodeCount = 1;
  m_cellCount = 0;
}

std::uint32_t TileMergeDifferenceQuadTree::AllocateNodes(std::uint32_t count)
{
  std::uint32_t index;
  if (std::uint32_t head = m_freeNodes[count]) {
    index = head;
    m_freeNodes[count] = m_nodes[head];
    std::fill_n(m_nodes.begin() + index, count, 0);
  } else {
    if (m_nodes.size() + count > kIndexMask)
      Corrupt("node index beyond 28 bits");
    index = std::uint32_t(m_nodes.size());
    m_nodes.resize(m_nodes.size() + count, 0);
  }
  m_nodeCount += count;
  return index;
}

std::uint32_t TileMergeDifferenceQuadTree::AllocateLeaves(std::uint32_t cells)
{
  const std::uint32_t words = Words(cells, m_cellSize);
  std::uint32_t index;
  if (std::uint32_t head = m_freeLeaves[cells]) {
    index = head;
    m_freeLeaves[cells] = m_leaves[head];
    std::fill_n(m_leaves.begin() + index, words, 0);
  } else {
    if (m_leaves.size() + words > kIndexMask)
      Corrupt("leaf index beyond 28 bits");
    index = std::uint32_t(m_leaves.size());
    m_leaves.resize(m_leaves.size() + words, 0);
  }
  m_cellCount += cells;
  return index;
}

void TileMergeDifferenceQuadTree::FreeNodes(std::uint32_t index, std::uint32_t count)
{
  m_nodes[index] = m_freeNodes[count];
  m_freeNodes[count] = index;
  m_nodeCount -= count;
}

void TileMergeDifferenceQuadTree::FreeLeaves(std::uint32_t index, std::uint32_t cells)
{
  // A block of no words cannot hold the link; it is simply dropped.
  if (Words(cells, m_cellSize) > 0) {
    m_leaves[index] = m_freeLeaves[cells];
    m_freeLeaves[cells] = index;
  }
  m_cellCount -= cells;
}

bool TileMergeDifferenceQuadTree::Merge(const TileDifference& difference)
{
  if (!MergeSequence(difference))
    return false;
  for (const auto& block : difference.blocks) {
    // A block carries 8 x 8 cells of this tile's layout; one that does not is not this tile's.
    if (block.cells.size() < std::size_t(64) * m_cellSize)
      throw std::runtime_error("tile difference block smaller than 8 x 8 cells");
    Insert(0, 0, 0, m_size, block);
  }
  return true;
}

void TileMergeDifferenceQuadTree::Insert(std::uint32_t node, std::int32_t x, std::int32_t y,
                                         std::uint32_t side, const TileDifference::ChangeBlock& block)
{
  const std::uint32_t word = m_nodes[node];
  const std::uint32_t f = MaskOf(word), oldIndex = IndexOf(word);
  if (side == 2) {
    std::uint32_t g = 0;
    for (std::uint32_t i = 0; i < 4; ++i)
      if (BlockCellsIn(block, x + (i & 1), y + (i >> 1), 1))
        g |= 1u << i;
    if (!g)
      return;
    const auto cellBytes = [&](std::uint32_t i) {
      const std::int64_t col = x + (i & 1) - block.x, row = y + (i >> 1) - block.y;
      return block.cells.data() + std::size_t(row * 8 + col) * m_cellSize;
    };
    const std::uint32_t t = f | g;
    if (t == f) {
      for (std::uint32_t i = 0; i < 4; ++i)
        if (g >> i & 1)
          std::memcpy(LeafBytes(oldIndex) + std::popcount(f & ((1u << i) - 1)) * m_cellSize, cellBytes(i),
                      m_cellSize);
      return;
    }
    const std::uint32_t index = AllocateLeaves(std::popcount(t));
    std::uint32_t placed = 0;
    for (std::uint32_t i = 0; i < 4; ++i) {
      if (!(t >> i & 1))
        continue;
      const unsigned char* from =
          g >> i & 1 ? cellBytes(i) : LeafBytes(oldIndex) + std::popcount(f & ((1u << i) - 1)) * m_cellSize;
      std::memcpy(LeafBytes(index) + placed++ * m_cellSize, from, m_cellSize);
    }
    m_nodes[node] = index | t << 28;
    if (oldIndex)
      FreeLeaves(oldIndex, std::popcount(f));
    return;
  }
  const std::uint32_t half = side / 2;
  std::uint32_t g = 0;
  for (std::uint32_t i = 0; i < 4; ++i)
    if (BlockCellsIn(block, x + (i & 1) * half, y + (i >> 1) * half, half))
      g |= 1u << i;
  if (!g)
    return;
  std::uint32_t u = f | g, index = oldIndex;
  if (u != f) {
    index = AllocateNodes(std::popcount(u));
    std::uint32_t placed = 0;
    for (std::uint32_t i = 0; i < 4; ++i) {
      if (!(u >> i & 1))
        continue;
      m_nodes[index + placed++] = f >> i & 1 ? m_nodes[oldIndex + std::popcount(f & ((1u << i) - 1))] : 0;
    }
    m_nodes[node] = index | u << 28;
    if (oldIndex)
      FreeNodes(oldIndex, std::popcount(f));
  }
  for (std::uint32_t i = 0; i < 4; ++i)
    if (g >> i & 1)
      Insert(index + std::popcount(u & ((1u << i) - 1)), x + (i & 1) * half, y + (i >> 1) * half, half,
             block);
}

void TileMergeDifferenceQuadTree::Read(Stream& stream)
{
  ReadBase(stream);
  ReadVersion(stream, *this);
  ReadExtraBlock(stream);
  ResetTree();
  const std::uint32_t size = ReadLE<std::uint32_t>(stream);
  const std::uint32_t cellSize = ReadLE<std::uint32_t>(stream);
  // The tree must end at side 2, and a cell must be something a tile can hold.
  if (size < 2 || size > kMaxSize || !std::has_single_bit(size))
    Corrupt("size not a power of two");
  if (cellSize > kMaxCellSize)
    Corrupt("cell size too large");
  m_size = size;
  m_cellSize = cellSize;
  ReadNode(stream, 0, m_size);
}

void TileMergeDifferenceQuadTree::ReadNode(Stream& stream, std::uint32_t node, std::uint32_t side)
{
  const std::uint32_t mask = ReadLE<std::uint8_t>(stream);
  if (mask == 0) {
    m_nodes[node] = 0;
    return;
  }
  if (mask > 15)
    Corrupt("mask byte beyond four children");
  const std::uint32_t count = std::popcount(mask);
  if (side == 2) {
    const std::uint32_t index = AllocateLeaves(count);
    m_nodes[node] = index | mask << 28;
    stream.Read(LeafBytes(index), std::size_t(count) * m_cellSize);
    return;
  }
  const std::uint32_t index = AllocateNodes(count);
  m_nodes[node] = index | mask << 28;
  for (std::uint32_t child = 0; child < count; ++child)
    ReadNode(stream, index + child, side / 2);
}

void TileMergeDifferenceQuadTree::Write(Stream& stream) const
{
  WriteBase(stream);
  WriteVersion(stream, 0);
  WriteLE<std::uint32_t>(stream, m_size);
  WriteLE<std::uint32_t>(stream, m_cellSize);
  WriteNode(stream, 0, m_size);
}

void TileMergeDifferenceQuadTree::WriteNode(Stream& stream, std::uint32_t node, std::uint32_t side) const
{
  const std::uint32_t word = m_nodes[node];
  const std::uint32_t mask = MaskOf(word), count = std::popcount(mask);
  WriteLE<std::uint8_t>(stream, static_cast<std::uint8_t>(mask));
  if (!mask)
    return;
  if (side == 2) {
    stream.Write(LeafBytes(IndexOf(word)), std::size_t(count) * m_cellSize);
    return;
  }
  for (std::uint32_t child = 0; child < count; ++child)
    WriteNode(stream, IndexOf(word) + child, side / 2);
}

void TileMergeDifferenceQuadTree::CollectChangedSquares(std::int32_t smallest,
                                                        std::vector<Square>& squares) const
{
  struct Collector {
    const TileMergeDifferenceQuadTree& tree;
    std::int32_t smallest;
    std::vector<Square>& out;
    void Visit(std::uint32_t node, std::int32_t x, std::int32_t y, std::int32_t side)
    {
      const std::uint32_t word = tree.m_nodes[node];
      const std::uint32_t mask = MaskOf(word);
      if (side > smallest && side > 2) {
        std::uint32_t child = IndexOf(word);
        for (std::uint32_t i = 0; i < 4; ++i)
          if (mask >> i & 1)
            Visit(child++, x + std::int32_t(i & 1) * side / 2, y + std::int32_t(i >> 1) * side / 2, side / 2);
      } else if (mask) {
        out.push_back({x, y, side});
      }
    }
  } collector{*this, smallest, squares};
  collector.Visit(0, 0, 0, std::int32_t(m_size));
}

template <typename Visit>
void TileMergeDifferenceQuadTree::VisitCells(std::uint32_t node, std::int32_t x, std::int32_t y,
                                             std::uint32_t side, std::int32_t x0, std::int32_t y0,
                                             std::int32_t x1, std::int32_t y1, Visit& visit) const
{
  const std::uint32_t word = m_nodes[node];
  const std::uint32_t mask = MaskOf(word);
  std::uint32_t index = IndexOf(word);
  if (side == 2) {
    const unsigned char* cell = LeafBytes(index);
    for (std::uint32_t i = 0; i < 4; ++i)
      if (mask >> i & 1) {
        const std::int32_t cx = x + std::int32_t(i & 1), cy = y + std::int32_t(i >> 1);
        if (cx >= x0 && cx < x1 && cy >= y0 && cy < y1)
          visit(cx, cy, cell);
        cell += m_cellSize;
      }
    return;
  }
  const std::int32_t half = std::int32_t(side / 2);
  for (std::uint32_t i = 0; i < 4; ++i)
    if (mask >> i & 1) {
      const std::int32_t cx = x + std::int32_t(i & 1) * half, cy = y + std::int32_t(i >> 1) * half;
      if (cx < x1 && cx + half > x0 && cy < y1 && cy + half > y0)
        VisitCells(index, cx, cy, std::uint32_t(half), x0, y0, x1, y1, visit);
      ++index;
    }
}

void TileMergeDifferenceQuadTree::CopyToRaster(unsigned char* destination, std::int32_t x0, std::int32_t y0,
                                               std::int32_t width, std::int32_t height,
                                               std::size_t rowPitch) const
{
  auto copy = [&](std::int32_t x, std::int32_t y, const unsigned char* cell) {
    std::memcpy(destination + std::size_t(y - y0) * rowPitch + std::size_t(x - x0) * m_cellSize, cell,
                m_cellSize);
  };
  VisitCells(0, 0, 0, m_size, x0, y0, x0 + width, y0 + height, copy);
}

void TileMergeDifferenceQuadTree::ConvertToRaster(const InterleavedRasterConvert& plan,
                                                  unsigned char* destination, std::int32_t x0,
                                                  std::int32_t y0, std::int32_t width, std::int32_t height,
                                                  std::size_t rowPitch) const
{
  auto convert = [&](std::int32_t x, std::int32_t y, const unsigned char* cell) {
    InterleavedRasterConvert::Apply(
        plan, destination + std::size_t(x - x0) * plan.destinationStride + std::size_t(y - y0) * rowPitch,
        cell, 1);
  };
  VisitCells(0, 0, 0, m_size, x0, y0, x0 + width, y0 + height, convert);
}

} // namespace asbuilt_core
