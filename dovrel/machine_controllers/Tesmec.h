// CTesmec: the own controller of a trencher built by Tesmec on the CAN bus (250 kbit/s, 29-bit
// J1939 identifiers, source address 0xE4). Once per control cycle it sends a command frame (the
// elevation error, the front and rear cross-track errors and six status bits) and a depth frame
// (the depth of cut); the trencher sends the boom pitch (parameter group 0xFF1F from any source)
// and the body roll and pitch (parameter group 0xFF0A from source 0xD3).
//
// TesmecOrientation stands for the trencher's orientation sensor; it reports itself offline and
// gives no angles, and nothing creates one yet.
//
// Threads: the setters and sends run on the machine's control thread, HandlePacket on the link's
// receive thread, the page on the UI thread. The two frames sit in a CanFrameSet (a lock per
// frame); the received angles, their times and kept bytes are under the received lock and their
// counts are atomics; the control thread's other state is under the state lock.
#pragma once

#include "dovrel/can/HalvexCAN.h"
#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/implement/OrientationSensor.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/machine_controllers/CanFrameSet.h"

#include <atomic>
#include <mutex>
#include <vector>

class CSensorClock;
class CTesmecDiagnosticsDlg;
struct XMLInclinometer;
struct XMLTesmec;

class CTesmec : public CImplementControlInterface, public CSteeringControlInterface, public CHalvexCAN {
public:
  enum Frame : size_t { FRAME_COMMAND = 0, FRAME_DEPTH = 1, FRAME_COUNT = 2 };
  static constexpr DWORD kCommandId = 0x18FF40E4;
  static constexpr DWORD kDepthId = 0x18FF41E4;
  static constexpr DWORD kBoomGroup = 0xFF1F;
  static constexpr DWORD kBodyGroup = 0xFF0A;
  static constexpr DWORD kBodySource = 0xD3;
  static constexpr UINT IDS_TESMEC = 16062;
  static constexpr int kSteerFront = 4;
  static constexpr int kSteerRear = 5;
  // The longest time the front cross-track word is held without both 3D sensors good.
  static constexpr DWORD kSteeringHoldMs = 2000;
  // The oldest received angle still given.
  static constexpr DWORD kAngleMaxAgeMs = 1000;
  // The magnitude a value is clamped to before its factor.
  static constexpr double kValueLimit = 30.0;

  // The file is not read here: the owner calls UpdateParametersFromXML.
  explicit CTesmec(CXMLMachineFile& file);
  // Closes the link: no HandlePacket runs once this object's members go.
  ~CTesmec() override;
  CTesmec(const CTesmec&) = delete;
  CTesmec& operator=(const CTesmec&) = delete;

  static CString StaticIdentifier() { return L"Tesmec"; }
  void SetClock(const CSensorClock& clock) { m_clock = &clock; }

  // ---- CControlInterface ----
  bool OpenComms() override;
  bool CloseComms() override;
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return IDS_TESMEC; }
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet) override;
  using CHalvexCAN::GetDiagnosticPages;
  void EndDiagnostics() override;

  // ---- CImplementControlInterface ----
  void SetImplementCrossSlope(ImplementControlPosition, double, bool) override {}
  void SetImplementMainSlope(ImplementControlPosition, double, bool) override {}
  void SetImplementElevation(ImplementControlPosition position, double error, bool flag) override;
  void SetNopzTimeout(DWORD timeout) override { m_nopzTimeout = timeout; }
  DWORD NopzTimeout() override { return m_nopzTimeout.load(); }
  void SetDualpzGPS(bool) override {}
  void Set3DSensorOK(ImplementControlPosition position, bool ok) override;
  void SetpzGPSOn(ImplementControlPosition position, bool on) override;
  void SetGPSOn(ImplementControlPosition, bool, bool) override {}
  void Set5OrMoreSatellites(ImplementControlPosition, bool) override {}
  void SetCornerOfSorvikTx(ImplementControlPosition position, bool on) override;
  void SetLPSSystemInUse(ImplementControlPosition, bool) override {}
  void SetLPSTracking(ImplementControlPosition, bool) override {}
  void SetOutOfDesign(ImplementControlPosition position, bool outOfDesign) override;
  void SetWorkingWindow(double) override {}
  void SetWorkingWindowTimeout(int) override {}
  double WorkingWindow() override { return 0.0; }
  bool FrontAndRearControl() override { return false; }
  void SetStopped(bool stopped) override { m_stopped = stopped; }
  void SetUseElevationControl(bool) override {}
  void SendElevationData() override;
  void SendElevationStopPacket() override {}

  // ---- CSteeringControlInterface ----
  void SetCrossTrackError(SteeringControlPosition position, double error) override;
  void SetLegAngle(SteeringControlPosition, double) override {}
  void SetLeftAndRightRadii(double first, double) override { SetSteerRadius(SteeringControlPosition{}, first); }
  void SetSteerRadius(SteeringControlPosition, double) override {}
  void SetVelocity(double) override {}
  void SetSteeringStopped(bool stopped) override { m_steeringStopped = stopped; }
  void SetReversing(bool reversing) override { m_reversing = reversing; }
  void SetStationing(SteeringControlPosition, double) override {}
  double RadiusForwardPosition() override { return 0.0; }
  void SetRadiusForwardPosition(double) override {}
  void SetUseSteeringControl(bool) override {}
  void SendSteeringData() override;
  void SendSteeringStopPacket() override {}
  void SetSteeringWorkingWindow(double) override {}
  void SetSteeringWorkingWindowTimeout(int) override {}

  // ---- own ----
  // 32 bytes: the command and depth frames as they stand, the last boom and body data.
  virtual void GetPacketContents(std::vector<BYTE>& bytes);
  virtual void GetPacketContents(BYTE* bytes);
  // Command and depth frames sent, boom and body frames received.
  virtual void GetPacketCounts(int& command, int& depth, int& boom, int& body);
  virtual void GetDiagnosticData(bool& stopped, bool& reversing);
  virtual void GetXMLParameters(XMLTesmec&) {}
  virtual void SetXMLParameters(XMLTesmec&) {}

  void SetElevationMultiplier(int m) { m_elevationMultiplier = m; }
  int ElevationMultiplier() const { return static_cast<int>(m_elevationMultiplier.load()); }
  void SetCrossTrackMultiplier(int m) { m_crossTrackMultiplier = m; }
  int CrossTrackMultiplier() const { return static_cast<int>(m_crossTrackMultiplier.load()); }
  void SetSteeringMultiplier(int m) { m_steeringMultiplier = m; }
  int SteeringMultiplier() const { return static_cast<int>(m_steeringMultiplier.load()); }
  // Both 3D-sensor flags take `gps`; status bits 0-5 the six flags (G, P, R, D, Bd, Bm).
  void SetStatus(bool gps, bool p, bool r, bool d, bool bd, bool bm);
  void SetDepthOfCut(double depth);
  // Radians; the unset value when no frame arrived in the last second.
  double GetBoomPitch() const;
  double GetBodyPitch() const;
  double GetBodyRoll() const;
  bool UseBodySensor() const { return m_bodySensorInUse.load(); }

  // `value` clamped to -30..30, times `factor`, truncated toward zero and clamped to the signed
  // 16-bit range (not a number gives 0).
  static int Word(double value, double factor);
  static bool IsBoom(DWORD id) { return ((id >> 8) & 0xFFFF) == kBoomGroup; }
  static bool IsBody(DWORD id) { return ((id >> 8) & 0xFFFF) == kBodyGroup && (id & 0xFF) == kBodySource; }

