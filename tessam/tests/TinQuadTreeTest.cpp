#include "tessam/TinQuadTree.h"

#include "TinTestSupport.h"

#include <gtest/gtest.h>

#include "tessam/GeoTINIterator.h"

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

namespace {

// Five small triangles: one near each corner of a 0..100 square, one more near the bottom-left
// corner (so the bottom-left quadrant gets two).
void FiveTriangles(CGeoTIN& tin)
{
  const geo_nee corners[15] = {
      {90, 0, 1},  {90, 5, 1},  {95, 0, 1},  // top-left
      {90, 95, 2}, {95, 95, 2}, {100, 100, 2}, // top-right
      {0, 0, 3},   {0, 5, 3},   {5, 0, 3},   // bottom-left
      {10, 90, 4}, {0, 95, 4},  {0, 100, 4}, // bottom-right
      {20, 20, 5}, {20, 25, 5}, {25, 20, 5}, // bottom-left again
  };
  ASSERT_EQ(tin.CreateTriangles(5, corners, nullptr, nullptr, nullptr, 1e-6), 1);
  ASSERT_EQ(tin.NumberOfTriangles(), 5u);
}

std::set<std::uint32_t> Selected(const TinQuadTree::Selection& s, int kind)
{
  std::set<std::uint32_t> out;
  s.ForEach(kind, [&out](std::uint32_t i) { out.insert(i); });
  return out;
}

std::set<std::uint32_t> TrianglesWithCentroidIn(CGeoTIN& tin, const TinQuadTree::Rect& r)
{
  std::set<std::uint32_t> out;
  for (std::uint32_t i = 0; i < tin.NumberOfTriangles(); ++i) {
    const geotin_Triangle* t = tin.NthTriangle(i);
    double e = 0, n = 0;
    for (std::uint32_t p : t->point) {
      e += tin.NthPoint(p)->nee.east / 3;
      n += tin.NthPoint(p)->nee.north / 3;
    }
    if (r.Contains(e, n))
      out.insert(i);
  }
  return out;
}

// Every leaf list of a tree in selection order, per kind, over a grid of query rectangles: two
// trees that give the same lists in the same order answer every search alike.
std::vector<std::vector<std::uint32_t>> Listing(TinQuadTree& tree, double size)
{
  std::vector<std::vector<std::uint32_t>> out;
  TinQuadTree::Selection s(tree);
  for (int row = 0; row < 8; ++row)
    for (int column = 0; column < 8; ++column) {
      const double w = column * size / 8, south = row * size / 8;
      s.Select(TinQuadTree::Rect(w, south + size / 5, w + size / 5, south));
      for (int kind = 0; kind < 2; ++kind) {
        out.emplace_back();
        s.ForEach(kind, [&out](std::uint32_t i) { out.back().push_back(i); });
      }
    }
  return out;
}

// The tree a TIN's own index gets when its triangles, then its edges, are filed at once.
void FileAtOnce(TinQuadTree& tree, CGeoTIN& tin)
{
  tree.Reset(&tin);
  for (std::uint32_t i = 0; i < tin.NumberOfTriangles(); ++i)
    tree.AddTriangle(i);
  tree.Compact();
  for (std::uint32_t i = 0; i < tin.NumberOfEdges(); ++i)
    tree.AddEdge(i);
  tree.Compact();
}

// A triangulated TIN of random points, its index still to be filed, beside a tree filed at once
// from it and that tree's listing.
struct PendingTin {
  CGeoTIN tin;
  TinQuadTree reference{128};
  std::vector<std::vector<std::uint32_t>> expected;

  PendingTin(int count, unsigned seed)
  {
    EXPECT_TRUE(tintest::Triangulated(tin, tintest::RandomPoints(count, seed)));
    FileAtOnce(reference, tin);
    expected = Listing(reference, 1000);
    EXPECT_TRUE(tin.GetTinQuadTree()->IsFillPending());
  }
};

} // namespace

