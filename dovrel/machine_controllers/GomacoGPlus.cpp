/*
 * Turns elevation, steering, slope and position values into CAN frames for the paver and takes
 * slopes, status, speed and angles back from it. Setters patch frames stored in m_frames; the
 * elevation and steering cycles check sensors, working windows and the stopped state, put neutral
 * or earlier words in place where needed, and send. Received slopes go from HandlePacket through
 * SetSlope to four sensors owned here. The state lock guards settings and commands, the receive
 * lock received values; where both are needed, the state lock comes first. Copies in m_kept feed
 * the diagnostics pages.
 */
#include "dovrel/machine_controllers/GomacoGPlus.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/can/ControllerValues.h"
#include "dovrel/machine_controllers/GomacoGPlusDataDiagnosticsDlg.h"
#include "dovrel/machine_controllers/GomacoGPlusDiagnosticsDlg.h"
#include "dovrel/machine_controllers/GomacoGPlusDialogs.h"
#include "dovrel/machine_controllers/GomacoGPlusPktDiagnosticsDlg.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/sensor/SensorClock.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "zentha/GeoTypes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

using controller_values::ClampedInt;
using controller_values::Int16Field;
using controller_values::PutInt16;

namespace {

// The first five frames' identifiers, 29-bit and 11-bit.
constexpr DWORD kExtendedIds[5] = {0x18FF4008, 0x18FF4108, 0x18FF4208, 0x18FF4308, 0x18FF4408};
// In the same order as kExtendedIds. ApplyIdentifiers picks from both tables by frame index 0 to
// 4, so the tables and the first five Frame values must stay in step.
constexpr DWORD kStandardIds[5] = {0x506, 0x509, 0x50F, 0x512, 0x515};
// The sending identifiers from here on fit in 11 bits (the largest, 0x720, is below 0x800), so one
// value serves both kinds and ApplyIdentifiers changes only the flag of these frames.
constexpr DWORD kDesignElevationId = 0x720;
constexpr DWORD kCurvatureFrontId = 0x519;
constexpr DWORD kCurvatureRearId = 0x518;
constexpr DWORD kBridgeDeckFirstId = 0x606;
constexpr DWORD kNorthId = 0x620;

// Received identifiers.
constexpr DWORD kLeftSlopeA = 0x9E;
constexpr DWORD kRightSlopeA = 0x9F;
constexpr DWORD kLeftSlopeB = 0xA2;
constexpr DWORD kRightSlopeB = 0xA3;
constexpr DWORD kStatusId = 0x467;
constexpr DWORD kFeedbackId = 0x468;
constexpr DWORD kAnglesId = 0x469;

// The neutral command 465 as two bytes, low byte first: 0x01D1 is 1 * 256 + 209. It has to agree
// with kNeutral, around which the computed words are built.
constexpr BYTE kNeutralLow = 0xD1;
constexpr BYTE kNeutralHigh = 0x01;

// Steering positions are numbered in two ways: leg angle, cross-track error and curvature come
// with 4 and 5, a radius with 1 and 0. Both map to index 0 for the front and 1 for the rear in the
// member arrays.
constexpr int kSteerFront = 4;
constexpr int kSteerRear = 5;
constexpr int kRadiusFront = 1;
constexpr int kRadiusRear = 0;

// The names of the control points SystemError reports.
constexpr UINT IDS_LEFT_REAR_ELEVATION = 15068;
constexpr UINT IDS_RIGHT_REAR_ELEVATION = 15132;
constexpr UINT IDS_FRONT_STEERING = 15273;
constexpr UINT IDS_REAR_STEERING = 15341;
constexpr UINT IDS_LEFT_FRONT_ELEVATION = 15360;
constexpr UINT IDS_RIGHT_FRONT_ELEVATION = 15391;

CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

// A command word around the neutral 465: trunc(v) + 465 limited to lo..hi (not a number gives
// the neutral value).
int NeutralField(double v, int lo, int hi)
{
  // The limits are shifted by the neutral value first, so the clamp works on the offset alone and
  // the sum still ends in lo..hi. With hi at 800, an offset of 400.9 is limited to 335 and gives
  // 800, while 20.7 gives 485.
  return ClampedInt(v, lo - CGomacoGPlus::kNeutral, hi - CGomacoGPlus::kNeutral) + CGomacoGPlus::kNeutral;
}

// Fills consecutive command words from the given byte on. Two pairs cover one side of the
// elevation frame, four the whole frame.
void Neutral(BYTE* at, int pairs)
{
  for (int i = 0; i < pairs; ++i) {
    at[2 * i] = kNeutralLow;
    at[2 * i + 1] = kNeutralHigh;
  }
}

// A position value of the position frames: byte k is the low 8 bits of (v / 256^k) % 256 with
// division and remainder truncating toward zero, as the G+ reads it (little-endian for values
// that are not negative).
void PutPosition(BYTE* at, double metres)
{
  std::int64_t v = controller_values::ClampedInt64(metres * 1000.0);
  // For v = -300 the first step gives -44, stored as 0xD4, and leaves -1; the second stores 0xFF
  // and leaves 0, so the other six bytes are 0. A plain copy of the integer would give 0xD4, 0xFE
  // and then 0xFF to the end, so a memcpy cannot replace this loop.
  for (int k = 0; k < 8; ++k) {
    at[k] = static_cast<BYTE>(static_cast<std::uint64_t>(v % 256) & 0xFF);
    v /= 256;
  }
}

// Member pointers let ToRecord and FromRecord loop over the numbered record fields. Entry i
// belongs to bridge deck point i, counted from 0.
double XMLGomacoGPlus::*const kBridgeDeckX[6] = {
    &XMLGomacoGPlus::BridgeDeckX1, &XMLGomacoGPlus::BridgeDeckX2, &XMLGomacoGPlus::BridgeDeckX3,
    &XMLGomacoGPlus::BridgeDeckX4, &XMLGomacoGPlus::BridgeDeckX5, &XMLGomacoGPlus::BridgeDeckX6};
double XMLGomacoGPlus::*const kBridgeDeckY[6] = {
    &XMLGomacoGPlus::BridgeDeckY1, &XMLGomacoGPlus::BridgeDeckY2, &XMLGomacoGPlus::BridgeDeckY3,
    &XMLGomacoGPlus::BridgeDeckY4, &XMLGomacoGPlus::BridgeDeckY5, &XMLGomacoGPlus::BridgeDeckY6};

// Timeouts are unsigned in the record and int in the members. 3000000000 becomes 2147483647 here;
// a plain cast would make it negative, and the cycles count a negative timeout as 0.
int TimeoutFromRecord(DWORD ms)
{
  return static_cast<int>(std::min<DWORD>(ms, INT_MAX));
}

} // namespace

// The machine file is not read here; settings arrive through UpdateParametersFromXML. Every frame
// gets its identifier now, and the elevation and steering frames start with neutral words, so they
// ask for no correction until a setter writes one.
CGomacoGPlus::CGomacoGPlus(CXMLMachineFile&) : m_clock(&CSensorClock::System()), m_velocity(GEO_UNSET)
{
  m_bitRate = 4;
  m_extendedIds = true;
  for (double& angle : m_slopeAngle)
    angle = GEO_UNSET;
  constexpr BYTE n0 = kNeutralLow, n1 = kNeutralHigh;
  m_frames.Prepare(FRAME_ELEVATION, kExtendedIds[0], CAN_FLAG_EXTENDED, {n0, n1, n0, n1, n0, n1, n0, n1});
  m_frames.Prepare(FRAME_STEERING, kExtendedIds[1], CAN_FLAG_EXTENDED, {n0, n1, n0, n1});
  m_frames.Prepare(FRAME_STOP, kExtendedIds[2], CAN_FLAG_EXTENDED, {1});
  m_frames.Prepare(FRAME_INSERT_BARS, kExtendedIds[3], CAN_FLAG_EXTENDED);
  m_frames.Prepare(FRAME_STATIONING, kExtendedIds[4], CAN_FLAG_EXTENDED);
  m_frames.Prepare(FRAME_DESIGN_ELEVATION, kDesignElevationId, CAN_FLAG_EXTENDED);
  m_frames.Prepare(FRAME_CURVATURE_FRONT, kCurvatureFrontId, CAN_FLAG_EXTENDED);
  m_frames.Prepare(FRAME_CURVATURE_REAR, kCurvatureRearId, CAN_FLAG_EXTENDED);
  for (int i = 0; i < 6; ++i)
    m_frames.Prepare(FRAME_BRIDGE_DECK_FIRST + i, kBridgeDeckFirstId + i, CAN_FLAG_EXTENDED);
  for (int i = 0; i < 3; ++i)
    m_frames.Prepare(FRAME_NORTH + i, kNorthId + i, CAN_FLAG_EXTENDED);

  const SlopeSensorAxis axes[4] = {SLOPE_AXIS_CROSS, SLOPE_AXIS_CROSS, SLOPE_AXIS_MAIN, SLOPE_AXIS_MAIN};
  const SlopeSensorMountPoint mounts[4] = {SLOPE_MOUNT_IMPLEMENT, SLOPE_MOUNT_IMPLEMENT_SECONDARY,
                                           SLOPE_MOUNT_IMPLEMENT, SLOPE_MOUNT_IMPLEMENT_SECONDARY};
  // The order must match the Sensor values used as indexes: left cross, right cross, left main,
  // right main, with the secondary mount as the right side. This object owns the sensors and
  // deletes them in the destructor.
  for (int i = 0; i < 4; ++i) {
    m_slopeSensors[i] = new CSlopeSensor(L"Gomaco Slope Sensor", axes[i]);
    m_slopeSensors[i]->SetMountPoint(mounts[i]);
    m_slopeSensors[i]->SetControlInterface(this);
  }
}

