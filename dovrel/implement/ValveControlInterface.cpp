/*
 * Supplies the answers of a controller that lacks the optional valves, and holds five flags for
 * boost, averaging and the elevation and slope permissions. The flags are atomics that these
 * methods only store and load; nothing here sends them to a controller.
 */
#include "dovrel/implement/ValveControlInterface.h"

// Atomics cannot be copied, so each flag is loaded and stored by itself, not as one snapshot. The
// CControlInterface initialiser takes effect only when this is the most derived class, because
// that base is virtual.
CValveControlInterface::CValveControlInterface(const CValveControlInterface& other)
    : CControlInterface(other), m_showBoost(other.m_showBoost.load()), m_allBoost(other.m_allBoost.load()),
      m_averaging(other.m_averaging.load()), m_allowElevation(other.m_allowElevation.load()),
      m_allowSlope(other.m_allowSlope.load())
{
}

CValveControlInterface& CValveControlInterface::operator=(const CValveControlInterface& other)
{
  CControlInterface::operator=(other);
  m_showBoost.store(other.m_showBoost.load());
  m_allBoost.store(other.m_allBoost.load());
  m_averaging.store(other.m_averaging.load());
  m_allowElevation.store(other.m_allowElevation.load());
  m_allowSlope.store(other.m_allowSlope.load());
  return *this;
}

bool CValveControlInterface::LeftRightElevation()
{
  return false;
}

// True does not mean the gain was kept: after setting 500 the getter below still returns 0.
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

// Unlike the gain defaults, this pair reports failure, and `settings` is left as the caller passed
// it.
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

// The flags are stored one after the other, so a reader on another thread can briefly see the new
// `show` with the old `all`.
void CValveControlInterface::AllowBoost(bool show, bool all)
{
  m_showBoost.store(show);
  m_allBoost.store(all);
}

bool CValveControlInterface::ShowBoost()
{
  return m_showBoost.load();
}

bool CValveControlInterface::AllBoost()
{
  return m_allBoost.load();
}

// Averaging() is not virtual and reads the private flag, so an override must call this version to
// keep it current. The two permission setters below work the same way.
void CValveControlInterface::SetAveraging(bool on)
{
  m_averaging.store(on);
}

void CValveControlInterface::SetAllowElevation(bool on)
{
  m_allowElevation.store(on);
}

void CValveControlInterface::SetAllowSlope(bool on)
{
  m_allowSlope.store(on);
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

// Follows the virtual CanDoSideShift, so a controller that overrides only that one also reports
// that it can toggle, while ToggleSideShiftAuto still returns false.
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
