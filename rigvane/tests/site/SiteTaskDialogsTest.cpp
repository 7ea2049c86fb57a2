// The site task dialog on a headless screen with real clicks, over the task list and task details
// the scripted site server and an office client give: the assigned task picked at opening, the
// assign button's questions and what it sends, the status page's texts, progress and rate
// requests to a recording rate query (rates also answered from another thread), and the map
// page's view of the project or of the task's areas.
#include "rigvane/site/SiteTaskMainDlg.h"
#include "rigvane/site/SiteTaskMapDlg.h"
#include "rigvane/site/SiteTaskStatusDlg.h"
#include "rigvane/site/SiteTaskTreePages.h"
#include "rigvane/tests/site/SiteDialogsTestSupport.h"
#include "tessam/controls/TimeLineGraphButton.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <mutex>
#include <thread>

namespace {

using namespace sitedlgtest;

// Plays the operator against a real dialog whose client is fed beforehand: a test sends task
// details, sometimes assigns a task, builds the dialog, then clicks or switches tabs and reads
// back window texts, graph counts and map values. Message boxes are answered from the fixture's
// `answer` and collected in `boxes`, so the answer must be set before the press. Window messages
// are pumped before results that the UI thread produces are read. Two rate queries take the
// program's place, one that only records and one that answers inside the request, and both must
// outlive the dialog that registers with them.
constexpr std::uint32_t kNow = 1800000000; // seconds since 1970

// What the dialog asked of the program's rate query.
class RecordingRateQuery : public TaskVolumeRateQuery {
public:
  // The defaulted comparison goes member by member, which lets a test compare one request or a
  // whole vector of them in a single expectation.
  struct Request {
    std::uint32_t start, end, buckets;
    bool operator==(const Request&) const = default;
  };
  void SetTaskId(std::uint32_t id) override { taskId = id; }
  void SetMachineId(std::uint32_t id) override { machineId = id; }
  void SetReceiver(Receiver* r) override { receiver = r; }
  // Nothing is answered here; a test that wants rates on the graph calls `receiver->OnRates`
  // itself, at the moment and on the thread it chooses.
  void RequestRates(std::uint32_t start, std::uint32_t end, std::uint32_t buckets) override
  {
    requests.push_back({start, end, buckets});
  }
  std::uint32_t taskId = 0, machineId = 0;
  // Borrowed from the dialog's status page, which sets it on opening and must clear it before the
  // page is destroyed.
  Receiver* receiver = nullptr;
  std::vector<Request> requests;
};

// Points are given as easting, then northing, so {500, 700} lies at north 700, east 500. The id is
// 1 in each area made here, also when one task gets two of them. The default line colour is in the
// server's byte order, which the client turns round.
qelv_vesk::CVeskArea Area(std::initializer_list<qelv_vesk::VeskPoint> points, std::uint32_t line = 0x00FF0000)
{
  qelv_vesk::CVeskArea area;
  area.SetId(1);
  for (const auto& p : points)
    area.AddPoint(p);
  area.SetColors(line, 0);
  return area;
}

// The total volume of 500 is what the status page's moved text is worked out from, so changing it
// here changes the texts expected there.
qelv_vesk::CVeskTaskDetail Detail(std::uint32_t id, std::vector<qelv_vesk::CVeskArea> areas = {})
{
  qelv_vesk::CVeskTaskDetail detail(id);
  detail.SetDesignSurface(L"Top");
  detail.SetDuration(90000);
  detail.SetTotalVolume(500.0f);
  for (const auto& area : areas)
    detail.Areas().push_back(area);
  return detail;
}

class SiteTaskDialog : public SiteDialogsFixture {
protected:
  // Only tasks 5 and 6 are in the list. Tasks with other ids in the tests below are known to the
  // client through their details alone, and are picked by SetPickedTask rather than by a click in
  // the tree.
  void SetUp() override
  {
    SiteDialogsFixture::SetUp();
    SetLists({}, {{5, "Trench north"}, {6, "Pad east"}});
    Connect();
  }
  // A failed ASSERT leaves only this helper, not the test that called it. The pump at the end lets
  // messages posted during opening be handled before anything is read.
  void Open(CSiteTaskMainDlg& dlg)
  {
    ASSERT_TRUE(dlg.Create());
    dlg.ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }
  // A missing button, or one without a window, gives an empty text, so the caller's comparison
  // fails with a readable message instead of a crash.
  static std::wstring ButtonText(VU21BitmapButton* button)
  {
    CString text;
    if (button && button->m_hWnd)
      button->GetWindowText(text);
    return text.GetString();
  }
  static std::wstring Title(CSiteTaskMainDlg& dlg) { return ButtonText(dlg.TitleButton()); }
  static bool AssignShown(CSiteTaskMainDlg& dlg)
  {
    return dlg.AssignButton() && dlg.AssignButton()->m_hWnd && dlg.AssignButton()->IsWindowVisible();
  }
  // A real click on a line of the task tree.
  static void ClickLine(CSiteTaskMainDlg& dlg, HTREEITEM item)
  {
    // The item is scrolled into view first because a tree control gives no rectangle for an item
    // that is not visible.
    CTreeCtrl& tree = dlg.DetailsPage()->Tree();
    tree.EnsureVisible(item);
    dlgtest::Pump();
    RECT r{};
    // TVM_GETITEMRECT takes the item's handle from the first bytes of the very rectangle it then
    // fills, so the handle has to be copied in before the message is sent.
    std::memcpy(&r, &item, sizeof item);
    // TRUE asks for the rectangle of the text alone. The click 4 pixels inside its left edge
    // therefore lands on the label and not on the expand button beside it.
    ASSERT_TRUE(tree.SendMessage(TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
    dlgtest::Click(tree.m_hWnd, r.left + 4, (r.top + r.bottom) / 2);
  }
  // Walks the top level only, where a line's item data is its task id; child lines are not looked
  // at. Gives null when no top line carries the id.
  static HTREEITEM TaskItem(CSiteTaskMainDlg& dlg, DWORD task)
  {
    CTreeCtrl& tree = dlg.DetailsPage()->Tree();
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item))
      if (tree.GetItemData(item) == task)
        return item;
    return nullptr;
  }
  void PressAssign(CSiteTaskMainDlg& dlg) { ClickWindow(dlg.AssignButton()); }
};

TEST_F(SiteTaskDialog, OpensOnTheAssignedTaskAndDeselectingItSendsTaskZeroAfterConfirming)
{
  SendTask(Detail(5));
  SendTask(Detail(6));
  // The assignment has to be in place before the dialog is opened, since opening is when the
  // assigned task gets picked.
  Assign(5);
  CSiteTaskMainDlg dlg(client, nullptr, nullptr, nullptr);
  Open(dlg);
  EXPECT_EQ(Title(dlg), L"Trench north");
  // This is the dialog window's own text, not the title button's: it still reads as if nothing
  // were assigned while the button already names task 5.
  EXPECT_EQ(Text(dlg.m_hWnd), L"No task assigned");
  CTreeCtrl& tree = dlg.DetailsPage()->Tree();
  HTREEITEM assigned = TaskItem(dlg, 5);
  ASSERT_NE(assigned, nullptr);
  EXPECT_EQ(tree.GetSelectedItem(), assigned);
  // The reply holds the state bits picked out by the mask, so anything but 0 means the task's line
  // is expanded.
  EXPECT_NE(tree.SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(assigned), TVIS_EXPANDED), 0);
  EXPECT_EQ(dlg.PickedTask(), 5u);
  EXPECT_TRUE(AssignShown(dlg));
  EXPECT_EQ(ButtonText(dlg.AssignButton()), L"Deselect task");
  EXPECT_EQ(dlg.Tabs().GetItemCount(), 3) << "the list page has no tab";

