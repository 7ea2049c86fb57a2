#include "tessam/GeoTINIterator.h"

#include "tessam/GeoLine.h"
#include "tessam/GeoTIN.h"
#include "tessam/HugePageAllocator.h"
#include "tessam/TinQuadTree.h"
#include "tessam/TinWalkIndex.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <numeric>

CGeoTINIterator::CGeoTINIterator() = default;

CGeoTINIterator::CGeoTINIterator(CGeoTIN* tin, double additionalOffset) : m_additionalOffset(additionalOffset)
{
  Set(tin);
}

CGeoTINIterator::CGeoTINIterator(const CGeoTINIterator& other)
    : m_surface(other.m_surface), m_additionalOffset(other.m_additionalOffset),
      m_currentTriangle(other.m_currentTriangle), m_lastPoint(other.m_lastPoint),
      m_extendGrade(other.m_extendGrade), m_isolatedRegionOnly(other.m_isolatedRegionOnly),
      m_sessionToken(other.m_sessionToken)
{
}

CGeoTINIterator& CGeoTINIterator::operator=(const CGeoTINIterator& other)
{
  if (this != &other) {
    m_surface = other.m_surface;
    m_additionalOffset = other.m_additionalOffset;
    m_currentTriangle = other.m_currentTriangle;
    m_lastPoint = other.m_lastPoint;
    m_extendGrade = other.m_extendGrade;
    m_isolatedRegionOnly = other.m_isolatedRegionOnly;
    m_sessionToken = other.m_sessionToken;
    m_walkStart = GEOTIN_NONE;
    m_extensionIterator.reset();
    m_intercepts.clear();
  }
  return *this;
}

CGeoTINIterator::~CGeoTINIterator() = default;

void CGeoTINIterator::Set(CGeoTIN* tin)
{
  m_intercepts.clear();
  m_surface = tin;
  m_currentTriangle = GEOTIN_NONE;
  m_walkStart = GEOTIN_NONE;
  if (!tin)
    return;
  CGeoSurfaceImpl::AutoLock lock(*tin);
  m_sessionToken = tin->GetIteratorSessionToken();
  m_currentTriangle = tin->NumberOfTriangles() ? 0 : GEOTIN_NONE;
  m_lastPoint.SetGrid(0, 0, 0);
  for (std::uint32_t i = 0; i < tin->NumberOfTriangles(); ++i) {
    const geotin_Triangle* t = tin->NthTriangle(i);
    if (t->point[0] == GEOTIN_NONE)
      continue;
    m_currentTriangle = i;
    geo_nee c{0, 0, 0};
    for (std::uint32_t p : t->point) {
      if (p >= tin->NumberOfPoints())
        return;
      c.north += tin->NthPoint(p)->nee.north / 3;
      c.east += tin->NthPoint(p)->nee.east / 3;
      c.elev += tin->NthPoint(p)->nee.elev / 3;
    }
    m_lastPoint.SetGrid(c);
    return;
  }
}

void CGeoTINIterator::ValidateState()
{
  if (!m_surface)
    return;
  CGeoSurfaceImpl::AutoLock lock(*m_surface);
  if (m_surface->GetIteratorSessionToken() != m_sessionToken) {
    m_currentTriangle = m_surface->NumberOfTriangles() ? 0 : GEOTIN_NONE;
    m_sessionToken = m_surface->GetIteratorSessionToken();
  }
}

double CGeoTINIterator::PlaneHeight(std::uint32_t triangle, double north, double east) const
{
  const geotin_Triangle* t = m_surface->NthTriangle(triangle);
  const geo_nee& p0 = m_surface->NthPoint(t->point[0])->nee;
  const double a = t->normal[0], b = t->normal[1], c = t->normal[2];
  const double d = -(c * p0.elev + a * p0.east + b * p0.north);
  return -(d + a * east + b * north) / c;
}

