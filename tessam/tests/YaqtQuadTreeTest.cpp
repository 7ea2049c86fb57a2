// The region quadtree's filing: an item inside the node that took the previous one is filed
// there without descending from the root, and the tree is the one a descent from the root for
// every item gives (the same nodes, the items in the same order, the same answers).
#include "tessam/YaqtQuadTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

struct Item {
  int id;
  yaqt::CRect rect;
  void MBR(yaqt::CRect& out) const { out = rect; }
};

using Tree = yaqt::CQuadTree<Item, 4>;

// The items in the tree's own order (node by node), with the root and a few searches.
std::vector<std::string> Shape(Tree& tree)
{
  std::vector<std::string> shape;
  std::string order;
  tree.ForEachItem([&](Item& item) { order += " " + std::to_string(item.id); });
  shape.push_back(order);
  const yaqt::CRect root = tree.RootRect();
  shape.push_back(std::to_string(root.left) + " " + std::to_string(root.top) + " " + std::to_string(root.right) +
                  " " + std::to_string(root.bottom) + " count " + std::to_string(tree.Count()));
  for (double resolution : {0.0, 7.0, 60.0}) {
    for (const yaqt::CRect& window : {yaqt::CRect(-40, 40, 40, -40), yaqt::CRect(0, 0, 0, 0),
                                      yaqt::CRect(-1000, 200, 300, -700), yaqt::CRect(-1e9, 1e9, 1e9, -1e9)}) {
      yaqt::CSelection<Item, 4> selection;
      tree.Search(window, resolution, &selection);
      std::string found;
      for (int i = 0; i < selection.GetSize(); ++i)
        found += " " + std::to_string(selection[i]->id);
      shape.push_back(found);
    }
  }
  return shape;
}

// Short segments of random walks, points and zero-width or zero-height rectangles lying on the
// centre lines of the nodes (multiples of 62.5 from the first item at the origin), and now and
// then an item far out that makes the root grow.
std::vector<yaqt::CRect> Rects(unsigned seed)
{
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> step(-9, 9), site(-400, 400);
  std::uniform_int_distribution<int> kind(0, 9), line(-8, 8);
  std::vector<yaqt::CRect> rects{yaqt::CRect(0, 0, 0, 0)};
  double x = 0, y = 0;
  for (int i = 0; i < 1500; ++i) {
    const int k = kind(rng);
    if (k == 0) {
      const double at = line(rng) * 62.5, along = site(rng);
      rects.push_back(i % 2 ? yaqt::CRect(at, along + 3, at, along) : yaqt::CRect(along, at, along + 3, at));
    } else if (k == 1) {
      const double px = line(rng) * 31.25, py = line(rng) * 31.25;
      rects.push_back(yaqt::CRect(px, py, px, py));
    } else if (k == 2 && i % 97 == 0) {
      rects.push_back(yaqt::CRect(site(rng) * 20, site(rng) * 20 + 5, site(rng) * 20 + 5, site(rng) * 20));
    } else {
      const double nx = x + step(rng), ny = y + step(rng);
      rects.push_back(yaqt::CRect(std::min(x, nx), std::max(y, ny), std::max(x, nx), std::min(y, ny)));
      x = nx;
      y = ny;
    }
  }
  return rects;
}

TEST(YaqtQuadTree, FilingNearThePreviousItemGivesTheTreeOfADescentFromTheRoot)
{
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    const std::vector<yaqt::CRect> rects = Rects(seed);
    Tree near, fromRoot;
    for (std::size_t i = 0; i < rects.size(); ++i) {
      ASSERT_TRUE(near.Insert(new Item{static_cast<int>(i), rects[i]}, rects[i]));
      ASSERT_TRUE(fromRoot.Insert(new Item{static_cast<int>(i), rects[i]}, rects[i]));
      // A copy forgets the node of the last filing: the next item descends from the root.
      fromRoot = Tree(fromRoot);
      if (i % 300 == 0) {
        // Removals keep the nodes, and filing near the previous item goes on.
        near.RemoveItemsIf([&](const Item& item) { return item.id % 7 == 3 && item.id + 5 > static_cast<int>(i); });
        fromRoot.RemoveItemsIf([&](const Item& item) { return item.id % 7 == 3 && item.id + 5 > static_cast<int>(i); });
      }
    }
    EXPECT_EQ(Shape(near), Shape(fromRoot));
  }
}

} // namespace
