/*
 * Represents a straight line between two points and answers questions about its direction, length,
 * grade, offsets, stations and intersections. Derived values are worked out on first request and
 * kept, with one bit in m_cacheFlags per value, so any code that changes an end point must also
 * clear the flags. The points along or beside the line come from building a temporary line by
 * azimuth and distance and taking its end. Offsets and stations come from the angle between this
 * line and one drawn from its start to the point, and Intersection is built on them. Angles are in
 * radians, azimuths run clockwise from north, and GEO_UNSET stands for a value that cannot be
 * computed.
 */
#include "tessam/GeoLine.h"

#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// A set bit means the matching member is current, even if it holds GEO_UNSET, so a failed
// computation is not repeated.
constexpr std::uint64_t kHDistance = 0x01;
constexpr std::uint64_t kGrade = 0x02;
constexpr std::uint64_t kAzimuth = 0x04;
constexpr std::uint64_t kVDistance = 0x08;
constexpr std::uint64_t kDeltaNorth = 0x10;
constexpr std::uint64_t kDeltaEast = 0x20;
constexpr double kPi = std::numbers::pi;
} // namespace

CGeoLine::CGeoLine()
{
  Reset();
}

CGeoLine::CGeoLine(const geo_nee& start, const geo_nee& end)
{
  Reset();
  Set(CGeoPoint(start), CGeoPoint(end));
}

CGeoLine::CGeoLine(const CGeoPoint& start, const CGeoPoint& end)
{
  Reset();
  Set(start, end);
}

CGeoLine::CGeoLine(const CGeoPoint& start, double azimuth, double hDistance, double vAngle)
{
  Reset();
  Set(start, azimuth, hDistance, vAngle);
}

// Clears only the derived values and leaves the end points alone. With no flags set, the numbers
// assigned here are recomputed before a getter returns them.
void CGeoLine::Reset()
{
  m_azimuth = 0.0;
  m_hDistance = 0.0;
  m_grade = GEO_UNSET;
  m_vDistance = 0.0;
  m_deltaNorth = 0.0;
  m_deltaEast = 0.0;
  m_cacheFlags = 0;
}

void CGeoLine::Set(const CGeoPoint& start, const CGeoPoint& end)
{
  m_startPt = start;
  m_endPt = end;
  m_cacheFlags = 0;
}

// Builds the end point from polar values. The given azimuth, distance and grade go straight into
// the cache, so a line of zero length still remembers its direction, which its coordinates could
// not give back.
void CGeoLine::Set(const CGeoPoint& start, double azimuth, double hDistance, double vAngle)
{
  // A negative distance becomes a positive one the opposite way, with the slope reversed to reach
  // the same end point: azimuth 0, distance -10 and angle 0.1 become azimuth pi, 10 and -0.1.
  if (hDistance < 0) {
    azimuth = geo_normalised_bearing(azimuth + kPi);
    hDistance = std::fabs(hDistance);
    vAngle = -vAngle;
  }
  m_startPt = start;
  const double north = m_startPt.Northing() + std::cos(azimuth) * hDistance;
  const double east = m_startPt.Easting() + std::sin(azimuth) * hDistance;
  const double startElev = m_startPt.Elevation();
  // An unknown start elevation has to stay unknown at the end; adding a rise to the marker would
  // make it look like a real height.
  const double elev = startElev == GEO_UNSET ? GEO_UNSET : startElev + hDistance * std::tan(vAngle);
  m_endPt = m_startPt;
  m_endPt.SetGrid(north, east, elev);
  m_azimuth = azimuth;
  m_hDistance = hDistance;
  m_grade = vAngle;
  m_cacheFlags = kHDistance | kGrade | kAzimuth;
}

// Reduces the slope distance to its horizontal part: 10 at pi/3 gives 5 horizontally, and Set then
// adds a rise of about 8.66.
void CGeoLine::SetSlope(const CGeoPoint& start, double azimuth, double slopeDistance, double vAngle)
{
  Set(start, azimuth, std::cos(vAngle) * slopeDistance, vAngle);
}

void CGeoLine::GridTransform(CGeo7PTrans& transformation)
{
  m_startPt.GridTransform(transformation);
  m_endPt.GridTransform(transformation);
  m_cacheFlags = 0;
}