bool CGeoTINIterator::ContainsPlan(std::uint32_t triangle, const geo_nee& p, double tolerance) const
{
  const geotin_Triangle* t = m_surface->NthTriangle(triangle);
  const std::uint32_t n = m_surface->NumberOfPoints();
  if (t->point[0] >= n || t->point[1] >= n || t->point[2] >= n)
    return false;
  const geo_nee corners[3] = {m_surface->NthPoint(t->point[0])->nee, m_surface->NthPoint(t->point[1])->nee,
                              m_surface->NthPoint(t->point[2])->nee};
  return tolerance > 0 ? geo_point_in_poly_2(3, corners, &p, tolerance) != 0
                       : geo_point_in_poly(3, corners, &p) != 0;
}

namespace {

// Steps a walk may take before the index's own search takes over; a walk from a start in the
// point's leaf takes a handful.
constexpr int kMaxWalkSteps = 96;

// A point closer to a triangle's side than this share of the coordinates' magnitude counts as on
// the side: there the index's search decides which of the triangles meeting there is named.
constexpr double kSideMargin = 1e-12;

// Queries walked side by side, each one's fetches from memory overlapping the others'.
constexpr std::size_t kWalkGroup = 16;

// What a batch's walk leaves for a query it cannot settle: ask Elevation (never a triangle's number).
constexpr std::uint32_t kAskElevation = GEOTIN_NONE - 1;

// Queries of a batch ordered and walked at one time. The tables of one run (some 44 bytes a query)
// stay small enough to be mostly in the processor's cache and are used again by the next run, where
// a whole large batch at once would spread them over fresh memory; a run is still large enough to
// put many queries in each tile of a large TIN.
constexpr std::size_t kOrderedRun = std::size_t(1) << 18;

// The queries q[0..n) ordered by the walk index's tile under them (those off the index last), in
// their own order within a tile: a counting sort, keys kept in tile. order[j] is the number of the
// query placed j-th and sorted[j] a copy of its position, written in one pass over q in its own
// order: the walks that follow then read their positions one after another, where reading them
// through order would fetch each from anywhere in the caller's array.
// The tables are written at random while the order is made: they are on huge pages.
void OrderByTile(const TinWalkIndex& index, const geo_nee* q, std::size_t n, tessam::HugeVector<std::uint32_t>& tile,
                 tessam::HugeVector<std::uint32_t>& order, tessam::HugeVector<geo_nee>& sorted)
{
  std::vector<std::uint32_t> start(std::size_t(index.TileCount()) + 3, 0); // keys 0..TileCount()
  tile.resize(n);
  order.resize(n);
  sorted.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    tile[i] = index.TileOf(q[i].east, q[i].north);
    ++start[tile[i] + 2];
  }
  std::partial_sum(start.begin(), start.end(), start.begin());
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t j = start[tile[i] + 1]++;
    order[j] = static_cast<std::uint32_t>(i);
    sorted[j] = q[i];
  }
}

// What one step of a walk finds in the triangle of record rec: the side to cross toward p (side k
// joins corners k and k + 1; the search order turns with every step so that a walk over a
// triangulation that is not Delaunay cannot circle for ever), kArrived when p lies inside clear of
// every side, kLost when the walk must give up (a degenerate triangle, p on or next to a side).
// Called for every step of every walk: the side to cross is looked up rather than searched for, as
// which one it is changes at random from step to step.
constexpr int kArrived = 3, kLost = 4;

// kFirstBeyond[s][m]: the first side, counting from s, of those set in m (kArrived when none).
constexpr std::array<std::array<std::int8_t, 8>, 3> kFirstBeyond = [] {
  std::array<std::array<std::int8_t, 8>, 3> table{};
  for (int s = 0; s < 3; ++s)
    for (int m = 0; m < 8; ++m) {
      table[s][m] = kArrived;
      for (int i = 2; i >= 0; --i)
        if (m & (1 << ((s + i) % 3)))
          table[s][m] = static_cast<std::int8_t>((s + i) % 3);
    }
  return table;
}();

