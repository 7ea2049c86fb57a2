/*
 * Keeps a set of CAN frame images that setters patch and send methods put on the bus, and takes
 * slope and Y position frames back from the paver. Setters for elevation, cross slope, deviation
 * and radius only change an image, so they must run before the send of their cycle.
 * SendElevationData and SendSteeringXSlopePacket share the sensor hold times and the good flags:
 * each judges its own data, and the elevation send reports both results in the error frame.
 * Received slopes go to the two slope sensors owned here, which are marked invalid when their
 * frames stop.
 */
#include "dovrel/machine_controllers/WirtgenSP.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/can/ControllerValues.h"
#include "dovrel/machine_controllers/WirtgenSPDiagnosticsDlg.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/sensor/SensorClock.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "zentha/GeoTypes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <cwchar>

using controller_values::ClampedInt;

namespace {

constexpr int kSteerFront = 4;
constexpr int kSteerRear = 5;

// The sides the machine model reports its positioning lamps for.
bool SideOf(ImplementControlPosition position, int& side)
{
  if (position != IMPLEMENT_CONTROL_LEFT && position != IMPLEMENT_CONTROL_RIGHT)
    return false;
  // The enum value itself becomes the index into the two-element arrays of lamps and hold times,
  // so left and right must stay 0 and 1.
  side = position;
  return true;
}

// A finite number typed on a keypad, nothing else around it but blanks.
bool KeypadReal(const CString& text, double& value)
{
  const wchar_t* begin = text.GetString();
  wchar_t* end = nullptr;
  const double typed = std::wcstod(begin, &end);
  if (end == begin)
    return false;
  while (*end == L' ')
    ++end;
  // wcstod also accepts texts such as "inf" and "nan", hence the isfinite test. "1.5 m" is refused
  // because of the trailing letter, and value is left untouched on each refusal.
  if (*end != 0 || !std::isfinite(typed))
    return false;
  value = typed;
  return true;
}

// The bytes of one end's words in the elevation frame: left (positions 3, 0) bytes 0-3, right
// (positions 4, 1) bytes 4-7.
constexpr int kSideFirstByte[2] = {0, 4};

} // namespace

CWirtgenSP::CWirtgenSP(CXMLMachineFile& file)
    : m_clock(&CSensorClock::System()), m_crossSlope(GEO_UNSET),
      m_mainSlope(GEO_UNSET), m_yPosition{GEO_UNSET, GEO_UNSET}
{
  m_bitRate = 5; // 125 kbit/s
  m_extendedIds = false;
  for (int f = 0; f < FRAME_COUNT; ++f)
    m_frames.Prepare(static_cast<size_t>(f), kFrameIds[f], 0);
  m_frames.Prepare(FRAME_3D_ID, kFrameIds[FRAME_3D_ID], 0, {0x01, 0x01});
  // Index 0 is the implement mount and index 1 the secondary one; GetSlopeSensor relies on the
  // same order. The sensors belong to this object and are deleted in its destructor.
  const SlopeSensorMountPoint mounts[2] = {SLOPE_MOUNT_IMPLEMENT, SLOPE_MOUNT_IMPLEMENT_SECONDARY};
  for (int side = 0; side < 2; ++side) {
    m_slopeSensor[side] = new CSlopeSensor(L"Wirtgen Slope Sensor", SLOPE_AXIS_MAIN, file);
    m_slopeSensor[side]->SetMountPoint(mounts[side]);
    m_slopeSensor[side]->SetControlInterface(this);
  }
}

CWirtgenSP::~CWirtgenSP()
{
  // No frame may reach HandlePacket once the sensors it feeds are gone.
  CHalvexCAN::CloseComms();
  // The page was given a pointer to this controller, so it is taken down while the controller
  // still exists.
  EndDiagnostics();
  delete m_keypad;
  for (CSlopeSensor*& sensor : m_slopeSensor) {
    delete sensor;
    sensor = nullptr;
  }
}

