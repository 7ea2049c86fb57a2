#include "tessam/GeoCutFillTIN.h"

#include "tessam/GeoPlane.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoSection.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/ProgressBar.h"
#include "tessam/road/GeoRoad.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr char kCutFillSignature[] = "Halvex CF3";
constexpr double kUniqueTolerance = 1e-8;
constexpr double kSmallestDrapedArea = 0.001;

bool Valid(const geotin_Point& p)
{
  return (p.status & CGeoCutFillTIN::kValidPoint) != 0;
}

// The point on a-b where the value (elev) reaches zero, in plan.
geo_nee ZeroCrossing(const geo_nee& h, const geo_nee& o)
{
  const double t = h.elev / (h.elev - o.elev);
  return geo_nee{h.north + t * (o.north - h.north), h.east + t * (o.east - h.east), 0.0};
}

void Report(geotin_ProgressCallback progress, void* context, double percent)
{
  if (progress)
    progress(context, percent);
}

// The surface's child as a TIN: the TIN itself, or a converted plane or road held in owned.
CGeoTIN* SurfaceAsTIN(CGeoSurface* surface, std::unique_ptr<CGeoTIN>& owned)
{
  CGeoSurfaceImpl* child = surface->Child();
  switch (surface->Type()) {
  case geosurf_TIN:
  case geosurf_CutFillTIN:
    return static_cast<CGeoTIN*>(child);
  case geosurf_Plane:
    owned = std::make_unique<CGeoTIN>();
    return CGeoSurface::ConvertPlaneToTin(static_cast<CGeoPlane*>(child), owned.get()) ? owned.get() : nullptr;
  case geosurf_Road:
    owned = std::make_unique<CGeoTIN>();
    return CGeoSurface::ConvertRoadToTin(static_cast<CGeoRoad*>(child), owned.get()) ? owned.get() : nullptr;
  default:
    return nullptr;
  }
}

// The TIN's elevation at a plan position interpolated from the vertices of the triangle found,
// in double precision (the triangle planes the evaluator keeps are single precision);
// GEO_UNSET where the TIN has none. On an outline, where no triangle is found, the evaluator's
// robust elevation answers.
double ExactElevation(CGeoTINIterator& it, CGeoTIN* tin, double north, double east)
{
  CGeoPoint at(north, east, 0.0);
  std::uint32_t triangle = GEOTIN_NONE;
  const double z = it.Elevation(at, &triangle);
  if (z == GEO_UNSET || triangle >= tin->NumberOfTriangles())
    return it.RobustElevation(at);
  const std::uint32_t* v = tin->NthTriangle(triangle)->point;
  const std::uint32_t n = tin->NumberOfPoints();
  if (v[0] >= n || v[1] >= n || v[2] >= n)
    return z;
  const geo_nee &a = tin->NthPoint(v[0])->nee, &b = tin->NthPoint(v[1])->nee, &c = tin->NthPoint(v[2])->nee;
  const double det = (b.east - a.east) * (c.north - a.north) - (c.east - a.east) * (b.north - a.north);
  if (det == 0)
    return z;
  const double wb = ((east - a.east) * (c.north - a.north) - (c.east - a.east) * (north - a.north)) / det;
  const double wc = ((b.east - a.east) * (north - a.north) - (east - a.east) * (b.north - a.north)) / det;
  return a.elev + wb * (b.elev - a.elev) + wc * (c.elev - a.elev);
}

bool IsUnboundedPlane(CGeoSurface* surface)
{
  return surface->Type() == geosurf_Plane &&
         static_cast<CGeoPlane*>(surface->Child())->Perimeter().GetSize() == 0;
}

// The surface whose lock a build takes while it reads it (none for a null surface).
CGeoSurfaceImpl* SurfaceOf(CGeoSurface* surface)
{
  return surface ? surface->Child() : nullptr;
}

} // namespace

int geocutfill_GetInternalName(const wchar_t* path, CString& name)
{
  CString description;
  return geotin_ReadInternalName(path, kCutFillSignature, name, description);
}

// ----- Life cycle ----------------------------------------------------------------------------------

CGeoCutFillTIN::CGeoCutFillTIN()
{
  SetSignature(kCutFillSignature);
}

CGeoCutFillTIN::CGeoCutFillTIN(const CGeoCutFillTIN& other)
    : CGeoTIN(other), m_design(other.m_design), m_existing(other.m_existing), m_progress(other.m_progress),
      m_cutVolume(other.m_cutVolume), m_fillVolume(other.m_fillVolume), m_balancedVolume(other.m_balancedVolume)
{
  SetSignature(kCutFillSignature);
}

