/*
 * Feeds ParseGGA single GGA sentences and checks the fields it fills in and the sentences it
 * refuses. WithChecksum closes a body with a matching checksum, so a refused sentence built with
 * it fails on its type or a field and not on the sum. The message struct is filled from left to
 * right, and a refusal can leave it partly filled.
 */
#include "testsupport/FuzzSeeds.h"
#include "wendlo/ParseGGA.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The sentence with its checksum appended ("*" and two upper-case digits unless `lower`).
std::string WithChecksum(const std::string& body, bool lower = false)
{
  unsigned char sum = 0;
  // The sum is the XOR of the characters between '$' and '*', so it starts at index 1.
  for (std::size_t i = 1; i < body.size(); ++i)
    sum ^= static_cast<unsigned char>(body[i]);
  char tail[8];
  std::snprintf(tail, sizeof tail, lower ? "*%02x" : "*%02X", sum);
  return body + tail;
}

const std::string kBody = "$GPGGA,123519.5,4807.038,N,01131.000,E,4,08,0.9,545.4,M,46.9,M,1.5,0012";

} // namespace

TEST(ParseGGA, ReadsEveryFieldOfAFix)
{
  NMEA_GGA_MSG m;
  testsupport::LeaveFuzzSeed("wendlo-gga", "fix.txt", WithChecksum(kBody));
  ASSERT_TRUE(ParseGGA(WithChecksum(kBody).c_str(), m));
  EXPECT_DOUBLE_EQ(m.time, 123519.5);
  // Latitude is written as degrees and minutes, ddmm.mmm: 4807.038 is 48 degrees and 7.038
  // minutes, or 48.1173 degrees, which is 0.8398 radians. Longitude has three digits of degrees,
  // so 01131.000 is 11 degrees 31 minutes.
  EXPECT_NEAR(m.latitude, (48.0 + 7.038 / 60.0) * M_PI / 180.0, 1e-12);
  EXPECT_NEAR(m.latitude, 0.8398, 1e-4);
  EXPECT_NEAR(m.longitude, (11.0 + 31.0 / 60.0) * M_PI / 180.0, 1e-12);
  EXPECT_EQ(m.quality, 4);
  EXPECT_EQ(m.satellites, 8);
  EXPECT_DOUBLE_EQ(m.hdop, 0.9);
  EXPECT_DOUBLE_EQ(m.altitude, 545.4);
  EXPECT_DOUBLE_EQ(m.geoidSeparation, 46.9);
  EXPECT_DOUBLE_EQ(m.correctionAge, 1.5);
  // Leading zeros don't make the number octal: 0012 is 12.
  EXPECT_EQ(m.station, 12);
}

TEST(ParseGGA, SouthAndWestAreNegativeAndOtherTalkersRead)
{
  NMEA_GGA_MSG m;
  ASSERT_TRUE(ParseGGA(WithChecksum("$GNGGA,1,4807.038,S,01131.000,W,1,5,1,2,M,3,M,,7").c_str(), m));
  EXPECT_LT(m.latitude, 0.0);
  EXPECT_LT(m.longitude, 0.0);
  EXPECT_EQ(m.station, 7);
  EXPECT_TRUE(ParseGGA(WithChecksum("$GLGGA,1,4807.038,N,01131.000,E,1,5,1,2,M,3,M,,7").c_str(), m));
}

TEST(ParseGGA, AnEmptyFixReadsAsZeros)
{
  NMEA_GGA_MSG m;
  // A value left from before must be overwritten by the empty field, not kept.
  m.latitude = 5.0;
  ASSERT_TRUE(ParseGGA(WithChecksum("$GPGGA,,,,,,0,00,,,M,,M,,").c_str(), m));
  EXPECT_EQ(m.time, 0.0);
  EXPECT_EQ(m.latitude, 0.0);
  EXPECT_EQ(m.longitude, 0.0);
  EXPECT_EQ(m.altitude, 0.0);
  EXPECT_EQ(m.station, 0);
}

TEST(ParseGGA, LowerCaseChecksumDigitsAreRead)
{
  NMEA_GGA_MSG m;
  EXPECT_TRUE(ParseGGA(WithChecksum(kBody, true).c_str(), m));
}

TEST(ParseGGA, BrokenSentencesAreRefused)
{
  std::string changed = WithChecksum(kBody);
  // Index 20 is the decimal point of 4807.038. It becomes '0' while the checksum stays that of the
  // unchanged body.
  changed[20] = changed[20] == '0' ? '1' : '0';
  const std::string cases[] = {
      changed,                                                            // a changed body character
      kBody,                                                              // no '*'
      WithChecksum("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"), // another type
      kBody + "*G1",                                                      // unreadable checksum
      WithChecksum("$GPGGA,12a,4807.038,N,01131.000,E,4,08,0.9,545.4,M,46.9,M,1.5,0012"), // a letter
      WithChecksum("$GPGGA,1.2.3,4807.038,N,01131.000,E,4,08,0.9,545.4,M,46.9,M,1.5,0012"), // two points
      WithChecksum("$GPGGA,1-2,4807.038,N,01131.000,E,4,08,0.9,545.4,M,46.9,M,1.5,0012"), // '-' not first
      WithChecksum("$GPGGA,123456789012345,4807.038,N,0,E,4,08,0.9,545.4,M,46.9,M,1.5,0012"), // 15 chars
      WithChecksum("$GPGGA,1,4807.038,X,01131.000,E,4,08,0.9,545.4,M,46.9,M,1.5,0012"), // hemisphere
      WithChecksum("$GPGGA,1,4807.038,N,01131.000,E,4,08,0.9,545.4,F,46.9,M,1.5,0012"), // unit
      WithChecksum("$GPGGA,1,4807.038,N,01131.000,E,12345,08,0.9,545.4,M,46.9,M,1.5,0012"), // 5 digits
      WithChecksum("$GPGGA,1,4807.038,N,01131.000,E,4,08,0.9,545.4,M,46.9,M,1.5,00123"), // station
  };
  for (const std::string& s : cases) {
    NMEA_GGA_MSG m;
    EXPECT_FALSE(ParseGGA(s.c_str(), m)) << s;
  }
  NMEA_GGA_MSG m;
  EXPECT_FALSE(ParseGGA(nullptr, m));
}

TEST(ParseGGA, FieldsBeforeABrokenOneAreKept)
{
  NMEA_GGA_MSG m;
  // The field for hdop holds a letter, so parsing ends there, after time and satellites were
  // stored.
  EXPECT_FALSE(ParseGGA(WithChecksum("$GPGGA,42,4807.038,N,01131.000,E,4,08,x,545.4,M,46.9,M,1.5,0012").c_str(), m));
  EXPECT_EQ(m.time, 42.0);
  EXPECT_EQ(m.satellites, 8);
}