CGomacoGPlus::~CGomacoGPlus()
{
  // No frame may reach HandlePacket once the members it uses are gone.
  CHalvexCAN::CloseComms();
  // The pages and dialogs go before the sensors; the pages were built with a pointer to this
  // object.
  EndDiagnostics();
  delete m_keypad;
  controller_menus::DestroyPage(m_poiDialog);
  controller_menus::DestroyPage(m_bridgeDeckDialog);
  for (CSlopeSensor*& sensor : m_slopeSensors) {
    delete sensor;
    sensor = nullptr;
  }
}

// The time source of all checks and limits here. Ages are taken as an unsigned difference, which
// stays right when the count wraps: from 0xFFFFFF00 to 0x00000100 is 512.
DWORD CGomacoGPlus::Now() const
{
  return m_clock->TickCount();
}

// ---- link ----

bool CGomacoGPlus::OpenComms()
{
  {
    std::lock_guard hold(m_stateLock);
    // Every sensor check counts as run out until its first good report.
    m_last3DGood[0] = m_last3DGood[1] = 0;
    m_lastpzGPSOn[0] = m_lastpzGPSOn[1] = 0;
    m_lastElevationInside = 0;
    m_lastSteeringInside = 0;
    // This is where the 125k setting becomes the link's bit rate, before the base opens it.
    // SetUse125k on an open link therefore waits for the next OpenComms.
    m_bitRate = m_use125k ? 5 : 4;
    m_extendedIds = !m_use11bit;
  }
  if (!CHalvexCAN::OpenComms())
    return false;
  SetControlCommsState(COMMS_CONNECTED);
  return true;
}

bool CGomacoGPlus::CloseComms()
{
  SetControlCommsState(COMMS_DISCONNECTED);
  return CHalvexCAN::CloseComms();
}

// Sends a stored frame at the pace of the given limit; the lambda puts the packet on the link.
// Cycles that keep a diagnostics copy do so whatever this returns.
bool CGomacoGPlus::Send(Frame frame, Limit limit, DWORD now)
{
  return m_frames.Send(frame, m_limits[limit], now,
                       [this](const tagCAN_PACKET& packet) { return WriteCANPacket(&packet); });
}

// The elevation cycle, the steering cycle and both explicit stop requests come through here, so
// they share one limit.
void CGomacoGPlus::SendStop(DWORD now)
{
  Send(FRAME_STOP, LIMIT_STOP, now);
}

// Tells whether the machine counts as standing: by the flag from SetStopped or, with LPS in use
// and the zero-elevation option on, by the speed the machine reports. The caller holds the state
// lock and this takes the receive lock inside it, so code holding the receive lock must not ask
// for the state lock.
bool CGomacoGPlus::StoppedCondition() const
{
  if (m_stopped)
    return true;
  if (!m_lpsInUse || !m_zeroElevationWhenStopped)
    return false;
  double speed = 0.0;
  {
    std::lock_guard hold(m_receiveLock);
    speed = m_reportedSpeed;
  }
  // Written as a negated comparison so that a speed equal to the limit, or a limit that is not a
  // number, counts as stopped. With a stop velocity of 0.5, a report of 0.5 is stopped and 0.6 is
  // moving.
  return !(speed > m_stopVelocity);
}

// Gives the stored frames the identifiers of the chosen kind and leaves their data alone. Only the
// first five have a different number per kind; the others keep theirs. It reads m_use11bit, so
// FromRecord calls it with the state lock held and after that setting is in place.
void CGomacoGPlus::ApplyIdentifiers()
{
  const WORD flags = m_use11bit ? 0 : CAN_FLAG_EXTENDED;
  for (int i = 0; i < FRAME_COUNT; ++i) {
    const tagCAN_PACKET frame = m_frames.Copy(i);
    const DWORD id = i < 5 ? (m_use11bit ? kStandardIds[i] : kExtendedIds[i]) : frame.id;
    m_frames.SetId(i, id, flags);
  }
}

// ---- elevation ----

void CGomacoGPlus::SetImplementElevation(ImplementControlPosition position, double error, bool)
{
  int p = position;
  // A main position becomes the front leg of the side that uses pzGPS, side A before side B. With
  // neither in use it drives both rear legs: the left rear word is computed and then copied to the
  // right rear.
  const bool unmapped = p == IMPLEMENT_CONTROL_MAIN && !UsingpzGPSA() && !UsingpzGPSB();
  if (p == IMPLEMENT_CONTROL_MAIN && !unmapped)
    p = UsingpzGPSA() ? 3 : 4;
  if (p < 0 || p > 4)
    return;
  // Layout of the elevation frame: left front at byte 0, left rear at 2, right front at 4, right
  // rear at 6. SendElevationData relies on each side filling one half of the frame.
  int offset = 2;
  Point point = LEFT_REAR;
  switch (p) {
  case 3:
    offset = 0;
    point = LEFT_FRONT;
    break;
  case 4:
    offset = 4;
    point = RIGHT_FRONT;
    break;
  case 1:
    offset = 6;
    point = RIGHT_REAR;
    break;
  default: // 0 and an unmapped 2: left rear
    break;
  }
  const bool front = p == 3 || p == 4;
  const int pair = front ? 0 : 1;
  std::lock_guard hold(m_stateLock);
  // Front and rear have their own multiplier and gain. An error of 0.25 with multiplier 100 and
  // gain 1.5 gives 37.5, so the word is 465 + 37 = 502 if the limits allow it.
  const int field =
      NeutralField(error * m_elevationMultiplier[pair] * m_elevationGain[pair], kElevationMin, kElevationMax);
  const double window = front ? m_workingWindow * m_elevationWindowFrontMultiplier : m_workingWindow;
  // An error exactly at the window's edge, or one that is not a number, counts as outside. With
  // the window switched off every error is inside.
  const bool inside = !m_workingWindowEnabled || std::fabs(error) < window;
  m_elevationInside[point] = inside;
  if (unmapped)
    m_elevationInside[RIGHT_REAR] = inside;
  // Only the stored frame changes here; it goes out with the next SendElevationData.
  m_frames.Patch(FRAME_ELEVATION, [&](BYTE* data) {
    PutInt16(data + offset, field);
    if (unmapped)
      std::memcpy(data + 6, data + 2, 2);
  });
}

// One elevation cycle. A failed check first holds its words neutral while its wait lasts; once the
// wait has run out it no longer holds them but sends the stop frame ahead of the elevation frame.
// A pzGPS or 3D loss holds its own side, a window breach or a standing machine holds both.
void CGomacoGPlus::SendElevationData()
{
  const DWORD now = Now();
  bool windowExpired = false;
  bool checkExpired = false;
  {
    std::lock_guard hold(m_stateLock);
    bool holdLeft = false;
    bool holdRight = false;
    bool holdAll = false;
    const bool usingpz[2] = {UsingpzGPSA(), UsingpzGPSB()};
    for (int side = 0; side < 2; ++side) {
      bool& held = side == 0 ? holdLeft : holdRight;
      // With a timeout of 5000 and the signal last on at tick 10000, tick 12000 holds the side
      // neutral and tick 15000 counts as run out. A timeout of 0, or a side without pzGPS, skips
      // the check but keeps the time fresh, so a side that starts to use pzGPS begins with its
      // full wait.
      if (!m_pzGPSOn[side] && m_nopzTimeout != 0 && usingpz[side]) {
        if (now - m_lastpzGPSOn[side] < m_nopzTimeout)
          held = true;
        else
          checkExpired = true;
      } else {
        m_lastpzGPSOn[side] = now;
      }
    }
    for (int side = 0; side < 2; ++side) {
      bool& held = side == 0 ? holdLeft : holdRight;
      // The wait for a 3D sensor is fixed. SendSteeringData reads the times stamped here without
      // stamping them itself, so its grace time depends on this cycle running as well.
      if (m_3DGood[side])
        m_last3DGood[side] = now;
      else if (now - m_last3DGood[side] < k3DSensorGraceMs)
        held = true;
      else
        checkExpired = true;
    }
    const bool allInside = std::all_of(std::begin(m_elevationInside), std::end(m_elevationInside),
                                       [](bool inside) { return inside; });
    // The wait counts from the last cycle with all four points inside. A negative timeout is taken
    // as 0, which makes the first cycle with a point outside ask for the stop at once.
    if (allInside)
      m_lastElevationInside = now;
    else if (now - m_lastElevationInside < static_cast<DWORD>(std::max(0, m_workingWindowTimeout)))
      holdAll = true; // a point outside its window holds both pairs, not the left one only
    else
      windowExpired = true;
    if (StoppedCondition())
      holdAll = true;
    // Neutral overwrites the stored words. When the hold ends, the earlier command does not come
    // back by itself; SetImplementElevation has to write a new one.
    m_frames.Patch(FRAME_ELEVATION, [&](BYTE* data) {
      if (holdLeft || holdAll)
        Neutral(data, 2);
      if (holdRight || holdAll)
        Neutral(data + 4, 2);
    });
  }
  // A run-out sensor check stops the paver as a run-out window does.
  if (windowExpired || checkExpired)
    SendStop(now);
  Send(FRAME_ELEVATION, LIMIT_ELEVATION, now);
  // The copy is taken after the checks, so the diagnostics show the words as this cycle left them,
  // sent or not. The cycle also serves as the timer for the slope sensors.
  BYTE data[8];
  m_frames.CopyData(FRAME_ELEVATION, data);
  m_kept.Keep(BLOCK_ELEVATION, data);
  MarkStaleSlopes(now);
}