  answer = IDOK;
  PressAssign(dlg);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Press OK to confirm that you want to stop this task.");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION));
  // The assignment travels over the connection and reaches the server some time after the click
  // has returned, hence the wait.
  ASSERT_TRUE(testsupport::WaitFor([&] { return !AssignmentsSent().empty(); }, 10s));
  // Pairs are task id, then machine id. Stopping is sent as an assignment of task 0 to the own
  // machine, and comparing the whole list shows it was sent once.
  EXPECT_EQ(AssignmentsSent(), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, kOwnMachineId}}));
  EXPECT_EQ(Title(dlg), L"No task assigned");
  EXPECT_EQ(ButtonText(dlg.AssignButton()), L"Select task");
  Close(dlg);
}

TEST_F(SiteTaskDialog, ACancelledQuestionSendsNothingAndAConfirmedOneStartsTheTask)
{
  SendTask(Detail(5));
  SendTask(Detail(6));
  Assign(5);
  CSiteTaskMainDlg dlg(client, nullptr, nullptr, nullptr);
  Open(dlg);
  // Task 5 is the running one, so its question is about stopping; task 6 is another one, so its
  // question is about changing over. The button's caption follows the picked task in the same way.
  const struct {
    DWORD task;
    const wchar_t* question;
    const wchar_t* button;
  } cancels[] = {
      {5, L"Press OK to confirm that you want to stop this task.", L"Deselect task"},
      {6, L"This will change your current task and associated surface model etc! Press OK to continue...",
       L"Select task"},
  };
  answer = IDCANCEL;
  for (const auto& c : cancels) {
    // Emptied for each round, so that a size of 1 afterwards means one question for this press and
    // not one left from the round before.
    boxes.clear();
    ClickLine(dlg, TaskItem(dlg, c.task));
    EXPECT_EQ(dlg.PickedTask(), c.task);
    PressAssign(dlg);
    ASSERT_EQ(boxes.size(), 1u) << c.task;
    EXPECT_EQ(boxes[0].text, c.question);
    EXPECT_EQ(Title(dlg), L"Trench north");
    EXPECT_EQ(ButtonText(dlg.AssignButton()), c.button);
  }
  // A child line of the other task (its surface line) picks that task too; OK starts it.
  CTreeCtrl& tree = dlg.DetailsPage()->Tree();
  HTREEITEM pad = TaskItem(dlg, 6);
  tree.Expand(pad, TVE_EXPAND);
  ClickLine(dlg, tree.GetChildItem(pad));
  EXPECT_EQ(dlg.PickedTask(), 6u);
  EXPECT_EQ(ButtonText(dlg.AssignButton()), L"Select task");
  answer = IDOK;
  PressAssign(dlg);
  ASSERT_TRUE(testsupport::WaitFor([&] { return !AssignmentsSent().empty(); }, 10s));
  EXPECT_EQ(AssignmentsSent(), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{6, kOwnMachineId}}))
      << "the cancelled questions sent nothing";
  EXPECT_EQ(Title(dlg), L"Pad east");
  EXPECT_EQ(ButtonText(dlg.AssignButton()), L"Deselect task");
  qelv_vesk::CVeskTaskDetail held;
  // The start is looked up in the client's held copy of the details, which was sent without a
  // status, so the change must come from the dialog's confirmed press.
  ASSERT_EQ(client->TaskDetails(6, held), 0);
  EXPECT_EQ(static_cast<std::uint32_t>(held.GetStatus()), 1u) << "started";
  Close(dlg);
}

