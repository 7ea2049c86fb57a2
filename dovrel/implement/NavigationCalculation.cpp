// The calculation of CNavigationData: where a position lies against the stationing road and the
// steering line, the target it chooses, the design elevation and the deltas to the target.
#include "dovrel/implement/NavigationData.h"

#include "dovrel/propulsion/Propulsion.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoPointArray.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"
#include "tessam/road/GeoTemplate.h"
#include "zentha/Geodesy.h"

#include <cmath>
#include <numbers>

namespace {

// IsSet compares against this exact value, so an unset number has to be handed on untouched.
// Arithmetic on it can give a number that counts as set, which is why the sums below test their
// operands first.
constexpr double kUnset = CNavigationData::kUnset;
constexpr double kPi = std::numbers::pi;
constexpr double kTargetTolerance = 0.02;

bool IsSet(double value)
{
  return value != kUnset;
}

CGeoPoint UnsetPoint()
{
  return CGeoPoint(kUnset, kUnset, kUnset);
}

// The road of an iterator when it has horizontal elements.
CGeoRoad* AlignedRoad(CGeoRoadIterator* iterator)
{
  // A null iterator, an iterator without a road and a road without horizontal elements all give
  // null, so callers need this one test before they ask for stations.
  CGeoRoad* road = iterator ? iterator->Surface() : nullptr;
  return road && road->NumberHorizontalElements() > 0 ? road : nullptr;
}

// Offset (right positive) and station of `point` along the line from `from` towards `to`; false
// when the two coincide.
bool OffsetAndStation(const geo_nee& from, const geo_nee& to, const geo_nee& point, double& offset,
                      double& station)
{
  CGeoLine line{CGeoPoint(from), CGeoPoint(to)};
  // Written as a negated comparison so that a distance that is not a number is refused as well.
  // The outputs keep their former values on false, and CalcPointDeltas relies on the result to put
  // in its own.
  if (!(line.GridHDistance() > 0))
    return false;
  CGeoPoint at(point);
  offset = line.GridOffset(at);
  station = line.GridStation(at);
  return true;
}

// The element-join types by the element types either side (0 tangent, 1 arc, 2 and 3 spirals).
int JoinType(int before, int after)
{
  // Folds both spiral types into one class, so four element types index a table of three rows and
  // columns. Negative types pass through and end as unclassified.
  const auto kind = [](int type) { return type >= 2 ? 2 : type; };
  // The row is the element before the join, the column the one after: tangent to arc reads [0][1]
  // = 1, arc to tangent [1][0] = 2, arc to spiral [1][2] = 9.
  static constexpr int kTypes[3][3] = {{4, 1, 3}, {2, 7, 9}, {5, 8, 6}};
  const int b = kind(before), a = kind(after);
  if (b < 0 || a < 0 || b > 2 || a > 2)
    return CNavigationDetails::kUnclassified;
  return kTypes[b][a];
}

// The three key stations of vertical element `n` as the road gives them.
void VerticalKeys(CGeoRoad& road, int n, double keys[3])
{
  // Cleared before the range test, so callers may pass an index one before the first or one past
  // the last element and get three unset keys that match no station.
  keys[0] = keys[1] = keys[2] = kUnset;
  if (n < 0 || n >= road.NumberVerticalElements())
    return;
  double elevation, start, gradeIn, gradeOut, length;
  road.GetNthVertical(static_cast<unsigned>(n), road.NthVerticalType(static_cast<unsigned>(n)), keys[0],
                      elevation, start, gradeIn, gradeOut, keys[1], keys[2], length);
}

// The offsets of a road feature in the template in force at `station` on the feature's side: a
// named feature's (type 25), the shoulder's (type 24), or none (both unset).
void FeatureTemplateOffsets(CGeoRoadIterator& iterator, const CString& name, int side, int type,
                            double station, double& h, double& v)
{
  h = v = kUnset;
  if (type != geotemp_Feature && type != geotemp_SideSlope)
    return;
  CGeoTemplate cross;
  // The template is worked out for this station and side, so a feature whose offset changes along
  // the road gives different values at the current and the target station.
  iterator.CalcTemplate(side, station, &cross);
  if (type == geotemp_Feature) {
    int index = -1;
    cross.FeatureOffsets(name, h, v, &index);
  } else {
    h = cross.HOffsetShoulder();
    v = cross.VOffsetShoulder();
  }
}

} // namespace

CNavigationData::Working::Working()
    : clPoint(UnsetPoint()), crossTrackPoint(UnsetPoint()), targetPoint(UnsetPoint()),
      transitionPoint(UnsetPoint()), extendedPoint(UnsetPoint()), daylightCurrent(UnsetPoint()),
      daylightTarget(UnsetPoint())
{
  // Every elevation mode has its own row and every place its own column. A mode that is not
  // calculated in a pass therefore reads as unset, not as a height of zero.
  for (auto& row : elevation)
    for (double& value : row)
      value = kUnset;
  for (auto& row : placeGrade)
    for (double& value : row)
      value = kUnset;
}

void CNavigationData::SetStationingTargetSurfaceIterator(CGeoRoad* road, bool extrapolate)
{
  // The target iterators serve stations away from the machine and are read during a calculation,
  // which holds the same lock, so a road cannot be exchanged halfway through a pass.
  CSingleLock lock(&m_lock, TRUE);
  m_stationingTarget->Set(road);
  m_stationingTarget->EnableExtrapolationBeyondRoadExtents(extrapolate);
  m_stationingTarget->SetCalculationTolerance(kTargetTolerance);
}

void CNavigationData::SetSteeringTargetSurfaceIterator(CGeoRoad* road, bool extrapolate)
{
  CSingleLock lock(&m_lock, TRUE);
  m_steeringTarget->Set(road);
  m_steeringTarget->EnableExtrapolationBeyondRoadExtents(extrapolate);
  m_steeringTarget->SetCalculationTolerance(kTargetTolerance);
}

void CNavigationData::SetTargetStation(double station)
{
  CSingleLock lock(&m_lock, TRUE);
  m_targetStation = station;
  // The join type is worked out here just for the modes that aim at transition points. The whole
  // road is searched, because the target iterator need not stand on the element of the new station
  // yet.
  switch (m_targetMode) {
  case NAVIGATION_MODE_TRANSITION_PTS:
  case NAVIGATION_MODE_TRANSITION_AND_INTERVAL_PTS:
  case NAVIGATION_MODE_TRANSITION_PTS_H_AND_V:
  case NAVIGATION_MODE_TRANSITION_AND_INTERVAL_PTS_H_AND_V:
    DetermineTransitionPointType(station, false);
    break;
  default:
    m_details.TransitionPointType = CNavigationDetails::kUnclassified;
  }
}

void CNavigationData::GetTargetPoint(CGeoPoint& point)
{
  CSingleLock lock(&m_lock, TRUE);
  point = m_resultTarget;
}

bool CNavigationData::GetCLDetails(CGeoPoint& clPoint, double& station, double& azimuth)
{
  // The result is true in every case. Callers recognise a missing centre line by the unset point;
  // the station does not tell it, since CalcOffRoad leaves 0 there.
  CSingleLock lock(&m_lock, TRUE);
  clPoint = m_work.clPoint;
  station = m_work.station;
  azimuth = m_work.azimuth;
  return true;
}

double CNavigationData::HeadingDirectionMark()
{
  CSingleLock lock(&m_lock, TRUE);
  // 0 when the heading lies within a quarter turn of the road's direction, 1 when it runs against
  // it, as CalcCLStation found in the last pass that had a heading and a station.
  return m_work.headingMark;
}

