// CNavitronic: the serial link (9600 baud) to an outside paver controller, the Navitronic
// steering and levelling system. Every control cycle the paver model hands it the screed cross
// slope or the side elevation corrections, the velocity, the steering radius, the cross-track
// error and the table extension widths; at a lower rate the distances from the 3D sensor to the
// two screed sides with the stationing. They are packed into a 17-byte cyclic packet and a
// 13-byte single packet, which a writer thread writes; a reader thread takes the controller's
// status packets (12 to 17 bytes), feeds three slope sensors (left main, right main, cross) and
// keeps the decoded values for the diagnostics page.
//
// Packets on the line: the header's high nibble is the length minus 2, its low nibble the type
// (1 cyclic, 2 single, 4 status); the last byte is 0xFF; values are big-endian.
//
// Threads: the machine model's thread (setters and sends), the UI thread (menus, diagnostics),
// the reader and the writer. The cyclic lock guards the cyclic packet being built, the pending
// one and the machine-model state; the single lock the two single packets and what was last
// sent in them; the receive lock what the reader decoded. No two of them are held at once. The
// writer writes only the latest pending packet of each kind, a single one before a cyclic one.
#pragma once

#include "dovrel/machine_controllers/LinkThreads.h"

#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/sensor/SlopeControlInterface.h"
#include "platform/base/WinTypes.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class CCommsAbstractionLayer;
class CNumericKeypad;
class CNavitronicDiagnosticsDlg;
class CSensorClock;
class CSlopeSensor;
class CWinThread;
struct XMLComms;
struct XMLNavitronic;

// Cuts the controller's byte stream into status packets. The buffer holds at most kCapacity
// bytes; a packet starts at a status header (type 4, length 12 to 17) and must end in 0xFF.
// A complete packet that does not end in 0xFF is not delivered: its header byte alone is dropped
// and the search for the next header starts right behind it, so a good packet that began inside
// the broken one is still found. Bytes that cannot start a status packet are skipped one by one.
class CNavitronicStatusReader {
public:
  static constexpr std::size_t kCapacity = 100;
  enum Step { STEP_DELIVERED, STEP_DROPPED };

  // Whether `header` can start a status packet.
  static bool IsStatusHeader(BYTE header) { return (header & 0x0F) == 4 && header >= 0xA0; }

  // Where the next read goes and how much it may bring.
  BYTE* Space() { return m_buffer + m_count; }
  std::size_t Room() const { return kCapacity - m_count; }
  // `count` bytes were read into Space(); no more than Room() are taken.
  void Added(std::size_t count);
  // Copies what fits of `data`; how many bytes were taken.
  std::size_t Append(const BYTE* data, std::size_t size);
  void Clear() { m_count = 0; }

  std::size_t Count() const { return m_count; }
  // 1 while empty, else the length the first byte announces.
  std::size_t Expected() const { return m_count == 0 ? 1 : static_cast<std::size_t>(m_buffer[0] >> 4) + 2; }
  bool Complete() const { return m_count > 0 && m_count >= Expected(); }
  // With a complete buffer: hands the packet at the start to `deliver` and removes it, or drops
  // what cannot be a packet up to the next header.
  Step Next(const std::function<void(const BYTE*, int)>& deliver);

private:
  void Drop(std::size_t count);
  void SkipToHeader();

  BYTE m_buffer[kCapacity]{};
  std::size_t m_count = 0;
};

