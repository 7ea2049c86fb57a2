// CVurmel: the CAN link to an outside valve controller of a curb machine or paver (250 kbit/s,
// 29-bit identifiers). The machine model hands it elevation errors of four elevation valves
// (left and right rear at positions 0 and 1, left and right front at 3 and 4), cross-track
// errors of the front and rear side-shift valves and the implement's slopes; CVurmel turns each
// into one valve command frame (flow 0-250 and a direction mode), holds the outputs at zero while
// a sensor check fails, and reports the time-out in its stop frame. From the bus it reads an
// outside switch box (auto, raise and lower switches), two slope sensors and the vehicle speed.
//
// Threads: the setters run on the machine's thread, HandlePacket on the link's receive thread,
// the diagnostics and menus on the UI thread. Settings, outputs and frames sit under the object's
// lock (never held while a frame is sent); everything the receive thread writes (switch decoding,
// received slopes and speed) sits under the switch lock, which may be taken inside the other
// lock but never the other way round. The site's always-auto option is read on the machine's
// thread (construction and opening) and kept in an atomic for the receive thread.
#pragma once

#include "dovrel/can/HalvexCAN.h"
#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/implement/SwitchControlInterface.h"
#include "dovrel/implement/ValveControlInterface.h"
#include "dovrel/sensor/SlopeControlInterface.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

class CKordel;
class CNumericKeypad;
class CSensorClock;
class CValveAdvancedMoreDlg;
class CValveOffsetsDlg;
class CVerevedodAdvancedMoreDlg;
class CVurmelDiagnosticsDlg;
struct XMLVurmel;

// What a valve calibration drives.
enum VurmelValveCalibrateMode : int {
  VURMEL_CALIBRATE_OFF = 0,
  VURMEL_CALIBRATE_ON = 1,
  VURMEL_CALIBRATE_SIDESHIFT_LEFT = 2,
  VURMEL_CALIBRATE_SIDESHIFT_RIGHT = 3,
  VURMEL_CALIBRATE_RAISE_LEFT = 4,
  VURMEL_CALIBRATE_LOWER_LEFT = 5,
  VURMEL_CALIBRATE_RAISE_RIGHT = 6,
  VURMEL_CALIBRATE_LOWER_RIGHT = 7,
};

