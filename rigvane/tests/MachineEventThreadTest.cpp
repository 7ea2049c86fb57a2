// The machine's event thread: a position from the GNSS simulator runs one pass and tells the
// attached windows, the 2D pass keeps its rate against the test clock, a 3D machine ignores 2D
// events just after a position pass, an inhibited machine keeps the site record and the windows
// up to date but sends no control data, added events reach the machine class, a signal that
// comes during its pass gets another pass, a dropped controller is reopened every 16th pass,
// and the thread stops on request while the UI thread changes the machine's modes.
#include "rigvane/tests/support/KeptLogChannel.h"
#include "rigvane/tests/support/MachineTestSupport.h"

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/Logger.h>
#include <Poco/Message.h>

#include "dovrel/implement/Implement.h"
#include "dovrel/slope/SlopeSensor.h"
#include "rigvane/machine/NoPositionSensor.h"

#include <gtest/gtest.h>

namespace machine_event_thread_test {
namespace {

using namespace rigvanetest;

class MachineEventThread : public ::testing::Test {
protected:
  void SetUp() override
  {
    XMLGPS gps;
    gps.Name = L"Body";
    file->CreateRecord(gps);
    MachineEventTiming timing;
    timing.IdleTimeout = 600000; // no idle passes unless a test asks for them
    machine.SetEventTiming(timing);
    machine.SetEventClock(&clock);
    window = windows.Make();
    machine.Attach(window);
  }
  void TearDown() override
  {
    machine.ShutDownEventThread(false);
    machine.AddPositionSensor(machine.NullSensor(), true);
    machine.SetImplementForTest(nullptr);
  }

