// Point quadtree.
#include "tessam/GeoQuadTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

struct Points {
  std::vector<geo_nee> pts;
  static int Get(std::uint32_t i, geo_nee& out, void* data)
  {
    auto* self = static_cast<Points*>(data);
    if (i >= self->pts.size())
      return 0;
    out = self->pts[i];
    return 1;
  }
};

} // namespace

TEST(CGeoQuadTree, ExactSearchNeedsExactPosition)
{
  Points p{{{1, 1, 0}, {2, 2, 0}}};
  CGeoQuadTree tree(4, Points::Get, &p, nullptr);
  ASSERT_EQ(tree.AddPoints(0, 2), 1);
  EXPECT_EQ(tree.FindClosest(geo_nee{2, 2, 9}, 0, nullptr, nullptr, 0), 1u);
  EXPECT_EQ(tree.FindClosest(geo_nee{2, 2.0000001, 0}, 0, nullptr, nullptr, 0), CGeoQuadTree::kNone);
}

TEST(CGeoQuadTree, ToleranceIsARadiusNotASquare)
{
  Points p{{{0.85, 0.85, 0}}};
  CGeoQuadTree tree(4, Points::Get, &p, nullptr);
  tree.AddPoints(0, 1);
  EXPECT_EQ(tree.FindClosest(geo_nee{0, 0, 0}, 1.0, nullptr, nullptr, 0), CGeoQuadTree::kNone);
  EXPECT_EQ(tree.FindClosest(geo_nee{0, 0, 0}, 1.3, nullptr, nullptr, 0), 0u);
}

TEST(CGeoQuadTree, EqualDistancesReturnTheLastRecorded)
{
  Points p{{{1, 0, 0}, {-1, 0, 0}}};
  CGeoQuadTree tree(4, Points::Get, &p, nullptr);
  tree.AddPoints(0, 2);
  EXPECT_EQ(tree.FindClosest(geo_nee{0, 0, 0}, 2.0, nullptr, nullptr, 0), 1u);
}

TEST(CGeoQuadTree, FifthPointSplitsTheRoot)
{
  Points p{{{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 0}}};
  CGeoQuadTree tree(4, Points::Get, &p, nullptr);
  tree.AddPoints(0, 4);
  EXPECT_EQ(tree.GetDepth(), 0);
  tree.AddPoints(4, 1);
  EXPECT_EQ(tree.GetDepth(), 1);
  EXPECT_EQ(tree.NumberOfPoints(), 5u);
  EXPECT_EQ(tree.MaxEasting(), 4);
}

TEST(CGeoQuadTree, FindAllMatchesBruteForceInEitherCornerOrder)
{
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0, 100);
  Points p;
  for (int i = 0; i < 3000; ++i)
    p.pts.push_back({u(rng), u(rng), u(rng)});
  CGeoQuadTree tree(16, Points::Get, &p, nullptr);
  ASSERT_EQ(tree.AddPoints(0, 3000), 1);
  const geo_nee sw{20, 30, 0}, ne{45, 70, 0};
  qelv_lib::tlVector<std::uint32_t> a, b;
  tree.FindAll(sw, ne, nullptr, nullptr, a);
  tree.FindAll(ne, sw, nullptr, nullptr, b);
  std::vector<std::uint32_t> expected;
  for (std::uint32_t i = 0; i < p.pts.size(); ++i)
    if (p.pts[i].north >= 20 && p.pts[i].north <= 45 && p.pts[i].east >= 30 && p.pts[i].east <= 70)
      expected.push_back(i);
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_EQ(std::vector<std::uint32_t>(a.begin(), a.end()), expected);
  EXPECT_EQ(std::vector<std::uint32_t>(b.begin(), b.end()), expected);
  // Closest within a tolerance agrees with brute force.
  const geo_nee c{50, 50, 0};
  std::uint32_t best = CGeoQuadTree::kNone;
  double bestD = 2.0;
  for (std::uint32_t i = 0; i < p.pts.size(); ++i) {
    const double d = std::hypot(p.pts[i].north - 50, p.pts[i].east - 50);
    if (d <= bestD) {
      bestD = d;
      best = i;
    }
  }
  EXPECT_EQ(tree.FindClosest(c, 2.0, nullptr, nullptr, 0), best);
}

