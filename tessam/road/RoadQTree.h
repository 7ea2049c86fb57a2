// The road-edge index: every segment of a set of plan polylines (CGeoRoad2DLine) as an item of a
// yaqt::CQuadTree, so that a plan view finds the segments in a window without walking the lines.
#pragma once

#include "tessam/YaqtQuadTree.h"
#include "tessam/road/GeoRoad2DLine.h"

// One segment of a polyline: from vertex `index` to vertex `index + 1`. The polyline is not owned
// and must outlive the edge (the caches keep both together).
class CGeoRoadEdge {
public:
  CGeoRoadEdge(CGeoRoad2DLine* line, int index) : m_line(line), m_index(index) {}
  CGeoRoadEdge(const CGeoRoadEdge& other) = default;
  CGeoRoadEdge& operator=(const CGeoRoadEdge& other) = default;

  CGeoRoad2DLine* road() const { return m_line; }
  int index() const { return m_index; }
  CGeoClipPt& start() const { return m_line->vertices[static_cast<std::size_t>(m_index)]; }
  CGeoClipPt& end() const { return m_line->vertices[static_cast<std::size_t>(m_index) + 1]; }
  void MBR(yaqt::CRect& out) const;

private:
  CGeoRoad2DLine* m_line;
  int m_index;
};

using CGeoRoadEdgeTree = yaqt::CQuadTree<CGeoRoadEdge, 256>;
using CGeoRoadEdgeSelection = yaqt::CSelection<CGeoRoadEdge, 256>;

class CRoadQTree {
public:
  // Indexes every segment of the line; a line of fewer than two vertices adds nothing.
  void InsertRoad(CGeoRoad2DLine* line);
  // Removes every segment of the line; empty nodes stay.
  void DeleteRoad(CGeoRoad2DLine* line);

  CGeoRoadEdgeTree& Tree() { return m_tree; }
  const CGeoRoadEdgeTree& Tree() const { return m_tree; }

private:
  CGeoRoadEdgeTree m_tree;
};
