// guGeoZGrid: every slot answers from the elevation grid beneath it, and the cell record's
// fields arrive in the grid's own order.
#include "nimbrel/GridUpdaterGrid.h"

#include "tessam/GeoZGrid.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <numbers>

namespace {

using Nimbrel::guGeoZGrid;

// Runs each test on a fresh grid of 8 columns by 5 rows, turned by 0.5 radians so that eastings
// depend on the row as well as the column. The view works on the same grid object, so what one
// writes the other reads. It is built before SetUp gives the grid its frame, so the expected
// values hold only if the view asks the grid at call time.
class GeoZGridSlots : public ::testing::Test {
protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test runs on a grid without a
  // frame.
  void SetUp() override { ASSERT_TRUE(grid.SetGrid(1000.0, 2000.0, kOrientation, 2.5, 8, 5)); }

  static constexpr double kOrientation = 0.5;
  CGeoZGrid grid;
  // Must stay declared after grid: members are built in order and destroyed in reverse, so the
  // grid exists before the view and outlives it.
  guGeoZGrid view{&grid};
};

TEST_F(GeoZGridSlots, FrameAndRangesComeFromTheGrid)
{
  EXPECT_EQ(view.Grid(), &grid);
  EXPECT_EQ(view.OriginX(), 1000.0);
  EXPECT_EQ(view.OriginY(), 2000.0);
  EXPECT_EQ(view.Orientation(), kOrientation);
  EXPECT_DOUBLE_EQ(view.OrientationDegrees(), kOrientation * 180.0 / std::numbers::pi);
  EXPECT_EQ(view.Interval(), 2.5);
  EXPECT_EQ(view.FirstColumn(), 0);
  // Limits are exclusive: columns run 0 to 7 and rows 0 to 4, which makes limit and dimension
  // equal while the first index is 0.
  EXPECT_EQ(view.ColumnLimit(), 8);
  EXPECT_EQ(view.FirstRow(), 0);
  EXPECT_EQ(view.RowLimit(), 5);
  EXPECT_EQ(view.DimensionX(), 8);
  EXPECT_EQ(view.DimensionY(), 5);
}

TEST_F(GeoZGridSlots, CellPositionsAreTheGridsCentresAndCorners)
{
  // First, inner and last index on each axis, so both edges of the grid are covered.
  for (int column : {0, 3, 7}) {
    for (int row : {0, 2, 4}) {
      double east = 0.0, north = 0.0;
      grid.CalcCellOriginWorld(column, row, east, north);
      EXPECT_DOUBLE_EQ(view.CellEasting(column, row, false), east);
      EXPECT_DOUBLE_EQ(view.CellNorthing(column, row, false), north);
      EXPECT_DOUBLE_EQ(view.CellEasting(column, row, true), grid.GridCellCentreEasting(column, row));
      EXPECT_DOUBLE_EQ(view.CellNorthing(column, row, true), grid.GridCellCentreNorthing(column, row));
      double e = 0.0, n = 0.0;
      view.CellPosition(column, row, &e, &n, true);
      EXPECT_EQ(e, grid.GridCellCentreEasting(column, row));
      EXPECT_EQ(n, grid.GridCellCentreNorthing(column, row));
      view.CellPosition(column, row, &e, &n, false);
      EXPECT_EQ(e, grid.GridEasting(column, row));
      EXPECT_EQ(n, grid.GridNorthing(column, row));
      // The centre lies in its own cell.
      int c = -1, r = -1;
      // A centre is half a cell from every border, so rounding cannot tip it into a neighbour as
      // it could at a corner.
      EXPECT_TRUE(
          view.FindCell(view.CellEasting(column, row, true), view.CellNorthing(column, row, true), &c, &r));
      EXPECT_EQ(c, column);
      EXPECT_EQ(r, row);
    }
  }
}

TEST_F(GeoZGridSlots, CellsOutsideTheGridAreFoundAndPlacedFromTheFrame)
{
  // A cell beyond the grid has no entry in its tables; its corner and centre come from the frame.
  double east = 0.0, north = 0.0;
  grid.CalcCellOriginWorld(-3, 9, east, north);
  double e = 0.0, n = 0.0;
  view.CellPosition(-3, 9, &e, &n, false);
  EXPECT_DOUBLE_EQ(e, east);
  EXPECT_DOUBLE_EQ(n, north);
  view.CellPosition(-3, 9, &e, &n, true);
  int c = 0, r = 0;
  // The result is false outside the grid, yet the indices are still written.
  EXPECT_FALSE(view.FindCell(e, n, &c, &r));
  EXPECT_EQ(c, -3);
  EXPECT_EQ(r, 9);
  EXPECT_EQ(view.ColumnAt(e, n), -3);
  EXPECT_EQ(view.RowAt(e, n), 9);
  int gc = 0, gr = 0;
  grid.FindGridCell(e, n, gc, gr);
  EXPECT_EQ(gc, -3);
  EXPECT_EQ(gr, 9);
}

TEST_F(GeoZGridSlots, CellRecordFieldsAreReorderedToTheGridsOrder)
{
  const std::uint64_t time = grid.Created() + 123450;
  const float elevation = 12.5f, change = -0.75f;
  const std::uint32_t passes = 6, flags = 0x41;
  // Change and flags trade places between the two orders; passes and time keep theirs. All values
  // differ, so a swapped field shows.
  ASSERT_TRUE(view.SetCellData(2, 3, &elevation, &change, &passes, &time, &flags));

  // The grid's own order: elevation, flags, pass count, time, elevation change.
  float e = 0, a = 0;
  std::uint32_t f = 0, v = 0;
  std::uint64_t t = 0;
  ASSERT_TRUE(grid.GetValue(2, 3, &e, &f, &v, &t, &a));
  EXPECT_EQ(e, elevation);
  EXPECT_EQ(f, flags);
  EXPECT_EQ(v, passes);
  EXPECT_EQ(t, time);
  EXPECT_EQ(a, change);

  // And back: written in the grid's order, read in the interface's.
  const float e2 = 3.25f, a2 = 9.5f;
  const std::uint32_t f2 = 7, v2 = 11;
  const std::uint64_t t2 = grid.Created() + 500000;
  ASSERT_TRUE(grid.SetValue(4, 1, &e2, &f2, &v2, &t2, &a2));
  float elev = 0, chg = 0;
  std::uint32_t pass = 0, fl = 0;
  std::uint64_t tm = 0;
  ASSERT_TRUE(view.GetCellData(4, 1, &elev, &chg, &pass, &tm, &fl));
  EXPECT_EQ(elev, e2);
  EXPECT_EQ(chg, a2);
  EXPECT_EQ(pass, v2);
  EXPECT_EQ(tm, t2);
  EXPECT_EQ(fl, f2);
}

TEST_F(GeoZGridSlots, EmptyAndOutsideCellsReadAsNoData)
{
  // The first cell is inside but unwritten; the others lie one step beyond each side.
  const struct {
    int column, row;
  } cells[] = {{1, 1}, {-1, 0}, {0, -1}, {8, 0}, {0, 5}};
  for (const auto& cell : cells) {
    // Starting at 1, neither FLT_MAX nor 0, proves that a failed read still overwrites the
    // outputs.
    float elev = 1, chg = 1;
    std::uint32_t pass = 1, fl = 1;
    std::uint64_t tm = 1;
    EXPECT_FALSE(view.GetCellData(cell.column, cell.row, &elev, &chg, &pass, &tm, &fl));
    EXPECT_EQ(elev, FLT_MAX);
    EXPECT_EQ(chg, FLT_MAX);
    EXPECT_EQ(pass, 0u);
    EXPECT_EQ(tm, 0u);
    EXPECT_EQ(fl, 0u);
  }
  // A null pointer leaves the field to the grid's default.
  const float elevation = 4.0f;
  // Has to follow the loop, which needs this cell empty. Elevation alone is enough to make the
  // read succeed.
  ASSERT_TRUE(view.SetCellData(1, 1, &elevation, nullptr, nullptr, nullptr, nullptr));
  float chg = 0;
  std::uint32_t pass = 9, fl = 9;
  ASSERT_TRUE(view.GetCellData(1, 1, nullptr, &chg, &pass, nullptr, &fl));
  EXPECT_EQ(chg, FLT_MAX);
  EXPECT_EQ(pass, 0u);
  EXPECT_EQ(fl, 0u);
}

} // namespace
