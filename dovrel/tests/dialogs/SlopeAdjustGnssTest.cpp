// The slope adjust dialog's receiver info button against the receiver simulator on a
// pseudo-terminal: a closed receiver is connected through its connecting dialog, fast
// positioning is started and the status dialog given to the dialog is shown, its changed flag
// taken over. Without a receiver the button does the same for the total station given.
#include "DialogsTestSupport.h"
#include "dovrel/dialogs/SlopeAdjustDlg.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "dovrel/totalstation/TotalStationSimulator.h"
#include "pemrin/BitmapButton.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

using namespace dialogtest;

namespace {

// A receiver that counts the fast-positioning starts it is asked for.
class CountingGPS : public gnsstest::TestGPS {
public:
  using TestGPS::TestGPS;
  bool StartFastPositioning() override
  {
    starts.fetch_add(1);
    return TestGPS::StartFastPositioning();
  }
  std::atomic<int> starts{0};
};

class SlopeAdjustGnss : public DialogsFixture {
protected:
  std::unique_ptr<CXMLMachineFile> file = implementtest::EmptyMachineFile();
  implementtest::PlainImplement implement{L"Blade", *file};
  TestSlopeSensor cross{SLOPE_AXIS_CROSS};
  TestSlopeSensor main{SLOPE_AXIS_MAIN};
  TestSlopeSensor blade{SLOPE_AXIS_MAIN};
  CNoRotationSensor rotation;
  testsupport::PtyLine line;
  testsupport::ScopedComName com{7, line.SlavePath()};
  sensortest::TestClock clock;
};

} // namespace

TEST_F(SlopeAdjustGnss, TheInfoButtonConnectsAClosedReceiverStartsFastPositioningAndShowsTheStatusDialog)
{
  gnsstest::ReceiverSimulator sim(line, gnsstest::ReceiverSimulator::Options{});
  auto record = gnsstest::MachineFileWith(gnsstest::SerialRecord(7, {115200}));
  CountingGPS gps(L"Body", *record, nullptr);
  GPSWaits waits = gnsstest::FastWaits();
  waits.ConfigureTimeout = 60;
  gps.SetWaits(waits);
  gps.SetClock(&clock);
  ASSERT_NE(gps.GetCommsState(), COMMS_CONNECTED);

  TestStatusDlg status(&implement);
  bool connectedWhenShown = false;
  int startsWhenShown = 0;
  status.onShow = [&](TestStatusDlg& shown) {
    connectedWhenShown = gps.CommsConnected();
    startsWhenShown = gps.starts.load();
    shown.SetChanged(true);
  };
  CSlopeAdjustDlg dlg(&cross, &main, &blade, &rotation, &implement, false, nullptr, 0);
  dlg.SetGPS(&gps, &status);
  Open(dlg);
  VU21BitmapButton* info = dlg.Button(CSlopeAdjustDlg::kInfo);
  ASSERT_TRUE(Visible(info));
  EXPECT_FALSE(Visible(dlg.Button(CSlopeAdjustDlg::kAuxInfo))); // no aux receiver
  EXPECT_FALSE(dlg.Changed());

  // The click runs the connecting dialog until the receiver is configured, then the status
  // dialog, which closes itself.
  ClickWindow(info);
  EXPECT_EQ(status.shown, 1);
  EXPECT_TRUE(connectedWhenShown);
  // One start by the receiver's own connect sequence, one by the button before the dialog.
  EXPECT_EQ(startsWhenShown, 2);
  EXPECT_TRUE(gps.FastPositioningActive());
  EXPECT_GT(sim.Commands().size(), 0u);
  EXPECT_TRUE(dlg.Changed());

  // Connected already: no connecting dialog, straight to fast positioning and the status dialog.
  status.onShow = nullptr;
  ClickWindow(info);
  EXPECT_EQ(status.shown, 2);
  EXPECT_EQ(gps.starts.load(), 3);
  Close(dlg);
  gps.CloseComms();
}

