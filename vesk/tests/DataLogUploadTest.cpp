// The upload of the client data log to a scripted site server: count reports by difference and
// age, the record payload, and a record sent again when the server never acknowledges it. The
// behaviour's clock is moved by hand; the engines run on real time.
#include "vesk/client/Vesk.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/EngineHarness.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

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
    root = fs::temp_directory_path() / ("vesk-datalog-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
    VeskClientSettings settings = FastClientSettings();
    settings.clock = clock.Function();
    client = std::make_unique<CVesk>(settings, L"unit-log");
    client->RegisterInterest(&log);
    client->SetOrvanPath(root.wstring());
    client->ConnectToServer(L"compactor", L"compactor", L"", L"127.0.0.1", server.Port());
    ASSERT_TRUE(log.WaitForIndex(1));
  }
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

} // namespace
