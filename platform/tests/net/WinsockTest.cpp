#include "platform/net/Winsock.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A UDP socket bound to 127.0.0.1 on a port the system chooses.
SOCKET BoundLoopbackSocket(std::uint16_t& port)
{
  SOCKET s = ::socket(AF_INET, SOCK_DGRAM, 0);
  EXPECT_NE(s, INVALID_SOCKET);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
  socklen_t length = sizeof(a);
  EXPECT_EQ(::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length), 0);
  port = ntohs(a.sin_port);
  return s;
}

sockaddr_in Loopback(std::uint16_t port)
{
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  return a;
}

} // namespace

TEST(Winsock, StartupReportsVersionAndNeedsNoCleanupWork)
{
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  EXPECT_EQ(data.wVersion, MAKEWORD(2, 2));
  EXPECT_EQ(WSACleanup(), 0);
}

TEST(Winsock, ErrorNumbersBecomeWindowsNumbersOnlyWhenAsked)
{
  struct Case {
    int posix;
    int windows;
  };
  const Case cases[] = {
      {0, 0},
      {WSAEWOULDBLOCK, 10035},
      {EAGAIN, 10035},
      {WSAEADDRINUSE, 10048},
      {WSAEACCES, 10013},
      {WSAENOTSOCK, 10038},
      {WSAENOBUFS, 10055},
      {WSAECONNRESET, 10054},
      {ENOENT, 10022}, // no Winsock counterpart
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::net::ToWindowsSocketError(c.posix), c.windows) << c.posix;
  // Inside the process the names carry the system's own numbers.
  EXPECT_EQ(WSAEWOULDBLOCK, EWOULDBLOCK);
  EXPECT_EQ(WSAEADDRINUSE, EADDRINUSE);
}

TEST(Winsock, NonBlockingReceiveReportsWouldBlockThenReadsTheWaitingDatagram)
{
  std::uint16_t port = 0;
  SOCKET s = BoundLoopbackSocket(port);
  u_long on = 1;
  ASSERT_EQ(ioctlsocket(s, FIONBIO, &on), 0);
  char buffer[16];
  EXPECT_EQ(::recv(s, buffer, sizeof(buffer), 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

  sockaddr_in to = Loopback(port);
  ASSERT_EQ(::sendto(s, "abcde", 5, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)), 5);
  WSAPOLLFD p{s, POLLIN, 0};
  ASSERT_EQ(WSAPoll(&p, 1, 2000), 1);
  EXPECT_TRUE(p.revents & POLLIN);
  u_long waiting = 0;
  ASSERT_EQ(ioctlsocket(s, FIONREAD, &waiting), 0);
  EXPECT_EQ(waiting, 5u);
  EXPECT_EQ(::recv(s, buffer, sizeof(buffer), 0), 5);
  EXPECT_EQ(closesocket(s), 0);
}

TEST(Winsock, PollTimesOutWithZero)
{
  std::uint16_t port = 0;
  SOCKET s = BoundLoopbackSocket(port);
  WSAPOLLFD p{s, POLLIN, 0};
  EXPECT_EQ(WSAPoll(&p, 1, 20), 0);
  closesocket(s);
}

TEST(Winsock, PlainBindRefusesAPortInUse)
{
  std::uint16_t port = 0;
  SOCKET first = BoundLoopbackSocket(port);
  SOCKET second = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a = Loopback(port);
  EXPECT_EQ(::bind(second, reinterpret_cast<sockaddr*>(&a), sizeof(a)), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEADDRINUSE);
  closesocket(second);
  closesocket(first);
}

TEST(Winsock, BadCallsFailWithTheirErrors)
{
  EXPECT_EQ(closesocket(INVALID_SOCKET), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEBADF);
  u_long value = 0;
  std::uint16_t port = 0;
  SOCKET s = BoundLoopbackSocket(port);
  EXPECT_EQ(ioctlsocket(s, 0x12345, &value), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  EXPECT_EQ(ioctlsocket(s, FIONBIO, nullptr), SOCKET_ERROR);
  closesocket(s);
  WSASetLastError(WSAETIMEDOUT);
  EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
}
