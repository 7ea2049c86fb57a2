// The region quadtree over item rectangles, its selections, and the road-edge index.
#include "tessam/road/RoadQTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <set>

namespace {

// A plain item: a rectangle with a number.
struct Box {
  Box(int id, double l, double t, double r, double b) : id(id), rect(l, t, r, b) {}
  void MBR(yaqt::CRect& out) const { out = rect; }
  int id;
  yaqt::CRect rect;
};

using BoxTree = yaqt::CQuadTree<Box, 4>;
using BoxSelection = yaqt::CSelection<Box, 4>;

bool insertBox(BoxTree& tree, int id, double l, double t, double r, double b)
{
  return tree.Insert(new Box(id, l, t, r, b), yaqt::CRect(l, t, r, b));
}

std::set<int> ids(const BoxSelection& sel)
{
  std::set<int> out;
  for (Box* b : sel.Items())
    out.insert(b->id);
  return out;
}

CGeoRoad2DLine straightLine(double north, double east, double dn, double de, int vertices)
{
  CGeoRoad2DLine line;
  for (int i = 0; i < vertices; ++i)
    line.Append(north + dn * i, east + de * i);
  return line;
}

} // namespace

TEST(CQuadTree, FirstItemMakesARootOfAtLeastAThousand)
{
  CGeoRoad2DLine line = straightLine(5000, 2000, 0, 10, 2);
  CRoadQTree index;
  index.InsertRoad(&line);
  const yaqt::CRect root = index.Tree().RootRect();
  EXPECT_DOUBLE_EQ(root.Width(), 1000.0);
  EXPECT_DOUBLE_EQ(root.Height(), 1000.0);
  EXPECT_DOUBLE_EQ(root.left + root.Width() / 2, 2005.0);
  EXPECT_DOUBLE_EQ(root.bottom + root.Height() / 2, 5000.0);
  EXPECT_EQ(index.Tree().Count(), 1u);
}

// The root doubles toward east and south, then toward west and north, alternately, until an
// item fits; items inserted before stay findable.
TEST(CQuadTree, RootGrowsAlternatelyUntilTheItemFits)
{
  BoxTree tree;
  ASSERT_TRUE(insertBox(tree, 1, 0, 1, 1, 0));
  const yaqt::CRect first = tree.RootRect(); // (-500, 500.5) to (500.5, -500) or so
  ASSERT_TRUE(insertBox(tree, 2, first.right + 10, first.top, first.right + 11, first.top - 1));
  yaqt::CRect grown = tree.RootRect();
  EXPECT_DOUBLE_EQ(grown.left, first.left);
  EXPECT_DOUBLE_EQ(grown.top, first.top);
  EXPECT_DOUBLE_EQ(grown.Width(), 2 * first.Width());
  EXPECT_DOUBLE_EQ(grown.Height(), 2 * first.Height());
  // Far to the north-west: the next growth goes west and north, then they alternate.
  ASSERT_TRUE(insertBox(tree, 3, first.left - 5000, first.top + 5000, first.left - 4999, first.top + 4999));
  const yaqt::CRect big = tree.RootRect();
  EXPECT_LE(big.left, first.left - 5000);
  EXPECT_GE(big.top, first.top + 5000);
  EXPECT_GE(big.right, grown.right);
  EXPECT_LE(big.bottom, grown.bottom);
  BoxSelection sel;
  tree.Search(big, 0.0, &sel);
  EXPECT_EQ(ids(sel), (std::set<int>{1, 2, 3}));
  EXPECT_EQ(tree.Count(), 3u);
}

TEST(CQuadTree, RefusesRectanglesThatNoRootCanHold)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  BoxTree tree;
  EXPECT_FALSE(insertBox(tree, 1, nan, 1, 2, 0));
  EXPECT_FALSE(insertBox(tree, 2, 0, inf, 2, 0));
  EXPECT_TRUE(tree.IsEmpty());
  ASSERT_TRUE(insertBox(tree, 3, 0, 1, 1, 0));
  EXPECT_FALSE(insertBox(tree, 4, 0, 1, 1, -inf));
  // Finite, but beyond any root that doubling can reach before overflowing.
  EXPECT_FALSE(insertBox(tree, 5, -1.7e308, 1.7e308, 1.7e308, -1.7e308));
  EXPECT_EQ(tree.Count(), 1u);
  BoxSelection sel;
  tree.Search(yaqt::CRect(-1e300, 1e300, 1e300, -1e300), 0.0, &sel);
  EXPECT_EQ(ids(sel), (std::set<int>{3}));
}

