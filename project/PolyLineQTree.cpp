/*
 * Files each segment of a project's polylines in a quadtree under its bounding rectangle and takes
 * it out again when the geometry changes. Filing reads the vertices from the project, builds the
 * rectangle with SegmentRect and hands both edge and rectangle to the tree. The public edits first
 * complete a pending filing, which runs under the project's lock and then clears the pending flag.
 * Edges name their layer, polyline and vertices by number only, so removed layers need the
 * renumbering step as well.
 */
#include "project/PolyLineQTree.h"

#include "project/QJ3File.h"
#include "tessam/GeoArc.h"

#include <algorithm>
#include <cmath>

namespace {

// Quadrant of a position relative to the arc's centre, numbered clockwise from north-east.
int Quadrant(double north, double east)
{
  // Positions on an axis need a fixed side: due north and due east count as 0, due south as 1 and
  // due west as 3.
  if (east >= 0)
    return north >= 0 ? 0 : 1;
  return north < 0 ? 2 : 3;
}

// The rectangle of the segment of `polyline` from vertex `start` (`a`, whose bulge makes the
// arc) to `b`, widened where the arc passes an axis of its circle.
void SegmentRect(const CQJ3File& project, int layer, int polyline, int start, const qjfile_PLVertex& a,
                 const qjfile_PLVertex& b, yaqt::CRect& out)
{
  out.top = std::max(a.nez.north, b.nez.north);
  out.bottom = std::min(a.nez.north, b.nez.north);
  out.left = std::min(a.nez.east, b.nez.east);
  out.right = std::max(a.nez.east, b.nez.east);
  // For a straight segment the box of its two ends is already exact; only an arc can bulge beyond
  // it.
  if (a.bulge == 0.0)
    return; // a straight segment (no arc is made for it)
  CGeoArc arc;
  if (!project.GetPLineBulgeArc(static_cast<std::uint16_t>(layer), static_cast<std::uint16_t>(polyline),
                                static_cast<std::uint16_t>(start), arc))
    return;
  CGeoPoint& centre = arc.CentrePt();
  const double cn = centre.Northing(), ce = centre.Easting(), r = arc.Radius();
  const int qs = Quadrant(a.nez.north - cn, a.nez.east - ce);
  const int qe = Quadrant(b.nez.north - cn, b.nez.east - ce);
  int first = qs, second = qe;
  // The walk below counts quadrants upwards, which is clockwise. An arc of any other direction is
  // walked from its end to its start, which covers the same quadrants.
  if (arc.Direction() != 1)
    std::swap(first, second);
  // Both ends in one quadrant mean either a short arc inside it or one that goes nearly all round.
  // Only the second turns more than a quarter circle (pi/2), and 4 more steps make it pass all
  // four axes.
  if (first == second && arc.Angle() > 1.5707963267948966)
    second += 4;
  // A walk past north wraps: from quadrant 3 to quadrant 1, last is 5, so k takes 4 and 5 and sets
  // top and right.
  const int last = first <= second ? second : second + 4;
  for (int k = first + 1; k <= last; ++k) {
    // Entering quadrant k crosses the axis before it: north for 0, east for 1, south for 2, west
    // for 3. Plain assignment is enough, as no end of the arc lies beyond the circle's own
    // extreme.
    switch (k % 4) {
    case 0:
      out.top = cn + r;
      break;
    case 1:
      out.right = ce + r;
      break;
    case 2:
      out.bottom = cn - r;
      break;
    default:
      out.left = ce - r;
      break;
    }
  }
}

} // namespace

void CEdge::MBR(yaqt::CRect& out) const
{
  if (!m_qj3)
    return;
  qjfile_PLVertex a, b;
  if (!m_qj3->GetPLineVertex(m_layer, m_polyline, m_start, a) || !m_qj3->GetPLineVertex(m_layer, m_polyline, m_end, b))
    return;
  SegmentRect(*m_qj3, m_layer, m_polyline, m_start, a, b, out);
}

// Written out because an atomic flag cannot be copied by default. The copied edges still name the
// other index's project until SetProject binds them anew.
CPolyLineQTree::CPolyLineQTree(const CPolyLineQTree& other)
    : m_project(other.m_project), m_tree(other.m_tree), m_pending(other.IsPending())
{
}

CPolyLineQTree& CPolyLineQTree::operator=(const CPolyLineQTree& other)
{
  if (this != &other) {
    m_tree = other.m_tree;
    // An index without a project cannot be left pending, because the filing dereferences
    // m_project.
    m_pending.store(other.IsPending() && m_project, std::memory_order_release);
    // The copied edges still point to the other index's project; this puts them back on this one.
    SetProject(m_project);
  }
  return *this;
}

void CPolyLineQTree::SetProject(const CQJ3File* project)
{
  m_project = project;
  m_tree.ForEachItem([project](CEdge& edge) { edge.SetProject(project); });
}