DWORD CWirtgenSP::Now() const
{
  return m_clock->TickCount();
}

// ---- link ----

bool CWirtgenSP::OpenComms()
{
  if (!CHalvexCAN::OpenComms())
    return false;
  SetControlCommsState(COMMS_CONNECTED);
  return true;
}

bool CWirtgenSP::CloseComms()
{
  SetControlCommsState(COMMS_DISCONNECTED);
  return CHalvexCAN::CloseComms();
}

bool CWirtgenSP::SendFrame(Frame frame)
{
  return m_frames.SendNow(frame, [this](const tagCAN_PACKET& packet) { return WriteCANPacket(&packet); });
}

void CWirtgenSP::PutWord(Frame frame, int at, double value)
{
  // The limit is applied before the value is narrowed to 16 bits, so a large command stays at the
  // limit with its sign kept. The word goes out high byte first.
  const int word = ClampedInt(value, -kWordLimit, kWordLimit);
  m_frames.Patch(frame, [&](BYTE* data) { controller_values::PutInt16BE(data + at, word); });
}

void CWirtgenSP::PutLong(Frame frame, int at, double value)
{
  const std::int32_t word = controller_values::ClampedInt32(value);
  m_frames.Patch(frame, [&](BYTE* data) {
    controller_values::PutUInt32BE(data + at, static_cast<std::uint32_t>(word));
  });
}

// ---- positioning lamps and the stop state ----

void CWirtgenSP::Set3DSensorOK(ImplementControlPosition position, bool ok)
{
  int side = 0;
  if (SideOf(position, side))
    m_3DGood[side] = ok;
}

void CWirtgenSP::SetpzGPSOn(ImplementControlPosition position, bool on)
{
  int side = 0;
  if (SideOf(position, side))
    m_pzOn[side] = on;
}

void CWirtgenSP::SetCornerOfSorvikTx(ImplementControlPosition position, bool on)
{
  int side = 0;
  if (SideOf(position, side))
    m_cornerOfSorvikTx[side] = on;
}

void CWirtgenSP::SetNopzTimeout(DWORD seconds)
{
  // Clamped so a huge number of seconds never wraps into a short hold.
  m_nopzTimeoutMs = seconds >= UINT32_MAX / 1000 ? UINT32_MAX : static_cast<DWORD>(seconds * 1000);
}

DWORD CWirtgenSP::NopzTimeout()
{
  // The value is kept in milliseconds, and the division drops the rest: 2500 ms reads back as 2
  // seconds.
  return m_nopzTimeoutMs.load() / 1000;
}

// The counters count calls, not time, so this is meant to be called once per control cycle. Each
// call clears the counter of the opposite state, and both stop at kCycleCountLimit so that a long
// run cannot overflow them.
void CWirtgenSP::SetStopped(bool stopped)
{
  m_stopped = stopped;
  if (stopped) {
    m_movingCount = 0;
    m_stoppedCount = std::min(m_stoppedCount.load() + 1, kCycleCountLimit);
  } else {
    m_stoppedCount = 0;
    m_movingCount = std::min(m_movingCount.load() + 1, kCycleCountLimit);
  }
}

// Elevation stays held for the first cycles after a stop as well, until SetStopped(false) has been
// called kMovingCyclesBeforeElevation times in a row.
bool CWirtgenSP::ElevationHeld() const
{
  return m_stopped.load() || m_movingCount.load() < kMovingCyclesBeforeElevation;
}

// ---- elevation and slope ----

void CWirtgenSP::SetImplementCrossSlope(ImplementControlPosition, double slope, bool)
{
  // The slope ratio becomes an angle in units of 0.0001 rad: 0.02 gives just under 200. It sits
  // behind the two deviation words, so zeroing bytes 0 to 3 of the frame leaves it alone.
  PutWord(FRAME_STEERING, 4, std::atan(slope) * 10000.0);
}

