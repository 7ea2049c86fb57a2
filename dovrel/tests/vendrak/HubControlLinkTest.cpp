#include "dovrel/vendrak/HubControlLink.h"
#include "platform/net/Winsock.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <fstream>
#include <linux/sockios.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using vendrak::HubControlLink;

namespace {

// A control port on 127.0.0.1 that accepts connections and answers only when told.
class LoopbackPort {
public:
  LoopbackPort()
  {
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_listener, 8);
    socklen_t size = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
    m_port = ntohs(address.sin_port);
  }
  ~LoopbackPort()
  {
    for (int s : m_accepted)
      ::close(s);
    ::close(m_listener);
  }

  std::uint16_t Port() const { return m_port; }
  static std::uint32_t Address() { return htonl(INADDR_LOOPBACK); }

  // Takes the next waiting connection, if one comes within `waitMs`.
  bool Accept(int waitMs = 1000)
  {
    WSAPOLLFD fd{m_listener, POLLIN, 0};
    if (WSAPoll(&fd, 1, waitMs) != 1)
      return false;
    m_accepted.push_back(::accept(m_listener, nullptr, nullptr));
    return true;
  }
  std::size_t Accepted() const { return m_accepted.size(); }
  void Write(const std::string& bytes) { ::send(m_accepted.back(), bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  // Bytes written to the last connection that its other end has not taken in yet.
  int Unacknowledged() const
  {
    int queued = -1;
    ::ioctl(m_accepted.back(), SIOCOUTQ, &queued);
    return queued;
  }
  void CloseLast() { ::shutdown(m_accepted.back(), SHUT_RDWR); }

private:
  int m_listener = -1;
  std::uint16_t m_port = 0;
  std::vector<int> m_accepted;
};

// A control port on 127.0.0.1 whose queue of connections waiting to be taken is full: the
// system drops further connection requests to it, so an attempt stays in progress, as one to a
// hub that does not answer, until the link gives it up.
class FullPort {
public:
  FullPort()
  {
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // A queue of none but the one connection it always holds, which the filler takes.
    ::listen(m_listener, 0);
    socklen_t size = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
    m_port = ntohs(address.sin_port);
    m_filler = ::socket(AF_INET, SOCK_STREAM, 0);
    m_filled = ::connect(m_filler, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~FullPort()
  {
    ::close(m_filler);
    ::close(m_listener);
  }

  std::uint16_t Port() const { return m_port; }
  bool Filled() const { return m_filled; }
  // The connection attempts to this port still waiting for its answer, as the system lists
  // its sockets.
  int AttemptsInProgress() const
  {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line); // the column names
    char remote[32];
    std::snprintf(remote, sizeof remote, "0100007F:%04X", m_port);
    int attempts = 0;
    while (std::getline(table, line)) {
      std::istringstream fields(line);
      std::string slot, local, peer, state;
      fields >> slot >> local >> peer >> state;
      attempts += peer == remote && state == "02"; // SYN_SENT
    }
    return attempts;
  }

private:
  int m_listener = -1;
  int m_filler = -1;
  bool m_filled = false;
  std::uint16_t m_port = 0;
};

std::uint16_t TcpPortThatRefuses()
{
  LoopbackPort gone;
  return gone.Port();
}

struct Clock {
  std::int64_t now = 1000;
  HubControlLink::SecondsClock Fn()
  {
    return [this] { return now; };
  }
};

// A receive without a wait of its own (a missed reply) ends after 2 ms: the misses the tests count
// are quiet receives that run out, and the peer never answers them.
HubControlLink::Settings Quick()
{
  HubControlLink::Settings settings;
  settings.defaultReceiveMs = 2;
  return settings;
}

bool SendText(HubControlLink& link, const std::string& text)
{
  std::size_t sent = 0;
  return link.Send(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), sent, false) && sent == text.size();
}

std::string ReceiveText(HubControlLink& link, int waitMs)
{
  std::uint8_t buffer[1200];
  std::size_t received = 0;
  if (!link.Receive(buffer, sizeof buffer, received, waitMs))
    return {};
  return std::string(reinterpret_cast<const char*>(buffer), received);
}

// Connected link to `port`, with the peer's side accepted.
void Connected(HubControlLink& link, LoopbackPort& port)
{
  link.Open(LoopbackPort::Address(), port.Port());
  ASSERT_TRUE(port.Accept());
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return link.IsConnected(); }, std::chrono::seconds(5)));
}

