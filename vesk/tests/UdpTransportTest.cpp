// The UDP transport on 127.0.0.1 against peers of the test: ports, server rotation, the silent
// main socket, group sends and the peer table on received datagrams.
#include "testsupport/WaitFor.h"
#include "vesk/protocol/UdpIpv4.h"
#include "vesk/tests/support/EngineHarness.h"
#include "vesk/tests/support/SitePeer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace qelv_vesk;
using namespace vesk_test;

namespace {

// Counts the transport's calls and lets the test wait for them.
class TransportEvents : public IProtocolTransportCallback {
public:
  void OnTransportState(int code) override
  {
    std::lock_guard<std::mutex> guard(m_lock);
    (code == 1 ? m_queued : m_changes)++;
    m_changed.notify_all();
  }
  bool WaitChanges(unsigned n, int timeoutMs = 5000)
  {
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return m_changes >= n; });
  }
  bool WaitQueued(unsigned n, int timeoutMs = 5000)
  {
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return m_queued >= n; });
  }
  unsigned Changes()
  {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_changes;
  }
  unsigned Queued()
  {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_queued;
  }

private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  unsigned m_changes = 0;
  unsigned m_queued = 0;
};

// A socket holding a loopback port.
class HeldPort {
public:
  explicit HeldPort(std::uint16_t port)
  {
    m_socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_ok = ::bind(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
  }
  ~HeldPort() { ::close(m_socket); }
  bool ok() const { return m_ok; }

private:
  int m_socket;
  bool m_ok;
};

// A member of a multicast group, joined on lo.
class GroupMember {
public:
  GroupMember(std::uint32_t group, std::uint16_t port)
  {
    m_socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    int yes = 1;
    ::setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(group);
    m_ok = ::bind(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    ip_mreq m{};
    m.imr_multiaddr.s_addr = htonl(group);
    m.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
    m_ok = m_ok && ::setsockopt(m_socket, IPPROTO_IP, IP_ADD_MEMBERSHIP, &m, sizeof(m)) == 0;
  }
  ~GroupMember() { ::close(m_socket); }
  bool ok() const { return m_ok; }
  // Bytes of the next datagram, or -1 after the time-out.
  int Receive(int timeoutMs = 5000)
  {
    pollfd p{m_socket, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0)
      return -1;
    char bytes[2048];
    return static_cast<int>(::recv(m_socket, bytes, sizeof(bytes), 0));
  }

private:
  int m_socket;
  bool m_ok;
};

// Sends a datagram to a group from 127.0.0.1.
void SendToGroup(std::uint32_t group, std::uint16_t port)
{
  int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  in_addr from{};
  from.s_addr = htonl(INADDR_LOOPBACK);
  ::setsockopt(s, IPPROTO_IP, IP_MULTICAST_IF, &from, sizeof(from));
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(group);
  const char bytes[12] = {};
  ::sendto(s, bytes, sizeof(bytes), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
  ::close(s);
}

std::unique_ptr<PacketBuffer> Datagram(std::int32_t peerId, std::vector<std::uint8_t> bytes)
{
  auto b = std::make_unique<PacketBuffer>();
  b->peerId = peerId;
  b->length = static_cast<std::uint16_t>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), b->data);
  return b;
}

// Group address for a test, varied by process so parallel runs do not meet.
std::uint32_t TestGroup()
{
  return 0xEFFF0000u | static_cast<std::uint32_t>((::getpid() % 250) + 1) << 8 | 77u;
}

struct TransportUnderTest {
  ManualClock clock;
  TransportEvents events;
  std::unique_ptr<CUdpIpv4> transport;
  std::uint16_t basePort;

  explicit TransportUnderTest(std::uint16_t base = FreeUdpPort(), unsigned portsToTry = 250,
                              std::size_t queueLimit = UdpTransportSettings{}.receiveQueueLimit,
                              std::uint32_t pollInterval = 10)
      : basePort(base)
  {
    UdpTransportSettings s;
    s.basePort = base;
    s.portsToTry = portsToTry;
    s.receiveQueueLimit = queueLimit;
    s.pollInterval = pollInterval;
    s.retryPause = 10;
    s.clock = clock.Function();
    transport = std::make_unique<CUdpIpv4>(s);
    transport->SetCallback(&events);
  }
  ~TransportUnderTest() { transport->Close(); }
  bool OpenOn(std::vector<ServerEndpoint> servers)
  {
    const unsigned before = events.Changes();
    transport->Open(servers);
    return events.WaitChanges(before + 1) && transport->IsOpen();
  }
  PacketBuffer* Next(unsigned queuedBefore)
  {
    if (!events.WaitQueued(queuedBefore + 1))
      return nullptr;
    PacketBuffer* b = nullptr;
    return transport->Dequeue(b) ? b : nullptr;
  }
};

} // namespace

