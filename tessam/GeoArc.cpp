/*
 * Turns the defining values of a circular arc into its other quantities and maps between positions
 * on the arc and grid points. A `Set` records what was given and replaces the known flags, so that
 * whatever was cached for the previous arc is worked out again. Most of the geometry passes
 * through the line from centre to start, whose bearing turned by the sweep leads to a point on the
 * circle. The three-point constructor first reduces its points to radius, angle and direction,
 * then uses `Set` like the others. Getters call one another, so a request for one value may settle
 * several.
 */
#include "tessam/GeoArc.h"

#include "zentha/Geodesy.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double kPi = std::numbers::pi;
// Radii below this give no usable angle.
constexpr double kSmallestRadius = 0.0005;
// Lengths below this give no usable grade.
constexpr double kSmallestLength = 0.0005;

// The comparison is exact: GEO_UNSET that has gone through arithmetic would pass as set, so test
// the operands before a formula uses them.
bool isSet(double v)
{
  return v != GEO_UNSET;
}
} // namespace

CGeoArc::CGeoArc(const CGeoPoint& start, const CGeoPoint& end, double radius, double angle, int direction)
{
  Set(start, end, radius, angle, direction);
}

CGeoArc::CGeoArc(const CGeoPoint& start, double entryAzimuth, double radius, double length, int direction,
                 double grade)
{
  Set(start, entryAzimuth, radius, length, direction, grade);
}

CGeoArc::CGeoArc(const CGeoPoint& first, const CGeoPoint& second, const CGeoPoint& third)
{
  CGeoPoint p1 = first;
  CGeoPoint p2 = second;
  CGeoPoint p3 = third;
  // Returning before `Set` leaves the known flags at zero, which is the undefined state.
  if (!p1.Ok2DGrid() || !p2.Ok2DGrid() || !p3.Ok2DGrid())
    return;
  geo_nee g1, g2, g3;
  p1.GetGrid(g1);
  p2.GetGrid(g2);
  p3.GetGrid(g3);
  const double a = geo_horz_dist(g1, g2);
  const double b = geo_horz_dist(g1, g3);
  const double c = geo_horz_dist(g3, g2);
  const double s = (a + b + c) / 2;
  // Heron's formula. Sides a = 5, b = 3, c = 4 give s = 6 and areaSquared = 36, hence radius = 60
  // / (4 * 6) = 2.5, exactly half the chord: a half circle.
  const double areaSquared = s * (s - a) * (s - b) * (s - c);
  // Collinear (or coincident) points have no circumscribed circle: the arc stays undefined.
  if (!(areaSquared > 0))
    return;
  double radius = a * b * c / (4 * std::sqrt(areaSquared));
  if (!std::isfinite(radius))
    return;
  // A half circle puts the centre on the chord, where rounding may leave the two circles about the
  // chord's ends a hair apart.
  if (2 * radius < a && 2 * radius > a * (1 - 1e-9))
    radius = a / 2;

  CGeoLine chord(p1, p2);
  const double thirdOffset = chord.GridOffset(p3);
  // An arc bulges away from its turn: a third point right of the chord (positive offset) means a
  // left turn.
  const int direction = thirdOffset < 0 ? geodef_TurnRight : geodef_TurnLeft;

  CGeoPoint c1, c2;
  // Two circles of this radius pass through both ends, with centres on either side of the chord;
  // the third point's distance tells which one is meant.
  if (!chord.GridIntersectionPointFromEndpoints(radius, radius, c1, c2))
    return;
  const double d1 = std::fabs(geo_horz_dist(c1.Grid(), g3) - radius);
  const double d2 = std::fabs(geo_horz_dist(c2.Grid(), g3) - radius);
  CGeoPoint centre = d1 <= d2 ? c1 : c2;

  double angle = geo_grid_divergence(geo_grid_bearing(centre.Grid(), g1), geo_grid_bearing(centre.Grid(), g2));
  const double centreOffset = chord.GridOffset(centre);
  // With the third point and the centre on one side of the chord, the arc is the longer way round,
  // so a divergence of pi/2 becomes 3*pi/2.
  const bool sameSide = (thirdOffset >= 0 && centreOffset >= 0) || (thirdOffset < 0 && centreOffset < 0);
  if (sameSide && angle < kPi)
    angle = 2 * kPi - angle;
  Set(first, second, radius, angle, direction);
}

void CGeoArc::Set(const CGeoPoint& start, const CGeoPoint& end, double radius, double angle, int direction)
{
  m_startPt = start;
  m_endPt = end;
  m_radius = radius;
  m_angle = angle;
  m_direction = direction;
  m_entryAzimuth = GEO_UNSET;
  m_length = GEO_UNSET;
  m_grade = GEO_UNSET;
  m_flags = kEndPt | kRadius | kAngle | kDirection;
}

