// The site client's smaller services against a scripted site server: bulk data in chunks,
// as-built data by age, IP-proxy answers, GPS corrections, list edits and query parameters.
#include "vesk/client/Vesk.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/EngineHarness.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qelv_vesk;
using namespace vesk_test;

namespace {

class OtherRequests : public ::testing::Test {
protected:
  SiteServer server;
  ManualClock clock;
  NotificationLog log;
  std::unique_ptr<CVesk> client;

  void SetUp() override
  {
    VeskClientSettings settings = FastClientSettings();
    settings.clock = clock.Function();
    client = std::make_unique<CVesk>(settings, L"unit-o");
    client->RegisterInterest(&log);
    client->ConnectToServer(L"paver", L"paver", L"", L"127.0.0.1", server.Port());
    ASSERT_TRUE(log.WaitForIndex(1));
  }
  void TearDown() override
  {
    client->LoseInterest(&log);
    client.reset();
  }
  std::int32_t Id() const { return static_cast<std::int32_t>(client->ClientId()); }
  void AsBuilt(std::uint8_t value)
  {
    server.SendTo(Id(), 63, vesk_test::Payload().U16(2).U8(value).U8(value).bytes);
  }
};

TEST_F(OtherRequests, SendDataGoesInChunksOf1224AndReportsTheCount)
{
  std::vector<std::uint8_t> data(2449, 0x5A);
  testing::internal::CaptureStdout();
  ASSERT_EQ(client->SendData(data.data(), static_cast<std::uint32_t>(data.size()), 77), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\t3 blocks transferred\n");
  ASSERT_TRUE(server.Recorder().WaitFor([&] {
    int n = 0;
    for (const Received& r : server.Recorder().received())
      n += r.type == 82;
    return n == 3;
  }));
  std::vector<unsigned> lengths;
  for (const Received& r : server.Recorder().ReceivedItems())
    if (r.type == 82)
      lengths.push_back(static_cast<unsigned>(r.payload[8] << 8 | r.payload[9]));
  EXPECT_EQ(lengths, (std::vector<unsigned>{1224, 1224, 1}));
}

TEST_F(OtherRequests, AsBuiltDataIsKeptFor60Seconds)
{
  AsBuilt(1);
  ASSERT_TRUE(log.WaitForCount(24, 1));
  clock.Advance(59999);
  AsBuilt(2);
  ASSERT_TRUE(log.WaitForCount(24, 2));
  clock.Advance(1);
  AsBuilt(3); // the first is 60 000 ms old now
  ASSERT_TRUE(log.WaitForCount(24, 3));
  std::uint8_t buffer[2];
  std::uint16_t length = 1;
  EXPECT_EQ(client->GetAsBuiltData(buffer, length), static_cast<long>(0x8007000Eu));
  EXPECT_EQ(length, 2u);
  ASSERT_EQ(client->GetAsBuiltData(buffer, length), 0);
  EXPECT_EQ(buffer[0], 2);
  ASSERT_EQ(client->GetAsBuiltData(buffer, length), 0);
  EXPECT_EQ(buffer[0], 3);
  EXPECT_EQ(client->GetAsBuiltData(buffer, length), static_cast<long>(0x80004005u));
}

TEST_F(OtherRequests, TheSameProxyAnswerTwiceNotifiesOnce)
{
  const auto answer = vesk_test::Payload().U8(0).U32(0x0A000001).U16(8800).U32(0x7F000001).U16(9000).bytes;
  server.SendTo(Id(), 46, answer);
  server.SendTo(Id(), 46, answer);
  ASSERT_TRUE(log.WaitForIndex(17));
  ASSERT_TRUE(server.Ping(Id()));
  EXPECT_EQ(log.Count(17), 1);
  std::uint32_t address = 0;
  std::uint16_t port = 0;
  ASSERT_EQ(client->GetIpProxy(0, 0x0A000001, 8800, address, port), 0);
  EXPECT_EQ(address, 0x7F000001u);
  EXPECT_EQ(port, 9000u);
  EXPECT_EQ(client->GetIpProxy(1, 0x0A000001, 8800, address, port), 1);
}

TEST_F(OtherRequests, GpsCorrectionsOfAnyTypeComeOldestFirstAndExpire)
{
  server.SendTo(Id(), 32, {2, 0xA1});
  server.SendTo(Id(), 32, {3, 0xB1});
  ASSERT_TRUE(log.WaitForCount(18, 2));
  EXPECT_EQ(log.Of(18)[0].wParam, 2u);
  std::vector<std::uint8_t> bytes;
  ASSERT_EQ(client->GetGpsCorrection(3, bytes), 0);
  EXPECT_EQ(bytes, std::vector<std::uint8_t>{0xB1});
  clock.Advance(10000);
  EXPECT_EQ(client->GetGpsCorrection(0, bytes), 1);
}

TEST_F(OtherRequests, ListEditsGoToTheServerOnlyWhileConnected)
{
  ASSERT_EQ(client->ActivityAddUpdate(CVeskCollectionElement(5, L"trim")), 0);
  ASSERT_TRUE(server.Recorder().WaitFor([&] {
    for (const Received& r : server.Recorder().received())
      if (r.type == 12 && r.payload.size() > 8 && r.payload[2] == 2 && r.payload[6] == 5)
        return true;
    return false;
  }));
  client->DisconnectFromServer();
  EXPECT_EQ(client->ActivityDelete(5), 1);
  std::vector<std::uint8_t> data(10, 1);
  EXPECT_EQ(client->SendData(data.data(), 10, 1), static_cast<long>(0xE0540006u));
}

} // namespace

TEST_F(OtherRequests, TheServerAnswersAProxyRequestForAKnownTargetOnly)
{
  server.SetIpProxy(0, 0x0A000002, 5900, 0x7F000001, 15900);
  ASSERT_EQ(client->RequestIpProxy(0, 0x0A000003, 5900), 0);
  ASSERT_EQ(client->RequestIpProxy(0, 0x0A000002, 5900), 0);
  ASSERT_TRUE(log.WaitForIndex(17));
  ASSERT_TRUE(server.Ping(Id()));
  EXPECT_EQ(log.Count(17), 1) << "the unknown target gets no answer";
  std::uint32_t address = 0;
  std::uint16_t port = 0;
  ASSERT_EQ(client->GetIpProxy(0, 0x0A000002, 5900, address, port), 0);
  EXPECT_EQ(address, 0x7F000001u);
  EXPECT_EQ(port, 15900u);
  EXPECT_EQ(client->GetIpProxy(0, 0x0A000003, 5900, address, port), 1);
}
