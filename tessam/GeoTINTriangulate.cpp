// Turning a TIN's points, break lines, holes and regions into triangles, and the topology builders
// shared by every way a TIN gets its triangles.
#include "tessam/GeoTIN.h"

#include "tessam/HugePageAllocator.h"
#include "tessam/ProgressBar.h"
#include "tessam/TinCornerHash.h"
#include "tessam/TinEdgeLink.h"
#include "tessam/TriangleCall.h"
#include "zentha/Geodesy.h"

#include <triangle.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <numeric>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {

using tessam::edgelink::PutNewEdge;

// Making a triangle's plane and area reads its corners, scattered over the point table: the
// corners of the triangle kCornersAhead places on are fetched into the cache meanwhile. A point
// record need not start on a cache line (the table is only 16-byte aligned), so both its first
// and its last byte are fetched.
constexpr std::uint32_t kCornersAhead = 8;
template <class Index> void PrefetchCorners(const geotin_Point* points, std::uint32_t count, const Index* corners)
{
  for (int k = 0; k < 3; ++k)
    if (static_cast<std::uint32_t>(corners[k]) < count) {
      const auto* point = reinterpret_cast<const char*>(&points[static_cast<std::uint32_t>(corners[k])]);
      __builtin_prefetch(point);
      __builtin_prefetch(point + sizeof(geotin_Point) - 1);
    }
}

std::uint64_t PairKey(std::uint32_t a, std::uint32_t b)
{
  if (a > b)
    std::swap(a, b);
  return (std::uint64_t(a) << 32) | b;
}

void SetError(geotin_Error* error, geotin_Error value)
{
  if (error)
    *error = value;
}

// The library's lists, freed with free(). They are written and read once, in order, so small
// pages serve them as well as huge ones would: and where fresh huge pages cost more to clear than
// small ones (as on a virtual machine whose host takes freed memory back in large blocks), the
// advice would only slow the build.
template <class T> T* CAlloc(std::size_t count)
{
  if (count > std::size_t(-1) / sizeof(T))
    return nullptr;
  return static_cast<T*>(std::malloc(std::max<std::size_t>(count, 1) * sizeof(T)));
}

// Without input segments and with no Steiner point allowed ("S" with no count among the switches),
// the library adds no vertex (it adds some only where segments cross, or where quality or area ask
// for them): its output points are its input points, in order, and n points make fewer than 2n
// triangles. It then writes its points over the input lists (read before anything is written), and
// its triangles and neighbours into lists made here. False, with nothing given, in any other case.
bool GiveOutputLists(triangulateio& in, triangulateio& out, const std::string& switches)
{
  if (in.numberofsegments != 0 || switches.find('S') == std::string::npos || in.numberofpoints < 3)
    return false;
  const std::size_t triangles = 2 * std::size_t(in.numberofpoints);
  out.trianglelist = CAlloc<int>(3 * triangles);
  out.neighborlist = CAlloc<int>(3 * triangles);
  if (!out.trianglelist || !out.neighborlist) {
    std::free(out.trianglelist);
    std::free(out.neighborlist);
    out.trianglelist = out.neighborlist = nullptr;
    return false;
  }
  out.pointlist = in.pointlist;
  out.pointattributelist = in.pointattributelist;
  out.pointmarkerlist = in.pointmarkerlist;
  return true;
}

bool Report(geotin_ProgressCallback progress, void* userData, double percent)
{
  return !progress || progress(userData, percent) != 0;
}

} // namespace

std::string CGeoTIN::SwitchText(std::uint16_t flags, double minAngle, double maxArea)
{
  std::string s = "pnzQ";
  if (flags & kConvexHull)
    s += "c";
  if (!(flags & (kNoSteinerLimit | kSplitSegments)))
    s += "S";
  if (!(flags & kBoundarySteiner))
    s += "Y";
  if (flags & kSplitSegments)
    s += "s";
  char number[64];
  if (flags & kMaxArea) {
    std::snprintf(number, sizeof number, "a%0.3f", maxArea);
    s += number;
  }
  if (flags & kQuality) {
    std::snprintf(number, sizeof number, "q%0.3f", minAngle * 180.0 / std::numbers::pi);
    s += number;
  }
  if (flags & kIncremental)
    s += "i";
  return s;
}

