// CVolvo: the own controller of a paver built by Volvo on the CAN bus (250 kbit/s, 29-bit J1939
// identifiers, source address 0x08). Each control cycle it patches and sends a left and a right
// elevation frame (elevation error, cross and main slope, two status bytes), a steering frame
// (front and rear cross-track errors and leg angles or turning radii) and, when its machine kind
// is set, a configuration frame every tenth left send. The machine answers with frame 0x47C,
// its cross slope.
//
// Threads: the setters and sends run on the machine's control thread, HandlePacket on the link's
// receive thread, the menu keypad and the pages on the UI thread. The frames sit in a
// CanFrameSet (one lock per frame); the other state of the control thread is under the state
// lock; the received slopes, their command counts and the page's values are atomics.
#pragma once

#include "dovrel/can/HalvexCAN.h"
#include "dovrel/implement/2DElevationControlInterface.h"
#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/machine_controllers/CanFrameSet.h"

#include <atomic>
#include <mutex>
#include <vector>

class CNumericKeypad;
class CSensorClock;
class CVolvoDiagnosticsDlg;
struct XMLVolvo;

class CVolvo : public CImplementControlInterface,
               public CSteeringControlInterface,
               public C2DElevationControlInterface,
               public CHalvexCAN {
public:
  enum Frame : size_t { FRAME_LEFT = 0, FRAME_RIGHT = 1, FRAME_STEERING = 2, FRAME_CONFIGURATION = 3, FRAME_COUNT = 4 };
  static constexpr DWORD kLeftElevationId = 0x18FF4008;
  static constexpr DWORD kRightElevationId = 0x18FF4108;
  static constexpr DWORD kSteeringId = 0x18FF4208;
  static constexpr DWORD kConfigurationId = 0x18FF4308;
  static constexpr DWORD kCrossSlopeId = 0x47C;
  static constexpr BYTE kCrossSlopeTag = 0x32;
  static constexpr UINT IDS_VOLVO = 16030;
  static constexpr int kSteerFront = 4;
  static constexpr int kSteerRear = 5;
  // Slope commands a received cross slope must follow before the received value goes stale.
  static constexpr int kStaleAfter = 20;
  // The largest magnitude of a sent word.
  static constexpr int kWordLimit = 9999;
  // Status byte A: the bits each send sets again (elevation, cross and main slope not set).
  static constexpr BYTE kNotSetBits = 0x38;

  // The file is not read here: the owner calls UpdateParametersFromXML.
  explicit CVolvo(CXMLMachineFile& file);
  // Closes the link: no HandlePacket runs once this object's members go.
  ~CVolvo() override;
  CVolvo(const CVolvo&) = delete;
  CVolvo& operator=(const CVolvo&) = delete;

  static CString StaticIdentifier() { return L"Volvo"; }
  // The clock of the pzGPS loss time-out; the system's by default.
  void SetClock(const CSensorClock& clock) { m_clock = &clock; }

  // ---- CControlInterface ----
  bool OpenComms() override;
  bool CloseComms() override;
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return IDS_VOLVO; }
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
  void SetWorkingWindow(double) override {}
  void SetWorkingWindowTimeout(int) override {}
  double WorkingWindow() override { return 0.0; }
  bool FrontAndRearControl() override { return false; }
  void SetStopped(bool stopped) override;
  void SetUseElevationControl(bool) override {}
  void SendElevationData() override;
  void SendSecondaryElevationData() override;
  void SendElevationStopPacket() override {}

  // ---- CSteeringControlInterface ----
  void SetCrossTrackError(SteeringControlPosition position, double error) override;
  void SetLegAngle(SteeringControlPosition position, double angle) override;
  // Radii in metres, sent in decimetres times the radius multiplier; a radius outside
  // -9999..9999 dm makes both 0. While a 3D sensor is bad the last good pair is sent.
  void SetLeftAndRightRadii(double left, double right) override;
  void SetSteerRadius(SteeringControlPosition, double) override {}
  void SetVelocity(double velocity) override { m_velocity = velocity; }
  void SetSteeringStopped(bool stopped) override;
  void SetReversing(bool reversing) override { m_reversing = reversing; }
  void SetStationing(SteeringControlPosition, double) override {}
  double RadiusForwardPosition() override { return m_radiusForwardPosition.load(); }
  void SetRadiusForwardPosition(double position) override { m_radiusForwardPosition = position; }
  void SetUseSteeringControl(bool) override {}
  void SendSteeringData() override;
  void SendSteeringStopPacket() override {}
  void SetSteeringWorkingWindow(double) override {}
  void SetSteeringWorkingWindowTimeout(int) override {}

  // ---- C2DElevationControlInterface: the paver has no elevation sensors of this system ----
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
  virtual double AzimuthForwardPosition() { return m_azimuthForwardPosition.load(); }
  virtual void SetAzimuthForwardPosition(double position) { m_azimuthForwardPosition = position; }
  virtual void SetDO1Online(ImplementControlPosition position, bool on);
  virtual void SetDO1InRange(ImplementControlPosition position, bool inRange);
  // The 32 data bytes of the left, right, steering and configuration frames as they stand;
  // while stopped the two elevation words read 0.
  virtual void GetPacketContents(std::vector<BYTE>& bytes);
  virtual void GetPacketContents(BYTE* bytes);
  // Successful sends of the left, right, steering and configuration frames.
  virtual void GetPacketCounts(int& left, int& right, int& steering, int& configuration);
  // The slopes the machine sent (the no-value marker when stale or never received).
  virtual double GetCrossSlope();
  virtual double GetMainSlope();
  virtual void SetBothElevsBadIfOneElevBad(bool on);
  // Stopped when the steering or the machine is stopped.
  virtual void GetDiagnosticData(double& velocity, bool& stopped, bool& reversing);
  virtual bool SendLeftElevationPacket();
  virtual bool SendRightElevationPacket();

  double RadiusMultiplier() const { return m_radiusMultiplier.load(); }
  void SetRadiusMultiplier(double v) { m_radiusMultiplier = v; }
  double XTrackMultiplier() const { return m_crossTrackMultiplier.load(); }
  void SetXTrackMultiplier(double v) { m_crossTrackMultiplier = v; }
  double RearErrorToFrontMultiplier() const { return m_rearToFront.load(); }
  void SetRearErrorToFrontMultiplier(double v) { m_rearToFront = v; }
  double ElevationRange() const { return m_elevationRange.load(); }
  void SetElevationRange(double v) { m_elevationRange = v; }
  double PositionRange() const { return m_positionRange.load(); }
  void SetPositionRange(double v) { m_positionRange = v; }
  double TiltRange() const { return m_tiltRange.load(); }
  void SetTiltRange(double v) { m_tiltRange = v; }

  // A real clamped to -9999..9999 and truncated toward zero (not a number gives 0).
  static int Word(double value);

