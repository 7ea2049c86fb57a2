#include "tessam/GeoQuadTree.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {
constexpr double kRootCorner = -1e11;
constexpr double kRootSize = 2e11;
} // namespace

CGeoQuadTreeNode::CGeoQuadTreeNode(double cornerE, double cornerN, double nodeSize, std::uint32_t cap)
    : size(nodeSize), halfSize(nodeSize * 0.5), cornerEasting(cornerE), cornerNorthing(cornerN),
      centreEasting(cornerE + nodeSize * 0.5), centreNorthing(cornerN + nodeSize * 0.5), capacity(cap)
{
}

void CGeoQuadTreeNode::Resize(double newSize)
{
  size = newSize;
  halfSize = newSize * 0.5;
  centreEasting = cornerEasting + halfSize;
  centreNorthing = cornerNorthing + halfSize;
}

void CGeoQuadTreeNode::MoveCorner(double cornerE, double cornerN)
{
  cornerEasting = cornerE;
  cornerNorthing = cornerN;
  centreEasting = cornerE + halfSize;
  centreNorthing = cornerN + halfSize;
}

bool CGeoQuadTreeNode::Split()
{
  try {
    children[0] = std::make_unique<CGeoQuadTreeNode>(cornerEasting, cornerNorthing, halfSize, capacity);
    children[1] = std::make_unique<CGeoQuadTreeNode>(centreEasting, cornerNorthing, halfSize, capacity);
    children[2] = std::make_unique<CGeoQuadTreeNode>(cornerEasting, centreNorthing, halfSize, capacity);
    children[3] = std::make_unique<CGeoQuadTreeNode>(centreEasting, centreNorthing, halfSize, capacity);
  } catch (const std::bad_alloc&) {
    for (auto& c : children)
      c.reset();
    return false;
  }
  for (int q = 0; q < 4; ++q) {
    CGeoQuadTreeNode& c = *children[q];
    c.reachEastFrom = q & 1 ? centreEasting : reachEastFrom;
    c.reachEastTo = q & 1 ? reachEastTo : centreEasting;
    c.reachNorthFrom = q & 2 ? centreNorthing : reachNorthFrom;
    c.reachNorthTo = q & 2 ? reachNorthTo : centreNorthing;
  }
  hasChildren = 1;
  return true;
}

// --- Selection ---

CGeoQuadTreeSelection::CGeoQuadTreeSelection(const CGeoQuadTreeSelection& other)
    : valid(other.valid), indices(other.indices)
{
  Attach(other.tree); // every copy is known to the tree, which detaches it when it goes
}

CGeoQuadTreeSelection& CGeoQuadTreeSelection::operator=(const CGeoQuadTreeSelection& other)
{
  if (this != &other) {
    valid = other.valid;
    indices = other.indices;
    Attach(other.tree);
  }
  return *this;
}

CGeoQuadTreeSelection::~CGeoQuadTreeSelection()
{
  Attach(nullptr);
}

void CGeoQuadTreeSelection::Reset()
{
  indices.clear();
  valid = false;
}

void CGeoQuadTreeSelection::Attach(CGeoQuadTree* newTree)
{
  if (tree == newTree)
    return;
  if (tree)
    tree->m_selections.remove(this);
  tree = newTree;
  if (tree)
    tree->m_selections.push_back(this);
}

void CGeoQuadTreeSelection::Detach()
{
  tree = nullptr;
  valid = false;
}

// --- Tree ---

CGeoQuadTree::CGeoQuadTree(std::uint32_t capacity, PointCallback getPoint, void* callerData,
                           FilterCallback spareFilter)
    : m_root(std::make_unique<CGeoQuadTreeNode>(kRootCorner, kRootCorner, kRootSize,
                                                std::max<std::uint32_t>(capacity, 1))),
      m_getPoint(getPoint), m_spareFilter(spareFilter), m_callerData(callerData)
{
  ResetExtents();
}

CGeoQuadTree::~CGeoQuadTree()
{
  for (CGeoQuadTreeSelection* s : m_selections)
    s->Detach();
  m_selections.clear();
}

