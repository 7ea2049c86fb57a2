// The UDP CAN emulator's datagram: the 16-byte frame record exactly as held in memory, then a
// checksum of those 16 bytes. One datagram carries one frame.
#pragma once

#include "dovrel/can/CanPacket.h"

#include <array>
#include <cstddef>

namespace halvex_can {

constexpr size_t kEmulatorDatagramSize = 17;
using EmulatorDatagram = std::array<BYTE, kEmulatorDatagramSize>;

// c starts at 0; for each byte, c = (c rotated left by 2) XOR byte; the result is c rotated
// left by 2 once more.
BYTE EmulatorChecksum(const BYTE* record);

EmulatorDatagram MakeEmulatorDatagram(const tagCAN_PACKET& frame);

enum class EmulatorDatagramStatus {
  Frame,       // a valid frame
  WrongSize,   // not 17 bytes
  BadChecksum, // byte 16 does not match
  TooLong,     // dlc above 8
  BadFrame,    // an identifier above 29 bits, or flag bits beyond the CAN_FLAG_* ones
};

// Checks a received datagram and, when it is valid, copies its frame.
EmulatorDatagramStatus ParseEmulatorDatagram(const BYTE* bytes, size_t size, tagCAN_PACKET& frame);

} // namespace halvex_can