int CGeoTIN::Triangulate(std::uint16_t flags, double minAngle, double maxArea, geotin_Error* error)
{
  EnsureTinQuadTree();
  AutoLock lock(*this);
  SetError(error, geotin_NoError);
  if (m_pointCount < 3 || !m_points) {
    SetError(error, geotin_BadInput);
    return 0;
  }
  // Renumbering of TIN points to the library's input list (active points only, in index order);
  // while every point is active, the numbers stay as they are and no table is made.
  auto isActive = [this](std::uint32_t i) { return (m_points[i].status & GEOTIN_PT_ACTIVE) != 0; };
  int active = 0;
  for (std::uint32_t i = 0; i < m_pointCount; ++i)
    active += isActive(i) ? 1 : 0;
  if (active < 3) {
    SetError(error, geotin_BadInput); // the library cannot triangulate fewer than three points
    return 0;
  }
  std::vector<int> renumber;
  if (std::uint32_t(active) != m_pointCount) {
    renumber.assign(m_pointCount, -1);
    for (std::uint32_t i = 0, k = 0; i < m_pointCount; ++i)
      if (isActive(i))
        renumber[i] = static_cast<int>(k++);
  }
  auto mapped = [&](std::uint32_t p) {
    return p >= m_pointCount ? -1 : renumber.empty() ? static_cast<int>(p) : renumber[p];
  };

  ResetQuarnell();
  triangulateio& in = *m_triIn;
  std::vector<int> segmentList;
  std::vector<int> segmentMarkers;
  std::vector<geotin_LineSegment> plainLines;
  for (const geotin_LineSegment& s : m_segments) {
    if (s.marker == geotin_PlainLine) {
      plainLines.push_back(s);
      continue;
    }
    const int a = mapped(s.point0), b = mapped(s.point1);
    if (a < 0 || b < 0)
      continue; // an end point is not given to the library
    segmentList.insert(segmentList.end(), {a, b});
    segmentMarkers.push_back(s.marker);
  }
  auto addSides = [&](const geotin_Polygon& p, int marker) {
    for (std::uint32_t k = 0; k < p.count; ++k) {
      const int a = mapped(p.points[k]), b = mapped(p.points[(k + 1) % p.count]);
      if (a < 0 || b < 0)
        continue;
      segmentList.insert(segmentList.end(), {a, b});
      segmentMarkers.push_back(marker);
    }
  };
  for (const geotin_Polygon& h : m_holes)
    addSides(h, geotin_HoleBoundary);
  for (const geotin_Polygon& r : m_regions)
    addSides(r, geotin_RegionBoundary);

  in.numberofpoints = active;
  in.numberofpointattributes = 1;
  in.pointlist = CAlloc<REAL>(2 * std::size_t(active));
  in.pointattributelist = CAlloc<REAL>(active);
  in.pointmarkerlist = CAlloc<int>(active);
  in.numberofsegments = static_cast<int>(segmentMarkers.size());
  in.segmentlist = CAlloc<int>(segmentList.size());
  in.segmentmarkerlist = CAlloc<int>(segmentMarkers.size());
  in.numberofholes = static_cast<int>(m_holes.size());
  in.holelist = CAlloc<REAL>(2 * m_holes.size());
  in.numberofregions = static_cast<int>(m_regions.size());
  in.regionlist = CAlloc<REAL>(4 * m_regions.size());
  if (!in.pointlist || !in.pointattributelist || !in.pointmarkerlist || !in.segmentlist ||
      !in.segmentmarkerlist || !in.holelist || !in.regionlist) {
    ResetQuarnell();
    SetError(error, geotin_OutOfMemory);
    return 0;
  }
  for (std::uint32_t i = 0, k = 0; i < m_pointCount; ++i) {
    if (!isActive(i))
      continue;
    in.pointlist[2 * k] = m_points[i].nee.east;
    in.pointlist[2 * k + 1] = m_points[i].nee.north;
    in.pointattributelist[k] = m_points[i].nee.elev;
    in.pointmarkerlist[k] = m_points[i].status;
    ++k;
  }
  std::copy(segmentList.begin(), segmentList.end(), in.segmentlist);
  std::copy(segmentMarkers.begin(), segmentMarkers.end(), in.segmentmarkerlist);
  for (std::size_t h = 0; h < m_holes.size(); ++h) {
    in.holelist[2 * h] = m_holes[h].seed.east;
    in.holelist[2 * h + 1] = m_holes[h].seed.north;
  }
  for (std::size_t r = 0; r < m_regions.size(); ++r) {
    in.regionlist[4 * r] = m_regions[r].seed.east;
    in.regionlist[4 * r + 1] = m_regions[r].seed.north;
    in.regionlist[4 * r + 2] = 0.0;
    in.regionlist[4 * r + 3] = 0.0;
  }
  // Plain lines are stored back by the new numbering; the library keeps the active points in order.
  std::vector<geotin_LineSegment> keptPlain;
  for (geotin_LineSegment s : plainLines) {
    const int a = mapped(s.point0), b = mapped(s.point1);
    if (a < 0 || b < 0)
      continue; // its end point does not survive the triangulation
    s.point0 = static_cast<std::uint32_t>(a);
    s.point1 = static_cast<std::uint32_t>(b);
    keptPlain.push_back(s);
  }

  const std::string switches = SwitchText(flags, minAngle, maxArea);
  const bool given = GiveOutputLists(in, *m_triOut, switches);
  const int status = tessam_RunTriangle(switches.c_str(), &in, m_triOut.get());
  if (given && status == 0) {
    // The points written over the input lists belong to the output from now on.
    in.pointlist = in.pointattributelist = nullptr;
    in.pointmarkerlist = nullptr;
  }
  if (status != 0 || m_triOut->numberoftriangles <= 0) {
    if (status != 0) {
      // The library gave up part way: its partial output cannot be trusted or freed, apart from
      // the lists given to it (the input lists stay with the input).
      if (given) {
        std::free(m_triOut->trianglelist);
        std::free(m_triOut->neighborlist);
      }
      std::memset(m_triOut.get(), 0, sizeof(triangulateio));
      m_triOut->numberofcorners = 3;
    }
    ResetQuarnell();
    SetError(error, status == 1 ? geotin_PrecisionError : geotin_BadInput);
    return 0;
  }
  return ReplaceFromTriangulation(*m_triOut, keptPlain, error);
}

int CGeoTIN::ReplaceFromTriangulation(triangulateio& out, const std::vector<geotin_LineSegment>& plainLines,
                                      geotin_Error* error)
{
  // The point table in memory takes the output points (every entry is written below): a table
  // filled afresh would cost a first touch of each of its pages.
  std::unique_ptr<qelv_lib::tlVmBuffer> pointBuffer = std::move(m_pointBuffer);
  Reset();
  m_pointBuffer = std::move(pointBuffer);
  ResetQuarnellInput();
  const auto points = static_cast<std::uint32_t>(out.numberofpoints);
  const auto triangles = static_cast<std::uint32_t>(out.numberoftriangles);
  auto fail = [&]() {
    ResetQuarnell();
    Reset();
    SetError(error, geotin_OutOfMemory);
    return 0;
  };
  if (!ReSizePointBuffer(points))
    return fail();
  m_pointCount = m_activePointCount = points;
  for (std::uint32_t i = 0; i < points; ++i) {
    m_points[i].nee = geo_nee{out.pointlist[2 * i + 1], out.pointlist[2 * i], out.pointattributelist[i]};
    m_points[i].status = GEOTIN_PT_ACTIVE;
  }
  std::free(out.pointlist);
  std::free(out.pointattributelist);
  std::free(out.pointmarkerlist);
  out.pointlist = out.pointattributelist = nullptr;
  out.pointmarkerlist = nullptr;
  // Made after the output points are freed, the triangle table can take their pages again.
  if (!ReSizeTriangleBuffer(triangles))
    return fail();
  m_triangleCount = m_activeTriangleCount = triangles;
  NewPointQuadTree();
  FilePoints(0, m_pointCount);
  MaxMinNEE();

  for (int s = 0; s < out.numberofsegments; ++s) {
    const int marker = out.segmentmarkerlist ? out.segmentmarkerlist[s] : 0;
    if (marker == geotin_BreakLine)
      m_segments.push_back({static_cast<std::uint32_t>(out.segmentlist[2 * s]),
                            static_cast<std::uint32_t>(out.segmentlist[2 * s + 1]), geotin_BreakLine});
  }
  for (const geotin_LineSegment& s : plainLines)
    m_segments.push_back(s);

  if (!ReSizeEdgeBuffer(std::max<std::uint32_t>(3 * triangles, 1)))
    return fail();
  m_edgeCount = 0;
  for (std::uint32_t i = 0; i < triangles; ++i) {
    if (i + kCornersAhead < triangles)
      PrefetchCorners(m_points, m_pointCount, out.trianglelist + 3 * std::size_t(i + kCornersAhead));
    geotin_Triangle& t = m_triangles[i];
    std::memset(&t, 0, sizeof t);
    for (int k = 0; k < 3; ++k)
      t.point[k] = static_cast<std::uint32_t>(out.trianglelist[3 * i + k]);
    std::uint32_t n[3];
    for (int k = 0; k < 3; ++k) {
      const int nb = out.neighborlist ? out.neighborlist[3 * i + k] : -1;
      n[k] = (nb >= 0 && static_cast<std::uint32_t>(nb) < triangles) ? static_cast<std::uint32_t>(nb) : GEOTIN_NONE;
    }
    if (!LinkTriangleEdges(i, n)) {
      auto at = [this](std::uint32_t k) { return k == GEOTIN_NONE ? nullptr : &m_triangles[k]; };
      BuildTriangleEdges(&t, at(n[2]), at(n[0]), at(n[1]));
    }
    if (t.point[0] != GEOTIN_NONE)
      m_area += TriangleArea(t);
  }
  ReSizeEdgeBuffer(m_edgeCount);
  ResetQuarnell();
  CheckTriangleEdgeAssociations();
  UpdateEdgeMarkers();
  RebuildTinQuadTree();
  m_modified = 1;
  if (!BuildHolesAndRegions(error))
    return 0;
  BuildHoleAndRegionSegments();
  return 1;
}

