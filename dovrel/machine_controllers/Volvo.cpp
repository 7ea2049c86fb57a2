#include "dovrel/machine_controllers/Volvo.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/can/ControllerValues.h"
#include "dovrel/machine_controllers/VolvoDiagnosticsDlg.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/sensor/SensorClock.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "zentha/GeoTypes.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Status byte A (byte 6) and B (byte 7) bits.
constexpr BYTE kPzGPSGood = 0x01;
constexpr BYTE kGPSOn = 0x02;
constexpr BYTE kFiveSatellites = 0x04;
constexpr BYTE kElevationNotSet = 0x08;
constexpr BYTE kCrossNotSet = 0x10;
constexpr BYTE kMainNotSet = 0x20;
constexpr BYTE kSteeringBit = 0x40;
constexpr BYTE kDualpzGPS = 0x80;
constexpr BYTE kCornerOfTx = 0x01;
constexpr BYTE kLPSInUse = 0x02;
constexpr BYTE kLPSTracking = 0x04;
constexpr BYTE kDO1Online = 0x08;
constexpr BYTE kElevationJump = 0x10;
constexpr BYTE kCrossTrackJump = 0x20;
constexpr BYTE kDO1NotInRange = 0x40;
constexpr BYTE kOutOfDesign = 0x80;

// The record as it stands when the machine file holds none.
XMLVolvo RecordDefaults()
{
  XMLVolvo r;
  r.NopzTimeout = 2000;
  r.HalfTrackLength = 0.953;
  r.RadiusPositionOffsetAhead = GEO_UNSET;
  r.AzimuthPositionOffsetAhead = 0.0;
  r.RearErrorToFront = 0.0;
  XMLMultipliers& m = r.Multipliers;
  m.SteeringFront = m.SteeringRear = 1.0;
  m.CrossTrackFront = m.CrossTrackRear = 1.0;
  m.ElevationFront = m.ElevationRear = 1500.0;
  return r;
}

} // namespace

CVolvo::CVolvo(CXMLMachineFile&)
    : m_clock(&CSensorClock::System()), m_velocity(GEO_UNSET), m_receivedCrossSlope(GEO_UNSET),
      m_receivedMainSlope(GEO_UNSET), m_radiusForwardPosition(GEO_UNSET)
{
  m_bitRate = 4;
  m_extendedIds = true;
  m_frames.Prepare(FRAME_LEFT, kLeftElevationId, CAN_FLAG_EXTENDED, {0, 0, 0, 0, 0, 0, kNotSetBits, 0});
  m_frames.Prepare(FRAME_RIGHT, kRightElevationId, CAN_FLAG_EXTENDED, {0, 0, 0, 0, 0, 0, kNotSetBits, 0});
  m_frames.Prepare(FRAME_STEERING, kSteeringId, CAN_FLAG_EXTENDED);
  m_frames.Prepare(FRAME_CONFIGURATION, kConfigurationId, CAN_FLAG_EXTENDED, {0, 0, 0, 0, 0, 2, 0, 0});
}

CVolvo::~CVolvo()
{
  CHalvexCAN::CloseComms();
  EndDiagnostics();
  delete m_keypad;
}

DWORD CVolvo::Now() const
{
  return m_clock->TickCount();
}

int CVolvo::Word(double value)
{
  return controller_values::ClampedInt(value, -kWordLimit, kWordLimit);
}

int CVolvo::Side(ImplementControlPosition position)
{
  if (position == IMPLEMENT_CONTROL_LEFT)
    return 0;
  if (position == IMPLEMENT_CONTROL_RIGHT)
    return 1;
  return -1;
}

void CVolvo::SetStatusBits(size_t frame, int byte, BYTE bits, bool on)
{
  m_frames.Patch(frame, [&](BYTE* d) {
    if (on)
      d[byte] = static_cast<BYTE>(d[byte] | bits);
    else
      d[byte] = static_cast<BYTE>(d[byte] & ~bits);
  });
}

// ---- link ----

bool CVolvo::OpenComms()
{
  if (!CHalvexCAN::OpenComms())
    return false;
  SetControlCommsState(COMMS_CONNECTED);
  return true;
}

bool CVolvo::CloseComms()
{
  SetControlCommsState(COMMS_DISCONNECTED);
  return CHalvexCAN::CloseComms();
}

bool CVolvo::WriteFrame(size_t frame)
{
  return m_frames.SendNow(frame, [this](const tagCAN_PACKET& packet) {
    tagCAN_PACKET copy = packet;
    return WriteCANPacket(&copy);
  });
}

