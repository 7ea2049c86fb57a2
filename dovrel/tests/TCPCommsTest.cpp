#include "dovrel/comms/TCPComms.h"

#include "dovrel/tests/support/CommsTestSupport.h"
#include "dovrel/tests/support/TcpPeer.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr int kReadTimeOut = 2000;

XMLComms TcpRecord(std::uint16_t port)
{
  XMLComms comms;
  comms.ConnectionType = L"TCP";
  comms.IPAddress = TcpPeer::Address();
  comms.Port = port;
  return comms;
}

CommsWaits QuickWaits()
{
  CommsWaits waits;
  waits.LoginRetryPause = 0;
  waits.PurgeReadTimeout = 20;
  return waits;
}

// The login of a receiver: its prompts and the replies it expects.
std::vector<CommsLoginData> ReceiverLogin(int readTimeOut = kReadTimeOut)
{
  std::vector<CommsLoginData> script(2);
  MakeCommsLoginStep("login: ", "admin\r\n", readTimeOut, script[0]);
  MakeCommsLoginStep("password: ", "secret\r\n", readTimeOut, script[1]);
  return script;
}

// A receiver that asks for the login, then answers every "?" with "RE00".
void ReceiverSession(TcpPeer::Link& link)
{
  link.Write("Receiver\r\nlogin: ");
  if (!link.ReadUntil("admin\r\n"))
    return;
  link.Write("password: ");
  if (!link.ReadUntil("secret\r\n"))
    return;
  while (link.ReadUntil("?"))
    link.Write("RE00");
}

std::string TcpRead(CTCPComms& comms, int timeOut = kReadTimeOut)
{
  unsigned char buffer[64];
  DWORD got = 0;
  if (!comms.ReadBytes(buffer, sizeof buffer, &got, timeOut))
    return "<failed>";
  return std::string(reinterpret_cast<char*>(buffer), got);
}

bool TcpWrite(CTCPComms& comms, const std::string& text)
{
  DWORD written = 0;
  return comms.WriteBytes(reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<DWORD>(text.size()), &written) &&
         written == text.size();
}

// The process's TCP sockets connected to `port` on loopback, and whether each sends its writes
// at once (no waiting for the acknowledgement of the write before).
std::vector<bool> SendsAtOnceTo(std::uint16_t port)
{
  std::vector<bool> found;
  for (int fd = 0; fd < 4096; ++fd) {
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0 || peer.sin_family != AF_INET ||
        ntohs(peer.sin_port) != port)
      continue;
    int on = 0;
    socklen_t length = sizeof on;
    found.push_back(::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, &length) == 0 && on != 0);
  }
  return found;
}

TEST(TCPComms, WritesGoOutAtOnce)
{
  // A command written in two pieces would otherwise wait for the acknowledgement of the first:
  // about 40 ms on every such exchange (each connect of a station over TCP took 45 ms of it).
  TcpPeer receiver(ReceiverSession);
  CTCPComms comms(TcpRecord(receiver.Port()));
  comms.SetWaits(QuickWaits());
  comms.LoginRequired(ReceiverLogin());
  ASSERT_TRUE(comms.CommsOpen());
  EXPECT_EQ(SendsAtOnceTo(receiver.Port()), std::vector<bool>{true});
  EXPECT_TRUE(comms.CommsClose());
}

TEST(TCPComms, LogsInToAReceiverAndTalks)
{
  TcpPeer receiver(ReceiverSession);
  CTCPComms comms(TcpRecord(receiver.Port()));
  comms.SetWaits(QuickWaits());
  comms.LoginRequired(ReceiverLogin());
  ASSERT_TRUE(comms.CommsOpen());
  EXPECT_TRUE(comms.CommsIsOpen());
  ASSERT_TRUE(TcpWrite(comms, "?"));
  EXPECT_EQ(TcpRead(comms), "RE00");
  EXPECT_EQ(receiver.Connections(), 1);
  EXPECT_TRUE(comms.CommsClose());
  EXPECT_FALSE(comms.CommsIsOpen());
  EXPECT_EQ(TcpRead(comms), "<failed>");
  EXPECT_FALSE(TcpWrite(comms, "?"));
}