TEST_F(SlopeAdjustGnss, WithoutAReceiverTheInfoButtonShowsTheTotalStationsStatus)
{
  CXMLMachineFile stationFile;
  stationFile.NewDocument();
  CGeoPoint start(500, 600, 50);
  // The simulator's thread runs from its constructor on: a class derived from it would race
  // that thread for its own table of calls, so the start is seen on the station itself.
  CTotalStationSimulator station(L"TS1", stationFile, nullptr, start, {}, L"Halvex Robot");
  ASSERT_TRUE(station.CommsConnected());
  // The simulator tracks once built: stopped here, so that only the dialog can start it again.
  ASSERT_TRUE(station.StopFastPositioning());
  ASSERT_FALSE(station.FastPositioningActive());
  TestStatusDlg status(&implement);
  status.onShow = [&](TestStatusDlg& shown) { shown.SetChanged(true); };
  CSlopeAdjustDlg dlg(&cross, &main, &blade, &rotation, &implement, false, nullptr, 0);
  dlg.SetTotalstation(&station, &status);
  Open(dlg);
  VU21BitmapButton* info = dlg.Button(CSlopeAdjustDlg::kInfo);
  ASSERT_TRUE(Visible(info));
  EXPECT_FALSE(Visible(dlg.Button(CSlopeAdjustDlg::kAuxInfo)));
  ClickWindow(info);
  EXPECT_EQ(status.shown, 1);
  EXPECT_TRUE(station.FastPositioningActive()) << "the status dialog did not start the station's tracking";
  EXPECT_TRUE(dlg.Changed());
  Close(dlg);
}

TEST_F(SlopeAdjustGnss, AConnectionCancelledInItsDialogClosesTheReceiverAndShowsNoStatus)
{
  gnsstest::ReceiverSimulator::Options silent;
  silent.Answer = false;
  gnsstest::ReceiverSimulator sim(line, silent);
  auto record = gnsstest::MachineFileWith(gnsstest::SerialRecord(7, {115200}));
  CountingGPS gps(L"Body", *record, nullptr);
  // Nothing answers: no answer can come late, and each unanswered command (the one the cancel
  // waits for among them) ends in a few milliseconds.
  GPSWaits waits = gnsstest::FastWaits();
  waits.CommandTimeout = 10;
  waits.ConfigureTimeout = 10;
  gps.SetWaits(waits);
  gps.SetClock(&clock);
  TestStatusDlg status(&implement);
  CSlopeAdjustDlg dlg(&cross, &main, &blade, &rotation, &implement, false, nullptr, 0);
  dlg.SetGPS(&gps, &status);
  Open(dlg);
  std::wstring connectingTitle;
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run({[&] {
    const HWND connecting = ::GetActiveWindow();
    connectingTitle = Text(connecting);
    ::PostMessageW(connecting, WM_COMMAND, IDCANCEL, 0);
  }});
  ClickWindow(dlg.Button(CSlopeAdjustDlg::kInfo));
  EXPECT_TRUE(script.Done());
  EXPECT_FALSE(connectingTitle.empty());
  EXPECT_EQ(status.shown, 0);
  EXPECT_EQ(gps.starts.load(), 0);
  EXPECT_TRUE(testsupport::WaitFor([&] { return !gps.Connecting(); }, gnsstest::kPatience));
  EXPECT_NE(gps.GetCommsState(), COMMS_CONNECTED);
  EXPECT_FALSE(dlg.Changed());
  Close(dlg);
}

TEST_F(SlopeAdjustGnss, OkRefreshesTheFrameOffsetsOnlyWithAFrameSensor)
{
  for (const bool frame : {false, true}) {
    SCOPED_TRACE(frame);
    gnsstest::ReceiverSimulator sim(line, gnsstest::ReceiverSimulator::Options{});
    auto record = gnsstest::MachineFileWith(gnsstest::SerialRecord(7, {115200}));
    CountingGPS gps(L"Body", *record, nullptr);
    GPSWaits waits = gnsstest::FastWaits();
    waits.ConfigureTimeout = 60;
    gps.SetWaits(waits);
    gps.SetClock(&clock);
    gps.OpenComms(true);
    ASSERT_TRUE(testsupport::WaitFor([&] { return gps.CommsConnected() && !gps.Connecting(); }, gnsstest::kPatience));
    // The frame sensor is the mastless system's third IMU.
    gps.SetMastlessMode(true);
    gps.SetUse3IMU(frame);

    TestStatusDlg status(&implement);
    CSlopeAdjustDlg dlg(&cross, &main, &blade, &rotation, &implement, false, nullptr, 0);
    dlg.SetGPS(&gps, &status);
    dlg.SetBodyOffsets(true);
    Open(dlg);
    ClickWindow(dlg.OkButton());
    EXPECT_EQ(sim.CountOf("print,/par/mc/dozer/body/slope/offs/val"), 1u);
    EXPECT_EQ(sim.CountOf("print,/par/mc/dozer/frame/slope/offs/val"), frame ? 1u : 0u);
    EXPECT_EQ(sim.CountOf("print,/par/mc/dozer/frame/yaw/offs/val"), frame ? 1u : 0u);
    gps.CloseComms();
  }
}
