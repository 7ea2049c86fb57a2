// The receiver in SBAS mode: metre-level positions from satellite-based augmentation, without a
// base station. It sets the receiver up as an augmented rover, uses the basic binary message set
// and counts a position as good once it carries the differential bit.
#include "dovrel/gnss/ReceiverVariants.h"

#include "project/SiteParameters.h"

namespace {

constexpr WORD kFixPosition = 0x02;
constexpr WORD kFixDifferential = 0x04;

} // namespace

void CGPS::NullPositionValues()
{
  std::lock_guard lock(m_csPosition);
  m_position = {JGPS_UnsetDouble, JGPS_UnsetDouble, JGPS_UnsetDouble};
  m_dHRMS = m_dVRMS = m_d3DRMS = JGPS_UnsetDouble;
}

bool CHalvexSBASGPS::PositionDataValid(CString& text, bool flag)
{
  CSiteParameters* site = CSiteParameters::Instance();
  if (!site || !site->LocalizationIsCalibrated()) {
    text.LoadString(IDS_GPS_NO_LOCALIZATION);
    return false;
  }
  if (GetCommsState() != COMMS_CONNECTED)
    return false;
  const WORD fix = PosFix();
  if (!flag || (fix & kFixDifferential))
    return (fix & kFixPosition) != 0;
  text.LoadString(IDS_GPS_FIX);
  return false;
}

bool CHalvexSBASGPS::CheckAcceptablePositionQuality()
{
  return (PosFix() & kFixDifferential) != 0;
}

bool CHalvexSBASGPS::SetMotionStatic()
{
  const std::string port = Port();
  SendOn(0x00A, {port});
  NullPositionValues();
  if (IsBluetoothConnection())
    PauseFor(Waits().BluetoothStaticPause);
  return SendOn(0x00D, {port, 1.0});
}

bool CHalvexSBASGPS::StartFastPositioning()
{
  const std::string port = Port();
  SendOn(0x00A, {port});
  NullPositionValues();
  if (!RetryOn(BinaryMessagingCommand(), 5, {port, 0.1}))
    return false;
  return CPositionSensor::StartFastPositioning();
}

bool CHalvexSBASGPS::StopFastPositioning()
{
  const std::string port = Port();
  SendOn(0x00A, {port});
  if (IsBluetoothConnection())
    PauseFor(Waits().BluetoothStopPause);
  if (!SendOn(BinaryMessagingCommand(), {port, 1.0}))
    return false;
  return CPositionSensor::StopFastPositioning();
}

bool CHalvexSBASGPS::SetPositionOutput(bool output)
{
  if (!SendOn(0x03C, {100LL}) || !SendOn(0x03B, {100LL}))
    return false;
  if (!output)
    return true;
  const std::string port = Port();
  for (int i = 0; i < 5; ++i) {
    if (RetryOn(BinaryMessagingCommand(), 5, {port, 0.1})) {
      m_bFastPositioning.store(true);
      break;
    }
  }
  return FastPositioningActive();
}

UINT CHalvexSBASGPS::GetSetupMenuFlags()
{
  return CPositionSensor::GetSetupMenuFlags() | 0x8000;
}

bool CHalvexSBASGPS::SetRoverMode()
{
  LeaveDualReceiverMode();
  if (!CommsConnected())
    return false;
  SendJCommand(0x01C);
  // The augmentation's own settings go out as they stand; only the last command decides.
  SendText("%%set,lock/waas/sat,on");
  SendText("%%set,waas/1/instead0,99");
  if (ReceiverType() < 6) {
    SendText("%%set,waas/1/sat,12012");
    SendText("%%set,waas/numb,on");
  }
  SendJCommand(0x09A);
  SendJCommand(0x03F);
  return SendJCommand(0x02B);
}
