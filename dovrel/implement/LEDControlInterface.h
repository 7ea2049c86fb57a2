// CLEDControlInterface: the two LED bars of a control box's left and right knob. The bit layout
// of the patterns and the meaning of the range belong to the implementing box.
#pragma once

#include "dovrel/sensor/ControlInterface.h"

class CLEDControlInterface : public virtual CControlInterface {
public:
  CLEDControlInterface() = default;
  CLEDControlInterface(const CLEDControlInterface& other) : CControlInterface(other) {}
  CLEDControlInterface& operator=(const CLEDControlInterface& other)
  {
    CControlInterface::operator=(other);
    return *this;
  }

  virtual bool SetLeftLED(unsigned long pattern) = 0;
  virtual bool ClearLeftLED() = 0;
  virtual bool SetRightLED(unsigned long pattern) = 0;
  virtual bool ClearRightLED() = 0;
  virtual unsigned short LEDRange() = 0;
  virtual bool SetLEDRange(unsigned short range) = 0;
};