void CGeoArc::Set(const CGeoPoint& start, double entryAzimuth, double radius, double length, int direction,
                  double grade)
{
  m_startPt = start;
  m_endPt = start;
  // The coordinates are unset and kEndPt stays out of the flags, so `EndPt` derives the point, and
  // a failed derivation still reads as unset.
  m_endPt.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
  m_entryAzimuth = entryAzimuth;
  m_radius = radius;
  m_length = length;
  m_direction = direction;
  m_grade = grade;
  m_angle = GEO_UNSET;
  m_flags = kEntryAzimuth | kLength | kRadius | kGrade | kDirection;
}

double CGeoArc::Radius()
{
  if (!(m_flags & kRadius)) {
    m_flags |= kRadius;
    m_radius = GEO_UNSET;
  }
  return m_radius;
}

int CGeoArc::Direction()
{
  if (!(m_flags & kDirection)) {
    m_flags |= kDirection;
    m_direction = geodef_TurnRight;
  }
  return m_direction;
}

double CGeoArc::Angle()
{
  if (!(m_flags & kAngle)) {
    m_flags |= kAngle;
    m_angle = GEO_UNSET;
    // Uses the length only if already known and does not ask `GridArcLength`, which itself works
    // from the angle. Length 50 on radius 100 gives 0.5.
    if ((m_flags & kLength) && (m_flags & kRadius) && isSet(m_length) && isSet(m_radius) &&
        std::fabs(m_radius) >= kSmallestRadius)
      m_angle = m_length / m_radius;
  }
  return m_angle;
}

double CGeoArc::GridArcLength()
{
  if (!(m_flags & kLength)) {
    m_flags |= kLength;
    m_length = GEO_UNSET;
    if (!(m_flags & kAngle))
      CentreToStart();
    if ((m_flags & kAngle) && (m_flags & kRadius) && isSet(m_angle) && isSet(m_radius))
      m_length = m_angle * m_radius;
  }
  return m_length;
}

double CGeoArc::Grade()
{
  if (!(m_flags & kGrade)) {
    m_flags |= kGrade;
    m_grade = GEO_UNSET;
    const double length = GridArcLength();
    CGeoPoint& end = EndPt();
    // The slope is an angle in radians, taken over the arc length and not the chord: a rise of 5
    // over 100 gives about 0.05.
    if (m_startPt.Ok3DGrid() && end.Ok3DGrid() && isSet(length) && std::fabs(length) >= kSmallestLength)
      m_grade = std::atan2(end.Elevation() - m_startPt.Elevation(), length);
  }
  return m_grade;
}

double CGeoArc::EntryAzimuth()
{
  if (!(m_flags & kEntryAzimuth)) {
    m_flags |= kEntryAzimuth;
    m_entryAzimuth = GEO_UNSET;
    CGeoLine& centreLine = CentreToStart();
    if (centreLine.Ok2DGrid()) {
      const double radial = centreLine.GridAzimuth();
      // The tangent is square to the radius. For a right turn heading north the centre lies east,
      // the radial points west (3*pi/2), and adding pi/2 gives 2*pi, normalised to 0.
      if (isSet(radial))
        m_entryAzimuth = geo_normalised_bearing(Direction() == geodef_TurnRight ? radial + kPi / 2 : radial - kPi / 2);
    }
  }
  return m_entryAzimuth;
}

// Needs a start and a radius, plus either the entry azimuth, which takes precedence, or the end
// point with the angle. The bit is set first, so a failed attempt is not repeated until the next
// `Set`.
CGeoLine& CGeoArc::CentreToStart()
{
  if (m_flags & kCentreLine)
    return m_centreToStart;
  m_flags |= kCentreLine;
  const bool right = Direction() == geodef_TurnRight;
  const bool radiusKnown = (m_flags & kRadius) && isSet(m_radius);
  const bool azimuthKnown = (m_flags & kEntryAzimuth) && isSet(m_entryAzimuth);
  const bool endKnown = (m_flags & kEndPt) && m_endPt.Ok2DGrid();
  if (!m_startPt.Ok2DGrid() || !radiusKnown)
    return m_centreToStart;
  geo_nee start;
  m_startPt.GetGrid(start);
  double bearing;
  if (azimuthKnown) {
    bearing = geo_normalised_bearing(right ? m_entryAzimuth + kPi / 2 : m_entryAzimuth - kPi / 2);
  } else if (endKnown) {
    geo_nee end;
    m_endPt.GetGrid(end);
    const double chord = geo_grid_bearing(start, end);
    const double angle = Angle();
    if (!isSet(angle))
      return m_centreToStart;
    // Chord and entry tangent differ by half the sweep. A right quarter circle with chord bearing
    // pi/4 has its centre at pi/4 + pi/2 - pi/4 = pi/2, due east. The formula also holds for
    // sweeps above pi.
    const double half = geo_normalised_bearing(angle) / 2;
    bearing = geo_normalised_bearing(right ? chord + kPi / 2 - half : chord - kPi / 2 + half);
  } else {
    return m_centreToStart;
  }
  geo_nee centre;
  geo_grid_follow(start, bearing, m_radius, 0.0, centre);
  centre.elev = start.elev;
  CGeoPoint centrePt = m_startPt;
  centrePt.SetGrid(centre);
  m_centreToStart.Set(centrePt, m_startPt);
  return m_centreToStart;
}

