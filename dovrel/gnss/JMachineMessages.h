// Records of the receiver's machine-integration messages: the blade and body navigation of the
// blade-sensor system ("DN", "Dn"), the machine data and information of the second maker's
// system ("DM", "DI"), the hydraulics interface ("Da"), the machine-control status words ("RR")
// and the level compass ("LC"). A record's minimum length counts its own bytes; the checksum
// byte follows them. Each decoder checks the length and the checksum and reads only inside the
// body that arrived; a field the body does not hold keeps its unset value.
#pragma once

#include "zentha/GeoTypes.h"

#include <cstddef>
#include <cstdint>

struct JGPSMessage;

// Blade ("DN") and body ("Dn") navigation: time tag, earth-centred vector, six floats (cross
// slope, fall, heading, three further values), two status bytes; the body record also carries
// three frame floats when it is 68 bytes long.
struct jgps_DozerNav {
  std::uint32_t TimeTag = 0;
  geo_vector Vector{0.0, 0.0, 0.0};
  float Values[6] = {};  // cross slope, fall, heading (radians; 6.99 to 7.01 means none), three more
  std::uint8_t First = 0;  // blade: solution type; body: controller status
  std::uint8_t Second = 0; // blade: blade-sensor status code; body: body status
  float Frame[3];          // body only: frame cross slope, frame fall, third value
  jgps_DozerNav();
};
inline constexpr std::size_t JGPS_DozerNavLength = 54;
inline constexpr std::size_t JGPS_DozerNavFrameLength = 68;
bool DecodeJGPSDozerNav(const JGPSMessage& message, bool body, jgps_DozerNav& nav);

// A heading value that stands for "no heading".
bool JGPSNoHeading(double heading);

// "DM" (minimum 77): two vectors, the body antenna phase centre and three status flags. The
// phase centre's third component starts at offset 72, before the flag byte at 76. A record of 77
// to 79 bytes has only the four bytes 72 to 75 for it: they hold it as a 4-byte float (to about
// half a metre at earth-centred magnitudes). A record of 80 bytes or more holds it as the double
// at 72. Either way the phase centre has all three components, as the body record's does.
struct jgps_MachineData {
  std::uint32_t TimeTag = 0;
  geo_vector First{0.0, 0.0, 0.0};
  geo_vector Second{0.0, 0.0, 0.0};
  geo_vector BodyAPC{0.0, 0.0, 0.0};
  bool Flags[3] = {false, false, false};
};
inline constexpr std::size_t JGPS_MachineDataLength = 77;
bool DecodeJGPSMachineData(const JGPSMessage& message, jgps_MachineData& data);

// "DI" (minimum 46): the scaled machine information.
struct jgps_MachineInfo {
  geo_vector Vectors[4]{};
  double BodyValues[5] = {}; // the values at 24, 26, 28, 30 (÷10000) and at 38 (÷1000)
  std::uint8_t ErrorCode = 0;
  std::uint8_t CylinderResetting = 0;
  double CuttingEdgeLength = 0.0;
  double TrackRollerLinkageHeight = 0.0;
  int BladeType = 0; // 0 to 3; other values read as 0
  std::uint8_t CalibrationIndex = 0;
  double CalibrationValue = 0.0;
  std::uint8_t AlarmSignal = 0;
  bool Flag = false;
};
inline constexpr std::size_t JGPS_MachineInfoLength = 46;
bool DecodeJGPSMachineInfo(const JGPSMessage& message, jgps_MachineInfo& info);

// "Da": ten bytes of the hydraulics interface from a record of exactly 5 bytes (bytes 5 to 9
// then stand for 0, 0, 1, 0, 0) or of 10 and more.
bool DecodeJGPSHydraulics(const JGPSMessage& message, std::uint8_t (&bytes)[10]);

// "RR" (minimum 10): 'M', the word count ((length - 3) / 2 of the header's length) and the words.
struct jgps_ControlStatus {
  std::uint16_t Words[4] = {};
};
bool DecodeJGPSControlStatus(const JGPSMessage& message, jgps_ControlStatus& status);

// "LC" (minimum 28): status byte, three tilt angles (radians) and a 16-bit status value.
struct jgps_LevelCompass {
  std::uint8_t Status = 0;
  float Angles[3] = {};
  std::uint16_t Value = 0;
};
bool DecodeJGPSLevelCompass(const JGPSMessage& message, jgps_LevelCompass& lc);
