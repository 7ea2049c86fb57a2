// The TIN's records, buffers, basic queries and maintenance.
#include "tessam/GeoTIN.h"

#include "tessam/HugePageAllocator.h"
#include "tessam/TinPlane.h"

#include "morvath/Geo7PTrans.h"
#include "zentha/Geodesy.h"

#include <triangle.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace {
constexpr DWORD kReserve = 2097152;
constexpr DWORD kStep = 1048576;

// The point and triangle tables are marked for huge pages: their records are read at random (a
// triangle's corners, its neighbours), where huge pages spare the processor's address translation
// misses. The edge table stays on small pages: it is mostly written in order as the triangles are
// linked, and where a fresh huge page costs more to clear than small ones (as on a virtual machine
// whose host takes freed memory back in large blocks), its first touches then cost less.
template <class T> constexpr bool kHugePageTable = !std::is_same_v<T, geotin_Edge>;

// Sizes the table to n records, making the buffer on first use. Null comes back both for n == 0,
// which is a success, and for a failure, so callers test "p || n == 0". The block may move, so a
// pointer taken before the call must not be used after it.
template <class T> T* ResizeBuffer(std::unique_ptr<qelv_lib::tlVmBuffer>& buffer, std::uint32_t n)
{
  const std::uint64_t bytes = std::uint64_t(n) * sizeof(T);
  // The size is passed on as a DWORD, so a larger one is refused rather than truncated into a
  // block too short for n records. With 64-byte records, for example, the limit would be 67108863
  // of them.
  if (bytes > 0xFFFFFFFFull)
    return nullptr;
  if (!buffer)
    buffer = std::make_unique<qelv_lib::tlVmBuffer>(0, kReserve, kStep);
  if (n == 0) {
    buffer->ReSize(0);
    return nullptr;
  }
  // A block keeps the advice while it grows in place.
  const void* before = buffer->GetData();
  void* p = buffer->ReSize(static_cast<DWORD>(bytes));
  if (kHugePageTable<T> && p && p != before)
    tessam::AdviseHugePages(p, buffer->GetSize());
  return static_cast<T*>(p);
}

// A point this share of the coordinates' magnitude from a triangle's side lies on the side, as
// far as rounding can tell (a few micrometres at a grid northing of 5 000 000 m).
constexpr double kOnSide = 1e-12;
} // namespace

// The floor of 1.0 keeps the tolerance from shrinking towards zero near the origin: a point at
// (0.2, 0.3) gets 1e-12, while one at north 5000000, east 400000 gets 5e-6.
double CGeoTIN::OnSideTolerance(const geo_nee& p)
{
  return kOnSide * std::max({1.0, std::fabs(p.north), std::fabs(p.east)});
}

// The triangle tree is made in the initialiser because Reset already calls into it. The point tree
// is made after Reset, which would otherwise drop it again.
CGeoTIN::CGeoTIN() : m_tinTree(std::make_unique<TinQuadTree>(128))
{
  ResetName();
  ResetDescription();
  Reset();
  NewPointQuadTree();
  InitQuarnell();
}

// Delegating first gives the assignment a complete, empty TIN to work on, as it resets this object
// before it copies.
CGeoTIN::CGeoTIN(const CGeoTIN& other) : CGeoTIN()
{
  *this = other;
}

// Reset leaves the triangulator structures alone, so their arrays are released separately.
CGeoTIN::~CGeoTIN()
{
  Reset();
  ResetQuarnell();
}

// Hands the point tree the coordinates of a record. The index is checked against the capacity, not
// the point count, so records can be filed before m_pointCount takes them in. A return of 0 means
// there is no such record.
int CGeoTIN::PointCallback(std::uint32_t index, geo_nee& out, void* data)
{
  auto* tin = static_cast<CGeoTIN*>(data);
  if (!tin->m_points || index >= tin->m_pointCapacity)
    return 0;
  out = tin->m_points[index].nee;
  return 1;
}

// Accepts points that are active and not deleted. The index is not checked here, so it has to lie
// within the point table.
int CGeoTIN::CandidateFilter(std::uint32_t index, void* data)
{
  auto* tin = static_cast<CGeoTIN*>(data);
  const std::uint16_t s = tin->m_points[index].status;
  return (s & GEOTIN_PT_ACTIVE) && !(s & GEOTIN_PT_DELETED);
}