void CGomacoGPlus::SendElevationStopPacket()
{
  SendStop(Now());
}

void CGomacoGPlus::SetNopzTimeout(DWORD timeout)
{
  std::lock_guard hold(m_stateLock);
  // Zero turns the pzGPS loss check in SendElevationData off.
  m_nopzTimeout = timeout;
}

DWORD CGomacoGPlus::NopzTimeout()
{
  std::lock_guard hold(m_stateLock);
  return m_nopzTimeout;
}

void CGomacoGPlus::Set3DSensorOK(ImplementControlPosition position, bool ok)
{
  // The position is also the array index, so only left and right are taken. SetpzGPSOn does the
  // same.
  if (position != IMPLEMENT_CONTROL_LEFT && position != IMPLEMENT_CONTROL_RIGHT)
    return;
  std::lock_guard hold(m_stateLock);
  // One bad side reaches beyond its own legs: SendSteeringData and SendStationingPacket need both
  // sides good before they send new steering words and slopes.
  m_3DGood[position] = ok;
}

void CGomacoGPlus::SetpzGPSOn(ImplementControlPosition position, bool on)
{
  if (position != IMPLEMENT_CONTROL_LEFT && position != IMPLEMENT_CONTROL_RIGHT)
    return;
  std::lock_guard hold(m_stateLock);
  m_pzGPSOn[position] = on;
}

void CGomacoGPlus::SetCornerOfSorvikTx(ImplementControlPosition position, bool on)
{
  if (position != IMPLEMENT_CONTROL_LEFT && position != IMPLEMENT_CONTROL_RIGHT)
    return;
  std::lock_guard hold(m_stateLock);
  m_cornerOfTx[position] = on;
}

void CGomacoGPlus::SetLPSSystemInUse(ImplementControlPosition position, bool on)
{
  if (position != IMPLEMENT_CONTROL_LEFT && position != IMPLEMENT_CONTROL_MAIN)
    return;
  std::lock_guard hold(m_stateLock);
  // While this is set, SetStopped stores false and StoppedCondition can go by the reported speed
  // instead.
  m_lpsInUse = on;
}

void CGomacoGPlus::SetWorkingWindow(double window)
{
  std::lock_guard hold(m_stateLock);
  m_workingWindow = window;
}

void CGomacoGPlus::SetWorkingWindowTimeout(int timeout)
{
  std::lock_guard hold(m_stateLock);
  m_workingWindowTimeout = timeout;
}

double CGomacoGPlus::WorkingWindow()
{
  std::lock_guard hold(m_stateLock);
  return m_workingWindow;
}

int CGomacoGPlus::WorkingWindowTimeout()
{
  std::lock_guard hold(m_stateLock);
  return m_workingWindowTimeout;
}

void CGomacoGPlus::SetWorkingWindowEnabled(bool enabled)
{
  std::lock_guard hold(m_stateLock);
  m_workingWindowEnabled = enabled;
  // A point last seen outside would otherwise go on holding or stopping the machine until its next
  // SetImplementElevation.
  if (!enabled)
    std::fill(std::begin(m_elevationInside), std::end(m_elevationInside), true);
}

bool CGomacoGPlus::WorkingWindowEnabled()
{
  std::lock_guard hold(m_stateLock);
  return m_workingWindowEnabled;
}

void CGomacoGPlus::SetStopped(bool stopped)
{
  std::lock_guard hold(m_stateLock);
  m_stopped = stopped && !m_lpsInUse;
}

// ---- stationing, slopes, design elevation, curvature, bridge deck, position ----

void CGomacoGPlus::SetStationing(SteeringControlPosition, double station)
{
  // The stationing frame has the station in bytes 0 to 3, in thousandths, the cross slope in 4 and
  // 5 and the main slope in 6 and 7. Three setters share it: each patches its own bytes and sends
  // the whole frame with the latest values of the other two.
  const std::int32_t mm = controller_values::ClampedInt32(station * 1000.0);
  m_frames.Patch(FRAME_STATIONING, [&](BYTE* data) { controller_values::PutInt32(data, mm); });
  SendStationingPacket();
}

void CGomacoGPlus::SetImplementCrossSlope(ImplementControlPosition position, double angle, bool)
{
  if (position != IMPLEMENT_CONTROL_LEFT && position != IMPLEMENT_CONTROL_RIGHT)
    return;
  // Left and right write the same two bytes, so the side set last stands. The main slope works the
  // same way.
  const int value = controller_values::SlopeTenThousandths(angle);
  m_frames.Patch(FRAME_STATIONING, [&](BYTE* data) { PutInt16(data + 4, value); });
  SendStationingPacket();
}

void CGomacoGPlus::SetImplementMainSlope(ImplementControlPosition position, double angle, bool)
{
  if (position != IMPLEMENT_CONTROL_LEFT && position != IMPLEMENT_CONTROL_RIGHT)
    return;
  const int value = controller_values::SlopeTenThousandths(angle);
  m_frames.Patch(FRAME_STATIONING, [&](BYTE* data) { PutInt16(data + 6, value); });
  SendStationingPacket();
}

void CGomacoGPlus::SendStationingPacket()
{
  {
    std::lock_guard hold(m_stateLock);
    // With either 3D sensor bad, the slopes just set are replaced by the pair kept while both were
    // good. The station in bytes 0 to 3 goes out as set in both cases.
    const bool bad = !m_3DGood[0] || !m_3DGood[1];
    m_frames.Patch(FRAME_STATIONING, [&](BYTE* data) {
      if (bad)
        std::memcpy(data + 4, m_heldSlopes, 4);
      else
        std::memcpy(m_heldSlopes, data + 4, 4);
    });
  }
  Send(FRAME_STATIONING, LIMIT_STATIONING, Now());
  BYTE data[8];
  m_frames.CopyData(FRAME_STATIONING, data);
  m_kept.Keep(BLOCK_STATIONING, data);
}

void CGomacoGPlus::SetDesignElevation(SteeringControlPosition, double elevation)
{
  // Thousandths in a 32-bit field, with the clamp keeping larger values from wrapping: 12.5 gives
  // 12500.
  const std::int32_t mm = controller_values::ClampedInt32(elevation * 1000.0);
  m_frames.Patch(FRAME_DESIGN_ELEVATION, [&](BYTE* data) { controller_values::PutInt32(data, mm); });
  SendDesignElevationPacket();
}

void CGomacoGPlus::SendDesignElevationPacket()
{
  BYTE data[8];
  m_frames.CopyData(FRAME_DESIGN_ELEVATION, data);
  m_kept.Keep(BLOCK_DESIGN_ELEVATION, data);
  Send(FRAME_DESIGN_ELEVATION, LIMIT_DESIGN_ELEVATION, Now());
}

void CGomacoGPlus::WriteCurvature(Frame frame, double x, double y, double first, double second)
{
  // Curvatures limited to -327.67..327.67, in hundredths.
  const int fields[4] = {Int16Field(x * 1000.0), Int16Field(y * 1000.0),
                         ClampedInt(first * 100.0, -32767, 32767), ClampedInt(second * 100.0, -32767, 32767)};
  m_frames.Patch(frame, [&](BYTE* data) {
    for (int i = 0; i < 4; ++i)
      PutInt16(data + 2 * i, fields[i]);
  });
}

