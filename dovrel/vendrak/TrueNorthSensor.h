// The raw tilt and magnetometer readings of the hub's true-north sensor, from which the hub-fed
// compass derives its heading (it scales the two tilt values by 2^-15).
#pragma once

#include "dovrel/vendrak/SensorInterface.h"

namespace vendrak {

class CTrueNorthSensor : public CSensorInterface {
public:
  // Copies the five values under the interface lock and notes a use.
  void GetData(float& tiltX, float& tiltY, float& magX, float& magY, float& magZ);

protected:
  // The caller holds the interface lock.
  void StoreReading(float tiltX, float tiltY, float magX, float magY, float magZ);

private:
  float m_tiltX = 0;
  float m_tiltY = 0;
  float m_magX = 0;
  float m_magY = 0;
  float m_magZ = 0;
};

} // namespace vendrak
