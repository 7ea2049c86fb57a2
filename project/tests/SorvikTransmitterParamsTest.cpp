// Laser transmitter stations: defaults, dimensions by type, channel look-up and the serial checksum.
#include "project/SorvikTransmitterParams.h"

#include "zentha/GeoTypes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SorvikTransmitterParams, DefaultStationHasNoChannelNoPositionAndSlantHeight)
{
  // Type 0 has dimensions of its own in the table of the next test, so an untouched station shows
  // by channel -1 and GEO_UNSET, not by its type.
  const CSorvikTransmitterParams s;
  EXPECT_EQ(s.m_channel, -1);
  EXPECT_EQ(s.m_slantHeight, 1);
  EXPECT_EQ(s.m_baudRate, 115200);
  EXPECT_EQ(s.m_latitude, GEO_UNSET);
  EXPECT_EQ(s.m_longitude, GEO_UNSET);
  EXPECT_EQ(s.m_height, GEO_UNSET);
  EXPECT_EQ(s.Type(), 0);
  EXPECT_EQ(s.m_stationSetUp, 0);
  EXPECT_EQ(s.m_calibrationTime, 0u);
  EXPECT_TRUE(s.m_name.IsEmpty());
}

TEST(SorvikTransmitterParams, DimensionsFollowTheType)
{
  // Types 1 and 3 share one set of figures; 4 and -1 match no set and must give zeros.
  struct Case {
    int type;
    double optical, offset, base;
  } cases[] = {{0, 0.15, 0.093, 0.073}, {1, 0.13, 0.094, 0.073}, {2, 0.242, 0.094, 0.2224},
               {3, 0.13, 0.094, 0.073}, {4, 0, 0, 0},             {-1, 0, 0, 0}};
  for (const Case& c : cases) {
    CSorvikTransmitterParams s;
    s.SetType(sorvik_TransmitterType(c.type));
    EXPECT_EQ(s.OpticalCenterAboveMark(), c.optical) << c.type;
    EXPECT_EQ(s.MarkOffsetfromCenter(), c.offset) << c.type;
    EXPECT_EQ(s.MarkAboveBase(), c.base) << c.type;
  }
}

TEST(SorvikTransmitterParams, ChannelLookUpSkipsStationsNotSetUp)
{
  std::vector<CSorvikTransmitterParams> stations(4);
  stations[0].m_channel = 2; // not set up
  stations[1].m_channel = 3;
  stations[1].m_stationSetUp = 1;
  stations[2].m_channel = 2;
  stations[2].m_stationSetUp = 1;
  stations[3].m_channel = 2;
  stations[3].m_stationSetUp = 1;
  // The result is an index into the vector, not a channel. Station 0 is passed over because it is
  // not set up, and of stations 2 and 3 on the same channel the first wins.
  EXPECT_EQ(CSorvikTransmitterParams::TransmitterOnChannel(stations, 2), 2);
  EXPECT_EQ(CSorvikTransmitterParams::TransmitterOnChannel(stations, 3), 1);
  EXPECT_EQ(CSorvikTransmitterParams::TransmitterOnChannel(stations, 4), -1);
  EXPECT_EQ(CSorvikTransmitterParams::TransmitterOnChannel({}, 2), -1);
}

TEST(SorvikTransmitterParams, CheckSumRotatesAndXorsEachByte)
{
  // A byte is XORed in first and the sum then rotated left by two bits: 0x61 becomes 0x85, and
  // 0x85 ^ 0x62 is 0xE7. 0x80 gives 0x02 because the top bit wraps round.
  struct Case {
    std::string bytes;
    std::uint8_t sum;
  } cases[] = {
      {"abc", 0xF3}, // c runs 0x61, 0xE7, 0xFC; the last rotation gives 0xF3
      {"", 0x00},
      {"a", 0x85},   // rotl2(0x61)
      {std::string("\x80", 1), 0x02},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CSorvikTransmitterParams::CheckSum(reinterpret_cast<const std::uint8_t*>(c.bytes.data()),
                                                 static_cast<std::int32_t>(c.bytes.size())),
              c.sum)
        << c.bytes;
  // A null pointer gives 0 even with a length of 5, so the length alone must not start a read.
  EXPECT_EQ(CSorvikTransmitterParams::CheckSum(nullptr, 5), 0);
}

} // namespace
