/*
 * Draws single triangles into small float tiles and checks which cells are written and with what
 * height. Cells start with the no-height bit pattern, so a cell counts as written once its bits
 * differ from it.
 */
#include "AsBuiltClientView/RasteriseTriangle.h"
#include "AsBuiltClientView/DesignMesh.h"
#include "AsBuiltCore/InterleavedCellDescription.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

using asbuilt_client_view::DesignMesh;

namespace {

// An edge x edge tile of float cells, each holding no value until drawn.
struct Tile {
  explicit Tile(int edge)
      : edge(edge), cells(std::size_t(edge) * edge, std::bit_cast<float>(asbuilt_core::kNoHeightBits))
  {
  }

  void Draw(const std::vector<std::array<double, 3>>& corners, double cellsPerMeter = 1, int x = 0, int y = 0)
  {
    DesignMesh mesh;
    mesh.vertices = corners;
    mesh.triangles = {{0, 1, 2}};
    // The row pitch is given in bytes, four for each float cell.
    asbuilt_client_view::RasteriseTriangle(
        mesh, 0, x, y, edge, reinterpret_cast<unsigned char*>(cells.data()), edge * 4, cellsPerMeter);
  }
  bool Written(int c, int r) const
  {
    return std::bit_cast<std::uint32_t>(At(c, r)) != asbuilt_core::kNoHeightBits;
  }
  float At(int c, int r) const { return cells[std::size_t(r) * edge + c]; }
  int Count() const
  {
    int n = 0;
    for (int r = 0; r < edge; ++r)
      for (int c = 0; c < edge; ++c)
        n += Written(c, r);
    return n;
  }

  int edge;
  std::vector<float> cells;
};

} // namespace

TEST(RasteriseTriangle, CoversCellsWhoseLowerCornerIsInsideWithTheHeightAtTheirCentre)
{
  // Both windings must give the same cells and heights.
  for (bool reversed : {false, true}) {
    Tile tile(8);
    if (reversed) {
      tile.Draw({{{1, 1, 0}, {1, 5, 0}, {5, 1, 4}}});
    } else {
      tile.Draw({{{1, 1, 0}, {5, 1, 4}, {1, 5, 0}}});
    }
    // The slanted edge is x + y = 6 and its own points are excluded, so row 1 ends at column 4 and
    // row 5 is empty. The left and bottom edges are included.
    const int lastColumn[] = {-1, 4, 3, 2, 1, -1, -1, -1};
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) {
        const bool covered = c >= 1 && c <= lastColumn[r];
        ASSERT_EQ(tile.Written(c, r), covered) << c << "," << r << (reversed ? " reversed" : "");
        if (covered) {
          // The height is x - 1, taken at the centre c + 0.5, hence c - 0.5.
          EXPECT_FLOAT_EQ(tile.At(c, r), float(c) - 0.5f);
        }
      }
  }
}

TEST(RasteriseTriangle, FillsTheLowerLeftHalfOfTheTile)
{
  Tile tile(8);
  tile.Draw({{{0, 0, 0}, {8, 0, 0}, {0, 8, 0}}});
  // Rows of 8, 7 and so on down to 1 cell add up to 36.
  EXPECT_EQ(tile.Count(), 36);
  for (int r = 0; r < 8; ++r)
    EXPECT_TRUE(tile.Written(7 - r, r) && !(r > 0 && tile.Written(8 - r, r))) << r;
}

TEST(RasteriseTriangle, ClipsToTheTile)
{
  struct Case {
    const char* name;
    std::vector<std::array<double, 3>> corners;
    int cells;
  };
  // Clipping a triangle to a square can leave up to seven corners. A count of -1 asks merely for
  // more than 100 cells.
  const Case cases[] = {
      {"outside", {{{20, 20, 1}, {30, 20, 1}, {20, 30, 1}}}, 0},
      {"covers the tile", {{{-100, -100, 12.5}, {100, -100, 12.5}, {0, 200, 12.5}}}, 256},
      {"seven clipped points", {{{-4, 6, 12.5}, {8, -6, 12.5}, {22, 12, 12.5}}}, -1},
      {"zero area", {{{1, 2, 1}, {5, 2, 1}, {9, 2, 1}}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tile tile(16);
    tile.Draw(c.corners);
    if (c.cells >= 0) {
      EXPECT_EQ(tile.Count(), c.cells);
    } else {
      EXPECT_GT(tile.Count(), 100);
    }
    // Triangles that must draw nothing have height 1, so a stray cell of theirs would fail here as
    // well.
    for (float value : tile.cells) {
      if (std::bit_cast<std::uint32_t>(value) != asbuilt_core::kNoHeightBits) {
        ASSERT_EQ(value, 12.5f);
      }
    }
  }
}

TEST(RasteriseTriangle, PlacesTheTileByItsFirstCellAndTheLevelsCellSize)
{
  // Cells of 2 m: the triangle (20..36 m) falls at cells 10..18, that is 2..10 of the tile at 8.
  Tile tile(8);
  // In metres times 0.5 less the tile origin, 20 becomes 10 - 8 = 2 and 36 becomes 18 - 8 = 10,
  // past the last column 7.
  tile.Draw({{{20, 20, 3}, {36, 20, 3}, {20, 36, 3}}}, 0.5, 8, 8);
  EXPECT_TRUE(tile.Written(2, 2));
  EXPECT_FALSE(tile.Written(1, 2));
  EXPECT_FALSE(tile.Written(2, 1));
  EXPECT_TRUE(tile.Written(7, 2));
}
