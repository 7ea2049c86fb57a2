// A quad tree of integer indices filed under integer cell boxes (here: the triangles of a design
// mesh). Every index sits in each leaf of fixed size that its box overlaps; a query visits only the
// leaves overlapping a rectangle. The tree grows outward by doubling when a box falls outside it.
#pragma once

#include "AsBuiltClientView/RectSet.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace asbuilt_client_view {

class IndexQuadTree {
public:
  // Indices of one leaf: capacity 4 at first, then the next power of two.
  using IndexList = std::vector<std::int32_t>;

  struct Node {
    IndexList* list = nullptr;
    // The first of four children (low x low y, high x low y, low x high y, high x high y), or null.
    Node* children = nullptr;
  };

  // Walks the leaves that overlap a box and hold indices, depth first, children in order.
  class Query {
  public:
    // Moves to the next leaf; false at the end.
    bool Next();
    const IndexList& Indices() const { return *m_stack.back().node->list; }

  private:
    friend class IndexQuadTree;
    struct Frame {
      const Node* node;
      int child;
      CellRect bounds;
    };
    Query(const IndexQuadTree& tree, const CellRect& box);

    CellRect m_box;
    std::vector<Frame> m_stack;
    bool m_yielded = false;
  };

  static constexpr std::int32_t kNodeBlockSize = 1024;

  // Throws std::runtime_error "IndexQuadTree::ctor() - Invalid min node size" for a leaf size
  // that is not positive.
  explicit IndexQuadTree(std::int32_t leafSize);
  IndexQuadTree(const IndexQuadTree&) = delete;
  IndexQuadTree& operator=(const IndexQuadTree&) = delete;
  ~IndexQuadTree();

  // Makes the root cover the box; false (nothing changed) when that would leave the 32-bit cell
  // range.
  bool Grow(const CellRect& box);
  // The box must lie inside the root (Grow first).
  void Insert(std::int32_t index, const CellRect& box);
  Query Find(const CellRect& box) const { return Query(*this, box); }

  bool Empty() const
  {
    return std::int64_t(m_rootBounds.x1) - m_rootBounds.x0 < -1 ||
           std::int64_t(m_rootBounds.y1) - m_rootBounds.y0 < -1;
  }
  const CellRect& RootBounds() const { return m_rootBounds; }
  const Node& Root() const { return m_root; }
  int LeafDepth() const { return m_leafDepth; }
  static CellRect ChildBounds(const CellRect& bounds, int child);

private:
  Node* AllocateChildren();
  void Append(Node& node, std::int32_t index);
  void Insert(Node& node, int depth, const CellRect& bounds, std::int32_t index, const CellRect& box);
  void AppendBelow(Node& node, int depth, std::int32_t index);
  bool GrowEmpty(const CellRect& box);
  void Rehome(const CellRect& bounds);

  std::int32_t m_leafSize;
  Node m_root;
  CellRect m_rootBounds{0, 0, -2, -2};
  int m_leafDepth = 0;
  std::vector<std::unique_ptr<Node[]>> m_blocks;
  std::int32_t m_nextFree = kNodeBlockSize;
};

} // namespace asbuilt_client_view
