// The serial compass module's wire format: the "@" configuration commands with their checksum,
// and the streamed sentence "$PTNTCCD,f1,...,f7*hh" with pitch and roll as slopes scaled by
// 2^15 and the three raw magnetometer components.
#pragma once

#include <string>
#include <string_view>

// One reading of the module: pitch and roll slopes (tangents), raw magnetometer X, Y, Z.
struct CompassReading {
  double pitchSlope = 0.0;
  double rollSlope = 0.0;
  double magX = 0.0;
  double magY = 0.0;
  double magZ = 0.0;
};

// The exclusive-or of every character after the first (0 for an empty text).
unsigned char CompassChecksum(std::string_view text);
// `command` framed for the wire: the text, "*", the checksum in two upper-case hex digits, CR LF.
std::string FrameCompassCommand(std::string_view command);
// One received line (with or without its CR LF). True with `reading` filled for a "PTNTCCD"
// sentence of seven fields whose checksum matches and whose first five fields are finite
// decimal numbers; false for anything else.
bool ParseCompassSentence(std::string_view line, CompassReading& reading);
