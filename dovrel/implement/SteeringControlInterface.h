// CSteeringControlInterface: automatic steering of a paver, curber or similar machine --
// cross-track error, leg angles, radii, speed, gains and the working window. A controller that
// keeps the defaults reports neutral gains (1.0), no control point, a working window of 0.1 with
// no time-out, disabled, and refuses gain editing: a dialog asks CanDoSteerinGain or
// AllowSteeringGainSet before it offers gain edits, since the default setters drop the value.
#pragma once

#include "dovrel/sensor/ControlInterface.h"

// The steering point (track or leg) a value refers to; each controller acts on the positions it
// steers and ignores the others.
enum SteeringControlPosition : int {};

class CSteeringControlInterface : public virtual CControlInterface {
public:
  CSteeringControlInterface() = default;
  CSteeringControlInterface(const CSteeringControlInterface& other) : CControlInterface(other) {}
  CSteeringControlInterface& operator=(const CSteeringControlInterface& other)
  {
    CControlInterface::operator=(other);
    return *this;
  }

  virtual void SetCrossTrackError(SteeringControlPosition position, double error) = 0;
  virtual void SetLegAngle(SteeringControlPosition position, double angle) = 0;
  virtual void SetLeftAndRightRadii(double left, double right) = 0;
  virtual void SetSteerRadius(SteeringControlPosition position, double radius) = 0;
  virtual void SetVelocity(double velocity) = 0;
  virtual void SetSteeringStopped(bool stopped);
  virtual void SetReversing(bool reversing);
  virtual void SetStationing(SteeringControlPosition position, double station) = 0;
  virtual double RadiusForwardPosition() = 0;
  virtual void SetRadiusForwardPosition(double position) = 0;
  virtual double ControlPointStart();
  virtual void SetControlPointStart(double start);
  virtual double ControlPointLength();
  virtual void SetControlPointLength(double length);
  virtual void SetUseSteeringControl(bool use) = 0;
  virtual void SendSteeringData() = 0;
  virtual void SendSteeringStopPacket() = 0;
  virtual bool SingleSideSteering();
  virtual bool CanDoSteerinGain();
  virtual double SteeringGainFront();
  virtual double SteeringGainRear();
  virtual double CrossTrackGainFront();
  virtual double CrossTrackGainRear();
  virtual double CrossTrackRadiusGainFront();
  virtual double CrossTrackRadiusGainRear();
  virtual void SetSteeringGainFront(double gain);
  virtual void SetSteeringGainRear(double gain);
  virtual void SetCrossTrackGainFront(double gain);
  virtual void SetCrossTrackGainRear(double gain);
  virtual void SetCrossTrackRadiusGainFront(double gain);
  virtual void SetCrossTrackRadiusGainRear(double gain);
  virtual void SetSteeringWorkingWindow(double window) = 0;
  virtual void SetSteeringWorkingWindowTimeout(int timeout) = 0;
  virtual double SteeringWorkingWindow();
  virtual int SteeringWorkingWindowTimeout();
  virtual void SetSteeringWorkingWindowEnabled(bool enabled);
  virtual bool SteeringWorkingWindowEnabled();
  virtual bool AllowSteeringGainSet();
};
