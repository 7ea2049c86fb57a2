// The TIN queries evaluators rely on: closest vertex, segment and boundary edge, the slopes of one
// triangle, the test for the triangulated area and the centroid.
#include "tessam/GeoTIN.h"

#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Answers single queries by looking through the TIN's vertex, segment, polygon and triangle
// tables. The searches return an index, or GEOTIN_NONE when nothing qualifies, and skip entries
// that name points beyond the current count. The section walks call some of these while already
// holding the TIN's lock, so that lock has to be re-entrant.
std::uint32_t CGeoTIN::ClosestPointWithinTolerance(CGeoPoint& point, double tolerance, std::uint16_t mode)
{
  AutoLock lock(*this);
  if (m_pointCount == 0 || !m_pointTree)
    return GEOTIN_NONE;
  geo_nee p;
  point.GetGrid(p);
  return PointTree()->FindClosest(p, tolerance,
                                  mode == 1 ? &CGeoTIN::CandidateFilter : &CGeoTIN::AnyLiveFilter, this, 0);
}

std::uint32_t CGeoTIN::ClosestPoint(CGeoPoint& point)
{
  return ClosestPointWithinTolerance(point, 1e308, 1);
}

std::uint32_t CGeoTIN::ClosestLineWithinTolerance(CGeoPoint& point, double tolerance,
                                                  geotin_SegmentMarker marker)
{
  AutoLock lock(*this);
  // The tolerance seeds the best distance and the comparison is strict: a segment exactly at the
  // tolerance is not found, and of two equally near the lower index wins.
  double best = tolerance;
  std::uint32_t result = GEOTIN_NONE;
  for (std::uint32_t i = 0; i < m_segments.size(); ++i) {
    const geotin_LineSegment& s = m_segments[i];
    if (s.marker != marker || s.point0 >= m_pointCount || s.point1 >= m_pointCount)
      continue;
    CGeoLine line(m_points[s.point0].nee, m_points[s.point1].nee);
    const double station = line.GridStation(point);
    // The foot of the perpendicular must fall within the segment, so a point just past an end does
    // not match, however near that end is.
    if (station == GEO_UNSET || station < 0 || station > line.GridHDistance())
      continue;
    const double o = std::fabs(line.GridOffset(point));
    if (o < best) {
      best = o;
      result = i;
    }
  }
  return result;
}

std::uint32_t CGeoTIN::ClosestBdyWithinTolerance(CGeoPoint& point, double tolerance)
{
  AutoLock lock(*this);
  // The first side that qualifies is returned, not the nearest; region outlines come before holes.
  for (const std::vector<geotin_Polygon>* polygons : {&m_regions, &m_holes})
    for (const geotin_Polygon& p : *polygons)
      for (std::uint32_t k = 0; k < p.count; ++k) {
        const std::uint32_t e = p.edges[k];
        if (e >= m_edgeCount || m_edges[e].point0 >= m_pointCount || m_edges[e].point1 >= m_pointCount)
          continue;
        CGeoLine line(m_points[m_edges[e].point0].nee, m_points[m_edges[e].point1].nee);
        const double s = line.GridStation(point);
        const double o = line.GridOffset(point);
        if (s == GEO_UNSET || o == GEO_UNSET)
          continue;
        // Both limits are inclusive and the station may overrun either end by the tolerance, so
        // points just past a corner still match.
        if (s >= -tolerance && s <= line.GridHDistance() + tolerance && std::fabs(o) <= tolerance)
          return e;
      }
  return GEOTIN_NONE;
}

int CGeoTIN::TriangleFastIntersection(std::uint32_t t, double bearing, double& alongSlope,
                                      double& acrossSlope)
{
  AutoLock lock(*this);
  if (t >= m_triangleCount || !m_triangles || !m_points || (m_triangles[t].flags & GEOTIN_TRI_DELETED))
    return 0;
  const geotin_Triangle& tri = m_triangles[t];
  for (std::uint32_t p : tri.point)
    if (p >= m_pointCount)
      return 0;
  // The height formula divides by the normal's vertical part, so near-vertical triangles are
  // refused, with both slopes left untouched.
  if (bearing == GEO_UNSET || std::fabs(tri.normal[2]) <= 0.00001)
    return 0;
  const geo_nee& p0 = m_points[tri.point[0]].nee;
  const double a = tri.normal[0], b = tri.normal[1], c = tri.normal[2];
  const double d = -(c * p0.elev + a * p0.east + b * p0.north);
  auto height = [&](double n, double e) { return -(d + a * e + b * n) / c; };
  double cn = 0, ce = 0;
  for (std::uint32_t p : tri.point) {
    cn += m_points[p].nee.north / 3;
    ce += m_points[p].nee.east / 3;
  }
  const double zc = height(cn, ce);
  // The rise over one plan unit is turned into an angle in radians. Bearings run clockwise from
  // north: on a plane rising 0.5 per unit north, bearing 0 gives atan(0.5), about 0.464, along and
  // 0 across.
  alongSlope = std::atan(height(cn + std::cos(bearing), ce + std::sin(bearing)) - zc);
  const double across = bearing + std::numbers::pi / 2;
  acrossSlope = std::atan(height(cn + std::cos(across), ce + std::sin(across)) - zc);
  return 1;
}

bool CGeoTIN::InTriangulatedRegion(const geo_nee& point, const geotin_Point*)
{
  CGeoPoint p(point);
  return Triangle(p, false) != GEOTIN_NONE;
}

geo_nee& CGeoTIN::Centroid()
{
  AutoLock lock(*this);
  // The cached value serves only while m_modified is clear; this method does not clear it.
  if (m_centroid.north != GEO_UNSET && m_centroid.east != GEO_UNSET && m_centroid.elev != GEO_UNSET &&
      !m_modified)
    return m_centroid;
  geo_nee lo{1e308, 1e308, 1e308}, hi{-1e308, -1e308, -1e308};
  bool any = false;
  for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
    const geotin_Triangle& t = m_triangles[i];
    if ((t.flags & GEOTIN_TRI_DELETED) || t.point[0] >= m_pointCount || t.point[1] >= m_pointCount ||
        t.point[2] >= m_pointCount)
      continue;
    geo_nee c{0, 0, 0};
    for (std::uint32_t p : t.point) {
      c.north += m_points[p].nee.north / 3;
      c.east += m_points[p].nee.east / 3;
      c.elev += m_points[p].nee.elev / 3;
    }
    lo = geo_nee{std::min(lo.north, c.north), std::min(lo.east, c.east), std::min(lo.elev, c.elev)};
    hi = geo_nee{std::max(hi.north, c.north), std::max(hi.east, c.east), std::max(hi.elev, c.elev)};
    any = true;
  }
  // This is the middle of the box around the triangles' centres, not a mean: centres at north 0, 1
  // and 10 give 5. Without usable triangles it is the origin.
  m_centroid = any ? geo_nee{(lo.north + hi.north) / 2, (lo.east + hi.east) / 2, (lo.elev + hi.elev) / 2}
                   : geo_nee{0, 0, 0};
  return m_centroid;
}
