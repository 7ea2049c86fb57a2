/*
 * Reads the driving direction under the interface lock and notes the use.
 */
#include "dovrel/vendrak/DistanceSensor.h"

namespace vendrak {

bool CDirectionSensor::IsForward()
{
  std::lock_guard hold(InterfaceLock());
  const bool forward = m_forward;
  SetSensorInUse();
  return forward;
}

} // namespace vendrak
