/*
 * Computes the horizontal geometry of one road spiral (a clothoid): the point, azimuth and radius
 * at a station, and the station and offset of a point beside it. Set stores the inputs and derives
 * the constants that the other methods share, so it comes first; the end point and exit azimuth
 * are worked out once and cached behind bits of m_flags. An exit spiral is treated as an entry
 * spiral seen from its flat end. Stations outside the spiral continue on the adjoining straight or
 * arc. GridDeltas inverts GridHorzPoint by iteration, with GridAzimuth for the tangent and
 * NewtonStep for the next station.
 */
#include "tessam/road/GeoSpiral.h"

#include "tessam/GeoArc.h"
#include "tessam/GeoLine.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace tessam_detail {

namespace {
constexpr double kPi = std::numbers::pi;
// Stands for the radius of a straight. IsPartial cases work with a real second radius instead, and
// this value also passes the test that the second radius exceeds the first.
constexpr double kInfiniteRadius = 2e100;
// Series tolerance of the partial-spiral frame, the end point and the validation.
constexpr double kSeriesTolerance = 1e-5;
// Stations up to this far past the end still evaluate the spiral itself.
constexpr double kEndSlack = 1e-5;
// When the steps run out, GridDeltas leaves station, offset and azimuth unset.
constexpr int kMaxProjectionSteps = 20;
// The least divisor of a projection step: a step is at most ten times the along-track distance.
constexpr double kMinNewtonScale = 0.1;

// NaN compares unequal to everything and would count as set, which is why Set filters its inputs
// through finiteOrUnset first.
bool isSet(double v)
{
  return v != GEO_UNSET;
}

// A finite value is kept; anything else is stored as unset.
double finiteOrUnset(double v)
{
  return std::isfinite(v) ? v : GEO_UNSET;
}

// Walks from `from` a distance along `bearing`, then across on bearing + pi/2, on level legs.
geo_nee walk(const geo_nee& from, double bearing, double along, double across)
{
  // A negative across goes to the left of the bearing. Both legs are level, and the elevation of
  // the starting point is carried over.
  geo_nee p;
  geo_grid_follow(from, bearing, along, 0.0, p);
  geo_grid_follow(p, geo_normalised_bearing(bearing + kPi / 2), across, 0.0, p);
  p.elev = from.elev;
  return p;
}
} // namespace

// Replaces the whole state except m_exit, which has to be settled before the call because it
// decides how the end is computed. Unusable input is not reported here: it leaves m_usable false,
// and the evaluating methods then give unset results.
void SpiralGeometry::Set(const CGeoPoint& start, double entryAzimuth, int direction, double radius, double length,
                         double radius2)
{
  m_startPt = start;
  m_entryAzimuth = finiteOrUnset(entryAzimuth);
  m_direction = direction;
  m_radius = finiteOrUnset(radius);
  m_length = finiteOrUnset(length);
  m_radius2 = radius2 == kInfiniteRadius ? kInfiniteRadius : finiteOrUnset(radius2);
  // Cleared so that nothing derived from an earlier spiral survives when the new one is full or
  // unusable.
  m_xm = m_ym = m_m = m_thetaM = m_deltaTheta = m_c = m_cosThetaM = m_sinThetaM = GEO_UNSET;
  m_endDeltaAlong = m_endDeltaAcross = 0.0;
  m_exitAzimuth = GEO_UNSET;

  // A clothoid needs a positive length and radius, and a second radius on the straight side of R.
  m_usable = isSet(m_entryAzimuth) && isSet(m_radius) && isSet(m_length) && isSet(m_radius2) && m_radius > 0 &&
             m_length > 0 && m_radius2 > m_radius;
  // The constant of the clothoid: the deflection at distance u from the point of zero curvature is
  // u * u / m_k. It stays 0 for an unusable spiral, so Usable() has to be tested before dividing
  // by it.
  m_k = m_usable ? 2 * m_radius * m_length : 0.0;
  if (m_usable && IsPartial()) {
    // A partial spiral is a piece of a longer one that begins on a straight. m_c is the growth of
    // 100 / radius per unit length, and m_m the missing length before the piece. With radii 100
    // and 200 and length 50: m_c = (1 - 0.5) / 50 = 0.01, m_m = 0.5 / 0.01 = 50, m_k = 2 * 100 *
    // 100 = 20000, m_thetaM = 2500 / 20000 = 0.125 and m_deltaTheta = 0.5 - 0.125 = 0.375.
    m_c = (100 / m_radius - 100 / m_radius2) / m_length;
    m_m = (100 / m_radius2) / m_c;
    m_k = 2 * m_radius * (m_length + m_m);
    m_thetaM = m_m * m_m / m_k;
    m_deltaTheta = (m_length + m_m) / (2 * m_radius) - m_thetaM;
    geo_spiral_deltas(m_m, m_k, kSeriesTolerance, m_xm, m_ym);
    // The angle is negative because ElementDeltas turns the long spiral's frame back by m_thetaM,
    // onto the tangent where the piece begins.
    m_cosThetaM = std::cos(-m_thetaM);
    m_sinThetaM = std::sin(-m_thetaM);
    if (!isSet(m_xm) || !isSet(m_ym))
      m_usable = false;
  }
  // Assigned, not or-ed: this drops the bits of a cached end point and exit azimuth. It has to
  // precede the calls below, since EndPt gives up without the length bit.
  m_flags = geospiral::kEntryAzimuth | geospiral::kLength | geospiral::kRadii | geospiral::kDirection |
            geospiral::kStartPt;
  // An entry spiral fills its caches at once; an exit spiral does so on the first request.
  if (!m_exit) {
    EndPt();
    ExitAzimuth();
    ValidateSpiral();
  }
}

