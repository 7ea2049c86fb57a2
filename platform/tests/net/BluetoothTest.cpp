#include "platform/net/Bluetooth.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using platform::net::BluetoothSockets;
using platform::net::MakeRfcommAddress;
using platform::net::RfcommAddress;

TEST(BluetoothAddress, RecordHasTheKernelLayoutLowByteFirst)
{
  const RfcommAddress record = MakeRfcommAddress(0x223344556677ULL, 5);
  unsigned char bytes[sizeof record];
  std::memcpy(bytes, &record, sizeof record);
  // Family 31 in the machine's order, the address low byte first, then the channel.
  const unsigned char expected[10] = {31, 0, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 5, 0};
  EXPECT_EQ(std::memcmp(bytes, expected, 9), 0);
  EXPECT_EQ(offsetof(RfcommAddress, rc_bdaddr), 2u);
  EXPECT_EQ(offsetof(RfcommAddress, rc_channel), 8u);
}

TEST(BluetoothAddress, BitsAboveTheFortyEighthAreIgnored)
{
  const RfcommAddress a = MakeRfcommAddress(0xFFFF000000000001ULL, 30);
  const RfcommAddress b = MakeRfcommAddress(0x1ULL, 30);
  EXPECT_EQ(std::memcmp(a.rc_bdaddr, b.rc_bdaddr, 6), 0);
}

// Without Bluetooth in the kernel, or without an adapter, the system's sockets refuse with a
// socket error and never report a connection.
TEST(BluetoothSockets, SystemSocketsRefuseCleanlyWithoutAnAdapter)
{
  BluetoothSockets& sockets = BluetoothSockets::System();
  WSASetLastError(0);
  const SOCKET s = sockets.Socket();
  if (s == INVALID_SOCKET) {
    EXPECT_NE(WSAGetLastError(), 0);
    return;
  }
  // A kernel with the family but no adapter: the connect fails.
  EXPECT_EQ(sockets.Connect(s, MakeRfcommAddress(0x223344556677ULL, 1)), SOCKET_ERROR);
  EXPECT_NE(WSAGetLastError(), 0);
  closesocket(s);
}

} // namespace
