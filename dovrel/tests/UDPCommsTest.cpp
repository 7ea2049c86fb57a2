#include "dovrel/comms/UDPComms.h"

#include "dovrel/comms/UDPCommsServer.h"
#include "platform/net/Winsock.h"
#include "testsupport/ThreadIds.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace udp_tests {
namespace {

using namespace std::chrono_literals;

constexpr auto kPatience = 10s;

DWORD Address(const char* dotted)
{
  return inet_addr(dotted);
}

// A socket bound to `address` with a port from the system; `reuse` lets it share the port.
SOCKET BoundSocket(const char* address, WORD port = 0, bool reuse = false)
{
  const SOCKET s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  if (reuse)
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(port);
  local.sin_addr.s_addr = Address(address);
  if (bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

WORD PortOf(SOCKET s)
{
  sockaddr_in local{};
  socklen_t length = sizeof local;
  getsockname(s, reinterpret_cast<sockaddr*>(&local), &length);
  return ntohs(local.sin_port);
}

// A local port nobody holds at the moment, from the system.
WORD FreePort()
{
  const SOCKET s = BoundSocket("127.0.0.1");
  const WORD port = PortOf(s);
  closesocket(s);
  return port;
}

bool PortIsFree(WORD port)
{
  const SOCKET s = BoundSocket("127.0.0.1", port);
  if (s == INVALID_SOCKET)
    return false;
  closesocket(s);
  return true;
}

// A device on the loopback network at its own address.
class Peer {
public:
  explicit Peer(const char* address) : socket_(BoundSocket(address)) {}
  ~Peer() { closesocket(socket_); }

  WORD Port() const { return PortOf(socket_); }

  void SendTo(WORD port, const std::string& bytes) const
  {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = Address("127.0.0.1");
    ASSERT_EQ(sendto(socket_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(bytes.size()));
  }

  // The next datagram and the port it came from; empty when none came in time.
  std::string Receive(WORD* fromPort = nullptr) const
  {
    WSAPOLLFD fd{socket_, POLLIN, 0};
    if (WSAPoll(&fd, 1, 10000) <= 0)
      return {};
    char buffer[2048];
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t n =
        recvfrom(socket_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (fromPort != nullptr)
      *fromPort = ntohs(from.sin_port);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
  }

private:
  SOCKET socket_;
};

XMLComms Record(WORD localPort, const char* peer, WORD peerPort = 9)
{
  XMLComms comms;
  comms.ConnectionType = L"UDP";
  comms.ListenIPAddress = Address("127.0.0.1");
  comms.ListenPort = localPort;
  comms.DestinationIPAddress = Address(peer);
  comms.DestinationPort = peerPort;
  return comms;
}

std::unique_ptr<CUDPComms> Transport(const XMLComms& comms)
{
  auto transport = std::make_unique<CUDPComms>(comms);
  CommsWaits waits;
  waits.UdpOpenRetryPause = 0;
  transport->SetWaits(waits);
  return transport;
}

// Everything the transport's peer sent, read until `expected` came or the patience ran out.
std::string ReadUntil(CUDPComms& transport, const std::string& expected)
{
  std::string got;
  testsupport::WaitFor(
      [&] {
        unsigned char buffer[4096];
        DWORD read = 0;
        EXPECT_TRUE(transport.ReadBytes(buffer, sizeof buffer, &read, 10));
        got.append(reinterpret_cast<char*>(buffer), read);
        return got.size() >= expected.size();
      },
      kPatience, 0ms);
  return got;
}

bool Write(CUDPComms& transport, const std::string& text)
{
  DWORD written = 0;
  return transport.WriteBytes(reinterpret_cast<const unsigned char*>(text.data()),
                              static_cast<DWORD>(text.size()), &written) &&
         written == text.size();
}

class UDPCommsTest : public ::testing::Test {
protected:
  const WORD port_ = FreePort();
};

TEST_F(UDPCommsTest, TwoTransportsOnOnePortEachHearTheirOwnPeer)
{
  Peer two("127.0.0.2");
  Peer three("127.0.0.3");
  auto a = Transport(Record(port_, "127.0.0.2", two.Port()));
  auto b = Transport(Record(port_, "127.0.0.3", three.Port()));
  ASSERT_TRUE(a->CommsOpen()) << a->GetLastError();
  ASSERT_TRUE(b->CommsOpen());
  a->PurgeRX();
  b->PurgeRX();
  two.SendTo(port_, "from two");
  three.SendTo(port_, "from three");
  EXPECT_EQ(ReadUntil(*a, "from two"), "from two");
  EXPECT_EQ(ReadUntil(*b, "from three"), "from three");

  // Both send through the one socket, so each peer hears the shared local port.
  ASSERT_TRUE(Write(*a, "to two"));
  ASSERT_TRUE(Write(*b, "to three"));
  WORD from = 0;
  EXPECT_EQ(two.Receive(&from), "to two");
  EXPECT_EQ(from, port_);
  EXPECT_EQ(three.Receive(&from), "to three");
  EXPECT_EQ(from, port_);
}

TEST_F(UDPCommsTest, APeerIsHeardFromTheFirstReadOn)
{
  Peer two("127.0.0.2");
  Peer three("127.0.0.3");
  auto a = Transport(Record(port_, "127.0.0.2"));
  auto b = Transport(Record(port_, "127.0.0.3"));
  ASSERT_TRUE(a->CommsOpen());
  b->PurgeRX();
  // The socket keeps the order of arrival: once three's mark is queued, two's bytes were seen.
  two.SendTo(port_, "too early");
  three.SendTo(port_, "mark");
  ASSERT_EQ(ReadUntil(*b, "mark"), "mark");
  unsigned char buffer[64];
  DWORD read = 9;
  EXPECT_TRUE(a->ReadBytes(buffer, sizeof buffer, &read, 0));
  EXPECT_EQ(read, 0u);
  two.SendTo(port_, "heard");
  EXPECT_EQ(ReadUntil(*a, "heard"), "heard");
}

// One read of a transport on its own thread, with a time-out far longer than the test.
class LongRead {
public:
  static constexpr int kTimeOut = 60000;
  explicit LongRead(CUDPComms& transport)
      : thread_([this, &transport] {
          const auto start = std::chrono::steady_clock::now();
          ok_ = transport.ReadBytes(buffer_, sizeof buffer_, &read_, kTimeOut);
          took_ = std::chrono::steady_clock::now() - start;
          done_ = true;
        })
  {
  }
  ~LongRead()
  {
    if (thread_.joinable())
      thread_.join();
  }
  bool Done() const { return done_; }
  // Joins the read: whether it succeeded, its bytes and how long it took.
  std::string Finish(bool* ok = nullptr, std::chrono::steady_clock::duration* took = nullptr)
  {
    thread_.join();
    if (ok != nullptr)
      *ok = ok_;
    if (took != nullptr)
      *took = took_;
    return std::string(reinterpret_cast<const char*>(buffer_), read_);
  }

private:
  unsigned char buffer_[64] = {};
  DWORD read_ = 0;
  bool ok_ = false;
  std::chrono::steady_clock::duration took_{};
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// A read waits for its peer's bytes, not for slices of its time-out: it ends as the datagram
// reaches the queue.
TEST_F(UDPCommsTest, AReadEndsAsTheBytesCome)
{
  Peer two("127.0.0.2");
  auto a = Transport(Record(port_, "127.0.0.2"));
  ASSERT_TRUE(a->CommsOpen());
  a->PurgeRX();
  LongRead reading(*a);
  two.SendTo(port_, "soon");
  bool ok = false;
  std::chrono::steady_clock::duration took{};
  EXPECT_EQ(reading.Finish(&ok, &took), "soon");
  EXPECT_TRUE(ok);
  EXPECT_LT(took, std::chrono::milliseconds(LongRead::kTimeOut / 20));
}

// A read that nothing answers waits its whole time-out, short ones too, and then reports success
// with nothing read.
TEST_F(UDPCommsTest, AReadOfNothingWaitsItsWholeTimeOut)
{
  auto a = Transport(Record(port_, "127.0.0.2"));
  ASSERT_TRUE(a->CommsOpen());
  a->PurgeRX();
  for (const int timeOut : {0, 5, 25}) {
    SCOPED_TRACE(timeOut);
    unsigned char buffer[16];
    DWORD read = 7;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(a->ReadBytes(buffer, sizeof buffer, &read, timeOut));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(timeOut));
    EXPECT_EQ(read, 0u);
  }
}

// A close ends the read of that transport under way (nothing read, no failure) and no other
// transport's on the port.
TEST_F(UDPCommsTest, ACloseEndsOnlyItsOwnReadUnderWay)
{
  Peer two("127.0.0.2");
  Peer three("127.0.0.3");
  auto a = Transport(Record(port_, "127.0.0.2"));
  auto b = Transport(Record(port_, "127.0.0.3"));
  ASSERT_TRUE(a->CommsOpen());
  a->PurgeRX();
  b->PurgeRX();
  LongRead readingA(*a);
  LongRead readingB(*b);
  // The reader may not be waiting yet when a close comes: close until its read has ended.
  EXPECT_TRUE(testsupport::WaitFor(
      [&] {
        a->CommsClose();
        return readingA.Done();
      },
      kPatience));
  bool ok = false;
  std::chrono::steady_clock::duration took{};
  EXPECT_EQ(readingA.Finish(&ok, &took), "");
  EXPECT_TRUE(ok);
  EXPECT_LT(took, std::chrono::milliseconds(LongRead::kTimeOut / 2));
  // b still waits for its own peer and gets its bytes.
  three.SendTo(port_, "for b");
  EXPECT_EQ(readingB.Finish(&ok), "for b");
  EXPECT_TRUE(ok);
  // Until it is opened again, a read of the closed transport takes what is queued without
  // waiting, so a read that begins just after the close does not wait out its time-out either.
  LongRead late(*a);
  EXPECT_EQ(late.Finish(&ok, &took), "");
  EXPECT_LT(took, std::chrono::milliseconds(LongRead::kTimeOut / 2));
  // Opened again, its reads wait for the peer's bytes as before.
  ASSERT_TRUE(a->CommsOpen());
  LongRead reopened(*a);
  two.SendTo(port_, "after");
  EXPECT_EQ(reopened.Finish(&ok), "after");
  EXPECT_TRUE(ok);
}

TEST_F(UDPCommsTest, AFullQueueKeepsTheNewestBytes)
{
  Peer two("127.0.0.2");
  Peer three("127.0.0.3");
  auto a = Transport(Record(port_, "127.0.0.2"));
  auto b = Transport(Record(port_, "127.0.0.3"));
  ASSERT_TRUE(a->CommsOpen());
  a->PurgeRX();
  b->PurgeRX();
  std::string sent;
  for (int i = 0; sent.size() < 70000; ++i) {
    std::string datagram(1400, '\0');
    for (size_t j = 0; j < datagram.size(); ++j)
      datagram[j] = static_cast<char>((i * 7 + j) % 251);
    two.SendTo(port_, datagram);
    sent += datagram;
  }
  three.SendTo(port_, "end");
  ASSERT_EQ(ReadUntil(*b, "end"), "end");
  std::string kept;
  unsigned char buffer[8192];
  DWORD read = 0;
  do {
    ASSERT_TRUE(a->ReadBytes(buffer, sizeof buffer, &read, 0));
    kept.append(reinterpret_cast<char*>(buffer), read);
  } while (read > 0);
  ASSERT_EQ(kept.size(), CUDPCommsServer::kQueueLimit);
  EXPECT_TRUE(kept == sent.substr(sent.size() - kept.size()));
}

TEST_F(UDPCommsTest, ReadAnyBytesTakesTheLowerAddressFirst)
{
  // As numbers 127.0.0.3 is the lower address, though its bytes in network order are not.
  Peer high("127.0.1.2");
  Peer low("127.0.0.3");
  Peer marker("127.0.0.9");
  auto h = Transport(Record(port_, "127.0.1.2"));
  auto l = Transport(Record(port_, "127.0.0.3"));
  auto m = Transport(Record(port_, "127.0.0.9"));
  ASSERT_TRUE(h->CommsOpen());
  h->PurgeRX();
  l->PurgeRX();
  m->PurgeRX();
  high.SendTo(port_, "high");
  low.SendTo(port_, "low");
  marker.SendTo(port_, "mark");
  ASSERT_EQ(ReadUntil(*m, "mark"), "mark");

  unsigned char buffer[64];
  DWORD read = 0;
  EXPECT_EQ(h->ReadAnyBytes(buffer, sizeof buffer, &read, 0), Address("127.0.0.3"));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), read), "low");
  EXPECT_EQ(h->ReadAnyBytes(buffer, sizeof buffer, &read, 0), Address("127.0.1.2"));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), read), "high");
  EXPECT_EQ(h->ReadAnyBytes(buffer, sizeof buffer, &read, 10), 0u);
  EXPECT_EQ(read, 0u);
}

