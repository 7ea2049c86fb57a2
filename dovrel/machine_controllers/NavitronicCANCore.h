// What the two CAN paver controllers of the Navitronic family share (the steering and levelling
// CNavitronicCAN and the levelling-only CNiveltronic3D): their four prepared 8-byte frames, the
// scalings and clamps of every field, the pzGPS hold and the 3D-sensor grace, the error code with
// its pass through 0, the alternation of the stationing and status frames, the decoding of the
// received frames into three slope sensors and two 2D elevation sensors, and the 56 bytes and
// seven counters kept for the diagnostics page. The controllers' common base (CNavitronicCANBase)
// owns one core and forwards the interface operations to it; built without steering, the core
// ignores the steering operations.
//
// Threads: the machine model's thread calls the setters and sends, the link's receive thread
// HandlePacket, the UI thread the menus and the page's readers. Settings and machine-model state
// sit under the state lock; each frame sits under its own lock (can_frames::CanFrameSet), taken
// inside the state lock and never the other way round; received values and counters are atomics.
// The sensors take their own locks: they are called with no lock of the core held.
#pragma once

#include "dovrel/can/CanPacket.h"
#include "dovrel/machine_controllers/CanFrameSet.h"
#include "dovrel/slope/SlopeSensorTypes.h"
#include "pemrin/SensorMountPoint.h"

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

class C2DElevationControlInterface;
class C2DElevationSensor;
class CNavitronic2DSensor;
class CSensorClock;
class CSlopeControlInterface;
class CSlopeSensor;
struct XMLNavitronic;

namespace navitronic_can {

// Identifiers (11-bit).
constexpr DWORD kElevationId = 0x323;
constexpr DWORD kSteeringId = 0x223;
constexpr DWORD kStationingId = 0x243;
constexpr DWORD kStatusId = 0x263;
constexpr DWORD kExtensionsId = 0x1C3;
constexpr DWORD kSlopesId = 0x2C3;
constexpr DWORD kControllerStatusId = 0x3C3;

// The two toggle bytes of the status frames.
constexpr BYTE kToggleOn = 0x85;
constexpr BYTE kToggleOff = 0x05;

// How long a 3D sensor may be reported bad before the error code says so.
constexpr DWORD k3DSensorGraceMs = 1000;
// While the link is open the controller is heard from (its status, slopes and extensions) at
// least this often; a longer silence says its link to this system is down.
constexpr DWORD kControllerSilenceMs = 1000;

// The prepared outgoing frames.
enum Frame : int { FRAME_ELEVATION = 0, FRAME_STEERING, FRAME_STATIONING, FRAME_STATUS, FRAME_COUNT };
// The eight-byte blocks kept for the page: the four frames sent, then the three received.
enum Block : int {
  BLOCK_ELEVATION = 0,
  BLOCK_STEERING,
  BLOCK_STATIONING,
  BLOCK_STATUS,
  BLOCK_EXTENSIONS,
  BLOCK_SLOPES,
  BLOCK_CONTROLLER_STATUS,
  BLOCK_COUNT,
};
constexpr size_t kKeptBytes = 8 * BLOCK_COUNT;

// The controller's status codes (received frame 0x3C3, byte 1).
enum StatusCode : int {
  STATUS_NO_ERROR = 0,
  STATUS_LINK_NIVELTRONIC = 1,
  STATUS_WIDTH_MIN_LEFT = 2,
  STATUS_WIDTH_MAX_LEFT = 3,
  STATUS_WIDTH_MIN_RIGHT = 4,
  STATUS_WIDTH_MAX_RIGHT = 5,
  STATUS_LINK_PC = 6,
  STATUS_WIDTH_SENSOR_LEFT = 7,
  STATUS_WIDTH_SENSOR_RIGHT = 8,
};

// The error states of the machine model and the codes frame 0x263 carries for them.
constexpr int kErrorStates = 6;
constexpr BYTE kErrorCodes[kErrorStates] = {0, 2, 3, 6, 10, 11};
constexpr int kErrorStatePzGPSTimedOut = 2;
constexpr int kErrorState3DSensorFailed = 5;

class ControllerCore {
public:
  // Writes one frame to the link; true when it went out.
  using Writer = std::function<bool(const tagCAN_PACKET&)>;

  // `steering` false: the levelling-only controller (no steering frame, no table extensions,
  // no steering offset, frame 0x1C3 ignored). Mounting 0: 3D sensor on the left, 1 on the right,
  // 2 elsewhere.
  ControllerCore(const wchar_t* slopeSensorName, int mounting, bool steering);
  ~ControllerCore();
  ControllerCore(const ControllerCore&) = delete;
  ControllerCore& operator=(const ControllerCore&) = delete;

  // Tells the five sensors their controller.
  void Attach(CSlopeControlInterface* slopes, C2DElevationControlInterface* elevation);
  void SetWriter(Writer writer) { m_write = std::move(writer); }
  void SetClock(const CSensorClock& clock) { m_clock = &clock; }
  int Mounting() const { return m_mounting; }
  bool Steering() const { return m_steering; }