CGeoPoint& CGeoArc::EndPt()
{
  if (!(m_flags & kEndPt)) {
    m_flags |= kEndPt;
    // The derived end takes the start's elevation; the given grade plays no part in it.
    if ((m_flags & kEntryAzimuth) && (m_flags & kRadius))
      GridHorzPoint(GridArcLength(), m_endPt);
  }
  return m_endPt;
}

double CGeoArc::SweepOf(double distance)
{
  const double radius = Radius();
  if (!isSet(distance) || !isSet(radius) || std::fabs(radius) < kSmallestRadius)
    return GEO_UNSET;
  return distance / radius;
}

double CGeoArc::GridAzimuth(double distance)
{
  const double sweep = SweepOf(distance);
  const double entry = EntryAzimuth();
  if (!isSet(sweep) || !isSet(entry))
    return GEO_UNSET;
  // With entry 0, radius 100 and distance 50, a right turn gives 0.5 and a left turn 2*pi - 0.5.
  return geo_normalised_bearing(Direction() == geodef_TurnRight ? entry + sweep : entry - sweep);
}

CGeoPoint& CGeoArc::GridHorzPoint(double distance, CGeoPoint& out)
{
  return GridHorzPointByAngle(SweepOf(distance), out);
}

CGeoPoint& CGeoArc::GridHorzPointByAngle(double angle, CGeoPoint& out)
{
  const double radius = Radius();
  if (!isSet(angle) || !isSet(radius) || std::fabs(radius) < kSmallestRadius)
    return out;
  CGeoLine& centreLine = CentreToStart();
  if (!centreLine.Ok2DGrid())
    return out;
  const double radial = centreLine.GridAzimuth();
  const double bearing = geo_normalised_bearing(Direction() == geodef_TurnRight ? radial + angle : radial - angle);
  geo_nee centre, p;
  centreLine.StartPt().GetGrid(centre);
  geo_grid_follow(centre, bearing, radius, 0.0, p);
  p.elev = centre.elev;
  CGeoPoint result = centreLine.StartPt();
  result.SetGrid(p);
  out = result;
  return out;
}

CGeoPoint& CGeoArc::GridHorzOffsetPoint(double distance, double offset, CGeoPoint& out)
{
  GridHorzPoint(distance, out);
  const double azimuth = GridAzimuth(distance);
  if (!isSet(azimuth) || !out.Ok2DGrid())
    return out;
  // The sideways move is made from station zero of a short line laid along the tangent at that
  // point.
  CGeoLine tangent(out, azimuth, 1.0, 0.0);
  CGeoPoint result;
  tangent.GridHorzOffsetPoint(0.0, offset, result, 0.0);
  out = result;
  return out;
}

void CGeoArc::GridDeltas(CGeoPoint& point, double& station, double& offset, double& azimuth)
{
  station = offset = azimuth = GEO_UNSET;
  const double radius = Radius();
  CGeoLine& centreLine = CentreToStart();
  if (!isSet(radius) || !centreLine.Ok2DGrid() || !point.Ok2DGrid())
    return;
  CGeoLine toPoint(centreLine.StartPt(), point);
  const double radial = centreLine.GridAzimuth();
  const double pointBearing = toPoint.GridAzimuth();
  const double entry = EntryAzimuth();
  if (!isSet(radial) || !isSet(pointBearing) || !isSet(entry))
    return;
  const bool right = Direction() == geodef_TurnRight;
  // Both branches yield the sweep from the start in the direction of travel. For a right turn a
  // point on the start radial gives d = 0 and a full 2*pi, which the station step below normally
  // folds back to zero.
  const double d = geo_normalised_bearing(radial - pointBearing);
  const double swept = right ? 2 * kPi - d : d;
  const double angle = Angle();
  const double halfAngle = isSet(angle) ? angle / 2 : 0.0;
  // The part of the circle outside the arc is split at its middle, angle / 2 + pi: nearer the end
  // runs on past it, nearer the start counts backwards. With angle 1 and radius 100 the split is
  // at about 3.64, so a sweep of 3 gives 300 and a sweep of 6 about -28.3.
  station = halfAngle + kPi < swept ? -(2 * kPi - swept) * radius : swept * radius;
  const double distance = toPoint.GridHDistance();
  // The centre lies on the inside of the turn: at radius 100, a point 90 from the centre is 10 to
  // the right on a right turn and -10 on a left one.
  offset = right ? radius - distance : distance - radius;
  azimuth = geo_normalised_bearing(right ? entry + swept : entry - swept);
}

// Asking for the end may derive and cache it, so even this test can change the object.
bool CGeoArc::Ok2DGrid()
{
  return m_startPt.Ok2DGrid() && EndPt().Ok2DGrid();
}

bool CGeoArc::Ok3DGrid()
{
  return m_startPt.Ok3DGrid() && EndPt().Ok3DGrid();
}
