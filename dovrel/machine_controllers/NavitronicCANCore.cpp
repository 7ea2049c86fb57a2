/*
 * Translates machine-model values into fields of four prepared CAN frames, and the controller's
 * frames back into sensor readings. The setters scale, clamp and patch bytes in place without
 * sending, except SetRamPrismDistances, which also sends; a frame therefore goes out with the
 * latest value of each field, whichever setter ran last. HandlePacket runs the other way, from
 * bytes to sensors and atomics. The time-outs have no timer of their own: they are worked out when
 * methods such as SetElevation, Set3DSensorOK or the send calls run, so those must keep being
 * called.
 */
#include "dovrel/machine_controllers/NavitronicCANCore.h"

#include "dovrel/can/ControllerValues.h"
#include "dovrel/elevation2d/Navitronic2DSensor.h"
#include "dovrel/sensor/SensorClock.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/machinefile/XMLControllerRecords.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

using controller_values::ClampedInt;
using controller_values::GetInt16;
using controller_values::GetUInt16;
using controller_values::PutInt16;
using controller_values::RoundedInt;

namespace navitronic_can {

namespace {

// Symmetric 16-bit limit: a field clamped with it reaches equally far either side of zero and
// never carries -32768.
constexpr int kFieldMax = 32767;
constexpr double kStraightLine = 2e100;

// Left side for positions 0 and 3, right for 1 and 4 (the elevation's sides).
enum Side : int { LEFT = 0, RIGHT = 1, NO_SIDE = -1 };

} // namespace

ControllerCore::ControllerCore(const wchar_t* slopeSensorName, int mounting, bool steering)
    : m_clock(&CSensorClock::System()), m_mounting(mounting), m_steering(steering)
{
  m_frames.Prepare(FRAME_ELEVATION, kElevationId, 0);
  m_frames.Prepare(FRAME_STEERING, kSteeringId, 0);
  m_frames.Prepare(FRAME_STATIONING, kStationingId, 0);
  // Byte 2 is fixed here, as no setter patches it: 1 for mounting 2, otherwise 0. Byte 0 starts at
  // 0, so the first toggle in SetRamPrismDistances turns it into 0x85.
  m_frames.Prepare(FRAME_STATUS, kStatusId, 0, {0, 0, static_cast<BYTE>(mounting == 2 ? 1 : 0)});

  // The order must match the Slope enum (left main, right main, cross), because HandlePacket,
  // GetSlopeSensor and the stored offsets index the sensors by it.
  const SlopeSensorAxis axes[3] = {SLOPE_AXIS_MAIN, SLOPE_AXIS_MAIN, SLOPE_AXIS_CROSS};
  const SlopeSensorMountPoint mounts[3] = {SLOPE_MOUNT_IMPLEMENT, SLOPE_MOUNT_IMPLEMENT_SECONDARY,
                                           SLOPE_MOUNT_IMPLEMENT};
  for (int i = 0; i < 3; ++i) {
    m_slopeSensors[i] = new CSlopeSensor(slopeSensorName, axes[i]);
    m_slopeSensors[i]->SetMountPoint(mounts[i]);
  }
  m_elevationSensors[LEFT] = new CNavitronic2DSensor(L"Navitronic 2D Sensor", SMP_IMPLEMENT_LEFT);
  m_elevationSensors[RIGHT] = new CNavitronic2DSensor(L"Navitronic 2D Sensor", SMP_IMPLEMENT_RIGHT);
}

ControllerCore::~ControllerCore()
{
  for (CSlopeSensor*& sensor : m_slopeSensors) {
    delete sensor;
    sensor = nullptr;
  }
  // The two elevation lookups take the same lock, so neither walks the array while an entry is
  // being deleted and cleared.
  std::lock_guard hold(m_elevationLookupLock);
  for (CNavitronic2DSensor*& sensor : m_elevationSensors) {
    delete sensor;
    sensor = nullptr;
  }
}

// All three slope sensors get the same interface here; a later GetSlopeSensor call replaces it for
// the sensor it returns.
void ControllerCore::Attach(CSlopeControlInterface* slopes, C2DElevationControlInterface* elevation)
{
  for (CSlopeSensor* sensor : m_slopeSensors)
    sensor->SetControlInterface(slopes);
  for (CNavitronic2DSensor* sensor : m_elevationSensors)
    sensor->SetControlInterface(elevation);
}

DWORD ControllerCore::Now() const
{
  return m_clock->TickCount();
}

// Without a writer nothing is sent and the kept block stays as it was.
bool ControllerCore::Send(Frame frame, Block block)
{
  if (!m_write)
    return false;
  // Filled inside the callback with the very packet that was written, so the kept block shows what
  // went out even if a setter patches the frame right afterwards.
  tagCAN_PACKET sent;
  const bool ok = m_frames.SendNow(frame, [&](const tagCAN_PACKET& packet) {
    if (!m_write(packet))
      return false;
    sent = packet;
    return true;
  });
  if (ok)
    m_kept.Keep(block, sent.data);
  return ok;
}

// ---- implement ----

void ControllerCore::SetCrossSlope(double slope)
{
  if (m_mounting == 2)
    return; // no 3D sensor at a side: the controller keeps its own cross slope
  // The field carries the negated angle in 1/10000 radian: a slope of 0.02 gives about -200. The
  // limit of 9999 is reached just below one radian. It lands in bytes 0 and 1, which SetElevation
  // also uses for positions 0 and 3.
  const int value = ClampedInt(std::atan(slope) * -10000.0, -9999, 9999);
  m_frames.Patch(FRAME_ELEVATION, [&](BYTE* data) { PutInt16(data, value); });
}

void ControllerCore::SetElevation(int position, double elevation)
{
  int offset = 0;
  int side = NO_SIDE;
  // The position picks both the byte offset in the frame and the side whose pzGPS state decides
  // about the hold.
  switch (position) {
  case 0:
  case 3:
    side = LEFT;
    break;
  case 1:
  case 4:
    offset = 2;
    side = RIGHT;
    break;
  case 2:
    // With mountings 0 to 2 the value goes to bytes 2 and 3, which leaves the cross slope in bytes
    // 0 and 1 untouched.
    offset = m_mounting >= 0 && m_mounting <= 2 ? 2 : 0;
    side = LEFT;
    break;
  default:
    break;
  }
  std::lock_guard hold(m_lock);
  double value = elevation;
  if (side != NO_SIDE) {
    // While pzGPS is briefly lost the controller holds (0); past the time-out the value goes out
    // again with the error code saying so.
    m_pzGPSTimedOut[side] = false;
    if (!m_pzGPSOn[side]) {
      // A time-out of 0 means the hold never expires. The unsigned subtraction stays right when
      // the tick counter wraps: lost at 0xFFFFFF00 and now 0x100 gives 512 ms.
      if (m_nopzTimeoutMs != 0 && Now() - m_pzGPSLostTick[side] > m_nopzTimeoutMs)
        m_pzGPSTimedOut[side] = true;
      else
        value = 0.0;
    }
  }
  // The time-out flag has just changed, so the error byte is brought into line in the same locked
  // step.
  UpdateErrorState();
  // Negated, 10000 counts to the unit: 0.0125 becomes -125, and anything beyond 3.2767 either way
  // is held at the limit.
  const int word = RoundedInt(value * -10000.0, -kFieldMax, kFieldMax);
  m_frames.Patch(FRAME_ELEVATION, [&](BYTE* data) { PutInt16(data + offset, word); });
}

void ControllerCore::SetTableExtension(int position, double extension)
{
  if (!m_steering || (position != 0 && position != 1))
    return;
  // A thousand counts to the unit, so 2.5 becomes 2500; position 0 uses bytes 2 and 3, position 1
  // bytes 4 and 5.
  const int word = RoundedInt(extension * 1000.0, -kFieldMax, kFieldMax);
  m_frames.Patch(FRAME_STEERING, [&](BYTE* data) { PutInt16(data + (position == 0 ? 2 : 4), word); });
}

// Needs an extensions frame and a status frame first, since the width flags start out false and
// only a status frame sets them. On false the output arguments are left unchanged. The two flags
// report that the latest status code is the minimum or the maximum width of that side.
bool ControllerCore::GetTableExtension(int position, double& extension, bool& flagA, bool& flagB)
{
  if (!m_steering || !m_extensionsSeen.load() || (position != 0 && position != 1))
    return false;
  const BYTE bits = m_statusBits.load();
  const int code = m_statusCode.load();
  if (position == 0) {
    if (!m_widthLeftOK.load() || !(bits & 0x10))
      return false;
    extension = m_extension[0].load();
    flagA = code == STATUS_WIDTH_MIN_LEFT;
    flagB = code == STATUS_WIDTH_MAX_LEFT;
    return true;
  }
  if (!m_widthRightOK.load() || !(bits & 0x40))
    return false;
  extension = m_extension[1].load();
  flagA = code == STATUS_WIDTH_MIN_RIGHT;
  flagB = code == STATUS_WIDTH_MAX_RIGHT;
  return true;
}

// Also restarts the pzGPS tracking: both sides count as on, so a loss that is already running is
// forgotten until SetpzGPSOn reports it again. The largest value converted exactly is 4294967
// seconds.
void ControllerCore::SetNopzTimeoutSeconds(DWORD seconds)
{
  const DWORD now = Now();
  std::lock_guard hold(m_lock);
  // Held to the 32-bit millisecond range rather than wrapping into a short time-out.
  m_nopzTimeoutMs = seconds > UINT32_MAX / 1000 ? UINT32_MAX : seconds * 1000;
  m_pzGPSOn[0] = m_pzGPSOn[1] = true;
  m_pzGPSLostTick[0] = m_pzGPSLostTick[1] = now;
}

DWORD ControllerCore::NopzTimeoutSeconds()
{
  std::lock_guard hold(m_lock);
  return m_nopzTimeoutMs / 1000;
}

void ControllerCore::Set3DSensorOK(int position, bool ok)
{
  if (position != 0 && position != 1)
    return;
  const DWORD now = Now();
  std::lock_guard hold(m_lock);
  if (ok) {
    m_3DFailing[position] = false;
    m_3DFailureTick[position] = 0;
    m_3DOK[position] = true;
  } else {
    // The tick is stamped on the first bad report only; stamping it on each one would keep
    // restarting the grace period.
    if (!m_3DFailing[position]) {
      m_3DFailing[position] = true;
      m_3DFailureTick[position] = now;
    }
    // The first bad report still counts as OK, as 0 ms have passed; one made 1000 ms later does
    // not. The grace ends only when a further bad report arrives to be measured.
    m_3DOK[position] = now - m_3DFailureTick[position] < k3DSensorGraceMs;
  }
  UpdateErrorState();
}

void ControllerCore::SetpzGPSOn(int position, bool on)
{
  if (position != 0 && position != 1)
    return;
  const DWORD now = Now();
  std::lock_guard hold(m_lock);
  // Only the change from on to off starts the clock, so repeated reports of a lost pzGPS do not
  // extend the hold in SetElevation.
  if (m_pzGPSOn[position] && !on)
    m_pzGPSLostTick[position] = now;
  m_pzGPSOn[position] = on;
}

// A failed 3D sensor outranks a pzGPS time-out: with both present the state is 5, code 11, and not
// state 2, code 3.
void ControllerCore::UpdateErrorState()
{
  if (!m_3DOK[0] || !m_3DOK[1])
    SetErrorState(kErrorState3DSensorFailed);
  else
    SetErrorState(m_pzGPSTimedOut[0] || m_pzGPSTimedOut[1] ? kErrorStatePzGPSTimedOut : 0);
}

void ControllerCore::SetErrorState(int state)
{
  if (state < 0 || state >= kErrorStates)
    return;
  BYTE code = kErrorCodes[state];
  // A change from one error to another passes through one 0, so the controller sees each
  // error start on its own.
  if (code != 0 && m_lastErrorCode != 0 && m_lastErrorCode != code)
    code = 0;
  // Storing the 0 is what lets the next call through: going from code 3 to 11, the first call
  // writes 0 and the second, finding 0 as the last code, writes 11.
  m_lastErrorCode = code;
  m_frames.Patch(FRAME_STATUS, [&](BYTE* data) { data[1] = code; });
}

BYTE ControllerCore::LastErrorCode()
{
  std::lock_guard hold(m_lock);
  return m_lastErrorCode;
}

void ControllerCore::SetUseElevationControl(bool use)
{
  std::lock_guard hold(m_lock);
  m_useElevationControl = use;
  // Clears the two elevation fields alone; bytes 4 to 7 hold the velocity and the steering radius.
  if (!use)
    m_frames.Patch(FRAME_ELEVATION, [](BYTE* data) { std::memset(data, 0, 4); });
}

void ControllerCore::SendElevationData()
{
  // Comes before the lock is taken because it calls into the sensors, and runs even when elevation
  // control is off.
  MarkSilentSlopes();
  bool use = false;
  {
    // The flag is copied out so that the writer is not called with the state lock held.
    std::lock_guard hold(m_lock);
    use = m_useElevationControl;
  }
  if (use)
    Send(FRAME_ELEVATION, BLOCK_ELEVATION);
}

// Each call sends one frame, in turn status and stationing. The distances are stored in the status
// frame on both turns, so its next send has the latest pair; 12.34 is stored as 1234.
void ControllerCore::SetRamPrismDistances(double left, double right)
{
  const int l = ClampedInt(left * 100.0, -kFieldMax, kFieldMax);
  const int r = ClampedInt(right * 100.0, -kFieldMax, kFieldMax);
  bool stationing = false;
  {
    std::lock_guard hold(m_lock);
    stationing = m_sendStationingNext;
    // The toggle byte flips only on the turn that sends the status frame, so successive status
    // turns alternate: 0x85, then 0x05, then 0x85.
    m_frames.Patch(FRAME_STATUS, [&](BYTE* data) {
      PutInt16(data + 3, l);
      PutInt16(data + 5, r);
      if (!stationing)
        data[0] = data[0] == kToggleOn ? kToggleOff : kToggleOn;
    });
    // The turn passes on whether or not the send below succeeds.
    m_sendStationingNext = !stationing;
  }
  if (stationing)
    Send(FRAME_STATIONING, BLOCK_STATIONING);
  else
    Send(FRAME_STATUS, BLOCK_STATUS);
}

// ---- steering ----

void ControllerCore::SetCrossTrackError(int position, double error)
{
  if (!m_steering || position != 4)
    return;
  const int word = RoundedInt(error * 1000.0, -kFieldMax, kFieldMax);
  m_frames.Patch(FRAME_STEERING, [&](BYTE* data) { PutInt16(data, word); });
}

void ControllerCore::SetSteerRadius(double radius)
{
  if (!m_steering)
    return;
  // The straight-line value is matched exactly and sent as 0; without this it would be clamped to
  // 32767 and read as a real radius. The field sits in the elevation frame, not the steering
  // frame.
  const int word = radius == kStraightLine ? 0 : RoundedInt(radius, -kFieldMax, kFieldMax);
  m_frames.Patch(FRAME_ELEVATION, [&](BYTE* data) { PutInt16(data + 6, word); });
}

void ControllerCore::SetVelocity(double velocity)
{
  // Negative velocities go out as 0, and the upper limit is reached at one third: 0.05 gives 300,
  // 0.5 gives 2000.
  const int word = RoundedInt(velocity * 6000.0, 0, 2000);
  m_frames.Patch(FRAME_ELEVATION, [&](BYTE* data) { PutInt16(data + 4, word); });
}

void ControllerCore::SetStationing(double station)
{
  // Tenths in a 32-bit field at bytes 2 to 5, after the steering offset in bytes 0 and 1: 1234.5
  // is sent as 12345.
  const std::int32_t tenths = controller_values::ClampedInt32(station * 10.0);
  m_frames.Patch(FRAME_STATIONING, [&](BYTE* data) { controller_values::PutInt32(data + 2, tenths); });
}

void ControllerCore::SetUseSteeringControl(bool use)
{
  if (!m_steering)
    return;
  std::lock_guard hold(m_lock);
  m_useSteeringControl = use;
  if (!use) {
    // The radius belongs to steering but travels in the elevation frame, which may go on being
    // sent, so it has to be cleared there too.
    m_frames.Patch(FRAME_ELEVATION, [](BYTE* data) { std::memset(data + 6, 0, 2); });
    m_frames.Patch(FRAME_STEERING, [](BYTE* data) { std::memset(data, 0, 6); });
  }
}

void ControllerCore::SendSteeringData()
{
  // Done before the steering check, so a core built without steering also invalidates old slopes
  // here.
  MarkSilentSlopes();
  if (!m_steering)
    return;
  bool use = false;
  {
    std::lock_guard hold(m_lock);
    use = m_useSteeringControl;
  }
  if (use)
    Send(FRAME_STEERING, BLOCK_STEERING);
}

int ControllerCore::SteeringOffset()
{
  std::lock_guard hold(m_lock);
  return m_steeringOffset;
}

void ControllerCore::SetSteeringOffset(int millivolts)
{
  if (!m_steering)
    return;
  const int value = std::clamp(millivolts, -kFieldMax, kFieldMax);
  std::lock_guard hold(m_lock);
  m_steeringOffset = value;
  m_frames.Patch(FRAME_STATIONING, [&](BYTE* data) { PutInt16(data, value); });
}

// ---- received frames ----

void ControllerCore::LinkOpened()
{
  // The tick is set before listening starts; in the other order ControllerHeard could measure
  // against a tick from an earlier link and report silence at once.
  m_lastHeardTick = Now();
  m_listening = true;
}

bool ControllerCore::PCCommsOK() const
{
  return m_pcLinkOK.load() && ControllerHeard();
}

// A silence of exactly 1000 ms still counts as heard, 1001 ms does not.
bool ControllerCore::ControllerHeard() const
{
  return !m_listening.load() || Now() - m_lastHeardTick.load() <= kControllerSilenceMs;
}

void ControllerCore::MarkSilentSlopes()
{
  // The slopes are the controller's readings: once it is silent they are old, and the slope
  // control must not level on them. Its next slope frame makes them valid again.
  if (ControllerHeard())
    return;
  for (CSlopeSensor* sensor : m_slopeSensors)
    sensor->SetSlopeValid(false);
}

void ControllerCore::NewSlope(Slope slope, double value)
{
  CSlopeSensor* sensor = m_slopeSensors[slope];
  // The value goes in before the valid flag, so a sensor that was invalid does not turn valid with
  // its old reading.
  sensor->NewSlope(value);
  sensor->SetSlopeValid(true);
}

void ControllerCore::HandlePacket(const tagCAN_PACKET& packet)
{
  // Every field of these frames is in its eight bytes: a shorter frame carries bytes that are
  // not the sender's.
  if (packet.dlc < 8 || (packet.flags & CAN_FLAG_EXTENDED))
    return;
  const BYTE* d = packet.data;
  // An unknown identifier changes nothing and does not count as hearing the controller.
  switch (packet.id) {
  case kExtensionsId: {
    if (!m_steering)
      return;
    m_extension[0] = GetUInt16(d) / 1000.0;
    m_extension[1] = GetUInt16(d + 2) / 1000.0;
    const double cross = -std::atan(GetInt16(d + 4) / 10000.0);
    // Set after both extensions are stored, so GetTableExtension does not hand out the initial 3.0
    // as a reading.
    m_extensionsSeen = true;
    NewSlope(CROSS, cross + m_slopeOffset[CROSS].load());
    m_kept.Keep(BLOCK_EXTENSIONS, d);
    m_lastHeardTick = Now();
    ++m_received[0];
    break;
  }
  case kSlopesId: {
    // The raw value is a grade in 1/10000, negated as an angle before the stored offset is added:
    // raw 200 with offset 0.001 gives about -0.019 radians.
    NewSlope(LEFT_MAIN, m_slopeOffset[LEFT_MAIN].load() - std::atan(GetInt16(d) / 10000.0));
    NewSlope(RIGHT_MAIN, m_slopeOffset[RIGHT_MAIN].load() - std::atan(GetInt16(d + 2) / 10000.0));
    m_kept.Keep(BLOCK_SLOPES, d);
    // Tenths of a millimetre, upwards negative.
    const double left = GetInt16(d + 4) / -10000.0;
    const double right = GetInt16(d + 6) / -10000.0;
    // The sensors live as long as the link is open; they take their own locks.
    m_elevationSensors[LEFT]->NewElevation(left);
    m_elevationSensors[LEFT]->SetPositionValid(true);
    m_elevationSensors[RIGHT]->NewElevation(right);
    m_elevationSensors[RIGHT]->SetPositionValid(true);
    m_lastHeardTick = Now();
    ++m_received[1];
    break;
  }
  case kControllerStatusId: {
    // A frame without one of the two toggle values is dropped whole: it neither refreshes the
    // silence tick nor raises the counter.
    if (d[0] != kToggleOff && d[0] != kToggleOn)
      return;
    const int code = d[1];
    // The byte holds one code at a time, so each frame rewrites all four flags: code 7 marks the
    // left width sensor bad, and a following 0 makes it good again.
    m_pcLinkOK = code != STATUS_LINK_PC;
    m_niveltronicLinkOK = code != STATUS_LINK_NIVELTRONIC;
    m_statusCode = code;
    m_widthLeftOK = code != STATUS_WIDTH_SENSOR_LEFT;
    m_widthRightOK = code != STATUS_WIDTH_SENSOR_RIGHT;
    m_statusBits = d[2];
    m_kept.Keep(BLOCK_CONTROLLER_STATUS, d);
    m_lastHeardTick = Now();
    ++m_received[2];
    break;
  }
  default:
    break;
  }
}

// ---- sensors ----

CSlopeSensor* ControllerCore::GetSlopeSensor(SlopeSensorAxis axis, SlopeSensorMountPoint mount,
                                             CSlopeControlInterface* owner)
{
  CSlopeSensor* sensor = nullptr;
  if (axis == SLOPE_AXIS_CROSS)
    sensor = m_slopeSensors[CROSS];
  else if (axis == SLOPE_AXIS_MAIN)
    sensor = m_slopeSensors[mount == SLOPE_MOUNT_IMPLEMENT_SECONDARY ? RIGHT_MAIN : LEFT_MAIN];
  if (sensor)
    sensor->SetControlInterface(owner);
  return sensor;
}

void ControllerCore::GetSlopeSensors(std::vector<CSlopeSensor*>& out)
{
  for (CSlopeSensor* sensor : m_slopeSensors)
    out.push_back(sensor);
}

// Sensors are matched by pointer, and null or a foreign sensor is ignored. A new offset takes
// effect with the next received slope, not on the reading already held.
void ControllerCore::SetSlopeOffset(CSlopeSensor* sensor, double offset)
{
  for (int i = 0; i < 3; ++i)
    if (sensor && sensor == m_slopeSensors[i])
      m_slopeOffset[i] = offset;
}

double ControllerCore::GetSlopeOffset(CSlopeSensor* sensor)
{
  for (int i = 0; i < 3; ++i)
    if (sensor && sensor == m_slopeSensors[i])
      return m_slopeOffset[i].load();
  return 0.0;
}

// Returns null if neither sensor has this mount point; the pointer stays owned by the core and
// dies with it.
C2DElevationSensor* ControllerCore::GetElevationSensor(SensorMountPoint mount)
{
  std::lock_guard hold(m_elevationLookupLock);
  for (CNavitronic2DSensor* sensor : m_elevationSensors)
    if (sensor && sensor->MountPoint() == mount)
      return sensor;
  return nullptr;
}

void ControllerCore::GetElevationSensors(std::vector<C2DElevationSensor*>& out)
{
  std::lock_guard hold(m_elevationLookupLock);
  for (CNavitronic2DSensor* sensor : m_elevationSensors)
    out.push_back(sensor);
}

// ---- machine file ----

void ControllerCore::ToRecord(XMLNavitronic& r)
{
  r.Comms = XMLComms();
  r.Comms.BaudRate[0] = 9600;
  r.LeftMainSlopeOffset = m_slopeOffset[LEFT_MAIN].load();
  r.RightMainSlopeOffset = m_slopeOffset[RIGHT_MAIN].load();
  r.CrossSlopeOffset = m_slopeOffset[CROSS].load();
  std::lock_guard hold(m_lock);
  // Stored in milliseconds, unlike the setter and getter, which work in seconds.
  r.NopzTimeout = m_nopzTimeoutMs;
}

void ControllerCore::FromRecord(const XMLNavitronic& r)
{
  // The time-out and the comms fields of the record are not applied: the machine model sets
  // the time-out.
  m_slopeOffset[LEFT_MAIN] = r.LeftMainSlopeOffset;
  m_slopeOffset[RIGHT_MAIN] = r.RightMainSlopeOffset;
  m_slopeOffset[CROSS] = r.CrossSlopeOffset;
}

} // namespace navitronic_can