// Far from the origin doubles no longer tell nearby coordinates apart: a root there has no width
// (growing it never ends) and a node's centre line rounds onto its side (dividing it never ends).
// Such items are refused or kept in the node that still holds them; every insertion returns.
TEST(CQuadTree, InsertionEndsFarFromTheOrigin)
{
  {
    // 1e20 is 16,384 from its neighbouring doubles: a 1000-wide root around it has width 0, and
    // doubling a width of 0 never reaches the next item.
    BoxTree tree;
    EXPECT_FALSE(insertBox(tree, 1, 1e20, 1e20, 1e20, 1e20));
    EXPECT_FALSE(insertBox(tree, 2, 1e20 + 1e6, 1e20, 1e20 + 1e6, 1e20));
    EXPECT_TRUE(tree.IsEmpty());
    // A root made near the origin doubles out to it.
    ASSERT_TRUE(insertBox(tree, 3, 0, 1, 1, 0));
    EXPECT_TRUE(insertBox(tree, 4, 1e20, 1e20, 1e20, 1e20));
    EXPECT_EQ(tree.Count(), 2u);
  }
  {
    // Around 2^52 doubles are one unit apart: halving a node of odd corners rounds its centre
    // lines onto its sides, so a full leaf there would be divided into copies of itself. Ten
    // items on one spot fill such leaves at many places.
    const double far = 4503599627370496.0; // 2^52
    BoxTree tree;
    int id = 0;
    for (int spot = 0; spot < 16; ++spot) {
      const double e = far + spot, n = far + (spot * 7) % 16;
      for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(insertBox(tree, id++, e, n, e, n)) << spot;
    }
    BoxSelection sel;
    tree.Search(yaqt::CRect(far - 1, far + 20, far + 20, far - 1), 0.0, &sel);
    EXPECT_EQ(ids(sel).size(), 160u);
  }
}

// A full leaf splits on the next item: items that fit a quadrant go down, items that straddle
// the centre lines stay; a window in one quadrant then sees the straddlers but not the other
// quadrants' items.
TEST(CQuadTree, FullLeafSplitsAndKeepsStraddlingItems)
{
  BoxTree tree(yaqt::CRect(0, 100, 100, 0));
  ASSERT_TRUE(insertBox(tree, 1, 10, 90, 20, 80)); // north-west
  ASSERT_TRUE(insertBox(tree, 2, 60, 90, 70, 80)); // north-east
  ASSERT_TRUE(insertBox(tree, 3, 45, 55, 55, 45)); // straddles both centre lines
  ASSERT_TRUE(insertBox(tree, 4, 60, 20, 70, 10)); // south-east
  ASSERT_TRUE(insertBox(tree, 5, 10, 20, 20, 10)); // south-west: the fifth item splits the leaf
  ASSERT_TRUE(insertBox(tree, 6, 12, 88, 14, 86)); // goes straight down to the north-west
  BoxSelection sel;
  tree.Search(yaqt::CRect(5, 95, 25, 75), 0.0, &sel);
  EXPECT_EQ(ids(sel), (std::set<int>{1, 3, 6}));
  tree.Search(yaqt::CRect(55, 25, 75, 5), 0.0, &sel);
  EXPECT_EQ(ids(sel), (std::set<int>{3, 4}));
}

TEST(CQuadTree, LeafOfTheRoadIndexHolds256EdgesBeforeSplitting)
{
  // 256 short edges in the north-west quarter of a 1000 x 1000 root, one straddler, then more.
  CGeoRoad2DLine west = straightLine(700, 100, 0, 1, 257); // 256 edges
  CGeoRoad2DLine across = straightLine(400, 400, 0, 200, 2);
  CGeoRoad2DLine east = straightLine(700, 800, 0, 1, 2);
  CRoadQTree index;
  index.Tree().Insert(new CGeoRoadEdge(&across, 0), yaqt::CRect(400, 400, 600, 400));
  index.InsertRoad(&west);
  index.InsertRoad(&east); // the 258th item
  CGeoRoadEdgeSelection sel;
  // A window in the far south-east sees only the root's own items: the straddling edge.
  index.Tree().Search(yaqt::CRect(650, 350, 700, 300), 0.0, &sel);
  ASSERT_EQ(sel.GetSize(), 1);
  EXPECT_EQ(sel[0]->road(), &across);
}

TEST(CQuadTree, NodesBelowOneUnitAreNeverDivided)
{
  BoxTree tree(yaqt::CRect(0, 0.8, 0.8, 0));
  for (int i = 0; i < 20; ++i)
    ASSERT_TRUE(insertBox(tree, i, 0.01 * i, 0.01 * i + 0.005, 0.01 * i + 0.005, 0.01 * i));
  BoxSelection sel;
  // Every item stayed in the root, so any window meeting it returns all twenty.
  tree.Search(yaqt::CRect(0, 0.01, 0.01, 0), 0.0, &sel);
  EXPECT_EQ(sel.GetSize(), 20);
}

