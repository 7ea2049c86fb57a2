// The protocol engine over the real UDP transport on 127.0.0.1, against a site peer of the test
// that speaks the datagram framing byte by byte. Time-outs run on a clock the test moves.
#include "vesk/protocol/ProtocolEngine.h"
#include "vesk/protocol/ConnectionItems.h"
#include "vesk/protocol/MetricTable.h"
#include "vesk/protocol/UdpIpv4.h"
#include "vesk/protocol/VeskResult.h"
#include "vesk/tests/support/EngineHarness.h"
#include "vesk/tests/support/NullTransport.h"
#include "vesk/tests/support/SitePeer.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>
#include <utility>

using namespace qelv_vesk;
using namespace vesk_test;

namespace {

std::uint8_t Next(std::uint8_t n)
{
  return n == 255 ? 1 : static_cast<std::uint8_t>(n + 1);
}

PeerItem Item(std::uint16_t type, std::vector<std::uint8_t> payload, bool reliable = true)
{
  return PeerItem{type, reliable, std::move(payload)};
}

class EngineOverUdp : public ::testing::Test {
protected:
  ManualClock clock;
  SitePeer server;
  std::unique_ptr<CUdpIpv4> transport;
  RecordingBehavior behavior;
  std::unique_ptr<CProtocolEngine> engine;
  std::uint16_t clientPort = 0;
  std::uint8_t serverSequence = 0; // last reliable sequence the server sent
  std::uint16_t basePort = 0;

  void SetUp() override
  {
    UdpTransportSettings settings;
    basePort = FreeUdpPort();
    settings.basePort = basePort;
    settings.pollInterval = 10;
    settings.clock = clock.Function();
    transport = std::make_unique<CUdpIpv4>(settings);
    EngineTiming timing;
    timing.wakeInterval = 5;
    timing.clock = clock.Function();
    engine = std::make_unique<CProtocolEngine>(transport.get(), &behavior, timing);
    behavior.SetEngine(engine.get());
    ASSERT_TRUE(engine->Start());
    transport->Open({{"127.0.0.1", server.Port(), 0}});
    ASSERT_TRUE(behavior.WaitFor([&] { return !behavior.states().empty() && behavior.states().back().up; }));
  }

  void TearDown() override
  {
    engine->Stop();
    transport->Close();
  }

  // Queues an item; the engine must take it.
  void Queue(CProtoWorkItem* item) { ASSERT_EQ(engine->QueueWorkItem(item), VESK_S_OK); }

  // Sends a connect request and answers it with a connect response giving `clientId`.
  void Connect(std::uint32_t clientId = 42)
  {
    auto* request = new CWIConnectRequest(13);
    request->SetConnectWord();
    request->SetClientKind("dozer");
    request->SetClientName("unit 7");
    request->SetDestination(-2)->SetReliable(1);
    Queue(request);
    PeerDatagram d;
    ASSERT_TRUE(server.ReceiveWith(107, d));
    clientPort = d.fromPort;
    EXPECT_EQ(d.flags, 1);
    EXPECT_EQ(d.sequence, 1);
    EXPECT_EQ(d.ack, 0);
    const PeerItem item = d.Items(107).front();
    EXPECT_TRUE(item.reliable);
    ASSERT_GE(item.payload.size(), 7u);
    EXPECT_EQ(item.payload[5], 0x00);
    EXPECT_EQ(item.payload[6], 0x0D);
    ServerSends(1, {ConnectResponseItem(clientId)}, d.sequence);
    ASSERT_TRUE(behavior.WaitFor([&] { return !Of(107).empty() && !behavior.received().empty(); }));
    EXPECT_EQ(Of(107).front().status, WorkItem_Delivered);
    EXPECT_EQ(engine->GetOwnId(), static_cast<std::int32_t>(clientId));
    // The connect response is acknowledged.
    ASSERT_TRUE(server.Receive(d));
    EXPECT_EQ(d.ack, 1);
    EXPECT_EQ(d.sequence, 0);
    EXPECT_EQ(d.size, 12u);
  }

  // A reliable datagram from the server with the given sequence.
  void ServerSends(std::uint8_t sequence, const std::vector<PeerItem>& items, std::uint8_t ack = 0)
  {
    serverSequence = sequence;
    server.Send(clientPort, 1, sequence, ack, items);
  }

  // Reports of a type, read under the recorder's lock (for WaitFor predicates).
  std::vector<Report> Of(std::uint16_t type) const
  {
    std::vector<Report> found;
    for (const Report& r : behavior.reports())
      if (r.type == type)
        found.push_back(r);
    return found;
  }

  std::size_t ReceivedCount() { return behavior.ReceivedItems().size(); }

  // Lets the engine run two whole cycles on the current time.
  void Settle() { ASSERT_TRUE(behavior.WaitCycles(2)); }
};

} // namespace

TEST_F(EngineOverUdp, ConnectResponseSetsOwnIdAndMetricsCountTraffic)
{
  CMetricTable& metrics = GetMetricTable();
  std::int32_t sentBefore = 0, receivedBefore = 0;
  metrics.GetInt32(Metric_DatagramsSent, sentBefore);
  metrics.GetInt32(Metric_DatagramsReceived, receivedBefore);
  Connect(0x01020304);
  Settle(); // the counters follow the sends
  std::int32_t sent = 0, received = 0;
  metrics.GetInt32(Metric_DatagramsSent, sent);
  metrics.GetInt32(Metric_DatagramsReceived, received);
  EXPECT_GE(sent - sentBefore, 2);
  EXPECT_GE(received - receivedBefore, 1);
  std::uint64_t lastSend = 0, now = 0;
  metrics.GetUInt64(Metric_LastSendTime, lastSend);
  metrics.GetUInt64(Metric_TimeNow, now);
  EXPECT_GT(lastSend, 1600000000000ull); // stored as milliseconds since 1970
  EXPECT_GT(now, 1600000000ull);         // whole seconds since 1970
  // The transport state the behaviour saw.
  const StateSeen state = behavior.States().back();
  EXPECT_EQ(state.text, "00:00:00:00:00:00");
  EXPECT_EQ(state.up, 1);
  EXPECT_EQ(state.code, transport->GetBoundPort() - basePort + 1); // the instance number
}

