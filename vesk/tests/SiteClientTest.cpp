// The site client's session against a scripted site server on loopback: connecting, the
// client id, reconnection rules, loss and return of the server, authentication, the tables of
// notifications and the lists lock.
#include "platform/gui/WinUser.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"
#include "vesk/client/ClientBehavior.h"
#include "vesk/client/Digest.h"
#include "vesk/client/Notifications.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/Strings.h"
#include "vesk/protocol/ConnectionItems.h"
#include "vesk/protocol/Packet.h"
#include "vesk/protocol/ProtocolEngine.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/NullTransport.h"
#include "vesk/tests/support/SitePeer.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

using namespace qelv_vesk;
using namespace vesk_test;

namespace {

class SiteClientSession : public ::testing::Test {
protected:
  SiteServer server;
  NotificationLog log;
  std::unique_ptr<CVesk> client;

  void Make(VeskClientSettings settings = FastClientSettings())
  {
    client = std::make_unique<CVesk>(settings, L"unit-1");
    client->RegisterInterest(&log);
  }
  void Connect(const std::wstring& jobsite = L"north cut")
  {
    client->ConnectToServer(L"grader 3", L"grader", jobsite, L"127.0.0.1", server.Port());
  }
  unsigned ConnectRequests()
  {
    unsigned n = 0;
    for (const Received& r : server.Recorder().ReceivedItems())
      n += r.type == 107;
    return n;
  }
  void TearDown() override
  {
    if (client)
      client->LoseInterest(&log);
    client.reset();
  }
};

TEST_F(SiteClientSession, ConnectsAndTakesItsClientIdFromTheReply)
{
  Make();
  EXPECT_EQ(client->ClientId(), 0u);
  EXPECT_EQ(client->ClientType(), 1u);
  Connect();
  EXPECT_TRUE(client->IsActive());
  ASSERT_TRUE(log.WaitForIndex(1));
  EXPECT_TRUE(client->IsConnectedToServer());
  EXPECT_EQ(client->ClientId(), 100u);
  EXPECT_EQ(client->GetConnectedServerName(), L"127.0.0.1");
  EXPECT_TRUE(client->IsMachine());
  EXPECT_EQ(client->ClientType(), 1u);
  // The jobsite text follows the reply.
  auto& recorder = server.Recorder();
  ASSERT_TRUE(recorder.WaitFor([&] {
    for (const Received& r : recorder.received())
      if (r.type == 52)
        return true;
    return false;
  }));
}

TEST_F(SiteClientSession, AnotherJobsiteAloneDoesNotReconnect)
{
  Make();
  Connect();
  ASSERT_TRUE(log.WaitForIndex(1));
  Connect(L"south cut");
  EXPECT_EQ(ConnectRequests(), 1u);
  EXPECT_EQ(log.Count(2), 0);
  EXPECT_TRUE(client->IsConnectedToServer());
}

TEST_F(SiteClientSession, DisconnectingPostsTwoAndLeavesTheClientInactive)
{
  Make();
  Connect();
  ASSERT_TRUE(log.WaitForIndex(1));
  client->ConnectToServer(L"grader 3", L"grader", L"", L"0.0.0.0", 0, L"0.0.0.0", 0, L"0.0.0.0", 0,
                          L"0.0.0.0", 0);
  EXPECT_EQ(log.Count(2), 1);
  EXPECT_FALSE(client->IsActive());
  EXPECT_FALSE(client->IsConnectedToServer());
  EXPECT_EQ(client->GetConnectedServerName(), L"");
}

TEST_F(SiteClientSession, SilentServerIsLostThenFoundAgain)
{
  // The client's time runs as the system's plus what the test moves it on by.
  // Shared with the clock, which the client's threads read until the fixture destroys it.
  const auto ahead = std::make_shared<std::atomic<std::uint64_t>>(0);
  const MonotonicClock clock = [ahead] { return SteadyMilliseconds() + ahead->load(); };
  VeskClientSettings settings = FastClientSettings();
  settings.engine.silenceLimit = 400;
  settings.engine.keepAliveAfter = 100;
  settings.engine.clock = clock;
  settings.clock = clock;
  Make(settings);
  Connect();
  ASSERT_TRUE(log.WaitForIndex(1));
  EXPECT_EQ(log.Count(2), 0);
  server.SetSilent(true);
  // The silence lasts on the client's clock while the test moves it on, 50 ms at each look.
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        *ahead += 50;
        return log.Count(2) > 0;
      },
      std::chrono::seconds(10), std::chrono::milliseconds(1)));
  server.SetSilent(false);
  ASSERT_TRUE(log.WaitForCount(1, 2));
  EXPECT_TRUE(client->IsConnectedToServer());
  EXPECT_NE(client->ClientId(), 0u);
}