void CVolvo::HandlePacket(tagCAN_PACKET& packet)
{
  // A frame too short for the word carries stale bytes beyond its length: not a slope.
  if (packet.id != kCrossSlopeId || packet.dlc < 4 || packet.data[0] != kCrossSlopeTag)
    return;
  // Read signed, as every word the controller sends: a slope down to the left is negative.
  const int word = controller_values::GetInt16(packet.data + 2);
  m_receivedCrossSlope = std::tan(word / 10000.0);
  m_crossSlopeCommands = 0;
}

// ---- implement ----

void CVolvo::StaleStep(std::atomic<int>& count, std::atomic<double>& value)
{
  if (count.load() > kStaleAfter)
    value = GEO_UNSET;
  else
    ++count;
}

void CVolvo::SetSlope(ImplementControlPosition position, double slope, int byte, BYTE notSetBit)
{
  size_t frame;
  if (position == IMPLEMENT_CONTROL_LEFT || position == IMPLEMENT_CONTROL_MAIN)
    frame = FRAME_LEFT;
  else if (position == IMPLEMENT_CONTROL_RIGHT)
    frame = FRAME_RIGHT;
  else
    return;
  const int word = Word(std::tan(slope) * 10000.0);
  m_frames.Patch(frame, [&](BYTE* d) {
    controller_values::PutInt16(d + byte, word);
    d[6] = static_cast<BYTE>(d[6] & ~notSetBit);
  });
  if (frame == FRAME_LEFT) {
    if (byte == 2)
      StaleStep(m_crossSlopeCommands, m_receivedCrossSlope);
    else
      StaleStep(m_mainSlopeCommands, m_receivedMainSlope);
  }
}

void CVolvo::SetImplementCrossSlope(ImplementControlPosition position, double slope, bool)
{
  SetSlope(position, slope, 2, kCrossNotSet);
}

void CVolvo::SetImplementMainSlope(ImplementControlPosition position, double slope, bool)
{
  SetSlope(position, slope, 4, kMainNotSet);
}

void CVolvo::SetImplementElevation(ImplementControlPosition position, double elevation, bool)
{
  int side;
  switch (static_cast<int>(position)) {
  case IMPLEMENT_CONTROL_LEFT:
  case IMPLEMENT_CONTROL_MAIN:
  case IMPLEMENT_CONTROL_FRONT:
    side = 0;
    break;
  case IMPLEMENT_CONTROL_RIGHT:
  case IMPLEMENT_CONTROL_REAR:
    side = 1;
    break;
  default:
    return;
  }
  const int word = Word(elevation * -1000.0);
  const DWORD now = Now();
  int sent = word;
  bool jump = false;
  {
    std::lock_guard hold(m_stateLock);
    m_pzGPSTimedOut[side] = false;
    if (!m_pzGPSOn[side]) {
      if (m_nopzTimeout == 0 || now - m_pzGPSLossTime[side] <= m_nopzTimeout)
        sent = 0;
      else
        m_pzGPSTimedOut[side] = true;
    }
    jump = std::abs(word - m_lastElevationWord[side]) > m_elevationRange.load() * 1000.0;
    m_lastElevationWord[side] = word;
  }
  m_frames.Patch(side == 0 ? FRAME_LEFT : FRAME_RIGHT, [&](BYTE* d) {
    controller_values::PutInt16(d, sent);
    d[6] = static_cast<BYTE>(d[6] & ~kElevationNotSet);
    d[7] = static_cast<BYTE>(jump ? d[7] | kElevationJump : d[7] & ~kElevationJump);
  });
}

void CVolvo::SetNopzTimeout(DWORD timeout)
{
  std::lock_guard hold(m_stateLock);
  m_nopzTimeout = timeout;
}

DWORD CVolvo::NopzTimeout()
{
  std::lock_guard hold(m_stateLock);
  return m_nopzTimeout;
}

void CVolvo::SetDualpzGPS(bool dual)
{
  SetStatusBits(FRAME_LEFT, 6, kDualpzGPS, dual);
  SetStatusBits(FRAME_RIGHT, 6, kDualpzGPS, dual);
}

void CVolvo::Set3DSensorOK(ImplementControlPosition position, bool ok)
{
  const int side = Side(position);
  if (side < 0)
    return;
  std::lock_guard hold(m_stateLock);
  m_3DSensorOK[side] = ok;
}