TEST_F(SiteTaskDialog, GraphClicksWalkTheRangesAndAskForTheWholeRangeEachTime)
{
  qelv_vesk::CVeskTaskDetail detail = Detail(5);
  detail.SetPercentComplete(42.5f);
  detail.SetScheduledPercentComplete(60.4f);
  SendTask(detail);
  RecordingRateQuery query;
  // Held by pointer so that the dialog can be destroyed in the middle of the test while the query
  // is still there to be asked about its receiver.
  auto owned = std::make_unique<CSiteTaskMainDlg>(client, nullptr, &query, nullptr);
  CSiteTaskMainDlg& dlg = *owned;
  Open(dlg);
  EXPECT_EQ(query.receiver, dlg.StatusPage());
  CSiteTaskStatusDlg& status = *dlg.StatusPage();
  // Set before the status tab comes forward, so that requests made from then on end at kNow and
  // can be compared exactly.
  status.SetClock([] { return kNow; });
  dlg.SetPickedTask(5);
  dlg.Tabs().SetActiveTab(1);
  dlgtest::Pump();
  EXPECT_EQ(query.taskId, 5u);
  EXPECT_EQ(query.machineId, kOwnMachineId);
  // The site protocol carries no reservations: no target for this machine, no target line.
  EXPECT_EQ(status.TargetRate(), 0);
  EXPECT_EQ(status.Graph()->SampleCount(L"Target"), 0);
  EXPECT_EQ(Text(Item(status, CSiteTaskStatusDlg::kRangeLabel)), L"Machine\r\nrate\r\n(1 hour):");

  // The rows depend on their order: the page starts at one hour and a click moves it one step on,
  // to 4 hours, to 24 hours, and round to 1 hour again.
  const struct {
    std::uint32_t range;
    const wchar_t* label;
  } clicks[] = {{14400, L"Machine\r\nrate\r\n(4 hours):"},
                {86400, L"Machine\r\nrate\r\n(24 hours):"},
                {3600, L"Machine\r\nrate\r\n(1 hour):"}};
  for (const auto& c : clicks) {
    query.requests.clear();
    ClickWindow(status.Graph());
    ASSERT_FALSE(query.requests.empty()) << c.range;
    // One bucket covers 15 seconds, so the ranges ask for 14400 / 15 = 960, 86400 / 15 = 5760 and
    // 3600 / 15 = 240 buckets. Only the first request is compared, because a timer may add its own
    // after the click's.
    EXPECT_EQ(query.requests.front(), (RecordingRateQuery::Request{kNow - c.range, kNow, c.range / 15}));
    EXPECT_EQ(status.RangeSeconds(), c.range);
    EXPECT_EQ(Text(Item(status, CSiteTaskStatusDlg::kRangeLabel)), c.label);
  }
  // The period's timer asks for one bucket and sets the progress bars.
  query.requests.clear();
  // Sending the timer message runs the handler at once, so the test need not wait out a period.
  // The list was emptied just before, and one request for the last 15 seconds is all it may hold.
  status.SendMessage(WM_TIMER, CSiteTaskStatusDlg::kQueryTimer);
  EXPECT_EQ(query.requests, (std::vector<RecordingRateQuery::Request>{{kNow - 15, kNow, 1}}));
  // The bars take whole numbers, rounded to the nearest: 42.5 becomes 43 and 60.4 becomes 60.
  EXPECT_EQ(::SendMessageW(Item(status, CSiteTaskStatusDlg::kProgress), PBM_GETPOS, 0, 0), 43);
  EXPECT_EQ(::SendMessageW(Item(status, CSiteTaskStatusDlg::kScheduled), PBM_GETPOS, 0, 0), 60);

  // Rates answered on the query's thread become "Actual" points beside the current target (0).
  const std::int32_t targets = status.Graph()->SampleCount(L"Target");
  std::thread answering([&] { query.receiver->OnRates({10.4, 20.6}); });
  // Joining blocks the UI thread, so OnRates has to return without needing that thread; a page
  // that sent it a message and waited would hang here. The points are there only after the pump
  // that follows.
  answering.join();
  dlgtest::Pump();
  EXPECT_EQ(status.Graph()->SampleCount(L"Actual"), 2);
  EXPECT_EQ(status.Graph()->SampleCount(L"Target"), targets + 2);
  Close(dlg);
  // The page is destroyed while `query` still exists, as the detaching writes to the query's
  // receiver.
  owned.reset();
  EXPECT_EQ(query.receiver, nullptr) << "the page detaches itself before it goes";
}

