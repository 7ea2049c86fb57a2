// The client's data logger: context text, event records, the actor's store and channels, and the
// whole path from the logging operations over a loopback tunnel to the data_logger service, with
// the site server announcing the protocol version.
#include "vesk/DataLoggerClient/Publish.h"
#include "vesk/DataLoggerClient/PublishFromStore.h"
#include "vesk/client/DataLoggerActor.h"
#include "vesk/client/DataLoggerRecords.h"
#include "vesk/client/DataLoggerTunnel.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/Strings.h"
#include "vesk/data/VeskMachinePosition.h"
#include "vesk/protocol/ListItems.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/DataLoggerBytes.h"
#include "vesk/tests/support/DataLoggerService.h"
#include "vesk/tests/support/SiteServer.h"

#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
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
    char folder[] = "/tmp/velmora-actor-XXXXXX";
    EXPECT_TRUE(::mkdtemp(folder));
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

TEST_F(ActorTest, StoreThatCannotBeMadeLeavesNoActor)
{
  auto tunnel = std::make_shared<qelv_vesk::DataLoggerTunnel>();
  EXPECT_THROW(qelv_vesk::DataLoggerActor("ctx", qelv_vesk::Utf8ToString(dir + "/missing"), tunnel), std::runtime_error);
}

// ---- end to end ------------------------------------------------------------------------------

class DataLoggerEndToEnd : public ::testing::Test {
protected:
  void SetUp() override
  {
    root = fs::temp_directory_path() / ("vesk-datalogger-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override
  {
    if (client)
      client->LoseInterest(&log);
    client.reset();
    fs::remove_all(root);
  }
  void Connect(std::uint16_t version, bool waitConnected = true)
  {
    server.SetProtocolVersion(version);
    qelv_vesk::VeskClientSettings settings = vesk_test::FastClientSettings();
    settings.dataLogger.port = peer.tunnel->Endpoint().port();
    settings.dataLogger.live.stream.retryDelayMs = 20;
    settings.dataLogger.live.livenessPeriodMs = 10;
    settings.dataLogger.live.livenessLimitMs = 5000;
    settings.dataLogger.live.storeLimitMs = 100;
    settings.dataLogger.stored.stream.retryDelayMs = 20;
    settings.dataLogger.stored.pollPeriodMs = 20;
    settings.dataLogger.tunnelTiming = multi_stream_test::FastTiming();
    settings.dataLogger.streamOptions = multi_stream_test::FastOptions();
    client = std::make_unique<qelv_vesk::CVesk>(settings, L"unit-logger");
    client->RegisterInterest(&log);
    client->SetOrvanPath(root.wstring());
    client->ConnectToServer(L"compactor", L"compactor", L"", L"127.0.0.1", server.Port());
    if (waitConnected) {
      ASSERT_TRUE(log.WaitForIndex(1));
    }
  }
  qelv_vesk::VeskMachinePosition Position(std::uint64_t time)
  {
    qelv_vesk::VeskMachinePosition position{};
    position.timeStamp = time;
    return position;
  }
  std::vector<std::string> DatalogEvents() { return service.EventsOf("tarvello_datalog_live"); }
  std::size_t StoredBlocks()
  {
    std::size_t blocks = 0;
    for (const auto& entry : fs::directory_iterator(root / "Tarvello" / "DataLogger"))
      if (entry.path().extension() == ".db")
        ++blocks;
    return blocks;
  }

  vesk_test::SiteServer server;
  multi_stream_test::PeerSide peer;
  qelv_vesk::test::DataLoggerService service{peer};
  vesk_test::NotificationLog log;
  fs::path root;
  std::unique_ptr<qelv_vesk::CVesk> client;
};

TEST_F(DataLoggerEndToEnd, Version13SendsPositionRecordsToTheServiceOnTheServersAddress)
{
  Connect(13);
  ASSERT_TRUE(testsupport::WaitFor([&] { return service.Streams() >= 4; }, kLimit)) << "four publishers connect";
  const auto position = Position(1700000000123ull);
  EXPECT_EQ(client->SetPosition(&position), 0);
  EXPECT_EQ(client->SetMaterial(5), 0);
  ASSERT_TRUE(testsupport::WaitFor([&] { return DatalogEvents().size() >= 2; }, kLimit));
  const auto events = DatalogEvents();
  const std::string& record = events[0];
  ASSERT_EQ(record.size(), 18u + 100);
  EXPECT_EQ(Little(record, 0, 2), 13u);
  EXPECT_EQ(Little(record, 2, 4), client->ClientId());
  EXPECT_EQ(Little(record, 6, 8), 1700000000123ull) << "stamped with the position's own time";
  EXPECT_EQ(Little(record, 14, 2), 100u);
  EXPECT_EQ(Little(record, 16, 2), 100u);
  EXPECT_EQ(Little(events[1], 14, 2), 62u);
  EXPECT_EQ(service.Broken(), 0u);
  EXPECT_EQ(StoredBlocks(), 1u) << "one database, named after the site";
  EXPECT_TRUE(fs::exists(root / "Tarvello" / "DataLogger" / "a3a2a1a0-a5a4-a7a6-a8a9-aaabacadaeaf.db"));

  // The same host object twice is logged once.
  const std::vector<std::uint8_t> object(1000, 7);
  EXPECT_EQ(client->SetHostObject(object.data(), static_cast<std::uint32_t>(object.size())), 0);
  EXPECT_EQ(client->SetHostObject(object.data(), static_cast<std::uint32_t>(object.size())), 0);
  ASSERT_TRUE(testsupport::WaitFor([&] { return service.EventsOf("tarvello_hostobject").size() == 1; }, kLimit));
  EXPECT_EQ(Little(service.EventsOf("tarvello_hostobject")[0], 30, 4), 1000u);
}

TEST_F(DataLoggerEndToEnd, UnreachableServiceFillsTheStoreWhichDrainsOnceItIsBack)
{
  Connect(13);
  ASSERT_TRUE(testsupport::WaitFor([&] { return service.Streams() >= 4; }, kLimit));
  service.SetReply("status=503");
  service.CloseStreams();
  for (std::uint64_t i = 1; i <= 20; ++i) {
    const auto position = Position(i);
    client->SetPosition(&position);
  }
  // The live publisher retries every 20 ms while the service refuses; ten retries outlast the
  // store limit, after which the positions are in the store.
  const std::size_t calls = service.Calls().size();
  ASSERT_TRUE(testsupport::WaitFor([&] { return service.Calls().size() >= calls + 10; }, kLimit));
  EXPECT_TRUE(DatalogEvents().empty());
  service.SetReply("status=200");
  // Every position arrives, from the store (duplicates allowed).
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        std::set<std::uint64_t> times;
        for (const auto& e : service.EventsOf("tarvello_datalog_stale"))
          if (Little(e, 14, 2) == 100)
            times.insert(Little(e, 6, 8));
        for (const auto& e : DatalogEvents())
          if (Little(e, 14, 2) == 100)
            times.insert(Little(e, 6, 8));
        return times.size() == 20;
      },
      kLimit));
  EXPECT_GE(service.EventsOf("tarvello_datalog_stale").size(), 20u) << "delivered from the store";
}

