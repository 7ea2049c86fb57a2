// CRoadtec: the CAN link to the own controller of a road machine that drives its hydraulics by
// flow. Each elevation, slope and cross-track command becomes one flow frame (rate 0 to 250, a
// direction and mode byte) written at once: left and right elevation (the slope drives one of
// them), front and rear side shift. The machine answers with its operator's switch panel (auto
// toggles and raise/lower buttons), which this class offers through the switch interface; an
// attached control box (CKordel) may stand in for the panel's switches.
//
// Safety toward the machine: a command is forced to rate 0 with the zero-mode byte when it is
// tiny, beyond its window, outside auto, with valve control disabled or in the side-shift
// deadband; every rate is clamped before it is narrowed; without a switch frame for 10 s the
// panel's states (and the records the machine polls) go off.
//
// Threads: commands, settings and switch queries run on the machine model's thread, HandlePacket
// on the link's receive thread, menus and the page on the UI thread. Settings and command state
// sit under the value lock, the panel's states, press timers and switch records under the switch
// lock (never held together), each frame under its own lock (can_frames::CanFrameSet).
#pragma once

#include "dovrel/can/HalvexCAN.h"
#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/implement/SwitchControlInterface.h"
#include "dovrel/implement/ValveControlInterface.h"
#include "dovrel/machine_controllers/CanFrameSet.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

class CKordel;
class CRoadtecDiagnosticsDlg;
class CSensorClock;
class CValveAdvancedMoreDlg;
class CValveOffsetsDlg;
class CVerevedodAdvancedMoreDlg;
struct XMLRoadtec;

enum RoadtecValveCalibrateMode : int {
  ROADTEC_CALIBRATE_OFF = 0,
  ROADTEC_CALIBRATE_ON = 1,
  ROADTEC_CALIBRATE_OFFSET_LEFT = 2,
  ROADTEC_CALIBRATE_OFFSET_RIGHT = 3,
  ROADTEC_CALIBRATE_RAISE_LEFT = 4,
  ROADTEC_CALIBRATE_LOWER_LEFT = 5,
  ROADTEC_CALIBRATE_RAISE_RIGHT = 6,
  ROADTEC_CALIBRATE_LOWER_RIGHT = 7,
};

