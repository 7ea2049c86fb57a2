/*
 * Builds the elevation and steering CAN frames of a controller whose commands are centred on 500,
 * and passes received slope readings to the three slope sensors it owns. The setters patch words
 * into the stored frames or record flags; SendElevationData and SendSteeringData then apply the
 * loss and stop rules and transmit. The steering cycle relies on the 3D sensor stamps and the
 * error flag that the elevation cycle keeps, so both have to run. HandlePacket's readings also
 * decide the status bit in the steering frame. m_receiveLock may be taken while m_stateLock is
 * held, never the reverse, and sensors are called with neither held.
 */
#include "dovrel/machine_controllers/PowerCurber7700.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/can/ControllerValues.h"
#include "dovrel/machine_controllers/PowerCurber7700DiagnosticsDlg.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/sensor/SensorClock.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "zentha/GeoTypes.h"

#include <cmath>
#include <cstring>

using controller_values::ClampedInt;
using controller_values::PutInt16;

namespace {

// The two bytes of the neutral 500, which is 0x01F4, low byte first.
constexpr BYTE kNeutralLow = 0xF4;
constexpr BYTE kNeutralHigh = 0x01;
constexpr int kSteerFront = 4;
constexpr int kSteerRear = 5;
constexpr BYTE kStatusOk = 0x01;

// A command around the neutral 500: 500 + the value truncated toward zero, limited to 0..1000
// (not a number gives the neutral command).
int CentredCommand(double v)
{
  // Limiting the deviation before 500 is added keeps the sum in range: 120.7 gives 620 and -900
  // gives 0.
  return CPowerCurber7700::kNeutral +
         ClampedInt(v, CPowerCurber7700::kCommandMin - CPowerCurber7700::kNeutral,
                    CPowerCurber7700::kCommandMax - CPowerCurber7700::kNeutral);
}

// A pair is one 16-bit command, so two pairs cover the four bytes that belong to one side of the
// elevation frame.
void Neutral(BYTE* at, int pairs)
{
  for (int i = 0; i < pairs; ++i) {
    at[2 * i] = kNeutralLow;
    at[2 * i + 1] = kNeutralHigh;
  }
}

} // namespace

CPowerCurber7700::CPowerCurber7700(CXMLMachineFile& file, bool paver)
    : CPowerCurberTuning(3000.0, 1350.0, 900.0, 0.953), m_clock(&CSensorClock::System()), m_paver(paver), m_velocity(GEO_UNSET)
{
  m_bitRate = 4;
  m_extendedIds = true;
  constexpr BYTE n0 = kNeutralLow, n1 = kNeutralHigh;
  // All four words start neutral, so a frame sent before the first correction carries neutral
  // commands.
  m_frames.Prepare(FRAME_ELEVATION, kElevationId, CAN_FLAG_EXTENDED, {n0, n1, n0, n1, n0, n1, n0, n1});
  m_frames.Prepare(FRAME_STEERING, kSteeringId, CAN_FLAG_EXTENDED, {0x01, 0x01, 0x00, 0x00, n0, n1, n0, n1});
  m_frames.Prepare(FRAME_SPARE, kSpareId, CAN_FLAG_EXTENDED, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});

  // The order must match the SENSOR_ indices that HandlePacket and GetSlopeSensor use. The two
  // main-slope sensors differ only in their mount point.
  const SlopeSensorAxis axes[SENSOR_COUNT] = {SLOPE_AXIS_MAIN, SLOPE_AXIS_MAIN, SLOPE_AXIS_CROSS};
  const SlopeSensorMountPoint mounts[SENSOR_COUNT] = {SLOPE_MOUNT_IMPLEMENT, SLOPE_MOUNT_IMPLEMENT_SECONDARY,
                                                      SLOPE_MOUNT_IMPLEMENT};
  for (int i = 0; i < SENSOR_COUNT; ++i) {
    m_sensors[i] = new CSlopeSensor(L"Power Curber Slope Sensor", axes[i], file);
    m_sensors[i]->SetMountPoint(mounts[i]);
    m_sensors[i]->SetControlInterface(this);
  }
}

CPowerCurber7700::~CPowerCurber7700()
{
  // No frame may reach HandlePacket once the members it uses are gone.
  CHalvexCAN::CloseComms();
  EndDiagnostics();
  // The sensors go last, after the link that feeds them has closed and the page that can read this
  // controller is gone.
  for (CSlopeSensor*& sensor : m_sensors) {
    delete sensor;
    sensor = nullptr;
  }
}

