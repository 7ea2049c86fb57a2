// Bluetooth RFCOMM sockets in place of the Windows Bluetooth socket family.
//
// A device is reached over an RFCOMM stream socket of the kernel's Bluetooth family
// (AF_BLUETOOTH, BTPROTO_RFCOMM) connected to the kernel's RFCOMM address record (`sockaddr_rc`:
// family, the six address bytes low byte first, channel). The record is declared here with the
// kernel's layout, so no Bluetooth development headers are needed to build.
//
// Transports create and connect their sockets through a BluetoothSockets seam: the system's
// seam makes real sockets and, on a machine without Bluetooth in its kernel or without an
// adapter, refuses cleanly (INVALID_SOCKET or SOCKET_ERROR with the thread's socket error set);
// a test hands in one whose sockets are ends of socket pairs. Once created, a socket is an
// ordinary descriptor: reads, writes, polls and closes go through the Winsock calls.
#pragma once

#include "platform/net/Winsock.h"

#include <cstdint>

namespace platform::net {

// The kernel's numbers of the Bluetooth socket family and of its RFCOMM protocol.
constexpr int kAfBluetooth = 31;
constexpr int kBtProtoRfcomm = 3;

// The kernel's RFCOMM socket address (`struct sockaddr_rc`).
struct RfcommAddress {
  sa_family_t rc_family = kAfBluetooth;
  std::uint8_t rc_bdaddr[6] = {}; // the device address, least significant byte first
  std::uint8_t rc_channel = 0;
};
static_assert(sizeof(RfcommAddress) == 10, "the kernel's sockaddr_rc");

// The record for a 48-bit device address (the upper 16 bits of `address` are ignored) and an
// RFCOMM channel.
RfcommAddress MakeRfcommAddress(std::uint64_t address, std::uint8_t channel);

class BluetoothSockets {
public:
  virtual ~BluetoothSockets() = default;
  // A new RFCOMM stream socket, or INVALID_SOCKET with the socket error set.
  virtual SOCKET Socket() = 0;
  // Connects `s` to the device; 0 or SOCKET_ERROR with the socket error set.
  virtual int Connect(SOCKET s, const RfcommAddress& address) = 0;

  // The kernel's sockets.
  static BluetoothSockets& System();
};

} // namespace platform::net