// Wider than CandidateFilter: one status bit other than the deleted one is enough, active or not.
// A status of 0 is refused although it is not marked deleted. The index is not checked here
// either.
int CGeoTIN::AnyLiveFilter(std::uint32_t index, void* data)
{
  auto* tin = static_cast<CGeoTIN*>(data);
  const std::uint16_t s = tin->m_points[index].status;
  return s != 0 && !(s & GEOTIN_PT_DELETED);
}

// The new tree is empty and reads coordinates through PointCallback with this object as its data.
// A waiting batch is forgotten, so a caller that wants the points in the tree calls FilePoints
// afterwards.
void CGeoTIN::NewPointQuadTree()
{
  m_pointTree = std::make_unique<CGeoQuadTree>(256, &CGeoTIN::PointCallback, this, nullptr);
  m_pendingCount = 0;
}

// Filing is put off until the tree is asked for, so code that needs the tree's contents goes
// through here rather than through m_pointTree. The result is null after a Reset, until a new tree
// is made.
CGeoQuadTree* CGeoTIN::PointTree()
{
  AutoLock lock(*this);
  if (m_pendingCount && m_pointTree) {
    const std::uint32_t first = m_pendingFrom, count = m_pendingCount;
    // The batch is marked as taken before it is filed, so a nested call during AddPoints finds
    // nothing waiting and cannot file it twice.
    m_pendingCount = 0;
    m_pointTree->AddPoints(first, count);
  }
  return m_pointTree.get();
}

// Only notes the range, and only one range can wait. With 0 to 99 waiting, a call for 100 and 50
// files the first hundred now and leaves 100 to 149 waiting. Without a tree the request is
// dropped.
void CGeoTIN::FilePoints(std::uint32_t first, std::uint32_t count)
{
  if (!m_pointTree || count == 0)
    return;
  PointTree(); // a batch already waiting goes first
  m_pendingFrom = first;
  m_pendingCount = count;
}

void CGeoTIN::SetSignature(const char* signature)
{
  std::strncpy(m_signature, signature, sizeof m_signature - 1);
  // strncpy writes no terminator when the signature fills the space it was given, so the last byte
  // is set by hand. Longer signatures are cut.
  m_signature[sizeof m_signature - 1] = '\0';
}

// The points are only queued here, yet the extents come out right, because MaxMinNEE also walks
// the waiting batch.
void CGeoTIN::RebuildPointQuadTree()
{
  AutoLock lock(*this);
  NewPointQuadTree();
  FilePoints(0, m_pointCount);
  MaxMinNEE();
}

// The index arrays are plain malloc blocks owned by the records, so clearing the vector alone
// would leak them.
void CGeoTIN::FreePolygons(std::vector<geotin_Polygon>& polygons)
{
  for (geotin_Polygon& p : polygons) {
    std::free(p.points);
    std::free(p.edges);
  }
  polygons.clear();
}

// Copies both index arrays, so the caller keeps its own. Without edges, each entry becomes
// GEOTIN_NONE. A count of 0 gives a polygon that consists of its seed alone, with null arrays.
void CGeoTIN::AppendPolygon(std::vector<geotin_Polygon>& polygons, const geo_nee& seed, std::uint32_t count,
                            const std::uint32_t* points, const std::uint32_t* edges)
{
  geotin_Polygon p{seed, 0, nullptr, nullptr};
  if (count > 0) {
    p.points = static_cast<std::uint32_t*>(std::malloc(count * sizeof(std::uint32_t)));
    p.edges = static_cast<std::uint32_t*>(std::malloc(count * sizeof(std::uint32_t)));
    // One of the two may have succeeded. Freeing both is correct in either case, as free accepts
    // null.
    if (!p.points || !p.edges) {
      std::free(p.points);
      std::free(p.edges);
      throw std::bad_alloc();
    }
    p.count = count;
    std::memcpy(p.points, points, count * sizeof(std::uint32_t));
    if (edges)
      std::memcpy(p.edges, edges, count * sizeof(std::uint32_t));
    else
      std::fill(p.edges, p.edges + count, GEOTIN_NONE);
  }
  polygons.push_back(p);
}

// Only marks the derived data as stale; nothing is rebuilt here.
void CGeoTIN::SetDirty()
{
  m_contoursNeedRebuilding = 1;
  m_gridNeedsRebuilding = 1;
  m_sectionsNeedRebuilding = 1;
}