void CGeoTIN::BuildTriangleEdges(geotin_Triangle* t, const geotin_Triangle* a, const geotin_Triangle* b,
                                 const geotin_Triangle* c)
{
  AutoLock lock(*this);
  BuildTriangleEdgesLocked(t, a, b, c);
}

// Triangle t takes over the edge it shares with each earlier neighbour and gets new edges, numbered
// on from the last, for its other sides in side order; its plane follows. Repeated corners or
// neighbours, or a neighbour without its edges, leave it without corners.
void CGeoTIN::BuildTriangleEdgesLocked(geotin_Triangle* t, const geotin_Triangle* a, const geotin_Triangle* b,
                                       const geotin_Triangle* c)
{
  const auto tIndex = static_cast<std::uint32_t>(t - m_triangles);
  t->edge[0] = t->edge[1] = t->edge[2] = GEOTIN_NONE;
  const std::uint32_t* p = t->point;
  if ((a && (a == b || a == c)) || (b && b == c) || p[0] == p[1] || p[1] == p[2] || p[0] == p[2]) {
    t->point[0] = GEOTIN_NONE;
    return;
  }
  for (const geotin_Triangle* nb : {a, b, c}) {
    if (!nb || nb >= t)
      continue;
    const std::uint32_t q0 = nb->point[0], q1 = nb->point[1], q2 = nb->point[2];
    if (q0 == GEOTIN_NONE || q0 == q1 || q1 == q2 || q0 == q2)
      continue;
    for (std::uint32_t e : nb->edge) {
      if (e >= m_edgeCount) {
        t->point[0] = GEOTIN_NONE;
        return;
      }
      geotin_Edge& edge = m_edges[e];
      const std::uint32_t e0 = edge.point0, e1 = edge.point1;
      if ((e0 != p[0] && e0 != p[1] && e0 != p[2]) || (e1 != p[0] && e1 != p[1] && e1 != p[2]))
        continue;
      edge.triangle1 = tIndex;
      edge.flags = GEOTIN_EDGE_INTERIOR;
      const std::uint64_t key = PairKey(e0, e1);
      const int slot = key == PairKey(p[0], p[1]) ? 0 : key == PairKey(p[1], p[2]) ? 1 : 2;
      t->edge[slot] = e;
      break;
    }
  }
  AddMissingEdges(t, tIndex);
}

void CGeoTIN::AddMissingEdges(geotin_Triangle* t, std::uint32_t tIndex)
{
  const std::uint32_t* p = t->point;
  for (int slot = 0; slot < 3; ++slot) {
    if (t->edge[slot] != GEOTIN_NONE)
      continue;
    if (m_edgeCount >= m_edgeCapacity) {
      if (!ReSizeEdgeBuffer(std::max<std::uint32_t>(16, m_edgeCapacity * 2))) {
        t->point[0] = GEOTIN_NONE;
        return;
      }
    }
    PutNewEdge(m_edges[m_edgeCount], p, slot, tIndex);
    t->edge[slot] = m_edgeCount++;
  }
  SetPlaneEquation(t);
}

void CGeoTIN::CheckTriangleEdgeAssociations()
{
  AutoLock lock(*this);
  std::unordered_map<std::uint64_t, std::uint32_t> firstEdge;
  bool built = false;
  for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
    geotin_Triangle& t = m_triangles[i];
    if (t.point[0] == GEOTIN_NONE)
      continue;
    for (int k = 0; k < 3; ++k) {
      if (t.edge[k] != GEOTIN_NONE)
        continue;
      if (!built) {
        for (std::uint32_t e = m_edgeCount; e-- > 0;)
          firstEdge[PairKey(m_edges[e].point0, m_edges[e].point1)] = e;
        built = true;
      }
      const auto found = firstEdge.find(PairKey(t.point[k], t.point[(k + 1) % 3]));
      if (found == firstEdge.end())
        continue;
      t.edge[k] = found->second;
      geotin_Edge& e = m_edges[found->second];
      if (e.triangle0 == GEOTIN_NONE)
        e.triangle0 = i;
      if (e.triangle1 == GEOTIN_NONE)
        e.triangle1 = i;
    }
  }
}

void CGeoTIN::UpdateEdgeMarkers()
{
  AutoLock lock(*this);
  std::unordered_set<std::uint64_t> breakLines;
  for (const geotin_LineSegment& s : m_segments)
    if (s.marker == geotin_BreakLine)
      breakLines.insert(PairKey(s.point0, s.point1));
  if (breakLines.empty())
    return;
  for (std::uint32_t e = 0; e < m_edgeCount; ++e)
    if (breakLines.count(PairKey(m_edges[e].point0, m_edges[e].point1)))
      m_edges[e].flags |= GEOTIN_EDGE_BREAKLINE;
}

