/*
 * Checks the clipping and scan conversion of polygons, triangles and subdivided quads cell by
 * cell. Window owns a plain grid of floats with a count for each cell, and Recorder serves as both
 * the block target and the cell update, so one object sees block calls and cell writes alike. The
 * main rule under test is coverage: shapes that share an edge must together write a cell once,
 * with no gap or double write. The rest pins down block masks, interpolated heights and input that
 * is degenerate or not finite.
 */
#include "AsBuiltCore/Rasterize.h"
#include "AsBuiltCore/ClipRect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

using namespace asbuilt_core;

namespace {

// A window of width x height cells of one float each, counting the updates of every cell.
struct Window {
  Window(std::uint32_t width, std::uint32_t height) : cells(width * height, 0.0f), counts(width * height, 0)
  {
    // Cells are tightly packed floats, 4 bytes apart with width * 4 bytes to a row. The view
    // points into the cells vector, so that vector must keep its size afterwards.
    view = {reinterpret_cast<unsigned char*>(cells.data()), 4, std::int32_t(width * 4), width, height};
  }
  std::vector<float> cells;
  std::vector<int> counts;
  RasterView view;
};

class Recorder : public RasterizeTarget, public CellUpdate {
public:
  explicit Recorder(Window& window) : m_window(window) {}
  void BeginUpdate(const IntermediateUpdate*, const IntermediateUpdate*) override {}
  void BeginBlock(int bx, int by, unsigned char* blockCells, int rowStride, int cellStride) override
  {
    ++begun;
    // The block pointer must be the address of the block's first cell, and blocks start at
    // multiples of 8 in both directions.
    EXPECT_EQ(blockCells, m_window.view.cells + by * rowStride + bx * cellStride);
    EXPECT_EQ(bx % 8, 0);
    EXPECT_EQ(by % 8, 0);
  }
  void EndBlock(int bx, int by, unsigned char*, int, int, const std::uint64_t* mask) override
  {
    ++ended;
    // Two triangles can touch the same block, each with its own mask, so the masks are merged. A
    // block seen for the first time starts from 0.
    masks[{bx, by}] |= *mask;
  }
  void EndUpdate(unsigned char*, int, int) override {}
  bool Update(unsigned char* cell, float z) override
  {
    // The byte distance from the first cell divided by 4 gives the row-major index. In a window 16
    // wide, cell (11, 10) is 171.
    auto index = (cell - m_window.view.cells) / 4;
    EXPECT_GE(index, 0);
    EXPECT_LT(std::size_t(index), m_window.cells.size());
    ++m_window.counts[index];
    m_window.cells[index] = z;
    zs.push_back(z);
    return true;
  }

  int begun = 0;
  int ended = 0;
  std::map<std::pair<int, int>, std::uint64_t> masks;
  std::vector<float> zs;

private:
  Window& m_window;
};

} // namespace

TEST(ClipPolygonToRect, WindowSquareComesOutRotated)
{
  ClipRect clip(16, 16);
  const float square[4][2] = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
  const float heights[4] = {1, 2, 3, 4};
  ASSERT_EQ(ClipPolygonToRect(square, heights, 4, clip), 4);
  // The output starts at the second input corner, (16, 0), and keeps the cyclic order. Attributes
  // move with their points, so the first one is 2, the height of that corner.
  const float expected[4][2] = {{16, 0}, {16, 16}, {0, 16}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(clip.ResultPoints()[i][0], expected[i][0]) << i;
    EXPECT_EQ(clip.ResultPoints()[i][1], expected[i][1]) << i;
  }
  EXPECT_EQ(clip.ResultAttributes()[0], 2.0f);
}

TEST(ClipPolygonToRect, InsidePolygonKeepsItsOrderAndCutsInterpolate)
{
  ClipRect clip(10, 10);
  const float inside[4][2] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}};
  const float heights[4] = {1, 2, 3, 4};
  ASSERT_EQ(ClipPolygonToRect(inside, heights, 4, clip), 4);
  EXPECT_EQ(clip.ResultPoints()[0][0], 1.0f);
  EXPECT_EQ(clip.ResultPoints()[0][1], 1.0f);

  // Corner 0 lies 2 units left of the window on edges that span 10 units in x, so both cuts at x =
  // 0 fall at 2 / 10 of the way from 0 to 10 and give 2. One corner is replaced by two cuts, hence
  // four points.
  const float triangle[3][2] = {{-2, 5}, {8, 5}, {8, 9}};
  const float values[3] = {0, 10, 10};
  int count = ClipTriangleToRect(triangle, clip, values);
  ASSERT_EQ(count, 4);
  bool cutAtZero = false;
  for (int i = 0; i < count; ++i)
    if (clip.ResultPoints()[i][0] == 0.0f) {
      cutAtZero = true;
      EXPECT_FLOAT_EQ(clip.ResultAttributes()[i], 2.0f);
    }
  EXPECT_TRUE(cutAtZero);

  const float outside[3][2] = {{-5, -5}, {-1, -5}, {-1, -1}};
  EXPECT_EQ(ClipTriangleToRect(outside, clip, values), 0);
}

