// Filling a TIN before triangulation: points, break lines, plain lines, holes and regions; and
// appending one triangulated TIN to another.
#include "tessam/GeoTIN.h"

#include "tessam/HugePageAllocator.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace {
// The exact plan positions met so far in a batch of points: an open-addressing table of indices
// into the batch, keyed on the bits of north and east (-0.0 taken as 0.0).
class PlanPositions {
public:
  PlanPositions(const geo_nee* points, std::uint32_t n) : m_points(points)
  {
    std::size_t size = 16;
    while (size < 2 * std::size_t(n))
      size *= 2;
    m_slots.assign(size, kEmpty);
  }
  // False when an earlier point of the batch has the same north and east.
  bool Insert(std::uint32_t i)
  {
    const double north = m_points[i].north + 0.0, east = m_points[i].east + 0.0;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = Hash(north, east) & mask;; at = (at + 1) & mask) {
      const std::uint32_t held = m_slots[at];
      if (held == kEmpty) {
        m_slots[at] = i;
        return true;
      }
      if (m_points[held].north + 0.0 == north && m_points[held].east + 0.0 == east)
        return false;
    }
  }

  // Fetches the slot point i's search starts at into the cache, for an Insert(i) a little later.
  void Prefetch(std::uint32_t i) const
  {
    const double north = m_points[i].north + 0.0, east = m_points[i].east + 0.0;
    __builtin_prefetch(&m_slots[Hash(north, east) & (m_slots.size() - 1)]);
  }

private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  static std::size_t Hash(double north, double east)
  {
    std::uint64_t a, b;
    std::memcpy(&a, &north, 8);
    std::memcpy(&b, &east, 8);
    std::uint64_t h = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull + (a << 6) + (a >> 2));
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return static_cast<std::size_t>(h);
  }
  const geo_nee* m_points;
  // Filled whole at once and then met at random: on huge pages, both cost fewer page faults and
  // address translation misses.
  tessam::HugeVector<std::uint32_t> m_slots;
};

void SetError(geotin_Error* error, geotin_Error value)
{
  if (error)
    *error = value;
}
} // namespace

int CGeoTIN::AddPoints(std::uint32_t n, const geo_nee* points, geotin_Error* error, std::uint16_t status)
{
  EnsureTinQuadTree();
  if (n == 0 || !points) {
    SetError(error, geotin_BadInput);
    return 0;
  }
  AutoLock lock(*this);
  if (std::uint64_t(m_pointCount) + n > 0xFFFFFFF0ull || !ReSizePointBuffer(m_pointCount + n)) {
    SetError(error, geotin_OutOfMemory);
    return 0;
  }
  if (!m_pointTree) {
    NewPointQuadTree();
    FilePoints(0, m_pointCount);
  }
  // Repeated active positions end up as one point: against the points already held (through the
  // quadtree) and within this batch (through a table of exact positions). The batch then enters
  // the quadtree in one go.
  std::optional<PlanPositions> batch;
  if (status == GEOTIN_PT_ACTIVE)
    batch.emplace(points, n);
  const std::uint32_t first = m_pointCount;
  // The table's slots are met at random: the one of the point kAhead places on is fetched while
  // the present point is searched for.
  constexpr std::uint32_t kAhead = 16;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (status == GEOTIN_PT_ACTIVE) {
      if (i + kAhead < n)
        batch->Prefetch(i + kAhead);
      if (PointTree()->FindClosest(points[i], 0.0, &CGeoTIN::CandidateFilter, this, 0) != CGeoQuadTree::kNone)
        continue;
      if (points[i].north == points[i].north && points[i].east == points[i].east && !batch->Insert(i))
        continue;
    }
    m_points[m_pointCount++] = geotin_Point{points[i], status};
    ++m_activePointCount;
  }
  FilePoints(first, m_pointCount - first);
  ReSizePointBuffer(m_pointCount);
  MaxMinNEE();
  SetError(error, geotin_NoError);
  return 1;
}

int CGeoTIN::AddBreakLine(std::uint32_t n, const geo_nee* points)
{
  EnsureTinQuadTree();
  if (n < 2 || !points)
    return 0;
  AutoLock lock(*this);
  if (!AddPoints(n, points, nullptr, GEOTIN_PT_ACTIVE))
    return 0;
  for (std::uint32_t i = 0; i + 1 < n; ++i) {
    const std::uint32_t a = PointTree()->FindClosest(points[i], 0.0, &CGeoTIN::CandidateFilter, this, 0);
    const std::uint32_t b = PointTree()->FindClosest(points[i + 1], 0.0, &CGeoTIN::CandidateFilter, this, 0);
    if (!AddSegment(a, b, geotin_BreakLine))
      break;
  }
  return 1;
}

