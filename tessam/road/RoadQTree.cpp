/*
 * Feeds polylines to the quadtree segment by segment, each under its bounding rectangle, and
 * removes them again by line pointer.
 */
#include "tessam/road/RoadQTree.h"

#include <algorithm>

void CGeoRoadEdge::MBR(yaqt::CRect& out) const
{
  const CGeoClipPt& a = start();
  const CGeoClipPt& b = end();
  out.left = std::min(a.east, b.east);
  out.right = std::max(a.east, b.east);
  // North grows upward: norths 3 and 8 give top 8, bottom 3.
  out.top = std::max(a.north, b.north);
  out.bottom = std::min(a.north, b.north);
}

void CRoadQTree::InsertRoad(CGeoRoad2DLine* line)
{
  if (!line || line->vertices.size() < 2)
    return;
  // Last segment's start vertex: 4 vertices give 2, so end() reads at most vertex 3.
  const int last = static_cast<int>(line->vertices.size()) - 2;
  for (int i = 0; i <= last; ++i) {
    auto* edge = new CGeoRoadEdge(line, i);
    yaqt::CRect rect;
    edge->MBR(rect);
    m_tree.Insert(edge, rect);
  }
}

void CRoadQTree::DeleteRoad(CGeoRoad2DLine* line)
{
  // Compares pointers, not coordinates, so vertices moved since insertion do not affect the match.
  m_tree.RemoveItemsIf([line](const CGeoRoadEdge& edge) { return edge.road() == line; });
}