void CGomacoGPlus::SetCurvature(SteeringControlPosition position, double first, double second)
{
  const int p = position;
  if (p != kSteerFront && p != kSteerRear)
    return;
  {
    // The points are read and the frame is written under the state lock; the send follows after
    // its release. The front frame carries the secondary point, moved in x by the additional steer
    // offset, the rear frame the main point.
    std::lock_guard hold(m_stateLock);
    m_curvature[p == kSteerFront ? 0 : 1][0] = first;
    m_curvature[p == kSteerFront ? 0 : 1][1] = second;
    if (p == kSteerFront)
      WriteCurvature(FRAME_CURVATURE_FRONT, m_additionalSteerOffset + m_secondaryX, m_secondaryY, first,
                     second);
    else
      WriteCurvature(FRAME_CURVATURE_REAR, m_mainX, m_mainY, first, second);
  }
  if (p == kSteerFront)
    SendCurvatureFrontPacket();
  else
    SendCurvatureRearPacket();
}

void CGomacoGPlus::SendCurvatureFrontPacket()
{
  Send(FRAME_CURVATURE_FRONT, LIMIT_CURVATURE_FRONT, Now());
  BYTE data[8];
  m_frames.CopyData(FRAME_CURVATURE_FRONT, data);
  m_kept.Keep(BLOCK_CURVATURE_FRONT, data);
}

void CGomacoGPlus::SendCurvatureRearPacket()
{
  Send(FRAME_CURVATURE_REAR, LIMIT_CURVATURE_REAR, Now());
  BYTE data[8];
  m_frames.CopyData(FRAME_CURVATURE_REAR, data);
  m_kept.Keep(BLOCK_CURVATURE_REAR, data);
}

void CGomacoGPlus::SetBridgeDeckError(int index, double error, double second)
{
  if (index < 0 || index > 5)
    return;
  // Order of the words in the frame: second value, error, then the point's x and y. An error of
  // 0.5 gives 5000 and a second value of 1.5 gives 1500; an error of 4.0 would be 40000 and is
  // limited to 32767.
  int fields[4];
  {
    std::lock_guard hold(m_stateLock);
    // The second value limited to -32.767..32.767 in thousandths, the error to -3.2767..3.2767
    // in ten-thousandths.
    fields[0] = ClampedInt(second * 1000.0, -32767, 32767);
    fields[1] = ClampedInt(error * 10000.0, -32767, 32767);
    fields[2] = Int16Field(m_bridgeDeckX[index] * 1000.0);
    fields[3] = Int16Field(m_bridgeDeckY[index] * 1000.0);
  }
  m_frames.Patch(FRAME_BRIDGE_DECK_FIRST + index, [&](BYTE* data) {
    for (int i = 0; i < 4; ++i)
      PutInt16(data + 2 * i, fields[i]);
  });
  SendBridgeDeckPacket(index);
}

void CGomacoGPlus::SendBridgeDeckPacket(int index)
{
  if (index < 0 || index > 5)
    return;
  // Each point has its own frame and its own limit, so sending one point does not use up the turn
  // of another.
  Send(static_cast<Frame>(FRAME_BRIDGE_DECK_FIRST + index),
       static_cast<Limit>(LIMIT_BRIDGE_DECK_FIRST + index), Now());
}

void CGomacoGPlus::SetNEE(double north, double east, double elevation)
{
  const double values[3] = {north, east, elevation};
  for (int i = 0; i < 3; ++i)
    m_frames.Patch(FRAME_NORTH + i, [&](BYTE* data) { PutPosition(data, values[i]); });
  SendNEEPackets();
}

void CGomacoGPlus::SendNEEPackets()
{
  const DWORD now = Now();
  can_frames::RateLimit& limit = m_limits[LIMIT_POSITION];
  // One limit covers the three position frames and is asked once, before the first, so it cannot
  // let north through and then hold back east.
  if (!limit.Due(now))
    return;
  bool any = false;
  // SendNow stands left of the || so that it runs for each frame. With any in front, the first
  // success would skip the frames after it.
  for (int i = 0; i < 3; ++i)
    any = m_frames.SendNow(FRAME_NORTH + i, [this](const tagCAN_PACKET& packet) {
      return WriteCANPacket(&packet);
    }) || any;
  // If no frame got out the limit is not stamped, and the next call may try again at once.
  if (any)
    limit.Stamp(now);
}

void CGomacoGPlus::SendInsertBarsPacket(BYTE bars)
{
  m_frames.Patch(FRAME_INSERT_BARS, [&](BYTE* data) { data[0] = bars; });
  Send(FRAME_INSERT_BARS, LIMIT_INSERT_BARS, Now());
}

// ---- steering ----

void CGomacoGPlus::SetCrossTrackError(SteeringControlPosition position, double error)
{
  const int p = position;
  if (p != kSteerFront && p != kSteerRear)
    return;
  std::lock_guard hold(m_stateLock);
  // The sign is turned here, once, and both command formulas add the stored value. The frame and
  // the window check take it up at the next SetLegAngle or SetSteerRadius, so the error has to be
  // set before them.
  m_crossTrack[p == kSteerFront ? 0 : 1] = -error;
}

// Stores one steering word, front at byte 0 and rear at byte 2, and judges the working window by
// the cross-track error, not by the command. Both callers hold the state lock.
void CGomacoGPlus::WriteSteering(bool front, double v)
{
  const int i = front ? 0 : 1;
  const int field = NeutralField(v, kSteeringMin, kSteeringMax);
  const double window = front ? m_steeringWindow * m_steeringWindowFrontMultiplier : m_steeringWindow;
  m_steeringInside[i] = !m_steeringWindowEnabled || std::fabs(m_crossTrack[i]) < window;
  m_frames.Patch(FRAME_STEERING, [&](BYTE* data) { PutInt16(data + 2 * i, field); });
}

void CGomacoGPlus::SetLegAngle(SteeringControlPosition position, double angle)
{
  const int p = position;
  if (p != kSteerFront && p != kSteerRear)
    return;
  const int i = p == kSteerFront ? 0 : 1;
  std::lock_guard hold(m_stateLock);
  // Reversing turns the sign of the steering part alone; the cross-track part keeps its sign.
  // SetSteerRadius does the same.
  const double a = m_reversing ? -angle : angle;
  m_steeringValue[i] = a;
  // The command is a cross-track part plus a steering part. An angle of exactly 0 takes the
  // straight-run gain, any other the in-radius gain. With angle 0, a stored error of -0.1, half
  // track length 2, multiplier 1000 and gain 1, atan2 gives about -0.04996, v is -49.96 and the
  // word is 465 - 49 = 416 if the limits allow it.
  const double gx = a == 0.0 ? m_crossTrackGain[i] : m_inRadiusGain[i];
  const double v = std::atan2(m_crossTrack[i], m_halfTrackLength) * m_crossTrackMultiplier[i] * gx +
                   m_steeringMultiplier[i] * a * m_steeringGain[i];
  WriteSteering(i == 0, v);
}

// The radius counterpart of SetLegAngle. It writes the same words and the same m_steeringValue, so
// the setter called last stands. The cross-track error enters as it is, not as an angle, and the
// steering part follows 1 / radius: multiplier 1000, gain 1 and radius 50 add 20.
void CGomacoGPlus::SetSteerRadius(SteeringControlPosition position, double radius)
{
  const int p = position;
  if (p != kRadiusFront && p != kRadiusRear)
    return;
  const int i = p == kRadiusFront ? 0 : 1;
  std::lock_guard hold(m_stateLock);
  const double r = m_reversing ? -radius : radius;
  m_steeringValue[i] = r;
  // A radius of 0 stands for a straight run: it takes the straight-run gain and leaves out the
  // steering part, which would divide by zero.
  const double gx = r == 0.0 ? m_crossTrackGain[i] : m_inRadiusGain[i];
  const double v = m_crossTrackMultiplier[i] * m_crossTrack[i] * gx +
                   (r != 0.0 ? m_steeringMultiplier[i] * m_steeringGain[i] / r : 0.0);
  WriteSteering(i == 0, v);
}

void CGomacoGPlus::SetLeftAndRightRadii(double left, double right)
{
  // The left radius drives the rear word and the right radius the front word.
  SetSteerRadius(static_cast<SteeringControlPosition>(kRadiusRear), left);
  SetSteerRadius(static_cast<SteeringControlPosition>(kRadiusFront), right);
}

void CGomacoGPlus::SetVelocity(double velocity)
{
  std::lock_guard hold(m_stateLock);
  // The stop check does not use this velocity; StoppedCondition compares the speed received from
  // the machine.
  m_velocity = velocity;
}

void CGomacoGPlus::SetSteeringStopped(bool stopped)
{
  std::lock_guard hold(m_stateLock);
  m_steeringStopped = stopped;
}

void CGomacoGPlus::SetReversing(bool reversing)
{
  std::lock_guard hold(m_stateLock);
  m_reversing = reversing;
}