void CWirtgenSP::SetImplementElevation(ImplementControlPosition position, double value, bool flag)
{
  int at = -1;
  switch (static_cast<int>(position)) {
  case 3:
    at = 0;
    break;
  case 0:
    at = 2;
    break;
  case 4:
    at = 4;
    break;
  case 1:
    at = 6;
    break;
  default:
    // A position without a word of its own sets both sides. The calls end after one level because
    // left and right are the cases 0 and 1 above, which fill bytes 2 and 6.
    SetImplementElevation(IMPLEMENT_CONTROL_LEFT, value, flag);
    SetImplementElevation(IMPLEMENT_CONTROL_RIGHT, value, flag);
    return;
  }
  PutWord(FRAME_ELEVATION, at, value * m_unitsMultiplier.load());
}

void CWirtgenSP::MarkSilentSlopes()
{
  // The slopes are the paver's readings: once a side's frames have stopped they are old, and the
  // slope control must not level on them. The side's next slope frame makes it valid again.
  const DWORD now = Now();
  for (int side = 0; side < 2; ++side)
    if (now - m_lastSlopeTick[side].load() > kSlopeSilenceMs)
      if (CSlopeSensor* sensor = m_slopeSensor[side])
        sensor->SetSlopeValid(false);
}

// Must run after this cycle's SetImplementElevation calls, because it zeroes parts of the frame
// that those calls fill. The steps build on each other: sensor holds per side, then the stop hold
// over the whole frame, then the error byte, and last the two sends with the error frame first.
void CWirtgenSP::SendElevationData()
{
  MarkSilentSlopes();
  bool elevationGood = true;
  const DWORD now = Now();
  auto zeroSide = [&](int side) {
    m_frames.Patch(FRAME_ELEVATION, [&](BYTE* data) { std::memset(data + kSideFirstByte[side], 0, 4); });
  };
  const bool pzUsed[2] = {UsingpzGPSA(), UsingpzGPSB()};
  const DWORD timeout = m_nopzTimeoutMs.load();
  for (int side = 0; side < 2; ++side) {
    // A lost pzGPS zeroes the side during the hold and clears elevationGood after it. With a
    // time-out of 2000 ms and the last good tick at 10000, tick 11999 still zeroes and tick 12000
    // reports the fault. A time-out of 0 turns this check off.
    if (pzUsed[side] && !m_pzOn[side].load() && timeout != 0) {
      if (now - m_lastPzOn[side].load() < timeout)
        zeroSide(side);
      else
        elevationGood = false;
    } else {
      // The hold time is also renewed while pzGPS is not used on this side, so switching it on
      // starts with a full hold.
      m_lastPzOn[side] = now;
    }
  }
  for (int side = 0; side < 2; ++side) {
    // This is where the last good tick of the 3D sensors is renewed, and SendSteeringXSlopePacket
    // reads it too. Its grace period therefore depends on elevation sends continuing while the
    // sensors are good.
    if (m_3DGood[side].load())
      m_last3DGood[side] = now;
    else if (now - m_last3DGood[side].load() < k3DSensorGraceMs)
      zeroSide(side);
    else
      elevationGood = false;
  }
  m_elevationGood = elevationGood;

  BYTE error = 0;
  // Overrides whatever the sides hold by now: while stopped or just moving again, all four
  // elevation words go out as zero.
  if (ElevationHeld())
    m_frames.Patch(FRAME_ELEVATION, [](BYTE* data) { std::memset(data, 0, 8); });
  const int stoppedCount = m_stoppedCount.load();
  // This bit is set only while the stopped count lies within the window, so a long stop no longer
  // reports it. The fault bit below is added to it and does not replace it.
  if (m_stopped.load() && stoppedCount >= kStoppedRecentlyFirst && stoppedCount <= kStoppedRecentlyLast)
    error = kErrorStoppedRecently;
  // m_steeringGood is the result of the latest steering send. The stop request has to be read
  // before SendErrorPacket, which clears it.
  if (!m_steeringGood.load() || !elevationGood || m_elevationStopRequested.load())
    error |= kErrorFault;
  m_frames.Patch(FRAME_ERROR, [error](BYTE* data) { data[1] = error; });
  SendErrorPacket();
  SendFrame(FRAME_ELEVATION);
}

