/*
 * Maps positions to cell indexes and keeps a record only for cells that were written. ColumnAt and
 * RowAt give the indexes, Inside checks them against the limits, and BlockKey with SlotInBlock
 * locates the record. Reads leave the store as it is, while SetCellData adds the block and the
 * cell on demand. Blocks hold plain pointers and the pool owns the cells, so both must live
 * equally long.
 */
#include "nimqext_plugins/duskel/SparseGrid.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace gra_rpt {

namespace {

// The value an absent cell's elevation and change read as (the largest float).
constexpr float kNoElevation = 3.4028235e38f;

// An index from a floored coordinate: values past the int range clamp to its ends, NaN to the
// lowest, so a wild position names a cell outside the grid instead of an undefined conversion.
int IndexOf(double floored)
{
  // NaN has to be caught before the clamp: its comparisons are all false, so clamp would hand it
  // through to the undefined conversion.
  if (std::isnan(floored))
    return INT_MIN;
  return static_cast<int>(std::clamp(floored, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

} // namespace

guSparseGrid::guSparseGrid(double cellSize, double originX, double originY)
    : m_originX(originX), m_originY(originY), m_cellSize(cellSize)
{
}

guSparseGrid::~guSparseGrid() = default;

int guSparseGrid::DimensionX()
{
  // With the default limits a signed subtraction would overflow; unsigned, 0x7FFFFFFF minus
  // 0x80000000 is 0xFFFFFFFF.
  return static_cast<int>(static_cast<std::uint32_t>(m_endColumn) -
                          static_cast<std::uint32_t>(m_firstColumn));
}

int guSparseGrid::DimensionY()
{
  return static_cast<int>(static_cast<std::uint32_t>(m_endRow) - static_cast<std::uint32_t>(m_firstRow));
}

double guSparseGrid::CellEasting(int column, int, bool centre)
{
  const double x = column * m_cellSize + m_originX;
  return centre ? x + m_cellSize / 2.0 : x;
}

double guSparseGrid::CellNorthing(int, int row, bool centre)
{
  const double y = row * m_cellSize + m_originY;
  return centre ? y + m_cellSize / 2.0 : y;
}

void guSparseGrid::CellPosition(int column, int row, double* easting, double* northing, bool centre)
{
  if (easting)
    *easting = CellEasting(column, row, centre);
  if (northing)
    *northing = CellNorthing(column, row, centre);
}

int guSparseGrid::ColumnAt(double easting, double)
{
  // Floor, unlike a plain cast, keeps cells west of the origin apart: with 1 m cells -0.5 gives
  // column -1, not 0.
  return IndexOf(std::floor((easting - m_originX) / m_cellSize));
}

int guSparseGrid::RowAt(double, double northing)
{
  return IndexOf(std::floor((northing - m_originY) / m_cellSize));
}

bool guSparseGrid::FindCell(double easting, double northing, int* column, int* row)
{
  // Both indexes are written even when the result is false.
  const int c = ColumnAt(easting, northing);
  const int r = RowAt(easting, northing);
  if (column)
    *column = c;
  if (row)
    *row = r;
  return Inside(c, r);
}

bool guSparseGrid::Inside(int column, int row) const
{
  return m_firstColumn <= column && column < m_endColumn && m_firstRow <= row && row < m_endRow;
}

std::uint64_t guSparseGrid::BlockKey(int column, int row)
{
  // Column -1 and row 17 give 0x0FFFFFFF and 1. The row part needs 28 bits, so it cannot reach the
  // column part in the upper half.
  const std::uint64_t kc = static_cast<std::uint32_t>(column) / kBlockSide;
  const std::uint64_t kr = static_cast<std::uint32_t>(row) / kBlockSide;
  return kc << 32 | kr;
}

int guSparseGrid::SlotInBlock(int column, int row)
{
  // The mask also works for negative indexes: column -1 and row 17 give 15 + 16 * 1 = slot 31.
  return (column & (kBlockSide - 1)) + kBlockSide * (row & (kBlockSide - 1));
}

const guSparseGrid::Cell* guSparseGrid::FindCellRecord(int column, int row) const
{
  const auto it = m_store.find(BlockKey(column, row));
  return it == m_store.end() ? nullptr : (*it->second)[SlotInBlock(column, row)];
}

guSparseGrid::Cell* guSparseGrid::NewCell()
{
  // The counter starts at a full chunk, so the first cell allocates one although the pool is
  // empty. Growing the vector moves only the chunk owners; cell addresses held by blocks stay
  // valid.
  if (m_usedInLastChunk == kPoolChunk) {
    m_pool.push_back(std::make_unique<Cell[]>(kPoolChunk));
    m_usedInLastChunk = 0;
  }
  ++m_cellCount;
  return &m_pool.back()[m_usedInLastChunk++];
}

bool guSparseGrid::GetCellData(int column, int row, float* elevation, float* elevationChange,
                               std::uint32_t* passCount, std::uint64_t* time, std::uint32_t* flags)
{
  const Cell* cell = Inside(column, row) ? FindCellRecord(column, row) : nullptr;
  if (!cell) {
    if (elevation)
      *elevation = kNoElevation;
    if (elevationChange)
      *elevationChange = kNoElevation;
    if (passCount)
      *passCount = 0;
    if (time)
      *time = 0;
    if (flags)
      *flags = 0;
    return false;
  }
  if (elevation)
    *elevation = cell->z;
  if (elevationChange)
    *elevationChange = cell->zDelta;
  if (passCount)
    *passCount = static_cast<std::uint32_t>(cell->passes);
  if (time)
    *time = cell->value;
  if (flags)
    *flags = static_cast<std::uint32_t>(cell->extra);
  return true;
}

bool guSparseGrid::SetCellData(int column, int row, const float* elevation, const float* elevationChange,
                               const std::uint32_t* passCount, const std::uint64_t* time,
                               const std::uint32_t* flags)
{
  if (!Inside(column, row))
    return false;
  std::unique_ptr<Block>& block = m_store[BlockKey(column, row)];
  if (!block) {
    block = std::make_unique<Block>();
    block->fill(nullptr);
  }
  Cell*& cell = (*block)[SlotInBlock(column, row)];
  if (!cell)
    cell = NewCell();
  // A null pointer leaves the field alone; in a new cell it therefore reads 0, not kNoElevation.
  if (elevation)
    cell->z = *elevation;
  if (elevationChange)
    cell->zDelta = *elevationChange;
  if (passCount)
    cell->passes = static_cast<std::int32_t>(*passCount);
  if (time)
    cell->value = *time;
  if (flags)
    cell->extra = static_cast<std::int32_t>(*flags);
  return true;
}

} // namespace gra_rpt
