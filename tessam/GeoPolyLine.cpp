#include "tessam/GeoPolyLine.h"

#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kSpikeAngle = 0.0017453292519943296; // 0.1 degree
constexpr double kLoopTolerance = 0.001;
constexpr double kMatchTolerance = 0.0005;
} // namespace

CGeoPolyLine::CGeoPolyLine(const geo_nee* points, int count, int closed)
{
  Set(points, count, closed);
}

CGeoPolyLine::CGeoPolyLine(const std::vector<geo_nee>& points, int closed)
{
  Set(points.data(), static_cast<int>(points.size()), closed);
}

void CGeoPolyLine::Set(const geo_nee* points, int count, int closed)
{
  Reset();
  for (int i = 0; points && i < count; ++i)
    push_back(CGeoPoint(points[i]));
  m_closed = closed;
}

void CGeoPolyLine::Reset()
{
  RemoveAll();
  m_length = 0.0;
  m_closed = 0;
}

CGeoPolyLine& CGeoPolyLine::operator=(const CGeoPolyLine& other)
{
  if (this != &other) {
    Reset();
    CGeoPointArray::operator=(other);
    m_closed = other.m_closed;
    RecomputeExtents();
  }
  return *this;
}

CGeoPolyLine& CGeoPolyLine::operator=(const std::vector<CGeoPoint>& points)
{
  if (static_cast<const std::vector<CGeoPoint>*>(this) != &points) {
    Reset();
    CGeoPointArray::operator=(points);
  }
  return *this;
}

void CGeoPolyLine::Reverse()
{
  std::reverse(begin(), end());
  RecomputeExtents();
}

int CGeoPolyLine::SegmentCount() const
{
  const int n = GetSize();
  if (n < 2)
    return 0;
  return m_closed ? n : n - 1;
}

CGeoLine CGeoPolyLine::Segment(int k) const
{
  const int n = GetSize();
  return CGeoLine(GetAt(k), GetAt((k + 1) % n));
}

std::vector<geo_nee> CGeoPolyLine::GridPositions() const
{
  std::vector<geo_nee> out;
  out.reserve(size());
  for (const CGeoPoint& constPoint : static_cast<const std::vector<CGeoPoint>&>(*this)) {
    CGeoPoint p = constPoint;
    geo_nee g;
    out.push_back(p.GetGrid(g));
  }
  return out;
}

void CGeoPolyLine::RecomputeExtents()
{
  CGeoPointArray::RecomputeExtents();
  m_length = 0.0;
  const int segments = SegmentCount();
  for (int k = 0; k < segments; ++k) {
    const double d = Segment(k).GridHDistance();
    if (d != GEO_UNSET)
      m_length += d;
  }
}

double CGeoPolyLine::Length()
{
  if (m_extentsDirty)
    RecomputeExtents();
  return m_length;
}

void CGeoPolyLine::GridTransform(CGeo7PTrans& transformation)
{
  for (int i = 0; i < GetSize(); ++i) {
    CGeoPoint p = std::as_const(*this)[i];
    p.GridTransform(transformation);
    SetAt(i, p);
  }
}

double CGeoPolyLine::ClosedArea()
{
  const int n = GetSize();
  if (!m_closed || n < 3)
    return GEO_UNSET;
  const std::vector<geo_nee> pts = GridPositions();
  double m = 1e308;
  for (const geo_nee& p : pts)
    m = std::min(m, p.east);
  double sum = 0.0;
  for (int j = 0; j < n; ++j) {
    const int j1 = (j + 1) % n;
    sum += (pts[j].east + pts[j1].east - 2 * m) * (pts[j].north - pts[j1].north) * 0.5;
  }
  return std::fabs(sum);
}

CGeoPoint& CGeoPolyLine::GridHorzPoint(double distance, CGeoPoint& out)
{
  out.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
  if (distance < 0 || distance > m_length)
    return out;
  const int segments = SegmentCount();
  for (int k = 0; k < segments; ++k) {
    CGeoLine seg = Segment(k);
    const double len = seg.GridHDistance();
    if (len == GEO_UNSET)
      continue;
    if (distance < len)
      return seg.GridHorzPoint(distance, out);
    distance -= len;
  }
  return out;
}

int CGeoPolyLine::IsInside(CGeoPoint& point, double tolerance)
{
  if (!m_closed)
    return 0;
  const std::vector<geo_nee> pts = GridPositions();
  geo_nee x;
  point.GetGrid(x);
  const int n = static_cast<int>(pts.size());
  return tolerance == 0.0 ? geo_point_in_poly(n, pts.data(), &x)
                          : geo_point_in_poly_2(n, pts.data(), &x, tolerance);
}

int CGeoPolyLine::PolygonsOverlap(CGeoPolyLine* other, double tolerance)
{
  if (!m_closed || !other)
    return 0;
  const std::vector<geo_nee> mine = GridPositions();
  const std::vector<geo_nee> theirs = other->GridPositions();
  auto inside = [tolerance](const std::vector<geo_nee>& poly, const geo_nee& p) {
    const int n = static_cast<int>(poly.size());
    return tolerance == 0.0 ? geo_point_in_poly(n, poly.data(), &p)
                            : geo_point_in_poly_2(n, poly.data(), &p, tolerance);
  };
  for (const geo_nee& p : theirs)
    if (inside(mine, p))
      return 1;
  for (const geo_nee& p : mine)
    if (inside(theirs, p))
      return 1;
  return 0;
}

