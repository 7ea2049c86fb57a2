// CCurber: steering of the tracks from the mold's position on the steering road: the three-track
// and four-track procedures, the Miller formless small-radius mode, the Wirtgen slipform run and
// the Gomaco G+ curvature feed. Runs on the machine's event thread; the three-track outlines are
// rebuilt under the drawing lock.
#include "rigvane/curbers/Curber.h"

#include "dovrel/implement/Mold.h"
#include "dovrel/implement/NavigationData.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/machine_controllers/GomacoGPlus.h"
#include "dovrel/machine_controllers/MillerFormless.h"
#include "dovrel/machine_controllers/WirtgenSP.h"
#include "dovrel/propulsion/3Track.h"
#include "dovrel/propulsion/4Track.h"
#include "dovrel/sensor/PositionSensor.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"
#include "zentha/GeoTypes.h"

#include <cmath>

namespace {

// The radius the propulsion reports on a straight.
constexpr double kStraight = CPropulsion::kStraight;
// The radius a Gomaco G+ is sent when no curve lies ahead.
constexpr double kStraightCurvature = -327.68;
// Look-ahead of the Miller formless small-radius mode (one foot).
constexpr double kMillerLookAhead = 0.3048;
// A track outline: four corners 0.522 m from the leg's centre at these angles from the leg angle,
// a rectangle 1.0 m long and 0.3 m wide.
constexpr double kCornerDistance = 0.522;
// Radians. At leg angle 0 the corners run rear left, front left, front right, rear right: the
// first is 0.522 * cos(3.433), about -0.5 ahead, and 0.522 * sin(3.433), about -0.15 to the right.
// Keep the order going round the rectangle, or the outline crosses itself.
constexpr double kCornerAngles[4] = {3.433, 5.992, 0.291, 2.85};

const auto kFront = static_cast<SteeringControlPosition>(4);
const auto kRear = static_cast<SteeringControlPosition>(5);

// GEO_UNSET is a marker that is assigned as it stands, so an exact comparison is enough.
bool IsSet(double value) { return value != GEO_UNSET; }

bool HasHorizontalElements(CGeoRoadIterator* road)
{
  return road && road->Surface() && road->Surface()->NumberHorizontalElements() > 0;
}

// Station, offset and radius of the point on the road (all unset when the road has none).
void RoadAt(CGeoRoadIterator* road, CGeoPoint& point, double& station, double& offset, double& radius)
{
  // The results are preset so that one the road does not supply still reads as unset and callers
  // can test it with IsSet. Height difference, azimuth and grade are dropped. The iterator is
  // dereferenced without a test, so callers check it first.
  double deltaZ = GEO_UNSET, azimuth = GEO_UNSET, grade = GEO_UNSET;
  station = GEO_UNSET;
  offset = GEO_UNSET;
  radius = GEO_UNSET;
  road->CenterlineDeltas(point, station, offset, deltaZ, azimuth, grade, &radius);
}

} // namespace

bool CCurber::BothSensorsValid()
{
  // The secondary sensor is asked only when the primary one is valid.
  CString reason;
  return m_primarySensor->PositionDataValid(reason, true) && m_secondarySensor->PositionDataValid(reason, true);
}

CGeoPoint CCurber::MoldPointAhead(double northShift, double eastShift)
{
  // The shift is added in the mold's own frame, before the transform, so it turns with the
  // machine: (0.3048, 0.0) lies one foot along the mold's north axis whatever the heading. Added
  // after the transform, it would follow the axes of the target coordinates instead.
  CGeoPoint local;
  m_Mold->GetPrimaryPOI(local, false);
  geo_nee p{local.Northing() + northShift, local.Easting() + eastShift, local.Elevation()};
  m_Mold->Trans().Transform(p);
  return CGeoPoint(p.north, p.east, p.elev);
}

