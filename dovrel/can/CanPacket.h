// The CAN frame record every CAN link of the system carries, and the kinds of CAN link.
//
// tagCAN_PACKET is also a wire format: the control boxes' controller drivers read and write it
// byte for byte and the UDP emulator's datagram carries it unchanged, so its layout is fixed
// (16 bytes, little-endian, as held in memory on this machine).
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>

struct tagCAN_PACKET {
  DWORD id = 0;   // 11-bit or 29-bit identifier in the low bits
  WORD flags = 0; // CAN_FLAG_* bits, other bits 0
  WORD dlc = 0;   // data bytes, 0 to 8
  BYTE data[8]{}; // bytes at and beyond dlc are don't-care
};
using CAN_PACKET = tagCAN_PACKET;

static_assert(sizeof(tagCAN_PACKET) == 16);
static_assert(offsetof(tagCAN_PACKET, flags) == 4 && offsetof(tagCAN_PACKET, dlc) == 6 &&
              offsetof(tagCAN_PACKET, data) == 8);

// `flags` bits: the extended (29-bit) identifier and the two remote-frame bits, which each
// back-end maps to and from its own frame flags.
constexpr WORD CAN_FLAG_EXTENDED = 0x0001;
constexpr WORD CAN_FLAG_REMOTE1 = 0x0002;
constexpr WORD CAN_FLAG_REMOTE2 = 0x0004;

// The most data bytes a frame carries.
constexpr WORD CAN_MAX_DLC = 8;

// The back-end a CAN link runs on.
enum HalvexCANInterface : int {
  CANInterfaceNone = 0,
  CANInterface82527 = 1,
  CANInterfaceSJA1000 = 2,
  CANInterfaceZaziVAD = 3,
  CANInterfaceWelbarn = 4,
  CANInterfaceSystecUSB = 5,
  CANInterfaceKVaser = 6,
  CANInterfacePeakCAN = 7,
  CANInterfaceIXXAT = 8,
  CANInterfaceUDPEmulator = 9,
};
