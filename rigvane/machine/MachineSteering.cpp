// Slopes, control data and steering of a position pass: the body's main and cross slope from the
// slope sensors or the implement, the implement's control data against the design surface, the
// cross-track distances from the steering alignment, and the conversions between a slope along
// a rotated axis and the slope across the machine, and whether the site lets control run.
#include "rigvane/machine/Machine.h"

#include "dovrel/elevation2d/2DElevationSensor.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/propulsion/Propulsion.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/slope/SlopeSensor.h"
#include "project/SiteParameters.h"
#include "tessam/GeoSurfaceIterator.h"
#include "zentha/Geodesy.h"

namespace {

constexpr double kSteeringPi = 3.14159265358979323846;
// The elevation control system that sends its control data itself.
constexpr const wchar_t* kSelfSendingControlSystem = L"Quolvern";

// A cross-track taken while the machine faces against the alignment changes sign; exactly across
// it (90 or 270 degrees) it keeps its sign.
double SteeringSigned(double crossTrack, double heading, double alignmentAzimuth)
{
  if (crossTrack == GEO_UNSET)
    return crossTrack;
  const double relative = geo_normalised_bearing(heading - alignmentAzimuth);
  return relative > kSteeringPi / 2 && relative < 3 * kSteeringPi / 2 ? -crossTrack : crossTrack;
}

} // namespace

double CMachine::Perp2TrueSlope(double perpendicularSlope, double mainSlope, double rotation)
{
  return CImplement::Perp2TrueSlope(perpendicularSlope, mainSlope, rotation);
}

double CMachine::True2PerpSlope(double trueSlope, double mainSlope, double rotation)
{
  return CImplement::True2PerpSlope(trueSlope, mainSlope, rotation);
}

void CMachine::CalcMainCrossSlope(CGeoPoint& position)
{
  // A played-back log carries the slopes: the sensors report what it recorded.
  if (SimulatorInPlaybackMode()) {
    if (CSlopeSensor* cross = m_implement->CrossSlopeSensor())
      cross->SetPlaybackSimulatedSlope(m_crossSlope);
    m_bodyCrossSlopeSensor->SetPlaybackSimulatedSlope(m_crossSlope);
    if (CSlopeSensor* main = m_implement->MainSlopeSensor())
      main->SetPlaybackSimulatedSlope(m_mainSlope);
    m_bodyMainSlopeSensor->SetPlaybackSimulatedSlope(m_mainSlope);
  }

  double ic = 0.0, im = 0.0, bc = 0.0, bm = 0.0;
  const bool icRead = m_implement->GetCrossSlope(ic);
  const bool imRead = m_implement->GetMainSlope(im);
  const bool bcRead = m_bodyCrossSlopeSensor->GetSlope(bc);
  const bool bmRead = m_bodyMainSlopeSensor->GetSlope(bm);

  if (bcRead && m_bodyCrossSlopeSensor->InUse()) {
    m_crossSlope = bc;
  } else if (icRead) {
    double rotation = 0.0;
    if (m_implement->Rotates() && m_implement->GetRotation(rotation))
      m_crossSlope = True2PerpSlope(ic, bm, rotation);
    else
      m_crossSlope = ic;
  }
  if (bmRead && m_bodyMainSlopeSensor->InUse())
    m_mainSlope = bm;
  else if (imRead)
    m_mainSlope = im;

  m_implement->UpdateTrans(position, m_primarySensor->MountedOn(), m_mainSlope, m_crossSlope,
                           m_primarySensor->TwinSensors(), m_heading, m_bodyTrans.RotX());
  m_implementTrans = m_implement->Trans();

  // Without a body main-slope reading the design surface along the heading gives it.
  if (!bmRead) {
    CGeoPoint middle, onSurface;
    m_implement->MidEdge(middle, true);
    double across = GEO_UNSET;
    m_primarySensor->ElevationIterator().Intersection(middle, m_heading, onSurface, m_mainSlope, across);
    m_implement->SetBodyMainSlope(m_mainSlope);
  }
  UpdateBodyTrans(position);
}

