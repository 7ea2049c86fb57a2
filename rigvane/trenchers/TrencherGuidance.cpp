// CTrencher: its heading, body slopes and pose, elevation control and steering, run on the
// machine's event thread on every new position, and the closed-form steps they are made of.
#include "rigvane/trenchers/Trencher.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/ImplementComponent.h"
#include "dovrel/implement/NavigationData.h"
#include "dovrel/implement/OrientationSensor.h"
#include "dovrel/implement/TrencherAttachment.h"
#include "dovrel/mc/LPS.h"
#include "dovrel/propulsion/2Track.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/SensorMountPoint.h"
#include "rigvane/trenchers/TrencherModels.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoSurfaceIterator.h"
#include "zentha/Geodesy.h"

#include <cmath>
#include <numbers>

namespace {

// Below this plan distance two antennas give no heading correction.
constexpr double kShortestBaseline = 0.01;
// The propulsion's radius on a straight.
constexpr double kStraight = 2e100;

} // namespace

// ---- the control cycle ----

void CTrencher::CalcHeading(double minimumMove)
{
  if (m_currentMountPoint == SMP_BODY_AND_BOOM) {
    // Two antennas across the machine: their baseline turned by the correction is the heading.
    CGeoPoint main, aux;
    // If a receiver has no valid position, or the two offsets are equal, the correction from an
    // earlier pass is kept.
    if (m_auxOffsetRight != m_mainOffsetRight && m_primarySensor->PositionDataValid(true) &&
        m_secondarySensor->PositionDataValid(true) && m_primarySensor->GetPosition(main) &&
        m_secondarySensor->GetPosition(aux)) {
      CGeoLine baseline(main, aux);
      m_twinBaselineAngle =
          HeadingCorrection(m_twinBaselineAngle, m_mainOffsetRight, m_auxOffsetRight, baseline.GridHDistance());
    }
    // Runs after the correction is renewed, so the base's calculation finds this pass's value and
    // not the last one.
    CMachine::CalcHeading(minimumMove);
    return;
  }

  double heading = GEO_UNSET;
  if (!m_primarySensor->GetHeading(heading)) {
    CSingleLock hold(&m_positionLock, TRUE);
    heading = m_path.Bearing();
  }
  // Half a turn is added whichever source gave the heading, the sensor or the path.
  heading = ReversedHeading(heading);
  CGeoPoint current;
  {
    // Held just long enough to store the heading and copy the position; the attachment and the
    // sensor are then called without it.
    CSingleLock hold(&m_positionLock, TRUE);
    m_heading = heading;
    current = m_lastPosition;
  }
  if (m_attachment)
    m_attachment->SetHeading(heading);
  const bool valid = m_primarySensor->PositionDataValid(true);
  // The path is read by GetPositionAndBearing on other threads: it changes under the lock.
  CSingleLock hold(&m_positionLock, TRUE);
  // A position that is incomplete or not valid does not enter the path. The path is brought up to
  // date before its bearing is compared below; in reverse detection modes other than 2 the flag is
  // left alone.
  if (current.Ok3DGrid() && valid)
    m_path.UpdatePosition(current, minimumMove);
  if (m_reverseDetectionMode == 2)
    m_reversing = IsReversingAgainst(heading, m_path.Bearing());
}

