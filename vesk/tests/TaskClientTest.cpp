// Tasks between two site clients through a scripted site server: the details with their areas
// sent in parts and reassembled, the completion notification, the task in progress, and the
// assignment histories the server sends.
#include "testsupport/WaitFor.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/Tasks.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/HeadlessWindow.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

using namespace qelv_vesk;
using namespace vesk_test;
using namespace std::chrono_literals;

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

// An area's blob form has a 16-bit length on the wire: details with a larger area fail as a whole
// instead of arriving as a success with that area cut to what fit (4096 points: none of them).
TEST_F(TwoTaskClients, DetailsWithAnAreaTooLargeForTheWireFailInsteadOfArrivingCut)
{
  for (const std::size_t points : {std::size_t(4096), std::size_t(5000)}) {
    const auto id = static_cast<std::uint32_t>(44 + points);
    CVeskTaskDetail detail(id);
    detail.Areas().push_back(AreaOf(10));
    detail.Areas().push_back(AreaOf(points));
    ASSERT_EQ(a->TaskAddUpdate(detail), 0);
    ASSERT_TRUE(
        logB.WaitFor([&](const VeskNotificationRecord& r) { return r.index == 26 && r.wParam == id; }));
    EXPECT_EQ(logB.Of(26).back().lParam, 1) << points << " points";
    CVeskTaskDetail received;
    ASSERT_EQ(b->TaskDetails(id, received), 0);
    for (const CVeskArea& area : received.Areas())
      EXPECT_TRUE(area == detail.Areas()[0]) << "an area arrived cut short, of " << points << " points";
  }
}

// A server below protocol 12 takes an area whole in one message of at most 1220 bytes: details
// with a larger area fail as a whole instead of arriving as a success without it (the message cut
// to 1220 bytes holds fewer points than it counts, and the receiver drops the area).
class TwoTaskClientsOfAnOlderServer : public TwoTaskClients {
protected:
  void SetUp() override
  {
    server.SetProtocolVersion(11);
    TwoTaskClients::SetUp();
  }
};