// One steering cycle. The current words go out and are kept as the last good ones, or the kept
// words go out in their place, or the stop frame is sent ahead of the current words.
void CGomacoGPlus::SendSteeringData()
{
  const DWORD now = Now();
  bool stop = false;
  {
    std::lock_guard hold(m_stateLock);
    const bool bothInside = m_steeringInside[0] && m_steeringInside[1];
    bool useHeld = false;
    bool keep = false;
    // New words are kept only with both 3D sensors good, both windows met and the machine moving.
    // A standing machine gets the kept words rather than neutral ones, so the last steering
    // command stays in force.
    if (m_3DGood[0] && m_3DGood[1]) {
      if (bothInside) {
        if (StoppedCondition())
          useHeld = true;
        else
          keep = true;
      } else if (now - m_lastSteeringInside < static_cast<DWORD>(std::max(0, m_steeringWindowTimeout))) {
        useHeld = true;
      } else {
        stop = true;
      }
    } else if (now - m_last3DGood[0] < k3DSensorGraceMs && now - m_last3DGood[1] < k3DSensorGraceMs) {
      // Both sides must have been good within the grace time for the kept words to be used; one
      // side lost for longer is enough for the stop.
      useHeld = true;
    } else {
      stop = true;
    }
    // Stamped in every cycle with both errors inside, even with a 3D sensor bad, so a sensor loss
    // does not eat into the window's own wait.
    if (bothInside)
      m_lastSteeringInside = now;
    m_frames.Patch(FRAME_STEERING, [&](BYTE* data) {
      if (useHeld)
        std::memcpy(data, m_heldSteering, 4);
      else if (keep)
        std::memcpy(m_heldSteering, data, 4);
    });
  }
  if (stop)
    SendStop(now);
  Send(FRAME_STEERING, LIMIT_STEERING, now);
  BYTE data[8];
  m_frames.CopyData(FRAME_STEERING, data);
  m_kept.Keep(BLOCK_STEERING, data);
}

void CGomacoGPlus::SendSteeringStopPacket()
{
  SendStop(Now());
}

double CGomacoGPlus::ControlPointStart()
{
  std::lock_guard hold(m_stateLock);
  return m_controlPointStart;
}

void CGomacoGPlus::SetControlPointStart(double start)
{
  std::lock_guard hold(m_stateLock);
  m_controlPointStart = start;
}

double CGomacoGPlus::ControlPointLength()
{
  std::lock_guard hold(m_stateLock);
  return m_controlPointLength;
}

void CGomacoGPlus::SetControlPointLength(double length)
{
  std::lock_guard hold(m_stateLock);
  m_controlPointLength = length;
}

// Index 0 is the front, 1 the rear. The steering gain scales the angle or 1 / radius part. Of the
// two cross-track gains, the plain one applies on a straight run and the radius one in a curve.
#define GPLUS_GAIN(Name, member, index)                                                                      \
  double CGomacoGPlus::Name()                                                                                \
  {                                                                                                          \
    std::lock_guard hold(m_stateLock);                                                                       \
    return member[index];                                                                                    \
  }                                                                                                          \
  void CGomacoGPlus::Set##Name(double gain)                                                                  \
  {                                                                                                          \
    std::lock_guard hold(m_stateLock);                                                                       \
    member[index] = gain;                                                                                    \
  }
GPLUS_GAIN(SteeringGainFront, m_steeringGain, 0)
GPLUS_GAIN(SteeringGainRear, m_steeringGain, 1)
GPLUS_GAIN(CrossTrackGainFront, m_crossTrackGain, 0)
GPLUS_GAIN(CrossTrackGainRear, m_crossTrackGain, 1)
GPLUS_GAIN(CrossTrackRadiusGainFront, m_inRadiusGain, 0)
GPLUS_GAIN(CrossTrackRadiusGainRear, m_inRadiusGain, 1)
#undef GPLUS_GAIN

void CGomacoGPlus::SetSteeringWorkingWindow(double window)
{
  std::lock_guard hold(m_stateLock);
  m_steeringWindow = window;
}

void CGomacoGPlus::SetSteeringWorkingWindowTimeout(int timeout)
{
  std::lock_guard hold(m_stateLock);
  m_steeringWindowTimeout = timeout;
}

double CGomacoGPlus::SteeringWorkingWindow()
{
  std::lock_guard hold(m_stateLock);
  return m_steeringWindow;
}

int CGomacoGPlus::SteeringWorkingWindowTimeout()
{
  std::lock_guard hold(m_stateLock);
  return m_steeringWindowTimeout;
}

void CGomacoGPlus::SetSteeringWorkingWindowEnabled(bool enabled)
{
  std::lock_guard hold(m_stateLock);
  m_steeringWindowEnabled = enabled;
  // Clears what WriteSteering found last, which would otherwise count as outside until the next
  // angle or radius.
  if (!enabled)
    m_steeringInside[0] = m_steeringInside[1] = true;
}

bool CGomacoGPlus::SteeringWorkingWindowEnabled()
{
  std::lock_guard hold(m_stateLock);
  return m_steeringWindowEnabled;
}

// ---- received frames and slope sensors ----

void CGomacoGPlus::HandlePacket(tagCAN_PACKET& packet)
{
  // Frames are decoded under the receive lock and a slope is passed on after its release, because
  // SetSlope takes that lock itself. The sensor stays -1 for frames that carry no slope.
  int sensor = -1;
  double value = 0.0;
  {
    std::lock_guard hold(m_receiveLock);
    const BYTE* data = packet.data;
    switch (packet.id) {
    case kLeftSlopeA:
    case kRightSlopeA:
    case kLeftSlopeB:
    case kRightSlopeB: {
      const bool first = packet.id == kLeftSlopeA || packet.id == kRightSlopeA;
      const bool left = packet.id == kLeftSlopeA || packet.id == kLeftSlopeB;
      // Counted ahead of the length check, so a frame too short to use still shows in the counts.
      // The other frames do the same.
      ++m_received[first ? (left ? 0 : 1) : (left ? 2 : 3)];
      // Bytes at and beyond the frame's length are not the sender's.
      if (packet.dlc < 3)
        return;
      const double v = controller_values::GetInt16BE(data + 1);
      // Byte 3 of the last status frame decides the axis. With 1 or 2, identifiers 0x9E and 0x9F
      // carry main slopes and 0xA2 and 0xA3 cross slopes; with other values it is the reverse.
      // Mode 1 turns the sign of the first two, mode 2 that of the last two. For 0x9E with bytes
      // 00 64, which is 100, mode 1 gives left main -100 and mode 0 left cross 100.
      const int mode = m_status[3];
      const Sensor main = left ? LEFT_MAIN : RIGHT_MAIN;
      const Sensor cross = left ? LEFT_CROSS : RIGHT_CROSS;
      if (first) {
        sensor = mode == 1 || mode == 2 ? main : cross;
        value = mode == 1 ? -v : v;
      } else {
        sensor = mode == 1 || mode == 2 ? cross : main;
        value = mode == 2 ? -v : v;
      }
      break;
    }
    case kStatusId:
      ++m_received[4];
      if (packet.dlc < 8)
        return;
      // From here on, slope frames are sorted by the mode byte of this copy.
      std::memcpy(m_status, data, 8);
      m_kept.Keep(BLOCK_STATUS, data);
      break;
    case kFeedbackId:
      ++m_received[5];
      if (packet.dlc < 6)
        return;
      // Words are high byte first, unlike the frames sent. For the speed, in tenths, 00 7B is 123
      // and gives 12.3; StoppedCondition reads it under the same lock.
      m_feedback[0] = controller_values::GetUInt16BE(data) / 1000.0;
      m_feedback[1] = controller_values::GetUInt16BE(data + 2) / 1000.0;
      m_reportedSpeed = controller_values::GetUInt16BE(data + 4) / 10.0;
      m_kept.Keep(BLOCK_FEEDBACK, data);
      break;
    case kAnglesId:
      ++m_received[6];
      if (packet.dlc < 8)
        return;
      // Signed hundredths: FF 9C is -100 and gives -1.0.
      for (int i = 0; i < 4; ++i)
        m_angles[i] = controller_values::GetInt16BE(data + 2 * i) / 100.0;
      m_kept.Keep(BLOCK_ANGLES, data);
      break;
    default:
      return;
    }
  }
  switch (sensor) {
  case LEFT_CROSS:
    SetLeftCrossSlope(value);
    break;
  case RIGHT_CROSS:
    SetRightCrossSlope(value);
    break;
  case LEFT_MAIN:
    SetLeftMainSlope(value);
    break;
  case RIGHT_MAIN:
    SetRightMainSlope(value);
    break;
  default:
    break;
  }
}