protected:
  void HandlePacket(tagCAN_PACKET& packet) override;
  DWORD Now() const;

private:
  // Sets or clears `bits` of status byte `byte` (6 or 7) of a side's frame.
  void SetStatusBits(size_t frame, int byte, BYTE bits, bool on);
  // The side (0 or 1) of a position that names one, else -1.
  static int Side(ImplementControlPosition position);
  void SetSlope(ImplementControlPosition position, double slope, int byte, BYTE notSetBit);
  // The counting rule of a left slope command against its received value.
  static void StaleStep(std::atomic<int>& count, std::atomic<double>& value);
  bool WriteFrame(size_t frame);
  void FillRecord(XMLVolvo& record) const;

  can_frames::CanFrameSet m_frames{FRAME_COUNT};
  const CSensorClock* m_clock;
  CNumericKeypad* m_keypad = nullptr;
  CVolvoDiagnosticsDlg* m_page = nullptr;
  std::atomic<int> m_menuId{0};
  std::atomic<double> m_velocity;
  std::atomic<bool> m_reversing{false};
  std::atomic<double> m_receivedCrossSlope;
  std::atomic<double> m_receivedMainSlope;
  std::atomic<int> m_crossSlopeCommands{0};
  std::atomic<int> m_mainSlopeCommands{0};
  std::atomic<double> m_radiusMultiplier{1.0};
  std::atomic<double> m_crossTrackMultiplier{1.0};
  std::atomic<double> m_radiusForwardPosition;
  std::atomic<double> m_rearToFront{0.0};
  std::atomic<double> m_azimuthForwardPosition{0.0};
  std::atomic<double> m_elevationRange{0.2};
  std::atomic<double> m_positionRange{0.5};
  std::atomic<double> m_tiltRange{0.199338};

  // ---- under m_stateLock ----
  mutable std::mutex m_stateLock;
  bool m_bothBadIfOneBad = false;
  bool m_stopped = false;
  bool m_steeringStopped = false;
  bool m_3DSensorOK[2] = {true, true};
  bool m_pzGPSOn[2] = {true, true};
  bool m_pzGPSTimedOut[2] = {false, false};
  DWORD m_pzGPSLossTime[2] = {0, 0};
  DWORD m_nopzTimeout = 2000;
  int m_lastGoodRadius[2] = {0, 0};
  double m_rearContribution = 0.0;
  int m_lastElevationWord[2] = {0, 0};
  double m_lastCrossTrack[2] = {0.0, 0.0};
  int m_configurationCounter = 0;
};