TEST(TinQuadTreeRect, ContainsAndIntersectsIncludeTheBorder)
{
  const TinQuadTree::Rect r(0, 10, 20, 5);
  EXPECT_DOUBLE_EQ(r.Width(), 20);
  EXPECT_DOUBLE_EQ(r.Height(), 5);
  EXPECT_TRUE(r.Contains(0, 5));
  EXPECT_TRUE(r.Contains(20, 10));
  EXPECT_FALSE(r.Contains(20.001, 7));
  EXPECT_TRUE(r.Contains(TinQuadTree::Rect(1, 9, 19, 6)));
  EXPECT_FALSE(r.Contains(TinQuadTree::Rect(-1, 9, 19, 6)));
  struct Case {
    TinQuadTree::Rect other;
    bool meets;
  } cases[] = {
      {{20, 12, 30, 10}, true},   // touches the top-right corner
      {{20.01, 12, 30, 10}, false}, // just east
      {{-5, 4.99, -1, 0}, false}, // south-west, apart
      {{5, 6, 6, 5.5}, true},     // inside
      {{-100, 100, 100, -100}, true}, // around
  };
  for (const Case& c : cases) {
    EXPECT_EQ(r.Intersects(c.other), c.meets);
    EXPECT_EQ(c.other.Intersects(r), c.meets);
  }
  const geo_nee a{10, 3, 0}, b{2, 7, 0};
  const TinQuadTree::Rect spanned(a, b);
  EXPECT_DOUBLE_EQ(spanned.left, 3);
  EXPECT_DOUBLE_EQ(spanned.top, 10);
  EXPECT_DOUBLE_EQ(spanned.right, 7);
  EXPECT_DOUBLE_EQ(spanned.bottom, 2);
}

TEST(TinQuadTree, FifthTriangleSplitsTheRootOnce)
{
  CGeoTIN tin;
  FiveTriangles(tin);
  TinQuadTree tree(4);
  tree.Reset(&tin);
  for (std::uint32_t i = 0; i < 4; ++i)
    tree.AddTriangle(i);
  EXPECT_EQ(tree.LeafCount(), 1);
  tree.AddTriangle(4);
  EXPECT_EQ(tree.LeafCount(), 4);
  EXPECT_EQ(tree.Depth(), 1);
  const TinQuadTree::Rect root = tree.RootRect();
  EXPECT_DOUBLE_EQ(root.left, 0);
  EXPECT_DOUBLE_EQ(root.top, 100);
  EXPECT_DOUBLE_EQ(root.right, 100);
  EXPECT_DOUBLE_EQ(root.bottom, 0);

  // A rectangle inside one quadrant selects that quadrant's leaf list: exactly the triangles
  // whose centroids lie there (no other leaf's content reaches into it).
  TinQuadTree::Selection s(tree);
  const TinQuadTree::Rect bottomLeft(1, 40, 40, 1);
  s.Select(bottomLeft);
  ASSERT_NE(s.GetSelectedTriangles(), nullptr);
  EXPECT_EQ(s.GetSelectedTriangles()->size(), 1u);
  EXPECT_EQ(Selected(s, 0), TrianglesWithCentroidIn(tin, TinQuadTree::Rect(0, 50, 50, 0)));
  EXPECT_EQ(Selected(s, 0).size(), 2u);
  EXPECT_EQ(s.GetRect().right, 40);
}

TEST(TinQuadTree, ContentBoundsReachBeyondTheQuadrant)
{
  // A long thin triangle whose centroid lies in the bottom-left quadrant but which reaches far
  // into the top-right one: a query there must still offer it.
  const geo_nee corners[15] = {
      {0, 0, 0},   {1, 0, 0},   {95, 95, 0}, // long, centroid (32, 31.7)
      {90, 0, 1},  {90, 5, 1},  {95, 0, 1},  {90, 95, 2}, {95, 95, 2}, {100, 100, 2},
      {10, 90, 4}, {0, 95, 4},  {0, 100, 4}, {20, 20, 5}, {20, 25, 5}, {25, 20, 5},
  };
  CGeoTIN tin;
  ASSERT_EQ(tin.CreateTriangles(5, corners, nullptr, nullptr, nullptr, 1e-6), 1);
  TinQuadTree tree(4);
  tree.Reset(&tin);
  for (std::uint32_t i = 0; i < tin.NumberOfTriangles(); ++i)
    tree.AddTriangle(i);
  ASSERT_EQ(tree.LeafCount(), 4);
  TinQuadTree::Selection s(tree);
  s.Select(TinQuadTree::Rect(80, 85, 85, 80));
  EXPECT_TRUE(Selected(s, 0).count(0));
}