// Takes a grade in ten-thousandths and stores and passes on its angle in radians: 1000 gives
// atan(0.1), about 0.0997. Each reading also restarts the age that MarkStaleSlopes checks.
void CGomacoGPlus::SetSlope(Sensor index, double value)
{
  const double angle = std::atan(value / 10000.0);
  const DWORD now = Now();
  {
    std::lock_guard hold(m_receiveLock);
    m_slopeAngle[index] = angle;
    m_slopeTime[index] = now;
    m_slopeSeen[index] = true;
    m_slopeStale[index] = false;
  }
  // The sensors take their own locks and signal their owners: outside the receive lock.
  CSlopeSensor* sensor = m_slopeSensors[index];
  if (!sensor)
    return;
  // The offset goes to the sensor but not into m_slopeAngle, so the diagnostics work from the
  // angle as received.
  sensor->NewSlope(angle + m_slopeOffset[index].load());
  sensor->SetSlopeValid(true);
  // A main slope reading also tells the cross sensor of the same side that its main slope is
  // valid.
  if (index == LEFT_MAIN || index == RIGHT_MAIN) {
    CSlopeSensor* cross = m_slopeSensors[index == LEFT_MAIN ? LEFT_CROSS : RIGHT_CROSS];
    if (cross)
      cross->SetMainSlopeValid(true);
  }
}

void CGomacoGPlus::SetLeftCrossSlope(double value)
{
  SetSlope(LEFT_CROSS, value);
}

void CGomacoGPlus::SetRightCrossSlope(double value)
{
  SetSlope(RIGHT_CROSS, value);
}

void CGomacoGPlus::SetLeftMainSlope(double value)
{
  SetSlope(LEFT_MAIN, value);
}

void CGomacoGPlus::SetRightMainSlope(double value)
{
  SetSlope(RIGHT_MAIN, value);
}

// A sensor whose readings stopped is marked invalid, once, so the slope control does not steer
// on an old angle; its next reading makes it valid again.
void CGomacoGPlus::MarkStaleSlopes(DWORD now)
{
  // Sensors are picked under the receive lock and signalled after its release, as in SetSlope. One
  // that has not reported yet is left alone.
  std::array<CSlopeSensor*, 4> stale{};
  {
    std::lock_guard hold(m_receiveLock);
    for (int i = 0; i < 4; ++i)
      if (m_slopeSeen[i] && !m_slopeStale[i] && now - m_slopeTime[i] > kSlopeStaleMs) {
        m_slopeStale[i] = true;
        stale[i] = m_slopeSensors[i];
      }
  }
  for (CSlopeSensor* sensor : stale)
    if (sensor)
      sensor->SetSlopeValid(false);
}

CSlopeSensor* CGomacoGPlus::GetSlopeSensor(SlopeSensorAxis axis, CString, SlopeSensorMountPoint mount)
{
  // The secondary mount means the right side, every other mount the left. An axis other than cross
  // or main gives null. The sensor stays owned by this object, and ReleaseSlopeSensor is not
  // needed to free it.
  const bool right = mount == SLOPE_MOUNT_IMPLEMENT_SECONDARY;
  CSlopeSensor* sensor = nullptr;
  if (axis == SLOPE_AXIS_CROSS)
    sensor = m_slopeSensors[right ? RIGHT_CROSS : LEFT_CROSS];
  else if (axis == SLOPE_AXIS_MAIN)
    sensor = m_slopeSensors[right ? RIGHT_MAIN : LEFT_MAIN];
  if (sensor)
    sensor->SetControlInterface(this);
  return sensor;
}

void CGomacoGPlus::GetSlopeSensors(std::vector<CSlopeSensor*>& out)
{
  for (CSlopeSensor* sensor : m_slopeSensors)
    out.push_back(sensor);
}

// Gives -1 for null and for a sensor that is not one of the four. Setting an offset then does
// nothing, and reading one gives 0.
int CGomacoGPlus::SensorIndex(CSlopeSensor* sensor) const
{
  for (int i = 0; i < 4; ++i)
    if (sensor && m_slopeSensors[i] == sensor)
      return i;
  return -1;
}

void CGomacoGPlus::SetSlopeOffset(CSlopeSensor* sensor, double offset)
{
  const int i = SensorIndex(sensor);
  if (i >= 0)
    m_slopeOffset[i] = offset;
}

double CGomacoGPlus::GetSlopeOffset(CSlopeSensor* sensor, bool)
{
  const int i = SensorIndex(sensor);
  return i >= 0 ? m_slopeOffset[i].load() : 0.0;
}

// ---- valve gains ----

bool CGomacoGPlus::SetRaiseElevationValveGain(WORD gain)
{
  std::lock_guard hold(m_stateLock);
  // The raise gain serves as the gain of the front legs, the lower gain as that of the rear legs.
  // It arrives in hundredths, 150 meaning 1.5, and scales the error in SetImplementElevation.
  m_elevationGain[0] = gain / 100.0;
  return true;
}

WORD CGomacoGPlus::RaiseElevationValveGain()
{
  std::lock_guard hold(m_stateLock);
  // A gain from the machine file can be any real number, so it is limited to what a WORD holds:
  // 700.0 would be 70000 and reads as 65535.
  return static_cast<WORD>(ClampedInt(m_elevationGain[0] * 100.0, 0, 0xFFFF));
}

bool CGomacoGPlus::SetLowerElevationValveGain(WORD gain)
{
  std::lock_guard hold(m_stateLock);
  m_elevationGain[1] = gain / 100.0;
  return true;
}

WORD CGomacoGPlus::LowerElevationValveGain()
{
  std::lock_guard hold(m_stateLock);
  return static_cast<WORD>(ClampedInt(m_elevationGain[1] * 100.0, 0, 0xFFFF));
}

// ---- diagnostics ----

void CGomacoGPlus::GetPacketContents(std::vector<BYTE>& bytes)
{
  bytes.assign(decltype(m_kept)::kBytes, 0);
  GetPacketContents(bytes.data());
}

// The buffer must have room for all kBytes of m_kept. While the machine counts as standing, the
// first eight bytes, the elevation words, are shown neutral whatever was kept.
void CGomacoGPlus::GetPacketContents(BYTE* bytes)
{
  m_kept.CopyAll(bytes);
  std::lock_guard hold(m_stateLock);
  if (StoppedCondition())
    Neutral(bytes, 4);
}

void CGomacoGPlus::GetPacketCounts(int& elevation, int& steering, int& stop, int& insertBars, int& stationing,
                                   int& designElevation, int& curvatureRear, int& curvatureFront, int& rx9E,
                                   int& rx9F, int& rxA2, int& rxA3, int& rx467, int& rx468, int& rx469)
{
  elevation = m_frames.SentCount(FRAME_ELEVATION);
  steering = m_frames.SentCount(FRAME_STEERING);
  stop = m_frames.SentCount(FRAME_STOP);
  insertBars = m_frames.SentCount(FRAME_INSERT_BARS);
  stationing = m_frames.SentCount(FRAME_STATIONING);
  designElevation = m_frames.SentCount(FRAME_DESIGN_ELEVATION);
  curvatureRear = m_frames.SentCount(FRAME_CURVATURE_REAR);
  curvatureFront = m_frames.SentCount(FRAME_CURVATURE_FRONT);
  // The slots are those HandlePacket counts in: four slope identifiers, then status, feedback and
  // angles.
  rx9E = m_received[0];
  rx9F = m_received[1];
  rxA2 = m_received[2];
  rxA3 = m_received[3];
  rx467 = m_received[4];
  rx468 = m_received[5];
  rx469 = m_received[6];
}

void CGomacoGPlus::GetDiagnosticData(double& frontSteering, double& frontCrossTrack, double& rearSteering,
                                     double& rearCrossTrack, double& unset1, double& unset2, double& velocity,
                                     bool& stopped, bool& reversing)
{
  std::lock_guard hold(m_stateLock);
  // The steering values are angles or radii, depending on which setter ran last, and the
  // cross-track errors have the sign turned by SetCrossTrackError.
  frontSteering = m_steeringValue[0];
  frontCrossTrack = m_crossTrack[0];
  rearSteering = m_steeringValue[1];
  rearCrossTrack = m_crossTrack[1];
  unset1 = unset2 = GEO_UNSET;
  velocity = m_velocity;
  stopped = StoppedCondition();
  reversing = m_reversing;
}

void CGomacoGPlus::GetRxDiagnosticData(double& leftCross, double& rightCross, double& leftMain,
                                       double& rightMain, double& value1, double& value2, double& speed,
                                       double& angle1, double& angle2, double& angle3, double& angle4)
{
  std::lock_guard hold(m_receiveLock);
  leftCross = -m_slopeAngle[LEFT_CROSS];
  rightCross = -m_slopeAngle[RIGHT_CROSS];
  leftMain = m_slopeAngle[LEFT_MAIN];
  rightMain = m_slopeAngle[RIGHT_MAIN];
  value1 = m_feedback[0];
  value2 = m_feedback[1];
  speed = m_reportedSpeed;
  angle1 = m_angles[0];
  angle2 = m_angles[1];
  angle3 = m_angles[2];
  angle4 = m_angles[3];
}

