#include "project/PolyLineQTree.h"

#include "project/QJ3File.h"
#include "tessam/GeoArc.h"

#include <algorithm>
#include <cmath>

namespace {

// Quadrant of a position relative to the arc's centre, numbered clockwise from north-east.
int Quadrant(double north, double east)
{
  if (east >= 0)
    return north >= 0 ? 0 : 1;
  return north < 0 ? 2 : 3;
}

} // namespace

void CEdge::MBR(yaqt::CRect& out) const
{
  if (!m_qj3)
    return;
  qjfile_PLVertex a, b;
  if (!m_qj3->GetPLineVertex(m_layer, m_polyline, m_start, a) || !m_qj3->GetPLineVertex(m_layer, m_polyline, m_end, b))
    return;
  out.top = std::max(a.nez.north, b.nez.north);
  out.bottom = std::min(a.nez.north, b.nez.north);
  out.left = std::min(a.nez.east, b.nez.east);
  out.right = std::max(a.nez.east, b.nez.east);
  CGeoArc arc;
  if (!m_qj3->GetPLineBulgeArc(m_layer, m_polyline, m_start, arc))
    return;
  CGeoPoint& centre = arc.CentrePt();
  const double cn = centre.Northing(), ce = centre.Easting(), r = arc.Radius();
  const int qs = Quadrant(a.nez.north - cn, a.nez.east - ce);
  const int qe = Quadrant(b.nez.north - cn, b.nez.east - ce);
  int first = qs, second = qe;
  if (arc.Direction() != 1)
    std::swap(first, second);
  if (first == second && arc.Angle() > 1.5707963267948966)
    second += 4;
  const int last = first <= second ? second : second + 4;
  for (int k = first + 1; k <= last; ++k) {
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

CPolyLineQTree& CPolyLineQTree::operator=(const CPolyLineQTree& other)
{
  if (this != &other) {
    m_tree = other.m_tree;
    SetProject(m_project);
  }
  return *this;
}

void CPolyLineQTree::SetProject(const CQJ3File* project)
{
  m_project = project;
  m_tree.ForEachItem([project](CEdge& edge) { edge.SetProject(project); });
}

void CPolyLineQTree::InsertEdge(const CQJ3File* project, int layer, int polyline, int start, int end)
{
  // The edge reads the project this index belongs to; the argument names it for callers that
  // build an index on its own.
  auto* edge = new CEdge(m_project ? m_project : project, layer, polyline, start, end);
  yaqt::CRect r;
  edge->MBR(r);
  m_tree.Insert(edge, r);
}

void CPolyLineQTree::InsertPolyline(const CQJ3File* project, int layer, int polyline)
{
  const CQJ3File* source = m_project ? m_project : project;
  if (!source)
    return;
  const int n = source->PLineVCount(static_cast<std::uint16_t>(layer), static_cast<std::uint16_t>(polyline));
  if (n == 0)
    return;
  for (int i = 0; i + 1 < n; ++i)
    InsertEdge(project, layer, polyline, i, i + 1);
  if (source->PLineFlags(static_cast<std::uint16_t>(layer), static_cast<std::uint16_t>(polyline)) & qjfile_PLClosed)
    InsertEdge(project, layer, polyline, n - 1, 0);
}

void CPolyLineQTree::DeleteEdge(int layer, int polyline, int start)
{
  m_tree.RemoveItemsIf([=](const CEdge& e) {
    return e.Layer() == layer && e.Polyline() == polyline && e.StartVertex() == start;
  });
}

void CPolyLineQTree::DeletePolyline(int layer, int polyline)
{
  m_tree.RemoveItemsIf([=](const CEdge& e) { return e.Layer() == layer && e.Polyline() == polyline; });
}

void CPolyLineQTree::DeleteLayer(int layer)
{
  m_tree.RemoveItemsIf([=](const CEdge& e) { return e.Layer() == layer; });
}

void CPolyLineQTree::UpdateLayerIndex(int layer)
{
  if (m_tree.IsEmpty())
    return;
  m_tree.ForEachItem([layer](CEdge& e) {
    if (e.Layer() > layer)
      e.SetLayer(e.Layer() - 1);
  });
  m_tree.InvalidateSelections();
}
