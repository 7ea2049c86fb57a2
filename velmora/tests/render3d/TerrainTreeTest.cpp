// The terrain tree: leaves of at most 1024 triangles split at the mean centre along the longer
// ground side, lines filed into the leaves under them, per-leaf meshes that share vertices inside
// a leaf only, and the selection of leaves by a ground rectangle.
#include "velmora/render3d/TerrainTree.h"
#include "velmora/render3d/TerrainMeshBuffer.h"

#include <irrlicht/SMesh.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <set>
#include <vector>

// Named for this file alone: the test program compiles its sources in batches.
namespace terrain_tree_test {

using irr::core::vector3df;
using qelv_3d_render::TerrainMeshBuffer;
using qelv_3d_render::TerrainTree;

using Corners = std::array<std::uint32_t, 3>;

struct Soup {
  std::vector<vector3df> vertices;
  std::vector<Corners> triangles;
};

void Fill(TerrainTree& tree, const Soup& soup)
{
  tree.Reserve(static_cast<std::uint32_t>(soup.triangles.size()),
               static_cast<std::uint32_t>(soup.vertices.size()));
  for (const vector3df& v : soup.vertices)
    tree.AddVertex(v);
  for (const Corners& t : soup.triangles)
    tree.AddTriangle(t[0], t[1], t[2]);
}

// n triangles of their own three corners, triangle i centred at first + i on the long axis (X,
// or Z when alongZ) and at 1/3 on the other; exact in floats so the mean is exact too.
Soup Strip(unsigned n, bool alongZ, float first = 1.0f)
{
  Soup soup;
  for (unsigned i = 0; i < n; ++i) {
    const float c = first + static_cast<float>(i);
    const auto base = static_cast<std::uint32_t>(soup.vertices.size());
    const vector3df corners[3] = {{c - 1, 0, 0}, {c + 1, 0, 0}, {c, 0, 1}};
    for (vector3df v : corners)
      soup.vertices.push_back(alongZ ? vector3df(v.Z, v.Y, v.X) : v);
    soup.triangles.push_back({base, base + 1, base + 2});
  }
  return soup;
}

// A grid of cells x cells squares, each cut into two triangles sharing its diagonal; corners
// are shared by the neighbouring cells.
Soup Grid(unsigned cells, float size = 1.0f)
{
  Soup soup;
  const unsigned side = cells + 1;
  for (unsigned j = 0; j < side; ++j)
    for (unsigned i = 0; i < side; ++i)
      soup.vertices.emplace_back(static_cast<float>(i) * size, static_cast<float>(i + j) * 0.1f,
                                 static_cast<float>(j) * size);
  for (unsigned j = 0; j < cells; ++j)
    for (unsigned i = 0; i < cells; ++i) {
      const std::uint32_t a = j * side + i, b = a + 1, c = a + side, d = c + 1;
      soup.triangles.push_back({a, c, b});
      soup.triangles.push_back({b, c, d});
    }
  return soup;
}

std::vector<const TerrainTree::Node*> Leaves(const TerrainTree& tree)
{
  std::vector<const TerrainTree::Node*> leaves;
  tree.ForEachLeaf([&](const TerrainTree::Node& leaf) { leaves.push_back(&leaf); });
  return leaves;
}

void Build(TerrainTree& tree)
{
  tree.Split();
  tree.BuildMeshes();
  tree.FreeBuildLists();
}

TEST(TerrainTree, SplitsOnlyNodesOverTheLeafLimit)
{
  struct Case {
    unsigned triangles;
    std::size_t leaves;
  };
  for (const Case c : {Case{1, 1}, Case{1024, 1}, Case{1025, 2}, Case{2048, 2}, Case{4100, 8}}) {
    TerrainTree tree;
    Fill(tree, Strip(c.triangles, false));
    Build(tree);
    const auto leaves = Leaves(tree);
    EXPECT_EQ(leaves.size(), c.leaves) << c.triangles << " triangles";
    std::size_t drawn = 0;
    for (const auto* leaf : leaves) {
      ASSERT_EQ(leaf->TriangleMeshes.size(), 1u);
      EXPECT_LE(leaf->TriangleMeshes[0]->Indices.size(), 3u * TerrainTree::kLeafLimit);
      drawn += leaf->TriangleMeshes[0]->Indices.size() / 3;
      EXPECT_FALSE(leaf->Triangles) << "triangle lists are build data";
    }
    EXPECT_EQ(drawn, c.triangles);
    EXPECT_EQ(tree.BuildVertices(), nullptr);
    EXPECT_EQ(tree.BuildIndices(), nullptr);
    EXPECT_EQ(tree.BuildAttributes(), nullptr);
  }
}

// 1025 triangles centred at 1 ... 1025 along one axis: the mean is 513, the centre of one of
// them (triangle 512).
TEST(TerrainTree, SplitsAcrossTheLongerSideAndFilesTheCentreOnTheSplitValue)
{
  struct Case {
    bool alongZ;
    float start;
    float splitX, splitZ;
    std::size_t first, second; // triangles of the two children
    bool onSplitGoesFirst;
  };
  const Case cases[] = {
      // Wider than deep: an X split; the centre on the split value goes to the first child.
      {false, 1, 513.0f, 0.0f, 513, 512, true},
      // Deeper than wide: a Z split; centres greater than the split go first, the one on it second.
      {true, 1, 0.0f, 513.0f, 512, 513, false},
      // Centred on X = 0: still an X split (kept as the least float above 0), not a Z split at 0
      // that would leave every triangle on one side.
      {false, -512, std::numeric_limits<float>::denorm_min(), 0.0f, 513, 512, true},
  };
  for (const Case& c : cases) {
    TerrainTree tree;
    Fill(tree, Strip(1025, c.alongZ, c.start));
    tree.Split();
    const TerrainTree::Node& root = tree.Root();
    ASSERT_FALSE(root.IsLeaf());
    EXPECT_EQ(root.SplitX, c.splitX);
    EXPECT_EQ(root.SplitZ, c.splitZ);
    ASSERT_TRUE(root.First->Triangles && root.Second->Triangles);
    EXPECT_EQ(root.First->Triangles->size(), c.first);
    EXPECT_EQ(root.Second->Triangles->size(), c.second);
    EXPECT_TRUE(root.First->IsLeaf() && root.Second->IsLeaf());
    EXPECT_FALSE(root.Triangles) << "an inner node frees its list";
    // Triangle 512 is the one centred at 513.
    const auto& holder = c.onSplitGoesFirst ? *root.First->Triangles : *root.Second->Triangles;
    EXPECT_NE(std::find(holder.begin(), holder.end(), 512u), holder.end())
        << (c.alongZ ? "Z split" : "X split");
  }
}

TEST(TerrainTree, KeepsBoundsOfTheTrianglesBoxes)
{
  TerrainTree tree;
  Fill(tree, Strip(1025, false));
  tree.Split();
  const TerrainTree::Node& root = tree.Root();
  // A triangle's box is its centre plus and minus half its extent: X c - 1 ... c + 1, and on Z
  // 1/3 - 0.5 ... 1/3 + 0.5 (not the corners' 0 ... 1).
  const float z = 1.0f / 3.0f;
  EXPECT_EQ(root.Bounds, (TerrainTree::Rect{z + 0.5f, z - 0.5f, 0.0f, 1026.0f}));
  EXPECT_EQ(root.First->Bounds, (TerrainTree::Rect{z + 0.5f, z - 0.5f, 0.0f, 514.0f}));
  EXPECT_EQ(root.Second->Bounds, (TerrainTree::Rect{z + 0.5f, z - 0.5f, 513.0f, 1026.0f}));
}

TEST(TerrainTree, SharesVerticesInsideALeafAndDuplicatesThemAcrossLeaves)
{
  // Two triangles sharing an edge: one leaf of four vertices.
  {
    TerrainTree tree;
    Fill(tree, Grid(1));
    Build(tree);
    const auto leaves = Leaves(tree);
    ASSERT_EQ(leaves.size(), 1u);
    const TerrainTree::Mesh& mesh = *leaves[0]->TriangleMeshes[0];
    ASSERT_EQ(mesh.Vertices.size(), 4u);
    EXPECT_EQ(mesh.Indices, (std::vector<irr::u16>{0, 1, 2, 2, 1, 3}));
    // Local vertices in first use: surface points 0, 2, 1, 3 of the 2 x 2 grid.
    const vector3df expected[4] = {{0, 0, 0}, {0, 0.1f, 1}, {1, 0.1f, 0}, {1, 0.2f, 1}};
    for (int i = 0; i < 4; ++i) {
      const irr::video::S3DVertex& v = mesh.Vertices[i];
      EXPECT_EQ(v.Pos, expected[i]) << i;
      EXPECT_EQ(v.Normal, vector3df(0, 0, 0));
      EXPECT_EQ(v.Color.color, 0xFFFFFFFFu);
      EXPECT_EQ(v.TCoords, irr::core::vector2df(expected[i].X * 0.5f, expected[i].Z * 0.5f));
    }
  }
  // A 24 x 24 grid (1152 triangles) is split across Z: the corners on the dividing row are in
  // both leaves, every other corner in one.
  {
    TerrainTree tree;
    const Soup soup = Grid(24);
    Fill(tree, soup);
    Build(tree);
    const auto leaves = Leaves(tree);
    ASSERT_EQ(leaves.size(), 2u);
    std::size_t stored = 0;
    std::vector<std::set<std::pair<float, float>>> seen(2);
    for (int l = 0; l < 2; ++l) {
      const TerrainTree::Mesh& mesh = *leaves[l]->TriangleMeshes[0];
      stored += mesh.Vertices.size();
      for (const auto& v : mesh.Vertices)
        EXPECT_TRUE(seen[l].insert({v.Pos.X, v.Pos.Z}).second) << "a vertex stored twice in one leaf";
      for (irr::u16 i : mesh.Indices)
        ASSERT_LT(i, mesh.Vertices.size());
    }
    std::size_t shared = 0;
    for (const auto& p : seen[0])
      shared += seen[1].count(p);
    EXPECT_EQ(shared, 25u) << "one row of 25 corners lies on both sides";
    EXPECT_EQ(stored, soup.vertices.size() + shared);
  }
}

TEST(TerrainTree, AnEmptySurfaceIsOneLeafThatNoRectangleSelects)
{
  TerrainTree tree;
  Fill(tree, Soup{});
  Build(tree);
  const TerrainTree::Node& root = tree.Root();
  EXPECT_TRUE(root.IsLeaf());
  EXPECT_EQ(root.Bounds, TerrainTree::Rect::Empty());
  tree.CollectVisible({3e38f, -3e38f, -3e38f, 3e38f});
  EXPECT_TRUE(tree.VisibleTriangleMeshes.empty());
  EXPECT_TRUE(tree.VisibleLineMeshes.empty());
}

TEST(TerrainTree, ANodeWhoseTrianglesAllFallToOneChildStaysALeaf)
{
  // 33,000 triangles with the same centre (0, 0): no split can part them. Their 66,001 corners
  // pass what one mesh of 16-bit indices addresses, so the leaf continues in a second mesh.
  Soup soup;
  soup.vertices.emplace_back(0, 0, 0);
  for (std::uint32_t k = 1; k <= 33000; ++k) {
    const auto f = static_cast<float>(k);
    soup.vertices.emplace_back(-f, 0, f);
    soup.vertices.emplace_back(f, 0, -f);
    soup.triangles.push_back({0, 2 * k - 1, 2 * k});
  }
  TerrainTree tree;
  Fill(tree, soup);
  Build(tree);
  ASSERT_TRUE(tree.Root().IsLeaf());
  const auto& meshes = tree.Root().TriangleMeshes;
  ASSERT_EQ(meshes.size(), 2u);
  std::size_t triangles = 0;
  for (const auto& mesh : meshes) {
    EXPECT_LE(mesh->Vertices.size(), TerrainTree::kMaxMeshVertices);
    for (irr::u16 i : mesh->Indices)
      ASSERT_LT(i, mesh->Vertices.size());
    triangles += mesh->Indices.size() / 3;
  }
  EXPECT_EQ(triangles, 33000u);
  EXPECT_EQ(meshes[0]->Vertices.size(), 65535u) << "the first mesh fills up before the second opens";
}

TEST(TerrainTree, FilesLinesIntoTheLeafUnderTheirCentre)
{
  TerrainTree tree;
  Fill(tree, Strip(1025, false)); // X split at 513
  tree.Split();
  tree.LineColor = 0xFF102030u;
  tree.AddLine({100, 1, 0.5f}, {102, 1, 0.5f});  // centre 101: first child
  tree.AddLine({600, 2, 0.0f}, {600, 2, 40.0f}); // centre 600: second, and widens its depth
  tree.AddLine({512, 3, 0.0f}, {514, 3, 0.0f});  // centre on the split value: first
  tree.BuildMeshes();
  tree.FreeBuildLists();
  const TerrainTree::Node& root = tree.Root();
  ASSERT_EQ(root.First->LineMeshes.size(), 1u);
  ASSERT_EQ(root.Second->LineMeshes.size(), 1u);
  const TerrainTree::Mesh& first = *root.First->LineMeshes[0];
  EXPECT_EQ(first.Indices, (std::vector<irr::u16>{0, 1, 2, 3}));
  ASSERT_EQ(first.Vertices.size(), 4u);
  EXPECT_EQ(first.Vertices[0].Pos, vector3df(100, 1, 0.5f));
  EXPECT_EQ(first.Vertices[3].Pos, vector3df(514, 3, 0));
  for (const auto& v : first.Vertices) {
    EXPECT_EQ(v.Color.color, 0xFF102030u);
    EXPECT_EQ(v.Normal, vector3df(0, 0, 0));
    EXPECT_EQ(v.TCoords, irr::core::vector2df(0, 0));
  }
  EXPECT_EQ(root.Second->Bounds.MaxZ, 40.0f);
  EXPECT_EQ(root.Bounds.MaxZ, 40.0f);
  EXPECT_EQ(root.First->Bounds.MaxZ, 1.0f / 3.0f + 0.5f);

  tree.LineColor = 0xFFFFFF00u;
  tree.SetLineColor();
  for (const auto* leaf : {root.First.get(), root.Second.get()})
    for (const auto& v : leaf->LineMeshes[0]->Vertices)
      EXPECT_EQ(v.Color.color, 0xFFFFFF00u);
}

TEST(TerrainTree, SelectsTheLeavesARectangleMeets)
{
  TerrainTree tree;
  Fill(tree, Strip(1025, false)); // leaves X 0 ... 514 and 513 ... 1026, Z -1/6 ... 5/6
  tree.Split();
  tree.AddLine({600, 0, 0.5f}, {601, 0, 0.5f}); // only the second leaf has lines
  tree.BuildMeshes();
  tree.FreeBuildLists();
  const TerrainTree::Node& root = tree.Root();
  EXPECT_TRUE(root.First->LineMeshes.empty()) << "a leaf without lines has no line mesh";
  TerrainTree::Mesh* first = root.First->TriangleMeshes[0].get();
  TerrainTree::Mesh* second = root.Second->TriangleMeshes[0].get();
  TerrainTree::Mesh* lines = root.Second->LineMeshes[0].get();

  struct Case {
    const char* what;
    TerrainTree::Rect rect; // largest Z, smallest Z, smallest X, largest X
    std::vector<TerrainTree::Mesh*> triangles, lines;
  };
  const Case cases[] = {
      {"over the first leaf only", {0.5f, 0.2f, 10, 20}, {first}, {}},
      {"over the second leaf only", {0.5f, 0.2f, 700, 800}, {second}, {lines}},
      {"over both", {0.5f, 0.2f, 500, 520}, {first, second}, {lines}},
      {"touching the last edge", {5, 0.5f, 1026, 1100}, {second}, {lines}},
      {"touching the first edge", {0, -5, -10, 0}, {first}, {}},
      {"beyond the last edge", {0.5f, 0.2f, 1026.5f, 1100}, {}, {}},
      {"in front", {-0.5f, -2, 0, 1026}, {}, {}},
      {"behind", {3, 1.5f, 0, 1026}, {}, {}},
  };
  for (const Case& c : cases) {
    tree.ClearVisible();
    tree.CollectVisible(c.rect);
    EXPECT_EQ(tree.VisibleTriangleMeshes, c.triangles) << c.what;
    EXPECT_EQ(tree.VisibleLineMeshes, c.lines) << c.what;
  }
}

TEST(TerrainTree, ALineListContinuesInAFurtherMeshBeforeItsIndicesWrap)
{
  TerrainTree::MeshList list;
  const irr::video::S3DVertex a({0, 0, 0}, {0, 0, 0}, 0xFFFFFFFF, {0, 0});
  const irr::video::S3DVertex b({1, 0, 0}, {0, 0, 0}, 0xFFFFFFFF, {0, 0});
  for (int i = 0; i < 32769; ++i)
    TerrainTree::AppendLine(list, a, b);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->Vertices.size(), 65536u);
  EXPECT_EQ(list[0]->Indices.back(), 65535u);
  EXPECT_EQ(list[1]->Vertices.size(), 2u);
  EXPECT_EQ(list[1]->Indices, (std::vector<irr::u16>{0, 1}));
}

