#include "dovrel/implement/RotatingBlade.h"

#include "dovrel/implement/RotationSensor.h"
#include "dovrel/slope/SlopeSensor.h"
#include "zentha/Geodesy.h"

#include <cmath>
#include <numbers>

CRotatingBlade::CRotatingBlade(CString name, CXMLMachineFile& file) : CImplement(name, file)
{
  m_bladeControlEnabled = true;
  m_bitmapId = 15045;
  CImplement::SetupPOIs();
}

CRotatingBlade::~CRotatingBlade() = default;

CString CRotatingBlade::Identifier() const
{
  return StaticIdentifier();
}

double CRotatingBlade::CurrentRotation()
{
  CRotationSensor* sensor = nullptr;
  {
    CSingleLock lock(&m_sensorLock, TRUE);
    sensor = m_rotationSensor;
  }
  if (!sensor)
    return 0.0;
  double rotation = 0.0;
  sensor->GetRotation(rotation);
  return rotation == GEO_UNSET ? 0.0 : rotation;
}

void CRotatingBlade::CalcHeading(double heading)
{
  m_heading = geo_normalised_bearing(heading - CurrentRotation());
  m_machineHeading = heading;
}

void CRotatingBlade::SetHeading(double heading)
{
  m_heading = heading;
  m_machineHeading = geo_normalised_bearing(heading + CurrentRotation());
}

bool CRotatingBlade::Rotates()
{
  return m_rotates;
}

bool CRotatingBlade::MakeDefaultSlopesZero()
{
  return m_rotates;
}

void CRotatingBlade::OverrideRotates(bool rotates)
{
  m_rotates = rotates;
}

bool CRotatingBlade::GetRotation(double& rotation)
{
  CSingleLock lock(&m_sensorLock, TRUE);
  if (!m_rotationSensor)
    return false;
  return m_rotationSensor->GetRotation(rotation);
}

void CRotatingBlade::SetRotationSensor(CRotationSensor* sensor)
{
  CSingleLock lock(&m_sensorLock, TRUE);
  if (sensor != m_rotationSensor)
    m_rotationSensor = sensor;
}

void CRotatingBlade::SetSendElevationOnly(bool left, bool right)
{
  if (m_mixedMode)
    m_sendMode = 2;
  else if (left && right)
    m_sendMode = 2;
  else if (left)
    m_sendMode = 3;
  else if (right)
    m_sendMode = 4;
  else
    m_sendMode = 5;
}

int CRotatingBlade::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  AddBladeControlEntry(firstId, menus, 15079, true);
  return firstId + 1;
}

bool CRotatingBlade::MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT style, UINT&)
{
  return BladeMenuRequest(id, dialog, parent, style, 0);
}

bool CRotatingBlade::EndMenuRequest(UINT id, int result, bool& changed)
{
  return BladeEndMenuRequest(id, result, changed);
}

bool CRotatingBlade::SlopeFixed()
{
  return false;
}

bool CRotatingBlade::IllustrationLRSwap()
{
  return true;
}

bool CRotatingBlade::GetNegateDeltaSlope()
{
  return m_slopeSensorMode ? false : m_negateDeltaSlope.load();
}

void CRotatingBlade::UpdateTrans(CGeoPoint& position, CString, double mainSlope, double secondSlope, bool, double c,
                                 double)
{
  m_machineMainSlope = mainSlope;
  m_secondSlope = secondSlope;
  double main = 0.0, cross = 0.0;
  GetMainSlope(main);
  GetCrossSlope(cross);
  if (!m_mainSensor->InUse()) {
    // The grade along the blade heading of the plane that holds the body's main slope along its
    // heading `c` and the blade's cross slope to the blade's left. A quarter turn between blade
    // and body stands the plane on end: the blade keeps its own main slope then.
    const double derived =
        PlaneGrade(c, mainSlope, geo_normalised_bearing(m_heading - std::numbers::pi / 2), -cross, m_heading);
    if (derived != GEO_UNSET)
      main = derived;
  }
  m_trans.Set(m_origin, -main, cross, m_heading, position.Easting(), position.Northing(), position.Elevation(), 1.0,
              0.0, 0.0);
}
