// CTiltrotatorControlInterface: the settings of an automatic tilt-rotator control, as the
// excavator's tilt-rotator dialog shows and changes them. Angles and the azimuth working window
// are in radians, the cut/fill working window in metres, gains per radian.
#pragma once

#include "dovrel/sensor/ControlInterface.h"

#include <cstdint>

class CTiltrotatorControlInterface : public virtual CControlInterface {
public:
  // What the cutting edge's heading is held to.
  enum HeadingModes : std::int32_t {
    kNoHeadingControl = 0,
    // Along the road centreline's azimuth at the primary point of interest.
    kAlongCentreline = 1,
    // At right angles to the centreline.
    kAcrossCentreline = 2,
    // The azimuth the edge had when automatic control was last engaged.
    kCapturedAzimuth = 3,
    // The azimuth of the attachment's own tilt-plane normal.
    kTiltPlaneNormal = 4,
  };

  CTiltrotatorControlInterface() = default;
  CTiltrotatorControlInterface(const CTiltrotatorControlInterface& other) : CControlInterface(other) {}
  CTiltrotatorControlInterface& operator=(const CTiltrotatorControlInterface& other)
  {
    CControlInterface::operator=(other);
    return *this;
  }

  virtual double CutfillWorkingWindow() const = 0;
  virtual double AzimuthWorkingWindow() const = 0;
  virtual double AzimuthOffset() const = 0;
  virtual double TiltDeadBand() const = 0;
  virtual double TiltGain() const = 0;
  virtual double RotationDeadBand() const = 0;
  virtual double RotationGain() const = 0;
  virtual HeadingModes HeadingMode() const = 0;
  virtual bool IsTiltControlActive() const = 0;
  virtual bool IsTiltControlInverted() const = 0;
  virtual bool IsRotationControlActive() const = 0;
  virtual bool IsRotationControlInverted() const = 0;
  virtual bool UseSlopeControl() const = 0;
  virtual void SetCutfillWorkingWindow(double window) = 0;
  virtual void SetAzimuthWorkingWindow(double window) = 0;
  virtual void SetAzimuthOffset(double offset) = 0;
  virtual void SetTiltDeadBand(double band) = 0;
  virtual void SetTiltGain(double gain) = 0;
  virtual void SetRotationDeadBand(double band) = 0;
  virtual void SetRotationGain(double gain) = 0;
  virtual void SetHeadingMode(HeadingModes mode) = 0;
  virtual void SetTiltControlActive(bool active) = 0;
  virtual void SetTiltControlInverted(bool inverted) = 0;
  virtual void SetRotationControlActive(bool active) = 0;
  virtual void SetRotationControlInverted(bool inverted) = 0;
  virtual void SetUseSlopeControl(bool use) = 0;
  // Sends the value as the command at once (a fraction from -1 to +1).
  virtual void SetTiltFlowRate(double rate) = 0;
  virtual void SetRotationFlowRate(double rate) = 0;
};