void CGeoTIN::Reset()
{
  AutoLock lock(*this);
  m_triangleBuffer.reset();
  m_edgeBuffer.reset();
  m_pointBuffer.reset();
  m_triangles = nullptr;
  m_edges = nullptr;
  m_points = nullptr;
  // Advanced here and in ReSizeTriangleBuffer, so a holder of an earlier value can tell that the
  // triangle table has been replaced or resized since.
  ++m_iteratorSessionToken;
  m_triangles = CreateTriangleBuffer(0);
  m_edges = CreateEdgeBuffer(0);
  m_points = CreatePointBuffer(0);
  m_pointCapacity = 0;
  // No point tree exists after a Reset, and FilePoints ignores its calls in that state. Whoever
  // refills the TIN makes a tree first with NewPointQuadTree or ReplaceQuadTree.
  m_pointTree.reset();
  m_pendingCount = 0;
  m_segments.clear();
  m_segments.shrink_to_fit();
  m_tinTree->Reset(nullptr);
  m_contourPoints.reset();
  m_contourSegments.reset();
  FreePolygons(m_holes);
  FreePolygons(m_regions);
  m_gridPoints.clear();
  m_sections.clear();
  // The extents start inverted, so the first point compared with them replaces both the minimum
  // and the maximum.
  m_maxNorthing = m_maxEasting = m_maxElevation = -1e308;
  m_minNorthing = m_minEasting = m_minElevation = 1e308;
  m_pointCount = m_triangleCount = m_edgeCount = 0;
  m_activePointCount = m_activeTriangleCount = 0;
  SetDirty();
  StopSurfaceIsolation();
  m_extension.reset();
  m_selectedPoints.clear();
  m_selectedEdges.clear();
  m_selectedTriangles.clear();
  m_area = 0.0;
  m_centroid = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  m_modified = 0;
}

// Drops the old block first, so former records are lost, unlike with ReSizePointBuffer. The
// capacity falls to 0 when memory cannot be had. m_pointCount is left for the caller to set.
geotin_Point* CGeoTIN::CreatePointBuffer(std::uint32_t n)
{
  AutoLock lock(*this);
  m_pointBuffer.reset();
  m_points = ResizeBuffer<geotin_Point>(m_pointBuffer, n);
  m_pointCapacity = m_points ? n : 0;
  return m_points;
}

geotin_Edge* CGeoTIN::CreateEdgeBuffer(std::uint32_t n)
{
  AutoLock lock(*this);
  m_edgeBuffer.reset();
  m_edges = ResizeBuffer<geotin_Edge>(m_edgeBuffer, n);
  m_edgeCapacity = m_edges ? n : 0;
  return m_edges;
}

// Does not advance the iterator session token itself; Reset does so before it calls this.
geotin_Triangle* CGeoTIN::CreateTriangleBuffer(std::uint32_t n)
{
  AutoLock lock(*this);
  m_triangleBuffer.reset();
  m_triangles = ResizeBuffer<geotin_Triangle>(m_triangleBuffer, n);
  m_triangleCapacity = m_triangles ? n : 0;
  return m_triangles;
}

geotin_Point* CGeoTIN::ReSizePointBuffer(std::uint32_t n)
{
  EnsureTinQuadTree();
  AutoLock lock(*this);
  geotin_Point* p = ResizeBuffer<geotin_Point>(m_pointBuffer, n);
  // Null for a nonzero n is a failure, and then the pointer and capacity members keep their former
  // values. Null for n == 0 is the emptied table and is stored.
  if (p || n == 0) {
    m_points = p;
    m_pointCapacity = n;
  }
  return p;
}

geotin_Edge* CGeoTIN::ReSizeEdgeBuffer(std::uint32_t n)
{
  EnsureTinQuadTree();
  AutoLock lock(*this);
  geotin_Edge* p = ResizeBuffer<geotin_Edge>(m_edgeBuffer, n);
  if (p || n == 0) {
    m_edges = p;
    m_edgeCapacity = n;
  }
  return p;
}

geotin_Triangle* CGeoTIN::ReSizeTriangleBuffer(std::uint32_t n)
{
  EnsureTinQuadTree();
  AutoLock lock(*this);
  geotin_Triangle* p = ResizeBuffer<geotin_Triangle>(m_triangleBuffer, n);
  if (p || n == 0) {
    m_triangles = p;
    m_triangleCapacity = n;
  }
  // Advanced even when the resize failed, which at worst makes a holder of the old value refresh
  // needlessly.
  ++m_iteratorSessionToken;
  return p;
}

int CGeoTIN::GetNEE(std::uint32_t i, geo_nee& out)
{
  AutoLock lock(*this);
  if (i >= m_pointCount || !m_points)
    return 0;
  out = m_points[i].nee;
  return 1;
}

