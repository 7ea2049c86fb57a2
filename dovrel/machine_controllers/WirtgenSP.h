// CWirtgenSP: the CAN link to the own controller of a Wirtgen slipform paver. Each control cycle
// the machine model hands it the elevation deviations of the four corners, the front and rear
// steering deviations, the cross slope, the chainage and steer radius of both ends; the
// controller writes them as clamped big-endian words into its prepared frames and sends the
// elevation, error and steering frames. The paver answers with the lateral position of each side
// and two main-slope readings, which feed this controller's two slope sensors.
//
// Safety toward the paver: the elevation words go as 0 while the machine stands and for the first
// five moving cycles after it; a lost 3D sensor zeroes that side's words (and both steering
// deviations) for two seconds, a lost pzGPS for the pzGPS loss time-out, and after that the error
// frame carries the fault bit; a stop request from the machine goes as the fault bit of exactly one
// error frame. Every word is clamped before it is narrowed.
//
// Threads: setters and sends run on the machine model's thread, HandlePacket on the link's receive
// thread, menus and the page on the UI thread. The frames sit under their own locks, the received
// slope frame under the receive lock; every value one thread writes and another reads is atomic.
#pragma once

#include "dovrel/can/HalvexCAN.h"
#include "dovrel/implement/2DElevationControlInterface.h"
#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/machine_controllers/CanFrameSet.h"
#include "dovrel/sensor/SlopeControlInterface.h"

#include <atomic>
#include <mutex>
#include <vector>

class CNumericKeypad;
class CSensorClock;
class CSlopeSensor;
class CWirtgenSPDiagnosticsDlg;
class CXMLMachineFile;
struct XMLWirtgenSP;

