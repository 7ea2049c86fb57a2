/*
 * Computes the record checksum one byte at a time from a table filled at compile time.
 */
#include "runtime_client/PortPacket.h"

#include <array>

namespace McLib {

namespace {

constexpr std::array<std::uint16_t, 256> MakeCrcTable()
{
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    // The byte enters at the top of the 16 bits; bits shifted beyond them are cut off when stored.
    // Entry 1 shifts up to 0x8000, then becomes 0x1021.
    unsigned crc = i << 8;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
    table[i] = static_cast<std::uint16_t>(crc);
  }
  return table;
}

constexpr std::array<std::uint16_t, 256> kCrcTable = MakeCrcTable();

} // namespace

std::uint16_t Crc16Xmodem(const std::uint8_t* data, std::size_t size)
{
  std::uint16_t crc = 0;
  for (std::size_t i = 0; i < size; ++i)
    crc = static_cast<std::uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ data[i]) & 0xFF]);
  return crc;
}

} // namespace McLib
