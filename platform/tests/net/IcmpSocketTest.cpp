#include "platform/net/IcmpSocket.h"

#include "platform/net/Winsock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using platform::net::OpenIcmpSocket;

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;

// An echo request with the Internet checksum.
std::vector<std::uint8_t> EchoRequest(std::uint16_t id, std::uint16_t sequence)
{
  std::vector<std::uint8_t> m(16, 0x45);
  m[0] = 8;
  m[1] = 0;
  m[2] = m[3] = 0;
  std::memcpy(&m[4], &id, 2);
  std::memcpy(&m[6], &sequence, 2);
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < m.size(); i += 2)
    sum += static_cast<std::uint32_t>(m[i] | (m[i + 1] << 8));
  while (sum >> 16)
    sum = (sum & 0xFFFF) + (sum >> 16);
  const std::uint16_t check = static_cast<std::uint16_t>(~sum);
  std::memcpy(&m[2], &check, 2);
  return m;
}

// An identifier no other test uses while this one runs, in this process or another (a test
// program may run twice at once, and identifiers made from process ids of programs started
// together meet): the port of a UDP socket the system hands this object, held while it lives.
class ClaimedIdentifier {
public:
  ClaimedIdentifier()
  {
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &length) == 0)
      m_id = ntohs(a.sin_port);
    EXPECT_NE(m_id, 0) << "no port to claim an identifier by";
  }
  ~ClaimedIdentifier()
  {
    if (m_fd >= 0)
      ::close(m_fd);
  }
  ClaimedIdentifier(const ClaimedIdentifier&) = delete;
  ClaimedIdentifier& operator=(const ClaimedIdentifier&) = delete;
  operator std::uint16_t() const { return m_id; }

private:
  int m_fd = -1;
  std::uint16_t m_id = 0;
};

} // namespace

TEST(IcmpSocket, LoopbackAnswersWithAnIpv4HeaderInFront)
{
  const ClaimedIdentifier id;
  auto socket = OpenIcmpSocket(id);
  if (!socket)
    GTEST_SKIP() << "this process may open no ICMP socket (no raw-socket right, and its group is outside "
                    "net.ipv4.ping_group_range)";
  ASSERT_TRUE(socket->SetReceiveTimeout(5000));
  ASSERT_TRUE(socket->SetSendTimeout(1000));
  const auto request = EchoRequest(id, 7);
  ASSERT_EQ(socket->SendTo(request.data(), static_cast<int>(request.size()), kLoopback),
            static_cast<int>(request.size()));
  std::uint8_t buffer[1024];
  std::uint32_t from = 0;
  int n = 0;
  n = socket->ReceiveFrom(buffer, sizeof(buffer), from);
  ASSERT_GT(n, 0) << WSAGetLastError();
  std::uint16_t gotId, gotSequence;
  std::memcpy(&gotId, buffer + 24, 2);
  std::memcpy(&gotSequence, buffer + 26, 2);
  EXPECT_EQ(gotId, id);
  EXPECT_EQ(gotSequence, 7);
  EXPECT_EQ(buffer[0], 0x45);
  EXPECT_EQ(n, 20 + 16);
  EXPECT_EQ(buffer[9], IPPROTO_ICMP);
  EXPECT_EQ(buffer[20], 0) << "an echo reply, never our own request";
  EXPECT_EQ(from, kLoopback);
}

TEST(IcmpSocket, RepliesToOtherIdentifiersDoNotArrive)
{
  const ClaimedIdentifier mine, other;
  auto sender = OpenIcmpSocket(other);
  auto listener = OpenIcmpSocket(mine);
  if (!sender || !listener)
    GTEST_SKIP() << "this process may open no ICMP socket";
  // The kernel hands an echo reply to the sockets of its identifier as it arrives: once the
  // sender holds its reply, one meant for the listener would be queued already, so the
  // listener's look needs no real wait.
  ASSERT_TRUE(listener->SetReceiveTimeout(1));
  ASSERT_TRUE(sender->SetReceiveTimeout(5000));
  const auto request = EchoRequest(other, 1);
  ASSERT_GT(sender->SendTo(request.data(), static_cast<int>(request.size()), kLoopback), 0);
  std::uint8_t buffer[256];
  std::uint32_t from;
  EXPECT_GT(sender->ReceiveFrom(buffer, sizeof(buffer), from), 0) << "the sender has its reply";
  EXPECT_EQ(listener->ReceiveFrom(buffer, sizeof(buffer), from), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT) << "the reply was for another identifier";
}

TEST(IcmpSocket, CloseEndsAWaitingReceiveAtOnce)
{
  const ClaimedIdentifier id;
  auto socket = OpenIcmpSocket(id);
  if (!socket)
    GTEST_SKIP() << "this process may open no ICMP socket";
  ASSERT_TRUE(socket->SetReceiveTimeout(0)); // wait for good
  int result = 0;
  int error = 0;
  std::thread waiter([&] {
    std::uint8_t buffer[64];
    std::uint32_t from;
    result = socket->ReceiveFrom(buffer, sizeof(buffer), from);
    error = WSAGetLastError();
  });
  socket->Close();
  waiter.join();
  EXPECT_EQ(result, SOCKET_ERROR);
  EXPECT_EQ(error, WSAEINTR);
}

TEST(IcmpSocket, ReceiveTimesOut)
{
  const ClaimedIdentifier id;
  auto socket = OpenIcmpSocket(id);
  if (!socket)
    GTEST_SKIP() << "this process may open no ICMP socket";
  ASSERT_TRUE(socket->SetReceiveTimeout(3));
  EXPECT_FALSE(socket->SetSendTimeout(-1));
  std::uint8_t buffer[64];
  std::uint32_t from;
  EXPECT_EQ(socket->ReceiveFrom(buffer, sizeof(buffer), from), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
}
