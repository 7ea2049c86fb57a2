/*
 * Builds binary receiver messages by hand, runs them through the decoders and checks the decoded
 * fields as well as the refusals. Raw turns values into payload bytes, Message frames them and
 * adds the checksum, and View parses the frame into the JGPSMessage that a decoder takes. A
 * payload must be complete before it is framed, because the length digits and the checksum both
 * depend on it. The functions for fix words, port names and correction types need no message and
 * are called with plain values.
 */
#include "dovrel/gnss/JNavigationMessages.h"

#include "dovrel/gnss/JMessageStream.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using Bytes = std::string;

// A binary message of the given identifier: header, payload and checksum.
Bytes Message(const std::string& id, const Bytes& payload)
{
  char digits[8];
  // The length counts the checksum byte as well as the payload, so a payload of 29 bytes is
  // written as 01E.
  std::snprintf(digits, sizeof digits, "%03X", static_cast<unsigned>(payload.size() + 1));
  Bytes m = id + digits + payload;
  // The checksum covers the identifier, the length digits and the payload, so it is computed
  // before its own byte is appended.
  m.push_back(static_cast<char>(gps_JCheckSum(reinterpret_cast<const std::uint8_t*>(m.data()), m.size())));
  testsupport::LeaveFuzzSeed("jmessagestream", "nav" + std::to_string(std::hash<Bytes>()(m)), m);
  return m;
}

// Nested calls such as View(Message(...)) work because the temporary string lives until the whole
// expression, decoding included, has ended.
JGPSMessage View(const Bytes& m)
{
  return ParseJGPSMessage(reinterpret_cast<const std::uint8_t*>(m.data()), m.size(), m.size() - JGPS_HeaderLength);
}

// Copies the value in host byte order with no padding, so joined results form a packed payload.
// The argument's type sets the field width, hence the float suffixes and the explicit integer
// types in the tests.
template <typename T> Bytes Raw(T value)
{
  Bytes b(sizeof value, '\0');
  std::memcpy(b.data(), &value, sizeof value);
  return b;
}

} // namespace

TEST(JNavigationMessages, PositionIsDecodedAndChecked)
{
  // 8 + 8 + 8 + 4 + 1 = 29 bytes; the checksum brings the body to 30.
  const Bytes payload = Raw(0.8) + Raw(-0.1) + Raw(312.25) + Raw(0.02f) + Bytes(1, '\x04');
  const Bytes pg = Message("PG", payload);
  jgps_GeodeticPosition p;
  ASSERT_TRUE(DecodeJGPSGeodeticPosition(View(pg), p));
  EXPECT_EQ(p.Latitude, 0.8);
  EXPECT_EQ(p.Longitude, -0.1);
  EXPECT_EQ(p.Height, 312.25);
  EXPECT_EQ(p.Sigma, 0.02f);
  EXPECT_EQ(p.SolutionType, 4);

  Bytes bad = pg;
  // Two identifier characters and three length digits come first, so index 7 is the third byte of
  // the latitude. The old checksum stays and no longer matches.
  bad[7] ^= 0x40;
  EXPECT_FALSE(DecodeJGPSGeodeticPosition(View(bad), p));
  // A body of only 29 bytes would give its checksum as the solution type.
  EXPECT_FALSE(DecodeJGPSGeodeticPosition(View(Message("PG", payload.substr(0, 28))), p));
  EXPECT_FALSE(DecodeJGPSGeodeticPosition(View(Message("GT", payload)), p));               // another id
}

TEST(JNavigationMessages, TimeAndStatistics)
{
  jgps_GPSTime t;
  ASSERT_TRUE(DecodeJGPSGPSTime(View(Message("GT", Raw(std::uint32_t{345600000}) + Raw(std::uint16_t{1015}))), t));
  EXPECT_EQ(t.TimeOfWeek, 345600000u);
  EXPECT_EQ(t.Week, 1015);
  // Four bytes hold the time of week but leave no room for the week number.
  EXPECT_FALSE(DecodeJGPSGPSTime(View(Message("GT", Bytes(4, '\0'))), t));

  jgps_SVStatus s;
  // The used counts come from the sixth and seventh bytes, 7 and 5, and the progress from the
  // last, 0x64 = 100.
  ASSERT_TRUE(DecodeJGPSPositionStats(View(Message("PS", Bytes("\x03\x0A\x08\x0C\x09\x07\x05\x64", 8))), s));
  EXPECT_EQ(s.SolutionType, 3);
  EXPECT_EQ(s.GPSUsed, 7);
  EXPECT_EQ(s.GLONASSUsed, 5);
  EXPECT_EQ(s.FixProgress, 100);
  EXPECT_FALSE(DecodeJGPSPositionStats(View(Message("PS", Bytes(6, '\0'))), s));
}

