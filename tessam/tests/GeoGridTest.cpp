#include "tessam/GeoGrid.h"

#include "tessam/DesignFileBytes.h"
#include "zentha/EpochTime.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

const std::int32_t kTwoFields[2] = {gd3def_Elevation, gd3def_Flags};

std::vector<double> Percentages;
bool Record(void*, double percent)
{
  Percentages.push_back(percent);
  return true;
}

std::uint8_t* Cell(std::uint32_t a, std::uint32_t b)
{
  static std::uint8_t bytes[8];
  designfile::PutU32(bytes, a);
  designfile::PutU32(bytes + 4, b);
  return bytes;
}

} // namespace

TEST(CGeoGrid, SetGridLaysOutRowsColumnsAndPerimeter)
{
  CGeoGrid grid;
  ASSERT_TRUE(grid.SetGrid(100, 200, 0.0, 2.0, 3, 4, 2, kTwoFields, 1.5, 0.5));
  EXPECT_DOUBLE_EQ(grid.IntervalY(), 3.0);
  EXPECT_DOUBLE_EQ(grid.TotalArea(), 72.0);
  // Row 1 starts 3 north and 0.5 east of the origin (odd rows are staggered), row 2 6 north.
  EXPECT_DOUBLE_EQ(grid.GridNorthing(0, 1), 203.0);
  EXPECT_DOUBLE_EQ(grid.GridEasting(0, 1), 100.5);
  EXPECT_DOUBLE_EQ(grid.GridNorthing(0, 2), 206.0);
  EXPECT_DOUBLE_EQ(grid.GridEasting(0, 2), 100.0);
  EXPECT_DOUBLE_EQ(grid.GridEasting(2, 2), 104.0);
  // The cell centre is half an interval along X and half a Y interval along Y from the corner.
  EXPECT_NEAR(grid.GridCellCentreEasting(0, 0), 101.0, 1e-12);
  EXPECT_NEAR(grid.GridCellCentreNorthing(0, 0), 201.5, 1e-12);
  // The perimeter is the 6 x 12 rectangle (stagger not included).
  CGeoPolyLine& p = grid.GetPerimeter();
  ASSERT_EQ(p.GetCount(), 4);
  EXPECT_TRUE(p.IsClosed());
  EXPECT_DOUBLE_EQ(grid.MinEasting(), 100);
  EXPECT_DOUBLE_EQ(grid.MaxEasting(), 106);
  EXPECT_DOUBLE_EQ(grid.MinNorthing(), 200);
  EXPECT_DOUBLE_EQ(grid.MaxNorthing(), 212);
  EXPECT_EQ(grid.RecordSize(), 8);
  EXPECT_EQ(grid.IsModified(), 1);
  EXPECT_EQ(grid.DataFields()[2], gd3def_None);
}

TEST(CGeoGrid, RotatedGridPlacesCellsAlongItsAxes)
{
  // Orientation pi/2: the Y axis points east, the X axis south.
  CGeoGrid grid;
  ASSERT_TRUE(grid.SetGrid(0, 0, std::numbers::pi / 2, 1.0, 4, 5, 2, kTwoFields));
  double x, y;
  grid.TransformToGrid(2, 0, x, y);
  EXPECT_NEAR(x, 0, 1e-12);
  EXPECT_NEAR(y, 2, 1e-12);
  EXPECT_NEAR(grid.GridEasting(0, 3), 3, 1e-12);
  EXPECT_NEAR(grid.GridNorthing(2, 0), -2, 1e-12);
  double e, n;
  grid.TransformFromGrid(2, 3, e, n);
  EXPECT_NEAR(e, 3, 1e-12);
  EXPECT_NEAR(n, -2, 1e-12);
  grid.CalcCellOriginWorld(2, 3, e, n);
  EXPECT_NEAR(e, 3, 1e-12);
  EXPECT_NEAR(n, -2, 1e-12);
}

