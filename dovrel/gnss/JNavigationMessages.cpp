#include "dovrel/gnss/JNavigationMessages.h"

#include "dovrel/gnss/JMessageStream.h"

#include <cstring>

namespace {

// A binary message that arrived whole, with a good checksum and at least `minimum` body bytes.
bool Accepted(const JGPSMessage& m, JGPS_ResponseType type, std::size_t minimum)
{
  return m.Type == type && m.Complete && m.ChecksumGood && m.Length >= minimum;
}

template <typename T> T At(const std::uint8_t* body, std::size_t offset)
{
  T value;
  std::memcpy(&value, body + offset, sizeof value);
  return value;
}

} // namespace

bool DecodeJGPSGeodeticPosition(const JGPSMessage& m, jgps_GeodeticPosition& p)
{
  if (!Accepted(m, JGPS_GeodeticPosition, 29))
    return false;
  p.Latitude = At<double>(m.Body, 0);
  p.Longitude = At<double>(m.Body, 8);
  p.Height = At<double>(m.Body, 16);
  p.Sigma = At<float>(m.Body, 24);
  p.SolutionType = m.Body[28];
  return true;
}

bool DecodeJGPSPositionStats(const JGPSMessage& m, jgps_SVStatus& s)
{
  if (!Accepted(m, JGPS_PositionStats, 8))
    return false;
  s.SolutionType = m.Body[0];
  s.GPSLocked = m.Body[1];
  s.GLONASSLocked = m.Body[2];
  s.GPSAvailable = m.Body[3];
  s.GLONASSAvailable = m.Body[4];
  s.GPSUsed = m.Body[5];
  s.GLONASSUsed = m.Body[6];
  s.FixProgress = m.Body[7];
  return true;
}

bool DecodeJGPSXPositionStats(const JGPSMessage& m, jgps_SVStatusExt& s)
{
  // Four header bytes and the checksum at least.
  if (!Accepted(m, JGPS_XPositionStats, 5))
    return false;
  const std::size_t data = m.Length - 1; // the checksum is no group byte
  jgps_SVStatusExt ext;
  ext.HeaderLength = m.Body[0];
  ext.SolutionType = m.Body[1];
  ext.Mask = m.Body[2];
  ext.GroupSize = m.Body[3];
  std::size_t group = 1 + std::size_t{ext.HeaderLength};
  for (int bit = 0; bit < 6; ++bit) {
    if (!(ext.Mask & (1u << bit)))
      continue;
    if (ext.GroupSize < 3 || group + 3 > data)
      return false;
    std::memcpy(ext.Systems[bit], m.Body + group, 3);
    group += ext.GroupSize;
  }
  s = ext;
  return true;
}

jgps_SVStatus JGPSStatusFromExt(const jgps_SVStatusExt& ext)
{
  jgps_SVStatus s;
  s.SolutionType = ext.SolutionType;
  s.GPSLocked = ext.Systems[0][0];
  s.GPSAvailable = ext.Systems[0][1];
  s.GPSUsed = ext.Systems[0][2];
  s.GLONASSLocked = ext.Systems[1][0];
  s.GLONASSAvailable = ext.Systems[1][1];
  s.GLONASSUsed = ext.Systems[1][2];
  s.FixProgress = 100;
  return s;
}

bool DecodeJGPSGPSTime(const JGPSMessage& m, jgps_GPSTime& t)
{
  if (!Accepted(m, JGPS_GPSTime, 6))
    return false;
  t.TimeOfWeek = At<std::uint32_t>(m.Body, 0);
  t.Week = At<std::uint16_t>(m.Body, 4);
  return true;
}

bool JGPSFixWordForSolution(std::uint8_t solutionType, bool laserAided, std::uint16_t& fix)
{
  std::uint16_t add = 0;
  switch (solutionType) {
  case 0: add = 0; break;
  case 1: add = 0x03; break;
  case 2: add = 0x07; break;
  case 3: add = 0x0B; break;
  case 4: add = 0x1B; break;
  case 13: add = 0x4B; break;
  case 14: add = 0x5B; break;
  default: return false;
  }
  fix = static_cast<std::uint16_t>((laserAided ? 0x20 : 0) | add);
  return true;
}

int FixToEnum(std::uint16_t fix)
{
  if (!(fix & 0x02))
    return 0;
  if ((fix & 0x18) == 0x18)
    return 3;
  if (fix & 0x08)
    return 2;
  return 1;
}
