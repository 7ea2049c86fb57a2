// Little-endian field encoding shared by the design-file readers and writers of this library
// (GD3, PL3): fixed-size integers, IEEE doubles and floats, and UTF-16LE text fields. Fields
// are encoded one by one into byte buffers, never as memory images of structures.
#pragma once

#include "platform/base/String.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace designfile {

inline void PutU16(std::uint8_t* at, std::uint16_t v)
{
  at[0] = std::uint8_t(v);
  at[1] = std::uint8_t(v >> 8);
}
inline void PutU32(std::uint8_t* at, std::uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    at[i] = std::uint8_t(v >> (8 * i));
}
inline void PutU64(std::uint8_t* at, std::uint64_t v)
{
  for (int i = 0; i < 8; ++i)
    at[i] = std::uint8_t(v >> (8 * i));
}
inline void PutF64(std::uint8_t* at, double v)
{
  std::uint64_t bits;
  std::memcpy(&bits, &v, 8);
  PutU64(at, bits);
}
inline void PutF32(std::uint8_t* at, float v)
{
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  PutU32(at, bits);
}
inline std::uint16_t GetU16(const std::uint8_t* at)
{
  return std::uint16_t(at[0] | (at[1] << 8));
}
inline std::uint32_t GetU32(const std::uint8_t* at)
{
  return std::uint32_t(at[0]) | (std::uint32_t(at[1]) << 8) | (std::uint32_t(at[2]) << 16) |
         (std::uint32_t(at[3]) << 24);
}
inline std::uint64_t GetU64(const std::uint8_t* at)
{
  return std::uint64_t(GetU32(at)) | (std::uint64_t(GetU32(at + 4)) << 32);
}
inline double GetF64(const std::uint8_t* at)
{
  const std::uint64_t bits = GetU64(at);
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}
inline float GetF32(const std::uint8_t* at)
{
  const std::uint32_t bits = GetU32(at);
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}

// Writes at most maxChars UTF-16 units of text (never half a surrogate pair) into a field of
// fieldChars units, zero-terminated and zero-padded.
void PutText(std::uint8_t* at, std::size_t fieldChars, const CString& text, std::size_t maxChars);
// Reads a zero-terminated UTF-16LE field of at most maxChars units.
CString GetText(const std::uint8_t* at, std::size_t fieldChars, std::size_t maxChars);
// The same from units already decoded.
CString TextOf(const char16_t* units, std::size_t maxChars);

} // namespace designfile