class CNavitronic : public CImplementControlInterface,
                    public CSteeringControlInterface,
                    public CSlopeControlInterface {
public:
  static constexpr UINT IDS_NAVITRONIC = 15572;
  static constexpr UINT IDS_SET_STEERING_OFFSET = 16029;
  static constexpr int kCyclicLength = 17;
  static constexpr int kSingleLength = 13;
  static constexpr BYTE kCyclicHeader = 0xF1;
  static constexpr BYTE kSingleHeader = 0xB2;
  // A 3D sensor reported bad counts as good this long.
  static constexpr DWORD k3DSensorGraceMs = 1000;
  // The radius that marks a straight line.
  static constexpr double kStraight = 2e100;
  // What a diagnostic double reads before anything was received or sent.
  static constexpr double kNotYet = 2e-308;
  static constexpr int kNotYetInt = 0x7FFFFFFF;
  static constexpr std::size_t kTraceLines = CBoundedTraces::kLines;

  enum NavitronicErrorState : int {
    ERROR_STATE_NONE = 0,
    ERROR_STATE_PRISMA = 1,
    ERROR_STATE_PZGPS_TIMEOUT = 2,
    ERROR_STATE_3 = 3,
    ERROR_STATE_4 = 4,
    ERROR_STATE_3D_SENSOR = 5,
  };

  // The waits of the link, each defaulting to the controller's value; a test sets them to
  // milliseconds.
  struct Timing {
    DWORD readPauseMs = 20;   // after an empty or failed read and after the buffer emptied
    int readTimeOutMs = 1000; // the argument of every read (the port's time-outs bound it)
    DWORD joinLimitMs = 5000; // CloseComms waits this long for each thread before closing the port
  };

  // Builds the transport, the slope sensors (on the machine file), events and locks; opens nothing.
  explicit CNavitronic(CXMLMachineFile& file);
  // Closes the link when the owner has not.
  ~CNavitronic() override;
  CNavitronic(const CNavitronic&) = delete;
  CNavitronic& operator=(const CNavitronic&) = delete;

  static CString StaticIdentifier() { return L"Navitronic"; }
  // The clock of the pzGPS hold and the 3D-sensor grace; the system's by default. Set before use.
  void SetClock(const CSensorClock& clock) { m_clock.store(&clock); }
  // Set before OpenComms.
  void SetTiming(const Timing& timing) { m_timing = timing; }

  // ---- CControlInterface ----
  bool OpenComms() override;
  bool CloseComms() override;
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return IDS_NAVITRONIC; }
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT arg, UINT& result) override;
  bool EndMenuRequest(UINT id, int result, bool& changed) override;
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet) override;
  void EndDiagnostics() override;

  // ---- CImplementControlInterface ----
  void SetImplementCrossSlope(ImplementControlPosition position, double slope, bool flag) override;
  void SetImplementMainSlope(ImplementControlPosition, double, bool) override {}
  void SetImplementElevation(ImplementControlPosition position, double elevation, bool flag) override;
  void SetTableExtension(ImplementControlPosition position, double extension) override;
  bool GetTableExtension(ImplementControlPosition position, double& extension, bool& flagA,
                         bool& flagB) override;
  // In seconds.
  void SetNopzTimeout(DWORD seconds) override;
  // In seconds.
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
  void SetWorkingWindow(double) override {}
  void SetWorkingWindowTimeout(int) override {}
  double WorkingWindow() override { return 0.0; }
  bool FrontAndRearControl() override { return false; }
  void SetStopped(bool) override {}
  void SetUseElevationControl(bool use) override;
  void SendElevationData() override;
  void SendElevationStopPacket() override {}

  // ---- own operations of the paver model and the pages ----
  virtual bool EnableSlopeControl(bool) { return true; }
  virtual unsigned char GetLastNavitronicErrorCode() { return 0; }
  virtual unsigned char GetLastPaverFlags() { return 0; }
  // The last status byte was not 6 and the port delivers data.
  virtual bool PCCommsOK();
  // The last status byte was not 1.
  virtual bool NiveltronicCommsOK();
  virtual void SetMixedMode(bool first, bool second);
  virtual bool IsSingleSensor();
  // Copies of what was received and sent (see the member comments for units).
  virtual void GetDiagnostics(int& statusPackets, int& statusHeader, double& crossSlope,
                              double& leftMainSlope, double& leftExtension, double& statusByte10,
                              double& rightMainSlope, double& rightExtension, double& statusByte11,
                              int& status, int& extensionState, int& cyclicPackets, int& cyclicHeader,
                              int& velocityRaw, double& singleSensorValue, double& twoSensorValue,
                              double& rightElevation, double& radius, double& crossTrack, double& leftTable,
                              double& rightTable, int& errorCode, int& singlePackets, int& singleHeader,
                              int& steeringOffset, double& stationing, double& leftDistance,
                              double& rightDistance, int& sensorMode, bool& singleSensor);
  // Records the single-sensor flag; false while the link is not open, else fills and queues the
  // single packet.
  bool SendSingleData(double leftDistance, double rightDistance, double stationing, bool singleSensor);

  // ---- CSteeringControlInterface ----
  void SetCrossTrackError(SteeringControlPosition position, double error) override;
  void SetLegAngle(SteeringControlPosition, double) override {}
  void SetLeftAndRightRadii(double, double) override {}
  void SetSteerRadius(SteeringControlPosition position, double radius) override;
  void SetVelocity(double velocity) override;
  void SetSteeringStopped(bool) override {}
  void SetReversing(bool) override {}
  void SetStationing(SteeringControlPosition, double) override {}
  double RadiusForwardPosition() override { return 0.0; }
  void SetRadiusForwardPosition(double) override {}
  void SetUseSteeringControl(bool use) override;
  void SendSteeringData() override;
  void SendSteeringStopPacket() override {}
  void SetSteeringWorkingWindow(double) override {}
  void SetSteeringWorkingWindowTimeout(int) override {}

  // ---- CSlopeControlInterface ----
  CSlopeSensor* GetSlopeSensor(SlopeSensorAxis axis, CString name, SlopeSensorMountPoint mount) override;
  void ReleaseSlopeSensor(SlopeSensorAxis, CString, SlopeSensorMountPoint) override {}
  void GetSlopeSensors(std::vector<CSlopeSensor*>& out) override;
  void SetSlopeOffset(CSlopeSensor* sensor, double offset) override;
  double GetSlopeOffset(CSlopeSensor* sensor, bool flag) override;

  // The newest lines of the link's debugger output.
  std::vector<std::string> Traces() const;

