#include "velmora/production/CalcDataTable.h"

#include "platform/mfc/AfxExceptions.h"

tCalcData* GridCellAt(const CalcDataTable& table, int row, int column)
{
  // A row must be both meant and allocated: the two counts can differ while the table grows or
  // shrinks.
  if (row < 0 || row >= table.rowCount || row >= table.allocatedRows || column < 0 || column >= table.columnCount ||
      !table.rows || !table.rows[row])
    AfxThrowInvalidArgException();
  return &table.rows[row][column];
}
