// A small two-dimensional R-tree over integer rectangles with inclusive corners, used by the
// sparse array to find the blocks that overlap a query rectangle. Nodes hold up to 8 branches
// and at least 4 after a split (quadratic split); the size measure of a rectangle is the area
// of its bounding circle. Entries are only added; RemoveAll empties the tree.
#pragma once

#include <memory>
#include <vector>

namespace qelv_util {

struct BlockRect {
  int min[2];
  int max[2];
};

class BlockRTree {
public:
  static constexpr int kMaxBranches = 8;
  static constexpr int kMinBranches = 4;

  BlockRTree();
  ~BlockRTree();
  BlockRTree(const BlockRTree&) = delete;
  BlockRTree& operator=(const BlockRTree&) = delete;

  void Insert(const BlockRect& rect, int data);
  // Appends the data of every entry whose rectangle overlaps the query (bounds inclusive).
  void Search(const BlockRect& query, std::vector<int>& out) const;
  void RemoveAll();
  // Levels of the tree: 1 for a single leaf root.
  int Height() const;

private:
  struct Node;
  struct Branch {
    BlockRect rect{};
    std::unique_ptr<Node> child; // null in a leaf
    int data = 0;
  };
  struct Node {
    int level = 0; // 0 for a leaf
    int count = 0;
    Branch branch[kMaxBranches];
  };

  std::unique_ptr<Node> InsertInto(Node& node, Branch&& entry, int level);
  std::unique_ptr<Node> AddBranch(Node& node, Branch&& entry);
  std::unique_ptr<Node> Split(Node& node, Branch&& extra);
  static int ChooseBranch(const Node& node, const BlockRect& rect);
  static BlockRect NodeCover(const Node& node);
  static void SearchNode(const Node& node, const BlockRect& query, std::vector<int>& out);

  std::unique_ptr<Node> m_root;
};

} // namespace qelv_util