TEST(RasterizePolygon, WindowSquareCoversEveryCellOnce)
{
  Window window(16, 16);
  Recorder recorder(window);
  ClipRect clip(16, 16);
  // Either diagonal of this square runs through cell centres, such as (0.5, 0.5) or (0.5, 15.5).
  // Those cells lie on the edge of both triangles and must go to exactly one of them.
  const float square[4][2] = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
  const float heights[4] = {5, 5, 5, 5};
  RasterizePolygon(square, heights, window.view, clip, recorder, recorder);
  for (std::size_t i = 0; i < window.counts.size(); ++i)
    ASSERT_EQ(window.counts[i], 1) << "cell " << i % 16 << "," << i / 16;
  EXPECT_EQ(recorder.begun, recorder.ended);
  for (auto [block, mask] : recorder.masks)
    EXPECT_EQ(mask, ~std::uint64_t(0));
}

TEST(RasterizePolygon, OutsideWindowTouchesNothing)
{
  Window window(16, 16);
  Recorder recorder(window);
  ClipRect clip(16, 16);
  const float outside[4][2] = {{20, 20}, {30, 20}, {30, 30}, {20, 30}};
  const float heights[4] = {1, 1, 1, 1};
  RasterizePolygon(outside, heights, window.view, clip, recorder, recorder);
  EXPECT_EQ(recorder.begun, 0);
  EXPECT_TRUE(recorder.zs.empty());
}

TEST(RasterizePolygon, SliversAndCoincidentPointsAreSkipped)
{
  Window window(16, 16);
  Recorder recorder(window);
  ClipRect clip(16, 16);
  // Doubled area 0.0009: cross squared is below 1e-6.
  const float sliver[4][2] = {{1, 1}, {10, 1}, {10, 1.0001f}, {1, 1}};
  const float heights[4] = {1, 1, 1, 1};
  RasterizePolygon(sliver, heights, window.view, clip, recorder, recorder);
  const float point[4][2] = {{3, 3}, {3, 3}, {3, 3.0000005f}, {3, 3}};
  RasterizePolygon(point, heights, window.view, clip, recorder, recorder);
  EXPECT_EQ(recorder.begun, 0);
}

TEST(RasterizePolygon, CornersNotANumberOrBeyondFloatsDrawOnlyTheirFiniteTriangles)
{
  // Such corners come out of the clip as points that are not a number; their triangles have no
  // cells to scan.
  const float inf = INFINITY;
  const float polygons[][4][2] = {{{2, 2}, {2, 4}, {inf, 4}, {inf, 2}},
                                  {{2, 2}, {2, 4}, {3e38f, 4}, {-3e38f, 2}},
                                  {{2, 2}, {2, 4}, {NAN, 4}, {5, 2}},
                                  {{NAN, NAN}, {NAN, NAN}, {NAN, NAN}, {NAN, NAN}}};
  const float heights[4] = {1, 1, 1, 1};
  for (const auto& polygon : polygons) {
    Window window(16, 16);
    Recorder recorder(window);
    ClipRect clip(16, 16);
    RasterizePolygon(polygon, heights, window.view, clip, recorder, recorder);
    EXPECT_EQ(recorder.begun, recorder.ended);
    // At most one write is required, not exactly one: the finite part of a polygon may be drawn,
    // but no cell may be written twice.
    for (std::size_t i = 0; i < window.counts.size(); ++i)
      ASSERT_LE(window.counts[i], 1) << "cell " << i % 16 << "," << i / 16;
  }

  Window window(16, 16);
  Recorder recorder(window);
  // These calls go straight to RasterizeTriangle, so the broken corners reach the scan without
  // passing through the clip.
  const float v0[2] = {2, 2}, va[2] = {NAN, 2}, vb[2] = {2, 9}, far[2] = {inf, 9};
  RasterizeTriangle(v0, va, vb, 1, 1, 1, window.view, recorder, recorder);
  RasterizeTriangle(v0, far, vb, 1, 1, 1, window.view, recorder, recorder);
  EXPECT_EQ(recorder.begun, 0);
}

