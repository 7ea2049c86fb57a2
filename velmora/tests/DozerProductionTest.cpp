// The dozer production analysis: the motion classification of a period's positions, periods and
// their boundaries, the share of a grid's change among the dozers, result names, the production
// grids taken from the project, the views told of progress and changed cells, a whole run over a
// flat grid, and the worker's start, cancel, end and teardown.
#include "velmora/production/DozerProduction.h"

#include "dovrel/implement/Implement.h"
#include "platform/gui/WinUser.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/WinThread.h"
#include "project/QJ3File.h"
#include "rigvane/graders/MiningDozer.h"
#include "rigvane/machine/VirtualMachine.h"
#include "testsupport/ModalScript.h"
#include "velmora/AppSettings.h"
#include "velmora/ProgressBar.h"
#include "velmora/dialogs/MineInfo.h"
#include "velmora/dialogs/QueryAction.h"
#include "velmora/production/DozerPushGrid.h"
#include "velmora/resources/DozerProductionResource.h"
#include "velmora/resources/PlanViewLifecycleResource.h"
#include "velmora/tests/QJ3DocTestSupport.h"

#include "PushGridFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <numbers>

namespace platform::gui {
// Declared by hand here, so the signature has to match the definition it links to. Both fixtures
// below call it before they create their own windows.
void UseHeadlessDisplay(int width, int height);
}

