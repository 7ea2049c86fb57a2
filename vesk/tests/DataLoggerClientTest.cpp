// The client's data logger: context text, event records, the actor's store and channels, and the
// whole path from the logging operations over a loopback tunnel to the data_logger service, with
// the site server announcing the protocol version.
#include "vesk/DataLoggerClient/Publish.h"
#include "vesk/DataLoggerClient/PublishFromStore.h"
#include "vesk/client/DataLoggerActor.h"
#include "vesk/client/DataLoggerRecords.h"
#include "vesk/client/DataLoggerTunnel.h"
#include "vesk/client/IoServiceWorker.h"
#include "vesk/DataLoggerCore/EventQueueStoreSQLite.h"
#include "vesk/DataLoggerCore/SerializeEventBinary.h"
#include "vesk/client/Vesk.h"
#include "vesk/client/VeskImpl.h"
#include "vesk/data/Strings.h"
#include "vesk/data/VeskMachinePosition.h"
#include "vesk/protocol/ListItems.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/DataLoggerBytes.h"
#include "vesk/tests/support/DataLoggerService.h"
#include "vesk/tests/support/SiteServer.h"

#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <set>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using qelv_vesk::test::Bytes;
namespace fs = std::filesystem;

constexpr auto kLimit = std::chrono::milliseconds(20000);

std::uint64_t Little(const std::string& bytes, std::size_t at, std::size_t n)
{
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < n; ++i)
    value |= std::uint64_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return value;
}

