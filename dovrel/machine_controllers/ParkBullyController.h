// park_bully::CommandController: what the controllers that speak the Park Bully command frames
// share on top of their interface bases -- the implement and steering operations that write the
// commands (park_bully::Tuning) into the frames and the two send cycles (park_bully::
// CommandFrames), the positioning flags, the stop operations, the link's opening and closing, the
// multipliers and the track length. `Bases` derives from the controller's interfaces and
// CHalvexCAN, in the controller's order; the controller adds its identity, record, pages and
// whatever else it does.
//
// Threads: setters and cycles run on the machine model's thread, pages on the UI thread. The
// tuning and the frames each hold their own locks.
#pragma once

#include "dovrel/can/HalvexCAN.h"
#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/machine_controllers/ParkBullyFrames.h"
#include "dovrel/sensor/SensorClock.h"

#include <mutex>

namespace park_bully {

template <class Bases> class CommandController : public Bases {
public:
  using Tuning = park_bully::Tuning;

  CommandController() : m_clock(&CSensorClock::System())
  {
    this->m_bitRate = 4; // 250 kbit/s
    this->m_extendedIds = true;
  }

  // The clock of the positioning checks; the system's by default. Set before opening.
  void SetClock(const CSensorClock& clock) { m_clock = &clock; }

  // ---- link: every check counts as run out until its first good report ----
  bool OpenComms() override
  {
    m_frames.ClearStamps();
    if (!CHalvexCAN::OpenComms())
      return false;
    this->SetControlCommsState(COMMS_CONNECTED);
    return true;
  }
  bool CloseComms() override
  {
    this->SetControlCommsState(COMMS_DISCONNECTED);
    return CHalvexCAN::CloseComms();
  }

  // ---- CImplementControlInterface ----
  void SetImplementCrossSlope(ImplementControlPosition, double, bool) override {}
  void SetImplementMainSlope(ImplementControlPosition, double, bool) override {}
  // Positions 3 and 4 with the front multiplier and gain, 0 and 1 with the rear ones.
  void SetImplementElevation(ImplementControlPosition position, double error, bool) override
  {
    const int command = m_tuning.ElevationCommand(position, error);
    if (command >= 0)
      m_frames.SetElevationCommand(position, command);
  }
  void SetNopzTimeout(DWORD timeout) override { m_tuning.SetNopzTimeout(timeout); }
  DWORD NopzTimeout() override { return m_tuning.NopzTimeout(); }
  void SetDualpzGPS(bool) override {}
  void Set3DSensorOK(ImplementControlPosition position, bool ok) override
  {
    m_frames.Set3DSensorOK(position, ok);
  }
  void SetpzGPSOn(ImplementControlPosition position, bool on) override { m_frames.SetpzGPSOn(position, on); }
  void SetGPSOn(ImplementControlPosition, bool, bool) override {}
  void Set5OrMoreSatellites(ImplementControlPosition, bool) override {}
  // Kept; nothing else reads it.
  void SetCornerOfSorvikTx(ImplementControlPosition position, bool on) override
  {
    if (position != IMPLEMENT_CONTROL_LEFT && position != IMPLEMENT_CONTROL_RIGHT)
      return;
    std::lock_guard hold(m_cornerLock);
    m_cornerOfTx[position] = on;
  }
  void SetLPSSystemInUse(ImplementControlPosition, bool) override {}
  void SetLPSTracking(ImplementControlPosition, bool) override {}
  void SetOutOfDesign(ImplementControlPosition, bool) override {}
  void SetWorkingWindow(double) override {}
  double WorkingWindow() override { return 0.0; }
  void SetStopped(bool stopped) override { m_tuning.SetStopped(stopped); }
  void SendElevationData() override { m_frames.SendElevation(Now(), Checks(), Writer()); }
  void SendElevationStopPacket() override { m_frames.SendStop(Writer()); }

  // ---- CSteeringControlInterface ----
  // Stores the error with its sign inverted; the command is formed when the leg angle arrives.
  void SetCrossTrackError(SteeringControlPosition position, double error) override
  {
    m_tuning.SetCrossTrackError(position, error);
  }
  void SetLegAngle(SteeringControlPosition position, double angle) override
  {
    bool front = true;
    int command = 0;
    if (m_tuning.SteeringCommand(position, angle, front, command))
      m_frames.SetSteeringCommand(front, command);
  }
  void SetLeftAndRightRadii(double, double) override {}
  void SetSteerRadius(SteeringControlPosition, double) override {}
  void SetVelocity(double velocity) override { m_tuning.SetVelocity(velocity); }
  void SetSteeringStopped(bool stopped) override { m_tuning.SetSteeringStopped(stopped); }
  void SetReversing(bool reversing) override { m_tuning.SetReversing(reversing); }
  void SetStationing(SteeringControlPosition, double) override {}
  double RadiusForwardPosition() override { return 0.0; }
  void SetRadiusForwardPosition(double) override {}
  void SendSteeringData() override { m_frames.SendSteering(Now(), Checks(), Writer()); }
  void SendSteeringStopPacket() override { m_frames.SendStop(Writer()); }

  // ---- settings: multipliers kept as reals and handed out truncated ----
  void SetElevationMultiplierFront(int m) { m_tuning.SetMultiplier(Tuning::ELEVATION, Tuning::kFront, m); }
  int ElevationMultiplierFront() { return m_tuning.MultiplierOf(Tuning::ELEVATION, Tuning::kFront); }
  void SetElevationMultiplierRear(int m) { m_tuning.SetMultiplier(Tuning::ELEVATION, Tuning::kRear, m); }
  int ElevationMultiplierRear() { return m_tuning.MultiplierOf(Tuning::ELEVATION, Tuning::kRear); }
  void SetCrossTrackMultiplierFront(int m) { m_tuning.SetMultiplier(Tuning::CROSS_TRACK, Tuning::kFront, m); }
  int CrossTrackMultiplierFront() { return m_tuning.MultiplierOf(Tuning::CROSS_TRACK, Tuning::kFront); }
  void SetCrossTrackMultiplierRear(int m) { m_tuning.SetMultiplier(Tuning::CROSS_TRACK, Tuning::kRear, m); }
  int CrossTrackMultiplierRear() { return m_tuning.MultiplierOf(Tuning::CROSS_TRACK, Tuning::kRear); }
  void SetSteeringMultiplierFront(int m) { m_tuning.SetMultiplier(Tuning::STEERING, Tuning::kFront, m); }
  int SteeringMultiplierFront() { return m_tuning.MultiplierOf(Tuning::STEERING, Tuning::kFront); }
  void SetSteeringMultiplierRear(int m) { m_tuning.SetMultiplier(Tuning::STEERING, Tuning::kRear, m); }
  int SteeringMultiplierRear() { return m_tuning.MultiplierOf(Tuning::STEERING, Tuning::kRear); }
  // The whole track length; half of it is kept.
  void SetTrackLength(double length) { m_tuning.SetTrackLength(length); }
  double TrackLength() { return m_tuning.TrackLength(); }

protected:
  // The sent counts: elevation, steering, stop.
  void SentCounts(int& elevation, int& steering, int& stop) const
  {
    elevation = m_frames.SentCount(CommandFrames::FRAME_ELEVATION);
    steering = m_frames.SentCount(CommandFrames::FRAME_STEERING);
    stop = m_frames.SentCount(CommandFrames::FRAME_STOP);
  }
  // The first 16 bytes of the page contents (see CommandFrames::Contents).
  void FrameContents(BYTE out[16]) const { m_frames.Contents(out, m_tuning.Snapshot().stopped); }
  // The stored leg angles and errors, velocity and states, as the pages read them.
  void MachineValues(double& frontLegAngle, double& frontError, double& rearLegAngle, double& rearError,
                     double& velocity, bool& stopped, bool& reversing) const
  {
    const Tuning::Values v = m_tuning.Snapshot();
    frontLegAngle = v.legAngle[Tuning::kFront];
    frontError = v.crossTrack[Tuning::kFront];
    rearLegAngle = v.legAngle[Tuning::kRear];
    rearError = v.crossTrack[Tuning::kRear];
    velocity = v.velocity;
    stopped = v.stopped;
    reversing = v.reversing;
  }

  Tuning m_tuning;

private:
  DWORD Now() const { return m_clock->TickCount(); }
  CommandFrames::Write Writer()
  {
    return [this](const tagCAN_PACKET& packet) { return this->WriteCANPacket(&packet); };
  }
  CommandFrames::Checks Checks()
  {
    const Tuning::Values v = m_tuning.Snapshot();
    CommandFrames::Checks c;
    c.usingpzGPS[0] = this->UsingpzGPSA();
    c.usingpzGPS[1] = this->UsingpzGPSB();
    c.nopzTimeout = v.nopzTimeout;
    c.stopped = v.stopped;
    c.steeringStopped = v.steeringStopped;
    return c;
  }

  const CSensorClock* m_clock;
  CommandFrames m_frames;
  std::mutex m_cornerLock;
  bool m_cornerOfTx[2] = {false, false};
};

} // namespace park_bully
