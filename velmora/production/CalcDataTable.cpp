/*
 * Allocates, zeroes, frees and indexes a table whose cells lie in one block, with rows[0] pointing
 * at its start. A change of size frees the old block before allocating, so sums are not carried
 * over. Pointers from GridCellAt last only until then.
 */
#include "velmora/production/CalcDataTable.h"

#include "platform/mfc/AfxExceptions.h"

#include <cstddef>

tCalcData* GridCellAt(const CalcDataTable& table, int row, int column)
{
  // A row must be both meant and allocated: the two counts can differ while the table grows or
  // shrinks.
  if (row < 0 || row >= table.rowCount || row >= table.allocatedRows || column < 0 || column >= table.columnCount ||
      !table.rows || !table.rows[row])
    AfxThrowInvalidArgException();
  return &table.rows[row][column];
}

void FreeCalcDataTable(CalcDataTable& table)
{
  // rows[0] owns the cells of every row, so it goes before the pointer array that holds it.
  if (table.rows)
    delete[] table.rows[0];
  delete[] table.rows;
  table = CalcDataTable{};
}

void ZeroCalcDataTable(CalcDataTable& table)
{
  if (!table.rows || !table.rows[0])
    return;
  tCalcData* cells = table.rows[0];
  // Widened before multiplying, so a large table cannot overflow 32 bits.
  for (std::int64_t n = 0, count = std::int64_t(table.rowCount) * table.columnCount; n < count; ++n)
    cells[n] = tCalcData{};
}

void ResizeCalcDataTable(CalcDataTable& table, int rows, int columns)
{
  if (rows < 1 || columns < 1) {
    FreeCalcDataTable(table);
    return;
  }
  if (rows != table.rowCount || columns != table.columnCount || !table.rows) {
    FreeCalcDataTable(table);
    auto* cells = new tCalcData[static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns)];
    table.rows = new tCalcData*[static_cast<std::size_t>(rows)];
    // With 4 columns, row 2 starts at cell 8.
    for (int r = 0; r < rows; ++r)
      table.rows[r] = cells + static_cast<std::ptrdiff_t>(r) * columns;
    table.rowCount = rows;
    table.columnCount = columns;
    table.allocatedRows = rows;
  }
  ZeroCalcDataTable(table);
}
