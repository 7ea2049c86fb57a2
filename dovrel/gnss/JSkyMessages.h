// Records of the receiver's sky messages: the tracked satellites (identifiers, elevations,
// azimuths and navigation status, each one byte per satellite in channel order) and the almanac
// of one GPS satellite. The decoders check the checksum and read only inside the received body;
// the driver checks the counts against its satellite list and stores the values.
#pragma once

#include "project/Almanac.h"

#include <cstddef>
#include <cstdint>

struct JGPSMessage;

// The system a satellite identifier belongs to.
enum class JSatelliteSystem { GPS, GLONASS, Galileo, SBAS, QZSS, BeiDou, None };
// 1-37 GPS, 38-70 GLONASS, 71-100 Galileo, 120-138 SBAS, 183-202 QZSS, 203-239 BeiDou.
JSatelliteSystem JGPSSatelliteSystem(int identifier);

// The satellite bytes of "SI", "EL", "AZ" or "SS": the body without its checksum byte, or
// nothing (count 0, false) when the message is incomplete or its checksum is bad.
struct JSatelliteBytes {
  const std::uint8_t* Bytes = nullptr;
  std::size_t Count = 0;
};
bool GetJGPSSatelliteBytes(const JGPSMessage& message, JSatelliteBytes& bytes);

// Elevation byte (signed degrees) and azimuth byte (units of two degrees) in radians.
double JGPSElevation(std::uint8_t byte);
double JGPSAzimuth(std::uint8_t byte);
// Whether a satellite with this status byte takes part in a solution of this type.
bool JGPSSatelliteUsed(std::uint8_t solutionType, std::uint8_t status);

// "GA" (a 46-byte record and its checksum): the almanac record of one GPS satellite, with the
// inclination made whole (the correction plus 0.3 semicircles).
bool DecodeJGPSAlmanac(const JGPSMessage& message, gps_AlmanacData& almanac);
