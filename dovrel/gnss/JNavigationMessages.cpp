/*
 * Decodes the bodies of binary navigation messages into plain records and translates a few
 * one-byte codes into names and numbers. Each decoder first asks Accepted whether type,
 * completeness, checksum and length fit, and only then reads fields at fixed offsets through At or
 * directly from the body. A message that Accepted refuses leaves the caller's record untouched.
 * The functions share no state, so they can be called in any order.
 */
#include "dovrel/gnss/JNavigationMessages.h"

#include "dovrel/gnss/JMessageStream.h"

#include <cmath>
#include <cstring>

namespace {

// 7 days of 86,400,000 ms; the last valid time of week is 604,799,999.
constexpr std::uint32_t kMillisecondsPerWeek = 604800000u;
// The receiver sends its week modulo 1024.
constexpr std::uint16_t kWeekModulo = 1024;

// A binary message that arrived whole, with a good checksum and its whole record of `record`
// bytes before the checksum: a body only as long as the record would have its last field read
// from the checksum byte.
bool Accepted(const JGPSMessage& m, JGPS_ResponseType type, std::size_t record)
{
  // Strictly greater, because Length also counts the checksum byte: a 29-byte record needs a body
  // of at least 30.
  return m.Type == type && m.Complete && m.ChecksumGood && m.Length > record;
}

template <typename T> T At(const std::uint8_t* body, std::size_t offset)
{
  T value;
  // Copied bytewise because fields follow a five-byte header and may be unaligned. There is no
  // bounds check and no byte swapping: Accepted must have covered offset plus size, and the host's
  // byte order applies.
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
  if (!Accepted(m, JGPS_XPositionStats, 4))
    return false;
  const std::size_t data = m.Length - 1; // the checksum is no group byte
  // Filled locally so that a group running past the data leaves the caller's record unchanged.
  jgps_SVStatusExt ext;
  ext.HeaderLength = m.Body[0];
  ext.SolutionType = m.Body[1];
  ext.Mask = m.Body[2];
  ext.GroupSize = m.Body[3];
  // HeaderLength does not count its own byte: a value of 3 puts the first group at offset 4.
  std::size_t group = 1 + std::size_t{ext.HeaderLength};
  for (int bit = 0; bit < 6; ++bit) {
    if (!(ext.Mask & (1u << bit)))
      continue;
    // Only mask bits that are set have a group. With mask 0x05, group size 3 and a first group at
    // 4, bit 0 reads bytes 4 to 6 and bit 2 bytes 7 to 9, so data must be at least 10. Larger
    // groups are stepped over whole, their extra bytes ignored.
    if (ext.GroupSize < 3 || group + 3 > data)
      return false;
    std::memcpy(ext.Systems[bit], m.Body + group, 3);
    group += ext.GroupSize;
  }
  s = ext;
  return true;
}

// Groups hold locked, available, used in that order. Only the first two systems have a place in
// the plain record, and the progress is set to a fixed 100 because the extended record brings
// none.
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
  // The fields are written before the range test, so after a false return the record may hold a
  // refused time and must not be used.
  t.TimeOfWeek = At<std::uint32_t>(m.Body, 0);
  t.Week = At<std::uint16_t>(m.Body, 4);
  // A time past the week's end (or a negative one, read unsigned) or a week beyond its modulo is
  // no time: it would set the computer's clock to another date and stamp the epoch with it.
  return t.TimeOfWeek < kMillisecondsPerWeek && t.Week < kWeekModulo;
}

bool DecodeJGPSReceiverTime(const JGPSMessage& m, std::uint32_t& timeOfDay)
{
  if (!Accepted(m, JGPS_ReceiverTime, 4))
    return false;
  timeOfDay = At<std::uint32_t>(m.Body, 0);
  return true;
}

double jgps_DOP::PDOP() const
{
  // Root of the sum of squares: 3 horizontal and 4 vertical give 5.
  return static_cast<double>(std::sqrt(HDOP * HDOP + VDOP * VDOP));
}

bool DecodeJGPSDilutionOfPrecision(const JGPSMessage& m, jgps_DOP& d)
{
  if (!Accepted(m, JGPS_DilutionOfPrecision, 13))
    return false;
  d.HDOP = At<float>(m.Body, 0);
  d.VDOP = At<float>(m.Body, 4);
  d.TDOP = At<float>(m.Body, 8);
  d.SolutionType = m.Body[12];
  return true;
}

