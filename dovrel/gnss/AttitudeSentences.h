// The attitude data a receiver sends besides its binary messages: the maker's two proprietary
// NMEA sentences (heading-device data "PQelvR,VHD," and attitude "PQelvR,ATT,"), and the
// baseline vector of a second receiver ("BL"), framed like a binary message and carried inside
// the wrapped-data message of a two-receiver heading system.
//
// The parsers take a sentence as the read thread leaves it (from after the '$', terminated by a
// zero in place of its line feed) and read nothing beyond its terminator.
#pragma once

#include "zentha/GeoTypes.h"

#include <cstddef>
#include <cstdint>

// "PQelvR,VHD,": value 1, two status characters, heading and pitch (degrees), values 6 to 9,
// five integers (kept as bytes) and the checksum the sentence carries.
struct gps_VisorData {
  double Value1 = 0.0;
  char Status[2] = {0, 0};
  double Heading = 0.0; // degrees
  double Pitch = 0.0;   // degrees
  double Values[4] = {0.0, 0.0, 0.0, 0.0};
  std::uint8_t Integers[5] = {0, 0, 0, 0, 0};
};
// True when the sentence holds the marker and all fifteen fields.
bool ParseVisorSentence(const char* sentence, gps_VisorData& data, unsigned& checksum);

// "PQelvR,ATT,": a character, a value, heading and pitch (degrees), a character and the checksum.
struct gps_AttitudeSentence {
  char First = 0;
  double Value = 0.0;
  double Heading = 0.0;
  double Pitch = 0.0;
  char Last = 0;
};
bool ParseAttitudeSentence(const char* sentence, gps_AttitudeSentence& data, unsigned& checksum);

// The checksum of a sentence: the exclusive-or of its characters from the 'P' of the marker up
// to the '*', at most `limit` characters; -1 when it has no marker or no '*'.
int NMEASentenceChecksum(const char* sentence, std::size_t limit);

// The cross slope (radians) of an antenna pitch (radians) on a machine pitched by
// `machinePitch`: the arcsine of sin(pitch) / cos(machinePitch), clamped to -1 ... 1.
double AntennaCrossSlope(double pitch, double machinePitch);

// "BL" (a 33-byte record and its checksum): the baseline from the first to the second antenna
// (earth-centred, metres), its RMS and the solution type.
struct jgps_Baseline {
  geo_vector Vector{0.0, 0.0, 0.0};
  double RMS = 0.0;
  std::uint8_t SolutionType = 0;
};
inline constexpr std::size_t JGPS_BaselineLength = 33;
// `text` holds `length` bytes: "BL", three hexadecimal length digits and the body. False when the
// header, the length or the checksum is wrong, or the body is not all there.
bool DecodeJGPSBaseline(const std::uint8_t* text, std::size_t length, jgps_Baseline& baseline);
// The attitude fix word of a baseline's solution type: 0 -> 0, 1 -> 0x03, 2 -> 0x07, 3 -> 0x0B,
// any other -> 0x1B.
std::uint16_t JGPSAttitudeFix(std::uint8_t solutionType);
