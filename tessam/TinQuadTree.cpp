/*
 * Files the triangles, edges and contour segments of a TIN into the leaves of a quadtree and
 * gathers the leaf lists that may meet a query rectangle. Each item descends from the root by one
 * reference point, widening the content bounds of the nodes it passes, and a leaf with too many
 * triangles splits on the way. Triangles must be filed before edges and contour segments, since
 * these need a root and do not split leaves. A cache of triangle records serves filing and
 * splitting and is dropped by compaction. One generation counter dates selections, another dates
 * the walk index.
 */
#include "tessam/TinQuadTree.h"

#include "tessam/GeoTIN.h"
#include "tessam/TinWalkIndex.h"

#include "zentha/VmBuffer.h"

#include <algorithm>

struct TinQuadTree::Node {
  Rect rect;    // the quadrant
  Rect content; // widened by every item filed through the node
  // Where the children's quadrants meet (set when the node splits): a reference point is placed
  // in a child from these and the node's own quadrant, without reading the four children.
  double midEast = 0, midNorth = 0;
  int depth = 0;
  std::unique_ptr<Node> children[4]; // top-left, top-right, bottom-left, bottom-right
  std::unique_ptr<IndexList> lists[3];

  // Split makes all four children together, so the first one speaks for the rest.
  bool IsLeaf() const { return !children[0]; }

  // Deep copy by recursion, which goes no further than kMaxDepth levels below the root.
  std::unique_ptr<Node> Copy() const
  {
    auto n = std::make_unique<Node>();
    n->rect = rect;
    n->content = content;
    n->midEast = midEast;
    n->midNorth = midNorth;
    n->depth = depth;
    for (int c = 0; c < 4; ++c)
      if (children[c])
        n->children[c] = children[c]->Copy();
    for (int k = 0; k < 3; ++k)
      if (lists[k])
        n->lists[k] = std::make_unique<IndexList>(*lists[k]);
    return n;
  }
};

namespace {

// North grows upwards, so top takes the larger value and bottom the smaller. To gather bounds from
// nothing, r must start inverted (left above right, bottom above top), not as zeros.
void Widen(TinQuadTree::Rect& r, const TinQuadTree::Rect& b)
{
  r.left = std::min(r.left, b.left);
  r.top = std::max(r.top, b.top);
  r.right = std::max(r.right, b.right);
  r.bottom = std::min(r.bottom, b.bottom);
}

TinQuadTree::Rect BoundsOf(const geo_nee& a, const geo_nee& b)
{
  return TinQuadTree::Rect(std::min(a.east, b.east), std::max(a.north, b.north), std::max(a.east, b.east),
                           std::min(a.north, b.north));
}

} // namespace

TinQuadTree::Rect::Rect(const geo_nee& a, const geo_nee& b) : Rect(BoundsOf(a, b)) {}

// --- Tree ---

TinQuadTree::TinQuadTree(int capacity) : m_capacity(std::max(capacity, 1)) {}

// Defined here because the unique_ptr members need Node, TinWalkIndex and the buffer as complete
// types.
TinQuadTree::~TinQuadTree()
{
  Reset(nullptr);
}

void TinQuadTree::Reset(CGeoTIN* tin)
{
  m_root.reset();
  m_recordBuffer.reset();
  m_records = nullptr;
  m_recordCount = 0;
  m_tin = tin;
  // The counters move on rather than return to zero, so that selections and a walk index from
  // before the reset do not match the new state.
  ++m_generation;
  ++m_triangleGeneration;
  m_walkIndex.reset();
  m_fillPending.store(false, std::memory_order_release);
}

void TinQuadTree::Rebuild(CGeoTIN* tin)
{
  Reset(tin);
  // Without a TIN nothing is marked, so FillPending can use m_tin without a null test. The release
  // store pairs with the acquire load in EnsureFilled.
  if (tin)
    m_fillPending.store(true, std::memory_order_release);
}

