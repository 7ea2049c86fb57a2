// Parts of a cut/fill TIN: a TIN cut to an outline (straight or following the surface), break
// lines split where a line crosses them, a TIN's elevations inside an outline, and holes and
// regions rebuilt from the boundary edges the draping recorded.
#include "tessam/GeoCutFillTIN.h"

#include "tessam/BorrowedSurface.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoSection.h"
#include "tessam/GeoSurface.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr double kUniqueTolerance = 1e-8;
constexpr double kCrossingTolerance = 1e-6;
constexpr double kAtSegmentEnd = 0.0005;

bool FollowsSurface(double elevation)
{
  return elevation == CGeoCutFillTIN::kFollowSurface || elevation == -CGeoCutFillTIN::kFollowSurface;
}

bool Finite(const geo_nee& p)
{
  return std::isfinite(p.north) && std::isfinite(p.east) && std::isfinite(p.elev);
}

} // namespace

// ----- Break lines ---------------------------------------------------------------------------------

int CGeoCutFillTIN::BreakLineInsertions(CGeoLine& line)
{
  AutoLock lock(*this);
  int insertions = 0;
  // A straight line crosses a straight break line once: only the break lines held at the start
  // are examined, each once, and the pieces a split makes are never split again. So the pass
  // ends whatever the numbers (a crossing that cannot be placed or that falls on an end point
  // is left alone).
  std::uint32_t remaining = NumberOfLineSegments();
  std::uint32_t i = 0;
  while (i < remaining && i < NumberOfLineSegments()) {
    const geotin_LineSegment seg = *NthSegment(i);
    if (seg.marker != geotin_BreakLine || seg.point0 >= NumberOfPoints() || seg.point1 >= NumberOfPoints()) {
      ++i;
      continue;
    }
    const geo_nee start = NthPoint(seg.point0)->nee, end = NthPoint(seg.point1)->nee;
    CGeoLine piece(start, end);
    double station = 0.0;
    CGeoPoint crossing;
    const std::uint16_t bits = piece.Intersection(line, station, crossing, kCrossingTolerance);
    geo_nee at;
    crossing.GetGrid(at);
    if (!(bits & CGeoLine::kCross) || !Finite(at)) {
      ++i;
      continue;
    }
    const bool atEnd = geo_horz_dist(at, start) < kAtSegmentEnd || geo_horz_dist(at, end) < kAtSegmentEnd;
    if ((bits & CGeoLine::kTouch) && atEnd)
      break; // the line meets this break line at one of its ends: the pass stops here
    const std::uint32_t added = AddUniquePoint(at, kUniqueTolerance);
    if (added == GEOTIN_NONE || added == seg.point0 || added == seg.point1) {
      ++i;
      continue;
    }
    DeleteNthSegment(i);
    --remaining;
    AddSegment(seg.point0, added, geotin_BreakLine);
    AddSegment(added, seg.point1, geotin_BreakLine);
    ++insertions;
  }
  return insertions;
}

// ----- Partial TINs --------------------------------------------------------------------------------