DWORD CPowerCurber7700::Now() const
{
  return m_clock->TickCount();
}

// ---- link ----

bool CPowerCurber7700::OpenComms()
{
  {
    // Cleared before the link opens, so a stamp from an earlier session cannot extend a grace
    // period on the new link.
    std::lock_guard hold(m_stateLock);
    // Every check counts as run out until its first good report.
    m_lastpzGPSOn[0] = m_lastpzGPSOn[1] = 0;
    m_last3DGood[0] = m_last3DGood[1] = 0;
  }
  if (!CHalvexCAN::OpenComms())
    return false;
  SetControlCommsState(COMMS_CONNECTED);
  return true;
}

bool CPowerCurber7700::CloseComms()
{
  SetControlCommsState(COMMS_DISCONNECTED);
  return CHalvexCAN::CloseComms();
}

bool CPowerCurber7700::SendFrame(Frame frame)
{
  return m_frames.SendNow(frame, [this](const tagCAN_PACKET& packet) { return WriteCANPacket(&packet); });
}

// ---- elevation and cross slope ----

void CPowerCurber7700::SetImplementElevation(ImplementControlPosition position, double error, bool)
{
  // Byte offset of the position's word. Positions 3 and 0 share bytes 0 to 3 and positions 4 and 1
  // share bytes 4 to 7, and SendElevationData neutralises exactly these halves, one per side.
  int offset = 0;
  switch (static_cast<int>(position)) {
  case 3:
    offset = 0;
    break;
  case 0:
    offset = 2;
    break;
  case 4:
    offset = 4;
    break;
  case 1:
    offset = 6;
    break;
  default:
    return;
  }
  // The tuning is split the other way from the frame halves: 3 and 4 use entry 0, while 0 and 1
  // use entry 1.
  const int pair = position == 3 || position == 4 ? 0 : 1;
  const Values t = Tuning();
  const int command = CentredCommand(error * t.elevationMultiplier[pair] * t.elevationGain[pair]);
  m_frames.Patch(FRAME_ELEVATION, [&](BYTE* data) { PutInt16(data + offset, command); });
}

void CPowerCurber7700::SetImplementCrossSlope(ImplementControlPosition position, double angle, bool)
{
  if (position < IMPLEMENT_CONTROL_LEFT || position > IMPLEMENT_CONTROL_MAIN)
    return;
  // Unlike the elevation commands, the slope is centred on 0: a 2 % slope gives 200, limited to
  // kSlopeLimit in both directions.
  const int value = ClampedInt(std::tan(angle) * 10000.0, -kSlopeLimit, kSlopeLimit);
  const DWORD now = Now();
  // Runs before the state lock is taken, because it calls the sensors, which must not be called
  // under this controller's locks.
  MarkStaleSlopes(now);
  std::lock_guard hold(m_stateLock);
  m_frames.Patch(FRAME_STEERING, [&](BYTE* data) { PutInt16(data + 2, value); });
  WriteStatusBit(now);
}

// The caller must hold m_stateLock, which guards the elevation error and the stop flag read here.
// The bit is set only while a recent slope frame without errors exists, the last elevation cycle
// found no error and steering is not stopped.
void CPowerCurber7700::WriteStatusBit(DWORD now)
{
  bool slopeGood = false;
  {
    std::lock_guard hold(m_receiveLock);
    slopeGood = !m_slopeError && m_slopeFrameSeen && now - m_lastSlopeFrame <= kSlopeStaleMs;
  }
  const bool ok = slopeGood && !m_elevationError && !m_steeringStopped;
  m_frames.Patch(FRAME_STEERING, [&](BYTE* data) {
    // Changes only the status bit and keeps the other bits of the byte.
    data[1] = static_cast<BYTE>(ok ? (data[1] | kStatusOk) : (data[1] & ~kStatusOk));
  });
}