CGeoCutFillTIN& CGeoCutFillTIN::operator=(const CGeoCutFillTIN& other)
{
  if (this == &other)
    return *this;
  CGeoTIN::operator=(other);
  m_design = other.m_design;
  m_existing = other.m_existing;
  m_progress = other.m_progress;
  m_cutVolume = other.m_cutVolume;
  m_fillVolume = other.m_fillVolume;
  m_balancedVolume = other.m_balancedVolume;
  return *this;
}

CGeoCutFillTIN& CGeoCutFillTIN::operator=(const CGeoTIN& other)
{
  if (this == &other)
    return *this;
  CGeoTIN::operator=(other);
  CalcVolumes();
  return *this;
}

int CGeoCutFillTIN::Read(const wchar_t* path, geotin_Error* error, geotin_ProgressCallback progress, void* userData)
{
  const int ok = CGeoTIN::Read(path, error, progress, userData);
  if (ok)
    CalcVolumes();
  return ok;
}

double CGeoCutFillTIN::NthPointSeparation(std::uint32_t n) const
{
  if (n >= NumberOfPoints() || !Valid(*NthPoint(n)))
    return GEO_UNSET;
  return NthPoint(n)->nee.elev;
}

// ----- Volumes -------------------------------------------------------------------------------------

void CGeoCutFillTIN::SplitTriangle(const geo_nee& a, const geo_nee& b, const geo_nee& c, double& v, double& w,
                                   bool& mixed)
{
  v = geo_triangle_area(a, b, c) * (a.elev + b.elev + c.elev) / 3.0;
  const bool na = a.elev < 0, nb = b.elev < 0, nc = c.elev < 0;
  mixed = !(na == nb && nb == nc);
  w = v;
  if (!mixed)
    return;
  // h is the vertex whose sign differs from the other two.
  const geo_nee *h, *o1, *o2;
  if (na == nb) {
    h = &c, o1 = &a, o2 = &b;
  } else if (na == nc) {
    h = &b, o1 = &a, o2 = &c;
  } else {
    h = &a, o1 = &b, o2 = &c;
  }
  const geo_nee x1 = ZeroCrossing(*h, *o1), x2 = ZeroCrossing(*h, *o2);
  w = geo_triangle_area(*h, x1, x2) * h->elev / 3.0;
}

void CGeoCutFillTIN::CalcVolumes()
{
  AutoLock lock(*this);
  double cut = 0, fill = 0, balanced = 0;
  const std::uint32_t points = NumberOfPoints();
  for (std::uint32_t t = 0; t < NumberOfTriangles(); ++t) {
    // A deleted triangle keeps its corners until the TIN is written; it covers nothing.
    if (NthTriangle(t)->flags & GEOTIN_TRI_DELETED)
      continue;
    const std::uint32_t* p = NthTriangle(t)->point;
    if (p[0] >= points || p[1] >= points || p[2] >= points)
      continue;
    const geotin_Point &a = *NthPoint(p[0]), &b = *NthPoint(p[1]), &c = *NthPoint(p[2]);
    if (!Valid(a) || !Valid(b) || !Valid(c))
      continue;
    double v, w;
    bool mixed;
    SplitTriangle(a.nee, b.nee, c.nee, v, w, mixed);
    if (!mixed) {
      (a.nee.elev >= 0 ? cut : fill) += v;
    } else if (w < 0) {
      fill += w;
      cut += v - w;
    } else {
      cut += w;
      fill += v - w;
    }
    balanced += v;
  }
  m_cutVolume = cut;
  m_fillVolume = std::fabs(fill);
  m_balancedVolume = balanced;
}

double CGeoCutFillTIN::CutVolRatio(const geo_nee& a, const geo_nee& b, const geo_nee& c)
{
  double v, w;
  bool mixed;
  SplitTriangle(a, b, c, v, w, mixed);
  if (v == 0)
    return -1.0;
  const double rest = std::fabs(v - w), part = std::fabs(w);
  if (part + rest == 0)
    return -1.0;
  return w < 0 ? rest / (part + rest) : part / (part + rest);
}

// ----- Building ------------------------------------------------------------------------------------