TEST_F(EngineOverUdp, SequencesRunTo255AndWrapTo1InBothDirections)
{
  Connect();
  // Client to server: the connect request used 1.
  std::uint8_t expected = 2;
  for (int i = 0; i < 256; ++i) {
    Queue(new TestItem(200, std::vector<std::uint8_t>{static_cast<std::uint8_t>(i)}));
    PeerDatagram d;
    ASSERT_TRUE(server.ReceiveWith(200, d)) << i;
    ASSERT_EQ(d.sequence, expected) << i;
    server.SendAck(clientPort, d.sequence);
    ASSERT_TRUE(behavior.WaitFor([&] { return Of(200).size() == static_cast<std::size_t>(i + 1); })) << i;
    EXPECT_EQ(Of(200).back().status, WorkItem_Delivered);
    expected = Next(expected);
  }
  // Server to client: the connect response used 1.
  std::uint8_t sequence = 2;
  for (int i = 0; i < 256; ++i) {
    const std::size_t before = ReceivedCount();
    ServerSends(sequence, {Item(201, {static_cast<std::uint8_t>(i)})});
    ASSERT_TRUE(behavior.WaitFor([&] { return behavior.received().size() == before + 1; })) << i;
    PeerDatagram d;
    ASSERT_TRUE(server.Receive(d)) << i;
    EXPECT_EQ(d.ack, sequence) << i;
    sequence = Next(sequence);
  }
}

TEST_F(EngineOverUdp, DatagramOneAheadIsHeldAndRepeatsAreAcknowledgedNotDelivered)
{
  Connect();
  PeerDatagram d;
  for (std::uint8_t s = 2; s <= 4; ++s) {
    ServerSends(s, {Item(201, {s})});
    ASSERT_TRUE(server.Receive(d));
    ASSERT_EQ(d.ack, s);
  }
  const std::size_t before = ReceivedCount();
  ServerSends(6, {Item(201, {6})}); // one ahead of the expected 5: held
  Settle();
  EXPECT_EQ(ReceivedCount(), before);
  EXPECT_FALSE(server.TryReceive(d)) << "nothing is acknowledged for a held datagram";

  ServerSends(5, {Item(201, {5})});
  ASSERT_TRUE(server.Receive(d));
  EXPECT_EQ(d.ack, 6);
  auto received = behavior.ReceivedItems();
  ASSERT_EQ(received.size(), before + 2);
  EXPECT_EQ(received[before].payload, std::vector<std::uint8_t>{5});
  EXPECT_EQ(received[before + 1].payload, std::vector<std::uint8_t>{6});
  EXPECT_EQ(received[before].peerId, -2);

  // The last accepted datagram again: acknowledged again, not delivered twice.
  ServerSends(6, {Item(201, {6})});
  ASSERT_TRUE(server.Receive(d));
  EXPECT_EQ(d.ack, 6);
  EXPECT_EQ(ReceivedCount(), before + 2);

  // Anything further ahead is dropped without an acknowledgement; unreliable content in a
  // datagram without the reliable flag is delivered whatever its sequence byte says.
  ServerSends(9, {Item(201, {9})});
  server.Send(clientPort, 0, 77, 0, {Item(202, {1}, false)});
  ASSERT_TRUE(behavior.WaitFor([&] { return behavior.received().size() == before + 3; }));
  EXPECT_EQ(behavior.ReceivedItems().back().type, 202);
}

TEST_F(EngineOverUdp, TwoDatagramsInFlightAndAnAckOfTheSecondCompletesBoth)
{
  Connect();
  for (std::uint8_t fill = 1; fill <= 3; ++fill)
    Queue(new TestItem(200, 1000, fill)); // one item per datagram
  PeerDatagram first, second, third;
  ASSERT_TRUE(server.ReceiveWith(200, first));
  ASSERT_TRUE(server.ReceiveWith(200, second));
  EXPECT_EQ(first.sequence, 2);
  EXPECT_EQ(second.sequence, 3);
  Settle();
  EXPECT_FALSE(server.TryReceive(third)) << "a third datagram went out with two in flight";

  server.SendAck(clientPort, 3);
  ASSERT_TRUE(server.ReceiveWith(200, third));
  EXPECT_EQ(third.sequence, 4);
  EXPECT_EQ(third.Items(200).front().payload.front(), 3);
  ASSERT_TRUE(behavior.WaitFor([&] { return Of(200).size() == 2; }));
  const auto reports = behavior.ReportsOf(200);
  EXPECT_EQ(reports[0].payload.front(), 1); // oldest first
  EXPECT_EQ(reports[1].payload.front(), 2);
  EXPECT_EQ(reports[0].status, WorkItem_Delivered);
}

TEST(EngineRetransmitLimit, FollowsTheLargestRoundTrip)
{
  struct Case {
    std::uint32_t sample; // every sample; 0 leaves one unmeasured
    std::uint32_t transmissions;
    std::uint32_t expected;
  } cases[] = {
      {0, 1, 2000}, {100, 1, 150}, {100, 2, 250},   {100, 3, 350},
      {20, 1, 50},  {20, 3, 70},   {1500, 2, 2000}, {1300, 1, 1950},
  };
  for (const Case& c : cases) {
    std::uint32_t samples[CProtocolEngine::kRoundTripSamples];
    for (auto& s : samples)
      s = c.sample ? c.sample : 100;
    if (!c.sample)
      samples[4] = 0;
    EXPECT_EQ(CProtocolEngine::RetransmitLimit(samples, c.transmissions, 2000, 50), c.expected)
        << c.sample << " x" << c.transmissions;
  }
}