protected:
  void HandlePacket(tagCAN_PACKET& packet) override;
  DWORD Now() const;

private:
  static int Side(ImplementControlPosition position);
  bool WriteFrame(size_t frame);
  void SetStatusBit(BYTE bit, bool on);

  can_frames::CanFrameSet m_frames{FRAME_COUNT};
  const CSensorClock* m_clock;
  CTesmecDiagnosticsDlg* m_page = nullptr;
  std::atomic<bool> m_stopped{false};
  std::atomic<bool> m_steeringStopped{false};
  std::atomic<bool> m_reversing{false};
  std::atomic<double> m_elevationMultiplier{1000.0};
  std::atomic<double> m_crossTrackMultiplier{1000.0};
  std::atomic<double> m_steeringMultiplier{1000.0};
  std::atomic<DWORD> m_nopzTimeout{2000};
  std::atomic<bool> m_bodySensorInUse{false};
  std::atomic<int> m_boomFrames{0};
  std::atomic<int> m_bodyFrames{0};

  // ---- under m_stateLock ----
  mutable std::mutex m_stateLock;
  DWORD m_lastGood[2] = {0, 0};
  BYTE m_heldSteering[2] = {0, 0};
  bool m_3DSensorOK[2] = {false, false};
  bool m_pzGPSOn[2] = {false, false};
  bool m_cornerOfTx[2] = {false, false};

  // ---- under m_receivedLock ----
  mutable std::mutex m_receivedLock;
  BYTE m_boomData[8] = {};
  BYTE m_bodyData[8] = {};
  double m_boomPitch;
  double m_bodyPitch;
  double m_bodyRoll;
  bool m_boomReceived = false;
  bool m_bodyReceived = false;
  DWORD m_boomTime = 0;
  DWORD m_bodyTime = 0;
};

// The trencher's orientation sensor as this system sees it: offline, no angles.
class TesmecOrientation : public OrientationSensor {
public:
  TesmecOrientation(CTesmec* controller, bool flag) : m_controller(controller), m_flag(flag) {}
  ~TesmecOrientation() override = default;
  void BuildXML(XMLInclinometer& record) override { OrientationSensor::BuildXML(record); }
  void SetupFromXML(XMLInclinometer& record) override { OrientationSensor::SetupFromXML(record); }
  void SetChangeEvent(void*) override {}
  bool Online() override { return false; }
  bool AnglesAreRelative() override { return true; }
  unsigned char GetNodeID() override { return 0; }
  // No machine model presents the trencher's angles through this sensor yet.
  static TesmecOrientation* CreateInstance(XMLInclinometer&, CTesmec*, bool) { return nullptr; }
  CTesmec* Controller() const { return m_controller; }
  bool Flag() const { return m_flag; }

protected:
  bool GetSensorMainSlope(double&) override { return false; }
  bool GetSensorCrossSlope(double&) override { return false; }

private:
  CTesmec* m_controller;
  bool m_flag;
};
