// Vertical profiles of a TIN along a plan line: a point wherever the line crosses a triangle edge,
// gap points where it leaves and re-enters the triangulated area, and the end point when the end
// lies on the surface.
#include "tessam/GeoTIN.h"
#include "tessam/GeoTINIterator.h"
#include "tessam/ProgressBar.h"

#include "zentha/Geodesy.h"

#include <cmath>

namespace {
constexpr std::uint32_t kEndTag = 0x10000000;
constexpr std::uint32_t kExtensionTag = 0x10000;

// Switches a flag for the lifetime of the object.
class FlagOverride {
public:
  FlagOverride(bool& flag, bool value) : m_flag(flag), m_saved(flag) { m_flag = value; }
  ~FlagOverride() { m_flag = m_saved; }
  FlagOverride(const FlagOverride&) = delete;
  FlagOverride& operator=(const FlagOverride&) = delete;

private:
  bool& m_flag;
  bool m_saved;
};

CGeoPoint PlanQuery(const geo_nee& p)
{
  // A query point must carry an elevation; a section's plan points may not.
  return CGeoPoint(p.north, p.east, p.elev == GEO_UNSET ? 0.0 : p.elev);
}

// The triangle around vertex v, a corner of triangle `from`, that the line from v to T runs into,
// or GEOTIN_NONE where the line leaves the surface at v. It is the one whose side across from v
// the line meets ahead by the walk's crossing rule (geo_lines_cross), which counts a point on the
// line with those on its left: so a line along a side runs in the triangle beside it that the walk
// takes it to be in, as the walk does past a vertex on the way. A line along the outline with the
// surface on its left runs outside by that rule; it runs along the side of the triangle there.
std::uint32_t TriangleLeftByVertex(const CGeoTIN& tin, std::uint32_t from, std::uint32_t v, const geo_nee& T)
{
  const std::uint32_t triangles = tin.NumberOfTriangles();
  const std::uint32_t edges = tin.NumberOfEdges();
  const geo_nee& S = tin.NthPoint(v)->nee;
  const double dn = T.north - S.north, de = T.east - S.east;
  auto right = [&](const geo_nee& x) { return de * x.north - dn * x.east < de * S.north - dn * S.east; };
  auto cross = [&](const geo_nee& x) { return dn * (x.east - S.east) - de * (x.north - S.north); };
  auto along = [&](const geo_nee& x) { return dn * (x.north - S.north) + de * (x.east - S.east); };
  enum Way { kAside, kAlongSide, kInto };
  auto way = [&](std::uint32_t t) {
    const geotin_Triangle* tri = tin.NthTriangle(t);
    int k = 0;
    while (k < 3 && tri->point[k] != v)
      ++k;
    if (k == 3)
      return kAside;
    const geo_nee& a = tin.NthPoint(tri->point[(k + 1) % 3])->nee;
    const geo_nee& b = tin.NthPoint(tri->point[(k + 2) % 3])->nee;
    const double ca = cross(a), cb = cross(b);
    if (right(a) == right(b))
      return (ca == 0 && along(a) > 0) || (cb == 0 && along(b) > 0) ? kAlongSide : kAside;
    // The line meets the side a-b ahead of v, not behind it.
    return (cb * along(a) - ca * along(b)) / (cb - ca) > 0 ? kInto : kAside;
  };
  auto usable = [&](std::uint32_t t) {
    return t < triangles && !(tin.NthTriangle(t)->flags & GEOTIN_TRI_DELETED);
  };
  if (!usable(from))
    return GEOTIN_NONE;
  std::uint32_t alongSide = GEOTIN_NONE;
  auto consider = [&](std::uint32_t t) {
    const Way w = way(t);
    if (w == kAlongSide && alongSide == GEOTIN_NONE)
      alongSide = t;
    return w == kInto;
  };
  if (consider(from))
    return from;
  // Round v both ways from `from`, across the sides through v, until the ring closes or ends.
  for (const std::uint32_t first : tin.NthTriangle(from)->edge) {
    if (first >= edges || (tin.NthEdge(first)->point0 != v && tin.NthEdge(first)->point1 != v))
      continue;
    std::uint32_t side = first, t = from;
    for (std::uint32_t guard = 0; guard < triangles; ++guard) {
      const geotin_Edge* e = tin.NthEdge(side);
      const std::uint32_t next = e->triangle0 == t ? e->triangle1 : e->triangle0;
      if (!usable(next) || next == from)
        break;
      if (consider(next))
        return next;
      std::uint32_t onward = GEOTIN_NONE;
      for (const std::uint32_t k : tin.NthTriangle(next)->edge)
        if (k != side && k < edges && (tin.NthEdge(k)->point0 == v || tin.NthEdge(k)->point1 == v))
          onward = k;
      if (onward == GEOTIN_NONE)
        break;
      side = onward;
      t = next;
    }
  }
  return alongSide;
}
} // namespace

