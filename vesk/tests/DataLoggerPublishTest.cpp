// The data logger's live and store publishers against the data_logger service of the test peer,
// over a loopback tunnel, with a temporary SQLite store.
#include "vesk/DataLoggerClient/Publish.h"
#include "vesk/DataLoggerClient/PublishFromStore.h"
#include "vesk/DataLoggerCore/EventQueueStoreSQLite.h"
#include "vesk/DataLoggerCore/SerializeEventBinary.h"
#include "vesk/client/DataLoggerTunnel.h"
#include "vesk/tests/support/DataLoggerService.h"
#include "vesk/tests/support/FakeRequest.h"
#include "vesk/DataLoggerCore/MessageQueueWrite.h"

#include "MultiStream/TunnelTcpClient.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"
#include "RPC/MessageCodec.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <future>
#include <stdlib.h>

namespace {

using namespace std::chrono_literals;
using data_logger::client::Publish;
using data_logger::client::PublishConfig;
using data_logger::client::PublishConnection;
using data_logger::client::PublishFromStore;
using data_logger::client::PublishFromStoreConfig;
using data_logger::core::Event;
using data_logger::core::EventPtr;
using data_logger::core::EventQueueStoreSQLite;
using testsupport::WaitFor;

// The longest a wait may last before its test counts it as failed. A wait is over once its
// condition holds, so a generous value costs time only in a failing run. Settings of 600000 ms
// elsewhere are chosen far beyond it, so that a timer with such a delay cannot fire within a test.
constexpr auto kLimit = std::chrono::milliseconds(20000);

// Live settings whose retries and liveness ticks come within milliseconds. A test that must keep
// one of the limits from being reached raises it to 600000 ms and, when the limit is to pass,
// moves the publisher's clock with Advance instead of sleeping.
PublishConfig FastLive()
{
  PublishConfig config;
  config.stream.retryDelayMs = 20;
  config.livenessPeriodMs = 10;
  // Generous: a slow (sanitized) run must not see a live stream as stalled.
  config.livenessLimitMs = 5000;
  // At 100 ms, events posted without a connection may reach the store in the middle of a test.
  // Tests that expect live delivery therefore wait for Connected before they post, and tests that
  // watch events stay in memory raise this limit.
  config.storeLimitMs = 100;
  return config;
}

// Polls the store every 2 ms, so a block stored while the publisher is idle is picked up almost at
// once.
PublishFromStoreConfig FastStale()
{
  PublishFromStoreConfig config;
  config.stream.retryDelayMs = 20;
  config.pollPeriodMs = 2;
  return config;
}

// A response list of the given texts, each text one node.
serial::MessageList ResponseList(const std::vector<std::string>& parts)
{
  serial::MessageList list;
  serial::MessageListNode* last = nullptr;
  for (const auto& part : parts) {
    auto* node = new serial::MessageListNode;
    node->buffer = new serial::MessageBufferFixed;
    // The copy does not check the size of the buffer, so each text has to fit in one node. The
    // longest text used in this file is 32 bytes.
    std::copy(part.begin(), part.end(), node->Data());
    node->end = static_cast<std::uint32_t>(part.size());
    // Only the head of a message carries the first flag. For {"2", "00"} the nodes are first=1,
    // end=1 and first=0, end=2, linked through next, and together they read as "200".
    node->first = last ? 0 : 1;
    (last ? last->next : list.first) = node;
    last = node;
  }
  return list;
}

TEST(AcknowledgementStatus, IsTheLeadingDecimalNumberOfAtMost31Bytes)
{
  struct Case {
    std::vector<std::string> parts;
    int status; // -1: "response message too long"
  };
  // 65736 is 65536 + 200, so its low 16 bits give 200. The length limit counts the whole message
  // and not a single node: the last case has two nodes of 16 bytes each, 32 together, and is
  // refused although either node alone would be short enough.
  const Case cases[] = {
      {{"200"}, 200},
      {{"503"}, 503},
      {{"2", "00"}, 200},                       // one text over two nodes
      {{"404 not found"}, 404},
      {{" 200"}, 200},                          // leading space, as integer parsing takes it
      {{""}, 0},
      {{"OK"}, 0},
      {{"65736"}, 200},                         // taken as a 16-bit value
      {{"200" + std::string(28, ' ')}, 200},    // 31 bytes: parsed
      {{"200" + std::string(29, ' ')}, -1},     // 32 bytes: refused
      {{std::string(16, '2'), std::string(16, ' ')}, -1},
  };
  for (const auto& c : cases) {
    const serial::MessageList list = ResponseList(c.parts);
    if (c.status < 0) {
      try {
        data_logger::client::AcknowledgementStatus(list);
        ADD_FAILURE() << c.parts[0];
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "response message too long");
      }
    } else {
      EXPECT_EQ(data_logger::client::AcknowledgementStatus(list), c.status) << c.parts[0];
    }
  }
}

