/*
 * Turns key presses into changes of a simulated sensor's speed, height offset, direction and blade
 * angle, and passes some of them on to the other simulators in its list. The keys only change
 * state: the position update and most of the hooks called on followers are empty here, so visible
 * movement depends on a derived class. Blade keys work through RotateSensors, which reads the
 * heading, the offsets to the centre of rotation and the blade angle reached so far. Log playback
 * is a separate loop that paces the records and calls UpdatePlaybackPosition after each wait.
 */
#include "dovrel/sensor/PositionSensorSimulator.h"

#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/sensor/SensorClock.h"
#include "platform/gui/WinUser.h"
#include "sabrel/LogFile.h"
#include "tessam/GeoLine.h"
#include "zentha/Geodesy.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kArrowStep = 0.04;
constexpr double kFineStep = 0.001;
constexpr double kBladeStep = 0.0872664625997164739; // 5 degrees

bool Held(int key)
{
  // The high bit means the key is down at this moment; the other bits are masked off because they
  // do not say that.
  return (::GetAsyncKeyState(key) & 0x8000) != 0;
}

// The step of the height keys: Shift and Ctrl 1.0, Shift 0.1, Ctrl 0.001, neither 0.01.
double KeyStep()
{
  const bool shift = Held(VK_SHIFT);
  const bool control = Held(VK_CONTROL);
  if (shift && control)
    return 1.0;
  if (shift)
    return 0.1;
  if (control)
    return 0.001;
  return 0.01;
}

// After an arrow key a speed closer to 0 than one arrow step is exactly 0, so that up and down
// leave no floating-point residue.
double Snapped(double speed)
{
  // The limits are exclusive, so one full step from rest, 0.04, is kept. A speed of 0.05 stepped
  // down gives about 0.01 and becomes 0.
  return speed > -kArrowStep && speed < kArrowStep ? 0.0 : speed;
}

// Normalises the bearing itself, so callers can add up angles without keeping the sum within one
// turn.
CGeoPoint PointFrom(CGeoPoint& start, double bearing, double distance, double grade)
{
  CGeoLine line(start, geo_normalised_bearing(bearing), distance, grade);
  return line.EndPt();
}

} // namespace

// The list is copied, so simulators added to the caller's vector later are not seen here. The
// pointers are not owned and must stay valid while keys and rotations are handled.
CPositionSensorSimulator::CPositionSensorSimulator(CString, CXMLMachineFile&, HANDLE, CGeoPoint& initialPos,
                                                   std::vector<CPositionSensorSimulator*>& simulators)
    : m_ptPosition(initialPos), m_ptCentreOfRotation(initialPos), m_vecSimulators(simulators)
{
  m_bZeroInitialPosition =
      initialPos.Northing() == 0.0 && initialPos.Easting() == 0.0 && initialPos.Elevation() == 0.0;
}

void CPositionSensorSimulator::UpdatePosition() {}
void CPositionSensorSimulator::ChangeSimulatorPos(CGeoPoint&) {}
void CPositionSensorSimulator::SetInitialSimulatorPos(CGeoPoint&) {}
void CPositionSensorSimulator::AddKeyedOffset(double) {}
void CPositionSensorSimulator::SetSteadyElevation(bool) {}
void CPositionSensorSimulator::UpdateSorvikActive(bool) {}

bool CPositionSensorSimulator::GetSorvikOn()
{
  return false;
}

void CPositionSensorSimulator::SetSorvikOn(bool) {}
void CPositionSensorSimulator::UpdatePlaybackPosition() {}

// The speed keys return false even though they act; the other handled keys return true, except the
// blade keys when the sensor is not on a rotating blade.
bool CPositionSensorSimulator::KeyPressed(unsigned char key)
{
  switch (key) {
  case VK_UP:
  case VK_NUMPAD8:
    m_dSpeed = Snapped(m_dSpeed + kArrowStep);
    return false;
  case VK_DOWN:
  case VK_NUMPAD2:
    m_dSpeed = Snapped(m_dSpeed - kArrowStep);
    return false;
  case 'A':
  case VK_ADD:
    // Not snapped: from rest, 0.001 lies inside the snap range and would be set back to 0 at each
    // press.
    m_dSpeed += kFineStep;
    return false;
  case 'Z':
  case VK_SUBTRACT:
    m_dSpeed -= kFineStep;
    return false;
  case 'S':
  case VK_NUMPAD0:
    m_dSpeed = 0.0;
    return false;
  case 'D':
  case VK_NUMPAD7:
    m_dKeyedOffset += KeyStep();
    return true;
  case 'C':
  case VK_NUMPAD1:
    m_dKeyedOffset -= KeyStep();
    return true;
  case 'E':
  case VK_NUMPAD5:
    // Followers are given the resulting state instead of toggling their own, so one that was out
    // of step is brought back in line.
    m_bSteadyElevation = !m_bSteadyElevation;
    for (CPositionSensorSimulator* simulator : m_vecSimulators)
      if (simulator)
        simulator->SetSteadyElevation(m_bSteadyElevation);
    return true;
  case 'F':
  case VK_NUMPAD9:
    // Acts on the first follower only; the key counts as handled even when there is none.
    if (!m_vecSimulators.empty() && m_vecSimulators.front())
      m_vecSimulators.front()->AddKeyedOffset(KeyStep());
    return true;
  case 'V':
  case VK_NUMPAD3:
    if (!m_vecSimulators.empty() && m_vecSimulators.front())
      m_vecSimulators.front()->AddKeyedOffset(-KeyStep());
    return true;
  case 'H':
    if (!m_vecSimulators.empty() && m_vecSimulators.front())
      m_vecSimulators.front()->KeyPressed('G');
    return true;
  case 'R':
    m_bReverse = !m_bReverse;
    return true;
  case 'O':
  case VK_F12:
    if (!m_bOnRotatingBlade)
      return false;
    // Must come before the blade angle is updated, because RotateSensors finds the centre from the
    // angle before this step.
    RotateSensors(kBladeStep);
    m_dBladeRotation += kBladeStep;
    return true;
  case VK_F11:
    if (!m_bOnRotatingBlade)
      return false;
    RotateSensors(-kBladeStep);
    m_dBladeRotation -= kBladeStep;
    return true;
  default:
    return false;
  }
}

