// Seeds of the reader fuzz targets from the inputs the tests build, named by their content.
#pragma once

#include "testsupport/FuzzSeeds.h"

#include <cstdint>
#include <functional>
#include <string>

namespace orbisk_test {

inline void LeaveSeed(const char* target, const std::string& bytes)
{
  testsupport::LeaveFuzzSeed(target, std::to_string(std::hash<std::string>()(bytes)), bytes);
}

// The value parsers' input: a selector byte, then the text's UTF-16 code units, little-endian.
inline void LeaveValueParserSeed(const std::wstring& text, std::uint8_t selector = 0)
{
  std::string bytes(1, static_cast<char>(selector));
  for (wchar_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>((c >> 8) & 0xFF);
  }
  LeaveSeed("orbisk-valueparsers", bytes);
}

} // namespace orbisk_test