TEST_F(SiteClientSession, PasswordAcceptedAndRejected)
{
  Make();
  EXPECT_EQ(client->SiteAuthenticationRequest(L"secret"), static_cast<long>(0x80004005u)); // not connected
  Connect();
  ASSERT_TRUE(log.WaitForIndex(1));
  EXPECT_EQ(client->SiteAuthenticationRequest(L""), static_cast<long>(0x80070057u));
  server.SetPassword("secret", VeskClientSettings{}.digestDivisor);
  ASSERT_EQ(client->SiteAuthenticationRequest(L"secret"), 0);
  ASSERT_TRUE(log.WaitForIndex(22));
  EXPECT_EQ(log.Of(22).back().wParam, 1u);
  EXPECT_TRUE(client->SiteAuthenticationStatus());
  ASSERT_EQ(client->SiteAuthenticationRequest(L"wrong"), 0);
  ASSERT_TRUE(log.WaitForCount(22, 2));
  EXPECT_EQ(log.Of(22).back().wParam, 0u);
  EXPECT_FALSE(client->SiteAuthenticationStatus());
}

// A receiver that tries to disconnect from the engine's thread, where that would join itself.
class DisconnectingReceiver : public CVeskMessageReceiver {
public:
  explicit DisconnectingReceiver(CVesk& client) : m_client(client) {}
  void OnNotification(const VeskNotificationRecord* record) override
  {
    if (record->index == 1)
      m_client.DisconnectFromServer();
  }

private:
  CVesk& m_client;
};

TEST_F(SiteClientSession, DisconnectingFromTheEnginesThreadIsRefused)
{
  Make();
  DisconnectingReceiver receiver(*client);
  client->RegisterInterest(&receiver);
  Connect();
  ASSERT_TRUE(log.WaitForIndex(1));
  ASSERT_TRUE(server.Ping(static_cast<std::int32_t>(client->ClientId())));
  EXPECT_TRUE(client->IsConnectedToServer());
  EXPECT_TRUE(client->IsActive());
  EXPECT_EQ(log.Count(2), 0);
  client->LoseInterest(&receiver);
}

// A server that hears the connect requests but never acknowledges them.
TEST(SiteClientUnanswered, ConnectRequestIsResentThenTheServerIsGivenUp)
{
  SitePeer peer;
  VeskClientSettings settings = FastClientSettings();
  settings.engine.retransmitCeiling = 60;
  settings.engine.silenceLimit = 1500;
  NotificationLog log;
  CVesk client(settings, L"unit-2");
  client.RegisterInterest(&log);
  client.ConnectToServer(L"dozer 1", L"dozer", L"", L"127.0.0.1", peer.Port());
  PeerDatagram datagram;
  ASSERT_TRUE(peer.ReceiveWith(107, datagram));
  ASSERT_TRUE(peer.ReceiveWith(107, datagram)); // sent again after the first was not delivered
  ASSERT_TRUE(log.WaitForIndex(37));
  EXPECT_EQ(log.Count(1), 0);
  EXPECT_FALSE(client.IsConnectedToServer());
  client.LoseInterest(&log);
}