// A rate query that answers before RequestRates returns: on the asking thread, or on its own
// thread while the asker waits (bounded) for the answer to be taken. An answer that was not taken
// in time is joined after the request returned, so a page that blocks it fails the test, not hangs.
class AnsweringRateQuery : public RecordingRateQuery {
public:
  bool onOwnThread = false;
  // Goes false at the first answer not taken in time and stays so, since RequestRates only ever
  // combines it with its old value.
  bool answerTaken = true;
  // A std::thread that is destroyed while still joinable ends the program, so answers still
  // running are waited for first.
  ~AnsweringRateQuery() override { JoinAnswers(); }
  // Call it after the request has returned, from the thread that makes the requests. The list is
  // emptied, so a second call with no new answers does nothing.
  void JoinAnswers()
  {
    for (std::thread& answer : m_answers)
      answer.join();
    m_answers.clear();
  }
  void RequestRates(std::uint32_t start, std::uint32_t end, std::uint32_t buckets) override
  {
    // Recorded before the receiver is looked at, so the request is counted even when there is
    // nobody to answer.
    RecordingRateQuery::RequestRates(start, end, buckets);
    if (!receiver)
      return;
    if (!onOwnThread) {
      receiver->OnRates({7.6});
      return;
    }
    // Shared between this call and the answering thread: when the wait below runs out, the call
    // returns first and the thread must still find the lock and the flag alive.
    auto taken = std::make_shared<Taken>();
    m_answers.emplace_back([taken, to = receiver] {
      to->OnRates({7.6});
      std::lock_guard<std::mutex> guard(taken->lock);
      taken->done = true;
      taken->changed.notify_one();
    });
    std::unique_lock<std::mutex> guard(taken->lock);
    // The condition is tested before waiting, so an answer that was quicker than the asker is not
    // missed, and a spurious wake-up does not count as one. After a first failure the wait is
    // skipped, which keeps later requests from costing 5 seconds each.
    answerTaken = answerTaken && taken->changed.wait_for(guard, std::chrono::seconds(5), [&] { return taken->done; });
  }

private:
  struct Taken {
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
  };
  std::vector<std::thread> m_answers;
};

