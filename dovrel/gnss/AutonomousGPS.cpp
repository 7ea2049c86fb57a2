/*
 * Implements what a receiver without a command language can offer: a status tile, a quality judged
 * from the fix flags, and refusals for what it cannot supply. GetButton makes the tile and paints
 * it through ShowStateOn, which calls CheckAcceptablePositionQuality. That takes the position lock
 * inside the button lock, so code holding the position lock must not wait for the button lock.
 */
#include "dovrel/gnss/AutonomousGPS.h"

#include "morvath/StdTransform.h"
#include "pemvis/GPSButtonFamily.h"
#include "project/SiteParameters.h"

CAutonomousGPS::CAutonomousGPS(const CString& name, CXMLMachineFile& file, HANDLE changeEvent,
                               ButtonFactory buttonFactory, AdjustmentDlgFactory adjustmentFactory)
    : CGPS(name, file, changeEvent, std::move(buttonFactory), std::move(adjustmentFactory))
{
}

CSensorButton* CAutonomousGPS::GetButton(CWnd* parent, UINT id)
{
  CRedUruvoformation* localization = nullptr;
  if (CSiteParameters* site = CSiteParameters::Instance())
    localization = site->Localization();
  std::lock_guard lock(ButtonLock());
  // A pointer returned by an earlier call is dead from here on. The slot is cleared before the
  // factory runs, and a factory that returns null leaves it empty.
  delete StatusButton();
  SetStatusButton(nullptr);
  CGPSElevationControlButton* button = StatusButtonFactory()
                                           ? StatusButtonFactory()(localization, parent, id)
                                           : new CAutonomousGPSElevationControlButton(localization, parent, id);
  SetStatusButton(button);
  if (button)
    ShowStateOn(*button);
  return button;
}

void CAutonomousGPS::ShowStateOn(CGPSElevationControlButton& button)
{
  button.UpdateCommsStatus(GetCommsState() == COMMS_CONNECTED);
  button.UpdateConfiguringGPS(m_bConnecting.load());
  button.UpdatePosFix(PosFix(), CheckAcceptablePositionQuality());
  button.UpdateDisplayAuto(m_bDisplayAuto);
}

bool CAutonomousGPS::PositionDataValid(CString& message, bool)
{
  CSiteParameters* site = CSiteParameters::Instance();
  if (!site || !site->LocalizationIsCalibrated()) {
    message.LoadString(IDS_GPS_NO_LOCALIZATION);
    return false;
  }
  // The message stays untouched when this test is the one that fails.
  return GetCommsState() == COMMS_CONNECTED && (PosFix() & 0x02) != 0;
}

UINT CAutonomousGPS::GetSetupMenuFlags()
{
  return CPositionSensor::GetSetupMenuFlags() | 0x8000;
}

bool CAutonomousGPS::StartFastPositioning()
{
  ResetCovariance();
  m_bFastPositioning.store(false);
  return false;
}

bool CAutonomousGPS::CheckAcceptablePositionQuality()
{
  std::lock_guard lock(PositionLock());
  return (PosFix() & 0x02) != 0;
}

bool CAutonomousGPS::GetUTCTime(SYSTEMTIME& out)
{
  std::lock_guard lock(PositionLock());
  // Written even when the result is false, so callers must test the result before using the time.
  out = m_utcTime;
  return m_bUTCTimeValid && (PosFix() & 0x02) != 0;
}

bool CAutonomousGPS::GetBroadcastBasePosition(geo_llh& position)
{
  position.lat = 0.0;
  position.lon = 0.0;
  position.height = 0.0;
  return false;
}