  // The GNSS simulator as the machine's primary sensor.
  MachineGPSSimulator& UseSimulator()
  {
    simulator = MakeSimulator(L"Body", *file, machine.PositionEvent(), CGeoPoint(1000.0, 2000.0, 30.0), &clock);
    machine.AddPositionSensor(simulator.get(), true);
    return *simulator;
  }
  CountingImplement& UseImplement()
  {
    implement = std::make_unique<CountingImplement>(*file);
    machine.SetImplementForTest(implement.get());
    return *implement;
  }
  // Signals `event` and waits until the wake-up it causes has run its switch handling.
  void Wake(HANDLE event)
  {
    const int before = machine.switchPasses.load();
    ::SetEvent(event);
    // A pass follows at once: looked for every millisecond, not every poll interval.
    ASSERT_TRUE(testsupport::WaitFor([&] { return machine.switchPasses.load() > before; }, kPatience,
                                     std::chrono::milliseconds(1)));
  }
  size_t Guidance()
  {
    windows.Pump();
    return windows.Count(window, MM_GUIDANCE_UPDATED);
  }

  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  MachineClock clock;
  MachineWindows windows;
  CWnd* window = nullptr;
  std::unique_ptr<CXMLMachineFile> file = PlainMachineFile();
  RecordingMachine machine{L"Test", *file};
  std::unique_ptr<MachineGPSSimulator> simulator;
  std::unique_ptr<CountingImplement> implement;
};

TEST_F(MachineEventThread, OnePositionRunsOnePassAndTellsTheWindow)
{
  MachineGPSSimulator& gps = UseSimulator();
  ASSERT_TRUE(machine.OpenComms());
  ASSERT_TRUE(machine.EventThreadRunning());
  const int before = machine.switchPasses.load();
  MoveSimulator(gps, 1005.0, 2003.0, 31.0);
  ASSERT_TRUE(testsupport::WaitFor([&] { return machine.switchPasses.load() > before; }, kPatience));
  ASSERT_TRUE(windows.PumpUntil([&] { return windows.Count(window, MM_GUIDANCE_UPDATED) >= 1; }));
  EXPECT_EQ(machine.passes3D.load(), 1);
  EXPECT_EQ(machine.controlData.load(), 1) << "a valid position computes control data";
  EXPECT_EQ(Guidance(), 1u);
  CGeoPoint position;
  double bearing = 0.0;
  machine.GetPositionAndBearing(position, bearing);
  EXPECT_DOUBLE_EQ(position.Northing(), 1005.0);
  EXPECT_DOUBLE_EQ(position.Easting(), 2003.0);
}

TEST_F(MachineEventThread, TwoDPassesKeepTheirIntervalForEventsFiftyMillisecondsApart)
{
  machine.Set2DMode(true, false);
  ASSERT_TRUE(machine.OpenComms());
  for (int i = 0; i < 6; ++i) {
    clock.Advance(50);
    Wake(machine.PositionEvent());
  }
  EXPECT_EQ(machine.passes2D.load(), 3) << "at 0, 100 and 200 ms";
  EXPECT_EQ(machine.passes3D.load(), 0);
  ASSERT_TRUE(windows.PumpUntil([&] { return windows.Count(window, MM_GUIDANCE_UPDATED) >= 3; }));
  EXPECT_EQ(Guidance(), 3u);
}

TEST_F(MachineEventThread, ATwoDEventJustAfterAPositionPassDoesNothingOnA3DMachine)
{
  CountingImplement& blade = UseImplement();
  ASSERT_TRUE(machine.OpenComms());
  Wake(machine.PositionEvent());
  EXPECT_EQ(machine.passes3D.load(), 1);

  clock.Advance(100);
  Wake(machine.Change2DEvent());
  EXPECT_EQ(machine.passes3D.load(), 1);
  EXPECT_EQ(blade.slopes2D.load(), 0);

  // 200 ms after the position pass the 2D event runs one first, then hands the slopes on.
  clock.Advance(100);
  Wake(machine.Change2DEvent());
  EXPECT_EQ(machine.passes3D.load(), 2);
  EXPECT_EQ(blade.slopes2D.load(), 1);
  EXPECT_EQ(blade.sent.load(), 0) << "a 3D machine sends from its position pass";
  ASSERT_TRUE(windows.PumpUntil([&] { return windows.Count(window, MM_GUIDANCE_UPDATED) >= 2; }));
  EXPECT_EQ(Guidance(), 2u);
}

TEST_F(MachineEventThread, AnInhibitedMachineTellsTheWindowsAndLogsButSendsNoControlData)
{
  MachineGPSSimulator& gps = UseSimulator();
  CountingImplement& blade = UseImplement();
  machine.thicknessControl = true;
  ASSERT_TRUE(machine.OpenComms());
  int before = machine.switchPasses.load();
  MoveSimulator(gps, 1001.0, 2000.0, 30.0);
  ASSERT_TRUE(testsupport::WaitFor([&] { return machine.switchPasses.load() > before; }, kPatience));
  EXPECT_EQ(blade.sent.load(), 1) << "a valid position with control sends the implement's data";
  const int logged = machine.veskLogging.load();

  machine.InhibitControlLoop(true);
  before = machine.switchPasses.load();
  MoveSimulator(gps, 1002.0, 2000.0, 30.0);
  ASSERT_TRUE(testsupport::WaitFor([&] { return machine.switchPasses.load() > before; }, kPatience));
  EXPECT_EQ(blade.sent.load(), 1);
  EXPECT_EQ(machine.controlData.load(), 1);
  EXPECT_EQ(machine.veskLogging.load(), logged + 1);
  EXPECT_EQ(machine.failedConditions.load(), 1);
  ASSERT_TRUE(windows.PumpUntil([&] { return windows.Count(window, MM_GUIDANCE_UPDATED) >= 2; }));
  EXPECT_EQ(Guidance(), 2u);
}

TEST_F(MachineEventThread, AnEventAddedWhileRunningReachesTheMachineClass)
{
  ASSERT_TRUE(machine.OpenComms());
  HANDLE own = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  machine.AddEvent(own);
  ::SetEvent(own);
  ASSERT_TRUE(testsupport::WaitFor([&] { return !machine.Occurred().empty(); }, kPatience));
  EXPECT_EQ(machine.Occurred(), std::vector<HANDLE>{own});
  ::SetEvent(own);
  ASSERT_TRUE(testsupport::WaitFor([&] { return machine.Occurred().size() == 2; }, kPatience));
  machine.ShutDownEventThread(false);
  ::CloseHandle(own);
}

TEST_F(MachineEventThread, ADroppedControllerIsReopenedAtTheSixteenthPass)
{
  CountingController controller;
  controller.disconnected = true;
  machine.AddController(&controller);
  ASSERT_TRUE(machine.OpenComms());
  EXPECT_EQ(controller.opens.load(), 1);
  for (int i = 0; i < 15; ++i)
    Wake(machine.PositionEvent());
  EXPECT_EQ(controller.opens.load(), 1);
  Wake(machine.PositionEvent());
  EXPECT_EQ(controller.opens.load(), 2);
  controller.retry = false; // the position pass asks whether a retry is wanted
  for (int i = 0; i < 16; ++i)
    Wake(machine.PositionEvent());
  EXPECT_EQ(controller.opens.load(), 2);
  machine.ShutDownEventThread(false);
}

TEST_F(MachineEventThread, OpeningOpensEveryControllerAndAnswersWhetherAllOpened)
{
  CountingController failing, after;
  failing.openAnswer = false;
  machine.AddController(&failing);
  machine.AddController(&after);
  EXPECT_FALSE(machine.OpenComms());
  EXPECT_EQ(failing.opens.load(), 1);
  EXPECT_EQ(after.opens.load(), 1);
  // A second opening reopens the links but starts no second thread.
  EXPECT_FALSE(machine.OpenComms());
  EXPECT_EQ(after.opens.load(), 2);
  EXPECT_TRUE(machine.CloseComms());
  EXPECT_EQ(failing.closes.load(), 1);
  EXPECT_EQ(after.closes.load(), 1);
  machine.ShutDownEventThread(false);
}

TEST_F(MachineEventThread, OpeningIn2DLocksTheCrossSlopeAtTheActivePresetOrLevel)
{
  CSlopeSensor* cross = machine.Implement()->CrossSlopeSensor();
  ASSERT_NE(cross, nullptr);
  double locked = 1.0;
  ASSERT_TRUE(machine.OpenComms()); // in 3D nothing is locked
  EXPECT_FALSE(cross->LockedSlope(locked, true));
  machine.Set2DMode(true, false);
  machine.Preset(0).lockedCrossSlope = 0.03;
  machine.OpenComms();
  EXPECT_TRUE(cross->LockedSlope(locked, true));
  EXPECT_EQ(locked, 0.03);
  machine.Preset(0).lockedCrossSlope = GEO_UNSET;
  machine.OpenComms();
  EXPECT_TRUE(cross->LockedSlope(locked, true));
  EXPECT_EQ(locked, 0.0) << "an unset preset locks the cross slope level";
  machine.ShutDownEventThread(false);
}

// While a position log plays, the slope sensors in playback simulation report the slopes the
// played record gave the machine; with no log set they keep their own.
TEST_F(MachineEventThread, InPlaybackTheCrossSlopeSensorReportsThePlayedSlope)
{
  CSlopeSensor* cross = machine.Implement()->CrossSlopeSensor();
  ASSERT_NE(cross, nullptr);
  cross->EnterSimulationMode(true, true);
  CGeoPoint at(1000.0, 2000.0, 30.0);
  double slope = 0.0;

  machine.UpdatePosition(at, 0.0, 0.0, 0.04, 0.01);
  machine.CMachine::CalcMainCrossSlope(at); // the base pass, not the test machine's counter
  ASSERT_TRUE(cross->GetSlope(slope));
  EXPECT_EQ(slope, 0.0) << "no log plays: the sensor keeps its own slope";

  machine.SetSimulatorPlaybackFile(L"Excavator 1_05Mar2024_140503.ml3", 0, 0);
  ASSERT_TRUE(machine.SimulatorInPlaybackMode());
  machine.UpdatePosition(at, 0.0, 0.0, 0.04, 0.01); // the pass above took the sensors' slopes
  machine.CMachine::CalcMainCrossSlope(at); // the base pass, not the test machine's counter
  ASSERT_TRUE(cross->GetSlope(slope));
  EXPECT_DOUBLE_EQ(slope, 0.04);
  machine.SetSimulatorPlaybackFile(CString(), 0, 0);
  EXPECT_FALSE(machine.SimulatorInPlaybackMode());
}

TEST_F(MachineEventThread, ShutdownWithoutAThreadReturnsAtOnceUnsaved)
{
  EXPECT_FALSE(machine.ShutDownEventThread(true));
  EXPECT_EQ(machine.saves.load(), 0);
  ASSERT_TRUE(machine.OpenComms());
  EXPECT_TRUE(machine.ShutDownEventThread(true));
  EXPECT_EQ(machine.saves.load(), 1);
  EXPECT_FALSE(machine.EventThreadRunning());
  EXPECT_FALSE(machine.ShutDownEventThread(true));
  EXPECT_EQ(machine.saves.load(), 1);
}

TEST_F(MachineEventThread, AStopDuringAPassWaitsForThePassAndNoOtherRuns)
{
  HANDLE own = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE entered = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  machine.onEvent = [&](HANDLE) {
    ::SetEvent(entered);
    ::WaitForSingleObject(release, INFINITE);
  };
  machine.AddEvent(own);
  ASSERT_TRUE(machine.OpenComms());
  ::SetEvent(own);
  ASSERT_EQ(::WaitForSingleObject(entered, 10000), WAIT_OBJECT_0);
  ::SetEvent(machine.PositionEvent()); // pending behind the pass in progress
  std::thread stopper([&] { machine.ShutDownEventThread(false); });
  ASSERT_TRUE(testsupport::WaitFor([&] { return machine.StopRequested(); }, kPatience));
  ::SetEvent(release);
  stopper.join();
  EXPECT_FALSE(machine.EventThreadRunning());
  EXPECT_EQ(machine.passes3D.load(), 0) << "the stop is honoured at the next wake-up";
  for (HANDLE h : {own, entered, release})
    ::CloseHandle(h);
}

// A stop asked for just as the thread wakes for another event ends the thread without its wait
// taking the stop event, which then stayed set: the next opening's thread took it at its first
// wait and ended there, so the machine ran no pass again until the program was restarted.
TEST_F(MachineEventThread, AThreadStoppedAsItWokeForAnotherEventLeavesTheNextOneRunning)
{
  // A semaphore as the added event: its count tells whether the thread's wait took the signal.
  HANDLE own = ::CreateSemaphoreW(nullptr, 0, 8, nullptr);
  ASSERT_NE(own, nullptr);
  machine.AddEvent(own);
  ASSERT_TRUE(machine.OpenComms());
  // A first pass for it: the wake-up that took the new event list into the wait has run by then.
  ::ReleaseSemaphore(own, 1, nullptr);
  ASSERT_TRUE(testsupport::WaitFor([&] { return machine.Occurred().size() == 1; }, kPatience));
  {
    // The thread wakes for the added event again and waits here for the lock of its pass.
    CSingleLock pass(&machine.EventProcessingLock(), TRUE);
    ::ReleaseSemaphore(own, 1, nullptr);
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
          // One more signal, taken back while the first is still there: the count never drops
          // to zero here, so only the thread's wait can have taken it.
          LONG before = 0;
          ::ReleaseSemaphore(own, 1, &before);
          if (before == 0)
            return true;
          ::WaitForSingleObject(own, 0);
          return false;
        },
        kPatience, std::chrono::milliseconds(1)));
    std::thread stopper([&] { machine.ShutDownEventThread(false); });
    EXPECT_TRUE(testsupport::WaitFor([&] { return machine.StopRequested(); }, kPatience));
    pass.Unlock();
    stopper.join();
  }
  EXPECT_FALSE(machine.EventThreadRunning());
  EXPECT_EQ(machine.Occurred().size(), 1u) << "the stop is honoured before the pass";
  // The probe's last signal, still there.
  EXPECT_EQ(::WaitForSingleObject(own, 0), WAIT_OBJECT_0);

  ASSERT_TRUE(machine.OpenComms());
  ::ReleaseSemaphore(own, 1, nullptr);
  EXPECT_TRUE(testsupport::WaitFor([&] { return machine.Occurred().size() == 2; }, kPatience))
      << "the thread of the second opening runs passes";
  machine.ShutDownEventThread(false);
  ::CloseHandle(own);
}