void CGeoTIN::PreparePointExtent(double minEasting, double minNorthing, double maxEasting, double maxNorthing)
{
  EnsureTinQuadTree();
  AutoLock lock(*this);
  if (m_pointCount != 0)
    return;
  if (!m_pointTree)
    NewPointQuadTree();
  PointTree()->PrepareExtent(minEasting, minNorthing, maxEasting, maxNorthing);
}

std::uint32_t CGeoTIN::AddUniquePoint(const geo_nee& point, double tolerance)
{
  EnsureTinQuadTree();
  AutoLock lock(*this);
  if (m_pointTree) {
    const std::uint32_t found =
        PointTree()->FindClosest(point, tolerance, &CGeoTIN::CandidateFilter, this, 0);
    if (found != CGeoQuadTree::kNone)
      return found;
  }
  if (!AddPoints(1, &point, nullptr, GEOTIN_PT_ACTIVE))
    return GEOTIN_NONE;
  return PointTree()->FindClosest(point, tolerance, &CGeoTIN::CandidateFilter, this, 0);
}

int CGeoTIN::AddSegment(std::uint32_t p0, std::uint32_t p1, geotin_SegmentMarker marker)
{
  AutoLock lock(*this);
  if (p0 >= m_pointCount || p1 >= m_pointCount)
    return 0;
  m_segments.push_back({p0, p1, marker});
  return 1;
}

int CGeoTIN::AddUniqueSegment(std::uint32_t p0, std::uint32_t p1, geotin_SegmentMarker marker)
{
  AutoLock lock(*this);
  if (p0 >= m_pointCount || p1 >= m_pointCount || p0 == p1)
    return 0;
  for (geotin_LineSegment& s : m_segments)
    if ((s.point0 == p0 && s.point1 == p1) || (s.point0 == p1 && s.point1 == p0)) {
      s.marker = marker;
      return 1;
    }
  m_segments.push_back({p0, p1, marker});
  return 1;
}

int CGeoTIN::DeleteNthSegment(std::uint32_t i)
{
  AutoLock lock(*this);
  if (i >= m_segments.size())
    return 0;
  m_segments.erase(m_segments.begin() + i);
  return 1;
}

void CGeoTIN::DeletePoints(const qelv_lib::tlVector<std::uint32_t>& list)
{
  EnsureTinQuadTree();
  AutoLock lock(*this);
  bool any = false;
  for (std::uint32_t i : list)
    if (i < m_pointCount) { // indices beyond the table are ignored
      m_points[i].status |= GEOTIN_PT_DELETED;
      any = true;
    }
  if (m_triangleCount != 0 || !any)
    return;
  std::uint32_t kept = 0;
  std::vector<std::uint32_t> renumber(m_pointCount, GEOTIN_NONE);
  for (std::uint32_t i = 0; i < m_pointCount; ++i) {
    if (m_points[i].status & GEOTIN_PT_DELETED) {
      if (m_activePointCount > 0)
        --m_activePointCount;
      continue;
    }
    renumber[i] = kept;
    m_points[kept++] = m_points[i];
  }
  m_pointCount = kept;
  // Segments follow their points to the new numbers; a segment that loses a point goes too.
  std::vector<geotin_LineSegment> segments;
  for (geotin_LineSegment seg : m_segments) {
    if (seg.point0 >= renumber.size() || seg.point1 >= renumber.size())
      continue;
    seg.point0 = renumber[seg.point0];
    seg.point1 = renumber[seg.point1];
    if (seg.point0 != GEOTIN_NONE && seg.point1 != GEOTIN_NONE)
      segments.push_back(seg);
  }
  m_segments.swap(segments);
  ReSizePointBuffer(m_pointCount);
  NewPointQuadTree();
  FilePoints(0, m_pointCount);
  MaxMinNEE();
}

int CGeoTIN::CreateHole(CGeoPoint& seed)
{
  EnsureTinQuadTree();
  AutoLock lock(*this);
  geo_nee g;
  AppendPolygon(m_holes, seed.GetGrid(g), 0, nullptr, nullptr);
  return 1;
}

int CGeoTIN::CreateRegion(CGeoPoint& seed)
{
  EnsureTinQuadTree();
  AutoLock lock(*this);
  geo_nee g;
  AppendPolygon(m_regions, seed.GetGrid(g), 0, nullptr, nullptr);
  return 1;
}

