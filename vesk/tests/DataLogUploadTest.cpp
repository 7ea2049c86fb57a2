// The upload of the client data log to a scripted site server: count reports by difference and
// age, the record payload, a record sent again when the server never acknowledges it, and one
// too long to send set aside. The behaviour's clock is moved by hand; the engines run on real
// time.
#include "vesk/client/Vesk.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/EngineHarness.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <zlib.h>

using namespace qelv_vesk;
using namespace vesk_test;
namespace fs = std::filesystem;

namespace {

class DataLogUpload : public ::testing::Test {
protected:
  SiteServer server;
  ManualClock clock;
  fs::path root;
  NotificationLog log;
  std::unique_ptr<CVesk> client;

  void SetUp() override
  {
    // The site protocol's data log: a server below version 13 leaves the data logger off.
    server.SetProtocolVersion(12);
    server.SetAcknowledgeDataLog(false);
    // One folder a test; a parameterised test's name holds a '/'.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    root = fs::temp_directory_path() / ("vesk-datalog-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(root);
    fs::create_directories(root);
    BeforeConnect();
    VeskClientSettings settings = FastClientSettings();
    settings.clock = clock.Function();
    client = std::make_unique<CVesk>(settings, L"unit-log");
    client->RegisterInterest(&log);
    client->SetOrvanPath(root.wstring());
    client->ConnectToServer(L"compactor", L"compactor", L"", L"127.0.0.1", server.Port());
    ASSERT_TRUE(log.WaitForIndex(1));
  }
  // What the data-log folder holds before the client opens its log.
  virtual void BeforeConnect() {}
  void TearDown() override
  {
    client->LoseInterest(&log);
    client.reset();
    fs::remove_all(root);
  }
  std::vector<Received> Items(std::uint16_t type)
  {
    std::vector<Received> out;
    for (const Received& r : server.Recorder().ReceivedItems())
      if (r.type == type)
        out.push_back(r);
    return out;
  }
  // Two ticks of the client after everything sent before.
  void Settle()
  {
    ASSERT_TRUE(server.Ping(static_cast<std::int32_t>(client->ClientId())));
    ASSERT_TRUE(server.Ping(static_cast<std::int32_t>(client->ClientId())));
  }
  bool WaitItems(std::uint16_t type, std::size_t count)
  {
    return server.Recorder().WaitFor([&] {
      std::size_t n = 0;
      for (const Received& r : server.Recorder().received())
        n += r.type == type;
      return n >= count;
    });
  }
  static std::uint32_t Count(const Received& report)
  {
    const auto& p = report.payload;
    return std::uint32_t(p[4]) << 24 | std::uint32_t(p[5]) << 16 | std::uint32_t(p[6]) << 8 | p[7];
  }
};

TEST_F(DataLogUpload, CountIsReportedByDifferenceAfter15SecondsAndByAgeAfter120)
{
  for (std::uint32_t i = 0; i < 25; ++i)
    ASSERT_EQ(client->SetMaterial(i), 0);
  Settle();
  clock.Advance(10000);
  Settle();
  EXPECT_TRUE(Items(40).empty());
  clock.Advance(5000);
  ASSERT_TRUE(WaitItems(40, 1));
  EXPECT_EQ(Count(Items(40)[0]), 25u);

  for (std::uint32_t i = 0; i < 5; ++i)
    ASSERT_EQ(client->SetMaterial(i), 0);
  clock.Advance(15000);
  Settle();
  clock.Advance(104000); // 119 s after the last report
  Settle();
  EXPECT_EQ(Items(40).size(), 1u);
  clock.Advance(1000);
  ASSERT_TRUE(WaitItems(40, 2));
  EXPECT_EQ(Count(Items(40)[1]), 30u);
}

TEST_F(DataLogUpload, RecordPayloadAndResendAfterAnUnacknowledgedDelivery)
{
  ASSERT_EQ(client->SetOperator(31), 0);
  ASSERT_TRUE(WaitItems(33, 1));
  const Received first = Items(33)[0];
  ASSERT_GE(first.payload.size(), 18u + 10u);
  // 8-byte time, 4-byte record id, then 00 04, type 62, length 10 and the item's bytes.
  EXPECT_EQ(std::vector<std::uint8_t>(first.payload.begin() + 12, first.payload.begin() + 18),
            (std::vector<std::uint8_t>{0x00, 0x04, 0x00, 62, 0x00, 10}));
  EXPECT_EQ(first.payload[18 + 1], 4); // list id 4: operators
  Settle();                            // the delivery report has started the pause
  clock.Advance(19000);
  Settle();
  EXPECT_EQ(Items(33).size(), 1u);
  clock.Advance(1000);
  ASSERT_TRUE(WaitItems(33, 2));
  const Received again = Items(33)[1];
  EXPECT_EQ(std::vector<std::uint8_t>(again.payload.begin() + 8, again.payload.begin() + 12),
            std::vector<std::uint8_t>(first.payload.begin() + 8, first.payload.begin() + 12));
}

TEST_F(DataLogUpload, AnAcknowledgedRecordGoesAtOnceToTheNext)
{
  server.SetAcknowledgeDataLog(true);
  ASSERT_EQ(client->SetDelay(1), 0);
  ASSERT_EQ(client->SetDelay(2), 0);
  ASSERT_TRUE(WaitItems(33, 2)); // no 20 s pause once the awaited record is acknowledged
  const auto records = Items(33);
  EXPECT_NE(records[0].payload[11], records[1].payload[11]);
}

// A data-log file left from an earlier day by this client ("compactor" of unique "unit-log"):
// a work item of type 100 with a payload of `first` bytes, then one of 10 bytes.
struct OlderFileCase {
  std::uint8_t version;
  std::uint16_t first;
  bool firstSent; // whether a data-log item carries the first record
};
void PrintTo(const OlderFileCase& c, std::ostream* out)
{
  *out << "version " << int(c.version) << ", " << c.first << " bytes";
}

class DataLogUploadOfAnOlderFile : public DataLogUpload, public ::testing::WithParamInterface<OlderFileCase> {
protected:
  static std::vector<std::uint8_t> Record(std::uint8_t version, std::uint64_t time, std::uint16_t n)
  {
    std::vector<std::uint8_t> record = {1, 1};
    for (int i = 7; i >= 0; --i)
      record.push_back(static_cast<std::uint8_t>(time >> (8 * i)));
    record.insert(record.end(), {0, 100, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
    for (std::uint32_t i = 0; i < n; ++i)
      record.push_back(static_cast<std::uint8_t>(0x40 + i));
    if (version >= 3) {
      const auto crc = static_cast<std::uint32_t>(crc32(crc32(0, Z_NULL, 0), &record[2], 12u + n));
      for (int i = 3; i >= 0; --i)
        record.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    }
    record.resize((record.size() + 7) & ~std::size_t{7}, 0);
    return record;
  }
  void BeforeConnect() override
  {
    // The file's records go out from the client's first tick once connected, which may come
    // before the test body runs: the server acknowledges them from the start.
    server.SetAcknowledgeDataLog(true);
    // A 48-byte header, the first record at 48, two pending, then the texts.
    const OlderFileCase c = GetParam();
    std::vector<std::uint8_t> bytes = {0, c.version, 0, 0, 0, 48, 0, 0, 0, 48, 0, 0, 0, 2};
    for (const std::string text : {"compactor", "unit-log", "compactor"}) {
      bytes.insert(bytes.end(), {0, static_cast<std::uint8_t>(text.size())});
      bytes.insert(bytes.end(), text.begin(), text.end());
    }
    bytes.resize(48, 0);
    for (const auto& record : {Record(c.version, 5, c.first), Record(c.version, 7, 10)})
      bytes.insert(bytes.end(), record.begin(), record.end());
    const fs::path folder = root / "Tarvello" / "DataLog";
    fs::create_directories(folder);
    std::ofstream(folder / "20240101_0001.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static std::uint64_t Time(const Received& record)
  {
    std::uint64_t time = 0;
    for (int i = 0; i < 8; ++i)
      time = time << 8 | record.payload[i];
    return time;
  }
  // The item type and length the data-log item's payload gives for its record.
  static std::vector<std::uint8_t> Head(const Received& record)
  {
    return std::vector<std::uint8_t>(record.payload.begin() + 12, record.payload.begin() + 18);
  }
};

TEST_P(DataLogUploadOfAnOlderFile, ARecordTooLongToSendDoesNotHoldUpTheOnesAfterIt)
{
  // A record longer than a data-log item carries is never sent, neither whole nor cut short;
  // the one after it and the client's own record still go out, and nothing is counted as held
  // once they are acknowledged.
  const OlderFileCase c = GetParam();
  ASSERT_EQ(client->SetDelay(3), 0);
  const std::size_t total = c.firstSent ? 3 : 2;
  ASSERT_TRUE(WaitItems(33, total));
  const auto records = Items(33);
  ASSERT_EQ(records.size(), total);
  std::size_t at = 0;
  if (c.firstSent) {
    EXPECT_EQ(Time(records[at]), 5u);
    ASSERT_EQ(records[at].payload.size(), 18u + c.first);
    EXPECT_EQ(Head(records[at]),
              (std::vector<std::uint8_t>{0x00, 0x04, 0x00, 100, static_cast<std::uint8_t>(c.first >> 8),
                                         static_cast<std::uint8_t>(c.first)}));
    ++at;
  }
  EXPECT_EQ(Time(records[at]), 7u);
  ASSERT_EQ(records[at].payload.size(), 18u + 10u);
  EXPECT_EQ(Head(records[at]), (std::vector<std::uint8_t>{0x00, 0x04, 0x00, 100, 0x00, 10}));
  EXPECT_EQ(records[at].payload[18], 0x40);
  EXPECT_EQ(Head(records[at + 1])[3], 62); // the client's own delay
  Settle();
  clock.Advance(120000);
  ASSERT_TRUE(WaitItems(40, 1));
  EXPECT_EQ(Count(Items(40)[0]), 0u);
}

// 1014 bytes and the 6-byte head fill a data-log item; 65530 bytes and the head make 65536,
// one past a 16-bit length.
INSTANTIATE_TEST_SUITE_P(Lengths, DataLogUploadOfAnOlderFile,
                         ::testing::Values(OlderFileCase{2, 1100, false}, OlderFileCase{3, 1014, true},
                                           OlderFileCase{3, 1015, false}, OlderFileCase{3, 65530, false}));

} // namespace