bool CWirtgenSP::SendErrorPacket()
{
  // The stop request goes out in this one frame whether or not the bus takes it.
  m_elevationStopRequested = false;
  return SendFrame(FRAME_ERROR);
}

// ---- steering ----

void CWirtgenSP::SetLegAngle(SteeringControlPosition position, double angle)
{
  const int p = position;
  if (p != kSteerFront && p != kSteerRear)
    return;
  // Only stored here; the frame changes at the next SetCrossTrackError for the same end, so the
  // leg angle has to be set first.
  m_legOffset[p == kSteerFront ? 0 : 1] = -(std::tan(angle) * m_halfTrackLength.load());
}

void CWirtgenSP::SetCrossTrackError(SteeringControlPosition position, double error)
{
  const int p = position;
  if (p != kSteerFront && p != kSteerRear)
    return;
  const int end = p == kSteerFront ? 0 : 1;
  const double offset = m_useLegAngle.load() ? m_legOffset[end].load() : 0.0;
  // The front word is at byte 0 and the rear word at byte 2. With a multiplier of 1000, an error
  // of 0.02 and a leg offset of -0.05, the word is -(1000 * -0.03) = 30.
  PutWord(FRAME_STEERING, 2 * end, -(m_steeringMultiplier.load() * (error + offset)));
}

// Writes the radius in millimetres into bytes 4 to 7 without sending. SetStationing sends the same
// frame, so a radius set after it waits for the next chainage.
void CWirtgenSP::SetSteerRadius(SteeringControlPosition position, double radius)
{
  const int p = position;
  if (p == kSteerFront)
    PutLong(FRAME_FRONT_CHAINAGE, 4, radius * 1000.0);
  else if (p == kSteerRear)
    PutLong(FRAME_REAR_CHAINAGE, 4, radius * 1000.0);
}

void CWirtgenSP::SetStationing(SteeringControlPosition position, double chainage)
{
  const int p = position;
  if (p == kSteerFront) {
    // Chainage goes out in millimetres: 1234.5 m becomes 1234500, which needs the 32-bit field.
    PutLong(FRAME_FRONT_CHAINAGE, 0, chainage * 1000.0);
    SendFrontChainageRadiusPacket();
  } else if (p == kSteerRear) {
    PutLong(FRAME_REAR_CHAINAGE, 0, chainage * 1000.0);
    SendRearChainageRadiusPacket();
  }
}

bool CWirtgenSP::SendSteeringXSlopePacket()
{
  MarkSilentSlopes();
  bool steeringGood = true;
  const DWORD now = Now();
  auto zeroDeviations = [this] {
    m_frames.Patch(FRAME_STEERING, [](BYTE* data) { std::memset(data, 0, 4); });
  };
  // Deviations go out as set only with both 3D sensors good and steering not stopped. If either is
  // lost they are zeroed while both last good ticks are within the grace period; after that the
  // steering fault is flagged instead.
  if (m_3DGood[0].load() && m_3DGood[1].load()) {
    if (m_steeringStopped.load())
      zeroDeviations();
  } else if (now - m_last3DGood[0].load() < k3DSensorGraceMs &&
             now - m_last3DGood[1].load() < k3DSensorGraceMs) {
    zeroDeviations();
  } else {
    steeringGood = false;
  }
  // Not sent from here: the next SendElevationData turns it into the fault bit of the error frame.
  m_steeringGood = steeringGood;
  return SendFrame(FRAME_STEERING);
}

// ---- received frames ----