// Edges are not filtered by their flags; the caller gets the flags and judges for itself.
int CGeoTIN::GetEdge(std::uint32_t i, std::uint32_t& p0, std::uint32_t& p1, std::uint16_t& flags)
{
  AutoLock lock(*this);
  if (i >= m_edgeCount || !m_points || !m_edges)
    return 0;
  p0 = m_edges[i].point0;
  p1 = m_edges[i].point1;
  flags = m_edges[i].flags;
  return 1;
}

int CGeoTIN::GetSegment(std::uint32_t i, std::uint32_t& p0, std::uint32_t& p1)
{
  AutoLock lock(*this);
  if (i >= m_segments.size() || !m_points)
    return 0;
  p0 = m_segments[i].point0;
  p1 = m_segments[i].point1;
  return 1;
}

// A deleted triangle keeps its index and returns 0 as an index past the end does. A loop over the
// triangles therefore skips a 0 and goes on to the triangle count instead of stopping there.
int CGeoTIN::GetTriangle(std::uint32_t i, std::uint32_t& e0, std::uint32_t& e1, std::uint32_t& e2,
                         std::uint32_t& p0, std::uint32_t& p1, std::uint32_t& p2)
{
  AutoLock lock(*this);
  if (i >= m_triangleCount || !m_triangles || !m_points || !m_edges)
    return 0;
  const geotin_Triangle& t = m_triangles[i];
  if (t.flags & GEOTIN_TRI_DELETED)
    return 0;
  e0 = t.edge[0];
  e1 = t.edge[1];
  e2 = t.edge[2];
  p0 = t.point[0];
  p1 = t.point[1];
  p2 = t.point[2];
  return 1;
}

// The polygon's indices are looked up in the caller's table when one is given, otherwise in this
// TIN's. An index i out of range leaves the line empty and returns 0; a polygon without points
// gives an empty line and returns 1.
int CGeoTIN::GetPolygon(const std::vector<geotin_Polygon>& polygons, std::uint32_t i, CGeoPolyLine& out,
                        const geotin_Point* points)
{
  out.Reset();
  if (i >= polygons.size())
    return 0;
  const geotin_Point* source = points ? points : m_points;
  const geotin_Polygon& p = polygons[i];
  for (std::uint32_t k = 0; k < p.count; ++k) {
    // Only this TIN's own table has a known size. A table passed in has to cover each index the
    // polygon holds.
    if (!points && p.points[k] >= m_pointCount)
      continue; // a stale index never reads past the table
    out.push_back(CGeoPoint(source[p.points[k]].nee));
  }
  out.Close(1);
  return 1;
}

int CGeoTIN::GetHole(std::uint32_t i, CGeoPolyLine& out, const geotin_Point* points)
{
  AutoLock lock(*this);
  return GetPolygon(m_holes, i, out, points);
}

int CGeoTIN::GetRegion(std::uint32_t i, CGeoPolyLine& out, const geotin_Point* points)
{
  AutoLock lock(*this);
  return GetPolygon(m_regions, i, out, points);
}

// The locking form of SetPlaneEquation. UpdatePointReferences and GridTransform call it with the
// lock already held, so the lock has to be re-entrant.
void CGeoTIN::UpdatePlaneEquation(geotin_Triangle* t)
{
  AutoLock lock(*this);
  SetPlaneEquation(t);
}

// Takes no lock, so the caller must keep the tables from changing. The stored normal stays as it
// was when the triangle is null, has no first corner or names a corner past the point count.
void CGeoTIN::SetPlaneEquation(geotin_Triangle* t)
{
  if (!t || t->point[0] == GEOTIN_NONE)
    return;
  for (std::uint32_t p : t->point)
    if (p >= m_pointCount)
      return;
  tessam::PutPlaneNormal(m_points[t->point[0]].nee, m_points[t->point[1]].nee, m_points[t->point[2]].nee,
                         t->normal);
}

// To be called after a point has moved. It scans the whole triangle table for one point, so after
// moving many points it is cheaper to recompute the triangles in a single pass, as GridTransform
// does.
void CGeoTIN::UpdatePointReferences(std::uint32_t point)
{
  EnsureTinQuadTree();
  AutoLock lock(*this);
  for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
    geotin_Triangle& t = m_triangles[i];
    if (t.point[0] != GEOTIN_NONE && (t.point[0] == point || t.point[1] == point || t.point[2] == point))
      UpdatePlaneEquation(&t);
  }
  SetDirty();
}