class CWirtgenSP : public CImplementControlInterface,
                   public CSteeringControlInterface,
                   public CSlopeControlInterface,
                   public C2DElevationControlInterface,
                   public CHalvexCAN {
public:
  // The prepared outgoing frames, in the order of the diagnostics buffer and the counts.
  enum Frame : int {
    FRAME_ELEVATION = 0,    // 0x211
    FRAME_STEERING,         // 0x221
    FRAME_ERROR,            // 0x231
    FRAME_FRONT_CHAINAGE,   // 0x241
    FRAME_REAR_CHAINAGE,    // 0x251
    FRAME_CHASSIS_X_OFFSET, // 0x261
    FRAME_3D_ID,            // 0x701
    FRAME_COUNT,
  };
  static constexpr DWORD kFrameIds[FRAME_COUNT] = {0x211, 0x221, 0x231, 0x241, 0x251, 0x261, 0x701};
  static constexpr DWORD kYPositionLeftId = 0x703;
  static constexpr DWORD kYPositionRightId = 0x713;
  static constexpr DWORD kSlopeFrameId = 0x723;
  // The error byte's bits.
  static constexpr BYTE kErrorFault = 0x01;
  static constexpr BYTE kErrorStoppedRecently = 0x04;
  // Moving cycles before the elevation words go out, and the stopped cycles that report a
  // recent stop.
  static constexpr int kMovingCyclesBeforeElevation = 6;
  static constexpr int kStoppedRecentlyFirst = 6;
  static constexpr int kStoppedRecentlyLast = 35;
  static constexpr int kCycleCountLimit = 200;
  static constexpr DWORD k3DSensorGraceMs = 2000;
  // A side whose slope frames have stopped for longer than this has no valid slope.
  static constexpr DWORD kSlopeSilenceMs = 2000;
  static constexpr int kWordLimit = 29999;
  static constexpr UINT IDS_WIRTGEN_SP = 16041;
  static constexpr UINT IDS_SET_X_OFFSET = 15804;
  // The diagnostics buffer: seven blocks of eight bytes.
  static constexpr size_t kPacketBytes = 56;

  // The file is not read here: the owner calls UpdateParametersFromXML.
  explicit CWirtgenSP(CXMLMachineFile& file);
  ~CWirtgenSP() override;
  CWirtgenSP(const CWirtgenSP&) = delete;
  CWirtgenSP& operator=(const CWirtgenSP&) = delete;

  static CString StaticIdentifier() { return L"WirtgenSP"; }
  // The clock of the 3D-sensor and pzGPS holds; the system's by default. Set before opening.
  void SetClock(const CSensorClock& clock) { m_clock = &clock; }

  // ---- CControlInterface ----
  bool OpenComms() override;
  bool CloseComms() override;
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return IDS_WIRTGEN_SP; }
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  // "Set X Offset" (first) and, while a pzGPS-use flag is set, "OK pz Loss Time" (first + 1).
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT arg, UINT& result) override;
  bool EndMenuRequest(UINT id, int result, bool& changed) override;
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet) override;
  using CHalvexCAN::GetDiagnosticPages;
  void EndDiagnostics() override;

  // ---- CImplementControlInterface ----
  // atan(slope) x 10000 into the steering frame, whatever the position.
  void SetImplementCrossSlope(ImplementControlPosition position, double slope, bool flag) override;
  void SetImplementMainSlope(ImplementControlPosition, double, bool) override {}
  // Positions 3, 0, 4, 1 are the four words of the elevation frame; any other writes 0 and 1.
  void SetImplementElevation(ImplementControlPosition position, double value, bool flag) override;
  // In whole seconds, both ways.
  void SetNopzTimeout(DWORD seconds) override;
  DWORD NopzTimeout() override;
  void SetDualpzGPS(bool) override {}
  void Set3DSensorOK(ImplementControlPosition position, bool ok) override;
  void SetpzGPSOn(ImplementControlPosition position, bool on) override;
  void SetCornerOfSorvikTx(ImplementControlPosition position, bool on) override;
  void SetGPSOn(ImplementControlPosition, bool, bool) override {}
  void Set5OrMoreSatellites(ImplementControlPosition, bool) override {}
  void SetLPSSystemInUse(ImplementControlPosition, bool) override {}
  void SetLPSTracking(ImplementControlPosition, bool) override {}
  void SetOutOfDesign(ImplementControlPosition, bool) override {}
  void SetWorkingWindow(double) override {}
  void SetWorkingWindowTimeout(int) override {}
  double WorkingWindow() override { return 0.0; }
  bool FrontAndRearControl() override { return true; }
  void SetStopped(bool stopped) override;
  void SetUseElevationControl(bool) override {}
  void SendElevationData() override;
  // The request goes out as the fault bit of the next error frame.
  void SendElevationStopPacket() override { m_elevationStopRequested = true; }
  virtual bool EnableSlopeControl(bool) { return true; }
  virtual void SendChassisXOffset() { SendChassisXOffsetPacket(); }
  virtual void Send3DID() { Send3DIDPacket(); }
  // The no-value marker: this link carries neither.
  virtual double GetCrossSlope() { return m_crossSlope; }
  virtual double GetMainSlope() { return m_mainSlope; }
  // The data of the six data frames and of the last received slope frame; the elevation block
  // reads as zeros while the elevation words are held at 0 (stopped or not yet moving long enough).
  virtual void GetPacketContents(std::vector<unsigned char>& bytes);
  virtual void GetPacketContents(unsigned char* bytes);
  virtual void GetPacketCounts(int& elevation, int& steering, int& error, int& frontChainage,
                               int& rearChainage, int& chassisXOffset, int& slopesReceived, int& id3D);

  // ---- CSteeringControlInterface ----
  void SetCrossTrackError(SteeringControlPosition position, double error) override;
  void SetLegAngle(SteeringControlPosition position, double angle) override;
  void SetLeftAndRightRadii(double, double) override {}
  void SetSteerRadius(SteeringControlPosition position, double radius) override;
  void SetVelocity(double) override {}
  void SetSteeringStopped(bool stopped) override { m_steeringStopped = stopped; }
  void SetReversing(bool) override {}
  // Also sends that end's chainage frame.
  void SetStationing(SteeringControlPosition position, double chainage) override;
  double RadiusForwardPosition() override { return 0.0; }
  void SetRadiusForwardPosition(double) override {}
  void SetUseSteeringControl(bool) override {}
  void SendSteeringData() override { SendSteeringXSlopePacket(); }
  void SendSteeringStopPacket() override {}
  void SetSteeringWorkingWindow(double) override {}
  void SetSteeringWorkingWindowTimeout(int) override {}
  bool SingleSideSteering() override { return true; }

  // ---- CSlopeControlInterface: the two main-slope sensors ----
  CSlopeSensor* GetSlopeSensor(SlopeSensorAxis axis, CString name, SlopeSensorMountPoint mount) override;
  void ReleaseSlopeSensor(SlopeSensorAxis, CString, SlopeSensorMountPoint) override {}
  void GetSlopeSensors(std::vector<CSlopeSensor*>& out) override;
  void SetSlopeOffset(CSlopeSensor* sensor, double offset) override;
  double GetSlopeOffset(CSlopeSensor* sensor, bool flag) override;

  // ---- C2DElevationControlInterface: no elevation sensor ----
  C2DElevationSensor* GetElevationSensor(SensorMountPoint) override { return nullptr; }
  void ReleaseElevationSensor(C2DElevationSensor*) override {}
  void GetElevationSensors(std::vector<C2DElevationSensor*>&) override {}
  bool SetElevationOffset(SensorMountPoint, double, bool) override { return false; }
  double ElevationOffset(SensorMountPoint) override;
  bool SetElevationOffsetDirect(SensorMountPoint, double) override { return false; }
  double ElevationSetpoint(SensorMountPoint) override;
  double SetElevationOnGrade(SensorMountPoint, double) override;
  bool DoMatch(SensorMountPoint) override { return false; }
  bool OffsetSetPoint(SensorMountPoint, double) override { return false; }

  // ---- settings and received values ----
  // Kept as reals and read back truncated.
  void SetUnitsMultiplier(int multiplier) { m_unitsMultiplier = multiplier; }
  int UnitsMultiplier() const;
  void SetSteeringMultiplier(int multiplier) { m_steeringMultiplier = multiplier; }
  int SteeringMultiplier() const;
  // The whole track length; half of it is kept.
  void SetTrackLength(double length) { m_halfTrackLength = length / 2.0; }
  double TrackLength() const { return m_halfTrackLength.load() * 2.0; }
  void SetUseLegAngleInDeviation(bool use) { m_useLegAngle = use; }
  bool LegAngleUsedInDeviation() const { return m_useLegAngle.load(); }
  // The lateral positions the paver reported (no-value marker before any).
  double YPositionLeft() const { return m_yPosition[0].load(); }
  double YPositionRight() const { return m_yPosition[1].load(); }
  void SetPaverMode(bool paver) { m_paverMode = paver; }
  void SetLimitedAccuracy() {}
  // The chassis-to-mould offset in metres; the frame carries it in mm.
  void SetChassisXOffset(double metres);
  double ChassisXOffset() const { return m_chassisXOffset.load(); }
  // The last slopes received, before their offsets.
  double LeftSlope() const { return m_slope[0].load(); }
  double RightSlope() const { return m_slope[1].load(); }