TEST(CGeoGrid, StoringAndRemovingKeepCountAndTables)
{
  CGeoGrid grid(0, 0, 0, 1, 10, 10, 2, kTwoFields);
  EXPECT_TRUE(grid.SetData(3, 5, Cell(1, 2)));
  EXPECT_TRUE(grid.SetData(7, 5, Cell(3, 4)));
  EXPECT_TRUE(grid.SetData(5, 5, Cell(5, 6)));
  EXPECT_TRUE(grid.SetData(5, 5, Cell(7, 8))); // replaces
  EXPECT_EQ(grid.DataCount(), 3u);
  EXPECT_EQ(grid.MinRowDataIndex(5), 3);
  EXPECT_EQ(grid.MaxRowDataIndex(5), 7);
  EXPECT_EQ(grid.MinColDataIndex(5), 5);
  std::uint8_t r[8];
  ASSERT_TRUE(grid.GetData(5, 5, r));
  EXPECT_EQ(designfile::GetU32(r), 7u);
  EXPECT_FALSE(grid.GetData(4, 5, r));
  // Outside the grid (negative indices included) nothing is stored or read.
  for (auto [c, row] : {std::pair{10, 0}, {0, 10}, {-1, 0}, {0, -1}}) {
    EXPECT_FALSE(grid.SetData(c, row, Cell(0, 0)));
    EXPECT_FALSE(grid.GetData(c, row, r));
  }
  // Removing a middle cell changes neither bound; removing the first moves it to the next.
  grid.SetData(5, 5, nullptr);
  EXPECT_EQ(grid.MinRowDataIndex(5), 3);
  EXPECT_EQ(grid.MaxRowDataIndex(5), 7);
  grid.SetData(3, 5, nullptr);
  EXPECT_EQ(grid.MinRowDataIndex(5), 7);
  EXPECT_EQ(grid.MaxRowDataIndex(5), 7);
  // The only cell of a row removed: both bounds stay at it.
  grid.SetData(7, 5, nullptr);
  EXPECT_EQ(grid.DataCount(), 0u);
  EXPECT_EQ(grid.MinRowDataIndex(5), 7);
  EXPECT_EQ(grid.MaxRowDataIndex(5), 7);
  EXPECT_EQ(grid.MinColDataIndex(7), 5);
  grid.SetData(1, 1, Cell(1, 1));
  grid.Empty();
  EXPECT_EQ(grid.DataCount(), 0u);
  EXPECT_EQ(grid.MinRowDataIndex(1), 10);
  EXPECT_EQ(grid.MaxRowDataIndex(1), -1);
  EXPECT_EQ(grid.Data(1, 1), nullptr);
}

TEST(CGeoGrid, LastCellUpdateOfAGridMadeLongAgoIsThePresent)
{
  // The last cell update is kept in tenths of a second after the grid's creation: a cell set
  // in a grid made 60 or 400 days ago stamps the present, not a time some 49.7 days (the 32-bit
  // millisecond count's span) before it; in a grid whose creation lies ahead of the clock (set
  // back since) it stamps the creation.
  constexpr std::uint64_t kDay = 86400000;
  for (const std::int64_t age :
       {60 * static_cast<std::int64_t>(kDay), 400 * static_cast<std::int64_t>(kDay)}) {
    SCOPED_TRACE(age / static_cast<std::int64_t>(kDay));
    CGeoGrid grid(0, 0, 0, 1, 10, 10, 2, kTwoFields);
    grid.RestoreTimes(_currentjavatime() - age, 0);
    const std::uint64_t before = _currentjavatime();
    ASSERT_TRUE(grid.SetData(3, 5, Cell(1, 2)));
    const std::uint64_t after = _currentjavatime();
    EXPECT_GE(grid.LastCellUpdate() + 100, before);
    EXPECT_LE(grid.LastCellUpdate(), after);
  }
  CGeoGrid ahead(0, 0, 0, 1, 10, 10, 2, kTwoFields);
  const std::uint64_t created = _currentjavatime() + kDay;
  ahead.RestoreTimes(created, 0);
  ASSERT_TRUE(ahead.SetData(3, 5, Cell(1, 2)));
  EXPECT_EQ(ahead.LastCellUpdate(), created);
}

TEST(CGeoGrid, DefinedGridRefusesImpossibleDimensions)
{
  CGeoGrid grid;
  EXPECT_FALSE(grid.SetGrid(0, 0, 0, 1, -1, 5, 2, kTwoFields));
  EXPECT_FALSE(grid.SetGrid(0, 0, 0, 1, GD3_MAX_DIMENSION + 1, 1, 2, kTwoFields));
  EXPECT_FALSE(grid.SetGrid(0, 0, 0, 1, 5, 5, 33, kTwoFields));
  EXPECT_EQ(grid.NCols(), 0);
  EXPECT_FALSE(grid.SetData(0, 0, Cell(1, 1)));
}