struct RoundTripCase {
  std::uint32_t roundTrip;
  std::vector<std::uint32_t> limits; // after the 1st, 2nd ... transmission
};

class EngineRetransmission : public EngineOverUdp, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(EngineRetransmission, DroppedDatagramsAreResentAtTheMeasuredLimit)
{
  const RoundTripCase& c = GetParam();
  Connect();
  // Ten round trips of the given length fill the samples.
  for (int i = 0; c.roundTrip && i < 10; ++i) {
    Queue(new TestItem(200, 4, 0));
    PeerDatagram d;
    ASSERT_TRUE(server.ReceiveWith(200, d));
    clock.Advance(c.roundTrip);
    server.SendAck(clientPort, d.sequence);
    ASSERT_TRUE(behavior.WaitFor([&] { return Of(200).size() == static_cast<std::size_t>(i + 1); }));
  }
  Queue(new TestItem(201, 4, 0));
  PeerDatagram sent;
  ASSERT_TRUE(server.ReceiveWith(201, sent));
  for (std::uint32_t limit : c.limits) {
    clock.Advance(limit - 1);
    Settle();
    PeerDatagram d;
    EXPECT_FALSE(server.TryReceive(d)) << "resent before " << limit << " ms";
    clock.Advance(1);
    ASSERT_TRUE(server.ReceiveWith(201, d)) << "not resent at " << limit << " ms";
    EXPECT_EQ(d.sequence, sent.sequence);
  }
}

INSTANTIATE_TEST_SUITE_P(RoundTrips, EngineRetransmission,
                         ::testing::Values(RoundTripCase{0, {2000, 2000}},
                                           RoundTripCase{100, {150, 250, 350}},
                                           RoundTripCase{20, {50, 50, 70}},
                                           RoundTripCase{1500, {2000, 2000}}));

TEST_F(EngineOverUdp, ConnectRequestFailsAtItsFirstTimeOut)
{
  auto* request = new CWIConnectRequest(13);
  request->SetDestination(-2)->SetReliable(1);
  Queue(request);
  PeerDatagram d;
  ASSERT_TRUE(server.ReceiveWith(107, d));
  clock.Advance(1999);
  Settle();
  EXPECT_TRUE(behavior.Reports().empty());
  clock.Advance(1);
  ASSERT_TRUE(behavior.WaitFor([&] { return behavior.reports().size() == 2; }));
  const auto reports = behavior.Reports();
  EXPECT_EQ(reports[0].type, 107);
  EXPECT_EQ(reports[0].status, WorkItem_Failed);
  EXPECT_EQ(reports[1].type, 3);
  EXPECT_EQ(reports[1].destination, -2);
  EXPECT_EQ(reports[1].status, WorkItem_Failed);
  EXPECT_FALSE(server.TryReceive(d)) << "a connect request is never resent";
}

TEST_F(EngineOverUdp, PeerFailsAfterEightTransmissions)
{
  Connect();
  Queue(new TestItem(200, 10, 0xAB));
  PeerDatagram d;
  ASSERT_TRUE(server.ReceiveWith(200, d));
  const std::uint8_t sequence = d.sequence;
  for (int transmission = 2; transmission <= 8; ++transmission) {
    clock.Advance(2000);
    ASSERT_TRUE(server.ReceiveWith(200, d)) << transmission;
    EXPECT_EQ(d.sequence, sequence);
  }
  EXPECT_TRUE(Of(200).empty());
  // What the failure's time reads when the behaviour hears of the failure (the table is the
  // process's: an earlier test's failure is cleared first).
  ASSERT_EQ(GetMetricTable().SetString(Metric_LastPeerFailure, L"", false), VESK_S_OK);
  auto failureWhenHeard = std::make_shared<std::wstring>();
  behavior.SetReportHook([failureWhenHeard](const Report& r) {
    if (r.type == 3)
      GetMetricTable().GetString(Metric_LastPeerFailure, *failureWhenHeard);
  });
  clock.Advance(2000);
  ASSERT_TRUE(behavior.WaitFor([&] { return !Of(3).empty(); }));
  EXPECT_EQ(failureWhenHeard->size(), 25u) << "kept before the behaviour hears of the failure";
  ASSERT_EQ(Of(200).size(), 1u);
  EXPECT_EQ(Of(200).front().status, WorkItem_Failed);
  EXPECT_EQ(Of(3).front().destination, -2);
  std::wstring failure;
  EXPECT_EQ(GetMetricTable().GetString(Metric_LastPeerFailure, failure), VESK_S_OK);
  ASSERT_EQ(failure.size(), 25u); // the C library's ctime form
  EXPECT_EQ(failure.back(), L'\n');
  EXPECT_FALSE(server.TryReceive(d)) << "no ninth transmission";
}

TEST_F(EngineOverUdp, KeepAliveAfterTenSecondsAndDropAfterTwenty)
{
  Connect();
  PeerDatagram d;
  clock.Advance(9999);
  Settle();
  EXPECT_FALSE(server.TryReceive(d));
  clock.Advance(1);
  ASSERT_TRUE(server.ReceiveWith(17, d));
  EXPECT_TRUE(d.Items(17).front().reliable);
  EXPECT_TRUE(d.Items(17).front().payload.empty());

  clock.Advance(9999); // 19.999 s since the server was last heard
  Settle();
  EXPECT_TRUE(Of(3).empty());
  clock.Advance(1);
  ASSERT_TRUE(behavior.WaitFor([&] { return !Of(3).empty(); }));
  EXPECT_EQ(Of(3).front().destination, -2);
  ASSERT_EQ(Of(17).size(), 1u); // the keep-alive in flight fails with its peer
  EXPECT_EQ(Of(17).front().status, WorkItem_Failed);
}

