// Point quadtree.
#include "tessam/GeoQuadTree.h"

#include <gtest/gtest.h>

#include <algorithm>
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