// The box a search is given takes the points on its sides and corners, at site coordinates too,
// where half the sum of two coordinates is rounded (a point search by window, a polygon's box).
TEST(CGeoQuadTree, FindAllKeepsThePointsOnTheBoxSides)
{
  const struct {
    const char* what;
    double south, west, north, east;
  } boxes[] = {
      {"near the origin", 1.25, 2.5, 3.75, 5.0},
      {"at site coordinates", 5399187.719, 5400671.53, 5399189.137, 5400693.169},
      {"at site coordinates, east and north swapped", 5400671.53, 5399187.719, 5400693.169, 5399189.137},
      {"at site coordinates, a taller box", 5399457.524, 5400671.53, 5399504.788, 5400693.169},
  };
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.what);
    const double midN = (b.south + b.north) / 2, midE = (b.west + b.east) / 2;
    Points p{{{b.south, b.west, 0},
              {b.south, b.east, 0},
              {b.north, b.west, 0},
              {b.north, b.east, 0},
              {midN, b.west, 0},
              {midN, b.east, 0},
              {b.south, midE, 0},
              {b.north, midE, 0}}};
    CGeoQuadTree tree(2, Points::Get, &p, nullptr);
    ASSERT_EQ(tree.AddPoints(0, static_cast<std::uint32_t>(p.pts.size())), 1);
    const geo_nee sw{b.south, b.west, 0}, ne{b.north, b.east, 0};
    for (const auto& [from, to] : {std::pair{sw, ne}, std::pair{ne, sw}}) {
      qelv_lib::tlVector<std::uint32_t> found;
      tree.FindAll(from, to, nullptr, nullptr, found);
      std::vector<std::uint32_t> sorted(found.begin(), found.end());
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(sorted, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    }
  }
}

TEST(CGeoQuadTree, FilterExcludesPoints)
{
  Points p{{{0, 0, 0}, {0.1, 0, 0}}};
  CGeoQuadTree tree(4, Points::Get, &p, nullptr);
  tree.AddPoints(0, 2);
  auto notZero = [](std::uint32_t i, void*) { return i != 0 ? 1 : 0; };
  EXPECT_EQ(tree.FindClosest(geo_nee{0, 0, 0}, 1.0, notZero, nullptr, 0), 1u);
}

TEST(CGeoQuadTree, SelectionGoesStaleOnInsertAndDetachesWithTheTree)
{
  Points p{{{0, 0, 0}, {1, 1, 0}}};
  CGeoQuadTreeSelection copy;
  {
    CGeoQuadTree tree(4, Points::Get, &p, nullptr);
    tree.AddPoints(0, 1);
    CGeoQuadTreeSelection sel;
    EXPECT_FALSE(sel.IsAttached());
    tree.FindAll(geo_nee{-1, -1, 0}, geo_nee{2, 2, 0}, nullptr, nullptr, &sel);
    EXPECT_TRUE(sel.IsValid());
    EXPECT_EQ(sel.GetSize(), 1);
    tree.AddPoints(1, 1);
    EXPECT_FALSE(sel.IsValid());
    tree.FindAll(geo_nee{-1, -1, 0}, geo_nee{2, 2, 0}, nullptr, nullptr, &sel);
    EXPECT_TRUE(sel.IsValid());
    copy = sel;
    tree.Reset();
    EXPECT_EQ(tree.NumberOfPoints(), 0u);
    EXPECT_EQ(tree.FindClosest(geo_nee{0, 0, 0}, 1.0, nullptr, nullptr, 0), CGeoQuadTree::kNone);
  }
  EXPECT_FALSE(copy.IsAttached()); // the copy was detached by the tree's destruction
}

TEST(CGeoQuadTree, ManyDuplicatesDoNotDeepenWithoutBound)
{
  Points p;
  p.pts.assign(20000, geo_nee{5, 5, 5});
  CGeoQuadTree tree(4, Points::Get, &p, nullptr);
  ASSERT_EQ(tree.AddPoints(0, 20000), 1);
  EXPECT_LE(tree.GetDepth(), CGeoQuadTree::kMaxLevels);
  qelv_lib::tlVector<std::uint32_t> all;
  tree.FindAll(geo_nee{4, 4, 0}, geo_nee{6, 6, 0}, nullptr, nullptr, all);
  EXPECT_EQ(all.size(), 20000u);
}

TEST(CGeoQuadTree, GetNEZIgnoresIndicesBeyondTheCount)
{
  Points p{{{3, 4, 5}, {6, 7, 8}}};
  CGeoQuadTree tree(4, Points::Get, &p, nullptr);
  tree.AddPoints(0, 1);
  geo_nee out{-1, -1, -1};
  tree.GetNEZ(1, out);
  EXPECT_EQ(out.north, -1);
  tree.GetNEZ(0, out);
  EXPECT_EQ(out.north, 3);
}

