/*
 * Checks an updater that draws triangle meshes into a layer's cached tiles: the layers it refuses,
 * the triangles it files in its quadtree, and the drawing itself. AddMesh appends to one merged
 * mesh and files triangles by their index there. UpdateTile looks them up through the tree and
 * marks them with a one-byte stamp, so a triangle found in several leaves is drawn once per tile.
 * Construction and filing work with an idle io_context, while drawing needs an open cache and runs
 * on the worker.
 */
#include "AsBuiltClientView/SurfaceUpdaterTin.h"
#include "AsBuiltClientView/tests/support/TinFixtures.h"

#include <gtest/gtest.h>

using namespace asbuilt_client_view;
using namespace asbuilt_view_test;

TEST(SurfaceUpdaterTin, RefusesLayersItCannotDrawInTheOrderOfItsChecks)
{
  struct Case {
    int edge;
    double metersPerCell;
    const char* error;
  };
  // Rows that break several rules fix the order of the checks: 2050 is too large, no multiple of 8
  // and paired with a small cell size, yet the edge limit is reported. The limits themselves pass,
  // as 2048 with 0.02 shows. An edge of 0 gets through the first three checks and is refused by
  // the quadtree.
  const Case cases[] = {
      {2048, 0.02, nullptr},
      {2049, 0.02, "Error: SurfaceUpdaterTin::UpdateTree lock edge too large! Must be <= 2048."},
      {2050, 0.01, "Error: SurfaceUpdaterTin::UpdateTree lock edge too large! Must be <= 2048."},
      {4096, 1.0, "Error: SurfaceUpdaterTin::UpdateTree lock edge too large! Must be <= 2048."},
      {100, 1.0, "Error: Tin Tile width must be a multiple of 8 to be rasterized into"},
      {128, 0.019,
       "Error: SurfaceUpdaterTin::UpdateTree m_metersPerCell too small, may cause integer overflow"},
      {0, 1.0, "IndexQuadTree::ctor() - Invalid min node size"},
  };
  boost::asio::io_context idle;
  SurfaceManager surfaces(idle);
  for (const Case& c : cases) {
    Layer layer(HeightCells(), "a", c.metersPerCell, c.metersPerCell);
    // The edge has to be set before the updater is built, because the constructor is what checks
    // it.
    layer.tileEdge = c.edge;
    if (!c.error) {
      EXPECT_NO_THROW(SurfaceUpdaterTin(surfaces, layer));
      continue;
    }
    try {
      SurfaceUpdaterTin updater(surfaces, layer);
      // Reached when the constructor did not throw; FAIL leaves the test, so the remaining cases
      // are not run.
      FAIL() << c.edge << " " << c.metersPerCell;
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), c.error);
    }
  }
}

TEST(SurfaceUpdaterTin, AppendsMeshesAndFilesOnlyTrianglesItCanPlace)
{
  boost::asio::io_context idle;
  SurfaceManager surfaces(idle);
  Layer layer(HeightCells(), "a", 1.0, 1.0);
  layer.tileEdge = 128;
  SurfaceUpdaterTin updater(surfaces, layer);
  updater.AddMesh(*Square(0, 10, 0, 0));
  DesignMesh second = *Square(300, 310, 0, 0);
  second.vertices.push_back({std::numeric_limits<double>::quiet_NaN(), 0, 0});
  second.vertices.push_back({1e12, 0, 0});
  // The square has vertices 0 to 3, so 4 is the one that is not a number and 5 the one at 1e12,
  // far outside 32-bit cell coordinates at one metre per cell. Index 9 in the last triangle names
  // no vertex at all.
  second.triangles.push_back({0, 1, 4});
  second.triangles.push_back({0, 1, 5});
  second.triangles.push_back({0, 1, 9});
  updater.AddMesh(second);
  // Two triangles from the first square and five from the second mesh: those that cannot be placed
  // stay in the mesh and get a stamp, which keeps triangle and stamp indices aligned. The tree
  // alone leaves them out.
  ASSERT_EQ(updater.Mesh().triangles.size(), 7u);
  // Indices of an added mesh are shifted by the vertices already present, here four, so 0, 1, 2
  // becomes 4, 5, 6.
  EXPECT_EQ(updater.Mesh().triangles[2], (std::array<std::uint32_t, 3>{4, 5, 6}));
  EXPECT_EQ(updater.Stamps().size(), 7u);
  std::multiset<int> filed;
  auto query = updater.Tree().Find(updater.Tree().RootBounds());
  while (query.Next())
    filed.insert(query.Indices().begin(), query.Indices().end());
  // Compared as a set, because a triangle that touches several leaves is returned more than once.
  EXPECT_EQ(std::set<int>(filed.begin(), filed.end()), (std::set<int>{0, 1, 2, 3}));
}

