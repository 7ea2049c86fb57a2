// Lists of the site client against a scripted site server: downloads, publication to the public
// lists with their notifications, relayed positions and selections, and the lists lock.
#include "testsupport/WaitFor.h"
#include "vesk/client/ClientBehavior.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/SiteClients.h"
#include "vesk/data/SiteLists.h"
#include "vesk/protocol/ConnectionItems.h"
#include "vesk/protocol/Packet.h"
#include "vesk/protocol/ProtocolEngine.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/NullTransport.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace qelv_vesk;
using namespace vesk_test;
using namespace std::chrono_literals;

namespace {

struct Client {
  NotificationLog log;
  std::unique_ptr<CVesk> vesk;
  Client(SiteServer& server, const std::wstring& name, const std::wstring& kind = L"grader",
         const VeskClientSettings& settings = FastClientSettings())
  {
    vesk = std::make_unique<CVesk>(settings, L"unit-" + name);
    vesk->RegisterInterest(&log);
    vesk->ConnectToServer(name, kind, L"", L"127.0.0.1", server.Port());
  }
  ~Client()
  {
    vesk->DisconnectFromServer();
    vesk->LoseInterest(&log);
  }
  // Waits until `check` holds of the public lists, read under the lists lock.
  bool WaitLists(const std::function<bool(CVesk&)>& check)
  {
    return testsupport::WaitFor(
        [&] {
          CVeskListsLock lock(vesk.get());
          return check(*vesk);
        },
        10s);
  }
};

std::set<std::uint32_t> IdSet(const CVeskCollection& list)
{
  std::set<std::uint32_t> ids;
  for (const auto& entry : list)
    ids.insert(entry.first);
  return ids;
}

class SiteClientLists : public ::testing::Test {
protected:
  SiteServer server;
  void SetUp() override
  {
    server.SetMachine(1, "dozer D6");
    server.SetMachine(2, "grader 140");
    server.SetGenericEntry(2, 11, "ripping");
    server.SetGenericEntry(3, 21, "rain");
    server.SetGenericEntry(4, 31, "anna");
    server.SetGenericEntry(7, 71, "gravel");
  }
};

TEST_F(SiteClientLists, ThreeClientsTwoMachinesAndGenericListsReachThePublicLists)
{
  Client a(server, L"a"), b(server, L"b"), c(server, L"c");
  ASSERT_TRUE(a.WaitLists([](CVesk& v) {
    return v.Clients()->size() == 3 && v.Machines()->size() == 2 && v.Activities()->size() == 1 &&
           v.Delays()->size() == 1 && v.Operators()->size() == 1 && v.Materials()->size() == 1;
  }));
  ASSERT_TRUE(b.log.WaitForIndex(1));
  ASSERT_TRUE(c.log.WaitForIndex(1));
  {
    CVeskListsLock lock(a.vesk.get());
    EXPECT_EQ(IdSet(*a.vesk->Clients()), (std::set<std::uint32_t>{100, 101, 102}));
    EXPECT_EQ(a.vesk->Clients()->Find(b.vesk->ClientId())->GetName(), L"b");
    EXPECT_EQ(a.vesk->Machines()->Find(2)->GetName(), L"grader 140");
    EXPECT_EQ(a.vesk->Activities()->Find(11)->GetName(), L"ripping");
    EXPECT_EQ(a.vesk->Delays()->Find(21)->GetName(), L"rain");
    EXPECT_EQ(a.vesk->Operators()->Find(31)->GetName(), L"anna");
    EXPECT_EQ(a.vesk->Materials()->Find(71)->GetName(), L"gravel");
    EXPECT_EQ(a.vesk->GetVeskMachineFromClientId(c.vesk->ClientId())->GetName(), L"c");
    EXPECT_EQ(a.vesk->GetVeskMachineFromClientId(7), nullptr);
  }
  for (int index : {4, 29, 6, 7, 5, 23})
    EXPECT_TRUE(a.log.WaitForIndex(index)) << index;
  EXPECT_TRUE(c.WaitLists([](CVesk& v) { return v.Clients()->size() == 3; }));
}

// A client that disconnects leaves the server's client list, and the others' lists follow; a
// server that goes silent itself keeps its clients.
TEST_F(SiteClientLists, AClientThatDisconnectsLeavesTheOthersClientLists)
{
  Client a(server, L"a");
  auto b = std::make_unique<Client>(server, L"b", L"grader", LeavingClientSettings());
  ASSERT_TRUE(a.WaitLists([](CVesk& v) { return v.Clients()->size() == 2; }));
  const std::uint32_t aId = a.vesk->ClientId();
  b.reset();
  EXPECT_TRUE(
      testsupport::WaitFor([&] { return server.ClientIds() == std::vector<std::uint32_t>{aId}; }, 10s));
  EXPECT_TRUE(a.WaitLists([&](CVesk& v) { return IdSet(*v.Clients()) == std::set<std::uint32_t>{aId}; }));

  server.SetSilent(true);
  EXPECT_EQ(server.ClientIds(), std::vector<std::uint32_t>{aId}) << "a silent server dropped its clients";
  server.SetSilent(false);
}

TEST_F(SiteClientLists, AListSentAgainKeepsExactlyTheEntriesItNowHas)
{
  Client a(server, L"a");
  ASSERT_TRUE(a.WaitLists([](CVesk& v) { return v.Activities()->size() == 1; }));
  server.RemoveGenericEntry(2, 11);
  server.SetGenericEntry(2, 12, "loading");
  server.SetGenericEntry(2, 13, "hauling");
  ASSERT_TRUE(a.WaitLists([](CVesk& v) {
    return IdSet(*v.Activities()) == std::set<std::uint32_t>{12, 13};
  }));
  // Each change is announced with a version of its own: the entries can match while the list of
  // a later announcement is still being asked for, so wait for the versions to agree as well.
  EXPECT_TRUE(a.WaitLists([](CVesk& v) {
    return v.Activities()->GetVersion() == v.Activities()->GetServerVersion();
  }));
  CVeskListsLock lock(a.vesk.get());
  EXPECT_EQ(IdSet(*a.vesk->Activities()), (std::set<std::uint32_t>{12, 13}));
}

// A list that changes again on the server while it is being sent: the version reported in
// between is newer than the one asked for, so the client asks again and ends with the entries
// the server has now, not those it was sent.
TEST_F(SiteClientLists, AListThatChangesWhileItIsSentIsAskedForAgain)
{
  Client a(server, L"a");
  ASSERT_TRUE(a.WaitLists([](CVesk& v) { return v.Activities()->size() == 1; }));
  std::atomic<bool> armed{true};
  server.SetHook([&](std::uint16_t type, std::int32_t peer, const std::vector<std::uint8_t>& payload) {
    if (type != 11 || payload.size() < 2 || payload[0] != 0 || payload[1] != 2 || !armed.exchange(false))
      return false;
    // The entries as they were when asked for, then the change and its versions, then the end.
    const std::string name = "ripping";
    std::vector<std::uint8_t> text(name.begin(), name.end());
    text.push_back(0);
    server.SendTo(peer, 13, Payload().U16(2).U32(0).bytes);
    server.SendTo(peer, 12,
                  Payload().U8(1).U16(2).U32(11).U8(static_cast<std::uint8_t>(text.size())).Raw(text).bytes);
    server.SetGenericEntry(2, 12, "loading");
    server.SendTo(peer, 14, Payload().U16(2).U8(1).bytes);
    return true;
  });
  server.SetGenericEntry(2, 13, "hauling");
  EXPECT_TRUE(a.WaitLists([](CVesk& v) {
    return IdSet(*v.Activities()) == std::set<std::uint32_t>{11, 12, 13};
  }));
  EXPECT_FALSE(armed);
  server.SetHook(nullptr);
}

// The camera list reaches an office client with each camera's client and address; a camera the
// server drops leaves it, a renamed one keeps its id.
TEST_F(SiteClientLists, TheCameraListReachesAnOfficeClientAndFollowsTheServer)
{
  server.SetCamera(5, "gate", 0, "127.0.0.1:8081");
  server.SetCamera(6, "pit edge", 0, "127.0.0.1:8082");
  Client a(server, L"office", L"office");
  ASSERT_TRUE(a.WaitLists([](CVesk& v) { return v.Cameras()->size() == 2; }));
  {
    CVeskListsLock lock(a.vesk.get());
    const auto* gate = static_cast<const CVeskCamera*>(a.vesk->Cameras()->Find(5));
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->GetName(), L"gate");
    EXPECT_EQ(gate->GetClientId(), 0u);
    EXPECT_EQ(gate->GetAddressText(), "127.0.0.1:8081");
    EXPECT_EQ(gate->GetCameraPort(), 8081);
  }
  server.RemoveCamera(5);
  server.SetCamera(6, "pit west", 0, "127.0.0.1:8082");
  ASSERT_TRUE(a.WaitLists([](CVesk& v) {
    const CVeskCollectionElement* pit = v.Cameras()->Find(6);
    return IdSet(*v.Cameras()) == std::set<std::uint32_t>{6} && pit && pit->GetName() == L"pit west";
  }));
}