inline int WalkStep(const TinWalkIndex::Record& rec, const geo_nee& p, int step)
{
  const double* e = rec.east;
  const double* n = rec.north;
  // Twice the signed plan area of corners a, b and point (pe, pn): positive when the point lies
  // left of a→b (east, north axes).
  auto orient = [&](int a, int b, double pe, double pn) {
    return (e[b] - e[a]) * (pn - n[a]) - (n[b] - n[a]) * (pe - e[a]);
  };
  const double area = orient(0, 1, e[2], n[2]);
  if (!(area != 0))
    return kLost;
  const double sign = area > 0 ? 1.0 : -1.0;
  const double side[3] = {sign * orient(0, 1, p.east, p.north), sign * orient(1, 2, p.east, p.north),
                          sign * orient(2, 0, p.east, p.north)};
  const int beyond = (side[0] < 0) | (side[1] < 0) << 1 | (side[2] < 0) << 2;
  if (beyond)
    return kFirstBeyond[step % 3][beyond];
  double magnitude = 1.0;
  for (int k = 0; k < 3; ++k)
    magnitude = std::max({magnitude, std::fabs(e[k]), std::fabs(n[k])});
  const double margin = kSideMargin * magnitude;
  for (int k = 0; k < 3; ++k) {
    const int b = k == 2 ? 0 : k + 1;
    const double de = e[b] - e[k], dn = n[b] - n[k];
    if (!(side[k] > margin * std::sqrt(de * de + dn * dn)))
      return kLost;
  }
  return kArrived;
}

// The record across side k of record r, GEOTIN_NONE where there is none.
std::uint32_t Across(const TinWalkIndex& index, std::uint32_t r, int k)
{
  const std::int32_t link = TinWalkIndex::Link(index.Records()[r], k);
  if (link == TinWalkIndex::kNoLink)
    return GEOTIN_NONE;
  const std::uint32_t next = static_cast<std::uint32_t>(std::int64_t(r) + link);
  return next < index.RecordCount() ? next : GEOTIN_NONE;
}

// Fetches into the cache the triangle and first point of a walk record, for the plane.
void FetchPlane(const CGeoTIN& tin, const TinWalkIndex::Record& rec)
{
  if (rec.triangle < tin.NumberOfTriangles() && rec.point0 < tin.NumberOfPoints()) {
    __builtin_prefetch(tin.NthTriangle(rec.triangle));
    __builtin_prefetch(tin.NthPoint(rec.point0));
  }
}

// The triangle of the record a walk ended in, as the TIN has it now: GEOTIN_NONE unless still
// usable, with the first corner the record copied, and in the isolated region when only that
// region counts.
std::uint32_t ArrivedTriangle(const CGeoTIN& tin, const TinWalkIndex::Record& rec, bool isolatedOnly)
{
  const std::uint32_t t = rec.triangle;
  const std::uint32_t points = tin.NumberOfPoints();
  if (t >= tin.NumberOfTriangles())
    return GEOTIN_NONE;
  const geotin_Triangle* tri = tin.NthTriangle(t);
  if ((tri->flags & GEOTIN_TRI_DELETED) || tri->point[0] >= points || tri->point[1] >= points ||
      tri->point[2] >= points || tri->point[0] != rec.point0)
    return GEOTIN_NONE;
  const geo_nee& p0 = tin.NthPoint(tri->point[0])->nee;
  if (!(p0.east == rec.east[0] && p0.north == rec.north[0]))
    return GEOTIN_NONE;
  if (isolatedOnly && !(tri->flags & GEOTIN_TRI_ISOLATED))
    return GEOTIN_NONE;
  return t;
}

} // namespace

std::uint32_t CGeoTINIterator::LocateTriangle(CGeoPoint& point, const geo_nee& p, bool* walked)
{
  const std::uint32_t t = WalkToTriangle(p);
  *walked = t != GEOTIN_NONE;
  return t != GEOTIN_NONE ? t : m_surface->Triangle(point, m_isolatedRegionOnly);
}

