// The site client's task view: areas as closed regions with their colours, the texts of the task
// tree, the assignment bookkeeping, regions of a task whose details came from the office, and the
// regions read on a machine thread while the user-interface thread fills the task tree.
#include "rigvane/site/SiteMachineClient.h"

#include "pemrin/QuantityUnits.h"
#include "platform/base/CodePage.h"
#include "platform/mfc/Afx.h"
#include "platform/mfc/CommonControls.h"
#include "testsupport/WaitFor.h"
#include "vesk/data/Tasks.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Checks the machine's client both as plain conversions, which need no connection, and against a
// scripted server with a second client playing the office. Task details go from the office through
// the server to the machine, where the tests wait until they are held whole before reading them as
// regions, current task or tree. Assignments are pushed by the server itself, and its record of
// received messages shows which details the machine asked for. The client is a single shared
// instance, so the fixture creates it before a test and destroys it afterwards.
constexpr std::uint16_t kTaskDetailsRequest = 65;

// The region type is passed as a plain number and cast, so that a test can compare the same number
// in the region made from the area.
qelv_vesk::CVeskArea Area(std::initializer_list<qelv_vesk::VeskPoint> points, std::uint32_t line,
                          std::uint32_t fill, std::uint32_t type)
{
  qelv_vesk::CVeskArea area;
  area.SetId(1);
  for (const auto& p : points)
    area.AddPoint(p);
  area.SetColors(line, fill);
  area.SetRegionTypeId(static_cast<qelv_vesk::TaskRegionTypeId>(type));
  return area;
}

TEST(SiteTaskRegion, AnAreaBecomesAClosedGridRegionWithItsColours)
{
  // Two points still make a closed region; x is the easting, y the northing.
  CSiteTaskRegion region =
      CSiteTaskRegion::FromArea(Area({{100.0, 200.0}, {110.0, 250.0}}, 0x00FF0000, 0x0000FF00, 3));
  // The region stays at two points: being closed is a property of its own and does not repeat the
  // first point at the end.
  ASSERT_EQ(region.GetSize(), 2);
  EXPECT_TRUE(region.IsClosed());
  EXPECT_EQ(region[0].Northing(), 200.0);
  EXPECT_EQ(region[0].Easting(), 100.0);
  EXPECT_EQ(region[1].Elevation(), 0.0);
  // Red and blue change places between the server's colours and the stored ones: 0x00FF0000
  // becomes 0x000000FF, while pure green looks the same either way.
  EXPECT_EQ(region.m_lineColor, 0x000000FFu);
  EXPECT_EQ(region.m_fillColor, 0x0000FF00u);
  EXPECT_EQ(static_cast<std::uint32_t>(region.m_regionType), 3u);
  // Copies must carry the colours and the closed mark along with the points, since regions are
  // handed about in vectors.
  const CSiteTaskRegion copy = region;
  EXPECT_EQ(copy.m_lineColor, region.m_lineColor);
  EXPECT_EQ(copy.GetSize(), 2);
  EXPECT_TRUE(copy.IsClosed());
  // A default region is white with an opaque-white fill mark.
  const CSiteTaskRegion none;
  EXPECT_EQ(none.m_lineColor, 0xFFFFFFu);
  EXPECT_EQ(none.m_fillColor, 0xFFFFFFFFu);

  struct Colour {
    std::uint32_t server;
    COLORREF stored;
  };
  // The lowest and third bytes are exchanged and the other two stay: 0x00123456 gives 0x00563412,
  // and in the last row the top byte 0xAB is kept while 01 moves up.
  const Colour colours[] = {{0x00FF0000, 0x000000FF},
                            {0x000000FF, 0x00FF0000},
                            {0x00123456, 0x00563412},
                            {0x00FFFFFF, 0x00FFFFFF},
                            {0xAB000001, 0xAB010000}};
  for (const Colour& c : colours)
    EXPECT_EQ(site_task::ColorFromServer(c.server), c.stored) << std::hex << c.server;
}