class HubControlLinkTest : public testing::Test {
protected:
  LoopbackPort port;
  Clock clock;
  HubControlLink link{Quick(), clock.Fn()};
};

} // namespace

TEST_F(HubControlLinkTest, AttemptsAreAtLeastTheIntervalApart)
{
  Connected(link, port);
  link.Close();
  clock.now += 1;
  EXPECT_FALSE(link.IsConnected());
  clock.now += 1;
  EXPECT_FALSE(link.IsConnected());
  EXPECT_FALSE(port.Accept(0)); // nothing was attempted
  EXPECT_EQ(port.Accepted(), 1u);
  clock.now += 3;
  EXPECT_FALSE(link.IsConnected()); // starts the second attempt
  ASSERT_TRUE(port.Accept());
  EXPECT_TRUE(testsupport::WaitForQuickly([&] { return link.IsConnected(); }, std::chrono::seconds(5)));
}

TEST_F(HubControlLinkTest, ClockSetBackSpacesTheNextAttemptFromNow)
{
  // The machine's clock set back by an hour (from the receiver's time, say) after an attempt:
  // the next one comes an interval later, not an hour and an interval later.
  Connected(link, port);
  link.Close();
  clock.now -= 3600;
  EXPECT_FALSE(link.IsConnected());
  clock.now += 4;
  EXPECT_FALSE(link.IsConnected());
  EXPECT_FALSE(port.Accept(0)); // still within the interval
  clock.now += 1;
  EXPECT_FALSE(link.IsConnected()); // starts the second attempt
  ASSERT_TRUE(port.Accept());
  EXPECT_TRUE(testsupport::WaitForQuickly([&] { return link.IsConnected(); }, std::chrono::seconds(5)));
}