// The publishers' event store with failures the test switches on: commits that fail (as a full
// disk fails them), block reads that fail, and a block whose events break off part-way.
class FaultyStore : public data_logger::core::EventQueueStore {
public:
  // The base gets null because the overrides use nothing of it: apart from Reserved, which does
  // nothing, each one forwards to the inner store. The fixture keeps its own pointer to that inner
  // store and so sees what was really stored, past the failures made here.
  explicit FaultyStore(std::shared_ptr<EventQueueStoreSQLite> inner) : EventQueueStore(nullptr), m_inner(std::move(inner)) {}

  void Reserved() override {}
  bool IsEmpty() override { return m_inner->IsEmpty(); }
  void BeginBlock() override { m_inner->BeginBlock(); }
  void AppendEvent(const EventPtr& event) override { m_inner->AppendEvent(event); }
  void CommitBlock() override
  {
    // Thrown before the inner commit, so the events appended so far do not reach the database. The
    // text is the one the SQLite store uses when an insert fails.
    if (failCommits)
      throw std::runtime_error("failed to write block");
    m_inner->CommitBlock();
  }
  void RewindRead() override { m_inner->RewindRead(); }
  bool ReadBlock() override
  {
    // Counts down, so failReads = 2 makes exactly two calls throw and lets the third through. The
    // inner store is not called on a failure, which leaves its read position where it was.
    if (failReads > 0) {
      --failReads;
      throw std::runtime_error("failed to read block");
    }
    // Starts the count anew for each block, so breakAfter is measured from the start of the block
    // read last.
    m_read = 0;
    return m_inner->ReadBlock();
  }
  EventPtr ReadEvent() override
  {
    // With breakAfter = 1 the first call passes, since m_read is 0, and the second throws. The
    // switch is set back to -1 before the throw, so one block breaks off and the following ones
    // are read whole.
    if (breakAfter >= 0 && m_read == breakAfter) {
      breakAfter = -1;
      throw std::runtime_error("unexpected delimiter");
    }
    ++m_read;
    return m_inner->ReadEvent();
  }
  void EndBlockRead() override { m_inner->EndBlockRead(); }
  void PopBlock() override { m_inner->PopBlock(); }
  void SetAsideBlock() override { m_inner->SetAsideBlock(); }

  // The switches are atomic because the test thread sets them while the publisher uses the store
  // on the publishing side.
  std::atomic<bool> failCommits{false};
  std::atomic<int> failReads{0};
  // The next block read breaks off after this many events (-1: none does).
  std::atomic<int> breakAfter{-1};

private:
  std::shared_ptr<EventQueueStoreSQLite> m_inner;
  int m_read = 0;
};

// Acknowledgements framed as the service's queue writer frames them, read back as the
// publishers' reader decodes them; the framed bytes are the acknowledgement fuzz target's seeds.
TEST(AcknowledgementStatus, FramedResponsesDecodeToTheirStatusesInOrder)
{
  // Stands in for the publisher as the decoder's owner: the decoder hands over each complete
  // message through DeliverList, which keeps just the status number. The list is freed after the
  // status is taken from it.
  struct Collect {
    bool DeliverList(rpc::DecoderMessage<Collect>& decoder)
    {
      decoder.FinishList();
      statuses.push_back(data_logger::client::AcknowledgementStatus(decoder.list));
      serial::MessageList::Free(decoder.list);
      return true;
    }
    std::vector<int> statuses;
  };
  // The last text is 3 + 28 = 31 bytes, the longest that AcknowledgementStatus accepts, so the
  // framing is also tried at that limit.
  const std::vector<std::string> texts = {"200", "200", "503", "404 not found", "201" + std::string(28, ' ')};
  rpc::IoService io;
  rpc::Ptr<qelv_vesk::test::FakeRequest> stream(new qelv_vesk::test::FakeRequest(io));
  rpc::Ptr<rpc::MessageQueueWrite> writer(new rpc::MessageQueueWrite(stream, 16384, io, 4096));
  for (const auto& text : texts) {
    serial::MessageList list = ResponseList({text});
    ASSERT_FALSE(writer->Push(list));
  }
  // The pushed messages are written by handlers on io. The run returns when no work is left, so it
  // has to come before the copy of the written bytes.
  io.run();
  const std::string framed(stream->written.begin(), stream->written.end());
  testsupport::LeaveFuzzSeed("vesk-acknowledgement", "five-responses", framed);
  testsupport::LeaveFuzzSeed("vesk-acknowledgement", "one-200", framed.substr(0, 5));

  Collect collect;
  rpc::DecoderMessage<Collect> decoder(4096, 1024);
  decoder.owner = &collect;
  bool stopped = false;
  std::size_t at = 0;
  // Fed a few bytes at a time, as the stream hands them over.
  while (at < framed.size()) {
    // Pieces of at most 3 bytes cut through the longer texts, so the decoder has to carry a
    // half-read message from one call to the next.
    const auto n = std::min<std::size_t>(3, framed.size() - at);
    const auto used =
        decoder.Decode(reinterpret_cast<const unsigned char*>(framed.data()) + at, static_cast<std::uint32_t>(n), stopped);
    // A decoder that took nothing would keep this loop running forever, so that ends the test. The
    // position moves on by what was used, not by what was offered: bytes left over are offered
    // again.
    ASSERT_GT(used, 0u);
    at += used;
  }
  EXPECT_EQ(collect.statuses, (std::vector<int>{200, 200, 503, 404, 201}));
  EXPECT_EQ(at, framed.size());
}

