// CValveControlInterface: how the system tunes the hydraulic valves an outside controller or the
// control box drives -- elevation, slope and side-shift gains, valve offsets, deadbands, the
// electrical settings of each output, calibration runs, joystick nulls, boost and automatic side
// shift. Controllers implement the pure operations with their own packets; a valve a machine does
// not have keeps the defaults (getters 0, setters true storing nothing), so callers learn the
// layout only from FourValve, LeftRightElevation and CanDoSideShift.
//
// Gains, offsets, deadbands and joystick nulls are 16-bit values in the controller's own units.
#pragma once

#include "dovrel/sensor/ControlInterface.h"

#include <atomic>

class CValveOffsetsDlg;

// One valve of a pair.
enum ValveLocation : int {
  VALVE_LEFT = 0,
  VALVE_RIGHT = 1,
};

// The electrical settings of one valve output, as codes the controller hands its valve driver.
struct ValveSettings {
  int valveType = 0;
  int outputDirection = 0;
  int driveFrequency = 0;
  unsigned short level = 0;
  int ditherFrequency = 0;
  int current = 0;
  int percentage = 0;
};

class CValveControlInterface : public virtual CControlInterface {
public:
  CValveControlInterface() = default;
  CValveControlInterface(const CValveControlInterface& other);
  CValveControlInterface& operator=(const CValveControlInterface& other);

  virtual bool SeparateOffsetRaiseAndLower() = 0;
  virtual bool SetElevationValveOffset(ValveLocation location, WORD offset) = 0;
  virtual WORD ElevationValveOffset(ValveLocation location) = 0;
  virtual bool SetRaiseElevationValveOffset(ValveLocation location, WORD offset) = 0;
  virtual WORD RaiseElevationValveOffset(ValveLocation location) = 0;
  virtual bool SetLowerElevationValveOffset(ValveLocation location, WORD offset) = 0;
  virtual WORD LowerElevationValveOffset(ValveLocation location) = 0;
  virtual bool SetSideShiftValveOffset(ValveLocation location, WORD offset) = 0;
  virtual WORD SideShiftValveOffset(ValveLocation location) = 0;
  virtual bool SetSlopeValveGain(WORD gain) = 0;
  virtual WORD SlopeValveGain() = 0;
  virtual bool SeparateGainRaiseAndLower() = 0;
  virtual bool SetElevationValveGain(WORD gain) = 0;
  virtual WORD ElevationValveGain() = 0;
  virtual bool SetRaiseElevationValveGain(WORD gain) = 0;
  virtual WORD RaiseElevationValveGain() = 0;
  virtual bool SetLowerElevationValveGain(WORD gain) = 0;
  virtual WORD LowerElevationValveGain() = 0;
  virtual bool LeftRightElevation();
  virtual bool SetRightRaiseElevationValveGain(WORD gain);
  virtual WORD RightRaiseElevationValveGain();
  virtual bool SetRightLowerElevationValveGain(WORD gain);
  virtual WORD RightLowerElevationValveGain();
  virtual bool FourValve();
  virtual bool SetLeftFrontElevationValveGain(WORD gain);
  virtual WORD LeftFrontElevationValveGain();
  virtual bool SetRightFrontElevationValveGain(WORD gain);
  virtual WORD RightFrontElevationValveGain();
  virtual bool SetLeftRearElevationValveGain(WORD gain);
  virtual WORD LeftRearElevationValveGain();
  virtual bool SetRightRearElevationValveGain(WORD gain);
  virtual WORD RightRearElevationValveGain();
  virtual bool SetSideShiftValveGain(ValveLocation location, WORD gain) = 0;
  virtual WORD SideShiftValveGain(ValveLocation location) = 0;
  virtual bool SetElevationDeadband(WORD deadband) = 0;
  virtual WORD ElevationDeadband() = 0;
  virtual bool SetSideShiftDeadband(WORD deadband) = 0;
  virtual WORD SideShiftDeadband() = 0;
  virtual bool SetValveSettings(ValveLocation location, const ValveSettings& settings) = 0;
  // With `fromController` the controller is asked first.
  virtual bool GetValveSettings(ValveLocation location, ValveSettings& settings, bool fromController) = 0;
  virtual bool SetSideShiftValveSettings(const ValveSettings& settings);
  virtual bool GetSideShiftValveSettings(ValveSettings& settings);
  virtual void EnableValveControlMode(bool on, bool flag) = 0;
  virtual void StartCalibration() = 0;
  virtual void StartCalibrationRaise(ValveLocation location) = 0;
  virtual void StartCalibrationLower(ValveLocation location) = 0;
  virtual void StartCalibrationSideShift(ValveLocation location);
  virtual void StopCalibration() = 0;
  virtual void DisableValveControl() = 0;
  virtual bool SetJoystickElevNull(WORD value) = 0;
  virtual WORD JoystickElevNull() = 0;
  virtual bool SetJoystickTiltNull(WORD value) = 0;
  virtual WORD JoystickTiltNull() = 0;
  virtual CValveOffsetsDlg* GetValveDialog();
  virtual void FinishedValveDialog();
  virtual void AllowBoost(bool show, bool all);
  virtual bool ShowBoost();
  virtual bool AllBoost();
  virtual void SetAveraging(bool on);
  virtual void SetAllowElevation(bool on);
  virtual void SetAllowSlope(bool on);
  virtual bool CanDoSideShift();
  virtual bool RaiseLowerIsFrontRear();
  virtual bool RaiseLowerIsLeftRight();
  virtual bool CanToggleSideShiftAuto();
  virtual bool ToggleSideShiftAuto();
  virtual bool GetSideShiftAuto();

  bool Averaging() const { return m_averaging.load(); }
  bool AllowElevation() const { return m_allowElevation.load(); }
  bool AllowSlope() const { return m_allowSlope.load(); }

private:
  // Set by the user-interface thread, read by a box's connect and read threads.
  std::atomic<bool> m_showBoost{false};
  std::atomic<bool> m_allBoost{false};
  std::atomic<bool> m_averaging{false};
  std::atomic<bool> m_allowElevation{true};
  std::atomic<bool> m_allowSlope{true};
};