TEST_F(SiteTaskDialog, ARateQueryAnsweringInsideTheRequestIsDrawnWithoutBlocking)
{
  SendTask(Detail(5));
  for (const bool ownThread : {true, false}) {
    AnsweringRateQuery query;
    query.onOwnThread = ownThread;
    // Declared after the query and so destroyed before it, which leaves the page a live query to
    // detach from.
    CSiteTaskMainDlg dlg(client, nullptr, &query, nullptr);
    Open(dlg);
    CSiteTaskStatusDlg& status = *dlg.StatusPage();
    status.SetClock([] { return kNow; });
    dlg.SetPickedTask(5);
    dlg.Tabs().SetActiveTab(1);
    // Late answers are brought to an end before the flag is checked, so a failure here does not
    // leave a thread calling into the page.
    query.JoinAnswers();
    ASSERT_TRUE(query.answerTaken) << "the answer waited for the page's lock";
    // Each request (activation, click, timers) answered one bucket, drawn on the UI thread; a
    // click starts the graph's range afresh.
    std::size_t before = 0;
    // Compares the graph with the requests made since `before`, which is read anew at each call.
    // With 3 requests before the click and 1 made by it, the graph must show 1 point afterwards,
    // not 4. Pumping is part of the condition because the points are drawn by the UI thread's
    // messages.
    const auto drawn = [&] {
      dlgtest::Pump();
      return status.Graph()->SampleCount(L"Actual") == static_cast<std::int32_t>(query.requests.size() - before);
    };
    EXPECT_TRUE(testsupport::WaitFor(drawn, std::chrono::seconds(5))) << ownThread;
    // Taken before the click, since the click's own request has to be among those counted
    // afterwards.
    before = query.requests.size();
    ClickWindow(status.Graph());
    query.JoinAnswers();
    ASSERT_TRUE(query.answerTaken) << "the answer waited for the page's lock";
    // Without a new request the condition below could be met by 0 points for 0 requests.
    EXPECT_GT(query.requests.size(), before) << ownThread;
    EXPECT_TRUE(testsupport::WaitFor(drawn, std::chrono::seconds(5))) << ownThread;
    EXPECT_GE(status.Graph()->SampleCount(L"Actual"), 1) << ownThread;
    EXPECT_EQ(status.Graph()->SampleCount(L"Target"), status.Graph()->SampleCount(L"Actual")) << ownThread;
    Close(dlg);
    query.JoinAnswers();
  }
}

