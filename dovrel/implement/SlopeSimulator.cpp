#include "dovrel/implement/SlopeSimulator.h"

#include "dovrel/implement/OrientationSensor.h"
#include "pemvis/SlopeControlButton.h"

CSlopeSimulator::CSlopeSimulator(CString name, SlopeSensorAxis axis) : CSlopeSensor(name, axis)
{
  m_slope = 0.0;
}

CSlopeSimulator::CSlopeSimulator(CString name, SlopeSensorAxis axis, CXMLMachineFile& file)
    : CSlopeSensor(name, axis, file)
{
  m_slope = 0.0;
}

void CSlopeSimulator::NewSlope(double slope)
{
  {
    CSingleLock lock(&m_valueLock, TRUE);
    if (slope == m_slope)
      return;
    m_slope = slope;
  }
  SignalSlopeChange();
}

bool CSlopeSimulator::GetSlope(double& slope)
{
  CSingleLock lock(&m_valueLock, TRUE);
  slope = m_slope;
  return true;
}

bool CSlopeSimulator::SlopeValid()
{
  return true;
}

void CSlopeSimulator::BuildXML(CXMLMachineFile&) {}
void CSlopeSimulator::UpdateParametersFromXML(CXMLMachineFile&) {}

CSensorButton* CSlopeSimulator::GetButton(CWnd* parent, UINT id, bool second)
{
  CSlopeControlButton* button = GetSlopeButton(parent, id, second);
  if (!button)
    return nullptr;
  button->UpdateSlopeValid(true);
  button->UpdateCommsStatus(true);
  button->UpdateDisplayAuto(m_displayAuto.load());
  button->UpdateSlopeLocked(m_locked.load());
  if (m_slopeValid.load())
    button->UpdateSlopeSetPoint(m_lockedSlope.load());
  return button;
}

SlopeFromOrientationAdapter::SlopeFromOrientationAdapter(OrientationSensor* sensor, CString& name,
                                                         SlopeSensorAxis axis)
    : CSlopeSensor(name, axis), m_orientation(sensor)
{
}

CString SlopeFromOrientationAdapter::Identifier() const
{
  return StaticIdentifier();
}

bool SlopeFromOrientationAdapter::GetSlope(double& slope)
{
  if (!m_orientation)
    return false;
  switch (Axis()) {
  case SLOPE_AXIS_MAIN:
    return m_orientation->GetMainSlope(slope);
  case SLOPE_AXIS_CROSS:
    return m_orientation->GetCrossSlope(slope);
  default:
    return false;
  }
}