// The getters below work alike: while the bit of a value is missing they store a default and set
// the bit. A set bit therefore does not prove that the value itself is set.
double SpiralGeometry::Length()
{
  if (!(m_flags & geospiral::kLength)) {
    m_flags |= geospiral::kLength;
    m_length = GEO_UNSET;
  }
  return m_length;
}

double SpiralGeometry::EntryAzimuth()
{
  if (!(m_flags & geospiral::kEntryAzimuth)) {
    m_flags |= geospiral::kEntryAzimuth;
    m_entryAzimuth = GEO_UNSET;
  }
  return m_entryAzimuth;
}

double SpiralGeometry::Radius()
{
  // Both radii share one bit, so whichever getter runs first has to give both their defaults.
  if (!(m_flags & geospiral::kRadii)) {
    m_flags |= geospiral::kRadii;
    m_radius = GEO_UNSET;
    m_radius2 = kInfiniteRadius;
  }
  return m_radius;
}

double SpiralGeometry::Radius2()
{
  if (!(m_flags & geospiral::kRadii)) {
    m_flags |= geospiral::kRadii;
    m_radius = GEO_UNSET;
    m_radius2 = kInfiniteRadius;
  }
  return m_radius2;
}

int SpiralGeometry::Direction()
{
  if (!(m_flags & geospiral::kDirection)) {
    m_flags |= geospiral::kDirection;
    m_direction = geodef_TurnLeft;
  }
  return m_direction;
}

CGeoPoint& SpiralGeometry::StartPt()
{
  if (!(m_flags & geospiral::kStartPt))
    m_startPt.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
  return m_startPt;
}

// u is measured from the point of zero curvature. For a partial spiral the caller adds m_m to u
// and subtracts m_thetaM from the result.
double SpiralGeometry::Deflection(double u) const
{
  return geo_spiral_deflection(u, m_k);
}

// Gives the distances along and across the tangent at the flat end, for a point u away from that
// end. Across is positive toward the inside of the curve whatever the turn, so callers apply the
// sign for left or right. The tolerance matters only for a full spiral.
bool SpiralGeometry::ElementDeltas(double u, double tolerance, double& along, double& across)
{
  if (!IsPartial()) {
    geo_spiral_deltas(u, m_k, tolerance, along, across);
    return isSet(along) && isSet(across);
  }
  double x, y;
  geo_spiral_deltas(u + m_m, m_k, kSeriesTolerance, x, y);
  if (!isSet(x) || !isSet(y))
    return false;
  const double dx = x - m_xm;
  const double dy = y - m_ym;
  along = dx * m_cosThetaM - dy * m_sinThetaM;
  across = dy * m_cosThetaM + dx * m_sinThetaM;
  return true;
}

double SpiralGeometry::ExitAzimuth()
{
  if (m_flags & geospiral::kExitAzimuth)
    return m_exitAzimuth;
  // The bit is set before the work, so a failure is remembered as well and is not retried until
  // the next Set.
  m_flags |= geospiral::kExitAzimuth;
  m_exitAzimuth = GEO_UNSET;
  if ((m_flags & geospiral::kEntryAzimuth) && Usable()) {
    // For a full spiral this equals length / (2 * radius): radius 100 and length 50 give 2500 /
    // 10000 = 0.25 radians.
    const double turn = IsPartial() ? m_deltaTheta : m_length * m_length / m_k;
    m_exitAzimuth = geo_normalised_bearing(Direction() == geodef_TurnRight ? m_entryAzimuth + turn : m_entryAzimuth - turn);
  }
  return m_exitAzimuth;
}