TEST(UdpTransport, OpensOnLoopbackAndExchangesDatagramsWithTheServer)
{
  SitePeer server;
  TransportUnderTest t;
  ASSERT_TRUE(t.OpenOn({{"127.0.0.1", server.Port(), 0}}));
  bool open = false;
  std::string text;
  std::uint8_t instance = 0;
  t.transport->GetState(open, text, instance);
  EXPECT_TRUE(open);
  EXPECT_EQ(text, "00:00:00:00:00:00"); // the loopback adapter's hardware address
  EXPECT_EQ(instance, t.transport->GetBoundPort() - t.basePort + 1);
  EXPECT_EQ(t.transport->GetServerHost(), "127.0.0.1");
  std::string serverText;
  t.transport->GetPeerText(serverText, -2);
  EXPECT_EQ(serverText, server.AddressText());

  // A bare 3-byte header leaves as 12 bytes.
  auto out = Datagram(-2, {0, 0, 0});
  ASSERT_TRUE(t.transport->Send(out.get()));
  PeerDatagram d;
  ASSERT_TRUE(server.Receive(d));
  EXPECT_EQ(d.size, 12u);
  EXPECT_TRUE(d.items.empty());
  EXPECT_EQ(d.fromPort, t.transport->GetBoundPort());

  // The server's answer arrives as peer -2 with its address text.
  const unsigned before = t.events.Queued();
  server.Send(d.fromPort, 0, 0, 9, {PeerItem{17, false, {}}});
  std::unique_ptr<PacketBuffer> in(t.Next(before));
  ASSERT_TRUE(in);
  EXPECT_EQ(in->peerId, -2);
  EXPECT_STREQ(in->peerText, server.AddressText().c_str());
  EXPECT_EQ(in->length, 7u);
  EXPECT_EQ(in->data[2], 9);

  // Nothing goes to an id without an address.
  auto nowhere = Datagram(55, {0, 0, 0});
  EXPECT_FALSE(t.transport->Send(nowhere.get()));
}

TEST(UdpTransport, UsedPortsGiveTheNextPortAndInstance)
{
  std::unique_ptr<HeldPort> first, second;
  std::uint16_t base = 0;
  for (int attempt = 0; attempt < 20 && !base; ++attempt) {
    const std::uint16_t p = FreeUdpPort();
    first = std::make_unique<HeldPort>(p);
    second = std::make_unique<HeldPort>(static_cast<std::uint16_t>(p + 1));
    if (first->ok() && second->ok())
      base = p;
  }
  ASSERT_NE(base, 0);
  SitePeer server;
  TransportUnderTest t(base);
  ASSERT_TRUE(t.OpenOn({{"127.0.0.1", server.Port(), 0}}));
  bool open = false;
  std::string text;
  std::uint8_t instance = 0;
  t.transport->GetState(open, text, instance);
  // Base and base + 1 are held; the next free port is at least base + 2 (normally exactly).
  EXPECT_GE(instance, 3);
  EXPECT_EQ(t.transport->GetBoundPort(), base + instance - 1);
}

TEST(UdpTransport, UnresolvableServerIsSkippedAndRefreshRotates)
{
  SitePeer a("127.0.0.1"), b("127.0.0.2");
  TransportUnderTest t;
  // 0.0.0.0 resolves to address 0, which no server can have.
  ASSERT_TRUE(t.OpenOn({{"0.0.0.0", 1, 0}, {"127.0.0.1", a.Port(), 0}, {"127.0.0.2", b.Port(), 0}}));
  EXPECT_EQ(t.transport->GetServerHost(), "127.0.0.1");
  auto out = Datagram(-2, {0, 0, 0});
  PeerDatagram d;
  ASSERT_TRUE(t.transport->Send(out.get()));
  EXPECT_TRUE(a.Receive(d));

  t.transport->Refresh();
  EXPECT_EQ(t.transport->GetServerHost(), "127.0.0.2");
  EXPECT_EQ(t.transport->GetServerPort(), b.Port());
  ASSERT_TRUE(t.transport->Send(out.get()));
  EXPECT_TRUE(b.Receive(d));

  t.transport->Refresh(); // wraps past the unresolvable entry
  EXPECT_EQ(t.transport->GetServerHost(), "127.0.0.1");
  // Each change of server address reopens the main socket.
  EXPECT_EQ(t.transport->GetMainSocketOpenCount(), 3u);
}