TEST(SiteTaskTexts, OffsetSignsAndWorkingDays)
{
  CQuantityUnits* units = CQuantityUnits::LocalInstance();
  ASSERT_NE(units, nullptr);
  struct Offset {
    double offset;
    const wchar_t* start;
  };
  // Only the beginning is given, because a unit may follow the number; the closing bracket is
  // checked apart. An offset of zero counts as positive and gets a plus sign.
  const Offset offsets[] = {{-0.25, L"Top (-0.25"}, {0.0, L"Top (+0.00"}, {0.5, L"Top (+0.50"}};
  units->SetVerticalDistance(static_cast<units_VerticalDistance>(0));
  for (const Offset& o : offsets) {
    const CString text = site_task::DesignSurfaceText(L"Top", o.offset, *units);
    EXPECT_EQ(text.Find(o.start), 0) << platform::ToUtf8(text);
    EXPECT_EQ(text.Right(1), CString(L")"));
  }
  struct Duration {
    std::uint32_t seconds;
    const wchar_t* text;
  };
  // A working day has 8 hours, or 28800 seconds, and unfinished hours are dropped. 90000 is 3 x
  // 28800 + 3600, so 3 days and 1 hour; 28799 is one second short of a day and gives 7 hours.
  const Duration durations[] = {{90000, L"Sched. duration : 3 days, 1 hours"},
                                {28799, L"Sched. duration : 0 days, 7 hours"},
                                {28800, L"Sched. duration : 1 days, 0 hours"},
                                {0, L"Sched. duration : 0 days, 0 hours"}};
  for (const Duration& d : durations)
    EXPECT_EQ(site_task::DurationText(d.seconds), CString(d.text));
  EXPECT_EQ(site_task::RegionsText(2), CString(L"Regions (2)"));
  const CString quantity = site_task::QuantityText(1234.4f, *units);
  EXPECT_EQ(quantity.Find(L"Est. quantity : "), 0) << platform::ToUtf8(quantity);
  // The label is 16 characters long and has a full stop of its own in "Est.", so the search for a
  // decimal point starts behind it.
  EXPECT_EQ(quantity.Mid(16).Find(L"."), -1) << platform::ToUtf8(quantity); // no decimals
  // The local instance is handed back through its own function, once the last text that needs it
  // has been made.
  CQuantityUnits::DestroyLocalInstance(units);
}

// The machine-side client and an office client on the scripted server.
class SiteTasks : public ::testing::Test {
protected:
  // Declared first and therefore destroyed last, after the logs and the office client that was
  // connected to it.
  vesk_test::SiteServer server;
  vesk_test::NotificationLog log, officeLog;
  CSiteMachineClient* client = nullptr;
  std::unique_ptr<qelv_vesk::CVesk> office;

  void SetUp() override
  {
    // An instance left by an earlier test would carry its state into this one, so the fixture
    // stops here if there is one.
    ASSERT_EQ(CSiteMachineClient::Instance(), nullptr);
    CSiteMachineClient::CreateInstance(vesk_test::FastClientSettings(), nullptr, L"unit-machine");
    client = CSiteMachineClient::Instance();
    ASSERT_NE(client, nullptr);
    client->RegisterInterest(&log);
    client->Connect(L"Dozer 4", L"Bulldozer", L"", L"127.0.0.1", server.Port());
    ASSERT_TRUE(log.WaitForIndex(1));
    office = vesk_test::ConnectedClient(server.Port(), L"office", L"Velmora office", officeLog);
    ASSERT_TRUE(office);
  }
  // Runs even when SetUp stopped half way, hence the null checks. The logs are members of the
  // fixture, so both clients must let go of them before they are destroyed.
  void TearDown() override
  {
    if (office)
      office->LoseInterest(&officeLog);
    office.reset();
    if (client)
      client->LoseInterest(&log);
    CSiteMachineClient::DestroyInstance();
  }
  // The office sends a task's details; they arrive at the machine.
  void SendTask(std::uint32_t id, std::vector<qelv_vesk::CVeskArea> areas, double offset = -0.5)
  {
    qelv_vesk::CVeskTaskDetail detail(id);
    detail.SetDesignSurface(L"Top");
    detail.SetSurfaceOffset(offset);
    detail.SetDuration(90000);
    detail.SetMaterialId(71);
    detail.SetTotalVolume(500.0f);
    for (const auto& area : areas)
      detail.Areas().push_back(area);
    ASSERT_EQ(office->TaskAddUpdate(detail), 0);
    // The details are held once they came whole: with every area (a detail can be held before
    // the last of its areas has come in).
    const std::size_t areaCount = areas.size();
    qelv_vesk::CVeskTaskDetail held;
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return client->TaskDetails(id, held) == 0 && held.Areas().size() == areaCount; }, 10s));
  }
  // The server assigns a task to the machine.
  bool Assign(std::uint32_t taskId)
  {
    // Counted before sending, so that only a notification that comes after it ends the wait: with
    // 2 already logged, the third one is waited for.
    const int before = log.Count(27);
    server.SendTo(static_cast<std::int32_t>(client->ClientId()), 72,
                  vesk_test::Payload().U32(taskId).U32(client->ClientId()).bytes);
    return log.WaitForCount(27, before + 1);
  }
  std::size_t DetailRequests(std::uint32_t taskId)
  {
    std::size_t count = 0;
    // Counts only requests from the machine's own connection, so the office client's traffic does
    // not disturb the number. The task id is the first four payload bytes, highest first: 0, 0, 0,
    // 77 is task 77. The size is tested before the bytes are read.
    for (const auto& r : server.Recorder().ReceivedItems())
      count += r.type == kTaskDetailsRequest && r.peerId == static_cast<std::int32_t>(client->ClientId()) &&
               r.payload.size() >= 4 &&
               (std::uint32_t(r.payload[0]) << 24 | r.payload[1] << 16 | r.payload[2] << 8 | r.payload[3]) ==
                   taskId;
    return count;
  }
};