int CGeoCutFillTIN::PartialCutFillTIN(CGeoTIN* tin, CGeoPolyLine& outline, bool breakLines)
{
  if (!tin)
    return 0;
  AutoLock lock(*this);
  if (tin != this)
    CGeoTIN::operator=(*tin);
  const int n = outline.GetSize();
  if (n < 3 || NumberOfPoints() < 3)
    return 0;

  CGeoTINIterator it(this, 0.0);
  std::vector<std::uint32_t> loop;
  // Adds a point of the new outline (unless one lies within the tolerance) and marks it.
  auto append = [&](const geo_nee& p) {
    if (!Finite(p) || p.elev == GEO_UNSET)
      return;
    const std::uint32_t index = AddUniquePoint(p, kUniqueTolerance);
    if (index == GEOTIN_NONE)
      return;
    NthPoint(index)->status |= kOutlinePoint;
    if (loop.empty() || loop.back() != index)
      loop.push_back(index);
  };
  auto onSurface = [&](CGeoPoint& vertex) {
    geo_nee g;
    vertex.GetGrid(g);
    CGeoPoint plan(g.north, g.east, 0.0);
    g.elev = it.RobustElevation(plan);
    return g;
  };

  for (int k = 0; k < n; ++k) {
    CGeoPoint v = std::as_const(outline)[k];
    CGeoPoint w = std::as_const(outline)[(k + 1) % n];
    geo_nee gv, gw;
    v.GetGrid(gv);
    w.GetGrid(gw);
    if (FollowsSurface(gv.elev) && FollowsSurface(gw.elev)) {
      // The edge follows the surface: a point wherever it crosses a triangle edge.
      if (breakLines) {
        CGeoLine edge(gv, gw);
        BreakLineInsertions(edge);
      }
      const geo_nee from = onSurface(v), to = onSurface(w);
      CGeoSection section(from, to);
      it.RobustSection(section);
      append(from);
      for (int i = 0; i < section.NumberOfSegments(); ++i) {
        geo_nee p;
        if (section.GetNthSegmentPoint(i, p))
          append(p);
      }
    } else if (FollowsSurface(gv.elev)) {
      continue;
    } else if (v.Ok3DGrid()) {
      append(onSurface(v));
    }
  }
  // The outline is closed: its last point joins its first.
  while (loop.size() > 1 && loop.back() == loop.front())
    loop.pop_back();
  if (loop.size() < 3)
    return 0;

  // The new outline replaces the outer region.
  if (NumberOfRegions() > 0) {
    const geotin_Polygon& old = *NthRegion(0);
    const std::set<std::uint32_t> oldPoints(old.points, old.points + old.count);
    for (std::uint32_t s = NumberOfLineSegments(); s-- > 0;) {
      const geotin_LineSegment& seg = *NthSegment(s);
      if (seg.marker == geotin_RegionBoundary && (oldPoints.count(seg.point0) || oldPoints.count(seg.point1)))
        DeleteNthSegment(s);
    }
    DeleteNthRegion(0);
  }
  if (!CreateRegion(static_cast<std::uint32_t>(loop.size()), loop.data()))
    return 0;
  geotin_Error error = geotin_NoError;
  if (!Triangulate(64, 0, 0, &error))
    return 0;
  RebuildPointQuadTree();
  MaxMinNEE();
  MarkDerivedData();
  UpdateIteratorSessionToken();
  return 1;
}

int CGeoCutFillTIN::PartialCutFillTIN(CGeoSurface* design, CGeoSurface* existing, bool rebuild,
                                      bool breakLines)
{
  if (!design || !existing || design->Type() != geosurf_Plane || existing->Type() != geosurf_TIN)
    return 0;
  if (rebuild && (!design->IsAUsefulSurface() || !existing->IsAUsefulSurface()))
    return 0;
  auto* plane = static_cast<CGeoPlane*>(design->Child());
  auto* tin = static_cast<CGeoTIN*>(existing->Child());
  {
    AutoLock ground(*tin);
    if (!PartialCutFillTIN(tin, plane->Perimeter(), breakLines))
      return 0;
  }
  if (rebuild)
    return SetCutFillSurfaces(design, existing, false);
  CalcVolumes();
  return 1;
}