void CGeoCutFillTIN::FinishValues(bool rebuildIndex, geotin_ProgressCallback progress, void* context, double from)
{
  if (rebuildIndex) {
    RebuildPointQuadTree();
    Report(progress, context, from);
    const std::uint32_t n = NumberOfTriangles();
    for (std::uint32_t t = 0; t < n; ++t) {
      UpdatePlaneEquation(NthTriangle(t));
      Report(progress, context, from + (100.0 - from) * (t + 1) / n);
    }
  }
  MarkDerivedData();
  UpdateIteratorSessionToken();
  CalcVolumes();
}

int CGeoCutFillTIN::SetCutFillSurfaces(CGeoSurface* design, CGeoSurface* existing, bool copy)
{
  if (!design || !existing || design->Type() != geosurf_Plane || existing->Type() != geosurf_TIN ||
      !design->IsAUsefulSurface() || !existing->IsAUsefulSurface())
    return 0;
  PairLock locks(SurfaceOf(existing), SurfaceOf(design));
  auto* tin = static_cast<CGeoTIN*>(existing->Child());
  if (copy)
    CGeoTIN::operator=(*tin);
  if (NumberOfPoints() <= 2)
    return 0;
  m_design = design;
  m_existing = existing;
  double a, b, c, d;
  static_cast<CGeoPlane*>(design->Child())->GetPlaneParameters(a, b, c, d);
  if (c != GEO_UNSET && c != 0) {
    AutoLock lock(*this);
    for (std::uint32_t i = 0; i < NumberOfPoints(); ++i) {
      geotin_Point& p = *NthPoint(i);
      if (Valid(p))
        p.nee.elev += (a * p.nee.east + b * p.nee.north + d) / c;
    }
  }
  FinishValues(true, nullptr, nullptr, 0);
  return 1;
}

int CGeoCutFillTIN::SetSurfaces(CGeoSurface* design, CGeoSurface* existing, CProgressCtrl* progress, bool quick,
                                geotin_Error* error)
{
  if (!design || !existing)
    return 0;
  m_progress = progress;
  geo_SetBarRange(progress, 0, 100);
  m_existing = existing;
  m_design = design;
  Reset();
  if (IsUnboundedPlane(design) && IsUnboundedPlane(existing))
    return 0;
  PairLock locks(SurfaceOf(existing), SurfaceOf(design));
  CGeoSurfaceIterator designIt, existingIt;
  designIt.Set(design);
  existingIt.Set(existing);
  Report(&geo_ProgressToBar, progress, 0);

  // An unbounded plane on either side: the other surface's points keep their places and only
  // their values change.
  const bool designUnbounded = IsUnboundedPlane(design);
  if (designUnbounded || IsUnboundedPlane(existing)) {
    std::unique_ptr<CGeoTIN> converted;
    CGeoTIN* source = SurfaceAsTIN(designUnbounded ? existing : design, converted);
    if (!source)
      return 0;
    CGeoTIN::operator=(*source);
    CGeoSurfaceIterator& plane = designUnbounded ? designIt : existingIt;
    {
      AutoLock lock(*this);
      const std::uint32_t n = NumberOfPoints();
      for (std::uint32_t i = 0; i < n; ++i) {
        geotin_Point& p = *NthPoint(i);
        if (!Valid(p))
          continue;
        CGeoPoint at(p.nee.north, p.nee.east, 0.0);
        const double z = plane.FastElevation(at);
        if (z != GEO_UNSET)
          p.nee.elev = designUnbounded ? p.nee.elev - z : z - p.nee.elev;
        if (progress && (i % 1024 == 0 || i + 1 == n))
          geo_ProgressToBar(progress, 50.0 * (i + 1) / n);
      }
    }
    FinishValues(!(designUnbounded && quick), &geo_ProgressToBar, progress, 50.0);
    return 1;
  }

  std::unique_ptr<CGeoTIN> convertedDesign, convertedExisting;
  CGeoTIN* designTIN = SurfaceAsTIN(design, convertedDesign);
  CGeoTIN* existingTIN = SurfaceAsTIN(existing, convertedExisting);
  if (!designTIN || !existingTIN)
    return 0;
  return SetTINs(designTIN, existingTIN, &geo_ProgressToBar, progress, error);
}

