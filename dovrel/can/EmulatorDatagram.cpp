/*
 * Packs one frame and its checksum into a datagram, and checks a received datagram before its
 * frame is accepted. Both directions use the same checksum over the raw record bytes, so sender
 * and receiver must share the record's memory layout.
 */
#include "dovrel/can/EmulatorDatagram.h"

#include <cstring>

namespace halvex_can {
namespace {

constexpr DWORD kMaxIdentifier = 0x1FFFFFFF; // 29 bits
constexpr WORD kKnownFlags = CAN_FLAG_EXTENDED | CAN_FLAG_REMOTE1 | CAN_FLAG_REMOTE2;

BYTE RotateLeft2(BYTE c)
{
  // The shift works on an int and the cast drops the bits above 8: 0x81 becomes 0x06.
  return static_cast<BYTE>((c << 2) | (c >> 6));
}

} // namespace

BYTE EmulatorChecksum(const BYTE* record)
{
  BYTE c = 0;
  for (size_t i = 0; i < sizeof(tagCAN_PACKET); ++i)
    c = static_cast<BYTE>(RotateLeft2(c) ^ record[i]);
  return RotateLeft2(c);
}

EmulatorDatagram MakeEmulatorDatagram(const tagCAN_PACKET& frame)
{
  EmulatorDatagram datagram{};
  std::memcpy(datagram.data(), &frame, sizeof frame);
  datagram[sizeof frame] = EmulatorChecksum(datagram.data());
  return datagram;
}

EmulatorDatagramStatus ParseEmulatorDatagram(const BYTE* bytes, size_t size, tagCAN_PACKET& frame)
{
  // This comes first because the checksum reads 17 bytes.
  if (size != kEmulatorDatagramSize)
    return EmulatorDatagramStatus::WrongSize;
  if (EmulatorChecksum(bytes) != bytes[sizeof frame])
    return EmulatorDatagramStatus::BadChecksum;
  // The checks run on a local copy, so `frame` stays untouched unless the result is Frame.
  tagCAN_PACKET received;
  std::memcpy(&received, bytes, sizeof received);
  if (received.dlc > CAN_MAX_DLC)
    return EmulatorDatagramStatus::TooLong;
  if (received.id > kMaxIdentifier || (received.flags & ~kKnownFlags) != 0)
    return EmulatorDatagramStatus::BadFrame;
  frame = received;
  return EmulatorDatagramStatus::Frame;
}

} // namespace halvex_can
