// guSparseGrid: an unbounded grid of square cells for the grid updater, holding a cell only where
// something was written. Columns run along easting and rows along northing from origin (0, 0);
// every int is a valid column and row except the two upper ends of the int range.
//
// Cells are kept in blocks of 16 x 16 cell pointers found through a hash map of block keys; the
// key of column c and row r is (c / 16, r / 16) taken on the unsigned 32-bit values of c and r,
// so negative indexes need no special case. The cells themselves come from a pool filled in chunks
// of 128 and freed with the grid. The 64-bit field of a cell is the grading report's on-grade
// flags; the updater's own time stamp is not kept.
#pragma once

#include "nimbrel/GridUpdaterGrid.h"

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace gra_rpt {

class guSparseGrid : public Nimbrel::guIGrid {
public:
  struct Cell {
    float z = 0.0f;
    float zDelta = 0.0f;
    std::int32_t passes = 0;
    std::uint64_t value = 0;
    std::int32_t extra = 0;
  };
  static constexpr int kBlockSide = 16;
  static constexpr int kBlockCells = kBlockSide * kBlockSide;
  static constexpr int kPoolChunk = 128;
  using Block = std::array<Cell*, kBlockCells>;
  using Store = std::unordered_map<std::uint64_t, std::unique_ptr<Block>>;

  explicit guSparseGrid(double cellSize, double originX = 0.0, double originY = 0.0);
  ~guSparseGrid() override;
  guSparseGrid(const guSparseGrid&) = delete;
  guSparseGrid& operator=(const guSparseGrid&) = delete;

  double OriginX() override { return m_originX; }
  double OriginY() override { return m_originY; }
  double OrientationDegrees() override { return 0.0; }
  double Orientation() override { return 0.0; }
  int FirstColumn() override { return m_firstColumn; }
  int ColumnLimit() override { return m_endColumn; }
  int FirstRow() override { return m_firstRow; }
  int RowLimit() override { return m_endRow; }
  // The span of the index range in 32 bits: the full range wraps to -1, as a count of 2^32 - 1
  // does in a two's-complement int.
  int DimensionX() override;
  int DimensionY() override;
  double Interval() override { return m_cellSize; }
  double CellSize() const { return m_cellSize; }
  double CellEasting(int column, int row, bool centre) override;
  double CellNorthing(int column, int row, bool centre) override;
  void CellPosition(int column, int row, double* easting, double* northing, bool centre) override;
  // floor((coordinate - origin) / size); values beyond the int range become its ends and NaN
  // the lowest int.
  int ColumnAt(double easting, double northing) override;
  int RowAt(double easting, double northing) override;
  bool FindCell(double easting, double northing, int* column, int* row) override;
  // False when the cell does not exist (elevation and change then read 3.4028235e38, the rest
  // 0, as the interface promises); otherwise the fields whose pointer is not null.
  bool GetCellData(int column, int row, float* elevation, float* elevationChange, std::uint32_t* passCount,
                   std::uint64_t* time, std::uint32_t* flags) override;
  // False outside the index range; otherwise finds or creates the cell and overwrites the fields
  // whose pointer is not null.
  bool SetCellData(int column, int row, const float* elevation, const float* elevationChange,
                   const std::uint32_t* passCount, const std::uint64_t* time,
                   const std::uint32_t* flags) override;

  // The existing cell, or null.
  const Cell* FindCellRecord(int column, int row) const;
  const Store& Blocks() const { return m_store; }
  std::size_t CellCount() const { return m_cellCount; }

  static std::uint64_t BlockKey(int column, int row);
  static int SlotInBlock(int column, int row);

private:
  bool Inside(int column, int row) const;
  Cell* NewCell();

  double m_originX;
  double m_originY;
  double m_cellSize;
  int m_firstColumn = INT32_MIN;
  int m_firstRow = INT32_MIN;
  int m_endColumn = INT32_MAX;
  int m_endRow = INT32_MAX;
  Store m_store;
  std::vector<std::unique_ptr<Cell[]>> m_pool;
  int m_usedInLastChunk = kPoolChunk;
  std::size_t m_cellCount = 0;
};

} // namespace gra_rpt
