/*
 * Runs the point cloud and TIN mesh rasterizers over a small block of interleaved cells and checks
 * what each cell holds afterwards. Window lays out the cells, fills them with their empty values
 * and asks RasterizerRegistry for the proxy of one update type. A test then builds an update,
 * passes it to Rasterize and reads cells back through Get. CountingTarget stands in for the owner
 * of the raster and shows whether an update was begun and ended. Cells keep their contents between
 * Rasterize calls on one Window, so later checks in a test build on earlier calls.
 */
#include "AsBuiltCore/RasterizeProxyStandalone.h"
#include "AsBuiltCore/CellValue.h"
#include "AsBuiltCore/InterleavedRasterInitialize.h"
#include "AsBuiltCore/IntermediateUpdate.h"
#include "AsBuiltCore/Rasterize.h"
#include "AsBuiltCore/StreamIo.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>
#include <vector>

using namespace asbuilt_core;
using Element = InterleavedCellDescription::CellElement;

namespace {

class CountingTarget : public RasterizeTarget {
public:
  void BeginUpdate(const IntermediateUpdate*, const IntermediateUpdate*) override { ++begun; }
  void BeginBlock(int, int, unsigned char*, int, int) override {}
  void EndBlock(int, int, unsigned char*, int, int, const std::uint64_t* mask) override { masks |= *mask; }
  void EndUpdate(unsigned char*, int, int) override { ++ended; }
  int begun = 0, ended = 0;
  std::uint64_t masks = 0;
};

// A 16 x 16 window of {hght real32, pass uint16, [time uint64]} cells, cell size 1 from (0, 0).
struct Window {
  // The order here matters: the layout gives the stride, the stride sizes the cells, and the cells
  // must hold their empty values before the proxy is handed their address. The description points
  // into the elements vector, so elements must not grow once it is set.
  Window(std::uint32_t typeTag, bool withHeight = true, bool withTime = false)
  {
    if (withHeight)
      elements.push_back({kReal32, 1, 0, FourCC("hght")});
    elements.push_back({kUInt16, 1, 0, FourCC("pass")});
    if (withTime)
      elements.push_back({kUInt64, 1, 0, FourCC("time")});
    InterleavedRaster::ComputeLayout(std::uint32_t(elements.size()), elements.data(), true,
                                     description.stride);
    description.elements = elements.data();
    description.elementCount = std::uint32_t(elements.size());
    cells.resize(16 * 16 * description.stride);
    // Filling the cells first gives untouched heights the kNoHeightBits pattern and untouched
    // passes 0, which the tests rely on to tell a skipped cell from a written one.
    InterleavedRasterInitialize plan;
    InitializeRaster(description, plan);
    InterleavedRasterInitialize::Apply(plan, cells.data(), 16 * 16);
    proxy.reset(RasterizerRegistry().at(typeTag)(&target, 0.0, 0.0, 1.0, description, cells.data(),
                                                 std::int32_t(16 * description.stride), 16, 16));
  }
  // Finds the element by its code and loads from row y, column x at that element's offset. T
  // chooses how the bytes are read: the tests load hght as uint32 to compare the exact empty
  // pattern. An element the window was built without gives T(), so such a read looks like a zero.
  template <typename T> T Get(std::uint32_t fourcc, int x, int y) const
  {
    for (const auto& element : elements)
      if (element.fourcc == fourcc)
        return LoadValue<T>(cells.data() + (y * 16 + x) * description.stride + element.offset);
    return T();
  }
  void SetHeight(int x, int y, float value)
  {
    for (const auto& element : elements)
      if (element.fourcc == FourCC("hght"))
        StoreValue<float>(cells.data() + (y * 16 + x) * description.stride + element.offset, value);
  }

  std::vector<Element> elements;
  InterleavedCellDescription description;
  std::vector<unsigned char> cells;
  CountingTarget target;
  // Declared last so that it is destroyed first, while the target, cells and description it was
  // built from still exist.
  std::unique_ptr<RasterizeProxy> proxy;
};

// One block whose 64 heights run from 100 to 163 row by row, so a height names its entry: column
// 3, row 2 is entry 19 and holds 119. Column and row count cloud cells, not window cells.
IntermediateUpdatePointCloud Cloud(std::int32_t column, std::int32_t row)
{
  IntermediateUpdatePointCloud cloud;
  cloud.cellSize = 1.0;
  IntermediateUpdatePointCloud::Block block;
  block.column = column;
  block.row = row;
  for (int i = 0; i < 64; ++i)
    block.heights[i] = float(100 + i);
  cloud.blocks = {block};
  return cloud;
}

} // namespace

