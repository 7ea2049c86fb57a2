#include "dovrel/gnss/JSkyMessages.h"

#include "dovrel/gnss/JMessageStream.h"

#include <cstring>

namespace {

constexpr double kDegree = 0.017453292519943295;

template <typename T> T Read(const std::uint8_t* body, std::size_t offset)
{
  T v;
  std::memcpy(&v, body + offset, sizeof v);
  return v;
}

} // namespace

JSatelliteSystem JGPSSatelliteSystem(int id)
{
  if (id >= 1 && id <= 37)
    return JSatelliteSystem::GPS;
  if (id >= 38 && id <= 70)
    return JSatelliteSystem::GLONASS;
  if (id >= 71 && id <= 100)
    return JSatelliteSystem::Galileo;
  if (id >= 120 && id <= 138)
    return JSatelliteSystem::SBAS;
  if (id >= 183 && id <= 202)
    return JSatelliteSystem::QZSS;
  if (id >= 203 && id <= 239)
    return JSatelliteSystem::BeiDou;
  return JSatelliteSystem::None;
}

bool GetJGPSSatelliteBytes(const JGPSMessage& m, JSatelliteBytes& bytes)
{
  bytes = {};
  if (!m.ChecksumGood || !m.Body || m.Length == 0)
    return false;
  bytes.Bytes = m.Body;
  bytes.Count = m.Length - 1;
  return true;
}

double JGPSElevation(std::uint8_t byte)
{
  return static_cast<std::int8_t>(byte) * kDegree;
}

double JGPSAzimuth(std::uint8_t byte)
{
  return byte * 2 * kDegree;
}

bool JGPSSatelliteUsed(std::uint8_t solutionType, std::uint8_t status)
{
  if (solutionType == 0)
    return false;
  if (solutionType <= 2)
    return status == 0;
  return status == 0x33 || status == 0x36 || status == 0x37 || status == 0x3B;
}

bool DecodeJGPSAlmanac(const JGPSMessage& m, gps_AlmanacData& a)
{
  constexpr std::size_t kRecord = 46;
  if (!m.ChecksumGood || !m.Body || m.Length < kRecord + 1)
    return false;
  const std::uint8_t* b = m.Body;
  a = gps_AlmanacData{};
  a.satellite = b[0];
  a.week = Read<std::int16_t>(b, 1);
  a.timeOfAlmanac = Read<std::int32_t>(b, 3);
  a.health = b[8];
  a.clockDrift = Read<float>(b, 10);
  a.clockBias = Read<float>(b, 14);
  a.rootSemiMajorAxis = Read<float>(b, 18);
  a.eccentricity = Read<float>(b, 22);
  a.meanAnomaly = Read<float>(b, 26);
  a.longitudeOfNode = Read<float>(b, 30);
  a.argumentOfPerigee = Read<float>(b, 34);
  a.inclination = Read<float>(b, 38) + 0.3;
  a.rateOfRightAscension = Read<float>(b, 42);
  return true;
}
