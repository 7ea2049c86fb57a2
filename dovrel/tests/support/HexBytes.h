// Bytes as lower-case hexadecimal text, two digits a byte, for comparing records with their
// expected bytes.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

inline std::string HexBytes(const void* bytes, size_t size)
{
  std::string text;
  char two[3];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(two, sizeof two, "%02x", static_cast<const unsigned char*>(bytes)[i]);
    text += two;
  }
  return text;
}