CString CGomacoGPlus::SystemError()
{
  // Names only the first point found outside its window: rear legs, then steering, then front
  // legs. With all inside, the result is an empty string. The text is loaded after the lock is
  // released.
  UINT name = 0;
  {
    std::lock_guard hold(m_stateLock);
    if (!m_elevationInside[LEFT_REAR])
      name = IDS_LEFT_REAR_ELEVATION;
    else if (!m_elevationInside[RIGHT_REAR])
      name = IDS_RIGHT_REAR_ELEVATION;
    else if (!m_steeringInside[0])
      name = IDS_FRONT_STEERING;
    else if (!m_steeringInside[1])
      name = IDS_REAR_STEERING;
    else if (!m_elevationInside[LEFT_FRONT])
      name = IDS_LEFT_FRONT_ELEVATION;
    else if (!m_elevationInside[RIGHT_FRONT])
      name = IDS_RIGHT_FRONT_ELEVATION;
  }
  return name ? Text(name) : CString();
}

// "G+", "G+ Data" and "G+ CAN", in that order.
void CGomacoGPlus::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet)
{
  // Ends pages left from an earlier call, whose pointers would otherwise be overwritten below.
  EndDiagnostics();
  m_mainPage = new CGomacoGPlusDiagnosticsDlg(this, sheet);
  pages.push_back(m_mainPage);
  m_dataPage = new CGomacoGPlusDataDiagnosticsDlg(this, sheet);
  pages.push_back(m_dataPage);
  m_packetPage = new CGomacoGPlusPktDiagnosticsDlg(this, sheet);
  pages.push_back(m_packetPage);
}

void CGomacoGPlus::EndDiagnostics()
{
  controller_menus::DestroyPage(m_mainPage);
  controller_menus::DestroyPage(m_dataPage);
  controller_menus::DestroyPage(m_packetPage);
}

// ---- other settings ----

double CGomacoGPlus::StopVelocity()
{
  std::lock_guard hold(m_stateLock);
  return m_stopVelocity;
}

void CGomacoGPlus::SetStopVelocity(double velocity)
{
  std::lock_guard hold(m_stateLock);
  // Compared with the speed from the feedback frame, so it has to be in the same unit.
  m_stopVelocity = velocity;
}

void CGomacoGPlus::SetElevation0WhenVelocity0(bool on)
{
  std::lock_guard hold(m_stateLock);
  // Has an effect only while LPS is in use, through StoppedCondition.
  m_zeroElevationWhenStopped = on;
}

void CGomacoGPlus::SetBridgeDeckMode()
{
  std::lock_guard hold(m_stateLock);
  m_steeringPointsMode = false;
  // Decides which of the two points dialogs GetControlMenuIDs offers.
  m_bridgeDeckMode = true;
}

bool CGomacoGPlus::BridgeDeckMode()
{
  std::lock_guard hold(m_stateLock);
  return m_bridgeDeckMode;
}

void CGomacoGPlus::SetShowBridgeDeckPOIs(bool show)
{
  std::lock_guard hold(m_stateLock);
  m_showBridgeDeckPOIs = show;
}

bool CGomacoGPlus::ShowBridgeDeckPOIs()
{
  std::lock_guard hold(m_stateLock);
  return m_showBridgeDeckPOIs;
}

void CGomacoGPlus::SetAdditionalSteerOffset(double offset)
{
  std::lock_guard hold(m_stateLock);
  // Shifts the x of the front curvature frame from the next SetCurvature on.
  m_additionalSteerOffset = offset;
}

#define GPLUS_VALUE(Getter, member)                                                                          \
  double CGomacoGPlus::Getter()                                                                              \
  {                                                                                                          \
    std::lock_guard hold(m_stateLock);                                                                       \
    return member;                                                                                           \
  }
GPLUS_VALUE(MainX, m_mainX)
GPLUS_VALUE(MainY, m_mainY)
GPLUS_VALUE(SecondaryX, m_secondaryX)
GPLUS_VALUE(SecondaryY, m_secondaryY)
GPLUS_VALUE(ElevationWindowFrontMultiplier, m_elevationWindowFrontMultiplier)
GPLUS_VALUE(SteeringWindowFrontMultiplier, m_steeringWindowFrontMultiplier)
#undef GPLUS_VALUE

void CGomacoGPlus::SetSteeringPOIs(double mainX, double mainY, double secondaryX, double secondaryY)
{
  // All four are set under one lock, so SetCurvature cannot pair a new x with an old y.
  std::lock_guard hold(m_stateLock);
  m_mainX = mainX;
  m_mainY = mainY;
  m_secondaryX = secondaryX;
  m_secondaryY = secondaryY;
}

// Multipliers are kept as reals and read back truncated (clamped into an int).
#define GPLUS_MULTIPLIER(Name, member, index)                                                                \
  void CGomacoGPlus::Set##Name(int multiplier)                                                               \
  {                                                                                                          \
    std::lock_guard hold(m_stateLock);                                                                       \
    member[index] = multiplier;                                                                              \
  }                                                                                                          \
  int CGomacoGPlus::Name()                                                                                   \
  {                                                                                                          \
    std::lock_guard hold(m_stateLock);                                                                       \
    return ClampedInt(member[index], INT_MIN, INT_MAX);                                                      \
  }
GPLUS_MULTIPLIER(ElevationMultiplierFront, m_elevationMultiplier, 0)
GPLUS_MULTIPLIER(ElevationMultiplierRear, m_elevationMultiplier, 1)
GPLUS_MULTIPLIER(CrossTrackMultiplierFront, m_crossTrackMultiplier, 0)
GPLUS_MULTIPLIER(CrossTrackMultiplierRear, m_crossTrackMultiplier, 1)
GPLUS_MULTIPLIER(SteeringMultiplierFront, m_steeringMultiplier, 0)
GPLUS_MULTIPLIER(SteeringMultiplierRear, m_steeringMultiplier, 1)
#undef GPLUS_MULTIPLIER

void CGomacoGPlus::SetElevationWindowFrontMultiplier(double multiplier)
{
  std::lock_guard hold(m_stateLock);
  m_elevationWindowFrontMultiplier = multiplier;
}

void CGomacoGPlus::SetSteeringWindowFrontMultiplier(double multiplier)
{
  std::lock_guard hold(m_stateLock);
  m_steeringWindowFrontMultiplier = multiplier;
}

void CGomacoGPlus::SetTrackLength(double length)
{
  std::lock_guard hold(m_stateLock);
  // Kept halved because SetLegAngle sets the cross-track error against half the track length;
  // TrackLength doubles it again.
  m_halfTrackLength = length / 2.0;
}

double CGomacoGPlus::TrackLength()
{
  std::lock_guard hold(m_stateLock);
  return m_halfTrackLength * 2.0;
}

void CGomacoGPlus::SetUse125k(bool use)
{
  std::lock_guard hold(m_stateLock);
  m_use125k = use;
}

bool CGomacoGPlus::Use125k()
{
  std::lock_guard hold(m_stateLock);
  return m_use125k;
}

bool CGomacoGPlus::Use11bit()
{
  std::lock_guard hold(m_stateLock);
  return m_use11bit;
}

double CGomacoGPlus::BrideDeckX(int i)
{
  // An index outside 0 to 5 reads as 0.0, and SetBridgeDeckPoint ignores it.
  if (i < 0 || i > 5)
    return 0.0;
  std::lock_guard hold(m_stateLock);
  return m_bridgeDeckX[i];
}

double CGomacoGPlus::BrideDeckY(int i)
{
  if (i < 0 || i > 5)
    return 0.0;
  std::lock_guard hold(m_stateLock);
  return m_bridgeDeckY[i];
}

void CGomacoGPlus::SetBridgeDeckPoint(int i, double x, double y)
{
  if (i < 0 || i > 5)
    return;
  std::lock_guard hold(m_stateLock);
  // A new point reaches the link with the next SetBridgeDeckError for its index.
  m_bridgeDeckX[i] = x;
  m_bridgeDeckY[i] = y;
}

// ---- menus ----

int CGomacoGPlus::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  // Three identifiers are reserved whatever is shown, so MenuRequest can tell the entries apart by
  // offset. With firstId 100, the loss time-out is 100, the steering points 101 and the bridge
  // deck points 102, of which one points entry is added, and the next free identifier is 103.
  m_menuId = firstId;
  const bool bridgeDeck = BridgeDeckMode();
  MenuTree points;
  points.commandId = static_cast<UINT>(firstId + (bridgeDeck ? 2 : 1));
  points.text = Text(IDS_STEERING_POINTS);
  menus.push_back(points);
  if (UsingpzGPSA() || UsingpzGPSB())
    menus.push_back(controller_menus::PzLossTimeEntry(static_cast<UINT>(firstId)));
  return firstId + 3;
}