int CGeoTIN::BuildHolesAndRegions(geotin_Error*)
{
  AutoLock lock(*this);
  FreePolygons(m_holes);
  FreePolygons(m_regions);
  if (m_triangleCount == 0)
    return 1;
  std::vector<std::uint32_t> boundary;
  for (std::uint32_t e = 0; e < m_edgeCount; ++e)
    if (m_edges[e].flags & GEOTIN_EDGE_BOUNDARY)
      boundary.push_back(e);
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> atPoint; // edges by end point, in edge order
  for (std::uint32_t e : boundary) {
    const geotin_Edge& edge = m_edges[e];
    if (edge.point0 >= m_pointCount || edge.point1 >= m_pointCount)
      return 0;
    m_points[edge.point0].status |= GEOTIN_PT_ACTIVE | GEOTIN_PT_BOUNDARY;
    m_points[edge.point1].status |= GEOTIN_PT_ACTIVE | GEOTIN_PT_BOUNDARY;
    atPoint[edge.point0].push_back(e);
    atPoint[edge.point1].push_back(e);
  }
  std::unordered_set<std::uint32_t> visited;
  for (std::uint32_t start : boundary) {
    if (visited.count(start))
      continue;
    const std::uint32_t startPoint = m_edges[start].point0;
    std::vector<std::uint32_t> loopPoints, loopEdges;
    std::vector<geo_nee> loopCoords;
    std::uint32_t m = startPoint;
    std::uint32_t arriving = start;
    do {
      const std::vector<std::uint32_t>& list = atPoint[m];
      std::uint32_t next = GEOTIN_NONE;
      const auto at = std::find(list.begin(), list.end(), arriving);
      for (auto it = at == list.end() ? list.end() : at + 1; it != list.end() && next == GEOTIN_NONE; ++it)
        if (!visited.count(*it))
          next = *it;
      for (auto it = list.begin(); it != list.end() && next == GEOTIN_NONE; ++it)
        if (!visited.count(*it))
          next = *it;
      if (next == GEOTIN_NONE)
        break; // no edge left here: the points so far are the loop
      loopPoints.push_back(m);
      loopEdges.push_back(next);
      loopCoords.push_back(m_points[m].nee);
      visited.insert(next);
      const geotin_Edge& edge = m_edges[next];
      if (edge.point0 != m && edge.point1 != m)
        return 0;
      m = edge.point0 == m ? edge.point1 : edge.point0;
      arriving = next;
    } while (m != startPoint);
    if (loopPoints.size() < 3)
      continue;
    const geotin_Edge& first = m_edges[start];
    std::uint32_t beside = first.triangle0;
    if (beside == GEOTIN_NONE || beside >= m_triangleCount ||
        (m_triangles[beside].flags & GEOTIN_TRI_DELETED))
      beside = first.triangle1;
    if (beside == GEOTIN_NONE || beside >= m_triangleCount)
      continue;
    const geotin_Triangle& t = m_triangles[beside];
    if (t.point[0] >= m_pointCount || t.point[1] >= m_pointCount || t.point[2] >= m_pointCount)
      continue;
    geo_nee c{0, 0, 0};
    for (std::uint32_t p : t.point) {
      c.north += m_points[p].nee.north / 3.0;
      c.east += m_points[p].nee.east / 3.0;
    }
    const int n = static_cast<int>(loopCoords.size());
    if (geo_point_in_poly(n, loopCoords.data(), &c)) {
      AppendPolygon(m_regions, c, static_cast<std::uint32_t>(n), loopPoints.data(), loopEdges.data());
      continue;
    }
    const geo_nee& a = m_points[first.point0].nee;
    const geo_nee& b = m_points[first.point1].nee;
    const geo_nee mid{(a.north + b.north) / 2, (a.east + b.east) / 2, 0.0};
    geo_nee seed;
    geo_grid_follow(mid, geo_grid_bearing(c, mid), 1e-5, 0.0, seed);
    if (geo_point_in_poly(n, loopCoords.data(), &seed))
      AppendPolygon(m_holes, seed, static_cast<std::uint32_t>(n), loopPoints.data(), loopEdges.data());
  }
  return 1;
}

void CGeoTIN::BuildHoleAndRegionSegments()
{
  AutoLock lock(*this);
  auto sides = [this](const std::vector<geotin_Polygon>& polygons, geotin_SegmentMarker marker) {
    for (const geotin_Polygon& p : polygons)
      for (std::uint32_t k = 0; k < p.count; ++k)
        m_segments.push_back({p.points[k], p.points[(k + 1) % p.count], marker});
  };
  sides(m_holes, geotin_HoleBoundary);
  sides(m_regions, geotin_RegionBoundary);
}

// --- Triangles that already exist ---

namespace {

using tessam::HugeVector;

// The sides of the triangles paired by shared point pairs: taking the sides in triangle order
// (triangle j, side k is side 3j + k), each side of a pair links with the next one, and the one
// after those starts again, so the first two triangles that use a pair are neighbours, then the
// third and fourth. Side k is opposite point k: the pair of the other two points. partner[s] is
// the side linked with side s, or GEOTIN_NONE; of two linked sides the first comes first. The
// tables are large and touched once: they are on huge pages.
HugeVector<std::uint32_t> PairSides(const geotin_Triangle* triangles, std::uint32_t count)
{
  const std::size_t sides = 3 * std::size_t(count);
  std::uint32_t points = 0;
  for (std::uint32_t j = 0; j < count; ++j) {
    const std::uint32_t* p = triangles[j].point;
    points = std::max({points, p[0], p[1], p[2]});
  }
  // The sides grouped by their lower point (a counting sort keeps triangle order in a group).
  HugeVector<std::uint32_t> first(std::size_t(points) + 2, 0);
  for (std::uint32_t j = 0; j < count; ++j) {
    const std::uint32_t* p = triangles[j].point;
    ++first[std::size_t(std::min(p[1], p[2])) + 1];
    ++first[std::size_t(std::min(p[2], p[0])) + 1];
    ++first[std::size_t(std::min(p[0], p[1])) + 1];
  }
  for (std::size_t p = 1; p < first.size(); ++p)
    first[p] += first[p - 1];
  HugeVector<std::pair<std::uint32_t, std::uint32_t>> grouped(sides); // (higher point, side)
  {
    HugeVector<std::uint32_t> next(first.begin(), first.end() - 1);
    for (std::uint32_t j = 0; j < count; ++j) {
      const std::uint32_t* p = triangles[j].point;
      for (int k = 0; k < 3; ++k) {
        std::uint32_t low = p[(k + 1) % 3], high = p[(k + 2) % 3];
        if (low > high)
          std::swap(low, high);
        grouped[next[low]++] = {high, 3 * j + static_cast<std::uint32_t>(k)};
      }
    }
  }
  // In each group, the sides of one pair in triangle order: the second of each two links with the
  // first. A pair has at most one side waiting for its partner at any time, so a short group is
  // searched in place (a paired side's higher point is struck out); a long one is sorted.
  HugeVector<std::uint32_t> partner(sides, GEOTIN_NONE);
  auto link = [&](std::uint32_t second, std::uint32_t firstSide) {
    partner[second] = firstSide;
    partner[firstSide] = second;
  };
  constexpr std::uint32_t kPaired = GEOTIN_NONE;
  for (std::size_t p = 0; p + 1 < first.size(); ++p) {
    const auto begin = grouped.begin() + first[p], end = grouped.begin() + first[p + 1];
    if (end - begin < 2)
      continue;
    if (end - begin <= 32 && points < kPaired) {
      for (auto g = begin + 1; g < end; ++g)
        for (auto waiting = begin; waiting < g; ++waiting)
          if (waiting->first == g->first) {
            link(g->second, waiting->second);
            waiting->first = g->first = kPaired;
            break;
          }
      continue;
    }
    std::sort(begin, end);
    for (auto g = begin; g + 1 < end; ++g)
      if (g->first == (g + 1)->first) {
        link((g + 1)->second, g->second);
        ++g;
      }
  }
  return partner;
}

// Edges straight from paired sides, numbered as BuildTriangleEdgesLocked numbers them given the
// neighbours of the pairs: each triangle in order takes the edge of a side paired with an earlier
// triangle's side, and new edges for its other sides in slot order (slot s joins points s and
// s + 1: it is side s + 2). Valid when no triangle repeats a corner and the two triangles of every
// pair differ in their third corner (so each shares exactly one edge with each neighbour, and no
// neighbour twice); false at the first pair that does not, with the planes made so far cleared
// again (the edges are then to be built anew). `partner(t, k)` gives the side linked with side k
// of triangle t, GEOTIN_NONE for none, or kUnpaired when the side cannot be linked this way, which
// fails as a pair of one third corner does. `finish(t)` completes triangle t once its edges are
// set.
constexpr std::uint32_t kUnpaired = GEOTIN_NONE - 1;
template <class Partner, class Finish>
bool LinkPairedSides(geotin_Triangle* triangles, std::uint32_t count, Partner&& partner, geotin_Edge* edges,
                     std::uint32_t& edgeCount, Finish&& finish)
{
  edgeCount = 0;
  for (std::uint32_t t = 0; t < count; ++t) {
    geotin_Triangle& tri = triangles[t];
    const std::uint32_t* p = tri.point;
    std::uint32_t shared[3] = {GEOTIN_NONE, GEOTIN_NONE, GEOTIN_NONE};
    for (int s = 0; s < 3; ++s) {
      const std::uint32_t k = (s + 2) % 3, other = partner(t, k);
      if (other == GEOTIN_NONE || (other != kUnpaired && other / 3 >= t))
        continue;
      if (other == kUnpaired || triangles[other / 3].point[other % 3] == p[k]) {
        for (std::uint32_t u = 0; u < t; ++u)
          std::fill(std::begin(triangles[u].normal), std::end(triangles[u].normal), 0.0f);
        return false;
      }
      shared[s] = triangles[other / 3].edge[(other % 3 + 1) % 3];
    }
    for (int s = 0; s < 3; ++s) {
      if (shared[s] != GEOTIN_NONE) {
        edges[shared[s]].triangle1 = t;
        edges[shared[s]].flags = GEOTIN_EDGE_INTERIOR;
        tri.edge[s] = shared[s];
        continue;
      }
      PutNewEdge(edges[edgeCount], p, s, t);
      tri.edge[s] = edgeCount++;
    }
    finish(t);
  }
  return true;
}

// The neighbour across each side from the pairs of sides, when no side is in two pairs.
void NeighboursOfPairs(const HugeVector<std::uint32_t>& partner, std::uint32_t count,
                       std::vector<geotin_TriNeighbours>& r)
{
  r.assign(count, geotin_TriNeighbours{{GEOTIN_NONE, GEOTIN_NONE, GEOTIN_NONE}});
  for (std::size_t side = 0; side < partner.size(); ++side)
    if (partner[side] != GEOTIN_NONE)
      r[side / 3].n[side % 3] = partner[side] / 3;
}

// Reports the pairing's progress as the neighbours of every 1024th triangle are taken; false when
// the callback asks to stop and the caller can be told.
bool ReportPairing(geotin_ProgressCallback progress, void* userData, double from, double span, std::uint32_t j,
                   std::uint32_t count, bool* cancelled)
{
  if (!progress || (j % 1024) != 0)
    return true;
  const double done = count ? std::sqrt(double(j)) / std::sqrt(double(count)) : 1.0;
  if (!progress(userData, from + span * done) && cancelled) {
    *cancelled = true;
    return false;
  }
  return true;
}

// Whether stored corners make a triangle: all three among the points and different.
bool UsableCorners(const std::int32_t* v, std::uint32_t pointCount)
{
  const bool inRange = v[0] >= 0 && v[1] >= 0 && v[2] >= 0 && std::uint32_t(v[0]) < pointCount &&
                       std::uint32_t(v[1]) < pointCount && std::uint32_t(v[2]) < pointCount;
  return inRange && v[0] != v[1] && v[1] != v[2] && v[0] != v[2];
}

// Given segments (two point numbers each) as plain lines; those naming a point out of range are
// left out.
void AppendSegments(std::vector<geotin_LineSegment>& out, const int* segments, std::uint32_t segmentCount,
                    std::uint32_t pointCount)
{
  for (std::uint32_t s = 0; s < segmentCount; ++s)
    if (segments[2 * s] >= 0 && segments[2 * s + 1] >= 0 && std::uint32_t(segments[2 * s]) < pointCount &&
        std::uint32_t(segments[2 * s + 1]) < pointCount)
      out.push_back({static_cast<std::uint32_t>(segments[2 * s]),
                     static_cast<std::uint32_t>(segments[2 * s + 1]), geotin_PlainLine});
}

} // namespace