bool CNavigationData::CLPoint(CGeoRoadIterator* iterator, double station, double offset, CGeoPoint& point,
                              double& azimuth)
{
  // Both outputs are cleared first, so a failed call leaves them unset and never holding the point
  // of an earlier station.
  point = UnsetPoint();
  azimuth = kUnset;
  if (!AlignedRoad(iterator) || !IsSet(station) || !IsSet(offset))
    return false;
  iterator->CenterlinePoint(station, offset, 0.0, point, azimuth, nullptr, nullptr);
  if (!point.Ok2DGrid())
    return false;
  // A road without a vertical profile gives no height. Zero is put in so that the point still
  // passes the three-dimensional checks; code that needs a true profile height has to ask
  // CenterlinePoint itself, as CalcTargetElevationToGradeBetween does.
  if (!IsSet(point.Elevation()))
    point.SetGridElevation(0.0);
  return true;
}

void CNavigationData::DetermineTransitionPointType(double station, bool useCurrentElement)
{
  int& type = m_details.TransitionPointType;
  // Tried in a fixed order, and the first match wins: road start (0), road end (10), a join of
  // horizontal elements, then the vertical key stations (11 to 13). A station where a horizontal
  // join and a vertical key coincide is reported as the horizontal join.
  type = CNavigationDetails::kUnclassified;
  CGeoRoad* road = m_stationingTarget->Surface();
  if (!road || !IsSet(station))
    return;
  // Stations are compared exactly. That works for the closest-station mode because
  // TransitionStation returns the road's own values without rounding or arithmetic.
  if (station == road->StartStationHorizontal()) {
    type = 0;
    return;
  }
  if (station == road->EndStationHorizontal()) {
    type = 10;
    return;
  }
  const int count = road->NumberHorizontalElements();
  const int current = m_stationingTarget->CurrentHorizontalElement();
  // Without a current element there is nothing to look at, and the type stays unclassified.
  if (useCurrentElement && current < 0)
    return;
  // Either the single element the target iterator stands on or all of them. The search through all
  // is needed when the station was set from outside and the iterator has not been moved there.
  const int first = useCurrentElement ? current : 0, last = useCurrentElement ? current : count - 1;
  for (int n = first; n <= last && n < count; ++n) {
    int e = n;
    // A join belongs to two elements, so a match on an element's start is moved back to the
    // element before it. With elements 0 to 100 and 100 to 250 and the second one current, station
    // 100 steps back to the first, whose end matches, and the join is typed from that pair.
    if (road->HorzElementStartStation(static_cast<unsigned>(e)) == station && e > 0)
      --e;
    if (road->HorzElementEndStation(static_cast<unsigned>(e)) == station && e + 1 < count) {
      type = JoinType(road->NthHorizontalType(static_cast<unsigned>(e)),
                      road->NthHorizontalType(static_cast<unsigned>(e + 1)));
      return;
    }
  }
  const int vertical = m_stationingTarget->CurrentVerticalElement();
  if (useCurrentElement && (vertical < 0 || vertical >= road->NumberVerticalElements()))
    return;
  // The neighbours are looked at as well, since a station at the edge of a vertical element may be
  // a key of the one beside it. VerticalKeys answers indexes outside the road with unset keys, so
  // n - 1 and n + 1 need no test here.
  for (int n = useCurrentElement ? vertical : 0; n < road->NumberVerticalElements(); ++n)
    for (int near : {n, n - 1, n + 1}) {
      double keys[3];
      VerticalKeys(*road, near, keys);
      for (int k = 0; k < 3; ++k)
        if (keys[k] == station) {
          // The position within the three keys gives the type: 11, 12 or 13, in the order in which
          // the road returns them.
          type = 11 + k;
          return;
        }
    }
}

double CNavigationData::TransitionStation(double station)
{
  // Needs an aligned road and an iterator already placed by CenterlineDeltas, because the current
  // elements are read from it. CalcCLStation, the caller, provides both.
  CGeoRoadIterator* iterator = m_propulsion->StationingSurfaceIterator();
  CGeoRoad* road = iterator->Surface();
  const int e = iterator->CurrentHorizontalElement();
  if (e < 0 || e >= road->NumberHorizontalElements())
    return kUnset;
  const double start = road->HorzElementStartStation(static_cast<unsigned>(e));
  const double end = road->HorzElementEndStation(static_cast<unsigned>(e));
  // The nearer end of the current horizontal element; the small margin lets the exact middle fall
  // to the start. On an element from 100 to 200, station 150 gives 100 and station 151 gives 200.
  double candidate = station - start > 0.5 * (end - start) + 1e-6 ? end : start;
  const double dh = std::fabs(station - candidate);
  double keys[3];
  VerticalKeys(*road, iterator->CurrentVerticalElement(), keys);
  // A vertical key replaces the horizontal end when it is strictly nearer; a tie keeps the
  // horizontal end. At station 155 on an element from 100 to 200 the candidate is 200, 45 away, so
  // a key at 160, 5 away, is returned. Keys are tried in order and the first nearer one is taken.
  for (double key : keys)
    if (IsSet(key) && std::fabs(station - key) < dh)
      return key;
  return candidate;
}

bool CNavigationData::CalcCLStation(CGeoPoint& position, double heading)
{
  CGeoRoadIterator* iterator = m_propulsion->StationingSurfaceIterator();
  if (!AlignedRoad(iterator) || !position.Ok3DGrid())
    return false;
  Working& w = m_work;
  // Places the propulsion's stationing iterator as well as filling the working values. The current
  // elements that TransitionStation reads are those of this position.
  iterator->CenterlineDeltas(position, w.station, w.offset, w.deltaZ, w.azimuth, w.grade, nullptr);
  // An incomplete answer means the position has no place on the road. False ends the chain in
  // Place, so neither cross track nor elevations are calculated, but CalcOffRoad may still supply
  // a road end as the target.
  if (!IsSet(w.station) || !IsSet(w.offset) || !IsSet(w.azimuth)) {
    CalcOffRoad(position);
    return false;
  }
  if (IsSet(heading)) {
    const double a = geo_normalised_bearing(heading - w.azimuth);
    // Tested at both ends of the circle because the difference wraps: heading 350 degrees on an
    // azimuth of 10 gives 340, which is along the road, while heading 180 gives 170, which is
    // against it.
    w.headingMark = (a <= kPi / 2 || a >= 3 * kPi / 2) ? 0.0 : 1.0;
  }
  double azimuth = kUnset;
  CLPoint(iterator, w.station, 0.0, w.clPoint, azimuth);
  // The road method has no target, so it stops before any target or transition station is touched.
  if (m_method == NAVIGATION_METHOD_ROAD)
    return true;
  // In this mode the target follows the machine, and a station set through SetTargetStation is
  // replaced on each pass that finds a station.
  if (m_targetMode == NAVIGATION_MODE_RUNNING_STATION)
    m_targetStation = w.station;
  if (m_targetMode == NAVIGATION_MODE_CLOSEST_STATION)
    w.transitionStation = TransitionStation(w.station);
  // Distances to go are signed: a goal at 250 seen from station 200 gives 50, and once the machine
  // has reached 270 it gives -20.
  if (IsSet(w.transitionStation))
    w.transitionDistance = w.transitionStation - w.station;
  if (IsSet(m_targetStation))
    w.targetDistance = m_targetStation - w.station;
  return true;
}