class CVurmel : public CImplementControlInterface,
                public CSwitchControlInterface,
                public CSlopeControlInterface,
                public CValveControlInterface,
                public CSteeringControlInterface,
                public CHalvexCAN {
public:
  // The transmitted frames, in the order of the diagnostics (GetPacketContents, GetPacketCounts).
  enum Frame : int {
    FRAME_LEFT_REAR = 0,   // 0x0CFE31F6, position 0
    FRAME_RIGHT_REAR = 1,  // 0x0CFE32F6, position 1
    FRAME_LEFT_FRONT = 2,  // 0x0CFE33F6, position 3
    FRAME_RIGHT_FRONT = 3, // 0x0CFE34F6, position 4
    FRAME_FRONT_STEER = 4, // 0x0CFE35F6, steering position 4
    FRAME_REAR_STEER = 5,  // 0x0CFE36F6, steering position 5
    FRAME_SLOPE = 6,       // 0x0CFF43F6
    FRAME_STOP = 7,        // 0x0CFF42F6
    FRAME_COUNT = 8,
  };
  static constexpr int kSteerFront = 4;
  static constexpr int kSteerRear = 5;
  // The fixed waits: a 3D sensor's grace, how long switch inputs live without a switch frame,
  // how long a button is held for a long press, and how fresh the other side's slope must be.
  static constexpr DWORD k3DSensorGraceMs = 2000;
  static constexpr DWORD kSwitchDecayMs = 10000;
  static constexpr DWORD kLongPressMs = 2000;
  static constexpr DWORD kSlopePairMs = 180;
  static constexpr UINT IDS_CMI = 16120;
  static constexpr UINT IDS_CAN = 16115;

  // `oemName` is "EasiPour" or "CMI"; without `slopeOutput` no slope frame is ever sent.
  CVurmel(const CString& oemName, CXMLMachineFile& file, bool frontAndRearControl, bool slopeOutput);
  ~CVurmel() override;
  CVurmel(const CVurmel&) = delete;
  CVurmel& operator=(const CVurmel&) = delete;

  static CString StaticIdentifier() { return L"Vurmel"; }

  // The clock the commands and switch timers read; the system's by default. Set before opening.
  void SetClock(const CSensorClock& clock) { m_clock = &clock; }

  // ---- CControlInterface ----
  bool OpenComms() override;
  bool CloseComms() override;
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override;
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT arg, UINT& result) override;
  bool EndMenuRequest(UINT id, int result, bool& changed) override;
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet) override;
  using CHalvexCAN::GetDiagnosticPages;
  void EndDiagnostics() override;

  // ---- CImplementControlInterface ----
  void SetImplementCrossSlope(ImplementControlPosition position, double slope, bool flag) override;
  void SetImplementMainSlope(ImplementControlPosition position, double slope, bool flag) override;
  void SetImplementElevation(ImplementControlPosition position, double elevation, bool flag) override;
  void SetNopzTimeout(DWORD timeout) override;
  DWORD NopzTimeout() override;
  void SetDualpzGPS(bool) override {}
  void Set3DSensorOK(ImplementControlPosition position, bool ok) override;
  void SetpzGPSOn(ImplementControlPosition position, bool on) override;
  void SetGPSOn(ImplementControlPosition, bool, bool) override {}
  void Set5OrMoreSatellites(ImplementControlPosition, bool) override {}
  void SetCornerOfSorvikTx(ImplementControlPosition, bool) override {}
  void SetLPSSystemInUse(ImplementControlPosition, bool) override {}
  void SetLPSTracking(ImplementControlPosition, bool) override {}
  void SetOutOfDesign(ImplementControlPosition, bool) override {}
  void SetWorkingWindow(double window) override;
  void SetWorkingWindowTimeout(int timeout) override;
  double WorkingWindow() override;
  int WorkingWindowTimeout() override;
  // Disabling it puts all four elevation outputs inside the window.
  void SetWorkingWindowEnabled(bool enabled) override;
  bool WorkingWindowEnabled() override;
  bool FrontAndRearControl() override { return m_frontAndRearControl; }
  void SetStopped(bool stopped) override;
  void SetUseElevationControl(bool) override {}
  void SendElevationData() override {}
  void SendElevationStopPacket() override;

  // ---- CSteeringControlInterface ----
  void SetCrossTrackError(SteeringControlPosition position, double error) override;
  void SetLegAngle(SteeringControlPosition position, double angle) override;
  void SetLeftAndRightRadii(double left, double right) override;
  void SetSteerRadius(SteeringControlPosition, double) override {}
  void SetVelocity(double) override {}
  void SetSteeringStopped(bool stopped) override;
  void SetReversing(bool) override {}
  void SetStationing(SteeringControlPosition, double) override {}
  double RadiusForwardPosition() override { return 0.0; }
  void SetRadiusForwardPosition(double) override {}
  void SetUseSteeringControl(bool) override {}
  void SendSteeringData() override {}
  void SendSteeringStopPacket() override {}
  bool CanDoSteerinGain() override { return true; }
  double SteeringGainFront() override;
  double SteeringGainRear() override;
  double CrossTrackGainFront() override;
  double CrossTrackGainRear() override;
  double CrossTrackRadiusGainFront() override;
  double CrossTrackRadiusGainRear() override;
  void SetSteeringGainFront(double gain) override;
  void SetSteeringGainRear(double gain) override;
  void SetCrossTrackGainFront(double gain) override;
  void SetCrossTrackGainRear(double gain) override;
  void SetCrossTrackRadiusGainFront(double gain) override;
  void SetCrossTrackRadiusGainRear(double gain) override;
  void SetSteeringWorkingWindow(double window) override;
  void SetSteeringWorkingWindowTimeout(int timeout) override;
  double SteeringWorkingWindow() override;
  int SteeringWorkingWindowTimeout() override;
  // Disabling it puts both steering outputs inside the window.
  void SetSteeringWorkingWindowEnabled(bool enabled) override;
  bool SteeringWorkingWindowEnabled() override;
  bool AllowSteeringGainSet() override { return true; }

  // ---- CSwitchControlInterface ----
  SwitchData ReverseSwitch() override;
  SwitchData AutoLeftSwitch() override;
  SwitchData AutoRightSwitch() override;
  SwitchData AutoSideShiftSwitch() override;
  SwitchData RaiseLeftSwitch() override;
  SwitchData RaiseRightSwitch() override;
  SwitchData LowerLeftSwitch() override;
  SwitchData LowerRightSwitch() override;
  SwitchData MomentaryLeftSwitch() override;
  SwitchData MomentaryRightSwitch() override;
  SwitchData SurveyLeftSwitch() override;
  SwitchData SurveyRightSwitch() override;
  bool SetSwitchConfiguration(SwitchConfiguration) override { return true; }
  ULONG GetSwitchConfiguration() override;
  void SetSimpleSwitchTypeDual(bool) override {}
  void SetSwitchChangeEvent(HANDLE) override {}
  bool SwitchDataIsValid() override;

  // ---- CSlopeControlInterface ----
  CSlopeSensor* GetSlopeSensor(SlopeSensorAxis axis, CString name, SlopeSensorMountPoint mount) override;
  void ReleaseSlopeSensor(SlopeSensorAxis, CString, SlopeSensorMountPoint) override {}
  void GetSlopeSensors(std::vector<CSlopeSensor*>& out) override;
  void SetSlopeOffset(CSlopeSensor* sensor, double offset) override;
  double GetSlopeOffset(CSlopeSensor* sensor, bool flag) override;

  // ---- CValveControlInterface ----
  bool SeparateOffsetRaiseAndLower() override { return true; }
  bool SetElevationValveOffset(ValveLocation, WORD) override { return false; }
  WORD ElevationValveOffset(ValveLocation) override { return 0; }
  bool SetRaiseElevationValveOffset(ValveLocation location, WORD offset) override;
  WORD RaiseElevationValveOffset(ValveLocation location) override;
  bool SetLowerElevationValveOffset(ValveLocation location, WORD offset) override;
  WORD LowerElevationValveOffset(ValveLocation location) override;
  bool SetSideShiftValveOffset(ValveLocation location, WORD offset) override;
  WORD SideShiftValveOffset(ValveLocation location) override;
  bool SetSlopeValveGain(WORD gain) override;
  WORD SlopeValveGain() override;
  bool SeparateGainRaiseAndLower() override { return true; }
  bool SetElevationValveGain(WORD gain) override;
  WORD ElevationValveGain() override;
  bool SetRaiseElevationValveGain(WORD gain) override;
  WORD RaiseElevationValveGain() override;
  bool SetLowerElevationValveGain(WORD gain) override;
  WORD LowerElevationValveGain() override;
  bool FourValve() override { return true; }
  bool SetLeftFrontElevationValveGain(WORD gain) override;
  WORD LeftFrontElevationValveGain() override;
  bool SetRightFrontElevationValveGain(WORD gain) override;
  WORD RightFrontElevationValveGain() override;
  bool SetLeftRearElevationValveGain(WORD gain) override;
  WORD LeftRearElevationValveGain() override;
  bool SetRightRearElevationValveGain(WORD gain) override;
  WORD RightRearElevationValveGain() override;
  bool SetSideShiftValveGain(ValveLocation location, WORD gain) override;
  WORD SideShiftValveGain(ValveLocation location) override;
  bool SetElevationDeadband(WORD) override { return true; }
  WORD ElevationDeadband() override { return 0; }
  // In millimetres.
  bool SetSideShiftDeadband(WORD deadband) override;
  WORD SideShiftDeadband() override;
  bool SetValveSettings(ValveLocation, const ValveSettings&) override { return true; }
  bool GetValveSettings(ValveLocation, ValveSettings&, bool) override { return true; }
  bool SetSideShiftValveSettings(const ValveSettings&) override { return true; }
  bool GetSideShiftValveSettings(ValveSettings& settings) override;
  void EnableValveControlMode(bool on, bool flag) override;
  void StartCalibration() override {}
  void StartCalibrationRaise(ValveLocation location) override;
  void StartCalibrationLower(ValveLocation location) override;
  void StartCalibrationSideShift(ValveLocation location) override;
  void StopCalibration() override;
  void DisableValveControl() override;
  bool SetJoystickElevNull(WORD) override { return false; }
  WORD JoystickElevNull() override { return 0; }
  bool SetJoystickTiltNull(WORD) override { return false; }
  WORD JoystickTiltNull() override { return 0; }
  bool CanDoSideShift() override { return true; }
  bool CanToggleSideShiftAuto() override { return false; }
  bool RaiseLowerIsLeftRight() override;
  bool RaiseLowerIsFrontRear() override;

  // ---- own settings ----
  void SetZeroMode(int mode);
  int ZeroMode();
  // 0 Block or 64 Float.
  void SetFailsafe(int failsafe);
  int Failsafe();
  void SetExternalAuto(bool on) { SetUseExternalSwitches(on); }
  bool ExternalAuto() { return m_externalSwitches.load(); }
  // Attaches the control box whose switches serve this controller while external switches are
  // on (null detaches it); the box's own-switch flag is the opposite of that setting. Set
  // before the machine runs. The box belongs to the caller.
  void SetKordel(CKordel* box);
  CKordel* Kordel() const { return m_kordel.load(); }
  // Stores the setting and sets an attached box's own-switch flag to its opposite.
  void SetUseExternalSwitches(bool on);
  // True only with a control box attached and the setting on.
  bool ExternalSwitches() { return m_kordel.load() && m_externalSwitches.load(); }
  // True while the dialogs of the valve offsets menu entry exist (UI thread).
  bool ValveDialogsOpen() const { return m_offsetsDialog || m_advancedDialog || m_advancedMoreDialog; }
  bool EnableSlopeControl() { return true; }
  void SetLeftRight(bool leftRight);
  void SetBladeWidth(double width);
  void SetSideShiftMultiplier(double multiplier);
  double SideShiftMultiplier();
  void SetElevationMultiplier(double multiplier);
  double ElevationMultiplier();
  VurmelValveCalibrateMode ValveCalibrateMode();
  CString OEMName();
  int ValveOffsetMenuID();

  // The last flow (0-250) and mode sent on each output.
  BYTE FrontFlowRate();
  BYTE FrontFlowMode();
  BYTE RearFlowRate();
  BYTE RearFlowMode();
  BYTE LeftRearFlowRate();
  BYTE LeftRearFlowMode();
  BYTE RightRearFlowRate();
  BYTE RightRearFlowMode();
  BYTE LeftFrontFlowRate();
  BYTE LeftFrontFlowMode();
  BYTE RightFrontFlowRate();
  BYTE RightFrontFlowMode();
  // Byte 0 of the stop frame.
  BYTE StopPacket0();

  // ---- diagnostics reads ----
  // 64 bytes: the data bytes of the eight transmitted frames, in Frame order.
  void GetPacketContents(std::vector<BYTE>& bytes);
  // Successful sends per frame, in Frame order.
  void GetPacketCounts(std::array<int, FRAME_COUNT>& counts);
  // The second angle of source 0x91, of 0x92, the first of 0x91, of 0x92 (radians; the no-value
  // marker until received) and the number of slope frames.
  void GetSlopeData(double& second91, double& second92, double& first91, double& first92, int& count);
  // Feet per minute (the no-value marker until received) and the number of speed frames.
  void GetSpeedData(double& speed, int& count);
  // The last switch frame and its count; true while auto side shift is on.
  bool GetAutoData(BYTE bytes[8], int& count);