TEST_F(TwoTaskClientsOfAnOlderServer, DetailsWithAnAreaTooLargeForOneMessageFailInsteadOfArrivingCut)
{
  const struct {
    std::size_t points;
    long lParam;
  } cases[] = {{75, 0}, {76, 1}, {200, 1}}; // 12 + 16 points bytes against 1220
  for (const auto& c : cases) {
    const auto id = static_cast<std::uint32_t>(100 + c.points);
    CVeskTaskDetail detail(id);
    detail.Areas().push_back(AreaOf(10));
    detail.Areas().push_back(AreaOf(c.points));
    ASSERT_EQ(a->TaskAddUpdate(detail), 0);
    ASSERT_TRUE(
        logB.WaitFor([&](const VeskNotificationRecord& r) { return r.index == 26 && r.wParam == id; }));
    EXPECT_EQ(logB.Of(26).back().lParam, c.lParam) << c.points << " points";
    CVeskTaskDetail received;
    ASSERT_EQ(b->TaskDetails(id, received), 0);
    if (c.lParam == 0) {
      ASSERT_EQ(received.Areas().size(), 2u) << c.points << " points";
      EXPECT_TRUE(received.Areas()[1] == detail.Areas()[1]) << c.points << " points";
    }
  }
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
  // The server has taken the whole group (the completion comes last) and relayed what it
  // relays before it pings the receiver.
  const auto aId = static_cast<std::int32_t>(a->ClientId());
  ASSERT_TRUE(server.Recorder().WaitFor([&] {
    for (const Received& r : server.Recorder().received())
      if (r.type == 70 && r.peerId == aId)
        return true;
    return false;
  }));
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

// Copies each assignment history that notification 28 hands out, during the call: the set is
// gone once the call returns.
class HistoryReceiver : public CVeskMessageReceiver {
public:
  void OnNotification(const VeskNotificationRecord* record) override
  {
    if (record->index != 28)
      return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_sets.push_back(*reinterpret_cast<const CVeskAssignmentHistory*>(record->wParam));
  }
  std::vector<CVeskAssignmentHistory> Sets()
  {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_sets;
  }

private:
  std::mutex m_lock;
  std::vector<CVeskAssignmentHistory> m_sets;
};

struct HistoryEntry {
  std::uint32_t id;
  std::string first, second;
};

// A type-75 item: id, kind, total, the count here, the first index, then the entries.
std::vector<std::uint8_t> HistoryItem(std::uint32_t id, std::uint8_t kind, std::uint16_t total,
                                      std::uint32_t firstIndex, const std::vector<HistoryEntry>& entries)
{
  vesk_test::Payload p;
  p.U32(id).U8(kind).U16(total).U16(static_cast<std::uint16_t>(entries.size())).U32(firstIndex);
  for (const HistoryEntry& e : entries) {
    p.U32(e.id).U64(1000 + e.id).U64(2000 + e.id);
    p.U8(static_cast<std::uint8_t>(e.first.size())).U8(static_cast<std::uint8_t>(e.second.size()));
    p.Raw(reinterpret_cast<const std::uint8_t*>(e.first.data()), e.first.size());
    p.Raw(reinterpret_cast<const std::uint8_t*>(e.second.data()), e.second.size());
  }
  return p.bytes;
}

class AssignmentHistories : public TwoTaskClients {
protected:
  HistoryReceiver histories;
  HeadlessWindow window;

  void SetUp() override
  {
    TwoTaskClients::SetUp();
    if (HasFatalFailure())
      return;
    ASSERT_NE(window.Handle(), nullptr);
    b->RegisterInterest(&histories);
    b->RegisterInterest(window.Handle());
  }
  void TearDown() override
  {
    if (b) {
      b->LoseInterest(window.Handle());
      b->LoseInterest(&histories);
    }
    TwoTaskClients::TearDown();
  }
  std::int32_t B() { return static_cast<std::int32_t>(b->ClientId()); }
  // The wParams of the history messages posted to the window so far, waiting for `count`.
  std::vector<WPARAM> WindowKinds(std::size_t count)
  {
    std::vector<WPARAM> kinds;
    testsupport::WaitFor(
        [&] {
          for (WPARAM k : window.TakeParams(CVesk::WM_VESK_TASK_ASSIGNMENT_HISTORY))
            kinds.push_back(k);
          return kinds.size() >= count;
        },
        10s);
    return kinds;
  }
};

TEST_F(AssignmentHistories, ASetInPartsReachesReceiversWhileWindowsReadTheClientsCopy)
{
  server.SendTo(B(), 75, HistoryItem(42, 1, 2, 1, {{8, "ann", "day"}}));
  server.SendTo(B(), 75, HistoryItem(42, 3, 0, 0, {})); // another kind is ignored
  ASSERT_TRUE(server.Ping(B()));
  EXPECT_EQ(logB.Count(28), 0); // one entry of two so far
  server.SendTo(B(), 75, HistoryItem(42, 1, 2, 0, {{9, "bob", "night"}}));
  ASSERT_TRUE(testsupport::WaitFor([&] { return histories.Sets().size() == 1; }, 10s));
  ASSERT_TRUE(logB.WaitForIndex(28));
  const auto sets = histories.Sets();
  const CVeskAssignmentHistory& set = sets[0];
  EXPECT_EQ(set.GetId(), 42u);
  EXPECT_EQ(set.GetType(), VeskHistory_EntryFirst);
  ASSERT_EQ(set.Size(), 2u);
  EXPECT_EQ(set[0].firstId, 9u); // kind 1 pairs (entry id, history id)
  EXPECT_EQ(set[0].secondId, 42u);
  EXPECT_EQ(set[0].firstTime, 1009u);
  EXPECT_EQ(set[0].secondText, L"night");
  EXPECT_EQ(set[1].firstId, 8u);
  EXPECT_EQ(set[1].firstText, L"ann");
  EXPECT_EQ(logB.Of(28).back().lParam, 0);

  EXPECT_EQ(WindowKinds(1), std::vector<WPARAM>{1});
  {
    CVeskListsLock lock(b.get());
    const CVeskAssignmentHistory* copy = b->LastAssignmentHistory(1);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetId(), 42u);
    ASSERT_EQ(copy->Size(), 2u);
    EXPECT_EQ((*copy)[1].secondTime, 2008u);
    EXPECT_EQ(b->LastAssignmentHistory(2)->Size(), 0u);
    EXPECT_EQ(b->LastAssignmentHistory(0), nullptr);
    EXPECT_EQ(b->LastAssignmentHistory(3), nullptr);
  }

  server.SendTo(B(), 75, HistoryItem(7, 2, 1, 0, {{5, "", "x"}}));
  ASSERT_TRUE(logB.WaitForCount(28, 2));
  EXPECT_EQ(WindowKinds(1), std::vector<WPARAM>{2});
  CVeskListsLock lock(b.get());
  const CVeskAssignmentHistory* copy = b->LastAssignmentHistory(2);
  ASSERT_EQ(copy->Size(), 1u);
  EXPECT_EQ((*copy)[0].firstId, 7u); // kind 2 pairs (history id, entry id)
  EXPECT_EQ((*copy)[0].secondId, 5u);
  EXPECT_EQ(b->LastAssignmentHistory(1)->GetId(), 42u); // the other kind's copy stays
}

TEST_F(AssignmentHistories, ASetWaitsWhileTheHostHoldsTheListsLock)
{
  {
    CVeskListsLock lock(b.get());
    server.SendTo(B(), 75, HistoryItem(3, 1, 1, 0, {{1, "a", "b"}}));
    ASSERT_TRUE(server.Ping(B()));
    EXPECT_EQ(logB.Count(28), 0);
  }
  EXPECT_TRUE(testsupport::WaitFor([&] { return histories.Sets().size() == 1; }, 10s));
}

} // namespace
