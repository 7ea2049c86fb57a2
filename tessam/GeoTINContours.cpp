// Contour lines of a TIN: contour points on every edge (computed once per edge, shared by its two
// triangles) joined inside each triangle into segments, kept in segmented buffers by handle.
#include "tessam/GeoTIN.h"

#include "zentha/Geodesy.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {
constexpr DWORD kContourSegmentBytes = 4096;
// Also caps the levels one edge can carry: 32768 / 4 bytes gives 8192 handles, since an edge's
// handles are indexed as one array.
constexpr DWORD kWorkSegmentBytes = 32768;
} // namespace

std::uint32_t CGeoTIN::NumberOfContourPoints() const
{
  // The buffer is null before the first build and after an aborted one, which counts as no points.
  return m_contourPoints ? m_contourPoints->GetCount() : 0;
}

std::uint32_t CGeoTIN::NumberOfContourSegments() const
{
  return m_contourSegments ? m_contourSegments->GetCount() : 0;
}

// Resolves a segment handle through its two point handles; a and b are written only once all three
// lookups succeed.
bool CGeoTIN::ContourSegmentEnds(std::uint32_t handle, geo_nee& a, geo_nee& b) const
{
  if (!m_contourSegments || !m_contourPoints)
    return false;
  const geotin_contourSegment* s = m_contourSegments->Get(handle);
  if (!s)
    return false;
  const geotin_contourPoint* p0 = m_contourPoints->Get(s->point0);
  const geotin_contourPoint* p1 = m_contourPoints->Get(s->point1);
  if (!p0 || !p1)
    return false;
  a = geo_nee{p0->north, p0->east, p0->elevation};
  b = geo_nee{p1->north, p1->east, p1->elevation};
  return true;
}

// Index of the first level strictly above the elevation, to be turned into a height by
// GetContourIndexElevation. With base 10 and interval 0.5, 11.2 gives trunc(2.4) + 1 = 3, level
// 11.5; 11.0 also gives 3, because a height on a level moves to the next one. Below the base the
// answer is 0, the base itself.
short CGeoTIN::GetNextContourIndex(double elevation)
{
  AutoLock lock(*this);
  if (elevation < m_contourBase)
    return 0;
  return static_cast<short>(static_cast<long long>((elevation - m_contourBase) / m_contourInterval) + 1);
}

// Expects contours.count to be 0 on entry, as it is incremented per point. True with the count
// still 0 means that no level crosses the edge or that it takes no part; false means the points
// could not be stored.
bool CGeoTIN::ExtractContourPoints(const geotin_Edge& edge, EdgeContours& contours, HandleBuffer* handles)
{
  AutoLock lock(*this);
  if (edge.flags == 0 || edge.point0 >= m_pointCount || edge.point1 >= m_pointCount)
    return true;
  const geotin_Point& p0 = m_points[edge.point0];
  const geotin_Point& p1 = m_points[edge.point1];
  if (!(p0.status & GEOTIN_PT_ACTIVE) || !(p1.status & GEOTIN_PT_ACTIVE) ||
      std::fabs(p0.nee.elev - p1.nee.elev) < 1e-8)
    return true;
  const geo_nee& low = p0.nee.elev < p1.nee.elev ? p0.nee : p1.nee;
  const geo_nee& high = p0.nee.elev < p1.nee.elev ? p1.nee : p0.nee;
  // The lowest level at or above the low end. With base 0 and interval 0.5, an edge from 10.2 to
  // 11.6 starts at 10.5; trunc(1.1 / 0.5) = 2 more levels fit, so the count is 3: 10.5, 11.0 and
  // 11.5.
  const double c =
      std::ceil((low.elev - m_contourBase) / m_contourInterval) * m_contourInterval + m_contourBase;
  const double whole = std::trunc((high.elev - c) / m_contourInterval);
  const double count = ((low.elev <= c && c <= high.elev) ? 1.0 : 0.0) + (whole > 0 ? whole : 0.0);
  if (count == 0)
    return true;
  if (!(count <= kWorkSegmentBytes / sizeof(DWORD)))
    return false; // the edge's handles must fit one run of the work buffer
  const auto n = static_cast<DWORD>(count);
  const DWORD firstHandle = handles->Reserve(n, true);
  const DWORD firstPoint = m_contourPoints->Reserve(n, false);
  if (firstHandle == HandleBuffer::kNone || firstPoint == SegmentedPoints::kNone)
    return false;
  contours.handles = handles->Get(firstHandle);
  const double bearing = geo_grid_bearing(low, high);
  const double slope = std::tan(geo_gradient(low, high));
  double level = c;
  DWORD point = firstPoint;
  for (DWORD k = 0; k < n; ++k) {
    geo_nee at;
    // The distance along the edge is the height gained divided by the slope: a gain of 0.3 at
    // slope 0.1 lies 3.0 from the low end. Nearly level edges have already returned, so the
    // division is not by zero.
    geo_grid_follow(low, bearing, (level - low.elev) / slope, 0.0, at);
    geotin_contourPoint* record = m_contourPoints->Get(point);
    *record = geotin_contourPoint{at.north, at.east, level};
    contours.handles[k] = point;
    ++contours.count;
    point = m_contourPoints->NextHandle(point);
    level += m_contourInterval;
  }
  return true;
}

