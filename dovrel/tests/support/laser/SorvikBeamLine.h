// A line of the laser-augmented receiver's beam sensor, as the receiver decodes it: the beam's
// vertical angle in degrees, minutes and tenths of seconds, four counters, padding and a flag,
// then the receiver's check character over the 37 checked characters and CR LF. Degrees of 99
// mean that the sensor sees no beam.
#pragma once

#include "dovrel/gnss/JMessageStream.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace lasertest {

inline constexpr double kBeamLineDegree = 0.017453292519943295;

// The line for the angle fields `fields` ("<d>,<m>,<tenths>").
inline std::string BeamLineWithFields(const std::string& fields)
{
  for (const char flag : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) {
    const std::string head = fields + ",1,2,3,4,";
    const std::size_t fixed = head.size() + 2;
    if (fixed + 1 > 37)
      return {};
    const std::string line = head + std::string(37 - fixed - 1, '0') + "5," + flag;
    if (line.size() != 37)
      continue;
    const std::uint8_t check = gps_JCheckSum(reinterpret_cast<const std::uint8_t*>(line.data()), 37);
    if (check < 0x21 || check > 0x7E)
      continue;
    return line + static_cast<char>(check) + "\r\n";
  }
  return {};
}

// The line for a beam at `radians`.
inline std::string BeamLine(double radians)
{
  const double seconds = std::abs(radians) * 3600.0 / kBeamLineDegree;
  const long tenths = std::lround(seconds * 10.0);
  const long degrees = tenths / 36000;
  const long minutes = (tenths % 36000) / 600;
  const long rest = tenths % 600;
  char fields[40];
  std::snprintf(fields, sizeof fields, "%s%ld,%ld,%ld", radians < 0 ? "-" : "", degrees, minutes, rest);
  return BeamLineWithFields(fields);
}

// The line of a sensor that sees no beam.
inline std::string NoBeamLine()
{
  return BeamLineWithFields("99,0,0");
}

} // namespace lasertest
