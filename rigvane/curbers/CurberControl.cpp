// CCurber: the per-position work of the event thread beside steering: the online and offline
// marks of the long-link stations and the status of mold and leg, the heading, the travel speed
// and the stop decisions, the body leg's elevation from the mold's slope and the 3D status the
// controllers that take it are given.
#include "rigvane/curbers/Curber.h"

#include "dovrel/implement/HydraulicLeg.h"
#include "dovrel/implement/Mold.h"
#include "dovrel/implement/ImplementOffsetControl.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/can/SNet.h"
#include "dovrel/machine_controllers/GomacoGPlus.h"
#include "dovrel/machine_controllers/WirtgenSP.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/mc/LPS.h"
#include "dovrel/propulsion/Propulsion.h"
#include "dovrel/sensor/PositionSensor.h"
#include "pemrin/SensorMountPoint.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoSurfaceIterator.h"
#include "zentha/Geodesy.h"
#include "zentha/GeoTypes.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

} // namespace

void CCurber::CalcMainCrossSlope(CGeoPoint& point)
{
  // The base class handles the point; the rest of this method only refreshes station marks and the
  // status of mold and leg.
  CMachine::CalcMainCrossSlope(point);
  // Each mark holds the tick at which the station last changed to that state and stays put
  // while the state lasts (unsigned comparisons: tick counts wrap).
  const DWORD now = Now();
  {
    std::lock_guard<std::mutex> lock(m_StationMarkLock);
    for (auto& [stationName, station] : m_Stations) {
      // The first lookup creates the entry with tick 0, which stands for "never" here and in
      // GetErrorMessage.
      DWORD& online = m_StationOnlineTicks[stationName];
      DWORD& offline = m_StationOfflineTicks[stationName];
      if (station->IsConnected()) {
        // A station first seen connected at 1000 keeps online = 1000 on later passes. Lost at
        // 5000, it gets offline = 5000; back at 9000, online is the older mark and becomes 9000.
        if (online == 0 || online < offline)
          online = now;
      } else if (offline == 0 || offline < online) {
        offline = now;
      }
    }
  }
  if (m_Mold)
    m_Mold->SetStatus(m_primarySensor, true);
  if (m_Leg)
    m_Leg->SetStatus(m_secondarySensor, false);
}

// ---- Heading ----

bool CCurber::HeadingFromSensors(CGeoPoint& primary, bool updatePath, double minimumMove)
{
  CGeoPoint secondary;
  // Both positions are needed. If either is missing, heading, path and direction all keep their
  // last values.
  if (!m_secondarySensor->GetPosition(secondary) || !m_primarySensor->GetPosition(primary))
    return false;
  if (updatePath) {
    CString reason;
    bool current3D = false;
    {
      CSingleLock hold(&m_positionLock, TRUE);
      current3D = m_lastPosition.Ok3DGrid();
    }
    // The path grows only from valid positions while the last position was on the 3D grid. The
    // sensor is queried between the two holds of m_positionLock, not under it.
    if (current3D && m_primarySensor->PositionDataValid(reason, true) &&
        m_primarySensor->ExtrapolatePosition(0, 0.0, primary)) {
      CSingleLock hold(&m_positionLock, TRUE);
      m_path.UpdatePosition(primary, minimumMove);
    }
  }
  const double dNorth = secondary.Northing() - primary.Northing();
  const double dEast = secondary.Easting() - primary.Easting();
  // Sensors this close give no direction: heading and reversing keep their values.
  if (std::hypot(dNorth, dEast) <= kMinimumSensorDistance)
    return false;
  // The arguments are east then north, so the angle runs clockwise from north: a secondary sensor
  // due east of the primary gives pi/2. With m_twinBaselineAngle also pi/2, the heading is 0,
  // north.
  const double heading = geo_normalised_bearing(std::atan2(dEast, dNorth) - m_twinBaselineAngle);
  {
    CSingleLock hold(&m_positionLock, TRUE);
    m_heading = heading;
  }
  if (m_Mold)
    m_Mold->SetHeading(heading);
  return true;
}

void CCurber::CalcHeading(double minimumMove)
{
  CGeoPoint primary;
  // Without a fresh heading the direction is not judged again, so a short sensor dropout cannot
  // flip the machine between forward and reverse.
  if (!HeadingFromSensors(primary, true, minimumMove))
    return;
  double travel = GEO_UNSET;
  {
    CSingleLock hold(&m_positionLock, TRUE);
    travel = m_path.Bearing();
  }
  // Travel more than a right angle off the heading is reversing: heading 0 with travel 3.0 rad
  // reverses, with 0.5 rad it does not. A path that has no bearing yet counts as forward.
  const bool reversing = travel != GEO_UNSET && geo_grid_divergence(Bearing(), travel) > kPi / 2.0;
  SetDirection(reversing);
  if (m_SteeringInterface)
    m_SteeringInterface->SetReversing(reversing);
}