// The index's search names the first of its candidates whose outline holds the point. Where the
// point lies inside one triangle, clear of its sides and corners, and the triangles are known never
// to overlap (the walk index proves it once per change of the triangles), no other triangle holds
// the point, so that triangle is the answer; the walk finds it by crossing, from a start near the
// point, a side the point lies beyond until none is left. It steps over the walk index's records
// (a cache line per triangle) rather than the TIN's tables; which triangles it crosses does not
// matter, only where it ends: a usable triangle (as the TIN has it now) holding the point. Points
// on or next to a side or corner, walks that leave the TIN (outside points, holes, deleted
// triangles) or run too long, triangles outside the isolated region when only that region counts,
// and TINs whose triangles may overlap are left to the index's search, so every answer is the one
// it gives.
std::uint32_t CGeoTINIterator::WalkToTriangle(const geo_nee& p)
{
  TinQuadTree* tree = m_surface->GetTinQuadTree();
  const TinWalkIndex* index = tree ? tree->WalkIndexForQuery() : nullptr;
  if (!index || !index->TrianglesNeverOverlap())
    return GEOTIN_NONE;
  const TinWalkIndex::Record* records = index->Records();
  const std::uint32_t count = index->RecordCount();
  // Start from the last triangle a walk ended in when the point lies near it, else from the
  // index's start near the point.
  std::uint32_t r = m_walkStart;
  if (!(m_walkSerial == index->Serial() && r < count && p.east >= m_walkWest && p.east <= m_walkEast &&
        p.north >= m_walkSouth && p.north <= m_walkNorth))
    r = index->StartRecordNear(p.east, p.north);
  for (int step = 0; step < kMaxWalkSteps && r < count; ++step) {
    const TinWalkIndex::Record& rec = records[r];
    // The triangle and its first point give the plane if the walk ends here: fetched meanwhile.
    FetchPlane(*m_surface, rec);
    const int k = WalkStep(rec, p, step);
    if (k < 3) {
      r = Across(*index, r, k);
      continue;
    }
    const std::uint32_t t = k == kArrived ? ArrivedTriangle(*m_surface, rec, m_isolatedRegionOnly) : GEOTIN_NONE;
    if (t == GEOTIN_NONE)
      return GEOTIN_NONE;
    m_walkWest = std::min({rec.east[0], rec.east[1], rec.east[2]});
    m_walkEast = std::max({rec.east[0], rec.east[1], rec.east[2]});
    m_walkSouth = std::min({rec.north[0], rec.north[1], rec.north[2]});
    m_walkNorth = std::max({rec.north[0], rec.north[1], rec.north[2]});
    const double reach = 2 * std::max(m_walkEast - m_walkWest, m_walkNorth - m_walkSouth);
    m_walkWest -= reach, m_walkEast += reach, m_walkSouth -= reach, m_walkNorth += reach;
    m_walkStart = r;
    m_walkSerial = index->Serial();
    return t;
  }
  return GEOTIN_NONE;
}

bool CGeoTINIterator::EnsureExtensionIterator()
{
  CGeoTIN* extension = m_surface ? m_surface->GetGradeExtensionFromIsolatedRegion() : nullptr;
  if (!extension) {
    m_extensionIterator.reset();
    return false;
  }
  if (!m_extensionIterator || m_extensionIterator->Surface() != extension ||
      m_extensionIterator->AdditionalOffset() != m_additionalOffset)
    m_extensionIterator = std::make_unique<CGeoTINIterator>(extension, m_additionalOffset);
  return true;
}

bool CGeoTINIterator::Answerable(const geo_nee& q) const
{
  return q.north != GEO_UNSET && q.east != GEO_UNSET && q.elev != GEO_UNSET &&
         m_surface->NumberOfTriangles() != 0;
}