namespace dozerproductiontest {

using namespace dozerflag;
using dozerproduction::ClassifyPositions;

// Builds one loaded position. The default machine 7 matches the list {7} that the single-machine
// tests pass to ClassifyPositions, and the default status is a valid position. The loaded
// coordinates start equal to the working ones, so a test that later changes easting alone leaves
// loadedEasting behind.
tDozerData Position(std::int64_t time, double east, double north, std::uint32_t flags = 0,
                    std::uint32_t status = kPositionValid, int machine = 7)
{
  tDozerData r;
  r.machineId = machine;
  r.time = time;
  r.easting = r.loadedEasting = east;
  r.northing = r.loadedNorthing = north;
  r.elevation = r.loadedElevation = 100.0;
  r.flags = flags;
  r.statusBits = status;
  return r;
}

// ----- Classification -----

struct StepCase {
  const char* what;
  tDozerData previous;
  tDozerData current;
  // The longest step in milliseconds that still counts as continuous: a step equal to it passes,
  // one millisecond more is a gap.
  std::int64_t gapLimit;
  std::uint32_t expected; // the flags of the second position
  // The value ClassifyPositions must return, the number of moves. With two positions it is 0 or 1,
  // as the first has nothing before it to move from.
  int moved;
};

TEST(DozerProductionClassify, SecondPositionFlagsFollowDistanceTimeStateAndDelay)
{
  // The same 1 m step as the plain move but with a delay id. The classification must turn the id
  // into kDelay and drop both kPushVolumes to kPush and the volumes with it.
  tDozerData delayed = Position(1000, 1, 0);
  delayed.delayId = 3;
  tDozerData raisedMove = Position(1000, 1, 0, kBladeRaised);
  // The expected flags are compared whole, so a bit too many fails a case just as a missing one
  // does. The cases come in pairs around a limit: 0.05 m against 0.0501 m for a move, 11000 ms
  // against 11001 ms for a gap. When adding a flag to the classification, go through each row.
  const StepCase cases[] = {
      {"a continuous move", Position(0, 0, 0), Position(1000, 1, 0), 11000,
       kContinuous | kMoved | kPushVolumes | kSwept, 1},
      {"exactly 0.05 m is no move", Position(0, 0, 0), Position(1000, 0.05, 0), 11000, kContinuous, 0},
      {"just over 0.05 m moves", Position(0, 0, 0), Position(1000, 0.0501, 0), 11000,
       kContinuous | kMoved | kPushVolumes | kSwept, 1},
      {"a step of the gap limit is continuous", Position(0, 0, 0), Position(11000, 1, 0), 11000,
       kContinuous | kMoved | kPushVolumes | kSwept, 1},
      // After a gap the state toggles: production, a run start and a push without volumes.
      {"one millisecond more is a gap", Position(0, 0, 0), Position(11001, 1, 0), 11000,
       kGap | kMoved | kRunStart | kPush | kMoveAfterGap | kProduction, 1},
      {"a mine time lapse sets the limit", Position(0, 0, 0), Position(5001, 1, 0), 5000,
       kGap | kMoved | kRunStart | kPush | kMoveAfterGap | kProduction, 1},
      {"no valid status is no move", Position(0, 0, 0), Position(1000, 5, 0, 0, kPositionStateBit), 11000,
       kContinuous, 0},
      {"a previous without a place bit is measured from here", Position(0, 0, 0, 0, 0), Position(1000, 9, 0),
       11000, kContinuous, 0},
      {"a delay pushes without volumes", Position(0, 0, 0), delayed, 11000,
       kDelay | kContinuous | kMoved | kPush | kSwept, 1},
      {"a raised blade moves in production", Position(0, 0, 0, kBladeRaised), raisedMove, 11000,
       kBladeRaised | kContinuous | kMoved | kPush | kSwept | kProduction, 1},
      // The state changes: the toggled state is clear again, so the move counts its volumes.
      {"a blade raised here only", Position(0, 0, 0), raisedMove, 11000,
       kBladeRaised | kStateChanged | kContinuous | kMoved | kPushVolumes | kSwept, 1},
      {"a blade raised there only", Position(0, 0, 0, kBladeRaised), Position(1000, 1, 0), 11000,
       kStateChanged | kContinuous | kMoved | kRunStart | kPush | kSwept | kProduction, 1},
      {"a raised blade standing still", Position(0, 0, 0, kBladeRaised), Position(1000, 0, 0, kBladeRaised),
       11000, kBladeRaised | kContinuous | kProduction, 0},
  };
  for (const StepCase& c : cases) {
    // ClassifyPositions writes flags and links into the positions themselves, so it gets a copy.
    // The case keeps its input, from which the expected flags of the first position are worked out
    // below.
    std::vector<tDozerData> positions{c.previous, c.current};
    EXPECT_EQ(ClassifyPositions(positions, {7}, c.gapLimit), c.moved) << c.what;
    EXPECT_EQ(positions[1].flags, c.expected) << c.what << std::hex << " got 0x" << positions[1].flags;
    // The first position keeps its blade bit and gains the run start. None of these cases gives it
    // a delay, which would add kDelay as well.
    EXPECT_EQ(positions[0].flags, (c.previous.flags & kBladeRaised) | kRunStart) << c.what;
    // Links are indexes into the vector. The second position points back to index 0, and the
    // first, having no predecessor, points to itself, so code that follows previousIndex finds a
    // valid element and a distance of 0.
    EXPECT_EQ(positions[1].previousIndex, 0) << c.what;
    EXPECT_EQ(positions[0].previousIndex, 0) << c.what;
  }
}

// The time lapse is given in seconds and multiplied by 1000, so 5 gives 5000 ms. Zero and negative
// values mean that none was set and fall back to 11000 ms.
TEST(DozerProductionClassify, GapLimitComesFromTheTimeLapseOrDefaults)
{
  EXPECT_EQ(dozerproduction::GapLimitMs(0), 11000);
  EXPECT_EQ(dozerproduction::GapLimitMs(-4), 11000);
  EXPECT_EQ(dozerproduction::GapLimitMs(5), 5000);
}

TEST(DozerProductionClassify, EachMachineIsLinkedInItsOwnOrderAndALoneOneKeepsItsFlags)
{
  // Machine 1 has the indexes 0, 2 and 3 with a position of machine 2 in between. The links must
  // therefore be indexes into the mixed vector and skip the foreign position, not count within one
  // machine.
  std::vector<tDozerData> positions{
      Position(0, 0, 0, 0, kPositionValid, 1), Position(10, 0, 0, 0, kPositionValid, 2),
      Position(1000, 1, 0, 0, kPositionValid, 1), Position(2000, 2, 0, 0, kPositionValid, 1),
      Position(3000, 9, 9, kBladeRaised | 0x40000, kPositionValid, 3)};
  // A marker no real link could have in a vector of five. It must still be there at the end, which
  // shows that a machine with one position is not given a nextIndex.
  positions[4].nextIndex = 99;
  // The two moves are machine 1's steps from index 0 to 2 and from 2 to 3, 1 m each. Machine 3
  // lies 9 m away from the others, but a step is not measured between machines.
  EXPECT_EQ(ClassifyPositions(positions, {1, 2, 3}, 11000), 2);
  EXPECT_EQ(positions[0].previousIndex, 0);
  EXPECT_EQ(positions[2].previousIndex, 0);
  // The last position of a machine points forward to itself, as the first points back to itself.
  EXPECT_EQ(positions[2].nextIndex, 3);
  EXPECT_EQ(positions[3].previousIndex, 2);
  EXPECT_EQ(positions[3].nextIndex, 3);
  // Machines 2 and 3 have one position each: linked to themselves, flags as loaded.
  EXPECT_EQ(positions[1].previousIndex, 1);
  EXPECT_EQ(positions[1].flags, 0u);
  EXPECT_EQ(positions[4].previousIndex, 4);
  EXPECT_EQ(positions[4].flags, kBladeRaised | 0x40000u);
  EXPECT_EQ(positions[4].nextIndex, 99);
}

TEST(DozerProductionClassify, TheFirstPositionOfAMachineStartsARunAndKeepsItsDelay)
{
  // The first position arrives with kMoved already set. The result below lacks it: of the loaded
  // flags only the blade bit is kept, then the run start and the delay taken from the delay id are
  // added.
  std::vector<tDozerData> positions{Position(0, 0, 0, kBladeRaised | kMoved), Position(1000, 0, 0)};
  positions[0].delayId = 2;
  ClassifyPositions(positions, {7}, 11000);
  EXPECT_EQ(positions[0].flags, kBladeRaised | kRunStart | kDelay);
}

// ----- Periods -----

TEST(DozerProductionPeriods, CountAndBoundaries)
{
  // The count is the run's minutes divided by the period's, rounded up so that a remainder gets a
  // period of its own: 120 / 45 gives 3, 60 / 40 gives 2, and a period longer than the run, 180 /
  // 200, gives 1. A period of 0 minutes yields 0 instead of a division by zero.
  struct {
    int hours, minutes, periods;
  } const counts[] = {{1, 60, 1}, {2, 45, 3}, {24, 60, 24}, {1, 40, 2}, {0, 60, 0}, {1, 0, 0}, {3, 200, 1}};
  for (const auto& c : counts)
    EXPECT_EQ(dozerproduction::PeriodCount(c.hours, c.minutes), c.periods)
        << c.hours << " h by " << c.minutes;

  // A position at a period's start belongs to the period before; at the run's start to none.
  const std::vector<tDozerData> all{Position(0, 0, 0), Position(1, 0, 0), Position(600, 0, 0),
                                    Position(601, 0, 0), Position(1200, 0, 0)};
  // The same vector serves both calls. The second must find exactly two positions in it, so
  // SelectPeriodPositions has to empty it before filling it.
  std::vector<tDozerData> period;
  // The period is open at its start and closed at its end. Of the times 0, 1, 600, 601 and 1200,
  // the span from 0 to 600 takes 1 and 600.
  dozerproduction::SelectPeriodPositions(all, 0, 600, period);
  ASSERT_EQ(period.size(), 2u);
  EXPECT_EQ(period[0].time, 1);
  EXPECT_EQ(period[1].time, 600);
  // The position at 600 went to the period before and must not come again, or its move would be
  // counted in both periods. This leaves 601 and 1200.
  dozerproduction::SelectPeriodPositions(all, 600, 1200, period);
  ASSERT_EQ(period.size(), 2u);
  EXPECT_EQ(period[0].time, 601);
  EXPECT_EQ(period[1].time, 1200);
}

TEST(DozerProductionPeriods, LocalMillisecondsCountFrom1970)
{
  SYSTEMTIME t{};
  t.wYear = 1970, t.wMonth = 1, t.wDay = 2, t.wMilliseconds = 1;
  // One whole day, 86,400,000 ms, plus the 1 ms set above. The fields are taken as they stand with
  // no time zone applied, so the result is the same wherever the test runs.
  EXPECT_EQ(dozerproduction::LocalMilliseconds(t), 86400001);
  t = SYSTEMTIME{};
  t.wYear = 2000, t.wMonth = 3, t.wDay = 1;
  // The first of March in a leap year divisible by 400: 10957 days to the start of 2000 and 31 +
  // 29 to March make 11017 days of 86,400 seconds. Leaving out 29 February would be one day short.
  EXPECT_EQ(dozerproduction::LocalMilliseconds(t), 951868800000);
  t.wYear = 2010, t.wMonth = 5, t.wDay = 1, t.wHour = 12, t.wMinute = 30, t.wSecond = 15;
  EXPECT_EQ(dozerproduction::LocalMilliseconds(t), 1272717015000);
  // A time with month 0 and day 0 is no date; -1 tells it from a real result.
  EXPECT_EQ(dozerproduction::LocalMilliseconds(SYSTEMTIME{}), -1);
}

// ----- Names -----

TEST(DozerProductionNames, AnEarlierStampIsReplacedAndOnlyAWholeOne)
{
  // The stamp is the year and then month, day, hour and minute with two digits each, so hour 7 and
  // minute 5 must appear as 07_05.
  SYSTEMTIME end{};
  end.wYear = 2026, end.wMonth = 12, end.wDay = 31, end.wHour = 7, end.wMinute = 5;
  // A trailing stamp is replaced only when all five fields are there and are digits. Without the
  // year, North_05_01_12_30 is taken as a plain name and gets a stamp appended, and so does the
  // name ending in 3x. In Pit_7_2010_05_01_12_30 the 7 belongs to the name and stays.
  struct {
    const wchar_t* name;
    const wchar_t* result;
  } const cases[] = {
      {L"North", L"North_2026_12_31_07_05"},
      {L"North_2010_05_01_12_30", L"North_2026_12_31_07_05"},
      {L"North_05_01_12_30", L"North_05_01_12_30_2026_12_31_07_05"},
      {L"Pit_7_2010_05_01_12_30", L"Pit_7_2026_12_31_07_05"},
      {L"_2010_05_01_12_30", L"_2026_12_31_07_05"},
      {L"N_2010_05_01_12_3x", L"N_2010_05_01_12_3x_2026_12_31_07_05"},
      {L"", L"_2026_12_31_07_05"},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(dozerproduction::ResultName(c.name, end).GetString(), c.result)
        << CStringA(c.name).GetString();
  // A null grid name means that results go straight into the work directory. The folder ends with
  // a separator so that a file name can be appended as it is.
  EXPECT_STREQ(dozerproduction::ResultsFolder(L"C:\\Work", nullptr).GetString(), L"C:\\Work\\");
  const CString grid(L"North");
  // A separator already at the end is not doubled, and the one added follows the path's own kind:
  // a backslash after C:\Work, a slash after /site/work.
  EXPECT_STREQ(dozerproduction::ResultsFolder(L"C:\\Work\\", &grid).GetString(), L"C:\\Work\\North\\");
  EXPECT_STREQ(dozerproduction::ResultsFolder(L"/site/work", &grid).GetString(), L"/site/work/North/");
  EXPECT_STREQ(dozerproduction::ResultsFolder(L"/site/work/", nullptr).GetString(), L"/site/work/");
}

// ----- Normalisation -----

TEST(DozerProductionNormalise, DozersShareTheGridChangeAndZeroSumsStay)
{
  CGeoZGrid flat = pushgridtest::FlatGrid(4, 4, 1.0, 10.0f);
  CDozerPushGrid grid(flat);
  // The order matters: PrepareRun makes room for the period records, StartPeriod opens the period,
  // the change is made, and ClosePeriod(0) writes it to row 0. The normalisation reads that row,
  // so it comes last.
  grid.PrepareRun(1);
  grid.StartPeriod();
  // Lowers one inner node from 10 m to 9 m. The grid's change is therefore a cut with no fill,
  // which the fill checks below depend on.
  float low = 9.0f;
  grid.SetValue(1, 1, &low, nullptr, nullptr, nullptr, nullptr);
  CDozerData a(1), b(2);
  a.ResetCalcData(1, 1);
  b.ResetCalcData(1, 1);
  // The dozers' own figures are used as weights, not as volumes: 3 to 1 gives shares of 3/4 and
  // 1/4 of whatever the grid itself changed by.
  a.Cell(0, 0).cutOtherSide = 3.0;
  b.Cell(0, 0).cutOtherSide = 1.0;
  a.Cell(0, 0).fillOtherSide = 0.0; // the fill sum is 0: whatever the grid shows, it stays
  b.Cell(0, 0).fillPivotSide = 0.0;
  grid.ClosePeriod(0);
  // The volume of the grid's change is kept in column 1 of the period's row, while a dozer's
  // figures for the same period are in its column 0. The run test below compares the same two
  // cells.
  const double change = GridCellAt(grid.PeriodRecords(), 0, 1)->cutOtherSide;
  ASSERT_GT(change, 0.5);
  dozerproduction::NormaliseDozerVolumes(grid, 0, {&a, &b});
  // 3 / (3 + 1) of the grid's change. After the call the dozers' cuts add up to what the grid
  // shows, however much their own estimates overlapped.
  EXPECT_NEAR(a.Cell(0, 0).cutOtherSide, change * 0.75, 1e-12);
  EXPECT_NEAR(b.Cell(0, 0).cutOtherSide, change * 0.25, 1e-12);
  EXPECT_EQ(a.Cell(0, 0).fillOtherSide, 0.0);

  // A kind the grid does not show but a dozer did is scaled to nothing.
  a.Cell(0, 0).fillOtherSide = 2.0;
  // This pass starts from cuts that are already scaled and add up to the grid's change, so they
  // would stay as they are. The fill sum is now 2.0 against a grid fill of 0, a factor of 0, which
  // takes the 2.0 away.
  dozerproduction::NormaliseDozerVolumes(grid, 0, {&a, &b});
  EXPECT_EQ(a.Cell(0, 0).fillOtherSide, 0.0);
}

// ----- Windows that record what they are sent -----

struct Received {
  // One recorded message. lParam is not kept, so no test can check it.
  UINT message;
  WPARAM wParam;
};
// The messages by window, in order of arrival. A message sent from the worker is handled by the
// window procedure on the thread that owns the window, which is why the map needs no lock. Looking
// up a window that received nothing adds an empty list.
std::map<HWND, std::vector<Received>>& Inbox()
{
  static std::map<HWND, std::vector<Received>> inbox; // touched only on the thread owning the windows
  return inbox;
}
// An optional step run for each recorded message, inside the window procedure. When the message
// was sent by the worker, the worker waits until it returns. Tests put lambdas here that refer to
// their locals, so TearDown has to empty it.
std::function<void(HWND, UINT, WPARAM)>& OnReceive()
{
  static std::function<void(HWND, UINT, WPARAM)> hook;
  return hook;
}

LRESULT CALLBACK RecordingProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
  // Registered window messages have ids from 0xC000 up, and those are the ones the production
  // sends. Everything below, such as the messages of window creation, goes to the default
  // procedure and is not recorded.
  if (m >= 0xC000) {
    // Recorded before the hook runs, so the hook and whatever it calls already find this message
    // in the inbox.
    Inbox()[h].push_back({m, w});
    if (OnReceive())
      OnReceive()(h, m, w);
    return 0;
  }
  return ::DefWindowProcW(h, m, w, l);
}

// Gives a test recording windows on its own thread and a message box hook in place of real boxes.
// The later fixtures build on it, so a derived SetUp has to call this one first.
class ViewsFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(800, 600);
    WNDCLASSW wc{};
    // Registration is repeated for each test and its result is not looked at: a class left from an
    // earlier test carries the same procedure and serves as well.
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = L"DozerProductionTestView";
    ::RegisterClassW(&wc);
    // Window handles can be reused, so messages left from an earlier test could otherwise be
    // counted for a new window.
    Inbox().clear();
    OnReceive() = nullptr;
    // Takes the place of message boxes, which would wait for a user. It can run on the worker's
    // thread while the test thread reads the texts, hence the lock around boxes and the atomic
    // answer.
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT) {
      std::lock_guard lock(boxLock);
      boxes.emplace_back(text);
      return answer.load();
    });
  }
  // Runs before the members are destroyed. A worker must have ended by now, as it would otherwise
  // send to windows that are gone and call a hook whose fixture is about to go.
  void TearDown() override
  {
    for (HWND h : windows)
      ::DestroyWindow(h);
    // The hook holds this fixture's address and is global, so it must be taken out before the
    // fixture is destroyed.
    platform::mfc::SetMessageBoxHook(nullptr);
    OnReceive() = nullptr;
    Inbox().clear();
  }
  // Makes a recording window that is not shown. The calling thread owns it and has to handle its
  // messages; TearDown destroys it through the windows list.
  HWND View()
  {
    HWND h = ::CreateWindowExW(0, L"DozerProductionTestView", L"view", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                               nullptr, nullptr, nullptr);
    EXPECT_NE(h, nullptr);
    windows.push_back(h);
    return h;
  }
  // Returns a copy made under the lock, so the caller can go through it while the worker may still
  // add a box.
  std::vector<CString> Boxes()
  {
    std::lock_guard lock(boxLock);
    return boxes;
  }
  // Counts the messages with exactly this id and wParam. It reads the inbox without a lock, so
  // call it on the thread that owns the windows.
  static int Count(HWND h, UINT message, WPARAM w)
  {
    int n = 0;
    for (const Received& r : Inbox()[h])
      n += r.message == message && r.wParam == w;
    return n;
  }

  // Provides the folder used as the work directory. As a member of the base fixture it outlives
  // the members of the derived ones, so the folder is still held while the production and the
  // project are destroyed.
  velmora::test::PrivateUserFiles files;
  std::vector<HWND> windows;
  std::mutex boxLock;
  std::vector<CString> boxes;
  // The button that each message box returns. Tests of yes-or-no questions set it to IDYES or IDNO
  // before the run.
  std::atomic<int> answer{IDOK};
};

