// CMoba: the CAN protocol of the outside Moba paver control system, shared by the controllers that
// talk to it (the Miller formless paver, the older Power Curber). It owns the six outgoing frames
// of the protocol -- all on one 11-bit identifier at 125 kbit/s, told apart by data byte 0 -- the
// send operations with their positioning checks, the positioning and status flags the derived
// controller feeds, and the views of the frames for the diagnostics pages.
//
// The derived controller fills the value bytes (elevation, slope, steering; signed 16-bit words
// limited to -29999..29999, high byte first in the control frames) and decides when to send; this
// class has no cycle of its own and sends nothing by itself. The sends are not rate-limited.
//
// Positioning checks of the control front frame: while pzGPS is lost on a side (and the check is
// asked for and its time-out is not 0) the elevation word of that side's frame is sent as 0 for
// the time-out, and while a 3D sensor is bad its side's word is sent as 0 for the 3D-sensor loss
// time; a check that has run out sets limited accuracy and the front frame is not sent at all
// (the error frame reports it). While a 3D sensor is bad within its grace the steering words
// (bytes 5-6) go out as last sent with both sensors good.
//
// Threads: the derived controller's setters and sends run on the machine model's thread (a
// second sending thread is serialised by the send lock), the link's receive thread hands frames
// to HandlePacket, and the pages read copies on the UI thread. Every frame has its own lock
// (can_frames::CanFrameSet): a patch, a send and a copy each hold it, so no frame reaches the
// bus or a page half patched. Flags are atomics; the time stamps and held bytes are guarded by
// the send lock, which is never taken while a frame lock is held.
#pragma once

#include "dovrel/can/HalvexCAN.h"
#include "dovrel/machine_controllers/CanFrameSet.h"

#include <atomic>
#include <mutex>
#include <vector>

class CSensorClock;
class CXMLMachineFile;

class CMoba : public CHalvexCAN {
public:
  // The six protocol frames.
  enum MobaFrame : int {
    MOBA_CONTROL_FRONT = 0,
    MOBA_CONTROL_REAR,
    MOBA_ELEVATION_THICKNESS,
    MOBA_ERROR,
    MOBA_INFO,
    MOBA_STATIONING,
    MOBA_FRAME_COUNT,
  };
  // The sides of the positioning flags: left goes with the control rear frame, right with the
  // control front frame.
  enum MobaSide : int { MOBA_LEFT = 0, MOBA_RIGHT = 1 };

  static constexpr DWORD kFrameId = 0x2D0;
  // The most a value word of the frames carries, either sign.
  static constexpr int kWordLimit = 29999;
  static constexpr DWORD kDefaultNopzTimeoutMs = 2000;
  static constexpr DWORD kDefault3DSensorLossMs = 2000;
  // The bytes of GetPacketContents: six blocks of eight (control rear, control front,
  // elevation/thickness, error, info, stationing).
  static constexpr size_t kContentsBytes = 48;
  // Bit 2 of byte 2 of the info and error frames.
  static constexpr BYTE kLimitedAccuracyBit = 0x04;

  // The file is not read here.
  explicit CMoba(CXMLMachineFile& file);
  // Closes the link. A derived controller whose HandlePacket uses its own members closes it in
  // its own destructor first.
  ~CMoba() override;
  CMoba(const CMoba&) = delete;
  CMoba& operator=(const CMoba&) = delete;

  // The clock of the positioning checks; the system's by default. Set before opening.
  void SetClock(const CSensorClock& clock) { m_clock = &clock; }

  // Unless limited accuracy, GPS off or fewer than five satellites holds: the station x 100 as a
  // little-endian IEEE single into bytes 1-4 of the stationing frame, which is sent.
  virtual void SetStationing(double station);
  virtual void SetGPSOn(bool on);
  virtual void Set5OrMoreSatellites(bool fiveOrMore);
  // Each stores its corner flag and refreshes the info frame's limited-accuracy bit.
  virtual void SetLeftCornerOfSorvikTx(bool at);
  virtual void SetRightCornerOfSorvikTx(bool at);
  // Byte 6 of the info frame: 1 in use, 2 not.
  virtual void SetLPSSystemInUse(bool inUse);
  // Bit 0 of byte 2 of the error frame.
  virtual void SetLPSTracking(bool tracking);
  // Radians; 2e-308 (no value) until the derived controller stores one.
  virtual double GetCrossSlope();
  virtual double GetMainSlope();
  // The 48 bytes (see kContentsBytes) of the frames as they stand; in the two control frames
  // bytes 1-2 read 0 while they would be sent as 0 (a 3D sensor bad, limited accuracy, GPS off,
  // fewer than five satellites, zero values).
  virtual void GetPacketContents(std::vector<unsigned char>& bytes);
  // Frames sent: control front, control rear, elevation/thickness, error, info, stationing.
  virtual void GetPacketCounts(int& controlFront, int& controlRear, int& elevationThickness, int& error,
                               int& info, int& stationing);
  // Copied into byte 7 of both control frames when they are sent.
  virtual void SetStateByte(unsigned char state);
  // The positioning checks (see the class comment), then the frame with the state byte; false
  // when a check ran out or the link refused it.
  virtual bool SendControlFrontPacket(bool checkpzGPS);
  // The hold of the steering words, zero values and the state byte; no pzGPS check.
  virtual bool SendControlRearPacket();
  virtual bool SendElevationThicknessPacket();
  // With bit 2 of byte 2 set while limited accuracy, GPS off or fewer than five satellites holds.
  virtual bool SendErrorPacket();
  virtual bool SendInfoPacket();
  virtual bool SendStationingPacket();