int CGeoCutFillTIN::PartialTIN(CGeoTIN* tin, CGeoPolyLine& outline, CProgressCtrl* progress)
{
  if (!tin)
    return 0;
  // The build starts by emptying this TIN: a call on itself works from a copy.
  std::unique_ptr<CGeoTIN> self;
  if (tin == this) {
    self = std::make_unique<CGeoTIN>(*tin);
    tin = self.get();
  }
  // A flat design at elevation 0 over the outline.
  auto flat = std::make_unique<CGeoTIN>();
  std::vector<std::uint32_t> loop;
  for (int k = 0; k < outline.GetSize(); ++k) {
    geo_nee g;
    CGeoPoint vertex = std::as_const(outline)[k];
    vertex.GetGrid(g);
    if (!std::isfinite(g.north) || !std::isfinite(g.east))
      continue;
    g.elev = 0.0;
    CGeoPoint at(g);
    if (flat->ClosestPointWithinTolerance(at, kUniqueTolerance, 1) != GEOTIN_NONE)
      continue;
    const std::uint32_t index = flat->AddUniquePoint(g, kUniqueTolerance);
    if (index != GEOTIN_NONE)
      loop.push_back(index);
  }
  geotin_Error error = geotin_NoError;
  if (loop.size() < 3 || !flat->CreateRegion(static_cast<std::uint32_t>(loop.size()), loop.data()) ||
      !flat->Triangulate(64, 0, 0, &error))
    return 0;
  CBorrowedSurface design(flat.get(), geosurf_TIN);
  CBorrowedSurface existing(tin, geosurf_TIN);
  const int result = SetSurfaces(design.get(), existing.get(), progress, false);
  // The two handles end with this call: the cut/fill TIN keeps no reference to them.
  m_design = m_existing = nullptr;
  return result;
}

// ----- Holes and regions from the draped boundary edges --------------------------------------------

void CGeoCutFillTIN::BuildCutFillHolesAndRegions()
{
  AutoLock lock(*this);
  // Each edge once, whichever way round it was recorded.
  std::set<std::pair<std::uint32_t, std::uint32_t>> seen;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
  for (const auto& [a, b] : m_boundaryEdges) {
    if (a == b || a >= NumberOfPoints() || b >= NumberOfPoints())
      continue;
    if (seen.insert({std::min(a, b), std::max(a, b)}).second)
      edges.emplace_back(a, b);
  }
  std::multimap<std::uint32_t, std::size_t> byEnd;
  for (std::size_t e = 0; e < edges.size(); ++e) {
    byEnd.emplace(edges[e].first, e);
    byEnd.emplace(edges[e].second, e);
  }
  // Chains the edges into closed loops; every edge is taken at most once, so this ends.
  std::vector<bool> used(edges.size(), false);
  std::vector<std::vector<std::uint32_t>> loops;
  for (std::size_t e = 0; e < edges.size(); ++e) {
    if (used[e])
      continue;
    used[e] = true;
    std::vector<std::uint32_t> loop{edges[e].first};
    const std::uint32_t first = edges[e].first;
    std::uint32_t current = edges[e].second;
    bool closed = false;
    while (!closed) {
      bool next = false;
      const auto [lo, hi] = byEnd.equal_range(current);
      for (auto it = lo; it != hi; ++it) {
        if (used[it->second])
          continue;
        used[it->second] = true;
        loop.push_back(current);
        const auto& edge = edges[it->second];
        current = edge.first == current ? edge.second : edge.first;
        next = true;
        break;
      }
      if (current == first)
        closed = true;
      else if (!next)
        break;
    }
    if (closed && loop.size() > 2)
      loops.push_back(std::move(loop));
  }
  // A loop inside an even number of the other loops is a region, inside an odd number a hole.
  std::vector<std::vector<geo_nee>> shapes(loops.size());
  for (std::size_t l = 0; l < loops.size(); ++l)
    for (std::uint32_t p : loops[l])
      shapes[l].push_back(NthPoint(p)->nee);
  for (std::size_t l = 0; l < loops.size(); ++l) {
    const std::uint32_t start = loops[l].front();
    int around = 0;
    for (std::size_t m = 0; m < loops.size(); ++m) {
      if (m == l || std::find(loops[m].begin(), loops[m].end(), start) != loops[m].end())
        continue;
      if (geo_point_in_poly(static_cast<int>(shapes[m].size()), shapes[m].data(), &shapes[l].front()))
        ++around;
    }
    const auto count = static_cast<std::uint32_t>(loops[l].size());
    if (around % 2 == 0)
      CreateRegion(count, loops[l].data());
    else
      CreateHole(count, loops[l].data());
  }
}