using DozerProductionViews = ViewsFixture;

TEST_F(DozerProductionViews, ViewsAreListedOnceToldInOrderAndGivenTheChangedCells)
{
  CDozerPushGridArray grids;
  CInterestedViews views(&grids);
  HWND a = View(), b = View();
  views.AddView(nullptr);
  // A handle that is not null but belongs to no window. Like the null handle and the second adding
  // of a, it must be refused, which leaves a count of 2.
  views.AddView(reinterpret_cast<HWND>(std::uintptr_t{0xFFFF}));
  views.AddView(a);
  views.AddView(b);
  views.AddView(a);
  EXPECT_EQ(views.Count(), 2);

  std::vector<HWND> order;
  OnReceive() = [&](HWND h, UINT, WPARAM) { order.push_back(h); };
  // The check follows at once without handling any messages in between, so NotifyViews must send,
  // not post: both windows have dealt with the message by the time it returns.
  views.NotifyViews(dozerproduction::LumbrakdMessage(), 1);
  EXPECT_EQ(order, (std::vector<HWND>{a, b}));
  EXPECT_EQ(Count(a, dozerproduction::LumbrakdMessage(), 1), 1);
  EXPECT_TRUE(views.IsNotified(a));
  // The mark is kept for each view and stays set until that view clears it. Clearing a's leaves
  // b's alone.
  views.ClearNotified(a);
  EXPECT_FALSE(views.IsNotified(a));
  EXPECT_TRUE(views.IsNotified(b));

  CGeoZGrid flat = pushgridtest::FlatGrid(3, 3, 1.0, 1.0f);
  CDozerPushGrid grid(flat);
  EXPECT_EQ(views.FindChangedCells(a), nullptr) << "no list before the first change";
  // With nothing changed the call returns false and makes no lists, so a null list tells a view
  // that there has been nothing to redraw so far.
  EXPECT_FALSE(views.PushChangedCells(grid)); // nothing changed: no list made
  EXPECT_EQ(views.FindChangedCells(a), nullptr);
  grid.AddChangedCell(1, 2);
  grid.AddChangedCell(0, 0);
  // Moves the grid's changed cells to the views. Each view gets its own list with both cells, so
  // one view can work through its list without taking cells from the other.
  EXPECT_TRUE(views.PushChangedCells(grid));
  for (HWND h : {a, b}) {
    CGridCellDirtyList* list = views.FindChangedCells(h);
    ASSERT_NE(list, nullptr);
    // The lists are filled by the running production and read by a window, so their lock is taken
    // before the cells are read, even though this test has one thread.
    CSingleLock lock(&list->m_lock, TRUE);
    ASSERT_EQ(list->m_cells.GetSize(), 2);
    // Each entry names its grid, as one list can hold cells of several grids.
    EXPECT_EQ(list->m_cells[0].grid, &grid);
    EXPECT_EQ(list->m_cells[0].column, 1);
    EXPECT_EQ(list->m_cells[0].row, 2);
  }
  EXPECT_TRUE(grid.TakeChangedCells().empty()) << "the cells were taken out of the grid";

  // Removing a view drops its list too: the pointer found above must not be used after this, and a
  // lookup for a gives null again.
  views.RemoveView(a);
  EXPECT_EQ(views.Count(), 1);
  EXPECT_EQ(views.FindChangedCells(a), nullptr);
  views.NotifyViews(dozerproduction::CompletedMessage(), 0);
  EXPECT_EQ(Count(a, dozerproduction::CompletedMessage(), 0), 0);
  EXPECT_EQ(Count(b, dozerproduction::CompletedMessage(), 0), 1);
}

TEST(DozerProductionMessages, RegisteredByNameOnceAndDistinct)
{
  const UINT ids[] = {dozerproduction::CancelledMessage(), dozerproduction::CompletedMessage(),
                      dozerproduction::ProgressUpdatedMessage(), dozerproduction::LumbrakdMessage(),
                      dozerproduction::PositionUpdatedMessage()};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_GE(ids[i], 0xC000u);
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_NE(ids[i], ids[j]);
  }
  // Registering a name a second time yields the id it already has. A window elsewhere can
  // therefore get the completion message by this name, and changing the string would cut it off.
  EXPECT_EQ(::RegisterWindowMessageW(L"VelmoraDozerProductionCompleted"),
            dozerproduction::CompletedMessage());
}

// ----- Production grids from the project -----

using DozerProductionGrids = ViewsFixture;

TEST_F(DozerProductionGrids, EveryProjectGridOfTheNameBecomesAPushGridOnce)
{
  CQJ3File project;
  // Two grids share one name and a fourth differs only in case. Names are compared with case, so
  // L"North" must find exactly two of the four.
  for (const wchar_t* name : {L"North", L"South", L"North", L"north"}) {
    auto* grid = new CGeoZGrid(pushgridtest::FlatGrid(3, 3, 1.0, 5.0f));
    grid->SetName(name);
    ASSERT_NE(project.AddGrid(grid, 0, 0, 0, 0), 0);
  }
  CQueryAction query;
  // A swell of 25 percent turns into a volume factor of 1 / 1.25 = 0.8, checked below on each push
  // grid.
  query.m_swellFactor = 25.0;
  CDozerProduction production;
  EXPECT_FALSE(production.AddProductionGrid(L"", project, query));
  EXPECT_TRUE(production.AddProductionGrid(L"North", project, query));
  ASSERT_EQ(production.m_pushGrids.size(), 2u);
  for (CDozerPushGrid* g : production.m_pushGrids) {
    EXPECT_STREQ(g->Name().GetString(), L"North");
    EXPECT_EQ(g->GetType(), geogrid_DozerProductivity);
    EXPECT_DOUBLE_EQ(g->SwellPercentage(), 25.0);
    EXPECT_DOUBLE_EQ(g->VolumeFactor(), 0.8);
  }
  EXPECT_TRUE(Boxes().empty());
  // The name has push grids by now, so adding it again is refused with a box and leaves the list
  // unchanged. The run tests depend on this: they empty the list before they add the same name
  // once more.
  EXPECT_FALSE(production.AddProductionGrid(L"North", project, query));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_STREQ(Boxes()[0].GetString(), L"Production Grid 'North' already exists");

  query.m_swellFactor = -1.0; // a negative swell leaves the factor
  EXPECT_TRUE(production.AddProductionGrid(L"north", project, query));
  ASSERT_EQ(production.m_pushGrids.size(), 3u);
  EXPECT_DOUBLE_EQ(production.m_pushGrids[2]->VolumeFactor(), 1.0);
  // The return value tells whether the name was accepted, not whether a grid was added: a name the
  // project does not know returns true and the count stays at 3.
  EXPECT_TRUE(production.AddProductionGrid(L"Missing", project, query)) << "no grid of the name adds none";
  EXPECT_EQ(production.m_pushGrids.size(), 3u);
}

// ----- A whole run -----