void TinQuadTree::FillPending()
{
  CGeoSurfaceImpl::AutoLock lock(*m_tin);
  // The flag is tested again under the lock, which already orders this thread after the one that
  // did the filing; a relaxed load is therefore enough.
  if (!m_fillPending.load(std::memory_order_relaxed) || m_filling)
    return; // filed by another thread meanwhile, or this is the filing's own call
  m_filling = true;
  const CGeoTIN& tin = *m_tin;
  const std::uint32_t triangles = tin.NumberOfTriangles(), edges = tin.NumberOfEdges();
  const std::uint32_t points = tin.NumberOfPoints();
  // Filing a triangle or an edge reads its points, scattered over the point table: the points of
  // the item kAhead places on are fetched into the cache while the present one is filed.
  constexpr std::uint32_t kAhead = 16;
  for (std::uint32_t i = 0; i < triangles; ++i) {
    if (i + kAhead < triangles)
      for (std::uint32_t p : tin.NthTriangle(i + kAhead)->point)
        if (p < points)
          __builtin_prefetch(tin.NthPoint(p));
    FileTriangle(i);
  }
  // Frees the triangle records before the edges are filed, which do not use them. The call after
  // the edges then trims the edge lists, which start with room for three times the capacity.
  CompactLists();
  for (std::uint32_t i = 0; i < edges; ++i) {
    if (i + kAhead < edges) {
      const geotin_Edge& e = *tin.NthEdge(i + kAhead);
      if (e.point0 < points)
        __builtin_prefetch(tin.NthPoint(e.point0));
      if (e.point1 < points)
        __builtin_prefetch(tin.NthPoint(e.point1));
    }
    FileEdge(i);
  }
  CompactLists();
  m_filling = false;
  // Cleared last: a thread that reads false in EnsureFilled takes no lock and must find the
  // finished tree.
  m_fillPending.store(false, std::memory_order_release);
}

bool TinQuadTree::MakeRecords()
{
  if (m_records)
    return true;
  if (!m_tin || m_tin->NumberOfTriangles() == 0)
    return false;
  // Multiplied in 64 bits so that the product cannot wrap before it is compared with the 32-bit
  // size limit. With records of 56 bytes, for example, 76,695,844 triangles still fit and one more
  // does not.
  const std::uint64_t bytes = std::uint64_t(m_tin->NumberOfTriangles()) * sizeof(TriangleRecord);
  if (bytes > 0xFFFFFFFFull)
    return false;
  m_recordBuffer = std::make_unique<qelv_lib::tlVmBuffer>(0, 0, 65536);
  void* data = m_recordBuffer->ReSize(static_cast<DWORD>(bytes));
  if (!data) {
    m_recordBuffer.reset();
    return false;
  }
  m_records = static_cast<TriangleRecord*>(data);
  m_recordCount = m_tin->NumberOfTriangles();
  // Only the flag needs a starting value; Record fills in the other fields when a triangle is
  // first asked for.
  for (std::uint32_t i = 0; i < m_recordCount; ++i)
    m_records[i].computed = 0;
  return true;
}

// Returns the cached centroid and bounds of a triangle, computing them on first request, or null
// when it cannot be filed. A computed record is returned without looking at the TIN again, so it
// stands until the records are dropped.
TinQuadTree::TriangleRecord* TinQuadTree::Record(std::uint32_t index)
{
  if (!MakeRecords() || index >= m_recordCount)
    return nullptr;
  TriangleRecord& r = m_records[index];
  if (r.computed)
    return &r;
  const geotin_Triangle* t = m_tin->NthTriangle(index);
  if ((t->flags & GEOTIN_TRI_DELETED) || t->point[0] == GEOTIN_NONE)
    return nullptr;
  const std::uint32_t points = m_tin->NumberOfPoints();
  if (t->point[0] >= points || t->point[1] >= points || t->point[2] >= points)
    return nullptr;
  const geo_nee& a = m_tin->NthPoint(t->point[0])->nee;
  const geo_nee& b = m_tin->NthPoint(t->point[1])->nee;
  const geo_nee& c = m_tin->NthPoint(t->point[2])->nee;
  r.east = (a.east + b.east + c.east) / 3.0;
  r.north = (a.north + b.north + c.north) / 3.0;
  r.bounds = BoundsOf(a, b);
  Widen(r.bounds, Rect(c.east, c.north, c.east, c.north));
  r.computed = 1;
  return &r;
}

