/*
 * Drives the Winsock names over real loopback sockets, first one call at a time, then with a
 * scripted seam that answers for the far end of a connection. The plain tests bind UDP sockets to
 * ports the system picks and read the error straight after each failing call. The seam tests build
 * a TCP connection whose listener port carries the seam, so a `WSAPoll` for input on the client
 * end asks it whether the far end is busy, silent or unknown. The seam counts those asks, and the
 * tests compare the count and the poll's result with the script.
 */
#include "platform/net/Winsock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>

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
  // In and out: the call reads the room available here and writes back the size used.
  socklen_t length = sizeof(a);
  EXPECT_EQ(::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length), 0);
  port = ntohs(a.sin_port);
  return s;
}

// Port 0 is useful too: binding to it lets the system choose, as `SeamedConnection` does.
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
  // The zero row pins that "no error" stays 0 and does not fall into the 10022 given to numbers
  // without a counterpart.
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
  // Nothing has been sent yet, so without FIONBIO this call would block the test.
  EXPECT_EQ(::recv(s, buffer, sizeof(buffer), 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

  sockaddr_in to = Loopback(port);
  ASSERT_EQ(::sendto(s, "abcde", 5, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)), 5);
  WSAPOLLFD p{s, POLLIN, 0};
  // Waiting here first means the datagram is queued before its size is asked for.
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
  EXPECT_EQ(WSAPoll(&p, 1, 2), 0);
  closesocket(s);
}

TEST(Winsock, PlainBindRefusesAPortInUse)
{
  std::uint16_t port = 0;
  SOCKET first = BoundLoopbackSocket(port);
  SOCKET second = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a = Loopback(port);
  // Neither socket asked for address reuse, so the same address and port must be refused.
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
  // Set after the last `closesocket`, so no other call comes between storing the value and reading
  // it back.
  WSASetLastError(WSAETIMEDOUT);
  EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
}

namespace {

using PeerFarEnd = platform::net::SocketPeerSeam::FarEnd;
constexpr int kSeamedWaitLimit = 60000; // a wait the seam must end long before

// Busy for the first `busyAsks` asks, then `then`.
class ScriptedPeerSeam : public platform::net::SocketPeerSeam {
public:
  // `fetch_add` gives the count before this ask, so asks number from 0: with `busyAsks` 5, asks 0
  // to 4 say Busy and ask 5 gives `then`.
  PeerFarEnd Silence() override
  {
    const int ask = asks.fetch_add(1);
    // The send comes before the answer is returned, so an ask can put bytes on the line and still
    // say Silent.
    if (ask == writeAtAsk.load() && peer >= 0)
      (void)!::send(peer, "late", 4, MSG_NOSIGNAL);
    return ask < busyAsks.load() ? PeerFarEnd::Busy : then.load();
  }
  std::atomic<int> busyAsks{0};
  std::atomic<PeerFarEnd> then{PeerFarEnd::Silent};
  std::atomic<int> asks{0};
  std::atomic<int> writeAtAsk{-1}; // the far end sends "late" at this ask
  // Borrowed from the connection, which closes it; while negative, nothing is sent.
  int peer = -1;
};

// A loopback TCP connection: `client` connected to the listener's port, `server` its other end;
// the seam is installed for that port while the connection lives.
struct SeamedConnection {
  explicit SeamedConnection(std::shared_ptr<platform::net::SocketPeerSeam> seam)
  {
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback(0);
    socklen_t length = sizeof a;
    EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(::listen(listener, 1), 0);
    EXPECT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length), 0);
    port = ntohs(a.sin_port);
    // The port is known only after `getsockname`, and the seam is in place before the client
    // connects.
    platform::net::SetSocketPeerSeam(port, std::move(seam));
    client = ::socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // The listen backlog completes the connect by itself, so one thread can connect first and
    // accept afterwards.
    server = ::accept(listener, nullptr, nullptr);
  }
  ~SeamedConnection()
  {
    // Registration is by port number, so it is removed before the port is given up and a later
    // socket could receive it.
    platform::net::SetSocketPeerSeam(port, nullptr);
    closesocket(client);
    closesocket(server);
    closesocket(listener);
  }
  int Poll(int timeout)
  {
    WSAPOLLFD wait{client, POLLIN, 0};
    return WSAPoll(&wait, 1, timeout);
  }
  SOCKET listener = INVALID_SOCKET, client = INVALID_SOCKET, server = INVALID_SOCKET;
  std::uint16_t port = 0;
};

} // namespace