void CGeoTIN::FillNeighbours(std::vector<geotin_TriNeighbours>& r, geotin_ProgressCallback progress,
                             void* userData, double from, double span, bool* cancelled)
{
  // Neighbours by shared point pairs (PairSides). Without repeated corners every side is in at
  // most one link, and both triangles of a link take each other at once; otherwise the links are
  // applied in triangle order below, a triangle taking the later one across every side of the pair.
  const HugeVector<std::uint32_t> partner = PairSides(m_triangles, m_triangleCount);
  bool degenerate = false; // a triangle with a repeated corner has two sides of one pair
  for (std::uint32_t j = 0; j < m_triangleCount; ++j) {
    const std::uint32_t* p = m_triangles[j].point;
    degenerate = degenerate || p[0] == p[1] || p[1] == p[2] || p[0] == p[2];
  }
  if (degenerate)
    r.assign(m_triangleCount, geotin_TriNeighbours{{GEOTIN_NONE, GEOTIN_NONE, GEOTIN_NONE}});
  else
    NeighboursOfPairs(partner, m_triangleCount, r);
  for (std::uint32_t j = 0; j < m_triangleCount; ++j) {
    if (!ReportPairing(progress, userData, from, span, j, m_triangleCount, cancelled))
      return;
    if (!degenerate)
      continue;
    for (int k = 0; k < 3; ++k) {
      const std::size_t side = 3 * std::size_t(j) + k;
      const std::uint32_t other = partner[side];
      if (other == GEOTIN_NONE || other > side)
        continue; // no link, or one applied from its second side
      const std::uint64_t key = PairKey(m_triangles[j].point[(k + 1) % 3], m_triangles[j].point[(k + 2) % 3]);
      const std::uint32_t a = other / 3;
      const geotin_Triangle& ta = m_triangles[a];
      for (int ka = 0; ka < 3; ++ka)
        if (PairKey(ta.point[(ka + 1) % 3], ta.point[(ka + 2) % 3]) == key)
          r[a].n[ka] = j;
      r[j].n[k] = a;
    }
  }
}

int CGeoTIN::BuildEdgesFromNeighbours(const std::vector<geotin_TriNeighbours>& r, bool addAreas,
                                      geotin_ProgressCallback progress, void* userData, geotin_Error* error)
{
  if (!ReSizeEdgeBuffer(std::max<std::uint32_t>(3 * m_triangleCount, 1))) {
    SetError(error, geotin_OutOfMemory);
    return 0;
  }
  m_edgeCount = 0;
  for (std::uint32_t k = 0; k < m_triangleCount; ++k) {
    if (progress && (k % 1024) == 0 && !progress(userData, 85.0 + 10.0 * k / m_triangleCount)) {
      SetError(error, geotin_Cancelled);
      return 0;
    }
    auto nb = [&](std::uint32_t i) { return i < m_triangleCount ? &m_triangles[i] : nullptr; };
    if (k + kCornersAhead < m_triangleCount)
      PrefetchCorners(m_points, m_pointCount, m_triangles[k + kCornersAhead].point);
    geotin_Triangle& t = m_triangles[k];
    BuildTriangleEdgesLocked(&t, nb(r[k].n[2]), nb(r[k].n[0]), nb(r[k].n[1]));
    if (addAreas && t.point[0] != GEOTIN_NONE)
      m_area += TriangleArea(t);
  }
  return 1;
}