void CCurber::CalcSteering(CGeoPoint& point)
{
  if (m_Mold && BothSensorsValid()) {
    // The base class goes first, then one procedure runs. The interface name outranks the track
    // count: a four-track machine with the Miller interface goes to the Miller procedure, which
    // itself falls back to plain track steering.
    CMachine::CalcSteering(point);
    const CString& type = m_controlInterfaceName;
    if (type == L"Wirtgen SP")
      CalcSteeringWirtgenSP();
    else if (type == L"Miller Formless")
      CalcSteeringMillerFormless(point);
    else if (m_HasFourTracks)
      CalcSteering4Track(point);
    else
      CalcSteering3Track(point);
    // Follows the procedures because the three-track and four-track ones update m_station. The
    // Wirtgen procedure sends its own stationing, front and rear.
    if (type != L"Wirtgen SP" && m_SteeringInterface)
      m_SteeringInterface->SetStationing(kRear, m_station);
    // In cross-track-only mode the control point comes from the transition exit: a current length
    // of 4.0 with a ratio of 0.5 gives start 4.0 and length 2.0. Otherwise the steering interface
    // supplies both, and without an interface they stay as they are.
    if (m_propulsion->IsCrossTrackOnly()) {
      m_propulsion->SetControlPointStart(m_propulsion->TransitionExitCurrentLength());
      m_propulsion->SetControlPointLength(m_propulsion->TransitionExitRatio() *
                                          m_propulsion->TransitionExitCurrentLength());
    } else if (m_SteeringInterface) {
      m_propulsion->SetControlPointStart(m_SteeringInterface->ControlPointStart());
      m_propulsion->SetControlPointLength(m_SteeringInterface->ControlPointLength());
    }
    if (type == L"Gomaco G+")
      CalcExtraSteeringGPlus();
  }
  // With valid sensors or not, the tracks send their control data.
  m_propulsion->SendControlData();
}

void CCurber::RebuildTrackPolygon(std::vector<CGeoPoint>& polygon, double& cachedAngle, double angle,
                                  const CGeoPoint& centre)
{
  // The angle is the whole cache key and is compared exactly; the centre is read only once the
  // angle has changed. Each track needs its own cachedAngle, kept together with its polygon.
  if (angle == cachedAngle)
    return;
  cachedAngle = angle;
  polygon.clear();
  CGeoPoint c = centre;
  for (double corner : kCornerAngles) {
    const double azimuth = angle + corner;
    polygon.emplace_back(c.Northing() + kCornerDistance * std::cos(azimuth),
                         c.Easting() + kCornerDistance * std::sin(azimuth), 0.0);
  }
}

