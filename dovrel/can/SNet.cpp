/*
 * Keeps a set of 8-byte CAN frames up to date and sends them on request, while taking the cross
 * slope from a feedback frame. Setters write fields and status bits into the stored frames under
 * m_packetLock; the send methods adjust a frame under the same lock, and SendPacket copies it and
 * writes the copy with the lock released. Received slopes are atomics that expire when feedback
 * stops while slopes are still being set. The settings pass to and from the machine file and a
 * keypad menu. CSDJ1939 reuses all this with extended ids and another bit rate.
 */
#include "dovrel/can/SNet.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/can/ControllerValues.h"
#include "dovrel/can/SNetDiagnosticsDlg.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/sensor/SensorClock.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "zentha/GeoTypes.h"

#include <cmath>
#include <cstdint>
#include <cstring>

using controller_values::ClampedInt;
using controller_values::PutInt16;

namespace {

constexpr BYTE kFeedbackCrossSlope = 0x32;
constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;

// Status byte 6 bits.
constexpr BYTE kPzOn = 0x01;
constexpr BYTE kGpsOn = 0x02;
constexpr BYTE kFiveSatellites = 0x04;
constexpr BYTE kDualOrLps = 0x80;
// Status byte 7 bits.
constexpr BYTE kCorner = 0x01;
constexpr BYTE kOutOfDesign = 0x80;

// The elevation error field: millimetres with the sign inverted.
int ElevationField(double metres)
{
  // An error of 0.025 m gives -25, and 12 m is held at -9999.
  return ClampedInt(-1000.0 * metres, -9999, 9999);
}

} // namespace

// The machine file is not read here; its settings arrive through UpdateParametersFromXML. The ids
// are listed in the order of the Packet values, because those index m_packets.
CSNet::CSNet(CXMLMachineFile&)
    : m_clock(&CSensorClock::System()), m_velocity(GEO_UNSET), m_receivedCrossSlope(GEO_UNSET),
      m_receivedMainSlope(GEO_UNSET)
{
  m_bitRate = 5;
  m_acceptanceFilter1 = kFeedbackId;
  const DWORD ids[PACKET_COUNT] = {0x517, 0x518, 0x519, 0x51A, 0x18FF4408};
  for (int i = 0; i < PACKET_COUNT; ++i) {
    m_packets[i].id = ids[i];
    m_packets[i].dlc = 8;
  }
  // The stationing id 0x18FF4408 does not fit in 11 bits, so this frame needs the extended flag
  // even on the otherwise standard link.
  m_packets[PACKET_STATIONING].flags = CAN_FLAG_EXTENDED;
  m_packets[PACKET_CONFIGURATION].data[5] = 1;
}

CSNet::~CSNet()
{
  // The link is closed first, before the dialogs and the members that HandlePacket writes go away.
  // The qualified call skips the state change that CSNet::CloseComms makes.
  CHalvexCAN::CloseComms();
  EndDiagnostics();
  delete m_keypad;
}

DWORD CSNet::Now() const
{
  return m_clock->TickCount();
}

// ---- link ----

bool CSNet::OpenComms()
{
  {
    std::lock_guard hold(m_packetLock);
    // A new link starts with no memory of when pzGPS was last on, so a time from an earlier
    // connection cannot keep the status bit set.
    m_lastpzGPSOn[0] = m_lastpzGPSOn[1] = 0;
  }
  if (!CHalvexCAN::OpenComms())
    return false;
  SetControlCommsState(COMMS_CONNECTED);
  return true;
}

bool CSNet::CloseComms()
{
  SetControlCommsState(COMMS_DISCONNECTED);
  return CHalvexCAN::CloseComms();
}

bool CSNet::SendPacket(Packet packet)
{
  // The frame is copied so that the lock is not held during the write, and a slow link does not
  // hold up the setters. The last-sent bytes come from the same copy, and they and the count
  // change only after a successful write.
  tagCAN_PACKET copy;
  {
    std::lock_guard hold(m_packetLock);
    copy = m_packets[packet];
  }
  if (!WriteCANPacket(&copy))
    return false;
  std::lock_guard hold(m_packetLock);
  std::memcpy(m_lastSent[packet].data(), copy.data, 8);
  ++m_sendCounts[packet];
  return true;
}