// Sets up both ways an event can reach the service: posted to the live publisher and sent at once,
// or written to the store as part of a block and sent from there by the store publisher. Both
// publishers use the same store and tunnel, but name different channels to the service, so
// EventsOf can tell the two ways apart. A test makes a publisher, starts it and calls Up; posting
// before Up gives the phase without a connection.
struct PublishTest : ::testing::Test {
  PublishTest()
  {
    // mkdtemp replaces the X characters in place, which is why it gets the string's own buffer.
    // Each test thus has a folder of its own, and runs side by side do not share a database.
    std::string folder = testsupport::SyncFreeTempRoot() + "/velmora-publish-XXXXXX";
    EXPECT_TRUE(::mkdtemp(folder.data()));
    dir = folder;
    storage = std::make_shared<EventQueueStoreSQLite::Storage>();
    EXPECT_TRUE(storage->Create(dir + "/store"));
    store = std::make_shared<EventQueueStoreSQLite>(storage, std::make_shared<data_logger::core::SerializeEventBinary>(),
                                                    "tarvello_datalog_live");
    tunnel = std::make_unique<qelv_vesk::DataLoggerTunnel>(multi_stream_test::FastTiming(),
                                                           multi_stream_test::FastOptions());
  }
  ~PublishTest() override
  {
    // Stop only asks for the end, so the state is awaited before a publisher is released; its
    // handlers may still be using the store and the tunnel until then. A test that made just one
    // of the publishers leaves the other null. The casts give both pointers the one type the list
    // needs.
    for (PublishConnection* p : {static_cast<PublishConnection*>(live.get()), static_cast<PublishConnection*>(stale.get())}) {
      if (p) {
        p->Stop();
        EXPECT_TRUE(WaitFor([p] { return p->GetState() == PublishConnection::kStopped; }, kLimit));
      }
    }
    // The order follows who uses whom: the publishers go before the tunnel that gave them their
    // endpoint and io, the store before its storage, and the folder last, after the database in it
    // has been let go.
    live.reset();
    stale.reset();
    tunnel->TunnelClient().Close();
    tunnel.reset();
    store.reset();
    storage.reset();
    std::filesystem::remove_all(dir);
  }

  // Until this is called the publishers have no way to the service, so a test decides by its place
  // how much happens offline.
  void Up() { tunnel->TunnelClient().TunnelUp(peer.tunnel->Endpoint()); }
  // Events posted before the connection could reach the store first (after the store limit).
  void Connected(PublishConnection& publisher)
  {
    // A failed ASSERT leaves this helper but not the test that called it; the test runs on with
    // the failure recorded.
    ASSERT_TRUE(WaitFor([&] { return publisher.GetState() == PublishConnection::kConnected; }, kLimit));
  }
  void MakeLive(const PublishConfig& config = FastLive(), std::shared_ptr<data_logger::core::EventQueueStore> over = nullptr)
  {
    // A store given as over, such as a FaultyStore, takes the place of the fixture's own, while
    // StoredBlocks and StoredEvents still look at the fixture's.
    live = new Publish(tunnel->Endpoint(), tunnel->PublishingIo(), {"ctx", "halvex", "tarvello_datalog_live"},
                       over ? over : store, config);
    // The offset is added at each reading of the clock, so an Advance counts from the publisher's
    // next look at the time. The function refers to the fixture and is set before a test calls
    // Start.
    live->SetClock([this] { return Publish::Clock::now() + std::chrono::milliseconds(ahead.load()); });
  }
  // Moves the live publisher's clock on: a liveness or store limit is passed at once, not waited for.
  void Advance(std::chrono::milliseconds by) { ahead += by.count(); }
  void MakeStale(const PublishFromStoreConfig& config = FastStale(),
                 std::shared_ptr<data_logger::core::EventQueueStore> over = nullptr)
  {
    // Reads the same rows the live publisher writes. The channel name given here is the one
    // announced to the service, not the store's channel, which stays tarvello_datalog_live.
    stale = new PublishFromStore(tunnel->Endpoint(), over ? over : store, tunnel->PublishingIo(),
                                 {"ctx", "halvex", "tarvello_datalog_stale"}, config);
  }
  // Runs f where the publishers use the store.
  template <typename F>
  auto OnPublishing(F f) -> decltype(f())
  {
    std::packaged_task<decltype(f())()> task(std::move(f));
    auto result = task.get_future();
    // The task is posted by reference and lives on this stack; get below blocks until it has run,
    // so the reference holds. The future also carries an exception thrown by f back to the test
    // thread.
    boost::asio::post(tunnel->PublishingIo(), [&task] { task(); });
    EXPECT_EQ(result.wait_for(kLimit), std::future_status::ready);
    return result.get();
  }
  std::int64_t StoredBlocks()
  {
    // A block that was read but not yet popped still counts, so zero means that the publisher is
    // done with every block, not merely that it has read them.
    return OnPublishing([this] { return store->CountBlocks(); });
  }
  // The events of the store's blocks, block by block, read where the publishers read them (the
  // read position is rewound afterwards).
  std::vector<std::vector<std::string>> StoredEvents()
  {
    return OnPublishing([this] {
      // Nothing is popped, so the store's content stays as it is. The read position is the store's
      // own and a store publisher would be using the same one, so this is for tests where none is
      // running.
      std::vector<std::vector<std::string>> blocks;
      while (store->ReadBlock()) {
        blocks.emplace_back();
        while (EventPtr e = store->ReadEvent())
          blocks.back().push_back(e->Payload());
      }
      store->RewindRead();
      return blocks;
    });
  }
  void StoreBlock(const std::vector<std::string>& payloads)
  {
    // Commits one block straight to the fixture's store, past any FaultyStore. An empty list makes
    // a block without events, which is still a row of its own.
    OnPublishing([&] {
      store->BeginBlock();
      for (const auto& p : payloads)
        store->AppendEvent(EventPtr(new Event(p)));
      store->CommitBlock();
      return 0;
    });
  }