TEST(JNavigationMessages, ExtendedStatisticsGroupsFollowTheMask)
{
  // Mask 0x21: two groups of four bytes, GPS then QZSS; header length 3 puts the groups at 4.
  const Bytes xs = Message("XS", Bytes("\x03\x04\x21\x04", 4) + Bytes("\x0B\x0C\x09\xEE", 4) + Bytes("\x02\x03\x01\xEE", 4));
  jgps_SVStatusExt ext;
  ASSERT_TRUE(DecodeJGPSXPositionStats(View(xs), ext));
  EXPECT_EQ(ext.Mask, 0x21);
  // Groups are packed in mask order but stored by bit number: 0x21 has bits 0 and 5, so the second
  // group lands in Systems[5]. The 0xEE bytes fill out each group after its three counts.
  EXPECT_EQ(ext.Systems[0][2], 9);  // GPS used
  EXPECT_EQ(ext.Systems[1][0], 0);  // GLONASS absent
  EXPECT_EQ(ext.Systems[5][0], 2);  // QZSS locked
  EXPECT_EQ(ext.Systems[5][2], 1);
  const jgps_SVStatus s = JGPSStatusFromExt(ext);
  EXPECT_EQ(s.SolutionType, 4);
  EXPECT_EQ(s.GPSLocked, 11);
  // No byte of the payload holds 100; the conversion supplies it.
  EXPECT_EQ(s.FixProgress, 100);

  // Groups the body does not hold, or groups too small to hold three counts, are refused.
  const Bytes cases[] = {
    Bytes("\x03\x04\x21\x04", 4) + Bytes("\x0B\x0C\x09\xEE", 4), // second group missing
    Bytes("\xF0\x04\x01\x04", 4) + Bytes(4, '\x01'),             // header length beyond the body
    Bytes("\x03\x04\x01\x02", 4) + Bytes(4, '\x01'),             // group of two bytes
  };
  // In the first case the mask calls for two groups of four bytes from offset 4, 12 bytes in all,
  // but the payload has 8. In the second, a header length of 0xF0 would put the group at offset
  // 241.
  for (const Bytes& payload : cases)
    EXPECT_FALSE(DecodeJGPSXPositionStats(View(Message("XS", payload)), ext));
}

TEST(JNavigationMessages, FixWordAndItsClass)
{
  const struct {
    int type;
    bool laser;
    bool known;
    std::uint16_t fix;
    int cls;
  } cases[] = {{0, false, true, 0x00, 0},  {1, false, true, 0x03, 1},  {2, false, true, 0x07, 1},
               {3, false, true, 0x0B, 2},  {4, false, true, 0x1B, 3},  {13, false, true, 0x4B, 2},
               {14, false, true, 0x5B, 3}, {4, true, true, 0x3B, 3},   {5, false, false, 0, 0}};
  for (const auto& c : cases) {
    // A marker value, so that an unknown solution type can be seen to leave the output untouched.
    std::uint16_t fix = 0xBEEF;
    EXPECT_EQ(JGPSFixWordForSolution(static_cast<std::uint8_t>(c.type), c.laser, fix), c.known) << c.type;
    if (c.known) {
      EXPECT_EQ(fix, c.fix) << c.type;
      EXPECT_EQ(FixToEnum(fix), c.cls) << c.type;
    } else {
      EXPECT_EQ(fix, 0xBEEF);
    }
  }
  // Bit 0x02 is the position, 0x08 float and 0x10 fixed. 0x1A has all three and gives class 3;
  // 0x0A lacks fixed and gives 2.
  EXPECT_EQ(FixToEnum(0x1A), 3);
  EXPECT_EQ(FixToEnum(0x0A), 2);
  EXPECT_EQ(FixToEnum(0x19), 0); // no position bit
  EXPECT_EQ(FixToEnum(0x12), 1); // fixed without float is not counted as fixed
}