void CNavigationData::CalcOffRoad(CGeoPoint& position)
{
  CGeoRoadIterator* iterator = m_propulsion->StationingSurfaceIterator();
  CGeoRoad* road = iterator->Surface();
  Working& w = m_work;
  // Extrapolation is switched on just long enough to learn which end of the road the position lies
  // beyond. The iterator belongs to the propulsion and is shared, so its former setting is put
  // back before returning.
  const bool extrapolating = iterator->IsExtrapolationBeyondRoadExtentsEnabled();
  iterator->EnableExtrapolationBeyondRoadExtents(true);
  iterator->CenterlineDeltas(position, w.station, w.offset, w.deltaZ, w.azimuth, w.grade, nullptr);
  const double start = road->StartStationHorizontal(), end = road->EndStationHorizontal();
  // On a road from 0 to 500, an extrapolated station of 530 picks the end at 500. That end point
  // becomes the cross-track or the transition point, depending on the mode, and ChooseTarget
  // offers it as the target although the pass as a whole reports false.
  if (IsSet(w.station) && (w.station < start || w.station > end)) {
    const double nearer = w.station < start ? start : end;
    if (m_targetMode == NAVIGATION_MODE_RUNNING_STATION)
      CLPoint(iterator, nearer, 0.0, w.crossTrackPoint, w.azimuth);
    if (m_targetMode == NAVIGATION_MODE_CLOSEST_STATION)
      CLPoint(m_stationingTarget.get(), nearer, 0.0, w.transitionPoint, w.transitionAzimuth);
    // Cleared after the CLPoint calls, because the first of them writes an azimuth into the same
    // field. Deltas measured on the extrapolated road must not be shown as deltas on the real one.
    w.offset = w.grade = w.deltaZ = w.azimuth = kUnset;
  }
  iterator->EnableExtrapolationBeyondRoadExtents(extrapolating);
  // The station and the current cross track are reported as 0 off the road, not as unset. The
  // extrapolated station is needed up to here, so this has to stay last.
  w.station = 0.0;
  w.crossTrack[0] = 0.0;
}

bool CNavigationData::CalcXTrack(CGeoPoint& position)
{
  CGeoRoadIterator* stationing = m_propulsion->StationingSurfaceIterator();
  CGeoRoadIterator* steering = m_propulsion->SteeringSurfaceIterator();
  CGeoRoad* stationingRoad = AlignedRoad(stationing);
  CGeoRoad* steeringRoad = AlignedRoad(steering);
  if (!stationingRoad || !steeringRoad || !position.Ok3DGrid())
    return false;
  Working& w = m_work;
  // Index 0 is the current station, 1 the target and 2 the transition. The same index is used for
  // steerOffset, crossingStation and crossTrack.
  const double stations[3] = {w.station, m_targetStation, w.transitionStation};
  // Roads are matched by name, not by pointer, so two copies of one road loaded separately count
  // as the same.
  const bool sameRoad = stationingRoad->Name() == steeringRoad->Name();
  for (int i = 0; i < 3; ++i) {
    if (!IsSet(stations[i]))
      continue;
    // On one road the steering line is a feature at a known offset. On two roads it has to be
    // found by crossing the steering centre line, which also gives the crossing station that the
    // elevation modes use later.
    if (sameRoad)
      w.steerOffset[i] = m_propulsion->SteeringFeatureOffset(stations[i], false);
    else
      CalcIntersectionPoint(stations[i], i == 0 ? At::kCurrent : At::kAway, w.steerOffset[i],
                            w.crossingStation[i], position);
  }
  if (sameRoad && m_useDaylight) {
    // 2 is the right side and 1 the left; a position exactly on the centre line, or with an unset
    // offset, counts as left.
    const int side = IsSet(w.offset) && w.offset > 0 ? 2 : 1;
    // The steering offset is passed by reference and replaced by the offset of the daylight point
    // when one is found. This must therefore come before the cross tracks and the centre-line
    // points below, which are built from these offsets.
    if (IsSet(w.station))
      w.daylightCurrent =
          CGeoPoint(CalcDaylightPointRunning(w.station, At::kCurrent, position, side, w.steerOffset[0]));
    if (IsSet(m_targetStation))
      w.daylightTarget =
          CGeoPoint(CalcDaylightPointRunning(m_targetStation, At::kAway, position, side, w.steerOffset[1]));
  }
  // Positive when the machine is to the right of the line: an offset of 5.0 against a steering
  // offset of 3.5 gives 1.5. All three values use the machine's present offset, so they tell how
  // far it would be off at each station if it kept that offset.
  if (IsSet(w.offset))
    for (int i = 0; i < 3; ++i)
      if (IsSet(w.steerOffset[i]))
        w.crossTrack[i] = w.offset - w.steerOffset[i];
  CLPoint(stationing, w.station, w.steerOffset[0], w.crossTrackPoint, w.azimuth);
  // The places away from the machine are taken with the object's own target iterator, which leaves
  // the propulsion's iterator at the current station.
  CLPoint(m_stationingTarget.get(), m_targetStation, w.steerOffset[1], w.targetPoint, w.targetAzimuth);
  CLPoint(m_stationingTarget.get(), w.transitionStation, w.steerOffset[2], w.transitionPoint,
          w.transitionAzimuth);
  // Has to follow the CLPoint call for the transition station. That is the last one to move
  // m_stationingTarget, and the current element read from it must be the one at the transition.
  if (m_targetMode == NAVIGATION_MODE_CLOSEST_STATION)
    DetermineTransitionPointType(w.transitionStation, true);
  return true;
}

// By role, never by comparing stations: in follow mode the target station is the current one,
// and a crossing station may equal it by chance.
CGeoRoadIterator* CNavigationData::SteeringAt(At at)
{
  // The iterators for places away from the machine are kept apart so that a look ahead does not
  // move the ones the propulsion uses for its present position.
  return at == At::kCurrent ? m_propulsion->SteeringSurfaceIterator() : m_steeringTarget.get();
}

CGeoRoadIterator* CNavigationData::StationingAt(At at)
{
  return at == At::kCurrent ? m_propulsion->StationingSurfaceIterator() : m_stationingTarget.get();
}

namespace {

// The crossings of `line` with the steering centre line, retried with the line shifted sideways
// by 0.001 and then by -0.001 when it finds none.
void CrossingsWithRetry(CGeoRoadIterator& steering, CGeoLine line, CGeoPointArray& crossings)
{
  // A perpendicular that just touches the end or a joint of an element may yield no crossing,
  // hence the two further tries below.
  steering.CenterlineIntersects(line, crossings);
  const double length = line.GridHDistance();
  // Each shift applies to the line as already shifted: first to 0.001, then back by 0.002 to
  // -0.001 from the start. The line is a copy, so the caller's stays where it was.
  for (double shift : {0.001, -0.002}) {
    if (crossings.GetSize() > 0)
      return;
    // Both ends are computed from the old line before Set replaces it; moving one end at a time
    // would turn the line.
    CGeoPoint start, end;
    line.GridHorzOffsetPoint(0.0, shift, start, 0.0);
    line.GridHorzOffsetPoint(length, shift, end, 0.0);
    line.Set(start, end);
    steering.CenterlineIntersects(line, crossings);
  }
}

} // namespace