TEST_F(EngineOverUdp, ReceivedDisconnectDropsThePeerBeforeLaterItems)
{
  Connect();
  server.Send(
      clientPort, 0, 0, 0,
      {Item(201, {1}, false), Item(3, {0}, false), Item(201, {2}, false), Item(107, {0, 1, 1, 1, 1}, false)});
  ASSERT_TRUE(behavior.WaitFor([&] { return !Of(3).empty() && behavior.received().size() >= 3; }));
  const auto received = behavior.ReceivedItems();
  ASSERT_EQ(received.size(), 3u); // the connect response, then 201 {1}, then the connect request
  EXPECT_EQ(received[1].type, 201);
  EXPECT_EQ(received[1].payload, std::vector<std::uint8_t>{1});
  EXPECT_EQ(received[2].type, 107);
  EXPECT_EQ(Of(3).front().destination, -2);
  EXPECT_EQ(Of(3).front().status, WorkItem_Failed);
  // The peer record is gone: a reliable item to the server is refused until a connect request
  // opens a new one.
  TestItem refused(200, 4, 0);
  EXPECT_EQ(engine->QueueWorkItem(&refused), VESK_E_NO_PEER);
}

TEST_F(EngineOverUdp, ServerMovedToAnotherAddressIsNotHeardUntilItsRecordIsDropped)
{
  Connect();
  SitePeer moved;
  transport->AddUpdatePeer(-2, moved.AddressText().c_str());
  const std::size_t before = ReceivedCount();
  moved.Send(clientPort, 1, 2, 0, {Item(201, {1})});
  moved.Send(clientPort, 0, 0, 0, {Item(202, {2}, false)});
  Settle();
  EXPECT_EQ(ReceivedCount(), before) << "the record of -2 still holds the old address";
  // Once the old record is dropped (20 s of silence), the next connect request opens a record
  // with the new address.
  clock.Advance(20000);
  ASSERT_TRUE(behavior.WaitFor([&] { return !Of(3).empty(); }));
  auto* request = new CWIConnectRequest(13);
  request->SetDestination(-2)->SetReliable(1);
  Queue(request);
  PeerDatagram d;
  ASSERT_TRUE(moved.ReceiveWith(107, d));
  moved.Send(d.fromPort, 1, 1, d.sequence, {ConnectResponseItem(43)});
  ASSERT_TRUE(behavior.WaitFor([&] { return behavior.received().size() == before + 1; }));
  EXPECT_EQ(engine->GetOwnId(), 43);
}

// The queueing rules, on an engine that is not started and a transport that records nothing.
namespace {

struct MetricLimit {
  explicit MetricLimit(std::uint32_t limit) { GetMetricTable().SetUInt32(Metric_PeerQueueLimit, limit); }
  ~MetricLimit() { GetMetricTable().Reset(Metric_PeerQueueLimit, false); }
};

} // namespace

TEST(EngineQueue, ReliableBytesStopAtTheLimit)
{
  qelv_vesk::test::NullTransport transport;
  RecordingBehavior behavior;
  CProtocolEngine engine(&transport, &behavior);
  MetricLimit limit(1000);
  ASSERT_EQ(engine.QueueWorkItem(new TestItem(108, 0, 0, 5, false)), VESK_S_OK); // opens peer 5
  ASSERT_EQ(engine.QueueWorkItem(new TestItem(200, 900, 0, 5)), VESK_S_OK);
  TestItem hundred(200, 100, 0, 5);
  EXPECT_EQ(engine.QueueWorkItem(&hundred), VESK_E_QUEUE_LIMIT);
  ASSERT_EQ(engine.QueueWorkItem(new TestItem(200, 99, 0, 5)), VESK_S_OK);
  double fill = 0;
  GetMetricTable().GetDouble(Metric_PeerQueueFill, fill);
  EXPECT_DOUBLE_EQ(fill, 99.9);
  // Unreliable items do not count.
  ASSERT_EQ(engine.QueueWorkItem(new TestItem(200, 500, 0, 5, false)), VESK_S_OK);
}

TEST(EngineQueue, DestinationAndSizeRules)
{
  qelv_vesk::test::NullTransport transport;
  RecordingBehavior behavior;
  CProtocolEngine engine(&transport, &behavior);
  struct Case {
    std::uint16_t type;
    std::size_t length;
    std::int32_t destination;
    bool reliable;
    std::uint32_t expected;
  } cases[] = {
      {200, 4, 9, true, VESK_E_NO_PEER}, // no peer record and not a connect item
      {200, 4, 9, false, VESK_E_NO_PEER},
      {200, 4, -1, false, VESK_S_OK},     // all peers: opens the record of -1
      {200, 4, -1, true, VESK_E_NO_PEER}, // reliable to all peers: refused even now
      {107, 4, 9, true, VESK_S_OK},       // a connect request opens peer 9
      {200, 4, 9, true, VESK_S_OK},
      {200, 1274, 9, true, VESK_S_OK}, // the most one datagram item carries
      {200, 1275, 9, true, VESK_E_ITEM_TOO_LONG},
      {200, 1275, 9, false, VESK_E_ITEM_TOO_LONG},
      {2, 20, 11, false, VESK_S_OK}, // a connect response opens peer 11
  };
  for (const Case& c : cases) {
    auto item = std::make_unique<TestItem>(c.type, c.length, 0, c.destination, c.reliable);
    const std::uint32_t result = engine.QueueWorkItem(item.get());
    EXPECT_EQ(result, c.expected) << c.type << " " << c.length << " to " << c.destination;
    if (result == VESK_S_OK)
      item.release(); // the engine owns it
  }
  EXPECT_EQ(engine.GetRetransmitCeiling(), 2000u);
}

TEST(EngineQueue, StopDropsEveryPeerWithItsReports)
{
  qelv_vesk::test::NullTransport transport;
  RecordingBehavior behavior;
  CProtocolEngine engine(&transport, &behavior);
  ASSERT_EQ(engine.QueueWorkItem(new TestItem(107, 4, 0, 9)), VESK_S_OK);
  engine.RunCycle();                                                      // sends the connect request
  ASSERT_EQ(engine.QueueWorkItem(new TestItem(200, 4, 0, 9)), VESK_S_OK); // never sent
  engine.Stop();
  const auto reports = behavior.Reports();
  ASSERT_EQ(reports.size(), 2u); // the sent connect request, then the disconnect
  EXPECT_EQ(reports[0].type, 107);
  EXPECT_EQ(reports[0].status, WorkItem_Failed);
  EXPECT_EQ(reports[1].type, 3);
  EXPECT_EQ(reports[1].destination, 9);
}