TEST(WinsockPeerSeam, AWaitForInputEndsOnceTheFarEndIsSilentAndTakesWhatCameWhileItWasBusy)
{
  const struct {
    const char* name;
    int busyAsks;
    int writeAtAsk;
    int ready;
  } cases[] = {
      {"silent at once", 0, -1, 0},
      {"busy for a while, then silent", 5, -1, 0},
      {"bytes while busy", 1 << 30, 5, 1},
      {"bytes at the silent ask", 0, 0, 1},
  };
  // In the third case the busy asks cannot run out, so only the bytes sent at ask 5 can end the
  // wait. In the last, the first ask sends and says Silent, so the poll must look at the socket
  // once more to return 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto seam = std::make_shared<ScriptedPeerSeam>();
    seam->busyAsks = c.busyAsks;
    seam->writeAtAsk = c.writeAtAsk;
    SeamedConnection link(seam);
    // The server end exists only once the connection is built, so it is handed over here, before
    // the first poll.
    seam->peer = link.server;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link.Poll(kSeamedWaitLimit), c.ready);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kSeamedWaitLimit / 2));
    // When bytes end the wait the number of asks depends on when they arrive, so it is checked
    // only for the silent cases: 5 busy asks give 6.
    if (c.ready == 0) {
      // Busy asks again each millisecond, then one silent ask ends the wait.
      EXPECT_EQ(seam->asks.load(), c.busyAsks + 1);
    }
  }
}

TEST(WinsockPeerSeam, OnlyAWaitForInputOnASeamedConnectionAsks)
{
  auto seam = std::make_shared<ScriptedPeerSeam>();
  seam->then = PeerFarEnd::Unknown;
  SeamedConnection link(seam);
  // Unknown: the time-out is waited out.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(link.Poll(3), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3));
  // One Unknown is enough: the rest of the time-out passes without another ask.
  EXPECT_EQ(seam->asks.load(), 1);

  // An at-once look, a wait for output and the other end's wait never ask.
  seam->asks = 0;
  EXPECT_EQ(link.Poll(0), 0);
  // A fresh connection has room to send, so this is ready at once.
  WSAPOLLFD writable{link.client, POLLOUT, 0};
  EXPECT_EQ(WSAPoll(&writable, 1, 1000), 1);
  WSAPOLLFD other{link.server, POLLIN, 0};
  EXPECT_EQ(WSAPoll(&other, 1, 1), 0);
  EXPECT_EQ(seam->asks.load(), 0);

  // Removed: no more asks.
  platform::net::SetSocketPeerSeam(link.port, nullptr);
  EXPECT_EQ(link.Poll(1), 0);
  EXPECT_EQ(seam->asks.load(), 0);
}

// A client that waits through another library's loop asks where its peer stands directly.
TEST(WinsockPeerSeam, ThePeerOfAConnectedSocketAnswersForItsPort)
{
  auto seam = std::make_shared<ScriptedPeerSeam>();
  seam->busyAsks = 1;
  SeamedConnection link(seam);
  // The qualified name is the library's function; the bare one is this file's alias for the answer
  // type. Each call is one ask, so with `busyAsks` 1 the first says Busy and the second Silent.
  EXPECT_EQ(platform::net::PeerFarEnd(link.client), PeerFarEnd::Busy);
  EXPECT_EQ(platform::net::PeerFarEnd(link.client), PeerFarEnd::Silent);
  // The accepted end's peer is the client's own port, which has no seam.
  EXPECT_EQ(platform::net::PeerFarEnd(link.server), PeerFarEnd::Unknown);
  EXPECT_EQ(platform::net::PeerFarEnd(INVALID_SOCKET), PeerFarEnd::Unknown);
  // Only the two client calls reached the seam.
  EXPECT_EQ(seam->asks.load(), 2);
  platform::net::SetSocketPeerSeam(link.port, nullptr);
  EXPECT_EQ(platform::net::PeerFarEnd(link.client), PeerFarEnd::Unknown);
}