TEST_F(MachineEventThread, ASignalThatArrivesDuringItsPassRunsAnotherPass)
{
  HANDLE own = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE entered = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<int> wakes{0};
  machine.onEvent = [&](HANDLE) {
    if (++wakes == 1) {
      ::SetEvent(entered);
      ::WaitForSingleObject(release, INFINITE);
    }
  };
  machine.AddEvent(own);
  ASSERT_TRUE(machine.OpenComms());
  ::SetEvent(own);
  ASSERT_EQ(::WaitForSingleObject(entered, 10000), WAIT_OBJECT_0);
  ::SetEvent(own); // say the next position, while the pass of the last one runs
  ::SetEvent(release);
  EXPECT_TRUE(testsupport::WaitFor([&] { return wakes.load() == 2; }, kPatience));
  machine.ShutDownEventThread(false);
  for (HANDLE h : {own, entered, release})
    ::CloseHandle(h);
}

// Keeps the texts of the messages logged to it.
using KeptMessages = rigvanetest::KeptLogChannel;

TEST_F(MachineEventThread, AThreadSlowToStopIsLoggedAndWaitedForNotTerminated)
{
  Poco::Logger& log = Poco::Logger::get("Rigvane.Machine");
  Poco::AutoPtr<KeptMessages> kept(new KeptMessages);
  Poco::AutoPtr<Poco::Channel> previous(log.getChannel(), true);
  log.setChannel(kept);
  MachineEventTiming timing = machine.EventTiming();
  timing.StopWarningTime = 1;
  machine.SetEventTiming(timing);
  // Holding the lock the thread takes for its whole life keeps it from starting its loop.
  machine.EventThreadLock().Lock();
  ASSERT_TRUE(machine.OpenComms());
  std::thread stopper([&] { machine.ShutDownEventThread(false); });
  EXPECT_TRUE(testsupport::WaitFor([&] { return !kept->Texts().empty(); }, kPatience));
  EXPECT_TRUE(machine.EventThreadRunning()) << "the thread is waited for, not given up";
  machine.EventThreadLock().Unlock();
  stopper.join();
  EXPECT_FALSE(machine.EventThreadRunning());
  ASSERT_EQ(kept->Texts().size(), 1u);
  EXPECT_NE(kept->Texts()[0].find("did not stop within 1 ms"), std::string::npos) << kept->Texts()[0];
  EXPECT_EQ(machine.passes3D.load(), 0);
  log.setChannel(previous);
}

