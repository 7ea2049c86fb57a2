/*
 * Keeps pushed slopes in an atomic of its own and overrides the base's controller, file and
 * calculation hooks with empty ones.
 */
#include "dovrel/slope/NoSlopeSensor.h"

CNoSlopeSensor::CNoSlopeSensor(CXMLMachineFile& file) : CSlopeSensor(L"None", SLOPE_AXIS_NONE, file)
{
  m_canSetSlope.store(false);
}

CString CNoSlopeSensor::Identifier() const
{
  return StaticIdentifier();
}

void CNoSlopeSensor::NewSlope(double slope)
{
  m_ownSlope.store(slope);
}

bool CNoSlopeSensor::GetSlope(double& slope)
{
  // Simulated values are stored in the base, so they have to be read from there.
  if (Simulating())
    return CSlopeSensor::GetSlope(slope);
  slope = m_ownSlope.load();
  return true;
}

void CNoSlopeSensor::SetControlInterface(CSlopeControlInterface*) {}

void CNoSlopeSensor::BuildXML(CXMLMachineFile&) {}

bool CNoSlopeSensor::InUse()
{
  return false;
}

void CNoSlopeSensor::CalculateSlope() {}