void CPolyLineQTree::FillPending() const
{
  struct Held {
    const CQJ3File& project;
    explicit Held(const CQJ3File& p) : project(p) { project.StartAtomicQuery(); }
    ~Held() { project.EndAtomicQuery(); }
  } held(*m_project);
  // The flag is tested again now that the lock is held, since another thread may have finished
  // between the caller's test and the lock.
  if (!m_pending.load(std::memory_order_relaxed) || m_filling)
    return; // filed by another thread meanwhile, or this is the filing's own call
  m_filling = true;
  try {
    const CQJ3File& project = *m_project;
    for (std::uint16_t l = 0; l < project.m_layers.size(); ++l) {
      const auto& plines = project.m_layers[l]->plines;
      for (std::size_t p = 0; p < plines.size(); ++p)
        if (!(plines[p].flags & qjfile_PLDeleted))
          FilePolyline(m_project, l, static_cast<int>(p));
    }
  } catch (...) {
    m_filling = false;
    throw;
  }
  m_filling = false;
  // Cleared last, with release order: a thread that sees the flag down through IsPending also sees
  // the finished tree and may read it without the lock.
  m_pending.store(false, std::memory_order_release);
}

void CPolyLineQTree::FileEdge(const CQJ3File* project, int layer, int polyline, int start, int end) const
{
  // The edge reads the project this index belongs to; the argument names it for callers that
  // build an index on its own.
  auto* edge = new CEdge(m_project ? m_project : project, layer, polyline, start, end);
  yaqt::CRect r;
  edge->MBR(r);
  m_tree.Insert(edge, r);
}

void CPolyLineQTree::FilePolyline(const CQJ3File* project, int layer, int polyline) const
{
  const CQJ3File* source = m_project ? m_project : project;
  if (!source || layer < 0 || polyline < 0 || !source->HasPLine(static_cast<std::uint16_t>(layer),
                                                                static_cast<std::uint16_t>(polyline)))
    return;
  // Each segment's rectangle is taken from the vertex list at hand, as CEdge::MBR takes it.
  const qjfile_PLine& p = source->m_layers[layer]->plines[polyline];
  const qjfile_VertexList& v = p.vertices;
  const std::size_t n = static_cast<std::uint16_t>(v.size()); // vertices are numbered in 16 bits
  if (n == 0)
    return;
  auto file = [&](std::size_t start, std::size_t end) {
    auto* edge = new CEdge(source, layer, polyline, static_cast<int>(start), static_cast<int>(end));
    yaqt::CRect r;
    SegmentRect(*source, layer, polyline, static_cast<int>(start), v[start], v[end], r);
    m_tree.Insert(edge, r);
  };
  // A polyline of 4 vertices gives the segments 0-1, 1-2 and 2-3; when closed it also gives 3-0.
  for (std::size_t i = 0; i + 1 < n; ++i)
    file(i, i + 1);
  if (p.flags & qjfile_PLClosed)
    file(n - 1, 0);
}

void CPolyLineQTree::InsertEdge(const CQJ3File* project, int layer, int polyline, int start, int end)
{
  // A filing left pending would later file this segment a second time along with its polyline.
  EnsureFilled();
  FileEdge(project, layer, polyline, start, end);
}

void CPolyLineQTree::InsertPolyline(const CQJ3File* project, int layer, int polyline)
{
  EnsureFilled();
  FilePolyline(project, layer, polyline);
}

void CPolyLineQTree::DeleteEdge(int layer, int polyline, int start)
{
  EnsureFilled();
  // A segment is identified by its start vertex, so the end vertex is not compared.
  m_tree.RemoveItemsIf([=](const CEdge& e) {
    return e.Layer() == layer && e.Polyline() == polyline && e.StartVertex() == start;
  });
}

void CPolyLineQTree::DeleteFiledEdge(int layer, int polyline, int start, int end)
{
  EnsureFilled();
  // This temporary edge only serves to work out the rectangle from the project's present vertices;
  // it never enters the tree.
  const CEdge edge(m_project, layer, polyline, start, end);
  yaqt::CRect rect;
  edge.MBR(rect);
  auto same = [=](const CEdge& e) {
    return e.Layer() == layer && e.Polyline() == polyline && e.StartVertex() == start;
  };
  if (!m_tree.RemoveFiledItem(rect, same))
    m_tree.RemoveItemsIf(same); // not where its rectangle leads: filed by other vertices
}

void CPolyLineQTree::DeletePolyline(int layer, int polyline)
{
  EnsureFilled();
  m_tree.RemoveItemsIf([=](const CEdge& e) { return e.Layer() == layer && e.Polyline() == polyline; });
}

void CPolyLineQTree::DeleteLayer(int layer)
{
  EnsureFilled();
  m_tree.RemoveItemsIf([=](const CEdge& e) { return e.Layer() == layer; });
}

void CPolyLineQTree::UpdateLayerIndex(int layer)
{
  EnsureFilled();
  if (m_tree.IsEmpty())
    return;
  // Follows DeleteLayer: after layer 3 is gone, 4 becomes 3 and 5 becomes 4. Run before it, the
  // edges of the old layer 4 would mix with those still filed under 3. Rectangles and places in
  // the tree do not change.
  m_tree.ForEachItem([layer](CEdge& e) {
    if (e.Layer() > layer)
      e.SetLayer(e.Layer() - 1);
  });
  m_tree.InvalidateSelections();
}