TEST(EngineToEngine, ClientConnectsToAServerEngineAndItemsFlowBothWays)
{
  SiteServer server;
  UdpTransportSettings settings;
  settings.basePort = FreeUdpPort();
  settings.pollInterval = 10;
  CUdpIpv4 transport(settings);
  RecordingBehavior client;
  EngineTiming timing;
  timing.wakeInterval = 5;
  CProtocolEngine engine(&transport, &client, timing);
  client.SetEngine(&engine);
  ASSERT_TRUE(engine.Start());
  transport.Open({{"127.0.0.1", server.Port(), 0}});
  ASSERT_TRUE(client.WaitFor([&] { return !client.states().empty() && client.states().back().up; }));

  auto* request = new CWIConnectRequest(13);
  request->SetConnectWord();
  request->SetClientName("grader 3");
  request->SetDestination(-2)->SetReliable(1);
  ASSERT_EQ(engine.QueueWorkItem(request), VESK_S_OK);
  // The server's response restarts its numbering at 1 and acknowledges the request's 1.
  ASSERT_TRUE(client.WaitFor([&] { return !client.reports().empty() && !client.received().empty(); }));
  EXPECT_EQ(client.Reports().front().type, 107);
  EXPECT_EQ(client.Reports().front().status, WorkItem_Delivered);
  EXPECT_EQ(engine.GetOwnId(), 100);
  RecordingBehavior& recorder = server.Recorder();
  ASSERT_TRUE(recorder.WaitFor([&] { return !recorder.reports().empty(); }));
  EXPECT_EQ(recorder.Reports().front().type, 108);
  EXPECT_EQ(recorder.Reports().front().status, WorkItem_Delivered);

  // Client to server, reliable and to all peers; the server knows the client as 100.
  ASSERT_EQ(engine.QueueWorkItem(new TestItem(200, 600, 0x5A)), VESK_S_OK);
  ASSERT_EQ(engine.QueueWorkItem(new TestItem(202, 3, 0x11, -1, false)), VESK_S_OK);
  ASSERT_TRUE(recorder.WaitFor([&] { return recorder.received().size() >= 3; }));
  const auto atServer = recorder.ReceivedItems();
  EXPECT_EQ(atServer[1].type, 200);
  EXPECT_EQ(atServer[1].peerId, 100);
  EXPECT_EQ(atServer[1].payload, std::vector<std::uint8_t>(600, 0x5A));
  EXPECT_EQ(atServer[2].type, 202);

  // Server to client (after the server's version and list versions that follow its response).
  ASSERT_EQ(server.Engine().QueueWorkItem(new TestItem(201, {1, 2, 3}, 100)), VESK_S_OK);
  auto has201 = [](const auto& items) {
    return std::any_of(items.begin(), items.end(), [](const auto& r) { return r.type == 201; });
  };
  ASSERT_TRUE(client.WaitFor([&] { return has201(client.received()); }));
  EXPECT_EQ(client.ReceivedItems().back().type, 201);
  EXPECT_EQ(client.ReceivedItems().back().peerId, -2);
  ASSERT_TRUE(recorder.WaitFor([&] { return has201(recorder.reports()); }));
  EXPECT_EQ(recorder.ReportsOf(201).front().status, WorkItem_Delivered);
  ASSERT_TRUE(client.WaitFor([&] { return client.reports().size() == 2; }));
  EXPECT_EQ(client.Reports()[1].type, 200);
  EXPECT_EQ(client.Reports()[1].status, WorkItem_Delivered);

  engine.Stop();
  transport.Close();
}

// A backlog of new data, on an engine that is not started: one cycle at a time on a transport
// that keeps every datagram sent and hands in the datagrams the test gives it.
namespace {

class CapturingTransport : public qelv_vesk::test::NullTransport {
public:
  bool Send(const PacketBuffer* buffer) override
  {
    PeerDatagram d;
    EXPECT_TRUE(DecodeDatagram(buffer->data, buffer->length, d));
    d.size = buffer->length;
    sent.push_back(d);
    rawSent.emplace_back(buffer->data, buffer->data + buffer->length);
    return true;
  }
  bool Dequeue(PacketBuffer*& buffer) override
  {
    if (inbound.empty())
      return false;
    buffer = inbound.front().release();
    inbound.erase(inbound.begin());
    return true;
  }
  // A bare acknowledgement from `peer`, with the text NullTransport gives every peer.
  void ReceiveAck(std::int32_t peer, std::uint8_t ack)
  {
    auto buffer = std::make_unique<PacketBuffer>();
    const std::vector<std::uint8_t> bytes = EncodeDatagram(0, 0, ack, {});
    std::copy(bytes.begin(), bytes.end(), buffer->data);
    buffer->length = static_cast<std::uint16_t>(bytes.size());
    buffer->peerId = peer;
    std::snprintf(buffer->peerText, sizeof(buffer->peerText), "0.0.0.0:0");
    inbound.push_back(std::move(buffer));
  }
  // The datagrams sent since the last call.
  std::vector<PeerDatagram> Take() { return std::exchange(sent, {}); }