TEST(PointCloudRasterizer, BlockCoversItsEightByEightCells)
{
  Window window(IntermediateUpdatePointCloud::kTypeTag);
  auto cloud = Cloud(0, 0);
  window.proxy->Rasterize(&cloud, &cloud);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      if (x < 8 && y < 8) {
        ASSERT_EQ(window.Get<float>(FourCC("hght"), x, y), float(100 + y * 8 + x)) << x << "," << y;
        ASSERT_EQ(window.Get<std::uint16_t>(FourCC("pass"), x, y), 1);
      } else {
        ASSERT_EQ(window.Get<std::uint32_t>(FourCC("hght"), x, y), kNoHeightBits) << x << "," << y;
      }
    }
  EXPECT_EQ(window.target.begun, 1);
  EXPECT_EQ(window.target.ended, 1);
  EXPECT_EQ(static_cast<RasterizeProxyPointCloud&>(*window.proxy).ChosenForm(),
            RasterizeProxyPointCloud::kCloudHeightPass);
}

TEST(PointCloudRasterizer, DifferentUpdatesEmptyValuesAndOverlaps)
{
  Window window(IntermediateUpdatePointCloud::kTypeTag);
  auto cloud = Cloud(0, 0), other = Cloud(0, 0);
  // The two clouds have equal contents but are different objects, and that is enough for the
  // update not to begin.
  window.proxy->Rasterize(&cloud, &other);
  EXPECT_EQ(window.target.begun, 0);

  // Entry 9 is column 1 of row 1. Copying the bits keeps the pattern exact. This comes before the
  // block is duplicated, so both copies skip cell (1, 1) and its pass count stays 0, while cell
  // (2, 1) is counted twice.
  std::memcpy(&cloud.blocks[0].heights[9], &kNoHeightBits, 4);
  cloud.blocks.push_back(cloud.blocks[0]);
  window.proxy->Rasterize(&cloud, &cloud);
  EXPECT_EQ(window.Get<std::uint32_t>(FourCC("hght"), 1, 1), kNoHeightBits);
  EXPECT_EQ(window.Get<std::uint16_t>(FourCC("pass"), 1, 1), 0);
  EXPECT_EQ(window.Get<std::uint16_t>(FourCC("pass"), 2, 1), 2) << "overlapping blocks write twice";

  // A cloud without blocks still gives one begin and one end, taking both counts from 1 to 2.
  IntermediateUpdatePointCloud empty;
  window.proxy->Rasterize(&empty, &empty);
  EXPECT_EQ(window.target.begun, 2);
  EXPECT_EQ(window.target.ended, 2);
}

TEST(PointCloudRasterizer, LowerOnlyKeepsLowerCells)
{
  Window window(IntermediateUpdatePointCloud::kTypeTag);
  auto cloud = Cloud(0, 0);
  cloud.options = IntermediateUpdatePointCloud::kLowerOnly;
  for (float& h : cloud.blocks[0].heights)
    h = 6;
  cloud.blocks[0].heights[1] = 5;
  cloud.blocks[0].heights[2] = 4;
  // Cells 0 to 2 start at 5 and meet 6, 5 and 4, so just the last one changes. Cell 3 is still
  // empty and takes its 6, because an empty cell has no height to be lower than.
  window.SetHeight(0, 0, 5);
  window.SetHeight(1, 0, 5);
  window.SetHeight(2, 0, 5);
  window.proxy->Rasterize(&cloud, &cloud);
  EXPECT_EQ(window.Get<float>(FourCC("hght"), 0, 0), 5.0f);
  EXPECT_EQ(window.Get<float>(FourCC("hght"), 1, 0), 5.0f);
  EXPECT_EQ(window.Get<float>(FourCC("hght"), 2, 0), 4.0f);
  EXPECT_EQ(window.Get<float>(FourCC("hght"), 3, 0), 6.0f);
}