TEST_F(SiteTasks, RegionsOfATaskWhoseDetailsAreNotHeldLeaveTheVectorAlone)
{
  // Two default regions serve as a mark: for task 0 and for details not held, the result is the
  // vector's present size and its contents stay.
  std::vector<CSiteTaskRegion> regions(2);
  EXPECT_EQ(client->MachineTaskRegions(0, regions), 2);
  EXPECT_EQ(client->MachineTaskRegions(77, regions), 2); // not held: asked for
  EXPECT_EQ(regions.size(), 2u);
  std::vector<CSiteTaskRegion> empty;
  EXPECT_EQ(client->MachineTaskRegions(77, empty), 0);
  // Both calls for task 77 asked the server, the one with the empty vector too. The requests
  // arrive some time later, so they are waited for.
  ASSERT_TRUE(testsupport::WaitFor([&] { return DetailRequests(77) >= 2; }, 10s));

  SendTask(42, {Area({{1, 2}, {3, 4}, {5, 6}}, 0x00FF0000, 0, 1), Area({{7, 8}}, 0, 0x000000FF, 2)});
  // Now the details are held and the vector is filled anew. The first region has three points
  // instead of none, and the second, made from a single point, is closed as well.
  EXPECT_EQ(client->MachineTaskRegions(42, regions), 2);
  ASSERT_EQ(regions.size(), 2u);
  EXPECT_EQ(regions[0].GetSize(), 3);
  EXPECT_EQ(regions[0].m_lineColor, 0x000000FFu);
  EXPECT_EQ(regions[1].m_fillColor, 0x00FF0000u);
  EXPECT_TRUE(regions[1].IsClosed());
}

TEST_F(SiteTasks, AnAssignmentIsNewOnlyOnceAndAlwaysAsksForTheDetails)
{
  struct Step {
    DWORD task;
    bool result;
    DWORD last;
  };
  // The result is true when the task is neither 0 nor the one assigned last. Task 0 gives false
  // but is still remembered, which is why task 6 counts as new again in the last step.
  const Step steps[] = {{5, true, 5}, {5, false, 5}, {6, true, 6}, {0, false, 0}, {6, true, 6}};
  for (const Step& s : steps) {
    EXPECT_EQ(client->OnTaskAssignment(s.task), s.result) << s.task;
    EXPECT_EQ(client->LastAssignedTask(), s.last);
  }
  // Two requests for task 5 although its second assignment was no news: asking does not depend on
  // the result. Task 0 is never asked for.
  ASSERT_TRUE(testsupport::WaitFor([&] { return DetailRequests(5) == 2 && DetailRequests(6) == 2; }, 10s));
  EXPECT_EQ(DetailRequests(0), 0u);
}

TEST_F(SiteTasks, TheAssignedTasksDetailsBecomeTheCurrentTask)
{
  // The result is true in all the cases of this test, so what an update did can be seen only from
  // the current task's id.
  EXPECT_TRUE(client->OnTaskDetailsUpdated(42)); // not held: nothing changes
  EXPECT_EQ(client->CurrentTaskDetail().GetId(), 0u);
  SendTask(42, {Area({{1, 2}, {3, 4}}, 0, 0, 1)});
  SendTask(43, {});
  // No task begun: the current task stays empty.
  EXPECT_TRUE(client->OnTaskDetailsUpdated(42));
  EXPECT_EQ(client->CurrentTaskDetail().GetId(), 0u);
  ASSERT_TRUE(Assign(42));
  EXPECT_EQ(client->MachineTaskId(), 42u);
  EXPECT_TRUE(client->OnTaskDetailsUpdated(43)); // another task's details
  // Neither the assignment by itself nor an update for another task fills the current task; it
  // takes an update for the assigned one.
  EXPECT_EQ(client->CurrentTaskDetail().GetId(), 0u);
  EXPECT_TRUE(client->OnTaskDetailsUpdated(42));
  EXPECT_EQ(client->CurrentTaskDetail().GetId(), 42u);
  EXPECT_EQ(client->CurrentTaskDetail().Areas().size(), 1u);
  // A reconnection forgets it; so does an update once no task is assigned.
  client->OnServerConnected();
  EXPECT_EQ(client->CurrentTaskDetail().GetId(), 0u);
  EXPECT_TRUE(client->OnTaskDetailsUpdated(42));
  // The assignment outlives the reconnection, so one update is enough to bring the current task
  // back.
  EXPECT_EQ(client->CurrentTaskDetail().GetId(), 42u);
  ASSERT_TRUE(Assign(0));
  // The update is for a task that was never current: with nothing assigned, any held id would be
  // out of date and the current task is emptied.
  EXPECT_TRUE(client->OnTaskDetailsUpdated(43));
  EXPECT_EQ(client->CurrentTaskDetail().GetId(), 0u);
}

