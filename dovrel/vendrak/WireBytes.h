// Little-endian field access for the hub's frames: every field is written and read one by one,
// never by copying a structure. Both cursors stay inside their block; a step past its end leaves
// the block untouched (or reads zero) and clears Ok(), so a wrong size check cannot fault.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace vendrak {

class FrameWriter {
public:
  FrameWriter(std::vector<std::uint8_t>& bytes, std::size_t pos) : m_bytes(bytes), m_pos(pos) {}

  void U8(std::uint8_t value) { Put(value, 1); }
  void U16(std::uint16_t value) { Put(value, 2); }
  void U32(std::uint32_t value) { Put(value, 4); }
  void U64(std::uint64_t value) { Put(value, 8); }
  void F32(float value) { Put(std::bit_cast<std::uint32_t>(value), 4); }
  void F64(double value) { Put(std::bit_cast<std::uint64_t>(value), 8); }
  void Bytes(const void* data, std::size_t size)
  {
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i)
      U8(p[i]);
  }

  // Steps over `size` bytes written by other means (a record writing itself).
  void Advance(std::size_t size)
  {
    if (m_pos > m_bytes.size() || m_bytes.size() - m_pos < size)
      m_ok = false;
    else
      m_pos += size;
  }

  // One field of the type the member has: lets a message list its fields once for both ways.
  template <class T>
  void Field(const T& value)
  {
    if constexpr (std::is_same_v<T, float>)
      F32(value);
    else if constexpr (std::is_same_v<T, double>)
      F64(value);
    else
      Put(static_cast<std::make_unsigned_t<T>>(value), sizeof(T));
  }

  std::size_t Pos() const { return m_pos; }
  bool Ok() const { return m_ok; }

private:
  void Put(std::uint64_t value, std::size_t width)
  {
    if (m_pos > m_bytes.size() || m_bytes.size() - m_pos < width) {
      m_ok = false;
      return;
    }
    for (std::size_t i = 0; i < width; ++i)
      m_bytes[m_pos + i] = static_cast<std::uint8_t>(value >> (8 * i));
    m_pos += width;
  }

  std::vector<std::uint8_t>& m_bytes;
  std::size_t m_pos;
  bool m_ok = true;
};

class FrameReader {
public:
  FrameReader(const std::uint8_t* data, std::size_t length, std::size_t pos) : m_data(data), m_length(length), m_pos(pos) {}

  std::uint8_t U8() { return static_cast<std::uint8_t>(Get(1)); }
  std::uint16_t U16() { return static_cast<std::uint16_t>(Get(2)); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Get(4)); }
  std::uint64_t U64() { return Get(8); }
  std::int8_t I8() { return static_cast<std::int8_t>(U8()); }
  std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  float F32() { return std::bit_cast<float>(U32()); }
  double F64() { return std::bit_cast<double>(U64()); }

  template <class T>
  void Field(T& value)
  {
    if constexpr (std::is_same_v<T, float>)
      value = F32();
    else if constexpr (std::is_same_v<T, double>)
      value = F64();
    else
      value = static_cast<T>(Get(sizeof(T)));
  }

  const std::uint8_t* Data() const { return m_data; }
  std::size_t Pos() const { return m_pos; }
  std::size_t Remaining() const { return m_pos < m_length ? m_length - m_pos : 0; }
  bool Ok() const { return m_ok; }

private:
  std::uint64_t Get(std::size_t width)
  {
    if (Remaining() < width) {
      m_ok = false;
      return 0;
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
      value |= static_cast<std::uint64_t>(m_data[m_pos + i]) << (8 * i);
    m_pos += width;
    return value;
  }

  const std::uint8_t* m_data;
  std::size_t m_length;
  std::size_t m_pos;
  bool m_ok = true;
};

} // namespace vendrak