CGeoPoint& CGeoPolyLine::ClosestPointOnPolyline(CGeoPoint& point, CGeoPoint& out)
{
  double best = 2e100;
  CGeoPoint candidate;
  const int segments = SegmentCount();
  geo_nee x;
  point.GetGrid(x);
  for (int k = 0; k < segments; ++k) {
    CGeoLine seg = Segment(k);
    const double s = seg.GridStation(point);
    const double o = seg.GridOffset(point);
    if (s == GEO_UNSET || o == GEO_UNSET)
      continue;
    geo_nee end;
    if (s < 0) {
      const double d = geo_horz_dist(x, seg.StartPt().GetGrid(end));
      if (d < best) {
        best = d;
        candidate = seg.StartPt();
      }
    } else if (seg.GridHDistance() < s) {
      const double d = geo_horz_dist(x, seg.EndPt().GetGrid(end));
      if (d < best) {
        best = d;
        candidate = seg.EndPt();
      }
    } else if (std::fabs(o) < best) {
      best = std::fabs(o);
      seg.GridHorzPoint(s, candidate);
    }
  }
  if (candidate.Ok3DGrid())
    out = candidate;
  return out;
}

int CGeoPolyLine::FindPartial(CGeoPoint& a, CGeoPoint& b, CGeoPolyLine& out, double t)
{
  if (&out == this) {
    // The part would be written over the line it is read from: it is made apart, then taken.
    CGeoPolyLine part;
    const int found = FindPartial(a, b, part, t);
    out = part;
    return found;
  }
  out.Reset();
  const int n = GetSize();
  const int segments = SegmentCount();
  auto locate = [&](CGeoPoint& p, int& segment, double& along) {
    double before = 0.0;
    for (int k = 0; k < segments; ++k) {
      CGeoLine seg = Segment(k);
      const double len = seg.GridHDistance();
      const double o = seg.GridOffset(p);
      const double s = seg.GridStation(p);
      if (len != GEO_UNSET && o != GEO_UNSET && s != GEO_UNSET && std::fabs(o) <= t && s >= -t &&
          s <= len + t) {
        segment = k;
        along = before + s;
        return true;
      }
      if (len != GEO_UNSET)
        before += len;
    }
    return false;
  };
  int k = 0, j = 0;
  double dA = 0.0, dB = 0.0;
  if (!locate(a, k, dA))
    return 0;
  out.push_back(a);
  if (!locate(b, j, dB)) {
    out.Reset();
    return 0;
  }
  auto addFrom = [&](int first, int last) {
    for (int idx = first; idx <= last; ++idx) {
      CGeoPoint p = std::as_const(*this)[idx % n];
      if (idx == first && p.Is2DGridEqual(a, t))
        continue;
      out.push_back(p);
    }
  };
  if (dB < dA && m_closed)
    addFrom(k + 1, j + n);
  else if (dB > dA)
    addFrom(k + 1, j);
  CGeoPoint last = std::as_const(out)[out.GetUpperBound()];
  if (last.Is2DGridEqual(b, t))
    out.SetAt(out.GetUpperBound(), b);
  else
    out.push_back(b);
  return 1;
}

void CGeoPolyLine::RemoveLoops()
{
  if (GetSize() < 3)
    return;
  int k = 2;
  while (k < GetSize() - 1) {
    const CGeoPointArray& pts = *this;
    CGeoLine cur(pts[k], pts[k + 1]);
    CGeoLine back(pts[k], pts[k - 1]);
    const double len = cur.GridHDistance();
    const double divergence = cur.GridDivergence(back);
    if ((len != GEO_UNSET && len < 0.001) || (divergence != GEO_UNSET && divergence < kSpikeAngle)) {
      RemoveAt(k, 1);
      continue;
    }
    bool cut = false;
    // On a closed line whose last vertex repeats the first, the last segment meets the first
    // there as the closing joint, not as a loop.
    CGeoPoint end = pts[k + 1], first = pts[0];
    const bool joint = m_closed && k + 2 == GetSize() && end.Is2DGridEqual(first, kMatchTolerance);
    for (int n = k - 2; n >= (joint ? 1 : 0); --n) {
      CGeoLine earlier(pts[n], pts[n + 1]);
      double station = 0.0;
      CGeoPoint p;
      if (cur.Intersection(earlier, station, p, kLoopTolerance)) {
        SetAt(n + 1, p);
        RemoveAt(n + 2, k - n - 1);
        k = n + 2;
        cut = true;
        break;
      }
    }
    if (!cut)
      ++k;
  }
  RecomputeExtents();
}