TEST(TCPComms, AServerThatClosesAtOnceGetsFiveConnections)
{
  TcpPeer closer([](TcpPeer::Link& link) { link.Close(); });
  CTCPComms comms(TcpRecord(closer.Port()));
  comms.SetWaits(QuickWaits());
  comms.LoginRequired(ReceiverLogin());
  EXPECT_FALSE(comms.CommsOpen());
  EXPECT_FALSE(comms.CommsIsOpen());
  EXPECT_EQ(closer.Connections(), 5);
}

TEST(TCPComms, ARefusedConnectionFailsAtOnce)
{
  CTCPComms comms(TcpRecord(TcpPeer::RefusingPort()));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(comms.CommsOpen());
  // Not the five login attempts nor the connect limit: one refused connection.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
  EXPECT_FALSE(comms.CommsIsOpen());
}

TEST(TCPComms, ASilentPromptCountsAsCome)
{
  std::atomic<bool> replied{false};
  TcpPeer quiet([&](TcpPeer::Link& link) {
    replied = link.ReadUntil("admin\r\n") && link.ReadUntil("secret\r\n");
    link.WaitClosed();
  });
  CTCPComms comms(TcpRecord(quiet.Port()));
  comms.LoginRequired(ReceiverLogin(10));
  ASSERT_TRUE(comms.CommsOpen());
  comms.CommsClose();
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return quiet.Connections() == 1; }, kCommsPatience));
  EXPECT_TRUE(testsupport::WaitForQuickly([&] { return replied.load(); }, kCommsPatience));
}

TEST(TCPComms, AReadThatFindsTheConnectionDroppedReconnects)
{
  // Every connection ends after one answer.
  TcpPeer dropper([&](TcpPeer::Link& link) {
    link.Write("login: ");
    link.ReadUntil("admin\r\n");
    link.Write("password: ");
    link.ReadUntil("secret\r\n");
    link.ReadUntil("?");
    link.Write("RE00");
  });
  CTCPComms comms(TcpRecord(dropper.Port()));
  comms.SetWaits(QuickWaits());
  comms.LoginRequired(ReceiverLogin());
  ASSERT_TRUE(comms.CommsOpen());
  ASSERT_TRUE(TcpWrite(comms, "?"));
  EXPECT_EQ(TcpRead(comms), "RE00");
  // The server hangs up: the read fails and the transport connects and logs in again.
  EXPECT_EQ(TcpRead(comms), "<failed>");
  EXPECT_EQ(dropper.Connections(), 2);
  EXPECT_TRUE(comms.CommsIsOpen());
  ASSERT_TRUE(TcpWrite(comms, "?"));
  EXPECT_EQ(TcpRead(comms), "RE00");
  comms.CommsClose();
}

// A transport whose stop request a test can see.
class WatchedTcp : public CTCPComms {
public:
  using CTCPComms::Aborted;
  using CTCPComms::CTCPComms;
};