class CRoadtec : public CImplementControlInterface,
                 public CSwitchControlInterface,
                 public CValveControlInterface,
                 public CSteeringControlInterface,
                 public CHalvexCAN {
public:
  // The flow frames, in the order of GetPacketContents and GetPacketCounts.
  enum Frame : int {
    FRAME_LEFT = 0,  // 0x0CFE31F6: elevation of position 0, or the slope on the left
    FRAME_RIGHT = 1, // 0x0CFE32F6: elevation of position 1, or the slope on the right
    FRAME_FRONT = 2, // 0x0CFE35F6: side shift of steering position 5
    FRAME_REAR = 3,  // 0x0CFE36F6: side shift of steering position 4
    FRAME_COUNT = 4,
  };
  // The sides of the flow override.
  enum OverrideSide : int { OVERRIDE_NONE = 0, OVERRIDE_LEFT = 1, OVERRIDE_RIGHT = 2, OVERRIDE_SIDE_SHIFT = 3 };
  // The parameter group of the switch frame (identifier bits 8-23), whatever priority and source.
  static constexpr DWORD kSwitchGroup = 0xF00D;
  static constexpr DWORD kSwitchTimeoutMs = 10000;
  static constexpr DWORD kLongPressMs = 2000;
  static constexpr double kElevationWindow = 0.1;
  static constexpr double kSideShiftLimit = 0.3;
  static constexpr double kSmallest = 0.001;
  static constexpr BYTE kModeLower = 1;
  static constexpr BYTE kModeRaise = 2;
  static constexpr BYTE kFailsafeFloat = 0x40;
  static constexpr UINT IDS_ROADTEC = 15495;
  static constexpr UINT IDS_VALVE_OFFSETS = 15141;
  static constexpr UINT kValveOffsetsImage = 15098;

  // The file is not read here: the owner calls UpdateParametersFromXML.
  explicit CRoadtec(CXMLMachineFile& file);
  ~CRoadtec() override;
  CRoadtec(const CRoadtec&) = delete;
  CRoadtec& operator=(const CRoadtec&) = delete;

  static CString StaticIdentifier() { return L"Roadtec"; }
  // The clock of the switch time-out and the press timers; the system's by default.
  void SetClock(const CSensorClock& clock) { m_clock = &clock; }

  // ---- CControlInterface ----
  bool OpenComms() override;
  bool CloseComms() override;
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return IDS_ROADTEC; }
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  // One entry, "Valve offsets...", at the first id.
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT arg, UINT& result) override;
  bool EndMenuRequest(UINT id, int result, bool& changed) override;
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet) override;
  using CHalvexCAN::GetDiagnosticPages;
  void EndDiagnostics() override;

  // ---- CImplementControlInterface ----
  // Position 2 only; drives the side the slope configuration names.
  void SetImplementCrossSlope(ImplementControlPosition position, double slope, bool flag) override;
  void SetImplementMainSlope(ImplementControlPosition, double, bool) override {}
  // Positions 0 (left) and 1 (right).
  void SetImplementElevation(ImplementControlPosition position, double value, bool flag) override;
  void SetNopzTimeout(DWORD timeout) override { m_nopzTimeout = timeout; }
  DWORD NopzTimeout() override { return m_nopzTimeout.load(); }
  void SetDualpzGPS(bool) override {}
  void Set3DSensorOK(ImplementControlPosition, bool) override {}
  void SetpzGPSOn(ImplementControlPosition, bool) override {}
  void SetGPSOn(ImplementControlPosition, bool, bool) override {}
  void Set5OrMoreSatellites(ImplementControlPosition, bool) override {}
  void SetCornerOfSorvikTx(ImplementControlPosition, bool) override {}
  void SetLPSSystemInUse(ImplementControlPosition, bool) override {}
  void SetLPSTracking(ImplementControlPosition, bool) override {}
  void SetOutOfDesign(ImplementControlPosition, bool) override {}
  void SetWorkingWindow(double) override {}
  void SetWorkingWindowTimeout(int) override {}
  double WorkingWindow() override { return 0.0; }
  bool FrontAndRearControl() override { return false; }
  void SetStopped(bool) override {}
  void SetUseElevationControl(bool) override {}
  void SendElevationData() override {}
  void SendElevationStopPacket() override {}

  void SetZeroMode(BYTE mode);
  BYTE ZeroMode();
  void SetFailsafe(BYTE failsafe);
  BYTE Failsafe();
  // The external-switches flag alone (the box's own-switches flag is left as it is).
  void SetExternalAuto(bool on) { m_externalSwitches = on; }
  bool ExternalAuto() { return m_externalSwitches.load(); }
  // The last switch frame's bytes and the frames received; returns the auto-side-shift state.
  bool GetAutoData(BYTE* eightBytes, int& count);
  // The data bytes of the left, right, front and rear frames (32 bytes).
  void GetPacketContents(std::vector<BYTE>& bytes);
  void GetPacketCounts(int& left, int& right, int& front, int& rear);

  // ---- CSwitchControlInterface ----
  SwitchData ReverseSwitch() override;
  SwitchData AutoLeftSwitch() override;
  SwitchData AutoRightSwitch() override;
  // Always the panel's.
  SwitchData AutoSideShiftSwitch() override;
  SwitchData RaiseLeftSwitch() override;
  SwitchData RaiseRightSwitch() override;
  SwitchData LowerLeftSwitch() override;
  SwitchData LowerRightSwitch() override;
  SwitchData MomentaryLeftSwitch() override;
  SwitchData MomentaryRightSwitch() override;
  // Always the panel's.
  SwitchData SurveyLeftSwitch() override;
  SwitchData SurveyRightSwitch() override;
  bool SetSwitchConfiguration(SwitchConfiguration) override { return true; }
  ULONG GetSwitchConfiguration() override;
  void SetSimpleSwitchTypeDual(bool) override {}
  void SetSwitchChangeEvent(HANDLE) override {}
  bool SwitchDataIsValid() override;

  // ---- CValveControlInterface (location 1 the right side, any other the left) ----
  bool SeparateOffsetRaiseAndLower() override { return true; }
  bool SetElevationValveOffset(ValveLocation, WORD) override { return false; }
  WORD ElevationValveOffset(ValveLocation) override { return 0; }
  bool SetRaiseElevationValveOffset(ValveLocation location, WORD offset) override;
  WORD RaiseElevationValveOffset(ValveLocation location) override;
  bool SetLowerElevationValveOffset(ValveLocation location, WORD offset) override;
  WORD LowerElevationValveOffset(ValveLocation location) override;
  // Location 0 the left side-shift valve, any other the right.
  bool SetSideShiftValveOffset(ValveLocation location, WORD offset) override;
  WORD SideShiftValveOffset(ValveLocation location) override;
  // Both right gains.
  bool SetSlopeValveGain(WORD gain) override;
  WORD SlopeValveGain() override;
  bool SeparateGainRaiseAndLower() override { return true; }
  bool SetElevationValveGain(WORD gain) override { return SetRaiseElevationValveGain(gain); }
  WORD ElevationValveGain() override { return RaiseElevationValveGain(); }
  // The left gains, in hundredths.
  bool SetRaiseElevationValveGain(WORD gain) override;
  WORD RaiseElevationValveGain() override;
  bool SetLowerElevationValveGain(WORD gain) override;
  WORD LowerElevationValveGain() override;
  bool LeftRightElevation() override { return true; }
  bool SetRightRaiseElevationValveGain(WORD gain) override;
  WORD RightRaiseElevationValveGain() override;
  bool SetRightLowerElevationValveGain(WORD gain) override;
  WORD RightLowerElevationValveGain() override;
  bool SetSideShiftValveGain(ValveLocation location, WORD gain) override;
  WORD SideShiftValveGain(ValveLocation location) override;
  bool SetElevationDeadband(WORD) override { return true; }
  WORD ElevationDeadband() override { return 0; }
  // Millimetres.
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

  // ---- CSteeringControlInterface ----
  // Positions 4 (the rear frame) and 5 (the front frame).
  void SetCrossTrackError(SteeringControlPosition position, double error) override;
  void SetLegAngle(SteeringControlPosition position, double angle) override;
  void SetLeftAndRightRadii(double, double) override {}
  void SetSteerRadius(SteeringControlPosition, double) override {}
  void SetVelocity(double) override {}
  void SetSteeringStopped(bool) override {}
  void SetReversing(bool) override {}
  void SetStationing(SteeringControlPosition, double) override {}
  double RadiusForwardPosition() override { return 0.0; }
  void SetRadiusForwardPosition(double) override {}
  void SetUseSteeringControl(bool) override {}
  void SendSteeringData() override {}
  void SendSteeringStopPacket() override {}
  void SetSteeringWorkingWindow(double) override {}
  void SetSteeringWorkingWindowTimeout(int) override {}
  bool CanDoSteerinGain() override { return true; }
  double SteeringGainFront() override;
  double SteeringGainRear() override;
  double CrossTrackGainFront() override;
  double CrossTrackGainRear() override;
  void SetSteeringGainFront(double gain) override;
  void SetSteeringGainRear(double gain) override;
  void SetCrossTrackGainFront(double gain) override;
  void SetCrossTrackGainRear(double gain) override;

  // ---- settings and views ----
  void SetBladeWidth(double width);
  void SetSideShiftMultiplier(double multiplier);
  double SideShiftMultiplier();
  void SetElevationMultiplier(double multiplier);
  double ElevationMultiplier();
  int FrontFlowRate();
  int FrontFlowMode();
  int RearFlowRate();
  int RearFlowMode();
  int LeftFlowRate();
  int LeftFlowMode();
  int RightFlowRate();
  int RightFlowMode();
  RoadtecValveCalibrateMode ValveCalibrateMode();
  int ValveOffsetMenuID() const { return m_menuId.load(); }
  // The box's own switches are used while external switches are on.
  void SetKordel(CKordel* box);
  // (true, true) no slope control, (true, false) the right side, (false, true) the left side,
  // (false, false) the side the auto switches choose.
  void SetSlopeElevationConfig(bool first, bool second);
  int SlopeElevationConfig();
  void SetUseExternalSwitches(bool on);
  // Only with a box attached.
  bool ExternalSwitches() { return m_kordel.load() != nullptr && m_externalSwitches.load(); }
  void GetDiagnosticData(bool left, bool& beyond, bool& disabled, bool& overrideOn, int& overrideRate,
                         int& raiseGain, int& lowerGain, int& raiseOffset, int& lowerOffset);