void CWirtgenSP::HandlePacket(tagCAN_PACKET& packet)
{
  // Only 11-bit data frames are the paver's; bytes at and beyond the length are not the sender's.
  if (packet.flags & (CAN_FLAG_EXTENDED | CAN_FLAG_REMOTE1 | CAN_FLAG_REMOTE2))
    return;
  const int length = std::min<int>(packet.dlc, CAN_MAX_DLC);
  if (packet.id == kSlopeFrameId) {
    if (length < 2)
      return;
    for (int side = 0; side < 2; ++side) {
      // A frame of two or three bytes carries only the first slope; the second side keeps its old
      // value and tick, and so goes silent on its own.
      if (length < 2 * side + 2)
        break;
      // The paver's sign is reversed: a raw 200 gives atan(-0.02), about -0.02 rad. m_slope keeps
      // this plain reading, while the sensor gets it with the side's offset added.
      const double slope = std::atan(controller_values::GetInt16BE(packet.data + 2 * side) / -10000.0);
      m_slope[side] = slope;
      m_lastSlopeTick[side] = Now();
      if (CSlopeSensor* sensor = m_slopeSensor[side]) {
        sensor->NewSlope(slope + m_slopeOffset[side].load());
        sensor->SetSlopeValid(true);
      }
    }
    {
      // The lock keeps GetPacketContents from copying a frame that is half replaced.
      std::lock_guard hold(m_receiveLock);
      m_lastSlopeFrame = packet;
    }
    ++m_slopeFrames;
    return;
  }
  if (packet.id == kYPositionLeftId || packet.id == kYPositionRightId) {
    if (length < 4 || packet.data[0] != 1 || packet.data[1] != 0)
      return;
    const int side = packet.id == kYPositionLeftId ? 0 : 1;
    // The field is unsigned and in thousandths: 1250 reads as 1.25.
    m_yPosition[side] = controller_values::GetUInt16BE(packet.data + 2) / 1000.0;
    // Outside paver mode only the side that reported last has a position, so the other is unset
    // and not left with an old value.
    if (!m_paverMode.load())
      m_yPosition[1 - side] = GEO_UNSET;
  }
}

// ---- slope sensors ----

CSlopeSensor* CWirtgenSP::GetSlopeSensor(SlopeSensorAxis axis, CString, SlopeSensorMountPoint mount)
{
  if (axis != SLOPE_AXIS_MAIN)
    return nullptr;
  // Any mount other than the secondary one gets the first sensor. The caller receives a pointer it
  // must not delete.
  CSlopeSensor* sensor = m_slopeSensor[mount == SLOPE_MOUNT_IMPLEMENT_SECONDARY ? 1 : 0];
  sensor->SetControlInterface(this);
  return sensor;
}

void CWirtgenSP::GetSlopeSensors(std::vector<CSlopeSensor*>& out)
{
  out.push_back(m_slopeSensor[0]);
  out.push_back(m_slopeSensor[1]);
}

void CWirtgenSP::SetSlopeOffset(CSlopeSensor* sensor, double offset)
{
  // The new offset reaches the sensor with the next slope frame, as HandlePacket adds it there. A
  // null or foreign sensor changes nothing.
  for (int side = 0; side < 2; ++side)
    if (sensor && sensor == m_slopeSensor[side])
      m_slopeOffset[side] = offset;
}

double CWirtgenSP::GetSlopeOffset(CSlopeSensor* sensor, bool)
{
  for (int side = 0; side < 2; ++side)
    if (sensor && sensor == m_slopeSensor[side])
      return m_slopeOffset[side].load();
  return 0.0;
}

// ---- no elevation sensor ----

double CWirtgenSP::ElevationOffset(SensorMountPoint)
{
  return GEO_UNSET;
}

double CWirtgenSP::ElevationSetpoint(SensorMountPoint)
{
  return GEO_UNSET;
}

double CWirtgenSP::SetElevationOnGrade(SensorMountPoint, double)
{
  return GEO_UNSET;
}

