/*
 * Turns elevation and steering corrections into command words, keeps them in prepared CAN frames
 * and sends those frames on two cycles that first check the positioning. Tuning does the
 * arithmetic and CommandFrames holds the bytes; neither calls the other, so a caller takes a
 * command from the first and stores it with the second. Storing a command sends nothing: it goes
 * out with the next SendElevation or SendSteering. The cycles are linked through the 3D sensor
 * stamps, which SendElevation renews and SendSteering only reads, so the steering check depends on
 * the elevation cycle running too.
 */
#include "dovrel/machine_controllers/ParkBullyFrames.h"

#include "dovrel/can/ControllerValues.h"
#include "pemrin/machinefile/XMLControllerSettings.h"

#include <climits>
#include <cmath>

#include <cstring>

namespace park_bully {

namespace {

constexpr BYTE kNeutralLow = 0xD1;
constexpr BYTE kNeutralHigh = 0x01;

// Counts in words, not bytes: `words` = 2 fills four bytes from `at`.
void Neutral(BYTE* at, int words)
{
  for (int i = 0; i < words; ++i) {
    at[2 * i] = kNeutralLow;
    at[2 * i + 1] = kNeutralHigh;
  }
}

bool ValidSide(int side)
{
  return side == 0 || side == 1;
}

} // namespace

// The correction may span -200 to 200 around neutral. For example 150.0 gives 615, while 300.0 is
// limited to 200 and gives 665.
int Command(double value)
{
  // Clamped before it is narrowed: a huge correction saturates instead of wrapping to the other
  // end of the range (which would drive a leg the wrong way).
  return controller_values::ClampedInt(value, kCommandMin - kNeutral, kCommandMax - kNeutral) + kNeutral;
}

// The word number is also the byte offset divided by two: position 4 is word 2, bytes 4 and 5 of
// the elevation frame. The -1 result must be tested before it is used as an offset.
int ElevationWord(int position)
{
  switch (position) {
  case 3:
    return 0;
  case 0:
    return 1;
  case 4:
    return 2;
  case 1:
    return 3;
  default:
    return -1;
  }
}

// Elevation and steering start at neutral, so a cycle that runs before the first command is stored
// sends neutral words.
CommandFrames::CommandFrames()
{
  constexpr BYTE n0 = kNeutralLow, n1 = kNeutralHigh;
  m_frames.Prepare(FRAME_ELEVATION, kElevationId, CAN_FLAG_EXTENDED, {n0, n1, n0, n1, n0, n1, n0, n1});
  m_frames.Prepare(FRAME_STEERING, kSteeringId, CAN_FLAG_EXTENDED, {n0, n1, n0, n1});
  m_frames.SetLength(FRAME_STEERING, 4);
  m_frames.Prepare(FRAME_STOP, kStopId, CAN_FLAG_EXTENDED, {0x01, 0x00});
  m_frames.SetLength(FRAME_STOP, 2);
}

void CommandFrames::SetElevationCommand(int position, int command)
{
  const int word = ElevationWord(position);
  if (word < 0)
    return;
  // The word is written inside Patch so that both its bytes change under the frame's lock.
  m_frames.Patch(FRAME_ELEVATION, [&](BYTE* data) { controller_values::PutInt16(data + 2 * word, command); });
}

void CommandFrames::SetSteeringCommand(bool front, int command)
{
  m_frames.Patch(FRAME_STEERING,
                 [&](BYTE* data) { controller_values::PutInt16(data + (front ? 0 : 2), command); });
}

// Only the flag changes here. The matching time stamp is renewed by SendElevation when it sees the
// flag set, so a loss is timed from the last good elevation cycle, not from this call.
void CommandFrames::Set3DSensorOK(int side, bool ok)
{
  if (!ValidSide(side))
    return;
  std::lock_guard hold(m_lock);
  m_3DOK[side] = ok;
}

void CommandFrames::SetpzGPSOn(int side, bool on)
{
  if (!ValidSide(side))
    return;
  std::lock_guard hold(m_lock);
  m_pzGPSOn[side] = on;
}

bool CommandFrames::SensorOK3D(int side) const
{
  if (!ValidSide(side))
    return false;
  std::lock_guard hold(m_lock);
  return m_3DOK[side];
}

bool CommandFrames::pzGPSOn(int side) const
{
  if (!ValidSide(side))
    return false;
  std::lock_guard hold(m_lock);
  return m_pzGPSOn[side];
}

// The flags stay as they are, so a side still reported good is stamped again by the next
// SendElevation.
void CommandFrames::ClearStamps()
{
  std::lock_guard hold(m_lock);
  m_last3DOK[0] = m_last3DOK[1] = 0;
  m_lastpzGPS[0] = m_lastpzGPS[1] = 0;
}

void CommandFrames::SendStop(const Write& write)
{
  m_frames.SendNow(FRAME_STOP, write);
}

// Ages are unsigned differences, so they survive the tick counter's wrap: a stamp of 0xFFFFFF00
// and a `now` of 500 give 756 ms.
void CommandFrames::SendElevation(DWORD now, const Checks& checks, const Write& write)
{
  bool error = false;
  bool hold[2] = {false, false};
  {
    std::lock_guard lock(m_lock);
    for (int side = 0; side < 2; ++side) {
      // A loss counts only when the implement uses that receiver and the time-out is not 0;
      // otherwise the stamp is renewed, so a later loss gets its full time. With a time-out of
      // 2000 and a last stamp of 10000, a cycle at 11999 holds the side and one at 12000 reports
      // the error.
      if (!m_pzGPSOn[side] && checks.nopzTimeout != 0 && checks.usingpzGPS[side]) {
        if (now - m_lastpzGPS[side] < checks.nopzTimeout)
          hold[side] = true;
        else
          error = true;
      } else {
        m_lastpzGPS[side] = now;
      }
    }
    for (int side = 0; side < 2; ++side) {
      if (m_3DOK[side])
        m_last3DOK[side] = now;
      else if (now - m_last3DOK[side] < k3DSensorGraceMs)
        hold[side] = true;
      else
        error = true;
    }
  }
  // Side 0 is words 0 and 1 (positions 3 and 0), side 1 words 2 and 3 (positions 4 and 1).
  m_frames.Patch(FRAME_ELEVATION, [&](BYTE* data) {
    // This overwrites the stored commands, so the words remain neutral after the hold ends until
    // SetElevationCommand writes them again.
    if (hold[0] || checks.stopped)
      Neutral(data, 2);
    if (hold[1] || checks.stopped)
      Neutral(data + 4, 2);
  });
  if (error)
    SendStop(write);
  m_frames.SendNow(FRAME_ELEVATION, write);
}

// One frame carries both steering words, so losing either 3D sensor affects front and rear
// together. The pzGPS state plays no part here.
void CommandFrames::SendSteering(DWORD now, const Checks& checks, const Write& write)
{
  bool stop = false;
  {
    std::lock_guard lock(m_lock);
    bool useHeld = false;
    bool keep = false;
    if (m_3DOK[0] && m_3DOK[1]) {
      // While steering is stopped, the held bytes replace whatever SetSteeringCommand stored
      // since, and they are not renewed, so the last commands from before the stop keep going out.
      if (checks.steeringStopped)
        useHeld = true; // the commands freeze
      else
        keep = true;
    } else if (now - m_last3DOK[0] < k3DSensorGraceMs && now - m_last3DOK[1] < k3DSensorGraceMs) {
      useHeld = true;
    } else {
      stop = true; // the frame then goes out with the commands it holds
    }
    // The frame's lock is taken while m_lock is held, because the held bytes belong to m_lock. A
    // Patch callback elsewhere must therefore not take m_lock, or the two orders could deadlock.
    m_frames.Patch(FRAME_STEERING, [&](BYTE* data) {
      if (useHeld)
        std::memcpy(data, m_heldSteering, 4);
      else if (keep)
        std::memcpy(m_heldSteering, data, 4);
    });
  }
  if (stop)
    SendStop(write);
  m_frames.SendNow(FRAME_STEERING, write);
}

void CommandFrames::Contents(BYTE out[16], bool stopped) const
{
  m_frames.CopyData(FRAME_ELEVATION, out);
  // Must follow the copy, which would otherwise overwrite it. Only the caller's buffer becomes
  // neutral; the stored frame keeps its commands.
  if (stopped)
    Neutral(out, 4);
  m_frames.CopyData(FRAME_STEERING, out + 8);
}

// ---- Tuning ----

int Tuning::MultiplierOf(Multiplier kind, int side) const
{
  std::lock_guard hold(m_lock);
  // `side & 1` keeps the index inside the two-element row for whatever side is passed.
  return controller_values::ClampedInt(m_multiplier[kind][side & 1], INT_MIN, INT_MAX);
}

void Tuning::SetMultiplier(Multiplier kind, int side, int value)
{
  std::lock_guard hold(m_lock);
  m_multiplier[kind][side & 1] = value;
}

double Tuning::GainOf(Gain kind, int side) const
{
  std::lock_guard hold(m_lock);
  return m_gain[kind][side & 1];
}

void Tuning::SetGain(Gain kind, int side, double value)
{
  std::lock_guard hold(m_lock);
  m_gain[kind][side & 1] = value;
}

double Tuning::TrackLength() const
{
  std::lock_guard hold(m_lock);
  return m_halfTrackLength * 2.0;
}

void Tuning::SetTrackLength(double length)
{
  std::lock_guard hold(m_lock);
  m_halfTrackLength = length / 2.0;
}

DWORD Tuning::NopzTimeout() const
{
  std::lock_guard hold(m_lock);
  return m_nopzTimeout;
}

void Tuning::SetNopzTimeout(DWORD ms)
{
  std::lock_guard hold(m_lock);
  m_nopzTimeout = ms;
}

// With the default multiplier 3000 and gain 1, an error of 0.05 gives 150 and so the word 615; an
// error of 0.1 gives 300 and is limited to 665.
int Tuning::ElevationCommand(int position, double error) const
{
  if (ElevationWord(position) < 0)
    return -1;
  const int side = position == 3 || position == 4 ? kFront : kRear;
  std::lock_guard hold(m_lock);
  return Command(error * m_multiplier[ELEVATION][side] * m_gain[GAIN_ELEVATION][side]);
}

// The inverted sign is what SteeringCommand and Snapshot see. The value stays in use until the
// next call for that position.
void Tuning::SetCrossTrackError(int position, double error)
{
  if (position != 4 && position != 5)
    return;
  std::lock_guard hold(m_lock);
  m_crossTrack[position == 4 ? kFront : kRear] = -error;
}

// With the defaults, an error set as 0.0953 is kept as -0.0953; its arctangent over 0.953 is about
// -0.0997 rad, times 1350 about -134.55. An angle of 0.05 adds 45, so the sum -89.55 truncates to
// -89 and the word is 376. When reversing, only the angle term changes sign: -179.55 gives 286. On
// false, `front` and `command` are left untouched.
bool Tuning::SteeringCommand(int position, double angle, bool& front, int& command)
{
  if (position != 4 && position != 5)
    return false;
  const int i = position == 4 ? kFront : kRear;
  std::lock_guard hold(m_lock);
  const double a = m_reversing ? -angle : angle;
  m_legAngle[i] = a;
  const double v = std::atan2(m_crossTrack[i], m_halfTrackLength) * m_multiplier[CROSS_TRACK][i] *
                       m_gain[GAIN_CROSS_TRACK][i] +
                   m_multiplier[STEERING][i] * a * m_gain[GAIN_STEERING][i];
  front = i == kFront;
  command = Command(v);
  return true;
}

void Tuning::SetVelocity(double velocity)
{
  std::lock_guard hold(m_lock);
  m_velocity = velocity;
}

void Tuning::SetStopped(bool stopped)
{
  std::lock_guard hold(m_lock);
  m_stopped = stopped;
}

void Tuning::SetSteeringStopped(bool stopped)
{
  std::lock_guard hold(m_lock);
  m_steeringStopped = stopped;
}

void Tuning::SetReversing(bool reversing)
{
  std::lock_guard hold(m_lock);
  m_reversing = reversing;
}

// One lock covers the whole copy, so the values belong to the same moment.
Tuning::Values Tuning::Snapshot() const
{
  Values v;
  std::lock_guard hold(m_lock);
  for (int i = 0; i < 2; ++i) {
    v.legAngle[i] = m_legAngle[i];
    v.crossTrack[i] = m_crossTrack[i];
  }
  v.velocity = m_velocity;
  v.stopped = m_stopped;
  v.steeringStopped = m_steeringStopped;
  v.reversing = m_reversing;
  v.nopzTimeout = m_nopzTimeout;
  return v;
}

// Without `gains` the record's gain members keep what they held.
void Tuning::ToRecord(XMLMultipliers& m, bool gains) const
{
  std::lock_guard hold(m_lock);
  m.SteeringFront = m_multiplier[STEERING][kFront];
  m.SteeringRear = m_multiplier[STEERING][kRear];
  m.CrossTrackFront = m_multiplier[CROSS_TRACK][kFront];
  m.CrossTrackRear = m_multiplier[CROSS_TRACK][kRear];
  m.ElevationFront = m_multiplier[ELEVATION][kFront];
  m.ElevationRear = m_multiplier[ELEVATION][kRear];
  if (!gains)
    return;
  m.SteeringGainFront = m_gain[GAIN_STEERING][kFront];
  m.SteeringGainRear = m_gain[GAIN_STEERING][kRear];
  m.CrossTrackGainFront = m_gain[GAIN_CROSS_TRACK][kFront];
  m.CrossTrackGainRear = m_gain[GAIN_CROSS_TRACK][kRear];
  m.ElevationGainFront = m_gain[GAIN_ELEVATION][kFront];
  m.ElevationGainRear = m_gain[GAIN_ELEVATION][kRear];
}

// Without `gains` the current gains stay in force and only the multipliers are replaced.
void Tuning::FromRecord(const XMLMultipliers& m, bool gains)
{
  std::lock_guard hold(m_lock);
  m_multiplier[STEERING][kFront] = m.SteeringFront;
  m_multiplier[STEERING][kRear] = m.SteeringRear;
  m_multiplier[CROSS_TRACK][kFront] = m.CrossTrackFront;
  m_multiplier[CROSS_TRACK][kRear] = m.CrossTrackRear;
  m_multiplier[ELEVATION][kFront] = m.ElevationFront;
  m_multiplier[ELEVATION][kRear] = m.ElevationRear;
  if (!gains)
    return;
  m_gain[GAIN_STEERING][kFront] = m.SteeringGainFront;
  m_gain[GAIN_STEERING][kRear] = m.SteeringGainRear;
  m_gain[GAIN_CROSS_TRACK][kFront] = m.CrossTrackGainFront;
  m_gain[GAIN_CROSS_TRACK][kRear] = m.CrossTrackGainRear;
  m_gain[GAIN_ELEVATION][kFront] = m.ElevationGainFront;
  m_gain[GAIN_ELEVATION][kRear] = m.ElevationGainRear;
}

// This pair exchanges the half length, unlike TrackLength and SetTrackLength; mixing them would
// double or halve the geometry SteeringCommand uses.
void Tuning::ToRecord(DWORD& nopzTimeout, double& halfTrackLength) const
{
  std::lock_guard hold(m_lock);
  nopzTimeout = m_nopzTimeout;
  halfTrackLength = m_halfTrackLength;
}

void Tuning::FromRecord(DWORD nopzTimeout, double halfTrackLength)
{
  std::lock_guard hold(m_lock);
  m_nopzTimeout = nopzTimeout;
  m_halfTrackLength = halfTrackLength;
}

} // namespace park_bully
