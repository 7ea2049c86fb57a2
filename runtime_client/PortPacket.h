// The frame in which one port record travels as one UDP datagram, in both directions:
//   0xA5 0xA5, two zero bytes, the record length n (16 bits, little-endian), the record, and the
//   CRC-16/XMODEM of everything between the sync bytes and the CRC, low byte first.
// Received records carry their data id at record byte 8 (datagram byte 14).
#pragma once

#include <cstddef>
#include <cstdint>

namespace McLib {

constexpr std::uint8_t kPacketSync = 0xA5;
constexpr std::size_t kPacketHeaderSize = 6;
constexpr std::size_t kPacketOverhead = kPacketHeaderSize + 2; // header and CRC
constexpr std::size_t kDataIdByte = 14;
// The largest payload of one IPv4 UDP datagram.
constexpr std::size_t kMaxDatagramSize = 65507;

// CRC-16/XMODEM: polynomial 0x1021, initial value 0, no reflection, no final XOR.
std::uint16_t Crc16Xmodem(const std::uint8_t* data, std::size_t size);

} // namespace McLib