void CGeoQuadTree::ResetExtents()
{
  m_minEasting = m_minNorthing = m_minElevation = 1e308;
  m_maxEasting = m_maxNorthing = m_maxElevation = -1e308;
}

void CGeoQuadTree::InvalidateSelection()
{
  for (CGeoQuadTreeSelection* s : m_selections)
    s->valid = false;
}

int CGeoQuadTree::AddPoints(std::uint32_t first, std::uint32_t count)
{
  // The selections are told once for the whole batch, as soon as it changes the tree at all.
  std::uint32_t added = 0;
  const auto invalidate = [&] {
    if (added)
      InvalidateSelection();
  };
  for (std::uint64_t i = first; i < std::uint64_t(first) + count; ++i) {
    const auto index = static_cast<std::uint32_t>(i);
    geo_nee p;
    if (!m_getPoint || !m_getPoint(index, p, m_callerData)) {
      invalidate();
      return 0;
    }
    if (m_numberOfPoints == 0 && i == first && !m_prepared)
      FitRootTo(first, count, p);
    if (!Insert(index, p)) {
      invalidate();
      return 0;
    }
    ++m_numberOfPoints;
    ++added;
  }
  invalidate();
  return 1;
}

void CGeoQuadTree::FitRootTo(std::uint32_t first, std::uint32_t count, const geo_nee& firstPoint)
{
  double minE = firstPoint.east, minN = firstPoint.north, maxE = -1e308, maxN = -1e308;
  for (std::uint64_t j = first; j < std::uint64_t(first) + count; ++j) {
    geo_nee q;
    if (m_getPoint(static_cast<std::uint32_t>(j), q, m_callerData)) {
      minE = std::min(minE, q.east);
      minN = std::min(minN, q.north);
      maxE = std::max(maxE, q.east);
      maxN = std::max(maxN, q.north);
    }
  }
  maxE = std::max(maxE, minE);
  maxN = std::max(maxN, minN);
  m_root->MoveCorner(minE, minN);
  // A first batch with an extent gets a root square twice that extent, so that the points
  // spread over the quadrants from the first levels on; a single point keeps the full square.
  const double extent = std::max(maxE - minE, maxN - minN);
  if (extent > 0 && std::isfinite(extent))
    m_root->Resize(std::min(kRootSize, std::max(extent * 2.0, 1e-3)));
}

void CGeoQuadTree::PrepareExtent(double minE, double minN, double maxE, double maxN)
{
  const double extent = std::max(maxE - minE, maxN - minN);
  if (m_numberOfPoints != 0 || !std::isfinite(extent) || !(extent > 0))
    return;
  m_root->MoveCorner(minE, minN);
  m_root->Resize(std::min(kRootSize, std::max(extent * 2.0, 1e-3)));
  m_prepared = true;
}

int CGeoQuadTree::Insert(std::uint32_t index, const geo_nee& p)
{
  // A point goes down from the root by quadrant to the leaf that covers it. Points added in order
  // often fall where the one before fell, so a point that the quadrant choices lead to the last
  // leaf starts from it (that node may have split since: the walk goes on down from it).
  CGeoQuadTreeNode* node = m_root.get();
  int level = 0;
  if (m_lastNode && m_lastNode->Reaches(p.east, p.north)) {
    node = m_lastNode;
    level = m_lastLevel;
  }
  for (;; ++level) {
    if (node->hasChildren) {
      node = node->children[node->Quadrant(p.east, p.north)].get();
      continue;
    }
    // A full leaf hands its points down to four new ones, unless it is as deep as the tree goes
    // or the memory for them cannot be had: then it keeps growing.
    if (node->indices.size() < node->capacity || level >= kMaxLevels || !SplitLeaf(*node)) {
      try {
        node->indices.push_back(index);
        node->places.push_back({p.east, p.north});
      } catch (const std::bad_alloc&) {
        node->indices.resize(node->places.size());
        return 0;
      }
      m_lastNode = node;
      m_lastLevel = level;
      Widen(p);
      return 1;
    }
    ++m_depth;
  }
}

