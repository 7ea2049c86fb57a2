// A Vodozori dozer whose position sensor a test or a demo program gives: the receiver on the
// receiver simulator's line, or a sensor that is no receiver.
#pragma once

#include "rigvane/dozers/VodozoriDozer.h"
#include "rigvane/machine/NoPositionSensor.h"

namespace vodozoritest {

class VodozoriOnSensor : public CVodozoriDozer {
public:
  using CVodozoriDozer::CVodozoriDozer;
  // Puts `sensor` (owned from now) in place of the dozer's position sensor.
  void UseSensor(CPositionSensor* sensor)
  {
    m_positionSensors.clear();
    m_primarySensor = m_noPositionSensor;
    delete m_positionSensor;
    m_positionSensor = sensor;
    m_positionSensors.push_back(sensor);
    m_primarySensor = sensor;
  }
};

} // namespace vodozoritest