protected:
  void HandlePacket(tagCAN_PACKET& packet) override;
  bool SendSteeringXSlopePacket();
  bool SendErrorPacket();
  bool SendFrontChainageRadiusPacket() { return SendFrame(FRAME_FRONT_CHAINAGE); }
  bool SendRearChainageRadiusPacket() { return SendFrame(FRAME_REAR_CHAINAGE); }
  bool SendChassisXOffsetPacket() { return SendFrame(FRAME_CHASSIS_X_OFFSET); }
  bool Send3DIDPacket() { return SendFrame(FRAME_3D_ID); }
  virtual void GetXMLParameters(XMLWirtgenSP&) {}
  virtual void SetXMLParameters(XMLWirtgenSP&) {}

  DWORD Now() const;
  bool SendFrame(Frame frame);
  // A 16-bit word, clamped to +-29999, high byte first at `at` of `frame`.
  void PutWord(Frame frame, int at, double value);
  // A 32-bit value truncated toward zero (clamped to 32 bits), high byte first.
  void PutLong(Frame frame, int at, double value);
  bool ElevationHeld() const;
  // Each send cycle: a side's slope sensor invalid once its slope frames have stopped.
  void MarkSilentSlopes();

  can_frames::CanFrameSet m_frames{FRAME_COUNT};

private:
  void ToRecord(XMLWirtgenSP& record) const;
  void FromRecord(const XMLWirtgenSP& record);

  const CSensorClock* m_clock;

  // ---- under m_receiveLock ----
  mutable std::mutex m_receiveLock;
  tagCAN_PACKET m_lastSlopeFrame;

  std::atomic<int> m_slopeFrames{0};
  // Per end (front, rear): -tan(leg angle) x half track length.
  std::atomic<double> m_legOffset[2] = {0.0, 0.0};
  std::atomic<int> m_menuId{0};
  // What the cab menu opened, until its EndMenuRequest, and the page (UI thread).
  CNumericKeypad* m_keypad = nullptr;
  CWirtgenSPDiagnosticsDlg* m_page = nullptr;

  // Per side (left, right): the positioning lamps and when they were last good.
  std::atomic<DWORD> m_last3DGood[2] = {0, 0};
  std::atomic<DWORD> m_lastPzOn[2] = {0, 0};
  std::atomic<bool> m_3DGood[2] = {false, false};
  std::atomic<bool> m_pzOn[2] = {false, false};
  std::atomic<bool> m_cornerOfSorvikTx[2] = {false, false};
  std::atomic<bool> m_stopped{false};
  std::atomic<bool> m_steeringStopped{false};
  std::atomic<bool> m_elevationStopRequested{false};
  // Consecutive moving and stopped cycles, each at most 200.
  std::atomic<int> m_movingCount{0};
  std::atomic<int> m_stoppedCount{0};
  std::atomic<bool> m_elevationGood{true};
  std::atomic<bool> m_steeringGood{true};
  const double m_crossSlope;
  const double m_mainSlope;
  std::atomic<double> m_yPosition[2];
  std::atomic<bool> m_paverMode{false};
  std::atomic<double> m_chassisXOffset{0.0};
  std::atomic<DWORD> m_nopzTimeoutMs{2000};
  std::atomic<double> m_unitsMultiplier{10000.0};
  std::atomic<double> m_steeringMultiplier{-10000.0};
  std::atomic<double> m_halfTrackLength{1.74};
  std::atomic<bool> m_useLegAngle{false};
  CSlopeSensor* m_slopeSensor[2] = {nullptr, nullptr};
  std::atomic<double> m_slope[2] = {0.0, 0.0};
  std::atomic<DWORD> m_lastSlopeTick[2] = {0, 0};
  std::atomic<double> m_slopeOffset[2] = {0.0, 0.0};
};