// Makes four children and moves the node's triangles into them. For a quadrant from 0 to 8 both
// ways, e and f are 4 and the children meet at (4, 4).
void TinQuadTree::Split(Node& node)
{
  const Rect& q = node.rect;
  const double e = (q.right - q.left) / 2;
  const double f = (q.top - q.bottom) / 2;
  const Rect quadrants[4] = {Rect(q.left, q.top, q.left + e, q.bottom + f),
                             Rect(q.left + e, q.top, q.right, q.bottom + f),
                             Rect(q.left, q.bottom + f, q.left + e, q.bottom),
                             Rect(q.left + e, q.bottom + f, q.right, q.bottom)};
  node.midEast = q.left + e;
  node.midNorth = q.bottom + f;
  for (int c = 0; c < 4; ++c) {
    node.children[c] = std::make_unique<Node>();
    node.children[c]->rect = quadrants[c];
    node.children[c]->content = quadrants[c];
    node.children[c]->depth = node.depth + 1;
  }
  // The list is moved out first, and the node already has children, so File on this same node
  // descends instead of putting the indices back here.
  std::unique_ptr<IndexList> triangles = std::move(node.lists[kTriangles]);
  // After a compaction the records are gone, and Record makes them again from the TIN.
  for (std::uint32_t i : *triangles)
    if (const TriangleRecord* r = Record(i))
      File(node, kTriangles, i, r->east, r->north, r->bounds);
}

// Walks down from start to the leaf that takes the item. With a capacity of 2, a third triangle
// finds 2 + 1 > 2 and splits the leaf; if both old triangles went to the child it enters next, the
// same test splits that child too, until they part or kMaxDepth is reached.
void TinQuadTree::File(Node& start, Kind kind, std::uint32_t index, double east, double north, const Rect& bounds)
{
  Node* node = &start;
  while (true) {
    Widen(node->content, bounds);
    if (kind == kTriangles && node->IsLeaf() && node->lists[kTriangles] &&
        node->lists[kTriangles]->size() + 1 > std::size_t(m_capacity) && node->depth < kMaxDepth)
      Split(*node);
    if (node->IsLeaf())
      break;
    // The first quadrant, in the order top-left, top-right, bottom-left, bottom-right, that holds
    // the point (edges included): the same comparisons as with the children's own quadrants.
    const Rect& q = node->rect;
    // A point on a dividing line satisfies both sides, and the order of the tests below decides.
    // In a quadrant from 0 to 8 both ways, (4, 4) goes to child 0, while east 5, north 3 goes to
    // child 3.
    const bool west = q.left <= east && east <= node->midEast;
    const bool eastern = node->midEast <= east && east <= q.right;
    const bool top = node->midNorth <= north && north <= q.top;
    const bool bottom = q.bottom <= north && north <= node->midNorth;
    const int c = top && west ? 0 : top && eastern ? 1 : bottom && west ? 2 : bottom && eastern ? 3 : -1;
    if (c < 0)
      return; // the reference point lies in no quadrant
    node = node->children[c].get();
  }
  std::unique_ptr<IndexList>& list = node->lists[kind];
  if (!list) {
    list = std::make_unique<IndexList>();
    if (kind == kTriangles)
      list->reserve(std::size_t(m_capacity));
    else if (kind == kEdges)
      list->reserve(3 * std::size_t(m_capacity));
  }
  list->push_back(index);
}

void TinQuadTree::FileItem(Kind kind, std::uint32_t index, double east, double north, const Rect& bounds)
{
  if (!m_root)
    return; // edges and contour segments go into the leaves the triangles made
  File(*m_root, kind, index, east, north, bounds);
  ++m_generation;
}

void TinQuadTree::AddTriangle(std::uint32_t index)
{
  // A filing left by Rebuild must run first. FillPending itself calls FileTriangle, as the pending
  // flag stays set while it works.
  EnsureFilled();
  FileTriangle(index);
}

