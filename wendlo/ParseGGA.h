// Reading one NMEA GGA sentence (GPS, GLONASS or combined talker) into a position record.
#pragma once

#include <cstdint>

struct NMEA_GGA_MSG {
  double time = 0.0;      // UTC time as the number hhmmss.ss
  double latitude = 0.0;  // radians, negative to the south
  double longitude = 0.0; // radians, negative to the west
  std::int32_t quality = 0;
  std::int32_t satellites = 0;
  double hdop = 0.0;
  double altitude = 0.0;        // antenna altitude above mean sea level
  double geoidSeparation = 0.0; // geoid height
  double correctionAge = 0.0;   // age of the differential corrections in seconds
  std::int32_t station = 0;     // differential reference station
};

// True when the sentence was read completely: a "$GPGGA,", "$GLGGA," or "$GNGGA," sentence whose
// checksum (the exclusive OR of the characters between '$' and '*', two hexadecimal digits after
// the '*') is right and whose fields all follow their rules. The fields read before a broken
// one stay in `message`. A null sentence gives false.
bool ParseGGA(const char* sentence, NMEA_GGA_MSG& message);
