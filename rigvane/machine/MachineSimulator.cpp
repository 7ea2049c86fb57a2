// The machine in simulation: entering it, placing the machine, the keys and the joystick that
// drive the simulated sensor, and how a played-back record moves the machine.
#include "rigvane/machine/Machine.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/slope/SlopeSensor.h"
#include "platform/audio/MmSystem.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "project/SiteParameters.h"
#include "rigvane/machine/MachineLogOutput.h"
#include "zentha/Paths.h"

#include <atomic>
#include <cmath>

namespace {

// The joystick's stop latch: set when the stick stopped a machine on its way from one direction
// to the other, cleared when the stick is back in the dead band. One latch for every machine, as
// there is one joystick.
std::atomic<bool> g_joystickStopLatch{false};

// An axis reading 0..65535 as -1..+1.
double JoystickAxis(UINT value)
{
  return static_cast<double>(value) / 32767.0 - 1.0;
}

// A simulated speed that counts as moving (a thousandth of the speed unit or more).
bool SpeedIsMoving(double speed)
{
  return std::ceil(std::fabs(speed * 1000.0)) > 0.0;
}

CGeoSurface* CurrentProjectSurface()
{
  CSiteParameters* site = CSiteParameters::Instance();
  CQJ3File* project = site ? site->m_pProject : nullptr;
  return project ? project->CurrentSurface() : nullptr;
}

} // namespace

void CMachine::SimulatorRequested()
{
  m_simulatorWasActive = m_simulatorActive.load();
  m_simulatorActive.store(true);
  for (CPositionSensor* sensor : m_positionSensors)
    sensor->CloseComms();
  // The guidance workers read the primary sensor outside the event passes: a machine class that
  // swaps its receiver deletes the one a running check may be reading, so they stop for the
  // swap and those that ran start again after it.
  const bool avoidance = m_avoidanceWorker.Running();
  const bool transitions = m_designTransitionWorker.Running();
  StopAvoidanceThread();
  StopDesignTransitionThread();
  {
    // The event thread reads the sensors between its wake-ups: the machine class swaps them
    // within none.
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    StartSimulator();
  }
  if (avoidance)
    StartAvoidanceThread();
  if (transitions)
    StartDesignTransitionThread();
  CGeoSurface* surface = CurrentProjectSurface();
  const bool extend = ExtendRoadBeyondExtents();
  for (CPositionSensor* sensor : m_positionSensors)
    sensor->SetElevationSurface(surface, extend);
  const bool playback = SimulatorInPlaybackMode();
  for (CSlopeSensor* sensor : {m_implement->CrossSlopeSensor(), m_implement->MainSlopeSensor(),
                               m_bodyCrossSlopeSensor, m_bodyMainSlopeSensor})
    if (sensor)
      sensor->EnterSimulationMode(true, playback);
  ComboIDChange(m_currentCombination);

  // A recorded sensor log replays through the sensors, which read it in place of their ports.
  if (!m_positionLogPlaybackFile.IsEmpty()) {
    for (CPositionSensor* sensor : m_positionSensors) {
      sensor->GoVirtual();
      sensor->CloseComms();
    }
    CString path;
    path.FormatMessage(L"%1!s!\\Logs\\%2!s!", _halvexOrvanPath(), m_positionLogPlaybackFile.GetString());
    CPositionSensor::OpenAsciiLogFileForReading(path);
    for (CPositionSensor* sensor : m_positionSensors)
      sensor->OpenComms(true);
  }
}