// Takes the extents from the point tree instead of scanning the table. With no points or no tree
// the extents stay inverted and the contour base is not touched.
void CGeoTIN::MaxMinNEE()
{
  EnsureTinQuadTree();
  AutoLock lock(*this);
  m_maxNorthing = m_maxEasting = m_maxElevation = -1e308;
  m_minNorthing = m_minEasting = m_minElevation = 1e308;
  if (m_pointCount == 0 || !m_pointTree)
    return;
  // The extents of every point the tree holds, and of a batch still waiting to be filed, widened
  // as the tree widens them.
  m_maxNorthing = m_pointTree->MaxNorthing();
  m_maxEasting = m_pointTree->MaxEasting();
  m_maxElevation = m_pointTree->MaxElevation();
  m_minNorthing = m_pointTree->MinNorthing();
  m_minEasting = m_pointTree->MinEasting();
  m_minElevation = m_pointTree->MinElevation();
  // The counter has 64 bits because the end of the range may pass the 32-bit limit: from
  // 4294967290 with a count of 10 it is 4294967300, which would wrap to 4.
  for (std::uint64_t i = m_pendingFrom; m_pendingCount && i < std::uint64_t(m_pendingFrom) + m_pendingCount; ++i) {
    geo_nee p;
    if (!PointCallback(static_cast<std::uint32_t>(i), p, this))
      break; // the tree's filing stops there too
    m_minEasting = std::min(m_minEasting, p.east);
    m_maxEasting = std::max(m_maxEasting, p.east);
    m_minNorthing = std::min(m_minNorthing, p.north);
    m_maxNorthing = std::max(m_maxNorthing, p.north);
    m_minElevation = std::min(m_minElevation, p.elev);
    m_maxElevation = std::max(m_maxElevation, p.elev);
  }
  // Rounds the lowest elevation down to a whole interval, then adds the offset. A minimum of 103.7
  // with an interval of 5 gives 20 * 5 = 100, and an offset of 1 makes that 101. The interval must
  // not be 0.
  m_contourBase = std::floor(m_minElevation / m_contourInterval) * m_contourInterval + m_contourOffset;
}

void CGeoTIN::RebuildTinQuadTree()
{
  AutoLock lock(*this);
  m_tinTree->Rebuild(this);
}

// Called before the lock is taken in the methods here that resize or alter the tables; new ones
// should keep that order.
void CGeoTIN::EnsureTinQuadTree()
{
  m_tinTree->EnsureFilled();
}

// Takes ownership of the tree, which must come from new. A waiting batch is discarded, so the tree
// has to hold all the points already. The extents are not refreshed here.
void CGeoTIN::ReplaceQuadTree(CGeoQuadTree* tree)
{
  EnsureTinQuadTree();
  AutoLock lock(*this);
  m_pointTree.reset(tree);
  m_pendingCount = 0;
}

void CGeoTIN::GridTransform(CGeo7PTrans& transformation)
{
  EnsureTinQuadTree();
  AutoLock lock(*this);
  if (m_pointCount == 0)
    return;
  // The old tree filed the points by their former positions, so it is dropped before they move.
  // The new one is queued only once all points have their final coordinates, and the extents,
  // triangle tree and normals follow from those.
  NewPointQuadTree();
  for (std::uint32_t i = 0; i < m_pointCount; ++i)
    transformation.Transform(m_points[i].nee);
  FilePoints(0, m_pointCount);
  MaxMinNEE();
  RebuildTinQuadTree();
  // Outlines are indices into the point table and have moved with it; the seeds hold coordinates
  // of their own and need the transformation themselves.
  for (geotin_Polygon& r : m_regions)
    transformation.Transform(r.seed);
  for (geotin_Polygon& h : m_holes)
    transformation.Transform(h.seed);
  for (std::uint32_t i = 0; i < m_triangleCount; ++i)
    UpdatePlaneEquation(&m_triangles[i]);
  // The centroid is marked unknown rather than transformed.
  m_centroid = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  SetDirty();
  m_modified = 1;
}

// Gives the change of slope angle across an edge, in radians, or GEO_UNSET for a boundary edge or
// one with a reference out of range. Takes no lock.
double CGeoTIN::EdgeDeflection(std::uint32_t edge)
{
  if (edge >= m_edgeCount)
    return GEO_UNSET;
  const geotin_Edge& e = m_edges[edge];
  if ((e.flags & GEOTIN_EDGE_BOUNDARY) || e.triangle0 >= m_triangleCount || e.triangle1 >= m_triangleCount ||
      e.point0 >= m_pointCount || e.point1 >= m_pointCount)
    return GEO_UNSET;
  // A quarter turn from the edge's bearing gives the direction across it. For bearing 0, a flat
  // triangle with normal (0, 0, 1) slopes 0 that way and one with normal (-1, 0, 1) rises 1 in 1,
  // so the deflection is pi/4.
  const double d = geo_grid_bearing(m_points[e.point0].nee, m_points[e.point1].nee) + std::numbers::pi / 2;
  auto angle = [&](const geotin_Triangle& t) {
    const double dz = -(t.normal[0] * std::sin(d) + t.normal[1] * std::cos(d)) / t.normal[2];
    return std::atan(dz);
  };
  return std::fabs(angle(m_triangles[e.triangle1]) - angle(m_triangles[e.triangle0]));
}

