// The pose of the machine body: placing the machine directly (a virtual or played-back machine),
// forming the heading after a position event from whichever source the machine has, and the
// body frame built from position, heading and slopes.
#include "rigvane/machine/Machine.h"

#include "dovrel/implement/Implement.h"
#include "dovrel/implement/ReverseSwitch.h"
#include "dovrel/implement/SwitchControlInterface.h"
#include "dovrel/propulsion/Propulsion.h"
#include "dovrel/sensor/HeadingSensor.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/slope/SlopeSensor.h"
#include "zentha/Geodesy.h"

#include <cmath>

namespace {

constexpr double kPosePi = 3.14159265358979323846;
// Twin antennas closer than this give no usable direction.
constexpr double kPoseMinimumTwinBaseline = 0.01;

// The heading turned half a circle; no heading stays none.
double PoseTurned(double heading) { return heading == GEO_UNSET ? heading : geo_normalised_bearing(heading + kPosePi); }

bool PoseDiverges(double a, double b)
{
  const double divergence = geo_grid_divergence(a, b);
  return divergence != GEO_UNSET && divergence > kPosePi / 2;
}

} // namespace

void CMachine::UpdatePosition(CGeoPoint& position, double heading, double implementRotation, double crossSlope,
                              double mainSlope)
{
  {
    CSingleLock hold(&m_positionLock, TRUE);
    m_heading = heading;
  }
  m_crossSlope = crossSlope;
  m_mainSlope = mainSlope;
  if (m_bodyCrossSlopeSensor)
    m_bodyCrossSlopeSensor->SetDynamicSimulatedSlope(crossSlope);
  if (m_bodyMainSlopeSensor)
    m_bodyMainSlopeSensor->SetDynamicSimulatedSlope(mainSlope);
  m_bodyTrans.Set(m_origin, -mainSlope, crossSlope, heading, position.Easting(), position.Northing(),
                  position.Elevation(), 1.0, 0.0, 0.0);

  m_implement->SetHeading(geo_normalised_bearing(heading - implementRotation));
  m_implementRawBodyCrossSlope = crossSlope;
  m_implementRawBodyMainSlope = mainSlope;
  m_implement->SetBodyMainSlope(mainSlope);
  if (CSlopeSensor* cross = m_implement->CrossSlopeSensor())
    cross->SetDynamicSimulatedSlope(crossSlope);
  if (CSlopeSensor* main = m_implement->MainSlopeSensor())
    main->SetDynamicSimulatedSlope(mainSlope);

  {
    CSingleLock hold(&m_positionLock, TRUE);
    m_lastPosition = position;
  }
  m_primarySensor->NewPosition(position);
  m_implement->UpdateTrans(position, m_primarySensor->MountedOn(), mainSlope, crossSlope, m_primarySensor->TwinSensors(),
                           heading, m_bodyTrans.RotX());

  if (m_secondarySensor->Installed()) {
    CGeoPoint antenna;
    m_implement->RightEdgeFromLeft(antenna, true);
    m_secondarySensor->NewPosition(antenna);
    m_implement->UpdateTrans(antenna, m_secondarySensor->MountedOn(), mainSlope, crossSlope,
                             m_secondarySensor->TwinSensors(), heading, m_bodyTrans.RotX());
  }
}