void TinQuadTree::FileTriangle(std::uint32_t index)
{
  if (!m_tin || index >= m_tin->NumberOfTriangles())
    return;
  if (!m_root) {
    // Without records no root is made, so edges and contour segments are then not filed either.
    if (!MakeRecords())
      return;
    m_root = std::make_unique<Node>();
    m_root->rect = Rect(m_tin->MinEasting(), m_tin->MaxNorthing(), m_tin->MaxEasting(), m_tin->MinNorthing());
    // Written as a negated test so that extents that are not numbers also take this branch.
    if (!(m_root->rect.left <= m_root->rect.right && m_root->rect.bottom <= m_root->rect.top)) {
      // Extents not computed (a TIN set up without its point index): take them from the points,
      // else no quadrant would hold any reference point.
      Rect r(1e308, -1e308, -1e308, 1e308);
      for (std::uint32_t i = 0; i < m_tin->NumberOfPoints(); ++i) {
        const geo_nee& p = m_tin->NthPoint(i)->nee;
        Widen(r, Rect(p.east, p.north, p.east, p.north));
      }
      m_root->rect = r;
    }
    m_root->content = m_root->rect;
  }
  // The record stays in place while File runs: a split finds m_records set and does not allocate
  // again, so the bounds passed by reference remain valid.
  const TriangleRecord* r = Record(index);
  if (!r)
    return;
  File(*m_root, kTriangles, index, r->east, r->north, r->bounds);
  ++m_generation;
  ++m_triangleGeneration;
}

void TinQuadTree::AddEdge(std::uint32_t index)
{
  EnsureFilled();
  FileEdge(index);
}

void TinQuadTree::FileEdge(std::uint32_t index)
{
  if (!m_tin || index >= m_tin->NumberOfEdges())
    return;
  const geotin_Edge* e = m_tin->NthEdge(index);
  const std::uint32_t points = m_tin->NumberOfPoints();
  if (e->point0 >= points || e->point1 >= points)
    return;
  const geo_nee& a = m_tin->NthPoint(e->point0)->nee;
  const geo_nee& b = m_tin->NthPoint(e->point1)->nee;
  FileItem(kEdges, index, (a.east + b.east) / 2, (a.north + b.north) / 2, BoundsOf(a, b));
}

void TinQuadTree::AddContourSegment(std::uint32_t handle)
{
  EnsureFilled();
  geo_nee a, b;
  if (!m_tin || !m_tin->ContourSegmentEnds(handle, a, b))
    return;
  FileItem(kContours, handle, (a.east + b.east) / 2, (a.north + b.north) / 2, BoundsOf(a, b));
}

void TinQuadTree::Compact()
{
  EnsureFilled();
  CompactLists();
}

// The records are a cache, so dropping them loses nothing but the time to compute them again.
void TinQuadTree::CompactLists()
{
  m_recordBuffer.reset();
  m_records = nullptr;
  m_recordCount = 0;
  std::vector<Node*> stack;
  if (m_root)
    stack.push_back(m_root.get());
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    for (auto& list : n->lists)
      if (list)
        list->shrink_to_fit();
    for (auto& child : n->children)
      if (child)
        stack.push_back(child.get());
  }
  ++m_generation;
}

// Deletes the list objects that selections point to, hence the new generation. Content bounds are
// not narrowed, which can cost a query extra visits but never a missed item.
void TinQuadTree::RemoveContourSegments()
{
  EnsureFilled();
  std::vector<Node*> stack;
  if (m_root)
    stack.push_back(m_root.get());
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    n->lists[kContours].reset();
    for (auto& child : n->children)
      if (child)
        stack.push_back(child.get());
  }
  ++m_generation;
}

void TinQuadTree::Clone(CGeoTIN* target, const TinQuadTree& source)
{
  // Copying onto itself must stop here, before Reset would destroy the source.
  if (&source == this)
    return;
  source.EnsureFilled();
  Reset(nullptr);
  m_generation = source.m_generation + 1;
  m_capacity = source.m_capacity;
  m_tin = target;
  if (source.m_root)
    m_root = source.m_root->Copy();
  // Records are taken over only when the triangle counts agree; otherwise Record computes them
  // from the target. m_tin must be set by now, because MakeRecords sizes the buffer from it.
  if (source.m_records && target && target->NumberOfTriangles() == source.m_recordCount && MakeRecords())
    std::copy(source.m_records, source.m_records + source.m_recordCount, m_records);
}

TinQuadTree::Rect TinQuadTree::RootRect() const
{
  EnsureFilled();
  return m_root ? m_root->rect : Rect();
}