protected:
  void SetpzErrorState();
  void SetErrorState(NavitronicErrorState state);
  // Copies the cyclic packet being built into the pending one and wakes the writer.
  void SendCyclicTxPacket();
  // Decodes one status packet.
  void NewCyclicRxPacket(const unsigned char* bytes, int length);
  // Copy the pending packet into `buffer` for the writer; `length` 0 when `size` cannot hold it.
  void GetCyclicTxPacket(unsigned char* buffer, int size, int& length);
  void GetSingleTxPacket(unsigned char* buffer, int size, int& length);
  // The cyclic packet being built, as the machine model left it.
  std::array<BYTE, kCyclicLength> CyclicPacket() const;
  std::array<BYTE, kSingleLength> SinglePacket() const;

private:
  enum Sensor : int { LEFT_MAIN = 0, RIGHT_MAIN = 1, CROSS = 2 };

  static UINT ReadThreadProc(LPVOID self);
  static UINT WriteThreadProc(LPVOID self);
  void ReadLoop();
  void WriteLoop();
  DWORD Now() const;
  void Pause();
  void Trace(const std::string& line) const;
  // Waits for a worker thread within the join limit; one that did not end is logged, and waited
  // for again once the port is closed (which ends its transfer).
  // Under m_cyclicLock: a signed 16-bit field of the cyclic packet.
  void PutCyclic(int at, int value);
  // Under m_cyclicLock.
  void SetErrorStateLocked(NavitronicErrorState state);
  // Under m_cyclicLock: copies the packet being built into the pending one and decodes the copies
  // the page shows; the caller then wakes the writer.
  void QueueCyclicLocked();
  // Under m_cyclicLock: true when it queued the cyclic packet (a 3D sensor failed).
  bool SetpzErrorStateLocked();
  int SensorIndex(CSlopeSensor* sensor) const;
  void FeedSensor(Sensor sensor, double slope);

  std::atomic<const CSensorClock*> m_clock;
  Timing m_timing;
  CCommsAbstractionLayer* m_comms = nullptr;
  std::array<CSlopeSensor*, 3> m_slopeSensors{};
  // Single-ready, cyclic-ready (auto-reset) and stop (manual-reset: both threads see it).
  HANDLE m_singleReady = nullptr;
  HANDLE m_cyclicReady = nullptr;
  std::mutex m_openLock; // OpenComms and CloseComms
  CLinkThreads m_threads; // the reader and the writer, their stop flag and event

  // ---- under m_cyclicLock ----
  mutable std::mutex m_cyclicLock;
  std::array<BYTE, kCyclicLength> m_cyclic{};
  std::array<BYTE, kCyclicLength> m_pendingCyclic{};
  bool m_pzGPSOn[2] = {true, true};
  bool m_3DOK[2] = {true, true};
  bool m_pzTimedOut[2] = {false, false};
  DWORD m_nopzTimeoutMs = 1000;
  bool m_useElevationControl = true;
  bool m_useSteeringControl = true;
  DWORD m_pzLostTick[2] = {0, 0};
  DWORD m_3DFailureTick[2] = {0, 0};
  bool m_mixedFirst = false;
  bool m_mixedSecond = false;
  // What the cyclic packet carried when it was last queued.
  int m_sentCyclicHeader = kNotYetInt;
  int m_sentVelocityRaw = kNotYetInt;
  double m_sentSingleSensorValue = kNotYet;
  double m_sentTwoSensorValue = kNotYet;
  double m_sentRightElevation = kNotYet;
  double m_sentRadius = kNotYet;
  double m_sentCrossTrack = kNotYet;
  double m_sentLeftTable = kNotYet;
  double m_sentRightTable = kNotYet;
  int m_sentErrorCode = kNotYetInt;

  // ---- under m_singleLock ----
  mutable std::mutex m_singleLock;
  std::array<BYTE, kSingleLength> m_single{};
  std::array<BYTE, kSingleLength> m_pendingSingle{};
  int m_steeringOffset = 0;
  int m_sentSingleHeader = kNotYetInt;
  int m_sentSensorMode = kNotYetInt;
  double m_sentStationing = kNotYet;
  double m_sentLeftDistance = kNotYet;
  double m_sentRightDistance = kNotYet;

  // ---- under m_receiveLock ----
  mutable std::mutex m_receiveLock;
  int m_statusHeader = kNotYetInt;
  double m_receivedCross = kNotYet; // sign inverted
  double m_receivedLeftMain = kNotYet;
  double m_receivedRightMain = kNotYet;
  double m_receivedLeftExtension = 0.0;
  double m_receivedRightExtension = 0.0;
  double m_statusByte10 = kNotYet;
  double m_statusByte11 = kNotYet;
  int m_statusByte = kNotYetInt;
  int m_extensionState = kNotYetInt;
  bool m_extensionFlags[4] = {false, false, false, false};

  std::atomic<bool> m_singleSensor{false};
  std::atomic<bool> m_niveltronicOK{true};
  std::atomic<bool> m_pcOK{true};
  std::atomic<BYTE> m_lastErrorSent{0};
  std::atomic<int> m_statusPackets{0};
  std::atomic<int> m_cyclicWritten{0};
  std::atomic<int> m_singleWritten{0};
  std::array<std::atomic<double>, 3> m_slopeOffset{};
  std::atomic<int> m_menuId{0};

  // What the cab menu opened, until its EndMenuRequest (UI thread).
  CNumericKeypad* m_keypad = nullptr;
  CNavitronicDiagnosticsDlg* m_page = nullptr; // the open diagnostics page, owned

  mutable CBoundedTraces m_traces;
};