// Finds the triangle that holds the point in plan, or GEOTIN_NONE. The tree narrows the search to
// the lists met by a small box round the point, and the first candidate that passes the tests
// wins.
std::uint32_t CGeoTIN::Triangle(CGeoPoint& point, bool isolatedOnly)
{
  AutoLock lock(*this);
  geo_nee p;
  point.GetGrid(p);
  if (p.north == GEO_UNSET || p.east == GEO_UNSET || m_triangleCount == 0)
    return GEOTIN_NONE;
  TinQuadTree::Selection selection(*m_tinTree);
  selection.Select(p.east - 0.001, p.north + 0.001, p.east + 0.001, p.north - 0.001);
  const TinQuadTree::ListOfLists* lists = selection.GetSelectedTriangles();
  if (!lists)
    return GEOTIN_NONE;
  // A point on a side two triangles share lies in one of them by the crossing rule, but each of
  // the two rounds the side's crossing its own way, so a point on it (as the middle of an edge) can
  // fall outside both. When no triangle holds the point, the first with a side through it, within
  // the rounding of the coordinates, that it shares with a triangle that counts too, does. The
  // outline, where no triangle lies beyond, is left to the crossing rule.
  auto counts = [&](std::uint32_t i) {
    if (i >= m_triangleCount)
      return false;
    const geotin_Triangle& t = m_triangles[i];
    return t.point[0] < m_pointCount && t.point[1] < m_pointCount && t.point[2] < m_pointCount &&
           !(t.flags & GEOTIN_TRI_DELETED) && (!isolatedOnly || (t.flags & GEOTIN_TRI_ISOLATED));
  };
  // The box reaches 0.001 to each side, far more than this tolerance at usual grid coordinates
  // (5e-6 at 5000000), so one selection serves both passes.
  const double onSide = OnSideTolerance(p);
  // The exact pass runs over all candidates before the tolerant one begins, so a triangle that
  // really holds the point is preferred to one whose side merely passes close by.
  for (const double tolerance : {0.0, onSide})
    for (const TinQuadTree::IndexList* list : *lists)
      for (std::uint32_t i : *list) {
        if (i >= m_triangleCount)
          continue;
        const geotin_Triangle& t = m_triangles[i];
        if (t.point[0] >= m_pointCount || t.point[1] >= m_pointCount || t.point[2] >= m_pointCount)
          continue;
        if (isolatedOnly && !(t.flags & GEOTIN_TRI_ISOLATED))
          continue;
        const geo_nee& a = m_points[t.point[0]].nee;
        const geo_nee& b = m_points[t.point[1]].nee;
        const geo_nee& c = m_points[t.point[2]].nee;
        // Most candidates of a leaf lie elsewhere: their box rules them out before the full test.
        if ((p.east < a.east - tolerance && p.east < b.east - tolerance && p.east < c.east - tolerance) ||
            (p.east > a.east + tolerance && p.east > b.east + tolerance && p.east > c.east + tolerance) ||
            (p.north < a.north - tolerance && p.north < b.north - tolerance &&
             p.north < c.north - tolerance) ||
            (p.north > a.north + tolerance && p.north > b.north + tolerance && p.north > c.north + tolerance))
          continue;
        const geo_nee corners[3] = {a, b, c};
        if (tolerance == 0.0) {
          if (geo_point_in_poly(3, corners, &p))
            return i;
          continue;
        }
        // Side k runs from corner k to corner k + 1, wrapping from 2 to 0, and edge[k] is taken as
        // its record. This relies on each triangle keeping its edges and corners in matching
        // order.
        for (int k = 0; k < 3; ++k) {
          if (t.edge[k] >= m_edgeCount)
            continue;
          const geotin_Edge& e = m_edges[t.edge[k]];
          // The edge record names the two triangles without regard to which is asking, so the
          // other one is picked. On the outline that index is out of range and counts refuses it.
          const std::uint32_t beyond = e.triangle0 == i ? e.triangle1 : e.triangle0;
          if (beyond != i && counts(beyond) &&
              geo_point_on_line(corners[k], corners[(k + 1) % 3], p, tolerance))
            return i;
        }
      }
  return GEOTIN_NONE;
}