// The feedback frame: byte 0 0x32 carries the cross slope in bytes 2-3. The value is read as
// the signed 16-bit field the system itself sends slopes in, so that a slope below level comes
// back negative rather than as a large angle.
void CSNet::HandlePacket(tagCAN_PACKET& packet)
{
  if (packet.id != kFeedbackId)
    return;
  if (packet.dlc >= 4 && packet.data[0] == kFeedbackCrossSlope) {
    // The field is an angle in ten-thousandths of a radian, turned into a slope by its tangent:
    // 1000 means 0.1 rad, a slope of about 0.1003. A frame shorter than 4 bytes does not hold the
    // field and is ignored.
    m_receivedCrossSlope = std::tan(controller_values::GetInt16(packet.data + 2) / 10000.0);
    m_crossSlopeStale = 0;
  }
}

// ---- elevation ----

void CSNet::StaleStep(std::atomic<int>& counter, std::atomic<double>& value)
{
  // The counter holds the slope settings made since the last feedback, not a time. Once it is
  // above kStaleAfter the received value becomes GEO_UNSET and stays so until HandlePacket stores
  // a new one.
  if (counter.load() > kStaleAfter)
    value = GEO_UNSET;
  else
    ++counter;
}

// Each elevation frame holds the elevation in bytes 0-1, the cross slope in 2-3, the main slope in
// 4-5 and status in 6-7. MAIN writes both frames; other positions than these three change neither,
// but still count towards the feedback's expiry.
void CSNet::SetImplementCrossSlope(ImplementControlPosition position, double slope, bool)
{
  {
    std::lock_guard hold(m_packetLock);
    const int value = controller_values::SlopeTenThousandths(slope);
    if (position == IMPLEMENT_CONTROL_LEFT || position == IMPLEMENT_CONTROL_MAIN)
      PutInt16(m_packets[PACKET_LEFT].data + 2, value);
    if (position == IMPLEMENT_CONTROL_RIGHT || position == IMPLEMENT_CONTROL_MAIN)
      PutInt16(m_packets[PACKET_RIGHT].data + 2, value);
  }
  StaleStep(m_crossSlopeStale, m_receivedCrossSlope);
}

void CSNet::SetImplementMainSlope(ImplementControlPosition position, double slope, bool)
{
  {
    std::lock_guard hold(m_packetLock);
    const int value = controller_values::SlopeTenThousandths(slope);
    if (position == IMPLEMENT_CONTROL_LEFT || position == IMPLEMENT_CONTROL_MAIN)
      PutInt16(m_packets[PACKET_LEFT].data + 4, value);
    if (position == IMPLEMENT_CONTROL_RIGHT || position == IMPLEMENT_CONTROL_MAIN)
      PutInt16(m_packets[PACKET_RIGHT].data + 4, value);
  }
  StaleStep(m_mainSlopeStale, m_receivedMainSlope);
}

// A value outside the window, or any value while the other side is outside, is sent as 0 for at
// most six calls in a row; after that the frame keeps what it has.
bool CSNet::WindowStep(double value, bool otherInside, double& out)
{
  const double W = m_workingWindow;
  // The limits are exclusive, so a window of 0.5 refuses 0.5 itself. A window of 0 switches the
  // check off.
  const bool inside = W == 0.0 || (-W < value && value < W);
  if (W != 0.0 && (!inside || !otherInside)) {
    if (m_rejections > 5)
      return false;
    ++m_rejections;
    out = 0.0;
    return true;
  }
  out = value;
  // The count starts again only when this value is accepted and the other side is inside too.
  if (otherInside)
    m_rejections = 0;
  return true;
}