TEST_F(SiteClientLists, AnIncompleteListIsAskedForAgain)
{
  server.FailNextListRequest(2);
  Client a(server, L"a");
  ASSERT_TRUE(a.WaitLists([](CVesk& v) { return v.Activities()->size() == 1; }));
  unsigned requests = 0;
  for (const Received& r : server.Recorder().ReceivedItems())
    requests += r.type == 11 && r.payload.size() >= 2 && r.payload[1] == 2;
  EXPECT_EQ(requests, 2u);
}

TEST_F(SiteClientLists, RelayedPositionKeepsTheSelectedMaterial)
{
  // Positions travel over the site protocol while the data logger is off (below version 13).
  server.SetProtocolVersion(12);
  Client a(server, L"a"), b(server, L"b");
  ASSERT_TRUE(a.WaitLists([](CVesk& v) { return v.Clients()->size() == 2; }));
  ASSERT_TRUE(b.log.WaitForIndex(1));
  const std::uint32_t bId = b.vesk->ClientId();
  ASSERT_EQ(b.vesk->SetMaterial(55), 0);
  VeskMachinePosition position{};
  position.timeStamp = 1700000000000ull;
  position.easting = 1234.5;
  position.northing = 678.25;
  ASSERT_EQ(b.vesk->SetPosition(position), 0);
  ASSERT_TRUE(a.log.WaitFor([&](const VeskNotificationRecord& r) {
    return r.index == 8 && r.lParam == static_cast<std::intptr_t>(bId);
  }));
  CVeskListsLock lock(a.vesk.get());
  VeskMachinePosition seen{};
  a.vesk->GetVeskMachineFromClientId(bId)->GetPosition(&seen);
  EXPECT_EQ(seen.clientId, bId);
  EXPECT_EQ(seen.easting, 1234.5);
  std::uint32_t material = 0;
  std::memcpy(&material, reinterpret_cast<const std::uint8_t*>(&seen) + 36, 4);
  EXPECT_EQ(material, 55u);
}

