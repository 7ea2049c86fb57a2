// CPowerCurber7700: the CAN link to the controller of the 7700 slipform curber (29-bit
// identifiers, 250 kbit/s). Each control cycle the machine model hands it four elevation
// corrections, the cross slope, the cross-track errors and leg angles of the front and rear
// tracks; the controller writes them as commands around the neutral 500 into two prepared frames
// (elevation 0x18FF013D, steering 0x18FF023D) and sends them from the elevation and steering
// cycles. The curber answers with one frame of four slope readings (0x18FFB1xx, any source),
// which feed up to three slope sensors this controller owns.
//
// Safety toward the curber: a short loss of precision GPS or of a 3D sensor holds the elevation
// commands at neutral and the steering commands at their last good value; a longer loss marks an
// elevation error. Every command is clamped before it is narrowed. Bit 0 of the steering frame's
// status byte has one meaning, "all is well": no elevation error, steering not stopped, no slope
// error and a slope frame at most 1000 ms old; it is worked out again right before each steering
// frame goes out, so what is sent never depends on the order of the machine model's calls.
//
// Threads: setters and sends run on the machine model's thread, HandlePacket on the link's
// receive thread, menus and pages on the UI thread. Settings and machine-model state sit under
// the state lock, received values under the receive lock (the state lock may take the receive
// lock, never the other way round), each frame under its own lock (can_frames::CanFrameSet).
// Slope sensors are called with neither lock held.
#pragma once

#include "dovrel/can/HalvexCAN.h"
#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/machine_controllers/CanFrameSet.h"
#include "dovrel/machine_controllers/PowerCurberTuning.h"
#include "dovrel/sensor/SlopeControlInterface.h"

#include <array>
#include <atomic>
#include <mutex>

class CPowerCurber7700DiagnosticsDlg;
class CSensorClock;
class CSlopeSensor;

class CPowerCurber7700 : public CImplementControlInterface,
                         public CSteeringControlInterface,
                         public CSlopeControlInterface,
                         public CPowerCurberTuning,
                         public CHalvexCAN {
public:
  enum Frame : int { FRAME_ELEVATION = 0, FRAME_STEERING, FRAME_SPARE, FRAME_COUNT };
  // The slope sensors: A left main, B right main, C cross.
  enum Sensor : int { SENSOR_A = 0, SENSOR_B = 1, SENSOR_C = 2, SENSOR_COUNT };

  static constexpr DWORD kElevationId = 0x18FF013D;
  static constexpr DWORD kSteeringId = 0x18FF023D;
  static constexpr DWORD kSpareId = 0x18FFB105;
  // The slope frame's parameter group; the low byte is the sender's address.
  static constexpr DWORD kSlopeGroup = 0x18FFB100;
  static constexpr int kNeutral = 500;
  static constexpr int kCommandMin = 0;
  static constexpr int kCommandMax = 1000;
  static constexpr int kSlopeLimit = 29999;
  static constexpr DWORD k3DSensorGraceMs = 2000;
  // A slope frame older than this makes the readings it gave unusable.
  static constexpr DWORD kSlopeStaleMs = 1000;
  static constexpr UINT IDS_POWER_CURBER_7700 = 16147;
  // The name the paver record gives this controller as a slope source.
  static constexpr const wchar_t* kPaverSensorName = L"Power Curber 7700";

  // The file is not read here: the owner calls UpdateParametersFromXML. `paver`: fitted to the
  // dual paver, whose record says which slopes this controller measures.
  CPowerCurber7700(CXMLMachineFile& file, bool paver);
  ~CPowerCurber7700() override;
  CPowerCurber7700(const CPowerCurber7700&) = delete;
  CPowerCurber7700& operator=(const CPowerCurber7700&) = delete;

  static CString StaticIdentifier() { return L"PowerCurber7700"; }
  // The clock of the holds and the slope-frame age; the system's by default. Set before opening.
  void SetClock(const CSensorClock& clock) { m_clock = &clock; }

  // ---- CControlInterface ----
  bool OpenComms() override;
  bool CloseComms() override;
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return IDS_POWER_CURBER_7700; }
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT arg, UINT& result) override;
  bool EndMenuRequest(UINT id, int result, bool& changed) override;
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet) override;
  using CHalvexCAN::GetDiagnosticPages;
  void EndDiagnostics() override;

  // ---- CImplementControlInterface ----
  void SetImplementCrossSlope(ImplementControlPosition position, double angle, bool valid) override;
  void SetImplementMainSlope(ImplementControlPosition, double, bool) override {}
  void SetImplementElevation(ImplementControlPosition position, double error, bool valid) override;
  void SetNopzTimeout(DWORD timeout) override;
  DWORD NopzTimeout() override;
  void SetDualpzGPS(bool) override {}
  void Set3DSensorOK(ImplementControlPosition position, bool ok) override;
  void SetpzGPSOn(ImplementControlPosition position, bool on) override;
  void SetGPSOn(ImplementControlPosition, bool, bool) override {}
  void Set5OrMoreSatellites(ImplementControlPosition, bool) override {}
  void SetCornerOfSorvikTx(ImplementControlPosition position, bool on) override;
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
  void SendElevationStopPacket() override {}

  // ---- own operations of the machine model and the page ----
  virtual bool EnableSlopeControl(bool) { return true; }
  // 24 bytes: the elevation, steering and spare frames' data as they stand.
  virtual void GetPacketContents(std::vector<BYTE>& bytes);
  // Elevation frames sent, steering frames sent, and a third count that stays 0.
  virtual void GetPacketCounts(int& elevation, int& steering, int& third);
  // The four slope readings (radians), status bits A and B of each of the four words, the
  // velocity (m/s), stopped and reversing.
  virtual void GetDiagnosticData(double& reading0, double& reading1, double& reading2, double& reading3,
                                 bool& a0, bool& b0, bool& a1, bool& b1, bool& a2, bool& b2, bool& a3, bool& b3,
                                 double& velocity, bool& stopped, bool& reversing);

  // ---- CSteeringControlInterface ----
  // Front (4) and rear (5) only: the error is kept negated for the next leg angle.
  void SetCrossTrackError(SteeringControlPosition position, double error) override;
  // Forms the steering command of the front (4) or rear (5) track.
  void SetLegAngle(SteeringControlPosition position, double angle) override;
  void SetLeftAndRightRadii(double, double) override {}
  void SetSteerRadius(SteeringControlPosition, double) override {}
  void SetVelocity(double velocity) override;
  void SetSteeringStopped(bool stopped) override;
  void SetReversing(bool reversing) override;
  void SetStationing(SteeringControlPosition, double) override {}
  double RadiusForwardPosition() override { return 0.0; }
  void SetRadiusForwardPosition(double) override {}
  void SetUseSteeringControl(bool) override {}
  void SendSteeringData() override;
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

  // ---- CSlopeControlInterface ----
  CSlopeSensor* GetSlopeSensor(SlopeSensorAxis axis, CString name, SlopeSensorMountPoint mount) override;
  void ReleaseSlopeSensor(SlopeSensorAxis, CString, SlopeSensorMountPoint) override {}
  void GetSlopeSensors(std::vector<CSlopeSensor*>& out) override;
  void SetSlopeOffset(CSlopeSensor*, double) override {}
  double GetSlopeOffset(CSlopeSensor*, bool) override { return 0.0; }

  // The multipliers, the track length and the valve gains are CPowerCurberTuning's.
  bool Paver() const { return m_paver; }