int CGeoTIN::CreateTriangles(std::uint32_t n, const geo_nee* corners, geotin_ProgressCallback progress,
                             void* userData, geotin_Error* error, double tolerance)
{
  return CreateTrianglesFrom(n, corners, 3 * std::uint64_t(n), nullptr, nullptr, nullptr, progress, userData,
                             error, tolerance);
}

int CGeoTIN::CreateTriangles(std::vector<geo_nee>&& corners, geotin_ProgressCallback progress, void* userData,
                             geotin_Error* error, double tolerance)
{
  std::vector<geo_nee> taken = std::move(corners);
  if (taken.size() / 3 > 0x55555555u) {
    AutoLock lock(*this);
    Reset();
    SetError(error, geotin_OutOfMemory);
    return 0;
  }
  return CreateTrianglesFrom(static_cast<std::uint32_t>(taken.size() / 3), taken.data(), taken.size(),
                             nullptr, &taken, nullptr, progress, userData, error, tolerance);
}

int CGeoTIN::CreateTriangles(std::vector<geo_nee>&& points, std::vector<std::uint32_t>&& faceCorners,
                             geotin_ProgressCallback progress, void* userData, geotin_Error* error,
                             double tolerance)
{
  std::vector<geo_nee> takenPoints = std::move(points);
  std::vector<std::uint32_t> takenCorners = std::move(faceCorners);
  if (takenCorners.size() / 3 > 0x55555555u) {
    AutoLock lock(*this);
    Reset();
    SetError(error, geotin_OutOfMemory);
    return 0;
  }
  return CreateTrianglesFrom(static_cast<std::uint32_t>(takenCorners.size() / 3), takenPoints.data(),
                             takenPoints.size(), takenCorners.data(), &takenPoints, &takenCorners, progress,
                             userData, error, tolerance);
}

int CGeoTIN::CreateTrianglesFrom(std::uint32_t n, const geo_nee* points, std::uint64_t pointCount,
                                 const std::uint32_t* cornerPoint, std::vector<geo_nee>* owned,
                                 std::vector<std::uint32_t>* ownedCorners, geotin_ProgressCallback progress,
                                 void* userData, geotin_Error* error, double tolerance)
{
  AutoLock lock(*this);
  Reset();
  if (n == 0)
    return 1;
  auto pointOf = [&](std::uint32_t i) -> std::uint64_t { return cornerPoint ? cornerPoint[i] : i; };
  bool known = points != nullptr;
  for (std::uint32_t i = 0; known && cornerPoint && i < 3 * n; ++i)
    known = cornerPoint[i] < pointCount;
  // At most one TIN point for each listed point, and one for each corner.
  const auto most = static_cast<std::uint32_t>(std::min<std::uint64_t>(3 * std::uint64_t(n), pointCount));
  if (!known || n > 0x55555555u || !ReSizeTriangleBuffer(n) || !ReSizePointBuffer(std::max(most, 1u))) {
    Reset();
    SetError(error, known ? geotin_OutOfMemory : geotin_BadInput);
    return 0;
  }
  double minE = 1e308, minN = 1e308, maxE = -1e308, maxN = -1e308;
  for (std::uint32_t i = 0; i < 3 * n; ++i) {
    const geo_nee& c = points[pointOf(i)];
    minE = std::min(minE, c.east);
    minN = std::min(minN, c.north);
    maxE = std::max(maxE, c.east);
    maxN = std::max(maxN, c.north);
  }
  // Each corner takes the closest point made before within the tolerance. The spatial hash finds
  // it in constant time; the point tree, which gives the same points, serves the tolerances and
  // extents the hash does not. A listed point whose TIN point lies at exactly its place keeps it
  // unsearched (`made`): no other point can be closer, made points being further apart than the
  // tolerance.
  const bool hashed = CTinCornerHash::Suits(tolerance, minE, minN, maxE, maxN);
  // Of listed points, one with no other listed point within the tolerance has its corners take
  // the point made at its place, or make it: no search, nor a place in the hash, is needed.
  // With numbered corners `made` is kept on every path: a listed point that no search can find
  // (a NaN place, a tolerance of 0) still makes one TIN point, never one per corner, so the
  // points stay within the buffer's `most`.
  std::vector<std::uint32_t> made;
  std::vector<std::uint8_t> crowded;
  std::uint32_t searched = most; // the points that may go into the hash
  if (cornerPoint)
    made.assign(pointCount, GEOTIN_NONE);
  if (hashed && cornerPoint) {
    crowded = CTinCornerHash::Crowded(points, pointCount, tolerance, minE, minN, maxE, maxN);
    searched = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(most, std::count(crowded.begin(), crowded.end(), std::uint8_t(1))));
  }
  std::optional<CTinCornerHash> hash;
  if (hashed)
    hash.emplace(tolerance, minE, minN, most, searched);
  NewPointQuadTree();
  m_pointTree->PrepareExtent(minE, minN, maxE, maxN);
  std::uint32_t corner[3];
  for (std::uint32_t i = 0; i < 3 * n; ++i) {
    if (!Report(progress, userData, double(i) / (3.0 * n) * 80.0)) {
      if (hashed) // the tree holds the points made so far, as a search through it would have left it
        FilePoints(0, m_pointCount);
      SetError(error, geotin_Cancelled);
      return 0;
    }
    const std::uint64_t source = pointOf(i);
    const geo_nee& c = points[source];
    std::uint32_t index = made.empty() ? GEOTIN_NONE : made[source];
    if (index == GEOTIN_NONE && !hash) {
      index = m_pointTree->FindClosest(c, tolerance, &CGeoTIN::CandidateFilter, this, 0);
    } else if (index == GEOTIN_NONE && (crowded.empty() || crowded[source])) {
      index = hash->Closest(c, m_points);
      if (!made.empty() && index != GEOTIN_NONE && m_points[index].nee.east == c.east &&
          m_points[index].nee.north == c.north)
        made[source] = index;
    }
    if (index == GEOTIN_NONE) {
      index = m_pointCount++;
      m_points[index] = geotin_Point{c, GEOTIN_PT_ACTIVE};
      ++m_activePointCount;
      if (!hash)
        m_pointTree->AddPoints(index, 1);
      else if (crowded.empty() || crowded[source])
        hash->Add(index, c);
      if (!made.empty())
        made[source] = index;
    }
    corner[i % 3] = index;
    if (i % 3 == 2 && corner[0] != corner[1] && corner[1] != corner[2] && corner[0] != corner[2]) {
      geotin_Triangle& t = m_triangles[m_triangleCount++];
      std::memset(&t, 0, sizeof t);
      std::copy(corner, corner + 3, t.point);
      ++m_activeTriangleCount;
    }
  }
  hash.reset();
  std::vector<std::uint32_t>().swap(made);
  std::vector<std::uint8_t>().swap(crowded);
  ReSizePointBuffer(m_pointCount);
  // The point tree is filed in the order the points were made, as the search above would have
  // filed it: the same tree either way.
  if (hashed)
    FilePoints(0, m_pointCount);
  // The corners are not read again: taken ones go before the linking, the costliest part.
  if (owned)
    std::vector<geo_nee>().swap(*owned);
  if (ownedCorners)
    std::vector<std::uint32_t>().swap(*ownedCorners);
  std::vector<geotin_TriNeighbours> r;
  bool cancelled = false;
  FillNeighbours(r, progress, userData, 80.0, 5.0, &cancelled);
  if (cancelled) {
    SetError(error, geotin_Cancelled);
    return 0;
  }
  if (!BuildEdgesFromNeighbours(r, true, progress, userData, error))
    return 0;
  std::vector<geotin_TriNeighbours>().swap(r); // the edges hold the links now
  Report(progress, userData, 95.0);
  const int result = FinishSetData(error);
  if (result)
    Report(progress, userData, 100.0);
  return result;
}