  std::vector<PeerDatagram> sent;
  std::vector<std::vector<std::uint8_t>> rawSent; // every datagram as the engine built it
  std::vector<std::unique_ptr<PacketBuffer>> inbound;
};

// What every datagram the engine builds keeps to: at most 1281 bytes (items are appended while
// length + payload + 2 stays below 1280), and a sequence and flag bit 0 exactly when it carries
// a reliable item, so that every sequence in flight can be sent again.
void ExpectWireRules(const PeerDatagram& d)
{
  EXPECT_LE(d.size, kAppendLimit + 1u);
  const bool carriesReliable =
      std::any_of(d.items.begin(), d.items.end(), [](const PeerItem& item) { return item.reliable; });
  EXPECT_EQ((d.flags & 1) != 0, carriesReliable) << "flags " << int(d.flags);
  EXPECT_EQ(d.sequence != 0, carriesReliable) << "sequence " << int(d.sequence);
}

// The receiving side of a peer: accepts the expected sequence, holds the one after it, and
// acknowledges the last sequence accepted in order.
struct OrderedReceiver {
  std::uint8_t accepted = 0;
  std::uint8_t held = 0;

  void Take(const PeerDatagram& d)
  {
    if ((d.flags & 1) == 0)
      return;
    const std::uint8_t expected = Next(accepted);
    if (d.sequence == expected) {
      accepted = expected;
      if (held == Next(expected))
        accepted = held;
      held = 0;
    } else if (d.sequence == Next(expected)) {
      held = d.sequence;
    }
  }
};

// An item whose first two payload bytes number it, big-endian.
TestItem* Numbered(std::uint16_t type, std::size_t length, unsigned number, std::int32_t destination,
                   bool reliable)
{
  std::vector<std::uint8_t> payload(std::max<std::size_t>(length, 2), 0xEE);
  payload[0] = static_cast<std::uint8_t>(number >> 8);
  payload[1] = static_cast<std::uint8_t>(number);
  return new TestItem(type, std::move(payload), destination, reliable);
}

unsigned NumberOf(const PeerItem& item)
{
  return item.payload.size() < 2 ? ~0u : (unsigned(item.payload[0]) << 8) | item.payload[1];
}

class EngineBacklog : public ::testing::Test {
protected:
  ManualClock clock;
  CapturingTransport transport;
  RecordingBehavior behavior;
  std::unique_ptr<CProtocolEngine> engine;

  void SetUp() override
  {
    EngineTiming timing;
    timing.clock = clock.Function();
    engine = std::make_unique<CProtocolEngine>(&transport, &behavior, timing);
  }
  void Queue(CProtoWorkItem* item) { ASSERT_EQ(engine->QueueWorkItem(item), VESK_S_OK); }
  // Opens the record of peer 9 with an unreliable connect response (sent with the first cycle).
  void OpenPeer9() { Queue(new TestItem(2, 20, 0, 9, false)); }
};

} // namespace

TEST_F(EngineBacklog, UnreliableBacklogLeavesInOneCycleInOrder)
{
  struct Case {
    unsigned items;
    std::size_t payload;
    std::size_t datagrams; // 3 header bytes, items appended while length + payload + 2 < 1280
  } cases[] = {
      {5000, 16, 80}, // 63 items of 20 bytes per datagram
      {1, 16, 1},     {63, 16, 1},
      {64, 16, 2},    {3, kMaxItemPayload, 3}, // the largest item fills a datagram of its own
      {7, 600, 4},                             // two of 604 bytes fit (1211), a third does not
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.items << " items of " << c.payload);
    for (unsigned i = 0; i < c.items; ++i)
      Queue(Numbered(200, c.payload, i, -1, false));
    engine->RunCycle();
    const std::vector<PeerDatagram> sent = transport.Take();
    EXPECT_EQ(sent.size(), c.datagrams);
    unsigned next = 0;
    for (const PeerDatagram& d : sent) {
      ExpectWireRules(d);
      EXPECT_EQ(d.flags, 0);
      EXPECT_EQ(d.sequence, 0);
      for (const PeerItem& item : d.items) {
        EXPECT_FALSE(item.reliable);
        EXPECT_EQ(item.payload.size(), c.payload);
        ASSERT_EQ(NumberOf(item), next) << "items out of order or lost";
        ++next;
      }
    }
    EXPECT_EQ(next, c.items);
    engine->RunCycle();
    EXPECT_TRUE(transport.Take().empty()) << "nothing is left for a later cycle";
  }
}

TEST_F(EngineBacklog, ReliableBacklogFillsTheWindowAndNoMore)
{
  OpenPeer9();
  for (unsigned i = 0; i < 5; ++i)
    Queue(Numbered(200, 1000, i, 9, true)); // one item per datagram
  struct Step {
    int ackOf;                     // acknowledgement received before the cycle; 0 for none
    std::vector<unsigned> carried; // the numbered items of the datagrams the cycle sends
    std::vector<std::uint8_t> sequences;
  } steps[] = {
      {0, {0, 1}, {1, 2}}, // the connect response rides in the first datagram
      {0, {}, {}},         // both slots in flight: nothing new, no time-out yet
      {2, {2, 3}, {3, 4}}, // the ack of the second slot frees both
      {3, {4}, {5}},       // one slot freed, one item left
      {5, {}, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << "ack " << step.ackOf);
    if (step.ackOf)
      transport.ReceiveAck(9, static_cast<std::uint8_t>(step.ackOf));
    engine->RunCycle();
    const std::vector<PeerDatagram> sent = transport.Take();
    ASSERT_EQ(sent.size(), step.carried.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
      ExpectWireRules(sent[i]);
      EXPECT_EQ(sent[i].sequence, step.sequences[i]);
      const std::vector<PeerItem> items = sent[i].Items(200);
      ASSERT_EQ(items.size(), 1u);
      EXPECT_TRUE(items.front().reliable);
      EXPECT_EQ(NumberOf(items.front()), step.carried[i]);
    }
  }
  const auto reports = behavior.ReportsOf(200);
  ASSERT_EQ(reports.size(), 5u);
  for (unsigned i = 0; i < 5; ++i) {
    EXPECT_EQ(NumberOf(PeerItem{200, true, reports[i].payload}), i);
    EXPECT_EQ(reports[i].status, WorkItem_Delivered);
  }
}