// A reader of any sender parses datagrams: each read takes one datagram, a longer one than the
// buffer is cut to it, and a queue past its bound begins with the rest of the oldest one kept.
// A transport's own reads still take its peer's bytes as one stream.
TEST_F(UDPCommsTest, ReadAnyBytesTakesOneDatagramAtATime)
{
  struct Case {
    const char* name;
    std::vector<std::string> sent;
    std::vector<std::string> read; // each ReadAnyBytes of a 2048-byte buffer, in order
  };
  const std::string pattern(70000, 'x');
  std::vector<std::string> overflow(50, std::string(1400, 'a'));
  for (size_t i = 0; i < overflow.size(); ++i)
    overflow[i].assign(1400, static_cast<char>('a' + i % 26));
  std::vector<std::string> kept(overflow.begin() + 4, overflow.end());
  kept.insert(kept.begin(), overflow[3].substr(1400 - (CUDPCommsServer::kQueueLimit - 46 * 1400)));
  const Case cases[] = {
      {"datagrams back to back", {"first", "second", "third"}, {"first", "second", "third"}},
      {"a datagram longer than the buffer",
       {"one", pattern.substr(0, 3000), "two"},
       {"one", pattern.substr(0, 2048), "two"}},
      {"a queue past its bound", overflow, kept},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Peer two("127.0.0.2");
    Peer marker("127.0.0.9");
    const WORD port = FreePort();
    auto any = Transport(Record(port, "127.0.0.1"));
    auto m = Transport(Record(port, "127.0.0.9"));
    auto peer = Transport(Record(port, "127.0.0.2"));
    ASSERT_TRUE(any->CommsOpen());
    any->HearAnySender();
    m->PurgeRX();
    for (const std::string& datagram : c.sent)
      two.SendTo(port, datagram);
    marker.SendTo(port, "mark");
    ASSERT_EQ(ReadUntil(*m, "mark"), "mark");
    std::vector<std::string> read;
    std::vector<unsigned char> buffer(2048);
    DWORD got = 0;
    while (any->ReadAnyBytes(buffer.data(), static_cast<DWORD>(buffer.size()), &got, 0) ==
           Address("127.0.0.2"))
      read.emplace_back(reinterpret_cast<char*>(buffer.data()), got);
    EXPECT_EQ(read.size(), c.read.size());
    EXPECT_TRUE(read == c.read);

    // The peer's own transport reads the same datagrams as one stream.
    peer->PurgeRX();
    two.SendTo(port, "ab");
    two.SendTo(port, "cd");
    marker.SendTo(port, "mark");
    ASSERT_EQ(ReadUntil(*m, "mark"), "mark");
    ASSERT_TRUE(peer->ReadBytes(buffer.data(), static_cast<DWORD>(buffer.size()), &got, 0));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data()), got), "abcd");
  }
}