CGeoPoint& SpiralGeometry::EndPt()
{
  if (m_flags & geospiral::kEndPt)
    return m_endPt;
  m_flags |= geospiral::kEndPt;
  m_endPt = m_startPt;
  m_endPt.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
  if (!(m_flags & geospiral::kLength) || !Usable() || !m_startPt.Ok2DGrid())
    return m_endPt;
  double along, across;
  if (!ElementDeltas(m_length, kSeriesTolerance, along, across))
    return m_endPt;
  // From the start, the end of an entry spiral lies toward the inside of the curve. An exit spiral
  // is measured along its exit tangent, from which its start lies inside, so its end is reached by
  // going outward and the sign is reversed.
  const bool right = Direction() == geodef_TurnRight;
  if ((!m_exit && !right) || (m_exit && right))
    across = -across;
  m_endDeltaAlong = along;
  m_endDeltaAcross = across;
  const double reference = m_exit ? ExitAzimuth() : m_entryAzimuth;
  geo_nee start;
  m_startPt.GetGrid(start);
  m_endPt.SetGrid(walk(start, reference, along, across));
  return m_endPt;
}

double SpiralGeometry::RadiusAtStation(double s)
{
  if (!(m_flags & geospiral::kLength) || !(m_flags & geospiral::kRadii) || !Usable() || !isSet(s))
    return GEO_UNSET;
  const double r = m_radius, r2 = m_radius2, l = m_length;
  if (!m_exit) {
    if (s <= 0)
      return r2;
    if (s >= l)
      return r;
    // Curvature, not radius, changes evenly with the station. Halfway along a full entry spiral of
    // radius 100 the radius is 200; with a second radius of 200 and length 50 it is 100 / (0.5 +
    // 25 * 0.01) = 133.3.
    return IsPartial() ? 100 / (100 / r2 + s * m_c) : r * l / s;
  }
  if (s <= 0)
    return r;
  if (s >= l)
    return r2;
  return IsPartial() ? 100 / (100 / r - s * m_c) : r * l / (l - s);
}

double SpiralGeometry::GridAzimuth(double s)
{
  if (!Usable() || !isSet(s))
    return GEO_UNSET;
  const bool right = Direction() == geodef_TurnRight;
  // Before the start and after the end the azimuth is that of the adjoining arc or straight that
  // GridHorzPoint evaluates there, so that points and their offsets agree.
  const auto along = [right](double azimuth, double distance, double radius) {
    return geo_normalised_bearing(right ? azimuth + distance / radius : azimuth - distance / radius);
  };
  if (s < 0) {
    if (m_exit)
      return along(m_entryAzimuth, s, m_radius);
    if (IsPartial())
      return along(m_entryAzimuth, s, m_radius2);
    return m_entryAzimuth;
  }
  // The same slack is used in GridHorzPoint; the two limits have to stay equal, or a point and its
  // azimuth could come from different elements.
  if (s > m_length + kEndSlack) {
    if (!m_exit)
      return along(ExitAzimuth(), s - m_length, m_radius);
    if (IsPartial())
      return along(ExitAzimuth(), s - m_length, m_radius2);
    return ExitAzimuth();
  }
  if (!m_exit) {
    const double turn = IsPartial() ? Deflection(s + m_m) - m_thetaM : Deflection(s);
    return geo_normalised_bearing(right ? m_entryAzimuth + turn : m_entryAzimuth - turn);
  }
  // An exit spiral is measured back from its flat end, so the turn still to come is taken off the
  // exit azimuth. At the start u is the full length and the result is the entry azimuth again.
  const double u = m_length - s;
  const double turn = IsPartial() ? Deflection(u + m_m) - m_thetaM : Deflection(u);
  const double exitAzimuth = ExitAzimuth();
  return geo_normalised_bearing(right ? exitAzimuth - turn : exitAzimuth + turn);
}