void CMachine::CalcHeading(double minimumMove)
{
  double h = GEO_UNSET;
  bool bodyFrame = m_primarySensor->MountedOnBody();
  bool travelDirection = false;
  CString reason;
  const bool positionValid = m_primarySensor->PositionDataValid(reason, true);

  // 3. The travelled path.
  // The path is read by GetPositionAndBearing on other threads: it changes under the lock.
  if (positionValid) {
    CGeoPoint p;
    const bool extrapolated = m_primarySensor->ExtrapolatePosition(0, 0.0, p);
    CSingleLock hold(&m_positionLock, TRUE);
    if (extrapolated && m_lastPosition.Ok3DGrid())
      m_path.UpdatePosition(p, minimumMove);
  }

  // 4. The point the heading refers to.
  CGeoPoint reference;
  if (!GetPointOfInterest(m_poiImplement[1], m_poiName[1], reference, true))
    PrimaryPointOfInterest(POI_TYPE_GUIDANCE, reference, true);

  // 5. The heading source.
  if (m_propulsion->OverrideHeading(reference, h)) {
    m_primarySensor->SetSimHeading(h);
    bodyFrame = true;
  } else if (m_headingSensor && m_headingSensor->InUse() && m_headingSensor->Enabled() && m_headingSensor->Online()) {
    h = m_headingSensor->GetHeading();
  } else if (m_primarySensor->GetHeading(h)) {
    travelDirection = m_simulatorActive.load();
    if (m_in2DMode.load() && m_primarySensor->IsVirtual())
      h = 0.0;
  } else if (m_secondarySensor->Installed()) {
    h = GEO_UNSET;
    double simulated = GEO_UNSET;
    if (m_simulatorActive.load() && m_primarySensor->SimHeading(simulated)) {
      h = simulated;
    } else {
      CString secondaryReason;
      CGeoPoint p1, p2;
      if (positionValid && m_secondarySensor->PositionDataValid(secondaryReason, true) &&
          m_primarySensor->GetPosition(p1) && m_secondarySensor->GetPosition(p2)) {
        CGeoLine baseline(p1, p2);
        if (baseline.GridHDistance() > kPoseMinimumTwinBaseline)
          h = geo_normalised_bearing(baseline.GridAzimuth() - m_twinBaselineAngle);
      }
    }
  } else {
    BodyHeading(h);
    travelDirection = true;
  }

  // 6. Body and implement.
  double s = h;
  double bodyHeading = m_heading;
  bool reversing = m_reversing;
  if (m_primarySensor->GetSecondaryHeading(s)) {
    bodyHeading = s;
    m_implement->SetHeading(h);
  } else if (bodyFrame || !m_implement->Rotates()) {
    bodyHeading = h;
    m_implement->CalcHeading(h);
  } else {
    double rotation = 0.0;
    const bool rotationKnown = m_implement->GetRotation(rotation);
    if (rotationKnown && travelDirection) {
      bodyHeading = h;
      m_implement->CalcHeading(h);
    } else if (rotationKnown) {
      m_implement->SetHeading(h);
      bodyHeading = geo_normalised_bearing(rotation + h);
    } else {
      m_implement->SetHeading(h);
      bodyHeading = GEO_UNSET;
      BodyHeading(bodyHeading);
      reversing = PoseDiverges(h, bodyHeading);
      if (reversing)
        bodyHeading = PoseTurned(bodyHeading);
    }
  }

  // 7. The reverse switch, of the machine or else of its controller's switch box: a machine
  // always holds a reverse switch object (the null one when its file names none), and one that is
  // not installed leaves the switch box to decide.
  bool installed = false, engaged = false;
  if (m_reverseSwitch && m_reverseSwitch->ReverseSwitchInstalled()) {
    installed = true;
    engaged = m_reverseSwitch->ReverseSwitchEnabled();
  } else if (m_switchStates) {
    const SwitchData data = m_switchStates->ReverseSwitch();
    installed = data.Available();
    engaged = data.On();
  }

  // 8. Travelling backwards.
  if (m_simulatorActive.load()) {
    reversing = m_primarySensor->SimReversing();
  } else if (m_primarySensor->CanDetermineReversing()) {
    reversing = m_primarySensor->Reversing();
  } else if (installed) {
    if (travelDirection) {
      // Standing still the switch decides nothing: the flag follows it only while moving.
      if (engaged != reversing && m_path.Velocity() > 0.0)
        reversing = engaged;
      if (reversing) {
        bodyHeading = PoseTurned(bodyHeading);
        double rotation = 0.0;
        if (!bodyFrame && m_implement->Rotates() && !m_implement->GetRotation(rotation))
          m_implement->SetHeading(bodyHeading);
        else
          m_implement->CalcHeading(bodyHeading);
      }
    }
  } else if (travelDirection) {
    // The direction is decided when a new path starts and kept afterwards.
    if (m_path.CurrentRegressionCount() == 2) {
      double travelled = GEO_UNSET;
      BodyHeading(travelled);
      reversing = PoseDiverges(h, travelled);
    }
    if (reversing)
      bodyHeading = PoseTurned(bodyHeading);
  }

  // 9. A sensor heading of its own still tells the direction at the start of a path.
  double sensorHeading = GEO_UNSET;
  if (!m_primarySensor->CanDetermineReversing() && !m_simulatorActive.load() &&
      m_primarySensor->GetHeading(sensorHeading) && m_path.CurrentRegressionCount() == 2) {
    double travelled = GEO_UNSET;
    BodyHeading(travelled);
    reversing = PoseDiverges(sensorHeading, travelled);
  }

  CSingleLock hold(&m_positionLock, TRUE);
  m_heading = bodyHeading;
  m_reversing = reversing;
}

void CMachine::UpdateBodyTrans(CGeoPoint& position)
{
  m_bodyTrans.Set(m_origin, -m_mainSlope, m_crossSlope, m_heading, position.Easting(), position.Northing(),
                  position.Elevation(), 1.0, 0.0, 0.0);
}

bool CMachine::BodyHeading(double& heading)
{
  double secondary = GEO_UNSET;
  if (m_primarySensor->GetSecondaryHeading(secondary)) {
    heading = secondary;
    return true;
  }
  heading = m_path.Bearing();
  return true;
}

double CMachine::Bearing()
{
  CSingleLock hold(&m_positionLock, TRUE);
  return m_heading;
}

double CMachine::Velocity() { return m_primarySensor->Velocity(); }

void CMachine::StorePosition(const CGeoPoint& position)
{
  CSingleLock hold(&m_positionLock, TRUE);
  m_lastPosition = position;
}

double CMachine::GetPositionAndBearing(CGeoPoint& position, double& bearing)
{
  CSingleLock hold(&m_positionLock, TRUE);
  position = m_lastPosition;
  double heading = GEO_UNSET;
  BodyHeading(heading);
  bearing = m_reversing ? PoseTurned(heading) : heading;
  return 1.0;
}

CGeo7PTrans& CMachine::AttitudeReferenceFrame() { return m_implement ? m_implement->Trans() : m_bodyTrans; }