TEST(DataLoggerContext, SiteIdentifierBytesFormatAsGroupedText)
{
  const std::uint8_t bytes[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                  0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
  EXPECT_EQ(qelv_vesk::GuidToText(bytes), "33221100-5544-7766-8899-aabbccddeeff");
}

TEST(DataLoggerRecords, SetMaterialRecordIs28Bytes)
{
  qelv_vesk::CWIGenericListSetSelected item(13);
  item.SetListId(7);
  item.SetItemId(5);
  item.SetClientId(0x01020304);
  const std::uint64_t time = 0x0000018C0A0B0C0Dull;
  auto event = qelv_vesk::MakeWorkItemEvent(13, 0x01020304, time, item);
  const std::string& r = event->Payload();
  const Bytes expected = {0x0D, 0x00, 0x04, 0x03, 0x02, 0x01, 0x0D, 0x0C, 0x0B, 0x0A, 0x8C, 0x01, 0x00, 0x00,
                          0x3E, 0x00, 0x0A, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x05, 0x01, 0x02, 0x03, 0x04};
  EXPECT_EQ(Bytes(r.begin(), r.end()), expected);
}

TEST(DataLoggerRecords, HostObjectRecordDeflatesTheBytesUpToASyncFlushAndStopsAt32768)
{
  const std::uint8_t md5[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const std::string object(5000, 'h');
  auto event = qelv_vesk::MakeHostObjectEvent(0x0A0B0C0D, 1234, md5, reinterpret_cast<const std::uint8_t*>(object.data()),
                                              static_cast<std::uint32_t>(object.size()));
  ASSERT_TRUE(event);
  const std::string& r = event->Payload();
  EXPECT_EQ(Little(r, 0, 2), 13u);
  EXPECT_EQ(Little(r, 2, 4), 0x0A0B0C0Du);
  EXPECT_EQ(Little(r, 6, 8), 1234u);
  EXPECT_EQ(Bytes(r.begin() + 14, r.begin() + 30), Bytes(md5, md5 + 16));
  EXPECT_EQ(Little(r, 30, 4), 5000u);
  EXPECT_EQ(Bytes(r.end() - 4, r.end()), (Bytes{0x00, 0x00, 0xFF, 0xFF}));
  EXPECT_EQ(qelv_vesk::test::Inflate(Bytes(r.begin() + 34, r.end())), qelv_vesk::test::AsBytes(object));

  // Incompressible bytes: the record grows with them; the longest that is posted is 32768 bytes.
  std::mt19937 random(7);
  std::vector<std::uint8_t> noise(40000);
  for (auto& b : noise)
    b = static_cast<std::uint8_t>(random());
  std::uint32_t length = 32650;
  while (qelv_vesk::MakeHostObjectEvent(1, 1, md5, noise.data(), length + 1))
    ++length;
  auto largest = qelv_vesk::MakeHostObjectEvent(1, 1, md5, noise.data(), length);
  ASSERT_TRUE(largest);
  EXPECT_LE(largest->Payload().size(), 32768u);
  EXPECT_GE(largest->Payload().size(), 32768u - 8) << "within a stored block's header of the limit";
  EXPECT_FALSE(qelv_vesk::MakeHostObjectEvent(1, 1, md5, noise.data(), length + 1));
}

// A host object whose record size is in [least, most]: a few compressible bytes (they move where
// the deflater's blocks end) before incompressible ones (each adds a byte to the record). Empty
// when the search finds none.
std::vector<std::uint8_t> HostObjectWithRecordOf(std::size_t least, std::size_t most)
{
  std::mt19937 random(11);
  std::vector<std::uint8_t> noise(33000);
  for (auto& b : noise)
    b = static_cast<std::uint8_t>(random());
  const std::uint8_t md5[16] = {};
  for (std::size_t prefix = 0; prefix < 64; ++prefix) {
    std::vector<std::uint8_t> object(prefix, 'A');
    object.insert(object.end(), noise.begin(), noise.begin() + (least - 80 - prefix));
    for (std::size_t more = 0; more < 60; ++more) {
      const std::size_t got =
          qelv_vesk::HostObjectRecord(1, 1, md5, object.data(), static_cast<std::uint32_t>(object.size())).size();
      if (got >= least && got <= most)
        return object;
      if (got > most)
        break;
      object.push_back(noise[object.size()]);
    }
  }
  return {};
}

// A sync flush that the record's 32768-byte buffer cuts in two gets a second, empty marker from
// zlib, so no record is 32769 bytes long: the shortest one above the limit stands for it.
TEST(DataLoggerRecords, HostObjectRecordOfExactly32768BytesIsPostedAndALongerOneIsNot)
{
  const std::uint8_t md5[16] = {};
  const auto fits = HostObjectWithRecordOf(32768, 32768);
  const auto over = HostObjectWithRecordOf(32769, 32800);
  ASSERT_FALSE(fits.empty());
  ASSERT_FALSE(over.empty());
  auto event = qelv_vesk::MakeHostObjectEvent(1, 1, md5, fits.data(), static_cast<std::uint32_t>(fits.size()));
  ASSERT_TRUE(event);
  EXPECT_EQ(event->Payload().size(), 32768u);
  EXPECT_EQ(qelv_vesk::test::Inflate(Bytes(event->Payload().begin() + 34, event->Payload().end())), fits);
  EXPECT_FALSE(qelv_vesk::MakeHostObjectEvent(1, 1, md5, over.data(), static_cast<std::uint32_t>(over.size())));
}

struct ActorTest : ::testing::Test {
  ActorTest()
  {
    std::string folder = testsupport::SyncFreeTempRoot() + "/velmora-actor-XXXXXX";
    EXPECT_TRUE(::mkdtemp(folder.data()));
    dir = folder;
  }
  ~ActorTest() override { fs::remove_all(dir); }
  std::string dir;
};

TEST_F(ActorTest, StoreIsNamedAfterTheContextInsideTheFolder)
{
  auto tunnel = std::make_shared<qelv_vesk::DataLoggerTunnel>();
  {
    qelv_vesk::DataLoggerActor actor("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", qelv_vesk::Utf8ToString(dir), tunnel);
    EXPECT_EQ(actor.StorePath(), dir + "/0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    EXPECT_EQ(actor.Datalog().live->CallText(),
              "service=data_logger&proc=publish&context_uuid=0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0&oem_name=halvex"
              "&channel_name=tarvello_datalog_live&compress=true");
    EXPECT_NE(actor.Datalog().stored->CallText().find("&channel_name=tarvello_datalog_stale&"), std::string::npos);
    EXPECT_NE(actor.HostObject().live->CallText().find("&channel_name=tarvello_hostobject&"), std::string::npos);
    EXPECT_NE(actor.HostObject().stored->CallText().find("&channel_name=tarvello_hostobject&"), std::string::npos);
    EXPECT_EQ(actor.DatalogPublisher(), actor.Datalog().live);
  }
  {
    qelv_vesk::DataLoggerActor other("another", qelv_vesk::Utf8ToString(dir + "/"), tunnel);
    EXPECT_EQ(other.StorePath(), dir + "/another");
  }
  EXPECT_TRUE(fs::exists(dir + "/0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0.db"));
  EXPECT_TRUE(fs::exists(dir + "/another.db"));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir + "/another.db").c_str(), &db), SQLITE_OK);
  std::vector<std::string> channels;
  sqlite3_exec(
      db, "SELECT name FROM channel ORDER BY channel_id;",
      [](void* out, int, char** values, char**) {
        static_cast<std::vector<std::string>*>(out)->push_back(values[0]);
        return 0;
      },
      &channels, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(channels, (std::vector<std::string>{"tarvello_datalog_live", "tarvello_hostobject"}));
}