  // Made before the threads that log, destroyed after them.
  std::atomic<std::int64_t> ahead{0}; // ms the live publisher's clock is ahead of the steady clock
  multi_stream_test::LogCapture logs{{"DataLoggerClient.Publish", "DataLoggerClient.PublishFromStore", "Vesk.DataLogger"}};
  multi_stream_test::PeerSide peer;
  qelv_vesk::test::DataLoggerService service{peer};
  std::string dir;
  std::shared_ptr<EventQueueStoreSQLite::Storage> storage;
  std::shared_ptr<EventQueueStoreSQLite> store;
  std::unique_ptr<qelv_vesk::DataLoggerTunnel> tunnel;
  rpc::Ptr<Publish> live;
  rpc::Ptr<PublishFromStore> stale;
};

std::vector<std::string> Numbered(const std::string& prefix, int n)
{
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i)
    out.push_back(prefix + std::to_string(i));
  return out;
}

TEST_F(PublishTest, EventsAreAcknowledgedInOrder)
{
  MakeLive();
  live->Start();
  Up();
  // Events queued before the connection is accepted go to the store instead of the stream, and the
  // check for zero stored blocks at the end would fail.
  Connected(*live);
  const auto payloads = Numbered("event ", 200);
  for (const auto& p : payloads)
    EXPECT_FALSE(live->PostEvent(EventPtr(new Event(p))));
  // Both ends are awaited. The service's count may be complete while the last acknowledgement is
  // still on its way, and the publisher's queue is empty only once that one has arrived.
  ASSERT_TRUE(WaitFor([&] { return service.Acknowledged() == payloads.size() && live->QueuedBytes() == 0; }, kLimit));
  EXPECT_EQ(service.Events(), payloads);
  EXPECT_EQ(live->InFlightCount(), 0u);
  EXPECT_EQ(service.Calls().at(0), "service=data_logger&proc=publish&context_uuid=ctx&oem_name=halvex"
                                   "&channel_name=tarvello_datalog_live&compress=true");
  EXPECT_EQ(service.Broken(), 0u);
  EXPECT_EQ(StoredBlocks(), 0);
}

TEST_F(PublishTest, CallRefusalStopsAndOtherFailuresRetry)
{
  struct Case {
    const char* reply;
    bool stops;
  };
  PublishConfig config = FastLive();
  config.stream.retryDelayMs = 1; // the retries are counted, not timed
  for (const Case c : {Case{"status=404", true}, Case{"status=400", true}, Case{"status=500", true},
                       Case{"status=503", false}, Case{"nothing", false}}) {
    service.SetReply(c.reply);
    MakeLive(config);
    // The service keeps its list of calls over all the cases, so each is measured from here. One
    // more call means no retry; three more mean the first call and at least two retries.
    const std::size_t before = service.Calls().size();
    live->Start();
    Up();
    if (c.stops) {
      ASSERT_TRUE(WaitFor([&] { return live->GetState() == PublishConnection::kStopped; }, kLimit)) << c.reply;
      EXPECT_EQ(service.Calls().size(), before + 1) << c.reply;
    } else {
      EXPECT_TRUE(WaitFor([&] { return service.Calls().size() >= before + 3; }, kLimit)) << c.reply;
    }
    // In the stopping cases the publisher has already stopped by itself, and a second stop must
    // leave it so. In the others this ends the retries before the next case changes the reply.
    live->Stop();
    ASSERT_TRUE(WaitFor([&] { return live->GetState() == PublishConnection::kStopped; }, kLimit)) << c.reply;
    live.reset();
  }
}