void CGeoTIN::BuildContours(double interval, double offset)
{
  AutoLock lock(*this);
  // The negated comparison also turns away a NaN interval.
  if (!m_contourBuildingAllowed || m_triangleCount == 0 || !(interval >= 0.001))
    return;
  if (!m_contoursNeedRebuilding && interval == m_contourInterval && offset == m_contourOffset)
    return;
  m_contourInterval = interval;
  m_contourOffset = offset;
  // The tree refers to contour segments by handle, so its references go before the buffers behind
  // them are replaced.
  m_tinTree->RemoveContourSegments();
  m_tinTree->InvalidateSelections();
  m_contourPoints = std::make_unique<SegmentedPoints>(kContourSegmentBytes);
  m_contourSegments = std::make_unique<SegmentedSegments>(kContourSegmentBytes);
  auto abort = [this]() {
    m_contourPoints.reset();
    m_contourSegments.reset();
  };
  qelv_lib::tlHeapAllocator shared;
  // The table's handle pointers point into this buffer, so both live just for this build; only the
  // points and segments are kept.
  HandleBuffer handles(kWorkSegmentBytes, &shared);
  std::vector<EdgeContours> table;
  // Edges a contour runs along (both ends at the level): the two triangles beside such an edge
  // both find the line, which is kept once.
  std::vector<bool> alongEdge;
  try {
    table.resize(m_edgeCount);
    alongEdge.resize(m_edgeCount);
  } catch (const std::bad_alloc&) {
    abort();
    return;
  }
  // Must be set before the first ensure call, as every level is counted from it. A lowest
  // elevation of 12.3 with interval 0.5 and offset 0.2 gives 12.0 + 0.2 = 12.2.
  m_contourBase = std::floor(m_minElevation / interval) * interval + offset;
  // Computes an edge's points on first demand, so the second triangle beside it reuses the same
  // handles. Callers skip out-of-range edges beforehand, so false here makes them drop the whole
  // build.
  auto ensure = [&](std::uint32_t e) {
    if (e >= m_edgeCount)
      return false;
    if (table[e].count == 0xFFFF) {
      table[e].count = 0;
      if (!ExtractContourPoints(m_edges[e], table[e], &handles))
        return false;
    }
    return true;
  };
  // A corner at a contour level is a contour point of both its edges, so a triangle may find the
  // line from that corner across it from either copy; it keeps the line once.
  auto same = [](const geotin_contourPoint& p, const geotin_contourPoint& q) {
    return std::fabs(p.north - q.north) < 0.000001 && std::fabs(p.east - q.east) < 0.000001;
  };
  std::vector<std::pair<geotin_contourPoint, geotin_contourPoint>> made;
  auto madeHere = [&](const geotin_contourPoint& p, const geotin_contourPoint& q) {
    for (const auto& [m0, m1] : made)
      if (std::fabs(m0.elevation - p.elevation) < 0.000001 &&
          ((same(m0, p) && same(m1, q)) || (same(m0, q) && same(m1, p))))
        return true;
    return false;
  };
  // The edge of triangle tri from corner to corner when p and q are two of its corners, else
  // GEOTIN_NONE.
  auto edgeAlong = [&](const geotin_Triangle& tri, const geotin_contourPoint& p,
                       const geotin_contourPoint& q) {
    // The 0 elevation is harmless, because same compares plan positions only.
    auto corner = [&](const geotin_contourPoint& c) {
      for (std::uint32_t k : tri.point)
        if (k < m_pointCount && same(c, geotin_contourPoint{m_points[k].nee.north, m_points[k].nee.east, 0}))
          return k;
      return GEOTIN_NONE;
    };
    const std::uint32_t a = corner(p), b = corner(q);
    if (a == GEOTIN_NONE || b == GEOTIN_NONE || a == b)
      return GEOTIN_NONE;
    for (std::uint32_t e : tri.edge)
      if (e < m_edgeCount && ((m_edges[e].point0 == a && m_edges[e].point1 == b) ||
                              (m_edges[e].point0 == b && m_edges[e].point1 == a)))
        return e;
    return GEOTIN_NONE;
  };
  for (std::uint32_t t = 0; t < m_triangleCount; ++t) {
    const geotin_Triangle& tri = m_triangles[t];
    made.clear();
    if (tri.point[0] == GEOTIN_NONE || tri.point[1] == GEOTIN_NONE || tri.point[2] == GEOTIN_NONE ||
        (tri.point[0] == tri.point[1] && tri.point[1] == tri.point[2]) || (tri.flags & GEOTIN_TRI_DELETED))
      continue;
    // Together with j this tries the edge pairs 0-1, 0-2 and 1-2 once each.
    for (int i = 0; i < 2; ++i) {
      const std::uint32_t a = tri.edge[i];
      if (a >= m_edgeCount)
        continue;
      if (!ensure(a)) {
        abort();
        return;
      }
      for (std::uint16_t ui = 0; ui < table[a].count; ++ui) {
        const DWORD u = table[a].handles[ui];
        // Copied rather than pointed to, because ensure(b) may add points to this buffer while it
        // is still in use.
        const geotin_contourPoint up = *m_contourPoints->Get(u);
        bool joined = false;
        for (int j = i + 1; j < 3 && !joined; ++j) {
          const std::uint32_t b = tri.edge[j];
          if (b >= m_edgeCount)
            continue;
          if (!ensure(b)) {
            abort();
            return;
          }
          for (std::uint16_t wi = 0; wi < table[b].count && !joined; ++wi) {
            const DWORD w = table[b].handles[wi];
            const geotin_contourPoint* wp = m_contourPoints->Get(w);
            // Levels are reached by repeated addition from a different start on each edge, so
            // equal levels may differ in their last digits.
            if (std::fabs(up.elevation - wp->elevation) >= 0.000001)
              continue;
            // Take a level through the corner shared by edges 0 and 1, crossing edge 2. The
            // corner's copy on edge 0 skips its twin on edge 1 as the same place and joins edge 2;
            // the copy on edge 1 then finds that line already made.
            if (same(up, *wp) || madeHere(up, *wp))
              continue;
            const std::uint32_t along = edgeAlong(tri, up, *wp);
            // The triangle on the other side of this edge has already kept the line.
            if (along != GEOTIN_NONE && alongEdge[along])
              continue;
            if (along != GEOTIN_NONE)
              alongEdge[along] = true;
            const DWORD s = m_contourSegments->Reserve(1, false);
            if (s == SegmentedSegments::kNone) {
              abort();
              return;
            }
            *m_contourSegments->Get(s) = geotin_contourSegment{u, w, t};
            made.push_back({up, *wp});
            joined = true;
          }
        }
      }
    }
  }
  // The walk starts at handle 0, which exists only when at least one segment was reserved.
  if (m_contourSegments->GetCount() > 0)
    for (DWORD h = 0; h != SegmentedSegments::kNone; h = m_contourSegments->NextHandle(h))
      m_tinTree->AddContourSegment(h);
  m_tinTree->Compact();
  m_contoursNeedRebuilding = 0;
}