TEST_F(UDPCommsTest, AListenerToAnySenderHearsNewSendersWithinABound)
{
  // Senders on 127.0.0.10 onwards, one more than the bound; a marker whose queue exists tells
  // when everything sent before it was sorted.
  std::vector<std::unique_ptr<Peer>> senders;
  for (size_t i = 0; i <= CUDPCommsServer::kAnySenderQueues; ++i) {
    const std::string address = "127.0.0." + std::to_string(10 + i);
    senders.push_back(std::make_unique<Peer>(address.c_str()));
  }
  Peer marker("127.0.0.9");
  auto any = Transport(Record(port_, "127.0.0.1"));
  auto m = Transport(Record(port_, "127.0.0.9"));
  ASSERT_TRUE(any->CommsOpen());
  m->PurgeRX();
  const auto readAll = [&] {
    std::vector<DWORD> heard;
    unsigned char buffer[64];
    DWORD read = 0;
    while (const DWORD sender = any->ReadAnyBytes(buffer, sizeof buffer, &read, 0))
      heard.push_back(sender);
    return heard;
  };

  senders[0]->SendTo(port_, "unheard");
  marker.SendTo(port_, "mark");
  ASSERT_EQ(ReadUntil(*m, "mark"), "mark");
  EXPECT_TRUE(readAll().empty()) << "heard a sender before anyone listened to any";

  any->HearAnySender();
  for (const auto& sender : senders)
    sender->SendTo(port_, "hello");
  marker.SendTo(port_, "mark");
  ASSERT_EQ(ReadUntil(*m, "mark"), "mark");
  std::vector<DWORD> heard = readAll();
  EXPECT_EQ(heard.size(), CUDPCommsServer::kAnySenderQueues) << "the last sender is beyond the bound";
  EXPECT_EQ(std::count(heard.begin(), heard.end(), Address("127.0.0.10")), 1);

  // A queue read empty goes again, so the sender beyond the bound is heard now.
  senders.back()->SendTo(port_, "again");
  marker.SendTo(port_, "mark");
  ASSERT_EQ(ReadUntil(*m, "mark"), "mark");
  heard = readAll();
  const std::string last = "127.0.0." + std::to_string(10 + CUDPCommsServer::kAnySenderQueues);
  EXPECT_EQ(heard, (std::vector<DWORD>{Address(last.c_str())}));

  // When the transport goes, a new transport of the port hears no stranger again.
  any.reset();
  auto plain = Transport(Record(port_, "127.0.0.1"));
  senders[1]->SendTo(port_, "unheard");
  marker.SendTo(port_, "mark");
  ASSERT_EQ(ReadUntil(*m, "mark"), "mark");
  unsigned char buffer[64];
  DWORD read = 0;
  EXPECT_EQ(plain->ReadAnyBytes(buffer, sizeof buffer, &read, 0), 0u);
}

