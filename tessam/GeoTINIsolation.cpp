// Isolation of the continuous region of a TIN around a seed: a depth-first spread over triangle
// neighbours while the grade change across the shared edge stays below a threshold, the
// perimeter chained from the region's boundary edges, and the grade-extension ring around it.
#include "tessam/GeoTIN.h"

#include "zentha/DebugOutput.h"
#include "zentha/Geodesy.h"

#include <numbers>
#include <set>
#include <vector>

namespace {
// The extension ring's corners are rounded in steps of this angle.
constexpr double kInflateStep = std::numbers::pi / 6;
// Half the side of the box searched around a perimeter vertex for the next boundary edge.
constexpr double kChainWindow = 0.001;
// A chain that comes back to its first point within this closes the perimeter.
constexpr double kCloseTolerance = 0.0005;
// Triangulation flags of the extension ring: no points inserted.
constexpr std::uint16_t kExtensionFlags = 64;

struct ExtensionGrade {
  CGeoTIN* tin;
  double grade; // GEO_UNSET: the grade of the region's own triangle
};

// The outward grade at a perimeter point: the given one, or the along-slope of the isolated
// triangle under the point in that bearing.
double extensionSlope(CGeoPoint& point, double bearing, void* data)
{
  auto* e = static_cast<ExtensionGrade*>(data);
  if (e->grade != GEO_UNSET)
    return e->grade;
  const std::uint32_t t = e->tin->Triangle(point, true);
  if (t == GEOTIN_NONE)
    return GEO_UNSET;
  double along, across;
  if (!e->tin->TriangleFastIntersection(t, bearing, along, across))
    return GEO_UNSET;
  return along;
}
} // namespace

bool CGeoTIN::IsolateSurfaceRegion(geo_nee& seed, double maxDeflection, double extensionDistance, double radius,
                                   double extensionGrade)
{
  EnsureTinQuadTree();
  AutoLock lock(*this);
  StopSurfaceIsolation();
  IsolateTrianglesWithContinuity(seed, maxDeflection, radius);
  if (SurfaceIsIsolated() && extensionDistance > 0) {
    CGeoPolyLine inner = m_isolatedPerimeter;
    CGeoPolyLine outer = m_isolatedPerimeter;
    ExtensionGrade grade{this, extensionGrade};
    outer.InflatePolygon(extensionDistance, kInflateStep, extensionSlope, &grade);
    outer.RemoveLoops();
    auto extension = std::make_unique<CGeoTIN>();
    geotin_Error error;
    if (extension->CreateRegion(outer) && extension->CreateHole(inner) &&
        extension->Triangulate(kExtensionFlags, 0.0, 0.0, &error)) {
      extension->RebuildTinQuadTree();
      m_extension = std::move(extension);
    }
  }
  return SurfaceIsIsolated();
}

void CGeoTIN::IsolateTrianglesWithContinuity(geo_nee& seed, double maxDeflection, double radius)
{
  AutoLock lock(*this);
  m_isolatedTriangles.clear();
  m_isolatedEdges.clear();
  m_isolationSeed.SetGrid(seed);
  const std::uint32_t t = Triangle(m_isolationSeed, false);
  if (t == GEOTIN_NONE)
    return;
  m_triangles[t].flags &= static_cast<std::uint16_t>(~GEOTIN_TRI_ISOLATED);
  m_maxDeflection = maxDeflection;
  m_isolationRadius = radius;
  SearchAndIsolateNeighborsWithContinuity(t, GEOTIN_NONE);
  CString line;
  line.Format(L"\n CGeoTIN::IsolateTrianglesWithContinuity edges (%d) triangles (%d)",
              static_cast<int>(m_isolatedEdges.size()), static_cast<int>(m_isolatedTriangles.size()));
  qelv_util::DebugOutput(line);
  BuildIsolatedRegionData();
}

void CGeoTIN::SearchAndIsolateNeighborsWithContinuity(std::uint32_t triangle, std::uint32_t edge)
{
  // Each frame is a triangle taken into the region and the next of its three edge slots to look
  // through; a step into a neighbour pushes a frame, and the starter resumes with its next slot
  // once the neighbour's frame is done, exactly as a recursive search would.
  struct Frame {
    std::uint32_t triangle;
    int slot;
  };
  std::vector<Frame> stack;
  geo_nee seed;
  m_isolationSeed.GetGrid(seed);
  const bool anyDistance = m_isolationRadius == GEO_UNSET;
  auto flagEdge = [&](std::uint32_t e) {
    m_edges[e].flags |= GEOTIN_EDGE_ISOLATION;
    m_isolatedEdges.push_back(e);
  };
  auto takes = [&](const geotin_Triangle& t) {
    if (t.flags & GEOTIN_TRI_DELETED)
      return false;
    bool near = anyDistance;
    for (int k = 0; k < 3; ++k) {
      if (t.edge[k] < m_edgeCount && (m_edges[t.edge[k]].flags & GEOTIN_EDGE_ISOLATION))
        return false;
      if (!near && t.point[k] < m_pointCount && geo_horz_dist(m_points[t.point[k]].nee, seed) <= m_isolationRadius)
        near = true;
    }
    return near;
  };
  // One step: takes the triangle, or marks the edge it was reached through as a bound.
  auto enter = [&](std::uint32_t t, std::uint32_t through) {
    geotin_Triangle& tri = m_triangles[t];
    if (tri.flags & GEOTIN_TRI_ISOLATED)
      return;
    if (takes(tri)) {
      tri.flags |= GEOTIN_TRI_ISOLATED;
      m_isolatedTriangles.push_back(t);
      stack.push_back(Frame{t, 0});
    } else if (through != GEOTIN_NONE) {
      flagEdge(through);
    }
  };
  if (triangle >= m_triangleCount)
    return;
  enter(triangle, edge);
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.slot == 3) {
      stack.pop_back();
      continue;
    }
    const std::uint32_t t = top.triangle;
    const std::uint32_t e = m_triangles[t].edge[top.slot++];
    if (e >= m_edgeCount)
      continue;
    const geotin_Edge& rec = m_edges[e];
    const std::uint32_t other = rec.triangle0 == t ? rec.triangle1 : rec.triangle0;
    // An edge without a live triangle on its far side bounds the region like an outer boundary.
    if ((rec.flags & GEOTIN_EDGE_BOUNDARY) || other >= m_triangleCount) {
      flagEdge(e);
    } else if (EdgeDeflection(e) < m_maxDeflection) {
      enter(other, e); // may push: `top` is not used after this
    } else {
      flagEdge(e);
    }
  }
}