// A headless tree control of the site task dialog's first page.
class TaskTree {
public:
  bool Create()
  {
    // The tree is created only if its parent was, since it needs the parent's window. Neither is
    // ever shown, which filling and reading the tree do not need.
    return m_parent.CreateEx(0, nullptr, L"tasks", WS_POPUP, 0, 0, 300, 400, nullptr, nullptr) &&
           m_tree.Create(TVS_HASBUTTONS | TVS_HASLINES, CRect(0, 0, 300, 400), &m_parent, 1);
  }
  CTreeCtrl& Tree() { return m_tree; }
  ~TaskTree()
  {
    // The child goes before its parent, as destroying the parent would take the child's window
    // with it.
    m_tree.DestroyWindow();
    m_parent.DestroyWindow();
  }

private:
  CWnd m_parent;
  CTreeCtrl m_tree;
};

TEST_F(SiteTasks, TheTreeStartsOverFromTheTaskList)
{
  // The scripted server keeps no task list: the tree holds only what the client's list holds.
  SendTask(42, {Area({{1, 2}, {3, 4}}, 0, 0, 1)});
  ASSERT_TRUE(Assign(42));
  EXPECT_EQ(client->MachineTaskDescription(), CString()); // assigned, but not in the list
  TaskTree window;
  ASSERT_TRUE(window.Create());
  // A line that belongs to no task shows whether filling really begins by emptying the tree.
  window.Tree().InsertItem(L"left over");
  HTREEITEM kept = window.Tree().GetRootItem();
  // Preset to a known handle, so that a changed value would be noticed. The line behind it is
  // deleted by the fill, and from then on the handle is only compared, not used.
  HTREEITEM assigned = kept;
  EXPECT_EQ(client->GetMachineTaskTree(&window.Tree(), assigned), 1);
  EXPECT_EQ(window.Tree().GetRootItem(), nullptr);
  EXPECT_EQ(assigned, kept); // not among the tasks: left alone
  // A call without a tree is allowed and gives the same result.
  EXPECT_EQ(client->GetMachineTaskTree(nullptr, assigned), 1);
}

TEST_F(SiteTasks, AMachineThreadReadsRegionsWhileTheTreeFills)
{
  SendTask(42, {Area({{1, 2}, {3, 4}, {5, 6}}, 0x00FF0000, 0, 1)});
  TaskTree window;
  ASSERT_TRUE(window.Create());
  std::atomic<bool> stop{false};
  std::atomic<int> passes{0};
  std::atomic<bool> wrong{false};
  // The thread only notes a mismatch in an atomic flag; the expectation is checked on the test's
  // thread after the join.
  std::thread machine([&] {
    std::vector<CSiteTaskRegion> regions;
    while (!stop.load()) {
      // The colour is read only when the count was 1, so an empty vector is not indexed.
      if (client->MachineTaskRegions(42, regions) != 1 || regions[0].m_lineColor != 0x000000FFu)
        wrong = true;
      passes.fetch_add(1);
    }
  });
  for (int fill = 0; fill < 20; ++fill) {
    HTREEITEM assigned = nullptr;
    client->GetMachineTaskTree(&window.Tree(), assigned);
    // The update copies the task's details as the current task, or clears it, so the reader also
    // runs beside changes to the client's task data and not only beside the tree.
    client->OnTaskDetailsUpdated(42);
  }
  // Twenty fills may be over before the reader has got going; more than 20 passes make sure it has
  // really read.
  ASSERT_TRUE(testsupport::WaitFor([&] { return passes.load() > 20; }, 10s));
  stop = true;
  machine.join();
  EXPECT_FALSE(wrong.load());
}

} // namespace
