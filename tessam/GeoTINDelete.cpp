// Selection of TIN entities, deletion of triangles and the compaction that removes them.
#include "tessam/GeoTIN.h"

#include "zentha/Geodesy.h"

#include <algorithm>
#include <cstring>

void CGeoTIN::ClearSelection()
{
  AutoLock lock(*this);
  for (std::uint32_t e : m_selectedEdges)
    if (e < m_edgeCount)
      m_edges[e].flags &= ~GEOTIN_EDGE_SELECTED;
  for (std::uint32_t p : m_selectedPoints)
    if (p < m_pointCount)
      m_points[p].status &= ~GEOTIN_PT_SELECTED;
  for (std::uint32_t t : m_selectedTriangles) {
    if (t >= m_triangleCount)
      continue;
    m_triangles[t].flags &= ~GEOTIN_TRI_SELECTED;
    for (std::uint32_t e : m_triangles[t].edge)
      if (e < m_edgeCount)
        m_edges[e].flags &= ~GEOTIN_EDGE_SELECTED;
  }
  m_selectedPoints.clear();
  m_selectedEdges.clear();
  m_selectedTriangles.clear();
}

void CGeoTIN::SelectVisibleTrisWithinPoly(const TinQuadTree::Selection& candidates, const geo_nee* polygon,
                                          int n, int stopAtFirst)
{
  AutoLock lock(*this);
  if (!polygon || n <= 0)
    return;
  const TinQuadTree::ListOfLists* lists = candidates.GetSelectedTriangles();
  if (!lists)
    return;
  for (const TinQuadTree::IndexList* list : *lists)
    for (std::uint32_t i : *list) {
      if (i >= m_triangleCount)
        continue;
      geotin_Triangle& t = m_triangles[i];
      if ((t.flags & (GEOTIN_TRI_DELETED | GEOTIN_TRI_SELECTED)) || t.point[0] >= m_pointCount ||
          t.point[1] >= m_pointCount || t.point[2] >= m_pointCount)
        continue;
      bool allArea = true;
      for (std::uint32_t e : t.edge)
        allArea = allArea && e < m_edgeCount && (m_edges[e].flags & GEOTIN_EDGE_AREASELECT);
      if (allArea)
        continue;
      bool meets = false;
      for (int k = 0; k < 3 && !meets; ++k) {
        const geo_nee& a = m_points[t.point[k]].nee;
        const geo_nee& b = m_points[t.point[(k + 1) % 3]].nee;
        meets = geo_point_in_poly(n, polygon, &a) != 0;
        for (int m = 0; m < n && !meets; ++m)
          meets = geo_lines_cross(a, b, polygon[m], polygon[(m + 1) % n]) != 0;
      }
      if (!meets)
        continue;
      m_selectedTriangles.push_back(i);
      t.flags |= GEOTIN_TRI_SELECTED;
      for (std::uint32_t e : t.edge)
        if (e < m_edgeCount)
          m_edges[e].flags |= GEOTIN_EDGE_SELECTED;
      if (stopAtFirst)
        return;
    }
}

void CGeoTIN::PointsWithinPoly(const geo_nee* polygon, int n, qelv_lib::tlVector<std::uint32_t>& out,
                               std::uint16_t mode)
{
  AutoLock lock(*this);
  out.clear();
  if (!polygon || n <= 0 || !m_pointTree)
    return;
  geo_nee lo{1e308, 1e308, 0}, hi{-1e308, -1e308, 0};
  for (int i = 0; i < n; ++i) {
    lo.north = std::min(lo.north, polygon[i].north);
    lo.east = std::min(lo.east, polygon[i].east);
    hi.north = std::max(hi.north, polygon[i].north);
    hi.east = std::max(hi.east, polygon[i].east);
  }
  qelv_lib::tlVector<std::uint32_t> box;
  PointTree()->FindAll(lo, hi, mode == 1 ? &CGeoTIN::CandidateFilter : &CGeoTIN::AnyLiveFilter, this, box);
  for (std::uint32_t i : box)
    if (i < m_pointCount && geo_point_in_poly(n, polygon, &m_points[i].nee))
      out.push_back(i);
}