TEST_F(PublishTest, StopWhileWaitingToRetryEndsWithoutAnotherCall)
{
  service.SetReply("status=503");
  PublishConfig config = FastLive();
  // The wait for kStopped lasts at most 20 seconds, far less than this delay, so passing shows
  // that Stop cuts the pause short.
  config.stream.retryDelayMs = 600000;
  MakeLive(config);
  live->Start();
  Up();
  ASSERT_TRUE(WaitFor([&] { return live->GetState() == PublishConnection::kWaitingRetry; }, kLimit));
  live->Stop();
  ASSERT_TRUE(WaitFor([&] { return live->GetState() == PublishConnection::kStopped; }, kLimit));
  EXPECT_EQ(service.Calls().size(), 1u);
}

// A publisher started again after a stop is a running one: a call that fails is tried again,
// not taken for the stop that came before.
TEST_F(PublishTest, AStartAfterAStopRetriesFailedCallsAgain)
{
  service.SetReply("status=503");
  PublishConfig config = FastLive();
  config.stream.retryDelayMs = 1; // the retries are counted, not timed
  MakeLive(config);
  live->Start();
  Up();
  ASSERT_TRUE(WaitFor([&] { return service.Calls().size() >= 1; }, kLimit));
  live->Stop();
  ASSERT_TRUE(WaitFor([&] { return live->GetState() == PublishConnection::kStopped; }, kLimit));
  // Counted after the stop is complete, so no call of the first run can pass for one of the
  // second.
  const std::size_t before = service.Calls().size();
  live->Start();
  ASSERT_TRUE(WaitFor([&] { return service.Calls().size() > before; }, kLimit));
  // Stopped again only when the failed call is taken for a stop.
  EXPECT_TRUE(WaitFor(
      [&] { return service.Calls().size() >= before + 3 || live->GetState() == PublishConnection::kStopped; },
      kLimit));
  // The wait above also ends when the publisher stops, so a wrong stop shows at once and not after
  // the full limit. This check then tells which of the two ended it.
  EXPECT_GE(service.Calls().size(), before + 3);
}

TEST_F(PublishTest, StopWhileConnectedClosesWithoutReconnecting)
{
  MakeLive();
  live->Start();
  Up();
  Connected(*live);
  live->Stop();
  ASSERT_TRUE(WaitFor([&] { return live->GetState() == PublishConnection::kStopped; }, kLimit));
  // The close that Stop itself causes must not be handled as a lost stream, which would lead to a
  // second call.
  EXPECT_EQ(service.Calls().size(), 1u);
}

TEST_F(PublishTest, QueueLimitAcceptsOneEventPastItThenRefuses)
{
  PublishConfig config = FastLive();
  config.storeLimitMs = 600000;
  config.queueLimit = 131072;
  config.livenessPeriodMs = 600000;
  // The publisher is not started, so nothing drains the queue. The limit is compared with the
  // bytes already queued: 131071 is below 131072, so 5000 more are taken, and at 136071 even a
  // single byte is refused and counted.
  MakeLive(config);
  EXPECT_FALSE(live->PostEvent(EventPtr(new Event(std::string(131071, 'a')))));
  EXPECT_FALSE(live->PostEvent(EventPtr(new Event(std::string(5000, 'b')))));
  EXPECT_EQ(live->QueuedBytes(), 131071u + 5000);
  EXPECT_EQ(live->PostEvent(EventPtr(new Event("c"))).value(), 10035);
  EXPECT_EQ(live->RefusedCount(), 1u);
}

TEST_F(PublishTest, WithoutConnectionEventsMoveToTheStoreAsOneBlock)
{
  PublishConfig config = FastLive();
  config.storeLimitMs = 600000;
  MakeLive(config);
  live->Start(); // the tunnel is never up
  const auto payloads = Numbered("offline ", 5);
  for (const auto& p : payloads)
    live->PostEvent(EventPtr(new Event(p)));
  // A liveness tick moves them in flight; they stay in memory until the store limit.
  ASSERT_TRUE(WaitFor([&] { return live->InFlightCount() == 5; }, kLimit));
  EXPECT_EQ(StoredBlocks(), 0) << "stored before the store limit";
  // Moves the clock by 600001 ms, one past the limit, so the next liveness tick finds the events
  // too old to stay in memory.
  Advance(std::chrono::milliseconds(config.storeLimitMs + 1));
  ASSERT_TRUE(WaitFor([&] { return live->QueuedBytes() == 0; }, kLimit));
  EXPECT_EQ(StoredBlocks(), 1);
  auto stored = OnPublishing([this] {
    std::vector<std::string> out;
    store->ReadBlock();
    while (EventPtr e = store->ReadEvent())
      out.push_back(e->Payload());
    store->RewindRead();
    return out;
  });
  EXPECT_EQ(stored, payloads);
}