TEST_F(ActorTest, StorePathIsMappedAsTheFolderWasMade)
{
  // The data root C:/data: its drive stands for a folder of ours, and the folder of the data
  // logger was made there through the platform's file layer.
  const char* saved = std::getenv("VELMORA_DRIVE_C");
  const std::string savedValue = saved ? saved : "";
  ::setenv("VELMORA_DRIVE_C", dir.c_str(), 1);
  fs::create_directories(dir + "/data/Tarvello/DataLogger");
  const std::string context = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";
  auto tunnel = std::make_shared<qelv_vesk::DataLoggerTunnel>();
  for (const wchar_t* folder : {L"C:/data/Tarvello/DataLogger", L"C:\\data\\Tarvello\\DataLogger\\"}) {
    qelv_vesk::DataLoggerActor actor(context, folder, tunnel);
    EXPECT_EQ(actor.StorePath(), dir + "/data/Tarvello/DataLogger/" + context);
  }
  if (saved)
    ::setenv("VELMORA_DRIVE_C", savedValue.c_str(), 1);
  else
    ::unsetenv("VELMORA_DRIVE_C");
  EXPECT_TRUE(fs::exists(dir + "/data/Tarvello/DataLogger/" + context + ".db"));
  EXPECT_FALSE(fs::exists("C:")) << "nothing under the drive's name where the process runs";
}

TEST_F(ActorTest, StoreThatCannotBeMadeLeavesNoActor)
{
  auto tunnel = std::make_shared<qelv_vesk::DataLoggerTunnel>();
  EXPECT_THROW(qelv_vesk::DataLoggerActor("ctx", qelv_vesk::Utf8ToString(dir + "/missing"), tunnel), std::runtime_error);
}

TEST_F(ActorTest, AStoreInUseIsKeptAndTheActorBuiltOnceItIsFree)
{
  auto tunnel = std::make_shared<qelv_vesk::DataLoggerTunnel>();
  const std::wstring folder = qelv_vesk::Utf8ToString(dir);
  {
    qelv_vesk::DataLoggerActor holder("ctx", folder, tunnel);
    auto& store = *holder.Datalog().store;
    store.BeginBlock();
    store.AppendEvent(data_logger::core::EventPtr(new data_logger::core::Event("undelivered")));
    store.CommitBlock();
    EXPECT_THROW(qelv_vesk::DataLoggerActor("ctx", folder, tunnel), std::runtime_error);
    EXPECT_FALSE(fs::exists(dir + "/ctx.db.unreadable"));
  }
  qelv_vesk::DataLoggerActor again("ctx", folder, tunnel);
  EXPECT_EQ(again.Datalog().store->CountBlocks(), 1);
  EXPECT_FALSE(fs::exists(dir + "/ctx.db.unreadable"));
}

// ---- workers and tunnel teardown ---------------------------------------------------------------

TEST(IoServiceWorker, AHandlerThatThrowsIsLoggedAndTheWorkerRunsOn)
{
  multi_stream_test::LogCapture logs({"Vesk.DataLogger"});
  boost::asio::io_context io;
  std::promise<void> ran;
  {
    qelv_vesk::IoServiceWorker worker(io);
    boost::asio::post(io, [] { throw std::runtime_error("boom"); });
    boost::asio::post(io, [] { throw 42; });
    boost::asio::post(io, [&] { ran.set_value(); });
    ASSERT_EQ(ran.get_future().wait_for(kLimit), std::future_status::ready);
    EXPECT_EQ(worker.Failures(), 2u);
  }
  EXPECT_EQ(logs.Count("data logger handler failed: boom"), 1u);
  EXPECT_EQ(logs.Count("data logger handler failed"), 2u);
}

TEST(IoServiceFlush, RunsWhatEitherServiceQueuesForTheOtherUntilNothingIsLeft)
{
  boost::asio::io_context tunnelIo, publishingIo;
  std::atomic<int> hops{0};
  // A chain of handlers that bounce between the services, as a stream's completion posts to the
  // publishers and their close posts back to the stream.
  std::function<void(int)> hop = [&](int left) {
    ++hops;
    if (left > 0)
      boost::asio::post(left % 2 ? tunnelIo : publishingIo, [&hop, left] { hop(left - 1); });
  };
  boost::asio::post(tunnelIo, [&] { hop(9); });
  tunnelIo.stop(); // a stopped service is run again: the flush resets it first
  qelv_vesk::HackIoServiceFlush flush(tunnelIo, publishingIo);
  flush.Flush();
  EXPECT_EQ(hops.load(), 10);
  EXPECT_EQ(tunnelIo.poll() + publishingIo.poll(), 0u);
}