bool CGeoQuadTree::SplitLeaf(CGeoQuadTreeNode& leaf)
{
  if (!leaf.Split())
    return false;
  try {
    // Each new leaf is given room for the points it takes, no more: a leaf often stays well short of full.
    std::size_t taken[4] = {0, 0, 0, 0};
    for (const CGeoQuadTreeNode::Place& at : leaf.places)
      ++taken[leaf.Quadrant(at.east, at.north)];
    for (int q = 0; q < 4; ++q) {
      leaf.children[q]->indices.reserve(taken[q]);
      leaf.children[q]->places.reserve(taken[q]);
    }
    for (std::size_t k = 0; k < leaf.indices.size(); ++k) {
      CGeoQuadTreeNode& child = *leaf.children[leaf.Quadrant(leaf.places[k].east, leaf.places[k].north)];
      child.indices.push_back(leaf.indices[k]);
      child.places.push_back(leaf.places[k]);
    }
  } catch (const std::bad_alloc&) {
    for (auto& c : leaf.children)
      c.reset();
    leaf.hasChildren = 0;
    return false;
  }
  // The points live in the leaves only, each leaf's in the order they were filed.
  std::vector<std::uint32_t>().swap(leaf.indices);
  std::vector<CGeoQuadTreeNode::Place>().swap(leaf.places);
  return true;
}

void CGeoQuadTree::Collect(const CGeoQuadTreeNode& node, const Query& q)
{
  for (std::size_t k = 0; k < node.indices.size(); ++k) {
    // The filed position first: a point outside the search's square is passed over without a call.
    const CGeoQuadTreeNode::Place& at = node.places[k];
    if (std::fabs(q.centre.east - at.east) > q.a || std::fabs(q.centre.north - at.north) > q.b)
      continue;
    const std::uint32_t index = node.indices[k];
    geo_nee p;
    if (!m_getPoint(index, p, m_callerData))
      continue;
    if (q.filter && !q.filter(index, q.filterData))
      continue;
    const double de = q.centre.east - p.east;
    const double dn = q.centre.north - p.north;
    if (std::fabs(de) > q.a || std::fabs(dn) > q.b)
      continue;
    if (!q.use3D) {
      m_closePoints.push_back({index, std::sqrt(de * de + dn * dn)});
      continue;
    }
    const double dz = q.centre.elev - p.elev;
    if (std::fabs(dz) <= q.z)
      m_closePoints.push_back({index, std::sqrt(de * de + dn * dn + dz * dz)});
  }
  if (!node.hasChildren)
    return; // a leaf: the only kind of node that holds points
  if (std::fabs(node.centreEasting - q.centre.east) > q.a &&
      std::fabs(node.centreNorthing - q.centre.north) > q.b) {
    Collect(*node.children[node.Quadrant(q.centre.east, q.centre.north)], q);
    return;
  }
  bool visit[4] = {false, false, false, false};
  for (double de : {q.a, -q.a})
    for (double dn : {q.b, -q.b})
      visit[node.Quadrant(q.centre.east + de, q.centre.north + dn)] = true;
  for (int c = 0; c < 4; ++c)
    if (visit[c])
      Collect(*node.children[c], q);
}

std::uint32_t CGeoQuadTree::FindClosest(const geo_nee& c, double t, FilterCallback filter, void* data,
                                        int use3D)
{
  if (!m_getPoint)
    return kNone;
  if (t == 0.0) {
    // Only the leaf that covers the position can hold a point at it: the first filed there.
    for (const CGeoQuadTreeNode* node = m_root.get(); node;) {
      for (std::size_t k = 0; k < node->indices.size(); ++k) {
        if (node->places[k].east != c.east || node->places[k].north != c.north)
          continue;
        const std::uint32_t index = node->indices[k];
        geo_nee p;
        if (!m_getPoint(index, p, m_callerData) || (filter && !filter(index, data)))
          continue;
        if (p.east == c.east && p.north == c.north && (!use3D || p.elev == c.elev))
          return index;
      }
      node = node->hasChildren ? node->children[node->Quadrant(c.east, c.north)].get() : nullptr;
    }
    return kNone;
  }
  m_closePoints.clear();
  Collect(*m_root, Query{c, t, t, t, use3D != 0, filter, data});
  std::uint32_t result = kNone;
  double best = t;
  // Of points equally close, the one filed last (the highest index), whatever leaves they sit in.
  for (const geoquad_ClosePt& r : m_closePoints)
    if (r.distance < best || (r.distance == best && (result == kNone || r.index > result))) {
      best = r.distance;
      result = r.index;
    }
  return result;
}

