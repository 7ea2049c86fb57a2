/*
 * Checks a quadtree that files integer indices under cell boxes whose bounds are inclusive. Grow
 * must cover a box before Insert files it: the root is a square of leaves that doubles in side
 * until it fits, and the leaves hold the index lists. Find then walks the leaves and yields their
 * lists, so an index spanning several leaves comes back several times, and nearby boxes can come
 * back without overlapping the query. The last tests take growth to the limits of 32-bit cells.
 */
#include "AsBuiltClientView/IndexQuadTree.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

using asbuilt_client_view::CellRect;
using asbuilt_client_view::IndexQuadTree;

namespace {

// Every index a query yields, with how often.
std::multiset<int> Found(const IndexQuadTree& tree, const CellRect& box)
{
  // A multiset keeps the repeats, which the tests count. Next has to succeed before Indices is
  // read, as it moves the query to the next list.
  std::multiset<int> found;
  auto query = tree.Find(box);
  while (query.Next())
    found.insert(query.Indices().begin(), query.Indices().end());
  return found;
}

} // namespace

TEST(IndexQuadTree, RefusesALeafSizeThatIsNotPositive)
{
  for (int size : {0, -1}) {
    try {
      IndexQuadTree tree(size);
      FAIL() << size;
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "IndexQuadTree::ctor() - Invalid min node size");
    }
  }
}

TEST(IndexQuadTree, AnEmptyTreeGrowsToASquareOfLeavesAlignedToTheLeafGrid)
{
  struct Case {
    CellRect box, root;
    int depth;
  };
  // In the second case x runs from -5 to 300, which touches leaves -1 to 2. Those are four leaves
  // of 128, so the side is 512 and the depth 2. Negative cells round down to their leaf: -1
  // belongs to -128..-1, not to the leaf at 0.
  const Case cases[] = {
      {{0, 0, 10, 10}, {0, 0, 127, 127}, 0},
      {{-5, 0, 300, 10}, {-128, 0, 383, 511}, 2},
      {{-1, -1, -1, -1}, {-128, -128, -1, -1}, 0},
  };
  for (const Case& c : cases) {
    IndexQuadTree tree(128);
    EXPECT_TRUE(tree.Empty());
    ASSERT_TRUE(tree.Grow(c.box));
    EXPECT_EQ(tree.RootBounds(), c.root);
    EXPECT_EQ(tree.LeafDepth(), c.depth);
  }
}

TEST(IndexQuadTree, ALeafRootHoldsItsOwnList)
{
  IndexQuadTree tree(128);
  tree.Grow({0, 0, 10, 10});
  tree.Insert(3, {0, 0, 10, 10});
  ASSERT_NE(tree.Root().list, nullptr);
  EXPECT_EQ(tree.Root().children, nullptr);
  EXPECT_EQ(*tree.Root().list, (IndexQuadTree::IndexList{3}));
  // A query outside a depth-0 root still yields the root's list.
  EXPECT_EQ(Found(tree, {1000, 1000, 1001, 1001}), (std::multiset<int>{3}));
}

TEST(IndexQuadTree, GrowingKeepsTheOldTreeAsTheSubtreeAtItsPlace)
{
  IndexQuadTree tree(128);
  tree.Grow({0, 0, 10, 10});
  tree.Insert(5, {0, 0, 10, 10});
  ASSERT_TRUE(tree.Grow({130, 0, 140, 10}));
  // The new box lies to the east at the same height, but a square root has to double in y as well,
  // and it does so toward lower y. The old root then sits at low x and high y, which is child 2.
  EXPECT_EQ(tree.RootBounds(), (CellRect{0, -128, 255, 127}));
  EXPECT_EQ(tree.LeafDepth(), 1);
  ASSERT_NE(tree.Root().children, nullptr);
  ASSERT_NE(tree.Root().children[2].list, nullptr);
  EXPECT_EQ(*tree.Root().children[2].list, (IndexQuadTree::IndexList{5}));
  tree.Insert(6, {130, 0, 140, 10});
  EXPECT_EQ(Found(tree, {0, 0, 255, 127}), (std::multiset<int>{5, 6}));
  EXPECT_EQ(Found(tree, {0, -128, 127, -1}), (std::multiset<int>{}));
  // Outside the root of a deeper tree nothing is yielded.
  EXPECT_TRUE(Found(tree, {1000, 1000, 1001, 1001}).empty());
}

