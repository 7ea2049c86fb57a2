// Little-endian fields on the as-built byte streams, written and read one by one (never a struct
// copy), and a write stream that grows a byte vector.
#pragma once

#include "RPC/StreamBuffer.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

namespace asbuilt_core {

using Stream = serial::StreamBuffer<unsigned char>;

// Packs four characters into a FourCC: the first character in the most significant byte.
constexpr std::uint32_t FourCC(const char (&text)[5])
{
  return (std::uint32_t(std::uint8_t(text[0])) << 24) | (std::uint32_t(std::uint8_t(text[1])) << 16) |
         (std::uint32_t(std::uint8_t(text[2])) << 8) | std::uint32_t(std::uint8_t(text[3]));
}

template <typename T> void WriteLE(Stream& stream, T value)
{
  static_assert(std::is_arithmetic_v<T>);
  using U = std::make_unsigned_t<std::conditional_t<
      std::is_floating_point_v<T>, std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>, T>>;
  U bits;
  if constexpr (std::is_floating_point_v<T>)
    bits = std::bit_cast<U>(value);
  else
    bits = static_cast<U>(value);
  unsigned char bytes[sizeof(T)];
  for (std::size_t i = 0; i < sizeof(T); ++i)
    bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
  stream.Write(bytes, sizeof(T));
}

template <typename T> T ReadLE(Stream& stream)
{
  static_assert(std::is_arithmetic_v<T>);
  using U = std::make_unsigned_t<std::conditional_t<
      std::is_floating_point_v<T>, std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>, T>>;
  unsigned char bytes[sizeof(T)];
  stream.Read(bytes, sizeof(T));
  U bits = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i)
    bits = static_cast<U>(bits | (U(bytes[i]) << (8 * i)));
  if constexpr (std::is_floating_point_v<T>)
    return std::bit_cast<T>(bits);
  else
    return static_cast<T>(bits);
}

// The eight bytes at `at` as a little-endian word, for decoders that read a word ahead of the
// fields in it.
inline std::uint64_t LoadLE64(const unsigned char* at)
{
  std::uint64_t word;
  std::memcpy(&word, at, 8);
  if constexpr (std::endian::native == std::endian::big)
    word = __builtin_bswap64(word);
  return word;
}

// The most bytes a stream can still deliver: what is left of a memory stream, which holds a whole
// message; no limit for a stream that refills itself.
inline std::uint64_t BytesLeftAtMost(Stream& stream)
{
  if (dynamic_cast<serial::StreamBufferReadMemory<unsigned char>*>(&stream))
    return static_cast<std::uint64_t>(stream.readEnd - stream.readPos);
  return std::numeric_limits<std::uint64_t>::max();
}

// Reads count elements with readOne into out, which then holds exactly them. The vector grows as
// elements arrive, so a count larger than the stream costs no more than the stream holds.
template <typename T, typename ReadOne>
void ReadSequence(Stream& stream, std::vector<T>& out, std::uint32_t count, ReadOne readOne)
{
  out.clear();
  out.reserve(std::min<std::uint32_t>(count, 4096));
  for (std::uint32_t i = 0; i < count; ++i)
    out.push_back(readOne(stream));
}

template <typename T> void ReadSequence(Stream& stream, std::vector<T>& out, std::uint32_t count)
{
  ReadSequence(stream, out, count, [](Stream& in) { return ReadLE<T>(in); });
}

template <typename T> void WriteSequence(Stream& stream, const std::vector<T>& values)
{
  WriteLE<std::uint32_t>(stream, static_cast<std::uint32_t>(values.size()));
  for (const T& value : values)
    WriteLE<T>(stream, value);
}

// Appends everything written to a byte vector; it never runs out of room. The vector holds
// exactly the bytes written after each Sync and once the stream is destroyed.
class StreamBufferWriteVector : public Stream {
public:
  explicit StreamBufferWriteVector(std::vector<unsigned char>& bytes) : m_bytes(bytes)
  {
    Close(bytes.size());
  }
  ~StreamBufferWriteVector() override { Sync(false); }

  void Sync(bool) override { Close(Used()); }
  std::size_t Flush() override
  {
    std::size_t used = Used();
    m_bytes.resize(std::max<std::size_t>(m_bytes.size() * 2, used + 4096));
    writeBegin = writePos = m_bytes.data() + used;
    writeEnd = m_bytes.data() + m_bytes.size();
    return static_cast<std::size_t>(writeEnd - writePos);
  }

private:
  std::size_t Used() const { return writePos ? static_cast<std::size_t>(writePos - m_bytes.data()) : 0; }
  // Trims the vector to the bytes written and leaves an empty window at its end.
  void Close(std::size_t used)
  {
    m_bytes.resize(used);
    writeBegin = writePos = writeEnd = m_bytes.data() + used;
  }

  std::vector<unsigned char>& m_bytes;
};

} // namespace asbuilt_core