void CGeoQuadTree::FindAll(const geo_nee& p, const geo_nee& q, FilterCallback filter, void* data,
                           qelv_lib::tlVector<std::uint32_t>& out)
{
  m_closePoints.clear();
  out.clear();
  if (!m_getPoint)
    return;
  const geo_nee centre{(p.north + q.north) * 0.5, (p.east + q.east) * 0.5, GEO_UNSET};
  // The centre is rounded (at site coordinates by a fraction of a nanometre either way), so the
  // half sizes are its distances to the box's sides as the search measures them: a point on a
  // side is kept.
  const double a = std::max(std::fabs(centre.east - p.east), std::fabs(centre.east - q.east));
  const double b = std::max(std::fabs(centre.north - p.north), std::fabs(centre.north - q.north));
  Collect(*m_root, Query{centre, a, b, GEO_UNSET, false, filter, data});
  out.reserve(m_closePoints.size());
  for (const geoquad_ClosePt& r : m_closePoints)
    out.push_back(r.index);
}

void CGeoQuadTree::FindAll(const geo_nee& p, const geo_nee& q, FilterCallback filter, void* data,
                           CGeoQuadTreeSelection* selection)
{
  if (!selection)
    return;
  selection->Attach(this);
  FindAll(p, q, filter, data, selection->indices);
  selection->valid = true;
}

void CGeoQuadTree::GetNEZ(std::uint32_t index, geo_nee& out)
{
  if (index < m_numberOfPoints && m_getPoint && m_callerData)
    m_getPoint(index, out, m_callerData);
}

void CGeoQuadTree::Reset()
{
  InvalidateSelection();
  m_root->indices.clear();
  m_root->places.clear();
  for (auto& c : m_root->children)
    c.reset();
  m_root->hasChildren = 0;
  m_lastNode = nullptr;
  m_root->Resize(kRootSize);
  m_prepared = false;
  m_numberOfPoints = 0;
  ResetExtents();
}

std::unique_ptr<CGeoQuadTreeNode> CGeoQuadTree::CloneNode(const CGeoQuadTreeNode& node)
{
  auto copy =
      std::make_unique<CGeoQuadTreeNode>(node.cornerEasting, node.cornerNorthing, node.size, node.capacity);
  copy->indices = node.indices;
  copy->places = node.places;
  copy->hasChildren = node.hasChildren;
  copy->reachEastFrom = node.reachEastFrom, copy->reachEastTo = node.reachEastTo;
  copy->reachNorthFrom = node.reachNorthFrom, copy->reachNorthTo = node.reachNorthTo;
  for (int c = 0; c < 4; ++c)
    if (node.children[c])
      copy->children[c] = CloneNode(*node.children[c]);
  return copy;
}

CGeoQuadTree& CGeoQuadTree::operator=(const CGeoQuadTree& other)
{
  if (this == &other)
    return *this;
  InvalidateSelection();
  m_root = CloneNode(*other.m_root);
  m_lastNode = nullptr;
  m_numberOfPoints = other.m_numberOfPoints;
  m_minEasting = other.m_minEasting;
  m_minNorthing = other.m_minNorthing;
  m_minElevation = other.m_minElevation;
  m_maxEasting = other.m_maxEasting;
  m_maxNorthing = other.m_maxNorthing;
  m_maxElevation = other.m_maxElevation;
  m_closePoints = other.m_closePoints;
  return *this;
}