bool CNavigationData::CalcIntersectionPoint(double station, At at, double& steeringOffset,
                                            double& crossingStation, CGeoPoint& position)
{
  // Cleared at once, so that a failure leaves no steering offset and CalcXTrack skips the cross
  // track for this station. The crossing station is written only when a crossing is found.
  steeringOffset = kUnset;
  CGeoRoadIterator* stationing = StationingAt(at);
  CGeoRoadIterator* steering = SteeringAt(at);
  CGeoPoint centre;
  double azimuth = kUnset;
  if (!AlignedRoad(steering) || !CLPoint(stationing, station, 0.0, centre, azimuth) || !IsSet(azimuth))
    return false;
  double e = kUnset, steeringStation = kUnset, dz, steeringAzimuth = kUnset, grade;
  // Gives the distance of the steering line from the stationing centre line and the steering
  // azimuth. The sign of e follows the steering road's own direction, so it cannot tell the side
  // as seen from the stationing road.
  steering->CenterlineDeltas(centre, steeringStation, e, dz, steeringAzimuth, grade, nullptr);
  CGeoPoint q;
  double qAzimuth = kUnset, d = kUnset, qStation, qGrade;
  // Measures the nearest steering point back in the stationing road's terms; the sign of d then
  // tells on which side to look. If it stays unset, the right side is searched.
  if (CLPoint(steering, steeringStation, 0.0, q, qAzimuth))
    stationing->CenterlineDeltas(q, qStation, d, dz, qAzimuth, qGrade, nullptr);
  const bool leftward = IsSet(d) && d < 0;
  // The perpendicular is made half as long again as the larger of the two distances, since a
  // steering road that runs at an angle is met farther out than at its nearest point. With e = 8
  // and a machine offset of -12 the line is 18 long.
  const double reach =
      1.5 * std::fmax(IsSet(m_work.offset) ? std::fabs(m_work.offset) : 0.0, IsSet(e) ? std::fabs(e) : 0.0);
  if (!(reach > 0))
    return false;
  CGeoLine line(centre, geo_normalised_bearing(leftward ? azimuth - kPi / 2 : azimuth + kPi / 2), reach, 0.0);
  CGeoPointArray crossings;
  CrossingsWithRetry(*steering, line, crossings);
  if (crossings.GetSize() == 0)
    return false;
  // A winding steering road can be crossed more than once. The crossing nearest to the machine is
  // taken, not the one nearest to the stationing centre line.
  int nearest = 0;
  const geo_nee from = position.Grid();
  for (int i = 1; i < crossings.GetSize(); ++i)
    if (geo_horz_dist(crossings[i].Grid(), from) < geo_horz_dist(crossings[nearest].Grid(), from))
      nearest = i;
  CGeoPoint crossing = crossings[nearest];
  if (!IsSet(crossing.Elevation()))
    crossing.SetGridElevation(0.0);
  crossingStation = steering->Station(crossing);
  const double along = geo_horz_dist(centre.Grid(), crossing.Grid());
  // Back to the signed form, right positive: a crossing 12 to the left becomes -12.
  steeringOffset = leftward ? -along : along;
  // The additional steer offset is counted in the steering road's direction. When that road runs
  // against the stationing road, its right is the other's left, so the sign is turned: 12 with an
  // additional 0.5 gives 12.5 the same way round and 11.5 the opposite way. An unknown steering
  // azimuth counts as the same way.
  const double divergence = IsSet(steeringAzimuth) ? geo_normalised_bearing(steeringAzimuth - azimuth) : 0.0;
  const bool sameWay = divergence <= kPi / 2 || divergence >= 3 * kPi / 2;
  steeringOffset += sameWay ? m_propulsion->AdditionalSteerOffset() : -m_propulsion->AdditionalSteerOffset();
  return true;
}

bool CNavigationData::CalcTargetElevationToCurrentSurface(CGeoPoint point, double azimuth, double offset,
                                                          double& elevation, double& grade)
{
  // The point is a copy, so the height put in below does not reach the caller, whose cross-track
  // or target point keeps its own.
  if (!m_surface || !m_surface->Surface() || !m_surface->Surface()->IsAUsefulSurface() || !point.Ok2DGrid())
    return false;
  // The surface is asked along the vertical: a place without a height is asked from 0.
  if (!IsSet(point.Elevation()))
    point.SetGridElevation(0.0);
  elevation = m_surface->FastElevation(point);
  // The slope is taken outwards from the centre line, to the right for offsets of 0 and more and
  // to the left for negative ones. It is written even when the elevation turns out unset, so the
  // result speaks for the elevation alone.
  if (IsSet(azimuth) && IsSet(offset)) {
    const double across = geo_normalised_bearing(offset >= 0 ? azimuth + kPi / 2 : azimuth - kPi / 2);
    CGeoPoint hit;
    double along = kUnset, second = kUnset;
    m_surface->Intersection(point, across, hit, along, second);
    grade = along;
  }
  return IsSet(elevation);
}

bool CNavigationData::CalcTargetElevation(CGeoPoint& position)
{
  if (!position.Ok3DGrid())
    return false;
  Working& w = m_work;
  // The surface row is filled whatever the elevation mode, because the surface elevation and cut
  // or fill are reported in every mode.
  double* elevation = w.elevation[NAVIGATION_ELEVATION_SURFACE];
  double* grade = w.placeGrade[NAVIGATION_ELEVATION_SURFACE];
  // The cross-track point of this pass, not the target the propulsion kept from the last one
  // (which lags a moving machine by a pass, and may be another navigated point's).
  CalcTargetElevationToCurrentSurface(position, w.azimuth, w.offset, elevation[kPosition], grade[kPosition]);
  CalcTargetElevationToCurrentSurface(w.crossTrackPoint, w.azimuth, w.steerOffset[0], elevation[kCrossTrack],
                                      grade[kCrossTrack]);
  CalcTargetElevationToCurrentSurface(w.targetPoint, w.targetAzimuth, w.steerOffset[1], elevation[kTarget],
                                      grade[kTarget]);
  CalcTargetElevationToCurrentSurface(w.transitionPoint, w.transitionAzimuth, w.steerOffset[2],
                                      elevation[kTransition], grade[kTransition]);
  // Positive above the design: a position at 101.30 over a surface at 101.00 gives 0.30.
  if (IsSet(elevation[kPosition]))
    m_details.SurfaceCutFill = position.Elevation() - elevation[kPosition];
  if (m_method == NAVIGATION_METHOD_ROAD)
    return true;
  // The chosen mode fills its own row from the stations, offsets and points that CalcXTrack left
  // in the working data, so it has to run after that method. Rows of the other modes stay unset.
  if (m_elevationMode == NAVIGATION_ELEVATION_FEATURE)
    CalcFeatureElevations();
  else if (m_elevationMode == NAVIGATION_ELEVATION_EXTEND_GRADE)
    CalcExtendedGradeElevations();
  else if (m_elevationMode == NAVIGATION_ELEVATION_USERDEFINED_GRADE)
    CalcUserGradeElevations();
  else if (m_elevationMode == NAVIGATION_ELEVATION_GRADE_IN_BETWEEN)
    CalcGradeBetweenElevations();
  return true;
}

void CNavigationData::SetUserdefinedGrade(double grade, bool addToCL)
{
  CSingleLock lock(&m_lock, TRUE);
  m_userGrade = grade;
  m_userGradeAddedToCL = addToCL;
  // Built at once so that the new grade is in force for the next pass. Before the first
  // calculation no propulsion is known; the road then has the template but no alignment, and
  // CalcUserGradeElevations builds it again later.
  BuildGradeRoad();
}

CGeoRoad* CNavigationData::GradeAlignment()
{
  if (!m_propulsion)
    return nullptr;
  // A grade added to the centre line hangs from the stationing road, otherwise from the steering
  // road. Both may be the same road.
  CGeoRoadIterator* source = m_userGradeAddedToCL ? m_propulsion->StationingSurfaceIterator()
                                                  : m_propulsion->SteeringSurfaceIterator();
  return source ? source->Surface() : nullptr;
}

