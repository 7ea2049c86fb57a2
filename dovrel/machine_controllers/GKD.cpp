/*
 * Unpacks the slew unit's reading frame into a set of values kept for callers, and packs two
 * limits and two flags into the frame that goes back. Reception and sending share no state: each
 * side has its own lock, so setting limits never waits for a reading being stored.
 */
#include "dovrel/machine_controllers/GKD.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

} // namespace

CGKD::CGKD()
{
  m_channel = 1;
  m_bitRate = 4; // 250 kbit/s
  m_extendedIds = false;
  m_limitsFrame.id = kLimitsFrameId;
  m_limitsFrame.flags = 0;
  m_limitsFrame.dlc = 8;
}

CGKD::~CGKD()
{
  CloseComms();
}

void CGKD::HandlePacket(tagCAN_PACKET& packet)
{
  // A frame too short to hold the reading carries stale bytes beyond its length: not a slew frame.
  if (packet.id != kSlewFrameId || packet.dlc < 8)
    return;
  const BYTE* d = packet.data;
  std::lock_guard hold(m_valuesLock);
  std::copy_n(d, 4, m_status);
  // Tenths of a degree, unsigned.
  const unsigned tenths = d[4] + 256u * d[5];
  // Bytes 0x84 0x03 give 900 tenths, 90.0 degrees, stored as about 1.5708 radians.
  m_slewAngle = tenths / 10.0 * kPi / 180.0;
  m_reading = (d[6] + 256u * d[7]) / 100.0;
  ++m_framesReceived;
}

void CGKD::GetSlewSensorData(unsigned char& s0, unsigned char& s1, unsigned char& s2, unsigned char& s3,
                             double& angle, double& reading, int& count)
{
  std::lock_guard hold(m_valuesLock);
  s0 = m_status[0];
  s1 = m_status[1];
  s2 = m_status[2];
  s3 = m_status[3];
  angle = m_slewAngle;
  reading = m_reading;
  count = m_framesReceived;
}

short CGKD::LimitTenths(double radians)
{
  if (!std::isfinite(radians))
    return 0;
  // 0.5 rad is 286.47 tenths and becomes 286; -0.5 rad becomes -286.
  const double tenths = std::trunc(radians * 180.0 / kPi * 10.0);
  return static_cast<short>(std::clamp(tenths, -32768.0, 32767.0));
}

bool CGKD::SetSlewLimits(double limit1, double limit2, bool flag1, bool flag2)
{
  tagCAN_PACKET frame;
  {
    std::lock_guard hold(m_limitsLock);
    // The unsigned cast keeps the two's complement bits for the byte split: -286 becomes 0xFEE2,
    // sent as E2 then FE.
    const auto first = static_cast<unsigned short>(LimitTenths(limit1));
    const auto second = static_cast<unsigned short>(LimitTenths(limit2));
    BYTE* d = m_limitsFrame.data;
    d[0] = static_cast<BYTE>(first & 0xFF);
    d[1] = static_cast<BYTE>(first >> 8);
    d[2] = static_cast<BYTE>(second & 0xFF);
    d[3] = static_cast<BYTE>(second >> 8);
    std::fill(d + 4, d + 8, BYTE{0});
    d[7] = static_cast<BYTE>((flag1 ? 0x01 : 0) | (flag2 ? 0x02 : 0));
    // The copy lets the write run after the lock is released, with bytes no concurrent call can
    // alter.
    frame = m_limitsFrame;
  }
  return WriteCANPacket(&frame);
}
