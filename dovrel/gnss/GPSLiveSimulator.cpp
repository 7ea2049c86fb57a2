/*
 * Makes a supplied position appear to travel over the site grid. Arrow keys change heading and
 * velocity, NewPosition adds one step of them to a running offset for each position, and the
 * displaced point goes to the base class. m_offsetLock guards these values, so a key press cannot
 * change them in the middle of a step.
 */
#include "dovrel/gnss/GPSLiveSimulator.h"

#include "dovrel/gnss/SimulatedPosition.h"
#include "morvath/StdTransform.h"
#include "platform/gui/WinUser.h"
#include "project/SiteParameters.h"
#include "zentha/Geodesy.h"

#include <cmath>

namespace {

constexpr double kVelocityStep = 0.04;
constexpr double kTurnStep = 0.03490658503988659; // 2 degrees

} // namespace

CGPSLiveSimulator::CGPSLiveSimulator(const CString& name, CXMLMachineFile& file, HANDLE positionEvent)
    : CGPS(name, file, positionEvent)
{
}

void CGPSLiveSimulator::NewPosition(const CGeoPoint& position)
{
  double north = 0.0, east = 0.0;
  {
    std::lock_guard lock(m_offsetLock);
    // Velocity is a distance per position, not per second; heading 0 points north and grows
    // towards east. A velocity of 0.08 at heading 0 adds 0.08 to the north offset each time.
    m_dOffsetNorth += std::cos(m_dHeading) * m_dVelocity;
    m_dOffsetEast += std::sin(m_dHeading) * m_dVelocity;
    north = m_dOffsetNorth;
    east = m_dOffsetEast;
  }
  CGeoPoint displaced = position;
  displaced.SetGrid(displaced.Northing() + north, displaced.Easting() + east, displaced.Elevation());
  CPositionSensor::NewPosition(displaced);
}

bool CGPSLiveSimulator::GetHeading(double& heading)
{
  std::lock_guard lock(m_offsetLock);
  heading = m_dHeading;
  return true;
}

bool CGPSLiveSimulator::KeyPressed(BYTE key)
{
  std::lock_guard lock(m_offsetLock);
  switch (key) {
  case VK_UP:
    m_dVelocity += kVelocityStep;
    break;
  case VK_DOWN:
    m_dVelocity -= kVelocityStep;
    if (m_dVelocity < 0.0)
      m_dVelocity = 0.0;
    break;
  case VK_LEFT:
    m_dHeading = geo_normalised_bearing(m_dHeading - kTurnStep);
    break;
  case VK_RIGHT:
    m_dHeading = geo_normalised_bearing(m_dHeading + kTurnStep);
    break;
  default:
    break;
  }
  return false;
}

double CGPSLiveSimulator::Velocity()
{
  std::lock_guard lock(m_offsetLock);
  return m_dVelocity;
}

void CGPSLiveSimulator::GetOffset(double& north, double& east) const
{
  std::lock_guard lock(m_offsetLock);
  north = m_dOffsetNorth;
  east = m_dOffsetEast;
}

// Leaves out untouched when there is no position or no localization, so the caller must preset it.
// A calibrated localization turns the displaced grid point back into WGS84; an uncalibrated one
// yields a fixed position that does not follow the offset.
void CGPSLiveSimulator::GetWGS84(geo_llh& out)
{
  CGeoPoint position;
  if (!GetPosition(position))
    return;
  CSiteParameters* site = CSiteParameters::Instance();
  jp_Calvoro::CStdTransform* localization = site ? site->Localization() : nullptr;
  if (!localization)
    return;
  if (localization->IsCalibrated()) {
    std::lock_guard lock(PositionLock());
    const geo_nee grid{position.Northing(), position.Easting(), position.Elevation()};
    localization->Reverse(grid, out);
    return;
  }
  out = kUncalibratedSimulatedPosition;
}