TEST(DataLoggerTunnel, TeardownReturnsOnlyAfterWhatThePublishersLeftQueuedHasRun)
{
  multi_stream_test::LogCapture logs({"DataLoggerClient.Publish"});
  multi_stream_test::PeerSide peer;
  qelv_vesk::test::DataLoggerService service(peer);
  service.SetReply("status=503");
  std::string folder = testsupport::SyncFreeTempRoot() + "/velmora-teardown-XXXXXX";
  ASSERT_TRUE(::mkdtemp(folder.data()));
  {
    auto storage = std::make_shared<data_logger::core::EventQueueStoreSQLite::Storage>();
    ASSERT_TRUE(storage->Create(std::string(folder) + "/store"));
    auto store = std::make_shared<data_logger::core::EventQueueStoreSQLite>(
        storage, std::make_shared<data_logger::core::SerializeEventBinary>(), "tarvello_datalog_live");
    auto tunnel = std::make_unique<qelv_vesk::DataLoggerTunnel>(multi_stream_test::FastTiming(),
                                                                multi_stream_test::FastOptions());
    data_logger::client::PublishConfig config;
    config.stream.retryDelayMs = 600000; // a retry timer that would keep the service busy for ten minutes
    rpc::Ptr<data_logger::client::Publish> live(new data_logger::client::Publish(
        tunnel->Endpoint(), tunnel->PublishingIo(), {"ctx", "halvex", "tarvello_datalog_live"}, store, config));
    live->Start();
    tunnel->TunnelClient().TunnelUp(peer.tunnel->Endpoint());
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return live->GetState() == data_logger::client::PublishConnection::kWaitingRetry; }, kLimit));
    for (int i = 0; i < 3; ++i)
      live->PostEvent(new data_logger::core::Event("queued " + std::to_string(i)));
    // As the behaviour tears down: stop (only queued), let go, shut the tunnel client, release.
    live->Stop();
    live.reset();
    tunnel->TunnelClient().Close();
    tunnel.reset();
    // The stop ran before the services were destroyed: the retry timer was cancelled and the
    // publisher shut down (the last reference, held by its handlers, went with them).
    EXPECT_EQ(logs.Count("publish - shutdown"), 1u);
  }
  std::filesystem::remove_all(folder);
}

// ---- end to end ------------------------------------------------------------------------------

