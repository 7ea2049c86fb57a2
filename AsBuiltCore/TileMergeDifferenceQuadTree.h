// A tile difference held in a sparse quad tree: only changed cells are stored, the tree is sent
// with one byte per node, and further differences merge in when they follow on in sequence.
#pragma once

#include "AsBuiltCore/TileMergeDifference.h"

#include <cstdint>
#include <vector>

namespace asbuilt_core {

class InterleavedRasterConvert;
class TileConfig;

class TileMergeDifferenceQuadTree : public TileMergeDifference {
public:
  static constexpr const char* kClassName = "TileMergeDifferenceQuadTree";
  // Largest tree side and cell size a stream may announce.
  static constexpr std::uint32_t kMaxSize = 1u << 16;
  static constexpr std::uint32_t kMaxCellSize = 1024;

  struct Square {
    std::int32_t x, y, side;
    bool operator==(const Square&) const = default;
  };

  const char* GetClassName() const override { return kClassName; }
  std::uint32_t GetSerializedSize() const override;
  void Read(Stream& stream) override;
  void Write(Stream& stream) const override;

  // An empty tree for tiles of the configuration: side S = the power of two covering its side.
  // False, with the tree as it was, for cells of more than kMaxCellSize bytes.
  virtual bool Init(const std::uint32_t (&tileKey)[3], const TileConfig& config);
  virtual bool Merge(const TileDifference& difference);
  virtual void Reset(bool releaseMemory);
  // The squares holding changes: those of the smallest side above 2 not above smallest.
  virtual void CollectChangedSquares(std::int32_t smallest, std::vector<Square>& squares) const;
  // The present cells inside the rectangle, into a raster of the same cell layout.
  virtual void CopyToRaster(unsigned char* destination, std::int32_t x0, std::int32_t y0, std::int32_t width,
                            std::int32_t height, std::size_t rowPitch) const;
  // The same through a converter plan into a raster of another layout.
  virtual void ConvertToRaster(const InterleavedRasterConvert& plan, unsigned char* destination,
                               std::int32_t x0, std::int32_t y0, std::int32_t width, std::int32_t height,
                               std::size_t rowPitch) const;

  std::uint32_t Size() const { return m_size; }
  std::uint32_t CellSize() const { return m_cellSize; }
  std::uint32_t NodeCount() const { return m_nodeCount; }
  std::uint32_t CellCount() const { return m_cellCount; }
  std::size_t LeafWords() const { return m_leaves.size(); }

private:
  struct Walk;

  void ResetTree();
  std::uint32_t AllocateNodes(std::uint32_t count);
  std::uint32_t AllocateLeaves(std::uint32_t cells);
  void FreeNodes(std::uint32_t index, std::uint32_t count);
  void FreeLeaves(std::uint32_t index, std::uint32_t cells);
  unsigned char* LeafBytes(std::uint32_t index)
  {
    return reinterpret_cast<unsigned char*>(m_leaves.data() + index);
  }
  const unsigned char* LeafBytes(std::uint32_t index) const
  {
    return reinterpret_cast<const unsigned char*>(m_leaves.data() + index);
  }
  void Insert(std::uint32_t node, std::int32_t x, std::int32_t y, std::uint32_t side,
              const TileDifference::ChangeBlock& block);
  void ReadNode(Stream& stream, std::uint32_t node, std::uint32_t side);
  void WriteNode(Stream& stream, std::uint32_t node, std::uint32_t side) const;
  template <typename Visit>
  void VisitCells(std::uint32_t node, std::int32_t x, std::int32_t y, std::uint32_t side, std::int32_t x0,
                  std::int32_t y0, std::int32_t x1, std::int32_t y1, Visit& visit) const;

  std::uint32_t m_size = 2;
  std::uint32_t m_cellSize = 0;
  std::vector<std::uint32_t> m_nodes{0};
  std::vector<std::uint32_t> m_leaves{0};
  std::uint32_t m_freeNodes[5] = {};
  std::uint32_t m_freeLeaves[5] = {};
  std::uint32_t m_nodeCount = 1;
  std::uint32_t m_cellCount = 0;
};

} // namespace asbuilt_core
