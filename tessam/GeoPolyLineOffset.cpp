// Offsetting of polylines and merging of polygons that share a run of vertices.
#include "tessam/GeoPolyLine.h"

#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double kPi = std::numbers::pi;
// An angular step whose multiples never sweep past the turn would never end the arc.
constexpr int kMaxArcPoints = 4096;
constexpr double kMatchTolerance = 0.0005;

double OffsetBearing(CGeoLine& line, double d)
{
  return geo_normalised_bearing(line.GridAzimuth() + (d > 0 ? kPi / 2 : -kPi / 2));
}

double Signed(double g, double d)
{
  return d > 0 ? g : -g;
}

// True when a and b stand apart by more than the rounding of their coordinates. A vertex that
// repeats the one beside it (a closing vertex repeating the first, a point entered twice) makes a
// segment of no length, whose bearing is north whatever way the outline runs.
bool Apart(const CGeoPoint& constA, const CGeoPoint& constB)
{
  CGeoPoint a = constA, b = constB;
  if (!a.Ok2DGrid() || !b.Ok2DGrid())
    return true;
  const double magnitude = std::max({1.0, std::fabs(a.Northing()), std::fabs(a.Easting())});
  return std::hypot(b.Northing() - a.Northing(), b.Easting() - a.Easting()) > 1e-12 * magnitude;
}

// The nearest vertex before (step -1) or after (step 1) vertex i that stands apart from it, across
// the closing segment of a closed line; -1 when there is none.
int Neighbour(const CGeoPointArray& pts, int i, int step, bool closed)
{
  const int n = pts.GetSize();
  for (int k = 1; k < n; ++k) {
    int j = i + step * k;
    if (closed)
      j = (j % n + n) % n;
    else if (j < 0 || j >= n)
      return -1;
    if (Apart(pts[i], pts[j]))
      return j;
  }
  return -1;
}
} // namespace

void CGeoPolyLine::OffsetCorner(int i, double d, double step, SlopeCallback f, void* data, double& running,
                                CGeoPolyLine& q)
{
  const CGeoPointArray& pts = *this;
  const int n = GetSize();
  CGeoPoint vertex = pts[i];
  // The segments that meet at the vertex: those to the nearest vertices standing apart from it.
  const int before = Neighbour(pts, i, -1, m_closed != 0), after = Neighbour(pts, i, 1, m_closed != 0);
  CGeoLine r(pts[before >= 0 ? before : i == 0 ? n - 1 : i - 1], vertex);
  CGeoLine s(vertex, pts[after >= 0 ? after : (i + 1) % n]);
  auto appendOutgoingNormal = [&]() {
    if (f)
      running = f(s.StartPt(), OffsetBearing(s, d), data);
    CGeoPoint out;
    q.push_back(s.GridHorzOffsetPoint(0.0, d, out, Signed(running, d)));
  };
  double station = 0.0;
  CGeoPoint p;
  if (r.Intersection(s, station, p, 0.001) & CGeoLine::kOverlap) {
    appendOutgoingNormal();
    return;
  }
  const double turn = s.GridDivergenceClockwise(r);
  if (step == GEO_UNSET || (turn < kPi && d > 0) || (turn > kPi && d < 0)) {
    CGeoPoint a, b;
    CGeoLine rOff(r.GridHorzOffsetPoint(-1e10, d, a, 0.0), r.GridHorzOffsetPoint(1e10, d, b, 0.0));
    CGeoLine sOff(s.GridHorzOffsetPoint(-1e10, d, a, 0.0), s.GridHorzOffsetPoint(1e10, d, b, 0.0));
    CGeoPoint corner;
    if (!rOff.Intersection(sOff, station, corner, 0.0001))
      s.GridHorzOffsetPoint(0.0, d, corner, 0.0); // parallel offsets: the offset of the vertex itself
    if (f) {
      geo_nee v, c;
      vertex.GetGrid(v);
      corner.GetGrid(c);
      const double g = f(vertex, geo_grid_bearing(v, c), data);
      corner.AdjustGridElevation(geo_horz_dist(v, c) * std::tan(g));
    }
    q.push_back(corner);
    return;
  }
  const bool right = turn < kPi;
  const double a0 = geo_normalised_bearing(r.GridAzimuth() + (right ? -kPi / 2 : kPi / 2));
  const double limit = r.GridDivergence(s);
  double a = a0;
  for (int count = 0; count < kMaxArcPoints; ++count) {
    if (f)
      running = f(vertex, a, data);
    CGeoLine spoke(vertex, a, std::fabs(d), running);
    q.push_back(spoke.EndPt());
    a = geo_normalised_bearing(right ? a + step : a - step);
    if (!(geo_grid_divergence(a, a0) <= limit))
      break;
  }
  appendOutgoingNormal();
}