TEST(JNavigationMessages, QualityVelocityAndUTCMessages)
{
  jgps_DOP d;
  ASSERT_TRUE(DecodeJGPSDilutionOfPrecision(View(Message("DP", Raw(3.0f) + Raw(4.0f) + Raw(1.5f) + Bytes(1, '\x02'))), d));
  // The root of 3² + 4² is exactly 5, so an exact comparison holds.
  EXPECT_EQ(d.PDOP(), 5.0);
  EXPECT_EQ(d.TDOP, 1.5f);
  EXPECT_FALSE(DecodeJGPSDilutionOfPrecision(View(Message("DP", Raw(3.0f) + Raw(4.0f) + Raw(1.5f))), d));

  jgps_Accuracy a;
  ASSERT_TRUE(DecodeJGPSPositionAccuracy(
    View(Message("SG", Raw(0.05f) + Raw(0.08f) + Raw(0.01f) + Raw(0.02f) + Bytes(1, '\x04'))), a));
  EXPECT_EQ(a.HorizontalRMS, 0.05f);
  EXPECT_EQ(a.VerticalRMS, 0.08f);
  EXPECT_EQ(a.VerticalVelocityRMS, 0.02f);

  Bytes covariance;
  // Each element holds its own place in the message, so a swapped pair of fields shows up: xy must
  // be the fifth float and yz the eighth.
  for (int i = 1; i <= 10; ++i)
    covariance += Raw(static_cast<float>(i));
  jgps_Covariance c;
  ASSERT_TRUE(DecodeJGPSPositionCovariance(View(Message("SP", covariance + Bytes(1, '\x03'))), c));
  EXPECT_EQ(c.xx, 1.0f);
  EXPECT_EQ(c.xy, 5.0f);
  EXPECT_EQ(c.yz, 8.0f);
  EXPECT_EQ(c.zt, 10.0f);
  EXPECT_EQ(c.SolutionType, 3);

  jgps_Velocity v;
  ASSERT_TRUE(DecodeJGPSGeodeticVelocity(
    View(Message("VG", Raw(1.0f) + Raw(-2.0f) + Raw(0.25f) + Raw(0.1f) + Bytes(1, '\x01'))), v));
  EXPECT_EQ(v.East, -2.0f);
  EXPECT_EQ(v.Up, 0.25f);

  jgps_UTCParameters u;
  const Bytes uo = Raw(1.5e-9) + Raw(2.0e-15f) + Raw(std::uint32_t{405504}) + Raw(std::uint16_t{2345}) +
                   Raw(std::int8_t{18}) + Bytes(1, '\x07') + Raw(std::uint16_t{2400}) + Raw(std::int8_t{19});
  ASSERT_EQ(uo.size(), 23u);
  ASSERT_TRUE(DecodeJGPSUTCParameters(View(Message("UO", uo)), u));
  EXPECT_EQ(u.a0, 1.5e-9);
  EXPECT_EQ(u.tot, 405504u);
  EXPECT_EQ(u.wnt, 2345);
  EXPECT_EQ(u.LeapSeconds, 18);
  EXPECT_EQ(u.NextLeapSeconds, 19);
  // 21 bytes end in the middle of the second week number, before the next leap second count.
  EXPECT_FALSE(DecodeJGPSUTCParameters(View(Message("UO", uo.substr(0, 21))), u));

  std::uint32_t timeOfDay = 0;
  ASSERT_TRUE(DecodeJGPSReceiverTime(View(Message("~~", Raw(std::uint32_t{43200000}))), timeOfDay));
  EXPECT_EQ(timeOfDay, 43200000u);
}

TEST(JNavigationMessages, DataLinkPortsAndCorrectionTypes)
{
  const struct {
    char letter;
    const char* name;
  } ports[] = {{'A', "ser/a"}, {'D', "ser/d"}, {'E', "tcp/a"}, {'I', "tcp/e"},   {'M', "modem/a"}, {'O', "btc/a"},
               {'U', "usb/"},  {'a', "mvp/a"}, {'d', "mvp/d"}, {'n', "ntrip/a"}, {'J', ""},        {'z', ""}};
  // Letters without a port give an empty string; EXPECT_STREQ would not accept a null pointer in
  // its place.
  for (const auto& p : ports)
    EXPECT_STREQ(JGPSDataLinkPortName(p.letter), p.name) << p.letter;
  EXPECT_EQ(JGPSCorrectionType('C'), 0);
  EXPECT_EQ(JGPSCorrectionType('R'), 1);
  EXPECT_EQ(JGPSCorrectionType('T'), 3);
  EXPECT_EQ(JGPSCorrectionType('X'), 9);
}