// For each side a recent loss holds the words at neutral, and a loss that has outlasted its limit
// raises the error that clears the status bit. The two checks are independent, so one side can be
// held while the other reports an error.
void CPowerCurber7700::SendElevationData()
{
  const DWORD now = Now();
  MarkStaleSlopes(now);
  const DWORD nopzTimeout = Tuning().nopzTimeout;
  {
    std::lock_guard hold(m_stateLock);
    bool error = false;
    bool hold0 = false;
    bool hold1 = false;
    const bool usingpz[2] = {UsingpzGPSA(), UsingpzGPSB()};
    for (int side = 0; side < 2; ++side) {
      bool& held = side == 0 ? hold0 : hold1;
      // With a time-out of 5000, a side lost for 3000 ms is held at neutral; from 5000 ms on this
      // check raises the error and no longer holds. A time-out of 0 turns the check off.
      if (!m_pzGPSOn[side] && nopzTimeout != 0 && usingpz[side]) {
        if (now - m_lastpzGPSOn[side] < nopzTimeout)
          held = true;
        else
          error = true;
      } else {
        // Also reached while the check does not apply, so the time-out runs from the last cycle in
        // which the side was good or not checked.
        m_lastpzGPSOn[side] = now;
      }
    }
    for (int side = 0; side < 2; ++side) {
      bool& held = side == 0 ? hold0 : hold1;
      // The same pattern with a fixed grace period. SendSteeringData reads these stamps but never
      // sets them.
      if (m_3DGood[side])
        m_last3DGood[side] = now;
      else if (now - m_last3DGood[side] < k3DSensorGraceMs)
        held = true;
      else
        error = true;
    }
    // A stop neutralises both sides but raises no error, so by itself it leaves the status bit
    // alone.
    if (m_stopped)
      hold0 = hold1 = true;
    m_elevationError = error;
    // Neutral overwrites the stored corrections, so a side stays neutral after the hold ends until
    // SetImplementElevation writes it again.
    m_frames.Patch(FRAME_ELEVATION, [&](BYTE* data) {
      if (hold0)
        Neutral(data, 2);
      if (hold1)
        Neutral(data + 4, 2);
    });
    // Follows the new m_elevationError, so the steering frame already carries the result when it
    // is next sent.
    WriteStatusBit(now);
  }
  // Sent after the state lock is released, so a slow write does not block the setters.
  SendFrame(FRAME_ELEVATION);
}

void CPowerCurber7700::SetNopzTimeout(DWORD timeout)
{
  EditTuning([&](Values& t) { t.nopzTimeout = timeout; });
}

DWORD CPowerCurber7700::NopzTimeout()
{
  return Tuning().nopzTimeout;
}

void CPowerCurber7700::Set3DSensorOK(ImplementControlPosition position, bool ok)
{
  if (position != IMPLEMENT_CONTROL_LEFT && position != IMPLEMENT_CONTROL_RIGHT)
    return;
  std::lock_guard hold(m_stateLock);
  // The position doubles as the array index, which is why anything but left (0) and right (1) is
  // turned away above.
  m_3DGood[position] = ok;
}

void CPowerCurber7700::SetpzGPSOn(ImplementControlPosition position, bool on)
{
  if (position != IMPLEMENT_CONTROL_LEFT && position != IMPLEMENT_CONTROL_RIGHT)
    return;
  std::lock_guard hold(m_stateLock);
  m_pzGPSOn[position] = on;
}

void CPowerCurber7700::SetCornerOfSorvikTx(ImplementControlPosition position, bool on)
{
  if (position != IMPLEMENT_CONTROL_LEFT && position != IMPLEMENT_CONTROL_RIGHT)
    return;
  std::lock_guard hold(m_stateLock);
  m_cornerOfTx[position] = on;
}

void CPowerCurber7700::SetStopped(bool stopped)
{
  std::lock_guard hold(m_stateLock);
  // Takes effect in the next SendElevationData, which neutralises both sides.
  m_stopped = stopped;
}

// ---- steering ----

void CPowerCurber7700::SetCrossTrackError(SteeringControlPosition position, double error)
{
  const int p = position;
  if (p != kSteerFront && p != kSteerRear)
    return;
  std::lock_guard hold(m_stateLock);
  // Stored with its sign turned and used only when SetLegAngle computes the command, so the error
  // has to be set before the angle in a cycle.
  m_crossTrack[p == kSteerFront ? 0 : 1] = -error;
}

