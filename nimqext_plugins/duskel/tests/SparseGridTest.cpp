// The sparse grid: cells exist only where written, at any column and row of the int range
// (negative ones included), in blocks keyed on the unsigned division, from a pool of chunks.
#include "nimqext_plugins/duskel/SparseGrid.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

using gra_rpt::guSparseGrid;

namespace {

struct CellCase {
  int column, row;
};

} // namespace

TEST(SparseGrid, StoresAndFindsCellsAcrossTheWholeIndexRange)
{
  // The pairs sit on both sides of block edges, such as -16 and -17, and at the ends of the
  // accepted range. INT_MAX itself is missing because the grid refuses it.
  const CellCase cases[] = {{0, 0},
                            {1, 2},
                            {-1, -1},
                            {-16, -16},
                            {-17, 15},
                            {15, -17},
                            {300, -5},
                            {INT_MIN, INT_MIN},
                            {INT_MAX - 1, INT_MAX - 1},
                            {INT_MIN, INT_MAX - 1}};
  guSparseGrid grid(0.5);
  std::uint32_t n = 1;
  for (const CellCase& c : cases) {
    // Every cell gets its own numbers, so a value read from the wrong cell shows up. The third
    // case, for example, stores z 13, zDelta -3, passes 3 and extra 103.
    const float z = 10.0f + n, dz = -1.0f * n;
    const std::uint32_t passes = n, extra = 100 + n;
    // The low 32 bits are zero, so a value cut to 32 bits on its way in or out would read back as
    // 0.
    const std::uint64_t value = 0x100000000ull * n;
    ASSERT_TRUE(grid.SetCellData(c.column, c.row, &z, &dz, &passes, &value, &extra))
        << c.column << "," << c.row;
    ++n;
  }
  // Equal counts mean that no two of the index pairs ended up in the same cell.
  EXPECT_EQ(grid.CellCount(), std::size(cases));
  // Reading starts only after all writes are done, so a later write that damaged an earlier cell
  // would be noticed.
  n = 1;
  for (const CellCase& c : cases) {
    float z = 0, dz = 0;
    std::uint32_t passes = 0, extra = 0;
    std::uint64_t value = 0;
    ASSERT_TRUE(grid.GetCellData(c.column, c.row, &z, &dz, &passes, &value, &extra))
        << c.column << "," << c.row;
    EXPECT_EQ(z, 10.0f + n);
    EXPECT_EQ(dz, -1.0f * n);
    EXPECT_EQ(passes, n);
    EXPECT_EQ(value, 0x100000000ull * n);
    EXPECT_EQ(extra, 100 + n);
    ++n;
  }
  // Neighbours of written cells, in the same block or the next one, hold nothing.
  for (const CellCase& c :
       {CellCase{0, 1}, CellCase{-2, -1}, CellCase{-1, -2}, CellCase{16, 0}, CellCase{-1, 0}}) {
    // The integers start at 7 and the floats at 0, values a miss does not produce, so the checks
    // below prove that a failed read overwrites its outputs: floats with the largest float,
    // integers with 0.
    float z = 0, dz = 0;
    std::uint32_t passes = 7, extra = 7;
    std::uint64_t value = 7;
    EXPECT_FALSE(grid.GetCellData(c.column, c.row, &z, &dz, &passes, &value, &extra))
        << c.column << "," << c.row;
    EXPECT_EQ(z, 3.4028235e38f);
    EXPECT_EQ(dz, 3.4028235e38f);
    EXPECT_EQ(passes, 0u);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(extra, 0u);
  }
}