TEST_F(SiteTaskDialog, TheStatusPageShowsTheTaskStateWithoutARateQuery)
{
  // Status 9 has no text of its own and shows as a question mark. The started task stays last,
  // because the check after the loop relies on its text still being on the page.
  const struct {
    std::uint32_t id;
    std::uint32_t status;
    const wchar_t* text;
  } cases[] = {{5, 0, L"Task not started"}, {6, 2, L"Task suspended"}, {7, 3, L"Task completed"}, {8, 9, L"?"},
               {9, 1, nullptr} /* started: the start in local time, below */};
  constexpr std::uint64_t kStartMs = 1700000000000ull;
  for (const auto& c : cases) {
    qelv_vesk::CVeskTaskDetail detail = Detail(c.id);
    detail.SetStatus(static_cast<qelv_vesk::CVeskTaskDetail::TaskStatus>(c.status));
    detail.SetActualUtcStartDate(kStartMs);
    detail.SetPercentComplete(50.0f);
    SendTask(detail);
  }
  // The unit is fixed before the page is shown, as the moved text is expected in cubic metres.
  CQuantityUnits::Instance()->SetVolume(volume_CubicMeters);
  CSiteTaskMainDlg dlg(client, nullptr, nullptr, nullptr);
  Open(dlg);
  CSiteTaskStatusDlg& status = *dlg.StatusPage();
  for (const auto& c : cases) {
    dlg.SetPickedTask(c.id);
    dlg.Tabs().SetActiveTab(1);
    dlgtest::Pump();
    const std::wstring shown = Text(Item(status, CSiteTaskStatusDlg::kStatus));
    if (c.text) {
      EXPECT_EQ(shown, c.text) << c.id;
    } else {
      const std::time_t start = static_cast<std::time_t>(kStartMs / 1000);
      std::tm local{};
      localtime_r(&start, &local);
      wchar_t date[64] = {};
      std::wcsftime(date, 64, L"%x", &local);
      // Position 0 means the text begins with the date. The time of day behind it is not compared,
      // and the date is formatted here by the same locale rules as `%x` gives.
      EXPECT_EQ(shown.find(std::wstring(L"Started ") + date + L" "), 0u) << CStringA(shown.c_str()).GetString();
    }
    const std::wstring moved = Text(Item(status, CSiteTaskStatusDlg::kMoved));
    // Worked out from the details: 50 percent of 500 is 250.
    EXPECT_EQ(moved, L"Moved 250m\u00b3 of 500m\u00b3");
    // Going back to the first tab makes the next switch to the status tab a real change, on which
    // the page reads the newly picked task.
    dlg.Tabs().SetActiveTab(0);
  }
  // A task whose details are not held leaves the texts as they were.
  dlg.Tabs().SetActiveTab(1);
  const std::wstring before = Text(Item(status, CSiteTaskStatusDlg::kStatus));
  dlg.Tabs().SetActiveTab(0);
  dlg.SetPickedTask(77);
  dlg.Tabs().SetActiveTab(1);
  EXPECT_EQ(Text(Item(status, CSiteTaskStatusDlg::kStatus)), before);
  EXPECT_EQ(before.find(L"Started "), 0u);
  Close(dlg);
}