TEST_F(EngineBacklog, UnreliableItemsWaitBehindAFullWindowThenLeaveTogether)
{
  OpenPeer9();
  Queue(Numbered(200, 1000, 0, 9, true));
  Queue(Numbered(200, 1000, 1, 9, true));
  engine->RunCycle();
  ASSERT_EQ(transport.Take().size(), 2u);
  for (unsigned i = 0; i < 100; ++i)
    Queue(Numbered(201, 16, i, 9, false));
  engine->RunCycle();
  EXPECT_TRUE(transport.Take().empty()) << "new data went out with two datagrams in flight";

  transport.ReceiveAck(9, 2);
  engine->RunCycle();
  const std::vector<PeerDatagram> sent = transport.Take();
  ASSERT_EQ(sent.size(), 2u); // 63 + 37
  unsigned next = 0;
  for (const PeerDatagram& d : sent) {
    EXPECT_EQ(d.sequence, 0);
    for (const PeerItem& item : d.Items(201))
      EXPECT_EQ(NumberOf(item), next++);
  }
  EXPECT_EQ(next, 100u);
}

// A disconnection waits for the backlog to leave before it closes the transport: the wait ends
// as soon as the worker's cycle has sent it, at once when no worker runs, and at its limit while
// items wait behind a full window.
TEST_F(EngineBacklog, AwaitingTheBacklogEndsWhenItHasLeft)
{
  OpenPeer9();
  Queue(Numbered(200, 16, 0, 9, false));
  EXPECT_FALSE(engine->AwaitBacklogSent(20000)) << "no worker runs the cycles";

  ASSERT_TRUE(engine->Start());
  EXPECT_TRUE(engine->AwaitBacklogSent(20000));
  Queue(Numbered(202, 1000, 0, 9, true));
  Queue(Numbered(202, 1000, 1, 9, true));
  EXPECT_TRUE(engine->AwaitBacklogSent(20000)) << "two reliable datagrams fit the window";
  Queue(Numbered(201, 16, 0, 9, false));
  EXPECT_FALSE(engine->AwaitBacklogSent(1)) << "behind a full window the item has not left";
  engine->Stop();

  std::vector<unsigned> types;
  for (const PeerDatagram& d : transport.Take())
    for (const PeerItem& item : d.items)
      types.push_back(item.type);
  EXPECT_EQ(types, (std::vector<unsigned>{2, 200, 202, 202}));
}

// Unreliable items queued among reliable ones: the unreliable backlog leaves in the first cycle
// however many datagrams it needs, the reliable items follow within the window as acknowledgements
// come, each item arrives once and in its queue's order, and no datagram takes a sequence (and a
// slot of the window) without a reliable item in it.
TEST_F(EngineBacklog, MixedBacklogDrainsEveryItemOnceInQueueOrder)
{
  constexpr unsigned kUnreliable = 600, kReliable = 20;
  OpenPeer9();
  for (unsigned i = 0, r = 0; i < kUnreliable; ++i) {
    Queue(Numbered(201, 16, i, 9, false));
    if (i % 30 == 29)
      Queue(Numbered(202, 300, r++, 9, true));
  }
  std::vector<unsigned> unreliable, reliable;
  OrderedReceiver peer;
  for (int cycle = 0; cycle < 50 && reliable.size() < kReliable; ++cycle) {
    SCOPED_TRACE(testing::Message() << "cycle " << cycle);
    if (peer.accepted)
      transport.ReceiveAck(9, peer.accepted);
    engine->RunCycle();
    for (const PeerDatagram& d : transport.Take()) {
      ExpectWireRules(d);
      peer.Take(d);
      for (const PeerItem& item : d.Items(201))
        unreliable.push_back(NumberOf(item));
      for (const PeerItem& item : d.Items(202))
        reliable.push_back(NumberOf(item));
    }
    if (cycle == 0) {
      EXPECT_EQ(unreliable.size(), kUnreliable) << "unreliable items waited behind the window";
    }
  }
  std::vector<unsigned> expected(kUnreliable);
  for (unsigned i = 0; i < kUnreliable; ++i)
    expected[i] = i;
  EXPECT_EQ(unreliable, expected);
  expected.resize(kReliable);
  EXPECT_EQ(reliable, expected);

  transport.ReceiveAck(9, peer.accepted);
  engine->RunCycle();
  const auto reports = behavior.ReportsOf(202);
  ASSERT_EQ(reports.size(), kReliable);
  for (unsigned i = 0; i < kReliable; ++i) {
    EXPECT_EQ(NumberOf(PeerItem{202, true, reports[i].payload}), i);
    EXPECT_EQ(reports[i].status, WorkItem_Delivered);
  }
}

// A reliable item that no longer fits the datagram the unreliable backlog filled goes in a
// datagram of its own, so the loss of the unreliable one costs no more than its items: the reliable
// datagram is accepted, acknowledged and its item delivered, instead of the peer holding it behind
// a sequence that is never sent again.
TEST_F(EngineBacklog, ReliableItemBehindAFullUnreliableDatagramSurvivesItsLoss)
{
  OpenPeer9();
  for (unsigned i = 0; i < 62; ++i) // with the connect response, 1267 bytes: nothing more fits
    Queue(Numbered(201, 16, i, 9, false));
  Queue(Numbered(202, 1000, 0, 9, true));
  engine->RunCycle();
  std::vector<PeerDatagram> sent = transport.Take();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].size, 1267u);
  EXPECT_EQ(sent[0].Items(201).size(), 62u);
  OrderedReceiver peer;
  for (const PeerDatagram& d : sent) {
    ExpectWireRules(d);
    if (&d != &sent.front()) // the first one is lost
      peer.Take(d);
  }
  for (int round = 0; round < 10 && behavior.ReportsOf(202).empty(); ++round) {
    transport.ReceiveAck(9, peer.accepted);
    clock.Advance(2000);
    engine->RunCycle();
    for (const PeerDatagram& d : transport.Take()) {
      ExpectWireRules(d);
      peer.Take(d);
    }
  }
  const auto reports = behavior.ReportsOf(202);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports.front().status, WorkItem_Delivered);
  EXPECT_TRUE(behavior.ReportsOf(3).empty()) << "the peer was given up";
}