TEST(IndexQuadTree, ABoxIsEnteredIntoEveryLeafItOverlaps)
{
  IndexQuadTree tree(16);
  tree.Grow({0, 0, 127, 127});
  ASSERT_EQ(tree.LeafDepth(), 3);
  // Covers child 0 (0..63 square) wholly and reaches one leaf further in x.
  tree.Insert(9, {0, 0, 70, 63});
  int leaves = 0;
  for (int y = 0; y < 128; y += 16)
    for (int x = 0; x < 128; x += 16) {
      // Each query is exactly one leaf, since the bounds are inclusive: x to x + 15 is 16 cells.
      const auto found = Found(tree, {x, y, x + 15, y + 15});
      // The box starts at 0,0, so a leaf overlaps it when the leaf's low corner is not past 70 or
      // 63. That is 5 leaves in x, the last being 64..79, by 4 in y, or 20.
      const bool inside = x <= 70 && y <= 63;
      EXPECT_EQ(found.count(9), inside ? 1u : 0u) << x << "," << y;
      leaves += inside;
    }
  EXPECT_EQ(leaves, 20);
  // One yield per leaf holding it.
  EXPECT_EQ(Found(tree, {0, 0, 127, 127}).count(9), 20u);
}

TEST(IndexQuadTree, LeafListsDoubleTheirCapacity)
{
  IndexQuadTree tree(8);
  tree.Grow({0, 0, 7, 7});
  for (int i = 0; i < 9; ++i) {
    tree.Insert(i, {1, 1, 2, 2});
    // The first insert already makes room for 4. The fifth index (i = 4) takes the capacity to 8
    // and the ninth (i = 8) to 16.
    const std::size_t expected = i < 4 ? 4 : i < 8 ? 8 : 16;
    EXPECT_EQ(tree.Root().list->capacity(), expected) << i;
  }
}

TEST(IndexQuadTree, RefusesToGrowBeyondTheCellRange)
{
  IndexQuadTree tree(2048);
  tree.Grow({0, 0, 10, 10});
  // Four thousand million cells in x need a side of 2^32, and such a square fits the cell range
  // only if it also spans all of y. Growth from this root is refused, and the tree must stay as it
  // was.
  EXPECT_FALSE(tree.Grow({-2000000000, 0, 2000000000, 10}));
  EXPECT_EQ(tree.RootBounds(), (CellRect{0, 0, 2047, 2047}));
}

// A root may grow to 2^31 or 2^32 cells a side, the most the cell range holds: the boxes filed
// before and after the growth are found at their places.
TEST(IndexQuadTree, ARootAsWideAsTheCellRangeFilesAndFindsItsBoxes)
{
  struct Case {
    const char* name;
    CellRect grownTo;
    CellRect root;
  };
  const CellRect near{0, 0, 10, 10};
  // In the first case 2^30 cells do not reach x = 2000000010, so the side becomes 2^31. Growing
  // toward lower y from 2047 puts the other edge at 2047 - 2^31 + 1 = -2147481600.
  const Case cases[] = {
      {"2^31 cells toward the far east", {2000000000, 5, 2000000010, 10}, {0, -2147481600, 2147483647, 2047}},
      {"2^32 cells, every way",
       {-2000000000, -2000000000, 2000000000, 2000000000},
       {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IndexQuadTree tree(2048);
    ASSERT_TRUE(tree.Grow(near));
    tree.Insert(1, near);
    ASSERT_NO_THROW(ASSERT_TRUE(tree.Grow(c.grownTo)));
    EXPECT_EQ(tree.RootBounds(), c.root);
    EXPECT_FALSE(tree.Empty());
    // A box of 4 x 4 cells at the high end of the grown area. In both cases it lies within one
    // leaf, far from the first box, so each query below yields a single index once.
    const CellRect corner{c.grownTo.x1 - 3, c.grownTo.y1 - 3, c.grownTo.x1, c.grownTo.y1};
    tree.Insert(2, corner);
    EXPECT_EQ(Found(tree, near), (std::multiset<int>{1}));
    EXPECT_EQ(Found(tree, corner), (std::multiset<int>{2}));
    // Only index 2 is counted, because the second case's area also covers the first box.
    EXPECT_EQ(Found(tree, c.grownTo).count(2), 1u);
  }
}