CNavigationData::GradeSource CNavigationData::SourceOf(const CGeoRoad* road)
{
  if (!road)
    return GradeSource{};
  // A fingerprint compared on each pass. The pointer alone would miss a road whose elements or
  // extent changed in place; the counts and end stations catch that.
  return GradeSource{road, road->NumberHorizontalElements(), road->NumberVerticalElements(),
                     road->StartStationHorizontal(), road->EndStationHorizontal()};
}

void CNavigationData::BuildGradeRoad()
{
  // The iterator is detached first, since the next line destroys the road it points to.
  m_gradeIterator->Set(nullptr);
  m_gradeRoad = std::make_unique<CGeoRoad>();
  CGeoTemplate plane;
  plane.SetName(CString(L"User defined"));
  const double values[2] = {m_userGrade, 100.0};
  plane.AddElement(geotemp_Grade, values);
  plane.SetElementFeatureName(0, CString(L"Grade"));
  CGeoRoad* alignment = GradeAlignment();
  // Noted together with the copy below, so the fingerprint always describes the road the grade was
  // really built from. Without an alignment the empty source is stored, and the first real road
  // then differs from it.
  m_gradeSource = SourceOf(alignment);
  if (alignment) {
    m_gradeRoad->CopyHorizontal(alignment);
    m_gradeRoad->CopyVertical(alignment);
  }
  // The template is added before the applications, which refer to it by name.
  m_gradeRoad->AddTemplate(&plane);
  if (m_gradeRoad->NumberHorizontalElements() > 0) {
    // Applied at both end stations so that the same plane holds over the whole length. A road
    // without horizontal elements has no such stations and gets no application.
    m_gradeRoad->AddTemplateApplication(plane.Name(), m_gradeRoad->StartStationHorizontal(), 3);
    m_gradeRoad->AddTemplateApplication(plane.Name(), m_gradeRoad->EndStationHorizontal(), 3);
  }
  // Attached last, when the road is complete, so the iterator never sees a half-built one.
  m_gradeIterator->Set(m_gradeRoad.get());
}

void CNavigationData::CalcUserGradeElevations()
{
  // A grade set or loaded before this road was known (before the first calculation, or on
  // another road) is hung from this one.
  if (SourceOf(GradeAlignment()) != m_gradeSource)
    BuildGradeRoad();
  Working& w = m_work;
  double* elevation = w.elevation[NAVIGATION_ELEVATION_USERDEFINED_GRADE];
  double* grade = w.placeGrade[NAVIGATION_ELEVATION_USERDEFINED_GRADE];
  // m_lastPosition is the position of this very pass: CalculateNavigationVariables stores it
  // before it calls Place.
  CalcTargetElevationToUserdefinedGrade(m_lastPosition, w.azimuth, elevation[kPosition], grade[kPosition]);
  CalcTargetElevationToUserdefinedGrade(w.crossTrackPoint, w.azimuth, elevation[kCrossTrack],
                                        grade[kCrossTrack]);
  CalcTargetElevationToUserdefinedGrade(w.targetPoint, w.targetAzimuth, elevation[kTarget], grade[kTarget]);
  CalcTargetElevationToUserdefinedGrade(w.transitionPoint, w.transitionAzimuth, elevation[kTransition],
                                        grade[kTransition]);
}

bool CNavigationData::CalcTargetElevationToUserdefinedGrade(CGeoPoint point, double azimuth,
                                                            double& elevation, double& grade)
{
  if (!m_gradeRoad->IsAUsefulSurface() || !point.Ok2DGrid())
    return false;
  if (!IsSet(point.Elevation()))
    point.SetGridElevation(0.0);
  const double height = m_gradeIterator->Elevation(point);
  if (!IsSet(height))
    return false;
  // A grade added to the centre line is reported just as it was entered. Otherwise the slope is
  // read back from the built road.
  double slope = m_userGrade;
  if (!m_userGradeAddedToCL) {
    if (!IsSet(azimuth))
      return false;
    CGeoPoint hit;
    double along = kUnset, across = kUnset;
    // The question is put along the road's azimuth, so the slope across the road is the second
    // value, not the first as in the methods that ask at right angles. This is also why an azimuth
    // is required in this case alone.
    m_gradeIterator->Intersection(point, azimuth, hit, along, across);
    slope = across;
  }
  // Both outputs are written together at the end; any earlier return leaves them unset.
  elevation = height;
  grade = slope;
  return true;
}

void CNavigationData::CalcGradeBetweenElevations()
{
  Working& w = m_work;
  double* elevation = w.elevation[NAVIGATION_ELEVATION_GRADE_IN_BETWEEN];
  double* grade = w.placeGrade[NAVIGATION_ELEVATION_GRADE_IN_BETWEEN];
  // Crossing stations are filled by CalcIntersectionPoint, which CalcXTrack calls when the
  // steering and stationing roads differ. The position and the cross-track place share the same
  // station and crossing and differ in the offset alone.
  CalcTargetElevationToGradeBetween(w.station, At::kCurrent, w.offset, w.crossingStation[0],
                                    elevation[kPosition], grade[kPosition]);
  CalcTargetElevationToGradeBetween(w.station, At::kCurrent, w.steerOffset[0], w.crossingStation[0],
                                    elevation[kCrossTrack], grade[kCrossTrack]);
  CalcTargetElevationToGradeBetween(m_targetStation, At::kAway, w.steerOffset[1], w.crossingStation[1],
                                    elevation[kTarget], grade[kTarget]);
  CalcTargetElevationToGradeBetween(w.transitionStation, At::kAway, w.steerOffset[2], w.crossingStation[2],
                                    elevation[kTransition], grade[kTransition]);
}

bool CNavigationData::CalcTargetElevationToGradeBetween(double station, At at, double offset, double crossing,
                                                        double& elevation, double& grade)
{
  // The steering centre line is taken at a crossing station: away from the current station.
  CGeoRoadIterator* stationing = StationingAt(at);
  CGeoRoadIterator* steering = SteeringAt(At::kAway);
  // Both roads need a vertical profile, because the grade is that of a line between two heights.
  const auto profiled = [](CGeoRoadIterator* iterator) {
    CGeoRoad* road = AlignedRoad(iterator);
    return road && road->NumberVerticalElements() > 0;
  };
  if (!profiled(stationing) || !profiled(steering) || !IsSet(station) || !IsSet(offset) || !IsSet(crossing))
    return false;
  CGeoPoint a, b;
  double azimuthA = kUnset, azimuthB = kUnset;
  // Asked directly and not through CLPoint, which would put 0 for a missing height. Here a missing
  // height has to fail the check below, or the line would slope towards zero.
  stationing->CenterlinePoint(station, 0.0, 0.0, a, azimuthA, nullptr, nullptr);
  steering->CenterlinePoint(crossing, 0.0, 0.0, b, azimuthB, nullptr, nullptr);
  if (!a.Ok3DGrid() || !b.Ok3DGrid())
    return false;
  CGeoLine line(a, b);
  // The offset is signed (right positive) and the line runs towards the steering road: towards
  // one on the left it runs the way of negative offsets.
  const bool leftward = IsSet(azimuthA) && geo_normalised_bearing(line.GridAzimuth() - azimuthA) > kPi;
  CGeoPoint along;
  // With the steering road on the left, the line runs the way of negative offsets, so -4 becomes 4
  // along it. An offset on the far side gives a negative distance and extends the line backwards.
  line.GridHorzPoint(leftward ? -offset : offset, along);
  // An angle from the level. It is stored below as run over rise: a tangent of 0.02 gives 50.
  const double lineGrade = line.GeoidGrade();
  if (!IsSet(along.Elevation()) || !IsSet(lineGrade))
    return false;
  elevation = along.Elevation();
  // A level line (two centre lines at one height, the usual case) keeps its elevation; only the
  // grade, whose 1 / tan has no value there, stays unset.
  grade = std::tan(lineGrade) == 0.0 ? kUnset : 1.0 / std::tan(lineGrade);
  return true;
}