// A transport that drops everything, on which the engine's queueing of the first item for a
// peer, which asks for the peer's text, can be held until the test lets it go.
class HoldingTransport : public test::NullTransport {
public:
  void GetPeerText(std::string& text, std::int32_t peer) override
  {
    std::unique_lock<std::mutex> guard(m_mutex);
    if (m_holding) {
      m_held = true;
      m_changed.notify_all();
      m_changed.wait(guard, [&] { return !m_holding; });
    }
    test::NullTransport::GetPeerText(text, peer);
  }
  bool Send(const PacketBuffer* buffer) override
  {
    sent.append(reinterpret_cast<const char*>(buffer->data), buffer->length);
    return true;
  }
  void Hold()
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_holding = true;
  }
  bool AwaitHeld()
  {
    std::unique_lock<std::mutex> guard(m_mutex);
    return m_changed.wait_for(guard, std::chrono::seconds(10), [&] { return m_held; });
  }
  void Release()
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_holding = false;
    m_changed.notify_all();
  }

private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_holding = false;
  bool m_held = false;

public:
  // The bytes of every datagram sent, one after the other (the engine's cycles are run by hand).
  std::string sent;
};

// The client's behaviour driven by hand on an engine that is never started (it only takes what
// is queued): the test delivers the server's items and ticks it, so the server's answer can be
// made to come at any step of the session. The connect request is out when it is made, unless
// the test asks to send it with a tick of its own.
class HandDrivenSession {
public:
  explicit HandDrivenSession(bool sendTheRequest = true) : engine(&transport, &behavior)
  {
    behavior.SetEngine(&engine);
    behavior.Register(&log);
    behavior.SetOrvanPath(folder.Path().wstring());
    CWITransportState up;
    up.SetTransportUp(1);
    up.SetText("02:00:00:00:00:02");
    behavior.OnTransportState(&up, 0);
    behavior.ConnectToServer(L"unit-hand", L"grader", {L"grader 3", L"", {}});
    behavior.SetEnabled(true);
    if (sendTheRequest)
      behavior.OnTick();
  }
  ~HandDrivenSession() { behavior.Unregister(&log); }
  void Deliver(std::uint16_t type, const Payload& payload)
  {
    CPacket packet;
    packet.SetPeerId(-2); // the server
    behavior.OnWorkItem(type, static_cast<std::uint16_t>(payload.bytes.size()), payload.bytes.data(),
                        &packet);
  }
  // The server's reply to the connect request (client id 100, the site of sixteen 0xA0 bytes).
  void Reply() { Deliver(108, Payload().U32(100).U16(1).Raw(std::vector<std::uint8_t>(16, 0xA0))); }
  // The reply and the protocol version 13 that follows it, which switches the data logger on.
  void Answer()
  {
    Reply();
    Deliver(42, Payload().U16(13));
  }
  // The engine gave the connect request up and dropped the server, as it reports both.
  void ConnectGivenUp()
  {
    auto* request = new CWIConnectRequest(CVeskClientBehavior::kProtocolVersion);
    request->SetDestination(-2);
    request->SetFailed();
    behavior.OnWorkItemReport(request);
    auto* dropped = new CWIDisconnect();
    dropped->SetDestination(-2);
    dropped->SetFailed();
    behavior.OnWorkItemReport(dropped);
  }
  void Ticks(int count = 8)
  {
    for (int i = 0; i < count; ++i)
      behavior.OnTick();
  }
  std::filesystem::path SiteFolder()
  {
    VeskGuid_t site;
    std::memset(&site, 0xA0, sizeof(site));
    return folder.Path() / "Tarvello" / GuidToString(site);
  }

  testsupport::TempFolder folder{"vesk-hand-session"};
  NotificationLog log;
  HoldingTransport transport;
  CVeskClientBehavior behavior{FastClientSettings()};
  CProtocolEngine engine;
};