TEST_F(PublishTest, ThreeQuartersOfTheQueueLimitMoveToTheStoreBeforeTheStoreLimit)
{
  PublishConfig config = FastLive();
  config.storeLimitMs = 600000;
  // Three quarters of 1000 is 750. The first event's 700 bytes stay below that and only move in
  // flight; with the second the sum is 800, and both go to the store as one block although the
  // time limit is far off.
  config.queueLimit = 1000;
  MakeLive(config);
  live->Start();
  live->PostEvent(EventPtr(new Event(std::string(700, 'x'))));
  EXPECT_TRUE(WaitFor([&] { return live->InFlightCount() == 1; }, kLimit));
  EXPECT_EQ(StoredBlocks(), 0) << "750 bytes are not yet over three quarters";
  live->PostEvent(EventPtr(new Event(std::string(100, 'y'))));
  ASSERT_TRUE(WaitFor([&] { return live->QueuedBytes() == 0; }, kLimit));
  EXPECT_EQ(StoredBlocks(), 1);
}

TEST_F(PublishTest, WithheldAcknowledgementsCloseTheStreamAndTheStorePublisherResendsThem)
{
  service.Withhold(true);
  PublishConfig config = FastLive();
  // Keeps a slow run from reaching the limit by itself, so the check that there is still one
  // stream holds until the clock is moved.
  config.livenessLimitMs = 600000;
  MakeLive(config);
  live->Start();
  Up();
  Connected(*live);
  const auto payloads = Numbered("unacknowledged ", 3);
  for (const auto& p : payloads)
    live->PostEvent(EventPtr(new Event(p)));
  // Waits until the service has the events, so they are sent but unacknowledged when the stream
  // closes. The publisher cannot know that they arrived, and they are delivered again from the
  // store.
  ASSERT_TRUE(WaitFor([&] { return service.Events().size() == 3; }, kLimit));
  EXPECT_EQ(service.Streams(), 1u) << "closed before the liveness limit";
  // Closed at the liveness limit; the new connection stores what was in flight.
  Advance(std::chrono::milliseconds(config.livenessLimitMs + 1));
  ASSERT_TRUE(WaitFor([&] { return service.Streams() >= 2 && live->QueuedBytes() == 0; }, kLimit));
  EXPECT_EQ(StoredBlocks(), 1);
  // Acknowledgements have to flow again before the store publisher starts, as its block is deleted
  // only when they come in.
  service.Withhold(false);
  MakeStale();
  stale->Start();
  ASSERT_TRUE(WaitFor([&] { return service.EventsOf("tarvello_datalog_stale").size() == 3; }, kLimit));
  EXPECT_EQ(service.EventsOf("tarvello_datalog_stale"), payloads);
  ASSERT_TRUE(WaitFor([&] { return StoredBlocks() == 0; }, kLimit));
}

TEST_F(PublishTest, BlockIsDeletedOnlyAfterItsLastAcknowledgementAndResentAfterARestart)
{
  StoreBlock({"s0", "s1", "s2"});
  // Two of the three events are acknowledged at first. The third keeps the block in the store, so
  // the next stream sends the block again from its start: s0 is delivered twice although it had
  // been acknowledged, and six events arrive in all.
  service.SetAckBudget(2);
  MakeStale();
  stale->Start();
  Up();
  ASSERT_TRUE(WaitFor([&] { return service.EventsOf("tarvello_datalog_stale").size() == 6; }, kLimit));
  EXPECT_EQ(service.EventsOf("tarvello_datalog_stale"), (std::vector<std::string>{"s0", "s1", "s2", "s0", "s1", "s2"}));
  ASSERT_TRUE(WaitFor([&] { return StoredBlocks() == 0; }, kLimit));
  EXPECT_GE(service.Streams(), 2u);
}

TEST_F(PublishTest, EmptyStoreIsPolledAndALaterBlockIsSent)
{
  MakeStale();
  stale->Start();
  Up();
  Connected(*stale);
  StoreBlock({"late"});
  ASSERT_TRUE(WaitFor([&] { return service.EventsOf("tarvello_datalog_stale").size() == 1; }, kLimit));
  ASSERT_TRUE(WaitFor([&] { return StoredBlocks() == 0; }, kLimit));
  // Still the first stream: finding the store empty is no reason for the publisher to give up its
  // connection.
  EXPECT_EQ(service.Streams(), 1u);
}

