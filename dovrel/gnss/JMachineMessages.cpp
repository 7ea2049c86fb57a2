#include "dovrel/gnss/JMachineMessages.h"

#include "dovrel/gnss/JMessageStream.h"

#include <algorithm>
#include <cstring>

namespace {

template <typename T> T Read(const std::uint8_t* body, std::size_t offset)
{
  T v;
  std::memcpy(&v, body + offset, sizeof v);
  return v;
}

// The record bytes of a complete message with a good checksum: the body without its checksum.
std::size_t RecordBytes(const JGPSMessage& m)
{
  if (!m.ChecksumGood || !m.Body || m.Length == 0)
    return 0;
  return m.Length - 1;
}

geo_vector ReadVector(const std::uint8_t* b, std::size_t x, std::size_t y, std::size_t z)
{
  return {Read<double>(b, x), Read<double>(b, y), Read<double>(b, z)};
}

} // namespace

jgps_DozerNav::jgps_DozerNav()
{
  std::fill(std::begin(Frame), std::end(Frame), JGPS_UnsetFloat);
}

bool JGPSNoHeading(double heading)
{
  return heading > 6.99 && heading < 7.01;
}

bool DecodeJGPSDozerNav(const JGPSMessage& m, bool body, jgps_DozerNav& nav)
{
  const std::size_t record = RecordBytes(m);
  if (record < JGPS_DozerNavLength)
    return false;
  const std::uint8_t* b = m.Body;
  nav = jgps_DozerNav{};
  nav.TimeTag = Read<std::uint32_t>(b, 0);
  nav.Vector = ReadVector(b, 4, 12, 20);
  for (int i = 0; i < 6; ++i)
    nav.Values[i] = Read<float>(b, 28 + 4 * static_cast<std::size_t>(i));
  nav.First = b[52];
  nav.Second = b[53];
  if (body && record >= JGPS_DozerNavFrameLength)
    for (int i = 0; i < 3; ++i)
      nav.Frame[i] = Read<float>(b, 56 + 4 * static_cast<std::size_t>(i));
  return true;
}

bool DecodeJGPSMachineData(const JGPSMessage& m, jgps_MachineData& d)
{
  const std::size_t record = RecordBytes(m);
  if (record < JGPS_MachineDataLength)
    return false;
  const std::uint8_t* b = m.Body;
  d = jgps_MachineData{};
  d.TimeTag = Read<std::uint32_t>(b, 0);
  d.First = ReadVector(b, 4, 12, 20);
  d.Second = ReadVector(b, 28, 36, 48);
  d.BodyAPC.x = Read<double>(b, 56);
  d.BodyAPC.y = Read<double>(b, 64);
  d.BodyAPC.z = record >= 80 ? Read<double>(b, 72) : static_cast<double>(Read<float>(b, 72));
  const std::uint8_t flags = b[76];
  for (int i = 0; i < 3; ++i)
    d.Flags[i] = (flags >> i) & 1;
  return true;
}

bool DecodeJGPSMachineInfo(const JGPSMessage& m, jgps_MachineInfo& info)
{
  if (RecordBytes(m) < JGPS_MachineInfoLength)
    return false;
  const std::uint8_t* b = m.Body;
  info = jgps_MachineInfo{};
  auto milli = [b](std::size_t offset) { return Read<std::int16_t>(b, offset) / 1000.0; };
  for (int v = 0; v < 4; ++v) {
    const std::size_t at = 6 * static_cast<std::size_t>(v);
    info.Vectors[v] = {milli(at), milli(at + 2), milli(at + 4)};
  }
  for (int i = 0; i < 4; ++i)
    info.BodyValues[i] = Read<std::int16_t>(b, 24 + 2 * static_cast<std::size_t>(i)) / 10000.0;
  info.BodyValues[4] = milli(38);
  info.ErrorCode = b[32];
  info.CylinderResetting = b[33];
  info.CuttingEdgeLength = milli(34);
  info.TrackRollerLinkageHeight = milli(36);
  info.BladeType = b[40] <= 3 ? b[40] : 0;
  info.CalibrationIndex = b[41];
  info.CalibrationValue = milli(42);
  info.AlarmSignal = b[44];
  info.Flag = b[45] != 0;
  return true;
}

bool DecodeJGPSHydraulics(const JGPSMessage& m, std::uint8_t (&bytes)[10])
{
  const std::size_t record = RecordBytes(m);
  if (record != 5 && record < 10)
    return false;
  static constexpr std::uint8_t kShortTail[5] = {0, 0, 1, 0, 0};
  std::memcpy(bytes, m.Body, 5);
  std::memcpy(bytes + 5, record >= 10 ? m.Body + 5 : kShortTail, 5);
  return true;
}

bool DecodeJGPSControlStatus(const JGPSMessage& m, jgps_ControlStatus& status)
{
  const std::size_t record = RecordBytes(m);
  if (record < 10 || m.Body[0] != 'M' || m.Body[1] != (m.Length - 3) / 2)
    return false;
  status = jgps_ControlStatus{};
  for (int i = 0; i < 4; ++i)
    status.Words[i] = Read<std::uint16_t>(m.Body, 2 + 2 * static_cast<std::size_t>(i));
  return true;
}

bool DecodeJGPSLevelCompass(const JGPSMessage& m, jgps_LevelCompass& lc)
{
  if (RecordBytes(m) < 28)
    return false;
  lc.Status = m.Body[0];
  for (int i = 0; i < 3; ++i)
    lc.Angles[i] = Read<float>(m.Body, 1 + 4 * static_cast<std::size_t>(i));
  lc.Value = Read<std::uint16_t>(m.Body, 13);
  return true;
}
