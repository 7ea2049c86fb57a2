// Geoid files of a few cells, written byte by byte in the file's layout: bilinear interpolation
// inside the grid, cells without data, and a grid wrapping in longitude. The files also seed the
// geoid reader's fuzz target (corpus/morvath-geoid).
#include "TestSupport.h"
#include "morvath/geodetic/CsGeoid.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

using morvath_test::ScratchFolder;

namespace {

struct Grid {
  double south, west, dLat, dLon;
  std::uint32_t rows, cols;
  std::vector<float> values; // row by row from the south
};

template <typename T> void Put(std::string& bytes, T value)
{
  char raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T)); // the test hosts are little-endian, as the file is
  bytes.append(raw, sizeof(T));
}

std::string GeoidBytes(const Grid& grid)
{
  std::string bytes("VGEOID1\0", 8);
  for (double value : {grid.south, grid.west, grid.dLat, grid.dLon})
    Put(bytes, value);
  Put(bytes, grid.rows);
  Put(bytes, grid.cols);
  std::string name("Small"), datum("WGS84");
  name.resize(32, '\0');
  datum.resize(32, '\0');
  bytes += name + datum;
  for (float value : grid.values)
    Put(bytes, value);
  return bytes;
}

// Writes the grid, leaves it as a seed and loads it.
bool Load(const ScratchFolder& folder, const std::string& name, const Grid& grid, qelv::csx::CCsGeoid& geoid)
{
  const std::string bytes = GeoidBytes(grid);
  testsupport::LeaveFuzzSeed("morvath-geoid", name, bytes);
  const auto path = folder.Path() / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return geoid.Load(path.wstring(), L"GeoidGFF", L"");
}

} // namespace

TEST(GeoidGrid, InterpolatesBilinearlyAndRefusesCellsWithoutData)
{
  ScratchFolder folder("geoidgrid");
  Grid grid{40, 5, 1, 2, 3, 4, {}};
  for (std::uint32_t r = 0; r < grid.rows; ++r)
    for (std::uint32_t c = 0; c < grid.cols; ++c)
      grid.values.push_back(float(10 * r + c));
  grid.values[11] = std::numeric_limits<float>::quiet_NaN(); // the north-east corner
  qelv::csx::CCsGeoid geoid;
  ASSERT_TRUE(Load(folder, "small.gff", grid, geoid));
  double n = 0;
  ASSERT_TRUE(geoid.Undulation(41.5, 8, n)); // halfway between rows 1, 2 and columns 1, 2
  EXPECT_DOUBLE_EQ(n, 16.5);
  ASSERT_TRUE(geoid.Undulation(40, 5, n));
  EXPECT_DOUBLE_EQ(n, 0);
  EXPECT_FALSE(geoid.Undulation(39.99, 8, n)) << "south of the grid";
  EXPECT_FALSE(geoid.Undulation(41.5, 11.5, n)) << "next to the cell without data";
  double h = 0;
  ASSERT_TRUE(geoid.OrthometricHeight(41.5, 8, 100, h));
  EXPECT_DOUBLE_EQ(h, 83.5);
}

TEST(GeoidGrid, AGridAroundTheGlobeWrapsInLongitude)
{
  ScratchFolder folder("geoidwrap");
  Grid grid{-10, 0, 10, 90, 2, 4, {0, 1, 2, 3, 0, 1, 2, 3}};
  qelv::csx::CCsGeoid geoid;
  ASSERT_TRUE(Load(folder, "globe.gff", grid, geoid));
  double east = 0, west = 0;
  ASSERT_TRUE(geoid.Undulation(-5, 315, east)); // between the last column and the first
  ASSERT_TRUE(geoid.Undulation(-5, -45, west));
  EXPECT_DOUBLE_EQ(east, 1.5);
  EXPECT_DOUBLE_EQ(west, 1.5);
}

// Regional grids give their west edge either way round the globe (0 to 360 is common in grids
// of the western hemisphere); a longitude counts as the same meridian in either form.
TEST(GeoidGrid, ARegionalGridTakesALongitudeInEitherForm)
{
  ScratchFolder folder("geoideast");
  struct Case {
    double west; // the grid's west edge as the file gives it
    double lon;  // the position's longitude, the other way round
    double expected;
  };
  const Case cases[] = {
      {235, -124, 1.0}, // a grid from 235 to 239 east, asked in degrees west
      {-125, 236, 1.0}, // a grid from 125 west, asked in degrees east
      {178, -180, 2.0}, // a grid across the antimeridian, asked at it from the west
      {-182, 180, 2.0},
  };
  int index = 0;
  for (const Case& c : cases) {
    Grid grid{40, c.west, 1, 1, 2, 5, {0, 1, 2, 3, 4, 0, 1, 2, 3, 4}};
    qelv::csx::CCsGeoid geoid;
    ASSERT_TRUE(Load(folder, "regional" + std::to_string(++index) + ".gff", grid, geoid));
    double n = -1;
    ASSERT_TRUE(geoid.Undulation(40.5, c.lon, n)) << "west " << c.west << ", longitude " << c.lon;
    EXPECT_DOUBLE_EQ(n, c.expected) << "west " << c.west << ", longitude " << c.lon;
    EXPECT_FALSE(geoid.Undulation(40.5, c.west - 1, n)) << "west of the grid";
  }
}

// A position typed on the grid's north or east edge lies there, even where the division by the
// spacing rounds a step past the last row or column: it gets the edge's undulation, while one a
// micro-degree beyond the edge is still outside.
TEST(GeoidGrid, APositionOnTheNorthOrEastEdgeIsInside)
{
  ScratchFolder folder("geoidedge");
  struct Case {
    double south, west, spacing;
    std::uint32_t rows, cols;
    double north, east; // the edges as a user types them
  };
  const Case cases[] = {
      {47.0, 8.0, 0.1, 8, 5, 47.7, 8.4},
      {-34.0, -75.0, 0.1, 2, 3, -33.9, -74.8},
      {45.0, 170.0, 0.1, 2, 4, 45.1, 170.3},
  };
  int index = 0;
  for (const Case& c : cases) {
    Grid grid{c.south, c.west, c.spacing, c.spacing, c.rows, c.cols, {}};
    for (std::uint32_t r = 0; r < c.rows; ++r)
      for (std::uint32_t k = 0; k < c.cols; ++k)
        grid.values.push_back(float(r + 10 * k));
    qelv::csx::CCsGeoid geoid;
    ASSERT_TRUE(Load(folder, "edge" + std::to_string(++index) + ".gff", grid, geoid));
    const double lastRow = c.rows - 1, lastColumn = 10.0 * (c.cols - 1);
    const double mid = c.south + c.spacing / 2;
    double n = -1;
    ASSERT_TRUE(geoid.Undulation(c.north, c.east, n)) << "north-east corner " << c.north << "," << c.east;
    EXPECT_NEAR(n, lastRow + lastColumn, 1e-9);
    ASSERT_TRUE(geoid.Undulation(c.north, c.west, n)) << "north edge " << c.north;
    EXPECT_NEAR(n, lastRow, 1e-9);
    ASSERT_TRUE(geoid.Undulation(mid, c.east, n)) << "east edge " << c.east;
    EXPECT_NEAR(n, 0.5 + lastColumn, 1e-9);
    EXPECT_FALSE(geoid.Undulation(c.north + 1e-6, c.east, n)) << "north of the grid";
    EXPECT_FALSE(geoid.Undulation(mid, c.east + 1e-6, n)) << "east of the grid";
  }
}