// A triangle with a corner out of range counts as 0, so it adds nothing to a sum. The deleted flag
// is not looked at, and no lock is taken.
double CGeoTIN::TriangleArea(const geotin_Triangle& t) const
{
  if (t.point[0] >= m_pointCount || t.point[1] >= m_pointCount || t.point[2] >= m_pointCount)
    return 0.0;
  return geo_triangle_area(m_points[t.point[0]].nee, m_points[t.point[1]].nee, m_points[t.point[2]].nee);
}

// Rounds up, so a part interval at the top counts: a maximum of 118 over a base of 100 with an
// interval of 5 gives 3.6, hence 4. Needs the extents and base that MaxMinNEE sets for a TIN with
// points.
int CGeoTIN::GetContourIntervalCount() const
{
  return static_cast<int>(std::ceil((m_maxElevation - m_contourBase) / m_contourInterval));
}

// Makes a deep copy. Running out of memory is not reported to the caller: the TIN is then left
// empty, so success shows only in its contents.
CGeoTIN& CGeoTIN::operator=(const CGeoTIN& other)
{
  if (this == &other)
    return *this;
  // Both locks first, so that no thread sees this TIN emptied before it holds the copy.
  PairLock locks(*this, const_cast<CGeoTIN&>(other));
  Reset();
  try {
    if ((other.m_pointCount && !ReSizePointBuffer(other.m_pointCount)) ||
        (other.m_edgeCount && !ReSizeEdgeBuffer(other.m_edgeCount)) ||
        (other.m_triangleCount && !ReSizeTriangleBuffer(other.m_triangleCount)))
      throw std::bad_alloc();
    // The counts are set only after all three tables have been obtained, so they never exceed what
    // the tables can hold.
    m_pointCount = other.m_pointCount;
    m_edgeCount = other.m_edgeCount;
    m_triangleCount = other.m_triangleCount;
    m_activePointCount = other.m_activePointCount;
    m_activeTriangleCount = other.m_activeTriangleCount;
    if (m_pointCount)
      std::memcpy(m_points, other.m_points, m_pointCount * sizeof(geotin_Point));
    if (m_edgeCount)
      std::memcpy(m_edges, other.m_edges, m_edgeCount * sizeof(geotin_Edge));
    if (m_triangleCount)
      std::memcpy(m_triangles, other.m_triangles, m_triangleCount * sizeof(geotin_Triangle));
    // The selection flags travel with the records, so the lists of what is selected travel too.
    m_selectedPoints = other.m_selectedPoints;
    m_selectedEdges = other.m_selectedEdges;
    m_selectedTriangles = other.m_selectedTriangles;
    m_segments = other.m_segments;
    for (const geotin_Polygon& h : other.m_holes)
      AppendPolygon(m_holes, h.seed, h.count, h.points, h.edges);
    for (const geotin_Polygon& r : other.m_regions)
      AppendPolygon(m_regions, r.seed, r.count, r.points, r.edges);
    m_gridPoints = other.m_gridPoints;
    m_tinTree->Clone(this, *other.m_tinTree);
    NewPointQuadTree();
    // The copy takes the other's tree whole, its waiting batch filed first (a prepared tree's
    // extent is not copied, so the batch could not be filed alike later).
    if (CGeoQuadTree* tree = const_cast<CGeoTIN&>(other).PointTree())
      *m_pointTree = *tree;
    else
      FilePoints(0, m_pointCount);
    m_area = other.m_area;
    m_contourInterval = other.m_contourInterval;
    m_contourOffset = other.m_contourOffset;
    // Needs the point tree and the contour interval and offset, all in place by now. The contour
    // base it works out is then replaced by the other's.
    MaxMinNEE();
    m_contourBase = other.m_contourBase;
    m_contoursNeedRebuilding = 1; // contour records are not shared; the copy rebuilds them on demand
    m_contourBuildingAllowed = other.m_contourBuildingAllowed;
    m_gridNeedsRebuilding = other.m_gridNeedsRebuilding;
    m_gridSpacing = other.m_gridSpacing;
    m_triangleColor = other.m_triangleColor;
    m_contourColor = other.m_contourColor;
    m_segmentColor = other.m_segmentColor;
    // The extension is a TIN of its own, so this assignment recurses and the copy shares nothing
    // with the source.
    if (other.m_extension) {
      m_extension = std::make_unique<CGeoTIN>();
      *m_extension = *other.m_extension;
    }
    // The flags of the isolated region travel with the records, so its lists travel too.
    m_isolatedTriangles = other.m_isolatedTriangles;
    m_isolatedEdges = other.m_isolatedEdges;
    m_isolatedPerimeter = other.m_isolatedPerimeter;
    m_isolationSeed = other.m_isolationSeed;
    m_maxDeflection = other.m_maxDeflection;
    m_isolationRadius = other.m_isolationRadius;
    m_name = other.m_name;
    m_description = other.m_description;
    m_filePath = other.m_filePath;
    m_sectionsNeedRebuilding = 1;
    // Contours the other has built are built again here, so the copy draws what the other drew.
    if (other.m_contourPoints && !other.m_contoursNeedRebuilding)
      BuildContours(other.m_contourInterval, other.m_contourOffset);
    // Set last, because Reset has cleared it.
    m_modified = 1;
  } catch (const std::bad_alloc&) {
    Reset();
  }
  return *this;
}