TEST(CGeoQuadTree, PreparedExtentGivesTheSameAnswersOnePointAtATime)
{
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(0, 50);
  Points p;
  for (int i = 0; i < 2000; ++i)
    p.pts.push_back({u(rng), u(rng), 0});
  CGeoQuadTree batch(8, Points::Get, &p, nullptr), single(8, Points::Get, &p, nullptr);
  batch.AddPoints(0, 2000);
  single.PrepareExtent(0, 0, 50, 50);
  for (std::uint32_t i = 0; i < 2000; ++i)
    ASSERT_EQ(single.AddPoints(i, 1), 1);
  for (const geo_nee& c : {geo_nee{10, 10, 0}, geo_nee{25, 40, 0}, geo_nee{-1, 60, 0}}) {
    EXPECT_EQ(batch.FindClosest(c, 3.0, nullptr, nullptr, 0),
              single.FindClosest(c, 3.0, nullptr, nullptr, 0));
    qelv_lib::tlVector<std::uint32_t> a, b;
    batch.FindAll(geo_nee{c.north - 5, c.east - 5, 0}, geo_nee{c.north + 5, c.east + 5, 0}, nullptr, nullptr,
                  a);
    single.FindAll(geo_nee{c.north - 5, c.east - 5, 0}, geo_nee{c.north + 5, c.east + 5, 0}, nullptr, nullptr,
                   b);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
  }
}

namespace {

// The filing rule written out plainly: each point goes down from the root, by quadrant, to the
// leaf that covers it; a full leaf (short of the deepest level the tree allows) splits, handing
// its points down in the order they were filed, before the point goes on down.
struct ModelNode {
  double cornerE, cornerN, size;
  std::vector<std::uint32_t> indices;
  std::vector<ModelNode> children;
  int Quadrant(const geo_nee& p) const
  {
    const double half = size / 2;
    return (cornerE + half <= p.east ? 1 : 0) + (cornerN + half <= p.north ? 2 : 0);
  }
};

struct ModelTree {
  std::uint32_t capacity;
  ModelNode root;
  int depth = 0;

  void Add(std::uint32_t index, const std::vector<geo_nee>& pts)
  {
    ModelNode* node = &root;
    for (int level = 0;; ++level) {
      if (!node->children.empty()) {
        node = &node->children[node->Quadrant(pts[index])];
        continue;
      }
      if (node->indices.size() < capacity || level >= CGeoQuadTree::kMaxLevels) {
        node->indices.push_back(index);
        return;
      }
      const double half = node->size / 2, centreE = node->cornerE + half, centreN = node->cornerN + half;
      node->children = {{node->cornerE, node->cornerN, half, {}, {}},
                        {centreE, node->cornerN, half, {}, {}},
                        {node->cornerE, centreN, half, {}, {}},
                        {centreE, centreN, half, {}, {}}};
      for (std::uint32_t held : node->indices)
        node->children[node->Quadrant(pts[held])].indices.push_back(held);
      node->indices.clear();
      ++depth;
    }
  }
  // Every index, leaf by leaf, children in quadrant order (only leaves hold any).
  void Order(const ModelNode& node, std::vector<std::uint32_t>& out) const
  {
    out.insert(out.end(), node.indices.begin(), node.indices.end());
    for (const ModelNode& c : node.children)
      Order(c, out);
  }
};

} // namespace