// The site client's implementation (transport, behaviour, engine) against the site server, whose
// version item switches the data logger, and the data_logger service on its own loopback port.
class DataLoggerEndToEnd : public ::testing::Test {
protected:
  void SetUp() override
  {
    root = fs::path(testsupport::SyncFreeTempRoot()) / ("vesk-datalogger-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override
  {
    Restart();
    fs::remove_all(root);
  }

  qelv_vesk::VeskClientSettings Settings()
  {
    qelv_vesk::VeskClientSettings settings = vesk_test::FastClientSettings();
    settings.dataLogger.port = peer.tunnel->Endpoint().port();
    // A connect the server ignores fails after this, and the client connects again.
    settings.engine.retransmitCeiling = 200;
    // The engine's clock, which a test moves on to a retransmission rather than wait for it.
    settings.engine.clock = [this] { return qelv_vesk::SteadyMilliseconds() + engineAhead.load(); };
    settings.dataLogger.live.stream.retryDelayMs = 20;
    settings.dataLogger.live.livenessPeriodMs = 10;
    settings.dataLogger.live.livenessLimitMs = 5000;
    settings.dataLogger.live.storeLimitMs = 30;
    settings.dataLogger.stored.stream.retryDelayMs = 20;
    settings.dataLogger.stored.pollPeriodMs = 20;
    settings.dataLogger.tunnelTiming = multi_stream_test::FastTiming();
    settings.dataLogger.streamOptions = multi_stream_test::FastOptions();
    return settings;
  }
  // A new client (the one before is destroyed) with the data root set or not.
  void Make(const qelv_vesk::VeskClientSettings& settings, bool dataRoot = true)
  {
    Restart();
    impl = std::make_unique<qelv_vesk::CVeskImpl>(settings, L"unit-logger");
    client = &impl->behavior;
    client->Register(&log);
    if (dataRoot)
      client->SetOrvanPath(root.wstring());
  }
  void Restart()
  {
    if (impl)
      client->Unregister(&log);
    impl.reset();
    client = nullptr;
  }
  // A server the client has not met yet answers at once; the one it left knows it by its id
  // until it forgets the peer.
  void ConnectTo(vesk_test::SiteServer& to)
  {
    const std::wstring servers[4] = {L"127.0.0.1"};
    const int ports[4] = {to.Port()};
    impl->ConnectToServer(L"compactor", L"compactor", L"", servers, ports);
  }
  void Connect(std::uint16_t version, bool waitConnected = true)
  {
    server.SetProtocolVersion(version);
    if (!impl)
      Make(Settings());
    const int before = log.Count(1);
    ConnectTo(server);
    if (waitConnected) {
      ASSERT_TRUE(log.WaitForCount(1, before + 1));
    }
  }
  // Connected and every publisher of the logger with a stream to the service; unless the
  // service refuses them, the live publishers are connected too.
  void ConnectPublishing(bool refused = false)
  {
    Connect(13);
    ASSERT_TRUE(testsupport::WaitFor([&] { return service.Streams() >= 4; }, kLimit)) << "four publishers connect";
    if (!refused) {
      ASSERT_TRUE(testsupport::WaitFor([&] { return LivePublishersConnected(); }, kLimit));
    }
  }
  // The client's live publishers have their answers: a record posted from here on goes out
  // live. The service takes a stream before its publisher hears back, and a record posted in
  // between may be kept in the store and come on the stale channel instead.
  bool LivePublishersConnected()
  {
    auto actor = client->GetDataLoggerActor();
    using State = data_logger::client::PublishConnection;
    return actor && actor->Datalog().live->GetState() == State::kConnected &&
           actor->HostObject().live->GetState() == State::kConnected;
  }
  std::int32_t Id() { return static_cast<std::int32_t>(client->GetClientId()); }
  qelv_vesk::VeskMachinePosition Position(std::uint64_t time)
  {
    qelv_vesk::VeskMachinePosition position{};
    position.timeStamp = time;
    return position;
  }
  std::vector<std::string> DatalogEvents() { return service.EventsOf("tarvello_datalog_live"); }
  // The time stamps of the position records the service received on either data-log channel.
  std::set<std::uint64_t> PositionTimes()
  {
    std::set<std::uint64_t> times;
    for (const char* channel : {"tarvello_datalog_live", "tarvello_datalog_stale"})
      for (const auto& e : service.EventsOf(channel))
        if (Little(e, 14, 2) == 100)
          times.insert(Little(e, 6, 8));
    return times;
  }
  std::string Context()
  {
    auto actor = client->GetDataLoggerActor();
    return actor ? actor->Context() : std::string();
  }
  std::size_t Databases()
  {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(root / "Tarvello" / "DataLogger"))
      count += entry.path().extension() == ".db";
    return count;
  }
  // The blocks of the data log's store, counted on the publishing service where the store is
  // used; -1 while the logger is off.
  std::int64_t StoredBlocks()
  {
    auto tunnel = client->GetDataLoggerTunnel();
    auto actor = client->GetDataLoggerActor();
    if (!tunnel || !actor)
      return -1;
    std::promise<std::int64_t> count;
    boost::asio::post(tunnel->PublishingIo(), [&] { count.set_value(actor->Datalog().store->CountBlocks()); });
    auto result = count.get_future();
    EXPECT_EQ(result.wait_for(kLimit), std::future_status::ready);
    return result.get();
  }
  bool SiteProtocolGot(std::uint16_t type)
  {
    return server.Recorder().WaitFor([&] {
      for (const auto& r : server.Recorder().received())
        if (r.type == type)
          return true;
      return false;
    });
  }

  multi_stream_test::LogCapture logs{{"DataLoggerClient.Publish", "DataLoggerClient.PublishFromStore", "Vesk.DataLogger"}};
  std::atomic<std::uint64_t> engineAhead{0}; // ms the client engine's clock is ahead of the steady clock
  vesk_test::SiteServer server;
  // A second site server, of the same site unless a test sets another.
  vesk_test::SiteServer other;
  multi_stream_test::PeerSide peer;
  qelv_vesk::test::DataLoggerService service{peer};
  vesk_test::NotificationLog log;
  fs::path root;
  std::unique_ptr<qelv_vesk::CVeskImpl> impl;
  qelv_vesk::CVeskClientBehavior* client = nullptr;
};

const char* const kSiteContext = "a3a2a1a0-a5a4-a7a6-a8a9-aaabacadaeaf";

TEST_F(DataLoggerEndToEnd, Version13SendsPositionRecordsToTheServiceOnTheServersAddress)
{
  ConnectPublishing();
  const auto position = Position(1700000000123ull);
  EXPECT_EQ(client->SetPosition(&position), 0);
  EXPECT_EQ(client->SetMaterial(5), 0);
  ASSERT_TRUE(testsupport::WaitFor([&] { return DatalogEvents().size() >= 2; }, kLimit));
  const auto events = DatalogEvents();
  const std::string& record = events[0];
  ASSERT_EQ(record.size(), 18u + 100);
  EXPECT_EQ(Little(record, 0, 2), 13u);
  EXPECT_EQ(Little(record, 2, 4), client->GetClientId());
  EXPECT_EQ(Little(record, 6, 8), 1700000000123ull) << "stamped with the position's own time";
  EXPECT_EQ(Little(record, 14, 2), 100u);
  EXPECT_EQ(Little(record, 16, 2), 100u);
  EXPECT_EQ(Little(events[1], 14, 2), 62u);
  EXPECT_EQ(service.Broken(), 0u);
  EXPECT_EQ(Databases(), 1u) << "one database, named after the site";
  EXPECT_TRUE(fs::exists(root / "Tarvello" / "DataLogger" / (std::string(kSiteContext) + ".db")));
  EXPECT_NE(service.Calls().at(0).find(std::string("&context_uuid=") + kSiteContext + "&"), std::string::npos);

  // The same host object twice is logged once.
  const std::vector<std::uint8_t> object(1000, 7);
  EXPECT_EQ(client->SetHostObject(object.data(), static_cast<std::uint32_t>(object.size())), 0);
  EXPECT_EQ(client->SetHostObject(object.data(), static_cast<std::uint32_t>(object.size())), 0);
  ASSERT_TRUE(testsupport::WaitFor([&] { return service.EventsOf("tarvello_hostobject").size() == 1; }, kLimit));
  EXPECT_EQ(Little(service.EventsOf("tarvello_hostobject")[0], 30, 4), 1000u);
}

TEST_F(DataLoggerEndToEnd, UnreachableServiceFillsTheStoreWhichDrainsOnceItIsBack)
{
  ConnectPublishing();
  service.SetReply("status=503");
  service.CloseStreams();
  for (std::uint64_t i = 1; i <= 20; ++i) {
    const auto position = Position(i);
    client->SetPosition(&position);
  }
  // The live publisher retries every 20 ms while the service refuses; past the store limit the
  // positions are in the store.
  ASSERT_TRUE(testsupport::WaitFor([&] { return StoredBlocks() > 0; }, kLimit));
  EXPECT_TRUE(DatalogEvents().empty());
  service.SetReply("status=200");
  // Every position arrives, from the store (duplicates allowed), and the store drains.
  ASSERT_TRUE(testsupport::WaitFor([&] { return PositionTimes().size() == 20; }, kLimit));
  EXPECT_GE(service.EventsOf("tarvello_datalog_stale").size(), 20u) << "delivered from the store";
  ASSERT_TRUE(testsupport::WaitFor([&] { return StoredBlocks() == 0; }, kLimit));
}

TEST_F(DataLoggerEndToEnd, ServiceStoppedPastTheStoreLimitKeepsBlocksThatDrainOnceItIsBack)
{
  ConnectPublishing();
  service.Stop();
  for (std::uint64_t i = 1; i <= 20; ++i) {
    const auto position = Position(1000 + i);
    client->SetPosition(&position);
  }
  ASSERT_TRUE(testsupport::WaitFor([&] { return StoredBlocks() > 0; }, kLimit));
  EXPECT_TRUE(PositionTimes().empty());
  // More while stopped: a second block.
  for (std::uint64_t i = 21; i <= 30; ++i) {
    const auto position = Position(1000 + i);
    client->SetPosition(&position);
  }
  ASSERT_TRUE(testsupport::WaitFor([&] { return StoredBlocks() > 1; }, kLimit));
  service.Restart();
  ASSERT_TRUE(testsupport::WaitFor([&] { return PositionTimes().size() == 30; }, kLimit));
  ASSERT_TRUE(testsupport::WaitFor([&] { return StoredBlocks() == 0; }, kLimit));
  EXPECT_EQ(service.Broken(), 0u);
}

TEST_F(DataLoggerEndToEnd, LaterVersion12SwitchesTheLoggerOffAndTheSiteProtocolTakesOver)
{
  ConnectPublishing();
  server.SendTo(Id(), 42, {0x00, 0x0C}); // the server's version item: 12
  ASSERT_TRUE(server.Ping(Id()));
  // Torn down under the version item's handling: the four publishers ran their stop before it
  // ended, and nothing of the logger is left.
  EXPECT_EQ(logs.Count("publish - shutdown"), 2u);
  EXPECT_EQ(logs.Count("publish_from_store - shutdown"), 2u);
  EXPECT_FALSE(client->GetDataLoggerActor());
  EXPECT_FALSE(client->GetDataLoggerTunnel());
  EXPECT_FALSE(client->IsDataLoggerActive());
  const std::size_t streams = service.Streams();
  EXPECT_EQ(client->SetMaterial(9), 0);
  // The selection goes to the site protocol's data log and is uploaded as a data-log item.
  ASSERT_TRUE(SiteProtocolGot(33));
  EXPECT_TRUE(DatalogEvents().empty());
  EXPECT_EQ(service.Streams(), streams) << "the torn-down publishers call no more";
}

TEST_F(DataLoggerEndToEnd, StoredFlagRunsTheLoggerFromConnectAndPublishesOnceTheVersionArrives)
{
  ConnectPublishing();
  Restart();

  // A restart while the server does not answer: the stored flag brings the logger up at once.
  server.SetIgnoreConnects(true);
  Connect(13, false);
  EXPECT_TRUE(client->GetDataLoggerActor()) << "up before the server answered";
  EXPECT_EQ(client->SetMaterial(77), 0);
  const auto position = Position(777);
  EXPECT_EQ(client->SetPosition(&position), 0);
  server.SetIgnoreConnects(false);
  // The ignored connect is sent again at its retransmission time-out (the ceiling: no round trip
  // measured yet), which the engine's clock passes at once.
  engineAhead += 200;
  ASSERT_TRUE(log.WaitForIndex(1));
  // Queued in memory (or moved to the store meanwhile) and published once the tunnel connects.
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        std::set<std::uint64_t> types;
        for (const auto& e : DatalogEvents())
          types.insert(Little(e, 14, 2));
        for (const auto& e : service.EventsOf("tarvello_datalog_stale"))
          types.insert(Little(e, 14, 2));
        return types.count(62) && types.count(100);
      },
      kLimit));
  for (const auto& r : server.Recorder().ReceivedItems())
    EXPECT_NE(r.type, 33) << "nothing took the site protocol's data log";
}