void CCurber::CalcHeading2(double)
{
  // The leg's events refresh the heading only. The path and the reversing flag are left to
  // CalcHeading, and the argument is ignored.
  CGeoPoint primary;
  HeadingFromSensors(primary, false, 0.0);
}

// ---- Control data ----

CGPS* CCurber::SpeedReceiver() const
{
  // The mold's receiver is preferred to the implement's. Null tells CalcControlData to take the
  // speed from the stationing.
  if (m_MoldpzGPS)
    return m_MoldpzGPS;
  return m_ImplementGPS;
}

namespace {

// Appends a sample, keeping the window at its last 10, and gives the window's mean.
double Push(std::deque<double>& window, double sample)
{
  // The sample goes in before the mean is taken, so the divisor is at least 1. Ten values of 2.0
  // followed by 3.0 drop the oldest and give 2.1.
  window.push_back(sample);
  while (window.size() > 10)
    window.pop_front();
  double sum = 0.0;
  for (double value : window)
    sum += value;
  return sum / static_cast<double>(window.size());
}

} // namespace

bool CCurber::CalcControlData()
{
  if (!m_Mold)
    return false;
  // The result is only handed back at the end: speed, stop flags, leg elevation and sending go
  // ahead even when it is false.
  const bool result = m_Mold->CalcControlData(&m_primarySensor->ElevationIterator());
  CGPS* receiver = SpeedReceiver();
  bool haveSpeed = false;
  double speed = 0.0;
  if (!receiver) {
    // Speed from the stationing: samples more than 90 ms apart, neither station 0.
    const DWORD now = Now();
    const double station = Stationing();
    if (m_LastSampleTick != 0 && now - m_LastSampleTick > kSampleIntervalMs && station != 0.0 &&
        m_LastSampleValue != 0.0) {
      // Stationing moving from 100.00 to 100.05 in 100 ms gives 0.05 * 1000 / 100 = 0.5 per
      // second. The sign is dropped, so reversing also gives a positive speed.
      const double sample = std::fabs(station - m_LastSampleValue) * 1000.0 / static_cast<double>(now - m_LastSampleTick);
      speed = Push(m_SampleWindow1, sample);
      haveSpeed = true;
    }
    m_LastSampleTick = now;
    m_LastSampleValue = station;
  } else {
    // North and east are averaged before they are combined, so that jitter cancels: samples of
    // +0.1 and -0.1 average to 0, where averaging their magnitudes would show a standing machine
    // moving at 0.1.
    const double north = Push(m_SampleWindow1, receiver->PosVelocityN());
    const double east = Push(m_SampleWindow2, receiver->PosVelocityE());
    speed = std::sqrt(north * north + east * east);
    haveSpeed = true;
  }
  // Without a new speed the last one stays in force, together with both stop flags.
  if (haveSpeed) {
    m_CurrentSpeed = speed;
    const bool standing = std::fabs(speed) < kStandingSpeed;
    m_propulsion->SetVelocity(speed);
    // Each stop needs its own setting as well as a standing machine. With the setting off, false
    // is passed and clears an earlier stop.
    m_Mold->SetStopped(m_Elevation0WhenVelocity0 && standing);
    m_propulsion->SetStopped(m_Steering0WhenVelocity0 && standing);
  }
  if (receiver && m_BodyGPS && m_Leg &&
      (m_controlInterfaceName == L"VAra" || m_controlInterfaceName == L"Gomaco G+" ||
       m_controlInterfaceName == L"Wirtgen SP")) {
    LegElevationFromMoldSlope(*receiver);
    Send3DStatus(*receiver);
  }
  m_Mold->SendControlData();
  return result;
}

void CCurber::LegElevationFromMoldSlope(CGPS& receiver)
{
  CSlopeSensor* slope = m_Mold->MainSlopeSensor();
  if (!slope)
    return;
  double locked = 0.0;
  const bool isLocked = slope->LockedSlope(locked, false);
  double measured = 0.0;
  // Without a measured slope neither branch can work, and the leg keeps its last elevation.
  if (!slope->GetSlope(measured))
    return;
  const double length = m_Mold->Length();
  double dz = 0.0;
  // Locked 0.02 and measured 0.01 rad over a length of 4 raise the body by tan(0.01) * 4, about
  // 0.04.
  if (isLocked) {
    // The body follows the slope the operator locked, over the mold's length.
    dz = std::tan(locked - measured) * length;
  } else {
    // The mold's measured slope carried its length ahead, against the design there.
    CGeoPoint a;
    m_Mold->GetPrimaryPOI(a, true);
    const double bearing = Bearing();
    CGeoLine line(a, bearing, length, measured);
    CGeoPoint e = line.EndPt();
    CGeoPoint b;
    double mainSlope = 0.0;
    double crossSlope = 0.0;
    receiver.ElevationIterator().Intersection(e, bearing, b, mainSlope, crossSlope);
    // With the design at 10.03 and the projected end at 10.00, dz is +0.03. If any elevation is
    // unset, dz stays 0 and only the offsets reach the leg.
    if (a.Elevation() != GEO_UNSET && b.Elevation() != GEO_UNSET && e.Elevation() != GEO_UNSET)
      dz = b.Elevation() - e.Elevation();
  }
  const double total = m_BodyGPS->AdditionalElevationOffset() +
                       m_Mold->GetMainOffsetControl().GetAppliedElevationOffset(length) + dz;
  m_Leg->SetSendControlElevation(false);
  // One total feeds the leg's elevation, its last dz and the sensor's cut, so the value sent and
  // the value shown agree.
  m_Leg->SetElevation(total);
  m_Leg->SetLastCalcDz(total);
  m_secondarySensor->UpdateCut(total);
}

