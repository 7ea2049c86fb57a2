// Records of the receiver's navigation messages as their bodies carry them (little-endian), and
// the fix word derived from a solution type. Each decoder checks that the whole record and the
// checksum after it arrived, and that the checksum is good; it reads only inside the received
// body. The driver stores the values.
#pragma once

#include <cstdint>

struct JGPSMessage;

// "PG": geodetic position (a 29-byte record).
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

// "~~": receiver time of day in milliseconds (minimum 4).
bool DecodeJGPSReceiverTime(const JGPSMessage& message, std::uint32_t& timeOfDay);

// "DP": dilution of precision (minimum 13); PDOP is sqrt(HDOP² + VDOP²) in single precision.
struct jgps_DOP {
  float HDOP = 0.0f, VDOP = 0.0f, TDOP = 0.0f;
  std::uint8_t SolutionType = 0;
  double PDOP() const;
};
bool DecodeJGPSDilutionOfPrecision(const JGPSMessage& message, jgps_DOP& dop);

// "SG": accuracy (minimum 17), metres and metres per second.
struct jgps_Accuracy {
  float HorizontalRMS = 0.0f, VerticalRMS = 0.0f, HorizontalVelocityRMS = 0.0f, VerticalVelocityRMS = 0.0f;
  std::uint8_t SolutionType = 0;
};
bool DecodeJGPSPositionAccuracy(const JGPSMessage& message, jgps_Accuracy& accuracy);

// "SP": position covariance (minimum 41), square metres; the driver keeps xx, yy, zz, xy, xz, yz.
struct jgps_Covariance {
  float xx = 0, yy = 0, zz = 0, tt = 0, xy = 0, xz = 0, xt = 0, yz = 0, yt = 0, zt = 0;
  std::uint8_t SolutionType = 0;
};
bool DecodeJGPSPositionCovariance(const JGPSMessage& message, jgps_Covariance& covariance);

// "VG": geodetic velocity (minimum 17), metres per second.
struct jgps_Velocity {
  float North = 0.0f, East = 0.0f, Up = 0.0f, SEP = 0.0f;
  std::uint8_t SolutionType = 0;
};
bool DecodeJGPSGeodeticVelocity(const JGPSMessage& message, jgps_Velocity& velocity);

// "UO": GPS-to-UTC parameters (minimum 23).
struct jgps_UTCParameters {
  double a0 = 0.0;           // seconds
  float a1 = 0.0f;           // seconds per second
  std::uint32_t tot = 0;     // reference time, seconds
  std::uint16_t wnt = 0;     // reference week
  std::int8_t LeapSeconds = 0;
  std::uint8_t DayNumber = 0;
  std::uint16_t NextLeapWeek = 0;
  std::int8_t NextLeapSeconds = 0;
};
bool DecodeJGPSUTCParameters(const JGPSMessage& message, jgps_UTCParameters& utc);

// The receiver port name of a data-link entry's port letter ("" for letters that match none),
// and the correction type of its decoder letter (9 for none).
const char* JGPSDataLinkPortName(char port);
int JGPSCorrectionType(char decoder);

// The fix word of a solution type (0, 1, 2, 3, 4, 13 or 14), with 0x20 when laser-aided; false
// for any other type, which leaves the fix unchanged.
bool JGPSFixWordForSolution(std::uint8_t solutionType, bool laserAided, std::uint16_t& fix);
// 0 no position, 1 autonomous, 2 float, 3 fixed.
int FixToEnum(std::uint16_t fix);