TEST(UdpTransport, NewListWithTheCurrentServerKeepsTheSocketsAndMovesTheRotation)
{
  SitePeer a("127.0.0.1"), b("127.0.0.2");
  TransportUnderTest t;
  ASSERT_TRUE(t.OpenOn({{"127.0.0.1", a.Port(), 0}}));
  const std::uint16_t bound = t.transport->GetBoundPort();
  t.transport->Open({{"127.0.0.2", b.Port(), 0}, {"127.0.0.1", a.Port(), 0}});
  // Two receive passes that each queue a datagram: the second began after the list was given.
  for (int pass = 0; pass < 2; ++pass) {
    const unsigned queued = t.events.Queued();
    a.Send(bound, 0, 0, 0, {});
    ASSERT_TRUE(t.events.WaitQueued(queued + 1));
  }
  EXPECT_EQ(t.transport->GetMainSocketOpenCount(), 1u);
  EXPECT_EQ(t.transport->GetServerHost(), "127.0.0.1");
  // The rotation stands on the current server's entry, so the next search finds it first...
  t.transport->Refresh();
  EXPECT_EQ(t.transport->GetServerHost(), "127.0.0.1");
  EXPECT_EQ(t.transport->GetMainSocketOpenCount(), 1u);
  // ... and the one after moves on to the other server.
  t.transport->Refresh();
  EXPECT_EQ(t.transport->GetServerHost(), "127.0.0.2");
}

TEST(UdpTransport, NewListWithoutTheCurrentServerStartsOverOnNewSockets)
{
  SitePeer a("127.0.0.1"), b("127.0.0.2");
  // The base port is held while the transport opens, so it binds above it, and released before
  // the new list. Another process may take it in between: the new sockets then bind above it
  // again, which shows nothing, and the scenario starts over on a fresh base port.
  std::unique_ptr<TransportUnderTest> t;
  std::uint16_t base = 0;
  for (int attempt = 0; attempt < 20 && !t; ++attempt) {
    base = FreeUdpPort();
    auto held = std::make_unique<HeldPort>(base);
    if (!held->ok())
      continue;
    auto tried = std::make_unique<TransportUnderTest>(base);
    ASSERT_TRUE(tried->OpenOn({{"127.0.0.2", b.Port(), 0}}));
    ASSERT_GT(tried->transport->GetBoundPort(), base);
    held.reset();
    const unsigned changes = tried->events.Changes();
    tried->transport->Open({{"127.0.0.1", a.Port(), 0}});
    // The new main socket is counted when it is bound, and its state change is posted in the
    // same hold of the transport's lock.
    ASSERT_TRUE(testsupport::WaitFor([&] { return tried->transport->GetMainSocketOpenCount() == 2u; },
                                     std::chrono::milliseconds(5000)));
    if (tried->transport->GetBoundPort() != base)
      continue;
    // The new list is applied on new sockets, which got the base port: the instance changes.
    ASSERT_TRUE(tried->events.WaitChanges(changes + 1));
    t = std::move(tried);
  }
  ASSERT_TRUE(t) << "the released base port was taken by another process in every attempt";
  bool open = false;
  std::string text;
  std::uint8_t instance = 0;
  t->transport->GetState(open, text, instance);
  EXPECT_TRUE(open);
  EXPECT_EQ(instance, 1);
  EXPECT_EQ(t->transport->GetServerHost(), "127.0.0.1");
  EXPECT_EQ(t->transport->GetMainSocketOpenCount(), 2u);
}

TEST(UdpTransport, MainSocketSilentForAMinuteIsReopened)
{
  SitePeer server;
  TransportUnderTest t;
  const std::uint32_t group = TestGroup();
  ASSERT_TRUE(t.OpenOn({{"127.0.0.1", server.Port(), group}}));
  const std::uint16_t groupPort = static_cast<std::uint16_t>(server.Port() - 1);

  // Traffic on the group socket alone keeps the main socket while it is not yet silent.
  unsigned queued = t.events.Queued();
  SendToGroup(group, groupPort);
  ASSERT_TRUE(t.events.WaitQueued(queued + 1));
  EXPECT_EQ(t.transport->GetMainSocketOpenCount(), 1u);

  t.clock.Advance(59999);
  queued = t.events.Queued();
  SendToGroup(group, groupPort);
  ASSERT_TRUE(t.events.WaitQueued(queued + 1));
  EXPECT_EQ(t.transport->GetMainSocketOpenCount(), 1u);

  t.clock.Advance(1);
  queued = t.events.Queued();
  SendToGroup(group, groupPort);
  ASSERT_TRUE(t.events.WaitQueued(queued + 1));
  EXPECT_EQ(t.transport->GetMainSocketOpenCount(), 2u);
  EXPECT_TRUE(t.transport->IsOpen());
  // The reopened socket works.
  auto out = Datagram(-2, {0, 0, 0});
  EXPECT_TRUE(t.transport->Send(out.get()));
  PeerDatagram d;
  EXPECT_TRUE(server.Receive(d));
}