bool CGeoTINIterator::PlaneAt(const geo_nee& q, std::uint32_t t, bool walked, double& z)
{
  if (m_surface->GetIteratorSessionToken() != m_sessionToken)
    ValidateState();
  const geotin_Triangle* tri = m_surface->NthTriangle(t);
  const bool usable = tri->point[0] != GEOTIN_NONE && tri->point[1] != GEOTIN_NONE &&
                      tri->point[2] != GEOTIN_NONE &&
                      (!m_isolatedRegionOnly || (tri->flags & GEOTIN_TRI_ISOLATED));
  // A walk ends only where the point lies inside the triangle clear of its sides (the walk index's
  // copies of its corners): there the outline test could not say otherwise. The search takes a
  // point on a side too, where no triangle holds it by the crossing rule.
  if (!(usable && std::fabs(tri->normal[2]) > 0.00001 &&
        (walked || ContainsPlan(t, q, 0.0) || ContainsPlan(t, q, CGeoTIN::OnSideTolerance(q)))))
    return false;
  z = PlaneHeight(t, q.north, q.east) + m_additionalOffset;
  return true;
}

bool CGeoTINIterator::PlaneUnder(CGeoPoint& point, const geo_nee& q, std::uint32_t& t, double& z)
{
  bool walked = false;
  t = LocateTriangle(point, q, &walked);
  if (t == GEOTIN_NONE || !PlaneAt(q, t, walked, z))
    return false;
  m_currentTriangle = t;
  m_lastPoint = point;
  return true;
}