TEST(SparseGrid, RefusesTheUpperEndsOfTheIntRange)
{
  guSparseGrid grid(1.0);
  const float z = 1.0f;
  // INT_MAX is the exclusive limit of columns and rows, and also the index ColumnAt and RowAt give
  // for a coordinate too far up. Refusing it keeps such positions from all landing in one cell.
  EXPECT_FALSE(grid.SetCellData(INT_MAX, 0, &z, nullptr, nullptr, nullptr, nullptr));
  EXPECT_FALSE(grid.SetCellData(0, INT_MAX, &z, nullptr, nullptr, nullptr, nullptr));
  EXPECT_FALSE(grid.GetCellData(INT_MAX, 0, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(grid.CellCount(), 0u);
  // A refused write must not leave an empty block behind either.
  EXPECT_TRUE(grid.Blocks().empty());
}

TEST(SparseGrid, NullFieldsLeaveTheStoredValuesAndANewCellStartsAtZero)
{
  guSparseGrid grid(1.0);
  const std::uint32_t passes = 3;
  // A null pointer means that the field is not given. In a new cell such a field is 0, not the
  // largest float that a read of a missing cell returns.
  ASSERT_TRUE(grid.SetCellData(4, 5, nullptr, nullptr, &passes, nullptr, nullptr));
  const guSparseGrid::Cell* cell = grid.FindCellRecord(4, 5);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->z, 0.0f);
  EXPECT_EQ(cell->zDelta, 0.0f);
  EXPECT_EQ(cell->passes, 3);
  EXPECT_EQ(cell->value, 0u);
  EXPECT_EQ(cell->extra, 0);

  const float z = 2.5f;
  const std::uint64_t value = 1;
  ASSERT_TRUE(grid.SetCellData(4, 5, &z, nullptr, nullptr, &value, nullptr));
  // The pointer from the first write stays valid, and the new values are read through it below.
  EXPECT_EQ(grid.FindCellRecord(4, 5), cell) << "an existing cell is overwritten, not replaced";
  EXPECT_EQ(cell->z, 2.5f);
  EXPECT_EQ(cell->passes, 3);
  EXPECT_EQ(cell->value, 1u);
  // Reading only some fields is allowed.
  std::uint32_t readPasses = 0;
  EXPECT_TRUE(grid.GetCellData(4, 5, nullptr, nullptr, &readPasses, nullptr, nullptr));
  EXPECT_EQ(readPasses, 3u);
}

// The key holds the column's block in the high 32 bits and the row's in the low ones, each being
// the index taken as unsigned and divided by 16. Column -17 is 0xFFFFFFEF, so its block is
// 0x0FFFFFFE and its low four bits are 15. The slot is the row's low four bits times 16 plus the
// column's: (0, 17) gives 1 * 16 + 0 = 16. A signed division would round towards zero and put
// columns -15 to 15 into one block.
TEST(SparseGrid, BlockKeyUsesTheUnsignedDivisionAndSlotsTheLowBits)
{
  struct KeyCase {
    int column, row;
    std::uint64_t key;
    int slot;
  };
  const KeyCase cases[] = {
      {0, 0, 0, 0},
      {15, 15, 0, 255},
      {16, 0, 1ull << 32, 0},
      {0, 17, 1, 16},
      {-1, -1, 0x0FFFFFFFull << 32 | 0x0FFFFFFF, 255},
      {-16, 0, 0x0FFFFFFFull << 32, 0},
      {-17, 0, 0x0FFFFFFEull << 32, 15},
      {INT_MIN, 0, 0x08000000ull << 32, 0},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(guSparseGrid::BlockKey(c.column, c.row), c.key) << c.column << "," << c.row;
    EXPECT_EQ(guSparseGrid::SlotInBlock(c.column, c.row), c.slot) << c.column << "," << c.row;
  }
  // Cells of one block share its entry; a cell over the block's edge makes another.
  guSparseGrid grid(1.0);
  const std::uint32_t one = 1;
  // Columns -16 to -1 all divide to 0x0FFFFFFF and share one block; -17 is the first column of the
  // next one down.
  for (int c : {-16, -1, -8})
    grid.SetCellData(c, -3, nullptr, nullptr, &one, nullptr, nullptr);
  EXPECT_EQ(grid.Blocks().size(), 1u);
  grid.SetCellData(-17, -3, nullptr, nullptr, &one, nullptr, nullptr);
  EXPECT_EQ(grid.Blocks().size(), 2u);
}

TEST(SparseGrid, CellsOfThePoolStayPutWhileMoreChunksAreAdded)
{
  guSparseGrid grid(1.0);
  std::vector<const guSparseGrid::Cell*> cells;
  // The count goes past three times the chunk size so that the pool has to grow while earlier
  // pointers are held. Each i gives a different column and row, so no cell is written twice.
  for (int i = 0; i < 3 * guSparseGrid::kPoolChunk + 1; ++i) {
    const std::uint32_t passes = static_cast<std::uint32_t>(i);
    ASSERT_TRUE(grid.SetCellData(i * 7, -i, nullptr, nullptr, &passes, nullptr, nullptr));
    cells.push_back(grid.FindCellRecord(i * 7, -i));
  }
  EXPECT_EQ(grid.CellCount(), cells.size());
  for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
    // The pointers were taken right after each write. A pool that moved its cells when growing
    // would leave them dangling.
    EXPECT_EQ(grid.FindCellRecord(i * 7, -i), cells[i]);
    EXPECT_EQ(cells[i]->passes, i);
  }
}