TEST(UdpTransport, SendsToAllPeersReachTheGroupOrTheRecentlyAddressed)
{
  SitePeer server, recent;
  {
    // With a group: the group hears it.
    TransportUnderTest t;
    const std::uint32_t group = TestGroup();
    ASSERT_TRUE(t.OpenOn({{"127.0.0.1", server.Port(), group}}));
    GroupMember member(group, static_cast<std::uint16_t>(t.transport->GetBoundPort() - 1));
    ASSERT_TRUE(member.ok());
    auto all = Datagram(-1, {0, 0, 0, 0x00, 0x11, 0x00, 0x00});
    EXPECT_TRUE(t.transport->Send(all.get()));
    EXPECT_EQ(member.Receive(), 12);
  }
  {
    // Without a group: every address unicast to in the last minute gets it; after a minute
    // the address is forgotten.
    TransportUnderTest t;
    ASSERT_TRUE(t.OpenOn({{"127.0.0.1", server.Port(), 0}}));
    t.transport->AddUpdatePeer(7, recent.AddressText().c_str());
    auto one = Datagram(7, {0, 0, 0});
    ASSERT_TRUE(t.transport->Send(one.get()));
    PeerDatagram d;
    ASSERT_TRUE(recent.Receive(d));
    auto all = Datagram(-1, {0, 0, 0});
    EXPECT_FALSE(t.transport->Send(all.get())); // no group send was made
    EXPECT_TRUE(recent.Receive(d));
    t.clock.Advance(60000);
    t.transport->Send(all.get());
    // Loopback delivery is done when sendto returns, so nothing waiting means nothing sent.
    EXPECT_FALSE(recent.TryReceive(d)) << "an address a minute old is not addressed any more";
  }
}

TEST(UdpTransport, AddUpdatePeerMapsSendersToIdsAndRemovePeerBackToZero)
{
  SitePeer server, other;
  TransportUnderTest t;
  ASSERT_TRUE(t.OpenOn({{"127.0.0.1", server.Port(), 0}}));
  const std::uint16_t port = t.transport->GetBoundPort();

  t.transport->AddUpdatePeer(7, other.AddressText().c_str());
  unsigned queued = t.events.Queued();
  other.Send(port, 0, 0, 0, {});
  std::unique_ptr<PacketBuffer> in(t.Next(queued));
  ASSERT_TRUE(in);
  EXPECT_EQ(in->peerId, 7);

  t.transport->RemovePeer(7);
  queued = t.events.Queued();
  other.Send(port, 0, 0, 0, {});
  in.reset(t.Next(queued));
  ASSERT_TRUE(in);
  EXPECT_EQ(in->peerId, 0);
  EXPECT_STREQ(in->peerText, other.AddressText().c_str());
}

TEST(UdpTransport, CloseReportsTheTransportClosed)
{
  SitePeer server;
  TransportUnderTest t;
  ASSERT_TRUE(t.OpenOn({{"127.0.0.1", server.Port(), 0}}));
  t.transport->Close();
  EXPECT_FALSE(t.transport->IsOpen());
  EXPECT_EQ(t.transport->GetBoundPort(), 0);
  // Opening again works.
  ASSERT_TRUE(t.OpenOn({{"127.0.0.1", server.Port(), 0}}));
}

// A close does not wait for the receive thread's poll to time out: with a poll of a minute it
// returns at once.
TEST(UdpTransport, CloseEndsTheReceiveThreadsWaitAtOnce)
{
  SitePeer server;
  TransportUnderTest t(FreeUdpPort(), 250, UdpTransportSettings{}.receiveQueueLimit, 60000);
  ASSERT_TRUE(t.OpenOn({{"127.0.0.1", server.Port(), 0}}));
  const auto start = std::chrono::steady_clock::now();
  t.transport->Close();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_FALSE(t.transport->IsOpen());
  ASSERT_TRUE(t.OpenOn({{"127.0.0.1", server.Port(), 0}}));
}

