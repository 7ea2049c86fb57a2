// The metrics registry: typed access, access checks as the client interface makes them, the
// library's unchecked updates, and concurrent use.
#include "vesk/protocol/MetricTable.h"

#include "vesk/protocol/VeskResult.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace qelv_vesk;

namespace {

// A private table with the metrics of the engine and the transport registered as they
// register them.
class Metrics : public ::testing::Test {
protected:
  void SetUp() override
  {
    t.RegisterUInt64(1, 0, Metric_Readable);
    t.RegisterInt32(257, 0, Metric_Readable | Metric_Writable);
    t.RegisterDouble(258, 0.0, Metric_Readable);
    t.RegisterString(259, L"", Metric_Readable);
    for (std::uint32_t id = 260; id <= 263; ++id)
      t.RegisterInt32(id, 0, Metric_Readable);
    t.RegisterUInt64(264, 0, Metric_Readable);
    t.RegisterUInt64(265, 0, Metric_Readable);
  }
  CMetricTable t;
};

} // namespace

TEST_F(Metrics, ErrorCodesAreTheRegistrysOwn)
{
  EXPECT_EQ(VESK_E_NO_SUCH_METRIC, 0xE054000Bu);
  EXPECT_EQ(VESK_E_METRIC_EXISTS, 0xE054000Cu);
  EXPECT_EQ(VESK_E_METRIC_NOT_WRITABLE, 0xE054000Du);
  EXPECT_EQ(VESK_E_METRIC_NOT_READABLE, 0xE054000Eu);
  EXPECT_EQ(VESK_E_METRIC_TYPE, 0xE054000Fu);
}

TEST_F(Metrics, QueueLimitReadsAsUnsignedAndRefusesOtherTypes)
{
  std::uint32_t limit = 99;
  EXPECT_EQ(t.GetUInt32(257, limit, true), 0u);
  EXPECT_EQ(limit, 0u);
  double d = 0;
  EXPECT_EQ(t.GetDouble(257, d), VESK_E_METRIC_TYPE);
  std::uint64_t u = 0;
  EXPECT_EQ(t.GetUInt64(257, u), VESK_E_METRIC_TYPE);
  EXPECT_EQ(t.SetUInt32(257, 5000), 0u);
  std::int32_t i = 0;
  EXPECT_EQ(t.GetInt32(257, i), 0u);
  EXPECT_EQ(i, 5000);
  EXPECT_EQ(t.Reset(257, true), 0u);
  EXPECT_EQ(t.GetUInt32(257, limit, true), 0u);
  EXPECT_EQ(limit, 0u);
}

TEST_F(Metrics, ReadOnlyMetricsRefuseTheClientButNotTheLibrary)
{
  EXPECT_EQ(t.SetInt32(260, 5, true), VESK_E_METRIC_NOT_WRITABLE);
  EXPECT_EQ(t.SetUInt32(260, 5), VESK_E_METRIC_NOT_WRITABLE);
  EXPECT_EQ(t.Increment(260), 0u);
  EXPECT_EQ(t.Increment(260), 0u);
  std::uint32_t sent = 0;
  EXPECT_EQ(t.GetUInt32(260, sent, true), 0u);
  EXPECT_EQ(sent, 2u);
  EXPECT_EQ(t.SetInt32(260, 40, false), 0u);
  EXPECT_EQ(t.Reset(261, true), VESK_E_METRIC_NOT_WRITABLE);
  EXPECT_EQ(t.SetUInt64(264, 1234, false), 0u);
  EXPECT_EQ(t.Reset(264, false), 0u);
  std::uint64_t time = 7;
  EXPECT_EQ(t.GetUInt64(264, time), 0u);
  EXPECT_EQ(time, 0u);
  EXPECT_EQ(t.SetDouble(258, 12.5, true), VESK_E_METRIC_NOT_WRITABLE);
  EXPECT_EQ(t.SetDouble(258, 12.5, false), 0u);
  double fill = 0;
  EXPECT_EQ(t.GetDouble(258, fill), 0u);
  EXPECT_EQ(fill, 12.5);
  EXPECT_EQ(t.SetString(259, L"Mon Jan  1 00:00:00 2024\n", false), 0u);
  std::wstring text;
  EXPECT_EQ(t.GetString(259, text), 0u);
  EXPECT_EQ(text, L"Mon Jan  1 00:00:00 2024\n");
  EXPECT_EQ(t.Reset(259, false), 0u);
  EXPECT_EQ(t.GetString(259, text), 0u);
  EXPECT_EQ(text, L"");
}