bool CGomacoGPlus::MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT, UINT&)
{
  // Only opens the dialog; its values are taken over in EndMenuRequest. A points dialog left from
  // an earlier request is destroyed first. An identifier that is not one of the three returns
  // false with nothing opened.
  const UINT first = static_cast<UINT>(m_menuId.load());
  CWnd* opened = nullptr;
  if (id == first) {
    opened = controller_menus::OpenTimeoutKeypad(m_keypad, parent, NopzTimeout());
  } else if (id == first + 1) {
    controller_menus::DestroyPage(m_poiDialog);
    m_poiDialog = new CGomacoGPlusPOIDlg(MainX(), MainY(), SecondaryX(), SecondaryY(), parent);
    opened = m_poiDialog;
  } else if (id == first + 2) {
    controller_menus::DestroyPage(m_bridgeDeckDialog);
    m_bridgeDeckDialog = new CGomacoGPlusBridgeDeckPOIsDlg(parent);
    // The fields are filled before the dialog is handed to the caller.
    for (int i = 0; i < 6; ++i) {
      m_bridgeDeckDialog->m_x[i] = BrideDeckX(i);
      m_bridgeDeckDialog->m_y[i] = BrideDeckY(i);
    }
    opened = m_bridgeDeckDialog;
  } else {
    return false;
  }
  if (dialog)
    *dialog = opened;
  return true;
}

bool CGomacoGPlus::EndMenuRequest(UINT id, int result, bool& changed)
{
  // True means the identifier belongs here, even after a cancel. The changed flag is set when
  // values were taken over and is not cleared otherwise, so the caller has to initialise it.
  const UINT first = static_cast<UINT>(m_menuId.load());
  if (id == first) {
    DWORD timeout = NopzTimeout();
    if (controller_menus::CloseTimeoutKeypad(m_keypad, result, timeout)) {
      SetNopzTimeout(timeout);
      changed = true;
    }
    return true;
  }
  if (id == first + 1) {
    if (m_poiDialog && result == IDOK) {
      // The values are read out before DestroyPage ends the dialog that holds them.
      SetSteeringPOIs(m_poiDialog->m_mainX, m_poiDialog->m_mainY, m_poiDialog->m_secondaryX,
                      m_poiDialog->m_secondaryY);
      changed = true;
    }
    controller_menus::DestroyPage(m_poiDialog);
    return true;
  }
  if (id == first + 2) {
    if (m_bridgeDeckDialog && result == IDOK) {
      for (int i = 0; i < 6; ++i)
        SetBridgeDeckPoint(i, m_bridgeDeckDialog->m_x[i], m_bridgeDeckDialog->m_y[i]);
      changed = true;
    }
    controller_menus::DestroyPage(m_bridgeDeckDialog);
    return true;
  }
  return false;
}

// ---- machine file ----

void CGomacoGPlus::ToRecord(XMLGomacoGPlus& r)
{
  // The offsets are read atomically, outside the state lock, as SetSlope does.
  r.LeftCrossSlopeOffset = m_slopeOffset[LEFT_CROSS].load();
  r.RightCrossSlopeOffset = m_slopeOffset[RIGHT_CROSS].load();
  r.LeftMainSlopeOffset = m_slopeOffset[LEFT_MAIN].load();
  r.RightMainSlopeOffset = m_slopeOffset[RIGHT_MAIN].load();
  std::lock_guard hold(m_stateLock);
  r.NopzTimeout = m_nopzTimeout;
  r.HalfTrackLength = m_halfTrackLength;
  r.AzimuthPositionOffsetAhead = 0.0;
  r.Use125k = m_use125k;
  r.Use11bit = m_use11bit;
  r.WorkingWindow = m_workingWindow;
  r.WorkingWindowFrontMultiplier = m_elevationWindowFrontMultiplier;
  r.HorizontalWorkingWindow = m_steeringWindow;
  r.HorizontalWorkingWindowFrontMultiplier = m_steeringWindowFrontMultiplier;
  r.StopVelocity = m_stopVelocity;
  r.SteeringMainX = m_mainX;
  r.SteeringMainY = m_mainY;
  r.SteeringSecondaryX = m_secondaryX;
  r.SteeringSecondaryY = m_secondaryY;
  for (int i = 0; i < 6; ++i) {
    r.*kBridgeDeckX[i] = m_bridgeDeckX[i];
    r.*kBridgeDeckY[i] = m_bridgeDeckY[i];
  }
  // The record field is unsigned, so -1 would be saved as 4294967295; it is saved as 0, which is
  // how the cycles treat it.
  r.WorkingWindowTimeout = static_cast<DWORD>(std::max(0, m_workingWindowTimeout));
  r.HorizontalWorkingWindowTimeout = static_cast<DWORD>(std::max(0, m_steeringWindowTimeout));
  XMLMultipliers& m = r.Multipliers;
  m.SteeringFront = m_steeringMultiplier[0];
  m.SteeringRear = m_steeringMultiplier[1];
  m.CrossTrackFront = m_crossTrackMultiplier[0];
  m.CrossTrackRear = m_crossTrackMultiplier[1];
  m.ElevationFront = m_elevationMultiplier[0];
  m.ElevationRear = m_elevationMultiplier[1];
  m.SteeringGainFront = m_steeringGain[0];
  m.SteeringGainRear = m_steeringGain[1];
  m.CrossTrackGainFront = m_crossTrackGain[0];
  m.CrossTrackGainRear = m_crossTrackGain[1];
  m.InRadiusCrossTrackGainFront = m_inRadiusGain[0];
  m.InRadiusCrossTrackGainRear = m_inRadiusGain[1];
  m.ElevationGainFront = m_elevationGain[0];
  m.ElevationGainRear = m_elevationGain[1];
}

void CGomacoGPlus::FromRecord(const XMLGomacoGPlus& r)
{
  // The counterpart of ToRecord. A setting added to one has to be added to the other, or it is
  // lost between saving and loading.
  m_slopeOffset[LEFT_CROSS] = r.LeftCrossSlopeOffset;
  m_slopeOffset[RIGHT_CROSS] = r.RightCrossSlopeOffset;
  m_slopeOffset[LEFT_MAIN] = r.LeftMainSlopeOffset;
  m_slopeOffset[RIGHT_MAIN] = r.RightMainSlopeOffset;
  std::lock_guard hold(m_stateLock);
  m_nopzTimeout = r.NopzTimeout;
  m_halfTrackLength = r.HalfTrackLength;
  m_use125k = r.Use125k;
  m_use11bit = r.Use11bit;
  m_workingWindow = r.WorkingWindow;
  m_elevationWindowFrontMultiplier = r.WorkingWindowFrontMultiplier;
  m_steeringWindow = r.HorizontalWorkingWindow;
  m_steeringWindowFrontMultiplier = r.HorizontalWorkingWindowFrontMultiplier;
  m_stopVelocity = r.StopVelocity;
  m_mainX = r.SteeringMainX;
  m_mainY = r.SteeringMainY;
  m_secondaryX = r.SteeringSecondaryX;
  m_secondaryY = r.SteeringSecondaryY;
  for (int i = 0; i < 6; ++i) {
    m_bridgeDeckX[i] = r.*kBridgeDeckX[i];
    m_bridgeDeckY[i] = r.*kBridgeDeckY[i];
  }
  m_workingWindowTimeout = TimeoutFromRecord(r.WorkingWindowTimeout);
  m_steeringWindowTimeout = TimeoutFromRecord(r.HorizontalWorkingWindowTimeout);
  const XMLMultipliers& m = r.Multipliers;
  m_steeringMultiplier[0] = m.SteeringFront;
  m_steeringMultiplier[1] = m.SteeringRear;
  m_crossTrackMultiplier[0] = m.CrossTrackFront;
  m_crossTrackMultiplier[1] = m.CrossTrackRear;
  m_elevationMultiplier[0] = m.ElevationFront;
  m_elevationMultiplier[1] = m.ElevationRear;
  m_steeringGain[0] = m.SteeringGainFront;
  m_steeringGain[1] = m.SteeringGainRear;
  m_crossTrackGain[0] = m.CrossTrackGainFront;
  m_crossTrackGain[1] = m.CrossTrackGainRear;
  m_inRadiusGain[0] = m.InRadiusCrossTrackGainFront;
  m_inRadiusGain[1] = m.InRadiusCrossTrackGainRear;
  m_elevationGain[0] = m.ElevationGainFront;
  m_elevationGain[1] = m.ElevationGainRear;
  // The stored frames take their new identifiers at once, while the bit rate waits for OpenComms.
  // This has to follow the assignment of m_use11bit above.
  m_extendedIds = !m_use11bit;
  ApplyIdentifiers();
}

void CGomacoGPlus::BuildXML(CXMLMachineFile& file)
{
  XMLGomacoGPlus record;
  // Both calls fill the same record, so they have to come before it is written to the file.
  ToRecord(record);
  GetXMLParameters(record);
  file.ModifyRecord(record, true, 0, nullptr);
}

void CGomacoGPlus::UpdateParametersFromXML(CXMLMachineFile& file)
{
  XMLGomacoGPlus record;
  file.ExtractRecord(record, 0, nullptr);
  // Overwrites every setting the record covers and changes the frame identifiers. To have the bit
  // rate count for a link, load the file before OpenComms.
  FromRecord(record);
  SetXMLParameters(record);
}