void CNavigationData::CalcFeatureElevations()
{
  Working& w = m_work;
  CGeoRoad* stationingRoad = AlignedRoad(m_propulsion->StationingSurfaceIterator());
  CGeoRoad* steeringRoad = AlignedRoad(m_propulsion->SteeringSurfaceIterator());
  // A missing road counts as the same road. CalcTargetElevationToCurrentFeature tests both roads
  // again and leaves the values unset.
  const bool sameRoad = !stationingRoad || !steeringRoad || stationingRoad->Name() == steeringRoad->Name();
  // On another steering road the feature is taken where the perpendicular crosses it.
  const double stations[3] = {sameRoad ? w.station : w.crossingStation[0],
                              sameRoad ? m_targetStation : w.crossingStation[1],
                              sameRoad ? w.transitionStation : w.crossingStation[2]};
  const int places[3] = {kPosition, kTarget, kTransition};
  for (int i = 0; i < 3; ++i)
    CalcTargetElevationToCurrentFeature(stations[i], sameRoad ? AtPlace(places[i]) : At::kAway,
                                        w.elevation[NAVIGATION_ELEVATION_FEATURE][places[i]],
                                        w.placeGrade[NAVIGATION_ELEVATION_FEATURE][places[i]]);
  // The cross-track place lies at the same station as the position, and a feature's elevation does
  // not depend on the offset, so the result is copied and not calculated twice.
  w.elevation[NAVIGATION_ELEVATION_FEATURE][kCrossTrack] =
      w.elevation[NAVIGATION_ELEVATION_FEATURE][kPosition];
  w.placeGrade[NAVIGATION_ELEVATION_FEATURE][kCrossTrack] =
      w.placeGrade[NAVIGATION_ELEVATION_FEATURE][kPosition];
}

bool CNavigationData::CalcTargetElevationToCurrentFeature(double station, At at, double& elevation,
                                                          double& grade)
{
  CGeoRoadIterator* stationing = m_propulsion->StationingSurfaceIterator();
  CGeoRoadIterator* steering = SteeringAt(at);
  if (!AlignedRoad(stationing) || !AlignedRoad(steering) || !IsSet(station))
    return false;
  const CPropulsion::RoadFeature feature = m_propulsion->GetRoadFeature();
  double h = kUnset, v = kUnset;
  FeatureTemplateOffsets(*steering, feature.name, feature.side, feature.type, station, h, v);
  // A feature type without template offsets leaves v unset; the elevation is then that of the
  // centre-line profile.
  if (!IsSet(v))
    v = 0.0;
  double profile = kUnset, profileGrade = kUnset;
  steering->VerticalCurveDeltas(station, profile, profileGrade);
  if (!IsSet(profile))
    return false;
  // For example 0.05 additional offset, -0.12 for the feature and a profile of 101.00 give 100.93.
  // The template offset and the profile come from the steering road, the additional offset from
  // the stationing iterator.
  elevation = stationing->AdditionalOffset() + v + profile;
  grade = 0.0;
  return true;
}

void CNavigationData::CalcExtendedGradeElevations()
{
  Working& w = m_work;
  double* elevation = w.elevation[NAVIGATION_ELEVATION_EXTEND_GRADE];
  double* grade = w.placeGrade[NAVIGATION_ELEVATION_EXTEND_GRADE];
  // This call and the next write the same extended point. The edge depends on the station and the
  // feature, not on the offset passed, so the second call finds the same place; if its offset is
  // unset it returns before touching the point.
  CalcTargetElevationToExtendedGrade(w.station, At::kCurrent, w.offset, elevation[kPosition],
                                     grade[kPosition], w.extendedPoint);
  CalcTargetElevationToExtendedGrade(w.station, At::kCurrent, w.steerOffset[0], elevation[kCrossTrack],
                                     grade[kCrossTrack], w.extendedPoint);
  // Takes the edge points of the stations ahead, which would otherwise replace the one that
  // GetExtendedGradePosition reports for the current station.
  CGeoPoint unused;
  CalcTargetElevationToExtendedGrade(m_targetStation, At::kAway, w.steerOffset[1], elevation[kTarget],
                                     grade[kTarget], unused);
  CalcTargetElevationToExtendedGrade(w.transitionStation, At::kAway, w.steerOffset[2], elevation[kTransition],
                                     grade[kTransition], unused);
}

bool CNavigationData::CalcTargetElevationToExtendedGrade(double station, At at, double offset,
                                                         double& elevation, double& grade, CGeoPoint& point)
{
  CGeoRoadIterator* iterator = StationingAt(at);
  if (!m_surface || !m_surface->Surface() || !m_surface->Surface()->IsAUsefulSurface() ||
      !AlignedRoad(iterator) || !IsSet(station) || !IsSet(offset) || !IsSet(m_extendFeatureOffset))
    return false;
  double h = 0.0;
  if (m_extendFeature.type != geotemp_None) {
    double v = kUnset;
    FeatureTemplateOffsets(*iterator, m_extendFeature.name, m_extendFeature.side, m_extendFeature.type,
                           station, h, v);
    if (!IsSet(h))
      h = 0.0;
    // Template offsets are turned into the signed form used here, right positive, so a left-hand
    // feature at 5 becomes -5.
    if (m_extendFeature.side == 1)
      h = -h;
  }
  // The edge is where the design is left and its slope carried on straight.
  const double edge = m_extendFeatureOffset + h;
  double azimuth = kUnset;
  if (!CLPoint(iterator, station, edge, point, azimuth) || !IsSet(azimuth))
    return false;
  // The slope is taken from the edge towards the wanted offset, so its sign already tells whether
  // the surface rises or falls on the way there and the distance below can be absolute.
  const double bearing = geo_normalised_bearing(offset - edge >= 0 ? azimuth + kPi / 2 : azimuth - kPi / 2);
  CGeoPoint hit;
  double along = kUnset, across = kUnset;
  m_surface->Intersection(point, bearing, hit, along, across);
  if (!hit.Ok3DGrid() || !IsSet(along))
    return false;
  // With the edge at 5.0 and its height 100.00, a slope whose tangent is 0.02 and an offset of 8.0
  // give 100.00 + 0.02 * 3.0 = 100.06.
  elevation = hit.Elevation() + std::tan(along) * std::fabs(edge - offset);
  grade = along;
  return true;
}

bool CNavigationData::GetExtendedGradePosition(CGeoPoint& point, double& grade)
{
  CSingleLock lock(&m_lock, TRUE);
  // True means that the mode is active and an edge offset is set. The point itself can still be
  // unset when the last pass found no edge.
  if (m_elevationMode != NAVIGATION_ELEVATION_EXTEND_GRADE || !IsSet(m_extendFeatureOffset))
    return false;
  point = m_work.extendedPoint;
  grade = m_work.placeGrade[NAVIGATION_ELEVATION_EXTEND_GRADE][kPosition];
  return true;
}