int CGeoTIN::CreateTriangles(std::uint32_t n, const geo_nee* corners, double tolerance,
                             CProgressCtrl* progress)
{
  geo_SetBarRange(progress, 0, 100);
  geotin_Error error = geotin_NoError;
  return CreateTriangles(n, corners, progress ? &geo_ProgressToBar : nullptr, progress, &error, tolerance);
}

void CGeoTIN::PutPoints(const double* coordinates, std::uint32_t pointCount, const geo_nee* origin, bool active)
{
  const std::uint16_t status = active ? GEOTIN_PT_ACTIVE : 0;
  // A plan coordinate given unset stays unset.
  auto about = [](double value, double from) { return value == GEO_UNSET ? GEO_UNSET : value + from; };
  if (origin)
    for (std::uint32_t i = 0; i < pointCount; ++i)
      m_points[i] = geotin_Point{{about(coordinates[3 * i + 1], origin->north),
                                  about(coordinates[3 * i], origin->east), coordinates[3 * i + 2]},
                                 status};
  else
    for (std::uint32_t i = 0; i < pointCount; ++i)
      m_points[i] = geotin_Point{{coordinates[3 * i + 1], coordinates[3 * i], coordinates[3 * i + 2]}, status};
  m_pointCount = pointCount;
  m_activePointCount = active ? pointCount : 0;
}

bool CGeoTIN::StartSetData(const double* coordinates, std::uint32_t pointCount, const geo_nee* origin,
                           bool active, std::uint32_t triangles, std::uint32_t edges, geotin_Error* error)
{
  if ((triangles && !ReSizeTriangleBuffer(triangles)) || (edges && !ReSizeEdgeBuffer(edges)) ||
      (pointCount && !ReSizePointBuffer(pointCount))) {
    Reset();
    SetError(error, geotin_OutOfMemory);
    return false;
  }
  PutPoints(coordinates, pointCount, origin, active);
  NewPointQuadTree();
  FilePoints(0, m_pointCount);
  return true;
}

void CGeoTIN::FinishLinkedTriangle(std::uint32_t t)
{
  if (t + kCornersAhead < m_triangleCount)
    PrefetchCorners(m_points, m_pointCount, m_triangles[t + kCornersAhead].point);
  geotin_Triangle& tri = m_triangles[t];
  SetPlaneEquation(&tri);
  m_area +=
      geo_triangle_area(m_points[tri.point[0]].nee, m_points[tri.point[1]].nee, m_points[tri.point[2]].nee);
}

int CGeoTIN::FinishSetData(geotin_Error* error)
{
  int result = BuildHolesAndRegions(error);
  if (result) {
    ReSizeEdgeBuffer(m_edgeCount);
    BuildHoleAndRegionSegments();
  }
  MaxMinNEE();
  RebuildTinQuadTree();
  m_modified = 1;
  return result;
}

int CGeoTIN::SetTINData(const double* coordinates, std::uint32_t pointCount, const int* triangles,
                        std::uint32_t triangleCount, const int* segments, std::uint32_t segmentCount,
                        geotin_ProgressCallback progress, void* userData, geotin_Error* error)
{
  AutoLock lock(*this);
  Reset();
  Report(progress, userData, 0.0);
  if ((pointCount && !coordinates) || (triangleCount && !triangles) || (segmentCount && !segments)) {
    SetError(error, geotin_BadInput);
    return 0;
  }
  if (!StartSetData(coordinates, pointCount, nullptr, true, triangleCount, 0, error))
    return 0;
  Report(progress, userData, 2.0);
  for (std::uint32_t i = 0; i < triangleCount; ++i) {
    const int* v = triangles + 3 * i;
    if (!UsableCorners(v, pointCount))
      continue; // repeated or out-of-range corners make no triangle
    geotin_Triangle& t = m_triangles[m_triangleCount++];
    std::memset(&t, 0, sizeof t);
    for (int k = 0; k < 3; ++k)
      t.point[k] = static_cast<std::uint32_t>(v[k]);
    ++m_activeTriangleCount;
  }
  AppendSegments(m_segments, segments, segmentCount, pointCount);
  // The sides paired by shared points give the edges at once when every pair allows it (the
  // triangles have no repeated corners here); otherwise the edges are built from the neighbours
  // the pairs give.
  const HugeVector<std::uint32_t> partner = PairSides(m_triangles, m_triangleCount);
  for (std::uint32_t j = 0; j < m_triangleCount; ++j)
    ReportPairing(progress, userData, 2.0, 98.0 * 0.999, j, m_triangleCount, nullptr);
  if (!ReSizeEdgeBuffer(std::max<std::uint32_t>(3 * m_triangleCount, 1))) {
    SetError(error, geotin_OutOfMemory);
    return 0;
  }
  const bool linked = LinkPairedSides(
      m_triangles, m_triangleCount,
      [&partner](std::uint32_t t, std::uint32_t k) { return partner[3 * std::size_t(t) + k]; }, m_edges,
      m_edgeCount, [this](std::uint32_t t) { FinishLinkedTriangle(t); });
  if (!linked) {
    m_area = 0.0;
    std::vector<geotin_TriNeighbours> r;
    NeighboursOfPairs(partner, m_triangleCount, r);
    if (!BuildEdgesFromNeighbours(r, true, nullptr, nullptr, error))
      return 0;
  }
  return FinishSetData(error);
}