TEST(RasterizeTriangle, HeightsStayWithinTheCorners)
{
  Window window(24, 24);
  Recorder recorder(window);
  const float v0[2] = {1.3f, 2.1f}, va[2] = {20.7f, 3.9f}, vb[2] = {6.2f, 21.4f};
  RasterizeTriangle(v0, va, vb, 1, 2, 3, window.view, recorder, recorder);
  ASSERT_FALSE(recorder.zs.empty());
  // The bounds have no tolerance: rounding in the interpolation must not push a height outside the
  // corner values 1 to 3, even at cells near an edge.
  for (float z : recorder.zs) {
    EXPECT_GE(z, 1.0f);
    EXPECT_LE(z, 3.0f);
  }
}

TEST(RasterizeTriangle, MaskBitOfACellIsEightRowsPlusColumn)
{
  Window window(16, 16);
  Recorder recorder(window);
  // A small triangle around the sample of cell (11, 10): bx = 8, by = 8.
  const float v0[2] = {10.8f, 9.8f}, va[2] = {11.6f, 9.8f}, vb[2] = {10.8f, 10.6f};
  RasterizeTriangle(v0, va, vb, 0, 0, 0, window.view, recorder, recorder);
  ASSERT_EQ(recorder.zs.size(), 1u);
  EXPECT_EQ(window.counts[10 * 16 + 11], 1);
  EXPECT_EQ((recorder.masks[{8, 8}]), std::uint64_t(1) << 19);
}

TEST(RasterizeTriangle, BlocksPastTheWindowGiveNoCellsOutsideIt)
{
  Window window(10, 10);
  Recorder recorder(window);
  ClipRect clip(10, 10);
  const float square[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const float heights[4] = {1, 1, 1, 1};
  RasterizePolygon(square, heights, window.view, clip, recorder, recorder);
  for (std::size_t i = 0; i < window.counts.size(); ++i)
    ASSERT_EQ(window.counts[i], 1) << i;
  // The blocks starting at 8 reach to 16, past the window edge at 10. In them only columns and
  // rows 0 and 1 of the block may have bits set.
  for (auto [block, mask] : recorder.masks)
    for (int bit = 0; bit < 64; ++bit)
      if (mask >> bit & 1) {
        EXPECT_LT(block.first + bit % 8, 10);
        EXPECT_LT(block.second + bit / 8, 10);
      }
}

TEST(RasterizeQuadSubdivided, OneDivisionPerEightCellsUpToTen)
{
  // Sides q0-q1 20 and q3-q2 12 cells long, q0-q3 100 and q1-q2 80.
  const float quad[4][2] = {{0, 0}, {20, 0}, {16, 80}, {4, 100}};
  int n1 = 0, n2 = 0;
  // The side q0-q1 gives 20 / 8 = 2.5, cut down to 2. The long sides give 10 or more and are held
  // at 10.
  QuadSubdivisions(quad, n1, n2);
  EXPECT_EQ(n1, 2);
  EXPECT_EQ(n2, 10);
  const float tiny[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // A side of 1 cell gives 0 after the division and is raised to 1, so a quad always has at least
  // one part. A side whose length is not a number also ends at 1.
  QuadSubdivisions(tiny, n1, n2);
  EXPECT_EQ(n1, 1);
  EXPECT_EQ(n2, 1);
  const float broken[4][2] = {{0, 0}, {NAN, 0}, {1, 1}, {0, 1}};
  QuadSubdivisions(broken, n1, n2);
  EXPECT_EQ(n1, 1);
}

TEST(RasterizeQuadSubdivided, SubQuadsShareCornersAndCoverOnce)
{
  Window window(40, 40);
  Recorder recorder(window);
  ClipRect clip(40, 40);
  // Sides of 40 cells give 5 divisions each way, so this covers the seams between 25 sub-quads as
  // well as the diagonals inside them.
  const float quad[4][2] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
  const float heights[4] = {0, 4, 8, 4};
  RasterizeQuadSubdivided(quad, heights, window.view, clip, recorder, recorder);
  for (std::size_t i = 0; i < window.counts.size(); ++i)
    ASSERT_EQ(window.counts[i], 1) << "cell " << i % 40 << "," << i / 40;
  // The height plane: cell centre (x + 0.5, y + 0.5) -> 0.1 (x + 0.5) + 0.1 (y + 0.5).
  EXPECT_NEAR(window.cells[20 * 40 + 10], 0.1f * 10.5f + 0.1f * 20.5f, 1e-4);
}
