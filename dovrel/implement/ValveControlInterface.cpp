#include "dovrel/implement/ValveControlInterface.h"

CValveControlInterface::CValveControlInterface(const CValveControlInterface& other)
    : CControlInterface(other), m_showBoost(other.m_showBoost), m_allBoost(other.m_allBoost),
      m_averaging(other.m_averaging), m_allowElevation(other.m_allowElevation), m_allowSlope(other.m_allowSlope)
{
}

CValveControlInterface& CValveControlInterface::operator=(const CValveControlInterface& other)
{
  CControlInterface::operator=(other);
  m_showBoost = other.m_showBoost;
  m_allBoost = other.m_allBoost;
  m_averaging = other.m_averaging;
  m_allowElevation = other.m_allowElevation;
  m_allowSlope = other.m_allowSlope;
  return *this;
}

bool CValveControlInterface::LeftRightElevation()
{
  return false;
}

bool CValveControlInterface::SetRightRaiseElevationValveGain(WORD)
{
  return true;
}

WORD CValveControlInterface::RightRaiseElevationValveGain()
{
  return 0;
}

bool CValveControlInterface::SetRightLowerElevationValveGain(WORD)
{
  return true;
}

WORD CValveControlInterface::RightLowerElevationValveGain()
{
  return 0;
}

bool CValveControlInterface::FourValve()
{
  return false;
}

bool CValveControlInterface::SetLeftFrontElevationValveGain(WORD)
{
  return true;
}

WORD CValveControlInterface::LeftFrontElevationValveGain()
{
  return 0;
}

bool CValveControlInterface::SetRightFrontElevationValveGain(WORD)
{
  return true;
}

WORD CValveControlInterface::RightFrontElevationValveGain()
{
  return 0;
}

bool CValveControlInterface::SetLeftRearElevationValveGain(WORD)
{
  return true;
}

WORD CValveControlInterface::LeftRearElevationValveGain()
{
  return 0;
}

bool CValveControlInterface::SetRightRearElevationValveGain(WORD)
{
  return true;
}

WORD CValveControlInterface::RightRearElevationValveGain()
{
  return 0;
}

bool CValveControlInterface::SetSideShiftValveSettings(const ValveSettings&)
{
  return false;
}

bool CValveControlInterface::GetSideShiftValveSettings(ValveSettings&)
{
  return false;
}

void CValveControlInterface::StartCalibrationSideShift(ValveLocation) {}

CValveOffsetsDlg* CValveControlInterface::GetValveDialog()
{
  return nullptr;
}

void CValveControlInterface::FinishedValveDialog() {}

void CValveControlInterface::AllowBoost(bool show, bool all)
{
  m_showBoost = show;
  m_allBoost = all;
}

bool CValveControlInterface::ShowBoost()
{
  return m_showBoost;
}

bool CValveControlInterface::AllBoost()
{
  return m_allBoost;
}

void CValveControlInterface::SetAveraging(bool on)
{
  m_averaging = on;
}

void CValveControlInterface::SetAllowElevation(bool on)
{
  m_allowElevation = on;
}

void CValveControlInterface::SetAllowSlope(bool on)
{
  m_allowSlope = on;
}

bool CValveControlInterface::CanDoSideShift()
{
  return false;
}

bool CValveControlInterface::RaiseLowerIsFrontRear()
{
  return false;
}

bool CValveControlInterface::RaiseLowerIsLeftRight()
{
  return false;
}

bool CValveControlInterface::CanToggleSideShiftAuto()
{
  return CanDoSideShift();
}

bool CValveControlInterface::ToggleSideShiftAuto()
{
  return false;
}

bool CValveControlInterface::GetSideShiftAuto()
{
  return false;
}