void CGeoPolyLine::Offset(double d, double step, SlopeCallback f, void* data)
{
  const int n = GetSize();
  if (n == 0)
    return;
  const CGeoPointArray& pts = *this;
  CGeoPolyLine q;
  double running = 0.0;
  for (int i = 0; i < n; ++i) {
    // An open line's ends, and a vertex that only repeats them, take the normal of the end segment.
    const int before = m_closed ? 0 : Neighbour(pts, i, -1, false);
    const int after = m_closed ? 0 : Neighbour(pts, i, 1, false);
    if (!m_closed && (i == 0 || (before < 0 && after >= 0))) {
      CGeoLine r(pts[i], pts[after >= 0 ? after : n == 1 ? 0 : 1]);
      const double g = f ? f(r.StartPt(), OffsetBearing(r, d), data) : 0.0;
      CGeoPoint out;
      q.push_back(r.GridHorzOffsetPoint(0.0, d, out, g));
    } else if (!m_closed && (i == n - 1 || after < 0)) {
      CGeoLine s(pts[before >= 0 ? before : n - 2], pts[i]);
      if (f)
        running = f(s.EndPt(), OffsetBearing(s, d), data);
      CGeoPoint out;
      q.push_back(s.GridHorzOffsetPoint(s.GridHDistance(), d, out, Signed(running, d)));
    } else {
      OffsetCorner(i, d, step, f, data, running, q);
    }
  }
  q.m_closed = m_closed;
  *this = q;
}

int CGeoPolyLine::MergePolygons(const CGeoPolyLine& constA, const CGeoPolyLine& constB)
{
  if (constA.GetSize() <= 2 || constB.GetSize() <= 2 || !constA.m_closed || !constB.m_closed)
    return 0;
  std::vector<CGeoPoint> a(constA.begin(), constA.end());
  std::vector<CGeoPoint> b(constB.begin(), constB.end());
  auto shared = [](std::vector<CGeoPoint>& mine, std::vector<CGeoPoint>& other) {
    std::vector<int> idx;
    for (int i = 0; i < static_cast<int>(mine.size()); ++i)
      for (CGeoPoint& o : other)
        if (mine[i].Is2DGridEqual(o, kMatchTolerance)) {
          idx.push_back(i);
          break;
        }
    return idx;
  };
  const std::vector<int> sharedA = shared(a, b);
  const std::vector<int> sharedB = shared(b, a);
  if (sharedA.size() <= 1 || sharedB.size() <= 1)
    return 0;
  auto unsharedPart = [](const std::vector<CGeoPoint>& pts, const std::vector<int>& idx) {
    const int n = static_cast<int>(pts.size());
    const int count = static_cast<int>(idx.size());
    std::vector<CGeoPoint> part;
    int from = idx.back(), to = idx.front() + n;
    if (idx.back() - idx.front() != count - 1) {
      int k = 0;
      while (k + 1 < count && idx[k + 1] == idx[k] + 1)
        ++k;
      from = idx[k];
      to = k + 1 < count ? idx[k + 1] : idx[k];
    }
    for (int i = from; i <= to; ++i)
      part.push_back(pts[i % n]);
    return part;
  };
  std::vector<CGeoPoint> partA = unsharedPart(a, sharedA);
  std::vector<CGeoPoint> partB = unsharedPart(b, sharedB);
  Reset();
  for (const CGeoPoint& p : partA)
    push_back(p);
  if (partA.front().Is2DGridEqual(partB.front(), kMatchTolerance))
    std::reverse(partB.begin(), partB.end());
  const std::size_t start = partB.front().Is2DGridEqual(partA.back(), kMatchTolerance) ? 1 : 0;
  for (std::size_t i = start; i + 1 < partB.size(); ++i)
    push_back(partB[i]);
  m_closed = 1;
  RecomputeExtents();
  return 1;
}