TEST_F(SiteClientLists, NothingIsPublishedWhileTheHostHoldsTheListsLock)
{
  Client a(server, L"a");
  ASSERT_TRUE(a.WaitLists([](CVesk& v) { return v.Delays()->size() == 1; }));
  // The publications of the first download are over.
  ASSERT_TRUE(server.Ping(static_cast<std::int32_t>(a.vesk->ClientId())));
  auto delaysCompleted = [](const std::vector<Report>& reports) {
    std::size_t n = 0;
    for (const Report& r : reports)
      n += r.type == 14 && r.payload.size() >= 2 && r.payload[1] == 3 && r.status == 1;
    return n;
  };
  const std::size_t completed = delaysCompleted(server.Recorder().Reports());
  const int before = a.log.Count(7);
  a.vesk->LockLists();
  server.SetGenericEntry(3, 22, "wind");
  ASSERT_TRUE(
      server.Recorder().WaitFor([&] { return delaysCompleted(server.Recorder().reports()) > completed; }));
  ASSERT_TRUE(server.Ping(static_cast<std::int32_t>(a.vesk->ClientId())));
  ASSERT_TRUE(server.Ping(static_cast<std::int32_t>(a.vesk->ClientId())));
  EXPECT_EQ(a.log.Count(7), before);
  EXPECT_EQ(a.vesk->Delays()->size(), 1u);
  a.vesk->UnlockLists();
  ASSERT_TRUE(a.log.WaitForCount(7, before + 1));
  CVeskListsLock lock(a.vesk.get());
  EXPECT_EQ(a.vesk->Delays()->size(), 2u);
}