void CCurber::CalcSteering3Track(CGeoPoint&)
{
  // Held until the method returns, by whichever exit, since the polygons are cleared and refilled
  // below. The early returns leave the navigation data, the leg angles in the propulsion and
  // m_station untouched.
  CSingleLock hold(&m_DrawingLock, TRUE);
  if (!m_ThreeTrack || !m_Mold)
    return;
  CGeoRoadIterator* road = m_propulsion->SteeringSurfaceIterator();
  if (!HasHorizontalElements(road))
    return;
  CGeoPoint p;
  m_Mold->GetPrimaryPOI(p, true);
  double frontXT = 0.0, bodyXT = 0.0, frontStation = 0.0, station = 0.0, radius = 0.0;
  // This call supplies the radius from which the leg angles and the choice of the leading leg
  // follow.
  if (!m_ThreeTrack->CrossTrack(p, Bearing(), frontXT, bodyXT, frontStation, station, radius, 1.0, 1.0))
    return;
  double rearAngle = 0.0;
  if (!m_ThreeTrack->LegAngle(C3Track::kRearLeftLeg, radius, rearAngle, 0.0, 0.0))
    return;
  m_CurrentRadius = radius;

  // A radius of -20 makes the front left leg lead. With 20 both here and at the transition, and
  // single-side steering off, the right leg leads. A negative radius at the transition alone is
  // enough to change the lead before the curve is reached.
  const bool frontLeftLeads = radius < 0.0 || m_propulsion->RadiusAtTransition() < 0.0 || m_SingleSideSteering;
  const CString lead = frontLeftLeads ? C3Track::kFrontLeftLeg : C3Track::kRightLeg;
  const C3Track::Leg leadLeg = frontLeftLeads ? m_ThreeTrack->FrontLeftLeg() : m_ThreeTrack->RightLeg();
  double leadAngle = 0.0;
  // Must come before FrontLeftAngle and RightAngle are read below, because it also changes the
  // angle the model holds for the other front leg.
  m_ThreeTrack->LegAngle(lead, radius, leadAngle, 0.0, 0.0);
  m_propulsion->AutoAdjustTransitionLengths(radius, leadLeg.ahead);
  leadAngle += m_ThreeTrack->RadiusLegAngleCorrectionScaled(lead, radius, 0.0, 0.0);
  rearAngle += m_ThreeTrack->RadiusLegAngleCorrectionScaled(C3Track::kRearLeftLeg, radius, 0.0, 0.0);

  // The legs' angles: the leading leg's and the rear left's corrected; the other front leg keeps
  // the angle the model keeps for it (LegAngle of the leading leg zeroes it).
  const double frontLeftAngle = frontLeftLeads ? leadAngle : m_ThreeTrack->FrontLeftAngle();
  const double rightAngle = frontLeftLeads ? m_ThreeTrack->RightAngle() : leadAngle;

  // The outlines are kept in the mold's own frame: local point, plus leg offset, plus the offset
  // of the current mold. A mold that is not in m_Molds adds nothing.
  CGeoPoint local;
  m_Mold->GetPrimaryPOI(local, false);
  double moldAhead = 0.0;
  double moldRight = 0.0;
  if (const auto mold = m_Molds.find(m_CurrentMold); mold != m_Molds.end()) {
    moldAhead = mold->second.Ahead;
    moldRight = mold->second.Right;
  }
  const auto centre = [&](const C3Track::Leg& leg) {
    return CGeoPoint(local.Northing() + leg.ahead + moldAhead, local.Easting() + leg.right + moldRight, 0.0);
  };
  // The numbering does not follow the order of the calls: 1 is the front left track, 2 the rear
  // left, 3 the right.
  RebuildTrackPolygon(m_TrackPolygon1, m_TrackAngle1, frontLeftAngle, centre(m_ThreeTrack->FrontLeftLeg()));
  RebuildTrackPolygon(m_TrackPolygon3, m_TrackAngle3, rightAngle, centre(m_ThreeTrack->RightLeg()));
  RebuildTrackPolygon(m_TrackPolygon2, m_TrackAngle2, rearAngle, centre(m_ThreeTrack->RearLeftLeg()));

  double roadStation = GEO_UNSET, offset = GEO_UNSET, roadRadius = GEO_UNSET;
  // The road's station under the mold point replaces the one from CrossTrack and may be unset. The
  // front station stays the one CrossTrack gave.
  RoadAt(road, p, roadStation, offset, roadRadius);
  station = roadStation;

  m_navigationDataFront->Set(frontStation, frontXT, leadAngle);
  m_navigationDataRear->Set(station, bodyXT, rearAngle);
  m_propulsion->ChangeXTrackLegAngles(frontXT, leadAngle, bodyXT, rearAngle);
  m_bodyCrossTrack = bodyXT;
  m_station = station;
}

void CCurber::CalcSteering4Track(CGeoPoint&)
{
  CSingleLock hold(&m_DrawingLock, TRUE);
  // A machine without the four-track model is never steered through it.
  if (!m_FourTrack)
    return;
  // Takes the middle of the three results, which is not used here.
  CNavigationData scratch;
  if (m_FourTrack->CalcSteering(m_implement, GetPrimaryPOIName(), Bearing(), *m_navigationDataFront, scratch,
                                *m_navigationDataRear)) {
    double station = 0.0, crossTrack = 0.0, value = 0.0;
    bool stored = false;
    // Copied only on success, so after a failed calculation m_station and m_bodyCrossTrack keep
    // their former values.
    m_navigationDataRear->Get(station, crossTrack, value, stored);
    m_station = station;
    m_bodyCrossTrack = crossTrack;
  }
}