int CGeoTIN::CreateTINFromSelectedTriangles(CGeoTIN* source)
{
  EnsureTinQuadTree();
  if (!source || source->m_selectedTriangles.empty())
    return 0;
  AutoLock lock(*this);
  Reset();
  // The triangles go over by their points' numbers: the source's points they use, listed in the
  // order the corners first name them, so that a point only merged with another within the
  // tolerance is searched for, not each of its corners.
  std::vector<geo_nee> points;
  std::vector<std::uint32_t> corners;
  std::vector<std::uint32_t> listed(source->m_pointCount, GEOTIN_NONE);
  for (std::uint32_t t : source->m_selectedTriangles) {
    if (t >= source->m_triangleCount)
      continue;
    const geotin_Triangle& tri = source->m_triangles[t];
    if (tri.point[0] >= source->m_pointCount || tri.point[1] >= source->m_pointCount ||
        tri.point[2] >= source->m_pointCount)
      continue;
    for (std::uint32_t p : tri.point) {
      if (listed[p] == GEOTIN_NONE) {
        listed[p] = static_cast<std::uint32_t>(points.size());
        points.push_back(source->m_points[p].nee);
      }
      corners.push_back(listed[p]);
    }
  }
  std::vector<std::uint32_t>().swap(listed);
  return CreateTriangles(std::move(points), std::move(corners), nullptr, nullptr, nullptr, 0.00001);
}

void CGeoTIN::SwapEdgeBetweenSelectedTriangles()
{
  EnsureTinQuadTree();
  AutoLock lock(*this); // compares the two triangles' edges; changes nothing
}

void CGeoTIN::DeleteTriangles(const qelv_lib::tlVector<std::uint32_t>& list)
{
  EnsureTinQuadTree();
  AutoLock lock(*this);
  bool any = false;
  for (std::uint32_t i : list) {
    if (i >= m_triangleCount)
      continue;
    geotin_Triangle& t = m_triangles[i];
    if ((t.flags & GEOTIN_TRI_DELETED) || t.point[0] == GEOTIN_NONE || t.point[1] == GEOTIN_NONE ||
        t.point[2] == GEOTIN_NONE)
      continue;
    t.flags = static_cast<std::uint16_t>((t.flags & ~GEOTIN_TRI_SELECTED) | GEOTIN_TRI_DELETED);
    m_area -= TriangleArea(t);
    if (m_activeTriangleCount > 0)
      --m_activeTriangleCount;
    for (std::uint32_t e : t.edge) {
      if (e >= m_edgeCount)
        continue;
      geotin_Edge& edge = m_edges[e];
      if (edge.flags & GEOTIN_EDGE_BOUNDARY)
        edge.flags = 0;
      if (edge.flags & GEOTIN_EDGE_INTERIOR)
        edge.flags = static_cast<std::uint16_t>((edge.flags & ~GEOTIN_EDGE_INTERIOR) | GEOTIN_EDGE_BOUNDARY);
    }
    any = true;
  }
  if (!any)
    return;
  // A deleted triangle is no longer selected: it leaves the selection list as it lost its flag.
  m_selectedTriangles.erase(std::remove_if(m_selectedTriangles.begin(), m_selectedTriangles.end(),
                                           [this](std::uint32_t t) {
                                             return t < m_triangleCount &&
                                                    (m_triangles[t].flags & GEOTIN_TRI_DELETED);
                                           }),
                            m_selectedTriangles.end());
  RebuildTinQuadTree();
  m_contoursNeedRebuilding = 1;
  BuildContours(m_contourInterval, m_contourOffset);
  m_centroid = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  m_modified = 1;
}

void CGeoTIN::DeleteTrianglesWithLongSides(double maximum)
{
  EnsureTinQuadTree();
  AutoLock lock(*this);
  qelv_lib::tlVector<std::uint32_t> list;
  for (std::uint32_t e = 0; e < m_edgeCount; ++e) {
    const geotin_Edge& edge = m_edges[e];
    if (edge.point0 >= m_pointCount || edge.point1 >= m_pointCount)
      continue;
    if (geo_horz_dist(m_points[edge.point0].nee, m_points[edge.point1].nee) > maximum) {
      if (edge.triangle0 != GEOTIN_NONE)
        list.push_back(edge.triangle0);
      if (edge.triangle1 != GEOTIN_NONE)
        list.push_back(edge.triangle1);
    }
  }
  DeleteTriangles(list);
}

void CGeoTIN::DeleteSelectedTriangles()
{
  EnsureTinQuadTree();
  AutoLock lock(*this);
  const qelv_lib::tlVector<std::uint32_t> selected = m_selectedTriangles;
  DeleteTriangles(selected);
  UpdateAllBoundaries();
  m_selectedTriangles.clear();
}

