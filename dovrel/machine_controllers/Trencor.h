// CTrencor: the CAN link to a trencher's own controller. The machine model hands in the
// elevation error of the middle control point and the front cross-track error each cycle; each
// becomes a proportional valve command (a flow of 0 to 250 with direction and mode bits) sent at
// once in its own frame. The trencher answers with one status frame carrying the operator's auto
// and raise/lower switches, which the machine reads through the switch interface (short and long
// presses told apart on the controller's clock). Valve gains, offsets and calibration runs (a
// forced flow on one valve) are served through the valve interface.
//
// Threads: setters and sends run on the machine model's thread, HandlePacket on the link's
// receive thread, menus and the page on the UI thread. The decoded inputs are atomics; the switch
// table, the press detectors and the previous-frame memory sit under the switch lock; settings
// and outputs under the state lock; each frame under its own lock (can_frames::CanFrameSet).
// Every memory the decoding keeps (previous frame, press detectors, first-update counting,
// deadband latch) belongs to its object: two controllers never share one.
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
class CSensorClock;
class CTrencorDiagnosticsDlg;
class CValveAdvancedMoreDlg;
class CValveOffsetsDlg;
class CVerevedodAdvancedMoreDlg;
struct XMLTrencor;

// The calibration run under way.
enum TrencorValveCalibrateMode : int {
  TRENCOR_CALIBRATE_OFF = 0,
  TRENCOR_CALIBRATE_ON = 1, // a name for the page; never set
  TRENCOR_CALIBRATE_OFFSET_LEFT = 2,
  TRENCOR_CALIBRATE_OFFSET_RIGHT = 3,
  TRENCOR_CALIBRATE_RAISE_LEFT = 4,
  TRENCOR_CALIBRATE_LOWER_LEFT = 5,
  TRENCOR_CALIBRATE_RAISE_RIGHT = 6,
  TRENCOR_CALIBRATE_LOWER_RIGHT = 7,
};