void CPowerCurber7700::SetLegAngle(SteeringControlPosition position, double angle)
{
  const int p = position;
  if (p != kSteerFront && p != kSteerRear)
    return;
  const int i = p == kSteerFront ? 0 : 1;
  const Values t = Tuning();
  std::lock_guard hold(m_stateLock);
  // Reversing turns the sign of the leg angle only; the cross-track term keeps its own.
  const double a = m_reversing ? -angle : angle;
  m_legAngle[i] = a;
  // Exactly zero counts as a straight leg; any other angle selects the radius gain.
  const double gain = a == 0.0 ? t.crossTrackGain[i] : t.inRadiusGain[i];
  // The error becomes an angle over half the track length, so its effect levels off for large
  // errors. With error 0.1, half length 1, multiplier 1000, gain 1 and a straight leg, the value
  // is about -99.7, which makes the command 401.
  const double v = std::atan2(m_crossTrack[i], t.halfTrackLength) * t.crossTrackMultiplier[i] * gain +
                   t.steeringMultiplier[i] * a * t.steeringGain[i];
  const int command = CentredCommand(v);
  m_frames.Patch(FRAME_STEERING, [&](BYTE* data) { PutInt16(data + 4 + 2 * i, command); });
}

void CPowerCurber7700::SetVelocity(double velocity)
{
  std::lock_guard hold(m_stateLock);
  // Read back by GetDiagnosticData; the steering law does not use it.
  m_velocity = velocity;
}

void CPowerCurber7700::SetSteeringStopped(bool stopped)
{
  std::lock_guard hold(m_stateLock);
  // The next steering cycle freezes the commands and clears the status bit.
  m_steeringStopped = stopped;
}

void CPowerCurber7700::SetReversing(bool reversing)
{
  std::lock_guard hold(m_stateLock);
  // Acts from the next SetLegAngle; a command already in the frame is not recomputed.
  m_reversing = reversing;
}

void CPowerCurber7700::SendSteeringData()
{
  const DWORD now = Now();
  MarkStaleSlopes(now);
  {
    std::lock_guard hold(m_stateLock);
    bool useHeld = false;
    bool keep = false;
    // Only a cycle with both 3D sensors good and steering running saves its commands, so
    // m_heldSteering keeps the last ones sent under good conditions.
    if (m_3DGood[0] && m_3DGood[1]) {
      if (m_steeringStopped)
        useHeld = true; // the commands freeze
      else
        keep = true;
    } else if (now - m_last3DGood[0] < k3DSensorGraceMs && now - m_last3DGood[1] < k3DSensorGraceMs) {
      // During the grace period of a lost sensor the saved commands replace whatever SetLegAngle
      // has written since. Both stamps must be recent, so one sensor that has run out ends the
      // hold for both legs.
      useHeld = true;
    }
    // Otherwise the loss has run out: the frame goes out with the commands it holds, and the
    // elevation cycle reports the error.
    m_frames.Patch(FRAME_STEERING, [&](BYTE* data) {
      // Only bytes 4 to 7, the two steering commands, are held; the cross slope and the status
      // bytes stay current.
      if (useHeld)
        std::memcpy(data + 4, m_heldSteering, 4);
      else if (keep)
        std::memcpy(m_heldSteering, data + 4, 4);
    });
    WriteStatusBit(now);
  }
  SendFrame(FRAME_STEERING);
}

#define PC7700_GAIN(Name, member, index)                                                                     \
  double CPowerCurber7700::Name()                                                                            \
  {                                                                                                          \
    return Tuning().member[index];                                                                           \
  }                                                                                                          \
  void CPowerCurber7700::Set##Name(double gain)                                                              \
  {                                                                                                          \
    EditTuning([&](Values& t) { t.member[index] = gain; });                                                  \
  }
// Each line makes a getter and a setter for one tuning entry, index 0 for the front and 1 for the
// rear. SetLegAngle picks up a new gain on its next call.
PC7700_GAIN(SteeringGainFront, steeringGain, 0)
PC7700_GAIN(SteeringGainRear, steeringGain, 1)
PC7700_GAIN(CrossTrackGainFront, crossTrackGain, 0)
PC7700_GAIN(CrossTrackGainRear, crossTrackGain, 1)
#undef PC7700_GAIN

// ---- received slope frame and slope sensors ----

