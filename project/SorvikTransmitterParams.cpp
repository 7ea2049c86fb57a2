/*
 * Answers dimension queries from a fixed table indexed by transmitter type, finds the station on a
 * channel, and computes the serial command checksum.
 */
#include "project/SorvikTransmitterParams.h"

#include "zentha/GeoTypes.h"

namespace {

struct Dimensions {
  double opticalCentreAboveMark, markOffsetFromCentre, markAboveBase;
};

// Row order is the type value, and the initializers follow the field order of Dimensions.
constexpr Dimensions kDimensions[4] = {
    {0.15, 0.093, 0.073},
    {0.13, 0.094, 0.073},
    {0.242, 0.094, 0.2224},
    {0.13, 0.094, 0.073},
};

const Dimensions* DimensionsOf(sorvik_TransmitterType type)
{
  const auto t = static_cast<std::int32_t>(type);
  // The enum can hold any 32-bit value, negative ones included, so both bounds are checked before
  // indexing; callers turn the null into 0.0.
  return t >= 0 && t < 4 ? &kDimensions[t] : nullptr;
}

std::uint8_t RotateLeft2(std::uint8_t c)
{
  // The shift works on an int, and the cast drops the bits above the eighth: 0xC1 gives 0x304 |
  // 0x03 = 0x307, hence 0x07.
  return static_cast<std::uint8_t>((c << 2) | (c >> 6));
}

} // namespace

CSorvikTransmitterParams::CSorvikTransmitterParams()
    : m_latitude(GEO_UNSET), m_longitude(GEO_UNSET), m_height(GEO_UNSET),
      m_factoryLevelAdjustment{GEO_UNSET, GEO_UNSET}, m_currentLevelAdjustment{GEO_UNSET, GEO_UNSET}
{
}

double CSorvikTransmitterParams::OpticalCenterAboveMark() const
{
  const Dimensions* d = DimensionsOf(m_type);
  return d ? d->opticalCentreAboveMark : 0.0;
}

double CSorvikTransmitterParams::MarkOffsetfromCenter() const
{
  const Dimensions* d = DimensionsOf(m_type);
  return d ? d->markOffsetFromCentre : 0.0;
}

double CSorvikTransmitterParams::MarkAboveBase() const
{
  const Dimensions* d = DimensionsOf(m_type);
  return d ? d->markAboveBase : 0.0;
}

int CSorvikTransmitterParams::TransmitterOnChannel(const std::vector<CSorvikTransmitterParams>& stations,
                                                   unsigned channel)
{
  for (std::size_t i = 0; i < stations.size(); ++i)
    if (stations[i].m_stationSetUp && static_cast<unsigned>(stations[i].m_channel) == channel)
      return static_cast<int>(i);
  return -1;
}

std::uint8_t CSorvikTransmitterParams::CheckSum(const std::uint8_t* bytes, std::int32_t length)
{
  if (!bytes || length <= 0)
    return 0;
  std::uint8_t c = 0;
  // Byte order matters: 01 02 goes 0x01, 0x06 and returns 0x18, while 02 01 returns 0x24.
  for (std::int32_t i = 0; i < length; ++i)
    c = static_cast<std::uint8_t>(RotateLeft2(c) ^ bytes[i]);
  return RotateLeft2(c);
}