TEST_F(DataLoggerEndToEnd, Version12LeavesTheLoggerOff)
{
  Connect(12);
  const auto position = Position(42);
  EXPECT_EQ(client->SetPosition(&position), 0);
  EXPECT_EQ(client->SetMaterial(5), 0);
  ASSERT_TRUE(server.Ping(Id()));
  EXPECT_EQ(service.Streams(), 0u);
  EXPECT_EQ(Databases(), 0u) << "no actor, no database";
  EXPECT_FALSE(client->GetDataLoggerActor());
}

TEST_F(DataLoggerEndToEnd, TheSameSiteKeepsTheLoggerAndAnotherSiteBringsANewOneWithItsOwnDatabase)
{
  ConnectPublishing();
  const void* actor = client->GetDataLoggerActor().get();
  const void* tunnel = client->GetDataLoggerTunnel().get();
  ASSERT_EQ(Context(), kSiteContext);

  // A second version item of the same site makes nothing new.
  server.SendTo(Id(), 42, {0x00, 0x0D});
  ASSERT_TRUE(server.Ping(Id()));
  EXPECT_EQ(client->GetDataLoggerActor().get(), actor);
  EXPECT_EQ(client->GetDataLoggerTunnel().get(), tunnel);

  // A connection to another site: a new actor over a new database named after it.
  other.SetSite(0x11);
  const std::size_t calls = service.Calls().size();
  ConnectTo(other);
  const std::string other = "a3a2a111-a5a4-a7a6-a8a9-aaabacadaeaf";
  ASSERT_TRUE(testsupport::WaitFor([&] { return Context() == other; }, kLimit));
  EXPECT_TRUE(fs::exists(root / "Tarvello" / "DataLogger" / (other + ".db")));
  EXPECT_TRUE(fs::exists(root / "Tarvello" / "DataLogger" / (std::string(kSiteContext) + ".db"))) << "kept";
  ASSERT_TRUE(testsupport::WaitFor([&] { return LivePublishersConnected(); }, kLimit));
  EXPECT_EQ(client->SetMaterial(3), 0);
  ASSERT_TRUE(testsupport::WaitFor([&] { return DatalogEvents().size() == 1; }, kLimit));
  const auto after = service.Calls();
  ASSERT_GT(after.size(), calls);
  for (std::size_t i = calls; i < after.size(); ++i)
    EXPECT_NE(after[i].find("&context_uuid=" + other + "&"), std::string::npos) << after[i];
}

