// The valve interface of the paving controllers whose only valve tuning is a front and a rear
// elevation gain.
#pragma once

#include "dovrel/can/ControllerValues.h"
#include "dovrel/implement/ValveControlInterface.h"

// CElevationGainsOnlyValve: the valve interface of a controller whose only valve tuning is its
// raise and lower elevation gains (each controller keeps and scales them itself). Every other
// valve operation refuses: setters false, getters 0, calibration and modes do nothing.
class CElevationGainsOnlyValve : public CValveControlInterface {
public:
  bool SeparateOffsetRaiseAndLower() override { return false; }
  bool SetElevationValveOffset(ValveLocation, WORD) override { return false; }
  WORD ElevationValveOffset(ValveLocation) override { return 0; }
  bool SetRaiseElevationValveOffset(ValveLocation, WORD) override { return false; }
  WORD RaiseElevationValveOffset(ValveLocation) override { return 0; }
  bool SetLowerElevationValveOffset(ValveLocation, WORD) override { return false; }
  WORD LowerElevationValveOffset(ValveLocation) override { return 0; }
  bool SetSideShiftValveOffset(ValveLocation, WORD) override { return false; }
  WORD SideShiftValveOffset(ValveLocation) override { return 0; }
  bool SetSlopeValveGain(WORD) override { return false; }
  WORD SlopeValveGain() override { return 0; }
  bool SeparateGainRaiseAndLower() override { return true; }
  bool SetElevationValveGain(WORD) override { return false; }
  WORD ElevationValveGain() override { return 0; }
  bool SetSideShiftValveGain(ValveLocation, WORD) override { return false; }
  WORD SideShiftValveGain(ValveLocation) override { return 0; }
  bool SetElevationDeadband(WORD) override { return false; }
  WORD ElevationDeadband() override { return 0; }
  bool SetSideShiftDeadband(WORD) override { return false; }
  WORD SideShiftDeadband() override { return 0; }
  bool SetValveSettings(ValveLocation, const ValveSettings&) override { return false; }
  bool GetValveSettings(ValveLocation, ValveSettings&, bool) override { return false; }
  void EnableValveControlMode(bool, bool) override {}
  void StartCalibration() override {}
  void StartCalibrationRaise(ValveLocation) override {}
  void StartCalibrationLower(ValveLocation) override {}
  void StopCalibration() override {}
  void DisableValveControl() override {}
  bool SetJoystickElevNull(WORD) override { return false; }
  WORD JoystickElevNull() override { return 0; }
  bool SetJoystickTiltNull(WORD) override { return false; }
  WORD JoystickTiltNull() override { return 0; }
  bool CanDoSideShift() override { return false; }
  bool RaiseLowerIsFrontRear() override { return true; }
};

// CFrontRearValveGains: the raise gain is the front elevation gain and the lower gain the rear
// one, kept by the controller and edited in hundredths.
class CFrontRearValveGains : public CElevationGainsOnlyValve {
public:
  bool SetRaiseElevationValveGain(WORD gain) override
  {
    SetElevationGain(true, gain / 100.0);
    return true;
  }
  WORD RaiseElevationValveGain() override { return Hundredths(ElevationGain(true)); }
  bool SetLowerElevationValveGain(WORD gain) override
  {
    SetElevationGain(false, gain / 100.0);
    return true;
  }
  WORD LowerElevationValveGain() override { return Hundredths(ElevationGain(false)); }

protected:
  // The controller's elevation gains (1.0 neutral).
  virtual void SetElevationGain(bool front, double gain) = 0;
  virtual double ElevationGain(bool front) = 0;

private:
  // A gain in hundredths, truncated and held to the 16-bit range.
  static WORD Hundredths(double gain)
  {
    return static_cast<WORD>(controller_values::ClampedInt(gain * 100.0, 0, 0xFFFF));
  }
};