void CMachine::ChangePosition(CGeoPoint& target)
{
  if (!m_simulatorActive.load()) {
    for (CPositionSensor* sensor : m_positionSensors) {
      sensor->ChangeSimulatorPos(target);
      sensor->SetSimulatorHeightOffset(m_implement->SensorOffsetAbove());
    }
    return;
  }

  // The primary point of interest lands on the design at the target.
  double heading = GEO_UNSET;
  {
    CSingleLock hold(&m_positionLock, TRUE);
    heading = m_heading;
  }
  m_path.Reset(true, nullptr);
  m_path.SetBearing(heading);

  CGeoPoint poi(0.0, 0.0, 0.0);
  PrimaryPointOfInterest(POI_TYPE_GUIDANCE, poi, false);
  double east = poi.Easting();
  if (BladeControlInUse())
    east += m_implement->ElevControlOffsetFromMidPoint();

  CGeoPoint onDesign(target);
  if (CGeoSurfaceIterator* design = PrimaryElevationIterator()) {
    double along = GEO_UNSET;
    double across = GEO_UNSET;
    design->Intersection(target, heading, onDesign, along, across);
    if (!onDesign.Ok3DGrid())
      onDesign = target;
  }

  double mainSlope = 0.0;
  double crossSlope = 0.0;
  m_implement->GetMainSlope(mainSlope);
  m_implement->GetCrossSlope(crossSlope);
  const geo_nee origin{0.0, 0.0, 0.0};
  CGeo7PTrans frame(origin, -mainSlope, crossSlope, heading, onDesign.Easting(), onDesign.Northing(),
                    onDesign.Elevation(), 1.0, 0.0, 0.0);
  CGeoPoint bodyOrigin(-poi.Northing(), -east, -poi.Elevation());
  bodyOrigin.GridTransform(frame);
  m_primarySensor->ChangeSimulatorPos(bodyOrigin);
  SetSimulatorHeightOffset(m_implement->SensorOffsetAbove());
}

void CMachine::SetSimulatorHeightOffset(double)
{
  if (m_simulatorActive.load())
    m_primarySensor->SetSimulatorHeightOffset(m_implement->SensorOffsetAbove());
}

bool CMachine::KeyPressed(unsigned char key)
{
  // A played-back log drives the machine: keys would fight it.
  if (SimulatorInPlaybackMode())
    return true;
  return m_primarySensor->KeyPressed(key);
}

void CMachine::Joy1Moved(JOYINFO& joy)
{
  CPositionSensor* sensor = m_primarySensor;
  double speed = sensor->AdjustSimulatorSpeed(0.0);
  const double y = -JoystickAxis(joy.wYpos); // forward is positive
  if (std::fabs(y) < 0.4) {
    g_joystickStopLatch.store(false);
  } else if (!g_joystickStopLatch.load()) {
    const double adjusted = sensor->AdjustSimulatorSpeed(y > 0.0 ? (y - 0.4) / 0.6 : (y + 0.4) / 0.6);
    // A moving machine the stick slows to a stand or past it stops there; it moves the other
    // way only once the stick has been back in the dead band.
    const bool reverses = (speed > 0.0 && adjusted < 0.0) || (speed < 0.0 && adjusted > 0.0);
    if (SpeedIsMoving(speed) && (reverses || !SpeedIsMoving(adjusted))) {
      sensor->SetSimulatorVelocity(0.0);
      g_joystickStopLatch.store(true);
      speed = 0.0;
    } else {
      speed = adjusted;
    }
  }
  if (joy.wButtons & JOY_BUTTON1) {
    sensor->SetSimulatorVelocity(0.0);
    speed = 0.0;
  }
  double x = JoystickAxis(joy.wXpos);
  if (speed < 0.0)
    x = -x; // steering reverses when backing
  if (x > 0.2)
    sensor->AdjustSimulatorHeading(2.0 * (x - 0.2) / 0.8);
  else if (x < -0.2)
    sensor->AdjustSimulatorHeading(2.0 * (x + 0.2) / 0.8);
}

void CMachine::OnSimulatorPlaybackUpdate()
{
  const mblog_Position& record = PlaybackRecord();
  m_crossSlope = record.crossSlope;
  m_mainSlope = record.mainSlope;
  {
    CSingleLock hold(&m_positionLock, TRUE);
    m_heading = record.heading;
  }
  if (auto* simulator = dynamic_cast<CGPSSimulator*>(m_primarySensor))
    simulator->AdjustSimulatorHeadingAbs(record.heading);
  else
    m_primarySensor->SetSimHeading(record.heading);
  m_reversing = (record.flags & kMachineLogReversing) != 0;
  CGeoPoint position(record.northing, record.easting, record.elevation);
  m_primarySensor->ChangeSimulatorPos(position);
}
