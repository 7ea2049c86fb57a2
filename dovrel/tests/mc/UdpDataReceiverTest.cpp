// The deployment manager's UDP receiver: a stop ends its wait for datagrams at once, however long
// that wait may be, and the receiver started again receives as before.
#include "dovrel/mc/UdpDataReceiver.h"

#include "platform/net/Winsock.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <vector>

namespace {

using namespace std::chrono_literals;

void SendTo(std::uint16_t port, std::size_t size)
{
  const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  ASSERT_NE(s, INVALID_SOCKET);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(port);
  const std::vector<char> datagram(size, '\x01');
  EXPECT_EQ(sendto(s, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
            static_cast<ssize_t>(size));
  closesocket(s);
}

TEST(UdpDataReceiver, AStopEndsTheWaitAtOnceAndAStartedReceiverReceivesAgain)
{
  std::atomic<int> handled{0};
  // Each wait for a datagram may last 20 s; a stop must not wait that out.
  mc::UdpDataReceiver receiver([&](const std::uint8_t*, std::size_t) { ++handled; }, 20000);
  receiver.SetLocalPort(0);
  for (int run = 1; run <= 2; ++run) {
    ASSERT_TRUE(receiver.Start());
    SendTo(receiver.BoundPort(), mc::UdpDataReceiver::kMinimumDatagram);
    ASSERT_TRUE(testsupport::WaitForNotified([&] { return handled.load() == run; }, 10s));
    const auto before = std::chrono::steady_clock::now();
    receiver.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 10s) << "run " << run;
    EXPECT_EQ(receiver.BoundPort(), 0);
  }
  // The datagram that woke the thread is not one the dispatcher sees.
  EXPECT_EQ(handled.load(), 2);
}

} // namespace