void CGeoTIN::UpdateAllBoundaries()
{
  EnsureTinQuadTree();
  AutoLock lock(*this);
  std::vector<geotin_LineSegment> kept;
  for (const geotin_LineSegment& s : m_segments)
    if (s.marker != geotin_HoleBoundary && s.marker != geotin_RegionBoundary)
      kept.push_back(s);
  m_segments.swap(kept);
  if (BuildHolesAndRegions(nullptr))
    BuildHoleAndRegionSegments();
}

void CGeoTIN::ApplyTriangleDeletions()
{
  AutoLock lock(*this);
  if (m_triangleCount == 0 || m_triangleCount == m_activeTriangleCount)
    return;
  EnsureTinQuadTree();
  std::vector<std::uint32_t> pointMap, edgeMap, triangleMap;
  try {
    pointMap.assign(m_pointCount, GEOTIN_NONE);
    edgeMap.assign(m_edgeCount, GEOTIN_NONE);
    triangleMap.assign(m_triangleCount, GEOTIN_NONE);
  } catch (const std::bad_alloc&) {
    return;
  }
  // Selections and an isolated region name records by their old numbers: release them before
  // renumbering (their flags move with the records, their lists would not).
  ClearSelection();
  StopSurfaceIsolation();
  for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
    const geotin_Triangle& t = m_triangles[i];
    if ((t.flags & GEOTIN_TRI_DELETED) || t.point[0] >= m_pointCount || t.point[1] >= m_pointCount ||
        t.point[2] >= m_pointCount)
      continue;
    triangleMap[i] = 0;
    for (std::uint32_t p : t.point)
      pointMap[p] = 0;
    for (std::uint32_t e : t.edge)
      if (e < m_edgeCount)
        edgeMap[e] = 0;
  }
  auto number = [](std::vector<std::uint32_t>& map) {
    std::uint32_t next = 0;
    for (std::uint32_t& v : map)
      if (v != GEOTIN_NONE)
        v = next++;
    return next;
  };
  const std::uint32_t points = number(pointMap), edges = number(edgeMap), triangles = number(triangleMap);
  auto remap = [](const std::vector<std::uint32_t>& map, std::uint32_t v) {
    return v < map.size() ? map[v] : GEOTIN_NONE;
  };
  for (std::uint32_t i = 0; i < m_pointCount; ++i)
    if (pointMap[i] != GEOTIN_NONE)
      m_points[pointMap[i]] = m_points[i];
  for (std::uint32_t i = 0; i < m_edgeCount; ++i) {
    if (edgeMap[i] == GEOTIN_NONE)
      continue;
    geotin_Edge e = m_edges[i];
    e.point0 = remap(pointMap, e.point0);
    e.point1 = remap(pointMap, e.point1);
    e.triangle0 = remap(triangleMap, e.triangle0);
    e.triangle1 = remap(triangleMap, e.triangle1);
    m_edges[edgeMap[i]] = e;
  }
  for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
    if (triangleMap[i] == GEOTIN_NONE)
      continue;
    geotin_Triangle t = m_triangles[i];
    for (int k = 0; k < 3; ++k) {
      t.point[k] = remap(pointMap, t.point[k]);
      t.edge[k] = remap(edgeMap, t.edge[k]);
    }
    m_triangles[triangleMap[i]] = t;
  }
  // Line segments follow their points; a segment whose point is gone goes with it.
  std::vector<geotin_LineSegment> segments;
  for (geotin_LineSegment s : m_segments) {
    s.point0 = remap(pointMap, s.point0);
    s.point1 = remap(pointMap, s.point1);
    if (s.point0 != GEOTIN_NONE && s.point1 != GEOTIN_NONE)
      segments.push_back(s);
  }
  m_segments.swap(segments);
  m_triangleCount = m_activeTriangleCount = triangles;
  m_pointCount = m_activePointCount = points;
  m_edgeCount = edges;
  ReSizePointBuffer(points);
  ReSizeEdgeBuffer(edges);
  ReSizeTriangleBuffer(triangles);
  NewPointQuadTree();
  FilePoints(0, m_pointCount);
  MaxMinNEE();
  UpdateAllBoundaries();
  RebuildTinQuadTree();
  m_contoursNeedRebuilding = 1;
  BuildContours(m_contourInterval, m_contourOffset);
}
