/*
 * Checks that connected objects draw their numbers from one shared sequence, that disconnecting
 * one leaves the other connected, and that Ping returns either a time or a failure value.
 */
#include "dovrel/comms/ConnectionToInternet.h"

#include "platform/net/IcmpSocket.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The largest DWORD, so the "less than 5000" checks on loopback also rule out a failed ping.
constexpr DWORD kNoReply = 0xFFFFFFFF;

TEST(ConnectionToInternet, ConnectHandsOutNumbersAndKeepsThem)
{
  CConnectionToInternet first;
  EXPECT_EQ(first.GetStatus(), netconnect_NotConnected);
  EXPECT_TRUE(first.Connect(false, 30000, false));
  EXPECT_EQ(first.GetStatus(), netconnect_Connected);
  const int number = first.ConnectionNumber();
  EXPECT_TRUE(first.Connect(true, 10000, false));
  EXPECT_EQ(first.ConnectionNumber(), number);

  CConnectionToInternet second;
  EXPECT_TRUE(second.Connect(false, 0, false));
  // Numbers wrap: 65535 is followed by 0.
  EXPECT_EQ(second.ConnectionNumber(), (number + 1) % 65536);

  first.Disconnect();
  EXPECT_EQ(first.GetStatus(), netconnect_NotConnected);
  EXPECT_EQ(first.ConnectionNumber(), -1);
  EXPECT_EQ(second.GetStatus(), netconnect_Connected);
}

TEST(ConnectionToInternet, PingWithoutAnAddressFailsAtOnce)
{
  CConnectionToInternet internet;
  EXPECT_EQ(internet.Ping(L"", 1000), kNoReply);
  // An overlong address is refused as well as an empty one.
  EXPECT_EQ(internet.Ping(std::wstring(260, L'a').c_str(), 1000), kNoReply);
}

TEST(ConnectionToInternet, PingLoopback)
{
  // Opening ICMP sockets depends on the privileges of the process.
  if (!platform::net::OpenIcmpSocket(1))
    GTEST_SKIP() << "this process may open no ICMP echo socket (neither raw nor ping sockets)";
  CConnectionToInternet internet;
  EXPECT_LT(internet.Ping(L"127.0.0.1", 5000), 5000u);
  EXPECT_LT(internet.Ping(L"localhost", 5000), 5000u);
}

} // namespace