void CPowerCurber7700::HandlePacket(tagCAN_PACKET& packet)
{
  // Any source address of the slope group; a frame too short to hold the four words carries
  // bytes that are not the sender's.
  if ((packet.id & ~0xFFu) != kSlopeGroup || !(packet.flags & CAN_FLAG_EXTENDED) || packet.dlc < 8)
    return;
  // Local copies let the sensors be updated after the receive lock is released.
  double readings[4];
  bool a[4];
  bool b[4];
  bool feeds[SENSOR_COUNT] = {false, false, false};
  int words[SENSOR_COUNT] = {0, 0, 0};
  {
    std::lock_guard state(m_stateLock);
    // The paver layout takes the cross slope from word 3 and the main slopes from words 1 and 0;
    // otherwise only the cross slope is read, from word 2.
    if (m_paver) {
      feeds[SENSOR_C] = m_isCrossSensor;
      words[SENSOR_C] = 3;
      feeds[SENSOR_A] = m_isLeftMainSensor;
      words[SENSOR_A] = 1;
      feeds[SENSOR_B] = m_isRightMainSensor;
      words[SENSOR_B] = 0;
    } else {
      feeds[SENSOR_C] = m_isCrossSensor;
      words[SENSOR_C] = 2;
    }
  }
  bool error = false;
  {
    std::lock_guard hold(m_receiveLock);
    m_lastSlopeFrame = Now();
    m_slopeFrameSeen = true;
    // A new frame ends the stale state, so the next gap is marked again.
    m_staleMarked = false;
    for (int w = 0; w < 4; ++w) {
      const unsigned word = controller_values::GetUInt16(packet.data + 2 * w);
      // The two lowest bits are status flags and the rest is the tangent times 10000. A word of
      // 800 has both flags clear and gives 200, the angle whose tangent is 0.02; 801 has the same
      // reading with the first flag set.
      a[w] = m_statusA[w] = (word & 0x1) != 0;
      b[w] = m_statusB[w] = (word & 0x2) != 0;
      readings[w] = m_readings[w] = std::atan((word >> 2) / 10000.0);
    }
    for (int s = 0; s < SENSOR_COUNT; ++s) {
      // Remembered for MarkStaleSlopes, which must invalidate only the sensors this frame fed. A
      // flag on a word that feeds no sensor does not count as an error.
      m_fed[s] = feeds[s] && m_sensors[s];
      if (m_fed[s] && (a[words[s]] || b[words[s]]))
        error = true;
    }
    m_slopeError = error;
  }
  // The sensors take their own locks and signal their owners: outside this controller's locks.
  for (int s = 0; s < SENSOR_COUNT; ++s) {
    CSlopeSensor* sensor = m_sensors[s];
    if (!feeds[s] || !sensor)
      continue;
    const int w = words[s];
    // A flagged reading is not passed on; the sensor is only marked invalid.
    if (!a[w] && !b[w]) {
      sensor->NewSlope(readings[w]);
      sensor->SetSlopeValid(true);
    } else {
      sensor->SetSlopeValid(false);
    }
  }
}

// The sensors a slope frame fed are marked invalid once that frame is older than 1000 ms, so the
// slope control never steers on an old reading; the next frame makes them valid again.
void CPowerCurber7700::MarkStaleSlopes(DWORD now)
{
  // The sensors are collected under the lock and called after it is released, as in HandlePacket.
  std::array<CSlopeSensor*, SENSOR_COUNT> stale{};
  {
    std::lock_guard hold(m_receiveLock);
    if (!m_slopeFrameSeen || m_staleMarked || now - m_lastSlopeFrame <= kSlopeStaleMs)
      return;
    // Lets one gap invalidate the sensors once, however many cycles find it.
    m_staleMarked = true;
    for (int s = 0; s < SENSOR_COUNT; ++s)
      if (m_fed[s])
        stale[s] = m_sensors[s];
  }
  for (CSlopeSensor* sensor : stale)
    if (sensor)
      sensor->SetSlopeValid(false);
}

CSlopeSensor* CPowerCurber7700::GetSlopeSensor(SlopeSensorAxis axis, CString, SlopeSensorMountPoint mount)
{
  CSlopeSensor* sensor = nullptr;
  // The name argument plays no part in the choice. A main-slope request for any mount other than
  // the secondary one gets sensor A, and an axis that is neither main nor cross gets null. The
  // controller keeps ownership, so callers must not delete the result.
  if (axis == SLOPE_AXIS_CROSS)
    sensor = m_sensors[SENSOR_C];
  else if (axis == SLOPE_AXIS_MAIN)
    sensor = m_sensors[mount == SLOPE_MOUNT_IMPLEMENT_SECONDARY ? SENSOR_B : SENSOR_A];
  if (sensor)
    sensor->SetControlInterface(this);
  return sensor;
}

