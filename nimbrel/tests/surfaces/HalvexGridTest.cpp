// The grid result class: its geometry, cell data in the argument order of its operations, empty
// cells, 16-bit dimensions, deep copies and the GD3 file both ways.
#include "nimbrel/HalvexGrid.h"

#include "tessam/GeoZGrid.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <chrono>

// Helpers of their own: the surface tests are built as one unit.
namespace halvexgridtest {

using Nimbrel::HalvexGrid;

namespace {

// GetCellElevation returns this marker for a cell that holds nothing, while GetCellData fills
// FLT_MAX, so a check must use the marker of the call it tests. Compare it as a double: the value
// is too small for a float and would become 0.
constexpr double kGridUnset = 2e-308;

// A time the grid keeps exactly: on its 10 ms steps, a little after the grid was made.
std::uint64_t GridTime(const HalvexGrid& grid, std::uint64_t hundredths)
{
  // The result is tied to this grid's creation time: 1234 gives Created() + 12340. A time made
  // from another grid object may differ.
  return grid.Grid()->Created() + 10 * hundredths;
}

struct StoredCell {
  float elevation = 0;
  unsigned flags = 0, passCount = 0;
  std::uint64_t time = 0;
  float change = 0;
  bool held = false;
};

StoredCell ReadCell(HalvexGrid& grid, unsigned short column, unsigned short row)
{
  StoredCell c;
  // Elevation and change are both float, flags and pass count both unsigned, so swapping either
  // pair would still compile. Tests therefore store different values in them.
  c.held = grid.GetCellData(column, row, &c.elevation, &c.flags, &c.passCount, &c.time, &c.change);
  return c;
}

} // namespace

TEST(HalvexGrid, ConstructorSizesTheGrid)
{
  HalvexGrid grid(1000.5, 2000.25, 0.3, 0.5, 40, 30);
  ASSERT_NE(nullptr, grid.Grid());
  EXPECT_EQ(1000.5, grid.OriginX());
  EXPECT_EQ(2000.25, grid.OriginY());
  EXPECT_EQ(0.3, grid.Orientation());
  EXPECT_EQ(0.5, grid.Interval());
  EXPECT_EQ(40, grid.DimensionX());
  EXPECT_EQ(30, grid.DimensionY());
  EXPECT_EQ(1.0, grid.Grid()->ScalarY());
  EXPECT_EQ(0.0, grid.Grid()->StaggerX());

  // A default-constructed object already owns a grid with no columns, and SetGrid can size it
  // later.
  HalvexGrid plain;
  ASSERT_NE(nullptr, plain.Grid());
  EXPECT_EQ(0, plain.DimensionX());
  ASSERT_TRUE(plain.SetGrid(-5.0, -6.0, 0.0, 2.0, 3, 4));
  EXPECT_EQ(-5.0, plain.OriginX());
  EXPECT_EQ(3, plain.DimensionX());
  EXPECT_EQ(4, plain.DimensionY());
}

TEST(HalvexGrid, CellWithoutDataReadsAsEmpty)
{
  HalvexGrid grid(0, 0, 0, 1.0, 10, 10);
  struct Case {
    const char* what;
    unsigned short column, row;
  };
  // Valid indexes run from 0 to 9, so column 10 is the first one outside, and 65535 is the largest
  // row the argument type can carry.
  for (const Case& c :
       {Case{"never written", 3, 4}, Case{"beyond the columns", 10, 0}, Case{"beyond the rows", 0, 65535}}) {
    // The outputs start with values no empty cell gives, which proves that a failed read
    // overwrites them. ReadCell would not show this, because its zeros match the expected flags,
    // pass count and time.
    StoredCell preset;
    preset.elevation = 1;
    preset.flags = preset.passCount = 5;
    preset.time = 5;
    preset.change = 1;
    StoredCell cell = preset;
    cell.held = grid.GetCellData(c.column, c.row, &cell.elevation, &cell.flags, &cell.passCount, &cell.time,
                                 &cell.change);
    EXPECT_FALSE(cell.held) << c.what;
    EXPECT_EQ(FLT_MAX, cell.elevation) << c.what;
    EXPECT_EQ(3.4028235e38f, cell.elevation) << c.what;
    EXPECT_EQ(0u, cell.flags) << c.what;
    EXPECT_EQ(0u, cell.passCount) << c.what;
    EXPECT_EQ(0u, cell.time) << c.what;
    EXPECT_EQ(FLT_MAX, cell.change) << c.what;
    EXPECT_EQ(kGridUnset, grid.GetCellElevation(c.column, c.row)) << c.what;
  }
  // Null pointers are skipped.
  EXPECT_FALSE(grid.GetCellData(3, 4, nullptr, nullptr, nullptr, nullptr, nullptr));
}

TEST(HalvexGrid, CellDataComesBackInArgumentOrder)
{
  HalvexGrid grid(100, 200, 0, 0.5, 20, 20);
  // Both floats are exact in binary, so they can be compared for equality after widening to
  // double, as with 12.25 below.
  const float elevation = 12.25f, change = -0.5f;
  const unsigned flags = 0x21, passes = 3;
  const std::uint64_t time = GridTime(grid, 1234);
  ASSERT_TRUE(grid.SetCellData(2, 7, &elevation, &flags, &passes, &time, &change));
  const StoredCell cell = ReadCell(grid, 2, 7);
  EXPECT_TRUE(cell.held);
  EXPECT_EQ(elevation, cell.elevation);
  EXPECT_EQ(flags, cell.flags);
  EXPECT_EQ(passes, cell.passCount);
  EXPECT_EQ(time, cell.time);
  EXPECT_EQ(change, cell.change);
  EXPECT_EQ(12.25, grid.GetCellElevation(2, 7));
  EXPECT_FALSE(ReadCell(grid, 7, 2).held); // column and row not swapped

  // Null pointers give the grid's defaults: no flags or passes, no change.
  const float other = 8.0f;
  ASSERT_TRUE(grid.SetCellData(3, 3, &other, nullptr, nullptr, &time, nullptr));
  const StoredCell defaults = ReadCell(grid, 3, 3);
  EXPECT_TRUE(defaults.held);
  EXPECT_EQ(0u, defaults.flags);
  EXPECT_EQ(0u, defaults.passCount);
  EXPECT_EQ(FLT_MAX, defaults.change);
  // Two cells hold data here, 12.25 and 8.0, so the range covers just those and no empty-cell
  // marker enters it.
  EXPECT_EQ(8.0, grid.MinElevation());
  EXPECT_EQ(12.25, grid.MaxElevation());

  // With 20 columns the last index is 19; a write outside the grid returns false.
  EXPECT_FALSE(grid.SetCellData(20, 0, &other, nullptr, nullptr, nullptr, nullptr));

  grid.Reset();
  EXPECT_FALSE(ReadCell(grid, 2, 7).held);
  EXPECT_EQ(20, grid.DimensionX()); // the grid keeps its size
  EXPECT_EQ(100.0, grid.OriginX());
}

TEST(HalvexGrid, DimensionsAreCutToSixteenBits)
{
  HalvexGrid grid;
  struct Case {
    int columns, rows;
    unsigned short x, y;
  };
  // The accessors keep the low 16 bits of the count: 70000 - 65536 = 4464, and 65536 becomes 0. A
  // reported dimension of 0 therefore does not prove that the grid is empty.
  for (const Case& c :
       {Case{65535, 2, 65535, 2}, Case{65536, 3, 0, 3}, Case{70000, 1, 4464, 1}, Case{2, 65537, 2, 1}}) {
    // Sizing goes through the wrapped grid because its counts are int here; an unsigned short
    // argument would already have cut them.
    ASSERT_TRUE(grid.Grid()->SetGrid(0, 0, 0, 1.0, c.columns, c.rows)) << c.columns;
    EXPECT_EQ(c.x, grid.DimensionX()) << c.columns;
    EXPECT_EQ(c.y, grid.DimensionY()) << c.rows;
  }
}

TEST(HalvexGrid, CopiesOwnTheirGrids)
{
  HalvexGrid source(10, 20, 0, 1.0, 5, 5);
  source.SetName(L"Source");
  const float one = 1.0f, two = 2.0f;
  ASSERT_TRUE(source.SetCellData(1, 1, &one, nullptr, nullptr, nullptr, nullptr));

  HalvexGrid copy(source);
  ASSERT_NE(source.Grid(), copy.Grid());
  EXPECT_EQ(1.0, copy.GetCellElevation(1, 1));
  EXPECT_EQ(CString(L"Source"), copy.Name());
  // From here the copy changes a shared cell, a new cell, the name and the geometry. Each has a
  // matching check on the source at the end, so any shared state shows up there.
  ASSERT_TRUE(copy.SetCellData(1, 1, &two, nullptr, nullptr, nullptr, nullptr));
  ASSERT_TRUE(copy.SetCellData(2, 2, &two, nullptr, nullptr, nullptr, nullptr));
  copy.SetName(L"Copy");
  ASSERT_TRUE(copy.SetGrid(0, 0, 0, 2.0, 3, 3));

  HalvexGrid assigned;
  assigned = source;
  ASSERT_NE(source.Grid(), assigned.Grid());
  // Clearing the assigned object must not clear the source's cell (1, 1), which is still expected
  // to read 1.0.
  assigned.Reset();
  assigned.SetName(L"Assigned");

  EXPECT_EQ(1.0, source.GetCellElevation(1, 1));
  EXPECT_EQ(kGridUnset, source.GetCellElevation(2, 2));
  EXPECT_EQ(CString(L"Source"), source.Name());
  EXPECT_EQ(5, source.DimensionX());
  EXPECT_EQ(1.0, source.Interval());
}

TEST(HalvexGrid, FileRoundTripKeepsGeometryNameAndCells)
{
  testsupport::TempFolder folder("halvexgrid");
  const std::wstring path = (folder.Path() / "asbuilt.gd3").wstring();
  HalvexGrid grid(651234.5, 7123456.25, 0.25, 0.5, 300, 200);
  grid.SetName(L"As built");
  struct Value {
    unsigned short column, row;
    float elevation, change;
    unsigned flags, passes;
    std::uint64_t hundredths;
  };
  // The cells include the first and the last of the 300 x 200 grid, where an index or size error
  // in the file would show. The first one stores FLT_MAX as its change, so that marker must
  // survive the file too.
  const Value values[] = {{0, 0, 101.5f, FLT_MAX, 0, 1, 10},
                          {299, 199, 99.25f, -0.75f, 4, 7, 20},
                          {150, 3, 100.0f, 0.125f, 1, 2, 30}};
  for (const Value& v : values) {
    const std::uint64_t time = GridTime(grid, v.hundredths);
    ASSERT_TRUE(grid.SetCellData(v.column, v.row, &v.elevation, &v.flags, &v.passes, &time, &v.change));
  }
  ASSERT_TRUE(grid.Write(path.c_str()));

  HalvexGrid read;
  ASSERT_TRUE(read.Read(path.c_str()));
  EXPECT_EQ(CString(L"As built"), read.Name());
  EXPECT_DOUBLE_EQ(651234.5, read.OriginX());
  EXPECT_DOUBLE_EQ(7123456.25, read.OriginY());
  EXPECT_DOUBLE_EQ(0.25, read.Orientation());
  EXPECT_EQ(0.5, read.Interval());
  EXPECT_EQ(300, read.DimensionX());
  EXPECT_EQ(200, read.DimensionY());
  // Only the three written cells count as data out of 60000, so empty ones must not come back as
  // held.
  EXPECT_EQ(3u, read.Grid()->DataCount());
  for (const Value& v : values) {
    const StoredCell cell = ReadCell(read, v.column, v.row);
    EXPECT_TRUE(cell.held) << v.column;
    EXPECT_EQ(v.elevation, cell.elevation) << v.column;
    EXPECT_EQ(v.change, cell.change) << v.column;
    EXPECT_EQ(v.flags, cell.flags) << v.column;
    EXPECT_EQ(v.passes, cell.passCount) << v.column;
    // The expected time comes from the grid that was written, so the file has to preserve absolute
    // times, whatever creation time the reading object began with.
    EXPECT_EQ(GridTime(grid, v.hundredths), cell.time) << v.column;
  }
  EXPECT_EQ(99.25, read.MinElevation());
  EXPECT_EQ(101.5, read.MaxElevation());

  EXPECT_FALSE(read.Read((folder.Path() / "missing.gd3").wstring().c_str()));
  // The parent folder does not exist, so the write must report failure through its return value.
  EXPECT_FALSE(grid.Write((folder.Path() / "no folder" / "x.gd3").wstring().c_str()));
}

} // namespace halvexgridtest