void CGeoTIN::BuildIsolatedRegionData()
{
  AutoLock lock(*this);
  if (m_isolatedEdges.empty())
    return;
  m_isolatedPerimeter.Reset();
  std::set<std::uint32_t> visited;
  const std::uint32_t firstEdge = m_isolatedEdges.front();
  if (firstEdge >= m_edgeCount)
    return;
  const geotin_Edge& first = m_edges[firstEdge];
  std::vector<geo_nee> chain{m_points[first.point0].nee, m_points[first.point1].nee};
  std::uint32_t current = first.point1;
  visited.insert(firstEdge);
  CGeoPoint start(chain.front());
  for (;;) {
    const geo_nee& at = m_points[current].nee;
    TinQuadTree::Selection selection(*m_tinTree);
    selection.Select(at.east - kChainWindow, at.north + kChainWindow, at.east + kChainWindow, at.north - kChainWindow);
    std::uint32_t next = GEOTIN_NONE, nextEdge = GEOTIN_NONE;
    selection.ForEach(1, [&](std::uint32_t e) {
      if (next != GEOTIN_NONE || e >= m_edgeCount || visited.count(e))
        return;
      const geotin_Edge& rec = m_edges[e];
      if (!(rec.flags & GEOTIN_EDGE_ISOLATION))
        return;
      if (rec.point0 == current)
        next = rec.point1;
      else if (rec.point1 == current)
        next = rec.point0;
      else
        return;
      nextEdge = e;
    });
    if (next == GEOTIN_NONE)
      break;
    visited.insert(nextEdge);
    current = next;
    CGeoPoint p(m_points[current].nee);
    if (p.Is3DGridEqual(start, kCloseTolerance))
      break;
    chain.push_back(m_points[current].nee);
  }
  m_isolatedPerimeter.Set(chain.data(), static_cast<int>(chain.size()), 1);
}

void CGeoTIN::StopSurfaceIsolation()
{
  AutoLock lock(*this);
  m_extension.reset();
  for (std::uint32_t t : m_isolatedTriangles)
    if (t < m_triangleCount)
      m_triangles[t].flags &= static_cast<std::uint16_t>(~GEOTIN_TRI_ISOLATED);
  for (std::uint32_t e : m_isolatedEdges)
    if (e < m_edgeCount)
      m_edges[e].flags &= static_cast<std::uint16_t>(~GEOTIN_EDGE_ISOLATION);
  m_isolatedTriangles.clear();
  m_isolatedEdges.clear();
  m_isolatedPerimeter.Reset();
}

bool CGeoTIN::GetIsolatedRegionPerimeter(CGeoPolyLine& out)
{
  AutoLock lock(*this);
  out = m_isolatedPerimeter;
  return SurfaceIsIsolated();
}

void CGeoTIN::SelectIsolatedRegionTriangles()
{
  AutoLock lock(*this);
  for (std::uint32_t t : m_selectedTriangles)
    if (t < m_triangleCount)
      m_triangles[t].flags &= static_cast<std::uint16_t>(~GEOTIN_TRI_SELECTED);
  m_selectedTriangles = m_isolatedTriangles;
  for (std::uint32_t t : m_selectedTriangles)
    if (t < m_triangleCount)
      m_triangles[t].flags |= GEOTIN_TRI_SELECTED;
}

void CGeoTIN::SelectIsolatedRegionEdges()
{
  AutoLock lock(*this);
  for (std::uint32_t e : m_selectedEdges)
    if (e < m_edgeCount)
      m_edges[e].flags &= static_cast<std::uint16_t>(~GEOTIN_EDGE_SELECTED);
  m_selectedEdges.clear();
  for (std::uint32_t e : m_isolatedEdges) {
    if (e >= m_edgeCount)
      continue;
    m_edges[e].flags |= GEOTIN_EDGE_SELECTED;
    m_selectedEdges.push_back(e);
  }
}