// A triangle far from the others (two thousand million cells east and north) grows the tree to the
// whole width of the cell range; it is filed like any other, with a stamp of its own.
TEST(SurfaceUpdaterTin, FilesATriangleAsFarAsTheCellRangeReaches)
{
  boost::asio::io_context idle;
  SurfaceManager surfaces(idle);
  Layer layer(HeightCells(), "a", 1.0, 1.0);
  layer.tileEdge = 128;
  SurfaceUpdaterTin updater(surfaces, layer);
  updater.AddMesh(*Square(0, 10, 0, 0));
  ASSERT_NO_THROW(updater.AddMesh(*Square(2e9, 2e9 + 10, 0, 0)));
  ASSERT_EQ(updater.Mesh().triangles.size(), 4u);
  EXPECT_EQ(updater.Stamps().size(), 4u);
  std::multiset<int> filed;
  // Two thousand million still fits a signed 32-bit cell coordinate, whose maximum is 2147483647.
  // The query covers the far square alone, so triangles 0 and 1 must not appear.
  auto query = updater.Tree().Find({2000000000, 2000000000, 2000000010, 2000000010});
  while (query.Next())
    filed.insert(query.Indices().begin(), query.Indices().end());
  EXPECT_EQ(std::set<int>(filed.begin(), filed.end()), (std::set<int>{2, 3}));
}

TEST(SurfaceUpdaterTin, DrawsEachTriangleOnceAndWrapsItsStampsAfter255Tiles)
{
  surface_cache_test::TestFolder folder;
  TinStack stack(SmallCache(folder.Base()));
  stack.Open();
  auto layer = stack.Define(kPadLayer);
  auto mesh = Square(-100, 400, 7, 0);
  OnWorker(stack.worker, [&] {
    layer->updater = std::make_shared<SurfaceUpdaterTin>(*stack.surfaces, *layer);
    layer->updater->AddMesh(*mesh);
    // A level-1 tile covers four leaves, which all hold both triangles.
    layer->updater->UpdateTile(0, 0, 1, nullptr);
  });
  EXPECT_EQ(Height(stack.Cell(kPadLayer, 1, 127, 127)), 7.0f);
  const int stamp = OnWorker(stack.worker, [&] {
    // The level-1 tile took stamp 1, so 254 more tiles bring it to 255, the largest value a byte
    // holds.
    for (int i = 1; i < 255; ++i)
      layer->updater->UpdateTile(1280, 1280, 0, nullptr);
    return layer->updater->CurrentStamp();
  });
  EXPECT_EQ(stamp, 255);
  OnWorker(stack.worker, [&] {
    // The 256th tile clears all stamps and starts again at 1. Without the clearing, the triangles
    // drawn under the first stamp 1 would count as already drawn. This tile lies beyond the mesh,
    // which ends at 400, so both stamps stay 0.
    layer->updater->UpdateTile(1280, 1280, 0, nullptr);
    EXPECT_EQ(layer->updater->CurrentStamp(), 1);
    EXPECT_EQ(layer->updater->Stamps(), (std::vector<std::uint8_t>{0, 0}));
    // A level without a surface leaves everything as it is.
    layer->updater->UpdateTile(0, 0, 5, nullptr);
    EXPECT_EQ(layer->updater->CurrentStamp(), 1);
  });
  // With a mesh given, its triangles are drawn whatever the tree holds.
  auto other = Square(0, 50, -2, 0);
  // The given mesh is not added to the updater; OnWorker waits for the job, so the raw pointer
  // stays valid throughout.
  OnWorker(stack.worker, [&] { layer->updater->UpdateTile(0, 0, 0, other.get()); });
  EXPECT_EQ(Height(stack.Cell(kPadLayer, 0, 3, 3)), -2.0f);
}