TEST(CQuadTree, SearchIsNodeByNodeAndThinsByResolution)
{
  BoxTree tree(yaqt::CRect(0, 300, 300, 0));
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(insertBox(tree, i, 10 + 30 * i, 290 - i, 11 + 30 * i, 289 - i)); // four in the north-west
  ASSERT_TRUE(insertBox(tree, 9, 200, 100, 201, 99)); // the south-east; the root splits
  BoxSelection sel;
  // Resolution 0: every item of every node that meets the window, the far ones of that node too.
  tree.Search(yaqt::CRect(10, 290, 10.5, 289.5), 0.0, &sel);
  EXPECT_EQ(ids(sel), (std::set<int>{0, 1, 2, 3}));
  // The north-west child is 150 wide: at resolution 100 only its first item stands for it.
  tree.Search(yaqt::CRect(0, 300, 140, 160), 100.0, &sel);
  EXPECT_EQ(sel.GetSize(), 1);
  EXPECT_EQ(ids(sel), (std::set<int>{0}));
  // The whole 300-wide root at resolution 100: its own items and one per 150-wide child.
  tree.Search(yaqt::CRect(-1, 301, 301, -1), 100.0, &sel);
  EXPECT_EQ(ids(sel), (std::set<int>{0, 9}));
}

TEST(CQuadTree, SelectionsLearnOfChanges)
{
  auto tree = std::make_unique<BoxTree>();
  ASSERT_TRUE(insertBox(*tree, 1, 0, 1, 1, 0));
  BoxSelection sel;
  EXPECT_FALSE(sel.IsValid());
  tree->Search(yaqt::CRect(0, 1, 1, 0), 0.0, &sel);
  EXPECT_TRUE(sel.IsValid());
  EXPECT_EQ(tree->RegisteredSelections(), 1u);
  ASSERT_TRUE(insertBox(*tree, 2, 5, 6, 6, 5));
  EXPECT_FALSE(sel.IsValid());
  tree->Search(yaqt::CRect(0, 1, 1, 0), 0.0, &sel);
  EXPECT_TRUE(sel.IsValid());
  EXPECT_EQ(tree->RegisteredSelections(), 1u);
  {
    BoxSelection copy(sel);
    EXPECT_EQ(tree->RegisteredSelections(), 2u);
    tree->Reset();
    EXPECT_FALSE(copy.IsValid());
  }
  EXPECT_EQ(tree->RegisteredSelections(), 1u);
  EXPECT_FALSE(sel.IsValid());
  EXPECT_EQ(tree->Count(), 2u); // Reset keeps the count
  tree.reset();
  EXPECT_EQ(sel.Owner(), nullptr);
  EXPECT_FALSE(sel.IsValid());
}

TEST(CQuadTree, DeleteRoadRemovesOnlyItsEdges)
{
  CGeoRoad2DLine a = straightLine(0, 0, 1, 1, 30);
  CGeoRoad2DLine b = straightLine(0, 5, 1, 1, 30);
  CRoadQTree index;
  index.InsertRoad(&a);
  index.InsertRoad(&b);
  CGeoRoadEdgeSelection sel;
  const yaqt::CRect all(-100, 100, 100, -100);
  index.Tree().Search(all, 0.0, &sel);
  EXPECT_EQ(sel.GetSize(), 58);
  index.DeleteRoad(&a);
  EXPECT_FALSE(sel.IsValid());
  index.Tree().Search(all, 0.0, &sel);
  ASSERT_EQ(sel.GetSize(), 29);
  for (CGeoRoadEdge* e : sel.Items())
    EXPECT_EQ(e->road(), &b);
}

TEST(CQuadTree, CopyIsIndependent)
{
  CGeoRoad2DLine line = straightLine(100, 100, 0.7, 1.3, 1001);
  CRoadQTree index;
  index.InsertRoad(&line);
  CRoadQTree copy(index);
  const yaqt::CRect all(-1e6, 1e6, 1e6, -1e6);
  CGeoRoadEdgeSelection a, b;
  index.Tree().Search(all, 0.0, &a);
  copy.Tree().Search(all, 0.0, &b);
  ASSERT_EQ(a.GetSize(), 1000);
  ASSERT_EQ(b.GetSize(), 1000);
  std::set<const CGeoRoadEdge*> original(a.Items().begin(), a.Items().end());
  for (CGeoRoadEdge* e : b.Items()) {
    EXPECT_EQ(original.count(e), 0u);
    EXPECT_EQ(e->road(), &line);
  }
  index.DeleteRoad(&line);
  EXPECT_TRUE(b.IsValid());
  copy.Tree().Search(all, 0.0, &b);
  EXPECT_EQ(b.GetSize(), 1000);
}

TEST(CGeoRoadEdge, BoundsAndVertices)
{
  CGeoRoad2DLine line;
  line.Append(10, 5);
  line.Append(4, 9);
  EXPECT_EQ(line.vertices[0].clipState, 255);
  EXPECT_EQ(line.vertices[0].screenX, 0);
  CGeoRoadEdge edge(&line, 0);
  yaqt::CRect r;
  edge.MBR(r);
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.right, 9);
  EXPECT_EQ(r.top, 10);
  EXPECT_EQ(r.bottom, 4);
  EXPECT_EQ(edge.end().north, 4);
}