TEST(TinQuadTree, DeletedTriangleIsNeverFiled)
{
  CGeoTIN tin;
  FiveTriangles(tin);
  tin.NthTriangle(2)->flags |= GEOTIN_TRI_DELETED;
  TinQuadTree tree(4);
  tree.Reset(&tin);
  for (std::uint32_t i = 0; i < tin.NumberOfTriangles(); ++i)
    tree.AddTriangle(i);
  EXPECT_EQ(tree.LeafCount(), 1); // four usable triangles fit one leaf
  TinQuadTree::Selection s(tree);
  s.Select(TinQuadTree::Rect(-1, 101, 101, -1));
  EXPECT_EQ(Selected(s, 0), (std::set<std::uint32_t>{0, 1, 3, 4}));
}

TEST(TinQuadTree, SelectionsFollowTheTreeGeneration)
{
  CGeoTIN tin;
  FiveTriangles(tin);
  TinQuadTree tree(4);
  TinQuadTree::Selection empty(tree);
  EXPECT_FALSE(empty.IsValid());
  empty.Select(TinQuadTree::Rect(0, 100, 100, 0));
  EXPECT_TRUE(empty.IsValid());
  EXPECT_EQ(empty.GetSelectedTriangles(), nullptr); // no root: nothing was ever found
  EXPECT_EQ(empty.GetSelectedEdges(), nullptr);

  FileAtOnce(tree, tin);
  EXPECT_FALSE(tree.HasTriangleRecords());
  EXPECT_FALSE(empty.IsValid());

  TinQuadTree::Selection s(tree);
  s.Select(TinQuadTree::Rect(-1, 101, 101, -1));
  EXPECT_TRUE(s.IsValid());
  EXPECT_EQ(Selected(s, 0).size(), 5u);
  EXPECT_EQ(Selected(s, 1).size(), tin.NumberOfEdges());
  tree.InvalidateSelections();
  EXPECT_FALSE(s.IsValid());
  s.Select(TinQuadTree::Rect(-1, 101, 101, -1));
  EXPECT_TRUE(s.IsValid());
  EXPECT_EQ(Selected(s, 0).size(), 5u);

  // A copy is a tree of its own: the source's selections are not valid on it.
  TinQuadTree copy(128);
  copy.Clone(&tin, tree);
  EXPECT_EQ(copy.Capacity(), 4);
  EXPECT_EQ(copy.Generation(), tree.Generation() + 1);
  TinQuadTree::Selection c(copy);
  c.Select(TinQuadTree::Rect(-1, 101, 101, -1));
  EXPECT_EQ(Selected(c, 0), Selected(s, 0));
  EXPECT_EQ(Selected(c, 1), Selected(s, 1));
  tree.Reset(nullptr);
  c.Select(TinQuadTree::Rect(-1, 101, 101, -1));
  EXPECT_EQ(Selected(c, 0).size(), 5u);
}

TEST(TinQuadTree, RemovingContourSegmentsKeepsTrianglesAndEdges)
{
  const geo_nee corners[3] = {{0, 0, 0}, {0, 10, 9}, {10, 10, 4}};
  CGeoTIN tin;
  ASSERT_EQ(tin.CreateTriangles(1, corners, nullptr, nullptr, nullptr, 0.001), 1);
  tin.AllowContourBuilding(1);
  tin.BuildContours(1.0, 0.0);
  ASSERT_GT(tin.NumberOfContourSegments(), 0u);
  TinQuadTree& tree = *tin.GetTinQuadTree();
  TinQuadTree::Selection s(tree);
  const TinQuadTree::Rect all(-1, 11, 11, -1);
  s.Select(all);
  const auto triangles = Selected(s, 0), edges = Selected(s, 1);
  EXPECT_EQ(Selected(s, 2).size(), tin.NumberOfContourSegments());
  tree.RemoveContourSegments();
  s.Select(all);
  EXPECT_EQ(Selected(s, 0), triangles);
  EXPECT_EQ(Selected(s, 1), edges);
  EXPECT_TRUE(Selected(s, 2).empty());
}