// The datagram of a single item, byte for byte: unreliable to all peers, the connect response that
// opens a peer record (acknowledging 1), and a reliable item after it.
TEST_F(EngineBacklog, SingleItemDatagramsKeepTheirBytes)
{
  Queue(new TestItem(202, {0x11, 0x22, 0x33}, -1, false));
  engine->RunCycle();
  OpenPeer9();
  engine->RunCycle();
  Queue(new TestItem(200, {0xAB, 0xCD, 0xEF, 0x01}, 9, true));
  engine->RunCycle();
  std::vector<std::uint8_t> response{0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x14};
  response.resize(response.size() + 20, 0x00);
  const std::vector<std::vector<std::uint8_t>> expected{
      {0x00, 0x00, 0x00, 0x00, 0xCA, 0x00, 0x03, 0x11, 0x22, 0x33},
      response,
      {0x01, 0x01, 0x01, 0x80, 0xC8, 0x00, 0x04, 0xAB, 0xCD, 0xEF, 0x01},
  };
  EXPECT_EQ(transport.rawSent, expected);
}

// Two threads queue 2,500 unreliable items each while the worker runs its cycles, which send
// whatever has been queued so far: every item leaves once, each thread's items in the order it
// queued them, and every datagram keeps to the wire rules.
TEST_F(EngineBacklog, ItemsQueuedWhileTheWorkerSendsLeaveOnceInOrder)
{
  constexpr unsigned kEach = 2500;
  ASSERT_TRUE(engine->Start());
  auto produce = [this](std::uint16_t type) {
    for (unsigned i = 0; i < kEach; ++i) {
      CProtoWorkItem* item = Numbered(type, 16, i, -1, false);
      if (engine->QueueWorkItem(item) != VESK_S_OK) {
        delete item;
        ADD_FAILURE() << "item " << i << " of type " << type << " refused";
        return;
      }
    }
  };
  std::thread other(produce, std::uint16_t{203});
  produce(201);
  other.join();
  EXPECT_TRUE(engine->AwaitBacklogSent(60000));
  engine->Stop();

  std::vector<unsigned> first, second;
  for (const PeerDatagram& d : transport.Take()) {
    ExpectWireRules(d);
    for (const PeerItem& item : d.Items(201))
      first.push_back(NumberOf(item));
    for (const PeerItem& item : d.Items(203))
      second.push_back(NumberOf(item));
  }
  std::vector<unsigned> expected(kEach);
  for (unsigned i = 0; i < kEach; ++i)
    expected[i] = i;
  EXPECT_EQ(first, expected);
  EXPECT_EQ(second, expected);
}

// A behaviour may queue items from its report of a finished one, on the engine's thread (the
// peer lock is recursive): the report of each delivered or failed item queues a new one for the
// same peer. Every item the acknowledged or dropped datagrams carried is still reported once,
// with its fate, however far the new items grow the peer's queue meanwhile.
TEST_F(EngineBacklog, ItemsQueuedFromReportsLeaveTheFinishedOnesReportedOnce)
{
  struct Case {
    bool acknowledged; // else the peer is dropped
    unsigned items;    // empty reliable items, 319 to a datagram; two datagrams in flight
    unsigned carried;  // those the datagrams in flight carried
  } cases[] = {
      {true, 319, 319}, {true, 700, 638}, {true, 40, 40}, {false, 319, 319}, {false, 700, 638},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.items << (c.acknowledged ? " acknowledged" : " dropped"));
    EngineTiming timing;
    timing.clock = clock.Function();
    engine = std::make_unique<CProtocolEngine>(&transport, &behavior, timing);
    const std::size_t reportsBefore = behavior.Reports().size();
    Queue(new TestItem(107, 0, 0, 9)); // opens peer 9
    for (unsigned i = 1; i < c.items; ++i)
      Queue(new TestItem(200, 0, 0, 9));
    engine->RunCycle();
    std::vector<PeerDatagram> sent = transport.Take();
    ASSERT_EQ(sent.size(), c.carried > 319 ? 2u : 1u);
    std::size_t carried = 0;
    for (const PeerDatagram& d : sent)
      carried += d.items.size();
    ASSERT_EQ(carried, c.carried);

    CProtocolEngine* queueing = engine.get();
    behavior.SetReportHook([queueing](const Report& r) {
      if (r.type == 3)
        return;
      auto* follow = new TestItem(201, 0, 0, 9);
      if (queueing->QueueWorkItem(follow) != VESK_S_OK)
        delete follow;
    });
    if (c.acknowledged) {
      transport.ReceiveAck(9, sent.back().sequence);
      engine->RunCycle();
    } else {
      engine->Stop();
    }
    const std::vector<Report> all = behavior.Reports();
    const std::vector<Report> reports(all.begin() + static_cast<std::ptrdiff_t>(reportsBefore), all.end());
    std::size_t finished = 0, followUps = 0;
    for (const Report& r : reports) {
      if (r.type == 107 || r.type == 200) {
        ++finished;
        EXPECT_EQ(r.status, c.acknowledged ? WorkItem_Delivered : WorkItem_Failed);
      } else if (r.type == 201) {
        ++followUps;
      }
    }
    EXPECT_EQ(finished, c.carried);
    EXPECT_EQ(followUps, 0u) << "an item queued from a report was reported before it was sent";
    if (c.acknowledged) {
      // The items queued from the reports are sent.
      std::size_t followUpsSent = 0;
      for (const PeerDatagram& d : transport.Take())
        followUpsSent += d.Items(201).size();
      EXPECT_GT(followUpsSent, 0u);
    }
    behavior.SetReportHook({});
    engine.reset();
    transport.Take();
  }
}