  // ---- implement ----
  void SetCrossSlope(double slope);
  void SetElevation(int position, double elevation);
  void SetTableExtension(int position, double extension);
  bool GetTableExtension(int position, double& extension, bool& flagA, bool& flagB);
  void SetNopzTimeoutSeconds(DWORD seconds);
  DWORD NopzTimeoutSeconds();
  void SetDualpzGPS(bool dual) { m_dualpzGPS = dual; }
  bool DualpzGPS() const { return m_dualpzGPS.load(); }
  void Set3DSensorOK(int position, bool ok);
  void SetpzGPSOn(int position, bool on);
  void SetUseElevationControl(bool use);
  void SendElevationData();
  void SetRamPrismDistances(double left, double right);
  // The controller's own report (status frame), and while the link is open, a frame from it
  // within kControllerSilenceMs.
  bool PCCommsOK() const;
  // While the link is open: a frame from the controller within kControllerSilenceMs (closed,
  // true).
  bool ControllerHeard() const;
  bool NiveltronicCommsOK() const { return m_niveltronicLinkOK.load(); }
  // The error code frame 0x263 carries now.
  BYTE LastErrorCode();

  // ---- steering ----
  void SetCrossTrackError(int position, double error);
  void SetSteerRadius(double radius);
  void SetVelocity(double velocity);
  void SetStationing(double station);
  void SetUseSteeringControl(bool use);
  void SendSteeringData();
  int SteeringOffset();
  // Stored and written into frame 0x243; it goes out with that frame's next send.
  void SetSteeringOffset(int millivolts);

  // ---- received frames (the link's receive thread) ----
  void HandlePacket(const tagCAN_PACKET& packet);
  // The link opened (the controller's silence counts from now) or closed (it counts no more).
  void LinkOpened();
  void LinkClosed() { m_listening = false; }

  // ---- sensors ----
  CSlopeSensor* GetSlopeSensor(SlopeSensorAxis axis, SlopeSensorMountPoint mount,
                               CSlopeControlInterface* owner);
  void GetSlopeSensors(std::vector<CSlopeSensor*>& out);
  void SetSlopeOffset(CSlopeSensor* sensor, double offset);
  double GetSlopeOffset(CSlopeSensor* sensor);
  C2DElevationSensor* GetElevationSensor(SensorMountPoint mount);
  void GetElevationSensors(std::vector<C2DElevationSensor*>& out);

  // ---- diagnostics ----
  void GetPacketContents(BYTE* bytes) const { m_kept.CopyAll(bytes); }
  int SentCount(Frame frame) const { return m_frames.SentCount(frame); }
  // 0 for 0x1C3, 1 for 0x2C3, 2 for 0x3C3.
  int ReceivedCount(int index) const { return m_received.at(index).load(); }

  // ---- machine file ----
  void ToRecord(XMLNavitronic& record);
  void FromRecord(const XMLNavitronic& record);

private:
  enum Slope : int { LEFT_MAIN = 0, RIGHT_MAIN = 1, CROSS = 2 };

  DWORD Now() const;
  // Writes the frame as it stands; on success keeps its bytes in `block`.
  bool Send(Frame frame, Block block);
  // Under m_lock: the error state from the 3D and pzGPS flags, written into frame 0x263.
  void UpdateErrorState();
  // Under m_lock.
  void SetErrorState(int state);
  void NewSlope(Slope slope, double ratio);
  // Each send cycle: every slope sensor invalid while the controller is not heard.
  void MarkSilentSlopes();

  const CSensorClock* m_clock;
  Writer m_write;
  const int m_mounting;
  const bool m_steering;
  can_frames::CanFrameSet m_frames{FRAME_COUNT};
  can_frames::KeptBlocks<BLOCK_COUNT> m_kept;
  std::array<std::atomic<int>, 3> m_received{};

  // ---- under m_lock ----
  std::mutex m_lock;
  bool m_pzGPSOn[2] = {true, true};
  bool m_3DOK[2] = {true, true};
  bool m_pzGPSTimedOut[2] = {false, false};
  DWORD m_nopzTimeoutMs = 1000;
  bool m_useElevationControl = true;
  bool m_useSteeringControl = true;
  DWORD m_pzGPSLostTick[2] = {0, 0};
  bool m_3DFailing[2] = {false, false};
  DWORD m_3DFailureTick[2] = {0, 0};
  BYTE m_lastErrorCode = 0;
  int m_steeringOffset = 0;
  // The first SetRamPrismDistances sends the status frame, so the controller has the error code
  // and the mounting before anything else.
  bool m_sendStationingNext = false;

  // ---- received (the receive thread writes, the others read) ----
  std::atomic<bool> m_niveltronicLinkOK{true};
  std::atomic<bool> m_pcLinkOK{true};
  std::atomic<bool> m_widthLeftOK{false};
  std::atomic<bool> m_widthRightOK{false};
  std::atomic<BYTE> m_statusBits{0};
  std::atomic<int> m_statusCode{-1};
  std::atomic<bool> m_extensionsSeen{false};
  std::atomic<double> m_extension[2] = {3.0, 3.0};
  std::atomic<bool> m_dualpzGPS{false};
  std::atomic<bool> m_listening{false};
  std::atomic<DWORD> m_lastHeardTick{0};

  std::array<std::atomic<double>, 3> m_slopeOffset{};
  std::array<CSlopeSensor*, 3> m_slopeSensors{};
  std::mutex m_elevationLookupLock;
  std::array<CNavitronic2DSensor*, 2> m_elevationSensors{};
};

} // namespace navitronic_can