void CSNet::SetImplementElevation(ImplementControlPosition position, double e, bool)
{
  // Held for the whole update, because WindowStep changes m_rejections and both sides' inside
  // flags are read and written together.
  std::lock_guard hold(m_packetLock);
  const double W = m_workingWindow;
  auto inside = [W](double v) { return W == 0.0 || (-W < v && v < W); };
  double v = 0.0;
  switch (position) {
  case IMPLEMENT_CONTROL_LEFT:
  case IMPLEMENT_CONTROL_FRONT:
    m_inside[0] = inside(e);
    if (!WindowStep(e, m_inside[1], v))
      return;
    PutInt16(m_packets[PACKET_LEFT].data, ElevationField(v));
    break;
  case IMPLEMENT_CONTROL_RIGHT:
  case IMPLEMENT_CONTROL_REAR:
    m_inside[1] = inside(e);
    if (!WindowStep(e, m_inside[0], v))
      return;
    PutInt16(m_packets[PACKET_RIGHT].data, ElevationField(v));
    break;
  case IMPLEMENT_CONTROL_MAIN: {
    m_inside[0] = inside(e);
    double left = 0.0;
    if (!WindowStep(e, m_inside[1], left))
      return;
    // The second pass checks the result of the first as the other side's value. An outside value
    // therefore uses two of the six rejections per call: with the count at 0, three MAIN calls
    // write 0 and the fourth leaves the frames alone.
    m_inside[1] = inside(left);
    if (!WindowStep(left, m_inside[0], v))
      return;
    PutInt16(m_packets[PACKET_RIGHT].data, ElevationField(v));
    // With LPS in use and the right side primary, the left frame keeps its own elevation.
    if (!(m_lpsInUse && m_rightSidePrimary))
      PutInt16(m_packets[PACKET_LEFT].data, ElevationField(v));
    break;
  }
  default:
    break;
  }
}

void CSNet::SetNopzTimeout(DWORD timeout)
{
  std::lock_guard hold(m_packetLock);
  m_nopzTimeout = timeout;
}

DWORD CSNet::NopzTimeout()
{
  std::lock_guard hold(m_packetLock);
  return m_nopzTimeout;
}

// The caller must hold m_packetLock. Only the given bits change: clearing 0x01 in 0x03 leaves
// 0x02.
void CSNet::SetStatusBit(int side, int byte, BYTE bits, bool on)
{
  BYTE& status = m_packets[side == 0 ? PACKET_LEFT : PACKET_RIGHT].data[byte];
  status = static_cast<BYTE>(on ? status | bits : status & ~bits);
}

void CSNet::SetDualpzGPS(bool dual)
{
  std::lock_guard hold(m_packetLock);
  m_dualpzGPS = dual;
  // This shares its bit with SetLPSSystemInUse, so the later of the two calls decides what the
  // frames show.
  SetStatusBit(0, 6, kDualOrLps, dual);
  SetStatusBit(1, 6, kDualOrLps, dual);
}

void CSNet::Set3DSensorOK(ImplementControlPosition position, bool ok)
{
  if (position != IMPLEMENT_CONTROL_LEFT && position != IMPLEMENT_CONTROL_RIGHT)
    return;
  std::lock_guard hold(m_packetLock);
  m_3DSensorOK[position] = ok;
}

void CSNet::SetpzGPSOn(ImplementControlPosition position, bool on)
{
  if (position != IMPLEMENT_CONTROL_LEFT && position != IMPLEMENT_CONTROL_RIGHT)
    return;
  const int side = position;
  const DWORD now = Now();
  std::lock_guard hold(m_packetLock);
  // A loss clears the bit only after the time-out: with 2000 ms and the last fix at 10000, the bit
  // survives a call at 11500 and goes at 12001. The unsigned subtraction stays right when the tick
  // count wraps. A time-out of 0 keeps the bit set.
  if (on || m_nopzTimeout == 0) {
    m_lastpzGPSOn[side] = now;
    SetStatusBit(side, 6, kPzOn, true);
  } else if (now - m_lastpzGPSOn[side] > m_nopzTimeout) {
    SetStatusBit(side, 6, kPzOn, false);
  }
  m_pzGPSOn[side] = on;
}

// Sets or clears the bit without the time-out that SetpzGPSOn applies, and leaves the time of the
// last fix alone.
void CSNet::SetpzGPSBitAtOnce(int side, bool on)
{
  if (side != 0 && side != 1)
    return;
  std::lock_guard hold(m_packetLock);
  SetStatusBit(side, 6, kPzOn, on);
  m_pzGPSOn[side] = on;
}