// The client's behaviour driven by hand: the test is its engine, delivers the server's items and
// ticks it, for orders of items that a live server cannot be made to keep.
class HandDrivenClient {
public:
  HandDrivenClient() : engine(&transport, &behavior) // never started: it only takes queued items
  {
    behavior.SetEngine(&engine);
    CWITransportState up;
    up.SetTransportUp(1);
    up.SetText("02:00:00:00:00:02");
    behavior.OnTransportState(&up, 0);
    behavior.ConnectToServer(L"unit-hand", L"grader", {L"grader", L"", {}});
    Ticks(); // the connect request
    std::vector<std::uint8_t> site(16, 0xA0);
    Deliver(108, Payload().U32(100).U16(1).Raw(site));
    Ticks();
  }
  void Deliver(std::uint16_t type, const Payload& payload)
  {
    CPacket packet;
    packet.SetPeerId(-2); // the server
    behavior.OnWorkItem(type, static_cast<std::uint16_t>(payload.bytes.size()), payload.bytes.data(), &packet);
  }
  // Enough cycles for every step the items so far allow (a step a cycle).
  void Ticks()
  {
    for (int i = 0; i < 8; ++i)
      behavior.OnTick();
  }
  void Versions(std::uint32_t clients) { Deliver(5, Payload().U16(1).U16(1).U32(clients)); }
  // The whole client list as the server sends it: delete all, each entry, complete.
  void ClientList(const std::vector<std::pair<std::uint32_t, std::string>>& entries)
  {
    auto text = [](const std::string& t) {
      std::vector<std::uint8_t> bytes(t.begin(), t.end());
      bytes.push_back(0);
      return bytes;
    };
    Deliver(9, Payload().U32(0));
    for (const auto& [id, name] : entries) {
      const auto n = text(name), address = text("127.0.0.1:0"), kind = text("grader");
      Deliver(81, Payload()
                      .U8(2)
                      .U32(id)
                      .U8(static_cast<std::uint8_t>(n.size()))
                      .U8(static_cast<std::uint8_t>(address.size()))
                      .U16(1)
                      .U8(static_cast<std::uint8_t>(kind.size()))
                      .U32(0)
                      .Raw(n)
                      .Raw(address)
                      .Raw(kind));
    }
    Deliver(10, Payload().U8(1));
  }
  std::set<std::uint32_t> PublicClients()
  {
    std::lock_guard<std::recursive_mutex> lock(behavior.ListsLock());
    return IdSet(*behavior.Clients());
  }

  test::NullTransport transport;
  CVeskClientBehavior behavior{FastClientSettings()};
  CProtocolEngine engine;
};

// The server tells its list versions while the client fetches a list: the version is kept and
// the list fetched again once the fetch in progress ends, so a client that joined meanwhile is
// not missed until some later change.
TEST(SiteClientListSync, AVersionToldDuringAFetchIsFetchedWhenThatFetchEnds)
{
  HandDrivenClient client;
  ASSERT_TRUE(client.behavior.IsConnected());
  client.Versions(1); // the answer to the client's own request
  client.Ticks();     // the client list is asked for
  client.Versions(2); // another client joined
  client.ClientList({{100, "grader"}});
  client.Ticks();
  EXPECT_EQ(client.PublicClients(), (std::set<std::uint32_t>{100}));
  client.ClientList({{100, "grader"}, {101, "office"}});
  client.Ticks();
  EXPECT_EQ(client.PublicClients(), (std::set<std::uint32_t>{100, 101}));
  std::lock_guard<std::recursive_mutex> lock(client.behavior.ListsLock());
  EXPECT_EQ(client.behavior.Clients()->GetVersion(), 2u);
}

} // namespace