TEST(SparseGrid, FrameAndCellPositions)
{
  guSparseGrid grid(2.0);
  EXPECT_EQ(grid.OriginX(), 0.0);
  EXPECT_EQ(grid.OriginY(), 0.0);
  EXPECT_EQ(grid.OrientationDegrees(), 0.0);
  EXPECT_EQ(grid.Orientation(), 0.0);
  EXPECT_EQ(grid.FirstColumn(), INT_MIN);
  EXPECT_EQ(grid.FirstRow(), INT_MIN);
  EXPECT_EQ(grid.ColumnLimit(), INT_MAX);
  EXPECT_EQ(grid.RowLimit(), INT_MAX);
  // The full range spans 2^32 - 1 columns, which does not fit an int; the same 32 bits read as -1.
  // The dimension is therefore no use as a loop bound.
  EXPECT_EQ(grid.DimensionX(), -1);
  EXPECT_EQ(grid.DimensionY(), -1);
  EXPECT_EQ(grid.Interval(), 2.0);

  struct PositionCase {
    double coordinate;
    int index;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Indices round down, not towards zero: -0.001 / 2 gives -1, and -2.001 / 2 gives -2. A quotient
  // outside the int range stops at its nearer end, and NaN gives INT_MIN.
  const PositionCase positions[] = {{0.0, 0},        {1.999, 0},       {2.0, 1},
                                    {-0.001, -1},    {-2.0, -1},       {-2.001, -2},
                                    {1e12, INT_MAX}, {-1e12, INT_MIN}, {nan, INT_MIN}};
  for (const PositionCase& p : positions) {
    EXPECT_EQ(grid.ColumnAt(p.coordinate, 5.0), p.index) << p.coordinate;
    EXPECT_EQ(grid.RowAt(5.0, p.coordinate), p.index) << p.coordinate;
  }
  int column = 0, row = 0;
  // -3.0 / 2 is -1.5, which rounds down to column -2; 5.0 / 2 is 2.5, which gives row 2.
  EXPECT_TRUE(grid.FindCell(-3.0, 5.0, &column, &row));
  EXPECT_EQ(column, -2);
  EXPECT_EQ(row, 2);
  // The outputs are written even when the position is refused, so a caller has to look at the
  // result and not at the column.
  EXPECT_FALSE(grid.FindCell(1e12, 0.0, &column, &row));
  EXPECT_EQ(column, INT_MAX);

  // The last argument chooses between the cell's lower edge and its centre: -2 * 2 = -4, and half
  // a cell more is -3.
  EXPECT_EQ(grid.CellEasting(-2, 9, false), -4.0);
  EXPECT_EQ(grid.CellEasting(-2, 9, true), -3.0);
  EXPECT_EQ(grid.CellNorthing(9, 3, false), 6.0);
  EXPECT_EQ(grid.CellNorthing(9, 3, true), 7.0);
  double e = 0, n = 0;
  grid.CellPosition(1, -1, &e, &n, true);
  EXPECT_EQ(e, 3.0);
  EXPECT_EQ(n, -1.0);

  // The origin is subtracted before the division: 99.5 - 100 = -0.5 gives column -1, and -49.5 +
  // 50 = 0.5 gives row 0.
  guSparseGrid shifted(1.0, 100.0, -50.0);
  EXPECT_EQ(shifted.ColumnAt(99.5, 0.0), -1);
  EXPECT_EQ(shifted.RowAt(0.0, -49.5), 0);
  EXPECT_EQ(shifted.CellEasting(0, 0, true), 100.5);
}