void CGeoLine::GridUntransform(CGeo7PTrans& transformation)
{
  m_startPt.GridUntransform(transformation);
  m_endPt.GridUntransform(transformation);
  m_cacheFlags = 0;
}

double CGeoLine::GridDeltaNorth()
{
  if (!(m_cacheFlags & kDeltaNorth)) {
    m_deltaNorth = Ok2DGrid() ? m_endPt.Northing() - m_startPt.Northing() : GEO_UNSET;
    m_cacheFlags |= kDeltaNorth;
  }
  return m_deltaNorth;
}

double CGeoLine::GridDeltaEast()
{
  if (!(m_cacheFlags & kDeltaEast)) {
    m_deltaEast = Ok2DGrid() ? m_endPt.Easting() - m_startPt.Easting() : GEO_UNSET;
    m_cacheFlags |= kDeltaEast;
  }
  return m_deltaEast;
}

double CGeoLine::GridAzimuth()
{
  if (!(m_cacheFlags & kAzimuth)) {
    const double dn = GridDeltaNorth();
    const double de = GridDeltaEast();
    // East goes first in atan2 so that the angle is measured from north: a line due east gives
    // pi/2. Coinciding end points give 0.
    m_azimuth = (dn == GEO_UNSET || de == GEO_UNSET) ? GEO_UNSET : geo_normalised_bearing(std::atan2(de, dn));
    m_cacheFlags |= kAzimuth;
  }
  return m_azimuth;
}

double CGeoLine::GridHDistance()
{
  if (!(m_cacheFlags & kHDistance)) {
    const double dn = GridDeltaNorth();
    const double de = GridDeltaEast();
    m_hDistance = (dn == GEO_UNSET || de == GEO_UNSET) ? GEO_UNSET : std::sqrt(de * de + dn * dn);
    m_cacheFlags |= kHDistance;
  }
  return m_hDistance;
}

double CGeoLine::GeoidVDistance()
{
  if (!(m_cacheFlags & kVDistance)) {
    const double z0 = m_startPt.Elevation();
    const double z1 = m_endPt.Elevation();
    m_vDistance = (z0 == GEO_UNSET || z1 == GEO_UNSET) ? GEO_UNSET : z1 - z0;
    m_cacheFlags |= kVDistance;
  }
  return m_vDistance;
}

double CGeoLine::GridSlopeDistance()
{
  const double v = GeoidVDistance();
  const double h = GridHDistance();
  if (v == GEO_UNSET || h == GEO_UNSET)
    return GEO_UNSET;
  return std::sqrt(v * v + h * h);
}

// Needs elevations at both ends. A rise of 10 over 10 gives pi/4, and a line with almost no extent
// in any direction counts as level.
double CGeoLine::GeoidGrade()
{
  if (!(m_cacheFlags & kGrade)) {
    if (!Ok3DGrid()) {
      m_grade = GEO_UNSET;
    } else {
      const double h = GridHDistance();
      const double v = GeoidVDistance();
      if (h < 0.0001 && std::fabs(v) < 0.0001)
        m_grade = 0.0;
      else if (h < 0.0001)
        m_grade = v > 0 ? kPi / 2 : -kPi / 2;
      else
        m_grade = std::atan(v / h);
    }
    m_cacheFlags |= kGrade;
  }
  return m_grade;
}

// Finds the point at a horizontal distance from the start, following the grade. The distance is
// not limited to the line: negative values lie behind the start and large ones beyond the end.
// Without an azimuth the result is the start point.
CGeoPoint& CGeoLine::GridHorzPoint(double distance, CGeoPoint& out)
{
  out = m_startPt;
  const double azimuth = GridAzimuth();
  if (azimuth == GEO_UNSET || GridHDistance() == GEO_UNSET)
    return out;
  const double grade = GeoidGrade();
  CGeoLine temp;
  if (distance > 0)
    temp.Set(m_startPt, azimuth, distance, grade);
  else
    temp.Set(m_startPt, geo_normalised_bearing(azimuth - kPi), -distance, -grade);
  out = temp.m_endPt;
  return out;
}

CGeoPoint& CGeoLine::MidPt(CGeoPoint& out)
{
  // If the length is unset the product means nothing, but GridHorzPoint returns the start point
  // before using it.
  return GridHorzPoint(GridHDistance() * 0.5, out);
}

