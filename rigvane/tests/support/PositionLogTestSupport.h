// What the position log tests share: little-endian byte builders for hand-made log and MB3
// files, the bytes of a file, a hand-made log head, and a position at a time.
#pragma once

#include "rigvane/machine/MachineLogOutput.h"
#include "rigvane/machine/MachinePositionLogFile.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace positionlogtest {

constexpr std::uint64_t kT0 = 1709647503000ull; // 2024-03-05 14:05:03 UTC

// Little-endian bytes of an integer.
template <class T> std::string LE(T value)
{
  std::string out(sizeof(T), '\0');
  using U = std::make_unsigned_t<T>;
  const U bits = static_cast<U>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i)
    out[i] = static_cast<char>(bits >> (8 * i));
  return out;
}

inline std::string Bytes(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
  std::ofstream(path, std::ios::binary) << bytes;
}

// A log head: the header length and the header fields, then `headerLength - 24` filler bytes.
inline std::string Head(std::uint32_t version, std::uint32_t infoSize, std::uint32_t xmlLength,
                        std::uint64_t firstTime, std::uint32_t recordSize, std::uint32_t headerLength = 24)
{
  std::string out = LE(headerLength) + LE(version) + LE(infoSize) + LE(xmlLength) + LE(firstTime) + LE(recordSize);
  if (headerLength > 24)
    out += std::string(headerLength - 24, '\x5A');
  return out;
}

// The integer at `offset` of a byte string.
template <class T> T At(const std::string& bytes, std::size_t offset)
{
  T value{};
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

inline mblog_Position PositionAt(std::uint64_t time, double east = 100.0, double north = 200.0, double elevation = 30.0)
{
  mblog_Position p;
  p.time = time;
  p.easting = east;
  p.northing = north;
  p.elevation = elevation;
  return p;
}

} // namespace positionlogtest