geo_nee CNavigationData::CalcDaylightPointRunning(double station, At at, CGeoPoint& position, int side,
                                                  double& offset)
{
  // The modes that follow the machine search from the machine itself. The others start at the
  // station ahead, a hair beside the steering centre line, so that the search begins on the wanted
  // side and not on the line between both.
  CGeoPoint start = position;
  switch (m_targetMode) {
  case NAVIGATION_MODE_RUNNING_STATION:
  case NAVIGATION_MODE_CROSS_SECTION:
  case NAVIGATION_MODE_CLOSEST_STATION:
    break;
  default: {
    double azimuth = kUnset;
    CLPoint(SteeringAt(at), station, side == 2 ? 0.0001 : -0.0001, start, azimuth);
  }
  }
  if (!start.Ok3DGrid() || !IsSet(position.Elevation()))
    return geo_nee{kUnset, kUnset, kUnset};
  // An unset vertical offset raises the level line by nothing.
  start.SetGridElevation(position.Elevation() + (IsSet(m_daylightVertical) ? m_daylightVertical : 0.0));
  CGeoPoint daylight, second;
  // The search's value is the design elevation of the inner start of the template element met;
  // a search that finds nothing leaves it as it was (0 after the clear).
  const bool found =
      m_surface->IntersectionHorizontal(start, daylight, second, false, &m_details.DaylightValue);
  // Nothing met: the start point is returned at the level searched, and the caller's steering
  // offset stays as it was, so steering falls back on the feature line.
  if (!found || !daylight.Ok2DGrid())
    return start.Grid();
  if (second.Ok3DGrid() && daylight.Ok3DGrid()) {
    const geo_nee a = second.Grid(), b = daylight.Grid();
    // The distance in space between the two points of the search, height difference included; it
    // is skipped when either lacks a height.
    m_details.DaylightDistance = std::sqrt(geo_horz_distSq(a, b) + (a.elev - b.elev) * (a.elev - b.elev));
  }
  if (!IsSet(daylight.Elevation()))
    daylight.SetGridElevation(0.0);
  CGeoRoadIterator* stationing = StationingAt(at);
  double s = kUnset, o = kUnset, dz = kUnset, azimuth = kUnset, grade = kUnset;
  stationing->CenterlineDeltas(daylight, s, o, dz, azimuth, grade, nullptr);
  if (!IsSet(o))
    return daylight.Grid();
  // Replaces the caller's steering offset, so that the cross track is then measured to the
  // daylight point.
  offset = o;
  const double h = m_daylightHorizontal;
  if (IsSet(h) && h != 0.0) {
    // The extra distance always leads away from the centre line: with 0.5, an offset of 6 becomes
    // 6.5 and one of -6 becomes -6.5.
    offset = o >= 0 ? o + h : -(std::fabs(o) + h);
    // The point is built again at the moved offset with the old height difference to the centre
    // line, so it moves sideways without following the slope.
    stationing->CenterlinePoint(s, offset, IsSet(dz) ? dz : 0.0, daylight, azimuth, nullptr, nullptr);
  }
  return daylight.Grid();
}

void CNavigationData::GetDaylightPointTarget(CGeoPoint& point)
{
  CSingleLock lock(&m_lock, TRUE);
  // In the modes that follow the machine this equals the current daylight point, which
  // ChooseTarget copies over.
  point = m_work.daylightTarget;
}

void CNavigationData::SetSurfaceElevation(double elevation)
{
  CSingleLock lock(&m_lock, TRUE);
  // Written to the working row and to the record so that both getters of it agree. The value lasts
  // until the next calculation, which starts from fresh working data.
  m_work.elevation[NAVIGATION_ELEVATION_SURFACE][kPosition] = elevation;
  m_details.SurfaceElevation = elevation;
}

double CNavigationData::GetSurfaceElevation()
{
  CSingleLock lock(&m_lock, TRUE);
  return m_work.elevation[NAVIGATION_ELEVATION_SURFACE][kPosition];
}

void CNavigationData::SetSurfaceCutFill(double cutFill)
{
  CSingleLock lock(&m_lock, TRUE);
  m_details.SurfaceCutFill = cutFill;
}

double CNavigationData::GetSurfaceCutFill()
{
  CSingleLock lock(&m_lock, TRUE);
  return m_details.SurfaceCutFill;
}

bool CNavigationData::CalcPointDeltas(CGeoPoint& target, CGeoPoint& position)
{
  // Horizontal deltas need just two coordinates. They are filled in before the heights are tested,
  // so a result of false can still come with a usable bearing and distance.
  if (!target.Ok2DGrid() || !position.Ok2DGrid())
    return false;
  CNavigationDetails& d = m_details;
  const geo_nee t = target.Grid(), p = position.Grid();
  d.Bearing = geo_grid_bearing(t, p);
  d.HorizontalDistance = geo_horz_dist(t, p);
  // Position minus target: a target at north 100 and a position at 103 give 3.
  d.DeltaNorth = p.north - t.north;
  d.DeltaEast = p.east - t.east;
  const geo_nee& reference = m_referencePoint;
  // The line runs from the target to the reference point. A reference equal to the target gives no
  // direction and is left out.
  if (IsSet(reference.north) && IsSet(reference.east) && IsSet(reference.elev) && !nee_equal(reference, t))
    OffsetAndStation(t, reference, p, d.ReferenceOffset, d.ReferenceStation);
  const geo_nee& station = m_totalStationPoint;
  if (IsSet(station.north) && IsSet(station.east) && IsSet(station.elev)) {
    d.TotalStationBearing = geo_grid_bearing(station, p);
    // With the instrument standing on the target there is no line either; the position is then
    // described by its plain distance with no offset.
    if (!OffsetAndStation(t, station, p, d.TotalStationOffset, d.TotalStationStation)) {
      d.TotalStationOffset = 0.0;
      d.TotalStationStation = geo_horz_dist(station, p);
    }
  }
  if (!target.Ok3DGrid() || !position.Ok3DGrid())
    return false;
  // Target minus position, so positive means the target is higher: 100.50 against 100.20 gives
  // 0.30. FillDetails keeps this value for the point and surface methods and replaces it for the
  // others.
  d.VerticalDelta = target.Elevation() - position.Elevation();
  return true;
}

void CNavigationData::ChooseTarget(CGeoPoint& target)
{
  Working& w = m_work;
  int column = kTarget;
  if (m_targetMode == NAVIGATION_MODE_RUNNING_STATION || m_targetMode == NAVIGATION_MODE_CROSS_SECTION) {
    target = w.crossTrackPoint;
    column = kPosition;
    // Copied so that GetDaylightPointTarget reports the point steered to in these modes as well.
    w.daylightTarget = w.daylightCurrent;
  } else if (m_targetMode == NAVIGATION_MODE_CLOSEST_STATION) {
    target = w.transitionPoint;
    column = kTransition;
  } else {
    target = w.targetPoint;
  }
  // Daylight takes the place of the steering line in every mode but the closest station, which
  // keeps to its transition point.
  if (m_useDaylight && m_targetMode != NAVIGATION_MODE_CLOSEST_STATION)
    target = column == kPosition ? w.daylightCurrent : w.daylightTarget;
  if (!target.Ok2DGrid())
    return;
  // In surface mode the height is the design's at the position; the other modes take it from the
  // column chosen above. It may be unset, and the target then serves for horizontal deltas alone.
  const double elevation = m_elevationMode == NAVIGATION_ELEVATION_SURFACE
                               ? w.elevation[NAVIGATION_ELEVATION_SURFACE][kPosition]
                               : w.elevation[m_elevationMode][column];
  target.SetGridElevation(elevation);
}

void CNavigationData::ResetWorking()
{
  Reset(); // the caller store; the lock is entered again by the same thread
  // Replaced as a whole, so that a step skipped in this pass shows unset values and not those of
  // the pass before.
  m_work = Working();
  m_details.Clear();
}