void CVolvo::SetpzGPSOn(ImplementControlPosition position, bool on)
{
  const int side = Side(position);
  if (side < 0)
    return;
  bool good;
  {
    std::lock_guard hold(m_stateLock);
    if (m_pzGPSOn[side] && !on)
      m_pzGPSLossTime[side] = Now();
    m_pzGPSOn[side] = on;
    good = !m_pzGPSTimedOut[side];
  }
  SetStatusBits(side == 0 ? FRAME_LEFT : FRAME_RIGHT, 6, kPzGPSGood, good);
}

void CVolvo::SetGPSOn(ImplementControlPosition position, bool on, bool final)
{
  const int side = Side(position);
  if (side < 0)
    return;
  SetStatusBits(side == 0 ? FRAME_LEFT : FRAME_RIGHT, 6, kGPSOn, on);
  bool both;
  {
    std::lock_guard hold(m_stateLock);
    both = m_bothBadIfOneBad;
  }
  if (!on && both && !final)
    SetGPSOn(side == 0 ? IMPLEMENT_CONTROL_RIGHT : IMPLEMENT_CONTROL_LEFT, false, true);
}

void CVolvo::Set5OrMoreSatellites(ImplementControlPosition position, bool on)
{
  const int side = Side(position);
  if (side >= 0)
    SetStatusBits(side == 0 ? FRAME_LEFT : FRAME_RIGHT, 6, kFiveSatellites, on);
}

void CVolvo::SetCornerOfSorvikTx(ImplementControlPosition position, bool on)
{
  const int side = Side(position);
  if (side >= 0)
    SetStatusBits(side == 0 ? FRAME_LEFT : FRAME_RIGHT, 7, kCornerOfTx, on);
}

void CVolvo::SetLPSSystemInUse(ImplementControlPosition position, bool on)
{
  const int side = Side(position);
  if (side >= 0)
    SetStatusBits(side == 0 ? FRAME_LEFT : FRAME_RIGHT, 7, kLPSInUse, on);
}

void CVolvo::SetLPSTracking(ImplementControlPosition position, bool on)
{
  const int side = Side(position);
  if (side >= 0)
    SetStatusBits(side == 0 ? FRAME_LEFT : FRAME_RIGHT, 7, kLPSTracking, on);
}

void CVolvo::SetDO1Online(ImplementControlPosition position, bool on)
{
  const int side = Side(position);
  if (side >= 0)
    SetStatusBits(side == 0 ? FRAME_LEFT : FRAME_RIGHT, 7, kDO1Online, on);
}

void CVolvo::SetDO1InRange(ImplementControlPosition position, bool inRange)
{
  const int side = Side(position);
  if (side >= 0)
    SetStatusBits(side == 0 ? FRAME_LEFT : FRAME_RIGHT, 7, kDO1NotInRange, !inRange);
}

void CVolvo::SetOutOfDesign(ImplementControlPosition position, bool on)
{
  const int side = Side(position);
  if (side >= 0)
    SetStatusBits(side == 0 ? FRAME_LEFT : FRAME_RIGHT, 7, kOutOfDesign, on);
}

void CVolvo::SetStopped(bool stopped)
{
  std::lock_guard hold(m_stateLock);
  m_stopped = stopped;
}

void CVolvo::SetBothElevsBadIfOneElevBad(bool on)
{
  std::lock_guard hold(m_stateLock);
  m_bothBadIfOneBad = on;
}

void CVolvo::SendElevationData()
{
  SendLeftElevationPacket();
}

void CVolvo::SendSecondaryElevationData()
{
  SendRightElevationPacket();
}

bool CVolvo::SendLeftElevationPacket()
{
  bool stopped;
  {
    std::lock_guard hold(m_stateLock);
    stopped = m_stopped;
  }
  if (stopped)
    m_frames.Patch(FRAME_LEFT, [](BYTE* d) { d[0] = d[1] = 0; });
  const bool sent = WriteFrame(FRAME_LEFT);
  SetStatusBits(FRAME_LEFT, 6, kNotSetBits, true);
  BYTE configuration[8];
  m_frames.CopyData(FRAME_CONFIGURATION, configuration);
  if (configuration[1] != 0) {
    bool due;
    {
      std::lock_guard hold(m_stateLock);
      due = m_configurationCounter > 9;
      if (due)
        m_configurationCounter = 0;
      else
        ++m_configurationCounter;
    }
    if (due)
      WriteFrame(FRAME_CONFIGURATION);
  }
  return sent;
}