// ---- diagnostics ----

void CWirtgenSP::GetPacketContents(unsigned char* bytes)
{
  // Each frame lands at 8 times its enum value, and the last slope frame follows at bytes 48 to
  // 55, so the caller's array must hold at least 56 bytes.
  for (int f = FRAME_ELEVATION; f <= FRAME_CHASSIS_X_OFFSET; ++f)
    m_frames.CopyData(static_cast<size_t>(f), bytes + 8 * f);
  {
    std::lock_guard hold(m_receiveLock);
    std::memcpy(bytes + 48, m_lastSlopeFrame.data, 8);
  }
  // Between sends the elevation image may already hold new commands that will not go out, so the
  // held state is shown as zeros here too.
  if (ElevationHeld())
    std::memset(bytes, 0, 8);
}

void CWirtgenSP::GetPacketContents(std::vector<unsigned char>& bytes)
{
  bytes.assign(kPacketBytes, 0);
  GetPacketContents(bytes.data());
}

void CWirtgenSP::GetPacketCounts(int& elevation, int& steering, int& error, int& frontChainage,
                                 int& rearChainage, int& chassisXOffset, int& slopesReceived, int& id3D)
{
  elevation = m_frames.SentCount(FRAME_ELEVATION);
  steering = m_frames.SentCount(FRAME_STEERING);
  error = m_frames.SentCount(FRAME_ERROR);
  frontChainage = m_frames.SentCount(FRAME_FRONT_CHAINAGE);
  rearChainage = m_frames.SentCount(FRAME_REAR_CHAINAGE);
  chassisXOffset = m_frames.SentCount(FRAME_CHASSIS_X_OFFSET);
  slopesReceived = m_slopeFrames.load();
  id3D = m_frames.SentCount(FRAME_3D_ID);
}

void CWirtgenSP::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet)
{
  // Removes an earlier page first, since m_page can track only one.
  EndDiagnostics();
  m_page = new CWirtgenSPDiagnosticsDlg(this, sheet);
  pages.push_back(m_page);
}

void CWirtgenSP::EndDiagnostics()
{
  controller_menus::DestroyPage(m_page);
}

// ---- settings ----

int CWirtgenSP::UnitsMultiplier() const
{
  return ClampedInt(m_unitsMultiplier.load(), INT_MIN, INT_MAX);
}

int CWirtgenSP::SteeringMultiplier() const
{
  return ClampedInt(m_steeringMultiplier.load(), INT_MIN, INT_MAX);
}

void CWirtgenSP::SetChassisXOffset(double metres)
{
  // The real value is kept for the menu and the machine file, while the frame gets whole
  // millimetres: -0.25 m becomes -250. Nothing is sent until SendChassisXOffsetPacket.
  m_chassisXOffset = metres;
  // In mm; clamped to the 16-bit field before it is narrowed, so a large offset never wraps
  // into one of the other sign.
  const int mm = controller_values::Int16Field(metres * 1000.0);
  m_frames.Patch(FRAME_CHASSIS_X_OFFSET, [mm](BYTE* data) { controller_values::PutInt16BE(data, mm); });
}

// ---- menus ----

int CWirtgenSP::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  m_menuId = firstId;
  MenuTree offset;
  offset.commandId = static_cast<UINT>(firstId);
  offset.text.LoadString(IDS_SET_X_OFFSET);
  menus.push_back(offset);
  if (UsingpzGPSA() || UsingpzGPSB())
    menus.push_back(controller_menus::PzLossTimeEntry(static_cast<UINT>(firstId + 1)));
  // Two ids are taken even when the pzGPS entry is not shown, so the ids of later menus do not
  // depend on that setting.
  return firstId + 2;
}

