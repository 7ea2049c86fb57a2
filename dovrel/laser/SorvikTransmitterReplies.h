// The laser transmitter's serial frames: building a command frame ("%NSP>T%", the command
// letter and its fields, ",@", two upper-case hexadecimal check digits over the body, CR LF) and
// reading the transmitter's replies. The readers look only at the bytes received: a reply is
// found by a search for its prefix within them, and its fields are read from a terminated copy
// of what follows, so that no reader runs past the bytes that arrived. A numeric field that
// does not read makes the reply unreadable.
#pragma once

#include "platform/base/String.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sorvik_tx {

inline constexpr std::string_view kPrefix = "%NSP>T%";

// The whole frame for `body` (the letter, its fields and ",@").
std::string Frame(std::string_view body);
// The command bodies the driver sends.
std::string IdentityBody();                          // "P,@"
std::string CalibrationBody(int block);              // "Z,<block>,@"
std::string CurrentAdjustmentBody();                 // "M,@"
std::string FactoryAdjustmentBody();                 // "K,@"
std::string SetAdjustmentBody(int axis1, int axis2); // "J,<axis1>,<axis2>,@"

// The identity reply: the firmware text after "%NSP>T%P," up to the first comma.
enum class IdentityReply {
  NotFound, // no reply prefix among the bytes: worth another attempt
  Empty,    // the prefix, but no comma after it (or nothing before the comma): give up
  Read,     // `firmware` holds the text
};
IdentityReply ReadIdentity(const std::uint8_t* bytes, std::size_t count, CString& firmware);

// A calibration block reply: channel, block number and ten values. `fields` counts the fields
// read in order (0 when the prefix is missing), so that a caller can keep the channel of a
// reply whose later fields fail. True when all twelve fields read.
struct CalibrationReply {
  int fields = 0;
  int channel = 0;
  int block = 0;
  std::int16_t values[10] = {};
};
bool ReadCalibration(const std::uint8_t* bytes, std::size_t count, CalibrationReply& reply);

// A level adjustment reply of `letter` ('M' or 'K'): the two axes in arc-seconds.
bool ReadAdjustment(char letter, const std::uint8_t* bytes, std::size_t count, std::int16_t& axis1,
                    std::int16_t& axis2);

// Whether the acknowledgement "%NSP>T%@01" is among the bytes.
bool ReadAcknowledgement(const std::uint8_t* bytes, std::size_t count);

// Arc-seconds to radians.
double ArcSecondsToRadians(double seconds);

} // namespace sorvik_tx
