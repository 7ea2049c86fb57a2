// Builds hub frames byte by byte for the tests, independently of the message classes: fields
// appended little-endian, and the frame's CRC computed bit by bit as the reference.
#pragma once

#include "testsupport/FuzzSeeds.h"

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace vendraktest {

using Bytes = std::vector<std::uint8_t>;

struct Le {
  Bytes bytes;
  Le& u8(std::uint64_t v) { return put(v, 1); }
  Le& u16(std::uint64_t v) { return put(v, 2); }
  Le& u32(std::uint64_t v) { return put(v, 4); }
  Le& u64(std::uint64_t v) { return put(v, 8); }
  Le& f32(float v) { return put(std::bit_cast<std::uint32_t>(v), 4); }
  Le& f64(double v) { return put(std::bit_cast<std::uint64_t>(v), 8); }
  Le& text(const std::string& s)
  {
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  Le& raw(const Bytes& b)
  {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return *this;
  }
  Le& put(std::uint64_t v, int width)
  {
    for (int i = 0; i < width; ++i)
      bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
};

inline std::uint16_t BitwiseCrc(const std::uint8_t* data, std::size_t size)
{
  std::uint16_t crc = 0;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= static_cast<std::uint16_t>(data[i] << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

// Sync pair, id, body length, body and CRC.
inline Bytes Frame(std::uint16_t id, const Bytes& body)
{
  Le frame;
  frame.u8(0xA5).u8(0xA5).u16(id).u16(body.size()).raw(body);
  frame.u16(BitwiseCrc(frame.bytes.data() + 2, frame.bytes.size() - 2));
  return frame.bytes;
}

// Control frame: command, sequence, payload.
inline Bytes ControlFrame(std::uint16_t id, std::uint8_t command, std::uint8_t sequence, const Bytes& payload)
{
  return Frame(id, Le().u8(command).u8(sequence).raw(payload).bytes);
}

// Data frame: timestamp, UID, payload.
inline Bytes DataFrame(std::uint16_t id, std::uint64_t timestamp, std::uint8_t uid, const Bytes& payload)
{
  return Frame(id, Le().u64(timestamp).u8(uid).raw(payload).bytes);
}

// Leaves a frame for the hub frame fuzz target's corpus.
inline void Seed(const std::string& name, const Bytes& frame)
{
  testsupport::LeaveFuzzSeed("hubframe", name, std::string(frame.begin(), frame.end()));
}

// Leaves a datagram for the data path's fuzz target, after the sensor list reply `list` when
// one is given (else the target's own list of every kind applies).
inline void SeedDatagram(const std::string& name, const Bytes& datagram, const Bytes& list = {})
{
  std::string input(1, list.empty() ? '\0' : '\1');
  input.append(list.begin(), list.end());
  input.append(datagram.begin(), datagram.end());
  testsupport::LeaveFuzzSeed("hubdatagram", name, input);
}

} // namespace vendraktest