bool CWirtgenSP::MenuRequest(UINT id, CWnd** dialog, CWnd*, UINT, UINT&)
{
  const UINT first = static_cast<UINT>(m_menuId.load());
  CWnd* opened = nullptr;
  if (id == first) {
    // Both menu entries share m_keypad, so one left from an earlier request is deleted before it
    // is replaced.
    delete m_keypad;
    m_keypad = new CNumericKeypad(nullptr, 0.0, 0, true, true, false);
    wchar_t buffer[64];
    m_keypad->m_text = CQuantityUnits::Instance()->FormatHDistanceForEdit(ChassisXOffset(), 3, buffer, 64);
    opened = m_keypad;
  } else if (id == first + 1) {
    opened = controller_menus::OpenTimeoutKeypad(m_keypad, nullptr, m_nopzTimeoutMs.load());
  } else {
    return false;
  }
  if (dialog)
    *dialog = opened;
  return true;
}

bool CWirtgenSP::EndMenuRequest(UINT id, int result, bool& changed)
{
  const UINT first = static_cast<UINT>(m_menuId.load());
  if (id == first) {
    double typed = 0.0;
    // A text that is no number keeps the offset the paver has.
    if (m_keypad && result == IDOK && KeypadReal(m_keypad->m_text, typed)) {
      SetChassisXOffset(CQuantityUnits::Instance()->HDistanceToMetres(typed));
      SendChassisXOffsetPacket();
      // Set only when a value was accepted and otherwise left as the caller passed it. The keypad
      // is deleted on cancel as well.
      changed = true;
    }
    delete m_keypad;
    m_keypad = nullptr;
    return true;
  }
  if (id == first + 1) {
    DWORD timeout = m_nopzTimeoutMs.load();
    if (controller_menus::CloseTimeoutKeypad(m_keypad, result, timeout)) {
      m_nopzTimeoutMs = timeout;
      const DWORD now = Now();
      // Restarting the hold on both sides measures a loss that is already running against the new
      // time-out from now on, not from the old tick.
      m_lastPzOn[0] = now;
      m_lastPzOn[1] = now;
      changed = true;
    }
    return true;
  }
  return false;
}

// ---- machine file ----

void CWirtgenSP::ToRecord(XMLWirtgenSP& r) const
{
  r.XOffsetChassisMold = m_chassisXOffset.load();
  r.NopzTimeout = m_nopzTimeoutMs.load();
  r.LeftMainSlopeOffset = m_slopeOffset[0].load();
  r.RightMainSlopeOffset = m_slopeOffset[1].load();
  XMLMultipliers& m = r.Multipliers;
  // One multiplier fills several fields of the record. FromRecord reads back only ElevationRear
  // and SteeringRear, so differing front values in a file are replaced by the rear ones at the
  // next write.
  m.ElevationFront = m.ElevationRear = m_unitsMultiplier.load();
  m.SteeringFront = m.SteeringRear = m.CrossTrackFront = m.CrossTrackRear = m_steeringMultiplier.load();
}

void CWirtgenSP::FromRecord(const XMLWirtgenSP& r)
{
  // Goes through the setter so that the frame image gets the loaded offset as well as the member.
  SetChassisXOffset(r.XOffsetChassisMold);
  m_nopzTimeoutMs = r.NopzTimeout;
  m_slopeOffset[0] = r.LeftMainSlopeOffset;
  m_slopeOffset[1] = r.RightMainSlopeOffset;
  m_unitsMultiplier = r.Multipliers.ElevationRear;
  m_steeringMultiplier = r.Multipliers.SteeringRear;
}

void CWirtgenSP::BuildXML(CXMLMachineFile& file)
{
  XMLWirtgenSP record;
  ToRecord(record);
  GetXMLParameters(record);
  file.ModifyRecord(record, true, 0, nullptr);
}

void CWirtgenSP::UpdateParametersFromXML(CXMLMachineFile& file)
{
  XMLWirtgenSP record;
  file.ExtractRecord(record, 0, nullptr);
  FromRecord(record);
  SetXMLParameters(record);
}