TEST(TinQuadTree, EverySelectionHoldsEveryTriangleThatMeetsTheQuery)
{
  // Against a plain scan of triangle boxes on a random TIN with the TIN's own tree.
  CGeoTIN tin;
  const auto pts = tintest::RandomPoints(5000, 7);
  tin.AddPoints(static_cast<std::uint32_t>(pts.size()), pts.data(), nullptr, GEOTIN_PT_ACTIVE);
  ASSERT_EQ(tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, nullptr), 1);
  TinQuadTree& tree = *tin.GetTinQuadTree();
  EXPECT_GT(tree.LeafCount(), 1);
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-50, 1050), w(0, 60);
  TinQuadTree::Selection s(tree);
  for (int q = 0; q < 200; ++q) {
    const double e = u(rng), n = u(rng);
    const TinQuadTree::Rect query(e, n + w(rng), e + w(rng), n);
    s.Select(query);
    const auto got = Selected(s, 0);
    for (std::uint32_t i = 0; i < tin.NumberOfTriangles(); ++i) {
      const geotin_Triangle* t = tin.NthTriangle(i);
      const geo_nee& a = tin.NthPoint(t->point[0])->nee;
      const geo_nee& b = tin.NthPoint(t->point[1])->nee;
      const geo_nee& c = tin.NthPoint(t->point[2])->nee;
      TinQuadTree::Rect box(a, b);
      box.left = std::min(box.left, c.east);
      box.right = std::max(box.right, c.east);
      box.bottom = std::min(box.bottom, c.north);
      box.top = std::max(box.top, c.north);
      if (box.Intersects(query)) {
        ASSERT_TRUE(got.count(i)) << "query " << q << " misses triangle " << i;
      }
    }
  }
}

TEST(TinQuadTree, CoincidentReferencePointsStopSplittingAtTheDepthLimit)
{
  // Many copies of one triangle share one centroid: the leaf stops splitting instead of
  // descending for ever. The lean set-up computes no extents: the root takes them from the points.
  const double coordinates[] = {0, 0, 0, 10, 0, 0, 0, 10, 0, 50, 50, 0, 60, 50, 0, 50, 60, 0};
  std::vector<int> triangles;
  for (int i = 0; i < 20; ++i)
    triangles.insert(triangles.end(), {0, 1, 2});
  triangles.insert(triangles.end(), {3, 4, 5});
  CGeoTIN tin;
  ASSERT_EQ(tin.SetBasicTINData(coordinates, 6, triangles.data(), 21, nullptr), 1);
  ASSERT_EQ(tin.NumberOfTriangles(), 21u);
  TinQuadTree tree(4);
  tree.Reset(&tin);
  for (std::uint32_t i = 0; i < tin.NumberOfTriangles(); ++i)
    tree.AddTriangle(i);
  EXPECT_LE(tree.Depth(), TinQuadTree::kMaxDepth);
  TinQuadTree::Selection s(tree);
  s.Select(TinQuadTree::Rect(1, 2, 2, 1));
  EXPECT_EQ(Selected(s, 0).size(), tin.NumberOfTriangles() - 1);
}