bool CNavigationData::CalculateNavigationVariables(CGeoPoint position, CPropulsion* propulsion,
                                                   double heading, CGeoSurfaceIterator* elevationSurface,
                                                   bool storeStake)
{
  // Held for the whole pass. The getters take the same lock, so they see the results of one
  // complete pass, never a mixture of two.
  CSingleLock lock(&m_lock, TRUE);
  // A position without full coordinates is replaced by the last one used, so a short loss of
  // position repeats the previous calculation.
  if (!position.Ok3DGrid())
    position = m_lastPosition;
  ResetWorking();
  m_lastPosition = position;
  m_heading = heading;
  // The propulsion is not owned here but is kept beyond this call: SetUserdefinedGrade reaches its
  // roads through it between passes, so it has to outlive such use.
  m_propulsion = propulsion;
  m_surface = elevationSurface;
  // Both are required: without either nothing can be placed, but the record still tells the
  // position it was asked for.
  if (!propulsion || !elevationSurface) {
    CGeoPoint none = UnsetPoint();
    FillPositionAndTarget(position, none);
    if (storeStake)
      m_stake = m_details;
    return false;
  }
  // Starts from the stored target because the road method chooses none; Place leaves the argument
  // alone there.
  CGeoPoint target = m_resultTarget;
  const bool placed = Place(position, heading, target);
  // Deltas are skipped when the position could not be placed, but the record is still filled
  // below, with the chosen target if there is one.
  const bool result = placed && CalcPointDeltas(target, position);
  m_resultTarget = target;
  FillDetails(position, target);
  // Copied after FillDetails so that the stored stake holds the finished record.
  if (storeStake)
    m_stake = m_details;
  return result;
}

bool CNavigationData::Place(CGeoPoint& position, double heading, CGeoPoint& target)
{
  Working& w = m_work;
  double& surfaceElevation = w.elevation[NAVIGATION_ELEVATION_SURFACE][kPosition];
  double& surfaceGrade = w.placeGrade[NAVIGATION_ELEVATION_SURFACE][kPosition];
  switch (m_method) {
  case NAVIGATION_METHOD_POINT:
    // The surface matters here for cut or fill alone. The method succeeds without it, since the
    // target comes from the caller.
    if (position.Ok3DGrid() &&
        CalcTargetElevationToCurrentSurface(position, heading, 0.0, surfaceElevation, surfaceGrade))
      m_details.SurfaceCutFill = position.Elevation() - surfaceElevation;
    target = CGeoPoint(m_targetAsSet);
    return true;
  case NAVIGATION_METHOD_SURFACE: {
    // The target is the spot on the surface straight above or below the position, so its height
    // stays open until the surface has been asked.
    target = CGeoPoint(position.Northing(), position.Easting(), kUnset);
    const bool ok = CalcTargetElevationToCurrentSurface(target, heading, 0.0, surfaceElevation, surfaceGrade);
    if (IsSet(surfaceElevation) && IsSet(position.Elevation()))
      m_details.SurfaceCutFill = position.Elevation() - surfaceElevation;
    target.SetGridElevation(surfaceElevation);
    return ok;
  }
  case NAVIGATION_METHOD_ROAD:
    // The order counts: the elevations use the azimuth and offset that CalcCLStation finds.
    return CalcCLStation(position, heading) && CalcTargetElevation(position);
  case NAVIGATION_METHOD_STEERING:
  case NAVIGATION_METHOD_STEERING_TARGET: {
    const bool ok = CalcCLStation(position, heading) && CalcXTrack(position) && CalcTargetElevation(position);
    // Called even when the chain stopped early, so that the road end found by CalcOffRoad still
    // reaches the caller as a target.
    ChooseTarget(target);
    return ok;
  }
  }
  return true;
}

void CNavigationData::FillPositionAndTarget(CGeoPoint& position, CGeoPoint& target)
{
  Working& w = m_work;
  CNavigationDetails& d = m_details;
  // Serves the early return of CalculateNavigationVariables too, where either pointer may be null.
  // A target without a horizontal place is not passed on to the propulsion.
  if (m_propulsion && target.Ok2DGrid())
    m_propulsion->SetNavigationTarget(target.Grid());
  d.PositionGrid = position.Grid();
  d.TargetGrid = target.Grid();
  d.SurfaceElevation = w.elevation[NAVIGATION_ELEVATION_SURFACE][kPosition];
  d.SurfaceAdditionalOffset = m_surface ? m_surface->AdditionalOffset() : kUnset;
  d.Offset = w.offset;
  d.Station = w.station;
  d.TargetNavigationMode = m_targetMode;
  d.PositionWGS84 = position.WGS84();
}

void CNavigationData::FillDetails(CGeoPoint& position, CGeoPoint& target)
{
  Working& w = m_work;
  CNavigationDetails& d = m_details;
  const double vertical = d.VerticalDelta;
  FillPositionAndTarget(position, target);
  const double height = position.Elevation();
  const double* surfaceGrade = w.placeGrade[NAVIGATION_ELEVATION_SURFACE];
  if (m_method == NAVIGATION_METHOD_ROAD) {
    // Position minus design, the opposite sense to CalcPointDeltas: 101.25 over a design of 101.00
    // gives 0.25, positive above.
    d.VerticalDelta = IsSet(height) && IsSet(d.SurfaceElevation) ? height - d.SurfaceElevation : kUnset;
    d.Grade = surfaceGrade[kPosition];
    return;
  }
  if (m_method == NAVIGATION_METHOD_STEERING || m_method == NAVIGATION_METHOD_STEERING_TARGET) {
    // The design height of the active mode at the machine's own place, not at the target, so the
    // delta tells how high the machine stands now.
    const double design = w.elevation[m_elevationMode][kPosition];
    d.VerticalDelta = IsSet(height) && IsSet(design) ? height - design : kUnset;
  } else {
    d.VerticalDelta = vertical;
  }
  // Follows the same division of modes as ChooseTarget. The column is used for the surface grade
  // at the target.
  int column = kTarget;
  if (m_targetMode == NAVIGATION_MODE_RUNNING_STATION || m_targetMode == NAVIGATION_MODE_CROSS_SECTION) {
    d.TargetStation = w.station;
    // The target moves with the machine in these modes, so there is nothing left to go along the
    // road, just sideways.
    d.StationToGo = 0.0;
    d.OffsetToGo = w.crossTrack[0];
    column = kCrossTrack;
  } else if (m_targetMode == NAVIGATION_MODE_CLOSEST_STATION) {
    d.TargetStation = w.transitionStation;
    d.StationToGo = w.transitionDistance;
    d.OffsetToGo = w.crossTrack[2];
    column = kTransition;
  } else {
    d.TargetStation = m_targetStation;
    d.StationToGo = w.targetDistance;
    d.OffsetToGo = w.crossTrack[1];
  }
  switch (m_elevationMode) {
  case NAVIGATION_ELEVATION_SURFACE:
    d.Grade = surfaceGrade[kPosition];
    d.TargetGrade = surfaceGrade[column];
    break;
  case NAVIGATION_ELEVATION_FEATURE:
    d.Grade = d.TargetGrade = 0.0;
    break;
  case NAVIGATION_ELEVATION_EXTEND_GRADE:
    d.Grade = w.placeGrade[m_elevationMode][kPosition];
    // The grade at the cross-track place stands for the target in every target mode here.
    d.TargetGrade = w.placeGrade[m_elevationMode][kCrossTrack];
    break;
  default:
    // Grades entered by the user or lying between two roads are reported alike for position and
    // target, both from the position's place.
    d.Grade = d.TargetGrade = w.placeGrade[m_elevationMode][kPosition];
  }
}