void CCurber::Send3DStatus(CGPS& receiver)
{
  CImplementControlInterface* controller = nullptr;
  // The first matching type takes the status; a steering interface of another type gets none.
  if (auto* gplus = dynamic_cast<CGomacoGPlus*>(m_SteeringInterface))
    controller = gplus;
  else if (auto* sp = dynamic_cast<CWirtgenSP*>(m_SteeringInterface))
    controller = sp;
  else if (auto* snet = dynamic_cast<CSNet*>(m_SteeringInterface))
    controller = snet;
  if (!controller)
    return;
  const auto body = static_cast<ImplementControlPosition>(1);
  CString reason;
  controller->Set3DSensorOK(body, m_BodyGPS->PositionDataValid(reason, true) && m_Leg->IsWithinDesignArea());
  controller->SetGPSOn(body, (receiver.PosFix() & 0x10) != 0, false);
  // Five satellites pass, four do not.
  controller->Set5OrMoreSatellites(body, receiver.SatelliteCount() > 4);
  // Comes after the three flags, so that the elevation data follows the status set for this pass.
  controller->SendSecondaryElevationData();
}

// ---- Leg events ----

void CCurber::EventOccurred(HANDLE event)
{
  if (event != m_CurberEvent || !m_Leg || !m_Mold)
    return;
  // The early exits still call SendControlData, so the leg's controller hears from each event of
  // the body sensor even when nothing new was calculated.
  if (CalcControlConditionNotMet()) {
    m_Leg->SendControlData();
    return;
  }
  CString reason;
  CGeoPoint secondary;
  if (!m_secondarySensor->PositionDataValid(reason, true) || !m_secondarySensor->GetPosition(secondary)) {
    m_Leg->SendControlData();
    return;
  }
  m_Leg->CalcControlData(&m_secondarySensor->ElevationIterator());
  CalcHeading2(0.0);
  // The mold's offset controls are assigned over the leg's own on each pass, so offsets set on the
  // mold also apply to the leg and changes made only on the leg do not last.
  m_Leg->GetCrossOffsetControl() = m_Mold->GetCrossOffsetControl();
  m_Leg->GetMainOffsetControl() = m_Mold->GetMainOffsetControl();
  const double bearing = Bearing();
  m_Leg->SetHeading(bearing);
  m_Leg->UpdateTrans(secondary, m_secondarySensor->Name(), 0.0, 0.0, false, 0.0, 0.0);

  CGeoPoint a;
  m_Mold->GetPrimaryPOI(a, true);
  CGeoPoint b;
  double mainSlope = 0.0;
  double crossSlope = 0.0;
  // The leg's slopes are the design's at the mold's primary point, read along the heading
  // CalcHeading2 has just refreshed. No elevation there means the point is off the design, and the
  // leg keeps its previous slopes.
  m_primarySensor->ElevationIterator().Intersection(a, bearing, b, mainSlope, crossSlope);
  const bool within = b.Elevation() != GEO_UNSET;
  if (within) {
    if (m_controlInterfaceName != L"EasiPour")
      m_Leg->SetCrossSlope(crossSlope);
    m_Leg->SetMainSlope(mainSlope);
  }
  m_secondarySensor->SetWithinDesignArea(within);
  const bool legFromBody = m_MoldpzGPS && m_BodyGPS &&
                           (m_controlInterfaceName == L"VAra" || m_controlInterfaceName == L"Gomaco G+" ||
                            m_controlInterfaceName == L"Wirtgen SP");
  // For those controllers LegElevationFromMoldSlope has already set the cut from the mold's slope,
  // and writing it here would replace that value.
  if (!legFromBody)
    m_secondarySensor->UpdateCut(within ? m_Leg->GetElevation(SMP_IMPLEMENT_LEFT) : GEO_UNSET);
  if (m_ImplementGPS && m_ImplementGPS->DualAntenna())
    m_secondarySensor->SetWithinDesignArea(within);
  m_Leg->SendControlData();
  NotifyAll(0x8029, 0, 0);
}

double CCurber::LeftCutFill() { return m_Mold ? m_Mold->GetLastCalcDz() : GEO_UNSET; }

// The mold has a single dz, so both sides show the same cut or fill.
double CCurber::RightCutFill() { return LeftCutFill(); }