bool CVolvo::SendRightElevationPacket()
{
  bool stopped;
  {
    std::lock_guard hold(m_stateLock);
    stopped = m_stopped;
  }
  if (stopped)
    m_frames.Patch(FRAME_RIGHT, [](BYTE* d) { d[0] = d[1] = 0; });
  const bool sent = WriteFrame(FRAME_RIGHT);
  SetStatusBits(FRAME_RIGHT, 6, kNotSetBits, true);
  return sent;
}

// ---- steering ----

void CVolvo::SetCrossTrackError(SteeringControlPosition position, double error)
{
  const int at = static_cast<int>(position);
  if (at != kSteerFront && at != kSteerRear)
    return;
  const int end = at == kSteerFront ? 0 : 1;
  const double multiplier = m_crossTrackMultiplier.load();
  double value;
  bool jump;
  {
    std::lock_guard hold(m_stateLock);
    jump = std::fabs(error - m_lastCrossTrack[end]) > m_positionRange.load();
    m_lastCrossTrack[end] = error;
    value = error * 1000.0 * multiplier;
    if (end == 1)
      m_rearContribution = value * m_rearToFront.load();
    else
      value += m_rearContribution;
  }
  SetStatusBits(end == 0 ? FRAME_LEFT : FRAME_RIGHT, 7, kCrossTrackJump, jump);
  const int word = Word(value);
  m_frames.Patch(FRAME_STEERING, [&](BYTE* d) { controller_values::PutInt16(d + (end == 0 ? 0 : 4), word); });
  SetStatusBits(FRAME_LEFT, 6, kSteeringBit, false);
  SetStatusBits(FRAME_RIGHT, 6, kSteeringBit, false);
}

void CVolvo::SetLegAngle(SteeringControlPosition position, double angle)
{
  const int at = static_cast<int>(position);
  if (at != kSteerFront && at != kSteerRear)
    return;
  const int word = controller_values::ClampedInt(angle * 180.0 / kPi, -64, 63);
  m_frames.Patch(FRAME_STEERING, [&](BYTE* d) { controller_values::PutInt16(d + (at == kSteerFront ? 2 : 6), word); });
  SetStatusBits(FRAME_LEFT, 6, kSteeringBit, false);
  SetStatusBits(FRAME_RIGHT, 6, kSteeringBit, false);
}

void CVolvo::SetLeftAndRightRadii(double left, double right)
{
  const double multiplier = m_radiusMultiplier.load();
  const double l = left * 10.0 * multiplier;
  const double r = right * 10.0 * multiplier;
  auto inRange = [](double v) { return v >= -kWordLimit && v <= kWordLimit; };
  int words[2] = {0, 0};
  if (inRange(l) && inRange(r)) {
    words[0] = static_cast<int>(l);
    words[1] = static_cast<int>(r);
  }
  {
    std::lock_guard hold(m_stateLock);
    if (m_3DSensorOK[0] && m_3DSensorOK[1]) {
      m_lastGoodRadius[0] = words[0];
      m_lastGoodRadius[1] = words[1];
    } else {
      words[0] = m_lastGoodRadius[0];
      words[1] = m_lastGoodRadius[1];
    }
  }
  m_frames.Patch(FRAME_STEERING, [&](BYTE* d) {
    controller_values::PutInt16(d + 2, words[0]);
    controller_values::PutInt16(d + 6, words[1]);
  });
  SetStatusBits(FRAME_LEFT, 6, kSteeringBit, false);
  SetStatusBits(FRAME_RIGHT, 6, kSteeringBit, false);
}

void CVolvo::SetSteeringStopped(bool stopped)
{
  std::lock_guard hold(m_stateLock);
  m_steeringStopped = stopped;
}

void CVolvo::SendSteeringData()
{
  bool zero;
  {
    std::lock_guard hold(m_stateLock);
    zero = m_steeringStopped || !m_3DSensorOK[0] || !m_3DSensorOK[1];
  }
  if (zero)
    m_frames.Patch(FRAME_STEERING, [](BYTE* d) { d[0] = d[1] = d[4] = d[5] = 0; });
  WriteFrame(FRAME_STEERING);
}

// ---- 2D elevation ----

double CVolvo::ElevationOffset(SensorMountPoint)
{
  return GEO_UNSET;
}

double CVolvo::ElevationSetpoint(SensorMountPoint)
{
  return GEO_UNSET;
}

double CVolvo::SetElevationOnGrade(SensorMountPoint, double)
{
  return GEO_UNSET;
}

// ---- own ----