// Accuracy and velocity share one layout: four f4 values and the solution type.
static bool DecodeFourFloats(const JGPSMessage& m, JGPS_ResponseType type, float* const (&values)[4], std::uint8_t& solution)
{
  if (!Accepted(m, type, 17))
    return false;
  for (std::size_t i = 0; i < 4; ++i)
    *values[i] = At<float>(m.Body, 4 * i);
  // Four 4-byte floats fill offsets 0 to 15, so the solution type sits at 16 and the record is 17
  // bytes.
  solution = m.Body[16];
  return true;
}

bool DecodeJGPSPositionAccuracy(const JGPSMessage& m, jgps_Accuracy& a)
{
  // The order of these pointers is the order of the floats in the message; swapping two would swap
  // their values without any error.
  return DecodeFourFloats(m, JGPS_PositionAccuracy,
                          {&a.HorizontalRMS, &a.VerticalRMS, &a.HorizontalVelocityRMS, &a.VerticalVelocityRMS},
                          a.SolutionType);
}

bool DecodeJGPSPositionCovariance(const JGPSMessage& m, jgps_Covariance& c)
{
  if (!Accepted(m, JGPS_PositionCovariance, 41))
    return false;
  // The diagonal terms come first, then the cross terms. Ten floats take 40 bytes, which puts the
  // solution type at 40.
  float* order[] = {&c.xx, &c.yy, &c.zz, &c.tt, &c.xy, &c.xz, &c.xt, &c.yz, &c.yt, &c.zt};
  for (std::size_t i = 0; i < 10; ++i)
    *order[i] = At<float>(m.Body, 4 * i);
  c.SolutionType = m.Body[40];
  return true;
}

bool DecodeJGPSGeodeticVelocity(const JGPSMessage& m, jgps_Velocity& v)
{
  return DecodeFourFloats(m, JGPS_GeodeticVelocity, {&v.North, &v.East, &v.Up, &v.SEP}, v.SolutionType);
}

bool DecodeJGPSUTCParameters(const JGPSMessage& m, jgps_UTCParameters& u)
{
  if (!Accepted(m, JGPS_UTCParameters, 23))
    return false;
  u.a0 = At<double>(m.Body, 0);
  u.a1 = At<float>(m.Body, 8);
  u.tot = At<std::uint32_t>(m.Body, 12);
  u.wnt = At<std::uint16_t>(m.Body, 16);
  // Read as signed, since a leap-second offset can be negative.
  u.LeapSeconds = At<std::int8_t>(m.Body, 18);
  u.DayNumber = m.Body[19];
  u.NextLeapWeek = At<std::uint16_t>(m.Body, 20);
  u.NextLeapSeconds = At<std::int8_t>(m.Body, 22);
  return true;
}

// Letter case matters: 'C' is "ser/c" but 'c' is "mvp/c". Each range matches its table's size, so
// widening one needs a new entry. An unlisted port gives an empty string, not null.
const char* JGPSDataLinkPortName(char port)
{
  static const char* const serial[] = {"ser/a", "ser/b", "ser/c", "ser/d"};
  static const char* const tcp[] = {"tcp/a", "tcp/b", "tcp/c", "tcp/d", "tcp/e"};
  static const char* const mvp[] = {"mvp/a", "mvp/b", "mvp/c", "mvp/d"};
  if (port >= 'A' && port <= 'D')
    return serial[port - 'A'];
  if (port >= 'E' && port <= 'I')
    return tcp[port - 'E'];
  if (port >= 'a' && port <= 'd')
    return mvp[port - 'a'];
  switch (port) {
  case 'M': return "modem/a";
  case 'O': return "btc/a";
  case 'U': return "usb/";
  case 'n': return "ntrip/a";
  default: return "";
  }
}

int JGPSCorrectionType(char decoder)
{
  switch (decoder) {
  case 'C': return 0;
  case 'R': return 1;
  case 'T': return 3;
  default: return 9;
  }
}

// Solution types outside the listed ones return false and leave fix as it was. The flag 0x20
// overlaps none of the listed words: type 4 gives 0x1B, or 0x3B with laserAided.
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
  // Both bits must be tested before the single 0x08, or 3 could never be returned. From the words
  // above, 0x03 and 0x07 give 1, 0x0B and 0x4B give 2, 0x1B and 0x5B give 3; the 0x20 flag has no
  // influence.
  if ((fix & 0x18) == 0x18)
    return 3;
  if (fix & 0x08)
    return 2;
  return 1;
}