CGeoPoint& SpiralGeometry::GridHorzPoint(double s, double tolerance, CGeoPoint& out)
{
  // Unset first, so that each early return below hands back an unset point.
  out.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
  if (m_flags == 0 || !Usable() || !isSet(s) || !m_startPt.Ok2DGrid())
    return out;
  const int direction = Direction();
  const bool right = direction == geodef_TurnRight;
  if (s < 0) {
    if (!m_exit && !IsPartial()) {
      CGeoLine tangent(m_startPt, m_entryAzimuth, 1.0, 0.0);
      tangent.GridHorzPoint(s, out);
    } else {
      const double radius = m_exit ? m_radius : m_radius2;
      CGeoArc arc(m_startPt, m_entryAzimuth, radius, radius / 2, direction, 0.0);
      arc.GridHorzPoint(s, out);
    }
    return out;
  }
  if (s <= m_length + kEndSlack) {
    const double u = m_exit ? m_length - s : s;
    double along, across;
    if (!ElementDeltas(u, IsPartial() ? kSeriesTolerance : tolerance, along, across))
      return out;
    if (!right)
      across = -across;
    geo_nee from;
    if (!m_exit) {
      m_startPt.GetGrid(from);
      out = m_startPt;
      out.SetGrid(walk(from, m_entryAzimuth, along, across));
    } else {
      CGeoPoint& end = EndPt();
      if (!end.Ok2DGrid())
        return out;
      end.GetGrid(from);
      // Back along the exit tangent, then across toward the inside of the curve.
      geo_nee p;
      geo_grid_follow(from, geo_normalised_bearing(ExitAzimuth() + kPi), along, 0.0, p);
      geo_grid_follow(p, geo_normalised_bearing(ExitAzimuth() + kPi / 2), across, 0.0, p);
      p.elev = from.elev;
      out = end;
      out.SetGrid(p);
    }
    return out;
  }
  CGeoPoint& end = EndPt();
  if (!end.Ok2DGrid())
    return out;
  const double beyond = s - m_length;
  if (m_exit && !IsPartial()) {
    CGeoLine tangent(end, ExitAzimuth(), 1.0, 0.0);
    tangent.GridHorzPoint(beyond, out);
  } else {
    const double radius = m_exit ? m_radius2 : m_radius;
    CGeoArc arc(end, ExitAzimuth(), radius, radius / 2, direction, 0.0);
    arc.GridHorzPoint(beyond, out);
  }
  return out;
}

// Finds the foot of the perpendicular from the point, starting at the estimate. Offsets are
// negative on the left and positive on the right. The three results are written together just
// before a successful return, so they are either all set or all unset.
void SpiralGeometry::GridDeltas(CGeoPoint& point, double estimate, double tolerance, double& station,
                                double& offset, double& azimuth)
{
  station = offset = azimuth = GEO_UNSET;
  if (!Usable() || !point.Ok2DGrid() || !std::isfinite(estimate) || !isSet(estimate))
    return;
  const int direction = Direction();
  geo_nee p;
  point.GetGrid(p);
  double s = estimate;
  for (int step = 0; step < kMaxProjectionSteps; ++step) {
    if (s < 0) {
      if (!m_exit && !IsPartial()) {
        CGeoLine tangent(m_startPt, m_entryAzimuth, 1.0, 0.0);
        const double along = tangent.GridStation(point);
        if (isSet(along) && along < 0) {
          station = along;
          offset = tangent.GridOffset(point);
          azimuth = tangent.GridAzimuth();
          return;
        }
      } else if (!m_exit) {
        // The flatter arc before a partial entry spiral, walked backwards from the start.
        const double reversed = geo_normalised_bearing(m_entryAzimuth + kPi);
        // The arc is run in reverse, so its turn is the opposite one; 1 - direction relies on the
        // two turn constants being 0 and 1.
        CGeoArc arc(m_startPt, reversed, m_radius2, m_radius2 / 2, 1 - direction, 0.0);
        double st, off, az;
        arc.GridDeltas(point, st, off, az);
        if (isSet(st) && st > 0) {
          // Reversing the travel swaps the sides as well: 12 along the reversed arc with offset 3
          // becomes station -12, offset -3.
          station = -st;
          offset = -off;
          azimuth = geo_normalised_bearing(az + kPi);
          return;
        }
      } else {
        CGeoArc arc(m_startPt, m_entryAzimuth, m_radius, m_radius / 2, direction, 0.0);
        double st, off, az;
        arc.GridDeltas(point, st, off, az);
        if (isSet(st) && st < 0) {
          station = st;
          offset = off;
          azimuth = az;
          return;
        }
      }
      // The point does not project before the start, so the search resumes on the spiral itself.
      s = 0;
    }
    if (s > m_length) {
      CGeoPoint& end = EndPt();
      if (!end.Ok2DGrid())
        return;
      if (m_exit && !IsPartial()) {
        CGeoLine tangent(end, ExitAzimuth(), 1.0, 0.0);
        const double along = tangent.GridStation(point);
        if (isSet(along) && along > 0) {
          station = m_length + along;
          offset = tangent.GridOffset(point);
          azimuth = tangent.GridAzimuth();
          return;
        }
      } else {
        const double radius = m_exit ? m_radius2 : m_radius;
        CGeoArc arc(end, ExitAzimuth(), radius, radius / 2, direction, 0.0);
        double st, off, az;
        arc.GridDeltas(point, st, off, az);
        if (isSet(st) && st > 0) {
          station = m_length + st;
          offset = off;
          azimuth = az;
          return;
        }
      }
      // Likewise at the far end: without this the next step would evaluate the extension, which
      // has just been ruled out.
      s = m_length;
    }
    const double tangentAzimuth = GridAzimuth(s);
    CGeoPoint q;
    GridHorzPoint(s, tolerance, q);
    if (!q.Ok2DGrid() || !isSet(tangentAzimuth))
      return;
    geo_nee qg;
    q.GetGrid(qg);
    const double d = geo_horz_dist(qg, p);
    // Closer than the tolerance the bearing to the point means little, and the division by d below
    // needs a distance that is not zero.
    if (d < tolerance) {
      station = s;
      offset = 0.0;
      azimuth = tangentAzimuth;
      return;
    }
    // The angle that amounts to the tolerance at distance d, so the foot is located equally well
    // near and far: tolerance 0.01 at distance 10 allows 0.001 radians.
    const double angularTolerance = std::atan(tolerance / d);
    const double toPoint = geo_grid_bearing(qg, p);
    const bool left = geo_normalised_bearing(toPoint - tangentAzimuth) > kPi;
    const double normal = geo_normalised_bearing(left ? tangentAzimuth - kPi / 2 : tangentAzimuth + kPi / 2);
    if (geo_grid_divergence(normal, toPoint) < angularTolerance) {
      station = s;
      offset = left ? -d : d;
      azimuth = tangentAzimuth;
      return;
    }
    s += NewtonStep(s, tangentAzimuth, toPoint, d);
  }
}

