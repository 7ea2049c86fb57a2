// Moving the machine's set points: the slope set point and the elevation offsets of each side
// by the switch box's raise and lower keys, taking the present value as the set point (survey),
// the on-screen knobs, the steering bump, and the three set-point presets the momentary right
// switch steps through.
//
// The switch box's keys and the preset steps come on the event thread, inside its switch
// handling; the knobs, the steering bump and the screen's keys on the user-interface thread.
// Every operation here runs under the event-processing lock (the event thread already holds it),
// so a change from the screen never lands in the middle of a guidance pass or a switch handling.
#include "rigvane/machine/Machine.h"

#include "dovrel/elevation2d/2DElevationSensor.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/propulsion/Propulsion.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/AudioReporter.h"
#include "pemrin/FeedbackSounds.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "tessam/GeoSurfaceIterator.h"

#include <Poco/Logger.h>

#include <algorithm>
#include <cmath>

namespace {

// The steepest fixed cross slope the operator can set: 45 degrees either way.
constexpr double kMaxFixedCrossSlope = 0.7853981633974483;
// The announcement of a set-point change.
constexpr int kSetPointChangeReport = 2;
// Surface type that counts every surface of the project.
constexpr int kAllSurfaces = 5;

// Combinations whose left or right elevation is held by a 3D position sensor.
bool Left3DElevation(unsigned combination)
{
  return combination == 13005 || combination == 13007 || combination == 13010 || combination == 13018;
}
bool Right3DElevation(unsigned combination)
{
  return combination == 13006 || combination == 13010 || combination == 13019;
}
// Both sides on 3D elevation: the right side is the secondary sensor's.
constexpr unsigned kBoth3DElevation = 13007;
constexpr unsigned k2DLeft3DRight = 13019;

double ClampSlope(double slope)
{
  return std::clamp(slope, -kMaxFixedCrossSlope, kMaxFixedCrossSlope);
}

bool OnSide(C2DElevationSensor* sensor, bool right)
{
  return right ? sensor->MountedOnRight() : sensor->MountedOnLeft();
}

// A bump of `d` on a sensor that the end of its travel stops: a movable mast cannot lower past
// its top or raise past its bottom; a fixed sensor the other way round.
double LimitByTravel(C2DElevationSensor* sensor, double d)
{
  const bool atMax = sensor->ElevationAtMax();
  const bool atMin = sensor->ElevationAtMin();
  if (sensor->MastMovable())
    return (atMax && d < 0) || (atMin && d > 0) ? 0.0 : d;
  return (atMax && d > 0) || (atMin && d < 0) ? 0.0 : d;
}

// The trace of every position sensor offset set from here (no debugger to write to).
void TraceOffset(const char* where)
{
  Poco::Logger& log = Poco::Logger::get("Rigvane.Machine");
  if (log.trace())
    log.trace(std::string(where) + " SetElevationOffset");
}

} // namespace

// ---- raise and lower keys ----

void CMachine::SlopeSetpointBump(int steps)
{
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  if (!m_implement->FixedCrossSlopeInUse())
    return;
  // One step is a 0.1 % grade.
  const double d = std::atan(steps / 1000.0);
  const double old = m_implement->GetFixedCrossSlope(false);
  m_implement->SetFixedCrossSlope(ClampSlope(SlopeOnLeft() ? old - d : old + d));
  CAudioReporter::Instance()->Announce(kSetPointChangeReport, 0, false, false);
}

void CMachine::LeftElevationSetpointBump(int steps)
{
  SideElevationSetpointBump(false, steps);
}

void CMachine::RightElevationSetpointBump(int steps)
{
  SideElevationSetpointBump(true, steps);
}

void CMachine::SideElevationSetpointBump(bool right, int steps)
{
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  const double d = steps * GradeSetPointIncrement();
  if (right ? Right3DElevation(m_currentCombination) : Left3DElevation(m_currentCombination)) {
    TraceOffset(right ? "CMachine::RightElevationSetpointBump" : "CMachine::LeftElevationSetpointBump");
    m_primarySensor->SetElevationOffset(m_primarySensor->AdditionalElevationOffset() + d);
    MatchPSElevationOffsetsOnImplement(m_primarySensor, d);
  } else if (right && m_currentCombination == kBoth3DElevation) {
    m_secondarySensor->SetElevationOffset(m_secondarySensor->AdditionalElevationOffset() + d);
  } else {
    for (C2DElevationSensor* sensor : m_2DElevationSensors) {
      if (!sensor || !OnSide(sensor, right))
        continue;
      const double step = LimitByTravel(sensor, d);
      // Only the left side steers by thickness.
      if (right || !sensor->ThicknessMode()) {
        sensor->SetElevationOffsetDirect(sensor->ElevationOffset(false) + step);
        sensor->SetDisplayElevationOffset(sensor->DisplayElevationOffset() + step);
      } else {
        // The step moves the thickness offset itself (SetThicknessOffset takes a total).
        sensor->SetThicknessOffsetDirect(sensor->ThicknessOffset() + step);
      }
    }
  }
  CAudioReporter::Instance()->Announce(kSetPointChangeReport, 0, false, false);
}

