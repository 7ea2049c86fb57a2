// The three frames of the track-paver command protocol that the Park Bully and the G and Z
// controllers speak (29-bit identifiers at 250 kbit/s): four elevation commands, the front and rear
// steering commands and a stop frame, with the positioning checks of their two send cycles.
//
// A command is a centred word: the value truncated toward zero plus 465, limited to 265...665,
// little-endian; 465 (D1 01) is neutral. Short positioning losses hold the elevation commands at
// neutral (precision GPS for the pzGPS loss time-out, a 3D sensor for 2000 ms) and the steering
// commands at the last good bytes; longer ones send the stop frame before the elevation frame,
// and before the steering frame when the 3D sensors are lost.
//
// Threads: the machine model's thread patches and sends, the UI thread reads the bytes for a
// page. Each frame sits under its own lock (can_frames::CanFrameSet), the positioning flags, tick
// stamps and held bytes under the lock of this object, so no frame reaches the bus or a page half
// patched.
#pragma once

#include "dovrel/machine_controllers/CanFrameSet.h"

#include <functional>
#include <mutex>

struct XMLMultipliers;

namespace park_bully {

constexpr int kNeutral = 465;
constexpr int kCommandMin = 265;
constexpr int kCommandMax = 665;
constexpr DWORD k3DSensorGraceMs = 2000;

constexpr DWORD kElevationId = 0x18FF4008;
constexpr DWORD kSteeringId = 0x18FF4108;
constexpr DWORD kStopId = 0x18FF4208;

// The command word of `value`: truncated toward zero, plus 465, limited to 265..665; a value that
// is not a number gives neutral.
int Command(double value);

// The elevation word (0 to 3) a position writes: 3, 0, 4, 1 in that order; -1 for another.
int ElevationWord(int position);

class CommandFrames {
public:
  enum Frame : int { FRAME_ELEVATION = 0, FRAME_STEERING, FRAME_STOP, FRAME_COUNT };
  // Writes one frame to the bus; true when the adapter took it.
  using Write = std::function<bool(const tagCAN_PACKET&)>;

  // What the controller knows of its positioning when a cycle runs.
  struct Checks {
    bool usingpzGPS[2] = {false, false}; // the implement's two pzGPS use flags
    DWORD nopzTimeout = 2000;
    bool stopped = false;
    bool steeringStopped = false;
  };

  CommandFrames();
  CommandFrames(const CommandFrames&) = delete;
  CommandFrames& operator=(const CommandFrames&) = delete;

  // Positions 3, 0, 4, 1 (see ElevationWord); others are ignored.
  void SetElevationCommand(int position, int command);
  void SetSteeringCommand(bool front, int command);

  // Side 0 or 1; other sides are ignored.
  void Set3DSensorOK(int side, bool ok);
  void SetpzGPSOn(int side, bool on);
  bool SensorOK3D(int side) const;
  bool pzGPSOn(int side) const;
  // Every check counts as run out until its first good report (the link was just opened).
  void ClearStamps();

  // The elevation cycle at `now`: holds, stop frame when a check ran out, then the frame.
  void SendElevation(DWORD now, const Checks& checks, const Write& write);
  // The steering cycle at `now`.
  void SendSteering(DWORD now, const Checks& checks, const Write& write);
  // The stop frame; counted when the adapter took it.
  void SendStop(const Write& write);

  // The elevation data (neutral four times while `stopped`), then the steering frame's eight
  // bytes (the four it sends, four that stay 0).
  void Contents(BYTE out[16], bool stopped) const;
  int SentCount(Frame frame) const { return m_frames.SentCount(frame); }

private:
  can_frames::CanFrameSet m_frames{FRAME_COUNT};
  mutable std::mutex m_lock;
  bool m_3DOK[2] = {false, false};
  bool m_pzGPSOn[2] = {false, false};
  DWORD m_last3DOK[2] = {0, 0};
  DWORD m_lastpzGPS[2] = {0, 0};
  BYTE m_heldSteering[4] = {0xD1, 0x01, 0xD1, 0x01};
};

// The machine model's values and the tuning both controllers keep: multipliers and gains, the
// half track length, the pzGPS loss time-out, the cross-track errors (stored with the sign
// inverted), the leg angles (after the reversing sign change), the velocity and the three states.
// All under one lock: the machine thread sets the values while the UI thread tunes and reads.
class Tuning {
public:
  enum Multiplier : int { ELEVATION = 0, CROSS_TRACK = 1, STEERING = 2 };
  enum Gain : int { GAIN_ELEVATION = 0, GAIN_CROSS_TRACK = 1, GAIN_STEERING = 2 };
  // Front 0, rear 1.
  static constexpr int kFront = 0;
  static constexpr int kRear = 1;

  struct Values {
    double legAngle[2] = {0.0, 0.0};
    double crossTrack[2] = {0.0, 0.0};
    double velocity = 0.0;
    bool stopped = false, steeringStopped = false, reversing = false;
    DWORD nopzTimeout = 0;
  };

  // Kept as reals, handed out truncated into an int.
  int MultiplierOf(Multiplier kind, int side) const;
  void SetMultiplier(Multiplier kind, int side, int value);
  double GainOf(Gain kind, int side) const;
  void SetGain(Gain kind, int side, double value);
  // The whole track length; half of it is kept.
  double TrackLength() const;
  void SetTrackLength(double length);
  DWORD NopzTimeout() const;
  void SetNopzTimeout(DWORD ms);

  // The command word of an elevation correction at a position (3 and 4 front, 0 and 1 rear):
  // error x multiplier x gain; -1 for a position without a word.
  int ElevationCommand(int position, double error) const;
  // Steering position 4 front, 5 rear; ignored otherwise.
  void SetCrossTrackError(int position, double error);
  // The leg angle (sign changed when reversing) is kept and the command formed from it and the
  // kept cross-track error: atan2(error, half track) x cross-track multiplier x gain + steering
  // multiplier x angle x gain. False for a position other than 4 and 5.
  bool SteeringCommand(int position, double angle, bool& front, int& command);
  void SetVelocity(double velocity);
  void SetStopped(bool stopped);
  void SetSteeringStopped(bool stopped);
  void SetReversing(bool reversing);
  Values Snapshot() const;

  // The multiplier and gain children of the record (the in-radius gains are not used).
  void ToRecord(XMLMultipliers& m, bool gains) const;
  void FromRecord(const XMLMultipliers& m, bool gains);
  void ToRecord(DWORD& nopzTimeout, double& halfTrackLength) const;
  void FromRecord(DWORD nopzTimeout, double halfTrackLength);

private:
  mutable std::mutex m_lock;
  double m_multiplier[3][2] = {{3000.0, 3000.0}, {1350.0, 1350.0}, {900.0, 900.0}};
  double m_gain[3][2] = {{1.0, 1.0}, {1.0, 1.0}, {1.0, 1.0}};
  double m_halfTrackLength = 0.953;
  DWORD m_nopzTimeout = 2000;
  double m_crossTrack[2] = {0.0, 0.0};
  double m_legAngle[2] = {0.0, 0.0};
  double m_velocity = 2e-308; // no value yet
  bool m_stopped = false;
  bool m_steeringStopped = false;
  bool m_reversing = false;
};

} // namespace park_bully
