// The concrete screed machine's diagnostics tab: it takes the dual paver's tab's place before the
// machine's own tabs, shows the screed's sides and the design slopes under the primary sensor, and
// refreshes while the machine's event thread rewrites what it shows.
#include "rigvane/tests/pavers/ConcreteScreedTestSupport.h"

#include "dovrel/implement/Screed.h"
#include "morvath/Geo7PTrans.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "rigvane/machine/GuidanceWorker.h"
#include "rigvane/pavers/ConcreteScreedMachineDiagnosticsDlg.h"
#include "testsupport/WaitFor.h"
#include "zentha/GeoTypes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace concrete_screed_diagnostics_test {
namespace {

using namespace screedtest;
using Tab = CConcreteScreedMachineDiagnosticsDlg;

// Gives the tests the base machine's tabs by themselves, as the measure for what the screed
// machine adds.
class MachineTabs : public TestScreedMachine {
public:
  using TestScreedMachine::TestScreedMachine;
  // The qualified name bypasses the virtual call, so the tabs come from the base machine and not
  // from the screed machine's override.
  void MachinePages(std::vector<VU21TabDialog*>& pages) { CMachine::GetDiagnosticPages(pages, nullptr); }
};

// Members are destroyed in reverse order, so the machine goes before the file it was made from.
struct MadeTabs {
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<MachineTabs> machine;
};

MadeTabs MakeTabs()
{
  MadeTabs made;
  made.file = pavertest::PaverFile(ScreedSpec());
  made.machine = std::make_unique<MachineTabs>(L"Paver 3", *made.file);
  made.machine->UpdateParametersFromXML(*made.file);
  made.machine->UseTestParts(*made.file);
  return made;
}

// Copies the names into strings of their own, so the result outlives the pages. Pages before the
// given index are skipped, which lets a caller leave out the tab in front.
std::vector<std::wstring> Names(const std::vector<VU21TabDialog*>& pages, size_t from = 0)
{
  std::vector<std::wstring> names;
  for (size_t i = from; i < pages.size(); ++i)
    names.push_back(pages[i]->TabName());
  return names;
}

// The expected list is the base machine's tabs with one more in front. It is built twice, because
// ending the diagnostics drops the page and the next call has to make a new one in the same place.
TEST(ConcreteScreedDiagnostics, TheMachinesTabTakesThePaversPlaceBeforeTheMachineTabs)
{
  MadeTabs made = MakeTabs();
  MachineTabs& m = *made.machine;
  std::vector<VU21TabDialog*> machineTabs;
  m.MachinePages(machineTabs);
  // The machine makes its tabs anew on each call: their names are taken now.
  const std::vector<std::wstring> machineNames = Names(machineTabs);
  for (int round = 0; round < 2; ++round) {
    std::vector<VU21TabDialog*> pages;
    m.GetDiagnosticPages(pages, nullptr);
    // Only the number of the first list's pages is used from here on; its pointers are not
    // followed again.
    ASSERT_EQ(pages.size(), machineTabs.size() + 1);
    EXPECT_EQ(pages[0], m.ScreedDiagnosticsPage());
    EXPECT_EQ(pages[0]->TabName(), L"Concrete Screed Machine");
    EXPECT_EQ(Names(pages, 1), machineNames);
    EXPECT_EQ(m.DiagnosticsPage(), nullptr) << "no dual paver tab";
    m.EndDiagnostics();
    EXPECT_EQ(m.ScreedDiagnosticsPage(), nullptr);
  }
}

// Only the left side is placed, and the tab is ticked without a window of its own. The values are
// compared with the screed's frame rather than with fixed numbers, so the test checks which source
// feeds which field.
TEST(ConcreteScreedDiagnostics, TheTabShowsTheScreedsSidesAndNoRightDesignSlopes)
{
  MadeTabs made = MakeTabs();
  MachineTabs& m = *made.machine;
  std::vector<VU21TabDialog*> pages;
  m.GetDiagnosticPages(pages, nullptr);
  Tab* tab = m.ScreedDiagnosticsPage();
  ASSERT_NE(tab, nullptr);
  CScreed* screed = m.Screed();
  CGeoPoint left(1000.0, 2000.0, 50.0);
  screed->UpdateTrans(left, CDualPaver::kImplementLeft, 0.02, -0.01, false, 0.0, 0.0);
  tab->Tick();
  CGeo7PTrans* trans = screed->LeftTrans();
  ASSERT_NE(trans, nullptr);
  // The pitch is shown with the opposite sign of the frame's rotation about X; roll and bearing
  // keep theirs.
  EXPECT_DOUBLE_EQ(tab->m_leftPitch.m_value, -trans->RotX());
  EXPECT_DOUBLE_EQ(tab->m_leftRoll.m_value, trans->RotY());
  EXPECT_DOUBLE_EQ(tab->m_leftBearing.m_value, trans->RotZ());
  EXPECT_DOUBLE_EQ(tab->m_leftElevation.m_value, screed->GetLeftElevation());
  EXPECT_DOUBLE_EQ(tab->m_rightElevation.m_value, screed->GetRightElevation());
  EXPECT_EQ(tab->m_rightDesignFirst.m_value, GEO_UNSET);
  EXPECT_EQ(tab->m_rightDesignSecond.m_value, GEO_UNSET);
  m.EndDiagnostics();
}

TEST(ConcreteScreedDiagnostics, TheCheckBoxSwitchesElevationZeroWhenStopped)
{
  platform::gui::UseHeadlessDisplay(1024, 768);
  MadeTabs made = MakeTabs();
  MachineTabs& m = *made.machine;
  std::vector<VU21TabDialog*> pages;
  m.GetDiagnosticPages(pages, nullptr);
  Tab* tab = m.ScreedDiagnosticsPage();
  ASSERT_NE(tab, nullptr);
  // Taken from the machine, so the test holds for either default: the first switch must invert it
  // and the second must restore it.
  const bool before = m.Elevation0WhenVelocity0();
  HWND host = ::CreateWindowExW(0, L"#32770", L"Diagnostics", WS_POPUP | WS_VISIBLE | WS_CAPTION, 10, 10, 700,
                                500, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(tab->Create(tab->GetTemplateId(), CWnd::FromHandle(host)));
  tab->ShowWindow(SW_SHOW);
  dlgtest::Pump();
  // The handle is kept because the page may not be touched once the diagnostics have ended, while
  // the handle can still be asked whether its window exists.
  const HWND window = tab->m_hWnd;
  EXPECT_EQ(tab->m_elevation0WhenVelocity0.GetCheck() == BST_CHECKED, before);
  HWND box = ::GetDlgItem(tab->m_hWnd, static_cast<int>(Tab::kElevation0WhenVelocity0));
  ASSERT_NE(box, nullptr);
  RECT r{};
  ::GetClientRect(box, &r);
  // A click on the box, then the space bar on the focused box.
  dlgtest::Click(box, 6, r.bottom / 2);
  dlgtest::Pump();
  EXPECT_EQ(m.Elevation0WhenVelocity0(), !before);
  // The key goes to the window with the focus, so this step relies on the click before it having
  // focused the box.
  dlgtest::Key(VK_SPACE);
  dlgtest::Pump();
  EXPECT_EQ(m.Elevation0WhenVelocity0(), before);
  m.EndDiagnostics();
  // Checked while the host still exists. Destroying the host first would take the child window
  // with it and hide a tab that had not closed itself.
  EXPECT_FALSE(::IsWindow(window)) << "no tab window is left with a timer on a freed page";
  ::DestroyWindow(host);
  dlgtest::Pump();
}

// Runs the tab's refresh on this thread while the event thread updates the screed. No values are
// compared inside the loop, since the screed may change between a refresh and the comparison.
TEST(ConcreteScreedDiagnostics, TheTabRefreshesWhileTheEventThreadRewritesTheScreed)
{
  MadeTabs made = MakeTabs();
  MachineTabs& m = *made.machine;
  m.fix->valid = true;
  m.fix->position.SetGrid(1000.0, 2000.0, 100.0);
  std::vector<VU21TabDialog*> pages;
  m.GetDiagnosticPages(pages, nullptr);
  Tab* tab = m.ScreedDiagnosticsPage();
  ASSERT_NE(tab, nullptr);

  pavertest::PaverClock clock;
  m.SetEventClock(&clock);
  GuidanceWorkerTiming workers;
  workers.WaitTimeout = 5;
  m.SetGuidanceWorkerTiming(workers);
  ASSERT_TRUE(m.OpenComms() || m.EventThreadRunning());
  ASSERT_TRUE(testsupport::WaitFor([&] { return m.EventThreadRunning(); }, std::chrono::seconds(30)));
  // Passes may have run before the loop starts, so they are counted from here.
  const int start = m.headingPasses.load();
  int refreshes = 0;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Goes on until there are both 200 refreshes and 40 passes, or until thirty seconds are over.
  // Fewer passes than refreshes are asked for, because signals set before the thread wakes can
  // merge into one pass.
  while ((refreshes < 200 || m.headingPasses.load() - start < 40) && std::chrono::steady_clock::now() < giveUp) {
    clock.tick += 10;
    // The directions change now and then: the passes re-arm the hold and place the screed.
    if (refreshes % 20 == 0)
      m.zuzizoru->Directions(1 + (refreshes / 20) % 2, 0);
    ::SetEvent(m.PositionEvent());
    tab->Tick();
    ++refreshes;
  }
  // The thread is stopped before the clock is taken away, because the clock is a local that the
  // passes read and that is destroyed before the machine. With the thread gone, the values below
  // can be compared without a change in between.
  m.ShutDownEventThread(false);
  m.CloseComms();
  m.SetEventClock(nullptr);
  EXPECT_GE(m.headingPasses.load() - start, 40) << "the event thread ran its passes";
  // After the last pass the tab shows what the screed holds.
  tab->Tick();
  CScreed* screed = m.Screed();
  EXPECT_DOUBLE_EQ(tab->m_leftElevation.m_value, screed->GetLeftElevation());
  if (CGeo7PTrans* trans = screed->LeftTrans()) {
    EXPECT_DOUBLE_EQ(tab->m_leftBearing.m_value, trans->RotZ());
  }
  m.EndDiagnostics();
}

} // namespace
} // namespace concrete_screed_diagnostics_test
