// The concrete paver's pzLPS diagnostics tab: when it joins the diagnostics pages, what it shows,
// and its refreshes against the assist passes of the machine's event thread.
#include "rigvane/tests/pavers/ConcretePaverTestSupport.h"

#include "rigvane/machine/GuidanceWorker.h"
#include "rigvane/pavers/ConcretepzLPSDiagnosticsDlg.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace concrete_paver_diagnostics_test {

using namespace concretetest;

TEST(ConcretePaverDiagnostics, TheTabJoinsThePagesOnlyWhileThepzLPSSetIsComplete)
{
  for (const bool complete : {true, false}) {
    SCOPED_TRACE(complete ? "complete" : "no station");
    AssistRig rig;
    if (!complete)
      rig.paver->UseStation(nullptr);
    std::vector<VU21TabDialog*> pages;
    rig.paver->GetDiagnosticPages(pages, nullptr);
    CConcretepzLPSDiagnosticsDlg* tab = rig.paver->pzLPSDiagnosticsPage();
    EXPECT_EQ(tab != nullptr, complete);
    EXPECT_EQ(std::count(pages.begin(), pages.end(), tab), complete ? 1 : 0);
    if (tab) {
      EXPECT_EQ(tab->TabName(), std::wstring(L"Concrete Paver pzLPS"));
    }
    rig.paver->EndDiagnostics();
    EXPECT_EQ(rig.paver->pzLPSDiagnosticsPage(), nullptr);
  }
}

TEST(ConcretePaverDiagnostics, ATickShowsTheSevenPointsTheSlopesAndTheBearing)
{
  AssistRig rig;
  CConcretepzLPSDiagnosticsDlg tab(rig.paver.get(), nullptr);
  tab.Tick();
  const double north[7] = {5000.0, 5000.0, 5001.0, 5001.0, 5000.0, 5000.0, 5000.0};
  const double east[7] = {1998.0, 2002.0, 1998.0, 2002.0, 2000.0, 1998.0, 2002.0};
  const double elevation[7] = {100.1, 100.2, 100.9, 101.9, 100.0, 101.0, 102.0};
  for (std::size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(tab.m_grid[i][0].m_value, north[i]);
    EXPECT_DOUBLE_EQ(tab.m_grid[i][1].m_value, east[i]);
    EXPECT_DOUBLE_EQ(tab.m_elevation[i].m_value, elevation[i]);
  }
  EXPECT_DOUBLE_EQ(tab.m_mainSlope.m_value, 0.015);
  EXPECT_DOUBLE_EQ(tab.m_crossSlope.m_value, -0.02);
  EXPECT_DOUBLE_EQ(tab.m_bearing.m_value, rig.paver->Bearing());
}

// Assist passes on the machine's event thread move both assist points at once while the UI
// thread refreshes the tab: every refresh shows one pass's points, never a mix of two.
TEST(ConcretePaverDiagnostics, RefreshesReadTheAssistPointsBetweenTwoEventPasses)
{
  AssistRig rig;
  TestConcretePaver& paver = *rig.paver;
  CConcretepzLPSDiagnosticsDlg tab(&paver, nullptr);
  PaverClock clock;
  paver.SetEventClock(&clock);
  GuidanceWorkerTiming workers;
  workers.WaitTimeout = 5;
  paver.SetGuidanceWorkerTiming(workers);
  // Both points start level; each pass lifts both to its count.
  rig.screed->points[CScreed::kRightAssist].SetGridElevation(101.0);
  rig.screed->moveOnPlacement.store(true);
  ASSERT_TRUE(paver.OpenComms() || paver.EventThreadRunning());
  ASSERT_TRUE(testsupport::WaitFor([&] { return paver.EventThreadRunning(); }, std::chrono::seconds(30)));
  double last = 0.0;
  int moved = 0;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (int refresh = 0; (refresh < 300 || moved < 20) && std::chrono::steady_clock::now() < giveUp; ++refresh) {
    clock.tick += 10;
    ::SetEvent(paver.AssistEvent());
    tab.Tick();
    const double left = tab.m_elevation[5].m_value, right = tab.m_elevation[6].m_value;
    ASSERT_DOUBLE_EQ(left, right) << "refresh " << refresh << " mixed two passes";
    if (left != last)
      ++moved;
    last = left;
  }
  paver.ShutDownEventThread(false);
  paver.CloseComms();
  paver.SetEventClock(nullptr);
  EXPECT_GE(moved, 20) << "the passes moved the points while the tab refreshed";
}

} // namespace concrete_paver_diagnostics_test