TEST_F(SiteTaskDialog, TheMapShowsTheProjectWithoutAreasAndFitsTheAreasWhenThereAreSome)
{
  SendTask(Detail(5, {Area({{500.0, 700.0}})}));
  SendTask(Detail(6));
  SendTask(Detail(7, {Area({{100.0, 200.0}, {160.0, 220.0}}), Area({{120.0, 180.0}, {140.0, 190.0}}, 0x000000FF)}));
  CQJ3File project;
  const std::uint16_t layer = project.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  project.SetLayerState(layer, qjfile_LayerVisible);
  const std::uint16_t line = project.CreateNewPLine(layer, 0, 0, 0);
  // Northing comes first here, unlike in Area. The line runs from 100 to 140 north and from 200 to
  // 260 east, which makes the centre 120, 230 and the extent 40 by 60.
  project.AddPLineVertex(layer, line, geo_nee{100, 200, 0}, 0);
  project.AddPLineVertex(layer, line, geo_nee{140, 260, 0}, 0);
  CSiteTaskMainDlg dlg(client, &project, nullptr, nullptr);
  Open(dlg);
  CSiteTaskMapDlg& map = *dlg.MapPage();
  CRect window;
  map.Plan().GetClientRect(&window);
  ASSERT_GT(window.Width(), 0);
  // The extent fills nine tenths of the tighter window direction. Task 7's two areas together span
  // 180 to 220 north and 100 to 160 east, so the centre is 200, 130 and the extent again 40 by 60.
  // Task 5's single point has no extent to divide by and gets the fixed scale 90.
  const struct {
    DWORD task;
    double north, east, scale;
    std::size_t regions;
  } cases[] = {
      {6, 120, 230, 0.9 * std::min(window.Height() / 40.0, window.Width() / 60.0), 0}, // the project
      {5, 700, 500, 90, 1},                                                            // one point
      {7, 200, 130, 0.9 * std::min(window.Height() / 40.0, window.Width() / 60.0), 2},  // both areas
  };
  for (const auto& c : cases) {
    dlg.SetPickedTask(c.task);
    dlg.Tabs().SetActiveTab(2);
    dlgtest::Pump();
    EXPECT_DOUBLE_EQ(map.CentreNorth(), c.north) << c.task;
    EXPECT_DOUBLE_EQ(map.CentreEast(), c.east) << c.task;
    EXPECT_DOUBLE_EQ(map.Scale(), c.scale) << c.task;
    EXPECT_EQ(map.DrawFlags(), 0x0000800020020010ull);
    ASSERT_EQ(map.Regions().size(), c.regions) << c.task;
    for (const CPlanWndRegion& region : map.Regions())
      EXPECT_EQ(const_cast<CPlanWndRegion&>(region).LineWidth(), 5);
    dlg.Tabs().SetActiveTab(0);
  }
  // Task 7 was the last row, and its regions are still held after its tab was left.
  ASSERT_EQ(map.Regions().size(), 2u);
  // The second area's line colour 0x000000FF comes out with its lowest and third bytes exchanged.
  EXPECT_EQ(const_cast<CPlanWndRegion&>(map.Regions()[1]).LineColor(), 0x00FF0000u);
  // Zooming multiplies and divides the page's own scale by 1.5.
  dlg.Tabs().SetActiveTab(2);
  // Read only after the map tab is active again, so the zoom steps are measured from the scale the
  // page then has.
  const double fitted = map.Scale();
  ClickWindow(map.GetDlgItem(CSiteTaskMapDlg::kZoomIn));
  EXPECT_DOUBLE_EQ(map.Scale(), fitted * 1.5);
  ClickWindow(map.GetDlgItem(CSiteTaskMapDlg::kZoomOut));
  EXPECT_DOUBLE_EQ(map.Scale(), fitted);
  Close(dlg);
}

} // namespace