void CGeoTINIterator::BuildPolygonIntercepts(CGeoLine& line)
{
  CGeoSurfaceImpl::AutoLock lock(*m_surface);
  m_intercepts.clear();
  geo_nee s, t;
  line.StartPt().GetGrid(s);
  line.EndPt().GetGrid(t);
  const std::uint32_t points = m_surface->NumberOfPoints();
  auto scan = [&](std::uint32_t count, auto polygonAt) {
    for (std::uint32_t i = 0; i < count; ++i) {
      const geotin_Polygon* p = polygonAt(i);
      for (std::uint32_t k = 0; k < p->count; ++k) {
        const std::uint32_t prev = k == 0 ? p->count - 1 : k - 1;
        if (p->points[k] >= points || p->points[prev] >= points)
          continue;
        const geo_nee& a = m_surface->NthPoint(p->points[k])->nee;
        const geo_nee& b = m_surface->NthPoint(p->points[prev])->nee;
        if (!geo_lines_cross(s, t, a, b))
          continue;
        CGeoLine side(a, b);
        double station = 0, sideStation = 0;
        CGeoPoint at, onSide;
        if (!line.Intersection(side, station, at, 1e-8))
          continue;
        side.Intersection(line, sideStation, onSide, 1e-8);
        m_intercepts.push_back({station, onSide.Elevation(), p->edges[prev], 0});
      }
    }
  };
  scan(m_surface->NumberOfHoles(), [this](std::uint32_t i) { return m_surface->NthHole(i); });
  scan(m_surface->NumberOfRegions(), [this](std::uint32_t i) { return m_surface->NthRegion(i); });
}