// ---- surveys: the present value becomes the set point ----

void CMachine::SlopeSurvey()
{
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  if (!m_implement->FixedCrossSlopeInUse())
    return;
  double s = 0.0;
  CSlopeSensor* cross = m_implement->CrossSlopeSensor();
  if (cross && cross->GetSlope(s)) {
    // A rotated implement measures across its own axis: bring it across the machine.
    double m = 0.0, r = 0.0;
    if (m_implement->Rotates() && m_bodyMainSlopeSensor->InUse() && m_bodyMainSlopeSensor->GetSlope(m) &&
        m != 0.0 && m_implement->GetRotation(r) && r != 0.0)
      s = True2PerpSlope(s, m, r);
  } else {
    s = 0.0;
  }
  m_implement->SetFixedCrossSlope(s);
  _successbeep();
}

void CMachine::LeftElevationSurvey()
{
  SideElevationSurvey(false);
}

void CMachine::RightElevationSurvey()
{
  SideElevationSurvey(true);
}

void CMachine::SideElevationSurvey(bool right)
{
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  if (right ? Right3DElevation(m_currentCombination) : Left3DElevation(m_currentCombination)) {
    const double a = m_primarySensor->AdditionalElevationOffset();
    const double e =
        m_implement->GetElevation(static_cast<SensorMountPoint>(m_primarySensor->MountPosition()));
    TraceOffset(right ? "CMachine::RightElevationSurvey" : "CMachine::LeftElevationSurvey");
    m_primarySensor->SetElevationOffset(a - e);
    // Every design surface follows the new offset.
    CSiteParameters* site = CSiteParameters::Instance();
    if (site->m_pSurfaceIterators && site->m_pProject) {
      const std::uint16_t count = site->m_pProject->NumberOfSurfaces(kAllSurfaces);
      for (std::uint16_t i = 0; i < count; ++i)
        site->m_pSurfaceIterators[i].SetAdditionalOffset(a - e);
    }
    MatchPSElevationOffsetsOnImplement(m_primarySensor, -e);
    SaveXML(true);
    _successbeep();
    return;
  }
  if (right && m_currentCombination == kBoth3DElevation) {
    const double e =
        m_implement->GetElevation(static_cast<SensorMountPoint>(m_secondarySensor->MountPosition()));
    m_secondarySensor->SetElevationOffset(m_secondarySensor->AdditionalElevationOffset() - e);
    SaveXML(true);
    _successbeep();
    return;
  }
  // A fixed 2D sensor takes its present reading as the reference; a movable mast keeps its own.
  bool matched = false;
  for (C2DElevationSensor* sensor : m_2DElevationSensors) {
    if (!sensor || !OnSide(sensor, right) || sensor->MastMovable())
      continue;
    const double before = sensor->ElevationOffset(false);
    sensor->DoMatch();
    const double after = sensor->ElevationOffset(false);
    sensor->SetDisplayElevationOffset(sensor->DisplayElevationOffset() - before + after);
    matched = true;
  }
  if (matched)
    _successbeep();
}

// ---- knobs and the steering bump ----

void CMachine::KnobLeft(double delta)
{
  SideKnob(false, delta);
}

void CMachine::KnobRight(double delta)
{
  SideKnob(true, delta);
}