TEST_F(PublishTest, EventsQueuedWhileDisconnectedAreStoredWhenTheConnectionIsAccepted)
{
  PublishConfig config = FastLive();
  // Puts the store limit out of reach, so that only the accepted connection can be what moves the
  // events to the store.
  config.storeLimitMs = 600000;
  MakeLive(config);
  live->Start();
  const auto payloads = Numbered("before ", 4);
  for (const auto& p : payloads)
    live->PostEvent(EventPtr(new Event(p)));
  // On the liveness tick they move to the in-flight list, not yet to the store.
  ASSERT_TRUE(WaitFor([&] { return live->InFlightCount() == 4; }, kLimit));
  EXPECT_EQ(StoredBlocks(), 0);
  Up();
  Connected(*live);
  ASSERT_TRUE(WaitFor([&] { return live->QueuedBytes() == 0; }, kLimit));
  EXPECT_EQ(StoredEvents(), std::vector<std::vector<std::string>>{payloads});
  EXPECT_TRUE(service.Events().empty()) << "stored, not sent live";
  live->PostEvent(EventPtr(new Event("after")));
  // The count is 1 and not 5, since the four earlier events went to the store and were not sent on
  // this stream.
  ASSERT_TRUE(WaitFor([&] { return service.Acknowledged() == 1; }, kLimit));
  EXPECT_EQ(service.Events(), std::vector<std::string>{"after"});
}

TEST_F(PublishTest, ABlockTheStoreCannotWriteKeepsItsEventsForTheNextAttempt)
{
  auto faulty = std::make_shared<FaultyStore>(store);
  faulty->failCommits = true;
  PublishConfig config = FastLive();
  config.storeLimitMs = 600000;
  MakeLive(config, faulty);
  live->Start();
  const auto payloads = Numbered("kept ", 3);
  for (const auto& p : payloads)
    live->PostEvent(EventPtr(new Event(p)));
  ASSERT_TRUE(WaitFor([&] { return live->InFlightCount() == 3; }, kLimit));

  // Accepted while the store fails: the connection is given up and called again, nothing lost.
  Up();
  logs.WaitFor("publish - exception writing to event queue store");
  ASSERT_TRUE(WaitFor([&] { return service.Calls().size() >= 2; }, kLimit));
  EXPECT_EQ(live->InFlightCount(), 3u);
  EXPECT_TRUE(service.Events().empty());

  // Each failed attempt had begun a block and appended the three events to the inner store. The
  // single block found below shows that a new attempt starts clean and does not add to what the
  // failed ones left.
  faulty->failCommits = false;
  Connected(*live);
  ASSERT_TRUE(WaitFor([&] { return live->QueuedBytes() == 0; }, kLimit));
  EXPECT_EQ(StoredEvents(), std::vector<std::vector<std::string>>{payloads}) << "one block, each event once";
}

TEST_F(PublishTest, AStoreFailureWhileDisconnectedKeepsTheEventsInMemory)
{
  auto faulty = std::make_shared<FaultyStore>(store);
  faulty->failCommits = true;
  MakeLive(FastLive(), faulty); // never connected
  live->Start();
  const auto payloads = Numbered("held ", 3);
  for (const auto& p : payloads)
    live->PostEvent(EventPtr(new Event(p)));
  Advance(std::chrono::milliseconds(FastLive().storeLimitMs + 1)); // past the store limit
  // The worker logs the failure and runs on; the liveness timer tries again.
  logs.WaitFor("data logger handler failed: failed to write block", 2);
  // The bytes are given up only after a commit that succeeded, so after two failures the events
  // are all still in flight.
  EXPECT_EQ(live->InFlightCount(), 3u);
  faulty->failCommits = false;
  ASSERT_TRUE(WaitFor([&] { return live->QueuedBytes() == 0; }, kLimit));
  EXPECT_EQ(StoredEvents(), std::vector<std::vector<std::string>>{payloads});
}

TEST_F(PublishTest, AnAcknowledgementOfNothingSentRestartsTheConnection)
{
  // The first acknowledgement belongs to the event, the second to nothing that was sent. The
  // publisher handles such a surplus like a failed response 500 and opens a new stream.
  service.SetAcknowledgementsPerEvent(2);
  MakeLive();
  live->Start();
  Up();
  Connected(*live);
  live->PostEvent(EventPtr(new Event("once")));
  logs.WaitFor("publish - failed response 500 from data_logger::publish, restarting.");
  ASSERT_TRUE(WaitFor([&] { return service.Streams() >= 2 && live->GetState() == PublishConnection::kConnected; }, kLimit));
  EXPECT_EQ(live->QueuedBytes(), 0u) << "the event itself was acknowledged";
  EXPECT_EQ(StoredBlocks(), 0);
  // With the live publisher stopped, the log lines and streams that follow come from the store
  // publisher alone.
  live->Stop();
  ASSERT_TRUE(WaitFor([&] { return live->GetState() == PublishConnection::kStopped; }, kLimit));

  StoreBlock({"stored once"});
  MakeStale();
  stale->Start();
  logs.WaitFor("publish_from_store - failed response 500 from data_logger::publish (persistent store), restarting.");
  ASSERT_TRUE(WaitFor([&] { return StoredBlocks() == 0; }, kLimit)) << "the block went with its own acknowledgement";
}