TEST_F(DataLoggerEndToEnd, AConnectionAgainWhileOnKeepsTheLoggerAndItsPublishersReconnect)
{
  ConnectPublishing();
  const void* actor = client->GetDataLoggerActor().get();
  const void* tunnel = client->GetDataLoggerTunnel().get();
  const std::size_t streams = service.Streams();
  ConnectTo(other); // another server of the same site
  ASSERT_TRUE(log.WaitForCount(1, 2));
  ASSERT_TRUE(testsupport::WaitFor([&] { return service.Streams() >= streams + 4; }, kLimit))
      << "the tunnel was idled and connected again; every publisher called again";
  ASSERT_TRUE(testsupport::WaitFor([&] { return LivePublishersConnected(); }, kLimit));
  EXPECT_EQ(client->GetDataLoggerActor().get(), actor);
  EXPECT_EQ(client->GetDataLoggerTunnel().get(), tunnel);
  EXPECT_EQ(client->SetMaterial(8), 0);
  ASSERT_TRUE(testsupport::WaitFor([&] { return DatalogEvents().size() == 1; }, kLimit));
}

TEST_F(DataLoggerEndToEnd, PublishersThatWereRefusedStayStoppedUntilAnotherSite)
{
  service.SetReply("status=404");
  ConnectPublishing(true);
  auto stopped = [&] {
    auto actor = client->GetDataLoggerActor();
    using State = data_logger::client::PublishConnection;
    return actor && actor->Datalog().live->GetState() == State::kStopped &&
           actor->Datalog().stored->GetState() == State::kStopped &&
           actor->HostObject().live->GetState() == State::kStopped &&
           actor->HostObject().stored->GetState() == State::kStopped;
  };
  ASSERT_TRUE(testsupport::WaitFor(stopped, kLimit));
  service.SetReply("status=200");
  const std::size_t calls = service.Calls().size();
  server.SendTo(Id(), 42, {0x00, 0x0D});
  ASSERT_TRUE(server.Ping(Id()));
  EXPECT_TRUE(stopped());
  EXPECT_EQ(service.Calls().size(), calls) << "a version item of the same site starts no publisher";

  other.SetSite(0x22);
  ConnectTo(other);
  ASSERT_TRUE(testsupport::WaitFor([&] { return service.Streams() >= 8; }, kLimit)) << "a fresh, started pair";
}