void CVolvo::GetPacketContents(BYTE* bytes)
{
  for (size_t frame = 0; frame < FRAME_COUNT; ++frame)
    m_frames.CopyData(frame, bytes + 8 * frame);
  bool stopped;
  {
    std::lock_guard hold(m_stateLock);
    stopped = m_stopped;
  }
  if (stopped)
    bytes[0] = bytes[1] = bytes[8] = bytes[9] = 0;
}

void CVolvo::GetPacketContents(std::vector<BYTE>& bytes)
{
  bytes.assign(8 * FRAME_COUNT, 0);
  GetPacketContents(bytes.data());
}

void CVolvo::GetPacketCounts(int& left, int& right, int& steering, int& configuration)
{
  left = m_frames.SentCount(FRAME_LEFT);
  right = m_frames.SentCount(FRAME_RIGHT);
  steering = m_frames.SentCount(FRAME_STEERING);
  configuration = m_frames.SentCount(FRAME_CONFIGURATION);
}

double CVolvo::GetCrossSlope()
{
  return m_receivedCrossSlope.load();
}

double CVolvo::GetMainSlope()
{
  return m_receivedMainSlope.load();
}

void CVolvo::GetDiagnosticData(double& velocity, bool& stopped, bool& reversing)
{
  velocity = m_velocity.load();
  reversing = m_reversing.load();
  std::lock_guard hold(m_stateLock);
  stopped = m_steeringStopped || m_stopped;
}

// ---- menus ----

int CVolvo::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  m_menuId = firstId;
  if (UsingpzGPSA() || UsingpzGPSB())
    menus.push_back(controller_menus::PzLossTimeEntry(static_cast<UINT>(firstId)));
  return firstId + 1;
}

bool CVolvo::MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT, UINT&)
{
  if (id != static_cast<UINT>(m_menuId.load()))
    return false;
  CWnd* opened = controller_menus::OpenTimeoutKeypad(m_keypad, parent, NopzTimeout());
  if (dialog)
    *dialog = opened;
  return true;
}

bool CVolvo::EndMenuRequest(UINT id, int result, bool& changed)
{
  if (id != static_cast<UINT>(m_menuId.load()))
    return false;
  DWORD timeout = NopzTimeout();
  if (controller_menus::CloseTimeoutKeypad(m_keypad, result, timeout)) {
    // A new time-out starts both sides afresh: pzGPS on, lost (for the time-out) now.
    const DWORD now = Now();
    std::lock_guard hold(m_stateLock);
    m_nopzTimeout = timeout;
    for (int side = 0; side < 2; ++side) {
      m_pzGPSOn[side] = true;
      m_pzGPSLossTime[side] = now;
    }
    changed = true;
  }
  return true;
}

// ---- diagnostics ----

void CVolvo::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet)
{
  EndDiagnostics();
  m_page = new CVolvoDiagnosticsDlg(this, sheet);
  pages.push_back(m_page);
}

void CVolvo::EndDiagnostics()
{
  controller_menus::DestroyPage(m_page);
}

// ---- machine file ----

void CVolvo::FillRecord(XMLVolvo& r) const
{
  r = RecordDefaults();
  {
    std::lock_guard hold(m_stateLock);
    r.NopzTimeout = m_nopzTimeout;
  }
  r.Multipliers.SteeringFront = r.Multipliers.SteeringRear = m_radiusMultiplier.load();
  r.Multipliers.CrossTrackFront = r.Multipliers.CrossTrackRear = m_crossTrackMultiplier.load();
  r.RadiusPositionOffsetAhead = m_radiusForwardPosition.load();
  r.AzimuthPositionOffsetAhead = m_azimuthForwardPosition.load();
  r.RearErrorToFront = m_rearToFront.load();
}

void CVolvo::BuildXML(CXMLMachineFile& file)
{
  XMLVolvo record;
  FillRecord(record);
  if (!file.ModifyRecord(record, false, 0, nullptr)) {
    file.RemoveRecord(record, 0, nullptr);
    file.CreateRecord(record, nullptr);
  }
}

void CVolvo::UpdateParametersFromXML(CXMLMachineFile& file)
{
  XMLVolvo record = RecordDefaults();
  file.ExtractRecord(record, 0, nullptr);
  SetNopzTimeout(record.NopzTimeout);
  m_radiusMultiplier = record.Multipliers.SteeringFront;
  m_crossTrackMultiplier = record.Multipliers.CrossTrackFront;
  m_radiusForwardPosition = record.RadiusPositionOffsetAhead;
  m_azimuthForwardPosition = record.AzimuthPositionOffsetAhead;
  m_rearToFront = record.RearErrorToFront;
}
