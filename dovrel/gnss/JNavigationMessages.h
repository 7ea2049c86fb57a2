// Records of the receiver's navigation messages as their bodies carry them (little-endian), and
// the fix word derived from a solution type. Each decoder checks the message's minimum length
// and checksum and reads only inside the received body; the driver stores the values.
#pragma once

#include <cstdint>

struct JGPSMessage;

// "PG": geodetic position (minimum body 29 bytes, checksum included).
struct jgps_GeodeticPosition {
  double Latitude = 0.0;  // radians, WGS84
  double Longitude = 0.0; // radians
  double Height = 0.0;    // ellipsoidal, metres
  float Sigma = 0.0f;     // metres
  std::uint8_t SolutionType = 0;
};
bool DecodeJGPSGeodeticPosition(const JGPSMessage& message, jgps_GeodeticPosition& position);

// "PS": position statistics (minimum 8).
struct jgps_SVStatus {
  std::uint8_t SolutionType = 0;
  std::uint8_t GPSLocked = 0, GLONASSLocked = 0;
  std::uint8_t GPSAvailable = 0, GLONASSAvailable = 0;
  std::uint8_t GPSUsed = 0, GLONASSUsed = 0;
  std::uint8_t FixProgress = 0;
};
bool DecodeJGPSPositionStats(const JGPSMessage& message, jgps_SVStatus& status);

// "XS": extended position statistics, kept as the 24-byte record: header length, solution type,
// system mask, group size, a zero byte, locked/available/used for GPS, GLONASS, SBAS, Galileo,
// BeiDou and QZSS (zero for absent systems), and a zero byte.
struct jgps_SVStatusExt {
  std::uint8_t HeaderLength = 0;
  std::uint8_t SolutionType = 0;
  std::uint8_t Mask = 0; // bit 0 GPS, 1 GLONASS, 2 SBAS, 3 Galileo, 4 BeiDou, 5 QZSS
  std::uint8_t GroupSize = 0;
  std::uint8_t Reserved = 0;
  std::uint8_t Systems[6][3] = {}; // locked, available, used
  std::uint8_t Reserved2 = 0;
};
static_assert(sizeof(jgps_SVStatusExt) == 24);
// No minimum length; a group that is shorter than three bytes or lies beyond the body rejects it.
bool DecodeJGPSXPositionStats(const JGPSMessage& message, jgps_SVStatusExt& status);
// The position statistics derived from the extended record (fix progress 100).
jgps_SVStatus JGPSStatusFromExt(const jgps_SVStatusExt& ext);

// "GT": GPS time (minimum 6).
struct jgps_GPSTime {
  std::uint32_t TimeOfWeek = 0; // milliseconds
  std::uint16_t Week = 0;       // modulo 1024
};
bool DecodeJGPSGPSTime(const JGPSMessage& message, jgps_GPSTime& time);

// The fix word of a solution type (0, 1, 2, 3, 4, 13 or 14), with 0x20 when laser-aided; false
// for any other type, which leaves the fix unchanged.
bool JGPSFixWordForSolution(std::uint8_t solutionType, bool laserAided, std::uint16_t& fix);
// 0 no position, 1 autonomous, 2 float, 3 fixed.
int FixToEnum(std::uint16_t fix);