int CGeoTIN::CreatePolygonFromLoop(std::uint32_t n, const std::uint32_t* loop, geotin_SegmentMarker marker,
                                   double offset)
{
  EnsureTinQuadTree();
  AutoLock lock(*this);
  if (n < 2 || !loop)
    return 0;
  for (std::uint32_t i = 0; i < n; ++i)
    if (loop[i] >= m_pointCount)
      return 0; // a loop must name existing points
  for (std::uint32_t i = 0; i < n; ++i)
    AddSegment(loop[i], loop[(i + 1) % n], marker);
  std::vector<geo_nee> coords(n);
  for (std::uint32_t i = 0; i < n; ++i)
    coords[i] = m_points[loop[i]].nee;
  CGeoLine side(coords[0], coords[1]);
  CGeoPoint probe;
  side.GridHorzOffsetPoint(side.GridHDistance() * 0.5, offset, probe, 0.0);
  geo_nee seed;
  probe.GetGrid(seed);
  if (!geo_point_in_poly(static_cast<int>(n), coords.data(), &seed)) {
    side.GridHorzOffsetPoint(side.GridHDistance() * 0.5, -offset, probe, 0.0);
    probe.GetGrid(seed);
  }
  AppendPolygon(marker == geotin_HoleBoundary ? m_holes : m_regions, seed, 0, nullptr, nullptr);
  return 1;
}

int CGeoTIN::CreateHole(std::uint32_t n, const std::uint32_t* loop)
{
  EnsureTinQuadTree();
  return CreatePolygonFromLoop(n, loop, geotin_HoleBoundary, 0.0001);
}

int CGeoTIN::CreateRegion(std::uint32_t n, const std::uint32_t* loop)
{
  EnsureTinQuadTree();
  return CreatePolygonFromLoop(n, loop, geotin_RegionBoundary, 0.0001);
}

int CGeoTIN::CreateHole(CGeoPolyLine& polygon)
{
  EnsureTinQuadTree();
  if (polygon.GetSize() < 3 || !polygon.IsClosed())
    return 0;
  AutoLock lock(*this);
  std::vector<std::uint32_t> loop;
  for (int i = 0; i < polygon.GetSize(); ++i) {
    geo_nee g;
    loop.push_back(AddUniquePoint(polygon[i].GetGrid(g), 1e-8));
  }
  return CreateHole(static_cast<std::uint32_t>(loop.size()), loop.data());
}

int CGeoTIN::CreateRegion(CGeoPolyLine& polygon)
{
  EnsureTinQuadTree();
  if (polygon.GetSize() < 3 || !polygon.IsClosed())
    return 0;
  AutoLock lock(*this);
  std::vector<std::uint32_t> loop;
  for (int i = 0; i < polygon.GetSize(); ++i) {
    geo_nee g;
    loop.push_back(AddUniquePoint(polygon[i].GetGrid(g), 1e-8));
  }
  return CreateRegion(static_cast<std::uint32_t>(loop.size()), loop.data());
}

int CGeoTIN::DeleteNthHole(std::uint32_t i)
{
  EnsureTinQuadTree();
  AutoLock lock(*this);
  if (i >= m_holes.size())
    return 0;
  std::free(m_holes[i].points);
  std::free(m_holes[i].edges);
  m_holes.erase(m_holes.begin() + i);
  SetDirty();
  return 1;
}

int CGeoTIN::DeleteNthRegion(std::uint32_t i)
{
  EnsureTinQuadTree();
  AutoLock lock(*this);
  if (i >= m_regions.size())
    return 0;
  std::free(m_regions[i].points);
  std::free(m_regions[i].edges);
  m_regions.erase(m_regions.begin() + i);
  SetDirty();
  return 1;
}