TEST(TCPComms, ACloseStopsTheReconnectingReader)
{
  // The first connection logs in and hangs up. The next answers its login wrongly, but only
  // once the close has been asked for; later ones hang up at once. A reconnection that went on
  // after the close would make up to four more connections.
  std::atomic<int> sessions{0};
  std::atomic<bool> closing{false};
  TcpPeer server([&](TcpPeer::Link& link) {
    const int session = sessions++;
    if (session == 0) {
      link.Write("login: ");
      link.ReadUntil("admin\r\n");
    } else if (session == 1) {
      testsupport::WaitForQuickly([&] { return closing.load(); }, kCommsPatience);
      link.Write("wrong");
    }
  });
  WatchedTcp comms(TcpRecord(server.Port()));
  comms.SetWaits(QuickWaits());
  std::vector<CommsLoginData> script(1);
  MakeCommsLoginStep("login: ", "admin\r\n", kReadTimeOut, script[0]);
  comms.LoginRequired(script);
  ASSERT_TRUE(comms.CommsOpen());
  std::atomic<bool> done{false};
  std::thread reader([&] {
    unsigned char buffer[16];
    DWORD got = 0;
    while (!done)
      comms.ReadBytes(buffer, sizeof buffer, &got, 20);
  });
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return server.Connections() == 2; }, kCommsPatience));
  std::thread closer([&] { comms.CommsClose(); });
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return comms.Aborted(); }, kCommsPatience));
  closing = true;
  closer.join();
  done = true;
  reader.join();
  EXPECT_FALSE(comms.CommsIsOpen());
  EXPECT_EQ(server.Connections(), 2);
}

TEST(TCPComms, TwoOpensOnTwoThreadsDuringALoginBothEndAndLeaveTheLinkUsable)
{
  // The first connection stays silent, so the first open waits in its login for the prompt; an
  // open on another thread then closes that socket before it connects again. Neither may hang
  // (a login's failed read that reconnected would log in again under the login lock it holds),
  // and the link works afterwards.
  std::atomic<int> sessions{0};
  TcpPeer server([&](TcpPeer::Link& link) {
    if (sessions++ == 0) {
      link.ReadUntil("never"); // until the socket is closed
      return;
    }
    ReceiverSession(link);
  });
  // The second open's login may wait for prompts the first open's took: once the receiver waits
  // for input with none on its way, those waits end at once.
  server.ReportSilenceFrom(2);
  auto* comms = new CTCPComms(TcpRecord(server.Port()));
  comms->SetWaits(QuickWaits());
  comms->LoginRequired(ReceiverLogin());
  std::atomic<int> ended{0};
  std::thread first([&] {
    comms->CommsOpen();
    ++ended;
  });
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return server.Connections() >= 1; }, kCommsPatience));
  std::thread second([&] {
    comms->CommsOpen();
    ++ended;
  });
  const bool both = testsupport::WaitForQuickly([&] { return ended.load() == 2; }, kCommsPatience);
  if (!both) {
    // Deadlocked: the threads cannot be joined; leave them and the transport behind.
    first.detach();
    second.detach();
    FAIL() << "the two opens did not end";
  }
  first.join();
  second.join();
  EXPECT_TRUE(comms->CommsOpen());
  EXPECT_TRUE(TcpWrite(*comms, "?"));
  EXPECT_EQ(TcpRead(*comms), "RE00");
  delete comms;
}

TEST(TCPComms, AReadTimesOutWithNothing)
{
  TcpPeer silent([](TcpPeer::Link& link) { link.WaitClosed(); });
  CTCPComms comms(TcpRecord(silent.Port()));
  ASSERT_TRUE(comms.CommsOpen());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(TcpRead(comms, 30), "");
  EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
  EXPECT_TRUE(comms.CommsIsOpen());
  comms.CommsClose();
}

TEST(TCPComms, PurgeDropsWhatWaits)
{
  const std::string flood(1700, 'x');
  TcpPeer talker([&](TcpPeer::Link& link) {
    link.Write(flood);
    link.ReadUntil("?");
    link.Write("RE00");
    link.WaitClosed();
  });
  CTCPComms comms(TcpRecord(talker.Port()));
  comms.SetWaits(QuickWaits());
  ASSERT_TRUE(comms.CommsOpen());
  // The whole flood is here once the first byte is (one send on loopback).
  unsigned char first = 0;
  DWORD got = 0;
  ASSERT_TRUE(comms.ReadBytes(&first, 1, &got, kReadTimeOut));
  ASSERT_EQ(got, 1u);
  comms.PurgeTXRX();
  ASSERT_TRUE(TcpWrite(comms, "?"));
  EXPECT_EQ(TcpRead(comms), "RE00");
  comms.CommsClose();
}