// The server's answer to a connect request that is still out when something else happened
// first. Once the host has disconnected the answer is of a connection nobody wants any more:
// the client stays disconnected. When only the engine gave the request up (the reply was slow),
// the connection is still wanted and the server, which already knows the client, answers no
// second request: the late reply connects it.
TEST(SiteClientLateReply, ConnectsOnlyWhileTheConnectionIsStillWanted)
{
  struct Case {
    const char* what;
    bool hostDisconnects;
    int ticksBeforeTheAnswer;
    bool connects;
  };
  const Case cases[] = {
      {"the engine gave the connect up", false, 0, true},
      {"the host disconnected, answer before the disconnection's tick", true, 0, false},
      {"the host disconnected, answer once the client is idle", true, 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HandDrivenSession session;
    ASSERT_EQ(session.behavior.GetState(), VeskState_ConnectSent);
    if (c.hostDisconnects)
      session.behavior.Disconnect();
    else
      session.ConnectGivenUp();
    session.Ticks(c.ticksBeforeTheAnswer);
    session.Answer();
    session.Ticks();
    EXPECT_EQ(session.behavior.IsConnected(), c.connects);
    EXPECT_EQ(session.log.Count(1), c.connects ? 1 : 0);
    EXPECT_EQ(session.behavior.GetClientId(), c.connects ? 100u : 0u);
    EXPECT_EQ(session.behavior.IsDataLoggerActive(), c.connects);
    EXPECT_EQ(session.behavior.GetDataLoggerActor() != nullptr, c.connects) << "publishers started";
  }
}

// The host disconnects while the engine's thread applies the reply: the reply was taken while the
// connection was wanted, and its takeover waits for the lists lock that the host holds, after the
// site's folder was made. The disconnection stands.
TEST(SiteClientLateReply, AHostDisconnectingWhileTheReplyIsAppliedStaysDisconnected)
{
  HandDrivenSession session;
  session.Reply();
  std::thread tick;
  {
    std::lock_guard<std::recursive_mutex> lists(session.behavior.ListsLock());
    tick = std::thread([&] { session.behavior.OnTick(); });
    ASSERT_TRUE(testsupport::WaitFor([&] { return std::filesystem::exists(session.SiteFolder()); },
                                     std::chrono::seconds(10)));
    session.behavior.Disconnect();
  }
  tick.join();
  session.Ticks();
  EXPECT_FALSE(session.behavior.IsConnected());
  EXPECT_EQ(session.behavior.GetState(), VeskState_Idle);
  EXPECT_EQ(session.log.Count(1), 0);
}

// The host disconnects while the tick sends the connect request: the request is already being
// queued, but the disconnection stands, neither the server's answer to that request nor the
// engine giving it up connects the client again.
TEST(SiteClientLateReply, AHostDisconnectingWhileTheConnectRequestIsQueuedStaysDisconnected)
{
  HandDrivenSession session(false);
  ASSERT_EQ(session.behavior.GetState(), VeskState_ReadyToConnect);
  session.transport.Hold();
  std::thread tick([&] { session.behavior.OnTick(); });
  const bool held = session.transport.AwaitHeld();
  if (held)
    session.behavior.Disconnect();
  session.transport.Release();
  tick.join();
  ASSERT_TRUE(held);
  session.Ticks();
  EXPECT_EQ(session.behavior.GetState(), VeskState_Idle);
  session.Answer();
  session.Ticks();
  EXPECT_FALSE(session.behavior.IsConnected());
  EXPECT_EQ(session.log.Count(1), 0);
  session.ConnectGivenUp();
  session.Ticks();
  EXPECT_EQ(session.behavior.GetState(), VeskState_Idle) << "connecting again";
}

// The host leaves and asks for the connection under another name while the tick queues the
// request of the name left: that request is not the one of the new connection, which still asks
// under its own name instead of being taken as asked for.
TEST(SiteClientLateReply, ANewNameAskedForWhileTheConnectRequestIsQueuedIsSentItsOwnRequest)
{
  HandDrivenSession session(false);
  ASSERT_EQ(session.behavior.GetState(), VeskState_ReadyToConnect);
  session.transport.Hold();
  std::thread tick([&] { session.behavior.OnTick(); });
  const bool held = session.transport.AwaitHeld();
  if (held) {
    session.behavior.Disconnect();
    session.behavior.ConnectToServer(L"unit-hand", L"grader", {L"grader 7", L"", {}});
  }
  session.transport.Release();
  tick.join();
  ASSERT_TRUE(held);
  session.engine.RunCycle(); // one tick of the behaviour, then what is queued goes out
  EXPECT_EQ(session.behavior.GetState(), VeskState_ConnectSent);
  EXPECT_NE(session.transport.sent.find("grader 3"), std::string::npos);
  EXPECT_NE(session.transport.sent.find("grader 7"), std::string::npos) << "no request under the new name";
}

// The engine reports the connect request failed while the host disconnects. The report falls
// between two instructions of the engine's thread, so the two are started together over and
// over until one report lands in the middle of the disconnection: whichever comes first, the
// disconnection stands and the next tick asks for no connection.
TEST(SiteClientLateReply, AHostDisconnectingAsTheConnectRequestFailsStaysDisconnected)
{
  HandDrivenSession session;
  for (int round = 0; round < 10000; ++round) {
    ASSERT_EQ(session.behavior.GetState(), VeskState_ConnectSent) << "round " << round;
    std::atomic<int> ready{0};
    const auto together = [&] {
      ready.fetch_add(1);
      while (ready.load() < 2) {
      }
    };
    std::thread host([&] {
      together();
      session.behavior.Disconnect();
    });
    auto* request = new CWIConnectRequest(CVeskClientBehavior::kProtocolVersion);
    request->SetDestination(-2);
    request->SetFailed();
    together();
    session.behavior.OnWorkItemReport(request);
    host.join();
    EXPECT_EQ(session.behavior.GetState(), VeskState_Disconnecting) << "round " << round;
    session.Ticks(2);
    ASSERT_EQ(session.behavior.GetState(), VeskState_Idle) << "connecting again, round " << round;
    session.behavior.ConnectToServer(L"unit-hand", L"grader", {L"grader 3", L"", {}});
    session.Ticks(1);
  }
}

// The engine reports the server lost while the host disconnects from it and asks for the
// connection again. The two are started together over and over, as above: whichever comes
// first, the host hears of the disconnection once, and the connection asked for again is not
// taken back into a disconnection.
TEST(SiteClientLateReply, AServerLostAsTheHostDisconnectsIsToldOnceAndTheNewConnectionStands)
{
  HandDrivenSession session;
  const int rounds = 2000;
  for (int round = 0; round < rounds; ++round) {
    session.Answer();
    session.Ticks(1);
    ASSERT_EQ(session.behavior.GetState(), VeskState_Connected) << "round " << round;
    std::atomic<int> ready{0};
    const auto together = [&] {
      ready.fetch_add(1);
      while (ready.load() < 2) {
      }
    };
    std::thread host([&] {
      together();
      session.behavior.Disconnect();
      session.behavior.ConnectToServer(L"unit-hand", L"grader", {L"grader 3", L"", {}});
    });
    auto* dropped = new CWIDisconnect();
    dropped->SetDestination(-2);
    dropped->SetFailed();
    together();
    session.behavior.OnWorkItemReport(dropped);
    host.join();
    EXPECT_NE(session.behavior.GetState(), VeskState_Disconnecting) << "round " << round;
    session.Ticks(2);
    ASSERT_EQ(session.behavior.GetState(), VeskState_ConnectSent) << "round " << round;
  }
  EXPECT_EQ(session.log.Count(2), rounds) << "a disconnection told twice";
}

TEST(SiteClientDigest, RotatedTimeAndAtMost248PasswordBytesUnderMd5)
{
  const std::uint64_t time = 0x0000018C5A2B3C4Dull;
  const std::uint64_t divisor = 3600000;
  const std::string password(300, 'p');
  std::uint8_t digest[16];
  ASSERT_TRUE(AuthenticationDigest(time, divisor, password, digest));

  const std::uint64_t rotated = std::rotr(time, static_cast<int>((time / divisor) % 64));
  std::vector<std::uint8_t> input;
  for (int i = 0; i < 8; ++i)
    input.push_back(static_cast<std::uint8_t>(rotated >> (8 * i)));
  input.insert(input.end(), 248, 'p');
  std::uint8_t expected[16];
  unsigned size = 0;
  ASSERT_EQ(EVP_Digest(input.data(), input.size(), expected, &size, EVP_md5(), nullptr), 1);
  EXPECT_EQ(std::memcmp(digest, expected, 16), 0);
  // Bytes past 248 do not count; a byte inside does.
  std::uint8_t other[16];
  ASSERT_TRUE(AuthenticationDigest(time, divisor, password.substr(0, 248) + "qq", other));
  EXPECT_EQ(std::memcmp(digest, other, 16), 0);
  ASSERT_TRUE(AuthenticationDigest(time, divisor, "q" + password.substr(1), other));
  EXPECT_NE(std::memcmp(digest, other, 16), 0);
}

TEST(SiteClientTables, NotificationNamesAndMessages)
{
  EXPECT_STREQ(CVesk::VeskNotification(0), "SN_UNKNOWN");
  EXPECT_STREQ(CVesk::VeskNotification(38), "SN_UNKNOWN");
  EXPECT_STREQ(CVesk::VeskNotification(-1), "SN_UNKNOWN");
  EXPECT_STREQ(CVesk::VeskNotification(37), "SN_VESK_SERVER_CONNECTION_FAILED");
  EXPECT_STREQ(CVesk::VeskNotification(1), "SN_VESK_SERVER_CONNECTED");
  EXPECT_GE(CVesk::WM_VESK_SERVER_CONNECTED, 0xC000u);
  EXPECT_EQ(CVesk::WM_VESK_SERVER_CONNECTION_FAILED,
            RegisterWindowMessageW(L"QelvVeskServerConnectionFailed"));
  EXPECT_EQ(CVesk::WM_VESK_TASK_DETAILS_RECEIVED, RegisterWindowMessageW(L"QelvVeskTaskDetailsRecieved"));
  std::set<UINT> distinct;
  for (int i = 1; i <= 37; ++i)
    distinct.insert(RegisteredNotificationMessage(i));
  EXPECT_EQ(distinct.size(), 37u);
}

TEST(SiteClientTables, ListsLockCountsWhatItTook)
{
  CVesk client(FastClientSettings());
  {
    CVeskListsLock lock(&client, false);
    ASSERT_TRUE(lock.TryLock());
    ASSERT_TRUE(lock.TryLock());
  } // released twice
  std::thread other([&] {
    EXPECT_TRUE(client.TryLockLists());
    client.UnlockLists();
  });
  other.join();
  CVeskListsLock none(nullptr);
  EXPECT_FALSE(none.TryLock());
}

TEST(SiteClientTables, FixedResultsOfTheOperationsNotOffered)
{
  CVesk client(FastClientSettings());
  std::vector<std::uint8_t> data = {1, 2};
  EXPECT_EQ(client.GetAsBuiltData(data), 120);
  EXPECT_EQ(data.size(), 2u);
  EXPECT_EQ(client.RetrieveFile(VeskGuid_t{}), static_cast<long>(0xE0540000u));
  EXPECT_EQ(client.TaskGetAssignmentHistory(1, 0, 0, 0), static_cast<long>(0xE0540006u));
  EXPECT_EQ(client.SetMaterial(7), 0); // before any connection: nothing written
  EXPECT_FALSE(client.IsActive());
}

} // namespace