protected:
  void HandlePacket(tagCAN_PACKET& packet) override;

private:
  DWORD Now() const;
  bool SendFrame(Frame frame);
  // Under m_stateLock: bit 0 of the steering frame's status byte from the current state.
  void WriteStatusBit(DWORD now);
  // Marks the sensors fed from a slope frame older than kSlopeStaleMs invalid, once.
  void MarkStaleSlopes(DWORD now);

  const CSensorClock* m_clock;
  const bool m_paver;
  can_frames::CanFrameSet m_frames{FRAME_COUNT};

  // ---- under m_stateLock ----
  mutable std::mutex m_stateLock;
  double m_crossTrack[2] = {0.0, 0.0}; // front, rear; the set value negated
  double m_legAngle[2] = {0.0, 0.0};
  double m_velocity;
  bool m_stopped = false;
  bool m_steeringStopped = false;
  bool m_elevationError = false;
  bool m_reversing = false;
  DWORD m_lastpzGPSOn[2] = {0, 0};
  DWORD m_last3DGood[2] = {0, 0};
  BYTE m_heldSteering[4] = {0xF4, 0x01, 0xF4, 0x01};
  bool m_3DGood[2] = {false, false};
  bool m_pzGPSOn[2] = {false, false};
  bool m_cornerOfTx[2] = {false, false};
  // This controller measures the cross, left main and right main slope (paver record).
  bool m_isCrossSensor = false;
  bool m_isLeftMainSensor = false;
  bool m_isRightMainSensor = false;

  // ---- under m_receiveLock ----
  mutable std::mutex m_receiveLock;
  bool m_slopeFrameSeen = false;
  DWORD m_lastSlopeFrame = 0;
  bool m_slopeError = false;
  double m_readings[4] = {0.0, 0.0, 0.0, 0.0};
  bool m_statusA[4] = {false, false, false, false};
  bool m_statusB[4] = {false, false, false, false};
  // Sensors the last slope frame fed, and whether they were marked invalid for its age.
  bool m_fed[SENSOR_COUNT] = {false, false, false};
  bool m_staleMarked = false;

  std::array<CSlopeSensor*, SENSOR_COUNT> m_sensors{};
  // UI thread.
  CPowerCurber7700DiagnosticsDlg* m_page = nullptr;
};