void CGeoPolyLine::Densify(double step)
{
  if (!(step > 0.0) || GetSize() < 2)
    return; // only a positive step has a meaning
  CGeoPointArray dense;
  const int segments = SegmentCount();
  for (int k = 0; k < segments; ++k) {
    CGeoLine seg = Segment(k);
    dense.push_back(seg.StartPt());
    const double len = seg.GridHDistance();
    if (len == GEO_UNSET)
      continue;
    for (double pos = step; pos < len - step; pos += step) {
      CGeoPoint p;
      dense.push_back(seg.GridHorzPoint(pos, p));
    }
  }
  if (!m_closed)
    dense.push_back(std::as_const(*this)[GetUpperBound()]);
  Copy(dense);
}

int CGeoPolyLine::AddSegment(CGeoLine& line)
{
  if (m_closed)
    return 0;
  CGeoPoint& s = line.StartPt();
  CGeoPoint& e = line.EndPt();
  if (empty()) {
    push_back(s);
    push_back(e);
    return 1;
  }
  const int u = GetUpperBound();
  CGeoPoint first = std::as_const(*this)[0];
  CGeoPoint last = std::as_const(*this)[u];
  if (u > 0 && ((s.Is3DGridEqual(first, kMatchTolerance) && e.Is3DGridEqual(last, kMatchTolerance)) ||
                (s.Is3DGridEqual(last, kMatchTolerance) && e.Is3DGridEqual(first, kMatchTolerance)))) {
    m_closed = 1;
    return 1;
  }
  if (s.Is3DGridEqual(first, kMatchTolerance)) {
    InsertAt(0, e);
  } else if (e.Is3DGridEqual(first, kMatchTolerance)) {
    InsertAt(0, s);
  } else if (u == 0) {
    return 0;
  } else if (s.Is3DGridEqual(last, kMatchTolerance)) {
    push_back(e);
  } else if (e.Is3DGridEqual(last, kMatchTolerance)) {
    push_back(s);
  } else {
    return 0;
  }
  return 1;
}

std::uint16_t CGeoPolyLine::Intersection(CGeoLine& line, CGeoPointArray& out, double t)
{
  out.RemoveAll();
  struct Hit {
    CGeoPoint point;
    double station;
  };
  std::vector<Hit> hits;
  std::uint16_t result = 0;
  const int segments = SegmentCount();
  const int n = GetSize();
  geo_nee first;
  if (n > 0) {
    CGeoPoint p0 = std::as_const(*this)[0];
    p0.GetGrid(first);
  }
  for (int k = 0; k < segments; ++k) {
    CGeoLine seg = Segment(k);
    double station = 0.0;
    CGeoPoint p;
    const std::uint16_t c = seg.Intersection(line, station, p, t);
    if (k > 0 && c && station < t)
      continue; // already reported at the end of the previous segment
    // The segment of a closed line that ends on the first vertex (the closing one, or the one
    // before a last vertex repeating the first) leaves a crossing there to segment 0.
    geo_nee end;
    if (m_closed && k > 0 && nee_equal(seg.EndPt().GetGrid(end), first)) {
      geo_nee g;
      if (!c || nee_equal(p.GetGrid(g), first))
        continue;
    }
    if (!c)
      continue;
    result |= c;
    double stationOnLine = 0.0;
    CGeoPoint scratch;
    line.Intersection(seg, stationOnLine, scratch, t);
    if (!std::isfinite(stationOnLine))
      stationOnLine = 1e308; // sorts after every real station
    hits.push_back({p, stationOnLine});
  }
  std::stable_sort(hits.begin(), hits.end(),
                   [](const Hit& a, const Hit& b) { return a.station < b.station; });
  for (const Hit& h : hits)
    out.push_back(h.point);
  return result;
}

void CGeoPolyLine::InflatePolygon(double distance, double step, SlopeCallback slope, void* data)
{
  InflateOrDeflate(distance, step, slope, data, true);
}

void CGeoPolyLine::DeflatePolygon(double distance, double step, SlopeCallback slope, void* data)
{
  InflateOrDeflate(distance, step, slope, data, false);
}

void CGeoPolyLine::InflateOrDeflate(double distance, double step, SlopeCallback slope, void* data,
                                    bool inflate)
{
  if (!m_closed || GetSize() < 3)
    return;
  // The side is probed beside the first segment longer than the rounding of its coordinates: one
  // of no length (a vertex repeated) has north as its bearing, whatever way the outline runs.
  auto hasLength = [](CGeoLine& line) {
    CGeoPoint& a = line.StartPt();
    const double magnitude = std::max({1.0, std::fabs(a.Northing()), std::fabs(a.Easting())});
    return line.GridHDistance() > 1e-12 * magnitude;
  };
  CGeoLine first = Segment(0);
  for (int k = 1; k < SegmentCount() && !hasLength(first); ++k)
    first = Segment(k);
  CGeoPoint probe;
  first.GridHorzOffsetPoint(first.GridHDistance() * 0.5, 0.001, probe, 0.0);
  const bool inside = IsInside(probe, 0.0) != 0;
  const double x = std::fabs(distance);
  if (inflate)
    Offset(inside ? -x : x, step, slope, data);
  else
    Offset(inside ? x : -x, step, slope, data);
}