void CMachine::CalcMainCrossSlope2D(CGeoPoint& position)
{
  CalcMainCrossSlope(position);
  if (!CanDoThicknessControl())
    return;
  CGeoPoint left, right;
  m_implement->LeftSonicEdge(left, true);
  m_implement->RightSonicEdge(right, true);
  for (C2DElevationSensor* sensor : m_2DElevationSensors) {
    const int mount = static_cast<int>(sensor->MountPoint());
    if ((mount == 1 || mount == 5) && ThicknessOnLeft())
      sensor->SetThicknessElevation(left, ThicknessPercentage() + 1.0, SensorLagFactor(),
                                    AverageDesignElevation(sensor, left));
    else if ((mount == 2 || mount == 6) && ThicknessOnRight())
      sensor->SetThicknessElevation(right, ThicknessPercentage() + 1.0, SensorLagFactor(),
                                    AverageDesignElevation(sensor, right));
  }
}

bool CMachine::CalcControlData()
{
  SetSimulatorHeightOffset(m_implement->SensorOffsetAbove());
  if (!m_implement->CalcControlData(&m_primarySensor->ElevationIterator()))
    return false;
  if (m_controlSystemName != kSelfSendingControlSystem)
    m_implement->SendControlData();
  return true;
}

bool CMachine::CalcControlConditionNotMet()
{
  // Control needs the site's leave, a localization and, for a GNSS receiver, whose grid
  // positions come through it, a calibrated one.
  CSiteParameters* site = CSiteParameters::Instance();
  if (!site || !site->ControlFlag() || !site->Localization())
    return true;
  return !site->LocalizationIsCalibrated() && dynamic_cast<CGPS*>(m_primarySensor) != nullptr;
}

void CMachine::CalcSteering(CGeoPoint&)
{
  CGeoPoint reference;
  if (!GetPointOfInterest(m_poiImplement[1], m_poiName[1], reference, true))
    PrimaryPointOfInterest(POI_TYPE_GUIDANCE, reference, true);
  double heading = Bearing();
  double implementHeading = heading;
  if (m_implement->GetHeading(implementHeading))
    heading = implementHeading;

  double crossTrack = GEO_UNSET;
  if (m_propulsion->StationAndCrossTrack(reference, heading, m_station, crossTrack)) {
    crossTrack = SteeringSigned(crossTrack, heading, m_propulsion->AzimuthCL());
  } else {
    m_station = GEO_UNSET;
    crossTrack = GEO_UNSET;
  }
  m_bodyCrossTrack = crossTrack;

  double station = GEO_UNSET, front = GEO_UNSET;
  CGeoPoint frontPoint = m_propulsion->FrontSoftWandPoint();
  if (m_propulsion->StationAndCrossTrack(frontPoint, heading, station, front))
    front = SteeringSigned(front + m_propulsion->SteeringSkew(), heading, m_propulsion->AzimuthCL());
  else
    front = GEO_UNSET;
  m_frontCrossTrack = front;

  if (m_propulsion->UsesRearSoftwand()) {
    double rear = GEO_UNSET;
    CGeoPoint rearPoint = m_propulsion->RearSoftWandPoint();
    if (m_propulsion->StationAndCrossTrack(rearPoint, heading, station, rear))
      rear = SteeringSigned(rear, heading, m_propulsion->AzimuthCL());
    else
      rear = GEO_UNSET;
    m_rearCrossTrack = rear;
  }
}

double CMachine::SelectedImplementCrossSlope()
{
  double slope = 0.0;
  return m_implement->GetCrossSlope(slope) ? slope : 0.0;
}

void CMachine::SetAdditionalSteerOffset(double offset) { m_propulsion->SetAdditionalSteerOffset(offset); }

double CMachine::AdditionalSteerOffset() { return m_propulsion->AdditionalSteerOffset(); }

void CMachine::SetElevControlOffsetFromMidPoint(double offset) { m_implement->SetElevControlOffsetFromMidPoint(offset); }

bool CMachine::BladeControlInUse()
{
  if (m_in2DMode.load() || m_implement->IsBestFitElevationControl())
    return false;
  return m_implement->BladeControlEnabled();
}
