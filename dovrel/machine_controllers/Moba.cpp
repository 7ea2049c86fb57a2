#include "dovrel/machine_controllers/Moba.h"

#include "dovrel/can/ControllerValues.h"
#include "dovrel/sensor/SensorClock.h"
#include "zentha/GeoTypes.h"

#include <cstdint>
#include <cstring>

namespace {

// Data byte 0 of each frame: what the outside controller tells them apart by.
constexpr BYTE kFrameKinds[CMoba::MOBA_FRAME_COUNT] = {1, 3, 2, 5, 6, 8};

constexpr BYTE kInfoAccuracy = 100; // info frame byte 3 as built
constexpr BYTE kLPSInUse = 1;       // info frame byte 6
constexpr BYTE kLPSNotInUse = 2;
constexpr BYTE kLPSTrackingBit = 0x01; // error frame byte 2

void PutWordHighFirst(BYTE* at, int value)
{
  const auto word = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
  at[0] = static_cast<BYTE>(word >> 8);
  at[1] = static_cast<BYTE>(word & 0xFF);
}

void SetBit(BYTE& byte, BYTE bit, bool on)
{
  byte = static_cast<BYTE>(on ? (byte | bit) : (byte & ~bit));
}

} // namespace

CMoba::CMoba(CXMLMachineFile&)
    : m_clock(&CSensorClock::System()), m_crossSlope(GEO_UNSET), m_mainSlope(GEO_UNSET)
{
  m_bitRate = 5; // 125 kbit/s
  m_extendedIds = false;
  for (int i = 0; i < MOBA_FRAME_COUNT; ++i)
    m_frames.Prepare(i, kFrameId, 0, {kFrameKinds[i]});
  m_frames.Patch(MOBA_INFO, [](BYTE* data) {
    data[3] = kInfoAccuracy;
    data[6] = kLPSNotInUse;
  });
}

CMoba::~CMoba()
{
  CHalvexCAN::CloseComms();
}

DWORD CMoba::Now() const
{
  return m_clock.load()->TickCount();
}

int CMoba::ClampedWord(double value)
{
  return controller_values::ClampedInt(value, -kWordLimit, kWordLimit);
}

void CMoba::PutFrameWord(MobaFrame frame, int at, double value)
{
  if (at < 0 || at > 6)
    return;
  const int word = ClampedWord(value);
  m_frames.Patch(frame, [&](BYTE* data) { PutWordHighFirst(data + at, word); });
}

void CMoba::PutFrameWordLowFirst(MobaFrame frame, int at, double value)
{
  if (at < 0 || at > 6)
    return;
  const int word = ClampedWord(value);
  m_frames.Patch(frame, [&](BYTE* data) { controller_values::PutInt16(data + at, word); });
}

void CMoba::SetFrameIdentifier(DWORD id)
{
  for (int i = 0; i < MOBA_FRAME_COUNT; ++i)
    m_frames.SetId(i, id, 0);
}

void CMoba::ClearPositioningStamps()
{
  std::lock_guard hold(m_sendLock);
  m_last3DGood[MOBA_LEFT] = m_last3DGood[MOBA_RIGHT] = 0;
  m_lastpzGPSOn[MOBA_LEFT] = m_lastpzGPSOn[MOBA_RIGHT] = 0;
}

void CMoba::HandlePacket(tagCAN_PACKET&) {}

bool CMoba::Send(MobaFrame frame)
{
  return m_frames.SendNow(frame, [this](const tagCAN_PACKET& packet) { return WriteCANPacket(&packet); });
}

// ---- positioning and status ----

void CMoba::SetGPSOn(bool on)
{
  m_gpsOff = !on;
}

void CMoba::Set5OrMoreSatellites(bool fiveOrMore)
{
  m_fewerThanFive = !fiveOrMore;
}

void CMoba::SetLeftCornerOfSorvikTx(bool at)
{
  m_corner[MOBA_LEFT] = at;
  SetLimitedAccuracy();
}

void CMoba::SetRightCornerOfSorvikTx(bool at)
{
  m_corner[MOBA_RIGHT] = at;
  SetLimitedAccuracy();
}

void CMoba::SetLimitedAccuracy()
{
  const bool accurate =
      m_pzGPSOn[MOBA_LEFT] && m_pzGPSOn[MOBA_RIGHT] && !m_corner[MOBA_LEFT] && !m_corner[MOBA_RIGHT];
  m_frames.Patch(MOBA_INFO, [&](BYTE* data) { SetBit(data[2], kLimitedAccuracyBit, !accurate); });
}

void CMoba::SetLPSSystemInUse(bool inUse)
{
  m_frames.Patch(MOBA_INFO, [&](BYTE* data) { data[6] = inUse ? kLPSInUse : kLPSNotInUse; });
}

void CMoba::SetLPSTracking(bool tracking)
{
  m_frames.Patch(MOBA_ERROR, [&](BYTE* data) { SetBit(data[2], kLPSTrackingBit, tracking); });
}

void CMoba::SetStateByte(unsigned char state)
{
  m_stateByte = state;
}

double CMoba::GetCrossSlope()
{
  return m_crossSlope.load();
}

double CMoba::GetMainSlope()
{
  return m_mainSlope.load();
}

// ---- sends ----

void CMoba::SetStationing(double station)
{
  if (PositionDegraded())
    return;
  // A finite value beyond the single's range would be undefined to narrow: it saturates.
  const float single = controller_values::ClampedSingle(station * 100.0);
  std::uint32_t bits = 0;
  std::memcpy(&bits, &single, sizeof bits);
  m_frames.Patch(MOBA_STATIONING, [&](BYTE* data) {
    for (int i = 0; i < 4; ++i)
      data[1 + i] = static_cast<BYTE>(bits >> (8 * i));
  });
  SendStationingPacket();
}