TEST_F(Metrics, AbsentIdGivesNoSuchMetricEverywhere)
{
  bool b;
  std::int32_t i;
  std::uint32_t u;
  std::uint64_t u64;
  double d;
  std::wstring s;
  const std::uint32_t absent[] = {300, 0x10001}; // 0x10001 shares its low 16 bits with metric 1
  for (std::uint32_t id : absent) {
    EXPECT_EQ(t.GetBool(id, b), VESK_E_NO_SUCH_METRIC);
    EXPECT_EQ(t.GetInt32(id, i), VESK_E_NO_SUCH_METRIC);
    EXPECT_EQ(t.GetUInt32(id, u, false), VESK_E_NO_SUCH_METRIC);
    EXPECT_EQ(t.GetUInt64(id, u64), VESK_E_NO_SUCH_METRIC);
    EXPECT_EQ(t.GetDouble(id, d), VESK_E_NO_SUCH_METRIC);
    EXPECT_EQ(t.GetString(id, s), VESK_E_NO_SUCH_METRIC);
    EXPECT_EQ(t.SetBool(id, true), VESK_E_NO_SUCH_METRIC);
    EXPECT_EQ(t.SetUInt32(id, 1), VESK_E_NO_SUCH_METRIC);
    EXPECT_EQ(t.SetInt32(id, 1, false), VESK_E_NO_SUCH_METRIC);
    EXPECT_EQ(t.SetUInt64(id, 1, false), VESK_E_NO_SUCH_METRIC);
    EXPECT_EQ(t.SetDouble(id, 1, false), VESK_E_NO_SUCH_METRIC);
    EXPECT_EQ(t.SetString(id, L"x", false), VESK_E_NO_SUCH_METRIC);
    EXPECT_EQ(t.Increment(id), VESK_E_NO_SUCH_METRIC);
    EXPECT_EQ(t.Reset(id, true), VESK_E_NO_SUCH_METRIC);
    EXPECT_EQ(t.Reset(id, false), VESK_E_NO_SUCH_METRIC);
    EXPECT_EQ(t.Find(id).type, MetricType_None);
  }
}

TEST_F(Metrics, RegisteringTwiceKeepsTheFirstEntry)
{
  EXPECT_EQ(t.SetUInt32(257, 77), 0u);
  EXPECT_EQ(t.RegisterInt32(257, 5, Metric_Readable), VESK_E_METRIC_EXISTS);
  EXPECT_EQ(t.RegisterDouble(0x10101, 1.0, Metric_Readable), VESK_E_METRIC_EXISTS); // low 16 bits = 257
  MetricValue e = t.Find(257);
  EXPECT_EQ(e.type, MetricType_Int32);
  EXPECT_EQ(e.value.i32, 77);
  EXPECT_EQ(e.defaultValue.i32, 0);
  EXPECT_EQ(e.access, Metric_Readable | Metric_Writable);
}

TEST_F(Metrics, UnreadableAndWrongTypedIncrements)
{
  t.RegisterInt32(400, 0, Metric_Writable);
  std::int32_t i;
  std::uint32_t u = 0;
  EXPECT_EQ(t.GetInt32(400, i), VESK_E_METRIC_NOT_READABLE);
  EXPECT_EQ(t.GetUInt32(400, u, true), VESK_E_METRIC_NOT_READABLE);
  EXPECT_EQ(t.GetUInt32(400, u, false), 0u); // the engine's own read skips the check
  EXPECT_EQ(t.Increment(400), VESK_E_METRIC_NOT_READABLE);
  EXPECT_EQ(t.Increment(258), VESK_E_METRIC_TYPE);
  EXPECT_EQ(t.Increment(1), 0u);
  std::uint64_t seconds = 0;
  EXPECT_EQ(t.GetUInt64(1, seconds), 0u);
  EXPECT_EQ(seconds, 1u);
  t.RegisterBool(401, true, Metric_Readable | Metric_Writable);
  bool b = false;
  EXPECT_EQ(t.GetBool(401, b), 0u);
  EXPECT_TRUE(b);
  EXPECT_EQ(t.SetBool(401, false), 0u);
  EXPECT_EQ(t.Reset(401, true), 0u);
  EXPECT_EQ(t.GetBool(401, b), 0u);
  EXPECT_TRUE(b);
}

TEST_F(Metrics, ConcurrentUpdatesAreNotLost)
{
  std::vector<std::thread> threads;
  for (int n = 0; n < 4; ++n)
    threads.emplace_back([this] {
      for (int i = 0; i < 10000; ++i) {
        t.Increment(260);
        t.Increment(265);
        std::uint32_t v;
        t.GetUInt32(260, v, true);
        t.SetString(259, L"a longer text that allocates memory each time", false);
      }
    });
  for (auto& th : threads)
    th.join();
  std::uint32_t sent = 0;
  std::uint64_t received = 0;
  t.GetUInt32(260, sent, true);
  t.GetUInt64(265, received);
  EXPECT_EQ(sent, 40000u);
  EXPECT_EQ(received, 40000u);
}

TEST(MetricRegistry, OneTablePerProcess)
{
  EXPECT_EQ(&GetMetricTable(), &GetMetricTable());
}