TEST(CGeoGrid, CellAndNodeSearches)
{
  CGeoGrid grid(10, 20, 0, 2, 5, 5, 2, kTwoFields);
  int c = 0, r = 0;
  // 3.2 east and 5 north of the origin: cell (1, 2); node (2, 2) (0.6 rounds up, 0.5 stays).
  EXPECT_TRUE(grid.FindGridCell(13.2, 25, c, r));
  EXPECT_EQ(c, 1);
  EXPECT_EQ(r, 2);
  EXPECT_TRUE(grid.FindNearestGridPoint(13.2, 25, c, r));
  EXPECT_EQ(c, 2);
  EXPECT_EQ(r, 2);
  // West or south of the origin: negative indices and false.
  EXPECT_FALSE(grid.FindGridCell(9, 25, c, r));
  EXPECT_EQ(c, -1);
  EXPECT_FALSE(grid.FindGridCell(11, 19, c, r));
  EXPECT_EQ(r, -1);
  EXPECT_FALSE(grid.FindGridCell(1e300, 25, c, r)); // far away: no overflow
  double e, n, cd, rd;
  grid.FindNearestGridPoint2(geo_nee{25, 13.2, 0}, e, n, cd, rd);
  EXPECT_DOUBLE_EQ(cd, 2);
  EXPECT_DOUBLE_EQ(rd, 2);
  EXPECT_DOUBLE_EQ(e, 14);
  EXPECT_DOUBLE_EQ(n, 24);
}

TEST(CGeoGrid, SelectionIteratesTheCellsOfARectangle)
{
  CGeoGrid grid(0, 0, 0, 1, 100, 100, 2, kTwoFields);
  for (int c = 0; c < 100; c += 10)
    for (int r = 0; r < 100; r += 10)
      grid.SetData(c, r, Cell(c, r));
  grid.Select(5, 5, 45, 25);
  std::vector<std::pair<int, int>> seen;
  grid.IterateAllSelectedCells(
      [](int c, int r, void*, void* ctx) {
        if (c >= 5 && c <= 45 && r >= 5 && r <= 25)
          static_cast<std::vector<std::pair<int, int>>*>(ctx)->push_back({c, r});
        return true;
      },
      &seen);
  EXPECT_EQ(seen.size(), 8u); // columns 10..40, rows 10 and 20
  int all = 0;
  grid.IterateAllActiveCells([](int, int, void*, void* ctx) { return ++*static_cast<int*>(ctx), true; }, &all);
  EXPECT_EQ(all, 100);
}

TEST(CGeoGrid, TrimToPolygonKeepsOneSide)
{
  CGeoGrid grid(0, 0, 0, 1, 10, 10, 2, kTwoFields);
  for (int c = 0; c < 10; ++c)
    for (int r = 0; r < 10; ++r)
      grid.SetData(c, r, Cell(c, r));
  const geo_nee square[4] = {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}, {0, 5, 0}};
  CGeoPolyLine inner(square, 4, 1);
  CGeoGrid outside = grid;
  outside.TrimToPolygon(inner, false, nullptr, nullptr);
  EXPECT_EQ(outside.DataCount(), 75u);
  Percentages.clear();
  grid.TrimToPolygon(inner, true, &Record, nullptr);
  EXPECT_EQ(grid.DataCount(), 25u);
  ASSERT_FALSE(Percentages.empty());
  EXPECT_EQ(Percentages.front(), 0.0);
  EXPECT_EQ(Percentages.back(), 100.0);
  // A polygon that covers no cell centre removes every cell.
  const geo_nee sliver[3] = {{0.1, 0.1, 0}, {0.2, 0.1, 0}, {0.1, 0.2, 0}};
  CGeoPolyLine none(sliver, 3, 1);
  grid.TrimToPolygon(none, true, nullptr, nullptr);
  EXPECT_EQ(grid.DataCount(), 0u);
}