// One dozer with a 4 m blade pushing 0.5 m into a flat 40 x 40 grid of 1 m cells at 10 m,
// eastwards along a 20 m line; a run of one hour in periods of 40 minutes, the first half of the
// line in the first period and the second half in the second.
class DozerProductionRun : public ViewsFixture {
protected:
  void SetUp() override
  {
    // The base comes first: it sets the display, the box hook and the window class that View()
    // needs at the end of this method.
    ViewsFixture::SetUp();
    DozerDimensions d;
    settings.AddDozer(d);
    d.dimensions = {0.0, 2.0, 2.0, 2.0, 2.0, 2.0};
    d.description = L"D10 east";
    settings.UpdateDozer(d);
    // The number under which the settings keep this dozer. Positions and CreateDozers must use it,
    // or the dimension record is not found and the run asks the user.
    machine = d.number;
    auto* grid = new CGeoZGrid(pushgridtest::FlatGrid(40, 40, 1.0, 10.0f));
    // The name carries the stamp of an earlier run, so the result's name also shows that the stamp
    // is replaced: Pad_2026_01_01_01_00.
    grid->SetName(L"Pad_2010_05_01_12_30");
    ASSERT_NE(project.AddGrid(grid, 0, 0, 0, 0), 0);

    query.m_startTime = SYSTEMTIME{};
    query.m_startTime.wYear = 2026, query.m_startTime.wMonth = 1, query.m_startTime.wDay = 1;
    query.m_timeLength = 1;
    // One hour in steps of 40 minutes makes two periods, the second cut short at the end of the
    // run after 20 minutes.
    query.m_timeInterval = 40;
    query.m_dataSource = CQueryAction::kDatabase;
    query.m_swellFactor = -1.0;
    query.m_rehandleTolerance = 0.1; // a 0.5 m cut changes a node's class: its cell is redrawn
    query.m_workDirectory = CString(files.Folder().wstring().c_str());
    query.m_updateStartDate = false;
    query.m_updateStartModel = false;
    query.m_useGridNameAsDirectory = false;
    // Must follow the start time and the length, from which the end is worked out. Here it is
    // 01:00, and the result's name is taken from it.
    query.UpdateEndTime();

    production.m_pSettings = &settings;
    production.m_pProject = &project;
    const std::int64_t start = dozerproduction::LocalMilliseconds(query.m_startTime);
    // Positions 0 to 10 come at seconds 1 to 11 of the first period and cover x = 10 to 20; 11 to
    // 20 come at seconds 1 to 10 after minute 40 and cover x = 21 to 30. The first lies one second
    // after the start, since a position exactly at the run's start belongs to no period.
    for (int k = 0; k <= 20; ++k) {
      const std::int64_t at = start + (k <= 10 ? 1000 * (k + 1) : 40 * 60000 + 1000 * (k - 10));
      tDozerData r = Position(at, 10.0 + k, 20.0, 0, kPositionValid, machine);
      // Half a metre below the flat 10 m surface, in both the working and the loaded elevation.
      r.elevation = r.loadedElevation = 9.5;
      r.heading = std::numbers::pi / 2;
      positions.push_back(r);
    }
    // Stands in for the database load: it hands over the positions and creates the dozers. Its
    // result decides whether the run goes on. In the worker tests it is called on the worker's
    // thread, so a test must not change positions while a run is loading.
    production.m_positionSource = [this](CDozerProduction& p, const CQueryAction& q, std::int64_t,
                                         std::int64_t) {
      p.m_allPositions = positions;
      return p.CreateDozers({machine}, q.m_rehandleTolerance);
    };
    ASSERT_TRUE(production.AddProductionGrid(L"Pad_2010_05_01_12_30", project, query));
    view = View();
    production.m_views.AddView(view);
  }

  // settings and project are declared before production, which holds pointers to both. Members are
  // destroyed in reverse order, so the production goes first; keep this order.
  CAppSettings settings;
  int machine = 0;
  CQJ3File project;
  CQueryAction query;
  CMineInfo mine;
  std::vector<tDozerData> positions;
  CDozerProduction production;
  HWND view = nullptr;
};

// The cut of the grid's change from its start, by prisms over each cell's two triangles between
// the grid values (a missing neighbour counts as no change), computed here from the elevations.
double IndependentCut(CGeoZGrid& grid, float start)
{
  const int X = grid.NCols(), Y = grid.NRows();
  // The change of a node against the start, negative where it was cut. Nodes past the last column
  // or row count as unchanged, so cells at the far edges can be worked out like the others.
  auto d = [&](int i, int j) { return i < X && j < Y ? grid.GridElevation(i, j) - start : 0.0; };
  double cut = 0.0;
  // Half a cell's area divided by 3: multiplied by the sum of a triangle's three corner heights it
  // gives the prism's volume. With 1 m cells it is 1/6, so a cell lowered 0.5 m all over gives 6 x
  // 0.5 / 6 = 0.5 cubic metres.
  const double third = grid.Interval() * grid.Interval() / 2.0 / 3.0;
  for (int i = 0; i < X; ++i)
    for (int j = 0; j < Y; ++j) {
      // The corners in order around the cell. The split runs from corner 0 to corner 2, so these
      // two count in both triangles. The grid must split its cells the same way for the totals to
      // agree within a millionth.
      const double h[4] = {d(i, j), d(i, j + 1), d(i + 1, j + 1), d(i + 1, j)};
      for (double v : h)
        EXPECT_LE(v, 1e-6) << "the blade only cuts here";
      cut -= third * (h[0] + h[1] + h[2]) + third * (h[2] + h[3] + h[0]);
    }
  return cut;
}

TEST_F(DozerProductionRun, BladeCutsTheLineAndTheResultsReachGridsDozersFileAndProject)
{
  // Called directly, so the whole run happens on the test thread and everything is in place when
  // it returns.
  ASSERT_TRUE(production.Calculate(query, mine));
  EXPECT_TRUE(Boxes().empty()) << CStringA(Boxes().empty() ? CString() : Boxes()[0]).GetString();
  CDozerPushGrid& grid = *production.m_pushGrids[0];
  const double cut = IndependentCut(grid, 10.0f);
  // A 4 m blade along 20 m, 0.5 m deep, give or take the blade's ends.
  EXPECT_GT(cut, 0.5 * 4 * 18);
  // With the line above it this brackets the cut between 36 and 78 cubic metres: loose limits that
  // catch a wrong scale, while the comparison with the independent sum below is the exact one.
  EXPECT_LT(cut, 0.5 * 6 * 26);
  EXPECT_NEAR(grid.Totals().cutOtherSide, cut, 1e-6 * cut);
  EXPECT_NEAR(grid.Totals().fillOtherSide, 0.0, 1e-9);

  // Each period's change is the dozer's, the two periods add up to the run.
  ASSERT_EQ(grid.PeriodRecords().rowCount, 2);
  ASSERT_EQ(production.m_dozers.size(), 1u);
  CDozerData& dozer = *production.m_dozers[0];
  double periods = 0.0;
  for (int r = 0; r < 2; ++r) {
    const double change = GridCellAt(grid.PeriodRecords(), r, 1)->cutOtherSide;
    EXPECT_GT(change, 0.5 * 4 * 7) << "period " << r;
    // With a single dozer its share is 1, so after the normalisation its figure is the grid's
    // change for that period.
    EXPECT_NEAR(dozer.Cell(r, 0).cutOtherSide, change, 1e-9 * change) << "period " << r;
    periods += change;
  }
  EXPECT_NEAR(periods, cut, 1e-6 * cut);
  // Ten one-second moves in the first period (its first position starts the run).
  EXPECT_EQ(dozer.Cell(0, 0).productionMoveSeconds + dozer.Cell(0, 0).otherMoveSeconds, 10);

  // The file, named with the run's end, holds the cut elevations.
  const CString expectedName(L"Pad_2026_01_01_01_00");
  EXPECT_STREQ(grid.ResultName().GetString(), expectedName.GetString());
  const auto file = files.Folder() / "Pad_2026_01_01_01_00.gd3";
  ASSERT_TRUE(std::filesystem::exists(file));
  CGeoZGrid written;
  ASSERT_TRUE(written.Read(file.wstring().c_str()));
  // Column 20 lies between the periods: the second starts a new run from x = 21.
  EXPECT_NEAR(written.GridElevation(15, 20), 9.5, 1e-6);
  EXPECT_NEAR(written.GridElevation(20, 20), 10.0, 1e-6);
  // One metre to the side of the line, within the blade's half width of 2 m, so it is cut. The
  // next check, 15 m to the side, must find the surface untouched.
  EXPECT_NEAR(written.GridElevation(25, 19), 9.5, 1e-6);
  EXPECT_NEAR(written.GridElevation(20, 35), 10.0, 1e-6);

  // The project keeps its grid and gains the result.
  ASSERT_EQ(project.NumberOfGrids(), 2);
  // The production works on its own grid, so the project's original keeps its name and its 10 m.
  // Calculate called directly has already added the result; after a worker's run that takes a
  // further step on the window thread.
  EXPECT_STREQ(project.Grid(0)->Name().GetString(), L"Pad_2010_05_01_12_30");
  EXPECT_NEAR(project.Grid(0)->GridElevation(15, 20), 10.0, 1e-6);
  EXPECT_STREQ(project.Grid(1)->Name().GetString(), expectedName.GetString());
  EXPECT_NEAR(project.Grid(1)->GridElevation(15, 20), 9.5, 1e-6);

  const CString folder = production.ResultsFolderText();
  EXPECT_STREQ(folder.GetString(), (query.m_workDirectory + L"/").GetString());
  // Begin, changes, progress and the end, in that order.
  const std::vector<Received>& got = Inbox()[view];
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front().message, dozerproduction::LumbrakdMessage());
  EXPECT_EQ(got.front().wParam, 1u);
  EXPECT_EQ(got.back().message, dozerproduction::CompletedMessage());
  EXPECT_EQ(got.back().wParam, 1u);
  EXPECT_GE(Count(view, dozerproduction::ProgressUpdatedMessage(), 0), 3) << "stage start, 50 %, 100 %";
  EXPECT_GT(Count(view, dozerproduction::LumbrakdMessage(), 0), 2) << "changed cells, then the normalisation";
  CGridCellDirtyList* changed = production.m_views.FindChangedCells(view);
  ASSERT_NE(changed, nullptr);
  // The recording window does not empty its list, so all that the run handed over is still there:
  // at least 4 x 18 = 72 cells.
  EXPECT_GE(changed->m_cells.GetSize(), 4 * 18) << "every cut cell is handed to the view";
  EXPECT_EQ(production.ProgressPercent(), 100);
  EXPECT_STREQ(production.Status().GetString(), L"Calculating Volumes");
}

// A grid's name comes from the project file: a name holding a separator or naming a parent folder
// still puts its result inside the work directory; an ordinary name keeps its file name as it is.
struct GridNamePath {
  const wchar_t* gridName;
  bool asDirectory;
  const char* resultInWork; // the result's path below the work directory
};

class DozerProductionRunNamed : public DozerProductionRun,
                                public ::testing::WithParamInterface<GridNamePath> {};