int CGeoTIN::SetTINMesh(const double* coordinates, std::uint32_t pointCount, const geo_nee& origin,
                        const std::int32_t* triangles, std::uint32_t triangleCount, const int* segments,
                        std::uint32_t segmentCount, geotin_Error* error)
{
  AutoLock lock(*this);
  Reset();
  if ((pointCount && !coordinates) || (triangleCount && !triangles) || (segmentCount && !segments)) {
    SetError(error, geotin_BadInput);
    return 0;
  }
  auto stored = [triangles](std::uint32_t i) { return triangles + 6 * std::size_t(i); };
  // The TIN's number of each stored triangle, GEOTIN_NONE for one left out; the list is kept only
  // when a triangle is left out, the numbers being the same otherwise.
  std::vector<std::uint32_t> number;
  std::uint32_t live = 0;
  for (std::uint32_t i = 0; i < triangleCount; ++i) {
    const bool usable = UsableCorners(stored(i), pointCount);
    if (!usable && number.empty()) {
      number.resize(triangleCount);
      std::iota(number.begin(), number.begin() + i, 0u);
    }
    if (!number.empty())
      number[i] = usable ? live : GEOTIN_NONE;
    live += usable;
  }
  if (live > 0x55555555u) {
    SetError(error, geotin_OutOfMemory);
    return 0;
  }
  if (!StartSetData(coordinates, pointCount, &origin, false, live, 3 * live, error))
    return 0;
  AppendSegments(m_segments, segments, segmentCount, pointCount);
  auto numberOf = [&](std::int32_t n) {
    if (n < 0 || std::uint32_t(n) >= triangleCount)
      return GEOTIN_NONE;
    return number.empty() ? std::uint32_t(n) : number[std::uint32_t(n)];
  };
  for (std::uint32_t i = 0; i < triangleCount; ++i) {
    const std::int32_t* v = stored(i);
    if (!number.empty() && number[i] == GEOTIN_NONE)
      continue;
    geotin_Triangle& t = m_triangles[m_triangleCount++];
    std::memset(&t, 0, sizeof t);
    for (int k = 0; k < 3; ++k) {
      t.point[k] = static_cast<std::uint32_t>(v[k]);
      // A point is in use, and active, once a triangle has it as a corner.
      geotin_Point& corner = m_points[t.point[k]];
      if (!(corner.status & GEOTIN_PT_ACTIVE)) {
        corner.status = GEOTIN_PT_ACTIVE;
        ++m_activePointCount;
      }
    }
  }
  m_activeTriangleCount = m_triangleCount;
  // With every stored triangle kept, the edges come straight from the sides the stored numbers
  // pair: a side and the side of the earlier triangle it names, when that triangle has the side's
  // two corners and not the third. Numbers naming no earlier triangle (none, out of range, its own,
  // a later one's) pair nothing, as a triangle only ever takes edges from earlier ones. A number
  // naming an earlier triangle without that side leaves the mesh to the general way below, which
  // gives the same edges wherever this one succeeds.
  auto partner = [&](std::uint32_t t, std::uint32_t side) {
    static constexpr int kNext[3] = {1, 2, 0}, kPrevious[3] = {2, 0, 1};
    // For two corners found at two places of a triangle (bits 0-2), the slot joining them.
    static constexpr int kSlotOfTwo[8] = {3, 3, 3, 0, 3, 2, 1, 3};
    const std::int32_t* p = stored(t);
    const int slot = kNext[side];
    const auto named = static_cast<std::uint32_t>(p[3 + slot]); // -1 is no triangle
    if (named >= t)
      return GEOTIN_NONE;
    const std::int32_t* q = stored(named);
    auto where = [q](std::int32_t v) {
      return unsigned(v == q[0]) | unsigned(v == q[1]) << 1 | unsigned(v == q[2]) << 2;
    };
    const int k = kSlotOfTwo[where(p[slot]) | where(p[kNext[slot]])];
    return k != 3 && !where(p[kPrevious[slot]]) ? 3 * named + std::uint32_t(kPrevious[k]) : kUnpaired;
  };
  if (number.empty() && LinkPairedSides(m_triangles, m_triangleCount, partner, m_edges, m_edgeCount,
                                        [this](std::uint32_t t) { FinishLinkedTriangle(t); }))
    return FinishSetData(error);
  // Each triangle in turn takes the edges its earlier neighbours share with it.
  m_area = 0.0;
  m_edgeCount = 0;
  for (std::uint32_t i = 0, t = 0; i < triangleCount; ++i) {
    if (!number.empty() && number[i] == GEOTIN_NONE)
      continue;
    if (t + kCornersAhead < m_triangleCount)
      PrefetchCorners(m_points, m_pointCount, m_triangles[t + kCornersAhead].point);
    const std::int32_t* across = stored(i) + 3;
    const std::uint32_t n[3] = {numberOf(across[0]), numberOf(across[1]), numberOf(across[2])};
    LinkStoredTriangle(t, n);
    if (m_triangles[t].point[0] != GEOTIN_NONE)
      m_area += TriangleArea(m_triangles[t]);
    ++t;
  }
  return FinishSetData(error);
}

int CGeoTIN::SetBasicTINData(const double* coordinates, std::uint32_t pointCount, const int* triangles,
                             std::uint32_t triangleCount, geotin_Error* error)
{
  AutoLock lock(*this);
  Reset();
  if ((pointCount && !coordinates) || (triangleCount && !triangles)) {
    SetError(error, geotin_BadInput);
    return 0;
  }
  if ((triangleCount && !ReSizeTriangleBuffer(triangleCount)) ||
      (pointCount && !ReSizePointBuffer(pointCount))) {
    Reset();
    SetError(error, geotin_OutOfMemory);
    return 0;
  }
  PutPoints(coordinates, pointCount);
  // Triangles with repeated corners are skipped before the neighbours are found, so that the
  // neighbour search and the stored triangles share one numbering.
  for (std::uint32_t i = 0; i < triangleCount; ++i) {
    const int* v = triangles + 3 * i;
    if (!UsableCorners(v, pointCount))
      continue;
    geotin_Triangle& t = m_triangles[m_triangleCount++];
    std::memset(&t, 0, sizeof t);
    for (int k = 0; k < 3; ++k)
      t.point[k] = static_cast<std::uint32_t>(v[k]);
    ++m_activeTriangleCount;
  }
  // Corner lists per point, newest first.
  const std::uint32_t corners = 3 * m_triangleCount;
  std::vector<std::uint32_t> head(pointCount, GEOTIN_NONE), next(corners, GEOTIN_NONE);
  for (std::uint32_t c = 0; c < corners; ++c) {
    const std::uint32_t v = m_triangles[c / 3].point[c % 3];
    next[c] = head[v];
    head[v] = c;
  }
  std::vector<geotin_TriNeighbours> r(m_triangleCount,
                                      geotin_TriNeighbours{{GEOTIN_NONE, GEOTIN_NONE, GEOTIN_NONE}});
  for (std::uint32_t c = 0; c < corners; ++c) {
    const std::uint32_t t = c / 3, p = c % 3;
    const std::uint32_t v = m_triangles[t].point[p];
    const std::uint32_t w = m_triangles[t].point[(p + 1) % 3];
    for (std::uint32_t c2 = head[v]; c2 != GEOTIN_NONE; c2 = next[c2]) {
      const std::uint32_t t2 = c2 / 3, p2 = c2 % 3;
      if (t2 != t && m_triangles[t2].point[(p2 + 2) % 3] == w) {
        r[t].n[(p + 2) % 3] = t2;
        break;
      }
    }
  }
  if (!BuildEdgesFromNeighbours(r, false, nullptr, nullptr, error))
    return 0;
  ReSizeEdgeBuffer(m_edgeCount);
  if (BuildHolesAndRegions(error))
    BuildHoleAndRegionSegments();
  return 1;
}
