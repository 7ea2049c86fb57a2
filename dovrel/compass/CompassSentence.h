// The serial compass module's wire format: the "@" configuration commands with their checksum,
// and the streamed sentence "$PTNTCCD,f1,...,f7*hh" with pitch and roll as slopes scaled by
// 2^15 and the three raw magnetometer components.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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

// Cuts the bytes the module streams into lines, each ending in its line feed (kept). A line of
// more than `limit` bytes (its line feed counted) is not the module's: its bytes are dropped up to
// and with its line feed or up to the next "$", with which every sentence starts (a "$" also drops
// the bytes held before it), so a good sentence behind a run of noise is kept, line feed or not.
// Never holds more than `limit` bytes of an unfinished line.
class CompassLineReader {
public:
  static constexpr std::size_t kDefaultLimit = 100;
  explicit CompassLineReader(std::size_t limit = kDefaultLimit) : m_limit(limit) {}

  // The lines `bytes` completes, in order.
  std::vector<std::string> Take(std::string_view bytes);
  // The bytes of the unfinished line held.
  std::size_t Held() const { return m_line.size(); }
  // The lines dropped for their length since the reader was made.
  std::size_t Dropped() const { return m_dropped; }

private:
  const std::size_t m_limit;
  std::string m_line;
  bool m_skipping = false; // inside an over-long line, up to its line feed
  std::size_t m_dropped = 0;
};