TEST(TCPComms, WritingToAServerThatLeftRaisesNoSignal)
{
  TcpPeer leaver([](TcpPeer::Link& link) { link.Close(); });
  CTCPComms comms(TcpRecord(leaver.Port()));
  comms.SetWaits(QuickWaits());
  ASSERT_TRUE(comms.CommsOpen());
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return leaver.Connections() == 1; }, kCommsPatience));
  leaver.StopListening();
  const std::string block(65536, 'y');
  // Sends into a reset connection fail (without SIGPIPE ending the test) and the transport
  // tries to reconnect, which the server refuses.
  bool failed = false;
  for (int i = 0; i < 100 && !failed; ++i)
    failed = !TcpWrite(comms, block);
  EXPECT_TRUE(failed);
  EXPECT_FALSE(comms.CommsIsOpen());
}

TEST(TCPComms, IdentityAndCycle)
{
  TcpPeer server([](TcpPeer::Link& link) { link.WaitClosed(); });
  CTCPComms comms(TcpRecord(server.Port()));
  EXPECT_EQ(comms.Identifier(), CString(L"TCP"));
  EXPECT_EQ(CTCPComms::StaticIdentifier(), comms.Identifier());
  EXPECT_EQ(comms.GetCommsType(), TCPLink);
  EXPECT_EQ(comms.CurrentSpeed(), 10000000u);
  EXPECT_FALSE(comms.AllowAutoBaudRateCycling());
  EXPECT_EQ(CTCPComms::StringToIP(L"127.0.0.1"), TcpPeer::Address());
  EXPECT_EQ(CTCPComms::StringToIP(L"receiver.local"), INADDR_NONE);
  // The fifth cycle after a restart wraps; each reconnects.
  std::vector<bool> wraps;
  for (int i = 0; i < 6; ++i) {
    bool wrapped = true;
    EXPECT_TRUE(comms.CycleComms(wrapped, i == 0));
    wraps.push_back(wrapped);
  }
  EXPECT_EQ(wraps, (std::vector<bool>{false, false, false, false, false, true}));
  EXPECT_TRUE(testsupport::WaitForQuickly([&] { return server.Connections() == 6; }, kCommsPatience));
  comms.CommsClose();
}

struct TcpChangeCase {
  const char* name;
  void (*change)(XMLComms&);
  bool reopen;
};

const TcpChangeCase kTcpChanges[] = {
    {"nothing", [](XMLComms&) {}, false},
    {"serial fields",
     [](XMLComms& c) {
       c.ComPortNum = 4;
       c.BaudRate[0] = 9600;
     },
     false},
    {"password", [](XMLComms& c) { c.Password = L"other"; }, true},
    {"address", [](XMLComms& c) { c.IPAddress = 0x0200007f; }, true},
    {"port", [](XMLComms& c) { c.Port = 5018; }, true},
};

TEST(TCPComms, ReopenWhenTheServerOrPasswordChanges)
{
  for (const TcpChangeCase& c : kTcpChanges) {
    SCOPED_TRACE(c.name);
    CCommsAbstractionLayer* transport = nullptr;
    CCommsAbstractionLayer::CreateCommsObject(TcpRecord(5017), &transport);
    ASSERT_NE(transport, nullptr);
    CCommsAbstractionLayer* before = transport;
    XMLComms changed = TcpRecord(5017);
    c.change(changed);
    bool reopen = !c.reopen;
    CCommsAbstractionLayer::ChangeCommsObject(changed, &transport, reopen);
    EXPECT_EQ(transport, before);
    EXPECT_EQ(reopen, c.reopen);
    EXPECT_EQ(transport->GetParameters(), changed);
    delete transport;
  }
}

} // namespace
