// The receiver in SBAS mode: metre-level positions from satellite-based augmentation, without a
// base station. It sets the receiver up as an augmented rover and runs the basic binary message
// set at its own rates; its position rules are those of both code-correction modes
// (CodeDifferentialGPS.cpp).
#include "dovrel/gnss/ReceiverVariants.h"

void CGPS::NullPositionValues()
{
  std::lock_guard lock(m_csPosition);
  m_position = {JGPS_UnsetDouble, JGPS_UnsetDouble, JGPS_UnsetDouble};
  m_dHRMS = m_dVRMS = m_d3DRMS = JGPS_UnsetDouble;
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