namespace {

// A break line of one source TIN on its way into the cut/fill TIN: the new indices of its ends
// (GEOTIN_NONE while unknown) and, for an end that never got a point, its position in the source.
struct PendingLink {
  std::uint32_t from, to;
  geo_nee awaited;
  CGeoTIN* otherTIN; // the TIN the missing end lay outside of
};

// The indices the queued points got in the TIN: one after another from `first`, unless the TIN
// merged some of them with points it held (then each is looked up by position).
void ResolveQueued(CGeoTIN& tin, std::uint32_t first, const std::vector<geo_nee>& queue,
                   std::vector<std::uint32_t>& indices)
{
  indices.resize(queue.size());
  const bool direct = tin.NumberOfPoints() == first + queue.size();
  for (std::size_t i = 0; i < queue.size(); ++i) {
    if (direct) {
      indices[i] = first + static_cast<std::uint32_t>(i);
      continue;
    }
    CGeoPoint at(queue[i]);
    indices[i] = tin.ClosestPointWithinTolerance(at, 0.0, 1);
  }
}

// Adds the queued points in one call; false when the point table cannot grow.
bool AddQueued(CGeoTIN& tin, const std::vector<geo_nee>& queue, std::vector<std::uint32_t>& indices,
               geotin_Error* error)
{
  const std::uint32_t first = tin.NumberOfPoints();
  if (!queue.empty() && !tin.AddPoints(static_cast<std::uint32_t>(queue.size()), queue.data(), error, 1))
    return false;
  ResolveQueued(tin, first, queue, indices);
  return true;
}

// The break lines of a source TIN by the cut/fill indices of their ends (index[i] for source
// point i, GEOTIN_NONE for a point left out). Both ends known: a complete link; one: a pending
// link that remembers where the other end lies; none: nothing.
void CollectLinks(CGeoTIN* source, CGeoTIN* other, const std::vector<std::uint32_t>& index,
                  std::vector<PendingLink>& links)
{
  for (std::uint32_t s = 0; s < source->NumberOfLineSegments(); ++s) {
    const geotin_LineSegment& seg = *source->NthSegment(s);
    if (seg.marker != geotin_BreakLine || seg.point0 >= index.size() || seg.point1 >= index.size())
      continue;
    const std::uint32_t a = index[seg.point0], b = index[seg.point1];
    if (a == GEOTIN_NONE && b == GEOTIN_NONE)
      continue;
    if (a != GEOTIN_NONE && b != GEOTIN_NONE)
      links.push_back({a, b, {}, nullptr});
    else if (a != GEOTIN_NONE)
      links.push_back({a, GEOTIN_NONE, source->NthPoint(seg.point1)->nee, other});
    else
      links.push_back({b, GEOTIN_NONE, source->NthPoint(seg.point0)->nee, other});
  }
}

} // namespace

void CGeoCutFillTIN::DrapeTINBoundary(CGeoTINIterator& /*owner*/, CGeoTINIterator& other, int ownerFlag,
                                      CGeoPolyLine& polygon, geotin_ProgressCallback progress, void* context,
                                      double& percent, double step)
{
  // The polygon's vertices carry the owning TIN's elevations; between them it is planar.
  const int n = polygon.GetSize();
  std::uint32_t previous = GEOTIN_NONE;
  for (int k = 0; k < n; ++k) {
    geo_nee p, q;
    polygon[k].GetGrid(p);
    polygon[(k + 1) % n].GetGrid(q);
    const double bearing = geo_grid_bearing(p, q);
    const double vangle = geo_gradient(p, q);
    CGeoSection section(p, q);
    other.RobustSection(section);

    // The value of a section point: the other surface there against the owning edge's own
    // elevation at that distance, always existing − design.
    auto add = [&](int i) {
      geo_nee at, own;
      section.GetNthSegmentPoint(i, at);
      geo_grid_follow(p, bearing, section.NthStation(i), vangle, own);
      // The other surface's elevation in double precision (the section's end point comes from
      // the single-precision triangle plane).
      const double exact = other.Surface() ? ExactElevation(other, other.Surface(), at.north, at.east) : GEO_UNSET;
      const double there = exact == GEO_UNSET ? at.elev : exact;
      const double value = ownerFlag == 0 ? there - own.elev : own.elev - there;
      const std::uint32_t added = AddUniquePoint(geo_nee{at.north, at.east, value}, kUniqueTolerance);
      if (added == GEOTIN_NONE)
        return;
      if (section.NthUserDWORD(i) == 0 && previous != GEOTIN_NONE && previous != added)
        m_boundaryEdges.emplace_back(previous, added);
      previous = added;
    };
    // Crossings of the other TIN's boundary edges are passed over in runs; of each run the
    // first (where the edge leaves the other TIN) and the last (where it comes back) are added.
    int firstPassed = -1, lastPassed = -1;
    auto endRun = [&]() {
      if (firstPassed >= 0)
        add(firstPassed);
      if (lastPassed > firstPassed)
        add(lastPassed);
      firstPassed = lastPassed = -1;
    };
    for (int i = 0; i < section.NumberOfSegments(); ++i) {
      if (section.NthElevation(i) == GEO_UNSET)
        continue;
      if (section.NthUserDWORD(i) == GEOTIN_EDGE_BOUNDARY) {
        if (firstPassed < 0)
          firstPassed = i;
        lastPassed = i;
        continue;
      }
      endRun();
      add(i);
    }
    endRun();
    percent += step;
    Report(progress, context, percent);
  }
}

