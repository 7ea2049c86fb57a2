/*
 * Holds the copy operations and the fallback answers for optional controller features, which do
 * nothing or return a fixed value until a concrete controller overrides them.
 */
#include "dovrel/implement/ImplementControlInterface.h"

// CControlInterface is a virtual base and this class is abstract, so the copy constructor of the
// concrete controller must itself pass the source to CControlInterface.
CImplementControlInterface::CImplementControlInterface(const CImplementControlInterface& other)
    : CControlInterface(other), m_usingpzGPSA(other.m_usingpzGPSA), m_usingpzGPSB(other.m_usingpzGPSB)
{
}

CImplementControlInterface& CImplementControlInterface::operator=(const CImplementControlInterface& other)
{
  CControlInterface::operator=(other);
  m_usingpzGPSA = other.m_usingpzGPSA;
  m_usingpzGPSB = other.m_usingpzGPSB;
  return *this;
}

void CImplementControlInterface::SetTableExtension(ImplementControlPosition, double) {}

bool CImplementControlInterface::GetTableExtension(ImplementControlPosition, double&, bool&, bool&)
{
  return false;
}

void CImplementControlInterface::SetUsingpzGPS(bool flagA, bool flagB)
{
  m_usingpzGPSA = flagA;
  m_usingpzGPSB = flagB;
}

// The matching setter is pure, so a controller that stores a window must override this getter too,
// or callers read 0.1 whatever was set.
double CImplementControlInterface::WorkingWindow()
{
  return 0.1;
}

int CImplementControlInterface::WorkingWindowTimeout()
{
  return 0;
}

void CImplementControlInterface::SetWorkingWindowEnabled(bool) {}

bool CImplementControlInterface::WorkingWindowEnabled()
{
  return false;
}

bool CImplementControlInterface::FrontAndRearControl()
{
  return false;
}

void CImplementControlInterface::SetStopped(bool) {}

void CImplementControlInterface::SendSecondaryElevationData() {}

void CImplementControlInterface::OverrideMachineControlConnected() {}

void CImplementControlInterface::Send2DSetpoint() {}

void CImplementControlInterface::DebugSetImplementPOIs(const geo_nee&, const geo_nee&) {}