void CPowerCurber7700::GetSlopeSensors(std::vector<CSlopeSensor*>& out)
{
  out.push_back(m_sensors[SENSOR_C]);
  out.push_back(m_sensors[SENSOR_A]);
  out.push_back(m_sensors[SENSOR_B]);
}

// ---- diagnostics ----

void CPowerCurber7700::GetPacketContents(std::vector<BYTE>& bytes)
{
  // Eight bytes per frame in Frame order, zeroed first.
  bytes.assign(8 * FRAME_COUNT, 0);
  for (int f = 0; f < FRAME_COUNT; ++f)
    m_frames.CopyData(f, bytes.data() + 8 * f);
}

void CPowerCurber7700::GetPacketCounts(int& elevation, int& steering, int& third)
{
  elevation = m_frames.SentCount(FRAME_ELEVATION);
  steering = m_frames.SentCount(FRAME_STEERING);
  third = 0;
}

void CPowerCurber7700::GetDiagnosticData(double& reading0, double& reading1, double& reading2,
                                         double& reading3, bool& a0, bool& b0, bool& a1, bool& b1, bool& a2,
                                         bool& b2, bool& a3, bool& b3, double& velocity, bool& stopped,
                                         bool& reversing)
{
  {
    // The two locks are taken one after the other, not nested, so the readings and the state flags
    // may come from slightly different moments.
    std::lock_guard hold(m_receiveLock);
    reading0 = m_readings[0];
    reading1 = m_readings[1];
    reading2 = m_readings[2];
    reading3 = m_readings[3];
    a0 = m_statusA[0];
    b0 = m_statusB[0];
    a1 = m_statusA[1];
    b1 = m_statusB[1];
    a2 = m_statusA[2];
    b2 = m_statusB[2];
    a3 = m_statusA[3];
    b3 = m_statusB[3];
  }
  std::lock_guard hold(m_stateLock);
  velocity = m_velocity;
  stopped = m_stopped;
  reversing = m_reversing;
}

void CPowerCurber7700::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet)
{
  // Removes an earlier page first, since m_page can track only one.
  EndDiagnostics();
  m_page = new CPowerCurber7700DiagnosticsDlg(this, sheet);
  pages.push_back(m_page);
}

void CPowerCurber7700::EndDiagnostics()
{
  controller_menus::DestroyPage(m_page);
}

// ---- menus ----

int CPowerCurber7700::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  return LossTimeMenuIDs(firstId, menus, UsingpzGPSA() || UsingpzGPSB());
}

bool CPowerCurber7700::MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT, UINT&)
{
  return LossTimeMenuRequest(id, dialog, parent, NopzTimeout());
}

bool CPowerCurber7700::EndMenuRequest(UINT id, int result, bool& changed)
{
  // Passes in the current time-out, which the call may change; it is stored only if the request
  // was handled.
  DWORD timeout = NopzTimeout();
  if (!LossTimeEndMenuRequest(id, result, changed, timeout))
    return false;
  SetNopzTimeout(timeout);
  return true;
}

// ---- machine file ----

void CPowerCurber7700::BuildXML(CXMLMachineFile& file)
{
  XMLPowerCurber record;
  // The time-out is part of the tuning in this class, so it needs no separate copy before saving.
  TuningToRecord(record);
  file.ModifyRecord(record, true, 0, nullptr);
}

void CPowerCurber7700::UpdateParametersFromXML(CXMLMachineFile& file)
{
  XMLPowerCurber record;
  file.ExtractRecord(record, 0, nullptr);
  TuningFromRecord(record);
  XMLPaver paver;
  const bool paverRecord = file.ExtractRecord(paver, 0, nullptr);
  // Taken only after the file has been read, and needed because HandlePacket reads these flags
  // while frames arrive.
  std::lock_guard hold(m_stateLock);
  // Without a paver record no slope sensor receives readings.
  m_isCrossSensor = paverRecord && paver.CrossSlopeSensor == kPaverSensorName;
  // Each sensor is fed only if the paver record names kPaverSensorName for its role. The two
  // main-slope flags matter only in the paver layout, as HandlePacket ignores them otherwise.
  m_isLeftMainSensor = paverRecord && paver.LeftMainSlopeSensor == kPaverSensorName;
  m_isRightMainSensor = paverRecord && paver.RightMainSlopeSensor == kPaverSensorName;
}