int CGeoCutFillTIN::SetTINs(CGeoTIN* design, CGeoTIN* existing, geotin_ProgressCallback progress, void* context,
                            geotin_Error* error)
{
  if (!design || !existing)
    return 0;
  CGeoTINIterator a(design, 0.0), b(existing, 0.0);
  std::vector<geo_nee> queue;
  std::vector<std::uint32_t> added;
  std::vector<PendingLink> links;

  // 1. The existing TIN's points where the design has an elevation.
  Report(progress, context, 0);
  std::vector<std::uint32_t> existingIndex(existing->NumberOfPoints(), GEOTIN_NONE);
  std::vector<std::uint32_t> queuedFrom;
  for (std::uint32_t i = 0; i < existing->NumberOfPoints(); ++i) {
    const geotin_Point& p = *existing->NthPoint(i);
    if (!Valid(p))
      continue;
    const double z = ExactElevation(a, design, p.nee.north, p.nee.east);
    if (z == GEO_UNSET)
      continue;
    queuedFrom.push_back(i);
    queue.push_back(geo_nee{p.nee.north, p.nee.east, p.nee.elev - z});
  }
  if (!AddQueued(*this, queue, added, error))
    return 0;
  for (std::size_t k = 0; k < queuedFrom.size(); ++k)
    existingIndex[queuedFrom[k]] = added[k];
  CollectLinks(existing, design, existingIndex, links);
  Report(progress, context, 15);

  // 2. Each TIN's holes and regions draped over the other.
  const std::uint32_t outlineVertices = [&] {
    std::uint64_t count = 0;
    for (CGeoTIN* t : {design, existing}) {
      for (std::uint32_t k = 0; k < t->NumberOfHoles(); ++k)
        count += t->NthHole(k)->count;
      for (std::uint32_t k = 0; k < t->NumberOfRegions(); ++k)
        count += t->NthRegion(k)->count;
    }
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(count, 0xFFFFFFFFu));
  }();
  const double step = outlineVertices ? 55.0 / outlineVertices : 0.0;
  double percent = 15;
  m_boundaryEdges.clear();
  auto drape = [&](CGeoTIN* owner, CGeoTINIterator& ownerIt, CGeoTINIterator& otherIt, int ownerFlag) {
    for (int kind = 0; kind < 2; ++kind) {
      const std::uint32_t count = kind == 0 ? owner->NumberOfHoles() : owner->NumberOfRegions();
      for (std::uint32_t k = 0; k < count; ++k) {
        CGeoPolyLine polygon;
        if (!(kind == 0 ? owner->GetHole(k, polygon) : owner->GetRegion(k, polygon)))
          continue;
        if (std::fabs(polygon.ClosedArea()) <= kSmallestDrapedArea)
          continue;
        DrapeTINBoundary(ownerIt, otherIt, ownerFlag, polygon, progress, context, percent, step);
      }
    }
  };
  drape(design, a, b, 0);
  drape(existing, b, a, 1);
  m_boundaryEdges.clear();
  m_boundaryEdges.shrink_to_fit();
  Report(progress, context, 70);

  // 3. The design's points where the existing ground has an elevation; a point that coincides
  // with one already held is that point.
  std::vector<std::uint32_t> designIndex(design->NumberOfPoints(), GEOTIN_NONE);
  queue.clear();
  queuedFrom.clear();
  for (std::uint32_t i = 0; i < design->NumberOfPoints(); ++i) {
    const geotin_Point& p = *design->NthPoint(i);
    if (!Valid(p))
      continue;
    CGeoPoint at(p.nee.north, p.nee.east, 0.0);
    const std::uint32_t same = ClosestPointWithinTolerance(at, kUniqueTolerance, 1);
    if (same < NumberOfPoints()) {
      designIndex[i] = same;
      continue;
    }
    const double z = ExactElevation(b, existing, p.nee.north, p.nee.east);
    if (z == GEO_UNSET)
      continue;
    queuedFrom.push_back(i);
    queue.push_back(geo_nee{p.nee.north, p.nee.east, z - p.nee.elev});
  }
  Report(progress, context, 85);
  if (!AddQueued(*this, queue, added, error))
    return 0;
  for (std::size_t k = 0; k < queuedFrom.size(); ++k)
    designIndex[queuedFrom[k]] = added[k];
  CollectLinks(design, existing, designIndex, links);
  Report(progress, context, 90);

  // 4. A break line that leaves the other TIN ends where it crosses that TIN's outline, when a
  // point was draped there; each link with both ends becomes a break line.
  for (PendingLink& link : links) {
    if (link.to == GEOTIN_NONE)
      link.to = OutlineCrossingPoint(link.from, link.awaited, link.otherTIN);
    if (link.from != GEOTIN_NONE && link.to != GEOTIN_NONE && link.from != link.to)
      AddUniqueSegment(link.from, link.to, geotin_BreakLine);
  }

  // 5. Triangulate over the convex hull, then drop what lies outside either surface.
  if (NumberOfPoints() < 3 || !Triangulate(66, 0, 0, error))
    return 0;
  ClearSelection();
  for (std::uint32_t t = 0; t < NumberOfTriangles(); ++t) {
    const std::uint32_t* p = NthTriangle(t)->point;
    if (p[0] >= NumberOfPoints() || p[1] >= NumberOfPoints() || p[2] >= NumberOfPoints())
      continue;
    const geo_nee &x = NthPoint(p[0])->nee, &y = NthPoint(p[1])->nee, &z = NthPoint(p[2])->nee;
    CGeoPoint centroid((x.north + y.north + z.north) / 3, (x.east + y.east + z.east) / 3, 0.0);
    if (a.Elevation(centroid) == GEO_UNSET || b.Elevation(centroid) == GEO_UNSET)
      SelectedTriangles().push_back(t);
  }
  if (!SelectedTriangles().empty())
    DeleteSelectedTriangles();
  CalcVolumes();
  Report(progress, context, 100);
  return 1;
}

