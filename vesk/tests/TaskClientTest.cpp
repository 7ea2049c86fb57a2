// Tasks between two site clients through a scripted site server: the details with their areas
// sent in parts and reassembled, the completion notification, and the task in progress.
#include "vesk/client/Vesk.h"
#include "vesk/data/Tasks.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qelv_vesk;
using namespace vesk_test;

namespace {

CVeskArea AreaOf(std::size_t points)
{
  CVeskArea area;
  area.SetId(3);
  for (std::size_t i = 0; i < points; ++i)
    area.AddPoint({double(i), double(i) * 2});
  return area;
}

class TwoTaskClients : public ::testing::Test {
protected:
  SiteServer server;
  NotificationLog logA, logB;
  std::unique_ptr<CVesk> a, b;

  void SetUp() override
  {
    a = ConnectedClient(server.Port(), L"office", L"Velmora office", logA);
    b = ConnectedClient(server.Port(), L"dozer", L"dozer", logB);
    ASSERT_TRUE(a && b);
  }
  void TearDown() override
  {
    if (a)
      a->LoseInterest(&logA);
    if (b)
      b->LoseInterest(&logB);
  }
  std::vector<std::vector<std::uint8_t>> AreaParts()
  {
    std::vector<std::vector<std::uint8_t>> parts;
    for (const Received& r : server.Recorder().ReceivedItems())
      if (r.type == 106 && r.peerId == static_cast<std::int32_t>(a->ClientId()))
        parts.push_back(r.payload);
    return parts;
  }
};

TEST_F(TwoTaskClients, DetailsWithAreasArriveWholeAndRaiseTheCompletion)
{
  CVeskTaskDetail detail(42);
  detail.SetDescription(L"cut to grade");
  detail.Areas().push_back(AreaOf(75)); // 12 + 1200 bytes: one part
  detail.Areas().push_back(AreaOf(76)); // 1228 bytes: parts of 1218 and 10
  detail.Allocations().push_back({7, 2.5f});
  detail.Allocations().push_back({7, 2.5f});
  ASSERT_EQ(a->TaskAddUpdate(detail), 0);
  ASSERT_TRUE(logB.WaitFor([](const VeskNotificationRecord& r) { return r.index == 26 && r.wParam == 42; }));
  EXPECT_EQ(logB.Of(26).back().lParam, 0);
  const auto parts = AreaParts();
  ASSERT_EQ(parts.size(), 3u);
  auto partHeader = [](const std::vector<std::uint8_t>& p) {
    return std::vector<unsigned>{p[4], p[5], static_cast<unsigned>(p[6] << 8 | p[7])};
  };
  EXPECT_EQ(partHeader(parts[0]), (std::vector<unsigned>{1, 0, 1212}));
  EXPECT_EQ(partHeader(parts[1]), (std::vector<unsigned>{2, 0, 1218}));
  EXPECT_EQ(partHeader(parts[2]), (std::vector<unsigned>{2, 1, 10}));

  CVeskTaskDetail received;
  ASSERT_EQ(b->TaskDetails(42, received), 0);
  EXPECT_EQ(received.GetDescription(), L"cut to grade");
  ASSERT_EQ(received.Areas().size(), 2u);
  EXPECT_TRUE(received.Areas()[0] == detail.Areas()[0]);
  EXPECT_TRUE(received.Areas()[1] == detail.Areas()[1]);
  EXPECT_EQ(received.Allocations().size(), 1u); // the repeated allocation went once
}

TEST_F(TwoTaskClients, AFailedSendingIsReportedWithLParamOne)
{
  // The server drops the lists item, so the completion counts one item more than arrive; a
  // completion whose flag says failure then closes the group.
  server.SetHook(
      [&](std::uint16_t type, std::int32_t, const std::vector<std::uint8_t>&) { return type == 103; });
  CVeskTaskDetail detail(43);
  detail.Allocations().push_back({1, 1.0f});
  ASSERT_EQ(a->TaskAddUpdate(detail), 0);
  ASSERT_TRUE(server.Ping(static_cast<std::int32_t>(b->ClientId())));
  EXPECT_EQ(logB.Count(26), 0); // one item short: no completion yet
  server.SetHook(nullptr);
  server.SendTo(static_cast<std::int32_t>(b->ClientId()), 70,
                vesk_test::Payload().U8(0).U32(43).U32(2).bytes); // detail + this completion
  ASSERT_TRUE(logB.WaitFor([](const VeskNotificationRecord& r) { return r.index == 26 && r.wParam == 43; }));
  EXPECT_EQ(logB.Of(26).back().lParam, 1);
}

TEST_F(TwoTaskClients, TaskInProgressRules)
{
  EXPECT_EQ(a->TaskBegin(0), static_cast<long>(0xE0540004u));
  EXPECT_EQ(a->TaskBegin(9), static_cast<long>(0xE0540003u));
  EXPECT_EQ(a->TaskEnd(false), static_cast<long>(0xE0540002u));
  EXPECT_EQ(a->TaskAssign(0, 9), static_cast<long>(0xE0540005u));
  CVeskTaskDetail detail(9);
  ASSERT_EQ(a->TaskAddUpdate(detail), 0);
  // The sender keeps no copy of a task it did not know; the receiver stores what arrives.
  ASSERT_TRUE(logB.WaitForIndex(26));
  CVeskTaskDetail held;
  ASSERT_EQ(b->TaskBegin(9), 0);
  EXPECT_EQ(b->TaskBegin(9), static_cast<long>(0xE0540001u));
  ASSERT_EQ(b->TaskChangeStatus(1), 0);
  ASSERT_EQ(b->TaskDetails(9, held), 0);
  const std::uint64_t started = held.GetActualUtcStartDate();
  EXPECT_NE(started, 0u);
  ASSERT_EQ(b->TaskChangeStatus(1), 0);
  ASSERT_EQ(b->TaskDetails(9, held), 0);
  EXPECT_EQ(held.GetActualUtcStartDate(), started);
  ASSERT_EQ(b->TaskEnd(false), 0);
  EXPECT_EQ(b->TaskEnd(false), static_cast<long>(0xE0540002u));
}

} // namespace