// Finds the slopes, then poses the chain, the attachment and the body. It uses Bearing(), so the
// heading has to be calculated before it. Without a chain or attachment nothing changes.
void CTrencher::CalcMainCrossSlope(CGeoPoint& point)
{
  if (!m_chain || !m_attachment)
    return;
  OrientationSensor* body = m_chain->GetBodyOrientation();
  OrientationSensor* boom = m_chain->GetBoomOrientation();
  const bool bodyOnline = body && body->Online();
  const bool boomOnline = boom && boom->Online();
  const double heading = Bearing();

  // The auxiliary antenna: the body receiver's, else where the dual-antenna vector puts it from
  // the main one; a secondary total station's prism wins.
  CGeoPoint aux = point;
  if (m_bodyReceiver && !m_bodyReceiver->GetPosition(aux)) {
    // Whatever a failed call left in aux is dropped, and the search starts again from the main
    // antenna.
    aux = point;
    if (m_primaryReceiver) {
      const geo_vector v = m_primaryReceiver->DualAntennaVector();
      CGeoLine toAux(point, m_primaryReceiver->AntennaOrientation() + geo_vector_direction(v), geo_vector_len(v),
                     -m_primaryReceiver->AntennaPitch());
      aux = toAux.EndPt();
    }
  }
  if (m_secondaryStation)
    m_secondaryStation->GetPosition(aux);
  // With a single sensor aux is not used any further: the design is looked up under the main
  // antenna and the chain is not posed separately.
  const bool twoSensors = m_bodyReceiver || m_secondaryStation;

  double mainSlope = 0.0, crossSlope = 0.0;
  if (m_currentMountPoint != SMP_BOOM) {
    // Both slopes must come from the sensor. If the second call fails after the first succeeded,
    // the first value is dropped too, so a measured slope is not paired with one from the design.
    // A boom-only mounting skips this and keeps both at 0.
    if (!(bodyOnline && body->GetMainSlope(mainSlope) && body->GetCrossSlope(crossSlope))) {
      // No body sensor to trust: the design under the machine gives the slopes.
      CGeoPoint at = twoSensors ? aux : point;
      CGeoPoint onDesign;
      mainSlope = 0.0;
      crossSlope = 0.0;
      m_primarySensor->ElevationIterator().Intersection(at, heading, onDesign, mainSlope, crossSlope);
    }
  }
  // Stored before the pose is taken, because TakeDrawnPose copies the main slope into it.
  m_mainSlope = mainSlope;
  m_crossSlope = crossSlope;

  // The chain is posed before the attachment, as PoseFromMainAntenna reads the body's pivot back
  // from the chain.
  if (twoSensors)
    m_chain->PropogatePose(aux, heading, POIs().AuxAntenna);
  PoseFromMainAntenna(point, heading);
  if (m_currentMountPoint != SMP_BOOM && m_currentMountPoint != SMP_BODY_AND_BOOM)
    m_primarySensor->SetSecondarySensorsOnline(bodyOnline && boomOnline);
}

void CTrencher::UpdatePosition(CGeoPoint& position, double heading, double implementRotation, double crossSlope,
                               double mainSlope)
{
  CMachine::UpdatePosition(position, heading, implementRotation, crossSlope, mainSlope);
  // With two receivers the body part is posed from the body receiver, which a record does not
  // carry: the base's frame at the record's position stands.
  if (!m_chain || !m_attachment || m_currentMountPoint == SMP_BODY_AND_BOOM)
    return;
  PoseFromMainAntenna(position, heading);
}

// The caller must have made sure that chain and attachment exist; both callers return early
// without them. The attachment is posed from the antenna first, then the pivot is read from the
// chain to place the body.
void CTrencher::PoseFromMainAntenna(CGeoPoint& antenna, double heading)
{
  m_attachment->PropogatePose(antenna, heading, POIs().MainAntenna);
  CGeoPoint pivot;
  m_chain->GetPOI(pivot, m_currentMountPoint == SMP_BODY_AND_BOOM ? POIs().BodyPivot : POIs().BoomPivot,
                  ImplementComponent::FRAME_GRID);
  {
    // UpdateBodyTrans runs with the lock held. It must be free again before TakeDrawnPose, which
    // takes the same non-recursive mutex and would otherwise hang.
    std::lock_guard<std::mutex> hold(m_drawingLock);
    UpdateBodyTrans(pivot);
  }
  TakeDrawnPose();
}

