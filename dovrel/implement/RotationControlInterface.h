// CRotationControlInterface: the rotation sensors a control box owns, handed out by identifier.
#pragma once

#include "dovrel/sensor/ControlInterface.h"

class CRotationSensor;

class CRotationControlInterface : public virtual CControlInterface {
public:
  CRotationControlInterface() = default;
  CRotationControlInterface(const CRotationControlInterface& other) : CControlInterface(other) {}
  CRotationControlInterface& operator=(const CRotationControlInterface& other)
  {
    CControlInterface::operator=(other);
    return *this;
  }

  // The box's rotation sensor of that identifier, or null.
  virtual CRotationSensor* GetRotationSensor(CString identifier) = 0;
  virtual void ReleaseRotationSensor(CString identifier) = 0;
  // Appends every rotation sensor the box owns.
  virtual void GetRotationSensors(std::vector<CRotationSensor*>& sensors) = 0;
};
