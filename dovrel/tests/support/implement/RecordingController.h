// A machine's implement controller for tests: it implements the control-interface and
// implement-controller operations, keeps every send the implement makes (cross slope, main
// slope, elevation, sensor health, stop, the elevation-data sends and the 2D set-point) in order
// under its own lock, and lets the test set its comms state. Safe to call from any thread.
#pragma once

#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/implement/Kordel.h"
#include "dovrel/implement/SteeringControlInterface.h"

#include <array>
#include <string>

#include <mutex>
#include <vector>

namespace implementtest {

struct Send {
  enum Kind {
    CrossSlope,
    MainSlope,
    Elevation,
    SensorOK,
    Stopped,
    ElevationData,
    SecondaryElevationData,
    Setpoint2D,
  };
  Kind kind;
  int position = -1;
  double value = 0.0;
  bool flag = false;
  bool operator==(const Send&) const = default;
};

class RecordingController : public CImplementControlInterface {
public:
  explicit RecordingController(CommsState state = COMMS_CONNECTED) { SetControlCommsState(state); }

  void SetState(CommsState state) { SetControlCommsState(state); }
  std::vector<Send> Sends() const;
  // The sends of one kind, in order.
  std::vector<Send> Sends(Send::Kind kind) const;
  std::size_t Count() const;
  void Clear();

  bool OpenComms() override { return true; }
  bool CloseComms() override { return true; }
  CString Identifier() const override { return L"Recording Controller"; }
  UINT StringID() const override { return 0; }
  void BuildXML(CXMLMachineFile&) override {}
  void UpdateParametersFromXML(CXMLMachineFile&) override {}

  void SetImplementCrossSlope(ImplementControlPosition position, double slope, bool flag) override;
  void SetImplementMainSlope(ImplementControlPosition position, double slope, bool flag) override;
  void SetImplementElevation(ImplementControlPosition position, double elevation, bool flag) override;
  void SetNopzTimeout(DWORD timeout) override { m_nopzTimeout = timeout; }
  DWORD NopzTimeout() override { return m_nopzTimeout; }
  void SetDualpzGPS(bool) override {}
  void Set3DSensorOK(ImplementControlPosition position, bool ok) override;
  void SetpzGPSOn(ImplementControlPosition, bool) override {}
  void SetGPSOn(ImplementControlPosition, bool, bool) override {}
  void Set5OrMoreSatellites(ImplementControlPosition, bool) override {}
  void SetCornerOfSorvikTx(ImplementControlPosition, bool) override {}
  void SetLPSSystemInUse(ImplementControlPosition, bool) override {}
  void SetLPSTracking(ImplementControlPosition, bool) override {}
  void SetOutOfDesign(ImplementControlPosition, bool) override {}
  void SetWorkingWindow(double) override {}
  void SetWorkingWindowTimeout(int) override {}
  void SetStopped(bool stopped) override;
  void SetUseElevationControl(bool) override {}
  void SendElevationData() override;
  void SendSecondaryElevationData() override;
  void SendElevationStopPacket() override {}
  void Send2DSetpoint() override;

private:
  void Record(Send send);

  mutable std::mutex m_mutex;
  std::vector<Send> m_sends;
  DWORD m_nopzTimeout = 0;
};


// A valve, steering, switch and LED controller for the tuning dialogs' tests, shaped as the
// control box: it keeps the values a dialog reads and writes, records every call it gets (as
// "Name(arguments)", getters included) in order under its own lock, and lets the test set what
// it answers. The call record may be read from any thread; the answers are set by the test while
// no dialog runs on another thread.
class RecordingValveController : public CKordel {
public:
  explicit RecordingValveController(CommsState state = COMMS_CONNECTED)
  {
    SetControlCommsState(state);
    // The box's getters this recorder leaves to the driver find no link: their request attempts
    // end at once instead of waiting the box's request windows and retry pauses.
    KordelTiming quick = Timing();
    quick.requestWindow = 1;
    quick.retryPause = 1;
    SetTiming(quick);
  }

  void SetState(CommsState state) { SetControlCommsState(state); }
  std::vector<std::string> Calls() const;
  // The calls whose name (the text before the parenthesis) is `name`, in order.
  std::vector<std::string> Calls(const std::string& name) const;
  void Clear();

  // What the controller answers; index 0 and 1 are the valve locations.
  std::array<WORD, 2> raiseOffset{100, 200}, lowerOffset{300, 400};
  std::array<WORD, 2> sideShiftOffset{50, 60}, sideShiftGain{70, 80};
  WORD elevationDeadband = 5, sideShiftDeadband = 20;
  WORD joystickElevNull = 50, joystickTiltNull = 45;
  unsigned short smartLink = 3, bladeTimeConstant = 40, mainfallCutOut = 2;
  ULONG switchConfiguration = SWITCH_CONFIG_SMARTKNOB;
  ValveSettings valveSettings{};
  bool showBoost = false, canToggleSideShiftAuto = true, sideShiftAuto = false;

  bool OpenComms() override { return true; }
  bool CloseComms() override { return true; }
  CString Identifier() const override { return L"Recording Valve Controller"; }
  UINT StringID() const override { return 0; }
  void BuildXML(CXMLMachineFile&) override {}
  void UpdateParametersFromXML(CXMLMachineFile&) override {}

