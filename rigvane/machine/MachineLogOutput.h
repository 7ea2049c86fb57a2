// What a machine hands its position log and its ASCII data output after a position pass.
// mblog_Position is one record of the position log in memory; the log file keeps it in a record
// form of its own, with the five component angles packed into signed 16-bit values
// (PackLogAngle).
#pragma once

#include <cstdint>

class CPositionSensor;

struct mblog_Position {
  std::uint64_t time = 0; // milliseconds since 1970-01-01 UTC
  std::uint32_t flags = 0; // sensor log bits; 0x8000 reversing, 0x4000 as-built updates active
  std::uint16_t activity = 0;
  std::uint16_t operatorId = 0;
  std::uint16_t delay = 0;
  std::uint16_t material = 0;
  double easting = 0.0;
  double northing = 0.0;
  double elevation = 0.0;
  double mainSlope = 0.0;  // radians
  double crossSlope = 0.0; // radians
  double zero = 0.0;
  double heading = 0.0; // radians
  double velocity = 0.0;
  double componentAngles[5] = {}; // radians, filled by machine classes
};

// Bits of the primary sensor's log flags a log record keeps, and the machine's own.
constexpr std::uint32_t kMachineLogSensorFlagsMask = 0x3F1FE7;
constexpr std::uint32_t kMachineLogReversing = 0x8000;
constexpr std::uint32_t kMachineLogAsBuiltActive = 0x4000;

// An angle as a signed 16-bit fraction of a half turn: the angle wrapped into [-pi, pi), times
// 32768 / pi, rounded half away from zero; an angle that rounds up to pi stores -pi, and a value
// that is not finite stores 0.
std::int16_t PackLogAngle(double radians);
// value * pi / 32768.
double UnpackLogAngle(std::int16_t value);

// The position quality character of the ASCII output: for a GNSS receiver by its fix bits, first
// match 0x20 'M', 0x10 'F', 0x08 'I', 0x04 'D', 0x02 'S'; a robotic total station that tracks
// 'T'; '?' otherwise (null included).
char AsciiPositionQuality(CPositionSensor* sensor);