class CTrencor : public CImplementControlInterface,
                 public CSwitchControlInterface,
                 public CValveControlInterface,
                 public CSteeringControlInterface,
                 public CHalvexCAN {
public:
  enum Frame : int { FRAME_ELEVATION = 0, FRAME_STEERING, FRAME_COUNT };
  static constexpr DWORD kElevationId = 0x0cfe31f6;
  static constexpr DWORD kSteeringId = 0x0cfe33f6;
  // The parameter group of the status frame (identifier bits 8 to 23).
  static constexpr DWORD kStatusGroup = 0xf00d;
  // A press held longer than this is a long press.
  static constexpr DWORD kLongPressMs = 2000;
  // The side-shift gain of this location is kept apart from the steering gain.
  static constexpr int kSideShiftGainLocation = 6;
  static constexpr BYTE kFailsafeBlock = 0, kFailsafeFloat = 64;
  static constexpr UINT IDS_TRENCOR = 16077;
  static constexpr UINT IDS_VALVE_OFFSETS = 15141;
  static constexpr UINT kValveOffsetsImage = 15098;
  // The order of the switch table.
  enum Switch : int {
    SW_REVERSE = 0,
    SW_AUTO_LEFT,
    SW_AUTO_RIGHT,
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

  // The file is not read here: the owner calls UpdateParametersFromXML.
  explicit CTrencor(CXMLMachineFile& file);
  ~CTrencor() override;
  CTrencor(const CTrencor&) = delete;
  CTrencor& operator=(const CTrencor&) = delete;

  static CString StaticIdentifier() { return L"Trencor"; }
  // The clock of the press detection; the system's by default. Set before opening.
  void SetClock(const CSensorClock& clock) { m_clock = &clock; }

  // ---- CControlInterface ----
  bool OpenComms() override;
  bool CloseComms() override;
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return IDS_TRENCOR; }
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT arg, UINT& result) override;
  bool EndMenuRequest(UINT id, int result, bool& changed) override;
  // The "Trencor" page; an earlier one is deleted first.
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* parent) override;
  using CHalvexCAN::GetDiagnosticPages;
  void EndDiagnostics() override;

  // ---- CImplementControlInterface ----
  void SetImplementElevation(ImplementControlPosition position, double error, bool flag) override;
  void SetImplementCrossSlope(ImplementControlPosition, double, bool) override {}
  void SetImplementMainSlope(ImplementControlPosition, double, bool) override {}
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
  void SetWorkingWindow(double window) override;
  double WorkingWindow() override;
  void SetWorkingWindowTimeout(int) override {}
  bool FrontAndRearControl() override { return false; }
  void SetStopped(bool) override {}
  void SetUseElevationControl(bool) override {}
  void SendElevationData() override {}
  void SendElevationStopPacket() override {}

  // ---- own operations of the machine model ----
  virtual void SetZeroMode(BYTE mode);
  virtual BYTE ZeroMode();
  virtual void SetFailsafe(BYTE failsafe);
  virtual BYTE Failsafe();
  virtual void StartCalibrationSteering(ValveLocation location);
  virtual void SetExternalAuto(bool on) { m_externalSwitches = on; }
  virtual bool ExternalAuto() { return m_externalSwitches.load(); }
  // The 8 bytes of the last status frame and the count of status frames; returns the decoded
  // right-auto input.
  virtual bool GetAutoData(unsigned char* data, int& count);
  // The elevation frame's 8 data bytes, then the steering frame's.
  virtual void GetPacketContents(std::vector<unsigned char>& bytes);
  virtual void GetPacketCounts(int& elevation, int& steering);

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
  bool SetSlopeValveGain(WORD) override { return true; }
  WORD SlopeValveGain() override { return 0; }
  bool SeparateGainRaiseAndLower() override { return true; }
  bool SetElevationValveGain(WORD gain) override { return SetRaiseElevationValveGain(gain); }
  WORD ElevationValveGain() override { return RaiseElevationValveGain(); }
  bool SetRaiseElevationValveGain(WORD gain) override;
  WORD RaiseElevationValveGain() override;
  bool SetLowerElevationValveGain(WORD gain) override;
  WORD LowerElevationValveGain() override;
  bool SetSideShiftValveGain(ValveLocation location, WORD gain) override;
  WORD SideShiftValveGain(ValveLocation location) override;
  bool SetElevationDeadband(WORD) override { return true; }
  WORD ElevationDeadband() override { return 0; }
  bool SetSideShiftDeadband(WORD deadband) override;
  WORD SideShiftDeadband() override;
  bool SetValveSettings(ValveLocation, const ValveSettings&) override { return true; }
  bool GetValveSettings(ValveLocation, ValveSettings&, bool) override { return true; }
  bool SetSideShiftValveSettings(const ValveSettings&) override { return true; }
  bool GetSideShiftValveSettings(ValveSettings& settings) override;
  void EnableValveControlMode(bool enable, bool flag) override;
  void StartCalibration() override {}
  void StartCalibrationRaise(ValveLocation location) override;
  void StartCalibrationLower(ValveLocation location) override;
  void StopCalibration() override;
  void DisableValveControl() override;
  bool SetJoystickElevNull(WORD) override { return false; }
  WORD JoystickElevNull() override { return 0; }
  bool SetJoystickTiltNull(WORD) override { return false; }
  WORD JoystickTiltNull() override { return 0; }
  bool CanDoSideShift() override { return true; }
  bool CanToggleSideShiftAuto() override { return false; }

  // ---- CSteeringControlInterface ----
  void SetCrossTrackError(SteeringControlPosition position, double error) override;
  void SetLegAngle(SteeringControlPosition, double) override {}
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
  void SetSteeringWorkingWindow(double window) override;
  double SteeringWorkingWindow() override;
  void SetSteeringWorkingWindowTimeout(int) override {}
  int SteeringWorkingWindowTimeout() override { return 0; }
  void SetSteeringWorkingWindowEnabled(bool) override {}
  bool SteeringWorkingWindowEnabled() override { return true; }
  double CrossTrackGainFront() override;
  double CrossTrackGainRear() override;
  void SetCrossTrackGainFront(double gain) override;
  void SetCrossTrackGainRear(double gain) override;
  bool CanDoSteerinGain() override { return true; }
  bool SingleSideSteering() override { return true; }

  // ---- public settings ----
  void SetKordel(CKordel* box) { m_kordel = box; }
  void SetUseExternalSwitches(bool on) { m_externalSwitches = on; }
  // False while no control box is set.
  bool ExternalSwitches() const { return m_kordel.load() && m_externalSwitches.load(); }
  int ValveOffsetMenuID() const { return m_menuId.load(); }
  void SetSteeringMultiplier(double multiplier);
  double SteeringMultiplier();
  void SetElevationMultiplier(double multiplier);
  double ElevationMultiplier();
  int ElevationFlowRate();
  int ElevationFlowMode();
  int SteeringFlowRate();
  int SteeringFlowMode();
  int ValveCalibrateMode();