// --- Triangulator structures ---

void CGeoTIN::InitQuarnell()
{
  // Null pointers from the start let ResetQuarnell run before any triangulation, as free ignores
  // them.
  m_triIn = std::make_unique<triangulateio>();
  m_triOut = std::make_unique<triangulateio>();
  std::memset(m_triIn.get(), 0, sizeof(triangulateio));
  std::memset(m_triOut.get(), 0, sizeof(triangulateio));
  m_triIn->numberofcorners = 3;
  m_triOut->numberofcorners = 3;
}

// Frees the input arrays but keeps the hole and region lists, whose pointers the triangulator also
// puts in its output. The arrays must come from malloc.
void CGeoTIN::ResetQuarnellInput()
{
  triangulateio& in = *m_triIn;
  for (void* p : {static_cast<void*>(in.pointlist), static_cast<void*>(in.pointattributelist),
                  static_cast<void*>(in.pointmarkerlist), static_cast<void*>(in.trianglelist),
                  static_cast<void*>(in.triangleattributelist), static_cast<void*>(in.trianglearealist),
                  static_cast<void*>(in.neighborlist), static_cast<void*>(in.segmentlist),
                  static_cast<void*>(in.segmentmarkerlist), static_cast<void*>(in.edgelist),
                  static_cast<void*>(in.edgemarkerlist), static_cast<void*>(in.normlist)})
    std::free(p);
  REAL* holes = in.holelist;
  REAL* regions = in.regionlist;
  const int holeCount = in.numberofholes;
  const int regionCount = in.numberofregions;
  // Clears the pointers just freed, so that a later call does not free them again.
  std::memset(&in, 0, sizeof(in));
  in.holelist = holes; // still shared with the output
  in.regionlist = regions;
  in.numberofholes = holeCount;
  in.numberofregions = regionCount;
  in.numberofcorners = 3;
}

// Releases both structures and leaves them ready for reuse; calling it twice does no harm.
void CGeoTIN::ResetQuarnell()
{
  if (!m_triIn || !m_triOut)
    return;
  triangulateio& out = *m_triOut;
  // A list shared with the input is taken out of the output first, otherwise it would be freed
  // here and once more below.
  if (out.holelist == m_triIn->holelist)
    out.holelist = nullptr;
  if (out.regionlist == m_triIn->regionlist)
    out.regionlist = nullptr;
  for (void* p : {static_cast<void*>(out.pointlist), static_cast<void*>(out.pointattributelist),
                  static_cast<void*>(out.pointmarkerlist), static_cast<void*>(out.trianglelist),
                  static_cast<void*>(out.triangleattributelist), static_cast<void*>(out.trianglearealist),
                  static_cast<void*>(out.neighborlist), static_cast<void*>(out.segmentlist),
                  static_cast<void*>(out.segmentmarkerlist), static_cast<void*>(out.edgelist),
                  static_cast<void*>(out.edgemarkerlist), static_cast<void*>(out.normlist),
                  static_cast<void*>(out.holelist), static_cast<void*>(out.regionlist)})
    std::free(p);
  std::memset(&out, 0, sizeof(out));
  out.numberofcorners = 3;
  ResetQuarnellInput();
  // ResetQuarnellInput has kept these two lists, and with the output gone the input is their last
  // holder.
  std::free(m_triIn->holelist);
  std::free(m_triIn->regionlist);
  std::memset(m_triIn.get(), 0, sizeof(triangulateio));
  m_triIn->numberofcorners = 3;
}
