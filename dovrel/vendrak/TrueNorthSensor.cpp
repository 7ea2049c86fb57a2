/*
 * Holds the latest reading as one set: copied under the interface lock, its tilt and magnetometer
 * values come from the same store.
 */
#include "dovrel/vendrak/TrueNorthSensor.h"

namespace vendrak {

void CTrueNorthSensor::GetData(float& tiltX, float& tiltY, float& magX, float& magY, float& magZ)
{
  std::lock_guard hold(InterfaceLock());
  tiltX = m_tiltX;
  tiltY = m_tiltY;
  magX = m_magX;
  magY = m_magY;
  magZ = m_magZ;
  SetSensorInUse();
}

void CTrueNorthSensor::StoreReading(float tiltX, float tiltY, float magX, float magY, float magZ)
{
  m_tiltX = tiltX;
  m_tiltY = tiltY;
  m_magX = magX;
  m_magY = magY;
  m_magZ = magZ;
}

} // namespace vendrak