TEST_P(DozerProductionRunNamed, TheResultFileStaysInTheWorkDirectory)
{
  const GridNamePath& c = GetParam();
  // The work directory lies one level below jobs, so a file that climbed out by one parent step
  // would still be within the tree searched below and be found.
  const std::filesystem::path jobs = files.Folder() / "jobs";
  const std::filesystem::path work = jobs / "work";
  std::filesystem::create_directories(work);
  query.m_workDirectory = CString(work.wstring().c_str());
  query.m_useGridNameAsDirectory = c.asDirectory;
  // Renames the push grid, not the project's grid, as the result's file and folder are named from
  // the push grid.
  production.m_pushGrids[0]->SetName(c.gridName);

  ASSERT_TRUE(production.Calculate(query, mine));
  EXPECT_TRUE(Boxes().empty()) << CStringA(Boxes().empty() ? CString() : Boxes()[0]).GetString();
  EXPECT_TRUE(std::filesystem::is_regular_file(work / c.resultInWork));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(jobs)) {
    if (entry.is_regular_file()) {
      // rfind with position 0 matches at the very beginning or not at all, so a result of 0 means
      // that the file's folder path starts with the work directory.
      EXPECT_EQ(entry.path().parent_path().string().rfind(work.string(), 0), 0u)
          << entry.path() << " lies outside the work directory";
    }
  }
}

// Slashes and backslashes in a name become underscores, so ../Pad gives the single file name
// .._Pad with its stamp. A folder named just .. becomes two underscores, while in the file name
// the two dots stay, as with the stamp behind them they no longer name a parent. Dots and spaces
// within ordinary names are kept.
INSTANTIATE_TEST_SUITE_P(
    GridNames, DozerProductionRunNamed,
    ::testing::Values(GridNamePath{L"../Pad", false, ".._Pad_2026_01_01_01_00.gd3"},
                      GridNamePath{L"..\\Pad", false, ".._Pad_2026_01_01_01_00.gd3"},
                      GridNamePath{L"..", true, "__/.._2026_01_01_01_00.gd3"},
                      GridNamePath{L"../Out", true, ".._Out/.._Out_2026_01_01_01_00.gd3"},
                      GridNamePath{L"Pad North", true, "Pad North/Pad North_2026_01_01_01_00.gd3"},
                      GridNamePath{L"Pad.v2", false, "Pad.v2_2026_01_01_01_00.gd3"}));

TEST_F(DozerProductionRun, ReplacingTheStartModelOverwritesTheProjectGridKeepingItsKind)
{
  query.m_updateStartModel = true;
  // A kind other than the push grid's own, so the check at the end can tell whether only the
  // elevations were taken over or the kind as well.
  project.Grid(0)->SetType(geogrid_MultiColorElevations);
  ASSERT_TRUE(production.Calculate(query, mine));
  ASSERT_EQ(project.NumberOfGrids(), 1);
  EXPECT_NEAR(project.Grid(0)->GridElevation(15, 20), 9.5, 1e-6);
  EXPECT_EQ(project.Grid(0)->GetType(), geogrid_MultiColorElevations);
}

TEST_F(DozerProductionRun, ARunThatCannotStartSaysWhyAndSendsNoCompletion)
{
  // The cases run one after another on the same production, so each sets up again what the one
  // before removed. The load replaced for the last case is not put back, so a new case that needs
  // a working load has to come before it.
  struct {
    const char* what;
    int source;
    bool grids;
    bool loads;
    const wchar_t* box; // null: none
  } const cases[] = {
      {"no grid", CQueryAction::kDatabase, false, true, L"No Grid to process"},
      {"trajectory file", CQueryAction::kTrajectoryFile, true, true,
       L"Unable to load binary machine position data"},
      {"position logs", CQueryAction::kPositionLogs, true, true,
       L"Unable to load data from Machine Position Logs"},
      {"nothing loaded", CQueryAction::kDatabase, true, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      std::lock_guard lock(boxLock);
      boxes.clear();
    }
    Inbox().clear();
    if (!c.grids)
      production.m_pushGrids.DeleteAll();
    else if (production.m_pushGrids.empty()) {
      // Adds the grid only when the list is empty: a second adding of the same name would be
      // refused with a box and spoil the count below.
      ASSERT_TRUE(production.AddProductionGrid(L"Pad_2010_05_01_12_30", project, query));
    }
    query.m_dataSource = c.source;
    if (!c.loads)
      production.m_positionSource = [](CDozerProduction&, const CQueryAction&, std::int64_t, std::int64_t) {
        return false;
      };
    EXPECT_FALSE(production.Calculate(query, mine));
    const std::vector<CString> shown = Boxes();
    if (c.box) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_STREQ(shown[0].GetString(), c.box);
    } else
      EXPECT_TRUE(shown.empty());
    // Counts both outcomes, 0 and 1: a run that did not start must not tell the views that it
    // ended, not even as cancelled. The caller learns of it from the return value.
    EXPECT_EQ(Count(view, dozerproduction::CompletedMessage(), 0) +
                  Count(view, dozerproduction::CompletedMessage(), 1),
              0);
    EXPECT_EQ(project.NumberOfGrids(), 1);
  }
}

TEST_F(DozerProductionRun, ADozerWithoutDimensionsRunsOnlyWhenTheUserAgrees)
{
  production.m_positionSource = [this](CDozerProduction& p, const CQueryAction& q, std::int64_t,
                                       std::int64_t) {
    p.m_allPositions = positions;
    // The second id has no dimension record, so creating the dozers raises the question whose
    // answer the test sets.
    return p.CreateDozers({machine, machine + 50}, q.m_rehandleTolerance);
  };
  answer = IDNO;
  EXPECT_FALSE(production.Calculate(query, mine));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].Find(L"No dimension info for dozer database id"), -1);
  answer = IDYES;
  EXPECT_TRUE(production.Calculate(query, mine));
  // Exactly two, so the attempt refused before does not add to the dozers of this run.
  EXPECT_EQ(production.m_dozers.size(), 2u);
}

// Each dozer carries a mining-dozer virtual machine named by its dimension record, its blade as
// wide as the dozer's and the blade's sensor 2 m above its right end; a dozer without a record
// gets the default width.
TEST_F(DozerProductionRun, EachDozerGetsAMiningDozerVirtualMachineSizedByItsBlade)
{
  production.m_positionSource = [this](CDozerProduction& p, const CQueryAction& q, std::int64_t,
                                       std::int64_t) {
    p.m_allPositions = positions;
    return p.CreateDozers({machine, machine + 50}, q.m_rehandleTolerance);
  };
  answer = IDYES;
  ASSERT_TRUE(production.Calculate(query, mine));
  ASSERT_EQ(production.m_dozers.size(), 2u);
  struct Expected {
    const wchar_t* name;
    double halfWidth;
  };
  // The fixture's record gives d1 = d2 = 2 m: a half width of (d1 + d2) / 2 = 2 m, the 4 m blade.
  const Expected expected[] = {{L"D10 east", 2.0}, {L"", CDozerData::kDefaultHalfWidth}};
  // The dozers stand in the order of the ids given to CreateDozers, so index 0 has the record and
  // index 1 goes without.
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    CDozerData& dozer = *production.m_dozers[i];
    auto* vm = dynamic_cast<CVirtualMachine*>(dozer.VirtualMachine());
    ASSERT_NE(vm, nullptr);
    EXPECT_EQ(vm->Identifier(), CMiningDozer::StaticIdentifier());
    EXPECT_TRUE(vm->Machine()->IsVirtualMachine());
    EXPECT_EQ(vm->Machine()->Name(), CString(expected[i].name));
    EXPECT_DOUBLE_EQ(dozer.HalfWidth(), expected[i].halfWidth);
    CImplement* blade = vm->Machine()->Implement();
    ASSERT_NE(blade, nullptr);
    EXPECT_DOUBLE_EQ(blade->Width(), 2.0 * expected[i].halfWidth);
    EXPECT_DOUBLE_EQ(blade->SensorOffsetAbove(), 2.0);
    EXPECT_DOUBLE_EQ(blade->SensorOffsetAhead(), 0.0);
    EXPECT_DOUBLE_EQ(blade->SensorOffsetRight(), expected[i].halfWidth);
  }
}

TEST_F(DozerProductionRun, ACancelledRunWritesNothingAndEndsWithCompletedZero)
{
  production.m_positionSource = [this](CDozerProduction& p, const CQueryAction& q, std::int64_t,
                                       std::int64_t) {
    p.m_allPositions = positions;
    // The stop comes while the run is already loading, and the load itself still succeeds. This
    // keeps a cancelled run apart from a failed load, which would return false.
    p.m_cancel = true; // as Stop Production during the load
    return p.CreateDozers({machine}, q.m_rehandleTolerance);
  };
  // True although the run was stopped: the return value says that it got started and ended in
  // order, and the completion message's 0 says that it was cancelled.
  ASSERT_TRUE(production.Calculate(query, mine));
  EXPECT_EQ(Count(view, dozerproduction::CompletedMessage(), 0), 1);
  EXPECT_EQ(Count(view, dozerproduction::CompletedMessage(), 1), 0);
  EXPECT_TRUE(production.ResultsFolderText().IsEmpty());
  EXPECT_EQ(project.NumberOfGrids(), 1);
  EXPECT_FALSE(std::filesystem::exists(files.Folder() / "Pad_2026_01_01_01_00.gd3"));
}

TEST_F(DozerProductionRun, OnlyARunThatEndsMovesTheNextQueryToItsEnd)
{
  // With "update start date" a finished run stores its end as the next query's start; a run
  // stopped part-way computed none of its window, so the next query must start where it did.
  const struct {
    const char* what;
    bool cancel;
    WORD nextHour;
  } cases[] = {{"stopped during the load", true, 0}, {"finished", false, 1}};
  for (const auto& c : cases) {
    // The settings are stored through the application object, so one must exist with its registry
    // key set before they are saved or read. It lives for one case.
    CWinAppEx app(TRUE);
    app.SetRegistryKey(L"Halvex");
    query.m_updateStartDate = true;
    // Stores the start at hour 0 before the run. A stopped run must leave that value, and a
    // finished one must replace it with its end, hour 1.
    ASSERT_TRUE(query.SaveSettings());
    production.m_positionSource = [&](CDozerProduction& p, const CQueryAction& q, std::int64_t,
                                      std::int64_t) {
      p.m_allPositions = positions;
      // Written in both cases, so the second one also clears a stop left over from the first.
      p.m_cancel = c.cancel;
      return p.CreateDozers({machine}, q.m_rehandleTolerance);
    };
    ASSERT_TRUE(production.Calculate(query, mine)) << c.what;
    // A new query object, so the times checked come from the stored settings and not from the
    // query that ran.
    CQueryAction next;
    ASSERT_TRUE(next.ReadSettings());
    EXPECT_EQ(next.m_startTime.wYear, 2026) << c.what;
    EXPECT_EQ(next.m_startTime.wDay, 1) << c.what;
    EXPECT_EQ(next.m_startTime.wHour, c.nextHour) << c.what;
    EXPECT_EQ(next.m_startTime.wMinute, 0) << c.what;
  }
}

} // namespace dozerproductiontest