void CGeoTINIterator::FastSection(CGeoSection& section)
{
  if (!m_surface)
    return;
  CGeoSurfaceImpl::AutoLock lock(*m_surface);
  if (m_surface->NumberOfRegions() == 0)
    return;
  ValidateState();
  const geo_nee S = section.Start(), T = section.End();
  CGeoLine L(S, T);
  const double len = section.Length();
  double lastStation = 0.0;
  bool interceptsBuilt = false;
  double z0;
  {
    FlagOverride isolated(m_isolatedRegionOnly, false);
    FlagOverride extend(m_extendGrade, false); // the walk starts from a triangle of this TIN
    CGeoPoint start = PlanQuery(S);
    z0 = Elevation(start);
  }
  std::uint32_t entry = GEOTIN_NONE;
  std::uint32_t tri = m_currentTriangle;
  const std::uint32_t triangles = m_surface->NumberOfTriangles();
  const std::uint32_t edges = m_surface->NumberOfEdges();
  const double offset = m_additionalOffset;
  if (z0 == GEO_UNSET) {
    // A start on the north or east outline lies in no triangle by the crossing rule: the walk
    // starts in the triangle inside that outline side, at the side's height, the side behind it.
    CGeoPoint start = PlanQuery(S);
    const std::uint32_t e = m_surface->ClosestBdyWithinTolerance(start, CGeoTIN::OnSideTolerance(S));
    if (e < edges) {
      const geotin_Edge* edge = m_surface->NthEdge(e);
      const std::uint32_t inside = edge->triangle0 < triangles ? edge->triangle0 : edge->triangle1;
      if (inside < triangles && !(m_surface->NthTriangle(inside)->flags & GEOTIN_TRI_DELETED)) {
        tri = inside;
        entry = e;
        z0 = PlaneHeight(tri, S.north, S.east) + offset;
      }
    }
  }
  bool outside = z0 == GEO_UNSET;
  section.Start().elev = z0;
  section.End().elev = GEO_UNSET;
  // A start on a vertex lies in every triangle around it, and the sides through it meet the line
  // there: the walk starts in the triangle the line runs into and leaves it by the side across.
  std::uint32_t startVertex = GEOTIN_NONE;
  if (!outside && tri < triangles)
    for (const std::uint32_t p : m_surface->NthTriangle(tri)->point)
      if (p < m_surface->NumberOfPoints() && m_surface->NthPoint(p)->nee.north == S.north &&
          m_surface->NthPoint(p)->nee.east == S.east)
        startVertex = p;
  if (startVertex != GEOTIN_NONE) {
    tri = TriangleLeftByVertex(*m_surface, tri, startVertex, T);
    outside = tri == GEOTIN_NONE;
  }
  const std::uint64_t guardLimit = 4ull * triangles + 64;
  for (std::uint64_t guard = 0; guard < guardLimit; ++guard) {
    if (!outside && tri < triangles) {
      bool moved = false, endsOnSide = false;
      const geotin_Triangle* t = m_surface->NthTriangle(tri);
      for (std::uint32_t e : t->edge) {
        if (e == entry || e >= edges)
          continue;
        const geotin_Edge* edge = m_surface->NthEdge(e);
        if (edge->point0 == startVertex || edge->point1 == startVertex)
          continue;
        const geo_nee& U = m_surface->NthPoint(edge->point0)->nee;
        const geo_nee& V = m_surface->NthPoint(edge->point1)->nee;
        if (!geo_lines_cross(S, T, U, V))
          continue;
        std::uint32_t next = edge->triangle0 == tri ? edge->triangle1 : edge->triangle0;
        if (next < triangles && (m_surface->NthTriangle(next)->flags & GEOTIN_TRI_DELETED))
          next = GEOTIN_NONE;
        entry = e;
        CGeoLine uv(U, V);
        double s = 0, sEdge = 0;
        CGeoPoint at, onEdge;
        if (L.Intersection(uv, s, at, 1e-8) && s > lastStation) {
          // The end on this side ends the section in this triangle, whichever way the side's
          // crossing rule counts it (on the outline there is no triangle beyond).
          if (s >= len) {
            endsOnSide = true;
            break;
          }
          uv.Intersection(L, sEdge, onEdge, 1e-8);
          section.AddSegment(s, onEdge.Elevation() + offset, edge->flags, L"", geosect_OnSurface, GEO_UNSET,
                             0.0001, false);
          lastStation = s;
        }
        if (next >= triangles)
          break;
        tri = next;
        moved = true;
        break;
      }
      if (moved)
        continue;
      // With no way on, an end on a side of this triangle lies in it, though the crossing rule
      // gives the side to the triangle beyond it (or, on the north or east outline, to none).
      if (endsOnSide || ContainsPlan(tri, T, 0.0) || ContainsPlan(tri, T, CGeoTIN::OnSideTolerance(T))) {
        const double zT = PlaneHeight(tri, T.north, T.east) + offset;
        section.End().elev = zT;
        section.AddSegment(len, zT, kEndTag, L"", geosect_OnSurface, GEO_UNSET, 0.0001, false);
        break;
      }
      outside = true;
    }
    if (!interceptsBuilt) {
      BuildPolygonIntercepts(L);
      interceptsBuilt = true;
    }
    const geotin_Intercept* best = nullptr;
    for (const geotin_Intercept& i : m_intercepts)
      if (i.station > lastStation + 1e-8 && (!best || i.station < best->station))
        best = &i;
    if (!best || best->edge >= edges)
      break;
    const geotin_Edge* edge = m_surface->NthEdge(best->edge);
    section.AddSegment(best->station, best->elevation + offset, edge->flags, L"",
                       outside ? geosect_Gap : geosect_OnSurface, GEO_UNSET, 0.0001, false);
    lastStation = best->station;
    tri = edge->triangle0 != GEOTIN_NONE ? edge->triangle0 : edge->triangle1;
    entry = best->edge;
    outside = !outside;
  }
  if (!m_isolatedRegionOnly)
    return;

  // Only the isolated region counts: points outside it become gaps, and the grade extension fills in.
  CGeoSection region;
  {
    FlagOverride extend(m_extendGrade, false);
    // The ends have the region's heights, or none; the end's is set by its point below.
    CGeoPoint start = PlanQuery(S);
    region.Set(geo_nee{S.north, S.east, Elevation(start)}, geo_nee{T.north, T.east, GEO_UNSET}, L"");
    geo_nee previous = S;
    for (int n = 0; n < section.NumberOfSegments(); ++n) {
      geo_nee p;
      section.GetNthSegmentPoint(n, p);
      CGeoPoint mid = PlanQuery(geo_nee{(previous.north + p.north) / 2, (previous.east + p.east) / 2, 0.0});
      const double e = Elevation(mid);
      region.AddSegment(section.NthStation(n), section.NthElevation(n), section.NthUserDWORD(n),
                        section.NthName(n), e == GEO_UNSET ? geosect_Gap : geosect_OnSurface, GEO_UNSET,
                        0.0001, false);
      previous = p;
    }
  }
  region.Consolidate(0.001);
  if (m_extendGrade)
    EnsureExtensionIterator();
  else
    m_extensionIterator.reset();
  if (m_extensionIterator) {
    CGeoSection x;
    x.Set(S, T, L"");
    m_extensionIterator->FastSection(x);
    CGeoSection y;
    y.Set(x.Start(), x.End(), L"");
    for (int n = 0; n < x.NumberOfSegments(); ++n) {
      const bool on = x.NthSegmentType(n) == geosect_OnSurface;
      y.AddSegment(x.NthStation(n), x.NthElevation(n), on ? kExtensionTag : x.NthUserDWORD(n), x.NthName(n),
                   x.NthSegmentType(n), GEO_UNSET, 0.0001, false);
    }
    y.Consolidate(0.1);
    for (int n = 0; n < y.NumberOfSegments(); ++n)
      region.AddSegment(y.NthStation(n), y.NthElevation(n), y.NthUserDWORD(n), y.NthName(n),
                        y.NthSegmentType(n), y.NthSegmentGrade(n), 0.01, true);
  }
  section = region;
}