// Gathers the pose without the lock and stores it in one step, so a view gets either the old pose
// or the new one.
void CTrencher::TakeDrawnPose()
{
  DrawnPose pose;
  pose.chain = m_chain->Trans();
  pose.attachment = m_attachment->Trans();
  m_chain->GetPOI(pose.boomPivot, POIs().BoomPivot, ImplementComponent::FRAME_OWN);
  m_chain->GetPOI(pose.attachPoint, POIs().ImplementAttachPoint, ImplementComponent::FRAME_OWN);
  m_attachment->MidEdge(pose.midEdge, false);
  // An unknown roll counts as level, since the profile puts this value through sine and cosine.
  if (!m_attachment->GetCrossSlope(pose.roll) || pose.roll == GEO_UNSET)
    pose.roll = 0.0;
  pose.bodyMainSlope = m_mainSlope;
  std::lock_guard<std::mutex> hold(m_drawingLock);
  // The alignment point belongs to CalcSteering; without this line each new pose would wipe it.
  pose.alignmentPoint = m_drawn.alignmentPoint;
  m_drawn = pose;
}

CTrencher::DrawnPose CTrencher::DrawnPoseCopy() const
{
  std::lock_guard<std::mutex> hold(m_drawingLock);
  return m_drawn;
}

// False means that nothing was sent to the attachment in this pass. The data goes out only after
// the calculation has succeeded.
bool CTrencher::CalcControlData()
{
  SetSimulatorHeightOffset(m_implement->SensorOffsetAbove());
  if (!m_attachment || !m_chain)
    return false;
  if (m_currentMountPoint == SMP_BOOM) {
    // A boom-mounted receiver controls nothing without the boom's own pitch.
    OrientationSensor* boom = m_chain->GetBoomOrientation();
    if (!boom || !boom->Online())
      return false;
  }
  if (!m_attachment->CalcControlData(&m_primarySensor->ElevationIterator()))
    return false;
  m_attachment->SendControlData();
  return true;
}

void CTrencher::CalcSteering(CGeoPoint&)
{
  if (!m_tracks || !m_attachment || !m_chain)
    return;
  if (m_currentMountPoint == SMP_BOOM) {
    // Nothing on the body to steer by: the tracks are told to go straight.
    m_tracks->ChangeXTrackRadii(0.0, 0.0, 0.0, 0.0);
    m_tracks->SendControlData();
    return;
  }
  // Returning here or after a failed CrossTrack sends nothing, and the stored offsets, stations
  // and text stay those of the last good pass.
  if (!m_primarySensor->PositionDataValid(true))
    return;

  CGeoPoint steering;
  m_attachment->GetPOI(m_poiName[1], steering, true);
  const double length = m_chain->Length();
  const double planLength = m_chain->PlanLength();
  double ratio = SoftWandRatio(m_tracks->SoftWand(), length, planLength);
  double radiusRatio = SoftWandRatio(m_tracks->SoftWandInRadius(), length, planLength);
  // This model ignores both soft wand settings.
  if (m_model == Tesmec885RSConfiguration::StaticIdentifier())
    ratio = radiusRatio = 1.0;

  double front = 0.0, body = 0.0, station = 0.0, rearStation = 0.0, radius = kStraight;
  if (!m_tracks->CrossTrack(steering, Bearing(), front, body, station, rearStation, radius, ratio, radiusRatio))
    return;

  double correction = 0.0;
  // kStraight works as a marker and is compared exactly: the radius starts with it, so a straight
  // leaves the correction at 0.
  if (radius != kStraight) {
    const C2Track::Leg inside = radius < 0.0 ? m_tracks->RightLeg() : m_tracks->LeftLeg();
    correction = CurveCorrection(radius, inside.ahead, inside.right, m_tracks->AdditionalSteerOffset(), planLength,
                                 m_tracks->TrackLength());
  }
  {
    // One lock covers all the results, so another thread cannot pair a new offset with an old
    // station or text. The navigation data takes the offsets without the curve correction, the
    // members take them with it, and a straight is handed on as radius 0.
    std::lock_guard<std::mutex> hold(m_drawingLock);
    m_navigationDataFront->Set(station, front, 0.0);
    m_navigationDataRear->Set(rearStation, body, radius == kStraight ? 0.0 : radius);
    m_frontCrossTrack = front + correction;
    m_bodyCrossTrack = body + correction;
    m_station = station;
    m_steeringStation = station;
    m_bodyCrossTrackText = CrossTrackText(m_bodyCrossTrack);
    m_drawn.alignmentPoint = m_tracks->SteeringPointOnRoad();
  }
  m_tracks->ChangeXTrackRadii(correction + front, 0.0, correction + body, 0.0);
  m_tracks->SendControlData();
}

