// The table of accumulated statistics of the dozer production: one row per report period, one
// column per production grid, each cell the sums of one dozer's work on one grid in one period.
// The analysis that sizes and fills the table owns its storage; GridCellAt is the checked way in.
#pragma once

#include <cstdint>

// The sums of one cell; zero-initialised.
struct tCalcData {
  std::int32_t moveSamples = 0;          // continuous moving steps seen in this cell
  std::int64_t productionMoveSeconds = 0; // seconds of production movement
  std::int64_t otherMoveSeconds = 0;      // seconds of other movement
  double productionMoveDistance = 0.0;    // metres, slope distance of production movement
  double otherMoveDistance = 0.0;         // metres, slope distance of other movement
  std::int32_t runStarts = 0;             // run starts applied to this grid in this period
  double cutPivotSide = 0.0;              // cubic metres
  double cutOtherSide = 0.0;              // cubic metres; all cut when the grid has no pivot line
  double fillPivotSide = 0.0;             // cubic metres
  double fillOtherSide = 0.0;             // cubic metres; all fill when the grid has no pivot line
  std::int64_t staticSeconds = 0;         // seconds without movement, idle included
};

// The grid of cells, in the order the analysis keeps its fields.
struct CalcDataTable {
  std::int32_t rowCount = 0;      // the rows the grid is meant to have
  std::int32_t columnCount = 0;   // cells in every row
  tCalcData** rows = nullptr;     // each row a contiguous array of columnCount cells
  std::int32_t allocatedRows = 0; // entries of the row-pointer array
};

// Sizes the table to `rows` x `columns` records, every one zero, laid out as one contiguous run
// with a pointer to the start of each row. A size that already matches only zeroes the
// records; either count below 1 empties the table.
void ResizeCalcDataTable(CalcDataTable& table, int rows, int columns);
// Sets every record of every row to zero.
void ZeroCalcDataTable(CalcDataTable& table);
// Frees the storage; the table is empty afterwards.
void FreeCalcDataTable(CalcDataTable& table);

// The cell at (row, column), owned by the table. An index outside the grid is a programming
// error: it raises the framework's invalid-argument exception and reads nothing.
tCalcData* GridCellAt(const CalcDataTable& table, int row, int column);