void CCurber::CalcSteeringPlainTracks(CGeoPoint& point)
{
  // Decided by whether the four-track model exists, not by m_HasFourTracks as in CalcSteering.
  if (m_FourTrack)
    CalcSteering4Track(point);
  else
    CalcSteering3Track(point);
}

void CCurber::CalcSteeringMillerFormless(CGeoPoint& point)
{
  auto* miller = dynamic_cast<CMillerFormless*>(m_SteeringInterface);
  // If any condition for small-radius steering fails, the machine is steered as a plain track
  // machine.
  if (!m_FourTrack || !miller || !BothSensorsValid() || !miller->SmallRadiusMode()) {
    CalcSteeringPlainTracks(point);
    return;
  }
  CGeoPoint p;
  m_Mold->GetPrimaryPOI(p, true);
  double radius = 0.0;
  double distance = 0.0;
  m_propulsion->RadiusDistanceToTransition(p, radius, distance);
  // Small-radius steering serves curves only; on a straight the four-track model takes over.
  if (radius == kStraight) {
    CalcSteering4Track(point);
    return;
  }
  CGeoPoint q = MoldPointAhead(kMillerLookAhead, 0.0);
  CGeoRoadIterator* road = m_propulsion->SteeringSurfaceIterator();
  if (!HasHorizontalElements(road))
    return;
  double station = GEO_UNSET, offset = GEO_UNSET, roadRadius = GEO_UNSET;
  RoadAt(road, q, station, offset, roadRadius);
  if (!IsSet(offset))
    return;
  // Front and rear get opposite errors, so the two ends are corrected in opposite directions: an
  // offset of 0.05 goes out as 0.05 in front and -0.05 at the rear.
  m_propulsion->ChangeXTrackRadii(offset, 0.0, -offset, 0.0);
  // The look-ahead point is the control point the plan view marks.
  m_propulsion->SetControlPoint(q);
}

