// CSNet: the machine-control output to an outside steering and elevation network on the CAN
// link (125 kbit/s, 11-bit identifiers). Every control cycle the machine model sets the left and
// right elevation errors, slopes and sensor status flags, the cross-track errors and leg angles
// of the two steering points and the stationing; CSNet keeps five frames, changes their bytes in
// place and sends them. The network answers with one feedback frame, its cross slope.
//
// Two variants reach the same network by other links: CSNetRS232 (one serial frame of the three
// packets, written by a thread of its own) and CSDJ1939 (29-bit J1939 identifiers at 250 kbit/s).
//
// Threads: the setters and sends run on the owner's control thread, the feedback frame on the
// link's receive thread, the diagnostics page on the UI thread. The frames, last-sent copies and
// counts sit under the packet lock; the received slope and its staleness counter are atomics.
#pragma once

#include "dovrel/can/HalvexCAN.h"
#include "dovrel/implement/2DElevationControlInterface.h"
#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/implement/SteeringControlInterface.h"

#include <array>
#include <atomic>
#include <mutex>

class CNumericKeypad;
class CSNetDiagnosticsDlg;
class CSensorClock;
struct XMLSNet;

// The codes of the machine configuration frame.
enum TSDMachineType : int {};
enum TSDSensorType : int {};
enum TSDMounting : int {};
enum TSDTrackConfiguration : int {};

class CSNet : public CImplementControlInterface,
              public CSteeringControlInterface,
              public C2DElevationControlInterface,
              public CHalvexCAN {
public:
  // The five frames, in the order of the last-sent copies.
  enum Packet : int {
    PACKET_LEFT = 0,
    PACKET_RIGHT = 1,
    PACKET_STEERING = 2,
    PACKET_CONFIGURATION = 3,
    PACKET_STATIONING = 4,
    PACKET_COUNT = 5,
  };
  static constexpr DWORD kFeedbackId = 0x47C;
  static constexpr int kSteerFront = 4;
  static constexpr int kSteerRear = 5;
  static constexpr UINT IDS_SNET_CAN = 15831;
  // Writes of a slope that a feedback frame must follow before the received slope goes stale.
  static constexpr int kStaleAfter = 20;

  // The file is not read here: the owner calls UpdateParametersFromXML.
  explicit CSNet(CXMLMachineFile& file);
  ~CSNet() override;
  CSNet(const CSNet&) = delete;
  CSNet& operator=(const CSNet&) = delete;

  static CString StaticIdentifier() { return L"VAra"; }
  // The clock of the pzGPS loss time-out; the system's by default.
  void SetClock(const CSensorClock& clock) { m_clock = &clock; }

  // ---- CControlInterface ----
  bool OpenComms() override;
  bool CloseComms() override;
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return IDS_SNET_CAN; }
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
  void SetDualpzGPS(bool dual) override;
  void Set3DSensorOK(ImplementControlPosition position, bool ok) override;
  void SetpzGPSOn(ImplementControlPosition position, bool on) override;
  void SetGPSOn(ImplementControlPosition position, bool on, bool final) override;
  void Set5OrMoreSatellites(ImplementControlPosition position, bool on) override;
  void SetCornerOfSorvikTx(ImplementControlPosition position, bool on) override;
  void SetLPSSystemInUse(ImplementControlPosition position, bool on) override;
  void SetLPSTracking(ImplementControlPosition position, bool on) override;
  void SetOutOfDesign(ImplementControlPosition position, bool on) override;
  void SetWorkingWindow(double window) override;
  void SetWorkingWindowTimeout(int) override {}
  double WorkingWindow() override;
  bool FrontAndRearControl() override { return false; }
  void SetStopped(bool stopped) override;
  void SetUseElevationControl(bool) override {}
  void SendElevationData() override;
  void SendSecondaryElevationData() override;
  void SendElevationStopPacket() override {}

  // ---- CSteeringControlInterface ----
  void SetCrossTrackError(SteeringControlPosition position, double error) override;
  void SetLegAngle(SteeringControlPosition position, double angle) override;
  // Decimetres; a radius outside -9999..9999 dm makes both 0.
  void SetLeftAndRightRadii(double left, double right) override;
  void SetSteerRadius(SteeringControlPosition, double) override {}
  void SetVelocity(double velocity) override { m_velocity = velocity; }
  void SetSteeringStopped(bool stopped) override;
  void SetReversing(bool reversing) override { m_reversing = reversing; }
  // Writes the stationing frame and sends it at once.
  void SetStationing(SteeringControlPosition position, double station) override;
  double RadiusForwardPosition() override { return 0.0; }
  void SetRadiusForwardPosition(double) override {}
  void SetUseSteeringControl(bool) override {}
  void SendSteeringData() override;
  void SendSteeringStopPacket() override {}
  void SetSteeringWorkingWindow(double) override {}
  void SetSteeringWorkingWindowTimeout(int) override {}

  // ---- C2DElevationControlInterface: the network has no elevation sensors of its own ----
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

  // ---- own ----
  virtual double AzimuthForwardPosition();
  virtual void SetAzimuthForwardPosition(double position);
  // No effect on this network.
  virtual void SetMachineConfiguration(TSDMachineType, TSDSensorType, TSDMounting, TSDTrackConfiguration,
                                       TSDSensorType)
  {
  }
  // The cross slope the network sent (the no-value marker when stale or never received).
  virtual double GetCrossSlope();
  // Never received from the network: the no-value marker once stale.
  virtual double GetMainSlope();
  // The 40 bytes last sent: left, right, steering, machine configuration, stationing.
  virtual void GetPacketContents(std::vector<BYTE>& bytes);
  virtual void GetPacketContents(BYTE* bytes);
  // Successful sends of the left, right, steering and machine configuration frames.
  virtual void GetPacketCounts(int& left, int& right, int& steering, int& configuration);
  virtual void SetBothElevsBadIfOneElevBad(bool on);
  // Velocity in metres per second; stopped when the steering or the implement is stopped.
  virtual void GetDiagnosticData(double& velocity, bool& stopped, bool& reversing);

