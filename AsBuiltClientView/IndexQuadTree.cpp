/*
 * Files integer indices under inclusive cell boxes in a square quad tree and finds them again by
 * rectangle. Callers Grow the root over a box, then Insert, which splits downward and appends the
 * index to the lists at m_leafDepth; inner nodes hold no list. Find starts a Query that walks the
 * same nodes with an explicit stack. The root's edge is the leaf size times two to the power
 * m_leafDepth, and each method here relies on that.
 */
#include "AsBuiltClientView/IndexQuadTree.h"

#include "AsBuiltClientView/CellMath.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace asbuilt_client_view {

namespace {

// Edges are inclusive, so 0..4 and 4..7 overlap in cell 4, while 0..3 and 4..7 do not.
bool Overlaps(const CellRect& a, const CellRect& b)
{
  return !(a.x1 < b.x0 || a.y1 < b.y0 || b.x1 < a.x0 || b.y1 < a.y0);
}

bool FitsInt32(std::int64_t value)
{
  return value >= std::numeric_limits<std::int32_t>::min() &&
         value <= std::numeric_limits<std::int32_t>::max();
}

} // namespace

IndexQuadTree::IndexQuadTree(std::int32_t leafSize) : m_leafSize(leafSize)
{
  if (leafSize <= 0)
    throw std::runtime_error("IndexQuadTree::ctor() - Invalid min node size");
}

IndexQuadTree::~IndexQuadTree()
{
  // The lists are owned through raw pointers. The root lies in no block and is freed apart; nodes
  // never handed out hold null, which delete accepts.
  delete m_root.list;
  for (auto& block : m_blocks)
    for (std::int32_t i = 0; i < kNodeBlockSize; ++i)
      delete block[i].list;
}

CellRect IndexQuadTree::ChildBounds(const CellRect& bounds, int child)
{
  // A root may span 2^31 or 2^32 cells, whose edge no 32-bit integer holds; each child lies
  // inside it, so its own corners do.
  const std::int64_t half = (std::int64_t(bounds.x1) - bounds.x0 + 1) >> 1;
  // Bit 0 of child picks the high x half and bit 1 the high y half: of {0,0,7,7}, child 1 is
  // {4,0,7,3} and child 3 is {4,4,7,7}.
  const std::int64_t x0 = bounds.x0 + (child & 1) * half, y0 = bounds.y0 + (child >> 1) * half;
  return {std::int32_t(x0), std::int32_t(y0), std::int32_t(x0 + half - 1), std::int32_t(y0 + half - 1)};
}

IndexQuadTree::Node* IndexQuadTree::AllocateChildren()
{
  // Four siblings must be contiguous. The block size is a multiple of four, so no group straddles
  // two blocks, and growing m_blocks moves only the pointers, so node addresses stay valid.
  if (m_nextFree >= kNodeBlockSize) {
    m_blocks.push_back(std::make_unique<Node[]>(kNodeBlockSize));
    m_nextFree = 0;
  }
  Node* children = &m_blocks.back()[m_nextFree];
  m_nextFree += 4;
  return children;
}

void IndexQuadTree::Append(Node& node, std::int32_t index)
{
  if (!node.list) {
    node.list = new IndexList;
    node.list->reserve(4);
  } else if (node.list->size() == node.list->capacity()) {
    node.list->reserve(node.list->capacity() * 2);
  }
  node.list->push_back(index);
}

void IndexQuadTree::Insert(std::int32_t index, const CellRect& box)
{
  Insert(m_root, 0, m_rootBounds, index, box);
}

// Reaches each overlapping leaf once, because siblings are disjoint. At depth 0 the root itself is
// the leaf.
void IndexQuadTree::Insert(Node& node, int depth, const CellRect& bounds, std::int32_t index,
                           const CellRect& box)
{
  if (depth == m_leafDepth) {
    Append(node, index);
    return;
  }
  if (!node.children)
    node.children = AllocateChildren();
  for (int k = 0; k < 4; ++k) {
    const CellRect child = ChildBounds(bounds, k);
    if (!Overlaps(child, box))
      continue;
    // A child wholly covered by the box needs no more overlap tests, so AppendBelow fills all its
    // leaves.
    if (child.Inside(box))
      AppendBelow(node.children[k], depth + 1, index);
    else
      Insert(node.children[k], depth + 1, child, index, box);
  }
}

void IndexQuadTree::AppendBelow(Node& node, int depth, std::int32_t index)
{
  if (depth == m_leafDepth) {
    Append(node, index);
    return;
  }
  if (!node.children)
    node.children = AllocateChildren();
  for (int k = 0; k < 4; ++k)
    AppendBelow(node.children[k], depth + 1, index);
}