void CCurber::CalcSteeringWirtgenSP()
{
  if (!m_Mold || !BothSensorsValid())
    return;
  // The left sensor position wins over the right one, and the propulsion's stored value remains if
  // neither is set. With left unset and right 1.2, the wand becomes 1.2 and is written back to
  // both settings below.
  double wand = m_propulsion->SoftWand();
  auto* sp = dynamic_cast<CWirtgenSP*>(m_SteeringInterface);
  if (sp) {
    if (IsSet(sp->YPositionLeft()))
      wand = sp->YPositionLeft();
    else if (IsSet(sp->YPositionRight()))
      wand = sp->YPositionRight();
    sp->Send3DID();
    sp->SendChassisXOffset();
  }
  m_propulsion->SetSoftWand(wand);
  m_propulsion->SetSoftWandInRadius(wand);

  CGeoPoint p;
  m_Mold->GetPrimaryPOI(p, true);
  // In single mode the errors and stations at the point come back as the rear ones.
  double front = 0.0, middle = 0.0, bodyXT = 0.0, aheadStation = 0.0, middleStation = 0.0, station = 0.0,
         radius = 0.0;
  if (!m_propulsion->DoubleCrossTrack(p, Bearing(), front, middle, bodyXT, aheadStation, middleStation, station,
                                      radius, 1.0, 1.0, 1.0, 1.0, false))
    return;
  // Stored before the four-track and road checks, so these values are updated even if no radii
  // follow. An unset front error is filled in further down: a road offset of 0.30 less a feature
  // offset of 0.25 gives 0.05.
  m_frontCrossTrack = front;
  m_bodyCrossTrack = bodyXT;
  m_station = station;

  CGeoRoadIterator* steering = m_propulsion->SteeringSurfaceIterator();
  if (!m_FourTrack || !HasHorizontalElements(steering))
    return;
  CGeoRoadIterator* frontSteering = m_propulsion->FrontSteeringSurfaceIterator();
  CGeoRoadIterator* stationing = m_propulsion->StationingSurfaceIterator();
  CGeoPoint p2;
  m_Mold->GetPrimaryPOI(p2, true);
  // The wand length is the look-ahead. An unset wand puts q on the mold point itself.
  CGeoPoint q = MoldPointAhead(IsSet(wand) ? wand : 0.0, 0.0);
  double sP = GEO_UNSET, oP = GEO_UNSET, rP = GEO_UNSET;
  RoadAt(steering, p2, sP, oP, rP);
  double sQ = GEO_UNSET, oQ = GEO_UNSET, rQ = GEO_UNSET;
  if (stationing && stationing->Surface())
    RoadAt(stationing, q, sQ, oQ, rQ);
  // Only the radius is taken from the front steering surface; station and offset at q stay those
  // of the stationing surface. Without a station there, nothing is sent for the front position.
  if (frontSteering && frontSteering->Surface()) {
    double sF = GEO_UNSET, oF = GEO_UNSET, rF = GEO_UNSET;
    RoadAt(frontSteering, q, sF, oF, rF);
    if (IsSet(rF))
      rQ = rF;
  }
  // The steering line's offset at the look-ahead station is the road feature's plus the
  // additional steer offset.
  if (!IsSet(m_frontCrossTrack) && IsSet(oQ) && IsSet(sQ))
    m_frontCrossTrack = oQ - m_propulsion->SteeringFeatureOffset(sQ);
  if (sp) {
    const double steerOffset = m_propulsion->AdditionalSteerOffset();
    // A straight is sent as 0. With a steer offset of 0.5 a radius of 10 becomes 9.5, and -9.5
    // when the station falls from 120 at the mold to 119 ahead.
    const auto steerRadius = [&](double r) {
      double value = r == kStraight ? 0.0 : r - steerOffset;
      // Moving towards falling stations turns the radius round.
      if (IsSet(sP) && IsSet(sQ) && sP > sQ)
        value = -value;
      return value;
    };
    if (IsSet(sQ) && IsSet(rQ)) {
      sp->SetSteerRadius(kFront, steerRadius(rQ));
      sp->SetStationing(kFront, sQ);
    }
    if (IsSet(sP) && IsSet(rP)) {
      sp->SetSteerRadius(kRear, steerRadius(rP));
      sp->SetStationing(kRear, sP);
    }
  }
  // Also reached without a Wirtgen interface; that interface only adds the radii and stationing
  // above.
  m_propulsion->ChangeXTrackRadii(m_frontCrossTrack, 0.0, bodyXT, 0.0);
}

void CCurber::CalcExtraSteeringGPlus()
{
  auto* gplus = dynamic_cast<CGomacoGPlus*>(m_SteeringInterface);
  if (!gplus || !m_Mold || !BothSensorsValid())
    return;
  const double steerOffset = m_propulsion->AdditionalSteerOffset();
  gplus->SetAdditionalSteerOffset(steerOffset);
  const auto curvature = [&](double x, double y, SteeringControlPosition position) {
    // The arguments change places: y is the distance ahead and x the distance to the right. With x
    // 0.5, y 2.0 and a steer offset of 0.1 the point lies 2.0 ahead and 0.6 to the right.
    CGeoPoint q = MoldPointAhead(y, x + steerOffset);
    double radius = GEO_UNSET;
    double distance = GEO_UNSET;
    m_propulsion->RadiusDistanceToTransition(q, radius, distance);
    // The propulsion's marker for a straight is swapped for the value this interface is sent; the
    // distance goes out unchanged.
    if (radius == kStraight)
      radius = kStraightCurvature;
    gplus->SetCurvature(position, radius, distance);
  };
  curvature(gplus->MainX(), gplus->MainY(), kRear);
  curvature(gplus->SecondaryX(), gplus->SecondaryY(), kFront);
}

CGeoPoint CCurber::RightControlOffset()
{
  double ahead = 0.0;
  double right = 0.0;
  LegOffset(C3Track::kFrontLeftLeg, ahead, right);
  // An offset packed into a point, not a position: northing carries the distance ahead, easting
  // the distance to the right.
  return CGeoPoint(ahead, right, 0.0);
}