void CSNet::SetGPSOn(ImplementControlPosition position, bool on, bool final)
{
  if (position != IMPLEMENT_CONTROL_LEFT && position != IMPLEMENT_CONTROL_RIGHT)
    return;
  bool other = false;
  {
    std::lock_guard hold(m_packetLock);
    SetStatusBit(position, 6, kGpsOn, on);
    other = !on && m_bothBadIfOneBad && !final;
  }
  // The other side is done after the lock is released, since the inner call takes it again.
  // Passing final as true ends the recursion after one step; only a loss is passed on, not a
  // recovery.
  if (other)
    SetGPSOn(position == IMPLEMENT_CONTROL_LEFT ? IMPLEMENT_CONTROL_RIGHT : IMPLEMENT_CONTROL_LEFT, false,
             true);
}

void CSNet::Set5OrMoreSatellites(ImplementControlPosition position, bool on)
{
  if (position != IMPLEMENT_CONTROL_LEFT && position != IMPLEMENT_CONTROL_RIGHT)
    return;
  std::lock_guard hold(m_packetLock);
  SetStatusBit(position, 6, kFiveSatellites, on);
}

void CSNet::SetCornerOfSorvikTx(ImplementControlPosition position, bool on)
{
  if (position != IMPLEMENT_CONTROL_LEFT && position != IMPLEMENT_CONTROL_RIGHT)
    return;
  std::lock_guard hold(m_packetLock);
  SetStatusBit(position, 7, kCorner, on);
}

void CSNet::SetLPSSystemInUse(ImplementControlPosition position, bool on)
{
  if (position != IMPLEMENT_CONTROL_LEFT && position != IMPLEMENT_CONTROL_RIGHT)
    return;
  std::lock_guard hold(m_packetLock);
  m_lpsInUse = on;
  // Marks both frames whatever the flag, as the network expects.
  SetStatusBit(0, 6, kDualOrLps, true);
  SetStatusBit(1, 6, kDualOrLps, true);
}

void CSNet::SetLPSTracking(ImplementControlPosition position, bool on)
{
  if (position != IMPLEMENT_CONTROL_LEFT && position != IMPLEMENT_CONTROL_RIGHT)
    return;
  std::lock_guard hold(m_packetLock);
  // Sets or clears the three bits together without touching m_pzGPSOn, so PrepareElevationPacket
  // still goes by what SetpzGPSOn last reported.
  SetStatusBit(position, 6, kPzOn | kGpsOn | kFiveSatellites, on);
}

void CSNet::SetOutOfDesign(ImplementControlPosition position, bool on)
{
  if (position != IMPLEMENT_CONTROL_LEFT && position != IMPLEMENT_CONTROL_RIGHT)
    return;
  std::lock_guard hold(m_packetLock);
  SetStatusBit(position, 7, kOutOfDesign, on);
}

void CSNet::SetWorkingWindow(double window)
{
  std::lock_guard hold(m_packetLock);
  m_workingWindow = window;
}

double CSNet::WorkingWindow()
{
  std::lock_guard hold(m_packetLock);
  return m_workingWindow;
}

void CSNet::SetStopped(bool stopped)
{
  std::lock_guard hold(m_packetLock);
  m_stopped = stopped;
}

void CSNet::SetBothElevsBadIfOneElevBad(bool on)
{
  std::lock_guard hold(m_packetLock);
  m_bothBadIfOneBad = on;
}

void CSNet::SetRightSidePrimary(bool primary)
{
  std::lock_guard hold(m_packetLock);
  m_rightSidePrimary = primary;
}

bool CSNet::RightSidePrimary() const
{
  std::lock_guard hold(m_packetLock);
  return m_rightSidePrimary;
}