bool CMoba::SendControlFrame(MobaFrame frame)
{
  const bool zero = m_zeroValues;
  const BYTE state = m_stateByte;
  m_frames.Patch(frame, [&](BYTE* data) {
    if (zero)
      data[1] = data[2] = 0;
    data[7] = state;
  });
  return Send(frame);
}

void CMoba::HoldSteeringBytes(MobaFrame frame, BYTE held[2], bool restore)
{
  m_frames.Patch(frame, [&](BYTE* data) {
    if (restore)
      std::memcpy(data + 5, held, 2);
    else
      std::memcpy(held, data + 5, 2);
  });
}

bool CMoba::SendControlFrontPacket(bool checkpzGPS)
{
  std::lock_guard hold(m_sendLock);
  const DWORD now = Now();
  const DWORD nopzTimeout = m_nopzTimeout.load();
  const DWORD lossTime = m_3DLossTime.load();
  m_limitedAccuracy = false;
  auto zeroElevation = [this](MobaFrame frame) {
    m_frames.Patch(frame, [](BYTE* data) { data[1] = data[2] = 0; });
  };
  // pzGPS, left then right: the side's elevation word is sent as 0 for the time-out, then the
  // frame stops.
  for (MobaSide side : {MOBA_LEFT, MOBA_RIGHT}) {
    if (!m_pzGPSOn[side] && nopzTimeout != 0 && checkpzGPS) {
      if (now - m_lastpzGPSOn[side] < nopzTimeout) {
        zeroElevation(side == MOBA_LEFT ? MOBA_CONTROL_REAR : MOBA_CONTROL_FRONT);
      } else {
        m_limitedAccuracy = true;
        return false;
      }
    } else {
      m_lastpzGPSOn[side] = now;
    }
  }
  // 3D sensors the same way, on their loss time.
  for (MobaSide side : {MOBA_LEFT, MOBA_RIGHT}) {
    if (!m_3DGood[side]) {
      if (now - m_last3DGood[side] >= lossTime) {
        m_limitedAccuracy = true;
        return false;
      }
      zeroElevation(side == MOBA_LEFT ? MOBA_CONTROL_REAR : MOBA_CONTROL_FRONT);
    } else {
      m_last3DGood[side] = now;
    }
  }
  // Both checks passed: a bad sensor is within its grace, so the steering words are held.
  const bool bothGood = m_3DGood[MOBA_LEFT] && m_3DGood[MOBA_RIGHT];
  HoldSteeringBytes(MOBA_CONTROL_FRONT, m_heldFront, !bothGood || m_holdValues);
  return SendControlFrame(MOBA_CONTROL_FRONT);
}

bool CMoba::SendControlRearPacket()
{
  std::lock_guard hold(m_sendLock);
  const DWORD now = Now();
  const DWORD lossTime = m_3DLossTime.load();
  const bool bothGood = m_3DGood[MOBA_LEFT] && m_3DGood[MOBA_RIGHT];
  const bool eitherOld =
      now - m_last3DGood[MOBA_LEFT] >= lossTime || now - m_last3DGood[MOBA_RIGHT] >= lossTime;
  // A sensor bad past its loss time: the words go as they stand.
  if (bothGood || !eitherOld)
    HoldSteeringBytes(MOBA_CONTROL_REAR, m_heldRear, !bothGood || m_holdValues);
  return SendControlFrame(MOBA_CONTROL_REAR);
}

bool CMoba::SendElevationThicknessPacket()
{
  return Send(MOBA_ELEVATION_THICKNESS);
}

bool CMoba::SendErrorPacket()
{
  const bool degraded = PositionDegraded();
  m_frames.Patch(MOBA_ERROR, [&](BYTE* data) { SetBit(data[2], kLimitedAccuracyBit, degraded); });
  return Send(MOBA_ERROR);
}

bool CMoba::SendInfoPacket()
{
  return Send(MOBA_INFO);
}

bool CMoba::SendStationingPacket()
{
  return Send(MOBA_STATIONING);
}

// ---- diagnostics ----

void CMoba::GetPacketContents(std::vector<unsigned char>& bytes)
{
  static constexpr MobaFrame kOrder[6] = {MOBA_CONTROL_REAR, MOBA_CONTROL_FRONT, MOBA_ELEVATION_THICKNESS,
                                          MOBA_ERROR,        MOBA_INFO,          MOBA_STATIONING};
  bytes.assign(kContentsBytes, 0);
  for (int block = 0; block < 6; ++block)
    m_frames.CopyData(kOrder[block], bytes.data() + 8 * block);
  if (!Both3DSensorsOK() || PositionDegraded() || ZeroValues())
    for (int block = 0; block < 2; ++block)
      bytes[8 * block + 1] = bytes[8 * block + 2] = 0;
}

void CMoba::GetPacketCounts(int& controlFront, int& controlRear, int& elevationThickness, int& error,
                            int& info, int& stationing)
{
  controlFront = m_frames.SentCount(MOBA_CONTROL_FRONT);
  controlRear = m_frames.SentCount(MOBA_CONTROL_REAR);
  elevationThickness = m_frames.SentCount(MOBA_ELEVATION_THICKNESS);
  error = m_frames.SentCount(MOBA_ERROR);
  info = m_frames.SentCount(MOBA_INFO);
  stationing = m_frames.SentCount(MOBA_STATIONING);
}