TEST(TerrainTree, LendsEachLeafMeshToTheEngineAsABufferTheMeshHolds)
{
  TerrainTree tree;
  Fill(tree, Grid(24));
  Build(tree);
  auto* mesh = new irr::scene::SMesh();
  tree.AddMeshBuffers(*mesh);
  const auto leaves = Leaves(tree);
  ASSERT_EQ(mesh->getMeshBufferCount(), leaves.size());
  for (irr::u32 i = 0; i < mesh->getMeshBufferCount(); ++i) {
    auto* buffer = static_cast<TerrainMeshBuffer*>(mesh->getMeshBuffer(i));
    EXPECT_EQ(buffer->getReferenceCount(), 1) << "the mesh holds the only reference";
    const TerrainTree::Mesh& leafMesh = *leaves[i]->TriangleMeshes[0];
    EXPECT_EQ(buffer->Mesh(), &leafMesh) << "in tree order";
    EXPECT_EQ(buffer->getVertexCount(), leafMesh.Vertices.size());
    EXPECT_EQ(buffer->getIndexCount(), leafMesh.Indices.size());
    EXPECT_EQ(buffer->getVertexType(), irr::video::EVT_STANDARD);
    EXPECT_EQ(buffer->getIndexType(), irr::video::EIT_16BIT);
    EXPECT_EQ(buffer->getPosition(2), leafMesh.Vertices[2].Pos);
    irr::core::aabbox3df box(leafMesh.Vertices[0].Pos);
    for (const auto& v : leafMesh.Vertices)
      box.addInternalPoint(v.Pos);
    EXPECT_EQ(buffer->getBoundingBox().MinEdge, box.MinEdge);
    EXPECT_EQ(buffer->getBoundingBox().MaxEdge, box.MaxEdge);
    const irr::u32 before = buffer->getVertexCount();
    buffer->append(buffer);
    EXPECT_EQ(buffer->getVertexCount(), before) << "appending does nothing";
  }
  EXPECT_EQ(&mesh->getMeshBuffer(0)->getMaterial(), &mesh->getMeshBuffer(1)->getMaterial());
  mesh->drop();

  TerrainTree::Mesh empty;
  TerrainMeshBuffer adapter(&empty);
  EXPECT_EQ(adapter.getBoundingBox().MinEdge, vector3df(0, 0, 0));
  EXPECT_EQ(adapter.getBoundingBox().MaxEdge, vector3df(0, 0, 0));
}

} // namespace terrain_tree_test