TEST(CGeoGrid, FringesAlongAGridPerimeter)
{
  CGeoGrid grid(0, 0, 0, 2, 10, 10, 2, kTwoFields);
  for (int c = 3; c <= 6; ++c)
    grid.SetData(c, 4, Cell(0, 0));
  double a, b;
  EXPECT_EQ(grid.GetRowFringeDistances(4, a, b), 0);
  EXPECT_EQ(a, GEO_UNSET);
  EXPECT_EQ(b, GEO_UNSET);
  EXPECT_EQ(grid.GetRowFringeDistances(99, a, b), 0);
  // Outline (world) whose edges cross row 4 at x = 2.5 and x = 6.6 in grid units.
  const geo_nee outline[4] = {{0, 5, 10}, {0, 13.2, 20}, {20, 13.2, 20}, {20, 5, 10}};
  EXPECT_EQ(grid.SetPerimeter(outline, 2), 0);
  ASSERT_EQ(grid.SetPerimeter(outline, 4), 1);
  ASSERT_EQ(grid.CalcFringes(true), 1);
  ASSERT_EQ(grid.GetRowFringeDistances(4, a, b), 1);
  EXPECT_NEAR(a, (3 - 2.5) * 2, 1e-5);
  EXPECT_NEAR(b, (6.6 - 6) * 2, 1e-5);
  ASSERT_EQ(grid.GetRowFringeAttributes(4, a, b), 1);
  EXPECT_NEAR(a, 10, 1e-5);
  EXPECT_NEAR(b, 20, 1e-5);
  EXPECT_EQ(grid.SetRowFringeDistances(4, GEO_UNSET, 1.0), 1);
  EXPECT_EQ(grid.GetRowFringeDistances(4, a, b), 0);
  EXPECT_EQ(grid.SetColFringeAttributes(3, 1.5, 2.5), 1);
  ASSERT_EQ(grid.GetColFringeAttributes(3, a, b), 1);
  EXPECT_DOUBLE_EQ(b, 2.5);
  EXPECT_EQ(grid.SetColFringeAttributes(30, 1.5, 2.5), 0);
  grid.ResetFringes();
  EXPECT_EQ(grid.GetColFringeAttributes(3, a, b), 0);
}

TEST(CGeoGrid, CellsAlongAPolyline)
{
  CGeoGrid grid(0, 0, 0, 1, 10, 10, 2, kTwoFields);
  const geo_nee along[2] = {{3, 0, 0}, {3, 6.2, 0}};
  CGeoPolyLine line(along, 2, 0);
  CGeoGridCellReferences cells;
  grid.FindGridCellsOnPolyline(line, cells);
  // Samples every half interval from 0.5 on (the polyline's end itself has no point on it): nodes
  // 0 ... 6 of row 3, once each, in column order (0.5 keeps node 0).
  ASSERT_EQ(cells.GetCount(), 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(cells[i].column, i);
    EXPECT_EQ(cells[i].row, 3);
  }
  CGeoGridCellReferences some;
  some.Insert(CGeoGridCellReference(2, 3));
  some.Insert(CGeoGridCellReference(2, 3));
  EXPECT_EQ(some.GetCount(), 1);
  EXPECT_EQ((cells - some).GetCount(), 6);
  // An undefined grid gives nothing at once (its half-interval step would never advance).
  CGeoGrid undefined;
  CGeoGridCellReferences none;
  undefined.FindGridCellsOnPolyline(line, none);
  EXPECT_EQ(none.GetCount(), 0);
}

TEST(CGeoGrid, ComparabilityAndAssignment)
{
  CGeoGrid a(0, 0, 0.1, 2, 10, 12, 2, kTwoFields);
  CGeoGrid b(0.0001, 0, 0.1, 2, 10, 12, 2, kTwoFields);
  CGeoGrid c(0, 0, 0.1, 2, 10, 12, 2, kTwoFields, 1.5);
  EXPECT_TRUE(a.IsComparable(&a));
  EXPECT_TRUE(a.IsComparable(&b));
  EXPECT_FALSE(a.IsComparable(&c)); // differs only in scalar Y
  a.SetName(L"north pad");
  a.SetData(4, 5, Cell(9, 9));
  c = a;
  EXPECT_TRUE(a.IsComparable(&c));
  EXPECT_EQ(c.DataCount(), 1u);
  EXPECT_EQ(c.Name(), CString(L"north pad"));
  EXPECT_EQ(c.Created(), a.Created());
  EXPECT_EQ(c.MaxRowDataIndex(5), 4);
  c.SetData(4, 5, nullptr);
  EXPECT_EQ(a.DataCount(), 1u); // the copy has its own cells
}

TEST(CGeoGrid, RotateTurnsTheGridAboutTheWorldOrigin)
{
  CGeoGrid grid(10, 0, 0, 1, 4, 4, 2, kTwoFields);
  grid.SetData(1, 1, Cell(1, 1));
  grid.Rotate(std::numbers::pi / 2);
  EXPECT_NEAR(grid.OriginX(), 0, 1e-12);
  EXPECT_NEAR(grid.OriginY(), -10, 1e-12);
  EXPECT_NEAR(grid.Orientation(), std::numbers::pi / 2, 1e-15);
  // The cell keeps its data and moves with the grid.
  EXPECT_NE(grid.Data(1, 1), nullptr);
  EXPECT_NEAR(grid.GridEasting(1, 1), 1, 1e-12);
  EXPECT_NEAR(grid.GridNorthing(1, 1), -11, 1e-12);
  EXPECT_NEAR(grid.MinNorthing(), -14, 1e-12);
  EXPECT_NEAR(grid.MaxEasting(), 4, 1e-12);
}