// Steps sideways from the point on the line, positive to the right: on a line heading north, 3
// moves east and -3 moves west. vAngle is the slope of the sideways step. An unset offset gives
// the point on the line.
CGeoPoint& CGeoLine::GridHorzOffsetPoint(double distance, double offset, CGeoPoint& out, double vAngle)
{
  GridHorzPoint(distance, out);
  if (offset == GEO_UNSET)
    return out;
  CGeoLine temp(out, geo_normalised_bearing(GridAzimuth() + kPi / 2), offset, vAngle);
  out = temp.m_endPt;
  return out;
}

CGeoPoint& CGeoLine::GridSlopePoint(double slopeDistance, CGeoPoint& out)
{
  const double grade = GeoidGrade();
  // With no grade, the slope distance is used as a horizontal one.
  if (grade == GEO_UNSET)
    return GridHorzPoint(slopeDistance, out);
  // A vertical line has no useful horizontal direction, so only the elevation moves.
  if (grade == kPi / 2 || grade == -kPi / 2) {
    out = m_startPt;
    out.AdjustGridElevation(grade > 0 ? slopeDistance : -slopeDistance);
    return out;
  }
  return GridHorzPoint(std::cos(grade) * slopeDistance, out);
}

double CGeoLine::GridDivergence(double azimuth)
{
  const double own = GridAzimuth();
  if (azimuth == GEO_UNSET || own == GEO_UNSET)
    return GEO_UNSET;
  // The normalised difference runs round the full circle; folding it gives the smaller angle, from
  // 0 to pi. Azimuths 0 and 1 differ by 5.28 one way, which folds to 1.
  const double d = geo_normalised_bearing(own - azimuth);
  return d > kPi ? 2 * kPi - d : d;
}

double CGeoLine::GridDivergence(CGeoLine& other)
{
  return GridDivergence(other.GridAzimuth());
}

// Gives the clockwise turn from the other line to this one, so swapping the two changes the
// result.
double CGeoLine::GridDivergenceClockwise(CGeoLine& other)
{
  const double a = GridAzimuth();
  const double b = other.GridAzimuth();
  if (a == GEO_UNSET || b == GEO_UNSET)
    return GEO_UNSET;
  return geo_normalised_bearing(a - b);
}

// Distance of the point from the infinite line, positive on the right. For a line heading north
// and a point 5 to the east, d is -pi/2 and the result is 5.
double CGeoLine::GridOffset(CGeoPoint& point)
{
  CGeoLine toPoint(m_startPt, point);
  const double distance = toPoint.GridHDistance();
  if (distance == GEO_UNSET || toPoint.GridAzimuth() == GEO_UNSET)
    return GEO_UNSET;
  double d = GridDivergenceClockwise(toPoint);
  if (d == GEO_UNSET)
    return GEO_UNSET;
  if (d > kPi)
    d -= 2 * kPi;
  return -(std::sin(d) * distance);
}

// Distance along the line to the foot of the perpendicular from the point, negative behind the
// start. A point 4 ahead and 3 to the side is 5 away, and the cosine 0.8 brings that back to 4.
double CGeoLine::GridStation(CGeoPoint& point)
{
  CGeoLine toPoint(m_startPt, point);
  const double distance = toPoint.GridHDistance();
  if (distance == GEO_UNSET || toPoint.GridAzimuth() == GEO_UNSET)
    return GEO_UNSET;
  const double d = GridDivergence(toPoint);
  if (d == GEO_UNSET)
    return GEO_UNSET;
  return std::cos(d) * distance;
}