int CGeoTIN::CreateHolesAndRegions()
{
  EnsureTinQuadTree();
  AutoLock lock(*this);
  FreePolygons(m_holes);
  FreePolygons(m_regions);
  std::vector<const geotin_LineSegment*> collected;
  for (const geotin_LineSegment& s : m_segments)
    if ((s.marker == geotin_HoleBoundary || s.marker == geotin_RegionBoundary) && s.point0 < m_pointCount &&
        s.point1 < m_pointCount)
      collected.push_back(&s);
  std::vector<bool> free(collected.size(), true);
  // Seeds are created after the scan: creating them appends segments and would move the records.
  struct Chain {
    std::vector<std::uint32_t> points;
    geotin_SegmentMarker marker;
  };
  std::vector<Chain> chains;
  const std::size_t m = collected.size();
  for (std::size_t si = 0; si < m; ++si) {
    if (!free[si])
      continue;
    const std::uint32_t end = collected[si]->point1;
    std::uint32_t c = end;
    Chain chain{{}, collected[si]->marker};
    bool closed = false;
    while (!closed) {
      bool added = false;
      for (std::size_t step = 1; step <= m && !closed; ++step) {
        const std::size_t j = (si + step) % m;
        if (!free[j])
          continue;
        const geotin_LineSegment& s = *collected[j];
        if (s.point0 != c && s.point1 != c)
          continue;
        chain.points.push_back(c);
        c = s.point0 == c ? s.point1 : s.point0;
        free[j] = false;
        added = true;
        closed = c == end;
      }
      if (!added)
        break;
    }
    if (chain.points.size() >= 3)
      chains.push_back(std::move(chain));
  }
  for (const Chain& chain : chains) {
    std::vector<geo_nee> coords;
    for (std::uint32_t p : chain.points)
      coords.push_back(m_points[p].nee);
    CGeoLine side(coords[0], coords[1]);
    CGeoPoint probe;
    side.GridHorzOffsetPoint(side.GridHDistance() * 0.5, 0.001, probe, 0.0);
    geo_nee seed;
    probe.GetGrid(seed);
    if (!geo_point_in_poly(static_cast<int>(coords.size()), coords.data(), &seed)) {
      side.GridHorzOffsetPoint(side.GridHDistance() * 0.5, -0.001, probe, 0.0);
      probe.GetGrid(seed);
    }
    AppendPolygon(chain.marker == geotin_RegionBoundary ? m_regions : m_holes, seed, 0, nullptr, nullptr);
  }
  return 1;
}

bool CGeoTIN::AddTriangulatedRegions(const CGeoTIN* other)
{
  EnsureTinQuadTree();
  if (!other)
    return false;
  if (other == this) {
    // This TIN's own lists grow while they are read: its records come from a copy taken first.
    const CGeoTIN copy(*this);
    return AddTriangulatedRegions(&copy);
  }
  PairLock locks(*this, const_cast<CGeoTIN&>(*other));
  const std::uint32_t points = m_pointCount, edges = m_edgeCount, triangles = m_triangleCount;
  auto shift = [](std::uint32_t v, std::uint32_t by) { return v == GEOTIN_NONE ? v : v + by; };
  if ((other->m_pointCount && !ReSizePointBuffer(points + other->m_pointCount)) ||
      (other->m_edgeCount && !ReSizeEdgeBuffer(edges + other->m_edgeCount)) ||
      (other->m_triangleCount && !ReSizeTriangleBuffer(triangles + other->m_triangleCount)))
    return false;
  for (std::uint32_t i = 0; i < other->m_pointCount; ++i)
    m_points[points + i] = other->m_points[i];
  m_pointCount += other->m_pointCount;
  m_activePointCount += other->m_activePointCount;
  if (!m_pointTree) {
    NewPointQuadTree();
    FilePoints(0, m_pointCount);
  } else {
    FilePoints(points, other->m_pointCount);
  }
  MaxMinNEE();
  for (std::uint32_t i = 0; i < other->m_edgeCount; ++i) {
    geotin_Edge e = other->m_edges[i];
    e.point0 = shift(e.point0, points);
    e.point1 = shift(e.point1, points);
    e.triangle0 = shift(e.triangle0, triangles);
    e.triangle1 = shift(e.triangle1, triangles);
    m_edges[edges + i] = e;
  }
  m_edgeCount += other->m_edgeCount;
  for (std::uint32_t i = 0; i < other->m_triangleCount; ++i) {
    geotin_Triangle t = other->m_triangles[i];
    for (int k = 0; k < 3; ++k) {
      t.point[k] = shift(t.point[k], points);
      t.edge[k] = shift(t.edge[k], edges);
    }
    m_triangles[triangles + i] = t;
  }
  m_triangleCount += other->m_triangleCount;
  m_activeTriangleCount += other->m_activeTriangleCount;
  for (geotin_LineSegment s : other->m_segments) {
    s.point0 = shift(s.point0, points);
    s.point1 = shift(s.point1, points);
    m_segments.push_back(s);
  }
  auto copyPolygons = [&](const std::vector<geotin_Polygon>& from, std::vector<geotin_Polygon>& to) {
    for (const geotin_Polygon& p : from) {
      std::vector<std::uint32_t> pts(p.points, p.points + p.count), eds(p.edges, p.edges + p.count);
      for (std::uint32_t& v : pts)
        v = shift(v, points);
      for (std::uint32_t& v : eds)
        v = shift(v, edges);
      AppendPolygon(to, p.seed, p.count, pts.data(), eds.data());
    }
  };
  copyPolygons(other->m_regions, m_regions);
  copyPolygons(other->m_holes, m_holes);
  RebuildTinQuadTree();
  m_area += other->m_area;
  SetDirty();
  m_modified = 1;
  return true;
}