namespace dozerproductiontest {

// ----- The worker -----

// Handles the test thread's messages until `done` holds, woken by a message or by `handle` (the
// bound only ends a broken run).
template <class F> void PumpUntil(F done, HANDLE handle = nullptr)
{
  // The unsigned difference of tick counts stays right even if the counter wraps round to 0 during
  // the wait.
  const DWORD start = ::GetTickCount();
  while (!done()) {
    // A failed assertion here leaves just this function. The test goes on after the call, so its
    // later checks run in spite of the broken wait.
    ASSERT_LT(::GetTickCount() - start, 20000u) << "the condition never came";
    ::MsgWaitForMultipleObjects(handle ? 1 : 0, &handle, FALSE, 100, QS_ALLINPUT);
    MSG msg;
    // Messages the worker sends are handled inside this call, even when it returns no posted
    // message. Without it the worker would stay blocked in its send and the condition could not
    // come true.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
      ::DispatchMessageW(&msg);
  }
}

// A gate the worker's load waits at, and the sign that it got there: the test thread keeps
// handling the worker's sends while it waits, woken by a message posted on arrival.
struct Gate {
  // Called on the worker's thread. The flag is set before the message is posted, so the test
  // thread finds it when it wakes. If the gate was opened earlier the wait returns at once, as it
  // tests the flag and does not depend on the signal.
  void Arrive()
  {
    std::unique_lock lock(m);
    arrived = true;
    ::PostMessageW(wake, WM_NULL, 0, 0);
    cv.wait(lock, [this] { return open; });
  }
  // Pumps messages and does not block on the condition variable: on its way to the gate the worker
  // may send to a window of this thread and can go on only once that is handled.
  void WaitArrived()
  {
    PumpUntil([this] {
      std::lock_guard lock(m);
      return arrived;
    });
  }
  // The gate stays open. Later runs through the same gate no longer stop, so a test that has to
  // hold a second run needs another gate.
  void Open()
  {
    std::lock_guard lock(m);
    open = true;
    cv.notify_all();
  }
  std::mutex m;
  std::condition_variable cv;
  // A window of the test thread, to be set before the worker starts. With a null handle the
  // message would go to the worker's own queue and the test thread would not be woken.
  HWND wake = nullptr;
  bool arrived = false;
  bool open = false;
};

class DozerProductionWorker : public DozerProductionRun {
protected:
  void SetUp() override
  {
    DozerProductionRun::SetUp();
    gate.wake = view;
  }
  // Makes the load stop at the gate before it hands over anything, so a test can look at the
  // production while a run is certainly in progress. Open the gate before the test ends, or the
  // worker cannot finish.
  void Hold()
  {
    production.m_positionSource = [this](CDozerProduction& p, const CQueryAction& q, std::int64_t,
                                         std::int64_t) {
      gate.Arrive();
      p.m_allPositions = positions;
      return p.CreateDozers({machine}, q.m_rehandleTolerance);
    };
  }
  // True once the view has received the completion with this wParam: 1 for a run that reached its
  // end, 0 for a cancelled one.
  bool Completed(WPARAM w) { return Count(view, dozerproduction::CompletedMessage(), w) > 0; }
  // As a member of the most derived fixture the gate is destroyed before the production, so the
  // worker must have ended before a test returns.
  Gate gate;
};

TEST_F(DozerProductionWorker, ARunEndsFinishedAndItsWorkerIsReapedOnce)
{
  // The flag reads true while no run has been started yet. StartCalculation clears it, and the end
  // of a run sets it again.
  EXPECT_TRUE(production.m_finished);
  EXPECT_FALSE(production.ReapFinishedWorker(true));
  Hold();
  ASSERT_TRUE(production.StartCalculation(&query, &mine));
  gate.WaitArrived();
  EXPECT_FALSE(production.m_finished);
  EXPECT_STREQ(production.ResultsFolderText().GetString(), L"Not Completed");
  ASSERT_NE(production.ProgressBar(), nullptr);
  // True means that a worker is still running, and then nothing is reaped. False is returned both
  // when there is no worker and when an ended one was found.
  EXPECT_TRUE(production.ReapFinishedWorker(true)) << "running";
  EXPECT_FALSE(production.StartCalculation(&query, &mine)) << "a worker exists";
  gate.Open();
  PumpUntil([&] { return Completed(1); });
  // The completion is sent from the worker's thread, so the thread may still be finishing when it
  // arrives. The exit code is valid only after the wait on the handle.
  CWinThread* worker = production.Worker();
  ASSERT_NE(worker, nullptr) << "kept until reaped";
  ::WaitForSingleObject(worker->m_hThread, INFINITE); // nothing is sent after the completion
  DWORD code = 0;
  ASSERT_TRUE(::GetExitCodeThread(worker->m_hThread, &code));
  // 1 stands for a run that went through; the test of a failed load below expects 0.
  EXPECT_EQ(code, 1u);
  EXPECT_TRUE(production.m_finished);
  // With false the call reports that nothing is running but keeps the worker object. The next
  // call, with true, removes it, and a new start is possible after that.
  EXPECT_FALSE(production.ReapFinishedWorker(false));
  EXPECT_EQ(production.Worker(), worker) << "not reaped without asking";
  EXPECT_FALSE(production.ReapFinishedWorker(true));
  EXPECT_EQ(production.Worker(), nullptr);
  EXPECT_TRUE(std::filesystem::exists(files.Folder() / "Pad_2026_01_01_01_00.gd3"));
  production.UpdateProgressBar();
  EXPECT_STREQ(production.ProgressBar()->Label().GetString(), L"Calculating Volumes");

  // The next start runs again on the same production.
  production.m_pushGrids.DeleteAll();
  // The push grids and dozers of the last run are still there. They are cleared so that the same
  // grid name can be added again and the new run begins from the project's grid.
  production.m_dozers.DeleteAll();
  ASSERT_TRUE(production.AddProductionGrid(L"Pad_2010_05_01_12_30", project, query));
  // Without this the first run's completion would satisfy the wait below before the second run had
  // ended.
  Inbox().clear();
  production.m_positionSource = [this](CDozerProduction& p, const CQueryAction& q, std::int64_t,
                                       std::int64_t) {
    p.m_allPositions = positions;
    return p.CreateDozers({machine}, q.m_rehandleTolerance);
  };
  ASSERT_TRUE(production.StartCalculation(&query, &mine));
  PumpUntil([&] { return Completed(1); });
  // Also needed after a completed run: it waits for the thread to end and removes the worker.
  production.CancelAndWait();
  EXPECT_EQ(production.Worker(), nullptr);
}

// A worker's run leaves its grids for the views: the project, which the window thread reads
// meanwhile (a plan view's status pane), gains them only when a view that hears the end takes
// them there, on the window thread; taking them again adds nothing.
TEST_F(DozerProductionWorker, TheRunsGridsJoinTheProjectOnTheWindowThreadThatHearsTheEnd)
{
  const DWORD windowThread = ::GetCurrentThreadId();
  std::vector<int> gridsSeen;
  // Runs inside the window procedure while the worker waits in its send, the moment at which a
  // plan view would take the results.
  OnReceive() = [&](HWND, UINT message, WPARAM w) {
    if (message != dozerproduction::CompletedMessage() || w != 1)
      return;
    EXPECT_EQ(::GetCurrentThreadId(), windowThread);
    gridsSeen.push_back(project.NumberOfGrids());
    production.TakeResultsIntoProject();
    gridsSeen.push_back(project.NumberOfGrids());
    production.TakeResultsIntoProject();
    gridsSeen.push_back(project.NumberOfGrids());
  };
  ASSERT_TRUE(production.StartCalculation(&query, &mine));
  PumpUntil([&] { return Completed(1); });
  production.CancelAndWait();
  // One grid when the message arrives, so the worker itself added none; two after the first
  // taking; still two after the second.
  EXPECT_EQ(gridsSeen, (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(project.NumberOfGrids(), 2);
}

TEST_F(DozerProductionWorker, AFailedLoadEndsTheWorkerUnfinishedWithoutCompletion)
{
  production.m_positionSource = [](CDozerProduction&, const CQueryAction&, std::int64_t, std::int64_t) {
    return false;
  };
  ASSERT_TRUE(production.StartCalculation(&query, &mine));
  CWinThread* worker = production.Worker();
  ASSERT_NE(worker, nullptr);
  // No completion will come to wake this thread, so the thread's own handle is waited on along
  // with the messages.
  PumpUntil([&] { return ::WaitForSingleObject(worker->m_hThread, 0) == WAIT_OBJECT_0; }, worker->m_hThread);
  // Starts at 1 so that the expected 0 must really have been written by the call below.
  DWORD code = 1;
  ASSERT_TRUE(::GetExitCodeThread(worker->m_hThread, &code));
  EXPECT_EQ(code, 0u);
  // A failed load leaves the flag false, unlike a cancelled run, which counts as finished.
  EXPECT_FALSE(production.m_finished);
  EXPECT_FALSE(Completed(0) || Completed(1));
  EXPECT_FALSE(production.ReapFinishedWorker(true));
  EXPECT_EQ(production.Worker(), nullptr);
}

TEST_F(DozerProductionWorker, StopDuringTheLoadEndsWithCompletedZeroAndTheResultsNotCompleted)
{
  Hold();
  ASSERT_TRUE(production.StartCalculation(&query, &mine));
  gate.WaitArrived();
  // The worker is held at the gate, so the stop surely falls within the load. The run takes notice
  // of it once the load has returned.
  production.m_cancel = true; // Stop Production
  gate.Open();
  PumpUntil([&] { return Completed(0); });
  production.CancelAndWait();
  EXPECT_FALSE(Completed(1));
  EXPECT_STREQ(production.ResultsFolderText().GetString(), L"Not Completed");
  EXPECT_EQ(project.NumberOfGrids(), 1);
}

// Stop Production is offered as soon as the worker exists: a stop given before the worker has
// begun its run stops that run, which ends with Completed 0 and leaves the project as it was;
// the next start runs again to its end.
TEST_F(DozerProductionWorker, StopBeforeTheWorkerBeginsStopsItsRun)
{
  // Called on the worker's thread before it begins its run. Holding it there makes the moment
  // between the start and the run long enough to place a stop in it.
  production.m_workerStarting = [this] { gate.Arrive(); };
  ASSERT_TRUE(production.StartCalculation(&query, &mine));
  gate.WaitArrived();
  production.m_cancel = true; // Stop Production
  gate.Open();
  // Waits for either outcome, so a stop that got lost shows up as a failed check below and not as
  // a wait that runs out.
  PumpUntil([&] { return Completed(0) || Completed(1); });
  production.CancelAndWait();
  EXPECT_TRUE(Completed(0));
  EXPECT_FALSE(Completed(1));
  EXPECT_STREQ(production.ResultsFolderText().GetString(), L"Not Completed");
  EXPECT_EQ(project.NumberOfGrids(), 1);
  EXPECT_FALSE(std::filesystem::exists(files.Folder() / "Pad_2026_01_01_01_00.gd3"));

  production.m_workerStarting = nullptr;
  Inbox().clear();
  // The flag from the stop above is still set, so StartCalculation has to clear it. It must do so
  // before the worker exists: clearing it later, in the run, would lose a stop like the one tested
  // above.
  ASSERT_TRUE(production.StartCalculation(&query, &mine));
  PumpUntil([&] { return Completed(0) || Completed(1); });
  production.CancelAndWait();
  EXPECT_TRUE(Completed(1)) << "a new start is not stopped by the last stop";
  // The recording view takes no results, so the second grid joined the project on this thread as
  // CancelAndWait dealt with the ended worker.
  EXPECT_EQ(project.NumberOfGrids(), 2);
}

TEST_F(DozerProductionWorker, TeardownMidRunHandlesTheWorkersSendsUntilItEnds)
{
  // A production of its own, as its destructor is what is tested; the fixture's is destroyed only
  // after the test.
  auto owned = std::make_unique<CDozerProduction>();
  owned->m_pSettings = &settings;
  owned->m_pProject = &project;
  ASSERT_TRUE(owned->AddProductionGrid(L"Pad_2010_05_01_12_30", project, query));
  owned->m_views.AddView(view);
  owned->m_positionSource = [this](CDozerProduction& p, const CQueryAction& q, std::int64_t, std::int64_t) {
    gate.Arrive();
    p.m_allPositions = positions;
    return p.CreateDozers({machine}, q.m_rehandleTolerance);
  };
  ASSERT_TRUE(owned->StartCalculation(&query, &mine));
  gate.WaitArrived();
  owned->m_cancel = true;
  gate.Open();
  // The worker now sends its end to this thread's view while the destructor waits for it.
  owned.reset();
  // Nothing handled messages after the gate was opened, so the completion can only have arrived
  // through the destructor. A plain wait there would block both threads: the worker in its send
  // and this one on the worker.
  EXPECT_TRUE(Completed(0));
  EXPECT_EQ(project.NumberOfGrids(), 1);
}

TEST_F(DozerProductionWorker, MessageBoxesOfTheWorkerAndShownPositions)
{
  query.m_dataSource = CQueryAction::kPositionLogs;
  ASSERT_TRUE(production.StartCalculation(&query, &mine));
  CWinThread* worker = production.Worker();
  PumpUntil([&] { return ::WaitForSingleObject(worker->m_hThread, 0) == WAIT_OBJECT_0; }, worker->m_hThread);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_STREQ(Boxes()[0].GetString(), L"Unable to load data from Machine Position Logs");
  // Removes the ended worker; while it exists the second start below would be refused.
  EXPECT_FALSE(production.ReapFinishedWorker(true));

  // Shown positions: every position 2 m or more from its previous, with the slow motion's pause;
  // the steps alternate between 2 m and 1.5 m.
  query.m_dataSource = CQueryAction::kDatabase;
  // Gives x = 0, 2, 3.5, 5.5, 7 and so on: 2 m to each odd index and 1.5 m to each even one.
  // Positions are shown from 2 m on, so the even ones are left out.
  for (std::size_t k = 0; k < positions.size(); ++k)
    positions[k].easting = 3.5 * static_cast<double>(k / 2) + (k % 2 ? 2.0 : 0.0);
  production.m_showPositions = true;
  production.m_slowMotion = true;
  production.m_pause = 3;
  // Counted on the worker's thread and read here, hence atomic.
  std::atomic<int> pauses{0};
  // Takes the place of the real pause, so the test checks the length asked for without waiting.
  production.m_pauseFor = [&](int ms) {
    EXPECT_EQ(ms, 3);
    ++pauses;
  };
  production.m_positionSource = [this](CDozerProduction& p, const CQueryAction& q, std::int64_t,
                                       std::int64_t) {
    p.m_allPositions = positions;
    return p.CreateDozers({machine}, q.m_rehandleTolerance);
  };
  ASSERT_TRUE(production.StartCalculation(&query, &mine));
  PumpUntil([&] { return Completed(1); });
  production.CancelAndWait();
  const int shown = Count(view, dozerproduction::PositionUpdatedMessage(), 0);
  // Steps of 2 m end at odd indexes: 1 to 9 in the first period, 13 to 19 in the second (11
  // starts the second period, measured from itself).
  EXPECT_EQ(shown, 9);
  EXPECT_EQ(pauses.load(), shown);
}

} // namespace dozerproductiontest

namespace dozerproductiontest {

// ----- The document's Start and Stop Production -----

class DozerProductionDocument : public velmora::test::DocFixture {
protected:
  void SetUp() override
  {
    DocFixture::SetUp();
    platform::gui::UseHeadlessDisplay(1000, 700);
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = L"DozerProductionTestView";
    ::RegisterClassW(&wc);
    // Wakes the test thread when the worker reaches the gate. It is not added to the production's
    // views, so it receives no progress or completion.
    wake = ::CreateWindowExW(0, L"DozerProductionTestView", L"wake", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                             nullptr, nullptr, nullptr);
    doc = NewDocument(L".ms3");
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->m_pDozerProduction, nullptr);
  }
  void TearDown() override
  {
    // The document goes while the wake window and the fixture's services still exist, as it takes
    // its production with it.
    doc.reset();
    ::DestroyWindow(wake);
    DocFixture::TearDown();
  }
  std::unique_ptr<velmora::test::TestDoc> doc;
  HWND wake = nullptr;
};

TEST_F(DozerProductionDocument, StartAndStopFollowTheWorkerAndTheFinishedFlag)
{
  // Without a worker Start is offered and Stop is not. These checks run the document's command
  // updates, which also reap an ended worker.
  EXPECT_TRUE(doc->Enabled(ID_PRODUCTION_START));
  EXPECT_FALSE(doc->Enabled(ID_PRODUCTION_STOP));

  CDozerProduction& production = *doc->m_pDozerProduction;
  // A local that the document's production keeps a pointer to, though the document outlives this
  // test body. The worker must therefore have ended before the test returns.
  CAppSettings settings;
  DozerDimensions d;
  settings.AddDozer(d);
  production.m_pSettings = &settings;
  auto* grid = new CGeoZGrid(pushgridtest::FlatGrid(10, 10, 1.0, 10.0f));
  grid->SetName(L"Pad");
  ASSERT_NE(doc->m_pQJ3File->AddGrid(grid, 0, 0, 0, 0), 0);
  // Given to the document's pointers and not deleted here; the production is started with the same
  // objects, so they must last as long as the run.
  doc->m_pProductionQuery = new CQueryAction;
  doc->m_pMineInfo = new CMineInfo;
  CQueryAction& query = *doc->m_pProductionQuery;
  query.m_startTime.wYear = 2026, query.m_startTime.wMonth = 1, query.m_startTime.wDay = 1;
  query.m_timeLength = 1;
  query.m_timeInterval = 60;
  query.m_dataSource = CQueryAction::kDatabase;
  query.m_workDirectory = Wide(Folder());
  query.m_updateStartDate = false;
  query.UpdateEndTime();
  ASSERT_TRUE(production.AddProductionGrid(L"Pad", *doc->m_pQJ3File, query));
  Gate gate;
  gate.wake = wake;
  const int machine = d.number;
  // Uses the start passed in, the run's start in milliseconds, so the three positions fall at
  // seconds 1 to 3 of the run. It refers to locals of the test, which must not return while the
  // worker could still call it.
  production.m_positionSource = [&](CDozerProduction& p, const CQueryAction& q, std::int64_t start,
                                    std::int64_t) {
    gate.Arrive();
    for (int k = 0; k < 3; ++k)
      p.m_allPositions.push_back(Position(start + 1000 * (k + 1), 2.0 + k, 5.0, 0, kPositionValid, machine));
    return p.CreateDozers({machine}, q.m_rehandleTolerance);
  };
  production.m_pDocument = doc.get();
  ASSERT_TRUE(production.StartCalculation(doc->m_pProductionQuery, doc->m_pMineInfo));
  gate.WaitArrived();
  EXPECT_FALSE(doc->Enabled(ID_PRODUCTION_START));
  EXPECT_TRUE(doc->Enabled(ID_PRODUCTION_STOP));
  EXPECT_TRUE(doc->Command(ID_PRODUCTION_STOP));
  EXPECT_TRUE(production.m_cancel);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], L"Dozer Production Cancelled");
  // The wait that follows handles no messages. That works because no view is listed, so the worker
  // has no window of this thread to send to.
  gate.Open();
  ::WaitForSingleObject(production.Worker()->m_hThread, INFINITE);
  EXPECT_TRUE(production.m_finished) << "a cancelled run still finishes";
  // The order of these checks matters: asking whether Start is enabled is what reaps the ended
  // worker, so the check for a null worker has to come after it.
  EXPECT_TRUE(doc->Enabled(ID_PRODUCTION_START));
  EXPECT_EQ(production.Worker(), nullptr) << "the update reaped the ended worker";
  EXPECT_FALSE(doc->Enabled(ID_PRODUCTION_STOP));
  EXPECT_EQ(doc->m_pQJ3File->NumberOfGrids(), 1) << "a cancelled run adds no grid";
}