// Building or reading a TIN leaves its index to be filed on the first use; the tree filed then is
// the one filing at once gives, whichever use comes first.
TEST(TinQuadTree, PendingFilingGivesTheTreeFiledAtOnce)
{
  PendingTin pending(3000, 11);
  CGeoTIN& tin = pending.tin;
  const TinQuadTree& reference = pending.reference;
  const auto& expected = pending.expected;
  EXPECT_EQ(Listing(*tin.GetTinQuadTree(), 1000), expected); // first use: a selection
  EXPECT_FALSE(tin.GetTinQuadTree()->IsFillPending());
  EXPECT_EQ(tin.GetTinQuadTree()->LeafCount(), reference.LeafCount());
  EXPECT_EQ(tin.GetTinQuadTree()->Depth(), reference.Depth());

  // First use: an inspection, a height query, a copy of the TIN.
  tin.RebuildTinQuadTree();
  EXPECT_EQ(tin.GetTinQuadTree()->Depth(), reference.Depth());
  EXPECT_EQ(Listing(*tin.GetTinQuadTree(), 1000), expected);
  tin.RebuildTinQuadTree();
  CGeoTINIterator it(&tin, 0.0);
  CGeoPoint q(500, 500, 0);
  EXPECT_NE(it.Elevation(q), GEO_UNSET);
  EXPECT_FALSE(tin.GetTinQuadTree()->IsFillPending());
  EXPECT_EQ(Listing(*tin.GetTinQuadTree(), 1000), expected);
  tin.RebuildTinQuadTree();
  CGeoTIN copy(tin);
  EXPECT_EQ(Listing(*copy.GetTinQuadTree(), 1000), expected);
}

// A change of the points, triangles or extents files a pending tree first, so the tree keeps the
// extents and triangles it had when it was rebuilt, as a tree filed at once would.
TEST(TinQuadTree, ChangingTheTINFilesThePendingTreeFirst)
{
  PendingTin pending(500, 12);
  CGeoTIN& tin = pending.tin;
  const geo_nee far{5000, 5000, 0};
  ASSERT_EQ(tin.AddPoints(1, &far, nullptr, GEOTIN_PT_ACTIVE), 1);
  EXPECT_GT(tin.MaxEasting(), 4000);
  EXPECT_FALSE(tin.GetTinQuadTree()->IsFillPending());
  EXPECT_DOUBLE_EQ(tin.GetTinQuadTree()->RootRect().right, pending.reference.RootRect().right);
  EXPECT_EQ(Listing(*tin.GetTinQuadTree(), 1000), pending.expected);

  // Deleting triangles rebuilds the tree without the deleted ones.
  tin.RebuildTinQuadTree();
  qelv_lib::tlVector<std::uint32_t> gone;
  gone.push_back(0);
  tin.DeleteTriangles(gone);
  TinQuadTree after(128);
  FileAtOnce(after, tin);
  EXPECT_EQ(Listing(*tin.GetTinQuadTree(), 1000), Listing(after, 1000));
}

// Threads whose first queries meet a pending tree file it once and all get the answers of a TIN
// whose tree was filed before.
TEST(TinQuadTree, ConcurrentFirstQueriesShareOneFiling)
{
  CGeoTIN tin, filed;
  ASSERT_TRUE(tintest::Triangulated(tin, tintest::RandomPoints(4000, 13)));
  ASSERT_TRUE(tintest::Triangulated(filed, tintest::RandomPoints(4000, 13)));
  filed.EnsureTinQuadTree();
  ASSERT_FALSE(filed.GetTinQuadTree()->IsFillPending());
  ASSERT_TRUE(tin.GetTinQuadTree()->IsFillPending());
  const auto queries = tintest::RandomPoints(400, 14);
  std::vector<double> expected;
  CGeoTINIterator ref(&filed, 0.0);
  for (const geo_nee& p : queries) {
    CGeoPoint q(p.north, p.east, 0);
    expected.push_back(ref.Elevation(q));
  }
  std::vector<std::vector<double>> got(4);
  std::vector<std::thread> threads;
  for (auto& out : got)
    threads.emplace_back([&tin, &queries, &out] {
      CGeoTINIterator it(&tin, 0.0);
      for (const geo_nee& p : queries) {
        CGeoPoint q(p.north, p.east, 0);
        out.push_back(it.Elevation(q));
      }
    });
  for (std::thread& t : threads)
    t.join();
  for (const auto& out : got)
    EXPECT_EQ(out, expected);
}