double SpiralGeometry::NewtonStep(double s, double tangentAzimuth, double toPoint, double distance)
{
  // The along-track part of q->p, lengthened by 1 / (1 - curvature * across): on the inside of
  // the curve the normals close up and a plain tangent step falls short, outside it overshoots.
  // The same rule serves both sides, so the search converges from any start.
  const double angle = toPoint - tangentAzimuth;
  const double along = distance * std::cos(angle);
  const double right = distance * std::sin(angle);
  const double radius = RadiusAtStation(s);
  // Signed positive for a right turn, to match an across distance that is positive to the right;
  // their product is then positive on the inside of either turn. An unset radius counts as
  // straight.
  double curvature = isSet(radius) && radius > 0 ? 1.0 / radius : 0.0;
  if (Direction() != geodef_TurnRight)
    curvature = -curvature;
  // Near or past the centre of curvature the lengthening is capped.
  const double scale = std::max(1.0 - curvature * right, kMinNewtonScale);
  // At radius 200, a point 50 inside and 3 ahead gives 3 / 0.75 = 4; 50 outside it gives 3 / 1.25
  // = 2.4.
  return along / scale;
}

int SpiralGeometry::ValidateSpiral()
{
  if (!Usable())
    return 0;
  double x, y;
  // Tries the series at the distance furthest from zero curvature that the spiral uses, which for
  // a partial one includes the missing length.
  geo_spiral_deltas(IsPartial() ? m_length + m_m : m_length, m_k, kSeriesTolerance, x, y);
  return isSet(x) && isSet(y) ? 1 : 0;
}

void SpiralGeometry::TestSpiral()
{
  const double l = Length();
  GridAzimuth(l / 3);
  GridAzimuth(l / 2);
  GridAzimuth(l);
  CGeoPoint mid;
  GridHorzPoint(l / 2, kSeriesTolerance, mid);
  if (!mid.Ok2DGrid())
    return;
  const double tangent = GridAzimuth(l / 2);
  for (double side : {kPi / 2, -kPi / 2}) {
    geo_nee m, q;
    mid.GetGrid(m);
    // Projects a point 10 units to each side of the middle, with the true station as the estimate.
    // The results are dropped; just the cached values outlast the call.
    geo_grid_follow(m, geo_normalised_bearing(tangent + side), 10.0, 0.0, q);
    CGeoPoint probe(q);
    double st, off, az;
    GridDeltas(probe, l / 2, kSeriesTolerance, st, off, az);
  }
}

void SpiralGeometry::TraceSpiral()
{
  [[maybe_unused]] const char side = Direction() == geodef_TurnRight ? 'R' : 'L';
}

} // namespace tessam_detail