// A run of a document whose plan views are all closed (its other windows still showing the
// project) leaves its grids to the window thread: the worker never changes the project while the
// window thread reads it, and the grids are in the project once the ended worker is reaped, before
// Start is offered again.
TEST_F(DozerProductionDocument, WithNoViewListeningTheRunsGridsJoinTheProjectOnTheWindowThread)
{
  CDozerProduction& production = *doc->m_pDozerProduction;
  CAppSettings settings;
  DozerDimensions d;
  settings.AddDozer(d);
  production.m_pSettings = &settings;
  CQJ3File& project = *doc->m_pQJ3File;
  auto* grid = new CGeoZGrid(pushgridtest::FlatGrid(10, 10, 1.0, 10.0f));
  grid->SetName(L"Pad");
  ASSERT_NE(project.AddGrid(grid, 0, 0, 0, 0), 0);
  doc->m_pProductionQuery = new CQueryAction;
  doc->m_pMineInfo = new CMineInfo;
  CQueryAction& query = *doc->m_pProductionQuery;
  query.m_startTime.wYear = 2026, query.m_startTime.wMonth = 1, query.m_startTime.wDay = 1;
  query.m_timeLength = 1;
  query.m_timeInterval = 60;
  query.m_dataSource = CQueryAction::kDatabase;
  query.m_workDirectory = Wide(Folder());
  query.m_updateStartDate = false;
  query.UpdateEndTime();
  ASSERT_TRUE(production.AddProductionGrid(L"Pad", project, query));
  Gate gate;
  gate.wake = wake;
  const int machine = d.number;
  production.m_positionSource = [&](CDozerProduction& p, const CQueryAction& q, std::int64_t start,
                                    std::int64_t) {
    gate.Arrive();
    for (int k = 0; k < 3; ++k)
      p.m_allPositions.push_back(Position(start + 1000 * (k + 1), 2.0 + k, 5.0, 0, kPositionValid, machine));
    return p.CreateDozers({machine}, q.m_rehandleTolerance);
  };
  production.m_pDocument = doc.get();
  // The point of the test: with no view to hear the completion, no window takes the results, and
  // they must reach the project in another way.
  ASSERT_EQ(production.m_views.Count(), 0);
  ASSERT_TRUE(production.StartCalculation(doc->m_pProductionQuery, doc->m_pMineInfo));
  gate.WaitArrived();
  gate.Open();
  // The window thread goes on reading the project, as its windows draw it, until the run ends.
  const HANDLE thread = production.Worker()->m_hThread;
  // Keeps the last width read. 10 shows that the project's grid could be read while the run went
  // on.
  int seen = 0;
  while (::WaitForSingleObject(thread, 0) == WAIT_TIMEOUT)
    seen = project.NumberOfGrids() > 0 ? project.Grid(0)->NCols() : 0;
  EXPECT_EQ(seen, 10);
  EXPECT_TRUE(production.m_finished);
  // This update reaps the worker and takes its results into the project, so by the time Start is
  // offered the new grid is there. The checks below depend on this call.
  EXPECT_TRUE(doc->Enabled(ID_PRODUCTION_START));
  EXPECT_EQ(production.Worker(), nullptr) << "the update reaped the ended worker";
  ASSERT_EQ(project.NumberOfGrids(), 2) << "the run's grid did not reach the project";
  EXPECT_EQ(project.Grid(1)->Name(), dozerproduction::ResultName(L"Pad", query.m_endTime));
  // False means that nothing was left to take, as the update above already did.
  EXPECT_FALSE(production.TakeResultsIntoProject()) << "taken once";
}