protected:
  void HandlePacket(tagCAN_PACKET& packet) override;

private:
  struct ValvePosition {
    double raiseGain = 0.0;
    double lowerGain = 0.0;
    double raiseOffset = 0.0;
    double lowerOffset = 0.0;
    double deadband = 0.0;
    BYTE flow = 0;
    BYTE mode = 0;
    bool outsideWindow = false;
    bool insideWindow = true;
  };
  struct FlowOverride {
    bool active = false;
    int positionIndex = 0; // 1 position 0, 2 position 1, 3 position 3, 4 position 4
    BYTE flow = 0;
    BYTE mode = 0;
  };
  // A button's press timer and the short and long records it feeds.
  struct Press {
    DWORD start = 0;
    bool latch = false;
  };
  enum SwitchRecord : int {
    SW_REVERSE,
    SW_AUTO_LEFT,
    SW_AUTO_RIGHT,
    SW_AUTO_SIDESHIFT,
    SW_RAISE_LEFT,
    SW_LOWER_LEFT,
    SW_RAISE_RIGHT,
    SW_LOWER_RIGHT,
    SW_MOMENTARY_LEFT,
    SW_SURVEY_LEFT,
    SW_MOMENTARY_RIGHT,
    SW_SURVEY_RIGHT,
    SW_COUNT,
  };
  // Input bits of the switch box.
  enum InputBit : int {
    IN_AUTO_LEFT = 0,
    IN_AUTO_RIGHT = 1,
    IN_AUTO_SIDESHIFT = 2,
    IN_LEFT_RAISE = 4,
    IN_LEFT_LOWER = 5,
    IN_RIGHT_RAISE = 6,
    IN_RIGHT_LOWER = 7,
  };

  DWORD Now() const;
  bool SiteOption() const { return m_siteOption.load(); }
  void RefreshSiteOption();
  // Index into m_valves for an elevation position (0, 1, 3, 4), or -1.
  static int ValveIndex(int position);
  ValvePosition& Valve(int position) { return m_valves[ValveIndex(position)]; }
  // Under m_valueLock: the frame's bytes for sending.
  void SendFrame(Frame frame);
  void SendSteeringPacket(bool front);
  void SetFlowOverride(); // under m_valueLock
  SwitchData TakeSwitch(SwitchRecord record, bool resetCount);
  // The attached box's switch interface while external switches are on, else null.
  CSwitchControlInterface* ExternalBox();
  // The box's switch `forward` while external switches are on, else this controller's own.
  SwitchData Switch(SwitchRecord record, bool resetCount, SwitchData (CSwitchControlInterface::*forward)());
  // Deletes the valve offsets dialog and its two advanced pages.
  void EndValveDialogs();
  void SwitchUpdate(DWORD now); // under m_switchLock
  void DecodeSwitchFrame(const tagCAN_PACKET& packet, DWORD now);
  void DecodeSlopeFrame(const tagCAN_PACKET& packet);
  template <class Copy> void RecordFields(XMLVurmel& record, Copy copy); // under m_valueLock
  void ToRecord(XMLVurmel& record);                                      // under m_valueLock
  void FromRecord(const XMLVurmel& record);

  const bool m_frontAndRearControl;
  const bool m_slopeOutput;
  const CSensorClock* m_clock;
  std::atomic<bool> m_siteOption{false};
  std::atomic<bool> m_externalSwitches{false};
  std::atomic<CKordel*> m_kordel{nullptr};

  // ---- under m_valueLock ----
  mutable std::mutex m_valueLock;
  CString m_oemName;
  std::array<ValvePosition, 4> m_valves{};
  double m_elevationMultiplier = 2000.0;
  double m_sideShiftMultiplier = 2000.0;
  double m_sideShiftGain[2] = {0.0, 0.0};
  double m_sideShiftOffset[2] = {0.0, 0.0};
  double m_sideShiftDeadband = 0.0; // metres
  double m_steeringGainFront = 1.0;
  double m_steeringGainRear = 1.0;
  double m_crossTrackGainFront = 1.0;
  double m_crossTrackGainRear = 1.0;
  double m_inRadiusGainFront = 1.0;
  double m_inRadiusGainRear = 1.0;
  double m_leftRadius = 0.0;
  double m_rightRadius = 0.0;
  double m_legTermFront = 0.0;
  double m_legTermRear = 0.0;
  double m_legFactor = 1.0;
  bool m_negateLegAngle = false;
  double m_workingWindow = 0.0;
  double m_steeringWindow = 0.0;
  int m_workingWindowTimeout = 0;
  int m_steeringWindowTimeout = 0;
  bool m_workingWindowEnabled = false;
  bool m_steeringWindowEnabled = false;
  DWORD m_nopzTimeout = 2000;
  int m_zeroMode = 0;
  int m_failsafe = 0;
  bool m_leftRight = false;
  double m_bladeWidth = 4.0;
  VurmelValveCalibrateMode m_calibrateMode = VURMEL_CALIBRATE_OFF;
  FlowOverride m_override;
  ValveSettings m_sideShiftValveSettings;
  int m_menuBase = 0;

  bool m_3DSensorOK[2] = {true, true};
  bool m_pzGPSOn[2] = {false, false};
  bool m_stopped = false;
  bool m_steeringStopped = false;
  bool m_valveControlDisabled = false;
  DWORD m_lastpzGPSOn[2] = {0, 0};
  DWORD m_last3DSensorOK[2] = {0, 0};
  DWORD m_lastAllElevationInside = 0;
  DWORD m_lastBothSteeringInside = 0;
  bool m_elevationTimeout = false;
  bool m_steeringTimeout = false;
  bool m_steeringInside[2] = {true, true}; // front, rear
  bool m_inDeadband = false;
  double m_lastCrossTrackError = 0.0;
  BYTE m_frontFlow = 0, m_frontMode = 0, m_rearFlow = 0, m_rearMode = 0;
  BYTE m_frozen[2][2] = {}; // [front, rear][flow, mode]
  double m_crossSlope[2] = {0.0, 0.0};
  DWORD m_crossSlopeTime[2] = {0, 0};
  bool m_crossSlopeSeen[2] = {false, false};
  std::array<tagCAN_PACKET, FRAME_COUNT> m_frames{};
  std::array<int, FRAME_COUNT> m_sendCounts{};

  // ---- under m_switchLock ----
  mutable std::mutex m_switchLock;
  bool m_firstFrame = true;
  bool m_inputs[8] = {};
  bool m_previousInputs[8] = {};
  BYTE m_previousBytes[4] = {};
  std::array<SwitchData, SW_COUNT> m_switches{};
  Press m_presses[4]{};
  BYTE m_switchFrame[8] = {};
  int m_switchFrameCount = 0;
  bool m_switchDataReceived = false;
  DWORD m_lastSwitchFrame = 0;
  double m_slopeAngles[2][2]; // [source 0x91, 0x92][first, second]
  int m_slopeFrameCount = 0;
  double m_speed;
  int m_speedFrameCount = 0;

  // The four slope sensors: axis 0 at mount point 1, axis 0 at 3, axis 1 at 1, axis 1 at 3.
  std::array<CSlopeSensor*, 4> m_slopeSensors{};
  std::array<double, 4> m_slopeOffsets{};
  CVurmelDiagnosticsDlg* m_diagnostics = nullptr;
  CNumericKeypad* m_keypad = nullptr;
  // What the valve offsets menu entry opened, until its EndMenuRequest (UI thread).
  std::unique_ptr<CVerevedodAdvancedMoreDlg> m_advancedDialog;
  std::unique_ptr<CValveOffsetsDlg> m_offsetsDialog;
  std::unique_ptr<CValveAdvancedMoreDlg> m_advancedMoreDialog;
};