  // ---- views for the pages and the derived controller ----
  tagCAN_PACKET FrameCopy(MobaFrame frame) const { return m_frames.Copy(frame); }
  int SentCount(MobaFrame frame) const { return m_frames.SentCount(frame); }
  bool LimitedAccuracy() const { return m_limitedAccuracy.load(); }
  bool GPSOff() const { return m_gpsOff.load(); }
  bool FewerThanFiveSatellites() const { return m_fewerThanFive.load(); }
  // Limited accuracy, GPS off or fewer than five satellites.
  bool PositionDegraded() const { return LimitedAccuracy() || GPSOff() || FewerThanFiveSatellites(); }
  bool Moba3DSensorOK(MobaSide side) const { return m_3DGood[side].load(); }
  bool Both3DSensorsOK() const { return m_3DGood[MOBA_LEFT].load() && m_3DGood[MOBA_RIGHT].load(); }
  bool MobapzGPSOn(MobaSide side) const { return m_pzGPSOn[side].load(); }
  bool CornerOfSorvikTx(MobaSide side) const { return m_corner[side].load(); }
  bool ZeroValues() const { return m_zeroValues.load(); }
  bool HoldValues() const { return m_holdValues.load(); }
  unsigned char StateByte() const { return m_stateByte.load(); }
  DWORD MobaNopzTimeout() const { return m_nopzTimeout.load(); }
  DWORD Sensor3DLossTime() const { return m_3DLossTime.load(); }

  // A value as the frames carry it: truncated toward zero and limited to -29999..29999 (not a
  // number gives 0), so a large value saturates instead of wrapping its sign.
  static int ClampedWord(double value);

protected:
  // Decodes nothing: the protocol's requests to this side are not answered.
  void HandlePacket(tagCAN_PACKET& packet) override;

  // Bit 2 of byte 2 of the info frame: clear while pzGPS is on both sides and neither corner
  // flag is set, set otherwise.
  void SetLimitedAccuracy();

  // ---- what the derived controller feeds ----
  void SetMoba3DSensorOK(MobaSide side, bool ok) { m_3DGood[side] = ok; }
  // Stores the flag only; the caller refreshes the info frame with SetLimitedAccuracy.
  void SetMobapzGPSOn(MobaSide side, bool on) { m_pzGPSOn[side] = on; }
  // Bytes 1-2 of both control frames are sent as 0.
  void SetZeroValues(bool zero) { m_zeroValues = zero; }
  // Bytes 5-6 of both control frames are held at the bytes last sent.
  void SetHoldValues(bool hold) { m_holdValues = hold; }
  void SetMobaNopzTimeout(DWORD ms) { m_nopzTimeout = ms; }
  void Set3DSensorLossTime(DWORD ms) { m_3DLossTime = ms; }
  void SetCrossSlope(double radians) { m_crossSlope = radians; }
  void SetMainSlope(double radians) { m_mainSlope = radians; }
  // Every positioning check counts as run out until its first good report (the derived
  // controller's OpenComms).
  void ClearPositioningStamps();
  // Gives the six frames one identifier together (11-bit, flags 0).
  void SetFrameIdentifier(DWORD id);

  // Runs `edit` on a frame's eight data bytes under its lock.
  template <class Edit> void PatchFrame(MobaFrame frame, Edit&& edit) { m_frames.Patch(frame, edit); }
  // A clamped word (ClampedWord) at data[at], data[at + 1]: high byte first, or low byte first.
  void PutFrameWord(MobaFrame frame, int at, double value);
  void PutFrameWordLowFirst(MobaFrame frame, int at, double value);

  DWORD Now() const;

private:
  bool Send(MobaFrame frame);
  // Under m_sendLock: bytes 5-6 of a control frame against its held bytes.
  void HoldSteeringBytes(MobaFrame frame, BYTE held[2], bool restore);
  // Zero values and the state byte into a control frame, which is sent.
  bool SendControlFrame(MobaFrame frame);

  std::atomic<const CSensorClock*> m_clock;
  can_frames::CanFrameSet m_frames{MOBA_FRAME_COUNT};

  std::atomic<bool> m_pzGPSOn[2] = {false, false};
  std::atomic<bool> m_corner[2] = {false, false};
  std::atomic<bool> m_3DGood[2] = {false, false};
  std::atomic<bool> m_gpsOff{false};
  std::atomic<bool> m_fewerThanFive{false};
  std::atomic<bool> m_limitedAccuracy{false};
  std::atomic<bool> m_zeroValues{false};
  std::atomic<bool> m_holdValues{false};
  std::atomic<unsigned char> m_stateByte{0};
  std::atomic<DWORD> m_nopzTimeout{kDefaultNopzTimeoutMs};
  std::atomic<DWORD> m_3DLossTime{kDefault3DSensorLossMs};
  std::atomic<double> m_crossSlope;
  std::atomic<double> m_mainSlope;

  // ---- under m_sendLock ----
  std::mutex m_sendLock;
  DWORD m_last3DGood[2] = {0, 0};
  DWORD m_lastpzGPSOn[2] = {0, 0};
  BYTE m_heldFront[2] = {0, 0};
  BYTE m_heldRear[2] = {0, 0};
};