// Intersects a circle of radius a about the start with one of radius b about the end; p1 is the
// meeting point on the right and p2 the one on the left. When there is none, they hold the line's
// own end points.
bool CGeoLine::GridIntersectionPointFromEndpoints(double a, double b, CGeoPoint& p1, CGeoPoint& p2)
{
  p1 = m_startPt;
  p2 = m_endPt;
  const double length = GridHDistance();
  if (length == GEO_UNSET || length > a + b)
    return false;
  if (length == a + b) {
    GridHorzOffsetPoint(a, 0.0, p1, 0.0);
    p2 = p1;
    return true;
  }
  // One circle inside the other: the circles do not meet.
  if (length < std::fabs(a - b))
    return false;
  // Circles about one centre have no point of their own in common: equal ones meet everywhere.
  if (a == 0.0 || b == 0.0 || length == 0.0)
    return false;
  // Circles that only just overlap can round the cosine a hair past 1 (or -1): they meet on the line.
  const double angle = std::acos(std::clamp((length * length + a * a - b * b) / (2 * a * length), -1.0, 1.0));
  CGeoLine right(m_startPt, geo_normalised_bearing(GridAzimuth() + angle), a, 0.0);
  CGeoLine left(m_startPt, geo_normalised_bearing(GridAzimuth() - angle), a, 0.0);
  p1 = right.m_endPt;
  p2 = left.m_endPt;
  return true;
}

// Returns the kind of meeting as bits, or 0 for none; use station and point only when the result
// is not 0. The station is measured along this line, and t is the distance within which things
// count as touching.
std::uint16_t CGeoLine::Intersection(CGeoLine& other, double& station, CGeoPoint& point, double t)
{
  const double oB1 = GridOffset(other.m_startPt);
  const double oB2 = GridOffset(other.m_endPt);
  if (oB1 == GEO_UNSET || oB2 == GEO_UNSET)
    return 0;
  // If both ends of one line lie beyond the tolerance on the same side of the other, they cannot
  // meet. The test is needed in both directions.
  if ((oB1 < -t && oB2 < -t) || (oB1 > t && oB2 > t))
    return 0;
  const double oA1 = other.GridOffset(m_startPt);
  const double oA2 = other.GridOffset(m_endPt);
  if (oA1 == GEO_UNSET || oA2 == GEO_UNSET)
    return 0;
  if ((oA1 < -t && oA2 < -t) || (oA1 > t && oA2 > t))
    return 0;
  const double sB1 = GridStation(other.m_startPt);
  const double sB2 = GridStation(other.m_endPt);
  const double length = GridHDistance();
  std::uint16_t bits = 0;
  if (std::fabs(oB1) < t || std::fabs(oB2) < t || std::fabs(oA1) < t || std::fabs(oA2) < t)
    bits |= kTouch;

  // Snaps to an end point within the tolerance, so a meeting near an end returns that end's own
  // coordinates. Elsewhere the point follows this line's grade.
  auto place = [&](double s) {
    if (s > length - t) {
      point = m_endPt;
      station = length;
    } else if (s < t) {
      point = m_startPt;
      station = 0.0;
    } else {
      station = s;
      GridHorzPoint(s, point);
    }
  };

  // The lines run along each other, so there is no single crossing and a representative point is
  // chosen from the stations.
  if ((std::fabs(oB1) < t && std::fabs(oB2) < t) || (std::fabs(oA1) < t && std::fabs(oA2) < t)) {
    bits |= kOverlap;
    if ((sB1 > length + t && sB2 > length + t) || (sB1 < -t && sB2 < -t))
      return 0;
    const bool in1 = sB1 > -t && sB1 < length + t;
    const bool in2 = sB2 > -t && sB2 < length + t;
    if (in1 && in2) {
      // The other line lies within this one, so the end of it farthest along is reported.
      place(std::max(sB1, sB2));
      return bits;
    }
    // The other line runs past the end. With length 10 and stations 4 and 15, the result is the
    // end point at station 10. This also covers a line that runs past both ends.
    if (sB1 > length + t || sB2 > length + t) {
      point = m_endPt;
      station = length;
      return bits | kCross;
    }
    if (sB1 < -t || sB2 < -t) {
      point = m_startPt;
      station = 0.0;
      return bits | kCross;
    }
    return 0;
  }

  bits |= kCross;
  if (std::fabs(oB1) + std::fabs(oB2) == 0.0)
    return 0; // both ends on the line with a zero tolerance: no single crossing point
  // Shares out the stretch between the two stations in proportion to the offsets. Stations 2 and 8
  // with offsets 1 and -3 give 2 + 6 * 1/4 = 3.5.
  const double s = sB1 + (sB2 - sB1) * std::fabs(oB1) / (std::fabs(oB1) + std::fabs(oB2));
  station = s;
  if (s < -t || s > length + t)
    return 0;
  place(s);
  return bits;
}