TEST_F(MachineEventThread, IdleTimeOutsRunThePassOfTheCurrentMode)
{
  MachineEventTiming timing;
  timing.IdleTimeout = 1;
  machine.SetEventTiming(timing);
  ASSERT_TRUE(machine.OpenComms());
  ASSERT_TRUE(testsupport::WaitFor([&] { return machine.passes3D.load() >= 3; }, kPatience));
  machine.ShutDownEventThread(false);

  // Called directly: in pure 2D mode the 2D pass runs, with a 3D sensor active the position pass.
  const int passes3D = machine.passes3D.load(), passes2D = machine.passes2D.load();
  machine.Set2DMode(true, false);
  clock.Advance(1000);
  machine.EventTimeout();
  EXPECT_EQ(machine.passes2D.load(), passes2D + 1);
  EXPECT_EQ(machine.passes3D.load(), passes3D);
  machine.Set2DMode(true, true);
  machine.EventTimeout();
  EXPECT_EQ(machine.passes3D.load(), passes3D + 1);
}

TEST_F(MachineEventThread, AWindowIsAttachedOnceAndAnUnknownDetachChangesNothing)
{
  CWnd* other = windows.Make();
  machine.Attach(window);
  machine.Attach(other);
  EXPECT_EQ(machine.AttachedWindows().size(), 2u);
  machine.Detach(windows.Make());
  EXPECT_EQ(machine.AttachedWindows().size(), 2u);
  machine.NotifyAll(MM_SENSORS_CHANGED, 0, 0);
  windows.Pump();
  EXPECT_EQ(windows.Count(window, MM_SENSORS_CHANGED), 1u);
  EXPECT_EQ(windows.Count(other, MM_SENSORS_CHANGED), 1u);
  machine.Detach(other);
  machine.NotifyAll(MM_SENSORS_CHANGED, 0, 0);
  windows.Pump();
  EXPECT_EQ(windows.Count(other, MM_SENSORS_CHANGED), 1u);
  EXPECT_EQ(windows.Count(window, MM_SENSORS_CHANGED), 2u);
}

