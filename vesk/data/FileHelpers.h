// Small record helpers over Windows file handles, used for the site client's list files.
// Counts are 16-bit little-endian.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstdint>

namespace qelv_vesk {

// Writes the text's length as a 16-bit count, then its bytes (no terminator). False, with
// nothing written, when the text is longer than `maxLength`; otherwise true only when both
// writes wrote everything. A null text is written as an empty one.
bool WriteFileString(std::uint16_t maxLength, const char* text, HANDLE file);
// Reads a 16-bit count and that many bytes into `buffer`, which holds at least maxLength + 1
// bytes, and terminates them. False when the count exceeds `maxLength` (nothing more is read)
// or when either read comes up short.
bool ReadFileString(char* buffer, HANDLE file, std::uint16_t maxLength);
// True only when exactly `count` bytes were written or read.
bool WriteFileExact(const void* buffer, HANDLE file, std::uint16_t count);
bool ReadFileExact(void* buffer, HANDLE file, std::uint16_t count);

} // namespace qelv_vesk