TEST_F(UDPCommsTest, WritesNeedAnOpenTransportAndBytes)
{
  Peer two("127.0.0.2");
  auto a = Transport(Record(port_, "127.0.0.2", two.Port()));
  const unsigned char byte = 'x';
  DWORD written = 7;
  EXPECT_FALSE(a->WriteBytes(&byte, 1, &written));
  EXPECT_EQ(written, 0u);
  ASSERT_TRUE(a->CommsOpen());
  EXPECT_FALSE(a->WriteBytes(&byte, 0, &written));
  EXPECT_FALSE(a->WriteBytes(nullptr, 1, &written));
  // Any address and port, as given.
  ASSERT_TRUE(a->WriteBytesTo(Address("127.0.0.2"), two.Port(), &byte, 1, &written));
  EXPECT_EQ(written, 1u);
  EXPECT_EQ(two.Receive(), "x");
}

TEST_F(UDPCommsTest, TheLastUserClosesThePortAndJoinsTheReadThread)
{
  Peer two("127.0.0.2");
  const std::set<long> threadsBefore = testsupport::ThreadIds();
  auto a = Transport(Record(port_, "127.0.0.2", two.Port()));
  auto b = Transport(Record(port_, "127.0.0.3"));
  ASSERT_TRUE(a->CommsOpen());
  ASSERT_TRUE(b->CommsOpen());
  // One read thread for the shared server, however many transports use it.
  const std::set<long> readThread = testsupport::ThreadsAdded(threadsBefore);
  EXPECT_EQ(readThread.size(), 1u);
  EXPECT_FALSE(PortIsFree(port_));

  // A close keeps the shared server: the transport still writes, and opens again at once.
  EXPECT_TRUE(a->CommsClose());
  EXPECT_TRUE(a->CommsIsOpen());
  EXPECT_TRUE(Write(*a, "still"));
  EXPECT_EQ(two.Receive(), "still");
  EXPECT_TRUE(a->CommsOpen());

  a.reset();
  EXPECT_FALSE(PortIsFree(port_));
  EXPECT_EQ(testsupport::StillRunning(readThread), readThread);
  b.reset();
  EXPECT_TRUE(PortIsFree(port_));
  EXPECT_TRUE(testsupport::ThreadsEnd(readThread));
}

