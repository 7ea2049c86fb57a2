// C2DElevationControlInterface: a controller that steers the implement height from 2D sensors
// (laser, sonic), one set of values per sensor mount point. Controllers implement every operation
// but SetLaserElevation, which a controller without laser receivers leaves refusing.
#pragma once

#include "dovrel/sensor/ControlInterface.h"
#include "pemrin/SensorMountPoint.h"

class C2DElevationSensor;

class C2DElevationControlInterface : public virtual CControlInterface {
public:
  C2DElevationControlInterface() = default;
  C2DElevationControlInterface(const C2DElevationControlInterface& other) : CControlInterface(other) {}
  C2DElevationControlInterface& operator=(const C2DElevationControlInterface& other)
  {
    CControlInterface::operator=(other);
    return *this;
  }

  virtual C2DElevationSensor* GetElevationSensor(SensorMountPoint mount) = 0;
  virtual void ReleaseElevationSensor(C2DElevationSensor* sensor) = 0;
  virtual void GetElevationSensors(std::vector<C2DElevationSensor*>& sensors) = 0;
  virtual bool SetElevationOffset(SensorMountPoint mount, double offset, bool flag) = 0;
  virtual double ElevationOffset(SensorMountPoint mount) = 0;
  virtual bool SetElevationOffsetDirect(SensorMountPoint mount, double setPoint) = 0;
  // The elevation offset a laser receiver at that mount point works with; false: not taken.
  virtual bool SetLaserElevation(SensorMountPoint mount, double elevation);
  // The no-value marker when the controller has no set-point.
  virtual double ElevationSetpoint(SensorMountPoint mount) = 0;
  // The offset that puts the implement on grade at `value`.
  virtual double SetElevationOnGrade(SensorMountPoint mount, double value) = 0;
  // True when the controller took the present reading as its reference.
  virtual bool DoMatch(SensorMountPoint mount) = 0;
  virtual bool OffsetSetPoint(SensorMountPoint mount, double delta) = 0;
};
