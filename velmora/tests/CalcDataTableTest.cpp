// The checked access to the production statistics grid: every index outside the rows meant and
// allocated, or outside the columns, raises the framework's invalid-argument exception.
#include "velmora/production/CalcDataTable.h"

#include "platform/mfc/AfxExceptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A grid whose rows are laid out the way the analysis lays them: one contiguous run of cells per
// row, `allocated` row pointers, `rows` of them meant.
struct Grid {
  Grid(int rows, int columns, int allocated)
      : cells(static_cast<size_t>(allocated * columns)), pointers(static_cast<size_t>(allocated))
  {
    for (int r = 0; r < allocated; ++r)
      pointers[static_cast<size_t>(r)] = cells.data() + r * columns;
    table.rowCount = rows;
    table.columnCount = columns;
    table.rows = pointers.data();
    table.allocatedRows = allocated;
  }
  std::vector<tCalcData> cells;
  std::vector<tCalcData*> pointers;
  CalcDataTable table;
};

bool Throws(const CalcDataTable& table, int row, int column)
{
  try {
    GridCellAt(table, row, column);
  } catch (CInvalidArgException* e) {
    e->Delete();
    return true;
  }
  return false;
}

} // namespace

TEST(GridCellAt, IndexesOutsideTheGridRaiseInvalidArgument)
{
  Grid moreAllocated(2, 3, 4); // two rows meant, four allocated
  Grid fewerAllocated(3, 3, 1); // three rows meant, one allocated
  const struct {
    const CalcDataTable* table;
    int row, column;
    const char* what;
  } cases[] = {
      {&moreAllocated.table, -1, 0, "row -1"},
      {&moreAllocated.table, 2, 0, "row = row count, more allocated"},
      {&moreAllocated.table, 3, 0, "row past the count, still allocated"},
      {&fewerAllocated.table, 1, 0, "row below the count, beyond the allocated rows"},
      {&moreAllocated.table, 0, 3, "column = column count"},
      {&moreAllocated.table, 0, -1, "column -1"},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(Throws(*c.table, c.row, c.column)) << c.what;

  Grid empty(0, 0, 0);
  EXPECT_TRUE(Throws(empty.table, 0, 0)) << "an empty grid has no first cell";
}

TEST(GridCellAt, CellsAreTheRowsOwnRecords)
{
  Grid grid(2, 3, 4);
  EXPECT_EQ(GridCellAt(grid.table, 0, 0), &grid.cells[0]) << "(0, 0) is the first cell";
  EXPECT_EQ(GridCellAt(grid.table, 1, 2), &grid.cells[5]) << "the last cell meant";
  EXPECT_EQ(GridCellAt(grid.table, 1, 0), grid.pointers[1]) << "a row starts at its own pointer";

  // What the analysis adds through the lookup lands in the grid.
  GridCellAt(grid.table, 1, 1)->cutPivotSide += 12.5;
  GridCellAt(grid.table, 1, 1)->moveSamples += 3;
  EXPECT_EQ(grid.cells[4].cutPivotSide, 12.5);
  EXPECT_EQ(grid.cells[4].moveSamples, 3);

  Grid single(1, 1, 1);
  EXPECT_EQ(GridCellAt(single.table, 0, 0), &single.cells[0]);
}

TEST(ResizeCalcDataTable, SizesZeroesAndEmpties)
{
  CalcDataTable table;
  ResizeCalcDataTable(table, 3, 2);
  ASSERT_EQ(table.rowCount, 3);
  ASSERT_EQ(table.columnCount, 2);
  EXPECT_EQ(table.allocatedRows, 3);
  EXPECT_EQ(GridCellAt(table, 2, 1), table.rows[0] + 5) << "one contiguous run, row-major";
  GridCellAt(table, 1, 1)->runStarts = 7;
  GridCellAt(table, 2, 0)->cutPivotSide = 1.5;

  ResizeCalcDataTable(table, 3, 2);
  EXPECT_EQ(GridCellAt(table, 1, 1)->runStarts, 0) << "the same size zeroes every record";
  EXPECT_EQ(GridCellAt(table, 2, 0)->cutPivotSide, 0.0);

  ResizeCalcDataTable(table, 4, 1);
  EXPECT_EQ(table.rowCount, 4);
  EXPECT_TRUE(Throws(table, 0, 1)) << "the columns shrank";

  ResizeCalcDataTable(table, 0, 5);
  EXPECT_EQ(table.rows, nullptr) << "a count below 1 empties the table";
  EXPECT_TRUE(Throws(table, 0, 0));
  FreeCalcDataTable(table);
}
