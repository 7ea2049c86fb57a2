// The long-link total-station simulator tells an attached window of each new position (0x8026)
// only while the station has an adjust dialog handed out: from GetAdjustmentDlg until
// EndSensorAdjust, for moves made on the UI thread and for the ticks of its own update thread.
#include "dovrel/dialogs/SensorAdjustDlg.h"
#include "dovrel/mc/TervascLPSSimulator.h"
#include "dovrel/tests/sensor/support/SensorTestSupport.h"
#include "dovrel/tests/support/totalstation/StationClocks.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/gui/WinUser.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

// A simulator at `start` (only one at the origin drives itself) on a new document, with a
// headless window attached.
struct LongLinkAdjustRig {
  explicit LongLinkAdjustRig(CGeoPoint start) : start(start)
  {
    platform::gui::UseHeadlessDisplay(320, 240);
    file.NewDocument();
    simulator = std::make_unique<CTervascLPSSimulator>(CString(L"TS Sim"), file, nullptr, this->start,
                                                       std::vector<CPositionSensorSimulator*>{}, CString());
    window = windows.Make();
    simulator->Attach(window);
  }
  ~LongLinkAdjustRig()
  {
    simulator->Detach(window);
    simulator->CloseComms();
    simulator.reset();
  }
  size_t Told()
  {
    windows.Pump();
    return windows.Count(window, PSM_NEW_POSITION);
  }

  CXMLMachineFile file;
  CGeoPoint start;
  sensortest::RecordingWindows windows;
  CWnd* window = nullptr;
  std::unique_ptr<CTervascLPSSimulator> simulator;
};

TEST(LongLinkAdjust, AMoveIsToldOnlyWhileTheAdjustDialogIsHandedOut)
{
  LongLinkAdjustRig rig(CGeoPoint(500, 600, 50));
  CGeoPoint at(510, 600, 50);
  rig.simulator->ChangeSimulatorPos(at);
  EXPECT_EQ(rig.Told(), 0u);

  CSensorAdjustDlg* adjust = rig.simulator->GetAdjustmentDlg(nullptr, nullptr, 7);
  ASSERT_NE(adjust, nullptr);
  rig.simulator->ChangeSimulatorPos(at);
  rig.simulator->ChangeSimulatorPos(at);
  EXPECT_EQ(rig.Told(), 2u);

  rig.simulator->EndSensorAdjust();
  rig.simulator->ChangeSimulatorPos(at);
  EXPECT_EQ(rig.Told(), 2u);

  // A dialog asked for again opens again; one replacing another keeps it open.
  rig.simulator->GetAdjustmentDlg(nullptr, nullptr, 7);
  rig.simulator->GetAdjustmentDlg(nullptr, nullptr, 7);
  rig.simulator->ChangeSimulatorPos(at);
  EXPECT_EQ(rig.Told(), 3u);
  rig.simulator->EndSensorAdjust();
  rig.simulator->ChangeSimulatorPos(at);
  EXPECT_EQ(rig.Told(), 3u);
}

TEST(LongLinkAdjust, TheUpdateThreadsTicksAreToldWhileTheDialogIsOpen)
{
  // The simulator at the origin drives itself; its ticks are stepped by the test.
  LongLinkAdjustRig rig(CGeoPoint(0, 0, 0));
  tstest::StepClock clock;
  rig.simulator->CloseComms();
  rig.simulator->SetStationClock(&clock);
  rig.simulator->OpenComms(true);
  ASSERT_TRUE(testsupport::WaitForQuickly(
      [&] { return rig.simulator->CommsConnected() && !rig.simulator->Connecting(); },
      std::chrono::seconds(20)));
  ASSERT_TRUE(clock.AwaitWaits(1));
  rig.simulator->SetSimulatorVelocity(1.0);
  CGeoPoint at(500, 600, 50);
  rig.simulator->ChangeSimulatorPos(at);
  // A tick with no dialog: nothing is told.
  ASSERT_TRUE(clock.Cycle());
  EXPECT_NEAR(rig.simulator->SimulatedPosition().Northing(), 500.2, 1e-9);
  EXPECT_EQ(rig.Told(), 0u);

  rig.simulator->GetAdjustmentDlg(nullptr, nullptr, 7);
  ASSERT_TRUE(clock.Cycle());
  ASSERT_TRUE(clock.Cycle());
  EXPECT_TRUE(rig.windows.PumpUntil([&] { return rig.windows.Count(rig.window, PSM_NEW_POSITION) == 2; }));

  rig.simulator->EndSensorAdjust();
  ASSERT_TRUE(clock.Cycle());
  EXPECT_NEAR(rig.simulator->SimulatedPosition().Northing(), 500.8, 1e-9);
  EXPECT_EQ(rig.Told(), 2u);
  EXPECT_TRUE(rig.simulator->CloseComms());
}

} // namespace