void CGeoTINIterator::FastIntersection(CGeoPoint& point, double bearing, CGeoPoint& result,
                                       double& alongSlope, double& acrossSlope)
{
  alongSlope = acrossSlope = GEO_UNSET;
  result = point;
  result.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
  geo_nee q;
  point.GetGrid(q);
  if (!m_surface)
    return;
  CGeoSurfaceImpl::AutoLock lock(*m_surface);
  if (!Answerable(q))
    return;
  geo_nee r{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  std::uint32_t t;
  double z;
  if (PlaneUnder(point, q, t, z)) {
    r = geo_nee{q.north, q.east, z};
    if (bearing != GEO_UNSET) {
      const double z1 =
          PlaneHeight(t, q.north + std::cos(bearing), q.east + std::sin(bearing)) + m_additionalOffset;
      alongSlope = std::atan(z1 - r.elev);
      const double across = bearing + 1.5707963267948966;
      const double z2 =
          PlaneHeight(t, q.north + std::cos(across), q.east + std::sin(across)) + m_additionalOffset;
      acrossSlope = std::atan(z2 - r.elev);
    }
  } else if (t == GEOTIN_NONE) {
    if (m_extendGrade && EnsureExtensionIterator())
      m_extensionIterator->FastIntersection(point, bearing, result, alongSlope, acrossSlope);
    return;
  }
  result.SetGrid(r);
}

double CGeoTINIterator::Elevation(CGeoPoint& point, std::uint32_t* triangleIndex)
{
  if (!m_surface)
    return GEO_UNSET;
  CGeoSurfaceImpl::AutoLock lock(*m_surface);
  geo_nee q;
  point.GetGrid(q);
  double z = GEO_UNSET;
  std::uint32_t t;
  if (Answerable(q) && !PlaneUnder(point, q, t, z) && t == GEOTIN_NONE && m_extendGrade &&
      EnsureExtensionIterator())
    z = m_extensionIterator->Elevation(point);
  if (triangleIndex)
    *triangleIndex = z == GEO_UNSET ? GEOTIN_NONE : m_currentTriangle;
  return z;
}

// The walks of a group go step by step side by side: each step of one query fetches the next
// record while the others' steps run, and a query whose walk ended fetches its triangle and first
// point for the plane. A query the walk leaves to the search (see WalkToTriangle) is marked for
// Elevations to ask Elevation.
void CGeoTINIterator::WalkGroup(const TinWalkIndex& index, const geo_nee* positions, std::size_t n,
                                double* heights, std::uint32_t* found)
{
  const TinWalkIndex::Record* records = index.Records();
  const std::uint32_t recordCount = index.RecordCount();
  const std::uint32_t* cell[kWalkGroup];
  for (std::size_t i = 0; i < n; ++i) {
    const geo_nee& q = positions[i];
    cell[i] = Answerable(q) ? index.StartRecordCell(q.east, q.north) : nullptr;
    if (cell[i])
      __builtin_prefetch(cell[i]);
  }
  std::uint32_t at[kWalkGroup];
  bool arrived[kWalkGroup] = {};
  for (std::size_t i = 0; i < n; ++i) {
    at[i] = cell[i] ? *cell[i] : GEOTIN_NONE;
    if (at[i] < recordCount)
      __builtin_prefetch(&records[at[i]]);
  }
  for (int step = 0, walking = 1; step < kMaxWalkSteps && walking; ++step) {
    walking = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (arrived[i] || at[i] >= recordCount)
        continue;
      const int k = WalkStep(records[at[i]], positions[i], step);
      if (k == kArrived) {
        arrived[i] = true;
        FetchPlane(*m_surface, records[at[i]]);
      } else {
        at[i] = k < 3 ? Across(index, at[i], k) : GEOTIN_NONE;
        if (at[i] < recordCount) {
          __builtin_prefetch(&records[at[i]]);
          walking = 1;
        }
      }
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    const geo_nee& q = positions[i];
    found[i] = GEOTIN_NONE;
    if (!Answerable(q))
      continue;
    const std::uint32_t t = arrived[i] ? ArrivedTriangle(*m_surface, records[at[i]], m_isolatedRegionOnly) : GEOTIN_NONE;
    if (t == GEOTIN_NONE) {
      found[i] = kAskElevation;
      continue;
    }
    if (PlaneAt(q, t, true, heights[i]))
      found[i] = t;
  }
}

void CGeoTINIterator::Elevations(const geo_nee* positions, std::size_t count, double* heights)
{
  std::fill_n(heights, count, GEO_UNSET);
  if (!m_surface || count == 0)
    return;
  CGeoSurfaceImpl::AutoLock lock(*m_surface);
  TinQuadTree* tree = m_surface->GetTinQuadTree();
  // A batch repaying the index (see WalkIndexForQuery) makes it at once.
  const TinWalkIndex* index =
      tree && count >= m_surface->NumberOfTriangles() / 8 ? tree->WalkIndex() : nullptr;
  if (!index || !index->TrianglesNeverOverlap()) {
    for (std::size_t i = 0; i < count; ++i) {
      CGeoPoint p(positions[i]);
      heights[i] = Elevation(p);
    }
    return;
  }
  // The queries are walked tile by tile, so that walks in a row find the records, cells and
  // triangles they touch in the cache; they read copies of the positions laid out in that order
  // and write their results beside them, which one pass then puts in the caller's slots. The walks
  // leave the iterator as it is; then a pass in the caller's order asks Elevation for the queries
  // they could not settle, each from the state the queries before it leave, and makes the last
  // query answered current, as single queries do.
  tessam::HugeVector<std::uint32_t> tile, order, walked;
  tessam::HugeVector<geo_nee> sorted;
  tessam::HugeVector<double> sortedHeights;
  std::size_t last = count; // the last query answered by a walk, not yet made current
  std::uint32_t lastTriangle = GEOTIN_NONE;
  auto settle = [&] {
    if (last < count) {
      m_currentTriangle = lastTriangle;
      m_lastPoint = CGeoPoint(positions[last]);
      last = count;
    }
  };
  for (std::size_t base = 0; base < count; base += kOrderedRun) {
    const std::size_t n = std::min(kOrderedRun, count - base);
    OrderByTile(*index, positions + base, n, tile, order, sorted);
    sortedHeights.assign(n, GEO_UNSET);
    walked.resize(n);
    for (std::size_t first = 0; first < n; first += kWalkGroup)
      WalkGroup(*index, sorted.data() + first, std::min(kWalkGroup, n - first), sortedHeights.data() + first,
                walked.data() + first);
    std::uint32_t* found = tile.data(); // the tiles are spent: found[i] is query base + i's
    for (std::size_t j = 0; j < n; ++j) {
      heights[base + order[j]] = sortedHeights[j];
      found[order[j]] = walked[j];
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (found[i] == kAskElevation) {
        settle();
        CGeoPoint p(positions[base + i]);
        heights[base + i] = Elevation(p);
      } else if (found[i] != GEOTIN_NONE) {
        last = base + i;
        lastTriangle = found[i];
      }
    }
  }
  settle();
}

double CGeoTINIterator::RobustElevation(CGeoPoint& point)
{
  if (!m_surface)
    return GEO_UNSET;
  CGeoSurfaceImpl::AutoLock lock(*m_surface);
  const double z = Elevation(point);
  if (z != GEO_UNSET)
    return z;
  const std::uint32_t v = m_surface->ClosestPointWithinTolerance(point, 1e-8, 1);
  if (v < m_surface->NumberOfPoints())
    return m_surface->NthPoint(v)->nee.elev;
  const std::uint32_t e = m_surface->ClosestBdyWithinTolerance(point, 1e-8);
  if (e >= m_surface->NumberOfEdges())
    return GEO_UNSET;
  const geotin_Edge* edge = m_surface->NthEdge(e);
  m_currentTriangle = edge->triangle0 != GEOTIN_NONE ? edge->triangle0 : edge->triangle1;
  CGeoLine line(m_surface->NthPoint(edge->point0)->nee, m_surface->NthPoint(edge->point1)->nee);
  const double s = line.GridStation(point);
  if (s < 0)
    return m_surface->NthPoint(edge->point0)->nee.elev;
  if (line.GridHDistance() < s)
    return m_surface->NthPoint(edge->point1)->nee.elev;
  CGeoPoint at;
  return line.GridHorzPoint(s, at).Elevation();
}

std::uint32_t CGeoTINIterator::FindNextTriangle(std::uint32_t t, std::uint32_t v, double bearing)
{
  if (!m_surface)
    return GEOTIN_NONE;
  CGeoSurfaceImpl::AutoLock lock(*m_surface);
  const std::uint32_t triangles = m_surface->NumberOfTriangles();
  const std::uint32_t edges = m_surface->NumberOfEdges();
  if (v == GEOTIN_NONE || t >= triangles)
    return GEOTIN_NONE;
  const geotin_Triangle* tri = m_surface->NthTriangle(t);
  if (tri->point[0] != v && tri->point[1] != v && tri->point[2] != v)
    return GEOTIN_NONE;
  auto hasV = [&](std::uint32_t e) {
    return e < edges && (m_surface->NthEdge(e)->point0 == v || m_surface->NthEdge(e)->point1 == v);
  };
  auto other = [&](std::uint32_t e) {
    const geotin_Edge* edge = m_surface->NthEdge(e);
    return edge->point0 == v ? edge->point1 : edge->point0;
  };
  const geo_nee& vp = m_surface->NthPoint(v)->nee;
  for (std::uint32_t start : tri->edge) {
    if (!hasV(start))
      continue;
    std::uint32_t c = start, d = t;
    for (std::uint32_t guard = 0; guard <= triangles; ++guard) {
      const geotin_Edge* ce = m_surface->NthEdge(c);
      const std::uint32_t e = ce->triangle0 == d ? ce->triangle1 : ce->triangle0;
      if (e >= triangles)
        break;
      std::uint32_t f = GEOTIN_NONE;
      for (std::uint32_t k : m_surface->NthTriangle(e)->edge)
        if (k != c && hasV(k)) {
          f = k;
          break;
        }
      if (f == GEOTIN_NONE)
        break;
      const geo_nee& a = m_surface->NthPoint(other(c))->nee;
      const geo_nee& b = m_surface->NthPoint(other(f))->nee;
      const double ba = geo_grid_bearing(vp, a), ea = std::asin(std::min(1.0, 1e-8 / geo_horz_dist(vp, a)));
      const double bb = geo_grid_bearing(vp, b), eb = std::asin(std::min(1.0, 1e-8 / geo_horz_dist(vp, b)));
      double lo, hi;
      if (geo_normalised_bearing(ba - bb) < 3.141592653589793) {
        lo = bb - eb;
        hi = ba + ea;
      } else {
        lo = ba - ea;
        hi = bb + eb;
      }
      if (geo_normalised_bearing(hi - lo) > geo_normalised_bearing(bearing - lo))
        return e;
      c = f;
      d = e;
    }
  }
  return GEOTIN_NONE;
}

void CGeoTINIterator::SelectEntity(geo_nee& point, double tolerance)
{
  if (!m_surface)
    return;
  CGeoSurfaceImpl::AutoLock lock(*m_surface);
  ValidateState();
  CGeoPoint p(point);
  if (Elevation(p) == GEO_UNSET || m_currentTriangle >= m_surface->NumberOfTriangles())
    return;
  const std::uint32_t t = m_currentTriangle;
  geotin_Triangle* tri = m_surface->NthTriangle(t);
  for (std::uint32_t k = 0; k < 3; ++k) {
    geotin_Point* vertex = m_surface->NthPoint(tri->point[k]);
    if (geo_horz_dist(point, vertex->nee) < tolerance) {
      vertex->status |= GEOTIN_PT_SELECTED;
      m_surface->SelectedPoints().push_back(tri->point[k]);
      return;
    }
  }
  for (std::uint32_t k = 0; k < 3; ++k) {
    CGeoLine side(m_surface->NthPoint(tri->point[k])->nee, m_surface->NthPoint(tri->point[(k + 1) % 3])->nee);
    const double o = side.GridOffset(p);
    if (o != GEO_UNSET && std::fabs(o) < tolerance && tri->edge[k] < m_surface->NumberOfEdges()) {
      m_surface->NthEdge(tri->edge[k])->flags |= GEOTIN_EDGE_SELECTED;
      m_surface->SelectedEdges().push_back(tri->edge[k]);
      return;
    }
  }
  m_surface->SelectedTriangles().push_back(t);
  for (std::uint32_t e : tri->edge)
    if (e < m_surface->NumberOfEdges())
      m_surface->NthEdge(e)->flags |= GEOTIN_EDGE_SELECTED;
}

void CGeoTINIterator::SelectTriangle(geo_nee& point, int toggle)
{
  if (!m_surface)
    return;
  CGeoSurfaceImpl::AutoLock lock(*m_surface);
  CGeoPoint p(point);
  if (Elevation(p) == GEO_UNSET || m_currentTriangle >= m_surface->NumberOfTriangles())
    return;
  const std::uint32_t t = m_currentTriangle;
  geotin_Triangle* tri = m_surface->NthTriangle(t);
  if (tri->flags & GEOTIN_TRI_DELETED)
    return;
  const bool selected = (tri->flags & GEOTIN_TRI_SELECTED) != 0;
  if (selected && !toggle)
    return;
  auto& list = m_surface->SelectedTriangles();
  if (selected) {
    const auto found = std::find(list.begin(), list.end(), t);
    if (found != list.end())
      list.erase(found);
    tri->flags &= ~GEOTIN_TRI_SELECTED;
  } else {
    list.push_back(t);
    tri->flags |= GEOTIN_TRI_SELECTED;
  }
  for (std::uint32_t e : tri->edge)
    if (e < m_surface->NumberOfEdges()) {
      if (selected)
        m_surface->NthEdge(e)->flags &= ~GEOTIN_EDGE_SELECTED;
      else
        m_surface->NthEdge(e)->flags |= GEOTIN_EDGE_SELECTED;
    }
}
