// The long-range Bluetooth hand-over dialog on the station simulator: a one-sided machine whose
// instrument in use and whose candidate are simulated robotic stations (their update threads
// parked on a stepped clock, so they stand still). The tabs are the one-sided ones, the status
// tab shows both tracking, a hand-over on the side page is logged without a side label, and a
// Reset on the report zeroes the candidate's corrections too.
#include "rigvane/handover/LPSHandoverLRBtDlg.h"
#include "rigvane/handover/LPSHandoverTSDlg.h"
#include "rigvane/handover/LPSHandoverTSReportDlg.h"
#include "rigvane/handover/LPSHandoverTSStatusDlg.h"
#include "rigvane/tests/handover/HandoverTestSupport.h"

#include "dovrel/tests/support/totalstation/StationClocks.h"
#include "dovrel/totalstation/TotalStationSimulator.h"

#include <gtest/gtest.h>

namespace lpshandoverlrbtsimulatortest {
namespace {

using namespace handovertest;

class LRBtHandoverOnSimulator : public HandoverFixture {
protected:
  void SetUp() override
  {
    HandoverFixture::SetUp();
    CLPSHandoverTSDlg::ForgetLastTransition();
    machine = Machine();
  }
  void TearDown() override
  {
    HandoverFixture::TearDown();
    CLPSHandoverTSDlg::ForgetLastTransition();
  }
  // A simulator at `at`, its update thread restarted on the parked clock.
  std::unique_ptr<CTotalStationSimulator> Simulator(const wchar_t* name, CGeoPoint at)
  {
    auto simulator =
        std::make_unique<CTotalStationSimulator>(CString(name), file, nullptr, at,
                                                 std::vector<CPositionSensorSimulator*>{}, CString(L"Halvex Robot"));
    simulator->CloseComms();
    simulator->SetStationClock(&parked);
    simulator->OpenComms(true);
    EXPECT_TRUE(testsupport::WaitForQuickly(
        [&] { return simulator->CommsConnected() && !simulator->Connecting(); }, std::chrono::seconds(20)));
    return simulator;
  }

  tstest::StepClock parked;
  std::unique_ptr<SwapCountingMachine> machine;
};

TEST_F(LRBtHandoverOnSimulator, OneSidedTabsStatusLogAndResetOnSimulatedStations)
{
  auto inUse = Simulator(L"Sim A", CGeoPoint(1000, 2000, 50));
  auto candidate = Simulator(L"Sim B", CGeoPoint(1000.2, 2000.1, 50));
  candidate->SetNoChangeEvent(true);
  candidate->SetTransitionNorthingCorrection(0.4);
  candidate->SetTransitionEastingCorrection(-0.3);

  CLPSHandoverLRBtDlg dlg(machine.get(), 12, inUse.get(), nullptr, {candidate.get()}, nullptr, 0);
  dlg.SetPollPeriod(3600000);
  dlg.m_transitionElevation = false;
  Open(dlg);
  std::vector<std::wstring> captions;
  for (int tab = 0; tab < dlg.Tabs().GetItemCount(); ++tab)
    captions.push_back(dlg.Tabs().GetTabDialogCaption(tab));
  EXPECT_EQ(captions, (std::vector<std::wstring>{L"Status", L"Active", L"Rules", L"Report"}));

  Tick(dlg);
  CLPSHandoverTSStatusDlg* status = dlg.StatusTab();
  EXPECT_EQ(TextOf(status->m_hWnd, CLPSHandoverTSStatusDlg::kNames[0]), L"Sim A");
  EXPECT_EQ(TextOf(status->m_hWnd, CLPSHandoverTSStatusDlg::kNames[1]), L"Sim B");
  EXPECT_EQ(TextOf(status->Button(0)), L"Tracking");
  EXPECT_EQ(TextOf(status->Button(1)), L"Tracking");
  EXPECT_FALSE(Shown(status->m_hWnd, CLPSHandoverTSStatusDlg::kNames[2]));

  ASSERT_TRUE(dlg.Tabs().SetActiveTab(1));
  Tick(dlg);
  Click(dlg.FirstTab()->Button(CLPSHandoverTSDlg::kAlternateActivate));
  Tick(dlg);
  ASSERT_EQ(dlg.Log().size(), 1u);
  EXPECT_EQ(dlg.Log()[0].side, L"") << "one-sided: no side label";
  EXPECT_EQ(dlg.Log()[0].from, L"Sim A");
  EXPECT_EQ(dlg.Log()[0].to, L"Sim B");
  EXPECT_TRUE(dlg.FirstHandoverRequested());

  ASSERT_TRUE(dlg.Tabs().SetActiveTab(3));
  answer = IDYES;
  Click(dlg.ReportTab()->ResetButton());
  Tick(dlg);
  EXPECT_TRUE(dlg.Log().empty());
  EXPECT_EQ(candidate->GetTransitionNorthingCorrection(), 0.0) << "a candidate, not only the one in use";
  EXPECT_EQ(candidate->GetTransitionEastingCorrection(), 0.0);
  EXPECT_EQ(inUse->GetTransitionNorthingCorrection(), 0.0);
  Press(dlg.m_hWnd, CLPSHandoverLRBtDlg::kOk);
  EXPECT_TRUE(dlg.m_changed);
  EXPECT_EQ(dlg.m_newFirst, candidate.get());
  Close(dlg);
}

} // namespace
} // namespace lpshandoverlrbtsimulatortest