// The caller must hold m_packetLock. The zeros are written into the stored frame, so the elevation
// stays 0 until SetImplementElevation writes it again.
void CSNet::PrepareElevationPacket(int side)
{
  const DWORD now = Now();
  const bool pzInUse = side == 0 ? UsingpzGPSA() : UsingpzGPSB();
  BYTE* data = m_packets[side == 0 ? PACKET_LEFT : PACKET_RIGHT].data;
  // While pzGPS is in use but lost, the elevation goes out as 0 at once, even though the status
  // bit may last until the time-out. Otherwise the time is renewed at each send, so the time-out
  // runs from the last good moment.
  if (m_pzGPSOn[side] || m_nopzTimeout == 0 || !pzInUse)
    m_lastpzGPSOn[side] = now;
  else
    data[0] = data[1] = 0;
  if (m_stopped || !m_3DSensorOK[side])
    data[0] = data[1] = 0;
}

bool CSNet::SendLeftElevationPacket()
{
  {
    std::lock_guard hold(m_packetLock);
    PrepareElevationPacket(0);
  }
  return SendPacket(PACKET_LEFT);
}

bool CSNet::SendRightElevationPacket()
{
  {
    std::lock_guard hold(m_packetLock);
    PrepareElevationPacket(1);
  }
  return SendPacket(PACKET_RIGHT);
}

void CSNet::SendElevationData()
{
  {
    std::lock_guard hold(m_packetLock);
    // With the right side primary, the left frame carries the right side's status bytes. The lock
    // ends with this block because the send below takes it again.
    if (m_rightSidePrimary)
      std::memcpy(m_packets[PACKET_LEFT].data + 6, m_packets[PACKET_RIGHT].data + 6, 2);
  }
  SendLeftElevationPacket();
}

void CSNet::SendSecondaryElevationData()
{
  {
    std::lock_guard hold(m_packetLock);
    // The reverse copy, from left to right, is made only with LPS in use, a single pzGPS and the
    // left side primary.
    if (m_lpsInUse && !m_dualpzGPS && !m_rightSidePrimary)
      std::memcpy(m_packets[PACKET_RIGHT].data + 6, m_packets[PACKET_LEFT].data + 6, 2);
  }
  SendRightElevationPacket();
}

// ---- steering ----

void CSNet::SetCrossTrackError(SteeringControlPosition position, double error)
{
  const int p = position;
  if (p != kSteerFront && p != kSteerRear)
    return;
  std::lock_guard hold(m_packetLock);
  // The front error uses bytes 0-1 and the rear 4-5, in millimetres: 0.25 m gives 250, and 12 m is
  // held at 9999.
  PutInt16(m_packets[PACKET_STEERING].data + (p == kSteerFront ? 0 : 4),
           ClampedInt(error * 1000.0, -9999, 9999));
}

void CSNet::SetLegAngle(SteeringControlPosition position, double angle)
{
  const int p = position;
  if (p != kSteerFront && p != kSteerRear)
    return;
  std::lock_guard hold(m_packetLock);
  // Whole degrees limited to -64 to 63, so 2 rad, about 115 degrees, is sent as 63.
  PutInt16(m_packets[PACKET_STEERING].data + (p == kSteerFront ? 2 : 6),
           ClampedInt(angle * kRadToDeg, -64, 63));
}

void CSNet::SetLeftAndRightRadii(double left, double right)
{
  const double l = std::trunc(left * 10.0);
  const double r = std::trunc(right * 10.0);
  // One bad radius zeroes both fields. In tenths, 12.34 becomes 123, while 1000 becomes 10000 and
  // is out of range. The fields are the same bytes as the leg angles, so the later setter wins.
  const bool inRange = l >= -9999 && l <= 9999 && r >= -9999 && r <= 9999; // false for not a number
  std::lock_guard hold(m_packetLock);
  PutInt16(m_packets[PACKET_STEERING].data + 2, inRange ? static_cast<int>(l) : 0);
  PutInt16(m_packets[PACKET_STEERING].data + 6, inRange ? static_cast<int>(r) : 0);
}

void CSNet::SetSteeringStopped(bool stopped)
{
  std::lock_guard hold(m_packetLock);
  m_steeringStopped = stopped;
}