TEST_F(MachineEventThread, NoConnectionDialogsInPure2D)
{
  MachineGPSSimulator& gps = UseSimulator();
  (void)gps;
  std::vector<CConnectingToSensorDlg*> dialogs{nullptr};
  machine.Set2DMode(true, false);
  machine.GetSensorConnectionDlgs(L"Connecting", dialogs, nullptr);
  EXPECT_TRUE(dialogs.empty());
}

// The UI thread changes modes, windows and events while the event thread runs passes from the
// simulator's positions and idle time-outs; then the machine shuts down.
TEST_F(MachineEventThread, PassesRunSafelyAgainstUiSideChangesAndShutdown)
{
  MachineGPSSimulator& gps = UseSimulator();
  MachineEventTiming timing;
  timing.IdleTimeout = 1;
  timing.Min2DPassInterval = 0;
  timing.PositionQuietTime = 0;
  machine.SetEventTiming(timing);
  ASSERT_TRUE(machine.OpenComms());
  std::atomic<bool> done{false};
  std::thread sensor([&] {
    for (int i = 0; !done.load(); ++i) {
      MoveSimulator(gps, 1000.0 + i * 0.01, 2000.0, 30.0);
      ::SetEvent(machine.Change2DEvent());
      std::this_thread::yield();
    }
  });
  std::vector<HANDLE> added;
  for (int i = 0; i < 200; ++i) {
    machine.Set2DMode(i % 3 == 0, i % 2 == 0);
    machine.InhibitControlLoop(i % 5 == 0);
    machine.SetDisplaySurfaceIn2D(i % 7 != 0);
    machine.SetSimulatorActive(i % 11 == 0);
    machine.SetFastEventTimeout(i % 13 == 0);
    CWnd* w = windows.Make();
    machine.Attach(w);
    clock.Advance(7);
    if (i % 50 == 0) {
      added.push_back(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
      machine.AddEvent(added.back());
      ::SetEvent(added.back());
    }
    machine.Detach(w);
    windows.Pump();
  }
  EXPECT_TRUE(testsupport::WaitFor([&] { return machine.switchPasses.load() > 20; }, kPatience));
  done = true;
  sensor.join();
  EXPECT_TRUE(machine.ShutDownEventThread(false));
  for (HANDLE h : added)
    ::CloseHandle(h);
}

} // namespace
} // namespace machine_event_thread_test