protected:
  void HandlePacket(tagCAN_PACKET& packet) override;

private:
  // One raise or lower input with the two records it drives (a short and a long press).
  struct PressDetector {
    int shortRecord;
    int longRecord;
    bool previous = false;
    bool latched = false;
    bool timing = false;
    DWORD pressedAt = 0;
  };
  enum Input : int { IN_LEFT_AUTO = 0, IN_RIGHT_AUTO, IN_RAISE_LEFT, IN_LOWER_LEFT, IN_RAISE_RIGHT, IN_LOWER_RIGHT, IN_COUNT };

  DWORD Now() const;
  // The control box when it answers the switch queries.
  CKordel* SwitchBox() const;
  // Under m_stateLock: the forced flow of the calibrate mode, if it has one.
  void ApplyFlowOverride();
  void WriteOutput(Frame frame, BYTE rate, BYTE mode);
  // Under m_switchLock.
  void SwitchUpdate(DWORD now);
  SwitchData TakeSwitch(int index, bool forceOn, bool resetCount);
  void ToRecord(XMLTrencor& record);
  void FromRecord(const XMLTrencor& record);
  void EndMenuDialogs();

  const CSensorClock* m_clock;
  can_frames::CanFrameSet m_frames{FRAME_COUNT};

  // ---- under m_stateLock ----
  mutable std::mutex m_stateLock;
  double m_raiseGain = 0.0, m_lowerGain = 0.0;
  double m_raiseOffsetLeft = 0.0, m_lowerOffsetLeft = 0.0;
  double m_raiseOffsetRight = 0.0, m_lowerOffsetRight = 0.0;
  double m_leftDeadband = 0.0, m_rightDeadband = 0.0;
  double m_elevationMultiplier = 2000.0;
  double m_workingWindow = 0.2;
  double m_steeringGain = 0.0;
  double m_sideShiftGain6 = 0.0;
  double m_sideShiftOffsetLeft = 0.0, m_sideShiftOffsetRight = 0.0;
  double m_steeringDeadband = 0.0;
  double m_steeringMultiplier = 2000.0;
  double m_steeringWindow = 1.0;
  BYTE m_failsafe = 0;
  BYTE m_zeroMode = 0;
  bool m_valveControlDisabled = false;
  int m_calibrateMode = TRENCOR_CALIBRATE_OFF;
  bool m_overrideOn = false;
  int m_overrideTarget = 0;
  BYTE m_overrideRate = 0, m_overrideMode = 0;
  bool m_deadbandLatch = false;
  ValveSettings m_sideShiftSettings{};

  // The last rate and mode written to each frame (read by the page without the state lock).
  std::atomic<int> m_elevationRate{0}, m_elevationMode{0}, m_steeringRate{0}, m_steeringMode{0};
  std::atomic<DWORD> m_nopzTimeout{2000};

  // ---- received: the inputs are atomics, the rest under m_switchLock ----
  std::array<std::atomic<bool>, IN_COUNT> m_inputs{};
  std::atomic<bool> m_firstStatusPending{false};
  std::atomic<int> m_statusCount{0};
  std::atomic<DWORD> m_lastStatusTime{0};
  mutable std::mutex m_switchLock;
  BYTE m_received[8] = {};
  BYTE m_previousFrame[4] = {};
  std::array<SwitchData, SW_COUNT> m_switches{};
  std::array<PressDetector, 4> m_detectors;
  bool m_firstSwitchUpdate = true;

  std::atomic<CKordel*> m_kordel{nullptr};
  std::atomic<bool> m_externalSwitches{false};
  std::atomic<int> m_menuId{0};
  // What the cab menu opened, until its EndMenuRequest (UI thread).
  std::unique_ptr<CVerevedodAdvancedMoreDlg> m_advancedDialog;
  std::unique_ptr<CValveOffsetsDlg> m_offsetsDialog;
  std::unique_ptr<CValveAdvancedMoreDlg> m_valveAdvancedDialog;
  CTrencorDiagnosticsDlg* m_page = nullptr;
};