TEST_F(DataLoggerEndToEnd, WithoutTheServersAddressTheLoggerConnectsNothing)
{
  Make(Settings());
  client->SetServerAddressSource([] { return 0u; });
  Connect(13);
  ASSERT_TRUE(server.Ping(Id()));
  logs.WaitFor("connects nothing");
  EXPECT_TRUE(client->GetDataLoggerActor());
  EXPECT_EQ(client->SetMaterial(4), 0);
  ASSERT_TRUE(server.Ping(Id()));
  EXPECT_EQ(service.Streams(), 0u);
  for (const auto& r : server.Recorder().ReceivedItems())
    EXPECT_NE(r.type, 33) << "the logger, not the site protocol, holds the selection";
}

TEST_F(DataLoggerEndToEnd, WithoutADataFolderTheLoggerStaysOffAndWritesNoDatabase)
{
  const auto databasesHere = [] {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(fs::current_path()))
      count += entry.path().extension() == ".db";
    return count;
  };
  const std::size_t before = databasesHere();
  Make(Settings(), false);
  Connect(13);
  ASSERT_TRUE(server.Ping(Id()));
  logs.WaitFor("no data folder");
  EXPECT_FALSE(client->GetDataLoggerActor());
  EXPECT_FALSE(client->IsDataLoggerActive());
  EXPECT_EQ(client->SetMaterial(6), 0);
  ASSERT_TRUE(SiteProtocolGot(62)) << "the selection goes to the server itself";
  EXPECT_EQ(service.Streams(), 0u);
  EXPECT_EQ(databasesHere(), before);
}

TEST_F(DataLoggerEndToEnd, ALoggerThatCannotBeBuiltStaysOffAndTheSiteProtocolTakesOver)
{
  // A file where the data-logger folder belongs: no database can be made there.
  fs::create_directories(root / "Tarvello");
  std::ofstream(root / "Tarvello" / "DataLogger") << "not a folder";
  Connect(13);
  ASSERT_TRUE(server.Ping(Id()));
  logs.WaitFor("cannot be built and stays off");
  EXPECT_FALSE(client->GetDataLoggerActor());
  EXPECT_FALSE(client->GetDataLoggerTunnel());
  EXPECT_EQ(client->SetMaterial(6), 0);
  ASSERT_TRUE(SiteProtocolGot(33));
  EXPECT_EQ(service.Streams(), 0u);
}

TEST_F(DataLoggerEndToEnd, AnEventWithoutATimeIsStampedNow)
{
  qelv_vesk::VeskClientSettings settings = Settings();
  settings.utcNow = [] { return std::uint64_t(1700000000555); };
  Make(settings);
  ConnectPublishing();
  qelv_vesk::VeskGuid_t event{};
  reinterpret_cast<std::uint8_t*>(&event)[0] = 0x5A;
  EXPECT_EQ(client->SendEvent(0, event), 0);
  ASSERT_TRUE(testsupport::WaitFor([&] { return DatalogEvents().size() == 1; }, kLimit));
  const std::string record = DatalogEvents()[0];
  ASSERT_EQ(record.size(), 18u + 24);
  EXPECT_EQ(Little(record, 6, 8), 1700000000555ull);
  EXPECT_EQ(Little(record, 14, 2), 60u);
  std::uint64_t itemTime = 0;
  for (int i = 0; i < 8; ++i)
    itemTime = itemTime << 8 | static_cast<unsigned char>(record[18 + i]);
  EXPECT_EQ(itemTime, 1700000000555ull) << "the work item carries the same time";
  EXPECT_EQ(static_cast<unsigned char>(record[26]), 0x5A);
}

TEST_F(DataLoggerEndToEnd, AHostObjectWhoseRecordIsTooLongIsKeptButNotLogged)
{
  ConnectPublishing();
  const auto over = HostObjectWithRecordOf(32769, 32800);
  const auto fits = HostObjectWithRecordOf(32768, 32768);
  ASSERT_FALSE(over.empty());
  ASSERT_FALSE(fits.empty());
  EXPECT_EQ(client->SetHostObject(over.data(), static_cast<std::uint32_t>(over.size())), 0);
  EXPECT_EQ(client->SetHostObject(fits.data(), static_cast<std::uint32_t>(fits.size())), 0);
  // In order on one publisher: had the longer one been posted, it would have come first.
  ASSERT_TRUE(testsupport::WaitFor([&] { return !service.EventsOf("tarvello_hostobject").empty(); }, kLimit));
  const auto events = service.EventsOf("tarvello_hostobject");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].size(), 32768u);
  EXPECT_EQ(Little(events[0], 30, 4), fits.size());
}

} // namespace