TinQuadTree::Rect TinQuadTree::RootContentBounds() const
{
  EnsureFilled();
  return m_root ? m_root->content : Rect();
}

int TinQuadTree::LeafCount() const
{
  EnsureFilled();
  int leaves = 0;
  std::vector<const Node*> stack;
  if (m_root)
    stack.push_back(m_root.get());
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->IsLeaf())
      ++leaves;
    else
      for (const auto& child : n->children)
        stack.push_back(child.get());
  }
  return leaves;
}

// Gives 0 both for a tree without a root and for a root that has not split.
int TinQuadTree::Depth() const
{
  EnsureFilled();
  int depth = 0;
  std::vector<const Node*> stack;
  if (m_root)
    stack.push_back(m_root.get());
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    depth = std::max(depth, n->depth);
    if (!n->IsLeaf())
      for (const auto& child : n->children)
        stack.push_back(child.get());
  }
  return depth;
}

const TinWalkIndex* TinQuadTree::WalkIndex()
{
  EnsureFilled();
  if (m_walkIndexGeneration != m_triangleGeneration) {
    m_walkIndex.reset();
    // Noted even when no index can be made, so a null result also stands until the triangles
    // change. The tree owns the index, and the returned pointer ends with it.
    m_walkIndexGeneration = m_triangleGeneration;
    if (m_root && m_tin)
      m_walkIndex = std::make_unique<TinWalkIndex>(*m_tin, m_root->rect.left, m_root->rect.bottom,
                                                   m_root->rect.right, m_root->rect.top);
  }
  return m_walkIndex.get();
}

const TinWalkIndex* TinQuadTree::WalkIndexForQuery()
{
  EnsureFilled();
  if (m_walkIndexGeneration == m_triangleGeneration)
    return m_walkIndex.get();
  if (m_queryGeneration != m_triangleGeneration) {
    m_queryGeneration = m_triangleGeneration;
    m_queries = 0;
  }
  // With 800 triangles the first 99 queries get null and the 100th makes the index. Below 8
  // triangles the threshold is 0, so the first query makes it.
  if (++m_queries < (m_tin ? m_tin->NumberOfTriangles() / 8 : 0))
    return nullptr;
  return WalkIndex();
}

// --- Selection ---

TinQuadTree::Selection::Selection(TinQuadTree& tree) : m_tree(tree), m_generation(tree.m_generation - 1) {}

TinQuadTree::Selection::~Selection() = default;

// The constructor stores the tree's generation less one, so a new selection is invalid until its
// first Select.
bool TinQuadTree::Selection::IsValid() const
{
  return m_generation == m_tree.m_generation;
}

void TinQuadTree::Selection::Select(const Rect& rect)
{
  m_tree.EnsureFilled();
  m_rect = rect;
  // An outdated selection drops its lists, and the getters return null again until something is
  // found. A current one just empties them below and keeps their storage.
  if (!IsValid()) {
    for (auto& list : m_lists)
      list.reset();
    m_generation = m_tree.m_generation;
  }
  if (!m_tree.m_root)
    return;
  for (auto& list : m_lists)
    if (list)
      list->clear();
  // Depth-first walk; the stack is small (at most three siblings per level).
  const Node* stack[4 * (kMaxDepth + 2)];
  // Each visit to an inner node takes one entry and adds four, so 40 levels of splitting need at
  // most 1 + 3 * 40 = 121 of the 168 places.
  int top = 0;
  stack[top++] = m_tree.m_root.get();
  while (top > 0) {
    const Node* n = stack[--top];
    // Tests the content, not the quadrant, because items reach beyond the quadrant of their
    // reference point. A triangle with corners at east 1, 1 and 7 is filed by its centroid at 3,
    // yet a query from 6 to 7 must find it.
    if (!n->content.Intersects(rect))
      continue;
    if (!n->IsLeaf()) {
      // Pushed in reverse so that the children are visited in the order 0 to 3.
      for (int c = 3; c >= 0; --c)
        stack[top++] = n->children[c].get();
      continue;
    }
    for (int k = 0; k < 3; ++k)
      if (n->lists[k]) {
        if (!m_lists[k])
          m_lists[k] = std::make_unique<ListOfLists>();
        m_lists[k]->push_back(n->lists[k].get());
      }
  }
}