TEST(HubControlLink, AnAttemptTheHubNeverAnswersIsGivenUpPastTheIntervalFromTheClocksNewTime)
{
  // An attempt in progress is given up once the connect interval has passed, and the next one
  // made; with the machine's clock set back by an hour during the attempt (from the receiver's
  // time, say), the interval counts from the clock's new time, not from an hour ahead of it.
  struct Case {
    std::int64_t setBack;
    const char* what;
  };
  const Case cases[] = {{0, "a steady clock"}, {3600, "the clock set back an hour during the attempt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FullPort port;
    ASSERT_TRUE(port.Filled());
    Clock clock;
    clock.now = 1'700'000'000;
    HubControlLink::Settings settings = Quick();
    settings.connectCheckMs = 0;
    HubControlLink link(settings, clock.Fn());
    link.Open(LoopbackPort::Address(), port.Port());
    ASSERT_EQ(port.AttemptsInProgress(), 1);
    clock.now -= c.setBack;
    EXPECT_FALSE(link.IsConnected());
    clock.now += 5;
    EXPECT_FALSE(link.IsConnected());
    EXPECT_EQ(port.AttemptsInProgress(), 1) << "5 s on: still waiting";
    clock.now += 1;
    EXPECT_FALSE(link.IsConnected());
    EXPECT_EQ(port.AttemptsInProgress(), 0) << "6 s on: given up";
    EXPECT_FALSE(link.IsConnected());
    EXPECT_EQ(port.AttemptsInProgress(), 1) << "the next attempt";
  }
}

TEST_F(HubControlLinkTest, RequestAndReply)
{
  Connected(link, port);
  ASSERT_TRUE(SendText(link, "ask"));
  EXPECT_TRUE(link.IsAwaitingReply());
  port.Write("answer");
  EXPECT_EQ(ReceiveText(link, 2000), "answer");
  EXPECT_FALSE(link.IsAwaitingReply());
}

TEST_F(HubControlLinkTest, ThirdMissedReplyCloses)
{
  Connected(link, port);
  for (int miss = 1; miss <= 3; ++miss) {
    SCOPED_TRACE(miss);
    ASSERT_TRUE(SendText(link, "ask"));
    EXPECT_EQ(ReceiveText(link, 0), "");
    EXPECT_EQ(link.IsConnected(), miss < 3);
  }
  // The fourth request finds the link closed and no new attempt within the interval.
  EXPECT_FALSE(SendText(link, "ask"));
  clock.now += 5;
  EXPECT_FALSE(SendText(link, "ask"));
  EXPECT_TRUE(port.Accept());
}

TEST_F(HubControlLinkTest, WaitWithoutRequestIsNoMiss)
{
  Connected(link, port);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(ReceiveText(link, 0), "");
  EXPECT_TRUE(link.IsConnected());
}

TEST_F(HubControlLinkTest, StaleBytesAreDrainedBeforeTheNextRequest)
{
  Connected(link, port);
  // The stale bytes are what a late reply of an earlier exchange leaves; a first receive
  // without a request sees them arrive, the request's drain discards them.
  port.Write(std::string(300, 's'));
  ASSERT_TRUE(
      testsupport::WaitForQuickly([&] { return port.Unacknowledged() == 0; }, std::chrono::seconds(5)));
  ASSERT_TRUE(SendText(link, "ask"));
  port.Write("fresh");
  EXPECT_EQ(ReceiveText(link, 2000), "fresh");
}

TEST_F(HubControlLinkTest, PeerCloseClosesTheLink)
{
  Connected(link, port);
  port.CloseLast();
  EXPECT_EQ(ReceiveText(link, 2000), "");
  EXPECT_FALSE(link.IsConnected());
}

TEST_F(HubControlLinkTest, WouldBlockKeepsTheConnection)
{
  Connected(link, port);
  const std::vector<std::uint8_t> block(1 << 20, 0x55);
  std::size_t sent = 0;
  int sends = 0;
  while (link.Send(block.data(), block.size(), sent, true) && ++sends < 1000) {
  }
  EXPECT_EQ(link.GetLastError(), WSAEWOULDBLOCK);
  EXPECT_TRUE(link.IsConnected());
}

TEST(HubControlLink, RefusedConnectionIsClosed)
{
  int port = 0;
  {
    LoopbackPort gone;
    port = gone.Port();
  }
  Clock clock;
  HubControlLink link(Quick(), clock.Fn());
  link.Open(LoopbackPort::Address(), static_cast<std::uint16_t>(port));
  EXPECT_FALSE(link.IsConnected());
  EXPECT_EQ(link.GetLastError(), WSAECONNREFUSED);
}

TEST_F(HubControlLinkTest, ExchangesAndChecksFromTwoThreads)
{
  // The control thread exchanges while another thread asks for the connection; the peer
  // answers every request.
  Connected(link, port);
  std::thread asker([&] {
    for (int i = 0; i < 200; ++i) {
      (void)link.IsConnected();
      (void)link.GetLastError();
    }
  });
  int answered = 0;
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(SendText(link, "ask"));
    port.Write("ok");
    answered += ReceiveText(link, 2000) == "ok";
  }
  asker.join();
  EXPECT_EQ(answered, 20);
}

TEST_F(HubControlLinkTest, NoAttemptBeforeAnAddressIsGiven)
{
  // Asking before the address is known tries nothing, so the first real attempt is not held
  // back by the connect interval.
  EXPECT_FALSE(link.IsConnected());
  std::size_t sent = 0;
  const std::uint8_t byte = 0;
  EXPECT_FALSE(link.Send(&byte, 1, sent, false));
  EXPECT_EQ(link.GetLastError(), 0);
  link.Open(LoopbackPort::Address(), port.Port());
  ASSERT_TRUE(port.Accept());
  EXPECT_TRUE(testsupport::WaitForQuickly([&] { return link.IsConnected(); }, std::chrono::seconds(5)));
  EXPECT_TRUE(link.IsConnectedNow());
}

TEST_F(HubControlLinkTest, ANewHubIsTriedAtOnce)
{
  link.Open(LoopbackPort::Address(), TcpPortThatRefuses());
  EXPECT_FALSE(link.IsConnected());
  // Within the interval, but another port: no waiting for the interval.
  link.Open(LoopbackPort::Address(), port.Port());
  ASSERT_TRUE(port.Accept());
  EXPECT_TRUE(testsupport::WaitForQuickly([&] { return link.IsConnected(); }, std::chrono::seconds(5)));
}