void CPositionSensorSimulator::SetOffsetToCentreOfRotation(double ahead, double right, double up)
{
  m_dCOROffsetAhead = ahead;
  m_dCOROffsetRight = right;
  m_dCOROffsetUp = up;
}

void CPositionSensorSimulator::SetOnRotatingBlade(bool on)
{
  m_bOnRotatingBlade = on;
}

void CPositionSensorSimulator::SetOnIndependentBlade(bool on)
{
  m_bOnIndependentBlade = on;
}

bool CPositionSensorSimulator::OnIndependentBlade()
{
  return m_bOnIndependentBlade;
}

void CPositionSensorSimulator::SetUTurnMode(double passLength, double turnLength, double passPosition)
{
  m_bUTurnMode = true;
  m_dPassLength = passLength;
  m_dTurnLength = turnLength;
  m_dPassPosition = passPosition;
}

void CPositionSensorSimulator::SetReverseMachineVelocity(bool on)
{
  m_bReverseMachineVelocity = on;
}

void CPositionSensorSimulator::GetOffsetToCOR(geo_nee& nee) const
{
  nee.north = m_dCOROffsetAhead;
  nee.east = m_dCOROffsetRight;
  nee.elev = m_dCOROffsetUp;
}

void CPositionSensorSimulator::UpdateCentreOfRotationPosition() {}

void CPositionSensorSimulator::RotateSensors(double angle)
{
  CGeoPoint pivot = m_ptPosition;
  if (m_dCOROffsetAhead != 0.0 || m_dCOROffsetRight != 0.0) {
    const double d = std::hypot(m_dCOROffsetAhead, m_dCOROffsetRight);
    // Turns the offsets into a clockwise angle from straight ahead: ahead 1, right 0 gives 0, and
    // ahead 0, right 1 gives a quarter turn. The blade angle so far is then added.
    const double a = std::numbers::pi / 2.0 - std::atan2(m_dCOROffsetAhead, m_dCOROffsetRight) + m_dBladeRotation;
    CGeoPoint centre = PointFrom(m_ptPosition, a + m_dHeading, d, 0.0);
    // Adding pi looks back from the centre to the sensor, so an angle of 0 would return it to
    // where it started.
    m_ptPosition = PointFrom(centre, m_dHeading + std::numbers::pi + angle + a, d, 0.0);
    UpdateCentreOfRotationPosition();
    pivot = centre;
  }
  for (CPositionSensorSimulator* simulator : m_vecSimulators) {
    if (!simulator)
      continue;
    CGeoPoint from = simulator->OnIndependentBlade() ? pivot : m_ptPosition;
    CGeoLine line(from, simulator->m_ptPosition);
    const double grade = line.GeoidGrade();
    const double distance = line.GridHDistance();
    const double azimuth = line.GridAzimuth();
    // Only the azimuth changes; distance and grade are those measured before the move.
    CGeoPoint moved = PointFrom(from, azimuth + angle, distance, grade);
    simulator->ChangeSimulatorPos(moved);
  }
}

bool CPositionSensorSimulator::PlayBackPositionLog(HANDLE stopEvent, const CSensorClock* clock)
{
  const CSensorClock& c = clock ? *clock : CSensorClock::System();
  CLogFile* log = CPositionSensor::m_PosSensorLogFile.load();
  if (!log)
    return false;
  // Starting from 0 makes the first record wait for a hundredth of its whole count.
  DWORD previous = 0;
  for (;;) {
    if (!log->ReadLogPos()) {
      CPositionSensor::CloseAsciiLogFileForReading();
      return true;
    }
    const DWORD count = log->GetTimerCount();
    // A record older than the one before (a log restarted its clock) is replayed at once
    // instead of waiting for the counter to wrap.
    const DWORD wait = count / 100 >= previous / 100 ? count / 100 - previous / 100 : 0;
    previous = count;
    // Called even for a wait of 0, so a stop is noticed among records that follow each other at
    // once.
    const DWORD result = c.Wait(stopEvent, wait);
    if (result == WAIT_OBJECT_0)
      return false;
    if (result == WAIT_TIMEOUT)
      UpdatePlaybackPosition();
  }
}