void CSNet::SendSteeringData()
{
  {
    std::lock_guard hold(m_packetLock);
    BYTE* data = m_packets[PACKET_STEERING].data;
    const int bytes[4] = {0, 1, 4, 5};
    // While active, the cross-track bytes are saved at each send. When steering is stopped or
    // either 3D sensor is not OK, the saved bytes are put back, so the frame repeats the last live
    // errors. The angle or radius bytes are not frozen.
    const bool active = !m_steeringStopped && m_3DSensorOK[0] && m_3DSensorOK[1];
    for (int i = 0; i < 4; ++i) {
      if (active)
        m_savedCrossTrack[i] = data[bytes[i]];
      else
        data[bytes[i]] = m_savedCrossTrack[i];
    }
  }
  SendPacket(PACKET_STEERING);
}

void CSNet::SetStationing(SteeringControlPosition, double station)
{
  // Millimetres, the low 32 bits of the whole number (clamped first, so no value is undefined).
  const double mm = std::trunc(station * 1000.0);
  const std::int64_t whole = std::isnan(mm)  ? 0
                             : mm >= 9.2e18  ? INT64_MAX
                             : mm <= -9.2e18 ? INT64_MIN
                                             : static_cast<std::int64_t>(mm);
  const auto low = static_cast<std::uint32_t>(whole);
  {
    std::lock_guard hold(m_packetLock);
    BYTE* data = m_packets[PACKET_STATIONING].data;
    // Sent low byte first: 12.5 m is 12500, 0x30D4, and goes out as D4 30 00 00. A negative
    // station keeps its two's complement form, so -1 m becomes 18 FC FF FF.
    for (int i = 0; i < 4; ++i)
      data[i] = static_cast<BYTE>(low >> (8 * i));
    std::memset(data + 4, 0, 4);
  }
  // Sent at once, after the lock is released; the other setters only store their values for a
  // later send.
  SendStationingPacket();
}

bool CSNet::SendStationingPacket()
{
  return SendPacket(PACKET_STATIONING);
}

// ---- elevation sensors ----

double CSNet::ElevationOffset(SensorMountPoint)
{
  // No elevation sensor values are kept here, so the offset, the setpoint and the on-grade call
  // all answer GEO_UNSET whatever the mount point.
  return GEO_UNSET;
}

double CSNet::ElevationSetpoint(SensorMountPoint)
{
  return GEO_UNSET;
}

double CSNet::SetElevationOnGrade(SensorMountPoint, double)
{
  return GEO_UNSET;
}

// ---- own ----

double CSNet::AzimuthForwardPosition()
{
  return m_azimuthForwardPosition.load();
}

void CSNet::SetAzimuthForwardPosition(double position)
{
  m_azimuthForwardPosition = position;
}

double CSNet::GetCrossSlope()
{
  return m_receivedCrossSlope.load();
}

double CSNet::GetMainSlope()
{
  return m_receivedMainSlope.load();
}

void CSNet::GetPacketContents(std::vector<BYTE>& bytes)
{
  bytes.assign(8 * PACKET_COUNT, 0);
  GetPacketContents(bytes.data());
}

// The buffer must hold 8 * PACKET_COUNT bytes. It receives the frames as last sent, not the stored
// ones, which may have changed since.
void CSNet::GetPacketContents(BYTE* bytes)
{
  std::lock_guard hold(m_packetLock);
  for (int i = 0; i < PACKET_COUNT; ++i)
    std::memcpy(bytes + 8 * i, m_lastSent[i].data(), 8);
}

void CSNet::GetPacketCounts(int& left, int& right, int& steering, int& configuration)
{
  std::lock_guard hold(m_packetLock);
  left = m_sendCounts[PACKET_LEFT];
  right = m_sendCounts[PACKET_RIGHT];
  steering = m_sendCounts[PACKET_STEERING];
  configuration = m_sendCounts[PACKET_CONFIGURATION];
}

void CSNet::GetDiagnosticData(double& velocity, bool& stopped, bool& reversing)
{
  velocity = m_velocity.load();
  reversing = m_reversing.load();
  std::lock_guard hold(m_packetLock);
  // Either stop flag is enough to report the machine as stopped.
  stopped = m_steeringStopped || m_stopped;
}

// ---- menus ----