TEST(PointCloudRasterizer, SmallBlocksReadTheirNearestEntries)
{
  // Blocks of 8 x 0.25 site units span two window cells; their centres sample clamped entries.
  Window window(IntermediateUpdatePointCloud::kTypeTag, true, true);
  // Column and row 16 at cell size 0.25 put the block's corner at (4, 4), the window cell read
  // below. The height is checked only against the block's range, 100 to 163, so the test does not
  // fix which entry is sampled.
  auto cloud = Cloud(16, 16);
  cloud.cellSize = 0.25;
  cloud.timeMs = 1234;
  window.proxy->Rasterize(&cloud, &cloud);
  const float h = window.Get<float>(FourCC("hght"), 4, 4);
  EXPECT_GE(h, 100.0f);
  EXPECT_LE(h, 163.0f);
  EXPECT_EQ(window.Get<std::uint64_t>(FourCC("time"), 4, 4), 1234u);
}

TEST(TinRasterizer, WritesFlagsPassesAndSkipsWhatItCannot)
{
  Window window(IntermediateUpdateTINMesh::kTypeTag);
  IntermediateUpdateTINMesh mesh;
  mesh.vertexOffsets = {{1, 1}, {9, 1}, {1, 9}, {9, 9}};
  mesh.heights = {1, 2, 3, 4};
  // Two triangles (one clockwise), a triangle naming vertex 7 and a trailing index.
  mesh.indices = {0, 1, 2, 3, 2, 1, 0, 7, 1, 3};
  mesh.passValue = 9;
  // With both write flags off the update never begins, even though a pass value is set.
  window.proxy->Rasterize(&mesh, &mesh);
  EXPECT_EQ(window.target.begun, 0) << "nothing to write";
  mesh.writeHeight = mesh.writePass = true;
  window.proxy->Rasterize(&mesh, &mesh);
  EXPECT_EQ(window.target.begun, 1);
  EXPECT_EQ(window.Get<std::uint16_t>(FourCC("pass"), 2, 2), 9);
  // The centre (7.5, 7.5) sums to 15, past the shared diagonal x + y = 10, so this cell belongs to
  // the second triangle. Cell (2, 2) belongs to the first, and (12, 12) lies beyond the vertices
  // at 9.
  EXPECT_EQ(window.Get<std::uint16_t>(FourCC("pass"), 7, 7), 9) << "the clockwise triangle is drawn too";
  EXPECT_EQ(window.Get<std::uint16_t>(FourCC("pass"), 12, 12), 0);
  // The plane through the corners: h = 1 + (x - 1) / 8 + 2 (y - 1) / 8 at cell centres.
  EXPECT_NEAR(window.Get<float>(FourCC("hght"), 2, 2), 1 + 1.5f / 8 + 3.0f / 8, 1e-5);
}

TEST(TinRasterizer, VerticesNotANumberOrFarBeyondTheWindowDrawTheRestOfTheMesh)
{
  // Offsets as a mesh from a peer may carry them: each broken triangle shares an edge with a good
  // one, which is still drawn.
  const float inf = INFINITY;
  const IntermediateUpdateTINMesh::Offset broken[] = {{NAN, 5}, {inf, 5}, {3e38f, -3e38f}, {5, NAN}};
  // A new window for each offset keeps a pass written by one case from satisfying the check of the
  // next. Vertex 3 is the broken one and is named by the second triangle only, so cell (2, 2) must
  // come from the first. With 3e38 and -3e38 the coordinates are finite, but a difference between
  // them no longer fits a float.
  for (const auto& offset : broken) {
    Window window(IntermediateUpdateTINMesh::kTypeTag);
    IntermediateUpdateTINMesh mesh;
    mesh.vertexOffsets = {{1, 1}, {9, 1}, {1, 9}, offset};
    mesh.heights = {1, 1, 1, 1};
    mesh.indices = {0, 1, 2, 1, 3, 2};
    mesh.writePass = true;
    mesh.passValue = 9;
    window.proxy->Rasterize(&mesh, &mesh);
    EXPECT_EQ(window.target.begun, 1);
    EXPECT_EQ(window.target.ended, 1);
    EXPECT_EQ(window.Get<std::uint16_t>(FourCC("pass"), 2, 2), 9);
  }
}
