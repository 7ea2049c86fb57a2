// Checks the query objects share: each runs a query of any of the three kinds (its result type
// given) against the site database of the test, the way the query host drives it.
#pragma once

#include "nimbrel/TarvelloServerImpl.h"
#include "testsupport/WaitFor.h"
#include "testsupport/sitedb/PositionHistory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace nimbreltest {

constexpr std::int64_t kMay1 = 1714550400; // 2024-05-01 08:00:00 UTC
inline const char* const kGuid1 = "00000000-0000-0000-0000-000000000001";
inline const char* const kGuid2 = "00000000-0000-0000-0000-000000000002";

// The result procedure of versions 28 to 34 answering every row added, of which the one added
// `seq`th fails (it divides by zero) when the server's cursor reaches it (the rows are read in
// the order they were added, one at a time): read in blocks that leave it out of the first, the
// set's next block fails to arrive part way. With `seq` 0 no row fails.
inline std::string ResultsFailingAtRow(int seq)
{
  const std::string s = std::to_string(seq);
  return testsupport::sitedb::ProcedureSql(
      "uspNimqGetMachineQueryResults4",
      {{"smallint"}, {"timestamp"}, {"timestamp"}, {"integer"}, {"integer"}, {"integer"}, {"integer"}},
      testsupport::sitedb::PositionColumns(true, true),
      "SELECT " + testsupport::sitedb::PositionSelectList(true, true) + R"( FROM slo."PosnHist" WHERE ()" +
          s + R"( - "Seq") / ()" + s + R"( - "Seq") = 1)",
      testsupport::sitedb::Logging::Unlogged);
}

// A logged sample at 08:00:00 plus `milliseconds` (signed) of a client, with its stored object.
inline testsupport::sitedb::PositionRow SampleRow(int milliseconds, int client = 7, const char* guid = kGuid1)
{
  testsupport::sitedb::PositionRow r;
  r.milliseconds = milliseconds;
  r.clientId = client;
  r.hostObjectGuid = guid;
  return r;
}

// Three samples: one with every measure set (machine 12, client 7, +250 ms), one of the same
// client and object driving backwards 10 m further east without a material (-5 ms), and one of
// client 9 with another object a second later (+999 ms).
struct ThreeSamples {
  ThreeSamples()
  {
    measured.machineId = 12;
    measured.veskFlags = 0x11;
    measured.logFlags = -2; // 0xFFFFFFFE
    measured.x = 100;
    measured.y = 200;
    measured.z = 3.5;
    measured.roll = 1;
    measured.pitch = 2;
    measured.yaw = 3;
    measured.heading = 4;
    for (int i = 0; i < 5; ++i)
      measured.angles[i] = 5 + i;
    measured.activityId = 21;
    measured.delayId = 22;
    measured.operatorId = 23;
    measured.materialId = 24;
    reversed.reverse = true;
    reversed.x = 110;
    reversed.materialId = std::nullopt;
    other.time = "2024-05-01 08:00:01";
  }
  testsupport::sitedb::PositionRow measured = SampleRow(250), reversed = SampleRow(-5),
                                   other = SampleRow(999, 9, kGuid2);
};