void CGeoTINIterator::RobustSection(CGeoSection& section)
{
  if (!m_surface)
    return;
  CGeoSurfaceImpl::AutoLock lock(*m_surface);
  if (m_surface->NumberOfRegions() == 0)
    return;
  ValidateState();
  const geo_nee S = section.Start(), T = section.End();
  CGeoLine L(S, T);
  const double len = section.Length();
  double lastStation = 0.0;
  bool interceptsBuilt = false;
  CGeoPoint start = PlanQuery(S);
  const double z0 = RobustElevation(start);
  bool outside = z0 == GEO_UNSET;
  section.Start().elev = z0;
  section.End().elev = GEO_UNSET;
  if (!outside && m_surface->ClosestPointWithinTolerance(start, 1e-8, 1) != GEOTIN_NONE) {
    CGeoPoint ahead;
    L.GridHorzPoint(0.001, ahead);
    CGeoPoint query = PlanQuery(ahead.Grid());
    Elevation(query);
  }
  // A line that starts off the surface begins at its first boundary crossing, never in the
  // triangle an earlier query left behind (the end test would otherwise skip the crossings).
  std::uint32_t tri = outside ? GEOTIN_NONE : m_currentTriangle;
  std::uint32_t entry = GEOTIN_NONE;
  const std::uint32_t triangles = m_surface->NumberOfTriangles();
  const std::uint32_t edges = m_surface->NumberOfEdges();
  const double offset = m_additionalOffset;
  auto insideAt = [&](double station) {
    CGeoPoint p;
    L.GridHorzPoint(station, p);
    return m_surface->InTriangulatedRegion(p.Grid());
  };
  // A line through a corner of a triangle goes on in the triangle around that corner it runs into,
  // seldom the one across the side it met there.
  auto cornerAt = [&](const geotin_Edge* edge, CGeoPoint& at) {
    for (const std::uint32_t p : {edge->point0, edge->point1})
      if (geo_horz_dist(m_surface->NthPoint(p)->nee, at.Grid()) < 1e-8)
        return p;
    return GEOTIN_NONE;
  };
  const double bearing = L.GridAzimuth();
  auto aroundCorner = [&](std::uint32_t from, std::uint32_t corner) {
    const std::uint32_t t = FindNextTriangle(from, corner, bearing);
    return t == from ? GEOTIN_NONE : t;
  };
  const std::uint64_t guardLimit = 4ull * triangles + 64;
  for (std::uint64_t guard = 0; guard < guardLimit; ++guard) {
    bool toEndTest = false;
    if (!outside && tri < triangles) {
      std::uint32_t next = GEOTIN_NONE;
      const geotin_Triangle* t = m_surface->NthTriangle(tri);
      for (std::uint32_t e : t->edge) {
        if (e == entry || e >= edges)
          continue;
        const geotin_Edge* edge = m_surface->NthEdge(e);
        CGeoLine edgeLine(m_surface->NthPoint(edge->point0)->nee, m_surface->NthPoint(edge->point1)->nee);
        double m = 0;
        CGeoPoint at;
        if (!L.Intersection(edgeLine, m, at, 1e-8))
          continue;
        entry = e;
        // A side met where the walk already is (the side it came in by, or a second side through
        // the corner it leaves by) is no way on.
        if (m <= lastStation)
          continue;
        const std::uint32_t corner = cornerAt(edge, at);
        next = corner != GEOTIN_NONE ? aroundCorner(tri, corner)
                                     : (edge->triangle0 == tri ? edge->triangle1 : edge->triangle0);
        if (next < triangles && (m_surface->NthTriangle(next)->flags & GEOTIN_TRI_DELETED))
          next = GEOTIN_NONE;
        if (m == L.GridHDistance()) {
          toEndTest = true;
          break;
        }
        if (m > 0 && m > lastStation) {
          double m2 = 0;
          CGeoPoint onEdge;
          const std::uint16_t code2 = edgeLine.Intersection(L, m2, onEdge, 1e-8);
          // A side along the line meets it all along: its height is the one where the line's point is,
          // not at the end of the side that the side's own reckoning picks.
          if (code2 & CGeoLine::kOverlap)
            edgeLine.GridHorzPoint(edgeLine.GridStation(at), onEdge);
          if (section.NumberOfSegments() > 0)
            outside = (code2 & CGeoLine::kOverlap) ? false : !insideAt((m + lastStation) / 2);
          // A side along the line ends at station m in its corner there, whichever way the side
          // runs: the side's own meeting with the line is the end it points to.
          const double z = (code2 & CGeoLine::kOverlap) && corner != GEOTIN_NONE
                               ? m_surface->NthPoint(corner)->nee.elev
                               : onEdge.Elevation();
          if (code2)
            section.AddSegment(m, z + offset, edge->flags, L"", outside ? geosect_Gap : geosect_OnSurface,
                               GEO_UNSET, 0.0001, false);
        }
        lastStation = m;
      }
      if (!toEndTest && next < triangles) {
        tri = next;
        continue;
      }
    }
    if (tri < triangles && ContainsPlan(tri, T, 1e-8)) {
      const double zT = PlaneHeight(tri, T.north, T.east) + offset;
      section.End().elev = zT;
      section.AddSegment(len, zT, kEndTag, L"", geosect_OnSurface, GEO_UNSET, 0.0001, false);
      break;
    }
    if (!interceptsBuilt) {
      m_intercepts.clear();
      // Hole outlines count as well as region outlines: without them a line could never get past
      // a hole.
      const std::uint32_t points = m_surface->NumberOfPoints();
      const std::uint32_t holes = m_surface->NumberOfHoles();
      for (std::uint32_t r = 0; r < holes + m_surface->NumberOfRegions(); ++r) {
        const geotin_Polygon* p = r < holes ? m_surface->NthHole(r) : m_surface->NthRegion(r - holes);
        for (std::uint32_t j = 0; j < p->count; ++j) {
          const std::uint32_t a = p->points[j], b = p->points[(j + 1) % p->count];
          if (a >= points || b >= points)
            continue;
          CGeoLine side(m_surface->NthPoint(a)->nee, m_surface->NthPoint(b)->nee);
          double station = 0, sideStation = 0;
          CGeoPoint at, onSide;
          const std::uint16_t code = L.Intersection(side, station, at, 1e-8);
          if (!code)
            continue;
          side.Intersection(L, sideStation, onSide, 1e-8);
          if (code & CGeoLine::kOverlap) // as for a side along the line in the walk
            side.GridHorzPoint(side.GridStation(at), onSide);
          m_intercepts.push_back(
              {station, onSide.Elevation(), p->edges[j], (code & CGeoLine::kOverlap) ? 1 : 0});
        }
      }
      interceptsBuilt = true;
    }
    const geotin_Intercept* best = nullptr;
    for (const geotin_Intercept& i : m_intercepts)
      if (i.station > lastStation && (!best || i.station < best->station))
        best = &i;
    if (!best || best->edge >= edges)
      break;
    const geotin_Edge* edge = m_surface->NthEdge(best->edge);
    if (section.NumberOfSegments() > 0)
      outside = best->overlap ? false : !insideAt((lastStation + best->station) / 2);
    section.AddSegment(best->station, best->elevation + offset, edge->flags, L"",
                       outside ? geosect_Gap : geosect_OnSurface, GEO_UNSET, 0.0001, false);
    if (len <= best->station)
      break;
    lastStation = best->station;
    tri = edge->triangle0 != GEOTIN_NONE ? edge->triangle0 : edge->triangle1;
    CGeoPoint at;
    L.GridHorzPoint(best->station, at);
    if (const std::uint32_t corner = cornerAt(edge, at); corner != GEOTIN_NONE && tri < triangles)
      if (const std::uint32_t ahead = aroundCorner(tri, corner); ahead < triangles)
        tri = ahead;
    outside = false;
  }
  m_currentTriangle = tri;
}

void CGeoTIN::BuildSections(double spacing, CProgressCtrl* progress)
{
  AutoLock lock(*this);
  if (!m_sectionsNeedRebuilding && spacing == m_sectionSpacing)
    return;
  m_sections.clear();
  if (spacing < 0.001)
    return;
  m_sectionSpacing = spacing;
  // The bar is sized in steps of the grid sampling's spacing.
  geo_SetBarRange(progress, 0,
                  GridStepCount(m_maxNorthing - m_minNorthing, m_maxEasting - m_minEasting, m_gridSpacing));
  CGeoTINIterator iterator(this, 0.0);
  for (double e = m_minEasting; e <= m_maxEasting; e += spacing) {
    CGeoSection section;
    section.Set(geo_nee{m_minNorthing, e, 0}, geo_nee{m_maxNorthing, e, 0}, L"");
    iterator.RobustSection(section);
    m_sections.push_back(section);
  }
  m_sectionsNeedRebuilding = 0;
}
