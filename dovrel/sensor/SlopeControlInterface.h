// CSlopeControlInterface: a device that hands out slope sensors -- every GNSS receiver (beside its
// position sensor) and the machine controllers that carry slope sensors. A sensor is asked for by
// axis, name and mount point, the form every caller uses.
#pragma once

#include "dovrel/sensor/ControlInterface.h"
#include "dovrel/slope/SlopeSensorTypes.h"

class CSlopeSensor;

class CSlopeControlInterface : public virtual CControlInterface {
public:
  CSlopeControlInterface() = default;
  CSlopeControlInterface(const CSlopeControlInterface& other) : CControlInterface(other) {}
  CSlopeControlInterface& operator=(const CSlopeControlInterface& other)
  {
    CControlInterface::operator=(other);
    return *this;
  }

  virtual CSlopeSensor* GetSlopeSensor(SlopeSensorAxis axis, CString name, SlopeSensorMountPoint mount) = 0;
  virtual void ReleaseSlopeSensor(SlopeSensorAxis axis, CString name, SlopeSensorMountPoint mount) = 0;
  virtual void GetSlopeSensors(std::vector<CSlopeSensor*>& out) = 0;
  // Offsets in radians the device keeps per sensor; the base keeps none.
  virtual void SetSlopeOffset(CSlopeSensor* sensor, double offset);
  virtual double GetSlopeOffset(CSlopeSensor* sensor, bool flag);
};
