#include "project/OffsetLines.h"

#include "tessam/GeoLine.h"
#include "tessam/GeoPoint.h"

#include <cmath>
#include <cstdint>

namespace designfile {

namespace {

constexpr double kOverlapTolerance = 0.001;

CGeoLine Parallel(CGeoLine& line, double offset)
{
  CGeoPoint a, b;
  line.GridHorzOffsetPoint(-1e10, offset, a, 0.0);
  line.GridHorzOffsetPoint(1e10, offset, b, 0.0);
  return CGeoLine(a, b);
}

} // namespace

bool LinesOverlap(CGeoLine& q, CGeoLine& r)
{
  double station = 0.0;
  CGeoPoint point;
  if (q.Intersection(r, station, point, kOverlapTolerance) & CGeoLine::kOverlap)
    return true;
  // The segment test misses a continuation that ends exactly at its tolerance: both ends of r on
  // q's line is the same overlap.
  const double a = q.GridOffset(r.StartPt()), b = q.GridOffset(r.EndPt());
  return a != GEO_UNSET && b != GEO_UNSET && std::fabs(a) < kOverlapTolerance && std::fabs(b) < kOverlapTolerance;
}

bool ParallelsMeet(CGeoLine& q, CGeoLine& r, double offset, CGeoPoint& out)
{
  CGeoLine qp = Parallel(q, offset), rp = Parallel(r, offset);
  double station = 0.0;
  const std::uint16_t bits = qp.Intersection(rp, station, out, 0.0001);
  return bits != 0 && !(bits & CGeoLine::kOverlap);
}

} // namespace designfile