TEST_F(PublishTest, BlocksWithoutEventsAreDroppedAndTheOnesAroundThemDelivered)
{
  const std::vector<std::vector<std::vector<std::string>>> cases = {
      {{}, {"a"}},
      {{"a"}, {}, {"b"}},
      {{"a", "b"}, {}, {}, {"c"}},
  };
  MakeStale();
  stale->Start();
  Up();
  Connected(*stale);
  // Both totals run over all the cases, as the service's list and the captured log do. At the end
  // there are 1 + 1 + 2 = 4 empty blocks and the events a, a, b, a, b, c.
  std::size_t warnings = 0;
  std::vector<std::string> expected;
  for (const auto& blocks : cases) {
    for (const auto& block : blocks) {
      StoreBlock(block);
      expected.insert(expected.end(), block.begin(), block.end());
      warnings += block.empty();
    }
    ASSERT_TRUE(WaitFor([&] { return StoredBlocks() == 0; }, kLimit));
    EXPECT_EQ(service.EventsOf("tarvello_datalog_stale"), expected);
  }
  EXPECT_EQ(logs.Count("publish_from_store - invalid block has zero events"), warnings);
  EXPECT_EQ(service.Streams(), 1u) << "no reconnection";
}

TEST_F(PublishTest, StoreFailuresWhileReadingDoNotStopTheStorePublisher)
{
  auto faulty = std::make_shared<FaultyStore>(store);
  StoreBlock({"r0", "r1", "r2"});
  StoreBlock({"s0"});
  // Two failures stay below the three after which a block is set aside, so the first block is
  // still read on the third try. The blocks are stored before the start, which makes the
  // publisher's first reads the failing ones.
  faulty->failReads = 2;
  faulty->breakAfter = 1;
  MakeStale(FastStale(), faulty);
  stale->Start();
  Up();
  // Two failed reads, polled again; then the first block breaks off after one event, which is
  // delivered; the block goes with that event's acknowledgement, the next follows.
  ASSERT_TRUE(WaitFor([&] { return StoredBlocks() == 0; }, kLimit));
  EXPECT_EQ(service.EventsOf("tarvello_datalog_stale"), (std::vector<std::string>{"r0", "s0"}));
  EXPECT_EQ(logs.Count("publish_from_store - exception reading event queue store, polling again"), 2u);
  EXPECT_EQ(logs.Count("publish_from_store - damaged block in event queue store, 1 events read"), 1u);
  EXPECT_EQ(service.Streams(), 1u);
}

TEST_F(PublishTest, ABlockThatCannotBeReadIsSetAsideAndTheBlocksAfterItAreSent)
{
  // 200 blocks of one event each; the third one's blob is damaged on disk.
  std::vector<std::string> expected;
  for (int i = 0; i < 200; ++i) {
    StoreBlock({"b" + std::to_string(i)});
    if (i != 2)
      expected.push_back("b" + std::to_string(i));
  }
  // The store and its storage let go of the database before another connection changes the file.
  store.reset();
  storage->Close();
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir + "/store.db").c_str(), &db), SQLITE_OK);
    // Row ids count from 1, so id 3 is the block of i == 2, the one left out of the expected
    // events. The blob starts with a valid zlib header, and the bytes after it are no valid
    // deflate block.
    EXPECT_EQ(sqlite3_exec(db, "UPDATE blocks SET block = x'789cffffffff' WHERE block_id = 3;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  ASSERT_TRUE(storage->Open(dir + "/store"));
  // Has to be made before MakeStale, which hands the publisher whatever store the fixture holds at
  // that moment. The new store reads from the oldest block.
  store = std::make_shared<EventQueueStoreSQLite>(
      storage, std::make_shared<data_logger::core::SerializeEventBinary>(), "tarvello_datalog_live");
  MakeStale();
  stale->Start();
  Up();
  ASSERT_TRUE(
      WaitFor([&] { return service.EventsOf("tarvello_datalog_stale").size() == expected.size(); }, kLimit));
  ASSERT_TRUE(WaitFor([&] { return StoredBlocks() == 0; }, kLimit));
  EXPECT_EQ(service.EventsOf("tarvello_datalog_stale"), expected);
  EXPECT_EQ(logs.Count("publish_from_store - a block that failed to read 3 times is set aside"), 1u);
  // Three failed reads of the same block, then it is set aside. The 197 blocks behind it follow on
  // the same stream, and the count of stored blocks still comes down to zero.
  EXPECT_EQ(logs.Count("publish_from_store - exception reading event queue store, polling again"), 3u);
  EXPECT_EQ(service.Streams(), 1u);
}

} // namespace