TEST_F(DataLoggerEndToEnd, LaterVersion12SwitchesTheLoggerOffAndTheSiteProtocolTakesOver)
{
  Connect(13);
  ASSERT_TRUE(testsupport::WaitFor([&] { return service.Streams() >= 4; }, kLimit));
  const auto id = static_cast<std::int32_t>(client->ClientId());
  server.SendTo(id, 42, {0x00, 0x0C}); // the server's version item: 12
  ASSERT_TRUE(server.Ping(id));
  const std::size_t streams = service.Streams();
  EXPECT_EQ(client->SetMaterial(9), 0);
  // The selection goes to the site protocol's data log and is uploaded as a data-log item.
  ASSERT_TRUE(server.Recorder().WaitFor([&] {
    for (const auto& r : server.Recorder().received())
      if (r.type == 33)
        return true;
    return false;
  }));
  EXPECT_TRUE(DatalogEvents().empty());
  EXPECT_EQ(service.Streams(), streams) << "the torn-down publishers call no more";
}

TEST_F(DataLoggerEndToEnd, StoredFlagRunsTheLoggerFromConnectAndPublishesOnceTheVersionArrives)
{
  Connect(13);
  ASSERT_TRUE(testsupport::WaitFor([&] { return service.Streams() >= 4; }, kLimit));
  client->LoseInterest(&log);
  client.reset();

  // A restart while the server does not answer: the stored flag brings the logger up at once.
  server.SetIgnoreConnects(true);
  Connect(13, false);
  EXPECT_EQ(client->SetMaterial(77), 0);
  const auto position = Position(777);
  EXPECT_EQ(client->SetPosition(&position), 0);
  server.SetIgnoreConnects(false);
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
  ASSERT_TRUE(server.Ping(static_cast<std::int32_t>(client->ClientId())));
  EXPECT_EQ(service.Streams(), 0u);
  EXPECT_EQ(StoredBlocks(), 0u) << "no actor, no database";
}

} // namespace