  // Valves.
  bool SeparateOffsetRaiseAndLower() override { return true; }
  bool SetElevationValveOffset(ValveLocation location, WORD offset) override;
  WORD ElevationValveOffset(ValveLocation location) override;
  bool SetRaiseElevationValveOffset(ValveLocation location, WORD offset) override;
  WORD RaiseElevationValveOffset(ValveLocation location) override;
  bool SetLowerElevationValveOffset(ValveLocation location, WORD offset) override;
  WORD LowerElevationValveOffset(ValveLocation location) override;
  bool SetSideShiftValveOffset(ValveLocation location, WORD offset) override;
  WORD SideShiftValveOffset(ValveLocation location) override;
  bool SetSlopeValveGain(WORD) override { return true; }
  WORD SlopeValveGain() override { return 0; }
  bool SeparateGainRaiseAndLower() override { return false; }
  bool SetElevationValveGain(WORD) override { return true; }
  WORD ElevationValveGain() override { return 0; }
  bool SetRaiseElevationValveGain(WORD) override { return true; }
  WORD RaiseElevationValveGain() override { return 0; }
  bool SetLowerElevationValveGain(WORD) override { return true; }
  WORD LowerElevationValveGain() override { return 0; }
  bool SetSideShiftValveGain(ValveLocation location, WORD gain) override;
  WORD SideShiftValveGain(ValveLocation location) override;
  bool SetElevationDeadband(WORD deadband) override;
  WORD ElevationDeadband() override;
  bool SetSideShiftDeadband(WORD deadband) override;
  WORD SideShiftDeadband() override;
  bool SetValveSettings(ValveLocation location, const ValveSettings& settings) override;
  bool GetValveSettings(ValveLocation location, ValveSettings& settings, bool fromController) override;
  void EnableValveControlMode(bool on, bool flag) override;
  void StartCalibration() override;
  void StartCalibrationRaise(ValveLocation location) override;
  void StartCalibrationLower(ValveLocation location) override;
  void StartCalibrationSideShift(ValveLocation location) override;
  void StopCalibration() override;
  void DisableValveControl() override;
  bool SetJoystickElevNull(WORD value) override;
  WORD JoystickElevNull() override;
  bool SetJoystickTiltNull(WORD value) override;
  WORD JoystickTiltNull() override;
  bool ShowBoost() override { return showBoost; }
  bool CanDoSideShift() override { return true; }
  bool CanToggleSideShiftAuto() override { return canToggleSideShiftAuto; }
  bool ToggleSideShiftAuto() override;
  bool GetSideShiftAuto() override;

  // Switches.
  SwitchData ReverseSwitch() override { return {}; }
  SwitchData AutoLeftSwitch() override { return {}; }
  SwitchData AutoRightSwitch() override { return {}; }
  SwitchData AutoSideShiftSwitch() override { return {}; }
  SwitchData RaiseLeftSwitch() override { return {}; }
  SwitchData RaiseRightSwitch() override { return {}; }
  SwitchData LowerLeftSwitch() override { return {}; }
  SwitchData LowerRightSwitch() override { return {}; }
  SwitchData MomentaryLeftSwitch() override { return {}; }
  SwitchData MomentaryRightSwitch() override { return {}; }
  SwitchData SurveyLeftSwitch() override { return {}; }
  SwitchData SurveyRightSwitch() override { return {}; }
  bool SetSwitchConfiguration(SwitchConfiguration configuration) override;
  ULONG GetSwitchConfiguration() override;
  void SetSimpleSwitchTypeDual(bool) override {}
  void SetSwitchChangeEvent(HANDLE) override {}
  bool SwitchDataIsValid() override { return true; }

  // LEDs.
  bool SetLeftLED(unsigned long pattern) override;
  bool ClearLeftLED() override;
  bool SetRightLED(unsigned long pattern) override;
  bool ClearRightLED() override;
  unsigned short LEDRange() override { return 0; }
  bool SetLEDRange(unsigned short) override { return true; }

  // The control box's own settings.
  bool ResetEEPROM() override;
  bool SetSmartLink(unsigned short value) override;
  bool SetBladeTimeConstant(unsigned short value) override;
  bool SetMainfallCutOut(unsigned short value) override;
  unsigned short SmartLink() override;
  unsigned short BladeTimeConstant() override;
  unsigned short MainfallCutOut() override;

  // Steering: nothing a tuning dialog calls.
  void SetCrossTrackError(SteeringControlPosition, double) override {}
  void SetLegAngle(SteeringControlPosition, double) override {}
  void SetLeftAndRightRadii(double, double) override {}
  void SetSteerRadius(SteeringControlPosition, double) override {}
  void SetVelocity(double) override {}
  void SetStationing(SteeringControlPosition, double) override {}
  double RadiusForwardPosition() override { return 0.0; }
  void SetRadiusForwardPosition(double) override {}
  void SetUseSteeringControl(bool) override {}
  void SendSteeringData() override {}
  void SendSteeringStopPacket() override {}
  void SetSteeringWorkingWindow(double) override {}
  void SetSteeringWorkingWindowTimeout(int) override {}

private:
  void Record(std::string call);

  mutable std::mutex m_callMutex;
  std::vector<std::string> m_calls;
};

} // namespace implementtest