// What a query reads of the three samples, whatever its kind: times, flags, measures, clients,
// and one machine per client and object.
inline void ExpectThreeSamples(const Nimbrel::cQueryResult& a, const Nimbrel::cQueryResult& b,
                               const Nimbrel::cQueryResult& d)
{
  EXPECT_EQ(a.time, kMay1 * 1000 + 250);
  EXPECT_EQ(b.time, kMay1 * 1000 - 5) << "the milliseconds are signed";
  EXPECT_EQ(d.time, (kMay1 + 1) * 1000 + 999);
  EXPECT_EQ(a.veskFlags, 0x11u);
  EXPECT_EQ(a.logFlags, 0xFFFFFFFEu);
  EXPECT_EQ(a.sensorPosition.easting, 100);
  EXPECT_EQ(a.sensorPosition.northing, 200);
  EXPECT_EQ(a.sensorPosition.elevation, 3.5);
  EXPECT_EQ(std::vector<double>({a.roll, a.pitch, a.yaw, a.heading, a.angle1, a.angle2, a.angle3, a.angle4, a.angle5}),
            std::vector<double>({1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_TRUE(a.forward);
  EXPECT_FALSE(b.forward);
  EXPECT_EQ(a.machineId, 12u);
  EXPECT_EQ(a.clientId, 7u);
  EXPECT_EQ(d.clientId, 9u);
  EXPECT_NE(a.machine, nullptr);
  EXPECT_EQ(a.machine, b.machine);
  EXPECT_NE(a.machine, d.machine);
}

// The samples a query still delivers, by their milliseconds past 08:00:00.
template <class Query> std::vector<std::int64_t> DrainTimes(Query& query)
{
  std::vector<std::int64_t> ms;
  for (Nimbrel::cQueryResult r; query.GetQueryResult(r);)
    ms.push_back(r.time - kMay1 * 1000);
  return ms;
}

// The results a query still delivers.
template <class Result, class Query> std::size_t CountResults(Query& query)
{
  std::size_t n = 0;
  for (Result r; query.GetQueryResult(r);)
    ++n;
  return n;
}

// A Cancel before Execute is forgotten; a Cancel from another thread after the first result
// ends delivery (every later call gives false) until the next Execute, which delivers all
// `rows` again.
template <class Result, class Query> void ExpectCancelEndsDeliveryUntilTheNextExecute(Query& query, std::size_t rows)
{
  EXPECT_EQ(query.Cancel(), 0);
  ASSERT_EQ(query.Execute(), S_OK);
  Result r;
  ASSERT_TRUE(query.GetQueryResult(r));
  long cancelled = -1;
  std::thread([&] { cancelled = query.Cancel(); }).join();
  EXPECT_EQ(cancelled, 0);
  EXPECT_FALSE(query.GetQueryResult(r));
  EXPECT_FALSE(query.GetQueryResult(r));
  ASSERT_EQ(query.Execute(), S_OK);
  EXPECT_EQ(CountResults<Result>(query), rows);
}

// Executes a query from `make`, reads `read` results and destroys it with its set still open,
// runs `afterDestroy` (which checks what the destruction released), then a query made next
// delivers all `rows`: the set was let go and the connection serves again.
template <class Result, class Make, class Check>
void ExpectDestroyingWithAnOpenSetReleasesIt(Make make, std::size_t read, std::size_t rows, Check afterDestroy)
{
  auto query = make();
  ASSERT_EQ(query->Execute(), S_OK);
  Result r;
  for (std::size_t i = 0; i < read; ++i)
    ASSERT_TRUE(query->GetQueryResult(r));
  query.reset();
  afterDestroy();
  auto next = make();
  ASSERT_EQ(next->Execute(), S_OK);
  EXPECT_EQ(CountResults<Result>(*next), rows);
}

// Runs the query's Execute on this thread while another keeps calling its Cancel until Execute
// returns (each wait of the query made short); the procedure is expected to take far longer than
// the test. Gives what Execute gave, and checks the connection serves the next call.
template <class Query> long ExecuteWhileCancelled(Nimbrel::cTarvelloServer& server, Query& query)
{
  Nimbrel::Timeouts().cancelWait = std::chrono::milliseconds(5);
  std::atomic<bool> done{false};
  std::thread canceller([&] {
    testsupport::RepeatUntil([&] { query.Cancel(); }, [&] { return done.load(); }, std::chrono::seconds(20));
  });
  const auto started = std::chrono::steady_clock::now();
  const long result = query.Execute();
  done = true;
  canceller.join();
  Nimbrel::Timeouts().cancelWait = std::chrono::milliseconds(50);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  std::vector<Nimbrel::cSite> sites;
  EXPECT_EQ(server.GetSites(sites), 0) << "the connection serves the next call";
  return result;
}

} // namespace nimbreltest