// A peer sending datagrams longer than the 1536-byte area: each is counted and dropped whole,
// none reaches the queue cut short, and the socket goes on receiving.
TEST(UdpTransport, DatagramLongerThanTheAreaIsCountedAndDroppedWhole)
{
  SitePeer server, hostile;
  TransportUnderTest t;
  ASSERT_TRUE(t.OpenOn({{"127.0.0.1", server.Port(), 0}}));
  const std::uint16_t port = t.transport->GetBoundPort();
  for (const std::size_t size : {std::size_t{kDatagramArea} + 1, std::size_t{4000}, std::size_t{65000}})
    hostile.SendRaw(port, std::vector<std::uint8_t>(size, 0x41));
  // The largest datagram that fits arrives whole, after the long ones (one sender: in order).
  std::vector<std::uint8_t> largest(kDatagramArea, 0);
  largest.back() = 0x5A;
  const unsigned queued = t.events.Queued();
  hostile.SendRaw(port, largest);
  std::unique_ptr<PacketBuffer> in(t.Next(queued));
  ASSERT_TRUE(in);
  EXPECT_EQ(in->length, kDatagramArea);
  EXPECT_EQ(in->data[kDatagramArea - 1], 0x5A);
  EXPECT_STREQ(in->peerText, hostile.AddressText().c_str());
  PacketBuffer* more = nullptr;
  EXPECT_FALSE(t.transport->Dequeue(more)) << "nothing of the long ones was queued";
  EXPECT_EQ(t.transport->GetReceiveDrops().oversize, 3u);
  EXPECT_EQ(t.transport->GetReceiveDrops().queueFull, 0u);
  EXPECT_TRUE(t.transport->IsOpen());
}

// A peer flooding a transport whose engine does not dequeue: the queue keeps the first
// datagrams in their order and drops (and counts) the newer ones; the allocator's figures rise
// by no more than the queue's bound; once dequeued, datagrams arrive again.
TEST(UdpTransport, FullReceiveQueueDropsTheNewestWithinBoundedMemory)
{
  constexpr std::size_t kLimit = 16;
  constexpr unsigned kBatch = 100; // fits the socket's receive buffer while the thread catches up
  constexpr unsigned kBatches = 30;
  SitePeer server, flood;
  TransportUnderTest t(FreeUdpPort(), 250, kLimit);
  ASSERT_TRUE(t.OpenOn({{"127.0.0.1", server.Port(), 0}}));
  const std::uint16_t port = t.transport->GetBoundPort();
  const std::size_t before = mallinfo2().uordblks;
  for (unsigned b = 0; b < kBatches; ++b) {
    for (unsigned i = 0; i < kBatch; ++i) {
      const unsigned n = b * kBatch + i;
      flood.SendRaw(port, {0, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), 0, 0, 0, 0});
    }
    const std::uint64_t dropped = (b + 1) * kBatch - kLimit;
    ASSERT_TRUE(testsupport::WaitFor([&] { return t.transport->GetReceiveDrops().queueFull == dropped; },
                                     std::chrono::seconds(10), std::chrono::milliseconds(1)))
        << "batch " << b << ": " << t.transport->GetReceiveDrops().queueFull << " dropped";
  }
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // Unbounded, the 3000 buffers would hold about 4.9 MB.
  const std::size_t rise = mallinfo2().uordblks - std::min(before, mallinfo2().uordblks);
  EXPECT_LT(rise, std::size_t{256} << 10) << "bytes held after the flood";
#endif
  for (unsigned n = 0; n < kLimit; ++n) {
    PacketBuffer* raw = nullptr;
    ASSERT_TRUE(t.transport->Dequeue(raw));
    std::unique_ptr<PacketBuffer> in(raw);
    EXPECT_EQ(in->data[1] | in->data[2] << 8, static_cast<int>(n)) << "the oldest are kept, in order";
  }
  PacketBuffer* more = nullptr;
  EXPECT_FALSE(t.transport->Dequeue(more));
  EXPECT_EQ(t.transport->GetReceiveDrops().oversize, 0u);
  const unsigned queued = t.events.Queued();
  server.Send(port, 0, 0, 9, {});
  std::unique_ptr<PacketBuffer> in(t.Next(queued));
  ASSERT_TRUE(in);
  EXPECT_EQ(in->peerId, -2);
}