// Includes the curve correction, in line with what was last sent to the tracks.
double CTrencher::BodyCrossTrack()
{
  std::lock_guard<std::mutex> hold(m_drawingLock);
  return m_bodyCrossTrack;
}

double CTrencher::FrontCrossTrack()
{
  std::lock_guard<std::mutex> hold(m_drawingLock);
  return m_frontCrossTrack;
}

double CTrencher::Stationing()
{
  std::lock_guard<std::mutex> hold(m_drawingLock);
  return m_station;
}

double CTrencher::SteeringStation()
{
  std::lock_guard<std::mutex> hold(m_drawingLock);
  return m_steeringStation;
}

CString CTrencher::BodyCrossTrackText()
{
  std::lock_guard<std::mutex> hold(m_drawingLock);
  return m_bodyCrossTrackText;
}

// ---- the closed-form steps ----

double CTrencher::HeadingCorrection(double previous, double mainOffsetRight, double auxOffsetRight,
                                    double distance)
{
  // Written as a negated comparison so that a distance that is not a number also keeps the
  // previous correction.
  if (auxOffsetRight == mainOffsetRight || !(distance > kShortestBaseline))
    return previous;
  const double sine = (mainOffsetRight - auxOffsetRight) / distance;
  // Offsets wider apart than the antennas stand (a wrong set-up): no correction can be made.
  if (!(std::fabs(sine) <= 1.0))
    return previous;
  // Offsets of 1.0 and -1.0 with the antennas 4.0 apart give a sine of 0.5 and a correction of -30
  // degrees.
  return -std::asin(sine);
}

double CTrencher::ReversedHeading(double sensorHeading)
{
  // A sensor heading of 3.5 becomes 6.64, which normalises to about 0.36.
  return geo_normalised_bearing(sensorHeading + std::numbers::pi);
}

bool CTrencher::IsReversingAgainst(double heading, double pathHeading)
{
  // Headings of 10 and 170 degrees count as reversing, 10 and 80 do not; exactly a right angle
  // does not either.
  return std::fabs(geo_grid_divergence(heading, pathHeading)) > std::numbers::pi / 2.0;
}

double CTrencher::SoftWandRatio(double softWand, double length, double planLength)
{
  // Zero would divide by zero below, and gives the same ratio as a level boom. With length 4, plan
  // length 3.5 and a wand of 2 the result is -0.75; the wand's sign has no effect.
  if (softWand == 0.0)
    return -1.0;
  return -(1.0 + (planLength - length) / std::fabs(softWand));
}

double CTrencher::CurveCorrection(double radius, double insideAhead, double insideRight,
                                  double additionalSteerOffset, double planLength, double trackLength)
{
  if (radius == kStraight)
    return 0.0;
  const double d = std::fabs(radius - (insideRight + additionalSteerOffset));
  double angle = d == 0.0 ? std::numbers::pi / 2.0 : std::atan((planLength + insideAhead) / d);
  if (radius < 0.0)
    angle = -angle;
  // The correction takes the radius's sign. Radius 20, a leg 0.5 ahead and -1 right, no extra
  // offset, plan length 4 and track length 3 give 4.5 / 21 * 1.5, about 0.32.
  return std::tan(angle) * (trackLength / 2.0);
}

CString CTrencher::CrossTrackText(double bodyCrossTrack)
{
  // The arrow carries the sign and the number is the bare size; zero gets the left arrow. Without
  // units the text is the arrow alone.
  CString text = bodyCrossTrack >= 0.0 ? L"< " : L"> ";
  if (CQuantityUnits* units = CQuantityUnits::Instance()) {
    wchar_t buffer[64] = {};
    units->FormatHDistance(std::fabs(bodyCrossTrack), units->DistancePrecision(), buffer, 64);
    text += buffer;
  }
  return text;
}