// The grids of a run no view took, taken as the ended worker is reaped, are an undo step of their
// own as the view's are: Redo of a change undone before the run cannot take them out again, Undo
// takes back only them (the change before stays), and Redo gives them back.
TEST_F(DozerProductionDocument, WithNoViewListeningTheRunsGridsAreAnUndoStepOfTheirOwn)
{
  CDozerProduction& production = *doc->m_pDozerProduction;
  CAppSettings settings;
  DozerDimensions d;
  settings.AddDozer(d);
  production.m_pSettings = &settings;
  // The reference is kept across Undo and Redo below, which works only as long as these restore
  // into the same project object and do not replace it.
  CQJ3File& project = *doc->m_pQJ3File;
  auto* grid = new CGeoZGrid(pushgridtest::FlatGrid(10, 10, 1.0, 10.0f));
  grid->SetName(L"Pad");
  ASSERT_NE(project.AddGrid(grid, 0, 0, 0, 0), 0);
  doc->m_pProductionQuery = new CQueryAction;
  doc->m_pMineInfo = new CMineInfo;
  CQueryAction& query = *doc->m_pProductionQuery;
  query.m_startTime.wYear = 2026, query.m_startTime.wMonth = 1, query.m_startTime.wDay = 1;
  query.m_timeLength = 1;
  query.m_timeInterval = 60;
  query.m_dataSource = CQueryAction::kDatabase;
  query.m_workDirectory = Wide(Folder());
  query.m_updateStartDate = false;
  query.UpdateEndTime();
  ASSERT_TRUE(production.AddProductionGrid(L"Pad", project, query));
  const int machine = d.number;
  production.m_positionSource = [&](CDozerProduction& p, const CQueryAction& q, std::int64_t start,
                                    std::int64_t) {
    for (int k = 0; k < 3; ++k)
      p.m_allPositions.push_back(Position(start + 1000 * (k + 1), 2.0 + k, 5.0, 0, kPositionValid, machine));
    return p.CreateDozers({machine}, q.m_rehandleTolerance);
  };
  production.m_pDocument = doc.get();
  const CString result = dozerproduction::ResultName(L"Pad", query.m_endTime);
  // Counts the grids with the result's name and not all grids, so a result that was added twice
  // would show up as well.
  const auto results = [&] {
    int found = 0;
    for (std::uint16_t g = 0; g < project.NumberOfGrids(); ++g)
      found += project.Grid(g)->Name() == result;
    return found;
  };
  // A change before the run, and a change taken and undone: its Redo waits.
  project.CreateNewLayer(L"Before", 1, nullptr, nullptr);
  doc->PushUndoState(IDS_UNDO_EDIT_GRID, IDS_REDO_EDIT_GRID);
  // Taken after the layer that stays and before the one that is undone: this is the count that
  // each later check must find.
  const std::uint16_t layers = project.NumberOfLayers();
  project.CreateNewLayer(L"Undone", 1, nullptr, nullptr);
  doc->PushUndoState(IDS_UNDO_EDIT_GRID, IDS_REDO_EDIT_GRID);
  // Leaves a change waiting for Redo. Taking the run's grids must record a new step, which
  // discards it.
  doc->Undo();
  ASSERT_EQ(project.NumberOfLayers(), layers);

  ASSERT_EQ(production.m_views.Count(), 0);
  ASSERT_TRUE(production.StartCalculation(doc->m_pProductionQuery, doc->m_pMineInfo));
  ::WaitForSingleObject(production.Worker()->m_hThread, INFINITE);
  // Reaps the worker, and with that takes the grid and records the undo step.
  EXPECT_TRUE(doc->Enabled(ID_PRODUCTION_START));
  ASSERT_EQ(production.Worker(), nullptr) << "the update reaped the ended worker";
  ASSERT_EQ(results(), 1);

  // Nothing may be left to redo here. Both the grid and the number of layers must stay as they
  // are, or the old change came back.
  doc->Redo();
  EXPECT_EQ(results(), 1) << "Redo of the change undone before the run took the run's grid out";
  EXPECT_EQ(project.NumberOfLayers(), layers);
  // Goes back by one step, the run's: the grid disappears and the layer added before the run
  // stays.
  doc->Undo();
  EXPECT_EQ(results(), 0) << "Undo did not take the run's grid back";
  EXPECT_EQ(project.NumberOfLayers(), layers) << "Undo took the change before the run";
  doc->Redo();
  EXPECT_EQ(results(), 1) << "Redo did not give the run's grid back";
}

TEST_F(DozerProductionDocument, ACancelledQuerySheetDropsTheQueryAndTheMineSettings)
{
  // The sheet offers the project's grid and leaves it to the project.
  auto* grid = new CGeoZGrid(pushgridtest::FlatGrid(10, 10, 1.0, 10.0f));
  ASSERT_NE(doc->m_pQJ3File->AddGrid(grid, 0, 0, 0, 0), 0);
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  // Has to be arranged before the command, which does not return until the sheet is closed. The
  // step runs while the sheet is up and presses Cancel in the window then active.
  script.Run({[] {
    const HWND sheet = ::GetActiveWindow();
    ::SendMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
  }});
  // True says that the command was handled, not that a run began; the null pointers below show
  // that cancelling left nothing behind.
  EXPECT_TRUE(doc->Command(ID_PRODUCTION_START));
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(doc->m_pProductionQuery, nullptr);
  EXPECT_EQ(doc->m_pMineInfo, nullptr);
  EXPECT_EQ(doc->m_pDozerProduction->Worker(), nullptr);
  EXPECT_TRUE(Messages().empty());
  ASSERT_EQ(doc->m_pQJ3File->NumberOfGrids(), 1);
  // The same object, not a copy. Its name, size and an elevation are then read, which would fail
  // if the sheet had deleted or changed the grid it offered.
  ASSERT_EQ(doc->m_pQJ3File->Grid(0), grid);
  EXPECT_EQ(grid->Name(), CString(L"Pad"));
  EXPECT_EQ(grid->NCols(), 10);
  EXPECT_FLOAT_EQ(static_cast<float>(grid->GridElevation(3, 4)), 10.0f);
}

TEST_F(DozerProductionDocument, TheViewSubmenuItemsHaveNoHandler)
{
  // False means that no handler took the command, in contrast to Start and Stop, for which Command
  // returns true.
  EXPECT_FALSE(doc->Command(ID_PRODUCTION_VIEW_PLAN));
  EXPECT_FALSE(doc->Command(ID_PRODUCTION_VIEW_3D));
}

} // namespace dozerproductiontest