protected:
  void HandlePacket(tagCAN_PACKET& packet) override;
  // Under m_switchLock: the records from the panel's states at `now`.
  void SwitchUpdate(DWORD now);
  void OverrideFlowRate(bool on, int side, BYTE rate, BYTE mode);
  // The override the calibration mode selects, written at once.
  void SetFlowOverride();
  // The site's always-auto option, read at construction.
  bool AlwaysAuto() const { return m_alwaysAuto.load(); }

private:
  enum SwitchRecord : int {
    SW_REVERSE,
    SW_AUTO_LEFT,
    SW_AUTO_RIGHT,
    SW_AUTO_SIDESHIFT,
    SW_RAISE_LEFT,
    SW_RAISE_RIGHT,
    SW_LOWER_LEFT,
    SW_LOWER_RIGHT,
    SW_MOMENTARY_LEFT,
    SW_MOMENTARY_RIGHT,
    SW_SURVEY_LEFT,
    SW_SURVEY_RIGHT,
    SW_COUNT,
  };
  // The panel's eight states: four toggles, four buttons.
  enum PanelState : int {
    PANEL_A,
    PANEL_AUTO_LEFT,
    PANEL_AUTO_RIGHT,
    PANEL_AUTO_SIDESHIFT,
    PANEL_LEFT_RAISE,
    PANEL_LEFT_LOWER,
    PANEL_RIGHT_RAISE,
    PANEL_RIGHT_LOWER,
    PANEL_COUNT,
  };
  // One button's press timer.
  struct Press {
    DWORD start = 0;
    bool timing = false;
    bool handled = false;
  };
  struct Override {
    bool on = false;
    int side = OVERRIDE_NONE;
    BYTE rate = 0;
    BYTE mode = 0;
  };
  // One side's elevation valve.
  struct Side {
    double lowerGain = 0.0, raiseGain = 0.0;
    double lowerOffset = 0.0, raiseOffset = 0.0;
    double deadband = 0.0;
    int rate = 0, mode = 0;
    bool beyond = false;
  };

  DWORD Now() const;
  // Writes rate and mode into bytes 0 and 2 of the frame and sends it.
  void WriteFlow(Frame frame, int rate, int mode);
  // The rate and mode of a command `v` with direction `mode`, forced to zero when `zero`.
  void FlowOf(double v, BYTE direction, bool zero, int& rate, int& mode) const; // under m_valueLock
  // The elevation of side 0 or 1 driven by `v`, `direction` and `zero`, with the side's override.
  void DriveSide(int side, double v, BYTE direction, bool zero);
  // Stores a valve offset under the value lock, then applies the calibration override again.
  bool StoreOffset(double& slot, WORD offset);
  // A stored value times `scale`, truncated into 16 bits, read under the value lock.
  WORD ReadBack(const double& slot, double scale) const;
  SwitchData TakeSwitch(SwitchRecord record, bool resetCount);
  CSwitchControlInterface* ExternalBox();
  SwitchData Switch(SwitchRecord record, bool resetCount, SwitchData (CSwitchControlInterface::*forward)());
  // Under m_switchLock: the panel's states and the records they feed off, no press counted.
  void ClearPanel();
  void CheckSwitchTimeout(DWORD now);
  void EndValveDialogs();
  void ToRecord(XMLRoadtec& record);
  void FromRecord(const XMLRoadtec& record);

  std::atomic<const CSensorClock*> m_clock;
  std::atomic<bool> m_alwaysAuto{false};
  std::atomic<CKordel*> m_kordel{nullptr};
  std::atomic<bool> m_externalSwitches{false};
  std::atomic<DWORD> m_nopzTimeout{2000};
  std::atomic<int> m_menuId{0};
  can_frames::CanFrameSet m_frames{FRAME_COUNT};

  // ---- under m_valueLock ----
  mutable std::mutex m_valueLock;
  bool m_inDeadband = false;
  bool m_overLimit = false;
  bool m_valveControlDisabled = false;
  int m_slopeConfig = 3;
  double m_lastCrossTrackError = 0.0;
  double m_sideShiftGain[2] = {0.0, 0.0};   // left, right
  double m_sideShiftOffset[2] = {0.0, 0.0}; // left, right
  double m_sideShiftDeadband = 0.0;         // metres
  ValveSettings m_sideShiftValveSettings{};
  double m_lastElevation = 0.0;
  Side m_sides[2]{}; // left, right
  double m_crossSlopeHeight = 0.0;
  double m_sideShiftMultiplier = 2000.0;
  double m_elevationMultiplier = 2000.0;
  int m_frontRate = 0, m_rearRate = 0, m_frontMode = 0, m_rearMode = 0;
  double m_bladeWidth = 4.0;
  BYTE m_failsafe = 0;
  BYTE m_zeroMode = 0;
  RoadtecValveCalibrateMode m_calibrateMode = ROADTEC_CALIBRATE_OFF;
  Override m_override;
  double m_legAngleMultiplier = 1.0;
  double m_steeringGain[2] = {1.0, 1.0};  // front, rear
  double m_crossTrackGain[2] = {1.0, 1.0}; // front, rear
  double m_legTerm[2] = {0.0, 0.0};        // front, rear

  // ---- under m_switchLock ----
  mutable std::mutex m_switchLock;
  BYTE m_switchFrame[8] = {};
  int m_switchFrames = 0;
  bool m_switchDataReceived = false;
  bool m_firstFrame = false;
  DWORD m_lastSwitchTime = 0;
  BYTE m_previousBytes[4] = {};
  std::array<SwitchData, SW_COUNT> m_switches{};
  bool m_panel[PANEL_COUNT] = {};
  bool m_previousPanel[PANEL_COUNT] = {};
  Press m_presses[4]{};

  // What the cab menu opened, until its EndMenuRequest, and the page (UI thread).
  std::unique_ptr<CVerevedodAdvancedMoreDlg> m_advancedDialog;
  std::unique_ptr<CValveOffsetsDlg> m_offsetsDialog;
  std::unique_ptr<CValveAdvancedMoreDlg> m_advancedMoreDialog;
  CRoadtecDiagnosticsDlg* m_page = nullptr;
};
