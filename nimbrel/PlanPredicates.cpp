#include "nimbrel/PlanPredicates.h"

#include <cmath>

namespace Nimbrel::plan {

namespace {

// A point in plan: x = easting, z = northing.
struct P2 {
  double x;
  double z;
};

P2 Plan(const Vector& v)
{
  return {v.X, v.Z};
}

// The plan length of (dx, dz): the plain square root, and the overflow-safe form only where that
// one overflows or underflows.
double Length(double dx, double dz)
{
  const double length = std::sqrt(dx * dx + dz * dz);
  return std::isfinite(length) && length > 1e-150 ? length : std::hypot(dx, dz);
}

bool SamePoint(const Vector& a, const Vector& b)
{
  return a.equals(b, kCornerTolerance) || (a.X == b.X && a.Z == b.Z);
}

// The unit normal (left of the direction p -> q) and the length of the edge; length 0 for a
// zero-length edge.
struct Edge {
  P2 from;
  double nx, nz; // unit normal
  double dx, dz; // unit direction
  double length;
};

Edge MakeEdge(P2 p, P2 q)
{
  const double dx = q.x - p.x, dz = q.z - p.z;
  const double length = Length(dx, dz);
  if (length == 0.0)
    return {p, 0.0, 0.0, 0.0, 0.0, 0.0};
  return {p, -dz / length, dx / length, dx / length, dz / length, length};
}

double Side(const Edge& e, P2 p)
{
  return e.nx * (p.x - e.from.x) + e.nz * (p.z - e.from.z);
}

double Along(const Edge& e, P2 p)
{
  return e.dx * (p.x - e.from.x) + e.dz * (p.z - e.from.z);
}

// Every point lies more than the tolerance on the side of the edge given by sign (+1 left, -1
// right).
bool AllBeyond(const Edge& e, double sign, const P2* points, int count)
{
  for (int i = 0; i < count; ++i)
    if (!(sign * Side(e, points[i]) > kPlanTolerance))
      return false;
  return true;
}

// Every point lies beyond one end of the edge (along its direction) by more than the tolerance.
bool AllPastEnds(const Edge& e, const P2* points, int count)
{
  bool before = true, after = true;
  for (int i = 0; i < count; ++i) {
    const double t = Along(e, points[i]);
    before = before && t < -kPlanTolerance;
    after = after && t > e.length + kPlanTolerance;
  }
  return before || after;
}

// A segment separates the points when they all lie on one side of its line, or all past one of
// its ends.
bool SegmentSeparates(const Edge& e, const P2* points, int count)
{
  return AllBeyond(e, 1.0, points, count) || AllBeyond(e, -1.0, points, count) ||
         AllPastEnds(e, points, count);
}

// The square's outer sides separate the points.
bool SquareSeparates(const Square& s, const P2* points, int count)
{
  bool left = true, right = true, below = true, above = true;
  for (int i = 0; i < count; ++i) {
    left = left && points[i].x < s.left - kPlanTolerance;
    right = right && points[i].x > s.right + kPlanTolerance;
    below = below && points[i].z < s.bottom - kPlanTolerance;
    above = above && points[i].z > s.top + kPlanTolerance;
  }
  return left || right || below || above;
}

// The triangle's outer sides separate the points. An edge with the third corner on its line
// has no outer side: both of its sides are tried. The longest edge's ends separate too (the other
// corners project between them).
bool TriangleSeparates(const P2 corners[3], const P2* points, int count)
{
  int longest = 0;
  double longestLength = -1.0;
  for (int i = 0; i < 3; ++i) {
    const Edge e = MakeEdge(corners[i], corners[(i + 1) % 3]);
    if (e.length > longestLength) {
      longest = i;
      longestLength = e.length;
    }
    const double third = Side(e, corners[(i + 2) % 3]);
    if (third > 0.0) {
      if (AllBeyond(e, -1.0, points, count))
        return true;
    } else if (third < 0.0) {
      if (AllBeyond(e, 1.0, points, count))
        return true;
    } else if (e.length > 0.0 && (AllBeyond(e, 1.0, points, count) || AllBeyond(e, -1.0, points, count))) {
      return true;
    }
  }
  return longestLength > 0.0 &&
         AllPastEnds(MakeEdge(corners[longest], corners[(longest + 1) % 3]), points, count);
}

void SquareCorners(const Square& s, P2 out[4])
{
  out[0] = {s.left, s.bottom};
  out[1] = {s.right, s.bottom};
  out[2] = {s.right, s.top};
  out[3] = {s.left, s.top};
}

bool SquareIsPoint(const Square& s)
{
  return s.left == s.right && s.bottom == s.top;
}

bool SquareIsFlat(const Square& s)
{
  return s.left == s.right || s.bottom == s.top;
}

Vector SquarePoint(const Square& s)
{
  return {s.left, 0.0, s.bottom};
}

// The diagonal a square of zero width or height is tested as.
void SquareDiagonal(const Square& s, Vector& a, Vector& b)
{
  a = {s.left, 0.0, s.top};
  b = {s.right, 0.0, s.bottom};
}

} // namespace

bool LineMeetsSegment(const Vector& a, const Vector& b, const Vector& c, const Vector& d, Vector* at)
{
  const double denominator = (d.Z - c.Z) * (b.X - a.X) - (d.X - c.X) * (b.Z - a.Z);
  if (!(std::fabs(denominator) >= kPlanTolerance))
    return false;
  const double t = ((a.Z - c.Z) * (b.X - a.X) - (a.X - c.X) * (b.Z - a.Z)) / denominator;
  if (!(t >= 0.0 && t <= 1.0))
    return false;
  if (at)
    *at = c + (d - c) * t;
  return true;
}

bool PointInSquare(const Vector& p, const Square& s)
{
  return s.left <= p.X && p.X <= s.right && s.bottom <= p.Z && p.Z <= s.top;
}

bool PointOnSegment(const Vector& p, const Vector& a, const Vector& b)
{
  const P2 q = Plan(p);
  const Edge e = MakeEdge(Plan(a), Plan(b));
  if (e.length == 0.0)
    return Length(q.x - a.X, q.z - a.Z) <= kPlanTolerance;
  return !SegmentSeparates(e, &q, 1);
}

bool PointInTriangle(const Vector& p, const Triangle& t)
{
  const P2 corners[3] = {Plan(t.pointA), Plan(t.pointB), Plan(t.pointC)};
  const P2 q = Plan(p);
  if (MakeEdge(corners[0], corners[1]).length == 0.0 && MakeEdge(corners[0], corners[2]).length == 0.0)
    return Length(q.x - corners[0].x, q.z - corners[0].z) <= kPlanTolerance;
  return !TriangleSeparates(corners, &q, 1);
}

bool SegmentMeetsSegment(const Vector& a, const Vector& b, const Vector& c, const Vector& d)
{
  if (SamePoint(a, b))
    return PointOnSegment(a, c, d);
  if (SamePoint(c, d))
    return PointOnSegment(c, a, b);
  const P2 first[2] = {Plan(a), Plan(b)};
  const P2 second[2] = {Plan(c), Plan(d)};
  return !SegmentSeparates(MakeEdge(first[0], first[1]), second, 2) &&
         !SegmentSeparates(MakeEdge(second[0], second[1]), first, 2);
}

bool TriangleMeetsSegment(const Triangle& t, const Vector& a, const Vector& b)
{
  if (SamePoint(a, b))
    return PointInTriangle(a, t);
  const P2 corners[3] = {Plan(t.pointA), Plan(t.pointB), Plan(t.pointC)};
  const P2 ends[2] = {Plan(a), Plan(b)};
  return !TriangleSeparates(corners, ends, 2) && !SegmentSeparates(MakeEdge(ends[0], ends[1]), corners, 3);
}

bool SegmentMeetsSquare(const Vector& a, const Vector& b, const Square& s)
{
  if (SamePoint(a, b))
    return PointInSquare(a, s);
  if (SquareIsPoint(s))
    return PointOnSegment(SquarePoint(s), a, b);
  if (SquareIsFlat(s)) {
    Vector c, d;
    SquareDiagonal(s, c, d);
    return SegmentMeetsSegment(a, b, c, d);
  }
  const P2 ends[2] = {Plan(a), Plan(b)};
  if (SquareSeparates(s, ends, 2))
    return false;
  P2 corners[4];
  SquareCorners(s, corners);
  const Edge e = MakeEdge(ends[0], ends[1]);
  return !AllBeyond(e, 1.0, corners, 4) && !AllBeyond(e, -1.0, corners, 4);
}

bool TriangleMeetsSquare(const Triangle& t, const Square& s)
{
  const Vector& a = t.pointA;
  const Vector& b = t.pointB;
  const Vector& c = t.pointC;
  if (a.equals(b, kCornerTolerance) && a.equals(c, kCornerTolerance))
    return PointInSquare(a, s);
  if (SamePoint(a, b))
    return SegmentMeetsSquare(a, c, s);
  if (SamePoint(b, c))
    return SegmentMeetsSquare(b, a, s);
  if (SamePoint(c, a))
    return SegmentMeetsSquare(c, b, s);
  if (SquareIsPoint(s))
    return PointInTriangle(SquarePoint(s), t);
  if (SquareIsFlat(s)) {
    Vector p, q;
    SquareDiagonal(s, p, q);
    return TriangleMeetsSegment(t, p, q);
  }
  const P2 corners[3] = {Plan(a), Plan(b), Plan(c)};
  if (SquareSeparates(s, corners, 3))
    return false;
  P2 square[4];
  SquareCorners(s, square);
  return !TriangleSeparates(corners, square, 4);
}

} // namespace Nimbrel::plan