// A point is filed starting from where the point before it went when the quadrant choices lead
// there; the tree must still be the one that filing every point from the root gives: the same
// nodes holding the same points in the same order (seen in the order a search over everything
// returns them) and the same depth. Batches in grid order (each point near the one before), at
// random, on the quadrant boundaries with repeats, and a second batch partly outside the first
// batch's square.
TEST(CGeoQuadTree, FilingFromTheLastPlaceGivesTheTreeOfFilingFromTheRoot)
{
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(0, 64);
  std::vector<geo_nee> grid, random, boundaries, outside;
  for (int i = 0; i < 90; ++i)
    for (int j = 0; j < 90; ++j)
      grid.push_back({i * 0.7, j * 0.7 + 0.01 * i, 1});
  for (int i = 0; i < 8000; ++i)
    random.push_back({u(rng), u(rng), 2});
  for (int i = 0; i < 3000; ++i)
    boundaries.push_back({double(i % 5) * 16, double((i / 5) % 5) * 16, 3});
  for (int i = 0; i < 3000; ++i)
    outside.push_back({u(rng) * 4 - 100, u(rng) * 4 - 100, 4});
  const struct {
    const char* what;
    std::vector<std::vector<geo_nee>> batches;
  } cases[] = {{"grid order", {grid}},
               {"random order", {random}},
               {"boundaries and repeats", {boundaries}},
               {"a later batch outside", {grid, outside, random}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Points p;
    for (const auto& b : c.batches)
      p.pts.insert(p.pts.end(), b.begin(), b.end());
    constexpr std::uint32_t kCapacity = 16;
    CGeoQuadTree tree(kCapacity, Points::Get, &p, nullptr);
    // The model's root square: twice the first batch's extent, from its lowest corner.
    const std::vector<geo_nee>& first = c.batches.front();
    double minE = 1e308, minN = 1e308, maxE = -1e308, maxN = -1e308;
    for (const geo_nee& q : first) {
      minE = std::min(minE, q.east), minN = std::min(minN, q.north);
      maxE = std::max(maxE, q.east), maxN = std::max(maxN, q.north);
    }
    ModelTree model{kCapacity, {minE, minN, 2 * std::max(maxE - minE, maxN - minN), {}, {}}};
    std::uint32_t at = 0;
    for (const auto& b : c.batches) {
      ASSERT_EQ(tree.AddPoints(at, std::uint32_t(b.size())), 1);
      for (std::uint32_t i = at; i < at + b.size(); ++i)
        model.Add(i, p.pts);
      at += std::uint32_t(b.size());
    }
    qelv_lib::tlVector<std::uint32_t> found;
    tree.FindAll(geo_nee{-1e9, -1e9, 0}, geo_nee{1e9, 1e9, 0}, nullptr, nullptr, found);
    std::vector<std::uint32_t> expected;
    model.Order(model.root, expected);
    EXPECT_EQ(std::vector<std::uint32_t>(found.begin(), found.end()), expected);
    EXPECT_EQ(tree.GetDepth(), model.depth);
  }
}

// A copy of a tree goes on filing points as the tree itself does.
TEST(CGeoQuadTree, ACopyFilesFurtherPointsAsTheTreeDoes)
{
  Points p;
  for (int i = 0; i < 60; ++i)
    for (int j = 0; j < 60; ++j)
      p.pts.push_back({i * 1.0, j * 1.0 + 0.001 * i, 0});
  CGeoQuadTree tree(8, Points::Get, &p, nullptr), copy(8, Points::Get, &p, nullptr);
  ASSERT_EQ(tree.AddPoints(0, 1800), 1);
  copy = tree;
  ASSERT_EQ(tree.AddPoints(1800, 1800), 1);
  ASSERT_EQ(copy.AddPoints(1800, 1800), 1);
  qelv_lib::tlVector<std::uint32_t> a, b;
  tree.FindAll(geo_nee{-1e9, -1e9, 0}, geo_nee{1e9, 1e9, 0}, nullptr, nullptr, a);
  copy.FindAll(geo_nee{-1e9, -1e9, 0}, geo_nee{1e9, 1e9, 0}, nullptr, nullptr, b);
  EXPECT_EQ(std::vector<std::uint32_t>(a.begin(), a.end()), std::vector<std::uint32_t>(b.begin(), b.end()));
}

// A search asks the caller for a point only when the position filed with it passes the search's
// square: a small search of a large tree calls back for the points it finds, not for the hundreds
// the nodes on its way hold.
TEST(CGeoQuadTree, ASearchCallsBackOnlyForPointsInItsSquare)
{
  struct Counted {
    std::vector<geo_nee> pts;
    int calls = 0;
    static int Get(std::uint32_t i, geo_nee& out, void* data)
    {
      auto* self = static_cast<Counted*>(data);
      ++self->calls;
      if (i >= self->pts.size())
        return 0;
      out = self->pts[i];
      return 1;
    }
  } p;
  for (int i = 0; i < 200; ++i)
    for (int j = 0; j < 200; ++j)
      p.pts.push_back({i * 1.0, j * 1.0, 0});
  CGeoQuadTree tree(256, Counted::Get, &p, nullptr);
  ASSERT_EQ(tree.AddPoints(0, std::uint32_t(p.pts.size())), 1);
  p.calls = 0;
  qelv_lib::tlVector<std::uint32_t> found;
  tree.FindAll(geo_nee{50.5, 60.5, 0}, geo_nee{53.5, 62.5, 0}, nullptr, nullptr, found);
  EXPECT_EQ(found.size(), 6u);
  EXPECT_EQ(p.calls, 6);
  p.calls = 0;
  EXPECT_EQ(tree.FindClosest(geo_nee{120.2, 30.1, 0}, 0.5, nullptr, nullptr, 0), 120u * 200 + 30);
  EXPECT_EQ(p.calls, 1);
  p.calls = 0;
  EXPECT_EQ(tree.FindClosest(geo_nee{7, 9, 0}, 0.0, nullptr, nullptr, 0), 7u * 200 + 9);
  EXPECT_EQ(p.calls, 1);
}

// With points held in the leaves only, a search must still find every point its square covers
// and, of points equally close, the one filed last, whichever leaves they landed in: against a
// plain scan, over coincident points (more than a leaf holds, down to the deepest level),
// near-duplicates a fraction of a millimetre apart, a grid on the quadrant boundaries, and
// points filed in batches so that leaves split after they first filled.
TEST(CGeoQuadTree, SearchesOfSplitLeavesAgreeWithAPlainScan)
{
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> u(0, 32), jitter(-0.0008, 0.0008);
  std::vector<geo_nee> coincident(400, geo_nee{8, 8, 1}), near, boundary, mixed;
  for (int i = 0; i < 1500; ++i) {
    const geo_nee at{std::floor(u(rng)), std::floor(u(rng)), 0};
    near.push_back(at);
    near.push_back({at.north + jitter(rng), at.east + jitter(rng), 1});
  }
  for (int i = 0; i <= 32; ++i)
    for (int j = 0; j <= 32; ++j)
      boundary.push_back({i * 1.0, j * 1.0, 0});
  mixed = boundary;
  mixed.insert(mixed.end(), near.begin(), near.end());
  mixed.insert(mixed.end(), coincident.begin(), coincident.end());
  const struct {
    const char* what;
    std::vector<geo_nee> pts;
    std::uint32_t batch;
  } cases[] = {{"coincident", coincident, 400},
               {"near-duplicates", near, 3000},
               {"grid on the boundaries", boundary, 97},
               {"all, a few at a time", mixed, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Points p{c.pts};
    CGeoQuadTree tree(4, Points::Get, &p, nullptr);
    for (std::uint32_t at = 0; at < p.pts.size(); at += c.batch)
      ASSERT_EQ(tree.AddPoints(at, std::min<std::uint32_t>(c.batch, std::uint32_t(p.pts.size()) - at)), 1);
    ASSERT_EQ(tree.NumberOfPoints(), p.pts.size());
    std::vector<geo_nee> probes = {{8, 8, 0}, {16, 16, 0}, {0, 0, 0}, {31.9995, 4.0004, 0}};
    for (int i = 0; i < 300; ++i)
      probes.push_back(p.pts[std::size_t(i * 7919) % p.pts.size()]);
    for (int i = 0; i < 100; ++i)
      probes.push_back({u(rng), u(rng), 0});
    for (const geo_nee& probe : probes) {
      for (double tol : {0.0, 0.001, 0.5}) {
        std::uint32_t best = CGeoQuadTree::kNone;
        double bestD = tol;
        for (std::uint32_t i = 0; i < p.pts.size(); ++i) {
          const double de = probe.east - p.pts[i].east, dn = probe.north - p.pts[i].north;
          if (tol == 0.0) {
            if (de == 0 && dn == 0 && best == CGeoQuadTree::kNone)
              best = i; // an exact search gives the first filed at the place
            continue;
          }
          const double d = std::sqrt(de * de + dn * dn);
          if (std::fabs(de) <= tol && std::fabs(dn) <= tol && d <= bestD)
            bestD = d, best = i;
        }
        ASSERT_EQ(tree.FindClosest(probe, tol, nullptr, nullptr, 0), best)
            << probe.north << ' ' << probe.east << " within " << tol;
      }
      qelv_lib::tlVector<std::uint32_t> found;
      tree.FindAll(geo_nee{probe.north - 1.5, probe.east - 0.5, 0}, geo_nee{probe.north + 1.5, probe.east + 0.5, 0},
                   nullptr, nullptr, found);
      std::vector<std::uint32_t> expected;
      for (std::uint32_t i = 0; i < p.pts.size(); ++i)
        if (std::fabs(p.pts[i].north - probe.north) <= 1.5 && std::fabs(p.pts[i].east - probe.east) <= 0.5)
          expected.push_back(i);
      std::vector<std::uint32_t> got(found.begin(), found.end());
      std::sort(got.begin(), got.end());
      ASSERT_EQ(got, expected);
    }
  }
}
