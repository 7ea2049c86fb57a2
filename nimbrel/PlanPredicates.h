// Plan predicates of the grid updater: whether a line, a segment or a triangle meets a grid cell
// square, looked at from above (x = easting and z = northing only; y, the elevation, is ignored).
// Figures touching within kPlanTolerance count as meeting. Internal to Nimbrel.
#pragma once

#include <triangle3d.h>
#include <vector3d.h>

namespace Nimbrel::plan {

using Vector = irr::core::vector3d<double>;
using Triangle = irr::core::triangle3d<double>;

// The distance within which figures touch, and within which two corners count as one.
inline constexpr double kPlanTolerance = 1e-6;
// The closeness of two 3D corners (the single-precision 1e-6, 9.999999974752427e-7).
inline constexpr double kCornerTolerance = static_cast<double>(1e-6f);

// A closed square (or rectangle) in plan: left <= x <= right, bottom <= z <= top.
struct Square {
  double left;
  double bottom;
  double right;
  double top;
};

// The straight line through a and b (without ends) meets the segment c-d: the denominator must
// reach kPlanTolerance in magnitude (else parallel) and the parameter along c-d lie in [0, 1].
// The meeting point c + t (d - c) goes to *at when given.
bool LineMeetsSegment(const Vector& a, const Vector& b, const Vector& c, const Vector& d, Vector* at);

// The point lies in the closed square (no tolerance).
bool PointInSquare(const Vector& p, const Square& square);
// The point lies on the segment a-b within kPlanTolerance.
bool PointOnSegment(const Vector& p, const Vector& a, const Vector& b);
// The point lies in the triangle or within kPlanTolerance of it.
bool PointInTriangle(const Vector& p, const Triangle& triangle);
// Two segments meet within kPlanTolerance.
bool SegmentMeetsSegment(const Vector& a, const Vector& b, const Vector& c, const Vector& d);
// The triangle meets the segment a-b within kPlanTolerance.
bool TriangleMeetsSegment(const Triangle& triangle, const Vector& a, const Vector& b);

// The segment a-b meets the square. A segment reduced to a point (its ends within
// kCornerTolerance in every coordinate, or equal in plan) is its first end in the closed square.
bool SegmentMeetsSquare(const Vector& a, const Vector& b, const Square& square);
// The triangle meets the square. Three coinciding corners are the first corner in the closed
// square; a zero-length edge makes the triangle the segment from that edge's first corner to the
// remaining corner.
bool TriangleMeetsSquare(const Triangle& triangle, const Square& square);

} // namespace Nimbrel::plan