TEST_F(UDPCommsTest, CyclingReopensTheSocketAndWrapsAtTheFifth)
{
  Peer two("127.0.0.2");
  auto a = Transport(Record(port_, "127.0.0.2", two.Port()));
  ASSERT_TRUE(a->CommsOpen());
  a->PurgeRX();
  bool wrapped = true;
  ASSERT_TRUE(a->CycleComms(wrapped, true));
  EXPECT_FALSE(wrapped);
  for (int cycle = 1; cycle <= 5; ++cycle) {
    ASSERT_TRUE(a->CycleComms(wrapped, false));
    EXPECT_EQ(wrapped, cycle == 5) << cycle;
  }
  two.SendTo(port_, "after");
  EXPECT_EQ(ReadUntil(*a, "after"), "after");
  EXPECT_TRUE(Write(*a, "back"));
  EXPECT_EQ(two.Receive(), "back");
}

TEST_F(UDPCommsTest, TransportsOfOnePortComeAndGoOnSeveralThreads)
{
  std::vector<std::thread> threads;
  std::atomic<int> opened{0};
  for (const char* peer : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"})
    threads.emplace_back([&, peer] {
      for (int i = 0; i < 20; ++i) {
        auto transport = Transport(Record(port_, peer));
        if (transport->CommsOpen())
          ++opened;
        transport->PurgeRX();
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(opened, 80);
  EXPECT_TRUE(PortIsFree(port_));
}

// A bound address the open cannot take, and the failure it reports.
struct BindFailureCase {
  const char* name;
  const char* listen;
  bool holdPort;
  DWORD error;
  UINT stringId;
};

TEST_F(UDPCommsTest, ABindFailureReportsTheSocketErrorTable)
{
  const BindFailureCase cases[] = {
      {"port held without sharing", "127.0.0.1", true, 10048, CUDPCommsServer::kSocketError},
      {"address not on this machine", "192.0.2.1", false, 10049, CUDPCommsServer::kAddressNotLocal},
  };
  for (const BindFailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SOCKET holder = c.holdPort ? BoundSocket("127.0.0.1", port_) : INVALID_SOCKET;
    XMLComms comms = Record(port_, "127.0.0.2");
    comms.ListenIPAddress = Address(c.listen);
    auto a = Transport(comms);
    EXPECT_FALSE(a->CommsOpen());
    EXPECT_FALSE(a->CommsIsOpen());
    EXPECT_EQ(a->GetLastError(), c.error);
    EXPECT_EQ(a->LastErrorStringID(), c.stringId);
    if (holder != INVALID_SOCKET)
      closesocket(holder);
  }
}

TEST(UDPCommsServerErrors, GivenIdsAndTheSocketErrorTable)
{
  CUDPCommsServer server(inet_addr("127.0.0.1"), 0);
  const std::pair<int, UINT> cases[] = {
      {ECONNABORTED, CUDPCommsServer::kCommsTerminated},  {ECONNRESET, CUDPCommsServer::kCommsTerminated},
      {ENOTCONN, CUDPCommsServer::kCommsTerminated},      {ETIMEDOUT, CUDPCommsServer::kNotResponding},
      {EHOSTUNREACH, CUDPCommsServer::kNotResponding},    {ECONNREFUSED, CUDPCommsServer::kRefused},
      {EADDRNOTAVAIL, CUDPCommsServer::kAddressNotLocal}, {EMSGSIZE, CUDPCommsServer::kSocketError},
  };
  for (const auto& [error, id] : cases) {
    WSASetLastError(error);
    EXPECT_FALSE(server.CommsError(0));
    EXPECT_EQ(server.LastErrorStringID(), id) << error;
    EXPECT_EQ(server.GetLastError(), static_cast<DWORD>(platform::net::ToWindowsSocketError(error)));
  }
  EXPECT_FALSE(server.CommsError(15834));
  EXPECT_EQ(server.LastErrorStringID(), 15834u);
  EXPECT_EQ(server.GetLastError(), 0u);
}

TEST(UDPCommsIdentity, ValuesAndFactory)
{
  const WORD port = FreePort();
  CCommsAbstractionLayer* made = nullptr;
  CCommsAbstractionLayer::CreateCommsObject(Record(port, "127.0.0.2"), &made);
  std::unique_ptr<CCommsAbstractionLayer> transport(made);
  ASSERT_NE(dynamic_cast<CUDPComms*>(made), nullptr);
  EXPECT_EQ(made->Identifier(), CString(L"UDP"));
  EXPECT_EQ(CUDPComms::StaticIdentifier(), CString(L"UDP"));
  EXPECT_EQ(made->GetCommsType(), UDPLink);
  EXPECT_EQ(made->CurrentSpeed(), 10000000u);
  EXPECT_FALSE(made->AllowAutoBaudRateCycling());
  EXPECT_FALSE(made->CommsIsOpen());
}

// A settings change on a UDP transport: whether it must be made again.
struct UDPChangeCase {
  const char* name;
  void (*change)(XMLComms&);
  bool reopen;
};

const UDPChangeCase kUDPChanges[] = {
    {"nothing", [](XMLComms&) {}, false},
    {"serial fields and password",
     [](XMLComms& c) {
       c.ComPortNum = 4;
       c.BaudRate[0] = 9600;
       c.Password = L"x";
     },
     false},
    {"peer address", [](XMLComms& c) { c.DestinationIPAddress = inet_addr("127.0.0.3"); }, true},
    {"peer port", [](XMLComms& c) { c.DestinationPort = 10; }, true},
    {"local address", [](XMLComms& c) { c.ListenIPAddress = inet_addr("127.0.0.5"); }, true},
    {"local port", [](XMLComms& c) { c.ListenPort = static_cast<WORD>(c.ListenPort + 1); }, true},
    {"type text with a suffix", [](XMLComms& c) { c.ConnectionType = L"UDP 2"; }, false},
};

TEST(UDPCommsChange, ReopenOnlyWhenAnAddressOrPortChanges)
{
  const WORD port = FreePort();
  for (const UDPChangeCase& c : kUDPChanges) {
    SCOPED_TRACE(c.name);
    CCommsAbstractionLayer* transport = nullptr;
    CCommsAbstractionLayer::CreateCommsObject(Record(port, "127.0.0.2"), &transport);
    ASSERT_NE(transport, nullptr);
    XMLComms changed = Record(port, "127.0.0.2");
    c.change(changed);
    bool reopen = !c.reopen;
    CCommsAbstractionLayer* before = transport;
    CCommsAbstractionLayer::ChangeCommsObject(changed, &transport, reopen);
    EXPECT_EQ(transport, before);
    EXPECT_EQ(reopen, c.reopen);
    EXPECT_EQ(transport->GetParameters(), changed);
    delete transport;
  }
}

} // namespace
} // namespace udp_tests