void CMachine::SideKnob(bool right, double delta)
{
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  if (right ? SlopeOnRight() : SlopeOnLeft()) {
    if (m_implement->FixedCrossSlopeInUse() || (right ? Slope2DOnRight() : Slope2DOnLeft())) {
      // The knob turns in grade steps of one set-point increment per thousand, the right knob
      // the other way; without an increment it has no scale and changes nothing.
      const double scale = GradeSetPointIncrement() * 1000.0;
      const double grade = std::tan(m_implement->GetFixedCrossSlope(false));
      const double slope = std::atan(right ? grade - delta / scale : grade + delta / scale);
      if (scale != 0.0 && std::isfinite(slope))
        m_implement->SetFixedCrossSlope(ClampSlope(slope));
    }
  } else if (right ? ThicknessOnRight() : ThicknessOnLeft()) {
    for (C2DElevationSensor* sensor : m_2DElevationSensors)
      if (sensor && OnSide(sensor, right))
        sensor->SetThicknessOffsetDirect(sensor->ThicknessOffset() - delta);
  } else if ((right ? Elevation2DOnRight() : Elevation2DOnLeft()) || Has3DSlope()) {
    for (C2DElevationSensor* sensor : m_2DElevationSensors) {
      if (!sensor || !OnSide(sensor, right))
        continue;
      // A turn against the end of the travel stops the knob for the rest of the side.
      if ((sensor->ElevationAtMax() && delta > 0) || (sensor->ElevationAtMin() && delta < 0))
        delta = 0.0;
      sensor->SetElevationOffsetDirect(sensor->ElevationOffset(false) - delta);
      sensor->SetDisplayElevationOffset(sensor->DisplayElevationOffset() - delta);
    }
  } else {
    // Both sides on 3D elevation, or 3D on the right only: the right knob moves the secondary
    // sensor when it is fitted.
    const bool secondary =
        right && m_secondarySensor->Installed() &&
        (m_currentCombination == kBoth3DElevation || m_currentCombination == k2DLeft3DRight);
    CPositionSensor* sensor = secondary ? m_secondarySensor : m_primarySensor;
    if (!secondary)
      TraceOffset(right ? "CMachine::KnobRight" : "CMachine::KnobLeft");
    sensor->SetElevationOffset(sensor->AdditionalElevationOffset() - delta);
    MatchPSElevationOffsetsOnImplement(sensor, -delta);
  }
}

void CMachine::BumpSteering(bool right)
{
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  // The same key steers the other way once the machine travels against the stationing.
  const bool grow = right == m_propulsion->TravellingAgainstStationing();
  const double step = SteeringSetPointIncrement();
  const double offset = m_propulsion->AdditionalSteerOffset();
  m_propulsion->SetAdditionalSteerOffset(grow ? offset + step : offset - step);
}

// ---- set-point presets ----

namespace {

void ApplyLockedSlope(CSlopeSensor* cross, double locked)
{
  if (!cross)
    return;
  if (locked != GEO_UNSET)
    cross->SetLockedSlope(true, locked);
  else
    cross->SetLockedSlope(false);
}

} // namespace

void CMachine::OffsetChange(bool apply)
{
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  const int count = apply ? 1 : 0;
  CSlopeSensor* cross = m_implement->CrossSlopeSensor();

  // 1. The active preset keeps the state it leaves.
  PresetSetPoint& leaving = m_presetSetPoints[m_activePresetSetPoint];
  leaving.combination = m_currentCombination;
  double locked = 0.0;
  leaving.lockedCrossSlope = cross && cross->LockedSlope(locked, false) ? locked : GEO_UNSET;
  leaving.additionalElevationOffset = m_primarySensor->AdditionalElevationOffset();
  for (C2DElevationSensor* sensor : m_2DElevationSensors) {
    if (!sensor)
      continue;
    if (sensor->MountedOnLeft())
      leaving.leftElevationOffset = sensor->ElevationOffset(false);
    else if (sensor->MountedOnRight())
      leaving.rightElevationOffset = sensor->ElevationOffset(false);
  }

  // 2. The next preset becomes active.
  m_offsetChangePending.store(false);
  m_activePresetSetPoint = (m_activePresetSetPoint + count) % 3;
  NotifyAll(MM_OFFSET_CHANGE, 0, 0);
  _successbeep();
  const PresetSetPoint preset = m_presetSetPoints[m_activePresetSetPoint];

  // 3-5. Its combination, locked cross slope and offsets.
  ComboIDChange(preset.combination);
  if (preset.combination != 0)
    ApplyLockedSlope(cross, preset.lockedCrossSlope);
  TraceOffset("CMachine::OffsetChange");
  m_primarySensor->SetElevationOffset(preset.additionalElevationOffset);
  MatchPSElevationOffsetsOnImplement(m_primarySensor, preset.additionalElevationOffset);
  for (C2DElevationSensor* sensor : m_2DElevationSensors) {
    if (!sensor)
      continue;
    if (sensor->MountedOnLeft())
      sensor->SetElevationOffset(preset.leftElevationOffset, true);
    else if (sensor->MountedOnRight())
      sensor->SetElevationOffset(preset.rightElevationOffset, true);
  }

  // 6. Saved; the cross slope is locked once more after the offsets.
  SaveXML(true);
  if (preset.combination != 0)
    ApplyLockedSlope(m_implement->CrossSlopeSensor(), preset.lockedCrossSlope);
}