int CSNet::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  m_menuId = firstId;
  if (UsingpzGPSA() || UsingpzGPSB())
    menus.push_back(controller_menus::PzLossTimeEntry(static_cast<UINT>(firstId)));
  // One id is used up even when the entry is not shown, so the ids of the menus that follow do not
  // depend on pzGPS being in use.
  return firstId + 1;
}

bool CSNet::MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT, UINT&)
{
  if (id != static_cast<UINT>(m_menuId.load()))
    return false;
  CNumericKeypad* keypad = controller_menus::OpenTimeoutKeypad(m_keypad, parent, NopzTimeout());
  // The dialog pointer is optional; the keypad stays in m_keypad, and the destructor deletes it.
  if (dialog)
    *dialog = keypad;
  return true;
}

bool CSNet::EndMenuRequest(UINT id, int result, bool& changed)
{
  if (id != static_cast<UINT>(m_menuId.load()))
    return false;
  DWORD timeout = NopzTimeout();
  // The time-out is stored only when the keypad reports a new value. The changed flag is set but
  // not cleared here, so the caller has to initialise it.
  if (controller_menus::CloseTimeoutKeypad(m_keypad, result, timeout)) {
    SetNopzTimeout(timeout);
    changed = true;
  }
  return true;
}

// ---- machine file ----

void CSNet::FillRecord(XMLSNet& record)
{
  record.Kind = 0;
  record.CanPort = 0;
  record.NopzTimeout = NopzTimeout();
  record.WorkingWindow = WorkingWindow();
  record.AzimuthPositionOffsetAhead = AzimuthForwardPosition();
}

void CSNet::WriteRecord(CXMLMachineFile& file, const XMLSNet& record)
{
  // The existing record is modified in place where possible; otherwise it is removed and written
  // anew, so no second copy is left beside it.
  if (!file.ModifyRecord(record, false, 0, nullptr)) {
    file.RemoveRecord(record, 0, nullptr);
    file.CreateRecord(record, nullptr);
  }
}

void CSNet::BuildXML(CXMLMachineFile& file)
{
  XMLSNet record;
  FillRecord(record);
  // Runs after FillRecord so that it can replace the common values, as CSDJ1939 does with Kind.
  GetXMLParameters(record);
  WriteRecord(file, record);
}

void CSNet::UpdateParametersFromXML(CXMLMachineFile& file)
{
  XMLSNet record;
  file.ExtractRecord(record, 0, nullptr);
  SetNopzTimeout(record.NopzTimeout);
  SetWorkingWindow(record.WorkingWindow);
  SetAzimuthForwardPosition(record.AzimuthPositionOffsetAhead);
  SetXMLParameters(record);
}

// ---- diagnostics ----

void CSNet::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet)
{
  // Any earlier page is destroyed first, so m_diagnostics refers to at most one page.
  EndDiagnostics();
  m_diagnostics = new CSNetDiagnosticsDlg(this, sheet);
  pages.push_back(m_diagnostics);
}

void CSNet::EndDiagnostics()
{
  controller_menus::DestroyPage(m_diagnostics);
}

// ---- J1939 ----

CSDJ1939::CSDJ1939(CXMLMachineFile& file) : CSNet(file)
{
  // The base constructor has already run, so these values replace its own. The loop covers the
  // first four frames; the fifth keeps the id 0x18FF4408 from the base.
  m_bitRate = 4;
  m_extendedIds = true;
  const DWORD ids[4] = {0x18FF4008, 0x18FF4108, 0x18FF4208, 0x18FF4308};
  for (int i = 0; i < 4; ++i) {
    m_packets[i].id = ids[i];
    m_packets[i].flags = CAN_FLAG_EXTENDED;
  }
  m_packets[PACKET_CONFIGURATION].data[5] = 2;
}

void CSDJ1939::GetXMLParameters(XMLSNet& record)
{
  // Kind 1 tells this record from the plain CSNet one, which FillRecord writes with Kind 0.
  record.Kind = 1;
}

void CSDJ1939::BuildXML(CXMLMachineFile& file)
{
  XMLSNet record; // the defaults: time-out 2000 ms, no window, no forward position
  GetXMLParameters(record);
  WriteRecord(file, record);
}