protected:
  void HandlePacket(tagCAN_PACKET& packet) override;
  virtual void SetRightSidePrimary(bool primary);
  bool RightSidePrimary() const;
  virtual bool SendLeftElevationPacket();
  virtual bool SendRightElevationPacket();
  virtual bool SendStationingPacket();
  // Hooks of the variants on the machine-file record.
  virtual void GetXMLParameters(XMLSNet&) {}
  virtual void SetXMLParameters(const XMLSNet&) {}

  // Under m_packetLock: the zeroing rules of a side's elevation frame before it is sent.
  void PrepareElevationPacket(int side);
  // The pzGPS flag of a side (0 left, 1 right) without the loss time-out: bit 0 of status byte
  // 6 follows the flag at once, and the flag the frame's zeroing rules read is stored.
  void SetpzGPSBitAtOnce(int side, bool on);
  // Writes a copy of the frame to the CAN link; on success records its bytes and counts it.
  bool SendPacket(Packet packet);
  DWORD Now() const;
  // The record BuildXML writes, before GetXMLParameters.
  virtual void FillRecord(XMLSNet& record);
  void WriteRecord(CXMLMachineFile& file, const XMLSNet& record);

  mutable std::mutex m_packetLock;
  std::array<tagCAN_PACKET, PACKET_COUNT> m_packets{};
  BYTE m_savedCrossTrack[4] = {};
  std::array<std::array<BYTE, 8>, PACKET_COUNT> m_lastSent{};
  std::array<int, PACKET_COUNT> m_sendCounts{};

private:
  void SetStatusBit(int side, int byte, BYTE bits, bool on);
  void StaleStep(std::atomic<int>& counter, std::atomic<double>& value);
  // The working-window counter step: false when the value is to be left as it is.
  bool WindowStep(double value, bool otherInside, double& out);

  const CSensorClock* m_clock;
  CNumericKeypad* m_keypad = nullptr;
  CSNetDiagnosticsDlg* m_diagnostics = nullptr;
  std::atomic<double> m_velocity;
  std::atomic<double> m_azimuthForwardPosition{0.0};
  std::atomic<bool> m_reversing{false};
  std::atomic<double> m_receivedCrossSlope;
  std::atomic<double> m_receivedMainSlope;
  std::atomic<int> m_crossSlopeStale{0};
  std::atomic<int> m_mainSlopeStale{0};
  std::atomic<int> m_menuId{0};

  // ---- under m_packetLock ----
  bool m_bothBadIfOneBad = false;
  bool m_stopped = false;
  bool m_steeringStopped = false;
  bool m_3DSensorOK[2] = {true, true};
  double m_workingWindow = 0.0;
  bool m_inside[2] = {true, true};
  int m_rejections = 0;
  bool m_rightSidePrimary = false;
  bool m_lpsInUse = false;
  bool m_dualpzGPS = false;
  bool m_pzGPSOn[2] = {false, false};
  DWORD m_nopzTimeout = 2000;
  DWORD m_lastpzGPSOn[2] = {0, 0};
};

// The network over CAN with 29-bit J1939 identifiers at 250 kbit/s.
class CSDJ1939 : public CSNet {
public:
  static constexpr UINT IDS_J1939_CAN = 15762;
  explicit CSDJ1939(CXMLMachineFile& file);

  static CString StaticIdentifier() { return L"SDJ1939"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return IDS_J1939_CAN; }
  // The record with this variant's type and the default values, whatever the settings are.
  void BuildXML(CXMLMachineFile& file) override;

protected:
  void GetXMLParameters(XMLSNet& record) override;
  void SetXMLParameters(const XMLSNet&) override {}
};