std::uint32_t CGeoCutFillTIN::OutlineCrossingPoint(std::uint32_t known, const geo_nee& missing, CGeoTIN* other)
{
  if (known >= NumberOfPoints() || !other)
    return GEOTIN_NONE;
  CGeoPolyLine outline;
  if (!other->GetRegion(0, outline) || outline.GetSize() < 2)
    return GEOTIN_NONE;
  const geo_nee from = NthPoint(known)->nee;
  CGeoLine line(from, missing);
  CGeoPointArray crossings;
  outline.Intersection(line, crossings, 1.0);
  const int count = crossings.GetSize();
  if (count == 0)
    return GEOTIN_NONE;
  const double length = geo_horz_dist(from, missing);
  auto distance = [&](int i) {
    geo_nee g;
    CGeoPoint crossing = std::as_const(crossings)[i];
    crossing.GetGrid(g);
    return geo_horz_dist(from, g);
  };
  // The first crossing strictly between the ends that is followed by one beyond the missing
  // end, else the last.
  int chosen = count - 1;
  for (int i = 0; i + 1 < count; ++i) {
    const double d = distance(i);
    if (d > 0 && d < length && distance(i + 1) > length) {
      chosen = i;
      break;
    }
  }
  CGeoPoint at = std::as_const(crossings)[chosen];
  return ClosestPointWithinTolerance(at, kUniqueTolerance, 1);
}

// ----- Iterator ------------------------------------------------------------------------------------

void CGeoCutFillTINIterator::SetTIN(CGeoCutFillTIN* tin)
{
  m_cutFill = tin;
  Set(tin);
}

double CGeoCutFillTINIterator::Separation(CGeoPoint& point)
{
  if (!m_cutFill)
    return GEO_UNSET;
  std::uint32_t triangle = GEOTIN_NONE;
  const double value = Elevation(point, &triangle);
  if (value == GEO_UNSET || triangle >= m_cutFill->NumberOfTriangles())
    return GEO_UNSET;
  for (std::uint32_t p : m_cutFill->NthTriangle(triangle)->point)
    if (p >= m_cutFill->NumberOfPoints() || !(m_cutFill->NthPoint(p)->status & CGeoCutFillTIN::kValidPoint))
      return GEO_UNSET;
  return value;
}