bool IndexQuadTree::GrowEmpty(const CellRect& box)
{
  // Snaps the box to multiples of the leaf size and takes the smallest power of two of leaves that
  // covers its longer side. With leaf size 16 and a box of x 20..50, y 5..10, fx is 1, fy is 0, m
  // is 3 and n is 4, giving the root {16,0,79,63}.
  const std::int64_t s = m_leafSize;
  const std::int64_t fx = FloorDiv(box.x0, s), fy = FloorDiv(box.y0, s);
  const std::int64_t m = std::max(FloorDiv(box.x1, s) - fx + 1, FloorDiv(box.y1, s) - fy + 1);
  int depth = 0;
  while ((std::int64_t(1) << depth) < m)
    ++depth;
  const std::int64_t n = std::int64_t(1) << depth;
  if (!FitsInt32(s * (fx + n) - 1) || !FitsInt32(s * (fy + n) - 1))
    return false;
  m_leafDepth = depth;
  m_rootBounds = {std::int32_t(s * fx), std::int32_t(s * fy), std::int32_t(s * (fx + n) - 1),
                  std::int32_t(s * (fy + n) - 1)};
  return true;
}

bool IndexQuadTree::Grow(const CellRect& box)
{
  if (Empty())
    return GrowEmpty(box);
  const CellRect& old = m_rootBounds;
  // Doubling runs in 64 bits so that it cannot overflow before the range check. Each step keeps
  // one edge and moves the other: 0..15 becomes 0..31 upward or -16..15 downward.
  std::int64_t x0 = old.x0, y0 = old.y0, x1 = old.x1, y1 = old.y1;
  while (x1 < box.x1)
    x1 = 2 * x1 - x0 + 1;
  while (box.x0 < x0)
    x0 = 2 * x0 - x1 - 1;
  while (y1 < box.y1)
    y1 = 2 * y1 - y0 + 1;
  while (box.y0 < y0)
    y0 = 2 * y0 - y1 - 1;
  // Square again, doubling toward the side where the box's centre lies.
  if (y1 - y0 < x1 - x0) {
    // Compares corner sums, twice the centres, rounded down to a multiple of four; a tie grows
    // toward the high side here and in the x case below.
    const bool up = ((std::int64_t(box.y1) + box.y0) & ~std::int64_t(3)) >=
                    ((std::int64_t(old.y1) + old.y0) & ~std::int64_t(3));
    while (y1 - y0 < x1 - x0)
      up ? y1 = 2 * y1 - y0 + 1 : y0 = 2 * y0 - y1 - 1;
  } else if (x1 - x0 < y1 - y0) {
    const bool low = ((std::int64_t(box.x1) + box.x0) & ~std::int64_t(3)) <
                     ((std::int64_t(old.x1) + old.x0) & ~std::int64_t(3));
    while (x1 - x0 < y1 - y0)
      low ? x0 = 2 * x0 - x1 - 1 : x1 = 2 * x1 - x0 + 1;
  }
  if (!FitsInt32(x0) || !FitsInt32(y0) || !FitsInt32(x1) || !FitsInt32(y1))
    return false;
  // Leaves keep their size, so a larger root only means more levels: leaf size 16 and an edge of
  // 64 give depth 2.
  int depth = 0;
  while ((std::int64_t(m_leafSize) << depth) < x1 - x0 + 1)
    ++depth;
  m_leafDepth = depth;
  Rehome({std::int32_t(x0), std::int32_t(y0), std::int32_t(x1), std::int32_t(y1)});
  return true;
}

void IndexQuadTree::Rehome(const CellRect& bounds)
{
  // The old tree becomes the subtree of the new root that sits at the old root's place.
  Node newRoot;
  Node* node = &newRoot;
  CellRect at = bounds;
  // Each doubling left the old root filling one half per axis, so one child contains it at every
  // level until the bounds match. If the root did not change, the loop is skipped.
  while (!(at == m_rootBounds)) {
    if (!node->children)
      node->children = AllocateChildren();
    int k = 0;
    while (k < 4 && !m_rootBounds.Inside(ChildBounds(at, k)))
      ++k;
    if (k == 4)
      throw std::logic_error("IndexQuadTree: old root not aligned in the grown root");
    node = &node->children[k];
    at = ChildBounds(at, k);
  }
  *node = m_root;
  // Copying the node hands its list and children to the new place; m_root is overwritten at once,
  // so each list keeps a single owner.
  m_root = newRoot;
  m_rootBounds = bounds;
}

IndexQuadTree::Query::Query(const IndexQuadTree& tree, const CellRect& box) : m_box(box)
{
  // The stack holds pointers into the tree, so the tree must outlive the query.
  m_stack.push_back({&tree.m_root, -1, tree.m_rootBounds});
}

bool IndexQuadTree::Query::Next()
{
  // The leaf just reported stayed on top for Indices() to read, and is dropped only now. An index
  // filed in several leaves comes up once for each.
  if (m_yielded) {
    m_stack.pop_back();
    m_yielded = false;
  }
  while (!m_stack.empty()) {
    Frame& top = m_stack.back();
    if (top.node->children) {
      if (++top.child >= 4) {
        m_stack.pop_back();
        continue;
      }
      const CellRect child = ChildBounds(top.bounds, top.child);
      // The push may move the frames and leave top dangling, so nothing reads top after it.
      if (Overlaps(child, m_box))
        m_stack.push_back({&top.node->children[top.child], -1, child});
    } else if (top.node->list) {
      m_yielded = true;
      return true;
    } else {
      m_stack.pop_back();
    }
  }
  return false;
}

} // namespace asbuilt_client_view
